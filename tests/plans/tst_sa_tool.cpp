// The outline tool on the fixture database: a round trip through a workbook
// leaves every stored outline byte for byte as it was, a blank outline gives
// NULL, rows without a group number are skipped at Load, an outline longer than
// a cell is refused naming its group, and no refresh flag is raised.
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "EditorFixture.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/windows/InAppMessage.h"
#include "core/services/Quorval.h"
#include "plans/SaOutlines.h"
#include "plans/untSaTool.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_sa_tool";
const QString kStored = "SELECT CONCAT(SA_NO, ':', COALESCE(HEX(SA_LATLNGS), 'NULL')) FROM SCS_M_SAOPERATE ORDER BY SA_NO";

// Writes the table as a workbook and loads it into the tool as the operator does.
bool LoadTable(TFormSaTool &w, const TXlsxTable &t)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("table.xlsx");
    ScriptedFileDialog files;
    files.enqueue(file);
    return WriteXlsxTable(file, t) && w.actLoadExecute();
}

} // namespace

class TestSaTool : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QString err;
        QVERIFY2(FDb.Run("CREATE TABLE BASE_SAOPERATE AS SELECT * FROM SCS_M_SAOPERATE;", &err), qPrintable(err));
    }
    void init()
    {
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_SAOPERATE; INSERT INTO SCS_M_SAOPERATE SELECT * FROM BASE_SAOPERATE;"
                         // group 3 without an outline; group 4's outline with surrounding blanks kept inside
                         "UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = NULL WHERE SA_NO = 3;",
                         &err),
                 qPrintable(err));
        TInAppMessageHolder::instance()->Take();
    }
    void cleanupTestCase() { FDb.Close(); }

    // An outline is checked as the map page reads it (JSON.parse, strict): what the
    // page would refuse is refused by the tool, what it takes passes.
    void outlineCheckedAsThePageReadsIt_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("problem"); // empty: none
        QTest::newRow("escaped line break and tab") << R"({"name":"역삼\n선릉\t1"})" << QString();
        QTest::newRow("raw tab in a text")
            << "{\"name\":\"역삼\t선릉\"}"
            << "지도가 읽을 수 없는 JSON입니다: 11자 뒤 문자열 안에 제어 문자 U+0009가 그대로 있습니다. 줄바꿈이나 탭은 "
               "문자열 안에서 이스케이프해야 합니다.";
        QTest::newRow("number without a digit after its point")
            << R"({"type":"Feature","geometry":{"coordinates":[127.]}})"
            << "지도가 읽을 수 없는 JSON입니다(Miss fraction part in number., 49자 뒤).";
    }
    void outlineCheckedAsThePageReadsIt()
    {
        QFETCH(QString, outline);
        QFETCH(QString, problem);
        QCOMPARE(SaOutlines::OutlineProblemText(SaOutlines::CheckOutline(outline)), problem);
    }

    void listsOutlines()
    {
        TFormSaTool w;
        const auto rows = w.OutlinesForTest();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].Name, QString("도산대로 축"));
        QVERIFY(rows[0].Links.startsWith("1221000001,1221000002,"));
        QVERIFY(rows[0].LatLngs.startsWith("{\"type\":\"Feature\""));
        QCOMPARE(rows[2].LatLngs, QString());
        QCOMPARE(rows[2].Links, QString());
        QCOMPARE(w.Model()->RecordCount(), 4);
    }

    // Save to Excel, change the database, Load, DB Insert: the outlines are back as
    // they were, byte for byte; the group without one is NULL again.
    void roundTripIsByteIdentical()
    {
        const QStringList before = Column(kStored);
        QTemporaryDir dir;
        const QString file = dir.filePath("outlines.xlsx");
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormSaTool w;
        files.enqueue(file);
        QVERIFY(w.actSaveToExcelExecute());
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'changed'"));
        files.enqueue(file);
        QVERIFY(w.actLoadExecute());
        QCOMPARE(w.OutlinesForTest().size(), 4);
        QCOMPARE(w.Model()->RecordCount(), 4);
        boxes.clear();
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(boxes.requests().first().text, QString("기존 데이터는 삭제됩니다.\n계속하시겠습니까?"));
        QCOMPARE(boxes.requests().first().caption, QString("확인"));
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column(kStored), before);
        QVERIFY(Column("SELECT SA_LATLNGS IS NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 3") == QStringList{"1"});
        const TInAppMessage flags = TInAppMessageHolder::instance()->Take();
        QVERIFY(!flags.REFRESH_SA_MASTER && !flags.REFRESH_SA_CONF);
    }

    // DB Insert replaces the stored outlines whole once the operator answered its
    // question: an outline another console wrote after the workbook was loaded is
    // replaced by the workbook's, with no question about it.
    void dbInsertReplacesWhatAnotherConsoleWroteSinceTheLoad()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("outlines.xlsx");
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormSaTool w;
        files.enqueue(file);
        QVERIFY(w.actSaveToExcelExecute());
        const QStringList before = Column(kStored);
        files.enqueue(file);
        QVERIFY(w.actLoadExecute());
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = '{\\\"other\\\":1}' WHERE SA_NO = 2"));
        boxes.clear();
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(boxes.requests().size(), 2);
        QCOMPARE(boxes.requests().first().text, QString("기존 데이터는 삭제됩니다.\n계속하시겠습니까?"));
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column(kStored), before);
    }

    // Load: column A must be a group number above 0; the texts come as the workbook holds
    // them, spaces at their edges included (they go back to the database byte for byte).
    void loadSkipsRowsWithoutGroup()
    {
        TXlsxTable t;
        t.Header = {"그룹ID", "그룹명칭", "SA_LATLNGS"};
        t.Rows = {{"abc", "x", "{\"a\":1}"}, {"0", "y", "{\"b\":2}"}, {"-2", "z", "{}"},
                  {"2", " 이름 ", "  {\"c\":3}  "}, {"4", "", ""}};
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        QVERIFY(LoadTable(w, t));
        const auto rows = w.OutlinesForTest();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].SaNo, 2);
        QCOMPARE(rows[0].Name, QString(" 이름 "));
        QCOMPARE(rows[0].LatLngs, QString("  {\"c\":3}  "));
        QCOMPARE(rows[1].SaNo, 4);
        // DB Insert: the text as held, blank gives NULL, only the outline column changes.
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(Column("SELECT CONCAT(SA_NO, ':', SA_NAME, ':', COALESCE(SA_LATLNGS, 'NULL')) FROM SCS_M_SAOPERATE "
                        "WHERE SA_NO IN (2, 4) ORDER BY SA_NO"),
                 (QStringList{"2:테헤란로 축:  {\"c\":3}  ", "4:남부순환로 축:NULL"}));
        QVERIFY(Column("SELECT SA_LATLNGS IS NOT NULL FROM SCS_M_SAOPERATE WHERE SA_NO = 1") == QStringList{"1"});
    }

    // A group listed again ends with its last row's outline, and a number above the
    // last group (200) names none: DB Insert runs one UPDATE per group it changes,
    // however many rows the workbook brings (counted by the server on the connection).
    void repeatedGroupsWrittenOnce()
    {
        TXlsxTable t;
        t.Header = {"그룹ID", "그룹명칭", "SA_LATLNGS"};
        t.Rows = {{"2", "a", "{\"first\":2}"}, {"201", "b", "{\"beyond\":1}"}};
        for (int i = 1; i <= 5000; ++i)
            t.Rows << QStringList{"3", "c", QStringLiteral("{\"n\":%1}").arg(i)};
        t.Rows << QStringList{"2", "d", "{\"last\":2}"} << QStringList{"3", "e", ""};
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        QVERIFY(LoadTable(w, t));
        QCOMPARE(w.OutlinesForTest().size(), 5004); // the list shows every row, as read
        // The save runs on a connection of its own: each row an UPDATE changes is
        // counted by a trigger into a table the test reads.
        QVERIFY(Exec("CREATE TABLE SA_TOOL_UPDATED (SA_NO INT)"));
        QVERIFY(Exec("CREATE TRIGGER SA_TOOL_COUNT BEFORE UPDATE ON SCS_M_SAOPERATE FOR EACH ROW "
                     "INSERT INTO SA_TOOL_UPDATED VALUES (NEW.SA_NO)"));
        const auto dropCount = qScopeGuard([] {
            Exec("DROP TRIGGER IF EXISTS SA_TOOL_COUNT");
            Exec("DROP TABLE IF EXISTS SA_TOOL_UPDATED");
        });
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(Column("SELECT SA_NO FROM SA_TOOL_UPDATED ORDER BY SA_NO"), (QStringList{"2", "3"}));
        QCOMPARE(Column("SELECT CONCAT(SA_NO, ':', COALESCE(SA_LATLNGS, 'NULL')) FROM SCS_M_SAOPERATE "
                        "WHERE SA_NO IN (2, 3) ORDER BY SA_NO"),
                 (QStringList{"2:{\"last\":2}", "3:NULL"}));
    }

    // DB Insert fails on the last group: nothing of it remains, the failure box
    // carries the database's reason; a transaction the caller holds stays open.
    void failedInsertRollsBack()
    {
        QVERIFY(Exec("CREATE TRIGGER SA_TOOL_GUARD BEFORE UPDATE ON SCS_M_SAOPERATE FOR EACH ROW "
                        "BEGIN IF NEW.SA_NO = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guarded group'; "
                        "END IF; END"));
        ScriptedMsgDlg boxes;
        TFormSaTool w;
        QCOMPARE(w.OutlinesForTest().size(), 4);
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'changed' WHERE SA_NO IN (1, 2, 3)"));
        const QStringList before = Column(kStored);
        boxes.enqueue(mrYes);
        QVERIFY(!w.actSaveToDBExecute());
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        QVERIFY2(boxes.last().detail.contains("guarded group"), qPrintable(boxes.last().detail));
        QCOMPARE(Column(kStored), before);
        QVERIFY(!ConInTransaction(DM->Con()));
        // Inside the caller's transaction: reported, left to the caller.
        QVERIFY(ConStartTransaction(DM->Con()));
        boxes.enqueue(mrYes);
        QVERIFY(!w.actSaveToDBExecute());
        QVERIFY(ConInTransaction(DM->Con()));
        QVERIFY(ConRollback(DM->Con()));
        QCOMPARE(Column(kStored), before);
        QVERIFY(Exec("DROP TRIGGER SA_TOOL_GUARD"));
        const TInAppMessage flags = TInAppMessageHolder::instance()->Take();
        QVERIFY(!flags.REFRESH_SA_MASTER && !flags.REFRESH_SA_CONF);
    }

    // Cancelled dialogs and a refused question change nothing.
    void cancelChangesNothing()
    {
        const QStringList before = Column(kStored);
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;   // empty queue: every dialog cancelled
        TFormSaTool w;
        const QString folder = DialogFolder();
        QVERIFY(!w.actSaveToExcelExecute());
        QVERIFY(!w.actLoadExecute());
        QCOMPARE(DialogFolder(), folder);
        QCOMPARE(w.OutlinesForTest().size(), 4);
        boxes.enqueue(mrNo);
        QVERIFY(!w.actSaveToDBExecute());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(Column(kStored), before);
    }

    // A workbook that cannot be read: the box with the import texts.
    void unreadableWorkbook()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("bad.xlsx");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormSaTool w;
        files.enqueue(file);
        QVERIFY(!w.actLoadExecute());
        QCOMPARE(boxes.last().text, QString("엑셀 가져오기 도중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("엑셀 가져오기 오류"));
        QVERIFY(!boxes.last().detail.isEmpty());
        // Not opened: the list keeps the stored outlines.
        QCOMPARE(w.OutlinesForTest().size(), 4);
        QCOMPARE(w.Model()->RecordCount(), 4);
    }

    // An outline longer than a cell holds: refused naming the group, no file, nothing cut.
    void tooLongOutlineRefused()
    {
        const QString longText = "{\"type\":\"Feature\",\"properties\":{\"linkList\":\"" + QString(32767, '1') + "\"}}";
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = '" + longText + "' WHERE SA_NO = 2"));
        QTemporaryDir dir;
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        files.enqueue(dir.filePath("long.xlsx"));
        TFormSaTool w;
        QCOMPARE(w.OutlinesForTest()[1].LatLngs.size(), longText.size());
        QVERIFY(!w.actSaveToExcelExecute());
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains("2") && boxes.last().text.contains("테헤란로 축"),
                 qPrintable(boxes.last().text));
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!QFile::exists(dir.filePath("long.xlsx")));
        QCOMPARE(Column("SELECT LENGTH(SA_LATLNGS) FROM SCS_M_SAOPERATE WHERE SA_NO = 2"),
                 QStringList{QString::number(longText.size())});
    }
};

QTEST_MAIN(TestSaTool)
#include "tst_sa_tool.moc"

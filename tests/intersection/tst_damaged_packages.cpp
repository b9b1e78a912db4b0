// A workbook whose package names a part that is not there is damaged: both windows
// that read workbooks (the plan-sheet import and the outline tool's Load) refuse it
// with the file and the part named, and the outline tool's DB Insert that follows
// leaves every stored outline as it was. The fixtures (tests/intersection/data,
// README.md there) are one outline workbook of the console's writer and the same
// file with its shared-strings part renamed by one bit: read as if the part did not
// exist, every name and outline would come out blank, and DB Insert would write
// NULL over all four stored outlines.
#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "PlanSheetWindowImport.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "plans/untSaTool.h"
#include "TestDb.h"

namespace {
QString DataFile(const char *name)
{
    return qEnvironmentVariable("SC_SOURCE_DIR") + QStringLiteral("/tests/intersection/data/") + QLatin1String(name);
}

// The outline workbook's rows as make-outlines.c writes them.
QString WrittenOutline(int group)
{
    return QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"linkList\":\"%1\"},\"geometry\":{\"type\":\"Polygon\","
                          "\"coordinates\":[[[127.0,37.5],[127.1,37.5],[127.1,37.6],[127.0,37.5]]]}}")
        .arg(group);
}
} // namespace

class TstDamagedPackages : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb db;
    QSqlDatabase independent; // a connection of its own, not the console's

    // SA_NO:SA_NAME:SA_LATLNGS (or NULL) of every group, read on the independent connection.
    QStringList Stored()
    {
        QSqlQuery q(independent);
        QStringList rows;
        if (!q.exec("SELECT SA_NO, SA_NAME, SA_LATLNGS FROM SCS_M_SAOPERATE ORDER BY SA_NO"))
            return {q.lastError().text()};
        while (q.next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(q.value(0).toString(), q.value(1).toString(),
                             q.value(2).isNull() ? QStringLiteral("NULL") : QString::fromUtf8(q.value(2).toByteArray()));
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(db.Open("damaged_packages"));
        independent = TestDb::open("damaged_packages", "independent");
        QVERIFY(independent.isOpen());
    }

    // The renamed shared strings: the plan-sheet import says it cannot open the
    // workbook and why; nothing is imported.
    void planSheetImportRefuses()
    {
        const QString file = DataFile("outlines-renamed-strings.xlsx");
        const QStringList before = Stored();
        const TWindowImport window = ImportFromWindow(file);
        QCOMPARE(window.Boxes, 1);
        QCOMPARE(window.Last.text, QString("엑셀 가져오기 도중 문제가 발생했습니다."));
        QCOMPARE(window.Last.detail, QString("워크북을 열 수 없습니다.\n%1: 통합 문서가 손상되었습니다(파트 xl/sharedStrings.xml).")
                                         .arg(file));
        QVERIFY(!window.Imported);
        QCOMPARE(Stored(), before);
    }

    // The outline tool: Load, then DB Insert answered Yes. The whole workbook loads its
    // four groups and DB Insert stores their outlines; the damaged one is refused at
    // Load and DB Insert writes back what was stored, not NULL.
    void outlineToolLoadAndInsert_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole workbook") << DataFile("outlines.xlsx") << false;
        QTest::newRow("shared strings renamed") << DataFile("outlines-renamed-strings.xlsx") << true;
    }
    void outlineToolLoadAndInsert()
    {
        QFETCH(QString, file);
        QFETCH(bool, damaged);
        // The demo's four groups with outlines of their own, different from the file's.
        QVERIFY(db.Run("UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = CONCAT('{\"stored\":', SA_NO, '}') WHERE SA_NO <= 4;"));
        const QStringList before = Stored();
        QCOMPARE(before.mid(0, 4), (QStringList{"1:도산대로 축:{\"stored\":1}", "2:테헤란로 축:{\"stored\":2}",
                                                "3:도곡로 축:{\"stored\":3}", "4:남부순환로 축:{\"stored\":4}"}));

        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TFormSaTool w;
        const int listed = w.Model()->rowCount();
        files.enqueue(file);
        const bool loaded = w.actLoadExecute();
        if (damaged) {
            QVERIFY(!loaded);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().caption, QString("엑셀 가져오기 오류"));
            QCOMPARE(boxes.last().text, QString("엑셀 가져오기 도중 문제가 발생했습니다."));
            QCOMPARE(boxes.last().detail, QString("%1: 통합 문서가 손상되었습니다(파트 xl/sharedStrings.xml).").arg(file));
            QCOMPARE(w.Model()->rowCount(), listed); // the stored list stays
        } else {
            QVERIFY(loaded);
            const auto rows = w.OutlinesForTest();
            QCOMPARE(rows.size(), 4);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(rows[i].SaNo, i + 1);
                QCOMPARE(rows[i].LatLngs, WrittenOutline(i + 1));
            }
            QCOMPARE(rows[3].Name, QString("남부순환로 축"));
        }

        boxes.clear();
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveToDBExecute());
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        const QStringList after = Stored();
        if (damaged) {
            QCOMPARE(after, before);
        } else {
            QCOMPARE(after.mid(0, 4), (QStringList{"1:도산대로 축:" + WrittenOutline(1), "2:테헤란로 축:" + WrittenOutline(2),
                                                   "3:도곡로 축:" + WrittenOutline(3), "4:남부순환로 축:" + WrittenOutline(4)}));
            QCOMPARE(after.mid(4), before.mid(4));
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstDamagedPackages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_damaged_packages.moc"

// The spill-back phase editor against the fixture database: new rows and their
// directions, the checks that refuse a save, a direction change that moves the
// stored row, empty cells, "All", saving without a question, modal closing.
#include <QCheckBox>
#include <algorithm>
#include <memory>
#include <QTest>

#include "WhenReady.h"
#include "EditorFixture.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "intersection/IntersectionWindows.h"
#include "intersection/untSpillbackParameter.h"

using EditorFixture::Column;

namespace {

// Name of the fixture database opened once in initTestCase; init resets its spill-back rows before
// every test, so the tests do not depend on one another's saves.
const char *const kDb = "tst_spillback";
// One space-joined string per stored row of intersection 5, ordered by direction. CONCAT_WS drops
// NULL arguments, so init's second row (5, 3, 2, 4, NULL, NULL) reads "3 2 4".
const char *const kRows =
    "SELECT CONCAT_WS(' ', INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE) "
    "FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5 ORDER BY INT_SPILLBACKINDEX";

// Looks a grid column up by field name, so the tests do not depend on column order.
int Col(TGridModel *m, const char *name)
{
    return m->ColumnIndex(QString::fromLatin1(name));
}

} // namespace

class TestSpillBack : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    // Korean is set first because the expected messages below are Korean and loads() switches to
    // English. Intersection 5 gets two known rows, one with NULL sub ring and phase, and
    // intersection 6 gets none. Run takes several statements separated by semicolons and reports a
    // failure through err.
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO IN (5, 6);"
                         "INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 1, 1, 2, 2, 6), (5, 3, 2, 4, NULL, NULL);",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // The same window, not reloaded, must show direction and ring texts in Korean and then in
    // English, so these display texts follow the active language when they are read.
    void loads()
    {
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        QCOMPARE(m->KeyValue(1), (TRowKey{5, 3}));
        QCOMPARE(w.cxGrid->DisplayText(1, Col(m, "INT_SPILLBACKINDEX")), QString("남"));
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "MAIN_RING")), QString("A Ring"));
        // The NULL stored in SUB_RING must stay a null value in the model, not 0.
        QVERIFY(m->Value(1, Col(m, "SUB_RING")).isNull());
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        QCOMPARE(w.cxGrid->DisplayText(1, Col(m, "INT_SPILLBACKINDEX")), QString("S"));
        QCOMPARE(w.cxGrid->DisplayText(0, Col(m, "MAIN_RING")), QString("A RING"));
        QCOMPARE(w.windowTitle(), QString("Spillback Parameter for Controller"));
    }

    // Intersection 6 starts empty, so every row here comes from Add.
    void newRowsAndTheirDirections()
    {
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(6);
        TGridModel *m = w.GridModel();
        QList<int> dirs;
        for (int i = 0; i < 8; ++i) {
            w.actAdd->trigger();
            dirs << m->Value(i, Col(m, "INT_SPILLBACKINDEX")).toInt();
            QCOMPARE(m->Value(i, Col(m, "INT_LCNO")).toInt(), 6);
        }
        // The first seven Adds give directions 1 to 7 in turn and the eighth gets 0. Every new row
        // carries INT_LCNO 6.
        QCOMPARE(dirs, QList<int>({1, 2, 3, 4, 5, 6, 7, 0}));
        QCOMPARE(w.cxGrid->FocusedColumn(), Col(m, "INT_SPILLBACKINDEX"));
        // The eighth row's direction 0 is refused as a missing value; nothing is written.
        ScriptedMsgDlg boxes;
        // Exactly one box is expected, the required-field message. Focus must move to record 7,
        // the row with direction 0, and no row of intersection 6 is written, so the check runs
        // before any write.
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("필수 입력 항목을 확인바랍니다."));
        QCOMPARE(w.cxGrid->FocusedRecord(), 7);
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 6"), QStringList{"0"});
        // Chosen, the eight rows are saved at once, without a question, empty cells as 0.
        m->EditValue(7, Col(m, "INT_SPILLBACKINDEX"), 8);
        boxes.clear();
        w.actSave->trigger();
        // A single box, the saved message, shows that no confirmation question comes first.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // The ring and phase cells that Add left empty are stored as 0 in all eight rows.
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE) "
                        "FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 6 ORDER BY INT_SPILLBACKINDEX"),
                 QStringList({"1 0 0 0 0", "2 0 0 0 0", "3 0 0 0 0", "4 0 0 0 0", "5 0 0 0 0", "6 0 0 0 0",
                              "7 0 0 0 0", "8 0 0 0 0"}));
    }

    // Edits of the loaded rows of intersection 5 and what it holds afterwards.
    void saves_data()
    {
        // record is a grid row and column is a field name. value is the new cell value, where a
        // null QVariant means an emptied cell. stored holds the expected rows of intersection 5,
        // ordered by direction, with NULLs written as "NULL".
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("stored");
        // Record 1, key (5, 3), gets direction 7. Row 3 is gone and row 7 carries its ring and
        // phase, and its NULL sub ring and sub phase are now stored as 0.
        QTest::newRow("a changed direction moves the row")
            << 1 << "INT_SPILLBACKINDEX" << QVariant(7) << QStringList({"1 1 2 2 6", "7 2 4 0 0"});
        // Emptying row 0's MAIN_PHASE stores 0. The untouched row 3 keeps its NULLs, so only the
        // edited row is rewritten.
        QTest::newRow("empty cells store 0")
            << 0 << "MAIN_PHASE" << QVariant() << QStringList({"1 1 0 2 6", "3 2 4 NULL NULL"});
    }
    void saves()
    {
        QFETCH(int, record);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QStringList, stored);
        // The recorder is created before the window, so boxes raised while it loads or saves are
        // captured.
        ScriptedMsgDlg boxes;
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        TGridModel *m = w.GridModel();
        m->EditValue(record, m->ColumnIndex(column), value);
        // SaveSpillBack is called directly, and true means the save succeeded.
        QVERIFY(w.SaveSpillBack());
        // CONCAT_WS skips NULLs: spell them out.
        QStringList got;
        // The rows are read back fresh from the table after the save.
        for (const QString &row : Column("SELECT CONCAT_WS(' ', INT_SPILLBACKINDEX, IFNULL(MAIN_RING, 'NULL'), "
                                         "IFNULL(MAIN_PHASE, 'NULL'), IFNULL(SUB_RING, 'NULL'), IFNULL(SUB_PHASE, 'NULL')) "
                                         "FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 5 ORDER BY INT_SPILLBACKINDEX"))
            got << row;
        QCOMPARE(got, stored);
    }

    void duplicateDirectionRefused()
    {
        ScriptedMsgDlg boxes;
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        TGridModel *m = w.GridModel();
        // Giving record 1 direction 1 makes it collide with record 0.
        m->EditValue(1, Col(m, "INT_SPILLBACKINDEX"), 1);
        // The save must return false and show the duplicate message as an error. The table is left
        // exactly as init wrote it, and record 1 keeps the "M" state it had after the edit, so the
        // change can be corrected and saved again.
        QVERIFY(!w.SaveSpillBack());
        QCOMPARE(boxes.last().text, QString("중복된 데이터가 존재합니다."));
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(Column(kRows), QStringList({"1 1 2 2 6", "3 2 4"}));
        QCOMPARE(m->State(1), QString("M"));
    }

    // The database refuses a row written meanwhile by someone else: nothing is
    // stored and every edit stays in the grid.
    void failedSaveKeepsTheEdits()
    {
        ScriptedMsgDlg boxes;
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        TGridModel *m = w.GridModel();
        // One change to a loaded row, SUB_PHASE 6 to 4, and one added row with direction 5.
        m->EditValue(0, Col(m, "SUB_PHASE"), 4);
        w.actAdd->trigger();
        m->EditValue(2, Col(m, "INT_SPILLBACKINDEX"), 5);
        // Key (5, 5) is written straight into the table after the window has loaded, so the
        // window's insert of the same key fails in the database.
        QVERIFY(EditorFixture::Exec("INSERT INTO SCS_M_INTSPILLBACK2 VALUES (5, 5, 1, 1, 1, 1)"));
        QVERIFY(!w.SaveSpillBack());
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        // Row 1 still reads "1 1 2 2 6". The SUB_PHASE change of 4 was not stored either, so the
        // save writes all of its rows or none.
        QCOMPARE(Column(kRows), QStringList({"1 1 2 2 6", "3 2 4", "5 1 1 1 1"}));
        // The grid keeps all three records with their states and values, so nothing is lost for
        // another try.
        QCOMPARE(m->RecordCount(), 3);
        QCOMPARE(m->State(0), QString("M"));
        QCOMPARE(m->Value(0, Col(m, "SUB_PHASE")).toInt(), 4);
        QCOMPARE(m->State(2), QString("I"));
        QCOMPARE(m->Value(2, Col(m, "INT_SPILLBACKINDEX")).toInt(), 5);
    }

    void allAddsAnEmptyRow()
    {
        TFormSpillbackParameter w;
        w.show();
        w.SetTcdvID(5);
        // With cbxAllTCDV ticked, the grid is no longer read for intersection 5 alone.
        w.cbxAllTCDV->setChecked(true);
        TGridModel *m = w.GridModel();
        const int rows = m->RecordCount();
        QVERIFY(rows >= 2);
        // The added row's intersection and direction stay empty, and focus goes to INT_LCNO
        // instead of the direction column.
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), rows + 1);
        QVERIFY(m->Text(rows, Col(m, "INT_LCNO")).isEmpty());
        QVERIFY(m->Text(rows, Col(m, "INT_SPILLBACKINDEX")).isEmpty());
        QCOMPARE(w.cxGrid->FocusedColumn(), Col(m, "INT_LCNO"));
    }

    // The transfer window opens it through the opener table and sets IsModal there.
    void modalThroughTheOpenerTable()
    {
        // Fills the opener table, which Hooks then queries by window class name.
        RegisterIntersectionWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks("TFormSpillbackParameter");
        QVERIFY(hooks && hooks->Create && hooks->Apply);
        // The unique_ptr owns the created widget and deletes it when the test ends.
        std::unique_ptr<QWidget> created(hooks->Create(TOpenContext{}));
        auto *w = qobject_cast<TFormSpillbackParameter *>(created.get());
        QVERIFY(w);
        // One Apply call must both load intersection 5 (two rows) and make the window modal.
        hooks->Apply(w, {.TCDV_ID = 5, .Modal = true});
        QVERIFY(w->IsModal());
        QCOMPARE(w->GridModel()->RecordCount(), 2);
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TFormSpillbackParameter>(
            w, [](TFormSpillbackParameter *shown) { shown->actClose->trigger(); });
        // The close is scheduled by WhenModal, so exec can return, and it must return mrOK.
        QCOMPARE(w->exec(), int(TfrmBase::mrOK));
    }
};

// Creates the application object and runs every private slot of TestSpillBack.
QTEST_MAIN(TestSpillBack)
#include "tst_spillback.moc"

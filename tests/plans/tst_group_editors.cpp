// The group editors on the fixture database: the master list (group-number
// limits, empty cells, renumbering, deletion, the refresh flag), the merge
// links (at most four, duplicate sequence, renumbered sequence, the simple
// variables) and the two overviews (no group chosen, coded texts in both
// languages, the two-sheet workbook, missing cycle indexes).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "EditorFixture.h"
#include "WorkbookSheets.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "plans/GroupStore.h"
#include "plans/untSA_E_Master.h"
#include "plans/untSA_E_Merge.h"
#include "plans/untSA_S_Conf.h"
#include "core/texts/KitTexts.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using WorkbookSheets::ReadSheets;

namespace {

// Each test file opens the fixture under its own name, as the force-plan tests do with theirs.
const char *const kDb = "tst_group_editors";

int Col(const TGridModel *m, const char *name)
{
    return m->ColumnIndex(QString::fromLatin1(name));
}

// Finds the record whose cell in the given column reads as the number's decimal text, so group 4
// is looked up as "4". Rows are located this way rather than by position wherever the case depends
// on a particular group.
int RecordOf(const TGridModel *m, const char *column, int value)
{
    return m->FindText(Col(m, column), QString::number(value));
}

// The refresh flags start lowered in every case.
void LowerFlags()
{
    // Take hands back the pending message and clears it; the result is dropped here, so a later
    // Flags() check sees only what the case itself raised.
    TInAppMessageHolder::instance()->Take();
}

} // namespace

// All cases share one fixture database. init puts the group tables back from the BASE_ copies
// before each case, so no case depends on the order in which cases run.
class TestGroupEditors : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    // Runs once: opens the fixture and snapshots the three tables that cases change into BASE_
    // tables. Only the number and group columns of the intersections are copied, because those are
    // the only intersection values that init restores.
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QString err;
        // Run takes several statements separated by semicolons and fills err on failure, which
        // QVERIFY2 then prints.
        QVERIFY2(FDb.Run("CREATE TABLE BASE_SAOPERATE AS SELECT * FROM SCS_M_SAOPERATE;"
                         "CREATE TABLE BASE_SAMERGE AS SELECT * FROM SCS_M_SAMERGE;"
                         "CREATE TABLE BASE_INTLC AS SELECT INT_LCNO, INT_SANO FROM SCS_M_INTLC;",
                         &err),
                 qPrintable(err));
    }
    // Korean is made active before every case because the expected texts are Korean and
    // overviewListsMembersAndMerges switches to English. The plan-cycle table is emptied so
    // cycleOverview sees only the rows it inserts.
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        // The DELETE then INSERT ... SELECT pairs restore the master and merge rows exactly,
        // including deleted ones. The joined UPDATE puts each intersection back into its group
        // without touching its other columns.
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_SAOPERATE; INSERT INTO SCS_M_SAOPERATE SELECT * FROM BASE_SAOPERATE;"
                         "DELETE FROM SCS_M_SAMERGE; INSERT INTO SCS_M_SAMERGE SELECT * FROM BASE_SAMERGE;"
                         "UPDATE SCS_M_INTLC L JOIN BASE_INTLC B ON B.INT_LCNO = L.INT_LCNO SET L.INT_SANO = B.INT_SANO;"
                         "DELETE FROM SCS_M_SAAPLAN;",
                         &err),
                 qPrintable(err));
        LowerFlags();
    }
    void cleanupTestCase() { FDb.Close(); }

    // --- the master list ---------------------------------------------------------------

    void masterLoadsEveryGroup()
    {
        // The demo holds four groups, listed by number, so record 3 carries key {4}. Save stays
        // disabled until a cell is edited.
        TfrmSA_E_Master w;
        w.show();
        const TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 4);
        QCOMPARE(m->Text(1, Col(m, "SA_NAME")), QString("테헤란로 축"));
        QCOMPARE(m->Text(1, Col(m, "SA_SAJOINVARIABLE6")), QString("60"));
        QCOMPARE(m->KeyValue(3), (TRowKey{4}));
        QVERIFY(w.actAdd->isEnabled() && w.actExport->isEnabled() && !w.actSave->isEnabled());
        // A chosen group is focused, an unknown one only named.
        w.SetSA_ID(3);
        QCOMPARE(w.cxGrid->FocusedRecord(), 2);
        QCOMPARE(w.lblSA_NAME->text(), QString("도곡로 축"));
        w.SetSA_ID(99);
        QCOMPARE(w.lblSA_NAME->text(), QString("없음"));
        QCOMPARE(w.cxGrid->FocusedRecord(), 2);
    }

    // The number box of the master list only focuses: with unsaved edits it asks
    // nothing and keeps them.
    void masterNumberBoxKeepsEdits()
    {
        // The scripted dialog records every message box, so a count of 0 proves that no question
        // was asked.
        ScriptedMsgDlg boxes;
        TfrmSA_E_Master w;
        w.show();
        TGridModel *m = w.GridModel();
        m->EditValue(0, Col(m, "SA_NAME"), "바뀐 이름");
        w.edtSA->setFocus();
        // The label already names group 3 after the key click, before Enter is pressed.
        QTest::keyClicks(w.edtSA, "3");
        QCOMPARE(w.lblSA_NAME->text(), QString("도곡로 축"));
        // Enter moves the focus to group 3 while row 0 keeps state M and its edited name, and Save
        // stays enabled.
        QTest::keyClick(w.edtSA, Qt::Key_Return);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.cxGrid->FocusedRecord(), 2);
        QCOMPARE(m->State(0), QString("M"));
        QCOMPARE(m->Text(0, Col(m, "SA_NAME")), QString("바뀐 이름"));
        QVERIFY(w.actSave->isEnabled());
    }

    // Up and Down in the master list's number box show the next group's number and
    // name only: the focused group stays, nothing is asked.
    void masterNumberBoxUpDownShowOnly()
    {
        const QStringList four = Column("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = 4");
        QCOMPARE(four.size(), 1);
        ScriptedMsgDlg boxes;
        TfrmSA_E_Master w;
        w.show();
        w.edtSA->setFocus();
        QTest::keyClicks(w.edtSA, "3");
        QTest::keyClick(w.edtSA, Qt::Key_Return);
        QCOMPARE(w.cxGrid->FocusedRecord(), 2);
        // From 3, Up shows 4 and two Downs show 3 and then 2. Only the box and the label change;
        // the grid focus stays on record 2.
        QTest::keyClick(w.edtSA, Qt::Key_Up);
        QCOMPARE(w.edtSA->text(), QString("4"));
        QCOMPARE(w.lblSA_NAME->text(), four.first());
        QCOMPARE(w.cxGrid->FocusedRecord(), 2);
        QTest::keyClick(w.edtSA, Qt::Key_Down);
        QTest::keyClick(w.edtSA, Qt::Key_Down);
        QCOMPARE(w.edtSA->text(), QString("2"));
        QCOMPARE(w.cxGrid->FocusedRecord(), 2);
        QCOMPARE(boxes.count(), 0);
        // Enter applies the number shown
        QTest::keyClick(w.edtSA, Qt::Key_Return);
        QCOMPARE(w.cxGrid->FocusedRecord(), 1);
    }

    // A new group by its number: above 200 refused with the maximum message, 0
    // refused as no group number, 200 and 1-style numbers stored.
    void masterGroupNumberLimits_data()
    {
        // A refusal text checks the validation box; an empty text means the row must be stored.
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QString>("refusal"); // empty: saved
        // 200 is the highest number accepted and 201 the first refused. 0 and an empty cell both
        // give the required-field text, and 2 collides with an existing group.
        QTest::newRow("201") << QVariant(201) << QString("입력 가능한 그룹번호 최대값을 초과하였습니다.");
        QTest::newRow("200") << QVariant(200) << QString();
        QTest::newRow("5") << QVariant(5) << QString();
        QTest::newRow("0") << QVariant(0) << QString("필수 입력 항목을 확인바랍니다.");
        QTest::newRow("empty") << QVariant() << QString("필수 입력 항목을 확인바랍니다.");
        QTest::newRow("duplicate 2") << QVariant(2) << QString("그룹번호가 중복됐습니다.");
    }
    void masterGroupNumberLimits()
    {
        QFETCH(QVariant, number);
        QFETCH(QString, refusal);
        ScriptedMsgDlg boxes;
        TfrmSA_E_Master w;
        w.show();
        TGridModel *m = w.GridModel();
        // Add appends the new row at the end, so its record is the last one.
        w.actAdd->trigger();
        const int rec = m->RecordCount() - 1;
        m->EditValue(rec, Col(m, "SA_NO"), number);
        m->EditValue(rec, Col(m, "SA_NAME"), "새 그룹");
        // The Yes answers the question the save asks before writing.
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        // The row is searched by its unique test name because a refused row has no number stored.
        const QStringList stored = Column("SELECT SA_NO FROM SCS_M_SAOPERATE WHERE SA_NAME = '새 그룹'");
        if (refusal.isEmpty()) {
            QCOMPARE(stored, QStringList{number.toString()});
            QCOMPARE(boxes.last().text, QString("저장되었습니다."));
            QVERIFY(TInAppMessageHolder::instance()->Flags().REFRESH_SA_MASTER);
        } else {
            QVERIFY(stored.isEmpty());
            QCOMPARE(boxes.last().caption, QString("유효성 체크"));
            QCOMPARE(boxes.last().text, refusal);
            QCOMPARE(w.cxGrid->FocusedRecord(), rec);
            QCOMPARE(m->State(rec), QString("I"));                    // the edits stay
            QVERIFY(!TInAppMessageHolder::instance()->Flags().REFRESH_SA_MASTER);
        }
    }

    // An emptied number cell is stored as 0; the name and the outline stay as they were.
    void masterEmptiedCellSavesZero()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Master w;
        w.show();
        TGridModel *m = w.GridModel();
        // The outline column is hashed before the save so the case can show the save leaves it as
        // it was, although the grid never edits it.
        const QStringList outline = Column("SELECT MD5(SA_LATLNGS) FROM SCS_M_SAOPERATE WHERE SA_NO = 1");
        QVERIFY(Exec("UPDATE SCS_M_SAOPERATE SET SA_PHASEFACTOR = 5, SA_REGFLAG = 1 WHERE SA_NO = 1"));
        // Search reloads the grid so its cells hold the 5 and 1 just written, and the edits below
        // really empty them.
        w.actSearch->trigger();
        m->EditValue(0, Col(m, "SA_PHASEFACTOR"), QVariant());
        m->EditValue(0, Col(m, "SA_REGFLAG"), QVariant());
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        // Both emptied cells are read back as 0 while the name is unchanged.
        QCOMPARE(Column("SELECT CONCAT(SA_PHASEFACTOR, '/', SA_REGFLAG, '/', SA_NAME) FROM SCS_M_SAOPERATE WHERE SA_NO = 1"),
                 QStringList{"0/0/도산대로 축"});
        QCOMPARE(Column("SELECT MD5(SA_LATLNGS) FROM SCS_M_SAOPERATE WHERE SA_NO = 1"), outline);
    }

    // Renumbering finds the row by its old number; members and merges keep it.
    // Deleting removes only the master row.
    void masterRenumberAndDelete()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Master w;
        w.show();
        TGridModel *m = w.GridModel();
        // Group 4 is renumbered to 44 and group 3 is deleted, in one save.
        const int four = RecordOf(m, "SA_NO", 4);
        m->EditValue(four, Col(m, "SA_NO"), 44);
        w.cxGrid->FocusRecord(RecordOf(m, "SA_NO", 3));
        w.actDel->trigger();
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column("SELECT CONCAT(SA_NO, ':', SA_NAME) FROM SCS_M_SAOPERATE ORDER BY SA_NO"),
                 (QStringList{"1:도산대로 축", "2:테헤란로 축", "44:남부순환로 축"}));
        // The renumbered row still has its outline, so the renumbering kept that column.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SAOPERATE WHERE SA_NO = 44 AND SA_LATLNGS IS NOT NULL"),
                 QStringList{"1"});
        // Group 3's 11 members keep number 3 after its master row goes. Group 4's members keep 4
        // rather than following the new 44, so the member count matches the snapshot.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 3"), QStringList{"11"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 4"),
                 Column("SELECT COUNT(*) FROM BASE_INTLC WHERE INT_SANO = 4"));
        // The merge links of groups 3 and 4, three rows in all, survive both the delete and the
        // renumbering.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SAMERGE WHERE SA_NO IN (3, 4)"), QStringList{"3"});
        QVERIFY(TInAppMessageHolder::instance()->Flags().REFRESH_SA_MASTER);
    }

    // A failure of the database rolls back, raises nothing and keeps the edits.
    void masterFailedSaveKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Master w;
        w.show();
        TGridModel *m = w.GridModel();
        // The case mixes an edit of row 0 with a new group 7. Group 7 is then stored directly, so
        // the save's insert collides.
        m->EditValue(0, Col(m, "SA_NAME"), "바뀐 이름");
        w.actAdd->trigger();
        const int rec = m->RecordCount() - 1;
        m->EditValue(rec, Col(m, "SA_NO"), 7);
        m->EditValue(rec, Col(m, "SA_NAME"), "이름");
        QVERIFY(Exec("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (7, '먼저 온 그룹')"));
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        // Group 1's stored name is still the old one, so the edit of row 0 was not kept either.
        // The grid keeps both edits with states M and I.
        QCOMPARE(Column("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = 1"), QStringList{"도산대로 축"});
        QCOMPARE(m->Text(0, Col(m, "SA_NAME")), QString("바뀐 이름"));
        QCOMPARE(m->State(0), QString("M"));
        QCOMPARE(m->State(rec), QString("I"));
        QVERIFY(!TInAppMessageHolder::instance()->Flags().REFRESH_SA_MASTER);
    }

    // --- the merge links -------------------------------------------------------------

    void mergeAtMostFourLinks()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Merge w;
        w.show();
        // Add stays disabled until a group is set.
        QVERIFY(!w.actAdd->isEnabled());   // no group yet
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        // Group 1 has two links, keyed as {group, sequence}.
        QCOMPARE(m->RecordCount(), 2);
        QCOMPARE(m->KeyValue(1), (TRowKey{1, 2}));
        // Links 3 and 4 bring the list to four, with main intersections 33 and 34. The first Add
        // raises no box.
        for (int seq : {3, 4}) {
            w.actAdd->trigger();
            const int rec = m->RecordCount() - 1;
            const QList<QPair<const char *, int>> cells{
                {"SA_LINKINDEX", seq}, {"SA_LINKSEG", 4}, {"SA_LINKMAININT", 30 + seq}, {"SA_LINKSUBINT", 40}};
            for (const auto &c : cells)
                m->EditValue(rec, Col(m, c.first), c.second);
        }
        QCOMPARE(boxes.count(), 0);
        // A fifth Add is refused with the maximum-lines text and adds no row.
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), 4);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("최대 입력 라인수를 초과하였습니다."));
        QCOMPARE(boxes.last().caption, QString("확인"));
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // Empty offsets are written as 0.
        QCOMPARE(Column("SELECT CONCAT(SA_LINKINDEX, ':', SA_LINKSEG, ':', SA_LINKMAININT, ':', SA_LINKOFFSETIN) "
                        "FROM SCS_M_SAMERGE WHERE SA_NO = 1 AND SA_LINKINDEX > 2 ORDER BY SA_LINKINDEX"),
                 (QStringList{"3:4:33:0", "4:4:34:0"}));
        // A merge save raises neither the master nor the overview refresh flag.
        QVERIFY(!TInAppMessageHolder::instance()->Flags().REFRESH_SA_MASTER);
        QVERIFY(!TInAppMessageHolder::instance()->Flags().REFRESH_SA_CONF);
    }

    void mergeDuplicateSequenceRefused()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Merge w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        w.actAdd->trigger();
        const int rec = m->RecordCount() - 1;
        // Sequence 2 already exists in group 1. The save is refused with the duplicate text, the
        // store keeps two links and the new row stays I.
        for (const auto &c : QList<QPair<const char *, int>>{
                 {"SA_LINKINDEX", 2}, {"SA_LINKSEG", 4}, {"SA_LINKMAININT", 1}, {"SA_LINKSUBINT", 2}})
            m->EditValue(rec, Col(m, c.first), c.second);
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("중복된 데이터가 존재합니다."));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SAMERGE WHERE SA_NO = 1"), QStringList{"2"});
        QCOMPARE(m->State(rec), QString("I"));
    }

    // Sequence 2 changed to 3: the row found by the old key is updated, nothing added.
    void mergeSequenceRenumbered()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Merge w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        // Row 1 is sequence 2. Its sequence and condition become 3 while segment 3, main 9 and sub
        // 23 stay as loaded.
        m->EditValue(1, Col(m, "SA_LINKINDEX"), 3);
        m->EditValue(1, Col(m, "SA_LINKMGCOND"), 3);
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column("SELECT CONCAT(SA_LINKINDEX, ':', SA_LINKSEG, ':', SA_LINKMAININT, ':', SA_LINKSUBINT, ':', "
                        "SA_LINKMGCOND) FROM SCS_M_SAMERGE WHERE SA_NO = 1 ORDER BY SA_LINKINDEX"),
                 (QStringList{"1:2:6:11:1", "3:3:9:23:3"}));
        // After the save the row's key follows the new sequence.
        QCOMPARE(m->KeyValue(1), (TRowKey{1, 3}));
    }

    // The simple method: the six variables of the group's master row.
    void mergeSimpleVariables()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Merge w;
        w.show();
        w.SetSA_ID(2);
        // Type 1 switches the grid to the simple method. It shows one row drawn from the group's
        // master row and hides the link columns.
        w.SetMergeTypeForTest(1);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 1);
        QCOMPARE(m->Text(0, Col(m, "SA_SAJOINVARIABLE3")), QString("30"));
        QVERIFY(w.cxGrid->isColumnHidden(Col(m, "SA_LINKINDEX")));
        QVERIFY(!w.cxGrid->isColumnHidden(Col(m, "SA_SAJOINVARIABLE1")));
        // An edit writes all six (an emptied one as 0).
        m->EditValue(0, Col(m, "SA_SAJOINVARIABLE1"), 11);
        // The emptied second variable is stored as 0, and the untouched 30 to 60 are written back
        // as they were.
        m->EditValue(0, Col(m, "SA_SAJOINVARIABLE2"), QVariant());
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        const QString six = "SELECT CONCAT_WS('/', COALESCE(SA_SAJOINVARIABLE1, 'NULL'), COALESCE(SA_SAJOINVARIABLE2, 'NULL'), "
                            "COALESCE(SA_SAJOINVARIABLE3, 'NULL'), COALESCE(SA_SAJOINVARIABLE4, 'NULL'), "
                            "COALESCE(SA_SAJOINVARIABLE5, 'NULL'), COALESCE(SA_SAJOINVARIABLE6, 'NULL')) "
                            "FROM SCS_M_SAOPERATE WHERE SA_NO = 2";
        QCOMPARE(Column(six), QStringList{"11/0/30/40/50/60"});
        // Delete sets the six to NULL; the group stays.
        w.cxGrid->FocusRecord(0);
        // Delete marks the row D. The save then nulls all six variables, while the group's name
        // and its two links stay.
        w.actDel->trigger();
        QCOMPARE(m->State(0), QString("D"));
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(Column(six), QStringList{"NULL/NULL/NULL/NULL/NULL/NULL"});
        QCOMPARE(Column("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = 2"), QStringList{"테헤란로 축"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SAMERGE WHERE SA_NO = 2"), QStringList{"2"});
        QVERIFY(!TInAppMessageHolder::instance()->Flags().REFRESH_SA_MASTER);
        QVERIFY(!TInAppMessageHolder::instance()->Flags().REFRESH_SA_CONF);
    }

    // A failure of the database rolls back the whole save, reloads nothing and
    // keeps every edit and row state in the list.
    void mergeFailedSaveKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_E_Merge w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        // Row 0's condition changes from 1 to 3 and link 3 is added. Then link 3 is stored
        // directly so the save's insert fails.
        m->EditValue(0, Col(m, "SA_LINKMGCOND"), 3);
        w.actAdd->trigger();
        const int rec = m->RecordCount() - 1;
        for (const auto &c : QList<QPair<const char *, int>>{
                 {"SA_LINKINDEX", 3}, {"SA_LINKSEG", 4}, {"SA_LINKMAININT", 33}, {"SA_LINKSUBINT", 40}})
            m->EditValue(rec, Col(m, c.first), c.second);
        // Another operator stored link 3 of group 1 in the meantime: the insert fails.
        QVERIFY(Exec("INSERT INTO SCS_M_SAMERGE (SA_NO, SA_LINKINDEX, SA_LINKSEG, SA_LINKMAININT, SA_LINKSUBINT, "
                     "SA_LINKMGCOND) VALUES (1, 3, 2, 5, 6, 0)"));
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        // The failure is an error box with its own caption and a non-empty detail.
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        QVERIFY(!boxes.last().detail.isEmpty());
        // The stored condition of link 1 is still 1, so the update of row 0 was rolled back with
        // the failed insert. Link 3 is the directly stored row.
        QCOMPARE(Column("SELECT CONCAT(SA_LINKINDEX, ':', SA_LINKMGCOND, ':', SA_LINKMAININT) FROM SCS_M_SAMERGE "
                        "WHERE SA_NO = 1 ORDER BY SA_LINKINDEX"),
                 (QStringList{"1:1:6", "2:2:9", "3:0:5"}));
        QCOMPARE(m->RecordCount(), 3);
        QCOMPARE(m->State(0), QString("M"));
        QCOMPARE(m->Text(0, Col(m, "SA_LINKMGCOND")), QString("3"));
        QCOMPARE(m->State(rec), QString("I"));
        QCOMPARE(m->Text(rec, Col(m, "SA_LINKMAININT")), QString("33"));
        QVERIFY(w.actSave->isEnabled());
        // Take reads the flags and clears them at once; neither flag may have been raised.
        const TInAppMessage flags = TInAppMessageHolder::instance()->Take();
        QVERIFY(!flags.REFRESH_SA_MASTER && !flags.REFRESH_SA_CONF);
    }

    // --- the overviews ------------------------------------------------------------------

    void overviewNeedsGroup()
    {
        ScriptedMsgDlg boxes;
        TfrmSA_S_Conf w;
        w.show();
        // Export stays disabled until a search has filled the grid.
        QVERIFY(!w.actExport->isEnabled());
        // Search without a group gives a group-selection error box and loads nothing.
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("먼저 그룹을 선택하세요."));
        QCOMPARE(boxes.last().caption, QString("그룹 선택 오류"));
        QCOMPARE(w.GridModel()->RecordCount(), 0);
    }

    void overviewListsMembersAndMerges_data()
    {
        QTest::addColumn<int>("language");
        // Each language row gives the expected texts of link 2's condition, axis and target axis.
        QTest::addColumn<QStringList>("linkTwo"); // condition, axis, target axis of link 2
        QTest::newRow("Korean") << int(TsiLangDispatcher::LangKorean) << QStringList{"옵셋+유출입", "제1축", "제2축"};
        QTest::newRow("English") << int(TsiLangDispatcher::LangEnglish)
                                 << QStringList{"By Offset & In/Out", "Main-Direction", "Sub-Direction"};
    }
    void overviewListsMembersAndMerges()
    {
        QFETCH(int, language);
        QFETCH(QStringList, linkTwo);
        // The language is set before the window is built; init sets Korean again for the next
        // case.
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        ScriptedMsgDlg boxes;
        TfrmSA_S_Conf w;
        w.show();
        w.SetSA_ID(1);
        // The box shows the group's name, not its number.
        QCOMPARE(w.edtSA->text(), QString("도산대로 축"));
        QCOMPARE(w.GridModel()->RecordCount(), 0);   // nothing before Search
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 0);
        const TGridModel *members = w.GridModel();
        QCOMPARE(members->RecordCount(), 10);
        QCOMPARE(members->Text(0, Col(members, "INT_NAME")), QString("신사역사거리"));
        // The view turns the stored type code into this display text.
        QCOMPARE(w.cxGrid->DisplayText(0, Col(members, "INT_IMPORFLAG")), QString("CI"));
        const TGridModel *merges = w.gtvMerge->GridModel();
        QCOMPARE(merges->RecordCount(), 2);
        QCOMPARE((QStringList{merges->Text(1, Col(merges, "SA_LINKMGCOND")), merges->Text(1, Col(merges, "SA_MGAXIS")),
                              merges->Text(1, Col(merges, "SA_TARGETAXIS"))}),
                 linkTwo);
        // The segment is a plain number and is not turned into text.
        QCOMPARE(merges->Text(1, Col(merges, "SA_LINKSEG")), QString("3"));
        QVERIFY(w.actExport->isEnabled());
    }

    // A code outside the known ones shows an empty text.
    void overviewUnknownCodesEmpty()
    {
        // Group 4's single link gets condition 7, no axis and target axis 2. All three must read
        // as empty, including the NULL.
        QVERIFY(Exec("UPDATE SCS_M_SAMERGE SET SA_LINKMGCOND = 7, SA_MGAXIS = NULL, SA_TARGETAXIS = 2 WHERE SA_NO = 4"));
        TfrmSA_S_Conf w;
        w.show();
        w.SetSA_ID(4);
        w.actSearch->trigger();
        const TGridModel *merges = w.gtvMerge->GridModel();
        QCOMPARE(merges->RecordCount(), 1);
        for (const char *c : {"SA_LINKMGCOND", "SA_MGAXIS", "SA_TARGETAXIS"})
            QCOMPARE(merges->Text(0, Col(merges, c)), QString());
    }

    // The export: one workbook of exactly two sheets; a group without merge links
    // gives a merge sheet of captions only.
    void overviewExportTwoSheets()
    {
        // With group 4's links removed, the merge sheet can only hold its caption row.
        QVERIFY(Exec("DELETE FROM SCS_M_SAMERGE WHERE SA_NO = 4"));
        QTemporaryDir dir;
        const QString file = dir.filePath("그룹.xlsx");
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        // The scripted file dialog answers the save prompt with this path.
        files.enqueue(file);
        TfrmSA_S_Conf w;
        w.show();
        w.SetSA_ID(4);
        w.actSearch->trigger();
        const int members = w.GridModel()->RecordCount();
        QVERIFY(members > 0);
        w.actExport->trigger();
        const auto sheets = ReadSheets(file);
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].first, QString("소속 교차로"));
        QCOMPARE(sheets[1].first, QString("그룹 결합제어 변수"));
        // Sheet one holds a caption row plus one row per member, and the first member is
        // intersection 34.
        QCOMPARE(sheets[0].second.size(), members + 1);
        QCOMPARE(sheets[0].second[0], (QStringList{"LC번호", "교차로명", "유형"}));
        QCOMPARE(sheets[0].second[1][0], QString("34"));
        QCOMPARE(sheets[1].second.size(), 1);
        QCOMPARE(sheets[1].second[0].first(), QString("그룹번호"));
        QCOMPARE(sheets[1].second[0].last(), QString("대상축"));
        // The folder of the chosen file becomes the dialog's folder.
        QCOMPARE(DialogFolder(), dir.path());
        // The last box offers to open the written file.
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));          // offered to open
    }

    // Cycle indexes 1-6 filled, 7-16 shown as 0; a plan of a group without a
    // master row is listed without a name.
    void cycleOverview()
    {
        // Group 1 plan 1 fills indexes 1 to 6, group 1 plan 2 fills only index 1, and group 9,
        // which has no master row, fills only index 3. This gives three records, one per group and
        // plan.
        QVERIFY(Exec("INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH) VALUES "
                     "(1, 1, 1, 100), (1, 1, 2, 110), (1, 1, 3, 120), (1, 1, 4, 130), (1, 1, 5, 140), (1, 1, 6, 150),"
                     "(1, 2, 1, 90), (9, 1, 3, 80)"));
        TfrmSA_E_Cycle w;
        w.show();
        const TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 0);
        QVERIFY(!w.actExport->isEnabled());
        w.actSearch->trigger();
        QCOMPARE(m->RecordCount(), 3);
        // Joins the sixteen cycle columns of a record, so a missing index shows as 0 in its place.
        auto line = [m](int rec) {
            QStringList l;
            for (int k = 1; k <= 16; ++k)
                l << m->Text(rec, m->ColumnIndex(QStringLiteral("SA_CYCLELENGTH%1").arg(k)));
            return l.join(',');
        };
        QCOMPARE(m->Text(0, Col(m, "SA_NAME")), QString("도산대로 축"));
        QCOMPARE(m->Text(0, Col(m, "SA_APLAN")), QString("1"));
        QCOMPARE(line(0), QString("100,110,120,130,140,150,0,0,0,0,0,0,0,0,0,0"));
        QCOMPARE(line(1), QString("90,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
        QCOMPARE(m->Text(2, Col(m, "SA_NO")), QString("9"));
        QCOMPARE(m->Text(2, Col(m, "SA_NAME")), QString());
        // Group 9's single length lands in the third place, matching its index 3.
        QCOMPARE(line(2), QString("0,0,80,0,0,0,0,0,0,0,0,0,0,0,0,0"));
        QVERIFY(w.actExport->isEnabled());
    }

    // The overview's statement is built for the database type: MariaDB casts
    // to SIGNED, Oracle and Tibero to INTEGER.
    void cycleOverviewDialect_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("cast");
        QTest::addColumn<QString>("other");
        // The Tibero row matches on the first column with its trailing comma, which keeps
        // SA_CYCLELENGTH10 to 16 from matching.
        QTest::newRow("MariaDB") << int(dtMariaDB) << "AS SIGNED) AS SA_CYCLELENGTH16" << "AS INTEGER";
        QTest::newRow("Oracle") << int(dtOracle) << "AS INTEGER) AS SA_CYCLELENGTH16" << "SIGNED";
        QTest::newRow("Tibero") << int(dtTibero) << "AS INTEGER) AS SA_CYCLELENGTH1," << "SIGNED";
    }
    void cycleOverviewDialect()
    {
        QFETCH(int, type);
        QFETCH(QString, cast);
        QFETCH(QString, other);
        // The statement is built from the type alone and checked as text, without running it.
        const QString sql = GroupStore::CycleLengthsSql(TDBType(type));
        QVERIFY2(sql.contains(cast), qPrintable(sql));
        // The other dialect's cast must not appear anywhere in the statement.
        QVERIFY(!sql.contains(other));
    }
};

// Runs initTestCase, then init before each case, then cleanupTestCase.
QTEST_MAIN(TestGroupEditors)
#include "tst_group_editors.moc"

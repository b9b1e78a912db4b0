// The windows of several grids on their edit session: after an edit, Esc, the
// close button, Close and another number each ask first (scripted answer); No
// keeps the window, the edits and the number shown, Yes goes on. A save whose
// second grid fails rolls back the first grid's rows and keeps every edit.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "EditorFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/services/Quorval.h"
#include "intersection/CopyData.h"
#include "intersection/untCopyData.h"
#include "plans/TcdvForceTodForm.h"
#include "plans/untSA_E_Conf.h"
#include "plans/untSaTool.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {

// The database name; each of the three strings below is compared in full with a box's text.
const char *const kDb = "tst_edit_session_windows";
// The question most windows ask before dropping unsaved edits. TWindow uses it unless a kind sets
// its own.
const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
// The question the forced-plans window asks instead. Its case sets TWindow::Question to it.
const QString kForceDiscard = QStringLiteral("변경내용이 저장되지 않았습니다. 계속하시겠습니까?");
// The box text shown when a save fails. Its detail is checked for the triggers' message.
const QString kFailed = QStringLiteral("저장중 문제가 발생했습니다.");

// One window under test: made, edited once, and how its edit and its number read.
struct TWindow
{
    // Owns the window, so it is destroyed when the test's TWindow goes out of scope.
    std::unique_ptr<TfrmBase> W;
    // Makes one edit that leaves the window's session with unsaved changes.
    std::function<void()> Edit;
    std::function<bool()> Edited;           // the edit is still there
    // Empty for the outline tool and the copy window. leavingWithoutEditsAsksNothing then skips
    // the number change, and in leavingAsksFirst those two never reach the "another number" branch
    // because they are not in kNumbered.
    std::function<void()> OtherNumber;      // the operator chooses another number (none: no number box)
    // When empty, leavingAsksFirst neither records nor compares a number.
    std::function<int()> Number;            // the number shown
    QString Question = kDiscard;
};

// Grid column index by field name, for EditValue, which takes an index rather than a name.
int Col(const TGridModel *m, const char *name)
{
    return m->ColumnIndex(QString::fromLatin1(name));
}

// Builds the window named by kind and fills in its callbacks. Any kind not matched earlier falls
// to the last branch, the intersection copy window. The outline tool's file is written inside dir.
TWindow MakeWindow(const QString &kind, QTemporaryDir &dir)
{
    TWindow t;
    // Both kinds edit row 1 of the phase grid of intersection 16. They differ only in which number
    // changes: the intersection box or the plan class list.
    if (kind == "tod" || kind == "tod plan class") {
        auto *w = new TFormTcdvTod;
        t.W.reset(w);
        w->SetTCDV_ID(16);
        TGridModel *m = w->PhaseModelForTest();
        t.Edit = [m] { QVERIFY(m->EditValue(1, Col(m, "INT_LANE"), 4)); };
        t.Edited = [m] { return m->State(1) == "M" && m->Value(1, "INT_LANE").toInt() == 4; };
        if (kind == "tod") {
            t.OtherNumber = [w] {
                w->edtTCDV->setText("1");
                QTest::keyClick(w->edtTCDV, Qt::Key_Return);
            };
            t.Number = [w] { return w->TCDV_ID(); };
        } else {
            t.OtherNumber = [w] {
                // When the shown class is 1, index 1 is activated, otherwise index 0. Emitting
                // activated goes through the same slot an operator's choice would, rather than
                // setting the value directly.
                const int other = w->PlanClass() == 1 ? 1 : 0; // the list index of another class
                emit w->cbxGennType->activated(other);
            };
            t.Number = [w] { return w->PlanClass(); };
        }
    } else if (kind == "tod plan number") {
        // The time plan reloads for another plan number: its own edits ask.
        auto *w = new TFormTcdvTod;
        t.W.reset(w);
        // Plan 3 is set before the intersection, so the load of 16 brings in the three time-plan
        // rows that init() writes for plan 3.
        w->spnTODNo->setValue(3);
        w->SetTCDV_ID(16);
        TGridModel *m = w->SplitModelForTest();
        t.Edit = [m] { QVERIFY(m->EditValue(0, Col(m, "INT_ASPLIT1"), 31)); };
        t.Edited = [m] { return m->State(0) == "M" && m->Value(0, "INT_ASPLIT1").toInt() == 31; };
        t.OtherNumber = [w] { w->spnTODNo->setValue(4); };
        t.Number = [w] { return w->PlanNumber(); };
    } else if (kind == "group members") {
        SetSaConfHost({});
        auto *w = new TfrmSA_E_Conf;
        t.W.reset(w);
        w->show();
        TGridModel *groups = w->gtvSAList->GridModel();
        TGridModel *members = w->gtvLCList->GridModel();
        // Group 5 holds intersections 1, 2 and 3 after init(), so the member grid has a row 0 to
        // edit. Group 7 has no members and serves as the other number.
        w->gtvSAList->FocusRecord(groups->FindText(0, "5"));
        t.Edit = [members] { QVERIFY(members->EditValue(0, Col(members, "INT_SAINDEX"), 9)); };
        t.Edited = [members] {
            return members->State(0) == "M" && members->Value(0, "INT_SAINDEX").toInt() == 9;
        };
        t.OtherNumber = [w, groups] { w->gtvSAList->FocusRecord(groups->FindText(0, "7")); };
        t.Number = [w] { return w->SelectedSANoForTest(); };
    } else if (kind == "forced plans") {
        auto *w = new TFormTcdvForceTod;
        t.W.reset(w);
        w->SetSaID(4);
        TGridModel *p1 = w->Plans().Page(1);
        t.Edit = [p1] { QVERIFY(p1->EditValue(0, Col(p1, "INT_OFFSET"), 123)); };
        t.Edited = [p1] { return p1->State(0) == "M" && p1->Value(0, "INT_OFFSET").toInt() == 123; };
        // The smallest group other than 4 that has an intersection and an SCS_M_SAOPERATE row. If
        // there is none, value(0) is an empty string, which toInt turns into 0.
        const int other = Column("SELECT MIN(INT_SANO) FROM SCS_M_INTLC WHERE INT_SANO > 0 AND INT_SANO <> 4 "
                                 "AND INT_SANO IN (SELECT SA_NO FROM SCS_M_SAOPERATE)").value(0).toInt();
        t.OtherNumber = [w, other] { w->LocateSA(other); };
        t.Number = [w] { return w->Plans().ShownGroup(); };
        t.Question = kForceDiscard;
    } else if (kind == "outline tool") {
        auto *w = new TFormSaTool;
        t.W.reset(w);
        const QString file = dir.filePath("outlines.xlsx");
        // The edit saves the outlines to a file in the temporary directory and loads them back.
        // Each of the two actions takes one queued dialog answer, the same path.
        t.Edit = [w, file] {
            ScriptedFileDialog files;
            files.enqueue(file);
            files.enqueue(file);
            QVERIFY(w->actSaveToExcelExecute());
            QVERIFY(w->actLoadExecute());
        };
        t.Edited = [w] { return w->Session().Dirty() && !w->OutlinesForTest().isEmpty(); };
    } else {
        auto *w = new TFormCopyInt;
        t.W.reset(w);
        t.Edit = [w] {
            w->nedtSrc->setText("1");
            w->nedtDest->setText("2");
            // Button index 3 is option 4, the option Edited checks. Option k is button k-1 here
            // and in the copy test as well.
            w->btnOptions[3]->click();
        };
        t.Edited = [w] { return w->FSelection().Chosen(4) && w->nedtDest->text() == "2"; };
    }
    // Every kind ends up shown, including those shown earlier in order to focus a record.
    t.W->show();
    return t;
}

// The kinds that get the three ways of closing. The two extra TOD kinds use the same form, so in
// leavingAsksFirst they are tried only through their number change.
const QStringList kWindows{"tod", "group members", "forced plans", "outline tool", "copy"};
// The windows with a number that reloads their grids (the TOD editor's intersection,
// plan class and plan number).
const QStringList kNumbered{"tod", "tod plan class", "tod plan number", "group members", "forced plans"};

} // namespace

class TestEditSessionWindows : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    // Holds the outline tool's file for the whole program, and is removed when the test object is
    // destroyed.
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QString err;
        // The copies are taken once, before any test writes. init() puts them back each time. Each
        // trigger refuses the value 77 in the table that a window writes second, so a test can
        // make the second write of one save fail on purpose.
        QVERIFY2(FDb.Run("CREATE TABLE BASE_SAOPERATE AS SELECT * FROM SCS_M_SAOPERATE;"
                         "CREATE TABLE BASE_INTLC AS SELECT INT_LCNO, INT_SANO, INT_SAINDEX FROM SCS_M_INTLC;"
                         "CREATE TABLE PHASE_SNAP AS SELECT * FROM SCS_M_INTPHASE;"
                         "CREATE TABLE APLAN_SNAP AS SELECT * FROM SCS_M_SAAPLAN;"
                         "CREATE TABLE TPLAN_SNAP AS SELECT * FROM SCS_M_INTTPLAN;"
                         "CREATE TABLE FORCE_SNAP AS SELECT * FROM SCS_M_INTFORCETOD;\n"
                         // The second grid of each window refuses the value 77.
                         "DELIMITER //\n"
                         "CREATE TRIGGER ES_TPLAN_I BEFORE INSERT ON SCS_M_INTTPLAN FOR EACH ROW "
                         "IF NEW.INT_ASPLIT1 = 77 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF//\n"
                         "CREATE TRIGGER ES_TPLAN_U BEFORE UPDATE ON SCS_M_INTTPLAN FOR EACH ROW "
                         "IF NEW.INT_ASPLIT1 = 77 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF//\n"
                         "CREATE TRIGGER ES_INTLC_U BEFORE UPDATE ON SCS_M_INTLC FOR EACH ROW "
                         "IF NEW.INT_SAINDEX = 77 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF//\n"
                         "CREATE TRIGGER ES_FORCE_I BEFORE INSERT ON SCS_M_INTFORCETOD FOR EACH ROW "
                         "IF NEW.INT_OFFSET = 77 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF//\n"
                         "DELIMITER ;\n",
                         &err),
                 qPrintable(err));
        QVERIFY(FDir.isValid());
        DM->G_MIN_URL = "file:///nowhere/min.html";
    }
    void init()
    {
        QString err;
        // SCS_M_INTLC is restored only in its group number and group index columns, joined on
        // intersection number. Then groups 5 and 7 are added, and intersections 1 to 3 are put
        // into group 5 with an index equal to their own number, which is the "1", "2", "3" the
        // members test expects to survive a failed save.
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_SAOPERATE; INSERT INTO SCS_M_SAOPERATE SELECT * FROM BASE_SAOPERATE;"
                         "UPDATE SCS_M_INTLC L JOIN BASE_INTLC B ON B.INT_LCNO = L.INT_LCNO "
                         "SET L.INT_SANO = B.INT_SANO, L.INT_SAINDEX = B.INT_SAINDEX;"
                         "INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (5, '오 그룹'), (7, '칠 그룹');"
                         "UPDATE SCS_M_INTLC SET INT_SANO = 5, INT_SAINDEX = INT_LCNO WHERE INT_LCNO IN (1, 2, 3);"
                         "DELETE FROM SCS_M_INTPHASE; INSERT INTO SCS_M_INTPHASE SELECT * FROM PHASE_SNAP;"
                         "DELETE FROM SCS_M_SAAPLAN; INSERT INTO SCS_M_SAAPLAN SELECT * FROM APLAN_SNAP;"
                         "DELETE FROM SCS_M_INTTPLAN; INSERT INTO SCS_M_INTTPLAN SELECT * FROM TPLAN_SNAP;"
                         "DELETE FROM SCS_M_INTFORCETOD; INSERT INTO SCS_M_INTFORCETOD SELECT * FROM FORCE_SNAP;",
                         &err),
                 qPrintable(err));
        // Plan 3 of intersection 16: three time-plan rows with their cycles.
        const QString sa = Column("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = 16").value(0);
        // The group of intersection 16 is read first, so its plan-3 cycle rows go under that
        // group. Each old row is deleted before its insert so the keys do not clash on every run.
        QVERIFY2(FDb.Run(QString("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = %1 AND SA_APLAN = 3;"
                                 "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 3;"
                                 "INSERT INTO SCS_M_SAAPLAN VALUES (%1, 3, 1, 100, 0, 1), (%1, 3, 2, 110, 0, 1), "
                                 "(%1, 3, 3, 120, 0, 1);"
                                 "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1) VALUES "
                                 "(16, 3, 1, 100), (16, 3, 2, 110), (16, 3, 5, 120);").arg(sa),
                         &err),
                 qPrintable(err));
        // Takes any pending in-app message, so a REFRESH_SA_CONF left from an earlier test cannot
        // decide the checks in the members test.
        TInAppMessageHolder::instance()->Take();
    }
    void cleanupTestCase() { FDb.Close(); }

    // Every way of leaving unsaved edits asks; No keeps them, Yes goes on.
    void leavingAsksFirst_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("way");
        // Five windows times three ways gives 15 rows, and the five numbered kinds add five more:
        // 20 rows in all.
        for (const QString &w : kWindows)
            for (const char *way : {"Esc", "close button", "Close"})
                QTest::newRow(qPrintable(w + ": " + way)) << w << QString(way);
        for (const QString &w : kNumbered)
            QTest::newRow(qPrintable(w + ": another number")) << w << QString("another number");
    }
    void leavingAsksFirst()
    {
        QFETCH(QString, window);
        QFETCH(QString, way);
        ScriptedMsgDlg boxes;
        TWindow t = MakeWindow(window, FDir);
        TfrmBase *w = t.W.get();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        t.Edit();
        QVERIFY(t.Edited());
        // Read before leaving, so that the No answer can be shown to keep the number shown.
        // Windows without a number use 0 and skip the check.
        const int number = t.Number ? t.Number() : 0;
        auto leave = [&] {
            if (way == "Esc")
                QTest::keyClick(w, Qt::Key_Escape);
            else if (way == "close button")
                w->close();
            else if (way == "Close")
                w->actClose->trigger();
            else
                t.OtherNumber();
        };
        // Drops any box raised while the window was made or edited, so the counts of 1 and then 2
        // count only the questions asked on leaving. No answers the first one.
        boxes.clear();
        boxes.enqueue(mrNo);
        leave();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, t.Question);
        QCOMPARE(boxes.last().kind, mkQuestion);
        QVERIFY(w->isVisible());
        QVERIFY(t.Edited());
        if (t.Number)
            QCOMPARE(t.Number(), number);
        // The second try is answered Yes. Another number must then differ from the one recorded;
        // every other way must hide the window.
        boxes.enqueue(mrYes);
        leave();
        QCOMPARE(boxes.count(), 2);
        if (way == "another number")
            QVERIFY(t.Number() != number);
        else
            QVERIFY(!w->isVisible());
    }

    // Without edits nothing asks.
    void leavingWithoutEditsAsksNothing_data()
    {
        QTest::addColumn<QString>("window");
        // Seven rows: the five windows plus the plan class and plan number kinds of the TOD form.
        for (const QString &w : kWindows + QStringList{"tod plan class", "tod plan number"})
            QTest::newRow(qPrintable(w)) << w;
    }
    void leavingWithoutEditsAsksNothing()
    {
        QFETCH(QString, window);
        ScriptedMsgDlg boxes;
        TWindow t = MakeWindow(window, FDir);
        QVERIFY(QTest::qWaitForWindowExposed(t.W.get()));
        // Without edits, a number change has to take effect without a box. Only kinds with a
        // number box try it.
        if (t.OtherNumber) {
            const int number = t.Number();
            t.OtherNumber();
            QVERIFY(t.Number() != number);
        }
        t.W->actClose->trigger();
        QVERIFY(!t.W->isVisible());
        QCOMPARE(boxes.count(), 0);
    }

    // The TOD editor writes phases and time plan in one transaction: the time
    // plan failing rolls the phases back; both grids keep every edit.
    void todSecondGridFailureRollsBackTheFirst()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        // Plan 3 is set before the intersection so the split grid holds the rows init() wrote. Its
        // row 0 is time-plan index 1, the row queried after the second save.
        w.spnTODNo->setValue(3);
        w.SetTCDV_ID(16);
        w.show();
        const QString lanes = "SELECT INT_LANE FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 "
                              "AND INT_PHASENO = 1 AND INT_RING = 2";
        const QStringList before = Column(lanes);
        TGridModel *phases = w.PhaseModelForTest(), *splits = w.SplitModelForTest();
        QVERIFY(phases->EditValue(1, Col(phases, "INT_LANE"), 4));
        // 77 trips the time-plan trigger, so the second write fails after the phase row has been
        // written in the same transaction.
        QVERIFY(splits->EditValue(0, Col(splits, "INT_ASPLIT1"), 77));
        boxes.enqueue(mrYes);
        w.actPhaseSave->trigger();
        // Two boxes: the save question answered Yes, then the failure box. Its detail carries the
        // trigger's 'refused' text.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, kFailed);
        QVERIFY(boxes.last().detail.contains("refused"));
        QCOMPARE(Column(lanes), before);
        QCOMPARE(phases->State(1), QString("M"));
        QCOMPARE(phases->Value(1, "INT_LANE").toInt(), 4);
        QCOMPARE(splits->State(0), QString("M"));
        QCOMPARE(splits->Value(0, "INT_ASPLIT1").toInt(), 77);
        QVERIFY(!w.RefreshPendingForTest());
        // Corrected, one save writes both.
        QVERIFY(splits->EditValue(0, Col(splits, "INT_ASPLIT1"), 76));
        boxes.enqueue(mrYes);
        w.actSplitSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column(lanes), QStringList{"4"});
        QCOMPARE(Column("SELECT INT_ASPLIT1 FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 3 AND INT_TPLANINDEX = 1"),
                 QStringList{"76"});
        QVERIFY(w.RefreshPendingForTest());
        QVERIFY(!w.Session().Dirty());
    }

    // The membership editor writes the group list and the member list in one
    // transaction: the members failing rolls the group names back.
    void groupMembersSecondGridFailureRollsBackTheFirst()
    {
        ScriptedMsgDlg boxes;
        SetSaConfHost({});
        TfrmSA_E_Conf w;
        w.show();
        TGridModel *groups = w.gtvSAList->GridModel(), *members = w.gtvLCList->GridModel();
        // Focusing group 5 fills the member grid with intersections 1 to 3. Row 0 of that grid is
        // then edited to 77, which the SCS_M_INTLC update trigger refuses.
        w.gtvSAList->FocusRecord(groups->FindText(0, "5"));
        QCOMPARE(w.SelectedSANoForTest(), 5);
        const int seven = groups->FindText(0, "7");
        QVERIFY(groups->EditValue(seven, Col(groups, "SA_NAME"), "칠 그룹 새 이름"));
        QVERIFY(members->EditValue(0, Col(members, "INT_SAINDEX"), 77));
        boxes.enqueue(mrYes);
        w.actSASave->trigger();
        QCOMPARE(boxes.last().text, kFailed);
        QCOMPARE(Column("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = 7"), QStringList{"칠 그룹"});
        QCOMPARE(Column("SELECT INT_SAINDEX FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 2, 3) ORDER BY INT_LCNO"),
                 (QStringList{"1", "2", "3"}));
        QCOMPARE(groups->State(seven), QString("M"));
        QCOMPARE(groups->Text(seven, Col(groups, "SA_NAME")), QString("칠 그룹 새 이름"));
        QCOMPARE(members->Value(0, "INT_SAINDEX").toInt(), 77);
        QVERIFY(w.SAEdited() && w.LCEdited());
        // A failed save posts no REFRESH_SA_CONF message. Take also empties the holder, so the
        // check after the next save sees only that save's message.
        QVERIFY(!TInAppMessageHolder::instance()->Take().REFRESH_SA_CONF);
        // Corrected, either save button writes both.
        QVERIFY(members->EditValue(0, Col(members, "INT_SAINDEX"), 4));
        boxes.enqueue(mrYes);
        // Saved through the member list's own button; the group name edit is written as well.
        w.actLCSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Column("SELECT SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO = 7"), QStringList{"칠 그룹 새 이름"});
        QCOMPARE(Column("SELECT INT_SAINDEX FROM SCS_M_INTLC WHERE INT_LCNO = 1"), QStringList{"4"});
        QVERIFY(TInAppMessageHolder::instance()->Take().REFRESH_SA_CONF);
        QVERIFY(!w.Session().Dirty());
    }

    // The forced plans: the second page failing rolls the first page back.
    void forcedPlansSecondPageFailureRollsBackTheFirst()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvForceTod w;
        w.SetSaID(4);
        // The only trigger on SCS_M_INTFORCETOD fires on insert, so page 2's 77 fails only because
        // the save writes its rows as inserts.
        TGridModel *p1 = w.Plans().Page(1), *p2 = w.Plans().Page(2);
        // COALESCE keeps rows with a NULL offset in the comparison as an empty text, since CONCAT
        // with a NULL argument gives NULL.
        const QString offsets = "SELECT CONCAT(INT_LCNO, ':', INT_FORCEPLAN, ':', COALESCE(INT_OFFSET, '')) "
                                "FROM SCS_M_INTFORCETOD ORDER BY INT_LCNO, INT_FORCEPLAN";
        const QStringList before = Column(offsets);
        QVERIFY(p1->EditValue(0, Col(p1, "INT_OFFSET"), 5));
        QVERIFY(p2->EditValue(0, Col(p2, "INT_OFFSET"), 77));
        w.actSave->trigger();
        // One box, the failure. This window saves without asking first.
        QCOMPARE(boxes.count(), 1); // saved without a question: the failure box only
        QCOMPARE(boxes.last().text, kFailed);
        QCOMPARE(Column(offsets), before);
        QCOMPARE(p1->State(0), QString("M"));
        QCOMPARE(p1->Value(0, "INT_OFFSET").toInt(), 5);
        QCOMPARE(p2->State(0), QString("M"));
        QCOMPARE(p2->Value(0, "INT_OFFSET").toInt(), 77);
        // The save stays enabled so the kept edits can be saved again.
        QVERIFY(w.actSave->isEnabled());
    }

    // The copy: its second table failing leaves nothing of the first; what was
    // set up stays for another try.
    void copySecondTableFailureRollsBackTheFirst()
    {
        const CopyData::TCopyKind &kind = CopyData::IntersectionKind();
        // An option of two tables or more whose first table has rows of intersection 1.
        int option = -1;
        // The first option that qualifies from 2 upward: at least two tables, a first table that
        // is not the master table, and rows of intersection 1 in that table, so the failed copy
        // would have had something to write there.
        for (int k = 2; k <= kind.OptionCount() && option < 0; ++k)
            if (kind.Tables[k].size() >= 2 && kind.Tables[k].first() != kind.MasterTable
                && Column(QString("SELECT COUNT(*) FROM %1 WHERE INT_LCNO = 1").arg(kind.Tables[k].first()))
                           .value(0).toInt() > 0)
                option = k;
        QVERIFY(option > 0);
        const QString first = kind.Tables[option].at(0), second = kind.Tables[option].at(1);
        // Intersection 2's rows are removed from the first table, so a count of 0 afterwards can
        // only mean the copy's writes were rolled back.
        QVERIFY(Exec(QString("DELETE FROM %1 WHERE INT_LCNO = 2").arg(first)));
        // The second table refuses rows for intersection 2, the copy's destination, so the copy
        // fails after the first table has been written.
        QVERIFY(Exec(QString("CREATE TRIGGER ES_COPY BEFORE INSERT ON %1 FOR EACH ROW "
                             "BEGIN IF NEW.INT_LCNO = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                             "END IF; END").arg(second)));
        ScriptedMsgDlg boxes;
        TFormCopyInt w;
        w.show();
        w.nedtSrc->setText("1");
        w.nedtDest->setText("2");
        w.btnOptions[option - 1]->click();
        boxes.enqueue(mrYes);
        const bool copied = w.actCopyExecute();
        // The trigger is dropped before any check, because a failing QVERIFY returns at once and
        // would leave it in place for later tests.
        QVERIFY(Exec("DROP TRIGGER ES_COPY"));
        QVERIFY(!copied);
        QCOMPARE(boxes.last().text, kFailed);
        QCOMPARE(Column(QString("SELECT COUNT(*) FROM %1 WHERE INT_LCNO = 2").arg(first)), QStringList{"0"});
        QVERIFY(w.FSelection().Chosen(option));
        QCOMPARE(w.nedtSrc->text(), QString("1"));
        QCOMPARE(w.nedtDest->text(), QString("2"));
        // The setup and the chosen option stay, and the session stays dirty, so leaving still asks
        // and the copy can be run again.
        QVERIFY(w.Session().Dirty());
    }
};

QTEST_MAIN(TestEditSessionWindows)
#include "tst_edit_session_windows.moc"

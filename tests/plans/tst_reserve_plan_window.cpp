// The reservation plan window on the demo city: opened by its main-window
// action with the selected intersection and brought forward on a second
// opening, the save without a question, Insert refused at ten entries, the
// "All" box, the lists of the focused row's controller type, and Close of a
// modal showing returning OK.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "WhenReady.h"
#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "plans/TodCellEditors.h"
#include <QComboBox>
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "plans/PlansWindows.h"
#include "plans/untTcdvReservePlan.h"

using EditorFixture::Column;
using EditorFixture::Exec;

// Each slot builds its own window over the entries it stored, on one database that is opened once
// for the whole run.
class TestReservePlanWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // Gives each stored entry of intersection lc as "index controltype", ordered by index, so the
    // table can be compared with an expected list.
    QStringList Entries(int lc)
    {
        return Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_FPLANINDEX, INT_CNTLTYPE) FROM SCS_M_INTFPLAN "
                                     "WHERE INT_LCNO = %1 ORDER BY INT_FPLANINDEX").arg(lc));
    }
    // Stores entries with indices 1..count for lc, all of control type 1 (the "1 1", "2 1" strings
    // expected below). It stops at the first failed insert and returns false; a count of 0 stores
    // nothing and returns true.
    bool Store(int lc, int count)
    {
        for (int i = 1; i <= count; ++i)
            if (!Exec(QStringLiteral("INSERT INTO SCS_M_INTFPLAN VALUES (%1, %2, 0, 0, 0, 8, 0, 9, 0, 1, 0)").arg(lc).arg(i)))
                return false;
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(FDb.Open("tst_reserve_plan_window")); }
    // The table is emptied before every slot, so the rows a slot stores are the only rows it sees.
    void init() { QVERIFY(Exec("DELETE FROM SCS_M_INTFPLAN")); }

    // With three stored entries, Insert proposes index 4. The new row stays "I" until the save and
    // turns "N" after it. Exactly one box, the save's own message, proves no question was asked
    // first.
    void savesWithoutQuestion()
    {
        QVERIFY(Store(1, 3));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(1);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 3);
        QCOMPARE(w.TcdvLCTypeForTest(), lct2010_4L);
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), 4);
        QCOMPARE(m->Value(3, QStringLiteral("INT_FPLANINDEX")).toInt(), 4);
        QVERIFY(m->EditValue(3, m->ColumnIndex(QStringLiteral("INT_CNTLTYPE")), 2));
        QCOMPARE(m->State(3), QStringLiteral("I"));
        QVERIFY(w.actSave->isEnabled());
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(Entries(1), (QStringList{"1 1", "2 1", "3 1", "4 2"}));
        QCOMPARE(m->State(3), QStringLiteral("N"));
    }

    // The EMAP cell by control type: on a 2010 intersection it opens for
    // control type 4 with the numbers 6..10 and shows its value only then; a
    // typed number outside 6..10 is refused; a 2004 intersection never opens it.
    // The save raises no refresh flag of the main window.
    void emapByControlType_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("saved");
        QTest::newRow("2010, type 4") << 1 << 4 << true << "8" << 8;
        QTest::newRow("2010, type 2") << 1 << 2 << false << "" << 0;
        // The 2004 row still shows its stored 8, but the save writes 0.
        QTest::newRow("2004, type 4") << 3 << 4 << false << "8" << 0;
    }
    void emapByControlType()
    {
        QFETCH(int, lc);
        QFETCH(int, type);
        QFETCH(bool, editable);
        QFETCH(QString, shown);
        QFETCH(int, saved);
        // Entry 1 of lc, with control type `type` and 8 as the last value, which is the number the
        // EMAP cell is expected to show.
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTFPLAN VALUES (%1, 1, 0, 0, 0, 8, 0, 9, 0, %2, 8)").arg(lc).arg(type)));
        ScriptedMsgDlg boxes;
        // Drains the messages left by earlier slots, so the checks at the end see only what this
        // window raised.
        TInAppMessageHolder::instance()->Take();
        TFormTcdvReservePlan w;
        w.SetTcdvID(lc);
        TGridModel *m = w.GridModel();
        const int emap = m->ColumnIndex(QStringLiteral("INT_CNTLSPCNO"));
        QCOMPARE(bool(m->flags(m->index(0, emap)) & Qt::ItemIsEditable), editable);
        auto *cells = dynamic_cast<TRuleCellDelegate *>(w.cxGrid->ColumnDelegate(emap));
        QVERIFY(cells);
        QCOMPARE(cells->CellText(w.cxGrid->ViewIndex(0, emap)), shown);
        if (editable) {
            // The editor is built straight from the delegate with the viewport as parent;
            // unique_ptr deletes it when the block ends.
            std::unique_ptr<QWidget> editor(cells->createEditor(w.cxGrid->viewport(), QStyleOptionViewItem(),
                                                                w.cxGrid->ViewIndex(0, emap)));
            auto *box = qobject_cast<QComboBox *>(editor.get());
            QVERIFY(box);
            QCOMPARE(box->count(), 5);
            QCOMPARE(box->itemText(0), QStringLiteral("6"));
            QCOMPARE(box->itemText(4), QStringLiteral("10"));
            // 11 lies outside 6..10, so it is refused with one box and the cell keeps 8.
            QVERIFY(!cells->Commit(0, emap, 11));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(m->Value(0, emap).toInt(), 8);
            QVERIFY(cells->Commit(0, emap, 9));
            QCOMPARE(m->Value(0, emap).toInt(), 9);
            // The committed 9 is now the value the save must store.
            saved = 9;
        }
        // another control type on a 2010 intersection clears the number
        const int control = m->ColumnIndex(QStringLiteral("INT_CNTLTYPE"));
        // Type 4 commits 4 again, and the other types commit 1. Either way the row turns "M" and
        // is saved. For "2010, type 2" the number is cleared and 0 is stored; for the 2004 row, 0
        // is stored although 8 is shown.
        QVERIFY(cells->Commit(0, control, type == 4 ? 4 : 1));
        QCOMPARE(m->State(0), QStringLiteral("M"));
        // Emptied so that last() is the box the save raised.
        boxes.clear();
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("저장되었습니다."));
        QCOMPARE(Column(QStringLiteral("SELECT INT_CNTLSPCNO FROM SCS_M_INTFPLAN WHERE INT_LCNO = %1").arg(lc)),
                 QStringList{QString::number(saved)});
        QVERIFY(!TInAppMessageHolder::instance()->Take().Any());
        w.close();
        QVERIFY(!TInAppMessageHolder::instance()->Take().Any());
    }

    // Ten stored entries: Insert adds no row and raises one box with the limit message.
    void insertRefusedAtTen()
    {
        QVERIFY(Store(1, 10));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(1);
        w.actAdd->trigger();
        QCOMPARE(w.GridModel()->RecordCount(), 10);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("교차로당 예약계획은 10개까지 입력할 수 있습니다."));
    }

    // A save failing at its third row keeps every edit and state in the window.
    void failedSaveKeepsEdits()
    {
        QVERIFY(Store(1, 2));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(1);
        TGridModel *m = w.GridModel();
        QVERIFY(m->EditValue(0, m->ColumnIndex(QStringLiteral("INT_CNTLTYPE")), 3));
        QVERIFY(m->EditValue(1, m->ColumnIndex(QStringLiteral("INT_CNTLTYPE")), 5));
        w.actAdd->trigger();
        QVERIFY(m->EditValue(2, m->ColumnIndex(QStringLiteral("INT_CNTLTYPE")), 2));
        // Stored behind the window's back, entry 3 takes the key the new row was proposed with, so
        // the save's third statement fails.
        QVERIFY(Exec("INSERT INTO SCS_M_INTFPLAN VALUES (1, 3, 0, 0, 0, 0, 0, 0, 0, 7, 0)"));
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("저장중 문제가 발생했습니다."));
        // Entries 1 and 2 still have type 1 even though they were edited to 3 and 5, so the first
        // two statements did not stay in the table.
        QCOMPARE(Entries(1), (QStringList{"1 1", "2 1", "3 7"}));
        QCOMPARE(m->RecordCount(), 3);
        QCOMPARE(m->State(0), QStringLiteral("M"));
        QCOMPARE(m->State(1), QStringLiteral("M"));
        QCOMPARE(m->State(2), QStringLiteral("I"));
        QCOMPARE(m->Value(1, QStringLiteral("INT_CNTLTYPE")).toInt(), 5);
    }

    // "All" lists every intersection's entries; the lists follow the focused row.
    void allIntersections()
    {
        QVERIFY(Store(1, 2));
        QVERIFY(Store(3, 1));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(3);
        QCOMPARE(w.GridModel()->RecordCount(), 1);
        QCOMPARE(w.TcdvLCTypeForTest(), lct2004);
        // Intersection 3 is a 2004 one, and its day-of-week list has 8 items.
        const int wkd = w.GridModel()->ColumnIndex(QStringLiteral("INT_RSRVWKD"));
        QCOMPARE(w.GridModel()->Column(wkd).Items.size(), 8);
        w.cbxAllTCDV->click();
        QVERIFY(!w.edtTCDV->isEnabled());
        QCOMPARE(w.GridModel()->RecordCount(), 3);
        // Focusing row 0, which belongs to a 2010 intersection, switches the lists to that type
        // and its 13 weekdays.
        w.cxGrid->FocusRecord(0);
        QCOMPARE(w.TcdvLCTypeForTest(), lct2010_4L);
        QCOMPARE(w.GridModel()->Column(wkd).Items.size(), 13);
        // Insert under "All" gives an empty row, which the save refuses.
        w.actAdd->trigger();
        QCOMPARE(w.GridModel()->RecordCount(), 4);
        // The row has no intersection, so either a null value or empty text is accepted.
        QVERIFY(w.GridModel()->Value(3, QStringLiteral("INT_LCNO")).isNull()
                || w.GridModel()->Text(3, w.GridModel()->ColumnIndex(QStringLiteral("INT_LCNO"))).isEmpty());
        // The month edit marks the row as changed, so the save has to check it.
        QVERIFY(w.GridModel()->EditValue(3, w.GridModel()->ColumnIndex(QStringLiteral("INT_RSRVMONTH")), 1));
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QStringLiteral("필수 입력 항목을 확인바랍니다."));
        // Still the three stored rows: the refused save wrote nothing.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTFPLAN"), QStringList{"3"});
    }

    void openerAndModalClose()
    {
        RegisterPlansWindows();
        // The hooks exist only after RegisterPlansWindows and are found by the class name.
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TFormTcdvReservePlan"));
        QVERIFY(hooks && hooks->Create);
        bool created = false;
        // The first Open calls the factory and sets created.
        auto *first = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvReservePlan"));
        QVERIFY(created);
        // Applying TCDV_ID 3 sets the window's intersection, which appears in edtTCDV.
        TMainOpeners::Apply(*hooks, first, {.TCDV_ID = 3});
        auto *plan = qobject_cast<TFormTcdvReservePlan *>(first);
        QVERIFY(plan);
        QCOMPARE(plan->TcdvID(), 3);
        QCOMPARE(plan->edtTCDV->text(), QStringLiteral("3"));
        // A second Open under the same name brings back the same window without creating one.
        auto *second = TWindowRegistry::Open<QWidget>(
            [hooks] { return hooks->Create(TOpenContext{}); }, &created, QStringLiteral("TFormTcdvReservePlan"));
        QVERIFY(!created);
        QCOMPARE(second, first);

        TMainOpeners::Apply(*hooks, first, {.Modal = true});
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TFormTcdvReservePlan>(plan,
                                                   [](TFormTcdvReservePlan *shown) { shown->actClose->trigger(); });
        // The QPointer becomes null if the window is destroyed during exec; deleting a null
        // pointer does nothing.
        QPointer<QWidget> alive(first);
        QCOMPARE(plan->exec(), int(QDialog::Accepted));
        delete alive.data();
        // Once the window is deleted, the registry no longer finds it by name.
        QVERIFY(!TWindowRegistry::Find(QStringLiteral("TFormTcdvReservePlan")));
    }

    // Closes the database opened in initTestCase.
    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestReservePlanWindow)
#include "tst_reserve_plan_window.moc"

// The flash map editor window against the fixture database: loading codes as
// texts per controller type, insert, update and delete by the stored flag and
// the row state, outputs 7 and 8 of a 2004 controller, the editing rules and
// headers that follow the focused row, and row copy and paste.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include "EditorFixture.h"
#include "core/services/Quorval.h"
#include "intersection/untTCDV_E_FlashMap.h"

using EditorFixture::Column;
using Flash::TKind;

namespace {

// Name of the fixture database the slots open and reset through FDb.
const char *const kDb = "tst_flash_window";

// 1: 2010 four lamps, 2: 2010 three lamps, 3 and 6: 2004, 4: four lamps without a map.
const char *const kSetUp =
    "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2, INT_LAMPTYPE = 1 WHERE INT_LCNO IN (1, 4);"
    "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2, INT_LAMPTYPE = 0 WHERE INT_LCNO = 2;"
    "UPDATE SCS_M_INTLC SET INT_LCTYPE = 1 WHERE INT_LCNO IN (3, 6);"
    "DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO IN (1, 2, 3, 4, 6);"
    "INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, INT_VEH7, INT_PED7, "
    "INT_VARIABCNTL, INT_FLASHTIME) VALUES "
    "(1, 16, 16, 64, 0, 0, 0, 0, 20), (2, 49, 132, 0, 0, 0, 0, 0, 25),"
    "(3, 48, 32, 0, 16, NULL, NULL, 1, 30), (6, 0, 16, 0, 16, NULL, NULL, 0, 10);";

// Scans the grid records for the one whose colLCNO holds `lc` and returns its index, or -1 if no
// record has that controller.
int RecordOf(TfrmTCDV_E_FlashMap &w, int lc)
{
    TGridModel *m = w.GridModel();
    for (int r = 0; r < m->RecordCount(); ++r)
        if (m->Value(r, TfrmTCDV_E_FlashMap::colLCNO).toInt() == lc)
            return r;
    return -1;
}

// Focuses the record of controller `lc`, by default on its first output column, so the window
// applies that row's editing rules and headers.
void Focus(TfrmTCDV_E_FlashMap &w, int lc, int col = TfrmTCDV_E_FlashMap::colFirstOutput)
{
    w.cxGrid->FocusRecord(RecordOf(w, lc), col);
}

} // namespace

// Each slot builds its own window, and init reruns kSetUp before every slot, so the edits and
// saves of one slot never reach the next one.
class TestFlashWindow : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    // Opened once for the whole run; every slot uses the same connection.
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    // Runs before each slot: it resets the controller types and the stored maps to the state
    // described above kSetUp.
    void init()
    {
        QString err;
        QVERIFY2(FDb.Run(kSetUp, &err), qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // Checking "all controllers" runs the search and disables the SA edit. Each case reads a
    // cell's text as the grid shows it.
    void loadsTextsPerTypeAndKind()
    {
        TfrmTCDV_E_FlashMap w;
        w.show();
        w.cbxAllTCDV->setChecked(true);
        QVERIFY(w.Searched());
        QVERIFY(!w.edtSA->isEnabled());
        TGridModel *m = w.GridModel();
        // At least six because the fixture may hold controllers that kSetUp does not touch.
        QVERIFY(m->RecordCount() >= 6);
        const int v1 = w.OutputCol(1, TKind::Vehicle), p1 = w.OutputCol(1, TKind::Pedestrian);
        const int v2 = w.OutputCol(2, TKind::Vehicle), p2 = w.OutputCol(2, TKind::Pedestrian);
        const int v7 = w.OutputCol(7, TKind::Vehicle);
        // Row 4 has no stored map, so it shows texts without a database row behind them, including
        // an output 7 text. Row 3 is a 2004 controller whose output 7 is stored NULL, so that cell
        // reads empty.
        const struct { int lc, col; QString text; } cases[] = {
            {1, v1, "YF"}, {1, p1, "RF"}, {1, v2, "X"}, {1, p2, "X"},   // four lamps
            {2, v1, "G0;YF"}, {2, p1, "RF;X"}, {2, v2, "R0;R0"},         // three lamps
            {3, v1, "GF"}, {3, p1, "GF"}, {3, v2, "RF"}, {3, p2, "RF"},  // 2004
            {3, v7, ""},                                                 // 2004 output 7
            {4, v1, "RF"}, {4, p1, "X"}, {4, v7, "RF"},                  // no map stored
        };
        for (const auto &c : cases)
            QCOMPARE(m->Text(RecordOf(w, c.lc), c.col), c.text);
        // ColDB holds whether a map row is stored: 1 for controller 3 and 0 for controller 4,
        // whose row kSetUp deleted. The unstored row's flash time is NULL.
        QCOMPARE(m->Value(RecordOf(w, 3), w.ColDB()).toInt(), 1);
        QCOMPARE(m->Value(RecordOf(w, 4), w.ColDB()).toInt(), 0);
        QVERIFY(m->Value(RecordOf(w, 4), w.ColFlashTime()).isNull());
        QCOMPARE(m->State(RecordOf(w, 1)), QString("N"));
        QCOMPARE(m->KeyValue(RecordOf(w, 1)), TRowKey{1});
    }

    // Editing rules and headers follow the focused row's type.
    void rulesFollowTheFocusedRow()
    {
        // For each focused row the test checks its type, whether outputs 7 and 8 are editable
        // (2010 types only) and whether the variable-control flag is editable (2004 only). It also
        // checks that the band and output captions split into halves only for three lamps.
        TfrmTCDV_E_FlashMap w;
        w.show();
        w.cbxAllTCDV->setChecked(true);
        const int v7 = w.OutputCol(7, TKind::Vehicle), p8 = w.OutputCol(8, TKind::Pedestrian);
        const struct { int lc; TLcTypeEx type; bool out78, flag; QString band2, caption; } cases[] = {
            {3, lct2004, false, true, "LSU #2", "VEH"},
            {1, lct2010_4L, true, false, "LSU #2", "VEH"},
            {2, lct2010_3L, true, false, "LSU #3 | LSU #4", "P1 | P2"},
        };
        for (const auto &c : cases) {
            Focus(w, c.lc);
            const int rec = RecordOf(w, c.lc);
            QCOMPARE(w.FocusedLcForTest(), c.lc);
            QCOMPARE(w.FocusedLcType(), c.type);
            QCOMPARE(w.CellEditable(rec, v7), c.out78);
            QCOMPARE(w.CellEditable(rec, p8), c.out78);
            QCOMPARE(w.CellEditable(rec, w.ColVariabCntl()), c.flag);
            QCOMPARE(w.LsuBandCaption(1), c.band2);
            QCOMPARE(w.OutputCaption(w.OutputCol(1, TKind::Vehicle)), c.caption);
            // The header's LSU bands start at index 3 (see threeLampHalfLists), so band 4 is the
            // one LsuBandCaption(1) names.
            QCOMPARE(w.cxGrid->Header()->Bands().at(4).Caption, c.band2);
        }
    }

    // Insert, update and delete by the stored flag and the state; 2004 outputs 7
    // and 8 stay NULL.
    void saveByStoredFlagAndState()
    {
        // Records every message box the window raises and answers them from the queued results.
        ScriptedMsgDlg boxes;
        TfrmTCDV_E_FlashMap w;
        w.show();
        w.cbxAllTCDV->setChecked(true);
        TGridModel *m = w.GridModel();
        const int v1 = w.OutputCol(1, TKind::Vehicle), p1 = w.OutputCol(1, TKind::Pedestrian);
        // Controller 4 has no stored map, so its edit marks the row "I". Stored rows become "M"
        // instead.
        m->EditValue(RecordOf(w, 4), v1, "GF");                    // no map: insert
        m->EditValue(RecordOf(w, 2), p1, "GF;Y0");                 // stored: update
        m->EditValue(RecordOf(w, 6), w.ColFlashTime(), 12);        // 2004 stored: update
        m->EditValue(RecordOf(w, 3), w.ColVariabCntl(), 0);
        QCOMPARE(m->State(RecordOf(w, 4)), QString("I"));
        QCOMPARE(m->State(RecordOf(w, 2)), QString("M"));
        // Deleting a stored row only marks it "D" until the save.
        w.cxGrid->FocusRecord(RecordOf(w, 1));
        w.actDel->trigger();                                        // stored: delete
        QCOMPARE(m->State(RecordOf(w, 1)), QString("D"));
        // The Yes answers the save confirmation; the box recorded last is the "saved" message.
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveExecute());
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // Row 1 is gone and row 2 carries its new pedestrian 1 value. Row 4 was inserted with 48
        // and zeros elsewhere, and rows 3 and 6 keep output 8 NULL while taking their new flag and
        // flash time.
        QCOMPARE(Column("SELECT CONCAT_WS(',', INT_LCNO, INT_VEH1, INT_PED1, IFNULL(INT_VEH8, 'NULL'), "
                        "INT_FLASHTIME, INT_VARIABCNTL) FROM SCS_M_INTFLSMAP WHERE INT_LCNO IN (1, 2, 3, 4, 6) "
                        "ORDER BY INT_LCNO"),
                 QStringList({"2,49,37,0,25,0", "3,48,32,NULL,30,0", "4,48,0,0,0,0", "6,0,16,NULL,12,0"}));
        // No 2004 controller gets any output 7 or 8 value from the save.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTFLSMAP WHERE INT_LCNO IN (3, 6) AND (INT_VEH7 IS NOT NULL "
                        "OR INT_PED7 IS NOT NULL OR INT_VEH8 IS NOT NULL OR INT_PED8 IS NOT NULL)"),
                 QStringList({"0"}));
        // Reloaded: the inserted row is stored now.
        QCOMPARE(m->Value(RecordOf(w, 4), w.ColDB()).toInt(), 1);
        QCOMPARE(m->State(RecordOf(w, 4)), QString("N"));
    }

    // A four-lamp row pastes onto a 2004 row, not onto a three-lamp row.
    void copyAndPaste()
    {
        // A paste with nothing copied raises one box. Later boxes are counted against it.
        ScriptedMsgDlg boxes;
        TfrmTCDV_E_FlashMap w;
        w.show();
        w.cbxAllTCDV->setChecked(true);
        TGridModel *m = w.GridModel();
        Focus(w, 3);
        w.actPasteRowExecute();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("복사된 행이 없습니다."));
        Focus(w, 1);
        w.actCopyRowExecute();
        // A four-lamp row does not paste onto a three-lamp row: a type box appears and row 2 stays
        // "N".
        Focus(w, 2);
        w.actPasteRowExecute();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QString("교차로 타입을 확인바랍니다."));
        QCOMPARE(m->State(RecordOf(w, 2)), QString("N"));
        // The paste onto the 2004 row raises no box. It takes row 1's outputs, flash time and flag
        // but keeps its own LCNO of 3.
        Focus(w, 3);
        w.actPasteRowExecute();
        QCOMPARE(boxes.count(), 2);
        const int rec = RecordOf(w, 3);
        QCOMPARE(m->Text(rec, w.OutputCol(1, TKind::Vehicle)), QString("YF"));
        QCOMPARE(m->Text(rec, w.OutputCol(2, TKind::Vehicle)), QString("X"));
        QCOMPARE(m->Value(rec, w.ColFlashTime()).toInt(), 20);
        QCOMPARE(m->Value(rec, w.ColVariabCntl()).toInt(), 0);
        QCOMPARE(m->Value(rec, TfrmTCDV_E_FlashMap::colLCNO).toInt(), 3);
        QCOMPARE(m->State(rec), QString("M"));
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveExecute());
        // The stored row 3 now matches row 1's outputs, and its outputs 7 and 8 stay NULL because
        // it is a 2004 row.
        QCOMPARE(Column("SELECT CONCAT_WS(',', INT_VEH1, INT_VEH2, IFNULL(INT_VEH7, 'NULL'), IFNULL(INT_PED8, 'NULL'), "
                        "INT_FLASHTIME) FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 3"),
                 QStringList({"16,64,NULL,NULL,20"}));
    }

    // Geometry and texts of the two halves of a three-lamp cell.
    void halfCellRules()
    {
        using Flash::HalfText, Flash::WithHalf, Flash::HalfRect, Flash::HalfButtonRect, Flash::HalfButtonAt,
            Flash::HalfListRect;
        // HalfText returns the text before or after the ';' by half, and ltNone yields "".
        // WithHalf replaces only that half, and ltNone leaves the text unchanged.
        const struct { QString text; TLsuType2 half; QString code, p, after; } texts[] = {
            {"G0;YF", ltP1, "RF", "G0", "RF;YF"},
            {"G0;YF", ltP2, "X", "YF", "G0;X"},
            {";", ltP2, "GF", "", ";GF"},          // empty halves (unknown codes)
            {"R0;R0", ltNone, "GF", "", "R0;R0"},
        };
        for (const auto &t : texts) {
            QCOMPARE(HalfText(t.text, t.half), t.p);
            QCOMPARE(WithHalf(t.text, t.half, t.code), t.after);
        }
        // A cell 60 wide at (100, 20), buttons 14 wide.
        const QRect cell(100, 20, 60, 20);
        // The 60-wide cell splits into two 30-wide halves at x 100 and 130.
        QCOMPARE(HalfRect(cell, ltP1), QRect(100, 20, 30, 20));
        QCOMPARE(HalfRect(cell, ltP2), QRect(130, 20, 30, 20));
        // Each button sits at the right end of its half: 100 + 30 - 14 = 116 and 130 + 30 - 14 =
        // 146.
        QCOMPARE(HalfButtonRect(cell, ltP1, 14), QRect(116, 20, 14, 20));
        QCOMPARE(HalfButtonRect(cell, ltP2, 14), QRect(146, 20, 14, 20));
        // Hit ranges are half-open. P1's button covers x 116 to 129 and y 20 to 39. Point 110 lies
        // in P1's text part, 135 in P2's text part, and x 160 or y 40 fall outside the cell.
        const struct { QPoint at; TLsuType2 half; } hits[] = {
            {{120, 25}, ltP1}, {{129, 39}, ltP1}, {{110, 25}, ltNone}, {{135, 25}, ltNone},
            {{146, 20}, ltP2}, {{159, 39}, ltP2}, {{160, 25}, ltNone}, {{150, 40}, ltNone},
        };
        for (const auto &h : hits)
            QCOMPARE(HalfButtonAt(cell, h.at, 14), h.half);
        // The list opens under the cell (y 20 + 20 = 40), as wide as its half and as tall as the
        // height passed.
        QCOMPARE(HalfListRect(cell, ltP1, 14, 100), QRect(100, 40, 30, 100));
        QCOMPARE(HalfListRect(cell, ltP2, 14, 100), QRect(130, 40, 30, 100));
    }

    // A three-lamp row: headers in halves; each half opens its own list by its
    // button, a second click closes it, the chosen item is written into that
    // half only and saved.
    void threeLampHalfLists()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_E_FlashMap w;
        // A sized and exposed window gives valid cell rectangles for the mouse clicks.
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.cbxAllTCDV->setChecked(true);
        TGridModel *m = w.GridModel();
        const int v1 = w.OutputCol(1, TKind::Vehicle), p1 = w.OutputCol(1, TKind::Pedestrian);
        const int rec = RecordOf(w, 2);
        // On a 2004 row no band or output splits into parts. On the three-lamp row each LSU band
        // names two LSUs, so band 7 names 15 and 16.
        Focus(w, 3);
        QCOMPARE(w.LsuBandParts(0), QStringList());
        QCOMPARE(w.OutputParts(v1), QStringList());
        QCOMPARE(w.cxGrid->Header()->Bands().at(3).Parts, QStringList());
        Focus(w, 2);
        QCOMPARE(w.LsuBandParts(0), QStringList({"LSU #1", "LSU #2"}));
        QCOMPARE(w.LsuBandParts(7), QStringList({"LSU #15", "LSU #16"}));
        QCOMPARE(w.OutputParts(p1), QStringList({"P1", "P2"}));
        // Only output columns split, never the flash time column.
        QCOMPARE(w.OutputParts(w.ColFlashTime()), QStringList());
        QCOMPARE(w.cxGrid->Header()->Bands().at(3).Parts, QStringList({"LSU #1", "LSU #2"}));
        QCOMPARE(w.cxGrid->Header()->Bands().at(4).Parts, QStringList({"LSU #3", "LSU #4"}));

        // A click on the P2 button of "G0;YF" opens the list under that half with "YF" chosen.
        const QRect cell = w.CellRect(rec, v1);
        QVERIFY(cell.isValid());
        const QPoint p2Button = Flash::HalfButtonRect(cell, ltP2, w.HalfButtonWidth).center();
        QTest::mouseClick(w.cxGrid->viewport(), Qt::LeftButton, {}, p2Button);
        QCOMPARE(w.OpenHalfForTest(), ltP2);
        QVERIFY(w.lstHalf->isVisible());
        QCOMPARE(w.lstHalf->currentItem()->text(), QString("YF"));
        // The list holds seven codes, and its current item is the P2 half of the cell text.
        QCOMPARE(w.lstHalf->count(), 7);
        // The list's left edge lines up with the P2 half, mapped from viewport to window
        // coordinates.
        QCOMPARE(w.lstHalf->geometry().left(),
                 w.cxGrid->viewport()->mapTo(&w, Flash::HalfRect(cell, ltP2).topLeft()).x());
        // A second click on the same half closes it.
        QTest::mouseClick(w.cxGrid->viewport(), Qt::LeftButton, {}, p2Button);
        QCOMPARE(w.OpenHalfForTest(), ltNone);
        QVERIFY(!w.lstHalf->isVisible());
        QCOMPARE(m->State(rec), QString("N"));

        // P1: hovering selects "GF", the release writes it; P2 keeps "YF".
        QTest::mouseClick(w.cxGrid->viewport(), Qt::LeftButton, {},
                          Flash::HalfButtonRect(cell, ltP1, w.HalfButtonWidth).center());
        QCOMPARE(w.OpenHalfForTest(), ltP1);
        QCOMPARE(w.lstHalf->currentItem()->text(), QString("G0"));
        QListWidgetItem *gf = w.lstHalf->findItems("GF", Qt::MatchExactly).value(0);
        QVERIFY(gf);
        const QPoint at = w.lstHalf->visualItemRect(gf).center();
        // Hovering selects the item and the release writes it and closes the list. Only the P1
        // half changes.
        QTest::mouseMove(w.lstHalf->viewport(), at);
        QTest::mouseRelease(w.lstHalf->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.OpenHalfForTest(), ltNone);
        QCOMPARE(m->Text(rec, v1), QString("GF;YF"));
        QCOMPARE(m->State(rec), QString("M"));

        // Enter writes the current item of the pedestrian cell's P2 ("RF;X" to "RF;Y0").
        w.ToggleHalfList(rec, p1, ltP2);
        QCOMPARE(w.lstHalf->currentItem()->text(), QString("X"));
        w.lstHalf->setCurrentRow(2);
        QTest::keyClick(w.lstHalf, Qt::Key_Return);
        QCOMPARE(m->Text(rec, p1), QString("RF;Y0"));

        // The list closes when the focus moves to another column or the grid scrolls sideways.
        w.ToggleHalfList(rec, v1, ltP1);
        QCOMPARE(w.OpenHalfForTest(), ltP1);
        // Moving the focus to the flash time column closes the open list.
        w.cxGrid->FocusRecord(rec, w.ColFlashTime());
        QCOMPARE(w.OpenHalfForTest(), ltNone);
        w.ToggleHalfList(rec, v1, ltP1);
        // The scroll closes the list only if the grid can scroll sideways. With a maximum of 0,
        // setValue changes nothing, so the check is skipped.
        w.cxGrid->horizontalScrollBar()->setValue(w.cxGrid->horizontalScrollBar()->value() + 1);
        if (w.cxGrid->horizontalScrollBar()->maximum() > 0)
            QCOMPARE(w.OpenHalfForTest(), ltNone);
        // Closes whatever is open, so nothing is pending when the save runs.
        w.CloseHalfList();

        // GF;YF = 5 + 48, RF;Y0 = 4 + 32.
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT CONCAT_WS(',', INT_VEH1, INT_PED1) FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 2"),
                 QStringList({"53,36"}));
    }

    // Clipboard keys in the group box act on the box, not on grid rows.
    void clipboardKeysOutsideTheGrid()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_E_FlashMap w;
        w.show();
        // Keystrokes and the clipboard need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.edtSA->setText("12");
        w.edtSA->setFocus();
        w.edtSA->selectAll();
        // Ctrl+C copies, Ctrl+X cuts and Ctrl+V pastes the edit's text through the system
        // clipboard.
        QTest::keyClick(w.edtSA, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("12"));
        QTest::keyClick(w.edtSA, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w.edtSA->text(), QString());
        QTest::keyClick(w.edtSA, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.edtSA->text(), QString("12"));
        // No row was copied.
        w.actPasteRowExecute();
        QCOMPARE(boxes.last().text, QString("복사된 행이 없습니다."));
    }
};

// Builds the test's main; the window needs a QApplication.
QTEST_MAIN(TestFlashWindow)
#include "tst_flash_window.moc"

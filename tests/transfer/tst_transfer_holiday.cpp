// The holiday plan sent to every controller of chosen groups: the row format of
// copy and paste, the search and the row writer against the fixture database,
// and the dialog's save and download against the simulated centre server (one
// 164 per controller in group-index order, each storing that controller's holiday
// block, one event row each, cancel between controllers, failures counted).
#include <QApplication>
#include <QAtomicInt>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "CountingMainWindow.h"
#include "TransferTestSupport.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridLines.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/HolydayPlanRows.h"

using namespace TransferFixture;
using namespace HolidayPlan;

namespace {
// Tests the holiday plan both as pure row functions and through the download dialog. CellPos,
// CellFill, PasteRowText and CopyRowText are checked without a window; LoadGroups, ReadEntries,
// TakeGroupCells and WriteEntries are chained against the fixture database; the dialog tests tick
// group rows, answer its questions from FBoxes, and then read the simulator capture, the store's
// per-controller blocks, the status label and the event rows. initTestCase adds groups and
// controllers once, while group 50 and its entries come from the fixture database. Tests that
// change group 60 or add group 99 undo it, since later slots expect the original rows.
const QString kDb = QStringLiteral("transfer_holiday");

// 96 cells, empty but the given entries (k -> month, day, plan).
QStringList Cells(const QMap<int, QList<int>> &entries)
{
    // An empty string stands for an unset cell; each list given must hold at least three numbers.
    QStringList cells = QStringList(QList<QString>(CellCount));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        for (int part = 0; part < 3; ++part)
            cells[3 * (it.key() - 1) + part] = QString::number(it.value().at(part));
    return cells;
}
} // namespace

// Slots run in declaration order; saveKeepsTicks restores group 60 before
// downloadInGroupIndexOrder checks its block, and rowWriterKeepsEntryNumbers removes group 99 so
// later dialogs do not list it.
class TransferHolidayTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void cellPositions_data();
    void cellPositions();
    void cellLook_data();
    void cellLook();
    void blockLayout();
    void pasteFieldCounts_data();
    void pasteFieldCounts();
    void copiedRowPastesBackEqual();
    void searchPlacesEntries();
    void rowWriterKeepsEntryNumbers_data();
    void rowWriterKeepsEntryNumbers();
    void saveRefusesEntriesBeyondController();
    void saveKeepsTicks();
    void pasteToTickedGroups();
    void downloadInGroupIndexOrder();
    void downloadWithoutTicksAsksNothing();
    void cancelInThirdOfTen();
    void failuresCounted_data();
    void failuresCounted();

private:
    TFormHolydayAllDownloadDlg *OpenDialog(int saId = 0);
    QList<int> Captured164Targets() const;
    TRcSimConsole F;
    QSqlDatabase FDb;
    std::unique_ptr<ScriptedMsgDlg> FBoxes;
    // QPointer so cleanup can tell whether the dialog still exists; it becomes null once the
    // dialog is deleted.
    QPointer<TFormHolydayAllDownloadDlg> FDlg;
};

void TransferHolidayTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FDb = TestDb::open(kDb, QStringLiteral("tst_transfer_holiday"));
    QVERIFY(FDb.isOpen());
    // Groups 60 and 61 (controllers with group indexes 1, 2 and 1, 2, 3), group 70
    // with ten controllers; group 62 is not registered.
    QSqlQuery q(FDb);
    for (const char *sql :
         {"INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_REGFLAG) VALUES (60, 'Sixty', 1), (61, 'SixtyOne', 1), "
          "(62, 'Unregistered', 0), (70, 'Seventy', 1)",
          "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_LCTYPE, INT_LAMPTYPE, MAIN_LCNO, INT_SANO, INT_SAINDEX, "
          "INT_REGFLAG) VALUES (611, 'a611', 2, 0, 0, 61, 1, 1), (612, 'a612', 2, 0, 0, 61, 2, 1), "
          "(613, 'a613', 2, 0, 0, 61, 3, 1), (602, 'a602', 1, 0, 0, 60, 2, 1), (601, 'a601', 1, 0, 0, 60, 1, 1), "
          "(620, 'a620', 1, 0, 0, 62, 1, 1)",
          "INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES "
          "(60, 2, 3, 1, 7), (61, 1, 5, 5, 2), (61, 30, 12, 31, 9), (62, 1, 1, 1, 1)"}) {
        // Each statement must succeed; the error text shows the failing one.
        QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
    }
    // Group 70's controllers 701 to 710 take group indexes 1 to 10, which cancelInThirdOfTen
    // counts on.
    for (int i = 1; i <= 10; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_LCTYPE, INT_LAMPTYPE, "
                                      "MAIN_LCNO, INT_SANO, INT_SAINDEX, INT_REGFLAG) VALUES (%1, 'b%1', 1, 0, 0, 70, "
                                      "%2, 1)")
                           .arg(700 + i)
                           .arg(i)));
}

void TransferHolidayTest::cleanupTestCase()
{
    F.Close();
}

void TransferHolidayTest::init()
{
    F.Sim->clearFailure();
    F.Sim->clearCapture();
    // An empty handler drops any 164 handler a previous test set, before the store is installed on
    // the simulator again.
    F.Sim->setHandler(164, {});
    F.Store->install(*F.Sim);
    F.Store->clear();
    QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
    FBoxes = std::make_unique<ScriptedMsgDlg>();
}

void TransferHolidayTest::cleanup()
{
    // The dialog is closed before it is deleted; the QPointer is null when it is already gone.
    if (FDlg) {
        FDlg->close();
        delete FDlg;
    }
    FBoxes.reset();
    const QStringList errors = F.Store->protocolErrors();
    // QFAIL marks the finished test failed when the store recorded malformed requests.
    if (!errors.isEmpty())
        QFAIL(qPrintable(errors.join(QLatin1Char('\n'))));
}

TFormHolydayAllDownloadDlg *TransferHolidayTest::OpenDialog(int saId)
{
    // A non-zero saId gives that group's row the focus, as saveRefusesEntriesBeyondController
    // checks.
    FDlg = TFormHolydayAllDownloadDlg::Open(nullptr, saId);
    return FDlg;
}

QList<int> TransferHolidayTest::Captured164Targets() const
{
    QList<int> targets;
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.opcode == 164)
            targets << p.head.target;
    return targets;
}

// ------------------------------------------------------------------ row format

void TransferHolidayTest::cellPositions_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("plan");
    // Entries follow the six leading grid positions: 3k+3 for the month and 3k+5 for the plan, so
    // entry 32 gives 99 and 101.
    QTest::newRow("entry 1") << 1 << 6 << 8;
    QTest::newRow("entry 2") << 2 << 9 << 11;
    QTest::newRow("entry 32") << 32 << 99 << 101;
}

void TransferHolidayTest::cellPositions()
{
    QFETCH(int, k);
    QFETCH(int, month);
    QFETCH(int, plan);
    QCOMPARE(CellPos(k, 0), month);
    QCOMPARE(CellPos(k, 2), plan);
}

void TransferHolidayTest::cellLook_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("focusedFill");
    const int L = feLeft, T = feTop, R = feRight, B = feBottom;
    // Edges are bit flags per cell, 0 meaning none; the label column and each entry draw top,
    // none, bottom down their three cells, and entry 32, the last column, adds the right edge.
    QTest::newRow("tick") << 0 << (L | T | B) << int(cfDefault) << int(cfDefault);
    QTest::newRow("group number") << 1 << (T | B) << int(cfSelection) << int(cfHighlight);
    QTest::newRow("group name") << 2 << (T | B) << int(cfSelection) << int(cfHighlight);
    QTest::newRow("label month") << 3 << T << int(cfReadOnly) << int(cfHighlight);
    QTest::newRow("label day") << 4 << 0 << int(cfReadOnly) << int(cfHighlight);
    QTest::newRow("label plan") << 5 << B << int(cfReadOnly) << int(cfHighlight);
    QTest::newRow("month 1") << 6 << T << int(cfDefault) << int(cfDefault);
    QTest::newRow("day 1") << 7 << 0 << int(cfDefault) << int(cfDefault);
    QTest::newRow("plan 1") << 8 << B << int(cfDefault) << int(cfDefault);
    QTest::newRow("month 31") << 96 << T << int(cfDefault) << int(cfDefault);
    QTest::newRow("plan 31") << 98 << B << int(cfDefault) << int(cfDefault);
    QTest::newRow("month 32") << 99 << (T | R) << int(cfDefault) << int(cfDefault);
    QTest::newRow("day 32") << 100 << R << int(cfDefault) << int(cfDefault);
    QTest::newRow("plan 32") << 101 << (R | B) << int(cfDefault) << int(cfDefault);
}

void TransferHolidayTest::cellLook()
{
    QFETCH(int, pos);
    QFETCH(int, edges);
    QFETCH(int, fill);
    QFETCH(int, focusedFill);
    QCOMPARE(CellFrameEdges(pos), edges);
    QCOMPARE(int(CellFill(pos, false)), fill);
    QCOMPARE(int(CellFill(pos, true)), focusedFill);
    // red 3, green 111, blue 155
    QCOMPARE(QColor(QRgb(FrameRgb)), QColor(3, 111, 155));
    // The tick tag toggles between 0 and 1.
    QCOMPARE(NextTickTag(0), 1);
    QCOMPARE(NextTickTag(1), 0);
}

void TransferHolidayTest::blockLayout()
{
    auto *dlg = OpenDialog();
    const TGridColumns &cols = dlg->Model()->Columns();
    // Three lines per record: 4 leading slots (tick, number, name, labels) and one slot per entry.
    const TGridLineLayout layout = TGridLineLayout::FromColumns(cols);
    QCOMPARE(layout.Lines(), 3);
    QCOMPARE(layout.Slots(), 4 + 32);
    auto nameAt = [&](int line, int slot) {
        const int c = layout.ColumnAt(line, slot);
        return c < 0 ? QString() : cols.at(c).Name;
    };
    struct Cell { int line, slot; const char *name; };
    const Cell cells[] = {
        {0, 0, "Chk"}, {1, 0, "Chk"}, {2, 0, "Chk"},
        {0, 1, "SA_NO"}, {2, 1, "SA_NO"}, {0, 2, "SA_NAME"}, {2, 2, "SA_NAME"},
        {0, 4, "SA_MON1"}, {1, 4, "SA_DAY1"}, {2, 4, "SA_DPLAN1"},
        {0, 8, "SA_MON5"}, {1, 8, "SA_DAY5"}, {2, 8, "SA_DPLAN5"},
        {0, 35, "SA_MON32"}, {1, 35, "SA_DAY32"}, {2, 35, "SA_DPLAN32"},
    };
    for (const Cell &c : cells)
        QCOMPARE(nameAt(c.line, c.slot), QString::fromLatin1(c.name));
    // the labels "월", "일", "플랜번호" one above the other in slot 3
    QCOMPARE(layout.ColumnsOfSlot(3).size(), 3);
    QCOMPARE(layout.ColumnsOfSlot(3), (QList<int>{3, 4, 5}));
    QCOMPARE(dlg->gtvGrid->LinesPerRecordForTest(), 3);
    // The band over an entry's slot shows its entry number: slot 4 is entry 1, slot 35 entry 32.
    QCOMPARE(layout.SlotBand(cols, 4), QStringLiteral("1"));
    QCOMPARE(layout.SlotBand(cols, 35), QStringLiteral("32"));
}

void TransferHolidayTest::pasteFieldCounts_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("pasted");
    // Only 201 or 202 tab-separated fields are accepted; one fewer or one more leaves the cells
    // alone.
    QTest::newRow("200") << 200 << false;
    QTest::newRow("201") << 201 << true;
    QTest::newRow("202") << 202 << true;
    QTest::newRow("203") << 203 << false;
}

void TransferHolidayTest::pasteFieldCounts()
{
    QFETCH(int, fields);
    QFETCH(bool, pasted);
    // fields numbered from 0; the last 96 are the entry cells
    QStringList f;
    for (int i = 0; i < fields; ++i)
        f << QString::number(i);
    // One preset cell shows whether a refused paste left the list untouched.
    QStringList cells = Cells({{1, {9, 9, 9}}});
    QCOMPARE(PasteRowText(f.join(QLatin1Char('\t')), &cells), pasted);
    if (!pasted) {
        QCOMPARE(cells.at(0), QStringLiteral("9"));
        return;
    }
    QCOMPARE(cells.size(), 96);
    // Fields hold their own numbers, so with 201 fields the cells run from field 105 to field 200.
    QCOMPARE(cells.first(), QString::number(fields - 96));
    QCOMPARE(cells.last(), QString::number(fields - 1));
}

void TransferHolidayTest::copiedRowPastesBackEqual()
{
    TGroupRow row;
    row.SaNo = 12;
    // The name holds a tab, yet the copied text still has 201 tabs, that is 202 fields, a count
    // PasteRowText accepts.
    row.SaName = QStringLiteral("그룹\t열둘");
    row.Cells = Cells({{1, {1, 1, 4}}, {5, {0, 0, 3}}, {32, {12, 31, 10}}});
    const QString text = CopyRowText(row);
    QCOMPARE(text.count(QLatin1Char('\t')), 201);
    QStringList back;
    // A trailing line end, as clipboard text may carry, must not change the pasted cells.
    QVERIFY(PasteRowText(text + QStringLiteral("\r\n"), &back));
    QCOMPARE(back, row.Cells);
}

// ------------------------------------------------------------------ database

void TransferHolidayTest::searchPlacesEntries()
{
    QList<TGroupRow> rows;
    QString error;
    // LoadGroups fills rows in group-number order and reports failure through its return value and
    // error text.
    QVERIFY2(LoadGroups(FDb, &rows, &error), qPrintable(error));
    QList<int> groups;
    for (const TGroupRow &r : rows)
        groups << r.SaNo;
    QCOMPARE(groups, (QList<int>{50, 60, 61, 70})); // 62 is not registered
    // group 50: entry 0 has no cell; 1, 30 and 31 do
    const QStringList &c = rows.at(0).Cells;
    // Group 50's entries 1, 30 and 31 fill cells 0-2, 87-89 and 90-92; rows.at(1) is group 60, its
    // entry 2 at cells 3-5.
    QStringList expected = Cells({{1, {1, 1, 4}}, {30, {12, 25, 5}}, {31, {12, 31, 6}}});
    QCOMPARE(c, expected);
    QCOMPARE(rows.at(1).Cells, Cells({{2, {3, 1, 7}}}));
    // 'N' marks a row as loaded and unchanged, against 'M' after a change in pasteToTickedGroups.
    QCOMPARE(rows.at(0).State, QLatin1Char('N'));
}

void TransferHolidayTest::rowWriterKeepsEntryNumbers_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("stored"); // "k:m/d/p" in entry order
    // Entries keep their numbers: entry 5 is written as index 5, not packed to 3.
    QTest::newRow("gaps kept") << Cells({{1, {1, 1, 4}}, {2, {2, 2, 5}}, {5, {5, 5, 6}}})
                               << QStringLiteral("1:1/1/4 2:2/2/5 5:5/5/6");
    // An entry with only a plan is stored; one with all three at 0 is not written.
    QTest::newRow("plan alone counts, all zero not")
        << Cells({{3, {0, 0, 3}}, {4, {0, 0, 0}}}) << QStringLiteral("3:0/0/3");
    QStringList text = Cells({});
    // Month "x" counts as 0 and day " 7 " as 7, so entry 1 is stored as 0/7/0.
    text[0] = QStringLiteral("x");
    text[1] = QStringLiteral(" 7 ");
    QTest::newRow("not a number is 0") << text << QStringLiteral("1:0/7/0");
    // No cell set: group 99 is left with no entries at all.
    QTest::newRow("empty row deletes") << Cells({}) << QString();
}

void TransferHolidayTest::rowWriterKeepsEntryNumbers()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, stored);
    QSqlQuery q(FDb);
    // Group 99 starts with entry 7 stored; no row below sets entry 7, so each drops it.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_REGFLAG) VALUES (99, 'w', 1)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) "
                                  "VALUES (99, 7, 7, 7, 7)")));
    // the group as read (entry 7 stored), then shown with these cells
    QList<TGroupRow> rows;
    QString error;
    QVERIFY2(LoadGroups(FDb, &rows, &error), qPrintable(error));
    // Entry rows are read from the loaded groups, group 99's cells are replaced, and the writer
    // runs inside a transaction.
    const auto entries = NewEntryRows();
    ReadEntries(entries.get(), rows);
    QVERIFY(TakeGroupCells(entries.get(), 99, cells));
    QVERIFY(FDb.transaction());
    WriteEntries(FDb, *entries);
    QVERIFY(FDb.commit());
    QVERIFY(q.exec(QStringLiteral("SELECT SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN FROM SCS_M_SAHPLAN WHERE SA_NO = 99 "
                                  "ORDER BY SA_HPLANINDEX")));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1:%2/%3/%4").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                   .arg(q.value(3).toInt());
    QCOMPARE(got.join(QLatin1Char(' ')), stored);
    // Group 99 is removed so later tests that load groups do not see it.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 99")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = 99")));
}

// ------------------------------------------------------------------ dialog

void TransferHolidayTest::saveRefusesEntriesBeyondController()
{
    auto *dlg = OpenDialog(50);
    // The dialog was opened on group 50, so its row has the focus.
    const int rec = dlg->RecordOfGroupForTest(50);
    QCOMPARE(dlg->gtvGrid->FocusedRecord(), rec);
    // group 50 holds entry 31: an edit of its row cannot be saved
    QVERIFY(dlg->Model()->EditValue(rec, CellPos(2, 2), 8));
    QVERIFY(dlg->actSave->isEnabled());
    dlg->actSave->trigger();
    // Save shows one warning instead of writing.
    QCOMPARE(FBoxes->count(), 1);
    QCOMPARE(FBoxes->last().kind, mkWarning);
    // 4 rows for group 50 (entries 0, 1, 30, 31) show that nothing was written.
    QCOMPARE(TestConsole::Scalar(FDb, QStringLiteral("SELECT COUNT(*) FROM SCS_M_SAHPLAN WHERE SA_NO = 50")), 4);
    QCOMPARE(dlg->EntryTextForTest(rec, 2, 2), QStringLiteral("8")); // the edit stays
}

void TransferHolidayTest::saveKeepsTicks()
{
    auto *dlg = OpenDialog();
    const int r60 = dlg->RecordOfGroupForTest(60), r61 = dlg->RecordOfGroupForTest(61);
    dlg->SetTick(r60, true);
    dlg->SetTick(r61, true);
    // Entry 4 of group 60 becomes 11/3/2.
    QVERIFY(dlg->Model()->EditValue(r60, CellPos(4, 0), 11));
    QVERIFY(dlg->Model()->EditValue(r60, CellPos(4, 1), 3));
    QVERIFY(dlg->Model()->EditValue(r60, CellPos(4, 2), 2));
    dlg->actSave->trigger();
    QCOMPARE(TestConsole::Scalar(FDb, QStringLiteral("SELECT COUNT(*) FROM SCS_M_SAHPLAN WHERE SA_NO = 60 AND "
                                                     "SA_HPLANINDEX = 4 AND SA_MON = 11 AND SA_DAY = 3 AND SA_DPLAN = 2")),
             1);
    // 2 rows: the stored entry 2 and the new entry 4.
    QCOMPARE(TestConsole::Scalar(FDb, QStringLiteral("SELECT COUNT(*) FROM SCS_M_SAHPLAN WHERE SA_NO = 60")), 2);
    // Ticks set before the save survive it, and group 50 stays unticked.
    QVERIFY(dlg->Tick(dlg->RecordOfGroupForTest(60)));
    QVERIFY(dlg->Tick(dlg->RecordOfGroupForTest(61)));
    QVERIFY(!dlg->Tick(dlg->RecordOfGroupForTest(50)));
    // A save clears the grid's edited flag.
    QVERIFY(!dlg->GridController()->Edited());
    // Group 60 goes back to its single entry, which downloadInGroupIndexOrder expects in its
    // block.
    QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 60 AND SA_HPLANINDEX = 4"));
}

void TransferHolidayTest::pasteToTickedGroups()
{
    auto *dlg = OpenDialog(61);
    const int r61 = dlg->RecordOfGroupForTest(61), r70 = dlg->RecordOfGroupForTest(70), r60 = dlg->RecordOfGroupForTest(60);
    dlg->SetTick(r70, true);
    FBoxes->enqueue(mrYes);
    // Pasting to ticked rows asks first; Yes copies group 61, the focused row, into group 70.
    dlg->actPasteChecked->trigger();
    // Group 61's entry 1 month 5 and entry 30 plan 9 now show in group 70's row, marked 'M'.
    QCOMPARE(dlg->EntryTextForTest(r70, 1, 0), QStringLiteral("5"));
    QCOMPARE(dlg->EntryTextForTest(r70, 30, 2), QStringLiteral("9"));
    QCOMPARE(dlg->Model()->State(r70), QStringLiteral("M"));
    QCOMPARE(dlg->EntryTextForTest(r60, 2, 0), QStringLiteral("3")); // not ticked: unchanged
    QCOMPARE(dlg->Model()->State(r60), QStringLiteral("N"));
    QCOMPARE(dlg->gtvGrid->FocusedRecord(), r61); // the source stays focused
    // copy and paste of a row through the clipboard
    dlg->actCopy->trigger();
    dlg->gtvGrid->FocusRecord(r60, CellPos(1, 0));
    dlg->actPaste->trigger();
    for (int k = 1; k <= EntryCount; ++k)
        for (int part = 0; part < 3; ++part)
            QCOMPARE(dlg->EntryTextForTest(r60, k, part), dlg->EntryTextForTest(r61, k, part));
    // Clear empties the focused row and leaves the grid marked as edited.
    dlg->actClear->trigger();
    QCOMPARE(dlg->EntryTextForTest(r60, 1, 0), QString());
    QVERIFY(dlg->GridController()->Edited());
}

void TransferHolidayTest::downloadInGroupIndexOrder()
{
    auto *dlg = OpenDialog();
    // Ticked out of group order; the sending order does not depend on it.
    dlg->SetTick(dlg->RecordOfGroupForTest(61), true);
    dlg->SetTick(dlg->RecordOfGroupForTest(60), true);
    FBoxes->enqueue(mrYes);
    dlg->actDownload->trigger();
    // Index 1 of every ticked group goes first, then index 2, then index 3, which only group 61
    // has.
    QCOMPARE(Captured164Targets(), (QList<int>{601, 611, 602, 612, 613}));
    // Month, day and plan sit at offset 3(entry-1): group 60's entry 2 at 3, group 61's entries 1
    // and 30 at 0 and 87.
    const QByteArray g60 = Block(90, {{3, "030107"}});
    const QByteArray g61 = Block(90, {{0, "050502"}, {87, "0c1f09"}});
    for (int lc : {601, 602})
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("HoliDayPlan")), g60);
    for (int lc : {611, 612, 613})
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("HoliDayPlan")), g61);
    QSqlQuery q(FDb);
    // Rows are read by controller number, not in send order.
    QVERIFY(q.exec(QStringLiteral("SELECT CTL_CODE, CTL_VALUE, CTL_NO, CTL_DESC FROM SCS_L_USERCONTROL ORDER BY CTL_NO")));
    QList<int> events;
    while (q.next()) {
        QCOMPARE(q.value(0).toInt(), 14);
        QCOMPARE(q.value(1).toInt(), 164);
        QCOMPARE(q.value(3).toString(), QStringLiteral("특수일계획 다운로드:성공"));
        events << q.value(2).toInt();
    }
    QCOMPARE(events, (QList<int>{601, 602, 611, 612, 613}));
    // The status gives failures out of the number of controllers sent to.
    QCOMPARE(dlg->lbStatus->text(), QStringLiteral("다운로드 완료 (실패건수 : 0 / 5)"));
    // After the run the dialog is idle and can be closed.
    QVERIFY(!dlg->Doing());
    QVERIFY(dlg->actClose->isEnabled());
    // after the run the parameters-changed button asks the main window's request once
    QVERIFY(dlg->actReqtParamsChanged->isEnabled());
    {
        // Asked counts the requests that reach this main window; leaving the block destroys it
        // before the next trigger.
        TCountingMain main;
        dlg->actReqtParamsChanged->trigger();
        QCOMPARE(main.Asked, 1);
    }
    // without a main window the button asks nothing (and does not fail)
    dlg->actReqtParamsChanged->trigger();
}

void TransferHolidayTest::downloadWithoutTicksAsksNothing()
{
    auto *dlg = OpenDialog();
    // No group is ticked, so download shows only an information box.
    dlg->actDownload->trigger();
    // without a ticked group nothing is asked: the one box says that no group is chosen
    QCOMPARE(FBoxes->count(), 1);
    QCOMPARE(FBoxes->last().kind, mkInformation);
    QCOMPARE(FBoxes->last().text, QStringLiteral("선택된 그룹이 없습니다.\n확인바랍니다."));
    // The box carries its own title, not the application's name.
    QVERIFY(!FBoxes->last().title.isEmpty());
    QVERIFY(FBoxes->last().title != QCoreApplication::applicationName());
    // Nothing at all reached the simulator.
    QCOMPARE(F.Sim->capturedCount(), 0);
    // a No to the question sends nothing either
    dlg->SetTick(dlg->RecordOfGroupForTest(60), true);
    // With a tick the question is asked; No stops the run before any request.
    FBoxes->enqueue(mrNo);
    dlg->actDownload->trigger();
    QCOMPARE(F.Sim->capturedCount(), 0);
}

void TransferHolidayTest::cancelInThirdOfTen()
{
    auto *dlg = OpenDialog();
    dlg->SetTick(dlg->RecordOfGroupForTest(70), true);
    // Shared pointers keep the counter and semaphore alive for as long as the handler holds them.
    auto seen = std::make_shared<QAtomicInt>(0);
    auto cancelled = std::make_shared<QSemaphore>(0);
    QPointer<TFormHolydayAllDownloadDlg> target(dlg);
    // On the third request only, the handler queues a cancel on the application object's thread
    // and blocks on the semaphore.
    F.Sim->setHandler(164, [seen, cancelled, target](const rcsim::Request &r) {
        if (seen->fetchAndAddRelaxed(1) + 1 == 3) {
            QMetaObject::invokeMethod(
                qApp, [cancelled, target] {
                    // The guard releases the semaphore even when a QVERIFY below returns early, so
                    // a failed check never leaves the handler waiting out the 30 seconds.
                    const auto done = qScopeGuard([cancelled] { cancelled->release(); });
                    // While a run is going, cancel is enabled and the parameters-changed button is
                    // not.
                    if (target) { QVERIFY(target->actCancel->isEnabled()); QVERIFY(!target->actReqtParamsChanged->isEnabled()); target->actCancel->trigger(); }
                },
                Qt::QueuedConnection);
            // The cancel arrives while this exchange runs: its reply waits for it.
            cancelled->tryAcquire(1, 30000);
        }
        // Every request gets the simulator's generic reply, the third only after the cancel has
        // run.
        return rcsim::RcSim::genericReply(r);
    });
    FBoxes->enqueue(mrYes);
    dlg->actDownload->trigger();
    // Cancel takes effect between controllers: 703, the third, completes and no fourth request is
    // sent.
    QCOMPARE(Captured164Targets(), (QList<int>{701, 702, 703}));
    // 10 is the number of ticked controllers, not of those reached, and no failure is counted.
    QCOMPARE(dlg->LastRunRequestsForTest(), 3);
    QCOMPARE(dlg->lbStatus->text(), QStringLiteral("다운로드 취소 (실패건수 : 0 / 10)"));
    // One event row for each of the three requests.
    QCOMPARE(TestConsole::Scalar(FDb, QStringLiteral("SELECT COUNT(*) FROM SCS_L_USERCONTROL")), 3);
}

void TransferHolidayTest::failuresCounted_data()
{
    QTest::addColumn<QString>("fault");
    // Three ways 602's reply goes wrong: an extra byte, a wrong opcode, a refusal status.
    QTest::newRow("4-byte reply") << QStringLiteral("long");
    QTest::newRow("wrong opcode") << QStringLiteral("opcode");
    QTest::newRow("status 0") << QStringLiteral("refusal");
}

void TransferHolidayTest::failuresCounted()
{
    QFETCH(QString, fault);
    auto *dlg = OpenDialog();
    dlg->SetTick(dlg->RecordOfGroupForTest(60), true);
    // the second controller (602) fails
    if (fault == QLatin1String("long")) {
        F.Sim->setHandler(164, [](const rcsim::Request &r) {
            rcsim::Reply reply = rcsim::RcSim::genericReply(r);
            // Only 602's reply gains a byte over the generic reply.
            if (r.head.target == 602)
                reply.data.append(char(0));
            return reply;
        });
    } else {
        F.Sim->setHandler(164, [](const rcsim::Request &r) { return rcsim::RcSim::genericReply(r); });
        // The failure applies to the control port, and the checks below expect it to hit 602, the
        // second request, not 601.
        F.Sim->setFailure(fault == QLatin1String("opcode") ? rcsim::FailMode::WrongOpcode
                                                          : rcsim::FailMode::RefusalByte,
                         rcsim::PortScope::Control, 1, 1);
    }
    FBoxes->enqueue(mrYes);
    dlg->actDownload->trigger();
    // A failure does not stop the run; group 60 has just these two controllers.
    QCOMPARE(Captured164Targets(), (QList<int>{601, 602}));
    // One failure out of two sent, yet the status still reads complete.
    QCOMPARE(dlg->lbStatus->text(), QStringLiteral("다운로드 완료 (실패건수 : 1 / 2)"));
    QSqlQuery q(FDb);
    QVERIFY(q.exec(QStringLiteral("SELECT CTL_NO, CTL_DESC FROM SCS_L_USERCONTROL ORDER BY CTL_NO")));
    // 601 succeeded and 602 failed, each with its own event row.
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("특수일계획 다운로드:성공"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 602);
    QCOMPARE(q.value(1).toString(), QStringLiteral("특수일계획 다운로드:실패"));
}

QTEST_MAIN(TransferHolidayTest)
#include "tst_transfer_holiday.moc"

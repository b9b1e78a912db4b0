// The controller database window against the simulated centre server, kept safe
// for the operator and for the controller's data: one run at a time with every
// action held; a downloaded copy uploaded again verifies equal, day plans
// included, and one altered byte marks exactly its row, in the all-verify too;
// showing the reservation plans never changes the controller's bytes; another
// controller leaves nothing of the previous one; a fault in a multi-frame upload
// keeps the accepted frames but fails the run and the kind's save.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "CheckDb.h"
#include "CountingMainWindow.h"
#include "GridCellText.h"
#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "WhenReady.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "transfer/SystemInfoPage.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferUploadFrames.h"
#include "transfer/TransferVerify.h"
#include "transfer/UPDNUnit.h"
#include "transfer/UpsPage.h"
#include "transfer/untTCDV_C_DBUpDn.h"
#include "core/texts/KitTexts.h"

using namespace TransferFixture;

namespace {
const QString kDb = QStringLiteral("transfer_window_safe");
const QString kTable = QStringLiteral("TfrmTCDV_C_DBUpDn");

QByteArray Flip(QByteArray b, int at)
{
    b[at] = char(quint8(b.at(at)) ^ 0x01);
    return b;
}

// The rows of the all-run panel that did not succeed, by caption.
QStringList FailedRows(TfrmTCDV_C_DBUpDn &w)
{
    QStringList failed;
    for (TItemPanel *item : w.AllExecutorPanelForTest()->Items())
        if (item->ResultImageIndexForTest() != 2)
            failed << item->Caption()->text();
    return failed;
}

// The rows of a grid pair marked as differing (compare column 1).
QList<int> MarkedRows(TfrmTCDV_C_DBUpDn &w, const QString &grid, int compareColumn)
{
    QList<int> rows;
    QTableView *g = w.KitGrid(grid);
    for (int r = 0; g && r < GridRowCount(g); ++r)
        if (GridCellText(g, r, compareColumn) == QLatin1String("1"))
            rows << r;
    return rows;
}

// The event history ring of a controller: entry i at month `month`, so that each
// controller's rows tell whose they are.
QByteArray Ring(int month)
{
    QByteArray ring;
    for (int i = 1; i <= 2048; ++i) {
        ring.append(char(i & 0xff)).append(char(i >> 8));
        ring.append(char(month)).append(char(24)).append(char(13)).append(char(45)).append(char(i % 60));
        ring.append(char(0)).append(char(0)).append(char(i & 0xff));
        ring.append(QByteArray(8, 0));
    }
    return ring;
}

} // namespace

class TransferWindowSafeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void oneRunAtATime();
    void equalCopyVerifiesEqual();
    void alteredByteMarksItsRow_data();
    void alteredByteMarksItsRow();
    void reservationShownTwiceThenSaved();
    void anotherControllerLeavesNothing();
    void faultOnDayPlanFrame7();
    void paramsChangedThroughMainWindow();
    void pickerChoosesController();
    void ringColumnFollowsFocus();
    void dayPlanNumberTyped_data();
    void dayPlanNumberTyped();
    void cellTexts_data();
    void cellTexts();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window(int lc = Lc4L, QWidget *owner = nullptr);
    // The window whose every kind was uploaded from the controller, made on first
    // use and kept equal to the controller by the cases.
    TfrmTCDV_C_DBUpDn &Shared();
    // Uploads one plan class (map) or day plan of the shared window.
    void UploadItem(bool map, int item);
    int ControlRequests(int opcode) const;

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
    // The controller's blocks as the all-download of initTestCase left them.
    QByteArray FSignalMap, FDayPlan;
    std::unique_ptr<TfrmTCDV_C_DBUpDn> FShared;
};

void TransferWindowSafeTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    FMsg->setDefaultAnswerForTest(mrYes);
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    // The four-lamp controller gets the time plans of the 2004 one, so that its
    // day plans hold entries.
    QStringList cols{QStringLiteral("INT_TPLAN"), QStringLiteral("INT_TPLANINDEX"), QStringLiteral("INT_OFFSET")};
    for (int i = 1; i <= 8; ++i)
        cols << QStringLiteral("INT_ASPLIT%1").arg(i) << QStringLiteral("INT_BSPLIT%1").arg(i);
    QSqlQuery q(DM->Con());
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, %1) SELECT %2, %1 FROM SCS_M_INTTPLAN "
                                   "WHERE INT_LCNO = %3")
                        .arg(cols.join(QStringLiteral(", ")))
                        .arg(Lc4L)
                        .arg(Lc2004)),
             qPrintable(q.lastError().text()));
    // The controller gets the centre's data through the window's own all-download.
    auto w = Window();
    w->actAllExecutorExecute(1);
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 0);
    w->WMAllExecutorClose();
    FSignalMap = F.Store->block(Lc4L, QStringLiteral("SignalMap"));
    FDayPlan = F.Store->block(Lc4L, QStringLiteral("DayPlan"));
    QCOMPARE(FSignalMap.size(), SignalMap2010Size);
    QCOMPARE(FDayPlan.size(), DayPlanSize);
    QVERIFY(!AllZeroBytes(FDayPlan.constData() + DayPlanPartOffset(2, 1) + 1, DayPlanSlotSize));
}

void TransferWindowSafeTest::cleanupTestCase()
{
    FShared.reset();
    delete FMsg;
    F.Close();
}

void TransferWindowSafeTest::init()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
    FMsg->clear();
    FMsg->setDefaultAnswerForTest(mrYes);
    if (!FSignalMap.isEmpty()) {
        F.Store->setBlock(Lc4L, QStringLiteral("SignalMap"), FSignalMap);
        F.Store->setBlock(Lc4L, QStringLiteral("DayPlan"), FDayPlan);
    }
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferWindowSafeTest::Window(int lc, QWidget *owner)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>(owner);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0;
    w->show();
    w->SetTCDV_ID(lc);
    return w;
}

TfrmTCDV_C_DBUpDn &TransferWindowSafeTest::Shared()
{
    if (!FShared) {
        FShared = Window();
        FShared->actAllUploadExecute();
        if (!FailedRows(*FShared).isEmpty())
            qWarning("upload rows failed: %s", qPrintable(FailedRows(*FShared).join(QStringLiteral(", "))));
        FShared->WMAllExecutorClose();
    }
    return *FShared;
}

void TransferWindowSafeTest::UploadItem(bool map, int item)
{
    TfrmTCDV_C_DBUpDn &w = Shared();
    if (map) {
        w.ShowTab(ttSignalMap);
        w.GennType()->setCurrentIndex(item - 1);
        w.Action(QStringLiteral("actUpLoadSignalMap"))->trigger();
    } else {
        w.ShowTab(ttDayPlan);
        w.DayPlanSpinner()->setValue(item);
        for (int i = 0; i < w.DayPlanChecks().size(); ++i)
            w.DayPlanChecks().at(i)->setChecked(i == item - 1);
        w.Action(QStringLiteral("actUpLoadDayPlan"))->trigger();
    }
}

int TransferWindowSafeTest::ControlRequests(int opcode) const
{
    int n = 0;
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.opcode == opcode)
            ++n;
    return n;
}

// During an upload every transfer action, the controller choice and the close
// are held, the parameters-changed request too; a run asked for inside it sends
// nothing; afterwards everything comes back.
void TransferWindowSafeTest::oneRunAtATime()
{
    auto w = Window();
    w->ShowTab(ttDayPlan);
    for (QCheckBox *c : w->DayPlanChecks())
        c->setChecked(true);
    const QList<QAction *> actions = w->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(actions.size() > 40);
    const QStringList held = {"btnAllDownload", "btnAllUpload", "btnAllSave", "btnAllCompare", "btnWeekPlanUpload",
                              "btnDayPlanDownload", "btnSignalMapCompare", "btnDayPlanEdit", "btnClose",
                              "btnReqtParamsChanged"};
    bool checked = false;
    QStringList enabledDuring;
    bool closedDuring = true;
    bool innerRun = true;
    int innerRequests = -1;
    F.Sim->clearCapture();
    QTimer::singleShot(0, w.get(), [&] {
        checked = w->Doing();
        for (QAction *a : actions)
            if (a->isEnabled())
                enabledDuring << a->objectName();
        for (const QString &name : held)
            if (w->findChild<QPushButton *>(name)->isEnabled())
                enabledDuring << name;
        if (w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"))->isEnabled())
            enabledDuring << QStringLiteral("edtTCDV");
        if (w->findChild<QToolButton *>(QStringLiteral("btnTCDVPick"))->isEnabled())
            enabledDuring << QStringLiteral("btnTCDVPick");
        closedDuring = w->close();
        // a second run, by any way in: nothing is sent
        const int before = ControlRequests(170);
        QObject sender;
        TCtrlDataArray frames = UploadFrames(ukWeekPlan, w->LCType());
        innerRun = w->Executor().RunTransfer(&sender, QStringLiteral("inner"), {}, {}, {}, {}, Lc4L, frames, 170, 171);
        w->actAllUploadExecute();
        w->actAllExecutorExecute(4);
        innerRequests = ControlRequests(170) - before;
    });
    w->Action(QStringLiteral("actUpLoadDayPlan"))->trigger();
    QVERIFY(checked);
    QCOMPARE(enabledDuring, QStringList());
    QVERIFY(!closedDuring);
    QVERIFY(!innerRun);
    QCOMPARE(innerRequests, 0);
    QVERIFY(!w->AllExecutorPanelForTest());
    QCOMPARE(ControlRequests(178), 2 * DayPlanCount);
    QVERIFY(w->UploadedKinds().Has(QStringLiteral("DayPlan")));

    QVERIFY(!w->Doing());
    for (QAction *a : actions)
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    for (const QString &name : held)
        QVERIFY2(w->findChild<QPushButton *>(name)->isEnabled(), qPrintable(name));
    QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"))->isEnabled());
    QVERIFY(w->close());
}

// The controller holds what the window downloaded: after the all-upload the
// all-verify fails no row, and every day plan verifies equal on its own, its
// empty halves as the controller keeps them included.
void TransferWindowSafeTest::equalCopyVerifiesEqual()
{
    TfrmTCDV_C_DBUpDn *w = &Shared();
    w->actAllExecutorExecute(4);
    QCOMPARE(FailedRows(*w), QStringList());
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 0);
    w->WMAllExecutorClose();
    w->ShowTab(ttDayPlan);
    for (int plan = 1; plan <= DayPlanCount; ++plan) {
        w->DayPlanSpinner()->setValue(plan);
        FMsg->clear();
        w->Action(QStringLiteral("actDayPlanCompare"))->trigger();
        QCOMPARE(FMsg->last().kind, mkInformation);
        QCOMPARE(MarkedRows(*w, QStringLiteral("gtvHDayPlan"), 17), QList<int>());
    }
}

// One byte altered in the controller's copy: the all-verify fails exactly that
// plan class's or day plan's row, and the single verify of it marks exactly the
// row in both grids.
void TransferWindowSafeTest::alteredByteMarksItsRow_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("item"); // plan class or day plan (1..)
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    for (int k = 1; k <= 7; ++k)
        QTest::addRow("signal map class %d", k) << "SignalMap" << SignalStepOffset(k, 1, k + 2) + 3 << k << "RingA"
                                                << k + 1;
    QTest::newRow("signal map class 3 ring B") << "SignalMap" << SignalStepOffset(3, 2, 32) << 3 << "RingB" << 31;
    QTest::newRow("day plan 2 entry 2") << "DayPlan" << DayPlanEntryOffset(2, 2) + 4 << 2 << "DayPlan" << 1;
    QTest::newRow("day plan 2 entry 12, after its last") << "DayPlan" << DayPlanEntryOffset(2, 12) + 1 << 2
                                                          << "DayPlan" << 11;
    QTest::newRow("day plan 1 entry 1, an empty plan") << "DayPlan" << DayPlanEntryOffset(1, 1) << 1 << "DayPlan" << 0;
    QTest::newRow("day plan 5 entry 12, an empty half") << "DayPlan" << DayPlanEntryOffset(5, 12) << 5 << "DayPlan"
                                                        << 11;
    QTest::newRow("day plan 10 entry 16") << "DayPlan" << DayPlanEntryOffset(10, 16) + 19 << 10 << "DayPlan" << 15;
}

void TransferWindowSafeTest::alteredByteMarksItsRow()
{
    QFETCH(QString, block);
    QFETCH(int, at);
    QFETCH(int, item);
    QFETCH(QString, grid);
    QFETCH(int, row);
    const bool map = block == QLatin1String("SignalMap");
    QVERIFY(F.Store->setBlock(Lc4L, block, Flip(map ? FSignalMap : FDayPlan, at)));
    TfrmTCDV_C_DBUpDn *w = &Shared();
    UploadItem(map, item);
    w->actAllExecutorExecute(4);
    const QString caption =
        map ? siText(kTable, QStringLiteral("IDS_32")).replace(QLatin1String("%s"), w->GennType()->itemText(item - 1))
            : QString::asprintf(siText(kTable, QStringLiteral("IDS_39")).toUtf8().constData(), item);
    QCOMPARE(FailedRows(*w), QStringList{caption});
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 1);
    w->WMAllExecutorClose();

    // the single verify of the item, chosen as the operator chooses it
    if (map) {
        w->ShowTab(ttSignalMap);
        w->GennType()->setCurrentIndex(item - 1);
    } else {
        w->ShowTab(ttDayPlan);
        w->DayPlanSpinner()->setValue(item);
    }
    FMsg->clear();
    w->Action(map ? QStringLiteral("actSMapCompare") : QStringLiteral("actDayPlanCompare"))->trigger();
    QCOMPARE(FMsg->last().kind, mkWarning);
    const int compare = map ? 20 : 17;
    for (const char *side : {"gtvH", "gtvL"})
        QCOMPARE(MarkedRows(*w, QLatin1String(side) + grid, compare), QList<int>{row});
    if (map) {
        const QString other = grid == QLatin1String("RingA") ? QStringLiteral("gtvHRingB") : QStringLiteral("gtvHRingA");
        QCOMPARE(MarkedRows(*w, other, 20), QList<int>());
    }
    // the differing cell is painted in both grids
    QTableView *h = w->KitGrid(QStringLiteral("gtvH") + grid);
    const auto painted = [h, row]() {
        for (int c = 0; c < h->model()->columnCount(); ++c)
            if (h->model()->index(row, c).data(Qt::FontRole).value<QFont>().bold())
                return true;
        return false;
    };
    QVERIFY(painted());
    if (!map) {
        // another plan shown: it was not verified, nothing marked; the verified plan
        // shown again: its row marked and painted again
        w->DayPlanSpinner()->setValue(item == 1 ? 2 : 1);
        for (const char *side : {"gtvH", "gtvL"})
            QCOMPARE(MarkedRows(*w, QLatin1String(side) + grid, compare), QList<int>());
        w->DayPlanSpinner()->setValue(item);
        for (const char *side : {"gtvH", "gtvL"})
            QCOMPARE(MarkedRows(*w, QLatin1String(side) + grid, compare), QList<int>{row});
        QVERIFY(painted());
    }

    // the controller as it was: the shared window equal to it again
    QVERIFY(F.Store->setBlock(Lc4L, block, map ? FSignalMap : FDayPlan));
    UploadItem(map, item);
}

// Reservation plans of the time-difference type hold plan 2 in the controller;
// shown twice they read 8, the controller's bytes stay 0x24 and a save stores 2.
void TransferWindowSafeTest::reservationShownTwiceThenSaved()
{
    const QByteArray controller = Block(80, {{0, "030102071e090024"}, {8, "0405000800090074"}});
    QVERIFY(F.Store->setBlock(Lc4L, QStringLiteral("FunctionTable"), controller));
    auto w = Window();
    w->ShowTab(ttFnTable);
    w->Action(QStringLiteral("actUpLoadReservedPlan"))->trigger();
    for (int shown = 0; shown < 2; ++shown) {
        w->ShowTab(ttFnTable);
        w->DisplayLSide(ttFnTable);
    }
    COMPARE_BLOCK(w->Executor().Buffers.LFunctionTable, controller);
    QTableView *l = w->KitGrid(QStringLiteral("gtvLReservePlan"));
    QCOMPARE(GridCellText(l, 0, 8), QStringLiteral("8"));
    QCOMPARE(GridCellText(l, 1, 8), QStringLiteral("7"));
    FMsg->clear();
    w->Action(QStringLiteral("actSaveUpLdReservePlan"))->trigger();
    QCOMPARE(FMsg->last().kind, mkInformation);
    COMPARE_BLOCK(w->Executor().Buffers.LFunctionTable, controller);
    QSqlQuery q(DM->Con());
    QVERIFY(q.exec(QStringLiteral("SELECT INT_FPLANINDEX, INT_CNTLSPCNO FROM SCS_M_INTFPLAN WHERE INT_LCNO = %1 "
                                  "ORDER BY INT_FPLANINDEX")
                       .arg(Lc4L)));
    QList<QPair<int, int>> stored;
    while (q.next())
        stored << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    QCOMPARE(stored, (QList<QPair<int, int>>{{1, 2}, {2, 7}}));
}

// Controller A's event history, UPS status and uploads, then controller B: no
// display or buffer holds A's data, and a part of B's history holds B's entries
// only.
void TransferWindowSafeTest::anotherControllerLeavesNothing()
{
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("History"), Ring(12)));
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("DumpInfo"), QByteArray::fromHex("0500 0008")));
    QVERIFY(F.Store->setBlock(Lc4L, QStringLiteral("History"), Ring(11)));
    QVERIFY(F.Store->setBlock(Lc4L, QStringLiteral("DumpInfo"), QByteArray::fromHex("0900 0008")));
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("UPSStatus"), Block(24, {{0, "0371"}, {9, "19"}})));
    auto w = Window(Lc3L);
    auto *system = w->findChild<TSystemInfoPage *>();
    auto *ups = w->findChild<TUpsPage *>();
    QVERIFY(system && ups);
    system->actUpDumpInfo->trigger();
    system->actUpDumpData->trigger();
    QCOMPARE(system->DumpModelForTest()->RecordCount(), 10);
    ups->actUPSStatusUpload->trigger();
    QVERIFY(!ups->StatusValuesForTest().join(QString()).isEmpty());
    w->ShowTab(ttStartUpCode);
    w->Action(QStringLiteral("actUpLoadStartupCode"))->trigger();
    QVERIFY(w->UploadedKinds().Has(QStringLiteral("Startup")));

    w->SetTCDV_ID(Lc4L);
    QCOMPARE(system->DumpModelForTest()->RecordCount(), 0);
    QCOMPARE(system->edtDumpCurIdx->text(), QString());
    QCOMPARE(system->edtDumpTotNum->text(), QString());
    QCOMPARE(ups->StatusValuesForTest().join(QString()), QString());
    QCOMPARE(ups->VendorValuesForTest().join(QString()), QString());
    QCOMPARE(ups->lblUPSControlResult->text(), QString());
    QVERIFY(!w->UploadedKinds().Has(QStringLiteral("Startup")));
    const TTransferBuffers zero;
    const auto all = w->Executor().Buffers.All();
    const auto zeros = zero.All();
    for (int i = 0; i < all.size(); ++i)
        QVERIFY2(*all.at(i).second == *zeros.at(i).second, all.at(i).first);
    QTableView *startup = w->KitGrid(QStringLiteral("gtvLStartup"));
    QCOMPARE(GridRowCount(startup), 39);
    for (int r = 0; r < GridRowCount(startup); ++r)
        QCOMPARE(GridCellText(startup, r, 2), QString());

    system->actUpDumpInfo->trigger();
    QCOMPARE(system->edtDumpCurIdx->text(), QStringLiteral("9"));
    system->actUpDumpData->trigger();
    TGridModel *dump = system->DumpModelForTest();
    QCOMPARE(dump->RecordCount(), 10);
    for (int r = 0; r < dump->RecordCount(); ++r)
        QVERIFY2(dump->Text(r, 1).startsWith(QLatin1String("11-24")), qPrintable(dump->Text(r, 1)));
}

// Frame 7 of a day-plan upload of all ten plans (plan 4, first half) comes back a
// byte short: the accepted halves are filed and shown, the run and its event say
// failure, the day-plan save is refused and the stored rows stay.
void TransferWindowSafeTest::faultOnDayPlanFrame7()
{
    auto w = Window();
    w->ShowTab(ttDayPlan);
    for (QCheckBox *c : w->DayPlanChecks())
        c->setChecked(true);
    QSqlQuery q(CheckDb::Connection());
    const auto storedRows = [&q]() {
        q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(SA_DPLAN * 1000 + SA_DPLANINDEX * SA_STARTHOUR + "
                              "SA_STARTMIN + SA_CYCLE + SA_OFFSET + SA_SPLIT), 0) FROM SCS_M_SADPLAN WHERE SA_NO = %1")
                   .arg(Group));
        return q.next() ? QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toLongLong()) : QString();
    };
    const QString before = storedRows();
    QVERIFY(!before.isEmpty());
    QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL")));
    F.Sim->clearCapture();
    F.Sim->setFailure(rcsim::FailMode::ShortData, rcsim::PortScope::Control, 6, 1);
    w->Action(QStringLiteral("actUpLoadDayPlan"))->trigger();
    F.Sim->clearFailure();
    QCOMPARE(ControlRequests(178), 2 * DayPlanCount);

    const QByteArray expected =
        QByteArray(FDayPlan).replace(DayPlanPartOffset(4, 0), DayPlanPartSize, QByteArray(DayPlanPartSize, 0));
    COMPARE_BLOCK(w->Executor().Buffers.LDayPlan, expected);
    QVERIFY(!w->UploadedKinds().Has(QStringLiteral("DayPlan")));
    // the accepted plan 2 (the fixture's plan with entries) is shown as the centre
    // shows it
    w->DayPlanSpinner()->setValue(2);
    QTableView *h = w->KitGrid(QStringLiteral("gtvHDayPlan"));
    QTableView *l = w->KitGrid(QStringLiteral("gtvLDayPlan"));
    QCOMPARE(GridCellText(l, 1, 1), QStringLiteral("6"));
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 17; ++c)
            QCOMPARE(GridCellText(l, r, c), GridCellText(h, r, c));
    QVERIFY(q.exec(QStringLiteral("SELECT CTL_DESC FROM SCS_L_USERCONTROL WHERE CTL_CODE = 14")));
    QStringList events;
    while (q.next())
        events << q.value(0).toString();
    QCOMPARE(events.size(), 1);
    QVERIFY2(events.first().endsWith(QStringLiteral(":실패")), qPrintable(events.first()));

    FMsg->clear();
    w->Action(QStringLiteral("actSaveUpldDayPlan"))->trigger();
    QCOMPARE(FMsg->last().kind, mkWarning);
    QCOMPARE(storedRows(), before);
}

// The window's parameters-changed button asks the main window's own request, also
// without a controller, and not while a run goes.
void TransferWindowSafeTest::paramsChangedThroughMainWindow()
{
    TCountingMain main;
    auto w = Window(0, &main);
    auto *button = w->findChild<QPushButton *>(QStringLiteral("btnReqtParamsChanged"));
    QVERIFY(button && button->isEnabled());
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnWeekPlanUpload"))->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(main.Asked, 1);
    w->SetDoing(true);
    QVERIFY(!button->isEnabled());
    w->Action(QStringLiteral("actReqtParamsChanged"))->trigger();
    QCOMPARE(main.Asked, 1);
    w->SetDoing(false);
    QVERIFY(button->isEnabled());
    w.reset();
}

// The number edit's picker: its caption, the signalised intersections only, the
// current controller preselected; the picked one becomes the window's controller.
void TransferWindowSafeTest::pickerChoosesController()
{
    auto w = Window(Lc2004);
    QString caption, preselected;
    bool onlySignalised = false;
    bool boxShown = true;
    TestSteps::WhenModal<TfrmTCDV_S>(w.get(), [&](TfrmTCDV_S *p) {
        caption = p->windowTitle();
        onlySignalised = p->chxOnlySgnl->isChecked();
        boxShown = p->chxOnlySgnl->isVisibleTo(p);
        preselected = p->Value(QStringLiteral("INT_LCNO")).toString();
        for (int r = 0; r < p->RowCount(); ++r) {
            p->Grid()->FocusDisplayRow(r);
            if (p->Value(QStringLiteral("INT_LCNO")).toInt() == Lc3L) {
                static_cast<TfrmPickerBase *>(p)->actSelectExecute(); // as the select button does
                return;
            }
        }
        p->actCloseExecute();
    });
    w->findChild<QToolButton *>(QStringLiteral("btnTCDVPick"))->click();
    QCOMPARE(caption, KIT_T(T_TcdvSTitle));
    QVERIFY(onlySignalised);
    QVERIFY(!boxShown);
    QCOMPARE(preselected.toInt(), Lc2004);
    QCOMPARE(w->TCDV_ID(), Lc3L);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtTCDV"))->text(), QString::number(Lc3L));
}

// The focused column of a ring grid is shown in the selection colour in it and in
// its twin, in the cells without a lamp colour; the column focused before is plain.
void TransferWindowSafeTest::ringColumnFollowsFocus()
{
    auto w = Window(Lc2004);
    w->ShowTab(ttSignalMap);
    QTableView *h = w->KitGrid(QStringLiteral("gtvHRingA"));
    QTableView *l = w->KitGrid(QStringLiteral("gtvLRingA"));
    QTableView *other = w->KitGrid(QStringLiteral("gtvHRingB"));
    const auto lit = [](QTableView *g, int row, int col) {
        return TRingColumnDelegate::Highlighted(g->model()->index(row, col), g);
    };
    // step 1 of ring A of the fixture's 2004 map 1 starts with the green code 01;
    // step 32 holds none
    h->setCurrentIndex(h->model()->index(31, 1));
    QVERIFY(lit(h, 31, 1) && lit(l, 31, 1));
    QVERIFY(!lit(h, 31, 2) && !lit(other, 31, 1));
    QVERIFY(!lit(h, 0, 1)); // the lamp colour stays
    // the twin follows the focused cell
    QCOMPARE(l->currentIndex().row(), 31);
    QCOMPARE(l->currentIndex().column(), 1);
    // the cells are painted through the highlight: the column's plain cells, ahead
    // of the label delegate's mark in column 0
    QVERIFY(qobject_cast<TRingColumnDelegate *>(h->itemDelegateForIndex(h->model()->index(31, 1))));
    QVERIFY(qobject_cast<TRingColumnDelegate *>(h->itemDelegateForIndex(h->model()->index(31, 0))));
    l->setCurrentIndex(l->model()->index(31, 7));
    QVERIFY(lit(h, 31, 7) && lit(l, 31, 7));
    QVERIFY(!lit(h, 31, 1) && !lit(l, 31, 1));
    // the grids carry their LSU bands, merged for a three-lamp controller
    auto *header = qobject_cast<TGridHeaderView *>(h->horizontalHeader());
    QVERIFY(header);
    QCOMPARE(header->Bands().size(), 8);
    w->SetTCDV_ID(Lc3L);
    w->ShowTab(ttSignalMap);
    QCOMPARE(header->Bands().size(), 1);
    QCOMPARE(header->Bands().first().Caption, QStringLiteral("LSU"));
}

// A day-plan number typed into the spinner: above 10 reads 10, below 1 reads 1,
// and the plan shown and ticked follows.
void TransferWindowSafeTest::dayPlanNumberTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("plan");
    QTest::newRow("4") << "4" << 4;
    QTest::newRow("12") << "12" << 10;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("-2") << "-2" << 1;
}

void TransferWindowSafeTest::dayPlanNumberTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, plan);
    auto w = Window(Lc2004);
    w->ShowTab(ttDayPlan);
    QSpinBox *spin = w->DayPlanSpinner();
    spin->setValue(plan == 5 ? 6 : 5);
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(spin->value(), plan);
    for (int i = 0; i < w->DayPlanChecks().size(); ++i)
        QCOMPARE(w->DayPlanChecks().at(i)->isChecked(), i == plan - 1);
}

// What the cells show an operator, per kind and controller type: the centre start-up
// and detector grids of the fixture, and controller-side output-map and countdown
// status blocks written by hand.
void TransferWindowSafeTest::cellTexts_data()
{
    QTest::addColumn<int>("lc");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    const int ko = TsiLangDispatcher::LangKorean;
    const int en = TsiLangDispatcher::LangEnglish;
    // 2004 start-up: dual time 3, spillback control 2, ring 1, actuation 4, manual 1,
    // general main phase 2, general dual 5 (phases 1 and 3)
    QTest::newRow("2004 dual time") << Lc2004 << ko << "gtvHStartup" << 0 << 2 << "3";
    QTest::newRow("2004 spillback control") << Lc2004 << ko << "gtvHStartup" << 1 << 2 << "MG유지";
    QTest::newRow("2004 ring") << Lc2004 << ko << "gtvHStartup" << 2 << 2 << "Dual";
    QTest::newRow("2004 actuation") << Lc2004 << ko << "gtvHStartup" << 3 << 2 << "완전감응";
    QTest::newRow("2004 actuation, English") << Lc2004 << en << "gtvHStartup" << 3 << 2 << "Full actuation";
    QTest::newRow("2004 manual") << Lc2004 << ko << "gtvHStartup" << 6 << 2 << "MG무시";
    QTest::newRow("2004 general main phase") << Lc2004 << ko << "gtvHStartup" << 7 << 2 << "2";
    QTest::newRow("2004 general dual phases") << Lc2004 << ko << "gtvHStartup" << 8 << 2 << "1;3";
    QTest::newRow("2004 detector 1 type") << Lc2004 << ko << "gtvHDtrConfig" << 0 << 1 << "원형";
    // output map direction 1 (column 2): vehicle, no pedestrian, installation 2,
    // straight LSU 3 sort P1, left LSU 1 sort none, rings B and A
    QTest::newRow("output map vehicle") << Lc3L << ko << "gtvLInOutPed" << 0 << 2 << "Y";
    QTest::newRow("output map pedestrian") << Lc3L << ko << "gtvLInOutPed" << 1 << 2 << "N";
    QTest::newRow("output map installation")
        << Lc3L << ko << "gtvLInOutPed" << 3 << 2 << "보행신호 없는 상시고정점멸 연등";
    QTest::newRow("output map straight LSU") << Lc3L << ko << "gtvLInOutPed" << 4 << 2 << "3";
    QTest::newRow("output map straight sort") << Lc3L << ko << "gtvLInOutPed" << 5 << 2 << "P1";
    QTest::newRow("output map left sort") << Lc3L << ko << "gtvLInOutPed" << 7 << 2 << "안함";
    QTest::newRow("output map ring 1") << Lc3L << ko << "gtvLInOutPed" << 18 << 2 << "B";
    QTest::newRow("output map ring 2") << Lc3L << ko << "gtvLInOutPed" << 19 << 2 << "A";
    QTest::newRow("output map solid time") << Lc3L << ko << "gtvLInOutPed" << 20 << 2 << "7";
    // the same lists in English, as the output-map editor names them
    QTest::newRow("output map installation, English") << Lc3L << en << "gtvLInOutPed" << 3 << 2 << "Flash";
    QTest::newRow("output map straight sort, English") << Lc3L << en << "gtvLInOutPed" << 5 << 2 << "P1";
    QTest::newRow("output map left sort, English") << Lc3L << en << "gtvLInOutPed" << 7 << 2 << "No";
    QTest::newRow("output map ring 1, English") << Lc3L << en << "gtvLInOutPed" << 18 << 2 << "B";
    // the centre's lamp types: LSU 1 four-colour, LSU 2 three-colour (column 2 is
    // LSU 1)
    QTest::newRow("lamp type LSU 1") << Lc3L << ko << "gtvHLSUType" << 1 << 2 << "4색";
    QTest::newRow("lamp type LSU 1, English") << Lc3L << en << "gtvHLSUType" << 1 << 2 << "4 Color";
    QTest::newRow("lamp type LSU 2, English") << Lc3L << en << "gtvHLSUType" << 1 << 3 << "3 Color";
    // countdown timer status, direction NN (column 2): enabled, online, lamp error,
    // red, 30 s, RSSI 200; left turn all zero
    QTest::newRow("status enabled") << Lc4L << ko << "gtvCarTimerStatus" << 0 << 2 << "가능";
    QTest::newRow("status online") << Lc4L << en << "gtvCarTimerStatus" << 1 << 2 << "Online";
    QTest::newRow("status error") << Lc4L << ko << "gtvCarTimerStatus" << 2 << 2 << "램프오류";
    QTest::newRow("status lamp") << Lc4L << ko << "gtvCarTimerStatus" << 3 << 2 << "적색";
    QTest::newRow("status remaining") << Lc4L << ko << "gtvCarTimerStatus" << 4 << 2 << "30";
    QTest::newRow("status RSSI") << Lc4L << ko << "gtvCarTimerStatus" << 5 << 2 << "200";
    QTest::newRow("status left disabled") << Lc4L << ko << "gtvCarTimerStatus" << 6 << 2 << "불가능";
    QTest::newRow("status left no lamp") << Lc4L << en << "gtvCarTimerStatus" << 9 << 2 << "None";
}

void TransferWindowSafeTest::cellTexts()
{
    QFETCH(int, lc);
    QFETCH(int, language);
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    TsiLangDispatcher::instance()->SetActiveLanguage(language);
    auto w = Window(lc);
    TTransferBuffers &b = w->Executor().Buffers;
    if (grid == QLatin1String("gtvHStartup")) {
        w->ShowTab(ttStartUpCode);
    } else if (grid == QLatin1String("gtvHDtrConfig")) {
        w->ShowTab(ttDtrConfig);
    } else if (grid == QLatin1String("gtvHLSUType")) {
        w->ShowTab(ttInOutPed);
    } else if (grid == QLatin1String("gtvLInOutPed")) {
        b.LInOutPed = Block(119, {{0, "1521000000000052070901"}});
        w->UploadedKinds().Kinds.insert(QStringLiteral("InOutPed"));
        w->DisplayLSide(ttInOutPed);
    } else {
        b.LCarTimerStatus = Block(b.LCarTimerStatus.size(), {{0, "0b011ec8"}});
        w->UploadedKinds().Kinds.insert(QStringLiteral("CurrStatus"));
        w->DisplayLSide(ttCarTimer);
    }
    auto *g = w->findChild<QAbstractItemView *>(grid);
    QVERIFY(g && row < g->model()->rowCount() && column < g->model()->columnCount());
    if (grid == QLatin1String("gtvHLSUType")) {
        // the lamp-type row holds the text its list shows
        QCOMPARE(GridCellText(g, row, column), text);
        return;
    }
    const QModelIndex index = g->model()->index(row, column);
    auto *delegate = qobject_cast<TTransferTextDelegate *>(g->itemDelegateForIndex(index));
    QVERIFY(delegate);
    QCOMPARE(delegate->CellText(index), text);
}

QTEST_MAIN(TransferWindowSafeTest)
#include "tst_transfer_window_safe.moc"

// The uploads of the controller database window against the simulated centre
// server: an all-upload fills every controller-side buffer with the controller's
// stored bytes and shows them, the option-board kinds run through their own
// actions, and a fault on one frame fails only its run, leaves that kind's
// controller side blank and keeps it out of the record of uploaded kinds.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "GridCellText.h"
#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {
const QString kDb = QStringLiteral("transfer_upload_all");
QByteArray Counting(int length, int start)
{
    QByteArray a(length, 0);
    for (int i = 0; i < length; ++i)
        a[i] = char((start + i * 7) & 0xFF);
    return a;
}

QString Cell(QTableView *g, int r, int c) { return GridCellText(g, r, c); }

// The all-upload's rows by caption: 2 success, 3 failure.
QMap<QString, int> PanelRows(TfrmTCDV_C_DBUpDn &w)
{
    QMap<QString, int> rows;
    if (w.AllExecutorPanelForTest())
        for (TItemPanel *item : w.AllExecutorPanelForTest()->Items())
            rows.insert(item->Caption()->text(), item->ResultImageIndexForTest());
    return rows;
}
} // namespace

class TransferUploadAllTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void allUpload_data();
    void allUpload();
    void optionBoard();
    void faults_data();
    void faults();
    void dayPlanNoneTicked();

private:
    // Every block an upload reads stored in the simulator, distinct per block.
    void Seed(int lc);
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window(int lc);

    TRcSimConsole F;
};

void TransferUploadAllTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
}

void TransferUploadAllTest::cleanupTestCase()
{
    F.Close();
}

void TransferUploadAllTest::init() { F.Sim->clearFailure(); }

void TransferUploadAllTest::Seed(int lc)
{
    const TLcTypeEx type = F.Store->controllerType(lc);
    int start = 1;
    for (const char *name : {"StartUpCode", "Clock", "SignalMap", "FlashMap", "Detector", "DayPlan", "HoliDayPlan",
                             "FunctionTable", "InOutPed", "ConflictMap", "VMSSchds", "CarTimerStatus"}) {
        const QString n = QString::fromLatin1(name);
        QVERIFY(F.Store->setBlock(lc, n, Counting(rcsim::ControllerDb::blockSize(n, type), start += 13)));
    }
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("WeekPlan"), QByteArray::fromHex("01020304050607")));
    // conflict map: row 0 has lamp 1 only (bit 6 of byte 0)
    QByteArray conflict(128, 0);
    conflict[0] = char(0x40);
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("ConflictMap"), conflict));
    // output map: direction 0's straight byte 0x23 shows 3 and 3
    QByteArray out = F.Store->block(lc, QStringLiteral("InOutPed"));
    out[1] = char(0x23);
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("InOutPed"), out));
    // spillback entry 2: direction 3, byte 0xA2
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("SpillBacks"), QByteArray::fromHex("00000000 03a2").leftJustified(16, '\0')));
    // the first VMS message carries index 5
    QByteArray vms(1024, 0);
    vms[2] = 5;
    vms.replace(16, 5, "HELLO");
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("VMSMsgs"), vms));
    // countdown timer EE (direction 2): state 0x05
    QByteArray timer(32, 0);
    timer[1] = 0x05;
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("CarTimer"), timer));
    // current status of direction 2: straight 0x17, lamp 2, 30 s, RSSI 200
    QByteArray status(128, 0);
    status.replace(8, 4, QByteArray::fromHex("17021ec8"));
    QVERIFY(F.Store->setBlock(lc, QStringLiteral("CarTimerStatus"), status));
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferUploadAllTest::Window(int lc)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0; // the all-run's pause between buttons is not checked here
    w->show();
    w->SetTCDV_ID(lc);
    return w;
}

void TransferUploadAllTest::allUpload_data()
{
    QTest::addColumn<int>("lc");
    QTest::newRow("2004") << Lc2004;
    QTest::newRow("2010 three-lamp") << Lc3L;
    QTest::newRow("2010 four-lamp") << Lc4L;
}

void TransferUploadAllTest::allUpload()
{
    QFETCH(int, lc);
    Seed(lc);
    if (QTest::currentTestFailed())
        return;
    auto w = Window(lc);
    const TLcTypeEx type = w->LCType();
    const bool is2004 = type == lct2004;
    w->actAllUploadExecute();
    const TTransferBuffers &b = w->Executor().Buffers;
    const auto stored = [&](const char *name) { return F.Store->block(lc, QString::fromLatin1(name)); };
    COMPARE_BLOCK(is2004 ? b.LStartUpCode_2004 : b.LStartUpCode_2010, stored("StartUpCode"));
    COMPARE_BLOCK(b.LClock, stored("Clock"));
    COMPARE_BLOCK(is2004 ? b.LSignalMap_2004 : b.LSignalMap_2010, stored("SignalMap"));
    COMPARE_BLOCK(is2004 ? b.LFlashMap_2004 : b.LFlashMap_2010, stored("FlashMap"));
    if (is2004) {
        COMPARE_BLOCK(b.LDetector.left(224), stored("Detector").left(224));
        COMPARE_BLOCK(b.LDetector.mid(224), QByteArray(224, 0));
    } else {
        COMPARE_BLOCK(b.LDetector, stored("Detector"));
    }
    COMPARE_BLOCK(b.LDayPlan, stored("DayPlan"));
    COMPARE_BLOCK(b.LWeekPlan, stored("WeekPlan"));
    COMPARE_BLOCK(b.LHoliDayPlan, stored("HoliDayPlan"));
    COMPARE_BLOCK(b.LFunctionTable, stored("FunctionTable"));
    if (!is2004) {
        COMPARE_BLOCK(b.LInOutPed, stored("InOutPed"));
        COMPARE_BLOCK(b.LConflictMap, stored("ConflictMap"));
    }
    // the option-board kinds are not part of the all-upload
    COMPARE_BLOCK(b.LCarTimer, QByteArray(32, 0));
    COMPARE_BLOCK(b.LSpillBacks, QByteArray(16, 0));

    // every run succeeded and the record names each kind
    const QMap<QString, int> rows = PanelRows(*w);
    QVERIFY(!rows.isEmpty());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QVERIFY2(it.value() == 2, qPrintable(it.key()));
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 0);
    const TUploadedKinds &u = w->UploadedKinds();
    QStringList kinds{"Startup", "Clock", "SignalMap", "FlashMap", "DtrConfig", "DayPlan", "WeekPlan", "HolidayPlan",
                      "ReservePlan"};
    if (!is2004)
        kinds << "InOutPed" << "ConflictMap";
    for (const QString &k : kinds)
        QVERIFY2(u.Has(k), qPrintable(k));
    QCOMPARE(u.SignalMapClasses.size(), is2004 ? 2 : 7);
    QCOMPARE(u.DayPlans, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // shown: week plan, clock, output map and conflict map
    for (int d = 1; d <= 7; ++d)
        QCOMPARE(w->Label(QStringLiteral("lblLWeekPlan%1").arg(d))->text(), QString::number(d));
    QVERIFY(!w->Label(QStringLiteral("lblLDateTime"))->text().isEmpty());
    if (!is2004) {
        QTableView *out = w->KitGrid(QStringLiteral("gtvLInOutPed"));
        QCOMPARE(Cell(out, 4, 2), QStringLiteral("3"));
        QCOMPARE(Cell(out, 5, 2), QStringLiteral("3"));
        QTableView *conflict = w->KitGrid(QStringLiteral("gtvLConflictMap"));
        QCOMPARE(Cell(conflict, 0, 4), QStringLiteral("1")); // lamp 1 of row 0
        QCOMPARE(Cell(conflict, 0, 5), QStringLiteral("0"));
        QCOMPARE(Cell(conflict, 0, 3), QString()); // the diagonal stays as it was
        QCOMPARE(Cell(conflict, 5, 4), QString()); // the lower triangle too
        // row 22, the pedestrian extension of direction 0: high nibble of byte 112
        const QString ext = QString::number(quint8(stored("InOutPed").at(112)) >> 4);
        QCOMPARE(Cell(out, 22, 2), ext);
        // a failed output-map upload empties every value row, row 22 included
        F.Sim->setFailure(rcsim::FailMode::WrongOpcode, rcsim::PortScope::Control, 0, 1);
        w->Action(QStringLiteral("actUpLoadInOutPed"))->trigger();
        F.Sim->clearFailure();
        QVERIFY(!w->UploadedKinds().Has(QStringLiteral("InOutPed")));
        for (int r = 0; r <= 22; ++r)
            for (int d = 0; d < 10; ++d)
                QVERIFY2(Cell(out, r, d + 2).isEmpty(), qPrintable(QStringLiteral("row %1").arg(r)));
        QVERIFY(Cell(w->KitGrid(QStringLiteral("gtvLLSUType")), 1, 2).isEmpty());
        QVERIFY(!Cell(out, 22, 1).isEmpty()); // the labels stay
    }

    // a new controller forgets every upload
    w->SetTCDV_ID(is2004 ? Lc3L : Lc2004);
    QVERIFY(w->UploadedKinds().Kinds.isEmpty());
    QVERIFY(w->UploadedKinds().DayPlans.isEmpty());
    QCOMPARE(w->Label(QStringLiteral("lblLWeekPlan1"))->text(), QString());
}

void TransferUploadAllTest::optionBoard()
{
    Seed(Lc3L);
    if (QTest::currentTestFailed())
        return;
    auto w = Window(Lc3L);
    for (const char *action : {"actUpTFDTEx", "actUpVMSMsg", "actUpVMSSchd", "actUpCarTimer", "actUpCurrStatus"}) {
        QAction *a = w->Action(QString::fromLatin1(action));
        QVERIFY2(a, action);
        a->trigger();
    }
    const TTransferBuffers &b = w->Executor().Buffers;
    COMPARE_BLOCK(b.LSpillBacks, F.Store->block(Lc3L, QStringLiteral("SpillBacks")));
    COMPARE_BLOCK(b.LVMSMsgs, F.Store->block(Lc3L, QStringLiteral("VMSMsgs")));
    COMPARE_BLOCK(b.LVMSSchds, F.Store->block(Lc3L, QStringLiteral("VMSSchds")));
    COMPARE_BLOCK(b.LCarTimer, F.Store->block(Lc3L, QStringLiteral("CarTimer")));
    COMPARE_BLOCK(b.LCarTimerStatus, F.Store->block(Lc3L, QStringLiteral("CarTimerStatus")));
    for (const char *kind : {"SpillBack", "VMSMsg", "VMSSchd", "CarTimer", "CurrStatus"})
        QVERIFY2(w->UploadedKinds().Has(QString::fromLatin1(kind)), kind);

    // spillback: Dir 3, main ring 1 phase 2, sub ring 2 phase 2
    QTableView *spill = w->KitGrid(QStringLiteral("gtvLTFDTEx"));
    QCOMPARE(GridRowCount(spill), 8);
    QCOMPARE((QStringList{Cell(spill, 2, 0), Cell(spill, 2, 1), Cell(spill, 2, 2), Cell(spill, 2, 3), Cell(spill, 2, 4)}),
             (QStringList{"3", "1", "2", "2", "2"}));
    QCOMPARE(Cell(spill, 0, 0), QString());
    // the message with index 5 is in row 4, though it came in the first frame
    QTableView *msg = w->KitGrid(QStringLiteral("gtvLVMSMsg"));
    QCOMPARE(Cell(msg, 4, 0), QStringLiteral("HELLO"));
    QCOMPARE(Cell(msg, 0, 0), QString());
    // countdown timer EE: state 0x05 shows 1, 0, 1, 0
    QTableView *timer = w->KitGrid(QStringLiteral("gtvLCarTimer"));
    QCOMPARE((QStringList{Cell(timer, 0, 3), Cell(timer, 1, 3), Cell(timer, 2, 3), Cell(timer, 3, 3)}),
             (QStringList{"1", "0", "1", "0"}));
    // current status of EE: enable, normal, state 5, lamp 2, 30 s, RSSI 200
    auto *status = w->findChild<QAbstractItemView *>(QStringLiteral("gtvCarTimerStatus"));
    QVERIFY(status);
    QCOMPARE(GridRowCount(status), 12);
    QStringList ee;
    for (int r = 0; r < 6; ++r)
        ee << GridCellText(status, r, 3);
    QCOMPARE(ee, (QStringList{"1", "1", "5", "2", "30", "200"}));
    QCOMPARE(GridCellText(status, 6, 0), QStringLiteral("LEFT-TURN"));
}

// Each fault hits one frame of one run of the 2010 three-lamp controller's
// all-upload: start-up code (the first request), ring B of plan class 3 (requests
// 2, 3 are class 1, ..., 7 is class 3 ring B) and the second half of day plan 3
// (start-up 1, clock 1, signal map 14, flash map 1, detectors 2, then day plans).
void TransferUploadAllTest::faults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("kind");
    using F = rcsim::FailMode;
    QTest::newRow("start-up code, wrong opcode") << int(F::WrongOpcode) << 0 << "Startup";
    QTest::newRow("signal map class 3 ring B, short data") << int(F::ShortData) << 7 << "SignalMap";
    QTest::newRow("day plan 3 part 2, oversized data") << int(F::OversizedData) << 24 << "DayPlan";
    QTest::newRow("weekly plan, wrong opcode") << int(F::WrongOpcode) << 39 << "WeekPlan";
}

void TransferUploadAllTest::faults()
{
    QFETCH(int, mode);
    QFETCH(int, skip);
    QFETCH(QString, kind);
    Seed(Lc3L);
    if (QTest::currentTestFailed())
        return;
    auto w = Window(Lc3L);
    F.Sim->setFailure(rcsim::FailMode(mode), rcsim::PortScope::Control, skip, 1);
    w->actAllUploadExecute();
    F.Sim->clearFailure();

    const QMap<QString, int> rows = PanelRows(*w);
    QStringList failed;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.value() != 2)
            failed << it.key();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 1);

    const TTransferBuffers &b = w->Executor().Buffers;
    const TUploadedKinds &u = w->UploadedKinds();
    const auto stored = [&](const char *name) { return F.Store->block(Lc3L, QString::fromLatin1(name)); };
    if (kind == QLatin1String("Startup")) {
        QVERIFY(failed.first().contains(QStringLiteral("Startup")));
        QVERIFY(!u.Has(kind));
        COMPARE_BLOCK(b.LStartUpCode_2010, QByteArray(25, 0));
        QTableView *g = w->KitGrid(QStringLiteral("gtvLStartup"));
        QCOMPARE(GridRowCount(g), 39);
        for (int r = 0; r < GridRowCount(g); ++r)
            QCOMPARE(Cell(g, r, 2), QString());
        QVERIFY(u.Has(QStringLiteral("Clock")));
    } else if (kind == QLatin1String("SignalMap")) {
        QVERIFY(failed.first().contains(QStringLiteral("Signal-map")));
        QCOMPARE(u.SignalMapClasses, (QSet<int>{1, 2, 4, 5, 6, 7}));
        // the accepted ring A of class 3 is filed all the same; ring B stays zero
        const QByteArray expected = stored("SignalMap").replace(2 * SignalMapImageSize + SignalRingSize,
                                                               SignalRingSize, QByteArray(SignalRingSize, 0));
        COMPARE_BLOCK(b.LSignalMap_2010, expected);
    } else if (kind == QLatin1String("DayPlan")) {
        QVERIFY(failed.first().contains(QStringLiteral("Day Plan")));
        QVERIFY(!u.Has(kind));
        QVERIFY(u.DayPlans.isEmpty());
        // the halves accepted before the oversized reply, which ends the exchange,
        // are filed; the second half of plan 3 and those after it stay zero
        const int failedAt = DayPlanPartOffset(3, 1);
        const QByteArray expected = stored("DayPlan").left(failedAt) + QByteArray(DayPlanSize - failedAt, 0);
        COMPARE_BLOCK(b.LDayPlan, expected);
    } else {
        QVERIFY(failed.first().contains(QStringLiteral("Weekly")));
        QVERIFY(!u.Has(kind));
        COMPARE_BLOCK(b.LWeekPlan, QByteArray(7, 0));
        QCOMPARE(w->Label(QStringLiteral("lblLWeekPlan1"))->text(), QString());
        // the holiday plan of the same tab came through
        QVERIFY(u.Has(QStringLiteral("HolidayPlan")));
        COMPARE_BLOCK(b.LHoliDayPlan, stored("HoliDayPlan"));
    }
}

// No day plan ticked: the information box, nothing sent, the buffer untouched.
void TransferUploadAllTest::dayPlanNoneTicked()
{
    auto w = Window(Lc3L);
    w->Executor().Buffers.LDayPlan.fill(char(0x11));
    for (QCheckBox *c : w->DayPlanChecks())
        c->setChecked(false);
    ScriptedMsgDlg boxes;
    const int errors = F.Store->protocolErrors().size();
    w->Action(QStringLiteral("actUpLoadDayPlan"))->trigger();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Select Day Plan #"));
    QCOMPARE(boxes.last().caption, QStringLiteral("Select Confirm"));
    QCOMPARE(int(boxes.last().kind), int(mkInformation));
    COMPARE_BLOCK(w->Executor().Buffers.LDayPlan, QByteArray(DayPlanSize, char(0x11)));
    QCOMPARE(F.Store->protocolErrors().size(), errors);
    QVERIFY(!w->UploadedKinds().Has(QStringLiteral("DayPlan")));
}

QTEST_MAIN(TransferUploadAllTest)
#include "tst_transfer_upload_all.moc"

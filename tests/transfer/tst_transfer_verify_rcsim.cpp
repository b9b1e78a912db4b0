// Verification in the controller database window against the simulated centre
// server: the controller's store holds the centre copy of a kind with one byte
// altered; after the kind's upload and verify exactly that row, label, holiday or
// countdown-timer cell is marked in both grids with the mismatch message. Holidays
// are compared by date, and an all-upload followed by an all-verify counts the
// kinds that differ.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "VerifyMarks.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "transfer/TransferActions.h"
#include "transfer/TransferVerify.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

Q_DECLARE_METATYPE(TVerifyKind)

namespace {
const QString kDb = QStringLiteral("transfer_verify_rcsim");
constexpr int kLc = Lc4L;

QByteArray Centre(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    switch (kind) {
    case vkStartup: return w.HStartUpCode;
    case vkSignalMap: return w.HSignalMap;
    case vkFlashMap: return w.HFlashMap;
    case vkDetector: return w.HDetector;
    case vkDayPlan: return w.HDayPlan;
    case vkWeekPlan: return w.HWeekPlan;
    case vkHoliday: return w.HHoliDayPlan;
    case vkReservation: return w.HFunctionTable;
    case vkInOutPed: return w.HInOutPed;
    case vkConflictMap: return w.HConflictMap;
    case vkCarTimer: return w.HCarTimer;
    default: return {};
    }
}

// The copy a controller keeps of the centre's block: the block as the centre
// reader packs it (an empty day-plan half keeps its header 0).
QByteArray ControllerCopy(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind) { return Centre(w, kind); }

// The first holiday entry with a date, -1 when there is none.
int FirstHoliday(const QByteArray &block, bool used)
{
    for (int i = 0; i < HolidayEntries; ++i)
        if ((block.at(i * 3) != 0) == used)
            return i;
    return -1;
}
} // namespace

class TransferVerifyRcsimTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void oneByte_data();
    void oneByte();
    void holidays();
    void allUploadAllVerify();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window();
    // The centre copy of every kind stored in the simulator.
    void StoreCentre(TfrmTCDV_C_DBUpDn &w);
    // Uploads the kind and verifies it by its actions; the one message shown.
    TMsgDlgRequest UploadVerify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind);

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
};

void TransferVerifyRcsimTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    FMsg->setDefaultAnswerForTest(mrYes);
}

void TransferVerifyRcsimTest::cleanupTestCase()
{
    delete FMsg;
    F.Close();
}

void TransferVerifyRcsimTest::init()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferVerifyRcsimTest::Window()
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0; // the all-run's pause between buttons is not checked here
    w->show();
    w->SetTCDV_ID(kLc);
    return w;
}

void TransferVerifyRcsimTest::StoreCentre(TfrmTCDV_C_DBUpDn &w)
{
    for (const TVerifySpec &spec : VerifyKinds()) {
        const QString name = StoreName(spec.Kind);
        if (name.isEmpty())
            continue;
        w.ShowTab(spec.Tab); // the centre copy is read when its tab shows
        const QByteArray centre = Centre(w, spec.Kind);
        QCOMPARE(centre.size(), rcsim::ControllerDb::blockSize(name, w.LCType()));
        QVERIFY2(F.Store->setBlock(kLc, name, ControllerCopy(w, spec.Kind)), qPrintable(name));
    }
}

TMsgDlgRequest TransferVerifyRcsimTest::UploadVerify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    w.ShowTab(VerifyKindSpec(kind).Tab);
    QAction *up = w.Action(UploadAction(kind));
    QAction *verify = w.Action(VerifyKindSpec(kind).Action);
    if (!up || !verify)
        return {};
    FMsg->clear();
    up->trigger();
    FMsg->clear();
    verify->trigger();
    return FMsg->count() == 1 ? FMsg->last() : TMsgDlgRequest();
}

// One byte altered in the controller's copy of a kind; the marks expected on each
// side. The first detector channel in use is found in the centre copy (at -1).
void TransferVerifyRcsimTest::oneByte_data()
{
    QTest::addColumn<TVerifyKind>("kind");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("message");
    QTest::newRow("day plan 1 step 3")
        << vkDayPlan << DayPlanEntryOffset(1, 3) << 0x01 << QStringList{"DayPlan:2"} << "일계획이 일치하지 않습니다.";
    QTest::newRow("signal map ring B alone")
        << vkSignalMap << SignalStepOffset(1, 2, 5) + 17 << 0x01 << QStringList{"RingB:4"}
        << "일반제 시그널맵이 일치하지 않습니다.";
    QTest::newRow("flash map vehicle output 2")
        << vkFlashMap << 2 << 0x10 << QStringList{"VEH2"} << "플래시 맵이 일치하지 않습니다.";
    QTest::newRow("weekly plan wednesday")
        << vkWeekPlan << 2 << 0x01 << QStringList{"WeekPlan3"} << "주간 계획이 일치하지 않습니다.";
    QTest::newRow("detector first in use") << vkDetector << -1 << 0x01 << QStringList{}
                                           << "검지기 구성이 일치하지 않습니다.";
    QTest::newRow("output map direction 2")
        << vkInOutPed << 2 * 11 << 0x01 << QStringList{"InOutPed:0"} << "방향별 출력맵이 일치하지 않습니다.";
    QTest::newRow("conflict map row 0 lamp 1")
        << vkConflictMap << 0 << 0x40 << QStringList{"ConflictMap:0"} << "모순맵 테이블이 일치하지 않습니다.";
    QTest::newRow("countdown timer straight 3 wireless")
        << vkCarTimer << 2 << 0x02 << QStringList{"cell:18"} << "사용여부가 일치하지 않습니다.";
}

void TransferVerifyRcsimTest::oneByte()
{
    QFETCH(TVerifyKind, kind);
    QFETCH(int, at);
    QFETCH(int, mask);
    QFETCH(QStringList, marks);
    QFETCH(QString, message);
    auto w = Window();
    StoreCentre(*w);
    if (QTest::currentTestFailed())
        return;
    const QString name = StoreName(kind);
    w->ShowTab(VerifyKindSpec(kind).Tab);
    const QByteArray centre = ControllerCopy(*w, kind);
    if (at == -1) {
        for (int ch = 0; ch < DetectorChannels && at < 0; ++ch)
            if (centre.at(ch * DetectorEntrySize + 4) != 0)
                at = ch * DetectorEntrySize + 5, marks = {QStringLiteral("DtrConfig:%1").arg(ch)};
        QVERIFY(at >= 0);
    }

    // the centre copy unaltered: a match
    TMsgDlgRequest box = UploadVerify(*w, kind);
    QCOMPARE(box.kind, mkInformation);
    QCOMPARE(box.caption, QStringLiteral("검증 확인"));
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), QStringList());

    QVERIFY(F.Store->setBlock(kLc, name, Flip(centre, at, mask)));
    box = UploadVerify(*w, kind);
    QCOMPARE(box.text, message);
    QCOMPARE(box.kind, mkWarning);
    for (const QChar side : {QLatin1Char('H'), QLatin1Char('L')})
        QCOMPARE(Marks(*w, kind, side), marks);
}

// Holidays by date: the centre's entries in another order match; an entry only the
// controller holds is marked at its position in both grids.
void TransferVerifyRcsimTest::holidays()
{
    auto w = Window();
    StoreCentre(*w);
    if (QTest::currentTestFailed())
        return;
    const QByteArray centre = w->HHoliDayPlan;
    const int used = FirstHoliday(centre, true);
    const int free = FirstHoliday(centre, false);
    QVERIFY(used >= 0 && free >= 0);

    // the first holiday moved to the first free position
    QByteArray moved = centre;
    moved.replace(free * 3, 3, centre.mid(used * 3, 3));
    moved.replace(used * 3, 3, QByteArray(3, 0));
    QVERIFY(F.Store->setBlock(kLc, QStringLiteral("HoliDayPlan"), moved));
    TMsgDlgRequest box = UploadVerify(*w, vkHoliday);
    QCOMPARE(box.kind, mkInformation);
    QCOMPARE(Marks(*w, vkHoliday, QLatin1Char('H')), QStringList());

    // 15 August, plan 3, only in the controller
    QByteArray extra = centre;
    extra.replace(free * 3, 3, QByteArray::fromHex("080f03"));
    QVERIFY(F.Store->setBlock(kLc, QStringLiteral("HoliDayPlan"), extra));
    box = UploadVerify(*w, vkHoliday);
    QCOMPARE(box.text, QStringLiteral("특수일 계획이 일치하지 않습니다."));
    QCOMPARE(box.kind, mkWarning);
    const QStringList marked{QStringLiteral("holiday:%1").arg(free + 1)};
    QCOMPARE(Marks(*w, vkHoliday, QLatin1Char('H')), marked);
    QCOMPARE(Marks(*w, vkHoliday, QLatin1Char('L')), marked);
}

// An all-upload then an all-verify: the verify's fail count is the number of kinds
// altered in the controller.
void TransferVerifyRcsimTest::allUploadAllVerify()
{
    auto w = Window();
    StoreCentre(*w);
    if (QTest::currentTestFailed())
        return;
    const auto allUpload = [&w]() {
        w->actAllUploadExecute();
        for (TItemPanel *item : w->AllExecutorPanelForTest()->Items())
            QVERIFY2(item->ResultImageIndexForTest() == 2, qPrintable(item->Caption()->text()));
        QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 0);
    };
    allUpload();
    w->actAllExecutorExecute(4);
    // an equal copy verifies equal in every row, day plans included
    const int before = w->AllExecutorPanelForTest()->FailCount();
    QCOMPARE(before, 0);

    const struct {
        TVerifyKind kind;
        int at;
        int mask;
    } altered[] = {{vkWeekPlan, 0, 0x01}, {vkFlashMap, 2, 0x10}, {vkInOutPed, 2 * 11, 0x01}};
    for (const auto &a : altered)
        QVERIFY(F.Store->setBlock(kLc, StoreName(a.kind), Flip(ControllerCopy(*w, a.kind), a.at, a.mask)));
    allUpload();
    w->actAllExecutorExecute(4);
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), before + 3);
}

QTEST_MAIN(TransferVerifyRcsimTest)
#include "tst_transfer_verify_rcsim.moc"

// A verify never says "match" for what was never read from the controller: the
// four-lamp controller's window against the simulated centre server, whose store
// holds the centre's own data. Every verify kind, each signal-map plan class and a
// day plan other than the one uploaded: refused with the not-read message before
// any upload and after an upload of another class, plan or kind, the controller
// side blank; matching after its own upload, an uploaded empty plan shown as its
// zeros. The all-verify fails the row of every kind not read and asks nothing.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <memory>

#include "GridCellText.h"
#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "VerifyMarks.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/TransferVerify.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

Q_DECLARE_METATYPE(TVerifyKind)

namespace {

const QString kDb = QStringLiteral("transfer_not_read");
const QString kNotRead = QStringLiteral(
    ": 제어기에서 읽지 않았습니다. 제어기를 선택한 뒤 업로드하지 않은 자료는 검증할 수 없습니다. 먼저 업로드하십시오.");

// The texts a kind's controller side shows as values (its label columns, the
// compare columns and the holiday row's caption left out): empty when blank.
QStringList ControllerValues(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    QStringList values;
    const auto label = [&](const QString &name) {
        if (QLabel *l = w.Label(name); l && !l->isHidden() && !l->text().isEmpty())
            values << name + QLatin1Char('=') + l->text();
    };
    if (kind == vkFlashMap) {
        for (int n = 1; n <= 16; ++n) {
            label(QStringLiteral("lblLVEH%1").arg(n));
            label(QStringLiteral("lblLPED%1").arg(n));
        }
        label(QStringLiteral("lblLFL"));
        label(QStringLiteral("lblLVL"));
        return values;
    }
    if (kind == vkWeekPlan) {
        for (int d = 1; d <= 7; ++d)
            label(QStringLiteral("lblLWeekPlan%1").arg(d));
        return values;
    }
    QList<TVerifyGrid> pairs = VerifyKindSpec(kind).Grids;
    if (kind == vkHoliday)
        pairs = {{QStringLiteral("HolyDayPlan"), 31, -1}};
    if (kind == vkCarTimer)
        pairs = {{QStringLiteral("CarTimer"), 34, -1}};
    for (const TVerifyGrid &pair : pairs) {
        // the label columns of each pair
        int labels = 0;
        if (pair.Pair == QLatin1String("Startup") || pair.Pair == QLatin1String("InOutPed")
            || pair.Pair == QLatin1String("LSUType") || pair.Pair == QLatin1String("CarTimer"))
            labels = 2;
        else if (pair.Pair == QLatin1String("DtrConfig") || pair.Pair == QLatin1String("HolyDayPlan"))
            labels = 1;
        else if (pair.Pair == QLatin1String("ConflictMap"))
            labels = 3;
        QTableView *g = w.KitGrid(QStringLiteral("gtvL") + pair.Pair);
        if (!g)
            continue;
        // the LSU-type grid's first row numbers the LSUs
        for (int r = pair.Pair == QLatin1String("LSUType") ? 1 : 0; r < GridRowCount(g); ++r)
            for (int c = labels; c < g->model()->columnCount(); ++c)
                if (c != pair.CompareColumn && !GridCellText(g, r, c).isEmpty())
                    values << QStringLiteral("%1[%2,%3]=%4").arg(pair.Pair).arg(r).arg(c).arg(GridCellText(g, r, c));
        if (pair.Pair == QLatin1String("HolyDayPlan"))
            for (int c = 1; c < g->model()->columnCount(); ++c)
                if (const QString h = g->model()->headerData(c, Qt::Horizontal).toString(); !h.isEmpty())
                    values << QStringLiteral("holiday header %1=%2").arg(c).arg(h);
    }
    return values;
}

QString OwnUpload(TVerifyKind kind)
{
    switch (kind) {
    case vkSpillBack:
        return QStringLiteral("actUpTFDTEx");
    case vkVMSMsg:
        return QStringLiteral("actUpVMSMsg");
    case vkVMSSchd:
        return QStringLiteral("actUpVMSSchd");
    default:
        return UploadAction(kind);
    }
}

// The captions of the all-run rows that succeeded.
QStringList SucceededRows(TfrmTCDV_C_DBUpDn &w)
{
    QStringList rows;
    if (w.AllExecutorPanelForTest())
        for (TItemPanel *item : w.AllExecutorPanelForTest()->Items())
            if (item->ResultImageIndexForTest() == 2)
                rows << item->Caption()->text();
    return rows;
}

} // namespace

class TransferNotReadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void refusedUntilRead_data();
    void refusedUntilRead();
    void englishMessage();
    void allVerifyFailsWhatWasNotRead();

private:
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Window();
    // Runs the verify of a kind by its action: the one message box.
    TMsgDlgRequest Verify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind);
    // Shows plan class / day plan `item` of a kind.
    void Choose(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, int item);

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
};

void TransferNotReadTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    FMsg->setDefaultAnswerForTest(mrYes);
    // the time plans of the group's day plan 2 for this controller too
    QSqlQuery q(DM->Con());
    QVERIFY2(q.exec(QStringLiteral(
                 "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, "
                 "INT_ASPLIT3, INT_ASPLIT4, INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, INT_BSPLIT1, "
                 "INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8, "
                 "INT_OFFSET) SELECT 903, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, "
                 "INT_ASPLIT4, INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, INT_BSPLIT1, INT_BSPLIT2, "
                 "INT_BSPLIT3, INT_BSPLIT4, INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8, INT_OFFSET "
                 "FROM SCS_M_INTTPLAN WHERE INT_LCNO = 901 AND INT_TPLAN = 2")),
             qPrintable(q.lastError().text()));
    // the controller's store holds what the centre holds, block by block
    auto w = Window();
    for (int tab : {ttStartUpCode, ttSignalMap, ttFlashMap, ttDtrConfig, ttDayPlan, ttWeekHolyDayPlan, ttFnTable,
                    ttInOutPed, ttConflictMap, ttVMSMsg, ttCarTimer})
        w->ShowTab(TTransferTab(tab));
    const QList<std::pair<QString, QByteArray>> blocks = {
        {QStringLiteral("StartUpCode"), w->HStartUpCode},     {QStringLiteral("SignalMap"), w->HSignalMap},
        {QStringLiteral("FlashMap"), w->HFlashMap},           {QStringLiteral("Detector"), w->HDetector},
        {QStringLiteral("SpillBacks"), w->HSpillBacks},       {QStringLiteral("DayPlan"), w->HDayPlan},
        {QStringLiteral("WeekPlan"), w->HWeekPlan},           {QStringLiteral("HoliDayPlan"), w->HHoliDayPlan},
        {QStringLiteral("FunctionTable"), w->HFunctionTable}, {QStringLiteral("InOutPed"), w->HInOutPed},
        {QStringLiteral("ConflictMap"), w->HConflictMap},     {QStringLiteral("VMSMsgs"), w->HVMSMsgs},
        {QStringLiteral("VMSSchds"), w->HVMSSchds},           {QStringLiteral("CarTimer"), w->HCarTimer},
    };
    for (const auto &[name, block] : blocks)
        QVERIFY2(F.Store->setBlock(Lc4L, name, block), qPrintable(name));
    // plan 4 of the group is empty, plan 2 holds entries; class 4 of the signal
    // map holds steps, class 2 none
    COMPARE_BLOCK(w->HDayPlan.mid(DayPlanPartOffset(4, 0), DayPlanPlanSize), QByteArray(DayPlanPlanSize, 0));
    QVERIFY(w->HDayPlan.at(DayPlanEntryOffset(2, 2)) != 0);
    COMPARE_BLOCK(w->HSignalMap.mid(SignalMapImageSize, SignalMapImageSize), QByteArray(SignalMapImageSize, 0));
}

void TransferNotReadTest::cleanupTestCase()
{
    delete FMsg;
    F.Close();
}

void TransferNotReadTest::init()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
    FMsg->clear();
}

std::unique_ptr<TfrmTCDV_C_DBUpDn> TransferNotReadTest::Window()
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Executor().ShowProgress = false;
    w->WalkPauseMs = 0;
    w->show();
    w->SetTCDV_ID(Lc4L);
    return w;
}

TMsgDlgRequest TransferNotReadTest::Verify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    FMsg->clear();
    w.Action(VerifyKindSpec(kind).Action)->trigger();
    return FMsg->count() == 1 ? FMsg->last() : TMsgDlgRequest();
}

void TransferNotReadTest::Choose(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, int item)
{
    if (kind == vkSignalMap)
        w.GennType()->setCurrentIndex(item - 1);
    else if (kind == vkDayPlan)
        w.DayPlanSpinner()->setValue(item); // ticks that plan alone
}

void TransferNotReadTest::refusedUntilRead_data()
{
    QTest::addColumn<TVerifyKind>("kind");
    QTest::addColumn<int>("item"); // the plan class or day plan verified (0: none)
    QTest::addColumn<int>("other"); // the class or plan uploaded first, or the other kind
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("match");
    QTest::newRow("startup") << vkStartup << 0 << int(vkFlashMap) << "STARTUP 코드 검증"
                             << "STARTUP 코드가 일치합니다.";
    const QStringList classes{"일반제", "시차제#1", "시차제#2", "시차제#3", "시차제#4", "시차제#5", "보행맵"};
    for (int k = 1; k <= classes.size(); ++k)
        QTest::addRow("signal map %s", qPrintable(classes[k - 1]))
            << vkSignalMap << k << (k == 1 ? 2 : 1) << QStringLiteral("시그널맵 검증(%1)").arg(classes[k - 1])
            << QStringLiteral("%1 시그널맵이 일치합니다.").arg(classes[k - 1]);
    QTest::newRow("flash map") << vkFlashMap << 0 << int(vkStartup) << "플래시맵 검증"
                               << "플래시 맵이 일치합니다.";
    QTest::newRow("detectors") << vkDetector << 0 << int(vkSpillBack) << "검지기구성 검증"
                               << "검지기 구성이 일치합니다.";
    QTest::newRow("spillback") << vkSpillBack << 0 << int(vkDetector) << "검지기구성(Extended) 검증"
                               << "검지기 구성이 일치합니다.";
    // the case: plan 3 uploaded, plan 4 (empty at the centre) verified
    QTest::newRow("day plan 4 after plan 3") << vkDayPlan << 4 << 3 << "교차로 일계획 검증(일계획: #04)"
                                             << "일계획이 일치합니다.";
    QTest::newRow("day plan 2 after plan 1") << vkDayPlan << 2 << 1 << "교차로 일계획 검증(일계획: #02)"
                                             << "일계획이 일치합니다.";
    QTest::newRow("weekly plan") << vkWeekPlan << 0 << int(vkHoliday) << "주간 계획 검증"
                                 << "주간 계획이 일치합니다.";
    QTest::newRow("holidays") << vkHoliday << 0 << int(vkWeekPlan) << "특수일 계획 검증"
                              << "특수일 계획이 일치합니다.";
    QTest::newRow("reservations") << vkReservation << 0 << int(vkWeekPlan) << "예약제어 테이블 검증"
                                  << "예약계획이 일치합니다.";
    QTest::newRow("output map") << vkInOutPed << 0 << int(vkConflictMap) << "방향별 출력맵 검증"
                                << "방향별 출력맵이 일치합니다.";
    QTest::newRow("conflict map") << vkConflictMap << 0 << int(vkInOutPed) << "모순맵 검증"
                                  << "모순맵 테이블이 일치합니다.";
    QTest::newRow("VMS messages") << vkVMSMsg << 0 << int(vkVMSSchd) << "VMS 메시지 검증"
                                  << "VMS 메시지가 일치합니다.";
    QTest::newRow("VMS schedules") << vkVMSSchd << 0 << int(vkVMSMsg) << "VMS 스케줄 검증"
                                   << "VMS 스케줄이 일치합니다.";
    QTest::newRow("countdown timers") << vkCarTimer << 0 << int(vkStartup) << "사용여부 검증"
                                      << "사용여부가 일치합니다.";
}

void TransferNotReadTest::refusedUntilRead()
{
    QFETCH(TVerifyKind, kind);
    QFETCH(int, item);
    QFETCH(int, other);
    QFETCH(QString, caption);
    QFETCH(QString, match);
    auto w = Window();
    w->ShowTab(VerifyKindSpec(kind).Tab);
    Choose(*w, kind, item);
    const auto refused = [&](const char *when) {
        QCOMPARE(ControllerValues(*w, kind), QStringList());
        const TMsgDlgRequest box = Verify(*w, kind);
        QVERIFY2(box.text == caption + kNotRead, qPrintable(QStringLiteral("%1: %2").arg(when, box.text)));
        QCOMPARE(box.caption, QStringLiteral("검증 확인"));
        QCOMPARE(box.kind, mkWarning);
    };

    // before any upload
    refused("before any upload");
    if (QTest::currentTestFailed())
        return;

    // after an upload of another plan class, day plan or kind
    if (kind == vkSignalMap || kind == vkDayPlan) {
        Choose(*w, kind, other);
        w->Action(OwnUpload(kind))->trigger();
        Choose(*w, kind, item);
    } else {
        w->Action(OwnUpload(TVerifyKind(other)))->trigger();
    }
    refused("after another upload");
    if (QTest::currentTestFailed())
        return;

    // its own upload of the centre's data: a match
    w->Action(OwnUpload(kind))->trigger();
    QCOMPARE(Verify(*w, kind).text, match);
    QCOMPARE(FMsg->last().kind, mkInformation);
    if (kind == vkDayPlan && item == 4) {
        // the empty plan as read: header 0 and zero slots, shown as zeros
        QTableView *l = w->KitGrid(QStringLiteral("gtvLDayPlan"));
        QCOMPARE(GridRowCount(l), 16);
        for (int r = 0; r < 16; ++r) {
            QCOMPARE(GridCellText(l, r, 0), QString::number(r + 1));
            for (int c = 1; c <= 21; ++c)
                if (c != 17)
                    QCOMPARE(GridCellText(l, r, c), QStringLiteral("0"));
        }
    }
}

// The not-read message in the English console.
void TransferNotReadTest::englishMessage()
{
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
    auto w = Window();
    w->ShowTab(ttDayPlan);
    w->DayPlanSpinner()->setValue(4);
    const TMsgDlgRequest box = Verify(*w, vkDayPlan);
    QCOMPARE(box.text,
             QStringLiteral("Day Plan Validation(Day Plan: #04): not read from the controller. Data not "
                            "uploaded since the controller was chosen cannot be verified. Upload it first."));
    QCOMPARE(box.caption, QStringLiteral("Validation Confirm"));
}

// The general map and day plan 3 uploaded: the all-verify passes those two rows
// alone, every other class, plan and kind fails, nothing is asked.
void TransferNotReadTest::allVerifyFailsWhatWasNotRead()
{
    auto w = Window();
    w->ShowTab(ttSignalMap);
    w->Action(QStringLiteral("actUpLoadSignalMap"))->trigger();
    w->ShowTab(ttDayPlan);
    w->DayPlanSpinner()->setValue(3);
    w->Action(QStringLiteral("actUpLoadDayPlan"))->trigger();
    QCOMPARE(w->UploadedKinds().SignalMapClasses, QSet<int>{1});
    QCOMPARE(w->UploadedKinds().DayPlans, QSet<int>{3});
    FMsg->clear();
    w->actAllExecutorExecute(4);
    QCOMPARE(FMsg->count(), 0);
    QCOMPARE(SucceededRows(*w),
             (QStringList{QStringLiteral("시그널맵 검증(일반제)"), QStringLiteral("교차로 일계획 검증(일계획: #03)")}));
    // start-up, seven classes, flash map, detectors, ten plans, weekly plan,
    // holidays, reservations, output map, conflict map
    QCOMPARE(w->AllExecutorPanelForTest()->FailCount(), 1 + 7 + 1 + 1 + 10 + 1 + 1 + 1 + 1 + 1 - 2);
    w->WMAllExecutorClose();
}

QTEST_MAIN(TransferNotReadTest)
#include "tst_transfer_not_read.moc"

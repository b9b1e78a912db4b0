// The parameters-changed request of the controller database window and of the
// holiday download dialog, run by the console's own main window against the
// simulated centre server: the main window's confirmation, one exchange on the
// control port with target kind 3 (the server), target 0 and request 4 with no
// data, the result box of the accepted reply 5 and the operator event 13 with
// value 1, also for an operator whose grade leaves the main window's own menu
// action off. Declining the confirmation sends and logs nothing; a run in
// progress keeps the request from starting.
#include <QAction>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include "CheckDb.h"
#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "DescriptorsOnly.h"
#include "control/ControlWindows.h"
#include "core/windows/CoreWindows.h"
#include "history/HistoryWindows.h"
#include "intersection/IntersectionWindows.h"
#include "network/NetworkWindows.h"
#include "plans/PlansWindows.h"
#include "transfer/TransferWindows.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {

const QString kDb = QStringLiteral("transfer_params_changed");

} // namespace

class TransferParamsChangedTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fromTheTransferWindow_data();
    void fromTheTransferWindow();
    void fromTheHolidayDialog();
    void notDuringARun();

private:
    // The host requests the simulator received on its control port: kind, target,
    // opcode and data size of each.
    QList<QList<int>> HostRequests() const;
    int Events() const;
    // Presses the button `button` of `window` with the answer `answer` to the
    // confirmation.
    void Press(QWidget *window, const QString &button, int answer);

    TRcSimConsole F;
    ScriptedMsgDlg *FMsg = nullptr;
    TRecordingMapBridge FBridge;
    std::unique_ptr<TfrmMain> FMain;
};

void TransferParamsChangedTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FMsg = new ScriptedMsgDlg;
    // The main window's actions and menus of every library; its windows are not made.
    RegisterDescriptorsOnly({RegisterCoreWindows, RegisterControlWindows, RegisterIntersectionWindows,
                                 RegisterPlansWindows, RegisterTransferWindows, RegisterHistoryWindows,
                                 RegisterNetworkWindows});
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    // an operator of grade 2, for whom the main window's own menu action is off:
    // the windows' buttons still reach the request
    DM->G_APP_USER.Role = 2;
    FMain = std::make_unique<TfrmMain>(nullptr, &FBridge);
    FMain->show();
    QVERIFY(FMain->Action(QStringLiteral("actReqtParamsChanged")));
    QVERIFY(!FMain->Action(QStringLiteral("actReqtParamsChanged"))->isEnabled());
    QCOMPARE(FindService<IHostRequests>(nullptr), static_cast<IHostRequests *>(FMain.get()));
}

void TransferParamsChangedTest::cleanupTestCase()
{
    if (FMain) {
        FMsg->setDefaultAnswerForTest(mrYes);
        FMain->close();
        FMain.reset();
    }
    delete FMsg;
    F.Close();
}

void TransferParamsChangedTest::init()
{
    FMsg->clear();
    F.Sim->clearFailure();
    F.Sim->clearCapture();
    QSqlQuery q(DM->Con());
    QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL")));
}

QList<QList<int>> TransferParamsChangedTest::HostRequests() const
{
    QList<QList<int>> requests;
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.kind == 3)
            requests << QList<int>{int(p.head.kind), int(p.head.target), int(p.head.opcode), int(p.data.size())};
    return requests;
}

int TransferParamsChangedTest::Events() const
{
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SCS_L_USERCONTROL WHERE CTL_CODE = 13 AND CTL_VALUE = 1"))
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

void TransferParamsChangedTest::Press(QWidget *window, const QString &button, int answer)
{
    auto *b = window->findChild<QPushButton *>(button);
    if (!b) {
        // the dialog's tool buttons carry the action
        auto *a = window->findChild<QAction *>(QStringLiteral("actReqtParamsChanged"));
        QVERIFY(a && a->isEnabled());
        FMsg->enqueue(answer);
        a->trigger();
        return;
    }
    QVERIFY(b->isEnabled());
    FMsg->enqueue(answer);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TransferParamsChangedTest::fromTheTransferWindow_data()
{
    QTest::addColumn<int>("lc");
    // the request is offered before a controller is chosen too
    QTest::newRow("no controller chosen") << 0;
    QTest::newRow("three-lamp controller") << Lc3L;
}

void TransferParamsChangedTest::fromTheTransferWindow()
{
    QFETCH(int, lc);
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    if (lc > 0)
        w->SetTCDV_ID(lc);

    // declined: nothing is sent, nothing logged
    Press(w.get(), QStringLiteral("btnReqtParamsChanged"), mrNo);
    QCOMPARE(FMsg->count(), 1);
    QCOMPARE(FMsg->last().kind, mkQuestion);
    QCOMPARE(HostRequests(), QList<QList<int>>());
    QCOMPARE(Events(), 0);

    // accepted: kind 3, target 0, request 4 without data; reply 5 is a success
    FMsg->clear();
    Press(w.get(), QStringLiteral("btnReqtParamsChanged"), mrYes);
    QCOMPARE(HostRequests(), (QList<QList<int>>{{3, 0, 4, 0}}));
    QCOMPARE(FMsg->count(), 2);
    QCOMPARE(FMsg->last().text, QStringLiteral("[파라미터변경통보] 변경통보 성공"));
    QCOMPARE(Events(), 1);
}

void TransferParamsChangedTest::fromTheHolidayDialog()
{
    TFormHolydayAllDownloadDlg *dlg = TFormHolydayAllDownloadDlg::Open(nullptr, Group);
    QVERIFY(dlg);
    Press(dlg, QStringLiteral("btnReqtParamsChanged"), mrYes);
    QCOMPARE(HostRequests(), (QList<QList<int>>{{3, 0, 4, 0}}));
    QCOMPARE(FMsg->last().text, QStringLiteral("[파라미터변경통보] 변경통보 성공"));
    QCOMPARE(Events(), 1);
    dlg->close();
}

// While a transfer runs the request is not offered: the button is disabled and the
// action asks nothing.
void TransferParamsChangedTest::notDuringARun()
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->SetTCDV_ID(Lc3L);
    w->SetDoing(true);
    auto *b = w->findChild<QPushButton *>(QStringLiteral("btnReqtParamsChanged"));
    QVERIFY(b);
    QVERIFY(!b->isEnabled());
    FMsg->setDefaultAnswerForTest(mrYes);
    w->Action(QStringLiteral("actReqtParamsChanged"))->trigger();
    QCOMPARE(FMsg->count(), 0);
    QCOMPARE(HostRequests(), QList<QList<int>>());
    w->SetDoing(false);
    QVERIFY(b->isEnabled());
}

QTEST_MAIN(TransferParamsChangedTest)
#include "tst_transfer_params_changed.moc"

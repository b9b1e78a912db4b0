// Commands and saves that meet a database that stopped answering (the server of
// this program alone paused with SIGSTOP just before the operator's action): a
// command whose controller type comes from a look-up is not sent (the centre-server
// simulator receives nothing), one box names the database within the statement
// limit, the log says what was not done, for a 2010 and a 2004 controller, and the
// command window's event loop goes on turning meanwhile; the holiday plan to all
// sends nothing it could not read and says so once; the other actions that read
// before they act (a copy, a save, the plan sheet and its export, an upload's save)
// show one box naming the database and store nothing.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "UserControlLog.h"
#include "centrelink/ExchangeLogUnit.h"
#include "centrelink/LinkSettingsBinding.h"
#include "centrelink/RC2MMIUnit.h"
#include "centrelink/untTH_TCDV_C_Log.h"
#include "control/untTCDV_C_Control.h"
#include "control/untSA_C_Control.h"
#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "foundation/DbConnection.h"
#include "intersection/untCopyData.h"
#include "intersection/untTCDV_Conf.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_PhaseMvmt.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"
#include "intersection/untTfdtMaster.h"
#include "mainwindow/HostRequestUnit.h"
#include "mainwindow/untVipPanel.h"
#include "plans/TcdvForceTodForm.h"
#include "plans/untTcdvReservePlan.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/TransferActions.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

const char *const kDb = "tst_db_stopped_actions";

} // namespace

#include "DbResilienceFixture.h"

namespace {

// The bound of the operator's wait: one statement's time-out (the one look-up that
// finds the server silent) and a margin; no second wait for the server.
constexpr qint64 kBoundMs = kDbStatementTimeoutSeconds * 1000 + 2500;
// The longest a command window's thread may stand still meanwhile, less the time the
// machine kept it waiting for a processor: its look-ups wait off the window's thread,
// so the loop goes on turning; a connection attempt of the window's own (the quickest
// waits TDM::QuickConnectSeconds for a paused server) or a statement would not.
constexpr qint64 kTurnMs = TDM::QuickConnectSeconds * 1000 / 2;

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kLostCaption = u("데이터베이스 연결 끊김");
const QString kNotSentBox
    = u("데이터베이스가 응답하지 않아 명령을 보내지 않았습니다. 연결이 복구되면 다시 실행하십시오.");
const QString kNotSentLine = u("데이터베이스 응답 없음 - 보내지 않음");
const QString kLostSave = u("데이터베이스 연결이 끊어져 저장하지 못했습니다. 입력한 내용은 그대로 있습니다. "
                            "연결이 복구되면 다시 저장하십시오.");
const QString kLostRead = u("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다.");

// The boxes that are not the action's own question.
QList<TMsgDlgRequest> Said(const ScriptedMsgDlg &boxes)
{
    QList<TMsgDlgRequest> said;
    for (const TMsgDlgRequest &b : boxes.requests())
        if (b.kind != mkQuestion)
            said << b;
    return said;
}

} // namespace

class TestDbStoppedActions : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    std::unique_ptr<rcsim::RcSim> FSim;
    TRcEndpoint FEndpoint;
    TfrmTH_TCDV_C_Log *FLog = nullptr;
    TLC_INFO_SET FSet;
    std::shared_ptr<TST_VESK_STATE> FImage;

    QSqlDatabase Reader() { return FServer.Open("reader"); }

    // The requests that reached the simulator (closing packets aside).
    int Requests() const
    {
        int n = 0;
        for (const rcsim::CapturedPacket &p : FSim->captured())
            n += p.control && !p.head.isClosing() ? 1 : 0;
        return n;
    }

    // Every row of the tables the actions may write, as the server holds them.
    QStringList Stored()
    {
        QStringList all;
        QSqlQuery q(Reader());
        if (!q.exec("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                    "TABLE_NAME LIKE 'SCS\\_M\\_%' ORDER BY TABLE_NAME"))
            return {"error: " + q.lastError().text()};
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        for (const QString &t : tables) {
            QSqlQuery c(Reader());
            if (c.exec("CHECKSUM TABLE " + t) && c.next())
                all << t + ':' + c.value(1).toString();
        }
        return all;
    }

    PSTT_LC_INFO Live(int lc)
    {
        PSTT_LC_INFO rec = FSet.GetLcInfo(lc);
        if (!rec) {
            rec = std::make_shared<TSTT_LC_INFO>();
            rec->tcdv_id = lc;
            rec->is_use = true;
            FSet.SetLcInfo(lc, rec);
        }
        rec->oprMode = 1;
        rec->dualRing = 1;
        rec->phaseA = 1;
        rec->phaseHold = 0;
        rec->clickedLcCtrl = false;
        return rec;
    }

    // The action with the server paused just before it: how long it took and the
    // longest stall of the event loop meanwhile (less the machine's own waits), each
    // within its bound.
    void RunPaused(const std::function<void()> &action, qint64 stallBound = kBoundMs)
    {
        QVERIFY(FServer.Pause());
        QElapsedTimer took;
        took.start();
        TThreadStallMeter meter;
        action();
        meter.Stop();
        const qint64 ms = took.elapsed();
        const qint64 stall = meter.LongestMs();
        qInfo("said after %lld ms, the longest stall %lld ms (%lld ms with the machine's waits)", ms, stall,
              meter.LongestWallMs());
        QVERIFY2(ms < kBoundMs, qPrintable(QString("%1 ms").arg(ms)));
        QVERIFY2(stall < stallBound, qPrintable(QString("stall %1 ms").arg(stall)));
    }

    // Nothing reached the centre server, and one box said that the database did not
    // answer.
    void NothingSentOneBox(const ScriptedMsgDlg &boxes)
    {
        QCOMPARE(Requests(), 0);
        OneBoxNamesTheDatabase(boxes);
    }

    // One box, and it says that the database did not answer.
    void OneBoxNamesTheDatabase(const ScriptedMsgDlg &boxes)
    {
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().kind, mkError);
        QCOMPARE(said.first().caption, kLostCaption);
        QCOMPARE(said.first().text, kNotSentBox);
    }

    // The server goes on; the connection is opened again at once.
    QDateTime FResumedAt;
    void Resume()
    {
        FResumedAt = QDateTime::currentDateTime();
        QVERIFY(FServer.Resume());
        QSqlDatabase::database("reader", false).close();
        QTRY_VERIFY_WITH_TIMEOUT(DM->Reconnect(), 40000);
    }

    // The one box of what was not sent, naming the database; once the server goes
    // on, the event rows that waited for it, with the time they were asked for.
    void NotSentThenLogged(const ScriptedMsgDlg &boxes, const QStringList &rows)
    {
        OneBoxNamesTheDatabase(boxes);
        if (QTest::currentTestFailed())
            return;
        Resume();
        QTRY_COMPARE_WITH_TIMEOUT(UserControlEvents(Reader()), rows, 20000);
    }

    // A command window as the operator leaves it before a command: an intersection
    // (1, a 2010 controller) or a group (1) checked, whatever the commands need chosen
    // (a control mode, the flash, a priority entry, a VIP block and its phase).
    std::unique_ptr<QWidget> CommandWindow(const QString &window)
    {
        FSet.Clear();
        Live(1);
        if (window == "intersection control") {
            auto w = std::make_unique<TfrmTCDV_C_Control>();
            w->SetLcInfoSet(&FSet);
            w->show();
            w->SetNodeChecked(w->MatchNodeKey("1-1"), true);
            w->cbxTcdvControlMode->setCurrentIndex(2);
            w->chxFlash->setChecked(true);
            for (int r = 0; r < w->gtvPPC->rowCount(); ++r)
                w->gtvPPC->item(r, TfrmTCDV_C_Control::colSel)->setCheckState(Qt::Checked);
            return w;
        }
        if (window == "group control") {
            auto w = std::make_unique<TfrmSA_C_Control>();
            w->SetSaID(1);
            w->show();
            return w;
        }
        auto p = std::make_unique<TVipPanel>();
        p->SetSources(
            &FSet, [this] { return TStateImageRef(FImage); }, nullptr);
        p->SetPanelOpen(true);
        p->resize(600, 500);
        p->show();
        p->HandleConsoleMessage("VIPCtrlSelected", "1");
        p->BandHeaderClick(2); // phase 2 chosen
        return p;
    }

    // One box besides the action's own question: the read the database did not answer.
    void OneLostReadBox(const ScriptedMsgDlg &boxes)
    {
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().text, kLostRead);
        QCOMPARE(said.first().caption, kLostCaption);
    }

    // The movement editor opened as its opener opens it on a 2010 controller (1)
    // while the server does not answer: no plan class is offered (not the 2004 ones),
    // no phase is listed, search, reset and save are off, and one box names the
    // database. Arrows the page hands over once the server answers again store
    // nothing and say nothing.
    void MovementEditorTypeNotRead()
    {
        const QStringList before = Stored();
        ScriptedMsgDlg boxes(true);
        std::unique_ptr<TfrmTCDV_E_PhaseMvmt> w;
        RunPaused([&] {
            w = std::make_unique<TfrmTCDV_E_PhaseMvmt>(nullptr, Live(1));
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->SetTCDV_ID(1);
            w->show();
        });
        QCOMPARE(w->cbxGennType->count(), 0);
        QCOMPARE(w->gtvPhase->rowCount(), 0);
        QVERIFY(!w->btnSearch->isEnabled());
        QVERIFY(!w->btnInit->isEnabled());
        QVERIFY(!w->btnSave->isEnabled());
        OneLostReadBox(boxes);
        if (QTest::currentTestFailed())
            return;
        Resume();
        w->ConsoleMessage(
            "savePoint:{\"name\":\"mvmt111\",\"headPointLat\":\"1\",\"headPointLng\":\"2\",\"middlePointLat\":\"3\","
            "\"middlePointLng\":\"4\",\"endPointLat\":\"5\",\"endPointLng\":\"6\",\"labelPointLat\":\"7\","
            "\"labelPointLng\":\"8\",\"headAngle\":\"9\",\"endAngle\":\"10\"}");
        w->ConsoleMessage("Done");
        QCOMPARE(Said(boxes).size(), 1);
        QCOMPARE(Stored(), before);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=3\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true);
        FollowDataModule(DM);
        DM->G_ADMIN_MODE = true;
        DM->G_APP_USER.ID = "tester";
        QString error;
        FSim = TestRcSim::Start(FEndpoint, 600, rcsim::Options(), &error);
        QVERIFY2(FSim, qPrintable(error));
        FLog = new TfrmTH_TCDV_C_Log();
        FLog->SetAdminMode(true);
        FImage = std::make_shared<TST_VESK_STATE>();
        std::memset(static_cast<void *>(FImage.get()), 0, sizeof(TST_VESK_STATE));
        // Controller types as the demo city stores them.
        QCOMPARE(RowsOf(Reader(), "SELECT INT_LCNO, INT_LCTYPE FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 3) ORDER BY 1"),
                 QString("1:2,3:1"));
    }
    void init()
    {
        FSim->clearFailure();
        FSim->clearCapture();
        FLog->btnClearClick();
        QVERIFY(Exec(Reader(), "DELETE FROM SCS_L_USERCONTROL"));
    }
    void cleanup()
    {
        // A failed row leaves no server paused behind it.
        FServer.Resume();
        QTRY_VERIFY_WITH_TIMEOUT(DM->Reconnect(), 40000);
        // The event rows the outage kept out are written now, while the server
        // answers, before the next row deletes the log.
        QCoreApplication::sendPostedEvents(DM, QEvent::MetaCall);
        QTRY_VERIFY_WITH_TIMEOUT(!DM->EventRowsPending(), 20000);
    }
    void cleanupTestCase()
    {
        delete FLog;
        FLog = nullptr;
        TestRcSim::Stop(FSim);
        FDm.reset();
        DM = nullptr;
        QSqlDatabase::removeDatabase("reader");
        FServer.Stop();
    }

    // Each command of the VIP panel and of the intersection control window whose
    // controller head comes from the controller-type look-up, at a 2010 (1) and a
    // 2004 (3) controller, the server paused before it: the window's event loop goes
    // on turning while its look-ups wait, nothing reaches the centre server, one box
    // says the database did not answer, the log says what was not sent, and once the
    // server goes on the event log holds the command as failed
    // (the control mode writes no row; the priority lists that log a row when sent
    // log it as failed).
    void commandsNotSent_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("title"); // the control window's result title
        QTest::addColumn<QStringList>("rows");
        const QList<QPair<int, QString>> lcs{{1, "2010"}, {3, "2004"}};
        for (const auto &lc : lcs) {
            const int n = lc.first;
            const auto row
                = [n](int value, const char *text) { return QStringList{UserControlRow(41, 1, value, n, u(text))}; };
            const QList<QPair<QString, QStringList>> vip{
                {"keep all", row(163, "2 현시유지(수행):실패")}, {"stop all", row(163, "2 현시유지(수행종료):실패")},
                {"hold", row(163, "2 현시유지(수행):실패")},     {"release", row(163, "2 현시유지(수행종료):실패")},
                {"advance", row(173, "2 교차로제어:실패")},      {"jump", row(174, "2 교차로제어:실패")}};
            for (const auto &c : vip)
                QTest::newRow(qPrintable(QString("VIP %1, %2").arg(c.first, lc.second)))
                    << "vip" << c.first << n << QString() << c.second;
            struct TCommand
            {
                QString Name, Title;
                QStringList Rows;
            };
            const QList<TCommand> commands{
                {"control mode", u("제어모드 설정"), {}},
                {"firmware", u("펌웨어 업그레이드"), row(172, "펌웨어 업그레이드(상위 버전 업그레이드, 안함):실패")},
                {"flash", u("교차로개입제어"), row(64, "점멸(수행):실패")},
                {"priority list, delete all", u("모두삭제"), row(171, "PPC보드(수행종료):실패")},
                {"priority list, get list", u("목록가져오기"), row(171, "PPC보드(수행종료):실패")}};
            for (const TCommand &c : commands)
                QTest::newRow(qPrintable(QString("control window %1, %2").arg(c.Name, lc.second)))
                    << "tcdv" << c.Name << n << c.Title << c.Rows;
        }
    }
    void commandsNotSent()
    {
        QFETCH(QString, window);
        QFETCH(QString, command);
        QFETCH(int, lc);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        ScriptedMsgDlg boxes(true);
        QStringList logged;
        if (window == "vip") {
            FSet.Clear();
            Live(lc);
            TVipPanel p;
            p.SetSources(
                &FSet, [this] { return TStateImageRef(FImage); }, nullptr);
            p.SetPanelOpen(true);
            p.resize(600, 500);
            p.show();
            p.HandleConsoleMessage("VIPCtrlSelected", QString::number(lc));
            QCOMPARE(p.Logic().BlockCount(), 1);
            p.BandHeaderClick(2); // phase 2 chosen
            boxes.enqueue(mrYes); // "선택된 현시를 ...하시겠습니까?"
            RunPaused(
                [&] {
                    if (command == "keep all")
                        p.actVIPCtrlGoAllHold->trigger();
                    else if (command == "stop all")
                        p.actVIPCtrlStopAllHold->trigger();
                    else if (command == "hold")
                        p.actVIPCtrlGoHold->trigger();
                    else if (command == "release")
                        p.actVIPCtrlStopHold->trigger();
                    else {
                        const int column = command == "advance" ? vcForceOff : vcJump;
                        const QRect cell = p.gtvVIPCtrl->visualRect(p.gtvVIPCtrl->model()->index(0, column));
                        QCOMPARE(p.CellMouseDown(0, column, TVipCellDelegate::ButtonStrip(cell).center()), column);
                        p.CellMouseUp();
                    }
                },
                kTurnMs);
            logged = p.mmLog->toPlainText().split('\n', Qt::SkipEmptyParts);
            QCOMPARE(logged, QStringList{QString("Lc: %1, Phase: 2, Rtn: %2").arg(lc).arg(kNotSentLine)});
            QVERIFY(!p.mmLog->isHidden());
            // An advance that was not sent leaves the buttons free.
            QVERIFY(!p.Logic().ClickedAdvance());
            QVERIFY(!FSet.GetLcInfo(lc)->clickedLcCtrl);
            QVERIFY(p.actVIPCtrlGoAllHold->isEnabled());
        } else {
            FSet.Clear();
            Live(lc);
            TfrmTCDV_C_Control w;
            w.SetLcInfoSet(&FSet);
            w.show();
            w.SetNodeChecked(w.MatchNodeKey(QString("1-%1").arg(lc)), true);
            QCOMPARE(w.CheckedLcIds(), QList<int>{lc});
            QAction *a = nullptr;
            if (command == "control mode") {
                w.cbxTcdvControlMode->setCurrentIndex(2);
                a = w.actTcdvControlMode;
            } else if (command == "firmware") {
                a = w.actTcdvFWUpgrade;
            } else if (command == "flash") {
                w.chxFlash->setChecked(true);
                a = w.actTcdvMan;
            } else if (command == "priority list, delete all") {
                a = w.actPPCAllDel;
            } else {
                a = w.actPPCGetList;
            }
            boxes.enqueue(mrYes); // "제어를 실행하시겠습니까?" (the priority lists ask nothing)
            RunPaused([&] { a->trigger(); }, kTurnMs);
            for (int i = 0; i < w.lsbMsgList->count(); ++i)
                logged << w.lsbMsgList->item(i)->text().trimmed();
            // The name was not read either: the number stands for it.
            QCOMPARE(logged, QStringList{QString("%1 - %2 : %3").arg(lc).arg(title, kNotSentLine)});
            QVERIFY2(FLog->Lines().contains(">> " + title + " : " + kNotSentLine), qPrintable(FLog->Lines().join('|')));
            QVERIFY(!w.Doing());
        }
        QCOMPARE(Requests(), 0);
        NotSentThenLogged(boxes, rows);
    }

    // Event rows an outage kept back are written once the connection is open again, a
    // turn of the event loop later. The server stops again before that turn, and the
    // control window's flash command waits for its look-up: the window's thread does
    // not wait for the rows' write meanwhile, and once the server goes on the log
    // holds both commands as failed.
    void rowsKeptBackWaitForTheLookUp()
    {
        ScriptedMsgDlg boxes(true);
        FSet.Clear();
        Live(1);
        TfrmTCDV_C_Control w;
        w.SetLcInfoSet(&FSet);
        w.show();
        w.SetNodeChecked(w.MatchNodeKey(QString("1-1")), true);
        w.chxFlash->setChecked(true);
        boxes.enqueue(mrYes); // "제어를 실행하시겠습니까?"
        RunPaused([&] { w.actTcdvMan->trigger(); }, kTurnMs);
        OneBoxNamesTheDatabase(boxes);
        QVERIFY(FServer.Resume());
        QVERIFY(DM->Reconnect()); // (no turn of the event loop since)
        boxes.clear();
        boxes.enqueue(mrYes);
        RunPaused([&] { w.actTcdvMan->trigger(); }, kTurnMs);
        QCOMPARE(Requests(), 0);
        const QString failed = UserControlRow(41, 1, 64, 1, u("점멸(수행):실패"));
        NotSentThenLogged(boxes, {failed, failed});
    }

    // The commands built of nothing the database holds (the operating mode and the
    // TOD/TRC mode of an intersection, the group commands), the server paused before
    // the operator's click: they go out, the window's event loop goes on turning while
    // the names are read, the result line names the intersection or group by its
    // number (its name was not read, and it is no "없음"), one box says that they
    // went out and their event row is kept, and once the server goes on the row is
    // written.
    void commandsOfNoLookUpSent_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("control window operating mode")
            << "tcdv"
            << "operating mode" << u("1 - 교차로운영모드 설정, 리턴값=센터모드")
            << QStringList{UserControlRow(41, 1, 166, 1, u("교차로운영모드 설정(센터모드):성공"))};
        QTest::newRow("control window TOD/TRC")
            << "tcdv"
            << "TOD/TRC" << u("1 - 교차로TOD/TRC 설정, 리턴값=TOD")
            << QStringList{UserControlRow(41, 1, 168, 1, u("교차로TOD/TRC 설정(TOD):성공"))};
        QTest::newRow("group operating mode") << "sa"
                                              << "operating mode" << u("1 - 그룹운영모드 설정, 리턴값=센터모드")
                                              << QStringList{UserControlRow(64, 2, 0, 1, u("그룹운영모드 설정:성공"))};
        QTest::newRow("group TOD/TRC") << "sa"
                                       << "TOD/TRC" << u("1 - 그룹 TOD/TRC 설정, 리턴값=TOD")
                                       << QStringList{UserControlRow(68, 2, 0, 1, u("그룹 TOD/TRC 설정:성공"))};
        QTest::newRow("group manual control")
            << "sa"
            << "manual" << u("1 - 그룹 MAN제어, 리턴값=주기:1, 현시:1, 옵셋:1")
            << QStringList{UserControlRow(67, 2, 0, 1, u("그룹 MAN제어(C:1, P:1, O:1):성공"))};
    }
    void commandsOfNoLookUpSent()
    {
        QFETCH(QString, window);
        QFETCH(QString, command);
        QFETCH(QString, line);
        QFETCH(QStringList, rows);
        ScriptedMsgDlg boxes(true);
        boxes.enqueue(mrYes); // "제어를 실행하시겠습니까?"
        FSet.Clear();
        Live(1);
        std::unique_ptr<TControlRunWindow> w;
        QAction *a = nullptr;
        if (window == "tcdv") {
            auto *c = new TfrmTCDV_C_Control;
            w.reset(c);
            c->SetLcInfoSet(&FSet);
            c->show();
            c->SetNodeChecked(c->MatchNodeKey("1-1"), true);
            QCOMPARE(c->CheckedLcIds(), QList<int>{1});
            a = command == "operating mode" ? c->actTcdvOpr : c->actTcdvTodTrc;
        } else {
            auto *g = new TfrmSA_C_Control;
            w.reset(g);
            g->SetSaID(1);
            g->show();
            QCOMPARE(g->CheckedSaIds(), QList<int>{1});
            a = command == "operating mode" ? g->actSaOpr : command == "TOD/TRC" ? g->actSaTodTrc : g->actSaMan;
        }
        RunPaused([&] { a->trigger(); }, kTurnMs);
        QCOMPARE(Requests(), 1);
        QStringList logged;
        for (int i = 0; i < w->lsbMsgList->count(); ++i)
            logged << w->lsbMsgList->item(i)->text().trimmed();
        QCOMPARE(logged, QStringList{line});
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().caption, kLostCaption);
        QCOMPARE(said.first().text,
                 u("명령은 전송되었습니다. 데이터베이스가 응답하지 않아 운영자 이벤트를 아직 "
                   "기록하지 못했으며, 이벤트는 보관했다가 연결이 복구되면 기록합니다."));
        Resume();
        QTRY_COMPARE_WITH_TIMEOUT(UserControlEvents(Reader()), rows, 20000);
    }

    // The reads the operator asks for in the command windows (the intersection
    // control window's priority agency and the priority entries of the intersections
    // checked, the name of an intersection chosen on the VIP panel), the server
    // paused before the click: the window's event loop goes on turning while they
    // wait, one box names the database, and the window keeps what it showed (the
    // VIP block shows the intersection by its number).
    void controlWindowReads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("priority agency read") << "agency";
        QTest::newRow("intersection checked") << "checked";
        QTest::newRow("VIP intersection chosen") << "vip";
    }
    void controlWindowReads()
    {
        QFETCH(QString, action);
        ScriptedMsgDlg boxes(true);
        FSet.Clear();
        Live(1);
        if (action == "vip") {
            TVipPanel p;
            p.SetSources(
                &FSet, [this] { return TStateImageRef(FImage); }, nullptr);
            p.SetPanelOpen(true);
            p.show();
            RunPaused([&] { p.HandleConsoleMessage("VIPCtrlSelected", "1"); }, kTurnMs);
            QCOMPARE(p.Logic().BlockCount(), 1);
            QCOMPARE(p.Logic().Row(0).Name, QString("1"));
        } else {
            TfrmTCDV_C_Control w;
            w.SetLcInfoSet(&FSet);
            w.show();
            if (action == "agency") {
                w.SetNodeChecked(w.MatchNodeKey("1-1"), true);
                QCOMPARE(Said(boxes).size(), 0);
                RunPaused([&] { w.actPPCManagerGetList->trigger(); }, kTurnMs);
            } else {
                RunPaused([&] { w.SetNodeChecked(w.MatchNodeKey("1-1"), true); }, kTurnMs);
                QCOMPARE(w.CheckedLcIds(), QList<int>{1});
            }
        }
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().caption, kLostCaption);
        QCOMPARE(said.first().text, kLostRead);
        QCOMPARE(Requests(), 0);
    }

    // Every action of the command windows (each action the window makes, by its
    // name), the server paused before it and everything the action needs chosen:
    // the window's event loop goes on turning, the action ends within the statement
    // limit, at most one box is shown and it names the database, and no request
    // carrying a controller head (the type and the opcode before the record, the
    // head's opcode again) reaches the centre server: its type was not read.
    void everyActionOfTheCommandWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QVERIFY(Exec(Reader(), "INSERT IGNORE INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS) "
                               "VALUES (1, 1, 119001, 'test')"));
        for (const QString window : {"intersection control", "group control", "VIP panel"}) {
            ScriptedMsgDlg boxes(true);
            const std::unique_ptr<QWidget> w = CommandWindow(window);
            for (const QAction *a : w->findChildren<QAction *>())
                if (a->objectName().startsWith("act"))
                    QTest::newRow(qPrintable(window + ": " + a->objectName())) << window << a->objectName();
        }
    }
    void everyActionOfTheCommandWindows()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        ScriptedMsgDlg boxes(true);
        boxes.setDefaultAnswerForTest(mrYes);
        std::unique_ptr<QWidget> w = CommandWindow(window);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto *c = qobject_cast<TfrmTCDV_C_Control *>(w.get()))
            QVERIFY(c->gtvPPC->rowCount() > 0);
        QCOMPARE(Said(boxes).size(), 0);
        QAction *a = w->findChild<QAction *>(action);
        QVERIFY(a);
        RunPaused([&] { a->trigger(); }, kTurnMs);
        const QList<TMsgDlgRequest> said = Said(boxes);
        QVERIFY2(said.size() <= 1, qPrintable(QString::number(said.size())));
        if (!said.isEmpty())
            QCOMPARE(said.first().caption, kLostCaption);
        for (const rcsim::CapturedPacket &p : FSim->captured())
            if (p.control && !p.head.isClosing())
                QVERIFY2(p.data.size() < 2 || quint8(p.data.at(1)) != p.head.opcode, qPrintable(p.toLine()));
    }

    // The holiday plan to every controller of a group, the server paused before the
    // download (the controllers to send to are not read) or once the first controller
    // has had its plan (the next ones' controller types are not read): nothing more
    // is sent, one box says that the database did not answer, and once the server
    // goes on the event log holds what went out and, as failed, what did not.
    void holidayDownloadToAll_data()
    {
        QTest::addColumn<bool>("afterFirst");
        QTest::newRow("paused before the download") << false;
        QTest::newRow("paused after the first controller") << true;
    }
    void holidayDownloadToAll()
    {
        QFETCH(bool, afterFirst);
        QList<int> group;
        QSqlQuery q(Reader());
        QVERIFY(q.exec("SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = 1 ORDER BY INT_SAINDEX, INT_LCNO"));
        while (q.next())
            group << q.value(0).toInt();
        QVERIFY(group.size() >= 2);
        ScriptedMsgDlg boxes(true);
        std::unique_ptr<TFormHolydayAllDownloadDlg> dlg(TFormHolydayAllDownloadDlg::Open(nullptr, 1));
        QVERIFY(dlg);
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        const int rec = dlg->RecordOfGroupForTest(1);
        QVERIFY(rec >= 0);
        dlg->SetTick(rec, true);
        boxes.enqueue(mrYes); // "다운로드 하시겠습니까?"
        QStringList rows;
        const QString caption = u("특수일계획 다운로드");
        if (afterFirst) {
            // The server stops as the first controller's download is counted.
            connect(dlg->ProgressBar, &QProgressBar::valueChanged, dlg.get(), [this](int value) {
                if (value == 1)
                    QVERIFY(FServer.Pause());
            });
            QElapsedTimer took;
            took.start();
            {
                TStallMeter meter;
                dlg->actDownload->trigger();
                QVERIFY2(meter.LongestMs() < kBoundMs, qPrintable(QString("stall %1 ms").arg(meter.LongestMs())));
            }
            QVERIFY2(took.elapsed() < kBoundMs + 1000, qPrintable(QString("%1 ms").arg(took.elapsed())));
            QCOMPARE(Requests(), 1);
            for (int i = 0; i < group.size(); ++i)
                rows << UserControlRow(14, 1, 164, group.at(i), caption + (i == 0 ? u(":성공") : u(":실패")));
        } else {
            RunPaused([&] { dlg->actDownload->trigger(); }, kTurnMs);
            QCOMPARE(Requests(), 0);
        }
        QVERIFY(!dlg->Doing());
        NotSentThenLogged(boxes, rows);
    }

    // The transfers of the controller database window, whose controller head comes
    // from the same look-up, at a 2010 and a 2004 controller with the server paused
    // before the operator's click: the window goes on turning while the controller's
    // type is read, nothing reaches the centre server, one box says
    // the database did not answer, the exchange log says what was not sent, and the
    // event row of the transfer (code 14, the request's opcode) says it failed.
    void transfersNotSent_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("opcode");
        for (const int lc : {1, 3}) {
            const QString type = lc == 1 ? "2010" : "2004";
            QTest::newRow(qPrintable("weekly plan upload, " + type))
                << lc << "btnWeekPlanUpload" << u("주간계획 업로드") << 170;
            QTest::newRow(qPrintable("weekly plan download, " + type))
                << lc << "btnWeekPlanDownload" << u("주간계획 다운로드") << 168;
        }
        // The holiday plan of the same page, each way once.
        QTest::newRow("holiday plan upload, 2010") << 1 << "btnHolidayPlanUpload" << u("특수일계획 업로드") << 166;
        QTest::newRow("holiday plan download, 2004")
            << 3 << "btnHolidayPlanDownload" << u("특수일계획 다운로드") << 164;
    }
    void transfersNotSent()
    {
        QFETCH(int, lc);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, opcode);
        ScriptedMsgDlg boxes(true);
        boxes.setDefaultAnswerForTest(mrYes); // "...를 실행하시겠습니까?"
        TfrmTCDV_C_DBUpDn w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.SetTCDV_ID(lc);
        QCOMPARE(w.TCDV_ID(), lc);
        w.PageControl()->setCurrentIndex(ttWeekHolyDayPlan);
        QPushButton *b = w.Button(button);
        QVERIFY(b);
        b->setEnabled(true);
        RunPaused([&] { b->click(); }, kTurnMs);
        NothingSentOneBox(boxes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(FLog->Lines().join('\n').contains(kNotSentLine), qPrintable(FLog->Lines().join('|')));
        QVERIFY(!w.Busy());
        Resume();
        QTRY_COMPARE_WITH_TIMEOUT(UserControlEvents(Reader()),
                                  QStringList{UserControlRow(14, 1, opcode, lc, caption + u(":실패"))}, 20000);
    }

    // The other actions that read before they act, each with the server paused just
    // before it: one box that names the database, and nothing stored.
    void actionsWithTheDatabaseStopped_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("intersection copy") << "intersection copy" << kLostSave;
        QTest::newRow("reservation plan save") << "reservation plan save" << kLostSave;
        QTest::newRow("plan sheet opened") << "plan sheet opened" << kLostRead;
        QTest::newRow("plan sheet searched") << "plan sheet searched" << kLostRead;
        QTest::newRow("plan sheet exported") << "plan sheet exported" << kLostRead;
        QTest::newRow("weekly plan save of an upload") << "weekly plan save" << kLostSave;
    }
    void actionsWithTheDatabaseStopped()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QVERIFY(Exec(Reader(), "DELETE FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1"));
        // A 2010 reservation on a day that only a 2010 controller has (10).
        QVERIFY(Exec(Reader(), "INSERT INTO SCS_M_INTFPLAN VALUES (1, 1, 0, 0, 10, 8, 0, 9, 0, 1, 0)"));
        const QStringList before = Stored();
        ScriptedMsgDlg boxes(true);
        std::unique_ptr<QWidget> window;
        if (action == "intersection copy") {
            auto *w = new TFormCopyInt;
            window.reset(w);
            w->show();
            w->nedtSrc->setText("1");
            w->nedtDest->setText("2");
            w->btnOptions[3]->click();
            boxes.enqueue(mrYes);
            RunPaused([&] { QVERIFY(!w->actCopyExecute()); });
            QCOMPARE(w->nedtDest->text(), QString("2"));
        } else if (action == "reservation plan save") {
            auto *w = new TFormTcdvReservePlan;
            window.reset(w);
            w->SetTcdvID(1);
            TGridModel *m = w->GridModel();
            QCOMPARE(m->RecordCount(), 1);
            QVERIFY(m->EditValue(0, m->ColumnIndex("INT_CNTLSTARTHOUR"), 9));
            RunPaused([&] { w->actSave->trigger(); });
            QCOMPARE(m->State(0), QString("M"));
        } else if (action.startsWith("plan sheet")) {
            auto *w = new TfrmTCDV_Conf(nullptr);
            window.reset(w);
            w->show();
            if (action == "plan sheet opened") {
                RunPaused([&] { w->SetTCDV_ID(1); });
            } else if (action == "plan sheet searched") {
                w->SetTCDV_ID(1);
                QCOMPARE(Said(boxes).size(), 0);
                RunPaused([&] { w->actSearchExecute(); });
            } else {
                // The workbook is named and filled from the intersection's name and
                // group: neither read, no file is asked for and none is written.
                w->SetTCDV_ID(1);
                QCOMPARE(Said(boxes).size(), 0);
                QTemporaryDir dir;
                ScriptedFileDialog files;
                files.enqueue(dir.filePath("sheet.xlsx"));
                RunPaused([&] { w->actExportExecute(); });
                QCOMPARE(files.requests().size(), 0);
                QVERIFY(!QFile::exists(dir.filePath("sheet.xlsx")));
            }
        } else {
            auto *w = new TfrmTCDV_C_DBUpDn;
            window.reset(w);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            w->SetTCDV_ID(1);
            w->UploadedKinds().Kinds.insert("WeekPlan");
            w->Executor().Buffers.LWeekPlan = QByteArray::fromHex("01020304050607");
            boxes.enqueue(mrYes); // "DB에 저장하시겠습니까?"
            RunPaused([&] { w->Button("btnWeekPlanSave")->click(); });
        }
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().text, text);
        QCOMPARE(said.first().caption, kLostCaption);
        Resume();
        QCOMPARE(Stored(), before);
    }

    // The two requests to the centre server itself, the server of the database
    // paused before the operator's Yes: the request goes out, its event row is
    // written off the window's thread (the loop goes on turning), the request's
    // result box is the only box, and once the server goes on the row is written
    // with the time the request went out.
    void hostRequestsInAnOutage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("value");
        QTest::newRow("parameters changed") << int(hrParamsChanged) << u("[파라미터변경통보] 변경통보 성공") << 1;
        QTest::newRow("reboot") << int(hrHostReboot) << u("[서버프로그램재기동] 변경통보 성공") << 2;
    }
    void hostRequestsInAnOutage()
    {
        QFETCH(int, kind);
        QFETCH(QString, result);
        QFETCH(int, value);
        ScriptedMsgDlg boxes(true);
        boxes.enqueue(mrYes); // "'...'를 하시겠습니까?"
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        RunPaused([&] { QVERIFY(ExecuteHostRequest(nullptr, THostRequestKind(kind), THostRequestHooks())); }, kTurnMs);
        QCOMPARE(Requests(), 1);
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().kind, mkInformation);
        QCOMPARE(said.first().text, result);
        Resume();
        QTRY_COMPARE_WITH_TIMEOUT(UserControlEvents(Reader()), QStringList{UserControlRow(13, 3, value, 0, result)},
                                  20000);
        QSqlQuery q(Reader());
        QVERIFY(q.exec("SELECT CTL_CREDATE FROM SCS_L_USERCONTROL") && q.next());
        QVERIFY2(q.value(0).toDateTime() >= before && q.value(0).toDateTime() <= FResumedAt,
                 qPrintable(q.value(0).toDateTime().toString(Qt::ISODateWithMs)));
    }

    // An outage is remembered: five commands of the intersection control window in
    // one outage (the server paused before the first) cost the one wait of the
    // first look-up that found no server; each later look-up fails at once. Each
    // command sends nothing and says so in its one box, and once the server goes on
    // the log holds the five as failed.
    void commandsInOneOutageWaitOnce()
    {
        ScriptedMsgDlg boxes(true);
        boxes.setDefaultAnswerForTest(mrYes); // "제어를 실행하시겠습니까?"
        FSet.Clear();
        Live(1);
        TfrmTCDV_C_Control w;
        w.SetLcInfoSet(&FSet);
        w.show();
        w.SetNodeChecked(w.MatchNodeKey("1-1"), true);
        w.chxFlash->setChecked(true);
        QVERIFY(FServer.Pause());
        QElapsedTimer took;
        took.start();
        TThreadStallMeter meter;
        QList<qint64> each;
        for (int i = 0; i < 5; ++i) {
            w.actTcdvMan->trigger();
            each << took.elapsed();
        }
        meter.Stop();
        const qint64 ms = took.elapsed();
        qInfo("five commands took %lld ms (each ended at %s), the statement limit is %d s", ms,
              qPrintable(QStringList([&] {
                             QStringList t;
                             for (qint64 e : each)
                                 t << QString::number(e);
                             return t;
                         }())
                             .join(", ")),
              kDbStatementTimeoutSeconds);
        // One wait for the server and a second besides.
        QVERIFY2(ms < kDbStatementTimeoutSeconds * 1000 + 1000, qPrintable(QString("%1 ms").arg(ms)));
        QVERIFY2(meter.LongestMs() < kTurnMs, qPrintable(QString("stall %1 ms").arg(meter.LongestMs())));
        QCOMPARE(Requests(), 0);
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 5);
        for (const TMsgDlgRequest &b : said) {
            QCOMPARE(b.caption, kLostCaption);
            QCOMPARE(b.text, kNotSentBox);
        }
        Resume();
        const QString failed = UserControlRow(41, 1, 64, 1, u("점멸(수행):실패"));
        QTRY_COMPARE_WITH_TIMEOUT(UserControlEvents(Reader()), QStringList(5, failed), 20000);
    }

    // The forced-plans window opened again as soon as the server answers another
    // client once more: after an outage that the console remembers (a window opened
    // in it said so once), the server paused and resumed or stopped and started
    // again; and after a restart that nothing saw (the connections kept open by the
    // console dropped by the server). It reads its groups and the first group's
    // plans, and no box is shown: neither the remembered outage nor a dropped
    // connection fails the read.
    void windowReadsAsSoonAsTheServerIsBack_data()
    {
        QTest::addColumn<QString>("outage");
        QTest::newRow("paused server resumed") << "paused";
        QTest::newRow("server stopped and started again") << "restarted";
        QTest::newRow("server restarted while nothing was read") << "restarted unseen";
    }
    void windowReadsAsSoonAsTheServerIsBack()
    {
        QFETCH(QString, outage);
        // What the server holds, read by another client: the groups, and the members
        // of the first group (one line of each plan page each).
        const QStringList groups = RowsOf(Reader(), "SELECT SA_NO, 0 FROM SCS_M_SAOPERATE ORDER BY SA_NO").split(',');
        const int members = RowsOf(Reader(),
                                   "SELECT COUNT(*), 0 FROM SCS_M_INTLC WHERE INT_SANO = "
                                   "(SELECT MIN(SA_NO) FROM SCS_M_SAOPERATE)")
                                .section(':', 0, 0)
                                .toInt();
        QVERIFY(groups.size() > 1 && members > 0);
        ScriptedMsgDlg boxes(true);
        {
            // A window read while the console is connected: the worker keeps its
            // connection open for the next read.
            TFormTcdvForceTod before;
            QCOMPARE(before.SAListForTest()->RecordCount(), groups.size());
        }
        QCOMPARE(Said(boxes).size(), 0);
        if (outage == "paused")
            QVERIFY(FServer.Pause());
        else
            QVERIFY(FServer.Stop());
        if (outage != "restarted unseen") {
            TFormTcdvForceTod during;
            QCOMPARE(during.SAListForTest()->RecordCount(), 0);
            OneLostReadBox(boxes);
            QVERIFY(DM->NoServer());
        }
        if (outage == "paused")
            QVERIFY(FServer.Resume());
        else
            QVERIFY(FServer.Start());
        // The server answers another client again.
        QSqlDatabase::database("reader", false).close();
        QCOMPARE(RowsOf(Reader(), "SELECT 1, 1"), QString("1:1"));
        boxes.clear();
        TFormTcdvForceTod after;
        QStringList shown;
        for (const TMsgDlgRequest &b : Said(boxes))
            shown << b.caption + " / " + b.text + " / " + b.detail;
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        QCOMPARE(after.SAListForTest()->RecordCount(), groups.size());
        QCOMPARE(after.Plans().Page(1)->RecordCount(), members);
    }

    // An event row whose table alone fails (renamed away by the administrator, the
    // server answering): the command goes out and succeeds, one box says that it
    // went out and that its row is kept, and once the table is back the row is
    // written, with the time the command went out.
    void eventRowKeptWhileItsTableFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("row");
        QTest::newRow("intersection flash") << "flash" << UserControlRow(41, 1, 64, 1, u("점멸(수행):성공"));
        QTest::newRow("group manual control")
            << "group manual" << UserControlRow(67, 2, 0, 1, u("그룹 MAN제어(C:1, P:1, O:1):성공"));
        QTest::newRow("VIP stop all") << "VIP stop all"
                                      << UserControlRow(41, 1, 163, 1, u("2 현시유지(수행종료):성공"));
    }
    void eventRowKeptWhileItsTableFails()
    {
        QFETCH(QString, command);
        QFETCH(QString, row);
        ScriptedMsgDlg boxes(true);
        boxes.setDefaultAnswerForTest(mrYes);
        FSet.Clear();
        Live(1);
        QVERIFY(FServer.Run("RENAME TABLE SCS_L_USERCONTROL TO SCS_L_USERCONTROL_AWAY", kDb));
        bool away = true;
        const auto back = qScopeGuard([this, &away] {
            if (away)
                FServer.Run("RENAME TABLE SCS_L_USERCONTROL_AWAY TO SCS_L_USERCONTROL", kDb);
        });
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        std::unique_ptr<QWidget> w;
        if (command == "flash") {
            auto *c = new TfrmTCDV_C_Control;
            w.reset(c);
            c->SetLcInfoSet(&FSet);
            c->show();
            c->SetNodeChecked(c->MatchNodeKey("1-1"), true);
            c->chxFlash->setChecked(true);
            c->actTcdvMan->trigger();
        } else if (command == "group manual") {
            auto *g = new TfrmSA_C_Control;
            w.reset(g);
            g->SetSaID(1);
            g->show();
            g->actSaMan->trigger();
        } else {
            w = CommandWindow("VIP panel");
            static_cast<TVipPanel *>(w.get())->actVIPCtrlStopAllHold->trigger();
        }
        const QDateTime sent = QDateTime::currentDateTime();
        QCOMPARE(Requests(), 1);
        const QList<TMsgDlgRequest> said = Said(boxes);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().caption, u("운영자 이벤트 보관"));
        QCOMPARE(said.first().text,
                 u("명령은 전송되었습니다. 운영자 이벤트를 기록하지 못해 보관했으며, 이벤트 테이블에 "
                   "기록할 수 있게 되면 기록합니다."));
        QVERIFY(DM->EventRowsPending());
        QVERIFY(FServer.Run("RENAME TABLE SCS_L_USERCONTROL_AWAY TO SCS_L_USERCONTROL", kDb));
        away = false;
        QTRY_COMPARE_WITH_TIMEOUT(UserControlEvents(Reader()), QStringList{row}, 20000);
        QSqlQuery q(Reader());
        QVERIFY(q.exec("SELECT CTL_CREDATE FROM SCS_L_USERCONTROL") && q.next());
        QVERIFY2(q.value(0).toDateTime() >= before && q.value(0).toDateTime() <= sent,
                 qPrintable(q.value(0).toDateTime().toString(Qt::ISODateWithMs)));
    }

    // The editors whose grids their intersection's controller type lays out and
    // writes, given a 2010 controller (1) while the server does not answer: a type
    // the database did not give is no type (no 2004 layout to edit and save over a
    // 2010 controller's rows), nothing of the intersection is searched, and the one
    // box names the database as the cause.
    void typeNotReadLaysOutNoGrid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("conflict map") << "conflict map";
        QTest::newRow("start-up variables") << "start-up variables";
        QTest::newRow("TFDT channels") << "TFDT channels";
        QTest::newRow("reservation plan") << "reservation plan";
        QTest::newRow("movement editor") << "movement editor";
    }
    void typeNotReadLaysOutNoGrid()
    {
        QFETCH(QString, window);
        if (window == "movement editor") {
            MovementEditorTypeNotRead();
            return;
        }
        std::unique_ptr<TfrmBaseGrid> w;
        if (window == "conflict map")
            w = std::make_unique<TfrmTCDV_E_ConflictMap>();
        else if (window == "start-up variables")
            w = std::make_unique<TfrmTCDV_E_SignalManagerVariable>();
        else if (window == "TFDT channels")
            w = std::make_unique<TFormTfdtMaster>();
        else
            w = std::make_unique<TFormTcdvReservePlan>();
        w->show();
        ScriptedMsgDlg boxes(true);
        RunPaused([&] { w->SetTCDV_ID(1); });
        QVERIFY(!w->Searched());
        QCOMPARE(w->GridModel()->RecordCount(), 0);
        QVERIFY(!w->actAdd->isEnabled());
        QVERIFY(!w->actSave->isEnabled());
        OneLostReadBox(boxes);
    }
};

QTEST_MAIN(TestDbStoppedActions)
#include "tst_db_stopped_actions.moc"

// The transfer executor against the fixture database and the centre-server
// simulator in-process: filing of accepted replies, the outcome of multi-frame
// runs, the operator event of every run and the runs that send nothing.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferRunSupport.h"
#include "centrelink/ExchangeLogUnit.h"
#include "core/db/untDM.h"
#include "transfer/TransferCentreRows.h"
#include "transfer/TransferExecutor.h"
#include "transfer/TransferGridLayouts.h"

using namespace TransferFixture;
using TransferRun::Counting;
using TransferRun::Frame;

namespace {
// Connection name handed to TransferRun::Open once in initTestCase; every slot then reads and
// writes through FDb on that one connection.
const QString kDb = QStringLiteral("transfer_executor");
} // namespace

// QtTest runs initTestCase once, then init before each slot. The simulator and its handlers for
// 162 and 84 are shared by every test, so any test that installs another handler removes it before
// returning.
class TransferExecutorTest : public QObject
{
    Q_OBJECT
private slots:
    // Opens the fixture database under FDir and starts the simulator on FEndpoint. The two
    // handlers installed here stay in place for every later test; any failure in this function
    // aborts the whole run.
    void initTestCase();
    void cleanupTestCase();
    // Clears the simulator's failure mode and captured requests and empties SCS_L_USERCONTROL, so
    // that events() and capturedCount() show only what the current test produced.
    void init();
    void userUploadFilesAndLogsSuccess();
    void nilSenderOutsideAllRunDoesNothing();
    void allRunReportsIntoPanel();
    void failedFrame_data();
    void failedFrame();
    void unreachableServer();
    void exceptionSkipsEventButFinishes();
    void allRunRowCaption_data();
    void allRunRowCaption();
    void allDownloadNamesDayPlanRow();
    void conflictLayout_data();
    void conflictLayout();
    void actuatedVariablesRoundTrip();
    void cancelEndsRunningRequest();
    void exchangeWaitedForWithoutPolling();

private:
    // Returns one string per SCS_L_USERCONTROL row, oldest first by CTL_CREDATE, as
    // code|value|kind|all|no|desc; for example a successful run of opcode 162 yields a string that
    // begins "14|162|1|0|901|" and ends with the caption plus the outcome.
    QStringList events();
    // Holds the fixture database files for the whole test case; it is removed when the test object
    // is destroyed.
    QTemporaryDir FDir;
    // Owned simulator, started in initTestCase and closed in cleanupTestCase.
    std::unique_ptr<rcsim::RcSim> FSim;
    // Filled by TestRcSim::Start.
    TRcEndpoint FEndpoint;
    QSqlDatabase FDb;
};

void TransferExecutorTest::initTestCase()
{
    QVERIFY(TransferRun::Open(kDb, QStringLiteral("tst_transfer"), FDir.path(), &FDb));

    QString error;
    FSim = TestRcSim::Start(FEndpoint, 600, rcsim::Options(), &error);
    QVERIFY2(FSim, qPrintable(error));

    // Start-up code upload: the 2004 block after the two controller bytes.
    FSim->setHandler(162, [](const rcsim::Request &r) {
        rcsim::Reply reply = rcsim::RcSim::genericReply(r);
        reply.data = QByteArray::fromHex("00a3") + StartupGolden(Lc2004);
        reply.statusIndex = -1;
        return reply;
    });
    // VMS message upload: the controller's two bytes (its reply opcode second),
    // six leading bytes (kind 2, command 19), then message n.
    FSim->setHandler(84, [](const rcsim::Request &r) {
        rcsim::Reply reply = rcsim::RcSim::genericReply(r);
        // n is the request's last byte, or 0 for an empty request. The frames in failedFrame end
        // with their index, so frame 2 (data 00 02 13 02) is answered with Counting(64, 2).
        const int n = r.data.isEmpty() ? 0 : quint8(r.data.at(r.data.size() - 1));
        // The 64 bytes of message n are what failedFrame expects at offset 64 * n in LVMSMsgs.
        reply.data = QByteArray::fromHex("0055 000000021300") + Counting(64, n);
        reply.statusIndex = 2;
        return reply;
    });
}

void TransferExecutorTest::cleanupTestCase()
{
    TransferRun::Close(FSim);
}

void TransferExecutorTest::init()
{
    FSim->clearFailure();
    FSim->clearCapture();
    // Events left by an earlier slot would otherwise show up in this test's events() comparisons.
    QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
}

QStringList TransferExecutorTest::events()
{
    QStringList out;
    QSqlQuery q(FDb);
    q.exec(QStringLiteral("SELECT CTL_CODE, CTL_VALUE, CTL_KIND, CTL_ALL, CTL_NO, CTL_DESC FROM SCS_L_USERCONTROL "
                          "ORDER BY CTL_CREDATE"));
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                   .arg(q.value(3).toInt()).arg(q.value(4).toInt()).arg(q.value(5).toString());
    return out;
}

void TransferExecutorTest::userUploadFilesAndLogsSuccess()
{
    // A non-null sender makes a user run. The four callbacks record their order, the reply is
    // filed into Buffers, and exactly one event is logged.
    TTransferExecutor ex;
    ex.ShowProgress = false;
    QObject sender;
    QStringList order;
    TCtrlDataArray frames = {Frame({}, 2, 10)};
    const bool ok = ex.RunTransfer(
        &sender, QStringLiteral("기동코드 업로드"), [&] { order << "view"; }, [&] { order << "data"; },
        [&] { order << "success"; }, [&] { order << "finish"; }, Lc2004, frames, 162, 163);
    QVERIFY(ok);
    // The callbacks fire as view, data, success and finish, each exactly once.
    QCOMPARE(order, (QStringList{"view", "data", "success", "finish"}));
    COMPARE_BLOCK(ex.Buffers.LStartUpCode_2004, StartupGolden(Lc2004));
    // Only the 2004 start-up buffer takes the reply for Lc2004; the 2010 buffer keeps its 25 zero
    // bytes.
    QCOMPARE(ex.Buffers.LStartUpCode_2010, QByteArray(25, 0));
    // FDoing is set only while a run is in progress and is back to false once RunTransfer returns.
    QVERIFY(!ex.FDoing);
    // The event's value is the request opcode passed to RunTransfer (162) and its description is
    // the caption followed by the outcome.
    QCOMPARE(events(), QStringList{QStringLiteral("14|162|1|0|901|기동코드 업로드:성공")});
}

void TransferExecutorTest::nilSenderOutsideAllRunDoesNothing()
{
    TTransferExecutor ex;
    bool called = false;
    TCtrlDataArray frames = {Frame({}, 2, 10)};
    // With a null sender and no visible all-run panel, RunTransfer returns false at once and calls
    // neither the view nor the finish callback.
    QVERIFY(!ex.RunTransfer(nullptr, QStringLiteral("x"), [&] { called = true; }, {}, {}, [&] { called = true; },
                            Lc2004, frames, 162, 163));
    QVERIFY(!called);
    // Waiting 100 ms gives any request that was sent by mistake time to reach the simulator before
    // capturedCount is checked.
    QTest::qWait(100); // a request wrongly sent would reach the simulator meanwhile
    QCOMPARE(FSim->capturedCount(), 0);
    QCOMPARE(events(), QStringList());
}

void TransferExecutorTest::allRunReportsIntoPanel()
{
    TTransferExecutor ex;
    // With the all-run panel visible, a null sender still runs. The caption goes to AddAllRunRow
    // and the outcome goes to MarkAllRunRow, true here on success.
    ex.FAllExecutorVisible = true;
    QStringList rows;
    QList<bool> marks;
    ex.AddAllRunRow = [&](const QString &c) { rows << c; };
    ex.MarkAllRunRow = [&](bool okRow) { marks << okRow; };
    TCtrlDataArray frames = {Frame({}, 2, 10)};
    QVERIFY(ex.RunTransfer(nullptr, QStringLiteral("기동코드"), {}, {}, {}, {}, Lc2004, frames, 162, 163));
    QCOMPARE(rows, QStringList{QStringLiteral("기동코드")});
    QCOMPARE(marks, QList<bool>{true});
    QCOMPARE(events().size(), 1);
}

void TransferExecutorTest::failedFrame_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("code");
    // skip is the index (0, 1 or 2) of the frame that meets the failure, and code is the
    // FReturnVal expected for that frame. Every other frame is expected to hold 99996.
    QTest::newRow("wrong opcode first") << int(rcsim::FailMode::WrongOpcode) << 0 << 99995;
    QTest::newRow("short data middle") << int(rcsim::FailMode::ShortData) << 1 << 99997;
    QTest::newRow("oversized last") << int(rcsim::FailMode::OversizedData) << 2 << 99993;
}

void TransferExecutorTest::failedFrame()
{
    QFETCH(int, mode);
    QFETCH(int, skip);
    QFETCH(int, code);
    // The failure applies to the control port only. skip selects the frame, as the n == skip
    // checks below confirm.
    FSim->setFailure(rcsim::FailMode(mode), rcsim::PortScope::Control, skip, 1);
    TTransferExecutor ex;
    ex.FLCType = lct2010_4L;
    ex.ShowProgress = false;
    QObject sender;
    TCtrlDataArray frames;
    // Each frame ends with its own index n, which the handler for 84 echoes back as Counting(64,
    // n).
    for (int n = 0; n < 3; ++n)
        frames << Frame(QByteArray::fromHex("000213") + QByteArray(1, char(n)), 2, 72);
    // One failed frame makes the whole run return false. Frames after the failed one are still
    // sent, since even when skip is 0 frames 1 and 2 are filed.
    QVERIFY(!ex.RunTransfer(&sender, QStringLiteral("VMS"), {}, {}, {}, {}, Lc4L, frames, 84, 85));
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(frames[n].FReturnVal, n == skip ? code : 99996);
        // accepted frames are filed, the failed one is not
        QCOMPARE(ex.Buffers.LVMSMsgs.mid(64 * n, 64), n == skip ? QByteArray(64, 0) : Counting(64, n));
    }
    // A failed run still logs exactly one event, with value 84 and the failure suffix on the
    // caption.
    QCOMPARE(events(), QStringList{QStringLiteral("14|84|1|0|903|VMS:실패")});
}

void TransferExecutorTest::unreachableServer()
{
    // Refuse makes the control port reject the connection, so no frame is exchanged.
    FSim->setFailure(rcsim::FailMode::Refuse, rcsim::PortScope::Control);
    TTransferExecutor ex;
    ex.ShowProgress = false;
    QObject sender;
    TCtrlDataArray frames = {Frame({}, 2, 10)};
    QVERIFY(!ex.RunTransfer(&sender, QStringLiteral("기동코드"), {}, {}, {}, {}, Lc2004, frames, 162, 163));
    QCOMPARE(ex.LastThreadResultForTest(), 99991);
    // The start-up buffer keeps its 8 zero bytes because nothing is filed when no reply arrives.
    QCOMPARE(ex.Buffers.LStartUpCode_2004, QByteArray(8, 0));
    QCOMPARE(events(), QStringList{QStringLiteral("14|162|1|0|901|기동코드:실패")});
}

void TransferExecutorTest::exceptionSkipsEventButFinishes()
{
    TTransferExecutor ex;
    ex.ShowProgress = false;
    QObject sender;
    bool finished = false;
    TCtrlDataArray frames = {Frame({}, 2, 10)};
    bool thrown = false;
    try {
        // The data callback throws. The exception leaves RunTransfer, yet the finish callback
        // still runs, FDoing is cleared and the override cursor is removed.
        ex.RunTransfer(&sender, QStringLiteral("x"), {}, [] { throw std::runtime_error("clear"); }, {},
                       [&] { finished = true; }, Lc2004, frames, 162, 163);
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(finished);
    QVERIFY(!ex.FDoing);
    QVERIFY(!QApplication::overrideCursor());
    // The throw comes before anything is sent, so the simulator captures no request and no event
    // row is written.
    QCOMPARE(FSim->capturedCount(), 0);
    QCOMPARE(events(), QStringList());
}

void TransferExecutorTest::allRunRowCaption_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("plan");
    QTest::addColumn<QString>("expected");
    // The plan-number suffix is added only when the panel equals the all-download caption and the
    // run's caption is the day-plan caption. The plan number is written as two digits: 3 gives
    // "#03" and 10 gives "#10".
    const QString all = QStringLiteral("전체 다운로드");
    const QString dayPlan = QStringLiteral("일계획 다운로드");
    QTest::newRow("day plan in the all-download") << all << dayPlan << 3 << QStringLiteral("일계획 다운로드(일계획: #03)");
    QTest::newRow("plan 10") << all << dayPlan << 10 << QStringLiteral("일계획 다운로드(일계획: #10)");
    QTest::newRow("other kind in the all-download") << all << QStringLiteral("주간계획 다운로드") << 3
                                                    << QStringLiteral("주간계획 다운로드");
    QTest::newRow("day plan in the all-upload") << QStringLiteral("전체 업로드") << dayPlan << 3 << dayPlan;
}

void TransferExecutorTest::allRunRowCaption()
{
    QFETCH(QString, panel);
    QFETCH(QString, caption);
    QFETCH(int, plan);
    QFETCH(QString, expected);
    // The second argument is the all-download caption that panel is compared against.
    QCOMPARE(TTransferExecutor::AllRunRowCaption(panel, QStringLiteral("전체 다운로드"), caption, plan), expected);
}

void TransferExecutorTest::allDownloadNamesDayPlanRow()
{
    TTransferExecutor ex;
    ex.FAllExecutorVisible = true;
    // Setting the panel text equal to AllDownloadCaption selects the suffix case. DayPlanNo 7
    // makes the row end in "#07".
    ex.AllRunPanelText = ex.AllDownloadCaption = QStringLiteral("전체 다운로드");
    ex.DayPlanNo = 7;
    QStringList rows;
    ex.AddAllRunRow = [&](const QString &c) { rows << c; };
    TCtrlDataArray frames = {Frame({}, 2, 10)};
    ex.RunTransfer(nullptr, QStringLiteral("일계획 다운로드"), {}, {}, {}, {}, Lc2004, frames, 162, 163);
    QCOMPARE(rows, QStringList{QStringLiteral("일계획 다운로드(일계획: #07)")});
    // the event keeps the run's own caption
    QCOMPARE(events().size(), 1);
    // Only the panel row carries the suffix; the event description uses the plain caption.
    QVERIFY(events().at(0).endsWith(QStringLiteral("|일계획 다운로드:성공")));
}

void TransferExecutorTest::conflictLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kind");
    // Both layouts have 32 rows. 3L has two rows per LSU (row 31 falls under LSU 31/2+1 = 16, kind
    // G2). 4L has four rows per LSU (row 31 falls under LSU 31/4+1 = 8, kind "-" since 31%4 = 3).
    // The checks compare SubLabel with the item column and LsuNo with the kind column.
    QTest::newRow("3L row 0") << int(lct2010_3L) << 0 << QStringLiteral("LSU #1") << QStringLiteral("G1");
    QTest::newRow("3L row 1") << int(lct2010_3L) << 1 << QStringLiteral("LSU #1") << QStringLiteral("G2");
    QTest::newRow("3L row 2") << int(lct2010_3L) << 2 << QStringLiteral("LSU #2") << QStringLiteral("G1");
    QTest::newRow("3L row 31") << int(lct2010_3L) << 31 << QStringLiteral("LSU #16") << QStringLiteral("G2");
    QTest::newRow("4L row 0") << int(lct2010_4L) << 0 << QStringLiteral("LSU #1") << QStringLiteral("PG");
    QTest::newRow("4L row 1") << int(lct2010_4L) << 1 << QStringLiteral("LSU #1") << QStringLiteral("A");
    QTest::newRow("4L row 2") << int(lct2010_4L) << 2 << QStringLiteral("LSU #1") << QStringLiteral("G");
    QTest::newRow("4L row 3") << int(lct2010_4L) << 3 << QStringLiteral("LSU #1") << QStringLiteral("-");
    QTest::newRow("4L row 4") << int(lct2010_4L) << 4 << QStringLiteral("LSU #2") << QStringLiteral("PG");
    QTest::newRow("4L row 31") << int(lct2010_4L) << 31 << QStringLiteral("LSU #8") << QStringLiteral("-");
}

void TransferExecutorTest::conflictLayout()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(QString, item);
    QFETCH(QString, kind);
    const QList<TConflictRow> rows = ConflictLayoutRows(TLcTypeEx(type));
    QCOMPARE(rows.size(), 32);
    QCOMPARE(rows.at(row).MainLabel, QStringLiteral("기준출력"));
    QCOMPARE(rows.at(row).SubLabel, item);
    QCOMPARE(rows.at(row).LsuNo, kind);
    // no conflict map for a 2004 controller or none
    QVERIFY(ConflictLayoutRows(lct2004).isEmpty());
    QVERIFY(ConflictLayoutRows(lctNone).isEmpty());
    // The eight band captions repeat each type's per-LSU kind sequence.
    QCOMPARE(ConflictBandCaptions(lct2010_3L), (QStringList{"G1", "G2", "G1", "G2", "G1", "G2", "G1", "G2"}));
    QCOMPARE(ConflictBandCaptions(lct2010_4L), (QStringList{"PG", "A", "G", "-", "PG", "A", "G", "-"}));
}


void TransferExecutorTest::actuatedVariablesRoundTrip()
{
    // Upload: the controller's two bytes (reply opcode 219), then its 192 bytes.
    const QByteArray controllerVars = Counting(192, 7);
    // Upload reply for 218: the two leading bytes, then the controller's 192 bytes, which are
    // filed into FActuateVar.
    FSim->setHandler(218, [controllerVars](const rcsim::Request &r) {
        rcsim::Reply reply = rcsim::RcSim::genericReply(r);
        reply.data = QByteArray::fromHex("00db") + controllerVars;
        return reply;
    });
    QByteArray sent;
    // Records the data of the download request and answers with the two leading bytes only.
    FSim->setHandler(220, [&sent](const rcsim::Request &r) {
        sent = r.data;
        rcsim::Reply reply = rcsim::RcSim::genericReply(r);
        reply.data = QByteArray::fromHex("00dd");
        return reply;
    });
    TTransferExecutor ex;
    ex.ShowProgress = false;
    ex.FLCType = lct2010_3L;
    QObject sender;
    TCtrlDataArray up = ActuateVarUploadFrames();
    QVERIFY(ex.RunTransfer(&sender, QStringLiteral("감응제어변수 업로드"), {}, {}, {}, {}, Lc3L, up,
                           ActuateVarUploadReq, ActuateVarUploadRes));
    COMPARE_BLOCK(ex.Buffers.FActuateVar, controllerVars);
    QCOMPARE(ex.Buffers.LNetwork, QByteArray(ex.Buffers.LNetwork.size(), 0)); // not the network's 40 bytes

    TActuateVarView view;
    view.Mode = true;
    // Mode and one phase cell are set so that the built block is not all zeros and a mismatch
    // would show.
    view.Phase[2][6] = 4;
    const QByteArray block = BuildActuateVar(view);
    TCtrlDataArray down = ActuateVarDownloadFrames(block);
    QVERIFY(ex.RunTransfer(&sender, QStringLiteral("감응제어변수 다운로드"), {}, {}, {}, {}, Lc3L, down,
                           ActuateVarDownloadReq, ActuateVarDownloadRes));
    // The download request ends with the 192-byte block, whatever comes before it.
    QCOMPARE(sent.right(192), block);
    // The value is the download request opcode (220), not the upload opcode.
    QCOMPARE(events().last(), QStringLiteral("14|220|1|0|902|감응제어변수 다운로드:성공"));
    // Later tests must not meet these handlers.
    FSim->setHandler(218, {});
    FSim->setHandler(220, {});
}

void TransferExecutorTest::cancelEndsRunningRequest()
{
    // The controller never answers; the all-run's cancel ends the request, once it
    // has reached the controller (the simulator's thread asks the executor's).
    TTransferExecutor ex;
    ex.ShowProgress = false;
    bool exchangingWhenCancelled = false;
    // The handler runs on the simulator's thread. It queues the check-and-cancel onto ex's thread
    // and sets send to false, so the request stays unanswered. The queued call runs in the event
    // loop that RunTransfer waits in.
    FSim->setHandler(218, [&ex, &exchangingWhenCancelled](const rcsim::Request &r) {
        QMetaObject::invokeMethod(
            &ex,
            [&]() {
                exchangingWhenCancelled = ex.IsExchangingForTest();
                ex.TerminateRunning();
            },
            Qt::QueuedConnection);
        rcsim::Reply reply = rcsim::RcSim::genericReply(r);
        reply.send = false;
        return reply;
    });
    // The guard removes the handler even when a QVERIFY returns early.
    const auto unhook = qScopeGuard([this] { FSim->setHandler(218, {}); });
    QObject sender;
    TCtrlDataArray up = ActuateVarUploadFrames();
    QVERIFY(!ex.RunTransfer(&sender, QStringLiteral("감응제어변수 업로드"), {}, {}, {}, {}, Lc3L, up,
                            ActuateVarUploadReq, ActuateVarUploadRes));
    // The cancel arrived while the exchange was still running, so it really ended a pending
    // request.
    QVERIFY(exchangingWhenCancelled);
    QVERIFY(!ex.IsExchangingForTest());
    QVERIFY(!ex.FDoing);
    // FActuateVar keeps its 192 zero bytes because a cancelled upload files nothing.
    QCOMPARE(ex.Buffers.FActuateVar, QByteArray(192, 0));
    QCOMPARE(events().last(), QStringLiteral("14|218|1|0|902|감응제어변수 업로드:실패"));
    FSim->setHandler(218, {});
}

// While the controller does not answer, the window's thread waits for the exchange
// in its event loop, woken by what happens (here a timer of the test, ten times a
// second), not every few milliseconds by a poll: it wakes a few times per tick at
// most. The run ends with the operator's Stop at the fourth tick (or the read
// time-out of the test's server, whichever comes first).
void TransferExecutorTest::exchangeWaitedForWithoutPolling()
{
    TTransferExecutor ex;
    ex.ShowProgress = false;
    // ticks counts timer timeouts. wakes counts the event dispatcher's awake signals from the
    // first tick onward.
    int ticks = 0, wakes = 0;
    QTimer ticker;
    ticker.setInterval(100);
    QMetaObject::Connection counting;
    connect(&ticker, &QTimer::timeout, &ex, [&] {
        // Counting starts at the first tick, so the wakes before the timer runs are left out and
        // ticks - 1 intervals are measured.
        if (++ticks == 1)
            counting = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &ex,
                               [&wakes] { ++wakes; });
        // The fourth tick stops the timer and the counting and cancels the run, as the operator's
        // Stop would.
        if (ticks == 4) {
            ticker.stop();
            disconnect(counting);
            ex.TerminateRunning();
        }
    });
    FSim->setHandler(218, [&ticker](const rcsim::Request &r) {
        // The timer lives on ex's thread, so it is started through a queued call rather than
        // directly from the simulator's thread. It therefore starts only once the request has
        // reached the simulator.
        QMetaObject::invokeMethod(&ticker, qOverload<>(&QTimer::start), Qt::QueuedConnection);
        rcsim::Reply reply = rcsim::RcSim::genericReply(r);
        reply.send = false;
        return reply;
    });
    const auto unhook = qScopeGuard([this] { FSim->setHandler(218, {}); });
    QObject sender;
    TCtrlDataArray up = ActuateVarUploadFrames();
    QVERIFY(!ex.RunTransfer(&sender, QStringLiteral("감응제어변수 업로드"), {}, {}, {}, {}, Lc3L, up,
                            ActuateVarUploadReq, ActuateVarUploadRes));
    // The run may instead end through the server's read time-out before the fourth tick, so the
    // timer and connection are stopped here as well.
    ticker.stop();
    disconnect(counting);
    qInfo("the window's thread woke %d times in %d ticks", wakes, ticks - 1);
    QVERIFY2(ticks >= 2, "the exchange ended before the timer ticked twice");
    // The bound allows three wakes per measured interval plus two. For example, with 4 ticks there
    // are 3 intervals and at most 11 wakes.
    QVERIFY2(wakes <= 3 * (ticks - 1) + 2, qPrintable(QStringLiteral("%1 in %2 ticks").arg(wakes).arg(ticks - 1)));
}

QTEST_MAIN(TransferExecutorTest)
#include "tst_transfer_executor.moc"

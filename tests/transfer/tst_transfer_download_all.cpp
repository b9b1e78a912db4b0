// The downloads of the controller database window: the request frames of every
// kind (bytes written by hand), and the window's download actions against the
// simulated centre server: the all-download of each controller type (sequence,
// one connection and one event row per run, the store then holding every kind's
// golden block), the payload-carrying downloads, the question before a download,
// the day-plan selection and the signal-map follow-up question.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/TransferDownloadFrames.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

namespace {

// One database name serves both the console fixture (F.Open) and the direct connection
// (TestDb::open), so the event rows the window writes are the rows Events() reads.
const QString kDb = QStringLiteral("transfer_download_all");
// The three bytes every payload-carrying download frame starts with; optionBoardFrames' expected
// frames begin with them and payloadDownloads checks each captured payload against them.
const QByteArray kHead = QByteArray::fromHex("09c005");

// One run as the simulator sees it: its request opcode and the payload of each
// frame, in order.
struct TRun
{
    // Stays at the first frame's opcode unless a later frame of the same run disagrees, in which
    // case CapturedRuns sets it to -1 so the run can never equal an expected one.
    int Opcode = 0;
    QList<QByteArray> Payloads;
    // Used by allDownload's whole-list comparison; the payloads must match frame by frame and in
    // order.
    bool operator==(const TRun &o) const { return Opcode == o.Opcode && Payloads == o.Payloads; }
};

// Renders runs as "opcode[hex hex ...]" joined by spaces, so a failing QCOMPARE shows which frame
// differs; Selectors(176, "1011") prints as "176[10 11]".
QString Describe(const QList<TRun> &runs)
{
    QStringList parts;
    for (const TRun &r : runs) {
        QStringList p;
        for (const QByteArray &b : r.Payloads)
            p << QString::fromLatin1(b.toHex());
        parts << QStringLiteral("%1[%2]").arg(r.Opcode).arg(p.join(QLatin1Char(' ')));
    }
    return parts.join(QLatin1Char(' '));
}

// A run of one frame whose payload is empty, i.e. the frame held only the type byte and the
// opcode; Centre(64) prints as "64[]".
TRun Centre(int opcode) { return {opcode, {QByteArray()}}; }

// One frame per byte of the hex text, each payload being that single byte: Selectors(188, "1323")
// gives two frames, 13 and 23, printed "188[13 23]".
TRun Selectors(int opcode, const char *hex)
{
    TRun r{opcode, {}};
    for (char s : QByteArray::fromHex(hex))
        r.Payloads << QByteArray(1, s);
    return r;
}

} // namespace

// Lets QList<TRun> be a QTest data column and be read back by QFETCH; initTestCase also registers
// it at run time.
Q_DECLARE_METATYPE(QList<TRun>)

class TstTransferDownloadAll : public QObject
{
    Q_OBJECT
    TRcSimConsole F;
    // A second connection to the test database, used only to read and empty SCS_L_USERCONTROL.
    QSqlDatabase FDb;
    // Holds the answers scripted for the window's message dialogs: a test enqueues answers before
    // the click and reads the recorded requests after. It is created once the fixture is open and
    // reset before F.Close.
    std::unique_ptr<ScriptedMsgDlg> FMsg;

    // With WA_DeleteOnClose switched off, closing the window does not delete it, so the returned
    // unique_ptr stays its only owner and frees it when the test ends. Progress display is
    // switched off before the window is shown and given the controller id.
    std::unique_ptr<TfrmTCDV_C_DBUpDn> Open(int lc)
    {
        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Executor().ShowProgress = false;
        w->WalkPauseMs = 0; // the all-run's pause between buttons is not checked here
        w->show();
        w->SetTCDV_ID(lc);
        return w;
    }

    // The control-port requests captured so far (closings left out), one run per
    // connection.
    QList<TRun> CapturedRuns() const
    {
        // Runs are built in capture order, so the list's order is the order the connections
        // carried requests.
        QList<TRun> runs;
        // The isEmpty() test below already opens the first run; -1 only has to differ from real
        // connection numbers afterwards.
        int connection = -1;
        for (const rcsim::CapturedPacket &p : F.Sim->captured()) {
            // Only control-port requests count; closing packets would otherwise add frames with
            // their own opcode to a run.
            if (!p.control || p.head.isClosing())
                continue;
            // The opcode is the second byte; a packet shorter than two bytes gets -1, which marks
            // its run as broken.
            const int opcode = p.data.size() >= 2 ? quint8(p.data.at(1)) : -1;
            // A new run starts whenever the connection number changes, so consecutive packets on
            // one connection form one run.
            if (p.connection != connection || runs.isEmpty()) {
                runs << TRun{opcode, {}};
                connection = p.connection;
            }
            // every frame of a run carries the run's opcode after the type byte
            if (opcode != runs.last().Opcode)
                runs.last().Opcode = -1;
            // The payload drops the type byte and the opcode: a three-byte frame leaves a one-byte
            // selector, and a two-byte frame leaves the empty payload that Centre() expects.
            runs.last().Payloads << p.data.mid(2);
        }
        return runs;
    }

    // The event rows of the runs: (value, text) in time order.
    QList<QPair<int, QString>> Events() const
    {
        // Rows come back in CTL_CREDATE order, which the tests take as the order of the runs.
        QList<QPair<int, QString>> rows;
        QSqlQuery q(FDb);
        // A failing query yields no rows, which the tests read the same as "no event written".
        if (!q.exec(QStringLiteral("SELECT CTL_CODE, CTL_VALUE, CTL_DESC FROM SCS_L_USERCONTROL ORDER BY CTL_CREDATE")))
            return rows;
        while (q.next())
            rows << qMakePair(q.value(0).toInt() == 14 ? q.value(1).toInt() : -1, q.value(2).toString());
        return rows;
    }

private slots:
    void initTestCase()
    {
        // F.Open reports failure as text and returns an empty string on success, so the text
        // becomes the failure message.
        const QString opened = F.Open(kDb);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        qRegisterMetaType<QList<TRun>>();
        // Opened after the fixture, whose Open set up the database this connection reads.
        FDb = TestDb::open(kDb, QStringLiteral("tst_transfer_download_all"));
        QVERIFY(FDb.isOpen());
        FMsg = std::make_unique<ScriptedMsgDlg>();
    }
    void cleanupTestCase()
    {
        // The scripted dialogs go before the fixture closes, the reverse of their set-up order.
        FMsg.reset();
        F.Close();
    }
    void init()
    {
        // The expected question, caption and event texts are Korean, so every test starts in that
        // language.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        // Every test starts with no queued answers, no simulated failure, no captured packets, an
        // empty store and no event rows, so counts such as FMsg->count() and Events().size() cover
        // this test alone.
        FMsg->clear();
        F.Sim->clearFailure();
        F.Sim->clearCapture();
        F.Store->clear();
        QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
    }
    void cleanup()
    {
        // The store records protocol errors as the simulator serves requests; any left after a
        // test fail it even if its own checks passed.
        const QStringList errors = F.Store->protocolErrors();
        if (!errors.isEmpty())
            QFAIL(qPrintable(errors.join(QLatin1Char('\n'))));
        // Removes the holiday all-download form an all-download may have opened, so it does not
        // carry into the next test.
        delete FormHolydayAllDownloadDlg;
    }

    // ---- frames without a window ----

    void centreDbFrame()
    {
        // The centre-database download is a single frame with no request data that expects a reply
        // of header size 2 and data size 3, compared for equality and untitled.
        const TCtrlDataArray f = CentreDbDownloadFrames();
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].FReqDataSize, 0);
        QVERIFY(f[0].FReqData.isEmpty());
        QCOMPARE(f[0].FResHeaderSize, 2);
        QCOMPARE(f[0].FResDataSize, 3);
        QVERIFY(f[0].FEqualCompare);
        QVERIFY(f[0].FTitle.isEmpty());
    }

    void dayPlanFrames_data()
    {
        // Ten tick boxes in, the expected selector bytes and titles out. Plan #n gives two frames
        // with selectors (n-1)*16 and (n-1)*16+1, so #2 gives 10 11 and #10 gives 90 91; no tick
        // gives no frames.
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QByteArray>("selectors");
        QTest::addColumn<QStringList>("titles");
        QList<bool> two(10, false);
        two[1] = two[9] = true;
        QTest::newRow("#2 and #10") << two << QByteArray::fromHex("10 11 90 91")
                                    << QStringList{QStringLiteral("T#02-1"), QStringLiteral("T#02-2"),
                                                   QStringLiteral("T#10-1"), QStringLiteral("T#10-2")};
        QList<bool> first(10, false);
        first[0] = true;
        QTest::newRow("#1") << first << QByteArray::fromHex("00 01")
                            << QStringList{QStringLiteral("T#01-1"), QStringLiteral("T#01-2")};
        QTest::newRow("none") << QList<bool>(10, false) << QByteArray() << QStringList();
    }
    void dayPlanFrames()
    {
        QFETCH(QList<bool>, ticked);
        QFETCH(QByteArray, selectors);
        QFETCH(QStringList, titles);
        // The title format takes the plan number as two digits and then the part number, giving
        // "T#02-1", "T#02-2".
        const TCtrlDataArray f = DayPlanDownloadFrames(ticked, QStringLiteral("T#%.2d-%d"));
        // One frame per selector byte, so the "none" row also checks that nothing is built.
        QCOMPARE(f.size(), selectors.size());
        for (int i = 0; i < f.size(); ++i) {
            QCOMPARE(f[i].FReqData, QByteArray(1, selectors[i]));
            QCOMPARE(f[i].FReqDataSize, 1);
            QCOMPARE(f[i].FResHeaderSize, 2);
            QCOMPARE(f[i].FResDataSize, 4);
            QVERIFY(f[i].FEqualCompare);
            QCOMPARE(f[i].FTitle, titles[i]);
        }
    }

    void signalMapSelectors_data()
    {
        // For each controller type and plan class, the ring-1 and ring-2 selectors, with -1 where
        // the pair has no signal map. The rows show 2004 using 00/04 and F0/F4 only, three-lamp
        // 0x30+class and 0x40+class, and four-lamp 0x10+class and 0x20+class up to class 6.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("gennType");
        QTest::addColumn<int>("ringA");
        QTest::addColumn<int>("ringB");
        QTest::newRow("2004 general") << int(lct2004) << 0 << 0x00 << 0x04;
        QTest::newRow("2004 time-of-day") << int(lct2004) << 1 << 0xF0 << 0xF4;
        QTest::newRow("2004 has no third class") << int(lct2004) << 2 << -1 << -1;
        QTest::newRow("three-lamp general") << int(lct2010_3L) << 0 << 0x30 << 0x40;
        QTest::newRow("three-lamp pedestrian") << int(lct2010_3L) << 6 << 0x36 << 0x46;
        QTest::newRow("four-lamp #3") << int(lct2010_4L) << 3 << 0x13 << 0x23;
        QTest::newRow("four-lamp pedestrian") << int(lct2010_4L) << 6 << 0x16 << 0x26;
        QTest::newRow("four-lamp beyond") << int(lct2010_4L) << 7 << -1 << -1;
        QTest::newRow("no type") << int(lctNone) << 0 << -1 << -1;
    }
    void signalMapSelectors()
    {
        QFETCH(int, type);
        QFETCH(int, gennType);
        QFETCH(int, ringA);
        QFETCH(int, ringB);
        // The last argument is the ring, 1 or 2.
        QCOMPARE(SignalMapDownloadSelector(TLcTypeEx(type), gennType, 1), ringA);
        QCOMPARE(SignalMapDownloadSelector(TLcTypeEx(type), gennType, 2), ringB);
        const TCtrlDataArray f =
            SignalMapDownloadFrames(TLcTypeEx(type), gennType, QStringLiteral("A"), QStringLiteral("B"));
        // A pair with no selector must produce no frames at all, not frames with a bad selector.
        if (ringA < 0) {
            QVERIFY(f.isEmpty());
            return;
        }
        QCOMPARE(f.size(), 2);
        QCOMPARE(f[0].FReqData, QByteArray(1, char(ringA)));
        QCOMPARE(f[1].FReqData, QByteArray(1, char(ringB)));
        QCOMPARE(f[0].FTitle, QStringLiteral("A"));
        QCOMPARE(f[1].FTitle, QStringLiteral("B"));
        // Only the second frame's reply sizes are checked here; the first frame's selector and
        // title were checked above.
        QCOMPARE(f[1].FResHeaderSize, 2);
        QCOMPARE(f[1].FResDataSize, 4);
    }

    void optionBoardFrames_data()
    {
        // kind picks the frame builder, block is the centre data, expected is the whole request
        // frame and reply is the size used for both reply header and reply data.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("reply");
        // A 32-byte car-timer block (2 + 29 + 1) with both ends marked, so a shift or a truncation
        // shows in the hex.
        const QByteArray timer = QByteArray::fromHex("010f") + QByteArray(29, 0) + QByteArray::fromHex("05");
        QTest::newRow("car timer") << QStringLiteral("car") << timer
                                   << QByteArray::fromHex("09c0050310") + timer << 7;
        // A 2-byte block is padded with 30 zero bytes to the same 32 bytes a full block fills.
        QTest::newRow("car timer short") << QStringLiteral("car") << QByteArray::fromHex("0102")
                                         << QByteArray::fromHex("09c00503100102") + QByteArray(30, 0) << 7;
        // 160 bytes with the first and last marked, so the whole block must be carried through.
        QByteArray schds(160, 0);
        schds[0] = 1;
        schds[159] = 9;
        QTest::newRow("schedules") << QStringLiteral("schd") << schds << QByteArray::fromHex("09c0050220") + schds
                                   << 7;
        // A 16-byte spillback block; the "long" row below adds two bytes, and the expected frame
        // still ends after these 16.
        const QByteArray spill = QByteArray::fromHex("01b2 0249 0311 0411 0511 0611 0711 08ef");
        QTest::newRow("spillback") << QStringLiteral("spill") << spill << QByteArray::fromHex("09c0050510") + spill
                                   << 7;
        QTest::newRow("spillback long") << QStringLiteral("spill") << spill + QByteArray::fromHex("ffff")
                                        << QByteArray::fromHex("09c0050510") + spill << 7;
    }
    void optionBoardFrames()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, expected);
        QFETCH(int, reply);
        // Any kind other than "car" and "schd" goes to the spillback builder.
        const TCtrlDataArray f = kind == QLatin1String("car")    ? CarTimerDownloadFrames(block)
                                 : kind == QLatin1String("schd") ? VMSSchdDownloadFrames(block)
                                                                 : SpillBackDownloadFrames(block);
        QCOMPARE(f.size(), 1);
        QCOMPARE(f[0].FReqData.toHex(), expected.toHex());
        // The declared request size is the whole frame including the three head bytes, not the
        // block alone.
        QCOMPARE(f[0].FReqDataSize, int(expected.size()));
        QCOMPARE(f[0].FResHeaderSize, reply);
        QCOMPARE(f[0].FResDataSize, reply);
        QVERIFY(f[0].FEqualCompare);
    }

    void vmsMessageFrames()
    {
        // 1024 bytes read as 16 messages of 64 bytes; each message's first byte is marked 0xA0 +
        // index, so a frame carrying the wrong slice fails.
        QByteArray msgs(1024, 0);
        for (int n = 0; n < 16; ++n)
            msgs[n * 64] = char(0xA0 + n);
        msgs[1023] = 0x7E;
        const TCtrlDataArray f = VMSMsgDownloadFrames(msgs, QStringLiteral("VMS Message Download"));
        QCOMPARE(f.size(), 16);
        for (int n = 1; n <= 16; ++n) {
            const TCtrlData &fr = f[n - 1];
            // 70 bytes: a six-byte prefix (head, two bytes, message number 1..16) and then one
            // 64-byte message.
            QCOMPARE(fr.FReqDataSize, 70);
            QCOMPARE(fr.FReqData.left(6), QByteArray::fromHex("09c0050210") + QByteArray(1, char(n)));
            QCOMPARE(quint8(fr.FReqData[6]), quint8(0xA0 + n - 1));
            QCOMPARE(fr.FResHeaderSize, 8);
            QCOMPARE(fr.FResDataSize, 8);
        }
        // Byte 69 of the last frame is msgs[1023] (6 prefix bytes + 63), so the final message
        // reaches its last byte.
        QCOMPARE(quint8(f[15].FReqData[69]), quint8(0x7E));
        // Titles append "(nn-16)", the message number in two digits over the total.
        QCOMPARE(f[0].FTitle, QStringLiteral("VMS Message Download(01-16)"));
        QCOMPARE(f[15].FTitle, QStringLiteral("VMS Message Download(16-16)"));
    }

    // ---- the window against the simulated centre server ----

    void questionDeclinedSendsNothing()
    {
        auto w = Open(Lc4L);
        // Only one answer, "no", is queued for the confirmation question; after that nothing may
        // be captured and no event row written.
        FMsg->enqueue(mrNo);
        w->Button(QStringLiteral("btnStartupDownload"))->click();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, QStringLiteral("다운로드를 실행하시겠습니까?"));
        QCOMPARE(FMsg->last().caption, QStringLiteral("실행 확인"));
        QCOMPARE(F.Sim->capturedCount(), 0);
        QVERIFY(Events().isEmpty());
    }

    void dayPlanSelection()
    {
        // With no plan ticked the download asks nothing and shows a warning instead; no answer is
        // queued for it.
        auto w = Open(Lc2004);
        for (QCheckBox *c : w->DayPlanChecks())
            c->setChecked(false);
        w->Button(QStringLiteral("btnDayPlanDownload"))->click();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, QStringLiteral("일계획 번호를 선택하세요."));
        QCOMPARE(FMsg->last().caption, QStringLiteral("일계획 선택 확인"));
        QCOMPARE(F.Sim->capturedCount(), 0);

        // "선택 반전" twice over #2 and #10 gives them back
        w->DayPlanChecks()[1]->setChecked(true);
        w->DayPlanChecks()[9]->setChecked(true);
        QPushButton *reverse = w->Button(QStringLiteral("btnReverseDayPlanCbx"));
        QVERIFY(reverse);
        // Reversing flips every box, so with #2 and #10 ticked the other eight become ticked; the
        // second click restores #2 and #10.
        reverse->click();
        QList<bool> ticks;
        for (QCheckBox *c : w->DayPlanChecks())
            ticks << c->isChecked();
        QCOMPARE(ticks, (QList<bool>{true, false, true, true, true, true, true, true, true, false}));
        reverse->click();

        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnDayPlanDownload"))->click();
        const QList<TRun> runs = CapturedRuns();
        // The same selectors the "#2 and #10" row of dayPlanFrames expects, sent as one run.
        QCOMPARE(Describe(runs), Describe({Selectors(176, "10119091")}));
        const auto events = Events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0], qMakePair(176, QStringLiteral("일계획 다운로드:성공")));
        // Day plans are stored as 10 slices of 322 bytes (3220 in all). Plan #2 fills bytes
        // 322..643 from the golden block while plan #1's slice stays zero, showing that unticked
        // plans are not written.
        const QByteArray golden = DayPlanGolden();
        const QByteArray stored = F.Store->block(Lc2004, QStringLiteral("DayPlan"));
        COMPARE_BLOCK(stored.mid(322, 322), golden.mid(322, 322));
        COMPARE_BLOCK(stored.left(322), QByteArray(322, 0));
    }

    void clockDownloadRefreshesCentreClock()
    {
        auto w = Open(Lc2004);
        // A fixed packet time makes the centre clock label predictable after the download.
        w->PacketTime = [] { return QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)); };
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnClockDownload"))->click();
        QVERIFY2(w->Label(QStringLiteral("lblHDateTime"))->text().contains(QStringLiteral("10시 20분 30초")),
                 qPrintable(w->Label(QStringLiteral("lblHDateTime"))->text()));
        // The clock download is one frame with no payload on its own connection.
        QCOMPARE(Describe(CapturedRuns()), Describe({Centre(64)}));
        QCOMPARE(Events().value(0), qMakePair(64, QStringLiteral("현재 시각 다운로드:성공")));
    }

    void detectorRunsByType_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QList<TRun>>("expected");
        // A 2004 controller gets one detector run, a four-lamp controller a second run with
        // another opcode.
        QTest::newRow("2004") << Lc2004 << QList<TRun>{Centre(196)};
        QTest::newRow("four-lamp") << Lc4L << QList<TRun>{Centre(196), Centre(202)};
    }
    void detectorRunsByType()
    {
        QFETCH(int, lc);
        QFETCH(QList<TRun>, expected);
        auto w = Open(lc);
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnDtrConfigDownload"))->click();
        QCOMPARE(FMsg->count(), 1); // one question for both runs
        QCOMPARE(Describe(CapturedRuns()), Describe(expected));
        const auto events = Events();
        QCOMPARE(events.size(), expected.size());
        QCOMPARE(events[0].second, QStringLiteral("검지기구성 다운로드 (1-32채널):성공"));
        if (expected.size() > 1)
            QCOMPARE(events[1].second, QStringLiteral("검지기구성 다운로드 (33-64채널):성공"));
        // Whether one run or two, the stored detector block must equal the type's golden block.
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("Detector")), DetectorGolden(lc));
    }

    // The downloads that carry the window's centre blocks, by a click only.
    void payloadDownloads_data()
    {
        // The action to trigger, the tab shown first, the expected frame count, the store block
        // name, its golden bytes and the expected event text. VMS schedules share the VMS tab and
        // the VMS event text with VMS messages.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QByteArray>("golden");
        QTest::addColumn<QString>("event");
        QTest::newRow("car timer") << QStringLiteral("actDnCarTimer") << int(ttCarTimer) << 1
                                   << QStringLiteral("CarTimer") << CarTimerGolden(Lc4L)
                                   << QStringLiteral("잔여표시기 다운로드:성공");
        QTest::newRow("VMS messages") << QStringLiteral("actDnVMSMsg") << int(ttVMSMsg) << 16
                                      << QStringLiteral("VMSMsgs") << VMSMsgsGolden(Lc4L)
                                      << QStringLiteral("VMS 메시지 다운로드:성공");
        QTest::newRow("VMS schedules") << QStringLiteral("actDnVMSSchd") << int(ttVMSMsg) << 1
                                       << QStringLiteral("VMSSchds") << VMSSchdsGolden(Lc4L)
                                       << QStringLiteral("VMS 메시지 다운로드:성공");
        QTest::newRow("spillback") << QStringLiteral("actDnTFDTEx") << int(ttDtrConfig) << 1
                                   << QStringLiteral("SpillBacks") << SpillBacksGolden(Lc4L)
                                   << QStringLiteral("앞막힘 다운로드:성공");
    }
    void payloadDownloads()
    {
        QFETCH(QString, action);
        QFETCH(int, tab);
        QFETCH(int, frames);
        QFETCH(QString, block);
        QFETCH(QByteArray, golden);
        QFETCH(QString, event);
        auto w = Open(Lc4L);
        // The tab is shown before the action is looked up; the test then requires that action to
        // be enabled.
        w->ShowTab(TTransferTab(tab));
        QAction *a = w->Action(action);
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        FMsg->enqueue(mrYes);
        a->trigger();
        const QList<TRun> runs = CapturedRuns();
        // Each of these downloads is one run under opcode 82; only its frame count varies, 16 for
        // the VMS messages.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].Opcode, 82);
        QCOMPARE(runs[0].Payloads.size(), frames);
        for (const QByteArray &p : runs[0].Payloads)
            QCOMPARE(p.left(3), kHead);
        // Exactly one event row, value 82, whatever the number of frames.
        QCOMPARE(Events(), (QList<QPair<int, QString>>{qMakePair(82, event)}));
        COMPARE_BLOCK(F.Store->block(Lc4L, block), golden);
    }

    // After a successful signal-map download of one plan class the operator is
    // asked to upload and verify it; "yes" clicks the upload and then the verify
    // button. A failed run asks nothing.
    void signalMapFollowUp_data()
    {
        // refuse makes the simulator refuse on the control port; answer is the reply to the
        // follow-up question; clicked lists the buttons expected to fire, in order.
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("clicked");
        QTest::newRow("yes") << false << int(mrYes)
                             << QStringList{QStringLiteral("btnSignalMapUpload"), QStringLiteral("btnSignalMapCompare")};
        QTest::newRow("no") << false << int(mrNo) << QStringList();
        QTest::newRow("refused") << true << int(mrYes) << QStringList();
    }
    void signalMapFollowUp()
    {
        QFETCH(bool, refuse);
        QFETCH(int, answer);
        QFETCH(QStringList, clicked);
        auto w = Open(Lc4L);
        w->ShowTab(ttSignalMap); // the plan classes of the controller type
        // Index 3 is expected to be class #3; the text check stops the test if the combo's order
        // differs. Class 3 on a four-lamp controller gives selectors 0x13 and 0x23, as in
        // signalMapSelectors.
        w->GennType()->setCurrentIndex(3);
        QCOMPARE(w->GennType()->currentText(), QStringLiteral("시차제#3"));
        QStringList seen;
        for (const char *name : {"btnSignalMapUpload", "btnSignalMapCompare"}) {
            QPushButton *b = w->Button(QString::fromLatin1(name));
            // Records each click of the upload and verify buttons, so the order of the follow-up's
            // clicks can be compared.
            connect(b, &QPushButton::clicked, b, [&seen, b] { seen << b->objectName(); });
        }
        if (refuse)
            F.Sim->setFailure(rcsim::FailMode::RefusalByte, rcsim::PortScope::Control);
        // The first answer confirms the download, the second answers the follow-up; in the refused
        // case the second stays unused.
        FMsg->enqueue({mrYes, answer});
        w->Button(QStringLiteral("btnSignalMapDownload"))->click();
        // Cleared straight after the click so the follow-up clicks and later tests meet a normal
        // simulator.
        F.Sim->clearFailure();

        const QList<TRun> runs = CapturedRuns();
        QVERIFY(!runs.isEmpty());
        if (refuse) // a refused frame fails the run; whether ring B still goes is the exchange's matter
            QCOMPARE(runs[0].Payloads.value(0), QByteArray::fromHex("13"));
        else
            QCOMPARE(Describe({runs[0]}), Describe({Selectors(188, "1323")}));
        const auto events = Events();
        // The event text names the plan class and ends with the result word that matches refuse.
        QCOMPARE(events.value(0), qMakePair(188, QStringLiteral("시그널맵 다운로드(시차제#3):%1")
                                                      .arg(refuse ? QStringLiteral("실패") : QStringLiteral("성공"))));
        if (refuse) {
            // After a refusal only the download question was asked.
            QCOMPARE(FMsg->count(), 1);
        } else {
            // The follow-up is the second recorded request; the upload and verify it triggers may
            // record more.
            QVERIFY(FMsg->count() >= 2);
            const TMsgDlgRequest q = FMsg->requests()[1];
            QCOMPARE(q.text, QStringLiteral("사색 시그널맵 전송을 완료했습니다.\r\n현장제어기의 시그널맵을 업로드한 후 \r\n"
                                            "센터D/B와의 데이터 검증을 수행하시겠습니까?"));
            QCOMPARE(q.caption, QStringLiteral("실행 확인"));
            QCOMPARE(q.kind, mkQuestion);
        }
        // "yes" clicks upload and then verify, in that order; "no" and a refusal click neither.
        QCOMPARE(seen, clicked);
    }

    // A refused frame in the middle of an all-download fails that run's row alone
    // and is counted; the walk goes on with the rest.
    void allDownloadRefusalFailsOneRow()
    {
        auto w = Open(Lc2004);
        // The simulator is set to refuse one frame during the all-download; the test expects
        // exactly one of the rows to fail.
        F.Sim->setFailure(rcsim::FailMode::RefusalByte, rcsim::PortScope::Control, 5, 1);
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnAllDownload"))->click();
        F.Sim->clearFailure();
        // The holiday form opened at the end of the all-download is removed before the checks.
        delete FormHolydayAllDownloadDlg;

        const auto events = Events();
        // 19 rows, one per run of the 2004 all-download (6 + 10 day plans + 3), so the refused run
        // still wrote its row and the walk went on to the end.
        QCOMPARE(events.size(), 19);
        int failed = 0;
        for (const auto &e : events)
            failed += e.second.endsWith(QStringLiteral(":실패"));
        QCOMPARE(failed, 1);
        TAllExecutorPanel *panel = w->AllExecutorPanelForTest();
        QVERIFY(panel);
        QCOMPARE(int(panel->Items().size()), 19);
        QCOMPARE(panel->FailCount(), 1);
        // The panel shows the failure count with the Korean label.
        QCOMPARE(panel->BottomTextForTest(), QStringLiteral("  실패건수 : 1건"));
    }

    void allDownload_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QList<TRun>>("expected");
        // Plans #1 to #10, each a run of selectors (n-1)*16 and (n-1)*16+1, the same ten runs for
        // every type.
        QList<TRun> dayPlans;
        for (const char *s : {"0001", "1011", "2021", "3031", "4041", "5051", "6061", "7071", "8081", "9091"})
            dayPlans << Selectors(176, s);
        // 2004: 160, 64, two signal-map runs (classes 0 and 1), 192, 196, ten day plans, then 168,
        // 164, 180, giving 19 runs.
        QTest::newRow("2004") << Lc2004
                              << (QList<TRun>{Centre(160), Centre(64), Selectors(188, "0004"),
                                              Selectors(188, "f0f4"), Centre(192), Centre(196)}
                                  + dayPlans + QList<TRun>{Centre(168), Centre(164), Centre(180)});
        for (const int lc : {Lc3L, Lc4L}) {
            // The ring-1 base selector; ring 2 is 0x10 higher, matching signalMapSelectors
            // (three-lamp 0x30/0x40, four-lamp 0x10/0x20, plus the class).
            const int a = lc == Lc3L ? 0x30 : 0x10;
            QList<TRun> runs{Centre(160), Centre(64)};
            // Classes 0 to 6, one signal-map run each, so lamp types carry 2 + 7 + 3 + 10 + 5 = 27
            // runs.
            for (int m = 0; m <= 6; ++m)
                runs << TRun{188, {QByteArray(1, char(a + m)), QByteArray(1, char(a + 0x10 + m))}};
            runs << Centre(192) << Centre(196) << Centre(202);
            runs += dayPlans;
            runs << Centre(168) << Centre(164) << Centre(180) << Centre(208) << Centre(212);
            QTest::newRow(lc == Lc3L ? "three-lamp" : "four-lamp") << lc << runs;
        }
    }
    void allDownload()
    {
        QFETCH(int, lc);
        QFETCH(QList<TRun>, expected);
        auto w = Open(lc);
        // Counted before the click, so the difference below is the connections this all-download
        // opened: one per run.
        const int connections = F.Sim->connectionsAccepted();
        FMsg->enqueue(mrYes); // the all-download's question
        w->Button(QStringLiteral("btnAllDownload"))->click();

        const QList<TRun> runs = CapturedRuns();
        // On a mismatch both lists are printed whole, since a single swapped run would otherwise
        // be hard to spot.
        QVERIFY2(runs == expected, qPrintable(QStringLiteral("\n got %1\nwant %2").arg(Describe(runs), Describe(expected))));
        QCOMPARE(F.Sim->connectionsAccepted() - connections, int(expected.size()));
        // one question, asked by the all-download itself
        QCOMPARE(FMsg->count(), 1);

        const QList<QPair<int, QString>> events = Events();
        QCOMPARE(events.size(), expected.size());
        // Each event's value equals the opcode of the run at the same position, and every row must
        // end in the success word.
        for (int i = 0; i < events.size(); ++i) {
            QCOMPARE(events[i].first, expected[i].Opcode);
            QVERIFY2(events[i].second.endsWith(QStringLiteral(":성공")), qPrintable(events[i].second));
        }
        QVERIFY2(FormHolydayAllDownloadDlg && FormHolydayAllDownloadDlg->isVisible(),
                 "the holiday download to all controllers opens");
        // Closed here; cleanup deletes it.
        FormHolydayAllDownloadDlg->close();

        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("StartUpCode")), StartupGolden(lc));
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("SignalMap")), SignalMapGolden(lc));
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("FlashMap")), FlashMapGolden(lc));
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("Detector")), DetectorGolden(lc));
        // Only the 2004 day-plan block is expected to match its golden bytes; lamp types are
        // expected to leave all 3220 bytes zero although their day-plan runs were sent.
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("DayPlan")), lc == Lc2004 ? DayPlanGolden() : QByteArray(3220, 0));
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("WeekPlan")), WeekPlanGolden());
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("HoliDayPlan")), HoliDayPlanGolden());
        COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("FunctionTable")), FunctionTableGolden(lc));
        // In-out pedestrian and conflict-map blocks are checked only for the lamp types.
        if (lc != Lc2004) {
            COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("InOutPed")), InOutPedGolden(lc));
            COMPARE_BLOCK(F.Store->block(lc, QStringLiteral("ConflictMap")), ConflictMapGolden(lc));
        }
    }
};

// Creates the application and runs each private slot, calling init() before and cleanup() after
// each test function.
QTEST_MAIN(TstTransferDownloadAll)
#include "tst_transfer_download_all.moc"

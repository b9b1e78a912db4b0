// The main window's host requests, bookmarks, VIP phase-hold panel and
// emergency-vehicle panel, driven against the fixture database (demo city) and
// the centre-server simulator in-process: what reached the simulator, the boxes
// shown, the page scripts and the rows written.
#include <QScrollBar>
#include <QTimer>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include "mainwindow/BookmarkUnit.h"
#include "centrelink/ExchangeLogUnit.h"
#include "mainwindow/HostRequestUnit.h"
#include "core/legend/LcStatusColor.h"
#include "mapview/MapBridgeUnit.h"
#include "mainwindow/PanelTextUnit.h"
#include "core/services/Quorval.h"
#include "centrelink/RC2MMIUnit.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "LinkedDataModule.h"
#include "TestDb.h"
#include "UserControlLog.h"
#include "centrelink/VIPCtrlThreadUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mainwindow/untEmergencyPanel.h"
#include "mainwindow/untVipPanel.h"
#include "core/texts/KitTexts.h"

using namespace rcsim;

namespace {

const QString kDb = QStringLiteral("main_actions");

QString u(const char *s) { return QString::fromUtf8(s); }
QString tx(const char *key) { return PanelText(QString::fromLatin1(key)); }

// "opcode kind target data-hex" of a request as the simulator received it.
QString wire(const CapturedPacket &p)
{
    // Builds "opcode kind target data" as the simulator saw it. The opcode is two lowercase hex
    // digits padded with '0', kind and target are decimal, and the data is lowercase hex with no
    // separators. For example, opcode 0x04, kind 3, target 0 with no data gives "04 3 0 ", with a
    // trailing space, which is the form the hostRequest rows expect.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(p.head.opcode, 2, 16, QLatin1Char('0'))
        .arg(p.head.kind)
        .arg(p.head.target)
        .arg(QString::fromLatin1(p.data.toHex()));
}

// A special command record of `size` bytes with phase_hold, run_type and the phase.
QString holdRecord(int size, int run, int phase)
{
    // The buffer is zero-filled, so only bytes 13, 16 and 17 differ from zero. The size must be at
    // least 18 because byte 17 is written. The tests use 22 bytes for one controller type and 35
    // for the other, and holdRecord(22, 1, 3) yields 44 hex characters.
    QByteArray b(size, '\0');
    b[13] = 1;
    b[16] = char(run);
    b[17] = char(phase);
    return QString::fromLatin1(b.toHex());
}

// "code|kind|value|target|text"
QString ev(int code, int kind, int value, int target, const QString &text)
{
    // Delegates to UserControlRow so the expected rows use exactly the format that events() reads
    // back.
    return UserControlRow(code, kind, value, target, text);
}

// The operator's stored bookmark text (empty when NULL or no row).
QString StoredBookmarks(QSqlDatabase db, const QString &userId, bool *ok = nullptr)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT BOOKMARKS FROM SCS_M_USER WHERE USER_ID = :USER_ID"));
    q.bindValue(QStringLiteral(":USER_ID"), userId);
    // The bound parameter keeps the user id out of the SQL text. The optional ok flag tells a
    // failed query apart from a missing row or a NULL column, since all three return an empty
    // string.
    const bool good = q.exec();
    if (ok)
        *ok = good;
    // The value is read only when exec succeeded and a row exists, so a NULL column, no row and a
    // query error all return an empty QString.
    return good && q.next() ? q.value(0).toString() : QString();
}

} // namespace

// A QtTest case whose fields are shared by every slot: the simulator, the scripted message dialog,
// the open database, the live intersection set and the zeroed state image. Tests that touch them
// begin with reset() so state from an earlier slot or data row does not leak in.
class TstMainActions : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Started in initTestCase and stopped in cleanupTestCase. It records every packet it receives,
    // and setFailure makes it misbehave on the control port.
    std::unique_ptr<RcSim> FSim;
    // The endpoint handed to TestRcSim::Start together with the simulator.
    TRcEndpoint FEndpoint;
    // Answers for confirmation boxes are queued with enqueue and consumed in order. Every box
    // shown is recorded with its kind, caption and text for requests(), last() and count().
    std::unique_ptr<ScriptedMsgDlg> FMsg;
    QSqlDatabase FDb;
    // The live intersection records the panels read. reset() empties it, and live() adds records
    // on demand.
    TLC_INFO_SET FSet;
    // Zeroed once in initTestCase and not touched by reset(). A test that writes into it must zero
    // what it changed afterwards.
    std::shared_ptr<TST_VESK_STATE> FImage;

    // Keeps only control-port packets and drops closing packets, so expectations list just the
    // commands sent and not each connection's closing step.
    QList<CapturedPacket> requests() const
    {
        QList<CapturedPacket> out;
        for (const CapturedPacket &p : FSim->captured())
            if (p.control && !p.head.isClosing())
                out << p;
        return out;
    }

    QStringList wires() const
    {
        QStringList w;
        for (const CapturedPacket &p : requests())
            w << wire(p);
        return w;
    }

    // Reads the rows of SCS_L_USERCONTROL, which reset() empties, so it returns only what the
    // current test wrote.
    QStringList events() const { return UserControlEvents(FDb); }

    // Returns -1 after a warning when the query fails or yields no row. A COUNT expected to be 0
    // therefore fails visibly instead of passing on a broken query.
    int scalar(const QString &sql) const
    {
        QSqlQuery q(FDb);
        if (!q.exec(sql) || !q.next()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return -1;
        }
        return q.value(0).toInt();
    }

    // Only warns on failure and does not fail the test. A broken setup statement shows up as a
    // later mismatch.
    void exec(const QString &sql) const
    {
        QSqlQuery q(FDb);
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    // Clears the failure mode, the captured packets, the dialog record, the exchange-log observer,
    // the event table and the live set, so each test starts from an empty simulator capture and no
    // intersections.
    void reset()
    {
        FSim->clearFailure();
        FSim->clearCapture();
        FMsg->clear();
        SetExchangeLogObserverForTest(nullptr);
        exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
        FSet.Clear();
    }

    // Get-or-create. A new record gets tcdv_id = lc and is_use = true, with every other field at
    // its default. It is stored in FSet, so changes the test makes through the returned pointer
    // are what the panel reads on its next refresh.
    PSTT_LC_INFO live(int lc)
    {
        PSTT_LC_INFO rec = FSet.GetLcInfo(lc);
        if (!rec) {
            rec = std::make_shared<TSTT_LC_INFO>();
            rec->tcdv_id = lc;
            rec->is_use = true;
            FSet.SetLcInfo(lc, rec);
        }
        return rec;
    }

    // A panel with intersections ticked in this order.
    std::unique_ptr<TVipPanel> vipPanel(const QList<int> &lcs)
    {
        // The image source is a lambda, so every refresh sees FImage as it is at that moment; the
        // page bridge is null. The panel is opened, sized and shown so visualRect returns real
        // cell geometry for pressButton. Each intersection is ticked with the same console message
        // the page sends, so blocks appear in list order.
        auto p = std::make_unique<TVipPanel>();
        p->SetSources(&FSet, [this] { return TStateImageRef(FImage); }, nullptr);
        p->SetPanelOpen(true);
        p->resize(600, 500);
        p->show();
        for (int lc : lcs)
            p->HandleConsoleMessage(QStringLiteral("VIPCtrlSelected"), QString::number(lc));
        return p;
    }

    // Presses and releases the button of a block's first row.
    static int pressButton(TVipPanel *p, int block, int column)
    {
        // Each block takes four grid rows, so block b starts at row b * 4; for example, block 1
        // starts at row 4. The press lands at the centre of the cell's button strip.
        const QRect cell = p->gtvVIPCtrl->visualRect(p->gtvVIPCtrl->model()->index(block * 4, column));
        // CellMouseDown returns the column of the button that fired. The tests compare this with
        // the column id, and with -1 when the button is locked or disabled.
        const int fired = p->CellMouseDown(block * 4, column, TVipCellDelegate::ButtonStrip(cell).center());
        // The release always follows the press so a pressed state never carries over to the next
        // call.
        p->CellMouseUp();
        return fired;
    }

private slots:
    void initTestCase()
    {
        // The language is loaded first because every expected text below is compared in it.
        QVERIFY(TestConsole::LoadLanguage());
        // Creates the fixture database under kDb. The same name is used for the linked data
        // module, so both see the same fixture rows.
        QVERIFY(TestDb::create(kDb, true));
        FDb = TestDb::open(kDb, QStringLiteral("tst_main_actions"));
        QVERIFY(FDb.isOpen());

        QVERIFY(FDir.isValid());
        // Sets the global DM, which cleanupTestCase deletes and clears.
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), kDb);
        QVERIFY(DM);

        QString error;
        // If the simulator does not start, the error text is reported and every later test is
        // skipped.
        FSim = TestRcSim::Start(FEndpoint, 800, rcsim::Options(), &error);
        QVERIFY2(FSim, qPrintable(error));
        FMsg = std::make_unique<ScriptedMsgDlg>(true);
        FImage = std::make_shared<TST_VESK_STATE>();
        // Zeroes the whole state image so every status, split and movement read from it starts at
        // 0.
        std::memset(static_cast<void *>(FImage.get()), 0, sizeof(TST_VESK_STATE));
    }

    void cleanupTestCase()
    {
        // Detaches the observer and the endpoint override before stopping the simulator and
        // deleting the data module.
        SetExchangeLogObserverForTest(nullptr);
        SetCtrlEndpointOverride(nullptr);
        FMsg.reset();
        // FSim is null when Start failed in initTestCase.
        if (FSim)
            FSim->stop();
        FSim.reset();
        delete DM;
        DM = nullptr;
    }

    // ------------------------------------------------------------ host requests

    void hostRequest_data()
    {
        // Each row gives the request kind, the answer to the confirmation, the simulator's failure
        // mode, the one packet expected (empty when none reaches the simulator), the result text,
        // and the value column of the event row.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fail");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("eventValue");

        const QString params = u("파라미터변경통보");
        const QString reboot = u("서버프로그램재기동");
        // Success rows: one packet per request, and the result text reports success.
        QTest::newRow("reload parameter") << int(hrParamsChanged) << mrYes << int(FailMode::None) << "04 3 0 "
                                          << "[" + params + "] " + u("변경통보 성공") << 1;
        QTest::newRow("restart server") << int(hrHostReboot) << mrYes << int(FailMode::None) << "06 3 0 "
                                        << "[" + reboot + "] " + u("변경통보 성공") << 2;
        // With WrongOpcode the request is still sent and captured, but the reply is rejected and
        // the text reports failure.
        QTest::newRow("reload, other reply command") << int(hrParamsChanged) << mrYes << int(FailMode::WrongOpcode)
                                                     << "04 3 0 " << "[" + params + "] " + u("변경통보 실패") << 1;
        // With Refuse no connection is made, so nothing is captured and the wire column is empty.
        QTest::newRow("restart, server down") << int(hrHostReboot) << mrYes << int(FailMode::Refuse) << QString()
                                              << reboot + u(" : RC 연결 실패") << 2;
        QTest::newRow("reload, no reply") << int(hrParamsChanged) << mrYes << int(FailMode::Stall) << "04 3 0 "
                                          << params + u(" : 데이터수신 실패") << 1;
        // Declining stops everything: no text, no packet and an event value that is never checked.
        QTest::newRow("declined") << int(hrHostReboot) << mrNo << int(FailMode::None) << QString() << QString() << 0;
    }

    void hostRequest()
    {
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(int, fail);
        QFETCH(QString, wire);
        QFETCH(QString, result);
        QFETCH(int, eventValue);
        // The failure mode is set before the call so it applies to this exchange, and one answer
        // is queued for the confirmation box.
        reset();
        FSim->setFailure(FailMode(fail), PortScope::Control);
        FMsg->enqueue(answer);

        QStringList calls;
        THostRequestHooks hooks;
        // The hooks only record their calls, so the test can check their order and the logged
        // text.
        hooks.StopMonitoring = [&calls] { calls << QStringLiteral("stop"); };
        hooks.StartMonitoring = [&calls] { calls << QStringLiteral("start"); };
        hooks.AddLogCom = [&calls](const QString &m) { calls << QStringLiteral("log:") + m; };
        QString text;
        // A null parent for the boxes. The result text is written through the last argument.
        const bool ran = ExecuteHostRequest(nullptr, THostRequestKind(kind), hooks, &text);
        // Cleared right away, before any QCOMPARE can return early, so a failed check does not
        // leave the simulator failing.
        FSim->clearFailure();

        // value(0) gives a default request when no box was shown, so a missing question fails the
        // comparison instead of crashing.
        const TMsgDlgRequest question = FMsg->requests().value(0);
        QCOMPARE(question.kind, mkQuestion);
        QCOMPARE(question.caption, u("실행 확인"));
        QCOMPARE(question.text, kind == hrParamsChanged ? u("'파라미터변경통보'를 하시겠습니까?")
                                                       : u("'서버프로그램재기동'을 하시겠습니까?"));
        // A declined request shows only the question, calls no hook, sends nothing and writes no
        // event row.
        if (answer != mrYes) {
            QVERIFY(!ran);
            QCOMPARE(FMsg->count(), 1);
            QVERIFY(calls.isEmpty());
            QVERIFY(requests().isEmpty());
            QVERIFY(events().isEmpty());
            return;
        }
        QVERIFY(ran);
        QCOMPARE(text, result);
        QCOMPARE(wires(), wire.isEmpty() ? QStringList() : QStringList{wire});
        // The result box, the log line, the event row; monitoring off then on again.
        QCOMPARE(FMsg->count(), 2);
        QCOMPARE(FMsg->last().kind, mkInformation);
        QCOMPARE(FMsg->last().text, result);
        QCOMPARE(FMsg->last().caption, u("실행 확인"));
        // Monitoring is stopped before the request and started again after the result is logged.
        QCOMPARE(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("log:") + result, QStringLiteral("start")}));
        // Exactly one event row: code 13, kind 3, the row's value, target 0 and the result text.
        QCOMPARE(events(), QStringList{ev(13, 3, eventValue, 0, result)});
    }

    // Checks the text chosen from kind, return code and reply command alone. A restart with rtn 0
    // reads as success with command 7 but failure with command 5. A parameter reload with rtn
    // 99994 and command 5 still reads as success.
    void hostRequestResultTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rtn");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("send failed") << int(hrParamsChanged) << 99992 << 0 << u("파라미터변경통보 : 데이터전송 실패");
        QTest::newRow("restart accepted") << int(hrHostReboot) << 0 << 7 << u("[서버프로그램재기동] 변경통보 성공");
        QTest::newRow("restart answered 5") << int(hrHostReboot) << 0 << 5 << u("[서버프로그램재기동] 변경통보 실패");
        QTest::newRow("closing failed after the reply") << int(hrParamsChanged) << 99994 << 5
                                                        << u("[파라미터변경통보] 변경통보 성공");
    }

    void hostRequestResultTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, rtn);
        QFETCH(int, command);
        QFETCH(QString, text);
        // The reply command is passed as a byte, as the function takes it.
        QCOMPARE(HostRequestResultText(THostRequestKind(kind), rtn, quint8(command)), text);
    }

    // ------------------------------------------------------------------ bookmarks

    void bookmarksRoundTrip()
    {
        // The demo administrator's stored bookmarks.
        bool ok = false;
        // The fixture's admin row holds a JSON object with keys B1 and B2; ok confirms the query
        // itself ran.
        std::optional<QJsonObject> marks = ParseBookmarks(StoredBookmarks(FDb, QStringLiteral("admin"), &ok));
        QVERIFY(ok);
        QVERIFY(marks.has_value());
        // QJsonObject keeps its keys sorted, so the key order is fixed.
        QCOMPARE(marks->keys(), (QStringList{"B1", "B2"}));

        // Registering 3 twice keeps one member with the second position, rounded to
        // 7 places; an unreadable latitude is 37.
        TLatLng pos{QStringLiteral("37.56650001234"), QStringLiteral("126.978")};
        // Registration answers with the page script that shows the flag for the Alt key, the
        // bookmark number and the language.
        QCOMPARE(RegisterBookmark(marks, 3, pos, 15, QStringLiteral("KO")),
                 QStringLiteral(" showBookmarkFlag(\"altKey\", 3, \"KO\"); "));
        pos = {QStringLiteral("abc"), QStringLiteral("127.12345678")};
        RegisterBookmark(marks, 3, pos, 12, QStringLiteral("EN"));
        // Registering number 3 twice leaves a single key "B3", not a second entry.
        QCOMPARE(marks->keys(), (QStringList{"B1", "B2", "B3"}));
        // "abc" gives latitude 37, and 127.12345678 rounds to 127.1234568. Compact JSON fixes the
        // member order and spacing.
        QCOMPARE(QJsonDocument(marks->value("B3").toObject()).toJson(QJsonDocument::Compact),
                 QByteArray("{\"latlng\":[37,127.1234568],\"zoom\":12}"));

        // Written back for the operator, read again, recalled.
        QVERIFY(SaveBookmarks(marks, FDb, QStringLiteral("operator")));
        const QString stored = StoredBookmarks(FDb, QStringLiteral("operator"));
        // What SaveBookmarks writes parses back to an object equal to the one in memory.
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object(), *marks);
        const std::optional<QJsonObject> again = ParseBookmarks(stored);
        QVERIFY(again.has_value());
        // Recalling B1 moves the map to the stored position and zoom. Once the move ends, the flag
        // is shown with the Ctrl key, the number and the language.
        QCOMPARE(RecallBookmarkScript(again, 1, QStringLiteral("KO")),
                 QStringLiteral(" map.setView([37.49794,127.02762], 15, {    pan: { animate: true , duration: 0.5 },"
                                "    zoom: { animate: true },    animate: true});  map.once(\"moveend\", function() { "
                                "showBookmarkFlag(\"ctrlKey\", 1, \"KO\"); }); "));
        // B3 is recalled with the position and zoom registered above.
        QVERIFY(RecallBookmarkScript(again, 3, QStringLiteral("EN")).startsWith(" map.setView([37,127.1234568], 12,"));

        // A bookmark never registered: the message names its Alt key; the page gets nothing.
        FMsg->clear();
        TRecordingMapBridge page;
        // Bookmark 4 was never registered, so recall only shows the message; the null argument is
        // the parent for the box.
        ExecuteBookmarkRecall(nullptr, again, 4, &page);
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().caption, u("북마크 등록"));
        QCOMPARE(FMsg->last().text,
                 u("등록된 북마크가 없습니다.\n북마크 등록은 Alt+4 키를 눌러 등록가능합니다."));
        QVERIFY(page.Scripts().isEmpty());
        // A registered bookmark sends exactly one script to the page.
        ExecuteBookmarkRecall(nullptr, again, 2, &page);
        QCOMPARE(page.Scripts().size(), 1);
    }

    void bookmarksUnreadable_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("usable");
        // A NULL stored text still gives a usable object, while malformed JSON and a JSON array
        // give none.
        QTest::newRow("NULL") << QString() << true;
        QTest::newRow("not JSON") << QStringLiteral("{\"B1\":") << false;
        QTest::newRow("an array") << QStringLiteral("[1,2]") << false;
    }

    void bookmarksUnreadable()
    {
        QFETCH(QString, stored);
        QFETCH(bool, usable);
        std::optional<QJsonObject> marks = ParseBookmarks(stored);
        QCOMPARE(marks.has_value(), usable);
        // With no usable object, registration returns an empty script; the recall below does the
        // same.
        const QString script = RegisterBookmark(marks, 2, TLatLng{QStringLiteral("37.5"), QStringLiteral("127")}, 14,
                                                QStringLiteral("KO"));
        QCOMPARE(script.isEmpty(), !usable);
        QCOMPARE(RecallBookmarkScript(marks, 2, QStringLiteral("KO")).isEmpty(), !usable);
        // An absent object is never written over the stored text.
        exec(QStringLiteral("UPDATE SCS_M_USER SET BOOKMARKS = '{\"B1\":' WHERE USER_ID = 'manager'"));
        // SaveBookmarks reports success even with no object. The stored text then stays as seeded,
        // while a usable object replaces it.
        QVERIFY(SaveBookmarks(marks, FDb, QStringLiteral("manager")));
        QCOMPARE(StoredBookmarks(FDb, QStringLiteral("manager")) == QLatin1String("{\"B1\":"), !usable);
    }

    // ------------------------------------------------------------------ VIP panel

    void vipRecords_data()
    {
        // Each row gives the command type, the controller type (1 or 2), run or stop, the phase,
        // the ring mode, the operation mode, and the data bytes expected in hex.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("lcType");
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("ringMode");
        QTest::addColumn<int>("oprMode");
        QTest::addColumn<QString>("data");
        // Hold data is four hex characters followed by a record of 22 bytes for controller type 1
        // or 35 bytes for type 2, built with the same helper the panel tests use.
        QTest::newRow("hold 3 at a 2004 controller") << int(ctHold) << 1 << int(rtRun) << 3 << 0 << 0
                                                     << "0150" + holdRecord(22, 1, 3);
        QTest::newRow("release 3 at a 2004 controller") << int(ctHold) << 1 << int(rtStop) << 3 << 0 << 0
                                                        << "0150" + holdRecord(22, 0, 3);
        QTest::newRow("hold 5 at a 2010 controller") << int(ctHold) << 2 << int(rtRun) << 5 << 0 << 0
                                                     << "0250" + holdRecord(35, 1, 5);
        // For advance and jump, only the four leading bytes change between rows, and the two bytes
        // after them are always zero.
        QTest::newRow("advance, mode 1, dual ring") << int(ctForceOff) << 2 << int(rtRun) << 2 << 1 << 18
                                                    << QStringLiteral("02109299") + "0000";
        QTest::newRow("advance, mode 4") << int(ctForceOff) << 1 << int(rtRun) << 2 << 0 << 20
                                         << QStringLiteral("01101422") + "0000";
        QTest::newRow("jump to 4, mode 2") << int(ctJump) << 2 << int(rtRun) << 4 << 0 << 16
                                           << QStringLiteral("02101044") + "0000";
        QTest::newRow("jump to 4, mode 2, dual ring") << int(ctJump) << 2 << int(rtRun) << 4 << 1 << 16
                                                      << QStringLiteral("02109044") + "0000";
    }

    void vipRecords()
    {
        QFETCH(int, type);
        QFETCH(int, lcType);
        QFETCH(int, run);
        QFETCH(int, phase);
        QFETCH(int, ringMode);
        QFETCH(int, oprMode);
        QFETCH(QString, data);
        TLcData d;
        // Intersection 7 becomes the packet's target number below.
        d.FLcId = 7;
        d.FPhaseNo = quint8(phase);
        d.FCommandType = TCommandType(type);
        d.FRingMode = quint8(ringMode);
        d.FOprMode = quint8(oprMode);
        THostSimplePacket req;
        QVERIFY(TVipCtrlThread::BuildRequest(req, d, TRunType(run), lcType));
        // Hold uses opcode 0x50, and advance and jump both use 0x10.
        QCOMPARE(int(req.Head.opcode), type == ctHold ? 0x50 : 0x10);
        QCOMPARE(int(req.Head.kind_target), 1);
        // The target is stored in network byte order, so it is converted before the comparison.
        QCOMPARE(int(NetToHostShort(req.Head.target_num)), 7);
        QCOMPARE(QString::fromLatin1(req.DataBytes().toHex()), data);
    }

    void vipReplyCheck_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        // Per the rows, a hold reply passes with 2 or 3 bytes when its second byte is 0x51. An
        // advance needs 3 bytes. One byte, or a different second byte, gives a different failure
        // code.
        QTest::newRow("hold, 2 bytes, 0x51") << int(ctHold) << QByteArray::fromHex("0151") << 99996;
        QTest::newRow("hold, 3 bytes, 0x51") << int(ctHold) << QByteArray::fromHex("025101") << 99996;
        QTest::newRow("hold, 1 byte") << int(ctHold) << QByteArray::fromHex("02") << 99997;
        QTest::newRow("hold, other opcode") << int(ctHold) << QByteArray::fromHex("025301") << 99995;
        QTest::newRow("advance, 3 bytes, 0x11") << int(ctForceOff) << QByteArray::fromHex("021101") << 99996;
        QTest::newRow("advance, 2 bytes") << int(ctForceOff) << QByteArray::fromHex("0211") << 99997;
        QTest::newRow("jump, other opcode") << int(ctJump) << QByteArray::fromHex("021301") << 99995;
    }

    void vipReplyCheck()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        THostSimplePacket res;
        // Reset comes first so the packet holds only the reply bytes added next.
        res.Reset();
        res.AddData(reply);
        QCOMPARE(TVipCtrlThread::CheckReply(TCommandType(type), res), result);
    }

    // Hold, advance and jump from the grid's buttons: the wire and the event rows.
    void vipButtons()
    {
        // Intersection 3 runs mode 1 with a dual ring and intersection 1 runs mode 2 with a single
        // ring; neither holds a phase. Blocks follow ticking order, so block 0 is intersection 3
        // and block 1 is intersection 1.
        reset();
        PSTT_LC_INFO a = live(3); // 2004
        a->oprMode = 1;
        a->dualRing = 1;
        a->phaseA = 1; // running phase 2
        a->phaseHold = 0;
        PSTT_LC_INFO b = live(1); // 2010
        b->oprMode = 2;
        b->dualRing = 0;
        b->phaseA = 2;
        b->phaseHold = 0;
        auto p = vipPanel({3, 1});
        QCOMPARE(p->Logic().BlockCount(), 2);
        // Row 4 is the first row of block 1, so it carries intersection 1's name.
        QCOMPARE(p->Logic().Row(4).Name, u("신사역사거리"));

        // Phase 3 chosen in block 0, the hold toggle pressed: hold phase 3 at 3.
        p->CellMouseDown(0, 3, QPoint());
        QCOMPARE(p->Logic().SelectedPhase(0), 3);
        FMsg->enqueue(mrYes);
        // One answer is queued per confirmation. The keep toggle fires and asks to keep the
        // selected phase.
        QCOMPARE(pressButton(p.get(), 0, vcKeepPhase), int(vcKeepPhase));
        QCOMPARE(FMsg->requests().value(0).text, u("선택된 현시를 유지하시겠습니까?"));

        // "Next" of block 0 (mode 1, dual ring): advance with both nibbles 9.
        FMsg->enqueue(mrYes);
        QCOMPARE(pressButton(p.get(), 0, vcForceOff), int(vcForceOff));
        QCOMPARE(FMsg->last().text, u("선택된 현시를 종료하시겠습니까?"));
        // Advancing sets the panel's latch and the record's flag, and saves the phase running when
        // pressed: phaseA 1 is phase 2.
        QVERIFY(p->Logic().ClickedAdvance());
        QVERIFY(a->clickedLcCtrl);
        QCOMPARE(a->savedPhase, 2);

        // "Go" of block 1 (mode 2) with phase 4 chosen: jump to 4.
        p->CellMouseDown(4, 4, QPoint());
        FMsg->enqueue(mrYes);
        QCOMPARE(pressButton(p.get(), 1, vcJump), int(vcJump));

        // Packets arrive in press order. The target is the intersection of the block pressed: 3,
        // 3, then 1.
        QCOMPARE(wires(), (QStringList{"50 1 3 0150" + holdRecord(22, 1, 3), QStringLiteral("10 1 3 011092990000"),
                                       QStringLiteral("10 1 1 021010440000")}));
        // Each command writes code 41, kind 1, a value per command and the intersection as target.
        // The text starts with the phase number and ends with the outcome.
        QCOMPARE(events(), (QStringList{ev(41, 1, 163, 3, u("3 현시유지(수행):성공")),
                                        ev(41, 1, 173, 3, u("3 교차로제어:성공")),
                                        ev(41, 1, 174, 1, u("4 교차로제어:성공"))}));
        // With every command successful, the log stays hidden; vipFailures shows it appearing.
        QVERIFY(p->mmLog->isHidden());
        QVERIFY(p->Logic().Row(0).KeepPhase == std::optional<bool>(true));

        // The advance latch: the group buttons stay disabled until ring A leaves phase 2.
        p->RefreshVIPPanel();
        QVERIFY(p->Logic().ClickedAdvance());
        QVERIFY(!p->actVIPCtrlGoAllHold->isEnabled());
        QVERIFY(p->Logic().Row(0).ClickedLcCtrl == std::optional<bool>(true));
        QCOMPARE(pressButton(p.get(), 0, vcKeepPhase), -1); // the toggle is locked meanwhile
        // phaseA 2 means ring A has moved past phase 2. The next refresh clears the latch, the
        // record's flag and the saved phase, and enables the group buttons again.
        a->phaseA = 2;
        p->RefreshVIPPanel();
        QVERIFY(!p->Logic().ClickedAdvance());
        QVERIFY(!a->clickedLcCtrl);
        QCOMPARE(a->savedPhase, 0);
        QVERIFY(p->actVIPCtrlGoAllHold->isEnabled());

        // A held phase disables "Next" and "Go"; declining an advance clears the latch.
        b->phaseHold = 4;
        p->RefreshVIPPanel();
        QCOMPARE(pressButton(p.get(), 1, vcJump), -1);
        FMsg->enqueue(mrNo);
        // The button still fires, but the declined box sends nothing, leaving the latch cleared
        // and the packet count at 3.
        QCOMPARE(pressButton(p.get(), 0, vcForceOff), int(vcForceOff));
        QVERIFY(!a->clickedLcCtrl);
        QCOMPARE(requests().size(), 3);
    }

    // Checks "hold all" and "release all" across both blocks, then the messages for a missing
    // phase and for no intersection.
    void vipKeepAllAndStopAll()
    {
        reset();
        live(3)->phaseHold = 0;
        live(1)->phaseHold = 0;
        auto p = vipPanel({3, 1});
        // Band "A5": phase 5 for both; "전체유지" holds 5 at both, in ticking order.
        p->BandHeaderClick(5);
        FMsg->enqueue(mrYes);
        p->actVIPCtrlGoAllHold->trigger();
        FMsg->enqueue(mrYes);
        p->actVIPCtrlStopAllHold->trigger();
        QCOMPARE(FMsg->requests().at(1).text, u("선택된 현시를 해제하시겠습니까?"));
        // Both group actions send in ticking order, 3 then 1, with the record size of each
        // controller type. Releasing sends the same records with run 0.
        QCOMPARE(wires(), (QStringList{"50 1 3 0150" + holdRecord(22, 1, 5), "50 1 1 0250" + holdRecord(35, 1, 5),
                                       "50 1 3 0150" + holdRecord(22, 0, 5), "50 1 1 0250" + holdRecord(35, 0, 5)}));
        QCOMPARE(events(), (QStringList{ev(41, 1, 163, 3, u("5 현시유지(수행):성공")),
                                        ev(41, 1, 163, 1, u("5 현시유지(수행):성공")),
                                        ev(41, 1, 163, 3, u("5 현시유지(수행종료):성공")),
                                        ev(41, 1, 163, 1, u("5 현시유지(수행종료):성공"))}));
        // After the release, block 1's first row shows its phase as not kept.
        QVERIFY(p->Logic().Row(4).KeepPhase == std::optional<bool>(false));

        // The number column chosen in one block: the phase message, nothing sent.
        reset();
        // Choosing the number column clears block 1's phase, so "hold all" stops at the phase
        // message before sending anything.
        p->CellMouseDown(4, vcLcNo, QPoint());
        p->actVIPCtrlGoAllHold->trigger();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, u("제어하고자 하는 현시를 선택바랍니다."));
        QCOMPARE(FMsg->last().caption, u("현시 선택"));
        QVERIFY(requests().isEmpty());

        // Unticking removes the block and its selection entry; with no rows the
        // intersection message comes.
        p->LcUnselected(3);
        // Both blocks are removed, and the selection count drops to 0 with them.
        p->LcUnselected(1);
        QCOMPARE(p->Logic().RowCount(), 0);
        QCOMPARE(p->Logic().Sel().FSelCount, 0);
        FMsg->clear();
        p->actVIPCtrlGoAllHold->trigger();
        QCOMPARE(FMsg->last().text, KIT_T(T_SelectIntMsg));
        QVERIFY(requests().isEmpty());
    }

    // A page value that names no intersection of the live set adds no block, like
    // any other value that is not an intersection: "전체유지" then has nothing to
    // command.
    void vipRefusesValuesOfNoIntersection_data()
    {
        QTest::addColumn<QString>("value");
        // Values from the page that must add no block: an unknown number, zero, a negative, text
        // with a number in front, and an empty string.
        QTest::newRow("no such intersection") << "9999";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
        QTest::newRow("not a number") << "3;alert(1)";
        QTest::newRow("empty") << "";
    }
    void vipRefusesValuesOfNoIntersection()
    {
        QFETCH(QString, value);
        reset();
        live(3)->phaseHold = 0;
        auto p = vipPanel({});
        // The message is reported as handled even when it adds nothing.
        QVERIFY(p->HandleConsoleMessage(QStringLiteral("VIPCtrlSelected"), value));
        QCOMPARE(p->Logic().BlockCount(), 0);
        QCOMPARE(p->Logic().Sel().FSelCount, 0);
        p->actVIPCtrlGoAllHold->trigger();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, KIT_T(T_SelectIntMsg));
        QVERIFY(requests().isEmpty());
        QVERIFY(events().isEmpty());
        // An intersection of the live set is taken.
        p->HandleConsoleMessage(QStringLiteral("VIPCtrlSelected"), QStringLiteral("3"));
        QCOMPARE(p->Logic().BlockCount(), 1);
    }

    void vipFailures_data()
    {
        QTest::addColumn<int>("mode");
        // The skip column counts commands let through before the failure starts: 0 hits the first
        // intersection and 1 hits the second.
        QTest::addColumn<int>("skip");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("sent");

        // When the connection is refused, one log line appears, no rows are written and nothing is
        // captured.
        QTest::newRow("centre server down") << int(FailMode::Refuse) << 0 << QStringList{u("RC 연결 실패")}
                                            << QStringList() << 0;
        // A failure at one intersection does not stop the other. Both rows are written, one
        // failing and one succeeding, and both packets are captured.
        QTest::newRow("oversized reply to the second")
            << int(FailMode::OversizedData) << 1
            << QStringList{u("Lc: 1, Phase: 2, Rtn: 데이터수신 실패")}
            << QStringList{ev(41, 1, 163, 3, u("2 현시유지(수행):성공")), ev(41, 1, 163, 1, u("2 현시유지(수행):실패"))}
            << 2;
        QTest::newRow("other opcode to the first")
            << int(FailMode::WrongOpcode) << 0 << QStringList{u("Lc: 3, Phase: 2, Rtn: zuzi헤더의 OP코드 오류")}
            << QStringList{ev(41, 1, 163, 3, u("2 현시유지(수행):실패")), ev(41, 1, 163, 1, u("2 현시유지(수행):성공"))}
            << 2;
        QTest::newRow("no reply to the first")
            << int(FailMode::Stall) << 0 << QStringList{u("Lc: 3, Phase: 2, Rtn: 데이터수신 실패")}
            << QStringList{ev(41, 1, 163, 3, u("2 현시유지(수행):실패")), ev(41, 1, 163, 1, u("2 현시유지(수행):성공"))}
            << 2;
    }

    void vipFailures()
    {
        QFETCH(int, mode);
        QFETCH(int, skip);
        QFETCH(QStringList, log);
        QFETCH(QStringList, rows);
        QFETCH(int, sent);
        reset();
        live(3)->phaseHold = 0;
        live(1)->phaseHold = 0;
        auto p = vipPanel({3, 1});
        p->BandHeaderClick(2);
        // Fails only the control port, after skip commands.
        FSim->setFailure(FailMode(mode), PortScope::Control, skip, 1);
        FMsg->enqueue(mrYes);
        p->actVIPCtrlGoAllHold->trigger();
        FSim->clearFailure();
        // Log lines are compared in order, with empty lines dropped. The log becomes visible and
        // the loading panel is hidden again afterwards.
        QCOMPARE(p->mmLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts), log);
        QVERIFY(!p->mmLog->isHidden());
        QCOMPARE(events(), rows);
        QCOMPARE(requests().size(), sent);
        QVERIFY(p->pnlVIPCtrlLoading->isHidden());
    }

    // The closing packet fails after both commands reached the centre server: the
    // closing failure is reported and the commands are still logged.
    void vipClosingFails()
    {
        reset();
        live(3)->phaseHold = 0;
        live(1)->phaseHold = 0;
        auto p = vipPanel({3, 1});
        p->BandHeaderClick(6);
        // The counter lives in a shared_ptr so the copy of the lambda kept as the observer still
        // updates it.
        RcSim *sim = FSim.get();
        auto seen = std::make_shared<int>(0);
        SetExchangeLogObserverForTest([sim, seen](const QString &line) {
            // On the second received-data line, both replies are in. The observer then waits until
            // the simulator's cut has reached the console, which fixes the order of the cut and
            // the closing step.
            if (line.contains(QStringLiteral(",RSV_DATA,")) && ++*seen == 2) {
                if (!TestRcSim::WaitForCutDelivered(*sim, 1))
                    qWarning("the simulator's cut did not reach the console");
            }
        });
        // Resets the connection after the reply, skipping the first command.
        FSim->setFailure(FailMode::ResetAfterReply, PortScope::Control, 1, 1);
        FMsg->enqueue(mrYes);
        p->actVIPCtrlGoAllHold->trigger();
        SetExchangeLogObserverForTest(nullptr);
        FSim->clearFailure();
        // Only the closing failure is logged, and both commands still get success rows.
        QCOMPARE(p->mmLog->toPlainText(), u("RC 연결끊기 실패"));
        QCOMPARE(events(), (QStringList{ev(41, 1, 163, 3, u("6 현시유지(수행):성공")),
                                        ev(41, 1, 163, 1, u("6 현시유지(수행):성공"))}));
    }

    // Splits, movements, colours and the width of the bands.
    void vipRefresh()
    {
        // Intersection 3 gets plan 0, ring A at index 0 and ring B at index 1, cycle count 77 and
        // mode 0.
        reset();
        PSTT_LC_INFO a = live(3);
        a->planInfo = 0;
        a->phaseA = 0;
        a->phaseB = 1;
        a->phaseHold = 0;
        a->cycleCount = 77;
        a->opr_stat = 1;
        a->oprMode = 0;
        // Ring A's phases 1 to 6 carry movements equal to the phase number, except phase 6, which
        // gets 17. Ring B's phase 2 gets movement 12.
        for (int p = 1; p <= 6; ++p)
            a->Movement(1, p, 1)->mvmt_no = p == 6 ? 17 : p;
        a->Movement(1, 2, 2)->mvmt_no = 12;
        // The panel reads this image slot for intersection 3. Status 1 makes it show the central
        // splits, so 31 rather than 44.
        TST_ITST_STATE &rec = FImage->lc_state[2];
        rec.status = 1;
        rec.split[TST_ITST_STATE::SplitIndex(0, 2)] = 31;
        rec.lcSplit[TST_ITST_STATE::SplitIndex(0, 2)] = 44;
        rec.split[TST_ITST_STATE::SplitIndex(1, 2)] = 29;

        auto p = vipPanel({3});
        const TVipRow &splitA = p->Logic().Row(0);
        // Within a block, row 0 holds ring A splits, row 1 ring A movements, row 2 ring B
        // movements and row 3 ring B splits. Phase[k] is phase k + 1, so Phase[1] is phase 2.
        QCOMPARE(splitA.Phase[1].toInt(), 31);
        QCOMPARE(p->Logic().Row(3).Phase[1].toInt(), 29);
        QCOMPARE(p->Logic().Row(1).Phase[5].toInt(), 9); // movement 17 shows as 9
        QCOMPARE(p->Logic().Row(1).Mvmt[5], 17);
        // Phase 7 has no movement, so its cell stays null.
        QVERIFY(p->Logic().Row(1).Phase[6].isNull());
        QCOMPARE(p->Logic().Row(2).Phase[1].toInt(), 12);
        QCOMPARE(splitA.CycleCount, 77);
        // The current phase is the ring's index plus one: 0 gives phase 1 on row 1, and 1 gives
        // phase 2 on row 2.
        QCOMPARE(p->Logic().Row(1).CurrentPhase, 1);
        QCOMPARE(p->Logic().Row(2).CurrentPhase, 2);
        QCOMPARE(splitA.LcColor.size(), 6);

        // Phases up to 6 carry movements: bands A1..A6, the panel 6 x 34 + 194 wide.
        for (int k = 1; k <= 8; ++k)
            QVERIFY2(p->gtvVIPCtrl->isColumnHidden(k) == (k > 6), qPrintable(QStringLiteral("band %1 of %2").arg(k).arg(p->PreferredWidth())));
        // The designed width at least; wider only where the language's captions widened
        // their columns, and then every shown column lies within the grid.
        QVERIFY2(p->PreferredWidth() >= 6 * 34 + 194, qPrintable(QString::number(p->PreferredWidth())));
        // Only beyond 415 does the test sum the shown column widths and require them to fit the
        // viewport plus the vertical scroll bar.
        if (p->PreferredWidth() > 6 * 34 + 194 + 17) {
            int columns = 0;
            for (int c = 0; c < p->gtvVIPCtrl->model()->columnCount(); ++c)
                if (!p->gtvVIPCtrl->isColumnHidden(c))
                    columns += p->gtvVIPCtrl->columnWidth(c);
            QVERIFY2(columns <= p->gtvVIPCtrl->viewport()->width() + p->gtvVIPCtrl->verticalScrollBar()->width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(p->gtvVIPCtrl->viewport()->width())));
        }

        // Local mode: the controller's own splits.
        rec.status = 2;
        TMonitorRefresh refresh;
        refresh.Image = FImage;
        refresh.LcInfoSet = &FSet;
        refresh.Monitored = true;
        p->RefreshFromImage(refresh);
        QCOMPARE(p->Logic().Row(0).Phase[1].toInt(), 44);

        // An intersection out of use takes the not-in-use colour.
        a->is_use = false;
        p->RefreshVIPPanel();
        QCOMPARE(p->Logic().Row(0).LcColor, TColorToHex(TLcStatusColors::Defaults().Unused));
        a->is_use = true;
        // Undoes the movements and zeroes the image slot, because reset() clears FSet but never
        // FImage.
        for (int ph = 1; ph <= 6; ++ph)
            a->Movement(1, ph, 1)->mvmt_no = 0;
        a->Movement(1, 2, 2)->mvmt_no = 0;
        std::memset(static_cast<void *>(&rec), 0, sizeof rec);

        // Closing empties the grid and the selection and tells the page.
        TRecordingMapBridge page;
        // The page bridge is attached now so the closing script is recorded.
        p->SetSources(&FSet, [this] { return TStateImageRef(FImage); }, &page);
        p->SetPanelOpen(false);
        QCOMPARE(p->Logic().RowCount(), 0);
        QCOMPARE(p->Logic().Sel().FSelCount, 0);
        QVERIFY(page.CountContainingForTest(QStringLiteral("showVipPanel = false;")) == 1);
        // A closed panel no longer asks for refreshes.
        QVERIFY(!p->WantsRefresh());
    }

    // ------------------------------------------------------- emergency-vehicle panel

    void emergencyOpenAndPoll()
    {
        // Runs against the fixture's demo service. It starts in progress, with two events and a
        // route.
        TRecordingMapBridge page;
        TAppEmergencyPanel p;
        p.SetPage(&page);
        p.resize(500, 600);
        QVERIFY(p.CanToggle());
        // Opening starts the poll timer, lists the demo service, draws its marker and route, and
        // pans the map to it.
        p.actAppEmergencyOpenExecute();
        QVERIFY(p.IsPanelOpen());
        QVERIFY(p.ttAppEmergency->isActive());
        QCOMPARE(p.List().Rows.size(), 1);
        const QString demo = QStringLiteral("S240501093000");
        QCOMPARE(p.ServiceIDForTest(), demo);
        QVERIFY(page.CountContainingForTest(QStringLiteral("window.M_S240501093000 = L.marker([37.504411, 127.048867]")) == 1);
        QVERIFY(page.CountContainingForTest(QStringLiteral("#3386FF")) == 1);
        QVERIFY(page.CountContainingForTest(QStringLiteral(" map.panTo([37.504411, 127.048867])")) == 1);
        // Listed services keep the panel open: once a service is listed, CanToggle returns false.
        QVERIFY(!p.CanToggle()); // a listed service keeps the panel open

        // Events newest first, numbered by arrival.
        QCOMPARE(p.gtvAppEmergencyLog->rowCount(), 2);
        QCOMPARE(p.gtvAppEmergencyLog->item(0, TAppEmergencyPanel::ecDescription)->text(),
                 u("교차로[17] : 속도 55km/h, 우선신호 요청"));
        // The newest event is numbered 2 because it arrived second.
        QCOMPARE(p.gtvAppEmergencyLog->item(0, TAppEmergencyPanel::ecRowNo)->text(), QStringLiteral("2"));
        QCOMPARE(p.gtvAppEmergencyLog->item(1, TAppEmergencyPanel::ecDescription)->text(),
                 u("교차로[16] : 속도 42km/h, 출동"));

        // A poll reads only newer events; the same route is not drawn twice.
        p.ttAppEmergencyTimer();
        // A poll with no new events adds no rows and does not draw the route again.
        QCOMPARE(p.gtvAppEmergencyLog->rowCount(), 2);
        QVERIFY(page.CountContainingForTest(QStringLiteral("#3386FF")) == 1);
        // CURRENT_TIMESTAMP(6) makes the new event later than the last one read, so the next poll
        // picks it up and puts it first.
        exec(QStringLiteral("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, DESCRIPTION) VALUES "
                            "('S240501093000', CURRENT_TIMESTAMP(6), '도착')"));
        p.ttAppEmergencyTimer();
        QCOMPARE(p.gtvAppEmergencyLog->rowCount(), 3);
        QCOMPARE(p.gtvAppEmergencyLog->item(0, TAppEmergencyPanel::ecDescription)->text(), u("도착"));

        // A service of another system appears; the finished one goes with its route.
        exec(QStringLiteral("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, "
                            "DESTINATION_LNG, STATUS) VALUES ('X1', '화재 출동', '37.51', '127.03', 0)"));
        p.ttAppEmergencyTimer();
        QCOMPARE(p.List().Rows.size(), 2);
        QVERIFY(page.CountContainingForTest(QStringLiteral("window.M_X1 = L.marker([37.51, 127.03]")) == 1);
        page.ClearScriptsForTest();
        // STATUS 2 drops the demo service on the next poll, together with its marker, routes,
        // selection and event grid.
        exec(QStringLiteral("UPDATE SCS_M_APP_EMERGENCY SET STATUS = 2 WHERE SERVICE_ID = 'S240501093000'"));
        p.ttAppEmergencyTimer();
        QCOMPARE(p.List().Rows.size(), 1);
        QCOMPARE(p.List().Rows.first().ServiceId, QStringLiteral("X1"));
        QVERIFY(page.CountContainingForTest(QStringLiteral("appEmergencyLayer.removeLayer(M_S240501093000)")) == 1);
        QVERIFY(page.CountContainingForTest(QStringLiteral("routeLineLayer.clearLayers()")) >= 1);
        QVERIFY(p.ServiceIDForTest().isEmpty());
        QCOMPARE(p.gtvAppEmergencyLog->rowCount(), 0);
        // Restores the demo service to in progress; later steps and emergencyAddSaveDelete rely on
        // it.
        exec(QStringLiteral("UPDATE SCS_M_APP_EMERGENCY SET STATUS = 1 WHERE SERVICE_ID = 'S240501093000'"));

        // Finishing X1 from the popup: status 2 on the database, the row and marker go.
        QVERIFY(p.FocusService(QStringLiteral("X1")));
        // The poll brings the demo service back, and X1 is focused again before its status is
        // changed.
        p.ttAppEmergencyTimer(); // the demo service is back
        QCOMPARE(p.List().Rows.size(), 2);
        QVERIFY(p.FocusService(QStringLiteral("X1")));
        FMsg->clear();
        FMsg->enqueue(mrYes);
        // The confirmation names the service by name and id. Yes writes STATUS 2 and removes X1
        // from the list.
        p.actAppEmergencyChangeStatusExecute();
        QCOMPARE(FMsg->requests().first().text,
                 u("화재 출동(X1)가 완료상태로 변경됩니다.\n단, 실제 진행중인 서비스는 계속 진행됩니다.\n계속하시겠습니까?"));
        QCOMPARE(scalar(QStringLiteral("SELECT STATUS FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'X1'")), 2);
        QCOMPARE(p.List().IndexOf(QStringLiteral("X1")), -1);

        // Closing (at shutdown) clears the page's layers and both grids.
        page.ClearScriptsForTest();
        // Closing stops the timer, empties the grids and clears the page's layers once.
        p.ClosePanel();
        QVERIFY(!p.IsPanelOpen());
        QVERIFY(!p.ttAppEmergency->isActive());
        QCOMPARE(p.gtvAppEmergency->rowCount(), 0);
        QVERIFY(page.CountContainingForTest(QStringLiteral("appEmergencyLayer.clearLayers();")) == 1);
        // Opened again, the route is drawn again.
        p.actAppEmergencyOpenExecute();
        // Closing forgets which route was drawn, so reopening draws it exactly once again.
        QVERIFY(page.CountContainingForTest(QStringLiteral("#3386FF")) == 1);
        p.ClosePanel();
        // Removes X1 so the next slot opens with only the demo service listed.
        exec(QStringLiteral("DELETE FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'X1'"));
    }

    void emergencyAddSaveDelete()
    {
        TRecordingMapBridge page;
        TAppEmergencyPanel p;
        p.SetPage(&page);
        p.actAppEmergencyOpenExecute();
        QCOMPARE(p.List().Rows.size(), 1);

        // Add: a row in state "I" and a draggable marker; the name cannot be empty.
        p.actAppEmergencyAddExecute();
        QCOMPARE(p.Mode(), aemAdd);
        QCOMPARE(p.actAppEmergencyAdd->text(), u("취소"));
        const QString id = p.List().Rows.last().ServiceId;
        // The id has 13 characters: 'S' plus the NewServiceId digits, as shown in emergencySql.
        QCOMPARE(id.size(), 13);
        QVERIFY(id.startsWith(QLatin1Char('S')));
        QVERIFY(page.CountContainingForTest(QStringLiteral("draggable: true")) == 1);
        QVERIFY(p.CanSave());
        FMsg->clear();
        // Saving with an empty name shows the required-field message and writes nothing.
        p.actAppEmergencySaveExecute();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, KIT_T(T_CheckRequiredField));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = '%1'").arg(id)), 0);

        // A service of another system arrives meanwhile: above the row being added.
        exec(QStringLiteral("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, "
                            "DESTINATION_LNG, STATUS) VALUES ('X2', '구급', '37.50', '127.02', 0)"));
        // The polled X2 is listed above the row being added, which stays last.
        p.ttAppEmergencyTimer();
        QCOMPARE(p.List().Rows.size(), 3);
        QCOMPARE(p.List().Rows.at(1).ServiceId, QStringLiteral("X2"));
        QCOMPARE(p.List().Rows.last().ServiceId, id);

        // The page reports the marker at the map centre, then where it was dropped;
        // the name is typed; the service is saved where the marker lies.
        QVERIFY(p.HandleNative(QStringLiteral("dragEnd"), {id, 37.5, 127.0}));
        QVERIFY(p.HandleNative(QStringLiteral("dragEnd"), {id, 37.5123456, QStringLiteral("127.0456789")}));
        p.SetNewServiceName(id, u("교통사고 \"긴급\""));
        // Quotes in the typed name are escaped in the tooltip script.
        QVERIFY(page.CountContainingForTest(QStringLiteral(".bindTooltip(\"교통사고 \\\"긴급\\\"\"")) == 1);
        // Saving writes the service with STATUS 0, returns to normal mode, closes the popup and
        // turns off dragging.
        p.actAppEmergencySaveExecute();
        QCOMPARE(p.Mode(), aemNormal);
        QCOMPARE(p.actAppEmergencyAdd->text(), u("추가"));
        QSqlQuery q(FDb);
        QVERIFY(q.exec(QStringLiteral("SELECT SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG, STATUS FROM "
                                      "SCS_M_APP_EMERGENCY WHERE SERVICE_ID = '%1'").arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u("교통사고 \"긴급\""));
        QCOMPARE(q.value(1).toString(), QStringLiteral("37.5123456"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("127.0456789"));
        QCOMPARE(q.value(3).toInt(), 0);
        QVERIFY(page.CountContainingForTest(QStringLiteral(".closePopup().unbindPopup().dragging.disable();")) == 1);
        // Dragging a saved service changes nothing.
        p.dragEnd(id, QStringLiteral("1"), QStringLiteral("2"));
        QCOMPARE(p.List().Rows.last().Position, QStringLiteral("37.5123456,127.0456789"));

        // Deleting a requested service removes it with its events and routes.
        exec(QStringLiteral("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, DESCRIPTION) VALUES ('%1', "
                            "CURRENT_TIMESTAMP(6), 'x')").arg(id));
        exec(QStringLiteral("INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) VALUES ('%1', "
                            "CURRENT_TIMESTAMP(6), COMPRESS('[[37.5, 127.0]]'))").arg(id));
        QVERIFY(p.FocusService(id));
        QVERIFY(p.CanDelete());
        FMsg->clear();
        // Declining keeps the service; the second try, with yes, deletes it.
        FMsg->enqueue(mrNo);
        p.actAppEmergencyDelExecute();
        QCOMPARE(FMsg->last().text, u("정말로 삭제하시겠습니까?"));
        QCOMPARE(FMsg->last().caption, u("삭제 확인"));
        QVERIFY(p.List().IndexOf(id) >= 0);
        FMsg->enqueue(mrYes);
        p.actAppEmergencyDelExecute();
        QCOMPARE(p.List().IndexOf(id), -1);
        for (const char *table : {"SCS_M_APP_EMERGENCY", "SCS_L_APP_EVENT", "SCS_L_APP_ROUTE"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERVICE_ID = '%2'")
                                .arg(QLatin1String(table), id)),
                     0);
        // A service in progress cannot be deleted.
        QVERIFY(p.FocusService(QStringLiteral("S240501093000")));
        // The demo service is in progress (STATUS 1), so deletion is not offered.
        QVERIFY(!p.CanDelete());

        // Cancelling an add removes the row and its marker.
        p.actAppEmergencyAddExecute();
        const QString second = p.List().Rows.last().ServiceId;
        page.ClearScriptsForTest();
        // Pressing Add again while adding cancels: the new row and its marker go, and normal mode
        // returns.
        p.actAppEmergencyAddExecute();
        QCOMPARE(p.Mode(), aemNormal);
        QCOMPARE(p.List().IndexOf(second), -1);
        QCOMPARE(p.actAppEmergencyAdd->text(), u("추가"));
        QVERIFY(page.CountContainingForTest(QStringLiteral("appEmergencyLayer.removeLayer(M_%1)").arg(second)) == 1);
        p.ClosePanel();
        // Removes X2 so it does not stay in the fixture.
        exec(QStringLiteral("DELETE FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'X2'"));
    }

    void emergencySql()
    {
        // Oracle-style text for the other databases, the dialect builder on MariaDB.
        QVERIFY(TAppEmergencyDb::EventSql(dtOracle, true)
                    .contains(QStringLiteral("AND CREATE_DATE > TO_TIMESTAMP(:CREATE_DATE, 'YYYYMMDDHH24MISSFF')")));
        QVERIFY(TAppEmergencyDb::EventSql(dtMariaDB, true).contains(QStringLiteral("STR_TO_DATE(:CREATE_DATE")));
        QVERIFY(!TAppEmergencyDb::EventSql(dtMariaDB, false).contains(QStringLiteral(":CREATE_DATE")));
        QVERIFY(TAppEmergencyDb::RouteSql(dtMariaDB).contains(QStringLiteral("UNCOMPRESS(ROUTE)")));
        // 9:30:05 on 1 May 2024 becomes 'S' followed by yy, MM, dd, hh, mm, ss: S240501093005.
        QCOMPARE(TAppEmergencyDb::NewServiceId(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5))),
                 QStringLiteral("S240501093005"));
        TAppEvent e;
        e.Description = u("정차");
        // The description stands alone when there is no speed or intersection. With both, it
        // follows the "교차로[n] : 속도 nkm/h" prefix, and with no description the prefix stands alone
        // without a comma.
        QCOMPARE(AppEventDescription(e), u("정차"));
        e.Speed = 40;
        e.LcNo = 12;
        QCOMPARE(AppEventDescription(e), u("교차로[12] : 속도 40km/h, 정차"));
        e.Description = QVariant();
        QCOMPARE(AppEventDescription(e), u("교차로[12] : 속도 40km/h"));
        // Identifiers from outside become names, never code.
        QCOMPARE(AppEmergencyScript::MarkerVar(QStringLiteral("a-b);x")), QStringLiteral("M_a_x002db_x0029_x003bx"));
    }
};

// Generates main, which creates the application object the widgets need and runs the private slots
// in declaration order. Later slots rely on the rows earlier ones leave behind.
QTEST_MAIN(TstMainActions)
#include "tst_main_actions.moc"

// The centre link on its own (no widget library, no data module): its settings
// given as a value decide the byte order of the packets, the endpoints and the
// exchange texts, and one whole exchange runs against a loopback peer.
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "centrelink/ExchangeLogUnit.h"
#include "centrelink/LinkSettings.h"
#include "centrelink/RC2MMIUnit.h"
#include "centrelink/UpDnThread.h"

namespace {

TLinkSettings Settings(bool bigEndian)
{
    TLinkSettings s;
    s.ServerBigEndian = bigEndian;
    return s;
}

// Reads exactly n bytes from a blocking socket; false at the end or on an error.
bool ReadAll(int fd, char *buffer, int n)
{
    int got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, buffer + got, size_t(n - got), 0);
        if (r <= 0)
            return false;
        got += int(r);
    }
    return true;
}

// A peer on the loopback address that takes one request of `requestSize` bytes,
// answers with `reply` and then reads the closing header (32 bytes).
class TLoopbackPeer
{
public:
    explicit TLoopbackPeer(QByteArray reply) : FReply(std::move(reply))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof(a);
        if (::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0
            || ::listen(FListen, 1) != 0
            || ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        FPort = ntohs(a.sin_port);
    }
    ~TLoopbackPeer()
    {
        if (FThread.joinable())
            FThread.join();
        if (FListen >= 0)
            ::close(FListen);
    }
    int Port() const { return FPort; }
    void Serve(int requestSize)
    {
        FThread = std::thread([this, requestSize] {
            const int fd = ::accept(FListen, nullptr, nullptr);
            if (fd < 0)
                return;
            QByteArray request(requestSize, 0);
            if (ReadAll(fd, request.data(), requestSize)) {
                FRequest = request;
                ::send(fd, FReply.constData(), size_t(FReply.size()), 0);
                QByteArray closing(32, 0);
                if (ReadAll(fd, closing.data(), 32))
                    FClosing = closing;
            }
            ::close(fd);
        });
    }
    // What came (valid after the exchange has ended and the peer has been joined).
    QByteArray Request() { Join(); return FRequest; }
    QByteArray Closing() { Join(); return FClosing; }

private:
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }
    QByteArray FReply;
    QByteArray FRequest;
    QByteArray FClosing;
    int FListen = -1;
    int FPort = 0;
    std::thread FThread;
};

// Records what the exchange writes into the log.
class TRecordingSink : public TExchangeLogSink
{
public:
    void AddLog(const QString &msg) override { Lines << msg; }
    void DsplPacket(const QString &title, const QByteArray &bytes) override { Packets << qMakePair(title, bytes); }
    void DsplRslt(const QString &rslt) override { Results << rslt; }
    QStringList Lines, Results;
    QList<QPair<QString, QByteArray>> Packets;
};

} // namespace

class TestLinkNoWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FollowLinkSettingsByteOrderForTest();
        SetCtrlEndpointOverride(nullptr);
        SetLinkSettings(TLinkSettings());
    }
    void cleanup() { init(); }

    void headerInTheSettingsByteOrder_data();
    void headerInTheSettingsByteOrder();
    void explicitByteOrderBeforeTheSettings();
    void endpointsFromTheSettings();
    void textsFromTheSettings();
    void exchangeWithTheSettingsOnly();
};

void TestLinkNoWidgets::headerInTheSettingsByteOrder_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("first16");
    QTest::addColumn<QByteArray>("time");
    // 'C' 'M', console 1 to server 2, frames 0, kind 2, opcode = command 0xEC,
    // target 0x0102, three data bytes; then 0x12345678 seconds, 0 microseconds.
    QTest::newRow("little-endian") << false << QByteArray("434d010200000002ecec020103000000")
                                   << QByteArray("78563412000000000000000000000000");
    QTest::newRow("big-endian") << true << QByteArray("434d010200000002ecec010200000003")
                                << QByteArray("00000000123456780000000000000000");
}

void TestLinkNoWidgets::headerInTheSettingsByteOrder()
{
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, first16);
    QFETCH(QByteArray, time);

    SetLinkSettings(Settings(bigEndian));
    QCOMPARE(ServerBigEndian(), bigEndian);

    THostSimplePacket p;
    p.Reset();
    p.SetHead(0xEC, ktGroup, 0x0102);
    QVERIFY(p.AddData(QByteArray::fromHex("0a0b0c")));
    p.Head.SetTime(0x12345678, 0);
    const QByteArray wire(p.WireBytes(), p.WireSize());
    QCOMPARE(wire.size(), 35);
    QCOMPARE(wire.left(16).toHex(), first16);
    QCOMPARE(wire.mid(16, 16).toHex(), time);
    QCOMPARE(wire.mid(32).toHex(), QByteArray("0a0b0c"));

    // Read back as a received header: the fields in host order again.
    THostPacketHead back;
    std::memcpy(&back, wire.constData(), RC_HEAD_SIZE);
    back.ConvertRecvHead();
    QCOMPARE(int(back.target_num), 0x0102);
    QCOMPARE(back.dsize, 3u);
    QCOMPARE(back.GetCurrentTime().tv_sec, 0x12345678);
}

void TestLinkNoWidgets::explicitByteOrderBeforeTheSettings()
{
    SetLinkSettings(Settings(true));
    SetServerBigEndian(false);
    QVERIFY(!ServerBigEndian());
    // A later change of the settings does not override the explicit order...
    SetLinkSettings(Settings(true));
    QVERIFY(!ServerBigEndian());
    // ...until it is forgotten.
    FollowLinkSettingsByteOrderForTest();
    QVERIFY(ServerBigEndian());
    SetLinkSettings(Settings(false));
    QVERIFY(!ServerBigEndian());
}

void TestLinkNoWidgets::endpointsFromTheSettings()
{
    TLinkSettings s;
    s.Host = QStringLiteral("10.20.30.40");
    s.CtrlPort = 12001;
    s.MntrPort = 12002;
    s.ConnectTimeout = 1500;
    s.ReadTimeout = 2500;
    SetLinkSettings(s);

    const TRcEndpoint ctrl = DefaultCtrlEndpoint();
    QCOMPARE(ctrl.host, QStringLiteral("10.20.30.40"));
    QCOMPARE(ctrl.port, 12001);
    QCOMPARE(ctrl.connectTimeout, 1500);
    QCOMPARE(ctrl.readTimeout, 2500);
    const TRcEndpoint mntr = DefaultMntrEndpoint();
    QCOMPARE(mntr.host, QStringLiteral("10.20.30.40"));
    QCOMPARE(mntr.port, 12002);
    QCOMPARE(mntr.readTimeout, 2500);

    // An explicit endpoint stands for both until it is removed.
    TRcEndpoint own;
    own.host = QStringLiteral("127.0.0.1");
    own.port = 4000;
    SetCtrlEndpointOverride(&own);
    QCOMPARE(DefaultCtrlEndpoint().port, 4000);
    QCOMPARE(DefaultMntrEndpoint().port, 4000);
    SetCtrlEndpointOverride(nullptr);
    QCOMPARE(DefaultCtrlEndpoint().port, 12001);

    // Nothing set: the centre server on this machine, port 12000.
    SetLinkSettings(TLinkSettings());
    QCOMPARE(DefaultCtrlEndpoint().host, QStringLiteral("127.0.0.1"));
    QCOMPARE(DefaultCtrlEndpoint().port, 12000);
    QCOMPARE(DefaultMntrEndpoint().port, 12000);
}

void TestLinkNoWidgets::textsFromTheSettings()
{
    TLinkSettings s;
    s.Texts.t[1] = QStringLiteral("no connection");
    s.Texts.t[24] = QStringLiteral("last");
    SetLinkSettings(s);
    const TUpDnTexts t = TUpDnTexts::Current();
    QCOMPARE(t[1], QStringLiteral("no connection"));
    QCOMPARE(t[24], QStringLiteral("last"));
    QVERIFY(t[2].isEmpty());
    // Out of 1..24: the empty text, never another one.
    QVERIFY(t[0].isEmpty());
    QVERIFY(t[25].isEmpty());
    QVERIFY(t[-1].isEmpty());
}

void TestLinkNoWidgets::exchangeWithTheSettingsOnly()
{
    // The reply: 'C' 'M' from the server (2) to the console (1), command 0xEC,
    // target 0x0102 and two data bytes, big-endian.
    const QByteArray reply = QByteArray::fromHex("434d020100000002ecec010200000002")
                             + QByteArray(16, 0) + QByteArray::fromHex("0506");
    TLoopbackPeer peer(reply);
    QVERIFY(peer.Port() > 0);

    TLinkSettings s = Settings(true);
    s.Host = QStringLiteral("127.0.0.1");
    s.CtrlPort = peer.Port();
    s.ConnectTimeout = 2000;
    s.ReadTimeout = 2000;
    s.Texts.t[1] = QStringLiteral("no connection");
    s.Texts.t[3] = QStringLiteral(">> sent,SND,");
    s.Texts.t[7] = QStringLiteral(">> head,RSV_HEAD,32");
    s.Texts.t[9] = QStringLiteral(">> data,RSV_DATA,");
    SetLinkSettings(s);
    TRecordingSink sink;
    SetExchangeLogSink(&sink);
    QStringList seen;
    SetExchangeLogObserverForTest([&seen](const QString &line) { seen << line; });

    THostSimplePacket req;
    THostSimplePacket res;
    req.Reset();
    res.Reset();
    req.SetHead(0xEC, ktGroup, 0x0102);
    QVERIFY(req.AddData(QByteArray::fromHex("0a0b0c")));
    peer.Serve(35);
    TUpDnThread th(&req, &res); // endpoint and texts from the settings
    QCOMPARE(th.Endpoint().port, peer.Port());
    th.Start();
    const int rtn = th.WaitFor();
    SetExchangeLogObserverForTest({});
    SetExchangeLogSink(nullptr);

    QCOMPARE(rtn, 2);
    QCOMPARE(int(res.Head.target_num), 0x0102);
    QCOMPARE(res.Head.dsize, 2u);
    QCOMPARE(res.DataSize, 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(res.Data), 2).toHex(), QByteArray("0506"));

    const QByteArray request = peer.Request();
    QCOMPARE(request.left(16).toHex(), QByteArray("434d010200000002ecec010200000003"));
    QCOMPARE(request.mid(32).toHex(), QByteArray("0a0b0c"));
    // The closing packet: command 1, no target, no data.
    QCOMPARE(peer.Closing().left(16).toHex(), QByteArray("434d0102000000000101000000000000"));

    // The lines carry the texts of the settings; the log got the request's dump.
    QVERIFY2(seen.contains(QStringLiteral(">> sent,SND,35")), qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY(seen.contains(QStringLiteral(">> data,RSV_DATA,2")));
    QVERIFY(!sink.Packets.isEmpty());
    QCOMPARE(sink.Packets.first().first, QStringLiteral(">> sent"));
    QCOMPARE(sink.Packets.first().second, request);
}

QTEST_GUILESS_MAIN(TestLinkNoWidgets)
#include "tst_link_nowidgets.moc"

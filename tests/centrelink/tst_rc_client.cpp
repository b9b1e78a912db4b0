// The centre-server client's own reads and sends against a loopback peer: exact
// reads over several arrivals, a short read when the peer stalls or closes, bytes
// that stay readable after the peer closed, a large send, and a closed client.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "centrelink/RcClientUnit.h"
#include "LoopbackPeer.h"

class TestRcClient : public QObject
{
    Q_OBJECT

    QTcpServer server;
    std::unique_ptr<TRcClient> client;
    QTcpSocket *peer = nullptr;

    TRcEndpoint Endpoint(quint16 port, int readTimeout) const
    {
        TRcEndpoint ep;
        ep.host = QStringLiteral("127.0.0.1");
        ep.port = port;
        ep.connectTimeout = 60000;
        ep.readTimeout = readTimeout;
        ep.closePause = 0;
        return ep;
    }

    void ConnectPair(int readTimeout)
    {
        client = std::make_unique<TRcClient>();
        QVERIFY(client->Connect(Endpoint(server.serverPort(), readTimeout)));
        peer = LoopbackPeer::Accept(server);
        QVERIFY(peer);
    }

    void PeerSends(const QByteArray &b) { QVERIFY(LoopbackPeer::Send(peer, b)); }

private slots:
    void initTestCase() { QVERIFY(server.listen(QHostAddress::LocalHost, 0)); }

    void cleanup()
    {
        client.reset();
        delete peer;
        peer = nullptr;
    }

    void readsExactlyTheBytesAskedFor()
    {
        ConnectPair(60000);
        PeerSends("0123456789");
        PeerSends("ABCDEF");
        QByteArray got(10, '\0');
        QVERIFY(client->ReceiveExact(got.data(), 10));
        QCOMPARE(got, QByteArray("0123456789"));
        got = QByteArray(6, '\0');
        QVERIFY(client->ReceiveExact(got.data(), 6));
        QCOMPARE(got, QByteArray("ABCDEF"));
        QCOMPARE(client->ReceiveCounted(got.data(), 0), 0);
        QVERIFY(client->ReceiveExact(got.data(), 0));
    }

    // A read that cannot be completed ends with what did arrive (kept for the log):
    // at its deadline when the peer stalls, at once when the peer closes.
    void shortReadKeepsWhatArrived_data()
    {
        QTest::addColumn<int>("readTimeout");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("peerCloses");
        QTest::newRow("stalled peer") << 200 << QByteArray("12345") << false;
        // A deadline far beyond the test's own: only the close can end this read.
        QTest::newRow("peer closes early") << 600000 << QByteArray("abc") << true;
    }
    void shortReadKeepsWhatArrived()
    {
        QFETCH(int, readTimeout);
        QFETCH(QByteArray, sent);
        QFETCH(bool, peerCloses);
        ConnectPair(readTimeout);
        PeerSends(sent);
        if (peerCloses)
            peer->disconnectFromHost();
        QByteArray got(10, '\0');
        QVERIFY(!client->ReceiveExact(got.data(), 10));
        QCOMPARE(got.left(int(sent.size())), sent);
        QCOMPARE(client->Connected(), !peerCloses);
    }

    void bytesWaitingAfterCloseAreStillRead()
    {
        ConnectPair(60000);
        PeerSends("whole");
        peer->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(!client->Poll(), 30000);
        QByteArray got(5, '\0');
        QVERIFY(client->ReceiveExact(got.data(), 5));
        QCOMPARE(got, QByteArray("whole"));
    }

    void sendsEverything()
    {
        ConnectPair(60000);
        QByteArray big(60000, 'x');
        for (int i = 0; i < big.size(); i += 997)
            big[i] = char(i);
        QVERIFY(client->Send(big));
        QByteArray got;
        while (got.size() < big.size()) {
            if (peer->bytesAvailable() == 0)
                QVERIFY(peer->waitForReadyRead(60000));
            got += peer->readAll();
        }
        QCOMPARE(got, big);
    }

    void nothingGoesThroughAClosedClient()
    {
        ConnectPair(60000);
        PeerSends("stale");
        client->PauseAndDisconnect();
        QVERIFY(!client->Connected());
        QVERIFY(!client->Send(QByteArray("x")));
        char c = 0;
        QVERIFY(!client->ReceiveExact(&c, 1));
        client->PauseAndDisconnect(); // twice is harmless
        QVERIFY(!client->Connected());
    }

    void refusedConnection()
    {
        const quint16 port = LoopbackPeer::ClosedPort();
        QVERIFY(port > 0);
        TRcClient c;
        QVERIFY(!c.Connect(Endpoint(port, 1000)));
        QVERIFY(!c.Send(QByteArray("x")));
    }
};

QTEST_GUILESS_MAIN(TestRcClient)
#include "tst_rc_client.moc"

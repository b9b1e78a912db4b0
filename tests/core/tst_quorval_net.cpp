// Blocking socket helpers against a loopback server: connecting, dropping what
// waits and disconnecting. (Reads and sends are the centre-server client's, tested
// in tests/centrelink/tst_rc_client.cpp.)
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/services/Quorval.h"
#include "LoopbackPeer.h"

class TestQuorvalNet : public QObject
{
    Q_OBJECT

    QTcpServer server;
    // Both sockets are recreated for each test by init and deleted by cleanup.
    QTcpSocket *client = nullptr;
    QTcpSocket *peer = nullptr;

    void connectPair()
    {
        client = new QTcpSocket(this);
        // Connects to the loopback server's chosen port with a 60-second timeout; the server-side
        // socket is then taken by LoopbackPeer::Accept.
        QVERIFY(ConnectSocket(client, "127.0.0.1", server.serverPort(), 60000));
        peer = LoopbackPeer::Accept(server);
        QVERIFY(peer);
    }

private slots:
    void initTestCase() { QVERIFY(server.listen(QHostAddress::LocalHost, 0)); }

    void init() { connectPair(); }

    void cleanup()
    {
        delete client;
        delete peer;
        // Resetting the pointers keeps a later cleanup from deleting them a second time.
        client = peer = nullptr;
    }

    void clearAndDisconnect()
    {
        QVERIFY(LoopbackPeer::Send(peer, "stale"));
        // Waits until the bytes have arrived, so ClearInputBuffer has something waiting to drop.
        QVERIFY(client->waitForReadyRead(60000));
        ClearInputBuffer(client);
        QCOMPARE(client->bytesAvailable(), 0);
        Disconnect(client);
        QCOMPARE(client->state(), QAbstractSocket::UnconnectedState);
        Disconnect(client); // twice is harmless
        QCOMPARE(client->state(), QAbstractSocket::UnconnectedState);
    }

    void refusedConnection()
    {
        // A port on which the connection is expected to be refused.
        const quint16 port = LoopbackPeer::ClosedPort();
        QVERIFY(port > 0);
        QTcpSocket s;
        QVERIFY(!ConnectSocket(&s, "127.0.0.1", port, 1000));
        QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
        // A null socket is rejected and ConnectSocket returns false.
        QVERIFY(!ConnectSocket(nullptr, "127.0.0.1", port, 1000));
    }
};

QTEST_GUILESS_MAIN(TestQuorvalNet)
#include "tst_quorval_net.moc"

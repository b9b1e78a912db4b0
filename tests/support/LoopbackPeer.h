#pragma once
// The far end of a loopback connection, played from the test's own thread: the
// kernel completes the handshake, so a client can connect and the test then takes
// the server's end of it and sends from there.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace LoopbackPeer {

// The server's end of the connection a client has just made; nullptr when none came.
inline QTcpSocket *Accept(QTcpServer &server)
{
    return server.waitForNewConnection(60000) ? server.nextPendingConnection() : nullptr;
}

// Writes all bytes from the peer's end; false when they could not be written.
inline bool Send(QTcpSocket *peer, const QByteArray &bytes)
{
    peer->write(bytes);
    while (peer->bytesToWrite() > 0)
        if (!peer->waitForBytesWritten(60000))
            return false;
    return true;
}

// A loopback port that had a listener a moment ago and now refuses connections
// (0 when no port could be had).
inline quint16 ClosedPort()
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = closed.serverPort();
    closed.close();
    return port;
}

} // namespace LoopbackPeer

// Blocking socket helpers of the utility library, used inside worker threads.
#include "foundation/QuorvalSocket.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

// The per-socket write timeout is stored as a dynamic property under this name.
constexpr const char *kWriteTimeout = "scWriteTimeout";

int timeoutProperty(const QAbstractSocket *s, const char *name, int fallback)
{
    if (!s)
        return fallback;
    const QVariant v = s->property(name);
    bool ok = false;
    const int ms = v.toInt(&ok);
    // An unset property or one that is not a whole number gives the fallback.
    return ok && v.isValid() ? ms : fallback;
}

} // namespace

void SetSocketWriteTimeout(QAbstractSocket *socket, int ms)
{
    if (socket)
        socket->setProperty(kWriteTimeout, ms);
}

int SocketWriteTimeout(const QAbstractSocket *socket)
{
    return timeoutProperty(socket, kWriteTimeout, DefaultSocketWriteTimeoutMs);
}

bool ConnectSocket(QTcpSocket *client, const QString &host, quint16 port, int connectTimeoutMs)
{
    if (!client)
        return false;
    // Any earlier connection or attempt is dropped before the new one starts.
    if (client->state() != QAbstractSocket::UnconnectedState)
        client->abort();
    client->connectToHost(host, port);
    // Clamped to at least 1 ms: 0 or a negative value would otherwise reach waitForConnected,
    // where -1 waits forever.
    if (client->waitForConnected(qMax(1, connectTimeoutMs)))
        return true;
    // A failed attempt leaves the socket unconnected for the next try.
    client->abort();
    return false;
}

void ClearInputBuffer(QTcpSocket *client)
{
    if (!client)
        return;
    // Buffered input is read and discarded until none is left.
    while (client->bytesAvailable() > 0)
        client->readAll();
}

void Disconnect(QTcpSocket *client)
{
    if (!client)
        return;
    if (client->state() == QAbstractSocket::UnconnectedState)
        return;
    client->disconnectFromHost();
    // Waits at most 1 second, or the socket's write timeout if that is shorter. A socket that
    // still has not closed is aborted.
    if (client->state() != QAbstractSocket::UnconnectedState
        && !client->waitForDisconnected(qMin(1000, SocketWriteTimeout(client))))
        client->abort();
}

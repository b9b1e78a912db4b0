#pragma once
// Blocking socket helpers of the utility library (worker threads).
#include <QByteArray>
#include <QString>

class QTcpSocket;
class QAbstractSocket;

// ===========================================================================
// Blocking socket helpers (for worker threads)
// ===========================================================================

// Default write time-out (ms) used when a socket carries none of its own.
constexpr int DefaultSocketWriteTimeoutMs = 5000;
// The socket's write time-out, kept as a property of the socket ("scWriteTimeout"):
// how long a disconnect waits for the peer.
void SetSocketWriteTimeout(QAbstractSocket *socket, int ms);
int SocketWriteTimeout(const QAbstractSocket *socket);

// Connects within the time-out; true when connected.
bool ConnectSocket(QTcpSocket *client, const QString &host, quint16 port, int connectTimeoutMs);
// Drops whatever is waiting in the input buffer.
void ClearInputBuffer(QTcpSocket *client);
// Closes the connection (gracefully, then at once when it does not close).
void Disconnect(QTcpSocket *client);


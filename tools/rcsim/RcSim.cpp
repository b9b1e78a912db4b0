/*
 * Simulates a centre server for testing a console: a Server object on its own thread listens on a
 * monitoring and a control port, gathers each request (a header of kHeadSize bytes and then dsize
 * data bytes), records it in the capture and answers it from a per-opcode handler or from
 * genericReply. A failure rule set from any thread distorts the next matching connections or
 * requests: refusals, resets, cut or malformed replies, drip feeding or an unrequested flood.
 * Everything both sides touch lives in RcSim::Shared under its one mutex. Calls that must act on
 * sockets are sent to the server thread as blocking queued invocations, so start must run before
 * them, and stop shuts the server down on its own thread before ending that thread.
 */
#include "RcSim.h"
#include "rcsim_control.h"

#include <QElapsedTimer>
#include <cmath>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <utility>

namespace rcsim {

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

namespace {
// Pairs each failure mode with its command name. Both lookups below scan this table in order, so a
// mode left out of it has no name and cannot be parsed.
struct ModeName { FailMode mode; const char *name; };
const ModeName kModeNames[] = {
    {FailMode::None, "none"},
    {FailMode::Refuse, "refuse"},
    {FailMode::CloseMidReply, "close-mid-reply"},
    {FailMode::Stall, "stall"},
    {FailMode::ShortData, "short-data"},
    {FailMode::OversizedData, "oversized-data"},
    {FailMode::WrongOpcode, "wrong-opcode"},
    {FailMode::RefusalByte, "refusal-byte"},
    {FailMode::ResetAfterReply, "reset-after-reply"},
    {FailMode::ResetOnAccept, "reset-on-accept"},
    {FailMode::DripFeed, "drip-feed"},
    {FailMode::UnrequestedFlood, "unrequested-flood"},
    {FailMode::GarbageStart, "garbage-start"},
    {FailMode::DuplicatedReply, "duplicated-reply"},
    {FailMode::ResetBeforeRequest, "reset-before-request"},
};

// Largest data size accepted in a request header. A larger dsize makes read() treat the stream as
// foreign and drop the connection, so a corrupt header cannot leave the buffer waiting for
// megabytes.
constexpr quint32 kMaxRequestData = 1u << 20;
// Number of zero bytes that OversizedData appends to a reply's data.
constexpr int kOversize = 4096;
// Delay between accepting a connection and resetting it under ResetOnAccept.
constexpr int kResetOnAcceptDelayMs = 100;
// Filler bytes written per flood tick.
constexpr int kFloodChunk = 64 * 1024;
constexpr qint64 kFloodQueue = 256 * 1024; // written ahead while the peer does not read

// A centre server stamps its packets with true Unix seconds; the console shows them in
// the centre's zone (UTC+9), whatever the zone of the machine the server runs on.
qint64 unixSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Short name of a scope for the fail and status answers. Any value other than Monitor or Control
// reads as "both".
QString scopeName(PortScope scope)
{
    switch (scope) {
    case PortScope::Monitor: return QStringLiteral("mntr");
    case PortScope::Control: return QStringLiteral("ctrl");
    default: return QStringLiteral("both");
    }
}
} // namespace

// A mode missing from kModeNames is reported as "none".
QString failModeName(FailMode mode)
{
    for (const ModeName &m : kModeNames)
        if (m.mode == mode)
            return QString::fromLatin1(m.name);
    return QStringLiteral("none");
}

// Compares case-insensitively, so "Stall" and "STALL" both match. On false *mode is left untouched
// and the caller keeps its default.
bool failModeFromName(const QString &name, FailMode *mode)
{
    for (const ModeName &m : kModeNames) {
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
            *mode = m.mode;
            return true;
        }
    }
    return false;
}

// One capture line per packet: the time with milliseconds, the port kind and connection number,
// every header field with the two start bytes as two hex digits each, and finally the data in hex.
QString CapturedPacket::toLine() const
{
    return QStringLiteral("%1 %2#%3 stx=%4%5 src=%6 dst=%7 frame=%8/%9/%10 kind=%11 op=%12 cmd=%13 "
                          "target=%14 dsize=%15 time=%16.%17 data=%18")
        .arg(at.toString(Qt::ISODateWithMs), control ? QStringLiteral("ctrl") : QStringLiteral("mntr"))
        .arg(connection)
        .arg(head.stx1, 2, 16, QLatin1Char('0'))
        .arg(head.stx2, 2, 16, QLatin1Char('0'))
        .arg(head.src)
        .arg(head.dst)
        .arg(head.currentFrame)
        .arg(head.totalFrame)
        .arg(head.frameSeq)
        .arg(head.kind)
        .arg(head.opcode)
        .arg(head.command)
        .arg(head.target)
        .arg(head.dsize)
        .arg(head.seconds)
        .arg(head.micros)
        .arg(toHex(data));
}

// ---------------------------------------------------------------------------
// State shared between the caller's threads and the server thread
// ---------------------------------------------------------------------------

struct RcSim::Shared
{
    // Guards every field of Shared. changed is signalled after each capture and each reset, which
    // wakes waitForCapture and waitForResets.
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    bool bigEndian = false;
    FailureRule rule;
    int ruleSeen = 0; // matching requests (connections) since the rule was set
    QHash<quint8, Handler> handlers;
    Scenario scenario;
    // Started by RcSim::start. Before that it is invalid and the scenario time reads 0.
    QElapsedTimer clock;
    double speed = 1.0;
    bool frozen = false;
    // Scenario time returned while frozen, whatever the clock does meanwhile.
    double frozenAt = 0;
    QList<CapturedPacket> captured;
    int captureLimit = -1; // newest packets kept (-1: all)
    QFile captureFile;
    // The scenario's version (raised with every new scenario) and the state image of
    // one scenario second, kept while neither changes: the image depends only on
    // the whole second.
    quint64 scenarioVersion = 0;
    // These three fields and image form a one-entry cache. stateImage reuses image only when the
    // scenario version, the whole second and the byte order all match.
    quint64 imageVersion = 0;
    qint64 imageSecond = -1;
    bool imageBigEndian = false;
    QByteArray image;
    int accepted = 0;
    int resets = 0;
    bool cutsHeld = false; // cuts before a request wait until released
    // The ports actually bound, written by Server::listen. When port 0 was asked for, these hold
    // the numbers the system chose.
    quint16 mntrPort = 0;
    quint16 ctrlPort = 0;
    // Milliseconds between drip-fed bytes. setDripInterval keeps it at 1 or more.
    int dripInterval = 500;
    // Running total of flood bytes that the sockets accepted, summed over all connections.
    qint64 flooded = 0;

    // The flood covers the connections of its scope as long as the rule stands.
    bool flooding(bool control) const
    {
        QMutexLocker lock(&mutex);
        if (rule.mode != FailMode::UnrequestedFlood)
            return false;
        // A Monitor-scoped rule spares control connections and a Control-scoped rule spares
        // monitoring ones; Both covers every connection.
        return !(rule.scope == PortScope::Monitor && control) && !(rule.scope == PortScope::Control && !control);
    }

    double timeLocked() const
    {
        if (frozen)
            return frozenAt;
        // Scenario time is wall time scaled by speed. Example: 2500 ms after start at speed 2.0 it
        // reads 5.0 s.
        return clock.isValid() ? clock.elapsed() / 1000.0 * speed : 0.0;
    }

    // The failure that applies to the next request (or connection) of a port.
    FailMode take(bool control, bool connection)
    {
        QMutexLocker lock(&mutex);
        // These three modes act through the listeners or the flood and never per request, so they
        // never advance ruleSeen.
        if (rule.mode == FailMode::None || rule.mode == FailMode::Refuse
            || rule.mode == FailMode::UnrequestedFlood)
            return FailMode::None;
        // ResetOnAccept is asked for only at connection time and every other mode only per
        // request. A mismatch neither fails nor counts.
        if ((rule.mode == FailMode::ResetOnAccept) != connection)
            return FailMode::None;
        if (rule.scope == PortScope::Monitor && control)
            return FailMode::None;
        if (rule.scope == PortScope::Control && !control)
            return FailMode::None;
        // Every matching request advances the counter, including those let through by skip and
        // those past count. Example: with skip=2 and count=1, only the third matching request
        // (index 2) fails.
        const int index = ruleSeen++;
        if (index < rule.skip)
            return FailMode::None;
        if (rule.count >= 0 && index >= rule.skip + rule.count)
            return FailMode::None;
        return rule.mode;
    }

    // Whether the next request of a port is to be cut off before it is read (then
    // it counts as taken); asked when a connection is accepted and after each reply.
    bool takeResetBeforeRequest(bool control)
    {
        QMutexLocker lock(&mutex);
        if (rule.mode != FailMode::ResetBeforeRequest)
            return false;
        if ((rule.scope == PortScope::Monitor && control) || (rule.scope == PortScope::Control && !control))
            return false;
        // The cut applies only while ruleSeen lies in the window from skip up to skip+count; a
        // negative count leaves the window open. The counter advances only when a cut is granted.
        const int index = ruleSeen;
        if (index < rule.skip || (rule.count >= 0 && index >= rule.skip + rule.count))
            return false;
        ++ruleSeen;
        return true;
    }

    void capture(const CapturedPacket &p)
    {
        QMutexLocker lock(&mutex);
        // When a limit is set, packets are dropped from the oldest end.
        captured.append(p);
        if (captureLimit >= 0)
            while (captured.size() > captureLimit)
                captured.removeFirst();
        // Each line is flushed at once, so a reader of the file sees packets as they arrive.
        if (captureFile.isOpen()) {
            captureFile.write(p.toLine().toUtf8());
            captureFile.write("\n");
            captureFile.flush();
        }
        changed.wakeAll();
    }
};

// ---------------------------------------------------------------------------
// The server (lives on the simulator's thread)
// ---------------------------------------------------------------------------

namespace {

// Owns the listeners and the sockets and runs entirely on the simulator's thread. It reaches
// shared state only through FShared and its mutex.
class Server : public QObject
{
public:
    Server(std::shared_ptr<RcSim::Shared> shared, QHostAddress address)
        : FShared(std::move(shared)), FAddress(address)
    {
    }

    // Two listeners, or one when both ports are the same non-zero number: then a
    // connection counts as a monitoring connection when its first request is the
    // monitor request.
    bool listen(quint16 mntrPort, quint16 ctrlPort, QString *error)
    {
        // With a port of 0 on both sides the ports are not the same number: two listeners are
        // made, each on a port the system chooses.
        FOnePort = mntrPort != 0 && mntrPort == ctrlPort;
        FMntrPort = mntrPort;
        FCtrlPort = ctrlPort;
        // FCtrl always exists. In one-port mode it accepts every connection, and each starts as a
        // control connection until its first request says otherwise.
        FCtrl = new QTcpServer(this);
        connect(FCtrl, &QTcpServer::newConnection, this, [this] { accept(FCtrl, true); });
        if (!FOnePort) {
            FMntr = new QTcpServer(this);
            connect(FMntr, &QTcpServer::newConnection, this, [this] { accept(FMntr, false); });
            if (!FMntr->listen(FAddress, mntrPort)) {
                *error = QStringLiteral("monitoring port %1: %2").arg(mntrPort).arg(FMntr->errorString());
                return false;
            }
            // Reads back the bound port, so that a requested 0 becomes the real number used later
            // for re-listening and reporting.
            FMntrPort = FMntr->serverPort();
        }
        if (!FCtrl->listen(FAddress, ctrlPort)) {
            *error = QStringLiteral("control port %1: %2").arg(ctrlPort).arg(FCtrl->errorString());
            return false;
        }
        FCtrlPort = FCtrl->serverPort();
        // In one-port mode both reported ports are the same bound port.
        if (FOnePort)
            FMntrPort = FCtrlPort;
        QMutexLocker lock(&FShared->mutex);
        FShared->mntrPort = FMntrPort;
        FShared->ctrlPort = FCtrlPort;
        return true;
    }

    // Refuse: stop listening on the ports of the rule's scope; otherwise listen again.
    void applyListenState()
    {
        // The rule is copied under the lock and acted on without it, because closing and listening
        // need no shared state.
        FailureRule rule;
        {
            QMutexLocker lock(&FShared->mutex);
            rule = FShared->rule;
        }
        const bool refuse = rule.mode == FailMode::Refuse;
        auto apply = [&](QTcpServer *server, quint16 port, bool affected) {
            if (!server)
                return;
            if (refuse && affected) {
                if (server->isListening())
                    server->close();
            } else if (!server->isListening()) {
                server->listen(FAddress, port);
            }
        };
        apply(FMntr, FMntrPort, rule.scope != PortScope::Control);
        // In one-port mode the single listener also serves monitoring, so a Refuse of any scope
        // closes it.
        apply(FCtrl, FCtrlPort, FOnePort || rule.scope != PortScope::Monitor);
        // After each rule change, a flood is started on connections that are already open.
        // startFlood returns at once when the rule is no flood or the socket already floods.
        for (auto it = FConnections.begin(); it != FConnections.end(); ++it)
            startFlood(it.key(), it->control);
    }

    // Makes the cuts that wait (holdCuts) now.
    void releaseCuts()
    {
        // Takes the held list and leaves it empty. A QPointer that turned null, because its socket
        // was destroyed meanwhile, is skipped.
        const QList<QPointer<QTcpSocket>> held = std::exchange(FHeldCuts, {});
        for (const QPointer<QTcpSocket> &s : held) {
            if (!s)
                continue;
            reset(s);
            s->deleteLater();
        }
    }

    void shutdown()
    {
        // Held cuts and open connections are aborted and deleted right away, before stop deletes
        // the server itself.
        for (const QPointer<QTcpSocket> &s : std::exchange(FHeldCuts, {}))
            if (s) {
                s->abort();
                delete s.data();
            }
        for (QTcpSocket *s : FConnections.keys())
            s->abort();
        qDeleteAll(FConnections.keys());
        FConnections.clear();
        if (FMntr)
            FMntr->close();
        if (FCtrl)
            FCtrl->close();
    }

private:
    // Per-connection state. id is the connection's number in the order of acceptance; control
    // records the port, or in one-port mode what the first request made it. buffer holds received
    // bytes until a whole packet is there.
    struct Conn
    {
        int id = 0;
        bool control = false;
        bool kindKnown = false;
        QByteArray buffer;
    };

    void accept(QTcpServer *server, bool control)
    {
        // Drains every pending connection. Each one takes the next accepted number, even a
        // connection that is reset at once.
        while (QTcpSocket *s = server->nextPendingConnection()) {
            int id;
            {
                QMutexLocker lock(&FShared->mutex);
                id = ++FShared->accepted;
            }
            // Asked with connection=true, so only ResetOnAccept can come back from take here.
            if (FShared->take(control, true) == FailMode::ResetOnAccept) {
                // Reset a moment after the accept, so that the client has seen its
                // connection made; nothing it sends meanwhile is answered.
                s->setParent(this);
                // The timer is parented to the socket, so it goes away with the socket if the
                // socket is deleted first.
                QTimer::singleShot(kResetOnAcceptDelayMs, s, [this, s] {
                    reset(s);
                    s->deleteLater();
                });
                continue;
            }
            // A cut before the first request: the socket is never registered, read or answered.
            if (FShared->takeResetBeforeRequest(control)) {
                cutBeforeRequest(s);
                continue;
            }
            // Replies go out at once, never held back for an acknowledgement.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            Conn c;
            c.id = id;
            c.control = control;
            FConnections.insert(s, c);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // The peer has closed. The entry is dropped and the socket deleted later, because
                // this runs inside the socket's own signal.
                FConnections.remove(s);
                s->deleteLater();
            });
            startFlood(s, control);
        }
    }

    // Unrequested flood: bytes that are no packets, written as long as the rule
    // stands and the peer takes them (never more than kFloodQueue ahead).
    void startFlood(QTcpSocket *s, bool control)
    {
        // The dynamic property marks a socket that already has a running flood timer, so repeated
        // applyListenState calls never give one socket two timers.
        if (!FShared->flooding(control) || s->property("rcsimFlood").toBool())
            return;
        s->setProperty("rcsimFlood", true);
        auto *timer = new QTimer(s);
        // A tick every 2 ms. A chunk is written only while less than kFloodQueue waits, so Qt's
        // buffer stays below kFloodQueue plus one chunk.
        timer->setInterval(2);
        const QByteArray chunk(kFloodChunk, char(0x5A));
        connect(timer, &QTimer::timeout, s, [this, s, timer, chunk, control] {
            // When the rule ends or the peer leaves, the timer stops and the mark is cleared, so a
            // later flood rule can start a new timer on the same socket.
            if (!FShared->flooding(control) || s->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                s->setProperty("rcsimFlood", false);
                return;
            }
            if (s->bytesToWrite() < kFloodQueue) {
                const qint64 n = s->write(chunk);
                if (n > 0) {
                    QMutexLocker lock(&FShared->mutex);
                    FShared->flooded += n;
                }
            }
        });
        timer->start();
    }

    // A reply goes to the socket in one system call, header and data from where they
    // stand, as far as the kernel takes it; only the rest waits in the socket's
    // buffer for the event loop.
    static void writeReply(QTcpSocket *s, const QByteArray &head, const QByteArray &data)
    {
        const qint64 total = head.size() + data.size();
        qint64 done = 0;
        const qintptr fd = s->socketDescriptor();
        // The direct path is taken only when Qt's own buffer is empty; otherwise bytes written
        // past it would overtake older ones.
        if (fd >= 0 && s->bytesToWrite() == 0 && s->state() == QAbstractSocket::ConnectedState) {
            iovec parts[2];
            parts[0].iov_base = const_cast<char *>(head.constData());
            parts[0].iov_len = size_t(head.size());
            parts[1].iov_base = const_cast<char *>(data.constData());
            parts[1].iov_len = size_t(data.size());
            msghdr msg{};
            msg.msg_iov = parts;
            // When data is empty, only the header goes into the vector.
            msg.msg_iovlen = data.isEmpty() ? 1 : 2;
            ssize_t n;
            do {
                // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE, MSG_DONTWAIT returns with
                // whatever the kernel took, and a call interrupted by a signal is retried.
                n = ::sendmsg(int(fd), &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            // A failed call, EAGAIN included, counts as nothing sent, and the whole reply then
            // goes through Qt's buffer.
            if (n > 0)
                done = n;
        }
        if (done >= total)
            return;
        // The rest picks up where the kernel stopped. Example: with a 30-byte data block, done=10
        // sends the header from byte 10 and then all the data; done=head.size()+5 sends the data
        // from byte 5 on.
        if (done < head.size()) {
            s->write(head.constData() + done, head.size() - done);
            s->write(data);
        } else {
            const qint64 at = done - head.size();
            s->write(data.constData() + at, data.size() - at);
        }
        // flush pushes what is left without waiting for the event loop.
        s->flush();
    }

    // Drip feed: one byte of `wire` every interval until all went out or the peer left.
    void startDrip(QTcpSocket *s, const QByteArray &wire)
    {
        // The interval is read once, so a later drip command affects only replies that start
        // dripping after it.
        int interval;
        {
            QMutexLocker lock(&FShared->mutex);
            interval = FShared->dripInterval;
        }
        auto *timer = new QTimer(s);
        timer->setInterval(qMax(1, interval));
        // Shared so that the timer's lambda keeps the remaining bytes across ticks.
        auto left = std::make_shared<QByteArray>(wire);
        connect(timer, &QTimer::timeout, s, [s, timer, left] {
            if (left->isEmpty() || s->state() != QAbstractSocket::ConnectedState) {
                // The timer removes itself once every byte has gone out or the socket has left the
                // connected state.
                timer->deleteLater();
                return;
            }
            s->write(left->left(1));
            s->flush();
            left->remove(0, 1);
        });
        // The first byte at once, the rest one by one.
        s->write(left->left(1));
        s->flush();
        left->remove(0, 1);
        timer->start();
    }

    // The cut of ResetBeforeRequest: the connection is reset now, or, while cuts are
    // held, kept as it is (nothing more of it is read or answered) until released.
    void cutBeforeRequest(QTcpSocket *s)
    {
        // Once removed from FConnections, read() ignores this socket and no further request of it
        // is answered.
        FConnections.remove(s);
        bool hold;
        {
            QMutexLocker lock(&FShared->mutex);
            hold = FShared->cutsHeld;
        }
        if (hold) {
            // A held socket loses its readyRead and disconnected connections to the server, so
            // nothing is read from it and it is not deleted when the peer leaves. The QPointer in
            // FHeldCuts notices if it is destroyed some other way.
            QObject::disconnect(s, nullptr, this, nullptr);
            FHeldCuts.append(QPointer<QTcpSocket>(s));
            return;
        }
        reset(s);
        s->deleteLater();
    }

    // A linger time of zero makes the close send a reset instead of an orderly shutdown. The reset
    // is then counted and waiters on changed are woken.
    void reset(QTcpSocket *s)
    {
        const qintptr fd = s->socketDescriptor();
        if (fd >= 0) {
            struct linger lin;
            lin.l_onoff = 1;
            lin.l_linger = 0;
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &lin, sizeof(lin));
        }
        s->abort();
        QMutexLocker lock(&FShared->mutex);
        ++FShared->resets;
        FShared->changed.wakeAll();
    }

    void read(QTcpSocket *s)
    {
        auto it = FConnections.find(s);
        if (it == FConnections.end())
            return;
        // Bytes accumulate across readyRead calls until a whole packet is there.
        it->buffer += s->readAll();
        bool be;
        {
            QMutexLocker lock(&FShared->mutex);
            // The byte order is read once for everything handled in this call.
            be = FShared->bigEndian;
        }
        while (true) {
            // Looked up again on every round, because answer or a cut may have removed the
            // connection during the previous round.
            it = FConnections.find(s);
            if (it == FConnections.end())
                return;
            Conn &c = *it;
            if (c.buffer.size() < kHeadSize)
                return;
            const WireHead head = WireHead::decode(c.buffer.constData(), be);
            // A bad start or an oversized dsize also shows up when the client uses the other byte
            // order, since the header is decoded with this server's order.
            if (!head.validStart() || head.dsize > kMaxRequestData) {
                // Not a packet of this protocol (or of the other byte order): keep a
                // record of what came and drop the connection.
                CapturedPacket p;
                p.at = QDateTime::currentDateTime();
                p.control = c.control;
                p.connection = c.id;
                p.head = head;
                // At most 64 data bytes after the header are kept in the record.
                p.data = c.buffer.mid(kHeadSize, 64);
                FShared->capture(p);
                FConnections.remove(s);
                s->abort();
                s->deleteLater();
                return;
            }
            // The header is complete but the data is not yet; waits for more bytes.
            if (c.buffer.size() < kHeadSize + qint64(head.dsize))
                return;
            // In one-port mode the first non-closing request decides the kind: opcode 2, the
            // monitor request, makes the connection a monitoring one and any other opcode a
            // control one.
            if (FOnePort && !c.kindKnown && !head.isClosing()) {
                c.control = head.opcode != 2;
                c.kindKnown = true;
            }
            Request r;
            r.control = c.control;
            r.connection = c.id;
            r.head = head;
            r.data = c.buffer.mid(kHeadSize, int(head.dsize));
            // The consumed packet is removed. Bytes that remain may already hold the next packet,
            // which is why the loop continues.
            c.buffer.remove(0, kHeadSize + int(head.dsize));

            CapturedPacket p;
            p.at = QDateTime::currentDateTime();
            p.control = r.control;
            p.connection = r.connection;
            p.head = r.head;
            p.data = r.data;
            FShared->capture(p);

            if (!answer(s, r, be))
                return; // the connection is gone
            // Checked after each reply. A closing packet is never followed by a cut.
            if (!r.head.isClosing() && FShared->takeResetBeforeRequest(r.control)) {
                // The reply goes out whole; then the next request has no connection.
                while (s->bytesToWrite() > 0 && s->waitForBytesWritten(1000)) {
                }
                cutBeforeRequest(s);
                return;
            }
        }
    }

    // Answers one request; false when the connection was closed.
    bool answer(QTcpSocket *s, const Request &r, bool be)
    {
        // Closing packets are recorded but never answered.
        if (r.head.isClosing())
            return true;
        Handler handler;
        {
            QMutexLocker lock(&FShared->mutex);
            // The handler is copied under the lock and called without it, so a handler may call
            // RcSim methods that take the mutex, such as stateImage.
            handler = FShared->handlers.value(r.head.opcode);
        }
        Reply reply = handler ? handler(r) : RcSim::genericReply(r);
        // take runs before the send and flood checks, so every non-closing request counts towards
        // skip and count, even one that gets no answer.
        const FailMode mode = FShared->take(r.control, false);
        if (!reply.send)
            return true;
        // While a flood covers this connection, only the flood's filler goes out.
        if (FShared->flooding(r.control))
            return true; // a flooding peer answers nothing
        if (mode == FailMode::Stall)
            return true;

        switch (mode) {
        case FailMode::WrongOpcode:
            // Example: a request with opcode 0x40 gets opcode and command 0x42. When the data
            // echoes the opcode at byte 1, as genericReply's kind 1 replies do, that byte also
            // becomes 0x42; otherwise the byte at opcodeIndex is raised by one.
            reply.opcode = quint8(r.head.opcode + 2);
            reply.command = quint8(r.head.opcode + 2);
            if (reply.statusIndex >= 2 && reply.data.size() >= 2)
                reply.data[1] = char(r.head.opcode + 2);
            else if (reply.opcodeIndex >= 0 && reply.opcodeIndex < reply.data.size())
                reply.data[reply.opcodeIndex] = char(quint8(reply.data.at(reply.opcodeIndex)) + 1);
            break;
        case FailMode::RefusalByte:
            // The status byte is zeroed only when the reply names one inside its data.
            if (reply.statusIndex >= 0 && reply.statusIndex < reply.data.size())
                reply.data[reply.statusIndex] = 0;
            break;
        case FailMode::OversizedData:
            reply.data.append(QByteArray(kOversize, '\0'));
            break;
        default:
            break;
        }

        WireHead h;
        // Replies go from address 2 to address 1, and the time is stamped in Unix seconds.
        h.src = 2;
        h.dst = 1;
        h.kind = reply.kind;
        h.opcode = reply.opcode;
        h.command = reply.command;
        h.target = reply.target;
        h.seconds = quint32(unixSeconds());
        QByteArray data = reply.data;
        if (mode == FailMode::ShortData) {
            if (data.isEmpty()) {
                // Nothing to shorten: half a header and then silence.
                h.dsize = 0;
                // Sends half of the encoded header and nothing more.
                s->write(h.encode(be).left(kHeadSize / 2));
                s->flush();
                return true;
            }
            // Drops the last data byte while dsize is set from the shortened size below, so the
            // header and the data still agree.
            data.chop(1);
        }
        h.dsize = quint32(data.size());
        // Only clean replies take writeReply's single system call; every failure mode below writes
        // through Qt.
        if (mode == FailMode::None) {
            writeReply(s, h.encode(be), data);
            return true;
        }
        QByteArray wire = h.encode(be) + data;

        if (mode == FailMode::CloseMidReply) {
            // Example: with 10 data bytes, the header and the first 5 data bytes go out; with no
            // data, half the header.
            const int keep = data.isEmpty() ? kHeadSize / 2 : kHeadSize + int(data.size()) / 2;
            s->write(wire.left(keep));
            s->flush();
            FConnections.remove(s);
            s->disconnectFromHost();
            // Waits up to a second for the disconnect to finish before the socket is scheduled for
            // deletion.
            if (s->state() != QAbstractSocket::UnconnectedState)
                s->waitForDisconnected(1000);
            s->deleteLater();
            return false;
        }
        if (mode == FailMode::GarbageStart) {
            // Overwrites the first two bytes of the header, so the packet no longer starts
            // validly.
            wire[0] = char(0xDE);
            wire[1] = char(0xAD);
        }
        if (mode == FailMode::DripFeed) {
            startDrip(s, wire);
            return true;
        }
        s->write(wire);
        if (mode == FailMode::DuplicatedReply)
            s->write(wire);
        s->flush();
        if (mode == FailMode::ResetAfterReply) {
            while (s->bytesToWrite() > 0 && s->waitForBytesWritten(1000)) {
            }
            FConnections.remove(s);
            reset(s);
            s->deleteLater();
            return false;
        }
        return true;
    }

    std::shared_ptr<RcSim::Shared> FShared;
    QHostAddress FAddress;
    QTcpServer *FMntr = nullptr;
    QTcpServer *FCtrl = nullptr;
    quint16 FMntrPort = 0;
    quint16 FCtrlPort = 0;
    // Set by listen when both ports are the same non-zero number.
    bool FOnePort = false; // one port for both
    QHash<QTcpSocket *, Conn> FConnections;
    QList<QPointer<QTcpSocket>> FHeldCuts; // cuts waiting for their release
};

} // namespace

// ---------------------------------------------------------------------------
// RcSim
// ---------------------------------------------------------------------------

RcSim::RcSim(const Options &options) : FShared(std::make_shared<Shared>()), FOptions(options)
{
    FShared->bigEndian = options.bigEndian;
    FShared->speed = options.speed > 0 ? options.speed : 1.0;
    FShared->scenario = Scenario::builtIn();
    // Opcode 2 is the monitor request: it is answered with opcode and command 3 and the state
    // image of the current scenario second, with the request's kind and target.
    FShared->handlers.insert(2, [this](const Request &r) {
        Reply reply;
        reply.opcode = 3;
        reply.command = 3;
        reply.kind = r.head.kind;
        reply.target = r.head.target;
        reply.data = stateImage();
        return reply;
    });
    installControlReplies(*this); // replies of the control windows
}

RcSim::~RcSim() { stop(); }

// Replies with opcode and command one above the request's. Kind 3 requests get no data; opcode
// 0xEC gets its command bytes back; kind 1 requests with at least two data bytes, other than 0xE8
// and 0xEA, get their first byte, the reply opcode and status 1; everything else gets one status
// byte 1. Example: kind 1, opcode 0x40, data 07 00 gives 07 41 01 with statusIndex 2.
Reply RcSim::genericReply(const Request &r)
{
    Reply reply;
    reply.opcode = quint8(r.head.opcode + 1);
    reply.command = quint8(r.head.opcode + 1);
    reply.kind = r.head.kind;
    reply.target = r.head.target;
    const quint8 op = r.head.opcode;
    if (r.head.kind == 3)
        return reply;
    if (op == 0xEC) {
        // group manual control: the three bytes of the command back
        reply.data = r.data.left(3);
        // Pads a shorter command with zeros. Example: one byte 05 gives 05 00 00.
        reply.data.append(QByteArray(3 - reply.data.size(), '\0'));
        return reply;
    }
    if (r.head.kind == 1 && r.data.size() >= 2 && op != 0xE8 && op != 0xEA) {
        reply.data.append(r.data.at(0));
        reply.data.append(char(op + 1));
        reply.data.append(char(1));
        reply.statusIndex = 2;
        return reply;
    }
    reply.data = QByteArray(1, char(1));
    reply.statusIndex = 0;
    return reply;
}

bool RcSim::start(QString *error)
{
    // A second start while running does nothing and reports success.
    if (FThread)
        return true;
    if (!FOptions.scenarioFile.isEmpty()) {
        Scenario sc;
        QString why;
        if (!Scenario::load(FOptions.scenarioFile, &sc, &why)) {
            if (error)
                *error = why;
            return false;
        }
        QMutexLocker lock(&FShared->mutex);
        FShared->scenario = sc;
        // Raising the version makes stateImage build a new image for the new scenario.
        ++FShared->scenarioVersion;
    }
    if (!FOptions.captureFile.isEmpty()) {
        QMutexLocker lock(&FShared->mutex);
        FShared->captureFile.setFileName(FOptions.captureFile);
        if (!FShared->captureFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(FOptions.captureFile);
            return false;
        }
    }
    // The scenario clock restarts from zero on each start.
    FShared->clock.start();

    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("rcsim"));
    auto *server = new Server(FShared, FOptions.address);
    // Built on this thread and then moved; from here on it is reached only through invokeMethod
    // onto its thread.
    server->moveToThread(FThread);
    FServer = server;
    FThread->start();
    bool ok = false;
    QString why;
    // The caller blocks until listen has run on the server thread, which keeps the captured ok and
    // why valid for the lambda.
    QMetaObject::invokeMethod(server, [&] { ok = server->listen(FOptions.mntrPort, FOptions.ctrlPort, &why); },
                              Qt::BlockingQueuedConnection);
    if (!ok) {
        if (error)
            *error = why;
        // Tears down the thread that was already started.
        stop();
        return false;
    }
    return true;
}

void RcSim::stop()
{
    if (!FThread)
        return;
    auto *server = static_cast<Server *>(FServer);
    // Shutdown and deletion run on the server thread, where the sockets live, before that thread
    // is asked to quit.
    QMetaObject::invokeMethod(server, [server] { server->shutdown(); delete server; },
                              Qt::BlockingQueuedConnection);
    FServer = nullptr;
    FThread->quit();
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    // The capture file is closed last, once no server thread can write to it any more.
    QMutexLocker lock(&FShared->mutex);
    if (FShared->captureFile.isOpen())
        FShared->captureFile.close();
}

bool RcSim::isRunning() const { return FThread != nullptr; }

quint16 RcSim::mntrPort() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->mntrPort;
}

quint16 RcSim::ctrlPort() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->ctrlPort;
}

bool RcSim::bigEndian() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->bigEndian;
}

// ruleSeen restarts at zero, so skip and count apply from this rule on. The server then applies
// the listen state and starts floods before setFailure returns.
void RcSim::setFailure(const FailureRule &rule)
{
    {
        QMutexLocker lock(&FShared->mutex);
        FShared->rule = rule;
        FShared->ruleSeen = 0;
    }
    if (FServer) {
        auto *server = static_cast<Server *>(FServer);
        QMetaObject::invokeMethod(server, [server] { server->applyListenState(); },
                                  Qt::BlockingQueuedConnection);
    }
}

// Holding only sets the flag that later cuts read. Releasing clears it and also performs the cuts
// that waited.
void RcSim::holdCuts(bool hold)
{
    {
        QMutexLocker lock(&FShared->mutex);
        FShared->cutsHeld = hold;
    }
    if (!hold && FServer) {
        auto *server = static_cast<Server *>(FServer);
        QMetaObject::invokeMethod(server, [server] { server->releaseCuts(); }, Qt::BlockingQueuedConnection);
    }
}

FailureRule RcSim::failure() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->rule;
}

void RcSim::setDripInterval(int ms)
{
    QMutexLocker lock(&FShared->mutex);
    FShared->dripInterval = qMax(1, ms);
}

qint64 RcSim::floodedBytes() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->flooded;
}

void RcSim::setHandler(quint8 opcode, Handler handler)
{
    QMutexLocker lock(&FShared->mutex);
    // Passing an empty handler removes the opcode, so genericReply answers it again.
    if (handler)
        FShared->handlers.insert(opcode, std::move(handler));
    else
        FShared->handlers.remove(opcode);
}

// Takes effect at once. -1 keeps every packet and 0 keeps none.
void RcSim::setCaptureLimit(int packets)
{
    QMutexLocker lock(&FShared->mutex);
    FShared->captureLimit = packets;
    if (packets >= 0)
        while (FShared->captured.size() > packets)
            FShared->captured.removeFirst();
}

void RcSim::setScenario(const Scenario &scenario)
{
    QMutexLocker lock(&FShared->mutex);
    FShared->scenario = scenario;
    ++FShared->scenarioVersion;
}

Scenario RcSim::scenario() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->scenario;
}

// While frozen, scenarioTime returns this value. runClock goes back to the running clock, which
// kept advancing meanwhile, so the time does not resume from the frozen value.
void RcSim::freezeClock(double scenarioSeconds)
{
    QMutexLocker lock(&FShared->mutex);
    FShared->frozen = true;
    FShared->frozenAt = scenarioSeconds;
}

void RcSim::runClock()
{
    QMutexLocker lock(&FShared->mutex);
    FShared->frozen = false;
}

double RcSim::scenarioTime() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->timeLocked();
}

// Returns the cached image when the scenario second, the scenario version and the byte order all
// match. Example: an image built at t=12.7 is cached as second 12; a request at 12.9 reuses it,
// while one at 13.0 rebuilds.
QByteArray RcSim::stateImage() const
{
    Scenario sc;
    double t;
    bool be;
    quint64 version;
    {
        QMutexLocker lock(&FShared->mutex);
        t = FShared->timeLocked();
        be = FShared->bigEndian;
        version = FShared->scenarioVersion;
        // Events start and end on whole seconds and the cycles count whole seconds:
        // within one second the image stays the same.
        const qint64 second = qint64(std::floor(qMax(0.0, t)));
        if (FShared->imageSecond == second && FShared->imageVersion == version && FShared->imageBigEndian == be
            && !FShared->image.isEmpty())
            return FShared->image;
        sc = FShared->scenario;
    }
    // Built outside the lock from a copy of the scenario, so other callers are not held up during
    // the build.
    const QByteArray image = sc.stateImage(t, be);
    QMutexLocker lock(&FShared->mutex);
    // The cache is filled only when no new scenario arrived during the build; the image is
    // returned either way.
    if (FShared->scenarioVersion == version) {
        FShared->image = image;
        FShared->imageSecond = qint64(std::floor(qMax(0.0, t)));
        FShared->imageVersion = version;
        FShared->imageBigEndian = be;
    }
    return image;
}

QList<CapturedPacket> RcSim::captured() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->captured;
}

int RcSim::capturedCount() const
{
    QMutexLocker lock(&FShared->mutex);
    return int(FShared->captured.size());
}

void RcSim::clearCapture()
{
    QMutexLocker lock(&FShared->mutex);
    FShared->captured.clear();
}

// One deadline covers every wait, so spurious wake-ups cannot extend the timeout. At the deadline
// the count is checked a last time.
bool RcSim::waitForCapture(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&FShared->mutex);
    while (FShared->captured.size() < count) {
        if (!FShared->changed.wait(&FShared->mutex, deadline))
            return FShared->captured.size() >= count;
    }
    return true;
}

int RcSim::connectionsAccepted() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->accepted;
}

int RcSim::connectionsReset() const
{
    QMutexLocker lock(&FShared->mutex);
    return FShared->resets;
}

// Works like waitForCapture, but on the number of connections reset so far.
bool RcSim::waitForResets(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&FShared->mutex);
    while (FShared->resets < count) {
        if (!FShared->changed.wait(&FShared->mutex, deadline))
            return FShared->resets >= count;
    }
    return true;
}

QString RcSim::commandHelp()
{
    return QStringLiteral(
        "Commands (stdin or control file, one per line):\n"
        "  fail <mode> [mntr|ctrl|both] [skip=N] [count=N]   fail the next requests\n"
        "       modes: none refuse close-mid-reply stall short-data oversized-data\n"
        "              wrong-opcode refusal-byte reset-after-reply reset-on-accept\n"
        "              drip-feed unrequested-flood garbage-start duplicated-reply\n"
        "              reset-before-request\n"
        "       skip=N lets N requests (connections for reset-on-accept) pass first,\n"
        "       count=N fails N of them (default: until cleared)\n"
        "  clear                 no more failures (same as: fail none)\n"
        "  drip <ms>             pause between the bytes of a drip-fed reply\n"
        "  freeze <seconds>      stop the scenario clock at that scenario time\n"
        "  run                   let the scenario clock run again\n"
        "  scenario <file>       load another scenario (\"builtin\" for the built-in one)\n"
        "  capture clear         forget the captured packets\n"
        "  status                ports, byte order, failure, clock, counts\n"
        "  help                  this text\n"
        "  quit                  stop the simulator\n");
}

// Splits the line on runs of whitespace. The answer text is always written when answer is given,
// and the return value tells whether the command succeeded.
bool RcSim::execCommand(const QString &line, QString *answer, bool *quit)
{
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    bool ok = true;
    if (quit)
        *quit = false;
    if (w.isEmpty()) {
        out.clear();
    } else if (w.first() == QLatin1String("help")) {
        out = commandHelp();
    } else if (w.first() == QLatin1String("quit") || w.first() == QLatin1String("exit")) {
        if (quit)
            *quit = true;
        out = QStringLiteral("bye");
    } else if (w.first() == QLatin1String("clear")) {
        clearFailure();
        out = QStringLiteral("failure: none");
    } else if (w.first() == QLatin1String("fail") && w.size() >= 2) {
        FailureRule rule;
        // An unknown mode leaves ok false, so the argument loop does not run and no rule is set.
        if (!failModeFromName(w.at(1), &rule.mode)) {
            ok = false;
            out = QStringLiteral("unknown failure mode %1").arg(w.at(1));
        }
        for (int i = 2; ok && i < w.size(); ++i) {
            const QString &a = w.at(i);
            if (a == QLatin1String("mntr") || a == QLatin1String("monitor"))
                rule.scope = PortScope::Monitor;
            else if (a == QLatin1String("ctrl") || a == QLatin1String("control"))
                rule.scope = PortScope::Control;
            else if (a == QLatin1String("both"))
                rule.scope = PortScope::Both;
            else if (a.startsWith(QLatin1String("skip=")))
                rule.skip = a.mid(5).toInt(&ok);
            else if (a.startsWith(QLatin1String("count=")))
                rule.count = a.mid(6).toInt(&ok);
            else
                ok = false;
            if (!ok)
                out = QStringLiteral("bad argument %1").arg(a);
        }
        if (ok) {
            setFailure(rule);
            out = QStringLiteral("failure: %1 %2 skip=%3 count=%4")
                      .arg(failModeName(rule.mode), scopeName(rule.scope))
                      .arg(rule.skip)
                      .arg(rule.count);
        }
    } else if (w.first() == QLatin1String("drip") && w.size() == 2) {
        const int ms = w.at(1).toInt(&ok);
        // Zero and negative intervals are refused.
        if (ok && ms > 0) {
            setDripInterval(ms);
            out = QStringLiteral("drip interval %1 ms").arg(ms);
        } else {
            ok = false;
            out = QStringLiteral("bad interval");
        }
    } else if (w.first() == QLatin1String("freeze") && w.size() == 2) {
        // Any number is taken, negative ones included.
        const double t = w.at(1).toDouble(&ok);
        if (ok) {
            freezeClock(t);
            out = QStringLiteral("clock frozen at %1 s").arg(t);
        } else {
            out = QStringLiteral("bad time");
        }
    } else if (w.first() == QLatin1String("run")) {
        runClock();
        out = QStringLiteral("clock running");
    } else if (w.first() == QLatin1String("scenario") && w.size() == 2) {
        Scenario sc;
        QString why;
        if (w.at(1) == QLatin1String("builtin")) {
            sc = Scenario::builtIn();
        } else if (!Scenario::load(w.at(1), &sc, &why)) {
            ok = false;
            out = why;
        }
        if (ok) {
            setScenario(sc);
            // The answer counts the intersections and groups of the scenario just set.
            out = QStringLiteral("scenario: %1 intersections, %2 groups").arg(sc.lcs.size()).arg(sc.groups.size());
        }
    } else if (w.size() == 2 && w.first() == QLatin1String("capture") && w.at(1) == QLatin1String("clear")) {
        clearCapture();
        out = QStringLiteral("capture cleared");
    } else if (w.first() == QLatin1String("status")) {
        const FailureRule r = failure();
        out = QStringLiteral("mntr-port %1 ctrl-port %2 %3 failure %4 %5 clock %6 s captured %7 "
                             "connections %8 resets %9")
                  .arg(mntrPort())
                  .arg(ctrlPort())
                  .arg(bigEndian() ? QStringLiteral("big-endian") : QStringLiteral("little-endian"),
                       failModeName(r.mode), scopeName(r.scope))
                  .arg(scenarioTime(), 0, 'f', 1)
                  .arg(capturedCount())
                  .arg(connectionsAccepted())
                  .arg(connectionsReset());
    } else if (FCommandHook && FCommandHook(w, &out, &ok)) {
        // taken by the hook
    } else {
        ok = false;
        out = QStringLiteral("unknown command: %1 (try help)").arg(line.trimmed());
    }
    if (answer)
        *answer = out;
    return ok;
}

void RcSim::setCommandHook(CommandHook hook) { FCommandHook = std::move(hook); }

} // namespace rcsim

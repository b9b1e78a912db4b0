#include "AppSvrUnit.h"

#include "foundation/JsEscape.h"
#include "foundation/MapLayerGeoJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QLocalSocket>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppSvrServices {

QString DetectorBorder(bool hasData, bool failed)
{
    if (!hasData)
        return QStringLiteral("#7f7f7f");
    return failed ? QStringLiteral("#ff0000") : QStringLiteral("#333333");
}

QString DetectorFill(bool hasData, int saturation)
{
    if (!hasData)
        return QStringLiteral("#bfbfbf");
    if (saturation < 50)
        return QStringLiteral("#2ecc40");
    if (saturation < 80)
        return QStringLiteral("#ffdc00");
    return QStringLiteral("#ff4136");
}

QByteArray ResultEnvelope(const QString &inner)
{
    return (QStringLiteral("{\"result\":") + JsStr(inner) + QLatin1Char('}')).toUtf8();
}

static bool Prepare(QSqlQuery &q, const QString &sql, const TMapBox &box, QString *error, QSqlError *sqlError)
{
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        if (sqlError)
            *sqlError = q.lastError();
        return false;
    }
    q.bindValue(QStringLiteral(":S"), box.South);
    q.bindValue(QStringLiteral(":N"), box.North);
    q.bindValue(QStringLiteral(":W"), box.West);
    q.bindValue(QStringLiteral(":E"), box.East);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        if (sqlError)
            *sqlError = q.lastError();
        return false;
    }
    return true;
}

static QString NumberText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return JsNum(v.toDouble());
    return JsNumText(v.toString(), QString());
}

bool ServiceResult(const QSqlDatabase &db, TDBType dbType, const QString &service, const QString &bbox,
                   QString *inner, QString *error, QSqlError *sqlError)
{
    const QString emptyList = QStringLiteral("{\"list\":[]}");
    const bool isTfdt = service == QLatin1String("Tfdt");
    if (inner)
        *inner = isTfdt ? MapLayerGeoJson::EmptyCollection() : emptyList;
    if (service != QLatin1String("LCList") && service != QLatin1String("NodeList")
        && service != QLatin1String("LinkList") && !isTfdt) {
        if (inner)
            inner->clear();
        if (error)
            *error = QStringLiteral("unknown service");
        return false;
    }
    const TMapBox box = TMapBox::FromBBoxString(bbox);
    if (!box.Valid) {
        if (error)
            *error = QStringLiteral("invalid map box");
        return true; // nothing lies in no box
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList items;
    if (service == QLatin1String("LCList")) {
        if (!Prepare(q, QStringLiteral(" SELECT I.INT_LCNO FROM SCS_M_INTLC I INNER JOIN SCS_M_NODE N ON N.NODE_ID = I.NODE_ID"
                                       " WHERE N.NODE_LAT BETWEEN :S AND :N AND N.NODE_LNG BETWEEN :W AND :E"
                                       " ORDER BY I.INT_LCNO "),
                     box, error, sqlError))
            return false;
        while (q.next())
            items << QString::number(q.value(0).toInt());
    } else if (service == QLatin1String("NodeList")) {
        if (!Prepare(q, QStringLiteral(" SELECT NODE_ID FROM SCS_M_NODE WHERE NODE_LAT BETWEEN :S AND :N"
                                       " AND NODE_LNG BETWEEN :W AND :E ORDER BY NODE_ID "),
                     box, error, sqlError))
            return false;
        while (q.next())
            items << JsStr(q.value(0).toString());
    } else if (service == QLatin1String("LinkList")) {
        if (!Prepare(q, QStringLiteral(" SELECT DISTINCT LINK_ID FROM SCS_M_LINK_DETAIL WHERE GROUP_NUM = 1"
                                       " AND POINT_LAT BETWEEN :S AND :N AND POINT_LNG BETWEEN :W AND :E"
                                       " ORDER BY LINK_ID "),
                     box, error, sqlError))
            return false;
        while (q.next())
            items << JsStr(q.value(0).toString());
    } else {
        // Detectors with their latest log row of the last 300 seconds (any channel of the
        // detector identifier; the newest row wins).
        const QString recent = dbType == dtMariaDB ? QStringLiteral(" DATE_ADD(NOW(), INTERVAL -300 SECOND) ")
                                                   : QStringLiteral(" SYSDATE - interval '300' second ");
        const QString sql = QStringLiteral(
            " SELECT D.TFDT_ID, COALESCE(D.TFDT_NAME, '-') AS TFDT_NAME, D.TFDT_LAT, D.TFDT_LNG,"
            " L.TFDT_STATUS1, L.TFDT_WGHDS, L.TFDT_CREDATE"
            " FROM SCS_M_TFDT D"
            " LEFT JOIN SCS_M_TFDTOPERATE O ON O.TFDT_ID = D.TFDT_ID"
            " LEFT JOIN (SELECT INT_LCNO, TFDT_NO, MAX(TFDT_CREDATE) AS TFDT_CREDATE FROM SCS_L_TFDT"
            " WHERE TFDT_CREDATE >= ") + recent + QStringLiteral(" GROUP BY INT_LCNO, TFDT_NO) M"
            " ON M.INT_LCNO = O.INT_LCNO AND M.TFDT_NO = O.TFDT_NO"
            " LEFT JOIN SCS_L_TFDT L ON L.INT_LCNO = M.INT_LCNO AND L.TFDT_NO = M.TFDT_NO AND L.TFDT_CREDATE = M.TFDT_CREDATE"
            " WHERE D.TFDT_LAT BETWEEN :S AND :N AND D.TFDT_LNG BETWEEN :W AND :E"
            " ORDER BY D.TFDT_ID, L.TFDT_CREDATE DESC ");
        if (!Prepare(q, sql, box, error, sqlError))
            return false;
        QString last;
        while (q.next()) {
            const QString id = q.value(0).toString();
            if (id == last)
                continue; // newest row of the detector already taken
            last = id;
            const QString lat = NumberText(q.value(2));
            const QString lng = NumberText(q.value(3));
            if (lat.isEmpty() || lng.isEmpty())
                continue;
            QString name = q.value(1).toString();
            if (name.trimmed().isEmpty())
                name = QStringLiteral("-");
            const bool hasData = !q.value(6).isNull();
            const bool failed = hasData && !q.value(4).isNull() && q.value(4).toInt() == 0;
            const int ds = q.value(5).toInt();
            items << QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":") + JsStr(id)
                         + QStringLiteral(",\"TFDT_NAME\":") + JsStr(name)
                         + QStringLiteral(",\"BORDER\":") + JsStr(DetectorBorder(hasData, failed))
                         + QStringLiteral(",\"DS\":") + JsStr(DetectorFill(hasData, ds))
                         + QStringLiteral("},\"geometry\":{\"type\":\"Point\",\"coordinates\":[") + lng
                         + QLatin1Char(',') + lat + QStringLiteral("]}}");
        }
        if (inner)
            *inner = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[") + items.join(QLatin1Char(','))
                     + QStringLiteral("]}");
        return true;
    }
    if (inner)
        *inner = QStringLiteral("{\"list\":[") + items.join(QLatin1Char(',')) + QStringLiteral("]}");
    return true;
}

} // namespace AppSvrServices

// ---------------------------------------------------------------------------
// Guarded HTTP connections
// ---------------------------------------------------------------------------

bool AppSvrOriginAllowed(const QByteArray &origin)
{
    const QByteArray o = origin.trimmed();
    return o.isEmpty() || o == AppSvrPageOrigin;
}

bool AppSvrHostAllowed(const QByteArray &host, quint16 port)
{
    const QByteArray h = host.trimmed().toLower();
    for (const QByteArray &name : {QByteArray("127.0.0.1"), QByteArray("localhost")}) {
        if (h == name || h == name + ':' + QByteArray::number(port))
            return true;
    }
    return false;
}

namespace {

// Reads along with the HTTP server (its slot runs first on every readyRead and only
// peeks) and cuts a connection whose request grows beyond the bounds, names another
// origin or host, or stays incomplete too long.
class THttpGuard : public QObject
{
public:
    THttpGuard(QTcpSocket *socket, const TAppSvrLimits &limits, quint16 port, const QByteArray &pageKey)
        : QObject(socket), FSocket(socket), FLimits(limits), FPort(port), FPageKey(pageKey)
    {
        connect(socket, &QTcpSocket::readyRead, this, &THttpGuard::OnReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { FQuiet.start(); });
        FQuiet.start();
        FAge.start();
        FIdle.setSingleShot(true);
        connect(&FIdle, &QTimer::timeout, this, &THttpGuard::OnIdle);
        FIdle.start(qMax(1, FLimits.IdleTimeoutMs));
    }
    // The HTTP server that reads the socket after this guard.
    void SetServer(QObject *http) { FHttp = http; }
    // Between requests, with nothing of the next one come yet.
    bool Idle() const { return FState == stLine && FLine.isEmpty(); }
    // At least one whole request has come on the connection.
    bool Served() const { return FRequests > 0; }
    // Since when the connection is open.
    qint64 AgeMs() const { return FAge.elapsed(); }
    // Since when the connection has neither brought nor been sent anything.
    qint64 QuietMs() const { return FQuiet.elapsed(); }
    // How many requests a second the connection brought over the last second (over
    // its life when younger, at least a tenth of a second). A client that asks back
    // to back stands high; the page, which asks when its map moves, low.
    double Load() const
    {
        const qint64 now = Clock();
        qsizetype recent = 0;
        for (qint64 at : FRecent)
            recent += now - at <= kLoadWindowMs ? 1 : 0;
        const qint64 span = qBound<qint64>(kLoadWindowMs / 10, FAge.elapsed(), kLoadWindowMs);
        return double(recent) * 1000.0 / double(span);
    }
    // Whether its last request came from the console's pages: it carried the key the
    // console gave this server (its origin proves nothing: any local process can send
    // "file://").
    bool FromPage() const { return FFromPage; }
    // A request of the pages has come on the connection and waits to be read (the
    // server may be slower to read it than the page was to send it).
    bool PageRequestWaiting() const
    {
        if (FPageKey.isEmpty() || FState == stDead)
            return false;
        if (FState == stHeaders && FKey == FPageKey)
            return true;
        // What this guard has not yet seen: the line it is in, then what the system holds.
        QByteArray waiting = '\n' + FLine;
        const qsizetype seen = waiting.size();
        waiting.resize(seen + FLimits.MaxHeaderBytes + FLimits.MaxRequestLine);
        const ssize_t n = ::recv(int(FSocket->socketDescriptor()), waiting.data() + seen, size_t(waiting.size() - seen),
                                 MSG_PEEK | MSG_DONTWAIT);
        waiting.resize(seen + qMax<ssize_t>(0, n));
        const QByteArray name = '\n' + QByteArray(AppServerPipe::PageKeyHeader).toLower() + ':';
        const qsizetype at = waiting.toLower().indexOf(name);
        if (at < 0)
            return false;
        const qsizetype end = waiting.indexOf('\n', at + name.size());
        return end > 0 && waiting.mid(at + name.size(), end - at - name.size()).trimmed() == FPageKey;
    }
    bool Dead() const { return FState == stDead; }
    // Closes the connection to make room for another; the HTTP server sees nothing more.
    void Drop()
    {
        FState = stDead;
        FIdle.stop();
        if (FHttp)
            QObject::disconnect(FSocket, &QTcpSocket::readyRead, FHttp, nullptr);
        FSocket->abort();
    }

private:
    enum State { stLine, stHeaders, stBody, stDead };

    void OnReadyRead()
    {
        if (FState == stDead)
            return;
        FQuiet.start();
        const qint64 n = FSocket->bytesAvailable();
        if (n <= 0)
            return;
        const QByteArray bytes = FSocket->peek(n);
        for (qsizetype i = 0; i < bytes.size() && FState != stDead; ++i) {
            if (FState == stBody) {
                const qint64 take = qMin<qint64>(FBodyLeft, bytes.size() - i);
                FBodyLeft -= take;
                i += take - 1;
                if (FBodyLeft == 0)
                    RequestDone();
                continue;
            }
            Feed(bytes.at(i));
        }
    }

    void Feed(char c)
    {
        if (FState == stHeaders && ++FHeaderBytes > FLimits.MaxHeaderBytes) {
            Refuse(431, "Request Header Fields Too Large");
            return;
        }
        if (c != '\n') {
            FLine.append(c);
            if (FState == stLine && FLine.size() > FLimits.MaxRequestLine)
                Refuse(414, "URI Too Long");
            return;
        }
        const QByteArray line = FLine.trimmed();
        FLine.clear();
        if (FState == stLine) {
            if (line.isEmpty())
                return; // blank lines between requests
            FState = stHeaders;
            FHeaderBytes = 0;
            FContentLength = 0;
            FChunked = false;
            FOrigin.clear();
            FKey.clear();
            FHost.clear();
            FHaveHost = false;
            return;
        }
        if (!line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                Refuse(400, "Bad Request");
                return;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                FContentLength = value.toLongLong(&ok);
                if (!ok || FContentLength < 0) {
                    Refuse(400, "Bad Request");
                    return;
                }
            } else if (name == "transfer-encoding") {
                FChunked = true;
            } else if (name == "origin") {
                FOrigin = value;
            } else if (name == QByteArray(AppServerPipe::PageKeyHeader).toLower()) {
                FKey = value;
            } else if (name == "host") {
                FHost = value;
                FHaveHost = true;
            }
            return;
        }
        // End of the header block.
        if (FChunked) {
            Refuse(411, "Length Required"); // bodies come with their length or not at all
            return;
        }
        if (FContentLength > FLimits.MaxBody) {
            Refuse(413, "Payload Too Large");
            return;
        }
        if (!AppSvrOriginAllowed(FOrigin) || (FHaveHost && !AppSvrHostAllowed(FHost, FPort))) {
            Refuse(403, "Forbidden");
            return;
        }
        if (FContentLength > 0) {
            FState = stBody;
            FBodyLeft = FContentLength;
        } else {
            RequestDone();
        }
    }

    static constexpr qint64 kLoadWindowMs = 1000;
    static constexpr qsizetype kLoadKept = 256;
    static qint64 Clock()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void RequestDone()
    {
        const qint64 now = Clock();
        while (!FRecent.isEmpty() && (FRecent.size() >= kLoadKept || now - FRecent.first() > kLoadWindowMs))
            FRecent.removeFirst();
        FRecent << now;
        FFromPage = !FPageKey.isEmpty() && FKey == FPageKey;
        ++FRequests;
        FState = stLine;
        FIdle.start(qMax(1, FLimits.IdleTimeoutMs));
    }

    // Answers with an error status and closes; the HTTP server sees nothing more.
    void Refuse(int status, const char *reason)
    {
        FState = stDead;
        FIdle.stop();
        if (FHttp)
            QObject::disconnect(FSocket, &QTcpSocket::readyRead, FHttp, nullptr);
        const QByteArray body = QByteArray::number(status) + ' ' + reason;
        FSocket->write("HTTP/1.1 " + body + "\r\nContent-Type: text/plain\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        FSocket->disconnectFromHost();
        // Whatever the client still sends is not kept.
        QTimer::singleShot(1000, FSocket, [s = FSocket] { s->abort(); });
    }

    void OnIdle()
    {
        if (FState == stDead)
            return;
        if (FState != stLine || !FLine.isEmpty()) {
            Refuse(408, "Request Timeout"); // part of a request came, the rest never
            return;
        }
        FState = stDead;
        FSocket->abort();
    }

    QTcpSocket *FSocket;
    TAppSvrLimits FLimits;
    quint16 FPort;
    QByteArray FPageKey;
    QPointer<QObject> FHttp;
    QTimer FIdle;
    QElapsedTimer FQuiet;
    QElapsedTimer FAge;
    qint64 FRequests = 0;
    QList<qint64> FRecent; // when the requests of the last second came
    bool FFromPage = false;
    State FState = stLine;
    QByteArray FLine;
    int FHeaderBytes = 0;
    qint64 FContentLength = 0;
    qint64 FBodyLeft = 0;
    bool FChunked = false;
    QByteArray FOrigin;
    QByteArray FKey;
    QByteArray FHost;
    bool FHaveHost = false;
};

} // namespace

// The listening socket of the HTTP server: every connection gets its guard before the
// HTTP server sees it. At the bound a new connection is still taken and another gives
// way: first the oldest of those that have not yet brought one whole request (a page
// sends its request as soon as it has connected, so a connection just made outlives
// every one that has been holding half a request), then of those that have, one that
// is not the pages' before one of the pages, the one that asked most often over the
// last second first, the one busy most recently among equals; a connection made a
// moment ago goes only before the pages' own. A page's request carries the key the
// console gave this server, which no other local client knows (an origin header any
// of them can send). The pages' connections wait idle between their requests and ask
// little: whoever holds connections open, keeps making new ones or asks back to back
// on many of them, whatever it sends, gives way before them and cannot keep their
// requests out.
class TGuardedTcpServer : public QTcpServer
{
public:
    TGuardedTcpServer(const TAppSvrLimits &limits, const QByteArray &pageKey, QObject *http, QObject *parent)
        : QTcpServer(parent), FLimits(limits), FPageKey(pageKey), FHttp(http)
    {
    }
    int Open() const { return int(FGuards.size()); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        while (Open() >= qMax(1, FLimits.MaxConnections))
            GiveWay();
        // Bounds what the socket holds however slowly the server reads.
        socket->setReadBufferSize(FLimits.MaxRequestLine + FLimits.MaxHeaderBytes + FLimits.MaxBody + 4096);
        auto *guard = new THttpGuard(socket, FLimits, serverPort(), FPageKey);
        guard->SetServer(FHttp);
        FGuards << guard;
        connect(guard, &QObject::destroyed, this, [this, guard] { FGuards.removeOne(guard); });
        addPendingConnection(socket);
    }

private:
    // Closes the connection that makes room: one already closing; else the oldest
    // of those that have been holding without a whole request; else one that asks
    // and is not of the pages, the one that asked most often lately first, the one
    // busy most recently among equals; else the oldest of the connections just made
    // (a page's new connection brings its request at once, but may not have been read
    // yet when many connections come together); the pages' connections last (those
    // whose last request, or whose request waiting to be read, carries the pages' key).
    static constexpr qint64 kJustMadeMs = 50;
    void GiveWay()
    {
        auto rank = [](const THttpGuard *g) {
            if (g->Dead())
                return 0;
            if (g->PageRequestWaiting())
                return 4;
            if (!g->Served())
                return g->AgeMs() >= kJustMadeMs ? 1 : 3;
            return g->FromPage() ? 4 : 2;
        };
        // Each connection ranked once (a waiting request is looked at in the system's buffer).
        QList<std::pair<THttpGuard *, int>> ranked;
        for (THttpGuard *g : std::as_const(FGuards))
            ranked.append({g, rank(g)});
        auto before = [](const std::pair<THttpGuard *, int> &g, const std::pair<THttpGuard *, int> &other) {
            if (g.second != other.second)
                return g.second < other.second;
            if (g.second == 1 || g.second == 3)
                return g.first->AgeMs() > other.first->AgeMs();
            const double a = g.first->Load(), b = other.first->Load();
            if (std::abs(a - b) >= 1)
                return a > b;
            return g.first->QuietMs() < other.first->QuietMs();
        };
        THttpGuard *chosen = std::min_element(ranked.cbegin(), ranked.cend(), before)->first;
        FGuards.removeOne(chosen);
        chosen->Drop();
    }

    TAppSvrLimits FLimits;
    QByteArray FPageKey;
    QObject *FHttp;
    QList<THttpGuard *> FGuards; // the connections counted against the bound
};

// ---------------------------------------------------------------------------
// The pipe, served on a thread of its own
// ---------------------------------------------------------------------------

class TPipeService : public QObject
{
public:
    explicit TPipeService(TOvikAppServer *server) : FServer(server), FPipe(this)
    {
        connect(&FPipe, &QLocalServer::newConnection, this, &TPipeService::OnConnection);
    }
    ~TPipeService() override { FPipe.close(); }
    bool Listen(const QString &name, QString *error)
    {
        // Only the account that runs the console may send it commands.
        FPipe.setSocketOptions(QLocalServer::UserAccessOption);
        if (FPipe.listen(name))
            return true;
        *error = FPipe.errorString();
        return false;
    }

private:
    void OnConnection()
    {
        while (QLocalSocket *socket = FPipe.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            const int maxLine = qMax(64, FServer->FLimits.MaxPipeLine);
            socket->setReadBufferSize(maxLine + 1);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket, buffer, maxLine]() { OnRead(socket, buffer.get(), maxLine); });
        }
    }

    void Answer(QLocalSocket *socket, const AppServerPipe::TRequest &req, const AppServerPipe::TReply &reply)
    {
        socket->write(AppServerPipe::EncodeReply(reply));
        socket->flush();
        if (reply.Error == AppServerPipe::ecNone && req.Command() == QLatin1String(AppServerPipe::CmdAppClose)) {
            socket->waitForBytesWritten(1000);
            QMetaObject::invokeMethod(FServer, &TOvikAppServer::closeRequested, Qt::QueuedConnection);
        }
    }

    void OnRead(QLocalSocket *socket, QByteArray *buffer, int maxLine)
    {
        *buffer += socket->read(qMax<qint64>(0, maxLine + 1 - buffer->size()));
        while (buffer->contains('\n')) {
            const qsizetype nl = buffer->indexOf('\n');
            const QByteArray line = buffer->left(nl);
            buffer->remove(0, nl + 1);
            AppServerPipe::TRequest req;
            if (!AppServerPipe::DecodeRequest(line, &req)) {
                AppServerPipe::TReply reply;
                reply.Error = AppServerPipe::ecMalformed;
                reply.Text = QStringLiteral("malformed request");
                Answer(socket, req, reply);
            } else if (req.Command() == QLatin1String(AppServerPipe::CmdReconnect)) {
                // The services' connection belongs to their thread: reopened there, and
                // answered here when that is done (the pipe goes on meanwhile).
                QPointer<QLocalSocket> guard(socket);
                QMetaObject::invokeMethod(FServer, [this, server = FServer, guard, req] {
                    const AppServerPipe::TReply reply = server->Handle(req);
                    QMetaObject::invokeMethod(this, [this, guard, req, reply] {
                        if (guard)
                            Answer(guard, req, reply);
                    });
                });
            } else {
                Answer(socket, req, FServer->Handle(req));
            }
            buffer->append(socket->read(qMax<qint64>(0, maxLine + 1 - buffer->size())));
        }
        if (buffer->size() > maxLine) {
            // A line that never ends is not buffered further: refused, and closed. The
            // answer is sent and the sending side closed; what the client still sends
            // meanwhile is read and dropped (a socket closed with unread bytes would
            // reset the connection before the client has read the answer), for a
            // second at most.
            AppServerPipe::TReply reply;
            reply.Error = AppServerPipe::ecMalformed;
            reply.Text = QStringLiteral("request too long");
            buffer->clear();
            socket->write(AppServerPipe::EncodeReply(reply));
            socket->flush();
            socket->waitForBytesWritten(1000);
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
            socket->readAll();
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
        }
    }

    TOvikAppServer *FServer;
    QLocalServer FPipe; // a child: it moves to the pipe's thread with the service
};

namespace {

// The path of a local socket's name (a name without a folder lies in the temporary folder).
QString SocketPath(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QDir(QDir::tempPath()).filePath(name);
}

// Takes the lock file `path` (made for the owner alone when missing): its descriptor,
// -1 when another process holds it, -2 when it cannot be opened. A lock file removed
// by the server that held it while this one waited for it is made again.
int TakeClaim(const QByteArray &path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return -2;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat held = {}, named = {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -2;
}

} // namespace

// ---------------------------------------------------------------------------

TOvikAppServer::TOvikAppServer(const TDBConnectionFactory &factory, QObject *parent)
    : QObject(parent), FFactory(factory), FConName(QStringLiteral("OvikAppSvr_DB"))
{
    FPipeThread.setObjectName(QStringLiteral("OvikAppSvr pipe"));
}

TOvikAppServer::~TOvikAppServer()
{
    if (FPipeThread.isRunning()) {
        // The pipe's socket goes with its server, on the pipe's thread.
        QMetaObject::invokeMethod(
            FPipeService, [s = FPipeService] { delete s; }, Qt::BlockingQueuedConnection);
        FPipeThread.quit();
        FPipeThread.wait();
    }
    FPipeService = nullptr;
    Unclaim();
    Report({AppServerPipe::TReady::Failed, 0, QString(), QStringLiteral("ended")});
    TDBConnectionFactory::Close(FConName);
}

void TOvikAppServer::Unclaim()
{
    if (FClaimFd < 0)
        return;
    // Removed while still held: a server that opens it meanwhile finds the file gone
    // and makes it again.
    ::unlink(FClaimPath.constData());
    ::close(FClaimFd);
    FClaimFd = -1;
}

void TOvikAppServer::Report(const AppServerPipe::TReady &ready)
{
    if (FReadyFd < 0)
        return;
    const QByteArray line = AppServerPipe::EncodeReady(ready);
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t n = ::write(FReadyFd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(FReadyFd);
    FReadyFd = -1;
}

int TOvikAppServer::OpenConnections() const
{
    return FTcp ? FTcp->Open() : 0;
}

bool TOvikAppServer::DatabaseOpen() const
{
    return QSqlDatabase::contains(FConName) && QSqlDatabase::database(FConName, false).isOpen();
}

bool TOvikAppServer::Reconnect(QString *error)
{
    TDBConnectionFactory::Close(FConName);
    QString e;
    const QSqlDatabase db = FFactory.Open(FConName, &e);
    if (!db.isOpen()) {
        if (error)
            *error = e;
        return false;
    }
    return true;
}

bool TOvikAppServer::Start(quint16 port, const QString &pipeName, QString *error)
{
    auto fail = [&](const QString &text, bool taken = false) {
        Unclaim();
        Report({taken ? AppServerPipe::TReady::Taken : AppServerPipe::TReady::Failed, 0, QString(), text});
        if (error)
            *error = text;
        return false;
    };
    const QString taken = QStringLiteral("another OvikAppSvr already serves \"%1\"").arg(pipeName);
    // One server per pipe name: the one that holds its lock. A socket file without a
    // holder is a leftover and is replaced.
    FClaimPath = QFile::encodeName(SocketPath(pipeName) + QStringLiteral(".lock"));
    FClaimFd = TakeClaim(FClaimPath);
    if (FClaimFd == -1)
        return fail(taken, true);
    if (FClaimFd < 0)
        return fail(
            QStringLiteral("pipe \"%1\": its lock %2 cannot be made").arg(pipeName, QFile::decodeName(FClaimPath)));
    {
        // A live server of another build that holds no lock keeps it too.
        QLocalSocket probe;
        probe.connectToServer(pipeName);
        if (probe.waitForConnected(200))
            return fail(taken, true);
    }
    QLocalServer::removeServer(pipeName);
    FPipeThread.start();
    FPipeService = new TPipeService(this);
    FPipeService->moveToThread(&FPipeThread);
    bool listening = false;
    QString pipeError;
    QMetaObject::invokeMethod(
        FPipeService, [&] { listening = FPipeService->Listen(pipeName, &pipeError); }, Qt::BlockingQueuedConnection);
    if (!listening)
        return fail(QStringLiteral("pipe \"%1\": %2").arg(pipeName, pipeError));
    FPipeName = pipeName;

    FHttp.route(QStringLiteral("/datasnap/rest/TServerMethods/<arg>/<arg>"),
                [this](const QString &service, const QString &bbox) { return Serve(service, bbox); });
    FHttp.route(QStringLiteral("/datasnap/rest/TServerMethods/<arg>/"),
                [this](const QString &service) { return Serve(service, QString()); });
    FTcp = new TGuardedTcpServer(FLimits, FPageKey, &FHttp, this);
    if (!FTcp->listen(QHostAddress::LocalHost, port)) {
        delete FTcp;
        FTcp = nullptr;
        QMetaObject::invokeMethod(
            FPipeService, [s = FPipeService] { delete s; }, Qt::BlockingQueuedConnection);
        FPipeService = nullptr;
        FPipeThread.quit();
        FPipeThread.wait();
        return fail(QStringLiteral("port %1 cannot be opened").arg(port));
    }
    FHttp.bind(FTcp);
    FPort = FTcp->serverPort();
    Report({AppServerPipe::TReady::Serving, int(FPort), FConsole, QString()});

    QString dbError;
    if (!Reconnect(&dbError))
        qWarning("OvikAppSvr: database not open (%s); it is tried again with every request", qPrintable(dbError));
    return true;
}

QHttpServerResponse TOvikAppServer::Serve(const QString &service, const QString &bbox)
{
    QString inner, error;
    // The statements only read: a connection found closed is opened again before
    // them, and one lost meanwhile (the database was restarted) once more. Each
    // waits at most the statement time-out; a database that stopped answering is
    // left alone for a while (the empty answers meanwhile), so that the pages'
    // requests do not each wait for it.
    bool ok = false;
    if (!FDbResting.isValid() || FDbResting.hasExpired(DbRestMs)) {
        FDbResting.invalidate();
        QElapsedTimer waited;
        waited.start();
        ok = FFactory.RunReading(
            FConName,
            [&](QSqlDatabase &db, QSqlError *sqlError) {
                return AppSvrServices::ServiceResult(db, FFactory.DBType(), service, bbox, &inner, &error, sqlError);
            },
            &error);
        if (!ok && waited.elapsed() >= qint64(FFactory.StatementTimeoutSeconds()) * 1000 - 500)
            FDbResting.start();
    } else {
        error = QStringLiteral("the database does not answer");
    }
    if (!ok && inner.isEmpty()) {
        // No database: the empty answer of a known service, nothing for others.
        AppSvrServices::ServiceResult(QSqlDatabase(), FFactory.DBType(), service, QString(), &inner);
    }
    if (inner.isEmpty())
    {
        QHttpServerResponse r(QByteArray("{\"error\":\"unknown service\"}"), QHttpServerResponse::StatusCode::NotFound);
        r.setHeader("Access-Control-Allow-Origin", AppSvrPageOrigin);
        return r;
    }
    if (!ok && !error.isEmpty())
        qWarning("OvikAppSvr %s: %s", qPrintable(service), qPrintable(error));
    QHttpServerResponse r(QByteArray("application/json"), AppSvrServices::ResultEnvelope(inner));
    r.setHeader("Access-Control-Allow-Origin", AppSvrPageOrigin);
    r.setHeader("Cache-Control", "no-store");
    return r;
}

AppServerPipe::TReply TOvikAppServer::Handle(const AppServerPipe::TRequest &request)
{
    AppServerPipe::TReply reply;
    reply.Id = request.Id;
    const QString cmd = request.Command();
    if (cmd == QLatin1String(AppServerPipe::CmdAppClose)) {
        reply.Text = QStringLiteral("OK");
    } else if (cmd == QLatin1String(AppServerPipe::CmdConsole)) {
        reply.Text = FConsole;
    } else if (cmd == QLatin1String(AppServerPipe::CmdReconnect)) {
        QString e;
        if (Reconnect(&e)) {
            reply.Text = QStringLiteral("OK");
        } else {
            reply.Error = AppServerPipe::ecFailed;
            reply.Text = e;
        }
    } else {
        reply.Error = AppServerPipe::ecUnknownCommand;
        reply.Text = QStringLiteral("unknown command");
    }
    return reply;
}

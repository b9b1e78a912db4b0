#pragma once
// The local application server OvikAppSvr: the layer services of the map pages over
// HTTP on the application port, under datasnap/rest/TServerMethods/, and the pipe
// commands "AppClose" (quit) and "Reconnect" (reopen the database) on the local
// socket named "OvikAppSvr". It reads the centre database with its own connection.
//
// Services (GET <service>/<box>, box = Leaflet's toBBoxString(): west,south,east,north),
// each answered {"result":"<JSON text>"}:
//   LCList/   {"list":[n,...]}     intersections whose node lies in the box
//   NodeList/ {"list":["id",...]}  nodes in the box
//   LinkList/ {"list":["id",...]}  links with a point of group 1 in the box
//   Tfdt/     GeoJSON of the detectors in the box (TFDT_ID, TFDT_NAME, BORDER, DS)
#include <QElapsedTimer>
#include <QHttpServer>
#include <QLocalServer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include "foundation/AppServerPipe.h"
#include "foundation/DbConnection.h"

struct TMapBox;

namespace AppSvrServices {

// The inner JSON of a service for a box; false on a database error (*inner then holds
// the empty answer of the service). An unknown service gives false and an empty text.
// *sqlError: the statement's error, when one failed.
bool ServiceResult(const QSqlDatabase &db, TDBType dbType, const QString &service, const QString &bbox,
                   QString *inner, QString *error = nullptr, QSqlError *sqlError = nullptr);
// {"result":"<inner>"}
QByteArray ResultEnvelope(const QString &inner);

// Fill and line colours of a detector from its latest log row of the last 300 s:
// no row grey; TFDT_STATUS1 0 (failed) red line; degree of saturation (TFDT_WGHDS,
// per cent) below 50 green, below 80 yellow, else red.
QString DetectorBorder(bool hasData, bool failed);
QString DetectorFill(bool hasData, int saturation);

} // namespace AppSvrServices

// Bounds of what a client may send. A request line, header block or body beyond its
// bound gets an error status (414, 431, 413) and the connection is closed; a
// connection that brings no complete request within IdleTimeoutMs is closed; a pipe
// request longer than MaxPipeLine without its line end is refused and the pipe
// connection closed. At most MaxConnections HTTP connections stay open: a new one
// beyond them is taken and another is closed for it: the oldest of those that have
// been holding without a whole request, else one whose requests did not come from
// the pages (did not carry the pages' key, SetPageKey), the one that asked most often
// over the last second first (the one busy most recently among equals), else the
// oldest of those just made, else one of the pages'.
struct TAppSvrLimits
{
    int MaxRequestLine = 8 * 1024;
    int MaxHeaderBytes = 16 * 1024;
    qint64 MaxBody = 16 * 1024;
    int IdleTimeoutMs = 15000;
    int MaxConnections = 64;
    int MaxPipeLine = 16 * 1024;
};

// Who may call the layer services. The map pages are local files loaded by the
// console's browser: their requests carry the origin "file://" (or none). Answers
// allow exactly that origin (Access-Control-Allow-Origin: file://), never any other;
// a request that names another origin, or a Host that is not this loopback server,
// is refused (403) before any service runs.
constexpr const char *AppSvrPageOrigin = "file://";
bool AppSvrOriginAllowed(const QByteArray &origin);
bool AppSvrHostAllowed(const QByteArray &host, quint16 port);

class TOvikAppServer : public QObject
{
    Q_OBJECT
public:
    TOvikAppServer(const TDBConnectionFactory &factory, QObject *parent = nullptr);
    ~TOvikAppServer() override;

    // Before Start.
    void SetLimits(const TAppSvrLimits &limits) { FLimits = limits; }
    // The key the console's pages send in AppServerPipe::PageKeyHeader (empty: no
    // connection counts as the pages').
    void SetPageKey(const QByteArray &key) { FPageKey = key; }
    // The console this server belongs to, as it named itself ("Console" answers it;
    // empty: none).
    void SetConsole(const QString &console) { FConsole = console; }
    // The descriptor on which Start says once whether it serves (AppServerPipe::TReady),
    // closed after that; -1: none.
    void SetReadyReport(int fd) { FReadyFd = fd; }
    const TAppSvrLimits &Limits() const { return FLimits; }
    // HTTP connections open now.
    int OpenConnections() const;

    // Takes the pipe and the port, says so on the ready report, then opens the
    // database. The pipe is held by one server at a time: its claim is a lock beside
    // the pipe's socket, which a server holds for its whole life (the system lets it
    // go with the process however it ends), so that two servers started at one moment
    // never both take it. False with the reason (the pipe held by another server:
    // "another OvikAppSvr already serves").
    bool Start(quint16 port, const QString &pipeName, QString *error);
    quint16 Port() const { return FPort; }
    QString PipeName() const { return FPipeName; }
    bool DatabaseOpen() const;
    // Reopens the database connection ("Reconnect").
    bool Reconnect(QString *error = nullptr);
    // How long a database that left a statement unanswered for its whole time-out
    // is left alone: the services answer their empty lists meanwhile.
    static constexpr int DbRestMs = 2000;
    // Answers one pipe request. The pipe is served on a thread of its own, so that
    // "Console" and "AppClose" are answered while a statement of the layer services
    // waits for the database; "Reconnect" runs on the services' thread, where their
    // connection lives, and is answered when it is done.
    AppServerPipe::TReply Handle(const AppServerPipe::TRequest &request);

signals:
    // "AppClose" was received and answered.
    void closeRequested();

private:
    friend class TPipeService;
    QHttpServerResponse Serve(const QString &service, const QString &bbox);
    void Report(const AppServerPipe::TReady &ready);
    void Unclaim();

    TDBConnectionFactory FFactory;
    QString FConName;
    // Since when the database is left alone after it stopped answering.
    QElapsedTimer FDbResting;
    QHttpServer FHttp;
    QThread FPipeThread;
    class TPipeService *FPipeService = nullptr; // lives on FPipeThread
    QString FPipeName;
    QByteArray FClaimPath; // the lock of the pipe this server holds
    int FClaimFd = -1;
    int FReadyFd = -1;
    class TGuardedTcpServer *FTcp = nullptr;
    TAppSvrLimits FLimits;
    QByteArray FPageKey;
    QString FConsole;
    quint16 FPort = 0;
};

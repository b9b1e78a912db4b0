// The local application server against clients that do not play by the rules: no
// answer carries a wildcard origin and foreign origins or hosts are refused; an
// oversized request line, header block or body gets its error status and the
// connection is closed; an idle or half-sent connection is closed after the
// time-out; a pipe line that never ends is refused; a client holding every connection
// the server allows, or asking back to back on all of them, does not keep the page's
// requests out, whatever that client sends (only the page's requests carry the key
// the console gave the server). Its control socket is the owner's alone and goes with the server,
// however it ends. And against a database that is restarted under it: the server and a
// worker thread's own connection answer with data again at the first request after
// the database is back; and one that stops answering holds no request past the
// statement time-out.
#include <QtTest>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppSvrUnit.h"
#include "foundation/AppServerPipe.h"
#include "foundation/DbConnection.h"

namespace {

const char *const kBox = "126.9,37.4,127.2,37.7";
// How long a private MariaDB may take to start on a loaded machine; the bound only
// ends a hang.
constexpr int kDbStartMs = 120000;
// The key of the console's pages that the servers of these tests are given.
const QByteArray kPageKey = "6d1c0f3a9b8e47d2a5c4b3e2f1a09876";

QByteArray Get(const QByteArray &path, const QByteArray &extra = QByteArray())
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// Everything the server sends until it closes the connection (or the time runs out).
struct RawClient
{
    QTcpSocket socket;
    QByteArray received;

    bool Open(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QElapsedTimer t;
        t.start();
        while (socket.state() != QAbstractSocket::ConnectedState && t.elapsed() < 60000)
            QTest::qWait(5);
        if (socket.state() != QAbstractSocket::ConnectedState)
            return false;
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        return true;
    }
    void Send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // Waits (serving the server on this thread) until the peer has closed.
    bool WaitClosed(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (socket.state() != QAbstractSocket::UnconnectedState && t.elapsed() < ms)
            QTest::qWait(10);
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
    bool WaitFor(const QByteArray &text, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!received.contains(text) && t.elapsed() < ms)
            QTest::qWait(10);
        return received.contains(text);
    }
    QByteArray Status() const { return received.left(received.indexOf("\r\n")); }
};

QString ListOf(const QByteArray &httpReply)
{
    const QByteArray body = httpReply.mid(httpReply.indexOf("\r\n\r\n") + 4);
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("result")).toString();
}

// A private MariaDB of this test (the shared one of the other tests is never
// stopped): set up by the fixture script, then stopped and started again on the
// same port by this test.
class PrivateDb
{
public:
    ~PrivateDb()
    {
        Stop();
        Script(QStringLiteral("stop"));
    }
    bool Create()
    {
        if (!FDir.isValid() || !Script(QStringLiteral("start")))
            return false;
        QFile f(FDir.filePath(QStringLiteral("port")));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        FPort = f.readAll().trimmed().toInt();
        return FPort > 0;
    }
    // The fixture's own server (first start) is stopped by its script.
    bool StopFirst() { return Script(QStringLiteral("stop")); }
    // The fixture's own server stops answering (SIGSTOP) or goes on (SIGCONT).
    bool SignalFirst(int sig)
    {
        QFile f(FDir.filePath(QStringLiteral("pid")));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
        if (pid <= 0 || ::kill(pid, sig) != 0)
            return false;
        // Stopped once every thread of it is (however long a loaded machine takes).
        QDeadlineTimer deadline(60000);
        while (sig == SIGSTOP && !deadline.hasExpired()) {
            bool all = true;
            for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile st(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(task));
                const QByteArray text = st.open(QIODevice::ReadOnly) ? st.readAll() : QByteArray();
                const qsizetype close = text.lastIndexOf(')');
                all = all && close > 0 && text.mid(close + 2, 1) == "T";
            }
            if (all)
                return true;
            QThread::msleep(10);
        }
        return sig != SIGSTOP;
    }
    bool Start()
    {
        const QString d = FDir.path();
        FServer.setProgram(QStringLiteral("mariadbd"));
        const struct passwd *pw = getpwuid(geteuid());
        FServer.setArguments({QStringLiteral("--no-defaults"),
                              QStringLiteral("--user=%1").arg(QString::fromLocal8Bit(pw ? pw->pw_name : "root")),
                              QStringLiteral("--datadir=%1/data").arg(d),
                              QStringLiteral("--socket=%1/mysqld.sock").arg(d),
                              QStringLiteral("--port=%1").arg(FPort), QStringLiteral("--bind-address=127.0.0.1"),
                              QStringLiteral("--pid-file=%1/mariadbd.pid").arg(d),
                              QStringLiteral("--innodb-buffer-pool-size=32M"), QStringLiteral("--skip-log-bin"),
                              QStringLiteral("--log-error=%1/restart.err").arg(d)});
        FServer.start();
        if (!FServer.waitForStarted(60000))
            return false;
        // Up once it takes a connection, however long a loaded machine takes.
        QDeadlineTimer deadline(kDbStartMs);
        while (!deadline.hasExpired()) {
            {
                QSqlDatabase db = Connection(QStringLiteral("probe"));
                if (db.open()) {
                    db.close();
                    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
                    return true;
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("probe"));
            QThread::msleep(100);
        }
        return false;
    }
    void Stop()
    {
        if (FServer.state() == QProcess::NotRunning)
            return;
        FServer.terminate();
        if (!FServer.waitForFinished(20000)) {
            FServer.kill();
            FServer.waitForFinished(5000);
        }
    }
    int Port() const { return FPort; }
    QSqlDatabase Connection(const QString &name, const QString &database = QString()) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(FPort);
        db.setUserName(QStringLiteral("scs"));
        db.setPassword(QStringLiteral("scs"));
        if (!database.isEmpty())
            db.setDatabaseName(database);
        return db;
    }
    // The server's administrative account (the calling account, through the socket):
    // it makes the schema and grants the console's account its rights there.
    QSqlDatabase AdminConnection(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        const struct passwd *pw = getpwuid(geteuid());
        db.setUserName(QString::fromLocal8Bit(pw ? pw->pw_name : "root"));
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1/mysqld.sock").arg(FDir.path()));
        return db;
    }
    TDBInfo Info() const
    {
        TDBInfo info;
        info.DBType = dtMariaDB;
        info.Server = QStringLiteral("127.0.0.1");
        info.Port = QString::number(FPort);
        info.DBName = QStringLiteral("hard");
        info.UserID = QStringLiteral("scs");
        info.UserPW = QStringLiteral("scs");
        return info;
    }

private:
    bool Script(const QString &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SC_DB_USER"), QStringLiteral("scs"));
        env.insert(QStringLiteral("SC_DB_PASSWORD"), QStringLiteral("scs"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {qEnvironmentVariable("SC_SOURCE_DIR") + QStringLiteral("/tests/fixture/mariadb.sh"),
                                         command, FDir.path()});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir FDir;
    QProcess FServer;
    int FPort = 0;
};

} // namespace

class TestAppSvrHardening : public QObject
{
    Q_OBJECT
    std::unique_ptr<TOvikAppServer> server;
    QString pipe;

    // A server without a database: the guard answers before any service runs, and
    // the services answer their empty lists.
    void StartServer(const TAppSvrLimits &limits)
    {
        TDBInfo none;
        none.DBType = dtMariaDB;
        none.Server = QStringLiteral("127.0.0.1");
        none.Port = QStringLiteral("1"); // nothing listens there
        server = std::make_unique<TOvikAppServer>(TDBConnectionFactory(none, 1));
        server->SetLimits(limits);
        server->SetPageKey(kPageKey);
        pipe = QStringLiteral("OvikAppSvr_hard_%1").arg(QCoreApplication::applicationPid());
        QString error;
        QVERIFY2(server->Start(0, pipe, &error), qPrintable(error));
    }

private slots:
    void cleanup() { server.reset(); }

    // Only the console's own pages: no answer names an allowed origin, a foreign
    // origin or a foreign host name (rebinding) is refused before any service.
    void origins_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("status");
        // The console's browser sends "file://" for its map pages.
        QTest::newRow("no origin") << QByteArray() << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("map page") << QByteArray("Origin: file://\r\n") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("web page") << QByteArray("Origin: http://example.com\r\n")
                                  << QByteArray("HTTP/1.1 403 Forbidden");
        QTest::newRow("opaque origin") << QByteArray("Origin: null\r\n") << QByteArray("HTTP/1.1 403 Forbidden");
        QTest::newRow("foreign host") << QByteArray("Origin: file://\r\nHost: attacker.example:80\r\n")
                                      << QByteArray("HTTP/1.1 403 Forbidden");
    }
    void origins()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, status);
        StartServer(TAppSvrLimits());
        RawClient c;
        QVERIFY(c.Open(server->Port()));
        QByteArray request = "GET /datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox) + " HTTP/1.1\r\n";
        if (!headers.contains("Host:"))
            request += "Host: 127.0.0.1:" + QByteArray::number(server->Port()) + "\r\n";
        c.Send(request + headers + "\r\n");
        QVERIFY(c.WaitFor("\r\n\r\n", 60000));
        QCOMPARE(c.Status(), status);
        const QByteArray lower = c.received.toLower();
        QVERIFY2(!lower.contains("access-control-allow-origin: *"), c.received.constData());
        if (status.contains("200"))
            QVERIFY2(lower.contains("access-control-allow-origin: file://\r\n"), c.received.constData());
        else
            QVERIFY2(!lower.contains("access-control-allow-origin"), c.received.constData());
        if (status.contains("200"))
            QTRY_COMPARE_WITH_TIMEOUT(ListOf(c.received), QStringLiteral("{\"list\":[]}"), 30000);
        else
            QVERIFY(c.WaitClosed(60000));
    }

    void oversized_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        const TAppSvrLimits l;
        QTest::newRow("request line") << QByteArray("GET /" + QByteArray(l.MaxRequestLine + 10, 'a'))
                                      << QByteArray("HTTP/1.1 414 URI Too Long");
        QByteArray headers = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        while (headers.size() < l.MaxHeaderBytes + 100)
            headers += "X-Fill: " + QByteArray(100, 'x') + "\r\n";
        QTest::newRow("headers") << headers << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        QTest::newRow("one endless header") << QByteArray("GET / HTTP/1.1\r\nX-Long: " + QByteArray(l.MaxHeaderBytes + 10, 'b'))
                                            << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        QTest::newRow("body announced")
            << QByteArray("POST /datasnap/rest/TServerMethods/LCList/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 209715200\r\n\r\n")
            << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("chunked body")
            << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\nffffff\r\n")
            << QByteArray("HTTP/1.1 411 Length Required");
    }
    void oversized()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        StartServer(TAppSvrLimits());
        RawClient c;
        QVERIFY(c.Open(server->Port()));
        c.Send(request);
        QVERIFY2(c.WaitClosed(60000), "the connection is closed");
        QCOMPARE(c.Status(), status);
    }

    // A body within the bound is taken (and the request answered).
    void bodyWithinBound()
    {
        StartServer(TAppSvrLimits());
        RawClient c;
        QVERIFY(c.Open(server->Port()));
        const QByteArray body(1000, 'z');
        c.Send("GET /datasnap/rest/TServerMethods/NodeList/" + QByteArray(kBox)
               + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n" + body);
        QVERIFY(c.WaitFor("\r\n\r\n", 60000));
        QCOMPARE(c.Status(), QByteArray("HTTP/1.1 200 OK"));
    }

    // Idle and half-sent connections are closed after the time-out; one that keeps
    // asking is not.
    void idleConnections()
    {
        TAppSvrLimits limits;
        // The busy client asks every 250 ms, an eighth of the time-out, for longer
        // than the time-out: a loaded machine may stretch a pause, never eightfold.
        limits.IdleTimeoutMs = 2000;
        const int asks = 12;
        StartServer(limits);
        RawClient idle, half, busy;
        QVERIFY(idle.Open(server->Port()));
        QVERIFY(half.Open(server->Port()));
        QVERIFY(busy.Open(server->Port()));
        half.Send("GET /datasnap/rest/TServerMethods/LCList/ HTTP/1.1\r\nHost: 127.");
        QTRY_COMPARE_WITH_TIMEOUT(server->OpenConnections(), 3, 60000);
        for (int i = 1; i <= asks; ++i) {
            busy.Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
            QTRY_COMPARE_WITH_TIMEOUT(busy.received.count("HTTP/1.1 200 OK"), i, 60000);
            QTest::qWait(250);
        }
        QVERIFY(idle.WaitClosed(60000));
        QVERIFY(half.WaitClosed(60000));
        QCOMPARE(half.Status(), QByteArray("HTTP/1.1 408 Request Timeout"));
        QCOMPARE(busy.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(busy.received.count("HTTP/1.1 200 OK"), asks);
        QVERIFY(busy.WaitClosed(60000));
        QTRY_COMPARE_WITH_TIMEOUT(server->OpenConnections(), 0, 60000);
    }

    // At the bound a new connection is served and another is closed for it: one
    // without a whole request yet before one that has brought one, idle ones before one
    // with a request under way. The count never passes the bound.
    void connectionBound()
    {
        TAppSvrLimits limits;
        limits.MaxConnections = 3;
        StartServer(limits);
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<RawClient>());
            QVERIFY(clients.back()->Open(server->Port()));
            QTRY_COMPARE_WITH_TIMEOUT(server->OpenConnections(), i + 1, 60000);
        }
        // The first has been served once and is half-way through its next request, so
        // the second (the oldest that has brought no request) gives way.
        clients[0]->Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
        QVERIFY(clients[0]->WaitFor("HTTP/1.1 200 OK", 60000));
        clients[0]->received.clear();
        clients[0]->Send("GET /datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox) + " HTTP/1.1\r\n");
        // The server spares a connection made less than 50 ms ago (its request may not
        // have been read yet): the second and third are older than that however fast
        // the steps above ran, and a busy machine only makes them older.
        QTest::qWait(50);
        RawClient extra;
        QVERIFY(extra.Open(server->Port()));
        QVERIFY(clients[1]->WaitClosed(60000));
        QCOMPARE(server->OpenConnections(), 3);
        extra.Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
        QVERIFY(extra.WaitFor("HTTP/1.1 200 OK", 60000));
        // The others are still served, the half-sent request included.
        clients[0]->Send("Host: 127.0.0.1\r\n\r\n");
        QVERIFY(clients[0]->WaitFor("HTTP/1.1 200 OK", 60000));
        clients[2]->Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
        QVERIFY(clients[2]->WaitFor("HTTP/1.1 200 OK", 60000));
        QCOMPARE(server->OpenConnections(), 3);
    }

    // Another local client holds every connection the server allows (idle, or each with
    // a request half-sent), and takes them again after it lost some: each layer request
    // of the page is still answered.
    void pageServedWhileConnectionsAreHeld_data()
    {
        QTest::addColumn<QByteArray>("held"); // what each held connection sent
        QTest::newRow("idle connections") << QByteArray();
        QTest::newRow("half-sent requests") << QByteArray("GET /datasnap/rest/TServerMethods/LCList/ HTTP/1.1\r\nHost: 1");
    }
    void pageServedWhileConnectionsAreHeld()
    {
        QFETCH(QByteArray, held);
        StartServer(TAppSvrLimits{});
        const int bound = TAppSvrLimits{}.MaxConnections;
        QCOMPARE(bound, 64);
        std::vector<std::unique_ptr<RawClient>> holder;
        auto fill = [&] {
            holder.erase(std::remove_if(holder.begin(), holder.end(),
                                        [](const auto &c) { return c->socket.state() != QAbstractSocket::ConnectedState; }),
                         holder.end());
            while (int(holder.size()) < bound) {
                holder.push_back(std::make_unique<RawClient>());
                if (!holder.back()->Open(server->Port()))
                    return false;
                if (!held.isEmpty())
                    holder.back()->Send(held);
            }
            return true;
        };
        QNetworkAccessManager page;
        for (int round = 0; round < 3; ++round) {
            QVERIFY(fill());
            QTRY_COMPARE_WITH_TIMEOUT(server->OpenConnections(), bound, 30000);
            QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods/LCList/%2")
                                             .arg(server->Port())
                                             .arg(QString::fromLatin1(kBox))));
            QNetworkReply *reply = page.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(60000));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("result")).toString(),
                     QStringLiteral("{\"list\":[]}"));
            reply->deleteLater();
            QVERIFY(server->OpenConnections() <= bound);
        }
    }

    // Another local client (a process of its own) holds every connection the server
    // allows, each with half a request, and makes 300 new ones a second, each again with
    // half a request: all of the page's 100 layer requests are answered.
    void pageServedUnderReconnectChurn()
    {
        StartServer(TAppSvrLimits{});
        QProcess churn;
        churn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        churn.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--churn"), QString::number(server->Port()), QStringLiteral("64"),
                     QStringLiteral("300")});
        QVERIFY(churn.waitForStarted(60000));
        QSignalSpy held(&churn, &QProcess::readyReadStandardOutput); // "held": its 64 connections are open
        QVERIFY(held.wait(60000));
        QTRY_COMPARE_WITH_TIMEOUT(server->OpenConnections(), 64, 30000);
        QNetworkAccessManager page;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods/LCList/%2")
                           .arg(server->Port())
                           .arg(QString::fromLatin1(kBox)));
        int answered = 0;
        QStringList failures;
        for (int i = 0; i < 100; ++i) {
            QNetworkRequest request(url);
            request.setRawHeader("Origin", AppSvrPageOrigin); // as the console's map pages ask
            request.setRawHeader(AppServerPipe::PageKeyHeader, kPageKey);
            QNetworkReply *reply = page.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            if (!done.wait(60000))
                failures << QStringLiteral("%1: no answer").arg(i);
            else if (reply->error() != QNetworkReply::NoError)
                failures << QStringLiteral("%1: %2").arg(i).arg(reply->errorString());
            else if (QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("result")).toString() ==
                     QStringLiteral("{\"list\":[]}"))
                ++answered;
            reply->deleteLater();
            QTest::qWait(10); // the page asks again as the map moves
        }
        churn.write("q");
        churn.closeWriteChannel();
        if (!churn.waitForFinished(5000))
            churn.kill();
        QVERIFY2(answered == 100, qPrintable(failures.mid(0, 5).join("; ")));
        QVERIFY(server->OpenConnections() <= 64);
    }

    // The pipe: a request line that never ends is refused and the connection
    // closed; a proper request on another connection is still answered.
    void pipeLineBound()
    {
        TAppSvrLimits limits;
        limits.MaxPipeLine = 4096;
        StartServer(limits);
        QLocalSocket flood;
        flood.connectToServer(pipe);
        QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QLocalSocket::ConnectedState, 60000);
        QByteArray answer;
        connect(&flood, &QLocalSocket::readyRead, &flood, [&] { answer += flood.readAll(); });
        for (int i = 0; i < 64; ++i) {
            flood.write(QByteArray(1024, 'q'));
            flood.flush();
            QTest::qWait(2);
            if (flood.state() != QLocalSocket::ConnectedState)
                break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QLocalSocket::UnconnectedState, 60000);
        answer += flood.readAll();
        AppServerPipe::TReply reply;
        QVERIFY2(AppServerPipe::DecodeReply(answer.left(answer.indexOf('\n')), &reply), answer.constData());
        QCOMPARE(reply.Error, int(AppServerPipe::ecMalformed));

        QLocalSocket ok;
        ok.connectToServer(pipe);
        QTRY_VERIFY_WITH_TIMEOUT(ok.state() == QLocalSocket::ConnectedState, 60000);
        AppServerPipe::TRequest req;
        req.Id = QStringLiteral("1");
        req.Fields.insert(QStringLiteral("Command"), QStringLiteral("Bogus"));
        ok.write(AppServerPipe::EncodeRequest(req));
        ok.flush();
        QTRY_VERIFY_WITH_TIMEOUT(ok.bytesAvailable() > 0 || ok.canReadLine(), 60000);
        QVERIFY(AppServerPipe::DecodeReply(ok.readAll().trimmed(), &reply));
        QCOMPARE(reply.Error, int(AppServerPipe::ecUnknownCommand));
    }

    // Another local client (a process of its own) asks back to back on 64
    // connections, every one the server allows, and opens again whatever the server
    // closes: all of the page's 40 layer requests (with the run's key, as the
    // console's pages send them), on its keep-alive connections, are answered.
    void pageServedBesideBusyClients()
    {
        StartServer(TAppSvrLimits{});
        QProcess busy;
        busy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        busy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--busy"), QString::number(server->Port()), QStringLiteral("64"), QString()});
        QVERIFY(busy.waitForStarted(60000));
        QSignalSpy asking(&busy, &QProcess::readyReadStandardOutput); // "busy": every connection has been answered
        QVERIFY(asking.wait(60000));
        QNetworkAccessManager page;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods/LCList/%2")
                           .arg(server->Port())
                           .arg(QString::fromLatin1(kBox)));
        int answered = 0;
        QStringList failures;
        for (int i = 0; i < 40; ++i) {
            QNetworkRequest request(url);
            request.setRawHeader("Origin", AppSvrPageOrigin); // as the console's map pages ask
            request.setRawHeader(AppServerPipe::PageKeyHeader, kPageKey);
            QNetworkReply *reply = page.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            if (!done.wait(60000))
                failures << QStringLiteral("%1: no answer").arg(i);
            else if (reply->error() != QNetworkReply::NoError)
                failures << QStringLiteral("%1: %2").arg(i).arg(reply->errorString());
            else if (QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("result")).toString() ==
                     QStringLiteral("{\"list\":[]}"))
                ++answered;
            reply->deleteLater();
            QTest::qWait(100); // the page asks again as the map moves
        }
        busy.write("q");
        busy.closeWriteChannel();
        if (!busy.waitForFinished(5000))
            busy.kill();
        QVERIFY2(answered == 40, qPrintable(failures.mid(0, 5).join("; ")));
        QVERIFY(server->OpenConnections() <= 64);
    }

    // Another local client asks back to back on 64 connections and opens again whatever
    // the server closes, sending what the pages send (their origin) or not, or a key
    // of its own: every request of the page, each on a new connection as the browser
    // opens one when the server closed its last, is answered. The page's requests
    // carry the key the console gave the server.
    void pagesFirstBesideBusyClients_data()
    {
        QTest::addColumn<QString>("headers"); // of the busy client's requests, "\n" between lines
        QTest::newRow("no origin") << QString();
        QTest::newRow("the pages' origin") << QStringLiteral("Origin: file://\\n");
        QTest::newRow("the pages' origin and a key of its own")
            << QStringLiteral("Origin: file://\\nSec-Ovik-Page-Key: 00000000000000000000000000000000\\n");
    }
    void pagesFirstBesideBusyClients()
    {
        QFETCH(QString, headers);
        StartServer(TAppSvrLimits{});
        QProcess busy;
        busy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        busy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--busy"), QString::number(server->Port()), QStringLiteral("64"), headers});
        QVERIFY(busy.waitForStarted(60000));
        QSignalSpy asking(&busy, &QProcess::readyReadStandardOutput); // "busy": every connection has been answered
        QVERIFY(asking.wait(60000));
        const QByteArray request
            = Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox),
                  "Origin: file://\r\n" + QByteArray(AppServerPipe::PageKeyHeader) + ": " + kPageKey + "\r\n");
        int answered = 0;
        QStringList failures;
        for (int i = 0; i < 30; ++i) {
            // As the browser does: the request goes out as soon as the connection is made.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(server->Port());
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QVERIFY(fd >= 0);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
                || ::write(fd, request.constData(), size_t(request.size())) != request.size()) {
                failures << QStringLiteral("%1: not sent").arg(i);
                ::close(fd);
                continue;
            }
            QByteArray received;
            bool closed = false;
            QElapsedTimer t;
            t.start();
            while (!received.contains("]}\"}") && !closed && t.elapsed() < 60000) {
                QTest::qWait(2); // the server runs here
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0)
                    received.append(buffer, n);
                else if (n == 0 || errno != EAGAIN)
                    closed = true;
            }
            ::close(fd);
            if (received.startsWith("HTTP/1.1 200 OK") && ListOf(received) == QStringLiteral("{\"list\":[]}"))
                ++answered;
            else
                failures << QStringLiteral("%1: %2").arg(i).arg(closed ? QStringLiteral("closed")
                                                                       : QStringLiteral("no answer"));
            QTest::qWait(50); // the page asks again as the map moves
        }
        busy.write("q");
        busy.closeWriteChannel();
        if (!busy.waitForFinished(5000))
            busy.kill();
        QVERIFY2(answered == 30, qPrintable(QString::number(answered) + ": " + failures.mid(0, 5).join("; ")));
        QVERIFY(server->OpenConnections() <= 64);
    }

    // The control socket is made for its owner alone (no other account, not its
    // group, may send AppClose), whatever the umask.
    void controlSocketOwnerOnly()
    {
        const mode_t old = ::umask(002);
        StartServer(TAppSvrLimits{});
        ::umask(old);
        const QString path = QDir(QDir::tempPath()).filePath(pipe);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 077), 0);
        QCOMPARE(st.st_uid, ::geteuid());
        // The owner still reaches it.
        QLocalSocket owner;
        owner.connectToServer(pipe);
        QVERIFY(owner.waitForConnected(60000));
        server.reset();
        QVERIFY(!QFile::exists(path));
    }

    // The server program ends on SIGTERM, SIGINT and SIGHUP as on AppClose: its
    // control socket, owner-only while it runs, does not stay behind. A second signal
    // while it ends (a session manager's SIGTERM, then SIGHUP) changes nothing.
    void socketRemovedOnEveryEnd_data()
    {
        QTest::addColumn<int>("signal"); // 0: the pipe command AppClose
        QTest::addColumn<int>("then"); // a second signal right after the first (0: none)
        QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
        QTest::newRow("SIGINT") << int(SIGINT) << 0;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 0;
        QTest::newRow("AppClose") << 0 << 0;
        QTest::newRow("SIGTERM, then SIGHUP") << int(SIGTERM) << int(SIGHUP);
        QTest::newRow("SIGINT, then SIGTERM") << int(SIGINT) << int(SIGTERM);
        QTest::newRow("AppClose, then SIGTERM") << 0 << int(SIGTERM);
    }
    void socketRemovedOnEveryEnd()
    {
        QFETCH(int, signal);
        QFETCH(int, then);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        quint16 port = 0;
        {
            QTcpServer free;
            QVERIFY(free.listen(QHostAddress::LocalHost, 0));
            port = free.serverPort();
        }
        QFile ini(dir.filePath(QStringLiteral("signal-console.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[DBMS]\nDBMS_TYPE=MARIADB\n[MARIADB]\nSERVER=127.0.0.1\nPORT=1\n"
                                 "[COM-ENV]\nAPP_CTRL_PORT=%1\nDB_CONNECTION_TIMEOUT=1\n")
                      .arg(port)
                      .toUtf8());
        ini.close();
        const QString name
            = QStringLiteral("OvikAppSvr_end_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(signal).arg(then);
        const QString path = QDir(QDir::tempPath()).filePath(name);
        QProcess svr;
        svr.setProcessChannelMode(QProcess::ForwardedChannels);
        svr.start(QCoreApplication::applicationDirPath() + QStringLiteral("/OvikAppSvr"),
                  {QStringLiteral("--ini"), ini.fileName(), QStringLiteral("--pipe"), name});
        QVERIFY(svr.waitForStarted(60000));
        QLocalSocket control;
        QTRY_VERIFY_WITH_TIMEOUT((control.connectToServer(name), control.waitForConnected(200)), 60000);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 077), 0);
        if (signal) {
            QCOMPARE(::kill(pid_t(svr.processId()), signal), 0);
        } else {
            AppServerPipe::TRequest req;
            req.Id = QStringLiteral("1");
            req.Fields.insert(QStringLiteral("Command"), QLatin1String(AppServerPipe::CmdAppClose));
            control.write(AppServerPipe::EncodeRequest(req));
            control.flush();
            // Once it has answered, it is ending.
            QTRY_VERIFY_WITH_TIMEOUT(control.bytesAvailable() > 0 || control.waitForReadyRead(100), 60000);
        }
        if (then)
            ::kill(pid_t(svr.processId()), then); // it may have ended already
        QVERIFY(svr.waitForFinished(60000));
        QCOMPARE(svr.exitStatus(), QProcess::NormalExit);
        QCOMPARE(svr.exitCode(), 0);
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    }

    // Two servers started at one moment on one pipe (two consoles of one account
    // logging in together): exactly one takes the pipe, the other says another one
    // serves it, round after round (each round a pipe of its own).
    void twoServersAtOnceOneServes()
    {
        TDBInfo none;
        none.DBType = dtMariaDB;
        none.Server = QStringLiteral("127.0.0.1");
        none.Port = QStringLiteral("1"); // nothing listens there
        for (int round = 0; round < 20; ++round) {
            const QString name
                = QStringLiteral("OvikAppSvr_once_%1_%2").arg(QCoreApplication::applicationPid()).arg(round);
            QSemaphore made, go, tried, finish;
            QMutex lock;
            QStringList served, refused;
            auto run = [&] {
                TOvikAppServer server(TDBConnectionFactory(none, 1));
                made.release();
                go.acquire();
                QString error;
                const bool ok = server.Start(0, name, &error);
                {
                    const QMutexLocker locked(&lock);
                    (ok ? served : refused) << error;
                }
                tried.release();
                finish.acquire(); // what each took is held until both have tried
            };
            std::unique_ptr<QThread> a(QThread::create(run)), b(QThread::create(run));
            a->start();
            b->start();
            QVERIFY(made.tryAcquire(2, 60000));
            go.release(2);
            QVERIFY(tried.tryAcquire(2, 60000));
            finish.release(2);
            QVERIFY(a->wait(60000));
            QVERIFY(b->wait(60000));
            QCOMPARE(served.size(), 1);
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused.first().contains(QLatin1String("already serves")), qPrintable(refused.first()));
            QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(name)));
            QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"))));
        }
    }

    // A pipe name of any length is served: the settings' name and the two a console
    // falls back on (its folder's, "-" and 12 hex digits; its run's, "-" and its
    // process) each fit a local socket, stay three pipes, and a server takes each.
    void longPipeNamesAreServed_data()
    {
        QTest::addColumn<int>("length");
        for (int length : {40, 88, 89, 101, 102, 120, 300})
            QTest::addRow("%d characters", length) << length;
    }
    void longPipeNamesAreServed()
    {
        QFETCH(int, length);
        TDBInfo none;
        none.DBType = dtMariaDB;
        none.Server = QStringLiteral("127.0.0.1");
        none.Port = QStringLiteral("1"); // nothing listens there
        const QString name = QStringLiteral("OvikAppSvr_long_%1_").arg(QCoreApplication::applicationPid())
                                 .leftJustified(length, QLatin1Char('n'), true);
        const QStringList pipes{AppServerPipe::FitName(name), AppServerPipe::FitName(name + "-0123456789ab"),
                                AppServerPipe::FitName(name + "-4242")};
        if (length <= 88)
            QCOMPARE(pipes.first(), name);
        QCOMPARE(QSet<QString>(pipes.begin(), pipes.end()).size(), 3);
        std::vector<std::unique_ptr<TOvikAppServer>> servers;
        for (const QString &pipe : pipes) {
            QCOMPARE(AppServerPipe::FitName(pipe), pipe); // a fitted name stays as it is
            QVERIFY2(pipe.startsWith(name.left(30)), qPrintable(pipe));
            servers.push_back(std::make_unique<TOvikAppServer>(TDBConnectionFactory(none, 1)));
            QString error;
            QVERIFY2(servers.back()->Start(0, pipe, &error), qPrintable(pipe + ": " + error));
            QLocalSocket probe;
            probe.connectToServer(pipe);
            QVERIFY2(probe.waitForConnected(10000), qPrintable(pipe));
        }
    }

    // The pipe is served on a thread of its own: "Console" is answered while a
    // statement of the layer services waits for the database (a table another
    // session holds locked), before that statement's answer comes.
    void pipeAnsweredWhileAStatementWaits()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty())
            QSKIP("mariadbd is not installed");
        PrivateDb db;
        QVERIFY2(db.Create(), "private MariaDB");
        QSqlDatabase admin = db.AdminConnection(QStringLiteral("locker"));
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        {
            QSqlQuery q(admin);
            for (const char *sql :
                 {"CREATE DATABASE hard",
                  "CREATE TABLE hard.SCS_M_NODE (NODE_ID VARCHAR(10) PRIMARY KEY, NODE_LAT DOUBLE, NODE_LNG DOUBLE)",
                  "CREATE TABLE hard.SCS_M_INTLC (INT_LCNO SMALLINT PRIMARY KEY, NODE_ID VARCHAR(10))",
                  "INSERT INTO hard.SCS_M_NODE VALUES ('N1', 37.5, 127.0)",
                  "INSERT INTO hard.SCS_M_INTLC VALUES (7, 'N1')",
                  "GRANT SELECT, INSERT, UPDATE, DELETE ON hard.* TO 'scs'@'127.0.0.1'"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        quint16 port = 0;
        {
            QTcpServer free;
            QVERIFY(free.listen(QHostAddress::LocalHost, 0));
            port = free.serverPort();
        }
        QFile ini(dir.filePath(QStringLiteral("signal-console.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[DBMS]\nDBMS_TYPE=MARIADB\n[MARIADB]\nSERVER=127.0.0.1\nPORT=%1\nDBNAME=hard\n"
                                 "USER_ID=scs\nUSER_PW=scs\n[COM-ENV]\nAPP_CTRL_PORT=%2\nDB_CONNECTION_TIMEOUT=2\n")
                      .arg(db.Port())
                      .arg(port)
                      .toUtf8());
        ini.close();
        const QString name = QStringLiteral("OvikAppSvr_waiting_%1").arg(QCoreApplication::applicationPid());
        QProcess svr;
        svr.setProcessChannelMode(QProcess::ForwardedChannels);
        svr.start(QCoreApplication::applicationDirPath() + QStringLiteral("/OvikAppSvr"),
                  {QStringLiteral("--ini"), ini.fileName(), QStringLiteral("--pipe"), name, QStringLiteral("--console"),
                   QStringLiteral("the console")});
        QVERIFY(svr.waitForStarted(60000));
        struct TEnd
        {
            QProcess &P;
            ~TEnd()
            {
                P.terminate();
                if (!P.waitForFinished(60000))
                    P.kill();
            }
        } end{svr};
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(name);
                return probe.waitForConnected(200);
            }(),
            60000);
        // The pipe is served before the port is opened: wait for the port too.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(200);
            }(),
            60000);
        {
            RawClient warm;
            QVERIFY(warm.Open(port));
            warm.Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
            QVERIFY(warm.WaitFor("]}", 60000));
            QCOMPARE(ListOf(warm.received), QStringLiteral("{\"list\":[7]}"));
        }

        QSqlQuery lock(admin);
        QVERIFY2(lock.exec(QStringLiteral("LOCK TABLES hard.SCS_M_NODE WRITE")), qPrintable(lock.lastError().text()));
        RawClient layers;
        QVERIFY(layers.Open(port));
        layers.Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
        // The service's statement waits for the table.
        auto waiting = [&] {
            QSqlQuery q(admin);
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = 'scs'"
                                         " AND STATE LIKE '%lock%'"))
                && q.next() && q.value(0).toInt() > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 60000);

        QLocalSocket pipe;
        pipe.connectToServer(name);
        QVERIFY(pipe.waitForConnected(60000));
        AppServerPipe::TRequest req;
        req.Id = QStringLiteral("1");
        req.Fields.insert(QStringLiteral("Command"), QLatin1String(AppServerPipe::CmdConsole));
        pipe.write(AppServerPipe::EncodeRequest(req));
        QVERIFY(pipe.waitForBytesWritten(60000));
        QByteArray line;
        while (!line.contains('\n') && pipe.waitForReadyRead(60000))
            line += pipe.readAll();
        // Nothing of the layers' answer has come yet.
        char c = 0;
        const ssize_t layerBytes = ::recv(int(layers.socket.socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT);
        const bool stillWaiting = layers.received.isEmpty() && layerBytes <= 0;
        QVERIFY(lock.exec(QStringLiteral("UNLOCK TABLES")));
        AppServerPipe::TReply reply;
        QVERIFY2(AppServerPipe::DecodeReply(line.left(line.indexOf('\n')), &reply), line.constData());
        QCOMPARE(reply.Text, QStringLiteral("the console"));
        QVERIFY(stillWaiting);
        QVERIFY(layers.WaitFor("]}", 60000));
    }

    // The database stops answering under a running server: the request that meets
    // it is answered (the empty list) within the statement time-out, those after it at
    // once while the database is left alone, and once it goes on the answers carry
    // its data again.
    void pausedDatabase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty())
            QSKIP("mariadbd is not installed");
        PrivateDb db;
        QVERIFY2(db.Create(), "private MariaDB");
        {
            QSqlDatabase c = db.AdminConnection(QStringLiteral("setup"));
            QVERIFY2(c.open(), qPrintable(c.lastError().text()));
            QSqlQuery q(c);
            for (const char *sql : {"CREATE DATABASE hard",
                                    "CREATE TABLE hard.SCS_M_NODE (NODE_ID VARCHAR(10) PRIMARY KEY, NODE_LAT DOUBLE, NODE_LNG DOUBLE)",
                                    "CREATE TABLE hard.SCS_M_INTLC (INT_LCNO SMALLINT PRIMARY KEY, NODE_ID VARCHAR(10))",
                                    "INSERT INTO hard.SCS_M_NODE VALUES ('N1', 37.5, 127.0)",
                                    "INSERT INTO hard.SCS_M_INTLC VALUES (7, 'N1')",
                                    "GRANT SELECT, INSERT, UPDATE, DELETE ON hard.* TO 'scs'@'127.0.0.1'"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        const TDBConnectionFactory factory(db.Info(), 2);
        TOvikAppServer svr(factory);
        QString error;
        QVERIFY2(svr.Start(0, QStringLiteral("OvikAppSvr_paused_%1").arg(QCoreApplication::applicationPid()), &error),
                 qPrintable(error));
        auto ask = [&](qint64 *ms) {
            QElapsedTimer t;
            t.start();
            RawClient c;
            c.Open(svr.Port());
            c.Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
            c.WaitFor("]}", 60000);
            *ms = t.elapsed();
            return ListOf(c.received);
        };
        qint64 ms = 0;
        QCOMPARE(ask(&ms), QStringLiteral("{\"list\":[7]}"));
        QVERIFY(db.SignalFirst(SIGSTOP));
        const QString paused = ask(&ms);
        const qint64 first = ms;
        const QString again = ask(&ms);
        QVERIFY(db.SignalFirst(SIGCONT));
        QCOMPARE(paused, QStringLiteral("{\"list\":[]}"));
        // The service's own waits on the paused database: its statement time-out and,
        // for the statement tried once more on a new connection, its connect time-out.
        const qint64 serviceWaitMs = qint64(factory.StatementTimeoutSeconds() + factory.TimeoutSecondsForTest()) * 1000;
        // Twice those waits tells an answer within them from a request left hanging
        // (the ask gives up after a minute), however loaded the machine.
        QVERIFY2(first < 2 * serviceWaitMs, qPrintable(QString::number(first)));
        QCOMPARE(again, QStringLiteral("{\"list\":[]}"));
        // Asked again within the rest (TOvikAppServer::DbRestMs), the service answers
        // without a statement: half its statement time-out tells that from a second
        // wait on the database, far above the answer's own work on any machine.
        QVERIFY2(ms < qint64(factory.StatementTimeoutSeconds()) * 1000 / 2, qPrintable(QString::number(ms)));
        QTRY_COMPARE_WITH_TIMEOUT(ask(&ms), QStringLiteral("{\"list\":[7]}"), 60000);
    }

    // The database is restarted under a running server and a worker thread's own
    // connection: the first request after its return answers with data.
    void databaseRestart()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty())
            QSKIP("mariadbd is not installed");
        PrivateDb db;
        QVERIFY2(db.Create(), "private MariaDB");
        {
            QSqlDatabase c = db.AdminConnection(QStringLiteral("setup"));
            QVERIFY2(c.open(), qPrintable(c.lastError().text()));
            QSqlQuery q(c);
            for (const char *sql : {"CREATE DATABASE hard",
                                    "CREATE TABLE hard.SCS_M_NODE (NODE_ID VARCHAR(10) PRIMARY KEY, NODE_LAT DOUBLE, NODE_LNG DOUBLE)",
                                    "CREATE TABLE hard.SCS_M_INTLC (INT_LCNO SMALLINT PRIMARY KEY, NODE_ID VARCHAR(10))",
                                    "INSERT INTO hard.SCS_M_NODE VALUES ('N1', 37.5, 127.0), ('N2', 37.6, 127.1)",
                                    "INSERT INTO hard.SCS_M_INTLC VALUES (7, 'N1'), (9, 'N2')",
                                    "GRANT SELECT, INSERT, UPDATE, DELETE ON hard.* TO 'scs'@'127.0.0.1'"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));

        const TDBConnectionFactory factory(db.Info(), 2);
        TOvikAppServer svr(factory);
        const QString pipeName = QStringLiteral("OvikAppSvr_restart_%1").arg(QCoreApplication::applicationPid());
        QString error;
        QVERIFY2(svr.Start(0, pipeName, &error), qPrintable(error));
        const QString full = QStringLiteral("{\"list\":[7,9]}");
        auto ask = [&] {
            RawClient c;
            c.Open(svr.Port());
            c.Send(Get("/datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)));
            c.WaitFor("]}", 60000);
            return ListOf(c.received);
        };
        // A worker thread keeps its own connection and reads on it when asked.
        QThread worker;
        worker.start();
        QObject ctx;
        ctx.moveToThread(&worker);
        std::unique_ptr<TThreadConnection> con;
        // Ends the worker however the test ends.
        struct WorkerEnd
        {
            QThread &worker;
            QObject &ctx;
            std::unique_ptr<TThreadConnection> &con;
            ~WorkerEnd()
            {
                QThread *self = QThread::currentThread();
                QMetaObject::invokeMethod(&ctx, [&] {
                    con.reset();
                    ctx.moveToThread(self);
                }, Qt::BlockingQueuedConnection);
                worker.quit();
                worker.wait();
            }
        } end{worker, ctx, con};
        auto workerCount = [&] {
            int count = -1;
            QMetaObject::invokeMethod(&ctx, [&] {
                if (!con)
                    con = std::make_unique<TThreadConnection>(factory, QStringLiteral("TTestWorker"));
                QString e;
                con->RunReading([&](QSqlDatabase &d, QSqlError *err) {
                    QSqlQuery q(d);
                    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTLC")) || !q.next()) {
                        *err = q.lastError();
                        return false;
                    }
                    count = q.value(0).toInt();
                    return true;
                }, &e);
            }, Qt::BlockingQueuedConnection);
            return count;
        };

        QCOMPARE(ask(), full);
        QCOMPARE(workerCount(), 2);

        // Restarted while nobody asked: the kept connections are stale.
        QVERIFY(db.StopFirst());
        QVERIFY2(db.Start(), "restart on the same port");
        QCOMPARE(ask(), full);
        QCOMPARE(workerCount(), 2);

        // Down while asked (empty answers, no hang), then back.
        db.Stop();
        QCOMPARE(ask(), QStringLiteral("{\"list\":[]}"));
        QCOMPARE(workerCount(), -1);
        QVERIFY2(db.Start(), "second restart");
        QCOMPARE(ask(), full);
        QCOMPARE(workerCount(), 2);

    }
};

// The other local client of pageServedUnderReconnectChurn: keeps `held` connections
// open, each with half a request, opens a new one (and closes its oldest) `perSecond`
// times a second, opens again whatever the server closed, until its standard input
// brings a byte or closes.
static int Churn(quint16 port, int held, int perSecond)
{
    const QByteArray half = "GET /datasnap/rest/TServerMethods/LCList/ HTTP/1.1\r\nHost: 1";
    auto open = [&]() -> int {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        (void)!::write(fd, half.constData(), size_t(half.size()));
        return fd;
    };
    std::deque<int> fds;
    while (int(fds.size()) < held) {
        const int fd = open();
        if (fd < 0)
            return 2;
        fds.push_back(fd);
    }
    (void)!::write(1, "held\n", 5);
    const qint64 stepNs = 1000000000LL / qMax(1, perSecond);
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0)
            break;
        // Closed by the server: open again.
        for (int &fd : fds) {
            pollfd p{fd, POLLIN, 0};
            char c;
            if (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) {
                ::close(fd);
                fd = open();
            }
        }
        // One more reconnect.
        if (clock.nsecsElapsed() >= next) {
            next += stepNs;
            if (!fds.empty()) {
                if (fds.front() >= 0)
                    ::close(fds.front());
                fds.pop_front();
            }
            fds.push_back(open());
        }
        ::usleep(500);
    }
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
    return 0;
}

// The other local client of pageServedBesideBusyClients: `count` connections, each
// sending a whole request as soon as the answer to its last one is in, opened again
// whenever the server closes one, until its standard input brings a byte or closes.
// Its requests carry `headers` as well (the pages' origin, a key of its own).
static int Busy(quint16 port, int count, const QByteArray &headers)
{
    const QByteArray request = "GET /datasnap/rest/TServerMethods/LCList/" + QByteArray(kBox)
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    struct TConn
    {
        int Fd = -1;
        QByteArray In;
        bool Answered = false;
    };
    auto open = [&](TConn &c) {
        if (c.Fd >= 0)
            ::close(c.Fd);
        c.In.clear();
        c.Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (c.Fd < 0 || ::connect(c.Fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            if (c.Fd >= 0)
                ::close(c.Fd);
            c.Fd = -1;
            return;
        }
        (void)!::write(c.Fd, request.constData(), size_t(request.size()));
    };
    std::vector<TConn> conns(size_t(qMax(1, count)));
    for (TConn &c : conns)
        open(c);
    bool told = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0)
            break;
        std::vector<pollfd> fds;
        for (const TConn &c : conns)
            fds.push_back(pollfd{c.Fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), 5) <= 0)
            continue;
        for (size_t i = 0; i < conns.size(); ++i) {
            TConn &c = conns[i];
            if (c.Fd < 0) {
                open(c);
                continue;
            }
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(c.Fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                open(c); // closed by the server: at once again
                continue;
            }
            c.In.append(buffer, n);
            // One whole answer (its body ends the JSON): the next request at once.
            while (c.In.contains("]}\"}")) {
                c.In.remove(0, c.In.indexOf("]}\"}") + 4);
                c.Answered = true;
                (void)!::write(c.Fd, request.constData(), size_t(request.size()));
            }
        }
        if (!told && std::all_of(conns.begin(), conns.end(), [](const TConn &c) { return c.Answered; })) {
            told = true;
            (void)!::write(1, "busy\n", 5);
        }
    }
    for (const TConn &c : conns)
        if (c.Fd >= 0)
            ::close(c.Fd);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--churn") == 0)
        return Churn(quint16(atoi(argv[2])), atoi(argv[3]), atoi(argv[4]));
    if (argc == 5 && qstrcmp(argv[1], "--busy") == 0)
        return Busy(quint16(atoi(argv[2])), atoi(argv[3]), QByteArray(argv[4]).replace("\\n", "\r\n"));
#ifdef QT_GUI_LIB
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    TestAppSvrHardening test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appsvr_hardening.moc"

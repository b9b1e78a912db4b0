// The application server as the console starts it holds nothing the console opened:
// its /proc/<pid>/fd lists none of the console's files, sockets or pipes (the test
// holds a file and a socket opened without close-on-exec, and a database
// connection); and when the console is killed, its database session ends although
// the server it started lives on.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "AppServerTestSupport.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "mainwindow/AppServerClientUnit.h"

namespace {

const char *const kDb = "appsvr_descriptors";
using AppServerTest::FreePort;
using AppServerTest::SendWhenUp;

// What each descriptor of a process from 3 on stands for ("socket:[n]", a path, ...).
QStringList Descriptors(qint64 pid)
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name.toInt() < 3)
            continue;
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target);
        if (n > 0)
            targets << QString::fromUtf8(target, int(n));
    }
    return targets;
}

// The console's descriptors the process holds too: sockets, pipes and files are one
// object each, so the same target means an inherited descriptor (devices such as
// /dev/null and anonymous inodes are opened by everyone and are left out).
QStringList Shared(qint64 pid)
{
    const QStringList own = Descriptors(QCoreApplication::applicationPid());
    const QSet<QString> mine(own.begin(), own.end());
    QStringList shared;
    for (const QString &t : Descriptors(pid))
        if (mine.contains(t) && !t.startsWith(QLatin1String("/dev/")) && !t.startsWith(QLatin1String("anon_inode:")))
            shared << t;
    return shared;
}

QString WriteIni(const QTemporaryDir &dir)
{
    const QString ini = dir.filePath(QStringLiteral("signal-console.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write((TestConsole::DbSettings(QString::fromLatin1(kDb)) +
             QStringLiteral("[COM-ENV]\nAPP_CTRL_PORT=%1\n").arg(FreePort()) + TestConsole::SlowMachineTimeout())
                .toUtf8());
    return ini;
}

// The console stand-in of the second case: a database session, then the server
// started as the console starts it; prints "<session> <server pid>" and waits to be killed.
int ConsoleStandIn(const QString &ini, const QString &pipe)
{
    QSqlDatabase db = TestDb::open(QString::fromLatin1(kDb), QStringLiteral("console"));
    QSqlQuery q(db);
    if (!db.isOpen() || !q.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !q.next())
        return 2;
    const qint64 session = q.value(0).toLongLong();
    qint64 pid = 0;
    if (!TAppServerClient::StartIfPresent(QCoreApplication::applicationDirPath(),
                                          TAppServerClient::ArgumentsFor(ini, pipe), &pid))
        return 3;
    printf("%lld %lld\n", session, pid);
    fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

bool SessionOpen(QSqlDatabase db, qint64 session)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = %1").arg(session)) &&
           q.next();
}

} // namespace

class TstAppSvrDescriptors : public QObject
{
    Q_OBJECT
    QSqlDatabase FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(QString::fromLatin1(kDb), false));
        FDb = TestDb::open(QString::fromLatin1(kDb));
        QVERIFY(FDb.isOpen());
        QVERIFY2(QFileInfo::exists(TAppServerClient::ExecutablePath(QCoreApplication::applicationDirPath())),
                 "OvikAppSvr is built beside the tests");
    }

    void serverHoldsNothingOfTheConsole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file and a listening socket opened the plain way, inheritable.
        const QByteArray held = QFile::encodeName(dir.filePath(QStringLiteral("console.log")));
        const int file = ::open(held.constData(), O_CREAT | O_RDWR, 0600);
        QVERIFY(file >= 0);
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(sock, 1), 0);
        QVERIFY((::fcntl(file, F_GETFD) & FD_CLOEXEC) == 0);
        const QString heldPath = QFileInfo(QString::fromUtf8(held)).canonicalFilePath();
        QVERIFY(Descriptors(QCoreApplication::applicationPid()).contains(heldPath));

        // The probe sees an inherited descriptor: a plain detached start hands them on.
        qint64 sleeper = 0;
        QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, QString(), &sleeper));
        QTRY_VERIFY_WITH_TIMEOUT(Shared(sleeper).contains(heldPath), 30000);
        ::kill(pid_t(sleeper), SIGKILL);

        const QString ini = WriteIni(dir);
        QVERIFY(!ini.isEmpty());
        const QString pipe = QStringLiteral("OvikAppSvr_fd_%1").arg(QCoreApplication::applicationPid());
        qint64 pid = 0;
        QVERIFY(TAppServerClient::StartIfPresent(QCoreApplication::applicationDirPath(),
                                                 TAppServerClient::ArgumentsFor(ini, pipe), &pid));
        QVERIFY(pid > 0);
        const TAppServerResult up = SendWhenUp(QStringLiteral("Reconnect"), pipe);
        QVERIFY(up.Connected);
        QVERIFY2(up.Ok(), qPrintable(up.Text)); // it opened its own database session
        QVERIFY(!Descriptors(pid).isEmpty());
        QCOMPARE(Shared(pid), QStringList());
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(),
                 QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());

        QVERIFY(SendWhenUp(QStringLiteral("AppClose"), pipe).Ok());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 60000);
        ::close(sock);
        ::close(file);
    }

    // The console is killed while the server it started runs: its session ends.
    void databaseSessionEndsWithTheConsole()
    {
        QTemporaryDir dir;
        const QString ini = WriteIni(dir);
        QVERIFY(!ini.isEmpty());
        const QString pipe = QStringLiteral("OvikAppSvr_kill_%1").arg(QCoreApplication::applicationPid());
        QProcess console;
        console.setProcessChannelMode(QProcess::SeparateChannels);
        console.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--console"), ini, pipe});
        QVERIFY(console.waitForStarted(60000));
        QTRY_VERIFY_WITH_TIMEOUT(console.canReadLine() || console.state() == QProcess::NotRunning, 30000);
        const QStringList line = QString::fromLatin1(console.readLine()).trimmed().split(' ');
        QCOMPARE(line.size(), 2);
        const qint64 session = line[0].toLongLong();
        const qint64 server = line[1].toLongLong();
        QVERIFY(session > 0 && server > 0);
        QVERIFY(SendWhenUp(QStringLiteral("Reconnect"), pipe).Ok());
        QVERIFY(SessionOpen(FDb, session));

        console.kill();
        QVERIFY(console.waitForFinished(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!SessionOpen(FDb, session), 60000);
        // The server lives on and answers.
        QVERIFY(QFileInfo::exists(QStringLiteral("/proc/%1").arg(server)));
        QVERIFY(SendWhenUp(QStringLiteral("AppClose"), pipe).Ok());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(server)), 60000);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--console") == 0) {
        QCoreApplication app(argc, argv);
        return ConsoleStandIn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TstAppSvrDescriptors test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appsvr_descriptors.moc"

// The console ended by a signal (a logout, a shutdown, a window manager, Ctrl+C) runs
// its shutdown without the closing question: the logout row is written, the settings
// are saved, the layer service it started gets "AppClose", and nothing of it stays
// behind - no process it started (browser processes, the layer service), no socket.
// A modal window open at that moment gives way. A start that finds a layer service
// left by an earlier run ends it and starts its own. The console is the program's own start sequence in a process of
// its own (this program with --console), logged in as "admin" through its login dialog, with the real main window, map
// page and layer service.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "AppServerTestSupport.h"
#include "MainWindowTestEnv.h"
#include "TestDb.h"
#include "core/login/untLogin.h"
#include "core/login/untStartup.h"
#include "mainwindow/AppServerClientUnit.h"
#include "mainwindow/untMain.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const char *const kDb = "tst_console_signals";

using AppServerTest::FreePort;

// The process listening on a local socket (0: nobody answers).
qint64 ServerOf(const QString &pipe)
{
    QLocalSocket s;
    s.connectToServer(pipe);
    if (!s.waitForConnected(200))
        return 0;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool ok = ::getsockopt(int(s.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    s.abort();
    return ok ? peer.pid : 0;
}

// Parent and state of a process (state 0: no such process).
struct TProc
{
    qint64 Parent = 0;
    char State = 0;
    QString Name;
};
TProc ProcOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll();
    const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
    if (open < 0 || close < 0 || close + 2 >= text.size())
        return {};
    const QList<QByteArray> rest = text.mid(close + 2).split(' ');
    return {rest.value(1).toLongLong(), rest.value(0).isEmpty() ? char(0) : rest.value(0).at(0),
            QString::fromLocal8Bit(text.mid(open + 1, close - open - 1))};
}

bool Alive(qint64 pid)
{
    const char state = ProcOf(pid).State;
    return state != 0 && state != 'Z' && state != 'X';
}

// Every live process below `root`.
QList<qint64> Descendants(qint64 root)
{
    QMap<qint64, qint64> parents;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (ok && Alive(pid))
            parents.insert(pid, ProcOf(pid).Parent);
    }
    QList<qint64> out;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        for (qint64 p = it.value(); p > 1; p = parents.value(p, 0))
            if (p == root) {
                out << it.key();
                break;
            }
    return out;
}

QString Describe(const QList<qint64> &pids)
{
    QStringList out;
    for (qint64 pid : pids)
        out << QStringLiteral("%1 %2").arg(pid).arg(ProcOf(pid).Name);
    return out.join(QStringLiteral(", "));
}

int LogoutRows(QSqlDatabase db)
{
    return MainTest::Scalar(db,
                            "SELECT COUNT(*) FROM SCS_L_USERCONTROL WHERE USER_ID = 'admin' AND CTL_CODE = 160 "
                            "AND CTL_VALUE = 1");
}

// --- the console's side (this program with --console) ------------------------------

// Logs in as "admin" through the login dialog when it shows, then says "shown" on
// standard output once the main window is.
void LogInWhenAsked()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            auto *timer = new QTimer(qApp);
            QObject::connect(timer, &QTimer::timeout, timer, [timer] {
                static bool loggedIn = false;
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *login = qobject_cast<TfrmLogin *>(w); login && login->isVisible() && !loggedIn) {
                        loggedIn = true;
                        login->UserIdEditForTest()->setText(QStringLiteral("admin"));
                        login->PasswordEditForTest()->setText(QStringLiteral("admin1234"));
                        login->btnLoginClick();
                        return;
                    }
                    if (w->inherits("TfrmMain") && w->isVisible()) {
                        timer->stop();
                        // A modal window of the main window is open when the signal comes.
                        if (qEnvironmentVariableIsSet("TST_MODAL_OPEN")) {
                            QTimer::singleShot(0, w, [w] {
                                QDialog dialog(w);
                                dialog.setWindowTitle(QStringLiteral("modal"));
                                QTimer::singleShot(0, &dialog, [] { (void)!::write(1, "shown\n", 6); });
                                dialog.exec();
                            });
                            return;
                        }
                        (void)!::write(1, "shown\n", 6);
                        return;
                    }
                }
            });
            timer->start(100);
        },
        Qt::QueuedConnection);
}

int RunTheConsole(char *program)
{
    InitMapViewRuntime();
    RegisterMainWindow();
    qAddPreRoutine(LogInWhenAsked);
    int argc = 1;
    char *argv[] = {program, nullptr};
    return RunConsole(argc, argv);
}

} // namespace

class TstConsoleSignals : public QObject
{
    Q_OBJECT
    QSqlDatabase db;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        db = TestDb::open(kDb);
        QVERIFY(db.isOpen());
        QVERIFY2(QFileInfo::exists(TAppServerClient::ExecutablePath(QCoreApplication::applicationDirPath())),
                 "OvikAppSvr is built beside the tests");
        // What the console leaves behind when it ends comes to this program.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void endedBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("leftover"); // a layer service of an earlier run serves the pipe
        QTest::addColumn<bool>("modal"); // a modal window of the main window is open
        QTest::newRow("SIGTERM, beside a leftover layer service") << int(SIGTERM) << true << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false << false;
        QTest::newRow("SIGTERM, a modal window open") << int(SIGTERM) << false << true;
    }
    void endedBySignal()
    {
        QFETCH(int, signal);
        QFETCH(bool, leftover);
        QFETCH(bool, modal);
        const QString pipe = QStringLiteral("OvikAppSvr_signals_%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(signal)
                                 .arg(modal ? 1 : 0);
        MainTest::ConsoleFolder folder(kDb,
                                       QStringLiteral("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=9\nRC_MNTR_PERIOD=60\n"
                                                      "APP_CTRL_PORT=%1\nAPP_PIPE_NAME=%2\n")
                                           .arg(FreePort())
                                           .arg(pipe));
        // The console here is this program: its settings file bears the program's name.
        const QString ini
            = folder.dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini");
        QVERIFY(QFile::rename(folder.ini(), ini));
        const QString bin = QCoreApplication::applicationDirPath();
        QVERIFY(QFile::link(bin + "/html", folder.dir.filePath("html")));
        // The demo city's password key, its owner's only as the console requires.
        const QString key = folder.dir.filePath("demo.key");
        QVERIFY(QFile::copy(TestDb::sourceDir() + "/db/mariadb/demo.key", key));
        QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
        // Whatever fails, nothing started here outlives the case (it would hold the
        // output of the test run open).
        struct TEndAll
        {
            ~TEndAll()
            {
                for (qint64 pid : Descendants(QCoreApplication::applicationPid()))
                    ::kill(pid_t(pid), SIGKILL);
            }
        } endAll;
        QVERIFY(QFile::link(TAppServerClient::ExecutablePath(bin), TAppServerClient::ExecutablePath(folder.path())));

        qint64 earlier = 0;
        if (leftover) {
            QVERIFY(TAppServerClient::StartIfPresent(bin, TAppServerClient::ArgumentsFor(ini, pipe), &earlier));
            QTRY_COMPARE_WITH_TIMEOUT(ServerOf(pipe), earlier, 30000);
        }
        const int logouts = LogoutRows(db);

        QProcess console;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SC_APP_DIR", folder.path());
        env.insert("SC_PASSWORD_KEY_FILE", key);
        if (modal)
            env.insert("TST_MODAL_OPEN", "1");
        env.insert("SC_MSGDLG_LOG", folder.dir.filePath("boxes.log")); // a question would be answered No
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--console")});
        QVERIFY(console.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(console.canReadLine() || console.state() == QProcess::NotRunning, 120000);
        QCOMPARE(console.readLine().trimmed(), QByteArray("shown"));

        // Its own layer service serves the pipe; the browser's processes run.
        qint64 server = 0;
        QTRY_VERIFY_WITH_TIMEOUT((server = ServerOf(pipe)) != 0 && server != earlier, 30000);
        if (leftover)
            QTRY_VERIFY_WITH_TIMEOUT(!Alive(earlier), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!Descendants(console.processId()).isEmpty(), 60000);
        QTest::qWait(500);
        const QList<qint64> started = Descendants(console.processId()) << server;

        QCOMPARE(::kill(pid_t(console.processId()), signal), 0);
        QVERIFY(console.waitForFinished(60000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);

        // Nothing of it runs; what it started would have come to this program.
        QElapsedTimer t;
        t.start();
        auto running = [&] {
            QList<qint64> out;
            for (qint64 pid : started)
                if (Alive(pid))
                    out << pid;
            for (qint64 pid : Descendants(QCoreApplication::applicationPid()))
                if (!out.contains(pid))
                    out << pid;
            return out;
        };
        while (!running().isEmpty() && t.elapsed() < 15000)
            QTest::qWait(100);
        QVERIFY2(running().isEmpty(), qPrintable(Describe(running())));
        // No socket: the layer service's pipe and the console's own channel are gone.
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(pipe)));
        QCOMPARE(ServerOf(pipe), 0);
        const QString channel = InstanceServerName(folder.path());
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(channel)));
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(channel + ".lock")));
        // The shutdown ran: the logout row and the window's settings, and no question.
        QCOMPARE(LogoutRows(db), logouts + 1);
        QFile settings(ini);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(settings.readAll());
        QVERIFY2(written.contains("[FORM]"), qPrintable(written));
        QFile boxes(folder.dir.filePath("boxes.log"));
        const QString logged = boxes.open(QIODevice::ReadOnly) ? QString::fromUtf8(boxes.readAll()) : QString();
        QVERIFY2(!logged.contains(QStringLiteral("종료하시겠습니까")), qPrintable(logged));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--console") == 0)
        return RunTheConsole(argv[0]);
    QCoreApplication app(argc, argv);
    TstConsoleSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_console_signals.moc"

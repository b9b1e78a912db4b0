// The console ended by a signal (a logout, a shutdown, a window manager, Ctrl+C) runs
// its shutdown without the closing question: the logout row is written, the settings
// are saved, the layer service it started gets "AppClose", and nothing of it stays
// behind - no process it started (browser processes, the layer service), no socket.
// A modal window open at that moment gives way, and a second signal during the
// shutdown (a session manager's SIGTERM, then SIGHUP) changes nothing. A start that
// finds a layer service left by an earlier run ends it and starts its own; a console
// started beside another one (another program folder, the same settings) leaves the
// other's layer service alone, and its pages keep their layers after it closed: also
// when both log in at the same moment, and when the first one's service is stopped
// for a while as the second starts, whichever of them ends first. The
// key of the pages stands in no process's environment or command line. The console
// is the program's own start sequence in a process of its own (this program with
// --console), logged in as "admin" through its login dialog, with the real main
// window, map page and layer service.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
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
#include "core/db/LookupAside.h"
#include "core/db/untDM.h"
#include "core/login/untLogin.h"
#include "core/services/Quorval.h"
#include "core/login/untStartup.h"
#include "mainwindow/AppServerClientUnit.h"
#include "mainwindow/untMain.h"
#include "foundation/WorkerThreads.h"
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

// Asked "layers" on standard input, the main window's map page asks its layer service
// for the nodes of its view as it does when the map moves, and says "layers answered"
// or "layers failed" on standard output.
void AnswerLayerProbes()
{
    auto *input = new QSocketNotifier(0, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, qApp, [input] {
        char c = 0;
        if (::read(0, &c, 1) != 1) {
            input->setEnabled(false);
            return;
        }
        if (c != '\n')
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<TfrmMain *>(w);
            if (!main || !main->MapViewControllerForTest())
                continue;
            TMapViewController *page = main->MapViewControllerForTest();
            // A busy machine may keep the page from answering a script for a while: a
            // script that got no answer (an invalid result) is asked again, and only
            // the page's own "answered" or "failed" ends the wait.
            (void)QTest::qWaitFor(
                [page] {
                    return page
                        ->EvaluateJavaScriptForTest("typeof baseUrl === 'string' && typeof $ === 'function'", 60000)
                        .toBool();
                },
                120000);
            page->EvaluateJavaScriptForTest(
                "window.tstProbe = 'waiting'; $.ajax({ url: baseUrl + 'NodeList/' + map.getBounds().toBBoxString(),"
                " dataType: 'json', success: function() { tstProbe = 'answered'; },"
                " error: function() { tstProbe = 'failed'; } }); 1",
                60000);
            QString answer = QStringLiteral("unanswered");
            (void)QTest::qWaitFor(
                [&] {
                    const QVariant v = page->EvaluateJavaScriptForTest("window.tstProbe", 60000);
                    if (v.toString() == QLatin1String("answered") || v.toString() == QLatin1String("failed"))
                        answer = v.toString();
                    return answer != QLatin1String("unanswered");
                },
                120000);
            const QByteArray line = "layers " + answer.toUtf8() + '\n';
            (void)!::write(1, line.constData(), size_t(line.size()));
            return;
        }
    });
}

// The names of this process's threads, as the system keeps them (15 characters).
QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

// Work under way when the console is told to end (TST_WORK): told "go" on standard
// input, it starts it ("probe": the data module finds its connection lost and tries
// it again in the background; "read": a read aside) and says "working" once it runs;
// told "exit", it closes the main window as the menu's exit does (its question
// answered by SC_MSGDLG_ANSWER).
void RunWorkWhenTold(QWidget *main)
{
    auto *input = new QSocketNotifier(0, QSocketNotifier::Read, qApp);
    auto *line = new QByteArray;
    QObject::connect(input, &QSocketNotifier::activated, qApp, [input, line, main] {
        char c = 0;
        if (::read(0, &c, 1) != 1) {
            input->setEnabled(false);
            return;
        }
        if (c != '\n') {
            *line += c;
            return;
        }
        const QByteArray told = std::exchange(*line, {});
        if (told == "exit") {
            QTimer::singleShot(0, main, [main] { main->close(); });
            return;
        }
        if (told != "go")
            return;
        const QByteArray work = qgetenv("TST_WORK");
        if (work == "probe") {
            DM->WorkerFoundConnectionLost(
                QSqlError(QStringLiteral("lost"), QStringLiteral("lost"), QSqlError::ConnectionError));
            auto *running = new QTimer(qApp);
            QObject::connect(running, &QTimer::timeout, running, [running] {
                // The attempt's thread runs (as named by the console, or as Qt names a
                // thread left unnamed).
                const QStringList threads = ThreadNames();
                if (!threads.contains(QStringLiteral("DM_Probe")) && !threads.contains(QStringLiteral("QThread")))
                    return;
                running->stop();
                (void)!::write(1, "working\n", 8);
            });
            running->start(10);
        } else if (work == "read") {
            QTimer::singleShot(0, qApp, [] {
                (void)!::write(1, "working\n", 8);
                ReadAside([](QSqlDatabase db, QSqlError *e) {
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("SELECT 1")))
                        return true;
                    *e = q.lastError();
                    return false;
                });
            });
        }
    });
}

// As the application object goes, after everything else that ends with it: the
// threads of the console's own that still run (the worker threads it started, and
// any thread of this process named as Qt names an unnamed thread; the pools' threads
// are waited for by their pools as the application object goes) and the database
// connections still listed.
void SayWhatIsLeft()
{
    QStringList named;
    for (const QString &w : RunningWorkerThreads())
        named << w.left(15); // as the system keeps a thread's name
    QStringList threads;
    for (const QString &name : ThreadNames())
        if (name == QLatin1String("QThread") || named.contains(name))
            threads << name;
    const QByteArray text = "left: " + threads.join(QLatin1Char(',')).toUtf8() + " | "
        + QSqlDatabase::connectionNames().join(QLatin1Char(',')).toUtf8() + "\n";
    (void)!::write(1, text.constData(), size_t(text.size()));
}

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
                        // Consoles logging in at one moment: each says "login" when its
                        // login window shows and presses Return when told "go".
                        if (qEnvironmentVariableIsSet("TST_LOGIN_GATE")) {
                            (void)!::write(1, "login\n", 6);
                            char c = 0;
                            while (::read(0, &c, 1) == 1 && c != '\n') { }
                        }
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
                        if (qEnvironmentVariableIsSet("TST_WORK"))
                            RunWorkWhenTold(w);
                        else
                            AnswerLayerProbes();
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
    // Added first, run last of what goes with the application object.
    if (qEnvironmentVariableIsSet("TST_WORK"))
        qAddPostRoutine(SayWhatIsLeft);
    int argc = 1;
    char *argv[] = {program, nullptr};
    return RunConsole(argc, argv);
}

} // namespace

#include "../core/DbResilienceFixture.h"

// A program folder of a console: its settings file (the pipe and port of the layer
// service given), the map pages, the demo city's password key and the layer service's
// program.
struct TConsoleHome
{
    MainTest::ConsoleFolder Folder;
    QString Ini;
    QString Key;
    // `dbPort`: a server of the test's own (0: the fixture's); `extra`: more of the
    // [COM-ENV] section.
    TConsoleHome(const QString &pipe, int port, int dbPort = 0, const QString &extra = QString())
        : Folder(kDb,
                 QStringLiteral("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=9\nRC_MNTR_PERIOD=60\n"
                                "APP_CTRL_PORT=%1\nAPP_PIPE_NAME=%2\n")
                         .arg(port)
                         .arg(pipe)
                     + extra,
                 dbPort)
    { }
    // The console's language (the settings name Korean); false when not written.
    bool SetLanguage(const QString &language)
    {
        QFile f(Ini);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = f.readAll();
        f.close();
        text.replace("LANGUAGE=Korean", "LANGUAGE=" + language.toUtf8());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }
    // The message boxes the console showed (one line each: kind, title, text, caption,
    // detail).
    QStringList Boxes() const
    {
        QFile f(Folder.dir.filePath("boxes.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // False when the folder could not be made.
    bool Make()
    {
        // The console here is this program: its settings file bears the program's name.
        Ini = Folder.dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini");
        const QString bin = QCoreApplication::applicationDirPath();
        Key = Folder.dir.filePath("demo.key");
        // The demo city's password key, its owner's only as the console requires.
        return QFile::rename(Folder.ini(), Ini) && QFile::link(bin + "/html", Folder.dir.filePath("html"))
            && QFile::copy(TestDb::sourceDir() + "/db/mariadb/demo.key", Key)
            && QFile::setPermissions(Key, QFile::ReadOwner | QFile::WriteOwner)
            && QFile::link(TAppServerClient::ExecutablePath(bin), TAppServerClient::ExecutablePath(Folder.path()));
    }
    QString Path() const { return Folder.path(); }
    // Starts the console of this folder (logged in by this program's --console side);
    // true once its main window is shown.
    bool Start(QProcess &console, const QProcessEnvironment &extra = {})
    {
        return Begin(console, extra) && Shown(console);
    }
    // Starts the console; true once its process runs.
    bool Begin(QProcess &console, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SC_APP_DIR", Path());
        env.insert("SC_PASSWORD_KEY_FILE", Key);
        env.insert("SC_MSGDLG_LOG", Folder.dir.filePath("boxes.log")); // a question would be answered No
        env.insert(extra);
        // In the sanitizer build: the browser engine of this Qt frees objects of its own
        // through a type of another size when a page closes; that one check is off in
        // the console's process only (this program and the layer service keep it).
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "new_delete_type_mismatch=0");
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--console")});
        return console.waitForStarted(60000);
    }
    // The next line the console says is `line`.
    static bool Says(QProcess &console, const QByteArray &line)
    {
        (void)QTest::qWaitFor([&] { return console.canReadLine() || console.state() == QProcess::NotRunning; }, 180000);
        return console.readLine().trimmed() == line;
    }
    // True once its main window is shown.
    static bool Shown(QProcess &console) { return Says(console, "shown"); }
};

// Whatever fails, nothing started here outlives the case (it would hold the output
// of the test run open).
struct TEndAll
{
    qint64 Spared = 0; // a process that serves the following cases too (0: none)
    ~TEndAll()
    {
        for (qint64 pid : Descendants(QCoreApplication::applicationPid()))
            if (pid != Spared)
                ::kill(pid_t(pid), SIGKILL);
    }
};

// "<pid>:<start time>" of a process that was killed (as a console names itself to
// the layer service it starts).
QString KilledProcess()
{
    QProcess process;
    process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!process.waitForStarted(60000))
        return QString();
    const qint64 pid = process.processId();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    process.kill();
    process.waitForFinished(10000);
    return QStringLiteral("%1:%2").arg(pid).arg(QString::fromLatin1(fields.value(19)));
}

// What the main window's map page of a console (started by TConsoleHome) reads from
// its layer service: "answered" or "failed".
QByteArray LayersOf(QProcess &console)
{
    console.write("layers\n");
    (void)QTest::qWaitFor([&] { return console.canReadLine() || console.state() == QProcess::NotRunning; }, 300000);
    return console.readLine().trimmed();
}

// The layer service a console started: the process of the layer service's program
// whose command line names that console (0: none runs).
qint64 ServiceOf(qint64 console)
{
    const QByteArray named = QByteArray("--console") + '\0' + QByteArray::number(console) + ':';
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || !Alive(pid) || ProcOf(pid).Name != TAppServerClient::ExecutableName())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(named))
            return pid;
    }
    return 0;
}

// The processes of this account whose environment or command line holds `text`.
QStringList Holding(const QByteArray &text)
{
    QStringList out;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        name.toLongLong(&ok);
        if (!ok)
            continue;
        for (const char *part : {"environ", "cmdline"}) {
            QFile f(QStringLiteral("/proc/%1/%2").arg(name, QLatin1String(part)));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
                out << QStringLiteral("%1 %2 (%3)").arg(name, ProcOf(name.toLongLong()).Name, QLatin1String(part));
        }
    }
    return out;
}

class TstConsoleSignals : public QObject
{
    Q_OBJECT
    QSqlDatabase db;
    // A server of this program alone, paused by the cases that need it (made at the
    // first of them).
    std::unique_ptr<TOwnServer> FOwnServer;

    QString Pipe(const QString &what) const
    {
        return QStringLiteral("OvikAppSvr_signals_%1_%2").arg(QCoreApplication::applicationPid()).arg(what);
    }

    // Two consoles of one account whose layer services run side by side: each page
    // reads its layers from its own console's service; the one ended first (SIGTERM)
    // takes only its own service with it, the other's map still draws its layers, and
    // when that one ends too nothing of either stays.
    void BothKeepTheirLayers(QProcess &one, QProcess &two, bool secondEndsFirst)
    {
        QCOMPARE(LayersOf(one), QByteArray("layers answered"));
        QCOMPARE(LayersOf(two), QByteArray("layers answered"));
        const qint64 firstService = ServiceOf(one.processId()), secondService = ServiceOf(two.processId());
        QVERIFY(firstService != 0);
        QVERIFY(secondService != 0);
        QVERIFY(firstService != secondService);
        QProcess &ended = secondEndsFirst ? two : one, &kept = secondEndsFirst ? one : two;
        const qint64 endedService = secondEndsFirst ? secondService : firstService;
        const qint64 keptService = secondEndsFirst ? firstService : secondService;
        QCOMPARE(::kill(pid_t(ended.processId()), SIGTERM), 0);
        QVERIFY(ended.waitForFinished(120000));
        QCOMPARE(ended.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(endedService), 60000);
        QVERIFY(Alive(keptService));
        QCOMPARE(LayersOf(kept), QByteArray("layers answered"));
        QCOMPARE(::kill(pid_t(kept.processId()), SIGTERM), 0);
        QVERIFY(kept.waitForFinished(120000));
        QCOMPARE(kept.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(keptService), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(Descendants(QCoreApplication::applicationPid()).isEmpty(), 60000);
    }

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

    // Two program folders with the same settings (one pipe and port of the layer
    // service), both consoles logging in at the same moment: both may find the pipe
    // free and start a service; the one whose service finds it taken starts another
    // on a pipe and port of its own, and neither console's close ends the other's.
    // A pipe name too long for a local socket with the endings of the pipes a
    // console falls back on (96 characters: the folder's and the run's), or too long
    // for one at all (120), changes none of it.
    void twoConsolesLogInAtOnce_data()
    {
        QTest::addColumn<bool>("secondEndsFirst");
        QTest::addColumn<int>("pipeLength"); // 0: as the test names it
        QTest::newRow("the second ends first") << true << 0;
        QTest::newRow("the first ends first") << false << 0;
        QTest::newRow("a pipe name of 96 characters, the second ends first") << true << 96;
        QTest::newRow("a pipe name of 120 characters, the first ends first") << false << 120;
    }
    void twoConsolesLogInAtOnce()
    {
        QFETCH(bool, secondEndsFirst);
        QFETCH(int, pipeLength);
        QString pipe = Pipe(QStringLiteral("once_%1_%2_").arg(secondEndsFirst ? 1 : 0).arg(pipeLength));
        if (pipeLength > 0)
            pipe = pipe.leftJustified(pipeLength, QLatin1Char('p'), true);
        const int port = FreePort();
        TConsoleHome first(pipe, port), second(pipe, port);
        QVERIFY(first.Make());
        QVERIFY(second.Make());
        const TEndAll endAll;
        QProcessEnvironment gate;
        gate.insert("TST_LOGIN_GATE", "1");
        QProcess one, two;
        QVERIFY(first.Begin(one, gate));
        QVERIFY(second.Begin(two, gate));
        QVERIFY(TConsoleHome::Says(one, "login"));
        QVERIFY(TConsoleHome::Says(two, "login"));
        one.write("go\n");
        two.write("go\n");
        QVERIFY(one.waitForBytesWritten(60000));
        QVERIFY(two.waitForBytesWritten(60000));
        QVERIFY(TConsoleHome::Shown(one));
        QVERIFY(TConsoleHome::Shown(two));
        BothKeepTheirLayers(one, two, secondEndsFirst);
    }

    // The first console's layer service stopped (as a swapped-out or busy process is)
    // while a second console starts: the second leaves it to the first console, which
    // still runs, and starts a service of its own; the first map draws from its own
    // service after the stop, whichever console ends first.
    void firstServiceStoppedWhileASecondStarts_data()
    {
        QTest::addColumn<bool>("secondEndsFirst");
        QTest::newRow("the second ends first") << true;
        QTest::newRow("the first ends first") << false;
    }
    void firstServiceStoppedWhileASecondStarts()
    {
        QFETCH(bool, secondEndsFirst);
        const QString pipe = Pipe(QStringLiteral("stopped_%1").arg(secondEndsFirst ? 1 : 0));
        const int port = FreePort();
        TConsoleHome first(pipe, port), second(pipe, port);
        QVERIFY(first.Make());
        QVERIFY(second.Make());
        const TEndAll endAll;
        QProcess one, two;
        QVERIFY(first.Start(one));
        QCOMPARE(LayersOf(one), QByteArray("layers answered"));
        const qint64 service = ServiceOf(one.processId());
        QVERIFY(service != 0);
        QCOMPARE(ServerOf(pipe), service);
        {
            QCOMPARE(::kill(pid_t(service), SIGSTOP), 0);
            QElapsedTimer stopped;
            stopped.start();
            struct TResume
            {
                qint64 Pid;
                ~TResume() { ::kill(pid_t(Pid), SIGCONT); }
            } resume{service};
            QVERIFY(second.Start(two));
            // The stop lasts 5 s at least, however soon the second console is up: the
            // service must outlast a stop of that length (nothing here waits for it).
            while (stopped.elapsed() < 5000)
                QTest::qWait(100);
            QVERIFY(Alive(service));
        }
        QCOMPARE(ServerOf(pipe), service);
        BothKeepTheirLayers(one, two, secondEndsFirst);
    }

    void endedBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("then"); // a second signal 1 ms after the first (0: none)
        // A layer service of an earlier run serves the pipe: 0 none, 1 one started
        // without a console, 2 one whose console has ended (killed).
        QTest::addColumn<int>("leftover");
        QTest::addColumn<bool>("modal"); // a modal window of the main window is open
        QTest::newRow("SIGTERM, beside a leftover layer service") << int(SIGTERM) << 0 << 1 << false;
        QTest::newRow("SIGTERM, beside the layer service of a killed console") << int(SIGTERM) << 0 << 2 << false;
        QTest::newRow("SIGINT") << int(SIGINT) << 0 << 0 << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << 0 << 0 << false;
        QTest::newRow("SIGTERM, a modal window open") << int(SIGTERM) << 0 << 0 << true;
        QTest::newRow("SIGTERM, then SIGHUP 1 ms later") << int(SIGTERM) << int(SIGHUP) << 0 << false;
        QTest::newRow("SIGINT, then SIGTERM 1 ms later") << int(SIGINT) << int(SIGTERM) << 0 << false;
        QTest::newRow("SIGHUP, then SIGINT 1 ms later, a modal window open") << int(SIGHUP) << int(SIGINT) << 0 << true;
    }
    void endedBySignal()
    {
        QFETCH(int, signal);
        QFETCH(int, then);
        QFETCH(int, leftover);
        QFETCH(bool, modal);
        const QString pipe = Pipe(QStringLiteral("%1_%2_%3_%4").arg(signal).arg(then).arg(leftover).arg(modal ? 1 : 0));
        TConsoleHome home(pipe, FreePort());
        QVERIFY(home.Make());
        const TEndAll endAll;
        const QString bin = QCoreApplication::applicationDirPath();

        qint64 earlier = 0;
        if (leftover) {
            QStringList args = TAppServerClient::ArgumentsFor(home.Ini, pipe);
            if (leftover == 2)
                args << QStringLiteral("--console") << KilledProcess();
            QVERIFY(TAppServerClient::StartIfPresent(bin, args, &earlier));
            QTRY_COMPARE_WITH_TIMEOUT(ServerOf(pipe), earlier, 30000);
        }
        const int logouts = LogoutRows(db);

        QProcess console;
        QProcessEnvironment extra;
        if (modal)
            extra.insert("TST_MODAL_OPEN", "1");
        QVERIFY(home.Start(console, extra));

        // Its own layer service serves the pipe; the browser's processes run.
        qint64 server = 0;
        QTRY_VERIFY_WITH_TIMEOUT((server = ServerOf(pipe)) != 0 && server != earlier, 30000);
        if (leftover)
            QTRY_VERIFY_WITH_TIMEOUT(!Alive(earlier), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!Descendants(console.processId()).isEmpty(), 60000);
        // A chance for the browser's later processes to be in the list too (one that
        // starts after it is still found below as a process of this program).
        QTest::qWait(500);
        const QList<qint64> started = Descendants(console.processId()) << server;

        QCOMPARE(::kill(pid_t(console.processId()), signal), 0);
        if (then) {
            ::usleep(1000);
            QCOMPARE(::kill(pid_t(console.processId()), then), 0);
        }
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
        while (!running().isEmpty() && t.elapsed() < 60000)
            QTest::qWait(100);
        QVERIFY2(running().isEmpty(), qPrintable(Describe(running())));
        // No socket: the layer service's pipe and the console's own channel are gone.
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(pipe)));
        QCOMPARE(ServerOf(pipe), 0);
        const QString channel = InstanceServerName(home.Path());
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(channel)));
        QVERIFY(!QFile::exists(QDir(QDir::tempPath()).filePath(channel + ".lock")));
        // The shutdown ran once: one logout row, the window's settings, and no question.
        QCOMPARE(LogoutRows(db), logouts + 1);
        QFile settings(home.Ini);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(settings.readAll());
        QVERIFY2(written.contains("[FORM]"), qPrintable(written));
        QFile boxes(home.Folder.dir.filePath("boxes.log"));
        const QString logged = boxes.open(QIODevice::ReadOnly) ? QString::fromUtf8(boxes.readAll()) : QString();
        QVERIFY2(!logged.contains(QStringLiteral("종료하시겠습니까")), qPrintable(logged));
    }

    // The console ended while work of its own runs on a server that has stopped
    // answering (paused): the data module's reconnect attempt (the console's
    // connection time-out far longer than any wait here), a read aside. Ended by
    // SIGINT, SIGTERM or the menu's exit, it ends cleanly, and as the application
    // object goes no thread of its work runs and no database connection is left.
    // On a busy machine the work starts, and the exit comes, while the main window's
    // first show is still reading its lists.
    void endedWhileWorkRuns_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("signal"); // 0: the menu's exit
        for (const char *work : {"probe", "read"}) {
            QTest::addRow("%s, SIGINT", work) << QString::fromLatin1(work) << int(SIGINT);
            QTest::addRow("%s, SIGTERM", work) << QString::fromLatin1(work) << int(SIGTERM);
            QTest::addRow("%s, the menu's exit", work) << QString::fromLatin1(work) << 0;
        }
    }
    void endedWhileWorkRuns()
    {
        QFETCH(QString, work);
        QFETCH(int, signal);
        if (!FOwnServer) {
            FOwnServer = std::make_unique<TOwnServer>();
            QVERIFY(SetUpServer(*FOwnServer, kDb));
            // The demo operators' passwords, enciphered with the demo key, as the
            // fixture's database has them.
            QVERIFY(FOwnServer->RunFile(TestDb::sourceDir() + "/db/mariadb/demo-passwords.sql", kDb));
        }
        const auto resume = qScopeGuard([this] { FOwnServer->Resume(); });
        const QString pipe = Pipe(QStringLiteral("work_%1_%2").arg(work).arg(signal));
        TConsoleHome home(pipe, FreePort(), FOwnServer->Port, QStringLiteral("DB_CONNECTION_TIMEOUT=600\n"));
        QVERIFY(home.Make());
        QFile serverPid(FOwnServer->Dir.filePath("pid"));
        QVERIFY(serverPid.open(QIODevice::ReadOnly));
        const TEndAll endAll{serverPid.readAll().trimmed().toLongLong()};
        QProcess console;
        QProcessEnvironment extra;
        extra.insert("TST_WORK", work);
        extra.insert("SC_MSGDLG_ANSWER", QString::number(mrYes)); // the exit's question
        QVERIFY(home.Start(console, extra));
        QVERIFY(FOwnServer->Pause());
        console.write("go\n");
        QVERIFY(TConsoleHome::Says(console, "working"));
        if (signal)
            QCOMPARE(::kill(pid_t(console.processId()), signal), 0);
        else
            console.write("exit\n");
        QVERIFY(console.waitForFinished(300000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);
        QByteArray left;
        for (const QByteArray &line : console.readAll().split('\n'))
            if (line.startsWith("left:"))
                left = line.trimmed();
        QCOMPARE(left, QByteArray("left:  |"));
    }

    // A console whose layer service cannot start on any of its pipes (their folder
    // is not there) says so once, in its language, naming what each pipe said; it
    // runs on without layers.
    void consoleWithoutLayerServiceSaysSo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("Korean") << "Korean"
                                << "레이어 서비스를 시작하지 못했습니다. 지도에 노드, 링크와 검지기 레이어가 "
                                   "표시되지 않습니다.";
        QTest::newRow("English")
            << "English"
            << "The layer service could not be started: the map shows no nodes, links or detectors.";
    }
    void consoleWithoutLayerServiceSaysSo()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        const QString pipe = QStringLiteral("/nonexistent-%1/%2").arg(QCoreApplication::applicationPid()).arg(language);
        TConsoleHome home(pipe, FreePort());
        QVERIFY(home.Make());
        QVERIFY(home.SetLanguage(language));
        const TEndAll endAll;
        QProcess console;
        QVERIFY(home.Start(console));
        // the box comes once the window is up (the console writes it to its log)
        QStringList said;
        const auto box = [&] {
            said.clear();
            for (const QString &line : home.Boxes())
                if (line.section(QLatin1Char('\t'), 2, 2) == text)
                    said << line;
            return !said.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(box(), 120000);
        QVERIFY2(said.size() == 1, qPrintable(home.Boxes().join(QLatin1Char('\n'))));
        QVERIFY2(said.first().section(QLatin1Char('\t'), 4, 4).contains(pipe), qPrintable(said.first()));
        QCOMPARE(::kill(pid_t(console.processId()), SIGTERM), 0);
        QVERIFY(console.waitForFinished(120000));
        QCOMPARE(console.exitCode(), 0);
        // and not again on the way out
        QCOMPARE(home.Boxes().filter(text).size(), 1);
    }

    // Two consoles of one account, installed in two program folders with the same
    // settings (the same pipe and port of the layer service): the second one, started
    // and closed while the first runs, leaves the first's layer service alone, and the
    // first's map page still reads its layers.
    void secondConsoleLeavesTheFirstItsLayers()
    {
        const QString pipe = Pipe(QStringLiteral("two"));
        const int port = FreePort();
        TConsoleHome first(pipe, port), second(pipe, port);
        QVERIFY(first.Make());
        QVERIFY(second.Make());
        const TEndAll endAll;

        QProcess one;
        QVERIFY(first.Start(one));
        qint64 server = 0;
        QTRY_VERIFY_WITH_TIMEOUT((server = ServerOf(pipe)) != 0, 30000);
        QCOMPARE(LayersOf(one), QByteArray("layers answered"));

        QProcess two;
        QVERIFY(second.Start(two));
        QCOMPARE(LayersOf(two), QByteArray("layers answered"));
        QCOMPARE(ServerOf(pipe), server);
        QCOMPARE(LayersOf(one), QByteArray("layers answered"));
        QCOMPARE(::kill(pid_t(two.processId()), SIGTERM), 0);
        QVERIFY(two.waitForFinished(60000));
        QCOMPARE(two.exitCode(), 0);

        // The first console's service still answers on its pipe, and its page draws.
        QVERIFY(Alive(server));
        QCOMPARE(ServerOf(pipe), server);
        // It names the first console as its own.
        const TAppServerResult owner = TAppServerClient::SendCommand(QLatin1String(AppServerPipe::CmdConsole), pipe);
        QVERIFY(owner.Ok());
        QCOMPARE(owner.Text.section(QLatin1Char(':'), 0, 0), QString::number(one.processId()));
        QCOMPARE(LayersOf(one), QByteArray("layers answered"));

        // Of the second console nothing runs: only the first and what it started.
        const QList<qint64> firstOnes = Descendants(one.processId()) << one.processId() << server;
        QStringList left;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                left.clear();
                for (qint64 pid : Descendants(QCoreApplication::applicationPid()))
                    if (!firstOnes.contains(pid) && !Descendants(one.processId()).contains(pid))
                        left << Describe({pid});
                return left.isEmpty();
            }(),
            60000);

        QCOMPARE(::kill(pid_t(one.processId()), SIGTERM), 0);
        QVERIFY(one.waitForFinished(60000));
        QCOMPARE(one.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(server), 60000);
    }

    // The key of the pages as the console hands it to the layer service it starts: no
    // process of the account shows it in its environment or on its command line, and
    // the pipe that brought it is closed once read.
    void pageKeyInNoEnvironment()
    {
        const QString pipe = Pipe(QStringLiteral("key"));
        TConsoleHome home(pipe, FreePort());
        QVERIFY(home.Make());
        const TEndAll endAll;
        qint64 server = 0;
        QVERIFY(TAppServerClient::StartIfPresent(QCoreApplication::applicationDirPath(),
                                                 TAppServerClient::ArgumentsFor(home.Ini, pipe), &server));
        QTRY_COMPARE_WITH_TIMEOUT(ServerOf(pipe), server, 30000);
        const QByteArray key = AppServerPipe::PageKey();
        QCOMPARE(key.size(), 48);
        const QStringList holding = Holding(key);
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(QStringLiteral(", "))));
        // The pipe that brought the key is closed: the service holds no pipe at all.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(server));
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            QVERIFY2(!target.contains(QLatin1String("pipe:")) || fd.toInt() <= 2, qPrintable(fd + " " + target));
        }
        QCOMPARE(TAppServerClient::SendCommand(QLatin1String(AppServerPipe::CmdAppClose), pipe).ErrorCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Alive(server), 60000);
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

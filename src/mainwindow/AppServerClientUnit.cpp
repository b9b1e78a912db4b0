#include "mainwindow/AppServerClientUnit.h"

#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/AppServerPipe.h"
#include "foundation/IniFile.h"
#include "mainwindow/MainServices.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalSocket>
#include <QTcpServer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QString TAppServerClient::ExecutableName()
{
    return QStringLiteral("OvikAppSvr");
}

QString TAppServerClient::ExecutablePath(const QString &appDir)
{
    return QDir(appDir).filePath(ExecutableName());
}

namespace {

// Marks every descriptor from `first` on close-on-exec (only calls that are safe
// between fork and exec).
void CloseOnExecFrom(int first)
{
    if (::syscall(SYS_close_range, unsigned(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    rlimit lim{};
    const long last = ::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY ? long(lim.rlim_cur)
                                                                                              : 65536L;
    for (long fd = first; fd < last; ++fd) {
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

// Starts `program` in a session of its own, not as a child of the console (it is
// handed to init as a detached start is), holding only standard input, output and
// error of the console's descriptors: the console's database sessions, browser
// memory, log file and sockets end with the console, whatever opened them.
// With `ready`, the server also gets the writing end of a pipe on which it says whether
// it serves (AppServerPipe::ReadyOption); *ready is then the reading end (-1 when none).
bool StartDetachedAlone(const QString &program, const QStringList &arguments, const QString &workingDir, qint64 *pid,
                        int *ready = nullptr)
{
    if (ready)
        *ready = -1;
    // The key of the console's pages waits in a pipe whose reading end only the server
    // keeps (its number on the command line, the key itself nowhere else).
    int key[2];
    if (::pipe2(key, O_CLOEXEC) != 0)
        return false;
    const QByteArray keyLine = AppServerPipe::PageKey() + '\n';
    const bool keyWritten = ::write(key[1], keyLine.constData(), size_t(keyLine.size())) == keyLine.size();
    ::close(key[1]);
    if (!keyWritten) {
        ::close(key[0]);
        return false;
    }
    // Everything the child needs is made before it exists.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray dir = QFile::encodeName(workingDir);
    QList<QByteArray> args{path};
    for (const QString &a : arguments)
        args << a.toLocal8Bit();
    args << QByteArray("--") + AppServerPipe::PageKeyOption << QByteArray::number(key[0]);
    int said[2] = {-1, -1};
    if (ready) {
        if (::pipe2(said, O_CLOEXEC) != 0) {
            ::close(key[0]);
            return false;
        }
        args << QByteArray("--") + AppServerPipe::ReadyOption << QByteArray::number(said[1]);
    }
    auto closeSaid = [&] {
        for (int &fd : said)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
    };
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The console's environment, without any key of its pages: the key goes through a
    // pipe that only the server holds (an environment stays readable in /proc).
    const QByteArray keyName = QByteArray(AppServerPipe::PageKeyEnvironment) + '=';
    std::vector<char *> envp;
    for (char **e = environ; e && *e; ++e)
        if (qstrncmp(*e, keyName.constData(), size_t(keyName.size())) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(key[0]);
        closeSaid();
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(key[0]);
        closeSaid();
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t server = ::fork();
        if (server == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            if (dir.isEmpty() || ::chdir(dir.constData()) == 0) {
                CloseOnExecFrom(3);
                ::fcntl(key[0], F_SETFD, 0); // the descriptors the server keeps
                if (said[1] >= 0)
                    ::fcntl(said[1], F_SETFD, 0);
                ::execve(path.constData(), argv.data(), envp.data());
            }
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        [[maybe_unused]] const ssize_t n = ::write(report[1], &server, sizeof server);
        ::_exit(server > 0 ? 0 : 1);
    }
    ::close(key[0]);
    if (said[1] >= 0) {
        ::close(said[1]);
        said[1] = -1;
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t server = -1;
    int error = 0;
    auto readAll = [&](void *into, size_t size) {
        ssize_t n;
        while ((n = ::read(report[0], into, size)) < 0 && errno == EINTR) {
        }
        return n == ssize_t(size);
    };
    // The server's number, then nothing when it was executed (the pipe closes on exec),
    // or the reason it was not.
    const bool started = readAll(&server, sizeof server) && server > 0 && !readAll(&error, sizeof error);
    ::close(report[0]);
    if (started && pid)
        *pid = server;
    if (started && ready) {
        *ready = said[0];
        said[0] = -1;
    }
    closeSaid();
    return started;
}

// The process of this account that listens at the other end of `socket` (0: none
// or another account's).
pid_t PeerProcess(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || peer.uid != ::geteuid())
        return 0;
    return peer.pid;
}

// The state of a process ('X': gone) and its start time in clock ticks since boot.
struct TProcStat
{
    char State = 'X';
    QByteArray Start;
};
TProcStat ProcStat(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close <= 0 || close + 2 >= text.size())
        return {};
    // After the name: state, then fields 4 to 21, then the start time (field 22).
    const QList<QByteArray> rest = text.mid(close + 2).split(' ');
    const QByteArray state = rest.value(0);
    return {state.isEmpty() ? 'X' : state.at(0), rest.value(19)};
}

// The process has ended: it is gone, or only its exit status waits for its parent.
bool ProcessEnded(pid_t pid)
{
    const char state = ProcStat(pid).State;
    return state == 'Z' || state == 'X';
}

bool WaitEnded(pid_t pid, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!ProcessEnded(pid)) {
        if (t.elapsed() >= ms)
            return false;
        ::usleep(20000);
    }
    return true;
}

// The process runs the application server (its command name).
bool IsAppServer(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly)
        && QString::fromLocal8Bit(comm.readAll()).trimmed() == TAppServerClient::ExecutableName();
}

// The console a server process names as its own (its --console; empty: none). Read
// from the process's command line, which answers whatever the process is doing
// (stopped, busy, swapped out).
QString ServerConsoleOf(pid_t pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    const QByteArray option = "--console";
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == option)
            return QString::fromLocal8Bit(args.value(i + 1));
        if (args[i].startsWith(option + '='))
            return QString::fromLocal8Bit(args[i].mid(option.size() + 1));
        if (args[i] == "--")
            break;
    }
    return QString();
}

} // namespace

QString TAppServerClient::ProcessIdentity(qint64 pid)
{
    const TProcStat stat = ProcStat(pid_t(pid));
    if (stat.State == 'Z' || stat.State == 'X' || stat.Start.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(pid).arg(QString::fromLatin1(stat.Start));
}

bool TAppServerClient::ConsoleRuns(const QString &identity)
{
    const qint64 pid = identity.section(QLatin1Char(':'), 0, 0).toLongLong();
    return pid > 0 && ProcessIdentity(pid) == identity;
}

TLeftover TAppServerClient::EndLeftover(const QString &pipeName)
{
    pid_t pid = 0;
    {
        QLocalSocket probe;
        probe.connectToServer(pipeName);
        if (!probe.waitForConnected(200))
            return lfNone; // nobody serves the pipe (a socket file left behind is replaced)
        pid = PeerProcess(probe);
        probe.abort();
    }
    // Whose it is comes from the process table, never from an answer in time: a
    // server that is stopped or busy for a moment is still its console's.
    if (pid <= 0 || !IsAppServer(pid)) {
        qInfo("the pipe \"%s\" is served by a process that is no layer service of this account: it is left alone",
              qPrintable(pipeName));
        return lfInUse;
    }
    const QString console = ServerConsoleOf(pid);
    if (!console.isEmpty() && ConsoleRuns(console)) {
        qInfo("the layer service serving \"%s\" belongs to the console running as process %s: it is left to it",
              qPrintable(pipeName), qPrintable(console.section(QLatin1Char(':'), 0, 0)));
        return lfInUse;
    }
    qWarning("a layer service left by an earlier run serves \"%s\" (process %d): it is ended", qPrintable(pipeName),
             int(pid));
    SendCommand(QString::fromLatin1(AppServerPipe::CmdAppClose), pipeName, 500, 1000, pid);
    if (WaitEnded(pid, 3000) || !IsAppServer(pid))
        return lfEnded;
    // It does not answer (stopped, hung): ended by signal.
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    if (!WaitEnded(pid, 2000)) {
        ::kill(pid, SIGKILL);
        WaitEnded(pid, 2000);
    }
    return lfEnded;
}

bool TAppServerClient::StartIfPresent(const QString &appDir, const QStringList &arguments, qint64 *pid, int *ready)
{
    if (ready)
        *ready = -1;
    const QString path = ExecutablePath(appDir);
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile() || !fi.isExecutable())
        return false;
    return StartDetachedAlone(path, arguments, appDir, pid, ready);
}

AppServerPipe::TReady TAppServerClient::ReadReady(int fd, int boundMs)
{
    QByteArray line;
    QElapsedTimer t;
    t.start();
    while (fd >= 0 && !line.contains('\n')) {
        const qint64 left = boundMs - t.elapsed();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the server ended without a word
        line.append(buffer, got);
    }
    if (fd >= 0)
        ::close(fd);
    return line.contains('\n') ? AppServerPipe::DecodeReady(line.left(line.indexOf('\n'))) : AppServerPipe::TReady{};
}

QStringList TAppServerClient::ArgumentsFor(const QString &iniFile, const QString &pipeName)
{
    QStringList args;
    if (!iniFile.isEmpty())
        args << QStringLiteral("--ini") << iniFile;
    if (!pipeName.isEmpty())
        args << QStringLiteral("--pipe") << pipeName;
    return args;
}

TAppServerResult TAppServerClient::SendCommand(const QString &command, const QString &pipeName, int connectTimeoutMs,
                                               int replyTimeoutMs, qint64 server)
{
    TAppServerResult r;
    QLocalSocket socket;
    socket.connectToServer(pipeName);
    if (!socket.waitForConnected(connectTimeoutMs))
        return r;
    if (server > 0 && PeerProcess(socket) != pid_t(server)) {
        socket.abort(); // another server holds the pipe now: nothing is said to it
        return r;
    }
    r.Connected = true;

    AppServerPipe::TRequest req;
    req.Id = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    req.Fields.insert(QStringLiteral("Command"), command);
    socket.write(AppServerPipe::EncodeRequest(req));
    socket.flush();

    QByteArray buffer;
    QElapsedTimer timer;
    timer.start();
    while (!buffer.contains('\n')) {
        const int left = replyTimeoutMs - int(timer.elapsed());
        if (left <= 0)
            break;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(left)) {
            buffer += socket.readAll();
            break; // closed or timed out
        }
        buffer += socket.readAll();
    }
    if (!buffer.contains('\n')) {
        r.ErrorCode = -1;
    } else {
        AppServerPipe::TReply reply;
        if (AppServerPipe::DecodeReply(buffer.left(buffer.indexOf('\n')), &reply)) {
            r.Answered = true;
            r.ErrorCode = reply.Error;
            r.Text = reply.Text;
        } else {
            r.ErrorCode = -2;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(200);
    return r;
}

TAppServerResult SendAppServerCommand(QWidget *owner, const QString &command, const QString &pipeName, qint64 server)
{
    const TAppServerResult r = TAppServerClient::SendCommand(command, pipeName, 500, 5000, server);
    if (r.Connected && !r.Ok()) {
        if (DM)
            DM->G_APP_SERVER = false;
        ShowMsgDlg(owner, DM ? DM->G_APP_TITLE : QString(), QStringLiteral("OvikAppSever program is not running"),
                   QStringLiteral("App Server Running"), QStringLiteral("Error: Code %1").arg(r.ErrorCode),
                   mkInformation);
    }
    return r;
}

namespace {
// The server this run started and owns (it said it serves this console), with the
// pipe it took: that of the settings, or one of its own when the settings' pipe
// serves another console that runs.
struct TRunServer
{
    QString Ini;
    QString Configured;
    QString Pipe;
    qint64 Pid = 0;
    bool Tried = false; // StartMainAppServer started servers itself (no launcher)
} runServer;

// How long the console waits for its new server to say whether it serves: only a
// server that hangs in its start takes it.
constexpr int kReadyBoundMs = 60000;

QString ConfiguredAppServerPipe()
{
    const QString fallback = QLatin1String(AppServerPipe::DefaultName);
    if (!DM)
        return fallback;
    const QString name =
        TIniFile(DM->IniFileName()).ReadString(QStringLiteral("COM-ENV"), QStringLiteral("APP_PIPE_NAME"), QString()).trimmed();
    // (a name too long for a socket: the one every console and server makes of it)
    return name.isEmpty() ? fallback : AppServerPipe::FitName(name);
}

// runServer is this console's (the same settings file and pipe).
bool RunServerHere()
{
    return DM && runServer.Tried && runServer.Ini == DM->IniFileName()
        && runServer.Configured == ConfiguredAppServerPipe();
}

// A port of the loopback interface that nothing holds now.
int FreeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? int(probe.serverPort()) : 0;
}

// The pipe of this program folder's server when `configured` serves another console
// (a folder runs one console at a time).
QString InstallAppServerPipe(const QString &configured)
{
    const QByteArray folder = QFile::encodeName(QDir(DM->G_APP_PATH).absolutePath());
    return AppServerPipe::FitName(
        configured + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12)));
}

// Starts this console's server on `pipe` (and `port`; 0: the settings') and waits
// for what it says; *pid its process.
AppServerPipe::TReady StartOwnServer(const QString &pipe, int port, const QString &self, qint64 *pid)
{
    QStringList args = TAppServerClient::ArgumentsFor(DM->IniFileName(), pipe);
    if (port > 0)
        args << QStringLiteral("--port") << QString::number(port);
    args << QStringLiteral("--console") << self;
    int ready = -1;
    if (!TAppServerClient::StartIfPresent(DM->G_APP_PATH, args, pid, &ready)) {
        AppServerPipe::TReady failed;
        failed.Kind = AppServerPipe::TReady::Failed;
        failed.Text = QStringLiteral("not started");
        return failed;
    }
    return TAppServerClient::ReadReady(ready, kReadyBoundMs);
}
} // namespace

QString MainAppServerPipe()
{
    const QString configured = ConfiguredAppServerPipe();
    if (DM && !runServer.Pipe.isEmpty() && runServer.Ini == DM->IniFileName() && runServer.Configured == configured)
        return runServer.Pipe;
    return configured;
}

QString StartMainAppServer()
{
    if (!DM)
        return QString();
    DM->G_APP_SERVER = false;
    if (!QFileInfo::exists(TAppServerClient::ExecutablePath(DM->G_APP_PATH)))
        return QString();
    if (TMainServices::Current().AppServerLauncher) {
        DM->G_APP_SERVER = TMainServices::Current().AppServerLauncher(TAppServerClient::ExecutablePath(DM->G_APP_PATH));
        return QString();
    }
    // The pipe and port of the settings, unless the server of another console that runs
    // (another program folder with the same settings) holds the pipe: that one is left
    // to its console, and this console's server takes a pipe and a port of its own
    // (the folder's pipe, else one of this run), which its pages ask. A server left by
    // an earlier run (its console has ended) is ended on the way. This console owns
    // the server it started only once that server says it serves this console: one
    // that finds its pipe taken (another console started its server at the same
    // moment) says so and ends, and the next pipe is tried.
    const QString configured = ConfiguredAppServerPipe();
    const QString self = TAppServerClient::ProcessIdentity(QCoreApplication::applicationPid());
    runServer = {DM->IniFileName(), configured, configured, 0, true};
    const QString install = InstallAppServerPipe(configured);
    const QList<QString> pipes{
        configured, install,
        AppServerPipe::FitName(configured + QStringLiteral("-%1").arg(QCoreApplication::applicationPid()))};
    QStringList failures;
    for (const QString &pipe : pipes) {
        if (TAppServerClient::EndLeftover(pipe) == lfInUse)
            continue;
        if (pipe == configured)
            TAppServerClient::EndLeftover(install); // one an earlier run of this folder left there
        const int port = pipe == configured ? 0 : FreeLoopbackPort();
        qint64 pid = 0;
        const AppServerPipe::TReady said = StartOwnServer(pipe, port, self, &pid);
        if (said.Kind == AppServerPipe::TReady::Serving && said.Console == self) {
            runServer.Pipe = pipe;
            runServer.Pid = pid;
            DM->G_APP_CTRL_PORT = said.Port;
            DM->G_APP_SERVER = true;
            if (pipe != configured)
                qInfo("the layer service of this console serves \"%s\" on port %d", qPrintable(pipe), said.Port);
            return QString();
        }
        const QString why = said.Kind == AppServerPipe::TReady::Taken        ? QStringLiteral("another one holds it")
                            : said.Kind == AppServerPipe::TReady::Failed ? said.Text
                                                                         : QStringLiteral("it ended without a word");
        qWarning("the layer service started on \"%s\" does not serve it (%s)", qPrintable(pipe), qPrintable(why));
        failures << QStringLiteral("\"%1\": %2").arg(pipe, why);
    }
    return failures.join(QLatin1Char('\n'));
}

void SendMainAppServerCommand(QWidget *owner, const QString &command)
{
    if (!TMainServices::Current().AppServerSender) {
        // The server this console owns, and no other that holds its pipe now; nothing
        // when it owns none.
        if (!RunServerHere()) {
            SendAppServerCommand(owner, command, MainAppServerPipe());
            return;
        }
        if (runServer.Pid > 0)
            SendAppServerCommand(owner, command, runServer.Pipe, runServer.Pid);
        return;
    }
    bool connected = false;
    const int error = TMainServices::Current().AppServerSender(command, &connected);
    if (!connected || error == 0)
        return; // nothing is shown when the server cannot be reached
    if (DM)
        DM->G_APP_SERVER = false;
    ShowMsgDlg(owner, DM ? DM->G_APP_TITLE : owner->windowTitle(), QStringLiteral("OvikAppSever program is not running"),
               QStringLiteral("App Server Running"), QStringLiteral("Error: Code %1").arg(error), mkInformation);
}

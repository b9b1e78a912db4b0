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
bool StartDetachedAlone(const QString &program, const QStringList &arguments, const QString &workingDir, qint64 *pid)
{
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
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(key[0]);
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
                ::fcntl(key[0], F_SETFD, 0); // the one descriptor the server keeps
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
    // The service of a console that runs is in use, whichever console it is.
    const TAppServerResult owner = SendCommand(QString::fromLatin1(AppServerPipe::CmdConsole), pipeName, 500, 2000);
    if (owner.Ok() && ConsoleRuns(owner.Text)) {
        qInfo("the layer service serving \"%s\" belongs to the console running as process %s: it is left to it",
              qPrintable(pipeName), qPrintable(owner.Text.section(QLatin1Char(':'), 0, 0)));
        return lfInUse;
    }
    qWarning("a layer service left by an earlier run serves \"%s\" (process %d): it is ended", qPrintable(pipeName),
             int(pid));
    SendCommand(QString::fromLatin1(AppServerPipe::CmdAppClose), pipeName, 500, 1000);
    if (pid <= 0 || WaitEnded(pid, 3000) || !IsAppServer(pid))
        return lfEnded;
    // It does not answer (stopped, hung): ended by signal.
    ::kill(pid, SIGTERM);
    if (!WaitEnded(pid, 2000)) {
        ::kill(pid, SIGKILL);
        WaitEnded(pid, 2000);
    }
    return lfEnded;
}

bool TAppServerClient::StartIfPresent(const QString &appDir, const QStringList &arguments, qint64 *pid)
{
    const QString path = ExecutablePath(appDir);
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile() || !fi.isExecutable())
        return false;
    return StartDetachedAlone(path, arguments, appDir, pid);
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

TAppServerResult TAppServerClient::SendCommand(const QString &command, const QString &pipeName,
                                               int connectTimeoutMs, int replyTimeoutMs)
{
    TAppServerResult r;
    QLocalSocket socket;
    socket.connectToServer(pipeName);
    if (!socket.waitForConnected(connectTimeoutMs))
        return r;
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

TAppServerResult SendAppServerCommand(QWidget *owner, const QString &command, const QString &pipeName)
{
    const TAppServerResult r = TAppServerClient::SendCommand(command, pipeName);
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
// The pipe and port this run's server took when they are not those of the settings
// (the settings' pipe serves another console that runs).
struct TRunServer
{
    QString Ini;
    QString Configured;
    QString Pipe;
} runServer;

QString ConfiguredAppServerPipe()
{
    const QString fallback = QLatin1String(AppServerPipe::DefaultName);
    if (!DM)
        return fallback;
    const QString name =
        TIniFile(DM->IniFileName()).ReadString(QStringLiteral("COM-ENV"), QStringLiteral("APP_PIPE_NAME"), QString()).trimmed();
    return name.isEmpty() ? fallback : name;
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
    return configured + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
}

// The pipe of this console's own server when `configured` serves another console: the
// folder's (a server of an earlier run of this folder there is a leftover and is
// ended), else one of this run.
QString OwnAppServerPipe(const QString &configured)
{
    const QString install = InstallAppServerPipe(configured);
    if (TAppServerClient::EndLeftover(install) != lfInUse)
        return install;
    return configured + QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
}
} // namespace

QString MainAppServerPipe()
{
    const QString configured = ConfiguredAppServerPipe();
    if (DM && !runServer.Pipe.isEmpty() && runServer.Ini == DM->IniFileName() && runServer.Configured == configured)
        return runServer.Pipe;
    return configured;
}

void StartMainAppServer()
{
    if (!DM)
        return;
    DM->G_APP_SERVER = false;
    if (!QFileInfo::exists(TAppServerClient::ExecutablePath(DM->G_APP_PATH)))
        return;
    if (TMainServices::Current().AppServerLauncher) {
        DM->G_APP_SERVER = TMainServices::Current().AppServerLauncher(TAppServerClient::ExecutablePath(DM->G_APP_PATH));
        return;
    }
    // A server left by an earlier run (its console ended without closing it) may
    // serve older settings: it is ended and this console starts its own. A server of
    // another console that runs (another program folder with the same settings) is
    // left to it: this console's server takes a pipe and a port of its own, and its
    // pages ask that port.
    const QString configured = ConfiguredAppServerPipe();
    QString pipe = configured;
    QStringList args;
    if (TAppServerClient::EndLeftover(configured) == lfInUse) {
        pipe = OwnAppServerPipe(configured);
        if (const int port = FreeLoopbackPort(); port > 0) {
            DM->G_APP_CTRL_PORT = port;
            args << QStringLiteral("--port") << QString::number(port);
        }
        qInfo("the layer service of this console serves \"%s\" on port %d", qPrintable(pipe), DM->G_APP_CTRL_PORT);
    } else {
        // A server an earlier run of this folder left on the folder's own pipe.
        TAppServerClient::EndLeftover(InstallAppServerPipe(configured));
    }
    runServer = {DM->IniFileName(), configured, pipe};
    args = TAppServerClient::ArgumentsFor(DM->IniFileName(), pipe) + args;
    args << QStringLiteral("--console") << TAppServerClient::ProcessIdentity(QCoreApplication::applicationPid());
    DM->G_APP_SERVER = TAppServerClient::StartIfPresent(DM->G_APP_PATH, args);
}

void SendMainAppServerCommand(QWidget *owner, const QString &command)
{
    if (!TMainServices::Current().AppServerSender) {
        SendAppServerCommand(owner, command, MainAppServerPipe());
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

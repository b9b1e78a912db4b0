#pragma once
// The console's side of the local application server OvikAppSvr: starting it when
// its executable lies beside the program, and sending it one pipe command
// ("AppClose" at shutdown, "Reconnect" after the communication settings changed).
#include <QString>
#include <QStringList>

#include "foundation/AppServerPipe.h"

class QWidget;

struct TAppServerResult
{
    bool Connected = false; // the pipe could be opened
    bool Answered = false;  // an answer came back in time
    int ErrorCode = 0;      // the answer's code, or -1 no answer, -2 an unreadable answer
    QString Text;
    bool Ok() const { return Connected && Answered && ErrorCode == 0; }
};

// What EndLeftover found on a pipe.
enum TLeftover {
    lfNone, // nobody serves it
    lfEnded, // a server left by an earlier run served it: it is ended
    lfInUse // the server of a console that runs serves it: it is left alone
};

class TAppServerClient
{
public:
    // "OvikAppSvr" (file name of the executable, no suffix on this system).
    static QString ExecutableName();
    // The executable's path in the program folder.
    static QString ExecutablePath(const QString &appDir);
    // Starts the server when its executable exists in appDir (detached, working folder
    // appDir, *pid its process). It holds none of the console's descriptors but standard
    // input, output and error, so nothing the console opened outlives the console in it.
    // True when it was started (the main window's G_APP_SERVER).
    // With `ready`, the server says on a pipe whether it serves (*ready its reading
    // end, for ReadReady; -1 when it was not started).
    static bool StartIfPresent(const QString &appDir, const QStringList &arguments = {}, qint64 *pid = nullptr,
                               int *ready = nullptr);
    // What a server started with `ready` says (Silent when it ended without a word, or
    // said nothing within boundMs); the descriptor is closed.
    static AppServerPipe::TReady ReadReady(int fd, int boundMs);
    // Ends a server that serves `pipeName` already and whose console is proven gone:
    // the console its command line names (--console) has ended, or it names none
    // (started without a console). It is asked with "AppClose", then, when it has not
    // ended within 3 s, ended by SIGTERM and SIGKILL. A server whose console runs is
    // left alone, whether it answers or not (stopped, busy), and so is a process that
    // is no layer service of this account.
    static TLeftover EndLeftover(const QString &pipeName);
    // A process as "<pid>:<start time>" (empty when it has ended): a number used again
    // by a later process names another process. The console gives its own to the
    // server it starts (--console).
    static QString ProcessIdentity(qint64 pid);
    // The process named by a ProcessIdentity text runs.
    static bool ConsoleRuns(const QString &identity);
    // The server's arguments for the console's settings file (and pipe name).
    static QStringList ArgumentsFor(const QString &iniFile, const QString &pipeName = QString());

    // Connects (waiting at most connectTimeoutMs), sends one request whose identifier is
    // the current date and time and whose field "Command" holds the command, waits for
    // the answer and disconnects. With `server`, only when that process holds the pipe
    // (else nothing is sent and the result is not connected).
    static TAppServerResult SendCommand(const QString &command,
                                        const QString &pipeName = QLatin1String(AppServerPipe::DefaultName),
                                        int connectTimeoutMs = 500, int replyTimeoutMs = 5000, qint64 server = 0);
};

// The main window's command to the server: nothing is shown when the pipe cannot be
// opened; when the request reports an error, DM->G_APP_SERVER becomes false and the
// information box "OvikAppSever program is not running" tells the code.
TAppServerResult SendAppServerCommand(QWidget *owner, const QString &command,
                                      const QString &pipeName = QLatin1String(AppServerPipe::DefaultName),
                                      qint64 server = 0);

// The pipe of the console's own server: [COM-ENV] APP_PIPE_NAME of the settings file,
// else the default name; the pipe of its own that StartMainAppServer chose when that
// one serves another console that runs.
QString MainAppServerPipe();

// The main window's start of the server at its first show: DM->G_APP_SERVER tells
// whether this console owns a server it started (through the services' launcher when
// one is set: whether that started it). Nothing without a data module. When the
// settings' pipe serves the server of another console that runs, or is taken by one
// while this console's server starts, this console's server takes a pipe and a
// loopback port of its own (DM->G_APP_CTRL_PORT, which its pages ask). Every pipe
// name fits a local socket (AppServerPipe::FitName). Empty when this console's
// server serves (or there is none to start); else what each pipe tried said.
QString StartMainAppServer();
// The main window's command to the server, through the services' sender when one is
// set (the same rules as SendAppServerCommand: nothing shown when the server cannot
// be reached; an error clears DM->G_APP_SERVER and shows its code). A command goes to
// the server this console owns only, never to another that holds its pipe now.
void SendMainAppServerCommand(QWidget *owner, const QString &command);

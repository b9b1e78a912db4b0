#pragma once
// The pipe between the console and its local application server (OvikAppSvr): a
// local socket named "OvikAppSvr". The console connects, sends one request and waits
// for its answer; the server answers every request and closes nothing itself.
//
// Request (one line of JSON, UTF-8):  {"id":"<date and time>","fields":{"Command":"AppClose"}}
// Answer  (one line of JSON, UTF-8):  {"id":"<same>","error":0,"text":"OK"}
// Commands: "AppClose" (the server quits after answering), "Reconnect" (the server
// reopens its database connection), "Console" (the answer's text names the console
// the server belongs to, as that console gave it; empty: none). Error codes of the answer: 0 done, 1 unknown
// command, 2 malformed request, 3 the command failed (text says why).
#include <QByteArray>
#include <QMap>
#include <QString>

namespace AppServerPipe {

constexpr const char *DefaultName = "OvikAppSvr";

// A local socket's path has room for so many bytes (the socket address holds 108
// with its end; the platform's library takes one more of them).
constexpr int MaxSocketPathBytes = 104;
// The pipe name `name` as it can be served: unchanged when its socket's path (in
// the temporary folder for a name without a folder) fits; else its head, shortened
// to fit, and a tag made from the whole name, so that two long names that share
// their head stay two pipes. Every console and server that takes `name` gets the
// same pipe.
QString FitName(const QString &name);
constexpr const char *CmdAppClose = "AppClose";
constexpr const char *CmdReconnect = "Reconnect";
constexpr const char *CmdConsole = "Console";

enum TErrorCode { ecNone = 0, ecUnknownCommand = 1, ecMalformed = 2, ecFailed = 3 };

struct TRequest
{
    QString Id;
    QMap<QString, QString> Fields; // named UTF-8 text fields ("Command")
    QString Command() const { return Fields.value(QStringLiteral("Command")); }
};

struct TReply
{
    QString Id;
    int Error = ecNone;
    QString Text;
};

// The key by which the layer service knows the requests of this console's pages:
// made at random once per run, handed to the server it starts as one line in a pipe
// whose reading end only the server holds (its descriptor named by the option
// --PageKeyOption; read and closed at start) and added by the console's browser to
// every request of a page to the layer service (PageKeyHeader). It stands in no
// environment and on no command line, so another local process can send any origin,
// never this key. An environment variable of the old name is never handed on.
constexpr const char *PageKeyEnvironment = "OVIK_APPSVR_PAGE_KEY";
constexpr const char *PageKeyOption = "page-key-fd";
// Reads the key line from descriptor `fd` and closes it (empty when none came).
QByteArray ReadPageKey(int fd);
constexpr const char *PageKeyHeader = "Sec-Ovik-Page-Key";
QByteArray PageKey();

// What the server a console starts tells that console once, as soon as it knows:
// one line on the descriptor named by --ReadyOption (a pipe whose other end only the
// console reads), then the descriptor is closed. "serving <port> <console>": it holds
// the pipe and the port and serves the console named (as --console gave it);
// "taken": another server holds the pipe; "failed <reason>": it could not start.
// A server that ends before it says anything closes the pipe with no line.
constexpr const char *ReadyOption = "ready-fd";
struct TReady
{
    enum TKind { Silent, Serving, Taken, Failed };
    TKind Kind = Silent;
    int Port = 0;
    QString Console; // Serving: the console it serves
    QString Text; // Failed: why
};
QByteArray EncodeReady(const TReady &ready);
TReady DecodeReady(const QByteArray &line);

QByteArray EncodeRequest(const TRequest &request);
bool DecodeRequest(const QByteArray &line, TRequest *request);
QByteArray EncodeReply(const TReply &reply);
bool DecodeReply(const QByteArray &line, TReply *reply);

} // namespace AppServerPipe

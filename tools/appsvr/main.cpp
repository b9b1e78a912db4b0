// OvikAppSvr: the console's local application server.
//   OvikAppSvr [--ini FILE] [--port N] [--pipe NAME] [--page-key-fd FD] [--console ID] [--ready-fd FD]
// Reads the database settings and the application port (COM-ENV APP_CTRL_PORT) from
// the console's settings file (default: signal-console.ini beside this program); a
// --port given on the command line wins. Ends on the pipe command "AppClose" and on
// SIGTERM, SIGINT and SIGHUP, removing its local socket either way. --console names
// the console it belongs to (answered to the pipe command "Console"); --ready-fd a pipe
// on which it tells the console that started it whether it serves (AppServerPipe::TReady).
#include "AppSvrUnit.h"
#include "foundation/DbConnection.h"
#include "foundation/IniFile.h"
#include "foundation/QuitSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("OvikAppSvr"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption iniOpt(QStringLiteral("ini"), QStringLiteral("Settings file of the console."), QStringLiteral("file"));
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Application port."), QStringLiteral("port"));
    QCommandLineOption pipeOpt(QStringLiteral("pipe"), QStringLiteral("Pipe name."), QStringLiteral("name"),
                               QLatin1String(AppServerPipe::DefaultName));
    QCommandLineOption keyOpt(QLatin1String(AppServerPipe::PageKeyOption),
                              QStringLiteral("Descriptor of a pipe holding the key of the console's pages."),
                              QStringLiteral("fd"));
    QCommandLineOption consoleOpt(QStringLiteral("console"), QStringLiteral("The console this server belongs to."),
                                  QStringLiteral("process"));
    QCommandLineOption readyOpt(QLatin1String(AppServerPipe::ReadyOption),
                                QStringLiteral("Descriptor on which to say whether it serves."), QStringLiteral("fd"));
    parser.addOptions({iniOpt, portOpt, pipeOpt, keyOpt, consoleOpt, readyOpt});
    parser.process(app);

    QString iniDir = QCoreApplication::applicationDirPath();
    QString program = QStringLiteral("signal-console");
    if (parser.isSet(iniOpt)) {
        const QFileInfo fi(parser.value(iniOpt));
        iniDir = fi.absolutePath();
        program = fi.completeBaseName();
    }
    const TIniFile ini(QDir(iniDir).filePath(program + QStringLiteral(".ini")));
    const QString env = QStringLiteral("COM-ENV");
    int port = ini.ReadInteger(env, "APP_CTRL_PORT", 12022);
    const int timeoutSeconds = qMax(1, ini.ReadInteger(env, "DB_CONNECTION_TIMEOUT", 3));
    if (parser.isSet(portOpt)) {
        bool ok = false;
        const int p = parser.value(portOpt).toInt(&ok);
        if (ok && p > 0 && p < 65536)
            port = p;
    }

    // Ended by a signal, it closes as on "AppClose": its socket does not stay behind.
    if (TQuitSignals *quit = TQuitSignals::Install(&app))
        QObject::connect(quit, &TQuitSignals::quitRequested, &app, &QCoreApplication::quit);
    TOvikAppServer server(TDBConnectionFactory(ReadDBSettings(ini), timeoutSeconds));
    // The key of the console's pages, read from the pipe the console that started this
    // server handed it (the descriptor is closed after reading).
    if (parser.isSet(keyOpt)) {
        bool ok = false;
        const int fd = parser.value(keyOpt).toInt(&ok);
        if (ok && fd > 2)
            server.SetPageKey(AppServerPipe::ReadPageKey(fd));
    }
    server.SetConsole(parser.value(consoleOpt));
    if (parser.isSet(readyOpt)) {
        bool ok = false;
        const int fd = parser.value(readyOpt).toInt(&ok);
        if (ok && fd > 2)
            server.SetReadyReport(fd);
    }
    QString error;
    // (a name too long for a socket: the one its console makes of it)
    if (!server.Start(quint16(port), AppServerPipe::FitName(parser.value(pipeOpt)), &error)) {
        qCritical("OvikAppSvr: %s", qPrintable(error));
        return 1;
    }
    QObject::connect(&server, &TOvikAppServer::closeRequested, &app, &QCoreApplication::quit);
    qInfo("OvikAppSvr: port %d, pipe %s", int(server.Port()), qPrintable(server.PipeName()));
    return app.exec();
}

// rcsim: the centre-server simulator as a program.
//   rcsim --mntr-port N --ctrl-port M [--big-endian] [--scenario FILE] [--capture FILE]
//         [--control FILE] [--speed X]
//         [--ctrl-db NAME [--db-socket PATH | --db-host H --db-port P] [--db-user U]
//          [--db-password W] [--seed FILE]]
// With --ctrl-db the simulator keeps the controller database (RcCtrlDb.h) and reads
// the centre rows of its downloads from database NAME.
// Runs until stopped (quit on stdin, a signal). Failure modes are switched at run
// time by commands on stdin or in the control file (see --help).
#include "RcCtrlDb.h"
#include "RcSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The command line's options.
struct TCommandLine
{
    // Both port options default to 12000, so by default the monitoring and control ports are the
    // same number, which the help text describes as one port for both; SimOptions accepts only 0
    // to 65535.
    QCommandLineOption mntrPort{QStringLiteral("mntr-port"),
                                QStringLiteral("Monitoring port (0: any free port; the same number as the\n"
                                               "control port: one port for both, as the console's defaults)."),
                                QStringLiteral("N"), QStringLiteral("12000")};
    QCommandLineOption ctrlPort{QStringLiteral("ctrl-port"), QStringLiteral("Control port (0: any free port)."),
                                QStringLiteral("M"), QStringLiteral("12000")};
    QCommandLineOption bigEndian{QStringLiteral("big-endian"),
                                 QStringLiteral("Header fields and group numbers in big-endian order.")};
    QCommandLineOption scenario{QStringLiteral("scenario"),
                                QStringLiteral("Scenario file (default: the built-in scenario)."), QStringLiteral("FILE")};
    QCommandLineOption capture{QStringLiteral("capture"), QStringLiteral("Append every received packet to FILE."),
                               QStringLiteral("FILE")};
    QCommandLineOption control{QStringLiteral("control"),
                               QStringLiteral("Control file: its lines are run as commands whenever it changes."),
                               QStringLiteral("FILE")};
    // The speed is parsed as a double and must be above zero; for example, "--speed 0" or "--speed
    // -2" makes SimOptions fail.
    QCommandLineOption speed{QStringLiteral("speed"), QStringLiteral("Scenario seconds per real second (default 1)."),
                             QStringLiteral("X"), QStringLiteral("1")};
    QCommandLineOption printScenario{QStringLiteral("print-scenario"),
                                     QStringLiteral("Print the built-in scenario and exit.")};
    // Setting this option or --seed turns on the controller database. With only --seed given, the
    // database name passed on is empty.
    QCommandLineOption ctrlDb{QStringLiteral("ctrl-db"),
                              QStringLiteral("Centre database whose rows the controller downloads read."),
                              QStringLiteral("name")};
    QCommandLineOption dbSocket{QStringLiteral("db-socket"), QStringLiteral("Database server socket."),
                                QStringLiteral("path")};
    // DbSource copies the socket, host and port into the source together, so these defaults are
    // there even when --db-socket is given; which of them gets used is not decided here.
    QCommandLineOption dbHost{QStringLiteral("db-host"), QStringLiteral("Database server host."), QStringLiteral("host"),
                              QStringLiteral("127.0.0.1")};
    QCommandLineOption dbPort{QStringLiteral("db-port"), QStringLiteral("Database server port."), QStringLiteral("port"),
                              QStringLiteral("3306")};
    QCommandLineOption dbUser{QStringLiteral("db-user"), QStringLiteral("Database user."), QStringLiteral("user")};
    QCommandLineOption dbPassword{QStringLiteral("db-password"), QStringLiteral("Database password."),
                                  QStringLiteral("password")};
    QCommandLineOption seed{QStringLiteral("seed"),
                            QStringLiteral("Seed file of the controller database (\"db set\" lines)."),
                            QStringLiteral("file")};

    // The description ends with RcSim's command help, so --help also lists the run-time commands.
    // This must run before parser.process, which reads these options.
    void AddTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("Centre-server simulator: serves state images on the monitoring port, answers\n"
                           "the console's requests on the control port, records what it receives and\n"
                           "fails on command.\n\n")
            + rcsim::RcSim::commandHelp());
        parser.addHelpOption();
        parser.addOptions({mntrPort, ctrlPort, bigEndian, scenario, capture, control, speed, printScenario, ctrlDb,
                           dbSocket, dbHost, dbPort, dbUser, dbPassword, seed});
    }

    // The simulator's options; false on a bad port or speed.
    bool SimOptions(const QCommandLineParser &parser, rcsim::Options *options) const
    {
        // All three numbers must parse. For example, "--ctrl-port 70000" parses but is out of
        // range, and "--ctrl-port x" fails to parse. Speed is written into options even when the
        // result is false, but main exits in that case.
        bool ok1 = false, ok2 = false, ok3 = false;
        const int m = parser.value(mntrPort).toInt(&ok1);
        const int c = parser.value(ctrlPort).toInt(&ok2);
        options->speed = parser.value(speed).toDouble(&ok3);
        if (!ok1 || !ok2 || !ok3 || m < 0 || m > 65535 || c < 0 || c > 65535 || options->speed <= 0)
            return false;
        options->mntrPort = quint16(m);
        options->ctrlPort = quint16(c);
        options->bigEndian = parser.isSet(bigEndian);
        options->scenarioFile = parser.value(scenario);
        options->captureFile = parser.value(capture);
        return true;
    }

    bool WantsControllerDb(const QCommandLineParser &parser) const
    {
        return parser.isSet(ctrlDb) || parser.isSet(seed);
    }

    rcsim::CtrlDbSource DbSource(const QCommandLineParser &parser) const
    {
        rcsim::CtrlDbSource source;
        source.database = parser.value(ctrlDb);
        source.socket = parser.value(dbSocket);
        source.host = parser.value(dbHost);
        // toInt without a check: a non-numeric port becomes 0.
        source.port = parser.value(dbPort).toInt();
        source.user = parser.value(dbUser);
        source.password = parser.value(dbPassword);
        return source;
    }
};

// Commands from stdin (its end does not stop the simulator) and from the control
// file, looked at every 300 ms; each line goes to `run`.
class TCommandFeed
{
public:
    // The stdin notifier exists as soon as the feed is built, so stdin commands work without any
    // further call. The control file is polled only after WatchControlFile.
    TCommandFeed(QCoreApplication &app, std::function<void(const QString &)> run)
        : FApp(app), FRun(std::move(run)), FStdin(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&FStdin, &QSocketNotifier::activated, &FApp, [this] { ReadStdin(); });
    }

    // An empty name leaves the timer stopped, so without --control no polling happens.
    void WatchControlFile(const QString &file)
    {
        FControlFile = file;
        if (FControlFile.isEmpty())
            return;
        QObject::connect(&FControlTimer, &QTimer::timeout, &FApp, [this] { ReadControlFile(); });
        FControlTimer.start(300);
    }

private:
    // Reads at most 1024 bytes per activation and keeps an unfinished line in FPending until its
    // newline arrives. For example, "ab\ncd" runs "ab" and keeps "cd". Blank lines are skipped. On
    // end of input or an error the notifier is disabled, so it stops firing, but the application
    // keeps running.
    void ReadStdin()
    {
        char buf[1024];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            FStdin.setEnabled(false);
            return;
        }
        FPending.append(buf, int(n));
        int eol;
        while ((eol = FPending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(FPending.left(eol)).trimmed();
            FPending.remove(0, eol + 1);
            if (!line.isEmpty())
                FRun(line);
        }
    }

    // A change is noticed only by a new modification time or size, so a rewrite with the same size
    // inside one timestamp tick goes unseen. Each change reruns every command line in the file,
    // not just the new ones. Lines starting with '#' are skipped. A missing file leaves the
    // remembered values untouched, so the file runs once it appears.
    void ReadControlFile()
    {
        const QFileInfo info(FControlFile);
        if (!info.exists())
            return;
        if (info.lastModified() == FLastModified && info.size() == FLastSize)
            return;
        FLastModified = info.lastModified();
        FLastSize = info.size();
        QFile f(FControlFile);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1Char('#')))
                FRun(t);
        }
    }

    QCoreApplication &FApp;
    std::function<void(const QString &)> FRun;
    QSocketNotifier FStdin;
    QByteArray FPending;
    QTimer FControlTimer;
    QString FControlFile;
    QDateTime FLastModified;
    // -1 never equals a real size, so the first existing file is always read.
    qint64 FLastSize = -1;
};

} // namespace

// Exit codes: 2 for bad options or a seed that fails to load, 1 when the simulator cannot start,
// otherwise the event loop's result.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rcsim"));

    QCommandLineParser parser;
    const TCommandLine line;
    line.AddTo(parser);
    // process() ends the program itself on --help or on an unknown option.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(line.printScenario)) {
        out << rcsim::Scenario::builtInText();
        return 0;
    }

    rcsim::Options options;
    if (!line.SimOptions(parser, &options)) {
        err << "rcsim: bad port or speed\n";
        return 2;
    }

    rcsim::RcSim sim(options);
    QString error;
    // Declared after sim, so it is destroyed before sim when main returns.
    std::unique_ptr<rcsim::ControllerDb> controllers;
    if (line.WantsControllerDb(parser)) {
        controllers = std::make_unique<rcsim::ControllerDb>(line.DbSource(parser));
        // The database is installed into the simulator before the seed is loaded and before start.
        controllers->install(sim);
        if (parser.isSet(line.seed) && !controllers->loadSeed(parser.value(line.seed), &error)) {
            err << "rcsim: " << error << "\n";
            return 2;
        }
    }
    if (!sim.start(&error)) {
        err << "rcsim: " << error << "\n";
        return 1;
    }
    // Qt::endl flushes, so the port line shows up at once even when stdout is a pipe.
    out << "rcsim: monitoring port " << sim.mntrPort() << ", control port " << sim.ctrlPort() << ", "
        << (options.bigEndian ? "big-endian" : "little-endian") << Qt::endl;

    // The lambda captures sim and out by reference; both live in main until after exec returns. A
    // command that sets quit ends the event loop, after which sim.stop() runs.
    TCommandFeed feed(app, [&](const QString &command) {
        QString answer;
        bool quit = false;
        sim.execCommand(command, &answer, &quit);
        if (!answer.isEmpty())
            out << answer << Qt::endl;
        if (quit)
            QCoreApplication::quit();
    });
    // The value is empty when --control is not given.
    feed.WatchControlFile(parser.value(line.control));

    const int rc = app.exec();
    sim.stop();
    return rc;
}

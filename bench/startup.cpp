// From login to the intersections' markers on the map: the main window created on
// the demo city in the fixture's MariaDB, with its real map page and its local
// application server, until the map's intersection layer holds markers; beside it the
// same page loaded by itself with the same map (its network layers, no markers) until
// its initialisation has run. Each figure is
// taken in a process of its own (both start their browser cold), alternately; the
// medians and their ratio are printed (goal: 1.5 or less).
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-startup [runs]
// With SC_BENCH_STEPS=1 each console run also prints when the window was shown, the
// page loaded and the markers made.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTcpServer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "MainWindowTestEnv.h"
#include "TestDb.h"
#include "core/MapLegend.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "mainwindow/AppServerClientUnit.h"
#include "mainwindow/ConsoleWindows.h"
#include "mainwindow/MainListsUnit.h"
#include "mainwindow/untMain.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/MapViewControllerUnit.h"

namespace {

const QString kDb = QStringLiteral("bench_startup");

int FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// One run's program folder (the settings of the demo city's map, the page files and
// the application server beside it, a pipe of this process's own) and the data module
// of the logged-in administrator on it.
struct TRun
{
    MainTest::ConsoleFolder Folder;
    ScriptedMsgDlg Boxes;
    std::unique_ptr<TDM> Dm;

    TRun()
        : Folder(kDb, QStringLiteral("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=%1\nRC_MNTR_PERIOD=1\nAPP_CTRL_PORT=%2\n"
                                     "APP_PIPE_NAME=OvikAppSvr-bench-%3\nTILE_URL=http://127.0.0.1:%4/tiles\n"
                                     "[MAP]\nLAT=37.5050\nLNG=127.0420\nZOOM=15\n"
                                     "[FORM]\nFORM_MAXIMIZE=0\nLEFT=0\nTOP=40\nWIDTH=1600\nHEIGHT=1000\n")
                          .arg(FreePort())
                          .arg(FreePort())
                          .arg(QCoreApplication::applicationPid())
                          .arg(FreePort()))
    {
        const QString bin = QCoreApplication::applicationDirPath();
        QFile::link(bin + "/html", Folder.dir.filePath("html"));
        QFile::link(TAppServerClient::ExecutablePath(bin), TAppServerClient::ExecutablePath(Folder.path()));
        Dm = MainTest::OpenAdminDataModule(Folder.path());
        if (Dm)
            Dm->G_APP_USER.RoleName = QStringLiteral("admin");
    }
};

// One measurement in this process: milliseconds, or -1.
qint64 MeasureConsole()
{
    TRun run;
    if (!run.Dm)
        return -1;
    // The login dialog has closed: the main window is made, shown and fills its map.
    QElapsedTimer t;
    t.start();
    auto *w = new TfrmMain(nullptr);
    TMapViewController *ctl = w->MapViewControllerForTest();
    qint64 initialised = -1;
    if (ctl)
        QObject::connect(ctl, &TMapViewController::pageInitialised, [&] { initialised = t.elapsed(); });
    const qint64 created = t.elapsed();
    w->show();
    const qint64 shown = t.elapsed();
    qint64 loaded = -1, made = -1;
    const bool drawn = ctl && MainTest::WaitFor(
                                  [&] {
                                      if (loaded < 0 && !ctl->IsLoading())
                                          loaded = t.elapsed();
                                      if (made < 0 && loaded >= 0
                                          && ctl->EvaluateJavaScriptForTest(QStringLiteral("typeof lcObj !== 'undefined' && "
                                                                                    "Object.keys(lcObj).length > 0"),
                                                                     2000)
                                                 .toBool())
                                          made = t.elapsed();
                                      return !ctl->IsLoading()
                                          && ctl->EvaluateJavaScriptForTest(QStringLiteral("typeof LCLayer !== 'undefined' && "
                                                                                    "LCLayer.getLayers().length > 0"),
                                                                     2000)
                                                 .toBool();
                                  },
                                  60000);
    const qint64 ms = t.elapsed();
    if (qEnvironmentVariableIsSet("SC_BENCH_STEPS"))
        std::fprintf(stderr, "shown %lld (created %lld), page initialised %lld, loaded %lld, markers made %lld, drawn %lld ms\n",
                     (long long)shown, (long long)created, (long long)initialised, (long long)loaded, (long long)made,
                     (long long)ms);
    run.Boxes.enqueue(mrYes);
    w->close();
    delete w;
    return drawn ? ms : -1;
}

qint64 MeasurePage()
{
    TRun run;
    if (!run.Dm)
        return -1;
    // The same map: the network's nodes and links as the console reads them.
    QSqlError error;
    if (!MainLists::LoadMapLayers(DM->Con(), &DM->G_NodeGeoJson, &DM->G_LinkGeoJson, &error))
        return -1;
    QWidget window;
    window.resize(1600, 1000);
    window.show();
    QElapsedTimer t;
    t.start();
    // The page's own start: its initialisation script with the network, without a
    // marker or outline.
    TMapViewController *ctl = nullptr;
    ctl = new TMapViewController(&window, &window, DM->G_URL, [&ctl] {
        const TInitMapPageScript s = MainMapPage::InitMapPage(TMainMapPageConfig::FromDM(), TMapLegend(), {}, {});
        if (!s.PreScript.isEmpty())
            ctl->ExecuteJavaScript(s.PreScript);
        ctl->ExecuteJavaScript(s.Script);
    });
    ctl->Load(DM->G_URL);
    const bool loaded = MainTest::WaitFor(
        [&] {
            return !ctl->IsLoading()
                && ctl->EvaluateJavaScriptForTest(QStringLiteral("typeof map !== 'undefined' && map._loaded === true"), 2000).toBool();
        },
        60000);
    const qint64 ms = t.elapsed();
    delete ctl;
    return loaded ? ms : -1;
}

qint64 Median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 2 && QByteArray(argv[1]) == "--child" ? QString::fromLatin1(argv[2]) : QString();
    if (!mode.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        InitMapViewRuntime();
        QApplication app(argc, argv);
        RegisterConsoleWindows();
        const qint64 ms = mode == QLatin1String("console") ? MeasureConsole() : MeasurePage();
        std::printf("%lld\n", static_cast<long long>(ms));
        return ms < 0 ? 1 : 0;
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (!TestDb::create(kDb, true)) {
        std::fprintf(stderr, "no test database (start tests/fixture/mariadb.sh first)\n");
        return 1;
    }
    QList<qint64> console, page;
    for (int r = 0; r < runs; ++r) {
        for (const char *m : {"page", "console"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(m)});
            if (!child.waitForFinished(120000) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s run failed: %s\n", m, child.readAllStandardError().right(2000).constData());
                return 1;
            }
            const qint64 ms = child.readAllStandardOutput().trimmed().toLongLong();
            if (qEnvironmentVariableIsSet("SC_BENCH_STEPS")) {
                const QByteArray err = child.readAllStandardError();
                for (const QByteArray &l : err.split('\n'))
                    if (l.startsWith("shown "))
                        std::fprintf(stderr, "%s\n", l.constData());
            }
            (QByteArray(m) == "page" ? page : console) << ms;
        }
    }
    const qint64 c = Median(console), p = Median(page);
    std::printf("login to markers drawn:            %6lld ms (median of %d)\n", static_cast<long long>(c), runs);
    std::printf("the page's own load of the same map: %6lld ms (median of %d)\n", static_cast<long long>(p), runs);
    std::printf("ratio %.2f (goal 1.5 or less)\n", p > 0 ? double(c) / double(p) : 0.0);
    return 0;
}

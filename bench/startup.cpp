// From login to the intersections' markers on the map: the main window created on
// the demo city in the fixture's MariaDB, with its real map page, its local
// application server and the centre-server simulator sending states every second,
// until the map's intersection layer holds markers, and until every marker shown
// has the colour of its live state; beside it the same page loaded by itself with
// the same map (its network layers, no markers) until its initialisation has run.
// Each figure is taken in a process of its own (both start their browser cold),
// alternately; each run, the medians, the maxima and their ratios are printed (goal: markers
// in live colours within 1.5 times the page's own load, the maximum of the runs).
// A marker shown in the communication-failure colour before any state image
// reported a state is counted and printed (goal: none).
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-startup [runs]
// With SC_BENCH_STEPS=1 each console run also prints when the window was shown, the
// page loaded and the markers made, and the main window's own steps (SC_STARTUP_STEPS).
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
#include "core/legend/MapLegend.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "mainwindow/AppServerClientUnit.h"
#include "mainwindow/ConsoleWindows.h"
#include "mainwindow/MainListsUnit.h"
#include "mainwindow/untMain.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "RcSim.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/legend/LcStatusColor.h"
#include "foundation/QuorvalBase.h"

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

    explicit TRun(int mntrPort = 0)
        : Folder(kDb, QStringLiteral("[COM-ENV]\nRC_IP=127.0.0.1\nRC_MNTR_PORT=%1\nRC_MNTR_PERIOD=1\nAPP_CTRL_PORT=%2\n"
                                     "APP_PIPE_NAME=OvikAppSvr-bench-%3\nTILE_URL=http://127.0.0.1:%4/tiles\n"
                                     "[MAP]\nLAT=37.5050\nLNG=127.0420\nZOOM=15\n"
                                     "[FORM]\nFORM_MAXIMIZE=0\nLEFT=0\nTOP=40\nWIDTH=1600\nHEIGHT=1000\n")
                          .arg(mntrPort > 0 ? mntrPort : FreePort())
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

// Whether every marker the page shows has the colour of its live record's state (of
// the latest image or the one before), and every one of them has had a state image; *early is set when a marker shows the
// communication-failure colour while its record has had no image.
// The markers the page shows, "number=#colour" each (empty while it shows none).
QString ShownMarkers(TMapViewController *ctl)
{
    return ctl->EvaluateJavaScriptForTest(
                  QStringLiteral("typeof LCLayer === 'undefined' ? '' : LCLayer.getLayers().map(function (m) "
                                 "{ return m.options.lcId + '=' + (m.blinking() ? m._tmpColor : m.options.color); }).join(',')"),
                  2000)
        .toString();
}

bool MarkersInLiveColours(TfrmMain *w, const QString &shown, bool *early)
{
    if (shown.isEmpty())
        return false;
    const TMapLegend legend = w->Legend();
    const TLcStatusColors &colours = legend.Status;
    const QString failure = QLatin1Char('#') + TColorToHex(colours.State[0]);
    bool all = true;
    for (const QString &item : shown.split(QLatin1Char(','))) {
        const int n = item.section(QLatin1Char('='), 0, 0).toInt();
        const QString colour = item.section(QLatin1Char('='), 1).toUpper();
        const PSTT_LC_INFO info = w->LcInfoSet().GetLcInfo(n);
        if (!info)
            return false;
        const bool reported = info->mntr_ok || info->opr_stat_prev >= 0;
        if (!reported) {
            if (qEnvironmentVariableIsSet("SC_BENCH_WHY"))
                std::fprintf(stderr, "LC%d shows %s, no state yet\n", n, qPrintable(colour));
            if (colour == failure.toUpper() && info->is_use)
                *early = true;
            all = false;
            continue;
        }
        bool inUse = info->is_use;
        if (!inUse && info->virtualLC_No >= 1) {
            const PSTT_LC_INFO main = w->LcInfoSet().GetLcInfo(info->virtualLC_No);
            inUse = main && main->is_use;
        }
        // The state of the latest image, or of the one before while the page takes the
        // latest (a marker whose state just changed is one cycle behind).
        auto hex = [&](int state) {
            return (QLatin1Char('#') + TColorToHex(LcUseColor(colours, inUse, state, info->oprMode))).toUpper();
        };
        if (colour != hex(info->opr_stat) && (info->opr_stat_prev < 0 || colour != hex(info->opr_stat_prev))) {
            if (qEnvironmentVariableIsSet("SC_BENCH_WHY"))
                std::fprintf(stderr, "LC%d shows %s, its state %d (%s), before %d, in use %d\n", n, qPrintable(colour),
                             info->opr_stat, qPrintable(hex(info->opr_stat)), info->opr_stat_prev, int(inUse));
            all = false;
        }
    }
    return all;
}

// One measurement in this process: milliseconds to the markers drawn, or -1; the
// milliseconds to every marker in its live colour in *live.
qint64 MeasureConsole(qint64 *live, bool *early)
{
    rcsim::RcSim sim;
    QString simError;
    if (!sim.start(&simError)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(simError));
        return -1;
    }
    TRun run(sim.mntrPort());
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
    qint64 firstState = -1;
    *live = -1;
    auto noteState = [&] {
        const PSTT_LC_INFO info = w->LcInfoSet().GetLcInfo(1);
        if (firstState < 0 && info && (info->mntr_ok || info->opr_stat_prev >= 0))
            firstState = t.elapsed();
    };
    const bool drawn = ctl && MainTest::WaitFor(
                                  [&] {
                                      noteState();
                                      if (loaded < 0 && !ctl->IsLoading())
                                          loaded = t.elapsed();
                                      if (made < 0 && loaded >= 0
                                          && ctl->EvaluateJavaScriptForTest(QStringLiteral("typeof lcObj !== 'undefined' && "
                                                                                    "Object.keys(lcObj).length > 0"),
                                                                     2000)
                                                 .toBool())
                                          made = t.elapsed();
                                      if (ctl->IsLoading())
                                          return false;
                                      // The colours are read in the same look at the page
                                      // that finds the markers drawn: the page's next
                                      // work (the group outlines) may keep it busy after.
                                      const QString markers = ShownMarkers(ctl);
                                      if (markers.isEmpty())
                                          return false;
                                      if (*live < 0 && MarkersInLiveColours(w, markers, early))
                                          *live = t.elapsed();
                                      return true;
                                  },
                                  60000);
    const qint64 ms = t.elapsed();
    if (drawn && *live < 0
        && MainTest::WaitFor([&] { noteState(); return MarkersInLiveColours(w, ShownMarkers(ctl), early); }, 60000))
        *live = t.elapsed();
    if (qEnvironmentVariableIsSet("SC_BENCH_STEPS"))
        std::fprintf(stderr, "shown %lld (created %lld), page initialised %lld, loaded %lld, markers made %lld, drawn %lld ms, "
                             "live colours %lld ms (first state of intersection 1 at %lld ms)\n",
                     (long long)shown, (long long)created, (long long)initialised, (long long)loaded, (long long)made,
                     (long long)ms, (long long)*live, (long long)firstState);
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
    const qint64 created = t.elapsed();
    qint64 initialised = -1;
    QObject::connect(ctl, &TMapViewController::pageInitialised, [&] { initialised = t.elapsed(); });
    ctl->Load(DM->G_URL);
    const bool loaded = MainTest::WaitFor(
        [&] {
            return !ctl->IsLoading()
                && ctl->EvaluateJavaScriptForTest(QStringLiteral("typeof map !== 'undefined' && map._loaded === true"), 2000).toBool();
        },
        60000);
    const qint64 ms = t.elapsed();
    if (qEnvironmentVariableIsSet("SC_BENCH_STEPS"))
        std::fprintf(stderr, "page alone: browser made %lld, initialised %lld, loaded %lld ms\n", (long long)created,
                     (long long)initialised, (long long)ms);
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
        if (mode == QLatin1String("console")) {
            qint64 live = -1;
            bool early = false;
            const qint64 ms = MeasureConsole(&live, &early);
            std::printf("%lld %lld %d\n", static_cast<long long>(ms), static_cast<long long>(live), early ? 1 : 0);
            return ms < 0 || live < 0 ? 1 : 0;
        }
        const qint64 ms = MeasurePage();
        std::printf("%lld\n", static_cast<long long>(ms));
        return ms < 0 ? 1 : 0;
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (!TestDb::create(kDb, true)) {
        std::fprintf(stderr, "no test database (start tests/fixture/mariadb.sh first)\n");
        return 1;
    }
    QList<qint64> console, page, live;
    int early = 0;
    for (int r = 0; r < runs; ++r) {
        for (const char *m : {"page", "console"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            if (qEnvironmentVariableIsSet("SC_BENCH_STEPS")) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("SC_STARTUP_STEPS"), QStringLiteral("1"));
                child.setProcessEnvironment(env);
            }
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(m)});
            if (!child.waitForFinished(120000) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s run failed: %s\n", m, child.readAllStandardError().right(2000).constData());
                return 1;
            }
            const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
            const qint64 ms = out.value(0).toLongLong();
            if (QByteArray(m) == "console") {
                live << out.value(1).toLongLong();
                early += out.value(2).toInt();
            }
            if (qEnvironmentVariableIsSet("SC_BENCH_STEPS")) {
                const QByteArray err = child.readAllStandardError();
                for (const QByteArray &l : err.split('\n'))
                    if (l.startsWith("shown ") || l.startsWith("step ") || l.startsWith("page alone"))
                        std::fprintf(stderr, "%s\n", l.constData());
            }
            (QByteArray(m) == "page" ? page : console) << ms;
        }
    }
    // Each run: the page's own load, then the console's markers in live colours.
    for (int r = 0; r < runs && r < page.size() && r < live.size(); ++r)
        std::printf("run %d: page's load %6lld ms, markers in live colours %6lld ms, ratio %.2f\n", r + 1,
                    static_cast<long long>(page.at(r)), static_cast<long long>(live.at(r)),
                    page.at(r) > 0 ? double(live.at(r)) / double(page.at(r)) : 0.0);
    const qint64 c = Median(console), p = Median(page), l = Median(live);
    const qint64 lMax = *std::max_element(live.cbegin(), live.cend());
    const qint64 pMax = *std::max_element(page.cbegin(), page.cend());
    std::printf("login to markers drawn:            %6lld ms (median of %d)\n", static_cast<long long>(c), runs);
    std::printf("login to markers in live colours:  %6lld ms (median), %6lld ms (max of %d)\n", static_cast<long long>(l),
                static_cast<long long>(lMax), runs);
    std::printf("the page's own load of the same map: %6lld ms (median), %6lld ms (max of %d)\n", static_cast<long long>(p),
                static_cast<long long>(pMax), runs);
    std::printf("markers drawn / page's load: ratio %.2f (goal 1.5 or less)\n", p > 0 ? double(c) / double(p) : 0.0);
    const double liveRatio = pMax > 0 ? double(lMax) / double(pMax) : 0.0;
    std::printf("markers in live colours / page's load, max of %d: ratio %.2f (goal 1.5 or less)%s\n", runs, liveRatio,
                liveRatio > 1.5 ? "  OVER" : "");
    // Each run beside the page's load taken just before it.
    double worst = 0;
    for (int r = 0; r < runs && r < page.size() && r < live.size(); ++r)
        worst = std::max(worst, page.at(r) > 0 ? double(live.at(r)) / double(page.at(r)) : 0.0);
    std::printf("markers in live colours / page's load of the same round, worst of %d: ratio %.2f (goal 1.5 or less)%s\n",
                runs, worst, worst > 1.5 ? "  OVER" : "");
    std::printf("runs with a marker in the failure colour before any state: %d (goal 0)\n", early);
    return 0;
}

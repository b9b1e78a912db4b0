// Map refresh of one monitoring cycle with 1,024 intersections on the main page:
// the colour and arrow script of the listed intersections whose drawn state changed
// is built, run in the page and applied (the page has answered). Prints the time per
// cycle with every state changing, with the states steady and with every marker
// sent, beside the script for zero changes measured in the same run; the cycle with
// every state changing and the first cycle also as ratios to the full send (every
// marker sent, the page just loaded) measured in the same run; and, measured apart,
// how a cycle with every state changing divides into building, the page's script and
// the page's drawing of the change (with the part of it that is the arrows' canvas
// painting, timed inside the page).
//   bench-map_refresh [cycles]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "MapGridCity.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "core/Quorval.h"
#include "centrelink/RC2MMIUnit.h"

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    ScriptedMsgDlg boxes;
    const int cycles = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    constexpr int kCount = 1024;

    // 1,024 intersections on a 32 x 32 grid, each with one arrow per ring.
    TLC_INFO_SET set;
    QList<TLcMarkerSpec> markers;
    MapGridCity::Fill(32, 1, set, markers);
    const TMainMapPageConfig config = MapGridCity::Config(32, QStringLiteral("16"));
    const TMapLegend legend = TMapLegend::Defaults();

    QWidget window;
    window.resize(1280, 800);
    auto *panel = new QWidget(&window);
    panel->setGeometry(0, 0, 1280, 800);
    const QUrl url = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("html/main.html")));
    TMapViewController *ctl = nullptr;
    QElapsedTimer initTimer;
    ctl = new TMapViewController(&window, panel, url, [&] {
        const TInitMapPageScript s = MainMapPage::InitMapPage(config, legend, markers, {}, nullptr);
        ctl->ExecuteJavaScript(s.Script);
    });
    window.show();
    initTimer.start();
    ctl->Load(url);
    QElapsedTimer wait;
    wait.start();
    while (ctl->IsLoading() && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (ctl->IsLoading()) {
        std::fprintf(stderr, "map page did not load (html/main.html beside the program?)\n");
        return 1;
    }
    const qint64 initMs = initTimer.elapsed();
    // Every marker visible, as after getAxLCLayer at a high zoom.
    ctl->EvaluateJavaScriptForTest(QStringLiteral("for (var o in lcObj) { LCLayer.addLayer(lcObj[o]); } 0"), 60000);

    QStringList all;
    for (int n = 1; n <= kCount; ++n)
        all << QString::number(n);
    const QString drawLc = all.join(QLatin1Char(','));
    auto *rng = QRandomGenerator::global();
    MainMapPage::TLcMarkerRecord record;
    double scriptMs = 0; // time the page spent in the scripts themselves
    // One measured cycle as the main window runs it for the page's drawLC answer: the
    // script of the changed intersections is built, run and applied (the page has
    // answered). Nothing runs when nothing changed.
    auto cycle = [&](double *build, double *total, qint64 *chars) {
        QElapsedTimer t;
        t.start();
        const QString script = record.DrawLCScript(drawLc, set, legend, 18, 19, 4);
        *build += t.nsecsElapsed() / 1e6;
        *chars += script.size();
        if (!script.isEmpty())
            scriptMs += ctl->EvaluateJavaScriptForTest(QStringLiteral("(function () { var t0 = performance.now();")
                                                     + script + QStringLiteral("; return performance.now() - t0; })()"),
                                                 60000)
                            .toDouble();
        *total += t.nsecsElapsed() / 1e6;
    };
    // Another state for every intersection, so that every marker changes.
    auto changeEveryState = [&] {
        for (int n = 1; n <= kCount; ++n) {
            PSTT_LC_INFO info = set.GetLcInfo(n);
            info->opr_stat = (info->opr_stat + 1 + int(rng->bounded(12))) % 13;
            info->oprMode = int(rng->bounded(6));
            info->flash = rng->bounded(10) == 0 ? 1 : 0;
            info->phaseA = 0;
            info->phaseB = 0;
        }
    };
    // a) every state image changes every intersection's state (worst case);
    double changingBuild = 0, changingTotal = 0;
    double firstCycle = 0; // the first one also draws every arrow for the first time
    qint64 changingChars = 0;
    for (int c = 0; c < cycles; ++c) {
        changeEveryState();
        const double before = changingTotal;
        cycle(&changingBuild, &changingTotal, &changingChars);
        if (c == 0)
            firstCycle = changingTotal - before;
    }
    const double changingScript = scriptMs / cycles;
    // b) steady operation: the states stay as they are (the common cycle).
    for (int n = 1; n <= kCount; ++n) {
        PSTT_LC_INFO info = set.GetLcInfo(n);
        info->opr_stat = 1;
        info->oprMode = 4;
        info->flash = 0;
    }
    double warm = 0, warmTotal = 0;
    qint64 warmChars = 0;
    cycle(&warm, &warmTotal, &warmChars);
    double steadyBuild = 0, steadyTotal = 0;
    qint64 steadyChars = 0;
    for (int c = 0; c < cycles; ++c)
        cycle(&steadyBuild, &steadyTotal, &steadyChars);
    // c) the limit's unit: the script for zero changes, one empty call run in the page.
    double emptyTotal = 0;
    for (int c = 0; c < cycles; ++c) {
        QElapsedTimer t;
        t.start();
        ctl->EvaluateJavaScriptForTest(QStringLiteral(" applyLcStates([]); 0"), 60000);
        emptyTotal += t.nsecsElapsed() / 1e6;
    }
    // d) every marker sent whatever it shows (the page just loaded).
    double fullBuild = 0, fullTotal = 0;
    qint64 fullChars = 0;
    for (int c = 0; c < cycles; ++c) {
        record.Clear();
        cycle(&fullBuild, &fullTotal, &fullChars);
    }

    // e) where a cycle with every state changing spends its time, measured apart (the
    // waits below would hide the drawing from the figures above): the page's
    // drawing of the change is the time from the script's answer until the page has
    // drawn its next frame.
    double drawMs = 0, partScript = 0, partBuild = 0;
    // The arrows' canvas painting, timed inside the page.
    ctl->EvaluateJavaScriptForTest(QStringLiteral("window.ovikBenchPaint = 0; (function () { var r = mvmtRenderer(), f = r._redraw;"
                                           " r._redraw = function () { var t = performance.now(); f.call(this);"
                                           " window.ovikBenchPaint += performance.now() - t; }; })(); 0"),
                            60000);
    for (int c = 0; c < cycles; ++c) {
        changeEveryState();
        // A frame first, so that nothing drawn before is counted.
        auto frame = [&] {
            ctl->EvaluateJavaScriptForTest(QStringLiteral("window.ovikBenchFrame = false; requestAnimationFrame(function () {"
                                                   " var ch = new MessageChannel(); ch.port1.onmessage = function () {"
                                                   " window.ovikBenchFrame = true; }; ch.port2.postMessage(0); }); 0"),
                                    60000);
            QElapsedTimer w;
            w.start();
            while (!ctl->EvaluateJavaScriptForTest(QStringLiteral("window.ovikBenchFrame"), 60000).toBool() && w.elapsed() < 60000) {
            }
        };
        frame();
        const double before = scriptMs;
        double build = 0, total = 0;
        qint64 chars = 0;
        cycle(&build, &total, &chars);
        partBuild += build;
        partScript += scriptMs - before;
        QElapsedTimer t;
        t.start();
        frame();
        drawMs += t.nsecsElapsed() / 1e6;
    }

    const double changing = changingTotal / cycles, empty = emptyTotal / cycles;
    std::printf("map refresh, %d intersections with two arrows each on the page, %d cycles\n", kCount, cycles);
    std::printf("  page initialisation (load + InitMapPage):   %lld ms\n", static_cast<long long>(initMs));
    std::printf("  states changing:  build %.2f ms, build + run + applied %.2f ms per cycle (%lld characters)"
                "   (goal: under 150 ms)\n",
                changingBuild / cycles, changing, static_cast<long long>(changingChars / cycles));
    std::printf("    of which the page's script itself: %.2f ms per cycle\n", changingScript);
    if (cycles > 1)
        std::printf("    first cycle (draws every arrow for the first time) %.2f ms, the others %.2f ms per cycle\n",
                    firstCycle, (changingTotal - firstCycle) / (cycles - 1));
    std::printf("    measured apart: build %.2f ms, the page's script %.2f ms, the page's drawing of the change"
                " (until its next frame) %.2f ms per cycle\n",
                partBuild / cycles, partScript / cycles, drawMs / cycles);
    std::printf("      of which the arrows' canvas painting (timed in the page) %.2f ms per cycle\n",
                ctl->EvaluateJavaScriptForTest(QStringLiteral("window.ovikBenchPaint"), 60000).toDouble() / cycles);
    const double full = fullTotal / cycles;
    std::printf("  states steady:    build %.2f ms, build + run + applied %.2f ms per cycle (%lld characters)\n",
                steadyBuild / cycles, steadyTotal / cycles, static_cast<long long>(steadyChars / cycles));
    std::printf("  every marker sent (page loaded): build %.2f ms, build + run + applied %.2f ms (%lld characters)\n",
                fullBuild / cycles, fullTotal / cycles, static_cast<long long>(fullChars / cycles));
    std::printf("  script for zero changes (one empty call run in the page): %.2f ms per cycle\n", empty);
    std::printf("  ratio states changing / zero changes: %.1f\n", changing / qMax(1e-3, empty));
    std::printf("  ratio states steady / zero changes:   %.2f\n", (steadyTotal / cycles) / qMax(1e-3, empty));
    std::printf("  ratio states changing / 150 ms goal:  %.2f\n", changing / 150.0);
    std::printf("  ratio states changing / full send:    %.2f   (goal: at most 1)\n", changing / qMax(1e-3, full));
    std::printf("  ratio first cycle / full send:        %.2f   (goal: at most 2)\n", firstCycle / qMax(1e-3, full));
    std::printf("  states changing / 50 ms goal:         %.2f\n", changing / 50.0);
    return 0;
}

// Map refresh of one monitoring cycle with 1,024 intersections, two arrows each, on
// the main page, every marker in view. Every figure is one path timed the same way:
// built in the console, run in the page, and applied until drawn (from the start of
// the build until the page has drawn its next frame after the script answered).
//
//   delta: the monitoring cycle as the main window runs it for the page's drawLC
//     answer: only the intersections whose drawn state differs from what the page
//     shows are sent (colour, blink, the changed rings' arrows), applied in place.
//   full send: what a reload of the markers sends (the main window's marker redraw):
//     every marker built again in the page, then, the record of what the page shows
//     being empty, every intersection's whole record with both arrows, which the page
//     draws anew.
//   first cycle: the first delta after the page has loaded its markers; the record is
//     empty, so it is the whole record of every intersection too, and the page builds
//     every arrow for the first time.
//
// The delta and the full send are measured on the same change of every state: from
// the same states S0 shown on the page to the same states S1. The page is brought
// back to S0 (not timed) between the two. Prints the three figures, the delta and the
// first cycle as ratios to the full send (goals: at most 1 and at most 2), the delta
// beside the 50 ms goal, the steady cycle (no state changes: nothing is sent, so it
// is the wait for the page's next frame that every figure includes), and how each
// figure divides into building, the page's script and its drawing (with the arrows'
// canvas painting, timed inside the page).
//   bench-map_refresh [cycles]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "BenchWait.h"
#include "MapGridCity.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "core/services/Quorval.h"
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
    Bench::WaitFor([ctl] { return !ctl->IsLoading(); }, 120000);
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
    const QList<int> allList = MainMapPage::ParseLcList(all.join(QLatin1Char(',')));
    auto *rng = QRandomGenerator::global();
    MainMapPage::TLcMarkerRecord record;

    // The arrows' canvas painting, timed inside the page.
    ctl->EvaluateJavaScriptForTest(QStringLiteral("window.ovikBenchPaint = 0; (function () { var r = mvmtRenderer(), f = r._redraw;"
                                                  " r._redraw = function () { var t = performance.now(); f.call(this);"
                                                  " window.ovikBenchPaint += performance.now() - t; }; })(); 0"),
                                   60000);
    auto paintMs = [&] {
        return ctl->EvaluateJavaScriptForTest(QStringLiteral("(function () { var p = window.ovikBenchPaint;"
                                                             " window.ovikBenchPaint = 0; return p; })()"),
                                              60000)
            .toDouble();
    };
    // Waits until the page has drawn its next frame (the frame's task has run).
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
    // Runs a script in the page; the time the page spent in it.
    auto run = [&](const QString &script) {
        if (script.isEmpty())
            return 0.0;
        return ctl->EvaluateJavaScriptForTest(QStringLiteral("(function () { var t0 = performance.now();") + script
                                                  + QStringLiteral("; return performance.now() - t0; })()"),
                                              60000)
            .toDouble();
    };
    // One path timed from its build until drawn, divided into its parts.
    struct TTimed
    {
        double Build = 0, Script = 0, Draw = 0, Total = 0, Paint = 0;
        qint64 Chars = 0;
        void Add(const TTimed &o)
        {
            Build += o.Build, Script += o.Script, Draw += o.Draw, Total += o.Total, Paint += o.Paint;
            Chars += o.Chars;
        }
    };
    // Times one path: `send` builds and runs its scripts (adding to the build and
    // script figures), then the page draws its next frame.
    auto timed = [&](const std::function<void(TTimed &)> &send) {
        TTimed r;
        frame();
        paintMs();
        QElapsedTimer t;
        t.start();
        send(r);
        const double ran = t.nsecsElapsed() / 1e6;
        frame();
        r.Total = t.nsecsElapsed() / 1e6;
        r.Draw = r.Total - ran;
        r.Paint = paintMs();
        return r;
    };
    // Builds `build`'s script and runs it in the page.
    auto send = [&](TTimed &r, const std::function<QString()> &build) {
        QElapsedTimer b;
        b.start();
        const QString script = build();
        r.Build += b.nsecsElapsed() / 1e6;
        r.Chars += script.size();
        r.Script += run(script);
    };
    // The delta of the monitoring cycle.
    auto delta = [&] {
        return timed([&](TTimed &r) {
            send(r, [&] { return record.DrawLCScript(allList, set, legend, 18, 19, 4); });
        });
    };
    // The full send: the markers rebuilt (as the main window's marker redraw does,
    // its record cleared), the rebuilt markers put on their layer (as the page does
    // for those in view) and every intersection's whole record applied.
    auto fullSend = [&] {
        return timed([&](TTimed &r) {
            send(r, [&] {
                QString rebuild;
                record.Clear();
                MainMapPage::DrawLCMarkers(rebuild, legend, markers, nullptr);
                return rebuild + QStringLiteral(" for (var o in lcObj) { LCLayer.addLayer(lcObj[o]); }");
            });
            send(r, [&] { return record.DrawLCScript(allList, set, legend, 18, 19, 4); });
        });
    };

    // The states a cycle changes, to go from one set of states to another again.
    struct TState
    {
        int Stat, Mode, Flash, PhaseA, PhaseB;
    };
    auto states = [&] {
        QList<TState> out;
        for (int n = 1; n <= kCount; ++n) {
            const PSTT_LC_INFO i = set.GetLcInfo(n);
            out << TState{i->opr_stat, i->oprMode, i->flash, i->phaseA, i->phaseB};
        }
        return out;
    };
    auto setStates = [&](const QList<TState> &s) {
        for (int n = 1; n <= kCount; ++n) {
            PSTT_LC_INFO i = set.GetLcInfo(n);
            const TState &v = s[n - 1];
            i->opr_stat = v.Stat, i->oprMode = v.Mode, i->flash = v.Flash, i->phaseA = v.PhaseA, i->phaseB = v.PhaseB;
        }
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

    // The first cycle after the page loaded its markers: every arrow is built.
    changeEveryState();
    const TTimed first = delta();

    // The same change of every state by the delta and by the full send.
    TTimed changing, full;
    for (int c = 0; c < cycles; ++c) {
        const QList<TState> from = states();
        changeEveryState();
        const QList<TState> to = states();
        changing.Add(delta());
        // Back to the same states as before, untimed.
        setStates(from);
        run(record.DrawLCScript(allList, set, legend, 18, 19, 4));
        setStates(to);
        full.Add(fullSend());
    }
    // Steady operation: the states stay as they are (the common cycle).
    TTimed steady;
    for (int c = 0; c < cycles; ++c)
        steady.Add(delta());

    auto line = [&](const char *what, const TTimed &t, int n) {
        std::printf("  %s build + run + applied until drawn %.2f ms (%lld characters)\n"
                    "      build %.2f ms, the page's script %.2f ms, the page's drawing (until its next frame) %.2f ms,"
                    " of which the arrows' canvas painting %.2f ms\n",
                    what, t.Total / n, static_cast<long long>(t.Chars / n), t.Build / n, t.Script / n, t.Draw / n,
                    t.Paint / n);
    };
    std::printf("map refresh, %d intersections with two arrows each on the page, %d cycles\n", kCount, cycles);
    std::printf("  page initialisation (load + InitMapPage):   %lld ms\n", static_cast<long long>(initMs));
    line("every state changing, delta:          ", changing, cycles);
    line("every state changing, full send:      ", full, cycles);
    line("first cycle after the page loaded:    ", first, 1);
    line("states steady, delta:                 ", steady, cycles);
    const double changingMs = changing.Total / cycles, fullMs = full.Total / cycles;
    std::printf("  ratio every state changing (delta) / full send: %.2f   (goal: at most 1)\n", changingMs / qMax(1e-3, fullMs));
    std::printf("  ratio first cycle / full send:                  %.2f   (goal: at most 2)\n",
                first.Total / qMax(1e-3, fullMs));
    std::printf("  every state changing (delta) %.2f ms beside the 50 ms goal: ratio %.2f   (goal: at most 1)\n",
                changingMs, changingMs / 50.0);
    return 0;
}

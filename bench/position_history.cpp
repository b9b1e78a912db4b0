// The on-board unit position history at a day's volume: one unit reporting every
// second (86,400 stored positions), both kinds ticked, through the real window and
// its page (offscreen). Times the search (rows in the grid; the page reads the
// positions meanwhile) and the map button to every position drawn, beside the
// page's own drawing of the same positions from one prepared array measured in
// the same run, as a ratio; and the longest stall of the user-interface thread (a
// 10 ms timer's lateness) over both.
//   bench-position_history
// Needs the test database server running (ctest -R mariadb_start) and, as the
// tests have it, SC_TEST_DB_DIR=build/testdb.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "BenchWait.h"
#include "CoreKitSupport.h"
#include "ObeDay.h"
#include "TestDb.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/NetworkWindows.h"

namespace {
const char *const kDb = "bench_position_history";
constexpr int kDay = ObeDay::kPositions;
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    InitMapViewRuntime();
    QApplication app(argc, argv);
    if (!TestDb::create(kDb, false))
        return 1;
    CoreKit::TDataModule dm(kDb);
    if (!dm.ok || !CoreKit::LoadLanguage())
        return 1;
    ScriptedMsgDlg boxes;
    DM->G_MIN_URL = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("html/min.html")))
                        .toString();
    DM->G_TILE_URL.clear();
    SetMapFrameHost(MapFrameHostOfProgram());

    // The day is written by statements longer than the console's statement time-out.
    {
        TThreadConnection fill(DM->ConnectionFactory().ForLongStatements(), QStringLiteral("BenchFill"));
        if (!ObeDay::Fill(fill.db()))
            return 1;
    }

    auto *w = new TLinkLocationHistoryForm(nullptr);
    auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
    if (!bridge)
        return 1;
    TMapViewController *ctl = bridge->Controller();
    w->show();
    Bench::WaitFor([w] { return !w->IsLoading(); }, 60000);
    if (w->IsLoading()) {
        std::fprintf(stderr, "page did not load (html/min.html beside the program?)\n");
        return 1;
    }
    w->edtSearchValue->setText(QStringLiteral("OBE0001"));
    w->edtFromYmd->setDate(QDate(2024, 5, 1));
    w->edtFromHms->setTime(QTime(8, 0));
    w->edtToYmd->setDate(QDate(2024, 5, 2));
    w->edtToHms->setTime(QTime(7, 59, 59));
    w->chkRaw->setChecked(true);
    w->chkCorrected->setChecked(true);

    // The stall meter: a 10 ms timer's longest lateness.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer meter;
    meter.setInterval(10);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last - 10);
        last = now;
    });

    bool searched = false, drawing = false;
    qint64 searchMs = 0;
    clock.start();
    meter.start();
    QTimer::singleShot(20, w, [&] {
        w->actSearchExecute();
        searchMs = clock.elapsed() - 20;
        searched = true;
        QTimer::singleShot(0, w, [&] {
            w->btnViewMapClick();
            drawing = true;
        });
    });
    Bench::WaitFor([&] { return drawing; }, 300000);
    // Every script handed over has run once the page answers this one.
    const int held =
        ctl->EvaluateJavaScriptForTest(QStringLiteral("historyLayer.getLayers().reduce(function (s, l) { return s + l.count(); }, 0)"),
                                120000)
            .toInt();
    // ... and the canvases drawn after the last batch.
    Bench::WaitFor([ctl] {
        return ctl->EvaluateJavaScriptForTest(QStringLiteral("historyLayer.getLayers().every(function (l) { return !l._dirty; })"))
            .toBool();
    }, 60000);
    const qint64 totalMs = clock.elapsed() - 20;
    meter.stop();
    const int rows = w->gtvGrid->GridModel()->RecordCount();

    // The page's own drawing of the same positions from one prepared array per kind.
    const double pageMs =
        ctl->EvaluateJavaScriptForTest(
               QStringLiteral(
                   "(function () { var ls = historyLayer.getLayers(), a = ls.map(function (l) {"
                   " var c = new Array(2 * l.count()); for (var i = 0; i < l.count(); i++) { c[2 * i] = l._lat[i];"
                   " c[2 * i + 1] = l._lng[i]; } return [l._colour, c, l._obe.slice(), l._time.slice(), l._rse.slice()]; });"
                   " var t0 = performance.now(); historyLayer.clearLayers();"
                   " a.forEach(function (x) { obeHistoryAdd(x[0], x[1], x[2], x[3], x[4]); });"
                   " obeHistoryDraw();"
                   " return performance.now() - t0; })()"),
               120000)
            .toDouble();

    std::printf("position history: %d rows, %d positions held by the page (both kinds)\n", rows, held);
    std::printf("  search (rows in the grid)      %8lld ms\n", searchMs);
    std::printf("  search to drawn                %8lld ms\n", totalMs);
    std::printf("  page drawing one array         %8.1f ms\n", pageMs);
    std::printf("  ratio map button to drawn / page drawing %6.2f   (goal: under 2)\n",
                double(totalMs - searchMs) / std::max(0.001, pageMs));
    std::printf("  ratio search to drawn / page drawing     %6.2f   (goal: under 2)\n",
                double(totalMs) / std::max(0.001, pageMs));
    std::printf("  longest user-interface stall   %8lld ms   (goal: under 100 ms)\n", longest);
    delete w;
    SetMapFrameHost({});
    return rows == kDay && held == 2 * kDay ? 0 : 1;
}

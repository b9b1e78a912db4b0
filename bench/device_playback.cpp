// The device playback's merge of a day of position batches: 100 devices, each
// storing a batch of six positions every minute (144,000 batches, 864,000
// positions), merged per device in storing order and turned into the parts of the
// playback script the location page takes, as the search's worker does, then handed
// over part by part as the window's user-interface thread does, up to the page's
// call (a bridge that counts the scripts without keeping them). Printed beside the
// time QJsonDocument takes only to parse the same LOCATIONS texts, as ratios: the
// whole, and the formatting and hand-over alone (the merged positions made into the
// script's parts, and those handed over).
// First, the same day stored in the test database and searched through the real
// window and its page (offscreen): the search's time to the tracks drawn, and the
// resident memory of the console and of the page's process once they are drawn,
// together beside the 400 MB they should stay under.
// The page's own taking of the parts is timed by the map scale test.
//   build/bin/bench-device_playback [devices] [minutes] [--no-window]
// The window's part needs the test database server running (ctest -R mariadb_start)
// and, as the tests have it, SC_TEST_DB_DIR=build/testdb; --no-window leaves it out.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QAction>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <cstdio>

#include "BenchWait.h"
#include "CoreKitSupport.h"
#include "DevicePlaybackDay.h"
#include "TestDb.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "windowkit/MapWindowFrame.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/AppEmergencyLocation.h"
#include "network/AppEmergencyLocationUnit.h"
#include "network/NetJson.h"
#include "network/NetworkWindows.h"

namespace {
constexpr qint64 kStart = 1520000000;

// The day searched through the playback window; false when it could not be run.
bool WindowRun(int devices, int minutes)
{
    const char *const db = "bench_device_playback";
    if (!TestDb::create(db, false)) {
        std::fprintf(stderr, "no test database (ctest -R mariadb_start, SC_TEST_DB_DIR=build/testdb)\n");
        return false;
    }
    CoreKit::TDataModule dm(db);
    if (!dm.ok || !CoreKit::LoadLanguage())
        return false;
    ScriptedMsgDlg boxes;
    DM->G_LOCATION_URL =
        QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("html/location.html")))
            .toString();
    DM->G_TILE_URL.clear();
    SetMapFrameHost(MapFrameHostOfProgram());
    {
        // The day is written by statements longer than the console's statement time-out.
        TThreadConnection fill(DM->ConnectionFactory().ForLongStatements(), QStringLiteral("BenchFill"));
        QSqlQuery q(fill.db());
        for (const QString &sql : DevicePlaybackDay::Statements(devices, minutes, kStart))
            if (!q.exec(sql)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return false;
            }
    }
    auto *w = new TAppEmergencyLocationForm(nullptr);
    auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
    if (!bridge)
        return false;
    TMapViewController *ctl = bridge->Controller();
    w->show();
    Bench::WaitFor([w] { return !w->IsLoading(); }, 60000);
    if (w->IsLoading()) {
        std::fprintf(stderr, "page did not load (html/location.html beside the program?)\n");
        return false;
    }
    w->actSearchUpdate();
    const qint64 pagePid = ctl->Page()->renderProcessPid();
    const qint64 consoleBefore = DevicePlaybackDay::ResidentKb(), pageBefore = DevicePlaybackDay::ResidentKb(pagePid);
    QElapsedTimer clock;
    clock.start();
    w->actSearch->trigger();
    const qint64 returnedMs = clock.elapsed();
    Bench::WaitFor([w, devices] { return !w->IsLoading() && w->gtvAppEmergency->GridModel()->RecordCount() == devices; },
              300000);
    // Every part handed over has run once the page answers this.
    const int positions =
        ctl->EvaluateJavaScriptForTest(QStringLiteral("playbackControl ? playbackControl._trackLayer.count() : -1"), 120000)
            .toInt();
    const qint64 drawnMs = clock.elapsed();
    const qint64 console = DevicePlaybackDay::ResidentKb(), page = DevicePlaybackDay::ResidentKb(pagePid);
    std::printf("device playback window: %d devices, %d positions on the page\n", devices, positions);
    std::printf("  search returned after            %8lld ms\n", returnedMs);
    std::printf("  search to tracks drawn           %8lld ms\n", drawnMs);
    std::printf("  resident: console %lld MB (+%lld MB), page %lld MB (+%lld MB)\n", console / 1024,
                (console - consoleBefore) / 1024, page / 1024, (page - pageBefore) / 1024);
    std::printf("  console and page together %6lld MB beside 400 MB: ratio %.2f   (goal: under 1)\n",
                (console + page) / 1024, double(console + page) / (400.0 * 1024));
    delete w;
    SetMapFrameHost({});
    return positions == devices * minutes * 6;
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    bool window = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-window")
            window = false;
        else
            args << QString::fromLocal8Bit(argv[i]);
    }
    const int devices = args.size() > 0 ? std::max(1, args[0].toInt()) : 100;
    const int minutes = args.size() > 1 ? std::max(1, args[1].toInt()) : 1440;
    const qint64 start = kStart;
    bool windowOk = true;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (window) {
        // The window first, in a fresh process, so that the merge below does not
        // count in the console's memory.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        InitMapViewRuntime();
    }
    QApplication app(argc, argv);
    if (window)
        windowOk = WindowRun(devices, minutes);

    // The batches in storing order: every device once a minute.
    struct TBatch { QString Imei, Name, Text; };
    std::vector<TBatch> batches;
    batches.reserve(size_t(devices) * minutes);
    for (int m = 0; m < minutes; ++m)
        for (int d = 0; d < devices; ++d) {
            QString t = QStringLiteral("[");
            for (int k = 0; k < 6; ++k) {
                const double lat = 37.4 + d * 0.001 + (m * 6 + k) * 0.0000137275502;
                const double lng = 126.8 + d * 0.001 + (m * 6 + k) * 0.0000260374741;
                if (k) t += QLatin1Char(',');
                t += QStringLiteral("{\"lat\":%1,\"lng\":%2,\"dt\":%3}")
                         .arg(QString::number(lat, 'f', 13), QString::number(lng, 'f', 12))
                         .arg(start + m * 60 + k * 10);
            }
            t += QLatin1Char(']');
            batches.push_back({QString::number(356938035600000LL + d), QStringLiteral("기기 %1").arg(d), t});
        }

    QElapsedTimer timer;
    timer.start();
    qint64 parsed = 0;
    for (const TBatch &b : batches)
        parsed += QJsonDocument::fromJson(b.Text.toUtf8()).array().size();
    const qint64 jsonNs = timer.nsecsElapsed();

    // The share of the ordered JSON tree alone (the merge reads batches with it).
    timer.restart();
    for (const TBatch &b : batches) {
        TNetJson j;
        TNetJson::Parse(b.Text.toUtf8(), &j);
    }
    const qint64 treeNs = timer.nsecsElapsed();

    timer.restart();
    TDeviceLocations locations;
    QStringList log;
    for (const TBatch &b : batches)
        locations.AddBatch(b.Imei, b.Name, b.Text, &log);
    locations.DropEmpty(&log);
    const qint64 addNs = timer.nsecsElapsed();
    QStringList parts = AppEmergencyLocation::PlaybackParts(locations);
    const qint64 formattedNs = timer.nsecsElapsed();
    qint64 scriptChars = 0;
    for (const QString &part : parts)
        scriptChars += part.size();
    // The hand-over: each part to the page's bridge, then let go, as the window does.
    timer.restart();
    TRecordingMapBridge bridge;
    bridge.SetRecordingForTest(false);
    for (QString &part : parts) {
        bridge.ExecuteJavaScript(part);
        part = QString();
    }
    const qint64 handOverNs = timer.nsecsElapsed();
    const qint64 mergeNs = formattedNs + handOverNs;

    int positions = 0;
    for (const QString &k : locations.Keys())
        positions += locations.Value(k)->Count();
    std::printf("device playback: %d devices, %zu batches, %d positions (QJsonDocument read %lld), script %lld chars, "
                "%zu log lines\n",
                int(locations.Keys().size()), batches.size(), positions, parsed, scriptChars,
                size_t(log.size()));
    std::printf("  merge, script and hand-over %8.1f ms\n", mergeNs / 1e6);
    std::printf("  of which merging   %8.1f ms\n", addNs / 1e6);
    std::printf("  of which hand-over %8.1f ms (%lld parts to the page's bridge)\n", handOverNs / 1e6,
                static_cast<long long>(bridge.ScriptRuns()));
    std::printf("  of which the tree  %8.1f ms (parse alone)\n", treeNs / 1e6);
    std::printf("  QJsonDocument only %8.1f ms\n", jsonNs / 1e6);
    std::printf("  ratio              %8.2f\n", double(mergeNs) / double(jsonNs));
    // The formatting and hand-over: the merged positions made into the script's
    // parts (the search's worker thread), and the parts handed over (the
    // user-interface thread); reading the batches into the merge is not part of it.
    const qint64 formatNs = formattedNs - addNs + handOverNs;
    std::printf("  formatting and hand-over %8.1f ms (the script's parts %.1f ms, the hand-over %.1f ms)\n",
                formatNs / 1e6, (formattedNs - addNs) / 1e6, handOverNs / 1e6);
    std::printf("  ratio formatting and hand-over / QJsonDocument %5.2f   (goal: under 2)\n",
                double(formatNs) / double(jsonNs));
    return windowOk && positions == devices * minutes * 6 && log.isEmpty() ? 0 : 1;
}

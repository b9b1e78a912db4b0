// The device playback's merge of a day of position batches: 100 devices, each
// storing a batch of six positions every minute (144,000 batches, 864,000
// positions), merged per device in storing order and turned into the parts of the
// playback script the location page takes, as the search's worker does, then handed
// over part by part as the window's user-interface thread does, up to the page's
// call (a bridge that counts the scripts without keeping them). Printed beside the
// time QJsonDocument takes only to parse the same LOCATIONS texts, as ratios: the
// whole, and the formatting and hand-over alone (the merged positions made into the
// script's parts, and those handed over).
// The page's own taking of the parts is timed by the map scale test.
//   build/bin/bench-device_playback [devices] [minutes]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "network/AppEmergencyLocation.h"
#include "mapview/MapBridgeUnit.h"
#include "network/NetJson.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int devices = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int minutes = argc > 2 ? std::max(1, atoi(argv[2])) : 1440;
    const qint64 start = 1520000000;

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
    return positions == devices * minutes * 6 && log.isEmpty() ? 0 : 1;
}

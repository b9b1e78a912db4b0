// The link tool's bulk work on a city's import file (100,000 links): the window's
// Convert from click to rows in its grids (the conversion runs on a worker, the
// grids take their rows in one step), the conversion alone (rows and layer text),
// the insert (tables emptied, chunked inserts, layer row, GEOM of all links, one
// transaction) and the export of the stored links. Each is printed beside the
// time QJsonDocument takes to parse the same file, as a ratio (goal of the
// window's Convert: under 5, the longest of five windows in a row), with the longest
// stall of the window's thread during the Converts (limit 100 ms) and the console's
// resident memory per 100,000 links.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-network_import [links]
#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QFile>
#include <QJsonDocument>
#include <QStandardItemModel>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "CoreKitSupport.h"
#include "DevicePlaybackDay.h"
#include "HistoryBench.h"
#include "TestDb.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/NetworkImport.h"
#include "network/untLinkTool.h"

namespace {
const char *const kDb = "bench_network_import";
QString Coord(double v) { return QString::number(v, 'f', 9); }
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int links = argc > 1 ? std::max(10, atoi(argv[1])) : 100000;
    if (!TestDb::create(kDb, false)) {
        std::fprintf(stderr, "no fixture database (is the tests' MariaDB running?)\n");
        return 1;
    }
    QSqlDatabase db = TestDb::open(kDb);
    CoreKit::TDataModule dm(kDb);
    if (!dm.ok || !CoreKit::LoadLanguage()) {
        std::fprintf(stderr, "no data module\n");
        return 1;
    }
    ScriptedMsgDlg boxes;

    // Link i runs from node i to node i + 1 over three points with nine decimals.
    QStringList features;
    for (int i = 1; i <= links; ++i) {
        const double lat = 37.0 + (i % 100) * 0.001, lng = 127.0 + (i / 100) * 0.001;
        QStringList coords;
        for (int n = 1; n <= 3; ++n)
            coords << QStringLiteral("[%1,%2]").arg(Coord(lng + n * 0.0001), Coord(lat + n * 0.0001));
        features << QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"%1\",\"F_NODE\":\"%1\","
                                   "\"T_NODE\":\"%2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[%3]}}")
                        .arg(i).arg(i + 1).arg(coords.join(QLatin1Char(',')));
    }
    const QString text = "{\"type\":\"FeatureCollection\",\"features\":[" + features.join(',') + "]}";
    const QByteArray utf8 = text.toUtf8();

    constexpr int kParseRuns = 5;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < kParseRuns; ++r)
        if (QJsonDocument::fromJson(utf8).isNull()) return 1;
    const double parseMs = double(t.nsecsElapsed()) / 1e6 / kParseRuns;

    // The window: the file loaded into the memo, then Convert timed to rows in the grids.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("links.geojson"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(utf8) != utf8.size()) return 1;
    }
    // Five windows one after another, each its file loaded and its Convert timed: the
    // first meets the memory the console has not used yet, the later ones what the
    // windows before gave back.
    constexpr int kWindowRuns = 5;
    QList<double> windowMs;
    QList<qint64> convertStalls;
    qint64 loadedKb = 0, convertedKb = 0;
    for (int run = 0; run < kWindowRuns; ++run) {
        TfrmLinkTool w;
        w.rbUtf8->setChecked(true);
        ScriptedFileDialog files;
        files.enqueue(path);
        w.show();
        w.btnLoadClick();
        if (run == 0)
            loadedKb = DevicePlaybackDay::ResidentKb();
        HistoryBench::TLateness lateness;
        lateness.Start("convert");
        t.restart();
        w.btnConvertClick();
        // the rows shown: the grids laid out and painted
        QApplication::processEvents();
        windowMs << double(t.nsecsElapsed()) / 1e6;
        lateness.End();
        convertStalls << lateness.Worst();
        if (run == 0)
            convertedKb = DevicePlaybackDay::ResidentKb();
        if (w.GridModel(0)->rowCount() != links || boxes.count() != 0) {
            std::fprintf(stderr, "the link tool shows %d rows\n", w.GridModel(0)->rowCount());
            return 1;
        }
    }
    const double windowMaxMs = *std::max_element(windowMs.cbegin(), windowMs.cend());
    const qint64 convertStall = *std::max_element(convertStalls.cbegin(), convertStalls.cend());

    QString error;
    NetworkImport::TLinkConversion c;
    t.restart();
    if (!NetworkImport::ConvertLinks(utf8, &c, &error)) {
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(error));
        return 1;
    }
    const double convertMs = double(t.nsecsElapsed()) / 1e6;

    NetworkImport::TInsertInput in;
    t.restart();
    if (!NetworkImport::InsertLinks(db, c, in, &error)) {
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(error));
        return 1;
    }
    const double insertMs = double(t.nsecsElapsed()) / 1e6;

    QByteArray file;
    t.restart();
    if (NetworkImport::ExportLinks(db, in.Table, in.DetailTable, &file, &error) != NetworkImport::exOk) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    const double exportMs = double(t.nsecsElapsed()) / 1e6;

    std::printf("import file of %d links (%.1f MB): QJsonDocument parse %.1f ms\n", links, utf8.size() / 1e6, parseMs);
    QStringList each;
    for (const double ms : windowMs)
        each << QString::number(ms, 'f', 0);
    std::printf("link tool Convert, click to rows in its grids, %d windows: %s ms\n", kWindowRuns,
                qPrintable(each.join(QStringLiteral(", "))));
    std::printf("  the longest of them: %.1f ms   ratio %.2f   (goal under 5)\n", windowMaxMs, windowMaxMs / parseMs);
    std::printf("  longest stall of the window's thread during the Converts: %lld ms   limit 100 ms   ratio %.2f\n",
                static_cast<long long>(convertStall), convertStall / 100.0);
    std::printf(
        "  console's resident memory per 100,000 links (first window): %.0f MB with the file loaded, %.0f MB with "
        "the rows shown\n",
        loadedKb * 100000.0 / links / 1024.0, convertedKb * 100000.0 / links / 1024.0);
    std::printf("convert (%lld link rows, %lld vertex rows, layer text): %.1f ms   ratio %.2f\n",
                static_cast<long long>(c.Headers.size()), static_cast<long long>(c.Details.size()), convertMs,
                convertMs / parseMs);
    std::printf("DB insert (tables emptied, chunked inserts, layer row, GEOM, one transaction): %.1f ms   ratio %.2f\n",
                insertMs, insertMs / parseMs);
    std::printf("export of the stored links (%.1f MB): %.1f ms   ratio %.2f\n", file.size() / 1e6, exportMs,
                exportMs / parseMs);
    return 0;
}

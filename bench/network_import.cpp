// The link tool's bulk work on a 10,000-link import file: the conversion (rows and
// layer text), the insert (tables emptied, chunked inserts, layer row, GEOM of all
// links, one transaction) and the export of the stored links. Each is printed
// beside the time QJsonDocument takes to parse the same file, as a ratio.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-network_import [links]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStringList>
#include <cstdio>

#include "TestDb.h"
#include "network/NetworkImport.h"

namespace {
const char *const kDb = "bench_network_import";
QString Coord(double v) { return QString::number(v, 'f', 9); }
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int links = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    if (!TestDb::create(kDb, false)) {
        std::fprintf(stderr, "no fixture database (is the tests' MariaDB running?)\n");
        return 1;
    }
    QSqlDatabase db = TestDb::open(kDb);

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

    QString error;
    NetworkImport::TLinkConversion c;
    t.restart();
    if (!NetworkImport::ConvertLinks(text, &c, &error)) {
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
    std::printf("convert (%lld link rows, %lld vertex rows, layer text): %.1f ms   ratio %.2f\n",
                static_cast<long long>(c.Headers.size()), static_cast<long long>(c.Details.size()), convertMs,
                convertMs / parseMs);
    std::printf("DB insert (tables emptied, chunked inserts, layer row, GEOM, one transaction): %.1f ms   ratio %.2f\n",
                insertMs, insertMs / parseMs);
    std::printf("export of the stored links (%.1f MB): %.1f ms   ratio %.2f\n", file.size() / 1e6, exportMs,
                exportMs / parseMs);
    return 0;
}

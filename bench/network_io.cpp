// The network editor's reading and writing of a city's network (100,000 links, as
// the import bench's city), then of a district's (10,000 links): loading (the
// node and link grids' rows and the highest numbers, as the loaders read them, and
// the stored link layer parsed and written again for the page) and saving (every
// link modified with a new three-point line, the vertices, the spatial column and
// both stored layers, one transaction). Each is printed beside the time
// QJsonDocument takes to parse the same link collection, as a ratio. The parse and
// each save are timed five times in turn, so that a load of the machine that comes
// and goes weighs on both alike, and the medians are compared (the slowest and
// fastest ratios are printed beside them).
// Then the same through the network editor's window: the changed links come from
// the page as the operator's edits do, and Save is timed from the click to the
// saved message put up (the window loads the network again after its OK; that load
// is waited for outside the time).
// A number of links given runs that network only (and the changed links given, that
// many instead of 1,000).
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-network_io [links] [changed links]
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "CoreKitSupport.h"
#include "PointEditorSteps.h"
#include "TestDb.h"
#include "core/KitTexts.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "network/NetJson.h"
#include "network/NetworkData.h"
#include "network/OvikEditorForm.h"

namespace {

const char *const kDb = "bench_network_io";

QString Coord(double v) { return QString::number(v, 'f', 7); }

bool Exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(sql.left(200)));
    return false;
}

// Inserts rows in batches of 1,000.
bool InsertRows(QSqlDatabase db, const QString &head, const QStringList &rows)
{
    for (int i = 0; i < rows.size(); i += 1000)
        if (!Exec(db, head + rows.mid(i, 1000).join(QLatin1Char(',')))) return false;
    return true;
}

} // namespace

namespace {

// One network of `links` links, `many` of them changed: loads and saves timed and
// printed. False when a step fails (told on stderr).
bool RunNetwork(int links, int many)
{
    QString error;
    if (!TestDb::create(kDb, false)) {
        std::fprintf(stderr, "no fixture database (is the tests' MariaDB running?)\n");
        return false;
    }
    QSqlDatabase db = TestDb::open(kDb);

    // A grid of nodes; link i runs from node i to node i + 1 over three points.
    QStringList nodeRows, linkRows, detailRows, nodeFeatures, linkFeatures;
    for (int i = 1; i <= links + 1; ++i) {
        const double lat = 37.0 + (i % 100) * 0.001, lng = 127.0 + (i / 100) * 0.001;
        nodeRows << QStringLiteral("('%1','N%1',%2,%3)").arg(i).arg(Coord(lat), Coord(lng));
        nodeFeatures << QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"%1\",\"NODE_NAME\":\"N%1\"},"
                                       "\"geometry\":{\"type\":\"Point\",\"coordinates\":[%3,%2]}}")
                            .arg(i).arg(Coord(lat), Coord(lng));
    }
    for (int i = 1; i <= links; ++i) {
        const double lat = 37.0 + (i % 100) * 0.001, lng = 127.0 + (i / 100) * 0.001;
        linkRows << QStringLiteral("('%1','%1','%2','LineString',120)").arg(i).arg(i + 1);
        QStringList coords;
        for (int n = 1; n <= 3; ++n) {
            detailRows << QStringLiteral("('%1',%2,1,%3,%4)").arg(i).arg(n).arg(Coord(lat + n * 0.0001), Coord(lng + n * 0.0001));
            coords << QStringLiteral("[%1,%2]").arg(Coord(lng + n * 0.0001), Coord(lat + n * 0.0001));
        }
        linkFeatures << QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"%1\",\"F_NODE\":\"%1\","
                                       "\"T_NODE\":\"%2\",\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\","
                                       "\"coordinates\":[%3]}}")
                            .arg(i).arg(i + 1).arg(coords.join(QLatin1Char(',')));
    }
    if (!InsertRows(db, "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES ", nodeRows)
        || !InsertRows(db, "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) VALUES ", linkRows)
        || !InsertRows(db, "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES ", detailRows))
        return false;
    const QString nodeLayer = "{\"type\":\"FeatureCollection\",\"features\":[" + nodeFeatures.join(',') + "]}";
    const QString linkLayer = "{\"type\":\"FeatureCollection\",\"features\":[" + linkFeatures.join(',') + "]}";
    const QByteArray linkUtf8 = linkLayer.toUtf8();

    // The unit: QJsonDocument parsing the link collection.
    auto parse = [&](double *ms) {
        // What a save left to a worker (freeing its layer's tree) is done first.
        QThreadPool::globalInstance()->waitForDone();
        QElapsedTimer pt;
        pt.start();
        const QJsonDocument d = QJsonDocument::fromJson(linkUtf8);
        *ms = double(pt.nsecsElapsed()) / 1e6;
        return !d.isNull();
    };
    // One parse first, not counted: the first of a run also fills the allocator.
    double firstParseMs = 0;
    if (!parse(&firstParseMs)) return false;
    QElapsedTimer t;

    // Loading as the editor does it.
    t.restart();
    QList<TNetRow> nodes, rows;
    qint64 maxNode = 0, maxLink = 0;
    if (!NetworkData::LoadNodeRows(db, &nodes, &maxNode, &error) || !NetworkData::LoadLinkRows(db, &rows, &maxLink, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    TNetJson j;
    if (!TNetJson::Parse(linkUtf8, &j, &error)) return false;
    const QByteArray again = j.Write();
    const double loadMs = double(t.nsecsElapsed()) / 1e6;
    double loadParseMs = 0;
    if (!parse(&loadParseMs)) return false;
    if (again != linkUtf8) std::fprintf(stderr, "the link layer did not come back unchanged\n");

    // Saving: `changed` links modified with a new line (the stored layers are parsed,
    // patched and written whole every time).
    auto save = [&](int changed, double *ms) {
        NetworkData::TSaveInput in;
        in.NodeGeoJson = nodeLayer;
        in.LinkGeoJson = linkLayer;
        in.DBType = dtMariaDB;
        in.GeometryFunc = true;
        for (int i = 0; i < changed && i < rows.size(); ++i) {
            TNetRow r = rows.at(i);
            r.State = QStringLiteral("M");
            r.Length = 150.4;
            const double lng = 127.5 + r.KeyValue * 1e-6;
            r.Detail = QStringLiteral("LINESTRING(%1 37.5,%2 37.6,%3 37.7)").arg(Coord(lng), Coord(lng + 0.001), Coord(lng + 0.002));
            in.Links << r;
        }
        QElapsedTimer st;
        st.start();
        const NetworkData::TSaveResult res = NetworkData::SaveNetwork(db, in);
        *ms = double(st.nsecsElapsed()) / 1e6;
        if (!res.Ok) std::fprintf(stderr, "save failed: %s\n", qPrintable(res.Msg));
        return res.Ok;
    };
    constexpr int kRuns = 5;
    QList<double> parses, fews, manys, fewRatios, manyRatios;
    for (int r = 0; r < kRuns; ++r) {
        double p1 = 0, few = 0, p2 = 0, lot = 0;
        if (!parse(&p1) || !save(10, &few) || !parse(&p2) || !save(many, &lot)) return false;
        parses << p1 << p2;
        fews << few;
        manys << lot;
        fewRatios << few / p1;
        manyRatios << lot / p2;
    }
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        const qsizetype n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const auto range = [](const QList<double> &v) {
        return QStringLiteral("%1 to %2").arg(*std::min_element(v.begin(), v.end()), 0, 'f', 2)
            .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 2);
    };
    // The editor's Save on the same network: `many` links changed through the page,
    // then the click, up to the saved message shown.
    CoreKit::TDataModule dm(kDb);
    if (!dm.ok || !CoreKit::LoadLanguage() || !QDir(DM->G_APP_PATH).mkpath(QStringLiteral("layers"))) {
        std::fprintf(stderr, "no data module on the bench database\n");
        return false;
    }
    DM->G_NodeGeoJson = nodeLayer;
    DM->G_LinkGeoJson = linkLayer;
    std::shared_ptr<TRecordingLoadPage> page;
    PointEditorSteps::InstallNetworkEditorPages(&page);
    ScriptedMsgDlg boxes;
    auto *w = new TFormOvikEditor(nullptr);
    w->SetLat(QStringLiteral("37.5"));
    w->SetLng(QStringLiteral("127.1"));
    w->SetZoom(QStringLiteral("13"));
    // The detector loader's scripts so far (it answers last of the three).
    const auto tfdtEnds = [&] {
        return int(std::count_if(page->Scripts.cbegin(), page->Scripts.cend(), [](const QString &s) {
            return s.contains(QLatin1String("window.loadEndEx(\"tfdt\"); "));
        }));
    };
    // Waits until the loaders have read every link and node and the page drew them.
    const auto loaded = [&](int ends) {
        const bool ok = QTest::qWaitFor([&] {
            return page && w->Model().Rows(OvikLayer::Link).size() == rows.size()
                && w->Model().Rows(OvikLayer::Node).size() == nodes.size()
                && tfdtEnds() >= ends;
        }, 600000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage(QStringLiteral("loadEndEx"), {k});
        return ok;
    };
    w->show();
    if (!loaded(1)) {
        std::fprintf(stderr, "the editor did not load the network\n");
        return false;
    }
    QList<double> windowSaves, windowRatios;
    for (int r = 0; r < kRuns; ++r) {
        for (int i = 0; i < many && i < rows.size(); ++i) {
            const TNetRow &l = rows.at(i);
            const double lng = 127.5 + l.KeyValue * 1e-6 + r * 1e-3;
            w->PageMessage(QStringLiteral("controller"),
                           {2, 3, l.ID, l.FNode, l.TNode, QStringLiteral("150.4"),
                            QStringLiteral("LINESTRING(%1 37.5,%2 37.6,%3 37.7)").arg(Coord(lng), Coord(lng + 0.001), Coord(lng + 0.002)),
                            QString::number(l.KeyValue)});
        }
        double p = 0;
        if (!parse(&p)) return false;
        boxes.clear();
        const int ends = tfdtEnds();
        QElapsedTimer st;
        double ms = 0;
        // the time stops when the message is put up (the reload that follows its
        // OK is not counted)
        boxes.setResponderForTest([&](const TMsgDlgRequest &) {
            if (ms == 0) ms = double(st.nsecsElapsed()) / 1e6;
            return -1;
        });
        st.start();
        w->actSave->trigger();
        const bool shown = QTest::qWaitFor([&] { return boxes.count() > 0; }, 600000);
        if (!shown || boxes.last().text != KIT_T(T_SaveSuccessMsg)) {
            std::fprintf(stderr, "the editor's save did not end saved: %s\n", qPrintable(boxes.last().text));
            return false;
        }
        windowSaves << ms;
        windowRatios << ms / p;
        parses << p;
        if (!loaded(ends + 1)) {
            std::fprintf(stderr, "the editor did not load the network again\n");
            return false;
        }
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    boxes.setDefaultAnswerForTest(mrYes);
    w->close();
    delete w;

    const double parseMs = median(parses);
    std::printf("network of %d links: QJsonDocument parse of the link layer %.1f ms (%.1f MB, median of %d)\n", links,
                parseMs, linkUtf8.size() / 1e6, int(parses.size()));
    std::printf("load (grids, highest numbers, layer kept byte for byte): %.1f ms   ratio %.2f\n", loadMs,
                loadMs / loadParseMs);
    std::printf("save of 10 changed links (vertices, spatial column, both layers): %.1f ms   ratio %.2f (%s)\n",
                median(fews), median(fewRatios), qPrintable(range(fewRatios)));
    std::printf("save of %d changed links: %.1f ms   ratio %.2f (%s)   (goal under 5; %.2f ms per link)\n", many,
                median(manys), median(manyRatios), qPrintable(range(manyRatios)), median(manys) / many);
    std::printf("the editor's Save of %d changed links (click to saved and shown): %.1f ms   ratio %.2f (%s)   (goal under 5)\n",
                many, median(windowSaves), median(windowRatios), qPrintable(range(windowRatios)));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int many = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    if (argc > 1) return RunNetwork(std::max(10, atoi(argv[1])), many) ? 0 : 1;
    for (const int links : {100000, 10000}) {
        if (!RunNetwork(links, many)) return 1;
        std::printf("\n");
    }
    return 0;
}

// The network editor with its real page offscreen on the demo city, installed as
// the program installs it: the grids fill with the tables' counts and the loading
// ends; makeJSFile(false) answers with two collections that parse; a controller
// file that is not JSON, or holds a closing script tag, runs nothing in the page.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <utility>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "NetTestData.h"
#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "foundation/Cp949.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "OvikEditorPageSetup.h"
#include "OvikEditorShown.h"
#include "PageScripts.h"

namespace {
const char *const kDb = "tst_ovik_editor_page";

int Count(const char *table)
{
    QSqlQuery q(CheckDb::Connection());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && q.next() ? q.value(0).toInt() : -1;
}
// The editor at the tests' centre, not yet shown, and its page's controller (null
// when the page is not the program's).
TFormOvikEditor *NewEditor(TMapViewController **ctl)
{
    auto *w = new TFormOvikEditor(nullptr);
    w->SetLat("37.5");
    w->SetLng("127.0");
    w->SetZoom("15");
    w->resize(1200, 800);
    auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
    *ctl = bridge ? bridge->Controller() : nullptr;
    return w;
}
} // namespace

class TstOvikEditorPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        DM->G_NodeGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":["
                                           "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"<b>x</b>\"},"
                                           "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.0,37.5]}}]}");
        DM->G_LinkGeoJson = QStringLiteral("not a collection");
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        FDm.reset();
    }

    void realPage()
    {
        TMapViewController *ctl = nullptr;
        QPointer<TFormOvikEditor> w = NewEditor(&ctl);
        QVERIFY(ctl);
        QStringList errors;
        connect(ctl, &TMapViewController::consoleMessage, this,
                [&errors](int level, const QString &message, int line, const QString &source) {
                    if (level == QWebEnginePage::ErrorMessageLevel)
                        errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                });
        QVariantList saved;
        connect(ctl, &TMapViewController::nativeCall, this, [&saved](const QString &name, const QVariantList &args, bool) {
            if (name == QLatin1String("saveToDBEx")) saved = args;
        });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), Count("SCS_M_NODE"));
        QCOMPARE(w->Model().Rows(OvikLayer::Link).size(), Count("SCS_M_LINK"));
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Tfdt).size(), Count("SCS_M_TFDT"), 30000);

        // The files-only refresh: two collections that parse (the files go to the program folder).
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        w->actSaveToJS->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 3, 30000);
        for (int i = 0; i < 2; ++i) {
            QJsonParseError pe;
            const QJsonDocument d = QJsonDocument::fromJson(saved.at(i).toString().toUtf8(), &pe);
            QCOMPARE(pe.error, QJsonParseError::NoError);
            QCOMPARE(d.object().value("type").toString(), QStringLiteral("FeatureCollection"));
        }
        QCOMPARE(saved.at(2).toBool(), false);

        // Controller files: not JSON (nothing sent), and a collection holding a closing
        // script tag (a text in the page, nothing run).
        QTemporaryDir dir;
        QFile bad(dir.filePath("bad.geojson"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("</script><script>window.evil = 1;</script>");
        bad.close();
        QVERIFY(!w->LoadControllerFile(bad.fileName()));
        QFile odd(dir.filePath("odd.geojson"));
        QVERIFY(odd.open(QIODevice::WriteOnly));
        odd.write("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                  "{\"TCDV_ID\":\"</script><script>window.evil = 1;</script>\"},\"geometry\":{\"type\":\"Point\","
                  "\"coordinates\":[127.0,37.5]}}]}");
        odd.close();
        QVERIFY(w->LoadControllerFile(odd.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 30000);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("typeof window.evil").toString(), QStringLiteral("undefined"));
        QCOMPARE(w->Model().Rows(OvikLayer::Tcdv).size(), 1);
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A page save without changes on the demo city: both layer rows and both files
    // are written again and the page reloads; the files, parsed on their own, hold
    // the tables' nodes and links. The files stay in <build>/testout/neteditor.
    void pageSaveMatchesTables()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom("15");
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        QVERIFY(bridge);
        int loads = 0;
        connect(bridge->Controller(), &TMapViewController::pageInitialised, this, [&loads] { ++loads; });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QCOMPARE(loads, 1);
        bridge->Controller()->ExecuteJavaScript("makeJSFile(true)");
        QTRY_COMPARE_WITH_TIMEOUT(loads, 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        auto ids = [](const QString &file, const char *prefix, const char *idName) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) return QStringList{"<missing>"};
            QByteArray b = f.readAll();
            const QByteArray head = QByteArray("\xEF\xBB\xBF") + prefix;
            if (!b.startsWith(head) || !b.endsWith(";")) return QStringList{"<bad frame>"};
            const QJsonDocument d = QJsonDocument::fromJson(b.mid(head.size()).chopped(1));
            QStringList out;
            for (const QJsonValue &v : d.object().value("features").toArray())
                out << v.toObject().value("properties").toObject().value(idName).toString();
            out.sort();
            return out;
        };
        auto column = [](const char *sql) {
            QStringList out;
            QSqlQuery c(DM->Con());
            c.exec(QString::fromLatin1(sql));
            while (c.next()) out << c.value(0).toString();
            out.sort();
            return out;
        };
        const QString nodeFile = DM->G_APP_PATH + "layers/nodeGeoJson.js", linkFile = DM->G_APP_PATH + "layers/linkGeoJson.js";
        QCOMPARE(ids(nodeFile, "var nodeGeoJson = ", "NODE_ID"), column("SELECT NODE_ID FROM SCS_M_NODE"));
        QCOMPARE(ids(linkFile, "var linkGeoJson = ", "LINK_ID"), column("SELECT LINK_ID FROM SCS_M_LINK"));
        const QString out = QCoreApplication::applicationDirPath() + "/../testout/neteditor";
        QDir().mkpath(out);
        for (const QString &f : {nodeFile, linkFile}) {
            QFile::remove(out + "/page-" + QFileInfo(f).fileName());
            QFile::copy(f, out + "/page-" + QFileInfo(f).fileName());
        }
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // Nodes the operator draws on the real page before the loaders have answered
    // take numbers above the stored layer's, so no stored object loses its place
    // in the page; the loads keep the drawn rows, and a node drawn after the loads
    // takes the next number again (the loader's counter does not lower it).
    void drawnBeforeLoaders()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        // the stored node layer read on its own: its objects and highest number
        const QJsonArray features = QJsonDocument::fromJson(DM->G_NodeGeoJson.toUtf8()).object().value("features").toArray();
        QVERIFY(!features.isEmpty());
        qint64 highest = 0;
        for (const QJsonValue &f : features) {
            const QJsonValue id = f.toObject().value("properties").toObject().value("NODE_ID");
            highest = qMax<qint64>(highest, id.isString() ? id.toString().toLongLong() : qint64(id.toDouble()));
        }
        TOvikEditorHost host = OvikEditorHostOfProgram();
        QList<QPointer<TFormOvikEditor>> held;
        host.StartLoaders = [&held](TFormOvikEditor *w) { held << w; };
        SetOvikEditorHost(host);
        TMapViewController *ctl = nullptr;
        QPointer<TFormOvikEditor> w = NewEditor(&ctl);
        QVERIFY(ctl);
        w->show();
        QTRY_COMPARE_WITH_TIMEOUT(held.size(), 1, 60000);
        // the stored layers reach the page in pieces, one a turn of the event loop
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest(QStringLiteral("Object.keys(nodeObj).length")).toInt(),
                                  features.size(), 30000);
        const QString draw = QStringLiteral("map.fire(L.Draw.Event.CREATED, {layerType: 'circlemarker', "
                                            "layer: L.circleMarker([%1, 127.05])}); Object.keys(nodeObj).length");
        QCOMPARE(ctl->EvaluateJavaScriptForTest(draw.arg("37.45")).toInt(), features.size() + 1);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).size(), 1, 30000);
        QCOMPARE(w->Model().Rows(OvikLayer::Node).at(0).ID, QString::number(highest + 1));
        StartOvikLoaders(held.first());
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).size(), Count("SCS_M_NODE") + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 30000);
        QCOMPARE(w->Model().Rows(OvikLayer::Node).at(0).State, QStringLiteral("I"));
        // the loader's counter came and went: the next drawn node takes the number after
        QCOMPARE(ctl->EvaluateJavaScriptForTest(draw.arg("37.46")).toInt(), features.size() + 2);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).size(), Count("SCS_M_NODE") + 2, 30000);
        QCOMPARE(w->Model().Rows(OvikLayer::Node).at(0).ID, QString::number(highest + 2));
        SetOvikEditorHost(OvikEditorHostOfProgram());
        FBoxes->enqueue(mrYes); // drop the drawn nodes
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // Rows kept edited through a load (the operator left them out of a save because
    // another console had changed or deleted them) are drawn by the real page as the
    // grid holds them, over the stored objects: a node moved and renamed, a link
    // reshaped, a detector moved and renamed; a link deleted here is off the map.
    void keptRowsDrawn()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        TMapViewController *ctl = nullptr;
        QPointer<TFormOvikEditor> w = NewEditor(&ctl);
        const TPageScripts page(w->Page());
        QVERIFY(page.Ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Tfdt).size(), Count("SCS_M_TFDT"), 30000);
        QVERIFY(w->Model().Rows(OvikLayer::Link).size() >= 2 && !w->Model().Rows(OvikLayer::Tfdt).isEmpty());
        TNetRow node = w->Model().Rows(OvikLayer::Node).at(0), link = w->Model().Rows(OvikLayer::Link).at(0),
                gone = w->Model().Rows(OvikLayer::Link).at(1), tfdt = w->Model().Rows(OvikLayer::Tfdt).at(0);
        node.State = link.State = tfdt.State = "M";
        gone.State = "D";
        node.Name = "kept <b>node</b>";
        node.Lat = "37.4567";
        node.Lng = "127.0123";
        link.Detail = "LINESTRING(127.01 37.51,127.02 37.52,127.03 37.53)";
        tfdt.Name = "kept detector";
        tfdt.Lat = "37.4321";
        tfdt.Lng = "127.0321";
        w->Model().KeepEdits(OvikLayer::Node, {node});
        w->Model().KeepEdits(OvikLayer::Link, {link, gone});
        w->Model().KeepEdits(OvikLayer::Tfdt, {tfdt});
        w->Reload();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Tfdt).size(), Count("SCS_M_TFDT"), 30000);
        const auto js = [&](const QString &script, qint64 key) { return page.Eval(script.arg(key)); };
        QTRY_COMPARE_WITH_TIMEOUT(
            js("(function () { var l = nodeObj['%1']; return l.getLatLng().lat + ' ' + l.getLatLng().lng + ' ' + "
               "l.feature.properties.NODE_NAME + ' ' + objectLayer.hasLayer(l); })()",
               node.KeyValue),
            QStringLiteral("37.4567 127.0123 kept <b>node</b> true"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            js("linkObj['%1'].getLatLngs().map(function (p) { return p.lat + ' ' + p.lng; }).join(',')", link.KeyValue),
            QStringLiteral("37.51 127.01,37.52 127.02,37.53 127.03"), 30000);
        QCOMPARE(js("String('%1' in linkObj)", gone.KeyValue), QStringLiteral("false"));
        QTRY_COMPARE_WITH_TIMEOUT(
            js("(function () { var l = tfdtObj['%1']; return l.getLatLng().lat + ' ' + l.getLatLng().lng + ' ' + "
               "l.feature.properties.TFDT_NAME + ' ' + objectLayer.hasLayer(l); })()",
               tfdt.KeyValue),
            QStringLiteral("37.4321 127.0321 kept detector true"), 30000);
        QVERIFY2(page.Uncaught().isEmpty(), qPrintable(page.Uncaught()));
        FBoxes->enqueue(mrYes); // drop the kept edits
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A save that finds the network as the window loaded it keeps the page: the
    // operator moves a node, reshapes a link, deletes another, draws a new one and
    // renumbers a fourth on the map and in the grid, and saves. The page is not
    // loaded again; its objects (number, properties, points) equal the tables and
    // what a load of them puts in the page, nothing stays in its edit layer, and the
    // grids equal what that load gives them.
    void saveKeepsThePage()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        TMapViewController *ctl = nullptr;
        QPointer<TFormOvikEditor> w = NewEditor(&ctl);
        const TPageScripts page(w->Page());
        QVERIFY(page.Ctl);
        int inits = 0;
        connect(ctl, &TMapViewController::pageInitialised, this, [&inits] { ++inits; });
        w->show();
        const auto loaded = [&] {
            return !w->Page()->IsLoading() && w->Model().Rows(OvikLayer::Link).size() == Count("SCS_M_LINK")
                && w->Model().Rows(OvikLayer::Tfdt).size() == Count("SCS_M_TFDT");
        };
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 60000);
        const QList<TNetRow> links = w->Model().Rows(OvikLayer::Link);
        QVERIFY(links.size() >= 3);
        const qint64 moved = w->Model().Rows(OvikLayer::Node).at(0).KeyValue, reshaped = links.at(0).KeyValue,
                     deleted = links.at(1).KeyValue, renumbered = links.at(2).KeyValue;
        // on the map, as the drawing tools tell the console
        page.Run(
            QStringLiteral("var n = nodeObj['%1']; n.setLatLng([37.4567, 127.0123]); changed(n, 3); "
                           "var l = linkObj['%2']; l.setLatLngs([[37.51, 127.01], [37.52, 127.02]]); changed(l, 3); "
                           "changed(linkObj['%3'], 4); "
                           "map.fire(L.Draw.Event.CREATED, {layerType: 'polyline', "
                           "layer: L.polyline([[37.53, 127.03], [37.54, 127.04], [37.55, 127.05]])});")
                .arg(moved)
                .arg(reshaped)
                .arg(deleted));
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).at(0).State, QStringLiteral("I"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).at(0).State, QStringLiteral("M"), 30000);
        // the drawn link's ends typed in its grid row
        w->EditCell(OvikLayer::Link, 0, TOvikCol::FNode, links.at(0).FNode);
        w->EditCell(OvikLayer::Link, 0, TOvikCol::TNode, links.at(0).TNode);
        w->EditCell(OvikLayer::Link, w->Model().FindByKey(OvikLayer::Link, renumbered), TOvikCol::ID, "987654");
        QCOMPARE(w->Model().FindByKey(OvikLayer::Link, deleted) >= 0
                     ? w->Model().Rows(OvikLayer::Link).at(w->Model().FindByKey(OvikLayer::Link, deleted)).State
                     : QString(),
                 QStringLiteral("D"));
        FBoxes->clear();
        w->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(inits, 1); // not loaded again
        QVERIFY(!w->Page()->IsLoading());
        QVERIFY(!w->Model().AnyEdited());
        // what the page holds: each object's number, properties and points; the edit layer
        const QString objects = QStringLiteral(
            "(function () { var snap = function (table) { return Object.keys(table).map(function (k) { "
            "var l = table[k], pts = l.getLatLngs ? l.getLatLngs() : [l.getLatLng()]; "
            "return k + ' ' + JSON.stringify(l.feature.properties) + ' ' + pts.map(function (p) { "
            "return p.lat + ',' + p.lng; }).join(' '); }).join('\\n'); }; "
            "return [snap(nodeObj), snap(linkObj), Object.keys(tfdtObj).join(','), "
            "String(editLayer.getLayers().length)].join('\\n--\\n'); })()");
        const QString held = page.Eval(objects);
        QCOMPARE(PageOvikNodes(ctl), StoredOvikNodes());
        QCOMPARE(PageOvikLinks(ctl), StoredOvikLinks());
        QVERIFY(StoredOvikLinks().filter(QRegularExpression("^987654 ")).size() == 1);
        QVERIFY(held.endsWith("\n--\n0"));
        const QStringList shown = OvikShownRows(w);
        // the same after a load of the tables
        w->Reload();
        QTRY_COMPARE_WITH_TIMEOUT(inits, 2, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 60000);
        QCOMPARE(page.Eval(objects), held);
        QCOMPARE(OvikShownRows(w), shown);
        QVERIFY2(page.Uncaught().isEmpty(), qPrintable(page.Uncaught()));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // The frame on the small page: with empty bounds its loadEnd still arrives, and
    // the page offers the frame's marker icons.
    void frameOnMinPage()
    {
        DM->G_MAP_BOUNDS = TMapBounds();
        const QString page = QDir(QCoreApplication::applicationDirPath()).filePath("html/min.html");
        QPointer<TMapWindowFrame> w = new TMapWindowFrame(nullptr, QUrl::fromLocalFile(page).toString(),
                                                          TMapWindowFrame::isCombined);
        w->SetCentre("37.5673627275502", "126.860374741337", "9");
        w->resize(800, 600);
        w->show();
        QVERIFY(w->IsLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 60000);
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        QVERIFY(bridge);
        QCOMPARE(bridge->Controller()->EvaluateJavaScriptForTest("typeof frameMarkerIcon('vehicle').createIcon").toString(),
                 QStringLiteral("function"));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // Stored layers handed to the real page and written back by it (makeJSFile): every
    // feature comes back with its numbers as the same doubles (the nearest doubles of
    // 127.12345674999999 and 127.12345675 differ, and the page writes each as the
    // shortest text that reads back to it); empty layers come back empty.
    void storedLayersBackFromThePage_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("nodesBack");
        QTest::addColumn<QString>("linksBack");
        const QString empty = "{\"type\":\"FeatureCollection\",\"features\":[]}";
        QTest::newRow("empty layers") << empty << empty << empty << empty;
        QTest::newRow("one feature a layer, every digit kept")
            << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"7\","
               "\"NODE_NAME\":\"A\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.12345674999999,37.0000001]}}]}"
            << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"3\","
               "\"F_NODE\":\"7\",\"T_NODE\":\"8\",\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\","
               "\"coordinates\":[[127.12345675,37.0000001],[127.2,3.7e1]]}}]}"
            << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"7\","
               "\"NODE_NAME\":\"A\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.12345674999999,37.0000001]}}]}"
            << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"3\","
               "\"F_NODE\":\"7\",\"T_NODE\":\"8\",\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\","
               "\"coordinates\":[[127.12345675,37.0000001],[127.2,37]]}}]}";
    }
    void storedLayersBackFromThePage()
    {
        QFETCH(QString, nodes);
        QFETCH(QString, links);
        QFETCH(QString, nodesBack);
        QFETCH(QString, linksBack);
        const QString storedNodes = std::exchange(DM->G_NodeGeoJson, nodes);
        const QString storedLinks = std::exchange(DM->G_LinkGeoJson, links);
        // the layer rows hold them too: the editor gives the page the stored layers
        // (plain ASCII: the same bytes in CP949), the rows as they were put back after
        const TNetLayerRows stored = NetLayerRows(DM->Con());
        QVERIFY(NetPutLayerRows(DM->Con(), {nodes.toUtf8(), links.toUtf8()}));
        TMapViewController *ctl = nullptr;
        QPointer<TFormOvikEditor> w = NewEditor(&ctl);
        QVERIFY(ctl);
        QVariantList saved;
        connect(ctl, &TMapViewController::nativeCall, this, [&saved](const QString &name, const QVariantList &args, bool) {
            if (name == QLatin1String("saveToDBEx")) saved = args;
        });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        w->actSaveToJS->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 3, 30000);
        QCOMPARE(saved.at(0).toString(), nodesBack);
        QCOMPARE(saved.at(1).toString(), linksBack);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
        DM->G_NodeGeoJson = storedNodes;
        DM->G_LinkGeoJson = storedLinks;
        QVERIFY(NetPutLayerRows(DM->Con(), stored));
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstOvikEditorPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ovik_editor_page.moc"

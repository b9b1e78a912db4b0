// The node and detector editors on the fixture database with a page that records:
// the set-up scripts (nodes drawn from the table, not the layer text), the page's
// messages and the row states they give, the cell scripts, the validation, the save
// in one transaction with the layer file put in place after the commit, a failure
// that changes nothing and keeps the edits, the success box once; the detector
// collection, the question before unsaved points are dropped, and the openers.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <memory>

#include "NetTestData.h"
#include "PointEditorSteps.h"
#include "CoreKitSupport.h"
#include "QuietMapPage.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "network/NetworkWindows.h"
#include "network/PointEditor.h"
#include "network/untSimpleNodeEditor.h"
#include "core/texts/KitTexts.h"

namespace {

const char *const kDb = "tst_point_editors";

QStringList Column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(DM->Con());
    if (!q.exec(sql)) return {QStringLiteral("<error>")};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            if (q.value(i).isValid()) cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const char kCrs[] = "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:OGC:1.3:CRS84\"}},\"features\":[";

} // namespace

class TstPointEditors : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TRecordingLoadPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;

    // An editor shown on the recording page, its stored points appended as the page does.
    std::unique_ptr<TSimplePointEditor> Open(bool node) { return PointEditorSteps::Open(node); }
    void AppendStored(TSimplePointEditor *w) { PointEditorSteps::AppendStored(w); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        PointEditorSteps::InstallRecordingPages(&FPage);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetPointEditorHost({});
        delete FBoxes;
        FDm.reset();
    }
    void init()
    {
        PointEditorSteps::ResetNetwork(kDb);
        if (QTest::currentTestFailed())
            return;
        DM->G_NodeGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}"); // not what the editor draws
        DM->G_LinkGeoJson = BlobText(QVariant(QByteArray("{\"type\":\"FeatureCollection\",\"features\":[]}")));
        DM->G_MAP_BOUNDS = TMapBounds();
        QFile::remove(QDir(DM->G_APP_PATH).filePath("layers/nodeGeoJson.js"));
        FBoxes->clear();
    }

    // The set-up: the map, no bounds for empty bounds, the link layer, the nodes of
    // SCS_M_NODE in feature form, the hooks, makeJSFile, and loadEnd last.
    void nodeSetup()
    {
        auto w = Open(true);
        const QStringList s = FPage->Scripts;
        QVERIFY(s.size() >= 13);
        QCOMPARE(s.first(), QStringLiteral("initialize(37.5, 127.1, 13, \"%1\", \"%2\")").arg(DM->G_TILE_URL, DM->G_MAP_NAME));
        QVERIFY(!FPage->All().contains("setMaxBounds"));
        QCOMPARE(s.last(), QStringLiteral(" window.loadEnd();"));
        const QString nodes = QString(kCrs)
            + "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"15\",\"NODE_NAME\":\"시청앞\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.1,37.5]}},"
              "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"16\",\"NODE_NAME\":\"East \\\"gate\\\"\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.6]}},"
              "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"17\",\"NODE_NAME\":\"-\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.3,37.7]}}]}";
        QVERIFY2(FPage->All().contains(" var nodeLayer = new L.geoJson(" + nodes + ", "), qPrintable(FPage->All()));
        QVERIFY(FPage->All().contains("map.on(\"deleteNode:confirm\""));
        QVERIFY(FPage->All().contains("nodeLayer.eachLayer"));
        QVERIFY(w->Page()->IsLoading());
        AppendStored(w.get());
        QVERIFY(!w->Page()->IsLoading());
        QCOMPARE(w->Model().Rows().size(), 3);
        QCOMPARE(FBoxes->count(), 0);
        QVERIFY(!w->actSave->isEnabled());
    }

    // Page messages: a new marker is an I row with empty number and name at the top;
    // dragging a loaded node gives M, a new one stays I; deleting a new one removes
    // its row, a loaded one is marked D; a stamp without a row changes nothing.
    void nodeMessages()
    {
        auto w = Open(true);
        AppendStored(w.get());
        auto &rows = w->Model().Rows();
        w->PageMessage("insertNode", {"37.55", "127.15", 200});
        QCOMPARE(rows.first().State, QStringLiteral("I"));
        QVERIFY(rows.first().ID.isEmpty() && rows.first().Name.isEmpty());
        QCOMPARE(rows.first().Lat, QStringLiteral("37.55"));
        QVERIFY(w->actSave->isEnabled());
        w->PageMessage("updateNode", {"37.56", "127.16", 200});
        QCOMPARE(rows.first().State, QStringLiteral("I"));
        w->PageMessage("updateNode", {"37.51", "127.11", "101"}); // a stamp as text works too
        QCOMPARE(rows.at(1).State, QStringLiteral("M"));
        QCOMPARE(rows.at(1).Lat, QStringLiteral("37.51"));
        w->PageMessage("insertNode", {"37.57", "127.17", 201});
        QCOMPARE(rows.size(), 5);
        w->PageMessage("deleteNode", {201}); // the right-click while adding
        QCOMPARE(rows.size(), 4);
        w->PageMessage("deleteNode", {103});
        QCOMPARE(rows.at(3).State, QStringLiteral("D"));
        w->PageMessage("updateNode", {"1", "2", 999});
        QCOMPARE(rows.size(), 4);
        QVERIFY(!w->PageMessage("noSuchMessage", {}));

        // A save with the new row unnamed fails validation with the required-field text.
        FPage->Scripts.clear();
        w->Save();
        QCOMPARE(FPage->Scripts, QStringList{" makeJSFile() "});
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        QCOMPARE(FBoxes->last().text, KIT_T(T_CheckRequiredField));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_NODE"), QStringList{"3"});
    }

    // Cell edits: the state follows, texts reach the script only as literals, an
    // empty coordinate is refused with its message and nothing changes.
    void cellScripts()
    {
        auto w = Open(false);
        AppendStored(w.get());
        FPage->Scripts.clear();
        QVERIFY(w->EditCell(0, 1, "a\"b</script>"));
        QCOMPARE(w->Model().Rows().at(0).State, QStringLiteral("M"));
        QVERIFY2(FPage->All().contains("l.feature.properties.TFDT_NAME = \"a\\\"b\\u003C/script\\u003E\";"),
                 qPrintable(FPage->All()));
        QVERIFY(w->EditCell(1, 2, "37.9"));
        QVERIFY(FPage->All().contains("map._layers[102].setLatLng(new L.LatLng(37.9,127.12));"));
        FPage->Scripts.clear();
        QVERIFY(!w->EditCell(2, 3, ""));
        QCOMPARE(FBoxes->last().text, QStringLiteral("경도값을 확인바랍니다."));
        QVERIFY(FPage->Scripts.isEmpty());
        QCOMPARE(w->Model().Rows().at(2).State, QStringLiteral("N"));
        w->PanTo(0);
        QVERIFY(FPage->All().contains("map.panTo(map._layers[101].getLatLng());"));
        // A search hit is found by its exact identifier, focused and panned to.
        FPage->Scripts.clear();
        QVERIFY(w->FocusID("3"));
        QCOMPARE(w->gtvList->currentIndex().row(), 2);
        QVERIFY(FPage->All().contains("map.panTo(map._layers[103].getLatLng());"));
        QVERIFY(!w->FocusID("03"));
    }

    // A save writes the rows in one transaction and the page's collection as the
    // layer file (with BOM), reloads, and the next loadEnd shows the success box
    // once; the stored node layer and the console's text follow the table. Reopened, a moved node is drawn where it
    // was put, and renaming it keeps that position.
    void nodeSave()
    {
        const QByteArray layerRow = Column("SELECT HEX(GEOJSON) FROM SCS_M_LAYER WHERE LAYER_NAME = 'NODE'").join("").toLatin1();
        const QString layerText = DM->G_NodeGeoJson;
        auto w = Open(true);
        AppendStored(w.get());
        w->PageMessage("updateNode", {"37.45", "127.05", 101});
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "새 노드"));
        w->PageMessage("deleteNode", {103}); // node 17
        const QString collection = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                                   "{\"NODE_ID\":\"18\",\"NODE_NAME\":\"새 노드\"},\"geometry\":{\"type\":\"Point\","
                                   "\"coordinates\":[127.4,37.8]}}]}";
        w->PageMessage("saveToFile", {collection});
        QVERIFY2(FBoxes->count() == 0, qPrintable(FBoxes->last().text + " " + FBoxes->last().detail));
        QCOMPARE(Column("SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID"),
                 (QStringList{"15|시청앞|37.45|127.05", "16|East \"gate\"|37.6|127.2", "18|새 노드|37.8|127.4"}));
        QCOMPARE(FileBytes(QDir(DM->G_APP_PATH).filePath("layers/nodeGeoJson.js")),
                 QByteArray("\xEF\xBB\xBF") + "var nodeGeoJson = " + collection.toUtf8() + ";");
        // the stored node layer follows the table, and the console holds it
        QVERIFY(Column("SELECT HEX(GEOJSON) FROM SCS_M_LAYER WHERE LAYER_NAME = 'NODE'").join("").toLatin1()
                != layerRow);
        QCOMPARE(Column("SELECT HEX(GEOJSON) FROM SCS_M_LAYER WHERE LAYER_NAME = 'NODE'").join("").toLatin1(),
                 ToCp949(DM->G_NodeGeoJson).toHex().toUpper());
        QVERIFY(DM->G_NodeGeoJson != layerText);
        QVERIFY(DM->G_NodeGeoJson.contains("\"NODE_ID\":\"18\",\"NODE_NAME\":\"새 노드\""));
        QVERIFY(!DM->G_NodeGeoJson.contains("\"NODE_ID\":\"17\""));
        // The page reloads: the grid is empty until the page appends again.
        QVERIFY(w->Model().Rows().isEmpty());
        QVERIFY(FPage->All().contains("{\"NODE_ID\":\"15\",\"NODE_NAME\":\"시청앞\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.05,37.45]}"));
        AppendStored(w.get());
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        w->PageMessage("loadEnd", {});
        QCOMPARE(FBoxes->count(), 1);
        // Rename the moved node: its position stays.
        QVERIFY(w->EditCell(0, 1, "시청"));
        w->PageMessage("saveToFile", {collection});
        QCOMPARE(Column("SELECT NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE WHERE NODE_ID = '15'"),
                 QStringList{"시청|37.45|127.05"});
    }

    // A failure in the middle of the rows changes no row and no file; the grid keeps
    // its rows and states, the page is not reloaded.
    void failedSaveKeepsEdits()
    {
        QFile old(QDir(DM->G_APP_PATH).filePath("layers/nodeGeoJson.js"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        auto w = Open(true);
        AppendStored(w.get());
        w->PageMessage("updateNode", {"37.45", "127.05", 101});
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "99"));
        QVERIFY(w->EditCell(0, 1, "x"));
        QVERIFY(TestDb::runScript(kDb, "ALTER TABLE SCS_M_NODE ADD CONSTRAINT CK_EDITOR CHECK (NODE_ID <> '99')"));
        const QStringList before = Column("SELECT * FROM SCS_M_NODE ORDER BY NODE_ID");
        const QList<TNetRow> rows = w->Model().Rows();
        const int loads = FPage->Scripts.size();
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        QVERIFY(TestDb::runScript(kDb, "ALTER TABLE SCS_M_NODE DROP CONSTRAINT CK_EDITOR"));
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveFailMsg));
        QCOMPARE(Column("SELECT * FROM SCS_M_NODE ORDER BY NODE_ID"), before);
        QCOMPARE(FileBytes(old.fileName()), QByteArray("old"));
        QCOMPARE(w->Model().Rows().size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(w->Model().Rows().at(i).State, rows.at(i).State);
            QCOMPARE(w->Model().Rows().at(i).Lat, rows.at(i).Lat);
        }
        QCOMPARE(FPage->Scripts.size(), loads);
        QVERIFY(!w->Page()->IsLoading());
        QVERIFY(w->actSave->isEnabled());
    }

    // Closing: without edits the window closes without a question; with unsaved
    // points it asks once, No keeps the window and every edit, Yes closes it.
    void closingAsksBeforeEditsAreDropped_data()
    {
        QTest::addColumn<bool>("node");
        QTest::newRow("node") << true;
        QTest::newRow("detector") << false;
    }
    void closingAsksBeforeEditsAreDropped()
    {
        QFETCH(bool, node);
        const QString question = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
        auto clean = Open(node);
        AppendStored(clean.get());
        FBoxes->clear();
        QVERIFY(clean->close());
        QCOMPARE(FBoxes->count(), 0);

        auto w = Open(node);
        AppendStored(w.get());
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->Model().Edited);
        const QList<TNetRow> rows = w->Model().Rows();
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        QVERIFY(!w->close());
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, question);
        QVERIFY(w->isVisible());
        QVERIFY(w->Model().Edited);
        QCOMPARE(w->Model().Rows().size(), rows.size());
        QCOMPARE(w->Model().Rows().first().State, rows.first().State);
        w->actClose->trigger(); // the Close button asks the same
        QCOMPARE(FBoxes->count(), 2);
        QVERIFY(w->isVisible());
        FBoxes->enqueue(mrYes);
        QVERIFY(w->close());
        QCOMPARE(FBoxes->count(), 3);
        QVERIFY(!w->isVisible());
    }

    // The detector collection: crs, by identifier, "-" for blank and missing names;
    // exactly the empty collection without rows. The detector page gets it and no
    // deleteNode:confirm hook.
    void detectorCollection()
    {
        QString json, error;
        QVERIFY(PointEditorData::PointCollection(DM->Con(), TPointKind::Tfdt, &json, &error));
        QCOMPARE(json, QString(kCrs)
            + "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"1\",\"TFDT_NAME\":\"D1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.11,37.51]}},"
              "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"2\",\"TFDT_NAME\":\"-\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.12,37.52]}},"
              "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"3\",\"TFDT_NAME\":\"-\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.13,37.53]}}]}");
        auto w = Open(false);
        QVERIFY(FPage->All().contains(" var tfdtLayer = new L.geoJson(" + json + ", "));
        QVERIFY(!FPage->All().contains("deleteNode:confirm"));
        QVERIFY(FPage->All().contains("bringToBack()"));
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_TFDT"));
        QVERIFY(PointEditorData::PointCollection(DM->Con(), TPointKind::Tfdt, &json, &error));
        QCOMPARE(json, QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}"));
    }

    // Intersection markers: one per intersection with a position, names as literals.
    void lcMarkers()
    {
        QList<PointEditorData::TLcMark> marks;
        marks << PointEditorData::TLcMark{7, "A \"B\"", "37.5", "127.1", 8, 35}
              << PointEditorData::TLcMark{8, "no position", "", "", 8, 4}
              << PointEditorData::TLcMark{9, "C", "37.6", "127.2", 6, 4};
        const QString s = PointEditorData::LcMarkerScript("#808080", marks);
        QCOMPARE(s, QStringLiteral(
            " var LCoptions= {color: \"#808080\", fillColor: \"#808080\", interactive: false, clickable: false };"
            " var LCLayer = new L.FeatureGroup(); map.addLayer(LCLayer);"
            " LCoptions.radius = 8; LCoptions.text = {text : \"A \\\"B\\\"\", attr: {dx: 0, dy:0, class: \"LC-Marker-Label\"}, "
            "style : {fill: \"black\"}}; LCoptions.numberOfSides = 35; var LC7 = new L.lcMarker(new L.LatLng(37.5,127.1), LCoptions); "
            "LCLayer.addLayer(LC7);"
            " LCoptions.radius = 6; LCoptions.text = {text : \"C\", attr: {dx: 0, dy:0, class: \"LC-Marker-Label\"}, "
            "style : {fill: \"black\"}}; LCoptions.numberOfSides = 4; var LC9 = new L.lcMarker(new L.LatLng(37.6,127.2), LCoptions); "
            "LCLayer.addLayer(LC9);"));
        // The detector editor draws them after the link layer, before its own layer.
        TPointEditorHost host = PointEditorHost();
        host.LcScript = [s] { return s; };
        SetPointEditorHost(host);
        auto w = Open(false);
        const QString all = FPage->All();
        QVERIFY(all.indexOf(s) > all.indexOf("var linkLayer") && all.indexOf(s) < all.indexOf("var tfdtLayer"));
        host.LcScript = nullptr;
        SetPointEditorHost(host);
    }

    // The detector editor saves its rows without touching the layer file.
    void detectorSave()
    {
        auto w = Open(false);
        AppendStored(w.get());
        w->PageMessage("insertNode", {"37.6", "127.6", 300});
        QVERIFY(w->EditCell(0, 0, "4"));
        QVERIFY(w->EditCell(0, 1, "D4"));
        w->PageMessage("deleteNode", {101});
        w->PageMessage("saveToFile", {QString("not used")});
        QCOMPARE(Column("SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT ORDER BY TFDT_ID"),
                 (QStringList{"2|   ", "3|<null>", "4|D4"}));
        QVERIFY(!QFile::exists(QDir(DM->G_APP_PATH).filePath("layers/nodeGeoJson.js")));
    }

    // The openers: owned by the main window, at the map's start position.
    void openers()
    {
        RegisterNetworkWindows();
        SetPointEditorHost({}); // the program's page is not wanted here
        DM->G_MAP_INIT_LAT = "37.4";
        DM->G_MAP_INIT_LNG = "127.2";
        DM->G_MAP_INIT_ZOOM = "12";
        QWidget owner;
        for (const char *cls : {"TfrmSimpleNodeEditor", "TfrmSimpleTFDTEditor"}) {
            const TWindowClassHooks *h = TMainOpeners::Hooks(QString::fromLatin1(cls));
            QVERIFY(h && h->Create);
            TOpenContext c;
            c.Owner = &owner;
            QWidget *w = h->Create(c);
            QVERIFY(qobject_cast<TSimplePointEditor *>(w));
            QCOMPARE(w->parentWidget(), &owner);
            QVERIFY(w->minimumWidth() <= 1920 && w->minimumHeight() <= 1080);
            QVERIFY(!w->windowTitle().isEmpty());
            delete w;
        }
        initTestCase_host();
    }

private:
    void initTestCase_host()
    {
        TPointEditorHost host;
        host.MakePage = [this](QWidget *, QWidget *, const QString &) {
            FPage = std::make_shared<TRecordingLoadPage>();
            FPage->Hang = true;
            return std::static_pointer_cast<IMapBridge>(FPage);
        };
        SetPointEditorHost(host);
    }
};

QTEST_MAIN(TstPointEditors)
#include "tst_point_editors.moc"

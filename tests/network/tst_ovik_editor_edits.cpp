// The network editor's real page offscreen on the demo city (label operatorday): a
// node and a link loaded from the tables are selected, which puts them on the edit
// layer; the edit tool drags the node and moves a vertex of the link, as the
// operator's mouse does; the grid rows take the new places as updates, and the page's
// save writes them into the tables and the layer files. The files-only refresh
// ("노드링크갱신") has no button on the form, whatever happens to its action, and
// writes no layer file while the grids hold edits that are not saved.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "DrawnText.h"
#include "core/services/Quorval.h"
#include "foundation/Cp949.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "OvikEditorPageSetup.h"

namespace {
const char *const kDb = "tst_ovik_editor_edits";

QStringList Row(const QString &sql)
{
    QSqlQuery q(CheckDb::Connection());
    QStringList out;
    if (q.exec(sql) && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i).toString();
    return out;
}

// The features of a layer file ("var name = {collection};" after a byte-order mark).
QJsonArray FileFeatures(const QString &file, const QByteArray &prefix)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    const QByteArray head = QByteArray("\xEF\xBB\xBF") + prefix;
    if (!b.startsWith(head) || !b.endsWith(";"))
        return {};
    return QJsonDocument::fromJson(b.mid(head.size()).chopped(1)).object().value("features").toArray();
}

QByteArray FileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool WriteFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QJsonObject Feature(const QJsonArray &features, const char *idName, const QString &id)
{
    for (const QJsonValue &v : features)
        if (v.toObject().value("properties").toObject().value(idName).toString() == id)
            return v.toObject();
    return {};
}
} // namespace

class TstOvikEditorEdits : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::unique_ptr<ScriptedMsgDlg> FBoxes;

    // The editor on the demo city's centre, not shown yet.
    static TFormOvikEditor *NewEditor()
    {
        auto *w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom("15");
        w->resize(1400, 900);
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        FBoxes = std::make_unique<ScriptedMsgDlg>();
    }
    void cleanupTestCase()
    {
        FBoxes.reset();
        FDm.reset();
    }

    void loadedNodeAndLinkAreMovedAndSaved()
    {
        // A node and a link of the tables, the link with at least two vertices.
        const QStringList link = Row("SELECT L.LINK_ID, COUNT(*) FROM SCS_M_LINK L JOIN SCS_M_LINK_DETAIL D"
                                     " ON D.LINK_ID = L.LINK_ID GROUP BY L.LINK_ID HAVING COUNT(*) >= 2"
                                     " ORDER BY L.LINK_ID LIMIT 1");
        QCOMPARE(link.size(), 2);
        const QString linkId = link.at(0);
        const QString nodeId = Row("SELECT MIN(NODE_ID) FROM SCS_M_NODE").value(0);
        QVERIFY(!nodeId.isEmpty());

        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom("15");
        w->resize(1400, 900);
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        QVERIFY(bridge);
        TMapViewController *ctl = bridge->Controller();
        auto js = [ctl](const QString &script) { return ctl->EvaluateJavaScriptForTest(script, 20000); };
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        const int nodeRow = w->Model().FindByKey(OvikLayer::Node, nodeId.toLongLong());
        const int linkRow = w->Model().FindByKey(OvikLayer::Link, linkId.toLongLong());
        QVERIFY(nodeRow >= 0 && linkRow >= 0);

        // Selected by a click, each joins the edit layer (before, the edit tool had
        // nothing to edit).
        QCOMPARE(js("editLayer.getLayers().length").toInt(), 0);
        js(QString("nodeObj[%1].fire('click'); linkObj[%2].fire('click'); 1").arg(nodeId, linkId));
        QCOMPARE(js(QString("editLayer.hasLayer(nodeObj[%1]) && editLayer.hasLayer(linkObj[%2])").arg(nodeId, linkId)).toBool(),
                 true);

        // The edit tool: the node dragged a little over 0.001 degrees north-east (to a
        // place whose coordinates have every digit a double gives), the link's first
        // vertex moved to 37.51, 127.01; then the tool's save.
        const QString edit = QString(R"JS(
          (function () { try {
            var handler = new L.EditToolbar.Edit(map, { featureGroup: editLayer });
            handler.enable();
            var n = nodeObj[%1], p = n.getLatLng();
            var to = L.latLng(p.lat + 0.0012345678901234, p.lng + 0.0012345678901234);
            n.editing._move(to);
            n.editing._fireEdit();
            var line = linkObj[%2];
            var vh = line.editing._verticesHandlers[0];
            var m = vh._markers[0];
            m.setLatLng(L.latLng(37.51, 127.01));
            m.fire('drag', { target: m });
            m.fire('dragend', { target: m });
            handler.save();
            handler.disable();
            return JSON.stringify([to.lat, to.lng]);
          } catch (e) { return 'failed: ' + e; } })())JS")
                                 .arg(nodeId, linkId);
        const QString moved = js(edit).toString();
        QVERIFY2(moved.startsWith('['), qPrintable(moved));
        const QJsonArray to = QJsonDocument::fromJson(moved.toUtf8()).array();
        const double lat = to.at(0).toDouble(), lng = to.at(1).toDouble();

        // The grid: both rows updated in place, with the new position and vertices.
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).at(nodeRow).State, QString("M"), 30000);
        const TNetRow node = w->Model().Rows(OvikLayer::Node).at(nodeRow);
        QCOMPARE(node.Lat.toDouble(), lat);
        QCOMPARE(node.Lng.toDouble(), lng);
        // The grid shows the moved node's coordinates whole, every digit of them, in
        // both languages (not "37.5012345…").
        QVERIFY2(node.Lat.size() >= 17 && node.Lng.size() >= 17, qPrintable(node.Lat + " " + node.Lng));
        auto *nodeGrid = w->findChild<QTableView *>(QStringLiteral("gtvNode"));
        QVERIFY(nodeGrid);
        int gridRow = -1;
        for (int r = 0; r < nodeGrid->model()->rowCount() && gridRow < 0; ++r)
            if (nodeGrid->model()->index(r, 0).data().toString() == nodeId)
                gridRow = r;
        QVERIFY(gridRow >= 0);
        for (int language : {int(TsiLangDispatcher::LangKorean), int(TsiLangDispatcher::LangEnglish)}) {
            TsiLangDispatcher::instance()->SetActiveLanguage(language);
            QCoreApplication::processEvents();
            for (int c = 0; c < nodeGrid->model()->columnCount(); ++c) {
                if (nodeGrid->isColumnHidden(c))
                    continue;
                const TDrawnCell cell = DrawnCell(nodeGrid, nodeGrid->model()->index(gridRow, c));
                QVERIFY2(cell.Drawn == cell.Whole, qPrintable(QStringLiteral("language %1: \"%2\" reads \"%3\"")
                                                                .arg(language).arg(cell.Whole, cell.Drawn)));
            }
        }
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).at(linkRow).State, QString("M"), 30000);
        QVERIFY2(w->Model().Rows(OvikLayer::Link).at(linkRow).Detail.startsWith("LINESTRING(127.01 37.51,"),
                 qPrintable(w->Model().Rows(OvikLayer::Link).at(linkRow).Detail));

        // The page's save: the tables and the layer files hold the new places. The
        // network stood as the editor loaded it: the page is kept, not loaded again.
        int loads = 0;
        connect(ctl, &TMapViewController::pageInitialised, this, [&loads] { ++loads; });
        js("makeJSFile(true); 1");
        QTRY_VERIFY_WITH_TIMEOUT(!w->Model().AnyEdited() && !w->Page()->IsLoading(), 60000);
        QCOMPARE(loads, 0);
        const QStringList stored = Row("SELECT NODE_LAT, NODE_LNG FROM SCS_M_NODE WHERE NODE_ID = " + nodeId);
        QCOMPARE(stored.value(0).toDouble(), lat);
        QCOMPARE(stored.value(1).toDouble(), lng);
        const QStringList first = Row("SELECT POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = " + linkId
                                      + " ORDER BY NUM LIMIT 1");
        QCOMPARE(first.value(0).toDouble(), 37.51);
        QCOMPARE(first.value(1).toDouble(), 127.01);
        const QJsonObject nodeFeature =
            Feature(FileFeatures(DM->G_APP_PATH + "layers/nodeGeoJson.js", "var nodeGeoJson = "), "NODE_ID", nodeId);
        const QJsonArray point = nodeFeature.value("geometry").toObject().value("coordinates").toArray();
        QCOMPARE(point.at(0).toDouble(), lng);
        QCOMPARE(point.at(1).toDouble(), lat);
        const QJsonObject linkFeature =
            Feature(FileFeatures(DM->G_APP_PATH + "layers/linkGeoJson.js", "var linkGeoJson = "), "LINK_ID", linkId);
        const QJsonArray vertex = linkFeature.value("geometry").toObject().value("coordinates").toArray().at(0).toArray();
        QCOMPARE(vertex.at(0).toDouble(), 127.01);
        QCOMPARE(vertex.at(1).toDouble(), 37.51);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // The files-only refresh's button is hidden on the form and stays hidden
    // through every change of its action; the other buttons of the bar show.
    void applyButtonStaysHidden()
    {
        QPointer<TFormOvikEditor> w = NewEditor();
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        auto *apply = w->findChild<QPushButton *>("btnSaveToJS");
        auto *save = w->findChild<QPushButton *>("btnSave");
        QVERIFY(apply && save);
        TsiLangDispatcher *lang = TsiLangDispatcher::instance();
        const QList<std::pair<const char *, std::function<void()>>> changes{
            {"opened and loaded", [] {}},
            {"action disabled", [&] { w->actSaveToJS->setEnabled(false); }},
            {"action enabled", [&] { w->actSaveToJS->setEnabled(true); }},
            {"caption changed", [&] { w->actSaveToJS->setText(QStringLiteral("노드링크갱신")); }},
            {"English", [&] { lang->SetActiveLanguage(TsiLangDispatcher::LangEnglish); }},
            {"Korean again", [&] { lang->SetActiveLanguage(TsiLangDispatcher::LangKorean); }},
            {"page reloaded",
             [&] {
                 w->Reload();
                 QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
             }},
        };
        for (const auto &[name, change] : changes) {
            change();
            QVERIFY2(apply->isHidden(), name);
            QVERIFY2(save->isVisibleTo(w), name);
        }
        // Triggered as the program does, the action still asks the page for its layers.
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        QVERIFY(bridge);
        bool asked = false;
        connect(bridge->Controller(), &TMapViewController::nativeCall, this,
                [&asked](const QString &name, const QVariantList &, bool) { asked = asked || name == "saveToDBEx"; });
        FBoxes->clear();
        w->actSaveToJS->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(asked, 30000);
        QVERIFY(apply->isHidden());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A node dragged on the page and not saved: the files-only refresh writes no
    // layer file, says nothing was applied, and the stored node is unchanged. Once
    // the edit is dropped (Cancel), the refresh writes the files with the stored
    // place and says "반영 성공".
    void noLayerFileFromUnsavedEdits()
    {
        const QString nodeId = Row("SELECT MIN(NODE_ID) FROM SCS_M_NODE").value(0);
        QVERIFY(!nodeId.isEmpty());
        const QStringList storedBefore = Row("SELECT NODE_LAT, NODE_LNG FROM SCS_M_NODE WHERE NODE_ID = " + nodeId);
        const QString nodeFile = DM->G_APP_PATH + "layers/nodeGeoJson.js";
        const QString linkFile = DM->G_APP_PATH + "layers/linkGeoJson.js";
        const QByteArray mark = "var nodeGeoJson = {\"type\":\"FeatureCollection\",\"features\":[]};";
        QVERIFY(WriteFile(nodeFile, mark));
        QVERIFY(WriteFile(linkFile, mark));

        QPointer<TFormOvikEditor> w = NewEditor();
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        QVERIFY(bridge);
        TMapViewController *ctl = bridge->Controller();
        auto js = [ctl](const QString &script) { return ctl->EvaluateJavaScriptForTest(script, 20000); };
        int answers = 0;
        connect(ctl, &TMapViewController::nativeCall, this,
                [&answers](const QString &name, const QVariantList &, bool) { answers += name == "saveToDBEx"; });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        const int nodeRow = w->Model().FindByKey(OvikLayer::Node, nodeId.toLongLong());
        QVERIFY(nodeRow >= 0);

        // The node selected and dragged 0.002 degrees north with the edit tool.
        js(QString("nodeObj[%1].fire('click'); 1").arg(nodeId));
        const QString moved = js(QString(R"JS(
          (function () { try {
            var handler = new L.EditToolbar.Edit(map, { featureGroup: editLayer });
            handler.enable();
            var n = nodeObj[%1], p = n.getLatLng();
            n.editing._move(L.latLng(p.lat + 0.002, p.lng));
            n.editing._fireEdit();
            handler.save();
            handler.disable();
            return 'moved';
          } catch (e) { return 'failed: ' + e; } })())JS").arg(nodeId)).toString();
        QCOMPARE(moved, QStringLiteral("moved"));
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).at(nodeRow).State, QString("M"), 30000);

        FBoxes->clear();
        w->actSaveToJS->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 30000);
        QCOMPARE(FBoxes->last().kind, mkWarning);
        QCOMPARE(FBoxes->last().text, QStringLiteral("저장하지 않은 변경 내용이 있어 반영하지 않았습니다. 먼저 저장하세요."));
        QVERIFY(FBoxes->last().caption != QStringLiteral("반영 성공"));
        QCOMPARE(FileBytes(nodeFile), mark);
        QCOMPARE(FileBytes(linkFile), mark);
        QCOMPARE(Row("SELECT NODE_LAT, NODE_LNG FROM SCS_M_NODE WHERE NODE_ID = " + nodeId), storedBefore);
        // The edit stays for a save.
        QCOMPARE(w->Model().Rows(OvikLayer::Node).at(nodeRow).State, QString("M"));

        // Cancel drops the edit; the refresh now writes the stored place.
        w->actCancel->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QVERIFY(!w->Model().AnyEdited());
        FBoxes->clear();
        w->actSaveToJS->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers, 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 30000);
        QCOMPARE(FBoxes->last().kind, mkInformation);
        QCOMPARE(FBoxes->last().text, QStringLiteral("변경내용이 반영되었습니다."));
        QCOMPARE(FBoxes->last().caption, QStringLiteral("반영 성공"));
        const QJsonArray point = Feature(FileFeatures(nodeFile, "var nodeGeoJson = "), "NODE_ID", nodeId)
                                     .value("geometry").toObject().value("coordinates").toArray();
        QCOMPARE(point.size(), 2);
        QCOMPARE(point.at(1).toDouble(), storedBefore.value(0).toDouble());
        QCOMPARE(point.at(0).toDouble(), storedBefore.value(1).toDouble());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // The map takes the room the window gives it: more than half its height, at the
    // window's opening size and maximised (the grids below keep their five rows).
    void mapTakesTheRoom()
    {
        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom("15");
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QWidget *map = w->findChild<QWidget *>("pnlMapView");
        QVERIFY(map);
        for (const bool maximised : {false, true}) {
            // The layout follows the new size in its own time.
            if (maximised)
                w->showMaximized();
            QTRY_VERIFY2_WITH_TIMEOUT(map->height() * 2 > w->height(),
                                      qPrintable(QString("%1: the map %2 high in a window %3 high")
                                                     .arg(maximised ? "maximised" : "opened")
                                                     .arg(map->height())
                                                     .arg(w->height())),
                                      30000);
        }
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }
};

QTEST_MAIN(TstOvikEditorEdits)
#include "tst_ovik_editor_edits.moc"

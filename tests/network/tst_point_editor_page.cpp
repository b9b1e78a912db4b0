// The node and detector editors with their real pages offscreen, installed as the
// program installs them, on the small network: one grid row per stored point; a
// point added on the map is an inserted row with empty number and name, refused
// by the save until filled in; a right-click while adding removes the last marker
// and its row; a dragged stored node is modified; the save writes the page's
// collection with BOM and the rows, and the success box shows once. The detector
// page draws one intersection marker per intersection with a position, a name
// with a quote included.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include "CheckDb.h"
#include "NetTestData.h"
#include "CoreKitSupport.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/NetworkWindows.h"
#include "network/untSimpleNodeEditor.h"
#include "core/texts/KitTexts.h"

namespace {
const char *const kDb = "tst_point_editor_page";

int Count(const char *table)
{
    QSqlQuery q(CheckDb::Connection());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && q.next() ? q.value(0).toInt() : -1;
}

QString PageUrl(const char *name)
{
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name))).toString();
}
} // namespace

class TstPointEditorPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;

    // The editor placed on the page's map as the operator opens it (freed on close),
    // its page's script errors collected into `errors`; its controller.
    TMapViewController *Placed(TSimplePointEditor *w, const char *lat, const char *lng, QStringList *errors)
    {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->SetLat(lat);
        w->SetLng(lng);
        w->SetZoom("12");
        w->resize(1000, 800);
        return Controller(w, errors);
    }

    TMapViewController *Controller(TSimplePointEditor *w, QStringList *errors)
    {
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        if (!bridge) return nullptr;
        TMapViewController *ctl = bridge->Controller();
        connect(ctl, &TMapViewController::consoleMessage, this,
                [errors](int level, const QString &message, int line, const QString &source) {
                    if (level == QWebEnginePage::ErrorMessageLevel)
                        *errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                });
        return ctl;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        QVERIFY(TestDb::runScriptFile(kDb, NetTestData("small_network.sql")));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        DM->G_NODE_EDITOR_URL = PageUrl("html/node_editor.html");
        DM->G_TFDT_EDITOR_URL = PageUrl("html/tfdt_editor.eng.html");
        DM->G_TILE_URL.clear();
        DM->G_MAP_BOUNDS = TMapBounds();
        DM->G_LinkGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
        SetPointEditorHost(PointEditorHostOfProgram());
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        FDm.reset();
    }

    void nodePage()
    {
        QPointer<TSimplePointEditor> w = new TfrmSimpleNodeEditor(nullptr);
        QStringList errors;
        TMapViewController *ctl = Placed(w, "37.6", "127.2", &errors);
        QVERIFY(ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        auto &rows = w->Model().Rows();
        QCOMPARE(rows.size(), Count("SCS_M_NODE"));

        // A point added on the map; a second one taken back by a right-click.
        ctl->ExecuteJavaScript("setMode('addNode'); map.fire('click', {latlng: L.latLng(37.55, 127.15)});");
        QTRY_COMPARE_WITH_TIMEOUT(rows.size(), 4, 30000);
        QCOMPARE(rows.first().State, QStringLiteral("I"));
        QVERIFY(rows.first().ID.isEmpty() && rows.first().Name.isEmpty());
        QCOMPARE(rows.first().Lat, QStringLiteral("37.55"));
        ctl->ExecuteJavaScript("map.fire('click', {latlng: L.latLng(37.56, 127.16)});");
        QTRY_COMPARE_WITH_TIMEOUT(rows.size(), 5, 30000);
        ctl->ExecuteJavaScript("map.fire('contextmenu', {latlng: L.latLng(37.5, 127.1)});");
        QTRY_COMPARE_WITH_TIMEOUT(rows.size(), 4, 30000);
        QCOMPARE(rows.first().Lat, QStringLiteral("37.55"));
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("mode").toString(), QString(), 30000);

        // A stored node's tooltip: its name over its number, two lines of text.
        const QString tip = "nodeLayer.getLayers()[0].getTooltip().getContent()";
        QCOMPARE(ctl->EvaluateJavaScriptForTest(tip + ".textContent").toString(), QStringLiteral("시청앞(15)"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest(tip + ".getElementsByTagName('br').length").toInt(), 1);

        // A stored node dragged: M.
        ctl->ExecuteJavaScript("var n = nodeLayer.getLayers()[0]; n.setLatLng([37.45, 127.05]); n.fire('dragend');");
        QTRY_VERIFY_WITH_TIMEOUT(rows.at(1).State == QLatin1String("M"), 30000);
        QCOMPARE(rows.at(1).Lat, QStringLiteral("37.45"));

        // The save refuses the unnamed point, then takes it once filled in.
        w->actSave->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 30000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_CheckRequiredField));
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "새 \"노드\""));
        // the new point's tooltip follows its cells, the name as typed
        const QString newTip = QStringLiteral("map._layers[%1].getTooltip().getContent()").arg(rows.first().KeyValue);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest(newTip + ".textContent").toString(),
                                  QStringLiteral("새 \"노드\"(18)"), 30000);
        w->actSave->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 30000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 30000);
        QCOMPARE(Count("SCS_M_NODE"), 4);
        QCOMPARE(rows.size(), 4);
        QSqlQuery q(CheckDb::Connection());
        QVERIFY(q.exec("SELECT NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE WHERE NODE_ID = '18'") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("새 \"노드\""));
        QCOMPARE(q.value(1).toDouble(), 37.55);
        QFile f(QDir(DM->G_APP_PATH).filePath("layers/nodeGeoJson.js"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray b = f.readAll();
        const QByteArray head = QByteArray("\xEF\xBB\xBF") + "var nodeGeoJson = ";
        QVERIFY(b.startsWith(head) && b.endsWith(";"));
        const QJsonDocument d = QJsonDocument::fromJson(b.mid(head.size()).chopped(1));
        QCOMPARE(d.object().value("features").toArray().size(), 4);
        QCOMPARE(FBoxes->count(), 2);
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    void detectorPage()
    {
        FBoxes->clear();
        TPointEditorHost host = PointEditorHostOfProgram();
        host.LcScript = [] {
            QList<PointEditorData::TLcMark> marks;
            marks << PointEditorData::TLcMark{1, "A \"B\"", "37.5", "127.1", 8, 35}
                  << PointEditorData::TLcMark{2, "none", "", "", 8, 4}
                  << PointEditorData::TLcMark{3, "C", "37.6", "127.2", 6, 4};
            return PointEditorData::LcMarkerScript("#808080", marks);
        };
        SetPointEditorHost(host);
        QPointer<TSimplePointEditor> w = new TfrmSimpleTFDTEditor(nullptr);
        QStringList errors;
        TMapViewController *ctl = Placed(w, "37.5", "127.1", &errors);
        QVERIFY(ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QCOMPARE(w->Model().Rows().size(), Count("SCS_M_TFDT"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("LCLayer.getLayers().length").toInt(), 2);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("LC1.options.text.text").toString(), QStringLiteral("A \"B\""));
        QCOMPARE(FBoxes->count(), 0);
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
        SetPointEditorHost(PointEditorHostOfProgram());
    }

    // A point another console deleted, edited here and left out of the save by No:
    // after the reload its row stays and the page draws its marker where the grid
    // says, with the grid's name, once; the marker drags like the others.
    void keptPointDrawn_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::newRow("node editor") << true;
        QTest::newRow("detector editor") << false;
    }
    void keptPointDrawn()
    {
        QFETCH(bool, nodes);
        FBoxes->clear();
        QPointer<TSimplePointEditor> w = nodes ? static_cast<TSimplePointEditor *>(new TfrmSimpleNodeEditor(nullptr))
                                               : static_cast<TSimplePointEditor *>(new TfrmSimpleTFDTEditor(nullptr));
        QStringList errors;
        TMapViewController *ctl = Placed(w, "37.6", "127.2", &errors);
        QVERIFY(ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        auto &rows = w->Model().Rows();
        QVERIFY(rows.size() >= 2);
        const QString renamed = rows.at(0).ID, kept = rows.at(1).ID;
        const int stored = rows.size();
        // another console deletes the second point; here it is dragged, the first renamed
        QSqlQuery q(CheckDb::Connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'")
                           .arg(nodes ? "SCS_M_NODE" : "SCS_M_TFDT", nodes ? "NODE_ID" : "TFDT_ID", kept)));
        QVERIFY(w->EditCell(1, 1, "남은 \"점\""));
        ctl->ExecuteJavaScript(QStringLiteral("var n = map._layers[%1]; n.setLatLng([37.57, 127.17]); n.fire('dragend');")
                                   .arg(rows.at(1).KeyValue));
        QTRY_COMPARE_WITH_TIMEOUT(rows.at(1).Lat, QStringLiteral("37.57"), 30000);
        QVERIFY(w->EditCell(0, 1, "renamed here"));
        FBoxes->enqueue(mrNo);
        w->actSave->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 30000);
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        // (the other point was saved, the one left out stays edited: said so, not "saved")
        QCOMPARE(FBoxes->last().text,
                 QStringLiteral("나머지 변경 내용을 저장했습니다. 다른 콘솔에서 바꾼 항목은 "
                                "저장하지 않았으며 이 창에 편집한 대로 남아 있습니다."));
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading() && rows.size() == stored, 60000);
        int row = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).ID == kept)
                row = i;
        QVERIFY(row >= 0);
        QCOMPARE(rows.at(row).State, QStringLiteral("M"));
        QCOMPARE(rows.at(row).Name, QStringLiteral("남은 \"점\""));
        const QString marker = QStringLiteral("map._layers[%1]").arg(rows.at(row).KeyValue);
        QTRY_VERIFY_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest(marker + " !== undefined").toBool(), 30000);
        QCOMPARE(ctl->EvaluateJavaScriptForTest(marker + ".getLatLng().lat").toDouble(), 37.57);
        QCOMPARE(ctl->EvaluateJavaScriptForTest(marker + ".getLatLng().lng").toDouble(), 127.17);
        QCOMPARE(ctl->EvaluateJavaScriptForTest(marker + ".getTooltip().getContent().textContent").toString(),
                 QStringLiteral("남은 \"점\"(%1)").arg(kept));
        QVERIFY(ctl->EvaluateJavaScriptForTest(QStringLiteral("%1.hasLayer(%2)")
                                                   .arg(nodes ? "nodeLayer" : "tfdtLayer", marker))
                    .toBool());
        // its marker dragged moves its row; the page added no second row for it
        ctl->ExecuteJavaScript(marker + ".setLatLng([37.56, 127.16]); " + marker + ".fire('dragend');");
        QTRY_COMPARE_WITH_TIMEOUT(rows.at(row).Lat, QStringLiteral("37.56"), 30000);
        QCOMPARE(rows.size(), stored);
        QCOMPARE(rows.at(row).State, QStringLiteral("M"));
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->Model().Edited = false; // dropped unsaved
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstPointEditorPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_point_editor_page.moc"

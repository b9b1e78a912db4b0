// The network editor on a generated network of 5,000 links with its real page
// offscreen: the stored layers reach the page in several pieces, and the page then
// holds every node and link of the tables, at their places, after the opening and
// again after a save (which keeps the page: the network stood as loaded, and the
// page takes the saved objects without the layers handed over again); the stored
// objects shown are
// painted, picked by a click and named by their tooltips where they lie.
#include <QApplication>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <memory>

#include "CoreKitSupport.h"
#include "core/texts/KitTexts.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditor.h"
#include "network/OvikEditorForm.h"
#include "GeneratedNetwork.h"
#include "OvikEditorPageSetup.h"

namespace {
const char *const kDb = "tst_network_weeks";
constexpr int kLinks = 5000;

// The program's page, with the scripts the window gives it counted on the way.
class TCountingBridge : public IMapBridge
{
public:
    explicit TCountingBridge(std::shared_ptr<IMapBridge> inner) : Inner(std::move(inner)) {}
    void ExecuteJavaScript(const QString &script) override
    {
        for (const int layer : {OvikLayer::Node, OvikLayer::Link})
            if (script.startsWith(QStringLiteral(" ovikAddFeatures(%1, ").arg(layer))
                || script.startsWith(QStringLiteral(" ovikAddPacked(%1, ").arg(layer)))
                ++Pieces[layer];
        Inner->ExecuteJavaScript(script);
    }
    bool BrowserExists() const override { return Inner->BrowserExists(); }
    bool IsLoading() const override { return Inner->IsLoading(); }
    void SetIsLoading(bool loading) override { Inner->SetIsLoading(loading); }
    void SetShowLoadingPanel(bool show) override { Inner->SetShowLoadingPanel(show); }
    void Load(const QString &url) override { Inner->Load(url); }
    void Reload() override { Inner->Reload(); }
    void SetMapViewInit(std::function<void()> init) override { Inner->SetMapViewInit(std::move(init)); }
    QWidget *View() const override { return Inner->View(); }
    TMapViewController *Controller() const
    {
        auto *b = dynamic_cast<TMapViewBridge *>(Inner.get());
        return b ? b->Controller() : nullptr;
    }
    std::shared_ptr<IMapBridge> Inner;
    int Pieces[3] = {};
};

} // namespace

class TstNetworkWeeks : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;
    std::shared_ptr<TCountingBridge> FPage;
    QPointer<TFormOvikEditor> FOpen; // the editor the rows about the mouse share

    void ReadLayers()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        QVERIFY(TestDb::runScript(kDb, GeneratedNetworkScript(kLinks)));
        ReadLayers();
        TOvikEditorHost host = OvikEditorHostOfProgram();
        host.MakePage = [this](QWidget *window, QWidget *panel) {
            FPage = std::make_shared<TCountingBridge>(MakeOvikEditorPage(window, panel));
            return std::static_pointer_cast<IMapBridge>(FPage);
        };
        SetOvikEditorHost(host);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        if (FOpen) {
            FBoxes->setDefaultAnswerForTest(mrYes);
            FOpen->close();
            QTRY_VERIFY_WITH_TIMEOUT(FOpen.isNull(), 30000);
        }
        SetOvikEditorHost({});
        delete FBoxes;
        FDm.reset();
    }

    void pageHoldsTheTables()
    {
        const QStringList nodes = StoredOvikNodes(), links = StoredOvikLinks();
        QCOMPARE(nodes.value(0), QStringLiteral("1 37.001 127"));
        QCOMPARE(links.value(0), QStringLiteral("1 127.0001 37.0011,127.0002 37.0012,127.0003 37.0013"));
        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        w->SetLat("37.02");
        w->SetLng("127.02");
        w->SetZoom("15");
        w->resize(1200, 800);
        QVERIFY(FPage && FPage->Controller());
        TMapViewController *ctl = FPage->Controller();
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 300000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size(), kLinks, 60000);
        // several pieces a layer, and all of them drawn
        QVERIFY2(FPage->Pieces[OvikLayer::Node] > 1, qPrintable(QString::number(FPage->Pieces[OvikLayer::Node])));
        QVERIFY2(FPage->Pieces[OvikLayer::Link] > 1, qPrintable(QString::number(FPage->Pieces[OvikLayer::Link])));
        QCOMPARE(PageOvikNodes(ctl), nodes);
        QCOMPARE(PageOvikLinks(ctl), links);

        // Two links given new lines and a node moved, as the page reports its edits;
        // Save, its message answered; the page kept.
        w->PageMessage("controller", {2, 3, "7", "7", "8", "150.4", "LINESTRING(127.5 37.5,127.6 37.6)", "7"});
        w->PageMessage("controller", {2, 3, "4321", "4321", "4322", "99.5",
                                      "LINESTRING(126.9 37.25,126.95 37.3,127 37.35,127.05 37.4)", "4321"});
        w->PageMessage("controller", {1, 3, "12", "N12", "37.125", "127.25", "", "12"});
        QVERIFY(w->actSave->isEnabled());
        FPage->Pieces[OvikLayer::Node] = FPage->Pieces[OvikLayer::Link] = 0;
        FBoxes->clear();
        w->actSave->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(FBoxes->count() > 0, 120000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QVERIFY(!w->Page()->IsLoading());
        QCOMPARE(FPage->Pieces[OvikLayer::Node] + FPage->Pieces[OvikLayer::Link], 0);
        const QStringList savedNodes = StoredOvikNodes(), savedLinks = StoredOvikLinks();
        QVERIFY(savedNodes.contains(QStringLiteral("12 37.125 127.25")));
        QVERIFY(savedLinks.contains(QStringLiteral("7 127.5 37.5,127.6 37.6")));
        QVERIFY(savedLinks.contains(QStringLiteral("4321 126.9 37.25,126.95 37.3,127 37.35,127.05 37.4")));
        QCOMPARE(savedLinks.size(), kLinks);
        QCOMPARE(PageOvikNodes(ctl), savedNodes);
        QCOMPARE(PageOvikLinks(ctl), savedLinks);

        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // The stored objects the layer server lists for the view are painted, and the
    // mouse finds them where they are painted: a click picks the object as a click
    // on its own object does (the grid's panel comes forward, the object joins the
    // edit layer), hovering shows its tooltip. Nodes 51 and 53 and links 50 and 52
    // are listed; link 54 is not. Node i lies at 37 + (i mod 100) / 1000, 127 + (i
    // div 100) / 1000, link i's middle point 0.0002 north and east of node i. Each
    // row picks another object (a picked object is drawn as an object of its own).
    // Before a row the view may have been zoomed out so far that the stored objects
    // left the map (they come back on the canvases they had), or the window made
    // larger than the screen (the canvases grow to the view); those rows look at
    // nodes 1051 and 1053 and links 1050 and 1052 (listed) and 1054 (not listed),
    // 0.01 degrees east of the others.
    void storedObjectsUnderTheMouse_data()
    {
        QTest::addColumn<QString>("before"); // "", "far zoom" or "larger window"
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("below"); // pixels below the place
        QTest::addColumn<bool>("painted"); // a link painted there
        QTest::addColumn<QString>("picked"); // the kind and key of the picked object
        QTest::addColumn<QString>("tip");
        QTest::newRow("a link's middle point") << "" << 37.0502 << 127.0002 << 0 << true << "link 50" << "50";
        QTest::newRow("beside a link, out of its width") << "" << 37.0522 << 127.0002 << 10 << false << "" << "";
        QTest::newRow("beside a link, within its width") << "" << 37.0522 << 127.0002 << 1 << true << "link 52" << "52";
        QTest::newRow("a node") << "" << 37.051 << 127.0 << 0 << false << "node 51" << "N51(51)";
        QTest::newRow("a node's rim") << "" << 37.053 << 127.0 << 4 << false << "node 53" << "N53(53)";
        QTest::newRow("a link that is not listed") << "" << 37.0542 << 127.0002 << 0 << false << "" << "";
        QTest::newRow("open ground") << "" << 37.0505 << 127.0008 << 0 << false << "" << "";
        QTest::newRow("a link's middle point after a far zoom") << "far zoom" << 37.0502 << 127.0102 << 0 << true << "link 1050" << "1050";
        QTest::newRow("a link not listed after a far zoom") << "far zoom" << 37.0542 << 127.0102 << 0 << false << "" << "";
        QTest::newRow("a link's middle point in a larger window") << "larger window" << 37.0522 << 127.0102 << 0 << true << "link 1052" << "1052";
        QTest::newRow("a node in a larger window") << "larger window" << 37.051 << 127.010 << 0 << false << "node 1051" << "N1051(1051)";
        QTest::newRow("beside a link after the window is back") << "" << 37.0522 << 127.0002 << 10 << false << "" << "";
    }
    void storedObjectsUnderTheMouse()
    {
        QFETCH(QString, before);
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, below);
        QFETCH(bool, painted);
        QFETCH(QString, picked);
        QFETCH(QString, tip);
        if (!FOpen) {
            FOpen = new TFormOvikEditor(nullptr);
            FOpen->SetLat("37.052");
            FOpen->SetLng("127.0002");
            FOpen->SetZoom("17");
            FOpen->resize(1200, 800);
            FOpen->show();
            QTRY_VERIFY_WITH_TIMEOUT(!FOpen->Page()->IsLoading(), 300000);
            QTRY_COMPARE_WITH_TIMEOUT(FOpen->Model().Rows(OvikLayer::Link).size(), kLinks, 60000);
        }
        QVERIFY(FPage && FPage->Controller());
        TMapViewController *ctl = FPage->Controller();
        const auto js = [ctl](const QString &script) { return ctl->EvaluateJavaScriptForTest(script, 20000); };
        const QSize screen = FOpen->screen()->size();
        const bool larger = before == QLatin1String("larger window");
        FOpen->resize(larger ? screen * 2 : QSize(1200, 800));
        if (larger) {
            QTRY_VERIFY_WITH_TIMEOUT(
                js("map.invalidateSize({animate: false}); map.getSize().x > window.screen.width").toBool(), 30000);
        } else {
            js("map.invalidateSize({animate: false}); 1");
        }
        if (before == QLatin1String("far zoom")) {
            js("map.setView([37.052, 127.0102], 5, {animate: false}); 1");
            QCOMPARE(js("map.hasLayer(objectLayer)").toBool(), false);
        }
        const int base = before.isEmpty() ? 0 : 1000;
        js(QStringLiteral("editLayer.clearLayers(); map.setView([37.052, %1], 17, {animate: false}); 1")
               .arg(127.0002 + base * 1e-5, 0, 'f', 4));
        // what the layer server answers for the view (once its own answers for a moved view are in)
        QTRY_VERIFY_WITH_TIMEOUT(js("$.active === 0").toBool(), 30000);
        js(QStringLiteral("ovikShowListed(NODE, [%1, %2]); ovikShowListed(LINK, [%3, %4]); linkStore.canvas.paint(); "
                          "nodeStore.canvas.paint(); 1")
               .arg(51 + base).arg(53 + base).arg(50 + base).arg(52 + base));
        FOpen->Model().SelectedLayer.clear();
        const QString at = QStringLiteral("var ll = map.containerPointToLatLng(map.latLngToContainerPoint([%1, %2]).add([0, %3])); ")
                               .arg(lat, 0, 'f', 7).arg(lng, 0, 'f', 7).arg(below);
        // a pixel of the link canvas at the place
        const int alpha = js(at + "var c = linkStore.canvas._canvas, q = map.latLngToLayerPoint(ll), o = L.DomUtil.getPosition(c); "
                                  "c.getContext('2d').getImageData(q.x - o.x, q.y - o.y, 1, 1).data[3]").toInt();
        QCOMPARE(alpha > 0, painted);
        // the canvases cover the view with its margin
        QVERIFY(js("[linkStore, nodeStore].every(function (st) { var c = st.canvas._canvas; "
                   "return c.parentNode && c.clientWidth >= map.getSize().x * 1.5 && c.clientHeight >= map.getSize().y * 1.5; })")
                    .toBool());
        // hovering, then a click as the mouse makes it
        QCOMPARE(js(at + "map.fire('mousemove', {latlng: ll, layerPoint: map.latLngToLayerPoint(ll), "
                         "containerPoint: map.latLngToContainerPoint(ll)}); "
                         "ovikTip && map.hasLayer(ovikTip) ? ovikTip.getElement().textContent : ''").toString(), tip);
        js(at + "var p = map.latLngToContainerPoint(ll), r = map.getContainer().getBoundingClientRect(); "
                "var x = r.left + p.x, y = r.top + p.y, el = document.elementFromPoint(x, y); "
                "['mousedown', 'mouseup', 'click'].forEach(function (t) { el.dispatchEvent(new MouseEvent(t, "
                "{bubbles: true, cancelable: true, clientX: x, clientY: y, view: window})); }); 1");
        const QString inEdit = js("editLayer.getLayers().map(function (l) { return (l instanceof L.NodeCircle ? 'node ' : "
                                  "'link ') + l._ovikKey; }).join(',')").toString();
        QCOMPARE(inEdit, picked);
        QTRY_COMPARE_WITH_TIMEOUT(FOpen->Model().SelectedLayer, picked.section(' ', 0, 0), 30000);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstNetworkWeeks t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_network_weeks.moc"

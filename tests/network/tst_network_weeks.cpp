// The network editor on a generated network of 5,000 links with its real page
// offscreen: the stored layers reach the page in several pieces, and the page then
// holds every node and link of the tables, at their places, after the opening and
// again after a save and the reload that follows it.
#include <QApplication>
#include <QLocale>
#include <QMap>
#include <QPointer>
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
            if (script.startsWith(QStringLiteral(" ovikAddFeatures(%1, [").arg(layer))) ++Pieces[layer];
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

QString Num(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The nodes of the tables ("id lat lng") and the links ("id lng lat,lng lat,..."), by id.
QStringList StoredNodes()
{
    QStringList out;
    QSqlQuery q(DM->Con());
    if (!q.exec("SELECT NODE_ID, NODE_LAT, NODE_LNG FROM SCS_M_NODE")) return {q.lastError().text()};
    while (q.next()) out << q.value(0).toString() + " " + Num(q.value(1).toDouble()) + " " + Num(q.value(2).toDouble());
    out.sort();
    return out;
}
QStringList StoredLinks()
{
    QMap<QString, QStringList> points;
    QSqlQuery q(DM->Con());
    if (!q.exec("SELECT L.LINK_ID, D.POINT_LNG, D.POINT_LAT FROM SCS_M_LINK L JOIN SCS_M_LINK_DETAIL D "
                "ON D.LINK_ID = L.LINK_ID ORDER BY L.LINK_ID, D.GROUP_NUM, D.NUM"))
        return {q.lastError().text()};
    while (q.next()) points[q.value(0).toString()] << Num(q.value(1).toDouble()) + " " + Num(q.value(2).toDouble());
    QStringList out;
    for (auto it = points.cbegin(); it != points.cend(); ++it) out << it.key() + " " + it.value().join(',');
    out.sort();
    return out;
}
// The same as the page holds them.
QStringList PageNodes(TMapViewController *ctl)
{
    QStringList out = ctl->EvaluateJavaScriptForTest(
        "Object.keys(nodeObj).map(function (k) { var p = nodeObj[k].getLatLng(); "
        "return k + ' ' + String(p.lat) + ' ' + String(p.lng); }).join('\\n')", 60000).toString().split('\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}
QStringList PageLinks(TMapViewController *ctl)
{
    QStringList out = ctl->EvaluateJavaScriptForTest(
        "Object.keys(linkObj).map(function (k) { return k + ' ' + linkObj[k].getLatLngs().map(function (p) { "
        "return String(p.lng) + ' ' + String(p.lat); }).join(','); }).join('\\n')", 60000).toString().split('\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}
} // namespace

class TstNetworkWeeks : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;
    std::shared_ptr<TCountingBridge> FPage;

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
        SetOvikEditorHost({});
        delete FBoxes;
        FDm.reset();
    }

    void pageHoldsTheTables()
    {
        const QStringList nodes = StoredNodes(), links = StoredLinks();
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
        QCOMPARE(PageNodes(ctl), nodes);
        QCOMPARE(PageLinks(ctl), links);

        // Two links given new lines and a node moved, as the page reports its edits;
        // Save, its message answered, and the page loaded again.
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
        QTRY_VERIFY_WITH_TIMEOUT(FPage->Pieces[OvikLayer::Link] > 1, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 300000);
        QVERIFY(FPage->Pieces[OvikLayer::Node] > 1);
        const QStringList savedNodes = StoredNodes(), savedLinks = StoredLinks();
        QVERIFY(savedNodes.contains(QStringLiteral("12 37.125 127.25")));
        QVERIFY(savedLinks.contains(QStringLiteral("7 127.5 37.5,127.6 37.6")));
        QVERIFY(savedLinks.contains(QStringLiteral("4321 126.9 37.25,126.95 37.3,127 37.35,127.05 37.4")));
        QCOMPARE(savedLinks.size(), kLinks);
        QCOMPARE(PageNodes(ctl), savedNodes);
        QCOMPARE(PageLinks(ctl), savedLinks);

        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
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

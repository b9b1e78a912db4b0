// The network editor's page made ready before its window opens, as the console makes
// it once its main map is up, on a generated network of 300 links: the window opened
// after it loaded takes it (moved into the window, not loaded again) and shows the
// stored network equal to the tables; a second window opened meanwhile loads its own;
// a closed window frees its page, another is made ready and the next window takes it.
#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <memory>
#include <utility>

#include "CoreKitSupport.h"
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
const char *const kDb = "tst_ovik_editor_ready";
constexpr int kLinks = 300;

// The editor at the generated network's corner, not yet shown, and its page's controller.
TFormOvikEditor *NewEditor(TMapViewController **ctl)
{
    auto *w = new TFormOvikEditor(nullptr);
    w->SetLat("37.02");
    w->SetLng("127.02");
    w->SetZoom("15");
    w->resize(1200, 800);
    auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
    *ctl = bridge ? bridge->Controller() : nullptr;
    return w;
}
} // namespace

class TstOvikEditorReady : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;
    QWidget *FOwner = nullptr; // the main window's part: the page made ready is its child
    QList<QPointer<QWebEnginePage>> FPagesMade; // every browser page an editor had

    // The window drawn: loading ended, the grids and the page hold the tables' network.
    void Drawn(TFormOvikEditor *w, TMapViewController *ctl)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 120000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size(), kLinks, 60000);
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), kLinks + 1);
        const QStringList nodes = StoredOvikNodes(), links = StoredOvikLinks();
        QCOMPARE(nodes.size(), kLinks + 1);
        QVERIFY(nodes.contains(QStringLiteral("1 37.001 127")));
        QVERIFY(links.contains(QStringLiteral("1 127.0001 37.0011,127.0002 37.0012,127.0003 37.0013")));
        QCOMPARE(PageOvikNodes(ctl), nodes);
        QCOMPARE(PageOvikLinks(ctl), links);
    }
    void Close(QPointer<TFormOvikEditor> &w)
    {
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        QVERIFY(TestDb::runScript(kDb, GeneratedNetworkScript(kLinks)));
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        FBoxes = new ScriptedMsgDlg;
    }
    // Each case has an owner of its own: a page the console would still make ready
    // after a window of the case before closed goes with that case's owner.
    void init() { FOwner = new QWidget; }
    void cleanup()
    {
        DropReadyOvikEditorPage();
        delete std::exchange(FOwner, nullptr);
    }
    void cleanupTestCase()
    {
        SetOvikEditorHost({});
        delete FBoxes;
        FDm.reset();
    }

    // The console asks for the next page at once once a window has gone, while the
    // window's page is still being emptied (as a busy machine makes it after the
    // console's pause), or after the pause: the page is made in a page kept, never in
    // a new one. (First the case where the window's page is the only one kept.)
    void readyPageTaken_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("while the page is emptied") << true;
        QTest::newRow("after the pause") << false;
    }
    void readyPageTaken()
    {
        QFETCH(bool, atOnce);
        const TOvikEditorHost host = OvikEditorHostForTest();
        const auto restore = qScopeGuard([host] { SetOvikEditorHost(host); });
        if (atOnce) {
            TOvikEditorHost asking = host;
            asking.WindowClosed = [this, closed = host.WindowClosed] {
                if (closed)
                    closed();
                // the turn after the window's page was kept
                QTimer::singleShot(0, FOwner, [this] { PrepareOvikEditorPage(FOwner); });
            };
            SetOvikEditorHost(asking);
        }
        PrepareOvikEditorPage(FOwner);
        QTRY_VERIFY_WITH_TIMEOUT(OvikEditorPageReady(), 120000);
        const qint64 opened = QDateTime::currentMSecsSinceEpoch();

        TMapViewController *ctl = nullptr;
        QPointer<TFormOvikEditor> w = NewEditor(&ctl);
        QVERIFY(ctl);
        QVERIFY(!OvikEditorPageReady()); // taken
        QPointer<TMapViewController> firstPage = ctl;
        QPointer<QWebEngineView> firstView = ctl->MapView();
        QPointer<QWebEnginePage> firstBrowserPage = ctl->Page();
        FPagesMade << firstBrowserPage;
        QCOMPARE(ctl->parent(), w.data());
        QCOMPARE(firstView->parentWidget(), w->pnlMapView);
        // the page in it began before the window was made, and is not loaded again
        QVERIFY(ctl->EvaluateJavaScriptForTest("performance.timeOrigin", 30000).toDouble() < double(opened));
        int loads = 0;
        // (counted while the window has the page: a page kept goes on to other windows)
        connect(ctl->Page(), &QWebEnginePage::loadStarted, w, [&loads] { ++loads; });
        w->show();
        Drawn(w, ctl);
        QCOMPARE(loads, 0);
        QVERIFY(firstView->isVisible());

        // A second editor while the first is open: no page is ready, it loads its own.
        TMapViewController *ctl2 = nullptr;
        QPointer<TFormOvikEditor> second = NewEditor(&ctl2);
        QVERIFY(ctl2);
        QVERIFY(ctl2 != ctl);
        FPagesMade << ctl2->Page();
        second->show();
        Drawn(second, ctl2);

        // Closing the first frees its controller and view; its browser page is kept,
        // emptied, and the page made ready meanwhile is made in it.
        Close(w);
        QVERIFY(firstPage.isNull());
        QVERIFY(firstView.isNull());
        QVERIFY(firstBrowserPage);
        QTRY_VERIFY_WITH_TIMEOUT(OvikEditorPageReady(), 120000);
        Close(second);

        // The next editor takes the page made again.
        TMapViewController *ctl3 = nullptr;
        QPointer<TFormOvikEditor> third = NewEditor(&ctl3);
        QVERIFY(ctl3);
        QVERIFY(!OvikEditorPageReady());
        QVERIFY2(FPagesMade.contains(ctl3->Page()), "a new browser page was made for it");
        int loads3 = 0;
        connect(ctl3->Page(), &QWebEnginePage::loadStarted, third, [&loads3] { ++loads3; });
        third->show();
        Drawn(third, ctl3);
        QCOMPARE(loads3, 0);
        // a Refresh loads the page again as ever
        third->Reload();
        Drawn(third, ctl3);
        QCOMPARE(loads3, 1);
        Close(third);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstOvikEditorReady t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ovik_editor_ready.moc"

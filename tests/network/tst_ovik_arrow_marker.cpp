// The network editor's real page offscreen: a double-click on a grid row pans the
// map to the object and shows the arrow marker there, without a page error, the
// first time and again after the marker went.
#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QWebEnginePage>

#include "CoreKitSupport.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditor.h"
#include "network/OvikEditorForm.h"
#include "OvikEditorPageSetup.h"

namespace {
// Database name that OpenOvikEditorPageDb opens for this test alone.
const char *const kDb = "tst_ovik_arrow_marker";
}

class TstOvikArrowMarker : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    // Message-box script object, made in initTestCase and deleted in cleanupTestCase; the test
    // sets its default answer just before closing the editor.
    ScriptedMsgDlg *FBoxes = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        // the layers as the console holds them: the page draws the stored network
        QSqlQuery q(DM->Con());
        // Each SCS_M_LAYER row goes to G_NodeGeoJson when its trimmed LAYER_NAME is "NODE" and to
        // G_LinkGeoJson for any other name, so a later row of the same kind overwrites an earlier
        // one.
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        // The data module is released only after the message boxes are gone, the reverse of the
        // order in which initTestCase made them.
        FDm.reset();
    }

    void doubleClickShowsTheArrow()
    {
        auto *w = new TFormOvikEditor(nullptr);
        // The QPointer turns null when the parentless form is destroyed, which the last wait uses
        // to see that closing removed it.
        QPointer<TFormOvikEditor> guard(w);
        w->SetLat("37.5");
        w->SetLng("127.0");
        w->SetZoom("15");
        w->resize(1200, 800);
        // A page that is not a TMapViewBridge leaves ctl null, and the QVERIFY below stops the
        // test before anything touches it.
        auto *bridge = dynamic_cast<TMapViewBridge *>(w->Page());
        TMapViewController *ctl = bridge ? bridge->Controller() : nullptr;
        QVERIFY(ctl);
        QStringList errors;
        // Only error-level console messages are kept, each as "message (source:line)"; the lambda
        // holds errors by reference, which lives until the test returns.
        connect(ctl, &TMapViewController::consoleMessage, this,
                [&errors](int level, const QString &message, int line, const QString &source) {
                    if (level == QWebEnginePage::ErrorMessageLevel)
                        errors << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                });
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
        QVERIFY(!w->Model().Rows(OvikLayer::Node).isEmpty());
        TGridView *nodes = w->Grid(OvikLayer::Node);
        QVERIFY(nodes);
        for (int round = 0; round < 2; ++round) {
            // The grid's double-click signal is emitted with the round number as its argument,
            // once per round; the wait allows 30 s for the marker to be on the map.
            emit nodes->RecordDoubleClicked(round);
            // On a timeout the failure text holds the page errors so far and what imhereMarker's
            // type and L.Marker check give at that moment.
            QTRY_VERIFY2_WITH_TIMEOUT(
                ctl->EvaluateJavaScriptForTest("imhereMarker instanceof L.Marker && map.hasLayer(imhereMarker)")
                    .toBool(),
                qPrintable(
                    errors.join('\n') + QStringLiteral(" / ")
                    + ctl->EvaluateJavaScriptForTest("typeof imhereMarker + ' ' + (imhereMarker instanceof L.Marker)")
                          .toString()),
                30000);
            // the marker goes after three seconds
            QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("map.hasLayer(imhereMarker)").toBool(), false,
                                      30000);
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // Any question the close raises is answered yes, so the form can close and be deleted
        // within the wait below.
        FBoxes->setDefaultAnswerForTest(mrYes);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
    }
};

int main(int argc, char *argv[])
{
    // The map-view runtime is set up before QApplication is constructed.
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstOvikArrowMarker t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ovik_arrow_marker.moc"

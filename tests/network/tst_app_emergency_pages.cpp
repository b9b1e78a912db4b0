// The emergency map windows with their real pages offscreen: an event text holding
// a double quote and a line break reaches the run map's popup as that text; the
// playback page keeps the search disabled until it has loaded, builds the playback
// of a search and ends the loading itself, and leaves the search enabled after a
// search without result; the page reads each device's compact track back into
// the same coordinates and times, 15 digits and coordinates without a decimal form
// included.
#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>
#include <QWebEnginePage>

#include "CoreKitSupport.h"
#include "MapFramePages.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/AppEmergencyLocation.h"
#include "network/AppEmergencyLocationUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"

namespace {
const char *const kDb = "tst_app_emergency_pages";

using MapFramePages::Controller;
using MapFramePages::Page;
} // namespace

class TstAppEmergencyPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        DM->G_MIN_URL = Page("html/min.html");
        DM->G_LOCATION_URL = Page("html/location.html");
        DM->G_TILE_URL.clear();
        SetMapFrameHost(MapFrameHostOfProgram());
        FBoxes = new ScriptedMsgDlg;
        const QString now = QDateTime::currentDateTime().addSecs(-600).toString("yyyy-MM-dd HH:mm:ss");
        QSqlQuery q(DM->Con());
        for (const QString &sql : {
                 QStringLiteral("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, "
                                "DESTINATION_LNG, STATUS, CREATE_DATE) VALUES ('S1', 'run', '37.5', '127.0', 2, '%1')")
                     .arg(now),
                 QStringLiteral("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, CURRENT_LAT, CURRENT_LNG, "
                                "DESCRIPTION) VALUES ('S1', '%1', 37.51, 127.01, 'say \"go\"\\nnow')")
                     .arg(now),
                 QStringLiteral("INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) VALUES "
                                "('S1', '%1', COMPRESS('[[37.5,127.0],[37.51,127.01]]'))")
                     .arg(now),
                 QStringLiteral("INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME) VALUES ('356938035643809', 'A\"1')"),
                 QStringLiteral("INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) VALUES "
                                "('356938035643809', '%1', '[{\"lat\":37.5673627275502,\"lng\":126.860374741337,"
                                "\"dt\":1520000000},{\"lat\":37.6,\"lng\":127.0,\"dt\":1520000060}]')")
                     .arg(now)})
            QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        FDm.reset();
    }

    void runMapPopup()
    {
        QPointer<TAppEmergencyHistoryForm> w = new TAppEmergencyHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Controller(w, &errors);
        QVERIFY(ctl);
        w->show();
        w->actSearchUpdate();
        QVERIFY(!w->actSearch->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w->actSearch->isEnabled(), 60000);
        w->actSearch->trigger();
        QCOMPARE(w->gtvAppEmergencyLog->GridModel()->RecordCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("car.getPopup().getContent()").toString(),
                                  QString("say \"go\"\nnow"), 30000);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("routeLayer.getLayers().length").toInt(), 1);
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    void playback()
    {
        QPointer<TAppEmergencyLocationForm> w = new TAppEmergencyLocationForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Controller(w, &errors);
        QVERIFY(ctl);
        w->show();
        w->actSearchUpdate();
        QVERIFY(!w->actSearch->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w->actSearch->isEnabled(), 60000);
        w->actSearch->trigger();
        QVERIFY(w->IsLoading());
        QTRY_COMPARE_WITH_TIMEOUT(w->gtvAppEmergency->GridModel()->RecordCount(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(w->actSearch->isEnabled(), 30000);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("imeiList.length").toInt(), 1);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("imeiList[0].properties.deviceName").toString(), QString("A\"1"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("String(imeiList[0].geometry.coordinates[0][1])").toString(),
                 QString("37.5673627275502"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl !== null").toBool(), true);
        // Two more devices in the compact form: one whose axes are whole numbers of
        // 10^-13 and 10^-12 degrees, with a position south and west and a time going
        // back, and one whose latitude has no such form; the page holds them exactly.
        TDeviceLocations more;
        more.AddBatch("11", "B", "[{\"lat\":37.5673627275502,\"lng\":126.860374741337,\"dt\":1520000000},"
                                 "{\"lat\":37.6,\"lng\":127.2,\"dt\":1520000060},"
                                 "{\"lat\":-33.8688,\"lng\":-151.2093,\"dt\":1519999990}]", nullptr);
        more.AddBatch("C3", "C", "[{\"lat\":-0.000012,\"lng\":179.999999999999,\"dt\":0},"
                                 "{\"lat\":0.5,\"lng\":180,\"dt\":1}]", nullptr);
        ctl->EvaluateJavaScriptForTest(AppEmergencyLocation::DeviceScript("11", *more.Value("11"))
                                       + AppEmergencyLocation::DeviceScript("C3", *more.Value("C3")) + " 0");
        QCOMPARE(ctl->EvaluateJavaScriptForTest("JSON.stringify(imeiList.slice(1).map(function (f) {"
                                                " return [f.properties.imeiNo, f.properties.deviceName,"
                                                " f.geometry.coordinates, f.properties.time]; }))")
                     .toString(),
                 QString("[[11,\"B\",[[126.860374741337,37.5673627275502],[127.2,37.6],[-151.2093,-33.8688]],"
                         "[1520000000,1520000060,1519999990]],"
                         "[\"C3\",\"C\",[[179.999999999999,-0.000012],[180,0.5]],[0,1]]]"));
        // Drawn: the playback control takes all three tracks.
        ctl->EvaluateJavaScriptForTest(" setPlayback(); 0");
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._tracks.map(function (t) { return t.points.length; })"
                                                ".join(',')")
                     .toString(),
                 QString("2,3,2"));
        // The track layer holds the seven positions and, none of them sharing a pixel
        // with the one before, draws a line through each.
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._trackLayer.count() + ',' +"
                                                " playbackControl._trackLayer.drawnCount()")
                     .toString(),
                 QString("7,7"));
        // ... and the lines are on its canvas: the first device's two positions lie in
        // the view (0.14 degrees apart around the opening centre), so pixels are painted.
        QVERIFY(ctl->EvaluateJavaScriptForTest("(function () { var c = playbackControl._trackLayer._canvas;"
                                               " var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
                                               " for (var i = 3; i < d.length; i += 4) if (d[i]) return true;"
                                               " return false; })()")
                    .toBool());
        // A name without devices: the control goes and the search stays enabled.
        w->edtSearchValue->setText("NOBODY");
        w->actSearch->trigger();
        QCOMPARE(w->gtvAppEmergency->GridModel()->RecordCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->EvaluateJavaScriptForTest("playbackControl === null").toBool(), true, 30000);
        w->actSearchUpdate();
        QVERIFY(w->actSearch->isEnabled());
        QVERIFY2(errors.filter("Uncaught").isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }
};

QTEST_MAIN(TstAppEmergencyPages)
#include "tst_app_emergency_pages.moc"

// Map pages at a real day's volume, through the real windows and pages (offscreen):
// the device playback of a hundred devices reporting every ten seconds for a day
// (144,000 stored batches, 864,000 positions). The search is handed to a worker (the
// window answers before the result), the page ends holding every position drawn, the
// playback control answers, and nothing the page ran failed. The longest stall of
// the user-interface thread (a 10 ms timer's lateness) is reported, not asserted.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include "CoreKitSupport.h"
#include "MapFramePages.h"
#include "core/GridView.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/AppEmergencyLocationUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"

namespace {
const char *const kDb = "tst_map_scale";
constexpr int kDevices = 100;
constexpr int kMinutes = 1440;
constexpr int kPerBatch = 6; // one position every ten seconds, stored once a minute
constexpr qint64 kStart = 1520000000;

using MapFramePages::Controller;
using MapFramePages::Page;

// The longest gap between the ticks of a 10 ms timer on the user-interface thread
// while it runs, less the period: how long the thread was kept from its events.
class TStallMeter
{
public:
    TStallMeter()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.elapsed();
            FLongest = std::max(FLongest, now - FLast - 10);
            FLast = now;
        });
        FClock.start();
        FTimer.start();
    }
    qint64 Longest() const { return FLongest; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0, FLongest = 0;
};

qint64 ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

class TstMapScale : public QObject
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
        DM->G_LOCATION_URL = Page("html/location.html");
        DM->G_TILE_URL.clear();
        SetMapFrameHost(MapFrameHostOfProgram());
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        FDm.reset();
    }

    // A day of a hundred devices as the phone application stores it: every minute
    // each device's batch of six positions {"lat", "lng", "dt"} with fifteen-digit
    // coordinates, made with the database's own INSERT ... SELECT.
    void devicePlaybackOfADay()
    {
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME) SELECT"
                                       " 356938035600000 + seq, CONCAT('<b>기기</b> ', seq) FROM seq_0_to_%1")
                            .arg(kDevices - 1)),
                 qPrintable(q.lastError().text()));
        QStringList elements;
        for (int k = 0; k < kPerBatch; ++k)
            elements << QStringLiteral(
                            "CONCAT('{\"lat\":', FORMAT(37.4 + D.seq * 0.001 + (M.seq * 6 + %1) * 0.0000137275502, 13),"
                            " ',\"lng\":', FORMAT(126.8 + D.seq * 0.001 + (M.seq * 6 + %1) * 0.0000260374741, 12),"
                            " ',\"dt\":', %2 + M.seq * 60 + %1 * 10, '}')")
                            .arg(k)
                            .arg(kStart);
        const QString insert =
            QStringLiteral("INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) SELECT"
                           " 356938035600000 + D.seq, DATE_SUB(NOW(), INTERVAL %1 - M.seq MINUTE),"
                           " CONCAT('[', CONCAT_WS(',', %2), ']')"
                           " FROM seq_0_to_%3 M CROSS JOIN seq_0_to_%4 D")
                .arg(kMinutes + 5)
                .arg(elements.join(QStringLiteral(", ")))
                .arg(kMinutes - 1)
                .arg(kDevices - 1);
        QVERIFY2(q.exec(insert), qPrintable(q.lastError().text()));

        QPointer<TAppEmergencyLocationForm> w = new TAppEmergencyLocationForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Controller(w, &errors);
        QVERIFY(ctl);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 60000);
        w->actSearchUpdate();
        QVERIFY(w->actSearch->isEnabled());
        const qint64 rssBefore = ResidentKb();

        TStallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        w->actSearch->trigger();
        // Handed to a worker: the window is back before any device is listed.
        QCOMPARE(w->gtvAppEmergency->GridModel()->RecordCount(), 0);
        QVERIFY(w->IsLoading());
        QTRY_COMPARE_WITH_TIMEOUT(w->gtvAppEmergency->GridModel()->RecordCount(), kDevices, 120000);
        const qint64 listedMs = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 120000);
        const qint64 drawnMs = clock.elapsed();
        qInfo("device playback of %d positions: listed after %lld ms, drawn after %lld ms,"
              " longest user-interface stall %lld ms (goal: under 100 ms), console +%lld MB",
              kDevices * kMinutes * kPerBatch, listedMs, drawnMs, stalls.Longest(),
              (ResidentKb() - rssBefore) / 1024);

        // Every position of every device is on the page, one drawn track per device.
        QCOMPARE(ctl->EvaluateJavaScript("imeiList.length", 60000).toInt(), kDevices);
        QCOMPARE(ctl->EvaluateJavaScript("playbackControl._tracks.length", 60000).toInt(), kDevices);
        QCOMPARE(ctl->EvaluateJavaScript("playbackControl._tracks.reduce(function (s, tr) {"
                                         " return s + tr.points.length; }, 0)", 60000)
                     .toInt(),
                 kDevices * kMinutes * kPerBatch);
        QCOMPARE(ctl->EvaluateJavaScript("playbackControl._layer.getLayers().filter(function (l) {"
                                         " return l instanceof L.Polyline; }).reduce(function (s, l) {"
                                         " return s + l.getLatLngs().length; }, 0)", 60000)
                     .toInt(),
                 kDevices * kMinutes * kPerBatch);
        // The device name is shown as text.
        QCOMPARE(ctl->EvaluateJavaScript("playbackControl._tracks[1].marker.getTooltip().getContent().textContent")
                     .toString(),
                 QStringLiteral("<b>기기</b> 1"));

        // The slider moved to an hour after the start puts device 0 on its 361st
        // position (minute 60, first of the batch): 37.4 + 360 * 0.0000137275502 and
        // 126.8 + 360 * 0.0000260374741.
        const double took = ctl->EvaluateJavaScript(QStringLiteral(
                                                        "(function () { var t0 = performance.now();"
                                                        " playbackControl._slider.value = %1;"
                                                        " playbackControl._slider.oninput();"
                                                        " return performance.now() - t0; })()")
                                                        .arg((kStart + 3600) * 1000))
                                .toDouble();
        QCOMPARE(ctl->EvaluateJavaScript("playbackControl._tracks[0].marker.getLatLng().lat.toFixed(9)").toString(),
                 QStringLiteral("37.404941918"));
        QCOMPARE(ctl->EvaluateJavaScript("playbackControl._tracks[0].marker.getLatLng().lng.toFixed(9)").toString(),
                 QStringLiteral("126.809373491"));
        // Play runs on, pause stops it.
        ctl->EvaluateJavaScript("playbackControl._speedBox.value = '600'; playbackControl._speedBox.onchange();"
                                " playbackControl._play.onclick(); 0");
        QTRY_VERIFY_WITH_TIMEOUT(ctl->EvaluateJavaScript(QStringLiteral("playbackControl._now > %1")
                                                             .arg((kStart + 3600) * 1000))
                                     .toBool(),
                                 10000);
        ctl->EvaluateJavaScript("playbackControl._play.onclick(); 0");
        QVERIFY(ctl->EvaluateJavaScript("playbackControl._timer === null").toBool());
        qInfo("one slider step over %d positions: %.2f ms in the page", kDevices * kMinutes * kPerBatch, took);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY(w.isNull());
    }
};

QTEST_MAIN(TstMapScale)
#include "tst_map_scale.moc"

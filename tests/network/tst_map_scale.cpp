// Map pages at a real day's volume, through the real windows and pages (offscreen):
// the device playback of a hundred devices reporting every ten seconds for a day
// (144,000 stored batches, 864,000 positions), and a day of an on-board unit's
// positions reported every second, both kinds drawn, and a run's route of 20,000
// points kept on the page while the operator moves through its events. The search is handed to a worker (the
// window answers before the result), the page ends holding every position drawn, the
// playback control answers, and nothing the page ran failed. The longest stall of
// the user-interface thread (a 10 ms timer's lateness) is reported, not asserted.
#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include "TestDbAdmin.h"
#include "CoreKitSupport.h"
#include "DevicePlaybackDay.h"
#include "MapFramePages.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/AppEmergencyLocationUnit.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"

namespace {
const char *const kDb = "tst_map_scale";
constexpr int kDevices = 100;
constexpr int kMinutes = 1440;
constexpr int kPerBatch = 6; // one position every ten seconds, stored once a minute
constexpr qint64 kStart = 1520000000;
constexpr int kDay = 86400; // one position a second
constexpr int kEvents = 50;
constexpr int kRoutePoints = 20000;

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
            ++FTicks;
        });
        FClock.start();
        FTimer.start();
    }
    qint64 Longest() const { return FLongest; }
    int Ticks() const { return FTicks; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0, FLongest = 0;
    int FTicks = 0;
};

// The window shown with its page loaded; its page's controller, which adds each page
// error to *errors (null when the page did not load in a minute).
TMapViewController *Shown(TMapWindowFrame *w, QStringList *errors)
{
    TMapViewController *ctl = Controller(w, errors);
    if (!ctl)
        return nullptr;
    w->show();
    QElapsedTimer t;
    t.start();
    while (w->IsLoading() && t.elapsed() < 60000)
        QTest::qWait(20);
    return w->IsLoading() ? nullptr : ctl;
}
// The latitudes each layer of the position history holds, as one text, after
// `scripts` ran on the page.
QString DrawnLatitudes(TMapViewController *ctl, const QString &scripts = QString())
{
    return ctl
        ->EvaluateJavaScriptForTest(scripts + QStringLiteral(" JSON.stringify(historyLayer.getLayers().map(function (l) {"
                                                             " return l._lat; }))"),
                                    30000)
        .toString();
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
        DM->G_MIN_URL = Page("html/min.html");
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
        // The day is written by statements longer than the console's statement time-out.
        TThreadConnection fill(DM->ConnectionFactory().ForLongStatements(), QStringLiteral("TestFill"));
        QSqlQuery q(fill.db());
        for (const QString &sql : DevicePlaybackDay::Statements(kDevices, kMinutes, kStart))
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));

        QPointer<TAppEmergencyLocationForm> w = new TAppEmergencyLocationForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Shown(w.data(), &errors);
        QVERIFY(ctl);
        w->actSearchUpdate();
        QVERIFY(w->actSearch->isEnabled());
        const qint64 rssBefore = DevicePlaybackDay::ResidentKb();
        const qint64 pagePid = ctl->Page()->renderProcessPid();
        const qint64 pageBefore = DevicePlaybackDay::ResidentKb(pagePid);

        TStallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        w->actSearch->trigger();
        // Handed to a worker: the window is back before any device is listed, its
        // page's loading panel showing meanwhile.
        QCOMPARE(w->gtvAppEmergency->GridModel()->RecordCount(), 0);
        QVERIFY(w->IsLoading());
        QVERIFY(ctl->ShowLoadingPanelForTest());
        QTRY_COMPARE_WITH_TIMEOUT(w->gtvAppEmergency->GridModel()->RecordCount(), kDevices, 120000);
        const qint64 listedMs = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 120000);
        const qint64 drawnMs = clock.elapsed();
        QVERIFY(!ctl->ShowLoadingPanelForTest());
        const qint64 rss = DevicePlaybackDay::ResidentKb(), page = DevicePlaybackDay::ResidentKb(pagePid);
        qInfo("device playback of %d positions: listed after %lld ms, drawn after %lld ms,"
              " longest user-interface stall %lld ms (goal: under 100 ms); resident: console %lld MB (+%lld MB),"
              " page %lld MB (+%lld MB), together %lld MB (goal: under 400 MB)",
              kDevices * kMinutes * kPerBatch, listedMs, drawnMs, stalls.Longest(), rss / 1024,
              (rss - rssBefore) / 1024, page / 1024, (page - pageBefore) / 1024, (rss + page) / 1024);

        // Every position of every device is on the page, one drawn track per device.
        QCOMPARE(ctl->EvaluateJavaScriptForTest("imeiList.length", 60000).toInt(), kDevices);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._tracks.length", 60000).toInt(), kDevices);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._tracks.reduce(function (s, tr) {"
                                         " return s + tr.points.length; }, 0)", 60000)
                     .toInt(),
                 kDevices * kMinutes * kPerBatch);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._trackLayer.count()", 60000).toInt(),
                 kDevices * kMinutes * kPerBatch);
        // The lines are drawn through the positions that fall on distinct pixels: at
        // zoom 9 a device's day (0.12 by 0.22 degrees) covers some tens of pixels,
        // so every track is drawn, and far fewer vertices than positions.
        const int drawn = ctl->EvaluateJavaScriptForTest("playbackControl._trackLayer.drawnCount()", 60000).toInt();
        QVERIFY2(drawn >= kDevices && drawn < kDevices * kMinutes * kPerBatch / 10, qPrintable(QString::number(drawn)));
        // The device name is shown as text.
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._tracks[1].marker.getTooltip().getContent().textContent")
                     .toString(),
                 QStringLiteral("<b>기기</b> 1"));

        // The slider moved to an hour after the start puts device 0 on its 361st
        // position (minute 60, first of the batch): 37.4 + 360 * 0.0000137275502 and
        // 126.8 + 360 * 0.0000260374741.
        const double took = ctl->EvaluateJavaScriptForTest(QStringLiteral(
                                                        "(function () { var t0 = performance.now();"
                                                        " playbackControl._slider.value = %1;"
                                                        " playbackControl._slider.oninput();"
                                                        " return performance.now() - t0; })()")
                                                        .arg((kStart + 3600) * 1000))
                                .toDouble();
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._tracks[0].marker.getLatLng().lat.toFixed(9)").toString(),
                 QStringLiteral("37.404941918"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("playbackControl._tracks[0].marker.getLatLng().lng.toFixed(9)").toString(),
                 QStringLiteral("126.809373491"));
        // Play runs on, pause stops it.
        ctl->EvaluateJavaScriptForTest("playbackControl._speedBox.value = '600'; playbackControl._speedBox.onchange();"
                                " playbackControl._play.onclick(); 0");
        QTRY_VERIFY_WITH_TIMEOUT(
            ctl->EvaluateJavaScriptForTest(QStringLiteral("playbackControl._now > %1").arg((kStart + 3600) * 1000))
                .toBool(),
            30000);
        ctl->EvaluateJavaScriptForTest("playbackControl._play.onclick(); 0");
        QVERIFY(ctl->EvaluateJavaScriptForTest("playbackControl._timer === null").toBool());
        qInfo("one slider step over %d positions: %.2f ms in the page", kDevices * kMinutes * kPerBatch, took);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A day of one on-board unit reporting every second (86,400 stored positions),
    // both kinds ticked: the positions are written on the search's workers and
    // reach the page a batch per call while the rows are read; the page ends
    // holding every raw and every corrected position, draws them, and a position's
    // popup shows its texts as text.
    void obePositionsOfADay()
    {
        TThreadConnection fill(DM->ConnectionFactory().ForLongStatements(), QStringLiteral("TestFill"));
        QSqlQuery q(fill.db());
        const QDateTime from(QDate(2024, 5, 1), QTime(8, 0));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG,"
                                       " RSE_ID) SELECT '<b>OBE</b>', '2024-05-01 08:00:00' + INTERVAL seq SECOND,"
                                       " 374000000 + seq * 137, 1268000000 + seq * 260, 37.4 + seq * 0.0000137,"
                                       " 126.8 + seq * 0.000026, CONCAT('RSE', seq MOD 10) FROM seq_0_to_%1")
                            .arg(kDay - 1)),
                 qPrintable(q.lastError().text()));

        QPointer<TLinkLocationHistoryForm> w = new TLinkLocationHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Shown(w.data(), &errors);
        QVERIFY(ctl);
        w->edtSearchValue->setText(QStringLiteral("<b>OBE</b>"));
        w->edtFromYmd->setDate(from.date());
        w->edtFromHms->setTime(from.time());
        w->edtToYmd->setDate(from.date().addDays(1));
        w->edtToHms->setTime(QTime(7, 59, 59));
        w->chkRaw->setChecked(true);
        w->chkCorrected->setChecked(true);

        TStallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        // The search reads on a worker while this thread serves its events.
        w->actSearchExecute();
        QCOMPARE(w->gtvGrid->GridModel()->RecordCount(), kDay);
        const qint64 searchMs = clock.elapsed();
        QVERIFY2(stalls.Ticks() > 0, "the search held the user-interface thread");
        // The page read the positions while the search ran: the map button only
        // has the kinds ticked drawn.
        w->btnViewMapClick();
        const int held = ctl->EvaluateJavaScriptForTest("historyLayer.getLayers().reduce(function (s, l) {"
                                                 " return s + l.count(); }, 0)", 60000)
                             .toInt();
        qInfo("position history of %d rows, both kinds: rows shown after %lld ms, drawn after %lld ms,"
              " longest user-interface stall %lld ms (goal: under 100 ms)",
              kDay, searchMs, clock.elapsed(), stalls.Longest());
        QCOMPARE(held, 2 * kDay);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("historyLayer.getLayers().length").toInt(), 2);
        // Drawn: at least one dot of each kind is on the canvas, fewer than the positions
        // where they share a pixel at this zoom.
        QTRY_VERIFY_WITH_TIMEOUT(
            ctl->EvaluateJavaScriptForTest("historyLayer.getLayers().every(function (l) {"
                                           " return l.drawnCount() > 0 && l.drawnCount() <= l.count(); })")
                .toBool(),
            30000);
        // The newest position first (the grid's order): its popup holds the texts as text.
        QCOMPARE(ctl->EvaluateJavaScriptForTest("historyLayer.getLayers()[0].popupContent(0).textContent").toString(),
                 QStringLiteral("OBE ID<b>OBE</b>발생일시2024-05-02 07:59:59X 축38.5836663Y 축129.046374RSE IDRSE9"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest("historyLayer.getLayers()[0].popupContent(0).querySelectorAll('b').length")
                     .toInt(),
                 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A few stored positions through the window to the real page: each kind's layer
    // holds the positions in the grid's order at the coordinates stored (raw ones
    // divided by 10,000,000), and a popup shows the stored texts; only the kinds
    // ticked are drawn. A batch written by hand shows how the page reads the
    // compact form, a position without a time included.
    void obePositionsDrawnAsStored()
    {
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG,"
                                       " RSE_ID) VALUES ('OBE-FEW', '2024-05-03 10:00:00', 375673627, 1269876543, 37.5,"
                                       " 127.25, 'RSE1'), ('OBE-FEW', '2024-05-03 09:59:59', 375000000, 1270000000, -0.5,"
                                       " 0.001, NULL), ('OBE-FEW', '2024-05-03 09:00:00', 375000137, 1270000260,"
                                       " 37.4000137, 126.800026, 'RSE1')")),
                 qPrintable(q.lastError().text()));
        QPointer<TLinkLocationHistoryForm> w = new TLinkLocationHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Shown(w.data(), &errors);
        QVERIFY(ctl);
        const auto eval = [ctl](const QString &js) { return ctl->EvaluateJavaScriptForTest(js, 30000).toString(); };
        w->edtSearchValue->setText(QStringLiteral("OBE-FEW"));
        w->edtFromYmd->setDate(QDate(2024, 5, 3));
        w->edtFromHms->setTime(QTime(8, 0));
        w->edtToYmd->setDate(QDate(2024, 5, 3));
        w->edtToHms->setTime(QTime(11, 0));
        w->actSearchExecute();
        QCOMPARE(w->gtvGrid->GridModel()->RecordCount(), 3);
        w->chkRaw->setChecked(true);
        w->chkCorrected->setChecked(true);
        w->btnViewMapClick();
        QTRY_VERIFY_WITH_TIMEOUT(w->btnViewMap->isEnabled(), 30000);
        const QString layers = QStringLiteral("JSON.stringify(historyLayer.getLayers().map(function (l) {"
                                              " return [l._colour].concat(l._lat.map(function (v, i) {"
                                              " return v + ' ' + l._lng[i]; })); }))");
        QCOMPARE(eval(layers),
                 QStringLiteral("[[\"darkblue\",\"37.5673627 126.9876543\",\"37.5 127\",\"37.5000137 127.000026\"],"
                                "[\"orange\",\"37.5 127.25\",\"-0.5 0.001\",\"37.4000137 126.800026\"]]"));
        QCOMPARE(eval(QStringLiteral("historyLayer.getLayers()[1].popupContent(1).textContent")),
                 QStringLiteral("OBE IDOBE-FEW발생일시2024-05-03 09:59:59X 축-0.5Y 축0.001RSE ID"));
        QCOMPARE(eval(QStringLiteral("historyLayer.getLayers()[0].popupContent(2).textContent")),
                 QStringLiteral("OBE IDOBE-FEW발생일시2024-05-03 09:00:00X 축37.5000137Y 축127.000026RSE IDRSE1"));
        QTRY_VERIFY_WITH_TIMEOUT(
            ctl->EvaluateJavaScriptForTest(QStringLiteral("historyLayer.getLayers().every(function (l) {"
                                                          " return l.drawnCount() > 0; })"))
                .toBool(),
            30000);
        // Only the corrected kind.
        w->chkRaw->setChecked(false);
        w->btnViewMapClick();
        QTRY_VERIFY_WITH_TIMEOUT(w->btnViewMap->isEnabled(), 30000);
        QCOMPARE(eval(layers), QStringLiteral("[[\"orange\",\"37.5 127.25\",\"-0.5 0.001\",\"37.4000137 126.800026\"]]"));
        w->chkRaw->setChecked(true);

        // By hand: the first position without a time, the second 2024-05-01 09:00:02,
        // the third two seconds earlier; raw latitude sums 10000000, 9999999 (0.9999999
        // degrees) and -1270000000 (-127 degrees).
        eval(QStringLiteral("historyLayer.clearLayers(); obeHistoryStage(1000, 0, 0, [\"U\"], [\"R\", \"S\"],"
                            " \"null,0,1,1714554002,0,0,-2,0,1\", \"10000000,20000000,-1,1,-1279999999,0\","
                            " \"0,0,0,0,0,0\"); obeHistoryKeep(1000); obeHistoryShow(true, false); ''"));
        QCOMPARE(eval(layers), QStringLiteral("[[\"darkblue\",\"1 2\",\"0.9999999 2.0000001\",\"-127 2.0000001\"]]"));
        QCOMPARE(eval(QStringLiteral("historyLayer.getLayers()[0].popupContent(0).textContent")),
                 QStringLiteral("OBE IDU발생일시X 축1Y 축2RSE IDS"));
        QCOMPARE(eval(QStringLiteral("historyLayer.getLayers()[0].popupContent(1).textContent")),
                 QStringLiteral("OBE IDU발생일시2024-05-01 09:00:02X 축0.9999999Y 축2.0000001RSE IDR"));
        QCOMPARE(eval(QStringLiteral("historyLayer.getLayers()[0].popupContent(2).textContent")),
                 QStringLiteral("OBE IDU발생일시2024-05-01 09:00:00X 축-127Y 축2.0000001RSE IDS"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // The batches of a search reach the page in the order the parts' reads deliver
    // them: the page keeps them in the parts' order; a batch 0 starts its part
    // anew (a read run again); positions of a search not yet kept leave the drawn
    // ones those of the rows shown, and a batch of an older search arriving after a
    // newer one began is dropped. Each batch holds one position whose raw latitude
    // k x 10,000,000 is drawn at latitude k.
    void obeBatchesKeptInOrder()
    {
        QPointer<TLinkLocationHistoryForm> w = new TLinkLocationHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Shown(w.data(), &errors);
        QVERIFY(ctl);
        const auto stage = [](int search, int part, int chunk, int k) {
            return QStringLiteral(" obeHistoryStage(%1, %2, %3, [\"U\"], [\"R\"], \"1,0,0\", \"%4,0\", \"0,0\"); ")
                .arg(search)
                .arg(part)
                .arg(chunk)
                .arg(qint64(k) * 10000000);
        };
        const auto keep = [](int search) { return QStringLiteral(" obeHistoryKeep(%1); ").arg(search); };
        struct
        {
            const char *what;
            QString scripts;
            QString drawn;
        } const cases[] = {
            {"parts out of order", stage(1, 1, 0, 3) + stage(1, 0, 0, 1) + stage(1, 2, 0, 4) + stage(1, 0, 1, 2) + keep(1),
             "[[1,2,3,4]]"},
            {"a newer search not kept yet", stage(2, 0, 0, 7), "[[1,2,3,4]]"},
            {"a part read again", stage(2, 1, 0, 8) + stage(2, 1, 1, 9) + stage(2, 1, 0, 5) + keep(2), "[[7,5]]"},
            {"an older search's batch late", stage(4, 0, 0, 6) + stage(3, 0, 1, 9) + keep(4), "[[6]]"},
        };
        for (const auto &c : cases) {
            const QString drawn = DrawnLatitudes(
                ctl, c.scripts + QStringLiteral(" historyLayer.clearLayers(); obeHistoryShow(true, false); "));
            QVERIFY2(drawn == c.drawn, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), drawn)));
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // Search pressed again while the first search still reads (the table held by
    // a lock until the second has started): the first ends after the second and
    // its rows and positions are dropped, so the grid lists and the map draws only
    // the second unit's.
    void newerSearchWins()
    {
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG,"
                                       " RSE_ID) VALUES ('OBE-OLD', '2024-05-04 10:00:01', 10000000, 0, 1, 0, 'R'),"
                                       " ('OBE-OLD', '2024-05-04 10:00:02', 20000000, 0, 2, 0, 'R'),"
                                       " ('OBE-OLD', '2024-05-04 10:00:03', 30000000, 0, 3, 0, 'R'),"
                                       " ('OBE-NEW', '2024-05-04 10:00:01', 50000000, 0, 5, 0, 'R'),"
                                       " ('OBE-NEW', '2024-05-04 10:00:02', 60000000, 0, 6, 0, 'R')")),
                 qPrintable(q.lastError().text()));
        QPointer<TLinkLocationHistoryForm> w = new TLinkLocationHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Shown(w.data(), &errors);
        QVERIFY(ctl);
        w->edtFromYmd->setDate(QDate(2024, 5, 4));
        w->edtFromHms->setTime(QTime(8, 0));
        w->edtToYmd->setDate(QDate(2024, 5, 4));
        w->edtToHms->setTime(QTime(11, 0));
        w->chkRaw->setChecked(true);
        w->chkCorrected->setChecked(false);

        // The table is held by the administrative account's session.
        QSqlQuery lock(TestDb::openAdmin(QString(DM->DBInfo().DBName), QStringLiteral("map_scale_locker")));
        QVERIFY2(lock.exec(QStringLiteral("LOCK TABLES SCS_L_TRAJECTORY WRITE")), qPrintable(lock.lastError().text()));
        bool second = false;
        // Each runs in the wait of the search started before it: the second search
        // within the first's, the unlock within the second's.
        QTimer::singleShot(0, w, [&] {
            w->edtSearchValue->setText(QStringLiteral("OBE-NEW"));
            QTimer::singleShot(0, w, [&lock] { lock.exec(QStringLiteral("UNLOCK TABLES")); });
            w->actSearchExecute();
            second = true;
        });
        w->edtSearchValue->setText(QStringLiteral("OBE-OLD"));
        w->actSearchExecute();
        lock.exec(QStringLiteral("UNLOCK TABLES"));
        QVERIFY(second);
        TGridModel *m = w->gtvGrid->GridModel();
        QCOMPARE(m->RecordCount(), 2);
        QCOMPARE(m->Value(0, QStringLiteral("OBE_ID")).toString(), QStringLiteral("OBE-NEW"));
        QCOMPARE(m->Value(1, QStringLiteral("RAW_LAT")).toLongLong(), 50000000);
        w->btnViewMapClick();
        QCOMPARE(DrawnLatitudes(ctl), QStringLiteral("[[6,5]]"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A run whose stored route has 20,000 points and fifty events: the route is sent
    // to the page once for the run; moving through the events only moves the vehicle.
    void runHistoryRouteOfManyPoints()
    {
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT,"
                                       " DESTINATION_LNG, STATUS, CREATE_DATE) VALUES ('SVC-LONG', '<b>구급</b>',"
                                       " '37.6', '127.2', 2, '2024-06-01 10:00:00')")),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, CURRENT_LAT, CURRENT_LNG,"
                                       " CURRENT_SPEED, LC_NO, DESCRIPTION) SELECT 'SVC-LONG',"
                                       " '2024-06-01 10:01:00' + INTERVAL seq MINUTE, 37.4 + seq * 0.004, 127 + seq * 0.004,"
                                       " 40, NULL, CONCAT('<i>이벤트</i> ', seq) FROM seq_0_to_%1")
                            .arg(kEvents - 1)),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("SET SESSION group_concat_max_len = 16777216")), qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) SELECT 'SVC-LONG',"
                                       " '2024-06-01 10:00:30', COMPRESS(CONCAT('[', GROUP_CONCAT(CONCAT('[',"
                                       " 37.4 + seq * 0.00001, ',', 127 + seq * 0.00001, ']') ORDER BY seq SEPARATOR ','),"
                                       " ']')) FROM seq_0_to_%1")
                            .arg(kRoutePoints - 1)),
                 qPrintable(q.lastError().text()));

        QPointer<TAppEmergencyHistoryForm> w = new TAppEmergencyHistoryForm(nullptr);
        QStringList errors;
        TMapViewController *ctl = Shown(w.data(), &errors);
        QVERIFY(ctl);
        w->actSearchUpdate();
        w->edtSearchValue->setText(QStringLiteral("SVC-LONG"));
        w->edtFromYmd->setDate(QDate(2024, 6, 1));
        w->edtFromHms->setTime(QTime(0, 0));
        w->edtToYmd->setDate(QDate(2024, 6, 1));
        w->edtToHms->setTime(QTime(23, 59, 59));
        TStallMeter searchStalls;
        w->actSearchExecute();
        QCOMPARE(w->gtvAppEmergency->GridModel()->RecordCount(), 1);
        QCOMPARE(w->gtvAppEmergencyLog->GridModel()->RecordCount(), kEvents);
        // The run's route is read and prepared on a worker: the window is back, its
        // events listed, before the route is drawn; the loading panel shows meanwhile.
        QVERIFY(w->IsLoading());
        QVERIFY(ctl->ShowLoadingPanelForTest());
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 60000);
        QVERIFY(!ctl->ShowLoadingPanelForTest());
        qInfo("run history: the run's route of %d points read and handed over, longest user-interface stall %lld ms"
              " (goal: under 100 ms)",
              kRoutePoints, searchStalls.Longest());
        const QString routeLength = QStringLiteral("routeLayer.getLayers()[0].getLatLngs().length");
        QCOMPARE(ctl->EvaluateJavaScriptForTest(routeLength, 60000).toInt(), kRoutePoints);
        // The route drawn is tagged; sent again it would be a new line without the tag.
        ctl->EvaluateJavaScriptForTest("routeLayer.getLayers()[0]._kept = true; 0");

        TStallMeter stalls;
        qint64 longestMove = 0;
        for (int i = 1; i < kEvents; ++i) {
            QElapsedTimer move;
            move.start();
            w->gtvAppEmergencyLog->FocusRecord(i);
            QCoreApplication::processEvents();
            longestMove = std::max(longestMove, move.elapsed());
        }
        QCOMPARE(ctl->EvaluateJavaScriptForTest("car.getLatLng().lat.toFixed(3)").toString(), QStringLiteral("37.596"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest(QStringLiteral("car.getPopup().getContent()")).toString(),
                 QStringLiteral("속도 40km/h, <i>이벤트</i> 49"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest(routeLength).toInt(), kRoutePoints);
        QVERIFY(ctl->EvaluateJavaScriptForTest("routeLayer.getLayers()[0]._kept === true").toBool());
        // The fiftieth move: back to the first event; the route still the one drawn.
        {
            QElapsedTimer move;
            move.start();
            w->gtvAppEmergencyLog->FocusRecord(0);
            QCoreApplication::processEvents();
            longestMove = std::max(longestMove, move.elapsed());
        }
        QVERIFY(!w->IsLoading());
        QCOMPARE(ctl->EvaluateJavaScriptForTest("car.getLatLng().lat.toFixed(3)").toString(), QStringLiteral("37.400"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest(QStringLiteral("car.getPopup().getContent()")).toString(),
                 QStringLiteral("속도 40km/h, <i>이벤트</i> 0"));
        QCOMPARE(ctl->EvaluateJavaScriptForTest(routeLength).toInt(), kRoutePoints);
        QCOMPARE(ctl->EvaluateJavaScriptForTest("routeLayer.getLayers().length + routeLineLayer.getLayers().length").toInt(), 2);
        QVERIFY(ctl->EvaluateJavaScriptForTest("routeLayer.getLayers()[0]._kept === true").toBool());
        qInfo("run history with a route of %d points, %d event moves: longest move %lld ms,"
              " longest user-interface stall %lld ms (goal: under 100 ms)",
              kRoutePoints, kEvents, longestMove, stalls.Longest());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }
};

QTEST_MAIN(TstMapScale)
#include "tst_map_scale.moc"

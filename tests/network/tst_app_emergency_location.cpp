// Device playback: the batch samples (valid, broken, hostile) merged per device
// as a table of cases, and the window on fixture rows with a page that records:
// two batches of one device in order, the local time of a dt, coordinates that
// travel unchanged, devices without a batch in the period or not registered left
// out, broken batches skipped, and the loading state of a search.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <ctime>

#include "EditorFixture.h"
#include "QuietMapPage.h"
#include "RegisterSteps.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/AppEmergencyLocation.h"
#include "network/AppEmergencyLocationUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "core/texts/KitTexts.h"

namespace {
const char *const kDb = "tst_app_emergency_location";
namespace L = AppEmergencyLocation;

QString Ago(int hours)
{
    return QStringLiteral("'%1'").arg(
        QDateTime::currentDateTime().addSecs(-3600 * hours).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QStringList Column(TGridView *g, const char *name)
{
    QStringList l;
    TGridModel *m = g->GridModel();
    for (int r = 0; r < m->RecordCount(); ++r)
        l << m->Value(r, QString::fromLatin1(name)).toString();
    return l;
}

// "imei=positions|times" of each device, in order.
QStringList Merged(const TDeviceLocations &d)
{
    QStringList out;
    for (const QString &k : d.Keys()) {
        const TDeviceLocation *v = d.Value(k);
        QStringList positions, times;
        for (int i = 0; i < v->Count(); ++i) {
            positions << v->GetLatLngByIndex(i);
            times << v->GetTimeByIndex(i);
        }
        out << k + "=" + positions.join(',') + "|" + times.join(',');
    }
    return out;
}
} // namespace

class TestAppEmergencyLocation : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    std::shared_ptr<TRecordingLoadPage> FPage;

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Seoul");
        tzset();
        QVERIFY(FDb.Open(kDb, false));
        FPage = std::make_shared<TRecordingLoadPage>();
        TMapFrameHost host;
        host.MakePage = [this](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return FPage; };
        SetMapFrameHost(host);
        QString err;
        QVERIFY2(FDb.Run(QStringLiteral(
                             "INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME) VALUES"
                             " ('356938035643809', 'AMB \"1\"'), ('490154203237518', 'AMB 2'), ('777', 'AMB 7');"
                             "INSERT INTO SCS_L_APP_LOCATION (IMEI_NO, CREATE_DATE, LOCATIONS) VALUES"
                             " ('356938035643809', %1, '[{\"lat\":37.5673627275502,\"lng\":126.860374741337,\"dt\":1520000000}]'),"
                             " ('777', %2, 'not json'),"
                             " ('999999999999999', %2, '[{\"lat\":37.1,\"lng\":127.1,\"dt\":1520000100}]'),"
                             " ('356938035643809', %3, '[{\"lat\":37.6,\"lng\":127.2,\"dt\":1520000060},"
                             "{\"lat\":37.7,\"lng\":127.3,\"dt\":1520000120}]'),"
                             " ('490154203237518', %4, '[{\"lat\":37.2,\"lng\":127.2,\"dt\":1520000200}]');")
                             .arg(Ago(3), Ago(2), Ago(1), Ago(24 * 10)),
                         &err),
                 qPrintable(err));
    }
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        FPage->Scripts.clear();
        FPage->Hang = false;
    }
    void cleanupTestCase() { FDb.Close(); }

    void batches_data()
    {
        QTest::addColumn<QStringList>("batches"); // imei, text, imei, text, ...
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<int>("logged");
        const QString p1 = "{\"lat\":37.5,\"lng\":127,\"dt\":1}", p2 = "{\"lng\":127.5,\"dt\":2,\"lat\":37.25,\"x\":[1]}";
        QTest::newRow("two batches in order") << QStringList{"1", "[" + p1 + "]", "1", "[" + p2 + "]"}
                                              << QStringList{"1=[127, 37.5],[127.5, 37.25]|1,2"} << 0;
        QTest::newRow("first appearance order") << QStringList{"B2", "[" + p1 + "]", "A1", "[" + p2 + "]", "B2", "[" + p2 + "]"}
                                                << QStringList{"B2=[127, 37.5],[127.5, 37.25]|1,2", "A1=[127.5, 37.25]|2"} << 0;
        QTest::newRow("fifteen digits") << QStringList{"1", "[{\"lat\":37.5673627275502,\"lng\":126.860374741337,\"dt\":1520000000}]"}
                                        << QStringList{"1=[126.860374741337, 37.5673627275502]|1520000000"} << 0;
        QTest::newRow("not json") << QStringList{"1", "[{\"lat\":1"} << QStringList{} << 1;
        QTest::newRow("object, not array") << QStringList{"1", p1} << QStringList{} << 1;
        QTest::newRow("empty array") << QStringList{"1", "[]"} << QStringList{} << 1;
        QTest::newRow("later batch fills an empty device") << QStringList{"1", "[]", "2", "[" + p1 + "]", "1", "[" + p2 + "]"}
                                                           << QStringList{"1=[127.5, 37.25]|2", "2=[127, 37.5]|1"} << 0;
        QTest::newRow("missing members") << QStringList{"1", "[{\"lat\":1,\"dt\":1},{\"lng\":1,\"dt\":1},{\"lat\":1,\"lng\":2}," + p1 + "]"}
                                         << QStringList{"1=[127, 37.5]|1"} << 1;
        QTest::newRow("dt not whole") << QStringList{"1", "[{\"lat\":1,\"lng\":2,\"dt\":1.5},{\"lat\":1,\"lng\":2,\"dt\":\"3\"},"
                                                          "{\"lat\":1,\"lng\":2,\"dt\":1e3}]"}
                                      << QStringList{} << 2;
        QTest::newRow("dt beyond 64 bits") << QStringList{"1", "[{\"lat\":1,\"lng\":2,\"dt\":99999999999999999999}," + p1 + "]"}
                                           << QStringList{"1=[127, 37.5]|1"} << 1;
        QTest::newRow("small and large coordinates")
            << QStringList{"1", "[{\"lat\":-0.000012,\"lng\":179.999999999999,\"dt\":0}]"}
            << QStringList{"1=[179.999999999999, -1.2e-05]|0"} << 0;
        QTest::newRow("quoted coordinates") << QStringList{"1", "[{\"lat\":\"37\",\"lng\":127,\"dt\":1}]"} << QStringList{} << 2;
        QTest::newRow("elements not objects") << QStringList{"1", "[1, null, [37,127,1]]"} << QStringList{} << 2;
        QTest::newRow("hostile imei") << QStringList{"1;alert(1)//", "[" + p1 + "]", "a b", "[" + p1 + "]"}
                                      << QStringList{} << 2;
        QTest::newRow("letters in imei") << QStringList{"AB12", "[" + p1 + "]"} << QStringList{"AB12=[127, 37.5]|1"} << 0;
        QTest::newRow("script in a member") << QStringList{"1", "[{\"lat\":37.5,\"lng\":127,\"dt\":1,\"n\":\"</script>\"}]"}
                                            << QStringList{"1=[127, 37.5]|1"} << 0;
    }
    void batches()
    {
        QFETCH(QStringList, batches);
        QFETCH(QStringList, merged);
        QFETCH(int, logged);
        TDeviceLocations d;
        QStringList log;
        for (int i = 0; i + 1 < batches.size(); i += 2)
            d.AddBatch(batches.at(i), "n", batches.at(i + 1), &log);
        d.DropEmpty(&log);
        QCOMPARE(Merged(d), merged);
        QCOMPARE(log.size(), logged);
    }

    // One device's track in the page's compact form: the first time and then
    // differences; each axis as whole numbers of 10^-scale degrees, the first and then
    // differences, or plain numbers where a coordinate has no such form.
    void deviceScript_data()
    {
        QTest::addColumn<QString>("imei");
        QTest::addColumn<QString>("locations");
        QTest::addColumn<QString>("script");
        QTest::newRow("one position") << "356938035643809" << "[{\"lat\":37.5,\"lng\":127,\"dt\":1}]"
                                      << " playbackDevice(356938035643809,\"A \\\"1\\\"\\n\",\"1\",1,0,\"375,127\"); ";
        QTest::newRow("fifteen digits, then shorter")
            << "1"
            << "[{\"lat\":37.5673627275502,\"lng\":126.860374741337,\"dt\":1520000000},"
               "{\"lat\":37.6,\"lng\":127.2,\"dt\":1520000060},{\"lat\":37.7,\"lng\":127.3,\"dt\":1520000120}]"
            << " playbackDevice(1,\"A \\\"1\\\"\\n\",\"1520000000,60,60\",13,12,"
               "\"375673627275502,126860374741337,326372724498,339625258663,1000000000000,100000000000\"); ";
        QTest::newRow("south and west, time going back")
            << "2" << "[{\"lat\":-33.8688,\"lng\":-151.2093,\"dt\":100},{\"lat\":-33.87,\"lng\":-151.2,\"dt\":90}]"
            << " playbackDevice(2,\"A \\\"1\\\"\\n\",\"100,-10\",4,4,\"-338688,-1512093,-12,93\"); ";
        QTest::newRow("exponent form on one axis")
            << "3" << "[{\"lat\":-0.000012,\"lng\":179.999999999999,\"dt\":0},{\"lat\":0.5,\"lng\":180,\"dt\":0}]"
            << " playbackDevice(3,\"A \\\"1\\\"\\n\",\"0,0\",-1,12,\"-1.2e-05,179999999999999,0.5,1\"); ";
        QTest::newRow("letters in imei") << "AB12" << "[{\"lat\":1,\"lng\":2,\"dt\":3}]"
                                         << " playbackDevice(\"AB12\",\"A \\\"1\\\"\\n\",\"3\",0,0,\"1,2\"); ";
    }
    void deviceScript()
    {
        QFETCH(QString, imei);
        QFETCH(QString, locations);
        QFETCH(QString, script);
        TDeviceLocations d;
        d.AddBatch(imei, "A \"1\"\n", locations, nullptr);
        QCOMPARE(L::DeviceScript(imei, *d.Value(imei)), script);
    }
    void playbackScript()
    {
        TDeviceLocations d;
        d.AddBatch("356938035643809", "A", "[{\"lat\":37.5,\"lng\":127,\"dt\":1}]", nullptr);
        d.AddBatch("AB12", "B", "[{\"lat\":37.5,\"lng\":127,\"dt\":2}]", nullptr);
        QCOMPARE(L::PlaybackScript(d),
                 QString(" if (playbackControl) { map.removeControl(playbackControl); playbackControl = null; } "
                         " playbackDevice(356938035643809,\"A\",\"1\",1,0,\"375,127\"); "
                         " playbackDevice(\"AB12\",\"B\",\"2\",1,0,\"375,127\");  setPlayback(); "));
    }

    void search()
    {
        TAppEmergencyLocationForm w(nullptr);
        w.show();
        QVERIFY(FPage->Scripts.value(0).startsWith(" initialize(37.5673627275502, 126.860374741337, 9, "));
        QVERIFY(!w.IsLoading());
        FPage->Scripts.clear();
        FPage->Hang = true; // setPlayback has not answered yet
        w.actSearch->trigger();
        // The search is handed to its own thread: the window answers at once, searching
        // is disabled meanwhile, and the result comes back through the event loop.
        QCOMPARE(w.gtvAppEmergency->GridModel()->RecordCount(), 0);
        QVERIFY(!FPage->All().contains("setPlayback()"));
        w.actSearchUpdate();
        QVERIFY(!w.actSearch->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(w.gtvAppEmergency->GridModel()->RecordCount(), 1, 30000);
        // Only the registered device with batches in the last seven days; both of its batches.
        QCOMPARE(Column(w.gtvAppEmergency, "IMEI_NO"), QStringList{"356938035643809"});
        QCOMPARE(Column(w.gtvAppEmergency, "DEVICE_NAME"), QStringList{"AMB \"1\""});
        QCOMPARE(Column(w.gtvAppEmergency, "Lat"), QStringList{"37.5673627275502"});
        QCOMPARE(Column(w.gtvAppEmergency, "Lng"), QStringList{"126.860374741337"});
        QCOMPARE(Column(w.gtvAppEmergencyLog, "CREATE_DATE"),
                 (QStringList{"2018-03-02 23:13:20", "2018-03-02 23:14:20", "2018-03-02 23:15:20"}));
        QCOMPARE(Column(w.gtvAppEmergencyLog, "Lat"), (QStringList{"37.5673627275502", "37.6", "37.7"}));
        QCOMPARE(Column(w.gtvAppEmergencyLog, "Lng"), (QStringList{"126.860374741337", "127.2", "127.3"}));
        QCOMPARE(w.spStatus->text(), QString("1/3 ") + KIT_T(T_SearchResultMsg));
        QVERIFY(FPage->All().contains(" playbackDevice(356938035643809,\"AMB \\\"1\\\"\",\"1520000000,60,60\",13,12,"
                                      "\"375673627275502,126860374741337,326372724498,339625258663,1000000000000,100000000000\"); "));
        // The search waits for the page's playback.
        w.actSearchUpdate();
        QVERIFY(!w.actSearch->isEnabled());
        w.BrowserMessageReceived("loadEnd", {});
        QTRY_VERIFY_WITH_TIMEOUT(w.actSearch->isEnabled(), 30000);
        // A double click on a position bounces the marker there.
        FPage->Scripts.clear();
        emit w.gtvAppEmergencyLog->RecordDoubleClicked(1);
        QVERIFY(FPage->All().contains(" map.panTo([37.6,127.2]); if (locMarker.isBouncing())"));
        // A name without a device: no playback, the search stays possible.
        FPage->Scripts.clear();
        QTest::keyClicks(w.edtSearchValue, "amb 9");
        QCOMPARE(w.edtSearchValue->text(), QString("AMB 9"));
        w.actSearch->trigger();
        QCOMPARE(w.gtvAppEmergency->GridModel()->RecordCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(w.spStatus->text(), KIT_T(T_SearchNoResultMsg), 30000);
        QCOMPARE(FPage->Scripts.last(), L::RemovePlaybackScript());
        w.actSearchUpdate();
        QVERIFY(w.actSearch->isEnabled());
    }

    void localTime_data()
    {
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2018") << "1520000000" << "2018-03-02 23:13:20";
        QTest::newRow("epoch") << "0" << "1970-01-01 09:00:00";
    }
    void localTime()
    {
        QFETCH(QString, dt);
        QFETCH(QString, shown);
        QCOMPARE(L::LocalTimeText(dt), shown);
    }
};

QTEST_MAIN(TestAppEmergencyLocation)
#include "tst_app_emergency_location.moc"

// The emergency run history on fixture rows with a page that records: only
// finished runs, the identifier matched anywhere, the period's end to the
// microsecond, the event texts, the route as it stood at an event, a run without
// events, the event text as a string literal; and the route texts the map takes.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>

#include "EditorFixture.h"
#include "QuietMapPage.h"
#include "RegisterSteps.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/AppEmergencyHistory.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "core/texts/KitTexts.h"

namespace {
const char *const kDb = "tst_app_emergency_history";
namespace H = AppEmergencyHistory;

QString Today(const char *time)
{
    return QStringLiteral("'%1 %2'").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                         QLatin1String(time));
}

QStringList Column(TGridView *g, const char *name)
{
    QStringList l;
    TGridModel *m = g->GridModel();
    for (int r = 0; r < m->RecordCount(); ++r)
        l << m->Value(r, QString::fromLatin1(name)).toString();
    return l;
}

const char *kRoute1 = "[[37.5,127.0],[37.51,127.01]]";
const char *kRoute2 = "[[37.6,127.1],[37.61,127.11]]";
} // namespace

class TestAppEmergencyHistory : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    std::shared_ptr<TRecordingLoadPage> FPage;

    // A window whose page has loaded, searching today from 00:00:00 to `end`.
    TAppEmergencyHistoryForm *Open(const QTime &end)
    {
        auto *w = new TAppEmergencyHistoryForm(nullptr);
        w->show();
        w->BrowserMessageReceived(QStringLiteral("loadEnd"), {});
        w->actSearchUpdate();
        w->edtFromYmd->setDate(QDate::currentDate());
        w->edtFromHms->setTime(QTime(0, 0, 0));
        w->edtToYmd->setDate(QDate::currentDate());
        w->edtToHms->setTime(end);
        FPage->Scripts.clear();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb, false));
        FPage = std::make_shared<TRecordingLoadPage>();
        TMapFrameHost host;
        host.MakePage = [this](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return FPage; };
        SetMapFrameHost(host);
        QString err;
        QVERIFY2(FDb.Run(QStringLiteral(
                             "INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG,"
                             " STATUS, CREATE_DATE) VALUES"
                             " ('SVC-A1', 'a', '37.5673627275502', '126.860374741337', 2, %1),"
                             " ('XSVC-B', 'b', '37.4', '127.2', 2, %2),"
                             " ('SVC-C', 'c', '37.4', '127.2', 1, %3),"
                             " ('SVC-D', 'd', '37.4', '127.2', 2, %4),"
                             " ('SVC-E', 'e', '37.4', '127.2', 2, %12);"
                             "INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, CURRENT_LAT, CURRENT_LNG,"
                             " CURRENT_SPEED, LC_NO, DESCRIPTION) VALUES"
                             " ('SVC-A1', %5, 37.51, 127.01, NULL, NULL, '출발'),"
                             " ('SVC-A1', %6, 37.52, 127.02, 42, NULL, 'say \"go\"\\nnow'),"
                             " ('SVC-A1', %7, 37.53, 127.03, NULL, 15, NULL);"
                             "INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) VALUES"
                             " ('SVC-A1', %8, COMPRESS('%9')), ('SVC-A1', %10, COMPRESS('%11')),"
                             " ('SVC-E', %13, COMPRESS('[[37.5,127.0],[37.51]]'));")
                             .arg(Today("11:00:00"), Today("12:00:00.999999"), Today("11:30:00"),
                                  Today("12:00:01"), Today("11:01:00"), Today("11:03:00"), Today("11:05:00"),
                                  Today("11:00:30"), QLatin1String(kRoute1))
                             .arg(Today("11:04:00"), QLatin1String(kRoute2), Today("13:00:00"), Today("13:00:10")),
                         &err),
                 qPrintable(err));
    }
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        FPage->Scripts.clear();
    }
    void cleanupTestCase() { FDb.Close(); }

    void search_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QStringList>("listed");
        // Status 1 never listed; the end 12:00:00 takes 12:00:00.999999, not 12:00:01.
        QTest::newRow("all") << "" << QTime(12, 0, 0) << QStringList{"XSVC-B", "SVC-A1"};
        QTest::newRow("later end") << "" << QTime(12, 0, 1) << QStringList{"SVC-D", "XSVC-B", "SVC-A1"};
        QTest::newRow("inside the identifier") << "svc-b" << QTime(12, 0, 0) << QStringList{"XSVC-B"};
        QTest::newRow("prefix") << "SVC-" << QTime(12, 0, 0) << QStringList{"XSVC-B", "SVC-A1"};
        QTest::newRow("none") << "SVC-C" << QTime(12, 0, 0) << QStringList{};
    }
    void search()
    {
        QFETCH(QString, id);
        QFETCH(QTime, end);
        QFETCH(QStringList, listed);
        std::unique_ptr<TAppEmergencyHistoryForm> w(Open(end));
        QTest::keyClicks(w->edtSearchValue, id);
        QCOMPARE(w->edtSearchValue->text(), id.toUpper());
        w->actSearch->trigger();
        QCOMPARE(Column(w->gtvAppEmergency, "SERVICE_ID"), listed);
        QVERIFY(FPage->Scripts.value(0).contains("car.setLatLng([0,0])"));
        if (listed.isEmpty())
            QCOMPARE(w->spStatus->text(), KIT_T(T_SearchNoResultMsg));
    }

    void description_data()
    {
        QTest::addColumn<QVariant>("lc");
        QTest::addColumn<QVariant>("speed");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("shown");
        const QVariant none;
        QTest::newRow("text alone") << none << none << QVariant("출발") << "출발";
        QTest::newRow("speed and text") << none << QVariant(42) << QVariant("우회") << "속도 42km/h, 우회";
        QTest::newRow("speed alone") << none << QVariant(42) << none << "속도 42km/h";
        QTest::newRow("intersection alone") << QVariant(15) << none << none << "교차로[15] : ";
        QTest::newRow("all three") << QVariant(15) << QVariant(0) << QVariant("x") << "교차로[15] : 속도 0km/h, x";
    }
    void description()
    {
        QFETCH(QVariant, lc);
        QFETCH(QVariant, speed);
        QFETCH(QVariant, text);
        QFETCH(QString, shown);
        QCOMPARE(H::EventDescription(lc, speed, text), shown);
    }

    void runEventsAndRoutes()
    {
        std::unique_ptr<TAppEmergencyHistoryForm> w(Open(QTime(12, 0, 0)));
        w->actSearch->trigger();
        // The newest run is focused first: no events.
        QCOMPARE(w->gtvAppEmergency->FocusedRecord(), 0);
        QCOMPARE(w->gtvAppEmergencyLog->GridModel()->RecordCount(), 0);
        QCOMPARE(w->spStatus->text(), QString("2/0 ") + KIT_T(T_SearchResultMsg));
        FPage->Scripts.clear();
        w->gtvAppEmergency->FocusRecord(1);
        QCOMPARE(Column(w->gtvAppEmergencyLog, "RowNo"), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(w->gtvAppEmergencyLog, "Description"),
                 (QStringList{"출발", "속도 42km/h, say \"go\"\nnow", "교차로[15] : "}));
        QCOMPARE(w->spStatus->text(), QString("2/3 ") + KIT_T(T_SearchResultMsg));
        // The run's routes are read on a worker; the search waits for them (the events'
        // own read lets the window's loop turn, so they may be in already).
        QVERIFY(w->IsLoading() != w->actSearch->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        QVERIFY(w->actSearch->isEnabled());
        const QString all = FPage->All();
        QVERIFY(all.contains(" emergencyPoint.setLatLng([37.5673627275502,126.860374741337]); "));
        // The run's newest route, then the first event's route: the one stored before it.
        const int newest = all.indexOf(QString("L.polyline(") + kRoute2);
        const int atFirst = all.indexOf(QString("L.polyline(") + kRoute1);
        QVERIFY(newest >= 0);
        QVERIFY(atFirst > newest);
        QVERIFY(all.contains(" car.setLatLng([37.51,127.01]); car.setPopupContent(\"출발\").openPopup(); "));
        // The second event's text stays one string literal.
        FPage->Scripts.clear();
        w->gtvAppEmergencyLog->FocusRecord(1);
        QVERIFY2(FPage->All().contains("car.setPopupContent(\"속도 42km/h, say \\\"go\\\"\\nnow\")"),
                 qPrintable(FPage->All()));
        // Its route is the one drawn: only the vehicle moves.
        QVERIFY2(!FPage->All().contains("L.polyline(") && !FPage->All().contains("clearLayers"), qPrintable(FPage->All()));
        // The third event comes after the second route.
        FPage->Scripts.clear();
        w->gtvAppEmergencyLog->FocusRecord(2);
        QVERIFY(FPage->All().contains(QString("L.polyline(") + kRoute2));
    }

    // A run chosen while the routes of the one before are still read: only the
    // routes of the run chosen last reach the page (this one has none).
    void routesOfTheRunChosenLast()
    {
        std::unique_ptr<TAppEmergencyHistoryForm> w(Open(QTime(12, 0, 0)));
        w->actSearch->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        FPage->Scripts.clear();
        w->gtvAppEmergency->FocusRecord(1);
        w->gtvAppEmergency->FocusRecord(0);
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        QCOMPARE(w->gtvAppEmergencyLog->GridModel()->RecordCount(), 0);
        // Let a late answer for the first run arrive. (Its routes may have come while it
        // was still the run chosen, as the events' read lets the loop turn: then they
        // are cleared when the next run is chosen.)
        QTest::qWait(200);
        const QString all = FPage->All();
        const qsizetype drawn = all.lastIndexOf(QStringLiteral("L.polyline("));
        QVERIFY2(drawn < 0 || all.indexOf(QStringLiteral("clearLayers"), drawn) > drawn, qPrintable(all));
        QVERIFY(!w->IsLoading());
    }

    // A run whose stored route is no list of pairs draws none, and the route of the
    // run shown before is cleared.
    void routeThatIsNoListOfPairs()
    {
        std::unique_ptr<TAppEmergencyHistoryForm> w(Open(QTime(14, 0, 0)));
        QTest::ignoreMessage(QtWarningMsg,
                             "emergency run SVC-E: a route that is no list of [latitude, longitude] pairs is not drawn");
        w->actSearch->trigger();
        QCOMPARE(Column(w->gtvAppEmergency, "SERVICE_ID"), (QStringList{"SVC-E", "SVC-D", "XSVC-B", "SVC-A1"}));
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        QVERIFY2(!FPage->All().contains("L.polyline("), qPrintable(FPage->All()));
        // SVC-A1's newest route drawn, then SVC-E chosen again: the route layers cleared.
        w->gtvAppEmergency->FocusRecord(3);
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        QVERIFY(FPage->All().contains(QString("L.polyline(") + kRoute2));
        FPage->Scripts.clear();
        QTest::ignoreMessage(QtWarningMsg,
                             "emergency run SVC-E: a route that is no list of [latitude, longitude] pairs is not drawn");
        w->gtvAppEmergency->FocusRecord(0);
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsLoading(), 30000);
        QVERIFY(FPage->All().contains(H::ClearRouteScript()));
        QVERIFY2(!FPage->All().contains("L.polyline("), qPrintable(FPage->All()));
    }

    // The route as it stood at an event: the newest stored at or before the event's
    // time, with times of any number of fraction digits read as instants.
    void routeAtAnEvent_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("route");
        const QStringList two{"20240601100030000000", "20240601100400000000"};
        QTest::newRow("no route") << QStringList() << "20240601100100000000" << -1;
        QTest::newRow("no event: the newest") << two << "" << 1;
        QTest::newRow("before the first") << two << "20240601100029999999" << -1;
        QTest::newRow("between") << two << "20240601100100000000" << 0;
        QTest::newRow("a microsecond before the second") << two << "20240601100359999999" << 0;
        QTest::newRow("at the second") << two << "20240601100400000000" << 1;
        QTest::newRow("after the second") << two << "20240601110000000000" << 1;
        QTest::newRow("fraction of three digits, later")
            << QStringList{"20240601100400400000"} << "20240601100400500" << 0;
        QTest::newRow("fraction of three digits, earlier")
            << QStringList{"20240601100400400000"} << "20240601100400300" << -1;
        QTest::newRow("fraction of nine digits, a nanosecond later")
            << QStringList{"20240601100400000000"} << "20240601100400000000001" << 0;
        QTest::newRow("no fraction") << QStringList{"20240601100400000001"} << "20240601100400" << -1;
        QTest::newRow("stored out of order: the newest")
            << QStringList{"20240601100400000000", "20240601100030000000"} << "" << 0;
        QTest::newRow("stored out of order: at an event")
            << QStringList{"20240601100400000000", "20240601100030000000"} << "20240601100100000000" << 1;
    }
    void routeAtAnEvent()
    {
        QFETCH(QStringList, times);
        QFETCH(QString, event);
        QFETCH(int, route);
        QCOMPARE(H::RouteAt(times, event), route);
    }

    // A run's events and route are read through the data module: a connection the
    // server dropped is opened again and the events come without a box; a read that
    // fails shows the database's error box (passed on as a text alone, it showed none).
    void eventReadsReopenOrShowTheError()
    {
        ScriptedMsgDlg boxes;
        std::unique_ptr<TAppEmergencyHistoryForm> w(Open(QTime(12, 0, 0)));
        w->actSearch->trigger();
        QCOMPARE(boxes.count(), 0);
        {
            QSqlQuery id(DM->Con());
            QVERIFY(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
            QSqlDatabase other = TestDb::open(kDb, QStringLiteral("killer"));
            QSqlQuery kill(other);
            QVERIFY(kill.exec(QStringLiteral("KILL %1").arg(id.value(0).toLongLong())));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        w->gtvAppEmergency->FocusRecord(1);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(Column(w->gtvAppEmergencyLog, "RowNo"), (QStringList{"1", "2", "3"}));

        w->gtvAppEmergency->FocusRecord(0);
        QString err;
        QVERIFY2(FDb.Run(QStringLiteral("RENAME TABLE SCS_L_APP_EVENT TO SCS_L_APP_EVENT_AWAY"), &err), qPrintable(err));
        w->gtvAppEmergency->FocusRecord(1);
        QVERIFY2(FDb.Run(QStringLiteral("RENAME TABLE SCS_L_APP_EVENT_AWAY TO SCS_L_APP_EVENT"), &err), qPrintable(err));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
    }

    void searchWaitsForThePage()
    {
        FPage->Hang = true; // the page has not answered yet
        TAppEmergencyHistoryForm w(nullptr);
        w.show();
        FPage->Hang = false;
        w.actSearchUpdate();
        QVERIFY(!w.actSearch->isEnabled());
        QVERIFY(FPage->Scripts.value(0).contains(H::InitLayersScript()));
        QVERIFY(FPage->Scripts.value(0).endsWith(" window.loadEnd(); "));
        w.BrowserMessageReceived(QStringLiteral("loadEnd"), {});
        QTRY_VERIFY_WITH_TIMEOUT(w.actSearch->isEnabled(), 30000);
    }

    void refusedPeriod()
    {
        ScriptedMsgDlg boxes;
        std::unique_ptr<TAppEmergencyHistoryForm> w(Open(QTime(12, 0, 0)));
        w->edtToYmd->setDate(QDate::currentDate().addDays(-1));
        w->actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        QVERIFY(FPage->Scripts.isEmpty());
    }

    // The main window's actions open the run history and the device playback.
    void openers()
    {
        for (const auto &[cls, action] : {std::pair{"TAppEmergencyHistoryForm", "actAppEmergencyHistoryOpen"},
                                          std::pair{"TAppEmergencyLocationForm", "actAppEmergencyLocation"}})
            QCOMPARE(RegisterSteps::OpenerProblem(cls, action), QString());
    }

    void routeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawn"); // empty: the route layers cleared
        QTest::newRow("pairs") << "[[37.5,127.0],[37.51,127.01]]" << "[[37.5,127.0],[37.51,127.01]]";
        QTest::newRow("blanks rewritten") << " [ [37.5 , 127] ,\n[-1e-3,2] ] " << "[[37.5,127],[-1e-3,2]]";
        QTest::newRow("fifteen digits kept") << "[[37.5673627275502,126.860374741337]]"
                                             << "[[37.5673627275502,126.860374741337]]";
        QTest::newRow("empty text") << "" << "";
        QTest::newRow("empty array") << "[]" << "";
        QTest::newRow("not json") << "[[37.5,127.0]" << "";
        QTest::newRow("object") << "{\"lat\":37.5,\"lng\":127}" << "";
        QTest::newRow("short pair") << "[[37.5,127.0],[37.5]]" << "";
        QTest::newRow("three numbers") << "[[37.5,127.0,3]]" << "";
        QTest::newRow("quoted number") << "[[\"37.5\",127.0]]" << "";
        QTest::newRow("script after it") << "[[37.5,127.0]]); alert(1); (" << "";
        QTest::newRow("closing tag") << "[[37.5,127.0],\"</script>\"]" << "";
    }
    void routeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawn);
        QCOMPARE(H::RoutePoints(text), drawn);
        if (!drawn.isEmpty())
            QCOMPARE(H::RoutePointsScript(drawn).count(QString("L.polyline(") + drawn + ", {"), 2);
    }
};

QTEST_MAIN(TestAppEmergencyHistory)
#include "tst_app_emergency_history.moc"

// The emergency-vehicle services as the centre database keeps them, read and written
// without a window: the open services, the newest route, the events (all, or those
// after a time), a new service, finishing one, and deleting one with its events and
// routes in one transaction.
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "TestDb.h"
#include "TestDbAdmin.h"
#include "core/db/AppEmergencyDb.h"

namespace {

const char *const kDb = "tst_app_emergency_db";

} // namespace

class TstAppEmergencyDb : public QObject
{
    Q_OBJECT

    QSqlDatabase FDb;

    // A table moved away and back is the administrator's doing, not the console's.
    bool Exec(const QString &sql)
    {
        QSqlQuery q(sql.startsWith(QLatin1String("RENAME")) ? TestDb::openAdmin(FDb.databaseName(), QStringLiteral("emergency_admin"))
                                                            : FDb);
        if (!q.exec(sql)) {
            qWarning().noquote() << q.lastError().text() << sql;
            return false;
        }
        return true;
    }
    int Count(const QString &sql)
    {
        QSqlQuery q(FDb);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    TAppEmergencyDb Db() const { return TAppEmergencyDb(FDb, dtMariaDB); }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDb = TestDb::open(kDb);
        QVERIFY(FDb.isOpen());
    }
    void init()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_APP_EMERGENCY"));
        QVERIFY(Exec("DELETE FROM SCS_L_APP_EVENT"));
        QVERIFY(Exec("DELETE FROM SCS_L_APP_ROUTE"));
        // Two services in progress and one finished, created out of their id order.
        QVERIFY(Exec("INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG, "
                     "STATUS, CREATE_DATE) VALUES "
                     "('S2', '구급 2', '37.51', '127.02', 1, '2024-05-01 09:00:00'),"
                     "('S1', '구급 1', '37.50', '127.01', 0, '2024-05-01 10:00:00'),"
                     "('S3', '구급 3', '37.52', '127.03', 2, '2024-05-01 08:00:00')"));
    }

    // Services not finished, oldest first, with every column.
    void openServices()
    {
        QList<TAppService> rows;
        QString error;
        QVERIFY2(Db().LoadOpenServices(rows, &error), qPrintable(error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].ServiceId, QString("S2"));
        QCOMPARE(rows[0].ServiceName, QString("구급 2"));
        QCOMPARE(rows[0].Position(), QString("37.51,127.02"));
        QCOMPARE(rows[0].Status, 1);
        QCOMPARE(rows[0].CreateDate, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        QCOMPARE(rows[1].ServiceId, QString("S1"));
        QCOMPARE(rows[1].Status, 0);
    }

    // A new service is requested (status 0); a finished one leaves the open list.
    void insertAndFinish()
    {
        QString error;
        QVERIFY2(Db().InsertService("S9", "소방 9", "37.55", "127.05", &error), qPrintable(error));
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'S9' AND STATUS = 0 AND "
                       "SERVICE_NAME = '소방 9' AND DESTINATION_LAT = '37.55' AND DESTINATION_LNG = '127.05'"),
                 1);
        QVERIFY2(Db().FinishService("S2", &error), qPrintable(error));
        QCOMPARE(Count("SELECT STATUS FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'S2'"), 2);
        QList<TAppService> rows;
        QVERIFY(Db().LoadOpenServices(rows));
        QStringList ids;
        for (const TAppService &s : rows)
            ids << s.ServiceId;
        QCOMPARE(ids, (QStringList{"S1", "S9"}));
        // The same id twice is refused with the database's text.
        QVERIFY(!Db().InsertService("S9", "x", "0", "0", &error));
        QVERIFY(!error.isEmpty());
    }

    // The newest route of a service, stored compressed; none for a service without.
    void route()
    {
        QVERIFY(Exec("INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) VALUES "
                     "('S1', '2024-05-01 10:00:01', COMPRESS('[[37.50,127.01]]')),"
                     "('S1', '2024-05-01 10:00:05', COMPRESS('[[37.50,127.01],[37.51,127.02]]')),"
                     "('S2', '2024-05-01 10:00:09', COMPRESS('[[1,2]]'))"));
        QString route;
        bool found = false;
        QString error;
        QVERIFY2(Db().LoadRoute("S1", &route, &found, &error), qPrintable(error));
        QVERIFY(found);
        QCOMPARE(route, QString("[[37.50,127.01],[37.51,127.02]]"));
        route = "unchanged";
        QVERIFY(Db().LoadRoute("S3", &route, &found));
        QVERIFY(!found);
        QCOMPARE(route, QString("unchanged"));
    }

    // Events in time order with their time as YYYYMMDDHH24MISSFF; after a time only
    // the newer ones; an unknown speed or intersection stays null.
    void events()
    {
        QVERIFY(Exec("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE, CURRENT_LAT, CURRENT_LNG, CURRENT_SPEED, "
                     "LC_NO, DESCRIPTION) VALUES "
                     "('S1', '2024-05-01 10:00:07.250000', 37.503, 127.013, 35, 12, '통과'),"
                     "('S1', '2024-05-01 10:00:05.100000', 37.501, 127.011, NULL, NULL, '출발'),"
                     "('S1', '2024-05-01 10:00:06.000000', 37.502, 127.012, 40, 11, NULL),"
                     "('S2', '2024-05-01 10:00:06.500000', 37.6, 127.1, 10, 1, 'other')"));
        QList<TAppEvent> events;
        QString error;
        QVERIFY2(Db().LoadEvents("S1", QString(), events, &error), qPrintable(error));
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].CreateText, QString("20240501100005100000"));
        QCOMPARE(events[1].CreateText, QString("20240501100006000000"));
        QCOMPARE(events[2].CreateText, QString("20240501100007250000"));
        QVERIFY(events[0].Speed.isNull());
        QVERIFY(events[0].LcNo.isNull());
        QCOMPARE(events[0].Description.toString(), QString("출발"));
        QCOMPARE(events[1].Speed.toInt(), 40);
        QCOMPARE(events[1].LcNo.toInt(), 11);
        QVERIFY(events[1].Description.isNull());
        QCOMPARE(events[2].Lat.toDouble(), 37.503);
        QCOMPARE(events[2].ServiceId, QString("S1"));

        // After the first event's time: the two later ones; after the last: none.
        QVERIFY2(Db().LoadEvents("S1", "20240501100005100000", events, &error), qPrintable(error));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].CreateText, QString("20240501100006000000"));
        QVERIFY(Db().LoadEvents("S1", "20240501100007250000", events));
        QVERIFY(events.isEmpty());
    }

    // Deleting a service takes its events and routes with it and nothing else; when a
    // statement fails, nothing is deleted.
    void deleteService()
    {
        QVERIFY(Exec("INSERT INTO SCS_L_APP_EVENT (SERVICE_ID, CREATE_DATE) VALUES ('S1', '2024-05-01 10:00:01'),"
                     "('S2', '2024-05-01 10:00:01')"));
        QVERIFY(Exec("INSERT INTO SCS_L_APP_ROUTE (SERVICE_ID, CREATE_DATE, ROUTE) VALUES "
                     "('S1', '2024-05-01 10:00:01', COMPRESS('[]')), ('S2', '2024-05-01 10:00:01', COMPRESS('[]'))"));
        QString error;
        QVERIFY2(Db().DeleteService("S1", &error), qPrintable(error));
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'S1'"), 0);
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_L_APP_EVENT WHERE SERVICE_ID = 'S1'"), 0);
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_L_APP_ROUTE WHERE SERVICE_ID = 'S1'"), 0);
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_M_APP_EMERGENCY"), 2);
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_L_APP_EVENT"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_L_APP_ROUTE"), 1);

        // The route table gone: the third statement fails and the first two roll back.
        QVERIFY(Exec("RENAME TABLE SCS_L_APP_ROUTE TO SCS_L_APP_ROUTE_AWAY"));
        error.clear();
        const bool deleted = Db().DeleteService("S2", &error);
        QVERIFY(Exec("RENAME TABLE SCS_L_APP_ROUTE_AWAY TO SCS_L_APP_ROUTE"));
        QVERIFY(!deleted);
        QVERIFY(error.contains("SCS_L_APP_ROUTE"));
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_M_APP_EMERGENCY WHERE SERVICE_ID = 'S2'"), 1);
        QCOMPARE(Count("SELECT COUNT(*) FROM SCS_L_APP_EVENT WHERE SERVICE_ID = 'S2'"), 1);
    }

    // A connection that is gone: each read and write reports the failure.
    void closedConnection()
    {
        QSqlDatabase closed = TestDb::open(kDb, "tst_app_emergency_db_closed");
        closed.close();
        TAppEmergencyDb db(closed, dtMariaDB);
        QList<TAppService> rows;
        QList<TAppEvent> events;
        QString route;
        bool found = true;
        QVERIFY(!db.LoadOpenServices(rows));
        QVERIFY(!db.LoadEvents("S1", QString(), events));
        QVERIFY(!db.LoadRoute("S1", &route, &found));
        QVERIFY(!found);
        QVERIFY(!db.InsertService("S8", "x", "0", "0"));
        QVERIFY(!db.FinishService("S1"));
        QVERIFY(!db.DeleteService("S1"));
    }
};

QTEST_GUILESS_MAIN(TstAppEmergencyDb)
#include "tst_app_emergency_db.moc"

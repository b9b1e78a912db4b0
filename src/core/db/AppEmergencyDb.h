#pragma once
// The emergency-vehicle services of the phone application as the centre database
// keeps them: SCS_M_APP_EMERGENCY (one row per service), SCS_L_APP_EVENT (its
// events) and SCS_L_APP_ROUTE (its routes, compressed). Every statement binds its
// values; nothing here touches a window, so every window that shows these services
// and its tests use the same statements.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "foundation/TypeUnit.h"

// One service as the list query reads it.
struct TAppService
{
    QString ServiceId;
    QString ServiceName;
    QString Lat;
    QString Lng;
    int Status = 0; // 0 requested, 1 in progress, 2 finished
    QDateTime CreateDate;
    // "lat,lng" (the grid's position column).
    QString Position() const { return Lat + QLatin1Char(',') + Lng; }
};

// One event of a service.
struct TAppEvent
{
    QString ServiceId;
    QString CreateText; // YYYYMMDDHH24MISSFF
    QVariant Lat;
    QVariant Lng;
    QVariant Speed; // null when unknown
    QVariant LcNo;  // null when none
    QVariant Description;
};

// One stored route of a service.
struct TAppRoute
{
    QString CreateText; // YYYYMMDDHH24MISSFF
    QString Route;
};

class TAppEmergencyDb
{
public:
    TAppEmergencyDb(QSqlDatabase db, TDBType type) : FDb(db), FType(type) {}

    // Statements.
    static QString ListSql();
    // The route stored last.
    static QString RouteSql(TDBType type);
    // Every route of :SERVICE_ID in the order stored, its time as a YYYYMMDDHH24MISSFF
    // text under CREATE_DATE, then ROUTE.
    static QString RoutesSql(TDBType type);
    // Finished services (STATUS 2) created between :YYMMDD1 and :YYMMDD2 (20-digit
    // YYYYMMDDHH24MISSFF texts), newest first; with byId also SERVICE_ID LIKE :SERVICE_ID.
    static QString HistorySql(TDBType type, bool byId);
    // " :YYMMDD1 AND :YYMMDD2 " as timestamps of YYYYMMDDHH24MISSFF texts (after BETWEEN).
    static QString PeriodBoundsSql(TDBType type);
    static QString EventSql(TDBType type, bool newerOnly);
    static QString InsertSql();
    static QStringList DeleteSqls();
    static QString FinishSql();

    // Services not finished, by creation time. False on error (*error).
    bool LoadOpenServices(QList<TAppService> &rows, QString *error = nullptr);
    // The newest route text (bytes read as CP949); *found false when the service has
    // none.
    bool LoadRoute(const QString &serviceId, QString *route, bool *found, QString *error = nullptr);
    // Every route of a service, oldest first: its stored time (YYYYMMDDHH24MISSFF) and
    // its text (bytes read as CP949); a row whose route is null has an empty text.
    bool LoadRoutes(const QString &serviceId, QList<TAppRoute> &routes, QString *error = nullptr);
    // Finished services of a period (bounds inclusive to the microsecond), newest first;
    // idPart (trimmed, empty: all) matches anywhere in SERVICE_ID.
    bool LoadHistory(const QDateTime &from, const QDateTime &to, const QString &idPart, QList<TAppService> &rows,
                     QString *error = nullptr);
    // yyyyMMddHHmmss + the six fraction digits ("000000" or "999999").
    static QString PeriodText(const QDateTime &t, bool end);
    // Events in time order; with afterCreateText only those newer than it.
    bool LoadEvents(const QString &serviceId, const QString &afterCreateText, QList<TAppEvent> &events,
                    QString *error = nullptr);
    bool InsertService(const QString &serviceId, const QString &name, const QString &lat, const QString &lng,
                       QString *error = nullptr);
    // The service, its events and its routes, in one transaction (rolled back on error).
    bool DeleteService(const QString &serviceId, QString *error = nullptr);
    // STATUS := 2.
    bool FinishService(const QString &serviceId, QString *error = nullptr);

    // "S" + YYMMDDHHNNSS of the local time.
    static QString NewServiceId(const QDateTime &now);

    // The database's error of the last statement that failed (its native code tells a
    // lost connection).
    const QSqlError &LastError() const { return FLastError; }

private:
    QSqlDatabase FDb;
    TDBType FType;
    QSqlError FLastError;
};

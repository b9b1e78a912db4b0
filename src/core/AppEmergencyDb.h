#pragma once
// The emergency-vehicle services of the phone application as the centre database
// keeps them: SCS_M_APP_EMERGENCY (one row per service), SCS_L_APP_EVENT (its
// events) and SCS_L_APP_ROUTE (its routes, compressed). Every statement binds its
// values; nothing here touches a window, so every window that shows these services
// and its tests use the same statements.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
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

class TAppEmergencyDb
{
public:
    TAppEmergencyDb(QSqlDatabase db, TDBType type) : FDb(db), FType(type) {}

    // Statements.
    static QString ListSql();
    static QString RouteSql(TDBType type);
    static QString EventSql(TDBType type, bool newerOnly);
    static QString InsertSql();
    static QStringList DeleteSqls();
    static QString FinishSql();

    // Services not finished, by creation time. False on error (*error).
    bool LoadOpenServices(QList<TAppService> &rows, QString *error = nullptr);
    // The newest route text; *found false when the service has none.
    bool LoadRoute(const QString &serviceId, QString *route, bool *found, QString *error = nullptr);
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

private:
    QSqlDatabase FDb;
    TDBType FType;
};

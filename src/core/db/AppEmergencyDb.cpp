/*
 * Builds the SQL for the phone application's emergency services and runs it on one connection,
 * mapping rows into TAppService, TAppEvent and TAppRoute. The static *Sql builders only return
 * text, choosing MariaDB or Oracle-style syntax from the TDBType. Each Load/Insert/Delete/Finish
 * method prepares its builder's statement on FDb with the connection's FType, binds the values and
 * reads the rows by column position. Every failure passes through Fail, which records the error in
 * FLastError before returning false.
 */
#include "core/db/AppEmergencyDb.h"

#include <QSqlError>
#include <QSqlQuery>

#include "foundation/Cp949.h"
#include "foundation/QuorvalSql.h"

namespace {

// Twenty digits: fourteen of date and time plus six of fraction. PeriodText, the event texts and
// the route texts all share this mask, so their texts compare in time order.
const QString kEventMask = QStringLiteral("YYYYMMDDHH24MISSFF");

// A route as read: MariaDB's UNCOMPRESS gives bytes, which are CP949 text.
QString RouteText(const QVariant &v)
{
    // On MariaDB, UNCOMPRESS yields a byte array, which is decoded from CP949. Other servers
    // return ROUTE already as text.
    return v.typeId() == QMetaType::QByteArray ? FromCp949(v.toByteArray()) : v.toString();
}

// Always returns false, so a caller can write `return Fail(...)`. FLastError is set even when
// `error` is null, and LastError() reads it.
bool Fail(QSqlQuery &q, QString *error, QSqlError *last)
{
    *last = q.lastError();
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

QString TAppEmergencyDb::ListSql()
{
    // The column order matches the indices LoadOpenServices reads, 0 to 5. Everything but finished
    // rows (STATUS 2) is listed, oldest first.
    return QStringLiteral(" SELECT                      SERVICE_ID,               SERVICE_NAME,             "
                          "DESTINATION_LAT,          DESTINATION_LNG,          STATUS,                   "
                          "CREATE_DATE             FROM SCS_M_APP_EMERGENCY  WHERE STATUS <> 2         "
                          "ORDER BY CREATE_DATE     ");
}

QString TAppEmergencyDb::RouteSql(TDBType type)
{
    // MariaDB limits the result to one row with LIMIT. The other servers sort in a subquery so
    // that the row condition GetRowNumStr adds outside applies to rows already newest-first.
    if (type == dtMariaDB)
        return QStringLiteral(" SELECT UNCOMPRESS(ROUTE) AS ROUTE  FROM SCS_L_APP_ROUTE               "
                              "WHERE SERVICE_ID = :SERVICE_ID     ORDER BY CREATE_DATE DESC          "
                              "LIMIT 1                           ");
    return QStringLiteral(" SELECT ROUTE FROM (SELECT ROUTE FROM SCS_L_APP_ROUTE WHERE SERVICE_ID = :SERVICE_ID "
                          "ORDER BY CREATE_DATE DESC)")
        + GetRowNumStr(type, 1, rnfWhere);
}

QString TAppEmergencyDb::RoutesSql(TDBType type)
{
    // The time as an event's text, so that the two compare as texts; a DATE column of
    // the Oracle-style servers takes no fraction mask until made a timestamp.
    const QString time = type == dtMariaDB ? QStringLiteral("CREATE_DATE")
                                           : QStringLiteral("CAST(CREATE_DATE AS TIMESTAMP)");
    // Column 0 is the time text and column 1 the route, the order LoadRoutes reads.
    return QStringLiteral(" SELECT ") + GetToCharStr(type, time, false, QStringLiteral("CREATE_DATE"), kEventMask)
           + (type == dtMariaDB ? QStringLiteral(" UNCOMPRESS(ROUTE) AS ROUTE ") : QStringLiteral(" ROUTE "))
           + QStringLiteral(" FROM SCS_L_APP_ROUTE WHERE SERVICE_ID = :SERVICE_ID ORDER BY CREATE_DATE ");
}

bool TAppEmergencyDb::LoadRoutes(const QString &serviceId, QList<TAppRoute> &routes, QString *error)
{
    // The list is cleared first, so on failure the caller gets an empty list, not stale rows.
    routes.clear();
    QSqlQuery q(FDb);
    q.setForwardOnly(true);
    q.prepare(RoutesSql(FType));
    q.bindValue(QStringLiteral(":SERVICE_ID"), serviceId);
    if (!q.exec())
        return Fail(q, error, &FLastError);
    while (q.next())
        routes << TAppRoute{q.value(0).toString(), RouteText(q.value(1))};
    return true;
}

QString TAppEmergencyDb::HistorySql(TDBType type, bool byId)
{
    QString sql = QStringLiteral(" SELECT SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG, CREATE_DATE "
                                 "FROM SCS_M_APP_EMERGENCY ");
    // Without byId the statement has no :SERVICE_ID placeholder, and LoadHistory binds one only
    // when it also asked for the byId form.
    sql += byId ? QStringLiteral(" WHERE SERVICE_ID LIKE :SERVICE_ID AND ") : QStringLiteral(" WHERE ");
    sql += QStringLiteral(" CREATE_DATE BETWEEN ") + PeriodBoundsSql(type);
    // The status column is not selected: every row returned here is already STATUS 2.
    sql += QStringLiteral(" AND STATUS = 2  ORDER BY CREATE_DATE DESC, SERVICE_ID ");
    return sql;
}

QString TAppEmergencyDb::PeriodBoundsSql(TDBType type)
{
    // Tibero gets the TO_TIMESTAMP text written out. Every other type goes through GetToDateStr
    // with the same mask.
    if (type == dtTibero)
        return QStringLiteral(" TO_TIMESTAMP(:YYMMDD1, 'YYYYMMDDHH24MISSFF') AND "
                              " TO_TIMESTAMP(:YYMMDD2, 'YYYYMMDDHH24MISSFF') ");
    return GetToDateStr(type, QStringLiteral(":YYMMDD1"), true, kEventMask)
           + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, kEventMask);
}

QString TAppEmergencyDb::PeriodText(const QDateTime &t, bool end)
{
    // The end bound gets 999999 so that every microsecond of its last second falls inside BETWEEN.
    // The start bound gets 000000. Either way the result has 14 + 6 = 20 digits.
    return t.toString(QStringLiteral("yyyyMMddHHmmss")) + (end ? QStringLiteral("999999") : QStringLiteral("000000"));
}

bool TAppEmergencyDb::LoadHistory(const QDateTime &from, const QDateTime &to, const QString &idPart,
                                  QList<TAppService> &rows, QString *error)
{
    rows.clear();
    // A blank or whitespace-only idPart selects the form without the id filter.
    const QString id = idPart.trimmed();
    QSqlQuery q(FDb);
    q.prepare(HistorySql(FType, !id.isEmpty()));
    if (!id.isEmpty())
        q.bindValue(QStringLiteral(":SERVICE_ID"), QLatin1Char('%') + id + QLatin1Char('%'));
    q.bindValue(QStringLiteral(":YYMMDD1"), PeriodText(from, false));
    q.bindValue(QStringLiteral(":YYMMDD2"), PeriodText(to, true));
    if (!q.exec())
        return Fail(q, error, &FLastError);
    while (q.next()) {
        TAppService s;
        s.ServiceId = q.value(0).toString();
        s.ServiceName = q.value(1).toString();
        s.Lat = q.value(2).toString();
        s.Lng = q.value(3).toString();
        // Set by hand because HistorySql filters on STATUS = 2 without reading the column.
        s.Status = 2;
        s.CreateDate = q.value(4).toDateTime();
        rows << s;
    }
    return true;
}

QString TAppEmergencyDb::EventSql(TDBType type, bool newerOnly)
{
    QString sql = QStringLiteral(" SELECT SERVICE_ID, ")
                  + GetToCharStr(type, QStringLiteral("CREATE_DATE"), false, QStringLiteral("CREATE_DATE"), kEventMask)
                  + QStringLiteral(" CURRENT_LAT, CURRENT_LNG, CURRENT_SPEED, LC_NO, DESCRIPTION "
                                   " FROM SCS_L_APP_EVENT WHERE SERVICE_ID = :SERVICE_ID ");
    if (newerOnly) {
        // The bound text is compared strictly greater, so the event whose text is passed back is
        // not returned again.
        if (type == dtMariaDB)
            sql += QStringLiteral(" AND CREATE_DATE > ")
                   + GetToDateStr(type, QStringLiteral(":CREATE_DATE"), false, kEventMask);
        else
            sql += QStringLiteral(" AND CREATE_DATE > TO_TIMESTAMP(:CREATE_DATE, 'YYYYMMDDHH24MISSFF')");
    }
    // The stored time, not the time text of the same name: the run's index gives the
    // rows in this order (the text sorts alike).
    sql += QStringLiteral(" ORDER BY SCS_L_APP_EVENT.CREATE_DATE ");
    return sql;
}

QString TAppEmergencyDb::InsertSql()
{
    return QStringLiteral(" INSERT INTO SCS_M_APP_EMERGENCY (SERVICE_ID, SERVICE_NAME, DESTINATION_LAT, DESTINATION_LNG) "
                          " VALUES (:SERVICE_ID, :SERVICE_NAME, :DESTINATION_LAT, :DESTINATION_LNG) ");
}

QStringList TAppEmergencyDb::DeleteSqls()
{
    return {QStringLiteral(" DELETE FROM SCS_M_APP_EMERGENCY  WHERE SERVICE_ID = :SERVICE_ID  "),
            QStringLiteral(" DELETE FROM SCS_L_APP_EVENT  WHERE SERVICE_ID = :SERVICE_ID  "),
            QStringLiteral(" DELETE FROM SCS_L_APP_ROUTE      WHERE SERVICE_ID = :SERVICE_ID  ")};
}

QString TAppEmergencyDb::FinishSql()
{
    // Finishing only changes STATUS; the events and routes stay, and HistorySql then lists the
    // service.
    return QStringLiteral(" UPDATE SCS_M_APP_EMERGENCY SET STATUS = 2  WHERE SERVICE_ID = :SERVICE_ID            ");
}

bool TAppEmergencyDb::LoadOpenServices(QList<TAppService> &rows, QString *error)
{
    rows.clear();
    QSqlQuery q(FDb);
    // An unprepared exec: ListSql has no placeholders.
    if (!q.exec(ListSql()))
        return Fail(q, error, &FLastError);
    while (q.next()) {
        TAppService s;
        s.ServiceId = q.value(0).toString();
        s.ServiceName = q.value(1).toString();
        s.Lat = q.value(2).toString();
        s.Lng = q.value(3).toString();
        s.Status = q.value(4).toInt();
        s.CreateDate = q.value(5).toDateTime();
        rows << s;
    }
    return true;
}

bool TAppEmergencyDb::LoadRoute(const QString &serviceId, QString *route, bool *found, QString *error)
{
    // Reset first, so *found is false on failure or when no row comes back.
    if (found)
        *found = false;
    QSqlQuery q(FDb);
    q.prepare(RouteSql(FType));
    q.bindValue(QStringLiteral(":SERVICE_ID"), serviceId);
    if (!q.exec())
        return Fail(q, error, &FLastError);
    // No row leaves *route untouched and returns true. A row whose ROUTE is null sets *found to
    // false.
    if (q.next()) {
        const QVariant v = q.value(0);
        if (route)
            *route = RouteText(v);
        if (found)
            *found = !v.isNull();
    }
    return true;
}

bool TAppEmergencyDb::LoadEvents(const QString &serviceId, const QString &afterCreateText, QList<TAppEvent> &events,
                                 QString *error)
{
    events.clear();
    // An empty afterCreateText loads every event. Otherwise it should be a CreateText from an
    // earlier call, which gives only the events after it.
    const bool newer = !afterCreateText.isEmpty();
    QSqlQuery q(FDb);
    q.prepare(EventSql(FType, newer));
    q.bindValue(QStringLiteral(":SERVICE_ID"), serviceId);
    if (newer)
        q.bindValue(QStringLiteral(":CREATE_DATE"), afterCreateText);
    if (!q.exec())
        return Fail(q, error, &FLastError);
    while (q.next()) {
        TAppEvent e;
        e.ServiceId = q.value(0).toString();
        // CreateText is the kEventMask text, suitable for the next call's afterCreateText.
        e.CreateText = q.value(1).toString();
        // These stay QVariants so that a null speed, LC number or description can be told apart
        // from zero or empty.
        e.Lat = q.value(2);
        e.Lng = q.value(3);
        e.Speed = q.value(4);
        e.LcNo = q.value(5);
        e.Description = q.value(6);
        events << e;
    }
    return true;
}

bool TAppEmergencyDb::InsertService(const QString &serviceId, const QString &name, const QString &lat,
                                    const QString &lng, QString *error)
{
    QSqlQuery q(FDb);
    q.prepare(InsertSql());
    q.bindValue(QStringLiteral(":SERVICE_ID"), serviceId);
    q.bindValue(QStringLiteral(":SERVICE_NAME"), name);
    q.bindValue(QStringLiteral(":DESTINATION_LAT"), lat);
    q.bindValue(QStringLiteral(":DESTINATION_LNG"), lng);
    if (!q.exec())
        return Fail(q, error, &FLastError);
    return true;
}

bool TAppEmergencyDb::DeleteService(const QString &serviceId, QString *error)
{
    // A transaction already open on the connection is the caller's to finish.
    const bool own = FDb.transaction();
    // The service row, its events and its routes are deleted in DeleteSqls order. The first
    // failing statement stops the loop, and the rows already deleted are rolled back only when the
    // transaction is our own.
    for (const QString &sql : DeleteSqls()) {
        QSqlQuery q(FDb);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":SERVICE_ID"), serviceId);
        if (!q.exec()) {
            Fail(q, error, &FLastError);
            if (own)
                FDb.rollback();
            return false;
        }
    }
    // A failed commit reports the connection's error text and rolls back.
    if (own && !FDb.commit()) {
        if (error)
            *error = FDb.lastError().text();
        FDb.rollback();
        return false;
    }
    return true;
}

bool TAppEmergencyDb::FinishService(const QString &serviceId, QString *error)
{
    QSqlQuery q(FDb);
    q.prepare(FinishSql());
    q.bindValue(QStringLiteral(":SERVICE_ID"), serviceId);
    if (!q.exec())
        return Fail(q, error, &FLastError);
    return true;
}

QString TAppEmergencyDb::NewServiceId(const QDateTime &now)
{
    // The id has second resolution: "S" plus 12 digits, taken from the given time.
    return QStringLiteral("S") + now.toString(QStringLiteral("yyMMddHHmmss"));
}

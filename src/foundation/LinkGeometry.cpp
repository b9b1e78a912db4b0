/*
 * Builds and runs the UPDATE statements that set SCS_M_LINK.GEOM from the vertices in
 * SCS_M_LINK_DETAIL, with one statement text per database type. UpdateSqlOf writes the text for
 * all links, for one link, or for a list of placeholders. Run raises the MariaDB concatenation
 * limit, then prepares, binds and executes the statement. The two Rebuild overloads choose the
 * statement and its ids. LineText produces, for MariaDB inserts, the same latitude-first line text
 * that the MariaDB update produces.
 */
#include "foundation/LinkGeometry.h"

#include <QSqlQuery>

namespace LinkGeometry {

namespace {
// The statement of every link (where empty), else of the links of `where`: the
// condition on the identifier, "= :LINK_ID" or "IN (:LINK_ID0,:LINK_ID1,...)".
QString UpdateSqlOf(TDBType type, const QString &where)
{
    const bool some = !where.isEmpty();
    switch (type) {
    // Ordering the union by NUM, then K, interleaves the ordinates as lat1, lng1, lat2, lng2 and
    // so on.
    case dtOracle:
        // Ordinates of each vertex: latitude (K 1) then longitude (K 2), vertices by NUM.
        return QStringLiteral(
                   " UPDATE SCS_M_LINK C SET GEOM = ( CASE WHEN (SELECT COUNT(*) FROM SCS_M_LINK_DETAIL D"
                   " WHERE D.LINK_ID = C.LINK_ID) < 2 THEN NULL ELSE"
                   " MDSYS.SDO_GEOMETRY(2002, 4326, NULL, SDO_ELEM_INFO_ARRAY(1,2,1),"
                   " CAST(MULTISET(SELECT V FROM ("
                   " SELECT NUM, 1 AS K, POINT_LAT AS V FROM SCS_M_LINK_DETAIL WHERE LINK_ID = C.LINK_ID"
                   " UNION ALL"
                   " SELECT NUM, 2 AS K, POINT_LNG AS V FROM SCS_M_LINK_DETAIL WHERE LINK_ID = C.LINK_ID"
                   " ) ORDER BY NUM, K) AS MDSYS.SDO_ORDINATE_ARRAY)) END ) ")
            + (some ? QStringLiteral(" WHERE C.LINK_ID %1 ").arg(where) : QString());
    // HAVING COUNT(*) >= 2 makes the subquery return no row for a link with fewer than two
    // vertices, so that link's GEOM becomes NULL.
    case dtTibero:
        return QStringLiteral(
                   " UPDATE SCS_M_LINK A SET A.GEOM = (SELECT ST_GEOMFROMTEXT('LINESTRING(' ||"
                   " AGGR_CONCAT(POINT_LAT || ' ' || POINT_LNG, ',' ORDER BY NUM) || ')')"
                   " FROM SCS_M_LINK_DETAIL B WHERE B.LINK_ID = A.LINK_ID GROUP BY B.LINK_ID"
                   " HAVING COUNT(*) >= 2) ")
            + (some ? QStringLiteral(" WHERE A.LINK_ID %1 ").arg(where) : QString());
    // The left join keeps every selected link in the update, and a link without a derived row gets
    // B.GEOM NULL. The condition appears twice: inside, it limits which vertices are aggregated;
    // outside, it limits which links are updated.
    case dtMariaDB:
        return QStringLiteral(
                   " UPDATE SCS_M_LINK A LEFT JOIN (SELECT LINK_ID, CONCAT('LINESTRING(',"
                   " GROUP_CONCAT(POINT_LAT, ' ', POINT_LNG ORDER BY NUM SEPARATOR ','), ')') AS GEOM"
                   " FROM SCS_M_LINK_DETAIL ")
            + (some ? QStringLiteral(" WHERE LINK_ID %1 ").arg(where) : QString())
            + QStringLiteral(" GROUP BY LINK_ID HAVING COUNT(*) >= 2) B ON A.LINK_ID = B.LINK_ID"
                             " SET A.GEOM = ST_GeomFromText(B.GEOM) ")
            + (some ? QStringLiteral(" WHERE A.LINK_ID %1 ").arg(where) : QString());
    }
    // Any other type gives the empty text, which Rebuild takes as nothing to do.
    return QString();
}

// Example: 3 gives "IN (:LINK_ID0,:LINK_ID1,:LINK_ID2)".
QString Placeholders(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) names << QStringLiteral(":LINK_ID%1").arg(i);
    return QStringLiteral("IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The statement of the links bound to :LINK_ID0 .. :LINK_ID<count - 1> (texts).
QString UpdateSqlOfLinks(TDBType type, int count)
{
    // qMax keeps a count of zero from writing "IN ()", which is not valid SQL.
    return UpdateSqlOf(type, Placeholders(qMax(1, count)));
}

bool Run(QSqlQuery &q, TDBType type, const QString &sql, bool one, const QStringList &ids, QSqlError *error)
{
    // GROUP_CONCAT stops at the session's length limit, which would cut off a long link's line
    // text, so the limit is raised on this query's connection before the update.
    if (type == dtMariaDB && !q.exec(QStringLiteral(" SET SESSION group_concat_max_len = 1000000000 "))) {
        if (error) *error = q.lastError();
        return false;
    }
    if (!q.prepare(sql)) {
        if (error) *error = q.lastError();
        return false;
    }
    // When one is set, ids must hold at least one id. Otherwise the names :LINK_ID0 onward follow
    // the order Placeholders wrote them in.
    if (one)
        q.bindValue(QStringLiteral(":LINK_ID"), ids.first());
    else
        for (int i = 0; i < ids.size(); ++i) q.bindValue(QStringLiteral(":LINK_ID%1").arg(i), ids.at(i));
    if (!q.exec()) {
        if (error) *error = q.lastError();
        return false;
    }
    return true;
}
} // namespace

QString UpdateSql(TDBType type, bool oneLink)
{
    return UpdateSqlOf(type, oneLink ? QStringLiteral("= :LINK_ID") : QString());
}

bool Rebuild(QSqlDatabase db, TDBType type, const QString &linkId, QSqlError *error)
{
    const QString sql = UpdateSql(type, !linkId.isEmpty());
    if (sql.isEmpty())
        return true;
    QSqlQuery q(db);
    // An empty linkId updates every link and binds nothing: one is false and the list is empty.
    return Run(q, type, sql, !linkId.isEmpty(), linkId.isEmpty() ? QStringList() : QStringList{linkId}, error);
}

bool Rebuild(QSqlDatabase db, TDBType type, const QStringList &linkIds, int chunk, QSqlError *error)
{
    chunk = qMax(1, chunk);
    QSqlQuery q(db);
    // Example: 250 ids with a chunk of 100 run statements for 100, 100 and 50 ids, each text built
    // for its own size. The first chunk that fails ends the loop with its error.
    for (qsizetype start = 0; start < linkIds.size(); start += chunk) {
        const QStringList ids = linkIds.mid(start, chunk);
        const QString sql = UpdateSqlOfLinks(type, int(ids.size()));
        if (sql.isEmpty())
            return true;
        if (!Run(q, type, sql, false, ids, error))
            return false;
    }
    return true;
}

QString InsertValueSql(TDBType type)
{
    return type == dtMariaDB ? QStringLiteral("ST_GeomFromText(?)") : QString();
}

// Example: ("37.5","127"),("37.6","127.1") gives "LINESTRING(37.5 127,37.6 127.1)", the same pair
// order that GROUP_CONCAT(POINT_LAT, ' ', POINT_LNG) writes.
QString LineText(const QList<std::pair<QString, QString>> &latLng)
{
    if (latLng.size() < 2)
        return QString();
    QString text = QStringLiteral("LINESTRING(");
    for (qsizetype i = 0; i < latLng.size(); ++i) {
        if (i) text += QLatin1Char(',');
        text += latLng.at(i).first + QLatin1Char(' ') + latLng.at(i).second;
    }
    return text + QLatin1Char(')');
}

} // namespace LinkGeometry

/*
 * Reads and writes the priority routes of two directions, "A" and "B" (the RING_SEL value): their
 * links in SCS_M_PPCLINK, points in SCS_M_PPCLINK_DETAIL and stop entries in SCS_M_PPCSTOP_TIME.
 * Text the page sends is parsed into route and point data (items split by ',', fields by '|',
 * route links and points separated by '@', stop entries by '/' and '.'), and LoadStreamScripts
 * turns stored rows back into page scripts. ReadRouteSets takes a snapshot of all three tables for
 * both directions; SaveLinks and SaveDetails compare that snapshot with what is stored now before
 * writing inside one transaction. The rest build the map layer and panel scripts.
 */
#include "network/PpcRoute.h"

#include "core/texts/siLang.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>

#include "core/grid/GridSave.h"
#include "foundation/DbConnection.h"
#include "foundation/JsEscape.h"
#include "foundation/QuorvalBase.h"
#include "network/NetworkData.h"

namespace PpcRoute {

namespace {

// Splits a part into items; an empty part holds none.
QStringList Items(const QString &part, QChar sep)
{
    return part.isEmpty() ? QStringList() : Split(part, sep);
}

QString Shorter(const QString &item, int need)
{
    // E.g. item "L1|3" with need 3 gives "\"L1|3\": 3 fields expected".
    return QStringLiteral("\"%1\": %2 fields expected").arg(item).arg(need);
}

} // namespace

int IntOr0(const QString &field)
{
    // " 12 " gives 12; empty or non-numeric text gives 0.
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString OtherDirection(const QString &direction)
{
    // Only "A" maps to "B"; "B", an empty text or any other value gives "A".
    return IIF(direction == QLatin1String("A"), "B", "A");
}

bool ParseRouteData(const QString &text, TRouteData *out, QString *error)
{
    // Exactly one '@' is accepted: "L1|1|120,L2|2|80@L1|1|1|37.5|127.0" gives two links and one
    // point, while text with no '@' or two of them fails.
    const QStringList parts = Split(text, QLatin1Char('@'));
    if (parts.size() != 2) {
        if (error) *error = QStringLiteral("route data without a single \"@\"");
        return false;
    }
    TRouteData d;
    // The raw points text after the '@' is kept as well as parsed.
    d.PointPart = parts[1];
    for (const QString &item : Items(parts[0], QLatin1Char(','))) {
        const QStringList f = Split(item, QLatin1Char('|'));
        // Extra fields past the needed three (five for points) are ignored; numeric fields that
        // are not numbers become 0 through IntOr0.
        if (f.size() < 3) {
            if (error) *error = Shorter(item, 3);
            return false;
        }
        d.Links << TRouteLink{f[0], IntOr0(f[1]), IntOr0(f[2])};
    }
    for (const QString &item : Items(parts[1], QLatin1Char(','))) {
        const QStringList f = Split(item, QLatin1Char('|'));
        if (f.size() < 5) {
            if (error) *error = Shorter(item, 5);
            return false;
        }
        d.Points << TRoutePoint{f[0], IntOr0(f[1]), IntOr0(f[2]), f[3], f[4]};
    }
    // On failure *out is left as it was; only a fully parsed route replaces it.
    if (out) *out = d;
    return true;
}

bool ParsePointData(const QString &text, QList<TPointDetail> *out, QString *error)
{
    QList<TPointDetail> list;
    for (const QString &item : Items(text, QLatin1Char(','))) {
        const QStringList f = Split(item, QLatin1Char('|'));
        // Each point needs seven fields; the fifth holds its stop entries, an empty fifth field
        // giving a point with none.
        if (f.size() < 7) {
            if (error) *error = Shorter(item, 7);
            return false;
        }
        TPointDetail p;
        p.LinkId = f[0];
        p.LinkSeq = IntOr0(f[1]);
        p.Num = IntOr0(f[2]);
        p.PointType = IntOr0(f[3]);
        p.Lat = f[5];
        p.Lng = f[6];
        for (const QString &entry : Items(f[4], QLatin1Char('/'))) {
            const QStringList s = Split(entry, QLatin1Char('.'));
            // Each stop entry must have exactly four '.'-separated fields, kept as text; one bad
            // entry fails the whole list.
            if (s.size() != 4) {
                if (error) *error = QStringLiteral("stop entry \"%1\": 4 fields expected").arg(entry);
                return false;
            }
            p.Stops << TStopEntry{s[0], s[1], s[2], s[3]};
        }
        list << p;
    }
    if (out) *out = list;
    return true;
}

// Items holding a character at or below space, a comma or a double quote are wrapped in quotes
// with inner quotes doubled: a b gives "a b", x"y gives "x""y", ab stays as is. An empty item
// stays empty and unquoted.
QString CommaText(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        bool quote = false;
        for (const QChar c : item)
            if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"')) {
                quote = true;
                break;
            }
        if (quote) {
            QString q = item;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << item;
        }
    }
    return out.join(QLatin1Char(','));
}

QString LinksSql(TDBType type)
{
    // One row per link of the ring, DETAIL 'Y' when the link has at least one point row under the
    // same sequence and ring, else 'N'.
    if (type == dtMariaDB)
        return QStringLiteral(
            " SELECT M.LINK_ID, CASE COUNT(D.LINK_ID) WHEN 0 THEN 'N' ELSE 'Y' END AS DETAIL "
            " FROM SCS_M_PPCLINK M LEFT JOIN SCS_M_PPCLINK_DETAIL D "
            " ON M.LINK_ID = D.LINK_ID AND M.LINK_SEQ = D.LINK_SEQ AND M.RING_SEL = D.RING_SEL "
            " WHERE M.RING_SEL = :RING_SEL GROUP BY M.LINK_ID ORDER BY M.LINK_SEQ ");
    // Oracle and Tibero order a grouped select only by what it groups or aggregates.
    return QStringLiteral(
        " SELECT M.LINK_ID, CASE COUNT(D.LINK_ID) WHEN 0 THEN 'N' ELSE 'Y' END AS DETAIL "
        " FROM SCS_M_PPCLINK M LEFT JOIN SCS_M_PPCLINK_DETAIL D "
        " ON M.LINK_ID = D.LINK_ID AND M.LINK_SEQ = D.LINK_SEQ AND M.RING_SEL = D.RING_SEL "
        " WHERE M.RING_SEL = :RING_SEL GROUP BY M.LINK_ID ORDER BY MIN(M.LINK_SEQ) ");
}

QString PointsSql(TDBType type)
{
    // Each point's stop entries are folded into one text "seq.hour.min.sec" joined by '/' in
    // STOP_SEQ order, the form ParsePointData reads back; MariaDB uses GROUP_CONCAT, the others
    // LISTAGG.
    const QString stops =
        type == dtMariaDB
            ? QStringLiteral("GROUP_CONCAT( CONCAT(STOP_SEQ,'.',STOP_STARTHOUR,'.',STOP_STARTMIN,'.',STOP_SEC) "
                             "ORDER BY STOP_SEQ SEPARATOR '/')")
            : QStringLiteral("LISTAGG(STOP_SEQ || '.' || STOP_STARTHOUR || '.' || STOP_STARTMIN || '.' || STOP_SEC, "
                             "'/') WITHIN GROUP (ORDER BY STOP_SEQ)");
    // The left join keeps points without stop entries, whose STOP_SEC comes back null.
    return QStringLiteral(
               " SELECT A.LINK_ID, A.RING_SEL, A.LINK_SEQ, A.NUM, A.GROUP_NUM, A.POINT_LAT, A.POINT_LNG, "
               " A.POINT_TYPE, B.STOP_SEC FROM SCS_M_PPCLINK_DETAIL A LEFT JOIN (SELECT LINK_ID, RING_SEL, "
               " LINK_SEQ, NUM, GROUP_NUM, ")
         + stops
         + QStringLiteral(
               " AS STOP_SEC FROM SCS_M_PPCSTOP_TIME WHERE RING_SEL = :RING_SEL "
               " GROUP BY LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM) B "
               " ON B.LINK_ID = A.LINK_ID AND B.RING_SEL = A.RING_SEL AND B.LINK_SEQ = A.LINK_SEQ "
               " AND B.NUM = A.NUM AND B.GROUP_NUM = A.GROUP_NUM "
               " WHERE A.RING_SEL = :RING_SEL ORDER BY A.LINK_SEQ, A.NUM ");
}

bool LoadStreamScripts(QSqlDatabase db, TDBType type, const QString &name, QStringList *scripts, QString *error,
                       QSqlError *sqlError)
{
    QStringList out;
    // "A" and "B" load the link list; any other name (e.g. "A-detail") loads the points, the ring
    // being the name's first letter.
    const bool links = name == QLatin1String("A") || name == QLatin1String("B");
    QSqlQuery q(db);
    q.prepare(links ? LinksSql(type) : PointsSql(type));
    q.bindValue(QStringLiteral(":RING_SEL"), name.left(1));
    if (!q.exec()) {
        // A closed connection leaves no error in Qt: StatementError gives it one.
        const QSqlError e = StatementError(q);
        if (error) *error = e.text();
        if (sqlError) *sqlError = e;
        // On failure the caller still gets an empty script list along with the error.
        if (scripts) *scripts = out;
        return false;
    }
    if (links) {
        // The link scripts reset the page and then select each link with its 'Y'/'N' detail flag.
        out << QStringLiteral(" init(); ");
        while (q.next())
            out << QStringLiteral(" selectLink(") + JsStr(q.value(0).toString()) + QLatin1Char(',')
                       + JsStr(q.value(1).toString()) + QStringLiteral("); ");
    } else {
        out << QStringLiteral(" initDetail(); ");
        QStringList items;
        while (q.next()) {
            QStringList f;
            // Columns picked from PointsSql: LINK_ID, LINK_SEQ, NUM, POINT_LAT, POINT_LNG,
            // POINT_TYPE and the folded stop entries, in that order, joined by '|'.
            for (int c : {0, 2, 3, 5, 6, 7, 8})
                f << q.value(c).toString(); // a null is empty text
            items << f.join(QLatin1Char('|'));
        }
        // All points go to the page in one loadDetail call, their items joined by CommaText and
        // escaped by JsStr.
        out << QStringLiteral(" loadDetail(") + JsStr(CommaText(items)) + QStringLiteral("); ");
    }
    // Both kinds of load end by clearing the detail marker layer.
    out << QStringLiteral(" detailMarkerLayer.clearLayers(); ");
    if (scripts) *scripts = out;
    return true;
}

namespace {

const char *const kRouteDirections[] = {"A", "B"};

QString RouteTable(TRouteTable table)
{
    // rtStops and any value outside the three named ones give the stop table.
    switch (table) {
    case rtLinks:
        return QStringLiteral("SCS_M_PPCLINK");
    case rtPoints:
        return QStringLiteral("SCS_M_PPCLINK_DETAIL");
    case rtStops:
        break;
    }
    return QStringLiteral("SCS_M_PPCSTOP_TIME");
}

const TRouteTable kRouteTables[] = {rtLinks, rtPoints, rtStops};

// A direction's point (or stop entry) as the statements that write it fix it: the
// same RING_SEL condition as the set's, so that each is bound to the set compared.
QVariantMap PointKey(const TPointDetail &p, const QString &direction)
{
    return {{QStringLiteral(":LINK_ID"), p.LinkId},
            {QStringLiteral(":RING_SEL"), direction},
            {QStringLiteral(":LINK_SEQ"), p.LinkSeq},
            {QStringLiteral(":NUM"), p.Num}};
}

// Yes to a point the window read that another console deleted or moved to another
// number since: stored again as this window shows it (its row as read, with the type
// and place the operator gave it), never its stop entries alone. A point the window
// did not read is not stored. (Run where the point's update changed no row: one
// stored with the same values changes none either, and is left as it is.)
void StoreReadPointAgain(QSqlDatabase db, const QList<QVariantMap> &read, const TPointDetail &p,
                         const QString &direction)
{
    QSqlQuery stored(db);
    stored.prepare(QStringLiteral("SELECT 1 FROM SCS_M_PPCLINK_DETAIL WHERE LINK_ID = :LINK_ID AND RING_SEL = "
                                  ":RING_SEL AND LINK_SEQ = :LINK_SEQ AND NUM = :NUM"));
    for (auto [name, value] : PointKey(p, direction).asKeyValueRange())
        stored.bindValue(name, value);
    ExecOrThrow(stored);
    // A point still stored under its key is left alone.
    if (stored.next())
        return;
    // The read row is found by link, sequence and number only; the first match is stored and the
    // search ends, and a point with no read row is not stored.
    for (const QVariantMap &row : read) {
        if (row.value(QStringLiteral("LINK_ID")).toString() != p.LinkId
            || row.value(QStringLiteral("LINK_SEQ")).toInt() != p.LinkSeq
            || row.value(QStringLiteral("NUM")).toInt() != p.Num)
            continue;
        // The read row carries every column ReadRouteSets got (names upper-cased), so the insert
        // names all of them, with the ring, type and place replaced by this window's.
        QVariantMap values = row;
        values.insert(QStringLiteral("RING_SEL"), direction);
        values.insert(QStringLiteral("POINT_TYPE"), p.PointType);
        values.insert(QStringLiteral("POINT_LAT"), p.Lat);
        values.insert(QStringLiteral("POINT_LNG"), p.Lng);
        QStringList names, marks;
        QVariantMap params;
        // Column names, placeholders and bound values come from one iteration of the map, so the
        // three lists stay in the same order.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            names << it.key();
            marks << QLatin1Char(':') + it.key();
            params.insert(QLatin1Char(':') + it.key(), it.value());
        }
        ExecSqlOrThrow(db,
                       QStringLiteral(" INSERT INTO SCS_M_PPCLINK_DETAIL (%1) VALUES (%2) ")
                           .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       params);
        return;
    }
}

} // namespace

// Describes one direction's rows of one table for the stored-set comparison: rows matched under
// RING_SEL = direction, keyed by LINK_ID for links, plus LINK_SEQ, NUM and GROUP_NUM for points,
// plus STOP_SEQ for stop entries. AsRead is the snapshot's list for that direction, empty when the
// snapshot holds none.
TStoredSet RouteSet(const TRouteSets &sets, TRouteTable table, const QString &direction)
{
    TStoredSet set;
    set.Table = RouteTable(table);
    set.Where = QStringLiteral("RING_SEL = :RING_SEL");
    set.Params = {{QStringLiteral(":RING_SEL"), direction}};
    set.Key = {QStringLiteral("LINK_ID")};
    if (table != rtLinks)
        set.Key << QStringLiteral("LINK_SEQ") << QStringLiteral("NUM") << QStringLiteral("GROUP_NUM");
    if (table == rtStops)
        set.Key << QStringLiteral("STOP_SEQ");
    const auto &rows = table == rtLinks ? sets.Links : table == rtPoints ? sets.Points : sets.Stops;
    set.AsRead = rows.value(direction);
    const char *name = table == rtLinks ? "strRouteLinks" : table == rtPoints ? "strRoutePoints" : "strRouteStops";
    // The set's display name, e.g. the route links text with the direction put in.
    set.Name = siText(QStringLiteral("TPPCLinkForm"), QString::fromLatin1(name)).arg(direction);
    return set;
}

bool ReadRouteSets(QSqlDatabase db, TRouteSets *sets, QSqlError *error)
{
    // Read stays false until all six selects (three tables times two directions) succeed; a
    // failure returns with it false and the tables read so far replaced.
    sets->Read = false;
    for (const TRouteTable table : kRouteTables) {
        QHash<QString, QList<QVariantMap>> &rows = table == rtLinks ? sets->Links
            : table == rtPoints                                     ? sets->Points
                                                                    : sets->Stops;
        rows.clear();
        for (const char *direction : kRouteDirections) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT * FROM %1 WHERE RING_SEL = :RING_SEL").arg(RouteTable(table)));
            q.bindValue(QStringLiteral(":RING_SEL"), QString::fromLatin1(direction));
            if (!q.exec()) {
                if (error)
                    *error = StatementError(q);
                return false;
            }
            QList<QVariantMap> &list = rows[QString::fromLatin1(direction)];
            while (q.next()) {
                const QSqlRecord rec = q.record();
                QVariantMap row;
                for (int i = 0; i < rec.count(); ++i)
                    row.insert(rec.fieldName(i).toUpper(), rec.value(i));
                list << row;
            }
        }
    }
    sets->Read = true;
    return true;
}

// Writes one direction's links and points from parsed route data inside RunInTransaction, after
// checking every link and point set of both directions against the snapshot. Each link and point
// is first removed from the other direction, so a link belongs to one direction only; the
// direction's own links and points are replaced wholesale, and stop entries are not touched.
TTransactionResult SaveLinks(QSqlDatabase db, const TRouteData &d, const QString &direction, const TRouteSets &sets)
{
    const QString other = OtherDirection(direction);
    return RunInTransaction(db, [&] {
        // The route as the window read it: a link or point another console touched
        // since is asked about (both sets, so that the question names them all).
        bool asRead = true;
        // asRead is on the right of &&, so every set is compared even after one has failed and the
        // question can name all of them.
        for (const char *ring : kRouteDirections)
            for (const TRouteTable table : {rtLinks, rtPoints})
                asRead = CompareStoredSet(db, RouteSet(sets, table, QString::fromLatin1(ring))) && asRead;
        // A changed set means nothing is written.
        if (!asRead)
            return;
        for (const char *sql : {" DELETE FROM SCS_M_PPCLINK WHERE RING_SEL = :RING_SEL ",
                                " DELETE FROM SCS_M_PPCLINK_DETAIL WHERE RING_SEL = :RING_SEL "})
            ExecSqlOrThrow(db, QString::fromLatin1(sql), {{QStringLiteral(":RING_SEL"), direction}});
        for (const TRouteLink &l : d.Links) {
            ExecSqlOrThrow(
                db, QStringLiteral(" DELETE FROM SCS_M_PPCLINK WHERE LINK_ID = :LINK_ID AND RING_SEL = :RING_SEL "),
                {{QStringLiteral(":LINK_ID"), l.LinkId}, {QStringLiteral(":RING_SEL"), other}});
            // The link row is copied from SCS_M_LINK with this route's length and sequence; an
            // identifier missing there inserts nothing.
            ExecSqlOrThrow(
                db,
                QStringLiteral(" INSERT INTO SCS_M_PPCLINK (LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, TYPE, LINK_LEN, "
                               " RING_SEL, LINK_SEQ) SELECT LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, LINK_TYPE, "
                               " :LINK_LEN, :RING_SEL, :LINK_SEQ FROM SCS_M_LINK WHERE LINK_ID = :LINK_ID "),
                {{QStringLiteral(":LINK_ID"), l.LinkId},
                 {QStringLiteral(":LINK_LEN"), l.LinkLen},
                 {QStringLiteral(":RING_SEL"), direction},
                 {QStringLiteral(":LINK_SEQ"), l.LinkSeq}});
        }
        for (const TRoutePoint &p : d.Points) {
            ExecSqlOrThrow(
                db,
                QStringLiteral(" DELETE FROM SCS_M_PPCLINK_DETAIL WHERE LINK_ID = :LINK_ID AND RING_SEL = :RING_SEL "),
                {{QStringLiteral(":LINK_ID"), p.LinkId}, {QStringLiteral(":RING_SEL"), other}});
            // New points start in group 1 with type 0 and STOP_SEC 0; SaveDetails sets their type
            // later.
            ExecSqlOrThrow(
                db,
                QStringLiteral(" INSERT INTO SCS_M_PPCLINK_DETAIL (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, "
                               " POINT_LAT, POINT_LNG, POINT_TYPE, STOP_SEC) VALUES (:LINK_ID, :RING_SEL, :LINK_SEQ, "
                               " :NUM, 1, :POINT_LAT, :POINT_LNG, 0, 0) "),
                {{QStringLiteral(":LINK_ID"), p.LinkId},
                 {QStringLiteral(":RING_SEL"), direction},
                 {QStringLiteral(":LINK_SEQ"), p.LinkSeq},
                 {QStringLiteral(":NUM"), p.Num},
                 {QStringLiteral(":POINT_LAT"), p.Lat},
                 {QStringLiteral(":POINT_LNG"), p.Lng}});
        }
    });
}

// Writes one direction's point types, places and stop entries inside RunInTransaction, after
// checking that direction's points and stop entries against the snapshot. Points another console
// renumbered are not treated as stale: their new keys come back in renumbered, and each such point
// is written under its new key.
TTransactionResult SaveDetails(QSqlDatabase db, const QList<TPointDetail> &points, const QString &direction,
                               const TRouteSets &sets)
{
    return RunInTransaction(db, [&] {
        // The direction's points and stop entries as the window read them: one
        // another console touched since is asked about (both sets in one question).
        bool asRead = true;
        QList<TStaleRow> renumbered; // (points another console renumbered, let go over)
        for (const TRouteTable table : {rtPoints, rtStops})
            asRead = CompareStoredSet(db, RouteSet(sets, table, direction), table == rtPoints ? &renumbered : nullptr)
                && asRead;
        if (!asRead)
            return;
        const QList<QVariantMap> pointsRead = sets.Points.value(direction);
        // The point is taken by value so a renumbering changes only this pass's copy.
        for (TPointDetail p : points) {
            // (a point the window read that another console renumbered since: written
            // over under its number now, its stop entries under the number as read
            // replaced by this window's there)
            for (const TStaleRow &r : std::as_const(renumbered)) {
                if (r.Key.Part(0).toString() != p.LinkId || r.Key.Part(1).toInt() != p.LinkSeq
                    || r.Key.Part(2).toInt() != p.Num)
                    continue;
                // The stop entries under the number as read are deleted before the copy moves to
                // the new key, so they do not remain under the old number.
                ExecSqlOrThrow(db,
                               QStringLiteral(" DELETE FROM SCS_M_PPCSTOP_TIME WHERE LINK_ID = :LINK_ID AND RING_SEL = "
                                              ":RING_SEL AND LINK_SEQ = :LINK_SEQ AND NUM = :NUM "),
                               PointKey(p, direction));
                p.LinkId = r.NewKey.Part(0).toString();
                p.LinkSeq = r.NewKey.Part(1).toInt();
                p.Num = r.NewKey.Part(2).toInt();
                // Only the first matching renumbering applies.
                break;
            }
            const QVariantMap point = PointKey(p, direction);
            // (a point the window read that another console deleted or renumbered since:
            // stored again as this window shows it, before its stop entries)
            StoreReadPointAgain(db, pointsRead, p, direction);
            // the point's own row, then its stop entries: each statement by the point's key
            // and values of its own
            QList<std::pair<QString, QVariantMap>> writes{
                {QStringLiteral(" UPDATE SCS_M_PPCLINK_DETAIL SET POINT_TYPE = :POINT_TYPE, POINT_LAT = :POINT_LAT, "
                                " POINT_LNG = :POINT_LNG WHERE LINK_ID = :LINK_ID AND RING_SEL = :RING_SEL AND "
                                " LINK_SEQ = :LINK_SEQ AND NUM = :NUM "),
                 {{QStringLiteral(":POINT_TYPE"), p.PointType},
                  {QStringLiteral(":POINT_LAT"), p.Lat},
                  {QStringLiteral(":POINT_LNG"), p.Lng}}},
                {QStringLiteral(" DELETE FROM SCS_M_PPCSTOP_TIME WHERE LINK_ID = :LINK_ID AND RING_SEL = :RING_SEL "
                                " AND LINK_SEQ = :LINK_SEQ AND NUM = :NUM "),
                 {}}};
            // Stop entries are inserted in group 1 after the delete, so the stored entries become
            // exactly the window's list; an empty list leaves the point with none.
            for (const TStopEntry &e : p.Stops)
                writes.append({QStringLiteral(" INSERT INTO SCS_M_PPCSTOP_TIME (LINK_ID, RING_SEL, LINK_SEQ, NUM, "
                                              " GROUP_NUM, STOP_SEQ, STOP_STARTHOUR, STOP_STARTMIN, STOP_SEC) VALUES "
                                              " (:LINK_ID, :RING_SEL, :LINK_SEQ, :NUM, 1, :STOP_SEQ, :STOP_STARTHOUR, "
                                              " :STOP_STARTMIN, :STOP_SEC) "),
                               {{QStringLiteral(":STOP_SEQ"), e.Seq},
                                {QStringLiteral(":STOP_STARTHOUR"), e.Hour},
                                {QStringLiteral(":STOP_STARTMIN"), e.Min},
                                {QStringLiteral(":STOP_SEC"), e.Sec}}});
            for (const auto &[sql, own] : std::as_const(writes)) {
                // Each statement binds the point's key plus its own values; the names do not
                // overlap, so the key is never overwritten.
                QVariantMap values = point;
                values.insert(own);
                ExecSqlOrThrow(db, sql, values);
            }
        }
    });
}

QString LinkLayerScript(const QString &linkGeoJson)
{
    // A click on a link drawn in the default colour selects it and adds it to the table; a link in
    // any other colour is unselected and removed from the table.
    return QStringLiteral(" linkLayer = new L.geoJson(") + NetworkData::PageCollection(linkGeoJson)
         + QStringLiteral(
               ", {style: function(feature) {return {weight: 3,opacity: 0.7,color: linkDefColor};},"
               "onEachFeature: function (feature, layer) {"
               "layer.bindTooltip(feature.properties.LINK_ID.toString());"
               "layer.on(\"click\", function() {"
               "if (layer.options.color == linkDefColor) {"
               "selectLayer(layer);addLinkInTable(layer);"
               "if ($(\"#selectedLCTable > tbody > tr > td.hidden\").length == 1) {sidebar.open(\"home\"); }"
               "} else {unselectLayer(layer);deleteLinkInTable(layer);}"
               "});}")
         + QStringLiteral(" }).addTo(map); ");
}

QString NodeLayerScript(const QString &nodeGeoJson)
{
    // Nodes are drawn as circle markers of radius 3 in the page's node colours.
    return QStringLiteral(" nodeLayer = new L.geoJson(") + NetworkData::PageCollection(nodeGeoJson)
         + QStringLiteral(
               ", {style: function(feature) {return {weight: 2,opacity: 0.5,color: nodeDefColor,fillOpacity: 1,"
               "fillColor: nodeDefFillColor};},"
               "pointToLayer: function(feature, latlng) {return new L.CircleMarker(latlng, {radius: 3});}")
         + QStringLiteral(" }).addTo(map); ");
}

QString SidebarScript()
{
    return QStringLiteral(" sidebar = L.control.sidebar(\"sidebar\", {position: \"right\"}).addTo(map); ");
}

QString LoadShownDirectionScript()
{
    // The shown direction is read from the active button: upstream loads "A" and "A-detail",
    // otherwise "B" and "B-detail".
    return QStringLiteral(
        " if ($(\"#btn-upstream\").hasClass(\"active\")) { window.loadStream(\"A\"); "
        "window.loadStream(\"A-detail\"); }  else { window.loadStream(\"B\"); window.loadStream(\"B-detail\"); }");
}

QString ShowDirectionScript(const QString &direction)
{
    // "B" activates the downstream button; any other direction activates the upstream one.
    const QString button = direction == QLatin1String("B") ? QStringLiteral("#btn-downstream")
                                                           : QStringLiteral("#btn-upstream");
    return QStringLiteral(" $(\".dir button\").removeClass(\"active\"); $(\"%1\").addClass(\"active\");").arg(button);
}

QString ShowDetailEditorScript(const QString &pointPart)
{
    // The points text goes in as a JsStr literal, so its quotes and separators reach the page
    // unchanged.
    return QStringLiteral(" showDetailLinkEditor(") + JsStr(pointPart) + QStringLiteral("); ");
}

} // namespace PpcRoute

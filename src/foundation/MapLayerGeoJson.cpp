/*
 * Reads the nodes and links inside a map box, writes them as GeoJSON feature collections, and
 * wraps a collection in a page script that builds a Leaflet layer. StartCollection checks the
 * parsed TMapBox before any query and presets the empty collection, so a failure still leaves
 * valid JSON. Stored coordinates are latitude first, whether as columns or as GEOM's well-known
 * text, and each pair is flipped into GeoJSON's [lng,lat] order. Number texts pass through JsNum
 * or JsNumText, so only numbers reach the JSON. Links come either from a per-database spatial
 * query on GEOM or from grouping their detail rows by LINK_ID.
 */
#include "foundation/MapLayerGeoJson.h"

#include "foundation/JsEscape.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

TMapBox TMapBox::FromBBoxString(const QString &text)
{
    TMapBox b;
    const QStringList parts = text.split(QLatin1Char(','));
    // Fewer than four parts return the default box, with Valid false.
    if (parts.size() < 4)
        return b;
    b.SouthWestLng = parts.at(0).trimmed();
    b.SouthWestLat = parts.at(1).trimmed();
    b.NorthEastLng = parts.at(2).trimmed();
    b.NorthEastLat = parts.at(3).trimmed();
    bool ok[4] = {false, false, false, false};
    b.West = b.SouthWestLng.toDouble(&ok[0]);
    b.South = b.SouthWestLat.toDouble(&ok[1]);
    b.East = b.NorthEastLng.toDouble(&ok[2]);
    b.North = b.NorthEastLat.toDouble(&ok[3]);
    // A fifth part makes the box invalid even though the first four have been read.
    b.Valid = ok[0] && ok[1] && ok[2] && ok[3] && parts.size() == 4;
    return b;
}

namespace MapLayerGeoJson {

QString EmptyCollection()
{
    return QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
}

static QString Collection(const QStringList &features)
{
    if (features.isEmpty())
        return EmptyCollection();
    // The crs member names CRS84, the longitude-first WGS84 system. Only a non-empty collection
    // carries it.
    return QStringLiteral("{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":"
                          "{\"name\":\"urn:ogc:def:crs:OGC:1.3:CRS84\"}},\"features\":[")
           + features.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// The text of a stored number: a floating-point column in its shortest exact form
// (what the database itself prints), a text column as it stands when it is a number.
static QString NumText(const QVariant &v)
{
    // NULL gives the empty text, which callers treat as no position.
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return JsNum(v.toDouble());
    default:
        // The empty fallback turns a non-number text into "", so the row is skipped instead of
        // getting 0.
        return JsNumText(v.toString(), QString());
    }
}

// The empty collection in *json; false (with the reason) when the box is not usable.
static bool StartCollection(const TMapBox &box, QString *json, QString *error)
{
    // *json is set before the validity check, so even an invalid box leaves it holding the usable
    // empty collection.
    if (json)
        *json = EmptyCollection();
    if (!box.Valid) {
        if (error)
            *error = QStringLiteral("invalid map box");
        return false;
    }
    return true;
}

static bool QueryFailed(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// The box's bounds as :SW_LAT, :NW_LAT, :SW_LNG and :NW_LNG.
static void BindBox(QSqlQuery &q, const TMapBox &box)
{
    // South and North bound the latitude, West and East the longitude. The names :NW_LAT and
    // :NW_LNG carry the north-east corner's values.
    q.bindValue(QStringLiteral(":SW_LAT"), box.South);
    q.bindValue(QStringLiteral(":NW_LAT"), box.North);
    q.bindValue(QStringLiteral(":SW_LNG"), box.West);
    q.bindValue(QStringLiteral(":NW_LNG"), box.East);
}

// A GeoJSON position "[lng,lat]".
static QString Position(const QString &lng, const QString &lat)
{
    return QLatin1Char('[') + lng + QLatin1Char(',') + lat + QLatin1Char(']');
}

bool NodeGeoJson(const QSqlDatabase &db, const TMapBox &box, QString *json, QString *error)
{
    if (!StartCollection(box, json, error))
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            " SELECT NODE_ID, COALESCE(NODE_NAME, '-') AS NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE "
            " WHERE NODE_LAT BETWEEN :SW_LAT AND :NW_LAT AND NODE_LNG BETWEEN :SW_LNG AND :NW_LNG "
            " ORDER BY NODE_ID "))) {
        return QueryFailed(q, error);
    }
    BindBox(q, box);
    if (!q.exec())
        return QueryFailed(q, error);
    QStringList features;
    while (q.next()) {
        const QString lat = NumText(q.value(2));
        const QString lng = NumText(q.value(3));
        if (lat.isEmpty() || lng.isEmpty())
            continue; // a node without a position has no place on the map
        QString name = q.value(1).toString();
        if (name.trimmed().isEmpty())
            name = QStringLiteral("-");
        // Ids and names go through JsStr, so quotes or "</script>" in them stay inside one JSON
        // string.
        features << QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":") + JsStr(q.value(0).toString())
                        + QStringLiteral(",\"NODE_NAME\":") + JsStr(name)
                        + QStringLiteral("},\"geometry\":{\"type\":\"Point\",\"coordinates\":[") + lng
                        + QLatin1Char(',') + lat + QStringLiteral("]}}");
    }
    if (json)
        *json = Collection(features);
    return true;
}

QString WktToPositions(const QString &wkt)
{
    const qsizetype open = wkt.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    // Everything after the first "(" is kept, so a prefix such as "LINESTRING " is ignored, and
    // the text must end in ")".
    QString inner = wkt.mid(open + 1).trimmed();
    if (!inner.endsWith(QLatin1Char(')')))
        return QString();
    inner.chop(1);
    QStringList out;
    // Each part must be exactly two numbers. One bad part empties the whole result, so the caller
    // drops the link instead of drawing part of it. Example: "LINESTRING(37.5 127, 37.6 127.1)"
    // gives "[127,37.5],[127.1,37.6]".
    for (const QString &part : inner.split(QLatin1Char(','))) {
        const QStringList xy = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (xy.size() != 2)
            return QString();
        const QString lat = JsNumText(xy.at(0), QString());
        const QString lng = JsNumText(xy.at(1), QString());
        if (lat.isEmpty() || lng.isEmpty())
            return QString();
        out << Position(lng, lat);
    }
    return out.join(QLatin1Char(','));
}

QString BoxPolygonText(const TMapBox &box)
{
    const QString swLat = JsNum(box.South), swLng = JsNum(box.West);
    const QString neLat = JsNum(box.North), neLng = JsNum(box.East);
    // The ring is latitude first, matching GEOM. Example: west 126.9, south 37.5, east 127.1 and
    // north 37.6 give "Polygon((37.5 126.9,37.6 126.9,37.6 127.1,37.5 127.1,37.5 126.9))", closed
    // by repeating the first vertex.
    return QStringLiteral("Polygon((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))").arg(swLat, swLng, neLat, neLng);
}

QString LinkGeometrySql(TDBType dbType, const TMapBox &box)
{
    switch (dbType) {
    case dtOracle: {
        const QString swLat = JsNum(box.South), swLng = JsNum(box.West);
        const QString neLat = JsNum(box.North), neLng = JsNum(box.East);
        // Oracle gets the same five-vertex ring as BoxPolygonText, written into the statement.
        // JsNum gives only C-locale numbers, so nothing but numbers enters the text.
        const QString ordinates = QStringList{swLat, swLng, neLat, swLng, neLat, neLng, swLat, neLng, swLat, swLng}
                                      .join(QLatin1Char(','));
        return QStringLiteral(" SELECT LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, SDO_UTIL.TO_WKTGEOMETRY(GEOM) AS GEOM"
                              " FROM SCS_M_LINK WHERE SDO_RELATE(GEOM, MDSYS.SDO_GEOMETRY(2003, 4326, NULL,"
                              " MDSYS.SDO_ELEM_INFO_ARRAY(1,1003,1), MDSYS.SDO_ORDINATE_ARRAY(")
               + ordinates + QStringLiteral(")), 'mask=ANYINTERACT') = 'TRUE' ORDER BY LINK_ID ");
    }
    case dtTibero:
        return QStringLiteral(" SELECT LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, ST_ASTEXT(GEOM) AS GEOM FROM SCS_M_LINK"
                              " WHERE ST_INTERSECTS(GEOM, ST_GEOMFROMTEXT(:TEXT)) = 1 ORDER BY LINK_ID ");
    case dtMariaDB:
        return QStringLiteral(" SELECT LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, ST_AsText(GEOM) AS GEOM FROM SCS_M_LINK"
                              " WHERE MBRIntersects(GEOM, ST_GeomFromText(:TEXT)) ORDER BY LINK_ID ");
    }
    return QString();
}

static QString LinkFeature(const QString &id, const QString &from, const QString &to, const QString &positions)
{
    // LINK_ID and the node ids are escaped by JsStr. Positions are inserted as they stand, since
    // they are already number texts.
    return QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":") + JsStr(id)
           + QStringLiteral(",\"F_NODE\":") + JsStr(from) + QStringLiteral(",\"T_NODE\":") + JsStr(to)
           + QStringLiteral(",\"ROAD_NAME\":\"\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[")
           + positions + QStringLiteral("]}}");
}

bool LinkGeoJson(const QSqlDatabase &db, TDBType dbType, bool geometryFunc, const TMapBox &box, QString *json,
                 QString *error)
{
    if (!StartCollection(box, json, error))
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList features;
    if (geometryFunc) {
        if (!q.prepare(LinkGeometrySql(dbType, box)))
            return QueryFailed(q, error);
        // Only Oracle writes the box into the text; the other types take the polygon as :TEXT.
        if (dbType != dtOracle)
            q.bindValue(QStringLiteral(":TEXT"), BoxPolygonText(box));
        if (!q.exec())
            return QueryFailed(q, error);
        while (q.next()) {
            // GEOM is column 4. A NULL or unparsable line gives no positions, and the link is left
            // out.
            const QString positions = WktToPositions(q.value(4).toString());
            if (positions.isEmpty())
                continue; // no usable line
            features << LinkFeature(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), positions);
        }
    } else {
        // The subquery picks the links with at least one group-1 point in the box. The outer query
        // then returns every point of those links, ordered by link and NUM, so each link's points
        // arrive together.
        if (!q.prepare(QStringLiteral(
                " SELECT D.LINK_ID, COALESCE(L.NODE_FID, '') AS NODE_FID, COALESCE(L.NODE_TID, '') AS NODE_TID,"
                " D.POINT_LAT, D.POINT_LNG FROM SCS_M_LINK_DETAIL D LEFT JOIN SCS_M_LINK L ON L.LINK_ID = D.LINK_ID"
                " WHERE D.LINK_ID IN (SELECT P.LINK_ID FROM SCS_M_LINK_DETAIL P WHERE P.GROUP_NUM = 1"
                " AND P.POINT_LAT BETWEEN :SW_LAT AND :NW_LAT AND P.POINT_LNG BETWEEN :SW_LNG AND :NW_LNG)"
                " ORDER BY D.LINK_ID, D.NUM "))) {
            return QueryFailed(q, error);
        }
        BindBox(q, box);
        if (!q.exec())
            return QueryFailed(q, error);
        QString current, from, to;
        QStringList positions;
        bool first = true;
        // flush writes the link gathered so far. The first flag guards the call made on the first
        // row, when nothing has been gathered yet.
        auto flush = [&]() {
            if (!first && !positions.isEmpty())
                features << LinkFeature(current, from, to, positions.join(QLatin1Char(',')));
        };
        while (q.next()) {
            const QString id = q.value(0).toString();
            if (first || id != current) {
                flush();
                first = false;
                current = id;
                from = q.value(1).toString();
                to = q.value(2).toString();
                positions.clear();
            }
            const QString lat = NumText(q.value(3));
            const QString lng = NumText(q.value(4));
            // A point without both numbers is dropped, but the link stays and is drawn through its
            // other points.
            if (!lat.isEmpty() && !lng.isEmpty())
                positions << Position(lng, lat);
        }
        // The last link has no later change of id to flush it, so it is flushed after the loop.
        flush();
    }
    if (json)
        *json = Collection(features);
    return true;
}

static QString ParsedCollection(const QString &geoJson)
{
    // The collection is sent as a string literal and parsed in the page. A text that JSON.parse
    // rejects yields an empty collection instead of a script error.
    return QStringLiteral("(function () { try { return JSON.parse(") + JsStr(geoJson)
           + QStringLiteral("); } catch (e) { return {\"type\":\"FeatureCollection\",\"features\":[]}; } })()");
}

QString NodeLayerScript(const QString &geoJson)
{
    // Both scripts create page globals. Whichever script runs second sees the other's variable and
    // sends nodes, then links, to the back, so the links end up beneath the nodes.
    return QStringLiteral(" var nodeLayer = L.geoJson(") + ParsedCollection(geoJson)
           + QStringLiteral(", { style: { weight: 2, opacity: 0.5, color: \"#ff0000\", fillOpacity: 1,"
                            " fillColor: \"#f5c272\" }, pointToLayer: function (feature, latlng) {"
                            " return L.circleMarker(latlng, { radius: 3 }); } }).addTo(map);"
                            " if (typeof linkLayer !== \"undefined\") { nodeLayer.bringToBack(); linkLayer.bringToBack(); }"
                            " else { nodeLayer.bringToBack(); } ");
}

QString LinkLayerScript(const QString &geoJson)
{
    // linkObj indexes each link's layer by LINK_ID.
    return QStringLiteral(" var linkObj = {}; var linkLayer = L.geoJson(") + ParsedCollection(geoJson)
           + QStringLiteral(", { style: { weight: 3, opacity: 0.7, color: \"#548cba\" },"
                            " onEachFeature: function (feature, layer) { linkObj[feature.properties.LINK_ID] = layer; } })"
                            ".addTo(map);"
                            " if (typeof nodeLayer !== \"undefined\") { nodeLayer.bringToBack(); linkLayer.bringToBack(); }"
                            " else { linkLayer.bringToBack(); } ");
}

} // namespace MapLayerGeoJson

/*
 * Builds the run history's grid columns, event texts and the Leaflet scripts of the run map.
 * InitLayersScript declares the page variables (emergencyPoint, routeLayer, routeLineLayer, car)
 * that the other scripts here use, so it must have run on the page first. ReadRunRoutes reads a
 * run's routes once into parallel lists, RouteAt picks one of them by normalised time keys, and
 * RoutePointsScript draws that entry.
 */
#include "network/AppEmergencyHistory.h"

#include "core/db/AppEmergencyDb.h"
#include "foundation/JsEscape.h"
#include "network/NetJson.h"

namespace AppEmergencyHistory {

TGridColumns RunColumns()
{
    return {
        TGridColumn(QStringLiteral("SERVICE_ID")).Key(QStringLiteral("gtvAppEmergencySERVICE_ID.Caption")).W(120).RO(),
        TGridColumn(QStringLiteral("SERVICE_NAME")).Key(QStringLiteral("gtvAppEmergencySERVICE_NAME.Caption")).W(160)
            .RO().Left(),
        TGridColumn(QStringLiteral("CREATE_DATE")).Key(QStringLiteral("gtvAppEmergencyCREATE_DATE.Caption")).W(140)
            .Fmt(QStringLiteral("yyyy-MM-dd HH:mm:ss")).RO(),
        TGridColumn(QStringLiteral("POSITION")).Hidden().RO(),
    };
}

TGridColumns EventColumns()
{
    return {
        TGridColumn(QStringLiteral("RowNo")).Key(QStringLiteral("gtvAppEmergencyLogRowNo.Caption")).W(50).RO(),
        TGridColumn(QStringLiteral("CREATE_DATE")).Hidden().RO(),
        TGridColumn(QStringLiteral("Description")).Key(QStringLiteral("gtvAppEmergencyLogDescription.Caption")).W(300)
            .RO().Left(),
        TGridColumn(QStringLiteral("Position")).Hidden().RO(),
    };
}

QString EventDescription(const QVariant &lcNo, const QVariant &speed, const QVariant &description)
{
    QString s;
    // Nullness, not value, decides: a stored 0 still prints, so lcNo 0 gives "교차로[0] : ".
    if (!lcNo.isNull())
        s += QStringLiteral("교차로[%1] : ").arg(lcNo.toInt());
    if (!speed.isNull()) {
        s += QStringLiteral("속도 %1km/h").arg(speed.toInt());
        // Speed 40 with a null description gives "속도 40km/h" with no comma, since a null
        // QVariant's text is empty.
        if (!description.isNull())
            s += QStringLiteral(", ");
    }
    return s + description.toString();
}

namespace {
QString NumberOf(const QVariant &v)
{
    // Doubles and floats are formatted from the value; integers and stored texts go through their
    // trimmed text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return JsNum(v.toDouble());
    return JsNumText(v.toString().trimmed());
}
} // namespace

QString PositionText(const QVariant &lat, const QVariant &lng)
{
    return QStringLiteral("[%1,%2]").arg(NumberOf(lat), NumberOf(lng));
}

QString InitLayersScript()
{
    return QStringLiteral(
        " var appEmergencyLayer = new L.FeatureGroup().addTo(map); "
        " var emergencyPoint = L.marker([0,0], {icon: L.icon({ iconUrl: \"image/emergency.png\", "
        "iconSize: [32, 32], iconAnchor: [16, 30], popupAnchor: [0, -32], labelAnchor: [10, -14] }) }).addTo(map); "
        " var routeLayer = new L.FeatureGroup().addTo(map); "
        " var routeLineLayer = new L.FeatureGroup().addTo(map); "
        " var car = L.marker([0,0], {icon: L.AwesomeMarkers.icon({ icon: \"bus\", prefix: \"fa\", "
        "markerColor: \"darkblue\" }) }).addTo(map).bindPopup(\"\"); ");
}

QString ClearRouteScript()
{
    return QStringLiteral(" routeLayer.clearLayers(); routeLineLayer.clearLayers(); ");
}

QString SearchResetScript()
{
    return ClearRouteScript()
           + QStringLiteral("if (car._popup && car.isPopupOpen()) {car.closePopup();} car.setLatLng([0,0]); ");
}

QString RoutePoints(const QString &routeText)
{
    TNetJson root;
    if (!TNetJson::Parse(routeText.trimmed().toUtf8(), &root) || !root.IsArray() || root.Items().empty())
        return QString();
    QStringList pairs;
    for (const TNetJson &p : root.Items()) {
        // One malformed pair rejects the whole route rather than being skipped, e.g.
        // [[37.5,127.0],[37.6]] gives an empty string.
        if (!p.IsArray() || p.Items().size() != 2 || !p.Items()[0].IsNumber() || !p.Items()[1].IsNumber())
            return QString();
        pairs << QLatin1Char('[') + JsNumText(p.Items()[0].Text()) + QLatin1Char(',') + JsNumText(p.Items()[1].Text())
                     + QLatin1Char(']');
    }
    return QLatin1Char('[') + pairs.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString RoutePointsScript(const QString &r)
{
    // r is spliced in twice unquoted, so it must be RoutePoints' output. Clearing first makes a
    // redraw replace the lines rather than stack them. routeLayer is brought to the back last,
    // leaving the wide blue line under the thin one.
    return ClearRouteScript() + QStringLiteral("var route = L.polyline(") + r
           + QStringLiteral(", { weight: 8, opacity: 1, color: \"#3386FF\" }).addTo(routeLayer); "
                            " var decorator = L.polyline(")
           + r
           + QStringLiteral(", { weight: 1, opacity: 1, color: \"#F0F0F0\" }).addTo(routeLineLayer); "
                            " routeLineLayer.bringToBack(); routeLayer.bringToBack(); ");
}

bool ReadRunRoutes(const QSqlDatabase &db, TDBType type, const QString &serviceId, TRunRoutes *out)
{
    QList<TAppRoute> routes;
    if (!TAppEmergencyDb(db, type).LoadRoutes(serviceId, routes, &out->Error))
        return false;
    for (const TAppRoute &r : routes) {
        // Times and Points grow in step, so index i names the same route in both; a route that
        // fails to parse still keeps its slot as an empty string.
        out->Times << r.CreateText;
        out->Points << RoutePoints(r.Route);
    }
    return true;
}

namespace {
// "YYYYMMDDHH24MISS" and the fraction digits made nine long, so that two stored
// times compare as texts whatever fraction each was written with.
QString InstantKey(const QString &time)
{
    const QString t = time.trimmed();
    // Fourteen digits followed by the fraction "12" key as those digits plus "120000000". A
    // fraction longer than nine digits is cut to nine.
    return t.left(14) + t.mid(14).leftJustified(9, QLatin1Char('0'), true);
}
} // namespace

int RouteAt(const QStringList &times, const QString &eventTime)
{
    // An empty event time leaves at empty, which removes the upper bound below.
    const QString at = eventTime.isEmpty() ? QString() : InstantKey(eventTime);
    int found = -1;
    QString newest;
    for (int i = 0; i < times.size(); ++i) {
        const QString key = InstantKey(times[i]);
        // With >=, a tie goes to the later index: equal keys at 2 and 3 give 3. The times need not
        // be sorted, because the newest key is tracked.
        if ((at.isEmpty() || key <= at) && (found < 0 || key >= newest)) {
            found = i;
            newest = key;
        }
    }
    return found;
}

QString DestinationScript(const QString &position)
{
    // position is spliced in unquoted, so it must already be a "[lat,lng]" literal such as
    // PositionText's.
    return QStringLiteral(" emergencyPoint.setLatLng(") + position + QStringLiteral("); ");
}

QString VehicleScript(const QString &position, const QString &description)
{
    // Only the description is escaped; position must be a "[lat,lng]" literal like the
    // destination's.
    return QStringLiteral(" car.setLatLng(") + position + QStringLiteral("); car.setPopupContent(")
           + JsStr(description) + QStringLiteral(").openPopup(); ");
}

} // namespace AppEmergencyHistory

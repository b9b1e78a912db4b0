#pragma once
// The emergency run history without its window: the event texts, the grids'
// columns and the page scripts of the run map (destination, route, vehicle).
// Every text reaches a script as a string literal and a route only as the
// number pairs it was parsed into.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/GridModel.h"

namespace AppEmergencyHistory {

TGridColumns RunColumns();
TGridColumns EventColumns();

// "교차로[n] : " when the intersection is known, "속도 nkm/h" when the speed is
// (then ", " when a description follows), then the description.
QString EventDescription(const QVariant &lcNo, const QVariant &speed, const QVariant &description);
// "[lat,lng]" of two numbers (stored texts or values); a value that is no number gives 0.
QString PositionText(const QVariant &lat, const QVariant &lng);

// The layers and markers the console draws on, run at each page load.
QString InitLayersScript();
// A new search: no route, the vehicle popup closed and the vehicle parked.
QString SearchResetScript();
QString ClearRouteScript();
// The route drawn as a wide blue line under a thin light one, when the text is a
// JSON array of [latitude, longitude] number pairs (rewritten from the parsed
// numbers); anything else clears the route layers.
QString RouteScript(const QString &routeText);
// The route as the page gets it: "[[lat,lng],...]" of the pairs, empty when the
// text is no such array (or holds no pair).
QString RoutePoints(const QString &routeText);
QString DestinationScript(const QString &position);
// The vehicle at an event's position with the event's text in its popup.
QString VehicleScript(const QString &position, const QString &description);

} // namespace AppEmergencyHistory

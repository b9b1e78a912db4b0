#pragma once
// The emergency run history without its window: the event texts, the grids'
// columns and the page scripts of the run map (destination, route, vehicle).
// Every text reaches a script as a string literal and a route only as the
// number pairs it was parsed into.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/grid/GridModel.h"
#include "foundation/TypeUnit.h"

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
// The route as the page gets it: "[[lat,lng],...]" of the pairs (rewritten from the
// parsed numbers), empty when the text is no JSON array of [latitude, longitude]
// number pairs (or holds no pair).
QString RoutePoints(const QString &routeText);
// The route drawn from RoutePoints' text (not empty) as a wide blue line under a
// thin light one.
QString RoutePointsScript(const QString &points);

// The routes of one run, read once when the run is chosen (off the user-interface
// thread), so that moving through its events only picks one of them.
struct TRunRoutes
{
    QStringList Times;  // YYYYMMDDHH24MISSFF, oldest first
    QStringList Points; // RoutePoints of each; empty for a route that is no list of pairs
    QString Error;      // the database's error; empty when read
};
// Reads and prepares the routes of `serviceId` on `db` (a connection of the calling
// thread). False with out->Error when the statement failed.
bool ReadRunRoutes(const QSqlDatabase &db, TDBType type, const QString &serviceId, TRunRoutes *out);
// The index in `times` of the route as it stood at an event's time (the newest stored
// at or before it; times of any number of fraction digits compare as instants); with
// an empty time the newest route. -1 when there is none.
int RouteAt(const QStringList &times, const QString &eventTime);

QString DestinationScript(const QString &position);
// The vehicle at an event's position with the event's text in its popup.
QString VehicleScript(const QString &position, const QString &description);

} // namespace AppEmergencyHistory

#pragma once
// The priority route (SCS_M_PPCLINK, SCS_M_PPCLINK_DETAIL, SCS_M_PPCSTOP_TIME)
// without its window: the texts the route page sends and receives, the loading of
// a direction as page scripts and the two saves, each in one transaction.
//
// Texts of the page (no field may hold a separator; nothing is escaped):
//   route data  "link,link@point,point"  link  = LINK_ID|LINK_LEN|LINK_SEQ
//                                        point = LINK_ID|LINK_SEQ|NUM|LAT|LNG
//   point data  "item,item"  item = LINK_ID|LINK_SEQ|NUM|POINT_TYPE|STOPS|LAT|LNG
//               STOPS = "" or entries joined by "/", entry = SEQ.HOUR.MIN.SEC
//   loadDetail  comma text of LINK_ID|LINK_SEQ|NUM|LAT|LNG|POINT_TYPE|STOPS
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include "core/grid/GridSave.h"
#include "foundation/TypeUnit.h"

namespace PpcRoute {

struct TRouteLink
{
    QString LinkId;
    int LinkLen = 0;
    int LinkSeq = 0;
};
struct TRoutePoint
{
    QString LinkId;
    int LinkSeq = 0;
    int Num = 0;
    QString Lat, Lng;
};
struct TRouteData
{
    QList<TRouteLink> Links;
    QList<TRoutePoint> Points;
    QString PointPart; // the text after "@", handed back to the page's point editor
};
struct TStopEntry
{
    QString Seq, Hour, Min, Sec;
};
struct TPointDetail
{
    QString LinkId;
    int LinkSeq = 0;
    int Num = 0;
    int PointType = 0;
    QList<TStopEntry> Stops;
    QString Lat, Lng;
};

// A field as an integer, 0 when it is not a number.
int IntOr0(const QString &field);
// "B" for "A", "A" for any other direction.
QString OtherDirection(const QString &direction);

// The route data; false (and the reason) for a text without "@" or with more than
// one, or an item short of its fields. An empty part holds no items.
bool ParseRouteData(const QString &text, TRouteData *out, QString *error);
// The point data; false for an item short of its fields or a stop entry that is
// not four fields. An empty text holds no items.
bool ParsePointData(const QString &text, QList<TPointDetail> *out, QString *error);

// The comma text of a list of items: an item holding a blank, a control
// character, a comma or a double quote is enclosed in double quotes with inner
// quotes doubled.
QString CommaText(const QStringList &items);

// The statements of the loading for a database type: the direction's links with
// "Y"/"N" for points in LINK_SEQ order, and its points with their stop entries
// joined in STOP_SEQ order. Both bind :RING_SEL.
QString LinksSql(TDBType type);
QString PointsSql(TDBType type);

// The scripts that load a direction into the page: name "A" or "B" gives its
// links, any other name the points of the direction of its first character.
// False (and the database's reason) when the query fails; `scripts` then holds
// what had been built before.
bool LoadStreamScripts(QSqlDatabase db, TDBType type, const QString &name, QStringList *scripts,
                       QString *error, QSqlError *sqlError = nullptr);

// The saves of what the page sent, parsed (ParseRouteData, ParsePointData) before
// anything is written. Each starts a transaction unless one is open, and rolls it
// back on any failure (the reason and the database's error in the result: a lost
// connection, an unanswered commit, a lock another console held).
// The route as the window read it (SCS_M_PPCLINK, SCS_M_PPCLINK_DETAIL and
// SCS_M_PPCSTOP_TIME, both directions: a save of one takes its links out of the
// other), read with a direction's links: the sets a save compares before it writes
// them (CompareStoredSet), named by direction, link, point and stop entry.
struct TRouteSets
{
    // Links: by direction "A", "B"; points and stop entries the same.
    QHash<QString, QList<QVariantMap>> Links, Points, Stops;
    bool Read = false; // read since the window opened (or since its last save)
};
// Reads them (the window's read); false with the database's error.
bool ReadRouteSets(QSqlDatabase db, TRouteSets *sets, QSqlError *error = nullptr);
// The tables of a route.
enum TRouteTable { rtLinks, rtPoints, rtStops };
// The set of a table in a direction as read.
TStoredSet RouteSet(const TRouteSets &sets, TRouteTable table, const QString &direction);
// `sets`: the route as read. Inside a save of the grid kit (TStaleRowsScope), a link
// or point another console stored, changed or deleted since it was read is named in
// the save's question and nothing is written unless the operator says Yes.
TTransactionResult SaveLinks(QSqlDatabase db, const TRouteData &route, const QString &direction,
                             const TRouteSets &sets);
// The same for the points and stop entries of the direction: a point or stop entry
// another console stored, changed, renumbered or deleted since they were read is
// named in the save's question; No writes none of them. Yes to a point the window
// read that another console deleted stores it again as this window shows it; one it
// renumbered is written over under its number now, with this window's stop entries
// (those under its number as read go), never stored a second time.
TTransactionResult SaveDetails(QSqlDatabase db, const QList<TPointDetail> &points, const QString &direction,
                               const TRouteSets &sets);

// The page scripts of the window.
QString LinkLayerScript(const QString &linkGeoJson);
QString NodeLayerScript(const QString &nodeGeoJson);
QString SidebarScript();
QString LoadShownDirectionScript();
// Marks `direction` ("A" or "B") as the one the page's direction buttons show.
QString ShowDirectionScript(const QString &direction);
QString ShowDetailEditorScript(const QString &pointPart);

} // namespace PpcRoute

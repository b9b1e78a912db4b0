#pragma once
// The data side of the group membership and outline editor, without windows:
// the group register rows, the members of a group and their order (reorder,
// move to another group), the member save with the held outline, the outline
// reset, the ungrouped intersections, and the scripts that hand a stored outline
// to the map page (only ever as parsed and re-written JSON).
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>

#include "core/grid/GridModel.h"
#include "core/grid/StoredRows.h"
#include "core/grid/GridSave.h"
#include "foundation/TypeUnit.h"

namespace SaMembers {

// The members of a group, by INT_SAINDEX then INT_LCNO: {INT_LCNO, INT_NAME, INT_SAINDEX}.
QString MembersSql();
// Intersections whose INT_SANO names no stored group: {INT_LCNO, INT_NAME}.
QList<QVariantList> NotGrouped(QSqlDatabase db, QString *error = nullptr, QSqlError *sqlError = nullptr);

// Drops member record `from` on member record `to` (INT_SAINDEX S onto T): the
// rows between move by one, the dragged row takes T and the target's place; every
// moved row is "M". False (nothing changed) for the same or an unknown record.
bool Reorder(TGridModel &members, int from, int to);

// The order value an intersection gets in `group` when moved there: the largest
// INT_SAINDEX + 1, 0 for a group without members.
int NextIndex(QSqlDatabase db, int group);
// The member row of `record` as the page read it (SCS_M_INTLC by INT_LCNO, the
// columns the page read, named as the member list's number column names it): the
// row a move to another group writes.
TStoredSet MemberRow(const TGridModel &members, int record);
// The numbers of the members of `members` read, but the one of `record`.
QList<int> OtherMembers(const TGridModel &members, int record);
// Moves the intersection of `member` into `group` at NextIndex, once its stored row
// is found as the page read it (CompareStoredSet: inside a save, a row another
// console moved, renamed, renumbered or deleted since is named in the save's
// question, and written only on Yes). Where no row stands under its number, the
// compare looks for it (TStoredSet::FollowWhere) in its group as read among the rows
// the page did not read (`others`:
// the group's other members read), so that one renumbered there is named renumbered
// and, on Yes, moved under the number it stands under now. False when nothing was
// moved: No, or Yes to a row another console deleted (no row is there to move: the
// caller says so, IDS_MemberGone). Runs in the caller's transaction; throws on failure.
bool MoveToGroup(QSqlDatabase db, const TStoredSet &member, int group, const QList<int> &others);

// The map nodes of groups as the page read them (SCS_M_NODE rows {NODE_ID, NODE_SANO}
// by NODE_SANO): of `group`, or of every group for 0. Throws on failure.
using TGroupNodes = QHash<int, QList<QVariantMap>>;
TGroupNodes ReadGroupNodes(QSqlDatabase db, int group);
// The nodes of `group` as a set compared as a set (named "strGroupNodes" and each
// NODE_ID), going with `record` of `model` when given.
TStoredSet GroupNodes(int group, const TGroupNodes &asRead, const TGridModel *model = nullptr, int record = -1);

// One changed group row of the register: "M" renumbers/renames (only its
// SCS_M_SAOPERATE row), "I" inserts number and name, "D" deletes the row and
// clears NODE_SANO of the group's nodes, compared with `nodes` as read, their
// answer shared with the row of `model` (members keep INT_SANO and become ungrouped).
void SaveGroupRow(QSqlDatabase db, const TGridRow &row, const TGroupNodes &nodes, const TGridModel *model);

// The group's stored outline as the member save checks it (SCS_M_SAOPERATE by SA_NO,
// SA_LATLNGS as read), and the stored bytes of `group` as read into it.
std::unique_ptr<TStoredRows> NewOutlineRow();
void ReadOutlineRow(TStoredRows *row, int group, const QVariant &stored);

// Before the member save writes them, the members of `group` it writes (the rows of
// `members` the operator changed) compared with the stored rows as one set, each
// named with its own row (one gone under its number looked for in the group: one
// renumbered there is named renumbered), then the group's members as a set (one
// another console put in the group since is named): a constant number of statements,
// however many members are written. False: No leaves the group's order as it stands.
bool GroupMembersAsRead(QSqlDatabase db, int group, const TGridModel &members);

// The member save of `group`: with `outline` (an outline drawn here), the outline
// (CP949 bytes; an empty text is stored as zero bytes) checked against
// `outlineRow` as read; NODE_SANO of the group cleared once its nodes are found as
// `nodes` holds them read (a set: No leaves them as they stand); then each member row the
// operator changed, written with the group and its order through the grid kit's
// save (a member another console moved, changed or renumbered since it was read is
// named in the one question and written over only on Yes, one renumbered under the
// number it stands under now; one left as it was is not written). An empty order value in
// any row fails the save. Runs in the caller's transaction; throws. Returns the
// rows written.
// A member another console deleted that the operator lets this save go over (Yes) is
// not stored again (the page holds too little of it): its number goes to `gone`.
int SaveMembers(QSqlDatabase db, int group, const TGridModel &members, const TGroupNodes &nodes,
                TStoredRows *outlineRow = nullptr, const QString *outline = nullptr, QList<int> *gone = nullptr);
// SA_LATLNGS of the group set to NULL, once its row is found as the page read it
// (`existed`, `asRead`: the stored value; `name`: SA_NAME as read) or the operator
// lets the reset go over another console's; false when it is left as it stands.
// Where no row stands under the group's number, the compare looks for it among the
// groups of its name the page did not read (`others`: the other groups read), so that a group another
// console renumbered is named renumbered and, on Yes, reset under the number it
// stands under now. Throws.
bool ResetOutline(QSqlDatabase db, int group, bool existed, const QVariant &asRead, const QVariant &name = {},
                  const QList<int> &others = {});
// The stored outline of a group (NULL and empty give ""); *exists false when the
// group has no row.
// `stored`, when given, gets the stored value (NULL kept).
QString StoredOutline(QSqlDatabase db, int group, bool *exists = nullptr, QVariant *stored = nullptr);

// The script that loads a held outline into the page: the text parsed as a JSON
// object and written out again (so nothing of it can run as script), then the
// links of its linkList chosen and coloured. Empty when the text is not a JSON
// object: such an outline is not drawn (it stays stored as it is).
QString OutlineLoadScript(const QString &outline);

// ---------------------------------------------------------------- page scripts
// The editor's map page (html/min.html) gets everything it shows through these
// scripts; every text passes JsStr, every number the C locale.

// One intersection marker of the page: position texts, label, size and corners
// from the main window's legend.
struct TPageMarker
{
    int LcNo = 0;
    QString Lat, Lng;
    QString Name;
    int Radius = 0;
    int Sides = 0;
};

// What the set-up script needs: the data module's settings and the main
// window's legend and marker list.
struct TPageSetup
{
    QString Lat, Lng, Zoom; // initial centre and zoom, as they stand
    QString TileUrl, MapName;
    TMapBounds Bounds; // left out of the script when empty
    QString NodeGeoJson, LinkGeoJson;
    QString MarkerColor; // "#rrggbb" of the communication-error sample
    QList<TPageMarker> Markers; // in the main window's list order
    int AppPort = 12022;
    int ZoomOffset = 6; // smaller of the node and link offsets, plus 2
};

// The outline style of the main window's group legend.
struct TOutlineStyle
{
    QString Color = QStringLiteral("#548cba"); // "#rrggbb"
    int Width = 5;
    double Opacity = 0.8;
};

// The set-up script: the page's initialize, the bounds (only when all four are
// set, else the page could never report its end of loading), the lists and
// layers, the link click handler (a link and its opposite twin together), the
// node layer, the markers, the outline layer, the layer requests and
// window.loadEnd().
QString SetupScript(const TPageSetup &setup);
// Unchooses every link and clears the outline layer.
QString ClearOutlineScript();
// Draws the chosen links as the outline; with sync the page then hands the
// outline text back through window.sync.
QString DrawOutlineScript(const TOutlineStyle &style, bool sync);
// Fits the map to the outline without zooming in further.
QString FitOutlineScript();
// Pans the map to a position (texts that are not numbers give 0).
QString PanToScript(const QString &lat, const QString &lng);

} // namespace SaMembers

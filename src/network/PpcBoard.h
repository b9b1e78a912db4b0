#pragma once
// The priority-signal agencies (SCS_M_INTPPCMANAGER) and the per-intersection
// priority lists (SCS_M_INTPPC) without their windows: columns, searches, the
// rows as loaded and the statement of one changed row. Route and vehicle numbers
// are 0 to 4294967295 and are bound as 64-bit integers; a row's key as loaded is
// its intersection, agency and number (text "lc,agency,number").
#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/grid/GridModel.h"

namespace PpcBoard {

// ---- agencies ----
TGridColumns ManagerColumns();
inline const QStringList ManagerKeys{QStringLiteral("PPC_MANAGER")};
QString ManagerSearchSql();
void LoadManagers(TGridModel &model, QSqlQuery &query);
// Numbers bound as integers (empty as 0), the description as text.
void SaveManagerRow(QSqlDatabase db, const TGridRow &row);

// ---- priority list entries ----
// The comment column's name in the grid: "PPCN_COMMENTS" (priority-signal
// information) or "PPC_COMMENTS" (option board register, where it is required).
TGridColumns EntryColumns(const QString &commentColumn);
inline const QStringList EntryKeys{QStringLiteral("INT_LCNO"), QStringLiteral("PPC_MANAGER"),
                                   QStringLiteral("PPC_NUMBER")};
// Every intersection's entries, or those of :INT_LCNO.
QString EntrySearchSql(bool all);
void LoadEntries(TGridModel &model, QSqlQuery &query, const QString &commentColumn);
void SaveEntryRow(QSqlDatabase db, const TGridRow &row, const QString &commentColumn);

// A number cell as bound: its whole value as a 64-bit integer, 0 when empty or not a number.
qint64 NumberOrZero(const QVariant &value);

} // namespace PpcBoard

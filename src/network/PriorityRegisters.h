#pragma once
// The three master registers of the priority signals without their windows: the
// on-board units of priority vehicles (SCS_M_OBE), the priority intersections
// with the phase serving the priority movement (SCS_M_PPCINT) and the road-side
// units (SCS_M_RSE). Each is one table with one key column; the columns, the
// search, the statements of a changed row and how its "in use" box is bound.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "core/grid/GridModel.h"

namespace PriorityRegisters {

enum class TRegister { Obe, PpcInt, Rse };

struct TRegisterDef
{
    QString Table;
    QString Key;          // the key column
    QStringList Columns;  // saved columns, in table order
    QString OrderBy;
    // USE_YN of a never-touched box: 0 (as an integer) or NULL (the cell unchanged).
    bool UseAsInteger = true;
};

const TRegisterDef &Def(TRegister reg);
TGridColumns Columns(TRegister reg);
QString SearchSql(TRegister reg);
// Statements of one changed row (blanks as in the register's documentation).
QString InsertSql(TRegister reg);
QString UpdateSql(TRegister reg);
QString DeleteSql(TRegister reg);
// The statement of one changed row (throws EGridSaveError): the cells unchanged,
// USE_YN as the register binds it, KEY_VALUE the key as loaded as text.
void SaveRow(TRegister reg, QSqlDatabase db, const TGridRow &row);

// An IPv4 address as the RSE register takes it: four numbers 0 to 255 joined by points.
inline const QString IpPattern =
    QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])){3}");

} // namespace PriorityRegisters

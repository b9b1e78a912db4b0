#pragma once
// The output map and lamp-unit types of a 2010 controller in the TOD plan
// editor, without the window: the output-map grid turned on its side (23 rows
// of SCS_M_INTOUTPED columns by 10 directions), the lamp-unit grid (LSU
// numbers and lamp types of LSU 1..16), loading, the editing rules and the
// save that replaces every row of the intersection.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/grid/GridModel.h"
#include "core/grid/StoredRows.h"
#include "foundation/TypeUnit.h"

namespace TodOutputMap {

inline constexpr int Directions = 10;
inline constexpr int OutputRows = 23;
inline constexpr int LsuCount = 16;

// The stored column of each output-map row 0..22.
const QStringList &RowFields();
// The text keys of the group and item label of each row.
QString GroupLabelKey(int row);
QString ItemLabelKey(int row);
// Whether a row holds an LSU number (4, 6, .. 14) or an output kind (5, 7, .. 15).
bool IsLsuNumberRow(int row);
bool IsOutputKindRow(int row);
// Rows 0..2 are check boxes (1 "Y", 0 "N").
bool IsCheckRow(int row);
// The value list of a row's cells: the location 0..3 (row 3), the output kind
// 0 "안함", 1 "P1", 2 "P2" (rows 5, 7, .. 15), the ring 0 "A", 1 "B" (rows 18,
// 19); empty for the other rows.
QList<TGridItem> CellItems(int row);
// The text a data cell shows: "Y"/"N" for check rows, the item text of list
// rows (nothing for a value outside the list), the number otherwise.
QString CellText(int row, const QVariant &value);
// The range of a cell's editor {min, max}: LSU numbers 0..16 (1..16 when the
// output kind below is not 0), kinds 0..2, flags 0..1, location 0..3, phase
// 0..8, ring 0..1, solid and flash 0..9, extension 0..15.
QPair<int, int> CellRange(const TGridModel &model, int row, int direction);
// The bound of a data cell as a number column: the row's group and item label
// as caption, CellRange as range. A value it does not fit (TGridColumn::Fits) is
// refused with its text (core/grid/GridBounds.h).
TGridColumn CellColumn(const TGridModel &model, int row, int direction);
// The first data cell whose value lies past its cell's range (CellColumn),
// however it got there: false when every cell fits.
bool FirstCellBreach(const TGridModel &outputs, int *row, int *direction);
// The first LSU (1 to 16) whose lamp type (row 1 of the lamp-unit grid) is
// neither empty nor 0 (three-colour) or 1 (four-colour): the bit the controller
// keeps per LSU. 0 when every type fits; *text is then left alone, else it holds
// the refusal ("<item label> <n>: ...").
int FirstLampTypeBreach(const TGridModel &lsuTypes, QString *text);
// Stores an operator's edit of a data cell (typed or pasted): a whole number
// within CellRange, or an empty value (the minimum when that is above 0). A
// value past the range, signed below it or not a number is refused and the
// cell stays as it was. Returns whether the value was taken.
bool EditCell(TGridModel *outputs, int row, int direction, const QVariant &value);

// Columns MainLabel, SubLabel, Column1..Column10 (no row state).
TGridColumns OutputMapColumns();
// Columns MainLabel, SubLabel, INT_LSU01SIG..INT_LSU16SIG.
TGridColumns LsuTypeColumns();
// 23 rows with their labels in the current language, data cells empty.
void InitOutputMapGrid(TGridModel *model);
// 2 rows: the LSU numbers "1".."16", then the empty lamp types.
void InitLsuTypeGrid(TGridModel *model);

// Whether the TOD plan editor shows the page: a controller type other than the
// 2004 controller's, on an intersection that is not virtual.
bool HasOutputMap(TLcTypeEx type, bool isVirtual);

// The output map's stored rows as read, which its save checks and writes: one a
// direction (SCS_M_INTOUTPED by INT_LCNO and INT_OUTDIR, named by the direction's
// caption) and the lamp-unit row (SCS_M_INTLSU by INT_LCNO).
struct TOutputMapStored
{
    std::unique_ptr<TStoredRows> Directions;
    std::unique_ptr<TStoredRows> Lamps;
};
TOutputMapStored NewOutputMapStored();

// Loads both grids of an intersection, and into `stored` (when given) the rows as
// read, each of the ten directions and the lamp-unit row whether stored or not.
// Directions outside 1..10 are skipped; NULL reads as 0. False and *error when a
// query fails (the grids and `stored` stay as they were).
bool LoadOutputMap(QSqlDatabase db, TGridModel *outputs, TGridModel *lsuTypes, int lcNo, QString *error = nullptr,
                   QSqlError *sqlError = nullptr, TOutputMapStored *stored = nullptr);

// A choice of output kind (P1 or P2) in an output-kind row makes an empty or 0
// LSU number above it 1.
void OutputKindChosen(TGridModel *outputs, int row, int direction);

struct TOutputMapSaveResult
{
    bool Ok = true;
    QString Error;
    QSqlError DbError; // the database's error that ended the save (a lost connection)
};
// Writes the rows the grids show otherwise than read (`stored`, LoadOutputMap's;
// empty cells as 0): a direction or the lamp-unit row changed here, and each one
// not stored when read (so that the intersection holds ten direction rows and one
// lamp-unit row after a save); a row left as read is not written. Each goes
// through the grid kit's check: a row another console changed or deleted since it
// was read is named in the save's question, not written over. In one transaction
// (joined when one is open); rolled back on failure.
TOutputMapSaveResult SaveOutputMap(QSqlDatabase db, const TGridModel &outputs, const TGridModel &lsuTypes, int lcNo,
                                   const TOutputMapStored &stored);
// After a save that left rows out: their values, as this console has them, back in
// the grids over the reload. True when there were any.
bool ShowKept(const TOutputMapStored &stored, TGridModel *outputs, TGridModel *lsuTypes);

} // namespace TodOutputMap

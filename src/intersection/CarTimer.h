#pragma once
// The countdown timer settings of the intersections of a group (SCS_M_CARTIMER)
// without their window: for each of the 16 displays a straight and a left-turn
// state byte, of which the editor shows and writes the four flags isEnable,
// isWireless, isPowerOff and isSpecial (bits 0 to 3; bits 4 to 7 are written 0).
// One grid record per intersection: INT_SANO, INT_LCNO, then eight check cells
// per display ("<display>_1" to "_4" the straight flags, "_5" to "_8" the
// left-turn flags, each in the order above) and the hidden DB flag (1 when the
// intersection has a stored row).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "centrelink/ControllerFields.h"
#include "core/grid/GridModel.h"
#include "foundation/TypeUnit.h"

namespace CarTimer {

// The 16 displays in stored order: NN EE SS WW NE SE SW EW R1 .. R8.
const QStringList &Displays();
// The 32 byte columns: the 16 straight ones, then NNL .. R8L.
const QStringList &ByteColumns();
// The bit-field indexes of the four flags, in line order.
inline constexpr int FlagIndexes[4] = {CarTimerEnableIndex, CarTimerWirelessIndex, CarTimerPowerOffIndex,
                                       CarTimerSpecialIndex};
// The check cell of a display and line (1 to 8).
QString CellName(const QString &display, int line);

// The label cells of a record: the direction cells "DIR_1" (straight, lines 1
// to 4) and "DIR_2" (left turn, lines 5 to 8), and the item cells "ITEM_1" to
// "ITEM_8", one per line. Read only; their texts are never stored.
QString DirCell(int half);   // 1 straight, 2 left turn
QString ItemCell(int line);  // 1 to 8
// The texts of the label cells: "STRAIGHT", "LEFT-TURN"; the four flag names.
QString DirText(int half);
QString ItemText(int line);
// The display slot of a display's band (0 to 15 in stored order): after the
// group, intersection, direction and item slots.
inline int DisplaySlot(int display) { return 4 + display; }

// The grid: one record over eight lines; the group and intersection cells eight
// lines high, then the direction, item and the 16 display bands.
TGridColumns Columns();

// Painting of a cell: the direction cells are filled with the selection
// colour, the item cells with the label colour, the others with the content
// colour; every cell is framed left and right, and on top and bottom where it
// starts or ends a half (straight lines 1 to 4, left turn 5 to 8), so that
// each intersection's block and each band's two halves read as units; the
// block's own top and bottom edges are drawn two pixels wide.
enum class TCellKind { Direction, Item, Other };
enum class TCellFill { Selection, Label, Content };
struct TCellPaint
{
    TCellFill Fill = TCellFill::Content;
    bool Left = true, Top = false, Right = true, Bottom = false;
    int TopWidth = 0, BottomWidth = 0; // 0 when that border is not drawn
};
TCellKind CellKind(const QString &column);
// `line` is the cell's first line (0 to 7), `lines` its height.
TCellPaint CellPaint(TCellKind kind, int line, int lines);
// The search: every intersection of ":INT_SANO" (or of all groups) with its
// stored bytes and DB.
QString SearchSql(bool all);
void LoadRows(TGridModel &model, QSqlQuery &query);
// The byte of a display's half (left: lines 5 to 8) from its four cells.
quint8 BuildByte(const TGridRow &row, const QString &display, bool left);
// The state of a record after an edit: "I" while it has no stored row, else the
// usual rule ("" and "I" -> "I", "N" and "M" -> "M", "D" stays).
QString StateAfterEdit(const QString &state, bool stored);
// The statement of one changed record (throws EGridSaveError). The left-turn south
// column SSL is named as the database type accepts it.
void SaveRow(QSqlDatabase db, TDBType dbType, const TGridRow &row);

} // namespace CarTimer

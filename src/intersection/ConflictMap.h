#pragma once
// The conflict matrix of a 2010 controller (SCS_M_INTCONFLICT): the numbering of
// the 32 load-switch outputs per lamp type, which pairs are edited and stored
// (the upper triangle; for four lamps without the "-" outputs), loading, and
// saving the pairs an operator changed, each checked against its stored row as
// read.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

#include "foundation/TypeUnit.h"

class TGridModel;

namespace Conflict {

inline constexpr int Outputs = 32;
using TMatrix = std::array<std::array<int, Outputs>, Outputs>; // [base][compared], 0 or 1
// Which pairs held a stored row when the matrix was read.
using TPlaces = std::array<std::array<bool, Outputs>, Outputs>;

// "LSU #k" of output n, and its label ("G1"/"G2"; "PG", "A", "G", "-").
QString LsuLabel(TLcTypeEx type, int n);
QString OutputLabel(TLcTypeEx type, int n);
// A four-lamp output with remainder 3 has no conflicts.
bool Excluded(TLcTypeEx type, int n);
// Whether the pair (base y, compared x) is edited and stored.
bool Stored(TLcTypeEx type, int y, int x);
bool HasMap(TLcTypeEx type);
// The caption of the k-th LSU band over the compared outputs (k from 0 to 7):
// "LSU #k+1", for three lamps the two halves "LSU #2k+1" and "LSU #2k+2".
QString LsuBandCaption(TLcTypeEx type, int k);
// The style a cell of the grid takes (row: base output y; column: 0 to 2 the
// labels, 3 + x the compared output x): "stlSelection" for the first label
// column, "stlEven" for the other two, "stlReadOnly" where the pair is not
// edited, "stlEOP" for a pair holding 1, else "".
QString CellStyle(TLcTypeEx type, int y, int column, int value);
// The same with the grid's focus: the focused cell of an output column is
// "white"; a pair holding 1 keeps "stlEOP" and a read-only cell "stlReadOnly";
// the other cells of the focused output column and of the focused row take
// "stlSelection". The label columns keep their own styles.
QString CellStyle(TLcTypeEx type, int y, int column, int value, int focusedRow, int focusedColumn);
// The two halves of the k-th LSU band of a three-lamp controller ("LSU #2k+1",
// "LSU #2k+2"); empty for other types.
QStringList LsuBandHalves(TLcTypeEx type, int k);

// The grid column of compared output x ("Column1" to "Column32").
QString CellColumn(int x);

// The stored matrix, and into `stored` (when given) the pairs that held a row;
// pairs outside 0 to 31 (or not stored by the rule) are skipped, and go to
// `others` (when given) as read, by column. False with *error when the query
// fails.
bool Load(QSqlDatabase db, int lcNo, TLcTypeEx type, TMatrix *matrix, QSqlError *error = nullptr,
          TPlaces *stored = nullptr, QList<QVariantMap> *others = nullptr);

// What the save that makes the matrix whole read: the pairs that held a row, the
// rows of no pair (Load's `others`), the pairs the save writes itself (left to
// SaveRow), and how the question names a row and which grid row shares its answer.
struct TWhole
{
    TPlaces Stored{};
    QList<QVariantMap> Others;
    TPlaces Own{};
    QString Name;
    const TGridModel *Model = nullptr;
    int Record = -1;
};
// Makes the stored matrix whole: each pair of the type that held no row when read
// and that the save does not write itself gets one with 0, and the rows of no pair
// (on or below the diagonal, outside 0 to 31, a four-lamp "-" output; a 2004
// controller: every row) are deleted. Both are compared first with what was read
// (CompareStoredSet): a row of no pair another console changed, deleted or added,
// or a row another console stored in a place that held none, is named by the save;
// on No nothing is written. Returns the rows added. Throws EGridSaveError; the
// caller holds the transaction.
int Complete(QSqlDatabase db, TDBType dbType, int lcNo, TLcTypeEx type, const TWhole &read);
// Writes the pairs of base output y whose value `now` (by compared output) differs
// from the value read, each alone: inside a grid save of the grid row of y, each is
// first checked against its stored row as read (the value read in the row's
// CellColumn where a row was stored), so that a pair another console changed or
// deleted since is named by the save and not written over. Returns the pairs
// written. Throws EGridSaveError; the caller holds the transaction.
int SaveRow(QSqlDatabase db, TDBType dbType, int lcNo, TLcTypeEx type, int y, const QList<int> &now,
            const TMatrix &read, const TPlaces &stored);

} // namespace Conflict

#pragma once
// The ring signal maps of the TOD plan editor without their window: the ring
// grid's columns, loading of one ring, the lamp codes by controller type, the
// editing rules and ring commands, the consistency checks run before a save
// and the save itself with the write-back of each phase's minimum split,
// maximum split and yellow time.
//
// A ring is a TGridModel of 32 records, record r holding step r + 1. Steps
// keep their numbers and keys for good: the commands that move steps (insert,
// delete, clone, paste) move contents only, and every record whose contents
// change takes the row-state rule (I without a key, M with one).
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/grid/GridModel.h"
#include "core/grid/StoredRows.h"
#include "foundation/TypeUnit.h"

namespace TodSignalMap {

inline constexpr int StepCount = 32;

// The sixteen lamp columns in grid order: INT_VEH1, INT_PED1 .. INT_VEH8, INT_PED8.
const QStringList &LampColumns();
// Whether a column is a lamp column; *vehicle tells a vehicle (INT_VEHn) from a pedestrian one.
bool IsLampColumn(const QString &name, bool *vehicle = nullptr);
// Step (required, read only), the sixteen lamps, MIN, MAX, EOP; then KeyValue and State.
TGridColumns RingColumns();
// 32 empty steps numbered 1..32, state "N", no key.
void InitRingGrid(TGridModel *model);

// The cell text of a stored code: upper-case hexadecimal, at least two digits.
QString CodeText(int value);
// The stored value of a cell text for a controller type (an empty cell is "00";
// a text that is no code of the type gives 0).
int CellCode(const QString &text, TLcTypeEx type, bool vehicle);

// Loads one ring (1 = A, 2 = B) of an intersection and plan class into a
// prepared grid. Stored steps outside 1..32 are skipped; NULL codes read as 0.
// Returns the steps placed; -1 and *error on a failed query (the grid keeps 32 empty steps).
int LoadRing(QSqlDatabase db, TGridModel *model, int lcNo, int planClass, int ring, QString *error = nullptr,
             QSqlError *sqlError = nullptr);

// MIN and MAX exclude each other within a step: MIN is editable while MAX is
// not above 0 and the other way round. Lamp cells are always editable, the
// step and hidden columns never.
bool RingCellEditable(const TGridModel &model, int rec, int col);

// How a lamp cell is painted by its value (the decimal number its text reads,
// "10" reads 10): lpOff paints the text in the read-only colour, the others the
// background; lpNone keeps the row's colours. A three-lamp cell with two
// non-zero digits takes the colour of its right-hand digit.
enum TLampPaint { lpNone, lpOff, lpGreen, lpAmber, lpRose };
TLampPaint LampPaint(const QString &text, TLcTypeEx type, bool vehicle);

// ---------------------------------------------------------------- cells by controller type

// The codes a four-lamp lamp cell offers (2004 and four-lamp 2010): vehicle
// "00", "01", "02", "03", "04", "08", "10", "20", "30", "40", "80";
// pedestrian "00", "10", "20", "30". Three-lamp and unknown types have no list.
QStringList LampCodeList(TLcTypeEx type, bool vehicle);
// Whether a typed or pasted lamp text is a code of the type: the list of a
// four-lamp type; two characters of "0123458" on a three-lamp 2010 controller
// (one such character is taken as its two-digit form, "5" as "05"); digits
// for an unknown type. An empty text clears the cell. *stored: the text kept.
bool LampTextAllowed(const QString &text, TLcTypeEx type, bool vehicle, QString *stored = nullptr);
// The message that refuses a lamp text ("유효값 : " and the codes).
QString LampRefusedMessage(TLcTypeEx type, bool vehicle);
// Captions and value lists of the ring columns for a controller type: bands
// "LSU1".."LSU8" over "V" and "P" with the four-lamp lists (2004, four-lamp
// 2010); one band "LSU" over "1".."16" without lists (three-lamp 2010);
// lctNone changes nothing.
void SetupRingColumns(TGridModel *model, TLcTypeEx type);

struct TCellCheck
{
    bool Ok = true;
    QString Message;
};
// Whether a value may go into a ring cell: lamp texts as LampTextAllowed, MIN
// 0..99 and MAX 0..240 as whole numbers, and never MIN and MAX both above 0 on
// one step (`otherMinMax` is the step's other value of the two).
TCellCheck CheckRingValue(const TGridModel &model, int col, const QVariant &value, TLcTypeEx type,
                          const QVariant &otherMinMax);
// An operator's typed value: checked (CheckRingValue), stored (a three-lamp
// "5" as "05") and the step marked; refused values change nothing.
TCellCheck EditRingCell(TGridModel *model, int rec, int col, const QVariant &value, TLcTypeEx type);
// A paste into a ring with the checks of typed values: every field is checked
// first (the kit's PastedFieldFits for the columns' bounds and lists, the lamp
// codes and the MIN/MAX rule of the type); one refused field refuses the whole
// paste with its message and nothing changes. Returns the records changed.
int PasteChecked(TGridModel *model, int rec, int col, const QString &text, TLcTypeEx type, QString *refused);
// The footer sums of a ring: the MIN and the MAX column.
int ColumnSum(const TGridModel &model, const QString &column);
// Whether a footer sum is drawn bold white on red (128 and above).
inline bool FooterAlarm(int sum)
{
    return sum >= 128;
}

// ---------------------------------------------------------------- commands

struct TCommandResult
{
    bool Ok = true;
    QString Message; // why a command was refused
};

// Whether a step holds anything (a lamp text, MIN, MAX or EOP other than empty/0).
bool StepHoldsAnything(const TGridModel &model, int rec);
// Inserts an empty step at `rec`: the contents of rec..30 move one step down.
// Refused with a message when step 32 holds anything.
TCommandResult InsertStep(TGridModel *model, int rec);
// Removes the step at `rec`: the contents of the following steps move one up;
// step 32 becomes empty ("D" when it is stored, unchanged when it is not).
void DeleteStep(TGridModel *model, int rec);
// Empties the contents of the given records and marks them.
void ClearSteps(TGridModel *model, const QList<int> &records);
// Copies lamp codes, MIN, MAX and EOP of every step of `source` into `target`;
// the target's changed records are marked, their keys kept.
void CloneRing(const TGridModel &source, TGridModel *target);
// The text the fill command puts into empty lamp cells: no code, so the save
// writes those cells as 0.
inline QString FillText()
{
    return QStringLiteral("R");
}
// Every empty lamp cell of every step gets `text`; then all 32 steps are marked.
void FillEmptyCells(TGridModel *model, const QString &text = FillText());
// The text of a block of cells (tab between cells, CR LF between rows).
QString CopyText(const TGridModel &model, const QList<int> &records, const QList<int> &columns);
// Empties the given cells (contents columns only) and marks their records.
void CutCells(TGridModel *model, const QList<int> &records, const QList<int> &columns);

// ---------------------------------------------------------------- checks

// The first changed step (state not "N") with an empty required cell, -1 when none.
int CheckRingRequired(const TGridModel &model);
// Every cell of the changed steps by the rule of typed values (CheckRingValue:
// lamp codes of the type, MIN and MAX in range and not both above 0), whatever
// put the value there; the first refusal with its step and column.
TCellCheck CheckRingValues(const TGridModel &model, TLcTypeEx type, int *rec, int *col);

struct TPairSums
{
    int Min[4] = {0, 0, 0, 0};
    int Max[4] = {0, 0, 0, 0};
};
// MIN and MAX sums of the phase pairs 1-2, 3-4, 5-6, 7-8 of one ring, every
// step counted whatever its state; steps after the eighth EOP are not summed.
TPairSums SumPhasePairSplits(const TGridModel &model);
// The warning lines of differing pair sums (IDS_365 then IDS_366 per pair);
// empty when the rings agree.
QStringList RingMinMaxLines(const TGridModel &ringA, const TGridModel &ringB);

// One phase of a ring: the 0-based record of its end-of-phase step, its minimum
// split (MIN of the other steps), maximum split (that plus their MAX) and yellow
// (MIN + MAX of the end-of-phase step).
struct TRingPhase
{
    int Row = -1;
    int MinSplit = 0;
    int MaxSplit = 0;
    int Yellow = 0;
};
// The phases of a ring from the top, deleted steps left out; steps after the
// last EOP belong to no phase.
QList<TRingPhase> BuildRingPhaseList(const TGridModel &model);
// Whether the end-of-phase rows of both rings agree.
bool RingEopMatch(const QList<TRingPhase> &a, const QList<TRingPhase> &b);
// The phase rows stored for one ring; -1 and *error when the query fails.
int PhaseRowCount(QSqlDatabase db, int lcNo, int planClass, int ring, QString *error = nullptr);

// The messages of the save's warnings: empty when the check passes. Each ends
// with the continue question (IDS_382), lines joined with CR LF.
QString CheckRingMinMax(const TGridModel &ringA, const TGridModel &ringB);
QString CheckRingEOP(const QList<TRingPhase> &a, const QList<TRingPhase> &b);
// Ring A's message when its count differs, else ring B's; a failed count query passes.
QString CheckPhaseCount(QSqlDatabase db, int lcNo, int planClass, const QList<TRingPhase> &a,
                        const QList<TRingPhase> &b);

// ---------------------------------------------------------------- save

// The phase rows of the plan class as read with the rings (SCS_M_INTPHASE by
// intersection, plan class, ring and phase; minimum split, maximum split and yellow),
// named in the save's question by the phase page, the ring and the phase. False and
// *error when the read fails (`stored` unchanged then).
std::unique_ptr<TStoredRows> NewStoredPhases();
bool ReadStoredPhases(QSqlDatabase db, TStoredRows *stored, int lcNo, int planClass, QSqlError *error = nullptr);
// Hands the phases the rings make (phase k = k-th entry of its ring) to the phase
// rows as read: a row whose minimum split, maximum split or yellow differ is marked
// to be written; a phase row that was not read is not created. Returns the rows marked.
int TakePhaseSplitsFromRings(TStoredRows &phases, int lcNo, int planClass, const QList<TRingPhase> &a,
                             const QList<TRingPhase> &b);

struct TSignalMapSaveResult
{
    bool Ok = true;
    int Count = 0; // steps written
    int Phases = 0; // phase rows written
    bool Kept = false; // the operator kept a row of the set unsaved: nothing of it was written
    QString Error;
    QSqlError DbError; // the database's error that ended the save (a lost connection)
};
// The steps as stored when the rings were read (SCS_M_INTSIGMAP by intersection,
// plan class, ring and step, each of the 32 steps of both rings whether stored or
// not; named by the page, the ring and the step), which the save checks and writes.
std::unique_ptr<TStoredRows> NewStoredSteps();
void ReadStoredSteps(TStoredRows *stored, int lcNo, int planClass, const TGridModel &ringA, const TGridModel &ringB);

// The save after the checks, in one transaction (joined when one is open): of the
// steps the operator changed, those whose contents differ from the steps as read
// (`stored`) are written, and of the phase rows as read (`phases`) those whose
// splits or yellow differ from what the rings now make, each through the grid kit's
// check (a step or phase row another console changed or deleted since it was read
// is named in the save's question, not written over). The steps and phases are one
// set: when the operator keeps any row of it unsaved (No), nothing of it is written
// (Kept). Rolled back on any failure; the rings are unchanged.
TSignalMapSaveResult SaveSignalMaps(QSqlDatabase db, const TGridModel &ringA, const TGridModel &ringB, int lcNo,
                                    int planClass, TLcTypeEx type, TStoredRows &stored, TStoredRows &phases);

// ---------------------------------------------------------------- export

// Writes both rings into one workbook with exactly the sheets `sheetA` and
// `sheetB` (32 steps each under the band and column captions). False and
// *error when it cannot be written.
bool WriteRingWorkbook(const QString &path, const TGridModel &ringA, const TGridModel &ringB, const QString &sheetA,
                       const QString &sheetB, QString *error = nullptr);

// One ring as a workbook of one sheet (the temporary file of each ring).
bool WriteRingFile(const QString &path, const TGridModel &ring, QString *error = nullptr);

} // namespace TodSignalMap

// The signal-step code table: the thirteen codes a lamp cell can take, what
// each does by controller type, and writing a chosen code into ring cells.
namespace TodStepCode {

// Text table of the code table window.
inline const QString TextTable = QStringLiteral("TfrmSignalStepCodeIndex");

// The codes in table order: 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x10,
// 0x20, 0x30, 0x40, 0x50, 0x80.
const QList<int> &Codes();
// The cell text of a code ("10" for 0x10).
QString CodeCellText(int code);
// Whether a code can be chosen for a controller type (0x05 and 0x50 not on
// four-lamp controllers).
bool CodeEnabled(int code, TLcTypeEx type);
// The text keys of the vehicle and pedestrian description of a code ("" for an
// empty cell) for a controller type; lctNone has none.
QString VehicleTextKey(int code, TLcTypeEx type);
QString PedestrianTextKey(int code, TLcTypeEx type);

// Writes a code into the selected cells of a ring: four-lamp vehicle cells take
// every code but "05" and "50", four-lamp pedestrian cells only "00", "10",
// "20", "30", three-lamp cells every code, other columns nothing; every
// selected record is marked by the row-state rule. Returns the cells written.
int ApplyCode(TGridModel *ring, const QList<int> &records, const QList<int> &columns, int code, TLcTypeEx type);

} // namespace TodStepCode

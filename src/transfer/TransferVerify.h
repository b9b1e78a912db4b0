#pragma once
// Verification of the controller database window without a window: the centre
// copy of a kind beside the controller copy, compared the way the window shows
// them (rows by position, label pairs, holidays by date, countdown-timer cells),
// and which rows, labels, holidays or cells differ. The window reads its grids and
// labels into these tables and sets the marks; VerifyBlocks builds the same tables
// from the two blocks with the window's own row builders.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/TypeUnit.h"
#include "transfer/TransferWindowRules.h"

// The cell texts of a grid, row by row (a row may be shorter than the grid: the
// missing cells read as empty).
using TCellTable = QList<QStringList>;

// CompareGrid: every row of the centre table against the row of the same position
// of the controller table, every column but the compare column.
struct TGridCompare
{
    bool Match = true;
    QList<int> CentreMarks;   // per centre row: 1 differs, 0 equal
    QList<int> DifferingRows; // the rows marked 1 in both grids
};
TGridCompare CompareGrid(const TCellTable &centre, const TCellTable &controller, int columnCount,
                         int compareColumn);

// A label pair of the flash map or the weekly plan. A pair is skipped when either
// label does not exist or the centre label is hidden.
struct TLabelPair
{
    QString Centre;
    QString Controller;
    bool Exists = true;
    bool CentreHidden = false;
};
// The pairs (numbered from 1) whose texts differ.
QList<int> CompareLabelPairs(const QList<TLabelPair> &pairs);
// The names of flash-map pair i (1..34): vehicle outputs for odd i, pedestrian
// outputs for even i up to 32, the flash time (33) and the vehicle-lamp use (34).
QStringList FlashMapLabelNames(int i);

// One holiday column: month and day captions and the day-plan number.
struct THolidayEntry
{
    QString Month;
    QString Day;
    QString Plan;
};
// One pass: every holiday of `first` with a date is looked up by date in `other`
// (the first equal date); it matches when found with the same plan. Positions
// (1..) that do not match are added to marks; match is cleared by any.
void CompareHolidayColumns(const QList<THolidayEntry> &first, const QList<THolidayEntry> &other,
                           QList<int> &marks, bool &match);
struct THolidayCompare
{
    bool Match = true;
    QList<int> Marked; // positions marked in both grids, ascending
};
// Both passes: centre against controller, then controller against centre.
THolidayCompare CompareHolidays(const QList<THolidayEntry> &centre, const QList<THolidayEntry> &controller);

// The countdown-timer cells (columns 2 .. last, read as integers, 0 when empty);
// nothing is compared when the row counts differ.
struct TCarTimerCompare
{
    bool Compared = false;
    bool Match = true;
    QList<int> Chk; // entry r x 16 + c - 2: 1 differs, 0 equal
    QList<int> Differing() const;
};
TCarTimerCompare CompareCarTimer(const TCellTable &centre, const TCellTable &controller, int columnCount);

// ---------------------------------------------------------------------------
// The kinds
// ---------------------------------------------------------------------------

enum TVerifyKind : int {
    vkStartup = 0,
    vkSignalMap,
    vkFlashMap,
    vkDetector,
    vkSpillBack,
    vkDayPlan,
    vkWeekPlan,
    vkHoliday,
    vkReservation,
    vkInOutPed,
    vkConflictMap,
    vkVMSMsg,
    vkVMSSchd,
    vkCarTimer
};

// A grid pair of a kind: the suffix after "gtvH"/"gtvL", its column count with the
// compare column, and that column.
struct TVerifyGrid
{
    QString Pair;
    int Columns = 0;
    int CompareColumn = -1;
};

struct TVerifyResult
{
    bool Compared = true; // false: the countdown-timer grids differ in row count
    bool Match = true;
    QList<QList<int>> Rows; // per grid pair of the kind, the differing rows
    QList<int> Labels;      // differing label pairs (1..)
    QList<int> Holidays;    // holiday positions marked (1..)
    QList<int> Cells;       // countdown-timer entries marked
};

// What the window needs of a kind: its action and button, the texts of the all-run
// row and the two messages, its grid pairs (none for the label, holiday and
// countdown-timer kinds, which are compared their own way), the tables its grids
// show for a block, and its own comparison where it has one.
struct TVerifySpec
{
    TVerifyKind Kind;
    TTransferTab Tab;
    QString Action;
    QString Button;
    QString RowCaption;
    QString Mismatch;
    QString Match;
    QList<TVerifyGrid> Grids;
    // The tables of a block, one per grid pair (map: the signal-map plan class,
    // plan: the day plan); null for the label and holiday kinds.
    QList<TCellTable> (*Tables)(const QByteArray &block, TLcTypeEx type, int map, int plan) = nullptr;
    // A comparison of the kind's own; null: its grid pairs row by row (CompareGrid).
    TVerifyResult (*Compare)(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller,
                             TLcTypeEx type) = nullptr;
};
const QList<TVerifySpec> &VerifyKinds();
const TVerifySpec &VerifyKindSpec(TVerifyKind kind);


// The tables a kind's grids show for a block (centre and controller side alike),
// built with the window's row builders; map is the signal-map plan class (1..),
// plan the day plan (1..10).
QList<TCellTable> VerifyTables(TVerifyKind kind, const QByteArray &block, TLcTypeEx type, int map = 1,
                               int plan = 1);
QList<TLabelPair> VerifyLabelPairs(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller,
                                   TLcTypeEx type);
QList<THolidayEntry> HolidayEntriesOf(const QByteArray &block);

// The comparison of a kind from its two blocks, as the window marks it.
TVerifyResult VerifyBlocks(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller,
                           TLcTypeEx type, int map = 1, int plan = 1);

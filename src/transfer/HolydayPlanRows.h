#pragma once
// The holiday (special-day) plans of every registered group as the holiday
// all-download dialog shows them, without windows: the search, the row writer
// of its save, the one row format of its copy and paste, the controllers of the
// ticked groups and the download of the holiday plan to each of them.
//
// A group row holds 32 entries of three cells (month, day, day-plan number) in
// visible positions 6 to 101: entry k at 6 + 3 (k - 1), 7 + 3 (k - 1), 8 + 3 (k - 1).
// The controller's holiday block holds entries 1 to 30 only, so a save with
// entry 31 or 32 filled is refused.
#include <QList>
#include <QMap>
#include <QSet>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "core/grid/StoredRows.h"
#include "foundation/TypeUnit.h"

namespace HolidayPlan {

constexpr int EntryCount = 32;
constexpr int ControllerEntries = 30; // entries the controller's block holds
constexpr int CellCount = 3 * EntryCount;
constexpr int FirstEntryPos = 6;               // visible position of month 1
constexpr int LastEntryPos = FirstEntryPos + CellCount - 1; // 101
// The copied row: 202 tab-separated fields, the last 96 of which are the entry
// cells. A paste takes 201 or 202 fields and fills the 96 entry cells from the
// last 96 fields.
constexpr int CopyFieldCount = 202;

struct TGroupRow
{
    bool Tick = false;
    int SaNo = 0;
    QString SaName;
    QStringList Cells; // the 96 entry cells as shown (empty text = no value)
    int KeyValue = 0;  // SA_NO as loaded
    QChar State = QLatin1Char('N');
    QSet<int> Stored;  // the entries read from a stored row
    TGroupRow() { Cells = QStringList(QList<QString>(CellCount)); }
};

// Visible position of the month, day or plan cell (part 0, 1, 2) of entry k (1..32).
constexpr int CellPos(int k, int part) { return FirstEntryPos + 3 * (k - 1) + part; }

// Search: every group with SA_REGFLAG = 1 by number, and the stored entries 1 to 32
// of each (rows outside 1..32 have no cell and are skipped). False with *error on
// a database error.
bool LoadGroups(const QSqlDatabase &db, QList<TGroupRow> *rows, QString *error);

// The number of a cell text: empty or not a number counts 0.
int CellNumber(const QString &text);

// The first entry of 31..32 that holds a non-zero cell, 0 when none.
int FirstEntryBeyondController(const QStringList &cells);

// The entries of the groups as read, which the save checks and writes: one stored
// row an entry (SCS_M_SAHPLAN by SA_NO and SA_HPLANINDEX), entries 1..32 of each
// group whether stored or not, named by the group number and the entry.
std::unique_ptr<TStoredRows> NewEntryRows();
void ReadEntries(TStoredRows *entries, const QList<TGroupRow> &rows);
// The entries of group `saNo` as its 96 cells show them now: an entry whose three
// numbers are all 0 is not to be stored (a stored one is deleted), any other under
// its own entry number. False when the group was not read.
bool TakeGroupCells(TStoredRows *entries, int saNo, const QStringList &cells);
// Writes the entries whose numbers differ from those read (TakeGroupCells), inside
// the caller's transaction, each through the grid kit's check: an entry another
// console changed or deleted since it was read, or one of a group another console
// deleted, is named in the save's question and not written over; an entry not
// changed here is not written. Throws (EGridSaveError) on a database error;
// returns the entries written.
int WriteEntries(QSqlDatabase db, const TStoredRows &entries);
// After a save that left entries out: each group's cells with those entries as
// this console has them (from `cells`, the group's cells over the reload).
QMap<int, QStringList> KeptCells(const TStoredRows &entries, const QMap<int, QStringList> &cells);

// The copied text of a row, and the paste of a text into cells: true (cells
// replaced) only for 201 or 202 tab-separated fields.
QString CopyRowText(const TGroupRow &row);
bool PasteRowText(const QString &text, QStringList *cells);

// The controllers of the given groups ordered by INT_SAINDEX, INT_LCNO, the
// numbers bound as parameters. False with *error on a database error (a lost
// connection's included).
bool LoadControllers(const QSqlDatabase &db, const QList<int> &groups, QList<QPair<int, QString>> *controllers,
                     QSqlError *error);

// The one-frame array of a controller's holiday download: no request data, reply
// of exactly 3 bytes (type, opcode, status) after a 2-byte head.
TCtrlDataArray DownloadFrames();

// A text of the dialog's language table in the interface language.
QString Text(const char *key);
// The labels of a group's three lines: month, day and plan number.
QStringList RowLabels();

// Status lines of a run.
QString ProgressText(int lcNo, const QString &name, int failures, int total);
QString EndText(bool cancelled, int failures, int total);
// The caption of a run: the transfer window's holiday plan download.
QString RunCaption();

// One controller's exchange (request 164, reply 165) on the control endpoint,
// waited for while serving events (10 ms sleeps); true only when the exchange and
// its frame ended with 99996. A controller type the database did not give sends
// nothing: false, with the failure in *lookupError.
bool DownloadOne(const QString &caption, int lcNo, QSqlError *lookupError = nullptr);

struct TRunResult
{
    int Requests = 0;
    int Failures = 0;
    int Total = 0;
    bool Cancelled = false;
    QSqlError LookupError; // the first look-up that kept a controller's download back
};

// The download of every controller in order while cancelled() stays false; after
// each controller an event row (14, 164) is written and progress(index, text)
// called. The cancel is looked at before each controller, never inside one. A
// controller whose type the database did not give is not sent to and counts as
// failed.
TRunResult RunDownloads(const QList<QPair<int, QString>> &controllers, const std::function<bool()> &cancelled,
                        const std::function<void(int index, const QString &status)> &progress);


// The grid's look: each group is one block of three display lines (month above
// day above plan number); the tick, group number and name span the block.
// Display slot of a visible position: 0 tick, 1 group number, 2 group name,
// 3 the row labels, 3 + k entry k. Display line: 0 month, 1 day, 2 plan.
constexpr int BlockLines = 3;
int SlotOfPos(int pos);
int LineOfPos(int pos); // 0 for the tick, group number and name (they span 3 lines)

// Frame edges drawn over a data cell, in FrameColour (red 3, green 111, blue 155).
enum TFrameEdge { feLeft = 1, feTop = 2, feRight = 4, feBottom = 8 };
int CellFrameEdges(int pos);
constexpr unsigned FrameRgb = 0x036F9B; // 0xRRGGBB
// Background of a data cell: the selection style (group number and name), the
// read-only style (the row labels), the highlight colour for those when focused,
// else the grid's default.
enum TCellFill { cfDefault, cfSelection, cfReadOnly, cfHighlight };
TCellFill CellFill(int pos, bool focused);
// The tick-all header: the band's tag after a click and the image it shows.
constexpr int NextTickTag(int tag) { return (tag + 1) % 2; }

} // namespace HolidayPlan

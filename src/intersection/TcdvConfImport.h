#pragma once
// Reading operation plan sheets back from a workbook (core/workbook/XlsxReader.h) into
// the centre database, without a window: each sheet's fixed cells into one
// TImportSheet, then the chosen tables of every sheet in one transaction. The
// window (intersection/untTCDV_Conf.h) asks for the file, the tables and the
// name question, and shows the result.
//
// Only the rows the sheet carries are replaced: plans 1-4 (again as 6-9), phase
// class 1, the sheet's signal-map classes, special days 1-16, reservations 1-6.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>

#include "core/workbook/XlsxReader.h"

namespace TcdvConf {

// The ten table choices (index 1..10; 0 unused): 1 group row, 2 cycle plans,
// 3 day plans, 4 week plan, 5 special days, 6 intersection row, 7 phases,
// 8 time plans, 9 reservations, 10 signal maps.
using TImportFlags = std::array<bool, 11>;
// From the table-choice dialog's eleven entries (entry 1 "all", then the ten
// tables; 1 means chosen).
TImportFlags ImportFlagsFromSelection(const QList<quint8> &selection);

inline constexpr int kImportMaxLcNo = 1024;
inline constexpr int kImportMaxSaNo = 200;

// A number cell that does not fit the field it is stored into (a text, a sign,
// or a number outside the field's range): the first one of a sheet.
struct TImportCell
{
    int Row = 0, Col = 0; // 1-based; 0 when every cell fits
    int Min = 0, Max = 0; // the field's range
    int Chars = 0;        // a text cell: the most characters its column holds (0: a number cell)
    bool Bad() const { return Row > 0; }
};
// "A1" style name of a cell (row and column from 1).
QString CellName(int row, int col);

// What one sheet carries (zeros where a cell is not read).
struct TImportSheet
{
    TImportCell BadCell; // the first number cell of the chosen tables that does not fit
    TImportCell NoResult; // the first cell read that is a formula without a stored result
    TImportCell ErrorValue; // the first cell read that holds an error value ("#N/A", ...)
    QString ErrorText;      // that value as the cell shows it
    int SaNo = 0, LcNo = 0;
    QString Name;
    int ImporFlag = 0;  // 0 MI, 1 CI, 2 SCI, 3 RAMP
    int CtrlMode = 0;   // 0 TOD, 1 TRC, 2 MAN
    int MainPhase = 1;
    int LcType = 1;     // 1 2004, 2 2010
    int LampType = 0;   // 0 three lamps, 1 four lamps
    quint16 Cycle[4][6] = {};
    struct TDay { quint8 Hour = 0, Min = 0; quint16 Cycle = 0; quint8 Pattern = 0; };
    TDay Day[4][16] = {};
    quint8 Special[16][3] = {}; // month, day, day plan
    quint8 Week[7] = {};        // Sunday .. Saturday
    quint8 Phase[8][2] = {};    // ring A, ring B movement
    quint16 Tod[4][16][17] = {}; // offset, A1..A8, B1..B8
    quint8 Reserve[6][9] = {};  // month, day, weekday, start h/m, end h/m, function, plan
    quint8 SigMap[5][2][32][19] = {}; // 16 lamps, minimum, maximum, end of phase
};

// Number readings of the sheet's cells: whole numbers only ("7" 7, "7:30:00",
// "abc" and "" give the default); untrimmed refuses blanks around the digits.
int CellNumber(const QString &text, int def = 0, bool trimmed = true);
// The most characters SCS_M_INTLC.INT_NAME holds.
inline constexpr int kImportMaxLcName = 100;
// "h:m" into hour and minute; with `hourAlone` a single part gives the hour
// (minute 0). A time the office suite shows with a half-day marker ("3:00 PM",
// "오후 3:00", "12:30 AM") reads as the day's hour (15:00, 0:30). Any other text
// leaves both 0.
void CellTime(const QString &text, bool hourAlone, int *hour, int *minute);
// The time-plan pattern of a day-plan entry to its cycle row (0 outside 1..16).
int PatternCycleIndex(int pattern);

// Reads sheet `sheet` (0 = first) for the chosen tables.
TImportSheet ReadImportSheet(const TXlsxReader &book, int sheet, const TImportFlags &flags);

enum class TImportError {
    None,
    LcNo,          // "교차로번호를 확인바랍니다."
    LcName,        // "교차로명을 확인바랍니다."
    SaNo,          // "그룹번호를 확인바랍니다."
    GroupRow,      // "그룹 생성 도중 문제가 발생했습니다."
    LcRow,         // "교차로 생성 도중 문제가 발생했습니다."
    GroupPlans,    // "그룹 TOD 정보 생성 도중 문제가 발생했습니다."
    LcPlans,       // "교차로 TOD 정보 생성 도중 문제가 발생했습니다."
    Workbook,      // the file is not a readable workbook (detail: the reason)
    Transaction,   // begin or commit failed (detail: the database's text)
    Cell,          // a number cell out of its field's range, signed or not a number (BadCell)
    NoResult,      // a formula cell read without a stored result (BadCell: the cell)
    ErrorValue,    // a cell read that holds an error value (BadCell: the cell, Detail: the value)
    Declined,      // No to the name question: ends without a message
    Cancelled      // the operator cancelled the writing: rolled back, ends without a message
};
// The text key of an error in the sheet's language table (empty for None, Declined and Cancelled).
QString ImportErrorKey(TImportError error);

struct TImportResult
{
    TImportError Error = TImportError::None;
    int Sheet = 0;      // 1-based sheet of the error
    QString Detail;     // database text of a failed statement, reason of a bad file
    int Sheets = 0;     // sheets stored
    int LastLcNo = 0;   // intersection of the last sheet
    QString SheetName;  // name of the sheet of the error (every error of a sheet)
    TImportCell BadCell; // the cell of the error: the bad cell, or the cell a check read
    bool Ok() const { return Error == TImportError::None; }
};
// Where the error is: the file, the sheet and the cell ([TWorkbookCell] strWhere),
// or the file and the sheet of a failed statement (strWhereSheet); empty for an
// error of no sheet.
QString ImportWhereText(const TImportResult &result, const QString &file);
// The operator's text of a Cell error: the sheet, the cell and the allowed range
// ([TfrmTCDV_Conf] ImportCell); empty for other errors.
QString ImportCellText(const TImportResult &result);

// Asked when a sheet's name differs from the stored one (sheet from 1); false ends
// the import before anything is written.
using TNameQuestion = std::function<bool(int sheet, const QString &stored, const QString &sheetName)>;

// The name an intersection has in the database, if it exists.
struct TStoredName
{
    bool Exists = false;
    QString Name;
};
// What the reading of a workbook gives the storing: each sheet's cells for the
// chosen tables, or why the workbook could not be read.
struct TImportBook
{
    TImportResult Failed;       // Error Workbook (Detail: the reason) when unreadable
    QList<TImportSheet> Sheets;
    QStringList SheetNames;
    QList<TStoredName> StoredNames; // per sheet, by ReadStoredNames (none for a bad number)
    bool Cancelled = false;     // the operator cancelled the reading: nothing to store
};
// Progress of a reading or a writing on a worker; Watch.Cancel ends either (the
// writing rolls back what it wrote).
struct TImportProgress
{
    TXlsxWatch Watch;
    std::atomic<int> Sheets{0};
    std::atomic<int> SheetsRead{0};
    std::atomic<int> SheetsWritten{0};
    int Percent() const;        // of the reading
    int WritePercent() const;   // of the writing
};
// The reading: the workbook opened and each sheet's cells taken (no connection, no
// window: the plan sheet runs it on a worker). A file that is no workbook gives
// Failed.Error Workbook.
TImportBook ReadImportWorkbook(const QString &file, const TImportFlags &flags, TImportProgress *progress = nullptr);
// The storing of what was read, in three steps (the plan sheet runs the first and the
// last on workers with connections of their own, the checking pass with its
// questions between them on the user-interface thread):
// the stored name of each sheet's intersection read on `db` into book->StoredNames
// (a failed statement: Transaction with the database's text);
TImportResult ReadStoredNames(QSqlDatabase db, TImportBook *book);
// the checking pass: the first bad cell, number or name ends it, a sheet whose name
// differs from the stored one asks `confirmName` (No: Declined); nothing is written;
TImportResult CheckImportBook(const TImportBook &book, const TNameQuestion &confirmName);
// the writing pass: every sheet in one transaction on `db`, rolled back on any error
// and on the progress's cancel (Cancelled).
TImportResult WriteImportBook(QSqlDatabase db, const TImportBook &book, const TImportFlags &flags,
                              TImportProgress *progress = nullptr);

// The writing routines (true when every statement succeeded; *error: the database's text).
bool SaveGroupRow(QSqlDatabase db, int saNo, int ctrlMode, QString *error = nullptr);
bool SaveIntersectionRow(QSqlDatabase db, const TImportSheet &s, QString *error = nullptr);
bool SaveGroupPlans(QSqlDatabase db, const TImportSheet &s, const TImportFlags &flags, QString *error = nullptr);
bool SaveIntersectionPlans(QSqlDatabase db, const TImportSheet &s, const TImportFlags &flags,
                           QString *error = nullptr);

} // namespace TcdvConf

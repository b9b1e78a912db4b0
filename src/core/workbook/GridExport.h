#pragma once
// Export of a grid to a native XLSX workbook: every row of the grid (a filter
// hides none of them, nor is the export limited to the selected ones), in the
// order of the grid's sort; only visible columns, in their visual order; the
// column captions as the first row (a band row above them when the header has
// bands). A grid whose records take several display lines is written as it is
// drawn: its slots as columns, each record over its lines, a cell several lines
// high merged over them, and the header's bands as merged header cells.
//
// Cell types come from the data, never from the text a cell shows: a number is
// written as a number with the column's display format as the cell's number
// format, a date or time as a date cell with the column's date format, and
// everything else (value lists, codes shown as texts, identifiers) as a string,
// never as a formula.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TGridView;

// A window's own cell delegate that draws each cell's value as it is (its editor
// alone is its own) says so with this property set to true: the export then writes
// the values (numbers as numbers), not the texts.
inline constexpr const char *kShowsItsValues = "showsItsValues";

struct TXlsxTable
{
    QList<QPair<QString, int>> Bands; // band caption and number of columns it spans ("" = none)
    QStringList Header;
    QList<QStringList> Rows;
    QList<int> Widths;                // pixels, per column (optional)
    // Per row and column, the value behind each text (optional): a number, a
    // date or a time is written typed (see XlsxCellValue); an invalid value, a
    // text or a row without values writes the text of Rows as a string.
    QList<QVariantList> Values;
    // Per column, the display format of its values (optional): a grid number
    // format ("###,###.", "0.##", ",0.;-,0.", "0. 월") or a Qt date format
    // ("yyyy-MM-dd HH:mm:ss"). A text value that reads as a number is written as a
    // number only in a column with a number format.
    QStringList Formats;
    // Per row and column, a format in place of the column's (a grid drawn over
    // several lines holds columns of several formats in one slot).
    QList<QStringList> CellFormats;
    // Body cells drawn as one (x = column, y = index in Rows), merged in the sheet.
    QList<QRect> Merges;
};

// The spreadsheet number format of a grid display format: "###,###." gives
// "#,###", ",0." "#,##0", "0.##" "0.00", "00" "00", "0. 월" "0\" 월\"";
// sections ("pos;neg") are kept. For a date or time value (dateValue) the Qt date
// format is translated ("yyyy-MM-dd HH:mm:ss" gives "yyyy-mm-dd hh:mm:ss"), an
// empty one giving the full date and time. Empty for a number without format
// (the spreadsheet's general format).
QString XlsxNumberFormat(const QString &displayFormat, bool dateValue);

// How a value is written: a number (*number set, true), or not (false: the cell
// gets its text as a string). A date, a date and time or a time becomes the
// spreadsheet's serial day number. A text counts as a number only when
// `displayFormat` is a grid number format and the text is a plain C-locale number
// ("1234.5", as a database gives a decimal; never "1,000" or "12a").
bool XlsxCellValue(const QVariant &value, const QString &displayFormat, double *number);

// How a long write on a worker thread reports and stops: told the body rows
// written so far (every 1,000 rows, and again before and after the workbook is
// packed); false stops the write. A stopped write leaves no file, the target as it was, and
// gives false with *error empty.
using TWorkbookProgress = std::function<bool(qint64 rows)>;

// Rows of a table handed over while it is written, after the table's own rows:
// each call fills the empty `part` with the next rows (its Rows, Values and
// CellFormats as a table's; merges are not taken) and returns true; a part left
// empty ends the table. False stops the write as the progress does (no file, the
// target as it was). The rows are written as they come, so a table of any length
// is never held whole.
using TXlsxRowFeed = std::function<bool(TXlsxTable *part)>;

// The table a grid shows (what ExportGridToXlsx writes): its texts, and the values
// and formats behind them; a value list's, a password's or a window's own
// delegate's cells only as texts. Every record in the grid's order, also those its
// filters hide; with shownOnly only the rows the grid shows.
// `progress`, when given, is told the records taken so far every 1,000 records
// (the caller may serve its events there); false stops at once, touching the view
// no more, and gives an empty table.
TXlsxTable GridToTable(const TGridView *view, bool shownOnly = false, const TWorkbookProgress &progress = {});

// The folder the workbook writer keeps its temporary files in (the system's, without
// a final separator): fixed on the first call, which the console makes at start-up,
// so that no export's worker reads the environment for it.
QString WorkbookTempFolder();

// Writes a table into a new workbook (one sheet), each cell typed from its value
// (XlsxCellValue) with its column's number format (XlsxNumberFormat), every other
// cell as its text, a string. False with the reason in *error when the file
// cannot be written. The workbook is written beside the target and replaces it
// only whole. Callable from a worker thread. `more` (when set) hands over the rows
// that follow the table's own.
bool WriteXlsxTable(const QString &fileName, const TXlsxTable &table, QString *error = nullptr,
                    const QString &sheetName = QString(), const TWorkbookProgress &progress = {},
                    const TXlsxRowFeed &more = {});

// Writes several tables into one new workbook, one sheet each (sheet name, table), in
// this order; the first sheet is the active one.
bool WriteXlsxSheets(const QString &fileName, const QList<QPair<QString, TXlsxTable>> &sheets,
                     QString *error = nullptr);

// A picture placed on a sheet between two cell corners: from the top-left corner
// of cell (FromRow, FromCol) to the top-left corner of cell (ToRow, ToCol), rows
// and columns counted from 1 as a spreadsheet shows them, no offsets; it moves and
// sizes with the cells. Name is the picture's name in the workbook.
struct TWorkbookPicture
{
    QImage Image;
    QString Name;
    int FromRow = 1;
    int FromCol = 1;
    int ToRow = 1;
    int ToCol = 1;
};

// One sheet of a composed workbook: a table, a picture, both or neither (an empty
// sheet). An empty name gives "Sheet<n>".
struct TWorkbookSheet
{
    QString Name;
    std::optional<TXlsxTable> Table;
    std::optional<TWorkbookPicture> Picture;
    TXlsxRowFeed More; // rows of the table handed over while it is written (optional)
};

// Whether a new file written beside fileName can take its place: true when there
// is none; false for a folder or a file that the permissions on it or its folder
// keep (what a spreadsheet program holding it open amounts to here). Every writer
// of a workbook asks this before it writes, and then replaces the target in one
// step (a rename), so a failed write never loses the old file.
bool WorkbookTargetReplaceable(const QString &fileName);

enum class TWorkbookSaveResult
{
    Saved,
    TargetInUse, // the existing file could not be deleted: nothing was written
    Failed       // the workbook could not be written (reason in *error)
};

// Composes a workbook of the sheets, in this order, with `activeSheet` (from 0)
// active, and saves it under fileName. An existing file that cannot be deleted (a
// folder, no write permission on it or its folder) gives TargetInUse and stays as it
// was; any other is replaced only when the new workbook is whole. Tables are written
// as WriteXlsxSheets writes them; `progress` reports and stops as WriteXlsxTable's
// (a stopped write gives Failed with *error empty).
TWorkbookSaveResult ComposeWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets,
                                    int activeSheet = 0, QString *error = nullptr,
                                    const TWorkbookProgress &progress = {});

bool ExportGridToXlsx(const TGridView *view, const QString &fileName, QString *error = nullptr,
                      bool shownOnly = false);

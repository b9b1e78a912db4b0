#pragma once
// Export of a grid to a native XLSX workbook: every row of the grid (a filter
// hides none of them, nor is the export limited to the selected ones), in the
// order of the grid's sort, with the texts their cells show; only visible columns, in their visual
// order; the column captions as the first row (a band row above them when the
// header has bands). A grid whose records take several display lines gives one
// row per record with its placed columns slot by slot, top line first.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TGridView;

struct TXlsxTable
{
    QList<QPair<QString, int>> Bands; // band caption and number of columns it spans ("" = none)
    QStringList Header;
    QList<QStringList> Rows;
    QList<int> Widths;                // pixels, per column (optional)
};

// The table of texts a grid shows (what ExportGridToXlsx writes).
TXlsxTable GridToTable(const TGridView *view);

// Writes a table into a new workbook (one sheet). A text that reads exactly as a
// number's usual form ("12", "-3.5", not "0012" nor "1,000") is stored as a
// number so that the spreadsheet can compute with it; every other text as text.
// False with the reason in *error when the file cannot be written.
bool WriteXlsxTable(const QString &fileName, const TXlsxTable &table, QString *error = nullptr,
                    const QString &sheetName = QString());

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
};

enum class TWorkbookSaveResult
{
    Saved,
    TargetInUse, // the existing file could not be deleted: nothing was written
    Failed       // the workbook could not be written (reason in *error)
};

// Composes a workbook of the sheets, in this order, with `activeSheet` (from 0)
// active, and saves it under fileName. An existing file is deleted first; when it
// cannot be deleted the result is TargetInUse and the old file stays as it was.
// Tables are written as WriteXlsxSheets writes them.
TWorkbookSaveResult ComposeWorkbook(const QString &fileName, const QList<TWorkbookSheet> &sheets,
                                    int activeSheet = 0, QString *error = nullptr);

bool ExportGridToXlsx(const TGridView *view, const QString &fileName, QString *error = nullptr);

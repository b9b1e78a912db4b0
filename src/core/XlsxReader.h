#pragma once
// A small reader of XLSX workbooks (no windows): the sheet names and, per sheet,
// the text every cell shows - shared, inline and rich strings joined from their
// runs, cached results of formulas, booleans as TRUE/FALSE, numbers as the
// General format shows them (whole numbers without a fraction, others with up
// to 15 significant digits), numbers under a date or time format as that format
// shows them ("h:mm" 0.3125 as "7:30", "hh:mm" as "07:30", dates). Rows and columns keep their place: an empty cell
// between filled ones is an empty text, a missing row an empty row.
//
// A workbook is read within fixed bounds, whatever it claims of itself: rows and
// columns as the format allows (MaxRows, MaxColumns = XFD), each archive entry and
// the whole unpacked workbook counted while they inflate (MaxEntryBytes,
// MaxWorkbookBytes; a sheet part named by several sheets counts for each of them
// but is read once), and MaxItems cells, texts and formats in all. Cells are kept
// sparse: nothing is set aside for rows or columns that hold nothing. A workbook
// beyond a bound is refused whole (Refusal() tells which bound).
#include <QList>
#include <QString>
#include <QStringList>

class QuaZip;

struct TXlsxRefusal
{
    enum TKind { None, Rows, Columns, EntrySize, WorkbookSize, Items };
    TKind Kind = None;
    qint64 Limit = 0; // the bound passed (rows, columns, bytes or items)
    QString Part;     // the archive entry, for EntrySize
};

class TXlsxReader
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr qint64 MaxEntryBytes = 64LL * 1024 * 1024;
    static constexpr qint64 MaxWorkbookBytes = 256LL * 1024 * 1024;
    static constexpr qint64 MaxItems = 4000000;

    // Opens and reads the whole workbook; false with the reason in *error.
    bool Open(const QString &fileName, QString *error = nullptr);
    // Why the last Open refused the workbook (Kind None when it did not, or when the
    // file was unreadable rather than beyond a bound).
    const TXlsxRefusal &Refusal() const { return FRefusal; }
    // The refusal as the reader words it (English; the console shows it translated
    // through XlsxRefusalText in core/KitTexts.h).
    static QString RefusalText(const QString &fileName, const TXlsxRefusal &refusal);

    QStringList SheetNames() const { return FNames; }
    int SheetCount() const { return FSheets.size(); }
    // The rows of a sheet (0 = the first), from row 1 to the last row the sheet holds;
    // empty for an unknown index.
    QList<QStringList> Rows(int sheet) const;
    // The numbers (from 1, ascending) of the rows of a sheet that hold a cell.
    QList<int> RowNumbers(int sheet) const;
    // One row (from 1), up to its last cell; empty when the row holds none.
    QStringList Row(int sheet, int row) const;
    // The text of one cell (row and column from 1), "" outside the used range.
    QString Cell(int sheet, int row, int column) const;

    // The text a number in a cell shows under the General format.
    static QString GeneralNumber(const QString &stored);
    // Column letters to their number ("A" 1, "Z" 26, "AA" 27, "XFD" 16384); 0 when
    // not letters, MaxColumns + 1 for any column beyond XFD (however many letters).
    static int ColumnNumber(const QString &letters);

    // Reads the current entry of an archive open for unpacking, counting the bytes
    // as they inflate (the size its header states is not trusted): false when it
    // cannot be read or, with *tooLarge set, when it unpacks to more than `limit`.
    static bool ReadEntry(QuaZip &zip, qint64 limit, QByteArray *data, bool *tooLarge = nullptr);

private:
    struct TCell
    {
        int Row = 0;
        int Column = 0;
        QString Text;
    };
    struct TSheet
    {
        QList<TCell> Cells; // ordered by row, then column
        int LastRow = 0;    // the last row named, with cells or without
    };
    const TSheet *SheetAt(int sheet) const;

    QStringList FNames;
    QList<TSheet> FSheets;
    TXlsxRefusal FRefusal;
};

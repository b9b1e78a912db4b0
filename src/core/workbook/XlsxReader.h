#pragma once
// A small reader of XLSX workbooks (no windows): the sheet names and, per sheet,
// the text every cell shows - shared, inline and rich strings joined from their
// runs, cached results of formulas (a formula without one is marked: NoResult), booleans as TRUE/FALSE, numbers as the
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
// sparse: nothing is set aside for rows or columns that hold nothing, nor for a
// cell that shows nothing. The sheets a workbook names are bounded (MaxSheets), and
// a sheet part named by several sheets counts its cells for each of them. A
// workbook beyond a bound is refused whole (Refusal() tells which bound).
//
// A damaged workbook is refused whole as well (Refusal kind Damaged, naming the
// part): a part whose data ends before the size its header states, a part that
// cannot be inflated, a part whose check sum does not match what it unpacked to;
// a part that the package names (in [Content_Types].xml or a relationship) and
// that is not in the archive; a sheet that no relationship names; a cell that
// points at a shared string the workbook does not hold; an entry whose extra
// field or comment is beyond MaxEntryExtraBytes. The parts are found as the
// package names them (the workbook through _rels/.rels, its sheets, shared strings
// and styles through the workbook's relationships), never by a fixed name.
//
// The archive's directory is read once, bounded (MaxEntries) and cancellable; the
// parts are then reached by their place in it.
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>

class QuaZip;

// Watches a reading from another thread: Cancel ends it (Refusal kind Cancelled);
// Unpacked counts the bytes inflated so far and Stated what the archive's entries
// claim to hold (for a progress bar only: nothing else trusts it).
struct TXlsxWatch
{
    std::atomic<bool> Cancel{false};
    std::atomic<qint64> Unpacked{0};
    std::atomic<qint64> Stated{0};
    // Per cent of the stated bytes unpacked (0 to 99 while reading).
    int Percent() const
    {
        const qint64 stated = Stated.load();
        return stated > 0 ? int(qMin<qint64>(99, Unpacked.load() * 100 / stated)) : 0;
    }
};

struct TXlsxRefusal
{
    enum TKind { None, Rows, Columns, EntrySize, WorkbookSize, Items, Sheets, Damaged, Cancelled, Entries };
    TKind Kind = None;
    qint64 Limit = 0; // the bound passed (rows, columns, bytes or items)
    QString Part;     // the archive entry, for EntrySize and Damaged
};

class TXlsxReader
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr qint64 MaxEntryBytes = 64LL * 1024 * 1024;
    static constexpr qint64 MaxWorkbookBytes = 256LL * 1024 * 1024;
    static constexpr qint64 MaxItems = 4000000;
    // Sheets a workbook may name: a plan-sheet workbook carries one per intersection
    // (1 to 1,024); nothing the console reads needs more.
    static constexpr int MaxSheets = 1024;
    // Archive entries a workbook may hold (a plan-sheet workbook of 1,024 sheets with
    // their drawings and pictures holds a few thousand), and the extra field or
    // comment of one entry (writers put a few dozen bytes there, the format allows
    // 64 KB): an archive beyond them is refused before any part is looked up.
    static constexpr int MaxEntries = 65536;
    static constexpr int MaxEntryExtraBytes = 4096;

    // Opens and reads the whole workbook; false with the reason in *error. A watcher
    // (optional) sees the progress and may cancel from another thread.
    bool Open(const QString &fileName, QString *error = nullptr, TXlsxWatch *watch = nullptr);
    // Why the last Open refused the workbook (Kind None when it did not, or when the
    // file was unreadable rather than beyond a bound).
    const TXlsxRefusal &Refusal() const { return FRefusal; }
    // The refusal as the reader words it (English; the console shows it translated
    // through XlsxRefusalText in core/texts/KitTexts.h).
    static QString RefusalText(const QString &fileName, const TXlsxRefusal &refusal);

    QStringList SheetNames() const { return FNames; }
    int SheetCount() const { return FSheets.size(); }
    // The rows of a sheet (0 = the first), from row 1 to the last row the sheet holds;
    // empty for an unknown index. Each row is laid out up to its last cell: for
    // small sheets only (callers that walk a sheet use RowNumbers and Cell).
    QList<QStringList> Rows(int sheet) const;
    // The numbers (from 1, ascending) of the rows of a sheet that hold a cell.
    QList<int> RowNumbers(int sheet) const;
    // One row (from 1), laid out up to its last cell; empty when the row holds none.
    QStringList Row(int sheet, int row) const;
    // The text of one cell (row and column from 1), "" outside the used range.
    QString Cell(int sheet, int row, int column) const;
    // True for a formula cell that holds no stored result (a workbook written by a
    // program that does not calculate): its Cell is "", which is not what the
    // formula gives, so a reader of values refuses it rather than reading "".
    bool NoResult(int sheet, int row, int column) const;
    // True for a cell that holds an error value (t="e": "#N/A", "#VALUE!", "#REF!",
    // "#DIV/0!", ...), whether a formula gave it or it was typed: its Cell shows the
    // error's text, which is no value of the cell, so a reader of values refuses it.
    bool ErrorValue(int sheet, int row, int column) const;
    // "A1" style name of a cell (row and column from 1).
    static QString CellName(int row, int column);

    // The text a number in a cell shows under the General format.
    static QString GeneralNumber(const QString &stored);
    // Column letters to their number ("A" 1, "Z" 26, "AA" 27, "XFD" 16384); 0 when
    // not letters, MaxColumns + 1 for any column beyond XFD (however many letters).
    static int ColumnNumber(const QString &letters);

    // Reads the current entry of an archive open for unpacking, counting the bytes
    // as they inflate (the size its header states is not trusted): false when it
    // cannot be read, is damaged (short, not inflatable, wrong check sum) or, with
    // *tooLarge set, when it unpacks to more than `limit`.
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
        QList<std::pair<int, int>> NoResult; // formula cells without a stored result (row, column), ordered
        QList<std::pair<int, int>> Errors;   // cells holding an error value (row, column), ordered
        int LastRow = 0;    // the last row named, with cells or without
    };
    const TSheet *SheetAt(int sheet) const;

    QStringList FNames;
    QList<TSheet> FSheets;
    TXlsxRefusal FRefusal;
};

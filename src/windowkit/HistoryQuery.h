#pragma once
// The data side of the history windows, without any widget:
//   - THistorySearch: what one search of a window composes (select list, the text
//     after it, the default order, the bound values, the filter expression of
//     every grid column);
//   - THistoryState: the SQL state a history grid keeps between searches
//     (FInitQryStr, FSQLOrderStr) and the statements made from it:
//     the list, the count, a column's filter-value list, the list limited to one
//     filter value, the ORDER BY of the operator's sort;
//   - THistoryListModel: the read-only grid model that takes the rows of the open
//     list from the server block by block (100 rows a block), holding a few blocks
//     around what is looked at and reading again the ones it let go.
// The statements are plain text glued together; no format routine ever runs over
// them (MariaDB date masks hold "%Y%m%d..."), and every value is bound.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

#include "foundation/TypeUnit.h"

class QWidget;
struct TXlsxTable;

// The rows of one block.
constexpr int HistoryBlockRows = 100;

// The record-time format of every history list.
inline const QString HistoryTimeMask = QStringLiteral("YY-MM-DD, HH24:MI:SS");
inline const QString HistoryKeyMask = QStringLiteral("YYYYMMDDHH24MISS");

// The stored codes behind a looked-up text (THistorySearch::TextCodes).
struct THistoryTextCode
{
    // The condition on the record's codes that holds when the text equals :F_VALUE,
    // the codes asked within the statement.
    QString Condition;
    // "SELECT code[, code2] FROM ... WHERE text = :F_VALUE": the codes that carry the
    // text. A filter list reads them with its values; a filter chosen from the list
    // then compares the record's own columns with them, which the server checks in
    // the index it reads, before the record is looked up and the names are joined.
    QString CodesSql;
    // The record's stored columns those codes are compared with, in their order.
    QStringList Columns;
};

// A looked-up column whose filter list is read from the table its texts come from:
// each of that table's values is offered when the search holds a record of its
// codes, which an index of the records (led by the codes) finds at once, in place of
// grouping every record of the period.
struct THistoryValueSource
{
    // "SELECT text AS LIST, code AS HIST_C1[, code2 AS HIST_C2] FROM ...": every value
    // the column can show with the codes that carry it.
    QString ValuesSql;
    // The record's stored columns compared with HIST_C1, HIST_C2 ..., in their order.
    QStringList Columns;
    // The values are every one the records can hold (not a table of names), so no
    // record lacks one: the list offers no entry for empty cells.
    bool Whole = false;
};

struct THistorySearch
{
    QString SelectList;   // the result columns, KEYVALUE last (without " SELECT ")
    QString SearchPart;   // FROM ... WHERE ... after the select list
    bool HasWhere = true; // the search part ends inside a WHERE (a condition may follow with AND)
    QString DefaultOrder; // " ORDER BY ... "
    QVariantMap Params;   // ":NAME" -> value
    // Result aliases appended to every order (KEYVALUE first): a list read in blocks
    // needs one order of all rows, or a block could repeat a row of the previous
    // one and miss another.
    QStringList TieBreak;
    // The stored column that leads the default order (the record time, as the table
    // keeps it; an index serves the default order): a block after the first is read
    // from where the last one ended, not by skipping the rows before it. Empty: by
    // position.
    QString SeekColumn;
    bool SeekDesc = true;
    // The default order sorts the rows of one seek value by what no index gives in
    // order (texts looked up or made from codes): each block is then bounded on the
    // far side as well, at the seek value of the last row it can hold (read along the
    // index), so the server sorts about one block of rows, not every row left.
    bool SortsWithinSeek = false;
    // The index of the listed table that gives the default order (MariaDB; empty:
    // none named). A block of the default order is read along it without the server
    // weighing the table's other indexes for every block, while no filter compares a
    // value that another index could find (the filters by the record time's range and
    // by a looked-up text's codes keep it).
    QString SeekIndex;
    // A looked-up text's filter expression -> the stored codes behind it. A filter on
    // the text then reads and counts by the codes, which an index of the records
    // serves, in place of looking the text up for every record.
    QMap<QString, THistoryTextCode> TextCodes;
    // A filter expression -> the table its values are read from (MariaDB).
    QMap<QString, THistoryValueSource> ValueSources;
};

// A filter the operator chose in a column's filter list.
struct THistoryFilter
{
    enum TKind { fkNone, fkValue, fkNull, fkRange };
    TKind Kind = fkNone;
    int Column = -1;
    QString Expression; // the column's filter expression (Range: the stored time column)
    QVariant Value;     // Value: the value; Range: the first instant
    QVariant To;        // Range: the instant after the last
    QString Text;       // the entry's text, for the status pane
    // Value of a looked-up text (THistorySearch::TextCodes): the codes that carried the
    // text when its filter list was read (CodesRead), each the values of its columns.
    QList<QVariantList> Codes;
    bool CodesRead = false;
    bool Active() const { return Kind != fkNone; }
};

// One entry of a column's filter list.
struct THistoryFilterEntry
{
    THistoryFilter Filter;
    QString Text;
};

class THistorySession;

// What a history grid reads: the statement without its order, the order, and how
// blocks after the first are found.
struct THistoryList
{
    QString Sql;          // SELECT ... FROM ... WHERE ... (no ORDER BY)
    bool HasWhere = true; // Sql ends inside a WHERE
    QString Order;        // " ORDER BY ... "
    QString SeekColumn;   // see THistorySearch; its value is read from the result as HIST_SEEK
    bool SeekDesc = true;
    QVariantMap Params;
    QString Logical;      // the statement whose rows the grid shows, in their order
    // With THistorySearch::SortsWithinSeek: "SELECT <seek column> AS HIST_BOUND FROM ...
    // WHERE ..." of the same rows (no order), whose seek values bound a block.
    QString Bound;
    bool BoundHasWhere = true;
    // The session whose temporary table the list reads (the ordered copy of a sort):
    // every block of it is read there, whichever thread asks (null: any connection).
    std::shared_ptr<THistorySession> Session;
};

class THistoryState
{
public:
    QString FInitQryStr;   // " SELECT " + select list + search part; empty before the first search
    QString FSQLOrderStr;  // "ORDER BY ..." of the operator's sort; kept for later searches
    QString SearchPart;
    QString SelectList;
    bool HasWhere = true;
    QString DefaultOrder;
    QStringList TieBreak;
    QVariantMap Params;    // the values of the last search, bound again by count and filter lists
    QString SeekColumn;
    bool SeekDesc = true;
    bool SortsWithinSeek = false;     // see THistorySearch
    QString SeekIndex;                // see THistorySearch
    QMap<QString, THistoryTextCode> TextCodes; // see THistorySearch
    QMap<QString, THistoryValueSource> ValueSources; // see THistorySearch
    THistoryFilter Filter; // the operator's filter: list, count, filter lists, sort and export keep it
    QString SortTable;     // the server-side ordered copy of the operator's sort (empty: none)
    // The session that holds SortTable, a temporary table: it goes with the last
    // holder of the session (the window, its lists, an export), and with the session
    // itself when the console ends in any way.
    std::shared_ptr<THistorySession> SortSession;

    bool Searched() const { return !FInitQryStr.isEmpty(); }
    // Takes a composed search (the order chosen by the operator stays).
    void Compose(const THistorySearch &search);
    // The list: FInitQryStr with the filter, followed by the operator's order, else
    // the default one, and the tie-break.
    QString ListSql() const;
    // The values the list, the count and the filter lists bind: the search's and the
    // filter's.
    QVariantMap ListParams() const;
    // The filter's condition, joined to the search part (" AND (...)" or " WHERE (...)").
    QString FilterCondition() const;
    // What the grid reads: by seek in the default order; from the ordered copy when
    // there is one; else by position.
    THistoryList List(TDBType type = dtMariaDB) const;
    // The statement that fills the ordered copy `table` of the operator's sort: the
    // records of the listed table (the search part's first table, the one the seek
    // column names) with all their `columns`, in the list's order, numbered by
    // HIST_SEEK. A block is then the next rows of the copy read through the search's
    // own joins, as cheap as a block of the default order. The copy is a temporary
    // table of the session that fills it (it needs no right but CREATE TEMPORARY
    // TABLES and leaves nothing in the schema), stored in `engine` (empty: the
    // server's default). Empty when the list has no such table.
    QString SortTableSql(const QString &table, const QStringList &columns, const QString &engine = QString()) const;
    // A statement without rows whose result has the listed table's columns (empty:
    // see SortTableSql).
    QString SortSourceSql() const;
    // A column's bounded filter list: at most `limit` + 1 values, the most frequent
    // first, under the other columns' filter; each row also carries the number of
    // distinct values in all (HIST_VALUES).
    // With `sampleRows`, the values of the first `sampleRows` records of the default
    // order only (the newest: an index gives them without grouping every record).
    QString FilterListSql(TDBType type, const QString &expression, int limit, int sampleRows = 0) const;
    // The filter list of a column with a value source (THistorySearch::ValueSources):
    // every value of the source that the search holds a record of, in text order,
    // with the number of them (HIST_VALUES); empty without a source.
    QString SourceFilterListSql(TDBType type, const QString &expression) const;
    // Whether the result holds a record whose codes the column's value source does
    // not know (its cells show empty): one row when it does (empty without a source).
    QString SourceOrphanSql(TDBType type, const QString &expression) const;
    // The first and last record time of the result (the time column's ranges).
    QString TimeSpanSql(TDBType type) const;
    // The order of the list (ORDER BY ... with the tie-break).
    QString OrderSql() const;
    // " SELECT COUNT(*) AS CNT " + the search part and the filter.
    QString CountSql() const;
    // The list limited to the rows whose `expression` equals the bound value
    // ":F_VALUE" (in FilteredParams), or, when the state's filter is on `expression`
    // with the codes of its looked-up text read, whose codes are among them (in
    // ListParams).
    QString FilteredListSql(const QString &expression) const;
    QVariantMap FilteredParams(const QVariant &value) const;
    // "ORDER BY A, B DESC" from (alias, descending) pairs; empty for none.
    static QString OrderBy(const QList<QPair<QString, bool>> &sorted);
};

// Runs a prepared statement with its bound values. When the server has dropped the
// connection, the data module's connection is reopened and the statement runs once
// more on it. False with the error in *error.
bool HistoryExec(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error);

// The reads that follow each key of a number typed (the name, the detector list):
// a lost connection that they find is shown in one box, saying that the connection
// was lost and the rows shown are kept (the data module's box of an operation),
// and none when the connection was known to be lost before the key, so that
// typing brings no storm of boxes.
void RunKeyReads(QWidget *owner, const std::function<void()> &reads);

// The values of a column's filter list read from FilterListSql (first field the
// value, the second its count) as entries: at most `limit`, ordered by text; a NULL
// value becomes the entry for empty cells (IS NULL); texts that would look alike are
// told apart. *more is set when the result holds more values, *leftOut (when given)
// to how many values the list leaves out (from the third field, the number of values
// in all, when the result has one).
QList<THistoryFilterEntry> HistoryFilterEntries(QSqlQuery &query, int column, const QString &expression, int limit,
                                                const QString &emptyText, bool *more, qint64 *leftOut = nullptr);
// The same entries of a column's distinct values, the most frequent first.
QList<THistoryFilterEntry> HistoryFilterEntries(const QList<QVariant> &values, int column, const QString &expression,
                                                int limit, const QString &emptyText, bool *more);
// A column's filter list read on `db` under the state's other filter: a column with
// a value source, every value of it the result holds (however many); otherwise
// every value of the result, the most frequent first, when the server groups them
// within `budgetMs` (MariaDB; 0: no limit), else the values of the newest
// `sampleRows` records, with *sampled set. *leftOut (when given): how many values
// the list leaves out. False with the statement's error.
bool HistoryReadFilterList(QSqlDatabase &db, TDBType type, const THistoryState &state, int column,
                           const QString &expression, int limit, const QString &emptyText,
                           QList<THistoryFilterEntry> *entries, bool *more, bool *sampled, QSqlError *error,
                           int budgetMs = 300, int sampleRows = 10000, qint64 *leftOut = nullptr);

// The time column's entries: ranges of an hour, or of a day when the span holds
// more hours than `limit`, from the first to the last record time.
QList<THistoryFilterEntry> HistoryTimeRanges(const QDateTime &first, const QDateTime &last, int column,
                                             const QString &timeColumn, int limit);

// The key text of a row (KEYVALUE): the parts joined with a separator, so that
// parts of different lengths never give the same text.
QString HistoryKeyConcat(TDBType type, const QStringList &parts);

class TDBConnectionFactory;
using THistoryAsideWork = std::function<bool(QSqlDatabase &db, QSqlError *error)>;
// Runs `work` on a worker thread with its own connection made by `factory`, while
// the calling thread keeps processing its events (timers, painting; input only with
// `withInput`, when a modal dialog of the caller takes it): what a window waits for
// this way never freezes it. The caller is woken as soon as the work is done. The
// workers and their connections are kept between reads (a connection the server
// dropped meanwhile is opened again, and the work runs once more when it found the
// connection lost). False with the statement's error.
bool HistoryRunAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work, QSqlError *error,
                     bool withInput = false);
// Gives `work` to a worker with its own connection, as HistoryRunAside does, and
// returns at once; the work tells its outcome through what it captured.
void HistoryStartAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work);
// The works side by side, each on a worker of its own, as HistoryRunAside does;
// returns when all are done: whether each succeeded, and each one's error in *errors.
QList<bool> HistoryRunAsideAll(const TDBConnectionFactory &factory, const QList<THistoryAsideWork> &works,
                               QList<QSqlError> *errors, bool withInput = false);

// A connection of its own on a thread of its own, open while anything holds it (a
// shared pointer): what it runs, it runs one after the other. The ordered copy of a
// sort is a temporary table of such a session, so the reads of the copy run there.
std::shared_ptr<THistorySession> HistoryOpenSession(const TDBConnectionFactory &factory);
// Runs `work` on the session's connection; the calling thread keeps processing its
// events meanwhile (input only with `withInput`), as HistoryRunAside does. Run from
// the session's own work, it runs at once. False with the statement's error.
bool HistoryRunInSession(const std::shared_ptr<THistorySession> &session, const THistoryAsideWork &work,
                         QSqlError *error, bool withInput = false);

// Fills the ordered copy `table` of the operator's sort of `state` (SortTableSql), a
// temporary table of `session`, while the calling thread keeps processing its events,
// input too with `withInput`. While it runs, *connection holds the session
// connection's id (KILL QUERY with it stops the copy; 0 before it is known). A copy
// that fails or is stopped leaves no table. False with the statement's error (an
// account without the CREATE TEMPORARY TABLES right gets the server's refusal,
// which DbMissingRight names).
// `then` (when set) runs next on the session once the copy is made (the copy's first
// block is read there); when it fails the copy is dropped too.
bool HistoryMakeSortCopy(const std::shared_ptr<THistorySession> &session, const THistoryState &state,
                         const QString &table, std::atomic<qint64> *connection, QSqlError *error, bool withInput = false,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then = {});
// The name of a new ordered copy, unique to this program run and this copy.
QString HistorySortTableName();
// The rows of a sorted list read at once when no ordered copy can be made: at most
// this many, in one statement, on a worker with progress and Cancel.
constexpr int HistorySortedRowsWithoutCopy = 10000;

// One result column of a history grid.
struct THistoryColumn
{
    QString Name;        // the result alias
    QString Caption;
    int Width = 80;
    bool Visible = true;
    QString Band;        // band caption (banded grids)
    QString DateFormat;  // a date or time value shown with this Qt format (empty: as it is)
    QString NumberFormat; // a number shown with this grid number format ("###,###.##"; empty: as it is)
    Qt::Alignment Align = Qt::AlignCenter;
    QString Editor;      // a shared grid item whose value texts the cells show (empty: none)
    // A code shown as the text at its index, written as that text; a code without
    // a text (outside the list, or an empty entry) shows and is written as it is.
    QStringList CodeTexts;
    // The column drawn under this one, on the record's second line (empty: none);
    // a column of a record over two lines without one stands over both lines.
    QString Below;
};

// The text a history cell shows for a value of the column (grid and export).
QString HistoryCellText(const THistoryColumn &column, const QVariant &value);

class THistoryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit THistoryListModel(QObject *parent = nullptr);

    void SetColumns(const QList<THistoryColumn> &columns);
    const QList<THistoryColumn> &Columns() const { return FColumns; }
    int ColumnIndex(const QString &name) const;

    // Opens a list: the first block is read at once. False (the list stays closed
    // and empty) when the statement fails; the error in *error.
    // A failed statement leaves the rows shown before as they were.
    bool Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
              QSqlError *error = nullptr);
    bool Open(QSqlDatabase db, TDBType type, const THistoryList &list, QSqlError *error = nullptr);
    // A first block read on another thread's connection (ReadFirstBlock), which a
    // list opened with Adopt starts with.
    struct TFirstBlock
    {
        QVector<QVector<QVariant>> Rows;
        QVariant LastSeek;
        int Ties = 0;
        bool AtEnd = true;
        // Where the reading of each block of Rows started (block i: rows 100 i on), so
        // that a block let go can be read again.
        QVector<QVariant> StartSeek;
        QVector<int> StartTies;
        // The row of the key looked for; -1 when none was or it is not among the rows.
        int KeyRow = -1;
    };
    // Reads the first block of `list` with `columns` on `db` (any thread's own
    // connection); with a `key`, block after block until the row of that KEYVALUE
    // is among them (KeyRow) or `keyRows` rows are read: a key not found leaves the
    // first block alone, the list starting at its top. False with the statement's
    // error.
    static bool ReadFirstBlock(QSqlDatabase db, TDBType type, const THistoryList &list,
                               const QList<THistoryColumn> &columns, TFirstBlock *block, QSqlError *error,
                               const QString &key = QString(), int keyRows = 0);
    // Opens `list` with its first block read before; later blocks are read on `db`.
    void Adopt(QSqlDatabase db, TDBType type, const THistoryList &list, const TFirstBlock &first);
    void Close();
    bool IsOpen() const { return FOpen; }
    // The rows fetched from the server so far.
    int FetchedRowsForTest() const { return FRowCount; }
    // The rows of the list held in memory: the blocks around the rows last looked at
    // (at most HeldBlocks of them); the others are read again when asked for.
    int HeldRows() const;
    static constexpr int HeldBlocks = 8;
    QString Sql() const { return FList.Logical; }
    // The error of the last block that could not be read (an invalid error otherwise).
    QSqlError LastError() const { return FLastError; }

    QVariant Value(int row, int col) const;
    QVariant Value(int row, const QString &name) const { return Value(row, ColumnIndex(name)); }
    // The text a cell shows.
    QString Text(int row, int col) const;
    QString KeyValue(int row) const { return Value(row, QStringLiteral("KEYVALUE")).toString(); }
    // The row of the key its first block was read for (ReadFirstBlock); -1 when none.
    int AdoptedKeyRow() const { return FAdoptedKeyRow; }

    // Cell styles (background...) of a row: an invalid value keeps the default.
    std::function<QVariant(int row, int role)> StyleHook;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A block after the first could not be read; the rows read so far stay.
    void BlockFailed(const QSqlError &error);

public:
    // Where a list's reading stands: after the last row read.
    struct TCursor
    {
        QVariant LastSeek; // the seek value of the last row read
        int Ties = 0;      // rows read with that value
        bool AtEnd = true;
    };
    // Reads the block of `blockRows` rows of `list` after `from` (by seek; by
    // position `offset` for a list without a seek column) on `db` (any thread's own
    // connection); where it ends in *to. False with the statement's error.
    static bool ReadBlockOn(QSqlDatabase db, TDBType type, const THistoryList &list,
                            const QList<THistoryColumn> &columns, const TCursor &from, int offset,
                            QVector<QVector<QVariant>> *block, TCursor *to, QSqlError *error,
                            int blockRows = HistoryBlockRows);

private:
    bool ReadBlock(const TCursor &from, int offset, QVector<QVector<QVariant>> *block, TCursor *to,
                   QSqlError *error) const;
    // The block after the rows read, read ahead on a worker connection while the
    // rows before it are drawn and looked at: the scrolling operator finds it there.
    struct TAhead;
    void ReadAhead();
    // The block read ahead for the position after the rows read (waiting while it is
    // still read); false when there is none, or it failed (it is then read here).
    bool TakeAhead(QVector<QVector<QVariant>> *block, TCursor *to);

    // One block of the list: where its reading starts and, while it is held, its rows.
    struct TBlock
    {
        QVariant FromSeek;
        int FromTies = 0;
        bool Known = true; // its start is known: it may be let go and read again
        bool Held = false;
        quint64 Used = 0;
        QVector<QVector<QVariant>> Rows;
    };
    // The rows of block `b`, read again when it was let go (nullptr when that read fails).
    const QVector<QVector<QVariant>> *BlockRows(int b) const;
    // Keeps block `b` held, letting go of the blocks looked at longest ago beyond HeldBlocks.
    void Hold(int b) const;
    void AppendBlock(const TCursor &from, QVector<QVector<QVariant>> rows, bool known = true);
    void DropRows();

    QList<THistoryColumn> FColumns;
    mutable QVector<TBlock> FBlocks;
    mutable QVector<int> FHeld;
    mutable quint64 FClock = 0;
    mutable int FFailedBlock = -1;
    int FRowCount = 0;
    int FAdoptedKeyRow = -1;
    QSqlDatabase FDb;
    TDBType FType = dtMariaDB;
    THistoryList FList;
    TCursor FCursor;
    mutable QSqlError FLastError;
    bool FOpen = false;
    std::shared_ptr<TAhead> FAhead;
};

// "Save to File" of a history list: the visible columns' captions (and bands),
// then every row of `list` (its rows in their order, as the grid reads them) with
// the texts its cells show, written into the workbook `fileName` (as WriteXlsxTable
// writes a table: beside the target, put in its place only whole). A list with a
// seek column is read in blocks of `blockRows` from where the last one ended, a
// list without one by its whole statement (list.Logical); the records are made
// into cells on a thread of their own and written on another while the next ones
// are read. A record over two lines (its cells merged over them) is read whole
// before it is written. `progress` is told the records made into cells (`writing`
// false, for every part of a thousand and at the end) and then the rows written
// (true); it is called from the threads of the export, one after the other, and
// false stops the export.
// False with *error when a statement fails (nothing is written). Otherwise true:
// *stopped when told to stop, the reason in *writeError when the workbook cannot
// be written; in both cases no file is left and the target stays as it was.
using THistoryExportProgress = std::function<bool(qint64 rows, bool writing)>;
// Records an export's block holds: large enough that a block costs the server
// little more than its rows, small enough that the first is soon there.
constexpr int HistoryExportBlockRows = 5000;
bool HistoryExportWorkbook(QSqlDatabase db, TDBType type, const THistoryList &list,
                           const QList<THistoryColumn> &columns, const QString &fileName,
                           const THistoryExportProgress &progress, QSqlError *error, QString *writeError,
                           bool *stopped, int blockRows = HistoryExportBlockRows);

// Proposed export names.
//   caption(12)_20180314: the caption, the number edit's text in parentheses when it is
//   not empty, an underscore and the date as yyyyMMdd.
QString ExportNameCaptionValueDate(const QString &caption, const QString &editText, const QDate &date);
//   caption(tab)
QString ExportNameCaptionTab(const QString &caption, const QString &tab);

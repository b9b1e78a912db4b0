#pragma once
// The statements of the history windows, without any widget:
//   - THistorySearch: what one search of a window composes (select list, the text
//     after it, the default order, the bound values, the filter expression of
//     every grid column);
//   - THistoryState: the SQL state a history grid keeps between searches
//     (FInitQryStr, FSQLOrderStr) and the statements made from it:
//     the list, the count, a column's filter-value list, the list limited to one
//     filter value, the ORDER BY of the operator's sort, the ordered copy of a sort.
// The statements are plain text glued together; no format routine ever runs over
// them (MariaDB date masks hold "%Y%m%d..."), and every value is bound.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include "foundation/TypeUnit.h"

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
    // "SELECT code AS HIST_C1[, code2 AS HIST_C2] FROM ... GROUP BY ...": every
    // combination of the codes that the records hold, read from the ends of an index
    // (more than a search's records hold, never fewer). The records without a text
    // are then looked for among the combinations the table lacks, each asked along
    // the records' index, not by reading every record of the search. Empty: by
    // reading the records.
    QString StoredSql;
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
    // "SELECT <seek> AS HIST_SEEK FROM ... WHERE ..." of the same rows (no order): the
    // place of a far row is found by the seek column alone, along the index, before
    // its block is read by its keys.
    QString KeySql;
    bool KeyHasWhere = true;
    // The rest of the list's order after the seek column, which with it orders every
    // record of the table on its own (the time, then the table's key columns): the
    // result fields that hold each row's values of it, whether each is descending,
    // and where the server puts an empty value (MariaDB before any other, Oracle and
    // Tibero after). Blocks are read and cut by the seek value and these together, so
    // that a record written later into a second already read has one place.
    QStringList KeyFields;
    QList<bool> KeyDesc;
    bool NullsFirst = true;
    // The session of the search's snapshot (and of the ordered copy of a sort, its
    // temporary table): every block of the list is read there, whichever thread asks
    // (null: any connection).
    std::shared_ptr<THistorySession> Session;
};

class THistoryState
{
public:
    QString FInitQryStr;   // " SELECT " + select list + search part; empty before the first search
    QString FSQLOrderStr;  // "ORDER BY ..." of the operator's sort; kept for later searches
    // The last search composed, whole: the statements below are made from it, and
    // its values are bound again by the count and the filter lists.
    THistorySearch Search;
    THistoryFilter Filter; // the operator's filter: list, count, filter lists, sort and export keep it
    QString SortTable;     // the server-side ordered copy of the operator's sort (empty: none)
    // The session of the search's snapshot (HistoryBeginSnapshot): the list's blocks,
    // its count, its jumps and the ordered copy of a sort (a temporary table of it) are
    // all read there, from the database as it stood at the search. It goes with its
    // last holder (the window, its lists, an export), and with the session itself when
    // the console ends in any way. A new search takes a new one.
    std::shared_ptr<THistorySession> Snapshot;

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
    // The records that fill the ordered copy of the operator's sort: the records of
    // the listed table (the search part's first table, the one the seek column names)
    // with all their `columns` under their own names (with `numbered`: as HIST_C1,
    // HIST_C2, ... in their order), in the list's order. A block is then the next
    // rows of the copy read through the search's own joins, as cheap as a block of
    // the default order. Empty when the list has no such table.
    QString SortCopySelectSql(const QStringList &columns, bool numbered = false) const;
    // The ordered copies a snapshot's session made empty before its snapshot began (a
    // read-only transaction makes no table): a sort fills the one the list does not
    // read (HistoryMakeSortCopy).
    QStringList SortTables;
    // Why the snapshot's session made none of them (the server's refusal).
    QSqlError SortTablesRefused;
    // The listed table's columns, read by the snapshot's session before its snapshot
    // began: the digest covers every column of each record, not its key alone.
    QStringList RowColumns;
    // A statement without rows whose result has the listed table's columns (empty:
    // see SortCopySelectSql).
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
    // The count with a digest of the rows (HIST_DIGEST, a sum of a hash of each
    // KEYVALUE with every one of RowColumns of the listed table): two reads of it agree
    // when they read the same records with the same values, also when as many records
    // were written as deleted between them, and differ when a record's other columns
    // were changed.
    QString DigestSql(TDBType type) const;
    // The list limited to the rows whose `expression` equals the bound value
    // ":F_VALUE" (in FilteredParams), or, when the state's filter is on `expression`
    // with the codes of its looked-up text read, whose codes are among them (in
    // ListParams).
    QString FilteredListSql(const QString &expression) const;
    QVariantMap FilteredParams(const QVariant &value) const;
    // "ORDER BY A, B DESC" from (alias, descending) pairs; empty for none.
    static QString OrderBy(const QList<QPair<QString, bool>> &sorted);
};

// The key text of a row (KEYVALUE): the parts joined with a separator, so that
// parts of different lengths never give the same text.
QString HistoryKeyConcat(TDBType type, const QStringList &parts);

// `condition` joined to a statement: " AND (...)" when the statement ends inside a
// WHERE, else " WHERE (...)".
QString HistoryJoinCondition(bool hasWhere, const QString &condition);

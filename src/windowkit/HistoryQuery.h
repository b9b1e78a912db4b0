#pragma once
// The data side of the history windows, without any widget:
//   - THistorySearch: what one search of a window composes (select list, the text
//     after it, the default order, the bound values, the filter expression of
//     every grid column);
//   - THistoryState: the SQL state a history grid keeps between searches
//     (FInitQryStr, FFilterQryStr, FSQLOrderStr) and the statements made from it:
//     the list, the count, a column's filter-value list, the list limited to one
//     filter value, the ORDER BY of the operator's sort;
//   - THistoryListModel: the read-only grid model that takes the rows of the open
//     list from the server block by block (100 rows a block).
// The statements are plain text glued together; no format routine ever runs over
// them (MariaDB date masks hold "%Y%m%d..."), and every value is bound.
#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

#include "foundation/TypeUnit.h"

struct TXlsxTable;

// The rows of one block.
constexpr int HistoryBlockRows = 100;

// The record-time format of every history list.
inline const QString HistoryTimeMask = QStringLiteral("YY-MM-DD, HH24:MI:SS");
inline const QString HistoryKeyMask = QStringLiteral("YYYYMMDDHH24MISS");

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
};

class THistoryState
{
public:
    QString FInitQryStr;   // " SELECT " + select list + search part; empty before the first search
    QString FFilterQryStr; // "SELECT %s AS LIST " + search part + " GROUP BY %0:s ORDER BY LIST"
    QString FSQLOrderStr;  // "ORDER BY ..." of the operator's sort; kept for later searches
    QString SearchPart;
    QString SelectList;
    bool HasWhere = true;
    QString DefaultOrder;
    QStringList TieBreak;
    QVariantMap Params;    // the values of the last search, bound again by count and filter lists

    bool Searched() const { return !FInitQryStr.isEmpty(); }
    // Takes a composed search (the order chosen by the operator stays).
    void Compose(const THistorySearch &search);
    // The list: FInitQryStr followed by the operator's order, else the default one,
    // and the tie-break.
    QString ListSql() const;
    // The order of the list (ORDER BY ... with the tie-break).
    QString OrderSql() const;
    // " SELECT COUNT(*) AS CNT " + the search part.
    QString CountSql() const;
    // The filter-value query of a column's expression: the two slots of
    // FFilterQryStr filled literally.
    QString FilterSql(const QString &expression) const;
    // The list limited to the rows whose `expression` equals the bound value
    // ":F_VALUE" (in FilteredParams).
    QString FilteredListSql(const QString &expression) const;
    QVariantMap FilteredParams(const QVariant &value) const;
    // "ORDER BY A, B DESC" from (alias, descending) pairs; empty for none.
    static QString OrderBy(const QList<QPair<QString, bool>> &sorted);
};

// Runs a prepared statement with its bound values. When the server has dropped the
// connection, the data module's connection is reopened and the statement runs once
// more on it. False with the error in *error.
bool HistoryExec(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error);

// One result column of a history grid.
struct THistoryColumn
{
    QString Name;        // the result alias
    QString Caption;
    int Width = 80;
    bool Visible = true;
    QString Band;        // band caption (banded grids)
    QString DateFormat;  // a date or time value shown with this Qt format (empty: as it is)
    Qt::Alignment Align = Qt::AlignCenter;
    QString Editor;      // a shared grid item whose value texts the cells show (empty: none)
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
    bool Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
              QSqlError *error = nullptr);
    void Close();
    bool IsOpen() const { return FOpen; }
    // The rows fetched from the server so far.
    int FetchedRows() const { return FRows.size(); }
    QString Sql() const { return FSql; }

    QVariant Value(int row, int col) const;
    QVariant Value(int row, const QString &name) const { return Value(row, ColumnIndex(name)); }
    // The text a cell shows.
    QString Text(int row, int col) const;
    QString KeyValue(int row) const { return Value(row, QStringLiteral("KEYVALUE")).toString(); }
    // The row with this KEYVALUE, reading further blocks until it is found or the
    // list ends; -1 when none.
    int FindKey(const QString &key);

    // Cell styles (background...) of a row: an invalid value keeps the default.
    std::function<QVariant(int row, int role)> StyleHook;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    bool ReadBlock(QVector<QVector<QVariant>> *block, QSqlError *error);

    QList<THistoryColumn> FColumns;
    QVector<QVector<QVariant>> FRows;
    QSqlDatabase FDb;
    TDBType FType = dtMariaDB;
    QString FSql;
    QVariantMap FParams;
    bool FOpen = false;
    bool FAtEnd = true;
};

// The texts of a whole result as a history export writes it: the visible columns'
// captions (and bands), then every row of `sql` with the texts its cells show.
// False with the error when the statement fails.
bool HistoryResultTable(QSqlDatabase db, const QList<THistoryColumn> &columns, const QString &sql,
                        const QVariantMap &params, TXlsxTable *table, QSqlError *error = nullptr);

// Proposed export names.
//   caption(12)_20180314: the caption, the number edit's text in parentheses when it is
//   not empty, an underscore and the date as yyyyMMdd.
QString ExportNameCaptionValueDate(const QString &caption, const QString &editText, const QDate &date);
//   caption(tab)
QString ExportNameCaptionTab(const QString &caption, const QString &tab);

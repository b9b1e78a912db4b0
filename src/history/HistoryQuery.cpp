/*
 * Runs the history windows' searches. THistoryState keeps one composed search and derives from it
 * the list, count, filter-value and filtered-list statements. HistoryExec runs a statement,
 * binding only the parameters the statement names. THistoryListModel shows the list in blocks of
 * HistoryBlockRows rows, read on demand through BlockSql, and HistoryResultTable reads a whole
 * result into an export table using the grid's cell texts. Open must come before fetchMore, and
 * SetColumns or Close drop the rows and stop fetching.
 */
#include "history/HistoryQuery.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/GridExport.h"
#include "core/GridResources.h"
#include "core/SqlDialect.h"
#include "core/untDM.h"

// ---------------------------------------------------------------- THistoryState

void THistoryState::Compose(const THistorySearch &search)
{
    SelectList = search.SelectList;
    SearchPart = search.SearchPart;
    HasWhere = search.HasWhere;
    DefaultOrder = search.DefaultOrder;
    Params = search.Params;
    TieBreak = search.TieBreak;
    // The list statement without its order. OrderSql is added on each call, so a changed
    // FSQLOrderStr takes effect without composing again.
    FInitQryStr = QStringLiteral(" SELECT ") + SelectList + SearchPart;
    // The %s and %0:s slots are filled by FilterSql with one column expression, which yields that
    // column's distinct values, sorted, for a filter list.
    FFilterQryStr = QStringLiteral("SELECT %s AS LIST ") + SearchPart + QStringLiteral(" GROUP BY %0:s ORDER BY LIST");
}

QString THistoryState::OrderSql() const
{
    // A grid's own sort replaces the default order, then the tie-break columns are appended so
    // rows with equal sort values come in a fixed order. For example, default " ORDER BY T DESC "
    // with TieBreak {A, B} gives " ORDER BY T DESC, A, B ", and an empty order gives " ORDER BY A,
    // B ".
    QString order = (FSQLOrderStr.isEmpty() ? DefaultOrder : FSQLOrderStr).trimmed();
    if (TieBreak.isEmpty())
        return QLatin1Char(' ') + order + QLatin1Char(' ');
    order += order.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", ");
    return QLatin1Char(' ') + order + TieBreak.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

QString THistoryState::ListSql() const
{
    return FInitQryStr + OrderSql();
}

QString THistoryState::CountSql() const
{
    // Counts over the same FROM and WHERE. The order does not affect the count.
    return QStringLiteral(" SELECT COUNT(*) AS CNT ") + SearchPart;
}

QString THistoryState::FilterSql(const QString &expression) const
{
    if (FFilterQryStr.isEmpty())
        return {};
    // The slots are found by position, the second one before the first is filled:
    // the search part between them may hold "%s" of a date mask.
    QString sql = FFilterQryStr;
    const QString second = QStringLiteral("%0:s");
    const int at2 = sql.lastIndexOf(second);
    if (at2 >= 0)
        sql.replace(at2, second.size(), expression);
    const int at1 = sql.indexOf(QStringLiteral("%s"));
    if (at1 >= 0)
        sql.replace(at1, 2, expression);
    // For the expression E.EVENT_NO, the result reads SELECT E.EVENT_NO AS LIST, then the search
    // part, then GROUP BY E.EVENT_NO ORDER BY LIST.
    return sql;
}

QString THistoryState::FilteredListSql(const QString &expression) const
{
    // HasWhere decides whether the value test joins the search's WHERE with AND or starts a WHERE.
    // The chosen value arrives as :F_VALUE through FilteredParams.
    return QStringLiteral(" SELECT ") + SelectList + SearchPart + (HasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
        + QStringLiteral("(") + expression + QStringLiteral(") = :F_VALUE ") + OrderSql();
}

QVariantMap THistoryState::FilteredParams(const QVariant &value) const
{
    QVariantMap p = Params;
    // Works on a copy, so the composed state's own parameter map stays without :F_VALUE.
    p.insert(QStringLiteral(":F_VALUE"), value);
    return p;
}

QString THistoryState::OrderBy(const QList<QPair<QString, bool>> &sorted)
{
    QStringList parts;
    for (const auto &s : sorted)
        parts << (s.second ? s.first + QStringLiteral(" DESC") : s.first);
    // Each pair is a column and whether it sorts descending. No pairs give an empty string, which
    // makes OrderSql fall back to DefaultOrder.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- running

static bool ExecOnce(QSqlQuery &query, const QString &sql, const QVariantMap &params)
{
    if (!query.prepare(sql))
        return false;
    // A key is bound only when its name occurs in the statement text. This lets one parameter map
    // serve the list, count and filter statements, which name different subsets.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (sql.contains(it.key()))
            query.bindValue(it.key(), it.value());
    return query.exec();
}

bool HistoryExec(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error)
{
    // Forward-only, since every reader here walks the rows once.
    query.setForwardOnly(true);
    // On the data module's connection a read that finds it lost runs once more on
    // the new one (the data module decides what a lost connection means).
    if (DM && query.driver() == DM->Con().driver())
        return DM->ExecRead(query, sql, params, error);
    // Any other connection runs the statement once. On failure, the error is passed out when the
    // caller asked for it.
    if (ExecOnce(query, sql, params))
        return true;
    if (error)
        *error = StatementError(query);
    return false;
}

// ---------------------------------------------------------------- THistoryListModel

THistoryListModel::THistoryListModel(QObject *parent) : QAbstractTableModel(parent) {}

void THistoryListModel::SetColumns(const QList<THistoryColumn> &columns)
{
    beginResetModel();
    // New columns invalidate the loaded rows, so the model is emptied and fetching stops until the
    // next Open.
    FColumns = columns;
    FRows.clear();
    FOpen = false;
    FAtEnd = true;
    endResetModel();
}

int THistoryListModel::ColumnIndex(const QString &name) const
{
    // Names are compared without regard to case. An unknown name gives -1.
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
                             QSqlError *error)
{
    beginResetModel();
    FRows.clear();
    FDb = db;
    FType = type;
    FSql = sql;
    FParams = params;
    // The model is marked open and not at end before the first read, so a full first block leaves
    // fetchMore enabled. FRows is empty at this point, so the read starts at offset 0.
    FOpen = true;
    FAtEnd = false;
    QVector<QVector<QVariant>> block;
    const bool ok = ReadBlock(&block, error);
    if (ok)
        FRows = block;
    else {
        // A failed first read leaves an empty, closed model that offers no more rows.
        FRows.clear();
        FOpen = false;
        FAtEnd = true;
    }
    endResetModel();
    return ok;
}

void THistoryListModel::Close()
{
    beginResetModel();
    FRows.clear();
    FOpen = false;
    FAtEnd = true;
    endResetModel();
}

bool THistoryListModel::ReadBlock(QVector<QVector<QVariant>> *block, QSqlError *error)
{
    // Each block is a fresh statement, so no cursor is held between blocks. BlockSql limits the
    // list to HistoryBlockRows rows after the FRows.size() rows already loaded.
    QSqlQuery q(DM ? DM->Con() : FDb);
    if (!HistoryExec(q, BlockSql(FType, FSql, FRows.size(), HistoryBlockRows), FParams, error))
        return false;
    const QSqlRecord rec = q.record();
    // Grid columns are matched to result fields by name. A column the result lacks stays null in
    // every row.
    QVector<int> fieldOf(FColumns.size(), -1);
    for (int c = 0; c < FColumns.size(); ++c)
        fieldOf[c] = rec.indexOf(FColumns.at(c).Name);
    int read = 0;
    while (q.next()) {
        QVector<QVariant> row(FColumns.size());
        for (int c = 0; c < FColumns.size(); ++c)
            if (fieldOf[c] >= 0)
                row[c] = q.value(fieldOf[c]);
        *block << row;
        ++read;
    }
    // A short block marks the end. With blocks of 100 rows, a block of 37 ends fetching. A full
    // block of 100 allows one more read, and if that read returns 0 rows, it ends fetching.
    FAtEnd = read < HistoryBlockRows;
    return true;
}

QVariant THistoryListModel::Value(int row, int col) const
{
    // Any row or column outside the loaded data gives a null value.
    if (row < 0 || row >= FRows.size() || col < 0 || col >= FColumns.size())
        return {};
    return FRows.at(row).at(col);
}

QString HistoryCellText(const THistoryColumn &column, const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString &fmt = column.DateFormat;
    // Only date and datetime values take the column's date format. A time already selected as text
    // keeps its text.
    if (!fmt.isEmpty() && (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate))
        return v.toDateTime().toString(fmt);
    // A column naming an editor shows that repository item's display text, but only when the item
    // exists.
    if (!column.Editor.isEmpty())
        if (const TRepositoryItem *item = GridResources::Item(column.Editor))
            return GridResources::DisplayText(*item, v);
    return v.toString();
}

QString THistoryListModel::Text(int row, int col) const
{
    if (col < 0 || col >= FColumns.size())
        return {};
    return HistoryCellText(FColumns.at(col), Value(row, col));
}

int THistoryListModel::FindKey(const QString &key)
{
    // An empty key, or a model without a KEYVALUE column, never matches.
    if (key.isEmpty())
        return -1;
    const int col = ColumnIndex(QStringLiteral("KEYVALUE"));
    if (col < 0)
        return -1;
    // Scans the loaded rows first. It then fetches one block at a time and scans only the new
    // rows, stopping at the first match, at the end, or when a fetch adds nothing. A key far down
    // the result pulls every block before it into the grid.
    for (int from = 0;;) {
        for (int r = from; r < FRows.size(); ++r)
            if (FRows.at(r).at(col).toString() == key)
                return r;
        if (!canFetchMore({}))
            return -1;
        from = FRows.size();
        fetchMore({});
        if (FRows.size() == from)
            return -1;
    }
}

int THistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows.size();
}

int THistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColumns.size();
}

QVariant THistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Text(index.row(), index.column());
    if (role == Qt::EditRole)
        return Value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(FColumns.value(index.column()).Align);
    // Other roles, such as colours, come from the window's StyleHook by row.
    if (StyleHook)
        return StyleHook(index.row(), role);
    return {};
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns.at(section).Caption;
    // Row headers are left empty.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool THistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && FOpen && !FAtEnd;
}

void THistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QVector<QVector<QVariant>> block;
    if (!ReadBlock(&block, nullptr)) {
        // A failed read ends fetching, so the view stops asking for the same block again.
        FAtEnd = true;
        return;
    }
    if (block.isEmpty())
        return;
    beginInsertRows({}, FRows.size(), FRows.size() + block.size() - 1);
    FRows += block;
    endInsertRows();
}

// ---------------------------------------------------------------- export and names

bool HistoryResultTable(QSqlDatabase db, const QList<THistoryColumn> &columns, const QString &sql,
                        const QVariantMap &params, TXlsxTable *table, QSqlError *error)
{
    QSqlQuery q(db);
    if (!HistoryExec(q, sql, params, error))
        return false;
    QList<int> visible;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).Visible)
            visible << c;
    *table = TXlsxTable();
    // Bands are written only when some visible column has one. Adjacent visible columns of the
    // same band then merge: bands A, A, B give (A, 2) and (B, 1).
    bool banded = false;
    for (int c : visible)
        banded = banded || !columns.at(c).Band.isEmpty();
    for (int c : visible) {
        table->Header << columns.at(c).Caption;
        table->Widths << columns.at(c).Width;
        if (banded) {
            if (!table->Bands.isEmpty() && table->Bands.last().first == columns.at(c).Band)
                ++table->Bands.last().second;
            else
                table->Bands.append({columns.at(c).Band, 1});
        }
    }
    const QSqlRecord rec = q.record();
    QList<int> fieldOf;
    for (int c : visible)
        fieldOf << rec.indexOf(columns.at(c).Name);
    // Reads every row of the result rather than blocks. A column missing from the result gives an
    // empty cell.
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < visible.size(); ++i) {
            const QVariant v = fieldOf.at(i) >= 0 ? q.value(fieldOf.at(i)) : QVariant();
            row << HistoryCellText(columns.at(visible.at(i)), v);
        }
        table->Rows << row;
    }
    return true;
}

QString ExportNameCaptionValueDate(const QString &caption, const QString &editText, const QDate &date)
{
    // A caption "Events" with edit text "12" gives "Events(12)_" followed by the day as yyyyMMdd.
    // An empty edit drops the brackets.
    const QString value = editText.isEmpty() ? QString() : QStringLiteral("(") + editText + QStringLiteral(")");
    return caption + value + QStringLiteral("_") + date.toString(QStringLiteral("yyyyMMdd"));
}

QString ExportNameCaptionTab(const QString &caption, const QString &tab)
{
    return caption + QStringLiteral("(") + tab + QStringLiteral(")");
}

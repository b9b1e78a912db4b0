#include "windowkit/HistoryQuery.h"

#include <QDate>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMutex>
#include <QWaitCondition>
#include <QThread>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRect>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/GridExport.h"
#include "core/GridModel.h"
#include "core/GridResources.h"
#include "core/SqlDialect.h"
#include "core/untDM.h"
#include "foundation/DbConnection.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- THistoryState

void THistoryState::Compose(const THistorySearch &search)
{
    SelectList = search.SelectList;
    SearchPart = search.SearchPart;
    HasWhere = search.HasWhere;
    DefaultOrder = search.DefaultOrder;
    Params = search.Params;
    TieBreak = search.TieBreak;
    SeekColumn = search.SeekColumn;
    SeekDesc = search.SeekDesc;
    SortsWithinSeek = search.SortsWithinSeek;
    SeekIndex = search.SeekIndex;
    TextCodes = search.TextCodes;
    ValueSources = search.ValueSources;
    Filter = THistoryFilter();
    SortTable.clear();
    SortSession.reset();
    FInitQryStr = QStringLiteral(" SELECT ") + SelectList + SearchPart;
}

QString THistoryState::OrderSql() const
{
    QString order = (FSQLOrderStr.isEmpty() ? DefaultOrder : FSQLOrderStr).trimmed();
    // Rows equal in the operator's columns keep the default order among them: one
    // order of all rows, so the blocks and the export agree.
    QString within = DefaultOrder.trimmed();
    if (!FSQLOrderStr.isEmpty() && within.startsWith(QStringLiteral("ORDER BY "), Qt::CaseInsensitive))
        order += QStringLiteral(", ") + within.mid(9).trimmed();
    if (TieBreak.isEmpty())
        return QLatin1Char(' ') + order + QLatin1Char(' ');
    order += order.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", ");
    return QLatin1Char(' ') + order + TieBreak.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

static QString JoinCondition(bool hasWhere, const QString &condition)
{
    return (hasWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) + condition + QStringLiteral(") ");
}

// The placeholder of a filter's code: `row` of the codes, `column` of its columns.
static QString CodePlaceholder(int row, int column)
{
    return QStringLiteral(":F_C%1_%2").arg(row + 1).arg(column + 1);
}

// The rows whose `f.Expression` equals :F_VALUE: by the stored codes where the
// expression is a looked-up text with them, compared with the codes read with the
// filter's list when they were.
static QString ValueCondition(const THistoryFilter &f, const QMap<QString, THistoryTextCode> &textCodes)
{
    const auto code = textCodes.constFind(f.Expression);
    if (code == textCodes.cend())
        return QStringLiteral("(") + f.Expression + QStringLiteral(") = :F_VALUE");
    if (!f.CodesRead)
        return QStringLiteral("(") + code->Condition + QStringLiteral(")");
    if (f.Codes.isEmpty())
        return QStringLiteral("(1 = 0)");
    const bool tuple = code->Columns.size() > 1;
    QStringList rows;
    for (int r = 0; r < f.Codes.size(); ++r) {
        QStringList items;
        for (int c = 0; c < code->Columns.size(); ++c)
            items << CodePlaceholder(r, c);
        rows << (tuple ? QStringLiteral("(") + items.join(QStringLiteral(", ")) + QStringLiteral(")") : items.join(QString()));
    }
    const QString columns = tuple ? QStringLiteral("(") + code->Columns.join(QStringLiteral(", ")) + QStringLiteral(")")
                                  : code->Columns.value(0);
    return QStringLiteral("(") + columns + QStringLiteral(" IN (") + rows.join(QStringLiteral(", ")) + QStringLiteral("))");
}

static QString FilterConditionOf(const THistoryFilter &f, bool hasWhere, const QMap<QString, THistoryTextCode> &textCodes)
{
    switch (f.Kind) {
    case THistoryFilter::fkValue:
        return JoinCondition(hasWhere, ValueCondition(f, textCodes));
    case THistoryFilter::fkNull:
        return JoinCondition(hasWhere, QStringLiteral("(") + f.Expression + QStringLiteral(") IS NULL"));
    case THistoryFilter::fkRange:
        return JoinCondition(hasWhere, f.Expression + QStringLiteral(" >= :F_VALUE AND ") + f.Expression
                                           + QStringLiteral(" < :F_TO"));
    case THistoryFilter::fkNone:
        break;
    }
    return {};
}

QString THistoryState::FilterCondition() const
{
    return FilterConditionOf(Filter, HasWhere, TextCodes);
}

QVariantMap THistoryState::ListParams() const
{
    if (Filter.Kind == THistoryFilter::fkValue) {
        QVariantMap p = FilteredParams(Filter.Value);
        for (int r = 0; Filter.CodesRead && r < Filter.Codes.size(); ++r)
            for (int c = 0; c < Filter.Codes.at(r).size(); ++c)
                p.insert(CodePlaceholder(r, c), Filter.Codes.at(r).at(c));
        return p;
    }
    QVariantMap p = Params;
    if (Filter.Kind == THistoryFilter::fkRange)
        p.insert(QStringLiteral(":F_VALUE"), Filter.Value);
    if (Filter.Kind == THistoryFilter::fkRange)
        p.insert(QStringLiteral(":F_TO"), Filter.To);
    return p;
}

QString THistoryState::ListSql() const
{
    if (Filter.Kind == THistoryFilter::fkValue)
        return FilteredListSql(Filter.Expression);
    return FInitQryStr + FilterCondition() + OrderSql();
}

// How the ordered copy of the operator's sort is ordered: the sorted columns, then
// the default order's items, then the tie-break. An unqualified item that names a
// result column orders by that column, as the list's ORDER BY does; every other item,
// and every stored column behind an item, is added to the result as HIST_Dn.
struct TSortCopy
{
    QStringList Hidden; // "expr AS HIST_Dn", added to the result
    QString Order;      // " ORDER BY ..." over the result's names
};

static bool NamesResultColumn(const QString &selectList, const QString &name)
{
    // "expr AS NAME", "expr NAME" or a bare "NAME" as an item of the list.
    const QRegularExpression re(QStringLiteral("(^|[\\s,])") + QRegularExpression::escape(name)
                                    + QStringLiteral("\\s*(,|$)"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(selectList).hasMatch();
}

static TSortCopy SortCopyOf(const THistoryState &state)
{
    TSortCopy copy;
    QStringList order;
    // The operator's sort: result names.
    QString sorted = state.FSQLOrderStr.trimmed();
    if (sorted.startsWith(QStringLiteral("ORDER BY "), Qt::CaseInsensitive))
        sorted = sorted.mid(9);
    for (const QString &item : sorted.split(QLatin1Char(','), Qt::SkipEmptyParts))
        order << item.trimmed();
    QString within = state.DefaultOrder.trimmed();
    if (within.startsWith(QStringLiteral("ORDER BY "), Qt::CaseInsensitive))
        within = within.mid(9);
    for (const QString &item : within.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString expr = item.trimmed();
        QString direction;
        for (const QString &d : {QStringLiteral(" DESC"), QStringLiteral(" ASC")})
            if (expr.endsWith(d, Qt::CaseInsensitive)) {
                direction = d;
                expr.chop(d.size());
                expr = expr.trimmed();
            }
        const QString stored = QStringLiteral("HIST_D%1").arg(copy.Hidden.size() + 1);
        copy.Hidden << expr + QStringLiteral(" AS ") + stored;
        if (!expr.contains(QLatin1Char('.')) && NamesResultColumn(state.SelectList, expr))
            order << expr + direction;
        else
            order << stored + direction;
    }
    // Rows alike in every item above and apart in a stored column lie together.
    for (int i = 0; i < copy.Hidden.size(); ++i) {
        const QString stored = QStringLiteral("HIST_D%1").arg(i + 1);
        if (!order.contains(stored) && !order.contains(stored + QStringLiteral(" DESC"))
            && !order.contains(stored + QStringLiteral(" ASC")))
            order << stored;
    }
    for (const QString &t : state.TieBreak)
        order << t.trimmed();
    // Each item names the ordered rows' column: the copy's own columns (the table's)
    // may carry the same names as result columns of other values.
    for (QString &item : order)
        item.prepend(QStringLiteral("HIST_ROWS."));
    copy.Order = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QLatin1Char(' ');
    return copy;
}

// The table whose records the list shows: the first of the search part's FROM, named
// by the seek column's qualifier (its alias, or the table's own name). A block of the
// ordered copy reads the copy under that name, so the select list, the joins and the
// conditions of the search read the copied records as they read the table's.
struct TMainTable
{
    QString Table;
    QString Alias;  // the name the search reads it by
    qsizetype From = -1, Length = 0; // "FROM table [alias]" in the search part
};

static bool MainTableOf(const THistoryState &state, TMainTable *main)
{
    const QString qualifier = state.SeekColumn.section(QLatin1Char('.'), 0, 0).trimmed();
    if (!state.SeekColumn.contains(QLatin1Char('.')) || qualifier.isEmpty())
        return false;
    static const QRegularExpression from(
        QStringLiteral("^\\s*FROM\\s+(\\w+)(?:\\s+(?:AS\\s+)?(\\w+))?"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(state.SearchPart);
    if (!m.hasMatch())
        return false;
    static const QStringList clauses{QStringLiteral("WHERE"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
                                     QStringLiteral("INNER"), QStringLiteral("CROSS"), QStringLiteral("JOIN"),
                                     QStringLiteral("STRAIGHT_JOIN"), QStringLiteral("NATURAL"), QStringLiteral("FORCE"),
                                     QStringLiteral("USE"), QStringLiteral("IGNORE"), QStringLiteral("GROUP"),
                                     QStringLiteral("ORDER")};
    main->Table = m.captured(1);
    const bool aliased = m.capturedLength(2) > 0 && !clauses.contains(m.captured(2), Qt::CaseInsensitive);
    main->Alias = aliased ? m.captured(2) : main->Table;
    main->From = m.capturedStart(0);
    main->Length = aliased ? m.capturedEnd(2) - main->From : m.capturedEnd(1) - main->From;
    // An index hint of the table names indexes the copy has not: the copy is read
    // without it.
    static const QRegularExpression hint(QStringLiteral("^\\s*(?:FORCE|USE|IGNORE)\\s+(?:INDEX|KEY)\\s*\\([^)]*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = hint.match(state.SearchPart.mid(main->From + main->Length));
    if (h.hasMatch())
        main->Length += h.capturedEnd(0);
    // Anything else after the name but a join or a condition would not fit the copy.
    const QString rest = state.SearchPart.mid(main->From + main->Length).trimmed();
    if (rest.startsWith(QStringLiteral("FORCE"), Qt::CaseInsensitive) || rest.startsWith(QStringLiteral("USE"), Qt::CaseInsensitive)
        || rest.startsWith(QStringLiteral("IGNORE"), Qt::CaseInsensitive))
        return false;
    return main->Alias.compare(qualifier, Qt::CaseInsensitive) == 0;
}

THistoryList THistoryState::List(TDBType type) const
{
    THistoryList l;
    l.Params = ListParams();
    l.Logical = ListSql();
    TMainTable main;
    if (!SortTable.isEmpty() && MainTableOf(*this, &main)) {
        // The copy holds the records in the list's order, numbered by HIST_SEEK: a
        // block is the next hundred of them, read through the search's own joins.
        QString part = SearchPart;
        part.replace(main.From, main.Length, QStringLiteral(" FROM ") + SortTable + QLatin1Char(' ') + main.Alias);
        const QString seek = main.Alias + QStringLiteral(".HIST_SEEK");
        l.Sql = QStringLiteral(" SELECT ") + SelectList + QStringLiteral(", ") + seek + QStringLiteral(" AS HIST_SEEK ") + part
            + FilterCondition();
        l.HasWhere = HasWhere || Filter.Active();
        l.Order = QStringLiteral(" ORDER BY ") + seek + QLatin1Char(' ');
        l.SeekColumn = seek;
        l.SeekDesc = false;
        l.Session = SortSession;
        return l;
    }
    const bool seek = FSQLOrderStr.isEmpty() && !SeekColumn.isEmpty();
    // The seek value as the server's text on MariaDB: a time with microseconds comes
    // back whole (a date-time value would keep only milliseconds, and a block would
    // start after rows of the same millisecond).
    const QString seekItem = type == dtMariaDB ? QStringLiteral("CAST(") + SeekColumn + QStringLiteral(" AS CHAR)")
                                               : SeekColumn;
    // Along the index of the default order, named to the server, while the filter
    // leaves no other index to weigh.
    QString part = SearchPart;
    const bool alongIndex = seek && type == dtMariaDB && !SeekIndex.isEmpty()
        && (Filter.Kind == THistoryFilter::fkNone || Filter.Kind == THistoryFilter::fkRange
            || TextCodes.contains(Filter.Expression));
    if (TMainTable main; alongIndex && MainTableOf(*this, &main))
        part.insert(main.From + main.Length, QStringLiteral(" FORCE INDEX (") + SeekIndex + QStringLiteral(") "));
    l.Sql = QStringLiteral(" SELECT ") + SelectList
        + (seek ? QStringLiteral(", ") + seekItem + QStringLiteral(" AS HIST_SEEK ") : QString()) + part
        + FilterCondition();
    l.HasWhere = HasWhere || Filter.Active();
    l.Order = OrderSql();
    if (seek) {
        l.SeekColumn = SeekColumn;
        l.SeekDesc = SeekDesc;
        if (SortsWithinSeek) {
            l.Bound = QStringLiteral(" SELECT ") + SeekColumn + QStringLiteral(" AS HIST_BOUND ") + SearchPart
                + FilterCondition();
            l.BoundHasWhere = l.HasWhere;
        }
    }
    return l;
}

QString THistoryState::SortTableSql(const QString &table, const QStringList &columns, const QString &engine) const
{
    // The records with every column of their table, renamed apart from the result's
    // names while they are ordered, and stored under their own names.
    TMainTable main;
    if (!MainTableOf(*this, &main) || columns.isEmpty())
        return {};
    const TSortCopy copy = SortCopyOf(*this);
    QStringList inner, outer;
    for (int i = 0; i < columns.size(); ++i) {
        inner << main.Alias + QLatin1Char('.') + columns.at(i) + QStringLiteral(" AS HIST_C%1").arg(i + 1);
        outer << QStringLiteral("HIST_C%1 AS ").arg(i + 1) + columns.at(i);
    }
    return QStringLiteral("CREATE TEMPORARY TABLE ") + table
        + QStringLiteral(" (HIST_SEEK BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY)")
        + (engine.isEmpty() ? QString() : QStringLiteral(" ENGINE=") + engine) + QStringLiteral(" SELECT ") + outer.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ( SELECT ") + SelectList + QStringLiteral(", ") + (copy.Hidden + inner).join(QStringLiteral(", "))
        + QLatin1Char(' ') + SearchPart + FilterCondition() + QStringLiteral(") HIST_ROWS ") + copy.Order;
}

QString THistoryState::SortSourceSql() const
{
    TMainTable main;
    if (!MainTableOf(*this, &main))
        return {};
    return QStringLiteral("SELECT * FROM ") + main.Table + QStringLiteral(" WHERE 1 = 0");
}

QString THistoryState::CountSql() const
{
    return QStringLiteral(" SELECT COUNT(*) AS CNT ") + SearchPart + FilterCondition();
}

QString THistoryState::FilterListSql(TDBType type, const QString &expression, int limit, int sampleRows) const
{
    // Another column's filter stays; the column's own filter is left out, so that
    // its list offers the other values too.
    const QString condition = Filter.Active() && Filter.Expression != expression ? FilterCondition() : QString();
    if (sampleRows > 0)
        return BlockSql(type,
                        QStringLiteral("SELECT LIST, COUNT(*) AS CNT, COUNT(*) OVER () AS HIST_VALUES FROM (")
                            + BlockSql(type, QStringLiteral("SELECT ") + expression + QStringLiteral(" AS LIST ") + SearchPart
                                                 + condition + DefaultOrder,
                                       0, sampleRows)
                            + QStringLiteral(") HIST_SAMPLE GROUP BY LIST ORDER BY CNT DESC, LIST"),
                        0, limit + 1);
    return BlockSql(type,
                    QStringLiteral("SELECT ") + expression
                        + QStringLiteral(" AS LIST, COUNT(*) AS CNT, COUNT(*) OVER () AS HIST_VALUES ") + SearchPart
                        + condition + QStringLiteral(" GROUP BY ") + expression
                        + QStringLiteral(" ORDER BY CNT DESC, LIST"),
                    0, limit + 1);
}

QString THistoryState::SourceFilterListSql(TDBType type, const QString &expression) const
{
    const auto source = ValueSources.constFind(expression);
    if (type != dtMariaDB || source == ValueSources.cend() || source->Columns.isEmpty())
        return {};
    const QString condition = Filter.Active() && Filter.Expression != expression ? FilterCondition() : QString();
    QString match;
    for (int i = 0; i < source->Columns.size(); ++i)
        match += QStringLiteral(" AND ") + source->Columns.at(i) + QStringLiteral(" = HIST_SOURCE.HIST_C%1").arg(i + 1);
    // Each value asked on its own (not turned into one join of every record): one
    // look-up along the records' index of its codes.
    return QStringLiteral("SET STATEMENT optimizer_switch = 'exists_to_in=off,semijoin=off' FOR "
                          "SELECT LIST, COUNT(*) AS CNT, COUNT(*) OVER () AS HIST_VALUES FROM (")
        + source->ValuesSql + QStringLiteral(") HIST_SOURCE WHERE EXISTS (SELECT 1 ") + SearchPart + condition + match
        + QStringLiteral(") GROUP BY LIST ORDER BY LIST");
}

QString THistoryState::SourceOrphanSql(TDBType type, const QString &expression) const
{
    const auto source = ValueSources.constFind(expression);
    if (type != dtMariaDB || source == ValueSources.cend() || source->Columns.isEmpty())
        return {};
    const QString condition = Filter.Active() && Filter.Expression != expression ? FilterCondition() : QString();
    QString match;
    for (int i = 0; i < source->Columns.size(); ++i)
        match += (i ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + source->Columns.at(i)
            + QStringLiteral(" = HIST_SOURCE.HIST_C%1").arg(i + 1);
    return QStringLiteral("SELECT 1 ") + SearchPart + condition + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM (")
        + source->ValuesSql + QStringLiteral(") HIST_SOURCE") + match + QStringLiteral(") LIMIT 1");
}

QString THistoryState::TimeSpanSql(TDBType type) const
{
    if (SeekColumn.isEmpty())
        return {};
    const QString condition = Filter.Active() && Filter.Kind != THistoryFilter::fkRange ? FilterCondition() : QString();
    // The first and the last record each read at one end of the time index.
    auto end = [&](const QString &direction) {
        return QStringLiteral("(") + BlockSql(type, QStringLiteral("SELECT ") + SeekColumn + QLatin1Char(' ') + SearchPart
                                                        + condition + QStringLiteral(" ORDER BY ") + SeekColumn + direction,
                                              0, 1)
            + QStringLiteral(")");
    };
    return QStringLiteral("SELECT ") + end(QString()) + QStringLiteral(" AS T1, ") + end(QStringLiteral(" DESC"))
        + QStringLiteral(" AS T2 ") + (type == dtMariaDB ? QString() : QStringLiteral("FROM DUAL"));
}

QList<THistoryFilterEntry> HistoryFilterEntries(QSqlQuery &query, int column, const QString &expression, int limit,
                                                const QString &emptyText, bool *more, qint64 *leftOut)
{
    // One value past the limit tells that there are more; the third field, where
    // there is one, how many values there are in all.
    QList<QVariant> values;
    qint64 all = -1;
    while (values.size() <= limit && query.next()) {
        values << query.value(0);
        if (all < 0 && query.record().count() > 2)
            all = query.value(2).toLongLong();
    }
    QList<THistoryFilterEntry> out = HistoryFilterEntries(values, column, expression, limit, emptyText, more);
    if (leftOut) {
        // The empty cells' entry stands for one value as well.
        const qint64 listed = out.size();
        *leftOut = all >= 0 ? std::max<qint64>(0, all - listed) : (more && *more ? qint64(values.size()) - listed : 0);
    }
    return out;
}

QList<THistoryFilterEntry> HistoryFilterEntries(const QList<QVariant> &values, int column, const QString &expression,
                                                int limit, const QString &emptyText, bool *more)
{
    QList<THistoryFilterEntry> out;
    bool hasNull = false;
    if (more)
        *more = false;
    for (const QVariant &v : values) {
        if (out.size() + (hasNull ? 1 : 0) >= limit) {
            if (more)
                *more = true;
            break;
        }
        if (v.isNull()) {
            hasNull = true;
            continue;
        }
        THistoryFilterEntry e;
        e.Filter.Kind = THistoryFilter::fkValue;
        e.Filter.Column = column;
        e.Filter.Expression = expression;
        e.Filter.Value = v;
        e.Text = v.toString();
        out << e;
    }
    std::sort(out.begin(), out.end(), [](const THistoryFilterEntry &a, const THistoryFilterEntry &b) {
        return a.Text < b.Text;
    });
    // Texts that look alike (an empty text, blanks around a value) are shown quoted.
    for (int i = 0; i < out.size(); ++i) {
        const QString shown = out.at(i).Text.trimmed();
        bool alike = shown.isEmpty() && hasNull;
        for (int j = 0; j < out.size() && !alike; ++j)
            alike = j != i && out.at(j).Text.trimmed() == shown;
        if (alike)
            out[i].Text = QLatin1Char('"') + out.at(i).Text + QLatin1Char('"');
    }
    if (hasNull) {
        THistoryFilterEntry e;
        e.Filter.Kind = THistoryFilter::fkNull;
        e.Filter.Column = column;
        e.Filter.Expression = expression;
        e.Text = emptyText;
        out.prepend(e);
    }
    for (THistoryFilterEntry &e : out)
        e.Filter.Text = e.Text;
    return out;
}

// A code as the server compares it with a record's number: a small integer would be
// bound as text, compared as a floating value, and no index would be read by it.
static QVariant CodeValue(QVariant v)
{
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        if (!v.isNull())
            v = v.toLongLong();
        break;
    default:
        break;
    }
    return v;
}

// The codes behind each looked-up text the entries offer, in one statement: the
// text table's codes of every value, told apart by the entry's number. The entries
// whose codes could not be read keep asking them within their statements.
static void ReadEntryCodes(QSqlDatabase &db, const THistoryTextCode &code, QList<THistoryFilterEntry> *entries)
{
    static const QString select = QStringLiteral("SELECT ");
    if (!code.CodesSql.startsWith(select, Qt::CaseInsensitive) || code.Columns.isEmpty())
        return;
    QStringList parts;
    QVariantMap params;
    for (int i = 0; i < entries->size(); ++i) {
        if (entries->at(i).Filter.Kind != THistoryFilter::fkValue)
            continue;
        const QString value = QStringLiteral(":F_T%1_").arg(i + 1);
        QString one = code.CodesSql;
        one.replace(QStringLiteral(":F_VALUE"), value);
        one.replace(0, select.size(), QStringLiteral("SELECT %1 AS HIST_N, ").arg(i));
        parts << one;
        params.insert(value, entries->at(i).Filter.Value);
    }
    if (parts.isEmpty())
        return;
    QSqlQuery q(db);
    QSqlError e;
    if (!HistoryExec(q, parts.join(QStringLiteral(" UNION ALL ")), params, &e))
        return;
    QList<QList<QVariantList>> codes(entries->size());
    while (q.next()) {
        const int n = q.value(0).toInt();
        if (n < 0 || n >= entries->size())
            continue;
        QVariantList row;
        for (int c = 0; c < code.Columns.size(); ++c)
            row << CodeValue(q.value(c + 1));
        codes[n] << row;
    }
    for (int i = 0; i < entries->size(); ++i)
        if (entries->at(i).Filter.Kind == THistoryFilter::fkValue) {
            (*entries)[i].Filter.Codes = codes.at(i);
            (*entries)[i].Filter.CodesRead = true;
        }
}

bool HistoryReadFilterList(QSqlDatabase &db, TDBType type, const THistoryState &state, int column,
                           const QString &expression, int limit, const QString &emptyText,
                           QList<THistoryFilterEntry> *entries, bool *more, bool *sampled, QSqlError *error,
                           int budgetMs, int sampleRows, qint64 *leftOut)
{
    THistoryState own = state;
    if (own.Filter.Expression == expression)
        own.Filter = THistoryFilter();
    const QVariantMap params = own.ListParams();
    *sampled = false;
    QSqlQuery q(db);
    const bool budget = type == dtMariaDB && budgetMs > 0;
    if (const QString source = state.SourceFilterListSql(type, expression); !source.isEmpty()) {
        // Every value of its table that the result holds: as many as the table has.
        if (!HistoryExec(q, source, params, error))
            return false;
        QList<QVariant> values;
        bool hasNull = false;
        while (q.next()) {
            values << q.value(0);
            hasNull = hasNull || values.constLast().isNull();
        }
        // Records whose codes the table does not know show empty cells: the entry for
        // them when the server finds one within the budget, or cannot tell in it.
        if (!hasNull && !state.ValueSources.value(expression).Whole) {
            QSqlQuery orphan(db);
            QSqlError e;
            const QString sql = (budget ? QStringLiteral("SET STATEMENT max_statement_time = %1 FOR ").arg(budgetMs / 1000.0)
                                        : QString())
                + state.SourceOrphanSql(type, expression);
            if (HistoryExec(orphan, sql, params, &e) ? orphan.next() : e.nativeErrorCode() == QLatin1String("1969"))
                values << QVariant();
            else if (e.isValid()) {
                if (error)
                    *error = e;
                return false;
            }
        }
        *entries = HistoryFilterEntries(values, column, expression, std::numeric_limits<int>::max() - 1, emptyText, more);
        if (leftOut)
            *leftOut = 0;
        if (const auto code = state.TextCodes.constFind(expression); code != state.TextCodes.cend())
            ReadEntryCodes(db, code.value(), entries);
        return true;
    }
    const QString whole = (budget ? QStringLiteral("SET STATEMENT max_statement_time = %1 FOR ").arg(budgetMs / 1000.0)
                                  : QString())
        + state.FilterListSql(type, expression, limit);
    QSqlError e;
    if (!HistoryExec(q, whole, params, &e)) {
        // Only a grouping that ran out of its time falls back to the newest records.
        if (!budget || e.nativeErrorCode() != QLatin1String("1969")) {
            if (error)
                *error = e;
            return false;
        }
        q = QSqlQuery(db);
        if (!HistoryExec(q, state.FilterListSql(type, expression, limit, sampleRows), params, error))
            return false;
        *sampled = true;
    }
    *entries = HistoryFilterEntries(q, column, expression, limit, emptyText, more, leftOut);
    if (const auto code = state.TextCodes.constFind(expression); code != state.TextCodes.cend())
        ReadEntryCodes(db, code.value(), entries);
    return true;
}

QList<THistoryFilterEntry> HistoryTimeRanges(const QDateTime &first, const QDateTime &last, int column,
                                             const QString &timeColumn, int limit)
{
    QList<THistoryFilterEntry> out;
    if (!first.isValid() || !last.isValid() || last < first)
        return out;
    QDateTime from(first.date(), QTime(first.time().hour(), 0));
    const qint64 hours = from.secsTo(last) / 3600 + 1;
    const bool byDay = hours > limit;
    if (byDay)
        from = QDateTime(first.date(), QTime(0, 0));
    while (from <= last && out.size() < limit) {
        const QDateTime to = byDay ? from.addDays(1) : from.addSecs(3600);
        THistoryFilterEntry e;
        e.Filter.Kind = THistoryFilter::fkRange;
        e.Filter.Column = column;
        e.Filter.Expression = timeColumn;
        e.Filter.Value = from;
        e.Filter.To = to;
        e.Text = byDay ? from.toString(QStringLiteral("yy-MM-dd"))
                       : from.toString(QStringLiteral("yy-MM-dd, HH:00")) + QStringLiteral(" ~ ")
                + to.toString(QStringLiteral("HH:00"));
        e.Filter.Text = e.Text;
        out << e;
        from = to;
    }
    return out;
}

QString HistoryKeyConcat(TDBType type, const QStringList &parts)
{
    QStringList items;
    for (const QString &p : parts)
        items << (type == dtMariaDB ? QStringLiteral("COALESCE(") + p.trimmed() + QStringLiteral(", '')") : p.trimmed());
    if (type == dtMariaDB)
        return QStringLiteral("CONCAT_WS('|', ") + items.join(QStringLiteral(", ")) + QStringLiteral(")");
    return QLatin1Char('(') + items.join(QStringLiteral(" || '|' || ")) + QLatin1Char(')');
}

QString THistoryState::FilteredListSql(const QString &expression) const
{
    // The codes read for the state's own filter, when it is on this expression.
    THistoryFilter f = Filter.Kind == THistoryFilter::fkValue && Filter.Expression == expression ? Filter : THistoryFilter();
    f.Kind = THistoryFilter::fkValue;
    f.Expression = expression;
    return QStringLiteral(" SELECT ") + SelectList + SearchPart + JoinCondition(HasWhere, ValueCondition(f, TextCodes))
        + QLatin1Char(' ') + OrderSql();
}

QVariantMap THistoryState::FilteredParams(const QVariant &value) const
{
    QVariantMap p = Params;
    p.insert(QStringLiteral(":F_VALUE"), value);
    return p;
}

QString THistoryState::OrderBy(const QList<QPair<QString, bool>> &sorted)
{
    QStringList parts;
    for (const auto &s : sorted)
        parts << (s.second ? s.first + QStringLiteral(" DESC") : s.first);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- running

static void BindAll(QSqlQuery &query, const QString &sql, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (sql.contains(it.key()))
            query.bindValue(it.key(), it.value());
}

static bool ExecOnce(QSqlQuery &query, const QString &sql, const QVariantMap &params)
{
    if (!query.prepare(sql))
        return false;
    BindAll(query, sql, params);
    return query.exec();
}

namespace {

// The list statements a worker has prepared on its connection, the latest first: a
// list read again with the same statement (a search made again, the next block read
// ahead) runs it with its new values without preparing it once more. Dropped before
// the worker's connection closes.
struct TKeptStatement
{
    QString Sql;
    std::unique_ptr<QSqlQuery> Query;
    // Where the result's fields stand for the columns last read through it (found
    // once: the result's description is the statement's, not the values').
    QStringList Names;
    QVector<int> FieldOf;
    int SeekField = -1;
};
struct TKeptStatements
{
    QString Connection;
    std::vector<TKeptStatement> Queries;
    static constexpr size_t Kept = 4;
};
thread_local TKeptStatements tKept;

void DropKeptStatements()
{
    tKept.Queries.clear();
    tKept.Connection.clear();
}

// Runs a list statement on a worker's connection, through the statement kept from an
// earlier read when there is one (a kept statement that fails, its connection lost
// meanwhile, is prepared anew). The statement stays valid until the next one this
// thread runs here; nullptr with the error.
TKeptStatement *ExecKept(QSqlDatabase db, const QString &sql, const QVariantMap &params, QSqlError *error)
{
    if (tKept.Connection != db.connectionName()) {
        DropKeptStatements();
        tKept.Connection = db.connectionName();
    }
    auto &queries = tKept.Queries;
    for (auto it = queries.begin(); it != queries.end(); ++it) {
        if (it->Sql != sql)
            continue;
        TKeptStatement kept = std::move(*it);
        queries.erase(it);
        BindAll(*kept.Query, sql, params);
        if (kept.Query->exec()) {
            queries.insert(queries.begin(), std::move(kept));
            return &queries.front();
        }
        break;
    }
    TKeptStatement fresh;
    fresh.Sql = sql;
    fresh.Query = std::make_unique<QSqlQuery>(db);
    fresh.Query->setForwardOnly(true);
    if (!ExecOnce(*fresh.Query, sql, params)) {
        if (error)
            *error = StatementError(*fresh.Query);
        return nullptr;
    }
    queries.insert(queries.begin(), std::move(fresh));
    if (queries.size() > TKeptStatements::Kept)
        queries.pop_back();
    return &queries.front();
}

} // namespace

bool HistoryExec(QSqlQuery &query, const QString &sql, const QVariantMap &params, QSqlError *error)
{
    query.setForwardOnly(true);
    // On the data module's connection (its own thread only: workers keep to their
    // own connections) a read that finds it lost runs once more on the new one (the
    // data module decides what a lost connection means).
    if (DM && QThread::currentThread() == DM->thread() && query.driver() == DM->Con().driver())
        return DM->ExecRead(query, sql, params, error);
    if (ExecOnce(query, sql, params))
        return true;
    if (error)
        *error = StatementError(query);
    return false;
}

void RunKeyReads(QWidget *owner, const std::function<void()> &reads)
{
    if (!DM) {
        reads();
        return;
    }
    const bool known = DM->ConnectionLost();
    DM->BeginQuietLoss();
    reads();
    const QSqlError lost = DM->EndQuietLoss();
    if (lost.isValid() && !known)
        DM->ShowOperationError(owner, lost, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

// ---------------------------------------------------------------- work aside

namespace {

// A thread that runs the reads of the history windows one after another on its own
// connection, kept open between them: a window's read waits neither for a new
// thread nor for a new session. A connection the server has dropped meanwhile is
// found lost by the read's first statement and opened again (RunReading).
class TAsideWorker : public QThread
{
public:
    using TJob = std::function<void()>;

    // Hands `job` over; the worker must be idle.
    void Give(TJob job)
    {
        QMutexLocker lock(&FLock);
        FJob = std::move(job);
        FWake.wakeOne();
    }
    void Quit()
    {
        QMutexLocker lock(&FLock);
        FQuit = true;
        FWake.wakeOne();
    }

protected:
    void run() override
    {
        for (;;) {
            TJob job;
            {
                QMutexLocker lock(&FLock);
                while (!FJob && !FQuit)
                    FWake.wait(&FLock);
                if (!FJob)
                    break;
                job = std::move(FJob);
                FJob = nullptr;
            }
            job();
        }
        DropKeptStatements();
        TDBConnectionFactory::Close(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside")));
    }

private:
    QMutex FLock;
    QWaitCondition FWake;
    TJob FJob;
    bool FQuit = false;
};

// The idle workers. A read takes one (or starts one when all are busy: reads of
// several windows run side by side) and gives it back when done; a few stay, each
// with its connection. They end with the application.
class TAsidePool
{
public:
    static TAsidePool &Instance()
    {
        static TAsidePool *pool = nullptr;
        static QMutex made;
        QMutexLocker lock(&made);
        if (!pool) {
            pool = new TAsidePool;
            // Before the application object goes: the connections close in their
            // threads while the drivers are still loaded.
            static TAsidePool **self = &pool;
            qAddPostRoutine([] {
                delete *self;
                *self = nullptr;
            });
        }
        return *pool;
    }

    TAsideWorker *Take()
    {
        QMutexLocker lock(&FLock);
        if (!FIdle.isEmpty())
            return FIdle.takeLast();
        // Workers that ended while others were idle go now.
        for (qsizetype i = FAll.size() - 1; i >= 0; --i)
            if (FAll.at(i)->isFinished())
                delete FAll.takeAt(i);
        auto *w = new TAsideWorker;
        w->start();
        FAll << w;
        return w;
    }
    // Back to the idle ones, or ended when enough are idle.
    void Give(TAsideWorker *w)
    {
        QMutexLocker lock(&FLock);
        if (FIdle.size() < kKept)
            FIdle << w;
        else
            w->Quit();
    }

    ~TAsidePool()
    {
        for (TAsideWorker *w : std::as_const(FAll)) {
            w->Quit();
            w->wait();
            delete w;
        }
    }

private:
    // A search's count and its list's next block read ahead run side by side.
    static constexpr int kKept = 3;
    QMutex FLock;
    QList<TAsideWorker *> FIdle, FAll;
};

// The settings a kept connection was opened with.
QString ConnectionSettings(const TDBConnectionFactory &factory)
{
    const TDBConnectionParams p = factory.Params();
    return QStringList{p.Driver, p.HostName, QString::number(p.Port), p.DatabaseName, p.UserName, p.Password,
                       p.ConnectOptions}
        .join(QChar(0));
}

// Runs `work` on the calling worker's own connection (kept between reads; one
// kept from a read of other `settings`, another database, goes first). False with
// the statement's error, or the reason the connection could not be opened.
bool RunOnWorkerConnection(const TDBConnectionFactory &factory, const QString &settings, const THistoryAsideWork &work,
                           QSqlError *failure)
{
    const QString name = TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside"));
    thread_local QString keptSettings;
    if (keptSettings != settings) {
        DropKeptStatements();
        TDBConnectionFactory::Close(name);
    }
    keptSettings = settings;
    QString why;
    // Counts, ordered copies and reports over long periods take their time on the
    // server: their connection waits long for an answer, and a watch cuts it as
    // soon as the server stops answering.
    const TDBConnectionFactory longStatements = factory.ForLongStatements();
    bool ok = false;
    // A connection lost meanwhile (the database was restarted) is opened again and
    // the work runs once more; not after the server stopped answering.
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        QSqlDatabase db = longStatements.Ensure(name, &why);
        if (!db.isOpen())
            break;
        QSqlError e;
        bool cut = false;
        {
            const TLongStatementWatch watch(longStatements, db);
            ok = work(db, &e);
            cut = watch.Cut();
        }
        if (ok)
            break;
        *failure = e;
        why = e.text();
        if (ClassifyDbError(e, true) != TDbErrorClass::Connection)
            break;
        db.close();
        if (cut)
            break;
    }
    if (!ok && !failure->isValid())
        *failure = QSqlError(why, why, QSqlError::ConnectionError);
    return ok;
}

} // namespace

void HistoryStartAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work)
{
    TAsidePool &pool = TAsidePool::Instance();
    TAsideWorker *worker = pool.Take();
    // The factory and the work are the job's own: nothing of the caller needs to
    // outlive this call.
    worker->Give([factory, settings = ConnectionSettings(factory), work, worker, &pool] {
        QSqlError failure;
        RunOnWorkerConnection(factory, settings, work, &failure);
        pool.Give(worker);
    });
}

QList<bool> HistoryRunAsideAll(const TDBConnectionFactory &factory, const QList<THistoryAsideWork> &works,
                               QList<QSqlError> *errors, bool withInput)
{
    // What the jobs leave here; shared, so that nothing a job touches at its end
    // depends on this call still waiting.
    struct TOutcome
    {
        QMutex Lock;
        qsizetype Remaining = 0;
        QEventLoop *Waiting = nullptr;
        QList<bool> Ok;
        QList<QSqlError> Failures;
    };
    const auto outcome = std::make_shared<TOutcome>();
    QEventLoop loop;
    outcome->Waiting = &loop;
    outcome->Remaining = works.size();
    outcome->Ok.resize(works.size());
    outcome->Failures.resize(works.size());
    TAsidePool &pool = TAsidePool::Instance();
    const QString settings = ConnectionSettings(factory);
    for (qsizetype i = 0; i < works.size(); ++i) {
        TAsideWorker *worker = pool.Take();
        worker->Give([&, i, outcome, worker] {
            QSqlError failure;
            const bool ok = RunOnWorkerConnection(factory, settings, works.at(i), &failure);
            // Idle again before the caller learns of it: its next read takes this worker.
            pool.Give(worker);
            QMutexLocker lock(&outcome->Lock);
            outcome->Ok[i] = ok;
            outcome->Failures[i] = failure;
            // The last one wakes the caller: a quit posted to its loop (one that has
            // not started yet quits as soon as it does).
            if (--outcome->Remaining == 0 && outcome->Waiting)
                QMetaObject::invokeMethod(outcome->Waiting, "quit", Qt::QueuedConnection);
        });
    }
    // The window keeps painting and its timers keep running meanwhile.
    for (;;) {
        {
            QMutexLocker lock(&outcome->Lock);
            if (outcome->Remaining == 0) {
                outcome->Waiting = nullptr;
                break;
            }
        }
        loop.exec(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    if (errors)
        *errors = outcome->Failures;
    return outcome->Ok;
}

bool HistoryRunAside(const TDBConnectionFactory &factory, const THistoryAsideWork &work, QSqlError *error,
                     bool withInput)
{
    QList<QSqlError> errors;
    const bool ok = HistoryRunAsideAll(factory, {work}, &errors, withInput).first();
    if (!ok && error)
        *error = errors.first();
    return ok;
}

// ---------------------------------------------------------------- a session of its own

class THistorySession
{
public:
    explicit THistorySession(const TDBConnectionFactory &factory)
        : FShared(std::make_shared<TShared>())
    {
        FShared->Factory = factory;
        FShared->Settings = ConnectionSettings(factory);
        FThread = QThread::create([shared = FShared] { Loop(*shared); });
        FThread->start();
    }
    ~THistorySession()
    {
        {
            QMutexLocker lock(&FShared->Lock);
            FShared->Quit = true;
            FShared->Wake.wakeAll();
        }
        if (QThread::currentThread() == FThread) {
            // The last holder let go within the session's own work: the thread ends
            // after it, and goes once it has.
            QObject::connect(FThread, &QThread::finished, FThread, &QObject::deleteLater);
            return;
        }
        FThread->wait();
        delete FThread;
    }
    bool OnSessionThread() const { return QThread::currentThread() == FThread; }
    // Gives `job` to the session; it runs after those given before.
    void Give(std::function<void()> job)
    {
        QMutexLocker lock(&FShared->Lock);
        FShared->Jobs << std::move(job);
        FShared->Wake.wakeAll();
    }
    const TDBConnectionFactory &Factory() const { return FShared->Factory; }
    const QString &Settings() const { return FShared->Settings; }

private:
    struct TShared
    {
        TDBConnectionFactory Factory;
        QString Settings;
        QMutex Lock;
        QWaitCondition Wake;
        QList<std::function<void()>> Jobs;
        bool Quit = false;
    };
    static void Loop(TShared &shared)
    {
        for (;;) {
            std::function<void()> job;
            {
                QMutexLocker lock(&shared.Lock);
                while (shared.Jobs.isEmpty() && !shared.Quit)
                    shared.Wake.wait(&shared.Lock);
                if (shared.Jobs.isEmpty())
                    break;
                job = shared.Jobs.takeFirst();
            }
            job();
        }
        // The session's temporary tables go with its connection.
        DropKeptStatements();
        TDBConnectionFactory::Close(TDBConnectionFactory::ThreadConnectionName(QStringLiteral("HistoryAside")));
    }

    std::shared_ptr<TShared> FShared;
    QThread *FThread = nullptr;
};

std::shared_ptr<THistorySession> HistoryOpenSession(const TDBConnectionFactory &factory)
{
    return std::make_shared<THistorySession>(factory);
}

// Runs `work` on the session and waits: processing this thread's events with
// `events` (input too with `withInput`), else only waiting (a block of the copy is a
// read of a hundred rows by their running number).
static bool RunInSession(THistorySession &session, const THistoryAsideWork &work, QSqlError *error, bool events,
                         bool withInput)
{
    QSqlError failure;
    if (session.OnSessionThread()) {
        const bool ok = RunOnWorkerConnection(session.Factory(), session.Settings(), work, &failure);
        if (!ok && error)
            *error = failure;
        return ok;
    }
    struct TOutcome
    {
        QMutex Lock;
        QWaitCondition Finished;
        bool Done = false;
        bool Ok = false;
        QSqlError Failure;
        QEventLoop *Waiting = nullptr;
    };
    const auto outcome = std::make_shared<TOutcome>();
    QEventLoop loop;
    if (events)
        outcome->Waiting = &loop;
    // The work is the caller's, which waits for it here.
    session.Give([&session, &work, outcome] {
        QSqlError f;
        const bool ok = RunOnWorkerConnection(session.Factory(), session.Settings(), work, &f);
        QMutexLocker lock(&outcome->Lock);
        outcome->Ok = ok;
        outcome->Failure = f;
        outcome->Done = true;
        outcome->Finished.wakeAll();
        if (outcome->Waiting)
            QMetaObject::invokeMethod(outcome->Waiting, "quit", Qt::QueuedConnection);
    });
    {
        QMutexLocker lock(&outcome->Lock);
        while (!outcome->Done) {
            if (!events) {
                outcome->Finished.wait(&outcome->Lock);
                continue;
            }
            lock.unlock();
            loop.exec(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            lock.relock();
        }
        outcome->Waiting = nullptr;
    }
    if (!outcome->Ok && error)
        *error = outcome->Failure;
    return outcome->Ok;
}

bool HistoryRunInSession(const std::shared_ptr<THistorySession> &session, const THistoryAsideWork &work,
                         QSqlError *error, bool withInput)
{
    if (!session) {
        if (error)
            *error = QSqlError(QStringLiteral("no session"), QString(), QSqlError::ConnectionError);
        return false;
    }
    return RunInSession(*session, work, error, true, withInput);
}

QString HistorySortTableName()
{
    static std::atomic<int> copies{0};
    static const quint32 run = QRandomGenerator::global()->generate() % 1000000;
    return QStringLiteral("HIST_SORT_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(run)
        .arg(++copies);
}

bool HistoryMakeSortCopy(const std::shared_ptr<THistorySession> &session, const THistoryState &state,
                         const QString &table, std::atomic<qint64> *connection, QSqlError *error, bool withInput,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then)
{
    if (connection)
        *connection = 0;
    return HistoryRunInSession(session, [&](QSqlDatabase &db, QSqlError *e) {
        QSqlQuery q(db);
        if (!HistoryExec(q, QStringLiteral("SELECT CONNECTION_ID()"), {}, e))
            return false;
        if (connection && q.next())
            *connection = q.value(0).toLongLong();
        // The rows are read as committed, without locking them: the servers keep
        // writing records while the copy is made.
        q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        // The copy holds every column of the listed table: their names first.
        const QString source = state.SortSourceSql();
        if (source.isEmpty()) {
            *e = QSqlError(QStringLiteral("no ordered copy of this list"), QString(), QSqlError::StatementError);
            return false;
        }
        if (!HistoryExec(q, source, {}, e))
            return false;
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.record().fieldName(i);
        // The records are ordered with their columns beside the keys (their length
        // within the limit, so each record is read once, not looked up again after
        // the sort); the small tables the sort reads a text from (the intersection
        // names) are joined by hashing a buffer of records, not by a look-up for
        // each record.
        auto fill = [&](const QString &engine) {
            return HistoryExec(q,
                               QStringLiteral("SET STATEMENT max_length_for_sort_data = 65536, join_cache_level = 4, "
                                              "join_buffer_size = 4194304 FOR ")
                                   + state.SortTableSql(table, columns, engine),
                               state.ListParams(), e);
        };
        // The copy is a scratch table, written once and then only read: without the
        // undo and redo of a transactional table the copy of a city's two weeks is
        // made a sixth sooner. A server without that engine, with it disabled or
        // held to one engine of its own gets the copy in its default engine.
        bool ok = fill(QStringLiteral("MyISAM"));
        static const QStringList noEngine{QStringLiteral("1286"), QStringLiteral("1726"), QStringLiteral("1290")};
        if (!ok && noEngine.contains(e->nativeErrorCode())) {
            *e = QSqlError();
            ok = fill(QString());
        }
        if (connection)
            *connection = 0;
        if (ok && then)
            ok = then(db, e);
        if (!ok)
            q.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + table);
        return ok;
    }, error, withInput);
}

// ---------------------------------------------------------------- THistoryListModel

// A block read ahead: filled on the worker, taken on the model's thread. The worker
// holds its own reference, so a model that moved on (closed, reopened, gone) leaves
// it behind unread.
struct THistoryListModel::TAhead
{
    int Offset = 0; // the rows read before the block
    QMutex Lock;
    QWaitCondition Finished;
    bool Done = false;
    bool Ok = false;
    QVector<QVector<QVariant>> Rows;
    TCursor To;
};

THistoryListModel::THistoryListModel(QObject *parent) : QAbstractTableModel(parent) {}

void THistoryListModel::SetColumns(const QList<THistoryColumn> &columns)
{
    bool same = columns.size() == FColumns.size();
    for (int c = 0; same && c < columns.size(); ++c)
        same = columns.at(c).Name == FColumns.at(c).Name;
    if (same) {
        // New captions (a language switch): the rows read stay.
        FColumns = columns;
        if (!FColumns.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, FColumns.size() - 1);
        return;
    }
    beginResetModel();
    FColumns = columns;
    DropRows();
    FOpen = false;
    FCursor = TCursor();
    FAhead.reset();
    endResetModel();
}

int THistoryListModel::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
                             QSqlError *error)
{
    THistoryList list;
    list.Sql = sql;
    list.Order.clear();
    list.Params = params;
    list.Logical = sql;
    return Open(db, type, list, error);
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const THistoryList &list, QSqlError *error)
{
    // The first block is read before anything changes: a statement that fails
    // leaves the rows shown before.
    TFirstBlock first;
    QSqlError e;
    if (!ReadFirstBlock(db, type, list, FColumns, &first, &e)) {
        FLastError = e;
        if (error)
            *error = e;
        return false;
    }
    Adopt(db, type, list, first);
    return true;
}

void THistoryListModel::Close()
{
    beginResetModel();
    DropRows();
    FOpen = false;
    FCursor = TCursor();
    FAhead.reset();
    endResetModel();
}

bool THistoryListModel::ReadFirstBlock(QSqlDatabase db, TDBType type, const THistoryList &list,
                                       const QList<THistoryColumn> &columns, TFirstBlock *block, QSqlError *error,
                                       const QString &key, int keyRows)
{
    int keyColumn = -1;
    for (int c = 0; c < columns.size() && !key.isEmpty(); ++c)
        if (columns.at(c).Name == QLatin1String("KEYVALUE"))
            keyColumn = c;
    TCursor cursor;
    block->Rows.clear();
    block->StartSeek.clear();
    block->StartTies.clear();
    for (int from = 0;;) {
        block->StartSeek << cursor.LastSeek;
        block->StartTies << cursor.Ties;
        if (!ReadBlockOn(db, type, list, columns, cursor, from, &block->Rows, &cursor, error))
            return false;
        bool found = keyColumn < 0;
        for (int r = from; r < block->Rows.size() && !found; ++r) {
            found = block->Rows.at(r).at(keyColumn).toString() == key;
            if (found)
                block->KeyRow = r;
        }
        if (found || cursor.AtEnd || block->Rows.size() >= keyRows || block->Rows.size() == from)
            break;
        from = block->Rows.size();
    }
    if (keyColumn >= 0 && block->KeyRow < 0 && block->StartSeek.size() > 1) {
        // The key is not near the top: the list starts at its top, with its first
        // block alone. The grid holds only a few blocks; the rows read past them
        // would be let go at once and read again, block by block, when looked at.
        block->Rows.resize(HistoryBlockRows);
        cursor.LastSeek = block->StartSeek.at(1);
        cursor.Ties = block->StartTies.at(1);
        cursor.AtEnd = false;
        block->StartSeek.resize(1);
        block->StartTies.resize(1);
    }
    block->LastSeek = cursor.LastSeek;
    block->Ties = cursor.Ties;
    block->AtEnd = cursor.AtEnd;
    return true;
}

void THistoryListModel::Adopt(QSqlDatabase db, TDBType type, const THistoryList &list, const TFirstBlock &first)
{
    // The rows shown before and the block read ahead for them are freed once the
    // grid has the new rows (freeing thousands of cells is no part of the reset).
    QVector<TBlock> shown;
    std::shared_ptr<TAhead> ahead = std::move(FAhead);
    beginResetModel();
    FDb = db;
    FType = type;
    FList = list;
    shown.swap(FBlocks);
    DropRows();
    // The first rows go into blocks of the grid's size, each with where its reading
    // started (a block read without it is held for as long as the list is open).
    for (int r = 0, b = 0; r < first.Rows.size(); r += HistoryBlockRows, ++b) {
        TCursor from;
        const bool known = b < first.StartSeek.size() && b < first.StartTies.size();
        if (known) {
            from.LastSeek = first.StartSeek.at(b);
            from.Ties = first.StartTies.at(b);
        }
        AppendBlock(from, first.Rows.mid(r, HistoryBlockRows), known);
    }
    FCursor.LastSeek = first.LastSeek;
    FCursor.Ties = first.Ties;
    FCursor.AtEnd = first.AtEnd;
    FAdoptedKeyRow = first.KeyRow < FRowCount ? first.KeyRow : -1;
    FOpen = true;
    FLastError = QSqlError();
    endResetModel();
    ReadAhead();
}

bool THistoryListModel::ReadBlock(const TCursor &from, int offset, QVector<QVector<QVariant>> *block, TCursor *to,
                                  QSqlError *error) const
{
    return ReadBlockOn(DM ? DM->Con() : FDb, FType, FList, FColumns, from, offset, block, to, error);
}

void THistoryListModel::ReadAhead()
{
    FAhead.reset();
    // Read where the later blocks are read: the data module's database, from any of
    // its connections.
    if (!FOpen || FCursor.AtEnd || !DM)
        return;
    auto ahead = std::make_shared<TAhead>();
    ahead->Offset = FRowCount;
    FAhead = ahead;
    HistoryStartAside(DM->ConnectionFactory(),
                      [ahead, type = FType, list = FList, columns = FColumns, from = FCursor](QSqlDatabase &db,
                                                                                           QSqlError *error) {
        QVector<QVector<QVariant>> rows;
        TCursor to;
        const bool ok = ReadBlockOn(db, type, list, columns, from, ahead->Offset, &rows, &to, error);
        QMutexLocker lock(&ahead->Lock);
        ahead->Ok = ok;
        ahead->Rows = std::move(rows);
        ahead->To = to;
        ahead->Done = true;
        ahead->Finished.wakeAll();
        return ok;
    });
}

bool THistoryListModel::TakeAhead(QVector<QVector<QVariant>> *block, TCursor *to)
{
    const std::shared_ptr<TAhead> ahead = std::move(FAhead);
    FAhead.reset();
    if (!ahead || ahead->Offset != FRowCount)
        return false;
    QMutexLocker lock(&ahead->Lock);
    while (!ahead->Done)
        ahead->Finished.wait(&ahead->Lock);
    if (!ahead->Ok)
        return false;
    *block = std::move(ahead->Rows);
    *to = ahead->To;
    return true;
}

bool THistoryListModel::ReadBlockOn(QSqlDatabase db, TDBType type, const THistoryList &list,
                                    const QList<THistoryColumn> &columns, const TCursor &from, int offset,
                                    QVector<QVector<QVariant>> *block, TCursor *to, QSqlError *error,
                                    int blockRows)
{
    // A list of a session's temporary table is read on that session.
    if (list.Session && !list.Session->OnSessionThread()) {
        THistoryList there = list;
        there.Session.reset();
        QSqlError e;
        const bool ok = RunInSession(*list.Session, [&](QSqlDatabase &own, QSqlError *failure) {
            return ReadBlockOn(own, type, there, columns, from, offset, block, to, failure, blockRows);
        }, &e, false, false);
        if (!ok && error)
            *error = e;
        return ok;
    }
    QString sql;
    QVariantMap params = list.Params;
    const bool seek = !list.SeekColumn.isEmpty() && from.LastSeek.isValid();
    const QString at = list.SeekColumn + (list.SeekDesc ? QStringLiteral(" <= ") : QStringLiteral(" >= "))
        + QStringLiteral(":HIST_SEEK_AT");
    // A list that sorts within a seek value: the block's rows lie between where the
    // last block ended and the seek value of the last row the block can hold, its
    // skipped rows counted, which the index gives without a sort. That value is read
    // first, so that the server reads the block's rows by a range of the index.
    QString bound;
    if (!list.Bound.isEmpty() && !list.SeekColumn.isEmpty()) {
        const int rows = (seek ? from.Ties : offset) + blockRows;
        const QString nearest = BlockSql(type,
                                         list.Bound + (seek ? JoinCondition(list.BoundHasWhere, at) : QString())
                                             + QStringLiteral(" ORDER BY ") + list.SeekColumn
                                             + (list.SeekDesc ? QStringLiteral(" DESC") : QString()),
                                         0, rows);
        const QString far = (list.SeekDesc ? QStringLiteral("MIN") : QStringLiteral("MAX"))
            + QStringLiteral("(HIST_BOUND)");
        QSqlQuery b(db);
        QVariantMap boundParams = list.Params;
        if (seek)
            boundParams.insert(QStringLiteral(":HIST_SEEK_AT"), from.LastSeek);
        if (!HistoryExec(b,
                         QStringLiteral("SELECT ")
                             + (type == dtMariaDB ? QStringLiteral("CAST(") + far + QStringLiteral(" AS CHAR)") : far)
                             + QStringLiteral(" FROM (") + nearest + QStringLiteral(") HIST_NEAREST"),
                         boundParams, error))
            return false;
        const QVariant farValue = b.next() ? b.value(0) : QVariant();
        if (farValue.isNull()) {
            // No row is left.
            *to = from;
            to->AtEnd = true;
            return true;
        }
        bound = list.SeekColumn + (list.SeekDesc ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
            + QStringLiteral(":HIST_SEEK_FAR");
        params.insert(QStringLiteral(":HIST_SEEK_FAR"), farValue);
    }
    if (seek) {
        // Seek: the rows at or after the last row's value, past the ones already read
        // with that value (an index gives them in the same order each time).
        sql = BlockSql(type,
                       list.Sql + JoinCondition(list.HasWhere, bound.isEmpty() ? at : at + QStringLiteral(" AND ") + bound)
                           + list.Order,
                       from.Ties, blockRows);
        params.insert(QStringLiteral(":HIST_SEEK_AT"), from.LastSeek);
    } else {
        sql = BlockSql(type, list.Sql + (bound.isEmpty() ? QString() : JoinCondition(list.HasWhere, bound)) + list.Order,
                       offset, blockRows);
    }
    // On a worker's connection (only its own thread uses it) the statement prepared
    // by an earlier read of the same list is run again with the new values.
    const bool worker = db.connectionName().startsWith(QStringLiteral("HistoryAside_"));
    QSqlQuery own(db);
    TKeptStatement *kept = worker ? ExecKept(db, sql, params, error) : nullptr;
    if (worker ? !kept : !HistoryExec(own, sql, params, error))
        return false;
    QSqlQuery &q = worker ? *kept->Query : own;
    // Where each column's field stands: found once for a kept statement.
    QVector<int> ownFields;
    int ownSeek = -1;
    bool same = kept && kept->Names.size() == columns.size();
    for (int c = 0; same && c < columns.size(); ++c)
        same = kept->Names.at(c) == columns.at(c).Name;
    if (!same) {
        const QSqlRecord rec = q.record();
        QVector<int> &fieldOf = kept ? kept->FieldOf : ownFields;
        fieldOf = QVector<int>(columns.size(), -1);
        for (int c = 0; c < columns.size(); ++c)
            fieldOf[c] = rec.indexOf(columns.at(c).Name);
        (kept ? kept->SeekField : ownSeek) = list.SeekColumn.isEmpty() ? -1 : rec.indexOf(QStringLiteral("HIST_SEEK"));
        if (kept) {
            kept->Names.clear();
            for (const THistoryColumn &c : columns)
                kept->Names << c.Name;
        }
    }
    const QVector<int> &fieldOf = kept ? kept->FieldOf : ownFields;
    const int seekField = list.SeekColumn.isEmpty() ? -1 : (kept ? kept->SeekField : ownSeek);
    *to = from;
    int read = 0;
    if (block->isEmpty())
        block->reserve(blockRows);
    while (q.next()) {
        QVector<QVariant> row(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (fieldOf[c] >= 0)
                row[c] = q.value(fieldOf[c]);
        block->append(std::move(row));
        if (seekField >= 0) {
            QVariant v = q.value(seekField);
            if (to->LastSeek.isValid() && v == to->LastSeek)
                ++to->Ties;
            else {
                to->LastSeek = std::move(v);
                to->Ties = 1;
            }
        }
        ++read;
    }
    to->AtEnd = read < blockRows;
    return true;
}

void THistoryListModel::DropRows()
{
    FBlocks.clear();
    FHeld.clear();
    FRowCount = 0;
    FFailedBlock = -1;
    FAdoptedKeyRow = -1;
}

void THistoryListModel::AppendBlock(const TCursor &from, QVector<QVector<QVariant>> rows, bool known)
{
    TBlock b;
    b.FromSeek = from.LastSeek;
    b.FromTies = from.Ties;
    b.Known = known;
    FRowCount += int(rows.size());
    b.Rows = std::move(rows);
    FBlocks.append(std::move(b));
    Hold(int(FBlocks.size()) - 1);
}

void THistoryListModel::Hold(int b) const
{
    TBlock &block = FBlocks[b];
    block.Used = ++FClock;
    if (block.Held)
        return;
    block.Held = true;
    FHeld.append(b);
    // The blocks looked at longest ago are let go (a block whose start is not known
    // stays); what the grid shows and the blocks beside it stay held.
    while (FHeld.size() > HeldBlocks) {
        int oldest = -1;
        for (int i = 0; i < FHeld.size(); ++i) {
            const TBlock &h = FBlocks.at(FHeld.at(i));
            if (FHeld.at(i) != b && h.Known && (oldest < 0 || h.Used < FBlocks.at(FHeld.at(oldest)).Used))
                oldest = i;
        }
        if (oldest < 0)
            break;
        TBlock &gone = FBlocks[FHeld.at(oldest)];
        gone.Held = false;
        gone.Rows = QVector<QVector<QVariant>>();
        FHeld.remove(oldest);
    }
}

const QVector<QVector<QVariant>> *THistoryListModel::BlockRows(int b) const
{
    if (b < 0 || b >= FBlocks.size())
        return nullptr;
    TBlock &block = FBlocks[b];
    if (!block.Held) {
        // A block let go is read again from where its reading started: the same rows
        // in the same order (the list's order names every row).
        TCursor from;
        from.LastSeek = block.FromSeek;
        from.Ties = block.FromTies;
        from.AtEnd = false;
        QVector<QVector<QVariant>> rows;
        TCursor to;
        QSqlError e;
        if (!ReadBlock(from, b * HistoryBlockRows, &rows, &to, &e)) {
            FLastError = e;
            if (FFailedBlock != b) {
                // Told once, after the paint that asked for the rows.
                FFailedBlock = b;
                QMetaObject::invokeMethod(const_cast<THistoryListModel *>(this),
                                          [this, e] { emit const_cast<THistoryListModel *>(this)->BlockFailed(e); },
                                          Qt::QueuedConnection);
            }
            return nullptr;
        }
        FFailedBlock = -1;
        block.Rows = std::move(rows);
    }
    Hold(b);
    return &block.Rows;
}

int THistoryListModel::HeldRows() const
{
    int rows = 0;
    for (const int b : FHeld)
        rows += int(FBlocks.at(b).Rows.size());
    return rows;
}

QVariant THistoryListModel::Value(int row, int col) const
{
    if (row < 0 || row >= FRowCount || col < 0 || col >= FColumns.size())
        return {};
    const QVector<QVector<QVariant>> *rows = BlockRows(row / HistoryBlockRows);
    const int at = row % HistoryBlockRows;
    if (!rows || at >= rows->size())
        return {};
    return rows->at(at).value(col);
}

// The text a column shows for a code (empty: the code has none).
static QString CodeText(const THistoryColumn &column, const QVariant &v)
{
    bool ok = false;
    const int code = column.CodeTexts.isEmpty() ? -1 : v.toInt(&ok);
    return ok && code >= 0 && code < column.CodeTexts.size() ? column.CodeTexts.at(code) : QString();
}

// The text of a cell, with the column's shared item found before (nullptr: none).
static QString CellText(const THistoryColumn &column, const TRepositoryItem *item, const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString &fmt = column.DateFormat;
    if (!fmt.isEmpty() && (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate))
        return v.toDateTime().toString(fmt);
    if (const QString code = CodeText(column, v); !code.isEmpty())
        return code;
    if (!column.NumberFormat.isEmpty())
        return FormatGridNumber(column.NumberFormat, v);
    if (item)
        return GridResources::DisplayText(*item, v);
    return v.toString();
}

static const TRepositoryItem *ItemOf(const THistoryColumn &column)
{
    return column.Editor.isEmpty() ? nullptr : GridResources::Item(column.Editor);
}

QString HistoryCellText(const THistoryColumn &column, const QVariant &v)
{
    return CellText(column, v.isNull() ? nullptr : ItemOf(column), v);
}

QString THistoryListModel::Text(int row, int col) const
{
    if (col < 0 || col >= FColumns.size())
        return {};
    return HistoryCellText(FColumns.at(col), Value(row, col));
}

int THistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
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
    if (StyleHook)
        return StyleHook(index.row(), role);
    return {};
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns.at(section).Caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool THistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && FOpen && !FCursor.AtEnd;
}

void THistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QVector<QVector<QVariant>> block;
    TCursor next;
    // A block read ahead that failed is read again here: its error is the list's.
    if (!TakeAhead(&block, &next) && !ReadBlock(FCursor, FRowCount, &block, &next, &FLastError)) {
        // The rows read stay; the list ends here (the panel shows the error).
        FCursor.AtEnd = true;
        emit BlockFailed(FLastError);
        return;
    }
    const TCursor from = FCursor;
    FCursor = next;
    if (block.isEmpty())
        return;
    beginInsertRows({}, FRowCount, FRowCount + int(block.size()) - 1);
    AppendBlock(from, std::move(block));
    endInsertRows();
    ReadAhead();
}

// ---------------------------------------------------------------- export and names

namespace {

// A history list read as its export writes it: opened, the head (captions, bands,
// widths and formats) is ready; the records' values follow block by block, and
// each record becomes the cells of its sheet rows.
class THistoryTableReader
{
public:
    THistoryTableReader(QSqlDatabase db, TDBType type, const THistoryList &list, const QList<THistoryColumn> &columns,
                        int blockRows);
    bool Open(QSqlError *error);
    const TXlsxTable &Head() const { return head; }
    // Whether a record stands over two lines (with cells merged over both).
    bool OverLines() const { return lines; }
    // The values of the next records, by column, into the empty *records: a block of
    // a list by seek, read from where the last one ended, or the next rows of the
    // whole statement. Empty at the end; false with the error when a statement fails
    // on the way (never a shorter result).
    bool NextRecords(QVector<QVector<QVariant>> *records, QSqlError *error);
    // Appends a record's sheet rows to `table` (its merges counted from its first row).
    void AddRecord(const QVector<QVariant> &record, TXlsxTable *table) const;

private:
    void Cell(const QVector<QVariant> &record, int c, QStringList *row, QVariantList *values) const;

    QSqlDatabase db;
    TDBType type;
    THistoryList list;
    QList<THistoryColumn> columns;
    int blockRows;
    TXlsxTable head;
    bool lines = false;
    QList<int> places;     // the sheet's columns
    QHash<int, int> under; // top column -> the column below it
    QList<const TRepositoryItem *> items; // each column's shared item, found once
    // A list by seek: where its reading stands, and the first block, read at once.
    bool byBlocks = false;
    THistoryListModel::TCursor cursor;
    QVector<QVector<QVariant>> first;
    // A list read by its whole statement.
    QSqlQuery q;
    QList<int> fieldOf;
};

THistoryTableReader::THistoryTableReader(QSqlDatabase db, TDBType type, const THistoryList &list,
                                         const QList<THistoryColumn> &columns, int blockRows)
    : db(db), type(type), list(list), columns(columns), blockRows(blockRows), q(db)
{
    cursor.AtEnd = false;
}

bool THistoryTableReader::Open(QSqlError *error)
{
    byBlocks = !list.SeekColumn.isEmpty();
    if (!byBlocks) {
        if (!HistoryExec(q, list.Logical, list.Params, error))
            return false;
        const QSqlRecord rec = q.record();
        for (int c = 0; c < columns.size(); ++c)
            fieldOf << rec.indexOf(columns.at(c).Name);
    } else if (!NextRecords(&first, error)) { // a list whose statement fails fails here
        return false;
    }
    QList<int> visible;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).Visible)
            visible << c;
    // A record over two lines: the columns drawn under another stand on the second
    // line of their top column's sheet column; the others stand over both lines.
    QSet<int> below;
    for (int c : visible) {
        if (columns.at(c).Below.isEmpty())
            continue;
        for (int b : visible)
            if (b != c && columns.at(b).Name == columns.at(c).Below) {
                under.insert(c, b);
                below.insert(b);
            }
    }
    lines = !under.isEmpty();
    for (int c : visible)
        if (!below.contains(c))
            places << c;
    bool banded = false;
    for (int c : places)
        banded = banded || !columns.at(c).Band.isEmpty();
    for (int c : places) {
        // Two lines show their bands alone (as the grid's header does).
        if (!lines)
            head.Header << columns.at(c).Caption;
        head.Widths << columns.at(c).Width;
        head.Formats << (columns.at(c).DateFormat.isEmpty() ? columns.at(c).NumberFormat : columns.at(c).DateFormat);
        if (lines) { // a column outside the bands is captioned by itself
            const QString &band = columns.at(c).Band;
            if (!band.isEmpty() && !head.Bands.isEmpty() && head.Bands.last().first == band)
                ++head.Bands.last().second;
            else
                head.Bands.append({band.isEmpty() ? columns.at(c).Caption : band, 1});
        } else if (banded) {
            if (!head.Bands.isEmpty() && head.Bands.last().first == columns.at(c).Band)
                ++head.Bands.last().second;
            else
                head.Bands.append({columns.at(c).Band, 1});
        }
    }
    for (int c = 0; c < columns.size(); ++c)
        items << ItemOf(columns.at(c));
    return true;
}

bool THistoryTableReader::NextRecords(QVector<QVector<QVariant>> *records, QSqlError *error)
{
    if (byBlocks) {
        if (!first.isEmpty()) {
            *records = std::move(first);
            first.clear();
            return true;
        }
        if (cursor.AtEnd)
            return true;
        THistoryListModel::TCursor next;
        if (!THistoryListModel::ReadBlockOn(db, type, list, columns, cursor, 0, records, &next, error, blockRows))
            return false;
        cursor = next;
        return true;
    }
    while (records->size() < blockRows && q.next()) {
        QVector<QVariant> record(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (fieldOf.at(c) >= 0)
                record[c] = q.value(fieldOf.at(c));
        *records << record;
    }
    // The end of the rows, or a read that failed on the way.
    if (records->size() < blockRows && q.lastError().isValid()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

// A cell's text and the value written for it: a code shown through a shared item
// or as a text of the column's list is written as that text; numbers and dates as
// themselves.
void THistoryTableReader::Cell(const QVector<QVariant> &record, int c, QStringList *row, QVariantList *values) const
{
    const THistoryColumn &column = columns.at(c);
    const QVariant &v = record.at(c);
    *row << CellText(column, items.at(c), v);
    *values << (column.Editor.isEmpty() && CodeText(column, v).isEmpty() ? v : QVariant());
}

void THistoryTableReader::AddRecord(const QVector<QVariant> &record, TXlsxTable *table) const
{
    QStringList row, second;
    QVariantList values, secondValues;
    row.reserve(places.size());
    values.reserve(places.size());
    const int top = int(table->Rows.size());
    for (int i = 0; i < places.size(); ++i) {
        Cell(record, places.at(i), &row, &values);
        if (!lines)
            continue;
        if (const auto b = under.constFind(places.at(i)); b != under.cend()) {
            Cell(record, b.value(), &second, &secondValues);
        } else {
            second << QString();
            secondValues << QVariant();
            table->Merges << QRect(i, top, 1, 2);
        }
    }
    table->Rows << row;
    table->Values << values;
    if (lines) {
        table->Rows << second;
        table->Values << secondValues;
    }
}

// Items handed from one thread to another, at most `limit` waiting: the giver waits
// while that many wait, the taker while none does. The giver ends the hand-over
// (well or not); the taker may leave it, after which nothing more is given.
template <typename T>
class THandOver
{
public:
    explicit THandOver(int limit) : limit(limit) {}
    // False when the taker has left (the item is dropped).
    bool Give(T &&item)
    {
        QMutexLocker hold(&lock);
        while (items.size() >= limit && !left)
            changed.wait(&lock);
        if (left)
            return false;
        items.append(std::move(item));
        changed.wakeAll();
        return true;
    }
    // The next item; false when none is left and the giver has ended.
    bool Take(T *item)
    {
        QMutexLocker hold(&lock);
        while (items.isEmpty() && !ended)
            changed.wait(&lock);
        if (items.isEmpty())
            return false;
        *item = items.takeFirst();
        changed.wakeAll();
        return true;
    }
    void End(bool whole)
    {
        QMutexLocker hold(&lock);
        ended = true;
        complete = whole;
        changed.wakeAll();
    }
    // Whether the giver ended with everything given (call after Take gave false).
    bool Complete()
    {
        QMutexLocker hold(&lock);
        return complete;
    }
    void Leave()
    {
        QMutexLocker hold(&lock);
        left = true;
        changed.wakeAll();
    }

private:
    QMutex lock;
    QWaitCondition changed;
    QList<T> items;
    const int limit;
    bool ended = false, complete = false, left = false;
};

} // namespace

bool HistoryExportWorkbook(QSqlDatabase db, TDBType type, const THistoryList &list,
                           const QList<THistoryColumn> &columns, const QString &fileName,
                           const THistoryExportProgress &progress, QSqlError *error, QString *writeError,
                           bool *stopped, int blockRows)
{
    *stopped = false;
    THistoryTableReader reader(db, type, list, columns, blockRows);
    if (!reader.Open(error))
        return false;
    constexpr int kPart = 1000;
    if (reader.OverLines()) {
        // Cells merged over a record's lines: the table is read whole, then written.
        TXlsxTable table = reader.Head();
        qint64 records = 0;
        for (QVector<QVector<QVariant>> block;; block.clear()) {
            if (!reader.NextRecords(&block, error))
                return false;
            if (block.isEmpty())
                break;
            for (const QVector<QVariant> &record : std::as_const(block)) {
                reader.AddRecord(record, &table);
                if (++records % kPart == 0 && !progress(records, false)) {
                    *stopped = true;
                    return true;
                }
            }
        }
        // Told to stop (also after the last record): nothing is written.
        if (!progress(records, false)) {
            *stopped = true;
            return true;
        }
        if (!WriteXlsxTable(fileName, table, writeError, QString(), [&](qint64 n) { return progress(n, true); })
            && writeError->isEmpty())
            *stopped = true;
        return true;
    }
    // Three stages side by side: the blocks read here, their records made into the
    // cells of parts of a thousand rows on a thread, and the parts written on
    // another, each a few items ahead of the next at most. The export takes about as
    // long as the longest of them, and holds no more than the items handed over.
    THandOver<QVector<QVector<QVariant>>> blocks(2);
    THandOver<TXlsxTable> parts(4);
    std::atomic<bool> stop{false};
    std::atomic<bool> allRead{false}; // the progress now counts the rows written
    bool written = false;
    QThread *writer = QThread::create([&] {
        written = WriteXlsxTable(
            fileName, reader.Head(), writeError, QString(),
            [&](qint64 n) {
                if (allRead.load() && !stop.load() && !progress(n, true))
                    stop = true;
                return !stop.load();
            },
            [&](TXlsxTable *part) { return parts.Take(part) || parts.Complete(); });
        parts.Leave();
    });
    QThread *maker = QThread::create([&] {
        qint64 records = 0;
        TXlsxTable part;
        bool going = true;
        QVector<QVector<QVariant>> block;
        while (going && blocks.Take(&block)) {
            for (const QVector<QVariant> &record : std::as_const(block)) {
                reader.AddRecord(record, &part);
                if (++records % kPart)
                    continue;
                going = parts.Give(std::move(part));
                part = TXlsxTable();
                if (going && !progress(records, false))
                    stop = true;
                going = going && !stop.load();
                if (!going)
                    break;
            }
        }
        const bool whole = going && blocks.Complete();
        if (whole && !part.Rows.isEmpty()) {
            parts.Give(std::move(part));
            if (!progress(records, false))
                stop = true;
        }
        // Told to stop (also after the last record): nothing is written.
        if (whole && !stop.load() && !progress(records, false))
            stop = true;
        allRead = true;
        parts.End(whole && !stop.load());
        blocks.Leave();
    });
    writer->start();
    maker->start();
    bool ok = true;
    for (QVector<QVector<QVariant>> block; !stop.load(); block.clear()) {
        ok = reader.NextRecords(&block, error);
        if (!ok || block.isEmpty() || !blocks.Give(std::move(block)))
            break;
    }
    blocks.End(ok && !stop.load());
    maker->wait();
    writer->wait();
    delete maker;
    delete writer;
    if (!ok)
        return false;
    if (!written && writeError->isEmpty())
        *stopped = true;
    return true;
}

QString ExportNameCaptionValueDate(const QString &caption, const QString &editText, const QDate &date)
{
    const QString value = editText.isEmpty() ? QString() : QStringLiteral("(") + editText + QStringLiteral(")");
    return caption + value + QStringLiteral("_") + date.toString(QStringLiteral("yyyyMMdd"));
}

QString ExportNameCaptionTab(const QString &caption, const QString &tab)
{
    return caption + QStringLiteral("(") + tab + QStringLiteral(")");
}

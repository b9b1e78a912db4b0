#include "windowkit/HistoryQuery.h"

#include <QRegularExpression>

#include "core/db/SqlDialect.h"

// ---------------------------------------------------------------- THistoryState

void THistoryState::Compose(const THistorySearch &search)
{
    Search = search;
    Filter = THistoryFilter();
    SortTable.clear();
    Snapshot.reset();
    SortTables.clear();
    SortTablesRefused = QSqlError();
    RowColumns.clear();
    FInitQryStr = QStringLiteral(" SELECT ") + Search.SelectList + Search.SearchPart;
}

QString THistoryState::OrderSql() const
{
    QString order = (FSQLOrderStr.isEmpty() ? Search.DefaultOrder : FSQLOrderStr).trimmed();
    // Rows equal in the operator's columns keep the default order among them: one
    // order of all rows, so the blocks and the export agree.
    QString within = Search.DefaultOrder.trimmed();
    if (!FSQLOrderStr.isEmpty() && within.startsWith(QStringLiteral("ORDER BY "), Qt::CaseInsensitive))
        order += QStringLiteral(", ") + within.mid(9).trimmed();
    if (Search.TieBreak.isEmpty())
        return QLatin1Char(' ') + order + QLatin1Char(' ');
    order += order.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", ");
    return QLatin1Char(' ') + order + Search.TieBreak.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

QString HistoryJoinCondition(bool hasWhere, const QString &condition)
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
        return HistoryJoinCondition(hasWhere, ValueCondition(f, textCodes));
    case THistoryFilter::fkNull:
        return HistoryJoinCondition(hasWhere, QStringLiteral("(") + f.Expression + QStringLiteral(") IS NULL"));
    case THistoryFilter::fkRange:
        return HistoryJoinCondition(hasWhere, f.Expression + QStringLiteral(" >= :F_VALUE AND ") + f.Expression
                                           + QStringLiteral(" < :F_TO"));
    case THistoryFilter::fkNone:
        break;
    }
    return {};
}

QString THistoryState::FilterCondition() const
{
    return FilterConditionOf(Filter, Search.HasWhere, Search.TextCodes);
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
    QVariantMap p = Search.Params;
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
    QString within = state.Search.DefaultOrder.trimmed();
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
        if (!expr.contains(QLatin1Char('.')) && NamesResultColumn(state.Search.SelectList, expr))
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
    for (const QString &t : state.Search.TieBreak)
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
    const QString qualifier = state.Search.SeekColumn.section(QLatin1Char('.'), 0, 0).trimmed();
    if (!state.Search.SeekColumn.contains(QLatin1Char('.')) || qualifier.isEmpty())
        return false;
    static const QRegularExpression from(
        QStringLiteral("^\\s*FROM\\s+(\\w+)(?:\\s+(?:AS\\s+)?(\\w+))?"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(state.Search.SearchPart);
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
    const QRegularExpressionMatch h = hint.match(state.Search.SearchPart.mid(main->From + main->Length));
    if (h.hasMatch())
        main->Length += h.capturedEnd(0);
    // Anything else after the name but a join or a condition would not fit the copy.
    const QString rest = state.Search.SearchPart.mid(main->From + main->Length).trimmed();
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
        QString part = Search.SearchPart;
        part.replace(main.From, main.Length, QStringLiteral(" FROM ") + SortTable + QLatin1Char(' ') + main.Alias);
        const QString seek = main.Alias + QStringLiteral(".HIST_SEEK");
        l.Sql = QStringLiteral(" SELECT ") + Search.SelectList + QStringLiteral(", ") + seek + QStringLiteral(" AS HIST_SEEK ") + part
            + FilterCondition();
        l.HasWhere = Search.HasWhere || Filter.Active();
        l.Order = QStringLiteral(" ORDER BY ") + seek + QLatin1Char(' ');
        l.SeekColumn = seek;
        l.SeekDesc = false;
        l.Session = Snapshot;
        // The copy holds the list's rows alone: their numbers are read without the joins.
        l.KeySql = QStringLiteral(" SELECT ") + seek + QStringLiteral(" AS HIST_SEEK FROM ") + SortTable + QLatin1Char(' ')
            + main.Alias + QLatin1Char(' ');
        l.KeyHasWhere = false;
        return l;
    }
    l.Session = Snapshot;
    const bool seek = FSQLOrderStr.isEmpty() && !Search.SeekColumn.isEmpty();
    // The default order's items after the seek column, each row's values of them read
    // with it: from the result column an item names, else as a hidden field.
    QString keyItems;
    if (seek) {
        QString order = Search.DefaultOrder.trimmed();
        if (order.startsWith(QStringLiteral("ORDER BY "), Qt::CaseInsensitive))
            order = order.mid(9);
        const QStringList items = order.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 1; i < items.size(); ++i) {
            QString expr = items.at(i).trimmed();
            bool desc = false;
            for (const QString &d : {QStringLiteral(" DESC"), QStringLiteral(" ASC")})
                if (expr.endsWith(d, Qt::CaseInsensitive)) {
                    desc = d == QStringLiteral(" DESC");
                    expr = expr.chopped(d.size()).trimmed();
                }
            QString field = expr;
            if (expr.contains(QLatin1Char('.')) || !NamesResultColumn(Search.SelectList, expr)) {
                field = QStringLiteral("HIST_K%1").arg(l.KeyFields.size() + 1);
                keyItems += QStringLiteral(", ") + expr + QStringLiteral(" AS ") + field;
            }
            l.KeyFields << field;
            l.KeyDesc << desc;
        }
        l.NullsFirst = type == dtMariaDB;
    }
    // The seek value as the server's text on MariaDB: a time with microseconds comes
    // back whole (a date-time value would keep only milliseconds, and a block would
    // start after rows of the same millisecond).
    const QString seekItem = type == dtMariaDB ? QStringLiteral("CAST(") + Search.SeekColumn + QStringLiteral(" AS CHAR)")
                                               : Search.SeekColumn;
    // Along the index of the default order, named to the server, while the filter
    // leaves no other index to weigh.
    QString part = Search.SearchPart;
    const bool alongIndex = seek && type == dtMariaDB && !Search.SeekIndex.isEmpty()
        && (Filter.Kind == THistoryFilter::fkNone || Filter.Kind == THistoryFilter::fkRange
            || Search.TextCodes.contains(Filter.Expression));
    if (TMainTable main; alongIndex && MainTableOf(*this, &main))
        part.insert(main.From + main.Length, QStringLiteral(" FORCE INDEX (") + Search.SeekIndex + QStringLiteral(") "));
    l.Sql = QStringLiteral(" SELECT ") + Search.SelectList
        + (seek ? QStringLiteral(", ") + seekItem + QStringLiteral(" AS HIST_SEEK") + keyItems + QLatin1Char(' ')
                : QString())
        + part
        + FilterCondition();
    l.HasWhere = Search.HasWhere || Filter.Active();
    l.Order = OrderSql();
    if (seek) {
        l.SeekColumn = Search.SeekColumn;
        l.SeekDesc = Search.SeekDesc;
        l.KeySql = QStringLiteral(" SELECT ") + seekItem + QStringLiteral(" AS HIST_SEEK ") + part + FilterCondition();
        l.KeyHasWhere = l.HasWhere;
        if (Search.SortsWithinSeek) {
            l.Bound = QStringLiteral(" SELECT ") + Search.SeekColumn + QStringLiteral(" AS HIST_BOUND ") + Search.SearchPart
                + FilterCondition();
            l.BoundHasWhere = l.HasWhere;
        }
    }
    return l;
}

QString THistoryState::SortCopySelectSql(const QStringList &columns, bool numbered) const
{
    // The records with every column of their table, renamed apart from the result's
    // names while they are ordered, and given under their own names.
    TMainTable main;
    if (!MainTableOf(*this, &main) || columns.isEmpty())
        return {};
    const TSortCopy copy = SortCopyOf(*this);
    QStringList inner, outer;
    for (int i = 0; i < columns.size(); ++i) {
        inner << main.Alias + QLatin1Char('.') + columns.at(i) + QStringLiteral(" AS HIST_C%1").arg(i + 1);
        outer << (numbered ? QStringLiteral("HIST_C%1").arg(i + 1)
                           : QStringLiteral("HIST_C%1 AS ").arg(i + 1) + columns.at(i));
    }
    // Records alike in every item of the order lie by their stored columns: one order
    // of the records whatever the server sorts them with, so that the first rows of
    // the sort read alone (a LIMIT) are those the whole copy begins with.
    QStringList whole;
    for (int i = 0; i < columns.size(); ++i)
        whole << QStringLiteral("HIST_ROWS.HIST_C%1").arg(i + 1);
    return QStringLiteral(" SELECT ") + outer.join(QStringLiteral(", ")) + QStringLiteral(" FROM ( SELECT ")
        + Search.SelectList + QStringLiteral(", ") + (copy.Hidden + inner).join(QStringLiteral(", ")) + QLatin1Char(' ')
        + Search.SearchPart + FilterCondition() + QStringLiteral(") HIST_ROWS ") + copy.Order.trimmed()
        + QStringLiteral(", ") + whole.join(QStringLiteral(", ")) + QLatin1Char(' ');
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
    return QStringLiteral(" SELECT COUNT(*) AS CNT ") + Search.SearchPart + FilterCondition();
}

QString THistoryState::DigestSql(TDBType type) const
{
    // The key's expression: the select list's item named KEYVALUE (its last).
    const QString list = Search.SelectList;
    const qsizetype as = list.lastIndexOf(QStringLiteral(" AS KEYVALUE"), -1, Qt::CaseInsensitive);
    QString key;
    if (as > 0) {
        int depth = 0;
        qsizetype from = 0;
        for (qsizetype i = as - 1; i >= 0; --i) {
            const QChar c = list.at(i);
            if (c == QLatin1Char(')'))
                ++depth;
            else if (c == QLatin1Char('('))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                from = i + 1;
                break;
            }
        }
        key = list.mid(from, as - from).trimmed();
    }
    // Each record's other values beside its key, each told apart from an empty one:
    // MariaDB hashes them joined (a NULL quoted as the word NULL, a text within
    // quotes), Oracle and Tibero add a hash of each, weighed by its place.
    QStringList values;
    TMainTable main;
    if (!RowColumns.isEmpty() && MainTableOf(*this, &main))
        for (const QString &c : RowColumns)
            values << main.Alias + QLatin1Char('.') + c;
    QString hash;
    if (type == dtMariaDB) {
        QStringList parts{key.isEmpty() ? QStringLiteral("''") : key};
        for (const QString &v : std::as_const(values))
            parts << QStringLiteral("QUOTE(") + v + QLatin1Char(')');
        hash = key.isEmpty() && values.isEmpty() ? QStringLiteral("0")
                                                 : QStringLiteral("CRC32(")
                + (parts.size() == 1
                       ? parts.first()
                       : QStringLiteral("CONCAT_WS('|', ") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'))
                + QLatin1Char(')');
    } else {
        QStringList parts;
        if (!key.isEmpty())
            parts << QStringLiteral("ORA_HASH(") + key + QLatin1Char(')');
        for (int i = 0; i < values.size(); ++i)
            parts << QStringLiteral("%1 * NVL(ORA_HASH(%2), 7)").arg(i + 2).arg(values.at(i));
        hash = parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" + "));
    }
    return QStringLiteral(" SELECT COUNT(*) AS CNT, COALESCE(SUM(") + hash + QStringLiteral("), 0) AS HIST_DIGEST ")
        + Search.SearchPart + FilterCondition();
}

QString THistoryState::FilterListSql(TDBType type, const QString &expression, int limit, int sampleRows) const
{
    // Another column's filter stays; the column's own filter is left out, so that
    // its list offers the other values too.
    const QString condition = Filter.Active() && Filter.Expression != expression ? FilterCondition() : QString();
    if (sampleRows > 0)
        return BlockSql(type,
                        QStringLiteral("SELECT LIST, COUNT(*) AS CNT, COUNT(*) OVER () AS HIST_VALUES FROM (")
                            + BlockSql(type, QStringLiteral("SELECT ") + expression + QStringLiteral(" AS LIST ") + Search.SearchPart
                                                 + condition + Search.DefaultOrder,
                                       0, sampleRows)
                            + QStringLiteral(") HIST_SAMPLE GROUP BY LIST ORDER BY CNT DESC, LIST"),
                        0, limit + 1);
    return BlockSql(type,
                    QStringLiteral("SELECT ") + expression
                        + QStringLiteral(" AS LIST, COUNT(*) AS CNT, COUNT(*) OVER () AS HIST_VALUES ") + Search.SearchPart
                        + condition + QStringLiteral(" GROUP BY ") + expression
                        + QStringLiteral(" ORDER BY CNT DESC, LIST"),
                    0, limit + 1);
}

QString THistoryState::SourceFilterListSql(TDBType type, const QString &expression) const
{
    const auto source = Search.ValueSources.constFind(expression);
    if (type != dtMariaDB || source == Search.ValueSources.cend() || source->Columns.isEmpty())
        return {};
    const QString condition = Filter.Active() && Filter.Expression != expression ? FilterCondition() : QString();
    QString match;
    for (int i = 0; i < source->Columns.size(); ++i)
        match += QStringLiteral(" AND ") + source->Columns.at(i) + QStringLiteral(" = HIST_SOURCE.HIST_C%1").arg(i + 1);
    // Each value asked on its own (not turned into one join of every record): one
    // look-up along the records' index of its codes.
    return QStringLiteral("SET STATEMENT optimizer_switch = 'exists_to_in=off,semijoin=off' FOR "
                          "SELECT LIST, COUNT(*) AS CNT, COUNT(*) OVER () AS HIST_VALUES FROM (")
        + source->ValuesSql + QStringLiteral(") HIST_SOURCE WHERE EXISTS (SELECT 1 ") + Search.SearchPart + condition + match
        + QStringLiteral(") GROUP BY LIST ORDER BY LIST");
}

QString THistoryState::SourceOrphanSql(TDBType type, const QString &expression) const
{
    const auto source = Search.ValueSources.constFind(expression);
    if (type != dtMariaDB || source == Search.ValueSources.cend() || source->Columns.isEmpty())
        return {};
    const QString condition = Filter.Active() && Filter.Expression != expression ? FilterCondition() : QString();
    if (!source->StoredSql.isEmpty()) {
        // A stored combination that the table has no text for, held by a record of
        // the search (an empty code matches the records whose code is empty). The
        // combinations without a text are found first, once each (grouped, so that
        // the server does not ask the records of every stored combination).
        QString columns, known, held;
        for (int i = 0; i < source->Columns.size(); ++i) {
            columns += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("HIST_C%1").arg(i + 1);
            known += (i ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
                + QStringLiteral("HIST_SOURCE.HIST_C%1 = HIST_CODES.HIST_C%1").arg(i + 1);
            held += QStringLiteral(" AND ") + source->Columns.at(i) + QStringLiteral(" <=> HIST_STORED.HIST_C%1").arg(i + 1);
        }
        return QStringLiteral("SELECT 1 FROM (SELECT ") + columns + QStringLiteral(" FROM (") + source->StoredSql
            + QStringLiteral(") HIST_CODES WHERE NOT EXISTS (SELECT 1 FROM (") + source->ValuesSql + QStringLiteral(") HIST_SOURCE")
            + known + QStringLiteral(") GROUP BY ") + columns + QStringLiteral(") HIST_STORED WHERE EXISTS (SELECT 1 ")
            + Search.SearchPart + condition + held + QStringLiteral(") LIMIT 1");
    }
    QString match;
    for (int i = 0; i < source->Columns.size(); ++i)
        match += (i ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + source->Columns.at(i)
            + QStringLiteral(" = HIST_SOURCE.HIST_C%1").arg(i + 1);
    return QStringLiteral("SELECT 1 ") + Search.SearchPart + condition + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM (")
        + source->ValuesSql + QStringLiteral(") HIST_SOURCE") + match + QStringLiteral(") LIMIT 1");
}

QString THistoryState::TimeSpanSql(TDBType type) const
{
    if (Search.SeekColumn.isEmpty())
        return {};
    const QString condition = Filter.Active() && Filter.Kind != THistoryFilter::fkRange ? FilterCondition() : QString();
    // The first and the last record each read at one end of the time index.
    auto end = [&](const QString &direction) {
        return QStringLiteral("(") + BlockSql(type, QStringLiteral("SELECT ") + Search.SeekColumn + QLatin1Char(' ') + Search.SearchPart
                                                        + condition + QStringLiteral(" ORDER BY ") + Search.SeekColumn + direction,
                                              0, 1)
            + QStringLiteral(")");
    };
    return QStringLiteral("SELECT ") + end(QString()) + QStringLiteral(" AS T1, ") + end(QStringLiteral(" DESC"))
        + QStringLiteral(" AS T2 ") + (type == dtMariaDB ? QString() : QStringLiteral("FROM DUAL"));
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
    return QStringLiteral(" SELECT ") + Search.SelectList + Search.SearchPart + HistoryJoinCondition(Search.HasWhere, ValueCondition(f, Search.TextCodes))
        + QLatin1Char(' ') + OrderSql();
}

QVariantMap THistoryState::FilteredParams(const QVariant &value) const
{
    QVariantMap p = Search.Params;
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

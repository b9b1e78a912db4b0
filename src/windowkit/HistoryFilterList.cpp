#include "windowkit/HistoryFilterList.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <utility>

#include "core/db/SqlDialect.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryQuery.h"

#include <algorithm>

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
    // Texts that look alike (an empty text, blanks around a value) are shown quoted:
    // how many values show each text (a city's thousand names counted once each).
    QHash<QString, int> shownAs;
    shownAs.reserve(out.size());
    for (const THistoryFilterEntry &e : std::as_const(out))
        ++shownAs[e.Text.trimmed()];
    for (THistoryFilterEntry &e : out) {
        const QString shown = e.Text.trimmed();
        if ((shown.isEmpty() && hasNull) || shownAs.value(shown) > 1)
            e.Text = QLatin1Char('"') + e.Text + QLatin1Char('"');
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
        if (!hasNull && !state.Search.ValueSources.value(expression).Whole) {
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
        if (const auto code = state.Search.TextCodes.constFind(expression); code != state.Search.TextCodes.cend())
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
    if (const auto code = state.Search.TextCodes.constFind(expression); code != state.Search.TextCodes.cend())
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

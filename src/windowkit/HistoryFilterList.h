#pragma once
// The filter lists of a history grid's columns: the entries a column offers (its
// values, the most frequent first, the entry for empty cells, the time column's
// ranges), read under the state's other filter, with the stored codes behind a
// looked-up text.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "windowkit/HistoryQuery.h"

// One entry of a column's filter list.
struct THistoryFilterEntry
{
    THistoryFilter Filter;
    QString Text;
};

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

#pragma once
// Timing pieces shared by the history benchmarks: the first block and the count as a
// history window's search runs them, and a plain statement read to its end.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "TestDb.h"
#include "windowkit/HistoryQuery.h"
#include "history/HistorySql.h"

namespace HistoryBench {

inline double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// First block in the model and the count, as the window's search does; -1 on an error.
// listMs, when given, receives the time to the first block alone.
inline double SearchMs(QSqlDatabase db, const THistorySearch &s, const QStringList &columns, qint64 *count,
                       int *fetched, double *listMs = nullptr)
{
    THistoryState state;
    state.Compose(s);
    QElapsedTimer t;
    t.start();
    THistoryListModel model;
    QList<THistoryColumn> cols;
    for (const QString &n : columns)
        cols << THistoryColumn{n};
    model.SetColumns(cols);
    QSqlError e;
    if (!model.Open(db, dtMariaDB, state.List(), &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return -1;
    }
    if (listMs)
        *listMs = t.nsecsElapsed() / 1e6;
    QSqlQuery q(db);
    if (!HistoryExec(q, state.CountSql(), state.Params, &e) || !q.next()) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return -1;
    }
    *count = q.value(0).toLongLong();
    *fetched = model.FetchedRowsForTest();
    return t.nsecsElapsed() / 1e6;
}

// The benchmark's own database (schema and demo city), filled by `generate`; an
// invalid database when either fails.
inline QSqlDatabase OpenGenerated(const QString &name, const std::function<bool(QSqlDatabase)> &generate)
{
    if (!TestDb::create(name, true))
        return {};
    QSqlDatabase db = TestDb::open(name);
    if (!db.isOpen() || !generate(db))
        return {};
    return db;
}

// A statement without a result (generation, ANALYZE); false (the error printed) on a failure.
inline bool Exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// A plain statement (with its bound values, when given) read to its last row; -1 on
// an error.
inline double PlainMs(QSqlDatabase db, const QString &sql, qint64 *rows, const QVariantMap &params = {})
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
            q.bindValue(it.key(), it.value());
        ok = ok && q.exec();
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    qint64 n = 0;
    while (q.next())
        ++n;
    *rows = n;
    return t.nsecsElapsed() / 1e6;
}

} // namespace HistoryBench

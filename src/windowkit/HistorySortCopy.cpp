#include "windowkit/HistorySortCopy.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryWorkers.h"

bool HistoryCopyGone(const QSqlError &error)
{
    // MariaDB's "Table ... doesn't exist".
    return error.type() != QSqlError::NoError && error.nativeErrorCode().trimmed() == QLatin1String("1146");
}

QString HistorySortTableName()
{
    static std::atomic<int> copies{0};
    static const quint32 run = QRandomGenerator::global()->generate() % 1000000;
    return QStringLiteral("HIST_SORT_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(run).arg(++copies);
}

namespace {
// The rows of the copy and the checksum of its rows with their running numbers.
bool SumOf(QSqlDatabase &db, const QString &table, THistoryCopySum *sum, QSqlError *error)
{
    QSqlQuery q(db);
    if (!HistoryExec(q, QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, error) || !q.next())
        return false;
    sum->Rows = q.value(0).toLongLong();
    if (!HistoryExec(q, QStringLiteral("CHECKSUM TABLE ") + table, {}, error) || !q.next())
        return false;
    sum->Sum = q.value(1).toString();
    return true;
}
} // namespace

bool HistoryMakeSortCopy(const std::shared_ptr<THistorySession> &session, const THistoryState &state,
                         const QString &table, THistoryStatement *statement, QSqlError *error, bool withInput,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then, THistoryCopySum *sum)
{
    return HistoryRunInSession(
        session,
        [&](QSqlDatabase &db, QSqlError *e) {
            QSqlQuery q(db);
            if (!HistoryExec(q, QStringLiteral("SELECT CONNECTION_ID()"), {}, e))
                return false;
            // A Cancel stops the statements that fill the copy, none after them.
            const auto filled = qScopeGuard([statement] {
                if (statement)
                    statement->End();
            });
            if (statement && q.next() && !statement->Begin(q.value(0).toLongLong())) {
                *e = QSqlError(QStringLiteral("cancelled"), QString(), QSqlError::StatementError);
                return false;
            }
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
                return HistoryExec(
                    q,
                    QStringLiteral("SET STATEMENT max_length_for_sort_data = 65536, join_cache_level = 4, "
                                   "join_buffer_size = 4194304 FOR ")
                        + state.SortTableSql(table, columns, engine),
                    state.ListParams(), e);
            };
            // The copy is a scratch table, written once and then only read: without the
            // undo and redo of a transactional table the copy of a city's two weeks is
            // made a sixth sooner. A server without that engine, with it disabled or
            // held to one engine of its own gets the copy in its default engine.
            // The table keeps the checksum of its rows as they are written (a copy made
            // again is compared with it without reading it whole).
            bool ok = fill(QStringLiteral("MyISAM CHECKSUM=1"));
            static const QStringList noEngine{QStringLiteral("1286"), QStringLiteral("1726"), QStringLiteral("1290")};
            if (!ok && noEngine.contains(e->nativeErrorCode())) {
                *e = QSqlError();
                ok = fill(QString());
            }
            if (statement)
                statement->End();
            if (ok && sum)
                ok = SumOf(db, table, sum, e);
            if (ok && then)
                ok = then(db, e);
            if (!ok)
                q.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + table);
            return ok;
        },
        error, withInput);
}

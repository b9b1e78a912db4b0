/*
 * Runs the history windows' statements: each is prepared, given only the values whose names occur
 * in its text, and, on the data module's thread and driver, handed to that module's read. Each
 * thread keeps up to four prepared list statements for one connection, latest first, and reuses
 * one whose text matches. RunKeyReads silences loss reports around a batch of reads and shows one
 * only for a new loss.
 */
#include "windowkit/HistoryStatements.h"

#include <QThread>

#include "core/db/untDM.h"

#include <vector>

// Binds only the values whose placeholder name occurs in the text, so one map of list values
// serves statements that use only some.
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

struct TKeptStatements
{
    QString Connection;
    std::vector<TKeptStatement> Queries;
    static constexpr size_t Kept = 4;
};
// Per thread, so each worker's statements are its own, with no locking.
thread_local TKeptStatements tKept;

} // namespace

void HistoryDropKeptStatements()
{
    tKept.Queries.clear();
    tKept.Connection.clear();
}

TKeptStatement *HistoryExecKept(QSqlDatabase db, const QString &sql, const QVariantMap &params, QSqlError *error)
{
    // Statements prepared on another connection cannot run on this one: a new connection name
    // empties the cache.
    if (tKept.Connection != db.connectionName()) {
        HistoryDropKeptStatements();
        tKept.Connection = db.connectionName();
    }
    auto &queries = tKept.Queries;
    for (auto it = queries.begin(); it != queries.end(); ++it) {
        if (it->Sql != sql)
            continue;
        // Taken out first, so a failing one is dropped rather than left in place; one that runs
        // goes back to the front.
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
    // Trims the cache to Kept entries by dropping the oldest.
    if (queries.size() > TKeptStatements::Kept)
        queries.pop_back();
    return &queries.front();
}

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
    // A loss already known before these reads is not shown again.
    const bool known = DM->ConnectionLost();
    DM->BeginQuietLoss();
    reads();
    const QSqlError lost = DM->EndQuietLoss();
    if (lost.isValid() && !known)
        DM->ShowOperationError(owner, lost, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

#include "windowkit/HistorySortCopy.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryWorkers.h"

QString HistorySortTableName()
{
    static std::atomic<int> copies{0};
    static const quint32 run = QRandomGenerator::global()->generate() % 1000000;
    return QStringLiteral("HIST_SORT_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(run).arg(++copies);
}

namespace {
// The columns of the listed table, read from a statement without rows.
bool CopyColumns(QSqlDatabase &db, const THistoryState &state, QStringList *columns, QSqlError *e)
{
    const QString source = state.SortSourceSql();
    if (source.isEmpty()) {
        *e = QSqlError(QStringLiteral("no ordered copy of this list"), QString(), QSqlError::StatementError);
        return false;
    }
    QSqlQuery q(db);
    if (!HistoryExec(q, source, {}, e))
        return false;
    columns->clear();
    for (int i = 0; i < q.record().count(); ++i)
        *columns << q.record().fieldName(i);
    return true;
}

// Fills `table`, made empty before the snapshot began, with the records of the
// sort in its order, numbered from 1, as the snapshot holds them. In a read-only
// transaction the server makes no table and fills one from a locking read of the
// newest rows (INSERT ... SELECT), not from the snapshot: the rows come through a
// cursor, whose SELECT is a read of the snapshot, and go into the temporary table
// one by one within the server. The values the search binds are the session's
// variables meanwhile (a block of statements is not prepared with them). With
// `firstRows`, only the first that many of the sort (the server keeps the nearest
// rows as it reads, sorting none of the others), by the same ORDER BY, so that they
// are the copy's first rows once it is filled whole.
bool FillFromSnapshot(QSqlDatabase &db, const THistoryState &state, const QString &table, QSqlError *e,
                      int firstRows = 0)
{
    QStringList columns;
    if (!CopyColumns(db, state, &columns, e))
        return false;
    QString select = state.SortCopySelectSql(columns, true);
    if (firstRows > 0)
        select += QStringLiteral(" LIMIT %1").arg(firstRows);
    QSqlQuery q(db);
    QVariantMap params = state.ListParams();
    QStringList names = params.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : std::as_const(names)) {
        const QString var = QStringLiteral("@HIST_P_") + QString(name).remove(QLatin1Char(':'));
        if (!HistoryExec(q, QStringLiteral("SET ") + var + QStringLiteral(" = ") + name, {{name, params.value(name)}},
                         e))
            return false;
        select.replace(name, var);
    }
    QStringList fields;
    for (int i = 0; i < columns.size(); ++i)
        fields << QStringLiteral("HIST_REC.HIST_C%1").arg(i + 1);
    const QString block
        = QStringLiteral("BEGIN NOT ATOMIC DECLARE HIST_DONE INT DEFAULT 0; DECLARE HIST_N BIGINT DEFAULT 0;"
                         " DECLARE HIST_CUR CURSOR FOR ")
        + select
        + QStringLiteral("; DECLARE CONTINUE HANDLER FOR NOT FOUND SET HIST_DONE = 1; OPEN HIST_CUR;"
                         " BEGIN DECLARE HIST_REC ROW TYPE OF HIST_CUR; HIST_FILL: LOOP FETCH HIST_CUR INTO HIST_REC;"
                         " IF HIST_DONE THEN LEAVE HIST_FILL; END IF; SET HIST_N = HIST_N + 1; INSERT INTO ")
        + table + QStringLiteral(" (HIST_SEEK, ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (HIST_N, ") + fields.join(QStringLiteral(", "))
        + QStringLiteral("); END LOOP; END; CLOSE HIST_CUR; END");
    return HistoryExec(q, QStringLiteral("DELETE FROM ") + table, {}, e) && HistoryExec(q, block, {}, e);
}
} // namespace

bool HistoryPrepareSnapshot(const std::shared_ptr<THistorySession> &session, QSqlDatabase &db, TDBType type,
                            const THistoryState &state, QStringList *tables, QSqlError *refused, QStringList *columns,
                            QSqlError *error)
{
    tables->clear();
    columns->clear();
    *refused = QSqlError();
    QSqlError none;
    if (!CopyColumns(db, state, columns, &none))
        columns->clear();
    if (type == dtMariaDB && !columns->isEmpty()) {
        // Two, so that a sort fills one while the list still reads the other.
        QSqlQuery q(db);
        for (int i = 0; i < 2; ++i) {
            const QString table = HistorySortTableName();
            const QString head = QStringLiteral("CREATE TEMPORARY TABLE ") + table
                + QStringLiteral(" (HIST_SEEK BIGINT NOT NULL DEFAULT 0 PRIMARY KEY)");
            const QString rows
                = QStringLiteral(" SELECT * FROM (") + state.SortSourceSql() + QStringLiteral(") HIST_NONE");
            // A scratch table without undo (MyISAM) where the server has that engine.
            if (q.exec(head + QStringLiteral(" ENGINE=MyISAM") + rows) || q.exec(head + rows))
                *tables << table;
            else
                *refused = q.lastError();
        }
    }
    return HistoryBeginSnapshot(session, db, int(type), error);
}

bool HistoryMakeSortCopy(const std::shared_ptr<THistorySession> &session, const THistoryState &state,
                         const QString &table, THistoryStatement *statement, QSqlError *error, bool withInput,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then, THistoryCopySum *sum,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &firstBlock)
{
    // The copy holds the records of the search's moment: a session without a
    // snapshot has none to fill it from.
    if (!session || session->Snapshot() == THistorySession::TSnapshot::None) {
        *error = QSqlError(QStringLiteral("no snapshot of this list"), QString(), QSqlError::StatementError);
        return false;
    }
    return HistoryRunInSession(
        session,
        [&](QSqlDatabase &db, QSqlError *e) {
            if (!state.SortTables.contains(table)) {
                *e = state.SortTablesRefused.isValid()
                    ? state.SortTablesRefused
                    : QSqlError(QStringLiteral("no ordered copy of this list"), QString(), QSqlError::StatementError);
                return false;
            }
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
            // The first block first, read by the list before the rest is sorted: the
            // operator sees the sort's first rows while the copy fills behind them.
            // The copy is then filled whole again, in the same transaction (the same
            // snapshot) and by the same order, so its first rows are these.
            bool ok = !firstBlock
                || (FillFromSnapshot(db, state, table, e, HistoryBlockRows) && firstBlock(db, e));
            ok = ok && FillFromSnapshot(db, state, table, e);
            if (statement)
                statement->End();
            if (ok && sum) {
                ok = HistoryExec(q, QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, e) && q.next();
                sum->Rows = ok ? q.value(0).toLongLong() : -1;
            }
            if (ok && then)
                ok = then(db, e);
            return ok;
        },
        error, withInput);
}

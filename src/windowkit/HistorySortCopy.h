#pragma once
// The ordered copy of an operator's sort: the records of the listed table in the
// sort's order, numbered, in a temporary table of a session of its own, so that a
// block of a sorted list is read as cheaply as one of the default order.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryWorkers.h"

// Fills the ordered copy `table` of the operator's sort of `state` (SortCopySelectSql),
// one of state.SortTables that `session` made empty before its snapshot began, from
// that snapshot, while the calling thread keeps processing its events, input too with
// `withInput`. While the statements that fill it run, `statement` (when given) holds
// the session connection's id (HistoryStopStatement stops the copy). False with the
// statement's error; a session without a snapshot fails at once, and one that made no
// copies (the account may not make them) fails with the server's refusal of
// state.SortTablesRefused (which DbMissingRight names).
// `then` (when set) runs next on the session once the copy is made (the copy's first
// block is read there). With `sum`, the copy's rows are counted. With `firstBlock`,
// the copy first holds the sort's first block alone (HistoryBlockRows rows, read
// from the snapshot by the sort's ORDER BY with a LIMIT), `firstBlock` runs on the
// session (the list reads them there), and the copy is then filled whole from the
// same snapshot by the same order: its first rows are those rows.
struct THistoryCopySum
{
    qint64 Rows = -1;
    bool operator==(const THistoryCopySum &) const = default;
};
bool HistoryMakeSortCopy(const std::shared_ptr<THistorySession> &session, const THistoryState &state,
                         const QString &table, THistoryStatement *statement, QSqlError *error, bool withInput = false,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then = {},
                         THistoryCopySum *sum = nullptr,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &firstBlock = {});
// Begins the snapshot of a new search on `session` (run from its work, on `db`): on
// MariaDB, for a list that can be sorted, the two ordered copies its sorts fill are
// made empty first, their names in *tables (none where the account may not make
// them, the server's refusal in *refused: a sort then shows its first rows). With a snapshot, HistoryMakeSortCopy
// fills one of them from the snapshot. The listed table's columns go to *columns (none
// for a list without that table), for the digest of whole records (THistoryState::RowColumns).
bool HistoryPrepareSnapshot(const std::shared_ptr<THistorySession> &session, QSqlDatabase &db, TDBType type,
                            const THistoryState &state, QStringList *tables, QSqlError *refused, QStringList *columns,
                            QSqlError *error);
// The name of a new ordered copy, unique to this program run and this copy.
QString HistorySortTableName();
// The rows of a sorted list read at once when no ordered copy can be made: at most
// this many, in one statement, on a worker with progress and Cancel.
constexpr int HistorySortedRowsWithoutCopy = 10000;

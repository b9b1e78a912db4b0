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

// Fills the ordered copy `table` of the operator's sort of `state` (SortTableSql), a
// temporary table of `session`, while the calling thread keeps processing its events,
// input too with `withInput`. While the statements that fill it run, `statement`
// (when given) holds the session connection's id (HistoryStopStatement stops the
// copy). A copy
// that fails or is stopped leaves no table. False with the statement's error (an
// account without the CREATE TEMPORARY TABLES right gets the server's refusal,
// which DbMissingRight names).
// `then` (when set) runs next on the session once the copy is made (the copy's first
// block is read there); when it fails the copy is dropped too. With `sum`, the copy's
// rows are counted and summed before (a copy made again after its session ended
// holds the same rows in the same order when both agree).
struct THistoryCopySum
{
    qint64 Rows = -1;
    QString Sum;
    bool operator==(const THistoryCopySum &) const = default;
};
bool HistoryMakeSortCopy(const std::shared_ptr<THistorySession> &session, const THistoryState &state,
                         const QString &table, THistoryStatement *statement, QSqlError *error, bool withInput = false,
                         const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then = {},
                         THistoryCopySum *sum = nullptr);
// Whether a read of an ordered copy failed because the copy is gone: its session
// ended (killed, timed out, the server restarted) and the read's new session does not
// know the table.
bool HistoryCopyGone(const QSqlError &error);
// The name of a new ordered copy, unique to this program run and this copy.
QString HistorySortTableName();
// The rows of a sorted list read at once when no ordered copy can be made: at most
// this many, in one statement, on a worker with progress and Cancel.
constexpr int HistorySortedRowsWithoutCopy = 10000;

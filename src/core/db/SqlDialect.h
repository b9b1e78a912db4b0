#pragma once
// SQL that differs by database type, built in one place:
//   - an upsert of one row by its key: MERGE ... USING DUAL for Oracle and
//     Tibero, INSERT ... ON DUPLICATE KEY UPDATE for MariaDB; every column is
//     bound by its own name (":COLUMN");
//   - a row generator of the numbers 1..count under one column name, as the
//     FROM part of a query: CONNECT BY LEVEL for Oracle and Tibero, a counter
//     over information_schema.TABLES for MariaDB.
#include <QString>
#include <QStringList>

#include "foundation/TypeUnit.h"

// Upsert of one row of `table`: `keys` find the row, `values` are updated when
// it exists; an absent row is inserted with keys and values. `alias` names the
// table in the MERGE form.
QString UpsertSql(TDBType type, const QString &table, const QStringList &keys,
                  const QStringList &values, const QString &alias = QStringLiteral("T"));
// The same with `insertOnly` columns that only an inserted row gets (bound by
// their own names); an existing row keeps them.
QString UpsertSqlInsertOnly(TDBType type, const QString &table, const QStringList &keys,
                            const QStringList &values, const QStringList &insertOnly,
                            const QString &alias = QStringLiteral("T"));

// " FROM (<numbers 1..count as column>) alias " (leading and trailing blank).
QString RowGeneratorFromSql(TDBType type, int count, const QString &column, const QString &alias);

// One statement inserting `rows` rows of `columns` into `table`, every value bound
// by position ("?", row by row, column by column): INSERT ... VALUES (...), (...)
// for MariaDB, INSERT ALL INTO ... SELECT 1 FROM DUAL for Oracle and Tibero.
// `values` gives a column's value as an expression of its one "?" (a column without
// one, or beyond the list, is "?").
QString MultiRowInsertSql(TDBType type, const QString &table, const QStringList &columns, int rows,
                          const QStringList &values = {});
// The most rows one such statement (or an IN list) takes in the bulk saves of
// Oracle and Tibero (their INSERT ALL and IN lists are kept short).
constexpr int kMultiRowChunk = 200;
// The most rows of `columns` values one such statement (or keys one IN list)
// takes in the bulk saves on `type`: MariaDB takes up to 5,000 rows, fewer when
// their bound values would pass 60,000 (the server takes at most 65,535
// placeholders a statement; 5,000 rows of a link's values are some hundred
// kilobytes, far within max_allowed_packet), so that a day's edits go in a few
// round trips; Oracle and Tibero kMultiRowChunk.
int MultiRowChunk(TDBType type, int columns = 1);

// An expression read as a whole number: CAST(... AS SIGNED) for MariaDB,
// CAST(... AS INTEGER) for Oracle and Tibero.
QString IntegerCastSql(TDBType type, const QString &expression);

// A date-time expression as whole seconds after 1970-01-01 00:00:00, counted on
// the stored date and time as they are (no time zone): TIMESTAMPDIFF for
// MariaDB, date arithmetic for Oracle and Tibero. NULL stays NULL.
QString SecondsSinceEpochSql(TDBType type, const QString &expression);

// A floating-point column as the text the server writes of it, its shortest
// exact form, for a reader that parses numbers more cheaply than the driver
// does: CAST(... AS CHAR) for MariaDB; Oracle and Tibero keep the expression.
QString NumberAsTextSql(TDBType type, const QString &expression);

// One block of a query's rows, `count` rows from row `offset` on (0 = the first),
// in the query's own order: MariaDB appends " LIMIT count OFFSET offset ";
// Oracle and Tibero wrap the query and number its rows with ROWNUM. The history
// grids read their results block by block through it.
QString BlockSql(TDBType type, const QString &sql, int offset, int count);

// The rows of `from` (a table, with its alias) that `where` finds, read and locked
// for the rest of the transaction: SELECT * ... FOR UPDATE, the same in every
// dialect of the console.
QString LockRowsSql(TDBType type, const QString &from, const QString &where);

// The statements that begin a read-only transaction whose every read sees the
// database as it stood when it began (one snapshot for all its statements), run in
// order on the session that keeps it: MariaDB sets the session's REPEATABLE READ
// and starts a transaction WITH CONSISTENT SNAPSHOT, READ ONLY; Oracle and Tibero end
// what the session had open and set the next transaction READ ONLY (their
// read-only transaction reads as of its first statement). SnapshotEndSql ends it.
QStringList SnapshotBeginSql(TDBType type);
QString SnapshotEndSql(TDBType type);

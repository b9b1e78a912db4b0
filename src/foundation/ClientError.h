#pragma once
// The error the database client holds for a connection: what its last statement
// read through the client library itself (ForEachRawRow) or run as a text ended
// with, with the client's own code, so that a lost connection is told from any
// other failure (IsConnectionLost). An invalid error for another database type or
// when the last statement succeeded.
#include <QSqlDatabase>
#include <QSqlError>

QSqlError LastClientError(const QSqlDatabase &db);

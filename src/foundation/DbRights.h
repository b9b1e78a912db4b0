#pragma once
// The server's refusals of a statement for a right the console's account lacks.
#include <QSqlError>
#include <QString>

// Whether the server refused a statement for a right the account lacks (MariaDB's
// refusals: a command on a table or column, on the schema, a routine, a right of the
// server). *right gets the right the refusal names ("INSERT", "CREATE TEMPORARY
// TABLES"); when the server names none (a refusal on the whole schema), `assumed`.
bool DbRightMissing(const QSqlError &error, QString *right = nullptr, const QString &assumed = QString());

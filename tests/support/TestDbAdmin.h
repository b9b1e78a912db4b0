#pragma once
// The administrative side of the tests' MariaDB. The console's account
// (TestDb::user()) holds only the rights of db/mariadb/grants.sql, on each schema
// TestDb::create makes; the server's own account (through its socket) creates the
// schemas and runs TestDb::runScript and runScriptFile.
#include <QSqlDatabase>
#include <QString>

namespace TestDb {

// The administrative account: the one that started the server (SC_DB_ADMIN tells
// another).
QString adminUser();
// Grants the console's account the rights of db/mariadb/grants.sql on database `name`.
bool grantConsole(const QString &name, QString *error = nullptr);
// A QMYSQL connection to database `name` as the administrative account (through the
// server's socket): for a test's or a benchmark's set-up (DDL, SET GLOBAL, KILL of
// another account's session, large fills), never for what the console does.
QSqlDatabase openAdmin(const QString &name, const QString &connectionName = QString());

// Whether a test's statement needs more than the console's rights on its schema
// (definitions, triggers, tables moved away, the server's settings, another
// session's end).
bool needsAdmin(const QString &sql);
// Runs a test's statement on the database of `db`: as the administrative account
// when it needs that (needsAdmin), else on `db` itself. A failure is logged with the
// statement, its error in *error.
bool exec(QSqlDatabase db, const QString &sql, QString *error = nullptr);

} // namespace TestDb

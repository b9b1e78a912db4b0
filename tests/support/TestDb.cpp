/*
 * Sets up and reaches the test MariaDB server for the test programs. Its folder and the source
 * tree come from environment variables or build defaults. Databases are built by piping SQL into
 * the mariadb command-line client, run as the admin account over the server's socket: drop and
 * create, then grants, schema, and optionally the demo city and its passwords. Connections open
 * through Qt's QMYSQL driver, either as the console user over loopback TCP or as the admin over
 * the socket. exec sends statements that need admin rights to a per-database admin connection and
 * everything else to the caller's connection.
 */
#include "TestDb.h"
#include "TestDbAdmin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace TestDb {

// An empty variable counts as unset, so the compiled default applies.
QString serverDir()
{
    const QString env = qEnvironmentVariable("SC_TEST_DB_DIR");
    return env.isEmpty() ? QStringLiteral(SC_DEFAULT_TESTDB_DIR) : env;
}

QString sourceDir()
{
    const QString env = qEnvironmentVariable("SC_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(SC_DEFAULT_SOURCE_DIR) : env;
}

// Gives 0 when the port file cannot be read, and also when its text is not a number.
int port()
{
    QFile f(serverDir() + "/port");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

QString socket() { return serverDir() + "/mysqld.sock"; }
QString user() { return qEnvironmentVariable("SC_DB_USER", "scs"); }
QString password() { return qEnvironmentVariable("SC_DB_PASSWORD", "scs"); }

QString adminUser()
{
    // The server lets the account that started it in through its socket.
    const QString env = qEnvironmentVariable("SC_DB_ADMIN");
    if (!env.isEmpty())
        return env;
    // Defaults to the effective user's name, or "root" when that user has no password entry.
    const passwd *pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

// --no-defaults keeps option files from changing the login or socket. An empty db starts the
// client with no current database, as CREATE DATABASE needs. Fails with the client's stderr in
// *error on a crash or a non-zero exit.
static bool runClient(const QString &db, const QByteArray &input, QString *error)
{
    QProcess p;
    QStringList args{"--no-defaults", "--socket=" + socket(), "-u" + adminUser(),
                     "--default-character-set=utf8mb4"};
    if (!db.isEmpty())
        args << db;
    p.start("mariadb", args);
    if (!p.waitForStarted(kProgramWaitMs)) {
        if (error) *error = "mariadb client did not start";
        return false;
    }
    p.write(input);
    // Closing stdin gives the client end-of-input, so it exits after the last statement.
    p.closeWriteChannel();
    p.waitForFinished(kProgramWaitMs);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

bool runScript(const QString &name, const QString &sql, QString *error)
{
    return runClient(name, sql.toUtf8(), error);
}

bool runScriptFile(const QString &name, const QString &file, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot read " + file;
        return false;
    }
    return runClient(name, f.readAll(), error);
}

bool grantConsole(const QString &name, QString *error)
{
    QFile f(sourceDir() + "/db/mariadb/grants.sql");
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot read " + f.fileName();
        return false;
    }
    QByteArray sql = f.readAll();
    // The grants file names the account 'scs'; it is rewritten to the configured user, so with
    // SC_DB_USER=alice the grants go to 'alice'@.
    sql.replace("'scs'@", "'" + user().toUtf8() + "'@");
    return runClient(name, sql, error);
}

bool create(const QString &name, bool demo)
{
    QString err;
    // Dropping first lets a test rebuild a database of the same name from scratch.
    const QString ddl = QString("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` "
                                "CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;").arg(name);
    if (!runClient(QString(), ddl.toUtf8(), &err)) {
        qWarning("create database %s: %s", qPrintable(name), qPrintable(err));
        return false;
    }
    const QString db = sourceDir() + "/db/mariadb/";
    // Grants run before the schema, and each step stops the build at its first failure.
    if (!grantConsole(name, &err)) {
        qWarning("grants of %s: %s", qPrintable(name), qPrintable(err));
        return false;
    }
    if (!runScriptFile(name, db + "schema.sql", &err)) {
        qWarning("schema.sql: %s", qPrintable(err));
        return false;
    }
    if (demo && !runScriptFile(name, db + "demo-city.sql", &err)) {
        qWarning("demo-city.sql: %s", qPrintable(err));
        return false;
    }
    // Demo operators' passwords, enciphered with the demo key (db/mariadb/demo.key).
    if (demo && QFile::exists(db + "demo-passwords.sql")
        && !runScriptFile(name, db + "demo-passwords.sql", &err)) {
        qWarning("demo-passwords.sql: %s", qPrintable(err));
        return false;
    }
    return true;
}

QSqlDatabase open(const QString &name, const QString &connectionName)
{
    const QString cn = connectionName.isEmpty() ? "testdb_" + name : connectionName;
    // A connection already registered under this name is reused unopened; every setting below is
    // then applied to it again.
    QSqlDatabase db = QSqlDatabase::contains(cn) ? QSqlDatabase::database(cn, false)
                                                  : QSqlDatabase::addDatabase("QMYSQL", cn);
    db.setHostName("127.0.0.1");
    db.setPort(port());
    db.setDatabaseName(name);
    db.setUserName(user());
    db.setPassword(password());
    if (!db.open())
        qWarning("open %s: %s", qPrintable(name), qPrintable(db.lastError().text()));
    return db;
}

QSqlDatabase openAdmin(const QString &name, const QString &connectionName)
{
    const QString cn = connectionName.isEmpty() ? "testdb_admin_" + name : connectionName;
    QSqlDatabase db = QSqlDatabase::contains(cn) ? QSqlDatabase::database(cn, false)
                                                  : QSqlDatabase::addDatabase("QMYSQL", cn);
    // An open connection to the same database is returned as it stands. Otherwise it is closed so
    // the new socket option and database take effect.
    if (db.isOpen() && db.databaseName() == name)
        return db;
    db.close();
    // Through the server's socket, where its own account is let in without a password.
    db.setConnectOptions("UNIX_SOCKET=" + socket());
    db.setHostName("localhost");
    db.setDatabaseName(name);
    db.setUserName(adminUser());
    db.setPassword(QString());
    if (!db.open())
        qWarning("open %s as %s: %s", qPrintable(name), qPrintable(adminUser()), qPrintable(db.lastError().text()));
    return db;
}

bool needsAdmin(const QString &sql)
{
    static const QRegularExpression admin(
        QStringLiteral("^\\s*(CREATE|DROP|ALTER|TRUNCATE|RENAME|GRANT|REVOKE|FLUSH|ANALYZE|OPTIMIZE|KILL|LOCK|SET\\s+GLOBAL)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression temporary(QStringLiteral("^\\s*(CREATE|DROP)\\s+TEMPORARY\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Only the statement's first keyword counts: "  drop table t" goes to the admin, "CREATE
    // TEMPORARY TABLE t" does not. A temporary table belongs to the session that made it, so it
    // must be made on the caller's own connection.
    return admin.match(sql).hasMatch() && !temporary.match(sql).hasMatch();
}

bool exec(QSqlDatabase db, const QString &sql, QString *error)
{
    // The admin connection is named after the database, so repeated calls reuse it instead of
    // opening a new one.
    QSqlQuery q(needsAdmin(sql) ? openAdmin(db.databaseName(), "testdb_setup_" + db.databaseName()) : db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace TestDb

#pragma once
// The test's own connection for the statements that check what a window did: the
// server, database and account of the data module's connection, but none of the
// console's statement time-outs, so that a check waits as long as a busy server
// takes to answer instead of coming back as an error (read as "no rows"). It is a
// session apart from the console's: a question about the console's own session
// (its CONNECTION_ID(), its status counters, a SET SESSION) goes to DM->Con().
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

#include "core/db/untDM.h"
#include "foundation/DbConnection.h"

namespace CheckDb {

// The connection beside the data module's, opened when it is not: made from the
// data module's settings as a connection for long statements is (no statement
// waits less than the server takes) and given a minute to connect.
inline QSqlDatabase Connection()
{
    const TDBConnectionParams p = TDBConnectionFactory::Params(DM->DBInfo(), 60, kDbLongStatementTimeoutSeconds);
    const QString name = QStringLiteral("test_checks");
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(p.Driver, name);
    if (db.hostName() != p.HostName || db.port() != p.Port || db.databaseName() != p.DatabaseName
        || db.userName() != p.UserName || db.connectOptions() != p.ConnectOptions) {
        db.close();
        db.setHostName(p.HostName);
        db.setPort(p.Port);
        db.setDatabaseName(p.DatabaseName);
        db.setUserName(p.UserName);
        db.setPassword(p.Password);
        db.setConnectOptions(p.ConnectOptions);
    }
    if (!db.isOpen() && !db.open())
        qWarning("check connection to %s: %s", qPrintable(p.DatabaseName), qPrintable(db.lastError().text()));
    return db;
}

// Runs `sql` (with its named `params`) on the check connection; when it fails on a
// session the server dropped (a test ends sessions), once more on a new one.
inline bool Exec(QSqlQuery &q, const QString &sql, const QVariantMap &params = {}, QSqlError *error = nullptr)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlDatabase db = Connection();
        q = QSqlQuery(db);
        bool ok = false;
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (auto it = params.cbegin(); it != params.cend(); ++it) {
                const QString key = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
                if (sql.contains(key))
                    q.bindValue(key, it.value());
            }
            ok = q.exec();
        }
        if (ok)
            return true;
        if (error)
            *error = q.lastError();
        if (QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return false; // the statement itself failed
        db.close();
    }
    return false;
}

} // namespace CheckDb

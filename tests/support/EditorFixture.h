#pragma once
// Shared set-up of the intersection editor tests: a fixture database (with or
// without the demo city), the data module on it and the language file (Korean
// active), and reading one column of a query (on the test's own connection,
// CheckDb) or running a statement.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "TestDbAdmin.h"

namespace EditorFixture {

struct TEditorDb
{
    QString Name;
    std::unique_ptr<CoreKit::TDataModule> Dm;

    // Creates the database (the demo city loaded when `demo` is set), opens the
    // data module on it and loads the language file.
    bool Open(const QString &name, bool demo = true)
    {
        Name = name;
        if (!TestDb::create(name, demo))
            return false;
        Dm = std::make_unique<CoreKit::TDataModule>(name);
        return Dm->ok && CoreKit::LoadLanguage();
    }
    // Runs a script on the database; the failure's text in *error.
    bool Run(const QString &sql, QString *error = nullptr) const { return TestDb::runScript(Name, sql, error); }
    void Close() { Dm.reset(); }
};

// The first column of every row of a query on `db` (NULL as "NULL"; the
// error's text as the only entry when it fails).
inline QStringList Column(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    QStringList list;
    if (!q.exec(sql))
        return {q.lastError().text()};
    while (q.next())
        list << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
    return list;
}

// The same on the test's own connection beside the data module's (CheckDb): a
// check waits as long as the server takes. A question about the console's own
// session goes to Column(DM->Con(), sql).
inline QStringList Column(const QString &sql)
{
    QSqlQuery q;
    QSqlError e;
    if (!CheckDb::Exec(q, sql, {}, &e))
        return {e.text()};
    QStringList list;
    while (q.next())
        list << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
    return list;
}

// Runs one statement on the data module's connection (a set-up beyond the
// console's rights as the administrative account, on the same database); a failure
// is logged with the statement and its error.
inline bool Exec(const QString &sql)
{
    QSqlQuery q(TestDb::needsAdmin(sql) ? TestDb::openAdmin(QString(DM->DBInfo().DBName), QStringLiteral("editorfixture_admin"))
                                : DM->Con());
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The SELECTs the data module's own connection has sent so far (the session's count,
// asked on it; the asking is no SELECT). The window's thread reads there only when a
// read of a window missed the way aside: a window's reads run on a worker, over a
// connection of their own, and add nothing to it.
inline int WindowThreadSelects()
{
    QSqlQuery q(DM->Con());
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'")) || !q.next()) {
        qWarning("the session's count: %s", qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(1).toInt();
}

} // namespace EditorFixture

#pragma once
// The network tests' data files, found through the source folder the test support
// knows (not through the compiled-in path of the test's source, which a compile
// cache shared between clones may carry from another folder).
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include "TestDb.h"

inline QString NetTestData(const QString &name)
{
    return TestDb::sourceDir() + QStringLiteral("/tests/network/data/") + name;
}

// The rows of a query, each its values joined by "|"; one "<error> ..." row when it fails.
inline QStringList NetQueryRows(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) return {QStringLiteral("<error> ") + q.lastError().text()};
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

#pragma once
// The network tests' data files, found through the source folder the test support
// knows (not through the compiled-in path of the test's source, which a compile
// cache shared between clones may carry from another folder).
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <utility>

#include "TestDb.h"

inline QString NetTestData(const QString &name)
{
    return TestDb::sourceDir() + QStringLiteral("/tests/network/data/") + name;
}

// The stored layer rows (NODE, LINK) as their bytes, read through `db`.
struct TNetLayerRows
{
    QByteArray Node, Link;
};
inline TNetLayerRows NetLayerRows(QSqlDatabase db)
{
    TNetLayerRows rows;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER")))
        while (q.next())
            (q.value(0).toString().trimmed() == QLatin1String("NODE") ? rows.Node : rows.Link)
                = q.value(1).toByteArray();
    return rows;
}
// The stored layer rows set to these bytes; false when a statement fails.
inline bool NetPutLayerRows(QSqlDatabase db, const TNetLayerRows &rows)
{
    QSqlQuery q(db);
    for (const auto &[name, bytes] : {std::pair{"NODE", rows.Node}, std::pair{"LINK", rows.Link}}) {
        q.prepare(QStringLiteral("UPDATE SCS_M_LAYER SET GEOJSON = ? WHERE LAYER_NAME = ?"));
        q.addBindValue(bytes);
        q.addBindValue(QString::fromLatin1(name));
        if (!q.exec())
            return false;
    }
    return true;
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

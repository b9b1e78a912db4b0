#pragma once
// The operator control log (SCS_L_USERCONTROL) as the tests compare it: one
// "code|kind|value|target|text" row per record, oldest first (ties in the order
// the records were written: the time has microseconds, then the code), with a
// row "bad operator or all-flag" after a record not written by `user` for one
// controller.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

inline QString UserControlRow(int code, int kind, int value, int target, const QString &text)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(code).arg(kind).arg(value).arg(target).arg(text);
}

inline QStringList UserControlEvents(QSqlDatabase db, const QString &user = QStringLiteral("tester"))
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CTL_CODE, CTL_KIND, CTL_VALUE, CTL_NO, CTL_DESC, USER_ID, CTL_ALL "
                               "FROM SCS_L_USERCONTROL ORDER BY CTL_CREDATE, CTL_CODE, CTL_NO")))
        qWarning("%s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        rows << UserControlRow(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                               q.value(4).toString());
        if (q.value(5).toString() != user || q.value(6).toInt() != 0)
            rows << QStringLiteral("bad operator or all-flag");
    }
    return rows;
}

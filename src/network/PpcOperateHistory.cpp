#include "network/PpcOperateHistory.h"

#include "foundation/QuorvalSql.h"
#include "windowkit/HistoryQuery.h"

namespace PpcOperateHistory {

namespace {

const QString kTable = QStringLiteral("SCS_L_PPCINTOPERATE");

QStringList Fields()
{
    QStringList f{QStringLiteral("INT_CREDATE"), QStringLiteral("INT_PPCINT"), QStringLiteral("INT_CNTLMODE"),
                  QStringLiteral("INT_CYCLE"), QStringLiteral("INT_OFFSET")};
    for (const char ring : {'A', 'B'})
        for (int i = 1; i <= 8; ++i)
            f << QStringLiteral("INT_%1SPLIT%2").arg(QLatin1Char(ring)).arg(i);
    return f;
}

} // namespace

QStringList ColumnNames()
{
    return Fields() << QStringLiteral("KEYVALUE");
}

THistorySearch Search(TDBType type, const QString &from, const QString &to, int lcNo)
{
    const QString mask = QStringLiteral("YYYYMMDDHH24MISS");
    THistorySearch s;
    // The stored values as the log holds them. The log has no key of its own: two
    // controls of one intersection can fall in one second, so the row's key is the
    // time and every stored value after it. Rows alike in all of them are alike to
    // the operator too.
    QStringList key{GetToCharStr(type, kTable + QStringLiteral(".INT_CREDATE"), true, QString(), HistoryKeyMask)};
    for (const QString &f : Fields().mid(1))
        key << kTable + QLatin1Char('.') + f;
    s.SelectList = Fields().join(QStringLiteral(", ")) + QStringLiteral(", ") + HistoryKeyConcat(type, key)
        + QStringLiteral(" AS KEYVALUE ");
    s.SearchPart = QStringLiteral(" FROM ") + kTable + QStringLiteral(" WHERE ") + kTable
        + QStringLiteral(".INT_CREDATE BETWEEN ") + GetToDateStr(type, QStringLiteral(":YYMMDD1"), true, mask)
        + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, mask);
    if (lcNo > 0) {
        s.SearchPart += QStringLiteral(" AND ") + kTable + QStringLiteral(".INT_PPCINT = :INT_PPCINT ");
        s.Params.insert(QStringLiteral(":INT_PPCINT"), lcNo);
    }
    s.Params.insert(QStringLiteral(":YYMMDD1"), from);
    s.Params.insert(QStringLiteral(":YYMMDD2"), to);
    // The stored columns (not the result's of the same names), so that the time
    // index of every intersection, or the one of a single intersection, gives it.
    s.DefaultOrder = QStringLiteral(" ORDER BY ") + kTable + QStringLiteral(".INT_CREDATE DESC, ") + kTable
        + QStringLiteral(".INT_PPCINT ");
    s.SeekColumn = kTable + QStringLiteral(".INT_CREDATE");
    return s;
}

QStringList FilterExpressions()
{
    QStringList e;
    for (const QString &f : Fields())
        e << kTable + QLatin1Char('.') + f;
    return e;
}

QString PeriodText(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss"));
}

} // namespace PpcOperateHistory

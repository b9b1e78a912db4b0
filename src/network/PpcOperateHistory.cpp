#include "network/PpcOperateHistory.h"

#include "foundation/QuorvalSql.h"

namespace PpcOperateHistory {

namespace {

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

TGridColumns Columns()
{
    TGridColumns cols;
    for (const QString &f : Fields()) {
        TGridColumn c(f);
        c.Key(QStringLiteral("gtvGrid") + f + QStringLiteral(".Caption")).W(f.contains(QLatin1String("SPLIT")) ? 40 : 80);
        if (f == QLatin1String("INT_CREDATE"))
            c.W(150).Ed(QStringLiteral("cxEditRepositoryDateTimeItem"));
        else if (f == QLatin1String("INT_CNTLMODE"))
            c.Ed(QStringLiteral("cxEditRepositoryImageComboBoxPPCControlMode"));
        cols << c.RO();
    }
    return cols;
}

QString SearchSql(TDBType dbType, bool oneIntersection)
{
    const QString mask = QStringLiteral("YYYYMMDDHH24MISS");
    return QStringLiteral("SELECT ") + Fields().join(QStringLiteral(", "))
           + QStringLiteral(" FROM SCS_L_PPCINTOPERATE WHERE INT_CREDATE BETWEEN ")
           + GetToDateStr(dbType, QStringLiteral(":YYMMDD1"), true, mask)
           + GetToDateStr(dbType, QStringLiteral(":YYMMDD2"), false, mask)
           + (oneIntersection ? QStringLiteral(" AND INT_PPCINT = :INT_PPCINT ") : QStringLiteral(" "))
           + QStringLiteral("ORDER BY INT_CREDATE DESC, INT_PPCINT");
}

QString PeriodText(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss"));
}

} // namespace PpcOperateHistory

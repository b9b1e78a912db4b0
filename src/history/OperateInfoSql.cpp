/*
 * Builds the statement text, the bind values and the summary counts of the operation information
 * report. OperateInfoColumns and the file-local Splits give the shared column list. OperateInfoSql
 * writes one statement for MariaDB and another for the other dialects. Both keep every registered
 * intersection and join at most its earliest record inside the window that OperateInfoParams
 * binds. TOperateSummary tallies the mode of each listed row, and OperateShareText formats each
 * count with its share.
 */
#include "history/OperateInfoSql.h"

#include "core/texts/TextFormat.h"
#include "foundation/QuorvalSql.h"

namespace {

// Produces sixteen split names, ring A before ring B: INT_ASPLIT1 to INT_ASPLIT8, then INT_BSPLIT1
// to INT_BSPLIT8.
QStringList Splits()
{
    QStringList out;
    for (const char *ring : {"A", "B"})
        for (int i = 1; i <= 8; ++i)
            out << QStringLiteral("INT_%1SPLIT%2").arg(QLatin1StringView(ring)).arg(i);
    return out;
}

} // namespace

// Eight fixed names plus the sixteen splits make 24 in all. COMM_STATE sits at index 5, which the
// Oracle branch below relies on.
QStringList OperateInfoColumns()
{
    return QStringList{QStringLiteral("INT_LCNO"),     QStringLiteral("INT_NAME"),   QStringLiteral("INT_SANO"),
                       QStringLiteral("POLICE_NAME"),  QStringLiteral("INT_CNTLMODE"), QStringLiteral("COMM_STATE"),
                       QStringLiteral("INT_CYCLE"),    QStringLiteral("INT_OFFSET")}
           + Splits();
}

QString OperateInfoSql(TDBType type, bool withPolice)
{
    // A null mode marks an intersection with no record in the window, because the left join leaves
    // its record columns null.
    const QString commState
        = QStringLiteral("CASE WHEN INT_CNTLMODE IS NULL THEN '통신이상' ELSE '통신정상' END AS COMM_STATE");
    const QStringList logged = QStringList{QStringLiteral("INT_CNTLMODE"), QStringLiteral("INT_CYCLE"),
                                           QStringLiteral("INT_OFFSET")}
                               + Splits();
    // The caller must pair withPolice with a bound :POLICE_CODE, and OperateInfoParams binds it
    // only for codes above 0.
    const QString police = withPolice ? QStringLiteral(" AND T1.POLICE_CODE = :POLICE_CODE ") : QString();
    if (type == dtMariaDB) {
        // The window's records first (through the time index), numbered per
        // intersection; the earliest joins its intersection.
        QStringList outer{QStringLiteral("T1.INT_LCNO AS INT_LCNO"), QStringLiteral("T1.INT_NAME AS INT_NAME"),
                          QStringLiteral("T1.INT_SANO AS INT_SANO"), QStringLiteral("P.POLICE_NAME AS POLICE_NAME")};
        QStringList inner{QStringLiteral("R.INT_LCNO")};
        for (const QString &c : logged) {
            outer << QStringLiteral("T2.%1 AS %1").arg(c);
            inner << QStringLiteral("R.") + c;
        }
        // Before this insert, index 4 holds T2.INT_CNTLMODE, so the state column lands at 5. The
        // result has the same order as OperateInfoColumns.
        outer.insert(5, QStringLiteral("CASE WHEN T2.INT_CNTLMODE IS NULL THEN '통신이상' ELSE '통신정상' END AS COMM_STATE"));
        // The time filter and ROW_NUMBER sit inside the derived table, so the numbering counts
        // only records in the window. SEQ = 1 goes in the join condition, so intersections without
        // any record still appear, with null values.
        return QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) + QStringLiteral(" FROM SCS_M_INTLC T1 LEFT JOIN (SELECT ")
               + inner.join(QStringLiteral(", "))
               + QStringLiteral(", ROW_NUMBER() OVER (PARTITION BY R.INT_LCNO ORDER BY R.INT_CREDATE) AS SEQ "
                                "FROM SCS_L_INTOPERATERST R WHERE R.INT_CREDATE >= ")
               + GetToDateStr(type, QStringLiteral(":YYMMDD1"), false, QStringLiteral("YYYYMMDDHH24MI"))
               + QStringLiteral(" AND R.INT_CREDATE < ")
               + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, QStringLiteral("YYYYMMDDHH24MI"))
               + QStringLiteral(") T2 ON T2.INT_LCNO = T1.INT_LCNO AND T2.SEQ = 1 "
                                "LEFT JOIN SCS_M_POLICE_CODE P ON P.POLICE_CODE = T1.POLICE_CODE WHERE T1.INT_REGFLAG = 1")
               + police + QStringLiteral(" ORDER BY T1.INT_LCNO ");
    }
    QStringList outer = OperateInfoColumns();
    // Index 5 is COMM_STATE in OperateInfoColumns. The other outer names read the inner aliases
    // directly.
    outer[5] = commState;
    QStringList inner = {QStringLiteral("T1.INT_LCNO AS INT_LCNO"), QStringLiteral("T1.INT_NAME AS INT_NAME"),
                         QStringLiteral("T1.INT_SANO AS INT_SANO"), QStringLiteral("T1.INT_SAINDEX AS INT_SAINDEX")};
    // INT_CREDATE is carried into the inner query only to order the numbering; the outer list does
    // not select it.
    for (const QString &c : logged + QStringList{QStringLiteral("INT_CREDATE")})
        inner << QStringLiteral("T2.%1 AS %1").arg(c);
    // The window test sits in the join's ON clause, so an intersection without records keeps one
    // row with null record columns. That row gets SEQ 1 and passes the outer filter.
    inner << QStringLiteral("P.POLICE_NAME")
          << QStringLiteral("ROW_NUMBER( ) OVER (PARTITION BY T1.INT_LCNO ORDER BY T2.INT_CREDATE) AS SEQ");
    // The text every Oracle-dialect database reads; no AS before a table's alias.
    return QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT ")
           + inner.join(QStringLiteral(", "))
           + QStringLiteral(" FROM SCS_M_INTLC T1 LEFT JOIN SCS_L_INTOPERATERST T2 ON T1.INT_LCNO = T2.INT_LCNO"
                            " AND T2.INT_CREDATE >= TO_DATE(:YYMMDD1, 'YYYYMMDDHH24MI')"
                            " AND T2.INT_CREDATE < TO_DATE(:YYMMDD2, 'YYYYMMDDHH24MI')"
                            " LEFT JOIN SCS_M_POLICE_CODE P ON P.POLICE_CODE = T1.POLICE_CODE WHERE T1.INT_REGFLAG = 1")
           + police + QStringLiteral(" ) WHERE SEQ = 1 ORDER BY INT_LCNO ");
}

QVariantMap OperateInfoParams(const QDate &day, int hour, int policeCode)
{
    // Joins the day and the hour padded to two digits: hour 7 gives yyyyMMdd07. The bounds then
    // end in 0700 and 0705, a five-minute window that includes 07:00 and excludes 07:05. The hour
    // is not range-checked.
    const QString ymd = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    QVariantMap p{{QStringLiteral(":YYMMDD1"), ymd + QStringLiteral("00")}, {QStringLiteral(":YYMMDD2"), ymd + QStringLiteral("05")}};
    // A code of 0 or below binds nothing, which matches a statement built without the district
    // condition.
    if (policeCode > 0)
        p.insert(QStringLiteral(":POLICE_CODE"), policeCode);
    return p;
}

QString PoliceNameSql()
{
    return QStringLiteral(" SELECT POLICE_NAME FROM SCS_M_POLICE_CODE WHERE POLICE_CODE = :POLICE_CODE ");
}

TPoliceCodeStatements PoliceCodeStatements()
{
    // The update binds both the new code (:ID) and the old one (:KEY_ID), so a row's code itself
    // can be changed.
    return {QStringLiteral(" SELECT POLICE_CODE AS ID, POLICE_NAME AS NAME  FROM SCS_M_POLICE_CODE ORDER BY ID "),
            QStringLiteral("INSERT INTO SCS_M_POLICE_CODE (POLICE_CODE, POLICE_NAME) VALUES (:ID, :NAME)"),
            QStringLiteral("UPDATE SCS_M_POLICE_CODE SET POLICE_CODE = :ID, POLICE_NAME = :NAME WHERE POLICE_CODE = :KEY_ID"),
            QStringLiteral(" DELETE FROM SCS_M_POLICE_CODE  WHERE POLICE_CODE = :KEY_ID   ")};
}

void TOperateSummary::Add(const QVariant &mode)
{
    // Every call counts a row, and a null mode counts as 0. A code outside 0 to 5 counts only in
    // Rows, so the mode shares can then add up to less than 100%.
    ++Rows;
    const int code = mode.isNull() ? 0 : mode.toInt();
    if (code >= 0 && code <= 5)
        ++Modes[code];
}

QStringList TOperateSummary::Values() const
{
    QStringList out{QString::number(Rows)};
    for (int code : {1, 5, 2, 4, 3, 0})
        out << OperateShareText(Modes[code], Rows);
    return out;
}

QStringList TOperateSummary::Columns()
{
    return {QStringLiteral("INT_LCNO"),     QStringLiteral("INT_NAME"),   QStringLiteral("INT_SANO"),
            QStringLiteral("INT_CNTLMODE"), QStringLiteral("COMM_STATE"), QStringLiteral("INT_CYCLE"),
            QStringLiteral("INT_OFFSET")};
}

QString OperateShareText(int count, int total)
{
    // A zero total gives a share of 0 instead of dividing by zero. A count of 1 out of 3 gives
    // 33.333…, written to two decimals as 1(33.33%).
    const double share = total > 0 ? count * 100.0 / total : 0.0;
    return QStringLiteral("%1(%2%)").arg(count).arg(DecimalText(share, 2));
}

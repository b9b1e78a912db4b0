/*
 * Builds the SQL text and bound values of the day reports in two dialects. Every database type
 * other than MariaDB takes the Oracle-style text with TO_DATE and DECODE; MariaDB goes through
 * GetToDateStr and CASE. Day limits are always bound as :YYMMDD1 and :YYMMDD2, 14-digit texts made
 * by DayParams or ReportSpanParams. On MariaDB the actuated count runs ActControlSpanSql once per
 * span, and MergeActControlCounts then sums those rows and attaches names from
 * IntersectionNamesSql. InListSql supplies the intersection filter for both count statements.
 */
#include "history/ReportSql.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QStringList>

#include "foundation/QuorvalSql.h"

namespace {

// Tibero and any other type besides MariaDB fall on the Oracle side here.
bool IsOracle(TDBType type) { return type != dtMariaDB; }

// Wraps a bound parameter name in the dialect's date conversion with the same 14-digit pattern.
// The MariaDB builder's result is trimmed of surrounding whitespace because the callers splice it
// between fragments that bring their own spaces.
QString DayBound(TDBType type, const QString &param)
{
    return IsOracle(type) ? QStringLiteral("TO_DATE(%1, 'YYYYMMDDHH24MISS')").arg(param)
                          : GetToDateStr(type, param, false, QStringLiteral("YYYYMMDDHH24MISS")).trimmed();
}

// A day formatted as D gives D + "000000" and D + "235959". Callers comparing with <= include the
// last second; SpillbackCountSql compares with < and leaves it out.
QVariantMap DayParams(const QDate &day)
{
    const QString d = day.toString(QStringLiteral("yyyyMMdd"));
    return {{QStringLiteral(":YYMMDD1"), d + QStringLiteral("000000")},
            {QStringLiteral(":YYMMDD2"), d + QStringLiteral("235959")}};
}

} // namespace

// Numbers go into chunks of at most 1,000. For example, 2,500 numbers give chunks starting at 0,
// 1,000 and 2,000 with 1,000, 1,000 and 500 numbers, joined by OR inside parentheses. A single
// chunk is returned without parentheses.
QString InListSql(const QString &column, const QList<int> &numbers)
{
    QStringList parts;
    for (int i = 0; i < numbers.size(); i += 1000) {
        QStringList chunk;
        // qMin caps the last chunk at the list's end; the cast is needed because size() is
        // qsizetype.
        for (int j = i; j < qMin(i + 1000, int(numbers.size())); ++j)
            chunk << QString::number(numbers.at(j));
        parts << QStringLiteral("%1 IN (%2)").arg(column, chunk.join(QLatin1Char(',')));
    }
    // An empty list becomes "IN (NULL)", which matches no row, so an empty selection reads nothing
    // instead of producing the invalid "IN ()".
    if (parts.isEmpty())
        return QStringLiteral("%1 IN (NULL)").arg(column);
    return parts.size() == 1 ? parts.first() : QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// The Oracle text works in two levels. The inner level sets PHASE1 to PHASE8 to 1 where exactly
// one ring's split is positive. The outer level sets ACTCONTROL to 1 when any phase flag is 1,
// then sums per intersection and joins the name.
QString ActControlCountSql(TDBType type, const QList<int> &lcNos)
{
    // The CASE stops at the first matching phase, so a record counts once however many one-ring
    // phases it has.
    QString actual = QStringLiteral("CASE");
    for (int p = 1; p <= 8; ++p)
        actual += QStringLiteral(" WHEN PHASE%1 = 1 THEN 1").arg(p);
    actual += QStringLiteral(" ELSE 0 END AS ACTCONTROL");
    QString phases;
    for (int p = 1; p <= 8; ++p)
        phases += QStringLiteral(" ,CASE WHEN INT_ASPLIT%1 > 0 AND INT_BSPLIT%1 = 0 THEN 1 WHEN INT_ASPLIT%1 = 0 AND "
                                 "INT_BSPLIT%1 > 0 THEN 1 ELSE 0 END PHASE%1")
                      .arg(p);
    if (!IsOracle(type)) {
        // The cycles are counted per intersection first and the names joined to the
        // counts: the same rows, without carrying every cycle through the join.
        return QStringLiteral("SELECT T.INT_LCNO ,I.INT_NAME ,T.ACTCONTROL_COUNT FROM ( ") + ActControlSpanSql(lcNos)
            + QStringLiteral(" ) T LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = T.INT_LCNO");
    }
    const QString inner;
    // Only actuated records (INT_CNTLMODE = 4) of the bound day and the checked intersections are
    // read, with both ends included. The LEFT JOIN keeps an intersection with no master row and
    // gives it a NULL name.
    return QStringLiteral("SELECT T.INT_LCNO ,I.INT_NAME ,SUM(T.ACTCONTROL) AS ACTCONTROL_COUNT FROM ( SELECT "
                          "INT_LCNO ,INT_CREDATE ,")
           + actual + QStringLiteral(" FROM ( SELECT INT_LCNO ,INT_CREDATE") + phases
           + QStringLiteral(" FROM SCS_L_INTOPERATERST WHERE INT_CREDATE >= ") + DayBound(type, QStringLiteral(":YYMMDD1"))
           + QStringLiteral(" AND INT_CREDATE <= ") + DayBound(type, QStringLiteral(":YYMMDD2"))
           + QStringLiteral(" AND ") + InListSql(QStringLiteral("INT_LCNO"), lcNos)
           + QStringLiteral(" AND INT_CNTLMODE = 4 )") + inner
           + QStringLiteral(" ) T LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = T.INT_LCNO GROUP BY T.INT_LCNO, I.INT_NAME");
}

QVariantMap ActControlCountParams(const QDate &day) { return DayParams(day); }

// The innermost select flags each barrier of each record (BAR1 to BAR4). The middle select reduces
// the flags to one SPILLBACK value and an hour of day. The outer select spreads the records over
// 24 hour columns plus their total, one row per intersection and police name.
QString SpillbackCountSql(TDBType type)
{
    const bool ora = IsOracle(type);
    // One hour's term: the record's spill-back flag in its own hour, else 0.
    auto term = [ora](int h) {
        return ora ? QStringLiteral("SUM(DECODE(T1.SEQ_HOUR, %1, T1.SPILLBACK, 0))").arg(h)
                   : QStringLiteral("SUM(CASE WHEN T1.SEQ_HOUR = %1 THEN T1.SPILLBACK ELSE 0 END)").arg(h);
    };
    QStringList hours, terms;
    for (int h = 0; h < 24; ++h) {
        // The hour alias is zero-padded, so h = 7 gives "07". It is quoted (double quotes on
        // Oracle, backticks on MariaDB) so that a name made only of digits is a valid alias.
        const QString name = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        hours << term(h) + (ora ? QStringLiteral(" \"%1\"").arg(name) : QStringLiteral(" `%1`").arg(name));
        // The unaliased terms are joined with " + " into SUM_VALUE, so the total always equals the
        // sum of the 24 hour columns.
        terms << term(h);
    }
    QStringList bars;
    // Barrier k covers phases 2k-1 and 2k, so k = 3 means phases 5 and 6. BAR is 1 only when all
    // four splits are positive and ring A's sum minus ring B's is at least :GAP. Example: A 30+25
    // and B 20+30 differ by 5, which gives 1 with :GAP 3 and 0 with :GAP 6.
    for (int k = 1; k <= 4; ++k) {
        const int p = 2 * k - 1, q = 2 * k;
        bars << QStringLiteral("CASE WHEN T3.INT_ASPLIT%1 > 0 AND T3.INT_ASPLIT%2 > 0 AND T3.INT_BSPLIT%1 > 0 AND "
                               "T3.INT_BSPLIT%2 > 0 THEN CASE WHEN (T3.INT_ASPLIT%1 + T3.INT_ASPLIT%2) - "
                               "(T3.INT_BSPLIT%1 + T3.INT_BSPLIT%2) < :GAP THEN 0 ELSE 1 END ELSE 0 END BAR%3")
                    .arg(p)
                    .arg(q)
                    .arg(k);
    }
    // SEQ_HOUR is the record's hour of day, which each hour term matches against its own hour
    // number 0 to 23.
    const QString hour = ora ? QStringLiteral("TO_CHAR(INT_CREDATE, 'HH24')") : QStringLiteral("HOUR(INT_CREDATE)");
    // Oracle's text lists INT_CREDATE twice in the middle select list; a derived
    // table of MariaDB cannot hold a column name twice.
    const QString middle = ora ? QStringLiteral("INT_LCNO, INT_NAME, INT_CREDATE, POLICE_CODE, INT_CREDATE, ")
                               : QStringLiteral("INT_LCNO, INT_NAME, POLICE_CODE, INT_CREDATE, ");
    // The comma joins keep only intersections whose summed spill-back activity is at least 1, and
    // only their records within the bound day, upper end excluded. MariaDB requires an alias on a
    // derived table, so " B" is added only there. An intersection whose POLICE_CODE has no row in
    // SCS_M_POLICE_CODE drops out.
    return QStringLiteral("SELECT T1.INT_LCNO, T1.INT_NAME, T2.POLICE_NAME, ") + hours.join(QStringLiteral(", "))
           + QStringLiteral(", ") + terms.join(QStringLiteral(" + ")) + QStringLiteral(" AS SUM_VALUE FROM (SELECT ")
           + middle + hour
           + QStringLiteral(" AS SEQ_HOUR, CASE WHEN BAR1 = 1 THEN 1 WHEN BAR2 = 1 THEN 1 WHEN BAR3 = 1 THEN 1 WHEN "
                            "BAR4 = 1 THEN 1 ELSE 0 END AS SPILLBACK FROM (SELECT T1.INT_LCNO, T1.INT_NAME, "
                            "T1.POLICE_CODE, T3.INT_CREDATE, ")
           + bars.join(QStringLiteral(", "))
           + QStringLiteral(" FROM SCS_M_INTLC T1, (SELECT INT_SPILLBACKINT, SUM(INT_SPILLBACKACTIVE) AS "
                            "INT_SPILLBACKACTIVE FROM SCS_M_INTSPILLBACK GROUP BY INT_SPILLBACKINT) T2, "
                            "SCS_L_INTOPERATERST T3 WHERE T3.INT_CREDATE >= ")
           + DayBound(type, QStringLiteral(":YYMMDD1")) + QStringLiteral(" AND T3.INT_CREDATE < ")
           + DayBound(type, QStringLiteral(":YYMMDD2"))
           + QStringLiteral(" AND T1.INT_LCNO = T2.INT_SPILLBACKINT AND T3.INT_LCNO = T2.INT_SPILLBACKINT AND "
                            "T2.INT_SPILLBACKACTIVE >= 1 )")
           + (ora ? QString() : QStringLiteral(" B")) + QStringLiteral(" ) T1, SCS_M_POLICE_CODE T2 WHERE T1.POLICE_CODE = "
                                                                     "T2.POLICE_CODE GROUP BY T1.INT_LCNO, T1.INT_NAME, "
                                                                     "T2.POLICE_NAME");
}

QVariantMap SpillbackCountParams(const QDate &day, int gap)
{
    QVariantMap p = DayParams(day);
    // :GAP is added to the same two day bounds that DayParams gives.
    p.insert(QStringLiteral(":GAP"), gap);
    return p;
}

// Counts the same one-ring records as the Oracle text in a single CASE over an OR of the eight
// phase conditions, always in MariaDB syntax. It carries no names. An intersection with no
// actuated record in the span produces no row.
QString ActControlSpanSql(const QList<int> &lcNos)
{
    QStringList oneRing;
    for (int p = 1; p <= 8; ++p)
        oneRing << QStringLiteral("(INT_ASPLIT%1 > 0 AND INT_BSPLIT%1 = 0) OR (INT_ASPLIT%1 = 0 AND INT_BSPLIT%1 > 0)").arg(p);
    return QStringLiteral("SELECT INT_LCNO ,SUM(CASE WHEN ") + oneRing.join(QStringLiteral(" OR "))
           + QStringLiteral(" THEN 1 ELSE 0 END) AS ACTCONTROL_COUNT FROM SCS_L_INTOPERATERST WHERE INT_CREDATE >= ")
           + DayBound(dtMariaDB, QStringLiteral(":YYMMDD1")) + QStringLiteral(" AND INT_CREDATE <= ")
           + DayBound(dtMariaDB, QStringLiteral(":YYMMDD2")) + QStringLiteral(" AND ")
           + InListSql(QStringLiteral("INT_LCNO"), lcNos) + QStringLiteral(" AND INT_CNTLMODE = 4 GROUP BY INT_LCNO");
}

// The hours are split by integer division. One day with parts 4 gives 24 hours cut at 0, 6, 12, 18
// and 24: 00:00:00–05:59:59, 06:00:00–11:59:59, and so on. Two days with parts 5 give 48 hours cut
// at 0, 9, 19, 28, 38 and 48.
QList<QVariantMap> ReportSpanParams(const QDate &from, const QDate &to, int parts)
{
    const qint64 hours = qint64(from.daysTo(to) + 1) * 24;
    // An end before the start makes hours zero or negative and gives one span whose end lies
    // before its start. parts below 1 also gives one span, covering the whole period.
    if (hours <= 0 || parts < 1)
        return {QVariantMap{{QStringLiteral(":YYMMDD1"), from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000")},
                            {QStringLiteral(":YYMMDD2"), to.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959")}}};
    const QDateTime start(from, QTime(0, 0));
    // Capping n at hours keeps each span at least one hour long; for example, parts 50 over one
    // day gives 24 spans.
    const qint64 n = std::min<qint64>(parts, hours);
    const QString format = QStringLiteral("yyyyMMddHHmmss");
    QList<QVariantMap> out;
    for (qint64 i = 0; i < n; ++i) {
        const qint64 first = hours * i / n, next = hours * (i + 1) / n;
        // Ending each span one second before the next span's start lets consecutive spans meet
        // without overlap while both ends are still bound inclusively.
        out << QVariantMap{{QStringLiteral(":YYMMDD1"), start.addSecs(first * 3600).toString(format)},
                           {QStringLiteral(":YYMMDD2"), start.addSecs(next * 3600 - 1).toString(format)}};
    }
    return out;
}

QString IntersectionNamesSql()
{
    return QStringLiteral("SELECT INT_LCNO, INT_NAME, INT_SANO FROM SCS_M_INTLC");
}

// Sums column 1 of every span row under the intersection number in column 0. The QMap keeps the
// output sorted ascending with each intersection once. Only intersections that have counts appear.
// For a duplicate name row the last one wins, and a missing name comes out as a null QVariant.
QList<QVariantList> MergeActControlCounts(const QList<QList<QVariantList>> &parts, const QList<QVariantList> &names)
{
    QMap<int, qint64> counts;
    for (const QList<QVariantList> &part : parts)
        for (const QVariantList &row : part)
            counts[row.value(0).toInt()] += row.value(1).toLongLong();
    QMap<int, QVariant> named;
    for (const QVariantList &row : names)
        named.insert(row.value(0).toInt(), row.value(1));
    QList<QVariantList> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out << QVariantList{it.key(), named.value(it.key()), it.value()};
    return out;
}

/*
 * Builds the SQL of the two cycle status windows and merges the per-span sums of the span-wise
 * history search. The time-of-day statement pairs each registered intersection's day plan (holiday
 * plan before week plan) with 24 generated hours. For each hour it keeps the latest step that
 * qualifies and pivots the cycle lengths into HH00..HH23. The history statements average the cycle
 * records per intersection and hour (or half hour) in an inner query and pivot them in the outer
 * one. On MariaDB the period can instead be read in spans with CycleHistoryPartSql, whose sums and
 * counts MergeCycleHistory turns into the same grid rows.
 */
#include "history/CycleStatusSql.h"

#include <QMap>

#include "foundation/QuorvalSql.h"

namespace {

// Every database type except MariaDB gets the Oracle dialect (DECODE, NVL, (+) joins, CONNECT BY).
bool OracleStyle(TDBType type)
{
    return type != dtMariaDB;
}

// Two digits with a leading zero: 7 gives "07" and 23 gives "23".
QString Two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Steps of every day plan, with the day's last step once more from 00:00 (index 0)
// where step 1 starts later. Columns SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR,
// SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT.
QString DayPlanSteps()
{
    // Example: step 1 of a plan starts at 06:00 and its last step (index 3) at 22:00. The second
    // select adds an index-0 step at 00:00 with step 3's cycle, offset and split, so hours 0 to 5
    // are ruled by the evening step. A plan whose step 1 starts at 00:00 gets no extra row. UNION
    // drops duplicate rows.
    return QStringLiteral(
        "SELECT SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT "
        "FROM SCS_M_SADPLAN "
        "UNION "
        "SELECT L.SA_NO, L.SA_DPLAN, 0 AS SA_DPLANINDEX, 0 AS SA_STARTHOUR, 0 AS SA_STARTMIN, "
        "L.SA_CYCLE, L.SA_OFFSET, L.SA_SPLIT "
        "FROM SCS_M_SADPLAN L JOIN SCS_M_SADPLAN F ON F.SA_NO = L.SA_NO AND F.SA_DPLAN = L.SA_DPLAN "
        "AND F.SA_DPLANINDEX = 1 AND (F.SA_STARTHOUR <> 0 OR F.SA_STARTMIN <> 0) "
        "WHERE L.SA_DPLANINDEX = (SELECT MAX(M.SA_DPLANINDEX) FROM SCS_M_SADPLAN M "
        "WHERE M.SA_NO = L.SA_NO AND M.SA_DPLAN = L.SA_DPLAN AND M.SA_DPLANINDEX > 0)");
}

// The same rows as DayPlanSteps, written with a comma join and unnamed zero columns.
QString OracleDayPlanSteps()
{
    return QStringLiteral(
        "SELECT SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT "
        "FROM SCS_M_SADPLAN "
        "UNION "
        "SELECT L.SA_NO, L.SA_DPLAN, 0, 0, 0, L.SA_CYCLE, L.SA_OFFSET, L.SA_SPLIT "
        "FROM SCS_M_SADPLAN L, SCS_M_SADPLAN F WHERE F.SA_NO = L.SA_NO AND F.SA_DPLAN = L.SA_DPLAN "
        "AND F.SA_DPLANINDEX = 1 AND (F.SA_STARTHOUR <> 0 OR F.SA_STARTMIN <> 0) "
        "AND L.SA_DPLANINDEX = (SELECT MAX(M.SA_DPLANINDEX) FROM SCS_M_SADPLAN M "
        "WHERE M.SA_NO = L.SA_NO AND M.SA_DPLAN = L.SA_DPLAN AND M.SA_DPLANINDEX > 0)");
}

// The cycle history statement of either tab: `halfHour` adds the half-hour column.
QString CycleHistorySql(TDBType type, bool halfHour)
{
    // On MariaDB the hour and the minute are read as numbers (HOUR(), MINUTE()):
    // the same groups as the two-digit texts, without formatting every record.
    const bool numeric = type == dtMariaDB;
    // The hour test matches the type of the HOURS column: a number on MariaDB (7) and a quoted
    // two-digit text elsewhere ('07').
    auto hourIs = [numeric](int h) { return numeric ? QString::number(h) : QStringLiteral("'%1'").arg(Two(h)); };
    QStringList items;
    for (int h = 0; h < 24; ++h) {
        if (!halfHour) {
            // Each inner group has at most one row per intersection and hour. SUM(CASE ...)
            // therefore just lifts that hour's average into its own column, 0 where the hour has
            // none, and ROUND makes it a whole number.
            items << QStringLiteral("ROUND(SUM(CASE WHEN HOURS = %1 THEN CYCLE ELSE 0 END)) HH%2").arg(hourIs(h), Two(h));
            continue;
        }
        // Each hour gets two columns: for hour 7, HH0700 from MINS 0 and HH0730 from MINS 30.
        for (int m : {0, 30})
            items << QStringLiteral("ROUND(SUM(CASE WHEN HOURS = %1 AND MINS = %2 THEN CYCLE ELSE 0 END)) HH%3%4")
                         .arg(hourIs(h))
                         .arg(m)
                         .arg(Two(h), Two(m));
    }
    const QString date = QStringLiteral("INT_CREDATE");
    const QString hour = numeric ? QStringLiteral("HOUR(INT_CREDATE)")
                                 : GetToCharStr(type, date, true, QString(), QStringLiteral("HH24"));
    const QString minute = numeric ? QStringLiteral("MINUTE(INT_CREDATE)")
                                   : GetToCharStr(type, date, true, QString(), QStringLiteral("MI"));
    QString sql = QStringLiteral("SELECT T1.INT_LCNO, T2.INT_NAME, T2.INT_SANO, ") + items.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM ( SELECT INT_LCNO, ")
                  + (numeric ? hour + QStringLiteral(" AS HOURS, ")
                             : GetToCharStr(type, date, false, QStringLiteral("HOURS"), QStringLiteral("HH24")));
    // Minutes 0..29 become 0 and minutes 30..59 become 30, which splits each hour into two groups.
    if (halfHour)
        sql += QStringLiteral(" CASE WHEN ") + minute + QStringLiteral(" >= 30 THEN 30 ELSE 0 END AS MINS, ");
    sql += QStringLiteral(" AVG(INT_CYCLE) AS CYCLE ") + QStringLiteral(" FROM SCS_L_INTOPERATERST ")
           + QStringLiteral(" WHERE INT_CREDATE BETWEEN ")
           + GetToDateStr(type, QStringLiteral(":YYMMDD1"), true, QStringLiteral("YYYYMMDDHH24MISS"))
           + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, QStringLiteral("YYYYMMDDHH24MISS"))
           + QStringLiteral(" GROUP BY INT_LCNO, ") + hour;
    // The GROUP BY repeats the hour expression and the exact CASE, so the groups match the
    // selected HOURS and MINS.
    if (halfHour)
        sql += QStringLiteral(", CASE WHEN ") + minute + QStringLiteral(" >= 30 THEN 30 ELSE 0 END ");
    // The LEFT JOIN keeps an intersection that has records but no master row; its name and group
    // come out NULL.
    sql += QStringLiteral(" ) T1 LEFT JOIN SCS_M_INTLC T2 ON T2.INT_LCNO = T1.INT_LCNO ")
           + QStringLiteral(" GROUP BY T1.INT_LCNO, T2.INT_NAME, T2.INT_SANO ");
    return sql;
}

} // namespace

QStringList CycleTodColumns()
{
    // These are the select's aliases. This grid uses SA_NO where the history grids use INT_SANO.
    return QStringList{QStringLiteral("INT_LCNO"), QStringLiteral("INT_NAME"), QStringLiteral("SA_NO")}
           + CycleHourColumns();
}

QString CycleTodSql(TDBType type)
{
    // For column HHhh, both the DECODE(SEQ_HOUR, h, len, 0) form and the CASE form pick the length
    // of the row whose SEQ_HOUR is h.
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << (OracleStyle(type)
                      ? QStringLiteral("SUM(DECODE(SEQ_HOUR, %1, SA_CYCLELENGTH, 0)) AS HH%2").arg(h).arg(Two(h))
                      : QStringLiteral("SUM(CASE WHEN T.SEQ_HOUR = %1 THEN COALESCE(T.SA_CYCLELENGTH, 0) ELSE 0 END) AS HH%2")
                            .arg(h)
                            .arg(Two(h)));
    const QString head = QStringLiteral("SELECT T.INT_LCNO, I.INT_NAME, T.SA_NO, ") + hours.join(QStringLiteral(", "));
    const QString tail = QStringLiteral(" LEFT JOIN SCS_M_INTLC I ON I.INT_LCNO = T.INT_LCNO "
                                        "GROUP BY T.INT_LCNO, I.INT_NAME, T.SA_NO ORDER BY T.INT_LCNO");
    // Oracle path: hours 0..23 come from CONNECT BY LEVEL, and start time and hour are compared as
    // HOUR_MIN texts. In both dialects NVL or COALESCE puts the holiday plan (matched on :MM and
    // :DD) before the week plan (matched on the weekday of :YYMMDD).
    if (OracleStyle(type)) {
        return head
               + QStringLiteral(
                   " FROM (SELECT C.SA_NO, C.INT_LCNO, C.SEQ_HOUR, P.SA_CYCLELENGTH FROM ("
                   "SELECT C1.SA_NO, C1.INT_LCNO, C1.SA_DPLAN, C1.SA_CYCLE, C2.SEQ_HOUR, "
                   "ROW_NUMBER() OVER(PARTITION BY C1.SA_NO, C1.INT_LCNO, C2.SEQ_HOUR "
                   "ORDER BY C1.SA_NO, C1.INT_LCNO ASC, C1.SA_STARTHOUR DESC, C1.SA_STARTMIN DESC) AS RN FROM ("
                   "SELECT A.SA_NO, A.SA_DPLAN, A.SA_STARTHOUR, A.SA_STARTMIN, A.SA_CYCLE, A.HOUR_MIN, B.INT_LCNO FROM ("
                   "SELECT S.SA_NO, S.SA_DPLAN, S.SA_DPLANINDEX, S.SA_STARTHOUR, S.SA_STARTMIN, S.SA_CYCLE, "
                   "TO_CHAR(S.SA_STARTHOUR, 99) || TO_CHAR(S.SA_STARTMIN, 99) AS HOUR_MIN FROM (")
               + OracleDayPlanSteps()
               + QStringLiteral(
                   ") S) A, ("
                   "SELECT L.INT_LCNO, L.INT_SANO AS SA_NO, NVL(H.SA_DPLAN, W.SA_DPLAN) AS SA_DPLAN "
                   "FROM SCS_M_INTLC L, SCS_M_SAWPLAN W, SCS_M_SAHPLAN H "
                   "WHERE L.INT_REGFLAG = 1 AND W.SA_NO(+) = L.INT_SANO "
                   "AND W.SA_WEEK = TO_CHAR(TO_DATE(:YYMMDD, 'YYYYMMDD'),'D') "
                   "AND H.SA_NO(+) = L.INT_SANO AND H.SA_MON(+) = :MM AND H.SA_DAY(+) = :DD) B "
                   "WHERE A.SA_NO = B.SA_NO AND A.SA_DPLAN = B.SA_DPLAN) C1, ("
                   "SELECT L.INT_LCNO, L.INT_SANO, D2.SEQ_HOUR, TO_CHAR(D2.SEQ_HOUR, '99') || '00' AS HOUR_MIN "
                   "FROM SCS_M_INTLC L, (SELECT level-1 AS SEQ_HOUR FROM dual connect by level <= 24) D2) C2 "
                   "WHERE C1.SA_NO = C2.INT_SANO AND C1.INT_LCNO = C2.INT_LCNO AND C1.HOUR_MIN <= C2.HOUR_MIN) C, "
                   "SCS_M_SAAPLAN P "
                   "WHERE C.RN = 1 AND P.SA_NO(+) = C.SA_NO AND P.SA_APLAN(+) = C.SA_DPLAN "
                   "AND P.SA_APLANINDEX(+) = C.SA_CYCLE) T")
               + tail;
    }
    // The 24 hours are written out as SELECT 0 UNION ALL ... SELECT 23.
    QStringList numbers;
    for (int h = 0; h < 24; ++h)
        numbers << QStringLiteral("SELECT %1 AS SEQ_HOUR").arg(h);
    // A step qualifies when its start hour is at or below the hour, and ROW_NUMBER with RN = 1
    // keeps the latest start. The week-plan JOIN is inner, so an intersection whose group has no
    // week-plan row for the weekday gives no row. The cycle-plan join is LEFT, so a missing entry
    // leaves a NULL length that counts as 0.
    return head
           + QStringLiteral(
               " FROM (SELECT C.SA_NO, C.INT_LCNO, C.SEQ_HOUR, P.SA_CYCLELENGTH FROM ("
               "SELECT C1.SA_NO, C1.INT_LCNO, C1.SA_DPLAN, C1.SA_CYCLE, C2.SEQ_HOUR, "
               "ROW_NUMBER() OVER (PARTITION BY C1.SA_NO, C1.INT_LCNO, C2.SEQ_HOUR "
               "ORDER BY C1.SA_STARTHOUR DESC, C1.SA_STARTMIN DESC) AS RN FROM ("
               "SELECT A.SA_NO, A.SA_DPLAN, A.SA_STARTHOUR, A.SA_STARTMIN, A.SA_CYCLE, B.INT_LCNO FROM (")
           + DayPlanSteps()
           + QStringLiteral(
               ") A JOIN ("
               "SELECT L.INT_LCNO, L.INT_SANO AS SA_NO, COALESCE(H.SA_DPLAN, W.SA_DPLAN) AS SA_DPLAN "
               "FROM SCS_M_INTLC L JOIN SCS_M_SAWPLAN W ON W.SA_NO = L.INT_SANO "
               "AND W.SA_WEEK = DAYOFWEEK(STR_TO_DATE(:YYMMDD, '%Y%m%d')) "
               "LEFT JOIN SCS_M_SAHPLAN H ON H.SA_NO = L.INT_SANO AND H.SA_MON = :MM AND H.SA_DAY = :DD "
               "WHERE L.INT_REGFLAG = 1) B ON A.SA_NO = B.SA_NO AND A.SA_DPLAN = B.SA_DPLAN) C1 JOIN ("
               "SELECT L.INT_LCNO, L.INT_SANO, D2.SEQ_HOUR FROM SCS_M_INTLC L CROSS JOIN (")
           + numbers.join(QStringLiteral(" UNION ALL "))
           + QStringLiteral(
               ") D2) C2 ON C1.SA_NO = C2.INT_SANO AND C1.INT_LCNO = C2.INT_LCNO AND C1.SA_STARTHOUR <= C2.SEQ_HOUR) C "
               "LEFT JOIN SCS_M_SAAPLAN P ON P.SA_NO = C.SA_NO AND P.SA_APLAN = C.SA_DPLAN "
               "AND P.SA_APLANINDEX = C.SA_CYCLE WHERE C.RN = 1) T")
           + tail;
}

QVariantMap CycleTodParams(const QDate &day)
{
    // :YYMMDD gives the weekday for the week plan, and :MM and :DD (integers) match the holiday
    // plan.
    return {{QStringLiteral(":YYMMDD"), day.toString(QStringLiteral("yyyyMMdd"))},
            {QStringLiteral(":MM"), day.month()},
            {QStringLiteral(":DD"), day.day()}};
}

QStringList CycleHourColumns()
{
    QStringList out;
    // Serves the time-of-day grid and the hour grid alike: HH00 to HH23.
    for (int h = 0; h < 24; ++h)
        out << QStringLiteral("HH") + Two(h);
    return out;
}

QStringList CycleHalfHourColumns()
{
    QStringList out;
    // 48 names, with each hour's :00 half before its :30 half.
    for (int h = 0; h < 24; ++h)
        out << QStringLiteral("HH") + Two(h) + QStringLiteral("00") << QStringLiteral("HH") + Two(h) + QStringLiteral("30");
    return out;
}

QString CycleHourSql(TDBType type)
{
    // The one builder, with the half-hour column off.
    return CycleHistorySql(type, false);
}

QString CycleHalfHourSql(TDBType type)
{
    // The one builder, with the half-hour column on.
    return CycleHistorySql(type, true);
}

QVariantMap CycleHistoryParams(const QDate &from, const QDate &to)
{
    // The first day's eight digits plus 000000 and the last day's plus 235959, the 14-digit form
    // the statement's mask reads. From and to are used as given and are not swapped.
    return {{QStringLiteral(":YYMMDD1"), from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000")},
            {QStringLiteral(":YYMMDD2"), to.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959")}};
}

QString CycleHistoryPartSql()
{
    // A span returns a sum and a count rather than an average, so spans merge exactly. The
    // period's average is the total sum over the total count, which averaging span averages would
    // not give when spans hold different numbers of records. COUNT(INT_CYCLE) skips NULL lengths,
    // so a half hour that has only such records gets count 0.
    const QString half = QStringLiteral("CASE WHEN MINUTE(INT_CREDATE) >= 30 THEN 30 ELSE 0 END");
    // ORDER BY NULL: the groups come as they are, without a sort of their own.
    return QStringLiteral("SELECT INT_LCNO, HOUR(INT_CREDATE) AS HOURS, ") + half
           + QStringLiteral(" AS MINS, SUM(INT_CYCLE) AS CYCLE_SUM, COUNT(INT_CYCLE) AS CYCLE_COUNT "
                            "FROM SCS_L_INTOPERATERST WHERE INT_CREDATE BETWEEN ")
           + GetToDateStr(dtMariaDB, QStringLiteral(":YYMMDD1"), true, QStringLiteral("YYYYMMDDHH24MISS"))
           + GetToDateStr(dtMariaDB, QStringLiteral(":YYMMDD2"), false, QStringLiteral("YYYYMMDDHH24MISS"))
           + QStringLiteral(" GROUP BY INT_LCNO, HOUR(INT_CREDATE), ") + half + QStringLiteral(" ORDER BY NULL");
}

namespace {

// a / b (b > 0) rounded half away from zero.
qint64 RoundedQuotient(qint64 a, qint64 b)
{
    // Adds half the divisor before the integer division. 25/10 gives (50+10)/20 = 3, and -25/10
    // gives -3: 2.5 rounds away from zero. Needs b > 0.
    const qint64 magnitude = (2 * (a < 0 ? -a : a) + b) / (2 * b);
    return a < 0 ? -magnitude : magnitude;
}

} // namespace

QList<QVariantList> MergeCycleHistory(const QList<QList<QVariantList>> &parts, const QList<QVariantList> &names,
                                      bool halfHour)
{
    // 24 slots per intersection, or 48 in half-hour mode.
    const int width = halfHour ? 48 : 24;
    struct TSlot
    {
        qint64 Sum = 0, Count = 0;
    };
    QMap<int, QList<TSlot>> lcs;
    for (const QList<QVariantList> &part : parts)
        for (const QVariantList &row : part) {
            const int hour = row.value(1).toInt();
            // Row columns are INT_LCNO, HOURS, MINS, CYCLE_SUM and CYCLE_COUNT. In half-hour mode
            // hour 13 with MINS 30 goes to slot 27; in hour mode both halves of hour 13 add into
            // slot 13.
            const int slot = halfHour ? hour * 2 + (row.value(2).toInt() >= 30 ? 1 : 0) : hour;
            constexpr int sumAt = 3;
            QList<TSlot> &values = lcs[row.value(0).toInt()];
            // The slot list is sized when the intersection is first seen, before the range check.
            // An intersection whose rows all fall outside the slots still gets a row of zeros.
            if (values.isEmpty())
                values.resize(width);
            if (slot < 0 || slot >= width)
                continue;
            values[slot].Sum += row.value(sumAt).toLongLong();
            values[slot].Count += row.value(sumAt + 1).toLongLong();
        }
    QMap<int, QVariantList> named;
    // Name rows are INT_LCNO, INT_NAME and INT_SANO. A later row with the same number replaces an
    // earlier one.
    for (const QVariantList &row : names)
        named.insert(row.value(0).toInt(), row);
    QList<QVariantList> out;
    // QMap iterates by ascending key, so the rows come out ordered by intersection number. Only
    // intersections found in the spans appear; names without records add no row.
    for (auto it = lcs.cbegin(); it != lcs.cend(); ++it) {
        // A number missing from the names gives an empty list, whose value(1) and value(2) are
        // invalid QVariants.
        const QVariantList name = named.value(it.key());
        QVariantList row{it.key(), name.value(1), name.value(2)};
        // Sum 10 over count 3 gives 100000 / 3, rounded to 33333, then 33333 / 10000, rounded to
        // 3. Sum 95 over count 2 gives 475000, then 48.
        for (const TSlot &s : it.value()) {
            // The server's average has four decimals (rounded), then it is rounded to
            // a whole number.
            row << (s.Count > 0 ? double(RoundedQuotient(RoundedQuotient(s.Sum * 10000, s.Count), 10000)) : 0.0);
        }
        out << row;
    }
    return out;
}

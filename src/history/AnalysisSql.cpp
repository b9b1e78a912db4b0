/*
 * Composes the chart search statements and reads their results into rows for the series build.
 * AnalysisChartStatement picks the source's table and columns, writes the ticked detector numbers
 * or movement pairs into the text, and binds only the intersection and the 14-digit period bounds.
 * ReadAnalysisRows then finds the key, time and measure columns by name through AnalysisKeyColumns
 * and AnalysisMeasures. The order of AnalysisMeasures is therefore both the order of every row's
 * values and the order in which the series are made. The period-kind table supplies each
 * statistics kind's tables and time-text mask.
 */
#include "history/AnalysisSql.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "history/AnalysisSeries.h"

#include "foundation/QuorvalSql.h"

namespace {

// Mask of the bound texts: the 14 digits of From and To, from the year down to the second.
const QString kBoundsMask = QStringLiteral("YYYYMMDDHH24MISS");
// Raw logs show only the time of day (hours, minutes, seconds), whatever the period kind.
const QString kRawMask = QStringLiteral("HH24:MI:SS");

// Comma list for an IN clause: {3, 5, 9} gives "3,5,9". An empty list gives an empty text, which
// is why the caller puts -1 in its place.
QString JoinNumbers(const QList<int> &numbers)
{
    QStringList s;
    for (int n : numbers)
        s << QString::number(n);
    return s.join(QLatin1Char(','));
}

// The two bound conversions that follow BETWEEN, :FROM_DATE and then :TO_DATE, both read with the
// 14-digit mask.
QString Bounds(TDBType type)
{
    return GetToDateStr(type, QStringLiteral(":FROM_DATE"), true, kBoundsMask)
        + GetToDateStr(type, QStringLiteral(":TO_DATE"), false, kBoundsMask);
}

} // namespace

TAnalysisPeriodKind AnalysisPeriodKindOf(int kind)
{
    // Indexed by period kind 0..3. Each entry holds the detector table, the movement table, the
    // time-text mask and the text key of the bottom axis title.
    static const TAnalysisPeriodKind kinds[AnalysisPeriodKindCount] = {
        {QStringLiteral("SCS_S_TFDTTRAFFIC15MIN"), QStringLiteral("SCS_S_INTTRAFFIC15MIN"), QStringLiteral("DD, HH24:MI"),
         QStringLiteral("IDS_105")},
        {QStringLiteral("SCS_S_TFDTTRAFFICHOUR"), QStringLiteral("SCS_S_INTTRAFFICHOUR"), QStringLiteral("DD, HH24"),
         QStringLiteral("IDS_106")},
        {QStringLiteral("SCS_S_TFDTTRAFFICDAY"), QStringLiteral("SCS_S_INTTRAFFICDAY"), QStringLiteral("DD"),
         QStringLiteral("IDS_107")},
        {QStringLiteral("SCS_S_TFDTTRAFFICMON"), QStringLiteral("SCS_S_INTTRAFFICMON"), QStringLiteral("MM"),
         QStringLiteral("IDS_108")},
    };
    // A kind outside the range, such as -1 or 4, falls back to entry 0 instead of reading past the
    // array.
    return kinds[kind >= 0 && kind < AnalysisPeriodKindCount ? kind : 0];
}

QList<TAnalysisMeasure> AnalysisMeasures(TAnalysisSource source)
{
    // The order matters: ReadAnalysisRows reads values in this order, and the series build indexes
    // the ticked measures into it.
    switch (source) {
    case TAnalysisSource::DetectorRaw:
        return {{QStringLiteral("chxTFDT_WGHVOL"), QStringLiteral("TFDT_WGHVOL"), QStringLiteral("IDS_63")},
                {QStringLiteral("chxTFDT_WGHSPD"), QStringLiteral("TFDT_WGHSPD"), QStringLiteral("IDS_64")},
                {QStringLiteral("chxTFDT_OCC"), QStringLiteral("TFDT_OCC"), QStringLiteral("IDS_61")},
                {QStringLiteral("chxTFDT_WGHDS"), QStringLiteral("TFDT_WGHDS"), QStringLiteral("IDS_65")}};
    case TAnalysisSource::DetectorStats:
        return {{QStringLiteral("chxTFDT_VOL_STT"), QStringLiteral("TFDT_VOL"), QStringLiteral("IDS_165")},
                {QStringLiteral("chxTFDT_SPD_STT"), QStringLiteral("TFDT_SPD"), QStringLiteral("IDS_166")},
                {QStringLiteral("chxTFDT_OCC_STT"), QStringLiteral("TFDT_OCC"), QStringLiteral("IDS_168")},
                {QStringLiteral("chxTFDT_DS_STT"), QStringLiteral("TFDT_DS"), QStringLiteral("IDS_167")}};
    case TAnalysisSource::MovementRaw:
    case TAnalysisSource::MovementStats: {
        // In the statistics tab the box names gain "_STT", for example "chxINT_VOL_STT". The
        // column name is the same in both tabs because the raw statement aliases its columns to
        // these names. All five measures share one title key.
        const QString suffix = source == TAnalysisSource::MovementStats ? QStringLiteral("_STT") : QString();
        QList<TAnalysisMeasure> m;
        for (const char *c : {"INT_VOL", "INT_SPD", "INT_OCC", "INT_DS", "INT_QL"}) {
            const QString column = QString::fromLatin1(c);
            m << TAnalysisMeasure{QStringLiteral("chx") + column + suffix, column, QStringLiteral("IDS_118")};
        }
        return m;
    }
    }
    return {};
}

QStringList AnalysisKeyColumns(TAnalysisSource source)
{
    // Detector rows have a one-part key and movement rows a two-part key (direction, movement).
    // CompareAnalysisKeys compares either kind part by part.
    if (IsDetectorSource(source))
        return {QStringLiteral("TFDT_NO")};
    return {QStringLiteral("INT_DIR1"), QStringLiteral("INT_DIR2")};
}

QString AnalysisDetectorListSql(const QString &dirCase, const QString &useCase)
{
    // Every detector starts ticked ('Y' as CHK). dirCase and useCase are inserted exactly as given
    // between TFDT_NO and TFDT_LANE, with no separator added. Each must therefore end with its own
    // comma and carry the alias TFDT_DIR or TFDT_USE that AnalysisDetectorListColumns lists.
    return QStringLiteral(" SELECT 'Y' AS CHK, TFDT_NO,") + dirCase + QStringLiteral(" ") + useCase
        + QStringLiteral(" TFDT_LANE FROM SCS_M_TFDTOPERATE WHERE TFDT_REGFLAG = 1 AND INT_LCNO = :INT_LCNO"
                         " ORDER BY INT_LCNO, TFDT_NO");
}

QStringList AnalysisDetectorListColumns()
{
    return {QStringLiteral("CHK"), QStringLiteral("TFDT_NO"), QStringLiteral("TFDT_DIR"), QStringLiteral("TFDT_USE"),
            QStringLiteral("TFDT_LANE")};
}

QString MovementCondition(const QList<QPair<int, int>> &movements)
{
    QStringList parts;
    for (const auto &m : movements)
        parts << QStringLiteral("(INT_DIR1 = %1 AND  INT_DIR2 = %2)").arg(m.first).arg(m.second);
    return parts.join(QStringLiteral(" OR "));
}

TAnalysisStatement AnalysisChartStatement(TDBType type, const TAnalysisQuery &q)
{
    const TAnalysisPeriodKind kind = AnalysisPeriodKindOf(q.Kind);
    // The table carries the alias T, so that the order names the stored time and not
    // the time text of the same name.
    QString sql = QStringLiteral(" SELECT");
    switch (q.Source) {
    case TAnalysisSource::DetectorRaw:
        sql += GetToCharStr(type, QStringLiteral("T.TFDT_CREDATE"), false, QString(), kRawMask)
            + QStringLiteral(" T.TFDT_NO, T.INT_LCNO, T.TFDT_REDVOL, T.TFDT_QUEUE, T.TFDT_SMT, T.TFDT_SFR, T.TFDT_OCC,"
                             " T.TFDT_NOCC, T.TFDT_WGHVOL, T.TFDT_WGHSPD, T.TFDT_WGHDS, T.TFDT_DOCSTATUS,"
                             " T.TFDT_OCCSTATUS FROM SCS_L_TFDT T");
        break;
    case TAnalysisSource::DetectorStats:
        // Statistics give the time text the alias TFDT_CREDATE and format it with the kind's mask,
        // for example "DD, HH24" for the hour kind.
        sql += GetToCharStr(type, QStringLiteral("T.TFDT_CREDATE"), false, QStringLiteral("TFDT_CREDATE"), kind.Mask)
            + QStringLiteral(" T.TFDT_NO, T.INT_LCNO, T.TFDT_SMT, T.TFDT_SFR, T.TFDT_OCC, T.TFDT_NOCC, T.TFDT_VOL,"
                             " T.TFDT_SPD, T.TFDT_DS FROM ")
            + kind.DetectorTable + QStringLiteral(" T");
        break;
    case TAnalysisSource::MovementRaw:
        // The raw movement columns are renamed (INT_AVGSPD to INT_SPD, INT_SUMVOL to INT_VOL and
        // so on), so one measure list fits both movement sources.
        sql += GetToCharStr(type, QStringLiteral("T.INT_CREDATE"), false, QString(), kRawMask)
            + QStringLiteral(" T.INT_LCNO, T.INT_DIR1, T.INT_DIR2, T.INT_QL, T.INT_AVGSPD  INT_SPD,"
                             " T.INT_SUMOCC  INT_OCC, T.INT_SUMNOCC INT_NOCC, T.INT_SUMSMT  INT_SMT,"
                             " T.INT_SUMVOL  INT_VOL, T.INT_DS FROM SCS_L_INTTRAFFIC T");
        break;
    case TAnalysisSource::MovementStats:
        sql += GetToCharStr(type, QStringLiteral("T.INT_CREDATE"), false, QStringLiteral("INT_CREDATE"), kind.Mask)
            + QStringLiteral(" T.INT_LCNO, T.INT_DIR1, T.INT_DIR2, T.INT_QL, T.INT_SPD, T.INT_OCC, T.INT_NOCC,"
                             " T.INT_SMT, T.INT_VOL, T.INT_DS FROM ")
            + kind.MovementTable + QStringLiteral(" T");
        break;
    }
    sql += QStringLiteral(" WHERE T.INT_LCNO = :INT_LCNO");
    // The detector numbers go straight into the IN list. Ordering by channel and then stored time
    // is what the series build's single forward walk over the rows needs.
    if (IsDetectorSource(q.Source)) {
        // An empty list matches nothing (the window refuses it before).
        sql += QStringLiteral(" AND T.TFDT_NO IN (") + (q.Detectors.isEmpty() ? QStringLiteral("-1") : JoinNumbers(q.Detectors))
            + QStringLiteral(") AND T.TFDT_CREDATE BETWEEN ") + Bounds(type)
            + QStringLiteral(" ORDER BY T.TFDT_NO, T.TFDT_CREDATE");
    } else {
        const QString condition = MovementCondition(q.Movements);
        // "1 = 0" keeps the statement valid when no movement is ticked and makes it return no
        // rows.
        sql += QStringLiteral(" AND T.INT_CREDATE BETWEEN ") + Bounds(type) + QStringLiteral(" AND (")
            + (condition.isEmpty() ? QStringLiteral("1 = 0") : condition)
            + QStringLiteral(") ORDER BY T.INT_DIR1, T.INT_DIR2, T.INT_CREDATE");
    }
    TAnalysisStatement s;
    s.Sql = sql;
    // Only three values are bound, because the detectors and movements are already in the text.
    s.Params = {{QStringLiteral(":INT_LCNO"), q.TCDV_ID}, {QStringLiteral(":FROM_DATE"), q.From},
                {QStringLiteral(":TO_DATE"), q.To}};
    return s;
}

QList<TAnalysisRow> ReadAnalysisRows(QSqlQuery &query, TAnalysisSource source)
{
    // Column positions are looked up by name once, before the walk, so the column order of the
    // select does not matter.
    const QSqlRecord rec = query.record();
    QList<int> keyFields, valueFields;
    for (const QString &k : AnalysisKeyColumns(source))
        keyFields << rec.indexOf(k);
    for (const TAnalysisMeasure &m : AnalysisMeasures(source))
        valueFields << rec.indexOf(m.Column);
    const int timeField = rec.indexOf(IsDetectorSource(source) ? QStringLiteral("TFDT_CREDATE") : QStringLiteral("INT_CREDATE"));
    QList<TAnalysisRow> rows;
    while (query.next()) {
        TAnalysisRow r;
        // Key parts are read as integers in AnalysisKeyColumns order. Measure values stay
        // QVariant, NULL included, and the build counts NULL as 0.
        for (int f : keyFields)
            r.Key << query.value(f).toInt();
        r.Time = query.value(timeField).toString();
        for (int f : valueFields)
            r.Values << query.value(f);
        rows << r;
    }
    return rows;
}

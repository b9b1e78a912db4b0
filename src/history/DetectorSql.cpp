/*
 * Builds the SQL for the detector windows: the current-status statement, the list of registered
 * detectors, the history search with its filter expressions, and helpers that tick the CHK column
 * of a list model. All measurement columns go through one path: Measure picks the stored column
 * and the condition it is shown under, DetectorMeasureExpression wraps that in a cast and a CASE,
 * and MeasureItems adds an alias to each. Texts from TDetectorCodeTexts are spliced in as SQL
 * fragments, while intersection numbers and dates are passed as bind parameters. Each column-name
 * list is in the same order as the items its statement selects.
 */
#include "history/DetectorSql.h"

#include "core/grid/GridModel.h"
#include "foundation/QuorvalSql.h"
#include "windowkit/HistoryQuery.h"

namespace {

// These are the TFDT_USE codes under which the flow-type measurements are shown; kUsesSpeed holds
// the codes for the speed-type ones.
const QString kUsesOneTwo = QStringLiteral("T1.TFDT_USE IN (1,2)");
const QString kUsesSpeed = QStringLiteral("T1.TFDT_USE IN (3,4,5,6,8)");

// The measurement's stored expression and the condition it is shown under (empty: always).
QPair<QString, QString> Measure(const QString &name)
{
    // TFDT_SFR is the only measurement that is scaled, being multiplied by 10 before the cast.
    if (name == QStringLiteral("TFDT_SFR"))
        return {QStringLiteral("T2.TFDT_SFR * 10"), kUsesOneTwo};
    if (name == QStringLiteral("TFDT_WGHDS") || name == QStringLiteral("TFDT_SMT"))
        return {QStringLiteral("T2.") + name, kUsesOneTwo};
    // A queue value is shown only for detectors whose TFDT_TYPE is 5.
    if (name == QStringLiteral("TFDT_QUEUE"))
        return {QStringLiteral("T2.TFDT_QUEUE"), QStringLiteral("T1.TFDT_TYPE = 5")};
    if (name == QStringLiteral("TFDT_WGHSPD") || name == QStringLiteral("TFDT_DOCSTATUS"))
        return {QStringLiteral("T2.") + name, kUsesSpeed};
    // Any other name maps to its T2 column with no condition, so its value is always shown unless
    // STATUS2 masks it.
    return {QStringLiteral("T2.") + name, QString()};
}

QString TypeCase(const QString &lcTypeColumn, const TDetectorCodeTexts &t)
{
    // An intersection type of 1 gives Type2004, 2 gives Type2010, and anything else gives NULL.
    // Nothing separates THEN from the spliced text, so a type text must start with a space. The
    // trailing comma lets the caller append the next item directly.
    return QStringLiteral(" CASE ") + lcTypeColumn + QStringLiteral(" WHEN 1 THEN") + t.Type2004
        + QStringLiteral(" WHEN 2 THEN") + t.Type2010 + QStringLiteral(" END AS TFDT_TYPE,");
}

QString RingCase()
{
    // Ring 1 shows as 'A' and ring 2 as 'B'; any other ring is NULL.
    return QStringLiteral(" CASE T1.TFDT_RING WHEN 1 THEN 'A' WHEN 2 THEN 'B' END TFDT_RING,");
}

QString MeasureItems(TDBType type)
{
    QString s;
    // Every item ends with a comma, so a caller must always follow these items with more (both
    // callers append the status columns).
    for (const QString &n : DetectorMeasureNames())
        s += QStringLiteral(" ") + DetectorMeasureExpression(type, n) + QStringLiteral(" AS ") + n + QStringLiteral(",");
    return s;
}

} // namespace

QStringList DetectorMeasureNames()
{
    return {QStringLiteral("TFDT_WGHVOL"), QStringLiteral("TFDT_WGHDS"), QStringLiteral("TFDT_SFR"),
            QStringLiteral("TFDT_QUEUE"),  QStringLiteral("TFDT_OCC"),   QStringLiteral("TFDT_NOCC"),
            QStringLiteral("TFDT_SMT"),    QStringLiteral("TFDT_WGHSPD"), QStringLiteral("TFDT_DOCSTATUS")};
}

QString DetectorMeasureExpression(TDBType type, const QString &name)
{
    const auto m = Measure(name);
    const QString text = GetCastStr(type, m.first, true, QString(), false, 20);
    // For TFDT_SFR this gives "CASE WHEN T2.TFDT_STATUS2 = 1 THEN '-' WHEN T1.TFDT_USE IN (1,2)
    // THEN <cast of T2.TFDT_SFR * 10> ELSE NULL END". For TFDT_OCC it gives "... THEN '-' ELSE
    // <cast of T2.TFDT_OCC> END".
    QString s = QStringLiteral("CASE WHEN T2.TFDT_STATUS2 = 1 THEN '-'");
    if (m.second.isEmpty())
        s += QStringLiteral(" ELSE ") + text;
    else
        s += QStringLiteral(" WHEN ") + m.second + QStringLiteral(" THEN ") + text + QStringLiteral(" ELSE NULL");
    return s + QStringLiteral(" END");
}

// ---------------------------------------------------------------- detector status

QStringList DetectorNowColumnNames()
{
    QStringList c{QStringLiteral("TFDT_CREDATE"), QStringLiteral("INT_LCNO"),      QStringLiteral("INT_NAME"),
                  QStringLiteral("TFDT_ID"),      QStringLiteral("TFDT_NO"),       QStringLiteral("TFDT_TYPE"),
                  QStringLiteral("TFDT_RING"),    QStringLiteral("TFDT_PHASE"),    QStringLiteral("TFDT_DIR"),
                  QStringLiteral("TFDT_USE"),     QStringLiteral("TFDT_POSITION"), QStringLiteral("TFDT_LANE"),
                  QStringLiteral("TFDT_IODIR")};
    c << DetectorMeasureNames();
    for (int k = 1; k <= DetectorStatusCount; ++k)
        c << QStringLiteral("TFDT_STATUS%1").arg(k);
    return c;
}

TDetectorStatement DetectorNowStatement(TDBType type, const TDetectorCodeTexts &texts, const TDetectorNowQuery &q)
{
    TDetectorStatement st;
    // The join to SCS_T_TFDT is a left join, so a detector with no current row shows '-' as its
    // time.
    QString s = QStringLiteral(" SELECT COALESCE(")
        + GetToCharStr(type, QStringLiteral("T2.TFDT_CREDATE"), true, QString(), HistoryTimeMask)
        + QStringLiteral(", '-') TFDT_CREDATE,")
        + QStringLiteral(" T1.INT_LCNO, T3.INT_NAME, CASE WHEN T1.TFDT_ID = 0 THEN NULL ELSE T1.TFDT_ID END AS TFDT_ID,"
                         " T1.TFDT_NO,")
        + TypeCase(QStringLiteral("T3.INT_LCTYPE"), texts) + RingCase() + QStringLiteral(" T1.TFDT_PHASE,")
        + texts.Dir + QStringLiteral(" AS TFDT_DIR,") + texts.Use + QStringLiteral(" AS TFDT_USE,")
        + QStringLiteral(" T1.TFDT_POSITION, T1.TFDT_LANE,") + texts.IoDir + QStringLiteral(" AS TFDT_IODIR,")
        + MeasureItems(type);
    QStringList status;
    for (int k = 1; k <= DetectorStatusCount; ++k)
        status << texts.Status.value(k - 1) + QStringLiteral(" AS TFDT_STATUS%1").arg(k);
    s += status.join(QStringLiteral(",")) + QStringLiteral(" FROM SCS_M_TFDTOPERATE T1 LEFT JOIN SCS_T_TFDT T2 ON"
                                                           " T1.INT_LCNO = T2.INT_LCNO AND T1.TFDT_NO = T2.TFDT_NO"
                                                           " LEFT JOIN SCS_M_INTLC T3 ON T3.INT_LCNO = T1.INT_LCNO");
    // Uses works as flags: entry k-1 selects use k, so {true,false,true} gives "IN (1,3)". An
    // empty selection becomes "IN (-1)", which keeps the SQL valid.
    QStringList uses;
    for (int k = 1; k <= DetectorUseCount; ++k)
        if (q.Uses.value(k - 1))
            uses << QString::number(k);
    s += QStringLiteral(" WHERE T1.TFDT_USE IN (") + (uses.isEmpty() ? QStringLiteral("-1") : uses.join(QLatin1Char(',')))
        + QStringLiteral(") ");
    // Only when All is false is the search narrowed to one intersection, bound as :INT_LCNO.
    if (!q.All) {
        s += QStringLiteral("AND T1.INT_LCNO = :INT_LCNO ");
        st.Params.insert(QStringLiteral(":INT_LCNO"), q.TCDV_ID);
    }
    // Status flags are OR-ed together, and a NULL status also passes. Ticking statuses 1 and 3
    // gives "AND ( TFDT_STATUS1 = 1 OR TFDT_STATUS1 IS NULL  OR TFDT_STATUS3 = 1 OR TFDT_STATUS3
    // IS NULL  )". With no status ticked, no status condition is added.
    QStringList flags;
    for (int k = 1; k <= DetectorStatusCount; ++k)
        if (q.Statuses.value(k - 1))
            flags << QStringLiteral("TFDT_STATUS%1 = 1 OR TFDT_STATUS%1 IS NULL ").arg(k);
    if (!flags.isEmpty())
        s += QStringLiteral("AND ( ") + flags.join(QStringLiteral(" OR ")) + QStringLiteral(" ) ");
    s += QStringLiteral(" ORDER BY TFDT_CREDATE DESC, INT_LCNO, T1.TFDT_NO");
    st.Sql = s;
    return st;
}

// ---------------------------------------------------------------- detector history

QStringList DetectorListColumnNames()
{
    return {QStringLiteral("CHK"),       QStringLiteral("INT_LCNO"),      QStringLiteral("TFDT_NO"),
            QStringLiteral("TFDT_TYPE"), QStringLiteral("TFDT_RING"),     QStringLiteral("TFDT_PHASE"),
            QStringLiteral("TFDT_DIR"),  QStringLiteral("TFDT_USE"),      QStringLiteral("TFDT_POSITION"),
            QStringLiteral("TFDT_LANE"), QStringLiteral("TFDT_IODIR")};
}

QString DetectorListSql(const TDetectorCodeTexts &texts)
{
    // Every row starts ticked ('Y'), and only detectors with TFDT_REGFLAG = 1 at the bound
    // intersection are listed.
    return QStringLiteral("SELECT 'Y' AS CHK, T1.INT_LCNO, T1.TFDT_NO,") + TypeCase(QStringLiteral("T2.INT_LCTYPE"), texts)
        + RingCase() + QStringLiteral(" T1.TFDT_PHASE,") + texts.Dir + QStringLiteral(" AS TFDT_DIR,") + texts.Use
        + QStringLiteral(" AS TFDT_USE, T1.TFDT_POSITION, T1.TFDT_LANE,") + texts.IoDir
        + QStringLiteral(" AS TFDT_IODIR FROM SCS_M_TFDTOPERATE T1 LEFT JOIN SCS_M_INTLC T2 ON T1.INT_LCNO = T2.INT_LCNO"
                         " WHERE T1.TFDT_REGFLAG = 1 AND T1.INT_LCNO = :INT_LCNO ORDER BY T1.INT_LCNO, T1.TFDT_NO");
}

QStringList DetectorHistoryColumnNames()
{
    QStringList c{QStringLiteral("TFDT_CREDATE"), QStringLiteral("INT_LCNO"), QStringLiteral("INT_NAME"),
                  QStringLiteral("TFDT_ID"), QStringLiteral("TFDT_NO")};
    c << DetectorMeasureNames();
    for (int k = 1; k <= DetectorStatusCount; ++k)
        c << QStringLiteral("TFDT_STATUS%1").arg(k);
    // KEYVALUE comes last, matching the last item of DetectorHistorySearch's select.
    return c << QStringLiteral("KEYVALUE");
}

THistorySearch DetectorHistorySearch(TDBType type, const QStringList &statusTexts, const TDetectorHistoryQuery &q)
{
    THistorySearch s;
    QString select = GetToCharStr(type, QStringLiteral("T2.TFDT_CREDATE"), false, QStringLiteral("TFDT_CREDATE"),
                                  HistoryTimeMask)
        + QStringLiteral(" T2.INT_LCNO, T3.INT_NAME, T1.TFDT_ID, T2.TFDT_NO,") + MeasureItems(type);
    for (int k = 1; k <= DetectorStatusCount; ++k)
        select += statusTexts.value(k - 1) + QStringLiteral(" AS TFDT_STATUS%1, ").arg(k);
    // KEYVALUE joins the key-masked time, the channel and the intersection into one value for each
    // row.
    select += HistoryKeyConcat(type,
                               {GetToCharStr(type, QStringLiteral("T2.TFDT_CREDATE"), true, QString(), HistoryKeyMask),
                                QStringLiteral("T2.TFDT_NO"), QStringLiteral("T2.INT_LCNO")})
        + QStringLiteral(" AS KEYVALUE");
    s.SelectList = select;
    QStringList channels;
    // The ticked channels are written straight into the statement, so {1,3} gives "TFDT_NO IN
    // (1,3)".
    for (int c : q.Channels)
        channels << QString::number(c);
    s.SearchPart = QStringLiteral(" FROM SCS_L_TFDT T2 LEFT JOIN SCS_M_TFDTOPERATE T1 ON T1.INT_LCNO = T2.INT_LCNO"
                                  " AND T1.TFDT_NO = T2.TFDT_NO LEFT JOIN SCS_M_INTLC T3 ON T3.INT_LCNO = T2.INT_LCNO"
                                  " WHERE T2.INT_LCNO = :INT_LCNO AND T2.TFDT_NO IN (")
        + channels.join(QLatin1Char(',')) + QStringLiteral(") AND T2.TFDT_CREDATE BETWEEN ")
        + GetToDateStr(type, QStringLiteral(":FROM_DATE"), true, HistoryKeyMask)
        + GetToDateStr(type, QStringLiteral(":TO_DATE"), false, HistoryKeyMask);
    // SearchPart already contains its WHERE clause.
    s.HasWhere = true;
    // The stored time: the same order as its text, and the seek reads it.
    s.DefaultOrder = QStringLiteral(" ORDER BY T2.TFDT_CREDATE DESC, T2.TFDT_NO ");
    s.SeekColumn = QStringLiteral("T2.TFDT_CREDATE");
    s.Params = {{QStringLiteral(":INT_LCNO"), q.TCDV_ID},
                {QStringLiteral(":FROM_DATE"), q.From},
                {QStringLiteral(":TO_DATE"), q.To}};
    return s;
}

QStringList DetectorHistoryFilterExpressions(TDBType type, const QStringList &statusTexts)
{
    // This list is in the same order as DetectorHistoryColumnNames, leaving out only the final
    // KEYVALUE: 5 fixed columns, then the 9 measurements, then DetectorStatusCount statuses.
    QStringList f{GetToCharStr(type, QStringLiteral("T2.TFDT_CREDATE"), true, QString(), HistoryTimeMask),
                  QStringLiteral("T2.INT_LCNO"), QStringLiteral("T3.INT_NAME"), QStringLiteral("T1.TFDT_ID"),
                  QStringLiteral("T2.TFDT_NO")};
    for (const QString &n : DetectorMeasureNames())
        f << DetectorMeasureExpression(type, n);
    for (int k = 1; k <= DetectorStatusCount; ++k)
        f << statusTexts.value(k - 1);
    return f;
}

void SelectDetectors(TGridModel *list, TDetectorSelect how)
{
    // A model without a CHK column is left unchanged.
    const int chk = list->ColumnIndex(QStringLiteral("CHK"));
    if (chk < 0)
        return;
    for (int r = 0; r < list->RecordCount(); ++r) {
        const bool ticked = list->Text(r, chk) == QStringLiteral("Y");
        // All ticks every row and None clears every row; Reverse flips each row, so "N" becomes
        // "Y" and "Y" becomes "N".
        const bool tick = how == TDetectorSelect::All || (how == TDetectorSelect::Reverse && !ticked);
        list->SetValue(r, chk, tick ? QStringLiteral("Y") : QStringLiteral("N"));
    }
}

QList<int> TickedDetectors(const TGridModel &list)
{
    QList<int> out;
    // This collects the TFDT_NO of every row whose CHK is "Y", in row order.
    const int chk = list.ColumnIndex(QStringLiteral("CHK"));
    const int no = list.ColumnIndex(QStringLiteral("TFDT_NO"));
    for (int r = 0; r < list.RecordCount(); ++r)
        if (list.Text(r, chk) == QStringLiteral("Y"))
            out << list.Value(r, no).toInt();
    return out;
}

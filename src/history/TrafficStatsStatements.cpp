/*
 * These functions build the SQL text and the bound values of the two period statistics statements.
 * The database-specific date helpers from QuorvalSql write the text, and each statement binds
 * :INT_LCNO, :FROM_DATE and :TO_DATE from lc and the period. The name lists give the result fields
 * as the callers take them. RoundedMeasure turns the detector measures, which the statement gives
 * as texts, back into numbers once they have been read.
 */
#include "history/TrafficStatsStatements.h"

#include <cmath>

#include <QDateTime>
#include <QStringList>

#include "foundation/QuorvalSql.h"

namespace {

// Bounds passes this mask for both bound times, so period.From and period.To must be written in
// it.
const QString kKeyMask = QStringLiteral("YYYYMMDDHH24MISS");
const QString kTimeMask = QStringLiteral("YY-MM-DD, HH24:MI:SS");

QString Bounds(TDBType type)
{
    return GetToDateStr(type, QStringLiteral(":FROM_DATE"), true, kKeyMask)
        + GetToDateStr(type, QStringLiteral(":TO_DATE"), false, kKeyMask);
}

// Opens a CASE that keeps a measure only where TFDT_USE is 1 or 2; text() and the _CHT columns add
// the ELSE branch and the END.
const QString kThroughOrLeft = QStringLiteral("CASE WHEN T1.TFDT_USE = 1 OR T1.TFDT_USE = 2 THEN ");
const QString kSpeedUses = QStringLiteral("CASE WHEN T1.TFDT_USE = 3 OR T1.TFDT_USE = 4 OR T1.TFDT_USE = 5 OR "
                                          "T1.TFDT_USE = 6 OR T1.TFDT_USE = 8 THEN ");

} // namespace

TStatsStatement IntStatsStatement(TDBType type, const QString &directionTexts, const TStatsPeriod &period,
                                  const QList<bool> &directions, int lc)
{
    // Box k - 1 ticked gives approach code k, so {true, false, true} gives "1,3". With no box
    // ticked the statement writes IN (-1) rather than an empty IN ().
    QStringList ticked;
    for (int k = 1; k <= directions.size(); ++k)
        if (directions.at(k - 1))
            ticked << QString::number(k);
    TStatsStatement st;
    // directionTexts is put in as given between the date columns and INT_QL, so it must end with
    // its own comma.
    st.Sql = QStringLiteral(" SELECT INT_LCNO,") + GetToCharStr(type, QStringLiteral("INT_CREDATE"), false, QString(), kTimeMask)
        + GetToCharStr(type, QStringLiteral("INT_CREDATE"), false, QStringLiteral("STT_DATE"), period.Mask)
        + directionTexts
        + QStringLiteral(" INT_QL, INT_SPD, INT_MOVELENGTH, INT_OCC, INT_NOCC, INT_SMT, INT_VOL, INT_DS")
        + QStringLiteral(" FROM ") + period.Table + QStringLiteral(" WHERE INT_LCNO = :INT_LCNO")
        + QStringLiteral(" AND INT_DIR1 IN (%1) ").arg(ticked.isEmpty() ? QStringLiteral("-1") : ticked.join(QLatin1Char(',')))
        + QStringLiteral(" AND INT_CREDATE BETWEEN ") + Bounds(type)
        + QStringLiteral(" ORDER BY INT_CREDATE DESC, INT_LCNO, INT_DIR1, INT_DIR2 ");
    st.Params = {{QStringLiteral(":INT_LCNO"), lc},
                 {QStringLiteral(":FROM_DATE"), period.From},
                 {QStringLiteral(":TO_DATE"), period.To}};
    return st;
}

QStringList IntStatsFieldNames()
{
    return {QStringLiteral("STT_DATE"), QStringLiteral("INT_LCNO"),       QStringLiteral("INT_DIR1"),
            QStringLiteral("INT_DIR2"), QStringLiteral("INT_QL"),         QStringLiteral("INT_SPD"),
            QStringLiteral("INT_MOVELENGTH"), QStringLiteral("INT_OCC"),  QStringLiteral("INT_NOCC"),
            QStringLiteral("INT_SMT"),  QStringLiteral("INT_VOL"),        QStringLiteral("INT_DS"),
            QStringLiteral("INT_CREDATE")};
}

TStatsStatement TfdtStatsStatement(TDBType type, const TStatsPeriod &period, const QList<int> &channels, int lc)
{
    // GetCastStr turns T2's value into text, so it can share one CASE with the '-' of the ELSE
    // branch. Each result ends with a comma, and the caller adds the space that comes before the
    // next item.
    auto text = [type](const QString &condition, const QString &name) {
        return condition + GetCastStr(type, QStringLiteral("T2.") + name, true, name, false, 20)
            + QStringLiteral("ELSE '-' END AS ") + name + QStringLiteral(",");
    };
    QStringList list;
    for (int c : channels)
        list << QString::number(c);
    TStatsStatement st;
    // The _CHT columns repeat the same conditions with 0 in place of '-' and without the cast, so
    // a chart reads numbers where the grid reads '-'.
    st.Sql = QStringLiteral(" SELECT ")
        + GetToCharStr(type, QStringLiteral("T2.TFDT_CREDATE"), false, QStringLiteral("TFDT_CREDATE"), kTimeMask)
        + GetToCharStr(type, QStringLiteral("T2.TFDT_CREDATE"), false, QStringLiteral("STT_DATE"), period.Mask)
        + QStringLiteral("T3.INT_LCNO, T3.INT_NAME, T1.TFDT_ID, T2.TFDT_NO, ")
        + text(kThroughOrLeft, QStringLiteral("TFDT_SMT")) + QStringLiteral(" ")
        + text(kThroughOrLeft, QStringLiteral("TFDT_SFR"))
        + QStringLiteral(" T2.TFDT_OCC, T2.TFDT_NOCC, T2.TFDT_VOL, ")
        + text(kSpeedUses, QStringLiteral("TFDT_SPD")) + QStringLiteral(" ")
        + text(kThroughOrLeft, QStringLiteral("TFDT_DS")) + QStringLiteral(" ")
        + kThroughOrLeft + QStringLiteral("T2.TFDT_SMT ELSE 0 END AS TFDT_SMT_CHT, ")
        + kThroughOrLeft + QStringLiteral("T2.TFDT_SFR ELSE 0 END AS TFDT_SFR_CHT, ")
        + kSpeedUses + QStringLiteral("T2.TFDT_SPD ELSE 0 END AS TFDT_SPD_CHT, ")
        + kThroughOrLeft + QStringLiteral("T2.TFDT_DS ELSE 0 END AS TFDT_DS_CHT")
        + QStringLiteral(" FROM ") + period.Table + QStringLiteral(" T2 ")
        + QStringLiteral("LEFT JOIN SCS_M_TFDTOPERATE T1 ON T1.INT_LCNO = T2.INT_LCNO AND T1.TFDT_NO = T2.TFDT_NO ")
        + QStringLiteral("LEFT JOIN SCS_M_INTLC T3 ON T3.INT_LCNO = T2.INT_LCNO")
        + QStringLiteral(" WHERE T2.INT_LCNO = :INT_LCNO AND T2.TFDT_NO IN (") + list.join(QLatin1Char(','))
        + QStringLiteral(") AND T2.TFDT_CREDATE BETWEEN ") + Bounds(type)
        + QStringLiteral(" ORDER BY T2.TFDT_NO, T2.TFDT_CREDATE");
    st.Params = {{QStringLiteral(":INT_LCNO"), lc},
                 {QStringLiteral(":FROM_DATE"), period.From},
                 {QStringLiteral(":TO_DATE"), period.To}};
    return st;
}

QStringList TfdtStatsFieldNames()
{
    return {QStringLiteral("STT_DATE"),     QStringLiteral("INT_LCNO"),     QStringLiteral("INT_NAME"),
            QStringLiteral("TFDT_ID"),      QStringLiteral("TFDT_NO"),      QStringLiteral("TFDT_SMT"),
            QStringLiteral("TFDT_SFR"),     QStringLiteral("TFDT_OCC"),     QStringLiteral("TFDT_NOCC"),
            QStringLiteral("TFDT_VOL"),     QStringLiteral("TFDT_SPD"),     QStringLiteral("TFDT_DS"),
            QStringLiteral("TFDT_CREDATE"), QStringLiteral("TFDT_SMT_CHT"), QStringLiteral("TFDT_SFR_CHT"),
            QStringLiteral("TFDT_SPD_CHT"), QStringLiteral("TFDT_DS_CHT")};
}

QStringList TfdtTextMeasureNames()
{
    return {QStringLiteral("TFDT_SMT"), QStringLiteral("TFDT_SFR"), QStringLiteral("TFDT_SPD"), QStringLiteral("TFDT_DS")};
}

QVariant RoundedMeasure(const QVariant &text, int decimals)
{
    // Null, a text that is not a number (such as '-') and an infinite or NaN value all come back
    // as they came in. Only a parsed number comes back as a double.
    if (text.isNull())
        return text;
    bool ok = false;
    const double v = text.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return text;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(v * scale) / scale;
    // For -0.004 at 2 decimals, std::round(-0.4) gives -0.0. The comparison with 0 is true for
    // -0.0, so the function returns 0.0.
    return rounded == 0 ? 0.0 : rounded; // never "-0"
}

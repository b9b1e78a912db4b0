#include "network/ObeTrajectory.h"

#include "foundation/JsEscape.h"
#include "foundation/QuorvalSql.h"

#include <algorithm>

namespace ObeTrajectory {

QString SearchSql(TDBType type)
{
    const QString mask = QStringLiteral("YYYYMMDDHH24MISS");
    return QStringLiteral(" SELECT OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG, RSE_ID FROM SCS_L_TRAJECTORY "
                          " WHERE OBE_CREDATE BETWEEN ")
         + GetToDateStr(type, QStringLiteral(":YYMMDD1"), true, mask)
         + GetToDateStr(type, QStringLiteral(":YYMMDD2"), false, mask)
         + QStringLiteral(" AND OBE_ID = :OBE_ID  ORDER BY OBE_CREDATE DESC, OBE_ID ");
}

QString RecentSql()
{
    return QStringLiteral(
        " SELECT T1.OBE_ID, T1.OBE_CREDATE, T1.RAW_LAT, T1.RAW_LNG, T1.LAT, T1.LNG, T1.RSE_ID "
        " FROM SCS_L_TRAJECTORY T1 INNER JOIN (SELECT OBE_ID, MAX(OBE_CREDATE) AS OBE_CREDATE "
        " FROM SCS_L_TRAJECTORY GROUP BY OBE_ID) T2 ON T1.OBE_CREDATE = T2.OBE_CREDATE AND T1.OBE_ID = T2.OBE_ID "
        " ORDER BY T1.OBE_CREDATE DESC, T1.OBE_ID ");
}

QString PickerSql()
{
    return QStringLiteral(" SELECT OBE_ID, PLATE_NO, COMPANY_NAME, COMPANY_ADDR FROM SCS_M_OBE WHERE USE_YN = 1 ");
}

bool PeriodWithinDay(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) < 24 * 60 * 60;
}

QString RawDegrees(qint64 raw)
{
    return QString::number(double(raw) / 10000000.0, 'g', 15);
}

QStringList HistoryScripts(const QList<TTrajectoryRow> &rows, bool raw, bool corrected, int batch)
{
    QStringList scripts;
    batch = std::max(1, batch);
    const auto kind = [&](bool isRaw) {
        for (qsizetype start = 0; start < rows.size(); start += batch) {
            const qsizetype end = std::min<qsizetype>(rows.size(), start + batch);
            QString coords, obes, times, rses;
            coords.reserve((end - start) * 26);
            for (qsizetype i = start; i < end; ++i) {
                const TTrajectoryRow &r = rows[i];
                const QChar sep = i == start ? QLatin1Char('[') : QLatin1Char(',');
                coords += sep;
                if (isRaw)
                    coords += RawDegrees(r.RawLat) + QLatin1Char(',') + RawDegrees(r.RawLng);
                else
                    coords += JsNumText(r.Lat) + QLatin1Char(',') + JsNumText(r.Lng);
                obes += sep + JsStr(r.Obe);
                times += sep + JsStr(r.Time);
                rses += sep + JsStr(r.Rse);
            }
            scripts << QStringLiteral(" obeHistoryAdd(") + JsStr(isRaw ? QStringLiteral("darkblue") : QStringLiteral("orange"))
                           + QLatin1Char(',') + coords + QStringLiteral("],") + obes + QStringLiteral("],") + times
                           + QStringLiteral("],") + rses + QStringLiteral("]); ");
        }
    };
    if (raw) kind(true);
    if (corrected) kind(false);
    return scripts;
}

int PreselectRow(const QStringList &ids, const QString &wanted)
{
    if (ids.isEmpty()) return -1;
    const int i = ids.indexOf(wanted);
    return i >= 0 ? i : 0;
}

} // namespace ObeTrajectory

#include "network/ObeTrajectory.h"

#include "foundation/JsEscape.h"
#include "foundation/QuorvalSql.h"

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

QString MarkerScript(const QString &lat, const QString &lng, const QString &obeId, const QString &time,
                     const QString &rseId, const QString &colour)
{
    const auto text = [](const QString &t) { return JsEscape(t.toHtmlEscaped()); };
    const auto row = [&](const char *label, const QString &value) {
        return QStringLiteral("<span class='badge ovikFont history-popup'>") + QString::fromUtf8(label)
             + QStringLiteral("</span><span class='textBox ovikFont'>") + text(value) + QStringLiteral("</span><br>");
    };
    return QStringLiteral(" L.marker([") + JsNumText(lat) + QLatin1Char(',') + JsNumText(lng)
         + QStringLiteral("], {icon: L.AwesomeMarkers.icon({ icon: \"bus\", prefix: \"fa\", markerColor: ")
         + JsStr(colour) + QStringLiteral("}) }).bindPopup(\"") + row("OBE ID", obeId) + QLatin1Char(' ')
         + row("발생일시", time) + QLatin1Char(' ') + row("X 축", lat) + QLatin1Char(' ') + row("Y 축", lng)
         + QLatin1Char(' ') + row("RSE ID", rseId) + QStringLiteral("\") .addTo(historyLayer); ");
}

int PreselectRow(const QStringList &ids, const QString &wanted)
{
    if (ids.isEmpty()) return -1;
    const int i = ids.indexOf(wanted);
    return i >= 0 ? i : 0;
}

} // namespace ObeTrajectory

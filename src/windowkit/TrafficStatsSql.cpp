/*
 * Maps a statistics kind and a chosen day, year and month to the table, date mask, point count and
 * 14-digit time bounds a statistics query uses. It also gives the bottom axis's last position, the
 * picker's clamped day and the series titles. No function keeps state.
 */
#include "windowkit/TrafficStatsSql.h"

#include <QDateTime>
#include <QStringList>

namespace {

const QString kDigits = QStringLiteral("yyyyMMddHHmmss");

} // namespace

TStatsPeriod StatsPeriod(TStatsKind kind, bool detector, const QDate &day, int year, int month)
{
    TStatsPeriod p;
    const QString prefix = detector ? QStringLiteral("SCS_S_TFDTTRAFFIC") : QStringLiteral("SCS_S_INTTRAFFIC");
    QDate first, last;
    switch (kind) {
    case TStatsKind::Min15:
    case TStatsKind::Hour:
        p.Table = prefix + (kind == TStatsKind::Min15 ? QStringLiteral("15MIN") : QStringLiteral("HOUR"));
        p.Mask = kind == TStatsKind::Min15 ? QStringLiteral("HH24:MI") : QStringLiteral("HH24");
        p.Points = kind == TStatsKind::Min15 ? 20 : 24;
        first = last = day;
        break;
    case TStatsKind::Day:
        p.Table = prefix + QStringLiteral("DAY");
        p.Mask = QStringLiteral("DD");
        first = QDate(year, month, 1);
        // The first of the next month less one day, e.g. February 2024 gives 29 February.
        last = first.addMonths(1).addDays(-1);
        p.Points = first.daysInMonth();
        break;
    case TStatsKind::Month:
        p.Table = prefix + QStringLiteral("MON");
        p.Mask = QStringLiteral("MM");
        p.Points = 12;
        first = QDate(year, 1, 1);
        last = QDate(year, 12, 31);
        break;
    }
    // From is midnight of the first day and To the last second of the last day, so a single day
    // spans 000000 to 235959.
    p.From = QDateTime(first, QTime(0, 0, 0)).toString(kDigits);
    p.To = QDateTime(last, QTime(23, 59, 59)).toString(kDigits);
    return p;
}

int StatsBottomMax(int points, int rows)
{
    if (rows <= 0)
        return 0;
    // Positions count from 0, e.g. 24 points with 10 rows gives 9, and with 30 rows gives 23.
    return rows < points ? rows - 1 : points - 1;
}

QDate StatsPickerDay(const QDate &picked, int year, int month)
{
    const QDate first(year, month, 1);
    // Clamps to the month's length, e.g. day 31 picked for February 2023 gives 28 February.
    return QDate(year, month, std::min(picked.day(), first.daysInMonth()));
}

QString StatsSeriesTitle(const QString &caption, int divisor)
{
    return divisor == 1 ? caption : caption + QStringLiteral(" / ") + QString::number(divisor);
}

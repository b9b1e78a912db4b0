#pragma once
// The periods of the traffic statistics, per 15 minutes, hour, day or month: the
// period a kind covers, the number of chart points, the bottom axis, the date
// picker, the titles of the chart series, and the statement a statistics window
// gives for a period (history/TrafficStatsStatements.h holds the two windows').
// Plain values in, plain values out, so that tests run them without a window.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "foundation/TypeUnit.h"

// The period kinds, in the order of the windows' period combo.
enum class TStatsKind { Min15 = 0, Hour = 1, Day = 2, Month = 3 };

struct TStatsPeriod
{
    QString Table;   // the statistics table of the kind
    QString Mask;    // the STT_DATE mask ("HH24:MI", "HH24", "DD", "MM")
    QString From;    // 14 digits, first instant
    QString To;      // 14 digits, last second
    int Points = 0;  // the chart's points: 20, 24, the days of the month, 12
};

// The period of a kind: the day (15 minutes, hour), the month of year/month (day),
// the year (month). detector: the detector tables, else the intersection tables.
TStatsPeriod StatsPeriod(TStatsKind kind, bool detector, const QDate &day, int year, int month);

// The last position of the bottom axis: the chart's points, or the rows when fewer
// (0 without rows).
int StatsBottomMax(int points, int rows);

// The date picker's day after its year and month were set from the spinners: the
// same day, or the month's last day when the month is shorter.
QDate StatsPickerDay(const QDate &picked, int year, int month);

// A series title: the caption, followed by " / " and the divisor when it is not 1.
QString StatsSeriesTitle(const QString &caption, int divisor);

// The statement a statistics window gives for a period: its SQL and bound values.
struct TStatsStatement
{
    QString Sql;
    QVariantMap Params;
};

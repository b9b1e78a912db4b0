#pragma once
// The statements of the two cycle status windows, as plain values:
//   - cycle status by time of day: the planned cycle length of every registered
//     intersection for each hour 0 to 23 of a day, from its group's week plan (or
//     holiday plan) and day plan steps and cycle plan entries; nothing is read from
//     the logs;
//   - cycle status history: the average operated cycle of every intersection per hour
//     of the day and per half hour of the day over a period of days, from the cycle
//     records.
// Oracle and Tibero get the Oracle dialect; MariaDB a statement of the same meaning.
#include <QDate>
#include <QList>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "foundation/TypeUnit.h"

// ---- cycle status by time of day ----

// Columns of the result: INT_LCNO, INT_NAME, SA_NO, HH00 .. HH23.
QStringList CycleTodColumns();
// One row per registered intersection whose group has a week-plan row for the day's
// weekday; HHhh is the cycle length of the day plan step that rules hour hh (the
// latest start, by hour then minute, at or before the hour; before the first step the
// day's last step), 0 when no step or no cycle plan entry gives one.
QString CycleTodSql(TDBType type);
// YYMMDD (yyyyMMdd text), MM and DD (integers).
QVariantMap CycleTodParams(const QDate &day);

// ---- cycle status history ----

// HH00 .. HH23
QStringList CycleHourColumns();
// HH0000, HH0030, HH0100, ..., HH2330
QStringList CycleHalfHourColumns();
// Average cycle per intersection and hour of the day over the bound period
// (YYMMDD1 .. YYMMDD2, 14-digit texts, both ends included), rounded to a whole
// number; 0 for an hour without records. Columns INT_LCNO, INT_NAME, INT_SANO and
// the hour columns.
QString CycleHourSql(TDBType type);
// The same per half hour (minutes 0 to 29 in hh:00, 30 to 59 in hh:30).
QString CycleHalfHourSql(TDBType type);
// The period as bound: the first day from 00:00:00, the last day to 23:59:59.
QVariantMap CycleHistoryParams(const QDate &from, const QDate &to);

// ---- cycle status history on MariaDB, read in spans at once ----
// The server groups one connection's records on one processor; the period is cut
// into spans (ReportSpanParams) read side by side, each giving sums that are merged
// into the rows of CycleHourSql / CycleHalfHourSql.

// A span's records per intersection and half hour of the day: INT_LCNO, HOURS,
// MINS (0 or 30), CYCLE_SUM (of the cycle lengths given) and CYCLE_COUNT (how many
// are given); one row for every intersection and half hour with a record, a record
// without a cycle length too. An hour's sums are the sums of its two halves.
QString CycleHistoryPartSql();
// The rows of the hour (half-hour) grid from the spans' rows and the names, as
// CycleHourSql (CycleHalfHourSql) gives them over the whole period, by intersection
// number: INT_LCNO, INT_NAME, INT_SANO (NULL for an intersection without a master
// row), then per hour (half hour) the average cycle rounded half away from zero as
// the server rounds its four-decimal average, 0 where no cycle length was given.
QList<QVariantList> MergeCycleHistory(const QList<QList<QVariantList>> &parts, const QList<QVariantList> &names,
                                      bool halfHour);

// The temporary copies of the two grids an export leaves in the application's data
// folder.
inline constexpr const char *CycleHourTempFile = "temp_tcdv_cycle_status_by_hour_grid.xlsx";
inline constexpr const char *CycleHalfHourTempFile = "temp_tcdv_cycle_status_by_half_hour_grid.xlsx";

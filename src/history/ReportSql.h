#pragma once
// The statements of the day reports, as plain functions of their values, in the
// configured database's dialect: Oracle and Tibero get the texts of the reports as
// they were written for Oracle; MariaDB statements of the same meaning built with
// the dialect builders (STR_TO_DATE, CASE for DECODE, aliased derived tables).
#include <QList>
#include <QString>
#include <QVariantMap>

#include "foundation/TypeUnit.h"

// "COL IN (1,2,3)", or for more than 1,000 numbers "(COL IN (...1,000...) OR COL IN
// (...))": no IN list holds more than 1,000 numbers.
QString InListSql(const QString &column, const QList<int> &numbers);

// The actuated-control count of a day: per checked intersection, the cycle records
// of the actuated mode (code 4) in which a phase ran in one ring only. Bound values
// :YYMMDD1 and :YYMMDD2 (ActControlCountParams); both ends of the day belong to it.
QString ActControlCountSql(TDBType type, const QList<int> &lcNos);
QVariantMap ActControlCountParams(const QDate &day);

// The spill-back control count of a day: per intersection with an active spill-back
// set-up and a police district, per hour "00" to "23" and SUM_VALUE, the cycle
// records in which a barrier's ring-A splits exceed ring B's by :GAP or more. Bound
// values :YYMMDD1, :YYMMDD2 and :GAP (SpillbackCountParams); the day's last second is
// not part of it.
QString SpillbackCountSql(TDBType type);
QVariantMap SpillbackCountParams(const QDate &day, int gap);

// ---- the day reports on MariaDB, read in spans at once ----
// The server counts one connection's records on one processor; a period is cut into
// spans read side by side on connections of their own, and their sums merged.

// How many spans a search reads at once.
inline constexpr int ReportSpans = 4;
// The period from 00:00:00 of `from` to 23:59:59 of `to` cut into at most `parts`
// spans of whole hours, each bound as :YYMMDD1 and :YYMMDD2 (14-digit texts, both
// ends included): no second left out or read twice. An end before the start gives
// the one span of the two bounds, which holds nothing.
QList<QVariantMap> ReportSpanParams(const QDate &from, const QDate &to, int parts);
// INT_LCNO, INT_NAME, INT_SANO of every intersection.
QString IntersectionNamesSql();
// One span's actuated-control count (MariaDB): INT_LCNO, ACTCONTROL_COUNT of the
// checked intersections with actuated records in the bound span.
QString ActControlSpanSql(const QList<int> &lcNos);
// The rows of ActControlCountSql from the spans' rows and the names: INT_LCNO,
// INT_NAME (NULL without a master row), ACTCONTROL_COUNT (the spans' sum), by
// intersection number.
QList<QVariantList> MergeActControlCounts(const QList<QList<QVariantList>> &parts, const QList<QVariantList> &names);

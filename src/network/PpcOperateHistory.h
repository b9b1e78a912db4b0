#pragma once
// The priority controls the centre applied (SCS_L_PPCINTOPERATE) without their
// window: the grid's result columns, the search of a period (of every
// intersection or of one) as the history frame reads it in blocks, the filter
// expression of each column and the period's bound texts.
#include <QDateTime>
#include <QStringList>

#include "foundation/TypeUnit.h"
#include "windowkit/HistoryQuery.h"

namespace PpcOperateHistory {

// The result columns in grid order: the time, the intersection, the mode, the
// cycle, the offset, the splits of ring A and of ring B, KEYVALUE last.
QStringList ColumnNames();
// The controls of the period from..to (PeriodText, both included) of intersection
// `lcNo` (0: every intersection), newest first and by intersection within a
// second: the order the time index gives, read block by block from where the last
// block ended.
THistorySearch Search(TDBType type, const QString &from, const QString &to, int lcNo);
// The expression whose values fill each column's filter list (KEYVALUE excluded);
// the time column's names the stored time, so its list offers ranges.
QStringList FilterExpressions();
// "yyyyMMddHHmmss" of a date and a time of day.
QString PeriodText(const QDate &date, const QTime &time);

} // namespace PpcOperateHistory

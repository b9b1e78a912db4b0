#pragma once
// The priority controls the centre applied (SCS_L_PPCINTOPERATE) without their
// window: the grid's columns, the search of a period (optionally of one
// intersection) for every database type, and the period's bound texts.
#include <QDateTime>

#include "core/GridModel.h"
#include "foundation/TypeUnit.h"

namespace PpcOperateHistory {

TGridColumns Columns();
// Newest first; :YYMMDD1 and :YYMMDD2 bound to PeriodText, :INT_PPCINT when oneIntersection.
QString SearchSql(TDBType dbType, bool oneIntersection);
// "yyyyMMddHHmmss" of a date and a time of day.
QString PeriodText(const QDate &date, const QTime &time);

} // namespace PpcOperateHistory

#pragma once
// The positions of the on-board units (SCS_L_TRAJECTORY) and the unit picker
// (SCS_M_OBE) without their windows: the statements, the period check, the
// position texts and the page script of one position's marker.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/TypeUnit.h"

namespace ObeTrajectory {

// One unit's positions in a period, newest first; binds :YYMMDD1, :YYMMDD2
// (yyyyMMddHHmmss) and :OBE_ID.
QString SearchSql(TDBType type);
// The newest position(s) of every unit, whatever the period and the unit.
QString RecentSql();
// The units in use, for the picker.
QString PickerSql();

// A period is shorter than one day: from 08:00:00 to 07:59:59 the next day is
// accepted, to 08:00:00 refused.
bool PeriodWithinDay(const QDateTime &from, const QDateTime &to);

// A raw coordinate (degrees x 10,000,000) as decimal degrees, up to 15 significant
// digits: 375673627 gives "37.5673627".
QString RawDegrees(qint64 raw);

// The marker of one position: a bus icon of `colour` whose popup shows the unit,
// the time, the two coordinates and the road-side unit. Coordinates reach the
// script as numbers; every text is escaped for HTML, then for the script.
QString MarkerScript(const QString &lat, const QString &lng, const QString &obeId, const QString &time,
                     const QString &rseId, const QString &colour);

// The row of `ids` to focus in the picker: the one equal to `wanted`, else the
// first (-1 when there are none).
int PreselectRow(const QStringList &ids, const QString &wanted);

} // namespace ObeTrajectory

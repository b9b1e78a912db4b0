#pragma once
// The positions of the on-board units (SCS_L_TRAJECTORY) and the unit picker
// (SCS_M_OBE) without their windows: the statements, the period check, the
// position texts and the page scripts that draw the positions.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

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

// One stored position as the grid holds it: the unit, its time as shown, the raw
// coordinates (degrees x 10,000,000), the corrected ones as stored, the road-side unit.
struct TTrajectoryRow
{
    QString Obe, Time, Rse;
    qint64 RawLat = 0, RawLng = 0;
    QString Lat, Lng;
};

// The scripts that draw `rows` on the page, `batch` positions a call: for each
// ticked kind (raw dark blue, corrected orange) calls of
//   obeHistoryAdd(colour, [lat, lng, ...], [unit, ...], [time, ...], [rse, ...])
// Coordinates reach the script as numbers (a corrected one that is not a number as
// 0); the texts as script strings, which the page shows as text.
QStringList HistoryScripts(const QList<TTrajectoryRow> &rows, bool raw, bool corrected, int batch = 20000);

// What a search read, made on a worker: the records of the grid, the positions and
// the page's scripts of each kind, so that the window shows the rows in one step and
// its map button hands the scripts over at once.
struct TPositionRead
{
    QList<QVariantList> Values;         // the values by the grid's columns
    QList<TTrajectoryRow> Rows;         // the same positions, times as shown
    QStringList RawScripts, CorrectedScripts;
};
// Runs `sql` (prepared, `binds` by name) on `db` and reads every row: the records
// with the fields named by `columns` (case ignored; a column without a field stays
// empty), the positions (fields OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG,
// RSE_ID) and their scripts. False with *error when the statement fails.
bool ReadPositions(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const QStringList &columns,
                   TPositionRead *out, QSqlError *error);

// The row of `ids` to focus in the picker: the one equal to `wanted`, else the
// first (-1 when there are none).
int PreselectRow(const QStringList &ids, const QString &wanted);

} // namespace ObeTrajectory

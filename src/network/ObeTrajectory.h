#pragma once
// The positions of the on-board units (SCS_L_TRAJECTORY) and the unit picker
// (SCS_M_OBE) without their windows: the statements, the period check and the
// positions in the form the page draws them from.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "foundation/TypeUnit.h"

namespace ObeTrajectory {

// One unit's positions in a period, newest first; binds :YYMMDD1, :YYMMDD2
// (yyyyMMddHHmmss) and :OBE_ID. Besides the columns of the grid, OBE_SECS gives
// the time as seconds after 1970-01-01 00:00:00 as stored.
// dtMariaDB, dtOracle and dtTibero forms.
QString SearchSql(TDBType type);
// The newest position(s) of every unit, whatever the period and the unit.
QString RecentSql();
// The units in use, for the picker.
QString PickerSql();

// A period is shorter than one day: from 08:00:00 to 07:59:59 the next day is
// accepted, to 08:00:00 refused.
bool PeriodWithinDay(const QDateTime &from, const QDateTime &to);

// The period from..to (whole seconds, both ends included) cut into at most `parts`
// periods of whole seconds, newest first, each ends included: read side by side
// and put one after the other they give the positions of the whole period in the
// search's order. The times are taken and given as the clock shows them (held as
// UTC, no zone). A period shorter than `parts` seconds is cut into seconds; a
// single second or a reversed period is given back whole.
QList<QPair<QDateTime, QDateTime>> PeriodParts(const QDateTime &from, const QDateTime &to, int parts);

// One stored position as the grid holds it: the unit, its time (invalid when
// none), the raw coordinates (degrees x 10,000,000), the corrected ones as read
// (a number, or a text where the database gives one), the road-side unit.
struct TTrajectoryRow
{
    QString Obe, Rse;
    QDateTime Time;
    qint64 RawLat = 0, RawLng = 0;
    QVariant Lat, Lng;
};

// A run of positions in the compact form the small map page takes with
//   obeHistoryStage(search, part, chunk, units, rses, common, raw, corrected)
// while a search reads, so that the page reads them meanwhile and its map button
// only draws the kinds ticked (obeHistoryKeep, obeHistoryShow in html/min.html).
// Texts once per batch, numbers as comma-separated lists the page reads as one
// array each:
// - Texts: the two arrays `units` and `rses` as script arrays, each text once, in
//   the order of its first position;
// - Common: per position its time, the index of its unit and of its road-side
//   unit. The time counts seconds from 1970-01-01 00:00:00 as shown (no zone) and
//   is written as the difference to the previous position's time ("null" for a
//   position without a time, which leaves the running time as it is);
// - Raw: per position the raw latitude and longitude (degrees x 10,000,000), each
//   as the difference to the previous position's (the first to 0); the page
//   divides the sums by 10,000,000 (375673627 is drawn at 37.5673627);
// - Corrected: per position the corrected latitude and longitude as numbers (a
//   value that is not a finite number as 0).
struct TPositionBatch
{
    QString Texts;
    QString Common, Raw, Corrected;
};
// `rows` in batches of `batch` positions, in the rows' order.
QList<TPositionBatch> PositionBatches(const QList<TTrajectoryRow> &rows, int batch = 20000);
// The page call that hands batch `chunk` (0, 1, ... in the rows' order) of read
// part `part` (0 the newest) of search `search` to the page with both kinds; the
// page puts the parts' batches in that order, and a batch 0 starts its part anew
// (a read run again after a lost connection).
QString StageScript(int search, int part, int chunk, const TPositionBatch &b);
// The page call after search `search` has shown its rows: the positions it handed
// are those the map button draws from now on; another search's are dropped.
QString KeepScript(int search);
// The page call of the map button that puts the kept positions of the kinds
// ticked (raw dark blue, corrected orange) into historyLayer; empty with neither.
QString ShowScript(bool raw, bool corrected);

// What a search read, made on a worker: the records of the grid and their
// positions in the page's compact form, so that the window shows the rows in one
// step and the page has the positions before the map button is pressed.
struct TPositionRead
{
    QList<QVariantList> Values;    // the values by the grid's columns
    qsizetype Count = 0;           // the positions read
    QList<TPositionBatch> Batches; // the same positions for the page (without a sink)
};
// Takes each batch of a read as soon as its rows are read: its index (0, 1, ...)
// and the batch.
using TBatchSink = std::function<void(int index, const TPositionBatch &batch)>;
// Runs `sql` (prepared, `binds` by name) on `db` and reads every row: the records
// with the fields named by `columns` (case ignored; a column without a field stays
// empty) and the positions (fields OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG, LAT, LNG,
// RSE_ID) in batches of `batch` positions, handed to `sink` while the rows are read
// (kept in out->Batches without one); with a field OBE_SECS the time is taken from
// it. False with *error when the statement fails.
bool ReadPositions(QSqlDatabase db, const QString &sql, const QVariantMap &binds, const QStringList &columns,
                   TPositionRead *out, QSqlError *error, const TBatchSink &sink = {}, int batch = 20000);

// The row of `ids` to focus in the picker: the one equal to `wanted`, else the
// first (-1 when there are none).
int PreselectRow(const QStringList &ids, const QString &wanted);

} // namespace ObeTrajectory

#pragma once
// The two registers of the emergency-vehicle phone application without their
// windows: the phones that may use it (SCS_M_APP_DEVICE) and the bands of the day
// in which it may not operate (SCS_M_APP_PROHIBITION). Columns, searches, the
// rows as loaded, the statement of one changed row, the IMEI key filter and the
// band's key text.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>

#include "core/grid/GridModel.h"
#include "foundation/QuorvalSql.h"

namespace AppRegisters {

// ---- devices ----
inline constexpr int ImeiMaxLength = 15;
TGridColumns DeviceColumns();
inline const QStringList DeviceKeys{QStringLiteral("IMEI_NO")};
QString DeviceSearchSql();
// One record per row, the key as loaded its IMEI.
void LoadDevices(TGridModel &model, QSqlQuery &query);
// The statement of one changed row (throws EGridSaveError); a new row is
// registered at `now`.
void SaveDeviceRow(QSqlDatabase db, const TGridRow &row, const QDateTime &now);
// A character typed into the IMEI cell passes when its code is 0 to 32, "0" to
// "W" (48 to 87) or 127.
bool ImeiKeyAccepted(char32_t code);

// ---- prohibited bands ----
TGridColumns ProhibitionColumns();
inline const QStringList ProhibitionKeys{QStringLiteral("FROM_TIME_HH"), QStringLiteral("FROM_TIME_MM"),
                                         QStringLiteral("TO_TIME_HH"), QStringLiteral("TO_TIME_MM")};
// The Part's statement with the two times also as their stored texts
// (FROM_TEXT, TO_TEXT, "hh:mm:ss") in the dialect of `type`.
QString ProhibitionSearchSql(TDBType type);
// The band's key text "hh:mm:00,hh:mm:00" (07:30:00,09:00:00).
QString BandKeyText(int fromHour, int fromMinute, int toHour, int toMinute);
// One record per row, the times split into hour and minute (seconds dropped, an
// end of 24:00:00 shown as 0:00); the key as loaded holds the start and the
// end as stored, so that a band of whole minutes keys as its key text and every
// band is found again by its update or delete.
void LoadProhibitions(TGridModel &model, QSqlQuery &query);
// The first record (not deleted) whose band equals an earlier one as times of
// day (an empty minute counts as 0), -1 when none.
int DuplicateBand(const TGridModel &model);
// The time of day of an hour cell and a minute cell (an empty minute is 0).
QTime CellTime(const QVariant &hour, const QVariant &minute);
void SaveProhibitionRow(QSqlDatabase db, const TGridRow &row);

} // namespace AppRegisters

#pragma once
// The DB saves of uploaded controller data: each writes one kind of the
// controller-side blocks into the centre tables, replacing the centre's rows of
// the controller (or of its group), inside one transaction on the given
// connection (one the caller has open is joined and left open). No windows: the
// window's save actions call these with its buffers.
//
// Every save returns how it went: Ok false with the reason when a statement
// failed (the transaction is rolled back, the stored rows stay) or when the save
// is refused before any statement (Refused true).
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <functional>

#include "foundation/TypeUnit.h"

struct TTransferSaveResult
{
    bool Ok = true;
    bool Refused = false; // nothing was run (a rule refused the save)
    bool Skipped = false; // nothing to save (the car-timer grid without rows)
    QString Error;
    QSqlError DbError;            // the database's error, when one ended the save
    bool OutcomeUnknown = false;  // the commit went out and was never answered
};

// Signal map of plan class planClass (1..): delete that class's rows of the
// intersection, then 64 rows, ring 1 then 2, steps 1..32, from the block of the
// controller's type (LSignalMap_2004 or LSignalMap_2010).
TTransferSaveResult SaveLSignalMap(QSqlDatabase db, int lc, TLcTypeEx type, const QByteArray &signalMap,
                                   int planClass);

// Start-up code (LStartUpCode_2004 or LStartUpCode_2010 by type).
TTransferSaveResult SaveLStartUpCode(QSqlDatabase db, int lc, TLcTypeEx type, const QByteArray &startUp);
// Detectors 1..64 (LDetector); identifiers stay on channels whose attributes are unchanged.
TTransferSaveResult SaveLDetector(QSqlDatabase db, int lc, const QByteArray &detector);
// Weekly plan of the group (refused for group 0).
TTransferSaveResult SaveLWeekPlan(QSqlDatabase db, int saNo, const QByteArray &weekPlan);
TTransferSaveResult SaveLVMSMsgs(QSqlDatabase db, int lc, const QByteArray &msgs);
TTransferSaveResult SaveLVMSSchds(QSqlDatabase db, int lc, const QByteArray &schds);
// Countdown-timer use; gridHasRows false: nothing at all (Skipped).
TTransferSaveResult SaveLCarTimer(QSqlDatabase db, TDBType dbType, int lc, const QByteArray &carTimer,
                                  bool gridHasRows);
// The statement of the countdown-timer insert for a database type.
QString CarTimerInsertSql(TDBType dbType);
TTransferSaveResult SaveLSpillBacks(QSqlDatabase db, int lc, const QByteArray &spillBacks);
// Conflict map from the controller-side grid's data cells: cells[y][x], a null
// value is not written.
TTransferSaveResult SaveLConflictMap(QSqlDatabase db, int lc, const QList<QList<QVariant>> &cells);
TTransferSaveResult SaveLFlashMap(QSqlDatabase db, int lc, TLcTypeEx type, const QByteArray &flashMap);
// Holiday plan of the group (refused for group 0).
TTransferSaveResult SaveLHoliDayPlan(QSqlDatabase db, int saNo, const QByteArray &holiday);
TTransferSaveResult SaveLInOutPed(QSqlDatabase db, int lc, const QByteArray &inOutPed);
TTransferSaveResult SaveLFunctionTable(QSqlDatabase db, int lc, const QByteArray &functionTable);

// ---------------------------------------------------------------- day plans

// The cycle-plan index of time-plan number v (1..16); 0 outside.
int CyclePlanIndexOf(int timePlan);

// The upsert texts of the day-plan save (every column bound by its name), by
// table (SCS_M_SAAPLAN, SCS_M_SADPLAN,
// SCS_M_INTTPLAN) and database type; empty for another table.
QString DayPlanUpsertSql(TDBType dbType, const QString &table);

// The pattern of a day-plan save: the time-plan number of row r (0..15) of plan
// s (1..10), -1 for an empty cell.
using TDayPlanPattern = std::function<int(int row, int plan)>;

// Day plans `plans` (ascending) of LDayPlan. keepExisting false: the three tables'
// rows of a plan are deleted first, but only for a plan with some pattern value.
// A row writes nothing when its step is empty (all 20 bytes 0). Refused for group 0
// and for a pattern value outside 1..16.
TTransferSaveResult SaveLDayPlans(QSqlDatabase db, TDBType dbType, int lc, int saNo, const QByteArray &dayPlan,
                                  const QList<int> &plans, const TDayPlanPattern &pattern, bool keepExisting);

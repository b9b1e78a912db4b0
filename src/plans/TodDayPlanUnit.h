#pragma once
// The group plans of the TOD plan editor without its window: the day plan of
// one plan number (16 switching points), the special days (30 dates) and the
// week plan (which day plan runs on each weekday) of the intersection's group,
// their loading, the cycle lengths the day plan shows from the time-plan grid,
// their statements inside the time-plan save, and the copy of a day plan to
// other plan numbers.
//
// An intersection without a group reads and writes the rows of group 0.
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/grid/GridModel.h"
#include "plans/TcdvTodUnit.h"

namespace TodDayPlan {

inline constexpr int DayPlanRows = 16;
inline constexpr int SpecialPlanRows = 30;
inline constexpr int WeekDays = 7;

// Index (read only), hour, minute, cycle index, cycle length (read only, not
// stored), offset index, split index, TRC flag; then KeyValue and State.
TGridColumns DayPlanColumns();
// Index (read only), month 0..12, day 0..31, day-plan number (a list of the
// group's day-plan numbers); then KeyValue and State.
TGridColumns SpecialPlanColumns(const QList<int> &dayPlans = {});

// The group's day-plan numbers in ascending order; empty and *error when the query fails.
QList<int> LoadDayPlanNumbers(QSqlDatabase db, int saNo, QString *error = nullptr, QSqlError *sqlError = nullptr);

// The cycle length (empty 0) of the first time-plan record whose cycle index is
// `cycleIndex`; 0 when there is none.
int GetCycleLength(const TGridModel &split, int cycleIndex);
// Refreshes the cycle length of every day-plan record (no state change).
void RefreshCycleLengths(TGridModel *dayPlan, const TGridModel &split);
// The same for the records of one cycle index (a cycle length changed in the time plan).
void RefreshCycleLengths(TGridModel *dayPlan, const TGridModel &split, int cycleIndex);

// Fills the day plan of a group and plan number (16 records, index 1..16).
// Stored indexes outside 1..16 are skipped. Returns the rows placed; -1 and
// *error (and *sqlError) on a failed query, the grid as it was.
int LoadDayPlan(QSqlDatabase db, TGridModel *model, int saNo, int plan, const TGridModel *split = nullptr,
                QString *error = nullptr, QSqlError *sqlError = nullptr);
// The day plan of each weekday 1 (Sunday) .. 7 (Saturday) as the lists show it:
// the stored number when it is one of `dayPlans`, else 0 (no selection).
// `stored`, when given, gets each weekday's stored number whatever it is (invalid
// where no row is stored): the values as read that a save checks.
QVector<int> LoadWeekPlan(QSqlDatabase db, int saNo, const QList<int> &dayPlans, QString *error = nullptr,
                          QSqlError *sqlError = nullptr, QVector<QVariant> *stored = nullptr);
// The week plan as a save reads it: one record a weekday (1 Sunday .. 7 Saturday),
// the weekday and its day-plan number; then KeyValue and State.
TGridColumns WeekPlanColumns();
// Fills the seven records with the numbers as stored (LoadWeekPlan's `stored`), each
// keyed by the group and weekday whether a row was stored or not, state "N".
void FillWeekPlan(TGridModel *model, int saNo, const QVector<QVariant> &stored);
// A weekday's number as picked (no number: empty): the record is edited ("M", or "I"
// without a key), its value as read kept.
void EditWeekDay(TGridModel *week, int day, const QString &text);
// Fills the special days (30 records, index 1..30); indexes outside are skipped.
// -1 and the error on a failed query, the grid as it was.
int LoadSpecialPlan(QSqlDatabase db, TGridModel *model, int saNo, QString *error = nullptr,
                    QSqlError *sqlError = nullptr);

// The statements of one row (throw EGridSaveError); a deleted row that was
// never stored writes nothing.
void SaveDayPlanRow(QSqlDatabase db, const TGridRow &row, int saNo, int plan);
void SaveSpecialPlanRow(QSqlDatabase db, const TGridRow &row, int saNo);
void SaveWeekPlanRow(QSqlDatabase db, int saNo, int week, int dayPlan);

// The group rows of a time-plan save: changed day-plan rows, changed special
// days, then the weekdays of `week` (FillWeekPlan, the window's) the operator
// picked (EditWeekDay), each checked against its stored value as read: one
// another console changed (to a value other than this one) or deleted is named,
// not written over; a weekday not picked is not written. Throws on the first
// failure; returns the rows written. Meant as the `more` step of
// TcdvTod::SaveSplits, so that all of them join its transaction.
int SaveGroupPlans(QSqlDatabase db, const TGridModel &dayPlan, const TGridModel &specialPlan, const TGridModel &week,
                   int saNo, int plan);

// Copies the group's day plan `plan` as `dayPlan` read it (its rows as read, edits
// aside) to every target number other than itself (the target's rows are deleted
// first), in one transaction (the caller's when one is open). The plan's stored rows
// are locked and compared with those read first: a row another console changed,
// deleted or stored since is noted as NoteStaleRecord says (the question of the
// caller's TStaleRowsScope) and nothing is copied, unless the operator lets this
// console's rows stand (Yes: the rows as read are copied). Stored rows the grid does
// not number are copied as stored.
// Each target is compared as a set (TcdvTod::CompareCopyTarget) with its rows as read
// when the copy's question was asked (`asRead`, ReadDayPlanTargets): one another
// console changed, stored or deleted since is named in the one question
// ("strCopyTargetDays" and each index), written over on Yes, left as it stands on No
// (counted in LeftOut).
TcdvTod::TSplitSaveResult CopyDayPlan(QSqlDatabase db, TDBType type, const TGridModel &dayPlan, int saNo, int plan,
                                      const QList<int> &targets, const TcdvTod::TCopyTargets &asRead);
// The day plan copy's targets as read (SCS_M_SADPLAN of the group by SA_DPLAN). Throws.
TcdvTod::TCopyTargets ReadDayPlanTargets(QSqlDatabase db, int saNo, const QList<int> &targets);

} // namespace TodDayPlan

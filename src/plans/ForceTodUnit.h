#pragma once
// The logic of the forced TOD plan editor without its window: the three plans
// ("예약1".."예약3") of every intersection of a group, one grid model per plan
// with one record per member in member order, the ring sums, the row copy,
// paste and clear, and the save of SCS_M_INTFORCETOD (DELETE and INSERT of each
// changed row, nulls kept) over the three pages in one transaction.
//
// Pasted fields pass the ranges of typed ones; a refused paste leaves the row
// as it was. A failed save rolls back and keeps every edit: the pages are
// reloaded only after a commit.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"

namespace ForceTod {

inline const QString TextTable = QStringLiteral("TFormTcdvForceTod");
inline constexpr int Plans = 3;
inline constexpr int Phases = 8;

// The 33 columns in item order (intersection, plan number, run flag, weekdays,
// start and end, offset, ring A splits 1..8, ring B splits 1..8, SumA, SumB);
// the model adds KeyValue and State.
TGridColumns Columns();
// The 32 visible columns in the order of a copied row: intersection, run flag,
// weekdays, times, offset, then per phase its ring A and ring B split, SumA, SumB.
QStringList VisibleColumns();
// A model with these columns and the key INT_LCNO, INT_FORCEPLAN.
void InitModel(TGridModel *model);

// The groups (SA_NO, SA_NAME) of SCS_M_SAOPERATE by number. -1 and *error on a
// failure (*sqlError: the failure itself, a lost connection told apart).
TGridColumns GroupColumns();
int LoadGroups(QSqlDatabase db, TGridModel *model, QString *error = nullptr, QSqlError *sqlError = nullptr);

// Fills the three pages with the group's members in member order, every member
// on every page whether a plan row exists or not; key "lcno,plan", state "N".
// Returns the members; -1 and *error (*sqlError) on a failed query (pages empty).
int LoadForcePlans(QSqlDatabase db, const QList<TGridModel *> &pages, int saNo, QString *error = nullptr,
                   QSqlError *sqlError = nullptr);

// Sum of a record's ring splits ('A' or 'B'); empty or non-numeric cells count 0.
int SplitSum(const TGridModel &model, int rec, QChar ring);
// The range a typed or pasted value must lie in ({0, -1}: none).
QPair<int, int> ColumnRange(const TGridModel &model, int col);

struct TEditResult
{
    bool Ok = true;
    QString Message;
};
// After a changed cell: the row state ("N" to "M", empty to "I") and, for a
// split, the sum of its ring.
void CellEdited(TGridModel *model, int rec, int col);
// An operator's edit: refused with a message outside the column's range.
TEditResult EditCell(TGridModel *model, int rec, int col, const QVariant &value);

// Row copy: the captions of the visible columns and the record's values, each
// line tab-separated; check boxes as "Y"/"N".
QString RowText(const TGridModel &model, int rec);
// Row paste of a copied row (62 or 63 tab-separated fields: field i from the
// 33rd on goes to visible position i - 31). Any other count changes nothing
// (*applied false). "Y"/"N" become 1/0; a field outside its column's range
// refuses the whole paste with a message.
TEditResult PasteRow(TGridModel *model, int rec, const QString &text, bool *applied = nullptr);
// Empties every cell but the intersection and sets the row state.
void ClearRow(TGridModel *model, int rec);

// The row writer: DELETE of the key, then INSERT with every value as it is
// (an empty cell NULL). Throws EGridSaveError.
void SaveForcePlanRow(QSqlDatabase db, const TGridRow &row);

struct TForceSaveResult
{
    bool Ok = true;
    int Count = 0;               // rows written
    QString Error;
    QSqlError DbError;           // the database's error that ended the save (a lost connection)
    int FailedPage = -1;         // 0-based page of the failure
    QList<TRowKey> LastKeys;     // per page: key of its last changed row (empty: none)
};
// Every changed row of pages 1..3 in one transaction (one the caller holds open
// is left to it). The models are not changed.
TForceSaveResult SaveForcePlans(QSqlDatabase db, const QList<const TGridModel *> &pages);

// The pages of one group and the group change and save rules, for the window
// and for tests.
class TForceTodPlans
{
public:
    TForceTodPlans();
    ~TForceTodPlans();
    TForceTodPlans(const TForceTodPlans &) = delete;
    TForceTodPlans &operator=(const TForceTodPlans &) = delete;

    std::function<QSqlDatabase()> Connection;   // the data module's by default
    // Where the pages are read: on Connection() when not set; a window reads them off
    // its thread (ReadModelsAside, core/db/LookupAside.h).
    std::function<bool(const QList<TGridModel *> &pages,
                       const std::function<bool(QSqlDatabase, const QList<TGridModel *> &, QSqlError *)> &read,
                       QSqlError *error)>
        ReadPages;
    // The question before unsaved edits are dropped; true to go on.
    std::function<bool()> ConfirmDiscard;

    TGridModel *Page(int plan) const { return FPages.value(plan - 1); }   // plan 1..3
    QList<TGridModel *> Pages() const { return FPages; }
    bool Edited() const;
    int ShownGroup() const { return FShown; }
    int FocusedGroup() const { return FFocused; }

    // A group focused in the list: with unsaved edits the question decides;
    // No keeps the pages (the list keeps the new focus). True when loaded.
    bool FocusGroup(int saNo, QString *error = nullptr);
    // Loads the focused group's plans (-1 on a failure: *error, and *sqlError).
    int Reload(QString *error = nullptr, QSqlError *sqlError = nullptr);
    // The failure of the last load (invalid after a success).
    QSqlError LastLoadError() const { return FLastLoadError; }
    // Saves; after a commit the focused group is loaded again, after a failure
    // the pages keep every edit and state.
    TForceSaveResult Save();

private:
    QList<TGridModel *> FPages;
    int FShown = 0;
    int FFocused = 0;
    QSqlError FLastLoadError;
};

} // namespace ForceTod

#pragma once
// Copies of a group's or an intersection's data without their windows: the
// options and the tables each copies, the ordered checks before a copy and the
// copy itself, every chosen table through CopyTable in one transaction (the
// target's rows replaced by the source's as they stand, with the key set to the
// target), each over the target's rows as they were read when the copy was asked
// for. A new target gets the typed name when its master row is copied.
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "foundation/TypeUnit.h"

class TGridModel;

namespace CopyData {

struct TCopyKind
{
    QString KeyColumn;     // SA_NO or INT_LCNO
    QString MasterTable;   // the table of option 2
    QString NameColumn;    // the name written for a new target
    int MaxNo = 0;         // the largest target number
    // Index k (2 and up): the tables of option k in copy order; index 0 and 1 are empty.
    QList<QStringList> Tables;
    int OptionCount() const { return int(Tables.size()) - 1; } // options 1 .. N
};
const TCopyKind &GroupKind();
const TCopyKind &IntersectionKind();

// The selection: one byte per option (index 1 to N), 1 chosen, 2 not chosen.
class TSelection
{
public:
    explicit TSelection(int options);
    int Count() const { return int(FSelection.size()) - 1; }
    bool Chosen(int k) const { return FSelection.value(k) == 1; }
    quint8 Value(int k) const { return FSelection.value(k); }
    // Toggles option k; option 1 sets or clears every option, any other one sets
    // option 1 exactly when options 2 to N are all chosen.
    void Toggle(int k);
    bool AnyData() const; // one of options 2 to N chosen

private:
    QVector<quint8> FSelection;
};

// The checks in their order; the first problem ends the copy.
enum class TProblem { None, Source, TargetEmpty, TargetTooLarge, Same, NoName, NoOption };
struct TRequest
{
    bool SourceExists = false;
    int Source = 0;
    int Target = 0;          // 0 when empty
    bool TargetExists = false;
    QString NewName;
};
TProblem Check(const TCopyKind &kind, const TRequest &request, const TSelection &selection);

// The target's stored rows when the copy's question is asked: by table (the master
// table and every chosen one), each row every column as stored (by column, upper case).
using TTargetRows = QMap<QString, QList<QVariantMap>>;
// Reads them; `lock` inside the copy's transaction (the rows read and locked until
// it ends). False, with the database's error, when a statement failed.
bool ReadTarget(QSqlDatabase db, const TCopyKind &kind, int target, const TSelection &selection, bool lock,
                TTargetRows *rows, QSqlError *error);
// What another console did to the target since the question was asked.
enum class TTargetMoved { None, Registered, Deleted, Changed };
// Inside the copy's transaction: the target's rows read and locked and compared with
// `asAsked` (and its master row with `request.TargetExists`). Throws EGridSaveError
// when a statement failed.
TTargetMoved TargetMoved(QSqlDatabase db, const TCopyKind &kind, const TRequest &request, const TSelection &selection,
                         const TTargetRows &asAsked);

// Whether the chosen options copy the master table (a new target gets its master row).
bool CopiesMaster(const TCopyKind &kind, const TSelection &selection);

// The copy: every chosen table in option and table order, then the new target's
// name; all in one transaction on db (one already open is left to its owner).
// Each chosen table's target rows are compared first, as a set, with `asAsked`
// (ReadTarget when the copy was asked for: every column exactly), and bound to the
// copy's statements; `target` (its record 0) is the row the copy goes with: a set
// another console changed is named with it in the save's question and written over
// on the operator's Yes (CompareStoredSet). False: a set differed, nothing written.
// Throws EGridSaveError (rolled back) on the first failure, or, without a scope to
// ask through, for a set another console changed.
bool Copy(QSqlDatabase db, TDBType dbType, const TCopyKind &kind, const TRequest &request, const TSelection &selection,
          const TTargetRows &asAsked, const TGridModel *target = nullptr);

} // namespace CopyData

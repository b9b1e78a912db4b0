/*
 * Loads, edits, saves and copies the day plans, week plan and special-day plans stored per SA_NO
 * in SCS_M_SADPLAN, SCS_M_SAWPLAN and SCS_M_SAHPLAN. The loaders fill fixed-size grids, putting
 * each row at the record given by its stored index and recording its key and an Unchanged state;
 * the savers use those keys and states to choose between DELETE, UPDATE and INSERT. SaveGroupPlans
 * runs the three grids through the grid kit's save inside the caller's transaction. CopyDayPlan
 * runs its own transaction: it locks the source plan, compares it with what the grid read, and
 * replaces each target plan with it. Cycle lengths in the day plan are looked up in the split
 * grid.
 */
#include "plans/TodDayPlanUnit.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include "core/db/SqlDialect.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridHelpers.h"
#include "core/texts/siLang.h"
#include "foundation/DbConnection.h"

namespace TodDayPlan {

namespace {

// The editor name given to the SA_TODAUTO column through Ed().
const QString kCheck = QStringLiteral("cxEditRepositoryCheckBoxItem");

int IntOf(const QVariant &v)
{
    // A NULL column reads as 0, so missing values load, compare and copy as 0.
    return v.isNull() ? 0 : v.toInt();
}

// Binds each map key as ":key", runs the query forward-only, and on failure fills whichever of
// error and sqlError the caller passed; returns false then.
bool Open(QSqlQuery &q, const QString &sql, const QVariantMap &params, QString *error,
          QSqlError *sqlError = nullptr)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok) {
        // A closed connection leaves no error in Qt: StatementError gives it one.
        const QSqlError e = StatementError(q);
        if (error)
            *error = e.text();
        if (sqlError)
            *sqlError = e;
    }
    return ok;
}

// Pairs BeginUpdate with EndUpdate on every way out of the loaders, so the grid is never left in
// update mode.
struct TUpdateLock
{
    TGridModel *M;
    explicit TUpdateLock(TGridModel *m) : M(m) { M->BeginUpdate(); }
    ~TUpdateLock() { M->EndUpdate(); }
};

// The order of these lists is part of the contract: CopyDayPlan builds its value lists in this
// order and copies them back by position.
const QStringList kDayValues{QStringLiteral("SA_STARTHOUR"), QStringLiteral("SA_STARTMIN"), QStringLiteral("SA_CYCLE"),
                             QStringLiteral("SA_OFFSET"),    QStringLiteral("SA_SPLIT"),    QStringLiteral("SA_TODAUTO")};
const QStringList kSpecialValues{QStringLiteral("SA_MON"), QStringLiteral("SA_DAY"), QStringLiteral("SA_DPLAN")};

} // namespace

TGridColumns DayPlanColumns()
{
    // Only the index and the derived cycle length are read-only; SA_TODAUTO takes the kCheck
    // editor, and the other values are limited by Range.
    return {TGridColumn(QStringLiteral("SA_DPLANINDEX")).Key(QStringLiteral("gtvSADayPlanSA_DPLANINDEX.Caption")).RO().W(50),
            TGridColumn(QStringLiteral("SA_STARTHOUR")).Key(QStringLiteral("gtvSADayPlanSA_STARTHOUR.Caption")).Range(0, 23).W(50),
            TGridColumn(QStringLiteral("SA_STARTMIN")).Key(QStringLiteral("gtvSADayPlanSA_STARTMIN.Caption")).Range(0, 59).W(50),
            TGridColumn(QStringLiteral("SA_CYCLE")).Key(QStringLiteral("gtvSADayPlanSA_CYCLE.Caption")).Range(0, 6).W(60),
            TGridColumn(QStringLiteral("SA_CYCLELENGTH")).Key(QStringLiteral("gtvSADayPlanSA_CYCLELENGTH.Caption")).RO().W(60),
            TGridColumn(QStringLiteral("SA_OFFSET")).Key(QStringLiteral("gtvSADayPlanSA_OFFSET.Caption")).Range(0, 255).W(60),
            TGridColumn(QStringLiteral("SA_SPLIT")).Key(QStringLiteral("gtvSADayPlanSA_SPLIT.Caption")).Range(0, 255).W(60),
            TGridColumn(QStringLiteral("SA_TODAUTO")).Key(QStringLiteral("gtvSADayPlanSA_TODAUTO.Caption")).Ed(kCheck).W(60)};
}

TGridColumns SpecialPlanColumns(const QList<int> &dayPlans)
{
    // Each day plan number becomes an item whose value and text are both the number, so the
    // SA_DPLAN column edits as a drop-down of existing plans.
    QList<TGridItem> items;
    for (int n : dayPlans)
        items << TGridItem{n, QString::number(n)};
    return {TGridColumn(QStringLiteral("SA_HPLANINDEX")).Key(QStringLiteral("gtvSASpecialPlanSA_HPLANINDEX.Caption")).RO().W(50),
            TGridColumn(QStringLiteral("SA_MON")).Key(QStringLiteral("gtvSASpecialPlanSA_MON.Caption")).Range(0, 12).W(50),
            TGridColumn(QStringLiteral("SA_DAY")).Key(QStringLiteral("gtvSASpecialPlanSA_DAY.Caption")).Range(0, 31).W(50),
            TGridColumn(QStringLiteral("SA_DPLAN")).Key(QStringLiteral("gtvSASpecialPlanSA_DPLAN.Caption")).Choices(items).W(80)};
}

QList<int> LoadDayPlanNumbers(QSqlDatabase db, int saNo, QString *error, QSqlError *sqlError)
{
    QSqlQuery q(db);
    QList<int> out;
    // A controller holds day plans 1 to 10 only: a stored number past them is never
    // offered to the week plan or the special days (it would be downloaded as is).
    if (!Open(q, QStringLiteral("SELECT SA_DPLAN FROM SCS_M_SADPLAN WHERE SA_NO = :SA_NO"
                                " AND SA_DPLAN BETWEEN 1 AND 10 GROUP BY SA_DPLAN ORDER BY SA_DPLAN"),
              {{QStringLiteral("SA_NO"), saNo}}, error, sqlError))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

int GetCycleLength(const TGridModel &split, int cycleIndex)
{
    // The first split row whose SA_APLANINDEX equals cycleIndex supplies the length; rows with a
    // null index are skipped, and no match gives 0.
    const int idx = split.ColumnIndex(QStringLiteral("SA_APLANINDEX"));
    for (int rec = 0; rec < split.RecordCount(); ++rec)
        if (!split.Value(rec, idx).isNull() && split.Value(rec, idx).toInt() == cycleIndex)
            return IntOf(split.Value(rec, QStringLiteral("SA_CYCLELENGTH")));
    return 0;
}

void RefreshCycleLengths(TGridModel *dayPlan, const TGridModel &split)
{
    // Recomputes the derived SA_CYCLELENGTH of every row from its SA_CYCLE.
    const int col = dayPlan->ColumnIndex(QStringLiteral("SA_CYCLELENGTH"));
    for (int rec = 0; rec < dayPlan->RecordCount(); ++rec)
        dayPlan->SetValue(rec, col, GetCycleLength(split, IntOf(dayPlan->Value(rec, QStringLiteral("SA_CYCLE")))));
}

void RefreshCycleLengths(TGridModel *dayPlan, const TGridModel &split, int cycleIndex)
{
    // Updates only the rows that use cycleIndex, leaving the others untouched.
    const int col = dayPlan->ColumnIndex(QStringLiteral("SA_CYCLELENGTH"));
    for (int rec = 0; rec < dayPlan->RecordCount(); ++rec)
        if (IntOf(dayPlan->Value(rec, QStringLiteral("SA_CYCLE"))) == cycleIndex)
            dayPlan->SetValue(rec, col, GetCycleLength(split, cycleIndex));
}

int LoadDayPlan(QSqlDatabase db, TGridModel *model, int saNo, int plan, const TGridModel *split, QString *error,
                QSqlError *sqlError)
{
    // The grid is prepared only once its rows are read: a failed read leaves it as it was.
    QSqlQuery q(db);
    if (!Open(q,
              QStringLiteral("SELECT SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, "
                             "SA_SPLIT, SA_TODAUTO FROM SCS_M_SADPLAN WHERE SA_NO = :SA_NO AND SA_DPLAN = :SA_DPLAN "
                             "ORDER BY SA_DPLANINDEX"),
              {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_DPLAN"), plan}}, error, sqlError))
        return -1;
    // Columns are set only on an empty grid, so a reload keeps the grid's existing columns.
    if (model->ColumnCount() == 0)
        model->SetColumns(DayPlanColumns());
    InitTableView(model, model->ColumnIndex(QStringLiteral("SA_DPLANINDEX")), model->StateIdx(), DayPlanRows);
    TUpdateLock lock(model);
    int placed = 0;
    while (q.next()) {
        const int index = q.value(2).toInt();
        // Stored indexes outside 1..DayPlanRows are skipped; index n goes to record n-1, for
        // example SA_DPLANINDEX 3 fills record 2.
        if (index < 1 || index > DayPlanRows)
            continue;
        const int rec = index - 1;
        for (const QString &c : kDayValues)
            model->SetValue(rec, model->ColumnIndex(c), IntOf(q.value(c)));
        model->SetValue(rec, model->ColumnIndex(QStringLiteral("SA_CYCLELENGTH")),
                        split ? GetCycleLength(*split, IntOf(q.value(QStringLiteral("SA_CYCLE")))) : 0);
        // The key (SA_NO, SA_DPLAN, index) is what SaveDayPlanRow's KEY_ parameters read back as
        // parts 0, 1 and 2.
        model->SetKeyValue(rec, TRowKey{q.value(0), q.value(1), index});
        model->SetState(rec, RowState::Unchanged);
        ++placed;
    }
    // Returns the number of rows placed; -1 means the read failed and the grid was not touched.
    return placed;
}

TGridColumns WeekPlanColumns()
{
    return {TGridColumn(QStringLiteral("SA_WEEK")).RO(), TGridColumn(QStringLiteral("SA_DPLAN"))};
}

void FillWeekPlan(TGridModel *model, int saNo, const QVector<QVariant> &stored)
{
    if (model->ColumnCount() == 0)
        model->SetColumns(WeekPlanColumns());
    InitTableView(model, model->ColumnIndex(QStringLiteral("SA_WEEK")), model->StateIdx(), WeekDays);
    TUpdateLock lock(model);
    for (int m = 1; m <= WeekDays; ++m) {
        // Days past the end of stored read as an invalid QVariant and show as null; for example,
        // an empty stored leaves every day blank.
        const QVariant value = stored.value(m - 1);
        model->SetValue(m - 1, model->ColumnIndex(QStringLiteral("SA_DPLAN")), value.isValid() ? value : QVariant());
        // The key is (saNo, day number), with days counted from 1.
        model->SetKeyValue(m - 1, TRowKey{saNo, m});
        model->SetState(m - 1, RowState::Unchanged);
    }
}

void EditWeekDay(TGridModel *week, int day, const QString &text)
{
    const int rec = day - 1;
    if (rec < 0 || rec >= week->RecordCount())
        return;
    bool ok = false;
    // Text that is not a number stores null, which SaveGroupPlans then skips for that day.
    const int n = text.trimmed().toInt(&ok);
    const QVariant value = ok ? QVariant(n) : QVariant();
    // (emptied first: a value set again as it was keeps no values as read, and a
    // weekday written unedited is checked against them too)
    const int col = week->ColumnIndex(QStringLiteral("SA_DPLAN"));
    week->SetValue(rec, col, QVariant());
    week->SetValue(rec, col, value);
    if (week->State(rec) == RowState::Unchanged || week->State(rec).isEmpty())
        week->SetState(rec, week->KeyValue(rec).IsEmpty() ? RowState::Inserted : RowState::Modified);
}

QVector<int> LoadWeekPlan(QSqlDatabase db, int saNo, const QList<int> &dayPlans, QString *error, QSqlError *sqlError,
                          QVector<QVariant> *stored)
{
    // Every day starts at 0 and stored starts all invalid; a failed read returns them that way.
    QVector<int> week(WeekDays, 0);
    if (stored)
        *stored = QVector<QVariant>(WeekDays);
    QSqlQuery q(db);
    if (!Open(q, QStringLiteral("SELECT SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN WHERE SA_NO = :SA_NO ORDER BY SA_WEEK"),
              {{QStringLiteral("SA_NO"), saNo}}, error, sqlError))
        return week;
    while (q.next()) {
        const int day = q.value(0).toInt();
        const int plan = IntOf(q.value(1));
        if (day < 1 || day > WeekDays)
            continue;
        // Example: with dayPlans {1, 2, 5}, a stored day 3 with plan 7 gives week[2] = 0 while
        // stored[2] keeps 7.
        week[day - 1] = dayPlans.contains(plan) ? plan : 0;
        if (stored)
            (*stored)[day - 1] = plan;
    }
    return week;
}

int LoadSpecialPlan(QSqlDatabase db, TGridModel *model, int saNo, QString *error, QSqlError *sqlError)
{
    // The grid is prepared only once its rows are read: a failed read leaves it as it was.
    QSqlQuery q(db);
    if (!Open(q,
              QStringLiteral("SELECT SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN FROM SCS_M_SAHPLAN WHERE SA_NO = "
                             ":SA_NO ORDER BY SA_HPLANINDEX"),
              {{QStringLiteral("SA_NO"), saNo}}, error, sqlError))
        return -1;
    if (model->ColumnCount() == 0)
        model->SetColumns(SpecialPlanColumns());
    // Same layout as LoadDayPlan, with index n at record n-1 and the key (SA_NO, index).
    InitTableView(model, model->ColumnIndex(QStringLiteral("SA_HPLANINDEX")), model->StateIdx(), SpecialPlanRows);
    TUpdateLock lock(model);
    int placed = 0;
    while (q.next()) {
        const int index = q.value(1).toInt();
        if (index < 1 || index > SpecialPlanRows)
            continue;
        const int rec = index - 1;
        for (const QString &c : kSpecialValues)
            model->SetValue(rec, model->ColumnIndex(c), IntOf(q.value(c)));
        model->SetKeyValue(rec, TRowKey{q.value(0), index});
        model->SetState(rec, RowState::Unchanged);
        ++placed;
    }
    return placed;
}

void SaveDayPlanRow(QSqlDatabase db, const TGridRow &row, int saNo, int plan)
{
    // Unchanged rows are skipped, and so are deleted rows that were never stored.
    if (row.State == TRowState::Unchanged || (row.IsDeleted() && row.KeyValue.IsEmpty()))
        return;
    QVariantMap p;
    p.insert(QStringLiteral("SA_DPLANINDEX"), IntOf(row[QStringLiteral("SA_DPLANINDEX")]));
    for (const QString &c : kDayValues)
        p.insert(c, row.Text(c).trimmed().toInt());
    const QString where = QStringLiteral(" WHERE SA_NO = :KEY_SA_NO AND SA_DPLAN = :KEY_SA_DPLAN AND SA_DPLANINDEX = "
                                         ":KEY_SA_DPLANINDEX");
    const QVariantMap keys{{QStringLiteral("KEY_SA_NO"), row.KeyValue.Part(0)},
                           {QStringLiteral("KEY_SA_DPLAN"), row.KeyValue.Part(1)},
                           {QStringLiteral("KEY_SA_DPLANINDEX"), row.KeyValue.Part(2)}};
    if (row.IsDeleted()) {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SADPLAN") + where, keys);
    } else if (row.IsModified()) {
        // The WHERE uses the key as read while SET takes the row's current SA_DPLANINDEX, so an
        // update can move a row to another index.
        p.insert(keys);
        ExecSqlOrThrow(db,
                       QStringLiteral("UPDATE SCS_M_SADPLAN SET SA_DPLANINDEX = :SA_DPLANINDEX, SA_STARTHOUR = :SA_STARTHOUR, "
                                      "SA_STARTMIN = :SA_STARTMIN, SA_CYCLE = :SA_CYCLE, SA_OFFSET = :SA_OFFSET, "
                                      "SA_SPLIT = :SA_SPLIT, SA_TODAUTO = :SA_TODAUTO") + where,
                       p);
    } else {
        // Only new rows take saNo and plan from the arguments; the others keep the key they were
        // read with.
        p.insert(QStringLiteral("SA_NO"), saNo);
        p.insert(QStringLiteral("SA_DPLAN"), plan);
        ExecSqlOrThrow(db,
                       QStringLiteral("INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, "
                                      "SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (:SA_NO, :SA_DPLAN, "
                                      ":SA_DPLANINDEX, :SA_STARTHOUR, :SA_STARTMIN, :SA_CYCLE, :SA_OFFSET, :SA_SPLIT, "
                                      ":SA_TODAUTO)"),
                       p);
    }
}

void SaveSpecialPlanRow(QSqlDatabase db, const TGridRow &row, int saNo)
{
    // Same rules as SaveDayPlanRow, with the key (SA_NO, SA_HPLANINDEX).
    if (row.State == TRowState::Unchanged || (row.IsDeleted() && row.KeyValue.IsEmpty()))
        return;
    QVariantMap p;
    p.insert(QStringLiteral("SA_HPLANINDEX"), IntOf(row[QStringLiteral("SA_HPLANINDEX")]));
    for (const QString &c : kSpecialValues)
        p.insert(c, row.Text(c).trimmed().toInt());
    const QString where = QStringLiteral(" WHERE SA_NO = :KEY_SA_NO AND SA_HPLANINDEX = :KEY_SA_HPLANINDEX");
    const QVariantMap keys{{QStringLiteral("KEY_SA_NO"), row.KeyValue.Part(0)}, {QStringLiteral("KEY_SA_HPLANINDEX"), row.KeyValue.Part(1)}};
    if (row.IsDeleted()) {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SAHPLAN") + where, keys);
    } else if (row.IsModified()) {
        p.insert(keys);
        ExecSqlOrThrow(db,
                       QStringLiteral("UPDATE SCS_M_SAHPLAN SET SA_HPLANINDEX = :SA_HPLANINDEX, SA_MON = :SA_MON, "
                                      "SA_DAY = :SA_DAY, SA_DPLAN = :SA_DPLAN") + where,
                       p);
    } else {
        p.insert(QStringLiteral("SA_NO"), saNo);
        ExecSqlOrThrow(db,
                       QStringLiteral("INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES "
                                      "(:SA_NO, :SA_HPLANINDEX, :SA_MON, :SA_DAY, :SA_DPLAN)"),
                       p);
    }
}

void SaveWeekPlanRow(QSqlDatabase db, int saNo, int week, int dayPlan)
{
    QSqlQuery q(db);
    QString error;
    // Counts the existing rows for this SA_NO and weekday to choose between UPDATE and INSERT.
    if (!Open(q, QStringLiteral("SELECT COUNT(*) AS CNT FROM SCS_M_SAWPLAN WHERE SA_NO = :KEY_SA_NO AND SA_WEEK = :KEY_SA_WEEK"),
              {{QStringLiteral("KEY_SA_NO"), QString::number(saNo)}, {QStringLiteral("KEY_SA_WEEK"), QString::number(week)}},
              &error) ||
        !q.next())
        throw q.lastError().isValid() || error.isEmpty() ? EGridSaveError(StatementError(q)) : EGridSaveError(error);
    if (q.value(0).toInt() != 0)
        ExecSqlOrThrow(db, QStringLiteral("UPDATE SCS_M_SAWPLAN SET SA_DPLAN = :SA_DPLAN WHERE SA_NO = :KEY_SA_NO AND SA_WEEK = :KEY_SA_WEEK"),
                       {{QStringLiteral("SA_DPLAN"), dayPlan},
                        {QStringLiteral("KEY_SA_NO"), QString::number(saNo)},
                        {QStringLiteral("KEY_SA_WEEK"), QString::number(week)}});
    else
        ExecSqlOrThrow(db, QStringLiteral("INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (:SA_NO, :SA_WEEK, :SA_DPLAN)"),
                       {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_WEEK"), week}, {QStringLiteral("SA_DPLAN"), dayPlan}});
}

int SaveGroupPlans(QSqlDatabase db, const TGridModel &dayPlan, const TGridModel &specialPlan, const TGridModel &week,
                   int saNo, int plan)
{
    // Through the grid kit's save, inside the caller's transaction: a row another
    // console changed or deleted since it was read is named, not written over.
    int count = 0;
    // The first grid that fails throws, so the grids after it are not saved; count adds up the
    // rows saved by each grid.
    const auto rows = [&](const TGridModel &model, const TGridRowSaveProc &proc) {
        const TGridSaveResult saved = SaveGridRows(model, db, proc, TKeylessRows::SkipDeletedPassModified);
        if (!saved.Ok) // (a row another console stored under the same number: named as the grid shows it)
            ThrowSaveFailure(SaveFailureText(model, saved), saved.DbError);
        count += saved.Count;
    };
    // The grids are saved in this order: day plan, special days, week.
    rows(dayPlan, [&](const TGridRow &row) { SaveDayPlanRow(db, row, saNo, plan); });
    rows(specialPlan, [&](const TGridRow &row) { SaveSpecialPlanRow(db, row, saNo); });
    // Only the weekdays the operator picked are written, each checked first against
    // its stored value as read; a weekday left as it was is not touched, whatever
    // another console made of it.
    rows(week, [&](const TGridRow &row) {
        // Weekdays are 1-based, as FillWeekPlan keyed them.
        const int day = IntOf(row[QStringLiteral("SA_WEEK")]);
        const QVariant n = row[QStringLiteral("SA_DPLAN")];
        if (n.isNull())
            return; // a list that shows no number writes nothing
        CheckStoredValue(db, QStringLiteral("SCS_M_SAWPLAN"), QStringLiteral("SA_NO = :SA_NO AND SA_WEEK = :SA_WEEK"),
                         {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_WEEK"), day}},
                         QStringLiteral("SA_DPLAN"), QStringLiteral("SA_DPLAN"), n.toInt());
        SaveWeekPlanRow(db, saNo, day, n.toInt());
    });
    return count;
}

TcdvTod::TCopyTargets ReadDayPlanTargets(QSqlDatabase db, int saNo, const QList<int> &targets)
{
    // Records the target plans as they stand now; CopyDayPlan later compares each target with this
    // record before overwriting it.
    return TcdvTod::ReadCopyTargets(db, QStringLiteral("SCS_M_SADPLAN"),
                                    QStringLiteral("SA_NO = :SA_NO AND SA_DPLAN = :SA_DPLAN"),
                                    {{QStringLiteral("SA_NO"), saNo}}, QStringLiteral("SA_DPLAN"), targets);
}

TcdvTod::TSplitSaveResult CopyDayPlan(QSqlDatabase db, TDBType type, const TGridModel &dayPlan, int saNo, int plan,
                                      const QList<int> &targets, const TcdvTod::TCopyTargets &targetsAsRead)
{
    TcdvTod::TSplitSaveResult result;
    // Runs in its own transaction; the result's Ok, Error, DbError and OutcomeUnknown come from
    // it.
    const TTransactionResult tx = RunInTransaction(db, [&] {
        // the plan as stored now, locked until the copy ends
        QSqlQuery q(db);
        q.prepare(LockRowsSql(type, QStringLiteral("SCS_M_SADPLAN"),
                              QStringLiteral("SA_NO = :SA_NO AND SA_DPLAN = :SA_DPLAN")));
        q.bindValue(QStringLiteral(":SA_NO"), saNo);
        q.bindValue(QStringLiteral(":SA_DPLAN"), plan);
        ExecOrThrow(q);
        QMap<int, QVariantList> stored;
        while (q.next()) {
            QVariantList values;
            for (const QString &c : kDayValues)
                values << IntOf(q.value(c));
            // stored maps SA_DPLANINDEX to the values in kDayValues order.
            stored.insert(q.value(QStringLiteral("SA_DPLANINDEX")).toInt(), values);
        }
        // the plan as this console read it, by index
        const int indexCol = dayPlan.ColumnIndex(QStringLiteral("SA_DPLANINDEX"));
        QMap<int, QVariantList> read;
        QHash<int, int> recordOf;
        for (int rec = 0; rec < dayPlan.RecordCount(); ++rec) {
            // recordOf maps every index the grid shows to its record, including records with
            // nothing stored.
            const int index = dayPlan.Value(rec, indexCol).toInt();
            recordOf.insert(index, rec);
            if (dayPlan.KeyValue(rec).IsEmpty())
                continue; // nothing stored there when read
            const QVariantList loaded = dayPlan.LoadedValues(rec);
            QVariantList values;
            for (const QString &c : kDayValues) {
                const int col = dayPlan.ColumnIndex(c);
                // Uses the values as loaded when the grid keeps them, else the current cell value.
                values << IntOf(loaded.isEmpty() ? dayPlan.Value(rec, col) : loaded.value(col));
            }
            read.insert(index, values);
        }
        // Compares by int and requires equal length; for example, [1, 2] against [1, 2, 3] is not
        // the same.
        const auto same = [](const QVariantList &a, const QVariantList &b) {
            for (int i = 0; i < a.size(); ++i)
                if (a.at(i).toInt() != b.value(i).toInt())
                    return false;
            return a.size() == b.size();
        };
        bool asRead = true;
        for (auto it = recordOf.cbegin(); it != recordOf.cend(); ++it) {
            const int index = it.key();
            const bool wasRead = read.contains(index), isStored = stored.contains(index);
            if (!wasRead && !isStored)
                continue;
            if (wasRead && isStored && same(read.value(index), stored.value(index)))
                continue;
            // Read but no longer stored counts as Deleted; stored but never read, or stored with
            // other values, counts as Changed.
            const TStaleKind kind = wasRead && !isStored ? TStaleKind::Deleted : TStaleKind::Changed;
            // The call comes before && asRead so that every stale record is noted, not just the
            // first.
            asRead = NoteStaleRecord(&dayPlan, it.value(), dayPlan.KeyValue(it.value()), kind) && asRead;
        }
        if (!asRead)
            return; // another console's rows: nothing is copied until the operator answers
        // the rows as read, and those stored where the grid numbers no row
        QMap<int, QVariantList> rows = read;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (!recordOf.contains(it.key()))
                rows.insert(it.key(), it.value());
        for (int n : targets) {
            // Copying a plan onto itself is skipped and counted neither as copied nor as left out.
            if (n == plan)
                continue;
            // the target as read when the question was asked: one another console
            // changed, stored or deleted since is asked about (No: left as it stands)
            if (!CompareStoredSet(
                    db,
                    TcdvTod::CopyTargetSet(
                        QStringLiteral("SCS_M_SADPLAN"), QStringLiteral("SA_NO = :SA_NO AND SA_DPLAN = :SA_DPLAN"),
                        {{QStringLiteral("SA_NO"), saNo}}, QStringLiteral("SA_DPLAN"), QStringLiteral("SA_DPLANINDEX"),
                        targetsAsRead, n, siText(TcdvTod::TextTable, QStringLiteral("strCopyTargetDays"))))) {
                // A target the operator chose to keep counts in LeftOut and is not written.
                ++result.LeftOut;
                continue;
            }
            // The whole target plan is replaced: its rows are deleted first, so an index that only
            // the target had disappears.
            ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = :SA_NO AND SA_DPLAN = :SA_DPLAN"),
                           {{QStringLiteral("SA_NO"), saNo}, {QStringLiteral("SA_DPLAN"), n}});
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                QVariantMap p{{QStringLiteral("SA_NO"), saNo},
                              {QStringLiteral("SA_DPLAN"), n},
                              {QStringLiteral("SA_DPLANINDEX"), it.key()}};
                for (int i = 0; i < kDayValues.size(); ++i)
                    p.insert(kDayValues.at(i), it.value().value(i));
                ExecSqlOrThrow(db,
                               QStringLiteral("INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, "
                                              "SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (:SA_NO, "
                                              ":SA_DPLAN, :SA_DPLANINDEX, :SA_STARTHOUR, :SA_STARTMIN, :SA_CYCLE, "
                                              ":SA_OFFSET, :SA_SPLIT, :SA_TODAUTO)"),
                               p);
            }
            // Count is the number of target plans written, not the number of rows.
            ++result.Count;
        }
    });
    result.Ok = tx.Ok;
    result.Error = tx.Error;
    result.DbError = tx.DbError;
    result.OutcomeUnknown = tx.OutcomeUnknown;
    return result;
}

} // namespace TodDayPlan

/*
 * Helpers for editable grids backed by SQL. They execute statements with errors thrown as
 * EGridSaveError and track open transactions per connection name in a static map. They fill grid
 * models with numbered rows, derive and set row states, check required and duplicate keys, and run
 * a save loop. RunInTransaction joins an outer transaction when one is known and commits or rolls
 * back only one it opened itself. SaveGridRows runs its per-row procedure inside such a
 * transaction, and ConStartTransaction, ConCommit and ConRollback keep the map in step with the
 * connection.
 */
#include "core/GridHelpers.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "core/GridView.h"
#include "core/siLang.h"
#include "core/untDM.h"

// ---------------------------------------------------------------- errors

void ExecOrThrow(QSqlQuery &query)
{
    if (!query.exec())
        throw EGridSaveError(query.lastError().text());
}

// Parameter names without a leading colon get one, so "id" and ":id" bind the same placeholder.
// The result is the driver's affected-row count.
int ExecSqlOrThrow(QSqlDatabase db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw EGridSaveError(q.lastError().text());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(':') ? it.key() : ':' + it.key(), it.value());
    ExecOrThrow(q);
    return q.numRowsAffected();
}

// Invalid values, null values and empty strings all become a null QVariant. Other values, zero
// included, pass unchanged.
QVariant NullIfEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

// ---------------------------------------------------------------- transactions

// Transactions opened through the functions below, by connection name. The
// connections of the grid kit live on the user-interface thread, so this needs no lock.
static QHash<QString, bool> &TxOpen()
{
    static QHash<QString, bool> open;
    return open;
}

bool ConInTransaction(QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    // MySQL and MariaDB are asked directly, so a transaction opened outside these helpers is seen
    // too. If that query fails, the recorded state decides.
    if (db.driverName() == QLatin1String("QMYSQL") || db.driverName() == QLatin1String("QMARIADB")) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT @@in_transaction")) && q.next())
            return q.value(0).toInt() != 0;
    }
    // Other drivers rely only on the map, so a transaction begun without ConStartTransaction
    // counts as not open.
    return TxOpen().value(db.connectionName(), false);
}

static void SetTx(const QSqlDatabase &db, bool open)
{
    TxOpen().insert(db.connectionName(), open);
}

bool ConStartTransaction(QSqlDatabase db)
{
    const bool ok = db.transaction();
    if (ok)
        SetTx(db, true);
    return ok;
}

bool ConCommit(QSqlDatabase db)
{
    const bool ok = db.commit();
    if (ok)
        SetTx(db, false);
    return ok;
}

bool ConRollback(QSqlDatabase db)
{
    const bool ok = db.rollback();
    // The connection is marked closed even when the rollback fails.
    SetTx(db, false);
    return ok;
}

TTransactionResult RunInTransaction(QSqlDatabase db, const std::function<void()> &body)
{
    TTransactionResult r;
    // If a transaction is already open, the body joins it, and committing or rolling back is left
    // to whoever opened it.
    r.OwnTransaction = !ConInTransaction(db);
    if (r.OwnTransaction && !ConStartTransaction(db)) {
        r.Ok = false;
        r.Error = db.lastError().text();
        return r;
    }
    try {
        if (body)
            body();
        // A failed commit is thrown, so the catch below records it and the rollback follows.
        if (r.OwnTransaction && !ConCommit(db))
            throw EGridSaveError(db.lastError().text());
    } catch (const EGridSaveError &e) {
        r.Ok = false;
        r.Error = e.Message();
    } catch (const std::exception &e) {
        r.Ok = false;
        r.Error = QString::fromUtf8(e.what());
    }
    // Only a transaction opened here is rolled back. Exceptions of other types are not caught, so
    // they leave this function without a rollback.
    if (!r.Ok && r.OwnTransaction)
        ConRollback(db);
    return r;
}

// ---------------------------------------------------------------- numbered grids

void InitTableView(TGridModel *model, int numberCol, int stateCol, int rows)
{
    if (!model)
        return;
    // Clearing and filling happen between BeginUpdate and EndUpdate. Rows get numbers 1 to rows,
    // all Unchanged, and a count of zero or less leaves the model empty.
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r) {
        const int rec = model->AppendRecord();
        model->SetValue(rec, numberCol, r + 1);
        model->SetValue(rec, stateCol, RowState::Unchanged);
    }
    model->EndUpdate();
}

void InitTableView(TGridView *view, int numberCol, int stateCol, int rows)
{
    if (view)
        InitTableView(view->GridModel(), numberCol, stateCol, rows);
}

void InitPhaseTableView(TGridModel *model, int phaseCol, int ringCol, int rows, int stateCol)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r) {
        const int rec = model->AppendRecord();
        // Rows come in pairs per phase with ring 1 then 2: row 0 → phase 1 ring 1, row 1 → phase 1
        // ring 2, row 2 → phase 2 ring 1.
        model->SetValue(rec, phaseCol, r / 2 + 1);
        model->SetValue(rec, ringCol, r % 2 + 1);
        model->SetValue(rec, stateCol, RowState::Unchanged);
    }
    model->EndUpdate();
}

void InitPhaseTableView(TGridView *view, int phaseCol, int ringCol, int rows, int stateCol)
{
    if (view)
        InitPhaseTableView(view->GridModel(), phaseCol, ringCol, rows, stateCol);
}

void InitTableView_Without_KeyValue(TGridModel *model, int stateCol, int rows)
{
    if (!model)
        return;
    model->BeginUpdate();
    model->Clear();
    for (int r = 0; r < rows; ++r)
        model->SetValue(model->AppendRecord(), stateCol, RowState::Unchanged);
    model->EndUpdate();
}

void InitTableView_Without_KeyValue(TGridView *view, int stateCol, int rows)
{
    if (view)
        InitTableView_Without_KeyValue(view->GridModel(), stateCol, rows);
}

// ---------------------------------------------------------------- states

// Whether a record has no key as loaded in `keyCol` (the key column, or a
// column that stands for it).
static bool NoKeyIn(const TGridModel &model, int rec, int keyCol)
{
    // For the model's key column the loaded key value decides. For any other column, its text
    // does.
    return keyCol == model.KeyValueIdx() ? model.KeyValue(rec).IsEmpty() : model.Text(rec, keyCol).isEmpty();
}

QString GetStateVal(const TGridModel *model, int rec, int stateCol, int keyCol)
{
    if (!model || rec < 0 || rec >= model->RecordCount())
        return QString();
    // A record marked Deleted stays Deleted. Any other record counts as Inserted when it has no
    // key and as Modified otherwise, even if it is Unchanged. An index out of range gives an empty
    // string.
    if (model->Text(rec, stateCol) == RowState::Deleted)
        return RowState::Deleted;
    return NoKeyIn(*model, rec, keyCol) ? RowState::Inserted : RowState::Modified;
}

QString GetStateVal(const TGridView *view, int stateCol, int keyCol)
{
    if (!view)
        return QString();
    return GetStateVal(view->GridModel(), view->FocusedRecord(), stateCol, keyCol);
}

QString GetStateVal_BandedTableView(const TGridView *view, int stateCol, int keyCol)
{
    return GetStateVal(view, stateCol, keyCol);
}

QString GetStateVal_BandedTableView_By_RecIndex(const TGridView *view, int rec, int stateCol, int keyCol)
{
    return view ? GetStateVal(view->GridModel(), rec, stateCol, keyCol) : QString();
}

void DelExecute(TGridView *view, int keyCol, int stateCol)
{
    if (!view || !view->GridModel())
        return;
    // Posting the open editor first makes the decision below see its value.
    view->PostEdit();
    TGridModel *m = view->GridModel();
    const int rec = view->FocusedRecord();
    if (rec < 0)
        return;
    // The display row is taken before removal, so focus can return to the same position.
    const int row = view->DisplayOfRecord(rec);
    // A record never stored is removed outright, and focus goes to the row now at its place, or
    // the last one. A stored record is only marked Deleted for the save to delete.
    if (NoKeyIn(*m, rec, keyCol)) {
        m->RemoveRecord(rec);
        view->FocusDisplayRow(qMin(row, view->DisplayCount() - 1));
    } else {
        m->SetValue(rec, stateCol, RowState::Deleted);
    }
}

void DelNoAddExecute(TGridView *view, int stateCol)
{
    if (!view || !view->GridModel())
        return;
    view->PostEdit();
    const int rec = view->FocusedRecord();
    // Every focused record is marked Deleted, whether or not it has a key.
    if (rec >= 0)
        view->GridModel()->SetValue(rec, stateCol, RowState::Deleted);
}

// ---------------------------------------------------------------- checks

static QString KeyText(const TGridModel &m, int rec, const QList<int> &cols)
{
    QStringList parts;
    for (int c : cols)
        parts << m.Text(rec, c);
    // The unit separator keeps ("a", "bc") and ("ab", "c") apart.
    return parts.join(QChar(0x1F));
}

TGridCheckResult CheckGridRows(const TGridModel &m, const QList<int> &keyCols,
                               const QList<int> &requiredCols, int stateCol, bool dupCheck,
                               bool skipEmptyKeys)
{
    TGridCheckResult r;
    const int n = m.RecordCount();
    for (int rec = 0; rec < n; ++rec) {
        // Only records whose state counts as changed are checked, and the first problem found is
        // returned.
        if (!RowState::IsChanged(m.Text(rec, stateCol)))
            continue;
        for (int c : requiredCols) {
            if (m.Text(rec, c).isEmpty()) {
                r.Ok = false;
                r.Problem = TGridCheckResult::Required;
                r.Record = rec;
                r.Column = c;
                return r;
            }
        }
        if (!dupCheck || keyCols.isEmpty())
            continue;
        const QString key = KeyText(m, rec, keyCols);
        bool empty = true;
        for (int c : keyCols)
            empty = empty && m.Text(rec, c).isEmpty();
        if (skipEmptyKeys && empty)
            continue;
        // The key is compared with every other record, whatever its state, so an unchanged or
        // deleted record with the same key also counts as a duplicate.
        for (int other = 0; other < n; ++other) {
            if (other == rec)
                continue;
            if (KeyText(m, other, keyCols) == key) {
                r.Ok = false;
                r.Problem = TGridCheckResult::Duplicate;
                r.Record = rec;
                // A duplicate is reported at the first key column.
                r.Column = keyCols.first();
                return r;
            }
        }
    }
    return r;
}

static QString TdmText(QString TDM::*field, const char *key)
{
    // The text comes from the DM instance when it exists, and otherwise from the language table
    // under TDM.
    if (DM)
        return DM->*field;
    return siText(QStringLiteral("TDM"), QString::fromLatin1(key));
}

TRtnBoolStr ValidateEx(TGridView *view, const QList<int> &keyCols, const QList<int> &requiredCols,
                       int stateCol, bool dupCheck, const QString &requiredMsg,
                       const QString &dupMsg)
{
    TRtnBoolStr res;
    if (!view || !view->GridModel())
        return res;
    // The open editor is posted so that its value is checked. On a problem, focus moves to the
    // offending cell.
    view->PostEdit();
    const TGridCheckResult c = CheckGridRows(*view->GridModel(), keyCols, requiredCols, stateCol, dupCheck);
    if (c.Ok)
        return res;
    res.rtn = false;
    res.msg = c.Problem == TGridCheckResult::Required ? requiredMsg : dupMsg;
    view->FocusRecord(c.Record, c.Column);
    return res;
}

QList<int> RequiredColumns(const TGridModel &model)
{
    QList<int> cols;
    // Columns whose Tag is 1 are the required ones.
    for (int c = 0; c < model.ColumnCount(); ++c)
        if (model.Column(c).Tag == 1)
            cols.append(c);
    return cols;
}

TRtnBoolStr Validate(TGridView *view, int keyCol, int stateCol, bool dupCheck)
{
    if (!view || !view->GridModel())
        return TRtnBoolStr();
    // A negative keyCol means no key columns, so no duplicate check takes place.
    return ValidateEx(view, keyCol >= 0 ? QList<int>{keyCol} : QList<int>{},
                      RequiredColumns(*view->GridModel()), stateCol, dupCheck,
                      TdmText(&TDM::T_CheckRequiredField, "strCheckRequiredField"),
                      TdmText(&TDM::T_DuplicateDataMsg, "strDuplicateDataMsg"));
}

// ---------------------------------------------------------------- save protocol

TGridSaveResult SaveGridRows(const TGridModel &model, QSqlDatabase db, const TGridRowSaveProc &proc,
                             TKeylessRows keyless)
{
    TGridSaveResult r;
    const TTransactionResult tx = RunInTransaction(db, [&] {
        for (int rec = 0; rec < model.RecordCount(); ++rec) {
            const QString state = model.State(rec);
            if (!RowState::IsChanged(state))
                continue;
            const TGridRow row = model.Row(rec);
            // Inserted rows are never keyless. A keyless row is any other changed row whose key is
            // empty.
            const bool noKey = !row.IsInserted() && row.KeyValue.IsEmpty();
            const bool lenient = keyless == TKeylessRows::SkipDeletedPassModified;
            if (noKey && lenient && row.IsDeleted())
                continue; // never stored: nothing to delete
            ++r.Count;
            r.LastRecord = rec;
            r.LastKey = row.KeyValue;
            // FailedRecord is set before the checks and the procedure and cleared after them, so
            // after an error it names the row that failed. Count and LastRecord include that row
            // too.
            r.FailedRecord = rec;
            if (noKey && !(lenient && row.IsModified()))
                throw EGridSaveError(QStringLiteral("Operation aborted"));
            if (proc)
                proc(row);
            r.FailedRecord = -1;
        }
    });
    r.Ok = tx.Ok;
    r.Error = tx.Error;
    r.OwnTransaction = tx.OwnTransaction;
    return r;
}

void MergeEqualNeighbourCells(TGridView *view, int col)
{
    if (!view || !view->GridModel())
        return;
    // Records over several lines: only a column as tall as the record merges,
    // over whole records; the spans of tall cells are set again first.
    const TGridLineLayout &layout = view->LineLayout();
    const bool lines = view->HasLines();
    if (lines) {
        view->ApplyLineSpans();
        // In line mode only a column that starts on the top line and spans all lines merges, since
        // spans must cover whole records.
        if (layout.LineOf(col) != 0 || layout.LinesOf(col) != layout.Lines())
            return;
    } else {
        view->clearSpans();
    }
    const int n = layout.Lines();
    const int rows = view->DisplayCount();
    int start = 0;
    // The loop runs one past the last row so that the final run is closed. Each row is compared
    // with the start of its run, so values A, A, B give a span of two rows at 0.
    for (int row = 1; row <= rows; ++row) {
        const bool same = row < rows
            && view->GridModel()->Value(view->RecordAtDisplay(row), col)
                   == view->GridModel()->Value(view->RecordAtDisplay(start), col);
        if (same)
            continue;
        if (row - start > 1) {
            // Each record covers n view rows. With n = 2, equal records 0 and 1 span four view
            // rows from view row 0 in the column's slot.
            if (lines)
                view->setSpan(start * n, layout.SlotOf(col), (row - start) * n, 1);
            else
                view->setSpan(start, col, row - start, 1);
        }
        start = row;
    }
}

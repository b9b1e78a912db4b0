/*
 * Applies the model-side row rules of the grid kit to a view. The numbered-grid initialisers
 * forward to their model forms. The state and delete rules act on the focused record after
 * PostEdit has pushed any open cell editor into the model. Validation runs CheckGridRows on the
 * view's model and focuses the cell it reports, checking long grids on a worker while the view is
 * disabled. MergeEqualNeighbourCells sets view spans over runs of equal values in display order,
 * including records laid out over several lines.
 */
#include "core/grid/GridHelpers.h"

#include "core/grid/GridView.h"
#include "core/progress/WorkerJob.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

// ---------------------------------------------------------------- numbered grids

void InitTableView(TGridView *view, int numberCol, int stateCol, int rows)
{
    // A null view does nothing here or in the two forwarders below; otherwise the model form does
    // all the work.
    if (view)
        InitTableView(view->GridModel(), numberCol, stateCol, rows);
}

void InitPhaseTableView(TGridView *view, int phaseCol, int ringCol, int rows, int stateCol)
{
    if (view)
        InitPhaseTableView(view->GridModel(), phaseCol, ringCol, rows, stateCol);
}

void InitTableView_Without_KeyValue(TGridView *view, int stateCol, int rows)
{
    if (view)
        InitTableView_Without_KeyValue(view->GridModel(), stateCol, rows);
}

// ---------------------------------------------------------------- states

QString GetStateVal(const TGridView *view, int stateCol, int keyCol)
{
    if (!view)
        return QString();
    return GetStateVal(view->GridModel(), view->FocusedRecord(), stateCol, keyCol);
}

QString GetStateVal_BandedTableView(const TGridView *view, int stateCol, int keyCol)
{
    // Banded views use exactly the same rule as plain ones.
    return GetStateVal(view, stateCol, keyCol);
}

void DelExecute(TGridView *view, int keyCol, int stateCol)
{
    if (!view || !view->GridModel())
        return;
    // Posting first makes a value still open in the cell editor count before the record's key is
    // tested.
    view->PostEdit();
    TGridModel *m = view->GridModel();
    const int rec = view->FocusedRecord();
    if (rec < 0)
        return;
    // The display row is noted before the removal so that focus can stay at the same place
    // afterwards.
    const int row = view->DisplayOfRecord(rec);
    // A record with no key in keyCol is taken out of the model; any other record stays and becomes
    // Deleted for the save to act on.
    if (NoKeyIn(*m, rec, keyCol)) {
        m->RemoveRecord(rec);
        // qMin keeps focus on the row that took the removed one's place, or on the new last row;
        // e.g. removing row 4 of 5 leaves 4 rows and focuses row 3.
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
    if (rec >= 0)
        view->GridModel()->SetValue(rec, stateCol, RowState::Deleted);
}

// ---------------------------------------------------------------- checks

static QString TdmText(QString TDM::*field, const char *key)
{
    // The live data module's text is preferred; without one the text is looked up by key under
    // TDM.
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
    view->PostEdit();
    const TGridModel &model = *view->GridModel();
    TGridCheckResult c;
    // Up to 499 records are checked in line; from kCheckAsideRows (500) on, the check runs on a
    // worker.
    if (model.RecordCount() < kCheckAsideRows) {
        c = CheckGridRows(model, keyCols, requiredCols, stateCol, dupCheck);
    } else {
        // Many rows are checked on a worker while the window serves its events; the
        // grid takes no edit until the check ends.
        const bool enabled = view->isEnabled();
        // The enabled state was saved first, so a view that was disabled before stays disabled
        // afterwards.
        view->setEnabled(false);
        TWorkerJob job;
        job.Caption = siText(QStringLiteral("TGridController"), QStringLiteral("strSaveProgress"));
        // c is captured by reference, filled by the worker, and read only after RunWorkerJob
        // returns.
        job.Work = [&] { c = CheckGridRows(model, keyCols, requiredCols, stateCol, dupCheck); };
        RunWorkerJob(view->window(), job);
        view->setEnabled(enabled);
    }
    if (c.Ok)
        return res;
    res.rtn = false;
    // Any problem other than Required is reported with dupMsg.
    res.msg = c.Problem == TGridCheckResult::Required ? requiredMsg : dupMsg;
    view->FocusRecord(c.Record, c.Column);
    return res;
}

TRtnBoolStr Validate(TGridView *view, int keyCol, int stateCol, bool dupCheck)
{
    if (!view || !view->GridModel())
        return TRtnBoolStr();
    // A negative keyCol gives no key columns, so only the required columns are checked.
    return ValidateEx(view, keyCol >= 0 ? QList<int>{keyCol} : QList<int>{},
                      RequiredColumns(*view->GridModel()), stateCol, dupCheck,
                      TdmText(&TDM::T_CheckRequiredField, "strCheckRequiredField"),
                      TdmText(&TDM::T_DuplicateDataMsg, "strDuplicateDataMsg"));
}

void MergeEqualNeighbourCells(TGridView *view, int col)
{
    if (!view || !view->GridModel())
        return;
    view->SetEqualNeighboursMerged(col);
    // Records over several lines: only a column as tall as the record merges,
    // over whole records; the spans of tall cells are set again first.
    const TGridLineLayout &layout = view->LineLayout();
    const bool lines = view->HasLines();
    if (lines) {
        view->ApplyLineSpans();
        // Only a column that starts on the record's first line and spans all its lines merges; any
        // other column keeps just the line spans.
        if (layout.LineOf(col) != 0 || layout.LinesOf(col) != layout.Lines())
            return;
    } else {
        // Without lines every earlier span is cleared, so merges from a previous load do not
        // remain.
        view->clearSpans();
    }
    const int n = layout.Lines();
    const int rows = view->DisplayCount();
    int start = 0;
    // row runs one past the end so that the last run is closed too; start is the first display row
    // of the current run.
    for (int row = 1; row <= rows; ++row) {
        // Values are read through RecordAtDisplay, so runs follow the display order after sorting,
        // not the model order.
        const bool same = row < rows
            && view->GridModel()->Value(view->RecordAtDisplay(row), col)
                   == view->GridModel()->Value(view->RecordAtDisplay(start), col);
        if (same)
            continue;
        if (row - start > 1) {
            // Each record takes n view rows; e.g. with 2 lines, a run over display rows 3 to 5
            // spans from view row 6 over 6 rows in the column's slot.
            if (lines)
                view->setSpan(start * n, layout.SlotOf(col), (row - start) * n, 1);
            else
                view->setSpan(start, col, row - start, 1);
        }
        start = row;
    }
}

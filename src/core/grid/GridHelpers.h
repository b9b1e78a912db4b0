#pragma once
// Row-state helpers of the grid kit on a view: numbered grids, state after an
// edit, delete rules and validation that focus the offending cell, and merged
// cells. The rules themselves, the checks and the save protocol work on the model
// alone (GridSave.h, included here), so tests and tools drive them directly.
#include <QList>
#include <QString>

#include "core/grid/GridSave.h"
#include "foundation/TypeUnit.h"

class TGridView;

// ---------------------------------------------------------------- numbered grids

// The same on a view's grid (GridSave.h has the model forms and their rules).
void InitTableView(TGridView *view, int numberCol, int stateCol, int rows);
void InitPhaseTableView(TGridView *view, int phaseCol, int ringCol, int rows, int stateCol);
void InitTableView_Without_KeyValue(TGridView *view, int stateCol, int rows);

// Merges equal neighbouring cells of a column (in display order) into one cell
// spanning their rows; the spans set before on the view are cleared first.
// Call again after every load. With records over several lines, a column as
// tall as the record merges over whole records (other columns do not merge).
void MergeEqualNeighbourCells(TGridView *view, int col);

// ---------------------------------------------------------------- states

// The state of the focused record of a view after an edit ("" when none is
// focused; the rule of GetStateVal in GridSave.h).
QString GetStateVal(const TGridView *view, int stateCol, int keyCol);
QString GetStateVal_BandedTableView(const TGridView *view, int stateCol, int keyCol);

// Delete rule on the focused record: "D" when it has a key as loaded, else removed.
void DelExecute(TGridView *view, int keyCol, int stateCol);
// The focused record becomes "D" and stays, key or not.
void DelNoAddExecute(TGridView *view, int stateCol);

// ---------------------------------------------------------------- checks

// The rows from which ValidateEx checks a grid on a worker (RunWorkerJob).
inline constexpr int kCheckAsideRows = 500;
// ValidateEx: CheckGridRows (GridSave.h) on a view; focuses the offending cell. `msg` is
// requiredMsg or dupMsg.
TRtnBoolStr ValidateEx(TGridView *view, const QList<int> &keyCols, const QList<int> &requiredCols,
                       int stateCol, bool dupCheck, const QString &requiredMsg,
                       const QString &dupMsg);
// Validate: required = the Tag-1 columns, key = keyCol; texts T_CheckRequiredField
// and T_DuplicateDataMsg of the data module.
TRtnBoolStr Validate(TGridView *view, int keyCol, int stateCol, bool dupCheck);


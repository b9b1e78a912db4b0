#pragma once
// TGridController: the row-state protocol attached to one grid view. It keeps
// the row states while the operator edits, paints them into the row indicator
// (through the model), marks required columns, validates, saves every changed
// row through a procedure of the window inside ONE transaction, exports the
// grid to an XLSX file, and drives the window's add / delete / save / cancel /
// export / close / search actions. It follows the view's model: a window that
// gives the view another model keeps the protocol.
//
// Editors derive from TfrmBaseGrid (core/frames/untBaseGrid.h), which owns a controller
// and its save; a window with grids of its own uses a controller directly:
//
//     model->SetColumns({TGridColumn("USER_ID").W(100).Req(), TGridColumn("USER_NAME")});
//     model->SetPrimaryKeys({"USER_ID"});        // + hidden KeyValue and State
//     grid->SetGridModel(model);
//     FCtrl = new TGridController(grid, this);
//     FCtrl->SetSearchProc([this] { Search(); });
//     FCtrl->SetSaveProc([this](const TGridRow &row) {   // runs on the save's worker:
//         if (row.IsInserted())                          // its connection, never DM->Con()
//             ExecSqlOrThrow(FCtrl->Connection(), "INSERT ...", {{":A", row["USER_ID"]}});
//         ...
//     });
//     FCtrl->AttachActions({.Search = actSearch, .Add = actAdd, .Delete = actDel,
//                           .Save = actSave, .Export = actExport, .Close = actClose});
//
// Search():  FCtrl->BeginLoad(); model->LoadQuery(q, {"USER_ID"}); FCtrl->EndLoad();
//
// A failed save rolls the transaction back and keeps the operator's edits
// (row states intact) so that they can be corrected and saved again; a
// successful one reloads through the search and refocuses the saved row.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

#include "core/grid/GridHelpers.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "foundation/TypeUnit.h"

class QAction;

// Replacements of the controller's own view handlers (nullptr keeps its own).
using TGridCustomDrawIndicatorCell = std::function<QString(int rec)>; // indicator text of a record
using TGridEditValueChanged = std::function<void(int rec, int col)>; // state rule after an edit
using TGridCustomDrawColumnHeader = std::function<void(QPainter *, const QRect &, int col)>;

// Required-column header painter (the green mark of Tag-1 columns).
struct TcxGridHelper
{
    static void DrawKeyColumnHeader(QPainter *painter, const QRect &section)
    {
        TGridHeaderView::DrawRequiredMark(painter, section);
    }
};

class TGridController : public QObject
{
    Q_OBJECT
public:
    // The full form: column indexes given by the window (stored in the model),
    // optional replacements of the indicator text, the state rule and the header marks.
    TGridController(TGridView *view, const QList<int> &primaryKeyIdx, const QList<int> &requiredIdx, int keyValueIdx,
                    int stateIdx, QAction *actionSearch = nullptr, TGridCustomDrawIndicatorCell drawIndicator = nullptr,
                    TGridEditValueChanged editValueChanged = nullptr,
                    TGridCustomDrawColumnHeader drawColumnHeader = nullptr);
    // The short form: key columns by name (stored in the model); required columns
    // are the model's Tag-1 columns; key-as-loaded and state columns from the model.
    TGridController(TGridView *view, const QStringList &primaryKeys, QObject *parent = nullptr);
    // Everything from the model (its primary key, Tag-1 columns, hidden columns).
    explicit TGridController(TGridView *view, QObject *parent = nullptr);
    ~TGridController() override;

    TGridView *Grid() const { return FGridView; }
    TGridView *GridView() const { return FGridView; }
    TGridModel *Model() const;

    bool Edited() const;
    void SetEdited(bool edited);
    bool Searched() const { return FSearched; }
    void SetSearched(bool searched);
    // The column indexes live in the model; these read and write it.
    QList<int> PrimaryKeyIdx() const;
    void SetPrimaryKeyIdx(const QList<int> &idx);
    QList<int> RequiredIdx() const; // the Tag-1 columns
    void SetRequiredIdx(const QList<int> &idx); // marks them Tag 1
    int KeyValueIdx() const;
    void SetKeyValueIdx(int idx);
    int StateIdx() const;
    void SetStateIdx(int idx);
    int GridColumnWidth() const { return FGridColumnWidth; }
    void SetGridColumnWidth(int w) { FGridColumnWidth = w; }

    // The search that reloads the grid: an action (triggered) or a procedure.
    void SetActionSearch(QAction *action) { FActionSearch = action; }
    void SetSearchProc(std::function<void()> proc) { FSearchProc = std::move(proc); }
    void RunSearch();
    // The connection saves run on (default: the data module's Con(); on the worker
    // of a save that runs there, the worker's own connection).
    void SetConnection(std::function<QSqlDatabase()> connection) { FConnection = std::move(connection); }
    QSqlDatabase Connection() const;
    // Whether a save runs its rows on a worker with a connection of its own (the
    // default, with the data module's connection), the window going on meanwhile
    // with a progress window, taking no input; a row lock another console holds is
    // waited for there, the progress window saying so (RunSaveStatements). The save
    // procedure reads its row and values the window holds unchanged meanwhile, and
    // writes and looks up through Connection().
    void SetSaveOnWorker(bool onWorker) { FSaveOnWorker = onWorker; }
    // The window's per-row save procedure (the save action then runs Save()).
    void SetSaveProc(TGridRowSaveProc proc) { FSaveProc = std::move(proc); }
    // The check Save() runs before writing (default: Validate(dupCheck) below).
    // It returns the problem's text (the offending cell focused) or rtn true.
    void SetValidateProc(std::function<TRtnBoolStr(bool dupCheck)> proc) { FValidateProc = std::move(proc); }
    // Replaces the state rule after an edit (the edit handler of a window with
    // derived cells); nullptr restores the plain rule.
    void SetEditValueChanged(TGridEditValueChanged proc) { FEditValueChanged = std::move(proc); }

    // Loading: BeginLoad empties the grid inside an update; EndLoad marks it
    // searched and not edited.
    void BeginLoad();
    void EndLoad();

    // ---- operations ----
    int AppendRecord(); // searches first when not searched; returns the record
    void DeleteRecord(); // delete rule on the focused record
    void EditStateChange(); // state rule on the focused record
    TRtnBoolStr Validate(bool DuplicationCheck);
    // Saves every changed record through `proc` in one transaction; boxes,
    // reload and refocus as described above. True when committed.
    bool SaveToDB(const TGridRowSaveProc &proc);
    // The whole save of an editor: confirmation (T_SaveQryMsg), the check (the
    // validate procedure, else Validate(dupCheck)) with its box (the offending
    // cell focused and opened), then SaveToDB with the save procedure.
    bool Save(bool ask = true, bool dupCheck = true);
    bool Save(const TGridRowSaveProc &proc, bool ask = true, bool dupCheck = true);
    // Export: save dialog (T_SAVEDIALOG_FILTER, the dialog folder, the window caption
    // as file name), the grid written as XLSX, then OpenExcel. An export error is shown
    // in an error box. True when written.
    bool SaveToExcel();
    // Cancel: reloads (discarding the edits) when a search is set.
    void CancelEdits();

    // ---- actions ----
    struct TActions
    {
        QAction *Search = nullptr;
        QAction *Add = nullptr;
        QAction *Delete = nullptr;
        QAction *Save = nullptr;
        QAction *Cancel = nullptr;
        QAction *Export = nullptr;
        QAction *Close = nullptr;
    };
    // Connects the actions to the controller and keeps their Enabled state:
    // add once searched (or searchable), delete while rows exist, save and cancel
    // while edited, export while rows exist and nothing is edited. The search
    // action becomes the controller's search when none is set; when a search
    // procedure is set, the search action is connected to it (the window then
    // does not connect the action itself). Close closes the window that holds
    // the grid.
    void AttachActions(const TActions &actions);
    void UpdateActions();

    // Update rules (for windows that keep their own actions).
    bool OnActionEditedUpdate() const { return Edited(); }
    bool OnActionSearchedUpdate() const { return Searched(); }
    bool OnActionDeleteUpdate() const;
    bool OnActionBrowseUpdate() const;

    // Texts the controller shows (owner window of its boxes).
    QWidget *OwnerWindow() const;

public slots:
    void OnActionAddExecute() { AppendRecord(); }
    void OnActionDeleteExecute() { DeleteRecord(); }
    void OnActionExportExecute() { SaveToExcel(); }
    void OnActionCloseExecute();
    void OnActionSaveExecute() { Save(); }
    void OnActionCancelExecute() { CancelEdits(); }

signals:
    // After a committed save that passed at least one row (count) or none (0).
    void Saved(int count);
    void SaveFailed(const QString &error);
    void EditedChanged(bool edited);

private:
    void Init(TGridView *view);
    // Hooks the state rule and the action updates into the view's current model.
    void AttachModel(TGridModel *model);
    void Refocus(const TRowKey &lastKey, int notedRecord);

    QPointer<TGridView> FGridView;
    QPointer<TGridModel> FModel; // the model hooked
    bool FSearched = false;
    bool FEditedForced = false;
    bool FLastEdited = false;
    int FGridColumnWidth = 0;
    QPointer<QAction> FActionSearch;
    std::function<void()> FSearchProc;
    std::function<QSqlDatabase()> FConnection;
    bool FSaveOnWorker = true;
    TGridRowSaveProc FSaveProc;
    std::function<TRtnBoolStr(bool)> FValidateProc;
    TActions FActions;
    TGridEditValueChanged FEditValueChanged;
    TGridCustomDrawIndicatorCell FDrawIndicator;
};

// The export of a grid as the operator starts it: save dialog (AskSaveFile:
// T_SAVEDIALOG_FILTER, the caption of the grid's window as file name; the chosen
// folder is kept for the next dialog), every row of the grid written as XLSX, then OpenExcel.
// An export error is shown in an error box. True when written. Every export of the
// grid kit (controller, base grid window, pickers) goes through here.
bool SaveGridToExcel(TGridView *view);

// ---- rows another console deleted or changed since they were read (core/grid/GridSave.h)

// The question before a save writes over them: each row named by its key as loaded
// (the key columns' captions and values), under what happened to it (changed,
// deleted); `othersToSave`: No still saves the other edits, and the question says so.
QString StaleRowsQuestion(const QList<TStaleRow> &rows, bool othersToSave);
// Asks it once over every row found: Yes adds them to those written over, No to those
// left out; the found list is emptied. True on Yes.
bool AskStaleRows(QWidget *owner, TStaleRows &rows, bool othersToSave);
// The text of a failed save of `model`'s rows for its failure box: a key stored
// already (another console's row) named first in the operator's words, the row as the
// grid shows it (its key's captions and values, or the columns that name it in the
// question above), the server's own text below; else the save's error.
QString SaveFailureText(const TGridModel &model, const TGridSaveResult &result);
// Whether the model holds changed records besides those found or left out.
bool HasOtherChanges(const TGridModel &model, const TStaleRows &rows);
// The records of `model` left out, as they are now (edits, state, key and values as
// read), and the record each stood at.
struct TLeftOutRecords
{
    TGridModel::TRecords Records;
    QList<int> At;
    bool isEmpty() const { return Records.isEmpty(); }
};
TLeftOutRecords LeftOutRecords(const TGridModel &model, const TStaleRows &rows);
// Puts records left out back into the reloaded model, each over the record of its key
// as loaded; one whose key is loaded no more (another console deleted it) over the
// record it stood at where that holds no key as loaded (the empty place of a grid of
// numbered records), or else at the end; so that they stay edited and unsaved.
void RestoreLeftOut(TGridModel *model, const TLeftOutRecords &records);
// The box after a commit that left rows out: the other edits were saved, those rows
// stay edited (never the "saved" box). Shown only when the save wrote something: a
// commit that left out every row it had says nothing.
void ShowLeftOutSaved(QWidget *owner);

// A statement that waited longer than the session's lock wait for a row another
// connection holds locked (MariaDB's ER_LOCK_WAIT_TIMEOUT): RunSaveStatements runs
// the save again, whole, until the lock is let go or the save is cancelled.
bool IsLockWait(const QSqlError &error);
// Runs the statements of a save of `owner`'s window: `run` runs the save once, in a
// transaction of its own on the connection it is given, and returns the error that
// ended it (none when it was committed). `onWorker` (with the data module): on a
// worker with a connection of its own (TGridController::Connection() is that one
// there), the window going on behind a progress window and taking no input until
// the statements have ended (RunWorkerConnectionJob); `run` reads only values then
// (models held as they are, what the window took before) and makes its look-ups on
// the connection it is given. On MariaDB a run that waited for a row lock another
// console holds (a second at a time) is made again, the progress window saying "다른
// 콘솔이 저장하는 중입니다", until the lock is let go or the operator cancels (that
// run's lock wait then ends the save, nothing written): a lock wait is never a lost
// connection. Otherwise in line on `inLine`. False, with the failure to open in
// *openError, when the worker's connection could not be opened: nothing ran.
bool RunSaveStatements(QWidget *owner, bool onWorker, QSqlDatabase inLine,
                       const std::function<QSqlError(QSqlDatabase db)> &run, QSqlError *openError);
// The result (a save's: Ok, Error, DbError, ConnectionLost) of a save whose worker's
// connection could not be opened: nothing ran, the connection is lost.
template <class TResult> TResult OpenFailure(const QSqlError &error)
{
    TResult r;
    r.Ok = false;
    r.Error = error.text();
    r.DbError = error;
    r.ConnectionLost = true;
    return r;
}

// A save of a window that writes the rows of its grids itself (SaveGridRows inside
// `body`, run in one transaction on the connection it is given, on a worker as
// RunSaveStatements runs it): the rows of `models` another console deleted or
// changed since they were read are asked about once, and the save runs again with
// the answer. `others`: the window writes more than these rows, so No still saves.
// Cancelled: No with nothing else to save (nothing written), or the window was
// closed while the save ran (it goes and says nothing more).
struct TGridsSaveResult
{
    TTransactionResult Tx;
    bool Cancelled = false;
    // The records left out (No), per model, to put back after the window's reload.
    QList<QPair<TGridModel *, TLeftOutRecords>> Kept;
};
TGridsSaveResult RunGridsSave(QWidget *owner, const QList<TGridModel *> &models, bool others,
                              const std::function<void(QSqlDatabase db)> &body);
// The same where whether No still saves something is known only from the run that
// found the rows (`others` asked after it: a copy to several targets, one of them
// touched there, still copies to the others).
TGridsSaveResult RunGridsSave(QWidget *owner, const QList<TGridModel *> &models, const std::function<bool()> &others,
                              const std::function<void(QSqlDatabase db)> &body);
// After the window's reload: the records left out back in their grids, edited.
void RestoreKept(const TGridsSaveResult &result);

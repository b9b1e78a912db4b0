#include "core/GridControllerUnit.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <atomic>
#include <memory>

#include "core/FileDialogService.h"
#include "core/GridBounds.h"
#include "core/GridExport.h"
#include "core/LookupUnit.h"
#include "core/Quorval.h"
#include "core/siLang.h"
#include "core/WaitCursor.h"
#include "core/WorkerJob.h"
#include "core/untDM.h"

namespace {

QString Tdm(QString TDM::*field, const char *key)
{
    if (DM)
        return DM->*field;
    return siText(QStringLiteral("TDM"), QString::fromLatin1(key));
}

QString AppTitle()
{
    if (DM && !DM->G_APP_TITLE.isEmpty())
        return DM->G_APP_TITLE;
    return siText(QStringLiteral("TDM"), QStringLiteral("strAPP_TITLE"));
}

// Each workbook written, stopped or failed, and the thread that wrote it: off
// unless asked for (QT_LOGGING_RULES="console.workbook.info=true").
Q_LOGGING_CATEGORY(lcWorkbookWrite, "console.workbook", QtWarningMsg)

// Set on a grid while its export runs: a second one waits for the first to end.
const char *const kExportRunning = "exportRunning";

enum class TAsideWrite { Written, Cancelled, Failed };

// The table a grid shows, taken on this thread a slice at a time: between slices
// (every 20 ms) the thread serves its events but the operator's input, which waits
// (the grid is not edited nor the export started again meanwhile). False when the
// grid's rows changed meanwhile (a search, a reload) or the grid went away: no table.
bool TakeGridTable(TGridView *view, bool shownOnly, TXlsxTable *table)
{
    QPointer<TGridView> alive = view;
    QPointer<TGridModel> model = view->GridModel();
    bool changed = false;
    QObject watch;
    if (model) {
        const auto mark = [&changed] { changed = true; };
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, &watch, mark);
    }
    QElapsedTimer slice;
    slice.start();
    *table = GridToTable(view, shownOnly, [&](qint64) {
        if (slice.elapsed() >= 20) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
        return !changed && alive && model && alive->GridModel() == model;
    });
    return !changed && alive && model && alive->GridModel() == model;
}

// Writes the table on a worker while this thread goes on serving its events (the
// monitoring, the map, the window's painting). A progress window over `owner` with
// the rows written and Cancel shows when the write lasts more than a moment, so a
// small grid's export shows none. The workbook is written beside the target and
// put in its place only whole: a write that fails or is cancelled leaves no file
// and an existing target as it was (*error holds the reason of a failure). The
// table's texts are freed on the worker: freeing a day of rows takes longer than a
// window may stay frozen.
TAsideWrite WriteTableAside(QWidget *owner, const QString &file, std::shared_ptr<TXlsxTable> table, QString *error)
{
    const qint64 total = table->Rows.size();
    std::atomic<qint64> rows{0};
    std::atomic<bool> stop{false};
    bool written = false;
    QString why;
    const auto text = [&rows] {
        return siText(QStringLiteral("TDM"), QStringLiteral("strExportWriting")).arg(rows.load());
    };
    TWorkerJob job;
    job.Caption = text();
    job.Work = [&, table] {
        const TXlsxTable t = std::move(*table);
        written = WriteXlsxTable(file, t, &why, QString(), [&](qint64 n) {
            rows = n;
            return !stop.load();
        });
        qCInfo(lcWorkbookWrite).noquote() << (written ? "written" : why.isEmpty() ? "stopped" : "not written")
                                          << file << "-" << t.Rows.size() << "rows";
    };
    job.Percent = [&] { return total > 0 ? int(rows.load() * 100 / total) : -1; };
    job.Text = text;
    job.Cancel = [&stop] { stop = true; };
    RunWorkerJob(owner, job);
    if (written)
        return TAsideWrite::Written;
    // Stopped by the operator: nothing was written and there is no reason to show.
    if (why.isEmpty())
        return TAsideWrite::Cancelled;
    if (error)
        *error = why;
    return TAsideWrite::Failed;
}

} // namespace

TGridController::TGridController(TGridView *view, const QList<int> &primaryKeyIdx,
                                 const QList<int> &requiredIdx, int keyValueIdx, int stateIdx,
                                 QAction *actionSearch, TGridCustomDrawIndicatorCell drawIndicator,
                                 TGridEditValueChanged editValueChanged,
                                 TGridCustomDrawColumnHeader drawColumnHeader)
    : QObject(view)
    , FActionSearch(actionSearch)
    , FEditValueChanged(std::move(editValueChanged))
    , FDrawIndicator(std::move(drawIndicator))
{
    Init(view);
    if (TGridModel *m = Model()) {
        m->SetKeyValueIdx(keyValueIdx);
        m->SetStateIdx(stateIdx);
        m->SetPrimaryKeyIdx(primaryKeyIdx);
    }
    SetRequiredIdx(requiredIdx);
    if (view && drawColumnHeader)
        view->Header()->CustomDraw = std::move(drawColumnHeader);
}

TGridController::TGridController(TGridView *view, const QStringList &primaryKeys, QObject *parent)
    : QObject(parent ? parent : view)
{
    Init(view);
    if (TGridModel *m = Model())
        m->SetPrimaryKeys(primaryKeys);
}

TGridController::TGridController(TGridView *view, QObject *parent) : QObject(parent ? parent : view)
{
    Init(view);
}

TGridController::~TGridController()
{
    if (FModel) {
        FModel->EditHook = nullptr;
        FModel->IndicatorText = nullptr;
    }
}

void TGridController::Init(TGridView *view)
{
    FGridView = view;
    if (!view)
        return;
    connect(view, &TGridView::GridModelChanged, this, &TGridController::AttachModel);
    AttachModel(view->GridModel());
}

void TGridController::AttachModel(TGridModel *m)
{
    if (FModel == m)
        return;
    if (FModel) {
        FModel->EditHook = nullptr;
        FModel->IndicatorText = nullptr;
        disconnect(FModel, nullptr, this, nullptr);
    }
    FModel = m;
    if (m) {
        m->EditHook = [this](int rec, int col) {
            if (FEditValueChanged)
                FEditValueChanged(rec, col);
            else if (FModel)
                FModel->EditStateChange(rec);
        };
        if (FDrawIndicator)
            m->IndicatorText = FDrawIndicator;
        auto update = [this] { UpdateActions(); };
        connect(m, &TGridModel::StateChanged, this, update);
        connect(m, &TGridModel::RecordsChanged, this, update);
        connect(m, &QAbstractItemModel::modelReset, this, update);
        connect(m, &QAbstractItemModel::rowsInserted, this, update);
        connect(m, &QAbstractItemModel::rowsRemoved, this, update);
    }
    UpdateActions();
}

TGridModel *TGridController::Model() const
{
    return FGridView ? FGridView->GridModel() : nullptr;
}

bool TGridController::Edited() const
{
    if (FEditedForced)
        return true;
    const TGridModel *m = Model();
    return m && m->HasChanges();
}

void TGridController::SetEdited(bool edited)
{
    FEditedForced = edited;
    UpdateActions();
}

void TGridController::SetSearched(bool searched)
{
    FSearched = searched;
    UpdateActions();
}

QList<int> TGridController::PrimaryKeyIdx() const
{
    const TGridModel *m = Model();
    return m ? m->PrimaryKeyIdx() : QList<int>{};
}

void TGridController::SetPrimaryKeyIdx(const QList<int> &idx)
{
    if (TGridModel *m = Model())
        m->SetPrimaryKeyIdx(idx);
}

QList<int> TGridController::RequiredIdx() const
{
    const TGridModel *m = Model();
    return m ? RequiredColumns(*m) : QList<int>{};
}

void TGridController::SetRequiredIdx(const QList<int> &idx)
{
    if (TGridModel *m = Model()) {
        for (int c : idx)
            if (c >= 0 && c < m->ColumnCount())
                m->ColumnRef(c).Tag = 1;
        if (FGridView)
            FGridView->Header()->viewport()->update();
    }
}

int TGridController::KeyValueIdx() const
{
    const TGridModel *m = Model();
    return m ? m->KeyValueIdx() : -1;
}

void TGridController::SetKeyValueIdx(int idx)
{
    if (TGridModel *m = Model())
        m->SetKeyValueIdx(idx);
}

int TGridController::StateIdx() const
{
    const TGridModel *m = Model();
    return m ? m->StateIdx() : -1;
}

void TGridController::SetStateIdx(int idx)
{
    if (TGridModel *m = Model())
        m->SetStateIdx(idx);
}

void TGridController::RunSearch()
{
    if (FActionSearch)
        FActionSearch->trigger();
    else if (FSearchProc)
        FSearchProc();
}

QSqlDatabase TGridController::Connection() const
{
    if (FConnection)
        return FConnection();
    return DM ? DM->Con() : QSqlDatabase();
}

void TGridController::BeginLoad()
{
    if (TGridModel *m = Model()) {
        m->BeginUpdate();
        m->Clear();
    }
}

void TGridController::EndLoad()
{
    if (TGridModel *m = Model())
        m->EndUpdate();
    FSearched = true;
    FEditedForced = false;
    UpdateActions();
}

int TGridController::AppendRecord()
{
    if (!FSearched && (FActionSearch || FSearchProc))
        RunSearch();
    TGridModel *m = Model();
    if (!m || !FGridView)
        return -1;
    FGridView->PostEdit();
    const int rec = m->AppendRecord();
    FGridView->FocusRecord(rec);
    UpdateActions();
    return rec;
}

void TGridController::DeleteRecord()
{
    if (!FGridView)
        return;
    DelExecute(FGridView, KeyValueIdx(), StateIdx());
    UpdateActions();
}

void TGridController::EditStateChange()
{
    if (TGridModel *m = Model(); m && FGridView)
        m->EditStateChange(FGridView->FocusedRecord());
}

TRtnBoolStr TGridController::Validate(bool DuplicationCheck)
{
    return ValidateEx(FGridView, PrimaryKeyIdx(), RequiredIdx(), StateIdx(), DuplicationCheck,
                      Tdm(&TDM::T_CheckRequiredField, "strCheckRequiredField"),
                      Tdm(&TDM::T_DuplicateDataMsg, "strDuplicateDataMsg"));
}

QWidget *TGridController::OwnerWindow() const
{
    return FGridView ? FGridView->window() : nullptr;
}

void TGridController::Refocus(const TRowKey &lastKey, int notedRow)
{
    TGridModel *m = Model();
    if (!m || !FGridView || FGridView->DisplayCount() == 0)
        return;
    TWaitCursor wait;
    int rec = m->FindKeyValue(lastKey);
    if (rec >= 0 && FGridView->DisplayOfRecord(rec) >= 0) {
        FGridView->FocusRecord(rec);
        return;
    }
    const int n = FGridView->DisplayCount();
    FGridView->FocusDisplayRow(notedRow >= 0 && notedRow < n ? notedRow : n - 1);
}

bool TGridController::SaveToDB(const TGridRowSaveProc &proc)
{
    TGridModel *m = Model();
    if (!m || !FGridView)
        return false;
    if (!proc) {
        qWarning("TGridController::SaveToDB: no save procedure");
        return false;
    }
    FGridView->PostEdit();
    TGridSaveResult r;
    {
        TWaitCursor wait;
        r = SaveGridRows(*m, Connection(), proc);
    }
    if (!r.Ok) {
        // Nothing reloads: the edits and row states stay in the grid, the
        // record that failed is focused. Only a commit whose outcome is unknown
        // reloads, when the operator asks for it.
        bool reload = false;
        if (DM)
            reload = DM->ShowSaveFailure(OwnerWindow(), r.Error, r.DbError, r.OutcomeUnknown);
        else
            ShowMsgDlg(OwnerWindow(), AppTitle(), Tdm(&TDM::T_SaveFailMsg, "strSaveFailMsg"),
                       Tdm(&TDM::T_SaveFailCaption, "strSaveFailCaption"), r.Error, mkError);
        if (reload && (FActionSearch || FSearchProc)) {
            FEditedForced = false;
            RunSearch();
        } else if (r.FailedRecord >= 0) {
            FGridView->FocusRecord(r.FailedRecord);
        }
        emit SaveFailed(r.Error);
        return false;
    }
    const int notedRow = FGridView->DisplayOfRecord(FGridView->FocusedRecord());
    if (r.Count > 0)
        ShowMsgDlg(OwnerWindow(), AppTitle(), Tdm(&TDM::T_SaveSuccessMsg, "strSaveSuccessMsg"),
                   Tdm(&TDM::T_SaveSuccessCaption, "strSaveSuccessCaption"), QString(),
                   mkInformation);
    if (FActionSearch || FSearchProc) {
        RunSearch();
    } else {
        const QList<int> keys = m->PrimaryKeyIdx();
        m->AcceptChanges(keys.mid(0, 1));
    }
    FEditedForced = false;
    Refocus(r.LastKey, notedRow);
    UpdateActions();
    emit Saved(r.Count);
    return true;
}

bool TGridController::Save(bool ask, bool dupCheck)
{
    return Save(FSaveProc, ask, dupCheck);
}

bool TGridController::Save(const TGridRowSaveProc &proc, bool ask, bool dupCheck)
{
    if (!FGridView || !Model())
        return false;
    FGridView->PostEdit();
    if (ask) {
        const int answer = ShowMsgDlg(OwnerWindow(), AppTitle(),
                                      Tdm(&TDM::T_SaveQryMsg, "strSaveQryMsg"),
                                      Tdm(&TDM::T_SaveQryCaption, "strSaveQryCaption"), QString(),
                                      mkQuestion);
        if (answer != mrYes)
            return false;
    }
    const TRtnBoolStr v = FValidateProc ? FValidateProc(dupCheck) : Validate(dupCheck);
    if (!v.rtn) {
        ShowMsgDlg(OwnerWindow(), AppTitle(), v.msg,
                   Tdm(&TDM::T_ValidationCaption, "strValidationCaption"), QString(), mkError);
        FGridView->OpenFocusedEditor();
        return false;
    }
    // A value set past its column's range (by code, an import or a paste) is
    // refused here as the cell editor refuses it typed: nothing is written.
    const auto captionOf = [this](int col) { return FGridView->ColumnCaption(col); };
    if (const TBoundBreach b = FirstBoundBreach(*Model(), captionOf); b.Record >= 0) {
        ShowMsgDlg(OwnerWindow(), AppTitle(), b.Text, QString(), QString(), mkError);
        FGridView->FocusRecord(b.Record, b.Column);
        return false;
    }
    return SaveToDB(proc);
}

bool TGridController::SaveToExcel()
{
    return SaveGridToExcel(FGridView);
}

bool SaveGridToExcel(TGridView *view)
{
    if (!view || view->property(kExportRunning).toBool())
        return false;
    view->PostEdit();
    QPointer<QWidget> win = view->window();
    const QString caption = win ? win->windowTitle() : QString();
    // A window with several grids names each grid's workbook itself: the grid's
    // property "ExportFileName", when it holds a text, is the proposed name.
    const QString own = view->property("ExportFileName").toString();
    const QString filter = Tdm(&TDM::T_SAVEDIALOG_FILTER, "strSAVEDIALOG_FILTER");
    const QString file = AskSaveFile(win, caption, RemoveInvalidFileChars(own.isEmpty() ? caption : own),
                                     filter, QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    QString error;
    TAsideWrite outcome;
    {
        // The rows as the grid shows them now (a grid whose filter the operator
        // chooses: the rows it lets through); later changes of the grid do not
        // reach the workbook.
        // One export of a grid at a time: the window serves its events meanwhile.
        QPointer<TGridView> running = view;
        view->setProperty(kExportRunning, true);
        auto table = std::make_shared<TXlsxTable>();
        if (TakeGridTable(view, view->property("ExportShownOnly").toBool(), table.get())) {
            outcome = WriteTableAside(win, file, std::move(table), &error);
        } else {
            outcome = TAsideWrite::Failed;
            error = siText(QStringLiteral("TDM"), QStringLiteral("strExportGridChanged"));
        }
        if (running)
            running->setProperty(kExportRunning, QVariant());
    }
    if (outcome == TAsideWrite::Cancelled) {
        ShowMsgDlg(win, AppTitle(), siText(QStringLiteral("TDM"), QStringLiteral("strExportCancelled")), QString(),
                   QString(), mkInformation);
        return false;
    }
    if (outcome == TAsideWrite::Failed) {
        ShowMsgDlg(win, AppTitle(), Tdm(&TDM::T_SaveFailMsg, "strSaveFailMsg"),
                   Tdm(&TDM::T_SaveFailCaption, "strSaveFailCaption"), error, mkError);
        return false;
    }
    OpenExcel(nullptr, file, DM ? DM->G_EXCEL_PATH : QString(),
              Tdm(&TDM::T_FileOpenMsg, "strFileOpenMsg"),
              Tdm(&TDM::T_FileOpenCaption, "strFileOpenCaption"));
    return true;
}

void TGridController::CancelEdits()
{
    if (FGridView)
        FGridView->PostEdit();
    FEditedForced = false;
    RunSearch();
    UpdateActions();
}

void TGridController::OnActionCloseExecute()
{
    if (QWidget *w = OwnerWindow())
        w->close();
}

bool TGridController::OnActionDeleteUpdate() const
{
    return FGridView && FGridView->DisplayCount() > 0;
}

bool TGridController::OnActionBrowseUpdate() const
{
    return FGridView && FGridView->DisplayCount() > 0 && !Edited();
}

void TGridController::AttachActions(const TActions &a)
{
    FActions = a;
    if (a.Search && !FActionSearch && !FSearchProc)
        FActionSearch = a.Search;
    if (a.Add)
        connect(a.Add, &QAction::triggered, this, &TGridController::OnActionAddExecute);
    if (a.Delete)
        connect(a.Delete, &QAction::triggered, this, &TGridController::OnActionDeleteExecute);
    if (a.Save)
        connect(a.Save, &QAction::triggered, this, &TGridController::OnActionSaveExecute);
    if (a.Cancel)
        connect(a.Cancel, &QAction::triggered, this, &TGridController::OnActionCancelExecute);
    if (a.Export)
        connect(a.Export, &QAction::triggered, this, &TGridController::OnActionExportExecute);
    if (a.Close)
        connect(a.Close, &QAction::triggered, this, &TGridController::OnActionCloseExecute);
    if (a.Search && FSearchProc && FActionSearch != a.Search)
        connect(a.Search, &QAction::triggered, this, [this] { FSearchProc(); });
    UpdateActions();
}

void TGridController::UpdateActions()
{
    const bool edited = Edited();
    if (FActions.Add)
        FActions.Add->setEnabled(FSearched || FActionSearch || FSearchProc);
    if (FActions.Delete)
        FActions.Delete->setEnabled(OnActionDeleteUpdate());
    if (FActions.Save)
        FActions.Save->setEnabled(edited);
    if (FActions.Cancel)
        FActions.Cancel->setEnabled(edited);
    if (FActions.Export)
        FActions.Export->setEnabled(OnActionBrowseUpdate());
    if (edited != FLastEdited) {
        FLastEdited = edited;
        emit EditedChanged(edited);
    }
}

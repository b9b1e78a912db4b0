#include "core/grid/GridControllerUnit.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <atomic>

#include "core/services/FileDialogService.h"
#include "core/grid/GridBounds.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"

namespace {

QString Tdm(QString TDM::*field, const char *key)
{
    if (DM)
        return DM->*field;
    return siText(QStringLiteral("TDM"), QString::fromLatin1(key));
}

// The key of a record as the operator reads it: each key column's caption and
// shown value ("교차로번호 2, 방향 동").
QString KeyNamed(const TGridModel &m, int rec)
{
    QStringList parts;
    QList<int> keys = m.PrimaryKeyIdx();
    std::sort(keys.begin(), keys.end()); // in the order of the grid's columns
    for (const int col : keys) {
        const TGridColumn &c = m.Column(col);
        const QVariant value = m.Value(rec, col);
        const QString shown = c.Items.isEmpty() ? value.toString() : TGridModel::ItemText(c, value);
        const QString caption = m.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        parts << QStringLiteral("%1 %2").arg(caption, shown);
    }
    return parts.join(QStringLiteral(", "));
}

QString AppTitle()
{
    if (DM && !DM->G_APP_TITLE.isEmpty())
        return DM->G_APP_TITLE;
    return siText(QStringLiteral("TDM"), QStringLiteral("strAPP_TITLE"));
}

} // namespace

TGridController::TGridController(TGridView *view, const QList<int> &primaryKeyIdx, const QList<int> &requiredIdx,
                                 int keyValueIdx, int stateIdx, QAction *actionSearch,
                                 TGridCustomDrawIndicatorCell drawIndicator, TGridEditValueChanged editValueChanged,
                                 TGridCustomDrawColumnHeader drawColumnHeader)
    : QObject(view), FActionSearch(actionSearch), FEditValueChanged(std::move(editValueChanged)),
      FDrawIndicator(std::move(drawIndicator))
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

namespace {

// The connection of the save that runs on this thread's worker (RunSaveStatements).
thread_local QSqlDatabase *tSaveConnection = nullptr;

} // namespace

bool IsLockWait(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("1205");
}

bool RunSaveStatements(QWidget *owner, bool onWorker, QSqlDatabase inLine,
                       const std::function<QSqlError(QSqlDatabase db)> &run, QSqlError *openError)
{
    if (!onWorker || !DM) {
        TWaitCursor wait;
        run(inLine);
        return true;
    }
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    const bool mariaDb = factory.DBType() == dtMariaDB;
    const QString table = QStringLiteral("TGridController");
    std::atomic<bool> waiting{false}, cancelled{false};
    QSqlError last, opening;
    const bool opened = RunWorkerConnectionJob(
        owner, siText(table, QStringLiteral("strSaveProgress")), factory, QStringLiteral("TGridSave"),
        [&](QSqlDatabase db) {
            tSaveConnection = &db;
            const auto back = qScopeGuard([] { tSaveConnection = nullptr; });
            QSqlQuery session(db);
            if (mariaDb)
                session.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            for (;;) {
                last = run(db);
                if (!mariaDb || !IsLockWait(last) || cancelled)
                    break;
                waiting = true;
            }
            if (mariaDb)
                session.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        },
        &opening, [&] { return waiting ? siText(table, QStringLiteral("strOtherConsoleSaving")) : QString(); },
        [&] { cancelled = true; });
    if (!opened)
        last = opening;
    // the database unreachable from the worker is so for the window's connection too
    if (!opened || IsConnectionLost(last, true))
        DM->WorkerFoundConnectionLost(last);
    if (openError)
        *openError = opened ? QSqlError() : opening;
    return opened;
}

namespace {

// The rows of a grid save (RunSaveStatements). The questions about rows another
// console touched are asked by the caller, between runs, on the window's thread.
TGridSaveResult GridSave(QWidget *owner, bool onWorker, QSqlDatabase inLine, const TGridModel &model,
                         const TGridRowSaveProc &proc, TStaleRows *stale)
{
    TGridSaveResult r;
    QSqlError openError;
    const bool opened = RunSaveStatements(
        owner, onWorker, inLine,
        [&](QSqlDatabase db) {
            const TStaleRowsScope scope(stale);
            stale->Found.clear(); // (a run is made again whole)
            r = SaveGridRows(model, db, proc);
            return r.DbError;
        },
        &openError);
    if (!opened)
        r = OpenFailure<TGridSaveResult>(openError);
    return r;
}

} // namespace

QSqlDatabase TGridController::Connection() const
{
    if (tSaveConnection)
        return *tSaveConnection;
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
    m->SetState(rec, RowState::Inserted); // a row to save, blank or not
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

namespace {
QString StaleText(const char *key)
{
    return siText(QStringLiteral("TGridSave"), QString::fromLatin1(key));
}

// A value of a column as the grid shows it: a listed value by its text, a number in
// the column's format, a time as the operator reads it.
QString ShownValue(const TGridModel *m, int col, const QVariant &v)
{
    const TGridColumn &c = m->Column(col);
    if (!c.Items.isEmpty())
        return TGridModel::ItemText(c, v);
    if (!c.DisplayFormat.isEmpty())
        return FormatGridNumber(c.DisplayFormat, v).trimmed();
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return v.toString().trimmed();
    }
}

// The caption the operator reads over a column; empty where it shows none of its
// own (no caption, or the column's name).
QString ReadableCaption(const TGridModel *m, int col)
{
    const QString caption = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
    return caption.compare(m->Column(col).Name, Qt::CaseInsensitive) == 0 ? QString() : caption;
}

// The columns a row is named by: the key's columns that carry a caption, else the
// first shown columns that do (as many as the key has, two at least).
QList<int> NamingColumns(const TGridModel *m)
{
    QList<int> keys = m->PrimaryKeyIdx();
    std::sort(keys.begin(), keys.end());
    QList<int> cols;
    for (int col : keys) {
        // (a column under a band of its own caption stands alone as well)
        const QString caption = ReadableCaption(m, col), band = m->Column(col).Band.simplified();
        if (!caption.isEmpty() && (band.isEmpty() || band == caption) && !m->Column(col).Password)
            cols << col;
    }
    if (!cols.isEmpty())
        return cols;
    // (the key's columns in bands: as many shown columns as the key has, two at least)
    for (int col = 0; col < m->ColumnCount(); ++col)
        if (m->Column(col).Visible && !m->Column(col).Password && !ReadableCaption(m, col).isEmpty()
            && col != m->KeyValueIdx() && col != m->StateIdx())
            cols << col;
    // (a band taken whole: its start and its end both named)
    qsizetype n = qMin(cols.size(), qsizetype(qMax(2, int(keys.size()))));
    while (n > 0 && n < cols.size() && !m->Column(cols.at(n - 1)).Band.isEmpty()
           && m->Column(cols.at(n)).Band == m->Column(cols.at(n - 1)).Band)
        ++n;
    return cols.mid(0, n);
}

// Columns named with their values, "caption value" each, a run of columns of one band
// opened by the band's caption as the grid's header shows it over them ("시작시간
// 시간 7, 분 30, 종료시간 시간 9, 분 0").
QString CaptionedValues(const TGridModel *m, const QList<QPair<int, QVariant>> &cells)
{
    QStringList parts;
    QString band;
    for (const auto &[col, value] : cells) {
        const QString caption = ReadableCaption(m, col);
        const QString shown = ShownValue(m, col, value);
        if (shown.isEmpty() && !parts.isEmpty())
            continue; // (a cell that shows nothing, a row not stored when read, names nothing)
        const QString own = m->Column(col).Band.simplified();
        QString part = caption.isEmpty() ? shown : QStringLiteral("%1 %2").arg(caption, shown);
        if (!own.isEmpty() && own != band && own != caption)
            part = own + QLatin1Char(' ') + part;
        band = own;
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// A row named as the operator reads it: the captions and values shown of its naming
// columns as this console read them (as the grid shows them when it read none), its
// place in the grid where no column carries a caption. A renumbered row adds the
// number it stands under now, by the captions of its key's columns where each part
// has one.
QString StaleRowName(const TStaleRow &r)
{
    const TGridModel *m = r.Model;
    if (!r.Name.isEmpty())
        return r.Name; // a row of a set, named by its set
    if (!m)
        return r.Key.Text();
    const QVariantList read = m->LoadedValues(r.Record);
    QList<QPair<int, QVariant>> cells;
    for (int col : NamingColumns(m))
        cells << qMakePair(col, col < read.size() ? read.at(col) : m->Value(r.Record, col));
    QString name = cells.isEmpty() ? StaleText("strStaleRow").arg(r.Record + 1) : CaptionedValues(m, cells);
    if (r.Kind != TStaleKind::Renumbered || r.NewKey.IsEmpty())
        return name;
    QList<int> keys = m->PrimaryKeyIdx();
    std::sort(keys.begin(), keys.end());
    QList<QPair<int, QVariant>> now;
    QStringList bare;
    for (int i = 0; i < r.NewKey.Size(); ++i) {
        // a part by its column where the key's columns stand for its parts
        const int col = keys.size() == r.NewKey.Size() ? keys.at(i) : -1;
        const QString caption = col >= 0 ? ReadableCaption(m, col) : QString();
        if (col >= 0 && !caption.isEmpty())
            now << qMakePair(col, r.NewKey.Part(i));
        else if (r.NewKey.Part(i).toString() != r.Key.Part(i).toString())
            bare << (col >= 0 ? ShownValue(m, col, r.NewKey.Part(i)) : r.NewKey.Part(i).toString().trimmed());
    }
    QStringList shown;
    if (!now.isEmpty())
        shown << CaptionedValues(m, now);
    return QStringLiteral("%1 → %2").arg(name, (shown + bare).join(QStringLiteral(", ")));
}
} // namespace

QString SaveFailureText(const TGridModel &model, const TGridSaveResult &result)
{
    const int rec = result.FailedRecord;
    if (!IsDuplicateKey(result.DbError) || rec < 0 || rec >= model.RecordCount())
        return result.Error;
    QString row = KeyNamed(model, rec);
    if (row.isEmpty()) {
        // no key of its own in the grid: the columns the question names it by, as shown now
        QList<QPair<int, QVariant>> cells;
        for (int col : NamingColumns(&model))
            cells << qMakePair(col, model.Value(rec, col));
        row = CaptionedValues(&model, cells);
    }
    return QStringLiteral("%1 %2\n%3").arg(Tdm(&TDM::T_DuplicateDataMsg, "strDuplicateDataMsg"), row, result.Error);
}

QString StaleRowsQuestion(const QList<TStaleRow> &rows, bool othersToSave)
{
    // at most twenty rows a section: the box keeps its buttons on the screen
    constexpr int kMost = 20;
    QStringList lines;
    const auto section = [&](TStaleKind kind, const char *head) {
        QStringList names;
        for (const TStaleRow &r : rows)
            if (r.Kind == kind)
                names << StaleRowName(r);
        if (names.isEmpty())
            return;
        lines << StaleText(head);
        lines << names.mid(0, kMost);
        if (names.size() > kMost)
            lines << StaleText("strStaleMore").arg(names.size() - kMost);
    };
    section(TStaleKind::Changed, "strStaleChanged");
    section(TStaleKind::Deleted, "strStaleDeleted");
    section(TStaleKind::Renumbered, "strStaleRenumbered");
    section(TStaleKind::Added, "strStaleAdded");
    lines << StaleText("strStaleOverwrite");
    lines << StaleText(othersToSave ? "strStaleNoSavesOthers" : "strStaleNoKeeps");
    return lines.join(QLatin1Char('\n'));
}

bool AskStaleRows(QWidget *owner, TStaleRows &rows, bool othersToSave)
{
    const bool yes = ShowMsgDlg(owner, AppTitle(), StaleRowsQuestion(rows.Found, othersToSave),
                                Tdm(&TDM::T_DialogCaption, "strDialogCaption"), QString(), mkQuestion)
        == mrYes;
    (yes ? rows.Overwrite : rows.LeftOut) << rows.Found;
    rows.Found.clear();
    return yes;
}

bool HasOtherChanges(const TGridModel &model, const TStaleRows &rows)
{
    for (int rec = 0; rec < model.RecordCount(); ++rec)
        if (RowState::IsChanged(model.State(rec)) && !TStaleRows::Holds(rows.Found, &model, rec)
            && !TStaleRows::Holds(rows.LeftOut, &model, rec))
            return true;
    return false;
}

TLeftOutRecords LeftOutRecords(const TGridModel &model, const TStaleRows &rows)
{
    TLeftOutRecords out;
    const TGridModel::TRecords all = model.Records();
    for (int rec = 0; rec < all.size(); ++rec)
        if (TStaleRows::Holds(rows.LeftOut, &model, rec)) {
            out.Records << all.at(rec);
            out.At << rec;
        }
    return out;
}

void RestoreLeftOut(TGridModel *model, const TLeftOutRecords &records)
{
    if (!model || records.isEmpty() || model->KeyValueIdx() < 0)
        return;
    TGridModel::TRecords all = model->Records();
    for (int i = 0; i < records.Records.size(); ++i) {
        const QVector<QVariant> &kept = records.Records.at(i);
        const TRowKey key = kept.value(model->KeyValueIdx()).value<TRowKey>();
        const int at = model->FindKeyValue(key);
        const int stood = records.At.value(i, -1);
        if (at >= 0)
            all[at] = kept;
        else if (stood >= 0 && stood < all.size()
                 && all.at(stood).value(model->KeyValueIdx()).value<TRowKey>().IsEmpty())
            all[stood] = kept;
        else
            all << kept;
    }
    model->RestoreRecords(all);
}

void ShowLeftOutSaved(QWidget *owner)
{
    ShowMsgDlg(owner, AppTitle(), StaleText("strStaleKept"), Tdm(&TDM::T_SaveSuccessCaption, "strSaveSuccessCaption"),
               QString(), mkInformation);
}

TGridsSaveResult RunGridsSave(QWidget *owner, const QList<TGridModel *> &models, bool others,
                              const std::function<void(QSqlDatabase db)> &body)
{
    return RunGridsSave(owner, models, std::function<bool()>([others] { return others; }), body);
}

TGridsSaveResult RunGridsSave(QWidget *owner, const QList<TGridModel *> &models, const std::function<bool()> &others,
                              const std::function<void(QSqlDatabase db)> &body)
{
    TGridsSaveResult r;
    TStaleRows stale;
    for (;;) {
        QSqlError openError;
        const bool opened = RunSaveStatements(
            owner, true, QSqlDatabase(),
            [&](QSqlDatabase db) {
                const TStaleRowsScope scope(&stale);
                stale.Found.clear(); // (a run is made again whole)
                r.Tx = RunInTransaction(db, [&] {
                    body(db);
                    if (!stale.Found.isEmpty())
                        throw EGridSaveError(StaleRowsError(stale.Found)); // nothing written: asked first
                });
                return r.Tx.DbError;
            },
            &openError);
        if (!opened)
            r.Tx = OpenFailure<TTransactionResult>(openError);
        // closed while the save ran: the window goes and says nothing more
        if (owner && DM && TWindowWait::Closing(owner)) {
            r.Cancelled = true;
            return r;
        }
        if (r.Tx.Ok || stale.Found.isEmpty())
            break;
        bool more = others();
        for (const TGridModel *m : models)
            more = more || HasOtherChanges(*m, stale);
        if (!AskStaleRows(owner, stale, more) && !more) {
            r.Cancelled = true;
            return r;
        }
    }
    for (TGridModel *m : models) {
        const TLeftOutRecords kept = LeftOutRecords(*m, stale);
        if (!kept.isEmpty())
            r.Kept << qMakePair(m, kept);
    }
    return r;
}

void RestoreKept(const TGridsSaveResult &result)
{
    for (const auto &kept : result.Kept)
        RestoreLeftOut(kept.first, kept.second);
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
    // Rows another console deleted or changed since they were read: nothing was
    // written, the operator is asked once and the save runs again with the answer.
    TStaleRows stale;
    // (on a worker when the window's rows allow it and the save is the data module's)
    const bool onWorker = FSaveOnWorker && DM && !FConnection;
    const bool wasEnabled = FGridView->isEnabled();
    if (onWorker)
        FGridView->setEnabled(false); // the rows stay as they are while the worker reads them
    const auto restore = [this, onWorker, wasEnabled] {
        if (onWorker && FGridView)
            FGridView->setEnabled(wasEnabled);
    };
    auto enabled = qScopeGuard(restore);
    for (;;) {
        r = GridSave(OwnerWindow(), onWorker, Connection(), *m, proc, &stale);
        // closed while the save ran: the window goes and says nothing more
        if (onWorker && TWindowWait::Closing(OwnerWindow()))
            return r.Ok;
        if (r.Ok || stale.Found.isEmpty())
            break;
        const bool others = HasOtherChanges(*m, stale);
        if (!AskStaleRows(OwnerWindow(), stale, others) && !others) {
            UpdateActions();
            return false; // nothing else to save: every edit stays
        }
    }
    enabled.dismiss(); // (the grid takes edits again before the boxes and the reload)
    restore();
    if (!r.Ok) {
        // Nothing reloads: the edits and row states stay in the grid, the
        // record that failed is focused. Only a commit whose outcome is unknown
        // reloads, when the operator asks for it.
        bool reload = false;
        const QString detail = SaveFailureText(*m, r);
        if (DM)
            reload = DM->ShowSaveFailure(OwnerWindow(), detail, r.DbError, r.OutcomeUnknown);
        else
            ShowMsgDlg(OwnerWindow(), AppTitle(), Tdm(&TDM::T_SaveFailMsg, "strSaveFailMsg"),
                       Tdm(&TDM::T_SaveFailCaption, "strSaveFailCaption"), detail, mkError);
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
    if (DM)
        DM->SaveSucceeded(OwnerWindow());
    // "Saved" only when every changed row is stored as the grid shows it.
    const TLeftOutRecords leftOut = LeftOutRecords(*m, stale);
    if (!leftOut.isEmpty()) {
        if (r.Count > 0) // (the rest was saved only when something was written)
            ShowLeftOutSaved(OwnerWindow());
    } else if (r.Count > 0)
        ShowMsgDlg(OwnerWindow(), AppTitle(), Tdm(&TDM::T_SaveSuccessMsg, "strSaveSuccessMsg"),
                   Tdm(&TDM::T_SaveSuccessCaption, "strSaveSuccessCaption"), QString(), mkInformation);
    if (FActionSearch || FSearchProc) {
        RunSearch();
        RestoreLeftOut(m, leftOut);
    } else {
        // the records left out stay as they are, the others are stored as shown
        for (int rec = m->RecordCount() - 1; rec >= 0; --rec)
            if (TStaleRows::Holds(stale.LeftOut, m, rec))
                m->RemoveRecord(rec);
        const QList<int> keys = m->PrimaryKeyIdx();
        m->AcceptChanges(keys.mid(0, 1));
        if (!leftOut.isEmpty())
            m->RestoreRecords(m->Records() + leftOut.Records);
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
        const int answer = ShowMsgDlg(OwnerWindow(), AppTitle(), Tdm(&TDM::T_SaveQryMsg, "strSaveQryMsg"),
                                      Tdm(&TDM::T_SaveQryCaption, "strSaveQryCaption"), QString(), mkQuestion);
        if (answer != mrYes)
            return false;
    }
    const TRtnBoolStr v = FValidateProc ? FValidateProc(dupCheck) : Validate(dupCheck);
    if (!v.rtn) {
        if (v.said)
            return false; // the check's own box named the cause
        ShowMsgDlg(OwnerWindow(), AppTitle(), v.msg, Tdm(&TDM::T_ValidationCaption, "strValidationCaption"), QString(),
                   mkError);
        FGridView->OpenFocusedEditor();
        return false;
    }
    // A value set past its column's range (by code, an import or a paste) is
    // refused here as the cell editor refuses it typed: nothing is written.
    const auto captionOf = [this](int col) { return FGridView->ColumnCaption(col); };
    if (const TBoundBreach b = FirstBoundBreach(*Model(), captionOf); b.Record >= 0) {
        ShowMsgDlg(OwnerWindow(), AppTitle(), b.Text, BoundRefusalCaption(), QString(), mkError);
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
    if (!view || GridExportRunning(view))
        return false;
    view->PostEdit();
    QPointer<QWidget> win = view->window();
    const QString caption = win ? win->windowTitle() : QString();
    // A window with several grids names each grid's workbook itself: the grid's
    // property "ExportFileName", when it holds a text, is the proposed name.
    const QString own = view->property("ExportFileName").toString();
    const QString filter = Tdm(&TDM::T_SAVEDIALOG_FILTER, "strSAVEDIALOG_FILTER");
    const QString file = AskSaveFile(win, caption, RemoveInvalidFileChars(own.isEmpty() ? caption : own), filter,
                                     QStringLiteral("xlsx"));
    if (file.isEmpty())
        return false;
    QString error;
    // A grid whose filter the operator chooses writes the rows it shows.
    const TAsideWrite outcome = ExportGridAside(view, file, view->property("ExportShownOnly").toBool(), &error);
    if (outcome == TAsideWrite::Cancelled)
        ShowExportCancelled(win);
    if (outcome == TAsideWrite::Failed)
        ShowMsgDlg(win, AppTitle(), Tdm(&TDM::T_SaveFailMsg, "strSaveFailMsg"),
                   Tdm(&TDM::T_SaveFailCaption, "strSaveFailCaption"), error, mkError);
    if (outcome != TAsideWrite::Written)
        return false;
    OpenExcel(nullptr, file, DM ? DM->G_EXCEL_PATH : QString(), Tdm(&TDM::T_FileOpenMsg, "strFileOpenMsg"),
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

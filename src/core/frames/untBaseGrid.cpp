#include "core/frames/untBaseGrid.h"

#include "core/db/LookupAside.h"
#include "foundation/DbConnection.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/db/LookupUnit.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"

namespace {
QString AppTitle() { return KitAppTitle(); }
} // namespace

TfrmBaseGrid::TfrmBaseGrid(QWidget *owner, const QString &table) : TfrmBase(owner, table)
{
    resize(800, 500);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName("pnlTop");
    pnlTop->setFixedHeight(37);
    pnlTopLayout = new QHBoxLayout(pnlTop);
    pnlTopLayout->setContentsMargins(5, 3, 5, 3);
    root->addWidget(pnlTop);

    pnlClient = new QWidget(this);
    pnlClient->setObjectName("pnlClient");
    auto *cl = new QVBoxLayout(pnlClient);
    cl->setContentsMargins(5, 5, 5, 5);
    cxGrid = new TGridView(pnlClient);
    cxGrid->setObjectName("cxGrid");
    cl->addWidget(cxGrid);
    root->addWidget(pnlClient, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    pnlBottom->setFixedHeight(37);
    pnlBottomLayout = new QHBoxLayout(pnlBottom);
    pnlBottomLayout->setContentsMargins(5, 3, 5, 3);
    auto button = [this](QPushButton *&b, const char *name, QAction *a) {
        b = NewActionButton(pnlBottom, name, a, true);
        // Enter in a box or a cell never presses a button of the bar (a search
        // would reload the grid over the unsaved edits).
        b->setAutoDefault(false);
        b->setDefault(false);
    };
    button(btnSearch, "btnSearch", actSearch);
    button(btnAdd, "btnAdd", actAdd);
    button(btnDel, "btnDel", actDel);
    button(btnSave, "btnSave", actSave);
    button(btnExport, "btnExport", actExport);
    button(btnClose, "btnClose", actClose);
    for (QPushButton *b : {btnSearch, btnAdd, btnDel, btnSave, btnExport})
        pnlBottomLayout->addWidget(b);
    pnlBottomLayout->addStretch(1);
    pnlBottomLayout->addWidget(btnClose);
    root->addWidget(pnlBottom);

    FController = new TGridController(cxGrid, this);
    FController->SetActionSearch(actSearch);
    FController->SetSaveProc([this](const TGridRow &row) { SaveRow(row); });
    FController->SetValidateProc([this](bool dup) { return Validate(cxGrid, dup); });
    connect(FController, &TGridController::EditedChanged, this, &TfrmBaseGrid::UpdateActions);
    // The grid is the first member of the window's edit session: closing and
    // another number ask while it holds edits (a window adds its other grids).
    Session().AddController(QStringLiteral("grid"), FController);
    connect(cxGrid, &TGridView::GridModelChanged, this, &TfrmBaseGrid::UpdateActions);

    connect(actSearch, &QAction::triggered, this, [this] { actSearchExecute(); });
    // A new or deleted row belongs to the intersection (group) the grid holds: the
    // number box names it again when it shows another one.
    connect(actAdd, &QAction::triggered, this, [this] {
        ShowHeldNumbers();
        actAddExecute();
    });
    connect(actDel, &QAction::triggered, this, [this] {
        ShowHeldNumbers();
        actDelExecute();
    });
    connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });
    connect(actExport, &QAction::triggered, this, [this] { actExportExecute(); });

    InitLanguage();
    UpdateActions();
}

TGridModel *TfrmBaseGrid::SetGridColumns(const TGridColumns &columns, const QStringList &primaryKeys)
{
    auto *m = new TGridModel(this);
    m->SetColumns(columns);
    m->SetPrimaryKeys(primaryKeys);
    cxGrid->SetGridModel(m);
    return m;
}

int TfrmBaseGrid::StateIdx() const
{
    return GridModel() ? GridModel()->StateIdx() : -1;
}

int TfrmBaseGrid::KeyValueIdx() const
{
    return GridModel() ? GridModel()->KeyValueIdx() : -1;
}

int TfrmBaseGrid::PrimaryKeyIdx() const
{
    const QList<int> keys = GridModel() ? GridModel()->PrimaryKeyIdx() : QList<int>{};
    return keys.isEmpty() ? -1 : keys.first();
}

void TfrmBaseGrid::SetPrimaryKeyIdx(int idx)
{
    if (TGridModel *m = GridModel())
        m->SetPrimaryKeyIdx(idx >= 0 ? QList<int>{idx} : QList<int>{});
}

void TfrmBaseGrid::SetSearched(bool searched)
{
    FSearched = searched;
    FController->SetSearched(searched);
    UpdateActions();
}

bool TfrmBaseGrid::Edited() const
{
    return FController->Edited();
}

void TfrmBaseGrid::SetEdited(bool edited)
{
    FController->SetEdited(edited);
    UpdateActions();
}

void TfrmBaseGrid::FollowModel()
{
    TGridModel *m = GridModel();
    if (m == FWatched)
        return;
    if (FWatched)
        disconnect(FWatched, nullptr, this, nullptr);
    FWatched = m;
    if (m) {
        connect(m, &TGridModel::StateChanged, this, &TfrmBaseGrid::UpdateActions);
        connect(m, &TGridModel::RecordsChanged, this, &TfrmBaseGrid::UpdateActions);
        connect(m, &QAbstractItemModel::modelReset, this, &TfrmBaseGrid::UpdateActions);
    }
}

void TfrmBaseGrid::UpdateActions()
{
    FollowModel();
    const bool view = HasView();
    const bool edited = Edited();
    const bool loaded = view && FSearched && !FLoadFailed;
    actSearch->setEnabled(view && FSearched && !ShownNumberEmpty());
    actAdd->setEnabled(loaded);
    actDel->setEnabled(loaded);
    actSave->setEnabled(loaded && edited);
    actExport->setEnabled(view && !edited && FSearched);
}

void TfrmBaseGrid::ShowNumber(QLineEdit *edit, QLabel *label, int value, const QString &name, bool exists)
{
    if (label)
        label->setText(name);
    if (exists && edit && edit->text().trimmed() != QString::number(value)) {
        const QSignalBlocker block(edit);
        edit->setText(QString::number(value));
    }
}

void TfrmBaseGrid::SetSA_ID(int Value)
{
    FSA_ID = Value;
    SetSearched(false);
    const bool exists = SaExists(Value);
    ShowNumber(FSAEdit, FSAName, Value, GetSaName(Value), exists);
    SearchOrClear(exists);
}

void TfrmBaseGrid::SetTCDV_ID(int Value)
{
    FTCDV_ID = Value;
    SetSearched(false);
    // The grids of a controller type are laid out and written by the type read now:
    // a type the database did not give is no type, and nothing of the intersection
    // is searched; one box names the database.
    const TLookup<TLcTypeEx> type = LookUpLcTypeEx(Value);
    FLCType = type.Value;
    if (type.Failed()) {
        ShowNumber(FTCDVEdit, FTCDVName, Value, LcNameShown(Value, TLookup<QString>::Failure(type.Error)), false);
        SearchOrClear(false);
        ShowLookupFailure(this, type.Error, DM ? DM->Text(QStringLiteral("strDbLostReadMsg")) : QString());
        return;
    }
    const bool exists = LcExists(Value);
    ShowNumber(FTCDVEdit, FTCDVName, Value, GetLcName(Value), exists);
    SearchOrClear(exists);
}

void TfrmBaseGrid::KeepTCDV_ID(int Value)
{
    FTCDV_ID = Value;
    FLCType = GetLcTypeEx(Value);
}

void TfrmBaseGrid::SearchOrClear(bool exists)
{
    if (exists) {
        SetSearched(true);
        actSearch->trigger();
    } else if (TGridModel *m = GridModel()) {
        m->Clear();
        SetEdited(false);
    }
}

void TfrmBaseGrid::SetColumnItems(const char *column, std::initializer_list<std::pair<int, const char *>> keys)
{
    TGridModel *m = GridModel();
    const int col = m ? m->ColumnIndex(QString::fromLatin1(column)) : -1;
    if (col < 0)
        return;
    QList<TGridItem> items;
    for (const auto &k : keys)
        items << TGridItem{k.first, Tx(QString::fromLatin1(k.second))};
    m->ColumnRef(col).Items = items;
}

void TfrmBaseGrid::ShowAllToggled(QWidget *numberBox, bool all, bool numberExists)
{
    if (numberBox)
        numberBox->setEnabled(!all);
    SetSearched(all || numberExists);
    if (Searched())
        actSearch->trigger();
    else if (GridModel())
        GridModel()->Clear();
    UpdateActions();
}

QString TfrmBaseGrid::DuplicateText() const
{
    return KIT_T(T_DuplicateDataMsg);
}

TRtnBoolStr TfrmBaseGrid::Validate(TGridView *TableView, bool DuplicationCheck)
{
    if (!TableView || !TableView->GridModel())
        return TRtnBoolStr();
    const TGridModel &m = *TableView->GridModel();
    return ValidateEx(TableView, m.PrimaryKeyIdx(), RequiredColumns(m), m.StateIdx(), DuplicationCheck,
                      KIT_T(T_CheckRequiredField), DuplicateText());
}

TRtnBoolStr TfrmBaseGrid::Duplicate(TGridView *TableView, int AColumnIndex)
{
    TRtnBoolStr r;
    if (!TableView || !TableView->GridModel())
        return r;
    TableView->PostEdit();
    const TGridModel &m = *TableView->GridModel();
    const TGridCheckResult c = CheckGridRows(m, {AColumnIndex}, {}, m.StateIdx(), true, true);
    if (c.Ok)
        return r;
    r.rtn = false;
    r.msg = DuplicateText();
    TableView->FocusRecord(c.Record, c.Column);
    return r;
}

void TfrmBaseGrid::ShowValidation(const TRtnBoolStr &result)
{
    if (result.rtn)
        return;
    ShowMsgDlg(this, AppTitle(), result.msg, KIT_T(T_ValidationCaption), QString(), mkError);
    cxGrid->OpenFocusedEditor();
}

void TfrmBaseGrid::actSearchExecute()
{
    TGridModel *m = GridModel();
    if (!m || SearchShownNumber())
        return;
    // The reads a descendant runs off the window's thread, before the grid's update.
    ReadRows();
    FLoadError.clear();
    FLoadLost = QSqlError();
    // The rows the grid had: a search that cannot reach the database keeps them,
    // edits and row states included.
    const bool hadRows = FSearched && !FLoadFailed && m->RecordCount() > 0;
    const TGridModel::TRecords before = hadRows ? m->Records() : TGridModel::TRecords();
    const bool edited = Edited();
    FLoadFailed = false;
    m->SetReadOnly(false);
    m->BeginUpdate();
    const auto load = [this, m] {
        m->Clear();
        // A load that reads through QueryOpen learns of a lost connection here as well.
        if (DM)
            DM->BeginQuietLoss();
        Load();
        if (DM) {
            const QSqlError lost = DM->EndQuietLoss();
            if (lost.isValid() && !FLoadLost.isValid()) {
                FLoadLost = lost;
                if (FLoadError.isNull())
                    FLoadError = lost.text().trimmed();
            }
        }
    };
    load();
    if (!FLoadError.isNull() && !FLoadLost.isValid() && DM && DM->ConnectionLost() && !DM->Connected()) {
        // A statement on the connection an outage closed leaves no error of its
        // own: the load failed for the lost connection.
        FLoadLost = NotOpenError();
    }
    if (FLoadLost.isValid() && DM && DM->Con().isOpen()) {
        // The server dropped the connection: the whole load once more on a new one
        // (Con() opens it again unless a read of this load has just tried).
        FLoadError.clear();
        FLoadLost = QSqlError();
        load();
    }
    const bool keep = !FLoadError.isNull() && FLoadLost.isValid() && hadRows;
    if (keep) {
        m->RestoreRecords(before);
    } else if (!FLoadError.isNull()) {
        // Nothing of a failed load may be edited or saved over the stored rows.
        m->Clear();
        m->SetReadOnly(true);
        FLoadFailed = true;
    }
    m->EndUpdate();
    FController->SetEdited(keep && edited);
    UpdateActions();
    const auto kit = [](const char *key) {
        return DM ? DM->Text(QString::fromLatin1(key)) : siText(QStringLiteral("TDM"), QString::fromLatin1(key));
    };
    if (FLoadLost.isValid() && DM)
        DM->ShowOperationError(this, FLoadLost, FLoadText.isEmpty() ? kit("IDS_5") : FLoadText,
                               FLoadCaption.isEmpty() ? kit("IDS_4") : FLoadCaption);
    else if (FLoadFailed)
        ShowMsgDlg(this, AppTitle(), FLoadText.isEmpty() ? kit("IDS_5") : FLoadText,
                   FLoadCaption.isEmpty() ? kit("IDS_4") : FLoadCaption, FLoadError, mkError);
}

bool TfrmBaseGrid::OpenLoadQuery(QSqlQuery &query)
{
    // A read: a connection the server dropped is opened again and the statement
    // runs once more on it.
    QSqlError e;
    const bool ok = DM ? DM->ExecPrepared(query, &e) : query.exec();
    if (!DM && !ok)
        e = StatementError(query);
    if (e.isValid()) {
        query.finish();
        LoadFailed(e);
        return false;
    }
    return query.next();
}

void TfrmBaseGrid::LoadFailed(const QSqlError &error)
{
    if (IsConnectionLost(error)) {
        // Reported to the data module, which reconnects; the rows shown stay.
        if (DM)
            DM->ConError(error);
        FLoadLost = error;
    }
    LoadFailed(error.text().trimmed());
}

void TfrmBaseGrid::LoadFailed(const QString &error, const QString &text, const QString &caption)
{
    FLoadError = error.isNull() ? QStringLiteral("") : error;
    FLoadText = text;
    FLoadCaption = caption;
}

void TfrmBaseGrid::SaveRow(const TGridRow &)
{
    throw EGridSaveError(QStringLiteral("%1: no row save").arg(QString::fromLatin1(metaObject()->className())));
}

void TfrmBaseGrid::actAddExecute()
{
    TGridModel *m = GridModel();
    if (!m)
        return;
    cxGrid->PostEdit();
    const int rec = m->AppendRecord();
    // A row the operator inserted is a row to save, a blank one too: the save stores
    // it or names the cells it lacks, and never drops it without a word.
    m->SetState(rec, RowState::Inserted);
    cxGrid->FocusRecord(rec);
    UpdateActions();
}

void TfrmBaseGrid::actDelExecute()
{
    if (!HasView())
        return;
    DelExecute(cxGrid, KeyValueIdx(), StateIdx());
    UpdateActions();
}

bool TfrmBaseGrid::ConfirmSave()
{
    return ShowMsgDlg(this, AppTitle(), KIT_T(T_SaveQryMsg), KIT_T(T_SaveQryCaption), QString(),
                      mkQuestion)
           == mrYes;
}

bool TfrmBaseGrid::actSaveExecute()
{
    if (!HasView() || FLoadFailed)
        return false;
    ShowHeldNumbers();
    cxGrid->PostEdit();
    if (!ConfirmSave())
        return false;
    return SaveWithoutQuestion();
}

bool TfrmBaseGrid::SaveWithoutQuestion()
{
    if (!HasView() || FLoadFailed)
        return false;
    // The rows are saved under, and reloaded for, the number the grid holds.
    ShowHeldNumbers();
    cxGrid->PostEdit();
    const bool ok = FController->Save(false, true);
    UpdateActions();
    return ok;
}

void TfrmBaseGrid::actExportExecute()
{
    if (HasView())
        SaveGridToExcel(cxGrid);
}

bool TfrmBaseGrid::PickTCDV(int *value)
{
    const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID);
    if (lc <= 0)
        return false;
    *value = lc;
    return true;
}

bool TfrmBaseGrid::PickSA(int *value)
{
    TfrmSA_S dlg(this);
    dlg.setWindowTitle(KIT_T(T_SaSTitle));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *value = dlg.SA_ID();
    return true;
}

void TfrmBaseGrid::edtTCDVButtonClick()
{
    int v = 0;
    if (PickTCDV(&v))
        ApplyNumber(IdEditKindLc, v);
}

void TfrmBaseGrid::edtSAButtonClick()
{
    int v = 0;
    if (PickSA(&v))
        ApplyNumber(IdEditKindSa, v);
}

void TfrmBaseGrid::ShowHeldNumber(int kind)
{
    const bool lc = kind == IdEditKindLc;
    const int held = lc ? FTCDV_ID : FSA_ID;
    if (QLineEdit *edit = lc ? FTCDVEdit.data() : FSAEdit.data()) {
        const QSignalBlocker block(edit);
        edit->setText(QString::number(held));
    }
    if (QLabel *name = lc ? FTCDVName.data() : FSAName.data())
        name->setText(lc ? GetLcName(held) : GetSaName(held));
}

void TfrmBaseGrid::ShowHeldNumbers()
{
    if (!FNumberOnEnter)
        return;
    for (const int kind : {IdEditKindLc, IdEditKindSa}) {
        const QLineEdit *edit = kind == IdEditKindLc ? FTCDVEdit.data() : FSAEdit.data();
        if (edit && edit->text().trimmed().toInt() != (kind == IdEditKindLc ? FTCDV_ID : FSA_ID))
            ShowHeldNumber(kind);
    }
}

bool TfrmBaseGrid::ShownNumberEmpty() const
{
    if (!FNumberOnEnter)
        return false;
    for (const QLineEdit *edit : {FTCDVEdit.data(), FSAEdit.data()})
        if (edit && edit->isEnabled() && edit->text().trimmed().isEmpty())
            return true;
    return false;
}

bool TfrmBaseGrid::SearchShownNumber()
{
    if (!FNumberOnEnter)
        return false;
    for (const int kind : {IdEditKindLc, IdEditKindSa}) {
        const QLineEdit *edit = kind == IdEditKindLc ? FTCDVEdit.data() : FSAEdit.data();
        if (!edit || !edit->isEnabled())
            continue;
        const int shown = edit->text().trimmed().toInt();
        if (shown == (kind == IdEditKindLc ? FTCDV_ID : FSA_ID))
            continue;
        ApplyNumber(kind, shown);
        return true;
    }
    return false;
}

void TfrmBaseGrid::ApplyNumber(int kind, int value)
{
    const bool lc = kind == IdEditKindLc;
    const int current = lc ? FTCDV_ID : FSA_ID;
    // The number already shown: nothing to load (Enter keeps the edits).
    if (value == current && FSearched)
        return;
    if (!ConfirmDiscard()) {
        // the box and its name show the number kept again
        ShowHeldNumber(kind);
        return;
    }
    if (lc)
        SetTCDV_ID(value);
    else
        SetSA_ID(value);
}

QAction *TfrmBaseGrid::AttachNumberEdit(QLineEdit *edit, int kind)
{
    // Each change of the text applies its number (Up and Down as well), unless the
    // window applies a number on Enter only: then typing, Up and Down show the
    // number and its name, and only Enter (or the picker) applies it, asking first
    // when edits would be dropped.
    connect(edit, &QLineEdit::textEdited, this, [this, kind](const QString &t) {
        const int n = t.trimmed().toInt();
        if (!FNumberOnEnter) {
            ApplyNumber(kind, n);
        } else if (kind == IdEditKindLc) {
            if (FTCDVName)
                FTCDVName->setText(GetLcName(n));
        } else if (FSAName) {
            FSAName->setText(GetSaName(n));
        }
    });
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (FNumberOnEnter)
            UpdateActions();
    });
    // A number refused as too large (said by the box): where each number applies,
    // the box shows the number the window holds again.
    connect(edit, &QLineEdit::inputRejected, this, [this, kind] {
        if (!FNumberOnEnter)
            ShowHeldNumber(kind);
    });
    InstallIdEditKeys(
        edit, kind, kind == IdEditKindLc ? FTCDVName.data() : FSAName.data(), nullptr,
        [this, kind](int n) { ApplyNumber(kind, n); }, {}, false,
        [this] { return FNumberOnEnter ? TIdEditStep::Show : TIdEditStep::Apply; });
    QAction *pick = edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                    QLineEdit::TrailingPosition);
    pick->setObjectName(edit->objectName() + QStringLiteral("Button"));
    // Ctrl+Enter presses the picker button (after the number keys: it sees the key first).
    InstallPickerShortcut(edit, [pick] { pick->trigger(); });
    return pick;
}

void TfrmBaseGrid::AttachTCDVEdit(QLineEdit *edit, QLabel *nameLabel)
{
    FTCDVName = nameLabel;
    if (!edit)
        return;
    FTCDVEdit = edit;
    connect(AttachNumberEdit(edit, IdEditKindLc), &QAction::triggered, this, &TfrmBaseGrid::edtTCDVButtonClick);
}

namespace {
void buildNumberRow(QWidget *panel, QHBoxLayout *layout, QLabel *&caption, QLineEdit *&edit, QLabel *&name,
                    const QString &boxName)
{
    caption = new QLabel(panel);
    edit = new QLineEdit(panel);
    edit->setObjectName(boxName);
    edit->setFixedWidth(90);
    name = new QLabel(panel);
    name->setTextFormat(Qt::PlainText); // a stored name shows as written
    layout->addWidget(caption);
    layout->addWidget(edit);
    layout->addWidget(name, 1);
}
} // namespace

void TfrmBaseGrid::AddTCDVBox(QLabel *&caption, QLineEdit *&edit, QLabel *&name, const QString &boxName)
{
    buildNumberRow(pnlTop, pnlTopLayout, caption, edit, name, boxName);
    AttachTCDVEdit(edit, name);
}

void TfrmBaseGrid::AddSABox(QLabel *&caption, QLineEdit *&edit, QLabel *&name, const QString &boxName)
{
    buildNumberRow(pnlTop, pnlTopLayout, caption, edit, name, boxName);
    AttachSAEdit(edit, name);
}

void TfrmBaseGrid::AttachSAEdit(QLineEdit *edit, QLabel *nameLabel)
{
    FSAName = nameLabel;
    if (!edit)
        return;
    FSAEdit = edit;
    connect(AttachNumberEdit(edit, IdEditKindSa), &QAction::triggered, this, &TfrmBaseGrid::edtSAButtonClick);
}

void TfrmBaseGrid::resizeEvent(QResizeEvent *e)
{
    TfrmBase::resizeEvent(e);
    if (HasView() && FGridColumnWidth != 0)
        cxGrid->SetFitColumns(width() >= FGridColumnWidth);
}

void TfrmBaseGrid::Retranslate()
{
    TfrmBase::Retranslate();
    SetActionButtonTexts({{btnSearch, actSearch}, {btnAdd, actAdd}, {btnDel, actDel}, {btnSave, actSave},
                          {btnExport, actExport}, {btnClose, actClose}});
    if (cxGrid)
        cxGrid->Retranslate(TextTable());
}

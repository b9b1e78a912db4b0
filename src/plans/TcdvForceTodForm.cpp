/*
 * A window for editing the forced TOD plans of a group's intersections. On the left is a read-only
 * list of groups; on the right is one tab per plan, each with a grid over FPlans.Page(plan); save
 * and close buttons sit at the bottom. Focusing a group row calls GroupFocused, which loads that
 * group through FPlans.FocusGroup and then resets each page's controller in AfterLoad. The pages
 * form a single edit-session member whose Write passes every page to ForceTod::SaveForcePlans and
 * keeps the result in FLastSave, so that actSaveExecute can refocus each page afterwards. Copy,
 * paste and clear act on the active page's focused row, or on a cell editor that is open in that
 * grid.
 */
#include "plans/TcdvForceTodForm.h"
#include "core/texts/siLang.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "core/progress/WaitCursor.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"

using namespace ForceTod;

namespace {

// The text editor open inside a grid, if any.
QLineEdit *OpenEditor(QWidget *grid)
{
    // Only a focused widget inside this grid counts. With no grid, or with focus elsewhere, there
    // is no editor, so copy and paste fall back to whole-row handling.
    QWidget *w = QApplication::focusWidget();
    if (!w || !grid || !grid->isAncestorOf(w))
        return nullptr;
    // The focused widget may be the line editor itself, or a container that holds one; in the
    // second case its first QLineEdit child is used.
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line;
    return w->findChild<QLineEdit *>();
}

} // namespace

// Every widget and action is created before InitLanguage, LoadSAList and UpdateActions run at the
// end, because those three read the captions, the list and the Save action.
TFormTcdvForceTod::TFormTcdvForceTod(QWidget *owner) : TfrmBase(owner, ForceTod::TextTable)
{
    setObjectName(QStringLiteral("FormTcdvForceTod"));
    resize(1600, 560); // every band caption of the plan grids whole in both languages
    QFont f = font();
    f.setFamily(QStringLiteral("맑은 고딕"));
    setFont(f);

    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Left: the group list and the group search below it.
    auto *left = new QVBoxLayout;
    lblSAList = new QLabel(this);
    lblSAList->setObjectName(QStringLiteral("pnlSAList"));
    left->addWidget(lblSAList);
    FSAList = new TGridModel(this);
    FSAList->SetColumns(GroupColumns());
    FSAList->SetReadOnly(true);
    gtvSAList = new TGridView(this);
    gtvSAList->setObjectName(QStringLiteral("gtvSAList"));
    gtvSAList->SetGridModel(FSAList);
    gtvSAList->SetBrowseMode(true);
    gtvSAList->SetIndicatorVisible(false);
    gtvSAList->SetFitColumns(true);
    gtvSAList->setMinimumWidth(220);
    gtvSAList->setMaximumWidth(260);
    left->addWidget(gtvSAList, 1);
    auto *search = new QHBoxLayout;
    lblSA = new QLabel(this);
    lblSA->setObjectName(QStringLiteral("lblSA"));
    edtSA = new QLineEdit(this);
    edtSA->setObjectName(QStringLiteral("edtSA"));
    edtSA->setFixedWidth(60);
    // The filter lets eventFilter take Enter, Ctrl+Enter and the arrow keys in this box before the
    // line edit sees them.
    edtSA->installEventFilter(this);
    InstallDigitsOnly(edtSA);
    // The trailing icon in the box opens the same group picker as Ctrl+Enter.
    QAction *pick = edtSA->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, [this] { PickSA(); });
    lblSA_NAME = new QLabel(this);
    lblSA_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSA_NAME->setObjectName(QStringLiteral("lblSA_NAME"));
    search->addWidget(lblSA);
    search->addWidget(edtSA);
    search->addWidget(lblSA_NAME, 1);
    left->addLayout(search);
    body->addLayout(left);
    // Each change of the typed number shows that group's name straight away. Text that is not a
    // number reaches GetSaName as 0, through toInt.
    connect(edtSA, &QLineEdit::textChanged, this, [this](const QString &t) {
        lblSA_NAME->setText(GetSaName(t.trimmed().toInt()));
    });
    // A focus change in the list is the path by which a group's plans get loaded; GroupFocused
    // ignores it while the list itself is being read.
    connect(gtvSAList, &TGridView::FocusedRecordChanged, this, [this](int rec) { GroupFocused(rec); });

    // Right: the three plan pages.
    pgcForcePlan = new QTabWidget(this);
    pgcForcePlan->setObjectName(QStringLiteral("pgcForcePlan"));
    body->addWidget(pgcForcePlan, 1);
    // Plan numbers run from 1 to ForceTod::Plans, while tabs, gtvGridPlans and FGridControllers
    // count from 0, so plan p sits at index p - 1 everywhere else.
    for (int plan = 1; plan <= ForceTod::Plans; ++plan) {
        auto *page = new QWidget(pgcForcePlan);
        page->setObjectName(QStringLiteral("tshPlan%1").arg(plan));
        auto *lay = new QVBoxLayout(page);
        lay->setContentsMargins(0, 0, 0, 0);
        auto *grid = new TGridView(page);
        grid->setObjectName(QStringLiteral("gtvGridPlan%1").arg(plan));
        grid->SetGridModel(FPlans.Page(plan));
        grid->SetEnterMovesToNextCell(true);
        grid->SetFitColumns(true);
        grid->SetIndicatorVisible(true);
        grid->installEventFilter(this);
        lay->addWidget(grid);
        pgcForcePlan->addTab(page, QString());
        gtvGridPlans << grid;
        // Each page's controller shares the search action. An edited value is passed to CellEdited
        // for that page's own model (captured by plan number), and then the Save action is
        // re-evaluated.
        auto *ctrl = new TGridController(grid, {QStringLiteral("INT_LCNO"), QStringLiteral("INT_FORCEPLAN")}, this);
        ctrl->SetActionSearch(actSearch);
        ctrl->SetEditValueChanged([this, plan](int rec, int col) {
            CellEdited(FPlans.Page(plan), rec, col);
            UpdateActions();
        });
        connect(ctrl, &TGridController::EditedChanged, this, [this] { UpdateActions(); });
        FGridControllers << ctrl;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The context menu offers the same three row actions as the shortcuts, so they act on
        // whichever grid is active.
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
            QMenu menu(this);
            menu.addActions({actCopy, actPaste, actClear});
            menu.exec(grid->viewport()->mapToGlobal(pos));
        });
    }

    // Bottom: save and close.
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnSave = NewActionButton(this, "btnSave", actSave);
    btnClose = NewActionButton(this, "btnClose", actClose);
    bottom->addWidget(btnSave);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    // The shortcuts are scoped to the tab widget and its children, so Ctrl+C, Ctrl+V and
    // Ctrl+Delete act on rows only while focus is inside a plan page; the group box keeps its own
    // copy and paste.
    auto rowAction = [this](QAction *&a, const char *name, const QKeySequence &key) {
        a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        pgcForcePlan->addAction(a);
    };
    rowAction(actCopy, "actCopy", QKeySequence(Qt::CTRL | Qt::Key_C));
    rowAction(actPaste, "actPaste", QKeySequence(Qt::CTRL | Qt::Key_V));
    rowAction(actClear, "actClear", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(actCopy, &QAction::triggered, this, &TFormTcdvForceTod::actCopyExecute);
    connect(actPaste, &QAction::triggered, this, &TFormTcdvForceTod::actPasteExecute);
    connect(actClear, &QAction::triggered, this, &TFormTcdvForceTod::actClearExecute);
    connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });

    // The three pages are one member: they are written together, in one transaction.
    TEditMember plans;
    plans.Name = QStringLiteral("plans");
    plans.Dirty = [this] { return FPlans.Edited(); };
    plans.Post = [this] {
        for (TGridView *g : gtvGridPlans)
            g->PostEdit();
    };
    plans.Write = [this](QSqlDatabase db) {
        QList<const TGridModel *> pages;
        for (const TGridModel *m : FPlans.Pages())
            pages << m;
        FLastSave = ForceTod::SaveForcePlans(db, pages);
        if (!FLastSave.Ok)
            ThrowSaveFailure(FLastSave.Error, FLastSave.DbError);
        return FLastSave.Count;
    };
    plans.Reload = [this] { FPlans.Reload(); };
    Session().Add(plans);
    // Closing and another group ask the window's own question.
    SetDiscardTextKeys(QStringLiteral("strNotSaved"), QStringLiteral("strConfirm"));
    // FPlans asks this question before it drops unsaved edits, using the texts set just above.
    FPlans.ConfirmDiscard = [this] { return ConfirmDiscard(); };
    // The pages are read off the window's thread: a database that does not answer
    // holds the window's read, not the console.
    FPlans.ReadPages = [](const QList<TGridModel *> &pages, const TAsideModelsRead &read, QSqlError *error) {
        return ReadModelsAside(pages, read, error);
    };
    // The captions must be in place before LoadSAList fills the list, and page 1 is shown first
    // whatever the tab widget remembered.
    InitLanguage();
    LoadSAList();
    pgcForcePlan->setCurrentIndex(0);
    UpdateActions();
}

TFormTcdvForceTod::~TFormTcdvForceTod()
{
    // The views go before the models the plans own.
    for (TGridView *g : gtvGridPlans)
        g->SetGridModel(nullptr);
}

void TFormTcdvForceTod::Retranslate()
{
    TfrmBase::Retranslate();
    // The title comes from the text table only when nothing has set one, so a title given by the
    // caller survives a language change.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSAList->setText(Tx(QStringLiteral("pnlSAList.Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    for (int p = 0; p < pgcForcePlan->count(); ++p)
        pgcForcePlan->setTabText(p, Tx(QStringLiteral("tshPlan%1.Caption").arg(p + 1)));
    for (QAction *a : {actCopy, actPaste, actClear})
        if (a)
            a->setText(Tx(a->objectName() + QStringLiteral(".Caption")));
    // Captions and bands are copied to the page models column by column, so every page model must
    // hold Columns() in the same order.
    const TGridColumns cols = Columns();
    for (TGridModel *m : FPlans.Pages())
        for (int c = 0; c < cols.size(); ++c) {
            m->SetCaption(c, cols.at(c).Caption);
            m->ColumnRef(c).Band = cols.at(c).Band;
        }
    const TGridColumns groups = GroupColumns();
    for (int c = 0; c < groups.size(); ++c)
        FSAList->SetCaption(c, groups.at(c).Caption);
    for (TGridView *g : gtvGridPlans) {
        // ApplyColumns rebuilds the header bands from the model first, and ApplyBandParts then
        // adds the second caption line to those fresh bands.
        g->ApplyColumns();
        ApplyBandParts(g);
    }
    SetActionButtonTexts({{btnSave, actSave}, {btnClose, actClose}});
}

// Bands are matched on the first line of their caption, so running this again after a language
// change replaces the second line instead of adding another. A band is given parts only when its
// column count equals the part count. For example, the bandWeek band gets its seven day texts only
// if it spans seven columns, and the start and end bands need exactly two columns for hour and
// minute.
void TFormTcdvForceTod::ApplyBandParts(TGridView *grid)
{
    // The weekday and time bands name their columns on a second header line.
    QStringList days;
    for (const char *key : {"strSun", "strMon", "strTue", "strWed", "strThu", "strFri", "strSat"})
        days << Tx(QLatin1String(key));
    const QStringList times{Tx(QStringLiteral("strHour")), Tx(QStringLiteral("strMin"))};
    const QMap<QString, QStringList> parts{{Tx(QStringLiteral("bandWeek")), days},
                                           {Tx(QStringLiteral("bandStart")), times},
                                           {Tx(QStringLiteral("bandEnd")), times}};
    QList<TGridBand> bands = grid->Header()->Bands();
    for (TGridBand &b : bands) {
        const QString caption = b.Caption.section(QLatin1Char('\n'), 0, 0);
        if (parts.contains(caption) && b.Columns.size() == parts.value(caption).size()) {
            b.Parts = parts.value(caption);
            b.Caption = caption + QLatin1Char('\n') + b.Parts.join(QLatin1Char(' '));
        }
    }
    grid->Header()->SetBands(bands);
}

void TFormTcdvForceTod::LoadSAList()
{
    QSqlError error;
    // While FLoading is set, the focus changes raised by refilling the list do not start a group
    // load halfway through the read.
    FLoading = true;
    // Read off the window's thread; a failure leaves the list as it was.
    const bool ok = ReadModelsAside(
        {FSAList},
        [](QSqlDatabase db, const QList<TGridModel *> &models, QSqlError *e) {
            // LoadGroups reports a negative count on failure, and that is what makes the aside
            // read fail.
            return LoadGroups(db, models.first(), nullptr, e) >= 0;
        },
        &error);
    FLoading = false;
    if (!ok) {
        ShowReadFailure(error);
        return;
    }
    const int n = FSAList->RecordCount();
    // After a good read the first row is focused. The group is loaded directly only when the pages
    // do not already show row 0's group, or when page 1 is empty. GroupFocused also skips a group
    // that is already shown.
    if (n > 0) {
        gtvSAList->FocusRecord(0);
        if (FPlans.ShownGroup() != FSAList->Value(0, 0).toInt() || FPlans.Page(1)->RecordCount() == 0)
            GroupFocused(0);
    }
}

void TFormTcdvForceTod::ShowReadFailure(const QSqlError &error)
{
    // A database that does not answer is named in the operator's words, in the one
    // box of the outage; any other failure shows the database's message.
    if (DM)
        DM->ShowOperationError(this, error, KIT_T(T_QueryFailMsg),
                               siText(QStringLiteral("TDM"), QStringLiteral("IDS_4")));
}

void TFormTcdvForceTod::GroupFocused(int rec)
{
    // This covers reads of the list itself, and a record index that focus changes can leave at -1
    // or past the end.
    if (FLoading || rec < 0 || rec >= FSAList->RecordCount())
        return;
    const int sa = FSAList->Value(rec, 0).toInt();
    // Refocusing the group already on screen, with rows loaded, does not read it again.
    if (sa == FPlans.FocusedGroup() && FPlans.ShownGroup() == sa && FPlans.Page(1)->RecordCount() > 0)
        return;
    bool loaded = false;
    {
        // The wait cursor is scoped to the load, so it is gone before any error box appears.
        TWaitCursor busy;
        loaded = FPlans.FocusGroup(sa);
    }
    // A read error is shown whether or not FocusGroup reports a load. Only a load resets the page
    // controllers, so a switch that was refused or failed leaves them as they were.
    if (FPlans.LastLoadError().isValid())
        ShowReadFailure(FPlans.LastLoadError());
    if (loaded)
        AfterLoad();
    UpdateActions();
}

void TFormTcdvForceTod::AfterLoad()
{
    // After every load each page is marked searched and unedited, and it focuses its first record
    // when it has one.
    for (int p = 0; p < gtvGridPlans.size(); ++p) {
        FGridControllers[p]->SetSearched(true);
        FGridControllers[p]->SetEdited(false);
        if (FPlans.Page(p + 1)->RecordCount() > 0)
            gtvGridPlans[p]->FocusRecord(0);
    }
}

void TFormTcdvForceTod::SetSaID(int value)
{
    // The number is always kept. Before the list has rows nothing is focused; afterwards a number
    // that is not in the list changes nothing.
    FSaId = value;
    if (FSAList->RecordCount() > 0)
        LocateSA(value);
}

void TFormTcdvForceTod::LocateSA(int saNo)
{
    // This is a linear scan of the list for the first row with this group number.
    for (int r = 0; r < FSAList->RecordCount(); ++r)
        if (FSAList->Value(r, 0).toInt() == saNo) {
            // Focusing another row loads it through the list's focus change.
            if (gtvSAList->FocusedRecord() != r)
                gtvSAList->FocusRecord(r);
            else
                GroupFocused(r);
            return;
        }
}

void TFormTcdvForceTod::PickSA()
{
    // Cancelling the picker changes nothing. Accepting it writes the number into the box, which
    // also refreshes the name label, and then focuses that group.
    TfrmSA_S dlg(this);
    dlg.setWindowTitle(KIT_T(T_SaSTitle));
    if (dlg.exec() != QDialog::Accepted)
        return;
    edtSA->setText(QString::number(dlg.SA_ID()));
    LocateSA(dlg.SA_ID());
}

bool TFormTcdvForceTod::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (obj == edtSA) {
            // Ctrl+Enter is tested before plain Enter because both share the Enter key. Each
            // handled key is consumed so the line edit does not act on it too.
            if (enter && (k->modifiers() & Qt::ControlModifier)) {
                PickSA();
                return true;
            }
            if (enter) {
                LocateSA(edtSA->text().trimmed().toInt());
                return true;
            }
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                // Up and Down replace the box's number with the one SteppedNumber gives; text that
                // is not a number starts from 0.
                edtSA->setText(QString::number(SteppedNumber(edtSA->text().trimmed().toInt(), k->key() == Qt::Key_Up)));
                return true;
            }
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

TGridView *TFormTcdvForceTod::ActiveGrid() const
{
    // A current index of -1, or one past the grids, gives nullptr, and every row action checks for
    // that.
    return gtvGridPlans.value(pgcForcePlan->currentIndex());
}

bool TFormTcdvForceTod::Edited() const
{
    return FPlans.Edited();
}

void TFormTcdvForceTod::UpdateActions()
{
    actSave->setEnabled(Edited());
}

bool TFormTcdvForceTod::actSaveExecute()
{
    // Open edits are posted and each page's focused record is noted before the save, so focus can
    // be restored after AfterLoad resets it.
    QList<int> focused;
    for (TGridView *g : gtvGridPlans) {
        g->PostEdit();
        focused << g->FocusedRecord();
    }
    TEditSaveOptions o;
    // The save asks no confirmation question, because clicking Save is the confirmation.
    o.Ask = false;
    const bool ok = EditSessionSave(this, Session(), o);
    if (ok && !FLastSave.LastKeys.isEmpty()) {
        AfterLoad();
        for (int p = 0; p < gtvGridPlans.size(); ++p) {
            TGridModel *m = FPlans.Page(p + 1);
            if (m->RecordCount() == 0)
                continue;
            // Each page first looks for the record whose key matches the key SaveForcePlans
            // reported for that page. If none matches, it falls back to the old record index
            // clamped into the page; for example, old focus 9 on a page that now has 5 records
            // gives record 4.
            int rec = FLastSave.LastKeys.value(p).IsEmpty() ? -1 : m->FindKeyValue(FLastSave.LastKeys.value(p));
            if (rec < 0)
                rec = qBound(0, focused.value(p), m->RecordCount() - 1);
            gtvGridPlans[p]->FocusRecord(rec);
        }
    }
    // FLastSave is cleared after success and failure alike, so a later save never reuses these
    // keys.
    FLastSave = {};
    UpdateActions();
    return ok;
}

void TFormTcdvForceTod::actCopyExecute()
{
    TGridView *g = ActiveGrid();
    // With a cell editor open, Ctrl+C copies the editor's selected text rather than the whole row.
    if (QLineEdit *editor = OpenEditor(g)) {
        editor->copy();
        return;
    }
    const int rec = g ? g->FocusedRecord() : -1;
    if (rec < 0)
        return;
    // The whole row goes to the clipboard as text in the form RowText builds.
    QApplication::clipboard()->setText(RowText(*g->GridModel(), rec));
}

void TFormTcdvForceTod::actPasteExecute()
{
    TGridView *g = ActiveGrid();
    // With a cell editor open, Ctrl+V pastes into that editor instead of replacing the row.
    if (QLineEdit *editor = OpenEditor(g)) {
        editor->paste();
        return;
    }
    const int rec = g ? g->FocusedRecord() : -1;
    if (rec < 0)
        return;
    // PasteRow decides which fields are accepted. A refusal is shown as a warning with its
    // message, and Save is re-evaluated either way.
    const TEditResult r = PasteRow(g->GridModel(), rec, QApplication::clipboard()->text());
    if (!r.Ok)
        ShowMsgDlg(this, KitAppTitle(), r.Message, KIT_T(T_ValidationCaption), QString(), mkWarning);
    UpdateActions();
}

void TFormTcdvForceTod::actClearExecute()
{
    TGridView *g = ActiveGrid();
    const int rec = g ? g->FocusedRecord() : -1;
    if (rec < 0)
        return;
    // Clear does not check for an open editor: Ctrl+Delete always clears the focused row of the
    // active page.
    ClearRow(g->GridModel(), rec);
    UpdateActions();
}


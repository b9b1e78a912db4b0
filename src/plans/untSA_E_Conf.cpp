/*
 * Runs a window for editing groups and their member intersections next to a map page: the group
 * grid on the left, the members of the focused group above the ungrouped intersections in the
 * middle, and the map on the right. Group rows and member edits are registered as two members of
 * one edit session, and SaveAll writes them together. Reads run through AsOneRead, and a read that
 * finds the connection lost leaves the lists shown as they were. Mouse and drag events on the two
 * grid viewports reorder members, which is held until a save, or move a member to another group,
 * which is written at once in its own transaction. Hooks in the shared TSaConfHost supply the
 * page, the outline style, positions and setup additions.
 */
#include "plans/untSA_E_Conf.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "foundation/DbConnection.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridView.h"
#include "core/windows/InAppMessage.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "plans/GroupStore.h"

namespace {

// A function-local static, so one host is shared by every window and exists on first use;
// SetSaConfHost overwrites it and SaConfHost reads it, and the window reads it again at each use
// rather than keeping a copy.
TSaConfHost &HostRef()
{
    static TSaConfHost host;
    return host;
}

// Marks a drag that started in the member grid; the payload is the focused record index as decimal
// text, and drops without this format are refused or passed on.
const char *const kMemberMime = "application/x-sa-member";

// Builds a margin-free row of action buttons; with stretchFirst the stretch comes before the
// buttons and pushes them right, otherwise after them and pushes them left. Every call in this
// file passes true.
QWidget *ButtonRow(QWidget *parent, std::initializer_list<std::pair<const char *, QAction *>> buttons,
                   bool stretchFirst)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    if (stretchFirst)
        h->addStretch();
    for (const auto &b : buttons)
        h->addWidget(NewActionButton(row, b.first, b.second, true));
    if (!stretchFirst)
        h->addStretch();
    return row;
}

// The group-number cell: a plain text editor, so that a typed or pasted text
// reaches the check; a text that is not a whole number above 0 is refused with
// its message and the cell keeps its value.
class TGroupNoDelegate : public QStyledItemDelegate
{
public:
    TGroupNoDelegate(std::function<void()> refused, QObject *parent)
        : QStyledItemDelegate(parent), FRefused(std::move(refused)) {}
    // No validator is set on the editor, so any typed or pasted text reaches setModelData and its
    // check there.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edtSA_NO"));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(index.data(Qt::EditRole).toString());
    }
    // An unchanged number makes no setData call, so committing the editor without a change writes
    // nothing to the model.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        QVariant value;
        if (!GroupStore::GroupNoFromText(edit->text(), &value)) {
            if (FRefused)
                FRefused();
            return;
        }
        if (value != index.data(Qt::EditRole))
            model->setData(index, value, Qt::EditRole);
    }

private:
    // May be empty; it is tested before each call.
    std::function<void()> FRefused;
};

} // namespace

// Replaces the whole host; open windows see the new hooks at their next use, since they read
// through SaConfHost each time.
void SetSaConfHost(const TSaConfHost &host)
{
    HostRef() = host;
}

const TSaConfHost &SaConfHost()
{
    return HostRef();
}

// The order matters: the actions exist before BuildPanels binds buttons to them, the views exist
// before BuildGrids gives them models, pnlMapView exists before the page is made inside it, and
// BuildSession needs the models and views in place.
TfrmSA_E_Conf::TfrmSA_E_Conf(QWidget *owner) : TfrmBase(owner)
{
    setObjectName(QStringLiteral("frmSA_E_Conf"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 760);
    // Each action is owned by the window and added to it so its shortcut works; its object name is
    // also the key Retranslate uses to find its caption ("<name>.Caption").
    auto make = [this](QAction *&a, const char *name) {
        a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
    };
    make(actSASearch, "actSASearch");
    make(actSAAdd, "actSAAdd");
    make(actSADelete, "actSADelete");
    make(actSASave, "actSASave");
    make(actLCReset, "actLCReset");
    make(actLCSearch, "actLCSearch");
    make(actLCSave, "actLCSave");
    make(actWebViewRefresh, "actWebViewRefresh");
    make(actShowDevTool, "actShowDevTool");
    actWebViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actShowDevTool->setShortcut(QKeySequence(Qt::Key_F12));
    // WindowShortcut makes F5 and F12 fire from anywhere in this window, not just from a focused
    // button.
    for (QAction *a : {actWebViewRefresh, actShowDevTool})
        a->setShortcutContext(Qt::WindowShortcut);

    BuildPanels();
    BuildGrids();

    connect(actSASearch, &QAction::triggered, this, [this] { actSASearchExecute(); });
    connect(actSAAdd, &QAction::triggered, this, [this] { actSAAddExecute(); });
    connect(actSADelete, &QAction::triggered, this, [this] { FSACtrl->DeleteRecord(); });
    connect(actSASave, &QAction::triggered, this, [this] { actSASaveExecute(); });
    connect(actLCReset, &QAction::triggered, this, [this] { actLCResetExecute(); });
    connect(actLCSearch, &QAction::triggered, this, [this] { actLCSearchExecute(); });
    connect(actLCSave, &QAction::triggered, this, [this] { actLCSaveExecute(); });
    // Reloads the page from the data module's G_MIN_URL; without a page or a data module it does
    // nothing.
    connect(actWebViewRefresh, &QAction::triggered, this, [this] {
        if (FPage && DM)
            FPage->Load(DM->G_MIN_URL);
    });
    connect(actShowDevTool, &QAction::triggered, this, [this] {
        if (FPage)
            FPage->ShowDevTools();
    });

    // Refresh and developer tools only for the administrator.
    const bool admin = DM && DM->G_ADMIN_MODE;
    // Hidden and also disabled, so for a non-administrator the F5 and F12 shortcuts cannot trigger
    // them either.
    for (QAction *a : {actWebViewRefresh, actShowDevTool}) {
        a->setVisible(admin);
        a->setEnabled(admin);
    }

    // A page is made only when the host supplies MakePage; without one showEvent loads the lists
    // at once. InitMapPage is registered to run when the page's map view is ready.
    if (SaConfHost().MakePage) {
        FPage = SaConfHost().MakePage(this, pnlMapView);
        if (FPage)
            FPage->SetMapViewInit([this] { InitMapPage(); });
    }
    BuildSession();
    InitLanguage();
    UpdateActions();
}

void TfrmSA_E_Conf::BuildPanels()
{
    // Lists: groups left; members over the ungrouped intersections in the middle;
    // the map right.
    auto *root = new QVBoxLayout(this);
    // Three panes in one horizontal splitter, sharing extra width 2:3:5 between groups, members
    // and map.
    auto *split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lblSAList = new QLabel(left);
    gtvSAList = new TGridView(left);
    gtvSAList->setObjectName(QStringLiteral("gtvSAList"));
    lv->addWidget(lblSAList);
    lv->addWidget(gtvSAList, 1);
    lv->addWidget(ButtonRow(left, {{"btnSASearch", actSASearch}, {"btnSAAdd", actSAAdd},
                                   {"btnSADelete", actSADelete}, {"btnSASave", actSASave}}, true));

    auto *middle = new QWidget(split);
    auto *mv = new QVBoxLayout(middle);
    mv->setContentsMargins(0, 0, 0, 0);
    lblLCList = new QLabel(middle);
    gtvLCList = new TGridView(middle);
    gtvLCList->setObjectName(QStringLiteral("gtvLCList"));
    lblNotGrouped = new QLabel(middle);
    gtvNotGrouped = new TGridView(middle);
    gtvNotGrouped->setObjectName(QStringLiteral("gtvNotGrouped"));
    mv->addWidget(lblLCList);
    mv->addWidget(gtvLCList, 3);
    mv->addWidget(ButtonRow(middle, {{"btnLCReset", actLCReset}, {"btnLCSearch", actLCSearch},
                                     {"btnLCSave", actLCSave}}, true));
    mv->addWidget(lblNotGrouped);
    mv->addWidget(gtvNotGrouped, 2);

    pnlMapView = new QWidget(split);
    pnlMapView->setObjectName(QStringLiteral("pnlMapView"));
    pnlMapView->setMinimumWidth(300);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 5);

    auto *bottom = new QWidget(this);
    auto *bh = new QHBoxLayout(bottom);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->addWidget(NewActionButton(bottom, "btnWebViewRefresh", actWebViewRefresh, true));
    bh->addWidget(NewActionButton(bottom, "btnShowDevTool", actShowDevTool, true));
    bh->addStretch();
    bh->addWidget(NewActionButton(bottom, "btnClose", actClose, true));
    root->addWidget(bottom);
}

void TfrmSA_E_Conf::BuildGrids()
{
    // Group list: number (1 up) and name, both required.
    FSAModel = new TGridModel(this);
    // The group number is the key, must lie in 1..32767 and is required; the name is required and
    // at most 100 characters.
    FSAModel->SetColumns({TGridColumn("SA_NO").Key("gtvSAListSA_NO.Caption").W(70).Range(1, 32767).Req(),
                          TGridColumn("SA_NAME").Key("gtvSAListSA_NAME.Caption").W(160).Left().Max(100).Req()});
    FSAModel->SetPrimaryKeys({QStringLiteral("SA_NO")});
    gtvSAList->SetGridModel(FSAModel);
    // The number column gets the text editor; a refused text shows the IDS_13 warning and the cell
    // keeps its value.
    gtvSAList->SetColumnDelegate(FSAModel->ColumnIndex(QStringLiteral("SA_NO")), new TGroupNoDelegate([this] {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_13")), KitAppTitle(), QString(), mkWarning);
    }, this));
    FSACtrl = new TGridController(gtvSAList, this);
    FSACtrl->SetSearchProc([this] { actSASearchExecute(); });
    // Keeps the save buttons in step with the edit state of each grid.
    connect(FSACtrl, &TGridController::EditedChanged, this, [this] { UpdateActions(); });

    // Member list: only the order is edited.
    FLCModel = new TGridModel(this);
    // (the group as read as well: a member another console moved is not written back)
    FLCModel->SetColumns({TGridColumn("INT_LCNO").Key("gtvLCListINT_LCNO.Caption").W(60).RO(),
                          TGridColumn("INT_NAME").Key("gtvLCListINT_NAME.Caption").W(160).Left().RO(),
                          TGridColumn("INT_SAINDEX").Key("gtvLCListINT_SAINDEX.Caption").W(70).Range(1, 32767).Req(),
                          TGridColumn("INT_SANO").Hidden().RO()});
    // The intersection number is the member key; SaveMembers and the drag code read it back
    // through KeyValue.
    FLCModel->SetPrimaryKeys({QStringLiteral("INT_LCNO")});
    gtvLCList->SetGridModel(FLCModel);
    FLCCtrl = new TGridController(gtvLCList, this);
    FLCCtrl->SetSearchProc([this] { actLCSearchExecute(); });
    connect(FLCCtrl, &TGridController::EditedChanged, this, [this] { UpdateActions(); });

    FNotGroupedModel = new TGridModel(this);
    FNotGroupedModel->SetColumns({TGridColumn("INT_LCNO").Key("gtvNotGroupedINT_LCNO.Caption").W(60),
                                  TGridColumn("INT_NAME").Key("gtvNotGroupedINT_NAME.Caption").W(160).Left()},
                                 false);
    // A browse-only list; its column 0 is INT_LCNO, which the double-click handler reads by index.
    FNotGroupedModel->SetReadOnly(true);
    gtvNotGrouped->SetGridModel(FNotGroupedModel);
    gtvNotGrouped->SetBrowseMode(true);

    connect(gtvSAList, &TGridView::FocusedRecordChanged, this, [this] { GroupRowFocused(); });
    // Pans only when the number or name column is focused, so a double-click on the order column
    // is left to the editor.
    connect(gtvLCList, &TGridView::RecordDoubleClicked, this, [this](int rec) {
        const int col = gtvLCList->FocusedColumn();
        if (col == FLCModel->ColumnIndex(QStringLiteral("INT_LCNO")) ||
            col == FLCModel->ColumnIndex(QStringLiteral("INT_NAME")))
            PanToLc(GroupStore::CellInt(FLCModel->Value(rec, QStringLiteral("INT_LCNO"))));
    });
    connect(gtvNotGrouped, &TGridView::RecordDoubleClicked, this,
            [this](int rec) { PanToLc(GroupStore::CellInt(FNotGroupedModel->Value(rec, 0))); });

    // Member rows are dragged onto member rows (reorder) or group rows (move).
    gtvLCList->viewport()->installEventFilter(this);
    // Mouse and drag events reach the viewport, not the view itself, so the filter and drop
    // acceptance are put there.
    gtvLCList->viewport()->setAcceptDrops(true);
    gtvSAList->viewport()->installEventFilter(this);
    gtvSAList->viewport()->setAcceptDrops(true);
}

TfrmSA_E_Conf::~TfrmSA_E_Conf() = default;

void TfrmSA_E_Conf::BuildSession()
{
    // The group list: a grid member (reloaded with the group that was focused
    // focused again, which shows its members) with the group rules as its check.
    FSAMember = Session().AddGrid(
        QStringLiteral("groups"), FSAModel, gtvSAList,
        [this](QSqlDatabase db, const TGridRow &row) { SaMembers::SaveGroupRow(db, row, FGroupNodes, FSAModel); },
        [this] {
            // Keeps the focused group's key and display row, reloads, then refocuses by key. If
            // the group is gone, the row at the same place is focused, else the last; e.g. display
            // row 3 noted and 3 rows left gives row 2.
            const int rec = gtvSAList->FocusedRecord();
            const QVariant key = rec >= 0 ? FSAModel->Value(rec, QStringLiteral("SA_NO")) : QVariant();
            const int noted = rec >= 0 ? gtvSAList->DisplayOfRecord(rec) : -1;
            actSASearchExecute();
            const int again = key.isValid() ? FSAModel->FindKeyValue(TRowKey{key}) : -1;
            const int n = gtvSAList->DisplayCount();
            if (again >= 0)
                gtvSAList->FocusRecord(again);
            else if (n > 0) // a deleted group: the row at its place, else the last one
                gtvSAList->FocusDisplayRow(noted >= 0 && noted < n ? noted : n - 1);
        });
    // The group check also tests for duplicate numbers.
    Session().Member(FSAMember).Check = [this] { return ValidateGroups(true); };

    TEditMember members;
    members.Name = QStringLiteral("members");
    members.Dirty = [this] { return LCEdited(); };
    // Commits any open cell editor into the model before the check and the write see the rows.
    members.Post = [this] { gtvLCList->PostEdit(); };
    members.Check = [this] {
        const int idx = FLCModel->ColumnIndex(QStringLiteral("INT_SAINDEX"));
        // Only the order column is required; no columns are tested for duplicates.
        return ValidateEx(gtvLCList, {}, {idx}, FLCModel->StateIdx(), false, KIT_T(T_CheckRequiredField), QString());
    };
    members.FocusProblem = [this] { gtvLCList->OpenFocusedEditor(); };
    // With no group shown, NoGroupShown tells the operator and the members are not written.
    members.Prepare = [this] { return !NoGroupShown(); };
    // The operator's order values and the held outline stay for another try when it fails.
    // Only what the operator changed is written: the outline when drawn here, the
    // member rows edited or moved.
    members.Write = [this](QSqlDatabase db) {
        FMembersGone.clear(); // (a run is made again whole)
        // The outline text is passed only when it was changed on the map, otherwise nullptr;
        // members found deleted elsewhere are gathered into FMembersGone for SaveAll to report.
        const int n = SaMembers::SaveMembers(db, FSelectedSANo, *FLCModel, FGroupNodes, FOutlineRow.get(),
                                             FOutlineModified ? &FSAGeoJSON : nullptr, &FMembersGone);
        return n; // (nothing is said saved when nothing was written)
    };
    members.Reload = [this] { actLCSearchExecute(); };
    FLCMember = Session().Add(members);
}

void TfrmSA_E_Conf::SaveAll()
{
    // After a commit every listener is told through the REFRESH_SA_CONF in-app message.
    TEditSaveOptions o;
    o.OnCommitted = [](const TEditWriteResult &) { RaiseInAppMessage(&TInAppMessage::REFRESH_SA_CONF); };
    FMembersGone.clear();
    EditSessionSave(this, Session(), o);
    if (!FMembersGone.isEmpty()) {
        // members another console deleted, let go over with Yes: nothing of them was stored
        QStringList numbers;
        // The gone members are listed in one message, e.g. "12, 40", and cleared so a later save
        // does not report them again.
        for (int lc : std::as_const(FMembersGone))
            numbers << QString::number(lc);
        FMembersGone.clear();
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_MembersGone")).arg(numbers.join(QStringLiteral(", "))),
                   KIT_T(T_SaveQryCaption), QString(), mkInformation);
    }
    UpdateActions();
}

// Moving to another group asks about unsaved member edits only; group grid edits are not part of
// the question.
void TfrmSA_E_Conf::GroupRowFocused()
{
    // Set while this method refocuses the old row, because FocusRecord emits FocusedRecordChanged
    // again and would otherwise ask a second time.
    if (FRefocusing)
        return;
    const int rec = gtvSAList->FocusedRecord();
    const int group = rec >= 0 ? GroupStore::CellInt(FSAModel->Value(rec, QStringLiteral("SA_NO"))) : 0;
    if (FSelectedSANo != 0 && group != FSelectedSANo
        && !ConfirmDiscard({FLCMember})) {
        // No: the members keep their edits and their group stays focused.
        for (int r = 0; r < FSAModel->RecordCount(); ++r)
            if (GroupStore::CellInt(FSAModel->Value(r, QStringLiteral("SA_NO"))) == FSelectedSANo) {
                FRefocusing = true;
                gtvSAList->FocusRecord(r);
                FRefocusing = false;
                break;
            }
        // Also when the old group's row is no longer found: the new row stays focused but its
        // members are not loaded.
        return;
    }
    GroupFocusChanged();
}

void TfrmSA_E_Conf::Retranslate()
{
    TfrmBase::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSAList->setText(Tx(QStringLiteral("lblSAList.Caption")));
    lblLCList->setText(Tx(QStringLiteral("lblLCList.Caption")));
    lblNotGrouped->setText(Tx(QStringLiteral("lblNotGrouped.Caption")));
    // Each caption is looked up by object name plus ".Caption", so renaming an action also changes
    // its text key.
    for (QAction *a : {actSASearch, actSAAdd, actSADelete, actSASave, actLCReset, actLCSearch, actLCSave,
                       actWebViewRefresh, actShowDevTool})
        a->setText(Tx(a->objectName() + QStringLiteral(".Caption")));
    for (TGridView *g : {gtvSAList, gtvLCList, gtvNotGrouped})
        g->Retranslate(TextTable());
}

void TfrmSA_E_Conf::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    // Only the first show loads the page and lists; later shows after a hide do nothing more.
    if (FShown)
        return;
    FShown = true;
    if (FPage && DM)
        FPage->Load(DM->G_MIN_URL);
    else
        PageLoaded(); // no map: the lists load at once
}

void TfrmSA_E_Conf::closeEvent(QCloseEvent *e)
{
    TfrmBase::closeEvent(e);
    // The host redraws outlines only when the close went through.
    if (e->isAccepted() && SaConfHost().RedrawOutlines)
        SaConfHost().RedrawOutlines();
}

bool TfrmSA_E_Conf::SAEdited() const
{
    return FSACtrl->Edited();
}

bool TfrmSA_E_Conf::LCEdited() const
{
    // Outline edits drawn on the map count as member edits even when no grid row changed.
    return FOutlineModified || FLCCtrl->Edited();
}

void TfrmSA_E_Conf::UpdateActions()
{
    actSASave->setEnabled(SAEdited());
    actLCSave->setEnabled(LCEdited());
    // Delete is enabled whenever there is any group row.
    actSADelete->setEnabled(FSAModel->RecordCount() > 0);
}

// ------------------------------------------------------------------ page

void TfrmSA_E_Conf::InitMapPage()
{
    if (!FPage || !FPage->BrowserExists())
        return;
    SaMembers::TPageSetup s;
    s.Lat = FLat;
    s.Lng = FLng;
    s.Zoom = FZoom;
    if (DM) {
        s.TileUrl = DM->G_TILE_URL;
        s.MapName = DM->G_MAP_NAME;
        s.Bounds = DM->G_MAP_BOUNDS;
        s.NodeGeoJson = DM->G_NodeGeoJson;
        s.LinkGeoJson = DM->G_LinkGeoJson;
        s.AppPort = DM->G_APP_CTRL_PORT;
        // The smaller of the node and link offsets plus 2; e.g. offsets 3 and 5 give 5.
        s.ZoomOffset = qMin(int(DM->G_NODE_MAXZOOM_OFFSET), int(DM->G_LINK_MAXZOOM_OFFSET)) + 2;
    }
    // The host may change any field after these defaults are filled in.
    if (SaConfHost().FillSetup)
        SaConfHost().FillSetup(s);
    FPage->ExecuteJavaScript(SaMembers::SetupScript(s));
}

bool TfrmSA_E_Conf::PageMessage(const QString &name, const QVariantList &args)
{
    // Three names are handled here: drawSA redraws the outline and syncs it back, modified marks
    // the outline as edited, and sync holds the page's outline text, which the member Write stores
    // when the outline was modified.
    if (name == QLatin1String("drawSA")) {
        DrawSAOnMap(true);
    } else if (name == QLatin1String("modified")) {
        FOutlineModified = true;
        UpdateActions();
    } else if (name == QLatin1String("sync")) {
        FSAGeoJSON = args.value(0).toString();
    } else {
        // Every other message goes to the map link; its load step starts the list reads, and false
        // is returned only for a message the link does not own.
        const TMapPageLink::TStep step = FMapLink.Handle(name, args, FPage.get(), this, SaConfHost());
        if (step == TMapPageLink::psLoadStep)
            PageLoaded();
        return step != TMapPageLink::psNotMine;
    }
    return true;
}

void TfrmSA_E_Conf::PageLoadFailed()
{
    // Only a failure while still loading counts, so the lists are not read twice after a load that
    // already finished.
    if (!FPage || !FPage->IsLoading())
        return;
    TMapPageLink::Failed(FPage.get());
    PageLoaded();
}

void TfrmSA_E_Conf::PageLate()
{
    PageLoaded();
}

void TfrmSA_E_Conf::PageLoaded()
{
    // All list reads of the load share one operation, so one lost connection gives one message.
    AsOneRead([this] { PageLoadedLists(); });
}

void TfrmSA_E_Conf::PageLoadedLists()
{
    LoadNotGrouped();
    LoadGroupList();
    if (FSAModel->RecordCount() > 0) {
        // Signals are blocked so focusing the first row does not run GroupRowFocused and its
        // discard question; GroupFocusChanged is called directly instead.
        const QSignalBlocker block(gtvSAList);
        gtvSAList->FocusRecord(0);
    }
    GroupFocusChanged();
    gtvSAList->setFocus();
}

void TfrmSA_E_Conf::ClearSAOnMap()
{
    if (FPage && FPage->IsPageReady())
        FPage->ExecuteJavaScript(SaMembers::ClearOutlineScript());
}

void TfrmSA_E_Conf::DrawSAOnMap(bool sync)
{
    if (!FPage || !FPage->IsPageReady())
        return;
    // The host's style when it supplies one, else the default style.
    const SaMembers::TOutlineStyle style =
        SaConfHost().OutlineStyle ? SaConfHost().OutlineStyle() : SaMembers::TOutlineStyle();
    FPage->ExecuteJavaScript(SaMembers::DrawOutlineScript(style, sync));
}

void TfrmSA_E_Conf::PanToLc(int lcNo)
{
    // Needs a ready page, a positive number and the host's position lookup; it pans only when the
    // lookup succeeds.
    if (!FPage || !FPage->IsPageReady() || lcNo <= 0 || !SaConfHost().LcPosition)
        return;
    QString lat, lng;
    if (SaConfHost().LcPosition(lcNo, &lat, &lng))
        FPage->ExecuteJavaScript(SaMembers::PanToScript(lat, lng));
}

// ------------------------------------------------------------------ loads

void TfrmSA_E_Conf::AsOneRead(const std::function<void()> &reads)
{
    // One box for a lost connection, whichever of the lists found it.
    if (DM)
        DM->RunAsOneOperation(this, reads, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    else
        reads();
}

void TfrmSA_E_Conf::actSASearchExecute()
{
    // Members are refreshed only when the group list was read or a non-connection failure was
    // handled, not after a lost connection.
    AsOneRead([this] {
        if (LoadGroupList())
            GroupFocusChanged();
    });
}

// Needs a data module, which it dereferences. Any failure is shown; *lost is set only for a failed
// read whose error is a lost connection.
bool TfrmSA_E_Conf::ReadList(QSqlQuery &q, bool *lost)
{
    // Read first, through the data module's read (once more on a new connection);
    // the caller fills its grid only when it succeeded.
    QSqlError e;
    const bool ok = DM->ExecPrepared(q, &e);
    if (lost)
        *lost = !ok && IsConnectionLost(e);
    if (!ok)
        DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    return ok;
}

bool TfrmSA_E_Conf::LoadGroupList()
{
    if (!DM)
        return false;
    QSqlQuery q(DM->ReadCon());
    q.prepare(QStringLiteral(" SELECT SA_NO, SA_NAME FROM SCS_M_SAOPERATE ORDER BY SA_NO "));
    bool lost = false;
    const bool ok = ReadList(q, &lost);
    // Any other failure still runs the load bracket without loading rows and returns true.
    if (!ok && lost)
        return false; // the groups shown stay, edits and all
    // Blocked so the reload does not run GroupRowFocused and its discard question.
    const QSignalBlocker block(gtvSAList);
    FSACtrl->BeginLoad();
    if (ok)
        FSAModel->LoadQuery(q, {QStringLiteral("SA_NO")});
    FSACtrl->EndLoad();
    // Group 0 reads the nodes of all groups and replaces the held map.
    if (ok)
        ReadGroupNodes(0);
    UpdateActions();
    return true;
}

void TfrmSA_E_Conf::GroupFocusChanged()
{
    const int rec = gtvSAList->FocusedRecord();
    // A row whose number cell gives 0, such as a new row, counts as no group.
    const int group = rec >= 0 ? GroupStore::CellInt(FSAModel->Value(rec, QStringLiteral("SA_NO"))) : 0;
    // The members of the group shown are read before anything is cleared: a read
    // that fails keeps them and the outline, edits and all.
    QSqlQuery q(DM ? DM->ReadCon() : QSqlDatabase());
    if (group != 0 && DM) {
        q.prepare(SaMembers::MembersSql());
        q.bindValue(QStringLiteral(":SA_NO"), group);
        bool lost = false;
        // A read failure that is not a lost connection goes on: the query stays inactive and
        // FillLCList finds no members.
        if (!ReadList(q, &lost) && lost && group == FSelectedSANo)
            return;
    }
    // The held outline belongs to the group that was shown: never carried over.
    ClearSAOnMap();
    FSelectedSANo = 0;
    FSAGeoJSON.clear();
    FOutlineModified = false;
    FLCCtrl->BeginLoad();
    FLCCtrl->EndLoad();
    // Without a focused row nothing is filled and the ungrouped list is not reread; a new row with
    // no number rereads only the ungrouped list and leaves FSelectedSANo at 0.
    if (rec >= 0) {
        if (group != 0)
            FillLCList(group, q);
        LoadNotGrouped();
    }
    UpdateActions();
}

void TfrmSA_E_Conf::FillLCList(int group, QSqlQuery &q)
{
    // Set first, so the outline reads below use this group.
    FSelectedSANo = group;
    FLCCtrl->BeginLoad();
    // Found only for an active query that loaded at least one row; otherwise the grid is cleared.
    const bool found = q.isActive() && FLCModel->LoadQuery(q, {QStringLiteral("INT_LCNO")}) > 0;
    if (!found)
        FLCModel->Clear();
    FLCCtrl->EndLoad();
    FOutlineModified = false;
    ReadGroupNodes(group);
    // (the stored outline as read, also for a group without members: what a reset compares)
    FOutlineExisted = false;
    FOutlineStored = QVariant();
    if (DM && !found)
        SaMembers::StoredOutline(DM->ReadCon(), group, &FOutlineExisted, &FOutlineStored);
    // With members, LoadSALatLngs reads the stored outline and draws it.
    if (found)
        LoadSALatLngs();
    UpdateActions();
}

void TfrmSA_E_Conf::ReadGroupNodes(int group)
{
    if (!DM)
        return;
    SaMembers::TGroupNodes nodes;
    QSqlError e;
    const bool ok = DM->RunRead(
        ReadReportingFailure([&nodes, group](QSqlDatabase db) { nodes = SaMembers::ReadGroupNodes(db, group); }), &e);
    if (!ok) {
        // (the nodes as read before stay: a save compares them and asks about the difference)
        DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return;
    }
    // Group 0 or below replaces the whole map; a positive group replaces only its own entry, with
    // an empty default when the read has none.
    if (group <= 0)
        FGroupNodes = nodes;
    else
        FGroupNodes.insert(group, nodes.value(group));
}

void TfrmSA_E_Conf::LoadSALatLngs()
{
    if (!DM)
        return;
    bool exists = false;
    QVariant stored;
    const QString text = SaMembers::StoredOutline(DM->ReadCon(), FSelectedSANo, &exists, &stored);
    // (what the save and the reset check the stored outline against)
    FOutlineExisted = exists;
    FOutlineStored = stored;
    // FOutlineRow must be non-null; it holds the stored row or is cleared.
    if (exists)
        SaMembers::ReadOutlineRow(FOutlineRow.get(), FSelectedSANo, stored);
    else
        FOutlineRow->Clear();
    if (!exists) {
        ClearSAOnMap();
        return;
    }
    FSAGeoJSON = text;
    // With no ready page the text is held but not drawn.
    if (!FPage || !FPage->IsPageReady())
        return;
    const QString script = FSAGeoJSON.trimmed().isEmpty() ? QString() : SaMembers::OutlineLoadScript(FSAGeoJSON);
    if (script.isEmpty()) {
        // Nothing stored, or a text that is not an outline: nothing drawn, the text stays.
        ClearSAOnMap();
        return;
    }
    FPage->ExecuteJavaScript(script);
    DrawSAOnMap(false);
}

void TfrmSA_E_Conf::LoadNotGrouped()
{
    if (!DM)
        return;
    QList<QVariantList> rows;
    QSqlError e;
    // The read counts as successful only when NotGrouped leaves its text empty.
    const bool ok = DM->RunRead(
        [&rows](QSqlDatabase db, QSqlError *error) {
            QString text;
            rows = SaMembers::NotGrouped(db, &text, error);
            return text.isEmpty();
        },
        &e);
    if (!ok)
        DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    if (!ok && IsConnectionLost(e))
        return; // the list shown stays
    // Any other failure still replaces the list with the rows returned, which may be none.
    FNotGroupedModel->Clear();
    FNotGroupedModel->BeginUpdate();
    for (const QVariantList &r : rows)
        FNotGroupedModel->AddLoaded(r);
    FNotGroupedModel->EndUpdate();
}

void TfrmSA_E_Conf::actLCSearchExecute()
{
    // Works only while a group is shown; the number is taken before the read so the same group is
    // refilled.
    if (!DM || FSelectedSANo == 0)
        return;
    AsOneRead([this] {
        const int group = FSelectedSANo;
        QSqlQuery q(DM->ReadCon());
        q.prepare(SaMembers::MembersSql());
        q.bindValue(QStringLiteral(":SA_NO"), group);
        bool lost = false;
        if (!ReadList(q, &lost) && lost)
            return; // the members and the outline shown stay, edits and all
        ClearSAOnMap();
        FillLCList(group, q);
        LoadNotGrouped();
    });
}

// ------------------------------------------------------------------ group side

void TfrmSA_E_Conf::actSAAddExecute()
{
    // The new row is focused on its number column, and the member side is reset because the row
    // has no number yet.
    const int rec = FSACtrl->AppendRecord();
    if (rec >= 0)
        gtvSAList->FocusRecord(rec, FSAModel->ColumnIndex(QStringLiteral("SA_NO")));
    GroupFocusChanged();
}

TRtnBoolStr TfrmSA_E_Conf::ValidateGroups(bool dupCheck)
{
    const int no = FSAModel->ColumnIndex(QStringLiteral("SA_NO"));
    const int name = FSAModel->ColumnIndex(QStringLiteral("SA_NAME"));
    // Group numbers are tested for duplicates, and both columns are required.
    TRtnBoolStr r = ValidateEx(gtvSAList, {no}, {no, name}, FSAModel->StateIdx(), dupCheck,
                               KIT_T(T_CheckRequiredField), Tx(QStringLiteral("IDS_11")) + KIT_T(T_DuplicateMsg));
    if (!r.rtn)
        return r;
    // A further number check names the bad record, which is focused; over the maximum gives IDS_2
    // from the TfrmSA_E_Master texts, any other problem the required-field message.
    const GroupStore::TNumberCheck check = GroupStore::CheckGroupNumbers(*FSAModel, no);
    if (check.Record >= 0) {
        gtvSAList->FocusRecord(check.Record, no);
        r.rtn = false;
        r.msg = check.OverMax ? TsiLangDispatcher::instance()->Text(QStringLiteral("TfrmSA_E_Master"),
                                                                      QStringLiteral("IDS_2"))
                              : KIT_T(T_CheckRequiredField);
    }
    return r;
}

void TfrmSA_E_Conf::actSASaveExecute()
{
    SaveAll();
}

// ------------------------------------------------------------------ member side

bool TfrmSA_E_Conf::NoGroupShown()
{
    // Returns true after telling the operator when no group is shown; used by the member Prepare
    // step and by the reset.
    if (FSelectedSANo != 0)
        return false;
    ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_3")) + QLatin1Char('\n') + Tx(QStringLiteral("IDS_4")),
               KIT_T(T_SaveQryCaption), QString(), mkInformation);
    return true;
}

void TfrmSA_E_Conf::actLCSaveExecute()
{
    SaveAll();
}

void TfrmSA_E_Conf::actLCResetExecute()
{
    // The question comes before the group check, so with no group shown the operator is asked
    // first and then told.
    if (ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_1")), Tx(QStringLiteral("IDS_2")), QString(),
                   mkQuestion) != mrYes)
        return;
    if (NoGroupShown())
        return;
    // Values are copied into the transaction lambda so it does not read the window while it runs.
    const int saNo = FSelectedSANo;
    const bool existed = FOutlineExisted;
    const QVariant asRead = FOutlineStored;
    // (the group's name as read and the other groups read: a group another console
    // renumbered is found by them under its number now)
    QVariant name;
    QList<int> others;
    for (int r = 0; r < FSAModel->RecordCount(); ++r) {
        const TGridRow row = FSAModel->Row(r);
        // New rows without a key are left out of both the name and the other groups.
        if (row.KeyValue.IsEmpty())
            continue;
        const int group = GroupStore::CellInt(row.KeyValue.Part(0));
        if (group != saNo)
            others << group;
        else
            name = (row.Loaded.isEmpty() ? row.Values : row.Loaded).value(QStringLiteral("SA_NAME"));
    }
    bool reset = false;
    const TGridsSaveResult saved
        = RunGridsSave(this, {}, false, [saNo, existed, asRead, name, others, &reset](QSqlDatabase db) {
              reset = SaMembers::ResetOutline(db, saNo, existed, asRead, name, others);
          });
    if (saved.Cancelled)
        return;
    const TTransactionResult &tx = saved.Tx;
    // When ShowSaveFailure returns true the members are reread; either way nothing is reported as
    // reset.
    if (!tx.Ok) {
        if (DM->ShowSaveFailure(this, tx.Error, tx.DbError, tx.OutcomeUnknown, Tx(QStringLiteral("IDS_7")),
                                Tx(QStringLiteral("IDS_8"))))
            actLCSearchExecute();
        return;
    }
    // (Yes to a group another console deleted: nothing was reset)
    ShowMsgDlg(this, KitAppTitle(), reset ? Tx(QStringLiteral("IDS_5")) : Tx(QStringLiteral("IDS_GroupGone")).arg(saNo),
               Tx(QStringLiteral("IDS_6")), QString(), mkInformation);
    // Reread after both outcomes, so the list shows what is stored now.
    actLCSearchExecute();
}

bool TfrmSA_E_Conf::DropOnMember(int targetRec)
{
    // The dragged row is the focused record, since a drag starts only with a focused member.
    const int from = gtvLCList->FocusedRecord();
    if (from < 0 || targetRec < 0 || targetRec == from || targetRec >= FLCModel->RecordCount())
        return false;
    // Reorder returning false means nothing changed; otherwise the new order is marked edited and
    // is written only at the next save.
    if (!SaMembers::Reorder(*FLCModel, from, targetRec))
        return false;
    FLCCtrl->SetEdited(true);
    gtvLCList->FocusRecord(targetRec);
    UpdateActions();
    return true;
}

bool TfrmSA_E_Conf::DropOnGroup(int groupRec)
{
    const int from = gtvLCList->FocusedRecord();
    if (from < 0 || groupRec < 0 || groupRec >= FSAModel->RecordCount())
        return false;
    // Dropping onto the group already shown is not excluded here.
    const int target = GroupStore::CellInt(FSAModel->Value(groupRec, QStringLiteral("SA_NO")));
    const int lcNo = FLCModel->KeyValue(from).Part(0).toInt();
    if (target <= 0 || lcNo <= 0)
        return false;
    // The question names the target group by the text of its column 1, the name, in place of %s.
    const QString text = Tx(QStringLiteral("IDS_14")).replace(QStringLiteral("%s"), FSAModel->Text(groupRec, 1)) +
                         QLatin1Char('\n') + Tx(QStringLiteral("IDS_15")) + QLatin1Char('\n') +
                         Tx(QStringLiteral("IDS_16"));
    if (ShowMsgDlg(this, KitAppTitle(), text, KIT_T(T_SaveQryCaption), QString(), mkQuestion) != mrYes)
        return false;
    // (the member's row as this page read it: one another console moved, renamed or
    // deleted since is named in the one question before the move is written)
    const TStoredSet member = SaMembers::MemberRow(*FLCModel, from);
    const QList<int> others = SaMembers::OtherMembers(*FLCModel, from);
    bool moved = false;
    const TGridsSaveResult saved = RunGridsSave(this, {}, false, [&member, &others, target, &moved](QSqlDatabase db) {
        moved = SaMembers::MoveToGroup(db, member, target, others);
    });
    if (saved.Cancelled)
        return false;
    const TTransactionResult &tx = saved.Tx;
    if (!tx.Ok) {
        // The member list stays as it was (the move is shown only once stored).
        if (DM->ShowSaveFailure(this, tx.Error, tx.DbError, tx.OutcomeUnknown))
            actLCSearchExecute();
        return false;
    }
    if (!moved) {
        // Yes to an intersection another console deleted: nothing was moved, and it is
        // gone from the list read again.
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_MemberGone")).arg(lcNo), KIT_T(T_SaveQryCaption),
                   QString(), mkInformation);
        actLCSearchExecute();
        return false;
    }
    // Either way the members are reread; focusing another row goes through GroupRowFocused, which
    // asks about unsaved member edits first.
    if (gtvSAList->FocusedRecord() == groupRec)
        GroupFocusChanged();
    else
        gtvSAList->FocusRecord(groupRec);
    return true;
}

// ------------------------------------------------------------------ mouse

bool TfrmSA_E_Conf::eventFilter(QObject *watched, QEvent *event)
{
    const bool onMembers = watched == gtvLCList->viewport();
    const bool onGroups = watched == gtvSAList->viewport();
    if (!onMembers && !onGroups)
        return TfrmBase::eventFilter(watched, event);
    TGridView *view = onMembers ? gtvLCList : gtvSAList;
    // Maps a view row to its record, since display order can differ from record order; -1 outside
    // any row.
    auto recordAt = [view](const QPoint &pos) {
        const QModelIndex i = view->indexAt(pos);
        return i.isValid() ? view->RecordAtDisplay(i.row()) : -1;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        // A left press on the members notes where a drag may start; a Ctrl left press on the
        // groups fits the outline on the map. The press still goes to the base filter afterwards.
        if (onMembers && m->button() == Qt::LeftButton)
            FDragStart = m->position().toPoint();
        if (onGroups && m->button() == Qt::LeftButton && (m->modifiers() & Qt::ControlModifier) && FPage &&
            FPage->IsPageReady())
            FPage->ExecuteJavaScript(SaMembers::FitOutlineScript());
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        // A drag starts once the mouse has moved the start distance (Manhattan length) from the
        // press with a member focused; clearing FDragStart allows one drag per press.
        if (onMembers && (m->buttons() & Qt::LeftButton) && !FDragStart.isNull() &&
            (m->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance() &&
            gtvLCList->FocusedRecord() >= 0) {
            FDragStart = QPoint();
            auto *drag = new QDrag(this);
            auto *mime = new QMimeData;
            mime->setData(QString::fromLatin1(kMemberMime), QByteArray::number(gtvLCList->FocusedRecord()));
            drag->setMimeData(mime);
            // exec blocks until the drag ends; the move event is consumed.
            drag->exec(Qt::MoveAction);
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDragMoveEvent *>(event);
        const int rec = recordAt(d->position().toPoint());
        // Accepts only a member drag over a record; on the member grid not onto the dragged row
        // itself. Both events are always consumed.
        const bool ok = d->mimeData()->hasFormat(QString::fromLatin1(kMemberMime)) && rec >= 0 &&
                        (onGroups || rec != gtvLCList->FocusedRecord());
        if (ok)
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(event);
        // A drop of another format is not consumed and goes on to the viewport.
        if (!d->mimeData()->hasFormat(QString::fromLatin1(kMemberMime)))
            return false;
        const int rec = recordAt(d->position().toPoint());
        d->acceptProposedAction();
        // After the drag's own event loop has ended.
        QMetaObject::invokeMethod(this, [this, onMembers, rec] {
            if (onMembers)
                DropOnMember(rec);
            else
                DropOnGroup(rec);
        }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return TfrmBase::eventFilter(watched, event);
}


#include "network/untSimpleNodeEditor.h"

#include "core/db/LookupAside.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/frames/WindowCore.h"
#include "core/grid/GridControllerUnit.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "core/pickers/untTFDT_S.h"
#include "windowkit/MapWindowFrame.h"
#include "core/texts/KitTexts.h"

namespace {
TPointEditorHost &HostRef()
{
    static TPointEditorHost host;
    return host;
}
const TOvikCol kCols[] = {TOvikCol::ID, TOvikCol::Name, TOvikCol::Lat, TOvikCol::Lng};
} // namespace

void SetPointEditorHost(const TPointEditorHost &host) { HostRef() = host; }
const TPointEditorHost &PointEditorHost() { return HostRef(); }

// The grid over the editor's rows; the row header shows states other than N.
class TPointGridModel : public QAbstractTableModel
{
public:
    TPointGridModel(TSimplePointEditor *w, QStringList captions)
        : QAbstractTableModel(w), FWindow(w), FCaptions(std::move(captions)) {}
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : FWindow->Model().Rows().size(); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        const auto &rows = FWindow->Model().Rows();
        if (!i.isValid() || i.row() >= rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const TNetRow &r = rows.at(i.row());
        switch (i.column()) {
        case 0: return r.ID;
        case 1: return r.Name;
        case 2: return r.Lat;
        default: return r.Lng;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return FCaptions.value(s);
        const auto &rows = FWindow->Model().Rows();
        return s < rows.size() && rows.at(s).State != QLatin1String("N") ? rows.at(s).State : QString();
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override { return QAbstractTableModel::flags(i) | Qt::ItemIsEditable; }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        return role == Qt::EditRole && i.isValid() && FWindow->EditCell(i.row(), i.column(), v.toString().trimmed());
    }
    void Refresh() { beginResetModel(); endResetModel(); }
    void SetCaptions(QStringList c) { FCaptions = std::move(c); headerDataChanged(Qt::Horizontal, 0, 3); }

private:
    TSimplePointEditor *FWindow;
    QStringList FCaptions;
};

TSimplePointEditor::TSimplePointEditor(QWidget *owner, TPointKind kind, const QString &langTable)
    : QWidget(owner, owner ? Qt::Window : Qt::WindowFlags()), FKind(kind), FModel(kind)
{
    setObjectName(langTable);
    setAttribute(Qt::WA_DeleteOnClose, owner != nullptr);
    FCore = new TWindowCore(this, langTable, [this] {
        FCore->Lang()->TranslateComponents();
        setWindowTitle(FCore->Lang()->Text(QStringLiteral("Caption")));
        if (FGrid)
            FGrid->SetCaptions({FCore->Lang()->Text("gtvListID.Caption"), FCore->Lang()->Text("gtvListNAME.Caption"),
                                FCore->Lang()->Text("gtvListLAT.Caption"), FCore->Lang()->Text("gtvListLNG.Caption")});
    });
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    const auto action = [&](QAction *&a, const char *name) {
        a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btn") + QLatin1String(name).mid(3));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        addAction(a);
        // A tool button shows whatever its action is; it is there only while the action is.
        connect(a, &QAction::changed, b, [a, b] { b->setVisible(a->isVisible()); });
    };
    action(actSave, "actSave");
    action(actCancel, "actCancel");
    action(actSearchNode, "actSearchNode");
    action(actWebViewRefresh, "actWebViewRefresh");
    action(actShowDevTool, "actShowDevTool");
    bar->addStretch();
    action(actClose, "actClose");
    actWebViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actShowDevTool->setShortcut(QKeySequence(Qt::Key_F12));
    lay->addLayout(bar);
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *panel = new QWidget(split);
    panel->setObjectName(QStringLiteral("pnlMapView"));
    panel->setMinimumHeight(300);
    gtvList = new QTableView(split);
    gtvList->setObjectName(QStringLiteral("gtvList"));
    FGrid = new TPointGridModel(this, {});
    gtvList->setModel(FGrid);
    gtvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gtvList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gtvList->verticalHeader()->setFixedWidth(20);
    gtvList->verticalHeader()->setDefaultSectionSize(22);
    gtvList->setMinimumHeight(6 * 22 + 30);
    lay->addWidget(split, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setMinimumSize(640, 560);
    resize(900, 800);

    FModel.SetSinks({[this](const QString &s) { Script(s); },
                     [this] {
                         if (FModel.UpdateDepth() == 0) FGrid->Refresh();
                         UpdateActions();
                     },
                     [this](int row) {
                         FGrid->Refresh();
                         gtvList->setCurrentIndex(FGrid->index(row, 0));
                         gtvList->scrollTo(FGrid->index(row, 0));
                     }});
    connect(actSave, &QAction::triggered, this, &TSimplePointEditor::Save);
    connect(actCancel, &QAction::triggered, this, &TSimplePointEditor::Reload);
    connect(actSearchNode, &QAction::triggered, this, &TSimplePointEditor::Search);
    // F5 draws the page again from the database: unsaved points are dropped only
    // when the operator agrees.
    connect(actWebViewRefresh, &QAction::triggered, this, [this] {
        if (FCore->ConfirmDiscard())
            Reload();
    });
    connect(actShowDevTool, &QAction::triggered, this, [this] { if (FPage) FPage->ShowDevTools(); });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(gtvList, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { PanTo(i.row()); });
    if (PointEditorHost().MakePage) FPage = PointEditorHost().MakePage(this, panel, Url());
    if (FPage) FPage->SetMapViewInit([this] { MapViewInit(); });
    TEditMember points;
    points.Name = QStringLiteral("points");
    points.Dirty = [this] { return FModel.Edited; };
    FCore->Session().Add(points);
    FCore->Lang()->Retranslate();
    UpdateActions();
}

TSimplePointEditor::~TSimplePointEditor()
{
    if (FPage) FPage->SetMapViewInit({});
}

QString TSimplePointEditor::Url() const
{
    if (!DM) return QString();
    return FKind == TPointKind::Node ? DM->G_NODE_EDITOR_URL : DM->G_TFDT_EDITOR_URL;
}

void TSimplePointEditor::Script(const QString &s)
{
    if (FPage && !s.isEmpty()) FPage->ExecuteJavaScript(s);
}

void TSimplePointEditor::UpdateActions()
{
    actSave->setEnabled(FModel.Edited);
    actCancel->setEnabled(FModel.Edited);
    const bool admin = DM && DM->G_ADMIN_MODE;
    actWebViewRefresh->setVisible(admin);
    actWebViewRefresh->setEnabled(admin);
    actShowDevTool->setVisible(admin);
    actShowDevTool->setEnabled(admin);
}

void TSimplePointEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (FShown) return;
    FShown = true;
    Reload();
}

void TSimplePointEditor::closeEvent(QCloseEvent *e)
{
    // Unsaved points are dropped only when the operator agrees.
    if (!FCore->MayClose()) {
        e->ignore();
        return;
    }
    if (FPage) FPage->SetMapViewInit({});
    e->accept();
}

void TSimplePointEditor::MapViewInit()
{
    if (!FPage || !FPage->BrowserExists()) return;
    TPointPageInput in;
    in.Lat = FLat;
    in.Lng = FLng;
    in.Zoom = FZoom;
    if (DM) {
        in.TileUrl = DM->G_TILE_URL;
        in.MapName = DM->G_MAP_NAME;
        in.Bounds = DM->G_MAP_BOUNDS;
        in.LinkGeoJson = DM->G_LinkGeoJson;
        in.NodeGeoJson = DM->G_NodeGeoJson;
        // Read off the window's thread: a server that does not answer holds a worker
        // while the window turns, and its one box names the database.
        QString points;
        QHash<QString, QString> prints;
        QSqlError error;
        const TPointKind kind = FKind;
        if (ReadAside(
                [kind, &points, &prints](QSqlDatabase db, QSqlError *e) {
                    return PointEditorData::PointCollection(db, kind, &points, nullptr, &prints, e);
                },
                &error)) {
            in.Points = points;
            FLoadedPrints = prints;
        } else {
            in.Points = NetworkData::EmptyCollection();
            DM->ShowOperationError(this, error, KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
        }
    }
    if (FKind == TPointKind::Tfdt && PointEditorHost().LcScript) in.LcScript = PointEditorHost().LcScript();
    for (const QString &s : TPointEditorModel::SetupScripts(FKind, in)) Script(s);
}

void TSimplePointEditor::PageLoadFailed()
{
    TMapPageLink::Failed(FPage.get());
    PageEnded();
}

void TSimplePointEditor::PageEnded()
{
    // The page reloads after a save: its end confirms the save.
    if (FModel.Saved) {
        FModel.Saved = false;
        // (No to points another console changed: the rest was saved, those stay edited)
        if (std::exchange(FLeftOutSaved, false) && FLayerFailure.isEmpty())
            ShowLeftOutSaved(this);
        else
            ShowNetworkSaved(this, FLayerFailure);
        FLayerFailure.clear();
    }
    UpdateActions();
}

bool TSimplePointEditor::PageMessage(const QString &name, const QVariantList &args)
{
    if (FMapLink.Handle(name, args, FPage.get(), this, TMapPageHost{}) == TMapPageLink::psLoadStep) {
        FModel.PutKept(); // the page has appended the stored points
        PageEnded();
        return true;
    }
    if (name == QLatin1String("saveToFile")) {
        SaveToFile(args.value(0).toString());
        return true;
    }
    return FModel.PageMessage(name, args);
}

void TSimplePointEditor::Save()
{
    if (FSaving || !FModel.Edited)
        return;
    Script(QStringLiteral(" makeJSFile() "));
}

void TSimplePointEditor::SaveToFile(const QString &collection)
{
    if (!DM || FSaving)
        return; // the page asked again while its save runs
    int row = -1;
    QString msg;
    if (!FModel.Validate(KIT_T(T_CheckRequiredField), KIT_T(T_DuplicateDataMsg), &row, &msg,
                         [this](TOvikCol col) { return ValueCheckText(col == TOvikCol::ID ? QStringLiteral("ID")
                                                                      : col == TOvikCol::Lat ? QStringLiteral("Lat")
                                                                                             : QStringLiteral("Lng")); })) {
        if (row >= 0) gtvList->setCurrentIndex(FGrid->index(row, 0));
        ShowMsgDlg(this, DM->G_APP_TITLE, msg, KIT_T(T_ValidationCaption), QString(), mkError);
        return;
    }
    // A node's name goes into the node layer when the network editor or the node
    // tool next writes it, and that layer holds CP949 text only: a name it cannot
    // hold is refused here, naming the row, before anything is written.
    if (FKind == TPointKind::Node) {
        row = OvikFirstNameNotCp949(FModel.Rows());
        if (row >= 0) {
            gtvList->setCurrentIndex(FGrid->index(row, 1));
            ShowMsgDlg(this, DM->G_APP_TITLE,
                       FCore->Lang()->Text(QStringLiteral("strNotCp949Row")).arg(FModel.Rows().at(row).ID),
                       KIT_T(T_ValidationCaption), QString(), mkError);
            return;
        }
    }
    if (FPage) FPage->SetIsLoading(true);
    PointEditorData::TPointSaveResult r;
    PointEditorData::TPointCheck check;
    check.Loaded = FLoadedPrints;
    // (a row kept from a save the operator left it out of holds the row read then)
    for (const TNetRow &row : FModel.Rows())
        if (!row.Loaded.isEmpty())
            check.Loaded.insert(row.TmpID, row.Loaded);
    FModel.DropKeptEdits(); // the grid holds them now
    QList<TNetRow> kept; // the rows the operator leaves out, which stay edited after the reload
    check.NodeLayer = DM->G_NodeGeoJson;
    check.DBType = DM->DBInfo().DBType;
    QList<TNetRow> rows = FModel.Rows();
    // Another writer of the network (a network editor saving a city, a tool's
    // import) may hold the network's lock for seconds: the statements run on a
    // worker with a connection of its own made for long statements, the window
    // and the console go on meanwhile, and the grid takes no edit until the result
    // is known (the reload after the save would drop it).
    FSaving = true;
    gtvList->setEnabled(false);
    const auto saved = qScopeGuard([this] {
        FSaving = false;
        gtvList->setEnabled(true);
    });
    const QString appPath = DM->G_APP_PATH;
    for (;;) {
        r = PointEditorData::TPointSaveResult();
        if (!RunWorkerConnectionJob(
                this, FCore->Lang()->Text(QStringLiteral("strSaveProgress")), DM->ConnectionFactory(), objectName(),
                [&](QSqlDatabase db) { r = PointEditorData::SavePoints(db, FKind, rows, collection, appPath, check); },
                &r.DbError))
            r.Msg = r.DbError.driverText();
        if (TWindowWait::Closing(this))
            return; // closed while the save ran: the window goes and says nothing more
        if (r.Stale.isEmpty())
            break;
        // Another console changed points this save would overwrite since they were
        // loaded: nothing was written. Yes overwrites them; No leaves them as stored
        // and saves the other edits.
        const bool node = FKind == TPointKind::Node;
        QList<TNetRow> left = rows;
        QStringList leftOut, withThem;
        const bool others = NetworkData::LeaveOut(left, r.Stale, &leftOut, &withThem);
        const auto ofKind = [node](const QStringList &keys) -> TOvikNamedRows {
            return node ? TOvikNamedRows{keys, {}, {}} : TOvikNamedRows{{}, {}, keys};
        };
        const TOvikRenumbered renumbered
            = node ? TOvikRenumbered{r.Renumbered, {}, {}} : TOvikRenumbered{{}, {}, r.Renumbered};
        if (ShowMsgDlg(this, DM->G_APP_TITLE,
                       OvikStaleQuestion(node ? r.Stale : QStringList(), QStringList(), node ? QStringList() : r.Stale,
                                         others, ofKind(r.Gone), ofKind(r.Taken), renumbered, ofKind(withThem)),
                       KIT_T(T_DialogCaption), QString(), mkQuestion)
            == mrYes) {
            check.Accepted.insert(r.Seen);
            continue;
        }
        if (!others) {
            // nothing else to save: the grid keeps its rows and states
            if (FPage)
                FPage->SetIsLoading(false);
            UpdateActions();
            return;
        }
        kept = NetworkData::KeptRows(rows, leftOut);
        for (TNetRow &k : kept)
            k.Loaded = check.Loaded.value(k.TmpID);
        rows = std::move(left);
        check.FromTable = true;
    }
    if (!r.Ok) {
        // Nothing was written: the grid keeps its rows and states, the page its markers.
        if (FPage) FPage->SetIsLoading(false);
        if (DM->ShowSaveFailure(this, r.Msg, r.DbError, r.OutcomeUnknown))
            Reload();
        return;
    }
    // committed: a layer file that failed afterwards is named with the success
    FLayerFailure = r.Msg;
    if (FKind == TPointKind::Node && !r.NodeLayer.isEmpty())
        DM->G_NodeGeoJson = r.NodeLayer;
    FModel.Edited = false;
    FModel.Saved = true;
    FLeftOutSaved = !kept.isEmpty();
    FModel.KeepEdits(std::move(kept));
    LoadPage();
}

void TSimplePointEditor::Reload()
{
    FModel.DropKeptEdits(); // the operator drops every edit
    LoadPage();
}

void TSimplePointEditor::LoadPage()
{
    FModel.Reset();
    FModel.Edited = false;
    if (FPage) {
        FPage->SetIsLoading(true);
        FPage->Load(Url());
    }
    UpdateActions();
}

bool TSimplePointEditor::EditCell(int row, int column, const QString &value)
{
    if (column < 0 || column > 3) return false;
    QString empty;
    if (!FModel.CellEdited(row, kCols[column], value, &empty)) {
        if (!empty.isEmpty())
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), ValueCheckText(empty),
                       DM ? KIT_T(T_ValidationCaption) : QString(), QString(), mkError);
        return false;
    }
    return true;
}

// "Check the <column> value." of the identifier ("ID", its column's caption, in
// the window's language) or a coordinate ("Lat", "Lng", the window's fixed texts).
QString TSimplePointEditor::ValueCheckText(const QString &column) const
{
    if (column == QLatin1String("ID"))
        return FCore->Lang()->Text(QStringLiteral("strIdValueCheck"))
            .replace(QStringLiteral("%s"), FGrid->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
    const QString name = FCore->Lang()->Text(column == QLatin1String("Lat") ? QStringLiteral("IDS_1") : QStringLiteral("IDS_2"));
    return FCore->Lang()->Text(QStringLiteral("IDS_0")).replace(QStringLiteral("%s"), name);
}

void TSimplePointEditor::PanTo(int row) { Script(FModel.PanScript(row)); }

void TSimplePointEditor::Search()
{
    QString id;
    if (FKind == TPointKind::Node) {
        TfrmTCDV_S dlg(this);
        dlg.SetSearchMode(smNode);
        dlg.chxOnlySgnl->setChecked(false);
        dlg.chxOnlySgnl->hide();
        dlg.lblSearch->setText(FCore->Lang()->Text(QStringLiteral("lblSearchNode")));
        dlg.setWindowTitle(actSearchNode->text());
        if (dlg.exec() != QDialog::Accepted) return;
        id = dlg.qryTCDVNODE_ID().toString();
    } else {
        TfrmTFDT_S dlg(this);
        dlg.setWindowTitle(DM ? KIT_T(T_TfdtSTitle) : actSearchNode->text());
        if (dlg.exec() != QDialog::Accepted) return;
        id = dlg.qryTFDTListTFDT_ID().toString();
    }
    FocusID(id);
}

bool TSimplePointEditor::FocusID(const QString &id)
{
    const int row = FModel.FindByID(id);
    if (row < 0) return false;
    gtvList->setCurrentIndex(FGrid->index(row, 0));
    gtvList->scrollTo(FGrid->index(row, 0));
    PanTo(row);
    return true;
}

TfrmSimpleNodeEditor::TfrmSimpleNodeEditor(QWidget *owner)
    : TSimplePointEditor(owner, TPointKind::Node, QStringLiteral("TfrmSimpleNodeEditor"))
{
}

TfrmSimpleTFDTEditor::TfrmSimpleTFDTEditor(QWidget *owner)
    : TSimplePointEditor(owner, TPointKind::Tfdt, QStringLiteral("TfrmSimpleTFDTEditor"))
{
}

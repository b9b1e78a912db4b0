#include "network/OvikEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlError>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "foundation/DbConnection.h"
#include "foundation/WorkerThreads.h"
#include "core/frames/ActionButton.h"
#include "core/frames/WindowCore.h"
#include "core/progress/WorkerJob.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridBounds.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untLink_S.h"
#include "core/pickers/untTCDV_S.h"
#include "core/pickers/untTFDT_S.h"
#include "foundation/JsEscape.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetJson.h"
#include "core/texts/KitTexts.h"

namespace {

TOvikEditorHost &EditorHostRef()
{
    static TOvikEditorHost host;
    return host;
}

// One data column of an editor grid: the row cell it shows, its name and width.
struct TColDef
{
    TOvikCol Col;
    const char *Name;
    int Width;
};

// The data columns of a layer's grid (visible ones, then the link's vertex text).
QList<TColDef> ColumnsOf(int layer)
{
    switch (layer) {
    case OvikLayer::Node:
        return {{TOvikCol::ID, "ID", 90}, {TOvikCol::Name, "NAME", 160}, {TOvikCol::Lat, "LAT", 110},
                {TOvikCol::Lng, "LNG", 110}};
    case OvikLayer::Link:
        return {{TOvikCol::ID, "ID", 90}, {TOvikCol::FNode, "FNODE", 90}, {TOvikCol::TNode, "TNODE", 90},
                {TOvikCol::Length, "LENGTH", 100}, {TOvikCol::Detail, "Detail", 0}};
    case OvikLayer::Tfdt:
        return {{TOvikCol::ID, "ID", 90}, {TOvikCol::Name, "NAME", 160}, {TOvikCol::Lat, "LAT", 110},
                {TOvikCol::Lng, "LNG", 110}};
    default:
        return {{TOvikCol::ID, "ID", 90}, {TOvikCol::Lat, "LAT", 110}, {TOvikCol::Lng, "LNG", 110}};
    }
}

const char *const kGridName[] = {"Node", "Link", "Tfdt", "Tcdv"};

// Rows or records of a city's worth: they take their time to free or to make.
constexpr qsizetype kCityRows = 1000;

// Frees what `held` owns on a worker when it is a city's worth (its last owner
// must be `held`): 100,000 rows take their time to free.
template <typename T>
void ReleaseOffThread(T &&held)
{
    if (held.size() < kCityRows) return;
    NetworkData::NetworkWorkers()->start([held = std::forward<T>(held)]() mutable { held = T(); });
}

// Rows or records let go of for a reload: a city's worth is kept in `spare` for the
// layer's next loader to fill again (what `spare` held is freed off the thread);
// fewer are freed.
template <typename T>
void KeepForNextLoad(T &spare, T old)
{
    if (old.size() >= kCityRows)
        ReleaseOffThread(std::exchange(spare, std::move(old)));
    else
        ReleaseOffThread(std::move(old));
}

// The width of a coordinate cell: a point the operator moves on the page comes back
// as the page's floating-point text, up to 17 significant digits ("37.498123456789012",
// "127.02764511108398"), with room for a sign and three more digits.
int CoordinateWidth(const QTableView *view)
{
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->fontMetrics().horizontalAdvance(QStringLiteral("-000.000000000000000")) + 2 * textMargin + 2;
}

// The grid's value of a row cell: texts as they are, the length in whole metres
// (null while not measured), shown through the column's display format.
QVariant CellOf(const TNetRow &r, TOvikCol c)
{
    switch (c) {
    case TOvikCol::ID: return r.ID;
    case TOvikCol::Name: return r.Name;
    case TOvikCol::Lat: return r.Lat;
    case TOvikCol::Lng: return r.Lng;
    case TOvikCol::FNode: return r.FNode;
    case TOvikCol::TNode: return r.TNode;
    case TOvikCol::Detail: return r.Detail;
    case TOvikCol::Length: {
        qint64 m = 0;
        if (!NetworkData::LengthMetres(r.Length, &m)) return QVariant(QMetaType::fromType<qint64>());
        return m;
    }
    }
    return QVariant();
}

// The editor of an identifier or coordinate cell: a changed value that does not
// fit its column (OvikCellFits) is not posted, and the window says so once when
// the operator leaves the cell (Tab, Enter, another cell); the cell keeps its value.
class TOvikCellDelegate : public TRepositoryDelegate
{
public:
    TOvikCellDelegate(const TRepositoryItem &item, TOvikCol col, std::function<void()> refused, QObject *parent)
        : TRepositoryDelegate(item, parent), FCol(col), FRefused(std::move(refused))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = TRepositoryDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            // Every key the operator types stays in the cell: a text that does not fit
            // is refused with its message when the cell is left, as in the point
            // editors, never cut down key by key ("1e3" is not taken as 13).
            e->setValidator(nullptr);
            // a text changed after a refusal is told about again when it does not fit
            connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty("ovikRefused", false); });
        }
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        TRepositoryDelegate::setEditorData(editor, index);
        if (auto *e = qobject_cast<QLineEdit *>(editor)) e->setProperty("ovikShown", e->text());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (Refused(qobject_cast<QLineEdit *>(editor))) return;
        TRepositoryDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (auto *e = qobject_cast<QLineEdit *>(object)) {
            bool leaving = event->type() == QEvent::FocusOut;
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                leaving = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Enter || key == Qt::Key_Return;
            }
            if (leaving) Refused(e);
        }
        return TRepositoryDelegate::eventFilter(object, event);
    }

private:
    // A changed text that does not fit: said once per editor.
    bool Refused(QLineEdit *e) const
    {
        if (!e) return false;
        const QString text = e->text().trimmed();
        if (OvikCellFits(FCol, text) || text == e->property("ovikShown").toString().trimmed()) return false;
        if (!e->property("ovikRefused").toBool()) {
            e->setProperty("ovikRefused", true);
            if (FRefused) FRefused();
        }
        return true;
    }
    TOvikCol FCol;
    std::function<void()> FRefused;
};

} // namespace

void SetOvikEditorHost(const TOvikEditorHost &host) { EditorHostRef() = host; }
const TOvikEditorHost &OvikEditorHostForTest() { return EditorHostRef(); }

// ---------------------------------------------------------------- TFormOpenLayerFile

TFormOpenLayerFile::TFormOpenLayerFile(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormOpenLayerFile"));
    FCore = new TWindowCore(this, QStringLiteral("TFormOpenLayerFile"));
    auto *lay = new QVBoxLayout(this);
    auto *lbl = new QLabel(this);
    lbl->setObjectName(QStringLiteral("lblLayer"));
    auto *row = new QHBoxLayout;
    btnLayer = new QLineEdit(this);
    btnLayer->setObjectName(QStringLiteral("btnLayer"));
    btnLayer->setReadOnly(true);
    btnLayer->setMinimumWidth(320);
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    row->addWidget(btnLayer, 1);
    row->addWidget(browse);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto *btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    lay->addWidget(lbl);
    lay->addLayout(row);
    lay->addLayout(buttons);
    connect(browse, &QToolButton::clicked, this, &TFormOpenLayerFile::ChooseFile);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (btnLayer->text().isEmpty()) btnLayer->setFocus();
        else accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FCore->Lang()->Retranslate();
    setWindowTitle(FCore->Lang()->Text(QStringLiteral("Caption")));
}

QString TFormOpenLayerFile::FileName() const { return btnLayer->text(); }

void TFormOpenLayerFile::ChooseFile()
{
    const QString f = ShowOpenDialog(this, windowTitle(), QString(), QStringLiteral("GeoJson(*.geojson)|*.geojson"));
    if (!f.isEmpty()) btnLayer->setText(f);
}

// ---------------------------------------------------------------- TFormOvikEditor

TFormOvikEditor::TFormOvikEditor(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormOvikEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    FCore = new TWindowCore(this, QStringLiteral("TFormOvikEditor"), [this] { Retranslate(); });
    Build();
    FModel.SetSinks({[this](const QString &s) { Script(s); },
                     [this](int layer) {
                         if (layer == 0) {
                             if (FModel.LayersLoaded() && FPage) FPage->SetIsLoading(false);
                             UpdateActions();
                         } else {
                             ++FRowChanges;
                             RefreshGrid(layer);
                         }
                     },
                     [this](int layer, int row, bool selected) { ShowFocus(layer, row, selected); },
                     [this](int layer) {
                         if (layer == OvikLayer::Node) tabGrids->setCurrentIndex(0);
                         else if (layer == OvikLayer::Tfdt) tabGrids->setCurrentIndex(1);
                     },
                     [this] { TimerUpdateLink->start(); }});
    if (EditorHostRef().TakeReadyPage)
        FPage = EditorHostRef().TakeReadyPage(this, pnlMapView);
    FPageTakenReady = FPage != nullptr;
    if (!FPage && EditorHostRef().MakePage)
        FPage = EditorHostRef().MakePage(this, pnlMapView);
    if (FPage) FPage->SetMapViewInit([this] { MapViewInit(); });
    FCore->Lang()->Retranslate();
    UpdateActions();
}

TFormOvikEditor::~TFormOvikEditor()
{
    for (TLayerRecords &spare : FSpareRecords)
        ReleaseOffThread(std::exchange(spare, {}));
    for (QList<TNetRow> &spare : FSpareRows)
        ReleaseOffThread(std::exchange(spare, {}));
    TimerUpdateLink->stop();
    if (FPage) FPage->SetMapViewInit({});
    if (EditorHostRef().WindowClosed)
        EditorHostRef().WindowClosed();
}

TGridView *TFormOvikEditor::Grid(int layer) const
{
    return layer >= 1 && layer <= 4 ? FGrids[layer - 1] : nullptr;
}

TGridModel *TFormOvikEditor::GridModel(int layer) const
{
    return layer >= 1 && layer <= 4 ? FGridModels[layer - 1] : nullptr;
}

TGridController *TFormOvikEditor::GridController(int layer) const
{
    return layer >= 1 && layer <= 4 ? FGridController[layer - 1] : nullptr;
}

void TFormOvikEditor::Build()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *split = new QSplitter(Qt::Vertical, this);
    pnlMapView = new QWidget(split);
    pnlMapView->setObjectName(QStringLiteral("pnlMapView"));
    pnlMapView->setMinimumHeight(240);
    auto *bottom = new QSplitter(Qt::Horizontal, split);
    BuildGrids(bottom);
    split->addWidget(pnlMapView);
    split->addWidget(bottom);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The map takes three fifths from the start (a splitter first sizes by the size
    // hints, which left the map its minimum and cut its tools off).
    split->setSizes({3000, 2000});
    lay->addWidget(split, 1);

    TimerUpdateLink = new QTimer(this);
    TimerUpdateLink->setSingleShot(true);
    TimerUpdateLink->setInterval(1000);
    connect(TimerUpdateLink, &QTimer::timeout, this, &TFormOvikEditor::RunLengthTimer);
    connect(FGrids[1]->verticalScrollBar(), &QScrollBar::valueChanged, TimerUpdateLink, qOverload<>(&QTimer::start));
    FGrids[1]->viewport()->installEventFilter(this); // a resized link panel shows other rows

    lay->addLayout(BuildButtonBar());
    setMinimumSize(900, 640);
    resize(1280, 860);
}

// The grid panel: the node and detector grids on tabs, the link grid beside them,
// and the controller grid kept but not shown.
void TFormOvikEditor::BuildGrids(QSplitter *bottom)
{
    tabGrids = new QTabWidget(bottom);
    auto *linkPanel = new QWidget(bottom);
    linkPanel->setObjectName(QStringLiteral("dpnlGrid"));
    auto *linkLay = new QVBoxLayout(linkPanel);
    linkLay->setContentsMargins(0, 0, 0, 0);
    auto *linkTitle = new QLabel(linkPanel);
    linkTitle->setObjectName(QStringLiteral("lblLinkPanel"));
    linkLay->addWidget(linkTitle);
    for (int layer = OvikLayer::Node; layer <= OvikLayer::Tcdv; ++layer) {
        TGridView *view = BuildLayerGrid(layer);
        if (layer == OvikLayer::Link) linkLay->addWidget(view);
        else if (layer != OvikLayer::Tcdv) tabGrids->addTab(view, QString());
    }
    // The grids of the edited layers (the controller grid is never saved).
    TEditMember grids;
    grids.Name = QStringLiteral("network");
    grids.Dirty = [this] { return FModel.AnyEdited(); };
    grids.Post = [this] {
        for (int layer : {OvikLayer::Node, OvikLayer::Link, OvikLayer::Tfdt})
            if (TGridView *v = FGrids[layer - 1]) v->PostEdit();
    };
    FCore->Session().Add(grids);
    FGrids[3]->setParent(this);
    FGrids[3]->hide(); // the controller grid is kept but not shown
}

// One layer's grid with its model, its cell editors and (but for the controller
// grid) its grid controller.
TGridView *TFormOvikEditor::BuildLayerGrid(int layer)
{
    const QString grid = QStringLiteral("gtv") + QString::fromLatin1(kGridName[layer - 1]);
    TGridColumns cols;
    for (const TColDef &d : ColumnsOf(layer)) {
        TGridColumn c(QString::fromLatin1(d.Name));
        c.Key(grid + c.Name + QStringLiteral(".Caption")).W(d.Width);
        if (d.Col == TOvikCol::Length) c.RO().Fmt(QStringLiteral(",0.m;-,0.m"));
        if (d.Col == TOvikCol::Detail) c.Hidden().RO();
        // Required before a save: node and detector ID, NAME, LAT, LNG; link ID, FNODE, TNODE.
        if (d.Col != TOvikCol::Length && d.Col != TOvikCol::Detail) c.Req();
        // A name keeps to the table's name column: as long as it, on one line
        // (typed or pasted; the model's columns take the schema's width).
        if (d.Col == TOvikCol::Name)
            c.Stores(TOvikEditorModel::NameColumnOf(layer));
        cols << c;
    }
    cols << TGridColumn(QStringLiteral("TMP_ID")).Hidden().RO() << TGridColumn(QStringLiteral("TMP_State")).Hidden().RO();
    auto *model = new TGridModel(this);
    // whatever changes a grid's records may change whether it holds edits
    connect(model, &QAbstractItemModel::modelReset, this, [this] { FEditedKnown = false; });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { FEditedKnown = false; });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { FEditedKnown = false; });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { FEditedKnown = false; });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { FEditedKnown = false; });
    model->SetColumns(cols);
    model->SetPrimaryKeys({QStringLiteral("ID")});
    auto *view = new TGridView;
    view->setObjectName(grid);
    view->SetGridModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->SetEnterMovesToNextCell(true);
    view->setTabKeyNavigation(true);
    view->setMinimumHeight(22 * 6 + 30); // a header and at least five rows
    if (const TGridStyle *selection = GridResources::Style(QStringLiteral("stlSelection"))) {
        // selected rows keep the shared selection colour without the focus
        view->SetSelectionColours(selection->Background,
                                  selection->Text.isValid() ? selection->Text : QColor(Qt::black));
    }
    const QList<TColDef> defs = ColumnsOf(layer);
    for (int c = 0; c < defs.size(); ++c) {
        const QString pattern = PatternOf(defs.at(c).Col);
        if (pattern.isEmpty()) continue;
        TRepositoryItem item;
        item.Name = grid + cols.at(c).Name;
        item.EditKind = TRepositoryItem::Mask;
        item.Pattern = pattern;
        // told once the editor has handled the key or the focus that left the cell
        view->SetColumnDelegate(c, new TOvikCellDelegate(item, defs.at(c).Col, [this, layer, c] {
            QMetaObject::invokeMethod(this, [this, layer, c] { RefuseCell(layer, c); }, Qt::QueuedConnection);
        }, view));
    }
    FGrids[layer - 1] = view;
    FGridModels[layer - 1] = model;
    if (layer != OvikLayer::Tcdv) {
        auto *ctrl = new TGridController(view, this);
        ctrl->SetEditValueChanged([this, layer](int rec, int col) { GridEdited(layer, rec, col); });
        connect(ctrl, &TGridController::EditedChanged, this, [this] {
            FEditedKnown = false;
            UpdateActions();
        });
        FGridController[layer - 1] = ctrl;
    } else {
        // The controller grid has no controller: an edit follows the same rule.
        model->EditHook = [this, layer](int rec, int col) { GridEdited(layer, rec, col); };
    }
    connect(view, &TGridView::RecordDoubleClicked, this, [this, layer](int rec) {
        Script(FModel.PanScript(layer, rec));
    });
    return view;
}

// The bar below the grids: the page's tools, the layer choice with its search, and
// save, cancel and close, each button over its action.
QHBoxLayout *TFormOvikEditor::BuildButtonBar()
{
    auto *bar = new QHBoxLayout;
    auto action = [this](QAction *&act, const char *name, const QKeySequence &key = {}) {
        act = new QAction(this);
        act->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) act->setShortcut(key);
        addAction(act);
        return act;
    };
    auto button = [this, &action](QAction *&act, const char *name, const QKeySequence &key = {}) {
        return NewActionButton(this, action(act, name, key), true);
    };
    const bool admin = DM && DM->G_ADMIN_MODE;
    bar->addWidget(button(actWebViewRefresh, "actWebViewRefresh", QKeySequence(Qt::Key_F5)));
    bar->addWidget(button(actShowDevTool, "actShowDevTool", QKeySequence(Qt::Key_F12)));
    // "노드링크갱신" is on the form but its button is never shown, whatever its
    // action's state (the action still runs when triggered).
    QPushButton *saveToJs = NewActionButton(this, action(actSaveToJS, "actSaveToJS"));
    saveToJs->setVisible(false);
    bar->addWidget(saveToJs);
    bar->addWidget(button(actGetTcdv, "actGetTcdv"));
    bar->addStretch();
    rgrpLayer = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(this);
        r->setObjectName(QStringLiteral("rgrpLayer%1").arg(i));
        rgrpLayer->addButton(r, i);
        bar->addWidget(r);
    }
    rgrpLayer->button(0)->setChecked(true);
    btnSearch = button(actSearch, "actSearch");
    bar->addWidget(btnSearch);
    bar->addWidget(button(actSave, "actSave"));
    bar->addWidget(button(actCancel, "actCancel"));
    bar->addWidget(button(actClose, "actClose"));
    for (QAction *a : {actWebViewRefresh, actShowDevTool, actGetTcdv}) a->setVisible(admin);
    connect(rgrpLayer, &QButtonGroup::idClicked, this, [this] { Retranslate(); });
    // F5 reads the layers again: unsaved edits are dropped only when the operator agrees.
    connect(actWebViewRefresh, &QAction::triggered, this, [this] {
        if (actWebViewRefresh->isEnabled())
            ReloadMap();
    });
    connect(actShowDevTool, &QAction::triggered, this, [this] { if (FPage && actShowDevTool->isEnabled()) FPage->ShowDevTools(); });
    connect(actSaveToJS, &QAction::triggered, this, [this] { Script(QStringLiteral(" makeJSFile(false) ")); });
    connect(actGetTcdv, &QAction::triggered, this, &TFormOvikEditor::ImportControllerFile);
    connect(actSearch, &QAction::triggered, this, &TFormOvikEditor::Search);
    connect(actSave, &QAction::triggered, this, &TFormOvikEditor::Save);
    connect(actCancel, &QAction::triggered, this, [this] {
        FModel.DropKeptEdits(); // the operator drops every edit
        FKeptLinkFeatures.clear();
        Reload();
    });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    return bar;
}

void TFormOvikEditor::Retranslate()
{
    auto t = [this](const QString &k) { return FCore->Lang()->Text(k); };
    setWindowTitle(t(QStringLiteral("Caption")));
    tabGrids->setTabText(0, t(QStringLiteral("dpnlNode.Caption")));
    tabGrids->setTabText(1, t(QStringLiteral("dpnlTfdt.Caption")));
    if (auto *l = findChild<QLabel *>(QStringLiteral("lblLinkPanel"))) l->setText(t(QStringLiteral("dpnlGrid.Caption")));
    for (QAction *a : {actWebViewRefresh, actShowDevTool, actSaveToJS, actGetTcdv, actSave, actCancel, actClose})
        a->setText(t(a->objectName() + QStringLiteral(".Caption")));
    const QStringList items{t(QStringLiteral("rgrpLayer.Items0")), t(QStringLiteral("rgrpLayer.Items1")),
                            t(QStringLiteral("rgrpLayer.Items2"))};
    for (int i = 0; i < 3; ++i) rgrpLayer->button(i)->setText(items.at(i));
    // The search button names the chosen layer ("%s 검색", "Search %s"): in Korean by the
    // layer choice's text, in English by the layer's name ("Search Node").
    const QString target = t(QStringLiteral("strSearchTarget%1").arg(rgrpLayer->checkedId()));
    actSearch->setText(t(QStringLiteral("strSearchFmt")).replace(QStringLiteral("%s"), target));
    for (int layer = OvikLayer::Node; layer <= OvikLayer::Tcdv; ++layer) {
        TGridModel *m = FGridModels[layer - 1];
        for (int c = 0; c < m->ColumnCount(); ++c)
            if (!m->Column(c).CaptionKey.isEmpty()) m->SetCaption(c, t(m->Column(c).CaptionKey));
        // A coordinate reads whole in the language's font, however many digits it has.
        const QList<TColDef> defs = ColumnsOf(layer);
        for (int c = 0; c < defs.size(); ++c)
            if (defs.at(c).Col == TOvikCol::Lat || defs.at(c).Col == TOvikCol::Lng)
                FGrids[layer - 1]->setColumnWidth(c, qMax(defs.at(c).Width, CoordinateWidth(FGrids[layer - 1])));
    }
}

void TFormOvikEditor::UpdateActions()
{
    const bool loading = FPage && FPage->IsLoading();
    const bool admin = DM && DM->G_ADMIN_MODE;
    actWebViewRefresh->setEnabled(admin);
    actShowDevTool->setEnabled(admin);
    actGetTcdv->setEnabled(admin);
    actSaveToJS->setEnabled(!loading);
    actSearch->setEnabled(!loading);
    actClose->setEnabled(!loading);
    // Save and Cancel follow the grid controllers' edited flags. A controller looks
    // at every record for them (a city's 100,000 links): they are asked again only
    // after a grid changed, not for each of the page's messages (the mouse's moves).
    if (!FEditedKnown && !FQuietActions) {
        FEdited = false;
        for (TGridController *c : FGridController)
            FEdited = FEdited || (c && c->Edited());
        FEditedKnown = true;
    }
    actSave->setEnabled(FEdited);
    actCancel->setEnabled(FEdited);
}

void TFormOvikEditor::RefreshGrid(int layer)
{
    if (layer >= 1 && layer <= 4 && FModel.UpdateDepth(layer) == 0) FillGrid(layer);
    UpdateActions();
}

std::function<TFormOvikEditor::TLayerRecords(const QList<TNetRow> &, TFormOvikEditor::TLayerRecords)>
TFormOvikEditor::RecordMaker(int layer) const
{
    if (layer < 1 || layer > 4) return {};
    const TGridModel *m = FGridModels[layer - 1];
    const QList<TColDef> cols = ColumnsOf(layer);
    const int count = m->ColumnCount(), keyIdx = m->KeyValueIdx(), stateIdx = m->StateIdx();
    const int tmpId = m->ColumnIndex(QStringLiteral("TMP_ID"));
    const int tmpState = m->ColumnIndex(QStringLiteral("TMP_State"));
    return [cols, count, keyIdx, stateIdx, tmpId, tmpState](const QList<TNetRow> &rows, TLayerRecords records) {
        // a spare record is emptied and written over; the ones beyond the rows go here
        records.resize(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TNetRow &r = rows.at(i);
            QVector<QVariant> &rec = records[i];
            if (rec.size() == count) rec.fill(QVariant());
            else rec = QVector<QVariant>(count);
            for (int c = 0; c < cols.size() && c < count; ++c) rec[c] = CellOf(r, cols.at(c).Col);
            if (tmpId >= 0) rec[tmpId] = r.TmpID;
            if (tmpState >= 0) rec[tmpState] = r.TmpState;
            if (keyIdx >= 0) rec[keyIdx] = QVariant::fromValue(TRowKey{r.KeyValue});
            if (stateIdx >= 0) rec[stateIdx] = r.State.isEmpty() ? QVariant() : QVariant(r.State);
        }
        return records;
    };
}

TFormOvikEditor::TLayerRecords TFormOvikEditor::TakeSpareRecords(int layer)
{
    return layer >= 1 && layer <= 4 ? std::exchange(FSpareRecords[layer - 1], {}) : TLayerRecords();
}

QList<TNetRow> TFormOvikEditor::TakeSpareRows(int layer)
{
    return layer >= 1 && layer <= 4 ? std::exchange(FSpareRows[layer - 1], {}) : QList<TNetRow>();
}

// The grid shows the editor model's rows of its layer: rebuilt when the number of
// rows changed, else updated cell by cell (an edit in progress keeps its place).
void TFormOvikEditor::FillGrid(int layer)
{
    TGridModel *m = FGridModels[layer - 1];
    const QList<TNetRow> &rows = FModel.Rows(layer);
    const QList<TColDef> cols = ColumnsOf(layer);
    const int tmpId = m->ColumnIndex(QStringLiteral("TMP_ID"));
    const int tmpState = m->ColumnIndex(QStringLiteral("TMP_State"));
    // (records laid out for every row, a save's, are taken whatever the count)
    const bool rebuild = m->RecordCount() != rows.size()
        || (!FLoadedRecords[layer - 1].isEmpty() && FLoadedRecords[layer - 1].size() == rows.size());
    if (rebuild) {
        // Rows came or went (a loader's 100,000 links): the records are laid out in
        // one pass and shown in one step, not set cell by cell. A loader's rows come
        // laid out by its worker; only the rows drawn before them are laid out here.
        TLayerRecords loaded = std::exchange(FLoadedRecords[layer - 1], {});
        const qsizetype drawn = rows.size() - loaded.size();
        if (drawn < 0) loaded.clear();
        TLayerRecords records = RecordMaker(layer)(loaded.isEmpty() ? rows : rows.mid(0, drawn), {});
        if (records.isEmpty()) records = std::move(loaded);
        else records.append(loaded);
        // The records the grid held are freed off the window's thread; a city's, let go
        // of when the grid is emptied for a reload, wait for the layer's next loader.
        TLayerRecords old = m->Records();
        m->RestoreRecords(records);
        if (records.isEmpty())
            KeepForNextLoad(FSpareRecords[layer - 1], std::move(old));
        else
            ReleaseOffThread(std::move(old));
        if (TGridController *c = FGridController[layer - 1]) c->SetEdited(FModel.Edited(layer));
        FEditedKnown = false;
        return;
    }
    auto put = [m](int rec, int col, const QVariant &v) {
        const QVariant old = m->Value(rec, col);
        if (old.isNull() != v.isNull() || old.toString() != v.toString()) m->SetValue(rec, col, v);
    };
    // One row reported changed: only it is compared (a city's grid holds 100,000).
    const int one = rebuild ? -1 : FModel.ChangedRow();
    const bool onlyOne = one >= 0 && one < rows.size();
    for (int rec = onlyOne ? one : 0; rec < (onlyOne ? one + 1 : rows.size()); ++rec) {
        const TNetRow &r = rows.at(rec);
        for (int c = 0; c < cols.size(); ++c) put(rec, c, CellOf(r, cols.at(c).Col));
        put(rec, tmpId, r.TmpID);
        put(rec, tmpState, r.TmpState);
        if (!(m->KeyValue(rec) == TRowKey{r.KeyValue})) m->SetKeyValue(rec, TRowKey{r.KeyValue});
        if (m->State(rec) != r.State) m->SetState(rec, r.State);
    }
    if (TGridController *c = FGridController[layer - 1]) c->SetEdited(FModel.Edited(layer));
    FEditedKnown = false;
}

// The value-changed handler of a grid: the posted value goes to the editor model,
// which moves the row state and sends the column's script; a value that does not
// fit its column is taken back.
void TFormOvikEditor::GridEdited(int layer, int rec, int col)
{
    const QList<TColDef> cols = ColumnsOf(layer);
    if (col < 0 || col >= cols.size()) return;
    const TOvikCol c = cols.at(col).Col;
    const QString text = FGridModels[layer - 1]->Text(rec, col).trimmed();
    if (!OvikCellFits(c, text)) {
        FillGrid(layer);
        RefuseCell(layer, col);
        return;
    }
    EditCell(layer, rec, c, text);
}

// A value that does not fit its cell: the row keeps its value and the operator is
// told which column refused it.
void TFormOvikEditor::RefuseCell(int layer, int col)
{
    const QString caption = FGridModels[layer - 1]->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(),
               FCore->Lang()->Text(QStringLiteral("strValueCheck")).replace(QStringLiteral("%s"), caption),
               DM ? KIT_T(T_ValidationCaption) : QString(), QString(), mkError);
}

void TFormOvikEditor::ShowFocus(int layer, int row, bool selected)
{
    TGridView *v = Grid(layer);
    if (!v) return;
    // The grid gets the rows that came before the one focused (a row the page just
    // added); the values of rows it holds follow with the change that is reported.
    if (FGridModels[layer - 1]->RecordCount() != FModel.Rows(layer).size()) FillGrid(layer);
    if (row < 0) {
        v->clearSelection();
        return;
    }
    v->FocusRecord(row, 0);
    const QModelIndex i = v->ViewIndex(row, 0);
    v->selectionModel()->setCurrentIndex(i, selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                     : QItemSelectionModel::Clear);
}

void TFormOvikEditor::Script(const QString &s)
{
    if (s.isEmpty()) return;
    if (!FPageReady) FBeforeInit << s; // for the page once it is initialised
    else if (FHandingOver) FAfterHandover << s; // after the stored layers
    else if (FPage) FPage->ExecuteJavaScript(s);
}

void TFormOvikEditor::EditCell(int layer, int row, TOvikCol col, const QString &value)
{
    FModel.CellEdited(layer, row, col, value);
}

bool TFormOvikEditor::PageMessage(const QString &name, const QVariantList &args)
{
    if (name == QLatin1String("saveToDBEx")) {
        SaveFromPage(args.value(0).toString(), args.value(1).toString(),
                     args.value(2).toString() == QLatin1String("true") || args.value(2).toBool());
        return true;
    }
    const bool handled = FModel.PageMessage(name, args);
    UpdateActions();
    return handled;
}

namespace {
// The most of a stored layer handed to the page in one script: a city's layer goes
// in many such pieces (handing a script over costs the window's thread time in
// proportion to its size: some milliseconds for a piece). A packed piece holds
// about three times the features of a piece of GeoJSON text of the same size.
constexpr qsizetype kLayerPieceBytes = 128 * 1024;
// The most time one turn of the window's event loop spends handing pieces over.
constexpr qint64 kHandoverTurnMs = 8;

// Makes the hand-over's pieces of the layers on a worker; `take(scripts, last)` gets
// them on the window's thread as they are made (the page takes the first while the
// worker makes the rest), `last` with the final ones.
void MakeLayerPieces(QObject *context, const QString &node, const QString &link, int offset, int port,
                     std::function<void(QStringList, bool)> take)
{
    QPointer<QObject> guard = context;
    StartWorkerThread(QStringLiteral("OvikLayerPieces"), [guard, node, link, offset, port, take = std::move(take)] {
        QStringList batch;
        const auto post = [&](bool last) {
            QMetaObject::invokeMethod(qApp, [guard, take, scripts = std::exchange(batch, {}), last]() mutable {
                if (guard) take(std::move(scripts), last);
            }, Qt::QueuedConnection);
        };
        TOvikEditorModel::LayerHandover(node, link, offset, port, kLayerPieceBytes, [&](const QString &script) {
            batch << script;
            if (batch.size() >= 4) post(false);
        });
        post(true);
    });
}
} // namespace

void TFormOvikEditor::PrepareLayerHandover()
{
    // The pieces are made while the page loads: the page takes them once it is
    // initialised (StartLayerHandover), if the layers are still the ones made.
    const int id = ++FPrepared.Id;
    FPrepared.Node = DM ? DM->G_NodeGeoJson : QString();
    FPrepared.Link = DM ? DM->G_LinkGeoJson : QString();
    FPrepared.Offset = DM ? qMin<int>(DM->G_NODE_MAXZOOM_OFFSET, DM->G_LINK_MAXZOOM_OFFSET) + 2 : 6;
    FPrepared.Port = DM ? DM->G_APP_CTRL_PORT : 0;
    FPrepared.Scripts.clear();
    FPrepared.Ready = false;
    FPrepared.Round = 0;
    FPrepared.Open = true;
    QPointer<TFormOvikEditor> self = this;
    MakeLayerPieces(this, FPrepared.Node, FPrepared.Link, FPrepared.Offset, FPrepared.Port,
                    [self, id](QStringList scripts, bool last) {
        if (!self || self->FPrepared.Id != id) return;
        if (self->FPrepared.Round) { // a hand-over takes them
            if (last) self->FPrepared.Open = false;
            self->LayerPieces(self->FPrepared.Round, std::move(scripts), last);
            return;
        }
        self->FPrepared.Scripts.append(scripts);
        self->FPrepared.Ready = last;
    });
}

void TFormOvikEditor::StartLayerHandover()
{
    // Parsing and writing the stored layers again for the page takes seconds at a
    // city's size: a worker makes the pieces, the page takes each as it comes, and
    // what the window has for the page meanwhile waits behind them, so that the page
    // gets everything in order.
    FHandingOver = true;
    FHandoverMade = false;
    FHandover.clear();
    FAfterHandover.clear();
    const int round = ++FHandoverRound;
    const QString node = DM ? DM->G_NodeGeoJson : QString();
    const QString link = DM ? DM->G_LinkGeoJson : QString();
    const int offset = DM ? qMin<int>(DM->G_NODE_MAXZOOM_OFFSET, DM->G_LINK_MAXZOOM_OFFSET) + 2 : 6;
    const int port = DM ? DM->G_APP_CTRL_PORT : 0;
    // the pieces made while the page loaded, when they are of these layers
    if (FPrepared.Open && !FPrepared.Round && FPrepared.Offset == offset && FPrepared.Port == port
        && FPrepared.Node == node && FPrepared.Link == link) {
        const bool made = FPrepared.Ready;
        if (made) FPrepared.Open = false;
        else FPrepared.Round = round; // the rest are taken as they come
        LayerPieces(round, std::exchange(FPrepared.Scripts, {}), made);
        return;
    }
    FPrepared.Open = false;
    QPointer<TFormOvikEditor> self = this;
    MakeLayerPieces(this, node, link, offset, port, [self, round](QStringList scripts, bool last) {
        if (self) self->LayerPieces(round, std::move(scripts), last);
    });
}

void TFormOvikEditor::LayerPieces(int round, QStringList scripts, bool last)
{
    if (round != FHandoverRound || !FHandingOver) return; // the page was loaded again since
    FHandover.append(scripts);
    if (last) FHandoverMade = true;
    // Given in the pump's next turn: pieces that came one after another are not all
    // given in one pass over the window's events, which kept its timers waiting.
    if (!FPumpQueued) {
        FPumpQueued = true;
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
            FPumpQueued = false;
            PumpLayerHandover();
        });
    }
}

void TFormOvikEditor::PumpLayerHandover()
{
    if (!FHandingOver) return;
    // pieces for a bounded time of this turn, the next ones after the window's other events
    QElapsedTimer turn;
    turn.start();
    while (!FHandover.isEmpty() && turn.elapsed() < kHandoverTurnMs) {
        const QString s = FHandover.takeFirst();
        if (FPage && !s.isEmpty()) FPage->ExecuteJavaScript(s);
    }
    if (!FHandover.isEmpty()) {
        if (!FPumpQueued) {
            FPumpQueued = true;
            // the next turn on a timer, not a posted call: a run of turns posted one
            // after another kept the window's own timers waiting for over 100 ms
            QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
                FPumpQueued = false;
                PumpLayerHandover();
            });
        }
        return;
    }
    if (!FHandoverMade) return; // the worker's next pieces pump again
    // every piece given: what the window had for the page meanwhile follows
    FHandingOver = false;
    for (const QString &s : std::exchange(FAfterHandover, {}))
        if (FPage) FPage->ExecuteJavaScript(s);
}

void TFormOvikEditor::MapViewInit()
{
    if (!FPage || !FPage->BrowserExists()) return;
    FPageReady = true;
    if (FModel.Lat.isEmpty() && FModel.Lng.isEmpty()) {
        for (const QString &s : std::exchange(FBeforeInit, {})) Script(s);
        FPage->SetIsLoading(false);
        UpdateActions();
        return;
    }
    // The drawing tools speak the console's language (they are made by initialize).
    Script(OvikDrawTextsScript([this](const QString &key) { return FCore->Lang()->Text(key); }));
    Script(MapFrameScripts::InitializeCall(FModel.Lat, FModel.Lng, FModel.Zoom, DM ? DM->G_TILE_URL : QString(),
                                           DM ? DM->G_MAP_NAME : QString())
           + QStringLiteral(", true, false)"));
    if (DM) Script(MapFrameScripts::BoundsScript(DM->G_MAP_BOUNDS));
    Script(QStringLiteral(" window.loadEnd();"));
    if (DM) {
        FLoadedNodeLayer = DM->G_NodeGeoJson;
        FLoadedLinkLayer = DM->G_LinkGeoJson;
        FLayersGiven = true;
    }
    StartLayerHandover();
    // the detectors' pane before the detector loader's script
    Script(QStringLiteral(" map.createPane(\"paneTfdt\").style.zIndex = 430; "));
    // what came for the page while it loaded (the loaders' scripts) follows the layers
    for (const QString &s : std::exchange(FBeforeInit, {})) Script(s);
    // The loaders were started with the page's loading; a page that loaded again
    // by itself gets them again.
    if (!std::exchange(FEarlyLoaders, false)) StartLoadRound();
    UpdateActions();
}

void TFormOvikEditor::LoaderDone(int round, int layer, const QList<TNetRow> &rows, TLayerRecords records,
                                 const QString &script, const QSqlError &error, const QString &storedLayer,
                                 const QHash<QString, QString> &prints)
{
    if (round != *FLoadRound)
        return; // the page has been loaded again since
    if (error.isValid() && IsConnectionLost(error, true) && DM) {
        // Every loader of the round finds the same: one box for them all.
        DM->WorkerFoundConnectionLost(error);
        DM->NoServerFound(error);
        // (the outage's one box: none when it was said already, a save's box
        // included, nor while a save under way is to say it)
        if (std::exchange(FUnreachableRound, round) != round)
            DM->ShowDbError(this, error, KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
        FModel.LoaderFailed(layer);
        return;
    }
    if (error.isValid()) {
        const QString text = error.text();
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), DM ? KIT_T(T_QueryFailMsg) : text,
                   DM ? KIT_T(T_QueryFailCaption) : QString(), text, mkError);
        FModel.LoaderFailed(layer);
        return;
    }
    if (layer == OvikLayer::Tfdt)
        FTfdtPrints = prints;
    if ((layer == OvikLayer::Node || layer == OvikLayer::Link) && DM) {
        // The stored layer read with the rows: another console's save since this
        // console last read it shows here. The console takes it; a page given the
        // layer held before is loaded again, so that it shows what the grids show.
        const bool node = layer == OvikLayer::Node;
        QString &held = node ? DM->G_NodeGeoJson : DM->G_LinkGeoJson;
        const auto same = [](const QString &a, const QString &b) { return a.isSharedWith(b) || a == b; };
        if (!same(held, storedLayer))
            held = storedLayer;
        if (FLayersGiven && !same(node ? FLoadedNodeLayer : FLoadedLinkLayer, storedLayer)) {
            Reload();
            return;
        }
        (node ? FRowsNodeLayer : FRowsLinkLayer) = storedLayer;
        (node ? FRowsNodeLayerRead : FRowsLinkLayerRead) = true;
    }
    if (layer == OvikLayer::Node || layer == OvikLayer::Link) {
        if (records.size() == rows.size()) FLoadedRecords[layer - 1] = std::move(records);
        FModel.SetLoaded(layer, rows);
        FLoadedRecords[layer - 1].clear(); // kept only while the rows are taken
    }
    Script(script);
    // the loader's counter is the highest stored number: what was drawn before it
    // answered keeps the counter above its own numbers
    if (const qint64 drawn = FModel.HighestDrawnID(layer)) Script(TOvikEditorModel::CounterScript(layer, drawn));
}

bool TFormOvikEditor::Validated()
{
    // The checks read every row of a city's network: they run on a worker while the
    // window goes on (its save refused meanwhile), on the rows as they stand then;
    // rows changed meanwhile are checked again.
    const QString requiredMsg = DM ? KIT_T(T_CheckRequiredField) : QStringLiteral("required");
    const QString duplicateMsg = DM ? KIT_T(T_DuplicateDataMsg) : QStringLiteral("duplicate");
    enum class TFault { None, Validation, NameTooLong, NotCp949, OutsideWorld };
    TFault fault = TFault::None;
    int layer = 0, row = -1;
    QString msg;
    bool cancelled = false;
    FSaving = true;
    // (the grids take no edit meanwhile, as while the save runs)
    for (TGridView *v : FGrids)
        if (v)
            v->setEnabled(false);
    for (;;) {
        const quint64 changes = FRowChanges;
        const TOvikEditorModel rows = FModel;
        fault = TFault::None;
        TWorkerJob job;
        job.Caption = FCore->Lang()->Text(QStringLiteral("strSaveProgress"));
        job.Work = [&] {
            if (!rows.Validate(requiredMsg, duplicateMsg, &layer, &row, &msg)) {
                fault = TFault::Validation;
            } else if (rows.FirstNameNotFitting(&layer, &row)) {
                // A name the page handed over past its column (or of two lines).
                fault = TFault::NameTooLong;
            } else if ((row = rows.FirstNameNotCp949()) >= 0) {
                // A node's name goes into the node layer, which holds CP949 text only:
                // the row the save would write whose name it cannot hold is named and
                // focused before anything is written. So is a position outside the world.
                layer = OvikLayer::Node;
                fault = TFault::NotCp949;
            } else if (rows.FirstOutsideWorld(&layer, &row)) {
                fault = TFault::OutsideWorld;
            }
        };
        job.Percent = [] { return -1; };
        job.Cancel = [&cancelled] { cancelled = true; };
        RunWorkerJob(this, job);
        if (cancelled || FRowChanges == changes)
            break;
    }
    FSaving = false;
    for (TGridView *v : FGrids)
        if (v)
            v->setEnabled(true);
    if (cancelled)
        return false;
    if (fault == TFault::None)
        return true;
    if (fault == TFault::NameTooLong) {
        // The row by its layer and number, the column by its caption.
        const TGridModel *m = FGridModels[layer - 1];
        const int col = m->ColumnIndex(QStringLiteral("NAME"));
        const QString caption
            = QStringLiteral("%1 %2 - %3")
                  .arg(FCore->Lang()->Text(QStringLiteral("strSearchTarget%1").arg(layer - 1)),
                       FModel.Rows(layer).at(row).ID, m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
        msg = TextBoundText(caption, m->Column(col).MaxLength, m->Column(col).OneLine);
    } else if (fault == TFault::NotCp949)
        msg = FCore->Lang()->Text(QStringLiteral("strNotCp949Row")).arg(FModel.Rows(OvikLayer::Node).at(row).ID);
    else if (fault == TFault::OutsideWorld)
        msg = FCore->Lang()
                  ->Text(QStringLiteral("strOutsideWorld"))
                  .arg(FCore->Lang()->Text(QStringLiteral("strSearchTarget%1").arg(layer - 1)),
                       FModel.Rows(layer).at(row).ID);
    if (TGridView *v = Grid(layer)) {
        if (layer == OvikLayer::Node) tabGrids->setCurrentIndex(0);
        if (layer == OvikLayer::Tfdt) tabGrids->setCurrentIndex(1);
        v->setFocus();
        v->FocusRecord(row, 0);
    }
    ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), msg, DM ? KIT_T(T_ValidationCaption) : QString(), QString(), mkError);
    return false;
}

// The rows, layers and settings a save of the editor's network is given.
void TFormOvikEditor::FillSaveInput(NetworkData::TSaveInput *in, bool writeFiles, const QString &node,
                                    const QString &link) const
{
    in->Nodes = FModel.Rows(OvikLayer::Node);
    in->Links = FModel.Rows(OvikLayer::Link);
    in->Tfdts = FModel.Rows(OvikLayer::Tfdt);
    // a detector's stored row as its loader read it: what shows another console's change
    // (a row kept from a save the operator left it out of holds the row read then)
    for (TNetRow &r : in->Tfdts)
        if ((r.State == QLatin1String("M") || r.State == QLatin1String("D")) && r.Loaded.isEmpty())
            r.Loaded = FTfdtPrints.value(r.TmpID);
    // The layers read with the rows the grids hold (before they came, those the page was given).
    in->NodeGeoJson = FRowsNodeLayerRead ? FRowsNodeLayer : FLayersGiven ? FLoadedNodeLayer : DM->G_NodeGeoJson;
    in->LinkGeoJson = FRowsLinkLayerRead ? FRowsLinkLayer : FLayersGiven ? FLoadedLinkLayer : DM->G_LinkGeoJson;
    in->DBType = DM->DBInfo().DBType;
    in->GeometryFunc = DM->G_GEOMETRY_FUNC;
    in->WriteFiles = writeFiles;
    in->PageNode = node;
    in->PageLink = link;
    in->AppPath = DM->G_APP_PATH;
    in->NotCp949Msg = FCore->Lang()->Text(QStringLiteral("strNotCp949"));
    in->KeptLinkFeatures = FKeptLinkFeatures;
}

// The rows the operator left out of a save stay edited after the reload, a kept
// link with the feature read with it.
void TFormOvikEditor::KeepLeftOutRows(const NetworkData::TSaveInput &in, std::array<QList<TNetRow>, 3> &kept)
{
    // a kept link goes on by the feature read with it
    QSet<QString> keptLinks;
    for (const TNetRow &k : std::as_const(kept[1]))
        if (!FKeptLinkFeatures.contains(k.TmpID))
            keptLinks.insert(k.TmpID);
    QHash<QString, QByteArray> features = NetworkData::LinkFeatureTexts(in.LinkGeoJson, keptLinks);
    for (const TNetRow &k : std::as_const(kept[1]))
        features.insert(
            k.TmpID, FKeptLinkFeatures.contains(k.TmpID) ? FKeptLinkFeatures.value(k.TmpID) : features.value(k.TmpID));
    FKeptLinkFeatures = std::move(features);
    QHash<QString, QList<TNetVertex>> shapes;
    for (const TNetRow &k : std::as_const(kept[1]))
        if (k.Detail.isEmpty())
            shapes.insert(k.TmpID, NetworkData::LinkFeatureVertices(FKeptLinkFeatures.value(k.TmpID)));
    FModel.KeepShapes(std::move(shapes));
    FHoldsKeptEdits = std::any_of(kept.cbegin(), kept.cend(), [](const QList<TNetRow> &k) { return !k.isEmpty(); });
    for (int layer = OvikLayer::Node; layer <= OvikLayer::Tfdt; ++layer)
        FModel.KeepEdits(layer, std::move(kept[layer - 1]));
}

// The new rows the save stored under other numbers than they were drawn with.
void TFormOvikEditor::NameNewNumbers(const NetworkData::TSaveResult &r)
{
    FNewNumbers.clear();
    const auto numbers = [&](const QStringList &taken, const char *key) {
        if (!taken.isEmpty())
            FNewNumbers << FCore->Lang()
                               ->Text(QLatin1String(key))
                               .arg(OvikListedKeys(taken, 20, FCore->Lang()->Text(QStringLiteral("strStaleMore"))));
    };
    numbers(r.NewNodeNumbers, "strStaleNodes");
    numbers(r.NewLinkNumbers, "strStaleLinks");
    numbers(r.NewTfdtNumbers, "strStaleTfdts");
}

bool TFormOvikEditor::SaveDb(bool writeFiles, const QString &node, const QString &link)
{
    if (!DM) return false;
    NetworkData::TSaveInput in;
    // The save's copy of a city's rows is the last to hold them once the grids have
    // taken others: it is freed off the window's thread, however the save ends.
    struct TFreeOffThread
    {
        NetworkData::TSaveInput &In;
        ~TFreeOffThread()
        {
            if (In.Nodes.size() + In.Links.size() >= kCityRows)
                NetworkData::NetworkWorkers()->start([in = std::move(In)]() mutable { in = {}; });
        }
    } freeInput{in};
    FillSaveInput(&in, writeFiles, node, link);
    // The page and the grids are kept, and the rows the save stored put in them, when
    // they hold the network as loaded and the save finds it so (see KeepPageAfterSave).
    FSavedInPlace = false;
    FLeftOutSaved = false;
    const bool keepPage = MayKeepPage();
    in.ReadBack = keepPage;
    in.TfdtPrints = FTfdtPrints;
    const quint64 rowChanges = FRowChanges;
    TSavedLayers saved;
    // what the worker lays the grids' records out with, and the records they hold
    // (those of the rows the save leaves alone are kept)
    std::array<TSavedLayer, 2> grids;
    for (const int layer : {int(OvikLayer::Node), int(OvikLayer::Link)}) {
        grids[layer - 1].Maker = RecordMaker(layer);
        grids[layer - 1].Records = FGridModels[layer - 1]->Records();
    }
    if (FPage) FPage->SetIsLoading(true);
    // A city's network takes seconds to store: the statements run on a worker with a
    // connection of its own while the console goes on (the map, the monitoring, the
    // other windows), and the result is taken over here in one step. The grids keep
    // their edits until it is known.
    NetworkData::TSaveResult r;
    FSaving = true;
    // the rows the operator leaves out, which stay edited after the reload
    std::array<QList<TNetRow>, 3> kept;
    FModel.DropKeptEdits(); // the grids hold them now
    // the grids take no edit while the save runs (the reload after it would drop it)
    for (TGridView *v : FGrids)
        if (v) v->setEnabled(false);
    // Nothing written after the operator's No: the grids keep their edits.
    const auto unsaved = [this] {
        FSaving = false;
        for (TGridView *v : FGrids)
            if (v)
                v->setEnabled(true);
        if (FPage)
            FPage->SetIsLoading(false);
        UpdateActions();
        return false;
    };
    for (;;) {
        r = NetworkData::TSaveResult();
        if (!RunWorkerConnectionJob(
                this, FCore->Lang()->Text(QStringLiteral("strSaveProgress")), DM->ConnectionFactory(), objectName(),
                [&](QSqlDatabase db) {
                    r = NetworkData::SaveNetwork(db, in);
                    saved = {};
                    if (r.Ok && r.AsLoaded && !in.LeftOut)
                        saved = SavedLayers(in, r, grids);
                },
                &r.DbError))
            r.Msg = r.DbError.driverText();
        if (r.Clash()) {
            // New rows carry numbers another console stored meanwhile: nothing was
            // written; Yes stores them under the next free numbers.
            if (ShowMsgDlg(this, DM->G_APP_TITLE, r.Msg, KIT_T(T_DialogCaption), QString(), mkQuestion) == mrYes) {
                in.TakeNewNumbers = true;
                continue;
            }
            return unsaved();
        }
        if (!r.Stale()) break;
        // Another console changed rows this one is about to overwrite since they
        // were loaded: nothing was written, the operator decides. No leaves those
        // rows as the other console stored them and saves the other edits.
        QList<TNetRow> nodes = in.Nodes, links = in.Links, tfdts = in.Tfdts;
        std::array<QStringList, 3> out; // the rows left out, with those that take their numbers
        TOvikNamedRows withThem; // ... those of them the question names besides
        const bool others = (NetworkData::LeaveOut(nodes, r.StaleNodes, &out[0], &withThem.Nodes)
                             | NetworkData::LeaveOut(links, r.StaleLinks, &out[1], &withThem.Links)
                             | NetworkData::LeaveOut(tfdts, r.StaleTfdts, &out[2], &withThem.Tfdts));
        if (ShowMsgDlg(this, DM->G_APP_TITLE, StaleQuestion(r, others, withThem), KIT_T(T_DialogCaption), QString(),
                       mkQuestion)
            == mrYes) {
            in.AcceptedNodes.insert(r.SeenNodes);
            in.AcceptedLinks.insert(r.SeenLinks);
            in.AcceptedTfdts.insert(r.SeenTfdts);
            continue;
        }
        if (!others)
            return unsaved();
        // the rows left out stay edited after the reload that follows the save
        kept[0] = NetworkData::KeptRows(in.Nodes, out[0]);
        kept[1] = NetworkData::KeptRows(in.Links, out[1]);
        kept[2] = NetworkData::KeptRows(in.Tfdts, out[2]);
        in.LeftOut = true;
        in.Nodes = std::move(nodes);
        in.Links = std::move(links);
        in.Tfdts = std::move(tfdts);
    }
    FSaving = false;
    for (TGridView *v : FGrids)
        if (v) v->setEnabled(true);
    // (the records the grids held when the save began go with the grids' own)
    for (TSavedLayer &g : grids)
        ReleaseOffThread(std::move(g.Records));
    if (!r.Ok) {
        // Nothing was written: the grids keep their edits and the page its state.
        if (FPage) FPage->SetIsLoading(false);
        UpdateActions();
        // The data module's one box: a lost connection said in the operator's words;
        // after an unknown outcome the stored network is loaded again only when the
        // operator asks.
        if (DM->ShowSaveFailure(this, r.Msg, r.DbError, r.OutcomeUnknown))
            Reload();
        return false;
    }
    DM->G_NodeGeoJson = r.NodeGeoJson;
    DM->G_LinkGeoJson = r.LinkGeoJson;
    FLeftOutSaved = in.LeftOut;
    KeepLeftOutRows(in, kept);
    NameNewNumbers(r);
    // The rows are committed; a layer file that could not be put in place after
    // the commit is named with the success, the save is not reported as failed.
    FLayerFailure = r.Msg;
    // No row changed while the save ran, none is kept edited: the page and the
    // grids take the rows the save stored, the network is not loaded again.
    if (keepPage && saved.Made && FRowChanges == rowChanges && MayKeepPage())
        KeepPageAfterSave(std::move(saved), r);
    for (TSavedLayer &l : saved.Layers) {
        ReleaseOffThread(std::move(l.Rows));
        ReleaseOffThread(std::move(l.Records));
    }
    return true;
}

bool TFormOvikEditor::MayKeepPage() const
{
    const auto same = [](const QString &a, const QString &b) { return a.isSharedWith(b) || a == b; };
    // the page drawn from the layers the rows were read with, every layer loaded and
    // given, and no detector to save (their page objects come with a load only)
    return FPage && FPageReady && !FHandingOver && !FHoldsKeptEdits && FModel.LayersLoaded() && FLayersGiven
        && FRowsNodeLayerRead && FRowsLinkLayerRead && same(FLoadedNodeLayer, FRowsNodeLayer)
        && same(FLoadedLinkLayer, FRowsLinkLayer) && !NetworkData::AnyChanged(FModel.Rows(OvikLayer::Tfdt));
}

TFormOvikEditor::TSavedLayers TFormOvikEditor::SavedLayers(const NetworkData::TSaveInput &in,
                                                           const NetworkData::TSaveResult &r,
                                                           const std::array<TSavedLayer, 2> &grids)
{
    TSavedLayers out;
    for (const int layer : {int(OvikLayer::Node), int(OvikLayer::Link)}) {
        const bool node = layer == OvikLayer::Node;
        const QList<TNetRow> &before = node ? in.Nodes : in.Links;
        const QList<TNetRow> &stored = node ? r.StoredNodes : r.StoredLinks;
        if (!NetworkData::AnyChanged(before))
            continue;
        TSavedLayer &l = out.Layers[layer - 1];
        const TSavedLayer &grid = grids[layer - 1];
        l.Changed = true;
        QList<qsizetype> from;
        l.Rows = TOvikEditorModel::SavedRows(layer, before, stored, &from);
        // The records of the rows left alone are those the grid holds (it shows the
        // rows as they are); the stored rows' are laid out.
        if (grid.Maker) {
            const bool held = grid.Records.size() == before.size();
            QList<TNetRow> laid;
            for (qsizetype i = 0; i < l.Rows.size(); ++i)
                if (!held || from.at(i) < 0)
                    laid << l.Rows.at(i);
            TLayerRecords made = grid.Maker(laid, {});
            l.Records.reserve(l.Rows.size());
            qsizetype next = 0;
            for (qsizetype i = 0; i < l.Rows.size(); ++i)
                l.Records << (held && from.at(i) >= 0 ? grid.Records.at(from.at(i)) : made.at(next++));
        }
        l.Script = TOvikEditorModel::SavedObjectsScript(layer, before, stored,
                                                        node ? r.StoredNodeFeatures : r.StoredLinkFeatures);
    }
    // the stored node names the node layer cannot hold, named after the save
    out.NamesNotCp949 = TOvikEditorModel::StoredNamesNotCp949(
        out.Layers[OvikLayer::Node - 1].Changed ? out.Layers[OvikLayer::Node - 1].Rows : in.Nodes);
    out.Made = true;
    return out;
}

void TFormOvikEditor::KeepPageAfterSave(TSavedLayers saved, const NetworkData::TSaveResult &r)
{
    FSavedInPlace = true;
    // (the grids' edited flags are settled once at the end)
    FQuietActions = true;
    for (const int layer : {int(OvikLayer::Node), int(OvikLayer::Link)}) {
        TSavedLayer &l = saved.Layers[layer - 1];
        if (!l.Changed) {
            FModel.KeepUnchanged(layer);
            continue;
        }
        // the grid takes the records made on the worker; what it held and the rows
        // before are freed off the window's thread
        QList<TNetRow> old = std::exchange(FModel.Rows(layer), {});
        if (l.Records.size() == l.Rows.size())
            FLoadedRecords[layer - 1] = std::move(l.Records);
        FModel.TakeSaved(layer, std::move(l.Rows));
        FLoadedRecords[layer - 1].clear();
        ReleaseOffThread(std::move(old));
        Script(l.Script);
    }
    // the controllers read from a file are not saved: a load leaves none
    if (!FModel.Rows(OvikLayer::Tcdv).isEmpty())
        FModel.TakeSaved(OvikLayer::Tcdv, {});
    // what the next save compares with: the layers as this one left them
    FLoadedNodeLayer = FRowsNodeLayer = r.NodeGeoJson;
    FLoadedLinkLayer = FRowsLinkLayer = r.LinkGeoJson;
    FNamesNotCp949 = std::move(saved.NamesNotCp949);
    FNamesNotCp949At = FRowChanges;
    // No grid holds an edit now (a layer the save took has no edited flag left, as
    // its grid was given; the others are told): known without looking at the
    // records of each grid again.
    FQuietActions = false;
    for (int layer = OvikLayer::Node; layer <= OvikLayer::Tfdt; ++layer)
        if (TGridController *c = FGridController[layer - 1]; c && !(layer < 3 && saved.Layers[layer - 1].Changed))
            c->SetEdited(false);
    FEdited = false;
    FEditedKnown = true;
    if (FPage)
        FPage->SetIsLoading(false);
    UpdateActions();
}

QString TFormOvikEditor::StaleQuestion(const NetworkData::TSaveResult &r, bool othersSaved,
                                       const TOvikNamedRows &withThem) const
{
    return OvikStaleQuestion(r.StaleNodes, r.StaleLinks, r.StaleTfdts, othersSaved,
                             {r.GoneNodes, r.GoneLinks, r.GoneTfdts}, {r.TakenNodes, r.TakenLinks, r.TakenTfdts},
                             {r.RenumberedNodes, r.RenumberedLinks, r.RenumberedTfdts}, withThem);
}

void TFormOvikEditor::ShowSaved()
{
    // (No to rows another console changed: the rest was saved, those rows stay edited)
    if (FLeftOutSaved && FNewNumbers.isEmpty() && FLayerFailure.isEmpty()) {
        ShowLeftOutSaved(this);
        return;
    }
    if (FNewNumbers.isEmpty()) {
        ShowNetworkSaved(this, FLayerFailure);
        return;
    }
    // New rows whose numbers another console stored first were saved under others.
    ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(),
               QStringList{KIT_T(T_SaveSuccessMsg), FCore->Lang()->Text(QStringLiteral("strNewNumbers"))}.join(
                   QLatin1Char('\n'))
                   + QLatin1Char('\n') + FNewNumbers.join(QLatin1Char('\n')),
               KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
    if (!FLayerFailure.isEmpty())
        ShowNetworkSaved(this, FLayerFailure);
}

void TFormOvikEditor::NameStoredNamesNotCp949()
{
    QStringList ids;
    const QList<TNetRow> &nodes = FModel.Rows(OvikLayer::Node);
    // (a save that kept the page found them on its worker, for the rows as it left them)
    const bool found = FNamesNotCp949At == FRowChanges;
    FNamesNotCp949At = ~quint64(0);
    const QList<int> rows = found ? std::exchange(FNamesNotCp949, {}) : FModel.StoredNamesNotCp949();
    FNamesNotCp949.clear();
    for (const int r : rows) {
        const TNetRow &n = nodes.at(r);
        const QString named = n.ID + QLatin1Char('\n') + n.Name;
        if (FNamedNotCp949.contains(named))
            continue;
        FNamedNotCp949.insert(named);
        ids << n.ID;
    }
    if (ids.isEmpty() || !DM)
        return;
    const auto tx = [this](const char *key) { return FCore->Lang()->Text(QLatin1String(key)); };
    ShowMsgDlg(this, DM->G_APP_TITLE, tx("strStoredNotCp949").arg(OvikListedKeys(ids, 20, tx("strStaleMore"))),
               KIT_T(T_DialogCaption), QString(), mkWarning);
}

void TFormOvikEditor::Save()
{
    if (FSaving) return;
    if (!FModel.AnyEdited() || !Validated()) return;
    if (!SaveDb(false, QString(), QString())) return;
    ShowSaved();
    NameStoredNamesNotCp949();
    if (!FSavedInPlace)
        Reload();
}

void TFormOvikEditor::SaveFromPage(const QString &node, const QString &link, bool toDb)
{
    if (FSaving) return; // the page asked again while its save runs
    if (toDb) {
        if (!Validated() || !SaveDb(true, node, link)) return;
        if (!FLayerFailure.isEmpty() || !FNewNumbers.isEmpty() || FLeftOutSaved)
            ShowSaved();
        NameStoredNamesNotCp949();
        if (!FSavedInPlace)
            Reload();
        return;
    }
    // The layer files follow the stored network: with edits not yet saved the page's
    // collections hold them, so nothing is written and the operator is told why.
    if (FModel.AnyEdited()) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), FCore->Lang()->Text(QStringLiteral("strApplyUnsaved")),
                   FCore->Lang()->Text(QStringLiteral("strApplyUnsavedCaption")), QString(), mkWarning);
        return;
    }
    TWaitCursor wait;
    QString error;
    if (!NetworkData::WriteLayerFiles(DM ? DM->G_APP_PATH : QString(), node, link, &error)) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), DM ? KIT_T(T_SaveFailMsg) : error,
                   DM ? KIT_T(T_SaveFailCaption) : QString(), error, mkError);
        return;
    }
    ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), FCore->Lang()->Text(QStringLiteral("strApplied")),
               FCore->Lang()->Text(QStringLiteral("strAppliedCaption")), QString(), mkInformation);
}

void TFormOvikEditor::StartLoadRound()
{
    if (!EditorHostRef().StartLoaders) return;
    ++*FLoadRound; // the answers of loaders started before are dropped
    EditorHostRef().StartLoaders(this);
}

void TFormOvikEditor::Reload()
{
    // The rows of a city's network are freed on a worker; the node and link rows on
    // the worker of the layer's next loader, which fills their list again.
    for (int layer = OvikLayer::Node; layer <= OvikLayer::Tcdv; ++layer) {
        QList<TNetRow> old = std::exchange(FModel.Rows(layer), {});
        if (layer == OvikLayer::Node || layer == OvikLayer::Link)
            KeepForNextLoad(FSpareRows[layer - 1], std::move(old));
        else
            ReleaseOffThread(std::move(old));
    }
    FModel.ResetLoad();
    // the layers the page and the rows go with come with the load
    FLayersGiven = false;
    FRowsNodeLayerRead = FRowsLinkLayerRead = false;
    FRowsNodeLayer.clear();
    FRowsLinkLayer.clear();
    FTfdtPrints.clear();
    // what was still to go to the page is for the page that is loaded again
    FHandingOver = false;
    FHandover.clear();
    FAfterHandover.clear();
    FBeforeInit.clear();
    FPageReady = false;
    FEarlyLoaders = false;
    ++FHandoverRound;
    PrepareLayerHandover();
    // A page that came loaded is not loaded again the first time: it is initialised
    // once the loaders have started.
    const bool loaded = std::exchange(FPageTakenReady, false) && FPage && FPage->BrowserExists();
    if (FPage) {
        FPage->SetIsLoading(true);
        if (!loaded)
            FPage->Load(DM ? DM->G_OVIK_EDITOR_URL : QString());
    }
    // The loaders read the tables while the page loads (their scripts wait for it).
    if (!FPageReady && EditorHostRef().StartLoaders) {
        FEarlyLoaders = true;
        StartLoadRound();
    }
    if (loaded)
        MapViewInit();
    UpdateActions();
}

void TFormOvikEditor::ReloadMap()
{
    if (FCore->ConfirmDiscard())
        Reload();
}

void TFormOvikEditor::ImportControllerFile()
{
    if (!actGetTcdv->isEnabled()) return;
    TFormOpenLayerFile dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    LoadControllerFile(dlg.FileName());
}

bool TFormOvikEditor::LoadControllerFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // Only a collection reaches the page, and only as a string that loadTcdv parses.
    TNetJson j;
    QString error;
    if (!TNetJson::Parse(bytes, &j, &error) || !NetworkData::Features(j)) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), FCore->Lang()->Text(QStringLiteral("strNotGeoJson")),
                   KIT_T(T_DialogCaption), error, mkError);
        return false;
    }
    if (FPage) FPage->SetIsLoading(true);
    Script(QStringLiteral(" loadTcdv(%1);").arg(JsStr(QString::fromUtf8(bytes))));
    UpdateActions();
    return true;
}

void TFormOvikEditor::Search()
{
    if (!actSearch->isEnabled()) return;
    const int choice = rgrpLayer->checkedId();
    QString id;
    if (choice == 0) {
        TfrmTCDV_S dlg(this);
        dlg.SetSearchMode(smNode);
        dlg.chxOnlySgnl->setChecked(false);
        dlg.chxOnlySgnl->hide();
        dlg.setWindowTitle(actSearch->text());
        if (dlg.exec() != QDialog::Accepted) return;
        id = dlg.qryTCDVNODE_ID().toString();
    } else if (choice == 1) {
        TfrmLink_S dlg(this);
        dlg.setWindowTitle(actSearch->text());
        if (dlg.exec() != QDialog::Accepted) return;
        id = dlg.qryLinkListLINK_ID().toString();
    } else {
        TfrmTFDT_S dlg(this);
        dlg.setWindowTitle(actSearch->text());
        if (dlg.exec() != QDialog::Accepted) return;
        id = dlg.qryTFDTListTFDT_ID().toString();
    }
    const int layer = choice == 0 ? OvikLayer::Node : choice == 1 ? OvikLayer::Link : OvikLayer::Tfdt;
    const int row = FModel.FindByID(layer, id);
    if (row < 0) return;
    ShowFocus(layer, row, true);
    Script(FModel.PanScript(layer, row));
}

void TFormOvikEditor::RunLengthTimer()
{
    TimerUpdateLink->stop();
    if (!FPage || !FPage->BrowserExists()) return;
    TGridView *v = FGrids[1];
    const int top = v->rowAt(0);
    if (top < 0) return;
    const int visible = qMax(1, v->viewport()->height() / qMax(1, v->verticalHeader()->defaultSectionSize()));
    for (const QString &s : FModel.LengthRequests(top, visible)) Script(s);
}

bool TFormOvikEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && FGrids[1] && watched == FGrids[1]->viewport()) TimerUpdateLink->start();
    return QWidget::eventFilter(watched, event);
}

void TFormOvikEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (FShown) return;
    FShown = true;
    Reload();
}

void TFormOvikEditor::closeEvent(QCloseEvent *e)
{
    if (FSaving || (FPage && FPage->IsLoading())) {
        e->ignore();
        return;
    }
    // Unsaved edits of the grids and the page are dropped only when the operator agrees.
    if (!FCore->MayClose()) {
        e->ignore();
        return;
    }
    TimerUpdateLink->stop();
    QWidget::closeEvent(e);
}

/*
 * Builds the main window's widgets and stores them in TMainWindowUi. CreateActions makes the named
 * actions from MainActionDefs, and BuildUi lays out the search boxes, trees, legend, map area,
 * group grid and status bar. BuildPopupMenu, BuildToolBar and BuildSidePanels add the pop-up menu,
 * the top row and the map's side panels, looking actions and widgets up through ui. So
 * CreateActions must run before the menu and the tool bar, and BuildUi before the tool bar and the
 * side panels, which need its central layout and map area. Retranslate sets the texts from the
 * language tables and refits the tool bar; ApplyGrade enables or hides the grade-restricted parts.
 */
#include "mainwindow/MainWindowBuilder.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/texts/siLang.h"
#include "mainwindow/MainActionsUnit.h"
#include "mainwindow/MenuUnit.h"
#include "mainwindow/SaMotGridUnit.h"
#include "mainwindow/untEmergencyPanel.h"
#include "mainwindow/untLegend.h"
#include "mainwindow/untTrafficInfoPanel.h"
#include "mainwindow/untVipPanel.h"

namespace MainWindowBuilder {

namespace {

// A caption over two lines, broken at the space nearest its middle; unchanged when it
// has no space (the Korean captions are single words).
QString TwoLines(const QString &caption)
{
    // Picks the space nearest the middle, keeping the earlier space on a tie: "Current Event List"
    // has middle 9 and spaces at 7 and 13, so it becomes "Current" and "Event List".
    const int middle = int(caption.size()) / 2;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best < 0)
        return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

// The tool bar's buttons read their captions on one line while the row has room for
// all of them, and over two lines when it has not (the English captions at the
// demo's 1580-pixel window), so that none is folded behind the tool bar's extension.
class TToolBarFit : public QObject
{
public:
    // Owned by the bar, so it is deleted with it; the object name is how Retranslate finds it
    // again.
    explicit TToolBarFit(QToolBar *bar) : QObject(bar), FBar(bar)
    {
        setObjectName(QStringLiteral("tbMainFit"));
        bar->installEventFilter(this);
    }
    void Fit()
    {
        // Changing icon texts resizes the buttons and can resize the bar, which would call Fit
        // again through the event filter; the flag stops that recursion.
        if (FFitting)
            return;
        FFitting = true;
        const QList<QAction *> actions = FBar->actions();
        // Every caption is first reset to one line, so the width measured is the one-line width,
        // and a bar that has widened again goes back to one line.
        for (QAction *a : actions)
            a->setIconText(a->text());
        int need = 0;
        int shown = 0;
        // Only visible actions that have a widget count, so hidden buttons do not force two lines.
        for (QAction *a : actions)
            if (QWidget *w = FBar->widgetForAction(a); w && a->isVisible()) {
                need += w->sizeHint().width();
                ++shown;
            }
        // Adds the margins, the spacing between shown buttons and twice the layout's left margin.
        // For example, three 100-pixel buttons with spacing 6, no frame margins and a layout
        // margin of 4 need 300 + 12 + 8 = 320, so a 300-pixel bar switches to two lines.
        const QMargins m = FBar->contentsMargins();
        need += m.left() + m.right() + (shown > 1 ? (shown - 1) * FBar->layout()->spacing() : 0)
                + 2 * FBar->layout()->contentsMargins().left();
        if (need > FBar->width())
            for (QAction *a : actions)
                a->setIconText(TwoLines(a->text()));
        FFitting = false;
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == FBar && e->type() == QEvent::Resize)
            Fit();
        // Returning false lets the bar handle its resize as usual.
        return false;
    }

private:
    QToolBar *FBar;
    bool FFitting = false;
};

// A 14-pixel transparent pixmap with a filled 12-pixel circle and a darker outline; an index
// without a case, such as 4 or 5, is drawn grey.
QPixmap GlyphPixmap(int index)
{
    QColor c;
    switch (index) {
    case 0: c = QColor(0x2e, 0xcc, 0x40); break;
    case 1: c = QColor(0xff, 0xdc, 0x00); break;
    case 2: c = QColor(0x1b, 0x5e, 0x20); break;
    case 3: c = QColor(0x80, 0x6a, 0x00); break;
    case 6: c = QColor(0x00, 0x74, 0xd9); break;
    case 7: c = QColor(0xff, 0x41, 0x36); break;
    default: c = Qt::gray; break;
    }
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(c.darker());
    p.drawEllipse(1, 1, 12, 12);
    return pm;
}

// Labels are named so they can be found later with findChild.
QLabel *NamedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

void SetGlyph(QLabel *label, int index)
{
    if (!label)
        return;
    // The index is kept on the label, so the glyph shown can be read back; a null label is
    // ignored.
    label->setProperty("imageIndex", index);
    label->setPixmap(GlyphPixmap(index));
}

void CreateActions(QWidget *owner, TMainWindowUi &ui)
{
    // Each definition becomes an action owned by owner and stored in ui.Actions under its name;
    // the separator flag and shortcut come from the definition, and an empty shortcut text sets
    // none.
    for (const TMainActionDef &d : MainActionDefs()) {
        auto *a = new QAction(owner);
        a->setObjectName(QString::fromLatin1(d.Name));
        if (d.Separator)
            a->setSeparator(true);
        if (*d.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
        ui.Actions.insert(a->objectName(), a);
    }
    // The bookmark actions carry their number, 1 to 9, in the Tag property; names that are not
    // defined are skipped.
    for (int n = 1; n <= 9; ++n) {
        if (QAction *a = ui.Action(QStringLiteral("actBookmark%1").arg(n)))
            a->setProperty("Tag", n);
        if (QAction *a = ui.Action(QStringLiteral("actBookmark%1Reg").arg(n)))
            a->setProperty("Tag", n);
    }
    // The actions are added to owner so their shortcuts work while the window is active, even when
    // no menu or tool bar shows them.
    for (QAction *a : std::as_const(ui.Actions))
        owner->addAction(a);
}

void BuildUi(QMainWindow *window, TMainWindowUi &ui)
{
    window->resize(1024, 684);
    window->setMinimumSize(895, 600); // FormCanResize

    auto *central = new QWidget(window);
    central->setObjectName(QStringLiteral("pnlMain"));
    window->setCentralWidget(central);
    auto *cl = new QVBoxLayout(central);
    cl->setContentsMargins(0, 0, 0, 0);
    ui.MainSplit = new QSplitter(Qt::Horizontal, central);
    ui.MainSplit->setObjectName(QStringLiteral("splMain"));
    cl->addWidget(ui.MainSplit, 1); // all the height the tool bar's row leaves

    // Left: search boxes, selection text, trees and the legend.
    ui.AreaBrowser = new QWidget(ui.MainSplit);
    ui.AreaBrowser->setObjectName(QStringLiteral("pnlAreaBrowser"));
    auto *al = new QVBoxLayout(ui.AreaBrowser);
    al->setContentsMargins(2, 2, 2, 2);
    auto *search = new QWidget(ui.AreaBrowser);
    search->setObjectName(QStringLiteral("pnlSearchBox"));
    auto *sl = new QHBoxLayout(search);
    sl->setContentsMargins(0, 0, 0, 0);
    QLabel *lblSA = NamedLabel(search, "lblSearchSA");
    ui.edtSA = new QLineEdit(search);
    ui.edtSA->setObjectName(QStringLiteral("edtSA"));
    ui.btnSA = new QPushButton(QStringLiteral("..."), search);
    ui.btnSA->setObjectName(QStringLiteral("btnSA"));
    ui.btnSA->setFixedWidth(24);
    QLabel *lblTCDV = NamedLabel(search, "lblSearchTCDV");
    ui.edtTCDV = new QLineEdit(search);
    ui.edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    ui.btnTCDV = new QPushButton(QStringLiteral("..."), search);
    ui.btnTCDV->setObjectName(QStringLiteral("btnTCDV"));
    ui.btnTCDV->setFixedWidth(24);
    sl->addWidget(lblSA);
    sl->addWidget(ui.edtSA);
    sl->addWidget(ui.btnSA);
    sl->addWidget(lblTCDV);
    sl->addWidget(ui.edtTCDV);
    sl->addWidget(ui.btnTCDV);
    al->addWidget(search);
    ui.SelNodeDesc = NamedLabel(ui.AreaBrowser, "pnlSelNodeDesc");
    al->addWidget(ui.SelNodeDesc);
    auto *leftSplit = new QSplitter(Qt::Vertical, ui.AreaBrowser);
    leftSplit->setObjectName(QStringLiteral("splTree"));
    ui.TreePages = new QTabWidget(leftSplit);
    ui.TreePages->setObjectName(QStringLiteral("pgcTree"));
    auto makeTree = [](const QString &name) {
        auto *t = new QTreeView;
        t->setObjectName(name);
        t->setHeaderHidden(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Both trees raise customContextMenuRequested instead of a built-in menu, allow no editing
        // and allow one selected row.
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        return t;
    };
    ui.trvSA = makeTree(QStringLiteral("trvSA"));
    ui.trvSA->setExpandsOnDoubleClick(false); // a double click does not toggle a group node
    ui.trvLC = makeTree(QStringLiteral("trvLC"));
    ui.trvLC->setRootIsDecorated(false);
    // The tab texts stay empty until Retranslate writes the caption and the count.
    ui.TreePages->addTab(ui.trvSA, QString());
    ui.TreePages->addTab(ui.trvLC, QString());
    ui.Legend = new TLegendPanel(leftSplit);
    leftSplit->addWidget(ui.TreePages);
    leftSplit->addWidget(ui.Legend);
    // The trees get three parts of the column's height and the legend two.
    leftSplit->setStretchFactor(0, 3);
    leftSplit->setStretchFactor(1, 2);
    al->addWidget(leftSplit, 1);
    ui.MainSplit->addWidget(ui.AreaBrowser);

    // Right: the map and, below it, the monitoring panel with the group grid.
    ui.MapSplit = new QSplitter(Qt::Vertical, ui.MainSplit);
    ui.MapSplit->setObjectName(QStringLiteral("splMap"));
    // The map with the side panels at its right edge (VIP, traffic information,
    // emergency vehicles; at most one open).
    auto *mapArea = new QWidget(ui.MapSplit);
    mapArea->setObjectName(QStringLiteral("pnlMapArea"));
    auto *mapLayout = new QHBoxLayout(mapArea);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->setSpacing(0);
    ui.MapView = new QWidget(mapArea);
    ui.MapView->setObjectName(QStringLiteral("pnlMapView"));
    mapLayout->addWidget(ui.MapView, 1);
    ui.Mntr = new QWidget(ui.MapSplit);
    ui.Mntr->setObjectName(QStringLiteral("pnlMntr"));
    auto *ml = new QVBoxLayout(ui.Mntr);
    ml->setContentsMargins(0, 0, 0, 0);
    ui.gtvSAMot = new QTableWidget(0, 16, ui.Mntr);
    ui.gtvSAMot->setObjectName(QStringLiteral("gtvSAMot"));
    ui.gtvSAMot->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.gtvSAMot->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.gtvSAMot->verticalHeader()->hide();
    // Column widths of the group grid; their sum, 906, goes into GridColumnWidth and the single
    // widths into GridColumnWidths.
    static const int kWidths[16] = {40, 120, 70, 60, 48, 48, 48, 56, 56, 48, 56, 56, 56, 48, 48, 48};
    ui.GridColumnWidth = 0;
    for (int i = 0; i < 16; ++i) {
        ui.gtvSAMot->setColumnWidth(i, kWidths[i]);
        ui.GridColumnWidth += kWidths[i];
        ui.GridColumnWidths << kWidths[i];
    }
    ml->addWidget(ui.gtvSAMot);
    ui.MapSplit->addWidget(mapArea);
    ui.MapSplit->addWidget(ui.Mntr);
    // The map gets four parts of the height and the monitoring panel one.
    ui.MapSplit->setStretchFactor(0, 4);
    ui.MapSplit->setStretchFactor(1, 1);
    ui.MainSplit->addWidget(ui.MapSplit);
    // Only the map side has a stretch factor, so extra window width goes to the map.
    ui.MainSplit->setStretchFactor(1, 1);

    // Status bar.
    ui.gsConnection = NamedLabel(window, "gsConnection");
    ui.gsRequest = NamedLabel(window, "gsRequest");
    ui.gsReceive = NamedLabel(window, "gsReceive");
    ui.spUserID = NamedLabel(window, "spUserID");
    ui.spUserID->setTextFormat(Qt::PlainText); // the operator's stored account shows as written
    ui.spLat = NamedLabel(window, "spLat");
    ui.spLng = NamedLabel(window, "spLng");
    // The database connection while it is lost and after it came back.
    ui.spDbConnection = NamedLabel(window, "spDbConnection");
    QStatusBar *bar = window->statusBar();
    bar->addWidget(ui.gsConnection);
    bar->addWidget(ui.gsRequest);
    bar->addWidget(ui.gsReceive);
    bar->addWidget(ui.spUserID);
    bar->addWidget(ui.spDbConnection);
    // Permanent widgets sit at the right end of the status bar.
    bar->addPermanentWidget(ui.spLat);
    bar->addPermanentWidget(ui.spLng);
}

void BuildPopupMenu(QWidget *owner, int grade, TMainWindowUi &ui)
{
    ui.pmLC = new QMenu(owner);
    ui.pmLC->setObjectName(QStringLiteral("pmLC"));
    // Each menu entry is a proxy that triggers the window's action of the same name. Its tag
    // decides its visibility in SetPopupMenuItems, and its mainAction property lets Retranslate
    // copy the action's text. A separator action becomes a separator entry.
    auto proxy = [&ui](QMenu *menu, const char *name, int tag) {
        QAction *main = ui.Action(QString::fromLatin1(name));
        auto *p = new QAction(menu);
        p->setObjectName(QStringLiteral("pm_") + QString::fromLatin1(name));
        p->setProperty("tag", tag);
        p->setProperty("mainAction", QString::fromLatin1(name));
        if (main && main->isSeparator())
            p->setSeparator(true);
        else if (main)
            QObject::connect(p, &QAction::triggered, main, &QAction::trigger);
        menu->addAction(p);
        return p;
    };
    ui.pmMapCaption = new QAction(ui.pmLC);
    ui.pmMapCaption->setObjectName(QStringLiteral("pmMapCaption"));
    // Tag 1 lies in the ranges of both intersection kinds but not in the group node's range of 999
    // to 1000.
    ui.pmMapCaption->setProperty("tag", 1);
    ui.pmLC->addAction(ui.pmMapCaption);
    // The entries the descriptors place in each pop-up, by their order.
    auto fill = [&](QMenu *menu, const char *popup, int from, int to) {
        // Takes the entries whose order lies in [from, to); the stable sort keeps descriptor order
        // among equal orders.
        QList<QPair<const TPopupPlace *, const TWindowDescriptor *>> found;
        for (const TWindowDescriptor &d : MainDescriptors())
            for (const TPopupPlace &p : d.Popups)
                if (qstrcmp(p.Popup, popup) == 0 && p.Order >= from && p.Order < to)
                    found << qMakePair(&p, &d);
        std::stable_sort(found.begin(), found.end(),
                         [](const auto &a, const auto &b) { return a.first->Order < b.first->Order; });
        for (const auto &e : found)
            proxy(menu, e.second->Action, e.first->Tag);
    };
    // Orders below 100 come before the two edit submenus, and orders of 100 and above come after
    // the separator.
    fill(ui.pmLC, "pmLC", 0, 100);
    ui.pmLcEdit = new QMenu(ui.pmLC);
    ui.pmLcEdit->setObjectName(QStringLiteral("pmLcEdit"));
    fill(ui.pmLcEdit, "pmLcEdit", 0, 1000000);
    // The submenus' tag 1 makes them visible only for the intersection kinds.
    ui.pmLcEdit->menuAction()->setProperty("tag", 1);
    ui.pmLC->addMenu(ui.pmLcEdit);
    ui.pmSaEdit = new QMenu(ui.pmLC);
    ui.pmSaEdit->setObjectName(QStringLiteral("pmSaEdit"));
    fill(ui.pmSaEdit, "pmSaEdit", 0, 1000000);
    ui.pmSaEdit->menuAction()->setProperty("tag", 1);
    ui.pmLC->addMenu(ui.pmSaEdit);
    QAction *plain = ui.pmLC->addSeparator();
    plain->setProperty("tag", 1);
    fill(ui.pmLC, "pmLC", 100, 1000000);

    // The edit submenus are enabled by grade here (1 or 3 for intersections, 1 for groups);
    // ApplyGrade sets them again, and SetPopupMenuItems hides a disabled one.
    ui.pmLcEdit->menuAction()->setEnabled(grade == 1 || grade == 3);
    ui.pmSaEdit->menuAction()->setEnabled(grade == 1);
}

void BuildToolBar(QMainWindow *window, TMainWindowUi &ui)
{
    // The top row: the tool bar, which folds the buttons it has no room for into its
    // extension menu, and at the right the host-request strip, which always keeps
    // the room its buttons need.
    QWidget *central = window->centralWidget();
    auto *topRow = new QWidget(central);
    topRow->setObjectName(QStringLiteral("pnlTopBar"));
    auto *topLayout = new QHBoxLayout(topRow);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    // One row high: the rest of the window's height goes to the map.
    topRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The row goes above the splitter in the vertical layout BuildUi made; without that layout the
    // row is not placed.
    if (auto *cl = qobject_cast<QVBoxLayout *>(central->layout()))
        cl->insertWidget(0, topRow);
    ui.tbMain = new QToolBar(QStringLiteral("tbMain"), topRow);
    ui.tbMain->setObjectName(QStringLiteral("tbMain"));
    topLayout->addWidget(ui.tbMain, 1);
    ui.tbMain->setMovable(false);
    ui.tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The fitter is parented to the bar and refits it on every resize from here on.
    new TToolBarFit(ui.tbMain);
    // Buttons follow the enabled and visible state of their actions (grade rules).
    QList<const TWindowDescriptor *> placed;
    // Descriptors with a positive ToolBarOrder become buttons in that order; equal orders keep
    // descriptor order.
    for (const TWindowDescriptor &d : MainDescriptors())
        if (d.ToolBarOrder > 0)
            placed << &d;
    std::stable_sort(placed.begin(), placed.end(), [](const TWindowDescriptor *a, const TWindowDescriptor *b) {
        return a->ToolBarOrder < b->ToolBarOrder;
    });
    QList<QPair<const char *, const char *>> buttons;
    for (const TWindowDescriptor *d : placed)
        buttons << qMakePair(d->Action, d->ToolButton);
    for (const auto &b : buttons) {
        QAction *a = ui.Action(QString::fromLatin1(b.first));
        // A descriptor whose action does not exist gets no button.
        if (!a)
            continue;
        ui.tbMain->addAction(a);
        // The button takes the descriptor's name, so it can be found by that name.
        if (QWidget *w = ui.tbMain->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(b.second));
    }
    // The emergency-panel button exists but stays hidden.
    ui.btnAppEmergency = new QToolButton(window);
    ui.btnAppEmergency->setObjectName(QStringLiteral("btnAppEmergency"));
    ui.btnAppEmergency->setDefaultAction(ui.Action(QStringLiteral("actAppEmergencyOpen")));
    ui.btnAppEmergency->hide();

    // The host-request strip at the right end: parameters changed, reload, restart (hidden).
    ui.SimpleButtons = new QWidget(topRow);
    ui.SimpleButtons->setObjectName(QStringLiteral("pnlSimpleButtons"));
    auto *hl = new QHBoxLayout(ui.SimpleButtons);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    const QList<QPair<const char *, const char *>> strip = {{"actReqtParamsChanged", "btnReqtParamsChanged"},
                                                            {"actReqtAppReload", "btnReqtAppReload"},
                                                            {"actReqtHostReboot", "btnReqtHostReboot"}};
    // Each button shows its whole caption (the reload action has only a hint, which
    // is its caption on the button) and is as wide as that caption needs.
    for (const auto &b : strip) {
        auto *btn = new QToolButton(ui.SimpleButtons);
        btn->setObjectName(QString::fromLatin1(b.second));
        btn->setDefaultAction(ui.Action(QString::fromLatin1(b.first)));
        btn->setToolButtonStyle(Qt::ToolButtonTextOnly);
        btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hl->addWidget(btn);
    }
    // The restart button is on a hidden button.
    if (auto *reboot = ui.SimpleButtons->findChild<QToolButton *>(QStringLiteral("btnReqtHostReboot")))
        reboot->setVisible(false);
    // With a fixed width and stretch 0, the strip never shrinks; the tool bar, with stretch 1,
    // takes any shortage and folds its buttons instead.
    ui.SimpleButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    topLayout->addWidget(ui.SimpleButtons, 0);

    // Hidden check of the state image's record and total sizes.
    ui.btnPacketSize = new QPushButton(QStringLiteral("PS"), window);
    ui.btnPacketSize->setObjectName(QStringLiteral("btnPacketSize"));
    ui.btnPacketSize->setVisible(false);
}

void BuildSidePanels(QWidget *owner, const TLC_INFO_SET *set, std::function<TStateImageRef()> image,
                     IMapBridge *page, TMainWindowUi &ui)
{
    // The panels join the map row to the right of the map; when BuildUi has not made that area,
    // they are created without a parent and left out of any layout.
    QWidget *area = ui.MapView ? ui.MapView->parentWidget() : nullptr;
    auto *layout = area ? qobject_cast<QHBoxLayout *>(area->layout()) : nullptr;

    // VIP phase-hold panel.
    TVipPanel *vip = ui.VipPanel = new TVipPanel(area);
    vip->setObjectName(QStringLiteral("pnlVIPControl"));
    vip->SetSources(set, std::move(image), page);
    vip->setFixedWidth(330);
    vip->hide();
    // A positive width the panel asks for replaces the starting 330 pixels; zero or negative
    // requests are ignored.
    QObject::connect(vip, &TVipPanel::preferredWidthChanged, owner, [vip](int w) {
        if (w > 0)
            vip->setFixedWidth(w);
    });

    // Traffic-information panel; its close button runs the window's close action.
    ui.TrafficInfoPanel = new TTrafficInfoPanel(area);
    ui.TrafficInfoPanel->SetPage(page);
    ui.TrafficInfoPanel->SetLiveSet(set);
    ui.TrafficInfoPanel->hide();
    // The close action is looked up once, here; if it is missing, the close button does nothing.
    QAction *closeTrafficInfo = ui.Action(QStringLiteral("actTrafficInfoClose"));
    QObject::connect(ui.TrafficInfoPanel, &TTrafficInfoPanel::closeClicked, owner, [closeTrafficInfo] {
        if (closeTrafficInfo)
            closeTrafficInfo->trigger();
    });

    // Emergency-vehicle panel.
    ui.AppEmergencyPanel = new TAppEmergencyPanel(area);
    ui.AppEmergencyPanel->setObjectName(QStringLiteral("pnlAppEmergency"));
    ui.AppEmergencyPanel->SetPage(page);
    ui.AppEmergencyPanel->hide();

    // Added after the map, which has stretch 1, so a shown panel keeps its own width at the right
    // edge.
    if (layout) {
        layout->addWidget(ui.VipPanel);
        layout->addWidget(ui.TrafficInfoPanel);
        layout->addWidget(ui.AppEmergencyPanel);
    }
}

void Retranslate(const TMainWindowUi &ui, const std::function<QString(const QString &)> &tx)
{
    // The browser must exist here, and a missing label is skipped. A tree's tab below gets
    // "caption (count)" only once a build has stored treeCount on the tree: a count of 12 gives
    // the caption followed by (12).
    if (QLabel *l = ui.AreaBrowser->findChild<QLabel *>(QStringLiteral("lblSearchSA")))
        l->setText(tx(QStringLiteral("IDS_9")));
    if (QLabel *l = ui.AreaBrowser->findChild<QLabel *>(QStringLiteral("lblSearchTCDV")))
        l->setText(tx(QStringLiteral("IDS_10")));
    // The trees' tabs: their caption and the count the last build gave.
    for (const auto &tree : {qMakePair(static_cast<QWidget *>(ui.trvSA), QStringLiteral("IDS_9")),
                             qMakePair(static_cast<QWidget *>(ui.trvLC), QStringLiteral("IDS_10"))})
        if (ui.TreePages && tree.first && tree.first->property("treeCount").isValid())
            ui.TreePages->setTabText(ui.TreePages->indexOf(tree.first),
                                     tx(tree.second) + QStringLiteral(" (")
                                         + QString::number(tree.first->property("treeCount").toInt()) + QLatin1Char(')'));
    // The grid headers are the translations of the column keys, in column order.
    const QStringList keys = SaMotColumnKeys();
    QStringList headers;
    for (const QString &k : keys)
        headers << tx(k);
    ui.gtvSAMot->setHorizontalHeaderLabels(headers);
    // Captions a library keeps in its own section of the language tables.
    for (const TWindowDescriptor &d : MainDescriptors())
        if (qstrcmp(d.CaptionSection, "TfrmMain") != 0)
            if (QAction *a = ui.Action(QString::fromLatin1(d.Action))) {
                const QString section = QString::fromLatin1(d.CaptionSection);
                a->setText(siText(section, a->objectName() + QStringLiteral(".Caption")));
                const QString hintKey = a->objectName() + QStringLiteral(".Hint");
                const QString hint = siText(section, hintKey);
                // A hint that comes back empty or equal to its own key counts as missing and
                // leaves the tooltip unchanged.
                if (hint != hintKey && !hint.isEmpty())
                    a->setToolTip(hint);
            }
    ui.pmLcEdit->setTitle(tx(QStringLiteral("pmLcEdit.Caption")));
    ui.pmSaEdit->setTitle(tx(QStringLiteral("pmSaEdit.Caption")));
    // Pop-up proxies copy their main action's current text; entries without mainAction, such as
    // the title, separators and submenus, are skipped.
    for (QAction *p : ui.pmLC->findChildren<QAction *>()) {
        const QString main = p->property("mainAction").toString();
        if (!main.isEmpty())
            if (QAction *a = ui.Action(main))
                p->setText(a->text());
    }
    // (QAction::text() falls back on the icon text, so the reload action is named.)
    for (const char *n : {"actReqtParamsChanged", "actReqtAppReload", "actReqtHostReboot"})
        if (QAction *act = ui.Action(QString::fromLatin1(n)))
            act->setIconText(qstrcmp(n, "actReqtAppReload") == 0 ? act->toolTip() : act->text());
    // The tool bar's captions on one line or two, for the room the new texts need.
    if (ui.tbMain)
        if (QObject *fit = ui.tbMain->findChild<QObject *>(QStringLiteral("tbMainFit"), Qt::FindDirectChildrenOnly))
            static_cast<TToolBarFit *>(fit)->Fit();
}

void ApplyGrade(const TMainWindowUi &ui, int grade)
{
    // Without AuthManager's approval the parameters-changed button is hidden; nothing here shows
    // it again.
    if (ui.SimpleButtons && !AuthManager(grade))
        if (auto *params = ui.SimpleButtons->findChild<QToolButton *>(QStringLiteral("btnReqtParamsChanged")))
            params->setVisible(false);
    // The intersection edit submenu now follows AuthManager instead of BuildPopupMenu's grade 1 or
    // 3 rule; the group submenu stays enabled for grade 1 only.
    if (ui.pmLcEdit)
        ui.pmLcEdit->menuAction()->setEnabled(AuthManager(grade));
    if (ui.pmSaEdit)
        ui.pmSaEdit->menuAction()->setEnabled(grade == 1);
}

} // namespace MainWindowBuilder

/*
 * Holds the main window's current selection: a group FSA_ID and an intersection FTCDV_ID, which is
 * 0 when only a group is selected. Keeps the group tree, the intersection tree, the search boxes,
 * the selection text and the map in step with it. Tree clicks, current-row changes and
 * double-clicks, the group monitor table, the search boxes and pickers, and console messages from
 * the map page mostly end in the same steps: set the ids, move the trees with FindTreeBy...,
 * refresh the text and send a script to the map. Moves made by code raise FTreeSync so that the
 * trees' current-changed signal does not feed back into the click handlers.
 */
#include "mainwindow/MainSelectionUnit.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QTabWidget>
#include <QTableWidget>
#include <QScopedValueRollback>
#include <QTreeView>

#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/JsEscape.h"
#include "mainwindow/MainListsUnit.h"
#include "mapview/MainMapPageUnit.h"
#include "mapview/PageMessageTable.h"
#include "mainwindow/untMain.h"
#include "core/texts/KitTexts.h"

// Both tree models are children of this object, and both views get a TNodeTreeModel, which the
// cast in FindTreeBySaId relies on.
TMainSelection::TMainSelection(TfrmMain *main, const TMainWindowUi &ui) : QObject(main), FMain(main), FUi(ui)
{
    FSaModel = new TNodeTreeModel(this);
    FLcModel = new TNodeTreeModel(this);
    FUi.trvSA->setModel(FSaModel);
    FUi.trvLC->setModel(FLcModel);

    connect(FUi.trvLC, &QTreeView::clicked, this, &TMainSelection::trvLCClick);
    connect(FUi.trvSA, &QTreeView::clicked, this, &TMainSelection::trvSAClick);
    // Current-row changes, such as arrow-key moves, are routed through TreeCurrentChanged, which
    // ignores them while FTreeSync is raised.
    for (QTreeView *tree : {FUi.trvLC, FUi.trvSA})
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, tree](const QModelIndex &current) { TreeCurrentChanged(tree, current); });
    connect(FUi.trvLC, &QTreeView::doubleClicked, this, &TMainSelection::trvLCDblClick);
    connect(FUi.trvSA, &QTreeView::doubleClicked, this, &TMainSelection::trvSADblClick);
    // A right-click opens the popup only over an item; TreePopup checks the point against the
    // item's rectangle.
    for (QTreeView *tree : {FUi.trvLC, FUi.trvSA})
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
            TreePopup(tree, tree->indexAt(pos), tree->viewport()->mapToGlobal(pos), true);
        });
    connect(FUi.gtvSAMot, &QTableWidget::cellClicked, this, [this](int row, int) { gtvSAMotCellClick(row); });
    // Double-clicking any row of the group monitor table triggers actOpenSA_M.
    connect(FUi.gtvSAMot, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (QAction *a = FMain->Action(QStringLiteral("actOpenSA_M")))
            a->trigger();
    });
    connect(FUi.btnSA, &QPushButton::clicked, this, &TMainSelection::edtSAButtonClick);
    connect(FUi.btnTCDV, &QPushButton::clicked, this, &TMainSelection::edtTCDVButtonClick);
    InstallIdEditKeys(FUi.edtSA, IdEditKindSa, nullptr, nullptr, [](int) {}, [this] { edtSAEnter(); });
    InstallIdEditKeys(FUi.edtTCDV, IdEditKindLc, nullptr, nullptr, [](int) {}, [this] { edtTCDVEnter(); });
    // Ctrl+Enter presses a box's picker button (it sees the key before the box's Enter).
    InstallPickerShortcut(FUi.edtSA, [this] { FUi.btnSA->click(); });
    InstallPickerShortcut(FUi.edtTCDV, [this] { FUi.btnTCDV->click(); });
}

void TMainSelection::BuildSaTree()
{
    if (!DM)
        return;
    // The override cursor is restored before any error message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<MainLists::TTreeRow> rows;
    int groups = 0;
    QSqlError error;
    const bool ok = DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return MainLists::LoadSaTree(db, &rows, &groups, e); }, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        FMain->ShowDbError(error);
        return;
    }
    // Repaints are held and FTreeSync is raised while the model is rebuilt, so current-row changes
    // emitted during the rebuild do not count as user clicks. The rollback lowers FTreeSync again
    // at the closing brace.
    FUi.trvSA->setUpdatesEnabled(false);
    {
        const QScopedValueRollback<int> sync(FTreeSync, FTreeSync + 1);
        FSaModel->BuildSaTree(rows);
    }
    FUi.trvSA->setUpdatesEnabled(true);
    // The count stays with the tree, so that the caption follows a change of language.
    FUi.trvSA->setProperty("treeCount", groups);
    // For example, 12 groups with intersections give the tab caption Tx("IDS_9") + " (12)"; groups
    // without any intersection are not counted.
    FUi.TreePages->setTabText(FUi.TreePages->indexOf(FUi.trvSA), FMain->Tx(QStringLiteral("IDS_9")) + QStringLiteral(" (")
                                                     + QString::number(groups) + QLatin1Char(')'));
}

void TMainSelection::BuildLcTree()
{
    if (!DM)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<TNodeData> nodes;
    QSqlError error;
    const bool ok = DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return MainLists::LoadLcTree(db, DM->DBInfo().DBType, &nodes, e); }, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        FMain->ShowDbError(error);
        return;
    }
    FUi.trvLC->setUpdatesEnabled(false);
    {
        const QScopedValueRollback<int> sync(FTreeSync, FTreeSync + 1);
        FLcModel->BuildLcTree(nodes);
    }
    FUi.trvLC->setUpdatesEnabled(true);
    // Here the count is the number of intersection nodes, so 340 rows give " (340)".
    FUi.trvLC->setProperty("treeCount", int(nodes.size()));
    FUi.TreePages->setTabText(FUi.TreePages->indexOf(FUi.trvLC), FMain->Tx(QStringLiteral("IDS_10")) + QStringLiteral(" (")
                                                     + QString::number(nodes.size()) + QLatin1Char(')'));
}

void TMainSelection::ShowSelectionText()
{
    if (!FUi.SelNodeDesc)
        return;
    // IDS_67 is used when an intersection is selected, IDS_68 when only a group is.
    FUi.SelNodeDesc->setText(MainMapPage::SelectionText(
        FMain->Tx(FTCDV_ID > 0 ? QStringLiteral("IDS_67") : QStringLiteral("IDS_68")), FSA_ID, FTCDV_ID));
}

void TMainSelection::SelectLCMarker(int lcNo)
{
    // Nothing happens for an intersection missing from the live state set or when no browser
    // exists; the marker is located by the set's cx/cy position.
    const PSTT_LC_INFO info = FMain->LcInfoSet().GetLcInfo(lcNo);
    if (!info || !FMain->MapBridge() || !FMain->MapBridge()->BrowserExists())
        return;
    FMain->MapBridge()->ExecuteJavaScript(MainMapPage::SelectLCMarkerScript(FMain->Legend(), info->cx.str(), info->cy.str()));
}

void TMainSelection::SelectSA(int GroupID)
{
    if (!DM)
        return;
    const TMapLegend legend = FMain->Legend();
    QSqlError error;
    // A count of -1 marks a failed statement, and the map and the monitor are then left alone.
    const int count = MainLists::SaLcCount(DM->ReadCon(), GroupID, &error);
    if (count < 0) {
        if (error.isValid())
            FMain->ShowDbError(error);
        return;
    }
    // A group of exactly one intersection is shown by that node's lat/lng. Groups of 0 or 2+
    // intersections use the group script with the group number.
    if (count == 1) {
        QString lat, lng;
        QSqlError e2;
        if (!MainLists::SaSingleNodePos(DM->ReadCon(), GroupID, &lat, &lng, &e2)) {
            if (e2.isValid())
                FMain->ShowDbError(e2);
            return;
        }
        if (FMain->MapBridge() && FMain->MapBridge()->BrowserExists())
            FMain->MapBridge()->ExecuteJavaScript(MainMapPage::SelectSingleNodeGroupScript(legend, lat, lng));
    } else if (FMain->MapBridge() && FMain->MapBridge()->BrowserExists()) {
        FMain->MapBridge()->ExecuteJavaScript(MainMapPage::SelectGroupScript(legend, GroupID));
    }
    // The group monitor follows the selected group.
    if (IMonitorView *v = FMain->Hub()->MonitorView(mvkGroupMonitor)) {
        // The monitor is pointed at FSA_ID, the stored selection, not at GroupID. A monitor that
        // is a widget also gets a title of the form "<action text> : <group name>" and is shown.
        if (auto *w = dynamic_cast<QWidget *>(v)) {
            w->setWindowTitle(FMain->Action(QStringLiteral("actOpenSA_M"))->text() + QStringLiteral(" : ") + GetSaName(FSA_ID));
            v->SetTargetGroup(FSA_ID);
            w->show();
        } else {
            v->SetTargetGroup(FSA_ID);
        }
    }
}

QString TMainSelection::GetBounds(int GroupID)
{
    if (!DM)
        return QString();
    QSqlError error;
    const QString b = MainLists::GetBounds(DM->ReadCon(), DM->DBInfo().DBType, GroupID, &error);
    // An empty result is returned as is, and FitGroupScript hands it on to the script builder.
    if (error.isValid())
        FMain->ShowDbError(error);
    return b;
}

void TMainSelection::FitGroupScript(int GroupID, bool takeCurZoom)
{
    // takeCurZoom is true from a group-tree double-click and false from WmLocateSA.
    FMain->RunScript(MainMapPage::FitGroupScript(GroupID, GetBounds(GroupID), takeCurZoom));
}

int TMainSelection::FindLcSaNo(int lcNo)
{
    // Without a database the group defaults to 1, as MainLists::FindLcSaNo does for a missing row.
    if (!DM)
        return 1;
    QSqlError error;
    const int sa = MainLists::FindLcSaNo(DM->ReadCon(), lcNo, &error);
    if (error.isValid())
        FMain->ShowDbError(error);
    return sa;
}

void TMainSelection::FindTreeByLcId(QTreeView *tree, int LcId)
{
    // Sets both ids, taking the group from the database. For example, intersection 37 in group 5
    // gives the key "5-37".
    FSA_ID = FindLcSaNo(LcId);
    FTCDV_ID = LcId;
    const QString key = QStringLiteral("%1-%2").arg(FSA_ID).arg(LcId);
    // Declared before the tree is touched, so FTreeSync stays raised until after updates are
    // re-enabled at the end.
    const QScopedValueRollback<int> sync(FTreeSync, FTreeSync + 1);
    tree->setUpdatesEnabled(false);
    // In the group tree the group node is made current and expanded first, so the intersection
    // below it is reachable when it becomes current. If the intersection's key is not found, the
    // group stays current.
    if (tree == FUi.trvSA) {
        const QModelIndex g = FSaModel->FindByKey(QString::number(FSA_ID));
        if (g.isValid()) {
            tree->setCurrentIndex(g);
            tree->expand(g);
        }
        const QModelIndex n = FSaModel->FindByKey(key);
        if (n.isValid())
            tree->setCurrentIndex(n);
    } else {
        const QModelIndex n = FLcModel->FindByKey(key);
        if (n.isValid())
            tree->setCurrentIndex(n);
    }
    tree->setUpdatesEnabled(true);
}

void TMainSelection::FindTreeBySaId(QTreeView *tree, int GroupID)
{
    FSA_ID = GroupID;
    FTCDV_ID = 0;
    const QScopedValueRollback<int> sync(FTreeSync, FTreeSync + 1);
    // Sets the selection to the bare group and moves the current row to its node without expanding
    // it.
    auto *model = static_cast<TNodeTreeModel *>(tree->model());
    const QModelIndex g = model->FindByKey(QString::number(GroupID));
    if (g.isValid())
        tree->setCurrentIndex(g);
}

void TMainSelection::FindSaId(int GroupID)
{
    // The search boxes move only the trees, not the selection.
    const QScopedValueRollback<int> sync(FTreeSync, FTreeSync + 1);
    // Switches to the group tab first, then makes the group node current, expands it and centres
    // it. An unknown number leaves the tree as it was.
    FUi.TreePages->setCurrentWidget(FUi.trvSA);
    FUi.trvSA->setUpdatesEnabled(false);
    const QModelIndex g = FSaModel->FindByKey(QString::number(GroupID));
    if (g.isValid()) {
        FUi.trvSA->setCurrentIndex(g);
        FUi.trvSA->expand(g);
        FUi.trvSA->scrollTo(g, QAbstractItemView::PositionAtCenter);
    }
    FUi.trvSA->setUpdatesEnabled(true);
}

void TMainSelection::FindTcdvId(int LcId)
{
    const QScopedValueRollback<int> sync(FTreeSync, FTreeSync + 1);
    FUi.TreePages->setCurrentWidget(FUi.trvLC);
    FUi.trvLC->setUpdatesEnabled(false);
    // The intersection key needs its group, taken from GetLcSaNo; for example intersection 37 of
    // group 5 is looked up as "5-37".
    const QModelIndex n = FLcModel->FindByKey(QStringLiteral("%1-%2").arg(GetLcSaNo(LcId)).arg(LcId));
    if (n.isValid()) {
        FUi.trvLC->setCurrentIndex(n);
        FUi.trvLC->scrollTo(n, QAbstractItemView::PositionAtCenter);
    }
    FUi.trvLC->setUpdatesEnabled(true);
}

void TMainSelection::edtSAEnter()
{
    // The intersection box is cleared because this search targets a group only.
    FUi.edtTCDV->clear();
    FindSaId(VarToIntDef(FUi.edtSA->text(), 0));
}

void TMainSelection::edtTCDVEnter()
{
    const int n = VarToIntDef(FUi.edtTCDV->text(), 0);
    FindTcdvId(n);
    // After the search the group box is filled with the intersection's group, so both boxes
    // describe the same node.
    FUi.edtSA->setText(QString::number(GetLcSaNo(n)));
}

void TMainSelection::trvLCClick(const QModelIndex &index)
{
    if (!TNodeTreeModel::HasData(index))
        return;
    // FindTreeByLcId then also sets FSA_ID and moves the group tree to the same intersection.
    FTCDV_ID = TNodeTreeModel::Data(index).ID;
    FindTreeByLcId(FUi.trvSA, FTCDV_ID);
    ShowSelectionText();
}

void TMainSelection::trvSAClick(const QModelIndex &index)
{
    if (!TNodeTreeModel::HasData(index))
        return;
    const TNodeData d = TNodeTreeModel::Data(index);
    // TreeType 0 marks a group node, since intersection nodes carry 2004 or 2010, so a group click
    // clears the intersection. An intersection click also moves the intersection tree, which sets
    // FSA_ID.
    if (d.TreeType == 0) {
        FSA_ID = d.ID;
        FTCDV_ID = 0;
    } else {
        FTCDV_ID = d.ID;
        FindTreeByLcId(FUi.trvLC, d.ID);
    }
    ShowSelectionText();
}

void TMainSelection::TreeCurrentChanged(QTreeView *tree, const QModelIndex &current)
{
    // Changes made by code, while FTreeSync is raised, are ignored; a user's change is handled
    // like a click.
    if (FTreeSync > 0 || !TNodeTreeModel::HasData(current))
        return;
    if (tree == FUi.trvLC)
        trvLCClick(current);
    else
        trvSAClick(current);
    // The marker is selected only for an intersection node and only once the map page is ready. A
    // group selection leaves FTCDV_ID at 0 and so skips it.
    if (FTCDV_ID > 0 && (tree == FUi.trvLC || TNodeTreeModel::Data(current).TreeType != 0) && FMain->PageReady())
        SelectLCMarker(FTCDV_ID);
}

void TMainSelection::trvLCDblClick(const QModelIndex &index)
{
    // This handler does not set FSA_ID or FTCDV_ID itself; it marks the intersection and pans to
    // its live position.
    if (!TNodeTreeModel::HasData(index) || !FMain->PageReady())
        return;
    const TNodeData d = TNodeTreeModel::Data(index);
    const PSTT_LC_INFO info = FMain->LcInfoSet().GetLcInfo(d.ID);
    SelectLCMarker(d.ID);
    if (info)
        FMain->MapBridge()->ExecuteJavaScript(MainMapPage::PanToScript(info->cx.str(), info->cy.str()));
}

void TMainSelection::trvSADblClick(const QModelIndex &index)
{
    if (!TNodeTreeModel::HasData(index) || !FMain->PageReady())
        return;
    const TNodeData d = TNodeTreeModel::Data(index);
    // An intersection row in the group tree is handled as in the intersection tree. A group row is
    // selected and the map fitted to it with takeCurZoom true.
    if (d.TreeType != 0) {
        trvLCDblClick(index);
        return;
    }
    SelectSA(d.ID);
    FitGroupScript(d.ID, true);
}

void TMainSelection::PreparePopup(const TNodeData &data, int kind, int titleImage)
{
    // The caption always uses the intersection text IDS_10 with the node's id and type.
    FUi.pmMapCaption->setText(PopupCaption(FMain->Tx(QStringLiteral("IDS_10")), data.ID, data.TreeType));
    FUi.pmMapCaption->setIcon(TreeImage(titleImage));
    FUi.pmMapCaption->setEnabled(true);
    // Every proxy follows its action's state.
    for (QMenu *m : {FUi.pmLC, FUi.pmLcEdit, FUi.pmSaEdit})
        for (QAction *p : m->actions()) {
            // Menu items without a mainAction property are left alone. The others copy their
            // action's text and state, so a visible but disabled action gives a disabled item.
            const QString main = p->property("mainAction").toString();
            if (main.isEmpty())
                continue;
            if (QAction *a = FMain->Action(main)) {
                p->setText(a->text());
                // Separators carry only a grade rule (enabled for some grades).
                p->setEnabled(a->isSeparator() ? a->isEnabled() : (a->isEnabled() && a->isVisible()));
            }
        }
    SetPopupMenuItems(FUi.pmLC, kind);
}

bool TMainSelection::TreePopup(QTreeView *tree, const QModelIndex &index, const QPoint &globalPos, bool popup)
{
    if (!TNodeTreeModel::HasData(index))
        return false;
    const QRect item = tree->visualRect(index);
    const QPoint local = tree->viewport()->mapFromGlobal(globalPos);
    // For a real popup the point must fall inside the item's rectangle, so a right-click beside a
    // short item's text opens nothing. With popup false only the menu is prepared.
    if (popup && !item.contains(local))
        return false;
    const TNodeData d = TNodeTreeModel::Data(index);
    // Group nodes of the group tree use the group menu kind and image 0. Every intersection node
    // uses the intersection kind and its Flag as the title image.
    if (tree == FUi.trvSA && d.TreeType == 0)
        PreparePopup(d, pkGroupNode, 0);
    else
        PreparePopup(d, pkTreeLc, d.Flag);
    if (popup)
        FUi.pmLC->popup(globalPos);
    return true;
}

void TMainSelection::gtvSAMotCellClick(int row)
{
    // Column 0 of the row is read as the group number; a missing cell gives group 0.
    FTCDV_ID = 0;
    const QTableWidgetItem *item = FUi.gtvSAMot->item(row, 0);
    FSA_ID = item ? VarToIntDef(item->text(), 0) : 0;
    SelectSA(FSA_ID);
    FindTreeBySaId(FUi.trvSA, FSA_ID);
    ShowSelectionText();
}

void TMainSelection::PanToTCDV(int TCDV)
{
    // Only intersections present in the live state set are handled. Both trees, the text and the
    // marker are updated before the map pans.
    if (TCDV <= 0)
        return;
    const PSTT_LC_INFO info = FMain->LcInfoSet().GetLcInfo(TCDV);
    if (!info)
        return;
    FindTreeByLcId(FUi.trvSA, TCDV);
    FindTreeByLcId(FUi.trvLC, TCDV);
    ShowSelectionText();
    SelectLCMarker(TCDV);
    // JsNumText puts the positions into the script as numbers. Without a ready page the trees
    // still move but the map does not.
    if (FMain->PageReady())
        FMain->MapBridge()->ExecuteJavaScript(QStringLiteral(" map.panTo(new L.LatLng(") + JsNumText(info->cx.str())
                                   + QStringLiteral(", ") + JsNumText(info->cy.str()) + QStringLiteral("));"));
}

void TMainSelection::PanToTCDV(int TCDV, const QString &NODE_ID)
{
    // When the intersection is in the live set, its own position is used. Otherwise the map pans
    // to the page's node object for that id, quoted through JsStr, and only if the page holds such
    // an object.
    if (FMain->LcInfoSet().GetLcInfo(TCDV)) {
        PanToTCDV(TCDV);
        return;
    }
    if (FMain->PageReady()) {
        const QString id = JsStr(NODE_ID);
        FMain->MapBridge()->ExecuteJavaScript(QStringLiteral("if (nodeObj[") + id + QStringLiteral("]) { map.panTo(nodeObj[") + id
                                   + QStringLiteral("].getLatLng()); } "));
    }
}

void TMainSelection::WmLocateSA(int GroupID)
{
    // The trees and the text follow at once; the map is selected and fitted only when the page is
    // ready, with takeCurZoom false.
    FindTreeBySaId(FUi.trvSA, GroupID);
    ShowSelectionText();
    if (FMain->PageReady()) {
        SelectSA(GroupID);
        FitGroupScript(GroupID, false);
    }
}

void TMainSelection::WmLocateTCDV(int TCDV)
{
    FindTreeByLcId(FUi.trvSA, TCDV);
    FindTreeByLcId(FUi.trvLC, TCDV);
    ShowSelectionText();
    // The marker and the pan need both a ready page and a live-state entry; the tree moves do not.
    const PSTT_LC_INFO info = FMain->LcInfoSet().GetLcInfo(TCDV);
    if (FMain->PageReady() && info) {
        SelectLCMarker(TCDV);
        FMain->MapBridge()->ExecuteJavaScript(MainMapPage::PanToScript(info->cx.str(), info->cy.str()));
    }
}

void TMainSelection::WmPanToLatLng(const QString &lat, const QString &lng)
{
    if (!FMain->MapBridge() || !FMain->MapBridge()->BrowserExists())
        return;
    // The map view and the selection marker move to the same point.
    const QString la = JsNumText(lat), ln = JsNumText(lng);
    FMain->MapBridge()->ExecuteJavaScript(QStringLiteral(" map.panTo([") + la + QLatin1Char(',') + ln
                               + QStringLiteral("]);  selMarker.setLatLng([") + la + QLatin1Char(',') + ln
                               + QStringLiteral("]); "));
}

void TMainSelection::edtSAButtonClick()
{
    auto *dlg = new TfrmSA_S(FMain);
    QPointer<TfrmSA_S> guard(dlg);
    // Kept alive past ShowModal so SA_ID can still be read. If the dialog is destroyed during the
    // modal loop, the guard turns null, the group reads 0 and nothing is searched. Deleting a null
    // pointer does nothing.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    if (DM)
        dlg->setWindowTitle(KIT_T(T_SaSTitle));
    const int result = dlg->ShowModal();
    const int group = guard ? dlg->SA_ID() : 0;
    delete guard.data();
    if (result == QDialog::Accepted && group > 0) {
        FUi.edtSA->setText(QString::number(group));
        FindSaId(group);
    }
}

void TMainSelection::edtTCDVButtonClick()
{
    auto *dlg = new TfrmTCDV_S(FMain);
    QPointer<TfrmTCDV_S> guard(dlg);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    if (DM)
        dlg->setWindowTitle(KIT_T(T_TcdvSTitle));
    // The chxOnlySgnl filter is forced on and hidden, so the operator cannot turn it off here.
    if (dlg->chxOnlySgnl) {
        dlg->chxOnlySgnl->setChecked(true);
        dlg->chxOnlySgnl->hide();
    }
    dlg->FTCDV_ID = FUi.edtTCDV->text().trimmed().toInt(); // 0 when not a number
    const int result = dlg->ShowModal();
    if (guard && result == QDialog::Accepted) {
        // Both numbers are read before the dialog is deleted. An intersection of 0 leaves the
        // boxes and trees unchanged.
        const int lc = dlg->qryTCDVINT_LCNO().toInt();
        const int sa = dlg->qryTCDVINT_SANO().toInt();
        delete guard.data();
        if (lc > 0) {
            FUi.edtTCDV->setText(QString::number(lc));
            FUi.edtSA->setText(QString::number(sa));
            FindTcdvId(lc);
        }
        return;
    }
    delete guard.data();
}

void TMainSelection::RegisterPageMessages(TPageMessageTable &table)
{
    // A value that names no intersection of the live set, or no group of the list,
    // is refused like one that is not a number: the selection stays as it was.
    table.AddConsole(QStringLiteral("SelectedLC"), [this](const QString &value) {
        const int n = MainMapPage::IdAfterPrefix(value);
        if (n > 0 && FMain->LcInfoSet().GetLcInfo(n)) {
            SelectLCMarker(n);
            FindTreeByLcId(FUi.trvSA, n);
            FindTreeByLcId(FUi.trvLC, n);
            ShowSelectionText();
        }
    });
    // A group is accepted only if the group tree has a node for it, and the selection then becomes
    // that group without an intersection.
    table.AddConsole(QStringLiteral("SelectedSA"), [this](const QString &value) {
        const int sa = MainMapPage::IdAfterPrefix(value);
        if (sa <= 0 || !FSaModel->FindByKey(QString::number(sa)).isValid())
            return;
        SetSelection(sa, 0);
        SelectSA(FSA_ID);
        FindTreeBySaId(FUi.trvSA, FSA_ID);
        ShowSelectionText();
    });
    // The map's popup request uses the group tree's current node, and its title image is the
    // node's Flag plus one, unlike the tree popup.
    table.AddConsole(QStringLiteral("PopupMenu"), [this](const QString &) {
        const QModelIndex idx = FUi.trvSA->currentIndex();
        if (TNodeTreeModel::HasData(idx)) {
            const TNodeData d = TNodeTreeModel::Data(idx);
            PreparePopup(d, pkMapLc, d.Flag + 1);
            FUi.pmLC->popup(QCursor::pos());
        }
    });
}

void TMainSelection::actOpenTCDV_SExecute()
{
    auto *dlg = new TfrmTCDV_S(FMain);
    // The dialog is entered in the one-instance window registry under its class name before it is
    // shown, and it starts on the current intersection.
    TWindowRegistry::Register(QStringLiteral("TfrmTCDV_S"), dlg);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setWindowTitle(FMain->Action(QStringLiteral("actOpenTCDV_S"))->text());
    dlg->FTCDV_ID = FTCDV_ID;
    QPointer<TfrmTCDV_S> guard(dlg);
    const int result = dlg->ShowModal();
    if (guard && result == QDialog::Accepted) {
        const int lc = dlg->qryTCDVINT_LCNO().toInt();
        const QString node = dlg->qryTCDVNODE_ID().toString();
        delete guard.data();
        // The pan uses the live position when the intersection has one, else the node id.
        PanToTCDV(lc, node);
        return;
    }
    delete guard.data();
}

void TMainSelection::actOpenSA_SExecute()
{
    auto *dlg = new TfrmSA_S(FMain);
    TWindowRegistry::Register(QStringLiteral("TfrmSA_S"), dlg);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setWindowTitle(FMain->Action(QStringLiteral("actOpenSA_S"))->text());
    QPointer<TfrmSA_S> guard(dlg);
    const int result = dlg->ShowModal();
    const int group = guard ? dlg->SA_ID() : 0;
    delete guard.data();
    // The group is selected only when the page is ready and the picker gave a number above 0; the
    // trees are not moved.
    if (result == QDialog::Accepted && FMain->PageReady() && group > 0) {
        FSA_ID = group;
        FTCDV_ID = 0;
        SelectSA(group);
    }
}


void TMainSelection::ShowSelectionAgain()
{
    // Replays the stored selection on the map and the trees: either a group alone, or an
    // intersection, which also re-derives FSA_ID. With both ids at 0 nothing happens.
    if (FSA_ID > 0 && FTCDV_ID == 0) {
        SelectSA(FSA_ID);
        FindTreeBySaId(FUi.trvSA, FSA_ID);
        ShowSelectionText();
    } else if (FTCDV_ID > 0) {
        const int lc = FTCDV_ID;
        SelectLCMarker(lc);
        FindTreeByLcId(FUi.trvSA, lc);
        FindTreeByLcId(FUi.trvLC, lc);
        ShowSelectionText();
    }
}

/*
 * Builds and runs the intersection check tree. LoadTree reads group and intersection rows through
 * DM's read path, and FillTree turns them into a two-level tree. Each node stores a TNodeData
 * whose Key is the group number, such as "3", for a group and group-dash-intersection, such as
 * "3-12", for an intersection. MatchNodeKey finds nodes by that Key; the search edits, the pickers
 * and ApplyEntry use it to focus nodes. Check changes pass through OnItemChanged, which pushes a
 * group's state down to its children or works out a parent's state from its children.
 * FUpdatingChecks keeps that handler from reacting to its own changes and to bulk fills.
 */
#include "core/pickers/LcCheckTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "foundation/Cp949.h"
#include "core/db/LookupUnit.h"
#include "core/texts/TextFormat.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "core/texts/KitTexts.h"

namespace {
// The item data role under which every node keeps its TNodeData; NodeData reads it back.
constexpr int RoleNodeData = Qt::UserRole;
}

QString CheckTreeSql()
{
    // The condition on T2 in WHERE drops groups that have no registered intersection, so they get
    // no node. The ORDER BY keeps each group's rows together, which FillTree relies on to start
    // group nodes.
    return QStringLiteral(
        "SELECT T1.SA_NO, T1.SA_NAME, T2.INT_LCNO, T2.INT_NAME, T2.INT_IMPORFLAG, T2.INT_LCTYPE "
        "FROM SCS_M_SAOPERATE T1 LEFT JOIN SCS_M_INTLC T2 ON T1.SA_NO = T2.INT_SANO "
        "WHERE T2.INT_REGFLAG = 1 "
        "ORDER BY T1.SA_NO, T2.INT_SAINDEX, T2.INT_LCNO");
}

bool LoadCheckTreeRows(const QSqlDatabase &db, QList<TCheckTreeRow> *rows, QSqlError *error)
{
    // Cleared first, so a failed prepare or exec leaves the list empty.
    rows->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(CheckTreeSql()) || !q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // A NULL number reads as 0 here, and FillTree then passes that row over as out of range.
    while (q.next()) {
        TCheckTreeRow r;
        r.SaNo = q.value(0).toInt();
        r.SaName = q.value(1).toString();
        r.LcNo = q.value(2).toInt();
        r.LcName = q.value(3).toString();
        r.ImporFlag = q.value(4).toInt();
        r.LcType = q.value(5).toInt();
        rows->append(r);
    }
    return true;
}

TLcCheckTree::TLcCheckTree(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlCheckTree"));
    // Both actions share this handler and differ only in the checked value they pass to
    // CheckAllNodes.
    auto mkAction = [this](QAction *&a, const char *name, bool checked) {
        a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, checked] { CheckAllNodes(checked); });
    };
    mkAction(actSelAllNode, "actSelAllNode", true);
    mkAction(actUnselAllNode, "actUnselAllNode", false);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pnlSelNodeDesc = new QLabel(this);
    pnlSelNodeDesc->setObjectName(QStringLiteral("pnlSelNodeDesc"));
    pnlSelNodeDesc->setAutoFillBackground(true);
    lay->addWidget(pnlSelNodeDesc);

    pnlSearchBox = new QWidget(this);
    pnlSearchBox->setObjectName(QStringLiteral("pnlSearchBox"));
    auto *search = new QGridLayout(pnlSearchBox);
    search->setContentsMargins(0, 0, 0, 0);
    auto mkLabel = [this](QLabel *&l, const char *name) {
        l = new QLabel(pnlSearchBox);
        l->setObjectName(QString::fromLatin1(name));
    };
    auto mkEdit = [this](QLineEdit *&e, const char *name) {
        e = new QLineEdit(pnlSearchBox);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignCenter);
    };
    auto mkPick = [this](QPushButton *&b, const char *name) {
        b = new QPushButton(QStringLiteral("..."), pnlSearchBox);
        b->setObjectName(QString::fromLatin1(name));
    };
    mkLabel(lblSa, "lblSa");
    mkLabel(lblLc, "lblLc");
    mkEdit(edtSA, "edtSA");
    mkEdit(edtTCDV, "edtTCDV");
    mkPick(btnSA, "btnSA");
    mkPick(btnTCDV, "btnTCDV");
    search->addWidget(lblSa, 0, 0);
    search->addWidget(edtSA, 0, 1);
    search->addWidget(btnSA, 0, 2);
    search->addWidget(lblLc, 1, 0);
    search->addWidget(edtTCDV, 1, 1);
    search->addWidget(btnTCDV, 1, 2);
    search->setColumnStretch(1, 1);
    lay->addWidget(pnlSearchBox);

    VST = new QTreeWidget(this);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setHeaderHidden(true);
    VST->setColumnCount(1);
    // Multi-selection lets every checked node stay selected at the same time, since OnItemChanged
    // selects the nodes that get checked.
    VST->setSelectionMode(QAbstractItemView::MultiSelection);
    VST->setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse presses reach the viewport rather than the tree, so the filter that handles right
    // clicks and double clicks is installed there.
    VST->viewport()->installEventFilter(this);
    lay->addWidget(VST, 1);

    pnlSelectBox = new QWidget(this);
    pnlSelectBox->setObjectName(QStringLiteral("pnlSelectBox"));
    auto *sel = new QHBoxLayout(pnlSelectBox);
    sel->setContentsMargins(0, 0, 0, 0);
    btnSelAllNode = NewActionButton(pnlSelectBox, "btnSelAllNode", actSelAllNode);
    btnUnselAllNode = NewActionButton(pnlSelectBox, "btnUnselAllNode", actUnselAllNode);
    sel->addWidget(btnSelAllNode);
    sel->addWidget(btnUnselAllNode);
    lay->addWidget(pnlSelectBox);

    // Enter in the group edit first empties the intersection edit; Enter in the
    // intersection edit then shows the intersection's group.
    InstallIdEditKeys(edtSA, IdEditKindSa, nullptr, nullptr, [this](int n) {
        edtTCDV->clear();
        FindSaId(n);
    }, {}, true);
    InstallIdEditKeys(edtTCDV, IdEditKindLc, nullptr, nullptr, [this](int n) {
        FindTcdvId(n);
        // The group edit is refilled with the intersection's own group, found through GetLcSaNo.
        edtSA->setText(QString::number(GetLcSaNo(n)));
    }, {}, true);
    InstallPickerShortcut(edtSA, [this] { btnSA->click(); });
    InstallPickerShortcut(edtTCDV, [this] { btnTCDV->click(); });
    connect(btnSA, &QPushButton::clicked, this, &TLcCheckTree::btnSAClick);
    connect(btnTCDV, &QPushButton::clicked, this, &TLcCheckTree::btnTCDVClick);
    connect(VST, &QTreeWidget::itemChanged, this, &TLcCheckTree::OnItemChanged);
    connect(VST, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *cur, QTreeWidgetItem *) { ShowDescription(cur); });
}

void TLcCheckTree::MoveDescriptionBelowTree()
{
    // The static_cast relies on the layout being the QVBoxLayout built in the constructor.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    lay->removeWidget(pnlSelNodeDesc);
    lay->insertWidget(lay->indexOf(VST) + 1, pnlSelNodeDesc);
}

void TLcCheckTree::SetDescFormats(const QString &groupFormat, const QString &lcFormat)
{
    FGroupFormat = groupFormat;
    FLcFormat = lcFormat;
    // Refreshes the line for the current node so the new formats show at once.
    ShowDescription(VST->currentItem());
}

TNodeData TLcCheckTree::NodeData(const QTreeWidgetItem *item)
{
    // A null item gives a default TNodeData, so callers can pass the current item without checking
    // it first.
    return item ? item->data(0, RoleNodeData).value<TNodeData>() : TNodeData();
}

bool TLcCheckTree::LoadTree()
{
    QList<TCheckTreeRow> rows;
    QSqlError error;
    bool ok = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor at the end of this block, before any error dialog, so the
        // dialog shows a normal cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // A read: a connection the server dropped meanwhile is opened again for it.
        ok = DM && DM->RunRead([&rows](QSqlDatabase db, QSqlError *e) { return LoadCheckTreeRows(db, &rows, e); },
                               &error);
        // The tree is rebuilt from whatever rows holds, even after a failed read.
        FillTree(rows);
    }
    if (!ok && DM)
        DM->ShowDbError(window(), error, KIT_T(T_QueryFailMsg), KIT_T(T_QueryFailCaption));
    return ok;
}

void TLcCheckTree::FillTree(const QList<TCheckTreeRow> &rows)
{
    // Set for the whole fill so that addNode's setCheckState calls do not reach OnItemChanged; the
    // scope guard clears it and re-enables updates on every exit.
    FUpdatingChecks = true;
    VST->setUpdatesEnabled(false);
    const auto release = qScopeGuard([this] {
        VST->setUpdatesEnabled(true);
        FUpdatingChecks = false;
    });
    VST->clear();
    const QStyle *st = style();
    QTreeWidgetItem *group = nullptr;
    int lastSa = -1;
    auto addNode = [](QTreeWidgetItem *node, const TNodeData &d, const QIcon &icon) {
        node->setData(0, RoleNodeData, QVariant::fromValue(d));
        // %.4d pads the number to four digits, so intersection 7 named "A" shows as "0007 A".
        node->setText(0, FormatCText(QStringLiteral("%.4d %s"), {d.ID, d.Name.str()}));
        node->setIcon(0, icon);
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    };
    for (const TCheckTreeRow &r : rows) {
        // A row with either number out of range is skipped completely; it neither starts a group
        // nor adds an intersection.
        if (r.SaNo < 1 || r.SaNo > 200 || r.LcNo < 1 || r.LcNo > 1024)
            continue;
        // If the same group number came back in rows that were not next to each other, it would
        // get a second group node.
        if (!group || r.SaNo != lastSa) {
            lastSa = r.SaNo;
            TNodeData d;
            d.ID = r.SaNo;
            d.Key = QString::number(r.SaNo);
            d.Name = Cp949Left(r.SaName, 50);
            group = new QTreeWidgetItem(VST);
            addNode(group, d, st->standardIcon(QStyle::SP_DirIcon));
        }
        TNodeData d;
        d.ID = r.LcNo;
        d.Key = QStringLiteral("%1-%2").arg(r.SaNo).arg(r.LcNo);
        d.Name = Cp949Left(r.LcName, 50);
        d.Flag = qint8(r.ImporFlag);
        // LcType 1 becomes TreeType 2004 with the drive icon; every other type becomes 2010 with
        // the computer icon.
        d.TreeType = r.LcType == 1 ? 2004 : 2010;
        addNode(new QTreeWidgetItem(group), d,
                st->standardIcon(d.TreeType == 2004 ? QStyle::SP_DriveHDIcon : QStyle::SP_ComputerIcon));
    }
}

void TLcCheckTree::FillGroups(const QList<QPair<int, QString>> &groups)
{
    // A tree of groups alone has no intersections to search, so the intersection row of the search
    // box is hidden.
    lblLc->hide();
    edtTCDV->hide();
    btnTCDV->hide();
    // Group nodes have no children here, so no expand decoration is drawn.
    VST->setRootIsDecorated(false);
    FUpdatingChecks = true;
    VST->setUpdatesEnabled(false);
    VST->clear();
    for (const auto &[no, name] : groups) {
        if (no < 1 || no > 200)
            continue;
        TNodeData d;
        d.ID = no;
        d.Key = QString::number(no);
        d.Name = Cp949Left(name, 50);
        auto *node = new QTreeWidgetItem(VST);
        node->setData(0, RoleNodeData, QVariant::fromValue(d));
        node->setText(0, FormatCText(QStringLiteral("%.4d %s"), {d.ID, d.Name.str()}));
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    VST->setUpdatesEnabled(true);
    FUpdatingChecks = false;
}

void TLcCheckTree::ApplyEntry(int saId, int tcdvId)
{
    // Updates stay off until CentreFocused turns them back on, which every path below reaches.
    VST->setUpdatesEnabled(false);
    if (tcdvId > 0) {
        edtSA->setText(QString::number(saId));
        edtTCDV->setText(QString::number(tcdvId));
        // The group node is found from the intersection's own group, not from saId, which only
        // fills the edit.
        const int sa = GetLcSaNo(tcdvId);
        if (QTreeWidgetItem *g = MatchNodeKey(QString::number(sa)))
            FocusNode(g, true);
        if (QTreeWidgetItem *n = MatchNodeKey(QStringLiteral("%1-%2").arg(sa).arg(tcdvId))) {
            FocusNode(n, false);
            // The check goes through itemChanged, so the group's state is worked out again; for
            // example, one checked child out of three makes the group partly checked.
            SetNodeChecked(n, true);
        }
    } else if (saId > 0) {
        edtSA->setText(QString::number(saId));
        if (QTreeWidgetItem *g = MatchNodeKey(QString::number(saId)))
            FocusNode(g, true);
    }
    CentreFocused();
}

QTreeWidgetItem *TLcCheckTree::MatchNodeKey(const QString &key) const
{
    // Only groups and their direct children are searched, in tree order. Group keys have no dash
    // and intersection keys do, so the two kinds never match each other.
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        QTreeWidgetItem *g = VST->topLevelItem(i);
        if (NodeData(g).Key == key)
            return g;
        for (int j = 0; j < g->childCount(); ++j)
            if (NodeData(g->child(j)).Key == key)
                return g->child(j);
    }
    return nullptr;
}

void TLcCheckTree::FocusNode(QTreeWidgetItem *node, bool expand)
{
    VST->setCurrentItem(node);
    // In multi-selection mode this adds the node to the selection, and nodes selected earlier stay
    // selected.
    node->setSelected(true);
    if (expand)
        node->setExpanded(true);
}

void TLcCheckTree::CentreFocused()
{
    // Turns back on the updates that ApplyEntry, FindSaId and FindTcdvId turned off before they
    // moved the focus.
    VST->setUpdatesEnabled(true);
    if (VST->currentItem())
        VST->scrollToItem(VST->currentItem(), QAbstractItemView::PositionAtCenter);
}

void TLcCheckTree::FindSaId(int saNo)
{
    VST->setUpdatesEnabled(false);
    if (QTreeWidgetItem *g = MatchNodeKey(QString::number(saNo)))
        FocusNode(g, true);
    CentreFocused();
}

void TLcCheckTree::FindTcdvId(int lcNo)
{
    // If the group node is missing, the intersection is not searched for either, and only the
    // scroll happens.
    const int sa = GetLcSaNo(lcNo);
    VST->setUpdatesEnabled(false);
    if (QTreeWidgetItem *g = MatchNodeKey(QString::number(sa))) {
        FocusNode(g, true);
        if (QTreeWidgetItem *n = MatchNodeKey(QStringLiteral("%1-%2").arg(sa).arg(lcNo)))
            FocusNode(n, false);
    }
    CentreFocused();
}

void TLcCheckTree::SetNodeChecked(QTreeWidgetItem *item, bool checked)
{
    if (item)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); // itemChanged carries it
}

void TLcCheckTree::OnItemChanged(QTreeWidgetItem *item, int column)
{
    // Ignores changes made by this handler, by fills and bulk checks, and by columns other than
    // the check column.
    if (FUpdatingChecks || column != 0 || !item)
        return;
    // Raised so that the setCheckState calls below do not re-enter this handler.
    FUpdatingChecks = true;
    const Qt::CheckState state = item->checkState(0);
    if (!item->parent()) {
        // A partly checked group is not pushed down; a checked or unchecked group sets every child
        // to its own state.
        if (state != Qt::PartiallyChecked)
            for (int i = 0; i < item->childCount(); ++i)
                item->child(i)->setCheckState(0, state);
    } else {
        QTreeWidgetItem *p = item->parent();
        // For example, two of three children checked make the parent partly checked; three of
        // three make it checked; none makes it unchecked.
        int on = 0;
        for (int i = 0; i < p->childCount(); ++i)
            if (p->child(i)->checkState(0) == Qt::Checked)
                ++on;
        p->setCheckState(0, on == 0 ? Qt::Unchecked : (on == p->childCount() ? Qt::Checked : Qt::PartiallyChecked));
    }
    // The node checked is selected, the node unchecked deselected.
    if (state == Qt::Checked)
        item->setSelected(true);
    else if (state == Qt::Unchecked)
        item->setSelected(false);
    // Cleared before the signal is emitted, so receivers that change checks are handled as clicks
    // by the operator would be.
    FUpdatingChecks = false;
    emit ChecksChanged(item);
}

void TLcCheckTree::CheckAllNodes(bool checked)
{
    // OnItemChanged is muted for the whole loop, so each child is set here directly, and one
    // signal with a null item follows.
    FUpdatingChecks = true;
    VST->setUpdatesEnabled(false);
    const Qt::CheckState s = checked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        QTreeWidgetItem *g = VST->topLevelItem(i);
        g->setCheckState(0, s);
        for (int j = 0; j < g->childCount(); ++j)
            g->child(j)->setCheckState(0, s);
    }
    VST->setUpdatesEnabled(true);
    FUpdatingChecks = false;
    emit ChecksChanged(nullptr);
}

int TLcCheckTree::CheckedCount() const
{
    int n = 0;
    // Groups count as well as intersections; a fully checked group with two intersections adds 3.
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *g = VST->topLevelItem(i);
        if (g->checkState(0) == Qt::Checked)
            ++n;
        for (int j = 0; j < g->childCount(); ++j)
            if (g->child(j)->checkState(0) == Qt::Checked)
                ++n;
    }
    return n;
}

QList<int> TLcCheckTree::CheckedLcIds() const
{
    // Only child nodes are read, so group numbers never appear in the list.
    QList<int> ids;
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *g = VST->topLevelItem(i);
        for (int j = 0; j < g->childCount(); ++j)
            if (g->child(j)->checkState(0) == Qt::Checked)
                ids << NodeData(g->child(j)).ID;
    }
    return ids;
}

void TLcCheckTree::ShowDescription(QTreeWidgetItem *current)
{
    // With no current node, the description line is emptied.
    if (!current) {
        pnlSelNodeDesc->clear();
        return;
    }
    // The group format receives the group's number; the intersection format receives the parent
    // group's number first, then the intersection's own number.
    if (!current->parent())
        pnlSelNodeDesc->setText(FormatCText(FGroupFormat, {NodeData(current).ID}));
    else
        pnlSelNodeDesc->setText(FormatCText(FLcFormat, {NodeData(current->parent()).ID, NodeData(current).ID}));
}

bool TLcCheckTree::OnLabel(QTreeWidgetItem *item, const QPoint &pos) const
{
    // Builds a style option like the one the view paints the item with, so subElementRect gives
    // the text's rectangle; a double click on the check box or icon falls outside it.
    QStyleOptionViewItem opt;
    opt.initFrom(VST);
    opt.rect = VST->visualItemRect(item);
    opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator
                   | QStyleOptionViewItem::HasDecoration;
    opt.text = item->text(0);
    opt.icon = item->icon(0);
    opt.checkState = item->checkState(0);
    const int icon = VST->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, VST);
    opt.decorationSize = VST->iconSize().isValid() ? VST->iconSize() : QSize(icon, icon);
    opt.font = VST->font();
    opt.fontMetrics = VST->fontMetrics();
    const QRect text = VST->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, VST);
    return text.contains(pos);
}

bool TLcCheckTree::eventFilter(QObject *watched, QEvent *event)
{
    // A right-button press is consumed, even over empty space, so the view never handles it.
    if (watched == VST->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // A right click selects the node under it.
        if (QTreeWidgetItem *item = VST->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            VST->setCurrentItem(item);
            item->setSelected(true);
        }
        return true;
    }
    // A double click still goes on to the view. An intersection reacts only when the click lands
    // on its label; a group reacts anywhere on its row; either node must already be selected.
    if (watched == VST->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        QTreeWidgetItem *item = VST->itemAt(pos);
        if (item && item->parent() && item->isSelected() && OnLabel(item, pos))
            emit LcDoubleClicked(NodeData(item).ID);
        else if (item && !item->parent() && item->isSelected())
            emit SaDoubleClicked(NodeData(item).ID);
    }
    return QWidget::eventFilter(watched, event);
}

void TLcCheckTree::btnSAClick()
{
    // The picker lives on the stack for the length of the modal run; the group is taken only on OK
    // with a positive number.
    TfrmSA_S picker(this);
    // Without DM the picker gets an empty title.
    picker.setWindowTitle(DM ? KIT_T(T_SaSTitle) : QString());
    if (picker.ShowModal() == TfrmBase::mrOK && picker.SA_ID() > 0) {
        edtSA->setText(QString::number(picker.SA_ID()));
        FindSaId(picker.SA_ID());
    }
}

void TLcCheckTree::btnTCDVClick()
{
    TfrmTCDV_S picker(this);
    picker.setWindowTitle(DM ? KIT_T(T_TcdvSTitle) : QString());
    // The picker's chxOnlySgnl is turned on and hidden, so the operator cannot change it.
    picker.chxOnlySgnl->setChecked(true);
    picker.chxOnlySgnl->setVisible(false);
    // The current edit text is passed as the starting number; text that is not a number gives 0.
    picker.FTCDV_ID = edtTCDV->text().trimmed().toInt();
    if (picker.ShowModal() == TfrmBase::mrOK) {
        const int lc = picker.qryTCDVINT_LCNO().toString().toInt();
        // A value of zero or less means no intersection was taken, so the edits and the tree are
        // left as they were.
        if (lc <= 0)
            return;
        edtTCDV->setText(QString::number(lc));
        edtSA->setText(QString::number(picker.qryTCDVINT_SANO().toString().toInt()));
        FindTcdvId(lc);
    }
}

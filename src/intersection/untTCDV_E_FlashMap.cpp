/*
 * Edits the flash map of controllers, one row per controller of the entered SA, or of all
 * controllers when the check box is set. Each row has sixteen output cells (VEH and PED for each
 * of eight LSU bands), a flash time, a variable-control flag and a DB marker that shows whether a
 * stored map row exists. A cell of a three-lamp controller holds two codes joined by ';'. Each
 * half is edited through the floating list lstHalf, which eventFilter drives from mouse and key
 * events on the grid viewport and on the list. The focused row's type, set in FollowFocus, decides
 * the header captions and the focused row's editability. Load reads each controller joined to its
 * stored map, and SaveRow looks the type up again on the save's connection before handing the row
 * to Flash::SaveRow.
 */
#include "intersection/untTCDV_E_FlashMap.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>

#include "core/grid/GridBounds.h"
#include "core/grid/GridClipboard.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridSave.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "centrelink/ControllerFields.h"
#include "foundation/DbConnection.h"

namespace {

using Flash::TKind;

// Outputs alternate from colFirstOutput: an even offset is a vehicle column, an odd offset a
// pedestrian one; e.g. colFirstOutput + 3 gives offset 3, Pedestrian.
TKind KindOfCol(int col)
{
    return (col - TfrmTCDV_E_FlashMap::colFirstOutput) % 2 == 0 ? TKind::Vehicle : TKind::Pedestrian;
}

// The fill of a lamp code by its first letter (none for other codes).
QColor CodeColour(const QString &code)
{
    // Only the first character counts, so any code starting with 'G' gets the green fill; the
    // invalid QColor returned otherwise tells callers to leave the cell unfilled.
    if (code.startsWith('R'))
        return QColor(0xFF, 0x8C, 0xAA);
    if (code.startsWith('Y'))
        return QColor(0xFF, 0xCC, 0x33);
    if (code.startsWith('G'))
        return QColor(0x66, 0xCC, 0x66);
    return QColor();
}

// Output cells: a drop-down list of the codes of the focused row's type; a
// three-lamp cell is split into its two halves, each with its own list.
class TFlashOutputDelegate : public QStyledItemDelegate
{
public:
    // The form supplies the focused row's type and the hot half; the delegate is parented to the
    // form and does not own it.
    explicit TFlashOutputDelegate(TfrmTCDV_E_FlashMap *form) : QStyledItemDelegate(form), FForm(form) {}

    // The codes offered come from the focused row's type, not from the edited index's row, and the
    // kind comes from the column; a three-lamp row gets no editor at all.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const TLcTypeEx type = FForm->FocusedLcType();
        if (type == lct2010_3L)
            return nullptr; // edited through the value list of each half
        auto *c = new QComboBox(parent);
        c->installEventFilter(new TNoWheelFilter(c));
        c->addItems(Flash::CodeTexts(type, KindOfCol(index.column())));
        // A click on the cell's button opens the list at once.
        QTimer::singleShot(0, c, [c] { c->showPopup(); });
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // findText gives -1 for a value not among the codes, so the box then shows no item
        // selected.
        if (auto *c = qobject_cast<QComboBox *>(editor))
            c->setCurrentIndex(c->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *c = qobject_cast<QComboBox *>(editor))
            model->setData(index, c->currentText(), Qt::EditRole);
    }
    // The record is mapped back to the source row because the hot half is kept in source rows
    // (HitHalf maps through the proxy), so a sorted or filtered view still highlights the right
    // button.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect r = option.rect;
        const QVariant locked = index.data(Qt::BackgroundRole);
        QWidget *view = FForm->cxGrid;
        int rec = index.row();
        if (auto *p = qobject_cast<const QAbstractProxyModel *>(index.model()))
            rec = p->mapToSource(index).row();
        painter->save();
        // A background from the StyleHook means a locked cell; it is checked first so that a
        // locked cell shows only its text and never a button.
        if (locked.isValid()) {
            painter->fillRect(r, locked.value<QColor>());
            painter->drawText(r, Qt::AlignCenter, text);
        } else if (text.contains(';')) {
            // Three lamps: each half filled by its code, with its own button.
            const TfrmTCDV_E_FlashMap::THalfHit hot = FForm->HotHalf();
            for (TLsuType2 half : {ltP1, ltP2}) {
                const QString code = Flash::HalfText(text, half);
                const QRect part = Flash::HalfRect(r, half);
                if (const QColor fill = CodeColour(code); fill.isValid())
                    painter->fillRect(part, fill);
                const QRect button = Flash::HalfButtonRect(r, half, TfrmTCDV_E_FlashMap::HalfButtonWidth);
                // A button is drawn sunken only while it is both hot and pressed, so a press keeps
                // showing only on the half it started on.
                const bool isHot = hot.rec == rec && hot.col == index.column() && hot.half == half;
                DrawButton(painter, view, button, isHot, isHot && FForm->HalfPressed());
                painter->drawText(QRect(part.left(), part.top(), button.left() - part.left(), part.height()),
                                  Qt::AlignCenter, code);
            }
        } else {
            if (const QColor fill = CodeColour(text); fill.isValid())
                painter->fillRect(r, fill);
            // An empty cell gets no button; a single code gets one button, in the place of the
            // second half's button, with the text centred in the space to its left.
            if (!text.isEmpty()) {
                const QRect button = Flash::HalfButtonRect(r, ltP2, TfrmTCDV_E_FlashMap::HalfButtonWidth);
                DrawButton(painter, view, button, false, false);
                painter->drawText(QRect(r.left(), r.top(), button.left() - r.left(), r.height()), Qt::AlignCenter,
                                  text);
            }
        }
        // The focused cell is marked only by light grey lines along its top and bottom edges.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QColor(0xE1, 0xE1, 0xE1));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        painter->restore();
    }

    // Draws a push-button bevel with a down arrow inset 3 px from each side and centred vertically
    // about 6 px high; e.g. a 20 px button gives adjusted(3, 7, -3, -7), leaving an arrow rect 6
    // px tall.
    static void DrawButton(QPainter *painter, QWidget *view, const QRect &rect, bool hot, bool pressed)
    {
        QStyleOptionButton b;
        b.rect = rect;
        b.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
        if (hot)
            b.state |= QStyle::State_MouseOver;
        view->style()->drawControl(QStyle::CE_PushButtonBevel, &b, painter, view);
        QStyleOption arrow;
        arrow.rect = rect.adjusted(3, rect.height() / 2 - 3, -3, -(rect.height() / 2 - 3));
        arrow.state = QStyle::State_Enabled;
        arrow.palette = view->palette();
        view->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, view);
    }

private:
    TfrmTCDV_E_FlashMap *FForm;
};

} // namespace

TfrmTCDV_E_FlashMap::TfrmTCDV_E_FlashMap(QWidget *owner) : TfrmBaseGrid(owner)
{
    resize(1300, 700);
    AddSABox(lblSA, edtSA, lblSA_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName("cbxAllTCDV");
    pnlTopLayout->addWidget(cbxAllTCDV);
    // With all controllers chosen the SA edit is disabled and the search always counts as done;
    // unchecked, the search counts as done only if the entered SA exists, and a search runs
    // whenever it counts as done.
    connect(cbxAllTCDV, &QCheckBox::toggled, this, [this](bool all) {
        edtSA->setEnabled(!all);
        SetSearched(all || SaExists(SA_ID()));
        if (Searched())
            actSearch->trigger();
    });

    cxGrid->setObjectName("gtvGrid");
    // The label and value columns have no caption of their own (their keys have no
    // text): the header shows no column names.
    TGridColumns cols{TGridColumn("INT_SANO").Key("gtvGridINT_SANO.Caption").W(50).RO().Req(),
                      TGridColumn("INT_LCNO").Key("gtvGridINT_LCNO.Caption").W(50).RO().Req(),
                      TGridColumn("INT_NAME").Key("gtvGridINT_NAME.Caption").W(140).RO().Left()};
    // Eight VEH/PED pairs make sixteen output columns starting at colFirstOutput, in the
    // alternating order KindOfCol assumes.
    for (int n = 1; n <= 8; ++n) {
        cols << TGridColumn(QString("INT_VEH%1").arg(n)).Cap("VEH").W(56);
        cols << TGridColumn(QString("INT_PED%1").arg(n)).Cap("PED").W(56);
    }
    cols << TGridColumn("INT_FLASHTIME")
                .Key("gtvGridINT_FLASHTIME.Caption")
                .W(108)
                .Range(ControllerField::FlashTime.Min, ControllerField::FlashTime.Max)
         << TGridColumn("INT_VARIABCNTL").Key("gtvGridINT_VARIABCNTL.Caption").W(82).Ed("cxEditRepositoryCheckBoxItem")
         << TGridColumn("DB").W(30).RO().Choices({{0, QString()}, {1, QStringLiteral("●")}})
         << TGridColumn("LC_TYPE").Hidden() << StoredAsReadColumn();
    TGridModel *m = SetGridColumns(cols, {"INT_LCNO"});
    m->SetZeroReadForNull(true); // (the codes are read with a stored NULL as 0)
    // The grid width is the sum of the visible columns only, so the hidden LC_TYPE and
    // stored-as-read columns add nothing.
    int width = 0;
    for (const TGridColumn &c : cols)
        width += c.Visible ? c.Width : 0;
    SetGridColumnWidth(width);
    // Sorting is off, so rows keep the query's order by SA, SA index and controller.
    cxGrid->setSortingEnabled(false);
    for (int col = colFirstOutput; col < colFirstOutput + 16; ++col)
        cxGrid->setItemDelegateForColumn(col, new TFlashOutputDelegate(this));
    // After any edit the row state is recomputed from its current state and whether the DB marker
    // says a stored row exists; it is only written when it differs.
    m->EditHook = [this, m](int rec, int) {
        const QString next = Flash::StateAfterEdit(m->State(rec), m->Value(rec, ColDB()).toInt() != 0);
        if (next != m->State(rec))
            m->SetState(rec, next);
    };
    m->CanEdit = [this](int rec, int col) { return CellEditable(rec, col); };
    const QColor readOnly = GridResources::Style(QStringLiteral("stlReadOnly"))->Background;
    // Only BackgroundRole is answered. Outputs of LSU 7 and 8 on a 2004 controller, and the
    // variable-control flag on any other type, get the read-only background. This follows
    // CellEditable's rule but always takes the type from the row's stored LC_TYPE.
    m->StyleHook = [this, readOnly](int rec, int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return QVariant();
        const TLcTypeEx type = RecordLcType(rec);
        const bool locked = (type == lct2004 && col >= OutputCol(7, TKind::Vehicle) && col < colFirstOutput + 16) ||
                            (type != lct2004 && col == ColVariabCntl());
        return locked ? QVariant(readOnly) : QVariant();
    };
    // Every change of focused record refreshes the focused type and, through it, the header and
    // repaint.
    connect(cxGrid, &TGridView::FocusedRecordChanged, this, [this] { FollowFocus(); });

    // The value list of a three-lamp half: hovering selects, a release or Enter
    // writes the item.
    lstHalf = new QListWidget(this);
    lstHalf->setObjectName("lstHalf");
    lstHalf->setMouseTracking(true);
    lstHalf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstHalf->hide();
    // The list itself gets key and focus events, while its viewport gets the mouse releases, so
    // both carry the filter.
    lstHalf->installEventFilter(this);
    lstHalf->viewport()->installEventFilter(this);
    connect(lstHalf, &QListWidget::itemEntered, lstHalf, [this](QListWidgetItem *item) { lstHalf->setCurrentItem(item); });
    // Tracking on the grid viewport makes MouseMove arrive without a pressed button, which the
    // hot-button highlight needs.
    cxGrid->viewport()->setMouseTracking(true);
    cxGrid->viewport()->installEventFilter(this);
    // The list closes when the grid scrolls sideways, a column moves or is
    // resized, or the focus leaves the cell of the list.
    connect(cxGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseHalfList(); });
    connect(cxGrid->Header(), &QHeaderView::sectionMoved, this, [this] { CloseHalfList(); });
    connect(cxGrid->Header(), &QHeaderView::sectionResized, this, [this] { CloseHalfList(); });
    connect(cxGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (FListHalf != ltNone
            && (cxGrid->FocusedRecord() != FListRec || cxGrid->FocusedColumn() != FListCol))
            CloseHalfList();
    });
    // While a three-lamp row is focused each output header shows its halves "P1" and "P2".
    cxGrid->Header()->CustomDraw = [this](QPainter *painter, const QRect &rect, int col) {
        // An empty part list means the column is not a three-lamp output; of those columns only
        // the two key columns get the required mark.
        const QStringList parts = OutputParts(col);
        if (parts.isEmpty()) {
            if (col == colSANO || col == colLCNO)
                TGridHeaderView::DrawRequiredMark(painter, rect);
            return;
        }
        QStyleOptionHeader opt;
        opt.initFrom(cxGrid->Header());
        opt.textAlignment = Qt::AlignCenter;
        // Draws the output's header as two sections, one over each half's rect, captioned "P1" and
        // "P2".
        for (int i = 0; i < 2; ++i) {
            opt.rect = Flash::HalfRect(rect, i == 0 ? ltP1 : ltP2);
            opt.text = parts.at(i);
            cxGrid->Header()->style()->drawControl(QStyle::CE_Header, &opt, painter, cxGrid->Header());
        }
    };

    // Adding is hidden: the rows are only the controllers the query returns.
    actAdd->setVisible(false);
    actCopyRow = new QAction(this);
    actCopyRow->setObjectName("actCopyRow");
    // With WidgetShortcut, Ctrl+C and Ctrl+V trigger only while the grid, which holds the actions,
    // has focus; the actions also form its context menu.
    actCopyRow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actCopyRow->setShortcutContext(Qt::WidgetShortcut);
    actPasteRow = new QAction(this);
    actPasteRow->setObjectName("actPasteRow");
    actPasteRow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    actPasteRow->setShortcutContext(Qt::WidgetShortcut);
    connect(actCopyRow, &QAction::triggered, this, &TfrmTCDV_E_FlashMap::actCopyRowExecute);
    connect(actPasteRow, &QAction::triggered, this, &TfrmTCDV_E_FlashMap::actPasteRowExecute);
    cxGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxGrid->addAction(actCopyRow);
    cxGrid->addAction(actPasteRow);
    InitLanguage();
}

// UpdateHeader is needed here because band captions and blank column captions are built from the
// translated texts.
void TfrmTCDV_E_FlashMap::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    actCopyRow->setText(Tx(QStringLiteral("actCopyRow.Caption")));
    actPasteRow->setText(Tx(QStringLiteral("actPasteRow.Caption")));
    UpdateHeader();
}

// Reads the hidden LC_TYPE column; any value outside lct2004..lct2010_4L gives lctNone.
TLcTypeEx TfrmTCDV_E_FlashMap::RecordLcType(int rec) const
{
    const int t = GridModel()->Value(rec, ColLcType()).toInt();
    return t >= lct2004 && t <= lct2010_4L ? TLcTypeEx(t) : lctNone;
}

// For the focused record the type is FFocusedType, looked up when focus arrived, rather than the
// row's stored column. Outputs of LSU 7 and 8 are editable only off 2004, and the variable-control
// flag only on 2004. All other columns pass here and rely on their column's read-only setting.
bool TfrmTCDV_E_FlashMap::CellEditable(int rec, int col) const
{
    const TLcTypeEx type = rec == cxGrid->FocusedRecord() ? FFocusedType : RecordLcType(rec);
    if (col >= OutputCol(7, TKind::Vehicle) && col < colFirstOutput + 16)
        return type != lct2004;
    if (col == ColVariabCntl())
        return type == lct2004;
    return true;
}

// A three-lamp band k covers two LSU numbers: k = 0 gives "LSU #1 | LSU #2" and k = 3 gives "LSU
// #7 | LSU #8"; otherwise k = 3 gives "LSU #4".
QString TfrmTCDV_E_FlashMap::LsuBandCaption(int k) const
{
    if (FFocusedType == lct2010_3L)
        return QStringLiteral("LSU #%1 | LSU #%2").arg(2 * k + 1).arg(2 * k + 2);
    return QStringLiteral("LSU #%1").arg(k + 1);
}

// Parts, when present, let the header draw the band as two separate captions; other types get none
// and draw the whole caption.
QStringList TfrmTCDV_E_FlashMap::LsuBandParts(int k) const
{
    if (FFocusedType != lct2010_3L)
        return {};
    return {QStringLiteral("LSU #%1").arg(2 * k + 1), QStringLiteral("LSU #%1").arg(2 * k + 2)};
}

QStringList TfrmTCDV_E_FlashMap::OutputParts(int col) const
{
    if (FFocusedType != lct2010_3L || col < colFirstOutput || col >= colFirstOutput + 16)
        return {};
    return {QStringLiteral("P1"), QStringLiteral("P2")};
}

// Gives the cell's rect in viewport coordinates, mapped through the proxy; it is empty when there
// is no record or no proxy yet.
QRect TfrmTCDV_E_FlashMap::CellRect(int rec, int col) const
{
    if (rec < 0 || !cxGrid->Proxy())
        return QRect();
    return cxGrid->visualRect(cxGrid->Proxy()->mapFromSource(GridModel()->index(rec, col)));
}

// A hit needs an output column of a three-lamp row (by its stored type) and a point inside one of
// that cell's half buttons; anything else returns the default hit.
TfrmTCDV_E_FlashMap::THalfHit TfrmTCDV_E_FlashMap::HitHalf(const QPoint &pos) const
{
    THalfHit hit;
    const QModelIndex index = cxGrid->indexAt(pos);
    if (!index.isValid())
        return hit;
    const int rec = cxGrid->Proxy()->mapToSource(index).row();
    const int col = cxGrid->Proxy()->mapToSource(index).column();
    if (col < colFirstOutput || col >= colFirstOutput + 16 || RecordLcType(rec) != lct2010_3L)
        return hit;
    const TLsuType2 half = Flash::HalfButtonAt(CellRect(rec, col), pos, HalfButtonWidth);
    if (half != ltNone)
        hit = {rec, col, half};
    return hit;
}

// A press on the button of the half whose list is open only closes it. Any other press closes
// first and then opens the list for the new half, but only on an editable three-lamp cell. Focus
// moves to the cell before FList* are set, so the currentChanged handler sees no open list and
// does not close the new one.
void TfrmTCDV_E_FlashMap::ToggleHalfList(int rec, int col, TLsuType2 half)
{
    const bool same = FListHalf == half && FListRec == rec && FListCol == col;
    CloseHalfList();
    if (same || half == ltNone || RecordLcType(rec) != lct2010_3L || !CellEditable(rec, col))
        return;
    if (cxGrid->FocusedRecord() != rec || cxGrid->FocusedColumn() != col)
        cxGrid->FocusRecord(rec, col);
    const QString text = GridModel()->Text(rec, col);
    lstHalf->clear();
    lstHalf->addItems(Flash::CodeTexts(lct2010_3L, KindOfCol(col)));
    const QList<QListWidgetItem *> current = lstHalf->findItems(Flash::HalfText(text, half), Qt::MatchExactly);
    lstHalf->setCurrentItem(current.isEmpty() ? nullptr : current.first());
    // The height fits every item plus the frame, since the list has no vertical scroll bar; e.g. 3
    // items of 18 px with a 1 px frame give 56.
    const int height = lstHalf->sizeHintForRow(0) * lstHalf->count() + 2 * lstHalf->frameWidth();
    const QRect r = Flash::HalfListRect(CellRect(rec, col), half, HalfButtonWidth, height);
    // The rect is computed in viewport coordinates and mapped to the form, which is the list's
    // parent.
    lstHalf->setGeometry(QRect(cxGrid->viewport()->mapTo(this, r.topLeft()), r.size()));
    FListHalf = half;
    FListRec = rec;
    FListCol = col;
    lstHalf->show();
    lstHalf->raise();
    lstHalf->setFocus();
}

// Safe to call when nothing is open; it resets the owning cell to -1 so no later focus test
// matches.
void TfrmTCDV_E_FlashMap::CloseHalfList()
{
    if (FListHalf == ltNone)
        return;
    FListHalf = ltNone;
    FListRec = FListCol = -1;
    lstHalf->hide();
}

// The list's cell and half are copied before CloseHalfList resets them. The record count check
// skips the write if the rows shrank meanwhile. WithHalf replaces only the chosen half, keeping
// the other code, and no current item writes nothing.
void TfrmTCDV_E_FlashMap::ChooseHalfItem()
{
    if (FListHalf == ltNone)
        return;
    const int rec = FListRec, col = FListCol;
    const TLsuType2 half = FListHalf;
    QListWidgetItem *item = lstHalf->currentItem();
    CloseHalfList();
    if (item && rec < GridModel()->RecordCount())
        GridModel()->EditValue(rec, col, Flash::WithHalf(GridModel()->Text(rec, col), half, item->text()));
    cxGrid->setFocus();
    UpdateActions();
}

// Handles the grid viewport (hover, press and release of half buttons), the list viewport (a
// release chooses) and the list (Enter, Escape, focus loss). Every unhandled event goes to the
// base filter.
bool TfrmTCDV_E_FlashMap::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == cxGrid->viewport()) {
        switch (e->type()) {
        case QEvent::MouseMove: {
            const THalfHit hit = HitHalf(static_cast<QMouseEvent *>(e)->position().toPoint());
            // The viewport is repainted only when the hovered button actually changes, not on
            // every move.
            if (hit.rec != FHot.rec || hit.col != FHot.col || hit.half != FHot.half) {
                FHot = hit;
                cxGrid->viewport()->update();
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() != Qt::LeftButton)
                break;
            const THalfHit hit = HitHalf(me->position().toPoint());
            if (hit.half == ltNone)
                break;
            FHot = hit;
            FPressed = true;
            cxGrid->viewport()->update();
            ToggleHalfList(hit.rec, hit.col, hit.half);
            // The press is consumed so the grid neither starts an editor nor moves the selection
            // on its own; the list toggle does the focusing.
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A release is consumed only when it ends a press taken above; other releases reach
            // the grid.
            if (FPressed) {
                FPressed = false;
                cxGrid->viewport()->update();
                return true;
            }
            break;
        case QEvent::Leave:
            FHot = THalfHit();
            cxGrid->viewport()->update();
            break;
        default:
            break;
        }
    } else if (obj == lstHalf->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // A release off any item still chooses the current item, the one hovering last selected.
        if (QListWidgetItem *item = lstHalf->itemAt(static_cast<QMouseEvent *>(e)->position().toPoint()))
            lstHalf->setCurrentItem(item);
        ChooseHalfItem();
        return true;
    } else if (obj == lstHalf && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseHalfItem();
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseHalfList();
            cxGrid->setFocus();
            return true;
        }
    } else if (obj == lstHalf && e->type() == QEvent::FocusOut && FListHalf != ltNone
               && !lstHalf->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != cxGrid) {
        CloseHalfList();
    }
    return TfrmBaseGrid::eventFilter(obj, e);
}

// A three-lamp type gives every output the caption "P1 | P2"; otherwise each column gets the
// caption of its kind by KindOfCol.
QString TfrmTCDV_E_FlashMap::OutputCaption(int col) const
{
    if (FFocusedType == lct2010_3L)
        return QStringLiteral("P1 | P2");
    return KindOfCol(col) == TKind::Vehicle ? QStringLiteral("VEH") : QStringLiteral("PED");
}

// Band headers and output captions follow the focused row's type.
void TfrmTCDV_E_FlashMap::UpdateHeader()
{
    TGridModel *m = GridModel();
    // Nothing is built until the grid model exists.
    if (!m)
        return;
    QList<TGridBand> bands{{Tx(QStringLiteral("bndSANO.Caption")), {colSANO}},
                           {Tx(QStringLiteral("bndLCNO.Caption")), {colLCNO}},
                           {Tx(QStringLiteral("bndNAME.Caption")), {colNAME}}};
    for (int k = 0; k < 8; ++k) {
        // Each LSU band spans its VEH and PED columns, colFirstOutput + 2k and + 2k + 1.
        TGridBand band{LsuBandCaption(k), {colFirstOutput + 2 * k, colFirstOutput + 2 * k + 1}};
        band.Parts = LsuBandParts(k);
        bands.append(band);
        m->SetCaption(colFirstOutput + 2 * k, OutputCaption(colFirstOutput + 2 * k));
        m->SetCaption(colFirstOutput + 2 * k + 1, OutputCaption(colFirstOutput + 2 * k + 1));
    }
    bands.append({Tx(QStringLiteral("bndFLASHTIME.Caption")), {ColFlashTime()}});
    bands.append({Tx(QStringLiteral("bndVARIABCNTL.Caption")), {ColVariabCntl()}});
    bands.append({QStringLiteral("DB"), {ColDB()}});
    // The non-output columns keep empty captions, so their names show only on their bands.
    for (int c : {colSANO, colLCNO, colNAME, ColFlashTime(), ColVariabCntl(), ColDB()})
        m->SetCaption(c, QString());
    cxGrid->Header()->SetBands(bands);
}

// The focused type is looked up from the controller number by GetLcTypeEx, not read from LC_TYPE.
// The header is rebuilt only when that type changes, the half list closes when focus leaves its
// row, and the viewport is always repainted.
void TfrmTCDV_E_FlashMap::FollowFocus()
{
    const int rec = cxGrid->FocusedRecord();
    const int lc = rec >= 0 ? GridModel()->Value(rec, colLCNO).toInt() : 0;
    const TLcTypeEx type = rec >= 0 ? GetLcTypeEx(lc) : lctNone;
    const bool changed = type != FFocusedType;
    if (FListHalf != ltNone && rec != FListRec)
        CloseHalfList();
    FFocusedLc = lc;
    FFocusedType = type;
    if (changed)
        UpdateHeader();
    cxGrid->viewport()->update();
}

void TfrmTCDV_E_FlashMap::SetSA_ID(int Value)
{
    TfrmBaseGrid::SetSA_ID(Value);
    // When all controllers are shown and no search counts as done yet, setting the SA runs the
    // search.
    if (cbxAllTCDV && cbxAllTCDV->isChecked() && !Searched()) {
        SetSearched(true);
        actSearch->trigger();
    }
}

void TfrmTCDV_E_FlashMap::Load()
{
    QStringList outputs;
    for (int n = 1; n <= 8; ++n)
        for (const char *kind : {"VEH", "PED"}) {
            const QString c = QString("INT_%1%2").arg(kind).arg(n);
            // Outputs 7 and 8 read NULL for a controller with INT_LCTYPE 1. Every other output
            // reads 0 when it is NULL or no map row joins, so a controller without a stored map
            // still shows a row.
            outputs << (n >= 7 ? QString("CASE WHEN L.INT_LCTYPE = 1 THEN NULL ELSE COALESCE(F.%1, 0) END AS %1").arg(c)
                               : QString("COALESCE(F.%1, 0) AS %1").arg(c));
        }
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    // LC_TYPE is 1 for INT_LCTYPE 1 and otherwise 2 plus the lamp type (NULL as 0); DB is 1 only
    // when a map row joined.
    q.prepare("SELECT L.INT_SANO, L.INT_LCNO, L.INT_NAME, " + outputs.join(", ") +
              ", F.INT_FLASHTIME, F.INT_VARIABCNTL, CASE WHEN F.INT_LCNO IS NULL THEN 0 ELSE 1 END AS DB, "
              "CASE WHEN L.INT_LCTYPE = 1 THEN 1 ELSE 2 + COALESCE(L.INT_LAMPTYPE, 0) END AS LC_TYPE "
              "FROM SCS_M_INTLC L LEFT JOIN SCS_M_INTFLSMAP F ON F.INT_LCNO = L.INT_LCNO" +
              QString(all ? "" : " WHERE L.INT_SANO = :INT_SANO") + " ORDER BY L.INT_SANO, L.INT_SAINDEX, L.INT_LCNO");
    if (!all)
        q.bindValue(":INT_SANO", SA_ID());
    if (!OpenLoadQuery(q)) // stands on the first row when there is one
        return;
    // A do-while is used because OpenLoadQuery already stands on the first row.
    do {
        const TLcTypeEx type = TLcTypeEx(q.value("LC_TYPE").toInt());
        QVariantList values{q.value(0), q.value(1), q.value(2)};
        QVariantMap stored; // the codes as read, each shown by its text
        for (int n = 1; n <= 8; ++n)
            for (TKind kind : {TKind::Vehicle, TKind::Pedestrian}) {
                // at is both the query field and the grid column of the output, since the query
                // lists the outputs in column order; e.g. n = 2, Pedestrian gives colFirstOutput +
                // 3.
                const int at = colFirstOutput + (n - 1) * 2 + (kind == TKind::Pedestrian);
                values << Flash::CodeText(type, kind, q.value(at));
                // The raw stored values are kept by field name so the save can compare against the
                // row as read.
                stored.insert(q.record().fieldName(at), q.value(at));
            }
        // The values follow the grid columns: outputs, flash time, flag, DB, type, then the
        // stored-as-read map.
        values << q.value("INT_FLASHTIME") << q.value("INT_VARIABCNTL") << q.value("DB") << int(type) << stored;
        GridModel()->AddLoaded(values, TRowKey{q.value(1)});
    } while (q.next());
    // The focused type is seeded from the first row so the header matches it before any focus
    // change arrives.
    if (GridModel()->RecordCount() > 0) {
        FFocusedLc = GridModel()->Value(0, colLCNO).toInt();
        FFocusedType = RecordLcType(0);
        UpdateHeader();
    }
}

// The row's values are copied into a map keyed by column. A failed type lookup is recorded on the
// connection and thrown as EGridSaveError, so the save stops rather than writing with a wrong
// type. KeyValue.Part(0) is the controller number as read.
void TfrmTCDV_E_FlashMap::SaveRow(const TGridRow &row)
{
    const int lc = row["INT_LCNO"].toInt();
    QVariantMap texts;
    for (auto it = row.Values.begin(); it != row.Values.end(); ++it)
        texts.insert(it.key(), it.value());
    // The row's columns follow the controller type read now, on the save's
    // connection; a type that was not read writes nothing (the save fails whole).
    QSqlDatabase db = Controller()->Connection();
    const TLookup<TLcTypeEx> type = LookUpLcTypeEx(db, lc);
    if (type.Failed()) {
        NoteConnectionError(db, type.Error);
        throw EGridSaveError(type.Error);
    }
    Flash::SaveRow(db, type.Value, lc, row.State, row.KeyValue.Part(0), texts);
}

void TfrmTCDV_E_FlashMap::actCopyRowExecute()
{
    // While an in-cell line editor has focus, Ctrl+C copies its text instead of the row.
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && cxGrid->isAncestorOf(editor)) {
        editor->copy();
        return;
    }
    const int rec = cxGrid->FocusedRecord();
    if (rec < 0)
        return;
    TGridModel *m = GridModel();
    QStringList fields;
    for (int c = 0; c < m->ColumnCount(); ++c) {
        if (!m->Column(c).Visible)
            continue;
        // Visible columns are joined by tabs; the flag is written as Y or N and every other column
        // as its displayed text.
        fields << (c == ColVariabCntl() ? QString(m->Value(rec, c).toInt() == 1 ? "Y" : "N") : m->Text(rec, c));
    }
    QApplication::clipboard()->setText(fields.join('\t'));
    // The copied type is remembered so a paste can check it against the target row's type.
    FCopiedType = FFocusedType;
}

void TfrmTCDV_E_FlashMap::actPasteRowExecute()
{
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && cxGrid->isAncestorOf(editor)) {
        editor->paste();
        return;
    }
    // A paste needs an earlier row copy in this form; without one it only shows a message.
    if (FCopiedType == lctNone) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_NotCopied")), KIT_T(T_DialogCaption), QString(),
                   mkInformation);
        return;
    }
    const int rec = cxGrid->FocusedRecord();
    if (rec < 0)
        return;
    if (!Flash::PasteCompatible(FCopiedType, FFocusedType)) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_CheckType")), KIT_T(T_DialogCaption), QString(),
                   mkInformation);
        return;
    }
    const QStringList fields = ClipboardRowFields(QApplication::clipboard()->text());
    TGridModel *m = GridModel();
    // Field i of the row goes to the i-th visible column; the outputs, the flash
    // time and the flag are taken, checked first as typed values are.
    QList<int> cols;
    QStringList taken;
    int field = 0;
    for (int c = 0; c < m->ColumnCount(); ++c) {
        if (!m->Column(c).Visible)
            continue;
        const int i = field++;
        // The three leading columns and DB are skipped, but they still consume a field, so field
        // positions keep matching the copy.
        if (c < colFirstOutput || c == ColDB())
            continue;
        cols << c;
        taken << fields.value(i);
    }
    QVariantList values;
    // All taken fields are checked before anything is written; the first bad one names its column
    // in the refusal and nothing changes.
    if (const int bad = PastedRowValues(*m, cols, taken, &values); bad >= 0) {
        ShowBoundRefusal(this, m->Column(cols[bad]));
        return;
    }
    const auto hook = m->EditHook;
    // The hook is silenced during the batch and run once afterwards, so the row state is
    // recomputed once for the whole paste rather than per cell.
    m->EditHook = [](int, int) {}; // the state is set once below
    m->BeginUpdate();
    for (int i = 0; i < cols.size(); ++i)
        m->EditValue(rec, cols[i], values[i]);
    m->EndUpdate();
    m->EditHook = hook;
    if (hook)
        hook(rec, colFirstOutput);
    UpdateActions();
}

/*
 * Provides the geometry and state helpers and the delegates that paint the window's grids. These
 * cover split labels in the in/out pedestrian grid, the LSU type row drawn as header buttons with
 * a combo editor, cell text mapped through item texts, ring-column highlighting, and red
 * difference marks. A row is marked when its compare column holds 1, and that rule is shared by
 * the label delegates and the row header. Cells written by PaintDifferenceCell show bold red text
 * instead.
 */
#include "transfer/TransferGridPaint.h"

#include "transfer/TransferWindowRules.h"

#include "core/grid/GridResources.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

// Rows 4, 6, 8, 10, 12 and 14, six rows in all.
bool InOutPedSplitLabelRow(int row) { return row >= 4 && row <= 14 && row % 2 == 0; }

TSplitLabelRects SplitLabelRects(const QRect &cell)
{
    // Example: a 100x20 cell gives a 50-wide text part and two 50x10 boxes; with an odd width of
    // 101, the boxes take 51.
    const int half = cell.width() / 2;
    const int upper = cell.height() / 2;
    TSplitLabelRects r;
    r.Text = QRect(cell.left(), cell.top(), half, cell.height());
    r.Upper = QRect(cell.left() + half, cell.top(), cell.width() - half, upper);
    r.Lower = QRect(cell.left() + half, cell.top() + upper, cell.width() - half, cell.height() - upper);
    return r;
}

void PaintDifferenceCell(QAbstractItemModel *g, int r, int c, bool differs)
{
    const QModelIndex index = g->index(r, c);
    if (!index.isValid())
        return;
    QFont f = index.data(Qt::FontRole).value<QFont>();
    // The difference counts as shown only when the text is both bold and red.
    const bool shown = f.bold() && index.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
    // An unchanged state writes nothing to the model.
    if (differs == shown)
        return;
    f.setBold(differs);
    g->setData(index, f, Qt::FontRole);
    // An empty brush clears the red colour.
    g->setData(index, differs ? QBrush(Qt::red) : QBrush(), Qt::ForegroundRole);
}

QRect DifferenceMarkRect(const QRect &cell, int size)
{
    // Right-aligned and vertically centred: in a cell spanning x 0-99, a size of 10 starts the
    // mark at x 90.
    return QRect(cell.right() + 1 - size, cell.top() + (cell.height() - size) / 2, size, size);
}

QRect IndicatorMarkRect(const QRect &section, int size)
{
    return QRect(section.left() + 2, section.top() + (section.height() - size) / 2, size, size);
}

bool RowMarkedDifferent(const QModelIndex &index, int compareColumn)
{
    // A negative or out-of-range compare column never marks a row.
    if (compareColumn < 0 || !index.isValid() || compareColumn >= index.model()->columnCount())
        return false;
    return index.sibling(index.row(), compareColumn).data(Qt::DisplayRole).toInt() == 1;
}

// Sixteen data columns starting at LsuTypeFirstColumn.
bool LsuTypeDataColumn(int column) { return column >= LsuTypeFirstColumn && column < LsuTypeFirstColumn + 16; }

QString LsuTypeEditor(int row)
{
    switch (row) {
    // Row 0 is edited as text and row 1 with the LSU-type combo; other rows get no special editor.
    case 0: return QStringLiteral("text");
    case 1: return QStringLiteral("eriImageComboBoxItemLSUType");
    default: return QString();
    }
}

QStringList LsuTypeItems()
{
    const QString editor = QStringLiteral("eriImageComboBoxItemLSUType");
    // The combo's two items are the item texts of values 0 and 1.
    return {TransferItemText(editor, 0), TransferItemText(editor, 1)};
}

TLsuHeaderState LsuHeaderButtonState(bool mouseOver, bool leftDown)
{
    if (!mouseOver)
        return lhsNormal;
    return leftDown ? lhsPressed : lhsHot;
}

TLsuRepaint LsuTypeMouseRepaint(int column, bool pointInCell)
{
    TLsuRepaint r;
    r.Controller = LsuTypeDataColumn(column);
    // The centre cell needs repainting only when the column is a data column and the point is
    // inside the cell.
    r.Centre = r.Controller && pointInCell;
    return r;
}

namespace {

// Clamped between 4 and 10: a height of 20 gives 10, 8 gives 6, and 4 gives 4.
int MarkSize(const QRect &cell) { return qMax(4, qMin(10, cell.height() - 2)); }

void PaintMarkAt(QPainter *painter, const QRect &mark)
{
    // save and restore keep the antialiasing, pen and brush from leaking into later painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::red);
    painter->drawEllipse(mark);
    painter->restore();
}

void PaintMark(QPainter *painter, const QRect &cell) { PaintMarkAt(painter, DifferenceMarkRect(cell, MarkSize(cell))); }

} // namespace

// ---------------------------------------------------------------------------

TInOutPedSubLabelDelegate::TInOutPedSubLabelDelegate(const QString &lsuNoCaption, const QString &typeCaption,
                                                     int compareColumn, QObject *parent)
    : QStyledItemDelegate(parent), FLsuNo(lsuNoCaption), FType(typeCaption), FCompareColumn(compareColumn)
{
}

void TInOutPedSubLabelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Only the split rows are custom-drawn; the rest use the default painting.
    if (!InOutPedSplitLabelRow(index.row())) {
        QStyledItemDelegate::paint(painter, option, index);
    } else {
        const TSplitLabelRects r = SplitLabelRects(option.rect);
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(r.Text, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawRect(r.Upper.adjusted(0, 0, -1, -1));
        painter->drawRect(r.Lower.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(QPalette::Text));
        // The two boxes share half the row: their captions get a font that fits.
        QFont small = option.font;
        // At least 6 pixels, however short the row is.
        small.setPixelSize(qMax(6, r.Upper.height() - 1));
        painter->setFont(small);
        painter->drawText(r.Upper, Qt::AlignCenter, FLsuNo);
        painter->drawText(r.Lower, Qt::AlignCenter, FType);
        painter->restore();
    }
    // The mark is drawn on split rows and on plain rows alike.
    if (FCompareColumn >= 0 && index.sibling(index.row(), FCompareColumn).data(Qt::DisplayRole).toInt() == 1)
        PaintMark(painter, option.rect);
}

// ---------------------------------------------------------------------------

TLsuTypeDelegate::TLsuTypeDelegate(QTableView *grid) : QStyledItemDelegate(grid), FGrid(grid)
{ }

void TLsuTypeDelegate::SetMouse(const QPoint &pos, bool leftDown)
{
    FPos = pos;
    FLeftDown = leftDown;
}

TLsuHeaderState TLsuTypeDelegate::CellState(int row, int column) const
{
    if (row != 0 || !LsuTypeDataColumn(column))
        return lhsNormal;
    const QModelIndex at = FGrid->indexAt(FPos);
    // A negative x counts as the mouse being outside the grid.
    const bool over = FPos.x() >= 0 && at.isValid() && at.row() == row && at.column() == column;
    return LsuHeaderButtonState(over, FLeftDown);
}

void TLsuTypeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() != 0 || !LsuTypeDataColumn(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionHeader header;
    header.rect = option.rect;
    header.text = index.data(Qt::DisplayRole).toString();
    header.textAlignment = Qt::AlignCenter;
    // Every data cell of row 0 starts out as a raised, enabled header section; the pressed and hot
    // states add to this.
    header.state = QStyle::State_Enabled | QStyle::State_Raised;
    switch (CellState(index.row(), index.column())) {
    case lhsPressed: header.state |= QStyle::State_Sunken | QStyle::State_MouseOver; break;
    case lhsHot: header.state |= QStyle::State_MouseOver; break;
    case lhsNormal: break;
    }
    QWidget *view = FGrid ? FGrid->viewport() : nullptr;
    // The viewport's style is used when there is one, and the application style otherwise.
    QStyle *style = view ? view->style() : QApplication::style();
    painter->save();
    style->drawControl(QStyle::CE_Header, &header, painter, view);
    painter->restore();
}

QWidget *TLsuTypeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // Only row 1 gets the combo; every other row uses the default editor.
    if (LsuTypeEditor(index.row()) == QLatin1String("eriImageComboBoxItemLSUType")) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("eriImageComboBoxItemLSUType"));
        combo->addItems(LsuTypeItems());
        return combo;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TLsuTypeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Text that is not one of the items selects the first item.
        combo->setCurrentIndex(qMax(0, LsuTypeItems().indexOf(index.data(Qt::DisplayRole).toString())));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TLsuTypeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The chosen item text is stored as the display value.
        model->setData(index, combo->currentText(), Qt::DisplayRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

TTransferTextDelegate::TTransferTextDelegate(std::function<QString(int, int)> editor, QObject *parent)
    : QStyledItemDelegate(parent), FEditor(std::move(editor))
{
}

QString TTransferTextDelegate::CellText(const QModelIndex &index) const
{
    // With no editor function, or an empty editor name, the raw value text is shown.
    const QString editor = FEditor ? FEditor(index.row(), index.column()) : QString();
    const QVariant value = index.data(Qt::DisplayRole);
    return editor.isEmpty() ? value.toString() : TransferItemText(editor, value);
}

void TTransferTextDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = CellText(index);
}

bool TRingColumnDelegate::Highlighted(const QModelIndex &index, const QWidget *grid)
{
    // The grid's HighlightProperty holds the highlighted column; a cell with its own background
    // brush is never highlighted.
    const QVariant column = grid ? grid->property(HighlightProperty) : QVariant();
    return column.isValid() && column.toInt() == index.column()
           && index.data(Qt::BackgroundRole).value<QBrush>().style() == Qt::NoBrush;
}

void TRingColumnDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The highlight applies only when the stlSelection style exists.
    if (Highlighted(index, option->widget))
        if (const TGridStyle *style = GridResources::Style(QStringLiteral("stlSelection")))
            option->backgroundBrush = style->Background;
}


TDifferenceLabelDelegate::TDifferenceLabelDelegate(int compareColumn, QObject *parent)
    : TRingColumnDelegate(parent), FCompareColumn(compareColumn)
{
}

void TDifferenceLabelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The ring highlight is painted first, and the mark is painted on top of it.
    TRingColumnDelegate::paint(painter, option, index);
    if (RowMarkedDifferent(index, FCompareColumn))
        PaintMark(painter, option.rect);
}

TDifferenceCellDelegate::TDifferenceCellDelegate(std::function<bool(const QModelIndex &)> marked, QObject *parent)
    : QStyledItemDelegate(parent), FMarked(std::move(marked))
{
}

void TDifferenceCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (Marked(index))
        PaintMark(painter, option.rect);
}

// The header reads the grid's model as it is at construction, for both the marks and the update
// connection.
TDifferenceRowHeader::TDifferenceRowHeader(QTableView *grid, int compareColumn)
    : QHeaderView(Qt::Vertical, grid), FGrid(grid), FCompareColumn(compareColumn)
{
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignCenter);
    // room for the mark beside a two-digit number
    setMinimumWidth(34);
    // a mark set or cleared in the compare column shows at once
    connect(grid->model(), &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
}

void TDifferenceRowHeader::PaintIndicator(QPainter *painter, const QRect &rect, int row) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    // A fixed light grey border around each number cell.
    painter->setPen(QColor(0xD2, 0xD2, 0xD2));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setPen(palette().color(QPalette::ButtonText));
    // Rows are numbered from 1.
    painter->drawText(rect, Qt::AlignCenter, QString::number(row + 1));
    painter->restore();
    // The mark sits at the left of the section, beside the number, and comes from the row's
    // compare column.
    if (FGrid && RowMarkedDifferent(FGrid->model()->index(row, 0), FCompareColumn))
        PaintMarkAt(painter, IndicatorMarkRect(rect, MarkSize(rect)));
}

void TDifferenceRowHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Invalid rectangles are skipped.
    if (rect.isValid())
        PaintIndicator(painter, rect, logicalIndex);
}

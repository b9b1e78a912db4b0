#pragma once
// What a table view draws in a cell: the text its delegate would draw (a delegate may
// show a text the model does not hold, as a value list's caption for a stored number),
// in the font and the room the style gives the text, elided as the view elides. A test
// compares the drawn text with the whole text to find a cell that reads cut.
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QModelIndex>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>

struct TDrawnCell
{
    QString Whole; // the text the delegate gives the cell
    QString Drawn; // what the cell shows of it
    bool OwnText = false; // the delegate's text is not the model's display value
    bool Wraps = false;   // the cell wraps its text over lines
    int Left = 0, Right = 0; // where the drawn text lies in the viewport, by its alignment
};

namespace DrawnTextDetail {
// The view's and the delegate's protected option builders, reached through
// pointers to their members (the calls stay virtual).
struct TViewOption : QTableView
{
    using QTableView::initViewItemOption;
};
struct TDelegateOption : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};
} // namespace DrawnTextDetail

inline TDrawnCell DrawnCell(const QTableView *view, const QModelIndex &index)
{
    TDrawnCell out;
    QStyleOptionViewItem option;
    (view->*(&DrawnTextDetail::TViewOption::initViewItemOption))(&option);
    option.rect = view->visualRect(index);
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *d = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index))) {
        (d->*(&DrawnTextDetail::TDelegateOption::initStyleOption))(&option, index);
    } else {
        option.text = value.toString();
        option.features |= QStyleOptionViewItem::HasDisplay;
    }
    out.Whole = option.text;
    out.OwnText = value.typeId() != QMetaType::QString && option.text != value.toString();
    out.Wraps = option.features & QStyleOptionViewItem::WrapText;
    QStyle *style = view->style();
    // The cell less the room of its picture or its check box beside the text.
    QRect textRect = option.rect;
    if (!index.data(Qt::DecorationRole).isNull())
        textRect.setLeft(textRect.left() + (view->iconSize().isValid() ? view->iconSize().width() + 4 : 20));
    if (!index.data(Qt::CheckStateRole).isNull())
        textRect.setLeft(textRect.left() + 20);
    // The style keeps a margin on each side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = textRect.width() - 2 * margin;
    const Qt::TextElideMode mode = option.textElideMode == Qt::ElideNone ? Qt::ElideRight : option.textElideMode;
    const QFontMetrics fm(option.font);
    out.Drawn = room > 0 ? fm.elidedText(option.text, mode, room) : QString();
    const int width = fm.horizontalAdvance(out.Drawn);
    const QRect text = textRect.adjusted(margin, 0, -margin, 0);
    const Qt::Alignment h = QStyle::visualAlignment(view->layoutDirection(), option.displayAlignment) & Qt::AlignHorizontal_Mask;
    out.Left = h & Qt::AlignRight ? text.right() + 1 - width : h & Qt::AlignHCenter ? text.left() + (text.width() - width) / 2 : text.left();
    out.Right = out.Left + width;
    return out;
}

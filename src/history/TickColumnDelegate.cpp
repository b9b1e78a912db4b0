/*
 * A "Y"/"N" cell is drawn as the item's background with its text cleared and a 16-pixel check box
 * at the centre, ticked only for "Y". A mouse release anywhere in the cell, or Space, writes the
 * opposite value back into the model through setData in EditRole; every other event goes to
 * QStyledItemDelegate.
 */
#include "history/TickColumnDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

QRect CheckRect(const QStyleOptionViewItem &option)
{
    const int side = 16;
    return QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
}

} // namespace

void TTickColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The text is cleared so the stored Y or N is not drawn under the box.
    base.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    QStyleOptionButton box;
    box.rect = CheckRect(option);
    box.state = QStyle::State_Enabled
        | (index.data(Qt::EditRole).toString() == QStringLiteral("Y") ? QStyle::State_On : QStyle::State_Off);
    style->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
}

bool TTickColumnDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease)
        toggle = option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (event->type() == QEvent::KeyPress)
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    if (!toggle)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Every value other than "Y" counts as unticked, including "N", an empty text and null, so
    // each of these becomes "Y".
    const bool ticked = index.data(Qt::EditRole).toString() == QStringLiteral("Y");
    model->setData(index, ticked ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole);
    return true;
}

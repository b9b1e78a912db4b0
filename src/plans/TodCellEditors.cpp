/*
 * Provides the grid cell delegates of the plan editors. TRuleCellDelegate first hands each call to
 * an Inner delegate picked per record and column. Otherwise it builds the editor itself, loads the
 * cell value into it, and reads the value back with EditorValue. It then passes that value through
 * Commit, where the Apply rule either stores it or refuses it with a warning box. The optional
 * Text callback replaces the shown text. TMvmtPictureDelegate paints a movement picture instead of
 * text, and TLampPairLabelDelegate splits a lamp-pair label into three framed parts.
 */
#include "plans/TodCellEditors.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/legend/PhaseImageList.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodOutputMapUnit.h"
#include "core/texts/siLang.h"

TRuleCellDelegate::TRuleCellDelegate(QWidget *form, TGridView *view, QObject *parent)
    : QStyledItemDelegate(parent ? parent : view), FForm(form), FView(view), FSpin(new TGridSpinDelegate(this))
{
}

QAbstractItemDelegate *TRuleCellDelegate::InnerOf(const QModelIndex &index) const
{
    // With no Inner callback, or one that returns nullptr, this delegate handles the cell; every
    // override below asks InnerOf first.
    if (!Inner)
        return nullptr;
    return Inner(FView->RecordOfIndex(index), FView->ColumnOfIndex(index));
}

QWidget *TRuleCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (QAbstractItemDelegate *inner = InnerOf(index))
        return inner->createEditor(parent, option, index);
    const int rec = FView->RecordOfIndex(index);
    const int col = FView->ColumnOfIndex(index);
    // A MakeEditor result of nullptr falls through to the built-in choices below.
    if (MakeEditor)
        if (QWidget *w = MakeEditor(parent, rec, col))
            return w;
    const TGridModel *model = FView->GridModel();
    // A button cell never gets the number editor; it still gets the drop-down when its column has
    // items, so the button only appears on plain line edits.
    const bool button = HasButton && HasButton(rec, col);
    if (!button && model && col >= 0 && model->Column(col).Items.isEmpty() && model->Column(col).Spin)
        return FSpin->createEditor(parent, option, index);   // the kit's number editor (Ctrl+Up/Down)
    if (model && col >= 0 && !model->Column(col).Items.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->installEventFilter(new TNoWheelFilter(box));
        // With TypedList the box accepts text that matches no item; EditorValue then returns that
        // text instead of an item value.
        box->setEditable(TypedList);
        for (const TGridItem &i : model->Column(col).Items)
            box->addItem(i.Text, i.Value);
        return box;
    }
    auto *edit = new QLineEdit(parent);
    if (button) {
        QAction *button = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("actPick"));
        // createEditor is const, but connect needs a non-const receiver to emit closeEditor from,
        // hence the cast.
        auto *self = const_cast<TRuleCellDelegate *>(this);
        // rec and col are copied into the lambda, so the picker opens for the cell the editor was
        // made for, even if the current cell moves later.
        connect(button, &QAction::triggered, self, [self, edit, rec, col] {
            // The picker's choice is stored by the rule; the editor's text must not follow it.
            emit self->closeEditor(edit, QAbstractItemDelegate::NoHint);
            // The editor is closed before the picker callback runs, so the picker never sees an
            // editor still open on the cell.
            if (self->ButtonPressed)
                self->ButtonPressed(rec, col);
        });
    }
    return edit;
}

void TRuleCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *inner = InnerOf(index)) {
        inner->setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        int found = -1;
        // Values are compared as strings, so an int 3 matches item data "3"; if several items
        // match, the last one wins, and a null value matches none.
        for (int i = 0; i < box->count(); ++i)
            if (!v.isNull() && box->itemData(i).toString() == v.toString())
                found = i;
        // With found == -1 the selection is cleared rather than left on the first item.
        box->setCurrentIndex(found);
        if (box->isEditable())
            box->setEditText(found >= 0 ? box->itemText(found) : v.toString());
    } else if (qobject_cast<QSpinBox *>(editor)) {
        FSpin->setEditorData(editor, index);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(v.toString());
    } else {
        // Editors of any other type, for example ones from MakeEditor, get Qt's default property
        // handling.
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

QVariant TRuleCellDelegate::EditorValue(QWidget *editor)
{
    // The checks run in order: combo, then number editor, then line edit, then check box; any
    // other widget yields a null value.
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->isEditable()) {
            const QString text = box->currentText().trimmed();
            // Example: typed " 5 " is trimmed to "5"; if an item shows "5", its data is returned,
            // otherwise QVariant("5"); empty text gives null.
            const int i = box->findText(text);
            if (i >= 0)
                return box->itemData(i);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        // A non-editable box with nothing selected gives null, not the data of item 0.
        return box->currentIndex() >= 0 ? box->currentData() : QVariant();
    }
    if (QVariant typed; TGridSpinDelegate::EditorNumber(editor, &typed))
        return typed; // the number as typed: the rule refuses one past the range
    // A spin box whose number EditorNumber did not deliver yields null.
    if (qobject_cast<QSpinBox *>(editor))
        return {};
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString text = edit->text().trimmed();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (auto *check = qobject_cast<QCheckBox *>(editor))
        return check->isChecked() ? 1 : 0;
    return {};
}

bool TRuleCellDelegate::Commit(int rec, int col, const QVariant &value) const
{
    TGridModel *model = FView->GridModel();
    // With no model or an index outside the grid, nothing is stored and false is returned.
    if (!model || rec < 0 || col < 0)
        return false;
    if (!Apply) {
        // Without a rule, the value is written directly and always counts as accepted.
        model->EditValue(rec, col, value);
        return true;
    }
    const TCellRuleResult r = Apply(rec, col, value);
    // A refusal with an empty message is silent; the box uses the application title only when DM
    // exists.
    if (!r.Ok && !r.Message.isEmpty())
        ShowMsgDlg(FForm, DM ? DM->G_APP_TITLE : QString(), r.Message, r.Caption, QString(), mkWarning);
    return r.Ok;
}

void TRuleCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *inner = InnerOf(index)) {
        inner->setModelData(editor, model, index);
        return;
    }
    // Commit's result is not used here; on refusal the warning box is the only feedback, and the
    // rule decides what the cell keeps.
    Commit(FView->RecordOfIndex(index), FView->ColumnOfIndex(index), EditorValue(editor));
}

void TRuleCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (QAbstractItemDelegate *inner = InnerOf(index)) {
        inner->paint(painter, option, index);
        return;
    }
    // The base paint calls initStyleOption, so the Text callback also applies here.
    QStyledItemDelegate::paint(painter, option, index);
}

bool TRuleCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (QAbstractItemDelegate *inner = InnerOf(index))
        return inner->editorEvent(event, model, option, index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QString TRuleCellDelegate::CellText(const QModelIndex &index) const
{
    const int rec = FView->RecordOfIndex(index);
    const int col = FView->ColumnOfIndex(index);
    // Text is used only for an index that maps to a valid record and column; otherwise the display
    // role is shown.
    if (Text && rec >= 0 && col >= 0)
        return Text(rec, col, FView->GridModel()->Value(rec, col));
    return index.data(Qt::DisplayRole).toString();
}

void TRuleCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the text is replaced; colours, font and alignment still come from the model.
    if (Text)
        option->text = CellText(index);
}

// ---------------------------------------------------------------- movement pictures

QPixmap TMvmtPictureDelegate::Picture(const QVariant &value)
{
    // A null or empty value has no picture, and neither does a value whose PhaseButtonPicture is
    // negative.
    if (value.isNull() || value.toString().isEmpty())
        return {};
    const int picture = PhaseButtonPicture(value.toInt());
    return picture < 0 ? QPixmap() : imgPhase().Pixmap(picture);
}

void TMvmtPictureDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // The item background and selection are drawn with text and display turned off, and the
    // picture is then painted on top.
    o.text.clear();
    o.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    const QPixmap pic = Picture(index.data(Qt::EditRole));
    if (!pic.isNull()) {
        // The picture is scaled to fit the cell with its aspect ratio kept, then centred; for
        // example, 32×16 in a 20×40 cell becomes 20×10.
        QRect r(QPoint(0, 0), pic.size().scaled(option.rect.size(), Qt::KeepAspectRatio));
        r.moveCenter(option.rect.center());
        painter->drawPixmap(r, pic);
    }
}

QStringList TLampPairLabelDelegate::Parts(const QModelIndex &index)
{
    // Only rows for which IsLsuNumberRow holds get the three parts; every other row paints
    // normally.
    if (!TodOutputMap::IsLsuNumberRow(index.row()))
        return {};
    return {index.data(Qt::DisplayRole).toString(), siText(TcdvTod::TextTable, QStringLiteral("IDS_910")),
            siText(TcdvTod::TextTable, QStringLiteral("IDS_911"))};
}

void TLampPairLabelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QStringList parts = Parts(index);
    if (parts.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // option.rect spans both rows of the pair
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    const int half = r.width() / 2;
    const QRect left(r.left(), r.top(), half, r.height());
    // Example: a 100×41 rect gives a left part 50 wide and full height, a top-right part 50×20,
    // and a bottom-right part at y 20 with height 21, so an odd height loses no pixel.
    const QRect top(r.left() + half, r.top(), r.width() - half, r.height() / 2);
    const QRect bottom(top.left(), top.bottom() + 1, top.width(), r.bottom() - top.bottom());
    painter->save();
    // the cell's own background (the label style), else the view's
    const QVariant background = index.data(Qt::BackgroundRole);
    QBrush fill = option.palette.brush(QPalette::Base);
    // A QColor or QBrush background is used; any other type keeps the palette's Base brush.
    if (background.typeId() == QMetaType::QColor)
        fill = QBrush(background.value<QColor>());
    else if (background.typeId() == QMetaType::QBrush)
        fill = background.value<QBrush>();
    // The fill covers the full option.rect, including the pixel the frames leave out.
    painter->fillRect(option.rect, fill);
    painter->setPen(option.palette.color(QPalette::Mid));
    for (const QRect &part : {left, top, bottom})
        painter->drawRect(part);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(left, Qt::AlignCenter, parts[0]);
    painter->drawText(top, Qt::AlignCenter, parts[1]);
    painter->drawText(bottom, Qt::AlignCenter, parts[2]);
    // save/restore keeps the pen changes from leaking into the cells painted next.
    painter->restore();
}


/*
 * Builds the history windows' read-only search box: a fixed-width, centred line edit with two
 * trailing icon actions, the picker and a clear button that starts hidden.
 */
#include "network/PickerEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

TPickerEdit NewPickerEdit(QWidget *owner, const QString &name, int width, const QString &pickName,
                          const QString &clearName)
{
    TPickerEdit p;
    p.Edit = new QLineEdit(owner);
    p.Edit->setObjectName(name);
    p.Edit->setReadOnly(true);
    p.Edit->setAlignment(Qt::AlignCenter);
    p.Edit->setFixedWidth(width);
    p.Pick = p.Edit->addAction(owner->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                               QLineEdit::TrailingPosition);
    p.Pick->setObjectName(pickName);
    p.Pick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    p.Pick->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Also added to the owner, so with WidgetWithChildrenShortcut Ctrl+Enter triggers the picker
    // while focus is anywhere inside the owner.
    owner->addAction(p.Pick);
    p.Clear = p.Edit->addAction(owner->style()->standardIcon(QStyle::SP_DialogResetButton),
                                QLineEdit::TrailingPosition);
    p.Clear->setObjectName(clearName);
    p.Clear->setVisible(false);
    return p;
}

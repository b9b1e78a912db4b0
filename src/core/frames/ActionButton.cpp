/*
 * Builds push buttons that trigger a given action and copy its text and enabled state, and
 * optionally its visibility, both at creation and on each QAction::changed signal, plus a helper
 * that copies action texts onto existing buttons again.
 */
#include "core/frames/ActionButton.h"

#include <QAction>
#include <QPushButton>

QPushButton *NewActionButton(QWidget *parent, const QString &name, QAction *action, bool followVisible)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    // The action's text and state as they are now (a window may have translated it
    // already), then as they change.
    b->setText(action->text());
    b->setEnabled(action->isEnabled());
    // The button is only hidden here; when followVisible is false it keeps its default visibility
    // whatever the action says.
    if (followVisible && !action->isVisible())
        b->hide();
    // Connecting with b as the context object drops the connection once the button is destroyed,
    // so the lambda never touches a deleted button.
    QObject::connect(action, &QAction::changed, b, [b, action, followVisible] {
        b->setText(action->text());
        b->setEnabled(action->isEnabled());
        if (followVisible)
            b->setVisible(action->isVisible());
    });
    return b;
}

QPushButton *NewActionButton(QWidget *parent, const QString &name, QAction *action, const QString &ownText,
                             bool followVisible)
{
    auto *b = new QPushButton(ownText, parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    b->setEnabled(action->isEnabled());
    if (followVisible && !action->isVisible())
        b->hide();
    QObject::connect(action, &QAction::changed, b, [b, action, followVisible] {
        b->setEnabled(action->isEnabled());
        if (followVisible)
            b->setVisible(action->isVisible());
    });
    return b;
}

QPushButton *NewActionButton(QWidget *parent, QAction *action, bool followVisible)
{
    // The first three characters of the action's object name are dropped whatever they are:
    // "actSave" gives "btnSave".
    return NewActionButton(parent, QStringLiteral("btn") + action->objectName().mid(3), action, followVisible);
}

void SetActionButtonTexts(std::initializer_list<std::pair<QPushButton *, QAction *>> buttons)
{
    // Null buttons are skipped; the actions are used as given.
    for (const auto &[b, a] : buttons)
        if (b)
            b->setText(a->text());
}

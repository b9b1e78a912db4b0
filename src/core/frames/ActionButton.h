#pragma once
// Push buttons that stand for actions: clicking one triggers its action, and it
// follows the action's text and enabled state (and, where asked, its visibility)
// whenever the action changes.
#include <QString>
#include <initializer_list>
#include <utility>

class QAction;
class QPushButton;
class QWidget;

QPushButton *NewActionButton(QWidget *parent, const QString &name, QAction *action, bool followVisible = false);
inline QPushButton *NewActionButton(QWidget *parent, const char *name, QAction *action, bool followVisible = false)
{
    return NewActionButton(parent, QString::fromLatin1(name), action, followVisible);
}
// The button of an action named "actX": "btnX".
QPushButton *NewActionButton(QWidget *parent, QAction *action, bool followVisible = false);
// A button with a text of its own (a symbol, or a caption the window translates
// itself): it triggers its action and follows the action's enabled state (and,
// where asked, its visibility), never its text.
QPushButton *NewActionButton(QWidget *parent, const QString &name, QAction *action, const QString &ownText,
                             bool followVisible = false);
// Gives each existing button its action's current text (after a language change).
void SetActionButtonTexts(std::initializer_list<std::pair<QPushButton *, QAction *>> buttons);

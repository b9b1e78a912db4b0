#pragma once
// A text pasted into a number box the three ways an operator pastes: Ctrl+V,
// Shift+Insert and the box's own context menu (its Paste entry, in the language
// the console runs in).
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

// How: "Ctrl+V", "Shift+Insert" or "menu Paste". False when the box's menu
// showed no Paste entry.
inline bool PasteInto(QLineEdit *box, const QString &text, const QString &how)
{
    QApplication::clipboard()->setText(text);
    if (how == QLatin1String("Ctrl+V")) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return true;
    }
    if (how == QLatin1String("Shift+Insert")) {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        return true;
    }
    const QPoint at = box->rect().center();
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &open);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0) == paste)
            chosen = a;
    if (chosen)
        chosen->trigger();
    menu->close();
    return chosen != nullptr;
}

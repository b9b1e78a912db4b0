#pragma once
// A text pasted into a number box the three ways an operator pastes: Ctrl+V,
// Shift+Insert and the box's own context menu (its Paste entry, in the language
// the console runs in); or dropped on the box's right end, as dragged from another
// program.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

// How: "Ctrl+V", "Shift+Insert", "menu Paste" or "dropped". False when the box's
// menu showed no Paste entry, or the box took no drag.
inline bool PasteInto(QLineEdit *box, const QString &text, const QString &how)
{
    if (how == QLatin1String("dropped")) {
        QMimeData dragged;
        dragged.setText(text);
        const QPointF at(box->width() - 2, box->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        return true;
    }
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

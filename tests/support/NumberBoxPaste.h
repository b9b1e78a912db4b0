#pragma once
// A text pasted into a number box the three ways an operator pastes: Ctrl+V,
// Shift+Insert and the box's own context menu (its Paste entry, in the language
// the console runs in); or dropped on the box's right end, as dragged from another
// program; or middle-clicked there from the system's selection (X11), where the
// platform has one (the selection is set to the text first).
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

// How: "Ctrl+V", "Shift+Insert", "menu Paste", "dropped" or "middle-clicked". False
// when the box's menu showed no Paste entry, the box took no drag, or the platform
// has no selection.
inline bool PasteInto(QLineEdit *box, const QString &text, const QString &how)
{
    if (how == QLatin1String("middle-clicked")) {
        QClipboard *clipboard = QApplication::clipboard();
        if (!clipboard->supportsSelection())
            return false;
        clipboard->setText(text, QClipboard::Selection);
        if (!QTest::qWaitFor([&] { return clipboard->text(QClipboard::Selection) == text; }))
            return false;
        QTest::mouseClick(box, Qt::MiddleButton, Qt::NoModifier, QPoint(box->width() - 2, box->height() / 2));
        return true;
    }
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

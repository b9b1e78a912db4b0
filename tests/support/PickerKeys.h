#pragma once
// Ctrl+Enter in a number box, as the operator presses it to open the box's picker.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// Presses Ctrl+Enter in the box: the class name of the modal dialog it opened (seen
// from inside the dialog's own loop and closed at once), or empty when none opened.
inline QString PickerOpenedBy(QLineEdit *box)
{
    QString opened;
    QTimer watch;
    watch.setInterval(0);
    int polls = 0;
    QObject::connect(&watch, &QTimer::timeout, box, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(d->metaObject()->className());
            d->reject();
            watch.stop();
        } else if (++polls > 100000) {
            watch.stop();
        }
    });
    watch.start();
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    watch.stop();
    return opened;
}

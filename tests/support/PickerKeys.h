#pragma once
// Ctrl+Enter in a number box, as the operator presses it to open the box's picker.
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QTest>

#include "WhenReady.h"

// Presses Ctrl+Enter in the box: the class name of the modal dialog it opened (seen
// from inside the dialog's own loop and closed at once), or empty when none opened.
// The picker reads its rows before its loop starts, the window's thread turning
// meanwhile: the step waits until the picker is the modal window, however long the
// read takes. The watch goes with this call, so a press that opened nothing leaves
// none armed for a later dialog.
inline QString PickerOpenedBy(QLineEdit *box)
{
    QString opened;
    QObject scope;
    TestSteps::WhenModal<QDialog>(&scope, [&opened](QDialog *d) {
        opened = QString::fromLatin1(d->metaObject()->className());
        d->reject();
    });
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    return opened;
}

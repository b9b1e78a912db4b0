#include "core/login/EndSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void EndConsoleBySignal(QWidget *main)
{
    // The modal windows give way, innermost first (a window that stays is left: its
    // loop ends with the application's).
    QList<QPointer<QWidget>> tried;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (tried.contains(modal) || tried.size() > 32)
            break;
        tried << modal;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // The main window's shutdown runs once the modal loops have returned.
    if (!main)
        return; // the login, cancelled above, ends the start
    QTimer::singleShot(0, qApp, [window = QPointer<QWidget>(main)] {
        if (window)
            window->close();
        QCoreApplication::quit();
    });
}

#include "core/login/EndSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// Closes the main window and ends the application from its own event loop: a
// worker's wait (a search on a quiet server) or a modal loop still running is
// given up to ten seconds to return first, since an application told to quit
// ends every nested loop at once and a wait that loops again would only spin.
void CloseWhenLoopsReturn(QPointer<QWidget> window, int tries)
{
    QTimer::singleShot(tries == 0 ? 0 : 50, qApp, [window, tries] {
        if (QThread::currentThread()->loopLevel() > 1 && tries < 200) {
            CloseWhenLoopsReturn(window, tries + 1);
            return;
        }
        if (window)
            window->close();
        QCoreApplication::quit();
    });
}

} // namespace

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
    CloseWhenLoopsReturn(main, 0);
}

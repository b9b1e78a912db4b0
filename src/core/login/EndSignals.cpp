#include "core/login/EndSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalFds[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;
int endSignal = 0;
TEndSignals *installed = nullptr;

void onEndSignal(int sig)
{
    // Only calls that are safe in a handler: a second signal ends at once.
    if (signalsSeen++ > 0) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    const unsigned char c = static_cast<unsigned char>(sig);
    (void)!::write(signalFds[0], &c, 1);
}

} // namespace

TEndSignals::TEndSignals(QObject *parent) : QObject(parent)
{
    auto *notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TEndSignals::OnSignal);
}

TEndSignals *TEndSignals::Install(QObject *parent)
{
    if (installed)
        return installed;
    if (signalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) != 0)
        return nullptr;
    installed = new TEndSignals(parent);
    connect(installed, &QObject::destroyed, [] { installed = nullptr; });
    struct sigaction sa = {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    return installed;
}

bool TEndSignals::Received()
{
    return endSignal != 0;
}

void TEndSignals::OnSignal()
{
    unsigned char c = 0;
    if (::read(signalFds[1], &c, 1) != 1)
        return;
    if (endSignal != 0)
        return;
    endSignal = c;
    emit endRequested(endSignal);
}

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

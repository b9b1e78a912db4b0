#include "foundation/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalFds[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;
int quitSignal = 0;
TQuitSignals *installed = nullptr;

void onQuitSignal(int sig)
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

TQuitSignals::TQuitSignals(QObject *parent) : QObject(parent)
{
    auto *notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TQuitSignals::OnSignal);
}

TQuitSignals *TQuitSignals::Install(QObject *parent)
{
    if (installed)
        return installed;
    if (signalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) != 0)
        return nullptr;
    installed = new TQuitSignals(parent);
    connect(installed, &QObject::destroyed, [] { installed = nullptr; });
    struct sigaction sa = {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    return installed;
}

bool TQuitSignals::Received()
{
    return quitSignal != 0;
}

void TQuitSignals::OnSignal()
{
    unsigned char c = 0;
    if (::read(signalFds[1], &c, 1) != 1 || quitSignal != 0)
        return;
    quitSignal = c;
    emit quitRequested(quitSignal);
}

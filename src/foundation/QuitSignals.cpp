#include "foundation/QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalFds[2] = {-1, -1};
std::atomic<bool> signalSeen{false}; // lock-free: safe in a handler
int quitSignal = 0;
TQuitSignals *installed = nullptr;

void onQuitSignal(int sig)
{
    // Only calls that are safe in a handler. The program is ending already: a further
    // signal (a session manager sends SIGTERM, then SIGHUP) leaves that end to finish.
    if (signalSeen.exchange(true))
        return;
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

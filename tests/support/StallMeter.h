#pragma once
// How long the window's thread stood still, told apart from how long the machine
// kept it waiting for a processor.
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

namespace {

// The longest time the event loop of this thread did not turn, as a timer every
// 10 ms measures it, less the time the thread waited for a
// processor meanwhile (the kernel's run-queue wait of the thread): a handler that
// waits on the server counts whole; the machine's other work, which keeps a ready
// thread waiting, does not.
class TThreadStallMeter
{
public:
    TThreadStallMeter()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Turn(); });
        FLastQueued = QueuedMs();
        FLast.start();
        FTimer.start();
    }
    qint64 LongestMs() const { return FLongest; }
    qint64 LongestWallMs() const { return FLongestWall; }
    // Ends the measure, with the turn under way now.
    void Stop()
    {
        Turn();
        FTimer.stop();
    }

private:
    // The thread's time in the run queue so far (ms): /proc's schedstat, its
    // second field in nanoseconds.
    static qint64 QueuedMs()
    {
        QFile f(QStringLiteral("/proc/thread-self/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readAll().split(' ').value(1).toLongLong() / 1000000;
    }
    void Turn()
    {
        const qint64 wall = FLast.restart();
        const qint64 queued = QueuedMs();
        FLongestWall = qMax(FLongestWall, wall);
        FLongest = qMax(FLongest, wall - (queued - FLastQueued));
        FLastQueued = queued;
    }

    QTimer FTimer;
    QElapsedTimer FLast;
    qint64 FLastQueued = 0;
    qint64 FLongest = 0, FLongestWall = 0;
};

// A window's thread that waits on a quiet server stands still for the whole wait,
// the statement's time-out the test sets (seconds); one that hands its reads to
// workers turns on after its own work. Half the time-out tells the two apart on
// any machine: far above a turn of the window's own work however loaded the
// machine is, far below a wait on the server. How short each turn is (the
// operator's 100 ms) is a speed figure: the tests print it beside the stall and
// the benches measure it; it is never asserted here.
inline qint64 ServerWaitBoundMs(int timeoutSeconds)
{
    return qint64(timeoutSeconds) * 1000 / 2;
}

} // namespace

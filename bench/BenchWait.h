// Waiting in a bench the way the console's own event loop runs.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

namespace Bench {

// Waits for `done` with every pass of the event loop right after the last, the
// condition checked each millisecond, as under the console's own loop.
// QTest::qWaitFor sleeps 10 ms between its passes, and each pass runs only a few of
// the tasks that the browser runtime queues on this thread; a page waiting for an
// answer from the console (its first drawing on a canvas, for one) then waits for
// that queue to drain a pass at a time, up to a second, which the console never does.
inline bool WaitFor(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer clock;
    clock.start();
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= ms)
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return done();
}

} // namespace Bench

#pragma once
// A step of a test that belongs to a moment the code under test brings (a modal
// window up, a picker with its rows, a request under way) runs at that moment: it
// is started by the state itself, checked while events are served in whatever loop
// runs then (the window's own), never after a guessed delay, which a loaded machine
// overtakes or outlasts.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace TestSteps {

// Runs `step` once, the first time `ready` holds; checked every few milliseconds while
// `context` (null: the application) lives. The bound only ends a wait for what never
// comes: past it the step does not run, and the test fails on what it missed.
inline void WhenReady(QObject *context, std::function<bool()> ready, std::function<void()> step, int boundMs = 60000)
{
    auto *poll = new QTimer(context ? context : QCoreApplication::instance());
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, since, boundMs, ready = std::move(ready), step = std::move(step)] {
                         const bool now = ready();
                         if (!now && since->elapsed() < boundMs)
                             return;
                         poll->stop();
                         poll->deleteLater();
                         // a copy: the step may run a loop of its own, in which the timer goes
                         if (const std::function<void()> run = step; now)
                             run();
                     });
    poll->start();
}

} // namespace TestSteps

namespace TestSteps {

// Waits until `done` holds (at most `ms`), the event loop running all the while; true
// when it held. Not QTest::qWaitFor: that pauses 10 ms after each pass of the loop,
// and the browser runtime does a page's load on this thread in many small tasks,
// each then waiting out the pause: a load of a few tens of ms took seconds.
template <typename Done> bool WaitUntil(Done done, int ms = 60000)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer since;
    since.start();
    bool met = false;
    QTimer ask; // asks `done` between the events, which wake the loop at once
    ask.setInterval(5);
    QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || since.hasExpired(ms))
            loop.quit();
    });
    ask.start();
    loop.exec();
    return met;
}

} // namespace TestSteps

namespace TestSteps {

// Runs `step` on the modal window of class T once it is the active modal widget, from
// inside its own loop. A picker reads its rows before its loop starts, and the window's
// thread turns during that read: a step started at once (or at a guessed moment) finds
// no picker yet, or the picker of a read not yet ended, and the picker's loop waits for
// ever. The watch belongs to `scope` (the window that opens the picker, say): gone with
// it, so a picker that never opened leaves no step armed for the next one.
template <class T> void WhenModal(QObject *scope, std::function<void(T *)> step)
{
    WhenReady(
        scope, [] { return qobject_cast<T *>(QApplication::activeModalWidget()) != nullptr; },
        [step = std::move(step)] {
            if (auto *shown = qobject_cast<T *>(QApplication::activeModalWidget()))
                step(shown);
        });
}

} // namespace TestSteps

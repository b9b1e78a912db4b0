#pragma once
// A wait inside a window (reads on workers, a workbook written beside it) serves
// the window's events, its close among them. While such a wait runs, the window is
// not deleted under it: a close hides the window at once, and the window is freed
// once the outermost wait of that window has returned and its callers have given
// the event loop back, whatever else was posted to it meanwhile. The wait learns that its window
// went (closed or destroyed) and gives up, and so does a wait whose console quits.
// A save's wait (Saving) is not given up: while it runs, the window refuses every
// close and says that it is saving (SaysSaving), never that edits are dropped.
//
//     TWindowWait hold(window);
//     hold.OnGone([&loop] { loop.quit(); });
//     while (!done && !hold.Gone())
//         if (!TWindowWait::Exec(loop)) break; // the console quits
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class TWindowWaitHold;

class TWindowWait
{
public:
    // Wait: a wait the window's close gives up; Saving: statements that store the
    // window's edits, which run to their end and keep the window until then.
    enum TKind { Wait, Saving };
    explicit TWindowWait(QWidget *window, TKind kind = Wait);
    ~TWindowWait();
    TWindowWait(const TWindowWait &) = delete;
    TWindowWait &operator=(const TWindowWait &) = delete;

    // The window was closed (its deletion waits for this wait) or destroyed.
    bool Gone() const;
    // `gone` runs (on this thread, once) when the window is closed or destroyed
    // while this wait holds it.
    void OnGone(std::function<void()> gone);
    // Runs `loop` until it is quit. False when the console quits: every event loop
    // of the thread was ended and none runs again, so the wait gives up at once.
    static bool Exec(QEventLoop &loop, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // The window (of `widget`) was closed while a wait held it, or the console
    // quits: the window goes once the wait has returned, and says nothing more
    // meanwhile (no box, no offer).
    static bool Closing(const QWidget *widget);
    // The window was closed while a wait held it: it goes once the wait has
    // returned, and counts as gone meanwhile (an opener makes a new one).
    static bool Closed(const QWidget *window);
    // A save of the window (of `widget`) is under way.
    static bool SaveUnderWay(const QWidget *widget);
    // The windows whose save is under way.
    static QList<QWidget *> SavingWindows();
    // Where a close of the window meets its save under way: the close is refused
    // and the window says so ("saving, close it once the save has ended"); true
    // when refused. False when no save of the window runs, or the console ends.
    static bool SaysSaving(QWidget *widget);
    // The console ends (its main window agreed, or a signal ended it; the
    // application's quit under way): the windows go without a question or a
    // refusal, and a save under way finishes before the console's loop returns.
    static void SetConsoleEnds(bool ends);
    static bool ConsoleEnds();

private:
    friend class TWindowWaitHold;
    QPointer<QWidget> FWindow;
    QPointer<TWindowWaitHold> FHold;
    QMetaObject::Connection FDestroyed;
    std::function<void()> FGone;
    bool FCalled = false;
    TKind FKind = Wait;
    void CallGone();
};

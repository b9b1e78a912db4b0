#include "core/progress/WindowWait.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QEvent>
#include <QList>
#include <QThread>
#include <QTimer>

#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"

namespace {
// The application's quit under way (its Quit event being handled, which closes
// every window first, and is given up when one of them refuses): a save's window
// lets those closes through, and its save finishes before the console's loop has
// returned. Watched only while a save waits.
class TQuitWatch : public QObject
{
public:
    static bool Quitting;
    static void Hold(bool on)
    {
        static int holds = 0;
        static TQuitWatch *watch = nullptr;
        QCoreApplication *app = QCoreApplication::instance();
        if (on && holds++ == 0 && app) {
            watch = new TQuitWatch;
            app->installEventFilter(watch);
        } else if (!on && --holds == 0) {
            delete watch;
            watch = nullptr;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            Quitting = true;
            // a quit given up (a window kept) leaves the next closes refused again
            QTimer::singleShot(0, [] { Quitting = false; });
        }
        return false;
    }
};
bool TQuitWatch::Quitting = false;
bool gConsoleEnds = false;

// No event loop runs on this thread: the code of the moment was called before the
// console's loop started or after it returned, or straight by a test.
bool NoLoopRuns()
{
    return QThread::currentThread()->loopLevel() == 0;
}

// Deletes `object` once the callers of the moment have given the event loop back.
// Inside a loop, Qt's deletion later does that (at the loop that was running, or
// one further out). With no loop running, Qt keeps a deletion asked inside an
// event's delivery (a key or a click sent straight, a window's close) for a loop
// that never comes: every loop started afterwards runs deeper than where it was
// asked. Such a deletion is carried out by the first loop that runs, as one asked
// outside every loop and every event is.
void DeleteOnceLoopTurns(QObject *object)
{
    if (!NoLoopRuns()) {
        object->deleteLater();
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [object = QPointer<QObject>(object)] { delete object.data(); });
}
} // namespace

// Held by the window while waits run inside it: the deletion its close posted is
// kept back until the last of them has ended.
class TWindowWaitHold : public QObject
{
public:
    explicit TWindowWaitHold(QWidget *window) : QObject(window), FWindow(window) { window->installEventFilter(this); }
    static TWindowWaitHold *Of(const QWidget *window)
    {
        for (QObject *child : window->children())
            if (auto *hold = dynamic_cast<TWindowWaitHold *>(child))
                return hold;
        return nullptr;
    }

    QList<TWindowWait *> Waits;
    bool Held = false; // a deletion kept back: the hold frees the window
    bool Closed = false; // the window was closed while a wait held it: it goes

    // The last wait ended: a window whose deletion was kept back is freed (Free).
    void Release(TWindowWait *wait)
    {
        Waits.removeAll(wait);
        if (!Waits.isEmpty() || !Held || !FWindow)
            return;
        Held = false;
        Free(FWindow);
    }

    bool Saving() const
    {
        for (const TWindowWait *w : Waits)
            if (w->FKind == TWindowWait::Saving)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every close (its button, Close, all windows closed at once) is refused while
        // the window's save runs: nothing asks about the edits being stored.
        if (watched == FWindow && event->type() == QEvent::Close && TWindowWait::SaysSaving(FWindow)) {
            event->ignore();
            return true;
        }
        // Esc of a dialog rejects it without a close event of its own: refused alike.
        if (watched == FWindow && event->type() == QEvent::KeyPress && qobject_cast<QDialog *>(FWindow)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && TWindowWait::SaysSaving(FWindow))
            return true;
        if (watched == FWindow && event->type() == QEvent::Close && NoLoopRuns() && !Waits.isEmpty()
            && FWindow->testAttribute(Qt::WA_DeleteOnClose))
            DeliverDeletionOfClose(FWindow);
        if (watched != FWindow || event->type() != QEvent::DeferredDelete || Waits.isEmpty())
            return false;
        Held = true;
        Closed = true;
        FWindow->hide(); // deleted without a close: it goes from the screen all the same
        const QList<TWindowWait *> waits = Waits;
        for (TWindowWait *w : waits)
            if (Waits.contains(w))
                w->CallGone();
        return true;
    }

private:
    QPointer<QWidget> FWindow;

    // The window's deletion, asked for once more, would be dropped by Qt whenever
    // the window has other events posted (a deletion already asked for, and kept
    // back, counts as still pending): the window would stay, hidden, for good. It
    // is freed instead by an object of its own that is deleted once the wait's
    // callers have given the event loop back (DeleteOnceLoopTurns: inside a loop,
    // never inside one they start afterwards), and it is nobody else's. A wait
    // begun on the window meanwhile frees it when it ends.
    static void Free(QWidget *window)
    {
        class TFreer : public QObject
        {
        public:
            explicit TFreer(QWidget *window) : FWindow(window) { }
            ~TFreer() override
            {
                if (!FWindow)
                    return;
                if (TWindowWaitHold *hold = Of(FWindow); hold && !hold->Waits.isEmpty()) {
                    hold->Held = true;
                    return;
                }
                delete FWindow.data();
            }

        private:
            QPointer<QWidget> FWindow;
        };
        DeleteOnceLoopTurns(new TFreer(window));
    }

    // The window, closed while no loop runs, is to go (Qt takes its WA_DeleteOnClose
    // as it asks for the deletion): that deletion is handed to the window at the
    // first loop's turn, where this hold keeps it back while a wait holds the window
    // and frees it once the last has ended.
    static void DeliverDeletionOfClose(QWidget *window)
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [window = QPointer<QWidget>(window)] {
            if (!window || !window->isHidden() || window->testAttribute(Qt::WA_DeleteOnClose))
                return; // refused, or opened again
            QDeferredDeleteEvent deletion;
            QCoreApplication::sendEvent(window, &deletion);
        });
    }
};

TWindowWait::TWindowWait(QWidget *window, TKind kind) : FWindow(window), FKind(kind)
{
    if (kind == Saving)
        TQuitWatch::Hold(true);
    if (!window)
        return;
    FHold = TWindowWaitHold::Of(window);
    if (!FHold)
        FHold = new TWindowWaitHold(window);
    FHold->Waits << this;
    FDestroyed = QObject::connect(window, &QObject::destroyed, [this] { CallGone(); });
}

TWindowWait::~TWindowWait()
{
    if (FKind == Saving)
        TQuitWatch::Hold(false);
    QObject::disconnect(FDestroyed);
    if (FHold)
        FHold->Release(this);
}

bool TWindowWait::Gone() const
{
    return !FWindow || (FHold && FHold->Closed);
}

void TWindowWait::OnGone(std::function<void()> gone)
{
    FGone = std::move(gone);
    if (Gone())
        CallGone();
}

void TWindowWait::CallGone()
{
    if (FCalled || !FGone)
        return;
    FCalled = true;
    FGone();
}

namespace {
// A wait found the console quitting (no event loop runs any more); cleared by the
// next wait whose loop runs again (a test's next application loop).
bool gQuitting = false;
} // namespace

bool TWindowWait::Closed(const QWidget *window)
{
    const TWindowWaitHold *hold = window ? TWindowWaitHold::Of(window) : nullptr;
    return hold && hold->Closed;
}

bool TWindowWait::Closing(const QWidget *widget)
{
    return gQuitting || Closed(widget ? widget->window() : nullptr);
}

bool TWindowWait::Exec(QEventLoop &loop, QEventLoop::ProcessEventsFlags flags)
{
    // A loop started after the application was told to quit returns -1 at once.
    gQuitting = loop.exec(flags) == -1;
    return !gQuitting;
}

bool TWindowWait::SaveUnderWay(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    const TWindowWaitHold *hold = window ? TWindowWaitHold::Of(window) : nullptr;
    return hold && hold->Saving();
}

QList<QWidget *> TWindowWait::SavingWindows()
{
    QList<QWidget *> saving;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (SaveUnderWay(w))
            saving << w;
    return saving;
}

void TWindowWait::SetConsoleEnds(bool ends)
{
    gConsoleEnds = ends;
}

bool TWindowWait::ConsoleEnds()
{
    return gConsoleEnds || TQuitWatch::Quitting;
}

bool TWindowWait::SaysSaving(QWidget *widget)
{
    if (!SaveUnderWay(widget) || ConsoleEnds())
        return false;
    QWidget *window = widget->window();
    ShowMsgDlg(window, KitAppTitle(), siText(QStringLiteral("TWindowWait"), QStringLiteral("strSavingClose")),
               siText(QStringLiteral("TWindowWait"), QStringLiteral("strSavingCaption")), QString(), mkInformation);
    return true;
}

#include "core/progress/WindowWait.h"

#include <QEvent>
#include <QList>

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
    bool Held = false; // a deletion kept back, to be asked for again
    bool Closed = false; // the window was closed while a wait held it: it goes

    // The last wait ended: the deletion kept back is asked for again from the
    // event loop, so that it runs once the wait's callers have returned.
    void Release(TWindowWait *wait)
    {
        Waits.removeAll(wait);
        if (!Waits.isEmpty() || !Held || !FWindow)
            return;
        Held = false;
        QMetaObject::invokeMethod(
            FWindow, [w = FWindow] { w->deleteLater(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != FWindow || event->type() != QEvent::DeferredDelete || Waits.isEmpty())
            return false;
        Held = true;
        Closed = true;
        const QList<TWindowWait *> waits = Waits;
        for (TWindowWait *w : waits)
            if (Waits.contains(w))
                w->CallGone();
        return true;
    }

private:
    QPointer<QWidget> FWindow;
};

TWindowWait::TWindowWait(QWidget *window) : FWindow(window)
{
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

bool TWindowWait::Closing(const QWidget *widget)
{
    if (gQuitting)
        return true;
    const QWidget *window = widget ? widget->window() : nullptr;
    const TWindowWaitHold *hold = window ? TWindowWaitHold::Of(window) : nullptr;
    return hold && hold->Closed;
}

bool TWindowWait::Exec(QEventLoop &loop, QEventLoop::ProcessEventsFlags flags)
{
    // A loop started after the application was told to quit returns -1 at once.
    gQuitting = loop.exec(flags) == -1;
    return !gQuitting;
}

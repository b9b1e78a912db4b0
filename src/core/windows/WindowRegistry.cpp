#include "core/windows/WindowRegistry.h"

#include <QApplication>
#include <QTimer>

#include "core/progress/WindowWait.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// After a window is freed, the allocator's free pages go back to the system (a
// while later, once for windows closed together): glibc keeps the pages a window
// freed inside its heaps, so a console that opens and closes windows for weeks
// would keep the most it ever held.
constexpr int kTrimDelayMs = 500;

void ReturnFreedMemorySoon()
{
#ifdef __GLIBC__
    static bool pending = false;
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    QTimer::singleShot(kTrimDelayMs, QCoreApplication::instance(), [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

} // namespace

QHash<QString, QPointer<QWidget>> &TWindowRegistry::Entries()
{
    static QHash<QString, QPointer<QWidget>> entries;
    return entries;
}

QWidget *TWindowRegistry::Find(const QString &key)
{
    auto &e = Entries();
    auto it = e.find(key);
    if (it == e.end())
        return nullptr;
    // A window closed while it waits is gone for its openers, though it is freed
    // only once its wait has returned.
    if (it.value().isNull() || TWindowWait::Closed(it.value())) {
        e.erase(it);
        return nullptr;
    }
    return it.value().data();
}

void TWindowRegistry::Register(const QString &key, QWidget *window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    Entries().insert(key, window);
    QObject::connect(window, &QObject::destroyed, window, [key, window] {
        auto &e = Entries();
        auto it = e.find(key);
        // Only this window's entry: a newer window of the same key stays.
        if (it != e.end() && (it.value().isNull() || it.value().data() == window))
            e.erase(it);
        ReturnFreedMemorySoon();
    });
}

QWidget *TWindowRegistry::CloseForReplace(const QString &key, const QString &windowClass)
{
    QList<QPointer<QWidget>> open;
    if (QWidget *w = Find(key))
        open << w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && windowClass == QLatin1String(w->metaObject()->className()) && !open.contains(w))
            open << w;
    for (const QPointer<QWidget> &w : open) {
        if (!w)
            continue;
        if (!w->close() && w) {
            BringToFront(w);
            return w;
        }
    }
    return nullptr;
}

void TWindowRegistry::BringToFront(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    if (!window->isVisible())
        return; // not shown yet: the opener shows it
    window->raise();
    window->activateWindow();
}

void TWindowRegistry::Show(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

QStringList TWindowRegistry::Keys()
{
    QStringList keys;
    for (auto it = Entries().cbegin(); it != Entries().cend(); ++it)
        if (!it.value().isNull())
            keys << it.key();
    keys.sort();
    return keys;
}

int TWindowRegistry::Count()
{
    return int(Keys().size());
}

void TWindowRegistry::CloseAllForTest()
{
    const auto entries = Entries();
    for (const auto &w : entries)
        if (w)
            w->close();
}

int TWindowRegistry::ExecAndFree(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // QDialog::exec deletes a dialog that carries WA_DeleteOnClose once its loop ends.
    dialog->setAttribute(Qt::WA_DeleteOnClose, true);
    return dialog->exec();
}

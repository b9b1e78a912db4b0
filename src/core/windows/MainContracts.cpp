/*
 * Keeps the window-class registry and the close hooks in function-local statics, runs a window's
 * opening as one data-module operation, and finds the main window.
 */
#include "core/windows/MainContracts.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include "core/db/untDM.h"

namespace {

QHash<QString, TWindowClassHooks> &registry()
{
    // Built on first use, so registering functions may run before any other static of this file is
    // initialised.
    static QHash<QString, TWindowClassHooks> r;
    return r;
}

} // namespace

void TMainOpeners::Register(const QString &windowClass, TWindowClassHooks hooks)
{
    // Registering a class again replaces its hooks.
    registry().insert(windowClass, std::move(hooks));
}

void TMainOpeners::UnregisterForTest(const QString &windowClass) { registry().remove(windowClass); }

bool TMainOpeners::IsRegistered(const QString &windowClass) { return registry().contains(windowClass); }

QStringList TMainOpeners::Classes()
{
    QStringList out = registry().keys();
    // Sorted because the hash gives its keys in no fixed order.
    out.sort();
    return out;
}

const TWindowClassHooks *TMainOpeners::Hooks(const QString &windowClass)
{
    auto it = registry().constFind(windowClass);
    // The pointer points into the hash and stays valid only while the registry is not changed.
    return it == registry().constEnd() ? nullptr : &it.value();
}

void TMainOpeners::Apply(const TWindowClassHooks &hooks, QWidget *w, const TOpenArgs &args)
{
    if (w && hooks.Apply)
        hooks.Apply(w, args);
}

void TMainOpeners::Opening(QWidget *owner, const std::function<void()> &open)
{
    // Without a data module the window opens directly, with no grouped error box.
    if (!DM) {
        open();
        return;
    }
    DM->RunAsOneOperation(owner, open, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

namespace {
QList<TMainOpeners::TCloseHook> &closeHooks()
{
    static QList<TMainOpeners::TCloseHook> hooks;
    return hooks;
}
} // namespace

void TMainOpeners::AddMainCloseHook(TCloseHook hook)
{
    // Empty hooks are dropped; the others run in the order they were added.
    if (hook)
        closeHooks().append(std::move(hook));
}

void TMainOpeners::RunMainCloseHooks(QWidget *owner)
{
    for (const TCloseHook &hook : closeHooks())
        hook(owner);
}

IMainWindow *FindMainWindow(const QWidget *from)
{
    // The owner chain is searched before the top-level windows; const_cast only lets dynamic_cast
    // reach the non-const interface.
    for (const QWidget *w = from; w; w = w->parentWidget())
        if (auto *main = dynamic_cast<IMainWindow *>(const_cast<QWidget *>(w)))
            return main;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = dynamic_cast<IMainWindow *>(w))
            return main;
    return nullptr;
}

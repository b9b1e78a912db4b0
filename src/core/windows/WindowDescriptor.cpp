/*
 * Keeps every window descriptor in one static store that is created on the first call to Store().
 * Register replaces a descriptor that has the same non-empty action, or else appends it. It then
 * bumps the generation and hands a window class that has a Create hook to TMainOpeners. Find is a
 * linear search by action.
 */
#include "core/windows/WindowDescriptor.h"

namespace {

struct TDescriptorStore
{
    QList<TWindowDescriptor> List;
    int Generation = 0;
};

TDescriptorStore &Store()
{
    static TDescriptorStore store;
    return store;
}

} // namespace

void TWindowDescriptors::Register(const TWindowDescriptor &descriptor)
{
    TDescriptorStore &s = Store();
    const QString action = QString::fromLatin1(descriptor.Action);
    bool replaced = false;
    // A descriptor with an empty action never replaces another, so several such descriptors can
    // sit side by side.
    if (!action.isEmpty())
        for (TWindowDescriptor &d : s.List)
            if (action == QLatin1String(d.Action)) {
                d = descriptor;
                replaced = true;
                break;
            }
    if (!replaced)
        s.List.append(descriptor);
    // This runs on a replacement too, so a list built from All() sees that it is out of date.
    ++s.Generation;
    if (*descriptor.WindowClass && descriptor.Hooks.Create)
        TMainOpeners::Register(QString::fromLatin1(descriptor.WindowClass), descriptor.Hooks);
}

const QList<TWindowDescriptor> &TWindowDescriptors::All()
{
    return Store().List;
}

const TWindowDescriptor *TWindowDescriptors::Find(const QString &action)
{
    for (const TWindowDescriptor &d : Store().List)
        if (action == QLatin1String(d.Action))
            return &d;
    return nullptr;
}

int TWindowDescriptors::Generation()
{
    return Store().Generation;
}

void RegisterWindow(TWindowDescriptor descriptor, TWindowClassHooks hooks)
{
    // Hooks passed here override the descriptor's own hooks only when they carry a Create factory.
    if (hooks.Create)
        descriptor.Hooks = std::move(hooks);
    TWindowDescriptors::Register(descriptor);
}

/*
 * Console and native handlers sit in hashes keyed by key or name, beside lists of
 * first-registration order; lookups call the handler synchronously.
 */
#include "mapview/PageMessageTable.h"

void TPageMessageTable::AddConsole(const QString &key, TConsoleHandler handler)
{
    // A repeated key keeps its first position and never appears twice in the order list.
    if (!FConsole.contains(key))
        FConsoleOrder << key;
    FConsole.insert(key, std::move(handler));
}

void TPageMessageTable::AddNative(const QString &name, TNativeHandler handler)
{
    if (!FNative.contains(name))
        FNativeOrder << name;
    FNative.insert(name, std::move(handler));
}

bool TPageMessageTable::Console(const QString &key, const QString &value) const
{
    const auto it = FConsole.constFind(key);
    // An empty handler counts as absent rather than being called.
    if (it == FConsole.cend() || !it.value())
        return false;
    it.value()(value);
    return true;
}

bool TPageMessageTable::Native(const QString &name, const QVariantList &args) const
{
    const auto it = FNative.constFind(name);
    if (it == FNative.cend() || !it.value())
        return false;
    it.value()(args);
    return true;
}

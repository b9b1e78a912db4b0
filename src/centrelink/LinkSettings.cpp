/*
 * Holds one process-wide link settings value behind a mutex. The byte order is mirrored in an
 * atomic, so LinkServerBigEndian reads it from any thread without locking or copying the whole
 * value.
 */
#include "centrelink/LinkSettings.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {
QMutex g_lock;
std::atomic<bool> g_bigEndian{false};
TLinkSettings &Held()
{
    static TLinkSettings settings;
    return settings;
}
} // namespace

void SetLinkSettings(const TLinkSettings &settings)
{
    QMutexLocker lock(&g_lock);
    Held() = settings;
    g_bigEndian.store(settings.ServerBigEndian);
}

TLinkSettings CurrentLinkSettings()
{
    QMutexLocker lock(&g_lock);
    return Held();
}

bool LinkServerBigEndian() { return g_bigEndian.load(); }

TUpDnTexts TUpDnTexts::Current() { return CurrentLinkSettings().Texts; }

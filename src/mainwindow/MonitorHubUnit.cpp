/*
 * Runs the monitoring cycle from the user-interface thread. A timer calls StartCycle, which packs
 * the link endpoint, a snapshot of the live state set and the current texts into a job for
 * TMonitorThread. The worker's queued signals come back through the constructor's lambdas and
 * ApplyResult, which merges the decoded snapshot into the set, swaps the shared image and
 * refreshes the views in RefreshViews' fixed order. Single views sit in an array indexed by kind;
 * intersection monitors sit in a list of number and QPointer pairs that drops a window when it is
 * destroyed. FClosed stops new cycles and refreshes, and Shutdown ends the worker thread.
 */
#include "mainwindow/MonitorHubUnit.h"

#include "centrelink/ExchangeLogUnit.h"

#include <QTimer>
#include <QWidget>

#include "core/windows/InAppMessage.h"
#include "core/db/untDM.h"

namespace {

// The image shown before the first reply arrives is zero-filled, so Image() is never null and
// views read zeros instead of garbage.
TStateImageRef ZeroImage()
{
    auto image = std::make_shared<TST_VESK_STATE>();
    std::memset(static_cast<void *>(image.get()), 0, sizeof(TST_VESK_STATE));
    return image;
}

} // namespace

// The timer gets a 500 ms interval and its slot here, but the constructor does not start it.
TMonitorHub::TMonitorHub(TLC_INFO_SET *set, QObject *parent) : QObject(parent), FSet(set), FImage(ZeroImage())
{
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("ttRCTimer"));
    FTimer->setInterval(500);
    connect(FTimer, &QTimer::timeout, this, &TMonitorHub::StartCycle);
    FThread = new TMonitorThread(this);
    // Start emits begin directly, so FBusy is already true when Start returns. It clears only on
    // idle, which comes after cycleFinished, so FBusy stays true while ApplyResult runs.
    connect(FThread, &TMonitorThread::begin, this, [this] { FBusy = true; });
    connect(FThread, &TMonitorThread::logLine, this, &TMonitorHub::logLine);
    // The worker sends the glyphs as three ints across threads; they are put back together here.
    connect(FThread, &TMonitorThread::glyphsChanged, this, [this](int c, int q, int r) {
        TMonitorGlyphs g;
        g.Connection = c;
        g.Request = q;
        g.Receive = r;
        SetGlyphs(g);
    });
    connect(FThread, &TMonitorThread::cycleFinished, this, &TMonitorHub::ApplyResult);
    connect(FThread, &TMonitorThread::idle, this, [this] {
        FBusy = false;
        emit idle();
    });
}

// Safe to call after an explicit Shutdown: the thread step is skipped once IsShutDown is true.
TMonitorHub::~TMonitorHub() { Shutdown(); }

// ---------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------

void TMonitorHub::RegisterMonitorView(TMonitorViewKind kind, IMonitorView *view)
{
    // Kinds out of range are ignored. A second registration under the same kind replaces the first
    // view.
    if (kind >= 0 && kind < mvkCount)
        FViews[kind] = view;
}

void TMonitorHub::UnregisterMonitorView(TMonitorViewKind kind, IMonitorView *view)
{
    // The slot is cleared only if it still holds this very view, so a late unregister cannot drop
    // a newer view of the same kind.
    if (kind >= 0 && kind < mvkCount && FViews[kind] == view)
        FViews[kind] = nullptr;
}

IMonitorView *TMonitorHub::MonitorView(TMonitorViewKind kind) const
{
    return kind >= 0 && kind < mvkCount ? FViews[kind] : nullptr;
}

void TMonitorHub::AddLcMonitor(int lcNo, QWidget *window)
{
    // An existing number takes the new window in place and keeps its position in opening order.
    for (auto &e : FLcMonitors)
        if (e.first == lcNo) {
            e.second = window;
            return;
        }
    FLcMonitors.append({lcNo, QPointer<QWidget>(window)});
    if (window)
        connect(window, &QObject::destroyed, this, [this, lcNo, window]() {
            // The QPointer may already read null when destroyed fires, so an entry matches either
            // by a null pointer or by the same window.
            for (int i = 0; i < FLcMonitors.size(); ++i)
                if (FLcMonitors[i].first == lcNo && (!FLcMonitors[i].second || FLcMonitors[i].second == window)) {
                    FLcMonitors.removeAt(i);
                    break;
                }
        });
}

void TMonitorHub::RemoveLcMonitor(int lcNo)
{
    for (int i = 0; i < FLcMonitors.size(); ++i)
        if (FLcMonitors[i].first == lcNo) {
            FLcMonitors.removeAt(i);
            return;
        }
}

// Returns null both for an unknown number and for a window that has already been destroyed.
QWidget *TMonitorHub::LcMonitor(int lcNo) const
{
    for (const auto &e : FLcMonitors)
        if (e.first == lcNo)
            return e.second.data();
    return nullptr;
}

QStringList TMonitorHub::LcMonitorList() const
{
    QStringList out;
    for (const auto &e : FLcMonitors)
        out << QStringLiteral("%1=%2").arg(e.first).arg(reinterpret_cast<quintptr>(e.second.data()));
    return out;
}

void TMonitorHub::ClearViews()
{
    for (auto &v : FViews)
        v = nullptr;
    // Open intersection monitors no longer report their end to the hub.
    for (const auto &e : std::as_const(FLcMonitors))
        if (e.second)
            disconnect(e.second.data(), nullptr, this, nullptr);
    FLcMonitors.clear();
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

void TMonitorHub::ReplaceImage(const TST_VESK_STATE &image, const TTimeVal &time)
{
    // Each image gets a new shared copy; the previous one is freed only when its last holder lets
    // it go.
    FImage = std::make_shared<const TST_VESK_STATE>(image);
    FPacketTime = time;
}

// The refresh shares the image pointer rather than copying the state. AllLcsChanged is forced on
// when monitored is false, so after a failure every intersection is redrawn even if FChangedLcs is
// empty.
TMonitorRefresh TMonitorHub::MakeRefresh(bool monitored) const
{
    TMonitorRefresh r;
    r.Image = FImage;
    r.LcInfoSet = FSet;
    r.PacketSeconds = FPacketTime.tv_sec;
    r.PacketMicroseconds = FPacketTime.tv_usec;
    r.PacketDateTime = RcPacketTimeToDateTime(FPacketTime.tv_sec);
    r.Monitored = monitored;
    // RefreshLcMonitors clears this flag after the intersection monitors ran. So in RefreshViews,
    // steps 4 to 8 see it as false whenever at least one intersection monitor is open.
    r.RefreshMovements = TInAppMessageHolder::instance()->Flags().REFRESH_MVMT_TCDV_M;
    r.ChangedLcNos = FChangedLcs;
    r.AllLcsChanged = FAllLcsChanged || !monitored;
    return r;
}

void TMonitorHub::SetGlyphs(const TMonitorGlyphs &glyphs)
{
    FGlyphs = glyphs;
    emit glyphsChanged(glyphs);
}

// ---------------------------------------------------------------------------
// The cycle
// ---------------------------------------------------------------------------

void TMonitorHub::StartCycle()
{
    // A tick that comes while a cycle runs is dropped, not queued.
    if (FClosed || FThread->Busy() || !DM)
        return;
    auto job = std::make_shared<TMonitorJob>();
    job->Endpoint = DefaultMntrEndpoint(); // host, monitoring port and time-outs of the link settings
    job->Endpoint.closePause = 100;
    // TakeSnapshot writes into the previous cycle's storage. That storage is moved into the job,
    // and ApplyResult later hands the result's snapshot back as the spare.
    FSet->TakeSnapshot(FSpareSnapshot);
    job->Snapshot = std::move(FSpareSnapshot);
    FSpareSnapshot = TLcStateSnapshot();
    job->Texts = TMonitorTexts::FromLanguage();
    job->DumpPackets = DM->G_ADMIN_MODE;
    FThread->Start(std::move(job));
}

void TMonitorHub::ApplyResult(const std::shared_ptr<TMonitorCycleResult> &result)
{
    if (!result)
        return;
    SetGlyphs(result->Glyphs);
    // The normal monitoring period. A failed connect switches to the retry period for the next
    // wait.
    int interval = DM ? DM->G_RC_MNTR_PERIOD : FTimer->interval();
    switch (result->Outcome) {
    case moImage:
        // The set is applied only when it was not reloaded while the cycle ran.
        FChangedLcs.clear();
        // A reload during the cycle (between Pause and Resume) changes the generation. In that
        // case the stale snapshot is discarded and every intersection is marked changed.
        if (result->Snapshot.generation == FSet->Generation()) {
            FSet->ApplySnapshot(result->Snapshot, &FChangedLcs);
            FAllLcsChanged = false;
        } else {
            FAllLcsChanged = true;
        }
        FSpareSnapshot = std::move(result->Snapshot);
        // Without an image the previous one stays and only the packet time moves on.
        if (result->Image)
            ReplaceImage(*result->Image, result->PacketTime);
        else
            FPacketTime = result->PacketTime;
        FCountersChanged = !(FCounters == result->Counters);
        FCounters = result->Counters;
        break;
    case moExchangeFailed:
        // Both failures reset the set with InitLC, so views show every intersection as
        // unmonitored.
        FSet->InitLC();
        FChangedLcs.clear();
        FAllLcsChanged = true;
        break;
    case moConnectFailed:
        if (DM)
            interval = DM->G_RC_MNTR_RETRYPERIOD;
        FSet->InitLC();
        FChangedLcs.clear();
        FAllLcsChanged = true;
        break;
    case moTerminated:
        // A terminated cycle changes neither the timer nor the views.
        return;
    }
    // Only a changed period restarts the timer; otherwise cycles keep their rhythm.
    if (FTimer->interval() != interval)
        FTimer->setInterval(interval);
    // A closed hub still adopts the new period but refreshes nothing.
    if (FClosed)
        return;
    RefreshViews(result->Outcome == moImage);
}

void TMonitorHub::RefreshViews(bool monitored)
{
    // 1. The request glyph blinks once per image.
    if (monitored) {
        TMonitorGlyphs g = FGlyphs;
        // Toggles between the two request states, so consecutive images alternate the glyph.
        g.Request = g.Request == TMonitorGlyphs::ReqIdle ? TMonitorGlyphs::ReqToggled : TMonitorGlyphs::ReqIdle;
        SetGlyphs(g);
    }
    // 2. The main window's counters, group grid and markers.
    emit stateShown(monitored);
    // 3. The open intersection monitors.
    RefreshLcMonitors(monitored);
    // 4 to 8. Group monitor, current events, whole system, state list, VIP panel.
    const TMonitorRefresh refresh = MakeRefresh(monitored);
    for (int k = 0; k < mvkCount; ++k) {
        IMonitorView *v = FViews[k];
        if (v && v->WantsRefresh())
            v->RefreshFromImage(refresh);
    }
    emit monitorRefreshed(monitored);
}

void TMonitorHub::RefreshLcMonitors(bool monitored)
{
    // With no monitor open the function returns early, and the movement-refresh flag stays set for
    // the later views.
    if (FLcMonitors.isEmpty())
        return;
    const TMonitorRefresh refresh = MakeRefresh(monitored);
    // A monitor may close itself while it refreshes: the list is walked as it stood.
    const QList<QPair<int, QPointer<QWidget>>> list = FLcMonitors;
    for (const auto &e : list)
        if (auto *v = dynamic_cast<IMonitorView *>(e.second.data()))
            v->RefreshFromImage(refresh);
    TInAppMessageHolder::instance()->Flags().REFRESH_MVMT_TCDV_M = false;
}

// ---------------------------------------------------------------------------
// Pausing and ending
// ---------------------------------------------------------------------------

bool TMonitorHub::Pause()
{
    // Returning the previous state lets nested pauses restore correctly. A Pause on a stopped
    // timer returns false, so its Resume(false) leaves the timer stopped.
    const bool wasActive = FTimer->isActive();
    FTimer->stop();
    return wasActive;
}

void TMonitorHub::Resume(bool wasActive)
{
    if (wasActive && !FClosed)
        FTimer->start();
}

void TMonitorHub::RestartAfterSettingsChange(int period)
{
    FTimer->stop();
    // Waits for any running cycle before closing, so the set is reset only after that cycle's
    // result has been applied.
    FThread->CloseConnection(TMonitorTexts::FromLanguage(), DM && DM->G_ADMIN_MODE);
    FSet->InitLC();
    FChangedLcs.clear();
    FAllLcsChanged = true;
    RefreshViews(false);
    TMonitorGlyphs g = FGlyphs;
    g.Request = TMonitorGlyphs::ReqIdle;
    g.Receive = TMonitorGlyphs::RcvIdle;
    SetGlyphs(g);
    FTimer->setInterval(period);
    if (!FClosed)
        FTimer->start();
}

void TMonitorHub::Shutdown()
{
    // FClosed is set first because the thread's shutdown waits in a local event loop. A result
    // delivered during that wait then skips the refresh, and a tick does not start a new cycle.
    FClosed = true;
    FTimer->stop();
    if (!FThread->IsShutDown())
        FThread->Shutdown(TMonitorTexts::FromLanguage(), DM && DM->G_ADMIN_MODE);
}

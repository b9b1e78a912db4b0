/*
 * Carries the worker side of the monitoring link. TMonitorTexts gathers log captions in the
 * current language, so the worker needs no language lookup. TMonitorCycle runs one connect,
 * request, receive and decode exchange over a kept TCP client and reports log lines and glyphs
 * through IMonitorCycleSink. TMonitorWorker lives on the RCThread thread, owns the cycle and turns
 * sink calls into signals. TMonitorThread owns that thread and the worker, forwards their signals
 * by queued connections and lets only one cycle run at a time. Closing and shutdown are blocking
 * queued calls, made only after a local event loop has waited out the running cycle.
 */
#include "mainwindow/MonitorThreadUnit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>

#include <cstring>

#include "centrelink/CommLogFormat.h"
#include "core/texts/siLang.h"

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

QString TMonitorTexts::HeadSizeLine(int requested, int received)
{
    return QStringLiteral("%1, REQ len : %2, RCV len : %3").arg(RxHeadSizeError()).arg(requested).arg(received);
}

QString TMonitorTexts::UnrequestedLine(qint64 bytes)
{
    return QStringLiteral("RX MONITOR UNREQUESTED DATA Error, RCV len : %1").arg(bytes);
}

// The DataErr template is filled in this order: announced size, bytes actually read, expected
// image size.
QString TMonitorTexts::DataErrLine(qint64 dsize, int received) const
{
    return CommLog::FormatC(DataErr, {QString::number(dsize), QString::number(received),
                                      QString::number(RC_STATE_IMAGE_SIZE)});
}

TMonitorTexts TMonitorTexts::FromLanguage()
{
    // Captions are looked up under the main window's text section each time a job is built, so a
    // language change applies from the next cycle.
    const QString t = QStringLiteral("TfrmMain");
    TMonitorTexts x;
    x.ConnectOk = siText(t, QStringLiteral("IDS_11"));
    x.DisconnectErr = siText(t, QStringLiteral("IDS_12"));
    x.RequestErr = siText(t, QStringLiteral("IDS_14"));
    x.Request = siText(t, QStringLiteral("IDS_15"));
    x.HeaderErr = siText(t, QStringLiteral("IDS_16"));
    x.Header = siText(t, QStringLiteral("IDS_17"));
    x.OpcodeErr = siText(t, QStringLiteral("IDS_18"));
    x.DataLenErr = siText(t, QStringLiteral("IDS_19"));
    x.DataErr = siText(t, QStringLiteral("IDS_20"));
    x.ConnectFail = siText(t, QStringLiteral("IDS_21"));
    return x;
}

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------

void CountLcStates(const TLcStateSnapshot &snapshot, TMonitorCounters *c)
{
    c->Clear();
    for (const TLcDecodeEntry &e : snapshot.entries) {
        // An entry with a main intersection number is virtual. It counts as live when in use but
        // never as unused, and it never reaches the state counters.
        const bool isVirtual = e.mainLcNo > 0;
        if (!e.is_use && !isVirtual)
            ++c->UnusedLC;
        if (e.is_use)
            ++c->LiveLC;
        // Only monitored, non-virtual entries of type 1 or 2 are counted further.
        if (!e.st.mntr_ok || isVirtual || (e.lc_type != 1 && e.lc_type != 2))
            continue;
        const int status = e.st.opr_stat;
        // States are 0 to 12; anything else is not defined and never counted.
        if (status < 0 || status >= MNTR_COUNTER_SLOTS)
            continue;
        ++c->OprStateStt[status];
        // State 0 counts only in OprStateStt[0]; its mode and flags are ignored.
        if (status == 0)
            continue;
        if (e.st.oprMode >= 0 && e.st.oprMode < MNTR_COUNTER_SLOTS)
            ++c->OprModeStt[e.st.oprMode];
        if (e.st.lightsOut)
            ++c->StateStt[lscLightsOut];
        if (e.st.flash)
            ++c->StateStt[lscFlash];
        if (e.st.policeIng)
            ++c->StateStt[lscPoliceIng];
        if (e.st.conflict)
            ++c->StateStt[lscConflict];
        if (e.st.doorOpen)
            ++c->StateStt[lscDoorOpen];
        // A zero conflictEnable counts as conflict detection disabled.
        if (e.st.conflictEnable == 0)
            ++c->StateStt[lscConflictDisabled];
    }
}

void TMmiMain::Fill(const TMonitorCounters &c, const QDateTime &packetTime, const TST_VESK_STATE *image)
{
    auto n = [](int v) { return QString::number(v); };
    tPacketTime = packetTime;
    sLcOprState2Stt00 = n(c.LiveLC);
    sLcOprState2Stt01 = n(c.StateStt[lscDoorOpen]);
    sLcOprModeStt00 = n(c.OprModeStt[0]);
    sLcOprModeStt01 = n(c.OprModeStt[1]);
    sLcOprModeStt02 = n(c.OprModeStt[2]);
    sLcOprModeStt03 = n(c.OprModeStt[3]);
    sLcOprModeStt04 = n(c.OprModeStt[4]);
    sLcOprModeStt05 = n(c.OprModeStt[5]);
    sLcOprStateStt00 = n(c.OprStateStt[0]);
    sLcOprStateStt03 = n(c.OprStateStt[3]);
    sLcOprStateStt04 = n(c.OprStateStt[4]);
    sLcOprStateStt05 = n(c.OprStateStt[5]);
    sLcOprStateStt06 = n(c.OprStateStt[6]);
    // States 7, 8 and 9 share one field: 2 in state 7, 1 in 8 and 0 in 9 give "3". States 1 and 2
    // have no field here.
    sLcOprStateStt07 = n(c.OprStateStt[7] + c.OprStateStt[8] + c.OprStateStt[9]);
    sLcOprStateStt10 = n(c.OprStateStt[10]);
    sLcOprStateStt11 = n(c.OprStateStt[11]);
    sLcOprStateStt12 = n(c.OprStateStt[12]);
    // Only the pointer is kept, so the image must outlive this object's use of it.
    m_pscs_state = image;
}

// ---------------------------------------------------------------------------
// One cycle
// ---------------------------------------------------------------------------


TMonitorCycle::TMonitorCycle() : m_Packet(std::make_unique<THostPacket>()) { m_Packet->Reset(); }

TMonitorCycle::~TMonitorCycle() = default;

bool TMonitorCycle::Connected() const { return FClient.Connected(); }

void TMonitorCycle::Log(IMonitorCycleSink *sink, const QString &title, bool dump)
{
    if (!sink)
        return;
    // The dump is whatever the packet buffer holds at that moment: the request after sending, the
    // reply header after receiving.
    sink->MonitorLog(title, dump ? QByteArray(m_Packet->WireBytes(), m_Packet->WireSize()) : QByteArray());
}

void TMonitorCycle::SetGlyphs(IMonitorCycleSink *sink, const TMonitorGlyphs &glyphs)
{
    // The last glyphs are kept so the next blink toggles from them.
    FGlyphs = glyphs;
    if (sink)
        sink->MonitorGlyphs(glyphs);
}

TMonitorCycleResult TMonitorCycle::Run(TMonitorJob &job, IMonitorCycleSink *sink)
{
    TMonitorCycleResult r;
    m_Packet->Reset();
    // Only success sets moImage; both failure paths end with the connection closed and Closed set.
    if (ConnectMonitor(job, sink)) {
        if (RequestMonitor(job, sink, &r)) {
            r.Outcome = moImage;
        } else {
            r.Outcome = moExchangeFailed;
            r.Closed = true;
        }
    } else {
        // Closing first shows the disconnected glyphs and drops a half-open attempt, then the
        // failure is logged.
        CloseMonitor(job.Texts, sink, job.DumpPackets);
        Log(sink, job.Texts.ConnectFail, job.DumpPackets);
        r.Outcome = moConnectFailed;
        r.Closed = true;
    }
    r.Glyphs = FGlyphs;
    return r;
}

bool TMonitorCycle::ConnectMonitor(const TMonitorJob &job, IMonitorCycleSink *sink)
{
    // A kept connection that the peer has closed or reset meanwhile is made anew.
    if (FClient.Connected() && FClient.Poll()) {
        FClient.Connect(job.Endpoint); // takes the current host, port and time-outs
        return true;
    }
    // A socket left in any state other than unconnected is aborted before a fresh attempt.
    if (FClient.Socket() && FClient.Socket()->state() != QAbstractSocket::UnconnectedState)
        FClient.Abort();
    if (!FClient.Connect(job.Endpoint))
        return false;
    // The connected message and the glyph reset come only after a fresh connect, not when a kept
    // connection is reused.
    Log(sink, job.Texts.ConnectOk, job.DumpPackets);
    TMonitorGlyphs g;
    g.Connection = TMonitorGlyphs::ConnConnected;
    g.Request = TMonitorGlyphs::ReqIdle;
    g.Receive = TMonitorGlyphs::RcvIdle;
    SetGlyphs(sink, g);
    return true;
}

bool TMonitorCycle::RequestMonitor(TMonitorJob &job, IMonitorCycleSink *sink, TMonitorCycleResult *result)
{
    const TMonitorTexts &t = job.Texts;
    const bool dump = job.DumpPackets;
    // Every failure closes the connection, so the next cycle starts with a new connect.
    auto fail = [&](const QString &title) {
        Log(sink, title, dump);
        CloseMonitor(t, sink, dump);
        return false;
    };

    // Anything waiting on the kept connection was not asked for (a reply sent twice,
    // a peer talking on its own): it is dropped and the connection is given up, so
    // that no reply is ever taken for a later request.
    const qint64 unrequested = FClient.DrainPending();
    // DrainPending reports how many stray bytes it discarded; any at all ends the connection.
    if (unrequested > 0)
        return fail(TMonitorTexts::UnrequestedLine(unrequested));

    // 1. The request: the header alone.
    m_Packet->Reset();
    m_Packet->SetHead(opMonitor, ktServer, 0);
    const int toSend = RC_HEAD_SIZE + m_Packet->DataSize;
    const int sent = FClient.SendCounted(m_Packet->WireBytes(), toSend);
    // Nothing sent fails before the blink. A partial send still blinks and logs the request, then
    // fails with the size error.
    if (sent <= 0)
        return fail(t.RequestErr);

    // 2. The receive glyph blinks once per request.
    TMonitorGlyphs g = FGlyphs;
    g.Receive = g.Receive == TMonitorGlyphs::RcvIdle ? TMonitorGlyphs::RcvToggled : TMonitorGlyphs::RcvIdle;
    SetGlyphs(sink, g);
    Log(sink, t.Request, dump);
    if (sent != toSend)
        return fail(TMonitorTexts::TxSizeError());

    // 3. The reply header, within one read time-out however it comes.
    m_Packet->Reset();
    // The header is read raw into the struct and stays in network order until ConvertRecvHead.
    const int headGot = FClient.ReceiveCounted(reinterpret_cast<char *>(&m_Packet->Head), RC_HEAD_SIZE);
    if (headGot == 0)
        return fail(t.HeaderErr);
    if (headGot != RC_HEAD_SIZE) {
        // A short header produces two lines: the header error, then both byte counts.
        Log(sink, t.HeaderErr, dump);
        return fail(TMonitorTexts::HeadSizeLine(RC_HEAD_SIZE, headGot));
    }
    // A header that the centre server did not send is no reply to this request.
    if (!IsServerReplyHead(m_Packet->Head))
        return fail(t.HeaderErr);

    // 4. Header to host order.
    m_Packet->ConvertRecvHead();
    Log(sink, t.Header, dump);

    // 5. Reply checks.
    if (m_Packet->Head.command != opMonitorReply)
        return fail(t.OpcodeErr);
    const quint32 dsize = m_Packet->Head.dsize;
    // A zero-length reply is refused.
    if (dsize < 1)
        return fail(t.DataLenErr);

    // 6. The image. A size beyond the data area is refused without reading a byte.
    int received = 0;
    // If dsize exceeds the buffer, received stays 0 and the error line reports 0 bytes read. A
    // size that fits but differs from the image size is read in full and then refused, so no stray
    // data is left on the socket.
    if (dsize <= quint32(THostPacket::DataCapacity))
        received = FClient.ReceiveCounted(reinterpret_cast<char *>(m_Packet->Data), int(dsize));
    m_Packet->DataSize = received;
    if (dsize != quint32(RC_STATE_IMAGE_SIZE) || received != int(dsize))
        return fail(t.DataErrLine(qint64(dsize), received));

    // 7. Keep the image and its time; 8. decode and count into the cycle's own copy.
    m_Packet->DataSize = qint32(dsize);
    result->PacketTime = m_Packet->Head.GetCurrentTime();
    // Each reply gets a fresh image, so an image the hub already shares is never written into.
    auto image = std::make_shared<TST_VESK_STATE>();
    std::memcpy(static_cast<void *>(image.get()), m_Packet->Data, RC_STATE_IMAGE_SIZE);
    // Decodes into the snapshot the hub took at cycle start, then counts from it. After the move
    // the job's snapshot is empty.
    DecodeStateImage(*image, job.Snapshot);
    CountLcStates(job.Snapshot, &result->Counters);
    result->Snapshot = std::move(job.Snapshot);
    result->Image = std::move(image);
    return true;
}

void TMonitorCycle::CloseMonitor(const TMonitorTexts &texts, IMonitorCycleSink *sink, bool dumpPackets)
{
    TMonitorGlyphs g;
    g.Connection = TMonitorGlyphs::ConnDisconnected;
    g.Request = TMonitorGlyphs::ReqIdle;
    g.Receive = TMonitorGlyphs::RcvIdle;
    SetGlyphs(sink, g);
    // Glyphs show disconnected even when no connection existed; in that case only the socket is
    // aborted.
    if (!FClient.Connected()) {
        FClient.Abort(); // a half-open attempt is dropped
        return;
    }
    m_Packet->Reset();
    // The close request is a header without data.
    m_Packet->SetHead(opClose, ktNone, 0);
    if (!FClient.Send(m_Packet->WireBytes(), RC_HEAD_SIZE))
        Log(sink, texts.DisconnectErr, dumpPackets);
    FClient.PauseAndDisconnect();
}

void TMonitorCycle::Abort() { FClient.Abort(); }

qint64 TMonitorCycle::BufferedBytes() const { return FClient.BufferedBytes(); }

// ---------------------------------------------------------------------------
// Worker and thread
// ---------------------------------------------------------------------------

// Lives on the worker thread; its cycle's socket is created and freed there.
class TMonitorWorker : public QObject, public IMonitorCycleSink
{
    Q_OBJECT
public:
    // Written from the user-interface thread by Terminate and read by the cycle through
    // SetCancelFlag, hence atomic.
    std::atomic<bool> Terminated{false};

    // Called on the worker thread. The signals reach the user-interface thread through the queued
    // connections made in TMonitorThread.
    void MonitorLog(const QString &title, const QByteArray &packet) override { emit logLine(title, packet); }
    void MonitorGlyphs(const TMonitorGlyphs &g) override { emit glyphsChanged(g.Connection, g.Request, g.Receive); }

public slots:
    void RunCycle(std::shared_ptr<TMonitorJob> job)
    {
        // finished is emitted on every path, even when terminated or without a job, so the
        // thread's busy state always clears. In those cases the result stays default-built.
        auto result = std::make_shared<TMonitorCycleResult>();
        QElapsedTimer clock;
        clock.start();
        if (!Terminated && job) {
            if (!FCycle) {
                // The cycle, and with it the socket, is created on first use, so it belongs to the
                // worker thread.
                FCycle = std::make_unique<TMonitorCycle>();
                FCycle->SetCancelFlag(&Terminated);
            }
            *result = FCycle->Run(*job, this);
        }
        result->WorkerNs = clock.nsecsElapsed();
        emit finished(result);
    }
    // The closing step; with `silent` nothing is reported (shutdown).
    void Close(const TMonitorTexts &texts, bool dumpPackets, bool silent)
    {
        // With silent, the sink is null, so closing neither logs nor sends glyphs.
        if (FCycle)
            FCycle->CloseMonitor(texts, silent ? nullptr : this, dumpPackets);
    }
    // Destroys the cycle and its socket; it must run on the worker thread.
    void Release() { FCycle.reset(); }

signals:
    void logLine(const QString &title, const QByteArray &packet);
    void glyphsChanged(int connection, int request, int receive);
    void finished(std::shared_ptr<TMonitorCycleResult> result);

private:
    std::unique_ptr<TMonitorCycle> FCycle;
};

TMonitorThread::TMonitorThread(QObject *parent) : QObject(parent)
{
    // Registration lets the shared_ptr arguments travel through queued connections.
    qRegisterMetaType<std::shared_ptr<TMonitorJob>>();
    qRegisterMetaType<std::shared_ptr<TMonitorCycleResult>>();
    // The thread has no parent and is deleted in the destructor. The worker is deleted by
    // deleteLater when the thread finishes.
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("RCThread"));
    FWorker = new TMonitorWorker;
    FWorker->moveToThread(FThread);
    connect(FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    connect(FWorker, &TMonitorWorker::logLine, this, &TMonitorThread::logLine, Qt::QueuedConnection);
    connect(FWorker, &TMonitorWorker::glyphsChanged, this, &TMonitorThread::glyphsChanged, Qt::QueuedConnection);
    connect(FWorker, &TMonitorWorker::finished, this, &TMonitorThread::OnWorkerFinished, Qt::QueuedConnection);
    FThread->start();
}

TMonitorThread::~TMonitorThread()
{
    if (!FShutDown)
        Shutdown(TMonitorTexts(), false);
    delete FThread;
}

// Refuses while busy or after shutdown. begin is emitted synchronously, before the queued job
// reaches the worker.
bool TMonitorThread::Start(std::shared_ptr<TMonitorJob> job)
{
    if (FBusy || FShutDown)
        return false;
    FBusy = true;
    emit begin();
    TMonitorWorker *w = FWorker;
    QMetaObject::invokeMethod(w, [w, job = std::move(job)]() { w->RunCycle(job); }, Qt::QueuedConnection);
    return true;
}

void TMonitorThread::OnWorkerFinished(std::shared_ptr<TMonitorCycleResult> result)
{
    // cycleFinished goes out while FBusy is still true, so a tick handled inside ApplyResult
    // cannot start a second cycle.
    emit cycleFinished(std::move(result));
    FBusy = false;
    emit idle();
}

void TMonitorThread::WaitForIdle()
{
    // The idle connection is made before FBusy is checked again, so an idle signal cannot be
    // missed. Other events, timer ticks included, are handled while waiting.
    while (FBusy) {
        QEventLoop loop;
        connect(this, &TMonitorThread::idle, &loop, &QEventLoop::quit);
        if (FBusy)
            loop.exec();
    }
}

void TMonitorThread::Terminate()
{
    // Only raises the flag; the running cycle notices it through its cancel flag.
    if (FWorker)
        FWorker->Terminated = true;
}

void TMonitorThread::CloseConnection(const TMonitorTexts &texts, bool dumpPackets)
{
    if (FShutDown)
        return;
    WaitForIdle();
    // The worker never waits for this thread, so a blocking call cannot lock up.
    TMonitorWorker *w = FWorker;
    // Capturing texts by reference holds because the caller blocks until the call returns.
    QMetaObject::invokeMethod(w, [w, &texts, dumpPackets]() { w->Close(texts, dumpPackets, false); },
                              Qt::BlockingQueuedConnection);
}

void TMonitorThread::Shutdown(const TMonitorTexts &texts, bool dumpPackets)
{
    if (FShutDown)
        return;
    // A running cycle gives up its read at once (a peer may be sending a byte now
    // and then); waiting for it never takes longer than a connect attempt.
    Terminate();
    WaitForIdle();
    FShutDown = true;
    TMonitorWorker *w = FWorker;
    // Closing and release run on the worker thread, so the socket is freed on the thread that
    // created it.
    QMetaObject::invokeMethod(w, [w, &texts, dumpPackets]() {
            w->Close(texts, dumpPackets, true);
            w->Release();
        }, Qt::BlockingQueuedConnection);
    // Drops the worker's signals to this object, so nothing late reaches it.
    w->disconnect(this);
    // The thread's loop ends; wait for it with a local loop, not QThread::wait.
    QEventLoop loop;
    // The queued connection delivers finished to the loop even when it fires between quit and
    // exec, and the isFinished check skips a wait for an end already reached.
    connect(FThread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    FThread->quit();
    if (!FThread->isFinished())
        loop.exec();
    // The thread has signalled its end; this only joins it (returns at once).
    FThread->wait();
    // Cleared so that Terminate no longer touches the deleted worker.
    FWorker = nullptr; // deleted by the thread's finished signal
}

#include "MonitorThreadUnit.moc"

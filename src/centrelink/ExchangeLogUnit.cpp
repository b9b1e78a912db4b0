/*
 * Keeps the link's process-wide hooks (log sink, test observer, endpoint override, controller
 * lookups) and the logged wrappers around the client's drain, send, receive and close steps.
 * Worker threads reach the user-interface thread through RcSynchronize, which waits, or RcQueue,
 * which does not. A log line has the form "text,KIND,..."; DispatchExchangeLog splits it and, for
 * SND, RSV_HEAD and RSV_DATA, passes the bytes captured by ExchangeDumpFor to the sink's packet
 * dump.
 */
#include "centrelink/ExchangeLogUnit.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// Set and read on the user-interface thread only: the threads hand their lines over
// through RcSynchronize and take endpoints and look-ups in their constructors.
TExchangeLogObserver g_observer;
bool g_haveEndpointOverride = false;
TRcEndpoint g_endpointOverride;
TLcTypeLookup g_typeLookup;
TLcNameLookup g_nameLookup;
TExchangeLogSink *g_sink = nullptr;

// Without an application object there is no event loop, so every thread counts as the
// user-interface thread and runs the function directly.
bool OnUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

void RcSynchronize(const std::function<void()> &fn)
{
    if (OnUiThread()) {
        fn();
        return;
    }
    // The calling thread waits until the application's thread has run fn, which needs that thread
    // to be serving events.
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void RcQueue(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    // This returns at once; fn runs later on the application's thread, or at once when there is no
    // application.
    QMetaObject::invokeMethod(app, fn, Qt::QueuedConnection);
}

void SetExchangeLogSink(TExchangeLogSink *sink) { g_sink = sink; }

TExchangeLogSink *ExchangeLogSink() { return g_sink; }

void SetExchangeLogObserverForTest(TExchangeLogObserver observer)
{
    g_observer = std::move(observer);
}

void NotifyExchangeLogObserver(const QString &line)
{
    const TExchangeLogObserver observer = g_observer; // a copy: the observer may replace itself
    if (observer)
        observer(line);
}

QStringList DispatchExchangeLog(const QString &line, const TExchangeDump &dump, bool replaceCommaMark)
{
    NotifyExchangeLogObserver(line);
    QStringList parts = line.split(QLatin1Char(','));
    // The mark stands for a comma inside a field and is put back only after splitting. Example:
    // "a!@#$b,SND" gives "a,b" and "SND".
    if (replaceCommaMark) {
        for (QString &p : parts)
            p.replace(QStringLiteral("!@#$"), QStringLiteral(","));
    }
    TExchangeLogSink *log = g_sink;
    if (!log)
        return parts;
    // A line without a kind is a plain log entry. START, RESULT and other kinds get no packet dump
    // here and are left to the caller.
    if (parts.size() == 1) {
        log->AddLog(parts.first());
        return parts;
    }
    const QString kind = parts.at(1);
    const QByteArray *bytes = nullptr;
    if (kind == QLatin1String("SND"))
        bytes = &dump.request;
    else if (kind == QLatin1String("RSV_HEAD"))
        bytes = &dump.replyHead;
    else if (kind == QLatin1String("RSV_DATA"))
        bytes = &dump.replyData;
    if (bytes)
        log->DsplPacket(parts.first(), *bytes);
    return parts;
}

TRcEndpoint DefaultCtrlEndpoint()
{
    // An override replaces the whole endpoint, settings included.
    if (g_haveEndpointOverride)
        return g_endpointOverride;
    const TLinkSettings settings = CurrentLinkSettings();
    TRcEndpoint ep;
    ep.host = settings.Host;
    ep.port = settings.CtrlPort;
    ep.connectTimeout = settings.ConnectTimeout;
    ep.readTimeout = settings.ReadTimeout;
    return ep;
}

TRcEndpoint DefaultMntrEndpoint()
{
    TRcEndpoint ep = DefaultCtrlEndpoint();
    // Under an override, the monitor link uses the override's port as well.
    if (g_haveEndpointOverride)
        return ep;
    ep.port = CurrentLinkSettings().MntrPort;
    return ep;
}

void SetCtrlEndpointOverride(const TRcEndpoint *endpoint)
{
    // Passing null clears the override.
    g_haveEndpointOverride = endpoint != nullptr;
    if (endpoint)
        g_endpointOverride = *endpoint;
}

void SetLcLookups(TLcTypeLookup typeLookup, TLcNameLookup nameLookup)
{
    g_typeLookup = std::move(typeLookup);
    g_nameLookup = std::move(nameLookup);
}

TLookup<int> LookupLcType(int lcNo)
{
    if (g_typeLookup)
        return g_typeLookup(lcNo);
    return TLookup<int>::NoRow(1);
}

QString LookupLcName(int lcNo)
{
    if (g_nameLookup)
        return g_nameLookup(lcNo);
    // Without a name lookup, the number stands in for the name.
    return QString::number(lcNo);
}

TExchangeDump ExchangeDumpFor(const QString &line, const THostSimplePacket &request,
                              const THostSimplePacket &reply)
{
    TExchangeDump dump;
    // The kind is the second comma field. Only the three packet kinds capture bytes, so every
    // other line carries an empty dump.
    const QString kind = line.section(QLatin1Char(','), 1, 1);
    if (kind == QLatin1String("SND"))
        dump.request = request.ToByteArray();
    else if (kind == QLatin1String("RSV_HEAD"))
        dump.replyHead = reply.Head.ToByteArray();
    else if (kind == QLatin1String("RSV_DATA"))
        dump.replyData = reply.DataBytes();
    return dump;
}

bool RcSendLogged(TRcClient &client, const THostSimplePacket &request, const TUpDnTexts &texts,
                  const TExchangeLogFn &log, bool fits)
{
    // The SND line is logged before the send, so a packet that did not fit still shows its size
    // followed by the failure text.
    const int wireSize = request.WireSize();
    log(QStringLiteral(">> %1,SND,%2").arg(texts[14]).arg(wireSize));
    if (!fits || !client.Send(request.WireBytes(), wireSize)) {
        log(texts[4]);
        return false;
    }
    return true;
}

bool RcReceiveLogged(TRcClient &client, THostSimplePacket &reply, const TUpDnTexts &texts,
                     const TExchangeLogFn &log)
{
    // The header is logged as it came (also a foreign one) before its data is read.
    const TRcReceive got = client.ReceivePacket(reply, [&] {
        log(QStringLiteral(">> %1,RSV_HEAD,%2").arg(texts[11]).arg(RC_HEAD_SIZE));
    });
    switch (got) {
    case rrOk:
        break;
    case rrHeaderFailed:
    case rrForeign:
        log(texts[6]);
        return false;
    case rrDataFailed:
    case rrTooLarge:
        log(QStringLiteral(">> %1").arg(texts[12]));
        return false;
    }
    // An RSV_DATA line appears only when the reply carried data.
    if (reply.DataSize > 0)
        log(QStringLiteral(">> %1,RSV_DATA,%2").arg(texts[13]).arg(reply.DataSize));
    return true;
}

bool RcDrainLogged(TRcClient &client, const TUpDnTexts &texts, const TExchangeLogFn &log)
{
    // Any pending byte counts as a failure and is logged with the same text as a failed data
    // receive.
    if (client.DrainPending() == 0)
        return true;
    log(QStringLiteral(">> %1").arg(texts[12]));
    return false;
}

bool RcCloseLogged(TRcClient &client, THostSimplePacket &buffer, const TUpDnTexts &texts,
                   const TExchangeLogFn &log)
{
    bool closed = true;
    // The closing packet goes out only on a live connection and reuses the request buffer. The
    // client disconnects even when the closing packet fails, and a dropped connection is only
    // aborted.
    if (client.Connected()) {
        if (!client.SendClosing(buffer)) {
            log(texts[10]);
            closed = false;
        }
        client.PauseAndDisconnect();
    } else {
        client.Abort();
    }
    if (!closed)
        log(texts[2]);
    return closed;
}

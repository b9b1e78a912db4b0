/*
 * Builds and parses the two position servers' messages, turns each poll's result into map-page
 * scripts, and runs the polling loops. Each run loop wraps its Poll in CountedPoll. Poll uses
 * ConnectAndSend, reads the reply, parses it with the free functions here and sends the scripts
 * through Script. Pause then waits for the interval or the retry time that CountedPoll returns.
 * The bus poller keeps the last identifiers so it can remove buses that vanish; the vehicle poller
 * sends a keep list each time.
 */
#include "mainwindow/VehiclePollerUnit.h"

#include "foundation/JsEscape.h"
#include "core/windows/MainContracts.h"
#include "core/db/untDM.h"
#include "mainwindow/PanelTextUnit.h"
#include "centrelink/RC2MMIUnit.h"

#include <QLocale>
#include <QSet>
#include <QtEndian>

#include <cstring>

// ===========================================================================
// Bus positions
// ===========================================================================

QByteArray BusRequest()
{
    THostSimplePacket req;
    req.Reset();
    req.SetHead(opMonitor, ktServer, 0);
    return req.Head.ToByteArray();
}

namespace {

QString ZeroText(const char *bytes, int width)
{
    // Stops at the first zero byte or after width bytes: a 17-byte field holding "OBE1" and then
    // zeros gives "OBE1".
    int n = 0;
    while (n < width && bytes[n] != 0)
        ++n;
    return QString::fromLatin1(bytes, n);
}

// Degrees times 10^7 back to degrees: 375123456 gives 37.5123456.
QString E7Text(qint32 v) { return JsNum(double(v) / 10000000.0); }

bool NonZero(const QString &text)
{
    bool ok = false;
    // The C locale parses "37.5" the same on any system; text that does not parse counts as zero,
    // so the vehicle is treated as not placed.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && v != 0.0;
}

} // namespace

bool ParseBusData(const QByteArray &data, QList<TBusRecord> *records)
{
    if (data.isEmpty())
        return false;
    // The count is one unsigned byte, so at most 255 records; two records need 1 + 2 × 52 = 105
    // bytes, and bytes after the last record are ignored.
    const int n = quint8(data.at(0));
    // The records are read only as far as the data holds them; a reply that holds
    // fewer whole records than it announces is refused as a whole.
    if (data.size() < 1 + n * BUS_RECORD_SIZE)
        return false;
    QList<TBusRecord> out;
    for (int i = 0; i < n; ++i) {
        // Records follow the count byte at multiples of 52; the coordinates are big-endian signed
        // 32-bit integers at offsets 28 and 32.
        const char *r = data.constData() + 1 + i * BUS_RECORD_SIZE;
        TBusRecord b;
        b.ObeId = ZeroText(r, 17);
        b.Second = ZeroText(r + 17, 11);
        b.LatE7 = qFromBigEndian<qint32>(r + 28);
        b.LngE7 = qFromBigEndian<qint32>(r + 32);
        out << b;
    }
    if (records)
        *records = out;
    return true;
}

QString BusMarkerScript(const TBusRecord &bus)
{
    const QString v = PanelJsVar(QStringLiteral("bus_"), bus.ObeId);
    const QString lat = E7Text(bus.LatE7);
    const QString lng = E7Text(bus.LngE7);
    // A coordinate of exactly 0 marks the bus as not placed: an existing marker is removed from
    // the map, and a new one is created but not added.
    const bool placed = bus.LatE7 != 0 && bus.LngE7 != 0;
    // All five values go through one multi-argument arg call, so a % sequence inside a substituted
    // value is not replaced again; the identifier reaches the popup only through JsStr.
    return QStringLiteral(" if (typeof %1 !== \"undefined\") {"
                          " if (%2) { if (!map.hasLayer(%1)) { %1.addTo(map); } %1.setLatLng([%3, %4]); }"
                          " else { map.removeLayer(%1); } }"
                          " else { window.%1 = L.marker([%3, %4], {icon: L.AwesomeMarkers.icon({icon: \"bus\","
                          " prefix: \"fa\", markerColor: \"darkblue\"})});"
                          " %1.bindPopup(%5); if (%2) { %1.addTo(map); } } ")
        .arg(v, placed ? QStringLiteral("true") : QStringLiteral("false"), lat, lng,
             JsStr(QStringLiteral("OBE ID : ") + bus.ObeId));
}

QString BusRemoveScript(const QString &obeId)
{
    const QString v = PanelJsVar(QStringLiteral("bus_"), obeId);
    return QStringLiteral(" if (typeof %1 !== \"undefined\") { map.removeLayer(%1); } ").arg(v);
}

QStringList BusScripts(const QList<TBusRecord> &records, const QStringList &previousIds)
{
    // Marker scripts come first, then removals: previous {A, B} and now {B, C} give scripts for B
    // and C, then a removal of A.
    QStringList scripts;
    QSet<QString> now;
    for (const TBusRecord &b : records) {
        now.insert(b.ObeId);
        scripts << BusMarkerScript(b);
    }
    for (const QString &id : previousIds)
        if (!now.contains(id))
            scripts << BusRemoveScript(id);
    return scripts;
}

// ===========================================================================
// Vehicle positions
// ===========================================================================

QByteArray WasRequest()
{
    QByteArray b(6, '\0');
    b[0] = char(0xA0);
    return b;
}

quint8 WasCheckByte(const QByteArray &bytes)
{
    quint8 x = 0;
    for (char c : bytes)
        x ^= quint8(c);
    return x;
}

QList<TWasVehicle> ParseWasText(const QString &text)
{
    QList<TWasVehicle> out;
    const QString t = text.trimmed();
    // The first and last characters are dropped without a check. "[7;37.5;127.0,8;0;0]" yields
    // vehicles 7 and 8; an entry with fewer than three parts or an empty id is skipped.
    if (t.size() < 2 || t == QLatin1String("[]"))
        return out;
    const QString inner = t.mid(1, t.size() - 2);
    for (const QString &entry : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(';'));
        if (parts.size() < 3 || parts.at(0).trimmed().isEmpty())
            continue;
        out << TWasVehicle{parts.at(0).trimmed(), parts.at(1).trimmed(), parts.at(2).trimmed()};
    }
    return out;
}

QString WasClearScript()
{
    return QStringLiteral(" carLayer.eachLayer(function (layer) {     carLayer.removeLayer(layer);        });");
}

QStringList WasScripts(const QString &text)
{
    // Only an exact "[]" takes this path; other text that yields no vehicles still gets the keep
    // script with an empty set, which also removes every car marker.
    if (text.trimmed() == QLatin1String("[]"))
        return {WasClearScript()};
    const QList<TWasVehicle> vehicles = ParseWasText(text);
    QStringList keep;
    for (const TWasVehicle &v : vehicles)
        keep << JsStr(v.Id) + QStringLiteral(": true");
    QStringList scripts;
    // The keep script runs first and drops each car layer whose IMEI_NO is not in this poll;
    // hasOwnProperty keeps inherited object properties from matching.
    scripts << QStringLiteral(" var ovikKeep = {%1}; carLayer.eachLayer(function (layer) {"
                              " if (!Object.prototype.hasOwnProperty.call(ovikKeep, layer.options.IMEI_NO)) {"
                              " carLayer.removeLayer(layer); } }); ")
                   .arg(keep.join(QStringLiteral(", ")));
    for (const TWasVehicle &v : vehicles) {
        const QString var = PanelJsVar(QStringLiteral("car_"), v.Id);
        const QString lat = JsNumText(v.Lat);
        const QString lng = JsNumText(v.Lng);
        // Unlike a bus, a new car marker is added to carLayer whether or not it is placed, and
        // updateCarName is called with its id.
        const bool placed = NonZero(v.Lat) && NonZero(v.Lng);
        scripts << QStringLiteral(" if (typeof %1 !== \"undefined\") {"
                                  " if (%2) { %1.setLatLng([%3, %4]); if (!carLayer.hasLayer(%1)) { carLayer.addLayer(%1); } }"
                                  " else { carLayer.removeLayer(%1); } }"
                                  " else { window.%1 = L.marker([%3, %4], {icon: L.AwesomeMarkers.icon({icon: \"bus\","
                                  " prefix: \"fa\", markerColor: _assignColor()}), IMEI_NO: %5});"
                                  " carLayer.addLayer(%1); window.updateCarName(%5); } ")
                       .arg(var, placed ? QStringLiteral("true") : QStringLiteral("false"), lat, lng, JsStr(v.Id));
    }
    return scripts;
}

// ===========================================================================
// Threads
// ===========================================================================

TVehiclePollerBase::TVehiclePollerBase(const QString &AHost, int APort, int AConnectionTimeOut, int AReadTimeOut,
                                       unsigned AInterval, unsigned ARetryTime, IMapBridge *APage)
    : FInterval(AInterval), FRetryTime(ARetryTime), FMapViewController(APage)
{
    FEndpoint.host = AHost;
    FEndpoint.port = APort;
    FEndpoint.connectTimeout = AConnectionTimeOut;
    FEndpoint.readTimeout = AReadTimeOut;
    FEndpoint.closePause = 0;
}

TVehiclePollerBase::~TVehiclePollerBase()
{
    requestInterruption();
    wait();
}

void TVehiclePollerBase::Script(const QString &script)
{
    if (FMapViewController)
        FMapViewController->ExecuteJavaScript(script);
}

void TVehiclePollerBase::Pause(qint64 ms)
{
    // Sleeps in 100 ms steps, so a pause is rounded up: 250 ms runs three steps. An interruption
    // ends the wait within about 100 ms.
    while (ms > 0 && !isInterruptionRequested()) {
        QThread::msleep(100);
        ms -= 100;
    }
}

qint64 TVehiclePollerBase::CountedPoll(const std::function<bool()> &poll)
{
    bool ok = false;
    try {
        ok = poll();
    } catch (...) {
        ok = false;
    }
    // Every call counts a poll; a thrown exception counts as a failure and gives the retry time
    // instead of ending the thread.
    ++FPolls;
    if (ok)
        return FInterval;
    ++FFails;
    return FRetryTime;
}

bool TVehiclePollerBase::ConnectAndSend(TRcClient &client, const QByteArray &request)
{
    // An open connection is reused across polls; a failed connect or send aborts it, so the next
    // poll connects again.
    if ((!client.Connected() && !client.Connect(FEndpoint)) || !client.Send(request)) {
        client.Abort();
        return false;
    }
    return true;
}

TBRTThread::TBRTThread(const QString &AHost, int APort, int AConnectionTimeOut, int AReadTimeOut, unsigned AInterval,
                       unsigned ARetryTime, IMapBridge *AMapViewController)
    : TVehiclePollerBase(AHost, APort, AConnectionTimeOut, AReadTimeOut, AInterval, ARetryTime, AMapViewController)
{
    setObjectName(QStringLiteral("TBRTThread"));
    start();
}

bool TBRTThread::Poll(TRcClient &client)
{
    if (!ConnectAndSend(client, BusRequest()))
        return false;
    THostPacketHead head;
    // A short read or a bad header aborts the connection, because the rest of the stream can no
    // longer be matched to a reply.
    if (!client.ReceiveExact(reinterpret_cast<char *>(&head), RC_HEAD_SIZE)) {
        client.Abort();
        return false;
    }
    head.ConvertRecvHead();
    // The size must be nonzero and at most 1 + 255 × 52 = 13261 bytes, the most any count byte can
    // announce.
    if (head.command != opMonitorReply || head.dsize == 0 || head.dsize > quint32(BUS_REPLY_MAX)) {
        client.Abort();
        return false;
    }
    QByteArray data(int(head.dsize), '\0');
    if (!client.ReceiveExact(data.data(), int(data.size()))) {
        client.Abort();
        return false;
    }
    QList<TBusRecord> records;
    // A data area that fails to parse has been read in full, so the connection is kept, and no
    // marker changes.
    if (!ParseBusData(data, &records))
        return false;
    for (const QString &s : BusScripts(records, FPrevIds))
        Script(s);
    // The identifiers are replaced only after a successful poll, so the next success still removes
    // buses seen before a failed poll.
    FPrevIds.clear();
    for (const TBusRecord &b : records)
        FPrevIds << b.ObeId;
    return true;
}

void TBRTThread::run()
{
    TRcClient client;
    while (!isInterruptionRequested())
        Pause(CountedPoll([&] { return Poll(client); }));
    client.Abort();
}

TWASThread::TWASThread(const QString &AHost, int APort, int AConnectionTimeOut, int AReadTimeOut, unsigned AInterval,
                       unsigned ARetryTime, const std::atomic<bool> *AVisible, IMapBridge *AMapViewController)
    : TVehiclePollerBase(AHost, APort, AConnectionTimeOut, AReadTimeOut, AInterval, ARetryTime, AMapViewController),
      FVisible(AVisible)
{
    setObjectName(QStringLiteral("TWASThread"));
    start();
}

bool TWASThread::Poll(TRcClient &client)
{
    if (!ConnectAndSend(client, WasRequest()))
        return false;
    char head[5];
    if (!client.ReceiveExact(head, 5)) {
        client.Abort();
        return false;
    }
    const quint32 n = qFromBigEndian<quint32>(head + 1);
    // A zero length, or one above 4 MiB, is refused before a buffer of that size is allocated.
    if (quint8(head[0]) != 0xA1 || n == 0 || n > quint32(WAS_TEXT_MAX)) {
        client.Abort();
        return false;
    }
    QByteArray text(int(n), '\0');
    char check = 0;
    if (!client.ReceiveExact(text.data(), int(n)) || !client.ReceiveExact(&check, 1)) {
        client.Abort();
        return false;
    }
    // A wrong check byte abandons the poll; the connection stays.
    if (quint8(check) != WasCheckByte(text))
        return false;
    for (const QString &s : WasScripts(QString::fromUtf8(text)))
        Script(s);
    return true;
}

void TWASThread::run()
{
    TRcClient client;
    while (!isInterruptionRequested()) {
        qint64 pause = FInterval;
        // While the flag is false, the connection is dropped and the loop waits one interval
        // without counting a poll; a null flag means it always polls.
        if (FVisible && !FVisible->load()) {
            if (client.Connected())
                client.Abort();
        } else {
            pause = CountedPoll([&] { return Poll(client); });
        }
        Pause(pause);
    }
    if (client.Connected())
        client.Abort();
}

// ---------------------------------------------------------------------------
// The main window's pair
// ---------------------------------------------------------------------------

void StartVehiclePollers(TBRTThread *&brt, TWASThread *&was, const std::atomic<bool> *wasVisible, IMapBridge *page)
{
    if (!DM)
        return;
    auto hostPort = [](const QString &server, int defaultPort, QString *host, int *port) {
        const int colon = server.lastIndexOf(QLatin1Char(':'));
        *host = colon > 0 ? server.left(colon) : server;
        *port = colon > 0 ? server.mid(colon + 1).toInt() : defaultPort;
        return !host->isEmpty() && *port > 0;
    };
    QString host;
    int port = 0;
    // The bus server's default port is 0, which fails the port check, so its text must name a
    // port. Periods are raised to at least 100 ms, and the retry time is 5000 ms.
    if (!brt && hostPort(DM->G_BRT_SERVER, 0, &host, &port))
        brt = new TBRTThread(host, port, DM->G_CONNECTION_TIMEOUT, DM->G_READ_TIMEOUT,
                             unsigned(qMax(100, DM->G_BRT_MNTR_PERIOD)), 5000, page);
    if (!was && hostPort(DM->G_WAS_SERVER, DM->G_WAS_PORT, &host, &port))
        was = new TWASThread(host, port, DM->G_CONNECTION_TIMEOUT, DM->G_READ_TIMEOUT,
                             unsigned(qMax(100, DM->G_WAS_MNTR_PERIOD)), 5000, wasVisible, page);
}

void StopVehiclePollers(TBRTThread *&brt, TWASThread *&was)
{
    // The pollers stop one after the other: the bus poller is interrupted, waited for and deleted
    // before the vehicle poller is asked to stop.
    for (TVehiclePollerBase *t : {static_cast<TVehiclePollerBase *>(brt), static_cast<TVehiclePollerBase *>(was)}) {
        if (!t)
            continue;
        t->Terminate();
        t->WaitFor();
        delete t;
    }
    brt = nullptr;
    was = nullptr;
}

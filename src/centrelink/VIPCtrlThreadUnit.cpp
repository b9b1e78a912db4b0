/*
 * Sends a list of phase commands to the control port over one connection, on a worker thread. The
 * constructors look up each element's controller type before the thread starts, either themselves
 * or from the caller. TakeLcTypes turns any failed or missing look-up into FLookupError, and run
 * then returns without connecting. Otherwise run handles each element in turn: it reconnects if
 * needed and drops unasked bytes. It then builds the request with BuildRequest from HoldRecord or
 * CtrlModeRecord, sends it, receives the reply and grades it with CheckReply into the element's
 * FReturnVal. Log hands every line, with a dump of both packets, to the user-interface thread.
 */
#include "centrelink/VIPCtrlThreadUnit.h"

#include "centrelink/CtrlBitsUnit.h"
#include "centrelink/UpDnThread.h"
#include "centrelink/SpecialCommandRecords.h"

#include <cstring>

namespace {

// Starts from DefaultCtrlEndpoint so the close and frame pauses keep their configured values; only
// host, port and the two time-outs come from the caller.
TRcEndpoint EndpointFromDefaults(const QString &host, int port, int connectTimeout, int readTimeout)
{
    TRcEndpoint ep = DefaultCtrlEndpoint();
    ep.host = host;
    ep.port = port;
    ep.connectTimeout = connectTimeout;
    ep.readTimeout = readTimeout;
    return ep;
}

// Type 1 selects the 2004 record layout in HoldRecord; every other value selects the 2010 layout.
bool Is2004(int lcType) { return lcType == 1; }

} // namespace

TVipCtrlThread::TVipCtrlThread(TLcDataArray &ALcDataArray, TRunType ARunType, const QString &AHost,
                               int ARcCtrlPort, int AConnectionTimeOut, int AReadTimeOut, QObject *parent)
    : TVipCtrlThread(ALcDataArray, ARunType, EndpointFromDefaults(AHost, ARcCtrlPort, AConnectionTimeOut, AReadTimeOut),
                     parent)
{
}

TVipCtrlThread::TVipCtrlThread(TLcDataArray &ALcDataArray, TRunType ARunType, const TRcEndpoint &AEndpoint,
                               QObject *parent)
    : QThread(parent), FHost(AEndpoint.host), FRcCtrlPort(AEndpoint.port),
      FConnectionTimeOut(AEndpoint.connectTimeout), FReadTimeOut(AEndpoint.readTimeout), FEndpoint(AEndpoint),
      FLcDataArray(ALcDataArray), FRunType(ARunType), FTexts(TUpDnTexts::Current())
{
    FPacketReq.Reset();
    FPacketRes.Reset();
    // One look-up per element, here on the creating thread: the header's controller
    // type and the record size that follows come from the same value. The run is
    // sent whole or not at all; the database that did not answer is not asked again
    // for the others.
    QList<TLookup<int>> types;
    // Stops at the first failed look-up, so the list may be shorter than the elements; TakeLcTypes
    // counts every element past its end as failed too.
    for (const TLcData &d : FLcDataArray) {
        types << LookupLcType(d.FLcId);
        if (types.last().Failed())
            break;
    }
    TakeLcTypes(types);
}

TVipCtrlThread::TVipCtrlThread(TLcDataArray &ALcDataArray, TRunType ARunType, const TRcEndpoint &AEndpoint,
                               const QList<TLookup<int>> &ALcTypes, QObject *parent)
    : QThread(parent), FHost(AEndpoint.host), FRcCtrlPort(AEndpoint.port),
      FConnectionTimeOut(AEndpoint.connectTimeout), FReadTimeOut(AEndpoint.readTimeout), FEndpoint(AEndpoint),
      FLcDataArray(ALcDataArray), FRunType(ARunType), FTexts(TUpDnTexts::Current())
{
    FPacketReq.Reset();
    FPacketRes.Reset();
    TakeLcTypes(ALcTypes);
}

void TVipCtrlThread::TakeLcTypes(const QList<TLookup<int>> &types)
{
    for (int i = 0; i < FLcDataArray.size(); ++i) {
        // An element without a look-up counts as failed with an empty error, which becomes a "no
        // answer" connection error; e.g. 3 elements and 2 types given fail at i = 2.
        const TLookup<int> type = i < types.size() ? types.at(i) : TLookup<int>::Failure(QSqlError());
        if (type.Failed()) {
            FLookupError = type.Error.isValid() ? type.Error
                                                : QSqlError(QStringLiteral("no answer"), QString(),
                                                            QSqlError::ConnectionError);
            // FLcTypes is emptied so no partial list survives; run sees the valid FLookupError and
            // sends nothing.
            FLcTypes.clear();
            return;
        }
        FLcTypes << type.Value;
    }
}

TVipCtrlThread::~TVipCtrlThread()
{
    if (isRunning())
        RcWaitForThread(this);
}

int TVipCtrlThread::WaitFor()
{
    RcWaitForThread(this);
    return FRtnValue;
}

QByteArray TVipCtrlThread::HoldRecord(int lcType, TRunType runType, quint8 phaseNo)
{
    // rtRun gives run_type 1 (hold); any other run type gives 0 (release).
    const quint8 run = runType == rtRun ? 1 : 0;
    if (Is2004(lcType)) {
        SpecialCommand_2004 r = ZeroRecord<SpecialCommand_2004>();
        r.phase_hold = 1;
        r.run_type = run;
        r.holdomit_phase = phaseNo;
        return RecordBytes(r);
    }
    SpecialCommand_2010 r = ZeroRecord<SpecialCommand_2010>();
    r.phase_hold = 1;
    r.run_type = run;
    r.holdomit_phase = phaseNo;
    return RecordBytes(r);
}

QByteArray TVipCtrlThread::CtrlModeRecord(const TLcData &data)
{
    TCtrlModeData d;
    SetCtrlModeBits(d.Bytes, CtrlModeDualRingIndex, data.FRingMode);
    SetCtrlModeBits(d.Bytes, CtrlModeCodeIndex, data.FOprMode);
    quint8 phase = data.FPhaseNo;
    // An advance in the fixed-cycle modes ends the running phase whatever it is.
    if (data.FCommandType == ctForceOff && (data.FOprMode == 16 || data.FOprMode == 18))
        phase = 9;
    // The same phase value is written for ring A and ring B.
    SetCtrlPhaseBits(d.Bytes, CtrlPhaseRingAIndex, phase);
    SetCtrlPhaseBits(d.Bytes, CtrlPhaseRingBIndex, phase);
    return d.ToByteArray();
}

bool TVipCtrlThread::BuildRequest(THostSimplePacket &req, const TLcData &data, TRunType runType, int lcType)
{
    req.Reset();
    switch (data.FCommandType) {
    case ctHold:
        // The packet key is the controller id cut to 16 bits; the inner header carries the
        // controller type and the same opcode. False when either add fails.
        req.SetHead(opSpecial, ktIntersection, quint16(data.FLcId));
        return req.AddDazavaHead(quint8(lcType), opSpecial)
            && req.AddDazavaData(HoldRecord(lcType, runType, data.FPhaseNo));
    case ctForceOff:
    case ctJump:
        req.SetHead(opCtrlMode, ktIntersection, quint16(data.FLcId));
        return req.AddDazavaHead(quint8(lcType), opCtrlMode) && req.AddDazavaData(CtrlModeRecord(data));
    }
    // An unknown command type leaves the packet reset and returns false, which run records as
    // rcSendFailed without sending.
    return false;
}

int TVipCtrlThread::CheckReply(TCommandType commandType, const THostSimplePacket &reply)
{
    // Size is checked before the opcode: a 1-byte hold reply gives rcWrongSize, and a 4-byte
    // advance reply gives rcWrongSize even with 0x11 in byte 1.
    const int size = reply.DataSize;
    if (commandType == ctHold) {
        if (size < 2)
            return rcWrongSize;
        return reply.Data[1] == 0x51 ? rcSuccess : rcWrongOpcode;
    }
    if (size != 3)
        return rcWrongSize;
    return reply.Data[1] == 0x11 ? rcSuccess : rcWrongOpcode;
}

void TVipCtrlThread::Log(const QString &line)
{
    // FLogStrArray keeps the last line. The dump is built here from the current packets, and the
    // queued call captures line and dump by value, so it never reads the packets later.
    FLogStrArray = line;
    const TExchangeDump dump = ExchangeDumpFor(line, FPacketReq, FPacketRes);
    RcSynchronize([line, dump] { DispatchExchangeLog(line, dump, false); });
}

bool TVipCtrlThread::SendRequest(TRcClient &client)
{
    return RcSendLogged(client, FPacketReq, FTexts, [this](const QString &line) { Log(line); });
}

bool TVipCtrlThread::ReceiveReply(TRcClient &client)
{
    return RcReceiveLogged(client, FPacketRes, FTexts, [this](const QString &line) { Log(line); });
}

void TVipCtrlThread::run()
{
    FRtnValue = 0;
    if (FLookupError.isValid())
        return; // no command is built on a type that was not read
    TRcClient client;
    if (!client.Connect(FEndpoint)) {
        Log(FTexts[1]);
        FRtnValue = rcConnectFailed;
    } else {
        for (int i = 0; i < FLcDataArray.size(); ++i) {
            TLcData &d = FLcDataArray[i];
            // The fallback 1 is used only when FLcTypes has no entry for i.
            const int lcType = i < FLcTypes.size() ? FLcTypes.at(i) : 1;
            // Cleared for each element, so a failed receive never leaves the previous element's
            // reply in the logged dump.
            FPacketRes.Reset();
            const TExchangeLogFn log = [this](const QString &line) { Log(line); };
            // A connection closed after a failed element is made again for the next.
            if (!client.Connected() && !client.Connect(FEndpoint)) {
                Log(FTexts[1]);
                // A failed reconnect marks only this element; RtnValue stays 0 and the next
                // element tries to connect again.
                d.FReturnVal = rcSendFailed;
                continue;
            }
            if (!RcDrainLogged(client, FTexts, log)) {
                // Bytes that came unasked: this connection cannot tell replies apart
                // any more and is closed.
                d.FReturnVal = rcReceiveFailed;
                RcCloseLogged(client, FPacketReq, FTexts, log);
                continue;
            }
            // Building comes first, so a request that cannot be built never reaches the wire;
            // either failure counts as a send failure.
            if (!BuildRequest(FPacketReq, d, FRunType, lcType) || !SendRequest(client)) {
                d.FReturnVal = rcSendFailed;
                continue;
            }
            if (!ReceiveReply(client)) {
                // What is left of this reply would be read as the next one's: this
                // connection is closed.
                d.FReturnVal = rcReceiveFailed;
                RcCloseLogged(client, FPacketReq, FTexts, log);
                continue;
            }
            // Only a complete reply reaches CheckReply, and its result is the element's final
            // value.
            d.FReturnVal = CheckReply(d.FCommandType, FPacketRes);
        }
    }

    // Closing step (nothing to close after a failed connection).
    if (!RcCloseLogged(client, FPacketReq, FTexts, [this](const QString &line) { Log(line); }))
        FRtnValue = rcCloseFailed;
}

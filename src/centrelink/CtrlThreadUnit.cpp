/*
 * Runs a list of request frames for one controller on a worker thread. The constructor looks up
 * the controller type and name on the creating thread. run() connects once, then handles each
 * frame in turn: it builds the request, drains stale bytes, sends, receives, and writes
 * CheckReply's verdict and the reply data back into the caller's frame. Each log line crosses to
 * the user-interface thread through RcSynchronize, where it updates the sink, the progress caption
 * and the outcome view. A failed drain, send or receive stops the list, and the closing step
 * always runs after the loop.
 */
#include "centrelink/CtrlThreadUnit.h"

#include "centrelink/UpDnThread.h"

namespace {

// Only the four given fields are set; the rest, such as framePause, keep TRcEndpoint's defaults.
TRcEndpoint MakeEndpoint(const QString &host, int port, int connectTimeout, int readTimeout)
{
    TRcEndpoint ep;
    ep.host = host;
    ep.port = port;
    ep.connectTimeout = connectTimeout;
    ep.readTimeout = readTimeout;
    return ep;
}

// Tries a Caption property, then a SetCaption(QString) method, then a widget's window title. A
// null object, or one with none of these, is left unchanged.
void SetProgressCaption(QObject *progress, const QString &caption)
{
    if (!progress)
        return;
    const QMetaObject *mo = progress->metaObject();
    if (mo->indexOfProperty("Caption") >= 0) {
        progress->setProperty("Caption", caption);
        return;
    }
    if (mo->indexOfMethod("SetCaption(QString)") >= 0) {
        QMetaObject::invokeMethod(progress, "SetCaption", Qt::DirectConnection, Q_ARG(QString, caption));
        return;
    }
    // A window: its title (by property, the link knows no widget class).
    if (progress->isWidgetType())
        progress->setProperty("windowTitle", caption);
}

void ShowOutcome(QObject *logObj, int imageIndex, const QString &text)
{
    if (!logObj)
        return;
    // The outcome interface is preferred; a QStatusBar gets only the text, and any other object is
    // ignored.
    if (auto *view = dynamic_cast<ICtrlOutcomeView *>(logObj)) {
        view->ShowCtrlOutcome(imageIndex, text);
        return;
    }
    // A plain status bar: its message (by name, the link knows no widget class).
    if (logObj->inherits("QStatusBar"))
        QMetaObject::invokeMethod(logObj, "showMessage", Qt::DirectConnection, Q_ARG(QString, text));
}

} // namespace

TCtrlThread::TCtrlThread(int ALcId, TCtrlDataArray &ADataArray, quint16 AReqOpcode, quint16 AResOpcode,
                         int AReqtType, const QString &ATitle, QObject *ALogObj, QObject *AProgressBar,
                         const QString &AHost, int ARcCtrlPort, int AConnectionTimeOut, int AReadTimeOut,
                         QObject *parent)
    : TCtrlThread(ALcId, ADataArray, AReqOpcode, AResOpcode, AReqtType, ATitle, ALogObj, AProgressBar,
                  MakeEndpoint(AHost, ARcCtrlPort, AConnectionTimeOut, AReadTimeOut), parent)
{
}

TCtrlThread::TCtrlThread(int ALcId, TCtrlDataArray &ADataArray, quint16 AReqOpcode, quint16 AResOpcode,
                         int AReqtType, const QString &ATitle, QObject *ALogObj, QObject *AProgressBar,
                         const TRcEndpoint &AEndpoint, QObject *parent)
    : QThread(parent), FHost(AEndpoint.host), FRcCtrlPort(AEndpoint.port),
      FConnectionTimeOut(AEndpoint.connectTimeout), FReadTimeOut(AEndpoint.readTimeout),
      FEndpoint(AEndpoint), FReqOpcode(AReqOpcode), FResOpcode(AResOpcode), FReqtType(AReqtType),
      FTitle(ATitle), FLogObj(ALogObj), FProgressBar(AProgressBar), FLcId(ALcId),
      FDataArray(ADataArray), FTexts(TUpDnTexts::Current())
{
    // The pause starts from the endpoint; SetFramePause can change it before Start.
    FFramePause = AEndpoint.framePause;
    FPacketReq.Reset();
    FPacketRes.Reset();
    // One lookup for every controller head of the run, done here on the creating
    // thread: the worker never touches the user-interface thread's connection.
    const TLookup<int> type = LookupLcType(ALcId);
    FLcType = type.Value;
    // A failed lookup with no error of its own still gets a valid ConnectionError, because run()
    // checks only LookupError's validity to decide to send nothing.
    if (type.Failed())
        FLookupError = type.Error.isValid() ? type.Error : QSqlError(QStringLiteral("no answer"), QString(),
                                                                      QSqlError::ConnectionError);
    // A database that did not answer is not asked again: the number stands for the name.
    FLcName = type.Failed() ? QString::number(ALcId) : LookupLcName(ALcId);
}

// The interruption lets the loop end after the running frame, so the wait does not outlast that
// frame and the closing step.
TCtrlThread::~TCtrlThread()
{
    if (isRunning()) {
        requestInterruption();
        RcWaitForThread(this);
    }
}

// Returns 0 when run() returned early on a lookup error.
int TCtrlThread::WaitFor()
{
    RcWaitForThread(this);
    return FRtnValue;
}

// The refusal status byte sits at offset 0 of the reply data for most listed opcodes, at offset 1
// for 176 and 188, and at offset 26 for 206. A zero byte means refused. Data too short to hold
// that byte, or an unlisted opcode, never counts as refused. For example, opcode 176 with data 05
// 00 is refused.
bool TCtrlThread::IsRefused(quint16 reqOpcode, const QByteArray &resData)
{
    int index = -1;
    switch (reqOpcode) {
    case 64: case 160: case 164: case 168: case 180: case 192: case 196: case 202: case 208: case 212:
        index = 0;
        break;
    case 176: case 188:
        index = 1;
        break;
    case 206:
        index = 26;
        break;
    default:
        return false;
    }
    return index < resData.size() && quint8(resData.at(index)) == 0;
}

// h is the reply header size skipped, n the expected whole data size, and d the received size
// clamped to the packet's capacity. The opcode is read from Data[1], so it is checked only when at
// least two bytes came.
int TCtrlThread::CheckReply(TCtrlData &frame, const THostSimplePacket &reply, quint16 resOpcode,
                            quint16 reqOpcode)
{
    const int h = qMax(0, frame.FResHeaderSize);
    const int n = frame.FResDataSize;
    const int d = qBound(0, int(reply.DataSize), THostSimplePacket::DataCapacity);
    auto opcodeMatches = [&] { return d >= 2 && quint16(reply.Data[1]) == resOpcode; };

    int result;
    if (frame.FEqualCompare) {
        // In equal-compare mode, FResData is always n-h zero bytes, and it is filled only on an
        // exact size match. Example: h=2, n=10, d=10 copies 8 bytes from Data+2; with d=9 the
        // result is a size error and FResData holds zeros.
        frame.FResData = QByteArray(qMax(0, n - h), '\0');
        if (d == n) {
            const int count = qMax(0, d - h);
            if (count > 0)
                std::memcpy(frame.FResData.data(), reply.Data + h, size_t(count));
            result = opcodeMatches() ? rcSuccess : rcWrongOpcode;
        } else {
            result = rcWrongSize;
        }
    } else {
        if (d < n) {
            result = rcWrongSize;
        } else {
            // Otherwise d is only a minimum, and everything after the header is kept; qMin keeps
            // the start inside the data when d<h.
            frame.FResData = QByteArray(reinterpret_cast<const char *>(reply.Data) + qMin(h, d), qMax(0, d - h));
            result = opcodeMatches() ? rcSuccess : rcWrongOpcode;
        }
    }
    // Refusal is checked only on an otherwise good reply, against the data after the header.
    if (result == rcSuccess && IsRefused(reqOpcode, frame.FResData))
        result = rcRefused;
    return result;
}

// The packet bytes are captured here on the worker thread, while they still belong to this line.
// The closure gets copies and guarded pointers, so a window deleted meanwhile is simply skipped. A
// START line sets the progress caption; a RESULT line goes to the sink and the outcome view (image
// 1 on Success, 2 otherwise).
void TCtrlThread::Log(const QString &line)
{
    FLogStrArray = line;
    const TExchangeDump dump = ExchangeDumpFor(line, FPacketReq, FPacketRes);

    QPointer<QObject> logObj = FLogObj;
    QPointer<QObject> progress = FProgressBar;
    const QString lcName = FLcName;
    RcSynchronize([line, dump, logObj, progress, lcName] {
        const QStringList parts = DispatchExchangeLog(line, dump, true);
        if (parts.size() < 2)
            return;
        if (parts.at(1) == QLatin1String("START")) {
            SetProgressCaption(progress, parts.first());
        } else if (parts.at(1) == QLatin1String("RESULT")) {
            if (TExchangeLogSink *log = ExchangeLogSink())
                log->DsplRslt(parts.first());
            const bool success = parts.size() > 2 && parts.at(2) == QLatin1String("Success");
            ShowOutcome(logObj, success ? 1 : 2,
                        QStringLiteral(" %1 - %2").arg(lcName, parts.first()));
        }
    });
}

// Each known result logs its text with a Success or Fail tag; any other value logs nothing.
void TCtrlThread::LogResult(const QString &title, int result)
{
    switch (result) {
    case rcSuccess:
        Log(QStringLiteral("%1 : %2,RESULT,Success").arg(title, FTexts[16]));
        break;
    case rcWrongOpcode:
        Log(QStringLiteral("%1 : %2,RESULT,Fail").arg(title, FTexts[15]));
        break;
    case rcWrongSize:
        Log(QStringLiteral("%1 : %2,RESULT,Fail").arg(title, FTexts[18]));
        break;
    case rcRefused:
        Log(QStringLiteral("%1 : %2,RESULT,Fail").arg(title, FTexts[17]));
        break;
    default:
        break;
    }
}

void TCtrlThread::run()
{
    // A controller head is never built on a type that was not read.
    if (FLookupError.isValid())
        return;
    TRcClient client;
    if (!client.Connect(FEndpoint)) {
        Log(FTexts[1]);
        FRtnValue = rcConnectFailed;
        // The connection is aborted rather than closed, and no frame gets a result.
        client.Abort();
        return;
    }

    const TExchangeLogFn log = [this](const QString &line) { Log(line); };
    const int count = int(FDataArray.size());
    // Interruption is checked only between frames, so a frame in progress always runs to its
    // result.
    for (int i = 0; i < count && !isInterruptionRequested(); ++i) {
        TCtrlData &frame = FDataArray[i];
        // A frame without a title takes the thread's title, and that title is written back into
        // the caller's frame.
        if (frame.FTitle.isEmpty())
            frame.FTitle = FTitle;
        const QString title = frame.FTitle;
        Log(QStringLiteral("%1,START").arg(title));

        // Request: header, controller head, the frame's bytes.
        FPacketReq.Reset();
        // Both packets are cleared for each frame, so neither the dump nor the reply check sees
        // bytes from the previous frame.
        FPacketRes.Reset();
        // A server request carries id 0, an intersection request carries the controller number,
        // and any other type goes out as its own type code with id 0.
        if (FReqtType == ktServer)
            FPacketReq.SetHead(quint8(FReqOpcode), ktServer, 0);
        else if (FReqtType == ktIntersection)
            FPacketReq.SetHead(quint8(FReqOpcode), ktIntersection, quint16(FLcId));
        else
            FPacketReq.SetHead(quint8(FReqOpcode), quint8(FReqtType), 0);
        // fits records whether the head and data fit the packet; an oversized request is still
        // logged as SND, then fails in RcSendLogged without being sent.
        bool fits = FPacketReq.AddDazavaHead(quint8(FLcType), quint8(FReqOpcode));
        if (frame.FReqDataSize > 0) {
            // Never read past the frame's bytes: missing bytes are sent as zeros.
            const int have = qMin(int(frame.FReqData.size()), frame.FReqDataSize);
            // The space is reserved first, then the available bytes are copied at offset 2.
            // Example: FReqDataSize 6 with 4 bytes in FReqData copies 4 bytes and leaves 2 zero.
            fits = fits && FPacketReq.AddDazavaData(nullptr, quint32(frame.FReqDataSize));
            if (fits && have > 0)
                std::memcpy(FPacketReq.Data + 2, frame.FReqData.constData(), size_t(have));
        }

        // Nothing may wait on the connection before a request: a peer that sent
        // unasked (a reply twice, a flood) would have its bytes taken as this
        // frame's reply. The list stops here as after a failed receive.
        if (!RcDrainLogged(client, FTexts, log)) {
            // The frame is marked as a receive failure, because the drained bytes were an unasked
            // reply.
            frame.FReturnVal = rcReceiveFailed;
            Log(QStringLiteral("%1 : %2,RESULT,Fail").arg(title, FTexts[23]));
            break;
        }

        // Send.
        if (!RcSendLogged(client, FPacketReq, FTexts, log, fits)) {
            frame.FReturnVal = rcSendFailed;
            Log(QStringLiteral("%1 : %2,RESULT,Fail").arg(title, FTexts[22]));
            break;
        }

        // Receive.
        if (!RcReceiveLogged(client, FPacketRes, FTexts, log)) {
            frame.FReturnVal = rcReceiveFailed;
            Log(QStringLiteral("%1 : %2,RESULT,Fail").arg(title, FTexts[23]));
            break;
        }

        // The frame's result comes from CheckReply and is written into the caller's array.
        frame.FReturnVal = CheckReply(frame, FPacketRes, FResOpcode, FReqOpcode);
        LogResult(title, frame.FReturnVal);
        // The pause comes only between frames, never after the last; a pause of zero or less skips
        // it.
        if (i + 1 < count && FFramePause > 0)
            QThread::msleep(ulong(FFramePause));
    }

    // The run reports success even when frames failed, since those results live in each frame;
    // only a failed closing step changes it.
    FRtnValue = rcSuccess;
    if (!RcCloseLogged(client, FPacketReq, FTexts, log))
        FRtnValue = rcCloseFailed;
}

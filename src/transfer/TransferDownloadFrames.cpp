/*
 * Builds the request-frame arrays of the window's downloads from plain values and buffers. Frame
 * wraps ExactFrame with the expected reply header and size. Record cuts or pads a buffer block to
 * an exact length. OptionHead makes the five-byte head that starts each option-board request. The
 * selector functions compute the one-byte part selectors that the day-plan and signal-map frames
 * carry, and a selector below zero yields no frames.
 */
#include "transfer/TransferDownloadFrames.h"

#include "foundation/QuorvalBase.h"
#include "transfer/UPDNUnit.h"

namespace {

TCtrlData Frame(const QByteArray &req, int resHeader, int resSize, const QString &title = QString())
{
    // ExactFrame takes the title before the reply header size, an order that differs from Frame's
    // parameters.
    return ExactFrame(req, resSize, title, resHeader);
}

// `size` bytes of a buffer: never read past it, zeros where it is short.
QByteArray Record(const QByteArray &buffer, int at, int size)
{
    // mid returns fewer bytes, or none, when at+size runs past the end, and resize then pads with
    // zeros. Example: a 10-byte buffer read at 8 for 5 bytes gives two data bytes followed by
    // three zeros.
    QByteArray r = buffer.mid(at, size);
    r.resize(size, '\0');
    return r;
}

QByteArray OptionHead(quint8 kind, quint8 command)
{
    QByteArray head;
    // Five bytes, with the kind and the command in the last two places.
    for (int b : {9, 192, 5, int(kind), int(command)})
        head.append(char(b));
    return head;
}

} // namespace

// The reply is expected with a header of 2 and a size of 3.
TCtrlDataArray CentreDbDownloadFrames() { return {Frame(QByteArray(), 2, 3)}; }

quint8 DayPlanDownloadSelector(int planIndex, int part)
{
    quint8 s = SetBitsToOneByte(0, 1028, quint8(planIndex));
    return SetBitsToOneByte(s, 4, quint8(part));
}

TCtrlDataArray DayPlanDownloadFrames(const QList<bool> &ticked, const QString &titleFormat)
{
    TCtrlDataArray frames;
    const QByteArray format = titleFormat.toUtf8();
    // Flags beyond DayPlanCount are ignored.
    for (int j = 0; j < qMin(int(ticked.size()), DayPlanCount); ++j) {
        if (!ticked[j])
            continue;
        for (int k = 0; k <= 1; ++k)
            frames << Frame(QByteArray(1, char(DayPlanDownloadSelector(j, k))), 2, 4,
                            QString::asprintf(format.constData(), j + 1, k + 1));
    }
    return frames;
}

int SignalMapDownloadSelector(TLcTypeEx type, int gennType, int ring)
{
    // A ring other than 1 or 2 has no selector on any type.
    if (ring != 1 && ring != 2)
        return -1;
    switch (type) {
    case lct2004:
        if (gennType < 0 || gennType > 1)
            return -1;
        // Example: a 2004 controller, class 1, ring 2 gives 0xF0|4 = 0xF4.
        return (gennType == 0 ? 0x00 : 0xF0) | (ring == 1 ? 0 : 4);
    case lct2010_3L:
        if (gennType < 0 || gennType > 6)
            return -1;
        // Example: a 3L controller, class 2, ring B gives (4<<4)|2 = 0x42.
        return ((ring == 1 ? 3 : 4) << 4) | gennType;
    case lct2010_4L:
        if (gennType < 0 || gennType > 6)
            return -1;
        // Example: a 4L controller, class 0, ring A gives 0x10.
        return ((ring == 1 ? 1 : 2) << 4) | gennType;
    default:
        return -1;
    }
}

TCtrlDataArray SignalMapDownloadFrames(TLcTypeEx type, int gennType, const QString &titleRingA,
                                       const QString &titleRingB)
{
    const int a = SignalMapDownloadSelector(type, gennType, 1);
    const int b = SignalMapDownloadSelector(type, gennType, 2);
    // Both rings must exist, or no frame is made for either.
    if (a < 0 || b < 0)
        return {};
    return {Frame(QByteArray(1, char(a)), 2, 4, titleRingA), Frame(QByteArray(1, char(b)), 2, 4, titleRingB)};
}

TCtrlDataArray CarTimerDownloadFrames(const QByteArray &carTimer)
{
    return {Frame(OptionHead(OptionKindCarTimer, OptionCmdDownload) + Record(carTimer, 0, int(sizeof(TCarTimer))),
                  7, 7)};
}

TCtrlDataArray VMSMsgDownloadFrames(const QByteArray &vmsMsgs, const QString &caption)
{
    TCtrlDataArray frames;
    const int size = int(sizeof(TVMSMsg));
    // Sixteen frames: message n goes in the byte after the head, and its record is read at offset
    // (n-1)*size.
    for (int n = 1; n <= 16; ++n) {
        QByteArray req = OptionHead(OptionKindVMS, OptionCmdDownload);
        req.append(char(n));
        req += Record(vmsMsgs, (n - 1) * size, size);
        // Titles run from caption(01-16) to caption(16-16).
        frames << Frame(req, 8, 8, QStringLiteral("%1(%2-%3)").arg(caption).arg(n, 2, 10, QLatin1Char('0')).arg(16));
    }
    return frames;
}

TCtrlDataArray VMSSchdDownloadFrames(const QByteArray &vmsSchds)
{
    return {Frame(OptionHead(OptionKindVMS, OptionCmdVMSSchdDownload) + Record(vmsSchds, 0, int(sizeof(TVMSSchds))),
                  7, 7)};
}

TCtrlDataArray SpillBackDownloadFrames(const QByteArray &spillBacks)
{
    return {Frame(OptionHead(OptionKindSpillBack, OptionCmdDownload)
                      + Record(spillBacks, 0, int(sizeof(TSpillBacks))),
                  7, 7)};
}

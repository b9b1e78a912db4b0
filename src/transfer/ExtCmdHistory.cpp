/*
 * Converts the extended-command settings between screen values and the TExtendCommand record, and
 * works out the requests that read the dump history ring. BuildExtCmd packs the eight byte values,
 * the tick boxes and the small bit fields of TControls into a zeroed record. DisplayExtCmd unpacks
 * a received block the same way, so each field position must match in both. OutOfRange checks
 * TControls against the field widths before packing. DumpHistory splits the ring between its
 * oldest and newest entries into requests of at most ten entries and builds their request bytes.
 */
#include "transfer/ExtCmdHistory.h"

#include "transfer/UPDNUnit.h"

namespace ExtCmd {

// The record has to be exactly one block, so RecordBytes and RecordFromPrefix map it byte for
// byte.
static_assert(sizeof(TExtendCommand) == BlockSize);

namespace {
// The bit field of `width` bits from bit `start`, as the record's accessors take it.
constexpr int Field(int start, int width) { return start * 256 + width; }
// Tick i goes to the single bit i of command cmdNo; for comparison, a wider field such as Field(4,
// 4) is encoded as 4 * 256 + 4 = 1028.
void SetTicks(TExtendCommand &r, int cmdNo, const bool *ticks, int count)
{
    for (int i = 0; i < count; ++i)
        r.SetCmdBits(cmdNo, Field(i, 1), ticks[i] ? 1 : 0);
}
void GetTicks(const TExtendCommand &r, int cmdNo, bool *ticks, int count)
{
    for (int i = 0; i < count; ++i)
        ticks[i] = r.GetCmdBits(cmdNo, Field(i, 1)) != 0;
}
// The eight whole-byte commands cmd01..cmd08.
quint8 *SpinByte(TExtendCommand &r, int i)
{
    // i must be 0..7; the callers loop over exactly that range.
    quint8 *const bytes[8] = {&r.cmd01, &r.cmd02, &r.cmd03, &r.cmd04, &r.cmd05, &r.cmd06, &r.cmd07, &r.cmd08};
    return bytes[i];
}
} // namespace

QStringList Cmd15Items() { return {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}; }

QString OutOfRange(const TControls &c, int cmd12_1Max, int cmd12_5Max)
{
    // Returns the name of the first control that is out of range, checked in this order, or an
    // empty text when all fit. For example, Spin[2] of 300 gives "ExtCmd03".
    for (int i = 0; i < 8; ++i)
        if (c.Spin[i] < 0 || c.Spin[i] > 255)
            return QStringLiteral("ExtCmd%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    if (c.Cmd12_1 < 0 || c.Cmd12_1 > cmd12_1Max)
        return QStringLiteral("ExtCmd12_1");
    if (c.Cmd12_5 < 0 || c.Cmd12_5 > cmd12_5Max)
        return QStringLiteral("ExtCmd12_5");
    // The limits 3 and 7 are the largest values of the 2-bit and 3-bit fields that BuildExtCmd
    // packs these values into.
    if (c.Cmd13_7 < 0 || c.Cmd13_7 > 3)
        return QStringLiteral("ExtCmd13_7");
    if (c.Cmd13_4 < 0 || c.Cmd13_4 > 7)
        return QStringLiteral("ExtCmd13_4");
    if (c.Cmd13_1 < 0 || c.Cmd13_1 > 7)
        return QStringLiteral("ExtCmd13_1");
    return QString();
}

// Clamps the read value between Cmd12EditMax and 15, the largest value a 4-bit field holds; a read
// value of 20 gives 15.
int Cmd12EditMaximum(int read) { return qBound(Cmd12EditMax, read, 15); }

QByteArray BuildExtCmd(const TControls &c)
{
    // The record starts from zeros, so bits that no control covers are sent as 0.
    TExtendCommand r = ZeroRecord<TExtendCommand>();
    // Each value is cut to its low byte, so 300 would store 44; OutOfRange reports such values.
    for (int i = 0; i < 8; ++i)
        *SpinByte(r, i) = quint8(c.Spin[i] & 0xFF);
    SetTicks(r, 9, c.Cmd09, 4);
    // Bits 4-7 of cmd09 no control edits: they go back as read.
    r.SetCmdBits(9, Field(4, 4), quint8(c.Cmd09Kept >> 4));
    SetTicks(r, 10, c.Cmd10, 8);
    SetTicks(r, 11, c.Cmd11, 8);
    r.SetCmdBits(12, Field(0, 4), quint8(c.Cmd12_1));
    r.SetCmdBits(12, Field(4, 4), quint8(c.Cmd12_5));
    r.SetCmdBits(13, Field(0, 3), quint8(c.Cmd13_1));
    r.SetCmdBits(13, Field(3, 3), quint8(c.Cmd13_4));
    r.SetCmdBits(13, Field(6, 2), quint8(c.Cmd13_7));
    SetTicks(r, 14, c.Cmd14, 8);
    bool ok = false;
    const int n = c.Cmd15Text.trimmed().toInt(&ok);
    // A text that is not a number sends 10: "20" gives 20, and an empty text gives 10.
    r.cmd15 = quint8(ok ? n & 0xFF : 10);
    SetTicks(r, 16, c.Cmd16, 8);
    SetTicks(r, 17, c.Cmd17, 8);
    return RecordBytes(r);
}

TControls DisplayExtCmd(const QByteArray &block, int *cmd15Item)
{
    TExtendCommand r = RecordFromPrefix<TExtendCommand>(block);
    TControls c;
    for (int i = 0; i < 8; ++i)
        c.Spin[i] = *SpinByte(r, i);
    GetTicks(r, 9, c.Cmd09, 4);
    // The high nibble is kept in place, so the shift by 4 in BuildExtCmd puts it back unchanged.
    c.Cmd09Kept = quint8(r.GetCmdBits(9, Field(4, 4)) << 4);
    GetTicks(r, 10, c.Cmd10, 8);
    GetTicks(r, 11, c.Cmd11, 8);
    c.Cmd12_1 = r.GetCmdBits(12, Field(0, 4));
    c.Cmd12_5 = r.GetCmdBits(12, Field(4, 4));
    c.Cmd13_1 = r.GetCmdBits(13, Field(0, 3));
    c.Cmd13_4 = r.GetCmdBits(13, Field(3, 3));
    c.Cmd13_7 = r.GetCmdBits(13, Field(6, 2));
    GetTicks(r, 14, c.Cmd14, 8);
    GetTicks(r, 16, c.Cmd16, 8);
    GetTicks(r, 17, c.Cmd17, 8);
    // A cmd15 value other than 10, 20 or 30 gives item -1 and an empty text.
    const int item = int(Cmd15Items().indexOf(QString::number(r.cmd15)));
    c.Cmd15Text = item >= 0 ? Cmd15Items().at(item) : QString();
    if (cmd15Item)
        *cmd15Item = item;
    return c;
}

} // namespace ExtCmd

namespace DumpHistory {

int StartAfterState(int c) { return NextDumpStartIndex(c); }

// Gives the start index of the part before s: s 20 and n 10 give 10, while s 5 and n 10 wrap to 5
// - 10 + RingSize.
int StartAfterPart(int s, int n) { return s > 0 && s - n > 0 ? s - n : s - n + RingSize; }

QList<QPair<int, int>> AllHistoryRequests(int C, int T)
{
    QList<QPair<int, int>> out;
    if (C <= 0 || T <= 0)
        return out;
    // C is the newest index and T the number of entries. C below T means the entries wrap past the
    // start of the ring, and O is the oldest index.
    const bool wrapped = C < T;
    const int O = wrapped ? C - T + RingSize + 1 : C - T + 1;
    int e = C;
    // The first request covers C and the nine entries before it, so it steps by 9; later requests
    // step by 10.
    int step = 9;
    bool first = true;
    // at most one request per ten entries of the ring, and one more
    for (int guard = 0; guard <= RingSize / 10 + 2; ++guard) {
        if (!wrapped) {
            // Example with C 25 and T 25: O is 1, and the requests are (16, 10), (6, 10) and a
            // last (1, 5), which together cover 1..25.
            if (e - step >= O) {
                e -= step;
                out.append({e, 10});
            } else {
                // The last request counts from O up to the previous start. In the first pass it
                // also counts C itself, so C 5 and T 5 give one request (1, 5).
                const int n = e - O + (first ? 1 : 0);
                e = O;
                if (n > 0)
                    out.append({e, n});
                break;
            }
        } else {
            if (e - step > 0 || e - step + RingSize >= O) {
                e -= step;
                // Starts at or below zero are moved up by RingSize.
                out.append({e > 0 ? e : e + RingSize, 10});
            } else {
                const int d = e - O + (first ? 1 : 0);
                const int n = d >= 0 ? d : d + RingSize;
                e = O;
                if (n > 0)
                    out.append({e > 0 ? e : e + RingSize, n});
                break;
            }
        }
        step = 10;
        first = false;
    }
    return out;
}

QByteArray PartRequest(int start, int count)
{
    // A fixed five-byte prefix comes first, then start and count as 16-bit little-endian values; a
    // start of 300 gives the bytes 0x2C 0x01.
    QByteArray r = QByteArray::fromHex("09c0050412");
    r.append(char(start & 0xFF)).append(char((start >> 8) & 0xFF));
    r.append(char(count & 0xFF)).append(char((count >> 8) & 0xFF));
    return r;
}

QString WorkbookName(const QDate &date, bool korean)
{
    // The date is written year first for Korean and day first otherwise.
    return QStringLiteral("DumpData_") + date.toString(korean ? QStringLiteral("yyyyMMdd") : QStringLiteral("ddMMyyyy"));
}

} // namespace DumpHistory

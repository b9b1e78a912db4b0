#include "transfer/ExtCmdHistory.h"

#include "transfer/UPDNUnit.h"

namespace ExtCmd {

namespace {
quint8 Bits(const bool *ticks, int count)
{
    quint8 v = 0;
    for (int i = 0; i < count; ++i)
        if (ticks[i])
            v |= quint8(1 << i);
    return v;
}
void Ticks(quint8 v, bool *ticks, int count)
{
    for (int i = 0; i < count; ++i)
        ticks[i] = (v >> i) & 1;
}
} // namespace

QStringList Cmd15Items() { return {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}; }

QString OutOfRange(const TControls &c)
{
    for (int i = 0; i < 8; ++i)
        if (c.Spin[i] < 0 || c.Spin[i] > 255)
            return QStringLiteral("ExtCmd%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    if (c.Cmd12_1 < 0 || c.Cmd12_1 > 8)
        return QStringLiteral("ExtCmd12_1");
    if (c.Cmd12_5 < 0 || c.Cmd12_5 > 8)
        return QStringLiteral("ExtCmd12_5");
    if (c.Cmd13_7 < 0 || c.Cmd13_7 > 3)
        return QStringLiteral("ExtCmd13_7");
    if (c.Cmd13_4 < 0 || c.Cmd13_4 > 7)
        return QStringLiteral("ExtCmd13_4");
    if (c.Cmd13_1 < 0 || c.Cmd13_1 > 7)
        return QStringLiteral("ExtCmd13_1");
    return QString();
}

QByteArray BuildExtCmd(const TControls &c)
{
    QByteArray b(BlockSize, 0);
    for (int i = 0; i < 8; ++i)
        b[i] = char(c.Spin[i] & 0xFF);
    b[8] = char(Bits(c.Cmd09, 4) | (c.Cmd09Kept & 0xF0));
    b[9] = char(Bits(c.Cmd10, 8));
    b[10] = char(Bits(c.Cmd11, 8));
    b[11] = char((c.Cmd12_1 & 0x0F) | ((c.Cmd12_5 & 0x0F) << 4));
    b[12] = char((c.Cmd13_1 & 0x07) | ((c.Cmd13_4 & 0x07) << 3) | ((c.Cmd13_7 & 0x03) << 6));
    b[13] = char(Bits(c.Cmd14, 8));
    bool ok = false;
    const int n = c.Cmd15Text.trimmed().toInt(&ok);
    b[14] = char(ok ? n & 0xFF : 10);
    b[15] = char(Bits(c.Cmd16, 8));
    b[16] = char(Bits(c.Cmd17, 8));
    return b;
}

TControls DisplayExtCmd(const QByteArray &block, int *cmd15Item)
{
    QByteArray b = block.left(BlockSize);
    b.resize(BlockSize, '\0');
    const auto at = [&](int i) { return quint8(b.at(i)); };
    TControls c;
    for (int i = 0; i < 8; ++i)
        c.Spin[i] = at(i);
    Ticks(at(8), c.Cmd09, 4);
    c.Cmd09Kept = at(8) & 0xF0;
    Ticks(at(9), c.Cmd10, 8);
    Ticks(at(10), c.Cmd11, 8);
    c.Cmd12_1 = at(11) & 0x0F;
    c.Cmd12_5 = at(11) >> 4;
    c.Cmd13_1 = at(12) & 0x07;
    c.Cmd13_4 = (at(12) >> 3) & 0x07;
    c.Cmd13_7 = at(12) >> 6;
    Ticks(at(13), c.Cmd14, 8);
    Ticks(at(15), c.Cmd16, 8);
    Ticks(at(16), c.Cmd17, 8);
    const int item = int(Cmd15Items().indexOf(QString::number(at(14))));
    c.Cmd15Text = item >= 0 ? Cmd15Items().at(item) : QString();
    if (cmd15Item)
        *cmd15Item = item;
    return c;
}

} // namespace ExtCmd

namespace DumpHistory {

int StartAfterState(int c) { return NextDumpStartIndex(c); }

int StartAfterPart(int s, int n) { return s > 0 && s - n > 0 ? s - n : s - n + RingSize; }

QList<QPair<int, int>> AllHistoryRequests(int C, int T)
{
    QList<QPair<int, int>> out;
    if (C <= 0 || T <= 0)
        return out;
    const bool wrapped = C < T;
    const int O = wrapped ? C - T + RingSize + 1 : C - T + 1;
    int e = C;
    int step = 9;
    bool first = true;
    // at most one request per ten entries of the ring, and one more
    for (int guard = 0; guard <= RingSize / 10 + 2; ++guard) {
        if (!wrapped) {
            if (e - step >= O) {
                e -= step;
                out.append({e, 10});
            } else {
                const int n = e - O + (first ? 1 : 0);
                e = O;
                if (n > 0)
                    out.append({e, n});
                break;
            }
        } else {
            if (e - step > 0 || e - step + RingSize >= O) {
                e -= step;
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
    QByteArray r = QByteArray::fromHex("09c0050412");
    r.append(char(start & 0xFF)).append(char((start >> 8) & 0xFF));
    r.append(char(count & 0xFF)).append(char((count >> 8) & 0xFF));
    return r;
}

QString WorkbookName(const QDate &date, bool korean)
{
    return QStringLiteral("DumpData_") + date.toString(korean ? QStringLiteral("yyyyMMdd") : QStringLiteral("ddMMyyyy"));
}

} // namespace DumpHistory

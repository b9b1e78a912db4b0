/*
 * Turns controller blocks into the rows the transfer window shows, and the actuated-control
 * variables back into a block. Each block is read through Read, so a short block leaves the rest
 * of its record zero and a long one is cut. The clock, VMS and countdown-timer functions only
 * read. The actuated-variable pair converts in both directions, and its frames wrap the 192-byte
 * record for the download and upload runs.
 */
#include "transfer/TransferCentreRows.h"

#include <cstring>

#include "foundation/Cp949.h"
#include "transfer/UPDNUnit.h"

namespace {

// Zeroes the record, then copies at most sizeof(T) bytes. A 10-byte block read as a 24-byte record
// leaves bytes 10..23 zero, and an empty block gives an all-zero record.
template<typename T>
T Read(const QByteArray &block)
{
    T value;
    std::memset(&value, 0, sizeof(T));
    std::memcpy(&value, block.constData(), size_t(qMin<qsizetype>(block.size(), qsizetype(sizeof(T)))));
    return value;
}

} // namespace

QByteArray ClockBytes(const QDateTime &moment)
{
    QByteArray clock(7, 0);
    if (!moment.isValid())
        return clock;
    const QDate d = moment.date();
    const QTime t = moment.time();
    // Only the year within its century fits the byte: 2024 gives 24.
    clock[0] = char(d.year() % 100);
    clock[1] = char(d.month());
    clock[2] = char(d.day());
    clock[3] = char(t.hour());
    clock[4] = char(t.minute());
    clock[5] = char(t.second());
    // Qt counts Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves Monday to Saturday at
    // 1..6.
    clock[6] = char(d.dayOfWeek() % 7); // Qt: 7 Sunday
    return clock;
}

QList<QVariantList> VMSMsgRows(const QByteArray &block)
{
    const TVMSMsgs msgs = Read<TVMSMsgs>(block);
    QList<QVariantList> rows(16);
    for (const TVMSMsg &m : msgs.Items) {
        // Entries are placed by their own index, not their position. Index 0 or above 16 is
        // dropped, and a repeated index overwrites the earlier row.
        if (m.FIndex == 0 || m.FIndex > 16)
            continue;
        // The text may fill its field without a terminating zero, so qstrnlen stops at the field's
        // end.
        const QByteArray raw(m.FMessage, int(qstrnlen(m.FMessage, sizeof(m.FMessage))));
        rows[m.FIndex - 1] = {FromCp949(raw), m.FDirection, m.FType, m.FDispTime, m.FFont, m.FTextColor, m.FBgColor,
                              m.FBlink, m.FFuncType, m.FDispMode, m.FAppearType, m.FAppearSpeed, m.FDisappearType,
                              m.FDisappearSpeed, 0};
    }
    return rows;
}

QList<QVariantList> VMSSchdRows(const QByteArray &block)
{
    const TVMSSchds schds = Read<TVMSSchds>(block);
    QList<QVariantList> rows(10);
    for (int k = 0; k < 10; ++k) {
        const TVMSSchd &s = schds.Items[k];
        // Entries that IsEmpty reports keep their default empty list, so the grid shows the slot
        // as unused.
        if (s.IsEmpty())
            continue;
        rows[k] = {s.FMonth, s.FDay, s.FWkd, s.FStartHour, s.FStartMin, s.FEndHour, s.FEndMin,
                   s.FBright, s.FDirection, s.FType, 0};
    }
    return rows;
}

QList<QVariantList> CarTimerRows(const QByteArray &block)
{
    const TCarTimer timer = Read<TCarTimer>(block);
    static const char *const flags[4] = {"isEnable", "isWireless", "isPowerOff", "isSpecial"};
    static const int bits[4] = {CarTimerEnableIndex, CarTimerWirelessIndex, CarTimerPowerOffIndex,
                                CarTimerSpecialIndex};
    QList<QVariantList> rows;
    for (int r = 0; r < 8; ++r) {
        // r % 4 picks both the flag name and its bit. For r = 5 that gives "LEFT-TURN",
        // "isWireless" and CarTimerWirelessIndex read from leftState.
        const bool left = r >= 4;
        QVariantList row{QString::fromLatin1(left ? "LEFT-TURN" : "STRAIGHT"), QString::fromLatin1(flags[r % 4])};
        // Two label columns plus 16 directions give the 18 entries of CarTimerGridColumns.
        for (int d = 0; d < 16; ++d)
            row << int(GetCarTimerStateBits(left ? timer.leftState[d] : timer.strState[d], bits[r % 4]));
        rows << row;
    }
    return rows;
}

bool TActuateVarView::operator==(const TActuateVarView &o) const
{
    // memcmp covers every value of both arrays (64 and 32 ints), so one changed cell makes the
    // views unequal.
    return Mode == o.Mode && Ped == o.Ped && std::memcmp(Phase, o.Phase, sizeof(Phase)) == 0
           && std::memcmp(CheckTime, o.CheckTime, sizeof(CheckTime)) == 0;
}

QByteArray BuildActuateVar(const TActuateVarView &view)
{
    TActuateVar v;
    std::memset(&v, 0, sizeof(v));
    v.act_mode = view.Mode ? 1 : 0;
    v.act_ped = view.Ped ? 1 : 0;
    for (int p = 0; p < 8; ++p) {
        // Each phase entry is written as its first 8 bytes. Values are cut to a byte, so 300
        // becomes 44.
        auto *bytes = reinterpret_cast<quint8 *>(&v.act_phaseInfo[p]);
        for (int k = 0; k < 8; ++k)
            bytes[k] = quint8(view.Phase[p][k]);
    }
    for (int ch = 0; ch < 32; ++ch)
        v.occ_check_time[ch] = quint8(view.CheckTime[ch]);
    return QByteArray(reinterpret_cast<const char *>(&v), int(sizeof(v)));
}

TActuateVarView ActuateVarView(const QByteArray &block)
{
    const TActuateVar v = Read<TActuateVar>(block);
    TActuateVarView view;
    // Only a byte of exactly 1 ticks the box. A stored 2 reads back as unticked and is rebuilt as
    // 0.
    view.Mode = v.act_mode == 1;
    view.Ped = v.act_ped == 1;
    for (int p = 0; p < 8; ++p) {
        const auto *bytes = reinterpret_cast<const quint8 *>(&v.act_phaseInfo[p]);
        for (int k = 0; k < 8; ++k)
            view.Phase[p][k] = bytes[k];
    }
    for (int ch = 0; ch < 32; ++ch)
        view.CheckTime[ch] = v.occ_check_time[ch];
    return view;
}

TCtrlDataArray ActuateVarDownloadFrames(const QByteArray &actuateVar)
{
    // Left then resize always gives exactly sizeof(TActuateVar) bytes: a shorter block is padded
    // with zeros, a longer one is cut.
    QByteArray request = actuateVar.left(int(sizeof(TActuateVar)));
    request.resize(int(sizeof(TActuateVar)), '\0');
    // 2 is the reply size this frame expects; the upload below expects the 2 header bytes plus the
    // record.
    return {ExactFrame(request, 2)};
}

TCtrlDataArray ActuateVarUploadFrames()
{
    return {ExactFrame(QByteArray(), 2 + int(sizeof(TActuateVar)))};
}

/*
 * Files the replies of a transfer run into the controller-side buffers of TTransferBuffers.
 * FileTransferReplies first checks that the run, and then each frame, returned Accepted.
 * FileTransferReply routes each frame by its request opcode: first through the whole-record table,
 * which picks the buffer by controller generation, then through special cases that place
 * part-records at computed offsets or tell shared opcodes apart by length or request byte. Every
 * copy is bounds-checked, and a copy that does not fit changes nothing and makes the result false.
 * Clear must size the buffers first, since offset copies fail against an empty array.
 */
#include "transfer/TransferDispatch.h"

#include "transfer/UPDNUnit.h"

namespace {

// Both the whole run and each frame must return this value before anything is filed.
constexpr int Accepted = 99996;

// Copies count bytes of data from `from` into target at `at`; false (nothing
// copied) when either range lies outside.
bool CopyInto(QByteArray &target, int at, const QByteArray &data, int from, int count)
{
    // Both ranges must lie inside their arrays. For a 40-byte target, at 30 with count 20 reaches
    // 50 and is refused.
    if (at < 0 || from < 0 || count < 0 || at + count > target.size() || from + count > data.size())
        return false;
    target.replace(at, count, data.constData() + from, count);
    return true;
}

// The whole record: the length must be exactly the target's size.
bool CopyExact(QByteArray &target, const QByteArray &data, int from, int length)
{
    // A 39-byte reply meant for the 40-byte network record is refused rather than filed partly.
    if (length != target.size())
        return false;
    return CopyInto(target, 0, data, from, length);
}

// Out-of-range reads give 0, so a short reply reads as kind or command 0 instead of failing here.
quint8 At(const QByteArray &a, int i) { return i >= 0 && i < a.size() ? quint8(a.at(i)) : quint8(0); }

// Byte 3 is the board kind and byte 4 the command. For kind 1, byte 5 is the bank number and the
// data starts at byte 6; the other kinds start at byte 5. The index is the frame's position in the
// run, which places one entry per frame.
bool FileOptionBoard(TTransferBuffers &b, const TCtrlData &f, int length, int index)
{
    const QByteArray &d = f.FResData;
    if (d.size() < 5)
        return false;
    const quint8 kind = At(d, 3);
    const quint8 command = At(d, 4);
    switch (kind) {
    case 1:
        // A bank number other than 1 or 2 fails the frame.
        if (At(d, 5) == 1)
            return CopyExact(b.LSystemBank1, d, 6, length - 6);
        if (At(d, 5) == 2)
            return CopyExact(b.LSystemBank2, d, 6, length - 6);
        return false;
    case 2:
        if (command == 19)
            return index < 16 && length - 6 == int(sizeof(TVMSMsg))
                   && CopyInto(b.LVMSMsgs, index * int(sizeof(TVMSMsg)), d, 6, length - 6);
        if (command == 35)
            return CopyInto(b.LVMSSchds, index * int(sizeof(TVMSSchd)), d, 5, length - 5);
        // Commands not listed here are accepted without filing anything.
        return true;
    case 3:
        if (command == 19)
            return CopyExact(b.LCarTimer, d, 5, length - 5);
        if (command == 65)
            return CopyExact(b.LCarTimerStatus, d, 5, length - 5);
        return true;
    case 4:
        if (command == 17)
            return CopyExact(b.LDumpInfo, d, 5, length - 5);
        if (command == 19)
            return CopyInto(b.LDumpDatas, 0, d, 5, length - 5);
        return true;
    case 5:
        // Each spill-back frame fills entry index. An index past the record's end fails in
        // CopyInto.
        return CopyInto(b.LSpillBacks, index * int(sizeof(TSpillBack)), d, 5, length - 5);
    // Unknown board kinds are accepted without filing.
    default:
        return true;
    }
}

// The replies that carry one whole record of a kind: the buffer it fills (by
// controller generation where the record differs), its length exactly the record's.
struct TWholeReply
{
    // The request opcode the reply answers.
    quint16 Opcode;
    // The buffer used when the type is lct2004.
    QByteArray TTransferBuffers::*Of2004;
    // The buffer used for every other type.
    QByteArray TTransferBuffers::*Of2010;
};
using TReplyBuffers = TTransferBuffers;
// Only opcodes 162 and 194 name different buffers per generation; the rest name the same buffer
// twice.
const TWholeReply kWholeReplies[] = {
    {66, &TReplyBuffers::LClock, &TReplyBuffers::LClock},
    {100, &TReplyBuffers::FExtCmd, &TReplyBuffers::FExtCmd},
    {162, &TReplyBuffers::LStartUpCode_2004, &TReplyBuffers::LStartUpCode_2010},
    {166, &TReplyBuffers::LHoliDayPlan, &TReplyBuffers::LHoliDayPlan},
    {170, &TReplyBuffers::LWeekPlan, &TReplyBuffers::LWeekPlan},
    {182, &TReplyBuffers::LFunctionTable, &TReplyBuffers::LFunctionTable},
    {194, &TReplyBuffers::LFlashMap_2004, &TReplyBuffers::LFlashMap_2010},
    {210, &TReplyBuffers::LInOutPed, &TReplyBuffers::LInOutPed},
    {214, &TReplyBuffers::LConflictMap, &TReplyBuffers::LConflictMap},
    {216, &TReplyBuffers::LDevices, &TReplyBuffers::LDevices},
};

} // namespace

void TTransferBuffers::Clear()
{
    // Each buffer is given its record's full size, because the offset copies (day-plan halves,
    // rings, detector halves) and CopyExact check against it. FCommonCmd alone is left empty,
    // since its size comes from the reply.
    const auto zero = [](QByteArray &a, int n) { a = QByteArray(n, 0); };
    zero(LClock, ClockSize);
    zero(LStartUpCode_2004, StartUpCode2004Size);
    zero(LStartUpCode_2010, StartUpCode2010Size);
    zero(LSignalMap_2004, SignalMap2004Size);
    zero(LSignalMap_2010, SignalMap2010Size);
    zero(LFlashMap_2004, FlashMap2004Size);
    zero(LFlashMap_2010, FlashMap2010Size);
    zero(LDetector, DetectorSize);
    zero(LDayPlan, DayPlanSize);
    zero(LWeekPlan, WeekPlanSize);
    zero(LHoliDayPlan, HoliDayPlanSize);
    zero(LFunctionTable, int(sizeof(FunctionTables)));
    zero(LInOutPed, int(sizeof(InOutPed)));
    zero(LConflictMap, ConflictMapSize);
    zero(LSpillBacks, int(sizeof(TSpillBacks)));
    zero(LNetwork, int(sizeof(TNetwork)));
    zero(LDevices, int(sizeof(TDevices)));
    zero(LVMSMsgs, int(sizeof(TVMSMsgs)));
    zero(LVMSSchds, int(sizeof(TVMSSchds)));
    zero(LCarTimer, int(sizeof(TCarTimer)));
    zero(LCarTimerStatus, int(sizeof(TCarTimerStatus)));
    zero(LSystemBank1, int(sizeof(TSystemBank1)));
    zero(LSystemBank2, int(sizeof(TSystemBank2)));
    zero(LDumpInfo, int(sizeof(TDumpInfo)));
    zero(LDumpDatas, int(sizeof(TDumpDatas)));
    zero(FExtCmd, int(sizeof(TExtendCommand)));
    zero(FActuateVar, int(sizeof(TActuateVar)));
    zero(FUPSStatus, int(sizeof(TUPSStatus)));
    zero(FUPSVendor, int(sizeof(TUPSVendor)));
    zero(FUPSControl, 1);
    FCommonCmd.clear();
}

// Name and pointer pairs in the order Clear sizes them, plus FCommonCmd. The pointers stay valid
// only while this object lives.
QList<QPair<const char *, const QByteArray *>> TTransferBuffers::All() const
{
    return {{"LClock", &LClock}, {"LStartUpCode_2004", &LStartUpCode_2004},
            {"LStartUpCode_2010", &LStartUpCode_2010}, {"LSignalMap_2004", &LSignalMap_2004},
            {"LSignalMap_2010", &LSignalMap_2010}, {"LFlashMap_2004", &LFlashMap_2004},
            {"LFlashMap_2010", &LFlashMap_2010}, {"LDetector", &LDetector}, {"LDayPlan", &LDayPlan},
            {"LWeekPlan", &LWeekPlan}, {"LHoliDayPlan", &LHoliDayPlan}, {"LFunctionTable", &LFunctionTable},
            {"LInOutPed", &LInOutPed}, {"LConflictMap", &LConflictMap}, {"LSpillBacks", &LSpillBacks},
            {"LNetwork", &LNetwork}, {"LDevices", &LDevices}, {"LVMSMsgs", &LVMSMsgs},
            {"LVMSSchds", &LVMSSchds}, {"LCarTimer", &LCarTimer}, {"LCarTimerStatus", &LCarTimerStatus},
            {"LSystemBank1", &LSystemBank1}, {"LSystemBank2", &LSystemBank2}, {"LDumpInfo", &LDumpInfo},
            {"LDumpDatas", &LDumpDatas}, {"FExtCmd", &FExtCmd}, {"FActuateVar", &FActuateVar},
            {"FUPSStatus", &FUPSStatus}, {"FUPSVendor", &FUPSVendor}, {"FUPSControl", &FUPSControl},
            {"FCommonCmd", &FCommonCmd}};
}

bool FileTransferReply(TTransferBuffers &b, TLcTypeEx type, quint16 reqOpcode, const TCtrlData &f, int index)
{
    const QByteArray &d = f.FResData;
    // The reply's size less its header is the length every copy below checks.
    const int length = f.FResDataSize - f.FResHeaderSize;
    // The table is searched first, so an opcode listed there never reaches the switch.
    for (const TWholeReply &whole : kWholeReplies)
        if (whole.Opcode == reqOpcode)
            return CopyExact(b.*(type == lct2004 ? whole.Of2004 : whole.Of2010), d, 0, length);
    switch (reqOpcode) {
    case 178: {
        // Both the plan and the half come from the first request byte. At gives 0 on an empty
        // request, which the check below rejects.
        const quint8 req = At(f.FReqData, 0);
        const int plan = GetBitsByOneByte(req, 1028);
        const int half = GetBitsByOneByte(req, 4);
        if (f.FReqData.isEmpty() || plan >= DayPlanCount || half > 1 || length != DayPlanPartSize)
            return false;
        // Plan 2, half 1 lands at 2 * DayPlanPlanSize + DayPlanPartSize.
        return CopyInto(b.LDayPlan, plan * DayPlanPlanSize + half * DayPlanPartSize, d, 0, length);
    }
    case 190: {
        // the echoed request byte, then the ring
        if (f.FReqData.isEmpty() || length != 1 + SignalRingSize)
            return false;
        // A negative offset means the request byte names no ring, and the frame fails.
        const int at = SignalMapRingOffset(type, At(f.FReqData, 0));
        QByteArray &target = type == lct2004 ? b.LSignalMap_2004 : b.LSignalMap_2010;
        return at >= 0 && CopyInto(target, at, d, 1, SignalRingSize);
    }
    // The two detector replies fill the lower half at 0 and the upper half at 224.
    case 198: return length == 32 * DetectorEntrySize && CopyInto(b.LDetector, 0, d, 0, length);
    case 204: return length == 32 * DetectorEntrySize && CopyInto(b.LDetector, 224, d, 0, length);
    // The common command keeps the reply as it comes, at any size.
    case 206: b.FCommonCmd = d; return true;
    // Opcode 218 answers both the actuated-variable upload and the network upload, so the length
    // tells them apart: the actuated record's size, no data as an acknowledgement, or otherwise
    // exactly the network record.
    case 218:
        if (length == int(sizeof(TActuateVar)))
            return CopyExact(b.FActuateVar, d, 0, length);
        if (length <= 0)
            return true; // an acknowledgement without data
        return CopyExact(b.LNetwork, d, 0, length);
    // Opcode 220 also serves the actuated download, whose request is exactly the record's size and
    // must get an empty reply. For the UPS requests the whole reply, not the length, must match
    // the record: a 24-byte status fills FUPSStatus.
    case 220:
        // the actuated-variable download is acknowledged without data; the UPS
        // requests are told apart by their first byte, each with its record size
        if (f.FReqData.size() == int(sizeof(TActuateVar)))
            return d.isEmpty();
        switch (At(f.FReqData, 0)) {
        case 48: return CopyExact(b.FUPSStatus, d, 0, int(d.size()));
        case 49: return CopyExact(b.FUPSControl, d, 0, int(d.size()));
        case 50: return CopyExact(b.FUPSVendor, d, 0, int(d.size()));
        default: return false;
        }
    // Option-board replies need the frame index to place their entries.
    case 84: return FileOptionBoard(b, f, length, index);
    // Other opcodes are accepted without filing anything.
    default: return true;
    }
}

bool FileTransferReplies(TTransferBuffers &buffers, TLcTypeEx type, quint16 reqOpcode,
                         const TCtrlDataArray &frames, int threadResult)
{
    if (threadResult != Accepted)
        return false; // no connection or a failed close: nothing is filed
    // An empty run counts as a failure. Later frames are still filed after one fails, so a partial
    // run still fills what it can.
    bool all = !frames.isEmpty();
    for (int i = 0; i < frames.size(); ++i) {
        const TCtrlData &f = frames.at(i);
        if (f.FReturnVal != Accepted || !FileTransferReply(buffers, type, reqOpcode, f, i))
            all = false;
    }
    return all;
}

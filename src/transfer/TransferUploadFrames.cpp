/*
 * Builds the request frames of every upload kind: option-board requests, per-ring signal-map
 * selectors, per-plan day-plan selectors and the sixteen VMS-message frames. It also turns
 * uploaded controller blocks into the cells and rows the window's grids show. Each frame expects
 * an exact reply size that includes a 2-byte head.
 */
#include "transfer/TransferUploadFrames.h"

#include "transfer/UPDNUnit.h"

namespace {
// An index outside the array reads as 0, so short blocks yield zero fields.
quint8 At(const QByteArray &a, int i) { return i >= 0 && i < a.size() ? quint8(a.at(i)) : quint8(0); }
} // namespace

// Only reorders the arguments for ExactFrame.
TCtrlData UploadFrame(int resDataSize, const QByteArray &request, const QString &title)
{
    return ExactFrame(request, resDataSize, title);
}

// The five head bytes come first, then the arguments. For example, kind 3 and command 18 give 9,
// 192, 5, 3, 18.
QByteArray OptionBoardRequest(quint8 kind, quint8 command, const QByteArray &args)
{
    QByteArray r;
    r.append(char(9)).append(char(192)).append(char(5)).append(char(kind)).append(char(command));
    return r + args;
}

// The reply size is 2 plus the payload; option-board kinds add 5 bytes more. A kind not listed
// gives a zeroed request.
TUploadRequest UploadRequest(TUploadKind kind, TLcTypeEx type)
{
    const bool t2004 = type == lct2004;
    switch (kind) {
    case ukStartup: return {162, 163, {}, t2004 ? 2 + StartUpCode2004Size : 2 + StartUpCode2010Size};
    case ukClock: return {66, 67, {}, 2 + ClockSize};
    case ukFlashMap: return {194, 195, {}, t2004 ? 2 + FlashMap2004Size : 2 + FlashMap2010Size};
    // The reply holds 32 entries, one half of a 2010 controller's channels.
    case ukDetector: return {198, 199, {}, 2 + 32 * DetectorEntrySize};
    case ukWeekPlan: return {170, 171, {}, 2 + WeekPlanSize};
    case ukHolidayPlan: return {166, 167, {}, 2 + HoliDayPlanSize};
    case ukReservePlan: return {182, 183, {}, 2 + int(sizeof(FunctionTables))};
    case ukInOutPed: return {210, 211, {}, 2 + int(sizeof(InOutPed))};
    case ukConflictMap: return {214, 215, {}, 2 + ConflictMapSize};
    case ukCarTimer: return {84, 85, OptionBoardRequest(3, 18), 2 + 5 + int(sizeof(TCarTimer))};
    case ukCurrStatus: return {84, 85, OptionBoardRequest(3, 64), 2 + 5 + int(sizeof(TCarTimerStatus))};
    case ukSpillBack: return {84, 85, OptionBoardRequest(5, 18), 2 + 5 + int(sizeof(TSpillBacks))};
    case ukVMSSchd: return {84, 85, OptionBoardRequest(2, 34), 2 + 5 + int(sizeof(TVMSSchds))};
    }
    return {};
}

// One frame without a title, so the run's caption is shown for it.
TCtrlDataArray UploadFrames(TUploadKind kind, TLcTypeEx type)
{
    const TUploadRequest r = UploadRequest(kind, type);
    return {UploadFrame(r.ReplySize, r.Request)};
}

// For example, 2004 with item 0 and ring 0 gives (0<<4)|8 = 8, and item 3 with ring 1 gives
// (15<<4)|12 = 252. A 2010 three-lamp controller with item 2 and ring 1 gives (4<<4)|2 = 66. Items
// above 15 wrap through the mask.
quint8 SignalMapUploadSelector(TLcTypeEx type, int item, int ring)
{
    switch (type) {
    case lct2004: return quint8(((item == 0 ? 0 : 15) << 4) | (ring == 0 ? 8 : 12));
    case lct2010_3L: return quint8(((ring == 0 ? 3 : 4) << 4) | (item & 0x0F));
    case lct2010_4L: return quint8(((ring == 0 ? 1 : 2) << 4) | (item & 0x0F));
    default: return 0;
    }
}

// Each frame's request is a single selector byte; ring A is sent before ring B.
TCtrlDataArray SignalMapUploadFrames(TLcTypeEx type, int item, const QString &titleA, const QString &titleB)
{
    TCtrlDataArray frames;
    for (int ring = 0; ring < 2; ++ring)
        frames << UploadFrame(2 + 1 + SignalRingSize, QByteArray(1, char(SignalMapUploadSelector(type, item, ring))),
                              ring == 0 ? titleA : titleB);
    return frames;
}

// For example, plan 3 part 1 gives 0x31 = 49; indexes above 15 wrap through the mask.
quint8 DayPlanUploadSelector(int planIndex, int part) { return quint8(((planIndex & 0x0F) << 4) | (part & 0x0F)); }

// Frames are built plan by plan, part 0 then part 1. The format receives two ints: the 1-based
// plan, then the 1-based part.
TCtrlDataArray DayPlanUploadFrames(const QList<int> &planIndexes, const QString &titleFormat)
{
    TCtrlDataArray frames;
    const QByteArray format = titleFormat.toUtf8();
    for (int p : planIndexes)
        for (int part = 0; part < 2; ++part)
            frames << UploadFrame(2 + DayPlanPartSize, QByteArray(1, char(DayPlanUploadSelector(p, part))),
                                  QString::asprintf(format.constData(), p + 1, part + 1));
    return frames;
}

// The argument byte is the message number; a title reads, for example, "caption(03-16)".
TCtrlDataArray VMSMsgUploadFrames(const QString &caption)
{
    TCtrlDataArray frames;
    for (int n = 1; n <= 16; ++n)
        frames << UploadFrame(2 + 5 + 1 + int(sizeof(TVMSMsg)), OptionBoardRequest(2, 18, QByteArray(1, char(n))),
                              QStringLiteral("%1(%2-%3)").arg(caption).arg(n, 2, 10, QLatin1Char('0')).arg(16));
    return frames;
}

// Only a four-lamp 2010 controller hides cells. For example, row 7 (7 mod 4 = 3) or lamp column 8
// is not shown.
bool IsLConflictCellShown(int row, int lampColumn, TLcTypeEx type)
{
    if (type != lct2010_4L)
        return true;
    return row % 4 != 3 && lampColumn % 4 != 0;
}

QList<TConflictCell> LConflictCells(const QByteArray &block, TLcTypeEx type)
{
    // Above the diagonal, row by row: lamp j (0..31) of row r, read by the one rule
    // that also writes the map from the database.
    // A short block reads as zeros past its end.
    QByteArray map = block.left(ConflictMapSize);
    // A block longer than the map is cut, and a shorter one is padded with zeros.
    map.append(QByteArray(ConflictMapSize - map.size(), '\0'));
    QList<TConflictCell> cells;
    for (int r = 0; r < 32; ++r)
        for (int j = r + 1; j < 32; ++j)
            if (IsLConflictCellShown(r, j + 1, type))
                cells << TConflictCell{r, j + 3, ConflictBit(map, r, j) ? 1 : 0};
    return cells;
}

// For example, nibble 10 gives ring 2 phase 2, and nibble 5 gives ring 1 phase 5.
QPair<int, int> SpillBackRingPhase(int nibble) { return nibble > 7 ? qMakePair(2, nibble - 8) : qMakePair(1, nibble); }

// Eight two-byte entries; a short block reads its missing bytes as 0, which yields empty rows.
QList<QVariantList> SpillBackRows(const QByteArray &block)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 8; ++i) {
        const quint8 dir = At(block, 2 * i);
        const quint8 b1 = At(block, 2 * i + 1);
        if (dir == 0) {
            rows << QVariantList();
            continue;
        }
        const auto main = SpillBackRingPhase(b1 & 0x0F);
        const auto sub = SpillBackRingPhase(b1 >> 4);
        rows << QVariantList{int(dir), main.first, main.second, sub.first, sub.second, 0};
    }
    return rows;
}

QList<QVariantList> CarTimerStatusRows(const QByteArray &block)
{
    static const char *const items[6] = {"Enable", "Normal", "State", "Lamp Color", "Remain Time", "RSSI"};
    QList<QVariantList> rows;
    // An empty or all-zero block leaves only the two label columns in every row.
    const bool empty = block.isEmpty() || AllZeroBytes(block.constData(), int(block.size()));
    const TCarTimerStatus status = RecordFromPrefix<TCarTimerStatus>(block);
    for (int r = 0; r < 12; ++r) {
        const int part = r / 6;
        QVariantList row{QString::fromLatin1(part == 0 ? "STRAIGHT" : "LEFT-TURN"), QString::fromLatin1(items[r % 6])};
        if (!empty)
            for (int d = 0; d < 16; ++d) {
                // A direction's straight and left-turn records are interleaved, so part selects
                // entry 2*d or 2*d + 1.
                const TCarTimerStatusItem &item = status.FDirInfo[2 * d + part];
                switch (r % 6) {
                case 0: row << int(item.GetByte0Bits(1)); break;   // Enable
                case 1: row << int(item.GetByte0Bits(257)); break; // Normal
                case 2: row << int(item.GetByte0Bits(516)); break; // State
                case 3: row << int(item.LampColor); break;
                case 4: row << int(item.RemainTime); break;
                default: row << int(item.RSSI); break;
                }
            }
        rows << row;
    }
    return rows;
}

/*
 * Compares a centre (database) block of a kind with the controller's block. VerifyKinds holds one
 * spec per TVerifyKind, giving the kind's grids and either a table builder or its own compare
 * function. VerifyBlocks dispatches on the spec: kinds with a compare function use it, the others
 * have both blocks built into cell tables and compared grid by grid through CompareGrid. The
 * result carries the differing grid rows, label indexes, holiday columns or countdown-timer cells
 * for the window to mark.
 */
#include "transfer/TransferVerify.h"

#include <QVariant>

#include <algorithm>

#include "transfer/TransferCentreRows.h"
#include "transfer/TransferUploadFrames.h"
#include "transfer/TransferWindowRules.h"
#include "transfer/UPDNUnit.h"

namespace {

QString CellText(const TCellTable &table, int r, int c)
{
    // A missing row or column reads as an empty string, so tables of different shapes can be
    // compared cell by cell.
    return r < table.size() ? table.at(r).value(c) : QString();
}

TCellTable FromRows(const QList<QVariantList> &rows)
{
    // Each QVariant becomes its toString text; an empty row stays an empty list.
    TCellTable table;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        table << cells;
    }
    return table;
}

// An entry without a date: both captions empty (or the zero of an unused entry).
bool NoDate(const THolidayEntry &e)
{
    // An unused entry may show "0" instead of an empty caption, and both count as no date.
    auto empty = [](const QString &s) { return s.isEmpty() || s == QLatin1String("0"); };
    return empty(e.Month) && empty(e.Day);
}

} // namespace

// Only the centre's rows are walked, so extra controller rows are ignored and missing ones compare
// as empty. The compare column is skipped, and each row's check stops at its first difference.
TGridCompare CompareGrid(const TCellTable &centre, const TCellTable &controller, int columnCount, int compareColumn)
{
    TGridCompare result;
    for (int r = 0; r < centre.size(); ++r) {
        bool differs = false;
        for (int c = 0; c < columnCount && !differs; ++c)
            if (c != compareColumn && CellText(centre, r, c) != CellText(controller, r, c))
                differs = true;
        result.CentreMarks << (differs ? 1 : 0);
        if (differs) {
            result.DifferingRows << r;
            result.Match = false;
        }
    }
    return result;
}

QList<int> CompareLabelPairs(const QList<TLabelPair> &pairs)
{
    QList<int> differing;
    for (int i = 0; i < pairs.size(); ++i) {
        const TLabelPair &p = pairs.at(i);
        // Pairs that do not exist, or are hidden on the centre side, never count as differing.
        if (!p.Exists || p.CentreHidden)
            continue;
        // Indexes are returned 1-based.
        if (p.Centre != p.Controller)
            differing << i + 1;
    }
    return differing;
}

// For example, i = 5 gives VEH3 and i = 6 gives PED3; 33 and 34 are the FL and VL labels.
QStringList FlashMapLabelNames(int i)
{
    QString suffix;
    if (i == 33)
        suffix = QStringLiteral("FL");
    else if (i == 34)
        suffix = QStringLiteral("VL");
    else if (i % 2 == 1)
        suffix = QStringLiteral("VEH%1").arg((i + 1) / 2);
    else
        suffix = QStringLiteral("PED%1").arg(i / 2);
    return {QStringLiteral("lblH") + suffix, QStringLiteral("lblL") + suffix};
}

// Works in one direction: each dated entry of first must have an entry with the same date in other
// with the same plan. The first date match decides. Marks are 1-based column positions and are
// added once only.
void CompareHolidayColumns(const QList<THolidayEntry> &first, const QList<THolidayEntry> &other, QList<int> &marks,
                           bool &match)
{
    for (int i = 0; i < first.size(); ++i) {
        const THolidayEntry &e = first.at(i);
        if (NoDate(e))
            continue;
        bool found = false;
        for (const THolidayEntry &o : other)
            if (o.Month == e.Month && o.Day == e.Day) {
                found = o.Plan == e.Plan;
                break;
            }
        if (!found) {
            if (!marks.contains(i + 1))
                marks << i + 1;
            match = false;
        }
    }
}

THolidayCompare CompareHolidays(const QList<THolidayEntry> &centre, const QList<THolidayEntry> &controller)
{
    THolidayCompare result;
    // Run both ways, so an entry present on only one side is also marked; sorting gives the
    // columns in order.
    CompareHolidayColumns(centre, controller, result.Marked, result.Match);
    CompareHolidayColumns(controller, centre, result.Marked, result.Match);
    std::sort(result.Marked.begin(), result.Marked.end());
    return result;
}

QList<int> TCarTimerCompare::Differing() const
{
    QList<int> list;
    for (int i = 0; i < Chk.size(); ++i)
        if (Chk.at(i) == 1)
            list << i;
    return list;
}

TCarTimerCompare CompareCarTimer(const TCellTable &centre, const TCellTable &controller, int columnCount)
{
    TCarTimerCompare result;
    // Tables with different row counts are not compared at all, and Compared stays unset.
    if (centre.size() != controller.size())
        return result;
    result.Compared = true;
    // Each row has 16 slots and there are at least 128. Column c of row r maps to r*16 + c - 2,
    // for example row 1 column 5 gives 19.
    result.Chk = QList<int>(qMax(128, int(centre.size()) * 16), 0);
    for (int r = 0; r < centre.size(); ++r)
        for (int c = 2; c < columnCount; ++c) {
            const int index = r * 16 + c - 2;
            if (index >= result.Chk.size())
                continue;
            // Compared as integers, so "07" equals "7" and non-numeric text reads as 0.
            const int differs = CellText(centre, r, c).toInt() != CellText(controller, r, c).toInt() ? 1 : 0;
            result.Chk[index] = differs;
            if (differs)
                result.Match = false;
        }
    return result;
}

// ---------------------------------------------------------------------------
// The kinds
// ---------------------------------------------------------------------------

namespace {

// The tables of each kind's grids for a block, as the window's row builders make them.
QList<TCellTable> StartupTables(const QByteArray &block, TLcTypeEx type, int, int)
{
    TCellTable table;
    const int rows = qMax(0, StartupRowCount(type));
    // A blank block gives the rows with an empty value column, so they match another blank block.
    const bool blank = block.isEmpty() || AllZeroBytes(block.constData(), int(block.size()));
    const QList<int> values = blank ? QList<int>() : StartupRowValues(type, block);
    for (int r = 0; r < rows; ++r)
        table << QStringList{QString(), QString(), r < values.size() ? QString::number(values[r]) : QString()};
    return {table};
}

QList<TCellTable> SignalMapTables(const QByteArray &block, TLcTypeEx, int map, int)
{
    QList<TCellTable> rings;
    for (int ring = 1; ring <= 2; ++ring) {
        TCellTable table;
        // 32 steps per ring for the chosen map; the ring A table comes first.
        for (int s = 1; s <= 32; ++s)
            table << SignalMapStepCells(block, map, ring, s);
        rings << table;
    }
    return rings;
}

QList<TCellTable> DetectorTables(const QByteArray &block, TLcTypeEx type, int, int)
{
    return {FromRows(DetectorRows(block, type))};
}

QList<TCellTable> DayPlanTables(const QByteArray &block, TLcTypeEx, int, int plan)
{
    // A block shorter than a full day-plan set gives an empty table, and CompareGrid then has no
    // centre rows to mark.
    return {block.size() < DayPlanSize ? TCellTable() : FromRows(DayPlanRows(block, plan))};
}

QList<TCellTable> ReservationTables(const QByteArray &block, TLcTypeEx, int, int)
{
    return {FromRows(ReservationRows(block))};
}

QList<TCellTable> InOutPedTables(const QByteArray &block, TLcTypeEx, int, int)
{
    TCellTable out;
    for (const QList<int> &row : OutputMapCells(block)) {
        QStringList cells{QString(), QString()};
        for (int v : row)
            cells << QString::number(v);
        out << cells;
    }
    QStringList numbers{QString(), QString()}, lamps{QString(), QString()};
    const QList<int> types = LsuLampTypes(block);
    // The second grid has two rows: the LSU numbers 1-16, and "4색" or "3색" by each LSU's lamp-type
    // flag.
    for (int n = 0; n < 16; ++n) {
        numbers << QString::number(n + 1);
        lamps << (types.value(n) ? QStringLiteral("4색") : QStringLiteral("3색"));
    }
    return {out, TCellTable{numbers, lamps}};
}

QList<TCellTable> ConflictMapTables(const QByteArray &block, TLcTypeEx type, int, int)
{
    // The cells both grids show (LConflictCells), the others empty.
    TCellTable table;
    // Only the 2010 types fill the 32 x 35 grid; any other type gives an empty table.
    if (type == lct2010_3L || type == lct2010_4L) {
        table = TCellTable(32, QStringList(35, QString()));
        for (const TConflictCell &cell : LConflictCells(block, type))
            table[cell.Row][cell.Column] = QString::number(cell.Value);
    }
    return {table};
}

QList<TCellTable> VMSMsgTables(const QByteArray &block, TLcTypeEx, int, int)
{
    return {FromRows(VMSMsgRows(block))};
}

QList<TCellTable> VMSSchdTables(const QByteArray &block, TLcTypeEx, int, int)
{
    return {FromRows(VMSSchdRows(block))};
}

QList<TCellTable> CarTimerTables(const QByteArray &block, TLcTypeEx, int, int)
{
    return {FromRows(CarTimerRows(block))};
}

QList<TCellTable> SpillBackTables(const QByteArray &block, TLcTypeEx, int, int)
{
    return {FromRows(SpillBackRows(block))};
}


// The kinds compared their own way: label pairs, holiday entries by date, the
// countdown-timer cells.
TVerifyResult CompareLabels(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller, TLcTypeEx type)
{
    TVerifyResult result;
    result.Labels = CompareLabelPairs(VerifyLabelPairs(kind, centre, controller, type));
    // Matches only when no label pair differs.
    result.Match = result.Labels.isEmpty();
    return result;
}

TVerifyResult CompareHolidayBlocks(TVerifyKind, const QByteArray &centre, const QByteArray &controller, TLcTypeEx)
{
    TVerifyResult result;
    const THolidayCompare h = CompareHolidays(HolidayEntriesOf(centre), HolidayEntriesOf(controller));
    result.Holidays = h.Marked;
    result.Match = h.Match;
    return result;
}

TVerifyResult CompareCarTimerBlocks(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller,
                                    TLcTypeEx type)
{
    TVerifyResult result;
    // The countdown timer's own table builder is used for both blocks, taking the first grid of
    // each.
    const TCellTable h = VerifyTables(kind, centre, type).value(0);
    const TCellTable l = VerifyTables(kind, controller, type).value(0);
    const TCarTimerCompare c = CompareCarTimer(h, l, CarTimerGridColumns);
    result.Compared = c.Compared;
    result.Match = c.Match;
    result.Cells = c.Differing();
    return result;
}

} // namespace

const QList<TVerifySpec> &VerifyKinds()
{
    // VerifyKindSpec indexes this list by the TVerifyKind value, so the entries must stay in enum
    // order. Each grid entry gives a suffix, a column count and a compare column that is skipped.
    // When a spec has both a table builder and a compare function (the countdown timer),
    // VerifyBlocks uses the compare function.
    static const QList<TVerifySpec> kinds = {
        {vkStartup, ttStartUpCode, "actStartupCodeCompare", "btnStartupCompare", "IDS_33", "IDS_1301", "IDS_1302",
         {{"Startup", 4, 3}}, StartupTables, nullptr},
        {vkSignalMap, ttSignalMap, "actSMapCompare", "btnSignalMapCompare", "IDS_32", "IDS_509", "IDS_511",
         {{"RingA", 21, 20}, {"RingB", 21, 20}}, SignalMapTables, nullptr},
        {vkFlashMap, ttFlashMap, "actFlashMapCompare", "btnFlashMapCompare", "IDS_41", "IDS_1309", "IDS_1310", {},
         nullptr, CompareLabels},
        {vkDetector, ttDtrConfig, "actDtrCompare", "btnDtrConfigCompare", "IDS_40", "IDS_517", "IDS_519",
         {{"DtrConfig", 9, 8}}, DetectorTables, nullptr},
        {vkSpillBack, ttDtrConfig, "actCompTFDTEx", "btnSpillBackCompare", "IDS_35", "IDS_517", "IDS_519",
         {{"TFDTEx", 6, 5}}, SpillBackTables, nullptr},
        {vkDayPlan, ttDayPlan, "actDayPlanCompare", "btnDayPlanCompare", "IDS_39", "IDS_513", "IDS_515",
         {{"DayPlan", 22, 17}}, DayPlanTables, nullptr},
        {vkWeekPlan, ttWeekHolyDayPlan, "actWeekPlanCompare", "btnWeekPlanCompare", "IDS_43", "IDS_1303", "IDS_1304",
         {}, nullptr, CompareLabels},
        {vkHoliday, ttWeekHolyDayPlan, "actHolydayCompare", "btnHolidayPlanCompare", "IDS_42", "IDS_1305", "IDS_1306",
         {}, nullptr, CompareHolidayBlocks},
        {vkReservation, ttFnTable, "actReservedPlanCompare", "btnReservePlanCompare", "IDS_45", "IDS_711", "IDS_713",
         {{"ReservePlan", 10, 9}}, ReservationTables, nullptr},
        {vkInOutPed, ttInOutPed, "actInOutPedCompare", "btnInOutPedCompare", "IDS_44", "IDS_1307", "IDS_1308",
         {{"InOutPed", 13, 12}, {"LSUType", 19, 18}}, InOutPedTables, nullptr},
        {vkConflictMap, ttConflictMap, "actConflictMapCompare", "btnConflictMapCompare", "IDS_38", "IDS_1311", "IDS_1312",
         {{"ConflictMap", 36, 35}}, ConflictMapTables, nullptr},
        {vkVMSMsg, ttVMSMsg, "actCompVMSMsg", "btnVMSMsgCompare", "IDS_36", "IDS_2001", "IDS_2002",
         {{"VMSMsg", 15, 14}}, VMSMsgTables, nullptr},
        {vkVMSSchd, ttVMSMsg, "actCompVMSSchd", "btnVMSSchdCompare", "IDS_37", "IDS_2003", "IDS_2004",
         {{"VMSSchd", 11, 10}}, VMSSchdTables, nullptr},
        {vkCarTimer, ttCarTimer, "actCompCarTimer", "btnCarTimerCompare", "IDS_34", "IDS_2009", "IDS_2010", {},
         CarTimerTables, CompareCarTimerBlocks},
    };
    return kinds;
}

const TVerifySpec &VerifyKindSpec(TVerifyKind kind)
{
    return VerifyKinds().at(int(kind));
}

QList<TCellTable> VerifyTables(TVerifyKind kind, const QByteArray &block, TLcTypeEx type,
                               int map, int plan)
{
    // A kind without a table builder gives no tables.
    const auto tables = VerifyKindSpec(kind).Tables;
    return tables ? tables(block, type, map, plan) : QList<TCellTable>();
}

QList<TLabelPair> VerifyLabelPairs(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller,
                                   TLcTypeEx type)
{
    QList<TLabelPair> pairs;
    // The week plan gives one pair per byte, and bytes past a block's end read as 0. Only the
    // flash map also gives pairs; every other kind gives none.
    if (kind == vkWeekPlan) {
        for (int d = 0; d < WeekPlanSize; ++d)
            pairs << TLabelPair{QString::number(d < centre.size() ? quint8(centre.at(d)) : 0),
                                QString::number(d < controller.size() ? quint8(controller.at(d)) : 0)};
        return pairs;
    }
    if (kind != vkFlashMap)
        return pairs;
    const int count = FlashMapLsuCount(type);
    for (int i = 1; i <= 34; ++i) {
        TLabelPair p;
        if (i <= 32) {
            // Odd i is a vehicle label and even i a pedestrian label of the same LSU; for example,
            // i = 7 and i = 8 both give n = 4.
            const int n = i % 2 ? (i + 1) / 2 : i / 2;
            // LSUs beyond the type's count are hidden on the centre side and are not compared.
            p.CentreHidden = n > count;
            const bool vehicle = i % 2;
            p.Centre =
                FlashCompareKey(vehicle ? FlashVehicleLabel(centre, type, n) : FlashPedestrianLabel(centre, type, n));
            p.Controller = FlashCompareKey(vehicle ? FlashVehicleLabel(controller, type, n)
                                                   : FlashPedestrianLabel(controller, type, n));
        } else if (i == 33) {
            p.Centre = QString::number(FlashTime(centre, type));
            p.Controller = QString::number(FlashTime(controller, type));
        } else {
            // Pair 34 is compared only for a 2004 controller.
            p.CentreHidden = type != lct2004;
            p.Centre = FlashLaneControlKey(centre, type);
            p.Controller = FlashLaneControlKey(controller, type);
        }
        pairs << p;
    }
    return pairs;
}

QList<THolidayEntry> HolidayEntriesOf(const QByteArray &block)
{
    const QStringList bands = HolidayBandCaptions(block);
    const QStringList cells = HolidayCells(block, QString());
    QList<THolidayEntry> entries;
    for (int i = 0; i < HolidayEntries; ++i)
        entries << THolidayEntry{bands.value(2 * i), bands.value(2 * i + 1), cells.value(i + 1)};
    return entries;
}

TVerifyResult VerifyBlocks(TVerifyKind kind, const QByteArray &centre, const QByteArray &controller, TLcTypeEx type,
                           int map, int plan)
{
    const TVerifySpec &spec = VerifyKindSpec(kind);
    // A kind with its own compare function bypasses the grids entirely.
    if (spec.Compare)
        return spec.Compare(kind, centre, controller, type);
    TVerifyResult result;
    const QList<TCellTable> h = VerifyTables(kind, centre, type, map, plan);
    const QList<TCellTable> l = VerifyTables(kind, controller, type, map, plan);
    for (int g = 0; g < spec.Grids.size(); ++g) {
        // Grid g compares table g of each block; a missing table compares as empty. Differing rows
        // of all grids are appended into one list.
        const TGridCompare c = CompareGrid(h.value(g), l.value(g), spec.Grids[g].Columns, spec.Grids[g].CompareColumn);
        result.Rows << c.DifferingRows;
        if (!c.Match)
            result.Match = false;
    }
    return result;
}

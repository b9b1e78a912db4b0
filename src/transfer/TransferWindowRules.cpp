/*
 * Turns the controller database blocks into what the transfer window's grids show: tab names,
 * start-up rows, signal-map and flash-map cells with their colours, detector, day-plan, holiday,
 * reservation and output-map rows, the clock text, and the texts of cell values. Every byte read
 * goes through At, which gives 0 past either end of a block, so a short block shows zero cells
 * instead of failing. For one controller type, StartupRowLabels, StartupRowValues and
 * StartupEditor must agree row for row. The editor names that StartupEditor, InOutPedEditor and
 * CarTimerStatusEditor return are the keys that TransferItemValues and TransferItemText look up,
 * and labels come from the one language table kRulesTable.
 */
#include "transfer/TransferWindowRules.h"

#include <QHash>

#include "core/grid/GridResources.h"
#include "core/texts/siLang.h"
#include "foundation/QuorvalBase.h"
#include "transfer/UPDNUnit.h"

namespace {

// Every label and translated value text in this file is looked up in this one table, through
// RulesTx or siText.
const QString kRulesTable = QStringLiteral("TfrmTCDV_C_DBUpDn");

// Takes the language as a parameter, so labels can be built for Korean or English on request; the
// siText calls below pass no language.
QString RulesTx(const char *key, int language)
{
    return TsiLangDispatcher::instance()->TextIn(kRulesTable, QString::fromLatin1(key), language);
}

// Any index outside the block reads as 0. For example, At on a 5-byte block at index 7 gives 0,
// and so does index -1.
quint8 At(const QByteArray &b, int i) { return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0; }

// The start bit goes in the high byte and the count in the low byte of one argument: Bits(b, 0, 4,
// 3) passes (4 << 8) | 3 = 0x0403 for byte 0.
int Bits(const QByteArray &b, int byteIndex, int first, int count)
{
    return GetBitsByOneByte(At(b, byteIndex), (first << 8) | count);
}

// Separates the two lines of a composite label inside one grid cell.
const QString kJoin = QStringLiteral("\r\n");

} // namespace

// ---------------------------------------------------------------------------

QString TransferTabName(TTransferTab tab)
{
    // Indexed by TTransferTab, so this array must keep the enum's order and length (ttTabCount
    // entries).
    static const char *const names[ttTabCount] = {
        "tbsStartUpCode", "tbsSignalMap", "tbsFlashMap", "tbsDtrConfig", "tbsDayPlan", "tbsWeekHolyDayPlan",
        "tbsFnTable", "tbsInOutPed", "tbsConflictMap", "tshVMSMsg", "tshCarTimer", "tshDumpSystem", "tshUPS",
        "tshCommandProtocol", "tshSDProtocol", "tsbActuateVar"};
    // An out-of-range tab, ttTabCount included, gives an empty name instead of reading past the
    // array.
    return tab >= 0 && tab < ttTabCount ? QString::fromLatin1(names[tab]) : QString();
}

// ---------------------------------------------------------------------------

int StartupRowCount(TLcTypeEx type)
{
    // Matches the list sizes built below: 11 labels and values for lct2004, 39 for both 2010
    // types; -1 for any other type.
    if (type == lct2004)
        return 11;
    if (type == lct2010_3L || type == lct2010_4L)
        return 39;
    return -1;
}

QList<TStartupRow> StartupRowLabels(TLcTypeEx type, int language)
{
    // Korean output differs in the composite labels of rows 11 to 14 and in the five group rows
    // added after the main list.
    const bool korean = language == TsiLangDispatcher::LangKorean;
    auto t = [language](const char *key) { return RulesTx(key, language); };
    // Two-line labels shared by the 2004 and 2010 lists; each puts IDS_980 under the map group
    // key.
    const QString gmapDual = t("IDS_647") + kJoin + t("IDS_980");
    const QString emapDual = t("IDS_233") + kJoin + t("IDS_980");
    QList<TStartupRow> rows;
    // 11 rows for 2004, in the order StartupRowValues reads them and StartupEditor assigns
    // editors; for example, rows 7 and 9 are "phase" and rows 8 and 10 are "eriDUAL".
    if (type == lct2004) {
        rows = {{t("IDS_975"), t("IDS_984")}, {t("IDS_975"), t("IDS_985")}, {t("IDS_975"), t("IDS_986")},
                {t("IDS_975"), t("IDS_987")}, {t("IDS_976"), t("IDS_988")}, {t("IDS_976"), t("IDS_989")},
                {t("IDS_977"), t("IDS_990")}, {t("IDS_647"), t("IDS_991")}, {gmapDual, t("IDS_992")},
                {t("IDS_233"), t("IDS_991")}, {emapDual, t("IDS_992")}};
        return rows;
    }
    // lctNone and any unknown type get an empty list.
    if (type != lct2010_3L && type != lct2010_4L)
        return rows;
    // Item labels of rows 11 to 14 carry their second line in Korean only.
    auto pair = [&](const char *first, const char *second) {
        return korean ? t(first) + kJoin + t(second) : t(first);
    };
    // Rows 0 to 19 of the 2010 grid; rows 20 to 24 come from the loop below and rows 25 to 38 from
    // the final chain, 39 in all.
    rows = {{t("IDS_975"), t("IDS_1019")}, {t("IDS_975"), t("IDS_984")}, {t("IDS_975"), t("IDS_1021")},
            {t("IDS_975"), t("IDS_985")},  {t("IDS_975"), t("IDS_986")}, {t("IDS_975"), t("IDS_987")},
            {t("IDS_976"), t("IDS_988")},  {t("IDS_976"), t("IDS_989")}, {t("IDS_647"), t("IDS_991")},
            {gmapDual, t("IDS_992")},      {t("IDS_977"), t("IDS_990")}, {t("IDS_977"), pair("IDS_1028", "IDS_1029")},
            {t("IDS_977"), pair("IDS_1030", "IDS_1029")}, {t("IDS_977"), pair("IDS_1032", "IDS_1033")},
            {t("IDS_977"), pair("IDS_1034", "IDS_1035")}, {t("IDS_977"), t("IDS_1038")},
            {t("IDS_977"), t("IDS_1036")}, {t("IDS_977"), t("IDS_1037")}, {t("IDS_233"), t("IDS_991")},
            {emapDual, t("IDS_992")}};
    // Five rows (20 to 24). Korean puts each group key over IDS_980; English numbers the item, so
    // k = 0 gives IDS_992 followed by "(#1)"; any other language repeats the plain label.
    static const char *const spcGroups[5] = {"IDS_1004", "IDS_1006", "IDS_1008", "IDS_1010", "IDS_1012"};
    for (int k = 0; k < 5; ++k) {
        if (korean)
            rows << TStartupRow{t(spcGroups[k]) + kJoin + t("IDS_980"), t("IDS_992")};
        else if (language == TsiLangDispatcher::LangEnglish)
            rows << TStartupRow{t("IDS_233"), t("IDS_992") + QStringLiteral("(#%1)").arg(k + 1)};
        else
            rows << TStartupRow{t("IDS_233"), t("IDS_992")};
    }
    // The last 14 rows (25 to 38), whose values come from bytes 13 to 18 in StartupRowValues.
    rows << TStartupRow{t("IDS_1014"), t("IDS_1048")} << TStartupRow{t("IDS_1014"), t("IDS_1049")}
         << TStartupRow{t("IDS_1014"), t("IDS_1050")} << TStartupRow{t("IDS_1015"), t("IDS_1051")}
         << TStartupRow{t("IDS_1015"), t("IDS_1052")} << TStartupRow{t("IDS_1015"), t("IDS_1053")}
         << TStartupRow{t("IDS_1016"), t("IDS_1054")} << TStartupRow{t("IDS_1017"), t("IDS_1055")}
         << TStartupRow{t("IDS_1018"), t("IDS_1056")} << TStartupRow{t("IDS_1018"), t("IDS_1057")}
         << TStartupRow{t("IDS_1018"), t("IDS_1058")} << TStartupRow{t("IDS_1018"), t("IDS_1059")}
         << TStartupRow{t("IDS_1018"), t("IDS_1060")} << TStartupRow{t("IDS_1018"), t("IDS_1061")};
    return rows;
}

QList<int> StartupRowValues(TLcTypeEx type, const QByteArray &b)
{
    // Row order follows the 2004 labels: the first three values are bit fields of byte 0 (bits
    // 4-6, 1-3 and 0), and bytes 6 and 7 come before byte 2.
    if (type == lct2004)
        return {Bits(b, 0, 4, 3), Bits(b, 0, 1, 3), Bits(b, 0, 0, 1), Bits(b, 1, 4, 4), At(b, 6), At(b, 7),
                Bits(b, 3, 0, 1), Bits(b, 1, 0, 4), At(b, 2), At(b, 4), At(b, 5)};
    // No type other than the three known ones has start-up values, which keeps the list empty like
    // its labels.
    if (type != lct2010_3L && type != lct2010_4L)
        return {};
    // Rows 0 to 10 of the 2010 grid, mixing bit fields of bytes 0, 1 and 3 with whole bytes 2, 6
    // and 7.
    QList<int> v{Bits(b, 0, 7, 1), Bits(b, 0, 4, 3), Bits(b, 0, 3, 1), Bits(b, 0, 1, 2), Bits(b, 0, 0, 1),
                 Bits(b, 1, 4, 4), At(b, 6),         At(b, 7),         Bits(b, 1, 0, 4), At(b, 2),
                 Bits(b, 3, 0, 1)};
    // Rows 11 to 17: one flag per bit 1 to 7 of byte 3. Bit 0 of byte 3 is row 10 above.
    for (int bit = 1; bit <= 7; ++bit)
        v << Bits(b, 3, bit, 1);
    // Rows 18 and 19, then rows 20 to 24 from bytes 8 to 12, one per group row added by the label
    // loop.
    v << At(b, 4) << At(b, 5);
    for (int i = 8; i <= 12; ++i)
        v << At(b, i);
    // Rows 25 to 38. Byte 17 holds four fields (bit 6 and three 2-bit pairs) and byte 18 two 3-bit
    // fields at bits 0 and 3.
    v << Bits(b, 13, 5, 1) << Bits(b, 13, 6, 1) << Bits(b, 13, 7, 1) << Bits(b, 14, 0, 1) << Bits(b, 14, 4, 1)
      << Bits(b, 14, 5, 1) << At(b, 15) << At(b, 16) << Bits(b, 17, 6, 1) << Bits(b, 17, 2, 2)
      << Bits(b, 17, 4, 2) << Bits(b, 17, 0, 2) << Bits(b, 18, 0, 3) << Bits(b, 18, 3, 3);
    return v;
}

QString StartupEditor(TLcTypeEx type, int row)
{
    // Rows 0, 4 and 5 fall to "spin" for 2004.
    if (type == lct2004) {
        switch (row) {
        case 1: return QStringLiteral("eriSPILLCONT");
        case 2: return QStringLiteral("eriRING");
        case 3: return QStringLiteral("eriACTYN");
        case 6: return QStringLiteral("eriMANUALOPT");
        case 7:
        case 9: return QStringLiteral("phase");
        case 8:
        case 10: return QStringLiteral("eriDUAL");
        default: return QStringLiteral("spin");
        }
    }
    // Unknown types get no editor name, so the caller has nothing to look up.
    if (type != lct2010_3L && type != lct2010_4L)
        return {};
    switch (row) {
    case 0:
    case 25:
    case 26:
    case 27: return QStringLiteral("eriAllowYN");
    case 1:
    case 6:
    case 7: return QStringLiteral("spin");
    case 2: return QStringLiteral("eriSPILLPROC");
    case 3: return QStringLiteral("eriSPILLCONT");
    case 4: return QStringLiteral("eriRING");
    case 5: return QStringLiteral("eriACTYN");
    case 8:
    case 18: return QStringLiteral("phase");
    case 10: return QStringLiteral("eriMANUALOPT");
    case 11: return QStringLiteral("eriNORMALPUSH");
    case 12: return QStringLiteral("eriFLASHPUSH");
    case 13: return QStringLiteral("eriFLASHPUSHOP");
    case 14: return QStringLiteral("eriPUSHCYCLE");
    case 15: return QStringLiteral("eriSIGMAPMTD");
    case 16: return QStringLiteral("eriACTPHASE1");
    case 17: return QStringLiteral("eriACTPHASE2");
    case 28: return QStringLiteral("eriCHECKMONTH");
    case 29: return QStringLiteral("eriPOWERDIM");
    case 30: return QStringLiteral("eriPOWERFLASH");
    case 33: return QStringLiteral("eriVOICEYN");
    case 34: return QStringLiteral("eriDAYVOL");
    case 35: return QStringLiteral("eriNIGHTVOL");
    case 36: return QStringLiteral("eriVOICECYCLE");
    case 37: return QStringLiteral("eriNIGHTSTART");
    case 38: return QStringLiteral("eriNIGHTEND");
    // Covers rows 9, 19 to 24, 31 and 32, which hold whole bytes shown as ticked bits through
    // TransferItemText.
    default: return QStringLiteral("eriDUAL");
    }
}

// ---------------------------------------------------------------------------

QStringList GennTypeItems(TLcTypeEx type)
{
    // Every known type starts with this general item; 2004 adds one more (2 items), the 2010 types
    // add IDS_234 to IDS_239 (7 items), and GennTypeItemsNeedRebuild compares against these sizes.
    const QString general = siText(kRulesTable, QStringLiteral("cbxGennType.Items0"));
    if (type == lct2004)
        return {general, siText(kRulesTable, QStringLiteral("IDS_233"))};
    if (type == lct2010_3L || type == lct2010_4L) {
        QStringList items{general};
        for (int k = 234; k <= 239; ++k)
            items << siText(kRulesTable, QStringLiteral("IDS_%1").arg(k));
        return items;
    }
    return {};
}

QList<TGridBand> RingLsuBands(TLcTypeEx type)
{
    // A three-lamp 2010 grid gets one band over columns 1 to 16; every other type, 2004 and
    // lctNone included, gets eight two-column bands.
    if (type == lct2010_3L) {
        TGridBand all;
        all.Caption = QStringLiteral("LSU");
        for (int c = 1; c <= 16; ++c)
            all.Columns << c;
        return {all};
    }
    QList<TGridBand> bands;
    for (int lsu = 1; lsu <= 8; ++lsu) {
        TGridBand band;
        band.Caption = QStringLiteral("LSU%1").arg(lsu);
        // LSU n covers columns 2n-1 and 2n, so LSU3 spans columns 5 and 6.
        band.Columns = {2 * lsu - 1, 2 * lsu};
        bands << band;
    }
    return bands;
}

QStringList RingSubBandCaptions(TLcTypeEx type, int lsu)
{
    // The sub-captions follow the band columns, so LSU 3 shows "5" and "6".
    if (type == lct2010_3L)
        return {QString::number(2 * lsu - 1), QString::number(2 * lsu)};
    return {QStringLiteral("V"), QStringLiteral("P")};
}

QStringList SignalMapStepCells(const QByteArray &block, int map, int ring, int step)
{
    // 20 cells: the step number, 16 lamp bytes as two upper-case hex digits (0x0a shows "0A"),
    // then bytes 16, 17 and 18 of the step in decimal.
    const int o = SignalStepOffset(map, ring, step);
    QStringList cells{QString::number(step)};
    for (int i = 0; i < 16; ++i)
        cells << QStringLiteral("%1").arg(At(block, o + i), 2, 16, QLatin1Char('0')).toUpper();
    cells << QString::number(At(block, o + 16)) << QString::number(At(block, o + 17))
          << QString::number(At(block, o + 18));
    return cells;
}

TRingCellPaint RingCellPaint(int code, TLcTypeEx type)
{
    // Zero is grey for every type, before any type-specific table.
    if (code == 0)
        return rcpGrey;
    if (type == lct2010_3L) {
        // Exact codes are checked first, so 0x50 is green even though its low nibble is 0. Any
        // other code falls back to its low nibble, so 0x15 is green and 0x24 is red.
        switch (code) {
        case 0x01: case 0x05: case 0x10: case 0x50: return rcpGreen;
        case 0x02: case 0x03: case 0x20: case 0x30: return rcpAmber;
        case 0x04: case 0x40: return rcpRed;
        default: break;
        }
        switch (code & 0x0F) {
        case 1: case 5: return rcpGreen;
        case 2: case 3: return rcpAmber;
        case 4: return rcpRed;
        default: return rcpDefault;
        }
    }
    // Four-lamp, 2004 and other types match whole codes only: 0x30 is red here but amber for
    // three-lamp, and 0x05 gets rcpDefault.
    switch (code) {
    case 0x01: case 0x04: case 0x10: case 0x40: return rcpGreen;
    case 0x02: case 0x03: case 0x20: return rcpAmber;
    case 0x30: return rcpRed;
    default: return rcpDefault;
    }
}

QColor RingCellColour(TRingCellPaint paint)
{
    // Same RGB values as the flash-map label colours below. rcpDefault returns an invalid QColor,
    // which the header describes as keeping the cell's own colour.
    switch (paint) {
    case rcpGrey: return QColor(0xB3, 0xB3, 0xB3);
    case rcpGreen: return QColor(0x66, 0xCC, 0x66);
    case rcpAmber: return QColor(0xFF, 0xCC, 0x33);
    case rcpRed: return QColor(0xFF, 0x8C, 0xAA);
    default: return {};
    }
}

// ---------------------------------------------------------------------------

namespace {

// Same RGB values as RingCellColour's red, amber and green, so both maps colour lamps alike.
const QColor kRed(255, 140, 170), kYellow(255, 204, 51), kGreen(102, 204, 102), kWhite(Qt::white);

// Text decides the colour: empty, "OFF" and "X" are white, the red and yellow names take their
// colours, and any other text, "ARROW" and "GREEN" included, is green.
TFlashLabel Label(const QString &text)
{
    if (text.isEmpty())
        return {QString(), kWhite};
    if (text == QLatin1String("RED") || text == QLatin1String("R0") || text == QLatin1String("RF"))
        return {text, kRed};
    if (text == QLatin1String("YELLOW") || text == QLatin1String("Y0") || text == QLatin1String("YF"))
        return {text, kYellow};
    if (text == QLatin1String("OFF") || text == QLatin1String("X"))
        return {text, kWhite};
    return {text, kGreen};
}

// Code is set separately because TFlashLabel's operator== ignores it; FlashCompareKey is what
// tells unnamed codes apart.
TFlashLabel Coded(TFlashLabel label, int code)
{
    label.Code = code;
    return label;
}

} // namespace

int FlashMapLsuCount(TLcTypeEx type)
{
    // 6 for 2004, 16 for three-lamp 2010, 8 for four-lamp 2010, and 0 for any other type, so no
    // LSU is shown.
    return type == lct2004 ? 6 : type == lct2010_3L ? 16 : type == lct2010_4L ? 8 : 0;
}

TFlashLabel FlashVehicleLabel(const QByteArray &block, TLcTypeEx type, int n)
{
    // A three-lamp 2010 block packs one byte per LSU: the vehicle lamp is its low nibble, and
    // FlashPedestrianLabel reads the high nibble of the same byte.
    if (type == lct2010_3L) {
        const int code = At(block, n - 1) & 0x0F;
        return Coded(Label(FlashMap3LampName(code)), code);
    }
    // Other types use two bytes per LSU: the vehicle byte at 2(n-1) and the pedestrian byte at
    // 2n-1, so LSU 3 reads bytes 4 and 5. An unlisted byte gives an empty white label that still
    // carries its code.
    const int code = At(block, 2 * (n - 1));
    switch (code) {
    case 0x00: return Coded(Label(QStringLiteral("RED")), code);
    case 0x10: return Coded(Label(QStringLiteral("YELLOW")), code);
    case 0x20: return Coded(Label(QStringLiteral("ARROW")), code);
    case 0x30: return Coded(Label(QStringLiteral("GREEN")), code);
    default: return Coded(Label({}), code);
    }
}

TFlashLabel FlashPedestrianLabel(const QByteArray &block, TLcTypeEx type, int n)
{
    if (type == lct2010_3L) {
        const int code = At(block, n - 1) >> 4;
        return Coded(Label(FlashMap3LampName(code)), code);
    }
    const int code = At(block, 2 * n - 1);
    switch (code) {
    case 0x00: return Coded(Label(QStringLiteral("OFF")), code);
    case 0x10: return Coded(Label(QStringLiteral("RED")), code);
    case 0x20: return Coded(Label(QStringLiteral("GREEN")), code);
    default: return Coded(Label({}), code);
    }
}

QString FlashCompareKey(const TFlashLabel &label)
{
    // 0x1F separates text from code, so an empty label with code 64 gives "\x1f64", while "RED"
    // with code 0 gives "RED\x1f0".
    return label.Text + QLatin1Char('\x1f') + QString::number(label.Code);
}

// Byte 13 for 2004, byte 16 for every other type.
int FlashTime(const QByteArray &block, TLcTypeEx type) { return At(block, type == lct2004 ? 13 : 16); }

QString FlashLaneControlKey(const QByteArray &block, TLcTypeEx type)
{
    return type == lct2004 ? QString::number(At(block, 12)) : QString();
}

// ---------------------------------------------------------------------------

QList<QVariantList> DetectorRows(const QByteArray &block, TLcTypeEx type)
{
    QList<QVariantList> rows;
    // 32 channels for 2004 and 64 for any other type, lctNone included.
    const int count = type == lct2004 ? 32 : 64;
    for (int ch = 1; ch <= count; ++ch) {
        QVariantList row{ch};
        const int o = (ch - 1) * DetectorEntrySize;
        // A channel counts as used only when byte 4 of its entry is non-zero. It then gets all
        // DetectorEntrySize bytes plus a trailing compare 0; otherwise its row holds only the
        // channel number.
        if (At(block, o + 4) != 0) {
            for (int i = 0; i < DetectorEntrySize; ++i)
                row << int(At(block, o + i));
            row << 0;
        }
        rows << row;
    }
    return rows;
}

QList<QVariantList> DayPlanRows(const QByteArray &block, int plan)
{
    // Both copies are shown by this one rule: a half the controller left empty
    // (its header 0, as the centre reader packs it) shows its zero slots, the
    // same as the centre's empty half.
    QList<QVariantList> rows;
    for (int r = 0; r < 16; ++r) {
        // Rows 0 to 7 come from part 0 and rows 8 to 15 from part 1, skipping each part's one
        // header byte; row 10 reads part 1, slot 2.
        const int o = DayPlanPartOffset(plan, r / 8) + 1 + (r % 8) * DayPlanSlotSize;
        QVariantList row{r + 1};
        for (int i = 0; i < 16; ++i)
            row << int(At(block, o + i));
        // The compare column sits after the first 16 bytes, so bytes 16 to 19 land in columns 18
        // to 21.
        row << 0;
        for (int i = 16; i < 20; ++i)
            row << int(At(block, o + i));
        rows << row;
    }
    return rows;
}

// Clamps to 1..10, so 0 or a negative value reads 1 and 15 reads 10.
int ValidateDayPlanNo(int value) { return value > 10 ? 10 : value < 1 ? 1 : value; }

QStringList HolidayCells(const QByteArray &block, const QString &planCaption)
{
    QStringList cells{planCaption};
    // Entries are 3 bytes each; the third byte of each is the day-plan cell, while
    // HolidayBandCaptions reads the first two.
    for (int i = 0; i < HolidayEntries; ++i)
        cells << GetByteToStr(At(block, i * 3 + 2), 1);
    return cells;
}

QStringList HolidayBandCaptions(const QByteArray &block)
{
    QStringList captions;
    for (int i = 0; i < HolidayEntries; ++i)
        captions << GetByteToStr(At(block, i * 3), 1) << GetByteToStr(At(block, i * 3 + 1), 1);
    return captions;
}

QList<QVariantList> ReservationRows(const QByteArray &block)
{
    QList<QVariantList> rows;
    for (int k = 0; k < FunctionTableCount; ++k) {
        const int o = k * 8;
        // An entry that does not fit the block, or is all zero, gives an empty list, so row k
        // still matches entry k for the ones after it.
        if (o + 8 > block.size() || AllZeroBytes(block.constData() + o, 8)) {
            rows << QVariantList();
            continue;
        }
        QVariantList row;
        for (int i = 0; i < 7; ++i)
            row << int(At(block, o + i));
        // The low nibble is the control type and the high nibble the plan: 0x24 is type 4 with
        // plan 2, shown as 8, while 0x74 keeps plan 7.
        const quint8 cntl = At(block, o + 7);
        const int controlType = cntl & 0x0F;
        row << controlType;
        if (controlType == 4) {
            const int plan = cntl >> 4;
            row << (plan < 6 ? plan + 6 : plan);
        } else {
            // Types other than 4 get an invalid QVariant, so their plan cell stays blank.
            row << QVariant();
        }
        rows << row;
    }
    return rows;
}

void ShiftReservationPlans(QByteArray &block)
{
    // Stops at the first entry that does not fit whole in the block; empty entries are skipped.
    for (int k = 0; k < FunctionTableCount && k * 8 + 8 <= block.size(); ++k) {
        const int o = k * 8;
        if (AllZeroBytes(block.constData() + o, 8))
            continue;
        const quint8 cntl = At(block, o + 7);
        // Rewrites the byte the same way ReservationRows displays it: 0x24 becomes 0x84. Plans are
        // at most 5 here, so plan + 6 fits the nibble.
        if ((cntl & 0x0F) == 4 && (cntl >> 4) < 6)
            block[o + 7] = char((((cntl >> 4) + 6) << 4) | 4);
    }
}

// ---------------------------------------------------------------------------

QList<QList<int>> OutputMapCells(const QByteArray &block, const int (*correct)[6])
{
    // 23 rows by 10 directions, 11 bytes per direction; the row layout matches InOutPedEditor
    // (rows 0 to 2 checks, row 3 install type, rows 4 to 15 in pairs).
    QList<QList<int>> cells(23, QList<int>(10, 0));
    for (int d = 0; d < 10; ++d) {
        const int o = d * 11;
        const quint8 b0 = At(block, o);
        cells[0][d] = b0 & 1;
        cells[1][d] = (b0 >> 1) & 1;
        cells[2][d] = (b0 >> 2) & 1;
        cells[3][d] = (b0 >> 3) & 3;
        for (int pair = 0; pair < 6; ++pair) {
            const quint8 v = At(block, o + 1 + pair);
            // A byte shows as a pair when it is non-zero or the centre flags it as corrected: 0x23
            // gives 3 and 3, 0 with the flag gives 1 and 0, and 0 without it gives 0 and 0.
            const bool named = v != 0 || (correct && correct[d][pair] == 1);
            cells[4 + 2 * pair][d] = named ? (v >> 4) + 1 : 0;
            cells[5 + 2 * pair][d] = named ? v & 0x0F : 0;
        }
        cells[16][d] = At(block, o + 7) & 0x0F;
        cells[17][d] = At(block, o + 7) >> 4;
        cells[18][d] = At(block, o + 10) & 0x0F;
        cells[19][d] = At(block, o + 10) >> 4;
        cells[20][d] = At(block, o + 8);
        cells[21][d] = At(block, o + 9);
        // Row 22 comes from an extension area starting at byte 112, one byte per two directions:
        // even d takes the high nibble and odd d the low, so d = 5 reads byte 114's low nibble.
        const quint8 ext = At(block, 112 + d / 2);
        cells[22][d] = d % 2 == 0 ? ext >> 4 : ext & 0x0F;
    }
    return cells;
}

QList<int> LsuLampTypes(const QByteArray &block)
{
    // The record is zeroed first and at most sizeof(rec) bytes are copied, so a short block leaves
    // its trailing fields zero and a longer one is cut.
    InOutPed rec{};
    memcpy(&rec, block.constData(), qMin<qsizetype>(block.size(), sizeof(rec)));
    QList<int> types;
    for (int n = 1; n <= 16; ++n)
        types << rec.LsuLampType(n);
    return types;
}

QString InOutPedEditor(int row)
{
    // Rows outside 0..22 get an empty name, which the header says leaves the column's editor in
    // place.
    if (row < 0 || row > 22)
        return {};
    if (row <= 2)
        return QStringLiteral("check");
    if (row == 3)
        return QStringLiteral("eriImageComboBoxItemInstallYN");
    if (row <= 15)
        return row % 2 == 0 ? QStringLiteral("spin") : QStringLiteral("eriImageComboBoxItemSort");
    if (row == 18 || row == 19)
        return QStringLiteral("eriImageComboBoxItemRing2");
    return QStringLiteral("spin");
}

bool ConflictCellReadOnly(int r, int c, TLcTypeEx type)
{
    // Only cells above the diagonal (r < c) are editable. Four-lamp 2010 also locks every row and
    // column with index % 4 == 3, so (2, 7) is read-only there.
    if (r >= c)
        return true;
    return type == lct2010_4L && (r % 4 == 3 || c % 4 == 3);
}

QString PairedGridSuffix(const QString &gridName)
{
    static const QStringList pairs{"Startup",  "DtrConfig", "TFDTEx",      "RingA",    "RingB",
                                   "DayPlan",  "HolyDayPlan", "ReservePlan", "InOutPed", "LSUType",
                                   "ConflictMap", "CarTimer", "VMSMsg",     "VMSSchd"};
    // "gtvLRingA" gives "RingA"; a name without either prefix, or with a suffix not in the list
    // such as "gtvHFoo", gives an empty string.
    if (!gridName.startsWith(QLatin1String("gtvH")) && !gridName.startsWith(QLatin1String("gtvL")))
        return {};
    const QString suffix = gridName.mid(4);
    return pairs.contains(suffix) ? suffix : QString();
}

// ---------------------------------------------------------------------------

QString ClockText(const QByteArray &clock, int language)
{
    const int year = At(clock, 0), month = At(clock, 1), day = At(clock, 2);
    // The weekday is taken mod 7 so any byte indexes the day arrays.
    const int hour = At(clock, 3), minute = At(clock, 4), second = At(clock, 5), weekday = At(clock, 6) % 7;
    // The format is used as a printf format, so its specifiers must match the argument order used
    // for each language below.
    const QString format = RulesTx("IDS_405", language);
    if (language == TsiLangDispatcher::LangEnglish) {
        static const char *const days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        static const char *const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
        // A month byte outside 1..12 yields an empty month name. Only the English branch adds 2000
        // to the year.
        const QString monthName = month >= 1 && month <= 12 ? QString::fromLatin1(months[month - 1]) : QString();
        return QString::asprintf(format.toUtf8().constData(), days[weekday], day, monthName.toUtf8().constData(),
                                 2000 + year, hour, minute, second);
    }
    static const char *const days[7] = {"일", "월", "화", "수", "목", "금", "토"};
    return QString::asprintf(format.toUtf8().constData(), year, month, day, days[weekday], hour, minute, second);
}

// ---------------------------------------------------------------------------
// Value lists
// ---------------------------------------------------------------------------

QList<QPair<int, QString>> TransferItemValues(const QString &editor)
{
    using L = QList<QPair<int, QString>>;
    // Built once, on the first call, as a function-local static; the keys are the editor names the
    // row functions return.
    static const QHash<QString, L> lists = [] {
        const auto u = [](const char *t) { return QString::fromUtf8(t); };
        QHash<QString, L> h;
        h.insert(QStringLiteral("eriAllowYN"), {{0, u("불가")}, {1, u("허용")}});
        h.insert(QStringLiteral("eriSPILLCONT"), {{0, u("안함")}, {1, u("MG무시")}, {2, u("MG유지")}});
        h.insert(QStringLiteral("eriMANUALOPT"), {{0, u("MG유지")}, {1, u("MG무시")}});
        h.insert(QStringLiteral("eriRING"), {{0, u("Single")}, {1, u("Dual")}});
        h.insert(QStringLiteral("eriACTYN"), {{0, u("감응안함")}, {1, u("GAP")}, {2, u("한계손실")},
                                              {3, u("GAP+한계감응")}, {4, u("완전감응")}});
        h.insert(QStringLiteral("eriNORMALPUSH"), {{0, u("단선현시만운영")}, {1, u("전체현시운영")}});
        h.insert(QStringLiteral("eriFLASHPUSH"), {{0, u("점멸제어유지")}, {1, u("점멸제어해제")}});
        h.insert(QStringLiteral("eriFLASHPUSHOP"), {{0, u("점멸중보행자콜처리맵사용")}, {1, u("운영맵사용")}});
        h.insert(QStringLiteral("eriPUSHCYCLE"), {{0, u("해당현시")}, {1, u("한주기")}});
        h.insert(QStringLiteral("eriSIGMAPMTD"), {{0, u("SCU리셋 후")}, {1, u("다음주기적용")}});
        h.insert(QStringLiteral("eriACTPHASE1"), {{0, u("감응중주기길이유지")}, {1, u("완전감응")}});
        h.insert(QStringLiteral("eriACTPHASE2"), {{0, u("현시모두표출")}, {1, u("조기종결수행")}});
        h.insert(QStringLiteral("eriCHECKMONTH"), {{0, u("불가")}, {1, u("실행")}});
        h.insert(QStringLiteral("eriPOWERDIM"), {{0, u("조광")}, {1, u("정상")}});
        h.insert(QStringLiteral("eriPOWERFLASH"), {{0, u("정상")}, {1, u("점멸")}});
        h.insert(QStringLiteral("eriSPILLPROC"), {{0, u("등출력마스크")}, {1, u("현시진행")}});
        h.insert(QStringLiteral("eriVOICEYN"), {{0, u("억제")}, {1, u("음향발생")}});
        h.insert(QStringLiteral("eriDAYVOL"), {{0, u("소거")}, {1, u("50%")}, {2, u("75%")}, {3, u("100%")}});
        h.insert(QStringLiteral("eriNIGHTVOL"), {{0, u("소거")}, {1, u("25%")}, {2, u("50%")}, {3, u("75%")}});
        h.insert(QStringLiteral("eriVOICECYCLE"), {{0, u("자동")}, {1, u("15초")}, {2, u("30초")}, {3, u("45초")}});
        L nightStart{{0, u("미사용")}};
        // Values 1 to 7 read "18:00" to "24:00".
        for (int k = 1; k <= 7; ++k)
            nightStart << qMakePair(k, QStringLiteral("%1:00").arg(17 + k));
        h.insert(QStringLiteral("eriNIGHTSTART"), nightStart);
        L nightEnd{{0, u("미사용")}};
        // Values 1 to 4 read "04:00" to "07:00", zero-padded to two digits.
        for (int k = 1; k <= 4; ++k)
            nightEnd << qMakePair(k, QStringLiteral("%1:00").arg(3 + k, 2, 10, QLatin1Char('0')));
        h.insert(QStringLiteral("eriNIGHTEND"), nightEnd);
        h.insert(QStringLiteral("eriImageComboBoxItemInstallYN"),
                 {{0, u("정지선 설치")}, {1, u("보행신호 있는 일반 연등")}, {2, u("보행신호 없는 상시고정점멸 연등")},
                  {3, u("시차제로 상시 점멸되는 연등")}});
        h.insert(QStringLiteral("eriImageComboBoxItemSort"), {{0, u("안함")}, {1, u("P1")}, {2, u("P2")}});
        h.insert(QStringLiteral("eriImageComboBoxItemRing2"), {{0, u("A")}, {1, u("B")}});
        h.insert(QStringLiteral("eriImageComboBoxItemLSUType"), {{0, u("3색")}, {1, u("4색")}});
        h.insert(QStringLiteral("eriImageComboBoxLampType"), {{0, u("3색")}, {1, u("4색")}});
        h.insert(QStringLiteral("eriImageComboBoxIsEnable"), {{0, u("불가능")}, {1, u("가능")}});
        h.insert(QStringLiteral("eriImageComboBoxIsNormal"), {{0, u("오프라인")}, {1, u("온라인")}});
        h.insert(QStringLiteral("eriImageComboBoxErrState"),
                 {{0, u("에러없음")}, {1, u("정의안됨")}, {2, u("램프오류")}, {3, u("디바이스오류")}, {4, u("CPU오류")},
                  {5, u("에러번호")}});
        h.insert(QStringLiteral("eriImageComboBoxLampColor"),
                 {{0, u("없음")}, {1, u("적색")}, {2, u("황색")}, {3, u("녹색")}});
        return h;
    }();
    // An editor without a list gives an empty list, so TransferItemText falls back to the number.
    return lists.value(editor);
}

QString TransferItemText(const QString &editor, const QVariant &value)
{
    // An invalid, null or empty-text value shows nothing.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return {};
    bool ok = false;
    const int v = value.toInt(&ok);
    // A value that does not convert to an int is shown as its own text.
    if (!ok)
        return value.toString();
    if (editor == QLatin1String("check"))
        return v ? QStringLiteral("Y") : QStringLiteral("N");
    // Each set bit shows as its 1-based number: 5 (bits 0 and 2) gives "1;3", and 0 gives an empty
    // string.
    if (editor == QLatin1String("eriDUAL")) {
        QStringList ticked;
        for (int bit = 0; bit < 8; ++bit)
            if (v & (1 << bit))
                ticked << QString::number(bit + 1);
        return ticked.join(QLatin1Char(';'));
    }
    // The detector-type lists come from GridResources; when no item is found, the lookup falls
    // through to the window's own lists.
    if (editor.startsWith(QLatin1String("eriImageComboBoxItemType20")))
        if (const TRepositoryItem *item = GridResources::Item(editor))
            return GridResources::DisplayText(*item, v);
    for (const auto &entry : TransferItemValues(editor))
        if (entry.first == v) {
            // the English text where the language table has one
            const QString key = QStringLiteral("%1.%2").arg(editor).arg(v);
            const QString text = siText(kRulesTable, key);
            return text.isEmpty() || text == key ? entry.second : text;
        }
    return QString::number(v);
}

QString CarTimerStatusEditor(int row)
{
    // Rows repeat every six, so row 9 uses the same editor as row 3; rows 4 and 5 of each group
    // are spin.
    switch (row % 6) {
    case 0: return QStringLiteral("eriImageComboBoxIsEnable");
    case 1: return QStringLiteral("eriImageComboBoxIsNormal");
    case 2: return QStringLiteral("eriImageComboBoxErrState");
    case 3: return QStringLiteral("eriImageComboBoxLampColor");
    default: return QStringLiteral("spin");
    }
}


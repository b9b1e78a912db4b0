/*
 * Computes, without widgets, what the live views of many intersections display: the whole-system
 * tile grid, the group monitor's label and value cells, and the filtered rows of the intersection
 * state list. Each function reads live records through GetLcInfo and turns codes into texts with
 * the code-to-text routines or a window's language table through Tx. The only data kept between
 * calls are function-local constant tables, so the windows can call these on each packet in any
 * order.
 */
#include "control/LiveViewUnit.h"

#include <array>

#include "centrelink/RC2MMIUnit.h"
#include "core/windows/MainContracts.h"
#include "core/texts/siLang.h"
#include "core/texts/untCodeToText.h"
#include "core/db/untDM.h"
#include "foundation/QuorvalBase.h"
#include "core/texts/KitTexts.h"

namespace {

// Hours, minutes and seconds with leading zeros; the date is dropped.
QString timeText(const QDateTime &t) { return t.toString(QStringLiteral("hh:mm:ss")); }

// Each number is padded to two places with spaces: pairText(3, 12) gives " 3, 12".
QString pairText(int a, int b) { return QString::asprintf("%2d, %2d", a, b); }

// The plan-map column: the turn-left plan of a 2004 controller, the plan class of a
// 2010 controller, nothing for another type.
QString planMapText(const TSTT_LC_INFO &info)
{
    if (info.lc_type == 1)
        return GetTurnLeftText(info.planInfo);
    if (info.lc_type == 2)
        return GetPlanClassText(info.planInfo);
    return QString();
}

} // namespace

// ===========================================================================
// Whole-system monitor
// ===========================================================================
// Shared by the live views
// ===========================================================================
namespace LiveView {

bool PanToLc(int lcNo, const std::function<void(int)> &announce, IMainWindow *main)
{
    if (lcNo < 1)
        return false;
    // An empty announce function is skipped and the main window still pans.
    if (announce)
        announce(lcNo);
    if (main)
        main->PanToLc(lcNo);
    return true;
}

} // namespace LiveView

// ===========================================================================
namespace SysMonitor {

// Integer ceiling of n / kColumns, then the floor of kMinRows: n = 65 gives (65 + 31) / 32 = 3,
// raised to 40; n = 1300 gives 41.
int GridRowCount(int n) { return qMax(kMinRows, (n + kColumns - 1) / kColumns); }

// k is 1-based, so k = 1 is (0, 0), k = 32 is (31, 0) and k = 33 wraps to (0, 1).
QPoint CellOf(int k) { return QPoint((k - 1) % kColumns, (k - 1) / kColumns); }

// Both colours are stored as integer colour values and converted; the tile painter uses them for
// the conflict band.
QColor ConflictOnColour() { return TColorToQColor(4694771); }
QColor ConflictOffPen() { return TColorToQColor(15198183); }

bool IsInUse(const TLC_INFO_SET &set, const TSTT_LC_INFO &info)
{
    // A virtual intersection counts as in use when its main intersection's record is in use; a
    // missing main record or one not in use falls back to its own flag.
    if (info.virtualLC_No > 0) {
        const PSTT_LC_INFO main = set.GetLcInfo(info.virtualLC_No);
        if (main && main->is_use)
            return true;
    }
    return info.is_use;
}

TTileLook TileLook(const TLC_INFO_SET &set, int lcNo, const TLcStatusColors &colors, bool flashPhase)
{
    TTileLook look;
    // A look with Draw false makes the grid paint the cell normally; the same happens when the
    // record is missing.
    if (lcNo <= 0)
        return look;
    const PSTT_LC_INFO info = set.GetLcInfo(lcNo);
    if (!info)
        return look;
    look.Draw = true;
    look.Number = lcNo;
    look.Ci = info->tcdv_type == 1;
    look.ConflictOn = info->conflictEnable == 1;
    const bool inUse = IsInUse(set, *info);
    // LcUseColor picks the tile colour from the palette by use, operating state and operation
    // mode; the flash rule below may then override it.
    look.Colour = LcUseColor(colors, inUse, info->opr_stat, info->oprMode);
    // A flashing intersection alternates with the local-mode colour, packet by packet.
    if (inUse && info->oprMode != 3 && info->opr_stat == 5 && info->flash == 1 && flashPhase)
        look.Colour = colors.State[2];
    return look;
}

QString CellHint(const TLC_INFO_SET &set, int lcNo)
{
    const PSTT_LC_INFO info = set.GetLcInfo(lcNo);
    if (lcNo <= 0 || !info)
        return QString();
    // The two single arg calls fill %1 and %2; the two-string arg then fills %3 and %4 in one
    // pass.
    return QStringLiteral("%1(%2) %3\r\n%4")
        .arg(info->ints_name.str())
        .arg(info->tcdv_id)
        .arg(GetImporFlagText(info->tcdv_type), GetLcStatusText(info->opr_stat));
}

QStringList InfoTexts(const TLC_INFO_SET &set, int lcNo)
{
    const PSTT_LC_INFO info = set.GetLcInfo(lcNo);
    // Two empty strings are returned so the panel can always read both lines.
    if (lcNo <= 0 || !info)
        return {QString(), QString()};
    return {QStringLiteral("%1 (%2)").arg(info->ints_name.str(), GetImporFlagText(info->tcdv_type)),
            GetLcStatusText(info->opr_stat)};
}

} // namespace SysMonitor

// ===========================================================================
// Group monitor
// ===========================================================================
namespace GroupMonitor {

// Texts of the group monitor come from its own table, TfrmSA_M.
QString Tx(const QString &key) { return siText(QStringLiteral("TfrmSA_M"), key); }

QString GroupStateText(int value, int type)
{
    // The value indexes the list of texts; a negative value or one past the end gives an empty
    // text, so type 1 with value 2 reads IDS_12 and value 3 reads nothing.
    auto listed = [value](std::initializer_list<QString> texts) {
        return value >= 0 && value < int(texts.size()) ? *(texts.begin() + value) : QString();
    };
    // Types 8, 9, 12, 13, 14 and 16 show the raw number and types 17 and 18 a percentage, so value
    // 45 of type 17 shows "45 %"; types outside 0..18 give an empty text.
    switch (type) {
    case 0:
        return listed({Tx(QStringLiteral("IDS_10")), Tx(QStringLiteral("IDS_11"))});
    case 1:
        return listed({QStringLiteral("TOD"), QStringLiteral("TRC"), Tx(QStringLiteral("IDS_12"))});
    case 2:
    case 3:
    case 4:
    case 11:
        // The empty text of value 0 is the table's IDS_13, which holds nothing.
        return listed({QString(), Tx(QStringLiteral("IDS_14"))});
    case 5:
        return listed({Tx(QStringLiteral("IDS_15")), Tx(QStringLiteral("IDS_16"))});
    case 6:
        return listed({Tx(QStringLiteral("IDS_17")), Tx(QStringLiteral("IDS_18"))});
    case 7:
    case 15:
        return listed({QString(), Tx(QStringLiteral("IDS_19")), Tx(QStringLiteral("IDS_20"))});
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
    case 16:
        return QString::number(value);
    case 10:
        return listed({QString(), Tx(QStringLiteral("IDS_21")), Tx(QStringLiteral("IDS_22")),
                       Tx(QStringLiteral("IDS_23"))});
    case 17:
    case 18:
        return QString::number(value) + QStringLiteral(" %");
    default:
        return QString();
    }
}

namespace {
// Item type t sits at label cell (row, column); its value byte is 1, 2, then 13 + t.
QPoint labelCell(int type)
{
    // Types 0 to 15 fill four rows in column pairs, label then value: type 5 lands at column 2,
    // row 1. Types 16 to 18 go down column 8, rows 0 to 2.
    if (type < 16)
        return QPoint((type / 4) * 2, type % 4);
    return QPoint(8, type - 16);
}
// Type 0 reads byte 1, type 1 byte 2, types 2 to 18 bytes 15 to 31; bytes 3 to 14 are not read
// here.
int valueByte(int type) { return type == 0 ? 1 : type == 1 ? 2 : 13 + type; }
constexpr int kItemTypes = 19;
} // namespace

QList<TCell> GroupStateLabels()
{
    QList<TCell> cells;
    for (int t = 0; t < kItemTypes; ++t) {
        const QPoint p = labelCell(t);
        // Labels are IDS_30 to IDS_48, one per type, with row taken from y and column from x.
        cells.append({p.y(), p.x(), Tx(QStringLiteral("IDS_%1").arg(30 + t))});
    }
    return cells;
}

QList<TCell> GroupStateValues(const quint8 *r)
{
    QList<TCell> cells;
    for (int t = 0; t < kItemTypes; ++t) {
        const QPoint p = labelCell(t);
        // Each value goes one column right of its label; r must hold at least 32 readable bytes,
        // since type 18 reads byte 31.
        cells.append({p.y(), p.x() + 1, GroupStateText(r[valueByte(t)], t)});
    }
    return cells;
}

QList<TCell> PlanLabels()
{
    // Rows 1 and 2 of the plan grid have empty labels.
    return {{0, 0, Tx(QStringLiteral("IDS_50"))}, {1, 0, QString()}, {2, 0, QString()},
            {3, 0, Tx(QStringLiteral("IDS_51"))}, {4, 0, Tx(QStringLiteral("IDS_52"))}};
}

QList<TCell> PlanValues(const quint8 *r)
{
    // Byte of the group record per plan-grid row and column 1..7; -1 marks "*".
    static const int kMap[5][7] = {
        {-1, 36, 33, 35, 34, -1, 32},
        {37, 38, 39, 40, 41, 42, -1},
        {43, 44, 45, 46, 47, 48, -1},
        {-1, -1, 54, 56, 55, -1, -1},
        {-1, -1, 50, 51, 52, 53, -1},
    };
    QList<TCell> cells;
    for (int row = 0; row < 5; ++row)
        for (int c = 0; c < 7; ++c) {
            const int b = kMap[row][c];
            // Column 0 holds the labels, hence c + 1: row 0 gives "*", r[36], r[33] and so on; the
            // highest byte read is 56, so r needs at least 57 bytes.
            cells.append({row, c + 1, b < 0 ? QStringLiteral("*") : QString::number(r[b])});
        }
    return cells;
}

QStringList MemberColumnKeys()
{
    QStringList keys;
    // Keys gtvLCListColumn1 to gtvLCListColumn19, each with ".Caption", in the order of
    // MemberRow's texts.
    for (int i = 1; i <= 19; ++i)
        keys << QStringLiteral("gtvLCListColumn%1.Caption").arg(i);
    return keys;
}

QStringList MemberRow(int lcNo, const QString &name, const TSTT_LC_INFO &info, const TST_ITST_STATE &rec,
                      const QDateTime &packetTime)
{
    QStringList r;
    // Nineteen texts in the order of MemberColumnKeys; the state text comes from the record's
    // status and not from the info's opr_stat, and steps and phases are shown from 1, so stepA 0
    // and stepB 3 give " 1,  4".
    r << QString::number(lcNo) << name << timeText(packetTime) << GetOprModeText(info.oprMode)
      << GetLcStatusText(rec.status) << GetCommFailText(info.commFail) << GetPowerFailText(info.powerFail)
      << GetLightOutText(info.lightsOut) << GetFlashText(info.flash) << GetPoliceManText(info.policeMan)
      << GetConflictText(info.conflict) << GetDoorOpenText(info.doorOpen) << QString::number(info.offset)
      << planMapText(info) << GetDualRingText(info.dualRing) << pairText(info.stepA + 1, info.stepB + 1)
      << pairText(info.phaseA + 1, info.phaseB + 1) << QString::number(info.phaseOmit)
      << QString::number(info.phaseHold);
    return r;
}

QColor CellColour(int column, const QString &text)
{
    // Columns 5 to 12 of the member list (0-based 4 to 11) and their flagged texts.
    if (column < 4 || column > 11 || text.isEmpty())
        return QColor();
    // Column 4 is compared with IDS_0 and column 11 with IDS_7; only an exact match of the text is
    // coloured.
    const QString key = QStringLiteral("IDS_%1").arg(column - 4);
    if (text != Tx(key))
        return QColor();
    // Columns 4 to 6 (state, communication, power) take one colour and columns 7 to 11 the other.
    return TColorToQColor(column <= 6 ? 2960895 : 4694771);
}

} // namespace GroupMonitor

// ===========================================================================
// Intersection state list
// ===========================================================================
namespace StateList {

// Texts of the state list come from the TfrmTCDV_M_State table.
QString Tx(const QString &key) { return siText(QStringLiteral("TfrmTCDV_M_State"), key); }

int ModeOfItem(int item)
{
    // Items 0 to 4 keep modes 0, 1, 2, 4 and 5; item 5, the last radio item, and any other index
    // keep every mode, and mode 3 is never offered on its own.
    static const int kModes[] = {0, 1, 2, 4, 5};
    return item >= 0 && item < 5 ? kModes[item] : -1;
}

bool Keep(const TFilter &f, const TLC_INFO_SET &, const TSTT_LC_INFO &L, const TST_ITST_STATE &rec)
{
    const int mode = ModeOfItem(f.ModeItem);
    if (mode >= 0 && L.oprMode != mode)
        return false;
    // Under mode 0 or every mode, an intersection not in use is kept only when the not-in-use box
    // (item 10) is ticked.
    if ((mode == 0 || mode < 0) && !L.is_use && !f.States[10])
        return false;
    // Virtual intersections are never listed.
    if (L.virtualLC_No > 0)
        return false;
    const bool use = L.is_use;
    const int st = rec.status;
    // One flag per state box, each true when that state applies; all but item 10 require the
    // intersection to be in use, and item 3 covers statuses 7, 8 and 9.
    const bool holds[kStateItems] = {
        use && st == 0,
        use && L.lightsOut == 1,
        use && L.flash == 1,
        use && (st == 7 || st == 8 || st == 9),
        use && L.conflict == 1,
        use && L.doorOpen == 1,
        use && L.conflictEnable == 0,
        use && st == 10,
        use && st == 4,
        use && st == 12,
        !use,
    };
    // Ticked boxes are combined with AND: ticking boxes 1 and 2 keeps only intersections with
    // lights out that are flashing, no ticked box keeps all, and item 10 ticked with any other box
    // keeps nothing.
    for (int i = 0; i < kStateItems; ++i)
        if (f.States[i] && !holds[i])
            return false;
    return true;
}

QStringList RowTexts(int seq, const TSTT_LC_INFO &L, const TST_ITST_STATE &rec, const QDateTime &packetTime)
{
    QStringList r;
    // Twenty-six texts in TColumn order; the police and model columns are left empty, the colScu
    // column holds the communication fault text and colManual the police-manual text.
    r << QString::number(seq) << QString::number(L.sa_id) << QString::number(L.tcdv_id) << L.ints_name.str()
      << QString() << QString() << timeText(packetTime) << GetOprModeText(L.oprMode) << GetLcStatusText(rec.status)
      << GetCommFailText(L.commFail) << GetPowerFailText(L.powerFail) << GetLightOutText(L.lightsOut)
      << GetFlashText(L.flash) << GetPoliceManText(L.policeMan) << GetConflictText(L.conflict)
      << GetDbErrorText(L.dbError) << GetDoorOpenText(L.doorOpen) << QString::number(L.offset) << planMapText(L)
      << GetDualRingText(L.dualRing) << pairText(L.stepA + 1, L.stepB + 1) << pairText(L.phaseA + 1, L.phaseB + 1)
      << QString::number(L.phaseOmit) << QString::number(L.phaseHold) << GetConflictEnableText(L.conflictEnable)
      << QString::number(rec.transCount);
    return r;
}

QList<QStringList> BuildRows(const TFilter &filter, const TLC_INFO_SET &set, const TST_VESK_STATE &image,
                             const QDateTime &packetTime)
{
    QList<QStringList> rows;
    // Intersection n reads the image's record n - 1, so the two must be indexed alike.
    for (int n = 1; n <= RC_LC_COUNT; ++n) {
        const PSTT_LC_INFO L = set.GetLcInfo(n);
        if (!L)
            continue;
        const TST_ITST_STATE &rec = image.lc_state[n - 1];
        if (!Keep(filter, set, *L, rec))
            continue;
        // Sequence numbers count the kept rows, so the third kept row shows 3 whatever its
        // intersection number.
        rows.append(RowTexts(int(rows.size()) + 1, *L, rec, packetTime));
    }
    return rows;
}

QStringList ColumnKeys()
{
    // Keys follow TColumn order, so gtvLCListColumn22 sits at colDbError, between Column11 and
    // Column12.
    static const char *kNames[colCount] = {
        "gtvLCListNum", "gtvLCListSA_ID", "gtvLCListLC_ID", "gtvLCListLC_NAME", "gtvLCListPOLICE_NAME",
        "gtvLCListINT_MODEL", "gtvLCListColumn3", "gtvLCListColumn4", "gtvLCListColumn5", "gtvLCListColumn6",
        "gtvLCListColumn7", "gtvLCListColumn8", "gtvLCListColumn9", "gtvLCListColumn10", "gtvLCListColumn11",
        "gtvLCListColumn22", "gtvLCListColumn12", "gtvLCListColumn13", "gtvLCListColumn14", "gtvLCListColumn15",
        "gtvLCListColumn16", "gtvLCListColumn17", "gtvLCListColumn18", "gtvLCListColumn19", "gtvLCListColumn20",
        "gtvLCListColumn21"};
    QStringList keys;
    for (const char *n : kNames)
        keys << QString::fromLatin1(n) + QStringLiteral(".Caption");
    return keys;
}

int ColumnWidth(int column)
{
    // The colScu column is 0 (the grid's default width), and an out-of-range column also returns
    // 0.
    static const int kWidths[colCount] = {40, 40, 40, 180, 60, 75, 70, 90, 80, 0,  45, 45, 45,
                                          45, 45, 60, 45,  45, 50, 60, 70, 70, 60, 60, 100, 60};
    return column >= 0 && column < colCount ? kWidths[column] : 0;
}

// These two columns are hidden, matching the empty texts RowTexts gives them.
bool ColumnHidden(int column) { return column == colPolice || column == colModel; }

QColor CellColour(int column, const QString &text)
{
    // Without the data module no cell is coloured.
    if (!DM || text.isEmpty())
        return QColor();
    // Red marks the faulted state, communication and power cells; orange marks the other flagged
    // states.
    const QColor red(0xFF, 0x2D, 0x2D), orange(0xF3, 0xA2, 0x47);
    switch (column) {
    // A cell is coloured only when its text equals the listed text exactly; any other text, or
    // another column, gives an invalid colour.
    case colStatus:
        return text == KIT_T(T_LC_STATUS_COMM_FAIL) ? red : QColor();
    case colScu:
        return text == KIT_T(T_COMM_FAIL_1) ? red : QColor();
    case colPower:
        return text == KIT_T(T_POWER_FAIL_1) ? red : QColor();
    case colLightsOut:
        return text == KIT_T(T_LIGHT_OUT_1) ? orange : QColor();
    case colFlash:
        return text == KIT_T(T_FLASH_1) ? orange : QColor();
    case colManual:
        return text == KIT_T(T_ON) ? orange : QColor();
    case colConflict:
        return text == KIT_T(T_CONFLICT_1) ? orange : QColor();
    case colDoor:
        return text == KIT_T(T_DOOR_OPEN_1) ? orange : QColor();
    case colConflictEnable:
        return text == KIT_T(T_DISABLE) ? orange : QColor();
    default:
        return QColor();
    }
}

} // namespace StateList

/*
 * Runs a VIP control panel beside the map: each intersection ticked on the page becomes a four-row
 * block in a grid, with its rings' movements and splits for up to eight phases plus a hold switch
 * and advance and jump buttons. TVipPanelLogic owns the rows and the chosen phases (FVIPCtrlSel),
 * turns them into controller commands and turns the returned codes into log lines and event rows.
 * TVipGridModel and TVipCellDelegate read its rows to show and paint the grid, and TVipPanel
 * routes mouse, menu and page-message input into it. A run validates, asks for confirmation,
 * builds the commands, reads controller types on a worker, sends through TVipCtrlThread and
 * records the results. New state images refresh every block from the live set.
 */
#include "mainwindow/untVipPanel.h"
#include "core/grid/GridRows.h"

#include "core/frames/ActionButton.h"
#include "core/legend/LcStatusColor.h"
#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "mapview/PageMessageTable.h"
#include "mainwindow/PanelActionsUnit.h"
#include "mainwindow/PanelTextUnit.h"
#include "core/services/Quorval.h"
#include "centrelink/VIPCtrlThreadUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"
#include "foundation/DbConnection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QLocale>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// Heights of a block's four rows: ring A's split, ring A's movements, ring B's movements, ring B's
// split, the order RefreshRows fills them in.
constexpr int kRowHeights[4] = {20, 33, 33, 20};
// Columns that ApplySpans merges over all four rows of each block.
constexpr int kMergedColumns[] = {vcLcNo, vcCycle, vcName, vcKeepPhase, vcForceOff, vcJump};

// Rows 1 and 2 of each block hold movements; rows 0 and 3 hold splits.
bool IsMovementRow(int row) { return row % 4 == 1 || row % 4 == 2; }

// Text that does not parse counts as 0 degrees; the C locale always reads '.' as the decimal
// point.
double AngleOf(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

} // namespace

// ===========================================================================
// TVipPanelLogic
// ===========================================================================

int TVipPanelLogic::BlockOf(int lcId) const
{
    // A block's first row carries its intersection number, so row b*4 identifies block b; -1 when
    // no block has the number.
    for (int b = 0; b < BlockCount(); ++b)
        if (FRows.at(b * 4).LcId == lcId)
            return b;
    return -1;
}

int TVipPanelLogic::BlockLcId(int block) const
{
    // Out of range gives 0, a number AddLc never stores since it refuses numbers of 0 or less.
    if (block < 0 || block >= BlockCount())
        return 0;
    return FRows.at(block * 4).LcId;
}

bool TVipPanelLogic::AddLc(int lcId, const QString &name)
{
    // Numbers of 0 or less and numbers that already have a block are refused.
    if (lcId <= 0 || BlockOf(lcId) >= 0)
        return false;
    // Four rows with the number and name start the block; RefreshRows fills their ring data later.
    for (int r = 0; r < 4; ++r) {
        TVipRow row;
        row.LcId = lcId;
        row.Name = name;
        FRows << row;
    }
    // After a choose-all, the new entry copies the last entry's phase so it follows the column
    // chosen for all; otherwise phase 1. E.g. ChooseAll(3) then AddLc gives the new block phase 3.
    int phase = 1;
    if (FVIPCtrlSel.FSelType == stAll && FVIPCtrlSel.FSelCount > 0)
        phase = FVIPCtrlSel.FSelPhaseNo.at(FVIPCtrlSel.FSelCount - 1);
    const int n = FVIPCtrlSel.FSelCount;
    FVIPCtrlSel.SetSelCount(n + 1);
    FVIPCtrlSel.FSelLcId[n] = lcId;
    FVIPCtrlSel.FSelPhaseNo[n] = phase;
    return true;
}

bool TVipPanelLogic::RemoveLc(int lcId)
{
    const int b = BlockOf(lcId);
    if (b < 0)
        return false;
    // The block's four rows and its selection entry go together, keeping rows and selection in
    // step.
    FRows.remove(b * 4, 4);
    FVIPCtrlSel.Delete(lcId);
    return true;
}

void TVipPanelLogic::Clear()
{
    FRows.clear();
    FVIPCtrlSel.SetSelCount(0);
}

int TVipPanelLogic::SelectedPhase(int block) const
{
    // Looked up by the block's intersection number; 0 when that number has no selection entry.
    const int i = FVIPCtrlSel.Exist(BlockLcId(block));
    return i >= 0 ? FVIPCtrlSel.FSelPhaseNo.at(i) : 0;
}

void TVipPanelLogic::ChooseAll(int phase)
{
    // Every block gets the same phase, and the entries are rewritten in block order.
    FVIPCtrlSel.FSelType = stAll;
    FVIPCtrlSel.SetSelCount(BlockCount());
    for (int i = 0; i < BlockCount(); ++i) {
        FVIPCtrlSel.FSelLcId[i] = BlockLcId(i);
        FVIPCtrlSel.FSelPhaseNo[i] = phase;
    }
}

void TVipPanelLogic::ChooseOne(int block, int column)
{
    // The type is set and the entries resized to the block count before the range check, then only
    // this block's entry is rewritten, taken to sit at the block's index; column is stored as the
    // phase as it stands, and Validate refuses it on a run when it is outside 1..8.
    FVIPCtrlSel.FSelType = stOne;
    FVIPCtrlSel.SetSelCount(BlockCount());
    if (block < 0 || block >= BlockCount())
        return;
    FVIPCtrlSel.FSelLcId[block] = BlockLcId(block);
    FVIPCtrlSel.FSelPhaseNo[block] = column;
}

int TVipPanelLogic::Refresh(const TLC_INFO_SET *set, const TST_VESK_STATE *image, const TVipStatusColor &color,
                            const TVipUnusedColor &unused)
{
    // The widest phase in use over all blocks, at least 4 and at most 8, decides how many phase
    // columns show; e.g. blocks using 3 and 6 phases give 6, a single block using 2 gives 4.
    int widest = 4;
    for (int k = 0; k < BlockCount(); ++k)
        widest = qMax(widest, RefreshRows(BlockLcId(k), k * 4, set, image, color, unused));
    return qMin(widest, 8);
}

int TVipPanelLogic::RefreshRows(int lcId, int firstRow, const TLC_INFO_SET *set, const TST_VESK_STATE *image,
                                const TVipStatusColor &color, const TVipUnusedColor &unused)
{
    int result = 1;
    // All four rows of the block must exist; otherwise the rows stay as they are and 1 is
    // returned.
    if (firstRow < 0 || firstRow + 3 >= RowCount())
        return result;
    // Without a live set or with an unknown intersection nothing is filled and the result is 1.
    const PSTT_LC_INFO info = set ? set->GetLcInfo(lcId) : PSTT_LC_INFO();
    if (!info)
        return result;

    // A virtual intersection shows its main intersection's record.
    const int recNo = info->virtualLC_No >= 1 ? info->virtualLC_No : lcId;
    // State records are 1-based; with no image or a number outside 1..RC_LC_COUNT the split rows
    // keep their values.
    const TST_ITST_STATE *rec = (image && recNo >= 1 && recNo <= RC_LC_COUNT) ? &image->lc_state[recNo - 1] : nullptr;
    // Status 2 or 10 makes the split rows show the record's lcSplit table instead of split.
    const bool localSplit = rec && (rec->status == 2 || rec->status == 10);
    const int plan = info->planInfo;

    // Ring 0 fills rows 1 (movements) and 0 (split); ring 1 fills rows 2 (movements) and 3
    // (split).
    for (int ring = 0; ring < 2; ++ring) {
        TVipRow &mvRow = FRows[firstRow + (ring == 0 ? 1 : 2)];
        TVipRow &spRow = FRows[firstRow + (ring == 0 ? 0 : 3)];
        for (int p = 1; p <= 8; ++p) {
            // A plan outside the movement table gives no movements, so every phase cell of the
            // ring is cleared.
            const TMovement *mv = (plan >= 0 && plan < MVMT_PLAN_CLASSES) ? &info->Movements[plan][p - 1][ring] : nullptr;
            const int raw = mv ? mv->mvmt_no : 0;
            int m = raw;
            // Codes 17 and 18 count as phases 9 and 10, while Mvmt keeps the raw code, which the
            // delegate passes on to DrawSmoothMvmt as a separate flag.
            if (m == 17)
                m = 9;
            else if (m == 18)
                m = 10;
            // Only 1..16 counts as a movement; the highest phase number p holding one becomes the
            // block's width.
            if (m >= 1 && m <= 16) {
                mvRow.Phase[p - 1] = m;
                mvRow.Mvmt[p - 1] = raw;
                mvRow.HeadAngle[p - 1] = mv->head_angle;
                mvRow.EndAngle[p - 1] = mv->end_angle;
                result = qMax(result, p);
            } else {
                mvRow.Phase[p - 1] = QVariant();
                mvRow.Mvmt[p - 1] = 0;
                mvRow.HeadAngle[p - 1].clear();
                mvRow.EndAngle[p - 1].clear();
            }
            if (rec) {
                const int idx = TST_ITST_STATE::SplitIndex(ring, p);
                spRow.Phase[p - 1] = int(localSplit ? rec->lcSplit[idx] : rec->split[idx]);
            }
        }
    }

    // Virtual intersections count as in use; those in use take the status colour hook for their
    // state and mode, the others the unused colour hook.
    const bool inUse = info->is_use || info->virtualLC_No >= 1;
    const QString lcColor = inUse ? (color ? color(info->opr_stat, info->oprMode) : QString())
                                  : TColorToHex(unused ? unused() : QColor());
    for (int r = 0; r < 4; ++r) {
        TVipRow &row = FRows[firstRow + r];
        row.CycleCount = info->cycleCount;
        // Rows 0 and 1 follow ring A's running phase, rows 2 and 3 ring B's; adding 1 gives the
        // value the delegate compares with phase column numbers.
        row.CurrentPhase = (r < 2 ? info->phaseA : info->phaseB) + 1;
        row.HoldPhase = info->phaseHold;
        row.LcColor = lcColor;
        // KeepPhase is seeded from the live hold state only the first time; afterwards
        // ApplyResults sets it on each successful command.
        if (!row.KeepPhase.has_value())
            row.KeepPhase = info->phaseHold > 0;
        row.LcMode = info->oprMode;
    }

    // The advance latch: an advance or jump was sent from the block's button, which
    // remembers ring A's running phase; once ring A runs another phase the
    // controller has moved on. Ring B's rows only mirror the latch.
    for (int r = 0; r < 4; ++r) {
        TVipRow &row = FRows[firstRow + r];
        // Only ring A's rows can clear the latch, and only when they already hold a latch value,
        // so the first refresh after a click copies the latch instead of clearing it; once row 0
        // clears the live flag, row 1 copies false.
        if (r < 2 && info->clickedLcCtrl && row.ClickedLcCtrl.has_value() && info->savedPhase != row.CurrentPhase) {
            info->clickedLcCtrl = false;
            info->savedPhase = 0;
            FClickedAdvance = false;
            row.ClickedLcCtrl = false;
        } else {
            row.ClickedLcCtrl = info->clickedLcCtrl;
        }
    }
    return result;
}

int TVipPanelLogic::PanelWidth(int widest, bool verticalScrollBar)
{
    // E.g. six phases with a scroll bar: 6*34 + 194 + 17 = 415 pixels.
    return widest * 34 + 194 + (verticalScrollBar ? 17 : 0);
}

quint8 TVipPanelLogic::OprModeCode(int oprMode)
{
    // Modes not listed give 0.
    switch (oprMode) {
    case 1:
        return 18;
    case 2:
    case 6:
        return 16;
    case 4:
        return 20;
    case 5:
        return 22;
    default:
        return 0;
    }
}

TVipPanelLogic::TBuildResult TVipPanelLogic::Validate(TRunType runType) const
{
    // There is nothing to send without blocks.
    if (RowCount() == 0)
        return brNoRows;
    // Only a run needs chosen phases: any entry outside 1..8 stops it; a stop checks none.
    if (runType == rtRun) {
        for (int i = 0; i < FVIPCtrlSel.FSelCount; ++i) {
            const int p = FVIPCtrlSel.FSelPhaseNo.value(i);
            if (p < 1 || p > 8)
                return brNoPhase;
        }
    }
    return brOk;
}

TVipPanelLogic::TBuildResult TVipPanelLogic::BuildCommands(TRunType runType, TVIPSelType selType,
                                                           TCommandType commandType, int focusedBlock,
                                                           const TLC_INFO_SET *set, TLcDataArray &list)
{
    list.clear();
    const TBuildResult v = Validate(runType);
    if (v != brOk)
        return v;
    if (selType == stOne) {
        // The focused block is clamped into range, so any focus names an existing block.
        const int block = qBound(0, focusedBlock, BlockCount() - 1);
        const int lc = BlockLcId(block);
        const int i = FVIPCtrlSel.Exist(lc);
        TLcData d;
        d.FLcId = lc;
        // Phase 0 when the block has no selection entry.
        d.FPhaseNo = quint8(i >= 0 ? FVIPCtrlSel.FSelPhaseNo.at(i) : 0);
        d.FCommandType = commandType;
        // Advance and jump also carry the ring mode and mode code, and raise the advance flag that
        // keeps the panel's actions disabled.
        if (commandType == ctForceOff || commandType == ctJump) {
            const PSTT_LC_INFO info = set ? set->GetLcInfo(lc) : PSTT_LC_INFO();
            d.FRingMode = quint8(info && info->dualRing ? 1 : 0);
            d.FOprMode = OprModeCode(info ? info->oprMode : 0);
            FClickedAdvance = true;
        }
        list << d;
    } else {
        // Otherwise one command per selection entry, in entry order, without ring or mode data.
        for (int i = 0; i < FVIPCtrlSel.FSelCount; ++i) {
            TLcData d;
            d.FLcId = FVIPCtrlSel.FSelLcId.at(i);
            d.FPhaseNo = quint8(FVIPCtrlSel.FSelPhaseNo.at(i));
            d.FCommandType = commandType;
            list << d;
        }
    }
    return brOk;
}

namespace {

// The operator event of one command.
TVipEventRow VipEventRow(const TLcData &d, TRunType runType, bool success, const TVipRunTexts &t)
{
    TVipEventRow e;
    e.LcId = d.FLcId;
    // Hold, force-off and every other command type each get their own event value.
    e.Value = d.FCommandType == ctHold ? 163 : (d.FCommandType == ctForceOff ? 173 : 174);
    e.Text = TVipPanelLogic::EventText(d, runType, success, t);
    return e;
}

} // namespace

QString TVipPanelLogic::EventText(const TLcData &d, TRunType runType, bool success, const TVipRunTexts &t)
{
    // Words come from the run texts by index; hold events also say whether it was a run or a stop,
    // other events name only phase and result.
    const QString result = success ? t[16] : t[17];
    if (d.FCommandType == ctHold) {
        const QString item = PanelFormat(QStringLiteral("%d %s"), {int(d.FPhaseNo), t[19]});
        return PanelFormat(QStringLiteral("%s(%s):%s"), {item, runType == rtRun ? t[20] : t[21], result});
    }
    const QString item = PanelFormat(QStringLiteral("%d %s"), {int(d.FPhaseNo), t[24]});
    return PanelFormat(QStringLiteral("%s:%s"), {item, result});
}

TVipRunOutcome TVipPanelLogic::ApplyResults(const TLcDataArray &list, TRunType runType, int rtnValue,
                                            const TVipRunTexts &t)
{
    TVipRunOutcome out;
    // A failed connection gives one log line and no events.
    if (rtnValue == rcConnectFailed) {
        out.LogLines << t[1];
        return out;
    }
    // A close failure is logged, but the commands' own results are still applied.
    if (rtnValue == rcCloseFailed)
        out.LogLines << t[2];
    for (const TLcData &d : list) {
        // A command that never got a result was not attempted.
        if (d.FReturnVal == 0)
            continue;
        QString failure;
        switch (d.FReturnVal) {
        case rcSendFailed:
            failure = t[22];
            break;
        case rcReceiveFailed:
            failure = t[23];
            break;
        case rcWrongOpcode:
            failure = t[15];
            break;
        case rcWrongSize:
            failure = t[18];
            break;
        default:
            break;
        }
        // Only the four known failure codes add a log line; any other non-success code only shows
        // as a failed event.
        if (!failure.isEmpty())
            out.LogLines << PanelFormat(QStringLiteral("Lc: %d, Phase: %d, Rtn: %s"),
                                        {d.FLcId, int(d.FPhaseNo), failure});
        const bool success = d.FReturnVal == rcSuccess;
        // A successful command of any type marks all four of its block's rows kept on a run and
        // not kept on a stop.
        if (success) {
            const int b = BlockOf(d.FLcId);
            for (int r = 0; b >= 0 && r < 4; ++r)
                FRows[b * 4 + r].KeepPhase = runType == rtRun;
        }
        out.Events << VipEventRow(d, runType, success, t);
    }
    return out;
}

TVipRunOutcome TVipPanelLogic::NotSent(const TLcDataArray &list, TRunType runType, const QString &reason,
                                       const TVipRunTexts &t)
{
    TVipRunOutcome out;
    // Every command is logged with the same reason and recorded as a failed event.
    for (const TLcData &d : list) {
        out.LogLines << PanelFormat(QStringLiteral("Lc: %d, Phase: %d, Rtn: %s"), {d.FLcId, int(d.FPhaseNo), reason});
        out.Events << VipEventRow(d, runType, false, t);
    }
    return out;
}

// ===========================================================================
// Page scripts
// ===========================================================================

QString VipOpenScript()
{
    // Places a checkbox marker on each intersection marker; a click flips it and writes
    // VIPCtrlSelected or VIPCtrlUnselected with the number to the console, which
    // RegisterPageMessages' handlers receive.
    return QStringLiteral(
        " showVipPanel = true;"
        " window.onVIPMarkerClick = function (e) {"
        "   var m = e.target; var id = m.options.lcId;"
        "   var sel = !(vipObj[id] && vipObj[id].selected);"
        "   if (vipObj[id]) { vipObj[id].selected = sel; }"
        "   m.setIcon(L.AwesomeMarkers.icon({ prefix: \"fa\", icon: sel ? \"check-square-o\" : \"square-o\","
        " markerColor: sel ? \"green\" : \"red\" }));"
        "   console.log((sel ? \"VIPCtrlSelected:\" : \"VIPCtrlUnselected:\") + id);"
        " };"
        " if (typeof VIPCtrlLayerGroup === \"undefined\" || !VIPCtrlLayerGroup) { window.VIPCtrlLayerGroup = L.layerGroup(); }"
        " VIPCtrlLayerGroup.clearLayers();"
        " for (var o in lcObj) {"
        "   var lm = lcObj[o];"
        "   var id = (lm.options && lm.options.lcId !== undefined) ? lm.options.lcId : parseInt(String(o).replace(/^LC/, \"\"), 10);"
        "   var vm = L.marker(lm.getLatLng(), { lcId: id, icon: L.AwesomeMarkers.icon({ prefix: \"fa\", icon: \"square-o\","
        " markerColor: \"red\" }) });"
        "   vm.selected = false; vm.on(\"click\", onVIPMarkerClick);"
        "   vipObj[id] = vm; VIPCtrlLayerGroup.addLayer(vm);"
        " }"
        " VIPCtrlLayerGroup.addTo(map); ");
}

QString VipCloseScript()
{
    // Undoes VipOpenScript: takes the marker layer off the map and forgets every checkbox marker.
    return QStringLiteral(" showVipPanel = false;  map.removeLayer(VIPCtrlLayerGroup);  VIPCtrlLayerGroup.clearLayers();  "
                          "for (var o in vipObj) { delete vipObj[o]; } ");
}

// ===========================================================================
// Model and delegate
// ===========================================================================

TVipGridModel::TVipGridModel(TVipPanelLogic *logic, QObject *parent) : QAbstractTableModel(parent), FLogic(logic) {}

int TVipGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FLogic->RowCount();
}

int TVipGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : vcCount;
}

QVariant TVipGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FLogic->RowCount())
        return QVariant();
    const TVipRow &r = FLogic->Row(index.row());
    const int c = index.column();
    // The number cell shows the name as its tooltip, since the name column is hidden and its text
    // is drawn inside the number cell.
    if (role == Qt::ToolTipRole && (c == vcLcNo || c == vcName))
        return r.Name;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (c) {
    case vcLcNo:
        return QString::number(r.LcId);
    case vcCycle:
        return r.CycleCount;
    case vcName:
        return r.Name;
    case vcKeepPhase:
        return r.KeepPhase.has_value() ? QVariant(*r.KeepPhase) : QVariant();
    case vcForceOff:
        // The button columns carry fixed captions; the delegate paints them as buttons.
        return QStringLiteral("Next");
    case vcJump:
        return QStringLiteral("Go");
    default:
        // Phase column k shows Phase[k - 1].
        if (c >= vcPhase1 && c <= vcPhase8)
            return r.Phase[c - 1];
        return QVariant();
    }
}

QVariant TVipGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case vcLcNo:
    case vcName:
        return PanelText(QStringLiteral("gtvVIPCtrl.BandLc"));
    case vcCycle:
        return PanelText(QStringLiteral("gtvVIPCtrl.BandCycle"));
    case vcKeepPhase:
        return PanelText(QStringLiteral("gtvVIPCtrl.BandKeep"));
    case vcForceOff:
        return QStringLiteral("Advance");
    case vcJump:
        return QStringLiteral("Jump Phase");
    default:
        // Phase columns name both rings, e.g. column 3 reads A3 over B3.
        if (section >= vcPhase1 && section <= vcPhase8)
            return QStringLiteral("A%1\nB%1").arg(section);
        return QVariant();
    }
}

void TVipGridModel::Reset()
{
    // A full reset, needed when blocks come or go; Changed only repaints.
    beginResetModel();
    endResetModel();
}

void TVipGridModel::Changed()
{
    // Repaints every cell and every caption without changing the row count.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, vcCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, vcCount - 1);
}

TVipCellDelegate::TVipCellDelegate(TVipPanel *panel) : QStyledItemDelegate(panel), FPanel(panel) {}

QRect TVipCellDelegate::ButtonStrip(const QRect &cell)
{
    // A 20-pixel strip centred vertically, 2 pixels in from each side; paint and CellMouseDown
    // share it so the hit area matches the drawing. E.g. a block-high cell of 106 pixels puts it
    // 43 pixels down.
    const int top = cell.top() + (cell.height() - 20) / 2;
    return QRect(cell.left() + 2, top, qMax(0, cell.width() - 4), 20);
}

void TVipCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TVipPanelLogic &L = FPanel->FLogic;
    const int row = index.row();
    const int col = index.column();
    if (row < 0 || row >= L.RowCount())
        return;
    const TVipRow &r = L.Row(row);
    const QRect rect = option.rect;
    painter->save();

    // 1. Background: content, current phase, held phase.
    QColor fill = option.palette.color(QPalette::Base);
    // Where both match the column, the held-phase colour wins.
    if (col == r.CurrentPhase)
        fill = TVipPanel::CurrentPhaseColor();
    if (col == r.HoldPhase)
        fill = TVipPanel::HoldPhaseColor();
    painter->fillRect(rect, fill);

    const QPoint mouse = FPanel->FMousePos;
    // Button look from the tracked mouse: an unusable button gets no state, one under a pressed
    // mouse is sunken, one under a hovering mouse only highlighted, any other raised.
    auto buttonState = [&](const QRect &strip, bool usable) {
        QStyle::State s = QStyle::State_None;
        if (!usable)
            return s;
        s |= QStyle::State_Enabled;
        if (strip.contains(mouse)) {
            s |= QStyle::State_MouseOver;
            if (FPanel->FMouseDown)
                s |= QStyle::State_Sunken;
        } else {
            s |= QStyle::State_Raised;
        }
        return s;
    };

    switch (col) {
    case vcLcNo: {
        // 2. Number: a gradient from white to the state colour; the name beneath.
        const QColor state = HexToTColor(r.LcColor);
        // An empty or unknown colour leaves the plain background.
        if (state.isValid())
            DrawGradientRect(painter, rect, Qt::white, state);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect top(rect.left(), rect.top(), rect.width(), 20);
        painter->drawText(top, Qt::AlignCenter, QString::number(r.LcId));
        QFont small = painter->font();
        // The name is drawn 2 points smaller, never below 6.
        small.setPointSizeF(qMax(6.0, small.pointSizeF() - 2));
        painter->setFont(small);
        painter->drawText(rect.adjusted(1, 20, -1, -1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, r.Name);
        break;
    }
    case vcKeepPhase: {
        // 4. The toggle switch and its word.
        const QRect strip = TVipCellDelegate::ButtonStrip(rect);
        const bool usable = TVipPanelLogic::KeepUsable(r);
        const QStyle::State s = buttonState(strip, usable);
        QPainterPath track;
        track.addRoundedRect(QRectF(strip), strip.height() / 2.0, strip.height() / 2.0);
        // The switch is on while the controller holds a phase, whatever KeepPhase says.
        const bool on = r.HoldPhase >= 1;
        QColor trackColor = on ? TVipPanel::HoldPhaseColor() : QColor(200, 200, 200);
        if (!usable)
            trackColor = QColor(225, 225, 225);
        else if (s & QStyle::State_Sunken)
            trackColor = trackColor.darker(115);
        else if (s & QStyle::State_MouseOver)
            trackColor = trackColor.lighter(110);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(track, trackColor);
        const int half = strip.width() / 2;
        // The thumb sits in the right half when on and in the left half when off.
        const QRect thumb = on ? QRect(strip.left() + half, strip.top(), strip.width() - half, strip.height())
                               : QRect(strip.left(), strip.top(), half, strip.height());
        QPainterPath knob;
        knob.addRoundedRect(QRectF(thumb.adjusted(2, 2, -2, -2)), 7, 7);
        painter->fillPath(knob, usable ? Qt::white : QColor(240, 240, 240));
        painter->setPen(option.palette.color(usable ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        const QRect below(rect.left(), strip.bottom() + 1, rect.width(), rect.bottom() - strip.bottom());
        painter->drawText(below, Qt::AlignCenter,
                          PanelText(on ? QStringLiteral("IDS_108") : QStringLiteral("IDS_107")));
        break;
    }
    case vcForceOff:
    case vcJump: {
        // 5. "Next" and "Go".
        const QRect strip = TVipCellDelegate::ButtonStrip(rect);
        const bool usable = col == vcForceOff ? TVipPanelLogic::ForceOffUsable(r) : TVipPanelLogic::JumpUsable(r);
        QStyleOptionButton b;
        b.rect = strip;
        b.text = col == vcForceOff ? QStringLiteral("Next") : QStringLiteral("Go");
        b.state = buttonState(strip, usable);
        b.palette = option.palette;
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &b, painter, option.widget);
        break;
    }
    default:
        // Arrows only in movement rows; split rows and every other column draw the model's display
        // text.
        if (col >= vcPhase1 && col <= vcPhase8 && IsMovementRow(row)) {
            // 7. Movement arrows, white in the held phase.
            const int m = r.Mvmt[col - 1];
            // Phases without a movement stay empty; the arrow's background is the fill chosen
            // above.
            if (m != 0) {
                DrawSmoothMvmt(painter, rect.adjusted(1, 1, -1, -1), m == 17 || m == 18, AngleOf(r.HeadAngle[col - 1]),
                               AngleOf(r.EndAngle[col - 1]), fill,
                               col == r.HoldPhase ? QColor(Qt::white) : TVipPanel::ArrowColor());
            }
        } else {
            const QVariant v = index.data(Qt::DisplayRole);
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(rect, Qt::AlignCenter, v.isNull() ? QString() : v.toString());
        }
        break;
    }

    // 6. The chosen phase is framed.
    if (L.SelectedPhase(row / 4) == col) {
        // The chosen column is framed in each row of the block; only the block's first and last
        // rows draw its top and bottom, so the four cells form one box, while merged columns draw
        // every edge since one cell covers the block.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(TVipPanel::ChosenPhasePenColor(), 2, Qt::SolidLine));
        painter->drawLine(rect.left() + 1, rect.top(), rect.left() + 1, rect.bottom());
        painter->drawLine(rect.right() - 1, rect.top(), rect.right() - 1, rect.bottom());
        const bool merged = col == vcLcNo || col == vcCycle || col == vcName;
        if (merged || row % 4 == 0)
            painter->drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);
        if (merged || row % 4 == 3)
            painter->drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
    }
    painter->restore();
}

// ===========================================================================
// TVipPanel
// ===========================================================================

QColor TVipPanel::CurrentPhaseColor() { return TColorToQColor(16310752); }
QColor TVipPanel::HoldPhaseColor() { return TColorToQColor(12489328); }
QColor TVipPanel::ChosenPhasePenColor() { return TColorToQColor(13387839); }
QColor TVipPanel::ArrowColor() { return TColorToQColor(6003547); }

namespace {
// The grid's designed column widths (the name column is drawn inside the number cell).
const int kDesignedWidths[vcCount] = {36, 34, 34, 34, 34, 34, 34, 34, 34, 34, 0, 40, 38, 38};
} // namespace

TVipPanel::TVipPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlVIPControl"));
    const TLcStatusColors defaults = TLcStatusColors::Defaults();
    // Default colour hooks use the default status colour table; SetColorHooks can replace them.
    FColor = [defaults](int state, int mode) { return GetLcStatusColor(defaults, state, mode); };
    FUnused = [defaults] { return defaults.Unused; };
    BuildUi();
    siOnLanguageChanged(this, [this] { Retranslate(); });
    // The panel starts hidden; SetPanelOpen(true) shows it.
    hide();
}

TVipPanel::~TVipPanel() = default;

void TVipPanel::BuildUi()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblVIPCtrlTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    v->addWidget(lblTitle);

    FModel = new TVipGridModel(&FLogic, this);
    gtvVIPCtrl = new QTableView(this);
    gtvVIPCtrl->setObjectName(QStringLiteral("gtvVIPCtrl"));
    gtvVIPCtrl->setModel(FModel);
    gtvVIPCtrl->setItemDelegate(new TVipCellDelegate(this));
    gtvVIPCtrl->verticalHeader()->hide();
    gtvVIPCtrl->setSelectionMode(QAbstractItemView::NoSelection);
    gtvVIPCtrl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking and the viewport filter keep FMousePos current, so buttons show hover without
    // a press.
    gtvVIPCtrl->setMouseTracking(true);
    gtvVIPCtrl->viewport()->installEventFilter(this);
    gtvVIPCtrl->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gtvVIPCtrl->horizontalHeader()->setSectionsClickable(true);
    gtvVIPCtrl->horizontalHeader()->setMinimumHeight(36);
    gtvVIPCtrl->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int c = 0; c < vcCount; ++c)
        gtvVIPCtrl->setColumnWidth(c, kDesignedWidths[c]);
    // The name column stays hidden; its text is drawn inside the number cell.
    gtvVIPCtrl->setColumnHidden(vcName, true);
    // Clicking a phase column's caption chooses that phase for every block.
    connect(gtvVIPCtrl->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { BandHeaderClick(c); });
    v->addWidget(gtvVIPCtrl, 1);

    // The empty-grid message lies over the viewport and lets clicks through.
    lblEmpty = new QLabel(gtvVIPCtrl->viewport());
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);

    pnlVIPCtrlLoading = new QLabel(QStringLiteral("..."), this);
    pnlVIPCtrlLoading->setObjectName(QStringLiteral("pnlVIPCtrlLoading"));
    static_cast<QLabel *>(pnlVIPCtrlLoading)->setAlignment(Qt::AlignCenter);
    pnlVIPCtrlLoading->hide();
    v->addWidget(pnlVIPCtrlLoading);

    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setMaximumHeight(90);
    mmLog->hide();
    v->addWidget(mmLog);

    auto makeAction = [this](const QString &name, std::function<void()> fn) {
        return PanelAction(this, name, std::move(fn));
    };
    actVIPCtrlGoAllHold = makeAction(QStringLiteral("actVIPCtrlGoAllHold"),
                                     [this] { ExecuteVIPControl(rtRun, stAll, ctHold); });
    actVIPCtrlStopAllHold = makeAction(QStringLiteral("actVIPCtrlStopAllHold"),
                                       [this] { ExecuteVIPControl(rtStop, stAll, ctHold); });
    actVIPCtrlClose = makeAction(QStringLiteral("actVIPCtrlClose"), [this] { SetPanelOpen(false); });
    actVIPCtrlGoHold = makeAction(QStringLiteral("actVIPCtrlGoHold"),
                                  [this] { ExecuteVIPControl(rtRun, stOne, ctHold); });
    actVIPCtrlStopHold = makeAction(QStringLiteral("actVIPCtrlStopHold"),
                                    [this] { ExecuteVIPControl(rtStop, stOne, ctHold); });
    pmVIPCtrl = new QMenu(this);
    pmVIPCtrl->setObjectName(QStringLiteral("pmVIPCtrl"));
    pmVIPCtrl->addAction(actVIPCtrlGoHold);
    pmVIPCtrl->addAction(actVIPCtrlStopHold);
    // A right-click first focuses the row under it, so the menu's hold actions act on that block.
    connect(gtvVIPCtrl, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const QModelIndex i = gtvVIPCtrl->indexAt(p);
        if (i.isValid())
            SetFocusedRow(i.row());
        pmVIPCtrl->popup(gtvVIPCtrl->viewport()->mapToGlobal(p));
    });

    auto *buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](QAction *a, const char *name) {
        QPushButton *b = NewActionButton(this, name, a);
        buttons->addWidget(b);
        return b;
    };
    btnGoAllHold = makeButton(actVIPCtrlGoAllHold, "btnVIPCtrlGoAllHold");
    btnStopAllHold = makeButton(actVIPCtrlStopAllHold, "btnVIPCtrlStopAllHold");
    btnClose = makeButton(actVIPCtrlClose, "btnVIPCtrlClose");
    v->addLayout(buttons);

    // FOpen is still false here, so Retranslate sets texts without refreshing.
    Retranslate();
    ResetGrid();
}

void TVipPanel::Retranslate()
{
    lblTitle->setText(PanelText(QStringLiteral("pnlVIPControl.Caption")));
    lblEmpty->setText(PanelText(QStringLiteral("gtvVIPCtrl.Empty")));
    actVIPCtrlGoAllHold->setText(PanelText(QStringLiteral("actVIPCtrlGoAllHold.Caption")));
    actVIPCtrlStopAllHold->setText(PanelText(QStringLiteral("actVIPCtrlStopAllHold.Caption")));
    actVIPCtrlClose->setText(PanelText(QStringLiteral("actVIPCtrlClose.Caption")));
    actVIPCtrlGoHold->setText(PanelText(QStringLiteral("actVIPCtrlGoHold.Caption")));
    actVIPCtrlStopHold->setText(PanelText(QStringLiteral("actVIPCtrlStopHold.Caption")));
    if (FModel)
        FModel->Changed();
    // The columns keep their widths unless a caption needs more.
    if (gtvVIPCtrl)
        WidenColumnsToCaptions(gtvVIPCtrl);
    if (FOpen)
        RefreshVIPPanel(); // the panel's width follows its columns
}

void TVipPanel::SetSources(const TLC_INFO_SET *set, TImageSource image, IMapBridge *page)
{
    FSet = set;
    FImageSource = std::move(image);
    FPage = page;
}

TStateImageRef TVipPanel::CurrentImage() const
{
    // The image source's snapshot wins; without a source, or when it gives none, the last image
    // from RefreshFromImage is used.
    if (FImageSource)
        if (TStateImageRef image = FImageSource())
            return image;
    return FImage;
}

void TVipPanel::SetColorHooks(TVipStatusColor color, TVipUnusedColor unused)
{
    // An empty hook leaves the current one in place.
    if (color)
        FColor = std::move(color);
    if (unused)
        FUnused = std::move(unused);
}

void TVipPanel::RunScript(const QString &script)
{
    if (FPage && FPage->BrowserExists())
        FPage->ExecuteJavaScript(script);
}

void TVipPanel::SetPanelOpen(bool open)
{
    // Repeating the current state does nothing, so each script runs once per change.
    if (open == FOpen)
        return;
    FOpen = open;
    if (open) {
        setVisible(true);
        RunScript(VipOpenScript());
        RefreshVIPPanel();
    } else {
        RunScript(VipCloseScript());
        // Closing forgets every block and every chosen phase.
        FLogic.Clear();
        ResetGrid();
        setVisible(false);
    }
    UpdateActions();
    emit openChanged(open);
}

bool TVipPanel::HandleConsoleMessage(const QString &key, const QString &value)
{
    if (key == QLatin1String("VIPCtrlSelected")) {
        // A value that is not a number parses to 0, which AddLc refuses.
        LcSelected(value.trimmed().toInt());
        return true;
    }
    if (key == QLatin1String("VIPCtrlUnselected")) {
        LcUnselected(value.trimmed().toInt());
        return true;
    }
    return false;
}

void TVipPanel::RegisterPageMessages(TPageMessageTable &table)
{
    // Both keys share HandleConsoleMessage, which tells them apart by the captured key.
    for (const QString key : {QStringLiteral("VIPCtrlSelected"), QStringLiteral("VIPCtrlUnselected")})
        table.AddConsole(key, [this, key](const QString &value) { HandleConsoleMessage(key, value); });
}

void TVipPanel::LcSelected(int lcId)
{
    // A page value that names no intersection of the live set is refused like any
    // other value that is not an intersection: no block, nothing to command.
    if (!FSet || !FSet->GetLcInfo(lcId))
        return;
    // The name is read off the window's thread: a database that does not answer
    // holds no main window; the number stands for the name it did not give, and one
    // box says so.
    QString name = QString::number(lcId);
    if (DM) {
        // Starts as a failure, so a read that never runs still counts as failed.
        TLookup<QString> read = TLookup<QString>::Failure(NotOpenError());
        QSqlError error;
        if (ReadAside(
                [&](QSqlDatabase db, QSqlError *e) {
                    read = LookUpLcName(db, lcId);
                    *e = read.Error;
                    return !read.Failed();
                },
                &error))
            name = LcNameShown(lcId, read);
        else
            ShowLookupFailure(this, error.isValid() ? error : NotOpenError(),
                              DM->Text(QStringLiteral("strDbLostReadMsg")));
    }
    // A refused or repeated number adds no block and skips the rebuild.
    if (!FLogic.AddLc(lcId, name))
        return;
    // The grid is rebuilt before the refresh so spans and row heights cover the new rows before
    // they are painted.
    ResetGrid();
    RefreshVIPPanel();
}

void TVipPanel::LcUnselected(int lcId)
{
    if (!FLogic.RemoveLc(lcId))
        return;
    ResetGrid();
    RefreshVIPPanel();
}

void TVipPanel::ResetGrid()
{
    FModel->Reset();
    ApplySpans();
    // Heights repeat per block: 20, 33, 33, 20.
    for (int r = 0; r < FLogic.RowCount(); ++r)
        gtvVIPCtrl->setRowHeight(r, kRowHeights[r % 4]);
    lblEmpty->setVisible(FLogic.RowCount() == 0);
    lblEmpty->resize(gtvVIPCtrl->viewport()->size());
}

void TVipPanel::ApplySpans()
{
    gtvVIPCtrl->clearSpans();
    // Spans are cleared first because removing a block moves every later block up four rows.
    for (int b = 0; b < FLogic.BlockCount(); ++b)
        for (int c : kMergedColumns)
            gtvVIPCtrl->setSpan(b * 4, c, 4, 1);
}

void TVipPanel::RefreshVIPPanel()
{
    // The snapshot stays alive while it is read, whatever image comes meanwhile.
    const TStateImageRef image = CurrentImage();
    const int widest = FLogic.Refresh(FSet, image.get(), FColor, FUnused);
    // Phase columns past the widest phase in use are hidden, e.g. widest 5 hides columns 6 to 8.
    for (int k = 1; k <= 8; ++k)
        gtvVIPCtrl->setColumnHidden(k, k > widest);
    FModel->Changed();
    const bool bar = gtvVIPCtrl->verticalScrollBar() && gtvVIPCtrl->verticalScrollBar()->isVisible();
    // The designed width, or more where the captions of the language widened their
    // columns ("Advance", "Jump Phase" whole): every column stays in sight.
    int columns = 2 * gtvVIPCtrl->frameWidth() + (bar ? gtvVIPCtrl->verticalScrollBar()->width() : 0);
    for (int c = 0; c < vcCount; ++c)
        if (!gtvVIPCtrl->isColumnHidden(c))
            columns += gtvVIPCtrl->columnWidth(c);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // The larger of the formula width and the visible columns plus frames and margins; the signal
    // fires only when the width changes.
    const int width = qMax(TVipPanelLogic::PanelWidth(widest, bar), columns + margins.left() + margins.right());
    if (width != FPreferredWidth) {
        FPreferredWidth = width;
        setFixedWidth(width);
        emit preferredWidthChanged(width);
    }
    UpdateActions();
    gtvVIPCtrl->viewport()->update();
}

void TVipPanel::RefreshFromImage(const TMonitorRefresh &refresh)
{
    // A refresh without a set or an image keeps the last one.
    if (refresh.LcInfoSet)
        FSet = refresh.LcInfoSet;
    if (refresh.Image)
        FImage = refresh.Image;
    if (FOpen)
        RefreshVIPPanel();
}

void TVipPanel::UpdateActions()
{
    // Run all, stop all and close stay disabled while loading, while the advance flag is up, and
    // during a run.
    const bool enabled = pnlVIPCtrlLoading->isHidden() && !FLogic.ClickedAdvance() && !FRunning;
    actVIPCtrlGoAllHold->setEnabled(enabled);
    actVIPCtrlStopAllHold->setEnabled(enabled);
    actVIPCtrlClose->setEnabled(enabled);
}

int TVipPanel::FocusedRow() const
{
    const QModelIndex i = gtvVIPCtrl->currentIndex();
    // Without a current cell the first row stands in, or -1 for an empty grid.
    return i.isValid() ? i.row() : (FLogic.RowCount() > 0 ? 0 : -1);
}

void TVipPanel::SetFocusedRow(int row)
{
    if (row < 0 || row >= FLogic.RowCount())
        return;
    const QModelIndex cur = gtvVIPCtrl->currentIndex();
    // The current column is kept when the focus moves.
    gtvVIPCtrl->setCurrentIndex(FModel->index(row, cur.isValid() ? cur.column() : 0));
}

void TVipPanel::BandHeaderClick(int column)
{
    // Only phase column captions choose a phase.
    if (column < vcPhase1 || column > vcPhase8)
        return;
    FLogic.ChooseAll(column);
    FModel->Changed();
    gtvVIPCtrl->viewport()->update();
}

int TVipPanel::CellMouseDown(int row, int column, const QPoint &pos)
{
    if (row < 0 || row >= FLogic.RowCount())
        return -1;
    SetFocusedRow(row);
    // Button columns act only when the press lands in the strip and the button is usable; the
    // command itself waits for the release in CellMouseUp.
    if (column == vcKeepPhase || column == vcForceOff || column == vcJump) {
        const QRect strip = TVipCellDelegate::ButtonStrip(gtvVIPCtrl->visualRect(FModel->index(row, column)));
        if (!strip.contains(pos))
            return -1;
        const TVipRow &r = FLogic.Row(row);
        if (column == vcKeepPhase && TVipPanelLogic::KeepUsable(r)) {
            FFireKeepPhase = true;
            return vcKeepPhase;
        }
        if (column == vcForceOff && TVipPanelLogic::ForceOffUsable(r)) {
            FFireForceOff = true;
            return vcForceOff;
        }
        if (column == vcJump && TVipPanelLogic::JumpUsable(r)) {
            FFireJump = true;
            return vcJump;
        }
        return -1;
    }
    // Any other column is chosen as the block's phase, the number column included.
    FLogic.ChooseOne(row / 4, column);
    FModel->Changed();
    gtvVIPCtrl->viewport()->update();
    return -1;
}

void TVipPanel::CellMouseUp()
{
    const int row = FocusedRow();
    if (FFireKeepPhase) {
        FFireKeepPhase = false;
        // The keep switch flips: a held phase sends a stop, otherwise a run, both for the focused
        // block.
        if (row >= 0 && FLogic.Row(row).HoldPhase > 0)
            ExecuteVIPControl(rtStop, stOne, ctHold);
        else
            ExecuteVIPControl(rtRun, stOne, ctHold);
    }
    for (TCommandType type : {ctForceOff, ctJump}) {
        bool &fire = type == ctForceOff ? FFireForceOff : FFireJump;
        if (!fire)
            continue;
        fire = false;
        if (row >= 0) {
            const PSTT_LC_INFO info = FSet ? FSet->GetLcInfo(FLogic.Row(row).LcId) : PSTT_LC_INFO();
            if (info) {
                // Saving ring A's running phase and raising the latch lets RefreshRows drop the
                // latch once the phase changes.
                info->savedPhase = FLogic.Row(row).CurrentPhase;
                info->clickedLcCtrl = true;
            }
        }
        ExecuteVIPControl(rtRun, stOne, type);
    }
}

bool TVipPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (gtvVIPCtrl && watched == gtvVIPCtrl->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::LeftButton)
                break;
            FMouseDown = true;
            FMousePos = me->position().toPoint();
            const QModelIndex i = gtvVIPCtrl->indexAt(FMousePos);
            if (i.isValid())
                CellMouseDown(i.row(), i.column(), FMousePos);
            gtvVIPCtrl->viewport()->update();
            // The press is consumed so the view's own click handling does not run; CellMouseDown
            // sets the focus.
            return true;
        }
        case QEvent::MouseMove:
            FMousePos = static_cast<QMouseEvent *>(event)->position().toPoint();
            gtvVIPCtrl->viewport()->update();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                FMouseDown = false;
                gtvVIPCtrl->viewport()->update();
                CellMouseUp();
                return true;
            }
            break;
        case QEvent::Resize:
            // The empty-grid message keeps covering the whole viewport.
            lblEmpty->resize(gtvVIPCtrl->viewport()->size());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// The controller type of each element, in order, read on a worker; the read stops
// at the first that fails (the run is sent whole or not at all).
QList<TLookup<int>> LcTypesAside(const TLcDataArray &list)
{
    QList<TLookup<int>> types;
    QSqlError error;
    // If the read fails before a failed element was recorded, one failure entry is added with the
    // read's error or a not-open error, so the caller always sees the failure.
    if (!ReadAside(
            [&](QSqlDatabase db, QSqlError *e) {
                types.clear(); // a read run once more starts afresh
                for (const TLcData &d : list) {
                    types << LookUpLcType(db, d.FLcId);
                    if (types.last().Failed()) {
                        *e = types.last().Error;
                        return false;
                    }
                }
                return true;
            },
            &error)
        && (types.isEmpty() || !types.last().Failed()))
        types << TLookup<int>::Failure(error.isValid() ? error : NotOpenError(), 1);
    return types;
}

} // namespace

void TVipPanel::ExecuteVIPControl(TRunType RunType, TVIPSelType SelType, TCommandType CommandType)
{
    if (FRunning)
        return; // one run at a time
    const QString title = PanelAppTitle();
    const TVipPanelLogic::TBuildResult v = FLogic.Validate(RunType);
    if (v == TVipPanelLogic::brNoRows) {
        // No blocks gives an information box; without a data module its texts come straight from
        // the language table.
        ShowMsgDlg(this, title, DM ? KIT_T(T_SelectIntMsg) : siText(QStringLiteral("TDM"), QStringLiteral("strSelectIntMsg")),
                   DM ? KIT_T(T_SelectIntCaption) : siText(QStringLiteral("TDM"), QStringLiteral("strSelectIntCaption")),
                   QString(), mkInformation);
        return;
    }
    // The focused row's block; no focused row gives block 0.
    const int focusedBlock = qMax(0, FocusedRow()) / 4;
    // Drops the live latch of the focused block when an advance or jump stops before sending.
    auto clearLatch = [this, focusedBlock] {
        const PSTT_LC_INFO info = FSet ? FSet->GetLcInfo(FLogic.BlockLcId(focusedBlock)) : PSTT_LC_INFO();
        if (info)
            info->clickedLcCtrl = false;
    };
    if (v == TVipPanelLogic::brNoPhase) {
        // For a one-block advance or jump, the latch raised on release is dropped as well.
        ShowMsgDlg(this, title, PanelText(QStringLiteral("IDS_100")), PanelText(QStringLiteral("IDS_102")), QString(),
                   mkInformation);
        if (CommandType != ctHold && SelType == stOne)
            clearLatch();
        return;
    }

    QString verb;
    if (CommandType == ctForceOff)
        verb = PanelText(QStringLiteral("IDS_109"));
    else if (CommandType == ctJump)
        verb = PanelText(QStringLiteral("IDS_110"));
    else
        verb = PanelText(RunType == rtRun ? QStringLiteral("IDS_105") : QStringLiteral("IDS_106"));
    // Nothing is sent unless the operator answers yes; a declined advance or jump drops its latch.
    if (ShowMsgDlg(this, title, PanelFormat(PanelText(QStringLiteral("IDS_103")), {verb}),
                   PanelText(QStringLiteral("IDS_29")), QString(), mkQuestion) != mrYes) {
        if (CommandType == ctForceOff || CommandType == ctJump)
            clearLatch();
        return;
    }

    TLcDataArray list;
    // Its result is not checked, since Validate has already passed above.
    FLogic.BuildCommands(RunType, SelType, CommandType, focusedBlock, FSet, list);

    // The running flag and loading label disable the actions for the whole run; the log is emptied
    // for this run's lines.
    FRunning = true;
    pnlVIPCtrlLoading->show();
    mmLog->hide();
    mmLog->clear();
    UpdateActions();
    QSqlError lookupError;
    // A database that does not answer is told in one box at the end, not by the
    // event rows that wait for it.
    if (DM)
        DM->BeginQuietLoss();
    try {
        // The controller types are read off the panel's thread: a database that does
        // not answer holds the run, not the console.
        auto thread = DM ? std::make_unique<TVipCtrlThread>(list, RunType, DefaultCtrlEndpoint(), LcTypesAside(list))
                         : std::make_unique<TVipCtrlThread>(list, RunType, DefaultCtrlEndpoint());
        // A lookup error means the thread has no command to send.
        lookupError = thread->LookupError();
        TVipRunOutcome out;
        if (lookupError.isValid()) {
            // A controller type that was not read builds no command: nothing is sent;
            // the log and the event rows say what was not done.
            out = TVipPanelLogic::NotSent(list, RunType, LookupFailureText(lookupError), TVipRunTexts::Current());
            if (CommandType == ctForceOff || CommandType == ctJump) {
                clearLatch();
                // The advance flag raised by BuildCommands is dropped, since no command went out.
                FLogic.SetClickedAdvance(false);
            }
        } else {
            thread->Start();
            // The panel waits for the thread to finish before reading its return codes.
            thread->WaitFor();
            out = FLogic.ApplyResults(list, RunType, thread->RtnValue(), TVipRunTexts::Current());
        }
        thread.reset();
        for (const QString &line : out.LogLines)
            mmLog->appendPlainText(line);
        if (DM) {
            for (const TVipEventRow &e : out.Events)
                DM->WriteEventControl(DM->G_APP_USER.ID, 41, e.Value, 1, false, e.LcId, e.Text);
        }
    } catch (const std::exception &e) {
        // An exception is logged, and the panel is still restored below.
        mmLog->appendPlainText(QString::fromLocal8Bit(e.what()));
    }
    // Reached on every path after BeginQuietLoss, so the quiet period always ends.
    const QSqlError lost = DM ? DM->EndQuietLoss() : QSqlError();
    FRunning = false;
    pnlVIPCtrlLoading->hide();
    list.clear();
    FModel->Changed();
    UpdateActions();
    // The log shows only when the run wrote lines.
    mmLog->setVisible(!mmLog->toPlainText().isEmpty());
    gtvVIPCtrl->viewport()->update();
    // One box names the database that did not answer.
    if (lookupError.isValid())
        ShowLookupFailure(this, lookupError);
    else if (lost.isValid())
        DM->ShowEventRowKept(this, lost);
}

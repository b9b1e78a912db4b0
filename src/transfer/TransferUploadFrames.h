#pragma once
// The request frames of the uploads of the controller database window and the
// controller-side renderings that need no window: every frame carries the
// controller head (2 bytes) in front of its reply and expects the exact size.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "foundation/TypeUnit.h"

// One upload frame: request bytes (none for most kinds), reply head 2, the exact
// reply size (head included) and a title (empty: the run's caption).
TCtrlData UploadFrame(int resDataSize, const QByteArray &request = QByteArray(), const QString &title = QString());

// The single-frame uploads.
enum TUploadKind {
    ukStartup,     // 162 / 163
    ukClock,       // 66 / 67
    ukFlashMap,    // 194 / 195
    ukDetector,    // 198 / 199 (channels 33-64 of a 2010 controller: 204 / 205)
    ukWeekPlan,    // 170 / 171
    ukHolidayPlan, // 166 / 167
    ukReservePlan, // 182 / 183
    ukInOutPed,    // 210 / 211
    ukConflictMap, // 214 / 215
    ukCarTimer,    // 84 / 85, option board kind 3 command 18
    ukCurrStatus,  // 84 / 85, option board kind 3 command 64
    ukSpillBack,   // 84 / 85, option board kind 5 command 18
    ukVMSSchd      // 84 / 85, option board kind 2 command 34
};
struct TUploadRequest
{
    quint16 ReqOpcode = 0;
    quint16 ResOpcode = 0;
    QByteArray Request;
    int ReplySize = 0; // head included
};
// The request of a kind for a controller type (reply sizes differ by type for the
// start-up code and the flash map).
TUploadRequest UploadRequest(TUploadKind kind, TLcTypeEx type);
TCtrlDataArray UploadFrames(TUploadKind kind, TLcTypeEx type);

// Option-board request bytes: 9, 192, 5, kind, command, then the arguments.
QByteArray OptionBoardRequest(quint8 kind, quint8 command, const QByteArray &args = QByteArray());

// The signal-map upload's selector of a ring (0 ring A, 1 ring B) of plan class
// item `item` (the cbxGennType index): 2004 high nibble 0 for item 0, else 15,
// low nibble 8 (A) or 12 (B); 2010 three-lamp 3/4 and four-lamp 1/2 in the high
// nibble, the item in the low nibble; 0 for a controller of no known type.
quint8 SignalMapUploadSelector(TLcTypeEx type, int item, int ring);
// Ring A then ring B, reply 611 bytes each; titleA/titleB are the frame titles.
TCtrlDataArray SignalMapUploadFrames(TLcTypeEx type, int item, const QString &titleA, const QString &titleB);

// The day-plan upload: plan index (0-9) in the high nibble, part (0, 1) in the
// low; two frames per plan in the order given, reply 163 bytes, titles made
// from titleFormat with the plan number (1-10) and the part (1-2).
quint8 DayPlanUploadSelector(int planIndex, int part);
TCtrlDataArray DayPlanUploadFrames(const QList<int> &planIndexes, const QString &titleFormat);

// The VMS message upload: 16 frames, request 9, 192, 5, 2, 18, n (n = 1..16),
// reply 72 bytes, titles "caption(nn-16)".
TCtrlDataArray VMSMsgUploadFrames(const QString &caption);

// The conflict-map cell filter of the controller side: for a four-lamp 2010
// controller the fourth row of each LSU (r mod 4 = 3) and the fourth lamp
// column of each LSU (column 4, 8, .., 32 of 1..32) are not written.
bool IsLConflictCellShown(int row, int lampColumn, TLcTypeEx type);
// The cells of the controller-side conflict map: byte i of the 128 gives row
// i / 4, lamps (i mod 4) * 8 .. + 7 from bit 7 down to bit 0; only the strict
// upper triangle (row < lamp) and shown cells. Grid column = lamp + 3.
struct TConflictCell
{
    int Row = 0;
    int Column = 0;
    int Value = 0;
    bool operator==(const TConflictCell &o) const { return Row == o.Row && Column == o.Column && Value == o.Value; }
};
QList<TConflictCell> LConflictCells(const QByteArray &block, TLcTypeEx type);

// A spillback nibble as ring and phase: ring 2 and phase v - 8 when v > 7,
// else ring 1 and phase v.
QPair<int, int> SpillBackRingPhase(int nibble);
// The 8 rows of the spillback grid: an entry with a direction gives Dir, main
// ring, main phase, sub ring, sub phase (main: bits 0-3, sub: bits 4-7) and
// compare 0; an empty entry an empty row.
QList<QVariantList> SpillBackRows(const QByteArray &block);

// The countdown-timer status grid: 12 rows, "STRAIGHT" (0-5) and "LEFT-TURN"
// (6-11) with the items Enable, Normal, State, Lamp Color, Remain Time, RSSI;
// column 0 the group, 1 the item, d + 1 direction d (1..16). An all-zero block
// gives the labels alone.
constexpr int CarTimerStatusGridColumns = 18;
QList<QVariantList> CarTimerStatusRows(const QByteArray &block);

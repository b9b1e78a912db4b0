#pragma once
// Rows of the transfer window's smaller kinds, made from their blocks without a
// window: the clock bytes of a moment, the VMS message and schedule rows, the
// countdown-timer flag rows and the actuated-control variables in both directions
// (controls to block and back). The window only copies them into its controls.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QVariant>

// The seven clock bytes of a moment: year in the century, month, day, hour,
// minute, second, weekday (0 Sunday). An invalid moment gives seven zero bytes.
QByteArray ClockBytes(const QDateTime &moment);

// The 16 rows of a VMS message grid: an entry whose index is not 0 fills row
// index - 1 with the text, direction, type, display time, font, text colour,
// background colour, blink, display type, display mode, appear type, appear speed,
// disappear type, disappear speed and compare 0; other rows are empty lists.
QList<QVariantList> VMSMsgRows(const QByteArray &block);
// The 10 rows of a VMS schedule grid: a non-empty entry k fills row k with month,
// day, weekday, start hour, start minute, end hour, end minute, brightness,
// direction, type and compare 0; empty entries give empty lists.
QList<QVariantList> VMSSchdRows(const QByteArray &block);

// The countdown-timer grid: 8 rows, "STRAIGHT" (rows 0-3) and "LEFT-TURN" (4-7)
// with the flags isEnable, isWireless, isPowerOff, isSpecial; column 0 the group,
// column 1 the flag, column d + 1 the flag of direction d (1..16).
constexpr int CarTimerGridColumns = 18;
QList<QVariantList> CarTimerRows(const QByteArray &block);

// The actuated-control variables as the tab's controls hold them.
struct TActuateVarView
{
    bool Mode = false;     // cbxActMode
    bool Ped = false;      // cbxActPed
    int Phase[8][8] = {};  // gtvActPhaseInfo rows 1..8, columns 2..9
    int CheckTime[32] = {}; // gtvActCheckTime1 (channels 1..16), gtvActCheckTime2 (17..32)
    bool operator==(const TActuateVarView &o) const;
};
// BuildActuateVar: the 192 bytes sent by the download (zeroed first; values are
// cut to a byte).
QByteArray BuildActuateVar(const TActuateVarView &view);
// DisplayActuateVar: the reverse; a box is ticked when its byte is 1.
TActuateVarView ActuateVarView(const QByteArray &block);

#include "foundation/TypeUnit.h"

// The frames of the actuated-variable runs: the download sends the 192 bytes and
// takes a 2-byte reply after a 2-byte header (request 220, reply 221); the upload
// sends nothing and takes 194 bytes, the header and the 192 bytes (request 218,
// reply 219). Both expect the exact size.
constexpr quint16 ActuateVarDownloadReq = 220, ActuateVarDownloadRes = 221;
constexpr quint16 ActuateVarUploadReq = 218, ActuateVarUploadRes = 219;
TCtrlDataArray ActuateVarDownloadFrames(const QByteArray &actuateVar);
TCtrlDataArray ActuateVarUploadFrames();

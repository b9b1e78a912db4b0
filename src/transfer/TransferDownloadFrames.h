#pragma once
// The request frames of the downloads of the controller database window, built
// without a window: the caller hands them to the executor with the kind's opcodes.
//
// Two families: kinds whose data the centre server takes from its own database
// (the request carries nothing, or a one-byte selector naming the part), and
// option-board messages (request 82, reply 83) that carry a block of the window's
// centre side after the head 9, 192, 5, kind, command.
#include <QByteArray>
#include <QList>
#include <QString>

#include "foundation/TypeUnit.h"

// Opcodes of the downloads (request / reply).
constexpr quint16 DnStartUpCodeReq = 160, DnStartUpCodeRes = 161;
constexpr quint16 DnClockReq = 64, DnClockRes = 65;
constexpr quint16 DnFlashMapReq = 192, DnFlashMapRes = 193;
constexpr quint16 DnHolyDayPlanReq = 164, DnHolyDayPlanRes = 165;
constexpr quint16 DnWeekPlanReq = 168, DnWeekPlanRes = 169;
constexpr quint16 DnReservedPlanReq = 180, DnReservedPlanRes = 181;
constexpr quint16 DnInOutPedReq = 208, DnInOutPedRes = 209;
constexpr quint16 DnConflictMapReq = 212, DnConflictMapRes = 213;
constexpr quint16 DnDtrConfigReq = 196, DnDtrConfigRes = 197;     // channels 1-32
constexpr quint16 DnDtrConfig2Req = 202, DnDtrConfig2Res = 203;   // channels 33-64 (2010 only)
constexpr quint16 DnDayPlanReq = 176, DnDayPlanRes = 177;
constexpr quint16 DnSignalMapReq = 188, DnSignalMapRes = 185;     // the reply is 185, not 189
constexpr quint16 DnOptionBoardReq = 82, DnOptionBoardRes = 83;

// Option-board kinds and download commands.
constexpr quint8 OptionKindVMS = 2, OptionKindCarTimer = 3, OptionKindSpillBack = 5;
constexpr quint8 OptionCmdDownload = 16, OptionCmdVMSSchdDownload = 32;

// One frame without payload; the reply is the controller head and a status byte
// (0 refuses).
TCtrlDataArray CentreDbDownloadFrames();

// The day-plan selector: plan index 0-9 in bits 4-7, part 0 or 1 in bits 0-3.
quint8 DayPlanDownloadSelector(int planIndex, int part);
// Two frames (part 0, then 1) for every ticked plan (index 0-9 in `ticked`), in
// order; each titled with titleFormat (a "%.2d" plan number and a "%d" part, both
// counted from 1).
TCtrlDataArray DayPlanDownloadFrames(const QList<bool> &ticked, const QString &titleFormat);

// The signal-map selector of plan class gennType (0 general, 1-5 the time-of-day
// maps, 6 the pedestrian map) and ring 1 (A) or 2 (B) for a controller type; -1
// for a type or class that has no such map.
int SignalMapDownloadSelector(TLcTypeEx type, int gennType, int ring);
// Ring A, then ring B, with their titles; empty when the selector does not exist.
TCtrlDataArray SignalMapDownloadFrames(TLcTypeEx type, int gennType, const QString &titleRingA,
                                       const QString &titleRingB);

// The option-board downloads, each block taken from the window's centre side (a
// shorter buffer is sent padded with zeros, a longer one cut to its record).
TCtrlDataArray CarTimerDownloadFrames(const QByteArray &carTimer);          // 1 frame, 37 bytes
TCtrlDataArray VMSMsgDownloadFrames(const QByteArray &vmsMsgs, const QString &caption); // 16 x 70
TCtrlDataArray VMSSchdDownloadFrames(const QByteArray &vmsSchds);          // 1 frame, 165 bytes
TCtrlDataArray SpillBackDownloadFrames(const QByteArray &spillBacks);      // 1 frame, 21 bytes

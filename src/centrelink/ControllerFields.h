#pragma once
// The widths of the controller's fields that the centre's editors fill: the
// range a value must keep to reach the controller unchanged through the readers
// of transfer/TransferReaders.h. An editor column takes its bound from here
// (`TGridColumn::Range(w.Min, w.Max)`), so that a value that would not fit is
// refused where it is typed, pasted or imported, never cut at download. Below
// them, the bits of the countdown-timer state byte.
//
// Header only, beside the link's packets: the editors of every library include
// it without linking the transfer data.

#include "foundation/QuorvalBase.h"

namespace ControllerField {

struct TWidth
{
    int Min;
    int Max;
};

// One byte of a record (flash time, split times, cycle, offset, ...).
inline constexpr TWidth Byte{0, 255};
// Flash map: the flash time is one byte of the flash-map record; the lane-control flag one bit.
inline constexpr TWidth FlashTime = Byte;
inline constexpr TWidth LaneControl{0, 1};
// Conflict map: one bit per pair of outputs.
inline constexpr TWidth Conflict{0, 1};
// Spill-back entries: a nibble holds the phase and adds 8 for ring B, so a
// phase keeps to three bits; the ring is A (1) or B (2); the direction 1 to 8.
inline constexpr TWidth SpillBackPhase{0, 7};
inline constexpr TWidth SpillBackRing{1, 2};
inline constexpr TWidth SpillBackDirection{1, 8};

} // namespace ControllerField

// The bits of a countdown-timer state byte (the bit-field indexes of the
// foundation's byte helpers), read and written the same way by the transfer of
// the timer records and by the countdown-timer editor.
constexpr int CarTimerEnableIndex = 1;     // isEnable
constexpr int CarTimerWirelessIndex = 257; // isWireless
constexpr int CarTimerPowerOffIndex = 513; // isPowerOff
constexpr int CarTimerSpecialIndex = 769;  // isSpecial

inline quint8 GetCarTimerStateBits(quint8 state, int index) { return GetBitsByOneByte(state, index); }
inline quint8 SetCarTimerStateBits(quint8 state, int index, quint8 value) { return SetBitsToOneByte(state, index, value); }

/*
 * Turns status codes into display texts through three table helpers. flag chooses between an on
 * and an off text of the global DM. pick indexes a list of DM fields. fixed indexes a list of
 * literal texts that need no DM. pick and fixed subtract an optional first code and return an
 * empty text for any code outside the list, and flag and pick return an empty text when DM is
 * null. The NetWordToInt and GetNetWordText overloads read 16-bit words high byte first.
 */
#include "core/texts/untCodeToText.h"

#include <QtEndian>

#include "core/db/untDM.h"

namespace {

QString flag(int v, const QString TDM::*on, const QString TDM::*off)
{
    if (!DM)
        return QString();
    // Any non-zero value counts as on, so 1, 2 and -1 all give the on text.
    return v != 0 ? DM->*on : DM->*off;
}

QString pick(int v, std::initializer_list<const QString TDM::*> texts, int first = 0)
{
    if (!DM)
        return QString();
    // v is shifted by first before the range check: with first = 1, code 1 is the first text and
    // code 0 is empty.
    const int i = v - first;
    if (i < 0 || i >= int(texts.size()))
        return QString();
    return DM->*(*(texts.begin() + i));
}

QString fixed(int v, std::initializer_list<const char *> texts, int first = 0)
{
    const int i = v - first;
    if (i < 0 || i >= int(texts.size()))
        return QString();
    return QString::fromUtf8(*(texts.begin() + i));
}

} // namespace

QString GetOversatText(int v) { return flag(v, &TDM::T_OVERSAT_1, &TDM::T_OVERSAT_0); }
QString GetPowerFailText(int v) { return flag(v, &TDM::T_POWER_FAIL_1, &TDM::T_POWER_FAIL_0); }
QString GetCommFailText(int v) { return flag(v, &TDM::T_COMM_FAIL_1, &TDM::T_COMM_FAIL_0); }
QString GetDualRingText(int v) { return flag(v, &TDM::T_DUAL, &TDM::T_SINGLE); }
QString GetPoliceIngText(int v) { return flag(v, &TDM::T_ON, &TDM::T_OFF); }
QString GetPoliceManText(int v) { return flag(v, &TDM::T_ON, &TDM::T_OFF); }
QString GetPoliceFlashText(int v) { return flag(v, &TDM::T_ON, &TDM::T_OFF); }
QString GetPoliceOffText(int v) { return flag(v, &TDM::T_ON, &TDM::T_OFF); }
QString GetConflictText(int v) { return flag(v, &TDM::T_CONFLICT_1, &TDM::T_CONFLICT_0); }
QString GetLightOutText(int v) { return flag(v, &TDM::T_LIGHT_OUT_1, &TDM::T_LIGHT_OUT_0); }
QString GetFlashText(int v) { return flag(v, &TDM::T_FLASH_1, &TDM::T_FLASH_0); }
QString GetDbErrorText(int v) { return flag(v, &TDM::T_ERROR, &TDM::T_NORMAL); }
QString GetApplyStatusText(int v) { return flag(v, &TDM::T_APPLY_STATUS_1, &TDM::T_APPLY_STATUS_0); }
QString GetLockStatus1Text(int v) { return flag(v, &TDM::T_LOCK_STATUS1_1, &TDM::T_LOCK_STATUS1_0); }
QString GetLockStatus2Text(int v) { return flag(v, &TDM::T_LOCK_STATUS2_1, &TDM::T_LOCK_STATUS2_0); }
QString GetDbReadOnlyText(int v) { return flag(v, &TDM::T_DB_READONLY_1, &TDM::T_DB_READONLY_0); }
QString GetTurnLeftText(int v) { return flag(v, &TDM::T_TURN_LEFT_1, &TDM::T_TURN_LEFT_0); }
QString GetManEnableText(int v) { return flag(v, &TDM::T_ENABLE, &TDM::T_DISABLE); }
QString GetConflictEnableText(int v) { return flag(v, &TDM::T_ENABLE, &TDM::T_DISABLE); }
QString GetDoorOpenText(int v) { return flag(v, &TDM::T_DOOR_OPEN_1, &TDM::T_DOOR_OPEN_0); }
QString GetSpillbackPermText(int v) { return flag(v, &TDM::T_SPILLBACK_PERM_1, &TDM::T_SPILLBACK_PERM_0); }
QString GetSpillbackCtrlModeText(int v) { return flag(v, &TDM::T_SPILLBACK_CTRL_MODE_1, &TDM::T_SPILLBACK_CTRL_MODE_0); }
QString GetSpillbackMainPhaseEndText(int v) { return flag(v, &TDM::T_SPILLBACK_PHASE_END_1, &TDM::T_SPILLBACK_PHASE_END_0); }
QString GetSpillbackSubPhaseEndText(int v) { return flag(v, &TDM::T_SPILLBACK_PHASE_END_1, &TDM::T_SPILLBACK_PHASE_END_0); }

// Only 0 and 1 have texts, and 2 and above give an empty text.
QString GetDefinedText(int v) { return pick(v, {&TDM::T_DEFINED_0, &TDM::T_DEFINED_1}); }
QString GetTrcControlText(int v) { return pick(v, {&TDM::T_TRC_CONTROL_0, &TDM::T_TRC_CONTROL_1}); }

QString GetLcStatusText(int v)
{
    // Thirteen texts for codes 0 to 12; 13 and above are empty.
    return pick(v, {&TDM::T_LC_STATUS_COMM_FAIL, &TDM::T_LC_STATUS_CENTER_MODE,
                    &TDM::T_LC_STATUS_LOCAL_MODE, &TDM::T_LC_STATUS_FAIL, &TDM::T_LC_STATUS_TRANSE,
                    &TDM::T_LC_STATUS_FLASH, &TDM::T_LC_STATUS_LIGHT_OFF, &TDM::T_LC_STATUS_MAN_OPR,
                    &TDM::T_LC_STATUS_MAN_FLASH, &TDM::T_LC_STATUS_MAN_LIGHT_OFF,
                    &TDM::T_LC_STATUS_PAHSE_HOLD, &TDM::T_LC_STATUS_SCU_MODE,
                    &TDM::T_LC_STATUS_PPC_MODE});
}

QString GetOprModeText(int v)
{
    // Codes 0 to 5 are operating modes, and code 6 reuses the communication-failure status text.
    return pick(v, {&TDM::T_LC_OPRMODE_SCU_FIXCYCLE, &TDM::T_LC_OPRMODE_NOACT_OFFLINE,
                    &TDM::T_LC_OPRMODE_ACT_OFFLINE, &TDM::T_LC_OPRMODE_HALF_ACT,
                    &TDM::T_LC_OPRMODE_ACT_ONLINE, &TDM::T_LC_OPRMODE_NOACT_ONLINE,
                    &TDM::T_LC_STATUS_COMM_FAIL});
}

QString GetOprModeLongText(int v)
{
    return pick(v, {&TDM::T_LC_OPRMODE_SCU_FIXCYCLE_2, &TDM::T_LC_OPRMODE_NOACT_OFFLINE_2,
                    &TDM::T_LC_OPRMODE_ACT_OFFLINE_2, &TDM::T_LC_OPRMODE_HALF_ACT_2,
                    &TDM::T_LC_OPRMODE_ACT_ONLINE_2, &TDM::T_LC_OPRMODE_NOACT_ONLINE_2,
                    &TDM::T_LC_STATUS_COMM_FAIL});
}

QString GetFlashCauseText(int v)
{
    // Numbered from 1: code 1 is the first text, 6 the last, and 0 is empty.
    return pick(v, {&TDM::T_LC_FLASH_CAUSE_POWERON, &TDM::T_LC_FLASH_CAUSE_NORMAL,
                    &TDM::T_LC_FLASH_CAUSE_PPSW, &TDM::T_LC_FLASH_CAUSE_CONFLICT,
                    &TDM::T_LC_FLASH_CAUSE_DBERR, &TDM::T_LC_FLASH_CAUSE_LIGHTOFF}, 1);
}

QString GetPlanClassText(int v)
{
    return pick(v, {&TDM::T_GENERAL, &TDM::T_SPECIAL1, &TDM::T_SPECIAL2, &TDM::T_SPECIAL3,
                    &TDM::T_SPECIAL4, &TDM::T_SPECIAL5, &TDM::T_PED});
}

QString GetLampTypeText(int v) { return pick(v, {&TDM::T_3COLOR, &TDM::T_4COLOR}); }
QString GetSaCtrlModeText(int v) { return fixed(v, {"TOD", "TRC", "MAN"}); }
// The quint8 widens to int, so codes 0 to 2 map as in GetSaCtrlModeText.
QString GetCtrlModeText(quint8 v) { return fixed(v, {"TOD", "TRC", "MAN"}); }
QString GetConflictCircuitText(int v) { return fixed(v, {"PR", "PG", "R", "Y", "A", "G"}); }
QString GetConflictCircuit3LText(int v)
{
    // Seven texts, so code 6 gives "BUS ERROR".
    return fixed(v, {"R1", "Y1", "G1", "R2", "Y2", "G2", "BUS ERROR"});
}
QString GetImporFlagText(int v) { return fixed(v, {"MI", "CI", "SCI", "RAMP"}); }
// Numbered from 1: code 1 gives "2004" and code 2 gives "2010".
QString GetLcTypeText(int v) { return fixed(v, {"2004", "2010"}, 1); }
QString GetLampTypeShortText(int v) { return fixed(v, {"3색", "4색"}); }

int NetWordToInt(const uchar *bytes)
{
    // bytes[0] is the high byte, so {0x01, 0x2C} gives 300. Two bytes must be readable.
    return qFromBigEndian<quint16>(bytes);
}

QString GetNetWordText(const uchar *bytes)
{
    const int v = NetWordToInt(bytes);
    // Zero shows as an empty text rather than "0".
    return v == 0 ? QString() : QString::number(v);
}

int NetWordToInt(quint16 Value)
{
    // Reads Value's two bytes as they lie in memory, high byte first. On a little-endian host a
    // Value of 0x2C01 is stored as 01 2C and gives 300.
    return NetWordToInt(reinterpret_cast<const uchar *>(&Value));
}

QString GetNetWordText(quint16 Value)
{
    // Uses the same memory-order reading as NetWordToInt(quint16), with zero again shown as empty.
    return GetNetWordText(reinterpret_cast<const uchar *>(&Value));
}

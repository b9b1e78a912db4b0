/*
 * Turns the operator's special-command choice into the 2004 or 2010 record, lists the event rows a
 * filled record yields, and builds the firmware-upgrade and priority-list records. Both
 * special-command records are filled and reported by the same templates, so a shared field is
 * written and logged the same way in each, and the 2010 functions then add the fields only that
 * record has. Every record starts from ZeroRecord, so a field a builder leaves alone keeps that
 * starting value. The stored CRC text goes through ParseFirmwareCrc32 before it reaches the
 * firmware record.
 */
#include "control/ControlRecordUnit.h"

#include <QRegularExpression>
#include <QVariant>

namespace {

quint8 b(bool v) { return v ? 1 : 0; }
// Bounds the value before narrowing, so an out-of-range value saturates instead of wrapping: 300
// gives 255, -1 gives 0.
quint8 clampByte(int v, int lo, int hi) { return quint8(qBound(lo, v, hi)); }

// The fields both records share, written through a generic record.
template <class R>
void fillCommon(R &r, const TSpecialCommandChoice &c)
{
    r.shutdown = b(c.Shutdown);
    r.flash = b(c.Flash);
    r.frenzy_ctl = b(c.FrenzyCtl);
    r.confl_dtr = b(c.ConflDtr);
    r.manual = b(c.Manual);
    r.confl_reset = b(c.ConflReset);
    r.scu_reset = b(c.ScuReset);
    r.mcu_reset = b(c.McuReset);
    r.active_start = b(c.ActiveStart);
    r.time_diff = b(c.TimeDiff);
    // Only items 0 and 1 set a flag; any other item with the box ticked leaves both flags 0 but
    // still writes the phase.
    if (c.HoldOmit) {
        r.phase_hold = b(c.HoldOmitItem == 0);
        r.phase_omit = b(c.HoldOmitItem == 1);
        r.holdomit_phase = clampByte(c.HoldOmitPhase, 0, 255);
    }
    if (c.Spillback) {
        r.spillback = 1;
        // The item index is 0-based and the direction 1-based: the default item 4 writes 5.
        r.spillback_dir = clampByte(c.SpillbackDirItem + 1, 0, 255);
        r.spillback_phase1 = clampByte(c.SpillbackPhase1, 0, 255);
        r.spillback_phase2 = clampByte(c.SpillbackPhase2, 0, 255);
    }
    // Item 0 writes run_type 1; every other item writes 0.
    r.run_type = b(c.RunTypeItem == 0);
}

template <class R>
QList<TSpecialEvent> commonEventsHead(const R &r)
{
    // Rows follow the values 1, 2, 4 ... 128, then 161 and 162. The 2010 overload inserts its own
    // rows between this head and the tail, so both records log the shared rows in the same order.
    QList<TSpecialEvent> rows;
    if (r.mcu_reset) rows << TSpecialEvent{1, QStringLiteral("IDS_41"), {}};
    if (r.scu_reset) rows << TSpecialEvent{2, QStringLiteral("IDS_47"), {}};
    if (r.confl_reset) rows << TSpecialEvent{4, QStringLiteral("IDS_53"), {}};
    if (r.manual) rows << TSpecialEvent{8, QStringLiteral("IDS_59"), {}};
    if (r.confl_dtr) rows << TSpecialEvent{16, QStringLiteral("IDS_65"), {}};
    if (r.frenzy_ctl) rows << TSpecialEvent{32, QStringLiteral("IDS_71"), {}};
    if (r.flash) rows << TSpecialEvent{64, QStringLiteral("IDS_77"), {}};
    if (r.shutdown) rows << TSpecialEvent{128, QStringLiteral("IDS_83"), {}};
    // The EMAP item text carries the value of time_diff itself (1), not the plan.
    if (r.time_diff) rows << TSpecialEvent{161, QStringLiteral("IDS_89"), {int(r.time_diff)}};
    if (r.active_start) rows << TSpecialEvent{162, QStringLiteral("IDS_95"), {}};
    return rows;
}

template <class R>
void commonEventsTail(const R &r, QList<TSpecialEvent> &rows)
{
    // Hold and omit both report the single holdomit_phase byte; spillback reports its two phases
    // but not the direction.
    if (r.phase_hold) rows << TSpecialEvent{163, QStringLiteral("IDS_101"), {int(r.holdomit_phase)}};
    if (r.phase_omit) rows << TSpecialEvent{164, QStringLiteral("IDS_107"), {int(r.holdomit_phase)}};
    if (r.spillback)
        rows << TSpecialEvent{167, QStringLiteral("IDS_113"),
                              {int(r.spillback_phase1), int(r.spillback_phase2)}};
}

} // namespace

bool TSpecialCommandChoice::AnyChosen() const
{
    // Tests only the thirteen flags. The item indexes, phases and plan are not looked at, so a
    // choice where only RunTypeItem changed counts as nothing chosen. PedBtn counts here even
    // though the 2004 record has no field for it.
    return Shutdown || Flash || FrenzyCtl || ConflDtr || Manual || ConflReset || ScuReset
        || McuReset || ActiveStart || PedBtn || HoldOmit || Spillback || TimeDiff;
}

SpecialCommand_2004 BuildSpecialCommand2004(const TSpecialCommandChoice &c)
{
    auto r = ZeroRecord<SpecialCommand_2004>();
    fillCommon(r, c);
    return r;
}

SpecialCommand_2010 BuildSpecialCommand2010(const TSpecialCommandChoice &c)
{
    auto r = ZeroRecord<SpecialCommand_2010>();
    fillCommon(r, c);
    r.push_btn_enable = b(c.PedBtn);
    // Set to 0 explicitly so a special command never carries the priority-list control flag that
    // the Ppc*Record builders set.
    r.ppc_ctl = 0;
    // The plan is written only when the time-difference box is ticked; otherwise plan_no keeps its
    // starting value.
    if (c.TimeDiff)
        r.plan_no = clampByte(c.TimeDiffPlan, 0, 255);
    return r;
}

QList<TSpecialEvent> SpecialCommandEvents(const SpecialCommand_2004 &r)
{
    QList<TSpecialEvent> rows = commonEventsHead(r);
    commonEventsTail(r, rows);
    return rows;
}

QList<TSpecialEvent> SpecialCommandEvents(const SpecialCommand_2010 &r)
{
    QList<TSpecialEvent> rows = commonEventsHead(r);
    if (r.push_btn_enable) rows << TSpecialEvent{170, QStringLiteral("IDS_179"), {}};
    if (r.ppc_ctl) rows << TSpecialEvent{171, QStringLiteral("IDS_185"), {}};
    commonEventsTail(r, rows);
    return rows;
}

// ---------------------------------------------------------------------------

bool ParseFirmwareCrc32(const QString &text, quint32 *crc)
{
    // Cleared first, so every failing return leaves 0. A null crc is accepted, and then only the
    // verdict is returned.
    if (crc)
        *crc = 0;
    QString t = text.trimmed();
    // Only one prefix is stripped: "$0x12" keeps "0x12", which then fails the pattern.
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    // At most eight digits, so the value always fits in 32 bits and toUInt cannot fail on
    // overflow. For example, " 0x1A2b " becomes 0x1A2B (6699), while nine digits are rejected.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hex.match(t).hasMatch())
        return false;
    bool ok = false;
    const quint32 v = t.toUInt(&ok, 16);
    if (!ok)
        return false;
    if (crc)
        *crc = v;
    return true;
}

TFWUpgrade BuildFWUpgrade(const TFirmwareRow &row, quint8 upgradeMode, quint8 rebootFlag)
{
    auto r = ZeroRecord<TFWUpgrade>();
    // The casts keep only the low bits: an FW_ID of 70000 becomes 4464 in ModuleID, and FW_SIZE
    // keeps its low 32 bits.
    r.ModuleID = quint16(row.FW_ID);
    r.FileSize = quint32(row.FW_SIZE);
    r.VerMajor = quint8(row.FW_VER_MAJOR);
    r.VerMinor = quint8(row.FW_VER_MINOR);
    r.VerModule = quint8(row.FW_VER_MODULE);
    r.VerRev = quint16(row.FW_VER_REV);
    r.UpgradeMode = upgradeMode;
    r.RebootFlaag = rebootFlag;
    quint32 crc = 0;
    // The result is not checked. A failed parse has already set crc to 0, and that 0 is what goes
    // into the record.
    ParseFirmwareCrc32(row.FW_CRC32, &crc);
    r.Crc32 = crc;
    return r;
}

QString FirmwareResultText(quint8 v, const QString &manufacturerPrefix)
{
    switch (v) {
    case 0: return QStringLiteral("No error");
    case 1: return QStringLiteral("Lower version than current module");
    case 2: return QStringLiteral("Mismatched vender code");
    case 3: return QStringLiteral("CRC error");
    case 4: return QStringLiteral("Module size exceeds the initial size");
    // Codes 5 and above append the number and a closing parenthesis: v = 7 gives prefix + "7)".
    default: return manufacturerPrefix + QString::number(v) + QLatin1Char(')');
    }
}

// ---------------------------------------------------------------------------

SpecialCommand_2010 PpcRegisterRecord(const TPpcEntry &entry)
{
    auto r = ZeroRecord<SpecialCommand_2010>();
    // Registering sets both add flags at once, so the manager and the number go in one request.
    r.ppc_manager_add = 1;
    r.ppc_number_add = 1;
    r.ppc_manager_type = quint8(entry.PpcType);
    r.ppc_manager_cd = quint8(entry.PpcManager & 0xFF);
    // Goes through quint64 so a negative number keeps its two's-complement low word: -1 gives
    // 0xFFFFFFFF, and 4294967297 gives 1.
    r.ppc_number_cd = quint32(quint64(entry.PpcNumber) & 0xFFFFFFFFu);
    return r;
}

SpecialCommand_2010 PpcDeleteRecord(const TPpcEntry &entry)
{
    auto r = ZeroRecord<SpecialCommand_2010>();
    // Deleting by number sets only the number flag and code; the manager fields and ppc_ctl keep
    // their starting values.
    r.ppc_number_del = 1;
    r.ppc_number_cd = quint32(quint64(entry.PpcNumber) & 0xFFFFFFFFu);
    return r;
}

SpecialCommand_2010 PpcDeleteAllRecord()
{
    auto r = ZeroRecord<SpecialCommand_2010>();
    // Unlike register and delete-by-number, the delete-all and list requests set ppc_ctl and a
    // run_type of 2.
    r.ppc_ctl = 1;
    r.run_type = 2;
    r.ppc_manager_del = 1;
    r.ppc_manager_cd = 255;
    return r;
}

SpecialCommand_2010 PpcGetListRecord(int ppcManager)
{
    auto r = ZeroRecord<SpecialCommand_2010>();
    r.ppc_ctl = 1;
    r.run_type = 2;
    r.ppc_list = 1;
    // Only the low byte of the agency code is sent: 0x1234 becomes 0x34.
    r.ppc_manager_cd = quint8(ppcManager & 0xFF);
    return r;
}

// ---------------------------------------------------------------------------


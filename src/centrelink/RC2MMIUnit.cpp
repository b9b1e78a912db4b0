/*
 * Builds and reads the headers of packets exchanged with the centre server, decodes each
 * intersection's status bytes from a state image, and keeps the live set of intersection records
 * loaded from the database. The header's time field is written in the server's byte order: an
 * explicit setting, otherwise the link settings. A decode cycle has three steps. TakeSnapshot
 * copies what the decode needs from the live set into a reusable snapshot, DecodeStateImage fills
 * the snapshot from the image, and ApplySnapshot writes back only the records whose bytes changed.
 * The set keeps its records in ascending number order, and a generation counter changes on Clear
 * and on each reload.
 */
#include "centrelink/RC2MMIUnit.h"

#include "centrelink/LinkSettings.h"
#include "foundation/PacketTime.h"
#include "foundation/QuorvalBase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// -1: follow the link settings (TLinkSettings); 0 or 1: set explicitly.
std::atomic<int> g_serverBigEndian{-1};

// Writes v as four bytes at p. For example, 0x01020304 gives 01 02 03 04 in big-endian order and
// 04 03 02 01 in little-endian order.
void PutLong(quint8 *p, quint32 v, bool bigEndian)
{
    if (bigEndian)
        qToBigEndian(v, p);
    else
        qToLittleEndian(v, p);
}
// Reverses PutLong only when it is read with the same order; a mismatched order returns the bytes
// swapped.
quint32 GetLong(const quint8 *p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}
} // namespace

void SetServerBigEndian(bool bigEndian) { g_serverBigEndian.store(bigEndian ? 1 : 0); }
void FollowLinkSettingsByteOrderForTest() { g_serverBigEndian.store(-1); }
// An explicit SetServerBigEndian value (0 or 1) wins. The -1 stored by
// FollowLinkSettingsByteOrderForTest goes back to the link settings' byte order.
bool ServerBigEndian()
{
    const int set = g_serverBigEndian.load();
    if (set >= 0)
        return set != 0;
    return LinkServerBigEndian();
}

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------

qint64 LocalClockAsUnixSeconds()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The local date and time are taken as if they were UTC, so the result counts local wall-clock
    // time as Unix seconds. For example, 09:00 local gives the seconds of 09:00 UTC on that date.
    return QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
}

void THostPacketHead::Reset() { std::memset(this, 0, sizeof(*this)); }

void THostPacketHead::SetHead(quint8 _command, quint8 _kind_target, quint16 _target_num)
{
    // Reset zeroes every byte of the header first, so any field not set below goes out as zero.
    Reset();
    stx1 = 0x43;
    stx2 = 0x4D;
    src = 1;
    dst = 2;
    current_frame = 0;
    total_frame = 0;
    frame_seq = 0;
    kind_target = _kind_target;
    opcode = _command;
    command = _command;
    // target_num is stored in network order. ConvertRecvHead turns a received one back, and dsize
    // stays 0 until the caller fills data.
    target_num = HostToNetShort(_target_num);
    dsize = 0;
    // The time is written last, after Reset has cleared the time field along with everything else.
    SetCurrentTime();
}

// Converts target_num and dsize of a received header to host order in place; every other field
// stays as received.
void THostPacketHead::ConvertRecvHead()
{
    target_num = NetToHostShort(target_num);
    dsize = NetToHostLong(dsize);
}

void THostPacketHead::SetCurrentTime()
{
    // The seconds are cut to 32 bits and the microseconds are always 0.
    SetTime(qint32(quint32(LocalClockAsUnixSeconds())), 0, ServerBigEndian());
}

void THostPacketHead::SetTime(qint32 secs, qint32 usecs, bool bigEndian)
{
    // Worked example with secs 0x01020304. Little-endian gives 04 03 02 01 00 00 00 00; big-endian
    // gives 00 00 00 00 01 02 03 04. The microseconds follow the same pattern at offset 8.
    std::memset(CurrentTime, 0, sizeof(CurrentTime));
    // Two 64-bit members whose upper halves stay zero: the low word stands first
    // in little-endian order and second in big-endian order.
    const int lowWord = bigEndian ? 4 : 0;
    PutLong(CurrentTime + lowWord, quint32(secs), bigEndian);
    PutLong(CurrentTime + 8 + lowWord, quint32(usecs), bigEndian);
}

// Reads with the current server order; the overload lets a caller read a header in a stated order.
TTimeVal THostPacketHead::GetCurrentTime() const { return GetCurrentTime(ServerBigEndian()); }

TTimeVal THostPacketHead::GetCurrentTime(bool bigEndian) const
{
    const int lowWord = bigEndian ? 4 : 0;
    TTimeVal tv;
    // Only the low words are read, so the upper halves of the two members are ignored.
    tv.tv_sec = qint32(GetLong(CurrentTime + lowWord, bigEndian));
    tv.tv_usec = qint32(GetLong(CurrentTime + 8 + lowWord, bigEndian));
    return tv;
}

// Clears the whole packet, data included, and then sets a header with opClose, no target kind,
// target 0 and the current time.
void MakeClosePacket(THostSimplePacket &packet)
{
    packet.Reset();
    packet.SetHead(opClose, ktNone, 0);
}

QDateTime PacketTimeToDateTime(const TTimeVal &time) { return PacketTimeToDateTime(time.tv_sec); }

QDateTime RcPacketTimeToDateTime(qint32 seconds) { return PacketTimeToDateTime(seconds); }

// ---------------------------------------------------------------------------
// Bit-field getters
// ---------------------------------------------------------------------------

int TLcstBits::GetBits0(int index) const { return GetBitsByOneByte(lcst[0], index); }
// GetBits1..5 and GetBits16 read status bytes 1..5 and 16 the same way GetBits0 reads byte 0.
int TLcstBits::GetBits1(int index) const { return GetBitsByOneByte(lcst[1], index); }
int TLcstBits::GetBits2(int index) const { return GetBitsByOneByte(lcst[2], index); }
int TLcstBits::GetBits3(int index) const { return GetBitsByOneByte(lcst[3], index); }
int TLcstBits::GetBits4(int index) const { return GetBitsByOneByte(lcst[4], index); }
int TLcstBits::GetBits5(int index) const { return GetBitsByOneByte(lcst[5], index); }
int TLcstBits::GetBits16(int index) const { return GetBitsByOneByte(lcst[16], index); }

int TLcst2010::GetBits24(int index) const { return GetBitsByOneByte(lcst[24], index); }

int TBitByte::GetBits(int index) const { return GetBitsByOneByte(value, index); }

int TLsuRingBits::GetBits0(int index) const { return GetBitsByOneByte(bytes[0], index); }
int TLsuRingBits::GetBits1(int index) const { return GetBitsByOneByte(bytes[1], index); }
int TLsuRingBits::GetBits2(int index) const { return GetBitsByOneByte(bytes[2], index); }
int TLsuRingBits::GetBits3(int index) const { return GetBitsByOneByte(bytes[3], index); }

// ---------------------------------------------------------------------------
// Live record
// ---------------------------------------------------------------------------

void TLcStatus::InitLC()
{
    // opr_stat_prev -1 and oprMode 6 are the values that LoadFromDb and DecodeLcStatus use for a
    // record with no status yet or with a communication failure.
    opr_stat = 0;
    opr_stat_prev = -1;
    powerFail = commFail = dualRing = 0;
    oprMode = 6;
    stepA = phaseA = stepB = phaseB = 0;
    policeIng = policeMan = policeFlash = policeOff = 0;
    conflict = lightsOut = flash = dbError = 0;
    pushBtnEnable = flashCause = turnLeft = manEnable = conflictEnable = doorOpen = 0;
    conflictLsuNo = conflictReason = conflictCircuit = 0;
    std::memset(detInfo, 0, sizeof(detInfo));
    pedLightFlags = pushBtnFlags = pedTroubleFlags = optionBdFlags = 0;
    cycleCount = previousCycle = currentCycle = offset = phaseHold = phaseOmit = 0;
    spillback_subpahse_end = spillback_mainpahse_end = spillback_ctrmode = spillback_perm = 0;
    fwModuleID = fwModuleDgIdx = 0;
    DBErrorCode = PPCFlags = UPSFlags = 0;
    applyStatus = lockStatus1 = lockStatus2 = dbReadOnly = 0;
}

TMovement *TSTT_LC_INFO::Movement(int planClass, int phase, int ring)
{
    // Arguments are 1-based, so (1,1,1) gives Movements[0][0][0]. Any argument out of range gives
    // nullptr, and LoadMovementsFromDb skips that row.
    if (planClass < 1 || planClass > MVMT_PLAN_CLASSES || phase < 1 || phase > MVMT_PHASES
        || ring < 1 || ring > MVMT_RINGS)
        return nullptr;
    return &Movements[planClass - 1][phase - 1][ring - 1];
}

const TMovement *TSTT_LC_INFO::Movement(int planClass, int phase, int ring) const
{
    // The const overload reuses the non-const one through const_cast; the lookup itself writes
    // nothing.
    return const_cast<TSTT_LC_INFO *>(this)->Movement(planClass, phase, ring);
}

void TSTT_LC_INFO::InitLC()
{
    // Resets the live status first and then the fields that only the full record has.
    TLcStatus::InitLC();
    phaseCountFixValue = savePhaseCount = saveStepA = 0;
    linkID_A = QString();
    linkID_B = QString();
    actuateMode = false;
}

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

void DecodeLcStatus(const TST_ITST_STATE &rec, int lc_type, TLcStatus &st)
{
    using namespace LcstBit;
    // mntr_ok is set and the previous status is saved even for unknown controller types. For those
    // types only these fields change, which is why TakeSnapshot copies their whole status.
    st.mntr_ok = true;
    st.opr_stat_prev = st.opr_stat;
    st.opr_stat = rec.status;
    if (lc_type != 1 && lc_type != 2)
        return;

    const quint8 *b = rec.lcst;
    const bool is2004 = lc_type == 1;
    // A field of one status byte (index: start bit * 256 + width), worked out in
    // line: every field of every intersection passes here once per image.
    auto bits = [](quint8 value, int index) {
        // Worked example with index 4*256+3 and value 0xB0: start is 4 and width is 3, so 0xB0 >>
        // 4 = 0x0B, masked with 7, gives 3.
        const int start = (index >> 8) & 0xFF, width = index & 0xFF;
        return int((unsigned(value) >> start) & ((1u << width) - 1u));
    };

    st.powerFail = bits(b[0], Bit7);
    st.commFail = bits(b[0], Bit6);
    st.dualRing = bits(b[0], Bit4);
    // A status byte of 0 is taken as a communication failure. The mode becomes 6, the lamp,
    // conflict and door fields are cleared, and conflictEnable is set. The power, ring and step
    // fields are still decoded from the bytes.
    if (rec.status != 0) {
        st.oprMode = bits(b[0], Bits0_2);
        st.lightsOut = bits(b[3], Bit2);
        st.flash = bits(b[3], Bit1);
        st.conflict = bits(b[3], Bit3);
        st.doorOpen = bits(b[4], Bit0);
        st.conflictEnable = bits(b[4], Bit1);
    } else {
        // communication failure
        st.oprMode = 6;
        st.lightsOut = 0;
        st.flash = 0;
        st.conflict = 0;
        st.doorOpen = 0;
        st.conflictEnable = 1;
    }
    st.stepA = bits(b[1], Bits0_4);
    st.phaseA = bits(b[1], Bits5_7);
    st.stepB = bits(b[2], Bits0_4);
    st.phaseB = bits(b[2], Bits5_7);
    st.policeIng = bits(b[3], Bit7);
    st.policeMan = bits(b[3], Bit6);
    st.policeFlash = bits(b[3], Bit5);
    st.policeOff = bits(b[3], Bit4);
    st.dbError = bits(b[3], Bit0);
    // The type 1 layout uses 4-bit flash-cause and conflict-circuit fields where type 2 uses 3
    // bits.
    st.flashCause = bits(b[4], is2004 ? Bits4_7 : Bits4_6);
    st.turnLeft = bits(b[4], Bit3);
    st.manEnable = bits(b[4], Bit2);
    st.conflictLsuNo = bits(b[5], Bits4_7);
    st.conflictCircuit = bits(b[5], is2004 ? Bits0_3 : Bits0_2);
    st.cycleCount = b[10];
    st.previousCycle = b[11];
    st.currentCycle = b[12];
    st.offset = b[13];
    st.phaseHold = b[14];
    st.phaseOmit = b[15];
    st.spillback_perm = bits(b[16], Bit3);
    st.spillback_ctrmode = bits(b[16], Bit2);
    st.spillback_mainpahse_end = bits(b[16], Bit1);
    st.spillback_subpahse_end = bits(b[16], Bit0);

    // Type 1 has no fields in bytes 17..24 and no pedestrian bytes; -1 marks those fields as
    // absent. Its bytes 6..9 are detector information instead.
    if (is2004) {
        st.pushBtnEnable = 0;
        st.conflictReason = -1;
        std::memcpy(st.detInfo, b + 6, 4);
        st.pedLightFlags = st.pushBtnFlags = st.pedTroubleFlags = st.optionBdFlags = -1;
        st.lampType = -1;
        // For type 1, planInfo comes from the same bit of byte 4 as turnLeft.
        st.planInfo = bits(b[4], Bit3) == 1 ? 1 : 0;
        st.fwModuleID = 0;
        st.fwModuleDgIdx = 0;
        st.DBErrorCode = st.PPCFlags = st.UPSFlags = -1;
        st.applyStatus = st.lockStatus1 = st.lockStatus2 = st.dbReadOnly = -1;
        st.ppcControlMode = 0;
    } else {
        st.pushBtnEnable = bits(b[4], Bit7);
        st.conflictReason = bits(b[5], Bit3);
        std::memset(st.detInfo, 0, 4);
        st.pedLightFlags = b[6];
        st.pushBtnFlags = b[7];
        st.pedTroubleFlags = b[8];
        st.optionBdFlags = b[9];
        st.lampType = bits(b[16], Bit7);
        st.planInfo = bits(b[16], Bits4_6);
        // The two firmware words are kept as they stand in the image (most
        // significant byte first); readers convert them.
        std::memcpy(&st.fwModuleID, b + 17, 2);
        // Bytes 17..20 are copied raw, so the words keep the image's byte order whatever the
        // host's order is.
        std::memcpy(&st.fwModuleDgIdx, b + 19, 2);
        st.DBErrorCode = b[21];
        st.PPCFlags = b[22];
        st.UPSFlags = b[23];
        st.dbReadOnly = bits(b[24], Bit3);
        st.lockStatus2 = bits(b[24], Bit2);
        st.lockStatus1 = bits(b[24], Bit1);
        st.applyStatus = bits(b[24], Bit0);
        // ppcControlMode is read from bit 3 of byte 0 only for type 2; type 1 sets it to 0.
        st.ppcControlMode = quint8(bits(b[0], Bit3));
    }
}

void DecodeStateImage(const TST_VESK_STATE &image, TLcStateSnapshot &snapshot)
{
    // mntr_ok is cleared on every entry first, so entries skipped below stay marked as not
    // monitored.
    for (TLcDecodeEntry &e : snapshot.entries) {
        e.st.mntr_ok = false;
        const bool isVirtual = e.mainLcNo > 0;
        if (!e.is_use && !isVirtual)
            continue;
        // A virtual entry reads its main intersection's record, even when it is not in use itself.
        // For example, lcNo 205 with mainLcNo 12 decodes lc_state[11]; a source outside
        // 1..RC_LC_COUNT is skipped.
        const int source = isVirtual ? e.mainLcNo : e.lcNo;
        if (source < 1 || source > RC_LC_COUNT)
            continue;
        DecodeLcStatus(image.lc_state[source - 1], e.lc_type, e.st);
    }
}

// ---------------------------------------------------------------------------
// Live state set
// ---------------------------------------------------------------------------

PSTT_LC_INFO TLC_INFO_SET::GetLcInfo(int nLcId) const { return FItems.value(nLcId); }

void TLC_INFO_SET::SetLcInfo(int nLcId, const PSTT_LC_INFO &Value)
{
    // A null value removes the number instead of storing an empty record.
    if (Value)
        FItems.insert(nLcId, Value);
    else
        FItems.remove(nLcId);
    Changed();
}

void TLC_INFO_SET::Remove(int nLcId)
{
    FItems.remove(nLcId);
    // Also drops any virtual mapping of the number, so Flat and MainOf no longer see it.
    FVirtual.remove(nLcId);
    Changed();
}

void TLC_INFO_SET::Clear()
{
    FItems.clear();
    FVirtual.clear();
    // The generation changes so that TakeSnapshot stamps later snapshots differently from ones
    // taken before the clear.
    ++FGeneration;
    Changed();
}

void TLC_INFO_SET::InitLC()
{
    // Resets each record in place, so every holder of the shared record sees the reset.
    for (const PSTT_LC_INFO &info : std::as_const(FItems))
        info->InitLC();
}

void TLC_INFO_SET::SetVirtual(int nLcId, int nMainLcId)
{
    // A main number of 0 or less removes the mapping instead of storing it.
    if (nMainLcId > 0)
        FVirtual.insert(nLcId, nMainLcId);
    else
        FVirtual.remove(nLcId);
    Changed();
}

TLcStateSnapshot TLC_INFO_SET::TakeSnapshot() const
{
    TLcStateSnapshot snap;
    TakeSnapshot(snap);
    return snap;
}

const std::vector<TLC_INFO_SET::TFlatEntry> &TLC_INFO_SET::Flat() const
{
    // The list is rebuilt only while FFlatValid is false and is reused otherwise. Iterating the
    // QMap yields ascending numbers, and ApplySnapshot's single walk depends on that order.
    if (!FFlatValid) {
        FFlat.clear();
        FFlat.reserve(size_t(FItems.size()));
        for (auto it = FItems.cbegin(); it != FItems.cend(); ++it)
            FFlat.push_back({it.key(), MainOf(it.key()), it.value().get()});
        FFlatValid = true;
    }
    return FFlat;
}

namespace {

// The live status of a record a few places ahead, asked for before it is needed:
// the records lie apart in memory.
inline void PrefetchStatus(const TLcStatus &st)
{
    const char *p = reinterpret_cast<const char *>(&st);
    // Issues one prefetch hint per 64 bytes of the record; hints change timing, never results.
    for (size_t at = 0; at < sizeof(TLcStatus); at += 64)
        __builtin_prefetch(p + at);
}

// How many entries ahead of the current one the loops prefetch.
constexpr size_t kPrefetchAhead = 6;

} // namespace

void TLC_INFO_SET::TakeSnapshot(TLcStateSnapshot &snap) const
{
    snap.generation = FGeneration;
    const std::vector<TFlatEntry> &flat = Flat();
    const size_t n = flat.size();
    // The entries' storage is reused from cycle to cycle: no allocation while the
    // number of records stays.
    snap.entries.resize(qsizetype(n));
    // Entries come out in Flat's ascending order; ApplySnapshot needs that order.
    TLcDecodeEntry *e = snap.entries.data();
    for (size_t i = 0; i < n; ++i, ++e) {
        if (i + kPrefetchAhead < n) {
            const TSTT_LC_INFO *ahead = flat[i + kPrefetchAhead].info;
            __builtin_prefetch(&ahead->lc_type);
            __builtin_prefetch(&ahead->opr_stat);
        }
        const TSTT_LC_INFO &info = *flat[i].info;
        e->lcNo = flat[i].lcNo;
        e->lc_type = info.lc_type;
        e->is_use = info.is_use;
        e->mainLcNo = flat[i].mainLcNo;
        // A record the image decodes whole (a known layout, in use or virtual, with
        // a record in the image) needs only what the decode reads: the state it
        // keeps as the previous one. Every other field is written by the decode, so
        // whatever the reused entry held before does not matter. Other records keep
        // fields through the decode and are copied whole.
        const int source = e->mainLcNo > 0 ? e->mainLcNo : e->lcNo;
        // Worked example: lc_type 2, in use, lcNo 7, gives decodedWhole, so only opr_stat is
        // copied. lc_type 3, or an unused entry with no main number, gets its whole status copied.
        const bool decodedWhole = (e->lc_type == 1 || e->lc_type == 2) && (e->is_use || e->mainLcNo > 0)
                                  && source >= 1 && source <= RC_LC_COUNT;
        if (decodedWhole)
            e->st.opr_stat = info.opr_stat;
        else
            e->st = info.Status();
    }
}

void TLC_INFO_SET::ApplySnapshot(const TLcStateSnapshot &snapshot, QList<int> *changed)
{
    // Both are in ascending number order: one walk through the two, no look-ups.
    const std::vector<TFlatEntry> &flat = Flat();
    const size_t n = flat.size();
    size_t j = 0;
    // Relies on snapshot entries being in ascending number order, as TakeSnapshot produces them.
    // Records added after the snapshot are not in it and keep their status.
    for (const TLcDecodeEntry &e : snapshot.entries) {
        while (j < n && flat[j].lcNo < e.lcNo)
            ++j;
        // Once the set is exhausted, no later entry can match, so the walk stops.
        if (j == n)
            break;
        if (flat[j].lcNo != e.lcNo)
            continue; // no longer in the set
        if (j + kPrefetchAhead < n)
            PrefetchStatus(flat[j + kPrefetchAhead].info->Status());
        TLcStatus &st = flat[j].info->Status();
        // Equal bytes are equal records (the record has no padding).
        if (std::memcmp(&st, &e.st, sizeof(TLcStatus)) != 0) {
            std::memcpy(static_cast<void *>(&st), &e.st, sizeof(TLcStatus));
            // Numbers are appended in ascending order, and only for records whose bytes actually
            // changed.
            if (changed)
                changed->append(e.lcNo);
        }
    }
}

void TLC_INFO_SET::DecodeImageForTest(const TST_VESK_STATE &image)
{
    // Runs one whole decode cycle on an image: snapshot, decode, apply.
    TLcStateSnapshot snap = TakeSnapshot();
    DecodeStateImage(image, snap);
    ApplySnapshot(snap);
}

QString TLC_INFO_SET::LoadSql()
{
    // ORDER BY gives ascending numbers, so LoadFromDb assigns iSeq in number order. A missing node
    // gives an empty NODE_ID.
    return QStringLiteral(
        "SELECT T1.INT_LCNO, T1.INT_SANO, T1.INT_IMPORFLAG, T1.INT_PORT, T1.INT_REGFLAG, "
        "T1.INT_NAME, T1.INT_LCTYPE, T1.MAIN_LCNO, COALESCE(T2.NODE_ID, '') AS NODE_ID, "
        "T2.NODE_LAT, T2.NODE_LNG "
        "FROM SCS_M_INTLC T1 LEFT JOIN SCS_M_NODE T2 ON T1.NODE_ID = T2.NODE_ID "
        "ORDER BY T1.INT_LCNO");
}

QString TLC_INFO_SET::MovementSql(bool oneIntersection)
{
    // PHASETYPE is 1 only for flow numbers 17 and 18.
    QString sql = QStringLiteral(
        "SELECT P.INT_LCNO, P.INT_PLANCLSS, P.INT_PHASENO, P.INT_RING, P.INT_FLOWNUMBER, "
        "CASE WHEN P.INT_FLOWNUMBER IN (17, 18) THEN 1 ELSE 0 END AS PHASETYPE, "
        "COALESCE(P.INT_HEAD_LAT, '') AS INT_HEAD_LAT, COALESCE(P.INT_HEAD_LNG, '') AS INT_HEAD_LNG, "
        "COALESCE(P.INT_MIDDLE_LAT, '') AS INT_MIDDLE_LAT, COALESCE(P.INT_MIDDLE_LNG, '') AS INT_MIDDLE_LNG, "
        "COALESCE(P.INT_END_LAT, '') AS INT_END_LAT, COALESCE(P.INT_END_LNG, '') AS INT_END_LNG, "
        "COALESCE(P.INT_LABEL_LAT, '') AS INT_LABEL_LAT, COALESCE(P.INT_LABEL_LNG, '') AS INT_LABEL_LNG, "
        "COALESCE(P.INT_HEAD_ANGLE, '') AS INT_HEAD_ANGLE, COALESCE(P.INT_END_ANGLE, '') AS INT_END_ANGLE, "
        "P.INT_MINSPLIT, P.INT_MAXSPLIT, P.INT_YELLOW, P.LINK_ID "
        "FROM SCS_M_INTPHASE P INNER JOIN SCS_M_INTLC M ON P.INT_LCNO = M.INT_LCNO "
        "LEFT JOIN SCS_M_INTLC T ON T.INT_LCNO = M.MAIN_LCNO ");
    if (oneIntersection)
        sql += QStringLiteral(" WHERE (P.INT_LCNO = :INT_LCNO ) ");
    sql += QStringLiteral(" ORDER BY P.INT_LCNO, P.INT_PLANCLSS, P.INT_PHASENO, P.INT_FLOWNUMBER ");
    return sql;
}

namespace {
QString TextOf(const QVariant &v)
{
    // A null value gives an empty text. Doubles keep 15 significant digits, so 37.123456789 stays
    // whole.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
} // namespace

bool TLC_INFO_SET::LoadFromDb(const QSqlDatabase &db, QString *error)
{
    QSqlError e;
    // The text overload forwards to the QSqlError one and copies the message only on failure.
    const bool ok = LoadFromDb(db, &e);
    if (!ok && error)
        *error = e.text();
    return ok;
}

bool TLC_INFO_SET::LoadFromDb(const QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed query returns before the swap, so the current set stays as it was.
    if (!q.exec(LoadSql())) {
        if (error)
            *error = q.lastError();
        return false;
    }
    // Records of numbers that stay are reused so that windows holding them see the
    // reloaded identity; the rest are let go (holders keep theirs alive).
    QMap<int, PSTT_LC_INFO> old;
    // The old records move aside. Virtual mappings are rebuilt row by row, and the generation
    // changes just as it does in Clear.
    old.swap(FItems);
    FVirtual.clear();
    ++FGeneration;
    Changed();
    int seq = 0;
    while (q.next()) {
        const int lcNo = q.value(0).toInt();
        // Numbers of 0 or less are skipped and do not advance seq.
        if (lcNo <= 0)
            continue;
        ++seq;
        PSTT_LC_INFO info = old.value(lcNo);
        if (info)
            *info = TSTT_LC_INFO();
        else
            info = std::make_shared<TSTT_LC_INFO>();
        info->iSeq = seq;
        info->tcdv_id = lcNo;
        info->sa_id = q.value(1).toInt();
        info->tcdv_type = q.value(2).toInt();
        info->port_no = q.value(3).toInt();
        const int regFlag = q.value(4).toInt();
        info->is_use = regFlag == 1;
        info->ints_name = q.value(5).toString();
        info->lc_type = q.value(6).toInt();
        info->virtualLC_No = q.value(7).toInt();
        info->ints_id = q.value(8).toString();
        info->cx = TextOf(q.value(9));
        info->cy = TextOf(q.value(10));
        info->fep_no = 0;
        info->opr_stat = 0;
        info->opr_stat_prev = -1;
        info->flash = 0;
        info->is_OnLine = true;
        // Only rows with regFlag 0 become virtual. Row regFlag 0 with MAIN_LCNO 12 maps to 12;
        // regFlag 1 gets no mapping whatever MAIN_LCNO holds.
        SetVirtual(lcNo, regFlag == 0 ? info->virtualLC_No : 0);
        SetLcInfo(lcNo, info);
    }
    // Old records whose numbers the query no longer returns are released with `old` here.
    return true;
}

bool TLC_INFO_SET::LoadMovementsFromDb(const QSqlDatabase &db, int nLcId, QString *error)
{
    QSqlError e;
    const bool ok = LoadMovementsFromDb(db, nLcId, &e);
    if (!ok && error)
        *error = e.text();
    return ok;
}

// nLcId of 0 or less loads the movements of every intersection in the set.
bool TLC_INFO_SET::LoadMovementsFromDb(const QSqlDatabase &db, int nLcId, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(MovementSql(nLcId > 0))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    if (nLcId > 0)
        q.bindValue(QStringLiteral(":INT_LCNO"), nLcId);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        const int lcNo = q.value(0).toInt();
        const int planClass = q.value(1).toInt();
        const int phase = q.value(2).toInt();
        const int ring = q.value(3).toInt();
        const int flow = q.value(4).toInt();
        // Rows with a flow outside 1..18, with a number not in the set, or with an out-of-range
        // position are skipped. A later row for the same position overwrites an earlier one.
        if (lcNo <= 0 || flow < 1 || flow > 18)
            continue;
        PSTT_LC_INFO info = FItems.value(lcNo);
        if (!info)
            continue;
        TMovement *m = info->Movement(planClass, phase, ring);
        if (!m)
            continue;
        m->mvmt_no = flow;
        m->phase_type = quint8(q.value(5).toInt());
        m->head_lat = TextOf(q.value(6));
        m->head_lng = TextOf(q.value(7));
        m->mid_lat = TextOf(q.value(8));
        m->mid_lng = TextOf(q.value(9));
        m->end_lat = TextOf(q.value(10));
        m->end_lng = TextOf(q.value(11));
        m->label_lat = TextOf(q.value(12));
        m->label_lng = TextOf(q.value(13));
        m->head_angle = TextOf(q.value(14));
        m->end_angle = TextOf(q.value(15));
        m->min_split = q.value(16).toInt();
        m->max_split = q.value(17).toInt();
        m->yellow = q.value(18).toInt();
        m->link_id = TextOf(q.value(19));
    }
    return true;
}

/*
 * Reads one intersection's controller settings from the SQL tables and packs them into the byte
 * blocks of the controller's records, one loader per block. Each loader starts from a zeroed
 * record or block, runs its statement through Open, ForEachRow or ForEachIndexedRow, and copies
 * column values as bytes to fixed places, so a missing row or a failed statement leaves zeros.
 * Every failure is added to the caller's TReaderError: the first QSqlError is kept and each text
 * is appended on its own line, so one error object can collect a whole series of loads. The
 * loaders that take a TLcTypeEx or an SA number are given the results of ReadLcTypeEx and
 * ReadLcSaNo.
 */
#include "transfer/TransferReaders.h"

#include "foundation/QuorvalSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>

#include "foundation/Cp949.h"
#include "foundation/DbConnection.h"
#include "foundation/LcLookupSql.h"
#include "foundation/QuorvalBase.h"

namespace {

// Runs a statement with named parameters; false (error noted) when it fails.
bool Open(QSqlQuery &q, const QString &sql, const QList<QPair<QString, QVariant>> &binds,
          TReaderError *error)
{
    // Every reader walks the rows once with next(), so a forward-only result is enough.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const auto &b : binds)
            q.bindValue(b.first, b.second);
        ok = q.exec();
    }
    // Only the first failure's QSqlError is kept in Error, while each failure adds a line to Text.
    // When the driver gives no text, the first 60 characters of the statement are used instead.
    if (!ok && error) {
        if (!error->Error.isValid())
            error->Error = StatementError(q);
        if (!error->Text.isEmpty())
            error->Text += QLatin1Char('\n');
        const QString text = q.lastError().text().trimmed();
        error->Text += text.isEmpty() ? QStringLiteral("The statement could not run: %1").arg(sql.left(60)) : text;
    }
    return ok;
}

using TBinds = QList<QPair<QString, QVariant>>;

// Runs a statement of one intersection (bound to :INT_LCNO, with any further
// binds) and hands its rows, at most maxRows of them (-1: all), to `row`. Nothing
// runs for an intersection number below 1; a failed statement hands no row and
// notes its error.
void ForEachRow(const QSqlDatabase &db, int lcNo, const QString &sql, TReaderError *error,
                const std::function<void(const QSqlQuery &)> &row, int maxRows = -1,
                const TBinds &more = {})
{
    // An intersection number of 0 or below runs no statement and notes no error, so the caller's
    // block stays zero.
    if (lcNo <= 0)
        return;
    QSqlQuery q(db);
    // :INT_LCNO is always bound first and the caller's extra binds follow it. For example,
    // LoadHSignalMapRing adds :INT_PLANCLSS and :INT_RING.
    TBinds binds{{QStringLiteral(":INT_LCNO"), lcNo}};
    binds += more;
    if (!Open(q, sql, binds, error))
        return;
    // The cap is checked before next(), so a limit of 1 fetches only the first row and never reads
    // a second one.
    for (int n = 0; (maxRows < 0 || n < maxRows) && q.next(); ++n)
        row(q);
}

// The same for rows placed by an index (column indexColumn): rows whose index
// lies outside lo..hi are skipped and reading goes on.
void ForEachIndexedRow(const QSqlDatabase &db, int lcNo, const QString &sql, int indexColumn, int lo, int hi,
                       TReaderError *error, const std::function<void(int, const QSqlQuery &)> &row,
                       const TBinds &more = {})
{
    ForEachRow(
        db, lcNo, sql, error,
        [&](const QSqlQuery &q) {
            // A row whose index gets the default 0 falls below lo, which is 1 in every caller
            // here, so that row is skipped.
            const int index = VarToIntDef(q.value(indexColumn), 0);
            if (index >= lo && index <= hi)
                row(index, q);
        },
        -1, more);
}

// The quint8 cast keeps only the low 8 bits, so a stored 300 becomes 44.
quint8 B(const QSqlQuery &q, int i) { return quint8(VarToIntDef(q.value(i), 0)); }
int I(const QSqlQuery &q, int i) { return VarToIntDef(q.value(i), 0); }

// The returned pointer writes straight into the array's buffer; data() detaches a shared
// QByteArray first, so other copies are not changed.
quint8 *Data(QByteArray &a) { return reinterpret_cast<quint8 *>(a.data()); }

// VehPedColumns(2) gives "INT_VEH1, INT_PED1, INT_VEH2, INT_PED2", so the vehicle and pedestrian
// columns alternate in the SELECT list.
QString VehPedColumns(int pairs)
{
    QStringList c;
    for (int i = 1; i <= pairs; ++i)
        c << QStringLiteral("INT_VEH%1").arg(i) << QStringLiteral("INT_PED%1").arg(i);
    return c.join(QStringLiteral(", "));
}

} // namespace

namespace {
// Uses the same rules as Open for errors reported by the lookup helpers. An invalid QSqlError, or
// a null error object, adds nothing.
void Note(const QSqlError &e, TReaderError *error)
{
    if (!e.isValid() || !error)
        return;
    if (!error->Error.isValid())
        error->Error = e;
    if (!error->Text.isEmpty())
        error->Text += QLatin1Char('\n');
    error->Text += e.text().trimmed();
}
} // namespace

TLcTypeEx ReadLcTypeEx(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    QSqlError e;
    // The lookup reports through a local QSqlError, which Note then folds into the caller's error.
    const TLcTypeEx type = SelectLcTypeEx(db, lcNo, &e);
    Note(e, error);
    return type;
}

int ReadLcSaNo(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    QSqlError e;
    const int saNo = SelectLcSaNo(db, lcNo, &e);
    Note(e, error);
    return saNo;
}

QByteArray LoadHStartupCode(const QSqlDatabase &db, int lcNo, TLcTypeEx type, TReaderError *error)
{
    // lct2004 reads 11 columns into the older layout. Every other type reads 39 columns into the
    // 2010 layout.
    if (type == lct2004) {
        StartUpCode_2004 s = ZeroRecord<StartUpCode_2004>();
        QSqlQuery q(db);
        // Only the first row is used. If there is no row or the statement fails, the zeroed record
        // is returned.
        if (Open(q,
                 QStringLiteral("SELECT INT_DUALTIME, INT_SPILLCONT, INT_RING, INT_ACTYN, INT_GAPTIME, "
                                "INT_LMTLOS, INT_MANUALOPT, INT_GENMAIN, INT_GENDUAL, INT_SPCMAIN, INT_SPCDUAL "
                                "FROM SCS_M_INTSTARTUP WHERE INT_LCNO = :INT_LCNO"),
                 {{QStringLiteral(":INT_LCNO"), lcNo}}, error)
            && q.next()) {
            // Each B(q, n) takes column n of the SELECT list above; for example, column 4
            // INT_GAPTIME fills limit_occ and column 5 INT_LMTLOS fills limit_loss. The first
            // argument of each SetByteNBits call is passed as it stands.
            s.SetByte1Bits(1027, B(q, 0));
            s.SetByte1Bits(259, B(q, 1));
            s.SetByte1Bits(1, B(q, 2));
            s.SetByte2Bits(1028, B(q, 3));
            s.limit_occ = B(q, 4);
            s.limit_loss = B(q, 5);
            s.SetByte4Bits(1, B(q, 6));
            s.SetByte2Bits(4, B(q, 7));
            s.dual_phase_gen.Phase = B(q, 8);
            s.main_phase_diff = B(q, 9);
            s.dual_phase_diff.Phase = B(q, 10);
        }
        return RecordBytes(s);
    }
    StartUpCode_2010 s = ZeroRecord<StartUpCode_2010>();
    QSqlQuery q(db);
    if (Open(q,
             QStringLiteral(
                 "SELECT INT_FULLACT, INT_DUALTIME, INT_SPILLPROC, INT_SPILLCONT, INT_RING, INT_ACTYN, "
                 "INT_GAPTIME, INT_LMTLOS, INT_GENMAIN, INT_GENDUAL, INT_MANUALOPT, INT_NORMALPUSH, "
                 "INT_FLASHPUSH, INT_FLASHPUSHOP, INT_PUSHCYCLE, INT_SIGMAPMTD, INT_ACTPHASE1, "
                 "INT_ACTPHASE2, INT_SPCMAIN, INT_SPCDUAL, INT_SPC1DUAL, INT_SPC2DUAL, INT_SPC3DUAL, "
                 "INT_SPC4DUAL, INT_SPC5DUAL, INT_PREBUS, INT_JUMPPHASE, INT_PREEMERGENCY, "
                 "INT_CHECKMONTH, INT_POWERDIM, INT_POWERFLASH, INT_ARINGACT, INT_BRINGACT, "
                 "INT_VOICEYN, INT_DAYVOL, INT_NIGHTVOL, INT_VOICECYCLE, INT_NIGHTSTART, INT_NIGHTEND "
                 "FROM SCS_M_INTSTARTUP WHERE INT_LCNO = :INT_LCNO"),
             {{QStringLiteral(":INT_LCNO"), lcNo}}, error)
        && q.next()) {
        // Column positions follow the 2010 SELECT list: 0 is INT_FULLACT, 18 INT_SPCMAIN, 19
        // INT_SPCDUAL and 31 to 32 the A and B ring actions.
        s.SetByte1Bits(1793, B(q, 0));
        s.SetByte1Bits(1027, B(q, 1));
        s.SetByte1Bits(769, B(q, 2));
        s.SetByte1Bits(258, B(q, 3));
        s.SetByte1Bits(1, B(q, 4));
        s.SetByte2Bits(1028, B(q, 5));
        s.limit_occ = B(q, 6);
        s.limit_loss = B(q, 7);
        s.SetByte2Bits(4, B(q, 8));
        s.dual_phase_gen.Phase = B(q, 9);
        s.SetByte4Bits(1, B(q, 10));
        s.SetByte4Bits(257, B(q, 11));
        s.SetByte4Bits(513, B(q, 12));
        s.SetByte4Bits(769, B(q, 13));
        s.SetByte4Bits(1025, B(q, 14));
        s.SetByte4Bits(1281, B(q, 15));
        s.SetByte4Bits(1537, B(q, 16));
        s.SetByte4Bits(1793, B(q, 17));
        s.main_phase_diff = B(q, 18);
        s.dual_phase_diff.Phase = B(q, 19);
        // Columns 20 to 24 (INT_SPC1DUAL to INT_SPC5DUAL) fill dual_phase_diffs[0] to [4].
        for (int i = 0; i < 5; ++i)
            s.dual_phase_diffs[i].Phase = B(q, 20 + i);
        s.SetByte5Bits(1281, B(q, 25));
        s.SetByte5Bits(1537, B(q, 26));
        s.SetByte5Bits(1793, B(q, 27));
        s.SetByte6Bits(1, B(q, 28));
        s.SetByte6Bits(1025, B(q, 29));
        s.SetByte6Bits(1281, B(q, 30));
        s.aring_act.Phase = B(q, 31);
        s.bring_act.Phase = B(q, 32);
        s.SetByte7Bits(1537, B(q, 33));
        s.SetByte7Bits(514, B(q, 34));
        s.SetByte7Bits(1026, B(q, 35));
        s.SetByte7Bits(2, B(q, 36));
        s.SetByte8Bits(3, B(q, 37));
        s.SetByte8Bits(771, B(q, 38));
    }
    return RecordBytes(s);
}

void LoadHSignalMapRing(const QSqlDatabase &db, int lcNo, TLcTypeEx type, int map, int ring,
                        QByteArray &block, TReaderError *error)
{
    // A map or ring out of range, or a block that is not SignalMapSize(type) bytes, writes
    // nothing. The caller must therefore size the block first.
    if (map < 1 || map > SignalMapCount(type) || ring < 1 || ring > 2 || block.size() != SignalMapSize(type))
        return;
    // Column 0, INT_STEPNO, places each row, and only steps 1 to 32 are kept.
    ForEachIndexedRow(
        db, lcNo,
        QStringLiteral("SELECT INT_STEPNO, %1, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP FROM SCS_M_INTSIGMAP "
                       "WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS AND INT_RING = :INT_RING "
                       "ORDER BY INT_STEPNO")
            .arg(VehPedColumns(8)),
        0, 1, 32, error,
        [&](int step, const QSqlQuery &q) {
            // Copies SignalStepSize consecutive columns, in SELECT order starting at INT_VEH1,
            // into this step's slice of the block.
            quint8 *p = Data(block) + SignalStepOffset(map, ring, step);
            for (int i = 0; i < SignalStepSize; ++i)
                p[i] = B(q, 1 + i);
        },
        {{QStringLiteral(":INT_PLANCLSS"), map}, {QStringLiteral(":INT_RING"), ring}});
}

QByteArray LoadHSignalMap(const QSqlDatabase &db, int lcNo, TLcTypeEx type, TReaderError *error)
{
    // One block holds every map and both rings, and each ring's statement fills its own slice.
    // This runs 2 × SignalMapCount(type) statements, and any step that has no row stays zero.
    QByteArray block(SignalMapSize(type), 0);
    for (int m = 1; m <= SignalMapCount(type); ++m)
        for (int r = 1; r <= 2; ++r)
            LoadHSignalMapRing(db, lcNo, type, m, r, block, error);
    return block;
}

QByteArray LoadHFlashMap(const QSqlDatabase &db, int lcNo, TLcTypeEx type, TReaderError *error)
{
    // Both layouts start zeroed, but only the one that matches the type is filled and returned.
    FlashMap_2004 f4 = ZeroRecord<FlashMap_2004>();
    FlashMap_2010 f10 = ZeroRecord<FlashMap_2010>();
    ForEachRow(db, lcNo,
               QStringLiteral("SELECT %1, INT_FLASHTIME, INT_VARIABCNTL FROM SCS_M_INTFLSMAP WHERE INT_LCNO = :INT_LCNO")
                   .arg(VehPedColumns(8)),
               error, [&](const QSqlQuery &q) { // the last row wins
                   // For lct2004, columns 0 to 11 (VEH1 to PED6) go to ssr, column 16
                   // INT_FLASHTIME goes to FL and column 17 INT_VARIABCNTL goes to VL. The 2010
                   // layout takes all 16 VEH/PED columns and FL.
                   if (type == lct2004) {
                       for (int i = 0; i < 12; ++i)
                           f4.ssr[i] = B(q, i);
                       f4.VL = B(q, 17);
                       f4.FL = B(q, 16);
                   } else {
                       for (int i = 0; i < 16; ++i)
                           f10.ssr[i] = B(q, i);
                       f10.FL = B(q, 16);
                   }
               });
    return type == lct2004 ? RecordBytes(f4) : RecordBytes(f10);
}

QByteArray LoadHDetector(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    // Only registered detectors (TFDT_REGFLAG = 1) are read. Detector n starts at (n - 1) ×
    // DetectorEntrySize, so detector 3 starts at 2 × DetectorEntrySize. Its bytes are
    // DetectorEntrySize columns copied from TFDT_TYPE on.
    QByteArray block(DetectorSize, 0);
    ForEachIndexedRow(db, lcNo,
                      QStringLiteral("SELECT TFDT_NO, TFDT_TYPE, TFDT_DIR, TFDT_POSITION, TFDT_LANE, TFDT_USE, "
                                     "TFDT_RING, TFDT_PHASE FROM SCS_M_TFDTOPERATE "
                                     "WHERE INT_LCNO = :INT_LCNO AND TFDT_REGFLAG = 1"),
                      0, 1, DetectorChannels, error, [&](int no, const QSqlQuery &q) {
                          quint8 *p = Data(block) + (no - 1) * DetectorEntrySize;
                          for (int i = 0; i < DetectorEntrySize; ++i)
                              p[i] = B(q, 1 + i);
                      });
    return block;
}

// saNo is the value from ReadLcSaNo. Each row joins a day-plan entry to its cycle length and its
// splits. The offset comes through a LEFT JOIN, so INT_OFFSET is NULL where no row matches, and
// the intersection is bound under a separate name for each join.
QByteArray LoadHDayPlan(const QSqlDatabase &db, int lcNo, int saNo, TReaderError *error)
{
    QByteArray block(DayPlanSize, 0);
    QStringList splits;
    for (int i = 1; i <= 8; ++i)
        splits << QStringLiteral("T.INT_ASPLIT%1").arg(i) << QStringLiteral("T.INT_BSPLIT%1").arg(i);
    QSqlQuery q(db);
    if (!Open(q,
              QStringLiteral(
                  "SELECT D.SA_DPLAN, D.SA_DPLANINDEX, D.SA_STARTHOUR, D.SA_STARTMIN, A.SA_CYCLELENGTH, "
                  "T2.INT_OFFSET, %1 FROM SCS_M_SADPLAN D "
                  "INNER JOIN SCS_M_SAAPLAN A ON A.SA_NO = D.SA_NO AND A.SA_APLAN = D.SA_DPLAN "
                  "AND A.SA_APLANINDEX = D.SA_CYCLE "
                  "INNER JOIN SCS_M_INTTPLAN T ON T.INT_LCNO = :INT_LCNO AND T.INT_TPLAN = D.SA_DPLAN "
                  "AND T.INT_TPLANINDEX = D.SA_SPLIT "
                  "LEFT JOIN SCS_M_INTTPLAN T2 ON T2.INT_LCNO = :INT_LCNO2 AND T2.INT_TPLAN = D.SA_DPLAN "
                  "AND T2.INT_TPLANINDEX = D.SA_OFFSET "
                  "WHERE D.SA_NO = :SA_NO AND D.SA_CYCLE > 0 ORDER BY D.SA_DPLAN, D.SA_DPLANINDEX")
                  .arg(splits.join(QStringLiteral(", "))),
              {{QStringLiteral(":INT_LCNO"), lcNo},
               {QStringLiteral(":INT_LCNO2"), lcNo},
               {QStringLiteral(":SA_NO"), saNo}},
              error))
        return block;
    // Rows arrive sorted by plan and then by index. entry counts the rows within the current plan
    // and starts again at 0 when the plan number changes; plans outside 1 to DayPlanCount are
    // skipped.
    int plan = -1;
    int entry = 0;
    while (q.next()) {
        const int p = I(q, 0);
        if (p < 1 || p > DayPlanCount)
            continue;
        if (p != plan) {
            plan = p;
            entry = 0;
        }
        if (entry >= 16) // a day plan holds 16 entries
            continue;
        // The 16 entries form two parts of 8. For example, entry 10 goes to part 1, slot 2, at
        // partStart + 1 + 2 × DayPlanSlotSize. A part's first byte is set only when an entry lands
        // in it, so an unused part stays zero.
        const int part = entry / 8;
        quint8 *partStart = Data(block) + DayPlanPartOffset(p, part);
        partStart[0] = DayPlanRequestByte(p, part);
        quint8 *slot = partStart + 1 + (entry % 8) * DayPlanSlotSize;
        // A slot holds the start hour, the start minute, the cycle length and the offset, then the
        // 16 splits in the order A1, B1, …, A8, B8 given by the splits list.
        slot[0] = B(q, 2);
        slot[1] = B(q, 3);
        slot[2] = B(q, 4);
        slot[3] = B(q, 5);
        for (int i = 0; i < 16; ++i)
            slot[4 + i] = B(q, 6 + i);
        ++entry;
    }
    return block;
}

QByteArray LoadHWeekPlan(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    QByteArray block(WeekPlanSize, 0);
    // The SA number comes from a subquery on SCS_M_INTLC, and SA_WEEK 1 to WeekPlanSize picks the
    // byte. Each byte gets that day's plan number, so WeekPlanSize serves as both the entry count
    // and the byte size.
    ForEachIndexedRow(db, lcNo,
                      QStringLiteral("SELECT SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN WHERE SA_NO = "
                                     "(SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO) ORDER BY SA_WEEK"),
                      0, 1, WeekPlanSize, error,
                      [&](int w, const QSqlQuery &q) { Data(block)[w - 1] = B(q, 1); });
    return block;
}

QByteArray LoadHHoliDayPlan(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    QByteArray block(HoliDayPlanSize, 0);
    // SA_HPLANINDEX (column 3) places each holiday in 3 bytes: month, day and day plan. Index 2
    // fills bytes 3 to 5.
    ForEachIndexedRow(db, lcNo,
                      QStringLiteral("SELECT SA_MON, SA_DAY, SA_DPLAN, SA_HPLANINDEX FROM SCS_M_SAHPLAN WHERE SA_NO = "
                                     "(SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO) "
                                     "ORDER BY SA_HPLANINDEX"),
                      3, 1, HolidayEntries, error, [&](int i, const QSqlQuery &q) {
                          quint8 *p = Data(block) + (i - 1) * 3;
                          p[0] = B(q, 0);
                          p[1] = B(q, 1);
                          p[2] = B(q, 2);
                      });
    return block;
}

QByteArray LoadHFunctionTable(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    FunctionTables t = ZeroRecord<FunctionTables>();
    // INT_FPLANINDEX 1 to FunctionTableCount picks Items[i - 1]. cntl is built from the control
    // type and the special number by MakeFunctionTableCntl.
    ForEachIndexedRow(db, lcNo,
                      QStringLiteral("SELECT INT_FPLANINDEX, INT_RSRVMONTH, INT_RSRVDAY, INT_RSRVWKD, INT_CNTLSTARTHOUR, "
                                     "INT_CNTLSTARTMIN, INT_CNTLENDHOUR, INT_CNTLENDMIN, INT_CNTLTYPE, INT_CNTLSPCNO "
                                     "FROM SCS_M_INTFPLAN WHERE INT_LCNO = :INT_LCNO ORDER BY INT_FPLANINDEX"),
                      0, 1, FunctionTableCount, error, [&](int i, const QSqlQuery &q) {
                          FunctionTable &f = t.Items[i - 1];
                          f.mm = B(q, 1);
                          f.dd = B(q, 2);
                          f.week = B(q, 3);
                          f.s_hh = B(q, 4);
                          f.s_mi = B(q, 5);
                          f.e_hh = B(q, 6);
                          f.e_mi = B(q, 7);
                          f.cntl = MakeFunctionTableCntl(I(q, 8), I(q, 9));
                      });
    return RecordBytes(t);
}

QByteArray LoadHInOutPed(const QSqlDatabase &db, int lcNo, int (*correct)[6], TReaderError *error)
{
    InOutPed m = ZeroRecord<InOutPed>();
    // The correction flags (10 directions × 6 outputs) are cleared even when lcNo is invalid, so
    // the caller never sees stale flags.
    if (correct)
        for (int d = 0; d < 10; ++d)
            for (int o = 0; o < 6; ++o)
                correct[d][o] = 0;
    if (lcNo <= 0)
        return RecordBytes(m);
    // INT_OUTDIR (column 1) places each row, and only directions 1 to 10 are kept.
    ForEachIndexedRow(
        db, lcNo,
        QStringLiteral("SELECT INT_LCNO, INT_OUTDIR, INT_VEHYN, INT_PEDBIKEYN, INT_PEDYN, INT_INSTALLYN, "
                       "INT_GOLSU, INT_GOSORT, INT_LEFTYN, INT_LEFTSORT, INT_PEDLSU, INT_PEDSORT, "
                       "INT_BIKELSU, INT_BIKESORT, INT_RIGHTLSU, INT_RIGHTSORT, INT_BUSLSU, INT_BUSSORT, "
                       "INT_GENRING, INT_GENPHASE, INT_SPCRING, INT_SPCPHASE, INT_PEDSOLID, INT_PEDFLASH, "
                       "INT_PEDEXT FROM SCS_M_INTOUTPED WHERE INT_LCNO = :INT_LCNO ORDER BY INT_OUTDIR"),
        1, 1, 10, error, [&](int dir, const QSqlQuery &q) {
            InOutPed_DirEntry &e = m.InOutPed_Dir[dir - 1];
            std::memset(e.Bytes, 0, sizeof(e.Bytes));
            e.SetBits(0, 1, B(q, 2));
            e.SetBits(0, 257, B(q, 3));
            e.SetBits(0, 513, B(q, 4));
            e.SetBits(0, 770, B(q, 5));
            // Directions 1 to 8 store dir - 1 here, while directions 9 and 10 store 0.
            e.SetBits(0, 1283, dir <= 8 ? quint8(dir - 1) : quint8(0));
            // The six outputs read column pairs (6,7) to (16,17): go, left, pedestrian, bike,
            // right and bus, each an LSU column and its sort column. For example, o = 2 reads
            // columns 10 and 11 into Bytes[3]. Each output's flag from PackInOutPedOutput goes
            // into correct.
            for (int o = 0; o < 6; ++o) {
                int flag = 0;
                e.Bytes[1 + o] = PackInOutPedOutput(I(q, 6 + 2 * o), I(q, 7 + 2 * o), &flag);
                if (correct)
                    correct[dir - 1][o] = flag;
            }
            // General ring and phase (columns 18 and 19) and special ring and phase (columns 20
            // and 21) share bytes 10 and 7. Bytes 8 and 9 take the pedestrian solid and flash
            // times.
            e.SetBits(10, 4, B(q, 18));
            e.SetBits(7, 4, B(q, 19));
            e.SetBits(10, 1028, B(q, 20));
            e.SetBits(7, 1028, B(q, 21));
            e.Bytes[8] = B(q, 22);
            e.Bytes[9] = B(q, 23);
            m.SetPedExtOf(dir, B(q, 24));
        });
    // The lamp column names are zero-padded, INT_LSU01LAMP to INT_LSU16LAMP. Only the first row is
    // read, and any nonzero lamp value is stored as type 1.
    QStringList lamps;
    for (int n = 1; n <= 16; ++n)
        lamps << QStringLiteral("INT_LSU%1LAMP").arg(n, 2, 10, QLatin1Char('0'));
    ForEachRow(db, lcNo,
               QStringLiteral("SELECT %1 FROM SCS_M_INTLSU WHERE INT_LCNO = :INT_LCNO").arg(lamps.join(QStringLiteral(", "))),
               error,
               [&](const QSqlQuery &l) {
                   for (int n = 1; n <= 16; ++n)
                       m.SetLsuLampType(n, I(l, n - 1) != 0 ? 1 : 0);
               },
               1);
    return RecordBytes(m);
}

QByteArray LoadHConflictMap(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    QByteArray block(ConflictMapSize, 0);
    // Each row hands INT_YNO, INT_XNO and whether INT_CONFLICTYN is nonzero to SetConflictBit. A
    // pair with no row stays zero.
    ForEachRow(db, lcNo,
               QStringLiteral("SELECT INT_LCNO, INT_YNO, INT_XNO, INT_CONFLICTYN FROM SCS_M_INTCONFLICT "
                              "WHERE INT_LCNO = :INT_LCNO"),
               error, [&](const QSqlQuery &q) { SetConflictBit(block, I(q, 1), I(q, 2), I(q, 3) != 0); });
    return block;
}

QByteArray LoadHVMSMsgs(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    TVMSMsgs msgs = ZeroRecord<TVMSMsgs>();
    int k = 0;
    ForEachRow(
        db, lcNo,
        QStringLiteral("SELECT MSG_INDEX, MSG_DIRECTION, MSG_TYPE, MSG_DISPTIME, MSG_FONT, MSG_TEXTCOLOR, "
                       "MSG_BACKCOLOR, MSG_BLINK, MSG_FUNCTYPE, MSG_DISPMODE, MSG_APPEARTYPE, "
                       "MSG_APPEARSPEED, MSG_DISAPPEARTYPE, MSG_DISAPPEARSPEED, MSG_MESSAGE "
                       "FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = :INT_LCNO ORDER BY MSG_INDEX"),
        error,
        [&](const QSqlQuery &q) {
            // k counts rows in MSG_INDEX order and does not use the index value as a position; the
            // cap of 16 rows keeps k below 16.
            TVMSMsg &m = msgs.Items[k++];
            m.FDirection = B(q, 1);
            m.FType = B(q, 2);
            m.FIndex = B(q, 0);
            m.FDispTime = B(q, 3);
            m.FFont = B(q, 4);
            m.FTextColor = B(q, 5);
            m.FBgColor = B(q, 6);
            m.FBlink = B(q, 7);
            m.FFuncType = B(q, 8);
            m.FDispMode = B(q, 9);
            m.FAppearType = B(q, 10);
            m.FAppearSpeed = B(q, 11);
            m.FDisappearType = B(q, 12);
            m.FDisappearSpeed = B(q, 13);
            // The text is cut with Cp949Left to the size of FMessage and then encoded. The copy is
            // bounded by that size too, and any unused bytes stay zero.
            const QByteArray text = ToCp949(Cp949Left(q.value(14).toString(), int(sizeof(m.FMessage))));
            std::memcpy(m.FMessage, text.constData(), size_t(qMin(text.size(), int(sizeof(m.FMessage)))));
        },
        16);
    return RecordBytes(msgs);
}

QByteArray LoadHVMSSchds(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    TVMSSchds s = ZeroRecord<TVMSSchds>();
    int k = 0;
    ForEachRow(
        db, lcNo,
        QStringLiteral("SELECT INT_MSGINDEX, INT_MSGMONTH, INT_MSGDAY, INT_MSGWKD, INT_STARTHOUR, "
                       "INT_STARTMIN, INT_ENDHOUR, INT_ENDMIN, INT_BRIGHT, INT_DIRECTION, INT_TYPE "
                       "FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO = :INT_LCNO ORDER BY INT_MSGINDEX"),
        error,
        [&](const QSqlQuery &q) {
            // The first 10 bytes of each item take columns 1 to 10 (month through type) in SELECT
            // order. INT_MSGINDEX only orders the rows, and at most 10 rows are read.
            quint8 *p = reinterpret_cast<quint8 *>(&s.Items[k++]);
            for (int i = 0; i < 10; ++i)
                p[i] = B(q, 1 + i);
        },
        10);
    return RecordBytes(s);
}

QByteArray LoadHCarTimer(const QSqlDatabase &db, int lcNo, TDBType dbType, TReaderError *error)
{
    QByteArray block(int(sizeof(TCarTimer)), 0);
    static const char *const dirs[16] = {"NN", "EE", "SS", "WW", "NE", "SE", "SW", "EW",
                                         "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"};
    QStringList cols;
    // SSL is a reserved word of MariaDB: the dialect's column name quotes it
    for (const char *d : dirs)
        cols << GetMariaDBColumName(dbType, QLatin1String(d));
    // The 32 columns are the 16 directions followed by the same directions with an L suffix, for
    // example NN and then NNL. Only the first row is read, and byte j takes column j through
    // GetBitsByOneByte.
    for (const char *d : dirs)
        cols << GetMariaDBColumName(dbType, QLatin1String(d) + QLatin1Char('L'));
    ForEachRow(
        db, lcNo,
        QStringLiteral("SELECT %1 FROM SCS_M_CARTIMER WHERE INT_LCNO = :INT_LCNO").arg(cols.join(QStringLiteral(", "))),
        error,
        [&](const QSqlQuery &q) {
            for (int j = 0; j < 32; ++j)
                Data(block)[j] = GetBitsByOneByte(B(q, j), 4);
        },
        1);
    return block;
}

QByteArray LoadHSpillBacks(const QSqlDatabase &db, int lcNo, TReaderError *error)
{
    TSpillBacks s = ZeroRecord<TSpillBacks>();
    int k = 0;
    ForEachRow(
        db, lcNo,
        QStringLiteral("SELECT INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE "
                       "FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = :INT_LCNO ORDER BY INT_SPILLBACKINDEX"),
        error,
        [&](const QSqlQuery &q) {
            TSpillBack &e = s.Items[k++];
            e.FDirection = B(q, 0);
            // A phase gets 8 added when its ring is 2: main ring 2, phase 3 gives 11, and sub ring
            // 1, phase 5 gives 5. The two nibbles are combined into Byte1, and at most 8 rows are
            // read.
            const quint8 mainNibble = quint8(I(q, 2) + (I(q, 1) == 2 ? 8 : 0));
            const quint8 subNibble = quint8(I(q, 4) + (I(q, 3) == 2 ? 8 : 0));
            e.Byte1 = SetBitsToOneByte(SetBitsToOneByte(0, 4, mainNibble), 1028, subNibble);
        },
        8);
    return RecordBytes(s);
}

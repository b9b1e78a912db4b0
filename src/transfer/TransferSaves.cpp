/*
 * Turns blocks uploaded from a controller into centre rows. Each Save function first checks what
 * it is given (block length, controller type, group, plan numbers) and returns a Refuse result
 * without touching the database when a check fails. Otherwise it hands its statements to Run,
 * which executes them as one transaction body; ExecSqlOrThrow and EGridSaveError throw, so one
 * failed statement ends the body. Most saves delete the controller's or group's rows and insert
 * new ones from the block's bytes. Spillback only updates rows that already exist, and day plans
 * upsert and can keep existing rows.
 */
#include "transfer/TransferSaves.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/grid/GridHelpers.h"
#include "core/db/SqlDialect.h"
#include "foundation/Cp949.h"
#include "foundation/DbConnection.h"
#include "foundation/QuorvalSql.h"
#include "transfer/UPDNUnit.h"

namespace {

// Every save's statements pass through here. The outcome of RunInTransaction (Ok, Error, DbError,
// OutcomeUnknown) is copied into the save result, and Refused and Skipped are not set, so the
// caller's refusal and skip branches are never taken for a run that reached the database.
TTransferSaveResult Run(QSqlDatabase db, const std::function<void()> &body)
{
    // data uploaded from a controller, stored whole as the controller holds it
    const TWholeWriteScope whole("an upload from a controller");
    // The TWholeWriteScope declared above lives until Run returns, so it covers the whole
    // transaction including its commit.
    const TTransactionResult tx = RunInTransaction(db, body);
    TTransferSaveResult r;
    r.Ok = tx.Ok;
    r.Error = tx.Error;
    r.DbError = tx.DbError;
    r.OutcomeUnknown = tx.OutcomeUnknown;
    return r;
}

// A result for a check that failed before any statement ran. ExecuteSave in the window sees
// Refused and shows Error as a warning, or marks the all-run row failed, and it reloads nothing.
TTransferSaveResult Refuse(const QString &why)
{
    TTransferSaveResult r;
    r.Ok = false;
    r.Refused = true;
    r.Error = why;
    return r;
}

// A block must hold at least `size` bytes; a shorter one is refused rather than read past.
bool TooShort(const QByteArray &block, int size) { return block.size() < size; }

// Reads the block as unsigned bytes, so a byte such as 0xC8 becomes the int 200 when bound, not a
// negative value.
const quint8 *Bytes(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }

int Bits(quint8 byte, int startBit, int width) { return GetBitsByOneByte(byte, BitFieldIndex(startBit, width)); }

// An output byte of a direction entry: bits 4..7 + 1 and bits 0..3, both 0 when the byte is 0.
QPair<int, int> Unpacked(quint8 b)
{
    // A zero byte means no output. Without this test the +1 below would turn it into (1, 0). A
    // byte 0x35, for example, gives {4, 5}.
    if (b == 0)
        return {0, 0};
    return {Bits(b, 4, 4) + 1, Bits(b, 0, 4)};
}

// A spillback nibble: ring 2 and phase v - 8 above 7, else ring 1 and phase v.
QPair<int, int> RingPhase(int v) { return v > 7 ? QPair<int, int>{2, v - 8} : QPair<int, int>{1, v}; }

// Placeholders are named after their columns, e.g. {"A", "B"} gives ":A, :B", so the QVariantMap
// keys handed to ExecSqlOrThrow bind by name whatever order the map holds them in.
QString Placeholders(const QStringList &cols)
{
    QStringList p;
    for (const QString &c : cols)
        p << ':' + c;
    return p.join(QStringLiteral(", "));
}

// For example, InsertSql("T", {"A", "B"}) gives "INSERT INTO T (A, B) VALUES (:A, :B)".
QString InsertSql(const QString &table, const QStringList &cols)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, cols.join(QStringLiteral(", ")), Placeholders(cols));
}

// Interleaved vehicle and pedestrian names: LampColumns(2) gives INT_VEH1, INT_PED1, INT_VEH2,
// INT_PED2, the same order as the lamp byte pairs of a signal-map step or flash map.
QStringList LampColumns(int count)
{
    QStringList cols;
    for (int n = 1; n <= count; ++n)
        cols << QStringLiteral("INT_VEH%1").arg(n) << QStringLiteral("INT_PED%1").arg(n);
    return cols;
}

} // namespace

// ---------------------------------------------------------------- signal map

TTransferSaveResult SaveLSignalMap(QSqlDatabase db, int lc, TLcTypeEx type, const QByteArray &signalMap,
                                   int planClass)
{
    // Plan classes are 1-based and the number of maps depends on the type, so the class is checked
    // before SignalStepOffset is used with it.
    const int maps = SignalMapCount(type);
    if (planClass < 1 || planClass > maps)
        return Refuse(QStringLiteral("plan class %1 outside 1..%2").arg(planClass).arg(maps));
    // Steps are read by computed offsets with no further bounds check, so a short block is refused
    // here rather than read past.
    if (TooShort(signalMap, SignalMapSize(type)))
        return Refuse(QStringLiteral("signal map block too short"));
    QStringList cols = {QStringLiteral("INT_LCNO"), QStringLiteral("INT_PLANCLSS"), QStringLiteral("INT_RING"),
                        QStringLiteral("INT_STEPNO")};
    cols << LampColumns(8) << QStringLiteral("INT_MINSPLIT") << QStringLiteral("INT_MAXSPLIT")
         << QStringLiteral("INT_EOP");
    const QString insert = InsertSql(QStringLiteral("SCS_M_INTSIGMAP"), cols);
    return Run(db, [&] {
        // Only the chosen plan class is replaced; the controller's other maps stay as they are in
        // SCS_M_INTSIGMAP.
        ExecSqlOrThrow(db,
                       QStringLiteral("DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :INT_LCNO AND "
                                      "INT_PLANCLSS = :INT_PLANCLSS"),
                       {{"INT_LCNO", lc}, {"INT_PLANCLSS", planClass}});
        // Writes 64 rows (2 rings x 32 steps). From each step's 19 bytes, the 16 lamp bytes go
        // into the vehicle/pedestrian pairs, and bytes 16, 17 and 18 give the minimum split,
        // maximum split and EOP.
        for (int ring = 1; ring <= 2; ++ring)
            for (int step = 1; step <= 32; ++step) {
                const quint8 *s = Bytes(signalMap) + SignalStepOffset(planClass, ring, step);
                QVariantMap p = {{"INT_LCNO", lc}, {"INT_PLANCLSS", planClass}, {"INT_RING", ring},
                                 {"INT_STEPNO", step}};
                for (int n = 1; n <= 8; ++n) {
                    p.insert(QStringLiteral("INT_VEH%1").arg(n), int(s[2 * (n - 1)]));
                    p.insert(QStringLiteral("INT_PED%1").arg(n), int(s[2 * (n - 1) + 1]));
                }
                p.insert(QStringLiteral("INT_MINSPLIT"), int(s[16]));
                p.insert(QStringLiteral("INT_MAXSPLIT"), int(s[17]));
                p.insert(QStringLiteral("INT_EOP"), int(s[18]));
                ExecSqlOrThrow(db, insert, p);
            }
    });
}

// ---------------------------------------------------------------- start-up code

TTransferSaveResult SaveLStartUpCode(QSqlDatabase db, int lc, TLcTypeEx type, const QByteArray &startUp)
{
    // Types other than lct2004 and the two lct2010 kinds pass this check and build no parameters,
    // so for them the save only deletes the controller's start-up row.
    const bool is2004 = type == lct2004;
    const bool is2010 = type == lct2010_3L || type == lct2010_4L;
    if ((is2004 && TooShort(startUp, StartUpCode2004Size)) || (is2010 && TooShort(startUp, StartUpCode2010Size)))
        return Refuse(QStringLiteral("start-up code block too short"));
    QVariantMap p;
    if (is2004 || is2010) {
        const quint8 *b = Bytes(startUp);
        p.insert("INT_LCNO", lc);
        // Byte 0 packs several fields. Spill control is 3 bits from bit 1 on lct2004 but 2 bits on
        // lct2010, where bit 3 is read separately as INT_SPILLPROC.
        p.insert("INT_DUALTIME", Bits(b[0], 4, 3));
        p.insert("INT_SPILLCONT", is2004 ? Bits(b[0], 1, 3) : Bits(b[0], 1, 2));
        p.insert("INT_RING", Bits(b[0], 0, 1));
        p.insert("INT_ACTYN", Bits(b[1], 4, 4));
        p.insert("INT_GAPTIME", int(b[6]));
        p.insert("INT_LMTLOS", int(b[7]));
        p.insert("INT_MANUALOPT", Bits(b[3], 0, 1));
        p.insert("INT_GENMAIN", Bits(b[1], 0, 4));
        p.insert("INT_GENDUAL", int(b[2]));
        p.insert("INT_SPCMAIN", int(b[4]));
        p.insert("INT_SPCDUAL", int(b[5]));
        if (is2010) {
            p.insert("INT_FULLACT", Bits(b[0], 7, 1));
            p.insert("INT_SPILLPROC", Bits(b[0], 3, 1));
            // The seven push flags are bits 1..7 of byte 3, in the order of this array. Bit 0 of
            // the same byte is INT_MANUALOPT.
            const char *pushes[] = {"INT_NORMALPUSH", "INT_FLASHPUSH", "INT_FLASHPUSHOP", "INT_PUSHCYCLE",
                                    "INT_SIGMAPMTD", "INT_ACTPHASE1", "INT_ACTPHASE2"};
            for (int i = 0; i < 7; ++i)
                p.insert(QString::fromLatin1(pushes[i]), Bits(b[3], i + 1, 1));
            // The five special-plan dual values come from bytes 8..12 (INT_SPC1DUAL from b[8] up
            // to INT_SPC5DUAL from b[12]).
            for (int k = 1; k <= 5; ++k)
                p.insert(QStringLiteral("INT_SPC%1DUAL").arg(k), int(b[7 + k]));
            p.insert("INT_PREBUS", Bits(b[13], 5, 1));
            p.insert("INT_JUMPPHASE", Bits(b[13], 6, 1));
            p.insert("INT_PREEMERGENCY", Bits(b[13], 7, 1));
            p.insert("INT_CHECKMONTH", Bits(b[14], 0, 1));
            p.insert("INT_POWERDIM", Bits(b[14], 4, 1));
            p.insert("INT_POWERFLASH", Bits(b[14], 5, 1));
            p.insert("INT_ARINGACT", int(b[15]));
            p.insert("INT_BRINGACT", int(b[16]));
            p.insert("INT_VOICEYN", Bits(b[17], 6, 1));
            p.insert("INT_DAYVOL", Bits(b[17], 2, 2));
            p.insert("INT_NIGHTVOL", Bits(b[17], 4, 2));
            p.insert("INT_VOICECYCLE", Bits(b[17], 0, 2));
            p.insert("INT_NIGHTSTART", Bits(b[18], 0, 3));
            p.insert("INT_NIGHTEND", Bits(b[18], 3, 3));
        }
    }
    // The columns come from p.keys(), which is QVariantMap's sorted key order, and InsertSql
    // builds the placeholders from the same list, so columns and values stay paired. With an empty
    // p this statement is never executed, because of the test in the body.
    const QString insert = InsertSql(QStringLiteral("SCS_M_INTSTARTUP"), p.keys());
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO = :INT_LCNO"),
                       {{"INT_LCNO", lc}});
        if (!p.isEmpty())
            ExecSqlOrThrow(db, insert, p);
    });
}

// ---------------------------------------------------------------- detectors

TTransferSaveResult SaveLDetector(QSqlDatabase db, int lc, const QByteArray &detector)
{
    if (TooShort(detector, DetectorSize))
        return Refuse(QStringLiteral("detector block too short"));
    // The eight block-derived columns. They are both written from the block and used as the match
    // that carries each old row's TFDT_ID over to a new row.
    static const QStringList attrs = {QStringLiteral("TFDT_NO"),   QStringLiteral("TFDT_TYPE"),
                                      QStringLiteral("TFDT_DIR"),  QStringLiteral("TFDT_POSITION"),
                                      QStringLiteral("TFDT_LANE"), QStringLiteral("TFDT_USE"),
                                      QStringLiteral("TFDT_RING"), QStringLiteral("TFDT_PHASE")};
    // The old rows are read to the end before the delete, because the delete would remove the
    // TFDT_ID values that the final updates put back.
    return Run(db, [&] {
        // The rows as they were, read to the end before anything is deleted.
        struct TOldRow
        {
            QVariantMap Attrs;
            QString Id;
        };
        std::vector<TOldRow> old;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // TFDT_NO < 65 limits the read, and the delete below, to channels 1..64; rows of
            // higher numbers are neither read nor removed.
            if (!q.prepare(QStringLiteral("SELECT %1, TFDT_ID FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = :INT_LCNO "
                                          "AND TFDT_NO < 65")
                               .arg(attrs.join(QStringLiteral(", ")))))
                throw EGridSaveError(StatementError(q));
            q.bindValue(QStringLiteral(":INT_LCNO"), lc);
            ExecOrThrow(q);
            while (q.next()) {
                TOldRow row;
                for (int i = 0; i < attrs.size(); ++i)
                    row.Attrs.insert(attrs[i], q.value(i));
                row.Id = q.value(attrs.size()).toString();
                old.push_back(row);
            }
            // QSqlQuery::next() returning false does not tell the end of the rows from a failure,
            // so the error is checked after the loop.
            if (q.lastError().isValid())
                throw EGridSaveError(q.lastError().text());
        }
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = :INT_LCNO AND TFDT_NO < 65"),
                       {{"INT_LCNO", lc}});
        QStringList cols = {QStringLiteral("INT_LCNO")};
        cols << attrs << QStringLiteral("TFDT_IODIR") << QStringLiteral("TFDT_WGHVOL")
             << QStringLiteral("TFDT_WGHSPD") << QStringLiteral("TFDT_WGHSATURATION") << QStringLiteral("TFDT_REGFLAG");
        const QString insert = InsertSql(QStringLiteral("SCS_M_TFDTOPERATE"), cols);
        // Each of the DetectorChannels entries is DetectorEntrySize bytes long. A zero in its byte
        // 4 (TFDT_USE) marks an unregistered channel, which gets no row.
        for (int n = 1; n <= DetectorChannels; ++n) {
            const quint8 *e = Bytes(detector) + (n - 1) * DetectorEntrySize;
            if (e[4] == 0)
                continue;
            // The block holds only the first seven bytes of each entry, so the direction, weights
            // and registration flag are written with these fixed values.
            ExecSqlOrThrow(db, insert,
                           {{"INT_LCNO", lc}, {"TFDT_NO", n}, {"TFDT_TYPE", int(e[0])}, {"TFDT_DIR", int(e[1])},
                            {"TFDT_POSITION", int(e[2])}, {"TFDT_LANE", int(e[3])}, {"TFDT_USE", int(e[4])},
                            {"TFDT_RING", int(e[5])}, {"TFDT_PHASE", int(e[6])}, {"TFDT_IODIR", 0},
                            {"TFDT_WGHVOL", 100}, {"TFDT_WGHSPD", 100}, {"TFDT_WGHSATURATION", 100},
                            {"TFDT_REGFLAG", 1}});
        }
        // An old TFDT_ID is restored only to a new row whose eight attributes all equal the old
        // row's. A channel whose type, lane or any other attribute changed in the upload therefore
        // comes back without its id, and old rows without an id are skipped.
        QStringList where = {QStringLiteral("INT_LCNO = :INT_LCNO")};
        for (const QString &a : attrs)
            where << QStringLiteral("%1 = :%1").arg(a);
        const QString update = QStringLiteral("UPDATE SCS_M_TFDTOPERATE SET TFDT_ID = :TFDT_ID WHERE %1")
                                   .arg(where.join(QStringLiteral(" AND ")));
        for (const TOldRow &row : old) {
            if (row.Id.isEmpty())
                continue;
            QVariantMap p = row.Attrs;
            p.insert("INT_LCNO", lc);
            p.insert("TFDT_ID", row.Id);
            ExecSqlOrThrow(db, update, p);
        }
    });
}

// ---------------------------------------------------------------- group plans

TTransferSaveResult SaveLWeekPlan(QSqlDatabase db, int saNo, const QByteArray &weekPlan)
{
    // A group number of 0 is refused here too, as well as in WithGroupNow, so a direct call cannot
    // delete or write group 0's rows.
    if (saNo == 0)
        return Refuse(QStringLiteral("controller without a group"));
    if (TooShort(weekPlan, WeekPlanSize))
        return Refuse(QStringLiteral("weekly plan block too short"));
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = :SA_NO"), {{"SA_NO", saNo}});
        // Always seven rows: byte d-1 is the day plan of SA_WEEK d, including zero values.
        for (int d = 1; d <= 7; ++d)
            ExecSqlOrThrow(db,
                           QStringLiteral("INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) "
                                          "VALUES (:SA_NO, :SA_WEEK, :SA_DPLAN)"),
                           {{"SA_NO", saNo}, {"SA_WEEK", d}, {"SA_DPLAN", int(Bytes(weekPlan)[d - 1])}});
    });
}

TTransferSaveResult SaveLHoliDayPlan(QSqlDatabase db, int saNo, const QByteArray &holiday)
{
    if (saNo == 0)
        return Refuse(QStringLiteral("controller without a group"));
    if (TooShort(holiday, HoliDayPlanSize))
        return Refuse(QStringLiteral("holiday block too short"));
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = :SA_NO"), {{"SA_NO", saNo}});
        // Entries are 3 bytes each (month, day, plan). An all-zero entry gets no row, but the
        // others keep their position k as SA_HPLANINDEX, so indices may have gaps.
        for (int k = 1; k <= HolidayEntries; ++k) {
            const quint8 *e = Bytes(holiday) + (k - 1) * 3;
            if (e[0] == 0 && e[1] == 0 && e[2] == 0)
                continue;
            ExecSqlOrThrow(db,
                           QStringLiteral("INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) "
                                          "VALUES (:SA_NO, :SA_HPLANINDEX, :SA_MON, :SA_DAY, :SA_DPLAN)"),
                           {{"SA_NO", saNo}, {"SA_HPLANINDEX", k}, {"SA_MON", int(e[0])}, {"SA_DAY", int(e[1])},
                            {"SA_DPLAN", int(e[2])}});
        }
    });
}

// ---------------------------------------------------------------- VMS

TTransferSaveResult SaveLVMSMsgs(QSqlDatabase db, int lc, const QByteArray &msgs)
{
    if (TooShort(msgs, int(sizeof(TVMSMsgs))))
        return Refuse(QStringLiteral("VMS message block too short"));
    TVMSMsgs m;
    // The block is copied into the fixed-size struct so its fields can be read by name. The length
    // check above guarantees that sizeof(m) bytes exist.
    std::memcpy(&m, msgs.constData(), sizeof(m));
    const QStringList cols = {
        QStringLiteral("INT_LCNO"),       QStringLiteral("MSG_INDEX"),         QStringLiteral("MSG_MESSAGE"),
        QStringLiteral("MSG_DIRECTION"),  QStringLiteral("MSG_TYPE"),          QStringLiteral("MSG_DISPTIME"),
        QStringLiteral("MSG_FONT"),       QStringLiteral("MSG_TEXTCOLOR"),     QStringLiteral("MSG_BACKCOLOR"),
        QStringLiteral("MSG_BLINK"),      QStringLiteral("MSG_FUNCTYPE"),      QStringLiteral("MSG_DISPMODE"),
        QStringLiteral("MSG_APPEARTYPE"), QStringLiteral("MSG_APPEARSPEED"),   QStringLiteral("MSG_DISAPPEARTYPE"),
        QStringLiteral("MSG_DISAPPEARSPEED")};
    const QString insert = InsertSql(QStringLiteral("SCS_M_VMSMESSAGE"), cols);
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_VMSMESSAGE WHERE INT_LCNO = :INT_LCNO"),
                       {{"INT_LCNO", lc}});
        // An entry with FIndex 0 is skipped. For the others MSG_INDEX comes from the entry's own
        // FIndex, not from its position in Items.
        for (const TVMSMsg &e : m.Items) {
            if (e.FIndex == 0)
                continue;
            // The text runs up to the first NUL, or fills the whole field when there is none, and
            // is decoded from CP949.
            const QByteArray raw(e.FMessage, int(sizeof(e.FMessage)));
            const int end = raw.indexOf('\0');
            const QString text = FromCp949(end < 0 ? raw : raw.left(end));
            ExecSqlOrThrow(db, insert,
                           {{"INT_LCNO", lc}, {"MSG_INDEX", int(e.FIndex)}, {"MSG_MESSAGE", text},
                            {"MSG_DIRECTION", int(e.FDirection)}, {"MSG_TYPE", int(e.FType)},
                            {"MSG_DISPTIME", int(e.FDispTime)}, {"MSG_FONT", int(e.FFont)},
                            {"MSG_TEXTCOLOR", int(e.FTextColor)}, {"MSG_BACKCOLOR", int(e.FBgColor)},
                            {"MSG_BLINK", int(e.FBlink)}, {"MSG_FUNCTYPE", int(e.FFuncType)},
                            {"MSG_DISPMODE", int(e.FDispMode)}, {"MSG_APPEARTYPE", int(e.FAppearType)},
                            {"MSG_APPEARSPEED", int(e.FAppearSpeed)}, {"MSG_DISAPPEARTYPE", int(e.FDisappearType)},
                            {"MSG_DISAPPEARSPEED", int(e.FDisappearSpeed)}});
        }
    });
}

TTransferSaveResult SaveLVMSSchds(QSqlDatabase db, int lc, const QByteArray &schds)
{
    if (TooShort(schds, int(sizeof(TVMSSchds))))
        return Refuse(QStringLiteral("VMS schedule block too short"));
    TVMSSchds s;
    std::memcpy(&s, schds.constData(), sizeof(s));
    const QStringList cols = {QStringLiteral("INT_LCNO"),     QStringLiteral("INT_MSGINDEX"),
                              QStringLiteral("INT_MSGMONTH"), QStringLiteral("INT_MSGDAY"),
                              QStringLiteral("INT_MSGWKD"),   QStringLiteral("INT_STARTHOUR"),
                              QStringLiteral("INT_STARTMIN"), QStringLiteral("INT_ENDHOUR"),
                              QStringLiteral("INT_ENDMIN"),   QStringLiteral("INT_BRIGHT"),
                              QStringLiteral("INT_DIRECTION"), QStringLiteral("INT_TYPE")};
    const QString insert = InsertSql(QStringLiteral("SCS_M_VMSSCHEDULE"), cols);
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO = :INT_LCNO"),
                       {{"INT_LCNO", lc}});
        // Unlike the messages, a schedule's INT_MSGINDEX is its position k (1..10) in the block,
        // and entries that IsEmpty reports empty are left out.
        for (int k = 1; k <= 10; ++k) {
            const TVMSSchd &e = s.Items[k - 1];
            if (e.IsEmpty())
                continue;
            ExecSqlOrThrow(db, insert,
                           {{"INT_LCNO", lc}, {"INT_MSGINDEX", k}, {"INT_MSGMONTH", int(e.FMonth)},
                            {"INT_MSGDAY", int(e.FDay)}, {"INT_MSGWKD", int(e.FWkd)},
                            {"INT_STARTHOUR", int(e.FStartHour)}, {"INT_STARTMIN", int(e.FStartMin)},
                            {"INT_ENDHOUR", int(e.FEndHour)}, {"INT_ENDMIN", int(e.FEndMin)},
                            {"INT_BRIGHT", int(e.FBright)}, {"INT_DIRECTION", int(e.FDirection)},
                            {"INT_TYPE", int(e.FType)}});
        }
    });
}

// ---------------------------------------------------------------- countdown timers

static const char *const CarTimerNames[16] = {"NN", "EE", "SS", "WW", "NE", "SE", "SW", "EW",
                                              "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"};

// Builds 33 columns: INT_LCNO, the 16 timer names, then the same names with an L suffix. Only the
// SSL column name is passed through GetMariaDBColumName for the database type, while its
// placeholder stays :SSL so the parameter key used in SaveLCarTimer still binds.
QString CarTimerInsertSql(TDBType dbType)
{
    QStringList cols = {QStringLiteral("INT_LCNO")};
    QStringList params = {QStringLiteral(":INT_LCNO")};
    for (const char *n : CarTimerNames) {
        cols << QString::fromLatin1(n);
        params << ':' + QString::fromLatin1(n);
    }
    for (const char *n : CarTimerNames) {
        const QString name = QString::fromLatin1(n) + 'L';
        cols << (name == QLatin1String("SSL") ? GetMariaDBColumName(dbType, name) : name);
        params << ':' + name;
    }
    return QStringLiteral("INSERT INTO SCS_M_CARTIMER (%1) VALUES (%2)")
        .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

TTransferSaveResult SaveLCarTimer(QSqlDatabase db, TDBType dbType, int lc, const QByteArray &carTimer,
                                  bool gridHasRows)
{
    // With an empty grid nothing is checked or written, and the Skipped result makes ExecuteSave
    // return with no message and no reload.
    if (!gridHasRows) {
        TTransferSaveResult r;
        r.Skipped = true;
        return r;
    }
    if (TooShort(carTimer, int(sizeof(TCarTimer))))
        return Refuse(QStringLiteral("countdown-timer block too short"));
    const quint8 *b = Bytes(carTimer);
    QVariantMap p = {{"INT_LCNO", lc}};
    // Byte i fills column CarTimerNames[i] and byte 16 + i fills the same name with L, e.g. b[0]
    // goes to NN and b[16] to NNL.
    for (int i = 0; i < 16; ++i) {
        p.insert(QString::fromLatin1(CarTimerNames[i]), int(b[i]));
        p.insert(QString::fromLatin1(CarTimerNames[i]) + 'L', int(b[16 + i]));
    }
    const QString insert = CarTimerInsertSql(dbType);
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_CARTIMER WHERE INT_LCNO = :INT_LCNO"), {{"INT_LCNO", lc}});
        ExecSqlOrThrow(db, insert, p);
    });
}

// ---------------------------------------------------------------- spillback

TTransferSaveResult SaveLSpillBacks(QSqlDatabase db, int lc, const QByteArray &spillBacks)
{
    if (TooShort(spillBacks, int(sizeof(TSpillBacks))))
        return Refuse(QStringLiteral("spillback block too short"));
    TSpillBacks s;
    std::memcpy(&s, spillBacks.constData(), sizeof(s));
    // There is no delete or insert here: each entry with a nonzero FDirection updates the existing
    // row whose INT_SPILLBACKINDEX equals that direction, so an entry without a matching row
    // changes nothing.
    return Run(db, [&] {
        for (const TSpillBack &e : s.Items) {
            if (e.FDirection == 0)
                continue;
            // The low nibble is the main ring and phase and the high nibble the sub. A nibble of
            // 10, for example, gives ring 2, phase 2, and a nibble of 5 gives ring 1, phase 5.
            const auto main = RingPhase(e.GetByte1Bits(BitFieldIndex(0, 4)));
            const auto sub = RingPhase(e.GetByte1Bits(BitFieldIndex(4, 4)));
            ExecSqlOrThrow(db,
                           QStringLiteral("UPDATE SCS_M_INTSPILLBACK2 SET MAIN_RING = :MAIN_RING, MAIN_PHASE = "
                                          ":MAIN_PHASE, SUB_RING = :SUB_RING, SUB_PHASE = :SUB_PHASE WHERE "
                                          "INT_LCNO = :INT_LCNO AND INT_SPILLBACKINDEX = :INT_SPILLBACKINDEX"),
                           {{"MAIN_RING", main.first}, {"MAIN_PHASE", main.second}, {"SUB_RING", sub.first},
                            {"SUB_PHASE", sub.second}, {"INT_LCNO", lc},
                            {"INT_SPILLBACKINDEX", int(e.FDirection)}});
        }
    });
}

// ---------------------------------------------------------------- conflict map

TTransferSaveResult SaveLConflictMap(QSqlDatabase db, int lc, const QList<QList<QVariant>> &cells)
{
    // There is no length check: the cells are whatever grid rows were taken. INT_YNO is the
    // 0-based row and INT_XNO the 0-based column, and each cell's value is bound unchanged as
    // INT_CONFLICTYN.
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTCONFLICT WHERE INT_LCNO = :INT_LCNO"),
                       {{"INT_LCNO", lc}});
        for (int y = 0; y < cells.size(); ++y)
            for (int x = 0; x < cells[y].size(); ++x) {
                const QVariant &v = cells[y][x];
                // Empty grid cells arrive as invalid QVariants and get no row, so after the delete
                // only the filled cells exist in SCS_M_INTCONFLICT.
                if (!v.isValid() || v.isNull())
                    continue;
                ExecSqlOrThrow(db,
                               QStringLiteral("INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, INT_XNO, "
                                              "INT_CONFLICTYN) VALUES (:INT_LCNO, :INT_YNO, :INT_XNO, "
                                              ":INT_CONFLICTYN)"),
                               {{"INT_LCNO", lc}, {"INT_YNO", y}, {"INT_XNO", x}, {"INT_CONFLICTYN", v}});
            }
    });
}

// ---------------------------------------------------------------- flash map

TTransferSaveResult SaveLFlashMap(QSqlDatabase db, int lc, TLcTypeEx type, const QByteArray &flashMap)
{
    // Only lct2004 and the two lct2010 kinds have a flash-map layout; any other type is refused
    // before the delete could run.
    const bool is2004 = type == lct2004;
    if (!is2004 && type != lct2010_3L && type != lct2010_4L)
        return Refuse(QStringLiteral("controller type without a flash map"));
    if (TooShort(flashMap, is2004 ? FlashMap2004Size : FlashMap2010Size))
        return Refuse(QStringLiteral("flash map block too short"));
    const quint8 *b = Bytes(flashMap);
    QStringList cols = {QStringLiteral("INT_LCNO")};
    cols << LampColumns(8) << QStringLiteral("INT_VARIABCNTL") << QStringLiteral("INT_FLASHTIME");
    QVariantMap p = {{"INT_LCNO", lc}};
    const QStringList lamps = LampColumns(8);
    // On lct2004, 12 lamp bytes are followed by variable control at byte 12 and flash time at byte
    // 13. On lct2010 there are 16 lamp bytes and flash time at byte 16. Lamp columns past the
    // block's lamps, and variable control on lct2010, are written as NULL.
    const int lampBytes = is2004 ? 12 : 16;
    for (int i = 0; i < 16; ++i)
        p.insert(lamps[i], i < lampBytes ? QVariant(int(b[i])) : QVariant());
    p.insert("INT_VARIABCNTL", is2004 ? QVariant(int(b[12])) : QVariant());
    p.insert("INT_FLASHTIME", int(b[is2004 ? 13 : 16]));
    const QString insert = InsertSql(QStringLiteral("SCS_M_INTFLSMAP"), cols);
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = :INT_LCNO"), {{"INT_LCNO", lc}});
        ExecSqlOrThrow(db, insert, p);
    });
}

// ---------------------------------------------------------------- output map

TTransferSaveResult SaveLInOutPed(QSqlDatabase db, int lc, const QByteArray &inOutPed)
{
    if (TooShort(inOutPed, int(sizeof(InOutPed))))
        return Refuse(QStringLiteral("output map block too short"));
    InOutPed m;
    std::memcpy(&m, inOutPed.constData(), sizeof(m));
    const QStringList cols = {
        QStringLiteral("INT_LCNO"),      QStringLiteral("INT_OUTDIR"),    QStringLiteral("INT_VEHYN"),
        QStringLiteral("INT_PEDBIKEYN"), QStringLiteral("INT_PEDYN"),     QStringLiteral("INT_INSTALLYN"),
        QStringLiteral("INT_GOLSU"),     QStringLiteral("INT_GOSORT"),    QStringLiteral("INT_LEFTYN"),
        QStringLiteral("INT_LEFTSORT"),  QStringLiteral("INT_PEDLSU"),    QStringLiteral("INT_PEDSORT"),
        QStringLiteral("INT_BIKELSU"),   QStringLiteral("INT_BIKESORT"),  QStringLiteral("INT_RIGHTLSU"),
        QStringLiteral("INT_RIGHTSORT"), QStringLiteral("INT_BUSLSU"),    QStringLiteral("INT_BUSSORT"),
        QStringLiteral("INT_GENPHASE"),  QStringLiteral("INT_SPCPHASE"),  QStringLiteral("INT_PEDSOLID"),
        QStringLiteral("INT_PEDFLASH"),  QStringLiteral("INT_GENRING"),   QStringLiteral("INT_SPCRING"),
        QStringLiteral("INT_PEDEXT")};
    const QString insert = InsertSql(QStringLiteral("SCS_M_INTOUTPED"), cols);
    // Zero-padded names: INT_LSU01LAMP through INT_LSU16LAMP, which are also the keys used for the
    // lamp types below.
    QStringList lsuCols = {QStringLiteral("INT_LCNO")};
    for (int n = 1; n <= 16; ++n)
        lsuCols << QStringLiteral("INT_LSU%1LAMP").arg(n, 2, 10, QLatin1Char('0'));
    const QString lsuInsert = InsertSql(QStringLiteral("SCS_M_INTLSU"), lsuCols);
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = :INT_LCNO"), {{"INT_LCNO", lc}});
        static const char *pairs[][2] = {{"INT_GOLSU", "INT_GOSORT"},     {"INT_LEFTYN", "INT_LEFTSORT"},
                                         {"INT_PEDLSU", "INT_PEDSORT"},   {"INT_BIKELSU", "INT_BIKESORT"},
                                         {"INT_RIGHTLSU", "INT_RIGHTSORT"}, {"INT_BUSLSU", "INT_BUSSORT"}};
        for (int k = 1; k <= 10; ++k) {
            // Each direction is 11 bytes: flags in byte 0, six packed outputs in bytes 1..6, the
            // two phase nibbles in byte 7, pedestrian solid and flash times in bytes 8 and 9, and
            // the two ring nibbles in byte 10.
            const quint8 *e = m.InOutPed_Dir[k - 1].Bytes;
            // A direction the controller holds empty (no direction index, no
            // outputs, no pedestrian extension) had no centre row: writing one would
            // give it an index that the controller never had.
            if (AllZeroBytes(e, 11) && m.PedExtOf(k) == 0)
                continue;
            QVariantMap p = {{"INT_LCNO", lc},
                             {"INT_OUTDIR", k},
                             {"INT_VEHYN", Bits(e[0], 0, 1)},
                             {"INT_PEDBIKEYN", Bits(e[0], 1, 1)},
                             {"INT_PEDYN", Bits(e[0], 2, 1)},
                             {"INT_INSTALLYN", Bits(e[0], 3, 2)},
                             {"INT_GENPHASE", Bits(e[7], 0, 4)},
                             {"INT_SPCPHASE", Bits(e[7], 4, 4)},
                             {"INT_PEDSOLID", int(e[8])},
                             {"INT_PEDFLASH", int(e[9])},
                             {"INT_GENRING", Bits(e[10], 0, 4)},
                             {"INT_SPCRING", Bits(e[10], 4, 4)},
                             {"INT_PEDEXT", int(m.PedExtOf(k))}};
            // The six outputs of bytes 1..6 follow the order of pairs. Each byte is unpacked into
            // a lamp number (high nibble + 1) and a sort (low nibble), and a zero byte gives 0 and
            // 0.
            for (int i = 0; i < 6; ++i) {
                const auto v = Unpacked(e[1 + i]);
                p.insert(QString::fromLatin1(pairs[i][0]), v.first);
                p.insert(QString::fromLatin1(pairs[i][1]), v.second);
            }
            ExecSqlOrThrow(db, insert, p);
        }
        // The lamp types are replaced as one row of 16 columns, written even when every direction
        // above was skipped.
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTLSU WHERE INT_LCNO = :INT_LCNO"), {{"INT_LCNO", lc}});
        QVariantMap p = {{"INT_LCNO", lc}};
        for (int n = 1; n <= 16; ++n)
            p.insert(lsuCols[n], m.LsuLampType(n));
        ExecSqlOrThrow(db, lsuInsert, p);
    });
}

// ---------------------------------------------------------------- reservation plans

TTransferSaveResult SaveLFunctionTable(QSqlDatabase db, int lc, const QByteArray &functionTable)
{
    if (TooShort(functionTable, int(sizeof(FunctionTables))))
        return Refuse(QStringLiteral("reservation block too short"));
    FunctionTables t;
    std::memcpy(&t, functionTable.constData(), sizeof(t));
    const QStringList cols = {QStringLiteral("INT_LCNO"),          QStringLiteral("INT_FPLANINDEX"),
                              QStringLiteral("INT_RSRVMONTH"),     QStringLiteral("INT_RSRVDAY"),
                              QStringLiteral("INT_RSRVWKD"),       QStringLiteral("INT_CNTLSTARTHOUR"),
                              QStringLiteral("INT_CNTLSTARTMIN"),  QStringLiteral("INT_CNTLENDHOUR"),
                              QStringLiteral("INT_CNTLENDMIN"),    QStringLiteral("INT_CNTLTYPE"),
                              QStringLiteral("INT_CNTLSPCNO")};
    const QString insert = InsertSql(QStringLiteral("SCS_M_INTFPLAN"), cols);
    return Run(db, [&] {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTFPLAN WHERE INT_LCNO = :INT_LCNO"), {{"INT_LCNO", lc}});
        // Position k (1..FunctionTableCount) becomes INT_FPLANINDEX, and an empty entry leaves a
        // gap in the indices.
        for (int k = 1; k <= FunctionTableCount; ++k) {
            const FunctionTable &e = t.Items[k - 1];
            if (e.IsEmpty())
                continue;
            // The low nibble of the control byte is the control type. The high nibble is kept as
            // the special-plan number only for type 4, and is 0 for every other type.
            const int cntlType = e.GetCntlBits(BitFieldIndex(0, 4));
            ExecSqlOrThrow(db, insert,
                           {{"INT_LCNO", lc}, {"INT_FPLANINDEX", k}, {"INT_RSRVMONTH", int(e.mm)},
                            {"INT_RSRVDAY", int(e.dd)}, {"INT_RSRVWKD", int(e.week)},
                            {"INT_CNTLSTARTHOUR", int(e.s_hh)}, {"INT_CNTLSTARTMIN", int(e.s_mi)},
                            {"INT_CNTLENDHOUR", int(e.e_hh)}, {"INT_CNTLENDMIN", int(e.e_mi)},
                            {"INT_CNTLTYPE", cntlType},
                            {"INT_CNTLSPCNO", cntlType == 4 ? e.GetCntlBits(BitFieldIndex(4, 4)) : 0}});
        }
    });
}

// ---------------------------------------------------------------- day plans

int CyclePlanIndexOf(int timePlan)
{
    // Maps a time plan to its cycle index: 1 gives 1, then groups of three from 2, so 2..4 give 2,
    // 9 gives (9 - 2) / 3 + 2 = 4, and 14..16 give 6. Anything outside 1..16 gives 0, which
    // SaveLDayPlans treats as invalid.
    if (timePlan == 1)
        return 1;
    if (timePlan < 2 || timePlan > 16)
        return 0;
    return (timePlan - 2) / 3 + 2;
}

// Each table's statement gets its key columns first and then the columns set from the step.
// SCS_M_SADPLAN passes SA_TODAUTO as a third, insert-only list. An unknown table gives an empty
// string.
QString DayPlanUpsertSql(TDBType dbType, const QString &table)
{
    if (table == QLatin1String("SCS_M_SAAPLAN"))
        return UpsertSql(dbType, table, {"SA_NO", "SA_APLAN", "SA_APLANINDEX"},
                         {"SA_CYCLELENGTH", "SA_IORATIO", "SA_ACTIVE"});
    if (table == QLatin1String("SCS_M_SADPLAN"))
        return UpsertSqlInsertOnly(dbType, table, {"SA_NO", "SA_DPLAN", "SA_DPLANINDEX"},
                                   {"SA_STARTHOUR", "SA_STARTMIN", "SA_CYCLE", "SA_OFFSET", "SA_SPLIT"},
                                   {"SA_TODAUTO"});
    if (table == QLatin1String("SCS_M_INTTPLAN")) {
        QStringList values;
        for (const char *ring : {"A", "B"})
            for (int n = 1; n <= 8; ++n)
                values << QStringLiteral("INT_%1SPLIT%2").arg(QLatin1String(ring)).arg(n);
        values << QStringLiteral("INT_OFFSET");
        return UpsertSql(dbType, table, {"INT_TPLAN", "INT_TPLANINDEX", "INT_LCNO"}, values);
    }
    return {};
}

TTransferSaveResult SaveLDayPlans(QSqlDatabase db, TDBType dbType, int lc, int saNo, const QByteArray &dayPlan,
                                  const QList<int> &plans, const TDayPlanPattern &pattern, bool keepExisting)
{
    if (saNo == 0)
        return Refuse(QStringLiteral("controller without a group"));
    if (TooShort(dayPlan, DayPlanSize))
        return Refuse(QStringLiteral("day plan block too short"));
    // The pattern is a std::function, and an empty one would throw when called, so it is refused
    // before use.
    if (!pattern)
        return Refuse(QStringLiteral("no pattern"));
    // Every plan and every pattern value is checked before the transaction starts, so a bad value
    // refuses the whole save instead of ending it part-way. A value of -1 means that row of the
    // plan is not saved.
    for (int s : plans) {
        if (s < 1 || s > DayPlanCount)
            return Refuse(QStringLiteral("day plan %1 outside 1..10").arg(s));
        for (int r = 0; r < 16; ++r) {
            const int v = pattern(r, s);
            if (v != -1 && CyclePlanIndexOf(v) == 0)
                return Refuse(QStringLiteral("time plan %1 outside 1..16").arg(v));
        }
    }
    const QString aplan = DayPlanUpsertSql(dbType, QStringLiteral("SCS_M_SAAPLAN"));
    const QString dplan = DayPlanUpsertSql(dbType, QStringLiteral("SCS_M_SADPLAN"));
    const QString tplan = DayPlanUpsertSql(dbType, QStringLiteral("SCS_M_INTTPLAN"));
    return Run(db, [&] {
        for (int s : plans) {
            // The rows to save are the pattern rows of this plan other than -1.
            QList<int> rows;
            for (int r = 0; r < 16; ++r)
                if (pattern(r, s) != -1)
                    rows << r;
            if (rows.isEmpty())
                continue; // a plan without a pattern keeps its rows
            // Without keepExisting, the plan's rows in all three tables are deleted first, so rows
            // the pattern no longer covers disappear. With keepExisting, the upserts overwrite
            // only rows with the same keys.
            if (!keepExisting) {
                ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = :INT_LCNO AND "
                                                  "INT_TPLAN = :INT_TPLAN"),
                               {{"INT_LCNO", lc}, {"INT_TPLAN", s}});
                ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = :SA_NO AND "
                                                  "SA_APLAN = :SA_APLAN"),
                               {{"SA_NO", saNo}, {"SA_APLAN", s}});
                ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = :SA_NO AND "
                                                  "SA_DPLAN = :SA_DPLAN"),
                               {{"SA_NO", saNo}, {"SA_DPLAN", s}});
            }
            for (int r : rows) {
                const int v = pattern(r, s);
                // Steps are 1-based within a plan, so pattern row r reads step r + 1 of plan s in
                // the day-plan block.
                const quint8 *step = Bytes(dayPlan) + DayPlanEntryOffset(s, r + 1);
                if (IsEmptyDayPlanSlot(step))
                    continue; // an empty step writes nothing
                const int c = CyclePlanIndexOf(v);
                // For example, pattern value 9 in row 0 of plan 3 gives cycle index 4.
                // SCS_M_SAAPLAN row (saNo, 3, 4) gets cycle length step[2]; SCS_M_SADPLAN row
                // (saNo, 3, 1) gets start step[0]:step[1], cycle 4 and offset and split 9. Rows
                // sharing a cycle index upsert the same SCS_M_SAAPLAN row, and the last one
                // written wins.
                ExecSqlOrThrow(db, aplan,
                               {{"SA_NO", saNo}, {"SA_APLAN", s}, {"SA_APLANINDEX", c},
                                {"SA_CYCLELENGTH", int(step[2])}, {"SA_IORATIO", 0}, {"SA_ACTIVE", 1}});
                ExecSqlOrThrow(db, dplan,
                               {{"SA_NO", saNo}, {"SA_DPLAN", s}, {"SA_DPLANINDEX", r + 1},
                                {"SA_STARTHOUR", int(step[0])}, {"SA_STARTMIN", int(step[1])}, {"SA_CYCLE", c},
                                {"SA_OFFSET", v}, {"SA_SPLIT", v}, {"SA_TODAUTO", 0}});
                // The SCS_M_INTTPLAN row is keyed by the time-plan value itself. Its offset is
                // step[3], and its A and B ring splits come from the interleaved bytes 4..19: A1
                // from 4, B1 from 5, up to A8 from 18 and B8 from 19.
                QVariantMap p = {{"INT_TPLAN", s}, {"INT_TPLANINDEX", v}, {"INT_LCNO", lc},
                                 {"INT_OFFSET", int(step[3])}};
                for (int n = 1; n <= 8; ++n) {
                    p.insert(QStringLiteral("INT_ASPLIT%1").arg(n), int(step[4 + 2 * (n - 1)]));
                    p.insert(QStringLiteral("INT_BSPLIT%1").arg(n), int(step[5 + 2 * (n - 1)]));
                }
                ExecSqlOrThrow(db, tplan, p);
            }
        }
    });
}

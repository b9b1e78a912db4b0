// The DB saves of uploaded controller data against the fixture MariaDB: which
// rows each save writes, which it leaves alone, and that a failure keeps the
// stored rows. Expected rows are written by hand from the column mappings.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cstring>

#include "TestDbAdmin.h"
#include "TransferTestSupport.h"
#include "transfer/TransferReaders.h"
#include "transfer/TransferSaves.h"
#include "transfer/UPDNUnit.h"

using namespace TransferFixture;

namespace {

constexpr int Lc = 951;    // an intersection of these tests alone
constexpr int OtherLc = 952;
constexpr int Sa = 95;     // its group

// The rows of a query as text, one row a line, values joined with spaces (NULL as "-").
QStringList Rows(QSqlDatabase db, const QString &sql)
{
    // Reads through the same connection the saves use, so each check sees what the save under test
    // left in the tables.
    QSqlQuery q(db);
    // A failed query yields the single line "<error>", which no expected list holds, so the
    // comparison fails and the warning names the SQL.
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return {QStringLiteral("<error>")};
    }
    QStringList out;
    while (q.next()) {
        QStringList v;
        // The column count comes from each row's record; NULL becomes "-" so a NULL stays distinct
        // from 0, e.g. a row (5, NULL, 0) reads "5 - 0".
        for (int i = 0; i < q.record().count(); ++i)
            v << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
        out << v.join(' ');
    }
    return out;
}

bool Exec(QSqlDatabase db, const QString &sql)
{
    // A set-up beyond the console's rights runs as the administrative account.
    return TestDb::exec(db, sql);
}

// A day-plan pattern from (row, plan) -> value entries.
TDayPlanPattern Pattern(const QMap<QPair<int, int>, int> &cells)
{
    // The map is captured by value, so the pattern outlives its argument; a (row, plan) not listed
    // answers -1, e.g. Pattern({{{0, 1}, 2}}) gives 2 for row 0 of plan 1 and -1 for row 1.
    return [cells](int row, int plan) { return cells.value({row, plan}, -1); };
}

} // namespace

// The slots share one connection to one database; most slots first delete and seed the rows of
// intersection 951, 952 or group 95 (or 0) that they check, so rows from earlier slots do not
// reach their expectations.
class TransferSavesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signalMapRewritesOnlyTheChosenPlanClass();
    void signalMapFailureKeepsTheOldRows();
    void detectorsKeepIdentifiersOfUnchangedChannels();
    void flashMap_data();
    void flashMap();
    void carTimer();
    void groupSavesRefusedWithoutGroup_data();
    void groupSavesRefusedWithoutGroup();
    void weeklyAndHolidayPlans();
    void outputMapUnpacksPairs();
    void spillbackUpdatesExistingRowsOnly();
    void reservationPlans();
    void conflictMapSkipsEmptyCells();
    void startUpCode2010();
    void dayPlansSelectedPlansAndPattern();
    void dayPlansKeepTicked();
    void dayPlansRefusals();
    void dayPlanUpsertTexts_data();
    void dayPlanUpsertTexts();
    void cyclePlanIndex();
    void roundTripThroughTheReaders_data();
    void roundTripThroughTheReaders();

private:
    // Opened once in initTestCase and used by every slot, by the saves and by the readers.
    QSqlDatabase m_db;
};

void TransferSavesTest::initTestCase()
{
    // A failed QVERIFY in initTestCase stops the whole run, so no slot runs against a database
    // that could not be created or opened.
    QVERIFY(Create(QStringLiteral("transfer_saves")));
    m_db = TestDb::open(QStringLiteral("transfer_saves"));
    QVERIFY(m_db.isOpen());
}

void TransferSavesTest::signalMapRewritesOnlyTheChosenPlanClass()
{
    // Seeds plan classes 2 and 3 of 951 and class 3 of 952, so the checks below can tell a rewrite
    // of class 3 alone from a wider delete.
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO IN (951, 952)"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_EOP) "
                       "VALUES (951, 2, 1, 1, 77, 1), (951, 3, 1, 1, 88, 1), (951, 3, 2, 33, 99, 0), "
                       "(952, 3, 1, 1, 66, 1)"));
    // "시차제#2" of a 2010 controller is plan class 3; ring B step 5 holds 1..19.
    QByteArray map(SignalMap2010Size, 0);
    // Plan class 3, ring B, step 5: 2 * 1216 + 608 + 4 * 19 = 2432 + 608 + 76 = 3116; the 19 bytes
    // there land in VEH1..PED8, MINSPLIT, MAXSPLIT and EOP in that order.
    const int at = 2 * 1216 + 608 + 4 * 19;
    for (int i = 0; i < 19; ++i)
        map[at + i] = char(i + 1);
    // The last argument picks plan class 3; only that class of intersection 951 may change.
    const TTransferSaveResult r = SaveLSignalMap(m_db, Lc, lct2010_3L, map, 3);
    QVERIFY2(r.Ok, qPrintable(r.Error));

    // Two rings of 32 steps give 64 rows, steps 1 to 32, and SUM(INT_RING) = 32 * 1 + 32 * 2 = 96;
    // the seeded ring 2 step 33 row is gone, so the class is emptied before it is written.
    QCOMPARE(Rows(m_db, "SELECT COUNT(*), MIN(INT_STEPNO), MAX(INT_STEPNO), SUM(INT_RING) FROM SCS_M_INTSIGMAP "
                        "WHERE INT_LCNO = 951 AND INT_PLANCLSS = 3"),
             QStringList{"64 1 32 96"});
    QCOMPARE(Rows(m_db, "SELECT INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, INT_VEH3, INT_PED3, INT_VEH4, INT_PED4, "
                        "INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, INT_PED7, INT_VEH8, INT_PED8, "
                        "INT_MINSPLIT, INT_MAXSPLIT, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 951 AND "
                        "INT_PLANCLSS = 3 AND INT_RING = 2 AND INT_STEPNO = 5"),
             QStringList{"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"});
    // an all-zero step is written all the same
    QCOMPARE(Rows(m_db, "SELECT INT_VEH1, INT_PED8, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 951 AND "
                        "INT_PLANCLSS = 3 AND INT_RING = 1 AND INT_STEPNO = 1"),
             QStringList{"0 0 0"});
    // other plan classes and intersections stay
    QCOMPARE(Rows(m_db, "SELECT INT_LCNO, INT_PLANCLSS, INT_VEH1 FROM SCS_M_INTSIGMAP WHERE "
                        "(INT_LCNO = 951 AND INT_PLANCLSS <> 3) OR INT_LCNO = 952 ORDER BY INT_LCNO"),
             (QStringList{"951 2 77", "952 3 66"}));

    // a plan class the controller type has not is refused
    const TTransferSaveResult bad = SaveLSignalMap(m_db, Lc, lct2004, QByteArray(SignalMap2004Size, 0), 3);
    // Refused is set apart from Ok so a caller can tell a rejected request from a database error.
    QVERIFY(!bad.Ok);
    QVERIFY(bad.Refused);
}

void TransferSavesTest::signalMapFailureKeepsTheOldRows()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 951"));
    // Two class 1 rows whose values must survive the failing save.
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1) "
                       "VALUES (951, 1, 1, 1, 11), (951, 1, 2, 7, 12)"));
    // the 52nd insert (ring B, step 20) fails
    QVERIFY(Exec(m_db, "DROP TRIGGER IF EXISTS sigmap_fail"));
    // The trigger rejects ring 2 step 20; after the 32 steps of ring 1 that is insert 32 + 20 =
    // 52.
    QVERIFY(Exec(m_db, "CREATE TRIGGER sigmap_fail BEFORE INSERT ON SCS_M_INTSIGMAP FOR EACH ROW "
                       "BEGIN IF NEW.INT_LCNO = 951 AND NEW.INT_RING = 2 AND NEW.INT_STEPNO = 20 THEN "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'step refused'; END IF; END"));
    // Every byte is 5, so each step row carries data and the save does not stop before the failing
    // insert.
    const TTransferSaveResult r = SaveLSignalMap(m_db, Lc, lct2004, QByteArray(SignalMap2004Size, 5), 1);
    // Dropped before any check, so a failing QVERIFY cannot leave the trigger on the shared table
    // for later slots.
    QVERIFY(Exec(m_db, "DROP TRIGGER sigmap_fail"));
    QVERIFY(!r.Ok);
    // A database failure is not a refusal, and the server's message text is passed on in Error.
    QVERIFY(!r.Refused);
    QVERIFY2(r.Error.contains("step refused"), qPrintable(r.Error));
    // The old rows keep their values, so the delete of class 1 and its inserts act as one unit:
    // the failed insert leaves nothing half written.
    QCOMPARE(Rows(m_db, "SELECT INT_RING, INT_STEPNO, INT_VEH1 FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 951 "
                        "ORDER BY INT_RING"),
             (QStringList{"1 1 11", "2 7 12"}));
}

void TransferSavesTest::detectorsKeepIdentifiersOfUnchangedChannels()
{
    // Channels 65 and 70 lie beyond the 64 channels of the block; channel 70's NULL id shows such
    // rows come back untouched.
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 951"));
    // columns: channel, type, dir, position, lane, use, ring, phase, id
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_TYPE, TFDT_DIR, TFDT_POSITION, "
                       "TFDT_LANE, TFDT_USE, TFDT_RING, TFDT_PHASE, TFDT_ID, TFDT_WGHVOL) VALUES "
                       "(951, 5, 2, 3, 40, 1, 1, 1, 2, 'D05', 50), "
                       "(951, 6, 2, 3, 40, 1, 1, 1, 2, 'D06', 50), "
                       "(951, 7, 1, 1, 1, 1, 1, 1, 1, 'D07', 50), "
                       "(951, 65, 4, 4, 4, 4, 4, 4, 4, 'D65', 50), "
                       "(951, 70, 4, 4, 4, 4, 4, 4, 4, NULL, 50)"));
    // Seven bytes per channel, channel n at (n - 1) * 7: channel 5 at 28, channel 6 at 35, channel
    // 64 at 441; 0x28 = 40 and 0x78 = 120 become the positions in the expected rows.
    QByteArray det(DetectorSize, 0);
    // channel 5 as it was; channel 6 on lane 2; channel 7 unused; channel 64 new
    det.replace(4 * 7, 7, QByteArray::fromHex("02032801010102"));
    // Differs from channel 5's bytes only in the lane, which is enough to lose the stored id D06.
    det.replace(5 * 7, 7, QByteArray::fromHex("02032802010102"));
    det.replace(63 * 7, 7, QByteArray::fromHex("05087803070208"));
    const TTransferSaveResult r = SaveLDetector(m_db, Lc, det);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    // Written channels get IODIR 0, weights 100 and REGFLAG 1; only channel 5, equal to its old
    // row, keeps D05; channel 7, all zero, has no row; channels 65 and 70 keep weight 50 and their
    // NULLs.
    QCOMPARE(Rows(m_db, "SELECT TFDT_NO, TFDT_TYPE, TFDT_DIR, TFDT_POSITION, TFDT_LANE, TFDT_USE, TFDT_RING, "
                        "TFDT_PHASE, TFDT_IODIR, TFDT_WGHVOL, TFDT_WGHSPD, TFDT_WGHSATURATION, TFDT_REGFLAG, TFDT_ID "
                        "FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 951 ORDER BY TFDT_NO"),
             (QStringList{"5 2 3 40 1 1 1 2 0 100 100 100 1 D05", "6 2 3 40 2 1 1 2 0 100 100 100 1 -",
                          "64 5 8 120 3 7 2 8 0 100 100 100 1 -", "65 4 4 4 4 4 4 4 - 50 - - - D65",
                          "70 4 4 4 4 4 4 4 - 50 - - - -"}));
}

void TransferSavesTest::flashMap_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("row");
    // Fourteen bytes for 2004: twelve lamp values, then variable control 13 and flash time 14; the
    // seeded 9s in VEH7 and PED8 turn NULL, so the row is replaced, not updated.
    QTest::newRow("2004: lamps 7-8 NULL, variable control kept")
        << int(lct2004) << QByteArray::fromHex("0102030405060708090a0b0c0d0e")
        << "1 2 3 4 5 6 7 8 9 10 11 12 - - - - 13 14";
    // Seventeen bytes for 2010: sixteen lamps and flash time 17, while variable control reads NULL
    // even though it was seeded as 9.
    QTest::newRow("2010: 16 lamps, no variable control")
        << int(lct2010_4L) << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f1011")
        << "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 - 17";
}

void TransferSavesTest::flashMap()
{
    QFETCH(int, type);
    QFETCH(QByteArray, block);
    QFETCH(QString, row);
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 951"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, INT_VEH7, INT_PED8, INT_VARIABCNTL) VALUES (951, 9, 9, 9)"));
    // QTest data holds the type as int, so it is cast back to TLcTypeEx here.
    const TTransferSaveResult r = SaveLFlashMap(m_db, Lc, TLcTypeEx(type), block);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(Rows(m_db, "SELECT INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, INT_VEH3, INT_PED3, INT_VEH4, INT_PED4, "
                        "INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, INT_PED7, INT_VEH8, INT_PED8, "
                        "INT_VARIABCNTL, INT_FLASHTIME FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 951"),
             QStringList{row});
}

void TransferSavesTest::carTimer()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_CARTIMER WHERE INT_LCNO = 951"));
    // SSL is a reserved word in MariaDB, hence the backquotes in hand-written SQL as well.
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_CARTIMER (INT_LCNO, NN, `SSL`) VALUES (951, 7, 7)"));
    // Bytes 1 to 32, so each stored value names the byte it came from.
    QByteArray block(32, 0);
    for (int i = 0; i < 32; ++i)
        block[i] = char(i + 1);

    // an empty controller-side grid: nothing, not even the delete
    const TTransferSaveResult none = SaveLCarTimer(m_db, dtMariaDB, Lc, block, false);
    // With the last flag false the save reports Ok and Skipped, and the seeded row "7 7 -" is
    // still there, so not even the delete ran.
    QVERIFY(none.Ok);
    QVERIFY(none.Skipped);
    QCOMPARE(Rows(m_db, "SELECT NN, `SSL`, EE FROM SCS_M_CARTIMER WHERE INT_LCNO = 951"), QStringList{"7 7 -"});

    // With the flag true the bytes fill the columns in order: NN..EW from 1..8, R1..R8 from 9..16,
    // NNL..EWL from 17..24, R1L..R8L from 25..32; `SSL` gets byte 19.
    const TTransferSaveResult r = SaveLCarTimer(m_db, dtMariaDB, Lc, block, true);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(Rows(m_db, "SELECT NN, EE, SS, WW, NE, SE, SW, EW, R1, R8, NNL, EEL, `SSL`, WWL, EWL, R1L, R8L "
                        "FROM SCS_M_CARTIMER WHERE INT_LCNO = 951"),
             QStringList{"1 2 3 4 5 6 7 8 9 16 17 18 19 20 24 25 32"});

    // the column SSL is quoted for MariaDB only; the parameter keeps its name
    const QString maria = CarTimerInsertSql(dtMariaDB);
    const QString oracle = CarTimerInsertSql(dtOracle);
    // Only the column name is quoted; the placeholder stays :SSL because bind names are not
    // identifiers.
    QVERIFY(maria.contains("EEL, `SSL`, WWL"));
    QVERIFY(maria.contains(":EEL, :SSL, :WWL"));
    QVERIFY(oracle.contains("EEL, SSL, WWL"));
    QVERIFY(!oracle.contains('`'));
}

void TransferSavesTest::groupSavesRefusedWithoutGroup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("weekly") << "week";
    QTest::newRow("holiday") << "holiday";
    QTest::newRow("day plan") << "dayplan";
}

void TransferSavesTest::groupSavesRefusedWithoutGroup()
{
    QFETCH(QString, kind);
    // One group 0 row in each of the three tables, so a refused save that touched any of them
    // would change the counts or SA_CYCLE.
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 0"));
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 0"));
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 0"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_SAWPLAN VALUES (0, 1, 3)"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_SAHPLAN VALUES (0, 1, 1, 1, 3)"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_CYCLE) VALUES (0, 1, 1, 3)"));
    TTransferSaveResult r;
    // All bytes 1, so the day-plan save has a non-empty step to write if it did not refuse.
    QByteArray plans(DayPlanSize, 1);
    if (kind == "week")
        r = SaveLWeekPlan(m_db, 0, QByteArray(7, 2));
    else if (kind == "holiday")
        r = SaveLHoliDayPlan(m_db, 0, QByteArray(90, 2));
    else
        r = SaveLDayPlans(m_db, dtMariaDB, Lc, 0, plans, {1}, Pattern({{{0, 1}, 2}}), false);
    // Each kind is refused for group 0 rather than failing in the database.
    QVERIFY(!r.Ok);
    QVERIFY(r.Refused);
    // Counts 1 and 1 and SA_CYCLE still 3: nothing was written.
    QCOMPARE(Rows(m_db, "SELECT (SELECT COUNT(*) FROM SCS_M_SAWPLAN WHERE SA_NO = 0), "
                        "(SELECT COUNT(*) FROM SCS_M_SAHPLAN WHERE SA_NO = 0), "
                        "(SELECT SA_CYCLE FROM SCS_M_SADPLAN WHERE SA_NO = 0)"),
             QStringList{"1 1 3"});
}

void TransferSavesTest::weeklyAndHolidayPlans()
{
    // One byte per weekday 1 to 7: 02 01 00 00 00 00 03 give day plans 2, 1, 0, 0, 0, 0, 3, and
    // the zero days still get rows.
    QVERIFY(SaveLWeekPlan(m_db, Sa, QByteArray::fromHex("02010000000003")).Ok);
    QCOMPARE(Rows(m_db, "SELECT SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN WHERE SA_NO = 95 ORDER BY SA_WEEK"),
             (QStringList{"1 2", "2 1", "3 0", "4 0", "5 0", "6 0", "7 3"}));
    // Holiday index 12 is not in the block below; it must be gone afterwards, so the group's
    // holiday rows are replaced as a whole.
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_SAHPLAN VALUES (95, 12, 5, 5, 1)"));
    // Three bytes per entry (month, day, day plan), entry n at (n - 1) * 3: offset 87 is entry 30,
    // 0x0c 0x19 0x05 giving 12/25 plan 5, and offset 30 is entry 11.
    QByteArray hol(HoliDayPlanSize, 0);
    hol.replace(0, 3, QByteArray::fromHex("010104"));
    hol.replace(87, 3, QByteArray::fromHex("0c1905"));
    hol.replace(30, 3, QByteArray::fromHex("000002")); // entry 11: only the day plan set
    QVERIFY(SaveLHoliDayPlan(m_db, Sa, hol).Ok);
    // All-zero entries give no row, while entry 11 with month and day 0 but day plan 2 does.
    QCOMPARE(Rows(m_db, "SELECT SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN FROM SCS_M_SAHPLAN WHERE SA_NO = 95 "
                        "ORDER BY SA_HPLANINDEX"),
             (QStringList{"1 1 1 4", "11 0 0 2", "30 12 25 5"}));
}

void TransferSavesTest::outputMapUnpacksPairs()
{
    // Value-initialised, so every direction other than the first stays zero unless set below.
    InOutPed m{};
    // direction 1: vehicle, pedestrian, installed 2; go LSU 2 sort 1; left (LSU 1, sort 0)
    // packs to 0 and so comes back 0/0; bus LSU 16 sort 15; phases 3/4; solid 20, flash 10;
    // rings 1/2
    const quint8 dir1[11] = {0x15, 0x11, 0x00, 0, 0, 0, 0xFF, 0x43, 20, 10, 0x21};
    // Eleven bytes per direction.
    std::memcpy(m.InOutPed_Dir[0].Bytes, dir1, 11);
    m.LSU_Dir[0] = 0x01; // LSU 9 four-lamp
    m.LSU_Dir[1] = 0x80; // LSU 8 four-lamp
    // 0x52 splits into 5 for direction 1 and 2 for direction 2, as the expected INT_PEDEXT values
    // show.
    m.PedExt[0] = 0x52;  // directions 1 and 2
    // The block is the raw bytes of the struct, so its size is sizeof(InOutPed).
    QByteArray block(reinterpret_cast<const char *>(&m), sizeof(m));
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 951"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR) VALUES (951, 11)"));
    const TTransferSaveResult r = SaveLInOutPed(m_db, Lc, block);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    // Direction 2 gets a row only for its PedExt value 2; all its other columns read 0.
    QCOMPARE(Rows(m_db, "SELECT INT_OUTDIR, INT_VEHYN, INT_PEDBIKEYN, INT_PEDYN, INT_INSTALLYN, INT_GOLSU, "
                        "INT_GOSORT, INT_LEFTYN, INT_LEFTSORT, INT_BUSLSU, INT_BUSSORT, INT_GENPHASE, INT_SPCPHASE, "
                        "INT_PEDSOLID, INT_PEDFLASH, INT_GENRING, INT_SPCRING, INT_PEDEXT FROM SCS_M_INTOUTPED "
                        "WHERE INT_LCNO = 951 AND INT_OUTDIR IN (1, 2)"),
             (QStringList{"1 1 0 1 2 2 1 0 0 16 15 3 4 20 10 1 2 5", "2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2"}));
    // directions 3 to 10 are empty in the block: no rows for them, and the old
    // row of direction 11 is gone
    QCOMPARE(Rows(m_db, "SELECT COUNT(*), MAX(INT_OUTDIR) FROM SCS_M_INTOUTPED WHERE INT_LCNO = 951"),
             QStringList{"2 2"});
    // LSU_Dir[0] bit 0 sets LSU 9 and LSU_Dir[1] bit 7 sets LSU 8; every other lamp column reads
    // 0.
    QCOMPARE(Rows(m_db, "SELECT INT_LSU01LAMP, INT_LSU07LAMP, INT_LSU08LAMP, INT_LSU09LAMP, INT_LSU10LAMP, "
                        "INT_LSU16LAMP FROM SCS_M_INTLSU WHERE INT_LCNO = 951"),
             QStringList{"0 0 1 1 0 0"});
}

void TransferSavesTest::spillbackUpdatesExistingRowsOnly()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO IN (951, 952)"));
    // Direction 3 is not in the block, so its row of 5s must come through unchanged.
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_INTSPILLBACK2 VALUES (951, 2, 0, 0, 0, 0), (951, 3, 5, 5, 5, 5)"));
    // entry: direction 2, main nibble 9 (ring 2 phase 1), sub nibble 3 (ring 1 phase 3);
    // direction 4 has no centre row; direction 0 is unused
    const QByteArray block = QByteArray::fromHex("0239 0477 0011 0000 0000 0000 0000 0000");
    // Direction 4 has no stored row and none is inserted; only existing rows are updated.
    QVERIFY(SaveLSpillBacks(m_db, Lc, block).Ok);
    QCOMPARE(Rows(m_db, "SELECT INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, SUB_RING, SUB_PHASE FROM "
                        "SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 951 ORDER BY 1"),
             (QStringList{"2 2 1 1 3", "3 5 5 5 5"}));
    // an intersection without rows: success, nothing changes
    QVERIFY(SaveLSpillBacks(m_db, OtherLc, block).Ok);
    QCOMPARE(Rows(m_db, "SELECT COUNT(*) FROM SCS_M_INTSPILLBACK2 WHERE INT_LCNO = 952"), QStringList{"0"});
}

void TransferSavesTest::reservationPlans()
{
    // Ten entries of 8 bytes: month, day, weekday, start hour and minute, end hour and minute,
    // then a byte with the control type in the low nibble and the plan in the high one, so 0x16
    // 0x00 0x17 0x1e 0x84 give 22:00 to 23:30, type 4, plan 8.
    QByteArray block(80, 0);
    block.replace(0, 8, QByteArray::fromHex("0505001600171e84")); // type 4, plan 8
    // Entry 10 sits at offset 72; 0x35 would give plan 3, but type 5 is stored with plan 0.
    block.replace(72, 8, QByteArray::fromHex("0c1806120f152d35")); // type 5: no plan number
    QVERIFY(SaveLFunctionTable(m_db, Lc, block).Ok);
    // All-zero entries 2 to 9 give no rows; INT_FPLANINDEX is the entry number.
    QCOMPARE(Rows(m_db, "SELECT INT_FPLANINDEX, INT_RSRVMONTH, INT_RSRVDAY, INT_RSRVWKD, INT_CNTLSTARTHOUR, "
                        "INT_CNTLSTARTMIN, INT_CNTLENDHOUR, INT_CNTLENDMIN, INT_CNTLTYPE, INT_CNTLSPCNO FROM "
                        "SCS_M_INTFPLAN WHERE INT_LCNO = 951 ORDER BY 1"),
             (QStringList{"1 5 5 0 22 0 23 30 4 8", "10 12 24 6 18 15 21 45 5 0"}));
}

void TransferSavesTest::conflictMapSkipsEmptyCells()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 951"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_INTCONFLICT VALUES (951, 5, 5, 1)"));
    // A null QVariant marks an empty cell.
    const QVariant n;
    // The outer list is Y and the inner X, both from 0: cells[0][0] = 1 gives (0, 0, 1),
    // cells[2][1] = 1 gives (2, 1, 1), and the all-null middle row gives nothing.
    const QList<QList<QVariant>> cells = {{1, n, 0}, {n, n, n}, {0, 1, n}};
    QVERIFY(SaveLConflictMap(m_db, Lc, cells).Ok);
    // The seeded (5, 5) row is gone, so all conflict rows of 951 are removed before the cells are
    // written.
    QCOMPARE(Rows(m_db, "SELECT INT_YNO, INT_XNO, INT_CONFLICTYN FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 951 "
                        "ORDER BY 1, 2"),
             (QStringList{"0 0 1", "0 2 0", "2 0 0", "2 1 1"}));
}

void TransferSavesTest::startUpCode2010()
{
    // byte 0 1010 1101: full 1, dual time 2, spill proc 1, spill cont 2, ring 1
    // byte 3 1010 1010: push bits 1..7 = 1 0 1 0 1 0 1, manual 0
    // byte 17 0110 1110: voice 1, night vol 2, day vol 3, cycle 2; byte 18 0010 1011: start 3, end 5
    const QByteArray b = QByteArray::fromHex("ad3406aa0507141e0102040810a021030c6e2b000000000000");
    // A 25-byte block for a 2010 controller.
    QVERIFY(SaveLStartUpCode(m_db, Lc, lct2010_3L, b).Ok);
    QCOMPARE(Rows(m_db, "SELECT INT_FULLACT, INT_DUALTIME, INT_SPILLPROC, INT_SPILLCONT, INT_RING, INT_ACTYN, "
                        "INT_GENMAIN, INT_GENDUAL, INT_MANUALOPT, INT_NORMALPUSH, INT_FLASHPUSH, INT_FLASHPUSHOP, "
                        "INT_PUSHCYCLE, INT_SIGMAPMTD, INT_ACTPHASE1, INT_ACTPHASE2, INT_SPCMAIN, INT_SPCDUAL, "
                        "INT_GAPTIME, INT_LMTLOS, INT_SPC1DUAL, INT_SPC5DUAL, INT_PREBUS, INT_JUMPPHASE, "
                        "INT_PREEMERGENCY, INT_CHECKMONTH, INT_POWERDIM, INT_POWERFLASH, INT_ARINGACT, "
                        "INT_BRINGACT, INT_VOICEYN, INT_DAYVOL, INT_NIGHTVOL, INT_VOICECYCLE, INT_NIGHTSTART, "
                        "INT_NIGHTEND FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 951"),
             QStringList{"1 2 1 2 1 3 4 6 0 1 0 1 0 1 0 1 5 7 20 30 1 16 1 0 1 1 0 1 3 12 1 3 2 2 3 5"});
    // 2004: byte 0 0011 0101: dual time 3, spill cont 2, ring 1; no 2010 columns
    QVERIFY(SaveLStartUpCode(m_db, Lc, lct2004, QByteArray::fromHex("35420501030a0709")).Ok);
    // INT_FULLACT and INT_VOICEYN were 1 after the 2010 save but read NULL now, so the row is
    // rewritten from the 2004 block, not merged.
    QCOMPARE(Rows(m_db, "SELECT INT_DUALTIME, INT_SPILLCONT, INT_RING, INT_ACTYN, INT_GENMAIN, INT_GENDUAL, "
                        "INT_MANUALOPT, INT_SPCMAIN, INT_SPCDUAL, INT_GAPTIME, INT_LMTLOS, INT_FULLACT, INT_VOICEYN "
                        "FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 951"),
             QStringList{"3 2 1 4 2 5 1 3 10 7 9 - -"});
}

void TransferSavesTest::dayPlansSelectedPlansAndPattern()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 95"));
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 95"));
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 951"));
    // Each of plans 2, 3, 5 and 7 gets an old cycle row at index 6 and old day-plan and time-plan
    // rows at index 16, so kept and rewritten rows can be told apart.
    for (int plan : {2, 3, 5, 7}) {
        QVERIFY(Exec(m_db, QStringLiteral("INSERT INTO SCS_M_SAAPLAN VALUES (95, %1, 6, 99, 0, 1)").arg(plan)));
        QVERIFY(Exec(m_db, QStringLiteral("INSERT INTO SCS_M_SADPLAN VALUES (95, %1, 16, 23, 0, 6, 16, 16, 0)").arg(plan)));
        QVERIFY(Exec(m_db, QStringLiteral("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_OFFSET) "
                                          "VALUES (951, %1, 16, 99)").arg(plan)));
    }
    // Each plan takes 322 bytes from (n - 1) * 322, as two halves of 161 = 1 + 8 * 20; a step is
    // 20 bytes: start hour, start minute, cycle length, offset, then 16 splits.
    QByteArray plans(DayPlanSize, 0);
    // plan 2, half 1, step 1 (pattern row 9... row 8 is step 0): row 9 is step 1 of half 1
    const int row9 = 322 + 161 + 1 + 20;
    // 0x0a 0x1e 0x5a 0x0f give 10:30, cycle length 90 and offset 15; the splits are 0x14 to 0x23,
    // i.e. 20 to 35.
    plans.replace(row9, 20, QByteArray::fromHex("0a1e5a0f 141516171819 1a1b1c1d1e1f20212223"));
    // plan 5 rows 0 and 1 both time plan 4; row 2 (an empty step) time plan 6
    const int p5 = 4 * 322 + 1;
    // Row 0: 0:00, cycle length 0x78 = 120, offset 10; row 1 below: 7:00, 0x8c = 140, offset 11.
    plans.replace(p5, 20, QByteArray::fromHex("0000780a 0102030405060708090a0b0c0d0e0f10"));
    plans.replace(p5 + 20, 20, QByteArray::fromHex("07008c0b 1112131415161718191a1b1c1d1e1f20"));
    // plan 7 (selected, without any pattern value) has a step but keeps its rows
    plans.replace(6 * 322 + 1, 20, QByteArray::fromHex("01020304 0000000000000000000000000000000f"));

    // Plans 2, 5 and 7 are selected; plan 3 is not, so its rows must stay.
    const TTransferSaveResult r =
        SaveLDayPlans(m_db, dtMariaDB, Lc, Sa, plans, {2, 5, 7},
                      Pattern({{{9, 2}, 7}, {{0, 5}, 4}, {{1, 5}, 4}, {{2, 5}, 6}}), false);
    QVERIFY2(r.Ok, qPrintable(r.Error));

    // Time plan 7 maps to cycle index CyclePlanIndexOf(7) = 3 with length 90; time plan 4 maps to
    // index 2, where the second step's 140 is what remains; the old index 6 rows of plans 2 and 5
    // are gone, those of 3 and 7 kept.
    QCOMPARE(Rows(m_db, "SELECT SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE FROM SCS_M_SAAPLAN "
                        "WHERE SA_NO = 95 ORDER BY 1, 2"),
             (QStringList{"2 3 90 0 1", "3 6 99 0 1", "5 2 140 0 1", "7 6 99 0 1"}));
    // The day-plan index is the row plus 1 (row 9 gives 10, rows 0 and 1 give 1 and 2); SA_CYCLE
    // holds the cycle index and offset and split the time plan; plan 5's row 2, an empty step,
    // gets no row despite its pattern value 6.
    QCOMPARE(Rows(m_db, "SELECT SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, "
                        "SA_TODAUTO FROM SCS_M_SADPLAN WHERE SA_NO = 95 ORDER BY 1, 2"),
             (QStringList{"2 10 10 30 3 7 7 0", "3 16 23 0 6 16 16 0", "5 1 0 0 2 4 4 0", "5 2 7 0 2 4 4 0",
                          "7 16 23 0 6 16 16 0"}));
    // Splits are taken as A/B pairs: 20, 21 go to ASPLIT1, BSPLIT1 and 34, 35 to ASPLIT8, BSPLIT8;
    // plan 5's two rows share time plan 4, so one row holds the second step's splits 17 to 32 and
    // offset 11.
    QCOMPARE(Rows(m_db, "SELECT INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_BSPLIT1, INT_ASPLIT2, INT_BSPLIT2, "
                        "INT_ASPLIT8, INT_BSPLIT8, INT_OFFSET FROM SCS_M_INTTPLAN WHERE INT_LCNO = 951 ORDER BY 1, 2"),
             (QStringList{"2 7 20 21 22 23 34 35 15", "3 16 - - - - - - 99", "5 4 17 18 19 20 31 32 11",
                          "7 16 - - - - - - 99"}));
}

void TransferSavesTest::dayPlansKeepTicked()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 95"));
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 95"));
    // Day plan 4 has rows at indices 5 and 1, all 1s, with SA_TODAUTO 1.
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_SADPLAN VALUES (95, 4, 5, 1, 1, 1, 1, 1, 1), (95, 4, 1, 1, 1, 1, 1, 1, 1)"));
    QByteArray plans(DayPlanSize, 0);
    // Row 0 of plan 4: 6:00, cycle length 0x3c = 60, offset 5.
    plans.replace(3 * 322 + 1, 20, QByteArray::fromHex("06003c05 0102030405060708090a0b0c0d0e0f10"));
    // With the last flag true the plan's rows are upserted instead of being deleted first.
    const TTransferSaveResult r =
        SaveLDayPlans(m_db, dtMariaDB, Lc, Sa, plans, {4}, Pattern({{{0, 4}, 1}}), true);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    // the row of the pattern is updated in place (its auto flag kept), the other stays
    QCOMPARE(Rows(m_db, "SELECT SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO "
                        "FROM SCS_M_SADPLAN WHERE SA_NO = 95 AND SA_DPLAN = 4 ORDER BY 1"),
             (QStringList{"1 6 0 1 1 1 1", "5 1 1 1 1 1 1"}));
    // The cycle row at index 1 takes the step's length 60.
    QCOMPARE(Rows(m_db, "SELECT SA_APLANINDEX, SA_CYCLELENGTH FROM SCS_M_SAAPLAN WHERE SA_NO = 95 AND SA_APLAN = 4"),
             QStringList{"1 60"});
}

void TransferSavesTest::dayPlansRefusals()
{
    QVERIFY(Exec(m_db, "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 95"));
    QVERIFY(Exec(m_db, "INSERT INTO SCS_M_SADPLAN VALUES (95, 1, 1, 1, 1, 1, 1, 1, 0)"));
    const QByteArray plans(DayPlanSize, 1);
    // a time-plan number without a cycle plan
    TTransferSaveResult r = SaveLDayPlans(m_db, dtMariaDB, Lc, Sa, plans, {1}, Pattern({{{0, 1}, 17}}), false);
    QVERIFY(!r.Ok);
    QVERIFY(r.Refused);
    // no pattern at all
    r = SaveLDayPlans(m_db, dtMariaDB, Lc, Sa, plans, {1}, TDayPlanPattern(), false);
    QVERIFY(r.Refused);
    // Still the one seeded row: neither refusal wrote anything.
    QCOMPARE(Rows(m_db, "SELECT COUNT(*) FROM SCS_M_SADPLAN WHERE SA_NO = 95"), QStringList{"1"});
}

void TransferSavesTest::dayPlanUpsertTexts_data()
{
    QTest::addColumn<int>("dbType");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sql");
    // Oracle and Tibero get a MERGE ... USING DUAL on the table's key columns; the SADPLAN text
    // inserts SA_TODAUTO but never sets it in the matched branch.
    QTest::newRow("Oracle SAAPLAN")
        << int(dtOracle) << "SCS_M_SAAPLAN"
        << "MERGE INTO SCS_M_SAAPLAN T USING DUAL ON (T.SA_NO = :SA_NO AND T.SA_APLAN = :SA_APLAN AND "
           "T.SA_APLANINDEX = :SA_APLANINDEX) WHEN MATCHED THEN UPDATE SET SA_CYCLELENGTH = :SA_CYCLELENGTH, "
           "SA_IORATIO = :SA_IORATIO, SA_ACTIVE = :SA_ACTIVE WHEN NOT MATCHED THEN INSERT (SA_NO, SA_APLAN, "
           "SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (:SA_NO, :SA_APLAN, :SA_APLANINDEX, "
           ":SA_CYCLELENGTH, :SA_IORATIO, :SA_ACTIVE)";
    QTest::newRow("Tibero SADPLAN")
        << int(dtTibero) << "SCS_M_SADPLAN"
        << "MERGE INTO SCS_M_SADPLAN T USING DUAL ON (T.SA_NO = :SA_NO AND T.SA_DPLAN = :SA_DPLAN AND "
           "T.SA_DPLANINDEX = :SA_DPLANINDEX) WHEN MATCHED THEN UPDATE SET SA_STARTHOUR = :SA_STARTHOUR, "
           "SA_STARTMIN = :SA_STARTMIN, SA_CYCLE = :SA_CYCLE, SA_OFFSET = :SA_OFFSET, SA_SPLIT = :SA_SPLIT "
           "WHEN NOT MATCHED THEN INSERT (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_TODAUTO, SA_STARTHOUR, SA_STARTMIN, "
           "SA_CYCLE, SA_OFFSET, SA_SPLIT) VALUES (:SA_NO, :SA_DPLAN, :SA_DPLANINDEX, :SA_TODAUTO, "
           ":SA_STARTHOUR, :SA_STARTMIN, :SA_CYCLE, :SA_OFFSET, :SA_SPLIT)";
    QTest::newRow("Oracle INTTPLAN")
        << int(dtOracle) << "SCS_M_INTTPLAN"
        << "MERGE INTO SCS_M_INTTPLAN T USING DUAL ON (T.INT_TPLAN = :INT_TPLAN AND "
           "T.INT_TPLANINDEX = :INT_TPLANINDEX AND T.INT_LCNO = :INT_LCNO) WHEN MATCHED THEN UPDATE SET "
           "INT_ASPLIT1 = :INT_ASPLIT1, INT_ASPLIT2 = :INT_ASPLIT2, INT_ASPLIT3 = :INT_ASPLIT3, "
           "INT_ASPLIT4 = :INT_ASPLIT4, INT_ASPLIT5 = :INT_ASPLIT5, INT_ASPLIT6 = :INT_ASPLIT6, "
           "INT_ASPLIT7 = :INT_ASPLIT7, INT_ASPLIT8 = :INT_ASPLIT8, INT_BSPLIT1 = :INT_BSPLIT1, "
           "INT_BSPLIT2 = :INT_BSPLIT2, INT_BSPLIT3 = :INT_BSPLIT3, INT_BSPLIT4 = :INT_BSPLIT4, "
           "INT_BSPLIT5 = :INT_BSPLIT5, INT_BSPLIT6 = :INT_BSPLIT6, INT_BSPLIT7 = :INT_BSPLIT7, "
           "INT_BSPLIT8 = :INT_BSPLIT8, INT_OFFSET = :INT_OFFSET WHEN NOT MATCHED THEN INSERT (INT_TPLAN, "
           "INT_TPLANINDEX, INT_LCNO, INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_ASPLIT5, "
           "INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, "
           "INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8, INT_OFFSET) VALUES (:INT_TPLAN, :INT_TPLANINDEX, "
           ":INT_LCNO, :INT_ASPLIT1, :INT_ASPLIT2, :INT_ASPLIT3, :INT_ASPLIT4, :INT_ASPLIT5, :INT_ASPLIT6, "
           ":INT_ASPLIT7, :INT_ASPLIT8, :INT_BSPLIT1, :INT_BSPLIT2, :INT_BSPLIT3, :INT_BSPLIT4, :INT_BSPLIT5, "
           ":INT_BSPLIT6, :INT_BSPLIT7, :INT_BSPLIT8, :INT_OFFSET)";
    // MariaDB gets INSERT ... ON DUPLICATE KEY UPDATE with the same placeholders and the same
    // columns left out of the update.
    QTest::newRow("MariaDB SAAPLAN")
        << int(dtMariaDB) << "SCS_M_SAAPLAN"
        << "INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) "
           "VALUES (:SA_NO, :SA_APLAN, :SA_APLANINDEX, :SA_CYCLELENGTH, :SA_IORATIO, :SA_ACTIVE) ON DUPLICATE "
           "KEY UPDATE SA_CYCLELENGTH = :SA_CYCLELENGTH, SA_IORATIO = :SA_IORATIO, SA_ACTIVE = :SA_ACTIVE";
    QTest::newRow("MariaDB SADPLAN")
        << int(dtMariaDB) << "SCS_M_SADPLAN"
        << "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_TODAUTO, SA_STARTHOUR, SA_STARTMIN, "
           "SA_CYCLE, SA_OFFSET, SA_SPLIT) VALUES (:SA_NO, :SA_DPLAN, :SA_DPLANINDEX, :SA_TODAUTO, "
           ":SA_STARTHOUR, :SA_STARTMIN, :SA_CYCLE, :SA_OFFSET, :SA_SPLIT) ON DUPLICATE KEY UPDATE "
           "SA_STARTHOUR = :SA_STARTHOUR, SA_STARTMIN = :SA_STARTMIN, SA_CYCLE = :SA_CYCLE, "
           "SA_OFFSET = :SA_OFFSET, SA_SPLIT = :SA_SPLIT";
    // Any table other than the three day-plan ones yields an empty text.
    QTest::newRow("another table") << int(dtOracle) << "SCS_M_SAWPLAN" << "";
}

void TransferSavesTest::dayPlanUpsertTexts()
{
    QFETCH(int, dbType);
    QFETCH(QString, table);
    QFETCH(QString, sql);
    // The exact text is compared, so any change in column order or spacing must be mirrored here.
    QCOMPARE(DayPlanUpsertSql(TDBType(dbType), table), sql);
}

void TransferSavesTest::cyclePlanIndex()
{
    // Pairs of (time plan, cycle index): 1 gives 1, then each three plans share an index, 2..4
    // give 2 up to 14..16 giving 6, e.g. 10 gives 4; 0, 17 and -1 give 0.
    const QList<QPair<int, int>> cases = {{0, 0}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {7, 3}, {8, 4},
                                          {10, 4}, {11, 5}, {13, 5}, {14, 6}, {16, 6}, {17, 0}, {-1, 0}};
    for (const auto &c : cases)
        QVERIFY2(CyclePlanIndexOf(c.first) == c.second, qPrintable(QString::number(c.first)));
}

void TransferSavesTest::roundTripThroughTheReaders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lc");
    const char *kinds[] = {"startup", "signalmap", "flashmap", "detector", "weekplan", "holiday",
                           "reservation", "outputmap", "vmsmsgs", "vmsschds", "cartimer"};
    // Eleven kinds for each of three controllers make 33 rows, each named by kind and intersection
    // number.
    for (const char *k : kinds)
        for (int lc : {Lc2004, Lc3L, Lc4L})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(k)).arg(lc)))
                << QString::fromLatin1(k) << lc;
}

// A block saved and read back by the centre readers is the block: first a zero
// block (so that the golden save must write), then the fixture's golden block.
void TransferSavesTest::roundTripThroughTheReaders()
{
    QFETCH(QString, kind);
    QFETCH(int, lc);
    // The controller type read from the database selects the block layout for the startup, signal
    // map and flash map saves and reads.
    const TLcTypeEx type = ReadLcTypeEx(m_db, lc);
    std::function<TTransferSaveResult(const QByteArray &)> save;
    std::function<QByteArray()> read;
    QByteArray golden;
    if (kind == "startup") {
        golden = StartupGolden(lc);
        // The lambdas capture by reference; they only run inside this slot, while lc, type and
        // m_db are alive.
        save = [&](const QByteArray &b) { return SaveLStartUpCode(m_db, lc, type, b); };
        read = [&] { return LoadHStartupCode(m_db, lc, type); };
    } else if (kind == "signalmap") {
        golden = SignalMapGolden(lc);
        save = [&](const QByteArray &b) {
            TTransferSaveResult r;
            // The same block is saved under every plan class from 1 to SignalMapCount(type), and
            // the loop goes on only while the last result is Ok.
            for (int p = 1; p <= SignalMapCount(type) && r.Ok; ++p)
                r = SaveLSignalMap(m_db, lc, type, b, p);
            return r;
        };
        read = [&] { return LoadHSignalMap(m_db, lc, type); };
    } else if (kind == "flashmap") {
        golden = FlashMapGolden(lc);
        save = [&](const QByteArray &b) { return SaveLFlashMap(m_db, lc, type, b); };
        read = [&] { return LoadHFlashMap(m_db, lc, type); };
    } else if (kind == "detector") {
        golden = DetectorGolden(lc);
        save = [&](const QByteArray &b) { return SaveLDetector(m_db, lc, b); };
        read = [&] { return LoadHDetector(m_db, lc); };
    } else if (kind == "weekplan") {
        golden = WeekPlanGolden();
        // Week and holiday plans are saved under the group Group and read back through
        // intersection lc.
        save = [&](const QByteArray &b) { return SaveLWeekPlan(m_db, Group, b); };
        read = [&] { return LoadHWeekPlan(m_db, lc); };
    } else if (kind == "holiday") {
        golden = HoliDayPlanGolden();
        save = [&](const QByteArray &b) { return SaveLHoliDayPlan(m_db, Group, b); };
        read = [&] { return LoadHHoliDayPlan(m_db, lc); };
    } else if (kind == "reservation") {
        golden = FunctionTableGolden(lc);
        save = [&](const QByteArray &b) { return SaveLFunctionTable(m_db, lc, b); };
        read = [&] { return LoadHFunctionTable(m_db, lc); };
    } else if (kind == "outputmap") {
        golden = InOutPedGolden(lc);
        save = [&](const QByteArray &b) { return SaveLInOutPed(m_db, lc, b); };
        read = [&] { return LoadHInOutPed(m_db, lc); };
    } else if (kind == "vmsmsgs") {
        golden = VMSMsgsGolden(lc);
        save = [&](const QByteArray &b) { return SaveLVMSMsgs(m_db, lc, b); };
        read = [&] { return LoadHVMSMsgs(m_db, lc); };
    } else if (kind == "vmsschds") {
        golden = VMSSchdsGolden(lc);
        save = [&](const QByteArray &b) { return SaveLVMSSchds(m_db, lc, b); };
        read = [&] { return LoadHVMSSchds(m_db, lc); };
    } else if (kind == "cartimer") {
        golden = CarTimerGolden(lc);
        // Save and read both use the MariaDB flavour, and the flag is true so the save is never
        // skipped.
        save = [&](const QByteArray &b) { return SaveLCarTimer(m_db, dtMariaDB, lc, b, true); };
        read = [&] { return LoadHCarTimer(m_db, lc, dtMariaDB); };
    }
    // A kind matched by no branch leaves both functions empty and fails here.
    QVERIFY(save && read);
    // Same size as the golden block, so both comparisons cover the same bytes.
    const QByteArray zeros(golden.size(), 0);
    TTransferSaveResult r = save(zeros);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    // A block read from a stored output-map row names its direction (1 to 8) in
    // bits 5-7 of its first byte; a direction the block holds empty is not stored,
    // so an empty block reads back empty.
    QByteArray goldenRead = golden;
    // For example, a non-empty direction 3 gets 2 << 5 = 0x40 ORed into byte 22 of the expected
    // block.
    if (kind == "outputmap") {
        InOutPed m;
        std::memcpy(&m, golden.constData(), sizeof(m));
        for (int k = 1; k <= 8; ++k)
            if (!AllZeroBytes(m.InOutPed_Dir[k - 1].Bytes, 11) || m.PedExtOf(k) != 0)
                goldenRead[(k - 1) * 11] = char(golden.at((k - 1) * 11) | char((k - 1) << 5));
    }
    // The zero block must read back as zeros, so the golden save after it has to write every value
    // for the last check to pass.
    QCOMPARE(read().toHex(' '), zeros.toHex(' '));
    r = save(golden);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    // Compared as spaced hex so a mismatch shows which byte differs.
    QCOMPARE(read().toHex(' '), goldenRead.toHex(' '));
}

QTEST_GUILESS_MAIN(TransferSavesTest)
#include "tst_transfer_saves.moc"

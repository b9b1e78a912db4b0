// The readers of the centre tables against the fixture group: each block holds
// exactly the golden bytes; rows outside a block change nothing.
#include <QSqlDatabase>
#include <QTest>

#include "TransferTestSupport.h"
#include "transfer/TransferReaders.h"

using namespace TransferFixture;

// The fixture database is created once in initTestCase and kept in m_db, and every slot reads
// through that one connection, so initTestCase must pass before any other slot can.
class TransferReadersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void controllerTypes();
    void blocks_data();
    void blocks();
    void outputMapCorrections();
    void failedStatementLeavesZeros();

private:
    QSqlDatabase m_db;
};

void TransferReadersTest::initTestCase()
{
    // Create builds the fixture database under this name, and TestDb::open then connects to it, so
    // opening before creating would find nothing to read.
    QVERIFY(Create(QStringLiteral("transfer_readers")));
    m_db = TestDb::open(QStringLiteral("transfer_readers"));
    QVERIFY(m_db.isOpen());
}

void TransferReadersTest::controllerTypes()
{
    QCOMPARE(ReadLcTypeEx(m_db, Lc2004), lct2004);
    QCOMPARE(ReadLcTypeEx(m_db, Lc3L), lct2010_3L);
    QCOMPARE(ReadLcTypeEx(m_db, Lc4L), lct2010_4L);
    // A controller number the fixture does not hold still gets a type: the reader falls back to
    // lct2004 rather than failing.
    QCOMPARE(ReadLcTypeEx(m_db, 4242), lct2004);
    QCOMPARE(ReadLcSaNo(m_db, Lc3L), Group);
}

void TransferReadersTest::blocks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lc");
    // Each of these 14 kinds is crossed with the three fixture controllers, giving 42 rows named
    // like "startup 901".
    const char *kinds[] = {"startup", "signalmap", "flashmap", "detector", "dayplan", "weekplan",
                           "holiday", "reservation", "outputmap", "conflict", "vmsmsgs", "vmsschds",
                           "cartimer", "spillback"};
    for (const char *k : kinds)
        for (int lc : {Lc2004, Lc3L, Lc4L})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(k)).arg(lc)))
                << QString::fromLatin1(k) << lc;
}

void TransferReadersTest::blocks()
{
    QFETCH(QString, kind);
    QFETCH(int, lc);
    // The controller type is read from the database first because some readers take it and shape
    // their block by it.
    const TLcTypeEx type = ReadLcTypeEx(m_db, lc);
    TReaderError err;
    QByteArray actual, expected;
    if (kind == QLatin1String("startup")) {
        actual = LoadHStartupCode(m_db, lc, type, &err);
        expected = StartupGolden(lc);
    } else if (kind == QLatin1String("signalmap")) {
        actual = LoadHSignalMap(m_db, lc, type, &err);
        expected = SignalMapGolden(lc);
    } else if (kind == QLatin1String("flashmap")) {
        actual = LoadHFlashMap(m_db, lc, type, &err);
        expected = FlashMapGolden(lc);
    } else if (kind == QLatin1String("detector")) {
        actual = LoadHDetector(m_db, lc, &err);
        expected = DetectorGolden(lc);
    } else if (kind == QLatin1String("dayplan")) {
        // The day plans are read for the fixture's Group; for the 2010 controllers the block must
        // come back as 3220 zero bytes.
        actual = LoadHDayPlan(m_db, lc, Group, &err);
        // the time plans belong to the 2004 controller alone
        expected = lc == Lc2004 ? DayPlanGolden() : QByteArray(3220, 0);
    } else if (kind == QLatin1String("weekplan")) {
        actual = LoadHWeekPlan(m_db, lc, &err);
        expected = WeekPlanGolden();
    } else if (kind == QLatin1String("holiday")) {
        actual = LoadHHoliDayPlan(m_db, lc, &err);
        expected = HoliDayPlanGolden();
    } else if (kind == QLatin1String("reservation")) {
        actual = LoadHFunctionTable(m_db, lc, &err);
        expected = FunctionTableGolden(lc);
    } else if (kind == QLatin1String("outputmap")) {
        // A null corrections array is passed here because this case only compares the bytes.
        actual = LoadHInOutPed(m_db, lc, nullptr, &err);
        expected = InOutPedGolden(lc);
    } else if (kind == QLatin1String("conflict")) {
        actual = LoadHConflictMap(m_db, lc, &err);
        expected = ConflictMapGolden(lc);
    } else if (kind == QLatin1String("vmsmsgs")) {
        actual = LoadHVMSMsgs(m_db, lc, &err);
        expected = VMSMsgsGolden(lc);
    } else if (kind == QLatin1String("vmsschds")) {
        actual = LoadHVMSSchds(m_db, lc, &err);
        expected = VMSSchdsGolden(lc);
    } else if (kind == QLatin1String("cartimer")) {
        actual = LoadHCarTimer(m_db, lc, dtMariaDB, &err);
        expected = CarTimerGolden(lc);
    } else if (kind == QLatin1String("spillback")) {
        actual = LoadHSpillBacks(m_db, lc, &err);
        expected = SpillBacksGolden(lc);
    }
    // The error text is checked only after the branch; a kind matching no branch would leave both
    // blocks empty and still pass.
    QVERIFY2(err.Text.isEmpty(), qPrintable(err.Text));
    COMPARE_BLOCK(actual, expected);
}

void TransferReadersTest::outputMapCorrections()
{
    int correct[10][6];
    // The reader fills a 10×6 array; only direction 1's left turn, entry [0][1], may be 1.
    LoadHInOutPed(m_db, Lc3L, correct);
    for (int d = 0; d < 10; ++d)
        for (int o = 0; o < 6; ++o)
            QCOMPARE(correct[d][o], (d == 0 && o == 1) ? 1 : 0); // direction 1, left turn: LSU 1 sort 0
}

void TransferReadersTest::failedStatementLeavesZeros()
{
    // The connection is added but never opened, so every statement the readers run fails.
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("closed"));
    TReaderError err;
    // A failed read still returns a block of full size (448 bytes) filled with zeros, and it sets
    // the error text.
    QCOMPARE(LoadHDetector(closed, Lc2004, &err), QByteArray(448, 0));
    QVERIFY(!err.Text.isEmpty());
    // Without an error argument the failure is silent, but the 8-byte block is still all zeros.
    QCOMPARE(LoadHStartupCode(closed, Lc2004, lct2004), QByteArray(8, 0));
}

QTEST_GUILESS_MAIN(TransferReadersTest)
#include "tst_transfer_readers.moc"

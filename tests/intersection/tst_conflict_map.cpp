// The conflict matrix: output numbering per lamp type, the pairs stored (upper
// triangle, four-lamp "-" outputs left out), loading that skips stray rows, and
// a save that replaces every pair inside the caller's transaction.
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "TestDbAdmin.h"
#include "EditorFixture.h"
#include "intersection/ConflictMap.h"

using EditorFixture::Column;

namespace {

// Name of the test database created in initTestCase; the "conflict" connection is opened on it.
const char *const kDb = "tst_conflict_map";

} // namespace

class TestConflictMap : public QObject
{
    Q_OBJECT
    QSqlDatabase FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDb = TestDb::open(kDb, "conflict");
        QVERIFY(FDb.isOpen());
    }

    void numbering_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("lsu");
        QTest::addColumn<QString>("label");
        QTest::newRow("3L 0") << int(lct2010_3L) << 0 << "LSU #1" << "G1";
        QTest::newRow("3L 1") << int(lct2010_3L) << 1 << "LSU #1" << "G2";
        // With three lamps two outputs share an LSU, so output 31 is on LSU #16, and the labels
        // alternate G1 and G2.
        QTest::newRow("3L 31") << int(lct2010_3L) << 31 << "LSU #16" << "G2";
        QTest::newRow("4L 0") << int(lct2010_4L) << 0 << "LSU #1" << "PG";
        QTest::newRow("4L 5") << int(lct2010_4L) << 5 << "LSU #2" << "A";
        QTest::newRow("4L 30") << int(lct2010_4L) << 30 << "LSU #8" << "G";
        // With four lamps four outputs share an LSU, labelled by n % 4: 0 PG, 1 A, 2 G, 3 "-".
        // Output 31 is on LSU #8 and is "-".
        QTest::newRow("4L 31") << int(lct2010_4L) << 31 << "LSU #8" << "-";
    }
    void numbering()
    {
        QFETCH(int, type);
        QFETCH(int, n);
        QFETCH(QString, lsu);
        QFETCH(QString, label);
        QCOMPARE(Conflict::LsuLabel(TLcTypeEx(type), n), lsu);
        QCOMPARE(Conflict::OutputLabel(TLcTypeEx(type), n), label);
    }

    void saveCompletesTheMatrixAndWritesTheChangedPairs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rows");
        // 32 outputs give 32 * 31 / 2 = 496 pairs above the diagonal.
        QTest::newRow("three lamps") << int(lct2010_3L) << 496;
        // Leaving out the eight "-" outputs leaves 24, and 24 * 23 / 2 = 276 pairs.
        QTest::newRow("four lamps") << int(lct2010_4L) << 276;
        // lct2004 has no map, so Complete only removes the intersection's rows and inserts none.
        QTest::newRow("2004: only the delete") << int(lct2004) << 0;
    }
    void saveCompletesTheMatrixAndWritesTheChangedPairs()
    {
        QFETCH(int, type);
        QFETCH(int, rows);
        const auto t = TLcTypeEx(type);
        QVERIFY(QSqlQuery(FDb).exec("DELETE FROM SCS_M_INTCONFLICT"));
        // For intersection 5, (0, 1) is a real pair holding 1 and (2, 1) lies below the diagonal.
        // The row for intersection 6 must survive a save of intersection 5.
        QVERIFY(QSqlQuery(FDb).exec("INSERT INTO SCS_M_INTCONFLICT VALUES (5, 0, 1, 1), (5, 2, 1, 1), (6, 0, 1, 1)"));
        Conflict::TMatrix read;
        Conflict::TWhole whole;
        QVERIFY(Conflict::Load(FDb, 5, t, &read, nullptr, &whole.Stored, &whole.Others));
        const Conflict::TPlaces &stored = whole.Stored;
        // every pair without a row gets one with 0; (2, 1), below the diagonal, is no pair
        const int held = Conflict::HasMap(t) ? 1 : 0;
        // Complete returns the number of rows it inserted. For example, for three lamps that is
        // 496 - 1 = 495, because (0, 1) already had a row.
        QCOMPARE(Conflict::Complete(FDb, dtMariaDB, 5, t, whole), rows - held);
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 5"),
                 QStringList({QString::number(rows)}));
        // No row remains on or below the diagonal, so the stray (2, 1) row was removed as well.
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 5 AND INT_YNO >= INT_XNO"),
                 QStringList({"0"}));
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 5 "
                             "AND (INT_YNO % 4 = 3 OR INT_XNO % 4 = 3)"),   // 496 - 276 for three lamps
                 QStringList({t == lct2010_3L ? QString("220") : QString("0")}));
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 6"), QStringList({"1"}));
        // Only the held pair keeps 1; every inserted row carries 0.
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 5 AND INT_CONFLICTYN = 1"),
                 QStringList({QString::number(held)}));
        // Every pair set (on and below the diagonal too): each row writes the pairs
        // that differ from those read, (0, 1) held 1 already.
        const QList<int> ones(Conflict::Outputs, 1);
        int written = 0;
        for (int y = 0; y < Conflict::Outputs; ++y)
            written += Conflict::SaveRow(FDb, dtMariaDB, 5, t, y, ones, read, stored);
        QCOMPARE(written, rows - held);
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 5 AND INT_CONFLICTYN = 1"),
                 QStringList({QString::number(rows)}));
        QCOMPARE(Column(FDb, "SELECT COUNT(*) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 5"),
                 QStringList({QString::number(rows)}));
    }

    void loadSkipsRowsWithoutAPlace()
    {
        QVERIFY(QSqlQuery(FDb).exec("DELETE FROM SCS_M_INTCONFLICT"));
        // (0, 32) and (40, 41) fall outside the 32 outputs, and (5, 2) lies below the diagonal.
        // For four lamps, (2, 3) and (30, 31) touch "-" outputs.
        QVERIFY(QSqlQuery(FDb).exec("INSERT INTO SCS_M_INTCONFLICT VALUES (7, 0, 1, 1), (7, 0, 32, 1), "
                                    "(7, 40, 41, 1), (7, 5, 2, 1), (7, 2, 3, 1), (7, 30, 31, 1)"));
        Conflict::TMatrix m;
        QVERIFY(Conflict::Load(FDb, 7, lct2010_4L, &m));
        int ones = 0;
        for (const auto &row : m)
            for (int v : row)
                ones += v;
        QCOMPARE(ones, 1);                      // only (0, 1): the rest have no place
        QCOMPARE(m[0][1], 1);
        // The same rows read as three lamps: (2, 3) and (30, 31) now have a place, while (5, 2)
        // still has none.
        QVERIFY(Conflict::Load(FDb, 7, lct2010_3L, &m));
        QCOMPARE(m[2][3] + m[30][31] + m[0][1], 3);
        QCOMPARE(m[5][2], 0);
        QVERIFY(Conflict::Load(FDb, 7, lct2004, &m));
        // m still held 1 at (0, 1) from the previous load. Reading 0 shows that Load resets the
        // whole matrix even when the type has no map.
        QCOMPARE(m[0][1], 0);
    }

    void aFailedSaveRollsBack()
    {
        QVERIFY(QSqlQuery(FDb).exec("DELETE FROM SCS_M_INTCONFLICT"));
        QVERIFY(QSqlQuery(FDb).exec("INSERT INTO SCS_M_INTCONFLICT VALUES (8, 0, 1, 1)"));
        // The trigger makes the insert of any row with INT_YNO = 20 fail partway through Complete,
        // after earlier inserts and the delete have already run.
        QVERIFY(TestDb::exec(FDb, "CREATE TRIGGER CONFLICT_FAIL BEFORE INSERT ON SCS_M_INTCONFLICT FOR EACH ROW "
                                    "BEGIN IF NEW.INT_YNO = 20 THEN SIGNAL SQLSTATE '45000' "
                                    "SET MESSAGE_TEXT = 'injected failure'; END IF; END"));
        Conflict::TMatrix m{};
        Conflict::TWhole whole;
        QVERIFY(Conflict::Load(FDb, 8, lct2010_3L, &m, nullptr, &whole.Stored, &whole.Others));
        // Complete runs inside the transaction opened here, so the rollback below undoes its
        // delete and earlier inserts.
        QVERIFY(FDb.transaction());
        bool thrown = false;
        try {
            Conflict::Complete(FDb, dtMariaDB, 8, lct2010_3L, whole);
        } catch (const std::exception &e) {
            // The database error text reaches the caller inside the thrown exception.
            thrown = QString::fromUtf8(e.what()).contains("injected failure");
        }
        // The rollback and the DROP TRIGGER come before QVERIFY(thrown): a failing QVERIFY returns
        // from the test at once, and running them first means a failed check cannot leave the
        // transaction open or the trigger in place.
        QVERIFY(FDb.rollback());
        QVERIFY(TestDb::exec(FDb, "DROP TRIGGER CONFLICT_FAIL"));
        QVERIFY(thrown);
        // Only the original (0, 1) row of intersection 8 remains, with its value 1.
        QCOMPARE(Column(FDb, "SELECT CONCAT(INT_YNO, ',', INT_XNO, ',', INT_CONFLICTYN) FROM SCS_M_INTCONFLICT "
                             "WHERE INT_LCNO = 8"),
                 QStringList({"0,1,1"}));
    }
};

QTEST_MAIN(TestConflictMap)
#include "tst_conflict_map.moc"

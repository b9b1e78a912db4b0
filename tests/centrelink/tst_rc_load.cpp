// Loading the live state set and its movements from the demo city's database.
#include <QSqlError>
#include <QtTest>

#include "centrelink/RC2MMIUnit.h"
#include "TestDb.h"
#include "TestDbAdmin.h"

#include <QSqlQuery>

// Test functions run in declaration order against one shared database. Tests that change rows
// restore them at the end, because later tests still expect all 41 intersections and the original
// movement values.
class TestRcLoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsEveryIntersection();
    void virtualIntersectionTakesItsMain();
    void movementsWithinRangesOnly();
    void reloadKeepsHeldRecords();
    void failedQueryChangesNothing();

private:
    // A table moved away and back is the administrator's doing, not the console's.
    void exec(const QString &sql)
    {
        // RENAME statements go through a separate admin connection opened on the same database
        // name. Every other statement runs on the test's own connection m_db.
        QSqlQuery q(sql.startsWith(QLatin1String("RENAME")) ? TestDb::openAdmin(m_db.databaseName(), QStringLiteral("rc_load_admin"))
                                                            : m_db);
        // A failing QVERIFY2 inside this void helper records the failure and returns from the
        // helper only. The calling test function keeps running.
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase m_db;
};

void TestRcLoad::initTestCase()
{
    // Creates the demo database before any test runs. Every later LoadFromDb reads this one
    // database through m_db.
    QVERIFY(TestDb::create(QStringLiteral("centrelink_load"), true));
    m_db = TestDb::open(QStringLiteral("centrelink_load"));
    QVERIFY(m_db.isOpen());
}

void TestRcLoad::loadsEveryIntersection()
{
    TLC_INFO_SET set;
    QString error;
    QVERIFY2(set.LoadFromDb(m_db, &error), qPrintable(error));
    // The demo city holds 41 intersections, numbered 1 to 41. Number 42 is checked below to come
    // back empty.
    QCOMPARE(set.Count(), 41);
    const PSTT_LC_INFO one = set.GetLcInfo(1);
    QVERIFY(one);
    QCOMPARE(one->iSeq, 1);
    QCOMPARE(one->tcdv_id, 1);
    QCOMPARE(one->ints_name.str(), QStringLiteral("신사역사거리"));
    QCOMPARE(one->ints_id.str(), QStringLiteral("1220000001"));
    QCOMPARE(one->tcdv_type, 1);
    QCOMPARE(one->sa_id, 1);
    QCOMPARE(one->port_no, 7070);
    QCOMPARE(one->lc_type, 2);
    QVERIFY(one->is_use);
    QCOMPARE(one->cx.str(), QStringLiteral("37.516223"));
    QCOMPARE(one->cy.str(), QStringLiteral("127.0201324"));
    QCOMPARE(one->fep_no, 0);
    QCOMPARE(one->opr_stat, 0);
    // After a load, opr_stat starts at 0 and opr_stat_prev at -1. The two values differ, so the
    // first decoded state counts as a change.
    QCOMPARE(one->opr_stat_prev, -1);
    QVERIFY(one->is_OnLine);
    QCOMPARE(set.GetLcInfo(3)->lc_type, 1);
    QCOMPARE(set.GetLcInfo(40)->iSeq, 40);
    QVERIFY(!set.GetLcInfo(42));
}

void TestRcLoad::virtualIntersectionTakesItsMain()
{
    TLC_INFO_SET set;
    QVERIFY(set.LoadFromDb(m_db));
    // Exactly one virtual intersection exists: 41, whose main intersection is 16. It is loaded
    // with is_use off, and virtualLC_No holds the main's number.
    QCOMPARE(set.VirtualLCListForTest().size(), 1);
    QCOMPARE(set.MainOf(41), 16);
    const PSTT_LC_INFO v = set.GetLcInfo(41);
    QVERIFY(!v->is_use);
    QCOMPARE(v->virtualLC_No, 16);

    // In the image the virtual intersection shows its main intersection's record.
    auto img = std::make_unique<TST_VESK_STATE>();
    std::memset(static_cast<void *>(img.get()), 0, sizeof(TST_VESK_STATE));
    // Image slots are zero-based, so lc_state[15] is intersection 16 and lc_state[40] is
    // intersection 41.
    img->lc_state[15].status = 5;
    img->lc_state[15].lcst[3] = 0x02;
    img->lc_state[40].status = 1;
    set.DecodeImageForTest(*img);
    // Record 41 gets status 5 from slot 15 rather than the 1 in its own slot 40. Its flash and
    // mntr_ok also follow the main's slot.
    QCOMPARE(v->opr_stat, 5);
    QCOMPARE(v->flash, 1);
    QVERIFY(v->mntr_ok);
}

void TestRcLoad::movementsWithinRangesOnly()
{
    // Of the five rows for intersection 2, the first four each have one column out of range: plan
    // class 8, phase 9, ring 3 and movement 19. Only the last row is in range and should load.
    exec(QStringLiteral("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER, "
                        "INT_HEAD_LAT, INT_HEAD_ANGLE, INT_END_ANGLE, INT_MINSPLIT, INT_MAXSPLIT, INT_YELLOW, LINK_ID) VALUES "
                        "(2, 8, 1, 1, 3, '1', '2', '3', 1, 2, 3, 'X'), "
                        "(2, 1, 9, 1, 3, '1', '2', '3', 1, 2, 3, 'X'), "
                        "(2, 1, 1, 3, 3, '1', '2', '3', 1, 2, 3, 'X'), "
                        "(2, 2, 1, 1, 19, '1', '2', '3', 1, 2, 3, 'X'), "
                        "(2, 3, 2, 2, 17, '37.5', '90', '270', 11, 44, 4, '1221000099')"));
    TLC_INFO_SET set;
    QVERIFY(set.LoadFromDb(m_db));
    QString error;
    // Number 0 reloads movements for every intersection.
    QVERIFY2(set.LoadMovementsFromDb(m_db, 0, &error), qPrintable(error));

    const PSTT_LC_INFO one = set.GetLcInfo(1);
    // The arguments are plan class, phase and ring. For example, the inserted row (2, 3, 2, 2, 17)
    // is read back through Movement(3, 2, 2).
    const TMovement *m = one->Movement(1, 1, 2);
    QCOMPARE(m->mvmt_no, 2);
    QCOMPARE(m->min_split, 20);
    QCOMPARE(m->max_split, 80);
    QCOMPARE(m->yellow, 3);
    QCOMPARE(m->link_id.str(), QStringLiteral("1221000002"));
    QCOMPARE(int(m->phase_type), 0);
    QCOMPARE(one->Movement(1, 4, 2)->mvmt_no, 7);

    const PSTT_LC_INFO two = set.GetLcInfo(2);
    // The slot of the skipped row, plan 2 phase 1 ring 1, keeps mvmt_no 0.
    QCOMPARE(two->Movement(2, 1, 1)->mvmt_no, 0); // movement 19 skipped
    const TMovement *ped = two->Movement(3, 2, 2);
    QCOMPARE(ped->mvmt_no, 17);
    // This row loads with phase_type 1, while the in-range row checked for intersection 1 has
    // phase_type 0.
    QCOMPARE(int(ped->phase_type), 1);
    QCOMPARE(ped->head_lat.str(), QStringLiteral("37.5"));
    QCOMPARE(ped->head_angle.str(), QStringLiteral("90"));
    QCOMPARE(ped->end_angle.str(), QStringLiteral("270"));
    QCOMPARE(ped->min_split, 11);

    // The virtual intersection's own rows.
    QCOMPARE(set.GetLcInfo(41)->Movement(1, 1, 1)->mvmt_no, set.GetLcInfo(16)->Movement(1, 1, 1)->mvmt_no);

    // One intersection: only its rows are read again, the others stay.
    exec(QStringLiteral("UPDATE SCS_M_INTPHASE SET INT_YELLOW = 5 WHERE INT_LCNO IN (1, 2)"));
    // Both intersections now have yellow 5 in the table, but only intersection 2 is reloaded.
    // Intersection 1 must therefore still show 3.
    QVERIFY(set.LoadMovementsFromDb(m_db, 2));
    QCOMPARE(two->Movement(3, 2, 2)->yellow, 5);
    QCOMPARE(one->Movement(1, 1, 2)->yellow, 3);

    // Removes the five inserted rows and resets yellow to 3 for intersections 1 and 2. Later tests
    // then see the table as the movement checks above found it.
    exec(QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 2 AND INT_PLANCLSS IN (2, 3, 8)"));
    exec(QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 2 AND (INT_PHASENO = 9 OR INT_RING = 3)"));
    exec(QStringLiteral("UPDATE SCS_M_INTPHASE SET INT_YELLOW = 3 WHERE INT_LCNO IN (1, 2)"));
}

void TestRcLoad::reloadKeepsHeldRecords()
{
    TLC_INFO_SET set;
    QVERIFY(set.LoadFromDb(m_db));
    const PSTT_LC_INFO held5 = set.GetLcInfo(5);
    const PSTT_LC_INFO held40 = set.GetLcInfo(40);
    // This value is set only to show below that a reload overwrites it.
    held5->opr_stat = 7;
    const quint64 generation = set.Generation();

    exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_NAME = 'renamed' WHERE INT_LCNO = 5"));
    exec(QStringLiteral("DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 40"));
    QVERIFY(set.LoadFromDb(m_db));
    // Any reload produces a new generation value.
    QVERIFY(set.Generation() != generation);
    QCOMPARE(set.Count(), 40);
    // The record of a number that stays is the same object, reloaded.
    QCOMPARE(set.GetLcInfo(5).get(), held5.get());
    QCOMPARE(held5->ints_name.str(), QStringLiteral("renamed"));
    // A reload refreshes the held object in place: the new name appears, and opr_stat drops from 7
    // back to 0.
    QCOMPARE(held5->opr_stat, 0);
    // A number that is gone leaves the set; its holder keeps a valid record.
    QVERIFY(!set.GetLcInfo(40));
    // The holder of record 40 still reads its pre-delete fields after the set has dropped that
    // number.
    QCOMPARE(held40->tcdv_id, 40);
    QCOMPARE(held40->ints_name.str(), QStringLiteral("양재천길입구"));

    // Puts back row 40 and the original name of 5. failedQueryChangesNothing still expects 41
    // records.
    exec(QStringLiteral("INSERT INTO SCS_M_INTLC (INT_LCNO, NODE_ID, INT_NAME, INT_IMPORFLAG, INT_LCTYPE, "
                        "INT_LAMPTYPE, INT_PORT, MAIN_LCNO, INT_SANO, INT_SAINDEX, INT_REGFLAG) VALUES "
                        "(40, '1220000040', '양재천길입구', 0, 2, 1, 7070, 0, 4, 7, 1)"));
    exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_NAME = '청담사거리' WHERE INT_LCNO = 5"));
}

void TestRcLoad::failedQueryChangesNothing()
{
    TLC_INFO_SET set;
    QVERIFY(set.LoadFromDb(m_db));
    const PSTT_LC_INFO held = set.GetLcInfo(1);
    // Taking SCS_M_NODE away makes the next load fail partway.
    exec(QStringLiteral("RENAME TABLE SCS_M_NODE TO SCS_M_NODE_AWAY"));
    QString error;
    const bool ok = set.LoadFromDb(m_db, &error);
    // The table is renamed back before any check, so a failed QVERIFY cannot leave the database
    // broken for later tests.
    exec(QStringLiteral("RENAME TABLE SCS_M_NODE_AWAY TO SCS_M_NODE"));
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(set.Count(), 41);
    // A failed load leaves the set as it was: the same 41 objects and the same main mapping for
    // 41.
    QCOMPARE(set.GetLcInfo(1).get(), held.get());
    QCOMPARE(set.MainOf(41), 16);
}

QTEST_GUILESS_MAIN(TestRcLoad)
#include "tst_rc_load.moc"

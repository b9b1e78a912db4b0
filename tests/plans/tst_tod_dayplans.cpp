// Group day, week and special-day plans of the TOD plan editor on the demo
// city: the day-plan numbers the lists offer, loading with the rows that have
// no place skipped, cycle lengths taken from the time plan, the rows a save
// writes inside the time-plan save, its rollback, and the copy of a day plan.
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodDayPlanUnit.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using namespace TodDayPlan;

namespace {

const char *const kDb = "tst_tod_dayplans";
constexpr int kLc = 1;   // intersection 1 belongs to group 1
constexpr int kSa = 1;

// "index hour min cycle offset split trc" of a stored day plan.
QStringList DayRows(int sa, int plan)
{
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, "
                                 "SA_SPLIT, SA_TODAUTO) FROM SCS_M_SADPLAN WHERE SA_NO = %1 AND SA_DPLAN = %2 ORDER BY "
                                 "SA_DPLANINDEX").arg(sa).arg(plan));
}

QStringList WeekRows(int sa)
{
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', SA_WEEK, SA_DPLAN) FROM SCS_M_SAWPLAN WHERE SA_NO = %1 ORDER BY SA_WEEK")
                      .arg(sa));
}

QStringList SpecialRows(int sa)
{
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) FROM SCS_M_SAHPLAN WHERE "
                                 "SA_NO = %1 ORDER BY SA_HPLANINDEX").arg(sa));
}

// The group's week as the window reads it, then the weekdays the operator picks
// (weekday 1 Sunday .. 7 Saturday, and the text picked).
TGridModel *Week(TGridModel *week, int sa, const QList<QPair<int, QString>> &picked)
{
    QVector<QVariant> stored;
    LoadWeekPlan(DM->Con(), sa, LoadDayPlanNumbers(DM->Con(), sa), nullptr, nullptr, &stored);
    FillWeekPlan(week, sa, stored);
    for (const auto &[day, text] : picked)
        EditWeekDay(week, day, text);
    return week;
}

void Edit(TGridModel &m, int rec, const QString &column, const QVariant &v)
{
    m.SetValue(rec, m.ColumnIndex(column), v);
    m.SetState(rec, GetStateVal(&m, rec, m.StateIdx(), m.KeyValueIdx()));
}

} // namespace

class TestTodDayPlans : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(FDb.Run("CREATE TABLE D_SNAP AS SELECT * FROM SCS_M_SADPLAN;"
                        "CREATE TABLE W_SNAP AS SELECT * FROM SCS_M_SAWPLAN;"
                        "CREATE TABLE H_SNAP AS SELECT * FROM SCS_M_SAHPLAN;"
                        "CREATE TABLE A_SNAP AS SELECT * FROM SCS_M_SAAPLAN;"
                        "CREATE TABLE T_SNAP AS SELECT * FROM SCS_M_INTTPLAN;"));
    }
    void init()
    {
        QVERIFY(FDb.Run("DROP TRIGGER IF EXISTS WEEK_FAIL;"
                        "DELETE FROM SCS_M_SADPLAN; INSERT INTO SCS_M_SADPLAN SELECT * FROM D_SNAP;"
                        "DELETE FROM SCS_M_SAWPLAN; INSERT INTO SCS_M_SAWPLAN SELECT * FROM W_SNAP;"
                        "DELETE FROM SCS_M_SAHPLAN; INSERT INTO SCS_M_SAHPLAN SELECT * FROM H_SNAP;"
                        "DELETE FROM SCS_M_SAAPLAN; INSERT INTO SCS_M_SAAPLAN SELECT * FROM A_SNAP;"
                        "DELETE FROM SCS_M_INTTPLAN; INSERT INTO SCS_M_INTTPLAN SELECT * FROM T_SNAP;"));
    }

    void dayPlanNumbersAndWeek()
    {
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN IN (3, 4);"
                        "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX) VALUES (1, 5, 1);"
                        "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX) VALUES (1, 11, 1);"
                        "UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 7 WHERE SA_NO = 1 AND SA_WEEK = 3;"
                        "DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 1 AND SA_WEEK = 4;"
                        "INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (1, 9, 1);"
                        "UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 5 WHERE SA_NO = 1 AND SA_WEEK = 2;"));
        // A stored day plan 11 is past what a controller holds: never offered.
        const QList<int> plans = LoadDayPlanNumbers(DM->Con(), kSa);
        QCOMPARE(plans, (QList<int>{1, 2, 5}));
        // Sunday 2, Monday 5, Tuesday names 7 (no choice), Wednesday no row, Thursday..Friday 1, Saturday 3 (gone)
        QCOMPARE(LoadWeekPlan(DM->Con(), kSa, plans), (QVector<int>{2, 5, 0, 0, 1, 1, 0}));
        TGridModel special;
        special.SetColumns(SpecialPlanColumns(plans));
        const TGridColumn &col = special.Column(special.ColumnIndex("SA_DPLAN"));
        QCOMPARE(col.Items.size(), 3);
        QCOMPARE(col.Items.at(2).Text, QStringLiteral("5"));
        QVERIFY(LoadDayPlanNumbers(DM->Con(), 99).isEmpty());
    }

    void loadSkipsRowsWithoutPlace()
    {
        QVERIFY(FDb.Run("INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR) VALUES (1, 1, 17, 5), (1, 1, 0, 5);"
                        "INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES (1, 31, 1, 1, 1), (1, 30, 12, 31, 1);"));
        TGridModel day, special;
        QCOMPARE(LoadDayPlan(DM->Con(), &day, kSa, 1), 5);
        QCOMPARE(day.RecordCount(), 16);
        // demo switching point 4: 17:00, cycle index 3, offset and split index 5
        QCOMPARE(day.Value(3, "SA_STARTHOUR").toInt(), 17);
        QCOMPARE(day.Value(3, "SA_SPLIT").toInt(), 5);
        QCOMPARE(day.KeyValue(3), (TRowKey{1, 1, 4}));
        QCOMPARE(day.Value(15, "SA_DPLANINDEX").toInt(), 16);
        QVERIFY(day.KeyValue(15).IsEmpty());
        QCOMPARE(LoadSpecialPlan(DM->Con(), &special, kSa), 9);
        QCOMPARE(special.RecordCount(), 30);
        QCOMPARE(special.Value(29, "SA_MON").toInt(), 12);
        QCOMPARE(special.KeyValue(29), (TRowKey{1, 30}));
        QCOMPARE(special.Value(0, "SA_DPLAN").toInt(), 2);
    }

    void cycleLengths()
    {
        TGridModel split, day;
        QString error;
        QVERIFY2(TcdvTod::LoadSplitGrid(DM->Con(), &split, kLc, kSa, 1, 0, &error), qPrintable(error));
        // plan 1: cycle index 1 is 120, 2 is 130, 3 is 140; index 4 (time-plan rows 8-10) is empty
        split.SetValue(7, split.ColumnIndex("SA_CYCLELENGTH"), 150);
        split.SetValue(8, split.ColumnIndex("SA_CYCLELENGTH"), 999);
        QCOMPARE(GetCycleLength(split, 4), 150);
        QCOMPARE(GetCycleLength(split, 3), 140);
        QCOMPARE(GetCycleLength(split, 7), 0);
        QCOMPARE(GetCycleLength(split, 0), 0);
        QVERIFY(LoadDayPlan(DM->Con(), &day, kSa, 1, &split) > 0);
        QCOMPARE(day.Value(3, "SA_CYCLELENGTH").toInt(), 140);   // switching point 4 runs cycle index 3
        QCOMPARE(day.Value(0, "SA_CYCLELENGTH").toInt(), 120);
        QCOMPARE(day.Value(10, "SA_CYCLELENGTH").toInt(), 0);
        day.SetValue(0, day.ColumnIndex("SA_CYCLE"), 4);
        split.SetValue(0, split.ColumnIndex("SA_CYCLELENGTH"), 110);
        RefreshCycleLengths(&day, split, 1);
        QCOMPARE(day.Value(4, "SA_CYCLELENGTH").toInt(), 110);   // 21:30 runs cycle index 1
        QCOMPARE(day.Value(0, "SA_CYCLELENGTH").toInt(), 120);   // not of index 1 any more, left
        RefreshCycleLengths(&day, split);
        QCOMPARE(day.Value(0, "SA_CYCLELENGTH").toInt(), 150);
        QCOMPARE(day.State(0), QStringLiteral("N"));
    }

    void saveRows()
    {
        TGridModel day, special;
        QVERIFY(LoadDayPlan(DM->Con(), &day, kSa, 2) > 0);
        QVERIFY(LoadSpecialPlan(DM->Con(), &special, kSa) > 0);
        Edit(day, 1, "SA_STARTHOUR", 8);            // M
        Edit(day, 5, "SA_STARTHOUR", 23);           // I
        Edit(day, 5, "SA_CYCLE", 2);
        Edit(day, 5, "SA_TODAUTO", 1);
        day.MarkDeleted(2);                         // D
        day.MarkDeleted(9);                         // D never stored: nothing
        Edit(special, 0, "SA_DAY", 2);              // M
        Edit(special, 9, "SA_MON", 11);             // I
        Edit(special, 9, "SA_DAY", 11);
        Edit(special, 9, "SA_DPLAN", 2);
        special.MarkDeleted(7);                     // D
        special.MarkDeleted(20);                    // nothing
        // Monday and Saturday picked; Wednesday and Friday deleted by another console
        // since the week was read. Only the weekdays picked are written: the others are
        // left as they are stored, a weekday gone stays gone.
        TGridModel week;
        Week(&week, kSa, {{2, "3"}, {7, "2"}});
        QVERIFY(Exec("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 1 AND SA_WEEK IN (4, 6)"));
        int count = 0;
        QVERIFY(DM->Con().transaction());
        count = SaveGroupPlans(DM->Con(), day, special, week, kSa, 2);
        QVERIFY(DM->Con().commit());
        QCOMPARE(count, 3 + 3 + 2);
        QCOMPARE(DayRows(kSa, 2), (QStringList{"1 0 0 1 1 1 0", "2 8 0 2 2 2 0", "4 17 0 3 5 5 0", "5 21 30 1 1 1 0",
                                               "6 23 0 2 0 0 1"}));
        QCOMPARE(SpecialRows(kSa), (QStringList{"1 1 2 2", "2 3 1 2", "3 5 5 2", "4 6 6 2", "5 8 15 2", "6 10 3 2",
                                               "7 10 9 2", "10 11 11 2"}));
        QCOMPARE(WeekRows(kSa), (QStringList{"1 2", "2 3", "3 1", "5 1", "7 2"}));
    }

    // A group without week rows shows no number in any list: the weekday picked is
    // inserted, the others get no row.
    void weekOnlyMonday()
    {
        TGridModel day, special, week;
        day.SetColumns(DayPlanColumns());
        special.SetColumns(SpecialPlanColumns());
        QVERIFY(Exec("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 1"));
        Week(&week, kSa, {{2, "2"}});
        QVERIFY(DM->Con().transaction());
        const int count = SaveGroupPlans(DM->Con(), day, special, week, kSa, 1);
        QVERIFY(DM->Con().commit());
        QCOMPARE(count, 1);
        QCOMPARE(WeekRows(kSa), QStringList{"2 2"});
    }

    // A failure at the week rows rolls back the time plan, cycle plan, day and special rows.
    void failureRollsBackEverything()
    {
        QVERIFY(Exec("CREATE TRIGGER WEEK_FAIL BEFORE UPDATE ON SCS_M_SAWPLAN FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'week row locked'"));
        const QStringList time = Column("SELECT CONCAT_WS(' ', INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) FROM SCS_M_INTTPLAN "
                                        "WHERE INT_LCNO = 1 AND INT_TPLAN = 1 ORDER BY INT_TPLANINDEX");
        const QStringList cycles = Column("SELECT SA_CYCLELENGTH FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN = 1 "
                                          "ORDER BY SA_APLANINDEX");
        const QStringList days = DayRows(kSa, 1), specials = SpecialRows(kSa), weeks = WeekRows(kSa);
        TGridModel split, day, special;
        QVERIFY(TcdvTod::LoadSplitGrid(DM->Con(), &split, kLc, kSa, 1, 0));
        TcdvTod::InstallSplitRules(&split, [] { return true; }, [] { return false; }); // as the window types
        QCOMPARE(split.setData(split.index(0, split.ColumnIndex("INT_OFFSET")), 33, Qt::EditRole), true);
        QCOMPARE(split.setData(split.index(0, split.ColumnIndex("SA_CYCLELENGTH")), 125, Qt::EditRole), true);
        QVERIFY(LoadDayPlan(DM->Con(), &day, kSa, 1) > 0);
        QVERIFY(LoadSpecialPlan(DM->Con(), &special, kSa) > 0);
        Edit(day, 0, "SA_OFFSET", 9);
        Edit(special, 0, "SA_MON", 2);
        TGridModel week;
        Week(&week, kSa, {{1, "1"}});   // Sunday 2 -> 1: an update, which the trigger refuses
        const TcdvTod::TSplitSaveResult r = TcdvTod::SaveSplits(
            DM->Con(), dtMariaDB, split, kLc, kSa, 1, false,
            [&] { return SaveGroupPlans(DM->Con(), day, special, week, kSa, 1); });
        QVERIFY(!r.Ok);
        QVERIFY(r.Error.contains("week row locked"));
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) FROM SCS_M_INTTPLAN "
                        "WHERE INT_LCNO = 1 AND INT_TPLAN = 1 ORDER BY INT_TPLANINDEX"),
                 time);
        QCOMPARE(Column("SELECT SA_CYCLELENGTH FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN = 1 ORDER BY SA_APLANINDEX"),
                 cycles);
        QCOMPARE(DayRows(kSa, 1), days);
        QCOMPARE(SpecialRows(kSa), specials);
        QCOMPARE(WeekRows(kSa), weeks);
        // every edit is kept for the next try
        QCOMPARE(day.State(0), QStringLiteral("M"));
        QCOMPARE(day.Value(0, "SA_OFFSET").toInt(), 9);
        QCOMPARE(special.State(0), QStringLiteral("M"));
        QCOMPARE(split.Value(0, "INT_OFFSET").toInt(), 33);
    }

    void copyDayPlan()
    {
        QVERIFY(Exec("INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR) VALUES (1, 4, 6, 22), (1, 4, 9, 23)"));
        const QStringList plan1 = DayRows(kSa, 1);
        const QStringList plan3 = DayRows(kSa, 3);
        TGridModel day;
        QVERIFY(LoadDayPlan(DM->Con(), &day, kSa, 1) > 0);
        const TcdvTod::TSplitSaveResult r
            = CopyDayPlan(DM->Con(), dtMariaDB, day, kSa, 1, {1, 4}, ReadDayPlanTargets(DM->Con(), kSa, {1, 4}));
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 1);
        QCOMPARE(DayRows(kSa, 4), plan1);
        QCOMPARE(DayRows(kSa, 1), plan1);
        QCOMPARE(DayRows(kSa, 3), plan3);
        QCOMPARE(DayRows(2, 4).size(), 5);   // other groups untouched
    }

    void groupZero()
    {
        TGridModel day, special;
        day.SetColumns(DayPlanColumns());
        QCOMPARE(LoadDayPlan(DM->Con(), &day, 0, 1), 0);
        Edit(day, 0, "SA_STARTHOUR", 6);
        special.SetColumns(SpecialPlanColumns());
        TGridModel week;
        Week(&week, 0, {{1, "1"}});
        QVERIFY(DM->Con().transaction());
        QCOMPARE(SaveGroupPlans(DM->Con(), day, special, week, 0, 1), 2);
        QVERIFY(DM->Con().commit());
        QCOMPARE(DayRows(0, 1), QStringList{"1 6 0 0 0 0 0"});
        QCOMPARE(WeekRows(0), QStringList{"1 1"});
    }
};

QTEST_MAIN(TestTodDayPlans)
#include "tst_tod_dayplans.moc"

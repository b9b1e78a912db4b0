// The on-board unit positions without their window, on the demo city: one unit's
// positions in a period, the newest positions of every unit, the units in use for
// the picker and its preselected row, the one-day period check and the positions
// in the page's compact form.
#include <QDate>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

#include "EditorFixture.h"
#include "core/db/untDM.h"
#include "network/ObeTrajectory.h"

using EditorFixture::Column;

namespace {
// Name of the database the fixture opens in initTestCase.
const char *const kDb = "tst_obe_trajectory";

// Runs the prepared query and turns each row into "unit HH:mm column2 column6". Only hours and
// minutes of the time are kept. For the inserted row ('OBE0002', …, 1, 2, 0.1, 0.2, 'RSE0003') the
// test expects "OBE0002 10:00 1 RSE0003".
QStringList Rows(QSqlQuery &q)
{
    QStringList out;
    // A failed exec returns the error text as the only row, so the QCOMPARE that follows prints
    // the database's message instead of an empty list.
    if (!q.exec()) return {q.lastError().text()};
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toDateTime().toString(QStringLiteral("HH:mm"))
                   + QLatin1Char(' ') + q.value(2).toString() + QLatin1Char(' ') + q.value(6).toString();
    return out;
}
} // namespace

// Tests ObeTrajectory's SQL texts against the fixture's database, and its pure helpers on literal
// values. The database is opened once for all slots, so rows inserted by one slot stay for the
// slots declared after it.
class TestObeTrajectory : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    // The connection stays open for every slot; each query runs on DM->Con().
    void initTestCase() { QVERIFY(FDb.Open(kDb, true)); }
    void cleanupTestCase() { FDb.Close(); }

    void searchOfOneUnit()
    {
        // The bounds are today's date plus HHmmss, because the demo positions searched here carry
        // the current day.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QSqlQuery q(DM->Con());
        // The SQL text is built for the MariaDB dialect, and its named placeholders are bound
        // below.
        q.prepare(ObeTrajectory::SearchSql(dtMariaDB));
        q.bindValue(QStringLiteral(":YYMMDD1"), day + QStringLiteral("090100"));
        q.bindValue(QStringLiteral(":YYMMDD2"), day + QStringLiteral("090300"));
        q.bindValue(QStringLiteral(":OBE_ID"), QStringLiteral("OBE0001"));
        // Only OBE0001's rows inside 09:01:00–09:03:00 come, newest first.
        QCOMPARE(Rows(q), QStringList({"OBE0001 09:03 375025438 RSE0001", "OBE0001 09:02 375006445 RSE0001",
                                       "OBE0001 09:01 374992924 RSE0001"}));
    }

    // The newest position of every unit, with no period and no unit; two rows at a
    // unit's newest time both come.
    void recentIgnoresUnitAndPeriod()
    {
        // Two rows for OBE0002 at the same time with different RSEs. RecentSql must return both as
        // that unit's newest, not pick one.
        QVERIFY(FDb.Run(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY VALUES ('OBE0002', '2020-01-01 10:00:00', "
                                       "1, 2, 0.1, 0.2, 'RSE0003'), ('OBE0002', '2020-01-01 10:00:00', 3, 4, "
                                       "0.3, 0.4, 'RSE0002');")));
        QSqlQuery q(DM->Con());
        q.prepare(ObeTrajectory::RecentSql());
        QStringList rows = Rows(q);
        // There is one row each for OBE0001 and OBE0003 and two tied rows for OBE0002. The demo
        // rows are newer than the inserted pair, so they come first and the tied pair last.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.mid(0, 2), QStringList({"OBE0001 09:04 375044110 RSE0001", "OBE0003 09:04 374979403 RSE0002"}));
        // Rows sharing one time have no fixed order, so they are sorted before comparing.
        QStringList tied = rows.mid(2); // one time: either order
        tied.sort();
        QCOMPARE(tied, QStringList({"OBE0002 10:00 1 RSE0003", "OBE0002 10:00 3 RSE0002"}));
    }

    void pickerListsUnitsInUse()
    {
        QSqlQuery q(DM->Con());
        // The ids are sorted because the test does not rely on the order PickerSql returns.
        // OBE0002 is expected among the units in use.
        QVERIFY(q.exec(ObeTrajectory::PickerSql()));
        QStringList ids;
        while (q.next()) ids << q.value(0).toString();
        ids.sort();
        QCOMPARE(ids, QStringList({"OBE0001", "OBE0002", "OBE0003"}));
    }

    // PreselectRow gives the index of the wanted id. Matching is exact, so "b" does not find "B"
    // and falls back to row 0. An empty wanted id also gives 0, and only an empty list gives -1.
    void preselect_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("row");
        QTest::newRow("found") << QStringList{"A", "B", "C"} << "C" << 2;
        QTest::newRow("exact only") << QStringList{"A", "B"} << "b" << 0;
        QTest::newRow("none wanted") << QStringList{"A", "B"} << "" << 0;
        QTest::newRow("empty list") << QStringList{} << "A" << -1;
    }
    void preselect()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, wanted);
        QFETCH(int, row);
        QCOMPARE(ObeTrajectory::PreselectRow(ids, wanted), row);
    }

    // Each end is checked against a fixed start of 08:00:00. A span just under 24 hours is
    // accepted, exactly 24 hours or more is refused, and a zero-length span is accepted.
    void period_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a second short of a day") << "2024-05-02 07:59:59" << true;
        QTest::newRow("a day") << "2024-05-02 08:00:00" << false;
        QTest::newRow("more") << "2024-05-03 07:00:00" << false;
        QTest::newRow("same instant") << "2024-05-01 08:00:00" << true;
    }
    void period()
    {
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        // Parses the fixed-format text into a QDateTime for both ends.
        const auto at = [](const QString &t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
        QCOMPARE(ObeTrajectory::PeriodWithinDay(at(QStringLiteral("2024-05-01 08:00:00")), at(to)), accepted);
    }

    // A period cut into parts read side by side: newest first, each second in one
    // part only, the parts together the whole period.
    void periodParts_data()
    {
        // Worked case: ten seconds, 00:00:00–00:00:09, in four parts gives 3, 2, 3 and 2 seconds,
        // listed newest first. Two seconds in four yields only two one-second parts, and a
        // reversed or one-second period comes back as one part unchanged.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QStringList>("expected"); // "from/to" of each part
        QTest::newRow("a day in four") << "2024-05-01 08:00:00" << "2024-05-02 07:59:59" << 4
                                       << QStringList{"2024-05-02 02:00:00/2024-05-02 07:59:59",
                                                      "2024-05-01 20:00:00/2024-05-02 01:59:59",
                                                      "2024-05-01 14:00:00/2024-05-01 19:59:59",
                                                      "2024-05-01 08:00:00/2024-05-01 13:59:59"};
        QTest::newRow("ten seconds in four") << "2024-05-01 00:00:00" << "2024-05-01 00:00:09" << 4
                                             << QStringList{"2024-05-01 00:00:07/2024-05-01 00:00:09",
                                                            "2024-05-01 00:00:05/2024-05-01 00:00:06",
                                                            "2024-05-01 00:00:02/2024-05-01 00:00:04",
                                                            "2024-05-01 00:00:00/2024-05-01 00:00:01"};
        QTest::newRow("two seconds in four") << "2024-05-01 23:59:59" << "2024-05-02 00:00:00" << 4
                                             << QStringList{"2024-05-02 00:00:00/2024-05-02 00:00:00",
                                                            "2024-05-01 23:59:59/2024-05-01 23:59:59"};
        QTest::newRow("one second") << "2024-05-01 08:00:00" << "2024-05-01 08:00:00" << 4
                                    << QStringList{"2024-05-01 08:00:00/2024-05-01 08:00:00"};
        QTest::newRow("reversed") << "2024-05-01 09:00:00" << "2024-05-01 08:00:00" << 4
                                  << QStringList{"2024-05-01 09:00:00/2024-05-01 08:00:00"};
        QTest::newRow("one part") << "2024-05-01 08:00:00" << "2024-05-01 10:00:00" << 1
                                  << QStringList{"2024-05-01 08:00:00/2024-05-01 10:00:00"};
    }
    // Each part is a pair of inclusive from/to times, written as "from/to" for comparison.
    void periodParts()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, parts);
        QFETCH(QStringList, expected);
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        QStringList got;
        for (const auto &[f, t] : ObeTrajectory::PeriodParts(QDateTime::fromString(from, format),
                                                             QDateTime::fromString(to, format), parts))
            got << f.toString(format) + QLatin1Char('/') + t.toString(format);
        QCOMPARE(got, expected);
    }

    // The positions in the page's compact form: texts once per batch, times and raw
    // coordinates as differences to the previous position, corrected coordinates as
    // numbers; a batch starts its sums anew.
    void compactBatches()
    {
        const QString unit = QStringLiteral("<b>\"x"), rse = QStringLiteral("R\\1</script>");
        // The rows are newest first. The second row uses another unit and an empty RSE, and its
        // corrected latitude is not a number. The fourth row has no time.
        const QList<ObeTrajectory::TTrajectoryRow> rows = {
            {unit, rse, QDateTime(QDate(2024, 5, 1), QTime(9, 0, 2)), 375673627, 1269876543, QStringLiteral("37.5"),
             QStringLiteral("127.25")},
            {QStringLiteral("OBE2"), QString(), QDateTime(QDate(2024, 5, 1), QTime(9, 0, 1)), 375000000, 1270000000,
             QStringLiteral("1);alert(1"), QStringLiteral("127")},
            {unit, rse, QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0)), 375000137, 1270000260, QStringLiteral("-0.5"),
             QStringLiteral("1e-3")},
            {unit, QStringLiteral("R4"), QDateTime(), 10000000, 20000000, QStringLiteral("1"), QStringLiteral("2")},
        };
        // With at most three positions a batch, the first three rows form one batch and the fourth
        // starts a second batch.
        const QList<ObeTrajectory::TPositionBatch> b = ObeTrajectory::PositionBatches(rows, 3);
        QCOMPARE(b.size(), 2);
        // 2024-05-01 09:00:02 is 19,844 days and 32,402 seconds after 1970-01-01.
        QCOMPARE(b[0].Texts, QStringLiteral("[\"\\u003Cb\\u003E\\\"x\",\"OBE2\"],[\"R\\\\1\\u003C/script\\u003E\",\"\"]"));
        // Each position adds its time, then the index of its unit in the first text list and of
        // its RSE in the second. The first time is absolute and each later time is a difference:
        // 1714554002, then -1 and -1.
        QCOMPARE(b[0].Common, QStringLiteral("1714554002,0,0,-1,1,1,-1,0,0"));
        // The first raw pair is absolute, then the differences follow: 375000000 − 375673627 =
        // −673627 and 1270000000 − 1269876543 = 123457, then 375000137 − 375000000 = 137 and 260.
        QCOMPARE(b[0].Raw, QStringLiteral("375673627,1269876543,-673627,123457,137,260"));
        // A text that is no number is 0; one the page's reader would not take is written anew.
        QCOMPARE(b[0].Corrected, QStringLiteral("37.5,127.25,0,127,-0.5,0.001"));
        // A position without a time; the sums start at 0 again.
        QCOMPARE(b[1].Texts, QStringLiteral("[\"\\u003Cb\\u003E\\\"x\"],[\"R4\"]"));
        // A missing time is written as null. The second batch's unit and RSE indices start again
        // at 0 in its own lists.
        QCOMPARE(b[1].Common, QStringLiteral("null,0,0"));
        QCOMPARE(b[1].Raw, QStringLiteral("10000000,20000000"));
        QCOMPARE(b[1].Corrected, QStringLiteral("1,2"));
        // No rows give no batches. Called with one argument, the default batch size applies.
        QVERIFY(ObeTrajectory::PositionBatches({}).isEmpty());

        // A batch goes to the page with both kinds, named by its search, part and
        // place in the part; the map button's call carries the kinds ticked.
        const ObeTrajectory::TPositionBatch one{QStringLiteral("[\"U\"],[\"R\"]"), QStringLiteral("5,0,0"),
                                                QStringLiteral("1,2"), QStringLiteral("3,4")};
        // The arguments name search 12, part 3 and place 0 in the part, followed by the batch's
        // four texts.
        QCOMPARE(ObeTrajectory::StageScript(12, 3, 0, one),
                 QStringLiteral(" obeHistoryStage(12,3,0,[\"U\"],[\"R\"],\"5,0,0\",\"1,2\",\"3,4\"); "));
        QCOMPARE(ObeTrajectory::KeepScript(12), QStringLiteral(" obeHistoryKeep(12); "));
        QCOMPARE(ObeTrajectory::ShowScript(true, true), QStringLiteral(" obeHistoryShow(true,true); "));
        QCOMPARE(ObeTrajectory::ShowScript(true, false), QStringLiteral(" obeHistoryShow(true,false); "));
        QCOMPARE(ObeTrajectory::ShowScript(false, true), QStringLiteral(" obeHistoryShow(false,true); "));
        // With neither kind ticked, no script is produced, so nothing is sent to the page.
        QCOMPARE(ObeTrajectory::ShowScript(false, false), QString());
    }

    // Corrected coordinates as the database gives them, numbers or texts: the page's
    // JSON reader takes only its own number form, so any other text of a finite
    // number is written anew.
    void correctedNumbers_data()
    {
        // Each stored value is sent as one corrected coordinate. Finite numbers are kept in the
        // page's number form; NaN, infinity, null, out-of-range and non-numeric texts become 0.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("number") << QVariant(37.5673627) << "37.5673627";
        QTest::newRow("negative number") << QVariant(-127.25) << "-127.25";
        // A small double is written in exponent form, 1e-05, which the page's reader accepts.
        QTest::newRow("small number") << QVariant(0.00001) << "1e-05";
        QTest::newRow("not a number") << QVariant(std::nan("")) << "0";
        QTest::newRow("infinite") << QVariant(-HUGE_VAL) << "0";
        QTest::newRow("null") << QVariant() << "0";
        QTest::newRow("plain") << QVariant(QStringLiteral("37.5673627")) << "37.5673627";
        QTest::newRow("negative") << QVariant(QStringLiteral("-127.25")) << "-127.25";
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << "0";
        QTest::newRow("leading zero") << QVariant(QStringLiteral("0.5")) << "0.5";
        QTest::newRow("zeros before a digit") << QVariant(QStringLiteral("007")) << "7";
        QTest::newRow("no integer part") << QVariant(QStringLiteral(".5")) << "0.5";
        QTest::newRow("no fraction digits") << QVariant(QStringLiteral("5.")) << "5";
        QTest::newRow("plus") << QVariant(QStringLiteral("+37.5")) << "37.5";
        QTest::newRow("exponent") << QVariant(QStringLiteral("3.75e1")) << "37.5";
        QTest::newRow("blanks") << QVariant(QStringLiteral(" 37.5 ")) << "37.5";
        QTest::newRow("out of range") << QVariant(QStringLiteral("1e999")) << "0";
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << "0";
        QTest::newRow("script") << QVariant(QStringLiteral("1);alert(1")) << "0";
        QTest::newRow("decimal comma") << QVariant(QStringLiteral("37,5")) << "0";
    }
    void correctedNumbers()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, sent);
        // Only the coordinates are set. The fixed longitude "1" makes each expected text end in
        // ",1".
        ObeTrajectory::TTrajectoryRow row;
        row.Lat = stored;
        row.Lng = QStringLiteral("1");
        // A single row gives a single batch, whose Corrected text holds just this row's pair.
        QCOMPARE(ObeTrajectory::PositionBatches({row}).value(0).Corrected, sent + QStringLiteral(",1"));
    }
};

// Runs every slot in declaration order, which the rows inserted by recentIgnoresUnitAndPeriod rely
// on for later slots.
QTEST_MAIN(TestObeTrajectory)
#include "tst_obe_trajectory.moc"

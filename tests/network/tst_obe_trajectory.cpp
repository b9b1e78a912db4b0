// The on-board unit positions without their window, on the demo city: one unit's
// positions in a period, the newest positions of every unit, the units in use for
// the picker and its preselected row, the one-day period check, raw coordinates
// in degrees and the escaped marker script.
#include <QDate>
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "core/untDM.h"
#include "network/ObeTrajectory.h"

using EditorFixture::Column;

namespace {
const char *const kDb = "tst_obe_trajectory";

QStringList Rows(QSqlQuery &q)
{
    QStringList out;
    if (!q.exec()) return {q.lastError().text()};
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toDateTime().toString(QStringLiteral("HH:mm"))
                   + QLatin1Char(' ') + q.value(2).toString() + QLatin1Char(' ') + q.value(6).toString();
    return out;
}
} // namespace

class TestObeTrajectory : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb, true)); }
    void cleanupTestCase() { FDb.Close(); }

    void searchOfOneUnit()
    {
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QSqlQuery q(DM->Con());
        q.prepare(ObeTrajectory::SearchSql(dtMariaDB));
        q.bindValue(QStringLiteral(":YYMMDD1"), day + QStringLiteral("090100"));
        q.bindValue(QStringLiteral(":YYMMDD2"), day + QStringLiteral("090300"));
        q.bindValue(QStringLiteral(":OBE_ID"), QStringLiteral("OBE0001"));
        QCOMPARE(Rows(q), QStringList({"OBE0001 09:03 375025438 RSE0001", "OBE0001 09:02 375006445 RSE0001",
                                       "OBE0001 09:01 374992924 RSE0001"}));
    }

    // The newest position of every unit, with no period and no unit; two rows at a
    // unit's newest time both come.
    void recentIgnoresUnitAndPeriod()
    {
        QVERIFY(FDb.Run(QStringLiteral("INSERT INTO SCS_L_TRAJECTORY VALUES ('OBE0002', '2020-01-01 10:00:00', "
                                       "1, 2, 0.1, 0.2, 'RSE0003'), ('OBE0002', '2020-01-01 10:00:00', 3, 4, "
                                       "0.3, 0.4, 'RSE0002');")));
        QSqlQuery q(DM->Con());
        q.prepare(ObeTrajectory::RecentSql());
        QStringList rows = Rows(q);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.mid(0, 2), QStringList({"OBE0001 09:04 375044110 RSE0001", "OBE0003 09:04 374979403 RSE0002"}));
        QStringList tied = rows.mid(2); // one time: either order
        tied.sort();
        QCOMPARE(tied, QStringList({"OBE0002 10:00 1 RSE0003", "OBE0002 10:00 3 RSE0002"}));
    }

    void pickerListsUnitsInUse()
    {
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec(ObeTrajectory::PickerSql()));
        QStringList ids;
        while (q.next()) ids << q.value(0).toString();
        ids.sort();
        QCOMPARE(ids, QStringList({"OBE0001", "OBE0002", "OBE0003"}));
    }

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
        const auto at = [](const QString &t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
        QCOMPARE(ObeTrajectory::PeriodWithinDay(at(QStringLiteral("2024-05-01 08:00:00")), at(to)), accepted);
    }

    void marker()
    {
        QCOMPARE(ObeTrajectory::RawDegrees(375673627), QStringLiteral("37.5673627"));
        QCOMPARE(ObeTrajectory::RawDegrees(-1270000000), QStringLiteral("-127"));
        const QList<ObeTrajectory::TTrajectoryRow> rows = {
            {QStringLiteral("<b>\"x"), QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("R\\1</script>"),
             375673627, 1269876543, QStringLiteral("37.5"), QStringLiteral("127.25")},
            {QStringLiteral("OBE2"), QStringLiteral("2024-05-01 09:00:01"), QString(), 375000000, 1270000000,
             QStringLiteral("1);alert(1"), QStringLiteral("127")},
            {QStringLiteral("OBE3"), QStringLiteral("2024-05-01 09:00:02"), QStringLiteral("R3"), 10000000, 20000000,
             QStringLiteral("1"), QStringLiteral("2")},
        };
        // Both kinds, two positions a call: raw ones first, dark blue, then the corrected
        // ones, orange; a corrected coordinate that is not a number reaches the page as 0.
        const QStringList s = ObeTrajectory::HistoryScripts(rows, true, true, 2);
        const QString texts12 = QStringLiteral("[\"\\u003Cb\\u003E\\\"x\",\"OBE2\"],[\"2024-05-01 09:00:00\","
                                               "\"2024-05-01 09:00:01\"],[\"R\\\\1\\u003C/script\\u003E\",\"\"]); ");
        const QString texts3 = QStringLiteral("[\"OBE3\"],[\"2024-05-01 09:00:02\"],[\"R3\"]); ");
        QCOMPARE(s, QStringList({QStringLiteral(" obeHistoryAdd(\"darkblue\",[37.5673627,126.9876543,37.5,127],") + texts12,
                                 QStringLiteral(" obeHistoryAdd(\"darkblue\",[1,2],") + texts3,
                                 QStringLiteral(" obeHistoryAdd(\"orange\",[37.5,127.25,0,127],") + texts12,
                                 QStringLiteral(" obeHistoryAdd(\"orange\",[1,2],") + texts3}));
        // Only the ticked kind; nothing at all for no rows.
        const QStringList corrected = ObeTrajectory::HistoryScripts(rows, false, true);
        QCOMPARE(corrected.size(), 1);
        QVERIFY(corrected[0].startsWith(QStringLiteral(" obeHistoryAdd(\"orange\",[37.5,127.25,0,127,1,2],")));
        QVERIFY(ObeTrajectory::HistoryScripts({}, true, true).isEmpty());
    }
};

QTEST_MAIN(TestObeTrajectory)
#include "tst_obe_trajectory.moc"

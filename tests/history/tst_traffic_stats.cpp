// The traffic statistics on the demo city and the generator's rows of two days
// ending on a fixed day (intersections 1 to 3 with approach traffic; 13 and 30 with
// detector data):
//   - the generated statistics: stamped at the start of their period, each row the
//     log aggregated over its period (volumes summed, the rest averaged);
#include <QTest>

#include "HistoryFixture.h"

using namespace HistoryFixture;

class TestTrafficStats : public QObject
{
    Q_OBJECT
    THistoryDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_traffic_stats"), 3));
    }

    // ---------------------------------------------------------------- generated rows

    void generatedStatistics_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("key");      // equal columns of statistics S and log L
        QTest::addColumn<QString>("end");      // end of the period of S.<time>
        QTest::addColumn<QString>("pairs");    // "S column=aggregate of L column", comma-separated
        QTest::addColumn<int>("rows");         // rows of intersection 3 (or detector 30/2) over the two days
        const QString intKey = QStringLiteral("S.INT_LCNO = L.INT_LCNO AND S.INT_DIR1 = L.INT_DIR1 AND S.INT_DIR2 = L.INT_DIR2");
        const QString intPairs = QStringLiteral("INT_QL=AVG(L.INT_QL),INT_SPD=AVG(L.INT_AVGSPD),"
                                                "INT_MOVELENGTH=AVG(L.INT_MOVELENGTH),INT_OCC=AVG(L.INT_SUMOCC),"
                                                "INT_NOCC=AVG(L.INT_SUMNOCC),INT_SMT=AVG(L.INT_SUMSMT),"
                                                "INT_VOL=SUM(L.INT_SUMVOL),INT_DS=AVG(L.INT_DS)");
        const QString detKey = QStringLiteral("S.INT_LCNO = L.INT_LCNO AND S.TFDT_NO = L.TFDT_NO");
        const QString detPairs = QStringLiteral("TFDT_SMT=AVG(L.TFDT_SMT),TFDT_SFR=AVG(L.TFDT_SFR),"
                                                "TFDT_OCC=AVG(L.TFDT_OCC),TFDT_NOCC=AVG(L.TFDT_NOCC),"
                                                "TFDT_VOL=SUM(L.TFDT_WGHVOL),TFDT_SPD=AVG(L.TFDT_WGHSPD),"
                                                "TFDT_DS=AVG(L.TFDT_WGHDS)");
        // Intersection 3 has six approaches with two movements each.
        QTest::newRow("intersection, 15 minutes") << "SCS_S_INTTRAFFIC15MIN" << "SCS_L_INTTRAFFIC" << intKey
                                                  << "+ INTERVAL 15 MINUTE" << intPairs << 2 * 96 * 12;
        QTest::newRow("intersection, hour") << "SCS_S_INTTRAFFICHOUR" << "SCS_L_INTTRAFFIC" << intKey
                                            << "+ INTERVAL 1 HOUR" << intPairs << 2 * 24 * 12;
        QTest::newRow("intersection, day") << "SCS_S_INTTRAFFICDAY" << "SCS_L_INTTRAFFIC" << intKey
                                           << "+ INTERVAL 1 DAY" << intPairs << 2 * 12;
        QTest::newRow("intersection, month") << "SCS_S_INTTRAFFICMON" << "SCS_L_INTTRAFFIC" << intKey
                                             << "+ INTERVAL 1 MONTH" << intPairs << 12;
        QTest::newRow("detector, 15 minutes") << "SCS_S_TFDTTRAFFIC15MIN" << "SCS_L_TFDT" << detKey
                                              << "+ INTERVAL 15 MINUTE" << detPairs << 2 * 96;
        QTest::newRow("detector, hour") << "SCS_S_TFDTTRAFFICHOUR" << "SCS_L_TFDT" << detKey << "+ INTERVAL 1 HOUR"
                                        << detPairs << 2 * 24;
        QTest::newRow("detector, day") << "SCS_S_TFDTTRAFFICDAY" << "SCS_L_TFDT" << detKey << "+ INTERVAL 1 DAY"
                                       << detPairs << 2;
        QTest::newRow("detector, month") << "SCS_S_TFDTTRAFFICMON" << "SCS_L_TFDT" << detKey << "+ INTERVAL 1 MONTH"
                                         << detPairs << 1;
    }

    void generatedStatistics()
    {
        QFETCH(QString, table);
        QFETCH(QString, log);
        QFETCH(QString, key);
        QFETCH(QString, end);
        QFETCH(QString, pairs);
        QFETCH(int, rows);
        const bool det = table.contains(QStringLiteral("TFDT"));
        const QString time = det ? QStringLiteral("TFDT_CREDATE") : QStringLiteral("INT_CREDATE");
        const QString mine = det ? QStringLiteral("S.INT_LCNO = 30 AND S.TFDT_NO = 2") : QStringLiteral("S.INT_LCNO = 3");
        QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM %1 S WHERE %2").arg(table, mine)), qint64(rows));
        // Stamped at the start: 15-minute rows on a quarter, others on the hour, the day,
        // the first of the month.
        QString misplaced = QStringLiteral("SECOND(%1) <> 0 OR MINUTE(%1) % 15 <> 0").arg(time);
        if (!table.endsWith(QStringLiteral("15MIN")))
            misplaced += QStringLiteral(" OR MINUTE(%1) <> 0").arg(time);
        if (table.endsWith(QStringLiteral("DAY")) || table.endsWith(QStringLiteral("MON")))
            misplaced += QStringLiteral(" OR HOUR(%1) <> 0").arg(time);
        if (table.endsWith(QStringLiteral("MON")))
            misplaced += QStringLiteral(" OR DAY(%1) <> 1").arg(time);
        QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, misplaced)), qint64(0));
        // Every measure equals the log over the period (the generated days hold every
        // 5-minute row, so averages of averages are averages of the log).
        QStringList checks;
        for (const QString &p : pairs.split(QLatin1Char(','))) {
            const QString column = p.section(QLatin1Char('='), 0, 0);
            const QString agg = p.section(QLatin1Char('='), 1);
            checks << QStringLiteral("ABS(S.%1 - (SELECT %2 FROM %3 L WHERE %4 AND L.%5 >= S.%5 AND L.%5 < S.%5 %6)) > 0.0001")
                          .arg(column, agg, log, key, time, end);
        }
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 S WHERE %2 AND (%3)")
                                .arg(table, mine, checks.join(QStringLiteral(" OR ")));
        QCOMPARE(Number(sql), qint64(0));
    }
};

QTEST_MAIN(TestTrafficStats)
#include "tst_traffic_stats.moc"

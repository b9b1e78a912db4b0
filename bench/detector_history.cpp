// The detector windows over a large detector log: 1,000,000 generated rows of
// SCS_L_TFDT (intersections 13 and 30 of the demo city, channels 1 to 18, a row
// every 5 minutes, about 96 days) in the fixture's MariaDB.
//   - the detector history's search of one intersection's 18 channels over a day:
//     the time until the first block of 100 rows is in the grid's model and the count
//     is known, beside a plain SELECT of the same rows by the key (INT_LCNO, TFDT_NO,
//     TFDT_CREDATE), and their ratio;
//   - 16 channels' day of 5-minute rows charted (one line series per channel, the
//     bottom axis over the day; then the chart drawn as a picture) beside the plain
//     SELECT of those rows, and the ratios of both.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-detector_history [runs]
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "HistoryBench.h"
#include "TestDb.h"
#include "TestDbAdmin.h"
#include "history/DetectorSql.h"
#include "windowkit/TrafficChart.h"

namespace {

const QString kDb = QStringLiteral("bench_detector_history");
const QDate kFirst(2026, 1, 1);
constexpr int kRows = 1000000;
constexpr int kChannels = 18;

bool Exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The log in one INSERT ... SELECT over MariaDB's number sequence: intersection 13
// or 30 by seq MOD 2, channel 1 + (seq DIV 2) MOD 18, its step seq DIV 36 every 300 s.
bool Generate(QSqlDatabase db)
{
    QElapsedTimer t;
    t.start();
    const QString sql = QStringLiteral(
        "INSERT INTO SCS_L_TFDT (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_REDVOL, TFDT_QUEUE, TFDT_SMT, TFDT_SFR, TFDT_OCC,"
        " TFDT_NOCC, TFDT_WGHVOL, TFDT_WGHSPD, TFDT_WGHDS, TFDT_DOCSTATUS, TFDT_OCCSTATUS, TFDT_STATUS1, TFDT_STATUS2,"
        " TFDT_STATUS3, TFDT_STATUS4, TFDT_STATUS5, TFDT_STATUS6, TFDT_STATUS7) "
        "SELECT IF(seq MOD 2 = 0, 13, 30), 1 + (seq DIV 2) MOD %1, '%2' + INTERVAL (seq DIV %3) * 300 SECOND,"
        " seq MOD 10, seq MOD 200, seq MOD 50, 100 + seq MOD 100, seq MOD 300, (seq * 7) MOD 300, seq MOD 30,"
        " seq MOD 80, seq MOD 100, 1 + seq MOD 4, seq MOD 100, 1, 0, 0, 0, seq MOD 97 = 0, 0, 0 FROM seq_0_to_%4")
                            .arg(kChannels)
                            .arg(kFirst.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
                            .arg(2 * kChannels)
                            .arg(kRows - 1);
    if (!Exec(db, sql) || !Exec(db, QStringLiteral("ANALYZE TABLE SCS_L_TFDT")))
        return false;
    std::printf("generated %d SCS_L_TFDT rows in %.1f s\n", kRows, t.elapsed() / 1000.0);
    return true;
}

// "1,2,...,n": the channels as the windows list them (one key range per channel).
QString Channels(int n)
{
    QStringList c;
    for (int i = 1; i <= n; ++i)
        c << QString::number(i);
    return c.join(QLatin1Char(','));
}

// The rows of the channels over the day charted: one series per channel (its
// volumes, labelled by time), the bottom axis over the longest series, the picture.
double ChartMs(QSqlDatabase db, const QString &sql, int *points, int *series, double *builtMs)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    TTrafficChart chart;
    chart.resize(1200, 700);
    QList<TChartPoint> current;
    int channel = -1, longest = 0;
    *points = 0;
    auto flush = [&] {
        if (current.isEmpty())
            return;
        const int k = chart.AddSeries(QStringLiteral("TDFT#%1").arg(channel), QColor::fromHsv((channel * 40) % 360, 200, 200));
        chart.SetValueMarks(k, false);
        chart.SetPoints(k, current);
        longest = std::max(longest, int(current.size()));
        *points += current.size();
        current.clear();
    };
    while (q.next()) {
        if (q.value(0).toInt() != channel) {
            flush();
            channel = q.value(0).toInt();
        }
        current << TChartPoint{q.value(1).toString(), q.value(2).toDouble()};
    }
    flush();
    chart.SetBottomRange(0, longest);
    *builtMs = t.nsecsElapsed() / 1e6;
    const QImage picture = chart.Picture();
    *series = chart.SeriesCount();
    if (picture.isNull())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

using namespace HistoryBench;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (!TestDb::create(kDb, true))
        return 1;
    // Filled by the administrative account; read as the console's.
    if (!Generate(TestDb::openAdmin(kDb)))
        return 1;
    QSqlDatabase db = TestDb::open(kDb);
    if (!db.isOpen())
        return 1;
    const QDate day = kFirst.addDays(40);
    const QString from = day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    const QString to = day.toString(Qt::ISODate) + QStringLiteral(" 23:59:59");

    // The detector history: the first page of 18 channels of intersection 30 over a day.
    {
        TDetectorHistoryQuery query;
        query.TCDV_ID = 30;
        for (int c = 1; c <= kChannels; ++c)
            query.Channels << c;
        query.From = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
        query.To = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959");
        QStringList status;
        for (int k = 1; k <= DetectorStatusCount; ++k)
            status << QStringLiteral(" CASE T2.TFDT_STATUS%1 WHEN 1 THEN 'E' WHEN 0 THEN '-' END").arg(k);
        const QString plainSql = QStringLiteral("SELECT * FROM SCS_L_TFDT FORCE INDEX (PRIMARY) WHERE INT_LCNO = 30 "
                                                "AND TFDT_NO IN (%1) AND TFDT_CREDATE BETWEEN '%2' AND '%3'")
                                     .arg(Channels(kChannels), from, to);
        QList<double> search, plain;
        qint64 count = 0, rows = 0;
        int fetched = 0;
        for (int r = 0; r < runs; ++r) {
            const double s = SearchMs(db, DetectorHistorySearch(dtMariaDB, status, query), DetectorHistoryColumnNames(),
                                      &count, &fetched);
            const double p = PlainMs(db, plainSql, &rows);
            if (s < 0 || p < 0)
                return 1;
            search << s;
            plain << p;
        }
        const double sm = Median(search), pm = Median(plain);
        std::printf("detector history, 18 channels over a day: first %d rows with count %lld: %8.2f ms   "
                    "plain SELECT of %lld rows by key: %8.2f ms   ratio %.2f\n",
                    fetched, count, sm, rows, pm, pm > 0 ? sm / pm : 0.0);
    }

    // 16 channels' day charted, beside the plain statement of those rows.
    {
        const QString sql = QStringLiteral("SELECT TFDT_NO, DATE_FORMAT(TFDT_CREDATE, '%H:%i:%s'), TFDT_WGHVOL FROM SCS_L_TFDT"
                                           " WHERE INT_LCNO = 30 AND TFDT_NO IN (%1) AND TFDT_CREDATE BETWEEN '%2'"
                                           " AND '%3' ORDER BY TFDT_NO, TFDT_CREDATE")
                                .arg(Channels(16), from, to);
        QList<double> charted, built, plain;
        qint64 rows = 0;
        int points = 0, series = 0;
        for (int r = 0; r < runs; ++r) {
            double b = 0;
            const double c = ChartMs(db, sql, &points, &series, &b);
            const double p = PlainMs(db, sql, &rows);
            if (c < 0 || p < 0)
                return 1;
            charted << c;
            built << b;
            plain << p;
        }
        const double cm = Median(charted), bm = Median(built), pm = Median(plain);
        std::printf("16 channels' day charted: %d series of %d points built %8.2f ms, drawn as a picture %8.2f ms   "
                    "plain SELECT of %lld rows: %8.2f ms   ratios %.2f and %.2f\n",
                    series, points, bm, cm, rows, pm, pm > 0 ? bm / pm : 0.0, pm > 0 ? cm / pm : 0.0);
    }
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

// The day reports over one day of cycle records of 1,024 intersections (a cycle every
// 120 s: 737,280 rows of SCS_L_INTOPERATERST for the day, beside the same for the day
// before and after) in the fixture's MariaDB: each report's statement read to its
// end, as a ratio to a plain COUNT of the day's rows through the time index
// (INT_CREDATE). The reports: operation information at 08:00 (every intersection,
// one district), the actuated-control count (every intersection checked), the
// spill-back control count (the demo city's spill-back set-up), cycle status by time
// of day (the plans of the demo groups), cycle status history by hour and by half
// hour over the day. Then the two report windows as the operator waits for them,
// from the search to the drawn grid (the statements on worker connections, the rows
// loaded): the actuated-control count of the day with every intersection checked,
// beside the plain COUNT of the day, and the cycle status history over the three
// days (both grids), beside the plain COUNT of the three days.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-day_reports [runs]
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "HistoryBench.h"
#include "TestDb.h"
#include "history/CycleStatusSql.h"
#include "history/OperateInfoSql.h"
#include "history/ReportSql.h"

namespace {

const QString kDb = QStringLiteral("bench_day_reports");
const QDate kDay(2026, 2, 11);
constexpr int kLcs = 1024;
constexpr int kPerDay = 720; // one cycle every 120 s

// Intersections 1..1024 in the demo groups 1 to 4 and districts 1 and 2 (the demo's own
// rows stay), and three days of cycle records from the day before on.
bool Generate(QSqlDatabase db)
{
    QElapsedTimer t;
    t.start();
    const QString lcs = QStringLiteral(
        "INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, INT_REGFLAG, POLICE_CODE) "
        "SELECT seq, CONCAT('교차로', seq), 1 + seq MOD 4, 1 + seq DIV 4, 1, 1 + seq MOD 2 FROM seq_1_to_%1")
                            .arg(kLcs);
    const int rows = kLcs * kPerDay * 3;
    const QString log = QStringLiteral(
        "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
        "INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4) "
        "SELECT 1 + seq MOD %1, '%2' + INTERVAL (seq DIV %1) * 120 + seq MOD 97 SECOND, seq MOD 6, 100 + seq MOD 61, "
        "seq MOD 100, 30, 30, 30, 30, 25, 35, 30, 30 FROM seq_0_to_%3")
                            .arg(kLcs)
                            .arg(kDay.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
                            .arg(rows - 1);
    if (!HistoryBench::Exec(db, lcs) || !HistoryBench::Exec(db, log)
        || !HistoryBench::Exec(db, QStringLiteral("ANALYZE TABLE SCS_L_INTOPERATERST")))
        return false;
    std::printf("generated %d intersections and %d SCS_L_INTOPERATERST rows (3 days) in %.1f s\n", kLcs, rows,
                t.elapsed() / 1000.0);
    return true;
}

} // namespace

using namespace HistoryBench;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QSqlDatabase db = OpenGenerated(kDb, Generate);
    if (!db.isValid())
        return 1;

    const QString plainSql = QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST FORCE INDEX (IX_SCS_L_INTOPERATERST_DATE) "
                                            "WHERE INT_CREDATE >= '%1 00:00:00' AND INT_CREDATE < '%2 00:00:00'")
                                 .arg(kDay.toString(Qt::ISODate), kDay.addDays(1).toString(Qt::ISODate));
    struct TReport
    {
        const char *Name;
        QString Sql;
        QVariantMap Params;
    };
    QList<int> every; // every intersection checked: IN lists of 1,000 and 24
    for (int lc = 1; lc <= kLcs; ++lc)
        every << lc;
    const QList<TReport> reports{
        {"operation information 08:00", OperateInfoSql(dtMariaDB, false), OperateInfoParams(kDay, 8, 0)},
        {"operation information, district", OperateInfoSql(dtMariaDB, true), OperateInfoParams(kDay, 8, 1)},
        {"actuated-control count, all", ActControlCountSql(dtMariaDB, every), ActControlCountParams(kDay)},
        {"spill-back control count, gap 5", SpillbackCountSql(dtMariaDB), SpillbackCountParams(kDay, 5)},
        {"cycle status by time of day", CycleTodSql(dtMariaDB), CycleTodParams(kDay)},
        {"cycle status history by hour", CycleHourSql(dtMariaDB), CycleHistoryParams(kDay, kDay)},
        {"cycle status history by 30 min", CycleHalfHourSql(dtMariaDB), CycleHistoryParams(kDay, kDay)},
    };
    QList<double> plain;
    qint64 count = 0;
    for (int r = 0; r < runs; ++r) {
        const double p = PlainMs(db, plainSql, &count);
        if (p < 0)
            return 1;
        plain << p;
    }
    const double pm = Median(plain);
    std::printf("plain COUNT of the day's rows through INT_CREDATE: %8.2f ms\n", pm);
    for (const TReport &report : reports) {
        QList<double> times;
        qint64 rows = 0;
        for (int r = 0; r < runs; ++r) {
            const double ms = PlainMs(db, report.Sql, &rows, report.Params);
            if (ms < 0)
                return 1;
            times << ms;
        }
        const double m = Median(times);
        std::printf("%-34s %5lld rows: %9.2f ms   ratio to the plain COUNT %6.2f\n", report.Name, rows, m,
                    pm > 0 ? m / pm : 0.0);
    }
    // The windows, on a data module of the benchmark's database.
    {
        TWindowDb windows(kDb);
        if (!windows.Open())
            return 1;
        const QString threeDays = QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST FORCE INDEX (IX_SCS_L_INTOPERATERST_DATE) "
                                                 "WHERE INT_CREDATE >= '%1 00:00:00' AND INT_CREDATE < '%2 00:00:00'")
                                      .arg(kDay.addDays(-1).toString(Qt::ISODate), kDay.addDays(2).toString(Qt::ISODate));
        QList<double> plain3;
        for (int r = 0; r < runs; ++r)
            plain3 << PlainMs(db, threeDays, &count);
        const double p3 = Median(plain3);
        {
            qint64 rows = 0;
            const double ms = ActControlCountWindowMs(kDay, runs, &rows);
            RatioLine("window: actuated-control count", rows, ms, "the day's COUNT", pm);
        }
        {
            qint64 rows = 0;
            const double ms = CycleHistoryWindowMs(kDay.addDays(-1), kDay.addDays(1), runs, &rows);
            // The same two grids read by one statement each, one after the other.
            QList<double> single;
            qint64 singleRows = 0;
            for (int r = 0; r < runs; ++r) {
                const QVariantMap span = CycleHistoryParams(kDay.addDays(-1), kDay.addDays(1));
                single << PlainMs(db, CycleHourSql(dtMariaDB), &singleRows, span)
                              + PlainMs(db, CycleHalfHourSql(dtMariaDB), &singleRows, span);
            }
            std::printf("plain COUNT of the 3 days' rows through INT_CREDATE: %8.2f ms\n", p3);
            RatioLine("one statement per grid, 3 days", singleRows, Median(single), "the 3 days' COUNT", p3);
            RatioLine("window: cycle status history, 3 days", rows, ms, "the 3 days' COUNT", p3);
        }
    }

    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

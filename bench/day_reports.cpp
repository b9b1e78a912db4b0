// The day reports over one day of cycle records of 1,024 intersections: 737,280
// generated records (SCS_L_INTOPERATERST, a cycle every 120 s) in the fixture's
// MariaDB, every intersection registered with a police district and every fourth
// with an active spill-back set-up. For each report, its statement read to the
// end beside a plain COUNT of that day's records through the index on INT_CREDATE,
// and their ratio, in one run.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-day_reports [runs]
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "HistoryBench.h"
#include "TestDb.h"
#include "history/ReportSql.h"

using namespace HistoryBench;

namespace {

const QString kDb = QStringLiteral("bench_day_reports");
const QDate kDay(2026, 3, 14);
constexpr int kLcs = 1024;
constexpr int kCycles = 86400 / 120;

// Intersections 42 to 1,024 beside the demo city's, every one with district 1 or 2;
// spill-back set-ups held by intersection 1 for every fourth; the day's cycle
// records: intersection 1 + seq MOD 1,024, cycle seq DIV 1,024 every 120 s, modes 1
// to 5, four phases per ring with varying differences and one-ring phases.
bool Generate(QSqlDatabase db)
{
    QElapsedTimer t;
    t.start();
    const QString day = kDay.toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList sql{
        QStringLiteral("INSERT IGNORE INTO SCS_M_POLICE_CODE (POLICE_CODE, POLICE_NAME) VALUES (1, 'A'), (2, 'B')"),
        QStringLiteral("INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_LCTYPE, INT_SANO, INT_SAINDEX, "
                       "INT_REGFLAG, POLICE_CODE) SELECT seq, CONCAT('LC', seq), 2, 1 + seq MOD 200, seq, 1, "
                       "1 + seq MOD 2 FROM seq_42_to_%1")
            .arg(kLcs),
        QStringLiteral("UPDATE SCS_M_INTLC SET POLICE_CODE = 1 WHERE POLICE_CODE IS NULL"),
        QStringLiteral("DELETE FROM SCS_M_INTSPILLBACK"),
        QStringLiteral("INSERT INTO SCS_M_INTSPILLBACK (INT_LCNO, INT_SPILLBACKINDEX, INT_SPILLBACKINT, "
                       "INT_SPILLBACKACTIVE) SELECT 1 + seq DIV 8, 1 + seq MOD 8, seq * 4, 1 FROM seq_1_to_%1")
            .arg(kLcs / 4),
        QStringLiteral("DELETE FROM SCS_L_INTOPERATERST"),
        QStringLiteral(
            "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
            "INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4) "
            "SELECT 1 + seq MOD %1, '%2 00:00:00' + INTERVAL (seq DIV %1) * 120 SECOND, 1 + seq MOD 5, 120, seq MOD 120, "
            "30 + seq MOD 7, 30, 30, 30 - seq MOD 7, IF(seq MOD 11 = 0, 0, 25), 35 + seq MOD 3, 30, 30 - seq MOD 3 "
            "FROM seq_0_to_%3")
            .arg(kLcs)
            .arg(day)
            .arg(kLcs * kCycles - 1),
        QStringLiteral("ANALYZE TABLE SCS_L_INTOPERATERST"),
    };
    for (const QString &s : sql)
        if (!Exec(db, s))
            return false;
    std::printf("generated %d SCS_L_INTOPERATERST rows in %.1f s\n", kLcs * kCycles, t.elapsed() / 1000.0);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (!TestDb::create(kDb, true))
        return 1;
    QSqlDatabase db = TestDb::open(kDb);
    if (!db.isOpen() || !Generate(db))
        return 1;

    QList<int> all;
    for (int lc = 1; lc <= kLcs; ++lc)
        all << lc;
    struct TReport
    {
        const char *Name;
        QString Sql;
        QVariantMap Params;
    };
    // Each day report of the console, with the statement and values its window sends.
    const QList<TReport> reports{
        {"actuated-control count", ActControlCountSql(dtMariaDB, all), ActControlCountParams(kDay)},
        {"spill-back control count", SpillbackCountSql(dtMariaDB), SpillbackCountParams(kDay, 1)},
    };
    const QString plainSql = QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST FORCE INDEX "
                                            "(IX_SCS_L_INTOPERATERST_DATE) WHERE INT_CREDATE >= '%1 00:00:00' AND "
                                            "INT_CREDATE < '%2 00:00:00'")
                                 .arg(kDay.toString(Qt::ISODate), kDay.addDays(1).toString(Qt::ISODate));
    for (const TReport &r : reports) {
        QList<double> report, plain;
        qint64 rows = 0, counted = 0;
        for (int i = 0; i < runs; ++i) {
            const double s = PlainMs(db, r.Sql, &rows, r.Params);
            const double p = PlainMs(db, plainSql, &counted);
            if (s < 0 || p < 0)
                return 1;
            report << s;
            plain << p;
        }
        const double sm = Median(report), pm = Median(plain);
        std::printf("%-26s %5lld rows: %9.2f ms   plain COUNT of the day's records: %8.2f ms   ratio %.2f\n", r.Name,
                    rows, sm, pm, pm > 0 ? sm / pm : 0.0);
    }
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

// The intersection signal-operation history over a large log: 1,000,000 generated
// cycle records (SCS_L_INTOPERATERST, 41 intersections, a cycle every 120 s, about
// 34 days) in the fixture's MariaDB; for one intersection over a day and over a
// week, the time until the first block of 100 rows is in the grid's model and the
// count is known, beside a plain SELECT of the same rows through the key
// (INT_LCNO, INT_CREDATE), and their ratio.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-signal_history [runs]
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "TestDb.h"
#include "windowkit/HistoryQuery.h"
#include "history/HistorySql.h"
#include "HistoryBench.h"

namespace {

const QString kDb = QStringLiteral("bench_signal_history");
const QDate kFirst(2026, 2, 10);
constexpr int kRows = 1000000;
constexpr int kLcs = 41;

// The log in one INSERT ... SELECT over MariaDB's number sequence: intersection
// 1 + seq MOD 41, its cycle number seq DIV 41 every 120 s, splits of four phases
// per ring summing to the cycle.
bool Generate(QSqlDatabase db)
{
    QElapsedTimer t;
    t.start();
    const QString sql = QStringLiteral(
        "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
        "INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, "
        "INT_PASPLIT1, INT_PBSPLIT1, INT_PPC_FLASH, INT_PPC_ALLRED, INT_PPC_APHASE, INT_PPC_BPHASE) "
        "SELECT 1 + seq MOD %1, '%2' + INTERVAL (seq DIV %1) * 120 SECOND, 1 + seq MOD 5, 120, seq MOD 120, "
        "30 + seq MOD 7, 30, 30, 30 - seq MOD 7, 25, 35 + seq MOD 3, 30, 30 - seq MOD 3, 20, 25, 0, 0, 0, 0 "
        "FROM seq_0_to_%3")
                            .arg(kLcs)
                            .arg(kFirst.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
                            .arg(kRows - 1);
    if (!HistoryBench::Exec(db, sql) || !HistoryBench::Exec(db, QStringLiteral("ANALYZE TABLE SCS_L_INTOPERATERST")))
        return false;
    std::printf("generated %d SCS_L_INTOPERATERST rows in %.1f s\n", kRows, t.elapsed() / 1000.0);
    return true;
}

} // namespace

using namespace HistoryBench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QSqlDatabase db = OpenGenerated(kDb, Generate);
    if (!db.isValid())
        return 1;

    const QDate day = kFirst.addDays(20);
    struct TCase
    {
        const char *Name;
        QDate From;
    };
    for (const TCase &c : {TCase{"intersection 7 over a day", day}, TCase{"intersection 7 over a week", day.addDays(-6)}}) {
        TSignalHistoryQuery query;
        query.Log = TSignalLog::Result;
        query.TCDV_ID = 7;
        query.From = c.From.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
        query.To = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959");
        const QString plainSql = QStringLiteral("SELECT * FROM SCS_L_INTOPERATERST FORCE INDEX (PRIMARY) WHERE INT_LCNO = 7 "
                                                "AND INT_CREDATE BETWEEN '%1 00:00:00' AND '%2 23:59:59'")
                                     .arg(c.From.toString(Qt::ISODate), day.toString(Qt::ISODate));
        QList<double> search, plain;
        qint64 count = 0, rows = 0;
        int fetched = 0;
        for (int r = 0; r < runs; ++r) {
            const double s = SearchMs(db, SignalHistorySearch(dtMariaDB, query), SignalHistoryColumnNames(), &count, &fetched);
            const double p = PlainMs(db, plainSql, &rows);
            if (s < 0 || p < 0)
                return 1;
            search << s;
            plain << p;
        }
        const double sm = Median(search), pm = Median(plain);
        std::printf("%-28s first %d rows with count %lld: %8.2f ms   plain SELECT of %lld rows by key: %8.2f ms   ratio %.2f\n",
                    c.Name, fetched, count, sm, rows, pm, pm > 0 ? sm / pm : 0.0);
    }
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

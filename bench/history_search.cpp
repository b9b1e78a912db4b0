// The event history's search over a large log: 1,000,000 generated SCS_L_EVENT
// rows (30 days, 41 intersections, 4 groups) in the fixture's MariaDB; for an
// intersection over a week, a group over a day and all intersections over a day,
// the time until the first block of 100 rows is in the grid's model and the count
// is known, beside a plain SELECT of the same rows through the same key
// ((EVENT_KIND, EVENT_NO, EVENT_CREDATE) or (EVENT_CREDATE)), and their ratio.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-history_search [runs]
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

const QString kDb = QStringLiteral("bench_history");
const QDate kDay(2026, 3, 14);
constexpr int kRows = 1000000;
constexpr int kDays = 30;

// The log in one INSERT ... SELECT over MariaDB's number sequence (seq_1_to_N of the
// sequence engine), the values spread by fixed multiplications: the same rows every run.
bool Generate(QSqlDatabase db)
{
    const QString first = kDay.addDays(-(kDays - 1)).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    QElapsedTimer t;
    t.start();
    const QString sql = QStringLiteral(
        "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
        "SELECT '%1' + INTERVAL ((seq * 7919 * 104729) MOD %2) SECOND, IF(r < 5, 3, 2), 2, "
        "IF(r < 5, 1 + seq MOD 4, 1 + (seq * 31) MOD 41), "
        "CASE WHEN r < 5 THEN 64 WHEN r < 10 THEN 96 WHEN r < 55 THEN 33 ELSE 32 END, (seq * 13) MOD 6, 'bench' "
        "FROM (SELECT seq, (seq * 48271) MOD 100 AS r FROM seq_1_to_%3) S")
                            .arg(first).arg(kDays * 86400).arg(kRows);
    if (!HistoryBench::Exec(db, sql) || !HistoryBench::Exec(db, QStringLiteral("ANALYZE TABLE SCS_L_EVENT")))
        return false;
    std::printf("generated %d SCS_L_EVENT rows in %.1f s\n", kRows, t.elapsed() / 1000.0);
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

    const QString dayFrom = kDay.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
    const QString dayTo = kDay.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959");
    const QString weekFrom = kDay.addDays(-6).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
    const QString d0 = kDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString d1 = kDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    const QString w0 = kDay.addDays(-6).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");

    struct TCase
    {
        const char *Name;
        TEventTabQuery Query;
        QString Plain;
    };
    TEventTabQuery lc;
    lc.Scope = TEventScope::Intersection;
    lc.Number = 7;
    lc.From = weekFrom;
    lc.To = dayTo;
    TEventTabQuery group;
    group.Scope = TEventScope::Group;
    group.Number = 2;
    group.From = dayFrom;
    group.To = dayTo;
    TEventTabQuery all;
    all.Scope = TEventScope::All;
    all.From = dayFrom;
    all.To = dayTo;
    const QList<TCase> cases{
        {"intersection 7 over a week", lc,
         QStringLiteral("SELECT * FROM SCS_L_EVENT FORCE INDEX (IX_SCS_L_EVENT_NO) WHERE EVENT_KIND = 2 AND EVENT_NO = 7 "
                        "AND EVENT_CREDATE BETWEEN '%1' AND '%2' AND EVENT_CODE <> 96").arg(w0, d1)},
        {"group 2 over a day", group,
         QStringLiteral("SELECT * FROM SCS_L_EVENT FORCE INDEX (IX_SCS_L_EVENT_DATE) WHERE EVENT_CREDATE BETWEEN '%1' AND '%2' "
                        "AND EVENT_KIND = 2 AND EVENT_CODE <> 96 AND EVENT_NO IN (SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = 2)")
             .arg(d0, d1)},
        {"all intersections over a day", all,
         QStringLiteral("SELECT * FROM SCS_L_EVENT FORCE INDEX (IX_SCS_L_EVENT_DATE) WHERE EVENT_CREDATE BETWEEN '%1' AND '%2' "
                        "AND EVENT_KIND = 2 AND EVENT_CODE <> 96").arg(d0, d1)},
    };
    for (const TCase &c : cases) {
        QList<double> search, plain, list;
        qint64 count = 0, rows = 0;
        int fetched = 0;
        for (int r = 0; r < runs; ++r) {
            double l = 0;
            const double s = SearchMs(db, EventTabSearch(dtMariaDB, c.Query), EventTabColumnNames(etIntersection), &count, &fetched, &l);
            list << l;
            const double p = PlainMs(db, c.Plain, &rows);
            if (s < 0 || p < 0)
                return 1;
            search << s;
            plain << p;
        }
        const double sm = Median(search), pm = Median(plain);
        std::printf("%-30s first %d rows with count %lld: %8.2f ms (list %.2f ms)   plain SELECT of %lld rows by key: %8.2f ms   ratio %.2f\n",
                    c.Name, fetched, count, sm, Median(list), rows, pm, pm > 0 ? sm / pm : 0.0);
    }
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

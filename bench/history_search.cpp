// The history grids at a real centre's volume: two weeks of 1,024 intersections in
// the fixture's MariaDB, 10,321,920 cycle records (one every two minutes each) and
// 2,000,000 events, each table made by one INSERT ... SELECT over the sequence
// engine. For the event history over every intersection and both weeks it times what
// the operator waits for, each beside the plain indexed SELECT of the same rows in
// the same run, as a ratio:
//   the first block; the block at row 10,000 and at row 1,000,000 (read block after
//   block as the grid scrolls); a re-sort and its next block (beside one plain sort of
//   the keys); a filter list (goal under 0.5 s); a filtered block; the count; an
//   export of 100,000 rows (read aside and written);
// and the signal history of one intersection over both weeks (first block, block at
// row 5,000). A 10 ms timer runs on this thread meanwhile; its longest lateness is
// how long a window would have been frozen (the count, the filter list and the
// export are waited for as the window waits, with events processed).
// Then the day reports over three days: the actuated-control count and the cycle
// status by time of day, beside a plain count of the same day's cycle records.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-history_search [days]
// With HISTORY_BENCH_KEEP=1 the database an earlier run generated is used again when
// it holds the same rows (the generation takes minutes).
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "HistoryBench.h"
#include "TestDb.h"
#include "core/GridExport.h"
#include "foundation/DbConnection.h"
#include "history/CycleStatusSql.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryQuery.h"
#include "history/HistorySql.h"
#include "history/ReportSql.h"

namespace {

const QString kDb = QStringLiteral("bench_history_scale");
const QDate kLast(2026, 3, 14);
constexpr int kIntersections = 1024;
constexpr int kEvents = 2000000;

int gDays = 14;
qint64 gPool = 134217728; // the server's buffer pool before the run

QString FirstInstant()
{
    return kLast.addDays(-(gDays - 1)).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The intersections, the cycle records (intersection after intersection, in the key's
// order) and the events, each in one statement; the same rows every run.
bool Generate(QSqlDatabase db)
{
    using HistoryBench::Exec;
    QElapsedTimer t;
    t.start();
    const int perLc = gDays * 720;
    const qint64 cycles = qint64(perLc) * kIntersections;
    const QString first = FirstInstant();
    // A centre's server keeps its busy tables' indexes in memory; the fixture's small
    // buffer pool is widened for the run (given back at the end).
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT @@innodb_buffer_pool_size")) && q.next())
            gPool = q.value(0).toLongLong();
    }
    Exec(db, QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 2147483648"));
    bool ok = Exec(db, QStringLiteral("INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO) "
                                      "SELECT seq, CONCAT('교차로 ', seq), 1 + seq MOD 200 FROM seq_1_to_%1")
                           .arg(kIntersections));
    ok = ok && Exec(db, QStringLiteral(
        "INSERT INTO SCS_L_INTOPERATERST (INT_CREDATE, INT_LCNO, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
        "INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4) "
        "SELECT '%1' + INTERVAL ((seq MOD %2) * 120 + (seq DIV %2) MOD 120) SECOND, 1 + seq DIV %2, "
        "(seq * 7) MOD 6, 100 + (seq * 13) MOD 60, (seq * 3) MOD 100, 30, 25, IF(seq MOD 7 = 0, 0, 20), 25, "
        "30, 25, 20, IF(seq MOD 5 = 0, 0, 25) FROM seq_0_to_%3")
                             .arg(first).arg(perLc).arg(cycles - 1));
    ok = ok && Exec(db, QStringLiteral(
        "INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE, EVENT_VALUE, EVENT_DESC) "
        "SELECT '%1' + INTERVAL ((seq * 7919 * 104729) MOD %2) SECOND, IF(r < 3, 3, 2), 2, "
        "IF(r < 3, 1 + seq MOD 200, 1 + (seq * 31) MOD %3), "
        "CASE WHEN r < 3 THEN 64 WHEN r < 8 THEN 96 WHEN r < 50 THEN 33 ELSE 32 END, (seq * 13) MOD 6, "
        "IF(seq MOD 50 = 0, NULL, CONCAT('bench ', seq MOD 40)) "
        "FROM (SELECT seq, (seq * 48271) MOD 100 AS r FROM seq_1_to_%4) S ORDER BY 1")
                             .arg(first).arg(gDays * 86400).arg(kIntersections).arg(kEvents));
    ok = ok && Exec(db, QStringLiteral("ANALYZE TABLE SCS_L_EVENT, SCS_L_INTOPERATERST, SCS_M_INTLC"));
    if (ok)
        std::printf("generated %lld cycle records and %d events in %.1f s\n", cycles, kEvents, t.elapsed() / 1000.0);
    return ok;
}

// The database an earlier run left, when it holds this run's rows; invalid otherwise.
QSqlDatabase Kept()
{
    if (qEnvironmentVariableIntValue("HISTORY_BENCH_KEEP") != 1)
        return {};
    QSqlDatabase db = TestDb::open(kDb);
    QSqlQuery q(db);
    const qint64 cycles = qint64(gDays) * 720 * kIntersections;
    if (!db.isOpen()
        || !q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM SCS_L_INTOPERATERST), (SELECT COUNT(*) FROM SCS_L_EVENT "
                                  "WHERE EVENT_DESC LIKE 'bench %' OR EVENT_DESC IS NULL), @@innodb_buffer_pool_size"))
        || !q.next() || q.value(0).toLongLong() != cycles || q.value(1).toLongLong() < kEvents)
        return {};
    gPool = q.value(2).toLongLong();
    HistoryBench::Exec(db, QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 2147483648"));
    std::printf("using the %lld cycle records and events generated before\n", cycles);
    return db;
}

double Ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void Line(const char *what, double ms, const char *plainWhat, double plainMs, double goal = 2.0)
{
    const double ratio = plainMs > 0 ? ms / plainMs : 0;
    std::printf("%-44s %9.2f ms   %-34s %9.2f ms   ratio %6.2f (goal %.1f)%s\n", what, ms, plainWhat, plainMs, ratio,
                goal, ratio > goal ? "  OVER" : "");
}

// The plain indexed read of the 100 event rows from a position, with the grid's
// columns: at or before the record time `at` in the index's order, past `skip` rows
// of that second; `extra` narrows the search.
QString PlainEventBlock(const THistoryState &state, const QString &extra, const QString &at, int skip)
{
    QString from = state.SearchPart;
    from.replace(QStringLiteral("FROM SCS_L_EVENT E "), QStringLiteral("FROM SCS_L_EVENT E FORCE INDEX (IX_SCS_L_EVENT_SEEK) "));
    return QStringLiteral("SELECT ") + state.SelectList + from + extra
        + (at.isEmpty() ? QString() : QStringLiteral(" AND E.EVENT_CREDATE <= '") + at + QStringLiteral("'"))
        + QStringLiteral(" ORDER BY E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, "
                         "E.EVENT_VALUE LIMIT 100 OFFSET %1")
              .arg(skip);
}

// The median of five timings after one to warm the cache.
double Median5(const std::function<double()> &run)
{
    run();
    QList<double> v;
    for (int i = 0; i < 5; ++i)
        v << run();
    return HistoryBench::Median(v);
}

// The grid's position after its last row: the record time of the last row (from its
// key text) and how many rows of that second were read.
void Position(const THistoryListModel &model, QString *at, int *ties)
{
    const QString last = model.KeyValue(model.rowCount() - 1).left(14);
    *at = QDateTime::fromString(last, QStringLiteral("yyyyMMddHHmmss")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    *ties = 0;
    for (int r = model.rowCount() - 1; r >= 0 && model.KeyValue(r).left(14) == last; --r)
        ++*ties;
}

// Reads blocks until the grid holds `rows` rows; false on an error.
bool ScrollTo(THistoryListModel &model, int rows)
{
    while (model.rowCount() < rows && model.canFetchMore({}))
        model.fetchMore({});
    return model.rowCount() >= rows && !model.LastError().isValid();
}

} // namespace

using namespace HistoryBench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        gDays = std::max(2, atoi(argv[1]));
    QSqlDatabase db = Kept();
    if (!db.isValid())
        db = OpenGenerated(kDb, Generate);
    if (!db.isValid())
        return 1;

    // How long this thread is kept from its events: a 10 ms timer's longest lateness.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, worst = 0;
    const char *worstIn = "";
    const char *action = "";
    // Only what a window does counts: the plain reads beside it and the bench's own
    // scrolling to a far row are not the window's.
    bool counting = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (counting && now - lastTick - 10 > worst) {
            worst = now - lastTick - 10;
            worstIn = action;
        }
        lastTick = now;
    });
    ticker.start(10);
    auto settle = [&] {
        // The timer's own start, not the generation, is the reference.
        QCoreApplication::processEvents();
        lastTick = clock.elapsed();
    };
    settle();
    // A window's action: timed from here, and the lateness it caused counted when the
    // events are processed after it.
    QElapsedTimer t;
    auto watchStart = [&](const char *what) {
        settle();
        action = what;
        counting = true;
        t.restart();
    };
    auto watchEnd = [&](double ms) {
        QCoreApplication::processEvents();
        counting = false;
        return ms;
    };

    TDBInfo info;
    info.DBType = dtMariaDB;
    info.Server = QStringLiteral("127.0.0.1");
    info.Port = QString::number(TestDb::port());
    info.UserID = TestDb::user();
    info.UserPW = TestDb::password();
    info.DBName = kDb;
    const TDBConnectionFactory factory(info, 10);

    TEventTabQuery all;
    all.Tab = etIntersection;
    all.Scope = TEventScope::All;
    all.From = kLast.addDays(-(gDays - 1)).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
    all.To = kLast.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959");
    const QString where = QStringLiteral("E.EVENT_CREDATE BETWEEN '%1' AND '%2 23:59:59' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96")
                              .arg(FirstInstant(), kLast.toString(QStringLiteral("yyyy-MM-dd")));
    THistoryState state;
    state.Compose(EventTabSearch(dtMariaDB, all));
    QList<THistoryColumn> columns;
    for (const QString &n : EventTabColumnNames(etIntersection))
        columns << THistoryColumn{n, n};
    THistoryListModel model;
    model.SetColumns(columns);
    qint64 rows = 0;
    QSqlError e;
    std::printf("\nevent history, every intersection, %d days\n", gDays);

    // First block.
    t.start();
    bool opened = true;
    const double firstMs = Median5([&] {
        watchStart("first block");
        opened = opened && model.Open(db, dtMariaDB, state.List(), &e);
        return watchEnd(Ms(t));
    });
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    Line("first block", firstMs, "plain read of its 100 rows",
         Median5([&] { return PlainMs(db, PlainEventBlock(state, {}, {}, 0), &rows, state.Params); }));
    settle();

    // Blocks at rows 10,000 and 1,000,000.
    for (const int at : {10000, 1000000}) {
        if (!ScrollTo(model, at)) {
            std::fprintf(stderr, "the list ended before row %d\n", at);
            break;
        }
        QString instant;
        int ties = 0;
        Position(model, &instant, &ties);
        watchStart("block at a row");
        model.fetchMore({});
        const double blockMs = watchEnd(Ms(t));
        const QByteArray what = QStringLiteral("block at row %L1").arg(at).toUtf8();
        Line(what.constData(), blockMs, "plain read of its 100 rows",
             Median5([&] { return PlainMs(db, PlainEventBlock(state, {}, instant, ties), &rows, state.Params); }));
        settle();
    }

    // The count, waited for as the window waits (aside, events processed).
    {
        qint64 count = 0;
        watchStart("count");
        HistoryRunAside(factory, [&](QSqlDatabase &aside, QSqlError *error) {
            QSqlQuery q(aside);
            if (!HistoryExec(q, state.CountSql(), state.ListParams(), error))
                return false;
            count = q.next() ? q.value(0).toLongLong() : 0;
            return true;
        }, &e);
        const double countMs = watchEnd(Ms(t));
        const double plain = PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + where, &rows);
        std::printf("(%lld rows)\n", count);
        Line("count", countMs, "plain COUNT(*)", plain);
    }

    // A filter list (the code texts) aside.
    {
        const QString expression = EventTabFilterExpressions(dtMariaDB, etIntersection).at(3);
        bool sampled = false;
        watchStart("filter list");
        HistoryRunAside(factory, [&](QSqlDatabase &aside, QSqlError *error) {
            QSqlQuery q(aside);
            QList<THistoryFilterEntry> entries;
            bool more = false;
            return HistoryReadFilterList(aside, dtMariaDB, state, 3, expression, THistoryPanel::FilterListLimit,
                                         QStringLiteral("(empty)"), &entries, &more, &sampled, error,
                                         THistoryPanel::FilterListBudgetMs, THistoryPanel::FilterSampleRows);
        }, &e);
        const double listMs = watchEnd(Ms(t));
        std::printf("%-44s %9.2f ms   goal under 500 ms%s%s\n", "filter list of the event code", listMs,
                    listMs > 500 ? "  OVER" : "", sampled ? "  (newest records' values)" : "");
        watchStart("time ranges");
        HistoryRunAside(factory, [&](QSqlDatabase &aside, QSqlError *error) {
            QSqlQuery q(aside);
            return HistoryExec(q, state.TimeSpanSql(dtMariaDB), state.ListParams(), error) && q.next();
        }, &e);
        const double spanMs = watchEnd(Ms(t));
        std::printf("%-44s %9.2f ms   goal under 500 ms%s\n", "filter list of the time (ranges)", spanMs,
                    spanMs > 500 ? "  OVER" : "");
    }

    // A filtered block: one event code's text.
    {
        THistoryState filtered = state;
        filtered.Filter.Kind = THistoryFilter::fkValue;
        filtered.Filter.Column = 3;
        filtered.Filter.Expression = QStringLiteral("EC.EVENT_DESC");
        QSqlQuery code(db);
        if (code.exec(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 33")) && code.next())
            filtered.Filter.Value = code.value(0);
        THistoryListModel m;
        m.SetColumns(columns);
        const double ms = Median5([&] {
            watchStart("filtered block");
            m.Open(db, dtMariaDB, filtered.List(), &e);
            return watchEnd(Ms(t));
        });
        Line("filtered block (code 33)", ms, "plain read of its 100 rows",
             Median5([&] {
                 return PlainMs(db, PlainEventBlock(state, QStringLiteral(" AND E.EVENT_CODE = 33"), {}, 0), &rows,
                                state.Params);
             }));
        settle();
    }

    // A re-sort by the intersection's name, read once into the ordered copy, and its
    // next block.
    {
        THistoryState sorted = state;
        sorted.FSQLOrderStr = QStringLiteral("ORDER BY LC_NAME DESC");
        sorted.SortTable = HistorySortTableName();
        THistoryListModel m;
        m.SetColumns(columns);
        watchStart("re-sort");
        // Made on a worker connection, as the window makes it, while this thread
        // keeps serving its events.
        std::atomic<qint64> worker{0};
        THistoryListModel::TFirstBlock first;
        const bool opened = HistoryMakeSortCopy(factory, sorted, sorted.SortTable, &worker, &e, false,
                                                [&](QSqlDatabase &aside, QSqlError *error) {
                                                    return THistoryListModel::ReadFirstBlock(aside, dtMariaDB, sorted.List(),
                                                                                             columns, &first, error);
                                                });
        if (opened)
            m.Adopt(db, dtMariaDB, sorted.List(), first);
        const double resortMs = watchEnd(Ms(t));
        if (!opened)
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        const double keys = PlainMs(db, QStringLiteral("SELECT I.INT_NAME, E.EVENT_CREDATE, E.EVENT_KIND, E.EVENT_NO, "
                                                       "E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE FROM SCS_L_EVENT E LEFT JOIN "
                                                       "SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO WHERE ")
                                            + where
                                            + QStringLiteral(" ORDER BY I.INT_NAME DESC, E.EVENT_CREDATE DESC, E.EVENT_KIND, "
                                                             "E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE"),
                                    &rows);
        Line("re-sort by name (first block)", resortMs, "one plain sort of the keys", keys);
        watchStart("its next block");
        m.fetchMore({});
        const double nextMs = watchEnd(Ms(t));
        // Its rows are found again by their keys through the event table's index: beside
        // the plain indexed read of a hundred rows.
        Line("its next block", nextMs, "plain read of 100 rows",
             Median5([&] { return PlainMs(db, PlainEventBlock(state, {}, {}, 100), &rows, state.Params); }));
        Exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + sorted.SortTable);
        settle();
    }

    // An export of 100,000 rows: the first hours of the last day, read aside and
    // written as a workbook.
    {
        THistoryState part = state;
        TEventTabQuery hours = all;
        const qint64 perDay = kEvents / gDays;
        const int seconds = int(std::min<qint64>(86399, 100000LL * 86400 / std::max<qint64>(1, perDay * 90 / 100)));
        hours.From = kLast.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
        hours.To = QDateTime(kLast, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyyMMddHHmmss"));
        part.Compose(EventTabSearch(dtMariaDB, hours));
        TXlsxTable table;
        double readMs = 0;
        QString why;
        const QString file = QStringLiteral("%1/bench_history_export.xlsx").arg(TestDb::serverDir());
        watchStart("export");
        // Read and written on the worker, as the window exports.
        HistoryRunAside(factory, [&](QSqlDatabase &aside, QSqlError *error) {
            if (!HistoryResultTable(aside, columns, part.ListSql(), part.ListParams(), &table, error))
                return false;
            readMs = Ms(t);
            return WriteXlsxTable(file, table, &why);
        }, &e);
        const double exportMs = watchEnd(Ms(t));
        QFile::remove(file);
        const QString plainWhere = QStringLiteral("E.EVENT_CREDATE BETWEEN '%1' AND '%2' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96")
                                       .arg(QDateTime(kLast, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                            QDateTime(kLast, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const double plain = PlainMs(db, QStringLiteral("SELECT E.* FROM SCS_L_EVENT E WHERE ") + plainWhere
                                             + QStringLiteral(" ORDER BY E.EVENT_CREDATE DESC"), &rows);
        std::printf("(%lld rows exported; reading them %.2f ms)\n", qint64(table.Rows.size()), readMs);
        Line("export (read and written)", exportMs, "plain SELECT of its rows", plain, 10.0);
        settle();
    }

    // The signal history of one intersection over both weeks.
    {
        TSignalHistoryQuery sq;
        sq.TCDV_ID = 512;
        sq.From = all.From;
        sq.To = all.To;
        THistoryState signal;
        signal.Compose(SignalHistorySearch(dtMariaDB, sq));
        QList<THistoryColumn> cols;
        for (const QString &n : SignalHistoryColumnNames())
            cols << THistoryColumn{n, n};
        THistoryListModel m;
        m.SetColumns(cols);
        const double firstSignal = Median5([&] {
            watchStart("signal history: first");
            m.Open(db, dtMariaDB, signal.List(), &e);
            return watchEnd(Ms(t));
        });
        const QString plainWhere = QStringLiteral("INT_LCNO = 512 AND INT_CREDATE BETWEEN '%1' AND '%2 23:59:59'")
                                       .arg(FirstInstant(), kLast.toString(QStringLiteral("yyyy-MM-dd")));
        Line("signal history of one intersection: first", firstSignal, "plain read of its 100 rows",
             Median5([&] {
                 return PlainMs(db, QStringLiteral("SELECT * FROM SCS_L_INTOPERATERST WHERE ") + plainWhere
                                        + QStringLiteral(" ORDER BY INT_CREDATE DESC LIMIT 100"),
                                &rows);
             }));
        if (ScrollTo(m, 5000)) {
            const QString last = m.KeyValue(m.rowCount() - 1).left(14);
            const QString at = QDateTime::fromString(last, QStringLiteral("yyyyMMddHHmmss")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            watchStart("signal history: block");
            m.fetchMore({});
            const double blockMs = watchEnd(Ms(t));
            Line("signal history: block at row 5,000", blockMs, "plain read of its 100 rows",
                 PlainMs(db, QStringLiteral("SELECT * FROM SCS_L_INTOPERATERST WHERE ") + plainWhere
                                 + QStringLiteral(" AND INT_CREDATE < '") + at
                                 + QStringLiteral("' ORDER BY INT_CREDATE DESC LIMIT 100"),
                         &rows));
        }
        settle();
    }
    std::printf("%-44s %9lld ms   goal under 100 ms%s (in: %s)\n", "longest time the thread was kept from its events",
                worst, worst > 100 ? "  OVER" : "", worstIn);

    // The day reports over three days of every intersection, beside a plain count of
    // the same day's cycle records.
    std::printf("\nday reports, %d intersections\n", kIntersections);
    QList<int> lcs;
    for (int i = 1; i <= kIntersections; ++i)
        lcs << i;
    for (int d = 0; d < 3; ++d) {
        const QDate day = kLast.addDays(-d);
        const QString dayWhere = QStringLiteral("INT_CREDATE BETWEEN '%1 00:00:00' AND '%1 23:59:59'")
                                     .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
        const double plain = PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE ") + dayWhere, &rows);
        const double act = PlainMs(db, ActControlCountSql(dtMariaDB, lcs), &rows, ActControlCountParams(day));
        const QByteArray a = QStringLiteral("actuated-control count %1").arg(day.toString(Qt::ISODate)).toUtf8();
        Line(a.constData(), act, "plain count of the day's cycles", plain);
    }
    {
        const QDate from = kLast.addDays(-2);
        const QString span = QStringLiteral("INT_CREDATE BETWEEN '%1 00:00:00' AND '%2 23:59:59'")
                                 .arg(from.toString(QStringLiteral("yyyy-MM-dd")), kLast.toString(QStringLiteral("yyyy-MM-dd")));
        const double plain = PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE ") + span, &rows);
        Line("cycle status history by hour, 3 days", PlainMs(db, CycleHourSql(dtMariaDB), &rows, CycleHistoryParams(from, kLast)),
             "plain count of the 3 days' cycles", plain);
        Line("cycle status history by 30 min, 3 days",
             PlainMs(db, CycleHalfHourSql(dtMariaDB), &rows, CycleHistoryParams(from, kLast)),
             "plain count of the 3 days' cycles", plain);
    }

    Exec(db, QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(gPool));
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

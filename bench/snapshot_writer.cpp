// What a history list's held snapshot costs the centre's writer: the writer puts 200
// event records a second into today (one statement of 20 records every 100 ms, and a
// purge of the oldest record every second, as the centre's housekeeping does) for
// the given seconds (default 600; the hour the operator may leave a list open is
// 3600), first with no list open, then beside a list whose search holds its snapshot
// on its own session (the console's statements, SnapshotBeginSql) and reads a block
// of it every 5 s, then beside such a list whose status pane also tells whether the
// database differs now: the digest of every record of the search's period, each of
// its columns (THistoryState::DigestSql, as the window composes it for the intersection
// events of today), read on another session as often as the window reads it (every
// THistoryPanel::LiveCountMs, or four times as long as the last one took). For each
// phase: the writer's statement time (median, 99th percentile, longest, and the median
// beside the phase without a list) and the undo the server keeps for the snapshot (its
// history list length, sampled every 10 s: the first, the last, the most); for the
// digest, how long each read took and the share of the phase the server spent on it.
// A MariaDB server of this program alone, started and stopped by it:
//   build/bin/bench-snapshot_writer [seconds]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {
const char *const kDb = "bench_snapshot_writer";
} // namespace

#include "DbResilienceFixture.h"
#include "core/db/SqlDialect.h"
#include "history/HistorySql.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryStatements.h"

namespace {

qint64 HistoryLength(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS"
                              " WHERE VARIABLE_NAME = 'INNODB_HISTORY_LIST_LENGTH'"))
        && q.next())
        return q.value(0).toLongLong();
    return -1;
}

struct TPhase
{
    QList<double> Ms;
    qint64 FirstUndo = -1, LastUndo = -1, MostUndo = -1;
    bool Ok = true;
    // The status pane's digests: each read's time, and the phase's length.
    QList<double> DigestMs;
    double PhaseMs = 0;
    QString DigestError;
};

// The window's digest of the intersection events of today (every one of them, each
// of its columns), with the values it binds.
struct TDigest
{
    QString Sql;
    QVariantMap Params;
};

TDigest DigestOfToday(QSqlDatabase db)
{
    TEventTabQuery query;
    query.Tab = etIntersection;
    query.Scope = TEventScope::All;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    query.From = today + QStringLiteral("000000");
    query.To = today + QStringLiteral("235959");
    THistoryState state;
    state.Compose(EventTabSearch(dtMariaDB, query));
    QSqlQuery q(db);
    if (q.exec(state.SortSourceSql()))
        for (int i = 0; i < q.record().count(); ++i)
            state.RowColumns << q.record().fieldName(i);
    return {state.DigestSql(dtMariaDB), state.ListParams()};
}

// The writer for `seconds`; beside it, with `snapshot`, a session holding one, and
// with a `digest`, the status pane's digest read on a session of its own.
TPhase Write(TOwnServer &server, int seconds, bool snapshot, const TDigest &digest = {})
{
    TPhase phase;
    std::atomic<bool> writing{true};
    std::thread note;
    if (!digest.Sql.isEmpty())
        note = std::thread([&] {
            {
                QSqlDatabase db = server.Open(QStringLiteral("note"));
                while (writing) {
                    QElapsedTimer t;
                    t.start();
                    QSqlQuery q(db);
                    QSqlError e;
                    if (!HistoryExec(q, digest.Sql, digest.Params, &e) || !q.next()) {
                        phase.DigestError = e.text();
                        break;
                    }
                    const double ms = t.nsecsElapsed() / 1e6;
                    phase.DigestMs << ms;
                    // The window's pace: the next digest after LiveCountMs, or four
                    // times as long as this one took.
                    const qint64 next = qMax<qint64>(THistoryPanel::LiveCountMs, qint64(4 * ms));
                    QElapsedTimer wait;
                    wait.start();
                    while (writing && wait.elapsed() < next)
                        QThread::msleep(20);
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("note"));
        });
    QSqlDatabase writer = server.Open(QStringLiteral("writer"));
    QSqlDatabase list = server.Open(QStringLiteral("list"));
    QSqlDatabase watch = server.Open(QStringLiteral("watch"));
    QSqlQuery l(list);
    if (snapshot)
        for (const QString &sql : SnapshotBeginSql(dtMariaDB))
            phase.Ok = phase.Ok && l.exec(sql);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The list's search: its count and first block, in the snapshot.
    phase.Ok = phase.Ok
        && l.exec(QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                 " '%1 23:59:59'")
                      .arg(today));
    QElapsedTimer clock;
    clock.start();
    int value = 0;
    for (int tick = 0; phase.Ok && tick < seconds * 10; ++tick) {
        QStringList rows;
        for (int i = 0; i < 20; ++i)
            rows << QStringLiteral("(NOW(6), 2, 2, %1, 1, %2, 'writer')").arg(1 + value % 40).arg(value), ++value;
        QElapsedTimer t;
        t.start();
        QSqlQuery w(writer);
        phase.Ok = w.exec(QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO,"
                                         " EVENT_CODE, EVENT_VALUE, EVENT_DESC) VALUES ")
                          + rows.join(QStringLiteral(", ")));
        if (phase.Ok && tick % 10 == 9)
            phase.Ok = w.exec(QStringLiteral("DELETE FROM SCS_L_EVENT ORDER BY EVENT_CREDATE LIMIT 1"));
        phase.Ms << t.nsecsElapsed() / 1e6;
        if (tick % 50 == 0 && snapshot)
            phase.Ok = phase.Ok
                && l.exec(QStringLiteral("SELECT * FROM SCS_L_EVENT WHERE EVENT_CREDATE BETWEEN '%1 00:00:00' AND"
                                         " '%1 23:59:59' ORDER BY EVENT_CREDATE DESC LIMIT 100 OFFSET %2")
                              .arg(today)
                              .arg((tick * 37) % 5000));
        if (tick % 100 == 0) {
            const qint64 undo = HistoryLength(watch);
            if (phase.FirstUndo < 0)
                phase.FirstUndo = undo;
            phase.LastUndo = undo;
            phase.MostUndo = std::max(phase.MostUndo, undo);
        }
        // The writer's pace: a statement every 100 ms.
        const qint64 next = qint64(tick + 1) * 100 - clock.elapsed();
        if (next > 0)
            QThread::msleep(next);
    }
    phase.PhaseMs = clock.nsecsElapsed() / 1e6;
    writing = false;
    if (note.joinable())
        note.join();
    if (snapshot)
        l.exec(SnapshotEndSql(dtMariaDB));
    return phase;
}

double At(QList<double> ms, double share)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? 0.0 : ms.at(qMin(ms.size() - 1, qsizetype(share * ms.size())));
}

// A phase's figures; the writer's median beside that of `alone` (the phase without a
// list) as a ratio.
void Print(const char *what, const TPhase &p, const TPhase *alone = nullptr)
{
    std::printf("%-40s statements %6lld   median %7.2f ms   p99 %7.2f ms   longest %8.2f ms   undo kept (history"
                " length) first %lld last %lld most %lld%s\n",
                what, qint64(p.Ms.size()), At(p.Ms, 0.5), At(p.Ms, 0.99), At(p.Ms, 1.0), p.FirstUndo, p.LastUndo,
                p.MostUndo, p.Ok ? "" : "  (a statement failed)");
    if (alone && At(alone->Ms, 0.5) > 0)
        std::printf("%-40s the writer's median %.2f times, its p99 %.2f times that with no list open\n", "",
                    At(p.Ms, 0.5) / At(alone->Ms, 0.5), At(p.Ms, 0.99) / qMax(1e-6, At(alone->Ms, 0.99)));
    if (!p.DigestMs.isEmpty() || !p.DigestError.isEmpty()) {
        double busy = 0;
        for (double ms : p.DigestMs)
            busy += ms;
        std::printf("%-40s digests %4lld   median %8.2f ms   longest %8.2f ms   the server on them %.1f%% of the"
                    " phase%s%s\n",
                    "", qint64(p.DigestMs.size()), At(p.DigestMs, 0.5), At(p.DigestMs, 1.0),
                    p.PhaseMs > 0 ? 100.0 * busy / p.PhaseMs : 0.0, p.DigestError.isEmpty() ? "" : "  (failed: ",
                    p.DigestError.isEmpty() ? "" : qPrintable(p.DigestError + QLatin1Char(')')));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(10, atoi(argv[1])) : 600;
    TOwnServer server;
    if (!SetUpServer(server, kDb)) {
        std::fprintf(stderr, "the server could not be set up\n");
        return 1;
    }
    // A day of the centre already written: 200 a second since midnight, up to half a million.
    const int before = std::min(500000, int(QTime(0, 0).secsTo(QTime::currentTime())) * 200);
    if (!server.Run(QStringLiteral("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO,"
                                   " EVENT_CODE, EVENT_VALUE, EVENT_DESC) SELECT TIMESTAMP(CURDATE()) + INTERVAL"
                                   " (s.seq DIV 200) SECOND, 2, 2, 1 + s.seq MOD 40, 1, s.seq, 'day' FROM seq_0_to_%1 s;")
                        .arg(std::max(0, before - 1))
                        .toUtf8(),
                    kDb)) {
        std::fprintf(stderr, "the day could not be written\n");
        return 1;
    }
    std::printf("writer: 200 records a second for %d s, beside %d records of today\n", seconds, before);
    std::fflush(stdout);
    const TPhase alone = Write(server, seconds, false);
    Print("no list open", alone);
    Print("a list holding its snapshot", Write(server, seconds, true), &alone);
    const TDigest digest = DigestOfToday(server.Open(QStringLiteral("composer")));
    Print("the same list telling changes (digest)", Write(server, seconds, true, digest), &alone);
    return 0;
}

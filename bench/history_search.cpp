// The history grids at a real centre's volume: two weeks of 1,024 intersections in
// the fixture's MariaDB, 10,321,920 cycle records (one every two minutes each) and
// 2,000,000 events, each table made by one INSERT ... SELECT over the sequence
// engine. In the event history window over every intersection and both weeks it
// times what the operator waits for, from the click to the drawn rows, each beside
// the plain indexed SELECT of the same rows in the same run, as a ratio:
//   the search (its first block read and drawn, then with its count); the blocks at
//   rows 10,000 and 1,000,000 (the grid spans every row counted: each block from the
//   operator's scroll that brings it to the top of the grid to its rows read on the
//   workers, and to them drawn); the longest turn of this thread while the thumb is
//   dragged to row 1,000,000, beside its limit of 100 ms; the filter lists
//   of the event code, the detail code, the intersection's number and name, the
//   text and the time, from the header's menu asked for to the menu shown with its
//   values (beside the limit of 0.5 s as a ratio); a filtered block; a
//   re-sort (its first block drawn, read while its ordered copy fills, and the copy
//   whole) and a block after it (from the scroll to its rows drawn, as above; the
//   re-sort beside one plain sort of the keys); a filter of the sorted list (its
//   first block drawn, and its copy whole, beside one plain sort of its keys);
//   "Save to File"
//   of 100,000 rows;
// and the signal history window of one intersection over both weeks. A drawn figure
// stands beside the plain read and the grid drawn alone. The first and the filtered
// block read stand also beside the plain read run once after each count, as a
// window's read meets the server (about twice the warm read's time). A 10 ms timer
// runs on this thread meanwhile; its longest lateness during the windows' actions is
// how long a window was frozen.
// Then the day reports over three days, each window from the search to its drawn
// grid: the actuated-control count of each day beside a plain count of the day's
// cycle records, and the cycle status history beside a plain count of the three days.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-history_search [days]
// With HISTORY_BENCH_KEEP=1 the database an earlier run generated is used again when
// it holds the same rows (the generation takes minutes).
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMenu>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "HistoryBench.h"
#include "DevicePlaybackDay.h"
#include "TestDb.h"
#include "TestDbAdmin.h"
#include "core/services/FileDialogService.h"
#include "history/untEventHistory.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "history/HistorySql.h"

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
    bool ok = Exec(db, QStringLiteral("INSERT IGNORE INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_SAINDEX, INT_REGFLAG, POLICE_CODE) "
                                      "SELECT seq, CONCAT('교차로 ', seq), 1 + seq MOD 4, 1 + seq DIV 4, 1, 1 + seq MOD 2 "
                                      "FROM seq_1_to_%1")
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
    HistoryBench::Exec(TestDb::openAdmin(kDb), QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 2147483648"));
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
    QString from = state.Search.SearchPart;
    from.replace(QStringLiteral("FROM SCS_L_EVENT E "), QStringLiteral("FROM SCS_L_EVENT E FORCE INDEX (IX_SCS_L_EVENT_SEEK) "));
    return QStringLiteral("SELECT ") + state.Search.SelectList + from + extra
        + (at.isEmpty() ? QString() : QStringLiteral(" AND E.EVENT_CREDATE <= '") + at + QStringLiteral("'"))
        + QStringLiteral(" ORDER BY E.EVENT_CREDATE DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, "
                         "E.EVENT_VALUE LIMIT 100 OFFSET %1")
              .arg(skip);
}

// The grid's position before row `row`: the record time of the row before it (from
// its key text) and how many rows of that second lie before `row`.
void Position(const THistoryListModel &model, int row, QString *at, int *ties)
{
    const QString last = model.KeyValue(row - 1).left(14);
    *at = QDateTime::fromString(last, QStringLiteral("yyyyMMddHHmmss")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    *ties = 0;
    for (int r = row - 1; r >= 0 && model.KeyValue(r).left(14) == last; --r)
        ++*ties;
}

enum { colTime = 0, colNo = 1, colName = 2, colCode = 3, colValue = 4, colDesc = 5 };

// A block as the operator gets it: the grid scrolled so that `row` is its top row,
// then drawn (the paint asks for the rows in sight, which are read on workers), the
// events processed until every row in sight is read and the grid drawn with them:
// from the scroll to the rows read in *readMs, to the rows drawn returned; -1 when
// they were not there within 60 s.
double ScrolledBlockMs(QWidget *w, THistoryPanel *p, int row, double *readMs)
{
    QElapsedTimer t;
    t.start();
    p->gtvList->scrollTo(p->Model->index(row, 0), QAbstractItemView::PositionAtTop);
    const auto allRead = [p] {
        const int top = qMax(0, p->gtvList->rowAt(0));
        int bottom = p->gtvList->rowAt(p->gtvList->viewport()->height() - 1);
        if (bottom < 0)
            bottom = p->Model->rowCount() - 1;
        for (int r = top; r <= bottom; ++r)
            if (p->Model->HeldRow(r).isEmpty())
                return false;
        return true;
    };
    HistoryBench::WindowActionMs(w, [] {});
    while (!allRead()) {
        if (t.elapsed() > 60000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        HistoryBench::WindowActionMs(w, [] {});
    }
    *readMs = t.nsecsElapsed() / 1e6;
    HistoryBench::WindowActionMs(w, [] {});
    return t.nsecsElapsed() / 1e6;
}

} // namespace

using namespace HistoryBench;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        gDays = std::max(2, atoi(argv[1]));
    QSqlDatabase db = Kept();
    if (!db.isValid())
        db = OpenGenerated(kDb, Generate);
    if (!db.isValid())
        return 1;

    // How long this thread is kept from its events while a window acts.
    TLateness lateness;
    auto settle = [&] { lateness.Settle(); };
    settle();
    // A window's action: timed from here, and the lateness it caused counted when the
    // events are processed after it.
    QElapsedTimer t;
    auto watchStart = [&](const char *what) {
        lateness.Start(what);
        t.restart();
    };
    auto watchEnd = [&](double ms) {
        lateness.End();
        return ms;
    };

    const QString where = QStringLiteral("E.EVENT_CREDATE BETWEEN '%1' AND '%2 23:59:59' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96")
                              .arg(FirstInstant(), kLast.toString(QStringLiteral("yyyy-MM-dd")));
    // The event history window on the console's data module over the generated
    // database: every figure is the window's own action, from the click to its drawn
    // rows, as the operator waits for it.
    TWindowDb windows(kDb);
    if (!windows.Open())
        return 1;
    ScriptedFileDialog files;
    TfrmEventHistory w;
    w.resize(1200, 800);
    w.show();
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1); // every intersection
    auto period = [p](const QDateTime &from, const QDateTime &to) {
        p->edtFromYmd->setDate(from.date());
        p->edtFromHms->setTime(from.time());
        p->edtToYmd->setDate(to.date());
        p->edtToHms->setTime(to.time());
    };
    const QDateTime firstInstant(kLast.addDays(-(gDays - 1)), QTime(0, 0));
    period(firstInstant, QDateTime(kLast, QTime(23, 59, 59)));
    // The time its rows were first drawn: when the grid's model is reset with them,
    // the grid is painted at once and the time taken.
    double drawnMs = -1, readMs = -1;
    bool armed = false;
    QObject::connect(p->Model, &QAbstractItemModel::modelReset, [&] {
        if (!armed)
            return;
        armed = false;
        readMs = Ms(t);
        p->gtvList->viewport()->repaint();
        drawnMs = Ms(t);
    });
    // A timed window action; the time its rows were drawn in `drawn` and read in
    // `read`, when given.
    auto act = [&](const char *what, const std::function<void()> &action, double *drawn = nullptr,
                   double *read = nullptr) {
        drawnMs = -1;
        readMs = -1;
        armed = drawn != nullptr;
        watchStart(what);
        const double ms = watchEnd(WindowActionMs(&w, action));
        armed = false;
        if (drawn)
            *drawn = drawnMs;
        if (read)
            *read = readMs;
        return ms;
    };
    qint64 rows = 0;
    std::printf("\nevent history, every intersection, %d days\n", gDays);

    // The search: its first block drawn, then its count in the status pane.
    QList<double> drawnTimes, readTimes, searchTimes, coldTimes;
    for (int i = 0; i < 6; ++i) {
        double drawn = 0, read = 0;
        const double all = act("search", [&] { w.btnSearch->click(); }, &drawn, &read);
        if (i > 0) { // the first one warms the cache
            drawnTimes << drawn;
            readTimes << read;
            searchTimes << all;
            // The plain read as the window meets it: once, after the count (the plain
            // reference itself runs six times in a row, its server and client warm).
            const THistoryState &s = p->State;
            coldTimes << PlainMs(db, PlainEventBlock(s, {}, {}, 0), &rows, s.Search.Params);
        }
    }
    if (p->Model->rowCount() == 0 || windows.Boxes().count() > 0) {
        std::fprintf(stderr, "the search found no rows\n");
        return 1;
    }
    const THistoryState state = p->State;
    // The console's resident size with the grid at its first block.
    const qint64 firstBlockKb = DevicePlaybackDay::ResidentKb();
    const double plainFirst = Median5([&] { return PlainMs(db, PlainEventBlock(state, {}, {}, 0), &rows, state.Search.Params); });
    const double plainCount = Median5([&] {
        return PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + where, &rows);
    });
    // Drawing the grid's visible rows alone, what every drawn block adds to its read.
    QList<double> drawTimes;
    for (int i = 0; i < 5; ++i)
        drawTimes << WindowActionMs(&w, [] {});
    const double drawMs = Median(drawTimes);
    std::printf("(%lld rows; drawing the grid alone %.2f ms)\n", p->Count(), drawMs);
    Line("first block read", Median(readTimes), "plain read of its 100 rows", plainFirst);
    Line("first block read", Median(readTimes), "the same, once after the count", Median(coldTimes));
    Line("first block drawn", Median(drawnTimes), "plain read and the grid drawn", plainFirst + drawMs);
    Line("search with its count shown", Median(searchTimes), "plain first 100 rows and COUNT", plainFirst + plainCount);

    // Blocks at rows 10,000 and 1,000,000 (the grid spans every row counted): the grid
    // scrolled there by the thumb, then to each of the next five blocks, each from
    // the scroll to its rows read and drawn, beside its own plain read: the medians.
    for (const int at : {10000, 1000000}) {
        if (at == 1000000) {
            // The thumb dragged to row 1,000,000 in twenty steps as the window takes
            // them, the events processed after each: the longest turn of the thread.
            lateness.Start("thumb dragged to row 1,000,000");
            qint64 longest = 0;
            QElapsedTimer turn;
            for (int step = 1; step <= 20; ++step) {
                turn.start();
                p->gtvList->scrollTo(p->Model->index(int(qint64(at) * step / 20), 0), QAbstractItemView::PositionAtTop);
                WindowActionMs(&w, [] {});
                QCoreApplication::processEvents();
                longest = std::max(longest, turn.elapsed());
            }
            lateness.End();
            std::printf("%-44s %9lld ms   limit 100 ms%s (lateness %lld ms)\n",
                        "longest turn, thumb to row 1,000,000", longest, longest > 100 ? "  OVER" : "",
                        lateness.ActionWorst());
        }
        if (p->Model->rowCount() <= at + 600) {
            std::fprintf(stderr, "the list ends before row %d\n", at);
            break;
        }
        // Five blocks far enough apart that none is held or read ahead before its
        // scroll: each timed read is a read of the server.
        settle();
        QList<double> reads, drawns, plains;
        int heldBefore = 0;
        for (int i = 0; i < 5; ++i) {
            const int row = at + i * 40 * HistoryBlockRows;
            if (p->Model->rowCount() <= row + 600)
                break;
            heldBefore += p->Model->HeldRow(row).isEmpty() ? 0 : 1;
            double read = 0;
            watchStart("block at a row");
            drawns << watchEnd(ScrolledBlockMs(&w, p, row, &read));
            reads << read;
            settle();
            // Its plain read, from the place the grid shows it at (read after the timed
            // scroll: finding the place reads the rows before it).
            QString instant;
            int ties = 0;
            Position(*p->Model, row, &instant, &ties);
            plains << Median5(
                [&] { return PlainMs(db, PlainEventBlock(state, {}, instant, ties), &rows, state.Search.Params); });
            settle();
        }
        const double plain = Median(plains);
        if (heldBefore > 0)
            std::printf("  %d of the blocks at row %d were held before their scroll: not a read\n", heldBefore, at);
        const QByteArray what = QStringLiteral("block at row %L1 read").arg(at).toUtf8();
        Line(what.constData(), Median(reads), "plain read of its 100 rows", plain);
        const QByteArray drawnWhat = QStringLiteral("block at row %L1 drawn").arg(at).toUtf8();
        Line(drawnWhat.constData(), Median(drawns), "plain read and the grid drawn", plain + drawMs);
        if (at == 1000000) {
            // The grid holds a window of blocks around what is shown, not every row read.
            const qint64 kb = DevicePlaybackDay::ResidentKb();
            const double ratio = firstBlockKb > 0 ? double(kb) / firstBlockKb : 0;
            std::printf("%-44s %9.1f MB   %-34s %9.1f MB   ratio %6.2f (goal 1.2)%s  (%d rows held)\n",
                        "resident, grid at row 1,000,000", kb / 1024.0, "resident, grid at its first block",
                        firstBlockKb / 1024.0, ratio, ratio > 1.2 ? "  OVER" : "", p->Model->HeldRowsForTest());
        }
    }
    w.btnSearch->click(); // back to the top (not timed)
    settle();

    // The filter lists as the operator opens them: from the header's menu asked for
    // to the menu shown with its values (the lists are read on a worker connection),
    // each beside the limit of 0.5 s as a ratio, with how many values the menu lists
    // and its last line (what it leaves out, when it does).
    {
        struct TShown
        {
            double Ms = -1;
            int Values = 0;
            QString Last;
        };
        const auto openList = [&](const char *what, int column) {
            TShown shown;
            QTimer poll;
            poll.setInterval(1);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu || !menu->isVisible())
                    return;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                shown.Ms = Ms(t);
                const QList<QAction *> actions = menu->actions();
                for (QAction *a : actions)
                    shown.Values += a->isCheckable() ? 1 : 0;
                shown.Last = actions.isEmpty() || actions.constLast()->isEnabled() ? QString() : actions.constLast()->text();
                poll.stop();
                menu->close();
            });
            watchStart(what);
            t.restart();
            poll.start();
            p->ShowFilterMenu(column, w.mapToGlobal(QPoint(100, 100)));
            poll.stop();
            watchEnd(shown.Ms);
            std::printf("%-44s %9.2f ms   limit 500 ms   ratio %5.2f%s  (%d values%s%s; longest stall %lld ms%s)\n", what,
                        shown.Ms, shown.Ms / 500.0, shown.Ms > 500 || shown.Ms < 0 ? "  OVER" : "", shown.Values,
                        shown.Last.isEmpty() ? "" : ", ", qPrintable(shown.Last), lateness.ActionWorst(),
                        lateness.ActionWorst() > 100 ? ", OVER 100 ms" : "");
        };
        openList("filter list of the event code, shown", colCode);
        openList("filter list of the detail code, shown", colValue);
        openList("filter list of the intersection's number, shown", colNo);
        openList("filter list of the intersection's name, shown", colName);
        openList("filter list of the text, shown", colDesc);
        openList("filter list of the time (ranges), shown", colTime);
    }

    // A filtered block: one event code's text, drawn; then with its count.
    {
        QSqlQuery code(db);
        QString text;
        if (code.exec(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 33")) && code.next())
            text = code.value(0).toString();
        QList<double> drawnFiltered, readFiltered, withCount, coldFiltered;
        for (int i = 0; i < 6; ++i) {
            double drawn = 0, read = 0;
            const double all = act("filtered block", [&] { p->ApplyFilter(colCode, text); }, &drawn, &read);
            if (i > 0) {
                drawnFiltered << drawn;
                readFiltered << read;
                withCount << all;
                coldFiltered << PlainMs(db, PlainEventBlock(state, QStringLiteral(" AND E.EVENT_CODE = 33"), {}, 0), &rows,
                                        state.Search.Params);
            }
            if (i < 5)
                p->ClearFilter(); // not timed
        }
        const double plain = Median5([&] {
            return PlainMs(db, PlainEventBlock(state, QStringLiteral(" AND E.EVENT_CODE = 33"), {}, 0), &rows, state.Search.Params);
        });
        const double plainFilteredCount = Median5([&] {
            return PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_EVENT E WHERE ") + where
                                   + QStringLiteral(" AND E.EVENT_CODE = 33"),
                           &rows);
        });
        Line("filtered block (code 33) read", Median(readFiltered), "plain read of its 100 rows", plain);
        Line("filtered block (code 33) read", Median(readFiltered), "the same, once after the count", Median(coldFiltered));
        Line("filtered block (code 33) drawn", Median(drawnFiltered), "plain read and the grid drawn", plain + drawMs);
        Line("filter with its count shown", Median(withCount), "plain 100 rows and COUNT", plain + plainFilteredCount);
        p->ClearFilter();
        settle();
    }

    // A re-sort by the intersection's name (its ordered copy made on a worker while
    // the window keeps painting), and its next block.
    {
        double drawn = 0;
        const double resortMs =
            act("re-sort", [&] { p->Header->setSortIndicator(colName, Qt::DescendingOrder); }, &drawn);
        if (p->State.FSQLOrderStr.isEmpty())
            std::fprintf(stderr, "the re-sort did not hold\n");
        const double keys = PlainMs(db, QStringLiteral("SELECT I.INT_NAME, E.EVENT_CREDATE, E.EVENT_KIND, E.EVENT_NO, "
                                                       "E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE FROM SCS_L_EVENT E LEFT JOIN "
                                                       "SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO WHERE ")
                                            + where
                                            + QStringLiteral(" ORDER BY I.INT_NAME DESC, E.EVENT_CREDATE DESC, E.EVENT_KIND, "
                                                             "E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE"),
                                    &rows);
        // The first block is drawn while the copy is still being filled (read by the
        // sort's order with a LIMIT from the same snapshot); the copy whole ends the
        // action.
        Line("re-sort by name, first block drawn", drawn, "one plain sort of the keys", keys);
        Line("re-sort by name, its ordered copy whole", resortMs, "one plain sort of the keys", keys);
        // The block after the first ones read with the copy, from the scroll to its
        // rows drawn. Its rows are the next ones of the ordered copy, read through the
        // search's joins: beside the plain indexed read of a hundred rows.
        double nextRead = 0;
        watchStart("its next block");
        const double nextMs = watchEnd(ScrolledBlockMs(&w, p, HistoryBlockRows * 3, &nextRead));
        const double plain = Median5([&] { return PlainMs(db, PlainEventBlock(state, {}, {}, 100), &rows, state.Search.Params); });
        Line("its next block read", nextRead, "plain read of 100 rows", plain);
        Line("its next block drawn", nextMs, "plain read and the grid drawn", plain + drawMs);
        // A filter of the sorted list (one event code's text): its ordered copy made
        // again, its first block drawn before it is whole.
        {
            QSqlQuery code(db);
            QString text;
            if (code.exec(QStringLiteral("SELECT EVENT_DESC FROM SCS_M_EVENT_CODE WHERE EVENT_CODE = 33")) && code.next())
                text = code.value(0).toString();
            settle();
            double filteredDrawn = 0;
            const double filteredMs
                = act("filter of the sorted list", [&] { p->ApplyFilter(colCode, text); }, &filteredDrawn);
            const double filteredKeys
                = PlainMs(db, QStringLiteral("SELECT I.INT_NAME, E.EVENT_CREDATE, E.EVENT_KIND, E.EVENT_NO, "
                                             "E.EVENT_CODE, E.EVENT_ALL, E.EVENT_VALUE FROM SCS_L_EVENT E LEFT JOIN "
                                             "SCS_M_INTLC I ON I.INT_LCNO = E.EVENT_NO WHERE ")
                                  + where
                                  + QStringLiteral(" AND E.EVENT_CODE = 33 ORDER BY I.INT_NAME DESC, E.EVENT_CREDATE "
                                                   "DESC, E.EVENT_KIND, E.EVENT_NO, E.EVENT_CODE, E.EVENT_ALL, "
                                                   "E.EVENT_VALUE"),
                          &rows);
            Line("filter of the sorted list, first block drawn", filteredDrawn, "one plain sort of its keys",
                 filteredKeys);
            Line("filter of the sorted list, its copy whole", filteredMs, "one plain sort of its keys", filteredKeys);
            p->ClearFilter(); // not timed
            settle();
        }
        p->Header->setSortIndicator(-1, Qt::AscendingOrder); // the default order again (not timed)
        settle();
    }

    // An export of 100,000 rows: the first hours of the last day searched, then
    // "Save to File" read and written beside the window.
    {
        const qint64 perDay = kEvents / gDays;
        const int seconds = int(std::min<qint64>(86399, 100000LL * 86400 / std::max<qint64>(1, perDay * 90 / 100)));
        const QDateTime from(kLast, QTime(0, 0));
        period(from, from.addSecs(seconds));
        w.btnSearch->click();
        const QString file = QStringLiteral("%1/bench_history_export.xlsx").arg(TestDb::serverDir());
        QFile::remove(file);
        files.enqueue(file);
        const int boxes = windows.Boxes().count();
        const double exportMs = act("export", [&] { p->Export(QStringLiteral("events")); });
        bool failed = false;
        for (int i = boxes; i < windows.Boxes().count(); ++i)
            failed = failed || windows.Boxes().requests().at(i).kind == mkError;
        if (failed || !QFile::exists(file))
            std::fprintf(stderr, "the export failed: %s\n", qPrintable(windows.Boxes().last().detail));
        windows.Boxes().clear(); // the offer to open the workbook, declined
        QFile::remove(file);
        const QString plainWhere = QStringLiteral("E.EVENT_CREDATE BETWEEN '%1' AND '%2' AND E.EVENT_KIND = 2 AND E.EVENT_CODE <> 96")
                                       .arg(from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                            from.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const double plain = PlainMs(db, QStringLiteral("SELECT E.* FROM SCS_L_EVENT E WHERE ") + plainWhere
                                             + QStringLiteral(" ORDER BY E.EVENT_CREDATE DESC"), &rows);
        std::printf("(%lld rows exported)\n", p->Count());
        Line("export (read and written)", exportMs, "plain SELECT of its rows", plain, 10.0);
        settle();
    }

    // The signal history window of one intersection over both weeks.
    {
        TfrmTCDV_HS_Sgnl sw;
        sw.SetTCDV_ID(512);
        sw.show();
        THistoryPanel *sp = sw.Panel();
        sp->edtFromYmd->setDate(firstInstant.date());
        sp->edtFromHms->setTime(QTime(0, 0));
        sp->edtToYmd->setDate(kLast);
        sp->edtToHms->setTime(QTime(23, 59, 59));
        const double firstSignal = Median5([&] {
            watchStart("signal history: search");
            return watchEnd(WindowActionMs(&sw, [&] { sw.btnSearch->click(); }));
        });
        const QString plainWhere = QStringLiteral("INT_LCNO = 512 AND INT_CREDATE BETWEEN '%1' AND '%2 23:59:59'")
                                       .arg(FirstInstant(), kLast.toString(QStringLiteral("yyyy-MM-dd")));
        const double plainSignal = Median5([&] {
            return PlainMs(db, QStringLiteral("SELECT * FROM SCS_L_INTOPERATERST WHERE ") + plainWhere
                                   + QStringLiteral(" ORDER BY INT_CREDATE DESC LIMIT 100"),
                           &rows);
        });
        const double plainSignalCount = Median5([&] {
            return PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE ") + plainWhere, &rows);
        });
        // The search is drawn: beside the plain reads and the grid drawn alone, as every
        // drawn figure.
        QList<double> drawTimes;
        for (int i = 0; i < 5; ++i)
            drawTimes << WindowActionMs(&sw, [] {});
        const double drawSignal = Median(drawTimes);
        std::printf("(signal history: drawing the grid alone %.2f ms)\n", drawSignal);
        Line("signal history of one intersection: search", firstSignal, "plain 100 rows, COUNT, grid drawn",
             plainSignal + plainSignalCount + drawSignal);
        // The blocks from row 5,000 on, each ten blocks after the one before (none is
        // held or read ahead before its scroll: each timed block is a read of the
        // server), each from the scroll to its rows drawn, beside the plain read of its
        // 100 rows and the grid drawn alone: the medians.
        constexpr int kApart = 10 * HistoryBlockRows;
        if (sp->Model->rowCount() > 5000 + kApart + 600) {
            QList<double> blocks, plains;
            int heldBefore = 0;
            for (int i = 0; i < 5; ++i) {
                const int row = 5000 + i * kApart;
                if (sp->Model->rowCount() <= row + 600)
                    break;
                heldBefore += sp->Model->HeldRow(row).isEmpty() ? 0 : 1;
                double read = 0;
                watchStart("signal history: block");
                blocks << watchEnd(ScrolledBlockMs(&sw, sp, row, &read));
                settle();
                // Its plain read, from the place the grid shows it at (taken after the
                // timed scroll: the row before it is read then).
                QString last;
                QElapsedTimer wait;
                wait.start();
                while ((last = sp->Model->KeyValue(row - 1).left(14)).isEmpty() && wait.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                const QString at = QDateTime::fromString(last, QStringLiteral("yyyyMMddHHmmss"))
                                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                plains << Median5([&] {
                    return PlainMs(db, QStringLiteral("SELECT * FROM SCS_L_INTOPERATERST WHERE ") + plainWhere
                                           + QStringLiteral(" AND INT_CREDATE < '") + at
                                           + QStringLiteral("' ORDER BY INT_CREDATE DESC LIMIT 100"),
                                   &rows);
                });
                settle();
            }
            if (heldBefore > 0)
                std::printf("  %d of the signal history's blocks from row 5,000 were held before their scroll: not a "
                            "read\n",
                            heldBefore);
            Line("signal history: block from row 5,000 drawn", Median(blocks), "plain read and the grid drawn",
                 Median(plains) + drawSignal);
        }
        settle();
    }
    std::printf("%-44s %9lld ms   goal under 100 ms%s (in: %s)\n", "longest time the thread was kept from its events",
                lateness.Worst(), lateness.Worst() > 100 ? "  OVER" : "", lateness.WorstIn());

    // The day reports over three days of every intersection, timed at their windows
    // from the search to the drawn grid, beside a plain count of the same days' cycle
    // records.
    std::printf("\nday reports, %d intersections\n", kIntersections);
    for (int d = 0; d < 3; ++d) {
        const QDate day = kLast.addDays(-d);
        const double plain = Median5([&] {
            return PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_CREDATE BETWEEN "
                                              "'%1 00:00:00' AND '%1 23:59:59'")
                                   .arg(day.toString(QStringLiteral("yyyy-MM-dd"))),
                           &rows);
        });
        qint64 shown = 0;
        const double ms = ActControlCountWindowMs(day, 5, &shown);
        const QByteArray a = QStringLiteral("window: actuated-control count %1").arg(day.toString(Qt::ISODate)).toUtf8();
        RatioLine(a.constData(), shown, ms, "the day's COUNT", plain);
    }
    {
        const QDate from = kLast.addDays(-2);
        const double plain = Median5([&] {
            return PlainMs(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTOPERATERST WHERE INT_CREDATE BETWEEN "
                                              "'%1 00:00:00' AND '%2 23:59:59'")
                                   .arg(from.toString(QStringLiteral("yyyy-MM-dd")), kLast.toString(QStringLiteral("yyyy-MM-dd"))),
                           &rows);
        });
        qint64 shown = 0;
        const double ms = CycleHistoryWindowMs(from, kLast, 5, &shown);
        RatioLine("window: cycle status history, 3 days", shown, ms, "the 3 days' COUNT", plain);
    }

    Exec(TestDb::openAdmin(kDb), QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(gPool));
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}

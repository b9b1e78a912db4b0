// The priority control history at a real centre's volume: a month of priority controls
// of 1,024 intersections (600,000 rows of 21 columns, one INSERT ... SELECT over the
// sequence engine). In the window over every intersection and the whole month it
// times what the operator waits for, from the click to the drawn rows, each beside
// the plain indexed SELECT of the same rows in the same run, as a ratio: the search
// (first block and count), the block at row 10,000 as the grid scrolls there, a
// re-sort by the cycle (beside one plain sort of the rows' keys), the cycle's filter
// list (goal under 0.5 s), the filtered search and "Save to File" of a day (about
// 20,000 rows, beside the plain read of them). A 10 ms timer runs on this thread
// meanwhile; its longest lateness during the window's actions is how long the
// window was frozen (goal under 100 ms).
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-ppc_history
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <cstdio>

#include "HistoryBench.h"
#include "core/services/FileDialogService.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryFilterList.h"

namespace {

const QString kDb = QStringLiteral("bench_ppc_history");
constexpr int kDays = 30;
constexpr int kRows = 600000;
const QDate kFirst(2026, 2, 1);

bool Generate(QSqlDatabase db)
{
    QElapsedTimer t;
    t.start();
    // A control every 4.32 s over the month, at an intersection of the 1,024; every
    // 7th without its last split.
    const bool ok = HistoryBench::Exec(db, QStringLiteral(
        "INSERT INTO SCS_L_PPCINTOPERATE (INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, INT_ASPLIT1, "
        "INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, INT_BSPLIT1, "
        "INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8) "
        "SELECT '%1 00:00:00' + INTERVAL (seq * %2 DIV %3) SECOND, 1 + (seq * 7919) MOD 1024, seq MOD 2, "
        "100 + (seq * 7) MOD 9 * 10, seq MOD 60, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, "
        "IF(seq MOD 7 = 0, NULL, 10 + seq MOD 11) FROM seq_0_to_%4")
                                                  .arg(kFirst.toString(Qt::ISODate))
                                                  .arg(kDays * 86400)
                                                  .arg(kRows)
                                                  .arg(kRows - 1))
        && HistoryBench::Exec(db, QStringLiteral("ANALYZE TABLE SCS_L_PPCINTOPERATE"));
    if (ok)
        std::printf("generated %d priority controls in %.1f s\n", kRows, t.elapsed() / 1000.0);
    return ok;
}

const QString kColumns = QStringLiteral(
    "INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, "
    "INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, INT_BSPLIT5, "
    "INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8");

} // namespace

using namespace HistoryBench;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSqlDatabase db = OpenGenerated(kDb, Generate);
    if (!db.isValid())
        return 1;
    TWindowDb windows(kDb);
    if (!windows.Open())
        return 1;

    TLateness lateness;

    ScriptedFileDialog files;
    QTemporaryDir dir;
    TPPCIntOperateHistoryForm w;
    w.resize(1200, 800);
    w.show();
    THistoryPanel *p = w.findChild<THistoryPanel *>();
    const auto period = [&](const QDate &from, const QDate &to) {
        w.edtFromYmd->setDate(from);
        w.edtFromHms->setTime(QTime(0, 0));
        w.edtToYmd->setDate(to);
        w.edtToHms->setTime(QTime(23, 59, 59));
    };
    // A window action, median of five after one to warm.
    const auto act = [&](const char *what, const std::function<void()> &run) {
        return Median5([&] {
            lateness.Start(what);
            const double ms = WindowActionMs(&w, run);
            lateness.End();
            return ms;
        });
    };
    const QString last = kFirst.addDays(kDays - 1).toString(Qt::ISODate);
    const QString month = QStringLiteral(" FROM SCS_L_PPCINTOPERATE FORCE INDEX (IX_SCS_L_PPCINTOPERATE_SEEK) WHERE "
                                         "INT_CREDATE BETWEEN '%1 00:00:00' AND '%2 23:59:59' ")
                              .arg(kFirst.toString(Qt::ISODate), last);
    qint64 rows = 0;
    std::printf("\npriority control history, every intersection, %d days\n", kDays);
    period(kFirst, kFirst.addDays(kDays - 1));

    const double search = act("search", [&] { w.actSearch->trigger(); });
    const qint64 found = p->Count();
    const double plainFirst = Median5([&] {
        return PlainMs(db, QStringLiteral("SELECT ") + kColumns + month + QStringLiteral(
                                                                      "ORDER BY INT_CREDATE DESC, INT_PPCINT LIMIT 100"),
                       &rows);
    });
    const double plainCount = Median5([&] { return PlainMs(db, QStringLiteral("SELECT COUNT(*)") + month, &rows); });
    RatioLine("search (first block and count)", found, search, "block + count", plainFirst + plainCount);

    // The block at row 10,000: the grid holds the rows before it; the scroll reads it.
    const double far = Median5([&] {
        w.actSearch->trigger();
        while (p->Model->rowCount() < 10000 && p->Model->canFetchMore({}))
            p->Model->fetchMore({});
        lateness.Start("block at row 10,000");
        const double ms = WindowActionMs(&w, [&] { p->gtvList->scrollToBottom(); });
        lateness.End();
        return ms;
    });
    const double plainFar = Median5([&] {
        return PlainMs(db, QStringLiteral("SELECT ") + kColumns + month + QStringLiteral(
                                                                      "ORDER BY INT_CREDATE DESC, INT_PPCINT LIMIT 100 OFFSET 10000"),
                       &rows);
    });
    RatioLine("block at row 10,000", 100, far, "plain block there", plainFar);

    // A re-sort by the cycle: the ordered copy made once, its first block drawn.
    const int cycle = p->Model->ColumnIndex(QStringLiteral("INT_CYCLE"));
    bool descending = false;
    const double resort = act("re-sort", [&] {
        descending = !descending;
        p->Header->setSortIndicator(cycle, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    const double plainSort = Median5([&] {
        return PlainMs(db, QStringLiteral("SELECT INT_CREDATE, INT_PPCINT") + month
                               + QStringLiteral("ORDER BY INT_CYCLE, INT_CREDATE DESC, INT_PPCINT"),
                       &rows);
    });
    RatioLine("re-sort by the cycle", found, resort, "one plain sort of the keys", plainSort);
    p->Header->setSortIndicator(-1, Qt::AscendingOrder);

    // The cycle's filter list, then the search filtered by one cycle.
    QList<THistoryFilterEntry> entries;
    const double list = act("filter list", [&] { entries = p->FilterEntries(cycle); });
    std::printf("%-38s %7lld values: %9.2f ms   (goal under 500 ms)%s\n", "cycle filter list",
                qint64(entries.size()), list, list > 500 ? "  OVER" : "");
    if (entries.isEmpty())
        return 1;
    const double filtered = act("filtered search", [&] {
        p->ClearFilter();
        p->ApplyFilter(entries.first().Filter);
    });
    const double plainFiltered = Median5([&] {
        return PlainMs(db, QStringLiteral("SELECT ") + kColumns + month + QStringLiteral("AND INT_CYCLE = ")
                               + entries.first().Filter.Value.toString()
                               + QStringLiteral(" ORDER BY INT_CREDATE DESC, INT_PPCINT LIMIT 100"),
                       &rows)
            + PlainMs(db, QStringLiteral("SELECT COUNT(*)") + month + QStringLiteral("AND INT_CYCLE = ")
                              + entries.first().Filter.Value.toString(),
                      &rows);
    });
    RatioLine("filtered search (block and count)", 100, filtered, "plain block + count", plainFiltered);
    p->ClearFilter();

    // "Save to File" of one day.
    period(kFirst, kFirst);
    w.actSearch->trigger();
    const qint64 day = p->Count();
    int file = 0;
    const double save = act("save to file", [&] {
        files.enqueue(dir.filePath(QStringLiteral("ppc%1.xlsx").arg(++file)));
        w.actExport->trigger();
    });
    const double plainDay = Median5([&] {
        return PlainMs(db, QStringLiteral("SELECT ") + kColumns
                               + QStringLiteral(" FROM SCS_L_PPCINTOPERATE WHERE INT_CREDATE BETWEEN '%1 00:00:00' AND "
                                                "'%1 23:59:59' ORDER BY INT_CREDATE DESC, INT_PPCINT")
                                     .arg(kFirst.toString(Qt::ISODate)),
                       &rows);
    });
    std::printf("%-38s %7lld rows: %9.2f ms   plain read of them %9.2f ms\n", "save to file (a day)", day, save, plainDay);
    std::printf("longest the window was kept from its events: %lld ms in %s (goal under 100 ms)%s\n", lateness.Worst(),
                lateness.WorstIn(), lateness.Worst() > 100 ? "  OVER" : "");
    // The offer to open the workbook is declined; any other box is a failure.
    for (int i = 0; i < windows.Boxes().count(); ++i)
        if (windows.Boxes().requests().at(i).kind == mkError)
            return 1;
    return 0;
}

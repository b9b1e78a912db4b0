// A grid editor's save of 2,000 edited rows (the priority board's entries of one
// intersection, each comment changed): from the click to the saved message, and the
// window's longest turn meanwhile beside its limit of 100 ms, as a ratio. The rows
// are written on a worker; for comparison the same save with its rows written on
// the window's thread is timed after it (not a path of the console).
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-grid_save [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

#include "CoreKitSupport.h"
#include "HistoryBench.h"
#include "TestDb.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "network/untPPCBoard.h"

namespace {

const char *const kDb = "bench_grid_save";

struct TSaveFigures
{
    double Ms = 0;
    qint64 LongestTurn = 0;
    bool Saved = false;
};

// The entries stored afresh, the window opened on them, every comment changed and
// saved.
TSaveFigures SaveRows(int rows, bool onWorker, int round)
{
    TSaveFigures f;
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("(1, 1, %1, 'was %1')").arg(100 * (i + 1));
    QString error;
    if (!TestDb::runScript(kDb, "DELETE FROM SCS_M_INTPPC; INSERT INTO SCS_M_INTPPC VALUES " + values.join(',') + ";",
                           &error)) {
        std::fprintf(stderr, "the entries were not stored: %s\n", qPrintable(error));
        return f;
    }
    TfrmPPCBoard w(nullptr);
    w.Controller()->SetSaveOnWorker(onWorker);
    w.show();
    w.SetTCDV_ID(1);
    TGridModel *m = w.GridModel();
    if (m->RecordCount() != rows) {
        std::fprintf(stderr, "the window shows %d entries of %d\n", m->RecordCount(), rows);
        return f;
    }
    const int col = m->ColumnIndex(QStringLiteral("PPCN_COMMENTS"));
    for (int r = 0; r < rows; ++r)
        m->setData(m->index(r, col), QStringLiteral("round %1 row %2").arg(round).arg(r));
    ScriptedMsgDlg boxes;
    boxes.enqueue(mrYes); // "저장하시겠습니까?"
    HistoryBench::TLateness lateness;
    lateness.Start("save");
    QElapsedTimer t;
    t.start();
    w.actSave->trigger();
    f.Ms = double(t.nsecsElapsed()) / 1e6;
    lateness.End();
    f.LongestTurn = lateness.Worst();
    f.Saved = boxes.last().text == QStringLiteral("저장되었습니다.");
    if (!f.Saved)
        std::fprintf(stderr, "the save did not end saved: %s %s\n", qPrintable(boxes.last().text),
                     qPrintable(boxes.last().detail));
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    if (!TestDb::create(kDb, true)) {
        std::fprintf(stderr, "no fixture database (is the tests' MariaDB running?)\n");
        return 1;
    }
    CoreKit::TDataModule dm(kDb);
    if (!dm.ok || !CoreKit::LoadLanguage()) {
        std::fprintf(stderr, "no data module on the bench database\n");
        return 1;
    }
    // three rounds of each, in turn; the median of each
    QList<TSaveFigures> worker, window;
    for (int round = 0; round < 3; ++round) {
        worker << SaveRows(rows, true, 2 * round);
        window << SaveRows(rows, false, 2 * round + 1);
        if (!worker.last().Saved || !window.last().Saved)
            return 1;
    }
    const auto median = [](QList<TSaveFigures> l, auto key) {
        std::sort(l.begin(), l.end(), [&](const TSaveFigures &a, const TSaveFigures &b) { return key(a) < key(b); });
        return key(l.at(1));
    };
    const auto ms = [](const TSaveFigures &f) { return f.Ms; };
    const auto turn = [](const TSaveFigures &f) { return double(f.LongestTurn); };
    std::printf("save of %d edited rows, click to saved shown: %.1f ms\n", rows, median(worker, ms));
    std::printf("  the window's longest turn: %.0f ms   limit 100 ms   ratio %.2f\n", median(worker, turn),
                median(worker, turn) / 100.0);
    std::printf("the same rows written on the window's thread (no path of the console): %.1f ms, longest turn %.0f ms "
                "  ratio %.2f\n",
                median(window, ms), median(window, turn), median(window, turn) / 100.0);
    std::fflush(stdout);
    return 0;
}

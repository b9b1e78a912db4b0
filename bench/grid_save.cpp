// A grid editor's save of 2,000 edited rows. The device register (every name changed,
// the save's required and duplicate checks included): from the click to the saved
// message, the window's longest turn meanwhile beside its limit of 100 ms; then the
// same save with one row changed by another console, and with one deleted by it, both
// answered Yes, from the click to the end beside their limit of 5 s. Then the
// priority board's entries of one intersection (each comment changed), its rows
// written on a worker and, for comparison, on the window's thread (not a path of
// the console). Each figure beside its limit as a ratio, the median of three rounds.
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-grid_save [rows]
// Beside two busy processes on two cores:
//   taskset -c 6,7 sh -c 'while :; do :; done' &  (twice)
//   taskset -c 6,7 build/bin/bench-grid_save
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
#include "network/AppDeviceUnit.h"
#include "network/untPPCBoard.h"

namespace {

const char *const kDb = "bench_grid_save";

struct TSaveFigures
{
    double Ms = 0;
    qint64 LongestTurn = 0;
    bool Saved = false;
};

// The save pressed: from the click to the end of its last box, and the window's
// longest turn meanwhile.
void TimeSave(QAction *save, TSaveFigures *f)
{
    HistoryBench::TLateness lateness;
    lateness.Start("save");
    QElapsedTimer t;
    t.start();
    save->trigger();
    f->Ms = double(t.nsecsElapsed()) / 1e6;
    lateness.End();
    f->LongestTurn = lateness.Worst();
}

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
    TimeSave(w.actSave, &f);
    f.Saved = boxes.last().text == QStringLiteral("저장되었습니다.");
    if (!f.Saved)
        std::fprintf(stderr, "the save did not end saved: %s %s\n", qPrintable(boxes.last().text),
                     qPrintable(boxes.last().detail));
    return f;
}

// What another console does to the device register between this console's load and
// its save.
enum class TThere { Nothing, ChangesOne, DeletesOne };

// The devices stored afresh, the register opened on them, every name changed and
// saved (no question: the register saves without one); another console's change
// between the load and the save is answered Yes.
TSaveFigures SaveDevices(int rows, TThere there, int round)
{
    TSaveFigures f;
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("('%1', 'was %2', '2024-04-02 09:10:00')").arg(356938035600000LL + i).arg(i);
    QString error;
    if (!TestDb::runScript(kDb,
                           "DELETE FROM SCS_M_APP_DEVICE; INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME, "
                           "CREATE_DATE) VALUES "
                               + values.join(',') + ";",
                           &error)) {
        std::fprintf(stderr, "the devices were not stored: %s\n", qPrintable(error));
        return f;
    }
    TAppDeviceForm w(nullptr);
    w.show();
    w.actSearch->trigger();
    TGridModel *m = w.GridModel();
    QElapsedTimer loading;
    loading.start();
    while (m->RecordCount() != rows && loading.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (m->RecordCount() != rows) {
        std::fprintf(stderr, "the register shows %d devices of %d\n", m->RecordCount(), rows);
        return f;
    }
    const int col = m->ColumnIndex(QStringLiteral("DEVICE_NAME"));
    for (int r = 0; r < rows; ++r)
        m->setData(m->index(r, col), QStringLiteral("round %1 device %2").arg(round).arg(r));
    const QString middle = QString::number(356938035600000LL + rows / 2);
    const QString other = there == TThere::ChangesOne
        ? "UPDATE SCS_M_APP_DEVICE SET DEVICE_NAME = 'named there' WHERE IMEI_NO = '" + middle + "';"
        : there == TThere::DeletesOne ? "DELETE FROM SCS_M_APP_DEVICE WHERE IMEI_NO = '" + middle + "';"
                                      : QString();
    if (!other.isEmpty() && !TestDb::runScript(kDb, other, &error)) {
        std::fprintf(stderr, "the other console's change failed: %s\n", qPrintable(error));
        return f;
    }
    ScriptedMsgDlg boxes;
    boxes.setDefaultAnswerForTest(mrYes); // "이 창의 내용으로 덮어쓰시겠습니까?"
    TimeSave(w.actSave, &f);
    int questions = 0;
    for (const TMsgDlgRequest &r : boxes.requests())
        questions += r.kind == mkQuestion ? 1 : 0;
    f.Saved = boxes.last().text == QStringLiteral("저장되었습니다.") && questions == (other.isEmpty() ? 0 : 1);
    if (!f.Saved)
        std::fprintf(stderr, "the save did not end saved after %d question(s): %s %s\n", questions,
                     qPrintable(boxes.last().text), qPrintable(boxes.last().detail));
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
    const auto median = [](QList<TSaveFigures> l, auto key) {
        std::sort(l.begin(), l.end(), [&](const TSaveFigures &a, const TSaveFigures &b) { return key(a) < key(b); });
        return key(l.at(1));
    };
    const auto ms = [](const TSaveFigures &f) { return f.Ms; };
    const auto turn = [](const TSaveFigures &f) { return double(f.LongestTurn); };
    // the device register: three rounds of each case, in turn; the median of each
    QList<TSaveFigures> plain, changed, deleted;
    for (int round = 0; round < 3; ++round) {
        plain << SaveDevices(rows, TThere::Nothing, 3 * round);
        changed << SaveDevices(rows, TThere::ChangesOne, 3 * round + 1);
        deleted << SaveDevices(rows, TThere::DeletesOne, 3 * round + 2);
        if (!plain.last().Saved || !changed.last().Saved || !deleted.last().Saved)
            return 1;
    }
    std::printf("device register, save of %d edited rows with its checks, click to saved shown: %.1f ms\n", rows,
                median(plain, ms));
    std::printf("  the window's longest turn: %.0f ms   limit 100 ms   ratio %.2f\n", median(plain, turn),
                median(plain, turn) / 100.0);
    for (const auto &[what, rounds] : {std::pair{"changed", &changed}, std::pair{"deleted", &deleted}})
        std::printf("  one row %s there, Yes, click to saved shown: %.1f ms   limit 5000 ms   ratio %.2f"
                    "   (longest turn %.0f ms   ratio %.2f)\n",
                    what, median(*rounds, ms), median(*rounds, ms) / 5000.0, median(*rounds, turn),
                    median(*rounds, turn) / 100.0);
    std::fflush(stdout);
    // the priority board: three rounds of each, in turn; the median of each
    QList<TSaveFigures> worker, window;
    for (int round = 0; round < 3; ++round) {
        worker << SaveRows(rows, true, 2 * round);
        window << SaveRows(rows, false, 2 * round + 1);
        if (!worker.last().Saved || !window.last().Saved)
            return 1;
    }
    std::printf("priority board, save of %d edited rows, click to saved shown: %.1f ms\n", rows, median(worker, ms));
    std::printf("  the window's longest turn: %.0f ms   limit 100 ms   ratio %.2f\n", median(worker, turn),
                median(worker, turn) / 100.0);
    std::printf("the same rows written on the window's thread (no path of the console): %.1f ms, longest turn %.0f ms "
                "  ratio %.2f\n",
                median(window, ms), median(window, turn), median(window, turn) / 100.0);
    std::fflush(stdout);
    return 0;
}

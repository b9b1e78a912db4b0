// The export of a grid that holds its rows ("파일저장" of the OBE trajectory: a day of
// one unit's positions, 86,400 rows of 7 columns), through the real window with a
// page that only takes its scripts. Prints the copy of the rows taken on the
// user-interface thread (also for a grid of 24,000 rows of 30 columns), the export
// from the action to its end beside a plain write of the same table measured in the
// same run, as a ratio, and the longest stall of the user-interface thread (a 10 ms
// timer's lateness) during the export beside its 100 ms limit.
//   bench-grid_export
// Needs the test database server running (ctest -R mariadb_start) and, as the
// tests have it, SC_TEST_DB_DIR=build/testdb.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "CoreKitSupport.h"
#include "HistoryBench.h"
#include "ObeDay.h"
#include "QuietMapPage.h"
#include "TestDb.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/LinkLocationHistoryUnit.h"
#include "windowkit/MapWindowFrame.h"

namespace {
const char *const kDb = "bench_grid_export";
constexpr int kDay = ObeDay::kPositions;
constexpr qint64 kStallLimitMs = 100;

double Ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The copy of a grid's rows as the export takes them, the median of five.
double CopyMs(const TGridView *view, qsizetype *rows)
{
    return HistoryBench::Median5([&] {
        QElapsedTimer t;
        t.start();
        const TXlsxTable table = GridToTable(view);
        *rows = table.Rows.size();
        return Ms(t);
    });
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!TestDb::create(kDb, false))
        return 1;
    CoreKit::TDataModule dm(kDb);
    if (!dm.ok || !CoreKit::LoadLanguage())
        return 1;
    ScriptedMsgDlg boxes; // the offer to open the workbook is declined
    ScriptedFileDialog files;
    const auto page = std::make_shared<TRecordingLoadPage>();
    SetMapFrameHost({[page](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return page; }});
    QTemporaryDir dir;

    // The day is written by statements longer than the console's statement time-out.
    {
        TThreadConnection fill(DM->ConnectionFactory().ForLongStatements(), QStringLiteral("BenchFill"));
        if (!ObeDay::Fill(fill.db()))
            return 1;
    }

    auto *w = new TLinkLocationHistoryForm(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->edtSearchValue->setText(QStringLiteral("OBE0001"));
    w->edtFromYmd->setDate(QDate(2024, 5, 1));
    w->edtFromHms->setTime(QTime(8, 0));
    w->edtToYmd->setDate(QDate(2024, 5, 2));
    w->edtToHms->setTime(QTime(7, 59, 59));
    w->show();
    w->actSearchExecute();
    const int rows = w->gtvGrid->GridModel()->RecordCount();
    if (rows != kDay) {
        std::fprintf(stderr, "%d rows in the grid, not %d\n", rows, kDay);
        return 1;
    }

    // A wide grid: 24,000 rows of 30 columns (numbers, texts and times).
    TGridView wide;
    auto *model = new TGridModel(&wide);
    TGridColumns columns;
    for (int c = 0; c < 30; ++c) {
        TGridColumn col(QStringLiteral("C%1").arg(c), QStringLiteral("열 %1").arg(c));
        if (c % 3 == 0)
            col.DisplayFormat = QStringLiteral("###,###.");
        columns << col;
    }
    model->SetColumns(columns);
    TGridModel::TRecords records;
    records.reserve(24000);
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
    for (int r = 0; r < 24000; ++r) {
        QVariantList values;
        for (int c = 0; c < 30; ++c)
            values << (c % 3 == 0   ? QVariant(r * 31 + c)
                       : c % 3 == 1 ? QVariant(QStringLiteral("구간 %1-%2").arg(r % 97).arg(c))
                                    : QVariant(start.addSecs(r * 60 + c)));
        records << TGridModel::LoadedRecord(model->ColumnCount(), model->KeyValueIdx(), model->StateIdx(), values);
    }
    model->RestoreRecords(records);
    wide.SetGridModel(model);

    qsizetype dayRows = 0, wideRows = 0;
    const double dayCopyMs = CopyMs(w->gtvGrid, &dayRows);
    const double wideCopyMs = CopyMs(&wide, &wideRows);

    // The plain write of the same table, on this thread, no window.
    const TXlsxTable table = GridToTable(w->gtvGrid, true);
    QElapsedTimer plain;
    plain.start();
    QString error;
    if (!WriteXlsxTable(dir.filePath(QStringLiteral("plain.xlsx")), table, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double plainMs = Ms(plain);

    // The export as the operator starts it, and how long it kept this thread from its
    // events meanwhile.
    const QString file = dir.filePath(QStringLiteral("day.xlsx"));
    files.enqueue(file);
    HistoryBench::TLateness lateness;
    lateness.Start("export");
    QElapsedTimer action;
    action.start();
    w->actExport->trigger();
    const double exportMs = Ms(action);
    lateness.End();
    const qint64 longest = lateness.Worst();
    const bool written = QFile::exists(file) && boxes.count() == 1;

    std::printf("grid export: %d rows of the OBE trajectory, %lld of a grid of 30 columns\n", rows,
                static_cast<long long>(wideRows));
    std::printf("  copy of the rows, 86,400 x 7     %8.1f ms\n", dayCopyMs);
    std::printf("  copy of the rows, 24,000 x 30    %8.1f ms\n", wideCopyMs);
    std::printf("  plain write of the table         %8.1f ms\n", plainMs);
    std::printf("  export from the action           %8.1f ms\n", exportMs);
    std::printf("  ratio export / plain write        %6.2f\n", exportMs / std::max(0.001, plainMs));
    std::printf("  longest user-interface stall     %8lld ms   limit %lld ms   ratio %.2f (goal: under 1)\n",
                static_cast<long long>(longest), static_cast<long long>(kStallLimitMs),
                double(longest) / kStallLimitMs);
    delete w;
    SetMapFrameHost({});
    return dayRows == kDay && written ? 0 : 1;
}

#include "core/workbook/GridExportAside.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <memory>

#include "core/workbook/GridExport.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/progress/WindowWait.h"
#include "core/progress/WorkerJob.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// Each workbook written, stopped or failed, and the thread that wrote it: off
// unless asked for (QT_LOGGING_RULES="console.workbook.info=true").
Q_LOGGING_CATEGORY(lcWorkbookWrite, "console.workbook", QtWarningMsg)

// Set on a grid while its export runs: a second one is not started.
const char *const kExportRunning = "exportRunning";

} // namespace

// The input waits while the rows are taken, so the grid is not edited nor the
// export started again meanwhile.
bool TakeGridTable(TGridView *view, bool shownOnly, TXlsxTable *table, QString *error)
{
    if (!view) {
        *table = {};
        return true;
    }
    QPointer<TGridView> alive = view;
    QPointer<TGridModel> model = view->GridModel();
    bool changed = false;
    QObject watch;
    if (model) {
        const auto mark = [&changed] { changed = true; };
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, &watch, mark);
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, &watch, mark);
    }
    // The input waits meanwhile; the cursor says so.
    TWaitCursor wait;
    QElapsedTimer slice;
    slice.start();
    *table = GridToTable(view, shownOnly, [&](qint64) {
        if (slice.elapsed() >= 20) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
        return !changed && alive && model && alive->GridModel() == model;
    });
    if (!changed && alive && model && alive->GridModel() == model)
        return true;
    *table = {};
    if (error)
        *error = siText(QStringLiteral("TDM"), QStringLiteral("strExportGridChanged"));
    return false;
}

// The monitoring, the map and the window's painting go on while the workbook is
// written; freeing a day of rows' texts takes longer than a window may stay frozen,
// so the table goes to the worker and is freed there.
TAsideWrite WriteAside(QWidget *owner, const QString &file, qint64 total, const TAsideWriter &write, QString *error)
{
    std::atomic<qint64> rows{0};
    std::atomic<bool> stop{false};
    bool written = false;
    QString why;
    const auto text = [&rows] {
        return siText(QStringLiteral("TDM"), QStringLiteral("strExportWriting")).arg(rows.load());
    };
    TWorkerJob job;
    job.Caption = text();
    job.Work = [&] {
        written = write(
            [&](qint64 n) {
                rows = n;
                return !stop.load();
            },
            &why);
        qCInfo(lcWorkbookWrite).noquote() << (written ? "written" : why.isEmpty() ? "stopped" : "not written") << file
                                          << "-" << total << "rows";
    };
    job.Percent = [&] { return total > 0 ? int(qMin(rows.load(), total) * 100 / total) : -1; };
    job.Text = text;
    job.Cancel = [&stop] { stop = true; };
    RunWorkerJob(owner, job);
    if (written)
        return TAsideWrite::Written;
    // Stopped by the operator: nothing was written and there is no reason to show.
    if (why.isEmpty())
        return TAsideWrite::Cancelled;
    if (error)
        *error = why;
    return TAsideWrite::Failed;
}

TAsideWrite WriteTableAside(QWidget *owner, const QString &file, TXlsxTable &&taken, QString *error)
{
    const auto table = std::make_shared<TXlsxTable>(std::move(taken));
    return WriteAside(owner, file, table->Rows.size(), [&file, table](const TWorkbookProgress &progress, QString *why) {
        const TXlsxTable t = std::move(*table);
        return WriteXlsxTable(file, t, why, QString(), progress);
    }, error);
}

TAsideWrite ExportGridAside(TGridView *view, const QString &file, bool shownOnly, QString *error)
{
    if (!view)
        return TAsideWrite::Failed;
    if (GridExportRunning(view))
        return TAsideWrite::Busy;
    QPointer<TGridView> running = view;
    QPointer<QWidget> owner = view->window();
    view->setProperty(kExportRunning, true);
    TXlsxTable table;
    TAsideWrite outcome = TAsideWrite::Failed;
    if (TakeGridTable(view, shownOnly, &table, error))
        outcome = WriteTableAside(owner, file, std::move(table), error);
    if (running)
        running->setProperty(kExportRunning, QVariant());
    return outcome;
}

bool GridExportRunning(const TGridView *view)
{
    return view && view->property(kExportRunning).toBool();
}

void ShowExportCancelled(QWidget *owner)
{
    if (TWindowWait::Closing(owner))
        return; // the window was closed meanwhile: its close stopped the export
    ShowMsgDlg(owner, KitAppTitle(), siText(QStringLiteral("TDM"), QStringLiteral("strExportCancelled")),
               KIT_T(T_DialogCaption), QString(), mkInformation);
}

void ShowExportFailed(QWidget *owner, const QString &error)
{
    if (TWindowWait::Closing(owner))
        return;
    ShowMsgDlg(owner, KitAppTitle(), siText(QStringLiteral("TDM"), QStringLiteral("strExportFailed")),
               KIT_T(T_SaveFailCaption), error, mkError);
}

bool ShowComposedExport(QWidget *owner, const QString &file, TAsideWrite outcome, TWorkbookSaveResult saved,
                        const QString &error, const QString &inUseText, const QString &inUseCaption)
{
    if (TWindowWait::Closing(owner))
        return false; // the window was closed meanwhile: nothing more is said
    if (saved == TWorkbookSaveResult::TargetInUse)
        ShowMsgDlg(owner, KitAppTitle(), inUseText, inUseCaption, QString(), mkError);
    else if (outcome == TAsideWrite::Cancelled)
        ShowExportCancelled(owner);
    else if (outcome != TAsideWrite::Written)
        ShowExportFailed(owner, error);
    if (outcome == TAsideWrite::Written || saved == TWorkbookSaveResult::TargetInUse)
        OpenExcel(owner, file, DM ? DM->G_EXCEL_PATH : QString(), KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
    return outcome == TAsideWrite::Written;
}

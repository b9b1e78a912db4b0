#pragma once
// The export of a grid that holds its rows, without freezing its window: the rows
// are taken on the user-interface thread a slice at a time (the thread serves its
// events between slices), then the workbook is written on a worker with a progress
// window and Cancel (RunWorkerJob). The call returns when it has ended, so a caller
// reads the file right after it as before. The workbook is written beside the
// target and put in its place only whole: a write that fails or is cancelled
// leaves no file and an existing target as it was.
#include <QString>

#include <functional>

#include "core/workbook/GridExport.h"

class QWidget;
class TGridView;

enum class TAsideWrite
{
    Written,
    Cancelled, // by the operator: nothing was written (ShowExportCancelled says so)
    Failed,    // nothing was written; the reason in *error
    Busy       // an export of the same grid still runs: nothing was done
};

// The table a grid shows (GridToTable), taken a slice at a time: between slices
// (every 20 ms) the thread serves its events but the operator's input, which
// waits. False, with the reason in *error, when the grid's rows changed meanwhile
// (a search, a reload) or the grid went away: no table.
bool TakeGridTable(TGridView *view, bool shownOnly, TXlsxTable *table, QString *error);

// A workbook's writing as it runs on the worker: handed the progress to pass on to
// the writer (the rows written so far; false stops), and false with the reason in
// *why when it failed, with *why empty when it was stopped.
using TAsideWriter = std::function<bool(const TWorkbookProgress &progress, QString *why)>;

// Runs `write` on a worker while this thread serves its events; a progress window
// over `owner` with the rows written (of `rows`) and Cancel shows when the write
// lasts more than a moment. What the writer captures goes with the job and is freed
// where the caller frees it.
TAsideWrite WriteAside(QWidget *owner, const QString &file, qint64 rows, const TAsideWriter &write, QString *error);

// Writes the table as WriteXlsxTable does, on a worker, while this thread serves
// its events; a progress window over `owner` with the rows written and Cancel shows
// when the write lasts more than a moment (a small grid's export shows none). The
// table's texts are freed on the worker.
TAsideWrite WriteTableAside(QWidget *owner, const QString &file, TXlsxTable &&table, QString *error);

// Both for a grid: its table (shownOnly: the rows its filter lets through) written
// to `file`.
TAsideWrite ExportGridAside(TGridView *view, const QString &file, bool shownOnly, QString *error);

// Whether an export of the grid runs (its window serves its events meanwhile, so the
// operator could ask for another): a second one is not started.
bool GridExportRunning(const TGridView *view);

// The message that the export was cancelled and nothing was written.
void ShowExportCancelled(QWidget *owner);
// The message that the export failed and nothing was written, in the operator's
// language; `error` (the writer's own words) is its detail.
void ShowExportFailed(QWidget *owner, const QString &error);

// How an export composed by ComposeWorkbook in a WriteAside job ended, told the
// operator: a target in use gets the window's own box (inUseText, inUseCaption) and
// still the offer to open the file; a cancel ShowExportCancelled; a failure
// ShowExportFailed; a written workbook the offer to open it. True when written.
bool ShowComposedExport(QWidget *owner, const QString &file, TAsideWrite outcome, TWorkbookSaveResult saved,
                        const QString &error, const QString &inUseText, const QString &inUseCaption);

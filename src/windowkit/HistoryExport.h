#pragma once
// "Save to File" of a history list: every row of the list, as the grid shows it,
// read block by block and written into a workbook on threads of their own; and the
// names an export proposes.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

// "Save to File" of a history list: the visible columns' captions (and bands),
// then every row of `list` (its rows in their order, as the grid reads them) with
// the texts its cells show, written into the workbook `fileName` (as WriteXlsxTable
// writes a table: beside the target, put in its place only whole). A list with a
// seek column is read in blocks of `blockRows` from where the last one ended, a
// list without one by its whole statement (list.Logical); the records are made
// into cells on a thread of their own and written on another while the next ones
// are read. A record over two lines (its cells merged over them) is read whole
// before it is written. `progress` is told the records made into cells (`writing`
// false, for every part of a thousand and at the end) and then the rows written
// (true); it is called from the threads of the export, one after the other, and
// false stops the export.
// False with *error when a statement fails (nothing is written). Otherwise true:
// *stopped when told to stop, the reason in *writeError when the workbook cannot
// be written; in both cases no file is left and the target stays as it was.
using THistoryExportProgress = std::function<bool(qint64 rows, bool writing)>;
// Records an export's block holds: large enough that a block costs the server
// little more than its rows, small enough that the first is soon there.
constexpr int HistoryExportBlockRows = 5000;
bool HistoryExportWorkbook(QSqlDatabase db, TDBType type, const THistoryList &list,
                           const QList<THistoryColumn> &columns, const QString &fileName,
                           const THistoryExportProgress &progress, QSqlError *error, QString *writeError,
                           bool *stopped, int blockRows = HistoryExportBlockRows);

// Proposed export names.
//   caption(12)_20180314: the caption, the number edit's text in parentheses when it is
//   not empty, an underscore and the date as yyyyMMdd.
QString ExportNameCaptionValueDate(const QString &caption, const QString &editText, const QDate &date);
//   caption(tab)
QString ExportNameCaptionTab(const QString &caption, const QString &tab);

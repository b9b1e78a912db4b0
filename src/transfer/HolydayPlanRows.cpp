/*
 * Loads every registered group with its stored holiday entries into rows of 96 cells and keeps the
 * entries as read in a TStoredRows. After edits, TakeGroupCells gives a group's cells back to that
 * store, and WriteEntries writes only what differs from the read. KeptCells then rebuilds the
 * cells of the entries the write left out. Rows pass through the clipboard as one tab-separated
 * line. The controllers of the chosen groups are loaded and sent the holiday download one at a
 * time, with progress and cancel between controllers.
 */
#include "transfer/HolydayPlanRows.h"

#include <QCoreApplication>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "centrelink/CtrlThreadUnit.h"
#include "centrelink/ExchangeLogUnit.h"
#include "centrelink/untTH_TCDV_C_Log.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridSave.h"
#include "core/db/LookupUnit.h"
#include "core/texts/siLang.h"
#include "transfer/TransferExecutor.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"

namespace HolidayPlan {

QString RunCaption() { return siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), QStringLiteral("IDS_599")); }

QString Text(const char *key) { return siText(QStringLiteral("TFormHolydayAllDownloadDlg"), QLatin1String(key)); }

QStringList RowLabels() { return {Text("rowMonth"), Text("rowDay"), Text("rowPlan")}; }

bool LoadGroups(const QSqlDatabase &db, QList<TGroupRow> *rows, QString *error)
{
    // Cleared up front, and again when the entries query fails, so a false return leaves *rows
    // empty.
    rows->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT SA_NO, SA_NAME FROM SCS_M_SAOPERATE WHERE SA_REGFLAG = 1 ORDER BY SA_NO"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QMap<int, int> index; // group number -> row
    while (q.next()) {
        TGroupRow row;
        row.SaNo = q.value(0).toInt();
        row.SaName = q.value(1).toString();
        row.KeyValue = row.SaNo;
        index.insert(row.SaNo, int(rows->size()));
        rows->append(row);
    }
    // No registered group: the entries query is skipped and the empty list counts as success.
    if (rows->isEmpty())
        return true;
    QSqlQuery h(db);
    // The join repeats SA_REGFLAG = 1 so entries of unregistered groups are not returned; each
    // entry's cells are addressed directly, so the order is not needed to place them.
    if (!h.exec(QStringLiteral("SELECT H.SA_NO, H.SA_HPLANINDEX, H.SA_MON, H.SA_DAY, H.SA_DPLAN FROM SCS_M_SAHPLAN H "
                               "INNER JOIN SCS_M_SAOPERATE O ON O.SA_NO = H.SA_NO AND O.SA_REGFLAG = 1 "
                               "ORDER BY H.SA_NO, H.SA_HPLANINDEX"))) {
        rows->clear();
        if (error)
            *error = h.lastError().text();
        return false;
    }
    while (h.next()) {
        const int k = h.value(1).toInt();
        const auto it = index.constFind(h.value(0).toInt());
        if (it == index.cend() || k < 1 || k > EntryCount)
            continue; // no cell for it
        QStringList &cells = (*rows)[it.value()].Cells;
        for (int part = 0; part < 3; ++part) {
            const QVariant v = h.value(2 + part);
            // Example: entry k = 2, part 1 (day) lands in cell 3 * 1 + 1 = 4; a NULL column leaves
            // the cell empty.
            cells[3 * (k - 1) + part] = v.isNull() ? QString() : QString::number(v.toInt());
        }
        (*rows)[it.value()].Stored.insert(k);
    }
    return true;
}

int CellNumber(const QString &text)
{
    bool ok = false;
    // Trimmed first, so " 5 " gives 5, while "abc" or an empty cell gives 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

int FirstEntryBeyondController(const QStringList &cells)
{
    // Only entries 31 and 32 are checked; entry 31's month is cell 90. value() gives empty text
    // past the list's end, which counts 0.
    for (int k = ControllerEntries + 1; k <= EntryCount; ++k)
        for (int part = 0; part < 3; ++part)
            if (CellNumber(cells.value(3 * (k - 1) + part)) != 0)
                return k;
    return 0;
}

namespace {
const QStringList &EntryValues()
{
    // Column names in part order, shared by every function here so that part 0, 1 and 2 always map
    // to SA_MON, SA_DAY and SA_DPLAN.
    static const QStringList v{QStringLiteral("SA_MON"), QStringLiteral("SA_DAY"), QStringLiteral("SA_DPLAN")};
    return v;
}
// The numbers of entry k (1..32) of a group's cells, as stored.
QVariantMap EntryNumbers(const QStringList &cells, int k)
{
    QVariantMap values;
    for (int part = 0; part < 3; ++part)
        values.insert(EntryValues().at(part), CellNumber(cells.value(3 * (k - 1) + part)));
    return values;
}
} // namespace

std::unique_ptr<TStoredRows> NewEntryRows()
{
    // Keyed by SA_NO and SA_HPLANINDEX, with the three entry columns as values and captions for
    // the two key columns.
    return std::make_unique<TStoredRows>(
        QStringLiteral("SCS_M_SAHPLAN"), QStringList{QStringLiteral("SA_NO"), QStringLiteral("SA_HPLANINDEX")},
        EntryValues(),
        TGridColumns{TGridColumn(QStringLiteral("SA_NO"), Text("colSA_NO")),
                     TGridColumn(QStringLiteral("SA_HPLANINDEX"), Text("bandPlan"))});
}

void ReadEntries(TStoredRows *entries, const QList<TGroupRow> &rows)
{
    entries->Clear();
    for (const TGroupRow &row : rows)
        for (int k = 1; k <= EntryCount; ++k)
            entries->AddRead({row.SaNo, k}, EntryNumbers(row.Cells, k), row.Stored.contains(k));
}

bool TakeGroupCells(TStoredRows *entries, int saNo, const QStringList &cells)
{
    for (int k = 1; k <= EntryCount; ++k) {
        const QVariantMap values = EntryNumbers(cells, k);
        // An entry counts as empty only when all three numbers are 0; month 0, day 5, plan 0 is
        // still stored.
        bool zero = true;
        for (const QVariant &v : values)
            zero = zero && v.toInt() == 0;
        // The first entry Take refuses ends the loop with false; the entries before it have
        // already been taken.
        if (!entries->Take({saNo, k}, values, zero))
            return false;
    }
    return true;
}

int WriteEntries(QSqlDatabase db, const TStoredRows &entries)
{
    // An entry of a group another console deleted is named as deleted, not stored.
    return entries.Write(db, [&db](const TGridRow &row) {
        // Run for each row written; part 0 of the row's key is the group number.
        CheckStoredValue(db, QStringLiteral("SCS_M_SAOPERATE"), QStringLiteral("SA_NO = :SA_NO"),
                         {{QStringLiteral("SA_NO"), row.KeyValue.Part(0)}}, QStringLiteral("SA_NO"),
                         QStringLiteral("SA_NO"), row.KeyValue.Part(0));
    });
}

QMap<int, QStringList> KeptCells(const TStoredRows &entries, const QMap<int, QStringList> &cells)
{
    QMap<int, QStringList> kept;
    for (const TStoredRows::TChange &c : entries.Changed()) {
        const int saNo = c.Key.value(0).toInt(), k = c.Key.value(1).toInt();
        // Changes of groups absent from `cells` are skipped, so no group appears that the caller
        // did not give.
        if (k < 1 || k > EntryCount || !cells.contains(saNo))
            continue;
        // The group's cells are copied once, then each of its changes is laid over them.
        if (!kept.contains(saNo))
            kept.insert(saNo, cells.value(saNo));
        QStringList &row = kept[saNo];
        for (int part = 0; part < 3; ++part) {
            // Example: removing entry 3 of a group empties its cells 6, 7 and 8; otherwise those
            // cells take the changed numbers as text.
            const int n = c.Remove ? 0 : c.Values.value(EntryValues().at(part)).toInt();
            row[3 * (k - 1) + part] = c.Remove ? QString() : QString::number(n);
        }
    }
    return kept;
}

QString CopyRowText(const TGroupRow &row)
{
    // tick, group number, group name, the three row labels, then empty fields up
    // to the last 96, which are the entry cells.
    const auto plain = [](QString t) {
        // Tabs and line breaks are removed so a name or cell cannot split the line into extra
        // fields or rows.
        return t.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    };
    QStringList fields;
    fields << (row.Tick ? QStringLiteral("Y") : QStringLiteral("N")) << QString::number(row.SaNo) << plain(row.SaName)
           << RowLabels();
    // CopyFieldCount - CellCount is 106; tick, number, name and three labels fill 6, so 100 empty
    // fields follow before the cells.
    while (fields.size() < CopyFieldCount - CellCount)
        fields << QString();
    for (int i = 0; i < CellCount; ++i)
        fields << plain(row.Cells.value(i));
    return fields.join(QLatin1Char('\t'));
}

bool PasteRowText(const QString &text, QStringList *cells)
{
    QString t = text;
    // Trailing line breaks are chopped so a line copied with its newline still splits into 202
    // fields.
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    const QStringList fields = t.split(QLatin1Char('\t'));
    if (fields.size() != CopyFieldCount && fields.size() != CopyFieldCount - 1)
        return false;
    // Example: with 201 fields, mid(105) takes fields 105 to 200, the last 96.
    QStringList out = fields.mid(fields.size() - CellCount);
    for (QString &c : out)
        c = c.trimmed();
    *cells = out;
    return true;
}

bool LoadControllers(const QSqlDatabase &db, const QList<int> &groups, QList<QPair<int, QString>> *controllers,
                     QSqlError *error)
{
    controllers->clear();
    // No groups: no query is run, since an empty IN () list is not valid SQL.
    if (groups.isEmpty())
        return true;
    QStringList marks;
    // One placeholder per group, e.g. three groups give IN (?,?,?), bound below in the same order.
    for (int i = 0; i < groups.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral(" SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_SANO IN (%1) "
                             "ORDER BY INT_SAINDEX, INT_LCNO ")
                  .arg(marks.join(QLatin1Char(','))));
    for (int g : groups)
        q.addBindValue(g);
    if (!q.exec()) {
        if (error)
            *error = StatementError(q);
        return false;
    }
    while (q.next())
        controllers->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

TCtrlDataArray DownloadFrames()
{
    return {ExactFrame(QByteArray(), 3)};
}

QString ProgressText(int lcNo, const QString &name, int failures, int total)
{
    // Each arg fills the lowest remaining marker, so the text's markers take number, name,
    // failures and total in that order.
    return Text("IDS_Progress").arg(lcNo).arg(name).arg(failures).arg(total);
}

QString EndText(bool cancelled, int failures, int total)
{
    return Text("IDS_End")
        .arg(cancelled ? Text("IDS_Cancelled") : Text("IDS_Done"))
        .arg(failures)
        .arg(total);
}

// The log's lines of a controller that a failed look-up kept back.
void LogNotSent(const QString &caption, int lcNo, const QString &name, const QSqlError &error)
{
    // Without the log window nothing is shown.
    if (!frmTH_TCDV_C_Log)
        return;
    frmTH_TCDV_C_Log->DsplTitle(caption, lcNo, name);
    frmTH_TCDV_C_Log->DsplRslt(QStringLiteral("%1 : %2").arg(caption, LookupFailureText(error)));
}

bool DownloadOne(const QString &caption, int lcNo, QSqlError *lookupError)
{
    // The frames outlive the thread's block; their return values are checked after the thread is
    // destroyed.
    TCtrlDataArray frames = DownloadFrames();
    int result = 0;
    {
        // The controller's type, and its name for the log when the type was read,
        // are read as the thread is made (off the window's thread).
        TCtrlThread thread(lcNo, frames, 164, 165, 1, caption, nullptr, nullptr, DefaultCtrlEndpoint());
        // Written even when invalid, so the caller's value always belongs to this controller.
        if (lookupError)
            *lookupError = thread.LookupError();
        if (thread.LookupError().isValid()) {
            LogNotSent(caption, lcNo, thread.LcName(), thread.LookupError());
            return false;
        }
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->DsplTitle(caption, lcNo, thread.LcName());
        RunExchangeWaiting(thread);
        QCoreApplication::processEvents();
        result = thread.RtnValue();
    }
    // Success needs the thread's result and every frame's return value to equal 99996; any other
    // value is a failure.
    if (result != 99996)
        return false;
    for (const TCtrlData &f : frames)
        if (f.FReturnVal != 99996)
            return false;
    return true;
}

TRunResult RunDownloads(const QList<QPair<int, QString>> &controllers, const std::function<bool()> &cancelled,
                        const std::function<void(int index, const QString &status)> &progress)
{
    TRunResult r;
    r.Total = int(controllers.size());
    const QString caption = RunCaption();
    for (int i = 0; i < controllers.size(); ++i) {
        // Looked at only between controllers, so a running exchange always completes.
        if (cancelled && cancelled()) {
            r.Cancelled = true;
            break;
        }
        const int lc = controllers.at(i).first;
        ++r.Requests;
        QSqlError lookupError;
        bool ok = false;
        // In this branch ok stays false, so the controller counts as failed and still gets an
        // event row and a progress call.
        if (IsConnectionLost(r.LookupError))
            // The database did not answer a controller's look-up: the next ones are
            // not asked again (each would wait for it) and are not sent either.
            LogNotSent(caption, lc, QString::number(lc), r.LookupError);
        else
            ok = DownloadOne(caption, lc, &lookupError);
        // Only the first look-up error is kept; it decides whether the later controllers are
        // skipped.
        if (lookupError.isValid() && !r.LookupError.isValid())
            r.LookupError = lookupError;
        // An event row is written for each controller reached, sent or not, whenever DM exists.
        if (DM)
            DM->WriteEventControl(DM->G_APP_USER.ID, 14, 164, 1, false, lc, TTransferExecutor::EventText(caption, ok));
        if (!ok)
            ++r.Failures;
        if (progress)
            progress(i, ProgressText(lc, controllers.at(i).second, r.Failures, r.Total));
        // Serves events so a cancel pressed during this controller is seen before the next.
        QCoreApplication::processEvents();
    }
    // Read again after the loop, so a cancel pressed during the last controller is reported even
    // though every controller was reached.
    r.Cancelled = cancelled && cancelled();
    return r;
}

int SlotOfPos(int pos)
{
    // Examples: positions 0, 1, 2 give slots 0 to 2; the labels 3 to 5 share slot 3; position 6
    // gives slot 4 (entry 1) and 101 gives 3 + 31 + 1 = 35 (entry 32).
    if (pos < FirstEntryPos)
        return pos < 3 ? pos : 3;
    return 3 + (pos - FirstEntryPos) / 3 + 1;
}

int LineOfPos(int pos)
{
    if (pos < 3)
        return 0;
    return pos < FirstEntryPos ? pos - 3 : (pos - FirstEntryPos) % 3;
}

int CellFrameEdges(int pos)
{
    // The tick, number and name span the whole block, so they take top and bottom edges; only the
    // tick closes the left side.
    if (pos == 0)
        return feLeft | feTop | feBottom;
    if (pos == 1 || pos == 2)
        return feTop | feBottom;
    const int line = LineOfPos(pos);
    int edges = line == 0 ? feTop : line == 2 ? feBottom : 0;
    // CellPos(32, 0) is 99, so only entry 32's three cells close the block on the right.
    if (pos >= CellPos(EntryCount, 0) && pos <= LastEntryPos)
        edges |= feRight;
    return edges;
}

TCellFill CellFill(int pos, bool focused)
{
    // Number and name (1, 2) take the selection style and the labels (3 to 5) the read-only style;
    // the tick and the entry cells keep the default.
    if (pos >= 1 && pos < FirstEntryPos)
        return focused ? cfHighlight : pos <= 2 ? cfSelection : cfReadOnly;
    return cfDefault;
}

} // namespace HolidayPlan

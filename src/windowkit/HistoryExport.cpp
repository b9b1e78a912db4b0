#include "windowkit/HistoryExport.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include "core/workbook/GridExport.h"
#include "windowkit/HistoryTableReader.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

namespace {

// Items handed from one thread to another, at most `limit` waiting: the giver waits
// while that many wait, the taker while none does. The giver ends the hand-over
// (well or not); the taker may leave it, after which nothing more is given.
template <typename T>
class THandOver
{
public:
    explicit THandOver(int limit) : limit(limit) {}
    // False when the taker has left (the item is dropped).
    bool Give(T &&item)
    {
        QMutexLocker hold(&lock);
        while (items.size() >= limit && !left)
            changed.wait(&lock);
        if (left)
            return false;
        items.append(std::move(item));
        changed.wakeAll();
        return true;
    }
    // The next item; false when none is left and the giver has ended.
    bool Take(T *item)
    {
        QMutexLocker hold(&lock);
        while (items.isEmpty() && !ended)
            changed.wait(&lock);
        if (items.isEmpty())
            return false;
        *item = items.takeFirst();
        changed.wakeAll();
        return true;
    }
    void End(bool whole)
    {
        QMutexLocker hold(&lock);
        ended = true;
        complete = whole;
        changed.wakeAll();
    }
    // Whether the giver ended with everything given (call after Take gave false).
    bool Complete()
    {
        QMutexLocker hold(&lock);
        return complete;
    }
    void Leave()
    {
        QMutexLocker hold(&lock);
        left = true;
        changed.wakeAll();
    }

private:
    QMutex lock;
    QWaitCondition changed;
    QList<T> items;
    const int limit;
    bool ended = false, complete = false, left = false;
};

} // namespace

bool HistoryExportWorkbook(QSqlDatabase db, TDBType type, const THistoryList &list,
                           const QList<THistoryColumn> &columns, const QString &fileName,
                           const THistoryExportProgress &progress, QSqlError *error, QString *writeError,
                           bool *stopped, int blockRows)
{
    *stopped = false;
    THistoryTableReader reader(db, type, list, columns, blockRows);
    if (!reader.Open(error))
        return false;
    constexpr int kPart = 1000;
    if (reader.OverLines()) {
        // Cells merged over a record's lines: the table is read whole, then written.
        TXlsxTable table = reader.Head();
        qint64 records = 0;
        for (QVector<QVector<QVariant>> block;; block.clear()) {
            if (!reader.NextRecords(&block, error))
                return false;
            if (block.isEmpty())
                break;
            for (const QVector<QVariant> &record : std::as_const(block)) {
                reader.AddRecord(record, &table);
                if (++records % kPart == 0 && !progress(records, false)) {
                    *stopped = true;
                    return true;
                }
            }
        }
        // Told to stop (also after the last record): nothing is written.
        if (!progress(records, false)) {
            *stopped = true;
            return true;
        }
        if (!WriteXlsxTable(fileName, table, writeError, QString(), [&](qint64 n) { return progress(n, true); })
            && writeError->isEmpty())
            *stopped = true;
        return true;
    }
    // Three stages side by side: the blocks read here, their records made into the
    // cells of parts of a thousand rows on a thread, and the parts written on
    // another, each a few items ahead of the next at most. The export takes about as
    // long as the longest of them, and holds no more than the items handed over.
    THandOver<QVector<QVector<QVariant>>> blocks(2);
    THandOver<TXlsxTable> parts(4);
    std::atomic<bool> stop{false};
    std::atomic<bool> allRead{false}; // the progress now counts the rows written
    bool written = false;
    QThread *writer = QThread::create([&] {
        written = WriteXlsxTable(
            fileName, reader.Head(), writeError, QString(),
            [&](qint64 n) {
                if (allRead.load() && !stop.load() && !progress(n, true))
                    stop = true;
                return !stop.load();
            },
            [&](TXlsxTable *part) { return parts.Take(part) || parts.Complete(); });
        parts.Leave();
    });
    QThread *maker = QThread::create([&] {
        qint64 records = 0;
        TXlsxTable part;
        bool going = true;
        QVector<QVector<QVariant>> block;
        while (going && blocks.Take(&block)) {
            for (const QVector<QVariant> &record : std::as_const(block)) {
                reader.AddRecord(record, &part);
                if (++records % kPart)
                    continue;
                going = parts.Give(std::move(part));
                part = TXlsxTable();
                if (going && !progress(records, false))
                    stop = true;
                going = going && !stop.load();
                if (!going)
                    break;
            }
        }
        const bool whole = going && blocks.Complete();
        if (whole && !part.Rows.isEmpty()) {
            parts.Give(std::move(part));
            if (!progress(records, false))
                stop = true;
        }
        // Told to stop (also after the last record): nothing is written.
        if (whole && !stop.load() && !progress(records, false))
            stop = true;
        allRead = true;
        parts.End(whole && !stop.load());
        blocks.Leave();
    });
    writer->start();
    maker->start();
    bool ok = true;
    for (QVector<QVector<QVariant>> block; !stop.load(); block.clear()) {
        ok = reader.NextRecords(&block, error);
        if (!ok || block.isEmpty() || !blocks.Give(std::move(block)))
            break;
    }
    blocks.End(ok && !stop.load());
    maker->wait();
    writer->wait();
    delete maker;
    delete writer;
    if (!ok)
        return false;
    if (!written && writeError->isEmpty())
        *stopped = true;
    return true;
}

QString ExportNameCaptionValueDate(const QString &caption, const QString &editText, const QDate &date)
{
    const QString value = editText.isEmpty() ? QString() : QStringLiteral("(") + editText + QStringLiteral(")");
    return caption + value + QStringLiteral("_") + date.toString(QStringLiteral("yyyyMMdd"));
}

QString ExportNameCaptionTab(const QString &caption, const QString &tab)
{
    return caption + QStringLiteral("(") + tab + QStringLiteral(")");
}

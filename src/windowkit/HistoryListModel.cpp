#include "windowkit/HistoryListModel.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWaitCondition>

#include "core/db/SqlDialect.h"
#include "core/db/untDM.h"
#include "windowkit/HistorySortCopy.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/HistoryWorkers.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------- THistoryListModel

// A block read on a worker: filled there, taken on the model's thread. The worker
// holds its own reference, so a model that moved on (closed, reopened, gone) leaves
// it behind unread.
struct THistoryListModel::TRead
{
    int Block = 0; // the block it is
    int Offset = 0; // the rows before it
    QMutex Lock;
    QWaitCondition Finished;
    bool Done = false;
    bool Ok = false;
    bool Waited = false; // the model's thread waited for it once already
    // Read from where the rows before it ended (by seek, or from the top): where
    // it ends is where the next block starts.
    bool FromStart = false;
    // A scroll or a paint asked for its rows (the block read ahead before the list
    // was counted is not, until then: its failure is not told).
    bool Asked = true;
    QVector<QVector<QVariant>> Rows;
    TCursor To;
    QSqlError Error;
};

// How a worker reaches the model once it is done: through this link, which the
// model clears as it goes, so that nothing is posted to a model that is gone.
struct THistoryListModel::TLink
{
    QMutex Lock;
    THistoryListModel *Model = nullptr;
};

THistoryListModel::THistoryListModel(QObject *parent) : QAbstractTableModel(parent), FLink(std::make_shared<TLink>())
{
    FLink->Model = this;
}

THistoryListModel::~THistoryListModel()
{
    QMutexLocker lock(&FLink->Lock);
    FLink->Model = nullptr;
}

void THistoryListModel::SetColumns(const QList<THistoryColumn> &columns)
{
    bool same = columns.size() == FColumns.size();
    for (int c = 0; same && c < columns.size(); ++c)
        same = columns.at(c).Name == FColumns.at(c).Name;
    if (same) {
        // New captions (a language switch): the rows read stay.
        FColumns = columns;
        if (!FColumns.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, FColumns.size() - 1);
        return;
    }
    beginResetModel();
    FColumns = columns;
    DropRows();
    FOpen = false;
    FCursor = TCursor();
    FAhead.reset();
    FWanted = false;
    endResetModel();
}

int THistoryListModel::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
                             QSqlError *error)
{
    THistoryList list;
    list.Sql = sql;
    list.Order.clear();
    list.Params = params;
    list.Logical = sql;
    return Open(db, type, list, error);
}

bool THistoryListModel::Open(QSqlDatabase db, TDBType type, const THistoryList &list, QSqlError *error)
{
    // The first block is read before anything changes: a statement that fails
    // leaves the rows shown before.
    TFirstBlock first;
    QSqlError e;
    if (!ReadFirstBlock(db, type, list, FColumns, &first, &e)) {
        FLastError = e;
        if (error)
            *error = e;
        return false;
    }
    Adopt(db, type, list, first);
    return true;
}

void THistoryListModel::Close()
{
    beginResetModel();
    DropRows();
    FOpen = false;
    FCursor = TCursor();
    FAhead.reset();
    FWanted = false;
    endResetModel();
    emit UnreadChanged();
}

bool THistoryListModel::ReadFirstBlock(QSqlDatabase db, TDBType type, const THistoryList &list,
                                       const QList<THistoryColumn> &columns, TFirstBlock *block, QSqlError *error,
                                       const QString &key, int keyRows)
{
    int keyColumn = -1;
    for (int c = 0; c < columns.size() && !key.isEmpty(); ++c)
        if (columns.at(c).Name == QLatin1String("KEYVALUE"))
            keyColumn = c;
    TCursor cursor;
    block->Rows.clear();
    block->StartSeek.clear();
    block->StartTies.clear();
    for (int from = 0;;) {
        block->StartSeek << cursor.LastSeek;
        block->StartTies << cursor.Ties;
        if (!ReadBlockOn(db, type, list, columns, cursor, from, &block->Rows, &cursor, error))
            return false;
        bool found = keyColumn < 0;
        for (int r = from; r < block->Rows.size() && !found; ++r) {
            found = block->Rows.at(r).at(keyColumn).toString() == key;
            if (found)
                block->KeyRow = r;
        }
        if (found || cursor.AtEnd || block->Rows.size() >= keyRows || block->Rows.size() == from)
            break;
        from = block->Rows.size();
    }
    if (keyColumn >= 0 && block->KeyRow < 0 && block->StartSeek.size() > 1) {
        // The key is not near the top: the list starts at its top, with its first
        // block alone. The grid holds only a few blocks; the rows read past them
        // would be let go at once and read again, block by block, when looked at.
        block->Rows.resize(HistoryBlockRows);
        cursor.LastSeek = block->StartSeek.at(1);
        cursor.Ties = block->StartTies.at(1);
        cursor.AtEnd = false;
        block->StartSeek.resize(1);
        block->StartTies.resize(1);
    }
    block->LastSeek = cursor.LastSeek;
    block->Ties = cursor.Ties;
    block->AtEnd = cursor.AtEnd;
    return true;
}

void THistoryListModel::Adopt(QSqlDatabase db, TDBType type, const THistoryList &list, const TFirstBlock &first)
{
    // The rows shown before and the block read ahead for them are freed once the
    // grid has the new rows (freeing thousands of cells is no part of the reset).
    QVector<TBlock> shown;
    std::shared_ptr<TRead> ahead = std::move(FAhead);
    beginResetModel();
    FWanted = false;
    FDb = db;
    FType = type;
    FList = list;
    shown.swap(FBlocks);
    DropRows();
    // The first rows go into blocks of the grid's size, each with where its reading
    // started (a block read without it is held for as long as the list is open).
    for (int r = 0, b = 0; r < first.Rows.size(); r += HistoryBlockRows, ++b) {
        TCursor from;
        const bool known = b < first.StartSeek.size() && b < first.StartTies.size();
        if (known) {
            from.LastSeek = first.StartSeek.at(b);
            from.Ties = first.StartTies.at(b);
        }
        AppendBlock(from, first.Rows.mid(r, HistoryBlockRows), known);
    }
    FCursor.LastSeek = first.LastSeek;
    FCursor.Ties = first.Ties;
    FCursor.AtEnd = first.AtEnd;
    FAdoptedKeyRow = first.KeyRow < FRowCount ? first.KeyRow : -1;
    FOpen = true;
    FLastError = QSqlError();
    endResetModel();
    emit UnreadChanged();
    ReadAhead();
}

void THistoryListModel::ReplaceList(const THistoryList &list)
{
    FList = list;
    // Reads under way read the list that is gone: their rows are not taken.
    FAhead.reset();
    FAgain.clear();
    FFailedBlock = -1;
    ReadAhead();
    // The rows shown empty are read now, from the new list.
    if (FUnreadFrom >= 0 && FUnreadFrom < FRowCount && !FColumns.isEmpty())
        emit dataChanged(index(FUnreadFrom, 0), index(FRowCount - 1, FColumns.size() - 1));
}

std::shared_ptr<THistoryListModel::TRead> THistoryListModel::StartRead(int block, const TCursor &from, int offset) const
{
    auto read = std::make_shared<TRead>();
    read->Block = block;
    read->Offset = offset;
    read->FromStart = from.LastSeek.isValid() || offset == 0;
    const auto work = [read, type = FType, list = FList, columns = FColumns, from](QSqlDatabase &db, QSqlError *error) {
        QVector<QVector<QVariant>> rows;
        TCursor to;
        const bool ok = ReadBlockOn(db, type, list, columns, from, read->Offset, &rows, &to, error);
        QMutexLocker lock(&read->Lock);
        read->Rows = std::move(rows);
        read->To = to;
        return ok;
    };
    if (!DM) {
        // Without the data module (a model of its own connection): read here.
        QSqlDatabase db = FDb;
        QSqlError e;
        const bool ok = work(db, &e);
        read->Ok = ok;
        read->Error = e;
        read->Done = true;
        return read;
    }
    // Read where the list was opened: the data module's database, on a worker's own
    // connection (a list of an ordered copy on the copy's session).
    HistoryStartAside(DM->ConnectionFactory(), work,
                      // Told once the worker is idle again, also when its connection
                      // could not be opened and the block was never read: the next
                      // block read ahead goes to the same worker.
                      [read, link = FLink](bool ok, const QSqlError &error) {
                          {
                              QMutexLocker lock(&read->Lock);
                              read->Ok = ok;
                              read->Error = error;
                              read->Done = true;
                              read->Finished.wakeAll();
                          }
                          QMutexLocker lock(&link->Lock);
                          if (THistoryListModel *model = link->Model)
                              QMetaObject::invokeMethod(
                                  model, [model, read] { model->ReadDone(read); }, Qt::QueuedConnection);
                      });
    return read;
}

bool THistoryListModel::WaitBounded(TRead &read, bool once)
{
    QMutexLocker lock(&read.Lock);
    if (!read.Done && !(once && read.Waited)) {
        read.Waited = true;
        QDeadlineTimer deadline(BlockWaitMs);
        while (!read.Done && !deadline.hasExpired())
            read.Finished.wait(&read.Lock, deadline);
    }
    return read.Done;
}

int THistoryListModel::ReadsUnderWay() const
{
    int n = 0;
    const auto under = [](TRead &read) {
        QMutexLocker lock(&read.Lock);
        return !read.Done;
    };
    if (FAhead && under(*FAhead))
        ++n;
    for (const std::shared_ptr<TRead> &read : std::as_const(FAgain))
        n += under(*read) ? 1 : 0;
    return n;
}

bool THistoryListModel::IsDone(TRead &read)
{
    QMutexLocker lock(&read.Lock);
    return read.Done;
}

void THistoryListModel::ReadAhead(bool now)
{
    FAhead.reset();
    // Without the data module a block is read here, only when asked for.
    if (!FOpen || FCursor.AtEnd || (!DM && !now))
        return;
    FAhead = StartRead(int(FBlocks.size()), FCursor, FRowCount);
}

void THistoryListModel::ReadDone(const std::shared_ptr<TRead> &read)
{
    if (read == FAhead) {
        // Taken now only when a scroll asked for it; else the next scroll takes it.
        if (FWanted)
            TakeAhead();
        return;
    }
    if (FAgain.value(read->Block) == read && TakeAgain(read->Block))
        BlockChanged(read->Block);
    // A block asked for while the reads under way were all this list may have: the
    // grid asks for it again if it still shows it.
    if (read->Ok && FNextAgain >= 0) {
        const int next = FNextAgain;
        FNextAgain = -1;
        BlockChanged(next);
    }
}

void THistoryListModel::BlockChanged(int b)
{
    const int first = b * HistoryBlockRows;
    const int last = qMin(FRowCount, first + HistoryBlockRows) - 1;
    if (last >= first && !FColumns.isEmpty())
        emit dataChanged(index(first, 0), index(last, FColumns.size() - 1));
}

bool THistoryListModel::TakeAhead()
{
    const std::shared_ptr<TRead> ahead = FAhead;
    if (!ahead || ahead->Offset != FRowCount)
        return false;
    {
        QMutexLocker lock(&ahead->Lock);
        if (!ahead->Done)
            return false;
    }
    FWanted = false;
    if (!ahead->Ok) {
        // The rows read stay and the list keeps going: the next scroll reads the
        // block again.
        FLastError = ahead->Error;
        FAhead.reset();
        TellFailure(ahead->Error, FRowCount);
        return true;
    }
    FAhead.reset();
    const TCursor from = FCursor;
    FCursor = ahead->To;
    QVector<QVector<QVariant>> block = std::move(ahead->Rows);
    if (FUnreadFrom >= FRowCount)
        SetUnreadFrom(-1);
    if (!block.isEmpty()) {
        beginInsertRows({}, FRowCount, FRowCount + int(block.size()) - 1);
        AppendBlock(from, std::move(block));
        endInsertRows();
    }
    ReadAhead();
    return true;
}

bool THistoryListModel::TakeAgain(int b) const
{
    const std::shared_ptr<TRead> read = FAgain.value(b);
    if (!read)
        return false;
    {
        QMutexLocker lock(&read->Lock);
        if (!read->Done)
            return false;
    }
    FAgain.remove(b);
    if (!read->Ok && !read->Asked)
        return false; // read when it is asked for
    if (!read->Ok) {
        FLastError = read->Error;
        // Told once; the block is read again on the next scroll.
        if (FFailedBlock != b) {
            FFailedBlock = b;
            TellFailure(read->Error, b * HistoryBlockRows);
        }
        return false;
    }
    if (FFailedBlock == b)
        FFailedBlock = -1;
    ChainNext(b, *read);
    TBlock &block = FBlocks[b];
    block.Rows = std::move(read->Rows);
    if (FUnreadFrom == b * HistoryBlockRows)
        SetUnreadFrom(-1);
    Hold(b);
    return true;
}

void THistoryListModel::TellFailure(const QSqlError &error, int firstRow) const
{
    // The rows that stay unread are told once: each scroll while the server is away
    // tries them again without another box.
    const bool copyGone = FList.Session && HistoryCopyGone(error);
    if (FUnreadFrom == firstRow && !copyGone)
        return;
    SetUnreadFrom(firstRow);
    // After the paint or the scroll that asked for the rows.
    auto *self = const_cast<THistoryListModel *>(this);
    QMetaObject::invokeMethod(
        self,
        [self, error, copyGone] {
            if (copyGone)
                emit self->CopyLost(error);
            else
                emit self->BlockFailed(error);
        },
        Qt::QueuedConnection);
}

void THistoryListModel::SetUnreadFrom(int row) const
{
    if (FUnreadFrom == row)
        return;
    FUnreadFrom = row;
    QMetaObject::invokeMethod(const_cast<THistoryListModel *>(this), &THistoryListModel::UnreadChanged,
                              Qt::QueuedConnection);
}

bool THistoryListModel::ReadBlockOn(QSqlDatabase db, TDBType type, const THistoryList &list,
                                    const QList<THistoryColumn> &columns, const TCursor &from, int offset,
                                    QVector<QVector<QVariant>> *block, TCursor *to, QSqlError *error, int blockRows)
{
    // A list of a session's temporary table is read on that session.
    if (list.Session && !list.Session->OnSessionThread()) {
        THistoryList there = list;
        there.Session.reset();
        QSqlError e;
        const bool ok = list.Session->Run(
            [&](QSqlDatabase &own, QSqlError *failure) {
                return ReadBlockOn(own, type, there, columns, from, offset, block, to, failure, blockRows);
            },
            &e, false, false);
        if (!ok && error)
            *error = e;
        return ok;
    }
    QString sql;
    QVariantMap params = list.Params;
    const bool seek = !list.SeekColumn.isEmpty() && from.LastSeek.isValid();
    const QString at = list.SeekColumn + (list.SeekDesc ? QStringLiteral(" <= ") : QStringLiteral(" >= "))
        + QStringLiteral(":HIST_SEEK_AT");
    // A list that sorts within a seek value: the block's rows lie between where the
    // last block ended and the seek value of the last row the block can hold, its
    // skipped rows counted, which the index gives without a sort. That value is read
    // first, so that the server reads the block's rows by a range of the index.
    QString bound;
    if (!list.Bound.isEmpty() && !list.SeekColumn.isEmpty()) {
        const int rows = (seek ? from.Ties : offset) + blockRows;
        const QString nearest = BlockSql(type,
                                         list.Bound + (seek ? HistoryJoinCondition(list.BoundHasWhere, at) : QString())
                                             + QStringLiteral(" ORDER BY ") + list.SeekColumn
                                             + (list.SeekDesc ? QStringLiteral(" DESC") : QString()),
                                         0, rows);
        const QString far
            = (list.SeekDesc ? QStringLiteral("MIN") : QStringLiteral("MAX")) + QStringLiteral("(HIST_BOUND)");
        QSqlQuery b(db);
        QVariantMap boundParams = list.Params;
        if (seek)
            boundParams.insert(QStringLiteral(":HIST_SEEK_AT"), from.LastSeek);
        if (!HistoryExec(b,
                         QStringLiteral("SELECT ")
                             + (type == dtMariaDB ? QStringLiteral("CAST(") + far + QStringLiteral(" AS CHAR)") : far)
                             + QStringLiteral(" FROM (") + nearest + QStringLiteral(") HIST_NEAREST"),
                         boundParams, error))
            return false;
        const QVariant farValue = b.next() ? b.value(0) : QVariant();
        if (farValue.isNull()) {
            // No row is left.
            *to = from;
            to->AtEnd = true;
            return true;
        }
        bound = list.SeekColumn + (list.SeekDesc ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
            + QStringLiteral(":HIST_SEEK_FAR");
        params.insert(QStringLiteral(":HIST_SEEK_FAR"), farValue);
    }
    if (seek) {
        // Seek: the rows at or after the last row's value, past the ones already read
        // with that value (an index gives them in the same order each time).
        sql = BlockSql(
            type,
            list.Sql + HistoryJoinCondition(list.HasWhere, bound.isEmpty() ? at : at + QStringLiteral(" AND ") + bound)
                + list.Order,
            from.Ties, blockRows);
        params.insert(QStringLiteral(":HIST_SEEK_AT"), from.LastSeek);
    } else {
        sql = BlockSql(
            type, list.Sql + (bound.isEmpty() ? QString() : HistoryJoinCondition(list.HasWhere, bound)) + list.Order,
            offset, blockRows);
    }
    // On a worker's connection (only its own thread uses it) the statement prepared
    // by an earlier read of the same list is run again with the new values.
    const bool worker = db.connectionName().startsWith(QStringLiteral("HistoryAside_"));
    QSqlQuery own(db);
    TKeptStatement *kept = worker ? HistoryExecKept(db, sql, params, error) : nullptr;
    if (worker ? !kept : !HistoryExec(own, sql, params, error))
        return false;
    QSqlQuery &q = worker ? *kept->Query : own;
    // Where each column's field stands: found once for a kept statement.
    QVector<int> ownFields;
    int ownSeek = -1;
    bool same = kept && kept->Names.size() == columns.size();
    for (int c = 0; same && c < columns.size(); ++c)
        same = kept->Names.at(c) == columns.at(c).Name;
    if (!same) {
        const QSqlRecord rec = q.record();
        QVector<int> &fieldOf = kept ? kept->FieldOf : ownFields;
        fieldOf = QVector<int>(columns.size(), -1);
        for (int c = 0; c < columns.size(); ++c)
            fieldOf[c] = rec.indexOf(columns.at(c).Name);
        (kept ? kept->SeekField : ownSeek) = list.SeekColumn.isEmpty() ? -1 : rec.indexOf(QStringLiteral("HIST_SEEK"));
        if (kept) {
            kept->Names.clear();
            for (const THistoryColumn &c : columns)
                kept->Names << c.Name;
        }
    }
    const QVector<int> &fieldOf = kept ? kept->FieldOf : ownFields;
    const int seekField = list.SeekColumn.isEmpty() ? -1 : (kept ? kept->SeekField : ownSeek);
    *to = from;
    int read = 0;
    if (block->isEmpty())
        block->reserve(blockRows);
    while (q.next()) {
        QVector<QVariant> row(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (fieldOf[c] >= 0)
                row[c] = q.value(fieldOf[c]);
        block->append(std::move(row));
        if (seekField >= 0) {
            QVariant v = q.value(seekField);
            if (to->LastSeek.isValid() && v == to->LastSeek)
                ++to->Ties;
            else {
                to->LastSeek = std::move(v);
                to->Ties = 1;
            }
        }
        ++read;
    }
    // A kept statement keeps its prepared form for the next read, not the rows of
    // this one: the driver's copy of the block goes now.
    if (kept)
        q.finish();
    to->AtEnd = read < blockRows;
    return true;
}

void THistoryListModel::DropRows()
{
    FBlocks.clear();
    FHeld.clear();
    FAgain.clear();
    FRowCount = 0;
    FReadRows = 0;
    FFailedBlock = -1;
    FNextAgain = -1;
    FUnreadFrom = -1;
    FAdoptedKeyRow = -1;
}

void THistoryListModel::AppendBlock(const TCursor &from, QVector<QVector<QVariant>> rows, bool known)
{
    TBlock b;
    b.FromSeek = from.LastSeek;
    b.FromTies = from.Ties;
    b.Known = known;
    FRowCount += int(rows.size());
    FReadRows += int(rows.size());
    b.Rows = std::move(rows);
    FBlocks.append(std::move(b));
    Hold(int(FBlocks.size()) - 1);
}

void THistoryListModel::SetCounted(qint64 rows)
{
    if (!FOpen || FCursor.AtEnd || rows <= FRowCount || FColumns.isEmpty() || FRowCount % HistoryBlockRows != 0)
        return;
    const int total = int(qMin<qint64>(rows, std::numeric_limits<int>::max() - HistoryBlockRows));
    // The block read ahead is the first of the rows standing unread: taken as it.
    if (FAhead && FAhead->Offset == FRowCount) {
        FAhead->Asked = false;
        FAgain.insert(FAhead->Block, FAhead);
    }
    FAhead.reset();
    FWanted = false;
    beginInsertRows({}, FRowCount, total - 1);
    // The first block after the rows read starts where they end; the others by
    // their position until the block before them is read.
    TCursor from = FCursor;
    for (int r = FRowCount; r < total; r += HistoryBlockRows) {
        TBlock b;
        b.FromSeek = from.LastSeek;
        b.FromTies = from.Ties;
        FBlocks.append(std::move(b));
        from = TCursor();
    }
    FRowCount = total;
    // Nothing is fetched any more: the grid holds every row.
    FCursor.AtEnd = true;
    endInsertRows();
}

void THistoryListModel::ChainNext(int b, const TRead &read) const
{
    if (b + 1 >= FBlocks.size() || read.Rows.size() < HistoryBlockRows || !read.To.LastSeek.isValid())
        return;
    // A block read by its position knows where it ends only when the last seek
    // value's rows start within it.
    if (!read.FromStart && read.To.Ties >= read.Rows.size())
        return;
    TBlock &next = FBlocks[b + 1];
    if (next.Held || next.FromSeek.isValid())
        return;
    next.FromSeek = read.To.LastSeek;
    next.FromTies = read.To.Ties;
}

void THistoryListModel::Hold(int b) const
{
    TBlock &block = FBlocks[b];
    block.Used = ++FClock;
    if (block.Held)
        return;
    block.Held = true;
    FHeld.append(b);
    // The blocks looked at longest ago are let go (a block whose start is not known
    // stays); what the grid shows and the blocks beside it stay held.
    while (FHeld.size() > HeldBlocks) {
        int oldest = -1;
        for (int i = 0; i < FHeld.size(); ++i) {
            const TBlock &h = FBlocks.at(FHeld.at(i));
            if (FHeld.at(i) != b && h.Known && (oldest < 0 || h.Used < FBlocks.at(FHeld.at(oldest)).Used))
                oldest = i;
        }
        if (oldest < 0)
            break;
        TBlock &gone = FBlocks[FHeld.at(oldest)];
        gone.Held = false;
        gone.Rows = QVector<QVector<QVariant>>();
        FHeld.remove(oldest);
    }
}

const QVector<QVector<QVariant>> *THistoryListModel::BlockRows(int b) const
{
    if (b < 0 || b >= FBlocks.size())
        return nullptr;
    TBlock &block = FBlocks[b];
    if (!block.Held) {
        // A block let go is read again from where its reading started: the same rows
        // in the same order (the list's order names every row). A worker reads it;
        // its cells are drawn when it is there.
        if (!FAgain.contains(b)) {
            if (FFailedBlock >= 0)
                return nullptr; // a read failed (told): read again on the next scroll
            if (ReadsUnderWay() >= ReadsPerList) {
                // Read once a read under way is done, if it is still looked at then.
                FNextAgain = b;
                return nullptr;
            }
            TCursor from;
            from.LastSeek = block.FromSeek;
            from.Ties = block.FromTies;
            from.AtEnd = false;
            FAgain.insert(b, StartRead(b, from, b * HistoryBlockRows));
        }
        // A paint waits once for the blocks it shows (a paint over two blocks let go
        // waits for the first only), the other cells follow when their rows are
        // there. The window's own code (a key, a value to act on) asks the same way:
        // nothing on the window's thread waits for the server.
        TRead &read = *FAgain.value(b);
        read.Asked = true;
        bool done = false;
        if (!FPaintWait.isValid() || FPaintWait.elapsed() >= PaintWaitSpacingMs) {
            FPaintWait.start();
            done = WaitBounded(read);
        } else {
            done = IsDone(read);
        }
        if (!done || !TakeAgain(b))
            return nullptr;
    }
    Hold(b);
    return &block.Rows;
}

int THistoryListModel::HeldRowsForTest() const
{
    int rows = 0;
    for (const int b : FHeld)
        rows += int(FBlocks.at(b).Rows.size());
    return rows;
}

QVariant THistoryListModel::Value(int row, int col) const
{
    if (row < 0 || row >= FRowCount || col < 0 || col >= FColumns.size())
        return {};
    const QVector<QVector<QVariant>> *rows = BlockRows(row / HistoryBlockRows);
    const int at = row % HistoryBlockRows;
    if (!rows || at >= rows->size())
        return {};
    return rows->at(at).value(col);
}

QString THistoryListModel::Text(int row, int col) const
{
    if (col < 0 || col >= FColumns.size())
        return {};
    return HistoryCellText(FColumns.at(col), Value(row, col));
}

int THistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int THistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColumns.size();
}

QVariant THistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Text(index.row(), index.column());
    if (role == Qt::EditRole)
        return Value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(FColumns.value(index.column()).Align);
    if (StyleHook)
        return StyleHook(index.row(), role);
    return {};
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns.at(section).Caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool THistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && FOpen && !FCursor.AtEnd;
}

void THistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    FWanted = true;
    // A block read ahead that failed, or none yet: read now, on a worker.
    bool failed = false;
    if (FAhead) {
        QMutexLocker lock(&FAhead->Lock);
        failed = FAhead->Done && !FAhead->Ok;
    }
    if (!FAhead || failed || FAhead->Offset != FRowCount)
        ReadAhead(true);
    // The block is appended now when it is there within the wait, else as soon as
    // the worker is done with it.
    if (FAhead && WaitBounded(*FAhead, false))
        TakeAhead();
}

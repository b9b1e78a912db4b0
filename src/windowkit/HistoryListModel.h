#pragma once
// THistoryListModel: the read-only grid model that takes the rows of the open list
// from the server block by block (100 rows a block), holding a few blocks around
// what is looked at and reading again the ones it let go. Every block after the
// first is read on a worker (the block after the rows read ahead of the scroll):
// the model's thread waits for one at most a few tens of milliseconds, and the
// rows of a block that comes later are inserted or drawn when it is there.
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>

#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

class THistoryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit THistoryListModel(QObject *parent = nullptr);
    ~THistoryListModel() override;

    void SetColumns(const QList<THistoryColumn> &columns);
    const QList<THistoryColumn> &Columns() const { return FColumns; }
    int ColumnIndex(const QString &name) const;

    // Opens a list: the first block is read at once. False (the list stays closed
    // and empty) when the statement fails; the error in *error.
    // A failed statement leaves the rows shown before as they were.
    bool Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params, QSqlError *error = nullptr);
    bool Open(QSqlDatabase db, TDBType type, const THistoryList &list, QSqlError *error = nullptr);
    // A first block read on another thread's connection (ReadFirstBlock), which a
    // list opened with Adopt starts with.
    struct TFirstBlock
    {
        QVector<QVector<QVariant>> Rows;
        QVariant LastSeek;
        int Ties = 0;
        bool AtEnd = true;
        // Where the reading of each block of Rows started (block i: rows 100 i on), so
        // that a block let go can be read again.
        QVector<QVariant> StartSeek;
        QVector<int> StartTies;
        // The row of the key looked for; -1 when none was or it is not among the rows.
        int KeyRow = -1;
    };
    // Reads the first block of `list` with `columns` on `db` (any thread's own
    // connection); with a `key`, block after block until the row of that KEYVALUE
    // is among them (KeyRow) or `keyRows` rows are read: a key not found leaves the
    // first block alone, the list starting at its top. False with the statement's
    // error.
    static bool ReadFirstBlock(QSqlDatabase db, TDBType type, const THistoryList &list,
                               const QList<THistoryColumn> &columns, TFirstBlock *block, QSqlError *error,
                               const QString &key = QString(), int keyRows = 0);
    // Opens `list` with its first block read before; later blocks are read on `db`.
    void Adopt(QSqlDatabase db, TDBType type, const THistoryList &list, const TFirstBlock &first);
    void Close();
    bool IsOpen() const { return FOpen; }
    // The rows read in order from the top so far (the rows of a counted list past
    // them stand unread until they are looked at).
    int FetchedRowsForTest() const { return FReadRows; }
    // The list holds `rows` rows as counted: the grid shows them all at once (its
    // scroll bar spans the whole list and Ctrl+End reaches its last row). The rows
    // past those read stand as blocks let go: a worker reads each by its position
    // when it is looked at (by seek from the block before, once that one was read).
    // Nothing changes for a list read to its end or counted no longer than its rows.
    void SetCounted(qint64 rows);
    // The rows of the list held in memory: the blocks around the rows last looked at
    // (at most HeldBlocks of them); the others are read again when asked for.
    int HeldRowsForTest() const;
    static constexpr int HeldBlocks = 8;
    QString Sql() const { return FList.Logical; }
    // The error of the last block that could not be read (an invalid error otherwise).
    QSqlError LastError() const { return FLastError; }
    // The first row of a block that could not be read, until it is read (-1: every
    // block asked for was read). The list keeps its rows and its count: the block is
    // read again on the next scroll.
    int UnreadFrom() const { return FUnreadFrom; }
    // The next scroll reads again a block whose read failed (the window's scroll).
    void ReadFailedAgain() { FFailedBlock = -1; }
    // The same list read from elsewhere (an ordered copy made again on a new
    // session, its rows numbered as before): the rows read and held stay, the blocks
    // that could not be read are read from there.
    void ReplaceList(const THistoryList &list);
    // How long the model's thread waits for a block a worker reads before it goes
    // on without it (its rows follow when the worker is done).
    static constexpr int BlockWaitMs = 30;
    // The reads of one list under way at most: a scroll through thousands of rows
    // on a server that does not answer leaves the blocks it passed unread (the
    // grid asks for the ones it shows again as reads end), never a worker each.
    static constexpr int ReadsPerList = 2;

    // A cell's value: a row of a block let go is read again on a worker, which the
    // grid's paint and the window's own code alike wait for only briefly: an
    // invalid value while it is read (the cell is drawn when the rows are there).
    QVariant Value(int row, int col) const;
    QVariant Value(int row, const QString &name) const { return Value(row, ColumnIndex(name)); }
    // The text a cell shows.
    QString Text(int row, int col) const;
    QString KeyValue(int row) const { return Value(row, QStringLiteral("KEYVALUE")).toString(); }
    // The row of the key its first block was read for (ReadFirstBlock); -1 when none.
    int AdoptedKeyRow() const { return FAdoptedKeyRow; }

    // Cell styles (background...) of a row: an invalid value keeps the default.
    std::function<QVariant(int row, int role)> StyleHook;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A block after the first could not be read; the rows read so far stay.
    void BlockFailed(const QSqlError &error);
    // A block of an ordered copy could not be read because the copy is gone with its
    // session (ended by the server, a restart): the copy must be made again
    // (ReplaceList).
    void CopyLost(const QSqlError &error);
    // UnreadFrom changed.
    void UnreadChanged();

public:
    // Where a list's reading stands: after the last row read.
    struct TCursor
    {
        QVariant LastSeek; // the seek value of the last row read
        int Ties = 0; // rows read with that value
        bool AtEnd = true;
    };
    // Reads the block of `blockRows` rows of `list` after `from` (by seek; by
    // position `offset` for a list without a seek column) on `db` (any thread's own
    // connection); where it ends in *to. False with the statement's error.
    static bool ReadBlockOn(QSqlDatabase db, TDBType type, const THistoryList &list,
                            const QList<THistoryColumn> &columns, const TCursor &from, int offset,
                            QVector<QVector<QVariant>> *block, TCursor *to, QSqlError *error,
                            int blockRows = HistoryBlockRows);

private:
    // A block read on a worker: the block after the rows read (read ahead while the
    // rows before it are drawn and looked at) or a block let go, read again.
    struct TRead;
    struct TLink;
    std::shared_ptr<TRead> StartRead(int block, const TCursor &from, int offset) const;
    // Waits for `read` at most BlockWaitMs (with `once`, only the first time it is
    // asked for: a paint asks for each cell); true when it is done.
    static bool WaitBounded(TRead &read, bool once = true);
    static bool IsDone(TRead &read);
    // The reads of this list under way on workers (the block read ahead and the
    // blocks let go read again).
    int ReadsUnderWay() const;
    // The rows of block `b` changed (read): the grid draws them again.
    void BlockChanged(int b);
    // The last wait for a block let go, and how far apart two such waits are at least.
    mutable QElapsedTimer FPaintWait;
    static constexpr int PaintWaitSpacingMs = 100;
    void ReadAhead(bool now = false);
    // A worker is done with `read` (on the model's thread).
    void ReadDone(const std::shared_ptr<TRead> &read);
    // Takes the block read ahead when it is done: its rows are appended; a failure
    // is told. False while it is still read.
    bool TakeAhead();
    // Takes the block read again when it is done (its rows held); false while it
    // is still read or when it failed (told once).
    bool TakeAgain(int b) const;
    void TellFailure(const QSqlError &error, int firstRow) const;
    void SetUnreadFrom(int row) const;

    // One block of the list: where its reading starts and, while it is held, its rows.
    struct TBlock
    {
        QVariant FromSeek;
        int FromTies = 0;
        bool Known = true; // its start is known: it may be let go and read again
        bool Held = false;
        quint64 Used = 0;
        QVector<QVector<QVariant>> Rows;
    };
    // The rows of block `b`, read again when it was let go (nullptr when that read fails).
    const QVector<QVector<QVariant>> *BlockRows(int b) const;
    // Keeps block `b` held, letting go of the blocks looked at longest ago beyond HeldBlocks.
    void Hold(int b) const;
    void AppendBlock(const TCursor &from, QVector<QVector<QVariant>> rows, bool known = true);
    // Block `b` was read from its start: the block after it, standing unread with
    // no start known, starts where it ended (read by seek from there).
    void ChainNext(int b, const TRead &read) const;
    void DropRows();

    QList<THistoryColumn> FColumns;
    mutable QVector<TBlock> FBlocks;
    mutable QVector<int> FHeld;
    mutable quint64 FClock = 0;
    mutable int FFailedBlock = -1;
    // A block asked for while ReadsPerList reads were under way (-1: none).
    mutable int FNextAgain = -1;
    mutable int FUnreadFrom = -1;
    int FRowCount = 0;
    int FReadRows = 0;
    int FAdoptedKeyRow = -1;
    QSqlDatabase FDb;
    TDBType FType = dtMariaDB;
    THistoryList FList;
    TCursor FCursor;
    mutable QSqlError FLastError;
    bool FOpen = false;
    std::shared_ptr<TRead> FAhead;
    // The blocks let go that workers read again, by block.
    mutable QHash<int, std::shared_ptr<TRead>> FAgain;
    // A scroll asked for the block read ahead before it was there: it is appended
    // as soon as it is.
    bool FWanted = false;
    std::shared_ptr<TLink> FLink;
};

#pragma once
// THistoryListModel: the read-only grid model that takes the rows of the open list
// from the server block by block (100 rows a block), holding a few blocks around
// what is looked at and reading again the ones it let go; the block after the rows
// read is read ahead on a worker.
#include <QAbstractTableModel>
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

    void SetColumns(const QList<THistoryColumn> &columns);
    const QList<THistoryColumn> &Columns() const { return FColumns; }
    int ColumnIndex(const QString &name) const;

    // Opens a list: the first block is read at once. False (the list stays closed
    // and empty) when the statement fails; the error in *error.
    // A failed statement leaves the rows shown before as they were.
    bool Open(QSqlDatabase db, TDBType type, const QString &sql, const QVariantMap &params,
              QSqlError *error = nullptr);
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
    // The rows fetched from the server so far.
    int FetchedRowsForTest() const { return FRowCount; }
    // The rows of the list held in memory: the blocks around the rows last looked at
    // (at most HeldBlocks of them); the others are read again when asked for.
    int HeldRowsForTest() const;
    static constexpr int HeldBlocks = 8;
    QString Sql() const { return FList.Logical; }
    // The error of the last block that could not be read (an invalid error otherwise).
    QSqlError LastError() const { return FLastError; }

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

public:
    // Where a list's reading stands: after the last row read.
    struct TCursor
    {
        QVariant LastSeek; // the seek value of the last row read
        int Ties = 0;      // rows read with that value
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
    bool ReadBlock(const TCursor &from, int offset, QVector<QVector<QVariant>> *block, TCursor *to,
                   QSqlError *error) const;
    // The block after the rows read, read ahead on a worker connection while the
    // rows before it are drawn and looked at: the scrolling operator finds it there.
    struct TAhead;
    void ReadAhead();
    // The block read ahead for the position after the rows read (waiting while it is
    // still read); false when there is none, or it failed (it is then read here).
    bool TakeAhead(QVector<QVector<QVariant>> *block, TCursor *to);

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
    void DropRows();

    QList<THistoryColumn> FColumns;
    mutable QVector<TBlock> FBlocks;
    mutable QVector<int> FHeld;
    mutable quint64 FClock = 0;
    mutable int FFailedBlock = -1;
    int FRowCount = 0;
    int FAdoptedKeyRow = -1;
    QSqlDatabase FDb;
    TDBType FType = dtMariaDB;
    THistoryList FList;
    TCursor FCursor;
    mutable QSqlError FLastError;
    bool FOpen = false;
    std::shared_ptr<TAhead> FAhead;
};

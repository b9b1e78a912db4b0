#pragma once
// THistoryListModel: the read-only grid model that takes the rows of the open list
// from the server block by block (100 rows a block), holding a few blocks around
// what is looked at and reading again the ones it let go. Every block after the
// first is read on a worker: the model's thread waits for one at most a few tens of
// milliseconds, and the rows of a block that comes later are inserted or drawn when
// it is there.
//
// A list with a seek column (the stored time of the default order, the running
// number of an ordered copy) is read by its keys, never by its place in a table the
// centre may still be writing: the list is a row of segments, each either read (the
// rows between two cuts of the list's order, held or let go) or not read yet (a span
// of rows counted). A cut is a place in the list's total order (the seek value, then
// the table's key columns): a record has one place whenever it was written, and
// neighbours share their cut. A span is
// read from the cut before it, backwards from the cut after it (Ctrl+End reads the
// last rows so), or, far from both, at a place counted from the nearer cut along the
// index (the thumb: its rows then read by their keys, each at its own row). Each read
// lies strictly between the cuts around it, so a record is shown once and in its
// place; a span takes as many rows of the grid as it holds once read.
// Every read of a list of a search runs on the session of the search's snapshot
// (THistoryList::Session): the list holds the records of the search's moment,
// whatever the centre writes or deletes meanwhile.
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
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

    // A cut of the list's order: the seek value `LastSeek` and, of the rows with that
    // value, which lie before it. The list's order is total (the seek value, then the
    // key the list names, THistoryList::KeyFields): with `Side` ByKey the rows whose
    // key comes before `Key` lie before the cut and those whose key comes after it
    // after; of the rows whose key equals it (records alike in every key column), the
    // first `Same` lie before the cut, or with `SameFromEnd` the last `Same` after it.
    // A record written later has one place: by its key. AllAfter, AllBefore: every row
    // of that value lies after, before the cut (a jump to a seek value). An invalid
    // value: the list's start (as the cut a read starts from) or its end (as the cut a
    // read ends at). `AtEnd`: nothing lies after it.
    struct TCursor
    {
        enum TSide { AllAfter, ByKey, AllBefore };
        QVariant LastSeek;
        TSide Side = AllAfter;
        QVariantList Key;
        int Same = 0;
        bool SameFromEnd = false;
        bool AtEnd = true;
        bool operator==(const TCursor &o) const
        {
            return LastSeek == o.LastSeek && Side == o.Side && Key == o.Key && Same == o.Same
                && SameFromEnd == o.SameFromEnd;
        }
    };
    // The order of two keys of `list`: negative when `a` comes first, 0 when alike.
    static int KeyOrder(const QVariantList &a, const QVariantList &b, const THistoryList &list);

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
        // Where the reading ends (after the last row).
        TCursor End;
        bool AtEnd = true;
        // The cut each block of Rows starts at (block i: rows 100 i on), so that a block
        // let go is read again by its keys.
        QVector<TCursor> Starts;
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
    // past those read stand as a span not read yet: a worker reads each block of it
    // by its keys when it is looked at. Nothing changes for a list read to its end or
    // counted no longer than its rows.
    void SetCounted(qint64 rows);
    // The rows the list was counted at (0: not counted).
    qint64 CountedRows() const { return FCounted; }
    // The rows the grid holds, those of a count it is still spanning included: a count
    // of millions of rows goes into the grid SpanStepRows at a time, one turn of the
    // window's thread each (the grid's row header keeps an entry for every row).
    qint64 SpannedRows() const { return qint64(FRowCount) + FSpanLeft; }
    static constexpr int SpanStepRows = 100000;
    // The rows of the list held in memory: the blocks around the rows last looked at
    // (at most HeldBlocks of them); the others are read again when asked for.
    int HeldRowsForTest() const;
    // The reads of this list not taken yet (under way, or done and waiting for the
    // model's thread), and the blocks in sight waiting to be read again.
    int ReadsPendingForTest() const;
    // The rows the grid shows now (the window tells each move). The block beyond the
    // rows in sight, in the way the list moves, is read before it is needed (one at a
    // time, leaving a read for the rows in sight); a read ahead the list moved away
    // from before it ended is not taken.
    void SetRowsInSight(int top, int bottom);
    static constexpr int HeldBlocks = 8;
    QString Sql() const { return FList.Logical; }
    // The error of the last block that could not be read (an invalid error otherwise).
    QSqlError LastError() const { return FLastError; }
    // The first row of a block that could not be read, until it is read (-1: every
    // block asked for was read). The list keeps its rows and its count: the block is
    // read again on the next scroll.
    int UnreadFrom() const { return FUnreadFrom; }
    // The next scroll reads again a block whose read failed (the window's scroll).
    void ReadFailedAgain() { FFailedSeg = -1; }
    // How long the model's thread waits for a block a worker reads before it goes
    // on without it (its rows follow when the worker is done).
    static constexpr int BlockWaitMs = 30;
    // The reads of one list under way at most: a scroll through thousands of rows
    // on a server that does not answer leaves the blocks it passed unread (the
    // grid asks for the ones it shows again as reads end), never a worker each.
    static constexpr int ReadsPerList = 2;

    // The values of row `row` when its block is held (empty otherwise: nothing is read),
    // and the held row of those values nearest `near` (-1: none held). The window
    // keeps the rows in sight where they are when rows come or go above them.
    QVector<QVariant> HeldRow(int row) const;
    int HeldRowOf(const QVector<QVariant> &values, int near) const;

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
    // A block could not be read because the snapshot of the list's search ended (its
    // session lost, or ended for its age): the rows shown stay, the others can be
    // read only by a new search.
    void SnapshotEnded(const QSqlError &error);
    // UnreadFrom changed.
    void UnreadChanged();

public:
    // A read of the rows between two cuts.
    struct TRange
    {
        TCursor From; // the rows after it (an invalid value: from the list's start)
        TCursor To; // the rows before it (an invalid value: to the list's end)
        bool Backward = false; // the last rows of the range, not the first
        int Skip = 0; // rows passed over first (a far place: its rows from the range's start)
        int Rows = HistoryBlockRows; // at most; -1: every row of the range
        int Position = 0; // a list without a seek column: the rows before the read
    };
    // Each row's place in the order: its seek value and its key.
    struct TPlace
    {
        QVariant Seek;
        QVariantList Key;
    };
    // Reads `range` of `list` on `db` (any thread's own connection) into *rows, in
    // the list's order, with each row's place in *places; *more: rows of the range
    // lie beyond those read (after them, or before them when read backwards). False
    // with the statement's error.
    static bool ReadRange(QSqlDatabase db, TDBType type, const THistoryList &list, const QList<THistoryColumn> &columns,
                          const TRange &range, QVector<QVector<QVariant>> *rows, QVector<TPlace> *places, bool *more,
                          QSqlError *error);
    // The seek value of the row `skip` rows into the rows between `from` and `to`
    // (from the end with `backward`), read by the seek column alone along the index
    // (the place exact: the list reads its snapshot); invalid when the range holds no
    // such row. With `same`, how many rows of that value lie before the place (after
    // it with `backward`), so that the rows read from the start of the value stand at
    // their own rows.
    static bool SeekAt(QSqlDatabase db, TDBType type, const THistoryList &list, const TCursor &from, const TCursor &to,
                       int skip, bool backward, QVariant *seek, QSqlError *error, int *same = nullptr);
    // The rows before a place read with it for `same` (more of one value are counted).
    static constexpr int SameSeekRows = 1000;
    // The cut after the last of `rows` (read after `beside`, with `after`), or before
    // the first of them (read before `beside`); `places` their places in the order.
    static TCursor Cut(const THistoryList &list, const QVector<QVector<QVariant>> &rows, const QVector<TPlace> &places,
                       const TCursor &beside, bool after);
    // Reads the block of `blockRows` rows of `list` after `from` (by its keys; by
    // position `offset` for a list without a seek column) on `db`; where it ends in
    // *to. False with the statement's error.
    static bool ReadBlockOn(QSqlDatabase db, TDBType type, const THistoryList &list,
                            const QList<THistoryColumn> &columns, const TCursor &from, int offset,
                            QVector<QVector<QVariant>> *block, TCursor *to, QSqlError *error,
                            int blockRows = HistoryBlockRows);

private:
    // One segment of the list: read (its rows lie between its cuts; held or let go)
    // or a span not read yet, `Rows` rows of the grid either way.
    struct TSeg
    {
        int Id = 0;
        int Rows = 0;
        bool Read = false;
        TCursor Start, End;
        bool Held = false;
        quint64 Used = 0;
        QVector<QVector<QVariant>> Data;
    };
    // A read on a worker.
    enum class TReadKind { Ahead, Again, Forward, Backward, JumpForward, JumpBackward };
    struct TRead;
    struct TLink;
    std::shared_ptr<TRead> StartRead(TReadKind kind, const TSeg &seg, int skip) const;
    // Waits for `read` at most BlockWaitMs (with `once`, only the first time it is
    // asked for: a paint asks for each cell); true when it is done.
    static bool WaitBounded(TRead &read, bool once = true);
    static bool IsDone(TRead &read);
    int ReadsUnderWay() const;
    mutable QElapsedTimer FPaintWait;
    static constexpr int PaintWaitSpacingMs = 100;
    void ReadAhead(bool now = false);
    // A worker is done with `read` (on the model's thread).
    void ReadDone(const std::shared_ptr<TRead> &read);
    bool TakeAhead();
    // Takes a read of a segment when it is done; with `inPaint` only when the rows
    // of the grid stay as many (else when the worker's message comes). False while
    // it is still read, when it failed (told once) or must wait.
    bool TakeSegRead(const std::shared_ptr<TRead> &read, bool inPaint) const;
    void TellFailure(const QSqlError &error, int firstRow) const;
    void SetUnreadFrom(int row) const;
    // The segment index of grid row `row` (-1 when none).
    int SegOf(int row) const;
    int SegIndexById(int id) const;
    int SegStart(int s) const { return FStarts.at(s); }
    void Restart() const;
    // Starts (or finds) the read that gives grid row `row`: the segment's rows, or
    // nullptr while they are not there.
    const QVector<QVector<QVariant>> *RowsAt(int row, int *at) const;
    // Keeps segment `s` held, letting go of the ones looked at longest ago beyond HeldBlocks.
    void Hold(int s) const;
    void AppendRead(const TCursor &from, const TCursor &to, QVector<QVector<QVariant>> rows);
    // Segment `s` becomes `parts` (their rows in total maybe more or fewer): the grid's
    // rows added or taken at the side away from where the read was anchored.
    void Replace(int s, QVector<TSeg> parts, bool adjustAtStart) const;
    void DropRows();
    bool Seeks() const { return !FList.SeekColumn.isEmpty(); }
    // The next step of a count being spanned (see SpannedRows).
    void SpanStep(quint64 generation);
    // The span the steps of a count still go into (-1: none): its first rows alone
    // are read meanwhile.
    int GrowingSpan() const;

    QList<THistoryColumn> FColumns;
    mutable QVector<TSeg> FSegs;
    mutable QVector<int> FStarts; // the first grid row of each segment
    mutable int FNextId = 1;
    mutable QVector<int> FHeld; // ids
    mutable quint64 FClock = 0;
    mutable int FFailedSeg = -1; // id
    // A row asked for while ReadsPerList reads were under way (-1: none).
    mutable int FNextAgain = -1;
    // The rows in sight (-1: not told), and the segment read ahead of them (its id).
    int FSightTop = -1, FSightBottom = -1;
    int FAheadSeg = -1;
    // The row whose block is read ahead once a read is free (-1: none).
    int FAheadRow = -1;
    bool InSight(int s) const;
    void ReadBeyond();
    // Starts the read that gives grid row `row` (none when it is held or under way),
    // without waiting for it.
    // With `jump` false, none for a row far inside a span (read only when looked at).
    std::shared_ptr<TRead> StartReadOf(int row, bool asked, bool jump = true) const;
    mutable int FUnreadFrom = -1;
    mutable int FRowCount = 0;
    int FReadRows = 0;
    qint64 FCounted = 0;
    // The counted rows not in the grid yet, and the list they are of.
    qint64 FSpanLeft = 0;
    // Rows of the growing span were asked for: drawn again once it holds the count.
    mutable bool FSpanAsked = false;
    quint64 FGeneration = 0;
    int FAdoptedKeyRow = -1;
    QSqlDatabase FDb;
    TDBType FType = dtMariaDB;
    THistoryList FList;
    TCursor FCursor;
    mutable QSqlError FLastError;
    bool FOpen = false;
    std::shared_ptr<TRead> FAhead;
    // The reads of segments under way, by segment id.
    mutable QHash<int, std::shared_ptr<TRead>> FReads;
    bool FWanted = false;
    std::shared_ptr<TLink> FLink;
};

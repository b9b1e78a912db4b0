#pragma once
// THistoryPanel: the search frame every history window carries once per list: the
// search panel (search type, number edit with picker and name, the period), a
// read-only grid over THistoryListModel that reads the result block by block, and
// the status pane with the count. The window gives the search types and a composer
// that turns the panel's state into a THistorySearch (core/README.md, "A history
// window"); sorting, the filter-value lists, the count and the export are the
// panel's.
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QString>
#include <QTime>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistorySortCopy.h"
#include "windowkit/HistoryWorkers.h"

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QTimeEdit;
class QTimer;
class QToolButton;
class TGridHeaderView;

// The kind of number a search type needs.
enum class THistoryNumberKind { None, Group, Intersection, Detector };

struct THistorySearchType
{
    QString Text; // a T_SRCHTYPE_ text of the data module
    THistoryNumberKind Kind = THistoryNumberKind::None; // None: over all numbers
    bool Current = false; // reads latest-state rows: no period
    bool NumberOptional = false; // 0 searches every number (no message)
};

// Holds a window while one of its waits (a search, a sort, an export) runs in a loop
// of its own: a close meanwhile (its delete-on-close, the console ending) cancels
// the wait with `cancel` and deletes the window once the wait has returned, so that
// nothing the wait and its caller use goes with the window before.
class THistoryWaitGuard : public QObject
{
public:
    explicit THistoryWaitGuard(QWidget *window, std::function<void()> cancel = {});
    ~THistoryWaitGuard() override;
    // The window was closed during the wait.
    bool Closed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FWindow;
    std::function<void()> FCancel;
    bool FDeleteOnClose = false;
    bool FShown = false;
    bool FClosed = false;
};

class THistoryPanel : public QWidget
{
    Q_OBJECT
public:
    explicit THistoryPanel(QWidget *parent = nullptr, const QString &suffix = QString());
    ~THistoryPanel() override;

    QComboBox *cbxSearchType = nullptr;
    QLineEdit *edtSrchValue = nullptr;
    QToolButton *btnPick = nullptr;
    QLabel *lblSearchName = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QHBoxLayout *ExtraLayout = nullptr; // a second row for the window's own boxes
    QTableView *gtvList = nullptr;
    TGridHeaderView *Header = nullptr;
    QLabel *spStatus = nullptr;
    // The Cancel of a sort whose first page is shown while its ordered copy fills
    // (beside the status pane, which says the sort is under way); hidden otherwise.
    QToolButton *btnSortCancel = nullptr;
    // The moment of the list's snapshot and how long ago it was taken.
    QLabel *spSnapshot = nullptr;
    THistoryListModel *Model = nullptr;
    THistoryState State;

    // ---- set-up by the window ----
    void SetSearchTypes(const QList<THistorySearchType> &types);
    const QList<THistorySearchType> &SearchTypes() const { return FTypes; }
    THistorySearchType CurrentType() const;
    // Columns in order (Tags 11, 12, ... by position); KEYVALUE last, hidden.
    void SetColumns(const QList<THistoryColumn> &columns);
    // Per column (position), the expression whose distinct values fill its filter list.
    void SetFilterExpressions(const QStringList &expressions) { FFilterExprs = expressions; }
    QStringList FilterExpressions() const { return FFilterExprs; }
    // Turns the panel's state into a search (the number already checked); false stops
    // the search (the composer has said why).
    std::function<bool(THistorySearch *)> Composer;
    // The period check: default, the start instant strictly before the end instant.
    std::function<bool()> PeriodValid;
    // Whole days only: the time pickers are hidden.
    void SetDaysOnly(bool daysOnly);
    // A window with a search bar of its own hides the panel's (search type, number,
    // period) and gives its boxes to PeriodValid and the composer.
    void SetSearchRowVisible(bool visible);
    // The number kind's name look-up for the label and the picker.
    void SetNumber(int number, THistoryNumberKind kind);
    // The edit's number (0 when empty or not a number).
    int EditNumber() const;
    // The number a search checks and uses (default: the edit's number).
    std::function<int()> Number;

    // ---- what the frame does ----
    // The period, as the database reads it (14 digits).
    QString FromText() const;
    QString ToText() const;
    QDateTime FromInstant() const;
    QDateTime ToInstant() const;
    // Checks the period and the number, composes, opens the list and counts. True
    // when rows were found. A statement that fails shows the database's message and
    // leaves the rows, the count and the status pane of the last search.
    bool Search();
    bool HasRows() const;
    qint64 Count() const { return FCount; }
    // Whether the count of the rows shown could be read (else the status pane says so).
    bool CountKnown() const { return State.Filter.Active() ? FFilteredKnown : FCountKnown; }
    // The operator's sort: (column, descending) in order; an empty list removes it.
    void Resort(const QList<QPair<int, bool>> &sorted);
    // A column's filter list as the menu offers it: at most FilterListLimit values
    // (the most frequent), the entry for empty cells, and for the time column ranges
    // of an hour or a day. *more tells that the column holds more values, *leftOut
    // how many (the menu says so). A column whose values come from a table of their
    // own (THistorySearch::ValueSources) lists every value of it the result holds.
    // When the server cannot group every record within FilterListBudgetMs, the list
    // holds the values of the newest FilterSampleRows records and *sampled is set (the
    // menu says so).
    QList<THistoryFilterEntry> FilterEntries(int column, bool *more = nullptr, bool *sampled = nullptr,
                                             qint64 *leftOut = nullptr);
    static constexpr int FilterListLimit = 200;
    static constexpr int FilterListBudgetMs = 300;
    static constexpr int FilterSampleRows = 10000;
    // Limits the list to the rows whose column equals the value (the search's count
    // stays; the status pane shows the filter and its rows). A sort, a filter list of
    // another column and the export keep the filter.
    void ApplyFilter(int column, const QVariant &value);
    void ApplyFilter(const THistoryFilter &filter);
    // Removes the filter: the list of the last search again.
    void ClearFilter();
    // The column's filter menu (a right click on its header): the entry for all, then
    // the column's values; choosing one filters the list.
    void ShowFilterMenu(int column, const QPoint &globalPos);
    // Writes every record the grid shows (the search with its filter, in the grid's
    // order) to an XLSX file chosen in the save dialog. The rows are read and the file
    // written on a worker thread with its own connection, with progress and cancel;
    // a failure or a cancel leaves no file and says so.
    bool Export(const QString &proposedName);

    // The list holds the records of its search's snapshot, and the status pane says
    // the snapshot's moment and age. While the panel is shown, the records of the
    // search (with its filter) are counted again with the digest of whole records on
    // another connection every few seconds: the status pane says whether the database
    // differs from the list now (how many records more or fewer, or, as many as there
    // were, that records were written, deleted or changed), as the last check found it. The next check waits at least
    // LiveCountMs, and four times as long as the last one took.
    static constexpr int LiveCountMs = 3000;
    // How long a list holds its snapshot at most: then it ends it (the status pane
    // says so, the rows shown stay).
    static constexpr qint64 SnapshotMaxAgeMs = 3600 * 1000;

protected:
    // Ctrl+Enter in the number edit opens the picker (its filter is installed when the
    // panel is first shown, after the window's own key handling of the edit).
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

signals:
    void SearchTypeApplied(int index);
    void Searched(bool found);

private:
    void ApplySearchType(int index);
    void OnHeaderSort(int column, Qt::SortOrder order);
    // The header's indicator and the status pane name the sort the rows have.
    void ShowSortInForce();
    void PickNumber();
    void RefreshName();
    // The count a reopen makes beside its first block, on the same worker.
    struct TReopenCount
    {
        bool Ok = false; // counted (an empty first block counts 0 without asking)
        qint64 Rows = 0;
        QSqlError Error; // why the count failed
    };
    // Opens the list of State (the operator's sort read once into an ordered copy,
    // whose blocks are read there until the row of `refocusKey` is among them); on a
    // failure State and the rows stay as they were. The error is shown. The first
    // block (and the count, with `count`) is read on a worker connection while this
    // thread keeps painting; the model takes it in one step. A sort shows its first
    // block while its ordered copy is still being filled (read from the same snapshot
    // by the same order), and the copy's first block takes its place when it is whole.
    bool Reopen(const THistoryState &previous, const QString &refocusKey = QString(), TReopenCount *count = nullptr);
    // A sort without an ordered copy: its first rows alone, read with progress and
    // Cancel (the grid reads nothing after them; FSortBound says where they stop).
    bool ReadSortBounded(const THistoryList &list, const QList<THistoryColumn> &columns, TDBType type,
                         THistoryListModel::TFirstBlock *first, TReopenCount *count, bool *stopped, QSqlError *e);
    // The rows of `previous` shown again after a sort's first block that did not come
    // whole; false (the list closed) when its snapshot went.
    bool ShowOrderBefore(const THistoryState &previous, const QList<THistoryColumn> &columns, TDBType type);
    // Begins State's snapshot on a new session unless it holds one (State.Snapshot,
    // the ordered copies its sorts fill). False with the error.
    bool TakeSnapshot(TDBType type, QSqlError *error);
    // The box of a sort shown by its first rows (no ordered copy could be made: why).
    void ShowSortBound(const QSqlError &noCopy);
    // Runs `work` (a statement of a sort on a connection whose id it puts into
    // *statement while it runs) with a progress window and Cancel, which stops the
    // statement; *stopped tells that the operator cancelled it.
    // Once the sort's first page is shown (SortProgressAside), the progress window goes
    // and the status pane says the sort is under way, its Cancel beside it: the grid
    // takes the operator's scrolling and keys meanwhile, nothing else of the window
    // takes input.
    using TSortWork = std::function<bool(THistoryStatement *statement, QSqlError *error)>;
    bool RunWithSortProgress(const QString &label, const TSortWork &work, bool *stopped, QSqlError *error);
    // Moves the progress of the sort under way out of its window (see above); nothing
    // when none is under way.
    void SortProgressAside();
    // Makes the ordered copy of State's sort in `session` off this thread with
    // progress and cancel. `then` runs next on the session (the first block is read
    // there); `firstBlock`, when given, while the copy holds the sort's first block
    // alone (the rest is sorted after it).
    bool MakeSortCopy(const std::shared_ptr<THistorySession> &session, const QString &table, bool *stopped,
                      QSqlError *error, const std::function<bool(QSqlDatabase &db, QSqlError *error)> &then,
                      THistoryCopySum *sum,
                      const std::function<bool(QSqlDatabase &db, QSqlError *error)> &firstBlock = {});
    // How far a re-sort looks for the row that was current.
    static constexpr int RefocusRows = 10000;
    void ShowError(const QSqlError &error);
    // The snapshot of the list's search ended (its session lost, or its age bound):
    // the rows shown stay and the status pane says that a new search reads the rest.
    void SnapshotEnded(const QSqlError &error);
    // Tells that the list must be searched again (its snapshot ended).
    void ShowSearchAgain(const QSqlError &error);
    void UpdateStatus();
    // A new list is shown: its count since is read anew.
    void RestartLiveCount();
    // Whether the list is counted again while shown: searched, open or found empty.
    bool LiveCounted() const;
    // The status pane's note of how the database now differs from the list's snapshot,
    // as the last check on another connection found it (empty: it does not, or not
    // checked yet).
    QString DiffersText() const;
    // The status pane's note that the snapshot ended; the snapshot's moment and age.
    QString EndedText() const;
    QString SnapshotText() const;
    void StartLiveCount();
    // Reads the digest of State's records (with its filter) in the snapshot, on its
    // session once nothing else waits there (StartSnapshotDigest gives way to every
    // block): the count is shown without waiting for it, and the note compares digests
    // only once it is known.
    void StartSnapshotDigest();
    quint64 FDigestGeneration = 0;
    struct TLiveLink;
    std::shared_ptr<TLiveLink> FLiveLink;
    QTimer *FLiveTimer = nullptr;
    qint64 FLiveCount = -1;
    QString FLiveDigest;
    QTime FLiveAt;
    // The digests of the search's and of the filter's records in the snapshot
    // (THistoryState::DigestSql; empty while not read yet).
    QString FSearchDigest, FFilteredDigest;
    quint64 FLiveGeneration = 0;
    bool FLiveUnderWay = false;
    // Rows come or go above the rows in sight: the row at the top of the sight is
    // kept there (none when the sight starts at the list's first row, whose top
    // stays its top).
    QVector<QVariant> FSightTopRow;
    int FSightTopAt = -1;
    void NoteSightTop();
    void KeepSightTop();
    // The grid holds every row counted (its scroll bar spans them; the rows not read
    // yet are read when looked at).
    void SpanCount();
    // Widens the columns whose texts in the rows read are longer than they are.
    void WidenColumnsToRows();
    int TimeColumn() const;

    QList<THistorySearchType> FTypes;
    QHBoxLayout *FSearchRow = nullptr;
    QStringList FFilterExprs;
    // The entries of each column's last filter list (the codes behind a looked-up
    // text come with them), until the next search.
    QHash<int, QList<THistoryFilterEntry>> FListed;
    qint64 FCount = 0;
    qint64 FFilteredCount = 0;
    // Whether the search's and the filter's counts could be read.
    bool FCountKnown = true;
    bool FFilteredKnown = true;
    // The rows of the ordered copy.
    THistoryCopySum FCopySum;
    // The snapshot of the list ended (the operator was told to search again).
    bool FSnapshotEnded = false;
    // A lost connection was told for the outage under way.
    bool FOutageTold = false;
    // The key of the current row (empty: none, or its rows were not there).
    QString FCurrentKey;
    // The rows a sort without an ordered copy shows (its first ones; 0: all).
    int FSortBound = 0;
    bool FInResort = false;
    bool FBusy = false;
    bool FPickerKey = false;
    bool FNoResult = false; // the status pane tells that the last search found nothing
    QPair<int, Qt::SortOrder> FShownSort{-1, Qt::AscendingOrder};
    // The sort under way: what moves its progress aside, and the status pane's text
    // meanwhile (empty when the progress window shows it, or none runs).
    std::function<void()> FSortAside;
    QString FSortAsideText;
};

class QAction;
class QVBoxLayout;

// The save dialog of a history window's workbook: opened in the last dialog folder
// with the proposed name; the chosen file's folder becomes the last one. The chosen
// file, or empty when the operator cancelled.
QString AskExportFile(QWidget *owner, const QString &proposedName);

// The top bar of a history window: search, save to file and close, each a button
// over its action. The window connects the actions.
struct THistoryBar
{
    QToolButton *btnSearch = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnClose = nullptr;
    QAction *actSearch = nullptr;
    QAction *actExport = nullptr;
    QAction *actClose = nullptr;

    // Builds the bar as the first row of `root`; the close action closes `window`.
    void BuildBar(QWidget *window, QVBoxLayout *root);
    // The captions from the window's text table ("actSearch.Caption", ...).
    void TranslateBar(const QString &table);
};

// A history window of one list: the top bar, the frame and the window's text table.
// The window fills the panel and gives the export name.
class THistoryWindow : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    THistoryWindow(QWidget *owner, const QString &textTable);

    THistoryPanel *Panel() const { return FPanel; }

    // The window's text of a key (its own table, then the data module's).
    QString Tx(const QString &key) const;
    virtual QString ExportName() const { return windowTitle(); }
    void Search();
    void Export();

protected:
    // Captions of the window's own widgets; runs at creation and on a language change.
    virtual void Retranslate();
    void UpdateActions();

    THistoryPanel *FPanel = nullptr;
    QString FTable;
};

#pragma once
// The grid kit's data side: a table model that keeps the rows in record order
// (the order in which they were loaded and appended) with the row-state
// protocol every editable grid of the console follows, and a sort/filter
// proxy that gives the display order.
//
// Row-state protocol:
//   - every editable grid has two hidden text columns besides its visible ones:
//     the key as loaded ("KeyValue", a TRowKey of the key columns' values) and
//     the row state ("State");
//   - states: "N" unchanged, "I" inserted, "M" modified, "D" deleted; an empty
//     state is an appended row that has not been edited yet (counts as "N" when
//     saving);
//   - loading fills every row with "N" and its key as read;
//   - an operator edit posts the value, then: "" -> "I", "I" -> "I",
//     "N" -> "M", "M" -> "M", "D" stays "D";
//   - delete: a row with a key as loaded becomes "D" and stays, a row without
//     one is removed at once;
//   - save visits the rows in record order, not in display order.
//
// Records over several display lines: a column placed with At(line, slot, lines)
// is shown on that line of its record, in that horizontal slot, `lines` lines
// high. When any visible column is placed, the view shows each record over as
// many lines as the placed columns need (TGridLineLayout, TGridLinesModel in
// core/grid/GridLines.h); the model itself keeps one row per record, so row states,
// save, validation, delete, clipboard and export stay per record. Columns that
// are not placed are not shown then. See core/README.md.
#include "core/grid/RowKey.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPair>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QSqlQuery;

// Row-state letters.
namespace RowState {
inline const QString Unchanged = QStringLiteral("N");
inline const QString Inserted = QStringLiteral("I");
inline const QString Modified = QStringLiteral("M");
inline const QString Deleted = QStringLiteral("D");
// The state after an operator edit of a row in `state`.
QString AfterEdit(const QString &state);
// Whether a save passes the row on (anything but "N" and empty).
bool IsChanged(const QString &state);
} // namespace RowState

// The state of a row as the code sees it; the letters above are only what the
// grid shows and what the statements of some tables store.
enum class TRowState { Unchanged, Inserted, Modified, Deleted };
// "I" -> Inserted, "M" -> Modified, "D" -> Deleted, anything else (also "") -> Unchanged.
TRowState RowStateFromLetter(const QString &letter);

// One row as a save procedure receives it: its values by column name, its state
// and its key as loaded (the value that updates and deletes find the stored row by).
struct TGridRow
{
    int Record = -1;                        // record index in the grid
    TRowState State = TRowState::Unchanged;
    TRowKey KeyValue;                       // key as loaded, empty when none
    QVariantMap Values;                     // column name -> value
    // The values the row had as read (column name -> value), kept from its first
    // edit, deletion or change of state on; empty for a row not read from the
    // database. Password columns are left out (they show the deciphered text: a
    // window keeps the stored text in its StoredAsReadColumn). A column shown under
    // another name (TGridColumn::Stores) is here under the table's name as well,
    // and so is its value in Values.
    QVariantMap Loaded;

    QVariant operator[](const QString &column) const { return Values.value(column); }
    QVariant Value(const QString &column) const { return Values.value(column); }
    QString Text(const QString &column) const { return Values.value(column).toString(); }
    bool IsInserted() const { return State == TRowState::Inserted; }
    bool IsModified() const { return State == TRowState::Modified; }
    bool IsDeleted() const { return State == TRowState::Deleted; }
};

// One entry of a column's value list (an image combo's item): value -> text.
struct TGridItem
{
    QVariant Value;
    QString Text;
};

// One column of a grid, as an editor describes it. Plain fields with chained
// setters, so a column reads as one line:
//     TGridColumn("USER_ID").Cap("gtvGridUSER_ID.Caption").W(100).Req()
struct TGridColumn
{
    QString Name;            // field name (also the column's component name)
    QString Caption;         // header text; when CaptionKey is set it is the fallback
    QString CaptionKey;      // key of the caption in the window's text table (optional)
    int Width = 80;          // pixels
    QString Editor;          // name of a shared grid editor (repository item); empty = text
    bool Visible = true;
    bool ReadOnly = false;
    int Tag = 0;             // 1 = required (marked header, validated)
    Qt::Alignment Align = Qt::AlignCenter;
    Qt::Alignment HeaderAlign = Qt::AlignCenter;
    QString DisplayFormat;   // number format of the display ("0. 월", "#.", ",0.;-,0.")
    QString Band;            // band caption of a banded header (columns of one band are adjacent)
    bool Password = false;   // shown as bullets
    QString StoredName;      // the table's column it shows, when the grid names it otherwise
    int MaxLength = 0;       // text editors: at most this many characters (0 = no limit)
    bool OneLine = false;    // a text without line breaks (a column of one line)
    QList<TGridItem> Items;  // value list: shown as texts, edited with a combo box
    bool Spin = false;       // number editor without buttons (SpinMin..SpinMax)
    double SpinMin = 0, SpinMax = 0;
    // Place in a record shown over several display lines (-1: not placed):
    // display line within the record (0 = top), horizontal slot, lines high.
    int Line = -1;
    int Slot = -1;
    int Lines = 1;

    TGridColumn() = default;
    explicit TGridColumn(const QString &name, const QString &caption = QString())
        : Name(name), Caption(caption) {}

    TGridColumn &Cap(const QString &text) { Caption = text; return *this; }
    TGridColumn &Key(const QString &captionKey) { CaptionKey = captionKey; return *this; }
    TGridColumn &W(int width) { Width = width; return *this; }
    TGridColumn &Ed(const QString &editor) { Editor = editor; return *this; }
    TGridColumn &Hidden() { Visible = false; return *this; }
    TGridColumn &RO(bool readOnly = true) { ReadOnly = readOnly; return *this; }
    TGridColumn &Req() { Tag = 1; return *this; }
    TGridColumn &Left() { Align = Qt::AlignLeft | Qt::AlignVCenter; return *this; }
    TGridColumn &Right() { Align = Qt::AlignRight | Qt::AlignVCenter; return *this; }
    TGridColumn &Fmt(const QString &format) { DisplayFormat = format; return *this; }
    TGridColumn &InBand(const QString &band) { Band = band; return *this; }
    TGridColumn &Pwd(int maxLength = 0) { Password = true; MaxLength = maxLength; return *this; }
    TGridColumn &Max(int maxLength) { MaxLength = maxLength; return *this; }
    TGridColumn &Choices(const QList<TGridItem> &items) { Items = items; return *this; }
    TGridColumn &Range(double min, double max) { Spin = true; SpinMin = min; SpinMax = max; return *this; }
    TGridColumn &At(int line, int slot, int lines = 1) { Line = line; Slot = slot; Lines = lines; return *this; }
    TGridColumn &Stores(const QString &tableColumn) { StoredName = tableColumn; return *this; }

    bool Required() const { return Tag == 1; }
    bool Placed() const { return Line >= 0 && Slot >= 0; }
    // The bounds of the column's values: its Range, else the range of the
    // shared number editor it names (Ed); false for a column without bounds.
    bool Bounds(qint64 *min, qint64 *max) const;
    // Whether a value fits the column: every value of a column without bounds;
    // for a bounded column empty or a whole number within its Bounds (a text
    // such as "-1" or "3x" is parsed, a sign counts); for a text column at most
    // MaxLength characters, and no line break where it holds one line. The one
    // rule of a typed, pasted or saved value.
    bool Fits(const QVariant &value) const;
    // A text column with a bound of its own (MaxLength or OneLine).
    bool TextBounded() const { return MaxLength > 0 || OneLine; }
    // Takes the width the schema gives the text column it writes (StoredName, else
    // its name: MaxLength, OneLine) where the column is one the operator types a text
    // into and has no width of its own.
    void TakeSchemaWidth();
};
using TGridColumns = QList<TGridColumn>;

// Delphi-style display formats of numbers used by the grids (dates and times
// take a Qt date format such as "yyyy-MM-dd HH:mm:ss" instead): "0." and "#."
// (integer, "#." shows 0 empty), an optional literal suffix after the format
// ("0. 월"), and ",0." with thousands separators; "pos;neg" sections.
// A negative value that rounds to nothing shows no sign. Null values display
// empty. Non-numbers are returned as text.
QString FormatGridNumber(const QString &format, const QVariant &value);

// One section of such a number format taken apart: the literals around the digits'
// pattern, and what the pattern asks for.
struct TGridNumberSection
{
    QString Prefix, Pattern, Suffix; // Pattern: the run of 0 # , . (empty: literals only)
    bool Thousands = false;          // a comma in the whole part
    int MinInt = 0;                  // whole digits always shown (0s of the whole part)
    int MinFrac = 0, MaxFrac = 0;    // decimals always shown (0s) and at most (0s and #s)
    static TGridNumberSection Parse(const QString &section);
};

class TGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static inline const QString KeyValueName = QStringLiteral("KeyValue");
    static inline const QString StateName = QStringLiteral("State");

    explicit TGridModel(QObject *parent = nullptr);

    // Sets the columns and empties the model. With rowState, a hidden
    // "KeyValue" and "State" column are appended unless the list already has
    // columns of those names. Indexes of both are KeyValueIdx()/StateIdx() (-1
    // when absent).
    void SetColumns(const TGridColumns &columns, bool rowState = true);
    const TGridColumns &Columns() const { return FColumns; }
    const TGridColumn &Column(int col) const { return FColumns.at(col); }
    // The text of a value in a column's value list ("" when not listed).
    static QString ItemText(const TGridColumn &column, const QVariant &value);
    TGridColumn &ColumnRef(int col) { return FColumns[col]; }
    int ColumnIndex(const QString &name) const;      // -1 when unknown
    int ColumnCount() const { return FColumns.size(); }
    int KeyValueIdx() const { return FKeyValueIdx; }
    int StateIdx() const { return FStateIdx; }
    void SetKeyValueIdx(int col) { FKeyValueIdx = col; }
    void SetStateIdx(int col) { FStateIdx = col; }
    // The columns whose values together identify a row (duplicate check).
    QList<int> PrimaryKeyIdx() const { return FPrimaryKeyIdx; }
    void SetPrimaryKeyIdx(const QList<int> &cols) { FPrimaryKeyIdx = cols; }
    // The same by column names (unknown names are left out).
    void SetPrimaryKeys(const QStringList &names);
    // Header caption of a column (the text shown, after translation).
    void SetCaption(int col, const QString &caption);

    // ---- records (record order) ----
    int RecordCount() const { return FRows.size(); }
    void Clear();
    // Every record with its values, state and key as loaded, and the same put
    // back (a search that failed keeps the rows the grid had).
    using TRecords = QVector<QVector<QVariant>>;
    TRecords Records() const { return FRows; }
    void RestoreRecords(const TRecords &records);
    // Sets the number of records (new ones empty, no state); shortening drops the tail.
    void SetRecordCount(int count);
    // Appends an empty record with empty state; returns its record index.
    int AppendRecord();
    // Appends a record as loaded: `values` by column index (shorter lists leave
    // the rest empty), state "N", key as loaded = key.
    int AddLoaded(const QVariantList &values, const TRowKey &key = {});
    // The record AddLoaded appends, made without the model (a worker lays out a
    // search's records with the model's ColumnCount, KeyValueIdx and StateIdx; the
    // window shows them with RestoreRecords in one step).
    static QVector<QVariant> LoadedRecord(int columnCount, int keyValueIdx, int stateIdx, QVariantList values,
                                          const TRowKey &key = {});
    // Appends a record from named values (column name -> value), state "N".
    int AddLoadedNamed(const QVariantMap &values, const TRowKey &key = {});
    // Loads every row of an executed query: fields are matched to columns by
    // name (case-insensitive); state "N"; the key as loaded holds the values of
    // `keyFields` in that order (or, when keyFunc is given, what it returns for
    // the record). Returns the number of rows read.
    int LoadQuery(QSqlQuery &query, const QStringList &keyFields = {},
                  const std::function<TRowKey(const QSqlQuery &)> &keyFunc = {});
    void RemoveRecord(int rec);

    QVariant Value(int rec, int col) const;
    QVariant Value(int rec, const QString &name) const { return Value(rec, ColumnIndex(name)); }
    QString Text(int rec, int col) const { return Value(rec, col).toString(); }
    // Stores a value without touching the row state (loading, code). A value
    // stored in the key column that is not a TRowKey becomes a key of one part.
    void SetValue(int rec, int col, const QVariant &value);
    // Stores a value as an operator edit would: posts it and moves the row state
    // (through the edit hook when one is set). Nothing happens when the value
    // does not change. Returns whether it changed. (A typed value outside the
    // column's range never gets here: setData refuses it and emits EditRefused.)
    bool EditValue(int rec, int col, const QVariant &value);
    QVariantList RecordValuesForTest(int rec) const;

    QString State(int rec) const;                       // "" for no state
    TRowState RowStateOf(int rec) const { return RowStateFromLetter(State(rec)); }
    // The record as a save procedure gets it (every column by name).
    TGridRow Row(int rec) const;
    void SetState(int rec, const QString &state);
    // The key as loaded (empty when none or without a key column).
    TRowKey KeyValue(int rec) const;
    void SetKeyValue(int rec, const TRowKey &key);
    // The values a record had as read (by column), kept when an operator edit or a
    // deletion first changes a record read with a key; empty otherwise.
    QVariantList LoadedValues(int rec) const;
    // Applies the state rule of an edit to a record (EditStateChange).
    void EditStateChange(int rec);
    // Delete rule: marks "D" when the record has a key as loaded, else removes it.
    // Returns true when the record was removed.
    bool DeleteRecord(int rec);
    // Marks the record "D" whatever its key (DelNoAddExecute).
    void MarkDeleted(int rec);

    // Whether any record's state is something other than "N" (an appended
    // record without state counts, as its indicator does).
    bool HasChanges() const;
    // The window reads a stored NULL of a number column back from what it shows, as 0
    // (a form of its own over stored rows, TStoredRows): the check of rows another
    // console touched takes a stored NULL and a 0 read for one value in its rows.
    void SetZeroReadForNull(bool on) { FZeroReadForNull = on; }
    bool ZeroReadForNull() const { return FZeroReadForNull; }
    int ChangedCountForTest() const; // records a save would pass on
    // First record whose key as loaded equals `key`, -1 when none or when `key` is empty.
    int FindKeyValue(const TRowKey &key) const;
    // First record whose value in `col` equals `text` as text, from `from` on.
    int FindText(int col, const QString &text, int from = 0, bool wrap = false) const;

    // After a save without reload: drops "D" records, marks the others "N" and
    // takes the key as loaded from `keyCols` in that order (when given).
    void AcceptChanges(const QList<int> &keyCols = {});

    // Hooks. EditHook replaces the state rule after an operator edit (it gets
    // the record and column). CanEdit refuses editing of a cell.
    std::function<void(int rec, int col)> EditHook;
    std::function<bool(int rec, int col)> CanEdit;
    // Replaces the row indicator's text (default: the state letter unless "N").
    std::function<QString(int rec)> IndicatorText;
    // Styles of cells: answers roles other than display and edit (background,
    // foreground, font...) for a record and column; an invalid value keeps the default.
    std::function<QVariant(int rec, int col, int role)> StyleHook;
    // A cell's own foreground, background or font (setData with Qt::ForegroundRole,
    // Qt::BackgroundRole or Qt::FontRole; an invalid value takes it away), ahead of
    // StyleHook, on read-only grids too. Kept by position: replacing the records
    // (Clear, RestoreRecords, SetColumns) drops them, shrinking drops those past the end.
    QVariant CellStyle(int rec, int col, int role) const;
    static bool IsCellStyleRole(int role);
    // A cell's shown text in place of its column's (a label row in a column of choices);
    // an invalid result keeps the column's.
    std::function<QVariant(int rec, int col)> DisplayHook;

    // Qt model interface.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Read-only grids (pickers, lookups).
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ReadOnly() const { return FReadOnly; }

    // Groups several changes into one reset (BeginUpdate/EndUpdate of a grid).
    void BeginUpdate();
    void EndUpdate();

signals:
    // A typed or pasted value did not fit column `col` (TGridColumn::Fits) and
    // was refused; the row stays as it was. The window says so (core/grid/GridBounds.h).
    void EditRefused(int rec, int col, const QVariant &value);
    // A record's state changed (indicator, action enabling).
    void StateChanged(int rec);
    // The set of records changed (load, append, remove).
    void RecordsChanged();

private:
    void EmitRowChanged(int rec);
    // Keeps the values of an unchanged record read with a key before they change
    // (in a slot past the columns, which travels with Records()).
    void KeepLoaded(int rec);
    QVariant KeyCell(int col, const QVariant &value) const;
    TGridColumns FColumns;
    QVector<QVector<QVariant>> FRows;
    int FKeyValueIdx = -1;
    int FStateIdx = -1;
    QList<int> FPrimaryKeyIdx;
    bool FReadOnly = false;
    bool FZeroReadForNull = false;
    int FUpdateLock = 0;
    bool FResetPending = false;
    QHash<QPair<int, int>, QHash<int, QVariant>> FCellStyles; // (rec, col) -> role -> value
};

// Display order of a grid: sorting by the raw values (numbers as numbers,
// empty first) and filtering by plain text (a quote, bracket, % or _ is just
// a character).
class TGridProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TGridProxyModel(QObject *parent = nullptr);
    // Accepts a row when any of `columns` (all columns when empty) contains
    // `text`, case-insensitively. An empty text accepts every row.
    void SetSearchFilter(const QString &text, const QList<int> &columns = {});
    QString SearchText() const { return FSearchText; }
    // Exact filter of one column by its text (empty text removes it), e.g. a ring filter.
    void SetColumnFilter(int col, const QString &text);
    void ClearFilters();
    // Any further condition on source rows.
    void SetRowFilter(std::function<bool(int sourceRow)> filter);

    int SourceRow(int proxyRow) const;
    int ProxyRow(int sourceRow) const;
    // Every source row, filters ignored, in the order the current sort puts them
    // (record order when unsorted): what an export of the whole grid writes.
    QList<int> AllSourceRowsSorted() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString FSearchText;
    QList<int> FSearchColumns;
    QHash<int, QString> FColumnFilters;
    std::function<bool(int)> FRowFilter;
};

// Compares two cell values the way the grids sort them: empty first, numbers
// numerically, dates by time, texts locale-aware. <0, 0, >0.
int CompareGridValues(const QVariant &a, const QVariant &b);

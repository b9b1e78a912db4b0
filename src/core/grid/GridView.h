#pragma once
// The grid kit's view side: a table view over a TGridModel through a
// TGridProxyModel (display order), with
//   - a row indicator (vertical header) showing the state letter of each row
//     that is not "N";
//   - a column header that marks required columns (Tag 1) with a small green
//     triangle in the top-left corner and can draw bands above the columns;
//   - cell editors looked up by the shared editor (repository item) names;
//   - record/display index helpers, so callers always speak record indexes;
//   - records over several display lines (core/grid/GridLines.h): when the model's
//     columns are placed with TGridColumn::At, the view shows the display-line
//     model, its header shows bands only (one band per run of slots with the
//     same band caption), cells taller than a line span their lines, and every
//     record helper below still speaks records and model columns.
#include <QColor>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "core/grid/GridLines.h"
#include "core/grid/GridModel.h"

class QSpinBox;
class TsiLangLinked;

// The grid model and model cell behind an index of a view's model (through any
// proxies, the display-line model included); nullptr when there is none.
const TGridModel *GridSourceOf(const QModelIndex &index, int *rec = nullptr, int *col = nullptr);

// One band of a banded header: a caption over adjacent columns.
struct TGridBand
{
    QString Caption;
    QList<int> Columns; // model column indexes (slots when records take several lines)
    int Tag = 0;
    bool Marked = false; // carries the required mark (a required column under it)
    // When set, the caption's last line is drawn as these parts side by side
    // (equal widths); the lines above it span the whole band.
    QStringList Parts;
};

class TGridHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit TGridHeaderView(QWidget *parent = nullptr);
    void SetBands(const QList<TGridBand> &bands);
    const QList<TGridBand> &Bands() const { return FBands; }
    bool HasBands() const { return !FBands.isEmpty(); }
    int BandOf(int column) const; // -1 when the column is in no band
    // The band row's height (0 without bands).
    int BandHeight() const;
    // Lines of the band row: those of the tallest band caption (two at least for a
    // wrapping header or a band with parts).
    int BandLines() const;
    // Band headers only: the bands take the whole header height and the column
    // captions under them are not drawn (a section in no band shows its caption).
    void SetBandsOnly(bool on);
    bool BandsOnly() const { return FBandsOnly; }
    // A one-column band over the sorted column shows the sort mark in the 16 pixels
    // at its right edge (band headers serving as the column headers).
    // Band captions on two lines: the band row is two lines high and each caption
    // is wrapped over both lines (centred) instead of being cut at the band's edges.
    void SetBandWrap(bool on);
    bool BandWrapForTest() const { return FBandWrap; }
    void SetBandSortMarks(bool on)
    {
        FBandSortMarks = on;
        viewport()->update();
    }

    // Colour of the required-column mark (red 34, green 177, blue 76).
    static QColor RequiredMarkColour() { return QColor(34, 177, 76); }
    // Draws the required mark into a header section rectangle (DrawKeyColumnHeader).
    static void DrawRequiredMark(QPainter *painter, const QRect &section);

    QSize sizeHint() const override;
    // Replaces the painting of the marks over a section (default: the required mark).
    std::function<void(QPainter *, const QRect &, int logicalIndex)> CustomDraw;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *e) override;

private:
    QList<TGridBand> FBands;
    bool FBandsOnly = false;
    bool FBandSortMarks = false;
    bool FBandWrap = false;
};

// Default cell editor of plain columns: a line edit, centred like the column,
// with the password echo mode and a length limit where the column asks for them.
class TGridTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// Value-list columns: a combo box of the column's items (mouse wheel ignored).
class TGridComboDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// Number columns with a range: a spin box without buttons (mouse wheel ignored,
// Ctrl+Up/Down step); an empty text stores NULL. A whole number past the
// editor's range is refused with the bound's message (core/grid/GridBounds.h), never
// cut to the range; the cell keeps its value.
class TGridSpinDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The number as typed in a spin editor of this kind: NULL for an empty text;
    // false when the text is no number.
    static bool EditorNumber(QWidget *editor, QVariant *value);
    // Whether a typed number lies within the editor's range; if not, the bound's
    // message ("<caption>: ...") is shown over the editor's window.
    static bool EditorFits(QWidget *editor, const QVariant &value, const QString &caption);
    // The kit's number editor with a range of its own (a cell whose range
    // follows its record), for delegates that make their editors themselves.
    static QSpinBox *NewSpinEditor(QWidget *parent, int min, int max);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// Swallows mouse-wheel events of an editor.
class TNoWheelFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *e) override;
};

class TGridView : public QTableView
{
    Q_OBJECT
public:
    explicit TGridView(QWidget *parent = nullptr);

    // Shows `model` (not owned: give it a parent or keep it alive longer than the
    // view). Builds the columns (ApplyColumns).
    void SetGridModel(TGridModel *model);
    TGridModel *GridModel() const { return FModel; }
    // The caption the operator reads over a model column: its header text, or
    // the caption of its band where the column shows none of its own.
    QString ColumnCaption(int col) const;
    // The grid an in-place editor belongs to (nullptr for another widget).
    static TGridView *OfEditor(const QWidget *editor);
    TGridProxyModel *Proxy() const { return FProxy; }
    TGridHeaderView *Header() const { return FHeader; }

    // Applies the model's column descriptions: visibility, widths, alignment,
    // editors by name, bands. Call again after changing the columns.
    void ApplyColumns();
    // Translates the captions of the columns that have a caption key, through
    // the window's text table.
    void Retranslate(const TsiLangLinked *texts);
    void Retranslate(const QString &table);

    // The editor (delegate) factory by shared editor name. The default asks the
    // shared grid resources; tests or windows may replace it.
    using TDelegateFactory = std::function<QAbstractItemDelegate *(const QString &name, QObject *parent)>;
    static void SetDelegateFactory(TDelegateFactory factory);
    // The delegate that shows column `col` (never null).
    QAbstractItemDelegate *ColumnDelegate(int col) const;
    // A window's own cell editor for a model column (kept over ApplyColumns;
    // works with and without display lines). Not owned.
    void SetColumnDelegate(int col, QAbstractItemDelegate *delegate);
    QAbstractItemDelegate *itemDelegateForIndex(const QModelIndex &index) const override;
    // The text a cell shows (through its delegate's display text).
    QString DisplayText(int rec, int col) const;

    // --- record and display positions ---
    int FocusedRecord() const;                 // record index of the current row, -1 when none
    int FocusedColumn() const;                 // model column of the current cell, -1 when none
    void FocusRecord(int rec, int col = -1);   // focuses and scrolls into view
    void FocusDisplayRow(int row, int col = -1);
    int DisplayCount() const;                  // rows shown (after filtering)
    int RecordAtDisplay(int row) const;
    int DisplayOfRecord(int rec) const;
    QList<int> DisplayedRecordsForTest() const; // record indexes in display order
    // --- display cells (one line per record unless columns are placed) ---
    bool HasLines() const { return FLayout.IsActive(); }
    const TGridLineLayout &LineLayout() const { return FLayout; }
    int LinesPerRecordForTest() const { return FLayout.Lines(); }
    // The view's index of a record's column (invalid when not shown).
    QModelIndex ViewIndex(int rec, int col) const;
    // The record and model column behind a view index (-1 when none).
    int RecordOfIndex(const QModelIndex &index) const;
    int ColumnOfIndex(const QModelIndex &index) const;
    // The line of the record the current cell is on (0 without display lines).
    int FocusedLineForTest() const;
    // Cells taller than one line span their lines; called after the rows change.
    void ApplyLineSpans();
    // The model columns whose equal neighbours are shown as one cell
    // (MergeEqualNeighbourCells); an export merges them as drawn.
    const QList<int> &EqualNeighboursMerged() const { return FEqualMerged; }
    void SetEqualNeighboursMerged(int col)
    {
        if (!FEqualMerged.contains(col))
            FEqualMerged.append(col);
    }
    // Drawn over every cell after the grid painted it (a window's frames):
    // the cell's rectangle, its record and model column (-1 for an empty cell)
    // and its line and slot (display column).
    std::function<void(QPainter *, const QRect &, int rec, int col, int line, int slot)> CellOverlay;

    // Opens the editor of the focused cell (after a failed validation).
    void OpenFocusedEditor();
    // Finishes a pending cell edit (posts it into the model).
    void PostEdit();

    // Columns fitted to the view's width (proportionally to their widths).
    void SetFitColumns(bool fit);
    bool FitColumns() const { return FFitColumns; }
    void SetIndicatorVisible(bool visible);
    // Whole-row selection, no editing (pickers and lookups).
    void SetBrowseMode(bool browse);
    // Sum of the declared widths of the visible columns.
    int DeclaredWidth() const;
    // Enter moves to the next cell instead of being reported (editor grids).
    void SetEnterMovesToNextCell(bool on) { FEnterMoves = on; }
    // The first `count` columns stay fixed at the left while the others scroll
    // sideways (0: none). They are drawn by a view laid over the grid's left edge
    // that shares its model, selection and delegates.
    void SetFrozenColumns(int count);
    QTableView *FrozenViewForTest() const { return FFrozen; }
    // Selected cells drawn in these colours, with and without the focus (invalid:
    // the style's). Given to the cells as they are drawn, not as the grid's palette:
    // a palette set on a widget is one of its own in every grid made, and the style
    // keeps its drawings of headers and scroll bars by palette, so each window opened
    // would add a set of them to the style's cache.
    void SetSelectionColours(const QColor &background, const QColor &text);

signals:
    void RecordDoubleClicked(int rec);
    // Enter in the grid while no cell is being edited (pickers choose the row).
    void EnterPressed();
    void FocusedRecordChanged(int rec);
    // SetGridModel gave the view another model (controllers follow it).
    void GridModelChanged(TGridModel *model);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void paintEvent(QPaintEvent *e) override;
    void updateGeometries() override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    QColor FSelectionBackground, FSelectionText;
    void UpdateFrozen();
    QTableView *FFrozen = nullptr;
    int FFrozenCount = 0;
    void FitToWidth();
    void ApplyLineColumns();
    void PaintOverlay();
    TGridModel *FModel = nullptr;
    QMetaObject::Connection FRefusedConnection; // the model's refused values shown as a box
    TGridProxyModel *FProxy = nullptr;
    TGridLinesModel *FLines = nullptr;
    TGridLineLayout FLayout;
    QList<int> FEqualMerged;
    QHash<int, QAbstractItemDelegate *> FLineDelegates;       // model column -> delegate
    QHash<int, QPointer<QAbstractItemDelegate>> FCustomDelegates;
    QList<QMetaObject::Connection> FSpanConnections;
    TGridHeaderView *FHeader = nullptr;
    TGridTextDelegate *FTextDelegate = nullptr;
    TGridComboDelegate *FComboDelegate = nullptr;
    TGridSpinDelegate *FSpinDelegate = nullptr;
    QList<QPointer<QAbstractItemDelegate>> FOwnDelegates;
    bool FFitColumns = false;
    bool FEnterMoves = false;
    bool FFitting = false;
};

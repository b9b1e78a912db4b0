#pragma once
// Painting and mouse rules of the transfer window's output-map and LSU-type grids,
// as pure functions tested by table, and the two item delegates that apply them:
//   - the sub-label column of the output-map grids draws the LSU rows (4, 6, ...,
//     14) as a split label: the row's text on the left, two stacked boxes "LSU번호"
//     and "종류" on the right; then the difference mark when the row is compared;
//   - row 0 of the LSU-type grids is drawn as a header button that is pressed while
//     the left mouse button is down on it and hot while the mouse is over it; row 1
//     edits the lamp type with the "3색"/"4색" list.
#include <QHeaderView>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemModel;
class QTableView;

// --- output map ------------------------------------------------------------------

// Rows of the sub-label column drawn as a split label.
bool InOutPedSplitLabelRow(int row);
struct TSplitLabelRects
{
    QRect Text;  // left half: the row's own text
    QRect Upper; // right half, upper box ("LSU번호")
    QRect Lower; // right half, lower box ("종류")
    bool operator==(const TSplitLabelRects &o) const { return Text == o.Text && Upper == o.Upper && Lower == o.Lower; }
};
TSplitLabelRects SplitLabelRects(const QRect &cell);
// Where the difference mark (size x size) goes: at the cell's right edge, centred
// vertically.
QRect DifferenceMarkRect(const QRect &cell, int size);

// Where the difference mark of a row indicator goes: at the section's left edge,
// centred vertically.
QRect IndicatorMarkRect(const QRect &section, int size);
// Whether the row of `index` holds 1 in the grid's compare column (-1 none).
bool RowMarkedDifferent(const QModelIndex &index, int compareColumn);

// A cell of a compared grid shown as differing (red bold) or not. Taking the mark
// away restores only a cell so shown, keeping the colours the grids give their cells.
// The grid's model: a grid kit model, which keeps a cell's font and foreground.
void PaintDifferenceCell(QAbstractItemModel *grid, int row, int column, bool differs);

// --- LSU type ----------------------------------------------------------------------

// Columns of the LSU-type grids: 0 and 1 the captions, 2 .. 17 LSU 1 .. 16.
constexpr int LsuTypeFirstColumn = 2;
bool LsuTypeDataColumn(int column);
// Editor of a row: "text" for row 0, "eriImageComboBoxItemLSUType" for row 1, empty
// for other rows (the column keeps its editor).
QString LsuTypeEditor(int row);
QStringList LsuTypeItems(); // "3색", "4색" ("3 Color", "4 Color" in English)

enum TLsuHeaderState { lhsNormal = 0, lhsHot, lhsPressed };
// The header button of an LSU cell in row 0: pressed while the left mouse button is
// down on it, hot while the mouse is over it, normal otherwise.
TLsuHeaderState LsuHeaderButtonState(bool mouseOver, bool leftDown);

// What a mouse press or move over an LSU-type grid repaints: the controller grid
// whenever the mouse is over an LSU data cell, the centre grid too when the point
// lies in that cell.
struct TLsuRepaint
{
    bool Controller = false;
    bool Centre = false;
    bool operator==(const TLsuRepaint &o) const { return Controller == o.Controller && Centre == o.Centre; }
};
TLsuRepaint LsuTypeMouseRepaint(int column, bool pointInCell);

// --- delegates ---------------------------------------------------------------------

class TInOutPedSubLabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // compareColumn: the grid column holding the row's compare flag (-1 none).
    TInOutPedSubLabelDelegate(const QString &lsuNoCaption, const QString &typeCaption, int compareColumn,
                              QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString FLsuNo, FType;
    int FCompareColumn;
};

// The label cells of a compared grid: the cell as the grid paints it, then the
// difference mark at its right edge when the row's compare column holds 1.
class TDifferenceLabelDelegate;

class TLsuTypeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TLsuTypeDelegate(QTableView *grid);
    // The mouse over the grid's viewport (a point in viewport coordinates, or an
    // invalid one when it left) and the left button.
    void SetMouse(const QPoint &pos, bool leftDown);
    // The header state of a cell now.
    TLsuHeaderState CellState(int row, int column) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QTableView *FGrid;
    QPoint FPos{-1, -1};
    bool FLeftDown = false;
};

// The cells of a grid shown through the window's editors: each cell keeps its
// value and shows the text its editor gives it (TransferItemText); the editor of a
// cell comes from its row and column, empty for a cell shown as it is.
class TTransferTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TTransferTextDelegate(std::function<QString(int row, int column)> editor, QObject *parent = nullptr);
    // The text the cell shows.
    QString CellText(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<QString(int, int)> FEditor;
};

// The row indicators of a compared grid: the row number (1 for the first row)
// centred in a frame of #D2D2D2, and the difference mark at the left when the
// row's compare column holds 1.
class TDifferenceRowHeader : public QHeaderView
{
    Q_OBJECT
public:
    TDifferenceRowHeader(QTableView *grid, int compareColumn);
    int CompareColumn() const { return FCompareColumn; }
    // Paints the indicator of `row` into `rect` (the header's own painting).
    void PaintIndicator(QPainter *painter, const QRect &rect, int row) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QTableView *FGrid;
    int FCompareColumn;
};

// The ring grids' focused column: every cell of the column `HighlightColumn` (a
// property of the grid, -1 none) without a colour of its own is painted in the
// selection style's colour.
class TRingColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr const char *HighlightProperty = "HighlightColumn";
    // Whether the cell is shown in the highlight colour.
    static bool Highlighted(const QModelIndex &index, const QWidget *grid);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};


// The cells that carry the difference mark by a rule of their own rather than by
// a compare column: the holiday columns (their caption's flag) and the countdown-
// timer cells (the window's entry per cell). The cell as the grid paints it, then
// the mark at its right edge where `marked` holds.
class TDifferenceCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TDifferenceCellDelegate(std::function<bool(const QModelIndex &)> marked, QObject *parent = nullptr);
    bool Marked(const QModelIndex &index) const { return FMarked && FMarked(index); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<bool(const QModelIndex &)> FMarked;
};

class TDifferenceLabelDelegate : public TRingColumnDelegate
{
    Q_OBJECT
public:
    TDifferenceLabelDelegate(int compareColumn, QObject *parent = nullptr);
    int CompareColumn() const { return FCompareColumn; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int FCompareColumn;
};

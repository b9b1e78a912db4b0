#pragma once
// Records over several display lines: where each column of a grid model is
// shown when one record takes N display lines, and the model a view shows
// then.
//
// A column placed with TGridColumn::At(line, slot, lines) covers the display
// cells (line .. line + lines - 1, slot) of its record. Display row r of the
// view is line r mod N of the record at display position r div N (display
// order of the grid's proxy: sorted and filtered); display column s is slot s.
// A cell that no column covers is empty and cannot be edited or focused.
// Editing a display cell edits the record's column through the source model,
// so the row-state rules of the grid model apply unchanged.
#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>

#include "core/grid/GridModel.h"

// The placement of a grid's columns, computed from their At() places. Only
// visible placed columns count; without any, the layout is inactive (one line
// per record, one display column per model column).
class TGridLineLayout
{
public:
    TGridLineLayout() = default;
    static TGridLineLayout FromColumns(const TGridColumns &columns);

    bool IsActive() const { return FLines > 0 && FSlots > 0; }
    int Lines() const { return IsActive() ? FLines : 1; }   // display lines per record
    int Slots() const { return FSlots; }                    // display columns
    // The model column covering (line, slot), -1 when the cell is empty.
    int ColumnAt(int line, int slot) const;
    // The first line of a column's cell, its slot and its height in lines; -1
    // (height 0) when the column is not shown.
    int LineOf(int col) const;
    int SlotOf(int col) const;
    int LinesOf(int col) const;
    // The columns of a slot, top line first.
    QList<int> ColumnsOfSlot(int slot) const;
    // The band caption of a slot: the band of its top column with one, else the
    // caption of its top column.
    QString SlotBand(const TGridColumns &columns, int slot) const;
    // A slot's width: the widest of its columns.
    int SlotWidth(const TGridColumns &columns, int slot) const;

private:
    int FLines = 0;
    int FSlots = 0;
    QHash<int, int> FCells;  // line * 4096 + slot -> column
    QHash<int, int> FLine, FSlot, FHeight; // column -> place
};

// The display-line model over a grid's proxy (or over the grid model itself):
// rows = records shown x lines, columns = slots. Sorting by a slot sorts the
// source by the slot's top column.
class TGridLinesModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit TGridLinesModel(QObject *parent = nullptr);

    void SetLayout(const TGridLineLayout &layout);
    const TGridLineLayout &Layout() const { return FLayout; }
    void setSourceModel(QAbstractItemModel *source) override;

    // Display position (row) of a record's line: display index of the record x
    // lines + line.
    int DisplayRow(int sourceRow, int line) const { return sourceRow * FLayout.Lines() + line; }
    int SourceRowOf(int displayRow) const { return displayRow / FLayout.Lines(); }
    int LineOf(int displayRow) const { return displayRow % FLayout.Lines(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QItemSelection mapSelectionToSource(const QItemSelection &selection) const override;
    QItemSelection mapSelectionFromSource(const QItemSelection &selection) const override;

private:
    void Connect();
    TGridLineLayout FLayout;
    QList<QMetaObject::Connection> FConnections;
    // Persistent indexes across a layout change of the source: each one's source
    // cell and line offset.
    QList<QPersistentModelIndex> FSavedSource;
    QList<int> FSavedLine;
    QModelIndexList FSavedProxy;
};

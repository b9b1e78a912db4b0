/*
 * Lays a grid's columns out over several display lines per record and shows that layout as a flat
 * proxy model. TGridLineLayout::FromColumns turns each visible placed column's line, slot and
 * height into a map from display cells to model columns. TGridLinesModel uses that map to send
 * display row r and slot s to source row r / Lines() and the column covering (r % Lines(), s), and
 * forwards data, edits, flags, headers, sorting and selections through it. It relays the source's
 * row signals with ranges scaled by the current layout's line count, and it resets on a new
 * layout, a new source, or a column or move change in the source.
 */
#include "core/grid/GridLines.h"

#include <QItemSelection>

// ---------------------------------------------------------------- layout

static int CellKey(int line, int slot)
{
    return line * 4096 + slot;
}

TGridLineLayout TGridLineLayout::FromColumns(const TGridColumns &columns)
{
    TGridLineLayout l;
    for (int c = 0; c < columns.size(); ++c) {
        const TGridColumn &col = columns.at(c);
        // Hidden or unplaced columns get no entries, so LineOf and SlotOf return -1 and LinesOf
        // returns 0 for them, and they never count toward Lines() or Slots().
        if (!col.Visible || !col.Placed())
            continue;
        // A height below one still covers one line.
        const int height = qMax(1, col.Lines);
        l.FLine.insert(c, col.Line);
        l.FSlot.insert(c, col.Slot);
        l.FHeight.insert(c, height);
        // Every line the column spans maps back to it, so ColumnAt finds a tall column on any of
        // its lines, and a later column placed on the same cell replaces the earlier one there.
        for (int k = 0; k < height; ++k)
            l.FCells.insert(CellKey(col.Line + k, col.Slot), c); // a later column wins an overlap
        l.FLines = qMax(l.FLines, col.Line + height);
        l.FSlots = qMax(l.FSlots, col.Slot + 1);
    }
    return l;
}

int TGridLineLayout::ColumnAt(int line, int slot) const
{
    // -1 marks a cell that no column covers.
    return FCells.value(CellKey(line, slot), -1);
}

int TGridLineLayout::LineOf(int col) const
{
    return FLine.value(col, -1);
}

int TGridLineLayout::SlotOf(int col) const
{
    return FSlot.value(col, -1);
}

int TGridLineLayout::LinesOf(int col) const
{
    return FHeight.value(col, 0);
}

QList<int> TGridLineLayout::ColumnsOfSlot(int slot) const
{
    QList<int> out;
    // Scanning lines top to bottom yields the columns in top-line order, and the contains check
    // drops the repeats of a column spanning several lines.
    for (int line = 0; line < Lines(); ++line) {
        const int c = ColumnAt(line, slot);
        if (c >= 0 && !out.contains(c))
            out.append(c);
    }
    return out;
}

QString TGridLineLayout::SlotBand(const TGridColumns &columns, int slot) const
{
    const QList<int> cols = ColumnsOfSlot(slot);
    // The topmost column of the slot that has a band supplies the caption; with no band, the top
    // column's caption is used, and an empty slot gives an empty string.
    for (int c : cols)
        if (!columns.at(c).Band.isEmpty())
            return columns.at(c).Band;
    return cols.isEmpty() ? QString() : columns.at(cols.first()).Caption;
}

int TGridLineLayout::SlotWidth(const TGridColumns &columns, int slot) const
{
    int w = 0;
    // An empty slot has width 0.
    for (int c : ColumnsOfSlot(slot))
        w = qMax(w, columns.at(c).Width);
    return w;
}

// ---------------------------------------------------------------- model

TGridLinesModel::TGridLinesModel(QObject *parent) : QAbstractProxyModel(parent) {}

void TGridLinesModel::SetLayout(const TGridLineLayout &layout)
{
    // Both the row count and the column count depend on the layout, so views must rebuild.
    beginResetModel();
    FLayout = layout;
    endResetModel();
}

void TGridLinesModel::setSourceModel(QAbstractItemModel *source)
{
    // Old connections are dropped before switching, so signals from a former source no longer
    // reach this model.
    beginResetModel();
    for (const auto &c : std::as_const(FConnections))
        disconnect(c);
    FConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source)
        Connect();
    endResetModel();
}

void TGridLinesModel::Connect()
{
    QAbstractItemModel *s = sourceModel();
    const int n = FLayout.Lines();
    Q_UNUSED(n);
    // Each source notification is paired with the matching proxy one; because every record has
    // Lines() display rows, source rows first..last become display rows first*l .. (last+1)*l-1,
    // so with 3 lines record 2 covers rows 6 to 8.
    FConnections << connect(s, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    FConnections << connect(s, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    FConnections << connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
                            [this](const QModelIndex &, int first, int last) {
                                const int l = FLayout.Lines();
                                beginInsertRows({}, first * l, (last + 1) * l - 1);
                            });
    FConnections << connect(s, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    FConnections << connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex &, int first, int last) {
                                const int l = FLayout.Lines();
                                beginRemoveRows({}, first * l, (last + 1) * l - 1);
                            });
    FConnections << connect(s, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // Columns of the source come and go only with a new layout.
    FConnections << connect(s, &QAbstractItemModel::columnsInserted, this, [this] { beginResetModel(); endResetModel(); });
    FConnections << connect(s, &QAbstractItemModel::columnsRemoved, this, [this] { beginResetModel(); endResetModel(); });
    // A move of source rows is relayed as a full reset rather than as a scaled move.
    FConnections << connect(s, &QAbstractItemModel::rowsMoved, this, [this] { beginResetModel(); endResetModel(); });
    FConnections << connect(s, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                                // Without slots there is no display column to report, so nothing
                                // is emitted.
                                if (!tl.isValid() || !br.isValid() || FLayout.Slots() == 0)
                                    return;
                                const int l = FLayout.Lines();
                                // A change anywhere in the records reports all their display lines
                                // across every slot, because the changed source columns are not
                                // mapped one by one.
                                emit dataChanged(index(tl.row() * l, 0),
                                                 index((br.row() + 1) * l - 1, FLayout.Slots() - 1), roles);
                            });
    FConnections << connect(s, &QAbstractItemModel::headerDataChanged, this,
                            [this](Qt::Orientation o, int first, int last) {
                                // Vertical sections scale like rows; a horizontal change refreshes
                                // every slot, since several columns may share one.
                                if (o == Qt::Vertical) {
                                    const int l = FLayout.Lines();
                                    emit headerDataChanged(o, first * l, (last + 1) * l - 1);
                                } else if (FLayout.Slots() > 0) {
                                    emit headerDataChanged(o, 0, FLayout.Slots() - 1);
                                }
                            });
    FConnections << connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        // Before the source reorders, each persistent display index is saved as its record (a
        // persistent source index at column 0) plus its line offset, so it can be rebuilt once the
        // rows have moved.
        emit layoutAboutToBeChanged();
        FSavedProxy = persistentIndexList();
        FSavedSource.clear();
        FSavedLine.clear();
        const int l = FLayout.Lines();
        for (const QModelIndex &p : std::as_const(FSavedProxy)) {
            FSavedSource << QPersistentModelIndex(sourceModel()->index(p.row() / l, 0));
            FSavedLine << p.row() % l;
        }
    });
    FConnections << connect(s, &QAbstractItemModel::layoutChanged, this, [this] {
        const int l = FLayout.Lines();
        QModelIndexList to;
        // Each saved index is rebuilt from its record's new row, with the same line and column; a
        // record that is gone gives an invalid index.
        for (int i = 0; i < FSavedProxy.size(); ++i) {
            const QPersistentModelIndex &src = FSavedSource.at(i);
            to << (src.isValid() ? index(src.row() * l + FSavedLine.at(i), FSavedProxy.at(i).column())
                                 : QModelIndex());
        }
        changePersistentIndexList(FSavedProxy, to);
        FSavedProxy.clear();
        FSavedSource.clear();
        FSavedLine.clear();
        emit layoutChanged();
    });
}

QModelIndex TGridLinesModel::index(int row, int column, const QModelIndex &parent) const
{
    // The model is a flat table: child indexes and cells out of range are invalid.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TGridLinesModel::parent(const QModelIndex &) const
{
    return {};
}

int TGridLinesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    // Every source row becomes Lines() display rows; with an inactive layout Lines() is 1.
    return sourceModel()->rowCount() * FLayout.Lines();
}

int TGridLinesModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    // The display columns are the layout's slots.
    return FLayout.Slots();
}

QModelIndex TGridLinesModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this)
        return {};
    // Display cells that no column covers map to nothing, which makes data empty, setData fail and
    // flags return NoItemFlags.
    const int col = FLayout.ColumnAt(LineOf(proxyIndex.row()), proxyIndex.column());
    if (col < 0)
        return {};
    return sourceModel()->index(SourceRowOf(proxyIndex.row()), col);
}

QModelIndex TGridLinesModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return {};
    // A column that is not in the layout has no display cell.
    const int line = FLayout.LineOf(sourceIndex.column());
    if (line < 0)
        return {};
    // A column that spans several lines maps to its top line.
    return index(DisplayRow(sourceIndex.row(), line), FLayout.SlotOf(sourceIndex.column()));
}

QVariant TGridLinesModel::data(const QModelIndex &index, int role) const
{
    const QModelIndex src = mapToSource(index);
    return src.isValid() ? src.data(role) : QVariant();
}

bool TGridLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex src = mapToSource(index);
    // Edits go through the source model, so its own checks and row-state handling apply.
    return src.isValid() && sourceModel()->setData(src, value, role);
}

Qt::ItemFlags TGridLinesModel::flags(const QModelIndex &index) const
{
    const QModelIndex src = mapToSource(index);
    if (!src.isValid())
        return Qt::NoItemFlags;
    return sourceModel()->flags(src);
}

QVariant TGridLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    if (orientation == Qt::Vertical) {
        // The record's indicator stands on its first line.
        if (section < 0 || section >= rowCount() || LineOf(section) != 0)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        return sourceModel()->headerData(SourceRowOf(section), orientation, role);
    }
    const QList<int> cols = FLayout.ColumnsOfSlot(section);
    // A slot's header is that of its top column; an empty slot has none.
    return cols.isEmpty() ? QVariant() : sourceModel()->headerData(cols.first(), orientation, role);
}

void TGridLinesModel::sort(int column, Qt::SortOrder order)
{
    const QList<int> cols = FLayout.ColumnsOfSlot(column);
    if (sourceModel())
        sourceModel()->sort(cols.isEmpty() ? -1 : cols.first(), order);
}

QItemSelection TGridLinesModel::mapSelectionToSource(const QItemSelection &selection) const
{
    QItemSelection out;
    // A display rectangle maps to scattered source cells, so each cell is mapped on its own and
    // empty cells are dropped.
    for (const QItemSelectionRange &r : selection)
        for (const QModelIndex &i : r.indexes())
            if (const QModelIndex s = mapToSource(i); s.isValid())
                out.select(s, s);
    return out;
}

QItemSelection TGridLinesModel::mapSelectionFromSource(const QItemSelection &selection) const
{
    // In the same way, each source cell maps to its own display cell, and columns without a place
    // drop out.
    QItemSelection out;
    for (const QItemSelectionRange &r : selection)
        for (const QModelIndex &i : r.indexes())
            if (const QModelIndex p = mapFromSource(i); p.isValid())
                out.select(p, p);
    return out;
}

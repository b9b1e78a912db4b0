#pragma once
// A grid's cells read and typed through its model, the same for a table widget and a
// grid kit view: the text at row r, column c of what the view shows (empty outside the
// grid), its row count, a column's caption, and a value typed into a cell.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QVariant>

inline QString GridCellText(const QAbstractItemView *view, int row, int column)
{
    const QAbstractItemModel *m = view ? view->model() : nullptr;
    return m ? m->index(row, column).data(Qt::DisplayRole).toString() : QString();
}

inline int GridRowCount(const QAbstractItemView *view)
{
    return view && view->model() ? view->model()->rowCount() : 0;
}

inline QString GridColumnCaption(const QAbstractItemView *view, int column)
{
    const QAbstractItemModel *m = view ? view->model() : nullptr;
    return m ? m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// As the operator's edit puts it: false when the grid refuses it (a read-only cell,
// a value its column does not take, no such cell).
inline bool SetGridCell(QAbstractItemView *view, int row, int column, const QVariant &value)
{
    QAbstractItemModel *m = view ? view->model() : nullptr;
    return m && m->setData(m->index(row, column), value, Qt::EditRole);
}

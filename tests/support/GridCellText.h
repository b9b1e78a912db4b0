#pragma once
// A grid's cells read through its model, the same for a table widget and a grid kit
// view: the text at row r, column c of what the view shows (empty outside the grid),
// its row count and a column's caption.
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

#pragma once
// Cells of the controller database window's grids written from values: a cell is
// made when first written, a null value shows empty, rows made by the rules fill a
// grid whole (an empty row stays blank), on a table widget or a grid kit model alike.
#include <QList>
#include <QTableWidget>
#include <QVariant>

#include "core/grid/GridModel.h"

inline void SetCell(QTableWidget *grid, int row, int col, const QVariant &value)
{
    if (row >= grid->rowCount() || col >= grid->columnCount())
        return;
    auto *item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setData(Qt::DisplayRole, value.isNull() ? QVariant(QString()) : value);
}

inline void ClearGrid(QTableWidget *grid, int rows)
{
    grid->clearContents();
    grid->setRowCount(rows);
}

inline void FillRows(QTableWidget *grid, const QList<QVariantList> &rows)
{
    ClearGrid(grid, int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            SetCell(grid, r, c, rows[r][c]);
}

inline void FillRows(TGridModel *model, const QList<QVariantList> &rows)
{
    model->BeginUpdate();
    model->Clear();
    model->SetRecordCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < model->ColumnCount(); ++c)
            model->SetValue(r, c, rows[r][c].isNull() ? QVariant(QString()) : rows[r][c]);
    model->EndUpdate();
}

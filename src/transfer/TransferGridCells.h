#pragma once
// Cells of the controller database window's grids written from values: a cell is
// made when first written, a null value shows empty, rows made by the rules fill a
// grid whole (an empty row stays blank).
#include <QList>
#include <QTableWidget>
#include <QVariant>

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

#pragma once
// Cells of the controller database window's grids written from values: rows made by
// the rules fill a grid kit model whole, a null value showing empty (an empty row
// stays blank).
#include <QList>
#include <QVariant>

#include "core/grid/GridModel.h"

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

#pragma once
// Room a grid needs to show a number of rows of its default height under its header.
#include <QHeaderView>
#include <QTableView>

inline int GridHeightForRows(const QTableView *v, int rows)
{
    // The header grows once its captions are set: room for a line of text with margins.
    const QHeaderView *h = v->horizontalHeader();
    const int header = h->isHidden() ? 0 : qMax(h->sizeHint().height(), h->fontMetrics().height() + 12);
    return header + rows * v->verticalHeader()->defaultSectionSize() + 2 * v->frameWidth() + 6;
}

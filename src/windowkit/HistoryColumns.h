#pragma once
// One result column of a history grid (caption, width, band, formats, the texts its
// codes show) and the text a cell of it shows, in the grid and in the export alike.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

struct TRepositoryItem;

// One result column of a history grid.
struct THistoryColumn
{
    QString Name;        // the result alias
    QString Caption;
    int Width = 80;
    bool Visible = true;
    QString Band;        // band caption (banded grids)
    QString DateFormat;  // a date or time value shown with this Qt format (empty: as it is)
    QString NumberFormat; // a number shown with this grid number format ("###,###.##"; empty: as it is)
    Qt::Alignment Align = Qt::AlignCenter;
    QString Editor;      // a shared grid item whose value texts the cells show (empty: none)
    // A code shown as the text at its index, written as that text; a code without
    // a text (outside the list, or an empty entry) shows and is written as it is.
    QStringList CodeTexts;
    // The column drawn under this one, on the record's second line (empty: none);
    // a column of a record over two lines without one stands over both lines.
    QString Below;
};

// The text a history cell shows for a value of the column (grid and export).
QString HistoryCellText(const THistoryColumn &column, const QVariant &value);

// The text a column shows for a code (empty: the code has none).
QString HistoryCodeText(const THistoryColumn &column, const QVariant &value);
// The shared grid item whose value texts the column's cells show (nullptr: none).
const TRepositoryItem *HistoryColumnItem(const THistoryColumn &column);
// The text of a cell, with the column's shared item found before (nullptr: none).
QString HistoryCellText(const THistoryColumn &column, const TRepositoryItem *item, const QVariant &value);

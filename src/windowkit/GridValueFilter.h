#pragma once
// TGridValueFilter: the operator's column filter of a grid that holds every row of
// its search (one unit's positions of a day): a right click on a column's header
// offers the column's values among the rows held, as the history frame's filter
// lists do (at most a bounded number, the most frequent, an entry for empty cells
// that finds them, ranges of an hour for the time column); the chosen one hides
// the other rows. A sort keeps the filter, and the grid's export writes the rows
// it shows.
#include <QObject>
#include <QPoint>

#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryQuery.h"

class TGridView;

class TGridValueFilter : public QObject
{
    Q_OBJECT
public:
    explicit TGridValueFilter(TGridView *grid);

    // The column of record times (ranges of an hour in its list); -1: none.
    void SetTimeColumn(int column) { FTimeColumn = column; }
    // A column's entries as its menu offers them; *more tells that it holds more values.
    QList<THistoryFilterEntry> Entries(int column, bool *more = nullptr) const;
    // Shows only the rows the filter keeps (an inactive filter shows every row).
    void Apply(const THistoryFilter &filter);
    // "Filter: column = value (n records)" while a filter is active, else empty.
    QString StatusText() const;
    void ShowMenu(int column, const QPoint &globalPos);
    static constexpr int ListLimit = 200;

signals:
    void Changed();

private:
    bool Keeps(int record) const;
    TGridView *FGrid;
    THistoryFilter FFilter;
    int FTimeColumn = -1;
};

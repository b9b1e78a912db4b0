#pragma once
// The group history windows' common frame: the search types "one group" (log table,
// number and period used) and "all groups, current" (latest-state table, number edit
// and period pickers disabled), the group number with its name, the sort that
// optionally widens sorted columns. The group signal-operation history and the group
// merge history differ only in their table, columns and export name.
#include <QList>

#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

class TSaHistoryWindow : public THistoryWindow
{
    Q_OBJECT
public:
    TSaHistoryWindow(QWidget *owner, const QString &textTable, bool widenSorted);

    // The group: number into the edit, its name shown; does not search.
    void SetSA_ID(int saId);
    int SA_ID() const { return FSA_ID; }
    // Column widths as designed and with the sort marks.
    QList<int> ColumnWidthListForTest() const { return FColumnWidthList; }

protected:
    // The statement of a search (log table for one group, latest-state for all).
    virtual THistorySearch Compose(bool current) = 0;
    void SetGroupColumns(const QList<THistoryColumn> &columns, const QStringList &filters);

private:
    void Widen();

    int FSA_ID = 0;
    bool FWiden = false;
    QList<int> FColumnWidthList;
    QList<int> FSortedColumnList;
};

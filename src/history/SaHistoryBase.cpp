/*
 * Sets up the group history windows' search panel with the "one group" and "all groups, current"
 * types and keeps FSA_ID in step with the number edit. When asked, it also widens the sorted
 * column by 20 pixels. A subclass supplies Compose, which the panel's Composer calls with the
 * chosen type's current flag. The subclass also calls SetGroupColumns, which records the designed
 * widths that Widen restores.
 */
#include "history/SaHistoryBase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

TSaHistoryWindow::TSaHistoryWindow(QWidget *owner, const QString &textTable, bool widenSorted)
    : THistoryWindow(owner, textTable), FWiden(widenSorted)
{
    using K = THistoryNumberKind;
    THistorySearchType all{KIT_T(T_SRCHTYPE_SA_ALL_CURRENT), K::None, true};
    FPanel->SetSearchTypes({{KIT_T(T_SRCHTYPE_SA), K::Group}, all});
    FPanel->Composer = [this](THistorySearch *s) {
        // FSA_ID is read again just before Compose, so the statement uses the number the edit
        // shows at search time.
        FSA_ID = FPanel->EditNumber();
        *s = Compose(FPanel->CurrentType().Current);
        return true;
    };
    InstallIdEditKeys(FPanel->edtSrchValue, IdEditKindSa, FPanel->lblSearchName, nullptr,
                      [this](int n) { SetSA_ID(n); }, [this] { actSearch->trigger(); }, true);
    connect(FPanel->edtSrchValue, &QLineEdit::textChanged, this, [this] { FSA_ID = FPanel->EditNumber(); });
    if (FWiden)
        connect(FPanel->Header, &QHeaderView::sortIndicatorChanged, this, &TSaHistoryWindow::Widen);
}

void TSaHistoryWindow::SetSA_ID(int saId)
{
    FSA_ID = saId;
    FPanel->SetNumber(saId, THistoryNumberKind::Group);
}

void TSaHistoryWindow::SetGroupColumns(const QList<THistoryColumn> &columns, const QStringList &filters)
{
    FPanel->SetColumns(columns);
    FPanel->SetFilterExpressions(filters);
    // The widths are read after SetColumns has applied them, so Widen restores the designed
    // widths.
    FColumnWidthList.clear();
    for (int c = 0; c < columns.size(); ++c)
        FColumnWidthList << FPanel->gtvList->columnWidth(c);
}

void TSaHistoryWindow::Widen()
{
    QTableView *grid = FPanel->gtvList;
    // The previously widened column is restored first, so only one column has the extra 20. For
    // example, sorting column 3 (70 wide) makes it 90; sorting column 5 next puts column 3 back to
    // 70 and widens column 5.
    for (int c : FSortedColumnList)
        grid->setColumnWidth(c, FColumnWidthList.value(c));
    FSortedColumnList.clear();
    const int sorted = FPanel->Header->sortIndicatorSection();
    // A column is widened only after a search and only when its designed width was recorded.
    if (sorted >= 0 && sorted < FColumnWidthList.size() && FPanel->State.Searched()) {
        grid->setColumnWidth(sorted, FColumnWidthList.at(sorted) + 20);
        FSortedColumnList << sorted;
    }
}

/*
 * Binds one priority-signal register to the generic register grid: its columns and key at
 * construction, its search statement for loading rows, and its own save statement for each row on
 * the controller's connection.
 */
#include "network/MasterRegisterForm.h"

#include <QSqlQuery>

#include "core/db/untDM.h"

TfrmMasterRegister::TfrmMasterRegister(QWidget *owner, const QString &table, PriorityRegisters::TRegister reg)
    : TfrmRegisterGrid(owner, table, boAddLast), FRegister(reg)
{
    gtvGrid = cxGrid;
    SetRegisterColumns(PriorityRegisters::Columns(reg), {PriorityRegisters::Def(reg).Key});
}

void TfrmMasterRegister::Load()
{
    QSqlQuery q = NewQuery();
    q.prepare(PriorityRegisters::SearchSql(FRegister));
    // When DM is null or QueryOpen returns false, the grid is not reloaded and keeps its rows.
    if (DM && DM->QueryOpen(q, this))
        GridModel()->LoadQuery(q, {PriorityRegisters::Def(FRegister).Key});
}

void TfrmMasterRegister::SaveRow(const TGridRow &row)
{
    PriorityRegisters::SaveRow(FRegister, Controller()->Connection(), row);
}

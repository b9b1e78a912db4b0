/*
 * Window of the prohibited bands register on the register grid base: it loads the bands through
 * the AppRegisters query, adds a duplicate test on the bands as times of day to the base checks,
 * and writes each changed row through AppRegisters on the controller's connection.
 */
#include "network/AppEmergencyProhibitionUnit.h"

#include <QSqlQuery>

#include "core/grid/GridView.h"
#include "core/db/untDM.h"
#include "network/AppRegisters.h"
#include "core/texts/KitTexts.h"

TAppEmergencyProhibitionForm::TAppEmergencyProhibitionForm(QWidget *owner)
    : TfrmRegisterGrid(owner, QStringLiteral("TAppEmergencyProhibitionForm"))
{
    setObjectName(QStringLiteral("AppEmergencyProhibitionForm"));
    gtvGrid = cxGrid;
    SetRegisterColumns(AppRegisters::ProhibitionColumns(), AppRegisters::ProhibitionKeys);
    InitLanguage();
}

void TAppEmergencyProhibitionForm::Load()
{
    QSqlQuery q = NewQuery();
    // Without a data module the statement is prepared in the MariaDB dialect but never opened, and
    // the grid stays empty.
    q.prepare(AppRegisters::ProhibitionSearchSql(DM ? DM->DBInfo().DBType : dtMariaDB));
    if (DM && DM->QueryOpen(q, this))
        AppRegisters::LoadProhibitions(*GridModel(), q);
}

TRtnBoolStr TAppEmergencyProhibitionForm::Validate(TGridView *TableView, bool DuplicationCheck)
{
    const TRtnBoolStr r = TfrmRegisterGrid::Validate(TableView, DuplicationCheck);
    // The duplicate test runs only when the base checks passed and duplicates were asked for; a
    // missing view or model returns the base result as it is.
    if (!r.rtn || !DuplicationCheck || !TableView || !TableView->GridModel())
        return r;
    // the cells' texts may differ where the bands do not (an empty minute is 0)
    const int rec = AppRegisters::DuplicateBand(*TableView->GridModel());
    if (rec < 0)
        return r;
    TableView->FocusRecord(rec);
    return {false, DM ? KIT_T(T_DuplicateDataMsg) : QString()};
}

void TAppEmergencyProhibitionForm::SaveRow(const TGridRow &row)
{
    AppRegisters::SaveProhibitionRow(Controller()->Connection(), row);
}

#include "network/AppEmergencyProhibitionUnit.h"

#include <QSqlQuery>

#include "core/untDM.h"
#include "network/AppRegisters.h"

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
    q.prepare(AppRegisters::ProhibitionSearchSql());
    if (DM && DM->QueryOpen(q, this))
        AppRegisters::LoadProhibitions(*GridModel(), q);
}

void TAppEmergencyProhibitionForm::SaveRow(const TGridRow &row)
{
    AppRegisters::SaveProhibitionRow(Controller()->Connection(), row);
}

/*
 * Builds the road-side unit register on the master register base. It gives the RSE_IP column a
 * masked editor that uses PriorityRegisters::IpPattern, and then loads the texts.
 */
#include "network/RSEUnit.h"

#include "core/grid/GridResources.h"

TRSEForm::TRSEForm(QWidget *owner) : TfrmMasterRegister(owner, QStringLiteral("TRSEForm"), PriorityRegisters::TRegister::Rse)
{
    setObjectName(QStringLiteral("RSEForm"));
    TRepositoryItem ip;
    ip.Name = QStringLiteral("eriMaskItemRSE_IP");
    ip.EditKind = TRepositoryItem::Mask;
    ip.Pattern = PriorityRegisters::IpPattern;
    gtvGrid->SetColumnDelegate(GridModel()->ColumnIndex(QStringLiteral("RSE_IP")), new TRepositoryDelegate(ip, this));
    InitLanguage();
}

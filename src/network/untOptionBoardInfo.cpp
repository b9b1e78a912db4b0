/*
 * Sets up the option board window on the priority-entries base and exposes its grid as gtvGrid.
 */
#include "network/untOptionBoardInfo.h"

TfrmOptionBoardInfo::TfrmOptionBoardInfo(QWidget *owner)
    : TfrmPpcEntries(owner, QStringLiteral("PPC_COMMENTS"), QStringLiteral("IDS_1"), QStringLiteral("IDS_2"))
{
    setObjectName(QStringLiteral("frmOptionBoardInfo"));
    resize(820, 520);
    gtvGrid = cxGrid;
    InitLanguage();
}

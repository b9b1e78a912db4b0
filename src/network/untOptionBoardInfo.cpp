#include "network/untOptionBoardInfo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/KitTexts.h"
#include "core/LookupUnit.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "network/PpcBoard.h"

namespace {
const QString kOptionComments = QStringLiteral("PPC_COMMENTS");
}

TfrmOptionBoardInfo::TfrmOptionBoardInfo(QWidget *owner) : TfrmBaseGrid(owner)
{
    setObjectName(QStringLiteral("frmOptionBoardInfo"));
    resize(820, 520);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch();
    gtvGrid = cxGrid;
    SetGridColumns(PpcBoard::EntryColumns(kOptionComments), PpcBoard::EntryKeys);
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    connect(cbxAllTCDV, &QCheckBox::toggled, this,
            [this](bool all) { ShowAllToggled(edtTCDV, all, LcExists(TCDV_ID())); });
    InitLanguage();
}

void TfrmOptionBoardInfo::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
}

void TfrmOptionBoardInfo::Load()
{
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    q.prepare(PpcBoard::EntrySearchSql(all));
    if (!all)
        q.bindValue(QStringLiteral(":INT_LCNO"), TCDV_ID());
    if (DM && DM->QueryOpen(q, this))
        PpcBoard::LoadEntries(*GridModel(), q, kOptionComments);
}

void TfrmOptionBoardInfo::actAddExecute()
{
    if (cbxAllTCDV->isChecked()) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_1")), Tx(QStringLiteral("IDS_2")), QString(),
                   mkInformation);
        return;
    }
    TfrmBaseGrid::actAddExecute();
    TGridModel *m = GridModel();
    const int rec = cxGrid->FocusedRecord();
    if (m && rec >= 0)
        m->EditValue(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")), TCDV_ID());
}

void TfrmOptionBoardInfo::SaveRow(const TGridRow &row)
{
    PpcBoard::SaveEntryRow(Controller()->Connection(), row, kOptionComments);
}

/*
 * The priority-list window over one intersection or, while "All" is ticked, every one. The
 * constructor adds the intersection number box and the "All" box to the top panel and sets the
 * entry columns for this window's comment column; Load runs EntrySearchSql with or without the
 * intersection bound, a new row gets the shown intersection as its read-only INT_LCNO, and each
 * changed row is written by SaveEntryRow on the controller's connection.
 */
#include "network/PpcEntriesForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/PpcBoard.h"

TfrmPpcEntries::TfrmPpcEntries(QWidget *owner, const QString &commentColumn, const QString &refusalKey,
                               const QString &refusalCaptionKey)
    : TfrmBaseGrid(owner), FCommentColumn(commentColumn), FRefusalKey(refusalKey),
      FRefusalCaptionKey(refusalCaptionKey)
{
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch();
    SetGridColumns(PpcBoard::EntryColumns(commentColumn), PpcBoard::EntryKeys);
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    // Toggling "All" passes the number box and whether the number now entered names an existing
    // intersection to the base window's handler.
    connect(cbxAllTCDV, &QCheckBox::toggled, this,
            [this](bool all) { ShowAllToggled(edtTCDV, all, LcExists(TCDV_ID())); });
}

void TfrmPpcEntries::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    // A title already set by the owner is kept; only an untitled window takes the Caption text.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    // While the box is still a null pointer the window's own texts are not set, so only the base
    // texts and title change.
    if (!cbxAllTCDV)
        return;
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
}

void TfrmPpcEntries::Load()
{
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    q.prepare(PpcBoard::EntrySearchSql(all));
    // The number is bound only when the statement has the :INT_LCNO condition, i.e. while "All" is
    // not ticked.
    if (!all)
        q.bindValue(QStringLiteral(":INT_LCNO"), TCDV_ID());
    if (OpenLoadQuery(q))
        PpcBoard::LoadEntries(*GridModel(), q, FCommentColumn);
}

void TfrmPpcEntries::actAddExecute()
{
    // Under "All" no intersection is shown for a new row to belong to, so the refusal box appears
    // and no row is added.
    if (cbxAllTCDV->isChecked()) {
        ShowMsgDlg(this, KitAppTitle(), Tx(FRefusalKey), Tx(FRefusalCaptionKey), QString(), mkInformation);
        return;
    }
    TfrmBaseGrid::actAddExecute();
    TGridModel *m = GridModel();
    const int rec = cxGrid->FocusedRecord();
    // The new row's read-only INT_LCNO is filled with the shown intersection; with no model or no
    // focused record nothing is filled.
    if (m && rec >= 0)
        m->EditValue(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")), TCDV_ID());
}

void TfrmPpcEntries::SaveRow(const TGridRow &row)
{
    PpcBoard::SaveEntryRow(Controller()->Connection(), row, FCommentColumn);
}

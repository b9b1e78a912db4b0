#include "history/ActControlCountForm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>

#include "core/GridView.h"
#include "core/LcCheckTree.h"
#include "core/MainContracts.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "history/ReportSql.h"

TFormActControlCount::TFormActControlCount(QWidget *owner)
    : TReportWindow(owner, QStringLiteral("TFormActControlCount"))
{
    setObjectName(QStringLiteral("FormActControlCount"));
    lblSearchCaption = new QLabel(pnlMenu);
    lblSearchCaption->setObjectName(QStringLiteral("lblSearchCaption"));
    edtYmd = new QDateEdit(QDate::currentDate(), pnlMenu);
    edtYmd->setObjectName(QStringLiteral("edtYmd"));
    edtYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtYmd->setCalendarPopup(true);
    SearchFields->addWidget(lblSearchCaption);
    SearchFields->addWidget(edtYmd);
    SearchOnEnter(edtYmd);

    FTree = new TLcCheckTree(Body);
    Body->insertWidget(0, FTree);
    Body->setStretchFactor(0, 0);
    Body->setSizes({260, 600});
    connect(FTree, &TLcCheckTree::LcDoubleClicked, this, [this](int lc) {
        if (IMainWindow *main = FindMainWindow(this))
            main->LocateTCDV(lc);
    });

    SetColumns({TGridColumn(QStringLiteral("INT_LCNO")).Key(QStringLiteral("gtvGridINT_LCNO.Caption")).W(80),
                TGridColumn(QStringLiteral("INT_NAME")).Key(QStringLiteral("gtvGridINT_NAME.Caption")).W(180).Left(),
                TGridColumn(QStringLiteral("ACTCONTROL_COUNT"))
                    .Key(QStringLiteral("gtvGridACTCONTROL_COUNT.Caption"))
                    .W(110)
                    .Right()},
               false);
    FinishCreate();
}

void TFormActControlCount::Retranslate()
{
    FTree->SetDescFormats(Tx(QStringLiteral("IDS_1")), Tx(QStringLiteral("IDS_2")));
}

void TFormActControlCount::showEvent(QShowEvent *e)
{
    TReportWindow::showEvent(e);
    if (FShownOnce)
        return;
    FShownOnce = true;
    FTree->LoadTree();
    FTree->ApplyEntry(FSA_ID, FTCDV_ID);
}

void TFormActControlCount::actSearchExecute()
{
    if (FTree->CheckedCount() == 0) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : QString(), Tx(QStringLiteral("MSG_NoSelection")),
                   Tx(QStringLiteral("MSG_NoSelectionCaption")), QString(), mkInformation);
        return;
    }
    FSearchDay = edtYmd->date();
    FillFromQuery(ActControlCountSql(DM->DBInfo().DBType, FTree->CheckedLcIds()), ActControlCountParams(FSearchDay));
}

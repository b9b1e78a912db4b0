#include "history/ActControlCountForm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "core/GridView.h"
#include "core/LcCheckTree.h"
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

    AddCheckTree();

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

void TFormActControlCount::actSearchExecute()
{
    if (!HasCheckedNodes())
        return;
    FSearchDay = edtYmd->date();
    FillFromQuery(ActControlCountSql(DM->DBInfo().DBType, FTree->CheckedLcIds()), ActControlCountParams(FSearchDay));
}

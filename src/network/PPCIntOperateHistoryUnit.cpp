#include "network/PPCIntOperateHistoryUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSqlError>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/ActionButton.h"
#include "core/KitTexts.h"
#include "core/LookupUnit.h"
#include "core/Quorval.h"
#include "core/WaitCursor.h"
#include "core/untDM.h"
#include "core/untTCDV_S.h"
#include "foundation/QuorvalBase.h"
#include "network/PickerEdit.h"
#include "network/PpcOperateHistory.h"

TPPCIntOperateHistoryForm::TPPCIntOperateHistoryForm(QWidget *owner)
    : TfrmBase(owner, QStringLiteral("TPPCIntOperateHistoryForm"))
{
    setObjectName(QStringLiteral("PPCIntOperateHistoryForm"));
    resize(1100, 600);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(5, 5, 5, 5);

    auto *top = new QHBoxLayout;
    for (auto [name, a] : {std::pair{"btnSearch", actSearch}, std::pair{"btnExport", actExport}}) {
        QPushButton *b = NewActionButton(this, name, a, true);
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    top->addStretch(1);
    QPushButton *close = NewActionButton(this, "btnClose", actClose, true);
    close->setAutoDefault(false);
    top->addWidget(close);
    root->addLayout(top);

    auto *search = new QHBoxLayout;
    lblSearchValue = new QLabel(this);
    const TPickerEdit box = NewPickerEdit(this, QStringLiteral("edtSearchValue"), 110,
                                          QStringLiteral("actPickSearchValue"), QStringLiteral("actClearSearchValue"));
    edtSearchValue = box.Edit;
    actPickSearchValue = box.Pick;
    actClearSearchValue = box.Clear;
    connect(actPickSearchValue, &QAction::triggered, this, &TPPCIntOperateHistoryForm::edtSearchValueButtonClick);
    connect(actClearSearchValue, &QAction::triggered, this, &TPPCIntOperateHistoryForm::edtSearchValueAltBtnClick);
    lblSearchValueName = new QLabel(this);
    lblSearchValueName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSearchValueName->setMinimumWidth(160);
    const QDate today = QDate::currentDate();
    FPeriod = THistoryPeriodBoxes::Make(this, today, QTime(0, 0, 0), today, QTime(23, 59, 59));
    FPeriod.Give(edtFromYmd, edtFromHms, edtToYmd, edtToHms);
    search->addWidget(lblSearchValue);
    search->addWidget(edtSearchValue);
    search->addWidget(lblSearchValueName);
    search->addSpacing(20);
    FPeriod.AddTo(search);
    search->addStretch(1);
    root->addLayout(search);

    gtvGrid = new TGridView(this);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    auto *model = new TGridModel(this);
    model->SetColumns(PpcOperateHistory::Columns());
    gtvGrid->SetGridModel(model);
    gtvGrid->SetBrowseMode(true);
    gtvGrid->SetIndicatorVisible(false);
    gtvGrid->SetFitColumns(true);
    root->addWidget(gtvGrid, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(spStatus);

    FGridController = new TGridController(gtvGrid, this);
    FGridController->SetSearchProc([this] { actSearchExecute(); });
    FGridController->AttachActions({.Search = actSearch, .Export = actExport, .Close = actClose});
    FGridController->SetSearched(true);
    InitLanguage();
}

void TPPCIntOperateHistoryForm::Retranslate()
{
    TfrmBase::Retranslate();
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    if (!lblSearchValue)
        return;
    lblSearchValue->setText(Tx(QStringLiteral("lblSearchValue.Caption")));
    gtvGrid->Retranslate(TextTable());
}

void TPPCIntOperateHistoryForm::SetSearchValue(int lcNo)
{
    edtSearchValue->setText(QString::number(lcNo));
    lblSearchValueName->setText(GetLcName(lcNo));
    actClearSearchValue->setVisible(true);
}

void TPPCIntOperateHistoryForm::edtSearchValueButtonClick()
{
    TfrmTCDV_S dlg(this);
    dlg.setWindowTitle(KIT_T(T_TcdvSTitle));
    dlg.chxOnlySgnl->setChecked(true);
    dlg.chxOnlySgnl->setVisible(false);
    dlg.FTCDV_ID = edtSearchValue->text().trimmed().toInt();
    if (dlg.exec() == QDialog::Accepted)
        SetSearchValue(dlg.qryTCDVINT_LCNO().toString().toInt());
}

void TPPCIntOperateHistoryForm::edtSearchValueAltBtnClick()
{
    edtSearchValue->clear();
    lblSearchValueName->clear();
    actClearSearchValue->setVisible(false);
}

void TPPCIntOperateHistoryForm::actSearchExecute()
{
    if (!FPeriod.Check(this))
        return;
    const QString lc = edtSearchValue->text().trimmed();
    QVariantMap params{
        {QStringLiteral(":YYMMDD1"), PpcOperateHistory::PeriodText(edtFromYmd->date(), edtFromHms->time())},
        {QStringLiteral(":YYMMDD2"), PpcOperateHistory::PeriodText(edtToYmd->date(), edtToHms->time())}};
    if (!lc.isEmpty())
        params.insert(QStringLiteral(":INT_PPCINT"), lc);
    LoadSearchRows(FGridController, PpcOperateHistory::SearchSql(DM ? DM->DBInfo().DBType : dtMariaDB, !lc.isEmpty()),
                   params, this, spStatus);
}

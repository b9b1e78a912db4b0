/*
 * A read-only window over the priority-control history: the constructor builds a button bar, a
 * search bar (intersection picker edit plus from/to date and time boxes defaulting to today
 * 00:00:00–23:59:59) and a THistoryPanel whose own search row is hidden. The panel does the
 * reading, counting and export; the window only lends it two callbacks, PeriodValid and Composer,
 * which read the window's boxes at the moment a search runs. Search runs through actSearchExecute,
 * and the panel's Searched signal plus each search refresh UpdateActions, so Export is enabled
 * only while the list has rows.
 */
#include "network/PPCIntOperateHistoryUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/QuorvalBase.h"
#include "network/PickerEdit.h"
#include "network/PpcOperateHistory.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

TPPCIntOperateHistoryForm::TPPCIntOperateHistoryForm(QWidget *owner)
    : TfrmBase(owner, QStringLiteral("TPPCIntOperateHistoryForm"))
{
    setObjectName(QStringLiteral("PPCIntOperateHistoryForm"));
    resize(1100, 600);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(5, 5, 5, 5);

    auto *top = new QHBoxLayout;
    // Search and Export share the same button setup; auto-default is switched off so Enter in a
    // box does not press a button.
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
    // The period boxes are made as one group and then handed back into the four public date and
    // time members, which PeriodValid and Composer read.
    FPeriod = THistoryPeriodBoxes::Make(this, today, QTime(0, 0, 0), today, QTime(23, 59, 59));
    FPeriod.Give(edtFromYmd, edtFromHms, edtToYmd, edtToHms);
    search->addWidget(lblSearchValue);
    search->addWidget(edtSearchValue);
    search->addWidget(lblSearchValueName);
    search->addSpacing(20);
    FPeriod.AddTo(search);
    search->addStretch(1);
    root->addLayout(search);

    // The frame's list under the window's own search bar: its period and
    // intersection are the window's boxes.
    FPanel = new THistoryPanel(this);
    FPanel->SetSearchRowVisible(false);
    FPanel->layout()->setContentsMargins(0, 0, 0, 0);
    // The panel checks the period through the window's own boxes before it searches, since its own
    // period row is hidden.
    FPanel->PeriodValid = [this] {
        return ValidateSearchDate(edtFromYmd->date(), edtToYmd->date(), edtFromHms->time(), edtToHms->time());
    };
    // Builds the query from the database type, the two period texts and the intersection box; an
    // empty or non-numeric box gives 0 through toInt.
    FPanel->Composer = [this](THistorySearch *s) {
        *s = PpcOperateHistory::Search(DM->DBInfo().DBType,
                                       PpcOperateHistory::PeriodText(edtFromYmd->date(), edtFromHms->time()),
                                       PpcOperateHistory::PeriodText(edtToYmd->date(), edtToHms->time()),
                                       edtSearchValue->text().trimmed().toInt());
        return true;
    };
    FPanel->SetFilterExpressions(PpcOperateHistory::FilterExpressions());
    gtvGrid = FPanel->gtvList;
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    spStatus = FPanel->spStatus;
    root->addWidget(FPanel, 1);

    connect(actSearch, &QAction::triggered, this, &TPPCIntOperateHistoryForm::actSearchExecute);
    connect(actExport, &QAction::triggered, this, [this] { FPanel->Export(windowTitle()); });
    connect(FPanel, &THistoryPanel::Searched, this, &TPPCIntOperateHistoryForm::UpdateActions);
    InitLanguage();
    UpdateActions();
}

void TPPCIntOperateHistoryForm::Retranslate()
{
    TfrmBase::Retranslate();
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    // Until the constructor has made the labels only the title is set; columns need FPanel, made
    // in the same step.
    if (!lblSearchValue)
        return;
    lblSearchValue->setText(Tx(QStringLiteral("lblSearchValue.Caption")));
    QList<THistoryColumn> columns;
    for (const QString &name : PpcOperateHistory::ColumnNames()) {
        THistoryColumn c;
        c.Name = name;
        // KEYVALUE is kept as a hidden column with no caption; every other column is shown with
        // its translated caption.
        c.Visible = name != QLatin1String("KEYVALUE");
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvGrid") + name + QStringLiteral(".Caption")) : QString();
        // Default widths: 40 for any column whose name holds SPLIT, 80 otherwise; INT_CREDATE is
        // then widened to 150 and given the date-time editor.
        c.Width = name.contains(QLatin1String("SPLIT")) ? 40 : 80;
        if (name == QLatin1String("INT_CREDATE")) {
            c.Width = 150;
            c.Editor = QStringLiteral("cxEditRepositoryDateTimeItem");
        } else if (name == QLatin1String("INT_CNTLMODE"))
            c.Editor = QStringLiteral("cxEditRepositoryImageComboBoxPPCControlMode");
        columns << c;
    }
    FPanel->SetColumns(columns);
}

void TPPCIntOperateHistoryForm::UpdateActions()
{
    actExport->setEnabled(FPanel->HasRows());
}

void TPPCIntOperateHistoryForm::SetSearchValue(int lcNo)
{
    // The box holds the number and the label beside it the intersection's name, and the clear
    // button appears only from here on.
    edtSearchValue->setText(QString::number(lcNo));
    lblSearchValueName->setText(GetLcName(lcNo));
    actClearSearchValue->setVisible(true);
}

void TPPCIntOperateHistoryForm::edtSearchValueButtonClick()
{
    // The picker opens with the box's current number preselected; a result of 0 leaves the box,
    // name and clear button as they were.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, edtSearchValue->text().trimmed().toInt()))
        SetSearchValue(lc);
}

// Clearing empties both the number and its name and hides the clear button again, so the next
// search composes with 0.
void TPPCIntOperateHistoryForm::edtSearchValueAltBtnClick()
{
    edtSearchValue->clear();
    lblSearchValueName->clear();
    actClearSearchValue->setVisible(false);
}

void TPPCIntOperateHistoryForm::actSearchExecute()
{
    // Without a data module there is nothing to query, so no search runs and the actions stay as
    // they are.
    if (!DM)
        return;
    FPanel->Search();
    UpdateActions();
}

/*
 * Collects, for a day-plan save, the pattern row (1 to 16) under which each of the 16 entries of
 * the 10 plans is stored. A grid holds one row per entry and one column per plan; only the plans
 * named in AVisibleNum can be edited, and the others are greyed. Typed edits pass through
 * TPatternDelegate into SetItemText, which accepts only an empty text or 1..16. Enter walks down a
 * column and then on to the next editable plan. Confirm accepts only when at least one cell holds
 * a value.
 */
#include "transfer/DayPlanSaveDlgForm.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"

TFormDayPlanSaveDlg *FormDayPlanSaveDlg = nullptr;

namespace {

const QString kDayPlanSaveTable = QStringLiteral("TFormDayPlanSaveDlg");
QString DayPlanSaveTx(const char *key) { return siText(kDayPlanSaveTable, QString::fromLatin1(key)); }

// This is the background of the plan columns that were not named at creation.
const QColor kReadOnly(0xB3, 0xB3, 0xB3);

// Cell editor of the plan columns: digits only, 1 to 16 or empty.
class TPatternDelegate : public QStyledItemDelegate
{
public:
    TPatternDelegate(TFormDayPlanSaveDlg *dlg) : QStyledItemDelegate(dlg), FDlg(dlg) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight);
        // The validator limits what can be typed; SetItemText still decides what is stored.
        edit->setValidator(new QIntValidator(1, 16, edit));
        return edit;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The edit goes through the dialog instead of the model, so typed text and SetItemText
        // follow one rule; a refused text leaves the cell as it was.
        FDlg->SetItemText(index.row(), index.column(), static_cast<QLineEdit *>(editor)->text());
    }

private:
    TFormDayPlanSaveDlg *FDlg;
};

} // namespace

TFormDayPlanSaveDlg::TFormDayPlanSaveDlg(QWidget *AOwner, const QList<quint8> &AVisibleNum) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FormDayPlanSaveDlg"));
    setWindowTitle(DayPlanSaveTx("Caption"));
    // Eleven entries let a plan number index the list directly. Index 0 is unused, and numbers
    // outside 1..10 in AVisibleNum are ignored.
    FEditable = QList<bool>(11, false);
    for (quint8 n : AVisibleNum)
        if (n >= 1 && n <= 10)
            FEditable[n] = true;
    auto *layout = new QVBoxLayout(this);
    // the pattern rows numbered 1..16, then a column per plan: the plans named at
    // creation take a value, the others are greyed and read-only
    TGridColumns columns{TGridColumn(QStringLiteral("PATTERN"), DayPlanSaveTx("bandPattern")).RO().W(60)};
    for (int n = 1; n <= 10; ++n)
        columns << TGridColumn(QStringLiteral("PLAN%1").arg(n),
                               QStringLiteral("%1\n%2").arg(DayPlanSaveTx("bandPlan")).arg(n))
                       .RO(!FEditable[n])
                       .Right()
                       .W(60);
    FModel = new TGridModel(this);
    FModel->SetColumns(columns, false);
    FModel->SetRecordCount(16);
    for (int r = 0; r < 16; ++r) {
        // Column 0 shows the entry number 1..16 on its own background.
        FModel->SetValue(r, 0, r + 1);
        FModel->setData(FModel->index(r, 0), QBrush(QColor(0xEC, 0xE9, 0xD8)), Qt::BackgroundRole);
        for (int n = 1; n <= 10; ++n)
            if (!FEditable[n])
                FModel->setData(FModel->index(r, n), QBrush(kReadOnly), Qt::BackgroundRole);
    }
    gtvGrid = new TGridView(this);
    gtvGrid->setObjectName(QStringLiteral("gtvGrid"));
    gtvGrid->SetGridModel(FModel);
    gtvGrid->setSortingEnabled(false); // the rows are the patterns in their order
    gtvGrid->SetIndicatorVisible(false);
    gtvGrid->verticalHeader()->setDefaultSectionSize(17);
    auto *pattern = new TPatternDelegate(this);
    // One delegate instance serves all ten plan columns.
    for (int n = 1; n <= 10; ++n)
        gtvGrid->SetColumnDelegate(n, pattern);
    // Filtering the grid's keys lets Enter move the focus instead of reaching the grid.
    gtvGrid->installEventFilter(this);
    layout->addWidget(gtvGrid, 1);
    auto *bottom = new QHBoxLayout;
    cbxCleanUp = new QCheckBox(DayPlanSaveTx("cbxCleanUp.Caption"), this);
    cbxCleanUp->setObjectName(QStringLiteral("cbxCleanUp"));
    // The box is ticked at start, so KeepExisting is true unless the operator unticks it.
    cbxCleanUp->setChecked(true);
    bottom->addWidget(cbxCleanUp, 1);
    btnConfirm = new QPushButton(DayPlanSaveTx("btnConfirm.Caption"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnCancel = new QPushButton(DayPlanSaveTx("btnCancel.Caption"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnConfirm);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnConfirm, &QPushButton::clicked, this, &TFormDayPlanSaveDlg::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

int TFormDayPlanSaveDlg::ItemValue(int ARowIndex, int AColIndex) const
{
    // Only rows 0..15 and plan columns 1..10 count; column 0 and anything outside give -1.
    if (ARowIndex < 0 || ARowIndex > 15 || AColIndex < 1 || AColIndex > 10)
        return -1;
    bool ok = false;
    const int v = FModel->Text(ARowIndex, AColIndex).toInt(&ok);
    // An empty cell does not parse, so it reads as -1.
    return ok ? v : -1;
}

bool TFormDayPlanSaveDlg::KeepExisting() const { return cbxCleanUp->isChecked(); }

// The range check comes first, so FEditable is never indexed outside 0..10.
bool TFormDayPlanSaveDlg::ColumnEditable(int plan) const { return plan >= 1 && plan <= 10 && FEditable[plan]; }

bool TFormDayPlanSaveDlg::SetItemText(int row, int plan, const QString &text)
{
    if (row < 0 || row > 15 || !ColumnEditable(plan))
        return false;
    // Surrounding spaces are dropped, so " 7 " stores 7. A text such as "17" or "x" is refused and
    // leaves the cell unchanged, and an empty text clears the cell.
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok || v < 1 || v > 16)
            return false;
        FModel->SetValue(row, plan, v);
        return true;
    }
    FModel->SetValue(row, plan, QVariant());
    return true;
}

void TFormDayPlanSaveDlg::EnterPressed()
{
    // Without a focused row, the move starts as if from row 0.
    const int row = qMax(0, gtvGrid->FocusedRecord());
    const int col = gtvGrid->FocusedColumn();
    if (row < 15) {
        gtvGrid->FocusRecord(row + 1, col);
        return;
    }
    // From the last row, looks right of the current column for an editable plan, then wraps round
    // from plan 1. With plans 2 and 5 editable, Enter on row 15 of plan 5 finds nothing in 6..10
    // and goes to row 0 of plan 2. When the current plan is the only editable one it is found
    // again; with none editable, nothing moves.
    int next = -1;
    for (int n = col + 1; n <= 10 && next < 0; ++n)
        if (FEditable[n])
            next = n;
    for (int n = 1; n <= 10 && next < 0; ++n)
        if (FEditable[n])
            next = n;
    if (next > 0)
        gtvGrid->FocusRecord(0, next);
}

void TFormDayPlanSaveDlg::btnConfirmClick()
{
    // Stops at the first cell that holds a value, so only an all-empty grid reaches the warning.
    for (int r = 0; r < 16; ++r)
        for (int n = 1; n <= 10; ++n)
            if (ItemValue(r, n) != -1) {
                accept();
                return;
            }
    // The caption text is used only when the database module exists.
    ShowMsgDlg(this, QApplication::applicationName(), DayPlanSaveTx("IDS_1"), DM ? KIT_T(T_ValidationCaption) : QString(),
               QString(), mkWarning);
}

void TFormDayPlanSaveDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    gtvGrid->setFocus();
    // Starts on row 0 of the first editable plan; with none editable, only the grid gets focus.
    for (int n = 1; n <= 10; ++n)
        if (FEditable[n]) {
            gtvGrid->FocusRecord(0, n);
            break;
        }
}

bool TFormDayPlanSaveDlg::eventFilter(QObject *o, QEvent *e)
{
    if (o == gtvGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Both the main Enter key and the keypad Enter key are consumed here, so the grid does not
        // handle them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EnterPressed();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

/*
 * A register window for priority intersections whose intersection and phase cells are edited
 * through a digit-only line edit carrying a picker button. TPickerCellDelegate makes that editor
 * and writes its text back as a number or null; TPPCIntForm owns the two picker actions, installs
 * one delegate per column and opens the intersection or phase dialog when a button is triggered.
 * The phase button is re-evaluated on every focus, model, data or reset change, so it is enabled
 * only while the focused row holds an intersection number.
 */
#include "network/PPCIntUnit.h"

#include "core/workbook/GridExport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>

#include "core/texts/KitTexts.h"
#include "core/pickers/untTCDV_S.h"
#include "core/pickers/untTCDV_S_Phase.h"

TPickerCellDelegate::TPickerCellDelegate(QAction *button, const QString &editorName, QObject *parent)
    : QStyledItemDelegate(parent), FButton(button), FEditorName(editorName)
{
    // It draws the cell's value as it is (only its editor is its own): an export
    // writes the value, a number as a number.
    setProperty(kShowsItsValues, true);
}

QWidget *TPickerCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &) const
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(FEditorName);
    e->setFrame(false);
    e->setAlignment(Qt::AlignCenter);
    // At most nine digits, so the text always fits the long long it becomes in setModelData.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
    // The window's action is added to each new editor, so every open editor of this column
    // triggers the same picker slot.
    e->addAction(FButton, QLineEdit::TrailingPosition);
    return e;
}

void TPickerCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *e = qobject_cast<QLineEdit *>(editor);
    if (!e)
        return;
    const QString t = e->text().trimmed();
    // Empty text stores a null value rather than 0; for example "  42 " is stored as the number
    // 42.
    model->setData(index, t.isEmpty() ? QVariant() : QVariant(t.toLongLong()), Qt::EditRole);
}

TPPCIntForm::TPPCIntForm(QWidget *owner)
    : TfrmMasterRegister(owner, QStringLiteral("TPPCIntForm"), PriorityRegisters::TRegister::PpcInt)
{
    setObjectName(QStringLiteral("PPCIntForm"));
    // Both picker buttons share one standard icon; their texts stay empty.
    const QIcon pick = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    actLcNo = new QAction(pick, QString(), this);
    actLcNo->setObjectName(QStringLiteral("actLcNo"));
    actPhase = new QAction(pick, QString(), this);
    actPhase->setObjectName(QStringLiteral("actPhase"));
    connect(actLcNo, &QAction::triggered, this, &TPPCIntForm::gtvGridINT_LCNOPropertiesButtonClick);
    connect(actPhase, &QAction::triggered, this, &TPPCIntForm::gtvGridPPC_PHASEPropertiesButtonClick);
    TGridModel *m = GridModel();
    gtvGrid->SetColumnDelegate(m->ColumnIndex(QStringLiteral("INT_LCNO")),
                               new TPickerCellDelegate(actLcNo, QStringLiteral("edtINT_LCNO"), this));
    gtvGrid->SetColumnDelegate(m->ColumnIndex(QStringLiteral("PPC_PHASE")),
                               new TPickerCellDelegate(actPhase, QStringLiteral("edtPPC_PHASE"), this));
    // The phase button is recomputed on each of these four signals so it follows the focused row
    // and any change to its intersection cell.
    connect(gtvGrid, &TGridView::FocusedRecordChanged, this, &TPPCIntForm::actPhaseUpdate);
    connect(gtvGrid, &TGridView::GridModelChanged, this, &TPPCIntForm::actPhaseUpdate);
    connect(m, &QAbstractItemModel::dataChanged, this, &TPPCIntForm::actPhaseUpdate);
    connect(m, &QAbstractItemModel::modelReset, this, &TPPCIntForm::actPhaseUpdate);
    InitLanguage();
    actPhaseUpdate();
}

void TPPCIntForm::actPhaseUpdate()
{
    TGridModel *m = GridModel();
    const int rec = gtvGrid->FocusedRecord();
    // Enabled only when a record is focused, within range and its INT_LCNO text is not blank.
    actPhase->setEnabled(m && rec >= 0 && rec < m->RecordCount()
                         && !m->Text(rec, m->ColumnIndex(QStringLiteral("INT_LCNO"))).trimmed().isEmpty());
}

void TPPCIntForm::gtvGridINT_LCNOPropertiesButtonClick()
{
    TGridModel *m = GridModel();
    const int rec = gtvGrid->FocusedRecord();
    if (!m || rec < 0)
        return;
    const int col = m->ColumnIndex(QStringLiteral("INT_LCNO"));
    gtvGrid->PostEdit();
    TfrmTCDV_S dlg(this);
    dlg.setWindowTitle(KIT_T(T_TcdvSTitle));
    // The picker is locked to signalised intersections: the filter is checked and its box hidden
    // so it cannot be cleared.
    dlg.chxOnlySgnl->setChecked(true);
    dlg.chxOnlySgnl->setVisible(false);
    // The cell's current number preselects the intersection in the dialog; only Accepted writes
    // the picked number back into the cell.
    dlg.FTCDV_ID = m->Value(rec, col).toInt();
    if (dlg.exec() == QDialog::Accepted)
        m->EditValue(rec, col, dlg.qryTCDVINT_LCNO().toString().toInt());
}

void TPPCIntForm::gtvGridPPC_PHASEPropertiesButtonClick()
{
    TGridModel *m = GridModel();
    const int rec = gtvGrid->FocusedRecord();
    // The enabled check repeats actPhaseUpdate's rule, so a trigger with no intersection in the
    // focused row does nothing.
    if (!m || rec < 0 || !actPhase->isEnabled())
        return;
    gtvGrid->PostEdit();
    TfrmTCDV_S_Phase dlg(this);
    dlg.setWindowTitle(Tx(QStringLiteral("IDS_PhaseList")));
    dlg.SetTCDV_ID(m->Value(rec, QStringLiteral("INT_LCNO")).toInt());
    // A dialog accepted without a phase selected leaves the cell unchanged.
    if (dlg.exec() == QDialog::Accepted && !dlg.mmPhaseListINT_PHASENO().isNull())
        m->EditValue(rec, m->ColumnIndex(QStringLiteral("PPC_PHASE")), dlg.mmPhaseListINT_PHASENO().toInt());
}

/*
 * Edits how one group joins its neighbours, by one of two methods picked with radio buttons. New
 * edits the group's merge link rows and Simple edits the join variables of the group's operate row
 * as a single row. ShowMergeColumns swaps the visible columns, the column tags and the primary
 * key. Load, Validate, SaveRow and the Add action all branch on MergeType, so the grid and the
 * statements always follow the method shown. A double-click opens the picker of the focused cell.
 */
#include "plans/untSA_E_Merge.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "plans/GroupStore.h"

namespace {

TGridColumn Col(const QString &name, int width)
{
    // A numeric column limited to 0..32767, with a caption key built from its name; SA_LINKINDEX
    // narrows its range to 1..MaxMergeLinks.
    return TGridColumn(name).Key(QStringLiteral("gtvSAMerge%1.Caption").arg(name)).W(width).Range(0, 32767);
}

} // namespace

TfrmSA_E_Merge::TfrmSA_E_Merge(QWidget *owner) : TfrmBaseGrid(owner)
{
    // Up and Down step the box and its name; Enter, the picker and Search load the group.
    SetNumberAppliesOnEnter(true);
    AddSABox(lblSA, edtSA, lblSA_NAME);
    rgpMergeType = new QGroupBox(pnlTop);
    rgpMergeType->setObjectName(QStringLiteral("rgpMergeType"));
    auto *lay = new QHBoxLayout(rgpMergeType);
    lay->setContentsMargins(6, 0, 6, 0);
    rbNew = new QRadioButton(rgpMergeType);
    rbSimple = new QRadioButton(rgpMergeType);
    // New is checked before the toggled handlers are connected, so building the window does not
    // trigger a reload.
    rbNew->setChecked(true);
    lay->addWidget(rbNew);
    lay->addWidget(rbSimple);
    pnlTopLayout->addWidget(rgpMergeType);
    pnlTopLayout->addStretch();

    TGridColumns cols{
        Col("SA_LINKINDEX", 50).Range(1, GroupStore::MaxMergeLinks).Req(),
        Col("SA_LINKSEG", 80).Req(),
        Col("SA_LINKMAININT", 80).Req(),
        Col("SA_LINKSUBINT", 80).Req(),
        Col("SA_LINKOFFSETIN", 80),
        Col("SA_LINKOFFSETAVG", 80),
        Col("SA_LINKOFFSETOUT", 80),
        TGridColumn("SA_LINKMGCOND").Key("gtvSAMergeSA_LINKMGCOND.Caption").W(120),
        Col("SA_LINKMGCYCLE", 70),
        Col("SA_LINKHOLDCYCLE", 70),
        Col("SA_LINKCYCLEGAP", 70),
        TGridColumn("SA_MGAXIS").Key("gtvSAMergeSA_MGAXIS.Caption").W(100),
        TGridColumn("SA_TARGETAXIS").Key("gtvSAMergeSA_TARGETAXIS.Caption").W(100),
    };
    // The join columns sit in the same model as the merge columns; ShowMergeColumns decides which
    // set is visible.
    for (const QString &c : GroupStore::JoinColumns())
        cols << Col(c, 80);
    SetGridColumns(cols, {"SA_LINKINDEX"});
    cxGrid->SetEnterMovesToNextCell(true);
    // The clicked index is ignored: the picker that opens is the one of the focused record and
    // column.
    connect(cxGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        const int col = cxGrid->FocusedColumn();
        if (col >= 0)
            CellButtonClick(cxGrid->FocusedRecord(), GridModel()->Column(col).Name);
    });
    // A switch fires toggled on both buttons, once unchecked and once checked; the guard makes the
    // work run a single time.
    auto changed = [this](bool checked) {
        if (!checked)
            return;
        ShowMergeColumns();
        // The list reloads only when the group in the box exists; otherwise only the columns
        // change.
        if (SaExists(SA_ID())) {
            SetSearched(true);
            actSearch->trigger();
        }
    };
    connect(rbNew, &QRadioButton::toggled, this, changed);
    connect(rbSimple, &QRadioButton::toggled, this, changed);
    InitLanguage();
    ShowMergeColumns();
}

int TfrmSA_E_Merge::MergeType() const
{
    return rbSimple->isChecked() ? 1 : 0;
}

void TfrmSA_E_Merge::SetMergeTypeForTest(int type)
{
    (type == 1 ? rbSimple : rbNew)->setChecked(true);
}

void TfrmSA_E_Merge::ShowMergeColumns()
{
    TGridModel *m = GridModel();
    const bool simple = MergeType() == 1;
    for (const QString &c : GroupStore::MergeColumns())
        m->ColumnRef(m->ColumnIndex(c)).Visible = !simple;
    for (const QString &c : GroupStore::JoinColumns())
        m->ColumnRef(m->ColumnIndex(c)).Visible = simple;
    // The key and required columns belong to the links only.
    for (const char *c : {"SA_LINKINDEX", "SA_LINKSEG", "SA_LINKMAININT", "SA_LINKSUBINT"})
        m->ColumnRef(m->ColumnIndex(QString::fromLatin1(c))).Tag = simple ? 0 : 1;
    // Simple has no primary key column; the key of its single row comes from Load's key function.
    m->SetPrimaryKeys(simple ? QStringList() : QStringList{QStringLiteral("SA_LINKINDEX")});
    cxGrid->ApplyColumns();
    // UpdateActions runs first, and Add is then switched off in Simple; in New it keeps whatever
    // UpdateActions decided.
    UpdateActions();
    actAdd->setEnabled(actAdd->isEnabled() && !simple);
}

void TfrmSA_E_Merge::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    rgpMergeType->setTitle(Tx(QStringLiteral("rgpMergeType.Caption")));
    rbNew->setText(Tx(QStringLiteral("rgpMergeType.Items0")));
    rbSimple->setText(Tx(QStringLiteral("rgpMergeType.Items1")));
    // The top panel is as tall as the captioned radio group needs in either language.
    pnlTop->setFixedHeight(qMax(37, rgpMergeType->sizeHint().height() + 4));
    if (GridModel()) {
        SetColumnItems("SA_LINKMGCOND",
                       {{0, "strMergeCond0"}, {1, "strMergeCond1"}, {2, "strMergeCond2"}, {3, "strMergeCond3"}});
        SetColumnItems("SA_MGAXIS", {{0, "strAxis0"}, {1, "strAxis1"}});
        SetColumnItems("SA_TARGETAXIS", {{0, "strAxis0"}, {1, "strAxis1"}});
        cxGrid->ApplyColumns();
    }
}

void TfrmSA_E_Merge::Load()
{
    TGridModel *m = GridModel();
    QSqlQuery q = NewQuery();
    // In New, each row is keyed by the first two selected columns: SA_NO and the first column of
    // MergeColumns.
    if (MergeType() == 0) {
        q.prepare("SELECT SA_NO, " + GroupStore::MergeColumns().join(", ") +
                  " FROM SCS_M_SAMERGE WHERE SA_NO = :SA_NO ORDER BY SA_LINKINDEX");
        q.bindValue(QStringLiteral(":SA_NO"), SA_ID());
        if (OpenLoadQuery(q))
            m->LoadQuery(q, {}, [](const QSqlQuery &r) { return TRowKey{r.value(0), r.value(1)}; });
    } else {
        q.prepare("SELECT " + GroupStore::JoinColumns().join(", ") + " FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO");
        q.bindValue(QStringLiteral(":SA_NO"), SA_ID());
        // The one row carries the group as its key, so that Delete marks it instead of removing it.
        if (OpenLoadQuery(q))
            m->LoadQuery(q, {}, [this](const QSqlQuery &) { return TRowKey{SA_ID()}; });
    }
}

void TfrmSA_E_Merge::actAddExecute()
{
    if (MergeType() != 0)
        return;
    // With RecordCount equal to MaxMergeLinks, the information box is shown and no row is added.
    if (GridModel()->RecordCount() >= GroupStore::MaxMergeLinks) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_1")), KIT_T(T_DialogCaption), QString(),
                   mkInformation);
        return;
    }
    TfrmBaseGrid::actAddExecute();
}

TRtnBoolStr TfrmSA_E_Merge::Validate(TGridView *TableView, bool DuplicationCheck)
{
    // Simple skips the base checks as well, including the required columns.
    if (MergeType() != 0)
        return TRtnBoolStr(); // the simple row has no checks
    return TfrmBaseGrid::Validate(TableView, DuplicationCheck);
}

void TfrmSA_E_Merge::SaveRow(const TGridRow &row)
{
    // In New, each link row is saved for the group; in Simple, the single row goes to
    // SaveJoinVariables.
    if (MergeType() == 0)
        GroupStore::SaveMergeRow(Controller()->Connection(), SA_ID(), row);
    else
        GroupStore::SaveJoinVariables(Controller()->Connection(), SA_ID(), row);
}

void TfrmSA_E_Merge::CellButtonClick(int rec, const QString &column)
{
    TGridModel *m = GridModel();
    // A record out of range, or no model, does nothing.
    if (!m || rec < 0 || rec >= m->RecordCount())
        return;
    const int col = m->ColumnIndex(column);
    if (column == QLatin1String("SA_LINKSEG")) {
        int sa = 0;
        // A cancelled picker leaves the cell as it is.
        if (PickSA(&sa))
            m->EditValue(rec, col, sa);
    } else if (column == QLatin1String("SA_LINKMAININT") || column == QLatin1String("SA_LINKSUBINT")) {
        TfrmTCDV_S dlg(this);
        dlg.setWindowTitle(KIT_T(T_TcdvSTitle));
        // The intersection picker is fixed to signal-only intersections, and that box is hidden so
        // the operator cannot change it.
        dlg.chxOnlySgnl->setChecked(true);
        dlg.chxOnlySgnl->setVisible(false);
        // The picker opens on the cell's current intersection number.
        dlg.FTCDV_ID = GroupStore::CellInt(m->Value(rec, col));
        if (dlg.exec() == QDialog::Accepted)
            m->EditValue(rec, col, dlg.qryTCDVINT_LCNO().toString().toInt());
    }
}

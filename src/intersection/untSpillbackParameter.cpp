/*
 * Edits the spill-back rows in a grid, either for the intersection in the number box or for every
 * intersection while the "All" box is ticked. The statements, columns, loading, the next free
 * direction and the direction check all come from SpillBack. This class feeds it the filter, seeds
 * new rows and focuses the bad row that Validate reports. Save is rewired to SaveWithoutQuestion,
 * and each row is written by SpillBack::SaveRow.
 */
#include "intersection/untSpillbackParameter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "intersection/SpillBack.h"

TFormSpillbackParameter::TFormSpillbackParameter(QWidget *owner) : TfrmBaseGrid(owner)
{
    // AddTCDVBox adds the intersection label, number box and name label to the top panel before
    // the "All" box, which keeps their order in the layout.
    SetNumberAppliesOnEnter(true);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch();
    SetGridColumns(SpillBack::Columns(), SpillBack::PrimaryKeys);
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    // This window saves without asking.
    disconnect(actSave, &QAction::triggered, this, nullptr);
    connect(actSave, &QAction::triggered, this, [this] { SaveSpillBack(); });
    // Ticking or clearing "All" calls ShowAllToggled with the number box and with whether the
    // current intersection exists.
    connect(cbxAllTCDV, &QCheckBox::toggled, this,
            [this](bool all) { ShowAllToggled(edtTCDV, all, LcExists(TCDV_ID())); });
    InitLanguage();
}

void TFormSpillbackParameter::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    TGridModel *m = GridModel();
    // The direction choices run from 1 to SpillBack::MaxDirection and the ring choices from 1 to
    // 2. Their captions come from the "Dir.n" and "Ring.n" texts, so they are rebuilt on every
    // language change.
    QList<TGridItem> dirs, rings;
    for (int d = 1; d <= SpillBack::MaxDirection; ++d)
        dirs << TGridItem{d, Tx(QStringLiteral("Dir.") + QString::number(d))};
    for (int r = 1; r <= 2; ++r)
        rings << TGridItem{r, Tx(QStringLiteral("Ring.") + QString::number(r))};
    m->ColumnRef(m->ColumnIndex(QStringLiteral("INT_SPILLBACKINDEX"))).Items = dirs;
    m->ColumnRef(m->ColumnIndex(QStringLiteral("MAIN_RING"))).Items = rings;
    // The main and sub ring columns share one list. ApplyColumns then pushes the new items to the
    // grid.
    m->ColumnRef(m->ColumnIndex(QStringLiteral("SUB_RING"))).Items = rings;
    cxGrid->ApplyColumns();
}

void TFormSpillbackParameter::Load()
{
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    q.prepare(SpillBack::SearchSql(all));
    // The intersection number is bound only when the statement is the single-intersection one.
    if (!all)
        q.bindValue(QStringLiteral(":INT_LCNO"), TCDV_ID());
    if (OpenLoadQuery(q))
        SpillBack::LoadRows(*GridModel(), q);
}

void TFormSpillbackParameter::actAddExecute()
{
    TGridModel *m = GridModel();
    if (!m)
        return;
    // The edit in progress is posted before a search may reload the model, and before a row is
    // appended.
    cxGrid->PostEdit();
    if (!Searched())
        actSearch->trigger();
    const int rec = m->AppendRecord();
    // A new row is a row to save, an empty one of "All" too: the save names what
    // it lacks rather than dropping it.
    m->SetState(rec, RowState::Inserted);
    // With the number box enabled, the row gets that intersection and the direction from
    // SpillBack::NewDirection, which receives the record count that already includes the new row.
    // Otherwise the focus goes to the intersection cell to be filled in.
    if (edtTCDV->isEnabled()) {
        // the intersection the grid holds (the box names it again when Insert is pressed)
        m->SetValue(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")), TCDV_ID());
        m->SetValue(rec, m->ColumnIndex(QStringLiteral("INT_SPILLBACKINDEX")),
                    SpillBack::NewDirection(m->RecordCount()));
        cxGrid->FocusRecord(rec, m->ColumnIndex(QStringLiteral("INT_SPILLBACKINDEX")));
    } else {
        cxGrid->FocusRecord(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")));
    }
    cxGrid->setFocus();
    UpdateActions();
}

TRtnBoolStr TFormSpillbackParameter::Validate(TGridView *TableView, bool DuplicationCheck)
{
    TRtnBoolStr r = TfrmBaseGrid::Validate(TableView, DuplicationCheck);
    // The direction check runs only after the base validation has passed and a model exists.
    if (!r.rtn || !TableView || !TableView->GridModel())
        return r;
    const TGridModel &m = *TableView->GridModel();
    const int bad = SpillBack::BadDirection(m);
    // BadDirection gives the index of a row with a bad direction, or a negative number when none.
    // That row is focused on its direction cell before the required-field message is returned.
    if (bad >= 0) {
        TableView->FocusRecord(bad, m.ColumnIndex(QStringLiteral("INT_SPILLBACKINDEX")));
        return {false, KIT_T(T_CheckRequiredField)};
    }
    return r;
}

bool TFormSpillbackParameter::PickTCDV(int *value)
{
    // The picker opens on the focused row's intersection when its cell is not blank, and on the
    // window's intersection otherwise.
    int preset = TCDV_ID();
    const int rec = cxGrid->FocusedRecord();
    if (TGridModel *m = GridModel(); m && rec >= 0) {
        const QString lc = m->Text(rec, m->ColumnIndex(QStringLiteral("INT_LCNO"))).trimmed();
        if (!lc.isEmpty())
            preset = lc.toInt();
    }
    TfrmTCDV_S dlg(this);
    dlg.setWindowTitle(KIT_T(T_TcdvSTitle));
    // The picker's signal-only box is ticked and hidden, so the operator cannot clear it.
    dlg.chxOnlySgnl->setChecked(true);
    dlg.chxOnlySgnl->setVisible(false);
    dlg.FTCDV_ID = preset;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *value = dlg.qryTCDVINT_LCNO().toString().toInt();
    return true;
}

bool TFormSpillbackParameter::SaveSpillBack()
{
    return SaveWithoutQuestion();
}

void TFormSpillbackParameter::SaveRow(const TGridRow &row)
{
    SpillBack::SaveRow(Controller()->Connection(), row);
}

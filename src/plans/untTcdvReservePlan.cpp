#include "plans/untTcdvReservePlan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/LcLookupSql.h"
#include "plans/TodCellEditors.h"

using namespace ReservePlan;

TFormTcdvReservePlan::TFormTcdvReservePlan(QWidget *owner) : TfrmBaseGrid(owner, ReservePlan::TextTable)
{
    setObjectName(QStringLiteral("FormTcdvReservePlan"));
    resize(900, 500);
    SetNumberAppliesOnEnter(true);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch(1);
    connect(cbxAllTCDV, &QCheckBox::clicked, this, [this] { cbxAllTCDVClick(); });

    SetGridColumns(Columns(lct2004), {"INT_LCNO", "INT_FPLANINDEX"});
    Controller()->SetEditValueChanged([this](int rec, int col) {
        TGridModel *m = GridModel();
        if (m->Column(col).Name == QLatin1String("INT_LCNO"))
            FollowLcType(m->Value(rec, col).toInt());
        FEdits.CellEdited(m, rec, col);
    });
    // The lists of every row follow the controller type of the focused row.
    connect(cxGrid, &TGridView::FocusedRecordChanged, this, [this](int rec) {
        if (rec >= 0 && GridModel() && rec < GridModel()->RecordCount())
            FollowLcType(GridModel()->Value(rec, QStringLiteral("INT_LCNO")).toInt());
    });
    // Typed values pass the grid's rules (ranges, the day of the row's own
    // month, the EMAP number); the EMAP cell opens only for control type 4 on a 2010
    // controller, with the numbers 6..10, and shows its value only for type 4.
    GridModel()->CanEdit = [this](int rec, int col) {
        const TGridModel *m = GridModel();
        if (m->Column(col).Name == QLatin1String("INT_CNTLSPCNO"))
            return TReservePlanEdits::EmapEditable(*m, rec, FLCType);
        return true;
    };
    auto *cells = new TRuleCellDelegate(this, cxGrid, this);
    cells->Apply = [this](int rec, int col, const QVariant &value) {
        TGridModel *m = GridModel();
        const TEditResult r = FEdits.Edit(m, rec, col, value);
        if (r.Ok && m->Column(col).Name == QLatin1String("INT_LCNO"))
            FollowLcType(m->Value(rec, col).toInt());
        return TCellRuleResult{r.Ok, r.Message, KIT_T(T_ValidationCaption)};
    };
    cells->MakeEditor = [this](QWidget *parent, int, int col) -> QWidget * {
        if (GridModel()->Column(col).Name != QLatin1String("INT_CNTLSPCNO"))
            return nullptr;
        auto *box = new QComboBox(parent);
        box->installEventFilter(new TNoWheelFilter(box));
        for (const TGridItem &i : GridModel()->Column(col).Items)
            box->addItem(i.Text, i.Value);
        return box;
    };
    cells->Text = [this](int rec, int col, const QVariant &value) -> QString {
        const TGridModel *m = GridModel();
        const TGridColumn &c = m->Column(col);
        if (c.Name == QLatin1String("INT_CNTLSPCNO"))
            return TReservePlanEdits::EmapShown(*m, rec) && !value.isNull() && value.toInt() != 0 ? value.toString()
                                                                                                 : QString();
        if (!c.Items.isEmpty())
            return TGridModel::ItemText(c, value);
        return FormatGridNumber(c.DisplayFormat, value);
    };
    for (const QString &name : DataColumns())
        cxGrid->SetColumnDelegate(GridModel()->ColumnIndex(name), cells);
    // The save asks no question.
    disconnect(actSave, &QAction::triggered, this, nullptr);
    connect(actSave, &QAction::triggered, this, [this] { actSaveNoQuestion(); });
    InitLanguage();
}

void TFormTcdvReservePlan::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    if (TGridModel *m = GridModel()) {
        const TGridColumns cols = Columns(FLCType);
        for (int c = 0; c < cols.size(); ++c)
            m->SetCaption(c, cols.at(c).Caption);
        ApplyLcType(m, FLCType);
    }
}

void TFormTcdvReservePlan::FollowLcType(int lcNo)
{
    const TLcTypeEx type = GetLcTypeEx(lcNo);
    if (type == FLCType)
        return;
    FLCType = type;
    ApplyLcType(GridModel(), type);
}

void TFormTcdvReservePlan::SetTCDV_ID(int Value)
{
    // The base reads the controller type once (a failure is its one box); a load
    // reads it again with the rows and lays the grid out by it.
    TfrmBaseGrid::SetTCDV_ID(Value);
    if (!Searched()) {
        FLCType = TCDV_LC_TYPE();
        if (GridModel())
            ApplyLcType(GridModel(), FLCType);
    }
}

void TFormTcdvReservePlan::cbxAllTCDVClick()
{
    const bool all = cbxAllTCDV->isChecked();
    edtTCDV->setEnabled(!all);
    SetSearched(all || LcExists(edtTCDV->text().trimmed().toInt()));
    if (Searched())
        actSearchExecute();
    else if (GridModel()) {
        GridModel()->Clear();
        SetEdited(false);
    }
    actSearch->setEnabled(Searched());
    actAdd->setEnabled(Searched());
}

void TFormTcdvReservePlan::Load()
{
    const bool all = cbxAllTCDV && cbxAllTCDV->isChecked();
    // The type lists and the rows are read on the same terms: either failing fails the load.
    QSqlError error;
    if (!all)
        FLCType = SelectLcTypeEx(DM->ReadCon(), TCDV_ID(), &error);
    if (error.isValid() || LoadReservePlans(DM->ReadCon(), GridModel(), all, TCDV_ID(), nullptr, &error) < 0) {
        LoadFailed(error);
        return;
    }
    ApplyLcType(GridModel(), FLCType);
}

void TFormTcdvReservePlan::actAddExecute()
{
    TGridModel *m = GridModel();
    if (!m)
        return;
    cxGrid->PostEdit();
    if (!Searched()) {
        SetSearched(true);
        actSearchExecute();
    }
    const TNewRow row = ProposeNewRow(*m, cbxAllTCDV->isChecked(), TCDV_ID());
    if (!row.Ok) {
        ShowMsgDlg(this, KitAppTitle(), row.Message, KIT_T(T_ValidationCaption), QString(), mkWarning);
        return;
    }
    const int rec = AppendProposedRow(m, row);
    // A new row is a row to save, the empty one of "All" too: the save names the
    // required cells it lacks rather than dropping it.
    m->SetState(rec, RowState::Inserted);
    cxGrid->FocusRecord(rec);
    UpdateActions();
}

TRtnBoolStr TFormTcdvReservePlan::Validate(TGridView *TableView, bool)
{
    TRtnBoolStr r;
    if (!TableView || !TableView->GridModel())
        return r;
    // The rows are checked and written by the lists of their controllers' types, read
    // now: a type that was not read is no type to check a value against, and the
    // save stops with the database named as the cause.
    const TGridModel &m = *TableView->GridModel();
    const int lcCol = m.ColumnIndex(QStringLiteral("INT_LCNO"));
    FSaveTypes.clear();
    for (int rec = 0; rec < m.RecordCount() && lcCol >= 0; ++rec) {
        const TRowState st = m.RowStateOf(rec);
        const int lc = m.Value(rec, lcCol).toInt();
        if ((st != TRowState::Inserted && st != TRowState::Modified) || FSaveTypes.contains(lc))
            continue;
        const TLookup<TLcTypeEx> type =
            FEdits.LcTypeOf ? TLookup<TLcTypeEx>::Answered(FEdits.TypeOf(lc)) : LookUpLcTypeEx(lc);
        if (type.Failed()) {
            // The save's own box of a database that did not answer, not a check's.
            r.rtn = false;
            r.said = true;
            if (DM)
                DM->ShowSaveFailure(this, QString(), type.Error, false);
            return r;
        }
        FSaveTypes.insert(lc, type.Value);
    }
    const TCheckResult c = CheckReservePlanRows(*TableView->GridModel(), FEdits.Today().year(),
                                                [this](int lc) { return FSaveTypes.value(lc, lct2004); });
    if (!c.Ok) {
        r.rtn = false;
        r.msg = c.Message;
        TableView->FocusRecord(c.Record, c.Column);
    }
    return r;
}

bool TFormTcdvReservePlan::actSaveNoQuestion()
{
    return SaveWithoutQuestion();
}

void TFormTcdvReservePlan::SaveRow(const TGridRow &row)
{
    SaveReservePlanRow(Controller()->Connection(), row, [this](int lc) { return FSaveTypes.value(lc, lct2004); });
}

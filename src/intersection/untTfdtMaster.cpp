/*
 * Edits the detector channels of one intersection, or of every intersection while cbxAllTCDV is
 * ticked, in a grid whose rules, SQL and saving come from TfdtMaster. TTfdtModel shows the
 * detector type through the type list of each row's controller type, and TTypeDelegate edits it
 * with that same list. Retranslate fills both type lists and the other value lists, so types show
 * their texts only once it has run. Load and actAddExecute write the language-dependent
 * direct/indirect text of each row. Double-clicking an editable cell opens the picker for phase,
 * detector id or installed intersection, and each save raises the detector refresh message.
 */
#include "intersection/untTfdtMaster.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "core/grid/GridResources.h"
#include "core/windows/InAppMessage.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "core/pickers/untTCDV_S_Phase.h"
#include "core/pickers/untTFDT_S.h"
#include "intersection/TfdtMaster.h"

namespace {

// The detector type offers the list of the row's controller type: 2004 (type 1)
// or 2010 (any other value, empty included).
class TTfdtModel : public TGridModel
{
public:
    using TGridModel::TGridModel;
    QList<TGridItem> Types2004, Types2010;

    QList<TGridItem> TypesOf(int rec) const
    {
        return Text(rec, ColumnIndex(QStringLiteral("INT_LCTYPE"))).trimmed() == QLatin1String("1") ? Types2004
                                                                                                   : Types2010;
    }
    QVariant data(const QModelIndex &idx, int role) const override
    {
        // Only the displayed text is swapped. The edit role still gives the stored number, which
        // TTypeDelegate looks up.
        if (role == Qt::DisplayRole && idx.isValid() && Column(idx.column()).Name == QLatin1String("TFDT_TYPE")) {
            // A copy of the column gets this row's list, so the shared column definition stays
            // unchanged.
            TGridColumn c = Column(idx.column());
            c.Items = TypesOf(idx.row());
            return ItemText(c, Value(idx.row(), idx.column()));
        }
        return TGridModel::data(idx, role);
    }
};

class TTypeDelegate : public QStyledItemDelegate
{
public:
    TTypeDelegate(TTfdtModel *model, QObject *parent) : QStyledItemDelegate(parent), FModel(model) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        // The list is taken from the row's record in the source model, so proxies in front of the
        // grid do not mix up rows.
        for (const TGridItem &i : FModel->TypesOf(RecordOf(index)))
            box->addItem(i.Text, i.Value);
        box->installEventFilter(new TNoWheelFilter(box));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // A stored value that is not in the list gives index -1, an empty combo box.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // With nothing chosen, the cell keeps its value.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
    }

private:
    // Walks back through every proxy layer to the source index; for example, row 0 of a sorted
    // view may be source record 5.
    static int RecordOf(const QModelIndex &index)
    {
        QModelIndex i = index;
        while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(i.model()))
            i = proxy->mapToSource(i);
        return i.row();
    }
    TTfdtModel *FModel;
};

} // namespace

TFormTfdtMaster::TFormTfdtMaster(QWidget *owner) : TfrmBaseGrid(owner)
{
    SetNumberAppliesOnEnter(true);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch();

    auto *m = new TTfdtModel(this);
    m->SetColumns(TfdtMaster::Columns());
    m->SetPrimaryKeys(TfdtMaster::PrimaryKeys);
    // CellEditable decides per cell both what may be edited and, through StyleHook, how read-only
    // cells look.
    m->CanEdit = [m](int rec, int col) { return TfdtMaster::CellEditable(*m, rec, col); };
    m->StyleHook = [m](int rec, int col, int role) -> QVariant {
        if (TfdtMaster::CellEditable(*m, rec, col))
            return QVariant();
        // Read-only MAIN_ and SUB_ cells get text in the same grey as the fallback read-only
        // background, so their values do not stand out.
        const QString name = m->Column(col).Name;
        if (role == Qt::ForegroundRole && (name.startsWith(QLatin1String("MAIN_")) || name.startsWith(QLatin1String("SUB_"))))
            return QColor(0xE0, 0xE0, 0xE0); // painted over: nothing shows
        if (role != Qt::BackgroundRole)
            return QVariant();
        // The background comes from the stlReadOnly style when it has a valid one, and otherwise
        // from that same grey.
        const TGridStyle *s = GridResources::Style(QStringLiteral("stlReadOnly"));
        return s && s->Background.isValid() ? QVariant(s->Background) : QVariant(QColor(0xE0, 0xE0, 0xE0));
    };
    // Unchanged rows show an empty indicator; other rows show their state text.
    m->IndicatorText = [m](int rec) {
        const QString s = m->State(rec);
        return s == RowState::Unchanged ? QString() : s;
    };
    cxGrid->SetGridModel(m);
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    // The picker opens for the focused column rather than the clicked index, and CellButtonClick
    // refuses read-only cells itself.
    connect(cxGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        const int col = cxGrid->FocusedColumn();
        if (col >= 0)
            CellButtonClick(cxGrid->FocusedRecord(), GridModel()->Column(col).Name);
    });
    connect(Controller(), &TGridController::Saved, this,
            [] { RaiseInAppMessage(&TInAppMessage::REFRESH_TFDT_MASTER); });
    connect(cbxAllTCDV, &QCheckBox::toggled, this, [this](bool all) { cbxAllTCDVClick(all); });
    InitLanguage();
}

void TFormTfdtMaster::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    auto *m = static_cast<TTfdtModel *>(GridModel());
    // Builds items numbered from..to with texts taken from keys prefix.number. For example,
    // list("Ring", 1, 2) gives values 1 and 2 with the texts of Ring.1 and Ring.2.
    auto list = [this](const QString &prefix, int from, int to) {
        QList<TGridItem> items;
        for (int v = from; v <= to; ++v)
            items << TGridItem{v, Tx(prefix + '.' + QString::number(v))};
        return items;
    };
    m->Types2004 = list(QStringLiteral("Type2004"), 0, 6);
    m->Types2010 = list(QStringLiteral("Type2010"), 0, 7);
    m->ColumnRef(m->ColumnIndex(QStringLiteral("TFDT_USE"))).Items = list(QStringLiteral("Use"), 1, 8);
    m->ColumnRef(m->ColumnIndex(QStringLiteral("TFDT_RING"))).Items = list(QStringLiteral("Ring"), 1, 2);
    m->ColumnRef(m->ColumnIndex(QStringLiteral("TFDT_DIR"))).Items = list(QStringLiteral("Dir"), 1, 8);
    m->ColumnRef(m->ColumnIndex(QStringLiteral("TFDT_IODIR"))).Items = list(QStringLiteral("IoDir"), 0, 1);
    // Both ring columns share one list, keyed MainRing.
    for (const char *ring : {"MAIN_RING", "SUB_RING"})
        m->ColumnRef(m->ColumnIndex(QString::fromLatin1(ring))).Items = list(QStringLiteral("MainRing"), 1, 2);
    cxGrid->ApplyColumns();
    const int typeCol = m->ColumnIndex(QStringLiteral("TFDT_TYPE"));
    // The delegate is installed only once. Later language changes just refill Types2004 and
    // Types2010, which the delegate reads at each edit.
    if (!dynamic_cast<TTypeDelegate *>(cxGrid->itemDelegateForColumn(typeCol)))
        cxGrid->setItemDelegateForColumn(typeCol, new TTypeDelegate(m, cxGrid));
    // The direct/indirect text follows the language.
    const int type = m->ColumnIndex(QStringLiteral("Type"));
    const int no = m->ColumnIndex(QStringLiteral("TFDT_NO"));
    // Type holds language text rather than a stored value, so every row's text is rewritten.
    for (int rec = 0; rec < m->RecordCount(); ++rec)
        m->SetValue(rec, type, Tx(TfdtMaster::IsDirect(m->Value(rec, no)) ? QStringLiteral("IDS_3") : QStringLiteral("IDS_4")));
}

void TFormTfdtMaster::cbxAllTCDVClick(bool all)
{
    ShowAllToggled(edtTCDV, all, LcExists(TCDV_ID()));
}

void TFormTfdtMaster::Load()
{
    TGridModel *m = GridModel();
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    q.prepare(TfdtMaster::SearchSql(all));
    // Without All, only the current intersection is bound to :INT_LCNO.
    if (!all)
        q.bindValue(QStringLiteral(":INT_LCNO"), TCDV_ID());
    if (!OpenLoadQuery(q))
        return;
    TfdtMaster::LoadRows(*m, q);
    // After loading, each row's Type text is derived from its channel number through
    // TfdtMaster::IsDirect.
    const int type = m->ColumnIndex(QStringLiteral("Type"));
    const int no = m->ColumnIndex(QStringLiteral("TFDT_NO"));
    for (int rec = 0; rec < m->RecordCount(); ++rec)
        m->SetValue(rec, type, Tx(TfdtMaster::IsDirect(m->Value(rec, no)) ? QStringLiteral("IDS_3") : QStringLiteral("IDS_4")));
}

void TFormTfdtMaster::actAddExecute()
{
    TGridModel *m = GridModel();
    if (!m)
        return;
    // A pending cell edit is posted first, so the row count and NextChannel see it.
    cxGrid->PostEdit();
    // Adding needs loaded rows, so a form that has not searched yet searches first.
    if (!Searched())
        actSearch->trigger();
    // With All ticked the grid mixes intersections, so no channel is added and an information
    // message shows.
    if (cbxAllTCDV->isChecked()) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_0")), Tx(QStringLiteral("IDS_1")), QString(),
                   mkInformation);
        return;
    }
    if (m->RecordCount() >= TfdtMaster::MaxChannels) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_2")), Tx(QStringLiteral("IDS_1")), QString(),
                   mkInformation);
        return;
    }
    // The channel number is taken before the row is appended, so the new empty row is not part of
    // what NextChannel reads.
    const int channel = TfdtMaster::NextChannel(*m);
    const int rec = m->AppendRecord();
    m->SetState(rec, RowState::Inserted); // a row to save, as the operator left it
    m->SetValue(rec, m->ColumnIndex(QStringLiteral("INT_LCNO")), TCDV_ID());
    m->SetValue(rec, m->ColumnIndex(QStringLiteral("TFDT_NO")), channel);
    // The new row offers the type list of this intersection's controller.
    m->SetValue(rec, m->ColumnIndex(QStringLiteral("INT_LCTYPE")), int(TCDV_LC_TYPE()));
    m->SetValue(rec, m->ColumnIndex(QStringLiteral("Type")),
                Tx(TfdtMaster::IsDirect(channel) ? QStringLiteral("IDS_3") : QStringLiteral("IDS_4")));
    // Focus lands on the type cell, the first value the operator picks.
    cxGrid->FocusRecord(rec, m->ColumnIndex(QStringLiteral("TFDT_TYPE")));
    UpdateActions();
}

TRtnBoolStr TFormTfdtMaster::Validate(TGridView *TableView, bool DuplicationCheck)
{
    // The base checks run first, and only when they pass is the TFDT_ID column checked by
    // Duplicate.
    TRtnBoolStr r = TfrmBaseGrid::Validate(TableView, DuplicationCheck);
    if (!r.rtn || !TableView || !TableView->GridModel())
        return r;
    return Duplicate(TableView, TableView->GridModel()->ColumnIndex(QStringLiteral("TFDT_ID")));
}

void TFormTfdtMaster::SaveRow(const TGridRow &row)
{
    TfdtMaster::SaveRow(Controller()->Connection(), row);
}

void TFormTfdtMaster::CellButtonClick(int rec, const QString &column)
{
    TGridModel *m = GridModel();
    // Records out of range and read-only cells open no picker.
    if (!m || rec < 0 || rec >= m->RecordCount())
        return;
    const int col = m->ColumnIndex(column);
    if (col < 0 || !TfdtMaster::CellEditable(*m, rec, col))
        return;
    if (column == QLatin1String("TFDT_PHASE")) {
        TfrmTCDV_S_Phase dlg(this);
        dlg.setWindowTitle(Tx(QStringLiteral("IDS_126")));
        // The phase picker lists the phases of the row's own intersection. An accepted pick writes
        // its phase number through EditValue.
        dlg.SetTCDV_ID(m->Value(rec, QStringLiteral("INT_LCNO")).toInt());
        if (dlg.exec() == QDialog::Accepted && !dlg.mmPhaseListINT_PHASENO().isNull())
            m->EditValue(rec, col, dlg.mmPhaseListINT_PHASENO().toInt());
    } else if (column == QLatin1String("TFDT_ID")) {
        TfrmTFDT_S dlg(this);
        dlg.setWindowTitle(KIT_T(T_TfdtSTitle));
        // Only an accepted pick that carries an id changes the cell.
        if (dlg.exec() == QDialog::Accepted && !dlg.qryTFDTListTFDT_ID().isNull())
            m->EditValue(rec, col, dlg.qryTFDTListTFDT_ID().toString());
    } else if (column == QLatin1String("TFDT_REAL_LCNO")) {
        TfrmTCDV_S dlg(this);
        dlg.setWindowTitle(KIT_T(T_TcdvSTitle));
        // chxOnlySgnl is ticked and hidden so the operator cannot change it, and FTCDV_ID starts
        // the picker at the cell's current value.
        dlg.chxOnlySgnl->setChecked(true);
        dlg.chxOnlySgnl->setVisible(false);
        dlg.FTCDV_ID = m->Value(rec, col).toInt();
        // An accepted pick writes its INT_LCNO as a number.
        if (dlg.exec() == QDialog::Accepted)
            m->EditValue(rec, col, dlg.qryTCDVINT_LCNO().toString().toInt());
    }
}

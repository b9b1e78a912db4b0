#include "intersection/untTCDV_E_ConflictMap.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "centrelink/ControllerFields.h"
#include "core/grid/GridResources.h"
#include "core/db/untDM.h"

namespace {

// Output cells: editable only where the pair is stored.
class TConflictDelegate : public QStyledItemDelegate
{
public:
    TConflictDelegate(TfrmTCDV_E_ConflictMap *form, QAbstractItemDelegate *inner)
        : QStyledItemDelegate(form), FForm(form), FInner(inner) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int x = index.column() - TfrmTCDV_E_ConflictMap::FirstOutputCol;
        if (!Conflict::Stored(FForm->TCDV_LC_TYPE(), index.row(), x))
            return nullptr;
        return FInner ? FInner->createEditor(parent, option, index) : QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *e, const QModelIndex &i) const override
    {
        FInner ? FInner->setEditorData(e, i) : QStyledItemDelegate::setEditorData(e, i);
    }
    void setModelData(QWidget *e, QAbstractItemModel *m, const QModelIndex &i) const override
    {
        FInner ? FInner->setModelData(e, m, i) : QStyledItemDelegate::setModelData(e, m, i);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = FForm->CellColour(index.row(), index.column());
        option->backgroundBrush = c.isValid() ? QBrush(c) : QBrush();
    }

private:
    TfrmTCDV_E_ConflictMap *FForm;
    QAbstractItemDelegate *FInner;
};

} // namespace

TfrmTCDV_E_ConflictMap::TfrmTCDV_E_ConflictMap(QWidget *owner) : TfrmBaseGrid(owner)
{
    resize(1300, 800);
    AddTCDVBox(lblTCDV, edtTCDV, lblTCDV_NAME);
    cxGrid->setObjectName("gtvGrid");
    // The label columns have no caption (the header shows the bands over them only).
    TGridColumns cols{TGridColumn("MainLabel").Key("gtvGridMainLabel.Caption").W(84).RO(),
                      TGridColumn("SubLabel").Key("gtvGridSubLabel.Caption").W(60).RO(),
                      TGridColumn("LSU_No").Key("gtvGridLSU_No.Caption").W(40).RO()};
    // Nor have the output columns: their bands name them, and a controller with a
    // map gives each its output label; never the column's own name.
    for (int x = 0; x < Conflict::Outputs; ++x)
        cols << TGridColumn(Conflict::CellColumn(x))
                    .Key(QString("gtvGridColumn%1.Caption").arg(x + 1))
                    .W(28)
                    .Range(ControllerField::Conflict.Min, ControllerField::Conflict.Max);
    // The base output of a row, hidden: a row another console touched is named by it.
    cols << TGridColumn(QStringLiteral("INT_YNO")).Hidden().RO();
    // (a pair with no stored row is read as 0, and the save stores the missing ones as 0)
    SetGridColumns(cols, {QStringLiteral("INT_YNO")})->SetZeroReadForNull(true);
    cxGrid->setSortingEnabled(false);
    for (int x = 0; x < Conflict::Outputs; ++x)
        cxGrid->setItemDelegateForColumn(FirstOutputCol + x,
                                         new TConflictDelegate(this, cxGrid->itemDelegateForColumn(FirstOutputCol + x)));
    actAdd->setVisible(false);
    actDel->setVisible(false);
    TGridModel *model = GridModel();
    model->StyleHook = [this, model](int rec, int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return QVariant();
        const QVariant v = model->Value(rec, col);
        const QString style = Conflict::CellStyle(TCDV_LC_TYPE(), rec, col, v.isNull() ? -1 : v.toInt());
        const TGridStyle *s = style.isEmpty() ? nullptr : GridResources::Style(style);
        return s && s->Background.isValid() ? QVariant(s->Background) : QVariant();
    };
    // The highlight of the focused row and column moves with the current cell.
    connect(cxGrid->selectionModel(), &QItemSelectionModel::currentChanged, cxGrid->viewport(),
            [this] { cxGrid->viewport()->update(); });
    InitLanguage();
}

QColor TfrmTCDV_E_ConflictMap::CellColour(int rec, int col) const
{
    TGridModel *m = GridModel();
    if (!m || rec < 0 || rec >= m->RecordCount())
        return QColor();
    const QVariant v = m->Value(rec, col);
    const QString style = Conflict::CellStyle(TCDV_LC_TYPE(), rec, col, v.isNull() ? -1 : v.toInt(),
                                              cxGrid->FocusedRecord(), cxGrid->FocusedColumn());
    if (style == QLatin1String("white"))
        return QColor(Qt::white);
    const TGridStyle *s = style.isEmpty() ? nullptr : GridResources::Style(style);
    return s && s->Background.isValid() ? s->Background : QColor();
}

// Bands: the label columns under "LSU번호", the compared outputs by LSU, each
// output column captioned with its label.
void TfrmTCDV_E_ConflictMap::LayOutBands()
{
    TGridModel *m = GridModel();
    const TLcTypeEx type = TCDV_LC_TYPE();
    QList<TGridBand> bands{{Tx(QStringLiteral("bndLSU.Caption")), {0, 1, 2}}};
    for (int c = 0; c < 3; ++c)
        m->SetCaption(c, QString());
    for (int k = 0; k < 8; ++k) {
        TGridBand band{Tx(QStringLiteral("bndCompare.Caption")) + QLatin1Char('\n') + Conflict::LsuBandCaption(type, k), {}};
        band.Parts = Conflict::LsuBandHalves(type, k);
        for (int x = 4 * k; x < 4 * k + 4; ++x) {
            band.Columns << FirstOutputCol + x;
            m->SetCaption(FirstOutputCol + x, Conflict::HasMap(type) ? Conflict::OutputLabel(type, x) : QString());
        }
        bands << band;
    }
    cxGrid->Header()->SetBands(bands);
    // the base output as the question about rows another console touched names it
    const int base = m->ColumnIndex(QStringLiteral("INT_YNO"));
    QList<TGridItem> outputs;
    for (int y = 0; Conflict::HasMap(type) && y < Conflict::Outputs; ++y)
        outputs << TGridItem{y, Conflict::LsuLabel(type, y) + QLatin1Char(' ') + Conflict::OutputLabel(type, y)};
    m->ColumnRef(base).Items = outputs;
    m->SetCaption(base, Tx(QStringLiteral("IDS_27")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void TfrmTCDV_E_ConflictMap::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    LayOutBands();
}

void TfrmTCDV_E_ConflictMap::Load()
{
    const TLcTypeEx type = TCDV_LC_TYPE();
    LayOutBands();
    if (!Conflict::HasMap(type))
        return;
    Conflict::TMatrix m;
    QSqlError error;
    if (!Conflict::Load(DM->ReadCon(), TCDV_ID(), type, &m, &error, &FStoredPlaces, &FOthers)) {
        LoadFailed(error);
        return;
    }
    // The label is written on two lines where a header holds it; a cell shows it on one.
    const QString baseLabel = Tx(QStringLiteral("IDS_27")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (int y = 0; y < Conflict::Outputs; ++y) {
        QVariantList values{baseLabel, Conflict::LsuLabel(type, y), Conflict::OutputLabel(type, y)};
        for (int x = 0; x < Conflict::Outputs; ++x)
            values << (Conflict::Stored(type, y, x) ? QVariant(m[y][x]) : QVariant());
        values << y;
        GridModel()->AddLoaded(values, TRowKey{y});
    }
    FRead = m;
}

Conflict::TMatrix TfrmTCDV_E_ConflictMap::Matrix() const
{
    Conflict::TMatrix m{};
    TGridModel *g = GridModel();
    for (int y = 0; y < qMin(g->RecordCount(), Conflict::Outputs); ++y)
        for (int x = 0; x < Conflict::Outputs; ++x)
            m[y][x] = g->Value(y, FirstOutputCol + x).toInt() != 0 ? 1 : 0;
    return m;
}

// The pairs of the row the operator changed, each checked against its stored row as
// read; after those of the first changed row the stored matrix is also made whole.
void TfrmTCDV_E_ConflictMap::SaveRow(const TGridRow &row)
{
    const QSqlDatabase db = Controller()->Connection();
    const TDBType dbType = DM ? DM->DBInfo().DBType : dtMariaDB;
    QList<int> now;
    for (int x = 0; x < Conflict::Outputs; ++x)
        now << row[Conflict::CellColumn(x)].toInt();
    Conflict::SaveRow(db, dbType, TCDV_ID(), TCDV_LC_TYPE(), row.KeyValue.Part(0).toInt(), now, FRead,
                      FStoredPlaces);
    TGridModel *g = GridModel();
    int first = -1;
    for (int r = 0; r < g->RecordCount() && first < 0; ++r)
        if (RowState::IsChanged(g->State(r)))
            first = r;
    if (first != row.Record)
        return;
    // the pairs the changed rows write themselves are left to them
    Conflict::TWhole whole{FStoredPlaces, FOthers, {}, Tx(QStringLiteral("strPair")), g, row.Record};
    const Conflict::TMatrix shown = Matrix();
    for (int y = 0; y < Conflict::Outputs; ++y)
        for (int x = 0; x < Conflict::Outputs; ++x)
            whole.Own[y][x] = shown[y][x] != FRead[y][x];
    Conflict::Complete(db, dbType, TCDV_ID(), TCDV_LC_TYPE(), whole);
}

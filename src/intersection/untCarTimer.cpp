/*
 * Builds the countdown-timer grid window: a group box and an all-groups check box on top, and rows
 * that come only from CarTimer's search, so there is no Add. Hooks set each edited record's state,
 * colour each cell by its column's kind and frame it. Loading binds the group unless all is
 * checked. Saving hands each changed row to CarTimer.
 */
#include "intersection/untCarTimer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "core/grid/GridResources.h"
#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "intersection/CarTimer.h"

TfrmCarTimer::TfrmCarTimer(QWidget *owner) : TfrmBaseGrid(owner)
{
    AddSABox(lblSA, edtSA, lblSA_NAME);
    cbxAllTCDV = new QCheckBox(pnlTop);
    cbxAllTCDV->setObjectName(QStringLiteral("cbxAllTCDV"));
    pnlTopLayout->addWidget(cbxAllTCDV);
    pnlTopLayout->addStretch();
    actAdd->setVisible(false); // rows come from the intersection list
    btnAdd->hide();

    TGridModel *m = SetGridColumns(CarTimer::Columns(), {QStringLiteral("INT_LCNO")});
    // The state rule of this grid: a record without a stored row is always inserted.
    const int db = m->ColumnIndex(QStringLiteral("DB"));
    // The DB column's index is found once. After each edit, the state is recomputed from the
    // current state and from whether DB holds 1.
    m->EditHook = [m, db](int rec, int) {
        m->SetState(rec, CarTimer::StateAfterEdit(m->State(rec), m->Value(rec, db).toInt() == 1));
    };
    // Direction and item cells filled, every cell framed by its place (CarTimer::CellPaint).
    m->StyleHook = [m](int, int col, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        const CarTimer::TCellFill fill =
            CarTimer::CellPaint(CarTimer::CellKind(m->Column(col).Name), 0, 1).Fill;
        const TGridStyle *style = fill == CarTimer::TCellFill::Selection ? GridResources::Style(QStringLiteral("stlSelection"))
                                : fill == CarTimer::TCellFill::Label     ? GridResources::Style(QStringLiteral("stlLabel"))
                                                                         : nullptr;
        // A missing style, or one without a valid background, leaves the cell's default.
        return style && style->Background.isValid() ? QVariant(style->Background) : QVariant();
    };
    cxGrid->CellOverlay = [this](QPainter *p, const QRect &r, int, int col, int line, int) {
        const TGridLineLayout &layout = cxGrid->LineLayout();
        // A negative column counts as Other, with the caller's line and a height of one line. A
        // real column takes its line and line count from the grid's line layout, which decides
        // which edges are framed and how thick they are.
        const CarTimer::TCellPaint paint = CarTimer::CellPaint(
            col >= 0 ? CarTimer::CellKind(GridModel()->Column(col).Name) : CarTimer::TCellKind::Other,
            col >= 0 ? layout.LineOf(col) : line, col >= 0 ? layout.LinesOf(col) : 1);
        const QColor frame(3, 111, 155);
        // The pen is saved and restored so the frame lines leave the rest of the grid's painting
        // unchanged.
        p->save();
        auto edge = [&](int width, QLine l) {
            p->setPen(QPen(frame, width));
            p->drawLine(l);
        };
        if (paint.Left)
            edge(1, QLine(r.topLeft(), r.bottomLeft()));
        if (paint.Right)
            edge(1, QLine(r.topRight(), r.bottomRight()));
        if (paint.Top)
            edge(paint.TopWidth, QLine(r.topLeft(), r.topRight()));
        if (paint.Bottom)
            edge(paint.BottomWidth, QLine(r.bottomLeft(), r.bottomRight()));
        p->restore();
    };
    cxGrid->verticalHeader()->setDefaultSectionSize(18);
    cxGrid->SetEnterMovesToNextCell(true);
    cxGrid->SetFitColumns(true);
    connect(cbxAllTCDV, &QCheckBox::toggled, this,
            [this](bool all) { ShowAllToggled(edtSA, all, SaExists(SA_ID())); });
    InitLanguage();
}

void TfrmCarTimer::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    lblSA->setText(Tx(QStringLiteral("lblSA.Caption")));
    cbxAllTCDV->setText(Tx(QStringLiteral("cbxAllTCDV.Caption")));
    TGridModel *m = GridModel();
    for (int half = 1; half <= 2; ++half)
        m->ColumnRef(m->ColumnIndex(CarTimer::DirCell(half))).Band = Tx(QStringLiteral("Band.DIR"));
    for (int line = 1; line <= 8; ++line)
        m->ColumnRef(m->ColumnIndex(CarTimer::ItemCell(line))).Band = Tx(QStringLiteral("Band.ITEM"));
    for (const QString &d : CarTimer::Displays())
        for (int line = 1; line <= 8; ++line)
            m->ColumnRef(m->ColumnIndex(CarTimer::CellName(d, line))).Band = Tx(QStringLiteral("Band.") + d);
    cxGrid->ApplyColumns();
    cxGrid->Retranslate(TextTable());
}

void TfrmCarTimer::Load()
{
    const bool all = cbxAllTCDV->isChecked();
    QSqlQuery q = NewQuery();
    q.prepare(CarTimer::SearchSql(all));
    // Without all groups, the search is limited to the group in the box. Rows load only when the
    // query opened.
    if (!all)
        q.bindValue(QStringLiteral(":INT_SANO"), SA_ID());
    if (OpenLoadQuery(q))
        CarTimer::LoadRows(*GridModel(), q);
}

void TfrmCarTimer::SaveRow(const TGridRow &row)
{
    // Without a data module, the statements are built for MariaDB.
    CarTimer::SaveRow(Controller()->Connection(), DM ? DM->DBInfo().DBType : dtMariaDB, row);
}

/*
 * Shows the phases of one intersection for one plan class. SetPLAN_CLSS reads SCS_M_INTPHASE for
 * FTCDV_ID and that class into the grid model, and a proxy row filter hides rows whose ring
 * differs from FINT_RING. The plan-class combo is filled from the intersection's type on first
 * show, and its index i stands for class i + 1. SetTCDV_ID must be called before exec(), because
 * the combo and the list are built only at first show.
 */
#include "core/pickers/untTCDV_S_Phase.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"

int MvmtPictureIndex(int n)
{
    // Example: 20 gives 3, 9 gives 1 and -1 gives 9; adding 9 before the second modulo keeps
    // negative numbers in the range 1 to 9.
    if ((n >= 1 && n <= 8) || n == 17 || n == 18)
        return n;
    return ((n % 9) + 9) % 9 + 1;
}

TfrmTCDV_S_Phase::TfrmTCDV_S_Phase(QWidget *owner) : TfrmPickerBase(owner)
{
    resize(520, 420);
    lblTCDV = new QLabel(pnlTop);
    lblTCDV->setObjectName("lblTCDV");
    lblTCDVName = new QLabel(pnlTop);
    lblTCDVName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDVName->setObjectName("lblTCDVName");
    cbxPlanClss = new QComboBox(pnlTop);
    cbxPlanClss->setObjectName("cbxPlanClss");
    pnlTopLayout->addWidget(lblTCDV);
    pnlTopLayout->addWidget(lblTCDVName, 1);
    pnlTopLayout->addWidget(cbxPlanClss);
    btnExport->setVisible(false);

    SetColumns({
        TGridColumn("INT_LCNO").Hidden(),
        TGridColumn("INT_PLANCLSS").Hidden(),
        TGridColumn("INT_PHASENO", QString::fromUtf8("현시")).Key("gtvPhaseINT_PHASENO.Caption").W(60),
        TGridColumn("INT_RING", QString::fromUtf8("링")).Key("gtvPhaseINT_RING.Caption").W(60),
        TGridColumn("INT_FLOWNUMBER", QString::fromUtf8("이동류번호")).Key("gtvPhaseINT_FLOWNUMBER.Caption").W(80),
        TGridColumn("MOVE_FLOW", QString::fromUtf8("이동류")).Key("gtvPhaseMOVE_FLOW.Caption").W(70)
            .Ed("cxEditRepositoryImageComboBoxMvmt"),
        TGridColumn("INT_ACTCONTROL", QString::fromUtf8("감응여부")).Key("gtvPhaseINT_ACTCONTROL.Caption").W(70),
        TGridColumn("INT_DUALFLAG", QString::fromUtf8("듀얼링여부")).Key("gtvPhaseINT_DUALFLAG.Caption").W(70),
    });
    // activated fires only on the operator's choice, so the setCurrentIndex calls in
    // FillPlanClasses and Retranslate do not reload the list.
    connect(cbxPlanClss, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetPLAN_CLSS(index + 1); });
    Grid()->Proxy()->SetRowFilter([this](int rec) {
        // A ring of 0 or below passes every row; otherwise only rows whose INT_RING equals it
        // pass, e.g. ring 2 keeps rows with INT_RING 2.
        return FINT_RING <= 0 || Model()->Value(rec, Model()->ColumnIndex("INT_RING")).toInt() == FINT_RING;
    });
    InitLanguage();
    UpdateSelect();
}

void TfrmTCDV_S_Phase::SetTCDV_ID(int value)
{
    FTCDV_ID = value;
    // Only stores the number and shows the name; the list and plan classes are not reloaded here.
    lblTCDVName->setText(GetLcName(value));
}

void TfrmTCDV_S_Phase::SetINT_RING(int value)
{
    FINT_RING = value;
    // Reapplies the filter to the rows already loaded, without a new query; Select then follows
    // the new visible count.
    Grid()->Proxy()->invalidate();
    UpdateSelect();
}

void TfrmTCDV_S_Phase::SetPLAN_CLSS(int value)
{
    FPLAN_CLSS = value;
    Model()->BeginUpdate();
    Model()->Clear();
    if (DM) {
        QSqlQuery q(DM->ReadCon());
        q.setForwardOnly(true);
        // The action and dual flags come back as '-' for 0 and as a circle for any other value;
        // rows are ordered by phase, then ring.
        q.prepare(QStringLiteral(
            "SELECT INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER, "
            "CASE INT_ACTCONTROL WHEN 0 THEN '-' ELSE '\u25CB' END AS INT_ACTCONTROL, "
            "CASE INT_DUALFLAG WHEN 0 THEN '-' ELSE '\u25CB' END AS INT_DUALFLAG "
            "FROM SCS_M_INTPHASE WHERE INT_LCNO = :INT_LCNO AND INT_PLANCLSS = :INT_PLANCLSS "
            "ORDER BY INT_PHASENO, INT_RING"));
        q.bindValue(":INT_LCNO", FTCDV_ID);
        q.bindValue(":INT_PLANCLSS", FPLAN_CLSS);
        if (DM->QueryOpen(q, this)) {
            // The row the query stands on after QueryOpen is read before next(), so the loop
            // relies on it being the first record when QueryOpen returns true.
            do {
                const int flow = q.value(4).toInt();
                // Values follow the column order set in the constructor; MOVE_FLOW is derived from
                // the flow number, e.g. flow 20 shows picture 3.
                Model()->AddLoaded({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                    q.value(3).toInt(), flow, MvmtPictureIndex(flow),
                                    q.value(5).toString(), q.value(6).toString()});
            } while (q.next());
        }
    }
    Model()->EndUpdate();
    // DisplayCount counts rows after the ring filter, so focus goes to the first visible row.
    if (Grid()->DisplayCount() > 0)
        Grid()->FocusDisplayRow(0);
    UpdateSelect();
}

void TfrmTCDV_S_Phase::UpdateSelect()
{
    // Select is enabled only when a row is visible under the ring filter.
    actSelect->setEnabled(Grid()->DisplayCount() > 0);
}

void TfrmTCDV_S_Phase::FillPlanClasses()
{
    cbxPlanClss->clear();
    const TLcTypeEx type = GetLcTypeEx(FTCDV_ID);
    if (type == lct2004) {
        cbxPlanClss->addItems({Tx("IDS_GMAP"), Tx("IDS_EMAP")});
    } else if (type == lct2010_3L || type == lct2010_4L) {
        cbxPlanClss->addItem(Tx("IDS_GMAP"));
        // For the two 2010 types this makes seven entries, classes 1 to 7: one entry, five
        // numbered 1 to 5, then one more.
        for (int i = 1; i <= 5; ++i)
            cbxPlanClss->addItem(Tx("IDS_EMAPn").arg(i));
        cbxPlanClss->addItem(Tx("IDS_PED"));
    }
    // Types other than these three leave the combo empty, so its index stays -1.
    cbxPlanClss->setCurrentIndex(0);
}

void TfrmTCDV_S_Phase::showEvent(QShowEvent *e)
{
    TfrmPickerBase::showEvent(e);
    // Runs once; later shows keep the chosen class and its list.
    if (!FShown) {
        FShown = true;
        FillPlanClasses();
        SetPLAN_CLSS(1);
        Grid()->setFocus();
    }
}

void TfrmTCDV_S_Phase::Retranslate()
{
    TfrmPickerBase::Retranslate();
    // Skipped until the columns exist.
    if (!Model() || Model()->ColumnCount() == 0)
        return;
    Model()->ColumnRef(Model()->ColumnIndex("INT_RING")).Items = {{1, Tx("IDS_ARing")}, {2, Tx("IDS_BRing")}};
    if (FShown) {
        const int i = cbxPlanClss->currentIndex();
        FillPlanClasses();
        // FillPlanClasses resets the index to 0, so the operator's class is restored here; the
        // list is not reloaded.
        cbxPlanClss->setCurrentIndex(i);
    }
    // Repaints so ring cells show the new labels.
    Grid()->viewport()->update();
}

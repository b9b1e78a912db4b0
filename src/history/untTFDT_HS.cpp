#include "history/untTFDT_HS.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/GridModel.h"
#include "core/GridView.h"
#include "core/LookupUnit.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "history/DetectorListView.h"

QPointer<TfrmTFDT_HS> frmTFDT_HS;

TfrmTFDT_HS::TfrmTFDT_HS(QWidget *owner) : THistoryWindow(owner, QStringLiteral("TfrmTFDT_HS"))
{
    setObjectName(QStringLiteral("frmTFDT_HS"));
    frmTFDT_HS = this;
    using K = THistoryNumberKind;
    // One kind of search: an intersection and the period; no search-type box.
    FPanel->SetSearchTypes({{QString(), K::Intersection}});
    FPanel->cbxSearchType->hide();

    // The detector list above the result, its three selection buttons beside it.
    auto *listBox = new QVBoxLayout;
    lblTFDT = new QLabel(this);
    lblTFDT->setObjectName(QStringLiteral("lblTFDT"));
    qryTFDT = new TGridModel(this);
    gtvTFDT = NewDetectorListView(this, qryTFDT);
    gtvTFDT->setMinimumHeight(22 * 6 + 40);
    gtvTFDT->setMinimumWidth(gtvTFDT->DeclaredWidth() + 40);
    listBox->addWidget(lblTFDT);
    listBox->addWidget(gtvTFDT, 1);
    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const char *action, const char *name, QAction **a) {
        *a = new QAction(this);
        (*a)->setObjectName(QString::fromLatin1(action));
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(*a);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
        return b;
    };
    btnReverse = button("actReverse", "btnReverse", &actReverse);
    btnSelAll = button("actSelAll", "btnSelAll", &actSelAll);
    btnSelNone = button("actSelNone", "btnSelNone", &actSelNone);
    buttons->addStretch();
    FPanel->ExtraLayout->addLayout(listBox, 1);
    FPanel->ExtraLayout->addLayout(buttons);
    connect(actReverse, &QAction::triggered, this, [this] { Select(TDetectorSelect::Reverse); });
    connect(actSelAll, &QAction::triggered, this, [this] { Select(TDetectorSelect::All); });
    connect(actSelNone, &QAction::triggered, this, [this] { Select(TDetectorSelect::None); });

    // Every change of the number lists that intersection's detectors again.
    connect(FPanel->edtSrchValue, &QLineEdit::textChanged, this, &TfrmTFDT_HS::LoadDetectors);
    InstallIdEditKeys(FPanel->edtSrchValue, IdEditKindLc, FPanel->lblSearchName, nullptr,
                      [this](int n) { SetTCDV_ID(n); }, {}, true);

    // The search checks the ticked detectors before the number.
    actSearch->disconnect(this);
    connect(actSearch, &QAction::triggered, this, &TfrmTFDT_HS::SearchDetectors);
    FPanel->Composer = [this](THistorySearch *s) {
        TDetectorHistoryQuery q;
        q.TCDV_ID = FPanel->EditNumber();
        q.Channels = TickedDetectors(*qryTFDT);
        q.From = FPanel->FromText();
        q.To = FPanel->ToText();
        *s = DetectorHistorySearch(DM->DBInfo().DBType, StatusTexts(), q);
        return true;
    };
    Retranslate();
    SelectUpdate();
    resize(1400, 800);
}

TfrmTFDT_HS::~TfrmTFDT_HS()
{
    if (frmTFDT_HS == this)
        frmTFDT_HS = nullptr;
}

void TfrmTFDT_HS::Retranslate()
{
    THistoryWindow::Retranslate();
    lblTFDT->setText(Tx(QStringLiteral("lblTFDT.Caption")));
    actReverse->setText(Tx(QStringLiteral("actReverse.Caption")));
    actSelAll->setText(Tx(QStringLiteral("actSelAll.Caption")));
    actSelNone->setText(Tx(QStringLiteral("actSelNone.Caption")));
    gtvTFDT->Retranslate(QStringLiteral("TfrmTFDT_HS"));
    const QStringList measures = DetectorMeasureNames();
    QList<THistoryColumn> cols;
    for (const QString &n : DetectorHistoryColumnNames()) {
        THistoryColumn c;
        c.Name = n;
        c.Visible = n != QStringLiteral("KEYVALUE");
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvList") + n + QStringLiteral(".Caption")) : QString();
        c.Width = n == QStringLiteral("TFDT_CREDATE") || n == QStringLiteral("INT_NAME") ? 140 : 80;
        if (measures.contains(n))
            c.Align = Qt::AlignRight | Qt::AlignVCenter;
        if (n == QStringLiteral("TFDT_DOCSTATUS"))
            c.Editor = QStringLiteral("erTFDTCongestion");
        cols << c;
    }
    FPanel->SetColumns(cols);
    FPanel->SetFilterExpressions(DetectorHistoryFilterExpressions(DM->DBInfo().DBType, StatusTexts()));
}

TDetectorCodeTexts TfrmTFDT_HS::ListTexts() const
{
    TDetectorCodeTexts t;
    t.Type2004 = Tx(QStringLiteral("IDS_21")) + Tx(QStringLiteral("IDS_22")) + Tx(QStringLiteral("IDS_23"));
    t.Type2010 = Tx(QStringLiteral("IDS_21")) + Tx(QStringLiteral("IDS_26")) + Tx(QStringLiteral("IDS_23"));
    t.Dir = Tx(QStringLiteral("IDS_31")) + Tx(QStringLiteral("IDS_32"));
    t.Use = Tx(QStringLiteral("IDS_33")) + Tx(QStringLiteral("IDS_34"));
    t.IoDir = Tx(QStringLiteral("IDS_37"));
    return t;
}

QStringList TfrmTFDT_HS::StatusTexts() const
{
    QStringList s;
    for (int k = 57; k <= 63; ++k)
        s << Tx(QStringLiteral("IDS_%1").arg(k));
    return s;
}

QString TfrmTFDT_HS::ExportName() const
{
    return ExportNameCaptionValueDate(windowTitle(), FPanel->edtSrchValue->text(), QDate::currentDate());
}

void TfrmTFDT_HS::SetTCDV_ID(int id)
{
    FPanel->SetNumber(id, THistoryNumberKind::Intersection);
    LoadDetectors();
}

void TfrmTFDT_HS::LoadDetectors()
{
    LoadDetectorList(this, qryTFDT, ListTexts(), FPanel->EditNumber());
    SelectUpdate();
}

void TfrmTFDT_HS::Select(TDetectorSelect how)
{
    const int focused = gtvTFDT->FocusedRecord();
    SelectDetectors(qryTFDT, how);
    if (focused >= 0)
        gtvTFDT->FocusRecord(focused);
}

void TfrmTFDT_HS::SelectUpdate()
{
    const bool rows = qryTFDT->RecordCount() > 0;
    actReverse->setEnabled(rows);
    actSelAll->setEnabled(rows);
    actSelNone->setEnabled(rows);
}

bool TfrmTFDT_HS::SearchDetectors()
{
    if (FPanel->PeriodValid && !FPanel->PeriodValid()) {
        ShowMsgDlg(this, DM->G_APP_TITLE, DM->T_SearchPeriodMsg, DM->T_SearchPeriodCaption, QString(), mkInformation);
        return false;
    }
    if (TickedDetectors(*qryTFDT).isEmpty()) {
        ShowMsgDlg(this, DM->G_APP_TITLE, DM->T_SelectDetMsg, DM->T_SelectDetCaption, QString(), mkInformation);
        gtvTFDT->setFocus();
        return false;
    }
    const bool found = FPanel->Search();
    UpdateActions();
    return found;
}

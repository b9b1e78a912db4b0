#include "history/untTFDT_HS_Stt.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/GridModel.h"
#include "core/GridView.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "history/DetectorListView.h"

QPointer<TfrmTFDT_HS_Stt> frmTFDT_HS_Stt;

namespace {

TStatsWindowDef DetectorStatsDefinition()
{
    TStatsWindowDef d;
    d.Table = QStringLiteral("TfrmTFDT_HS_Stt");
    d.Detector = true;
    d.PickersFollow = false;
    d.SttCaptionKeys = {QStringLiteral("IDS_67"), QStringLiteral("IDS_70"), QStringLiteral("IDS_73"),
                        QStringLiteral("IDS_76")};
    const QStringList texts{"TFDT_SMT", "TFDT_SFR", "TFDT_SPD", "TFDT_DS"};
    for (const QString &n : TfdtStatsFieldNames()) {
        TGridColumn c(n);
        c.RO().W(n == QStringLiteral("INT_NAME") ? 140 : 90);
        if (n != QStringLiteral("STT_DATE") && n != QStringLiteral("TFDT_CREDATE") && !n.endsWith(QStringLiteral("_CHT")))
            c.Key(QStringLiteral("gtvList") + n + QStringLiteral(".Caption"));
        if (n == QStringLiteral("TFDT_CREDATE") || n.endsWith(QStringLiteral("_CHT")))
            c.Hidden();
        else if (texts.contains(n))
            c.Right();
        else if (n == QStringLiteral("TFDT_OCC") || n == QStringLiteral("TFDT_NOCC"))
            c.Fmt(QStringLiteral("###,###.##")).Right();
        else if (n == QStringLiteral("TFDT_VOL"))
            c.Fmt(QStringLiteral("###,###.")).Right();
        d.Columns << c;
    }
    const QList<QPair<QString, QRgb>> series{{"TFDT_SMT_CHT", 0xFF0000}, {"TFDT_SFR_CHT", 0x00FF00},
                                             {"TFDT_OCC", 0x0000FF},     {"TFDT_NOCC", 0xFF00FF},
                                             {"TFDT_VOL", 0x00FFFF},     {"TFDT_SPD_CHT", 0xFF8040},
                                             {"TFDT_DS_CHT", 0x008080}};
    for (int k = 0; k < series.size(); ++k)
        d.Series << TStatsSeriesDef{series.at(k).first, QStringLiteral("lblLegend%1.Caption").arg(k + 1),
                                    QColor(series.at(k).second), k == 1 ? TChartMark::Rectangle : TChartMark::Circle};
    d.TempName = QStringLiteral("temp_tfdt_hs_stt");
    return d;
}

} // namespace

TfrmTFDT_HS_Stt::TfrmTFDT_HS_Stt(QWidget *owner) : TStatsWindow(owner, DetectorStatsDefinition())
{
    setObjectName(QStringLiteral("frmTFDT_HS_Stt"));
    frmTFDT_HS_Stt = this;
    // The detector list in place of a direction filter, its buttons beside it.
    auto *listBox = new QVBoxLayout;
    lblTFDT = new QLabel(this);
    lblTFDT->setObjectName(QStringLiteral("RzLabel4"));
    qryTFDT = new TGridModel(this);
    gtvTFDT = NewDetectorListView(this, qryTFDT);
    gtvTFDT->setMinimumHeight(22 * 5 + 40);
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
    ExtraLayout->addLayout(listBox, 1);
    ExtraLayout->addLayout(buttons);
    ExtraLayout->addStretch();
    connect(actReverse, &QAction::triggered, this, [this] { Select(TDetectorSelect::Reverse); });
    connect(actSelAll, &QAction::triggered, this, [this] { Select(TDetectorSelect::All); });
    connect(actSelNone, &QAction::triggered, this, [this] { Select(TDetectorSelect::None); });
    Retranslate();
    DrawChart();
    SelectUpdate();
}

TfrmTFDT_HS_Stt::~TfrmTFDT_HS_Stt()
{
    if (frmTFDT_HS_Stt == this)
        frmTFDT_HS_Stt = nullptr;
}

void TfrmTFDT_HS_Stt::Retranslate()
{
    TStatsWindow::Retranslate();
    lblTFDT->setText(Tx(QStringLiteral("RzLabel4.Caption")));
    actReverse->setText(Tx(QStringLiteral("actReverse.Caption")));
    actSelAll->setText(Tx(QStringLiteral("actSelAll.Caption")));
    actSelNone->setText(Tx(QStringLiteral("actSelNone.Caption")));
    gtvTFDT->Retranslate(FDef.Table);
}

TDetectorCodeTexts TfrmTFDT_HS_Stt::ListTexts() const
{
    TDetectorCodeTexts t;
    t.Type2004 = Tx(QStringLiteral("IDS_21")) + Tx(QStringLiteral("IDS_22")) + Tx(QStringLiteral("IDS_23"));
    t.Type2010 = Tx(QStringLiteral("IDS_21")) + Tx(QStringLiteral("IDS_26")) + Tx(QStringLiteral("IDS_23"));
    t.Dir = Tx(QStringLiteral("IDS_31")) + Tx(QStringLiteral("IDS_32"));
    t.Use = Tx(QStringLiteral("IDS_33")) + Tx(QStringLiteral("IDS_34"));
    t.IoDir = Tx(QStringLiteral("IDS_37"));
    return t;
}

void TfrmTFDT_HS_Stt::NumberEdited()
{
    LoadDetectorList(this, qryTFDT, ListTexts(), edtSrchValue->text().trimmed().toInt());
    SelectUpdate();
}

void TfrmTFDT_HS_Stt::Select(TDetectorSelect how)
{
    const int focused = gtvTFDT->FocusedRecord();
    SelectDetectors(qryTFDT, how);
    if (focused >= 0)
        gtvTFDT->FocusRecord(focused);
}

void TfrmTFDT_HS_Stt::SelectUpdate()
{
    const bool rows = qryTFDT->RecordCount() > 0;
    actReverse->setEnabled(rows);
    actSelAll->setEnabled(rows);
    actSelNone->setEnabled(rows);
}

bool TfrmTFDT_HS_Stt::CheckSearch()
{
    if (!TickedDetectors(*qryTFDT).isEmpty())
        return true;
    ShowMsgDlg(this, DM->G_APP_TITLE, DM->T_SelectDetMsg, DM->T_SelectDetCaption, QString(), mkInformation);
    gtvTFDT->setFocus();
    return false;
}

TStatsStatement TfrmTFDT_HS_Stt::Statement(const TStatsPeriod &period) const
{
    return TfdtStatsStatement(DM->DBInfo().DBType, period, TickedDetectors(*qryTFDT), FTCDV_ID);
}

void TfrmTFDT_HS_Stt::AfterSearch(int)
{
    // The series take the new rows as they are; Redraw scales them.
    LoadSeries();
}

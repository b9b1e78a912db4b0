/*
 * Describes an intersection statistics window to the shared TStatsWindow and adds the
 * approach-direction boxes. IntersectionStatsDefinition supplies the table name, the period
 * caption keys, the grid columns, eight chart series and a temp name. The base window builds its
 * query through Statement, which reads the ticked boxes and FTCDV_ID, and then reports the row
 * count to AfterSearch.
 */
#include "history/untTCDV_TR_Stt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "core/db/untDM.h"
#include "history/TrafficStatsStatements.h"

namespace {

TStatsWindowDef IntersectionStatsDefinition()
{
    TStatsWindowDef d;
    d.Table = QStringLiteral("TfrmTCDV_TR_Stt");
    d.SttCaptionKeys = {QStringLiteral("IDS_19"), QStringLiteral("IDS_22"), QStringLiteral("IDS_25"),
                        QStringLiteral("IDS_28")};
    const QString measure = QStringLiteral("###,###.##");
    for (const QString &n : IntStatsFieldNames()) {
        TGridColumn c(n);
        // Every column is read-only and 90 wide. STT_DATE and INT_CREDATE get no caption key, and
        // INT_CREDATE is also hidden.
        c.RO().W(90);
        if (n != QStringLiteral("STT_DATE") && n != QStringLiteral("INT_CREDATE"))
            c.Key(QStringLiteral("gtvList") + n + QStringLiteral(".Caption"));
        // The order of this chain matters. INT_VOL is matched before the general INT_ prefix, so
        // volume shows no decimals ("###,###.") while the other INT_ measures show two. INT_LCNO
        // and the two direction columns stay unformatted and left-aligned.
        if (n == QStringLiteral("INT_CREDATE"))
            c.Hidden();
        else if (n == QStringLiteral("INT_VOL"))
            c.Fmt(QStringLiteral("###,###.")).Right();
        else if (n.startsWith(QStringLiteral("INT_")) && n != QStringLiteral("INT_LCNO") && n != QStringLiteral("INT_DIR1")
                 && n != QStringLiteral("INT_DIR2"))
            c.Fmt(measure).Right();
        d.Columns << c;
    }
    // Each series pairs a column with an RGB colour. Legend keys number from 1 in list order, so
    // INT_QL is lblLegend1. Only the second series, INT_SPD, is drawn with rectangles; the rest
    // use circles.
    const QList<QPair<QString, QRgb>> series{{"INT_QL", 0xFF0000},  {"INT_SPD", 0x00FF00}, {"INT_MOVELENGTH", 0x0000FF},
                                             {"INT_OCC", 0xFF00FF}, {"INT_NOCC", 0x00FFFF}, {"INT_SMT", 0xFF8040},
                                             {"INT_VOL", 0x008080}, {"INT_DS", 0x0080FF}};
    for (int k = 0; k < series.size(); ++k)
        d.Series << TStatsSeriesDef{series.at(k).first, QStringLiteral("lblLegend%1.Caption").arg(k + 1),
                                    QColor(series.at(k).second), k == 1 ? TChartMark::Rectangle : TChartMark::Circle};
    d.TempName = QStringLiteral("temp_tcdv_tr_stt");
    return d;
}

} // namespace

TfrmTCDV_TR_Stt::TfrmTCDV_TR_Stt(QWidget *owner) : TStatsWindow(owner, IntersectionStatsDefinition())
{
    setObjectName(QStringLiteral("frmTCDV_TR_Stt"));
    lblDirection = new QLabel(this);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    grpUseKind = new QGroupBox(this);
    grpUseKind->setObjectName(QStringLiteral("grpUseKind"));
    auto *row = new QHBoxLayout(grpUseKind);
    row->setContentsMargins(6, 2, 6, 2);
    // k runs 1..8, but object names and texts number from 0, so box k is named grpUseKind(k-1).
    // Boxes 1 to 4 start ticked.
    for (int k = 1; k <= 8; ++k) {
        auto *b = new QCheckBox(grpUseKind);
        b->setObjectName(QStringLiteral("grpUseKind%1").arg(k - 1));
        b->setChecked(k <= 4);
        row->addWidget(b);
        chkUseKind << b;
    }
    ExtraLayout->addWidget(lblDirection);
    ExtraLayout->addWidget(grpUseKind);
    ExtraLayout->addStretch();
    Retranslate();
    // Drawn once at construction, so the chart exists before any search.
    DrawChart();
}

void TfrmTCDV_TR_Stt::Retranslate()
{
    TStatsWindow::Retranslate();
    lblDirection->setText(Tx(QStringLiteral("lblDirection.Caption")));
    for (int k = 0; k < chkUseKind.size(); ++k)
        chkUseKind.at(k)->setText(Tx(QStringLiteral("grpUseKind.Items%1").arg(k)));
}

TStatsStatement TfrmTCDV_TR_Stt::Statement(const TStatsPeriod &period) const
{
    QList<bool> directions;
    for (QCheckBox *b : chkUseKind)
        directions << b->isChecked();
    // The three texts are joined into a single string before they are passed on.
    return IntStatsStatement(DM->DBInfo().DBType,
                             Tx(QStringLiteral("IDS_34")) + Tx(QStringLiteral("IDS_35")) + Tx(QStringLiteral("IDS_36")),
                             period, directions, FTCDV_ID);
}

void TfrmTCDV_TR_Stt::AfterSearch(int rows)
{
    // A search with rows redraws the chart; an empty one calls LoadSeries instead.
    if (rows > 0)
        DrawChart();
    else
        LoadSeries();
}

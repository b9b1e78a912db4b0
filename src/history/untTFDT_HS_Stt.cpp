/*
 * Sets up the shared statistics window for per-detector traffic statistics.
 * DetectorStatsDefinition builds the text table, grid columns, chart series and temporary table
 * name, and the base window is constructed with them. The constructor puts a detector list beside
 * the period controls. CheckSearch demands at least one ticked detector, Statement builds the
 * query from the ticked detectors and FTCDV_ID, and AfterSearch rounds the text measures before
 * the chart is drawn or its series reloaded. NumberEdited pairs the detector-list read for an
 * entered number with a callback that shows the rows it filled.
 */
#include "history/untTFDT_HS_Stt.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/DetectorListView.h"
#include "history/TrafficStatsStatements.h"
#include "core/texts/KitTexts.h"

namespace {

const QString kMeasureFormat = QStringLiteral("###,###.##");
constexpr int kMeasureDecimals = 2; // the decimals of kMeasureFormat

TStatsWindowDef DetectorStatsDefinition()
{
    TStatsWindowDef d;
    d.Table = QStringLiteral("TfrmTFDT_HS_Stt");
    d.Detector = true;
    d.PickersFollow = false;
    d.SttCaptionKeys = {QStringLiteral("IDS_67"), QStringLiteral("IDS_70"), QStringLiteral("IDS_73"),
                        QStringLiteral("IDS_76")};
    // The text measures are rounded to the decimals of the other measures (see
    // AfterSearch) and shown with their format; "-" stays a text.
    const QStringList texts = TfdtTextMeasureNames();
    // Every column is read-only, and INT_NAME is 140 wide while the rest are 90. STT_DATE,
    // TFDT_CREDATE and the _CHT columns get no caption key. TFDT_CREDATE and the _CHT columns are
    // hidden, yet the _CHT columns still feed the chart series below. The text measures, TFDT_OCC
    // and TFDT_NOCC get the two-decimal format, and TFDT_VOL gets a whole-number format.
    for (const QString &n : TfdtStatsFieldNames()) {
        TGridColumn c(n);
        c.RO().W(n == QStringLiteral("INT_NAME") ? 140 : 90);
        if (n != QStringLiteral("STT_DATE") && n != QStringLiteral("TFDT_CREDATE") && !n.endsWith(QStringLiteral("_CHT")))
            c.Key(QStringLiteral("gtvList") + n + QStringLiteral(".Caption"));
        if (n == QStringLiteral("TFDT_CREDATE") || n.endsWith(QStringLiteral("_CHT")))
            c.Hidden();
        else if (texts.contains(n) || n == QStringLiteral("TFDT_OCC") || n == QStringLiteral("TFDT_NOCC"))
            c.Fmt(kMeasureFormat).Right();
        else if (n == QStringLiteral("TFDT_VOL"))
            c.Fmt(QStringLiteral("###,###.")).Right();
        d.Columns << c;
    }
    // The seven charted columns, each with its own colour, in legend order.
    const QList<QPair<QString, QRgb>> series{{"TFDT_SMT_CHT", 0xFF0000}, {"TFDT_SFR_CHT", 0x00FF00},
                                             {"TFDT_OCC", 0x0000FF},     {"TFDT_NOCC", 0xFF00FF},
                                             {"TFDT_VOL", 0x00FFFF},     {"TFDT_SPD_CHT", 0xFF8040},
                                             {"TFDT_DS_CHT", 0x008080}};
    // The legend key is numbered from 1, so k = 0 gives "lblLegend1.Caption". Only the second
    // series (TFDT_SFR_CHT) is marked with rectangles; every other series uses circles.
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
    // The detector list in place of a direction filter, its buttons beside it.
    DetectorList = new TDetectorListBox(this);
    DetectorList->lblTFDT->setObjectName(QStringLiteral("RzLabel4"));
    // A list at least 150 pixels high.
    DetectorList->gtvTFDT->setMinimumHeight(22 * 5 + 40);
    ExtraLayout->addWidget(DetectorList, 1);
    ExtraLayout->addStretch();
    Retranslate();
    DrawChart();
}

void TfrmTFDT_HS_Stt::Retranslate()
{
    TStatsWindow::Retranslate();
    // The list's label caption is looked up in this window's text table.
    DetectorList->Retranslate(FDef.Table, QStringLiteral("RzLabel4.Caption"));
}

TDetectorCodeTexts TfrmTFDT_HS_Stt::ListTexts() const
{
    return DetectorListTexts([this](const QString &key) { return Tx(key); });
}

TStatsWindow::TNumberRead TfrmTFDT_HS_Stt::NumberEdited(int lc)
{
    auto rows = std::make_shared<TReportRows>();
    // The rows are held by a shared pointer so that the read work and the later show callback fill
    // and display the same list, which stays alive as long as either holds it.
    return {TDetectorListBox::ReadWork(ListTexts(), lc, rows), [this, rows] { DetectorList->Show(*rows); }};
}

bool TfrmTFDT_HS_Stt::CheckSearch()
{
    if (!DetectorList->Ticked().isEmpty())
        return true;
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectDetMsg), KIT_T(T_SelectDetCaption), QString(), mkInformation);
    // Focus goes to the detector grid so the operator can tick a detector straight away.
    DetectorList->gtvTFDT->setFocus();
    return false;
}

TStatsStatement TfrmTFDT_HS_Stt::Statement(const TStatsPeriod &period) const
{
    return TfdtStatsStatement(DM->DBInfo().DBType, period, DetectorList->Ticked(), FTCDV_ID);
}

void TfrmTFDT_HS_Stt::AfterSearch(int rows)
{
    // Columns missing from the result (index below 0) are skipped. Every record's value in each
    // column present is replaced by its value rounded to kMeasureDecimals.
    for (const QString &name : TfdtTextMeasureNames())
        if (const int col = qryList->ColumnIndex(name); col >= 0)
            for (int rec = 0; rec < qryList->RecordCount(); ++rec)
                qryList->SetValue(rec, col, RoundedMeasure(qryList->Value(rec, col), kMeasureDecimals));
    // As the intersection statistics: a search with rows draws them whole, the axes
    // scaled to them (left unscaled, the chart showed a point or two of the result
    // until Redraw).
    if (rows > 0)
        DrawChart();
    else
        LoadSeries();
}

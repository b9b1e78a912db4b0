/*
 * A statistics window for one intersection or detector: the operator picks a period kind and its
 * day, year or month, types or picks a number, and the search fills a read-only grid and a chart
 * tab from one statement. The constructor builds the bar, the search row and the tabs, then wires
 * the signals; the number edit reads the name on workers after each key. Search reads the rows on
 * a worker through ReadReportRows and loads them into qryList, which both the status line and the
 * export button follow. DrawChart takes its points from qryList, so it shows the last search's
 * rows. Export writes the grid and the chart picture into one workbook.
 */
#include "windowkit/StatsWindow.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/ReportFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/QuorvalBase.h"
#include "core/texts/KitTexts.h"

namespace {

// The label filled with the colour as QColor::name gives it (#rrggbb), with a light grey border
// and rounded corners.
QString SwatchStyle(const QColor &c)
{
    return QStringLiteral("QLabel { background: %1; border: 1px solid #D2D2D2; border-radius: 4px; }").arg(c.name());
}

} // namespace

TStatsWindow::TStatsWindow(QWidget *owner, const TStatsWindowDef &def) : QWidget(owner, Qt::Window), FDef(def)
{
    // The window is deleted when it is closed, so it lives on its own as a top-level window.
    setAttribute(Qt::WA_DeleteOnClose);
    // The colour dialog is held in a member function object, and PickColour calls it only through
    // that member.
    ColourChooser = [](QWidget *parent, const QColor &initial) { return QColorDialog::getColor(initial, parent); };
    auto *root = new QVBoxLayout(this);
    // The bar comes first so it sits at the top of the root layout, above the search row, the
    // extra row and the tabs.
    BuildBar(this, root);

    BuildSearchRow(root);
    ExtraLayout = new QHBoxLayout;
    root->addLayout(ExtraLayout);

    // BuildTabs creates qryList, which UpdateActions uses at the end of the constructor.
    BuildTabs();
    root->addWidget(pgcList, 1);
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(spStatus);

    // Creation: today in the picker (the spinners follow it once), the period kinds.
    edtSttYmd->setDate(QDate::currentDate());
    // These run before the PickersFollow connections are made, so they do not call DayChanged or
    // MonthChanged.
    edtYYYY->setValue(QDate::currentDate().year());
    edtMM->setValue(QDate::currentDate().month());
    {
        // Filling the combo and setting index 0 fire no currentIndexChanged; ApplyKind(0) is
        // called explicitly after the block ends.
        const QSignalBlocker block(cbxSearchType);
        // Both lists give the kinds in the same order, 15 minutes, hour, day and month, and Kind()
        // turns the combo's index straight into a TStatsKind.
        if (FDef.Detector)
            cbxSearchType->addItems({KIT_T(T_SRCHTYPE_TFDT15MINTRAFFIC), KIT_T(T_SRCHTYPE_TFDTHOURLYTRAFFIC),
                                     KIT_T(T_SRCHTYPE_TFDTDAILYTRAFFIC), KIT_T(T_SRCHTYPE_TFDTMONTHLYTRAFFIC)});
        else
            cbxSearchType->addItems({KIT_T(T_SRCHTYPE_TCDV15MINTRAFFIC), KIT_T(T_SRCHTYPE_TCDVHOURLYTRAFFIC),
                                     KIT_T(T_SRCHTYPE_TCDVDAILYTRAFFIC), KIT_T(T_SRCHTYPE_TCDVMONTHLYTRAFFIC)});
        cbxSearchType->setCurrentIndex(0);
    }
    // ApplyKind returns at once when FKindTag already equals 0, so this call only changes the
    // controls when FKindTag starts with another value.
    ApplyKind(0);
    connect(cbxSearchType, &QComboBox::currentIndexChanged, this, &TStatsWindow::ApplyKind);
    // With PickersFollow set, the day picker and the year and month spinners are kept in step in
    // both directions (DayChanged and MonthChanged).
    if (FDef.PickersFollow) {
        connect(edtSttYmd, &QDateEdit::dateChanged, this, &TStatsWindow::DayChanged);
        connect(edtYYYY, &QSpinBox::valueChanged, this, &TStatsWindow::MonthChanged);
        connect(edtMM, &QSpinBox::valueChanged, this, &TStatsWindow::MonthChanged);
    }
    // The filter makes Enter in any of the four period controls run the search (see eventFilter).
    for (QWidget *w : {static_cast<QWidget *>(cbxSearchType), static_cast<QWidget *>(edtSttYmd),
                       static_cast<QWidget *>(edtYYYY), static_cast<QWidget *>(edtMM)})
        w->installEventFilter(this);

    connect(edtSrchValue, &QLineEdit::textChanged, this, [this] {
        // The reads that follow each key run on workers: one box for an outage,
        // saying the connection was lost; the name and rows shown stay.
        const int lc = edtSrchValue->text().trimmed().toInt();
        // The worker writes the name into this shared string, which the work holds itself, and the
        // label takes it only after the reads have ended.
        const auto name = std::make_shared<QString>();
        const TNumberRead more = NumberEdited(lc);
        QList<THistoryAsideWork> reads{LcNameRead(lc, name)};
        if (more.Read)
            reads << more.Read;
        // False when the window was closed, a later key started reads of its own, or a read
        // failed. The label and the rows shown then stay as they were.
        if (!RunKeyReadsAside(this, reads))
            return;
        lblTCDV_NAME->setText(*name);
        if (more.Show)
            more.Show();
    });
    // The callbacks set the number through SetTCDV_ID and run the search by triggering actSearch.
    InstallIdEditKeys(edtSrchValue, IdEditKindLc, lblTCDV_NAME, nullptr, [this](int n) { SetTCDV_ID(n); },
                      [this] { actSearch->trigger(); }, true);
    InstallPickerShortcut(edtSrchValue, [this] { PickNumber(); });
    connect(btnPick, &QToolButton::clicked, this, &TStatsWindow::PickNumber);
    connect(actSearch, &QAction::triggered, this, [this] { Search(); });
    connect(actExport, &QAction::triggered, this, [this] { Export(); });
    // The redraw button rebuilds the whole chart from the grid's rows and the legend settings.
    connect(btnReverseDayPlanCbx, &QPushButton::clicked, this, &TStatsWindow::DrawChart);
    // Retranslate is handed over as the window core's callback.
    new TWindowCore(this, FDef.Table, [this] { Retranslate(); });
    // The grid is still empty here, so export starts disabled.
    UpdateActions();
    resize(1500, 850);
}

// The search row: period kind and its control, then the intersection.
void TStatsWindow::BuildSearchRow(QVBoxLayout *root)
{
    auto *search = new QHBoxLayout;
    lblType = new QLabel(this);
    lblType->setObjectName(QStringLiteral("lblType"));
    cbxSearchType = new QComboBox(this);
    cbxSearchType->setObjectName(QStringLiteral("cbxSearchType"));
    cbxSearchType->setMinimumWidth(160);
    lblSttDayType = new QLabel(this);
    lblSttDayType->setObjectName(QStringLiteral("lblSttDayType"));
    edtSttYmd = new QDateEdit(this);
    edtSttYmd->setObjectName(QStringLiteral("edtSttYmd"));
    // A fixed display format, whatever the locale, for example 2026-03-14.
    edtSttYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtSttYmd->setCalendarPopup(false);
    edtYYYY = new QSpinBox(this);
    edtYYYY->setObjectName(QStringLiteral("edtYYYY"));
    edtYYYY->setRange(1900, 2999);
    lblGubun = new QLabel(QStringLiteral("-"), this);
    lblGubun->setObjectName(QStringLiteral("lblGubun"));
    edtMM = new QSpinBox(this);
    edtMM->setObjectName(QStringLiteral("edtMM"));
    edtMM->setRange(1, 12);
    lblTCDV = new QLabel(this);
    lblTCDV->setObjectName(QStringLiteral("lblTCDV"));
    edtSrchValue = new QLineEdit(this);
    edtSrchValue->setObjectName(QStringLiteral("edtSrchValue"));
    edtSrchValue->setAlignment(Qt::AlignCenter);
    edtSrchValue->setFixedWidth(70);
    btnPick = new QToolButton(this);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    btnPick->setText(QStringLiteral("..."));
    lblTCDV_NAME = new QLabel(this);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName(QStringLiteral("lblTCDV_NAME"));
    lblTCDV_NAME->setMinimumWidth(160);
    // Left to right: the period kind, the day picker, then year, "-" and month; ApplyKind hides
    // the ones the kind does not use.
    for (QWidget *w : {static_cast<QWidget *>(lblType), static_cast<QWidget *>(cbxSearchType),
                       static_cast<QWidget *>(lblSttDayType), static_cast<QWidget *>(edtSttYmd),
                       static_cast<QWidget *>(edtYYYY), static_cast<QWidget *>(lblGubun), static_cast<QWidget *>(edtMM)})
        search->addWidget(w);
    search->addSpacing(20);
    for (QWidget *w : {static_cast<QWidget *>(lblTCDV), static_cast<QWidget *>(edtSrchValue),
                       static_cast<QWidget *>(btnPick), static_cast<QWidget *>(lblTCDV_NAME)})
        search->addWidget(w);
    search->addStretch();
    root->addLayout(search);
}

// The grid tab and the chart tab with its legend.
void TStatsWindow::BuildTabs()
{
    pgcList = new QTabWidget(this);
    pgcList->setObjectName(QStringLiteral("pgcList"));
    tshGrid = new QWidget(pgcList);
    tshGrid->setObjectName(QStringLiteral("tshGrid"));
    tshChart = new QWidget(pgcList);
    tshChart->setObjectName(QStringLiteral("tshChart"));
    // Retranslate sets the tab texts by index: 0 is the grid and 1 is the chart.
    pgcList->addTab(tshGrid, QString());
    pgcList->addTab(tshChart, QString());
    qryList = new TGridModel(this);
    qryList->SetColumns(FDef.Columns, false);
    gtvList = new TGridView(tshGrid);
    gtvList->setObjectName(QStringLiteral("gtvList"));
    gtvList->SetGridModel(qryList);
    gtvList->SetBrowseMode(true);
    gtvList->SetFitColumns(true);
    gtvList->setSortingEnabled(false);
    auto *gridBox = new QVBoxLayout(tshGrid);
    gridBox->setContentsMargins(0, 0, 0, 0);
    gridBox->addWidget(gtvList);
    BuildChartTab();
}

// The chart with its legend: a line for each series (shown, colour, caption,
// divisor), the fixed top of the axis and the redraw.
void TStatsWindow::BuildChartTab()
{
    auto *chartBox = new QHBoxLayout(tshChart);
    chartBox->setContentsMargins(0, 0, 0, 0);
    DBChart = new TTrafficChart(tshChart);
    DBChart->setObjectName(QStringLiteral("DBChart"));
    chartBox->addWidget(DBChart, 1);
    RzGroupBox1 = new QGroupBox(tshChart);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *legend = new QGridLayout(RzGroupBox1);
    // k counts from 1 only for the object names (chxLegend1, shpLegend1, and so on). Row k-1 of
    // the legend, entry k-1 of each list and series k-1 of the chart all belong to series k-1 of
    // the definition.
    for (int k = 1; k <= FDef.Series.size(); ++k) {
        const TStatsSeriesDef &s = FDef.Series.at(k - 1);
        auto *tick = new QCheckBox(RzGroupBox1);
        tick->setObjectName(QStringLiteral("chxLegend%1").arg(k));
        tick->setChecked(true);
        auto *swatch = new QLabel(RzGroupBox1);
        swatch->setObjectName(QStringLiteral("shpLegend%1").arg(k));
        // The swatch's mouse presses are caught in eventFilter, which opens the colour chooser for
        // that row.
        swatch->setFixedSize(21, 21);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->installEventFilter(this);
        auto *caption = new QLabel(RzGroupBox1);
        caption->setObjectName(QStringLiteral("lblLegend%1").arg(k));
        auto *divisor = new QSpinBox(RzGroupBox1);
        divisor->setObjectName(QStringLiteral("edtLegend%1").arg(k));
        // A divisor is between 1 and 1000, so DrawChart's 1.0 / divisor never divides by zero.
        divisor->setRange(1, 1000);
        divisor->setValue(1);
        legend->addWidget(tick, k - 1, 0);
        legend->addWidget(swatch, k - 1, 1);
        legend->addWidget(caption, k - 1, 2);
        legend->addWidget(divisor, k - 1, 3);
        chxLegend << tick;
        shpLegend << swatch;
        lblLegend << caption;
        edtLegend << divisor;
        // The entry is appended before SetSwatchColour, because SetSwatchColour writes FSwatch[k]
        // and needs index k to exist.
        FSwatch << s.Colour;
        SetSwatchColour(k - 1, s.Colour);
        // Each chart series is added in the definition's order, so its index matches its legend
        // row.
        DBChart->AddSeries(QString(), s.Colour, s.Mark);
    }
    // Below the series rows come the fixed-top checkbox, its value, the redraw button and a
    // stretch row that pushes them up.
    const int row = FDef.Series.size();
    chxFixYMaxVal = new QCheckBox(RzGroupBox1);
    chxFixYMaxVal->setObjectName(QStringLiteral("chxFixYMaxVal"));
    edtFixYMaxVal = new QDoubleSpinBox(RzGroupBox1);
    edtFixYMaxVal->setObjectName(QStringLiteral("edtFixYMaxVal"));
    edtFixYMaxVal->setRange(-1e9, 1e9);
    edtFixYMaxVal->setDecimals(3);
    edtFixYMaxVal->setGroupSeparatorShown(true);
    // The fixed top starts at 1000, with three decimals and group separators shown.
    edtFixYMaxVal->setValue(1000);
    btnReverseDayPlanCbx = new QPushButton(RzGroupBox1);
    btnReverseDayPlanCbx->setObjectName(QStringLiteral("btnReverseDayPlanCbx"));
    legend->addWidget(chxFixYMaxVal, row, 0, 1, 4);
    legend->addWidget(edtFixYMaxVal, row + 1, 0, 1, 4);
    legend->addWidget(btnReverseDayPlanCbx, row + 2, 0, 1, 4);
    legend->setRowStretch(row + 3, 1);
    chartBox->addWidget(RzGroupBox1);
}

QString TStatsWindow::Tx(const QString &key) const
{
    return siText(FDef.Table, key);
}

void TStatsWindow::Retranslate()
{
    // A title already set is kept; only an empty title takes the table's Caption.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    TranslateBar(FDef.Table);
    lblType->setText(Tx(QStringLiteral("lblType.Caption")));
    lblTCDV->setText(Tx(QStringLiteral("lblTCDV.Caption")));
    pgcList->setTabText(0, Tx(QStringLiteral("tshGrid.Caption")));
    pgcList->setTabText(1, Tx(QStringLiteral("tshChart.Caption")));
    RzGroupBox1->setTitle(Tx(QStringLiteral("RzGroupBox1.Caption")));
    for (int k = 0; k < lblLegend.size(); ++k)
        lblLegend.at(k)->setText(Tx(FDef.Series.at(k).CaptionKey));
    chxFixYMaxVal->setText(Tx(QStringLiteral("chxFixYMaxVal.Caption")));
    btnReverseDayPlanCbx->setText(Tx(QStringLiteral("btnReverseDayPlanCbx.Caption")));
    gtvList->Retranslate(FDef.Table);
    // The same choice ApplyKind makes for the period label: IDS_11 for 15-minute and hourly kinds,
    // IDS_12 for daily, IDS_13 for the rest.
    const int kind = Kind() == TStatsKind::Min15 || Kind() == TStatsKind::Hour ? 11
                                                                               : Kind() == TStatsKind::Day ? 12 : 13;
    lblSttDayType->setText(Tx(QStringLiteral("IDS_%1").arg(kind)));
    // The STT_DATE column's caption follows the period kind, from the definition's key for the
    // kind's index.
    qryList->SetCaption(qryList->ColumnIndex(QStringLiteral("STT_DATE")),
                        Tx(FDef.SttCaptionKeys.value(int(Kind()))));
}

TStatsKind TStatsWindow::Kind() const
{
    // An empty combo gives index -1, which is clamped to 0.
    return TStatsKind(std::max(0, cbxSearchType->currentIndex()));
}

void TStatsWindow::ApplyKind(int index)
{
    // FKindTag holds the last index applied, so a repeated index changes nothing.
    if (index == FKindTag)
        return;
    FKindTag = index;
    const TStatsKind kind = TStatsKind(std::max(0, index));
    // 15-minute and hourly kinds pick a day. Daily picks a year and a month, and the remaining
    // kind picks a year only.
    const bool day = kind == TStatsKind::Min15 || kind == TStatsKind::Hour;
    lblSttDayType->setText(Tx(QStringLiteral("IDS_%1").arg(day ? 11 : kind == TStatsKind::Day ? 12 : 13)));
    edtSttYmd->setVisible(day);
    edtYYYY->setVisible(!day);
    lblGubun->setVisible(kind == TStatsKind::Day);
    edtMM->setVisible(kind == TStatsKind::Day);
    // isVisibleTo checks visibility relative to this window, so focus moves even before the window
    // is shown.
    if (day && edtSttYmd->isVisibleTo(this))
        edtSttYmd->setFocus();
    else if (edtYYYY->isVisibleTo(this))
        edtYYYY->setFocus();
}

void TStatsWindow::DayChanged()
{
    // The blockers keep MonthChanged from running and writing the day back. For example, picking
    // 2026-03-14 sets 2026 and 3.
    const QSignalBlocker y(edtYYYY), m(edtMM);
    edtYYYY->setValue(edtSttYmd->date().year());
    edtMM->setValue(edtSttYmd->date().month());
}

void TStatsWindow::MonthChanged()
{
    // The blocker keeps DayChanged from running in turn; the day becomes the one StatsPickerDay
    // derives from the current day and the spinners.
    const QSignalBlocker d(edtSttYmd);
    edtSttYmd->setDate(StatsPickerDay(edtSttYmd->date(), edtYYYY->value(), edtMM->value()));
}

TStatsPeriod TStatsWindow::Period() const
{
    // The period is fully determined by the kind, the detector flag and the three picker values.
    return StatsPeriod(Kind(), FDef.Detector, edtSttYmd->date(), edtYYYY->value(), edtMM->value());
}

void TStatsWindow::SetTCDV_ID(int id)
{
    FTCDV_ID = id;
    // A changed text reads the name (and what the window lists by it) on workers;
    // the same text shows them already.
    const int caret = edtSrchValue->cursorPosition();
    edtSrchValue->setText(QString::number(id));
    // The caret is kept where it was, but no further than the new text's end. For example, a caret
    // at 5 with new text "12" lands at 2.
    edtSrchValue->setCursorPosition(qMin(caret, int(edtSrchValue->text().size())));
}

void TStatsWindow::PickNumber()
{
    // A result of 0 leaves the number as it was.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID))
        SetTCDV_ID(lc);
}

bool TStatsWindow::Search()
{
    // An empty field keeps the last FTCDV_ID. A text that is not a number gives 0 and is then
    // refused below.
    if (!edtSrchValue->text().trimmed().isEmpty())
        FTCDV_ID = edtSrchValue->text().trimmed().toInt();
    if (FTCDV_ID < 1) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectIntMsg), KIT_T(T_SelectIntCaption), QString(), mkInformation);
        edtSrchValue->setFocus();
        return false;
    }
    if (!CheckSearch())
        return false;
    const TStatsPeriod period = Period();
    // The date column's caption is set before the read, for the period kind of this search.
    qryList->SetCaption(qryList->ColumnIndex(QStringLiteral("STT_DATE")), Tx(FDef.SttCaptionKeys.value(int(Kind()))));
    const TStatsStatement st = Statement(period);
    // Read on a worker with the search's progress and Cancel: a server that does
    // not answer never holds the window.
    QList<TReportRows> read;
    QSqlError e;
    // One statement, so read holds one result. actSearch is disabled while it runs, so the search
    // cannot start twice.
    const TReportRead outcome = ReadReportRows(this, actSearch, {{st.Sql, st.Params}}, &read, &e);
    if (outcome != TReportRead::Read) {
        // The database's message, or that the connection was lost; the rows and the
        // status pane of the last search stay, as after a cancel.
        if (outcome == TReportRead::Failed)
            DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return false;
    }
    // The grid is cleared only after a successful read, so a failure or a cancel keeps the last
    // rows.
    qryList->Clear();
    const int rows = LoadReportRows(qryList, read.first());
    spStatus->setText(rows > 0 ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg));
    if (rows > 0)
        gtvList->FocusDisplayRow(0);
    AfterSearch(rows);
    UpdateActions();
    // True only when rows were found. Zero rows still replace the grid and show the no-result
    // text.
    return rows > 0;
}

void TStatsWindow::LoadSeries()
{
    // Each point is labelled with the row's STT_DATE text. Its value is the series column as a
    // double, and a value that is not a number gives 0.
    const int label = qryList->ColumnIndex(QStringLiteral("STT_DATE"));
    for (int k = 0; k < FDef.Series.size(); ++k) {
        const int col = qryList->ColumnIndex(FDef.Series.at(k).Column);
        QList<TChartPoint> points;
        points.reserve(qryList->RecordCount());
        for (int r = 0; r < qryList->RecordCount(); ++r)
            points << TChartPoint{qryList->Text(r, label), qryList->Value(r, col).toDouble()};
        DBChart->SetPoints(k, points);
    }
}

void TStatsWindow::DrawChart()
{
    // The bottom range is reset first and widened only when there are rows, so an empty grid draws
    // an empty axis.
    DBChart->SetBottomRange(0, 0);
    const int points = Period().Points;
    if (qryList->RecordCount() > 0)
        DBChart->SetBottomRange(0, StatsBottomMax(points, qryList->RecordCount()));
    if (chxFixYMaxVal->isChecked()) {
        // A fixed top below the chart's lowest value is raised to that value, in the spin box too.
        // Unchecked, the top is left free (nullopt).
        if (edtFixYMaxVal->value() < DBChart->LeftMin())
            edtFixYMaxVal->setValue(DBChart->LeftMin());
        DBChart->SetLeftMax(edtFixYMaxVal->value());
    } else {
        DBChart->SetLeftMax(std::nullopt);
    }
    // The points are reloaded from the grid on every redraw, so the chart shows the last search's
    // rows.
    LoadSeries();
    for (int k = 0; k < FDef.Series.size(); ++k) {
        const int divisor = edtLegend.at(k)->value();
        DBChart->SetTitle(k, StatsSeriesTitle(lblLegend.at(k)->text(), divisor));
        // The divisor scales the series; a divisor of 10 draws a value of 250 at 25. The title,
        // from StatsSeriesTitle, also receives the divisor.
        DBChart->ScaleSeries(k, 1.0 / divisor);
        DBChart->SetColour(k, SwatchColour(k));
        DBChart->SetShown(k, chxLegend.at(k)->isChecked());
    }
}

QColor TStatsWindow::SwatchColour(int k) const
{
    // An index out of range gives an invalid QColor.
    return FSwatch.value(k);
}

void TStatsWindow::SetSwatchColour(int k, const QColor &c)
{
    // The stored colour is the chosen one; only the swatch's fill is passed through
    // ReadableOnWhite.
    FSwatch[k] = c;
    shpLegend.at(k)->setStyleSheet(SwatchStyle(ReadableOnWhite(c))); // as the chart draws it
}

void TStatsWindow::PickColour(int k)
{
    const QColor c = ColourChooser(this, SwatchColour(k));
    // A cancelled dialog gives an invalid colour, which leaves the swatch as it was.
    if (c.isValid())
        SetSwatchColour(k, c);
}

void TStatsWindow::UpdateActions()
{
    // Export is possible only while the grid holds rows; Search calls this after each load.
    actExport->setEnabled(qryList->RecordCount() > 0);
}

QString TStatsWindow::ExportName() const
{
    // The name is built from the title, the typed number and today's date.
    return ExportNameCaptionValueDate(windowTitle(), edtSrchValue->text(), QDate::currentDate());
}

bool TStatsWindow::Export()
{
    if (qryList->RecordCount() == 0)
        return false;
    // An empty name means the save dialog was cancelled.
    const QString file = AskExportFile(this, ExportName());
    if (file.isEmpty())
        return false;
    // The grid's rows taken here, the workbooks written beside the window.
    QString error;
    TXlsxTable table;
    // The grid's rows are taken into the table here, on the window's thread, before anything is
    // written.
    if (!TakeGridTable(gtvList, false, &table, &error)) {
        ShowMsgDlg(this, DM->G_APP_TITLE, error, KIT_T(T_SaveFailCaption), QString(), mkError);
        return false;
    }
    TWorkbookSheet grid;
    grid.Name = windowTitle();
    TWorkbookSheet picture;
    picture.Name = QStringLiteral("Chart");
    // The chart's current picture goes onto a sheet of its own, named "Chart".
    picture.Picture = TWorkbookPicture{DBChart->Picture(), QStringLiteral("Chart"), 1, 1, 17, 8};
    // The temporary copies beside the program's data: the grid's own export and the
    // chart's bitmap, overwritten by the next export.
    const QString temp = GetAppDataPath() + FDef.TempName;
    const qint64 rows = table.Rows.size();
    // The sheets are held in a shared pointer captured by value, so the write works on its own
    // copy and not on the window's members.
    auto pages = std::make_shared<QList<TWorkbookSheet>>(QList<TWorkbookSheet>{grid, picture});
    pages->first().Table = std::move(table);
    TWorkbookSaveResult saved = TWorkbookSaveResult::Failed;
    const TAsideWrite outcome = WriteAside(this, file, rows, [&, pages](const TWorkbookProgress &progress, QString *why) {
        const QList<TWorkbookSheet> sheets = std::move(*pages);
        // The grid's copy is written first; if it fails, neither the chart bitmap nor the workbook
        // is written.
        if (!WriteXlsxTable(temp + QStringLiteral("_grid.xlsx"), *sheets.first().Table, why, QString(), progress))
            return false;
        sheets.last().Picture->Image.save(temp + QStringLiteral("_chart.bmp"), "BMP");
        // The result is kept in saved for ShowComposedExport, which also receives the outcome of
        // the write.
        saved = ComposeWorkbook(file, sheets, 0, why, progress);
        return saved == TWorkbookSaveResult::Saved;
    }, &error);
    // A target in use stays as it was; the offer to open it is still made.
    return ShowComposedExport(this, file, outcome, saved, error,
                              Tx(QStringLiteral("IDS_7")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_8")),
                              Tx(QStringLiteral("IDS_9")));
}

void TStatsWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show resets the window: kind index 0 (which runs ApplyKind if the index
    // changed) and the grid tab in front.
    if (FShown)
        return;
    FShown = true;
    cbxSearchType->setCurrentIndex(0);
    pgcList->setCurrentWidget(tshGrid);
}

bool TStatsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (int k = 0; k < shpLegend.size(); ++k)
            if (watched == shpLegend.at(k)) {
                PickColour(k);
                return true;
            }
    // Keys in the four period controls go to EnterKeyExecute together with actSearch; other
    // watched objects get the default handling.
    if (event->type() == QEvent::KeyPress
        && (watched == cbxSearchType || watched == edtSttYmd || watched == edtYYYY || watched == edtMM))
        return EnterKeyExecute(static_cast<QKeyEvent *>(event), actSearch);
    return QWidget::eventFilter(watched, event);
}

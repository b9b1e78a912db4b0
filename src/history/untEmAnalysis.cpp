/*
 * Charts traffic history for one intersection: either its detectors, or its movements (direction
 * and move pairs), as raw rows or as statistics by period kind. The constructor builds a top bar,
 * two condition pages in a stack switched by cbxDataType, the chart with a slider, and a legend
 * list. A draw action goes through Search, which checks the intersection, the ticked rows and the
 * period. DrawChart then reads rows on a worker and turns them into series kept in FSeries. An
 * FSeries index is also the legend row and the chart's series index, and the legend, dialog and
 * chart-type handlers keep all three in step; export writes the chart picture into a workbook.
 */
#include "history/untEmAnalysis.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QSplitter>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/QuorvalBase.h"
#include "history/AnalysisChartView.h"
#include "history/DetectorSql.h"
#include "windowkit/HistoryPeriod.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/ReportFrame.h"
#include "history/TickColumnDelegate.h"
#include "windowkit/TrafficChart.h"
#include "history/untGrph_Prop.h"
#include "core/texts/KitTexts.h"

// Static hook that runs the series properties dialog, by default modally through exec.
// lstItemsDblClick only checks whether it returned QDialog::Accepted, so any replacement must
// return that value to apply the dialog's settings.
std::function<int(TfrmGrph_Prop *)> TfrmEmAnalysis::RunSeriesDialog = [](TfrmGrph_Prop *d) { return d->exec(); };

namespace {

// Text table name: Tx looks keys up in it, and it is also handed to TWindowCore and to both grids'
// Retranslate.
const QString kEmAnalysisTable = QStringLiteral("TfrmEmAnalysis");
// Legend item data roles: RoleKind holds the series kind as an int, RoleColour holds its QColor,
// and plain Qt::UserRole holds the row index (set in AddLegendItem).
constexpr int RoleKind = Qt::UserRole + 1;
constexpr int RoleColour = Qt::UserRole + 2;

// Fills the %d and %s of a title pattern in order.
QString FillTitle(QString pattern, const QStringList &args)
{
    // Each argument replaces the earliest %d or %s still left. For example, "Det %d %s" with
    // {"3","Vol"}: the first pass finds d=4, s=7 and replaces at 4, giving "Det 3 %s"; the second
    // finds only %s at 6, giving "Det 3 Vol". Extra arguments are dropped at the break, and
    // placeholders with no argument stay as they are.
    for (const QString &a : args) {
        const int d = pattern.indexOf(QStringLiteral("%d"));
        const int s = pattern.indexOf(QStringLiteral("%s"));
        // Takes whichever placeholder comes first; when one is missing (-1) the other's position
        // is used, and -1 for both ends the loop.
        const int at = d < 0 ? s : (s < 0 ? d : qMin(d, s));
        if (at < 0)
            break;
        pattern.replace(at, 2, a);
    }
    return pattern;
}

// A legend item: its tick, then in the rest of the row the kind's icon in a white
// box, a box of the series colour and the title.
class TLegendItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the background, selection and check indicator, then paints the icon,
    // swatch and title itself inside the text rectangle.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const QString text = base.text;
        // With the text cleared, CE_ItemViewItem draws everything but the title, so the title is
        // not drawn twice.
        base.text.clear();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, w);
        QStyleOptionViewItem textOpt = option;
        initStyleOption(&textOpt, index);
        // The text rectangle starts to the right of the check indicator, so the tick keeps its
        // place and the custom parts fill the rest of the row.
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &textOpt, w);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base);
        painter->save();
        // 1. the row in the current brush colour
        painter->fillRect(r, back);
        const int L = r.left(), T = r.top(), B = r.bottom();
        // 2. the kind's icon in a white box
        const QRect icon(QPoint(L, T + 1), QPoint(L + 12, B - 1));
        painter->fillRect(icon, Qt::white);
        painter->setPen(Qt::black);
        // A bar series gets two black bars of different heights; any other kind gets a four-point
        // zig-zag line.
        if (index.data(RoleKind).toInt() == stSRS_BAR) {
            painter->fillRect(QRect(QPoint(L + 3, T + 9), QPoint(L + 5, B - 1)), Qt::black);
            painter->fillRect(QRect(QPoint(L + 7, T + 4), QPoint(L + 9, B - 1)), Qt::black);
        } else {
            const int x0 = icon.left(), y1 = icon.bottom(), x1 = icon.right();
            // With the 13-pixel-wide icon (L to L+12), w3 is 4 and w4 is 3, so the points sit at
            // x0, x0+4, x0+7 and the right edge. For a 15-pixel-high icon, h3 is 5 and h2 is 7, so
            // the line alternates between y1-5 and y1-12.
            const int w3 = icon.width() / 3, w4 = icon.width() / 4, h3 = icon.height() / 3, h2 = icon.height() / 2;
            painter->drawPolyline(QPolygon({QPoint(x0, y1 - h3), QPoint(x0 + w3, y1 - h3 - h2),
                                            QPoint(x0 + w3 + w4, y1 - h3), QPoint(x1, y1 - h3 - h2)}));
        }
        // 3. the series colour, as the chart draws it
        const QRect swatch(QPoint(icon.right() + 2, T + 1), QPoint(icon.right() + 2 + 12, B - 1));
        painter->fillRect(swatch, ReadableOnWhite(index.data(RoleColour).value<QColor>()));
        painter->setPen(QColor(100, 100, 100));
        // The outline is shrunk by one pixel on the right and bottom because drawRect with a
        // one-pixel pen reaches one pixel past the rectangle.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        // 4. the title
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The title starts two pixels after the swatch and runs to the text rectangle's bottom
        // right.
        painter->drawText(QRect(QPoint(swatch.right() + 2, T), r.bottomRight()), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }

    // Before the title there are 28 pixels: icon L..L+12, swatch L+14..L+26, title from L+28. So
    // 30 is added to the default width. A minimum height of 18 leaves room for the bar drawn from
    // T+9.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setWidth(s.width() + 30);
        s.setHeight(qMax(s.height(), 18));
        return s;
    }
};

// A pair of arrow buttons (spin buttons): one adds, the other subtracts.
QWidget *SpinPair(QWidget *parent, const char *name, Qt::ArrowType minus, Qt::ArrowType plus,
                  const std::function<void(int)> &step)
{
    // Builds a minus button then a plus button, named name+"Down" and name+"Up". They call step
    // with -1 and +1, and with auto-repeat a held button keeps stepping.
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (const auto &[arrow, delta, suffix] : {std::tuple{minus, -1, "Down"}, std::tuple{plus, 1, "Up"}}) {
        auto *b = new QToolButton(w);
        b->setObjectName(QString::fromLatin1(name) + QString::fromLatin1(suffix));
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        // The delta is copied into a plain local because a structured binding cannot be captured
        // by a lambda before C++20.
        const int d = delta;
        QObject::connect(b, &QToolButton::clicked, w, [step, d] { step(d); });
        l->addWidget(b);
    }
    return w;
}

// The four period kinds of the statistics tabs, in kind order.
QStringList PeriodKindTexts()
{
    // The list position is the query's period kind: DrawChart finds the combo's current text in
    // this list and uses its index, so the order here and in the combos must match.
    return {KIT_T(T_SRCHTYPE_TFDT15MINTRAFFIC), KIT_T(T_SRCHTYPE_TFDTHOURLYTRAFFIC), KIT_T(T_SRCHTYPE_TFDTDAILYTRAFFIC),
            KIT_T(T_SRCHTYPE_TFDTMONTHLYTRAFFIC)};
}

} // namespace

// Order matters: BuildTop, the two condition pages and BuildLegend create every widget and action
// that the start-up block below touches. Page 0 of pcCondition is the detector page and page 1 the
// movement page, matching cbxDataType's items and ShownChartAction.
TfrmEmAnalysis::TfrmEmAnalysis(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmEmAnalysis"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    BuildTop();
    root->addWidget(pnlTop);

    spMain = new QSplitter(Qt::Horizontal, this);
    spMain->setObjectName(QStringLiteral("spMain"));
    // pcCondition must exist before BuildConditionPage, which parents each page to it.
    pcCondition = new QStackedWidget(spMain);
    pcCondition->setObjectName(QStringLiteral("pcCondition"));
    tshTfdt = BuildConditionPage(true);
    tshMvmt = BuildConditionPage(false);
    pcCondition->addWidget(tshTfdt);
    pcCondition->addWidget(tshMvmt);

    auto *centre = new QWidget(spMain);
    auto *centreBox = new QVBoxLayout(centre);
    centreBox->setContentsMargins(0, 0, 0, 0);
    DBChart = new TAnalysisChartView(centre);
    trbTfdt = new QSlider(Qt::Horizontal, centre);
    trbTfdt->setObjectName(QStringLiteral("trbTfdt"));
    // The slider range stays 1..1 until a draw sets its maximum to the series' largest point
    // count.
    trbTfdt->setMinimum(1);
    trbTfdt->setMaximum(1);
    trbTfdt->setPageStep(1);
    trbTfdt->setTickPosition(QSlider::NoTicks);
    connect(trbTfdt, &QSlider::valueChanged, this, &TfrmEmAnalysis::trbTfdtChange);
    centreBox->addWidget(DBChart, 1);
    centreBox->addWidget(trbTfdt);
    BuildLegend(spMain);
    // The explicit adds fix the pane order (conditions, chart, legend); stretch factor 1 on the
    // centre pane lets only the chart grow with the window.
    spMain->addWidget(pcCondition);
    spMain->addWidget(centre);
    spMain->addWidget(pnlIndex);
    spMain->setStretchFactor(1, 1);
    root->addWidget(spMain, 1);

    // FormCreate: yesterday from 00:00:00 to 23:59:59, the chart flat and orthogonal.
    const QDate yesterday = QDateTime::currentDateTime().addSecs(-24 * 3600).date();
    edtFromYmd->setDate(yesterday);
    edtToYmd->setDate(yesterday);
    edtFromHms->setTime(QTime(0, 0, 0));
    edtToHms->setTime(QTime(23, 59, 59));
    m_nLastColorIndex = 0;
    for (QComboBox *c : {cbxSearchType, cbxINTSearchType}) {
        c->clear();
        c->addItems(PeriodKindTexts());
        c->setProperty("Tag", -1);
    }
    // Needs mmMvmt, which BuildConditionPage(false) created above.
    FillMovementList();
    (new TWindowCore(this, kEmAnalysisTable, [this] { Retranslate(); }))->Lang()->Retranslate();
    // Applies the unchecked 3D box to the chart and hides the orthogonal box and the rotation
    // pairs as Shown3dControls decides.
    chx3dClick();
    // No series yet, so the legend and export actions start disabled.
    EnableUpdate();
    resize(1500, 850);
}

TfrmEmAnalysis::~TfrmEmAnalysis() = default;

QString TfrmEmAnalysis::Tx(const QString &key) const
{
    return siText(kEmAnalysisTable, key);
}

void TfrmEmAnalysis::BuildTop()
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *bar = new QHBoxLayout(pnlTop);
    bar->setContentsMargins(0, 0, 0, 0);
    auto label = [this](const char *name) {
        auto *l = new QLabel(pnlTop);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblDataType = label("lblDataType");
    cbxDataType = new QComboBox(pnlTop);
    cbxDataType->setObjectName(QStringLiteral("cbxDataType"));
    // Two placeholder items whose texts come from Retranslate. Index 0 is detectors and 1 is
    // movements, and the index doubles as the pcCondition page.
    cbxDataType->addItems({QString(), QString()});
    connect(cbxDataType, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A cleared combo reports -1, which is not a page.
        if (i >= 0)
            pcCondition->setCurrentIndex(i);
    });
    lblTCDV = label("lblTCDV");
    edtTCDV = new QLineEdit(pnlTop);
    edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    edtTCDV->setAlignment(Qt::AlignCenter);
    edtTCDV->setFixedWidth(70);
    btnTCDV = new QToolButton(pnlTop);
    btnTCDV->setObjectName(QStringLiteral("btnTCDV"));
    btnTCDV->setText(QStringLiteral("..."));
    connect(btnTCDV, &QToolButton::clicked, this, &TfrmEmAnalysis::PickIntersection);
    lblTCDV_NAME = label("lblTCDV_NAME");
    lblTCDV_NAME->setMinimumWidth(140);
    // edtTCDVChange: the name and the detector list follow the text; FTCDV_ID does not.
    connect(edtTCDV, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text that is not a number gives 0, and the name and detector list are read for 0.
        const int n = text.trimmed().toInt();
        // The reads that follow each key run on workers: one box for an outage,
        // saying the connection was lost; the name and list shown stay.
        LoadNameAndDetectors(n);
    });
    lblPeriod = label("lblPeriod");
    edtFromYmd = new QDateEdit(pnlTop);
    edtFromYmd->setObjectName(QStringLiteral("edtFromYmd"));
    edtFromHms = new QTimeEdit(pnlTop);
    edtFromHms->setObjectName(QStringLiteral("edtFromHms"));
    RzLabel2 = label("RzLabel2");
    edtToYmd = new QDateEdit(pnlTop);
    edtToYmd->setObjectName(QStringLiteral("edtToYmd"));
    edtToHms = new QTimeEdit(pnlTop);
    edtToHms->setObjectName(QStringLiteral("edtToHms"));
    for (QDateEdit *d : {edtFromYmd, edtToYmd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit *t : {edtFromHms, edtToHms}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        AcceptTypedDigits(t);
    }
    cbxChartType = new QComboBox(pnlTop);
    cbxChartType->setObjectName(QStringLiteral("cbxChartType"));
    // Item data carries the series kind; DrawChart and cbxChartTypeChange read it with
    // currentData.
    cbxChartType->addItem(QString(), int(stSRS_LINE));
    cbxChartType->addItem(QString(), int(stSRS_BAR));
    cbxChartType->setCurrentIndex(0);
    connect(cbxChartType, &QComboBox::currentIndexChanged, this, &TfrmEmAnalysis::cbxChartTypeChange);
    chx3d = new QCheckBox(pnlTop);
    chx3d->setObjectName(QStringLiteral("chx3d"));
    chx3dOrthogonal = new QCheckBox(pnlTop);
    chx3dOrthogonal->setObjectName(QStringLiteral("chx3dOrthogonal"));
    // Orthogonal starts checked; chx3dClick in the constructor then applies both boxes' state.
    chx3dOrthogonal->setChecked(true);
    connect(chx3d, &QCheckBox::clicked, this, &TfrmEmAnalysis::chx3dClick);
    connect(chx3dOrthogonal, &QCheckBox::clicked, this, &TfrmEmAnalysis::chx3dOrthogonalClick);
    // The left/down button sends -1 and the right/up button +1 to the chart's rotation and
    // elevation.
    btn3dRotation = SpinPair(pnlTop, "btn3dRotation", Qt::LeftArrow, Qt::RightArrow, [this](int d) { DBChart->Rotate(d); });
    btn3dEval = SpinPair(pnlTop, "btn3dEval", Qt::DownArrow, Qt::UpArrow, [this](int d) { DBChart->Elevate(d); });

    actExport = new QAction(this);
    actExport->setObjectName(QStringLiteral("actExport"));
    actClose = new QAction(this);
    actClose->setObjectName(QStringLiteral("actClose"));
    connect(actExport, &QAction::triggered, this, &TfrmEmAnalysis::actExportExecute);
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    btnPrint = new QToolButton(pnlTop);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefaultAction(actExport);
    btnClose = new QToolButton(pnlTop);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefaultAction(actClose);
    for (QToolButton *b : {btnPrint, btnClose}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
    }

    for (QWidget *w : std::initializer_list<QWidget *>{lblDataType, cbxDataType, lblTCDV, edtTCDV, btnTCDV, lblTCDV_NAME,
                                                       lblPeriod, edtFromYmd, edtFromHms, RzLabel2, edtToYmd, edtToHms,
                                                       cbxChartType, chx3d, chx3dOrthogonal, btn3dRotation, btn3dEval})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnPrint);
    bar->addWidget(btnClose);

    // Enter in the combos and pickers draws the chart of the page shown.
    for (QWidget *w : std::initializer_list<QWidget *>{cbxChartType, cbxDataType, edtFromYmd, edtFromHms, edtToYmd, edtToHms})
        w->installEventFilter(this);
    // Enter in the number edit applies the number, then draws the detector chart.
    InstallIdEditKeys(edtTCDV, IdEditKindLc, lblTCDV_NAME, nullptr, [this](int n) { SetTCDV_ID(n); },
                      [this] { actDrawTfdtChart->trigger(); }, true);
    // The shortcut clicks btnTCDV, which runs PickIntersection.
    InstallPickerShortcut(edtTCDV, [this] { btnTCDV->click(); });

    // The popup of the top panel hides the left or the right pane.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    pmiShowLeftPnl = PopupMenu->addAction(QString());
    pmiShowLeftPnl->setObjectName(QStringLiteral("pmiShowLeftPnl"));
    pmiShowRightPnl = PopupMenu->addAction(QString());
    pmiShowRightPnl->setObjectName(QStringLiteral("pmiShowRightPnl"));
    for (QAction *a : {pmiShowLeftPnl, pmiShowRightPnl}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // A click inverts the check mark (the checkable action does), then the pane follows.
    connect(pmiShowLeftPnl, &QAction::triggered, this, &TfrmEmAnalysis::pmiShowLeftPnlClick);
    connect(pmiShowRightPnl, &QAction::triggered, this, &TfrmEmAnalysis::pmiShowRightPnlClick);
    pnlTop->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlTop, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(pnlTop->mapToGlobal(at)); });
}

// Builds the page for detectors or movements and stores its tabs, model, view and draw action in
// that kind's members. Tab 0 is the raw source and tab 1 the statistics source; Search relies on
// this by reading the tab index.
QWidget *TfrmEmAnalysis::BuildConditionPage(bool detectors)
{
    auto *page = new QWidget(pcCondition);
    page->setObjectName(detectors ? QStringLiteral("tshTfdt") : QStringLiteral("tshMvmt"));
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(page);
    tabs->setObjectName(detectors ? QStringLiteral("pgctlTfdtDataItems") : QStringLiteral("pgctlIntDataItems"));
    const TAnalysisSource raw = detectors ? TAnalysisSource::DetectorRaw : TAnalysisSource::MovementRaw;
    const TAnalysisSource stats = detectors ? TAnalysisSource::DetectorStats : TAnalysisSource::MovementStats;
    for (const TAnalysisSource source : {raw, stats}) {
        auto *tab = new QWidget(tabs);
        const bool isStats = IsStatsSource(source);
        tab->setObjectName(detectors ? (isStats ? QStringLiteral("tbsTfdtTrafficStt") : QStringLiteral("tbsTfdtTraffic"))
                                     : (isStats ? QStringLiteral("tbsIntTrafficStt") : QStringLiteral("tbsIntTraffic")));
        auto *grid = new QGridLayout(tab);
        int row = 0;
        if (isStats) {
            auto *l = new QLabel(tab);
            l->setObjectName(detectors ? QStringLiteral("RzLabel4") : QStringLiteral("RzLabel5"));
            auto *c = new QComboBox(tab);
            c->setObjectName(detectors ? QStringLiteral("cbxSearchType") : QStringLiteral("cbxINTSearchType"));
            (detectors ? cbxSearchType : cbxINTSearchType) = c;
            // Only the detector statistics combo gets the Enter filter.
            if (detectors)
                c->installEventFilter(this);
            grid->addWidget(l, row, 0);
            grid->addWidget(c, row, 1);
            ++row;
        }
        int i = 0;
        for (const TAnalysisMeasure &m : AnalysisMeasures(source)) {
            auto *chk = new QCheckBox(tab);
            chk->setObjectName(m.Box);
            chk->installEventFilter(this);
            // MeasureBox later finds the box by this name, for both DrawChart's ticked measures
            // and TickedItems' titles.
            FMeasureBoxes.insert(m.Box, chk);
            // Two check boxes per row: i=0 goes to (row,0), i=1 to (row,1), i=2 to (row+1,0).
            grid->addWidget(chk, row + i / 2, i % 2);
            ++i;
        }
        // Stretches the row under the last box; 5 boxes use (5+1)/2 = 3 rows, so row+3 takes the
        // extra height.
        grid->setRowStretch(row + (i + 1) / 2, 1);
        tabs->addTab(tab, QString());
    }
    box->addWidget(tabs);

    auto *model = new TGridModel(this);
    TGridColumns cols;
    if (detectors) {
        for (const QString &n : AnalysisDetectorListColumns())
            cols << TGridColumn(n).Key(QStringLiteral("gtvTFDT") + n + QStringLiteral(".Caption")).W(n == QStringLiteral("TFDT_USE") ? 90 : 55).RO(n != QStringLiteral("CHK"));
    } else {
        // Directions 1..8 and moves 1..2 as choice lists; Retranslate fills their texts from the
        // DIRc_v keys.
        QList<TGridItem> dirs, moves;
        for (int k = 1; k <= 8; ++k)
            dirs << TGridItem{k, QString()};
        for (int k = 1; k <= 2; ++k)
            moves << TGridItem{k, QString()};
        cols << TGridColumn(QStringLiteral("CHK")).Key(QStringLiteral("gtvMvmtCHK.Caption")).W(50)
             << TGridColumn(QStringLiteral("DIR1")).Key(QStringLiteral("gtvMvmtDIR1.Caption")).W(90).RO().Choices(dirs)
             << TGridColumn(QStringLiteral("DIR2")).Key(QStringLiteral("gtvMvmtDIR2.Caption")).W(110).RO().Choices(moves);
    }
    model->SetColumns(cols, false);
    auto *view = new TGridView(page);
    view->setObjectName(detectors ? QStringLiteral("gtvTFDT") : QStringLiteral("gtvMvmt"));
    view->SetGridModel(model);
    view->setSortingEnabled(false);
    view->horizontalHeader()->setSectionsMovable(false);
    // Column 0 is the tick column on both grids; a click on its header toggles every row.
    view->SetColumnDelegate(0, new TTickColumnDelegate(view));
    view->setMinimumWidth(view->DeclaredWidth() + 40);
    view->setMinimumHeight(22 * 8 + 30);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, view](int section) {
        if (section == 0)
            GridChkHeaderClick(view);
    });
    box->addWidget(view, 1);

    auto *action = new QAction(this);
    action->setObjectName(detectors ? QStringLiteral("actDrawTfdtChart") : QStringLiteral("actDrawMvmtChart"));
    auto *button = new QToolButton(page);
    button->setObjectName(detectors ? QStringLiteral("btnDrawTfdtChart") : QStringLiteral("btnDrawMvmtChart"));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->addWidget(button);
    // Stores the widgets in this page kind's members and wires its draw action to the matching
    // search.
    if (detectors) {
        pgctlTfdtDataItems = tabs;
        mmTFDT = model;
        gtvTFDT = view;
        actDrawTfdtChart = action;
        btnDrawTfdtChart = button;
        connect(action, &QAction::triggered, this, &TfrmEmAnalysis::actDrawTfdtChartExecute);
    } else {
        pgctlIntDataItems = tabs;
        mmMvmt = model;
        gtvMvmt = view;
        actDrawMvmtChart = action;
        btnDrawMvmtChart = button;
        connect(action, &QAction::triggered, this, &TfrmEmAnalysis::actDrawMvmtChartExecute);
    }
    return page;
}

void TfrmEmAnalysis::BuildLegend(QWidget *parent)
{
    pnlIndex = new QWidget(parent);
    pnlIndex->setObjectName(QStringLiteral("pnlIndex"));
    auto *box = new QVBoxLayout(pnlIndex);
    box->setContentsMargins(0, 0, 0, 0);
    gbxIndex = new QGroupBox(pnlIndex);
    gbxIndex->setObjectName(QStringLiteral("gbxIndex"));
    auto *inner = new QVBoxLayout(gbxIndex);
    lstItems = new QListWidget(gbxIndex);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setItemDelegate(new TLegendItemDelegate(lstItems));
    lstItems->setMinimumWidth(240);
    inner->addWidget(lstItems);
    box->addWidget(gbxIndex, 1);
    // itemChanged also fires when code sets a check state, so every place that sets checks blocks
    // the list's signals, and only user ticks reach lstItemsChange.
    connect(lstItems, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        lstItemsChange(lstItems->row(item), item->checkState() == Qt::Checked);
    });
    connect(lstItems, &QListWidget::itemDoubleClicked, this, [this] { lstItemsDblClick(); });

    pnlIndexBtn = new QWidget(pnlIndex);
    pnlIndexBtn->setObjectName(QStringLiteral("pnlIndexBtn"));
    auto *bar = new QHBoxLayout(pnlIndexBtn);
    bar->setContentsMargins(0, 0, 0, 0);
    // Creates an action into *a, connects it to slot, and adds a text-only button that expands
    // across the bar.
    auto button = [this, bar](const char *name, QAction **a, void (TfrmEmAnalysis::*slot)()) {
        *a = new QAction(this);
        (*a)->setObjectName(QString::fromLatin1(name));
        connect(*a, &QAction::triggered, this, slot);
        auto *b = new QToolButton(pnlIndexBtn);
        b->setDefaultAction(*a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->addWidget(b);
    };
    button("actSelAll", &actSelAll, &TfrmEmAnalysis::actSelAllExecute);
    button("actSelRev", &actSelRev, &TfrmEmAnalysis::actSelRevExecute);
    // The attributes button runs the same handler as a double click.
    button("actAttr", &actAttr, &TfrmEmAnalysis::lstItemsDblClick);
    box->addWidget(pnlIndexBtn);
}

void TfrmEmAnalysis::FillMovementList()
{
    // Sixteen rows, direction-major (1/1, 1/2, 2/1 …), all starting unticked with "N".
    mmMvmt->Clear();
    for (int d = 1; d <= 8; ++d)
        for (int m = 1; m <= 2; ++m)
            mmMvmt->AddLoaded({QStringLiteral("N"), d, m});
}

void TfrmEmAnalysis::Retranslate()
{
    // Only sets the caption when the window has none, so a title already set stays when the
    // language changes.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    cbxDataType->setItemText(0, Tx(QStringLiteral("cbxDataType.Items0")));
    cbxDataType->setItemText(1, Tx(QStringLiteral("cbxDataType.Items1")));
    cbxChartType->setItemText(0, Tx(QStringLiteral("IDS_0")));
    cbxChartType->setItemText(1, Tx(QStringLiteral("IDS_1")));
    for (QTabWidget *tabs : {pgctlTfdtDataItems, pgctlIntDataItems})
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, Tx(tabs->widget(i)->objectName() + QStringLiteral(".Caption")));
    // The period kinds read in the language (and are still recognised by their text).
    const QStringList kinds = PeriodKindTexts();
    // Rewrites the texts in place, keeping the selected index; DrawChart matches the current text
    // against PeriodKindTexts, so both must be in the same language.
    for (QComboBox *c : {cbxSearchType, cbxINTSearchType})
        for (int i = 0; i < c->count() && i < kinds.size(); ++i)
            c->setItemText(i, kinds.at(i));
    gtvTFDT->Retranslate(kEmAnalysisTable);
    gtvMvmt->Retranslate(kEmAnalysisTable);
    // The movement list shows the texts of its codes.
    for (int c = 1; c <= 2; ++c) {
        // Rewrites the choice texts of the DIR1 and DIR2 columns from keys such as DIR1_3.
        TGridColumn &col = mmMvmt->ColumnRef(c);
        for (TGridItem &item : col.Items)
            item.Text = Tx(QStringLiteral("DIR%1_%2").arg(c).arg(item.Value.toInt()));
    }
    // The item texts changed without a model signal, so the view is repainted by hand.
    gtvMvmt->viewport()->update();
}

void TfrmEmAnalysis::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FShown limits the first-show setup to one run; later shows keep the user's pages and tabs.
    if (FShown)
        return;
    // FormShow: first pages, raw tabs, first period kinds.
    FShown = true;
    pcCondition->setCurrentIndex(cbxDataType->currentIndex());
    pgctlTfdtDataItems->setCurrentIndex(0);
    pgctlIntDataItems->setCurrentIndex(0);
    cbxSearchType->setCurrentIndex(0);
    cbxINTSearchType->setCurrentIndex(0);
}

QCheckBox *TfrmEmAnalysis::MeasureBox(const QString &name) const
{
    return FMeasureBoxes.value(name);
}

// ---------------------------------------------------------------- intersection

void TfrmEmAnalysis::SetTCDV_ID(int id)
{
    // The member is set before the text, so it holds the picked number even when the text does not
    // change.
    FTCDV_ID = id;
    // A changed text reads the name and the list; the same text shows them already.
    edtTCDV->setText(QString::number(id));
}

// Reads the intersection name and its detector rows in two worker reads. Results go into shared
// buffers that outlive the lambdas' copies. If RunKeyReadsAside reports false, the label and list
// are left as they were.
void TfrmEmAnalysis::LoadNameAndDetectors(int lc)
{
    const auto name = std::make_shared<QString>();
    const auto detectors = std::make_shared<TReportRows>();
    // The SQL gets two texts, each joined from two language keys.
    const QString sql = AnalysisDetectorListSql(Tx(QStringLiteral("IDS_14")) + Tx(QStringLiteral("IDS_15")),
                                                Tx(QStringLiteral("IDS_16")) + Tx(QStringLiteral("IDS_17")));
    const QList<THistoryAsideWork> reads{
        LcNameRead(lc, name), [lc, sql, detectors](QSqlDatabase &db, QSqlError *error) {
            return ReadRowsOn(db, {sql, {{QStringLiteral(":INT_LCNO"), lc}}}, detectors.get(), error);
        }};
    if (!RunKeyReadsAside(this, reads))
        return;
    lblTCDV_NAME->setText(*name);
    // The old rows are cleared only after both reads succeed.
    mmTFDT->Clear();
    LoadReportRows(mmTFDT, *detectors);
}

void TfrmEmAnalysis::PickIntersection()
{
    // A zero result, when nothing is picked, leaves the number as it was.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID))
        SetTCDV_ID(lc);
}

// ---------------------------------------------------------------- keys

QAction *TfrmEmAnalysis::ShownChartAction() const
{
    // Page 1 is movements; any other index draws detectors.
    return pcCondition->currentIndex() == 1 ? actDrawMvmtChart : actDrawTfdtChart;
}

bool TfrmEmAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in a measure check box draws the chart of the page shown and is consumed. Other
        // check boxes fall through to the default handling.
        if (enter && qobject_cast<QCheckBox *>(watched) && FMeasureBoxes.values().contains(static_cast<QCheckBox *>(watched))) {
            ShownChartAction()->trigger();
            return true;
        }
        // Enter in the watched combos and pickers goes through EnterKeyExecute with the draw
        // action of the page shown.
        if (enter && !qobject_cast<QCheckBox *>(watched))
            return EnterKeyExecute(key, ShownChartAction());
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- searches

QString TfrmEmAnalysis::PeriodText(bool from) const
{
    // Produces 14 digits: eight date digits (yyyyMMdd) then six time digits (HHmmss).
    const QDate d = (from ? edtFromYmd : edtToYmd)->date();
    const QTime t = (from ? edtFromHms : edtToHms)->time();
    return d.toString(QStringLiteral("yyyyMMdd")) + t.toString(QStringLiteral("HHmmss"));
}

bool TfrmEmAnalysis::CheckPeriod()
{
    const QDateTime from(edtFromYmd->date(), edtFromHms->time());
    const QDateTime to(edtToYmd->date(), edtToHms->time());
    // The start must be strictly before the end; equal times show the period message.
    if (from < to)
        return true;
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(), mkInformation);
    return false;
}

// Returns Search's result: true only means the checks passed, not that rows were read.
bool TfrmEmAnalysis::actDrawTfdtChartExecute()
{
    return Search(true);
}

bool TfrmEmAnalysis::actDrawMvmtChartExecute()
{
    return Search(false);
}

// Checks in order: intersection number, at least one ticked row, period. Each failure shows its
// message, focuses the control to fix and returns false.
bool TfrmEmAnalysis::Search(bool detectors)
{
    // Only the detector search takes the number in the edit; the movement search uses
    // the intersection last set.
    if (detectors && !edtTCDV->text().isEmpty())
        FTCDV_ID = edtTCDV->text().trimmed().toInt();
    if (FTCDV_ID < 1) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectIntMsg), KIT_T(T_SelectIntCaption), QString(), mkInformation);
        edtTCDV->setFocus();
        return false;
    }
    const TAnalysisSource raw = detectors ? TAnalysisSource::DetectorRaw : TAnalysisSource::MovementRaw;
    // Uses the raw source because the number of items depends only on the ticked rows, not on the
    // measures.
    if (TickedItems(raw).isEmpty()) {
        if (detectors)
            ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectDetMsg), KIT_T(T_SelectDetCaption), QString(), mkInformation);
        else
            ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_8")), Tx(QStringLiteral("IDS_9")), QString(),
                       mkInformation);
        (detectors ? gtvTFDT : gtvMvmt)->setFocus();
        return false;
    }
    if (!CheckPeriod())
        return false;
    // Tab 1 of the page's tab control selects the statistics source.
    const bool stats = (detectors ? pgctlTfdtDataItems : pgctlIntDataItems)->currentIndex() == 1;
    DrawChart(stats ? (detectors ? TAnalysisSource::DetectorStats : TAnalysisSource::MovementStats) : raw);
    return true;
}

// Empties the chart, FSeries and the legend together so their indexes stay aligned, then disables
// the legend and export actions.
void TfrmEmAnalysis::ClearChart()
{
    DBChart->Clear();
    FSeries.clear();
    lstItems->clear();
    EnableUpdate();
}

// Returns one item per ticked row, with one title per measure of the source, in AnalysisMeasures
// order, ticked or not. DrawChart's measure indices refer to that order.
QList<TAnalysisItem> TfrmEmAnalysis::TickedItems(TAnalysisSource source) const
{
    const QList<TAnalysisMeasure> measures = AnalysisMeasures(source);
    QList<TAnalysisItem> items;
    if (IsDetectorSource(source)) {
        for (int channel : TickedDetectors(*mmTFDT)) {
            // A detector item's key is its channel, and each title gets the channel number.
            TAnalysisItem item{{channel}, {}};
            for (const TAnalysisMeasure &m : measures)
                item.Titles << FillTitle(Tx(m.TitleKey), {QString::number(channel)});
            items << item;
        }
        return items;
    }
    // Movement rows whose tick column is not "N" count as ticked. The titles get the direction
    // text, the move text and the measure box's text, in that order.
    for (int r = 0; r < mmMvmt->RecordCount(); ++r) {
        if (mmMvmt->Text(r, 0) == QStringLiteral("N"))
            continue;
        const int dir = mmMvmt->Value(r, 1).toInt(), move = mmMvmt->Value(r, 2).toInt();
        TAnalysisItem item{{dir, move}, {}};
        for (const TAnalysisMeasure &m : measures)
            item.Titles << FillTitle(Tx(m.TitleKey), {TGridModel::ItemText(mmMvmt->Column(1), dir),
                                                      TGridModel::ItemText(mmMvmt->Column(2), move),
                                                      MeasureBox(m.Box)->text()});
        items << item;
    }
    return items;
}

void TfrmEmAnalysis::DrawChart(TAnalysisSource source)
{
    const bool detectors = IsDetectorSource(source);
    QComboBox *kindBox = detectors ? cbxSearchType : cbxINTSearchType;
    const QStringList kindTexts = PeriodKindTexts();
    TAnalysisQuery q;
    q.Source = source;
    // Maps the period combo's text back to its PeriodKindTexts index; text not found (-1) falls
    // back to kind 0.
    q.Kind = qMax(0, int(kindTexts.indexOf(kindBox->currentText())));
    q.TCDV_ID = FTCDV_ID;
    q.From = PeriodText(true);
    q.To = PeriodText(false);
    const QList<TAnalysisItem> items = TickedItems(source);
    if (detectors) {
        for (const TAnalysisItem &i : items)
            q.Detectors << i.Key.first();
    } else {
        for (const TAnalysisItem &i : items)
            q.Movements << qMakePair(i.Key.at(0), i.Key.at(1));
    }
    // The statement is built for the connected database's type.
    const TAnalysisStatement s = AnalysisChartStatement(DM->DBInfo().DBType, q);

    // Read on a worker with the search's progress and Cancel: a server that does not
    // answer never holds the window.
    // The rows are the read's own until it has ended.
    const auto read = std::make_shared<QList<TAnalysisRow>>();
    {
        QSqlError e;
        // Runs on a worker and fills the shared row buffer. A query error after the rows are read
        // (for example a stop part-way) is reported as failure.
        const THistoryAsideWork readRows = [s, source, read](QSqlDatabase &db, QSqlError *failure) {
            QSqlQuery qry(db);
            qry.setForwardOnly(true);
            if (!HistoryExec(qry, s.Sql, s.Params, failure))
                return false;
            *read = ReadAnalysisRows(qry, source);
            if (!qry.lastError().isValid())
                return true;
            *failure = qry.lastError(); // stopped while its rows were read
            return false;
        };
        const TReportRead outcome
            = RunSearchReads(this, detectors ? actDrawTfdtChart : actDrawMvmtChart, {readRows}, &e);
        // On any outcome but Read, the old chart and legend stay; only Failed shows the database
        // error.
        if (outcome != TReportRead::Read) {
            // The database's message, or that the connection was lost; the chart and the
            // legend of the last search stay, as after a cancel.
            if (outcome == TReportRead::Failed)
                DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
            return;
        }
    }
    const QList<TAnalysisRow> rows = std::move(*read);
    TWaitCursor wait;
    // The old chart is cleared only once rows have arrived. With no rows it stays empty, and the
    // legend and export actions are disabled.
    ClearChart();
    if (rows.isEmpty())
        return;
    // Statistics label the bottom axis by period kind; raw rows use IDS_57.
    DBChart->SetBottomTitle(Tx(IsStatsSource(source) ? AnalysisPeriodKindOf(q.Kind).AxisKey : QStringLiteral("IDS_57")));
    m_nLastColorIndex = 1;
    QList<int> measures;
    const QList<TAnalysisMeasure> all = AnalysisMeasures(source);
    // Collects the indices, in AnalysisMeasures order, of the measures whose boxes are checked.
    for (int m = 0; m < all.size(); ++m)
        if (MeasureBox(all.at(m).Box)->isChecked())
            measures << m;
    const auto kind = TSeriesType(cbxChartType->currentData().toInt());
    const TAnalysisBuild build = BuildAnalysisSeries(rows, items, measures, kind);
    // The next colour comes from the build, so later series continue the palette.
    m_nLastColorIndex = build.NextColorIndex;
    lstItems->setUpdatesEnabled(false);
    for (const TAnalysisSeries &series : build.Series) {
        // FSeries gets the series before AddLegendItem, whose RefreshLegendItem reads FSeries at
        // the new row's index.
        FSeries << series;
        AddLegendItem(series);
        DBChart->AddSeries(series);
    }
    lstItems->setUpdatesEnabled(true);
    // The left axis runs from 0 to the maximum that CalcYAxisMax works out over FSeries with
    // minimum 0.
    DBChart->SetLeftRange(0, CalcYAxisMax(0));
    {
        // Blocked so that setting the slider does not also call trbTfdtChange; the bottom range is
        // set directly below. qMax(1, …) keeps the range valid when MaxCount is 0.
        const QSignalBlocker block(trbTfdt);
        trbTfdt->setMaximum(qMax(1, build.MaxCount));
        trbTfdt->setValue(build.MaxCount);
    }
    DBChart->SetBottomRange(0, build.MaxCount);
    EnableUpdate();
}

void TfrmEmAnalysis::trbTfdtChange(int position)
{
    // The slider limits the bottom axis to positions 0..position, showing only the first points.
    DBChart->SetBottomRange(0, position);
}

// ---------------------------------------------------------------- legend

void TfrmEmAnalysis::AddLegendItem(const TAnalysisSeries &s)
{
    // Blocked so the initial setCheckState does not reach lstItemsChange.
    const QSignalBlocker block(lstItems);
    auto *item = new QListWidgetItem(s.Title, lstItems);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(s.Visible ? Qt::Checked : Qt::Unchecked);
    // Plain Qt::UserRole records the row index, which equals the series index.
    item->setData(Qt::UserRole, int(lstItems->count() - 1));
    RefreshLegendItem(lstItems->count() - 1);
}

void TfrmEmAnalysis::RefreshLegendItem(int index)
{
    QListWidgetItem *item = lstItems->item(index);
    // Does nothing unless the index is valid for both the list and FSeries.
    if (!item || index >= FSeries.size())
        return;
    const QSignalBlocker block(lstItems);
    item->setData(RoleKind, int(FSeries.at(index).Kind));
    // The colour is the stored one; the delegate passes it through ReadableOnWhite when painting.
    item->setData(RoleColour, FSeries.at(index).Color);
    item->setCheckState(FSeries.at(index).Visible ? Qt::Checked : Qt::Unchecked);
}

void TfrmEmAnalysis::EnableUpdate()
{
    // The select, invert, attributes and export actions are enabled only while the legend has
    // rows.
    const bool items = lstItems->count() > 0;
    for (QAction *a : {actSelAll, actSelRev, actAttr, actExport})
        a->setEnabled(items);
}

bool TfrmEmAnalysis::SetSeriesActive(int index, bool active)
{
    // Returns false for an index out of range or an unchanged state, so callers can skip
    // rescaling.
    if (index < 0 || index >= FSeries.size() || FSeries.at(index).Visible == active)
        return false;
    FSeries[index].Visible = active;
    DBChart->SetShown(index, active);
    return true;
}

double TfrmEmAnalysis::CalcYAxisMax(double minimum) const
{
    // The :: qualifier calls the free function over FSeries, not this member.
    return ::CalcYAxisMax(FSeries, minimum);
}

void TfrmEmAnalysis::lstItemsChange(int index, bool ticked)
{
    // Rescales the left axis, keeping its current minimum, only when the visibility really
    // changed.
    if (SetSeriesActive(index, ticked))
        DBChart->SetLeftRange(DBChart->LeftMin(), CalcYAxisMax(DBChart->LeftMin()));
}

void TfrmEmAnalysis::ApplyLegendChecks()
{
    // Applies every legend row's check state to its series, then rescales the left axis once.
    for (int i = 0; i < lstItems->count() && i < FSeries.size(); ++i)
        SetSeriesActive(i, lstItems->item(i)->checkState() == Qt::Checked);
    DBChart->SetLeftRange(DBChart->LeftMin(), CalcYAxisMax(DBChart->LeftMin()));
}

void TfrmEmAnalysis::actSelAllExecute()
{
    {
        // Signals are blocked while checking every row, so ApplyLegendChecks applies them all in
        // one pass.
        const QSignalBlocker block(lstItems);
        for (int i = 0; i < lstItems->count(); ++i)
            lstItems->item(i)->setCheckState(Qt::Checked);
    }
    ApplyLegendChecks();
}

void TfrmEmAnalysis::actSelRevExecute()
{
    {
        const QSignalBlocker block(lstItems);
        for (int i = 0; i < lstItems->count(); ++i) {
            QListWidgetItem *item = lstItems->item(i);
            // Inverts each row's check; the series follow in ApplyLegendChecks.
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    }
    ApplyLegendChecks();
}

void TfrmEmAnalysis::lstItemsDblClick()
{
    const int index = lstItems->currentRow();
    // Needs a current, selected row that has a series; otherwise it shows the IDS_5/IDS_6 message.
    if (index < 0 || index >= FSeries.size() || !lstItems->currentItem()->isSelected()) {
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_5")), Tx(QStringLiteral("IDS_6")), QString(),
                   mkInformation);
        return;
    }
    const TSeriesType oldKind = FSeries.at(index).Kind;
    TfrmGrph_Prop dialog(this);
    dialog.lblSrsTitle->setText(FSeries.at(index).Title);
    dialog.chxSrsActive->setChecked(FSeries.at(index).Visible);
    dialog.SetSrsColor(FSeries.at(index).Color);
    dialog.SetSrsTypeBtn(oldKind);
    dialog.setWindowTitle(Tx(QStringLiteral("IDS_7")));
    // Nothing changes unless the dialog returns Accepted.
    if (RunSeriesDialog(&dialog) != QDialog::Accepted)
        return;
    // Visibility and colour are written to FSeries and the chart. The kind changes only when the
    // dialog's kind differs, and the legend row is refreshed from FSeries.
    SetSeriesActive(index, dialog.chxSrsActive->isChecked());
    FSeries[index].Color = dialog.SrsColor();
    DBChart->SetColour(index, dialog.SrsColor());
    if (dialog.FSeriesType != oldKind)
        ChangeSeriesKind(index, dialog.FSeriesType);
    RefreshLegendItem(index);
    lstItems->viewport()->update();
}

void TfrmEmAnalysis::ChangeSeriesKind(int index, TSeriesType kind)
{
    // Skips an index out of range or an unchanged kind.
    if (index < 0 || index >= FSeries.size() || FSeries.at(index).Kind == kind)
        return;
    FSeries[index].Kind = kind;
    DBChart->SetKind(index, kind);
    RefreshLegendItem(index);
}

void TfrmEmAnalysis::cbxChartTypeChange()
{
    // Applies the combo's kind to every series; ChangeSeriesKind skips rows beyond FSeries and
    // series already of that kind.
    const auto kind = TSeriesType(cbxChartType->currentData().toInt());
    for (int i = 0; i < lstItems->count(); ++i)
        ChangeSeriesKind(i, kind);
    lstItems->viewport()->update();
}

void TfrmEmAnalysis::GridChkHeaderClick(TGridView *view)
{
    TGridModel *list = view->GridModel();
    const int focused = view->FocusedRecord();
    // FChk.Click gives the new header state: "Y" ticks every row, anything else clears them.
    const QString tick = FChk.Click();
    // The bulk change is wrapped in BeginUpdate/EndUpdate, and the focused record is restored
    // afterwards.
    list->BeginUpdate();
    SelectDetectors(list, tick == QStringLiteral("Y") ? TDetectorSelect::All : TDetectorSelect::None);
    list->EndUpdate();
    if (focused >= 0)
        view->FocusRecord(focused);
}

// ---------------------------------------------------------------- 3D and panes

void TfrmEmAnalysis::chx3dClick()
{
    // Shown3dControls decides which of the orthogonal box and the rotation pairs show for the two
    // box states.
    DBChart->Set3D(chx3d->isChecked());
    const T3dControlsShown shown = Shown3dControls(chx3d->isChecked(), chx3dOrthogonal->isChecked());
    chx3dOrthogonal->setVisible(shown.Orthogonal);
    btn3dRotation->setVisible(shown.RotationButtons);
    btn3dEval->setVisible(shown.RotationButtons);
}

void TfrmEmAnalysis::chx3dOrthogonalClick()
{
    // Only the rotation pairs depend on the orthogonal box; its own visibility follows chx3d.
    DBChart->SetOrthogonal(chx3dOrthogonal->isChecked());
    const T3dControlsShown shown = Shown3dControls(chx3d->isChecked(), chx3dOrthogonal->isChecked());
    btn3dRotation->setVisible(shown.RotationButtons);
    btn3dEval->setVisible(shown.RotationButtons);
}

void TfrmEmAnalysis::pmiShowLeftPnlClick()
{
    // The checkable action has already toggled its check when triggered fires, so the pane follows
    // the new state.
    pcCondition->setVisible(pmiShowLeftPnl->isChecked());
}

void TfrmEmAnalysis::pmiShowRightPnlClick()
{
    pnlIndex->setVisible(pmiShowRightPnl->isChecked());
}

// ---------------------------------------------------------------- export

QString TfrmEmAnalysis::ExportName() const
{
    // The value part is "<data type>,<number>" when a number is typed, and empty otherwise.
    const QString value = edtTCDV->text().isEmpty() ? QString() : cbxDataType->currentText() + QLatin1Char(',') + edtTCDV->text();
    return ExportNameCaptionValueDate(windowTitle(), value, QDate::currentDate());
}

void TfrmEmAnalysis::actExportExecute()
{
    // With no series nothing is exported, which matches the disabled action.
    if (lstItems->count() == 0)
        return;
    const QString file = AskSaveFile(this, QString(), ExportName(), Tx(QStringLiteral("SaveDialog.Filter")),
                                     QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    const QImage picture = DBChart->Picture();
    // A BMP copy of the picture is also written to the app data path.
    picture.save(GetAppDataPath() + QStringLiteral("temp_emanalysis_chart.bmp"), "BMP");
    TWorkbookSheet sheet;
    sheet.Name = windowTitle();
    sheet.Picture = TWorkbookPicture{picture, QStringLiteral("Chart"), 1, 1, 17, 8};
    QString error;
    const TWorkbookSaveResult result = ComposeWorkbook(file, {sheet}, 0, &error);
    // After the in-use message the code still goes on to OpenExcel; only Failed returns early.
    if (result == TWorkbookSaveResult::TargetInUse) {
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_24")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_25")),
                   Tx(QStringLiteral("IDS_26")), QString(), mkError);
    } else if (result == TWorkbookSaveResult::Failed) {
        ShowExportFailed(this, error);
        return;
    }
    OpenExcel(this, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
}

/*
 * Builds the phase history window of one intersection: a map page, a 16-row phase table and a grid
 * of cycle records. The constructor builds the widgets, presets the period to yesterday, and takes
 * the legend colours, the admin-only tools and an optional page from a host shared by all windows.
 * SetTCDV_ID stores the live record, the movements and the controller type, which Search,
 * DrawMovements and ApplyHistoryLayout read later. Search runs four statements on a worker into a
 * shared TPhaseSearchRead and changes the screen only after a full read. Page messages pass
 * through FMapLink. Export writes the grids and a map picture into a workbook beside the window.
 */
#include "history/untTCDV_HS_Phase.h"

#include <QSaveFile>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "core/frames/WindowCore.h"
#include "core/services/FileDialogService.h"
#include "core/workbook/GridExport.h"
#include "core/workbook/GridExportAside.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/legend/PhaseImageList.h"
#include "core/services/Quorval.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/texts/untCodeToText.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/QuorvalBase.h"
#include "windowkit/HistoryPeriod.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/ReportFrame.h"
#include "history/HistorySql.h"
#include "history/PhaseHistory.h"
#include "core/texts/KitTexts.h"

namespace {

// Serves both as the window core's name and as the text table that Tx reads every caption from.
const QString kPhaseTable = QStringLiteral("TfrmTCDV_HS_Phase");
// Sixteen rows: one four-row label block followed by six two-row label pairs.
constexpr int kPhaseRows = 16;
constexpr int kLabelCol = 0;
constexpr int kRingCol = 1;
constexpr int kFirstPhaseCol = 2;

// A function-local static, built on first use. SetPhaseHistoryHost replaces it by copy. Each
// window reads it again on every call, so a newly set host also reaches windows that already
// exist.
TPhaseHistoryHost &HostRef()
{
    static TPhaseHistoryHost host;
    return host;
}

// The texts' "%d" and "%s" take the values in order.
QString FormatText(const QString &format, const QStringList &values)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('%') && i + 1 < format.size()
            && (format.at(i + 1) == QLatin1Char('d') || format.at(i + 1) == QLatin1Char('s'))) {
            out += values.value(next++);
            ++i;
            continue;
        }
        out += format.at(i);
    }
    return out;
}

// The phase columns: the movement pictures in rows 0 and 2 (the shared movement
// picture item's values, 1 to 10), the movement texts of rows 1 and 3 centred, the
// times right-aligned.
class TPhaseCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Matches the cell's text against the repository item's values and returns the matched value
    // minus one as the image index, so a cell holding 3 draws picture 2. An empty value, a missing
    // item or no match gives -1, which means no picture.
    static int Picture(const QVariant &value)
    {
        const TRepositoryItem *item = GridResources::Item(QStringLiteral("cxEditRepositoryImageComboBoxMvmtText"));
        if (!item)
            return -1;
        for (const auto &v : item->Values)
            if (!v.first.toString().isEmpty() && v.first.toString() == value.toString())
                return v.first.toInt() - 1;
        return -1;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Rows 1, 3 and all timing rows paint as ordinary text. Only the two picture rows are
        // drawn here.
        if (index.row() != 0 && index.row() != 2) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The text is cleared so the style draws only the background, selection and focus, and the
        // picture then goes on top.
        o.text.clear();
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        const int picture = Picture(index.data(Qt::EditRole));
        if (picture < 0)
            return;
        const QPixmap pic = imgPhase().Pixmap(picture);
        // The picture is scaled into the cell minus one pixel on each side, keeping its aspect,
        // then centred. For example, a 32x32 picture in a 56x20 cell becomes 18x18.
        QRect r(QPoint(0, 0), pic.size().scaled(option.rect.size() - QSize(2, 2), Qt::KeepAspectRatio));
        r.moveCenter(option.rect.center());
        painter->drawPixmap(r, pic);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows 0 to 3 (pictures and movement texts) are centred. Rows from 4 on hold times and are
        // right-aligned.
        option->displayAlignment = index.row() < 4 ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter);
    }
};

// The label column: white, the text centred both ways, in a smaller font where the
// merged cell is too low for its lines.
class TPhaseLabelDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        const QString text = index.data(Qt::DisplayRole).toString();
        QFont font = option.font;
        const QRect room = option.rect.adjusted(2, 1, -2, -1);
        // Tries at most four times, each at 85% of the previous size, and stops at the first size
        // that fits. The font after the fourth shrink is used without a further check: 9 pt can
        // end at 4.7 pt (9, 7.65, 6.5, 5.53, 4.7).
        for (int i = 0; i < 4; ++i) {
            const QRect need = QFontMetrics(font).boundingRect(room, Qt::AlignCenter, text);
            if (need.height() <= room.height() && need.width() <= room.width())
                break;
            // A font sized in pixels shrinks the same way, but never below 6 pixels.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * 0.85);
            else
                font.setPixelSize(qMax(6, int(font.pixelSize() * 0.85)));
        }
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(room, Qt::AlignCenter, text);
        painter->restore();
    }
};

// Returns HistoryExec's error. An invalid QSqlError means success, which is why ReadSearch tests
// isValid after each call.
QSqlError Open(QSqlQuery &q, const QString &sql, const QVariantMap &params)
{
    QSqlError e;
    HistoryExec(q, sql, params, &e);
    return e;
}

} // namespace

// What one search of the window reads.
struct TPhaseSearchRead
{
    std::optional<std::pair<int, int>> Startup; // the start-up variables' two main phases
    TSigPedRing Rings[2];                       // the signal steps of ring A and ring B
    std::optional<std::array<quint8, 8>> Splits; // the period's earliest ring A splits
    QList<QVariantList> History;                // the period's cycle records
};

void SetPhaseHistoryHost(const TPhaseHistoryHost &host) { HostRef() = host; }
const TPhaseHistoryHost &PhaseHistoryHost() { return HostRef(); }

TfrmTCDV_HS_Phase::TfrmTCDV_HS_Phase(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmTCDV_HS_Phase"));
    // The window deletes itself when it closes. closeEvent refuses the close while the page is
    // loading, so it is never deleted mid-load.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildUi();
    // The period of yesterday.
    const QDate yesterday = QDateTime::currentDateTime().addSecs(-24 * 3600).date();
    edtFromYmd->setDate(yesterday);
    edtToYmd->setDate(yesterday);
    edtFromHms->setTime(QTime(0, 0, 0));
    edtToHms->setTime(QTime(23, 59, 59));
    // The arrow colours of the main window's legend.
    const TMapLegend legend = PhaseHistoryHost().Legend ? PhaseHistoryHost().Legend() : TMapLegend::Defaults();
    FGreenMvmtColor = legend.GreenMvmt;
    FYellowMvmtColor = legend.YellowMvmt;
    // The page refresh and developer tools are shown and enabled only in admin mode. With no DM
    // they stay hidden.
    const bool admin = DM && DM->G_ADMIN_MODE;
    btnWebViewRefresh->setVisible(admin);
    btnShowDevTools->setVisible(admin);
    actWebViewRefresh->setEnabled(admin);
    actShowDevTool->setEnabled(admin);
    // A page exists only if the host supplies MakePage. Every later use of the page checks FPage
    // first, so the window works without a map.
    if (PhaseHistoryHost().MakePage)
        FPage = PhaseHistoryHost().MakePage(this, pnlMapView);
    if (FPage)
        FPage->SetMapViewInit([this] { InitMapView(); });
    // The core calls Retranslate again on each language change. This first call finds the phase
    // model without columns, so it only sets texts, and the two calls below build the grids once.
    FCore = new TWindowCore(this, kPhaseTable, [this] { Retranslate(); });
    Retranslate();
    InitPhaseTable();
    ApplyHistoryLayout();
    // Every 250 ms the export and map-save actions are brought in line with the page's loading
    // state, because the page does not always say when loading ends.
    auto *timer = new QTimer(this);
    timer->setInterval(250);
    connect(timer, &QTimer::timeout, this, &TfrmTCDV_HS_Phase::UpdateActions);
    timer->start();
    UpdateActions();
}

TfrmTCDV_HS_Phase::~TfrmTCDV_HS_Phase()
{
    // The page is released at the start of destruction, before the other members and the child
    // widgets it sits in.
    FPage.reset();
}

void TfrmTCDV_HS_Phase::BuildUi()
{
    resize(1500, 900);
    auto *root = new QVBoxLayout(this);
    // The bar is built before the search row so it sits at the top; its actions are then tied to
    // Search and Export.
    BuildBar(this, root);
    connect(actSearch, &QAction::triggered, this, &TfrmTCDV_HS_Phase::Search);
    connect(actExport, &QAction::triggered, this, &TfrmTCDV_HS_Phase::Export);

    BuildSearchRow(root);

    // The map on the left, the phase table on the right, the history below.
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *upper = new QWidget(split);
    auto *upperLayout = new QHBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(BuildMapPanel(upper), 1);
    upperLayout->addWidget(BuildPhasePanel(upper), 1);
    split->addWidget(upper);
    split->addWidget(BuildHistoryPanel(split));
    // The upper part (map and phase table) takes three shares and the history takes two. Neither
    // part can be dragged down to nothing.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    root->addWidget(split, 1);

    // The phase table: 16 fixed rows, band headers only, no editing or sorting.
    FPhaseModel = new TGridModel(this);
    FPhaseModel->SetReadOnly(true);
    gtvHistory->SetIndicatorVisible(true);
    gtvPhaseInfo->SetIndicatorVisible(false);
    gtvPhaseInfo->setSortingEnabled(false);
    gtvPhaseInfo->verticalHeader()->setDefaultSectionSize(20);
    gtvPhaseInfo->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gtvPhaseInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvPhaseInfo->horizontalHeader()->setSectionsMovable(false);
    FHistoryModel = new TGridModel(this);
    FHistoryModel->SetReadOnly(true);
    gtvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gtvHistory->setSortingEnabled(false);
    gtvHistory->horizontalHeader()->setSectionsMovable(false);
    gtvHistory->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gtvHistory->verticalHeader()->setDefaultSectionSize(20);
    // Room for seven 20-pixel rows plus 50 pixels for the header and frame.
    gtvHistory->setMinimumHeight(20 * 7 + 50);
}

// The search row: the intersection with its picker, the period, the signal kind.
void TfrmTCDV_HS_Phase::BuildSearchRow(QVBoxLayout *root)
{
    auto *top = new QHBoxLayout;
    edtTCDV = new QLineEdit(this);
    edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    // The intersection is chosen only through the picker button or Ctrl+Enter. The edit shows the
    // chosen name.
    edtTCDV->setReadOnly(true);
    edtTCDV->setMinimumWidth(180);
    btnTCDV = new QToolButton(this);
    btnTCDV->setObjectName(QStringLiteral("btnTCDV"));
    btnTCDV->setText(QStringLiteral("..."));
    connect(btnTCDV, &QToolButton::clicked, this, &TfrmTCDV_HS_Phase::PickIntersection);
    // Because this is a WidgetShortcut, Ctrl+Enter opens the picker only while the name edit has
    // focus.
    auto *pick = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), edtTCDV);
    pick->setContext(Qt::WidgetShortcut);
    connect(pick, &QShortcut::activated, this, &TfrmTCDV_HS_Phase::PickIntersection);
    lblSA_NAME = new QLabel(this);
    // Plain text, so a stored name shows exactly as written.
    lblSA_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSA_NAME->setObjectName(QStringLiteral("lblSA_NAME"));
    lblSA_NAME->setMinimumWidth(140);
    edtFromYmd = new QDateEdit(this);
    edtFromYmd->setObjectName(QStringLiteral("edtFromYmd"));
    edtFromYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtFromYmd->setCalendarPopup(true);
    edtFromHms = new QTimeEdit(this);
    edtFromHms->setObjectName(QStringLiteral("edtFromHms"));
    edtFromHms->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AcceptTypedDigits(edtFromHms);
    edtToYmd = new QDateEdit(this);
    edtToYmd->setObjectName(QStringLiteral("edtToYmd"));
    edtToYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtToYmd->setCalendarPopup(true);
    edtToHms = new QTimeEdit(this);
    edtToHms->setObjectName(QStringLiteral("edtToHms"));
    edtToHms->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AcceptTypedDigits(edtToHms);
    cbxGennType = new QComboBox(this);
    cbxGennType->setObjectName(QStringLiteral("cbxGennType"));
    cbxGennType->setMinimumWidth(120);
    // activated fires only on a user's choice, not on the programmatic refills below. Picking a
    // plan class therefore runs the search at once.
    connect(cbxGennType, qOverload<int>(&QComboBox::activated), this, [this](int) { actSearch->trigger(); });
    top->addWidget(edtTCDV);
    top->addWidget(btnTCDV);
    top->addWidget(lblSA_NAME);
    top->addSpacing(8);
    top->addWidget(edtFromYmd);
    top->addWidget(edtFromHms);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(edtToYmd);
    top->addWidget(edtToHms);
    top->addSpacing(8);
    top->addWidget(cbxGennType);
    top->addStretch();
    root->addLayout(top);
}

// The map panel: the intersection's name, the page's refresh, tools and saved view
// above the map page.
QWidget *TfrmTCDV_HS_Phase::BuildMapPanel(QWidget *upper)
{
    auto *mapBox = new QWidget(upper);
    auto *mapLayout = new QVBoxLayout(mapBox);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    auto *mapBar = new QHBoxLayout;
    lblTCDV_NAME = new QLabel(mapBox);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName(QStringLiteral("lblTCDV_NAME"));
    auto action = [this](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto button = [mapBox](const char *name, QAction *a) {
        auto *b = new QToolButton(mapBox);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    actWebViewRefresh = action("actWebViewRefresh");
    actShowDevTool = action("actShowDevTool");
    actSaveMapView = action("actSaveMapView");
    btnWebViewRefresh = button("btnWebViewRefresh", actWebViewRefresh);
    btnShowDevTools = button("btnShowDevTools", actShowDevTool);
    btnSaveMapView = button("btnSaveMapView", actSaveMapView);
    // The refresh restarts the page link's state before reloading the page, so the reload's
    // messages are handled from the start.
    connect(actWebViewRefresh, &QAction::triggered, this, [this] {
        FMapLink.Restart();
        if (FPage)
            FPage->Reload();
    });
    connect(actShowDevTool, &QAction::triggered, this, [this] {
        if (FPage)
            FPage->ShowDevTools();
    });
    connect(actSaveMapView, &QAction::triggered, this, &TfrmTCDV_HS_Phase::SaveMapView);
    mapBar->addWidget(lblTCDV_NAME, 1);
    mapBar->addWidget(btnWebViewRefresh);
    mapBar->addWidget(btnShowDevTools);
    mapBar->addWidget(btnSaveMapView);
    mapLayout->addLayout(mapBar);
    pnlMapView = new QWidget(mapBox);
    pnlMapView->setObjectName(QStringLiteral("pnlMapView"));
    pnlMapView->setMinimumSize(420, 380);
    // An empty layout with no margins, ready for a child view to fill the panel.
    new QVBoxLayout(pnlMapView);
    pnlMapView->layout()->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(pnlMapView, 1);
    return mapBox;
}

// The phase panel: its caption over the phase table.
QWidget *TfrmTCDV_HS_Phase::BuildPhasePanel(QWidget *upper)
{
    auto *phaseBox = new QWidget(upper);
    auto *phaseLayout = new QVBoxLayout(phaseBox);
    phaseLayout->setContentsMargins(0, 0, 0, 0);
    lblPHASE_INFO = new QLabel(phaseBox);
    lblPHASE_INFO->setObjectName(QStringLiteral("lblPHASE_INFO"));
    phaseLayout->addWidget(lblPHASE_INFO);
    gtvPhaseInfo = new TGridView(phaseBox);
    gtvPhaseInfo->setObjectName(QStringLiteral("gtvPhaseInfo"));
    phaseLayout->addWidget(gtvPhaseInfo, 1);
    return phaseBox;
}

// The history panel: the grid of the steps with the status line below.
QWidget *TfrmTCDV_HS_Phase::BuildHistoryPanel(QWidget *split)
{
    auto *lower = new QWidget(split);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    gtvHistory = new TGridView(lower);
    gtvHistory->setObjectName(QStringLiteral("gtvHistory"));
    lowerLayout->addWidget(gtvHistory, 1);
    auto *status = new QHBoxLayout;
    spStatus = new QLabel(lower);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    lblUnit = new QLabel(lower);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    status->addWidget(spStatus, 1);
    status->addWidget(lblUnit);
    lowerLayout->addLayout(status);
    return lower;
}

QString TfrmTCDV_HS_Phase::Tx(const QString &key) const { return siText(kPhaseTable, key); }

void TfrmTCDV_HS_Phase::Retranslate()
{
    // The title is set only while it is empty, so a title set by the caller survives language
    // changes.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    TranslateBar(kPhaseTable);
    actSaveMapView->setText(Tx(QStringLiteral("actSaveMapView.Caption")));
    actWebViewRefresh->setText(Tx(QStringLiteral("actWebViewRefresh.Caption")));
    actShowDevTool->setText(Tx(QStringLiteral("actShowDevTool.Caption")));
    lblUnit->setText(Tx(QStringLiteral("lblUnit.Caption")));
    // The placeholder caption is written when the label is empty or no intersection is chosen.
    // After a search has shown a main phase, a language change keeps that text.
    if (lblPHASE_INFO->text().isEmpty() || FTCDV_ID < 1)
        lblPHASE_INFO->setText(Tx(QStringLiteral("IDS_140")));
    // The plan classes keep their position: two items (general and special plan) or
    // six (general and five special plans).
    const int index = cbxGennType->currentIndex();
    QStringList items{Tx(QStringLiteral("cbxGennType.Items0"))};
    // More than two items means the six-item form: the general item followed by the texts IDS_169
    // to IDS_173.
    if (cbxGennType->count() > 2)
        for (int i = 169; i <= 173; ++i)
            items << Tx(QStringLiteral("IDS_%1").arg(i));
    else
        items << Tx(QStringLiteral("IDS_168"));
    {
        // Signals are blocked so that clearing and refilling the combo emit no change signals.
        const QSignalBlocker block(cbxGennType);
        cbxGennType->clear();
        cbxGennType->addItems(items);
        cbxGennType->setCurrentIndex(qBound(0, index, items.size() - 1));
    }
    // The grids are rebuilt only once they exist. The constructor's first call skips this, and the
    // constructor builds them right after.
    if (FPhaseModel && FPhaseModel->ColumnCount() > 0) {
        InitPhaseTable();
        ApplyHistoryLayout();
    }
}

// ---------------------------------------------------------------- the intersection

void TfrmTCDV_HS_Phase::SetTCDV_ID(int tcdvId)
{
    // The id and both names are stored even for 0 or less, which clears the selection. Only a
    // positive id reads the live record and the plan classes.
    FTCDV_ID = tcdvId;
    edtTCDV->setText(GetLcName(tcdvId));
    lblSA_NAME->setText(GetLcSaName(tcdvId));
    if (tcdvId <= 0)
        return;
    // The live record comes from the host. Without one, FHasMovements is false and Search fills no
    // movement rows.
    FLC_INFO = PhaseHistoryHost().LiveRecord ? PhaseHistoryHost().LiveRecord(tcdvId) : PSTT_LC_INFO();
    FHasMovements = bool(FLC_INFO);
    FMovements = FLC_INFO ? FLC_INFO->Movements : TMovementBlock{};
    FLCType = GetLcTypeEx(tcdvId);
    QStringList items;
    for (int i = 0; i < cbxGennType->count(); ++i)
        items << cbxGennType->itemText(i);
    QStringList several;
    for (int i = 169; i <= 173; ++i)
        several << Tx(QStringLiteral("IDS_%1").arg(i));
    // PhasePlanClassItems chooses the list for the controller type. The combo is refilled only if
    // that list differs from what it shows, and either way the choice returns to the first item.
    const QStringList now = PhasePlanClassItems(FLCType, items, Tx(QStringLiteral("IDS_168")), several);
    const QSignalBlocker block(cbxGennType);
    if (now != items) {
        cbxGennType->clear();
        cbxGennType->addItems(now);
    }
    cbxGennType->setCurrentIndex(0);
}

void TfrmTCDV_HS_Phase::PickIntersection()
{
    // A zero from the picker, meaning nothing was picked, keeps the current intersection.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID))
        SetTCDV_ID(lc);
}

// ---------------------------------------------------------------- the page

bool TfrmTCDV_HS_Phase::IsLoading() const { return FPage && FPage->IsLoading(); }

void TfrmTCDV_HS_Phase::UpdateActions()
{
    // Export and map-save need a settled page. With no page, IsLoading is false, so both stay
    // enabled.
    const bool idle = !IsLoading();
    actExport->setEnabled(idle);
    actSaveMapView->setEnabled(idle);
}

void TfrmTCDV_HS_Phase::LoadPage()
{
    if (!FPage)
        return;
    // The loading flag is set before Load, so the actions and the close guard see the page as busy
    // at once.
    FPage->SetIsLoading(true);
    // Without DM the page loads an empty address.
    FPage->Load(DM ? DM->G_MONITOR_URL : QString());
    UpdateActions();
}

void TfrmTCDV_HS_Phase::Run(const QString &script)
{
    if (FPage)
        FPage->ExecuteJavaScript(script);
}

void TfrmTCDV_HS_Phase::InitMapView()
{
    if (!FPage || !FPage->BrowserExists())
        return;
    FLat = FLC_INFO ? FLC_INFO->cx.str() : QString();
    FLng = FLC_INFO ? FLC_INFO->cy.str() : QString();
    const QStringList init = PhaseMapInitScripts(FLat, FLng, DM ? DM->G_MAP_MAX_ZOOM : 19,
                                                 DM ? DM->G_TILE_URL : QString(), DM ? DM->G_MAP_NAME : QString());
    // The position comes from the live record and is empty without one.
    if (init.isEmpty()) {
        // No position (or none that is a number): nothing runs and the loading ends.
        FPage->SetIsLoading(false);
        UpdateActions();
        return;
    }
    for (const QString &s : init)
        Run(s);
    // The movements are drawn after the init scripts and before loadEnd, which runs last.
    DrawMovements();
    Run(QStringLiteral(" window.loadEnd();"));
}

void TfrmTCDV_HS_Phase::DrawMovements()
{
    if (!FLC_INFO)
        return;
    FLat = FLC_INFO->cx.str();
    FLng = FLC_INFO->cy.str();
    // Movement numbers are labelled unless the host's legend turns them off. Without a legend they
    // are shown.
    const bool label = PhaseHistoryHost().Legend ? PhaseHistoryHost().Legend().ShowMvmtNo : true;
    // Drawn for the plan class chosen now, in the legend's green movement colour read at
    // construction.
    for (const QString &s : PhaseMovementScripts(*FLC_INFO, cbxGennType->currentIndex(), FGreenMvmtColor, label))
        Run(s);
}

bool TfrmTCDV_HS_Phase::PageMessage(const QString &name, const QVariantList &args)
{
    // FMapLink handles the message. A load step also refreshes the actions. The result tells the
    // caller whether the message belonged to the page link.
    const TMapPageLink::TStep step = FMapLink.Handle(name, args, FPage.get(), this, PhaseHistoryHost());
    if (step == TMapPageLink::psLoadStep)
        UpdateActions();
    return step != TMapPageLink::psNotMine;
}

void TfrmTCDV_HS_Phase::PageLate()
{
    UpdateActions();
}

void TfrmTCDV_HS_Phase::PageLoadFailed()
{
    TMapPageLink::Failed(FPage.get());
    UpdateActions();
}

void TfrmTCDV_HS_Phase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on the first show only. It clears the phase cells and, if an intersection was set
    // before showing, loads the page. Later loads come from Search.
    if (FShown)
        return;
    FShown = true;
    ShowPhaseCells(TPhaseTableCells{});
    if (FTCDV_ID > 0)
        LoadPage();
}

void TfrmTCDV_HS_Phase::closeEvent(QCloseEvent *event)
{
    // A close during loading is ignored. Because the window deletes itself on close, this keeps it
    // alive until the page settles.
    if (IsLoading()) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------- the grids

void TfrmTCDV_HS_Phase::InitPhaseTable()
{
    TGridColumns cols;
    // The label and ring columns share the items band. With bands-only headers, that one caption
    // spans both.
    cols << TGridColumn(QStringLiteral("LABEL"), Tx(QStringLiteral("bndItems.Caption")))
                .W(56)
                .InBand(Tx(QStringLiteral("bndItems.Caption")));
    cols << TGridColumn(QStringLiteral("RING"), Tx(QStringLiteral("bndItems.Caption")))
                .W(44)
                .InBand(Tx(QStringLiteral("bndItems.Caption")));
    for (int p = 1; p <= 8; ++p) {
        const QString band = FormatText(Tx(QStringLiteral("bndPhase.Caption")), {QString::number(p)});
        cols << TGridColumn(QStringLiteral("gtvPhaseInfoPhase%1").arg(p), band).W(56).InBand(band);
    }
    // The cells as they are (a language change rewrites the labels only).
    TPhaseTableCells cells{};
    // If the table already has all 16 rows, its phase cells are saved here and written back at the
    // end. A language change then only redoes the labels; the first build starts empty.
    const bool had = FPhaseModel->RecordCount() == kPhaseRows;
    if (had)
        cells = PhaseCells();
    FPhaseModel->SetColumns(cols, false);
    FPhaseModel->StyleHook = [](int, int col, int role) -> QVariant {
        if (col == kLabelCol && role == Qt::BackgroundRole)
            return QColor(Qt::white);
        if ((col == kLabelCol || col == kRingCol) && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    };
    // Rows 0 to 3 share one label and each later pair shares one, matching the spans set below.
    static const char *const labels[kPhaseRows] = {"IDS_100", "IDS_100", "IDS_100", "IDS_100", "IDS_102", "IDS_102",
                                                   "IDS_104", "IDS_104", "IDS_106", "IDS_106", "IDS_107", "IDS_107",
                                                   "IDS_108", "IDS_108", "IDS_111", "IDS_111"};
    for (int r = 0; r < kPhaseRows; ++r) {
        // Rows 0 and 1 are ring A, and rows 2 and 3 are ring B. From row 4 on, even rows are ring
        // A and odd rows ring B, so row 3 gives B and row 6 gives A.
        const bool ringA = r < 4 ? r < 2 : r % 2 == 0;
        QVariantList row{Tx(QString::fromLatin1(labels[r])),
                         Tx(ringA ? QStringLiteral("IDS_112") : QStringLiteral("IDS_113"))};
        FPhaseModel->AddLoaded(row);
    }
    if (gtvPhaseInfo->GridModel() != FPhaseModel)
        gtvPhaseInfo->SetGridModel(FPhaseModel);
    else
        gtvPhaseInfo->ApplyColumns();
    gtvPhaseInfo->SetColumnDelegate(kLabelCol, new TPhaseLabelDelegate(gtvPhaseInfo));
    auto *cellDelegate = new TPhaseCellDelegate(gtvPhaseInfo);
    for (int p = 0; p < 8; ++p)
        gtvPhaseInfo->SetColumnDelegate(kFirstPhaseCol + p, cellDelegate);
    gtvPhaseInfo->ApplyColumns();
    gtvPhaseInfo->Header()->SetBandsOnly(true);
    gtvPhaseInfo->clearSpans();
    // Equal neighbouring labels and rings merge.
    gtvPhaseInfo->setSpan(0, kLabelCol, 4, 1);
    for (int r = 4; r < kPhaseRows; r += 2)
        gtvPhaseInfo->setSpan(r, kLabelCol, 2, 1);
    gtvPhaseInfo->setSpan(0, kRingCol, 2, 1);
    gtvPhaseInfo->setSpan(2, kRingCol, 2, 1);
    ShowPhaseCells(cells);
}

void TfrmTCDV_HS_Phase::ShowPhaseCells(const TPhaseTableCells &cells)
{
    FPhaseModel->BeginUpdate();
    for (int r = 0; r < kPhaseRows; ++r)
        for (int p = 0; p < 8; ++p)
            FPhaseModel->SetValue(r, kFirstPhaseCol + p, cells[r][p].isEmpty() ? QVariant() : QVariant(cells[r][p]));
    FPhaseModel->EndUpdate();
}

TPhaseTableCells TfrmTCDV_HS_Phase::PhaseCells() const
{
    TPhaseTableCells cells{};
    // Reads at most 16 rows and stops early if the model has fewer.
    for (int r = 0; r < kPhaseRows && r < FPhaseModel->RecordCount(); ++r)
        for (int p = 0; p < 8; ++p)
            cells[r][p] = FPhaseModel->Text(r, kFirstPhaseCol + p);
    return cells;
}

void TfrmTCDV_HS_Phase::ApplyHistoryLayout()
{
    // A 2004 controller: one row of ring A splits under band headers; any other:
    // ring A over ring B under column headers, time and cycle two lines high.
    FTwoLines = FLCType != lct2004;
    // The shown rows are read as text before the columns change and added back afterwards, so a
    // relayout keeps the history. Search clears the model first to drop it.
    const QList<QStringList> rows = HistoryRows();
    TGridColumns cols;
    const QString timeCaption = Tx(QStringLiteral("gtvHistoryINT_CREDATE.Caption"));
    const QString cycleCaption = Tx(QStringLiteral("gtvHistoryINT_CYCLE.Caption"));
    TGridColumn time(QStringLiteral("INT_CREDATE"), timeCaption);
    time.W(137);
    TGridColumn cycle(QStringLiteral("INT_CYCLE"), cycleCaption);
    cycle.W(90).Right();
    if (FTwoLines) {
        time.At(0, 0, 2);
        cycle.At(0, 1, 2);
    } else {
        time.InBand(timeCaption);
        cycle.InBand(cycleCaption);
    }
    cols << time << cycle;
    // Ring B columns are collected separately and appended after all ring A columns. The order is
    // therefore time, cycle, A1 to A8, B1 to B8, the same order ReadSearch builds each history row
    // in.
    TGridColumns bCols;
    for (int p = 1; p <= 8; ++p) {
        const QString band = FormatText(Tx(QStringLiteral("bndPhase.Caption")), {QString::number(p)});
        const QString a = FormatText(Tx(QStringLiteral("gtvHistoryINT_ASPLIT.Caption")), {QString::number(p)});
        const QString b = FormatText(Tx(QStringLiteral("gtvHistoryINT_BSPLIT.Caption")), {QString::number(p)});
        TGridColumn ca(QStringLiteral("INT_ASPLIT%1").arg(p), a);
        ca.W(72).Right();
        TGridColumn cb(QStringLiteral("INT_BSPLIT%1").arg(p), b);
        cb.W(72).Right();
        if (FTwoLines) {
            // The header of a slot reads its two columns, ring A over ring B.
            ca.At(0, 1 + p).InBand(a + QLatin1Char('\n') + b);
            cb.At(1, 1 + p).InBand(a + QLatin1Char('\n') + b);
        } else {
            ca.InBand(band);
            // In the single-line form the ring B columns stay in the model but are hidden, so the
            // row values keep their positions.
            cb.InBand(band).Hidden();
        }
        cols << ca;
        bCols << cb;
    }
    cols += bCols;
    FHistoryModel->SetColumns(cols, false);
    if (gtvHistory->GridModel() != FHistoryModel)
        gtvHistory->SetGridModel(FHistoryModel);
    else
        gtvHistory->ApplyColumns();
    if (!FTwoLines) {
        gtvHistory->clearSpans();
        gtvHistory->Header()->SetBandsOnly(true);
    }
    gtvHistory->verticalHeader()->setDefaultSectionSize(20);
    FHistoryModel->BeginUpdate();
    for (const QStringList &r : rows) {
        QVariantList values;
        for (const QString &v : r)
            values << v;
        FHistoryModel->AddLoaded(values);
    }
    FHistoryModel->EndUpdate();
    gtvHistory->ApplyLineSpans();
}

QList<QStringList> TfrmTCDV_HS_Phase::HistoryRows() const
{
    QList<QStringList> rows;
    if (!FHistoryModel)
        return rows;
    for (int r = 0; r < FHistoryModel->RecordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < FHistoryModel->ColumnCount(); ++c)
            row << FHistoryModel->Text(r, c);
        rows << row;
    }
    return rows;
}

// ---------------------------------------------------------------- search

QString TfrmTCDV_HS_Phase::FromText() const
{
    // The period bounds are 14-digit text: eight date digits followed by six time digits, which is
    // the form PeriodParams binds.
    return edtFromYmd->date().toString(QStringLiteral("yyyyMMdd")) + edtFromHms->time().toString(QStringLiteral("HHmmss"));
}

QString TfrmTCDV_HS_Phase::ToText() const
{
    return edtToYmd->date().toString(QStringLiteral("yyyyMMdd")) + edtToHms->time().toString(QStringLiteral("HHmmss"));
}

QVariantMap TfrmTCDV_HS_Phase::PeriodParams() const
{
    return {{QStringLiteral(":INT_LCNO"), FTCDV_ID},
            {QStringLiteral(":FROM_DATE"), FromText()},
            {QStringLiteral(":TO_DATE"), ToText()}};
}

void TfrmTCDV_HS_Phase::Search()
{
    // The period is checked before the intersection, so a bad period is reported even when no
    // intersection is chosen.
    if (!ValidateSearchDate(QDateTime(edtFromYmd->date(), edtFromHms->time()),
                            QDateTime(edtToYmd->date(), edtToHms->time()))) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(), mkInformation);
        return;
    }
    if (FTCDV_ID <= 0) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectIntMsg), KIT_T(T_SelectIntCaption), QString(), mkInformation);
        edtTCDV->setFocus();
        return;
    }
    TWaitCursor wait;
    // Every statement first: a failed one is the database's message, or that the
    // connection was lost, once, and the page, the phase table, the history and its
    // status pane stay as they were.
    // They run on a worker with the search's progress and Cancel: a server that does
    // not answer never holds the window; a cancel leaves everything as it was too.
    // What is read is the read's own until it has ended.
    const auto reading = std::make_shared<TPhaseSearchRead>();
    QSqlError e;
    const TDBType type = DM->DBInfo().DBType;
    const int lc = FTCDV_ID;
    // The plan class is the combo index plus one, so the first item is class 1.
    const int planClass = cbxGennType->currentIndex() + 1;
    const QVariantMap period = PeriodParams();
    // The worker gets only values copied here, never widgets. The shared result is reset at the
    // start of each run, so a repeated run starts empty.
    const THistoryAsideWork readAll = [reading, type, lc, planClass, period](QSqlDatabase &db, QSqlError *failure) {
        *reading = TPhaseSearchRead();
        return ReadSearch(db, type, lc, planClass, period, reading.get(), failure);
    };
    const TReportRead outcome = RunSearchReads(this, actSearch, {readAll}, &e);
    // If the read was cancelled or failed, nothing on screen changes. Only a failure shows the
    // database error.
    if (outcome != TReportRead::Read) {
        if (outcome == TReportRead::Failed)
            DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return;
    }
    // The result is moved out only after the read has ended, so the worker no longer writes to it.
    const TPhaseSearchRead read = std::move(*reading);
    FMapLink.Restart();
    LoadPage();
    // The layout drops the rows of the last search; the history read is shown below.
    FHistoryModel->Clear();
    ApplyHistoryLayout();
    TPhaseTableCells cells{};
    // Movement rows exist only if SetTCDV_ID found a live record.
    if (FHasMovements)
        FillPhaseMovementRows(FMovements, cbxGennType->currentIndex(), &cells);
    ShowMainPhase(read);
    // The rings are kept in the window as well as used for the pedestrian times below.
    stSigPedRingA = read.Rings[0];
    stSigPedRingB = read.Rings[1];
    // The pedestrian times from the period's earliest cycle record (none without one).
    if (read.Splits)
        CalcPedestrianTimes(stSigPedRingA, stSigPedRingB, *read.Splits, &cells);
    ShowPhaseCells(cells);
    ShowHistory(read);
    // The map caption fills IDS_19 with the number, the name, the flag text and the plan class, in
    // that order.
    lblTCDV_NAME->setText(FormatText(Tx(QStringLiteral("IDS_19")),
                                     {QString::number(FTCDV_ID), GetLcName(FTCDV_ID),
                                      GetImporFlagText(GetLcImporFlag(FTCDV_ID)), cbxGennType->currentText()}));
    UpdateActions();
}

bool TfrmTCDV_HS_Phase::ReadSearch(QSqlDatabase &db, TDBType type, int lc, int planClass, const QVariantMap &period,
                                   TPhaseSearchRead *read, QSqlError *error)
{
    // The main phase of the plan class from the start-up variables.
    {
        QSqlQuery q(db);
        *error = Open(q, PhaseStartupSql(), {{QStringLiteral(":INT_LCNO"), lc}});
        if (error->isValid())
            return false;
        // Only the first row is used. No rows leaves Startup empty, and the caption then falls
        // back to the placeholder.
        if (q.next())
            read->Startup = std::make_pair(q.value(0).toInt(), q.value(1).toInt());
    }
    // The signal steps of both rings: at most 32 steps, a value cut to one byte.
    for (int ring = 1; ring <= 2; ++ring) {
        QSqlQuery q(db);
        *error = Open(q, PhaseSigMapSql(ring),
                      {{QStringLiteral(":INT_LCNO"), lc}, {QStringLiteral(":INT_PLANCLSS"), planClass}});
        if (error->isValid())
            return false;
        TSigPedRing &steps = read->Rings[ring - 1];
        // The size test runs after next(), so a 33rd row is fetched but dropped. Each quint8 cast
        // keeps only the low byte, so 300 becomes 44.
        while (q.next() && steps.Steps.size() < 32) {
            TSigPedStep st;
            st.StepNo = quint8(q.value(0).toInt());
            for (int k = 0; k < 4; ++k)
                st.Ped[k] = quint8(q.value(1 + k).toInt());
            st.MinSplit = quint8(q.value(5).toInt());
            st.MaxSplit = quint8(q.value(6).toInt());
            st.Eop = quint8(q.value(7).toInt());
            // A ring's phase count is the number of its steps whose Eop is 1.
            if (st.Eop == 1)
                ++steps.PhaseCount;
            steps.Steps << st;
        }
    }
    // The ring A splits of the period's earliest cycle record.
    {
        QSqlQuery q(db);
        *error = Open(q, PhaseSplitsSql(type), period);
        if (error->isValid())
            return false;
        if (q.next()) {
            std::array<quint8, 8> split{};
            // The eight splits are read from consecutive columns starting at INT_ASPLIT1.
            const int first = q.record().indexOf(QStringLiteral("INT_ASPLIT1"));
            for (int j = 0; j < 8; ++j)
                split[j] = quint8(q.value(first + j).toInt());
            read->Splits = split;
        }
    }
    // The cycle records of the period: time, cycle, ring A and ring B splits.
    QSqlQuery q(db);
    *error = Open(q, PhaseHistorySql(type), period);
    if (error->isValid())
        return false;
    const QSqlRecord rec = q.record();
    const int time = rec.indexOf(QStringLiteral("INT_CREDATE"));
    const int cycle = rec.indexOf(QStringLiteral("INT_CYCLE"));
    const int a1 = rec.indexOf(QStringLiteral("INT_ASPLIT1"));
    const int b1 = rec.indexOf(QStringLiteral("INT_BSPLIT1"));
    while (q.next()) {
        // Each row has 18 values: the time as text, the cycle, eight ring A splits and eight ring
        // B splits, in the grid's column order.
        QVariantList values{q.value(time).toString(), q.value(cycle)};
        for (int j = 0; j < 8; ++j)
            values << q.value(a1 + j);
        for (int j = 0; j < 8; ++j)
            values << q.value(b1 + j);
        read->History << values;
    }
    return true;
}

void TfrmTCDV_HS_Phase::ShowMainPhase(const TPhaseSearchRead &read)
{
    if (!read.Startup) {
        lblPHASE_INFO->setText(Tx(QStringLiteral("IDS_140")));
        return;
    }
    // The main phase depends on the plan class chosen now and on both start-up values.
    const int main = PhaseMainPhase(cbxGennType->currentIndex(), read.Startup->first, read.Startup->second);
    lblPHASE_INFO->setText(FormatText(Tx(QStringLiteral("IDS_143")), {QString::number(main)}));
}

void TfrmTCDV_HS_Phase::ShowHistory(const TPhaseSearchRead &read)
{
    // The model is cleared again here. An empty read shows the no-result text in the status pane.
    FHistoryModel->Clear();
    FHistoryModel->BeginUpdate();
    for (const QVariantList &values : read.History)
        FHistoryModel->AddLoaded(values);
    FHistoryModel->EndUpdate();
    gtvHistory->ApplyLineSpans();
    const int count = int(read.History.size());
    // For example, 25 records show "25" followed by the result text.
    spStatus->setText(count > 0 ? QString::number(count) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg));
}

// ---------------------------------------------------------------- export and map picture

QImage TfrmTCDV_HS_Phase::MapSnapshot() const
{
    // Grabs the page's view if there is one, otherwise the empty map panel, onto a white RGB32
    // image of the same size.
    QWidget *view = FPage && FPage->View() ? FPage->View() : pnlMapView;
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPixmap(0, 0, view->grab(view->rect()));
    return image;
}

void TfrmTCDV_HS_Phase::Export()
{
    const QString file = AskSaveFile(this, QString(), windowTitle(),
                                     Tx(QStringLiteral("SaveDialog.Filter")), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    // The grids' rows and the map taken here, the workbooks written beside the window.
    QString error;
    TXlsxTable phase, history;
    // Both grids are taken here before the writer starts. If either fails, the export stops with
    // that message.
    if (!TakeGridTable(gtvPhaseInfo, false, &phase, &error) || !TakeGridTable(gtvHistory, false, &history, &error)) {
        ShowMsgDlg(this, DM->G_APP_TITLE, error, KIT_T(T_SaveFailCaption), QString(), mkError);
        return;
    }
    // The total row count of both sheets is given to WriteAside.
    const qint64 rows = phase.Rows.size() + history.Rows.size();
    const QImage map = MapSnapshot();
    // Three sheets: the phase table, the history, and the map picture. The list is shared so the
    // worker moves it out instead of copying the tables.
    auto pages = std::make_shared<QList<TWorkbookSheet>>(QList<TWorkbookSheet>{
        {Tx(QStringLiteral("IDS_3")), std::move(phase), std::nullopt},
        {Tx(QStringLiteral("IDS_5")), std::move(history), std::nullopt},
        {QStringLiteral("Map"), std::nullopt, TWorkbookPicture{map, QStringLiteral("Map"), 1, 1, 19, 6}}});
    // Temporary copies of the three parts in the working folder.
    const QString work = GetAppDataPath();
    QDir().mkpath(work);
    TWorkbookSaveResult result = TWorkbookSaveResult::Failed;
    // The work captures by reference, including result and work, so result carries the composed
    // workbook's outcome back for the message below.
    const TAsideWrite outcome = WriteAside(this, file, rows, [&, pages](const TWorkbookProgress &progress, QString *why) {
        const QList<TWorkbookSheet> sheets = std::move(*pages);
        // A copy that cannot be written does not keep the workbook from being written.
        QString copyError;
        // A copy that fails with an error text is passed over. One that fails without any text
        // stops the whole write and returns false.
        if (!WriteXlsxTable(work + QStringLiteral("temp_tcdv_hs_phase_info.xlsx"), *sheets.at(0).Table, &copyError,
                            QString(), progress) && copyError.isEmpty())
            return false;
        copyError.clear();
        if (!WriteXlsxTable(work + QStringLiteral("temp_tcdv_hs_phase_history.xlsx"), *sheets.at(1).Table, &copyError,
                            QString(), progress) && copyError.isEmpty())
            return false;
        sheets.at(2).Picture->Image.save(work + QStringLiteral("temp_tcdv_hs_phase_map.bmp"), "BMP");
        // Only the workbook's own result decides success; the three copies do not.
        result = ComposeWorkbook(file, sheets, 0, why, progress);
        return result == TWorkbookSaveResult::Saved;
    }, &error);
    // The offer to open the file follows a refused save too.
    ShowComposedExport(this, file, outcome, result, error,
                       Tx(QStringLiteral("IDS_10")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_11")),
                       Tx(QStringLiteral("IDS_12")));
}

void TfrmTCDV_HS_Phase::SaveMapView()
{
    const QString file = AskSaveFile(this, QString(), windowTitle(),
                                     QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QStringLiteral("bmp"));
    if (file.isEmpty())
        return;
    // The picture takes the place of an existing file in one step, only when whole.
    QSaveFile out(file);
    // If opening, writing or committing fails, one error message is shown.
    if (!out.open(QIODevice::WriteOnly) || !MapSnapshot().save(&out, "BMP") || !out.commit())
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx(QStringLiteral("IDS_10")) + QStringLiteral("\r\n") + Tx(QStringLiteral("IDS_11")),
                   Tx(QStringLiteral("IDS_12")), QString(), mkError);
}

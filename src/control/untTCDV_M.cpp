/*
 * Shows the live state of one intersection in a tool window that deletes itself on close. The
 * window builds its widgets once, then each state image passed to RefreshFromImage goes through
 * DisplyTCDVSecInfo into the shared TLcMonitorModel (FModel), and ShowModel copies that model into
 * the value labels, the phase, detector, PPC, UPS, ring and extension grids. TPhaseGridDelegate
 * and the map page read the same model while painting, so FModel.Page is set after the page exists
 * and cleared before the window goes away. SetTCDV_ID switches to another intersection by
 * resetting the model and reloading the page, layout, spill-back list and memo. The memo is read
 * from and written to the database, and an unsaved edit is asked about before a switch or a close
 * drops it.
 */
#include "control/untTCDV_M.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/frames/WindowCore.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridRows.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/progress/WindowWait.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/pickers/untTCDV_S.h"
#include "core/texts/KitTexts.h"

namespace {

// One text table name serves both the translated texts (LcMonitorTx) and the window core built in
// BuildUi.
const QString kLcMonitorTable = QStringLiteral("TfrmTCDV_M");
// Colours for header cells, the current phase of ring A and ring B, occupied detectors, green and
// amber states, read-only cells, switched-off ring texts, the hold-phase frame and the movement
// pictures.
const QColor kHeader(0xED, 0xF3, 0xF8), kRingA(0xE1, 0xF4, 0xF7), kRingB(0xE0, 0xE1, 0xF8),
    kDetector(0x7E, 0xAC, 0xF1), kGreen(0x66, 0xCC, 0x66), kAmber(0xFF, 0xCC, 0x33), kReadOnly(0xEB, 0xEB, 0xEB),
    kDisabledText(0xA0, 0xA0, 0xA0), kHold(0xED, 0x1C, 0x24), kMvmtPicture(0x5B, 0x9B, 0x5B);

QString LcMonitorTx(const QString &key) { return siText(kLcMonitorTable, key); }

// Builds a read-only grid without a row header, with stretched columns and 18-pixel rows. It puts
// a centred empty item in every cell so that SetCell and item() find one. `header` only decides
// whether the column header stays visible.
QTableWidget *NewGrid(QWidget *parent, const QString &name, int rows, int cols, bool header)
{
    auto *g = new QTableWidget(rows, cols, parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    if (!header)
        g->horizontalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->verticalHeader()->setDefaultSectionSize(18);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto *it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            g->setItem(r, c, it);
        }
    return g;
}

// Writes one cell. A missing item is created, which covers rows added later by setRowCount. Text
// is set only when it differs, to spare a repaint. An invalid colour resets the background to a
// default brush.
void SetCell(QTableWidget *g, int r, int c, const QString &text, const QColor &bg = QColor())
{
    QTableWidgetItem *it = g->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        g->setItem(r, c, it);
    }
    if (it->text() != text)
        it->setText(text);
    it->setBackground(bg.isValid() ? QBrush(bg) : QBrush());
}

// Phase grid: movement pictures (rows 2 and 3) and the red frame of the hold phase.
class TPhaseGridDelegate : public QStyledItemDelegate
{
public:
    // The delegate keeps only a pointer to the window's model and reads its Pictures and
    // HoldColumn each time a cell is painted.
    TPhaseGridDelegate(const TLcMonitorModel *model, QObject *parent) : QStyledItemDelegate(parent), FModel(model) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column(), row = index.row();
        // Grid columns 2..9 are phases 1..8, and rows 2 and 3 hold pictures: the cell at row 3,
        // column 5 draws Pictures[1][3].
        if (col >= 2 && (row == 2 || row == 3)) {
            const TLcMonitorModel::TPicture &pic = FModel->Pictures[row - 2][col - 2];
            const QColor bg = index.data(Qt::BackgroundRole).value<QBrush>().color();
            // The picture is drawn over the cell's own background colour (the current-phase tint),
            // or over the palette's base colour when that colour is invalid or fully transparent.
            const QColor back = bg.isValid() && bg.alpha() ? bg : option.palette.base().color();
            // Picture number 0 means no movement and the cell is only filled. The flag passed to
            // DrawSmoothMvmt is true only for numbers 17 and 18.
            if (pic.Number != 0)
                DrawSmoothMvmt(p, option.rect.adjusted(2, 2, -2, -2), pic.Number == 17 || pic.Number == 18, pic.Head,
                               pic.End, back, kMvmtPicture);
            else
                p->fillRect(option.rect, back);
        } else {
            QStyledItemDelegate::paint(p, option, index);
        }
        // HoldColumn counts phases from 1 while grid columns start at 2 for phase 1: HoldColumn 3
        // frames column 4. Every row draws its side lines, row 0 adds the top edge and the last
        // row adds the bottom, so together they form one rectangle around the column.
        if (col >= 2 && FModel->HoldColumn == col - 1) {
            // Saved and restored so the 2-pixel pen does not carry into later painting.
            p->save();
            QPen pen(kHold, 2);
            p->setPen(pen);
            const QRect r = option.rect.adjusted(1, 0, -1, 0);
            p->drawLine(r.topLeft(), r.bottomLeft());
            p->drawLine(r.topRight(), r.bottomRight());
            // The top edge is moved one pixel down so the thick line stays inside the cell.
            if (row == 0)
                p->drawLine(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
            if (row == index.model()->rowCount() - 1)
                p->drawLine(r.bottomLeft(), r.bottomRight());
            p->restore();
        }
    }

private:
    const TLcMonitorModel *FModel;
};

// Addresses in the memo are underlined in the link colour.
class TMemoUrlHighlighter : public QSyntaxHighlighter
{
public:
    explicit TMemoUrlHighlighter(QTextDocument *doc) : QSyntaxHighlighter(doc) {}

protected:
    // Runs per text block: every range LcMemoUrls reports in that block is drawn blue and
    // underlined.
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat f;
        f.setForeground(QColor(0x00, 0x66, 0xCC));
        f.setFontUnderline(true);
        for (const TLcMemoUrl &u : LcMemoUrls(text))
            setFormat(u.Start, u.Length, f);
    }
};

} // namespace

// An empty info pointer yields no window at all, so every window has an intersection to start
// from.
TfrmTCDV_M *NewLcMonitor(QWidget *owner, const PSTT_LC_INFO &info, const TLcMonitorHost &host)
{
    if (!info)
        return nullptr;
    return new TfrmTCDV_M(owner, info, host);
}

// A tool window that is deleted when closed. closeEvent decides whether a close may happen.
TfrmTCDV_M::TfrmTCDV_M(QWidget *owner, const PSTT_LC_INFO &info, const TLcMonitorHost &host)
    : QWidget(owner, Qt::Tool), FHost(host), FLC_INFO(info)
{
    setObjectName(QStringLiteral("frmTCDV_M"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The null checks on info only matter for direct construction, since NewLcMonitor refuses a
    // null info.
    FTCDV_ID = info ? info->tcdv_id : 0;
    FV_TCDV_ID = info ? info->virtualLC_No : 0;
    FLCType = GetLcTypeEx(FTCDV_ID);
    FModel.Legend = host.Legend;
    FModel.DbErrorText = host.DbErrorText;
    // The model calls this to get a firmware image's size. It returns nothing when there is no
    // data module, when no row matches, or when the query fails. Only a failure sets *failed,
    // which callers must pass as a valid pointer. Each table's error is reported once.
    FModel.FirmwareSize = [this](const QString &fwId, bool *failed) -> std::optional<qint64> {
        if (!DM)
            return std::nullopt;
        QSqlQuery q(DM->ReadCon());
        q.prepare(QStringLiteral(" SELECT FW_SIZE        FROM SCS_M_FIRMWARE   WHERE FW_ID = :FW_ID "));
        // The id arrives as text; a non-numeric id binds as 0.
        q.bindValue(QStringLiteral(":FW_ID"), fwId.toInt());
        QSqlError e;
        if (!DM->ExecPrepared(q, &e)) { // a read: once more on a new connection
            *failed = true;
            ReportDbErrorOnce(QStringLiteral("SCS_M_FIRMWARE"), e);
            return std::nullopt;
        }
        if (!q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    };
    // Without info the model keeps its default movements.
    if (info)
        FModel.Reset(info->Movements);
    BuildUi();
    // The page comes from the host's factory inside pnlMapView. Without a factory there is no
    // page, and every later use of FPage checks it first.
    if (FHost.MakePage)
        FPage = FHost.MakePage(this, pnlMapView);
    // The model holds a raw pointer to the page; the destructor and closeEvent clear it.
    FModel.Page = FPage.get();
    // The page calls back once it is ready, and MapViewInit sends it the intersection's start
    // script.
    if (FPage)
        FPage->SetMapViewInit([this] { MapViewInit(); });
    // Admin strip and actions only in admin mode.
    const bool admin = DM && DM->G_ADMIN_MODE;
    pnlMapViewControl->setVisible(admin);
    actRefresh->setEnabled(admin);
    actShowDevTools->setEnabled(admin);
    if (!admin)
        pnlMapView->setContentsMargins(0, 0, 0, 8);
    // No event history for grade 4.
    btnShowEventHistory->setVisible(!(DM && DM->G_APP_USER.Role == 4));
    // The action is enabled only when an opener for the event history window is registered.
    actShowEventHistory->setEnabled(TMainOpeners::IsRegistered(QStringLiteral("TfrmEventHistory")));

    // ApplyDetailGeometry needs FMainPanelWidth and the layout chosen by type, so it comes after
    // them. The database reads for spill-back and memo come last, once every grid exists.
    ShowIdentity();
    InitPhaseInfoGrid();
    InitDetectorGrid();
    ApplyLayoutByType();
    LoadPage();
    // The window opens with the detail panel folded.
    FMainPanelWidth = LcMonitorMainPanelWidth();
    FDetailFolded = true;
    ApplyDetailGeometry();
    LoadSpillbackList();
    LoadComments();
}

TfrmTCDV_M::~TfrmTCDV_M()
{
    FModel.Page = nullptr;
}

void TfrmTCDV_M::BuildUi()
{
    // The starting width is the design width. ApplyDetailGeometry sets the real width right after.
    resize(kLcMonitorDesignWidth, 619);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    root->addWidget(BuildTopPanel());

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    root->addLayout(middle, 1);
    middle->addWidget(BuildMapPhasePanel());

    // Basic status labels; the detail panel holds the rest.
    const QStringList all = TLcMonitorModel::LabelNames();
    auto *simple = new QGroupBox(this);
    simple->setObjectName(QStringLiteral("grpLCSimpleInfo"));
    simple->setFixedWidth(219);
    // The first 20 label names go here. BuildDetailPanel splits the rest into 15, 4 and the
    // remainder, so the order of LabelNames decides which box a label lands in.
    AddStatusLabels(simple, all.mid(0, 20));
    middle->addWidget(simple);
    middle->addWidget(BuildDetailPanel(all));
    middle->addStretch(1);

    root->addWidget(BuildMemoPanel());

    // The core's retranslate callback runs at once. Retranslate touches the captions, the grids
    // and the actions and then calls ShowModel, so every widget must already exist at this point.
    FCore = new TWindowCore(this, kLcMonitorTable, [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
}

// The top panel: the group, the intersection number with its picker and the event history button.
QWidget *TfrmTCDV_M::BuildTopPanel()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(58);
    // The top panel is clipped by the window's width, as in the design.
    top->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *tl = new QHBoxLayout(top);
    auto *lblSA = new QLabel(top);
    lblSA->setObjectName(QStringLiteral("lblSA"));
    lblSA_ID = new QLabel(top);
    lblSA_ID->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSA_ID->setObjectName(QStringLiteral("lblSA_ID"));
    lblSA_NAME = new QLabel(top);
    lblSA_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblSA_NAME->setObjectName(QStringLiteral("lblSA_NAME"));
    lblSA_NAME->setFixedWidth(361);
    auto *lblTCDV = new QLabel(top);
    lblTCDV->setObjectName(QStringLiteral("lblTCDV"));
    edtTCDV = new QLineEdit(top);
    edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    edtTCDV->setFixedWidth(60);
    // The filter handles Ctrl+Enter and the number keys for this edit; see eventFilter.
    edtTCDV->installEventFilter(this);
    // digits only, typed, pasted (keys and menu) or dropped; sees a key before the window
    InstallDigitsOnly(edtTCDV);
    auto *pick = new QToolButton(top);
    pick->setObjectName(QStringLiteral("edtTCDVButton"));
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, &TfrmTCDV_M::OpenPicker);
    lblTCDV_NAME = new QLabel(top);
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblTCDV_NAME->setObjectName(QStringLiteral("lblTCDV_NAME"));
    lblTCDV_NAME->setFixedWidth(361);
    // The name beside the number follows every edit; text that is not a number clears it.
    connect(edtTCDV, &QLineEdit::textChanged, this, [this](const QString &t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        lblTCDV_NAME->setText(ok ? GetLcName(n) : QString());
    });
    actShowEventHistory = new QAction(this);
    actShowEventHistory->setObjectName(QStringLiteral("actShowEventHistory"));
    connect(actShowEventHistory, &QAction::triggered, this, &TfrmTCDV_M::ShowEventHistory);
    btnShowEventHistory = new QToolButton(top);
    btnShowEventHistory->setObjectName(QStringLiteral("btnShowEventHistory"));
    btnShowEventHistory->setDefaultAction(actShowEventHistory);
    btnShowEventHistory->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnShowEventHistory->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tl->addWidget(lblSA);
    tl->addWidget(lblSA_ID);
    tl->addWidget(lblSA_NAME);
    tl->addWidget(lblTCDV);
    tl->addWidget(edtTCDV);
    tl->addWidget(pick);
    tl->addWidget(lblTCDV_NAME);
    tl->addStretch();
    tl->addWidget(btnShowEventHistory);
    return top;
}

// Left: the map view with its controls, the phase grid and the LSU ring view.
QWidget *TfrmTCDV_M::BuildMapPhasePanel()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnlLeft"));
    left->setFixedWidth(353);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    gbMapView = new QGroupBox(left);
    gbMapView->setObjectName(QStringLiteral("gbMapView"));
    gbMapView->setFixedHeight(210);
    auto *ml = new QVBoxLayout(gbMapView);
    ml->setContentsMargins(2, 2, 2, 2);
    pnlMapView = new QWidget(gbMapView);
    pnlMapView->setObjectName(QStringLiteral("pnlMapView"));
    pnlMapView->setLayout(new QVBoxLayout);
    pnlMapView->layout()->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(pnlMapView, 1);
    pnlMapViewControl = new QWidget(gbMapView);
    pnlMapViewControl->setObjectName(QStringLiteral("pnlMapViewControl"));
    auto *cl = new QHBoxLayout(pnlMapViewControl);
    cl->setContentsMargins(0, 0, 0, 0);
    auto *g = new QLabel(QStringLiteral("G"), pnlMapViewControl);
    g->setObjectName(QStringLiteral("lblGreenMvmt"));
    g->setAutoFillBackground(true);
    g->setStyleSheet(QStringLiteral("background:%1").arg(FModel.Legend.GreenMvmt.name()));
    auto *y = new QLabel(QStringLiteral("Y"), pnlMapViewControl);
    y->setObjectName(QStringLiteral("lblYellowMvmt"));
    y->setStyleSheet(QStringLiteral("background:%1").arg(FModel.Legend.YellowMvmt.name()));
    actRefresh = new QAction(this);
    actRefresh->setObjectName(QStringLiteral("actRefresh"));
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    // A refresh restarts the page link before reloading the page, so messages from the old load
    // are not handled as the new one's.
    connect(actRefresh, &QAction::triggered, this, [this] {
        FMapLink.Restart();
        LoadPage();
    });
    actShowDevTools = new QAction(this);
    actShowDevTools->setObjectName(QStringLiteral("actShowDevTools"));
    actShowDevTools->setShortcut(QKeySequence(Qt::Key_F12));
    connect(actShowDevTools, &QAction::triggered, this, [this] {
        if (FPage)
            FPage->ShowDevTools();
    });
    // Added to the window so F5 and F12 work anywhere in it; outside admin mode both actions stay
    // disabled.
    addAction(actRefresh);
    addAction(actShowDevTools);
    auto *bRefresh = new QToolButton(pnlMapViewControl);
    bRefresh->setDefaultAction(actRefresh);
    auto *bDev = new QToolButton(pnlMapViewControl);
    bDev->setDefaultAction(actShowDevTools);
    cl->addWidget(g);
    cl->addWidget(y);
    cl->addStretch();
    cl->addWidget(bRefresh);
    cl->addWidget(bDev);
    ml->addWidget(pnlMapViewControl);
    ll->addWidget(gbMapView);
    auto *gpPhaseInfo = new QGroupBox(left);
    gpPhaseInfo->setObjectName(QStringLiteral("gpPhaseInfo"));
    auto *pl = new QVBoxLayout(gpPhaseInfo);
    pl->setContentsMargins(2, 2, 2, 5);
    // Ten rows of five labels times two rings, and ten columns: label, ring letter and phases 1 to
    // 8.
    gtvPhaseInfo = NewGrid(gpPhaseInfo, QStringLiteral("gtvPhaseInfo"), 10, 10, true);
    gtvPhaseInfo->setItemDelegate(new TPhaseGridDelegate(&FModel, gtvPhaseInfo));
    gtvPhaseInfo->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gtvPhaseInfo->setColumnWidth(0, 47);
    gtvPhaseInfo->setColumnWidth(1, 40);
    for (int c = 2; c < 10; ++c)
        gtvPhaseInfo->setColumnWidth(c, 31);
    // Rows 2 and 3 are taller because the delegate draws movement pictures in them.
    gtvPhaseInfo->setRowHeight(2, 35);
    gtvPhaseInfo->setRowHeight(3, 35);
    pl->addWidget(gtvPhaseInfo);
    // The LSU ring view: eight bands "LSU1".."LSU8" over two columns "P1" and "P2" each.
    gtvRing = NewGrid(gpPhaseInfo, QStringLiteral("gtvRing"), 1, 16, true);
    // The banded header replaces the plain one and takes the band list below; clicking and sort
    // marks are turned off.
    auto *ringHeader = new TGridHeaderView(gtvRing);
    ringHeader->setSectionsClickable(false);
    ringHeader->setSortIndicatorShown(false);
    gtvRing->setHorizontalHeader(ringHeader);
    ringHeader->setSectionResizeMode(QHeaderView::Stretch);
    QStringList ringCols;
    QList<TGridBand> ringBands;
    for (int k = 1; k <= 8; ++k) {
        ringCols << QStringLiteral("P1") << QStringLiteral("P2");
        // Band k covers columns 2(k-1) and 2(k-1)+1: LSU3 covers columns 4 and 5.
        ringBands << TGridBand{QStringLiteral("LSU%1").arg(k), {(k - 1) * 2, (k - 1) * 2 + 1}};
    }
    gtvRing->setHorizontalHeaderLabels(ringCols);
    ringHeader->SetBands(ringBands);
    // The height fits the two-level header plus one 26-pixel data row.
    gtvRing->setFixedHeight(ringHeader->sizeHint().height() + 26);
    // The ring view stays hidden until ShowModel finds FModel.RingGridVisible set.
    gtvRing->hide();
    pl->addWidget(gtvRing);
    ll->addWidget(gpPhaseInfo, 1);
    return left;
}

// A caption and a value label per name, one row each (the firmware module's index is a progress bar).
void TfrmTCDV_M::AddStatusLabels(QGroupBox *box, const QStringList &names)
{
    auto *gl = new QGridLayout(box);
    gl->setSpacing(1);
    int row = 0;
    for (const QString &n : names) {
        auto *cap = new QLabel(box);
        // The caption's key is "cap_" plus the name, and Retranslate looks up its text under the
        // same key.
        cap->setObjectName(QStringLiteral("cap_") + n);
        cap->setStyleSheet(QStringLiteral("background:#E9E9F3; border:1px solid #7F9DB9"));
        FCaptionLabels.insert(n, cap);
        gl->addWidget(cap, row, 0);
        // The firmware module's index gets a progress bar instead of a label. A range of 0..0
        // makes Qt draw a busy bar, and ShowModel keeps that range while the model's total is 0.
        if (n == QLatin1String("pgbFwModuleDgIdx")) {
            pgbFwModuleDgIdx = new QProgressBar(box);
            pgbFwModuleDgIdx->setObjectName(n);
            pgbFwModuleDgIdx->setRange(0, 0);
            pgbFwModuleDgIdx->setValue(0);
            pgbFwModuleDgIdx->setTextVisible(true);
            gl->addWidget(pgbFwModuleDgIdx, row, 1);
        } else {
            auto *val = new QLabel(box);
            val->setObjectName(n);
            val->setTextFormat(Qt::PlainText); // stored and received texts show as written
            val->setWordWrap(true);             // a long mode text takes a second line, never cut
            val->setAutoFillBackground(true);
            val->setStyleSheet(QStringLiteral("background:#FFFFFF; border:1px solid #7F9DB9"));
            // Only real value labels are listed here; ShowModel drives the progress bar
            // separately.
            FValueLabels.insert(n, val);
            gl->addWidget(val, row, 1);
        }
        ++row;
    }
    // An empty stretching row below the last label keeps the rows packed at the top.
    gl->setRowStretch(row, 1);
}

// Detail panel: the hot-spot bar folds and unfolds it.
QWidget *TfrmTCDV_M::BuildDetailPanel(const QStringList &all)
{
    pnlDetailInfo = new QWidget(this);
    pnlDetailInfo->setObjectName(QStringLiteral("pnlDetailInfo"));
    auto *dpl = new QHBoxLayout(pnlDetailInfo);
    dpl->setContentsMargins(0, 0, 0, 0);
    dpl->setSpacing(1);
    pnlDetailInfoHotSpot = new QToolButton(pnlDetailInfo);
    pnlDetailInfoHotSpot->setObjectName(QStringLiteral("pnlDetailInfoHotSpot"));
    pnlDetailInfoHotSpot->setFixedWidth(kLcMonitorHotSpotWidth);
    pnlDetailInfoHotSpot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pnlDetailInfoHotSpot->setArrowType(Qt::RightArrow);
    connect(pnlDetailInfoHotSpot, &QToolButton::clicked, this, &TfrmTCDV_M::ToggleDetailPanel);
    dpl->addWidget(pnlDetailInfoHotSpot);
    pnlDetailContent = new QWidget(pnlDetailInfo);
    pnlDetailContent->setObjectName(QStringLiteral("pnlDetailContent"));
    // Ignored horizontally, so the content is clipped rather than widening the panel when
    // ApplyDetailGeometry fixes its width.
    pnlDetailContent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dpl->addWidget(pnlDetailContent, 1);
    QWidget *detail = pnlDetailContent;
    auto *dl = new QGridLayout(detail);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *info1 = new QGroupBox(detail);
    info1->setObjectName(QStringLiteral("grpLCInfo1"));
    // Names 20 to 34; the spill-back box then takes 35 to 38 and the expansion box everything from
    // 39 on.
    AddStatusLabels(info1, all.mid(20, 15));
    auto *spill = new QGroupBox(detail);
    spill->setObjectName(QStringLiteral("grpSpillback"));
    AddStatusLabels(spill, all.mid(35, 4));
    auto *expand = new QGroupBox(detail);
    expand->setObjectName(QStringLiteral("grpExpandInfo"));
    grpExpandInfo = expand;
    AddStatusLabels(expand, all.mid(39));
    dl->addWidget(info1, 0, 0, 2, 1);
    dl->addWidget(spill, 0, 1);
    dl->addWidget(expand, 1, 1);

    gpDetector = new QGroupBox(detail);
    gpDetector->setObjectName(QStringLiteral("gpDetector"));
    auto *del = new QVBoxLayout(gpDetector);
    gtvDetector = NewGrid(gpDetector, QStringLiteral("gtvDetector"), 4, 8, false);
    del->addWidget(gtvDetector);
    dl->addWidget(gpDetector, 2, 0, 1, 2);

    pnlExpandInfo = new QWidget(detail);
    pnlExpandInfo->setObjectName(QStringLiteral("pnlExpandInfo"));
    auto *el = new QGridLayout(pnlExpandInfo);
    el->setContentsMargins(0, 0, 0, 0);
    auto *ppcBox = new QGroupBox(pnlExpandInfo);
    ppcBox->setObjectName(QStringLiteral("grpPPCStatus"));
    auto *ppl = new QVBoxLayout(ppcBox);
    gtvPPCStatus = NewGrid(ppcBox, QStringLiteral("gtvPPCStatus"), 1, 9, true);
    gtvPPCStatus->setFixedHeight(44);
    ppl->addWidget(gtvPPCStatus);
    auto *upsBox = new QGroupBox(pnlExpandInfo);
    upsBox->setObjectName(QStringLiteral("grpUPSStatus"));
    auto *upl = new QVBoxLayout(upsBox);
    gtvUPSStatus = NewGrid(upsBox, QStringLiteral("gtvUPSStatus"), 1, 6, true);
    gtvUPSStatus->setFixedHeight(60);
    // Until a record says otherwise: not installed.
    for (int c = 0; c < 5; ++c)
        gtvUPSStatus->setColumnHidden(c, true);
    // The not-installed look is a hidden header and one 37-pixel row showing column 5's text.
    // ShowModel switches all three together.
    gtvUPSStatus->horizontalHeader()->setVisible(false);
    gtvUPSStatus->setRowHeight(0, 37);
    upl->addWidget(gtvUPSStatus);
    auto *extBox = new QGroupBox(pnlExpandInfo);
    extBox->setObjectName(QStringLiteral("grpExpandGridInfo"));
    auto *exl = new QVBoxLayout(extBox);
    gtvExpand = NewGrid(extBox, QStringLiteral("gtvExpand"), 5, 9, true);
    exl->addWidget(gtvExpand);
    el->addWidget(ppcBox, 0, 0);
    el->addWidget(upsBox, 0, 1);
    el->addWidget(extBox, 1, 0, 1, 2);
    dl->addWidget(pnlExpandInfo, 3, 0, 1, 2);

    auto *sbBox = new QGroupBox(detail);
    sbBox->setObjectName(QStringLiteral("gbxSpillback"));
    gbxSpillback = sbBox;
    auto *sbl = new QVBoxLayout(sbBox);
    // Starts with no rows; LoadSpillbackList sets the row count from the database.
    gtvSpillback = NewGrid(sbBox, QStringLiteral("gtvSpillback"), 0, 5, true);
    sbl->addWidget(gtvSpillback);
    // Left-aligned so the fixed width set by ApplyLayoutByType is kept instead of stretched.
    dl->addWidget(sbBox, 4, 0, 1, 2, Qt::AlignLeft);
    dl->setRowStretch(5, 1);
    return pnlDetailInfo;
}

// The comments memo and its save button.
QWidget *TfrmTCDV_M::BuildMemoPanel()
{
    auto *memo = new QWidget(this);
    memo->setObjectName(QStringLiteral("pnlMemo"));
    memo->setFixedHeight(66);
    memo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *mel = new QHBoxLayout(memo);
    mel->setContentsMargins(0, 0, 0, 0);
    auto *lblMemo = new QLabel(memo);
    lblMemo->setObjectName(QStringLiteral("lblMemo"));
    edtMemo = new QPlainTextEdit(memo);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    // Parented to the memo's document, so it lives as long as the document does.
    new TMemoUrlHighlighter(edtMemo->document());
    // Clicks reach the viewport, not the edit, so the filter sits on the viewport to catch clicks
    // on addresses.
    edtMemo->viewport()->installEventFilter(this);
    // FLoadingMemo is raised while LoadComments fills the box, so loading does not count as an
    // edit or enable Save.
    connect(edtMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (FLoadingMemo)
            return;
        FMemoChanged = true;
        actSaveMemo->setEnabled(true);
    });
    actSaveMemo = new QAction(this);
    actSaveMemo->setObjectName(QStringLiteral("actSaveMemo"));
    actSaveMemo->setEnabled(false);
    connect(actSaveMemo, &QAction::triggered, this, [this] { SaveMemo(); });
    auto *save = new QToolButton(memo);
    save->setObjectName(QStringLiteral("btnSaveMemo"));
    save->setDefaultAction(actSaveMemo);
    mel->addWidget(lblMemo);
    mel->addWidget(edtMemo, 1);
    mel->addWidget(save);
    return memo;
}

void TfrmTCDV_M::Retranslate()
{
    for (auto it = FCaptionLabels.begin(); it != FCaptionLabels.end(); ++it)
        it.value()->setText(LcMonitorTx(QStringLiteral("cap_") + it.key()));
    actShowEventHistory->setText(LcMonitorTx(QStringLiteral("actShowEventHistory.Caption")));
    btnShowEventHistory->setToolTip(LcMonitorTx(QStringLiteral("btnShowEventHistory.Hint")));
    actSaveMemo->setText(LcMonitorTx(QStringLiteral("actSaveMemo.Caption")));
    actRefresh->setText(LcMonitorTx(QStringLiteral("actRefresh.Caption")));
    actShowDevTools->setText(LcMonitorTx(QStringLiteral("actShowDevTools.Caption")));
    // The first two headers are translated texts; the eight phase columns are numbered 1 to 8.
    QStringList ph = {LcMonitorTx(QStringLiteral("IDS_COL1")), LcMonitorTx(QStringLiteral("IDS_COL2"))};
    for (int k = 1; k <= 8; ++k)
        ph << QString::number(k);
    gtvPhaseInfo->setHorizontalHeaderLabels(ph);
    QStringList ex = {LcMonitorTx(QStringLiteral("colDirection"))};
    for (const char *k : {"colN", "colE", "colS", "colW", "colNE", "colSE", "colSW", "colNW"})
        ex << LcMonitorTx(QString::fromLatin1(k));
    gtvExpand->setHorizontalHeaderLabels(ex);
    // The first column of the five extension rows shows the texts IDS_41 to IDS_45.
    for (int r = 0; r < 5; ++r)
        SetCell(gtvExpand, r, 0, LcMonitorTx(QStringLiteral("IDS_%1").arg(41 + r)), kHeader);
    const QString ringA = LcMonitorTx(QStringLiteral("bandRingA")), ringB = LcMonitorTx(QStringLiteral("bandRingB"));
    // Each ring's header text is repeated over its three columns.
    gtvPPCStatus->setHorizontalHeaderLabels({LcMonitorTx(QStringLiteral("bandPPC")), LcMonitorTx(QStringLiteral("bandState")),
                                             LcMonitorTx(QStringLiteral("bandState")), ringA, ringA, ringA, ringB, ringB,
                                             ringB});
    gtvUPSStatus->setHorizontalHeaderLabels({LcMonitorTx(QStringLiteral("colUpsState")), LcMonitorTx(QStringLiteral("colUpsPower")),
                                             QStringLiteral("BAT3"), QStringLiteral("BAT2"), QStringLiteral("BAT1"),
                                             QString()});
    // Column 5 holds the text shown while no UPS is installed.
    SetCell(gtvUPSStatus, 0, 5, LcMonitorTx(QStringLiteral("IDS_40")));
    gtvSpillback->setHorizontalHeaderLabels({LcMonitorTx(QStringLiteral("colSbDir")), LcMonitorTx(QStringLiteral("colSbStart")),
                                             LcMonitorTx(QStringLiteral("colSbEnd")), LcMonitorTx(QStringLiteral("colSbLc")),
                                             LcMonitorTx(QStringLiteral("colSbName"))});
    // The label texts and the label column's width depend on the language, so the grid is rebuilt
    // before ShowModel rewrites the values in the new language.
    InitPhaseInfoGrid();
    ShowModel();
}

void TfrmTCDV_M::ShowIdentity()
{
    edtTCDV->setText(QString::number(FTCDV_ID));
    // The cursor goes to the end so typing continues after the current number.
    edtTCDV->setCursorPosition(edtTCDV->text().size());
    const int sa = FLC_INFO ? FLC_INFO->sa_id : 0;
    lblSA_ID->setText(QString::asprintf("%d", sa));
    lblSA_NAME->setText(QStringLiteral(" %1").arg(GetSaName(sa)));
}

void TfrmTCDV_M::ApplyLayoutByType()
{
    // Types 1 and 2 are the only layouts switched here; for any other type the detector grid and
    // 2010 panels keep their current visibility.
    const int t = FLC_INFO ? FLC_INFO->lc_type : 0;
    // 2004: the detector grid, the spill-back list in the place of the 2010 panels.
    // 2010: the 2010 panels where the detector grid stands, the list below them.
    if (t == 1) {
        gpDetector->show();
        pnlExpandInfo->hide();
        gbxSpillback->setFixedWidth(404);
    } else if (t == 2) {
        gpDetector->hide();
        pnlExpandInfo->show();
        gbxSpillback->setFixedWidth(612);
    }
    // ApplyDetailGeometry may override this when the geometry helper gives a visibility of its
    // own.
    grpExpandInfo->setVisible(t == 2);
}

void TfrmTCDV_M::ToggleDetailPanel()
{
    FDetailFolded = !FDetailFolded;
    ApplyDetailGeometry();
}

void TfrmTCDV_M::ApplyDetailGeometry()
{
    const int t = FLC_INFO ? FLC_INFO->lc_type : 0;
    // The widths come from the helper. While unfolded, its panel width is kept in
    // FRestoredPanelWidth so the next unfold uses it again.
    const TLcDetailGeometry g = LcMonitorDetailGeometry(FDetailFolded, t, FMainPanelWidth, FRestoredPanelWidth);
    if (!FDetailFolded)
        FRestoredPanelWidth = g.PanelWidth;
    pnlDetailContent->setVisible(!FDetailFolded);
    pnlDetailInfoHotSpot->setArrowType(FDetailFolded ? Qt::RightArrow : Qt::LeftArrow);
    // Applied only when the helper sets a value; otherwise ApplyLayoutByType's choice stands.
    if (g.ExpandInfoVisible)
        grpExpandInfo->setVisible(*g.ExpandInfoVisible);
    pnlDetailInfo->setFixedWidth(g.PanelWidth);
    // The layout is activated first so the new fixed panel width is counted before the window is
    // resized.
    if (layout())
        layout()->activate();
    resize(g.WindowWidth, height());
}

bool TfrmTCDV_M::MemoClicked(const QPoint &pos)
{
    const QTextCursor c = edtMemo->cursorForPosition(pos);
    const QString text = c.block().text();
    const int at = c.positionInBlock();
    QString url = LcMemoUrlAt(text, at);
    // A click just past an address's last character lands at its end; looking one character back
    // still finds it.
    if (url.isEmpty() && at > 0)
        url = LcMemoUrlAt(text, at - 1);
    if (url.isEmpty())
        return false;
    // The host's opener is used when present, otherwise the desktop's default handler.
    if (FHost.OpenUrl)
        FHost.OpenUrl(QUrl(url));
    else
        QDesktopServices::openUrl(QUrl(url));
    return true;
}

void TfrmTCDV_M::InitPhaseInfoGrid()
{
    if (!gtvPhaseInfo)
        return;
    // Each label covers two rows (r / 2): rows 0 and 1 show the first label, rows 8 and 9 the
    // fifth.
    static const char *labels[5] = {"IDS_141", "IDS_142", "IDS_139", "IDS_138", "IDS_143"};
    // The label column is as wide as its longest label in the language shown.
    const QFontMetrics fm(gtvPhaseInfo->font());
    // At least 47 pixels, widened to the longest label plus 8 pixels of margin.
    int labelWidth = 47;
    for (int r = 0; r < 10; ++r) {
        const QString label = LcMonitorTx(QString::fromLatin1(labels[r / 2]));
        SetCell(gtvPhaseInfo, r, 0, label, kHeader);
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(label) + 8);
        SetCell(gtvPhaseInfo, r, 1, r % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B"), kHeader);
        for (int c = 2; c < 10; ++c)
            SetCell(gtvPhaseInfo, r, c, QString());
    }
    gtvPhaseInfo->setColumnWidth(0, labelWidth);
    // Each label stands once beside its two ring rows, so that a label of two lines
    // has both rows' height.
    for (int r = 0; r + 1 < 10; r += 2)
        if (gtvPhaseInfo->rowSpan(r, 0) != 2)
            gtvPhaseInfo->setSpan(r, 0, 2, 1);
    FitCellsToTexts(gtvPhaseInfo);
}

void TfrmTCDV_M::InitDetectorGrid()
{
    // Detectors are numbered 1 to 32, eight per row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            SetCell(gtvDetector, r, c, QString::number(r * 8 + c + 1), Qt::white);
}

void TfrmTCDV_M::LoadPage()
{
    if (!FPage)
        return;
    // The loading flag stays set until the page clears it, and closeEvent refuses to close while
    // it is set.
    const QString url = DM ? DM->G_MONITOR_URL : QString();
    FPage->SetIsLoading(true);
    FPage->Load(url);
}

void TfrmTCDV_M::MapViewInit()
{
    if (!FPage || !FPage->BrowserExists())
        return;
    // The script is built from the host's page configuration, the legend colours and the
    // intersection's info; without info there is none.
    const QString script = FLC_INFO ? LcMonitorInitScript(FHost.PageConfig, FModel.Legend, *FLC_INFO) : QString();
    if (script.isEmpty()) {
        // Nothing to show: the window can still be closed.
        FPage->SetIsLoading(false);
        return;
    }
    FPage->ExecuteJavaScript(script);
}

bool TfrmTCDV_M::PageMessage(const QString &name, const QVariantList &args)
{
    // True when the page link claims the message, so the caller knows it was handled here.
    return FMapLink.Handle(name, args, FPage.get(), this, FHost) != TMapPageLink::psNotMine;
}

void TfrmTCDV_M::PageLoadFailed()
{
    TMapPageLink::Failed(FPage.get());
}

void TfrmTCDV_M::RefreshFromImage(const TMonitorRefresh &refresh)
{
    DisplyTCDVSecInfo(refresh);
    if (refresh.RefreshMovements)
        ClearMvmt();
}

void TfrmTCDV_M::DisplyTCDVSecInfo(const TMonitorRefresh &refresh)
{
    // Only intersection numbers 1 to 1024 that come with a state image are shown.
    if (FTCDV_ID < 1 || FTCDV_ID > 1024 || !refresh.Image)
        return;
    // The refresh's own set wins over the host's, and the latest info record for this intersection
    // replaces the kept one.
    const TLC_INFO_SET *set = refresh.LcInfoSet ? refresh.LcInfoSet : FHost.LcInfoSet;
    if (set) {
        if (PSTT_LC_INFO now = set->GetLcInfo(FTCDV_ID))
            FLC_INFO = now;
    }
    if (!FLC_INFO)
        return;
    // A virtual number, when set, picks the state slot: an intersection 12 with virtual number 5
    // reads slot 4.
    const int idx = (FV_TCDV_ID != 0 ? FV_TCDV_ID : FTCDV_ID) - 1;
    if (idx < 0 || idx >= RC_LC_COUNT)
        return;
    TLcMonitorModel::TCycle c;
    c.Info = FLC_INFO.get();
    c.State = &refresh.Image->lc_state[idx];
    c.PacketTime = refresh.PacketDateTime;
    bool inUse = FLC_INFO->is_use;
    // A virtual intersection counts as in use when either it or its main intersection is in use.
    if (FLC_INFO->virtualLC_No > 0 && set)
        if (PSTT_LC_INFO main = set->GetLcInfo(FLC_INFO->virtualLC_No))
            inUse = inUse || main->is_use;
    c.InUse = inUse;
    // Every refresh also re-reads the spill-back list from the database.
    FModel.Refresh(c);
    ShowModel();
    LoadSpillbackList();
}

void TfrmTCDV_M::ShowModel()
{
    if (!gtvPhaseInfo)
        return;
    // Texts and colours are written only when they change (a style sheet costs a
    // re-polish of the label).
    for (auto it = FValueLabels.begin(); it != FValueLabels.end(); ++it) {
        const TLcMonitorLabel l = FModel.Labels.value(it.key());
        QLabel *label = it.value();
        if (label->text() != l.Text)
            label->setText(l.Text);
        const QString style = QStringLiteral("background:%1; border:1px solid #7F9DB9").arg(l.Color.name());
        if (label->styleSheet() != style)
            label->setStyleSheet(style);
    }
    // The done count is clamped to the total; with a total of 0 the bar returns to its busy state.
    pgbFwModuleDgIdx->setRange(0, qMax(0, FModel.FwTotal));
    pgbFwModuleDgIdx->setValue(FModel.FwTotal > 0 ? qMin(FModel.FwDone, FModel.FwTotal) : 0);

    // Updates are paused while all 80 phase cells are written and resumed afterwards in one go.
    gtvPhaseInfo->setUpdatesEnabled(false);
    for (int r = 0; r < 10; ++r)
        for (int j = 0; j < 8; ++j) {
            // Even rows are ring A and odd rows ring B. With CurrentPhase[1] == 3, column 4 of
            // every odd row is tinted kRingB.
            const int ring = r % 2;
            const bool current = FModel.CurrentPhase[ring] == j + 1;
            // Rows 2 and 3 stay without text because the delegate draws pictures there.
            SetCell(gtvPhaseInfo, r, j + 2, (r == 2 || r == 3) ? QString() : FModel.PhaseCells[r][j],
                    current ? (ring == 0 ? kRingA : kRingB) : QColor());
        }
    gtvPhaseInfo->setUpdatesEnabled(true);

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            SetCell(gtvDetector, r, c, QString::number(r * 8 + c + 1),
                    FModel.ColourDetectors && FModel.Occupied[r * 8 + c] ? kDetector : QColor(Qt::white));

    // The PPC, ring, UPS and extension grids are written only for type 2, the same type that shows
    // their panels.
    if (FLC_INFO && FLC_INFO->lc_type == 2) {
        SetCell(gtvPPCStatus, 0, 0, FModel.PpcControl);
        SetCell(gtvPPCStatus, 0, 1, FModel.PpcState);
        SetCell(gtvPPCStatus, 0, 2, FModel.PpcKind);
        static const char *ringTexts[6] = {"Hold", "Off", "jmp", "Hold", "Off", "Jmp"};
        for (int k = 0; k < 6; ++k) {
            SetCell(gtvPPCStatus, 0, 3 + k, QString::fromLatin1(ringTexts[k]));
            // A ring text is greyed out when its flag in PpcRingOn is off.
            gtvPPCStatus->item(0, 3 + k)->setForeground(FModel.PpcRingOn[k] ? QBrush() : QBrush(kDisabledText));
        }
        if (gtvRing->isVisibleTo(this) != FModel.RingGridVisible)
            gtvRing->setVisible(FModel.RingGridVisible);
        for (int k = 0; k < 16; ++k) {
            // Cells are read as hex: 1 is green, 2 or 3 amber, and anything else, including text
            // that does not parse, gets no colour.
            const int v = FModel.RingCells[k].toInt(nullptr, 16);
            SetCell(gtvRing, 0, k, FModel.RingCells[k], v == 1 ? kGreen : (v == 2 || v == 3) ? kAmber : QColor());
        }
        if (gbMapView->height() != FModel.MapGroupHeight || gbMapView->minimumHeight() != FModel.MapGroupHeight)
            gbMapView->setFixedHeight(FModel.MapGroupHeight);
        for (int c = 0; c < 5; ++c) {
            // A column's hidden state equal to UpsInstalled is the wrong state; only then is it
            // switched.
            if (gtvUPSStatus->isColumnHidden(c) == FModel.UpsInstalled)
                gtvUPSStatus->setColumnHidden(c, !FModel.UpsInstalled);
            SetCell(gtvUPSStatus, 0, c, FModel.UpsCells[c],
                    c >= 2 && FModel.UpsCells[c] == LcMonitorTx(QStringLiteral("IDS_30")) ? kAmber : QColor());
        }
        // Column 5 works the other way round from columns 0 to 4, and the header and row height
        // switch with it.
        if (gtvUPSStatus->isColumnHidden(5) != FModel.UpsInstalled) {
            gtvUPSStatus->setColumnHidden(5, FModel.UpsInstalled);
            gtvUPSStatus->horizontalHeader()->setVisible(FModel.UpsInstalled);
            gtvUPSStatus->setRowHeight(0, FModel.UpsInstalled ? 18 : 37);
        }
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 8; ++k) {
                QColor bg;
                // Row 3 and the last cell of row 4 are read-only grey. Row 0 turns green on the
                // IDS_2 text, and row 4 amber on the IDS_1 text.
                if (r == 3 || (r == 4 && k == 7))
                    bg = kReadOnly;
                else if (r == 0 && FModel.ExtCells[r][k] == LcMonitorTx(QStringLiteral("IDS_2")))
                    bg = kGreen;
                else if (r == 4 && FModel.ExtCells[r][k] == LcMonitorTx(QStringLiteral("IDS_1")))
                    bg = kAmber;
                SetCell(gtvExpand, r, k + 1, FModel.ExtCells[r][k], bg);
            }
    }
    // SetCell skips unchanged texts, so the viewport is repainted explicitly to redraw the
    // pictures and the hold frame from the new model.
    gtvPhaseInfo->viewport()->update();
}

void TfrmTCDV_M::ReportDbErrorOnce(const QString &what, const QSqlError &error)
{
    // A lost connection goes to the data module every time, since it decides whether its box is
    // shown. Other errors are shown once per table name, tracked in FReported.
    if (IsConnectionLost(error)) {
        // The outage's one box is the data module's (none when it was shown already),
        // after the refresh too.
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (DM)
                    DM->ShowDbError(this, error, LcMonitorTx(QStringLiteral("IDS_DBERROR_ONCE")),
                                    KIT_T(T_DialogCaption));
            },
            Qt::QueuedConnection);
        return;
    }
    if (FReported.contains(what))
        return;
    FReported.insert(what);
    // Shown after the refresh has finished, never from inside it.
    const QString detail = error.text();
    QMetaObject::invokeMethod(
        this,
        [this, detail] {
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(), LcMonitorTx(QStringLiteral("IDS_DBERROR_ONCE")),
                       DM ? KIT_T(T_DialogCaption) : QString(), detail, mkError);
        },
        Qt::QueuedConnection);
}

void TfrmTCDV_M::LoadSpillbackList()
{
    if (!DM)
        return;
    QList<TSpillbackRow> rows;
    QSqlError error;
    const TDBType type = DM->DBInfo().DBType;
    // A failed read empties the list rather than leaving the last rows, and the error is reported.
    if (!DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return ::LoadSpillbackList(db, type, FTCDV_ID, &rows, e); },
                     &error)) {
        rows.clear();
        ReportDbErrorOnce(QStringLiteral("SCS_M_INTSPILLBACK"), error);
    }
    // The direction index reads as the data module's direction list shows it.
    const TRepositoryItem *dir = GridResources::Item(QStringLiteral("erTFDTSimpleDir"));
    gtvSpillback->setUpdatesEnabled(false);
    gtvSpillback->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TSpillbackRow &s = rows[r];
        // Without a display text for the index, the bare number is shown.
        const QString dirText = dir ? GridResources::DisplayText(*dir, s.Index) : QString();
        SetCell(gtvSpillback, r, 0, dirText.isEmpty() ? QString::number(s.Index) : dirText);
        SetCell(gtvSpillback, r, 1, s.Start);
        SetCell(gtvSpillback, r, 2, s.End);
        SetCell(gtvSpillback, r, 3, QString::number(s.LcNo));
        SetCell(gtvSpillback, r, 4, s.Name);
    }
    gtvSpillback->setUpdatesEnabled(true);
}

void TfrmTCDV_M::LoadComments()
{
    if (!DM)
        return;
    QSqlError error;
    std::optional<QString> text;
    QVariant stored;
    FMemoRow->Clear(); // nothing read: nothing to write over
    DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            text = ::LoadComments(db, FTCDV_ID, e, &stored);
            // A read that finds no memo and raises no error still counts as done. The box is then
            // left as it is, without a message.
            return text.has_value() || !e->isValid();
        },
        &error);
    if (!text) {
        // As the data module's query opener reports it (the filter decides).
        if (error.isValid())
            DM->ShowDbError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return;
    }
    // The wait cursor stays on while the stored row is recorded and the text is put in.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // (what the save checks the stored memo against)
    ReadMemoRow(FMemoRow.get(), FTCDV_ID, stored);
    FLoadingMemo = true;
    edtMemo->setPlainText(*text);
    FLoadingMemo = false;
    // A freshly loaded memo starts clean, with Save disabled.
    FMemoChanged = false;
    actSaveMemo->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

bool TfrmTCDV_M::SaveMemo()
{
    if (!DM)
        return false;
    // A memo another console rewrote since it was read is named first: Yes writes
    // this one over it, No keeps this one in the box, unsaved.
    const int lcNo = FTCDV_ID;
    const QString text = edtMemo->toPlainText();
    // Saves through the grid saver against the memo row recorded at load, which is what lets it
    // notice a memo rewritten elsewhere.
    const TGridsSaveResult r = RunGridsSave(this, {FMemoRow->Model()}, false,
                                            [&](QSqlDatabase db) { WriteComments(db, FMemoRow.get(), lcNo, text); });
    if (r.Cancelled)
        return false;
    if (!r.Tx.Ok) {
        // The data module's one box, as every editor's: nothing saved and the memo
        // kept in the box (a lost connection named in the operator's words), or, when
        // the commit went out unanswered, the question whether to read the memo as
        // it is stored.
        if (DM->ShowSaveFailure(this, r.Tx.Error, r.Tx.DbError, r.Tx.OutcomeUnknown))
            LoadComments();
        return false;
    }
    DM->SaveSucceeded(this);
    // The row is updated with what was written, so the next save compares against this text.
    ReadMemoRow(FMemoRow.get(), lcNo, PlainTextToComments(text));
    FMemoChanged = false;
    actSaveMemo->setEnabled(false);
    return true;
}

void TfrmTCDV_M::ShowEventHistory()
{
    const QString cls = QStringLiteral("TfrmEventHistory");
    const TWindowClassHooks *hooks = TMainOpeners::Hooks(cls);
    // Without a registered creator nothing opens.
    if (!hooks || !hooks->Create)
        return;
    // One event history window is kept and reused; a minimised one is restored instead of opened
    // again.
    if (!FEventHistory) {
        TOpenContext ctx;
        ctx.Owner = this;
        ctx.Caption = actShowEventHistory->text();
        ctx.TCDV_ID = FTCDV_ID;
        QWidget *w = nullptr;
        TMainOpeners::Opening(this, [&] { w = hooks->Create(ctx); });
        if (!w)
            return;
        w->setWindowTitle(ctx.Caption);
        FEventHistory = w;
    } else {
        FEventHistory->setWindowState(FEventHistory->windowState() & ~Qt::WindowMinimized);
    }
    TOpenArgs args;
    args.TCDV_ID = FTCDV_ID;
    // The arguments go to both a new and a reused window, so a reused one switches to this
    // intersection.
    TMainOpeners::Opening(this, [&] { TMainOpeners::Apply(*hooks, FEventHistory, args); });
    // If the window is gone after the arguments are applied, nothing is shown.
    if (!FEventHistory)
        return;
    FEventHistory->show();
    FEventHistory->raise();
    FEventHistory->activateWindow();
    // Its search button is clicked so the history for this intersection loads at once.
    if (auto *search = FEventHistory->findChild<QAbstractButton *>(QStringLiteral("btnSearch")))
        search->click();
}

void TfrmTCDV_M::SetTCDV_ID(int n)
{
    // Puts the current number back in the edit whenever a switch is refused.
    auto restoreEdit = [this] {
        edtTCDV->setText(QString::number(FTCDV_ID));
        edtTCDV->setCursorPosition(edtTCDV->text().size());
    };
    if (n == FTCDV_ID)
        return;
    const TLC_INFO_SET *set = FHost.LcInfoSet;
    const PSTT_LC_INFO info = set ? set->GetLcInfo(n) : PSTT_LC_INFO();
    // A number unknown to the host's set is refused and the edit restored.
    if (!info) {
        restoreEdit();
        return;
    }
    if (FHost.FindMonitor) {
        // Another monitor already showing that number is brought forward and this one stays as it
        // was.
        if (QWidget *other = FHost.FindMonitor(n); other && other != this) {
            restoreEdit();
            other->show();
            other->raise();
            other->activateWindow();
            return;
        }
    }
    // A memo typed and not saved is not dropped without the question every editor
    // asks; No keeps the intersection and the memo.
    if (!MemoMayGo()) {
        restoreEdit();
        return;
    }
    // The host re-registers the window from the old number to the new one before FTCDV_ID changes.
    // Then everything tied to the intersection is rebuilt: model, identity, page, layout, grids,
    // spill-back list and memo.
    const int old = FTCDV_ID;
    FLC_INFO = info;
    if (FHost.Reregister)
        FHost.Reregister(old, n, this);
    FTCDV_ID = n;
    FV_TCDV_ID = info->virtualLC_No;
    FModel.Reset(info->Movements);
    FLCType = GetLcTypeEx(n);
    ShowIdentity();
    FMapLink.Restart();
    LoadPage();
    ApplyLayoutByType();
    // The geometry is recomputed only while the detail panel is unfolded.
    if (!FDetailFolded)
        ApplyDetailGeometry();
    InitPhaseInfoGrid();
    LoadSpillbackList();
    LoadComments();
    ShowModel();
}

void TfrmTCDV_M::OpenPicker()
{
    // A modal picker limited to signal intersections; its check box is set and hidden so the
    // operator cannot widen the list.
    TfrmTCDV_S picker(this);
    if (DM)
        picker.setWindowTitle(KIT_T(T_TcdvSTitle));
    if (picker.chxOnlySgnl) {
        picker.chxOnlySgnl->setChecked(true);
        picker.chxOnlySgnl->hide();
    }
    picker.FTCDV_ID = FTCDV_ID;
    // The choice goes through SetTCDV_ID, so the same checks and questions apply as for a typed
    // number.
    if (picker.exec() == QDialog::Accepted)
        SetTCDV_ID(picker.qryTCDVINT_LCNO().toInt());
}

bool TfrmTCDV_M::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtTCDV && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Ctrl+Enter opens the picker instead of confirming the typed number.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            OpenPicker();
            return true;
        }
        // Other keys go first to the shared id-edit key handler and then to the key-press handler,
        // which confirms a number through SetTCDV_ID; any key either one handles is consumed.
        if (IdEditKeyDown(edtTCDV, k, lblTCDV_NAME, IdEditKindLc))
            return true;
        if (IdEditKeyPress(edtTCDV, k, {}, [this](int n) { SetTCDV_ID(n); }, true))
            return true;
    }
    if (edtMemo && watched == edtMemo->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(event);
        // A plain left click on an address opens it (a drag selects as usual).
        if (m->button() == Qt::LeftButton && !edtMemo->textCursor().hasSelection())
            MemoClicked(m->position().toPoint());
    }
    // Memo clicks are not consumed, so the editor still places the cursor and selects as usual.
    return QWidget::eventFilter(watched, event);
}

bool TfrmTCDV_M::MemoMayGo()
{
    // No question when nothing was typed or the whole console is ending.
    if (!FMemoChanged || TWindowWait::ConsoleEnds())
        return true;
    const QString table = QStringLiteral("TfrmBase");
    return ShowMsgDlg(this, KitAppTitle(), siText(table, QStringLiteral("strDiscardEditsMsg")),
                      siText(table, QStringLiteral("strDiscardEditsCaption")), QString(), mkQuestion)
        == mrYes;
}

void TfrmTCDV_M::closeEvent(QCloseEvent *event)
{
    // Closing is refused while the page is loading; MapViewInit clears that state when it has
    // nothing to show.
    if (FPage && FPage->IsLoading()) {
        event->ignore();
        return;
    }
    if (!MemoMayGo()) {
        event->ignore();
        return;
    }
    // The model drops the page pointer before the window is deleted on close.
    FModel.Page = nullptr;
    event->accept();
}

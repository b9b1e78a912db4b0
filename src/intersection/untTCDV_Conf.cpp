/*
 * Shows one intersection's signal plan sheet: the phase grid with movement arrows, the time-of-day
 * windows and day plans on two tab bars, the week plan, the reserve table, the special days of its
 * group and a map page from the host's factory. SetTCDV_ID is the entry point. It looks up the
 * name and type, takes the live intersection info, fills the plan class box and calls
 * actSearchExecute, which reloads every grid from the database in a fixed order. Export turns a
 * TSheetSnapshot into a workbook. Export-all repeats that for every intersection, waiting on the
 * map page in a nested event loop that PageStepped ends. Import reads and writes on worker jobs,
 * with the name checks asked on the GUI thread in between.
 */
#include "intersection/untTCDV_Conf.h"

#include <QSaveFile>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/grid/GridRows.h"
#include "core/services/FileDialogService.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/progress/ShadowForm.h"
#include "core/texts/siLang.h"
#include "core/texts/untCodeToText.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "foundation/QuorvalBase.h"
#include "intersection/TcdvConfExport.h"
#include "intersection/TcdvConfImport.h"
#include "core/progress/WorkerJob.h"
#include "core/pickers/SelectTableDlgForm.h"
#include "core/pickers/untTCDV_S.h"
#include "core/workbook/XlsxReader.h"
#include "core/texts/KitTexts.h"

using namespace TcdvConf;

namespace {

// A single function-local host shared by every sheet window. SetPlanSheetHost copies a new host
// over it, and PlanSheetHost reads it.
TPlanSheetHost &HostRef()
{
    static TPlanSheetHost host;
    return host;
}

// The cell keeps the raw value under Qt::UserRole and shows empty text for a null or invalid
// value. Its flags leave out editing.
QTableWidgetItem *Item(const QVariant &v, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto *it = new QTableWidgetItem(v.isNull() || !v.isValid() ? QString() : v.toString());
    it->setData(Qt::UserRole, v);
    it->setTextAlignment(int(align));
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return it;
}

// The grid is created without a parent and is reparented when its layout is installed on the
// window.
QTableWidget *ReadOnlyGrid(const QStringList &headers)
{
    auto *g = new QTableWidget(0, headers.size());
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    WidenColumnsToCaptions(g);
    return g;
}

// Rows 0 and 2 of the phase grid are painted with the arrow of the live record.
class TPhaseArrowDelegate : public QStyledItemDelegate
{
public:
    // The callback gives the movement for a phase from 1 to 8 and a ring from 1 to 2, or null when
    // there is none.
    TPhaseArrowDelegate(std::function<const TMovement *(int phase, int ring)> movement, QObject *parent)
        : QStyledItemDelegate(parent), FMovement(std::move(movement))
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const int row = index.row(), col = index.column();
        // Columns 0 and 1 hold the captions, so column 2 is phase 1 (phase = col - 1). Row 0 is
        // ring 1 and row 2 is ring 2. These rows have their background filled and never get the
        // default text painting.
        if ((row == 0 || row == 2) && col >= 2) {
            const QColor back = opt.state & QStyle::State_Selected ? opt.palette.highlight().color()
                                                                   : opt.palette.base().color();
            p->fillRect(opt.rect, back);
            const TMovement *m = FMovement(col - 1, row == 0 ? 1 : 2);
            // A null movement or movement number 0 leaves the cell blank. The angles are read from
            // their text forms.
            if (m && m->mvmt_no != 0)
                DrawSmoothMvmt(p, opt.rect, m->mvmt_no == 17 || m->mvmt_no == 18, m->head_angle.str().toDouble(),
                               m->end_angle.str().toDouble(), back, QColor(91, 155, 91));
            return;
        }
        QStyledItemDelegate::paint(p, opt, index);
    }

private:
    std::function<const TMovement *(int, int)> FMovement;
};

// The sheet's own bar when the main window gives no progress panel.
class TBarProgress : public IPlanSheetProgress
{
public:
    // The fallback progress shown on the window's own bar when the host gives no panel. Its close
    // setting is ignored.
    explicit TBarProgress(QProgressBar *bar) : FBar(bar) {}
    QWidget *Widget() const override { return FBar; }
    void Init(const QString &, int parts) override
    {
        // The range is 0 to the number of parts, and each IncPartsByOne adds one.
        FBar->setRange(0, parts);
        FBar->setValue(0);
        FBar->show();
    }
    void IncPartsByOne() override { FBar->setValue(FBar->value() + 1); }
    void SetIsAvailableClose(bool) override {}
    void Realign() override
    {
        // The bar is centred across its parent with its top at half the height. Example: a parent
        // 1238 wide and the 300-wide bar gives x = 469.
        if (QWidget *p = FBar->parentWidget())
            FBar->move((p->width() - FBar->width()) / 2, p->height() / 2);
    }

private:
    QPointer<QProgressBar> FBar;
};

} // namespace

void SetPlanSheetHost(const TPlanSheetHost &host)
{
    HostRef() = host;
}

const TPlanSheetHost &PlanSheetHost()
{
    return HostRef();
}

TfrmTCDV_Conf::TfrmTCDV_Conf(QWidget *owner, IMainWindow *main) : QWidget(owner, Qt::Window), FMain(main)
{
    // The window deletes itself when closed. closeEvent refuses to close while a page is loading
    // or an export-all is running.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("frmTCDV_Conf");
    setMinimumSize(1238, 706);
    setWindowTitle(Tx("Caption"));
    BuildUi();
    // The map page is optional. FMapView stays null when the host has no factory or the factory
    // returns none, and every later use checks it.
    if (PlanSheetHost().MakePage) {
        FMapView = PlanSheetHost().MakePage(this, pnlMapView);
        if (FMapView) {
            FMapView->SetMapViewInit([this] { MapViewInit(); });
            if (DM)
                FMapView->Load(DM->G_MONITOR_URL);
        }
    }
    // The refresh and developer-tools buttons appear only in admin mode.
    const bool admin = DM && DM->G_ADMIN_MODE;
    btnRefresh->setVisible(admin);
    btnDevTools->setVisible(admin);
    // No import for grade 4.
    btnImport->setVisible(!(DM && DM->G_APP_USER.Role == 4));
    ClearPanels();
}

TfrmTCDV_Conf::~TfrmTCDV_Conf()
{
    StopShadow();
}

// Every text of the window is read by key from kTextTable.
QString TfrmTCDV_Conf::Tx(const char *key) const
{
    return TsiLangDispatcher::instance()->Text(kTextTable, QString::fromLatin1(key));
}

void TfrmTCDV_Conf::BuildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(Tx("lblTCDV.Caption")));
    edtTCDV = new QLineEdit;
    edtTCDV->setMaximumWidth(80);
    top->addWidget(edtTCDV);
    lblTcdvName = new QLabel;
    lblTcdvName->setTextFormat(Qt::PlainText); // a stored name shows as written
    top->addWidget(lblTcdvName);
    top->addWidget(new QLabel(Tx("lblSA.Caption")));
    lblSA_NAME = new QLabel;
    lblSA_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    top->addWidget(lblSA_NAME);
    top->addStretch();
    btnImport = new QPushButton(Tx("actImport.Caption"));
    top->addWidget(btnImport);
    btnExport = new QToolButton;
    btnExport->setText(Tx("actExport.Caption"));
    btnExport->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(btnExport);
    QAction *all = menu->addAction(Tx("actExportAll.Caption"));
    all->setObjectName("NAllTcdvSave");
    btnExport->setMenu(menu);
    top->addWidget(btnExport);
    auto *close = new QPushButton(Tx("actClose.Caption"));
    top->addWidget(close);
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    lblTCDV_NAME = new QLabel;
    lblTCDV_NAME->setTextFormat(Qt::PlainText); // a stored name shows as written
    left->addWidget(lblTCDV_NAME);
    pnlMapView = new QWidget;
    pnlMapView->setMinimumSize(360, 300);
    new QVBoxLayout(pnlMapView);
    left->addWidget(pnlMapView, 1);
    auto *bar = new QHBoxLayout;
    cbxGennType = new QComboBox;
    bar->addWidget(cbxGennType);
    btnRefresh = new QPushButton(Tx("actWebViewRefresh.Caption"));
    btnDevTools = new QPushButton(Tx("actShowDevTool.Caption"));
    btnSaveMap = new QPushButton(Tx("actSaveMapView.Caption"));
    bar->addWidget(btnRefresh);
    bar->addWidget(btnDevTools);
    bar->addWidget(btnSaveMap);
    left->addLayout(bar);
    lblPHASE_INFO = new QLabel;
    lblPHASE_INFO->setTextFormat(Qt::PlainText); // a stored name shows as written
    left->addWidget(lblPHASE_INFO);
    // Ten phase columns: the item label, the ring label and phases 1 to 8. InitPhaseGrid fills
    // exactly these ten.
    QStringList phaseHeads{Tx("Items"), QString()};
    for (int k = 1; k <= 8; ++k)
        phaseHeads << Tx("PhaseHead").arg(k);
    gtvPhaseInfo = ReadOnlyGrid(phaseHeads);
    // The arrows read FLC_INFO, not the FMovements copy, with the class taken from the combo box
    // index + 1. Example: index 0 and column 4 on row 2 gives Movements[0][2][1].
    gtvPhaseInfo->setItemDelegate(new TPhaseArrowDelegate(
        [this](int phase, int ring) -> const TMovement * {
            const int cls = cbxGennType->currentIndex() + 1;
            if (!FLC_INFO || cls < 1 || cls > MVMT_PLAN_CLASSES || phase < 1 || phase > 8)
                return nullptr;
            return &FLC_INFO->Movements[cls - 1][phase - 1][ring - 1];
        },
        gtvPhaseInfo));
    left->addWidget(gtvPhaseInfo);
    body->addLayout(left, 3);

    auto *middle = new QVBoxLayout;
    middle->addWidget(new QLabel(Tx("lblTOD.Caption")));
    tcDayPlan = new QTabBar;
    middle->addWidget(tcDayPlan);
    // Twelve columns: number, cycle, offset, phases 1 to 8 and the total. LoadTODPattern writes
    // the total into column 11.
    QStringList todHeads{Tx("IDS_153") + "\n" + Tx("IDS_154"), Tx("Cycle"), Tx("Offset")};
    for (int k = 1; k <= 8; ++k)
        todHeads << QString::number(k);
    todHeads << "Tot";
    gtvTODWin = ReadOnlyGrid(todHeads);
    middle->addWidget(gtvTODWin, 1);
    body->addLayout(middle, 4);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(Tx("lblDayPlan.Caption")));
    tcLcTod = new QTabBar;
    right->addWidget(tcLcTod);
    gtvDayPlan = ReadOnlyGrid({Tx("Seq"), Tx("Time"), Tx("Cycle"), Tx("OffsetNo"), Tx("SplitNo"), Tx("TodTrc")});
    right->addWidget(gtvDayPlan, 2);
    right->addWidget(new QLabel(Tx("lblWeekPlan.Caption")));
    gtvWeekPlan = ReadOnlyGrid({Tx("DayOfWeek"), Tx("IDS_85"), Tx("IDS_86"), Tx("IDS_87"), Tx("IDS_88"), Tx("IDS_89"),
                                Tx("IDS_90"), Tx("IDS_91")});
    // The week plan grid is held at the height of one row.
    gtvWeekPlan->setFixedHeight(GridHeightForRows(gtvWeekPlan, 1, true));
    right->addWidget(gtvWeekPlan);
    right->addWidget(new QLabel(Tx("lblFnTab.Caption")));
    gtvFnTab = ReadOnlyGrid({Tx("Seq"), Tx("Month"), Tx("Day"), Tx("DayOfWeek"), Tx("Start"), Tx("End"), Tx("Function")});
    right->addWidget(gtvFnTab, 1);
    body->addLayout(right, 4);

    auto *far = new QVBoxLayout;
    far->addWidget(new QLabel(Tx("lblSpPlan.Caption")));
    gtvSpPlan = ReadOnlyGrid({Tx("MonthDay"), Tx("PlanNo")});
    far->addWidget(gtvSpPlan, 1);
    body->addLayout(far, 2);
    root->addLayout(body, 1);
    // Five rows of each list grid (the week plan is one row), under a scroll bar where
    // whole captions make a grid wider than its view.
    for (QTableWidget *g : {gtvTODWin, gtvDayPlan, gtvFnTab, gtvSpPlan})
        g->setMinimumHeight(GridHeightForRows(g, 5, true));

    AllExecutorProgress = new QProgressBar(this);
    AllExecutorProgress->setFixedWidth(300);
    AllExecutorProgress->hide();

    // The number box: digits only, Up and Down show the next number with its names,
    // Enter applies it; its button (Ctrl+Enter) picks an intersection.
    edtTCDV->setObjectName(QStringLiteral("edtTCDV"));
    // textEdited fires only on typing, not on setText, so SetTCDV_ID's own write does not
    // retrigger this lookup.
    connect(edtTCDV, &QLineEdit::textEdited, this, [this](const QString &t) { lblTcdvName->setText(GetLcName(t.toInt())); });
    // The number box's Up, Down and Enter keys come from InstallIdEditKeys. Applying a number goes
    // through SetTCDV_ID.
    InstallIdEditKeys(edtTCDV, IdEditKindLc, lblTcdvName, lblSA_NAME, [this](int n) { SetTCDV_ID(n); });
    QAction *pick = edtTCDV->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("edtTCDVButton"));
    connect(pick, &QAction::triggered, this, [this] { PickTCDV(); });
    InstallPickerShortcut(edtTCDV, [pick] { pick->trigger(); });
    // activated fires only on the user's choice. SetTCDV_ID's setCurrentIndex does not fire it, so
    // that method runs the search itself.
    connect(cbxGennType, &QComboBox::activated, this, [this](int) { actSearchExecute(); });
    connect(tcDayPlan, &QTabBar::currentChanged, this, [this](int i) { TabChanged(tcDayPlan, i); });
    connect(tcLcTod, &QTabBar::currentChanged, this, [this](int i) { TabChanged(tcLcTod, i); });
    connect(btnExport, &QToolButton::clicked, this, [this] { actExportExecute(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { actImportExecute(); });
    connect(all, &QAction::triggered, this, [this] { actExportAllExecute(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSaveMap, &QPushButton::clicked, this, [this] { actSaveMapViewExecute(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        // Refresh restarts the map link before reloading the page.
        FMapLink.Restart();
        if (FMapView)
            FMapView->Reload();
    });
    connect(btnDevTools, &QPushButton::clicked, this, [this] {
        if (FMapView)
            FMapView->ShowDevTools();
    });
}

void TfrmTCDV_Conf::ClearPanels()
{
    // The heading text depends on whether an intersection number is already set.
    lblTCDV_NAME->setText(FTCDV_ID > 0 ? Tx("IDS_28") : Tx("lblTCDV_NAME.Caption"));
    lblPHASE_INFO->setText(Tx("IDS_104"));
    InitPhaseGrid();
    // The guard keeps the currentChanged signals raised by removeTab from reaching TabChanged and
    // reloading grids.
    FSyncingTabs = true;
    while (tcDayPlan->count())
        tcDayPlan->removeTab(0);
    while (tcLcTod->count())
        tcLcTod->removeTab(0);
    FSyncingTabs = false;
    FiDayPlanNOs.clear();
    for (QTableWidget *g : {gtvTODWin, gtvDayPlan, gtvWeekPlan, gtvFnTab, gtvSpPlan})
        g->setRowCount(0);
    // The special-day and reserve caches are emptied with the grids, so Snapshot cannot carry the
    // rows of an earlier intersection.
    FSpecial.clear();
    FSpecialGroup.reset();
    FSpecialError = QSqlError();
    FReserve.clear();
}

void TfrmTCDV_Conf::SetTCDV_ID(int value)
{
    FTCDV_ID = value;
    edtTCDV->setText(QString::number(value));
    // The sheet is read only on what the database answers: a name or type that was
    // not read shows no sheet, and one box names the database.
    const TLookup<QString> name = LookUpLcName(value);
    const TLookup<TLcTypeEx> type = name.Found() ? LookUpLcTypeEx(value) : TLookup<TLcTypeEx>::NoRow(lct2004);
    // The name's failure is reported first, then the type's.
    const QSqlError failed = name.Failed() ? name.Error : type.Error;
    // A found name is shown as is, a failed lookup shows the number, and a missing row shows the
    // not-exist text. actSearchExecute checks for that text.
    lblTcdvName->setText(name.Found() ? name.Value : name.Failed() ? QString::number(value) : KIT_T(T_NotExist));
    lblSA_NAME->setText(failed.isValid() ? QString() : GetLcSaName(value));
    // The sheet loads only when the name was found and the type lookup did not fail.
    if (DM && name.Found() && !type.Failed()) {
        ILiveState *live = ServiceOf<ILiveState>(FMain);
        FLC_INFO = live && live->LiveLcInfoSet() ? live->LiveLcInfoSet()->GetLcInfo(FTCDV_ID) : nullptr;
        // FMovements keeps a copy of the live movements, or a default block when there is no live
        // info.
        FMovements = FLC_INFO ? FLC_INFO->Movements : TMovementBlock{};
        FLCType = type.Value;
        const QStringList entries = PlanClassTexts(FLCType);
        // The plan class box is refilled only when the number of classes for the type changes. It
        // is always reset to the first class.
        if (cbxGennType->count() != entries.size()) {
            cbxGennType->clear();
            cbxGennType->addItems(entries);
        }
        cbxGennType->setCurrentIndex(0);
        actSearchExecute();
    } else {
        // On the failing path the map shows its loading panel, the live info is dropped and all
        // grids are cleared.
        if (FMapView)
            FMapView->SetShowLoadingPanel(true);
        FLC_INFO = nullptr;
        ClearPanels();
        lblTCDV_NAME->setText(Tx("IDS_28"));
        if (failed.isValid())
            ShowLookupFailure(this, failed, DM ? DM->Text(QStringLiteral("strDbLostReadMsg")) : QString());
    }
}

void TfrmTCDV_Conf::PickTCDV()
{
    // A result of 0 means nothing was picked, and the sheet keeps its intersection.
    if (const int lc = TfrmTCDV_S::PickSignalIntersection(this, FTCDV_ID))
        SetTCDV_ID(lc);
}

// Returns ok unchanged so it can sit in an if. The error box appears only when the call failed and
// DM exists.
bool TfrmTCDV_Conf::ReportDbError(bool ok, const QString &error)
{
    if (!ok && DM)
        ShowMsgDlg(this, DM->G_APP_TITLE, error, Tx("IDS_24"), QString(), mkError);
    return ok;
}

void TfrmTCDV_Conf::actSearchExecute()
{
    // No search runs for an intersection whose name label shows the not-exist text.
    if (!DM || lblTcdvName->text() == KIT_T(T_NotExist))
        return;
    // A database that does not answer is found once, by one look-up, and named in
    // one box; the sheet's reads do not each wait for it.
    const TLookup<QString> name = LookUpLcName(FTCDV_ID);
    if (name.Failed()) {
        ShowLookupFailure(this, name.Error, DM->Text(QStringLiteral("strDbLostReadMsg")));
        return;
    }
    // The wait cursor is left alone during export-all, which reaches this method through
    // SetTCDV_ID for every intersection.
    const bool cursor = !FAllExecutorVisible;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FMapView) {
        FMapLink.Restart();
        FMapView->Load(DM->G_MONITOR_URL);
    }
    InitPhaseGrid();
    // LoadPlanTabs must run before LoadDayPlan and LoadTODPattern, which read the current tab
    // index into FiDayPlanNOs.
    LoadPhaseGrid();
    LoadPlanTabs();
    LoadDayPlan();
    LoadTODPattern();
    LoadWeekPlan();
    LoadReservePlan();
    LoadSpecialDayPlan();
    FitGridTexts();
    // "%d" takes the number. Each later replace then fills the first remaining "%s", in order: the
    // name, the import-flag text and the plan class.
    QString text = Tx("IDS_27");
    text.replace("%d", QString::number(FTCDV_ID));
    text.replace(text.indexOf("%s"), 2, name.Found() ? name.Value : KIT_T(T_NotExist));
    text.replace(text.indexOf("%s"), 2, GetImporFlagText(GetLcImporFlag(FTCDV_ID)));
    text.replace(text.indexOf("%s"), 2, cbxGennType->currentText());
    lblTCDV_NAME->setText(text);
    if (cursor)
        QApplication::restoreOverrideCursor();
}

void TfrmTCDV_Conf::InitPhaseGrid()
{
    // Setting the count to 0 and then 10 drops the old items, including any left by a previous
    // intersection.
    gtvPhaseInfo->setRowCount(0);
    gtvPhaseInfo->setRowCount(10);
    const char *labels[] = {"IDS_49", "IDS_49", "IDS_49", "IDS_49", "IDS_52", "IDS_52", "IDS_55", "IDS_55",
                            "IDS_56", "IDS_56"};
    const char *rings[] = {"IDS_58", "IDS_58", "IDS_59", "IDS_59", "IDS_58", "IDS_59", "IDS_58", "IDS_59",
                           "IDS_58", "IDS_59"};
    // Rows 0 to 3 carry one label (IDS_49), and rows 4 to 9 carry pairs, with the ring label
    // alternating between IDS_58 and IDS_59.
    for (int r = 0; r < 10; ++r) {
        gtvPhaseInfo->setItem(r, 0, Item(Tx(labels[r]), Qt::AlignCenter));
        gtvPhaseInfo->setItem(r, 1, Item(Tx(rings[r]), Qt::AlignCenter));
        for (int c = 2; c < 10; ++c)
            gtvPhaseInfo->setItem(r, c, Item(QVariant()));
        // Rows 0 and 2 are the arrow rows at 35 pixels. Snapshot draws its arrow pictures 35 high
        // to match.
        gtvPhaseInfo->setRowHeight(r, r == 0 || r == 2 ? 35 : 18);
    }
    // Each label stands once beside the rows it names (the movements' four, the
    // others' two), so a label written over several lines has their height.
    for (const auto &[row, rows] : {std::pair{0, 4}, std::pair{4, 2}, std::pair{6, 2}, std::pair{8, 2}})
        if (gtvPhaseInfo->rowSpan(row, 0) != rows)
            gtvPhaseInfo->setSpan(row, 0, rows, 1);
    FitGridTexts();
}

// The grids' labels and values read whole: columns and rows grow to their texts.
void TfrmTCDV_Conf::FitGridTexts()
{
    for (QTableWidget *g : {gtvPhaseInfo, gtvTODWin, gtvDayPlan, gtvWeekPlan, gtvFnTab, gtvSpPlan})
        FitCellsToTexts(g);
}

void TfrmTCDV_Conf::LoadPhaseGrid()
{
    // The grid is built from the FMovements copy for the class index + 1. Rows 1 and 3 are
    // centred, the rest right-aligned.
    const TPhaseGrid g = PhaseGridOf(FMovements, cbxGennType->currentIndex() + 1);
    for (int r = 0; r < 10; ++r)
        for (int p = 0; p < 8; ++p)
            gtvPhaseInfo->setItem(r, p + 2, Item(g[r][p], r == 1 || r == 3 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter));
    std::optional<int> main;
    QString error;
    // LoadStartupMain receives the 0-based combo index, while PhaseGridOf receives the 1-based
    // class.
    if (!ReportDbError(LoadStartupMain(DM->ReadCon(), FTCDV_ID, cbxGennType->currentIndex(), &main, &error), error))
        return;
    // With a main phase the label shows its number. Without one it shows the default text.
    lblPHASE_INFO->setText(main ? Tx("IDS_107").replace("%d", QString::number(*main)) : Tx("IDS_104"));
}

void TfrmTCDV_Conf::LoadPlanTabs()
{
    // The guard keeps the tab removals and additions below from reaching TabChanged.
    FSyncingTabs = true;
    while (tcDayPlan->count())
        tcDayPlan->removeTab(0);
    while (tcLcTod->count())
        tcLcTod->removeTab(0);
    QString error;
    const bool ok
        = TcdvConf::LoadPlanTabs(DM->ReadCon(), FTCDV_ID, FLCType, cbxGennType->currentIndex(), &FiDayPlanNOs, &error);
    // Both bars get the same caption for each plan number in the same order, so one index means
    // the same plan on both. TabChanged relies on that.
    for (int plan : FiDayPlanNOs) {
        const QString caption = Tx("IDS_41").replace("%d", QString::number(plan));
        tcDayPlan->addTab(caption);
        tcLcTod->addTab(caption);
    }
    // Tabs are filled whether or not the load succeeded. The error is reported only after the
    // guard is cleared.
    if (!FiDayPlanNOs.isEmpty()) {
        tcDayPlan->setCurrentIndex(0);
        tcLcTod->setCurrentIndex(0);
    } else {
        gtvTODWin->setRowCount(0);
        gtvDayPlan->setRowCount(0);
    }
    FSyncingTabs = false;
    ReportDbError(ok, error);
}

void TfrmTCDV_Conf::TabChanged(QTabBar *from, int index)
{
    // Changes caused by syncing, and index -1 from an emptied bar, are ignored.
    if (FSyncingTabs || index < 0)
        return;
    FSyncingTabs = true;
    (from == tcDayPlan ? tcLcTod : tcDayPlan)->setCurrentIndex(index);
    FSyncingTabs = false;
    LoadDayPlan();
    LoadTODPattern();
    FitGridTexts();
}

void TfrmTCDV_Conf::LoadDayPlan()
{
    gtvDayPlan->setRowCount(0);
    const int tab = tcDayPlan->currentIndex();
    // An index outside FiDayPlanNOs leaves the day-plan grid empty.
    if (tab < 0 || tab >= FiDayPlanNOs.size())
        return;
    QList<TDayRow> rows;
    QString error;
    if (!ReportDbError(TcdvConf::LoadDayPlan(DM->ReadCon(), FTCDV_ID, FiDayPlanNOs[tab], &rows, &error), error))
        return;
    gtvDayPlan->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const TDayRow &r = rows[i];
        const QVariantList v{r.Index, r.Start, r.CycleLength, r.Offset, r.Split, r.TodAuto};
        for (int c = 0; c < v.size(); ++c)
            gtvDayPlan->setItem(i, c, Item(v[c]));
    }
}

void TfrmTCDV_Conf::LoadTODPattern()
{
    gtvTODWin->setRowCount(0);
    const int tab = tcLcTod->currentIndex();
    if (tab < 0 || tab >= FiDayPlanNOs.size())
        return;
    QList<TTodRow> rows;
    QString error;
    if (!ReportDbError(TcdvConf::LoadTODPattern(DM->ReadCon(), FTCDV_ID, FiDayPlanNOs[tab], &rows, &error), error))
        return;
    gtvTODWin->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const TTodRow &r = rows[i];
        gtvTODWin->setItem(i, 0, Item(r.Index));
        gtvTODWin->setItem(i, 1, Item(r.Cycle));
        gtvTODWin->setItem(i, 2, Item(r.Offset));
        // Each phase cell holds two lines, A over B. The rows are 36 pixels so both show.
        for (int k = 0; k < 8; ++k)
            gtvTODWin->setItem(i, 3 + k, Item(QStringLiteral("%1\n%2").arg(r.A[k].toString(), r.B[k].toString())));
        gtvTODWin->setItem(i, 11, Item(QStringLiteral("%1\n%2").arg(r.TotA).arg(r.TotB)));
        gtvTODWin->setRowHeight(i, 36);
    }
}

void TfrmTCDV_Conf::LoadWeekPlan()
{
    gtvWeekPlan->setRowCount(0);
    TWeekRow w;
    QString error;
    // A week plan with no stored row leaves the grid empty without a message.
    if (!ReportDbError(TcdvConf::LoadWeekPlan(DM->ReadCon(), FTCDV_ID, &w, &error), error) || !w.Exists)
        return;
    gtvWeekPlan->setRowCount(1);
    gtvWeekPlan->setItem(0, 0, Item(Tx("WeekLabel"), Qt::AlignCenter));
    for (int d = 0; d < 7; ++d)
        gtvWeekPlan->setItem(0, d + 1, Item(w.Days[d]));
}

void TfrmTCDV_Conf::LoadReservePlan()
{
    gtvFnTab->setRowCount(0);
    QString error;
    // The rows read stay in FReserve for Snapshot.
    if (!ReportDbError(TcdvConf::LoadReservePlan(DM->ReadCon(), FTCDV_ID, &FReserve, &error), error))
        return;
    gtvFnTab->setRowCount(FReserve.size());
    for (int i = 0; i < FReserve.size(); ++i) {
        const TReserveRow &r = FReserve[i];
        const QVariantList v{r.Index, r.Month, r.Day, r.Weekday, r.Start, r.End, r.Function};
        for (int c = 0; c < v.size(); ++c)
            gtvFnTab->setItem(i, c, Item(v[c]));
    }
}

void TfrmTCDV_Conf::LoadSpecialDayPlan()
{
    gtvSpPlan->setRowCount(0);
    FSpecial.clear();
    FSpecialGroup.reset();
    // The special days are the group's: a group the database did not give is no
    // group 0. None is shown, one box says why, and the export stops on it.
    const TLookup<int> group = LookUpLcSaNo(FTCDV_ID);
    // FSpecialError starts as the lookup's error, which is invalid on success. It is replaced by
    // the statement error when the load fails.
    FSpecialError = group.Error;
    if (group.Failed()) {
        ShowLookupFailure(this, group.Error, DM->Text(QStringLiteral("strDbLostReadMsg")));
        return;
    }
    QString error;
    if (!ReportDbError(TcdvConf::LoadSpecialDayPlan(DM->ReadCon(), group.Value, &FSpecial, &error), error)) {
        FSpecialError = QSqlError(QString(), error, QSqlError::StatementError);
        return;
    }
    // FSpecialGroup is set only after a successful load. Snapshot uses it to tell which group
    // FSpecial belongs to.
    FSpecialGroup = group.Value;
    gtvSpPlan->setRowCount(FSpecial.size());
    for (int i = 0; i < FSpecial.size(); ++i) {
        gtvSpPlan->setItem(i, 0, Item(FSpecial[i].MonthDay, Qt::AlignCenter));
        gtvSpPlan->setItem(i, 1, Item(FSpecial[i].Plan));
    }
}

bool TfrmTCDV_Conf::PageMessage(const QString &name, const QVariantList &args)
{
    // PageStepped runs on every page message, including those the link does not handle, so an
    // export wait sees each of them.
    const bool mine = FMapLink.Handle(name, args, FMapView.get(), this, PlanSheetHost()) != TMapPageLink::psNotMine;
    PageStepped(name);
    return mine;
}

QString TfrmTCDV_Conf::GetMovementScript() const
{
    // Without host settings, the movements are drawn in green (0, 128, 0) without labels.
    const QColor green = PlanSheetHost().GreenMvmtColor ? PlanSheetHost().GreenMvmtColor() : QColor(0, 128, 0);
    const bool labels = PlanSheetHost().MvmtLabels && PlanSheetHost().MvmtLabels();
    // The script gets the 0-based class index. It uses the live movements when there are any and
    // the copy otherwise.
    return MovementScript(FLC_INFO ? FLC_INFO->Movements : FMovements, cbxGennType->currentIndex(), FLat, FLng,
                          TColorToHex(green), labels);
}

void TfrmTCDV_Conf::MapViewInit()
{
    if (!FMapView || !FMapView->BrowserExists())
        return;
    FLat = FLC_INFO ? FLC_INFO->cx.str() : QString();
    FLng = FLC_INFO ? FLC_INFO->cy.str() : QString();
    // With no live info or no coordinates, loading ends at once and PageStepped lets a waiting
    // export go on.
    if (!FLC_INFO || (FLat.isEmpty() && FLng.isEmpty())) {
        FMapView->SetIsLoading(false);
        PageStepped();
        return;
    }
    // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled.
    // The result is a JavaScript string literal.
    auto quoted = [](QString s) { return '"' + s.replace('\\', "\\\\").replace('"', "\\\"") + '"'; };
    bool latOk = false, lngOk = false;
    // Coordinates that do not parse end loading the same way as missing ones.
    const double lat = FLat.toDouble(&latOk), lng = FLng.toDouble(&lngOk);
    if (!latOk || !lngOk) {
        FMapView->SetIsLoading(false);
        PageStepped();
        return;
    }
    // Up to ten significant digits per coordinate, and two zoom steps below the maximum.
    // window.loadEnd at the end reports the page ready.
    QString s = QStringLiteral("initialize(%1, %2, %3, %4, %5); MvmtLayer = new L.FeatureGroup(); map.addLayer(MvmtLayer);")
                    .arg(lat, 0, 'g', 10)
                    .arg(lng, 0, 'g', 10)
                    .arg(DM->G_MAP_MAX_ZOOM - 2)
                    .arg(quoted(DM->G_TILE_URL), quoted(DM->G_MAP_NAME));
    s += GetMovementScript();
    s += QStringLiteral(" window.loadEnd();");
    FMapView->ExecuteJavaScript(s);
}

QImage TfrmTCDV_Conf::MapPicture() const
{
    QWidget *view = FMapView ? FMapView->View() : nullptr;
    // Without a map view the picture is null, and callers skip it.
    if (!view)
        return {};
    return view->grab().toImage();
}

void TfrmTCDV_Conf::actSaveMapViewExecute()
{
    if (FMapView && FMapView->IsLoading())
        return;
    const QString file = AskSaveFile(this, Tx("actSaveMapView.Caption"), windowTitle(),
                                     "Bitmaps (*.bmp)|*.bmp", "bmp");
    if (file.isEmpty())
        return;
    const QImage img = MapPicture();
    // The picture takes the place of an existing file in one step, only when whole.
    QSaveFile out(file);
    // QSaveFile replaces the target only on commit. A null image or a failed write leaves any
    // existing file untouched.
    if (!img.isNull() && out.open(QIODevice::WriteOnly) && img.save(&out, "BMP"))
        out.commit();
}

bool TfrmTCDV_Conf::Snapshot(TSheetSnapshot *sheet, QSqlError *error) const
{
    // The group chooses the group's plans the sheet carries: a group that was not
    // read is no group 0.
    const TLookup<int> group = LookUpLcSaNo(FTCDV_ID);
    // When the group lookup fails, its error stands for the name, and no second lookup is made.
    const TLookup<QString> name = group.Failed() ? TLookup<QString>::Failure(group.Error) : LookUpLcName(FTCDV_ID);
    if (name.Failed()) {
        *error = name.Error;
        return false;
    }
    TSheetSnapshot &s = *sheet;
    // The snapshot is reset first, so no field from a previous use survives.
    s = TSheetSnapshot();
    s.LcNo = FTCDV_ID;
    s.SaNo = group.Value;
    s.LcName = LcNameShown(FTCDV_ID, name);
    s.SheetName = windowTitle();
    s.CreateDate = Tx("CreateDate").replace("%s", QDate::currentDate().toString(DM->FS.LongDateFormat));
    s.Type = FLCType;
    const int cls = cbxGennType->currentIndex() + 1;
    s.Phase = PhaseGridOf(FMovements, cls);
    for (int p = 0; p < 8; ++p) {
        // Arrow width is the column width minus 2, at least 20. Example: a 70-pixel column gives
        // 68, and a 15-pixel one gives 20.
        const int width = std::max(gtvPhaseInfo->columnWidth(p + 2) - 2, 20);
        for (int ring = 0; ring < 2; ++ring) {
            // Arrows are drawn only where the phase grid's ring row has a value and the class is
            // in range. ring * 2 picks rows 0 and 2.
            if (!s.Phase[ring * 2][p].isValid() || cls < 1 || cls > MVMT_PLAN_CLASSES)
                continue;
            const TMovement &m = (FLC_INFO ? FLC_INFO->Movements : FMovements)[cls - 1][p][ring];
            s.Arrows[p][ring] = ArrowPng(m, QSize(width, 35), palette().base().color());
        }
    }
    // The special days as the sheet shows them; those of a search that could not
    // read them export nothing. Another group's (the intersection moved since, or
    // no search read them) are read now.
    if (!FSpecialGroup && FSpecialError.isValid()) {
        *error = FSpecialError;
        return false;
    }
    s.Special = FSpecial;
    // An empty FSpecialGroup also differs from the group's value, so rows that were never read are
    // read here.
    if (FSpecialGroup != group.Value) {
        QString failed;
        if (!TcdvConf::LoadSpecialDayPlan(DM->ReadCon(), group.Value, &s.Special, &failed)) {
            *error = QSqlError(QString(), failed, QSqlError::StatementError);
            return false;
        }
    }
    s.Reserve = FReserve;
    const QImage map = MapPicture();
    if (!map.isNull()) {
        // The map picture is stored as PNG bytes in s.MapPng. A null picture leaves MapPng empty.
        QBuffer buf(&s.MapPng);
        buf.open(QIODevice::WriteOnly);
        map.save(&buf, "PNG");
    }
    return true;
}

void TfrmTCDV_Conf::ShowExportResult(int result, const QString &detail)
{
    // Ok shows nothing. A missing template and a missing name share one message, with detail as
    // its detail text.
    switch (TExportResult(result)) {
    case TExportResult::Ok:
        break;
    case TExportResult::TemplateMissing:
    case TExportResult::NameMissing:
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx("IDS_161"), Tx("IDS_24"), detail, mkError);
        break;
    case TExportResult::FileInUse:
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx("IDS_22") + "\n" + Tx("IDS_23"), Tx("IDS_24"), detail, mkError);
        break;
    case TExportResult::DbError:
    case TExportResult::WriteError:
        ShowMsgDlg(this, DM->G_APP_TITLE, detail, Tx("IDS_24"), QString(), mkError);
        break;
    }
}

void TfrmTCDV_Conf::actExportExecute()
{
    // Export is refused while the page is loading or when no intersection is set (number below 1).
    if ((FMapView && FMapView->IsLoading()) || FTCDV_ID < 1) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectIntMsg), KIT_T(T_SelectIntCaption), QString(), mkInformation);
        return;
    }
    // Named and filled from what the database gives now: a name or group it did not
    // give exports nothing, and one box names the database.
    TSheetSnapshot sheet;
    QSqlError error;
    if (!Snapshot(&sheet, &error)) {
        ShowLookupFailure(this, error, DM->Text(QStringLiteral("strDbLostReadMsg")));
        return;
    }
    // Named from the intersection the sheet holds, whatever the box shows meanwhile.
    const QString proposed = RemoveInvalidFileChars(QStringLiteral("%1 %2 %3")
                                                        .arg(FTCDV_ID, 4, 10, QLatin1Char('0'))
                                                        .arg(sheet.LcName, GetLcSaName(FTCDV_ID)));
    const QString file = AskSaveFile(this, Tx("actExport.Caption"), proposed,
                                     Tx("XlsxFilter") + "|*.xlsx", "xlsx");
    if (file.isEmpty())
        return;
    // The template depends on the controller type and the active language.
    const QString tmpl = TemplatePath(DM->G_APP_PATH, FLCType, TsiLangDispatcher::instance()->ActiveLanguage());
    QString detail;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TExportResult r = ExportToWorkbook(DM->ReadCon(), sheet, tmpl, file, &detail);
    QApplication::restoreOverrideCursor();
    ShowExportResult(int(r), detail);
    // The workbook is offered for opening only after a successful export.
    if (r == TExportResult::Ok)
        OpenExcel(this, file, DM->G_EXCEL_PATH, KIT_T(T_FileOpenMsg), KIT_T(T_FileOpenCaption));
}

void TfrmTCDV_Conf::actExportAllExecute()
{
    QString folder = AskFolder(this, Tx("actExportAll.Caption"));
    if (folder.isEmpty())
        return;
    // A trailing slash is added so each file name can be appended directly.
    if (!folder.endsWith('/'))
        folder += '/';
    QSqlQuery q(DM->ReadCon());
    if (!q.exec("SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO")) {
        ReportDbError(false, q.lastError().text());
        return;
    }
    QList<int> lcs;
    while (q.next())
        lcs << q.value(0).toInt();
    // With no intersections nothing starts, and the progress is not touched.
    if (lcs.isEmpty())
        return;
    // The intersection shown before the run is remembered and restored at the end.
    const int before = FTCDV_ID;
    const QString title = Tx("actExportAll.Caption");
    // The progress object is made once and reused by later runs. The host's panel is preferred,
    // and the window's bar is the fallback.
    if (!FProgress) {
        if (PlanSheetHost().MakeProgress)
            FProgress.reset(PlanSheetHost().MakeProgress(this, title, 300, lcs.size(), FAllExecutorVisible,
                                                         [this] { AllExecutorCancel(); }));
        if (!FProgress)
            FProgress = std::make_unique<TBarProgress>(AllExecutorProgress);
    }
    FProgress->Init(title, lcs.size());
    FProgress->SetIsAvailableClose(false);
    // FAllExecutorVisible is the run flag. Clearing it through AllExecutorCancel stops the loop,
    // the waits and the close refusal.
    FAllExecutorVisible = true;
    FProgress->Realign();
    Shadow = TFormShadow::CreateShadow(this);
    Shadow->UpdateShadow();
    FProgress->Widget()->raise();
    for (int i = 0; i < lcs.size() && FAllExecutorVisible; ++i) {
        FProgress->IncPartsByOne();
        // SetTCDV_ID runs the full search for each intersection and reloads the map page before
        // the wait.
        SetTCDV_ID(lcs[i]);
        WaitForExportPage();
        if (!FAllExecutorVisible)
            break;
        const QString file = folder + RemoveInvalidFileChars(QStringLiteral("%1 %2 %3.xlsx")
                                                                 .arg(FTCDV_ID, 4, 10, QLatin1Char('0'))
                                                                 .arg(edtTCDV->text(), lblSA_NAME->text()));
        // Each intersection on the template of its own controller type.
        const QString tmpl = TemplatePath(DM->G_APP_PATH, FLCType, TsiLangDispatcher::instance()->ActiveLanguage());
        QString detail;
        TSheetSnapshot sheet;
        QSqlError error;
        TExportResult r = TExportResult::DbError;
        if (Snapshot(&sheet, &error))
            r = ExportToWorkbook(DM->ReadCon(), sheet, tmpl, file, &detail);
        else
            detail = error.text();
        // The box is shown for the failed intersection, and the loop moves on to the next.
        ShowExportResult(int(r), detail); // a failure skips this intersection only
        // processEvents lets a Cancel from the progress arrive between intersections.
        QApplication::processEvents();
        if (OnExportAllStep)
            OnExportAllStep(FTCDV_ID);
    }
    // A cancelled run has already been torn down. Otherwise the window's bar ends the run, while
    // the host's panel only becomes closable.
    if (FAllExecutorVisible) {
        if (dynamic_cast<TBarProgress *>(FProgress.get()))
            AllExecutorCancel(); // the run ended: the bar goes
        else
            FProgress->SetIsAvailableClose(true); // the panel stays until its button closes it
    }
    if (before > 0)
        SetTCDV_ID(before);
}

namespace {
// Bounds of the export's waits for a page that never answers: its load (beyond the
// page's own bound, after which a load that has not ended has failed) and the frame
// after its end.
constexpr int kExportLoadBoundMs = 35000;
// Bounds on the two waits in WaitForExportPage: 35 seconds for the page load and 5 seconds for the
// frame.
constexpr int kExportFrameBoundMs = 5000;
} // namespace

void TfrmTCDV_Conf::WaitForExportPage()
{
    if (!FMapView)
        return;
    // A nested event loop that FExportWait exposes to PageStepped. The single-shot timer bounds
    // each wait.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    FExportWait = &loop;
    // The load is awaited only while the page is loading and the run has not been cancelled.
    if (FMapView->IsLoading() && FAllExecutorVisible) {
        bound.start(kExportLoadBoundMs);
        loop.exec();
    }
    // A page in a view of its own (a picture to take): its next frame drawn.
    if (FMapView->View() && FMapView->IsPageReady() && FAllExecutorVisible) {
        // The frame wait switches PageStepped to quit only on "loadEnd". The two nested animation
        // frames call it after the page has been drawn.
        FExportAwaitsFrame = true;
        bound.start(kExportFrameBoundMs);
        FMapView->ExecuteJavaScript(QStringLiteral(
            "requestAnimationFrame(function () { requestAnimationFrame(function () { window.loadEnd(); }); });"));
        loop.exec();
        FExportAwaitsFrame = false;
    }
    // Clearing the pointer makes later page messages skip the quit.
    FExportWait = nullptr;
}

void TfrmTCDV_Conf::PageStepped(const QString &name)
{
    if (!FExportWait)
        return;
    const bool framed = name == QLatin1String("loadEnd");
    // The wait ends on cancel or a lost view. Otherwise the frame wait ends on "loadEnd", and the
    // load wait ends once the page stops loading.
    if (!FAllExecutorVisible || !FMapView || (FExportAwaitsFrame ? framed : !FMapView->IsLoading()))
        FExportWait->quit();
}

void TfrmTCDV_Conf::PageLoadFailed()
{
    // The page is marked failed, and then PageStepped ends any wait on it.
    TMapPageLink::Failed(FMapView.get());
    PageStepped();
}

void TfrmTCDV_Conf::AllExecutorCancel()
{
    // The flag is cleared before PageStepped, so a running wait quits and the loop stops after it.
    FAllExecutorVisible = false;
    PageStepped();
    AllExecutorProgress->hide();
    if (FProgress)
        FProgress->Widget()->hide();
    StopShadow();
}

void TfrmTCDV_Conf::StopShadow()
{
    // The shadow is deleted only while its guarded pointer still holds it.
    if (Shadow)
        delete Shadow.data();
}

void TfrmTCDV_Conf::closeEvent(QCloseEvent *e)
{
    // With WA_DeleteOnClose, closing during a load or a run would delete the window under the
    // running loop, so the close is ignored.
    if ((FMapView && FMapView->IsLoading()) || FAllExecutorVisible) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TfrmTCDV_Conf::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The progress and the shadow follow the window's new size.
    if (FProgress)
        FProgress->Realign();
    if (Shadow)
        Shadow->UpdateShadow();
}

void TfrmTCDV_Conf::actImportExecute()
{
    const QString file = AskOpenFile(this, Tx("actImport.Caption"), Tx("XlsxFilter") + "|*.xlsx");
    if (file.isEmpty())
        return;
    QList<quint8> selection;
    // The ChooseTables hook, when set, replaces the table dialog. A false result from either ends
    // the import.
    if (ChooseTables) {
        if (!ChooseTables(&selection))
            return;
    } else {
        TFormSelectTableDlg dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        selection = dlg.SelectedTable();
    }
    const TImportFlags flags = ImportFlagsFromSelection(selection);
    // The workbook is read, its sheets taken and their stored names looked up on a
    // worker; the checking pass asks its questions here; the sheets are written on a
    // worker in one transaction, rolled back on any error or Cancel. Both workers have
    // connections of their own and show progress with Cancel; the console goes on
    // meanwhile. What was stored is applied here in one step.
    const TDBConnectionFactory factory = DM->ConnectionFactory();
    const QString connectionName = objectName();
    TImportBook book;
    TImportProgress progress;
    TImportResult r;
    TWorkerJob reading;
    reading.Caption = Tx("ImportProgress");
    // The jobs capture locals by reference, so RunWorkerJob must return only after Work ends.
    reading.Work = [&] {
        book = ReadImportWorkbook(file, flags, &progress);
        // A cancelled or failed read stops before any connection is opened.
        if (book.Cancelled || book.Failed.Error != TImportError::None)
            return;
        TThreadConnection con(factory, connectionName);
        if (!con.isOpen()) {
            // A connection that does not open is reported as a transaction error carrying the
            // connection's detail.
            book.Failed.Error = TImportError::Transaction;
            book.Failed.Detail = con.error();
            return;
        }
        r = ReadStoredNames(con.db(), &book);
    };
    reading.Percent = [&progress] { return progress.Percent(); };
    reading.Cancel = [&progress] { progress.Watch.Cancel = true; };
    RunWorkerJob(this, reading);
    // A cancel during reading ends the import silently.
    if (book.Cancelled || progress.Watch.Cancel)
        return;
    if (r.Ok())
        r = CheckImportBook(book, [this](int sheet, const QString &stored, const QString &name) {
            QString detail = Tx("NameCheckDetail").replace("%d", QString::number(sheet));
            detail.replace(detail.indexOf("%s"), 2, stored);
            detail.replace(detail.indexOf("%s"), 2, name);
            return ShowMsgDlg(this, DM->G_APP_TITLE, Tx("NameCheckMsg"), Tx("NameCheckCaption"), detail,
                              mkQuestion) == mrYes;
        });
    // The write runs only when reading and checking succeeded.
    if (r.Ok()) {
        TWorkerJob writing;
        writing.Caption = Tx("ImportSaveProgress");
        writing.Work = [&] {
            TThreadConnection con(factory, connectionName);
            if (!con.isOpen()) {
                r.Error = TImportError::Transaction;
                r.Detail = con.error();
                return;
            }
            r = WriteImportBook(con.db(), book, flags, &progress);
        };
        writing.Percent = [&progress] { return progress.WritePercent(); };
        writing.Cancel = [&progress] { progress.Watch.Cancel = true; };
        RunWorkerJob(this, writing);
    }
    // A Cancel that came after the commit changes nothing: what was stored is reported.
    if (r.Error == TImportError::Cancelled || r.Error == TImportError::Declined)
        return;
    if (!r.Ok()) {
        // A cell error gets its own text. Every other error is shown through its text key.
        QString detail = r.Error == TImportError::Cell ? ImportCellText(r)
                                                       : Tx(ImportErrorKey(r.Error).toLatin1().constData());
        // The file, the sheet and the cell the refusal is about.
        const QString where = ImportWhereText(r, QDir::toNativeSeparators(file));
        if (!where.isEmpty())
            detail += "\n" + where;
        if (!r.Detail.isEmpty())
            detail += "\n" + r.Detail;
        ShowMsgDlg(this, DM->G_APP_TITLE, Tx("ImportErrorMsg"), Tx("ImportErrorCaption"), detail, mkInformation);
        return;
    }
    // The main window reloads its lists, trees and intersection layer.
    if (FMain && FMain->MainWidget())
        QMetaObject::invokeMethod(FMain->MainWidget(), "WmReloadLists", Qt::DirectConnection);
    if (OnImported)
        OnImported();
    ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption),
               Tx("ImportSavedDetail").replace("%d", QString::number(r.Sheets)), mkInformation);
    // The sheet then shows the last intersection that was imported.
    SetTCDV_ID(r.LastLcNo);
}

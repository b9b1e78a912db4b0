#include "mainwindow/untMain.h"

#include <QSaveFile>
#include <QPointer>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPixmapCache>
#include <QSet>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <cstdio>
#include <utility>
#include <QUrl>

#include "mainwindow/AppServerClientUnit.h"
#include "mainwindow/BookmarkUnit.h"
#include "core/db/LookupAside.h"
#include "core/windows/HelpPages.h"
#include "core/windows/HelpWindow.h"
#include "core/frames/WindowCore.h"
#include "core/progress/WindowWait.h"
#include "core/services/FileDialogService.h"
#include "mainwindow/HostRequestUnit.h"
#include "mainwindow/MainActionsUnit.h"
#include "mainwindow/MainLegendUnit.h"
#include "mainwindow/MonitorPause.h"
#include "mainwindow/MenuUnit.h"
#include "mainwindow/PanelTextUnit.h"
#include "mainwindow/VehiclePollerUnit.h"
#include "core/windows/WindowRegistry.h"
#include "mainwindow/untEmergencyPanel.h"
#include "mainwindow/untTrafficInfoPanel.h"
#include "mainwindow/untVipPanel.h"
#include "foundation/AppServerPipe.h"
#include "core/windows/InAppMessage.h"
#include "core/legend/LcStatusColor.h"
#include "core/db/LookupUnit.h"
#include "mainwindow/MainListsUnit.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "core/services/Quorval.h"
#include "mainwindow/TfdtInfoThreadUnit.h"
#include "core/texts/siLang.h"
#include "centrelink/LinkSettingsBinding.h"
#include "centrelink/untCOM_E.h"
#include "core/db/untDM.h"
#include "mainwindow/untLegend.h"
#include "windowkit/MapPageLink.h"
#include "core/login/untStartup.h"
#include "foundation/QuitSignals.h"
#include "centrelink/untTH_LogCom.h"
#include "centrelink/untTH_TCDV_C_Log.h"

TfrmMain *frmMain = nullptr;

namespace {

const QString kTable = QStringLiteral("TfrmMain");
// The bound of the drawn pixmaps kept for the style and the icons (KB).
constexpr int kPixmapCacheKb = 2048;

bool ShellOpen(const QString &path, const QStringList &arguments)
{
    if (const auto &open = TMainServices::Current().ShellOpen)
        return open(path, arguments);
    if (arguments.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return QProcess::startDetached(path, arguments);
}

// The steps of the start-up on stderr when SC_STARTUP_STEPS is set: milliseconds
// since the first main window began to be made (a profile of login to markers).
void StartupStep(const char *step)
{
    static const bool on = qEnvironmentVariableIsSet("SC_STARTUP_STEPS");
    if (!on)
        return;
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    std::fprintf(stderr, "step %6lld %s\n", (long long)t.elapsed(), step);
}

} // namespace

// ---------------------------------------------------------------------------
// Registration with the start-up sequence
// ---------------------------------------------------------------------------

void RegisterMainWindow()
{
    SetMainWindowFactory([]() -> QWidget * { return new TfrmMain; });
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget *parent, IMapBridge *bridge) : QMainWindow(parent), FBridge(bridge)
{
    setObjectName(QStringLiteral("frmMain"));
    frmMain = this;
    TWindowWait::SetConsoleEnds(false); // a console of its own begins (a test's next one)
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
    if (frmMain == this)
        frmMain = nullptr;
}

QString TfrmMain::Tx(const QString &key) const { return siText(kTable, key); }

QAction *TfrmMain::Action(const QString &name) const { return FUi.Action(name); }

QList<QAction *> TfrmMain::Actions() const { return FUi.Actions.values(); }

TMapLegend TfrmMain::Legend() const { return FUi.Legend ? FUi.Legend->Legend() : TMapLegend::Defaults(); }

void TfrmMain::CreateActions()
{
    MainWindowBuilder::CreateActions(this, FUi);
    for (const TMainActionDef &d : MainActionDefs()) {
        const QString name = QString::fromLatin1(d.Name);
        if (d.Pattern != opNone && d.Pattern != opResident)
            if (QAction *a = Action(name))
                connect(a, &QAction::triggered, this, [this, name] { ExecuteOpenAction(name); });
    }
    auto on = [this](const char *name, auto handler) {
        if (QAction *a = Action(QString::fromLatin1(name))) {
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, handler);
        }
    };
    on("actClose", &TfrmMain::actCloseExecute);
    on("actOpenLogCom", &TfrmMain::actOpenLogComExecute);
    on("actOpenTCDV_C_Log", &TfrmMain::actOpenTCDV_C_LogExecute);
    on("actOpenCURR_EV", &TfrmMain::actOpenCURR_EVExecute);
    on("actOpenTCDV_M", &TfrmMain::actOpenTCDV_MExecute);
    on("actCollapseAll", &TfrmMain::actCollapseAllExecute);
    on("actOpenCOM_E", &TfrmMain::actOpenCOM_EExecute);
    on("actShowDevTool", &TfrmMain::actShowDevToolExecute);
    on("actWebViewRefresh", &TfrmMain::actWebViewRefreshExecute);
    on("actReqtParamsChanged", &TfrmMain::actReqtParamsChangedExecute);
    on("actReqtHostReboot", &TfrmMain::actReqtHostRebootExecute);
    on("actReqtAppReload", &TfrmMain::actReqtAppReloadExecute);
    on("actSaveMapView", &TfrmMain::actSaveMapViewExecute);
    on("actHelp", &TfrmMain::actHelpExecute);
    on("actOpenUserManual", &TfrmMain::actOpenUserManualExecute);
    on("actOpenTimeSpaceDiagram", &TfrmMain::actOpenTimeSpaceDiagramExecute);
    on("actOpenTCDV_S", [this] { FSelection->actOpenTCDV_SExecute(); });
    on("actOpenSA_S", [this] { FSelection->actOpenSA_SExecute(); });
    on("actOpenSA_M", &TfrmMain::actOpenSA_MExecute);
    on("actOpenTCDV_E_PhaseMvmt", &TfrmMain::actOpenTCDV_E_PhaseMvmtExecute);
    on("actOpenVIPControl", [this] { FSidePanels->actOpenVIPControlExecute(); });
    on("actOpenTrafficInfo", [this] { FSidePanels->actOpenTrafficInfoExecute(); });
    on("actTrafficInfoClose", [this] { FSidePanels->actTrafficInfoCloseExecute(); });
    on("actAppEmergencyOpen", [this] { FSidePanels->actAppEmergencyOpenExecute(); });
    for (int n = 1; n <= 9; ++n) {
        if (QAction *a = Action(QStringLiteral("actBookmark%1").arg(n)))
            connect(a, &QAction::triggered, this, [this, n] { actBookmarkExecute(n); });
        if (QAction *a = Action(QStringLiteral("actBookmark%1Reg").arg(n)))
            connect(a, &QAction::triggered, this, [this, n] { actBookmarkRegExecute(n); });
    }
}

void TfrmMain::BuildMenuBar()
{
    const bool admin = DM && DM->G_ADMIN_MODE;
    const int grade = DM ? DM->G_APP_USER.Role : 2;
    TArrayOvikTwoLevelMenu menu;
    if (TMainServices::Current().MenuBuilder)
        TMainServices::Current().MenuBuilder(this, admin, grade, menu);
    else
        MakeTwoLevelMenu([this](const QString &n) { return Action(n); }, admin, grade, menu);
    QFont f(Tx(QStringLiteral("IDS_4")));
    f.setPointSize(8);
    ::SetActionMainMenu(menu, f, admin, menuBar());
}

void TfrmMain::Retranslate()
{
    setWindowTitle(windowTitle().isEmpty() ? Tx(QStringLiteral("Caption")) : windowTitle());
    MainWindowBuilder::Retranslate(FUi, [this](const QString &key) { return Tx(key); });
    FSelection->ShowSelectionText();
    FitSaMotColumns(); // the new captions' widths
}

void TfrmMain::FormCreate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartupStep("create begin");
    // The pixmaps the style and the icons keep drawn: every window opened adds its
    // own (their keys carry the window's palette and icons), so a console that opens
    // and closes windows for weeks would hold the cache at its limit. Kept small,
    // they are drawn again when needed.
    QPixmapCache::setCacheLimit(kPixmapCacheKb);
    // The local application server starts first, before the browser's runtime makes
    // this process large (starting it later costs the window's thread a copy of that
    // size), and works beside the rest of the start-up: the markers on the map are
    // asked of it as soon as the page is there.
    FLayerServiceFailure = StartMainAppServer();
    StartupStep("app server");

    // 1. The actions and the window's frame, with the map view's place.
    CreateActions();
    MainWindowBuilder::BuildUi(this, FUi);
    FLegend = FUi.Legend;
    gtvSAMot = FUi.gtvSAMot;
    FSelection = new TMainSelection(this, FUi);
    FLegendHandlers = new TMainLegendHandlers(this, FUi.Legend);
    StartupStep("ui");

    // 2. Monitoring: the hub with its timer and worker thread (started at the first show).
    FHub = new TMonitorHub(&G_LC_INFO_SET, this);
    connect(FHub, &TMonitorHub::logLine, this, &TfrmMain::OnMonitorLog);
    connect(FHub, &TMonitorHub::glyphsChanged, this, &TfrmMain::ShowGlyphs);
    connect(FHub, &TMonitorHub::stateShown, this, &TfrmMain::OnStateShown);

    // The intersections and groups are read and the first state image is asked for
    // as soon as the operator is logged in, before the browser starts: its exchange
    // runs on the hub's worker beside the rest of the start-up, so that the markers
    // are made in the colours of their first states when the page lists them. The
    // timer then keeps the rhythm (its next tick 500 ms later, then the period). The
    // centre link works with the data module's settings, look-ups and texts.
    FollowDataModule(DM);
    LoadLcInfos();
    LCInfosPhase(0);
    LoadSaList();
    StartupStep("lists");
    FHub->Timer()->setInterval(500);
    FHub->Timer()->start();
    FHub->StartCycle();
    StartupStep("first state asked");

    // 3. The map view, its side panels and the page's messages.
    CreateMapView();

    // 4. Menus, tool bar and texts by admin mode and grade.
    connect(FUi.MainSplit, &QSplitter::splitterMoved, this, [this] {
        FAreaBrowserOpen = FUi.MainSplit->sizes().value(0) > 0;
        FitSaMotColumns();
    });
    connect(FUi.MapSplit, &QSplitter::splitterMoved, this, [this] { FMntrPanelOpen = FUi.MapSplit->sizes().value(1) > 0; });
    ShowGlyphs(TMonitorGlyphs());
    FCore = new TWindowCore(this, kTable, [this] { Retranslate(); });
    // The editing sub-menus of the pop-up by grade.
    MainWindowBuilder::BuildPopupMenu(this, DM ? DM->G_APP_USER.Role : 2, FUi);
    MainWindowBuilder::BuildToolBar(this, FUi);
    connect(FUi.btnPacketSize, &QPushButton::clicked, this, &TfrmMain::btnPacketSizeClick);
    FCore->Lang()->Retranslate();
    BuildMenuBar();
    MainWindowBuilder::ApplyGrade(FUi, DM ? DM->G_APP_USER.Role : 2);
    // The page tools work in admin mode only (they stay visible).
    for (const char *n : {"actShowDevTool", "actWebViewRefresh"})
        Action(QString::fromLatin1(n))->setEnabled(DM && DM->G_ADMIN_MODE);
    StartupStep("menus");

    // 5. The two logs and the current-event window, hidden and owned by the window.
    auto *logCom = new TfrmTH_LogCom(this);
    logCom->setWindowTitle(Action(QStringLiteral("actOpenLogCom"))->text());
    frmTH_LogCom = logCom;
    auto *ctrlLog = new TfrmTH_TCDV_C_Log(this);
    ctrlLog->setWindowTitle(Action(QStringLiteral("actOpenTCDV_C_Log"))->text());
    frmTH_TCDV_C_Log = ctrlLog;
    if (TMainServices::Current().CurrentEventFactory) {
        FCurrentEventWindow = TMainServices::Current().CurrentEventFactory(this);
        if (FCurrentEventWindow) {
            FCurrentEventWindow->hide();
            FCurrentEventWindow->setWindowTitle(Action(QStringLiteral("actOpenCURR_EV"))->text());
            if (auto *view = dynamic_cast<IMonitorView *>(FCurrentEventWindow.data()))
                FHub->RegisterMonitorView(mvkCurrentEvent, view);
        }
    }
    // The monitoring began with the lists above.
    AddLogCom(Tx(QStringLiteral("IDS_8")));
    StartupStep("logs");

    // 6. Layers and error texts.
    LoadMapLayers();
    LoadDBErrorCodes();
    StartupStep("layers and error codes");

    // 7. Bookmarks: an empty text is an empty object; anything but an object disables them.
    if (DM)
        FBookmarkJsonObject = ParseBookmarks(DM->G_APP_USER.Bookmarks);

    // The status bar says while the database connection is lost and when it is back.
    if (DM) {
        connect(DM, &TDM::connectionStateChanged, this, [this] { ShowDbConnectionState(); });
        connect(DM, &TDM::stringsUpdated, this, [this] { ShowDbConnectionState(); });
    }

    // 8. The detector counter.
    if (DM && DM->Connected())
        FTfdtInfoThread = new TTfdtInfoThread(DM->ConnectionFactory(), 10000, FUi.Legend->lblTfdtOperCnt,
                                              FUi.Legend->lblTfdtFailCnt, FUi.Legend->lblTfdtUnusedCnt, this);

    // 9. The window's place and legend, and the side panels collapsed, before the
    // first show: the window is laid out once, at its place.
    LoadSettings();
    SetAreaBrowserOpen(false);
    SetMntrPanelOpen(false);
    // A page loaded meanwhile is initialised now, with the window's legend.
    FListsReady = true;
    if (FInitPending) {
        FInitPending = false;
        InitMapPage();
    }
    StartupStep("create end");
    QApplication::restoreOverrideCursor();
}

// The map view (unless a bridge was given), its side panels and the page's
// messages; the page starts loading before the rest of the window is built, which
// then goes on beside it (the page's initialisation waits for the window's legend,
// applied at the end of FormCreate, see PageLoaded).
void TfrmMain::CreateMapView()
{
    if (!FBridge) {
        const QString url = DM ? DM->G_URL : QString();
        FMapViewController = new TMapViewController(this, FUi.MapView, url, [this] { PageLoaded(); });
        FMapViewController->SetWebSecurity(false);
        FMapViewController->SetFocusUnderMouse(true); // the map takes wheel and keys under the mouse
        FOwnBridge = std::make_unique<TMapViewBridge>(FMapViewController);
        FBridge = FOwnBridge.get();
        StartupStep("map view");
    } else {
        FBridge->SetMapViewInit([this] { PageLoaded(); });
    }
    MainWindowBuilder::BuildSidePanels(
        this, &G_LC_INFO_SET, [hub = FHub] { return hub->Image(); }, FBridge, FUi);
    FSidePanels = new TMainSidePanels(this, FUi);
    RegisterPageMessages();
    if (FMapViewController) {
        for (const QString &name : FPageMessages.NativeNames())
            FMapViewController->RegisterNative(
                name, [this, name](const QVariantList &args) { BrowserMessageReceived(name, args); });
        for (const QString &key : FPageMessages.ConsoleKeys())
            FMapViewController->RegisterConsole(
                key, [this, key](const QString &value) { crmConsoleMessage(key + QLatin1Char(':') + value); });
    }
    if (DM)
        FBridge->Load(DM->G_URL);
    StartupStep("load started");
}

// ---------------------------------------------------------------------------
// First show
// ---------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    // 1. Caption: title, site, build stamp, admin mode.
    const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toLocalTime();
    QString caption = (DM ? DM->G_APP_TITLE : QString());
    if (caption.isEmpty())
        caption = Tx(QStringLiteral("Caption"));
    caption += QStringLiteral(" for ") + Tx(QStringLiteral("SITE_NAME")) + QStringLiteral(" Ver.")
               + built.toString(QStringLiteral("yyMMdd.hhmm"));
    if (DM && DM->G_ADMIN_MODE)
        caption += QStringLiteral(" (Admin Mode)");
    setWindowTitle(caption);
    StartupStep("show begin");

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // (The application server, the window's place, its legend and the collapsed side
    // panels came with the window.)

    // 3. Status page, intersection tree page, empty group grid.
    FUi.Legend->setCurrentWidget(FUi.Legend->tbsStt);
    FUi.TreePages->setCurrentWidget(FUi.trvLC);
    FUi.gtvSAMot->setRowCount(0);

    // 4. The trees of the lists read at creation. (Monitoring began there too.)
    FSelection->BuildSaTree();
    FSelection->BuildLcTree();
    StartupStep("trees");

    // 8. The operator.
    if (DM)
        FUi.spUserID->setText(DM->G_APP_USER.ID + QStringLiteral(" (") + DM->G_APP_USER.RoleName + QLatin1Char(')'));

    // 9. The logs and the current-event window at the top right of the main window.
    for (QWidget *w : {static_cast<QWidget *>(frmTH_LogCom), static_cast<QWidget *>(frmTH_TCDV_C_Log),
                       FCurrentEventWindow.data()}) {
        if (!w)
            continue;
        w->move(x() + width() - w->width() - 14, y() + 55);
    }
    // The vehicle-position pollers, when their servers are configured.
    StartVehiclePollers();
    StartupStep("show end");
    QApplication::restoreOverrideCursor();
    // A console without its layer service says so once, when its window is up: its
    // map shows no layers.
    if (!FLayerServiceFailure.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const QString detail = std::exchange(FLayerServiceFailure, QString());
            ShowMsgDlg(this, windowTitle(), Tx(QStringLiteral("strNoLayerService")),
                       Tx(QStringLiteral("strNoLayerServiceCaption")), detail, mkWarning);
        });
}

// ---------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && FShown && !FClosed) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
}

void TfrmMain::FormActivate()
{
    if (FInActivate)
        return;
    FInActivate = true;
    // 1. The timer stands still while the flags are acted on and restarts whatever
    // happens; a cycle running meanwhile is not applied to a reloaded set.
    const bool wasActive = FShown;
    FHub->Pause();
    // 2. The shortcuts that work only in the main window.
    for (const auto &s : MainActiveShortcuts())
        if (QAction *a = Action(QString::fromLatin1(s.first)))
            a->setShortcut(QKeySequence(QString::fromLatin1(s.second)));
    // 3. The refresh flags.
    ActOnRefreshFlags();
    FHub->Resume(wasActive);
    FInActivate = false;
}

void TfrmMain::ActOnRefreshFlags()
{
    TInAppMessage &m = TInAppMessageHolder::instance()->Flags();
    if (m.REFRESH_SA_MASTER) {
        m.REFRESH_SA_MASTER = false;
        LoadSaList();
        FSelection->BuildSaTree();
    }
    if (m.REFRESH_SA_CONF) {
        m.REFRESH_SA_CONF = false;
        LoadSaList();
        FSelection->BuildSaTree();
        DrawSA();
    }
    if (m.REFRESH_TCDV_MASTER) {
        m.REFRESH_TCDV_MASTER = false;
        LoadLcInfos();
        LCInfosPhase(0);
        FSelection->BuildSaTree();
        FSelection->BuildLcTree();
        RedrawLCMarkers();
    }
    if (m.REFRESH_TCDV_TOD) {
        m.REFRESH_TCDV_TOD = false;
        LoadLcInfos();
        LCInfosPhase(0);
        RedrawLCMarkers();
    }
    if (m.REFRESH_TFDT_MASTER) {
        m.REFRESH_TFDT_MASTER = false;
        if (DM && DM->G_APP_SERVER)
            RunScript(QStringLiteral(" if (map.hasLayer(tfdtLayer)) { getAxSpecialLayer(); }"));
    }
    if (m.REFRESH_APPLICATION) {
        m.REFRESH_APPLICATION = false;
        ReloadApplication();
    }
    // REFRESH_MVMT_TCDV_M stays for the next refresh of the intersection monitors.
}

void TfrmMain::FormDeactivate()
{
    for (const auto &s : MainActiveShortcuts())
        if (QAction *a = Action(QString::fromLatin1(s.first)))
            a->setShortcut(QKeySequence());
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FitSaMotColumns();
}

void TfrmMain::FitSaMotColumns()
{
    // FormResize: the group grid fills the width when its columns are narrower (also
    // when the side panel opens, closes or is dragged wider).
    // Either way every column is as wide as its caption needs.
    if (FUi.gtvSAMot && FUi.AreaBrowser) {
        QHeaderView *h = FUi.gtvSAMot->horizontalHeader();
        const QFontMetrics fm(h->font());
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 2;
        QList<int> widths;
        int total = 0;
        int widest = 0;
        for (int c = 0; c < FUi.gtvSAMot->columnCount(); ++c) {
            const QTableWidgetItem *item = FUi.gtvSAMot->horizontalHeaderItem(c);
            const int w = qMax(FUi.GridColumnWidths.value(c), item ? fm.horizontalAdvance(item->text()) + margin : 0);
            widths << w;
            total += w;
            widest = qMax(widest, w);
        }
        const int side = FAreaBrowserOpen ? FUi.AreaBrowser->width() : 0;
        const int room = width() - side;
        if (total < room && widest * int(widths.size()) <= room - 4) {
            h->setSectionResizeMode(QHeaderView::Stretch);
        } else {
            h->setSectionResizeMode(QHeaderView::Interactive);
            for (int c = 0; c < widths.size(); ++c)
                FUi.gtvSAMot->setColumnWidth(c, widths.at(c));
        }
    }
}

// ---------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (FClosed) {
        event->accept();
        return;
    }
    // Ended by a signal (a logout, a shutdown), the console closes without asking;
    // a save under way finishes before the console's loop returns.
    if (!TQuitSignals::Received()) {
        // A window saving its edits is not cut: the exit waits until it has ended.
        if (!TWindowWait::SavingWindows().isEmpty()) {
            ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(),
                       siText(QStringLiteral("TWindowWait"), QStringLiteral("strSavingQuit")),
                       siText(QStringLiteral("TWindowWait"), QStringLiteral("strSavingCaption")), QString(),
                       mkInformation);
            event->ignore();
            return;
        }
        // One question about the unsaved edits of every window, after the exit's own.
        if (!FormCloseQuery() || !TWindowCore::ConfirmDiscardEveryWindow(this)) {
            event->ignore();
            return;
        }
    }
    // Cell editors end before anything the windows use is freed; the windows go
    // without another question (the application's quit closes each).
    for (QWidget *w : QApplication::topLevelWidgets())
        TWindowCore::DropCellEdits(w);
    TWindowWait::SetConsoleEnds(true);
    FormClose();
    event->accept();
}

bool TfrmMain::FormCloseQuery()
{
    const int answer = ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(), Tx(QStringLiteral("IDS_2")),
                                  Tx(QStringLiteral("IDS_3")), QString(), mkQuestion);
    return answer == mrYes;
}

void TfrmMain::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    // Control windows in the middle of a run outlive this window until the run ends.
    TMainOpeners::RunMainCloseHooks(this);
    // 1. The detector counter.
    StopTfdtInfoThread();
    // The vehicle-position pollers.
    StopVehiclePollers();
    // 2. The side panels close now.
    emit formClosing();
    // 3. Settings.
    SaveSettings();
    if (DM) {
        // 4. Bookmarks (an error is ignored); not tried while the data module knows
        // its connection lost (the background attempts have not found the server
        // again): the exit does not wait for an attempt of its own.
        if (!DM->ConnectionLost())
            SaveBookmarks(FBookmarkJsonObject, DM->Con(), DM->G_APP_USER.ID);
        // 5. Logout event.
        DM->WriteEventControl(DM->G_APP_USER.ID, 160, 1, 3, false, 0, Tx(QStringLiteral("IDS_1")));
    }
    // 6. Monitoring stops.
    FHub->Timer()->stop();
    FHub->SetClosed();
    // 7. The two logs go.
    if (frmTH_LogCom) {
        frmTH_LogCom->close();
        delete frmTH_LogCom;
        frmTH_LogCom = nullptr;
    }
    if (frmTH_TCDV_C_Log) {
        frmTH_TCDV_C_Log->close();
        delete frmTH_TCDV_C_Log;
        frmTH_TCDV_C_Log = nullptr;
    }
    // 8. The application server ends with the console.
    if (DM && DM->G_APP_SERVER)
        SendAppServerCommand(QString::fromLatin1(AppServerPipe::CmdAppClose));
    // 9. The database connection (errors ignored).
    if (DM)
        DM->DisconnectDB();
}

void TfrmMain::StopTfdtInfoThread()
{
    if (FTfdtInfoThread)
        FTfdtInfoThread->Stop();
    delete FTfdtInfoThread;
    FTfdtInfoThread = nullptr;
}

void TfrmMain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    FClosed = true;
    TMainOpeners::RunMainCloseHooks(this);
    if (FHub)
        FHub->Timer()->stop();
    StopTfdtInfoThread();
    // Wait for a running cycle, then the closing step of the monitoring connection.
    if (FHub)
        FHub->Shutdown();
    StopVehiclePollers();
    delete frmTH_LogCom;
    frmTH_LogCom = nullptr;
    delete frmTH_TCDV_C_Log;
    frmTH_TCDV_C_Log = nullptr;
    delete FCurrentEventWindow.data();
    if (FHub)
        FHub->ClearViews();
    if (FMapViewController) {
        FOwnBridge.reset();
        FBridge = nullptr;
        delete FMapViewController;
        FMapViewController = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

void TfrmMain::LoadSettings()
{
    if (!DM)
        return;
    const TMainFormSettings s = MainSettings::ReadForWindow(this);
        FUi.Legend->SetLegend(s.Legend);
    bool ok = false;
    const int zoom = s.MapZoom.trimmed().toInt(&ok);
    if (ok)
        FScale = zoom;
}

void TfrmMain::SaveSettings()
{
    if (!DM)
        return;
    TMainFormSettings s = MainSettings::WindowPlace(this);
    s.Legend = Legend();
    s.MapLat = FCurrentPos.Lat;
    s.MapLng = FCurrentPos.Lng;
    s.MapZoom = QString::number(FScale);
    MainSettings::WriteForWindow(s);
}

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

void TfrmMain::ShowDbConnectionState()
{
    if (!DM || !FUi.spDbConnection)
        return;
    FUi.spDbConnection->setText(DM->ConnectionStatusText());
    FUi.spDbConnection->setStyleSheet(DM->ConnectionLost() ? QStringLiteral("color: #c00000; font-weight: bold;")
                                                           : QString());
}

void TfrmMain::ShowDbError(const QSqlError &error)
{
    if (DM)
        DM->ShowDbError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}

bool TfrmMain::LoadLcInfos()
{
    if (!DM)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlError error;
    const bool ok = DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return G_LC_INFO_SET.LoadFromDb(db, e); }, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        ShowDbError(error);
    return ok;
}

void TfrmMain::LCInfosPhase(int TCDV_ID)
{
    if (!DM)
        return;
    QSqlError error;
    if (!DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return G_LC_INFO_SET.LoadMovementsFromDb(db, TCDV_ID, e); }, &error))
        ShowDbError(error);
}

bool TfrmMain::LoadSaList()
{
    if (!DM)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlError error;
    const bool ok = DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return MainLists::LoadSaList(db, &FSA_NameList, &FSA_BoundsList, e); }, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        ShowDbError(error);
    return ok;
}

bool TfrmMain::LoadDBErrorCodes()
{
    if (!DM)
        return false;
    QSqlError error;
    QMap<int, QString> codes;
    if (!DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return MainLists::LoadDBErrorCodes(db, &codes, e); }, &error)) {
        ShowDbError(error);
        return false;
    }
    FDBErrorCode = codes;
    return true;
}

QString TfrmMain::GetDBErrorCode(int ACode) const { return FDBErrorCode.value(ACode); }

bool TfrmMain::LoadMapLayers()
{
    if (!DM)
        return false;
    QSqlError error;
    const bool ok = DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return MainLists::LoadMapLayers(db, &DM->G_NodeGeoJson, &DM->G_LinkGeoJson, e); }, &error);
    if (!ok)
        ShowDbError(error);
    return ok;
}

void TfrmMain::ReloadApplication()
{
    TMonitorPause pause(FHub);
    FBridge->SetShowLoadingPanel(true);
    QCoreApplication::processEvents();
    FBridge->Load(QStringLiteral("about:blank"));
    LoadMapLayers();
    LoadDBErrorCodes();
    LoadLcInfos();
    LCInfosPhase(0);
    LoadSaList();
    FSelection->BuildSaTree();
    FSelection->BuildLcTree();
    if (DM)
        FBridge->Load(DM->G_URL);
}

void TfrmMain::WmReloadLists()
{
    TMonitorPause pause(FHub);
    LoadSaList();
    LoadLcInfos();
    LCInfosPhase(0);
    FSelection->BuildSaTree();
    FSelection->BuildLcTree();
    RedrawLCMarkers();
}

// ---------------------------------------------------------------------------
// Local application server
// ---------------------------------------------------------------------------

void TfrmMain::SendAppServerCommand(const QString &command) { SendMainAppServerCommand(this, command); }

// ---------------------------------------------------------------------------
// Monitoring-link log
// ---------------------------------------------------------------------------

void TfrmMain::AddLogCom(const QString &Msg)
{
    if (frmTH_LogCom)
        frmTH_LogCom->AddLog(Msg);
}

void TfrmMain::OnMonitorLog(const QString &title, const QByteArray &packet)
{
    // LogMonitorPacket: the line and the dump of the packet as it stood.
    FLogTitle = title;
    if (!frmTH_LogCom)
        return;
    frmTH_LogCom->AddLog(FLogTitle);
    frmTH_LogCom->DsplPacket(FLogTitle, packet.constData(), int(packet.size()), 16);
}

// ---------------------------------------------------------------------------
// Monitoring cycle
// ---------------------------------------------------------------------------

void TfrmMain::ShowGlyphs(const TMonitorGlyphs &g)
{
    MainWindowBuilder::SetGlyph(FUi.gsConnection, g.Connection);
    MainWindowBuilder::SetGlyph(FUi.gsRequest, g.Request);
    MainWindowBuilder::SetGlyph(FUi.gsReceive, g.Receive);
}

void TfrmMain::OnStateShown(bool monitored)
{
    Q_UNUSED(monitored);
    // The markers the page listed before the first cycle ended take its states at once.
    if (!FCycleEnded) {
        FCycleEnded = true;
        const QString listed = std::exchange(FListedBeforeCycle, QString());
        if (!listed.isEmpty() && FBridge && FBridge->BrowserExists())
            DrawListedMarkers(listed);
    }
    // Counters, group grid and markers, unless minimised.
    if (!isMinimized())
        ShowMonitorState();
}

void TfrmMain::ShowMonitorState()
{
    StartupStep("monitor state");
    const QDateTime t = RcPacketTimeToDateTime(FHub->PacketTime().tv_sec);
    const TStateImageRef image = FHub->Image();
    m_MmiMain.Fill(FHub->Counters(), t, image.get());
    m_MmiMain.m_pscs_state = nullptr; // the snapshot is the hub's to keep
    if (IsAreaBrowserOpen())
        FLegend->ShowCounters(FHub->Counters());
    if (IsMntrPanelOpen())
        FillSaMotGrid();
    if (PageReady() && !FMoving)
        FBridge->ExecuteJavaScript(QStringLiteral("getAxLCLayer()"));
}

void TfrmMain::FillSaMotGrid()
{
    const TStateImageRef image = FHub->Image();
    const QList<QStringList> rows = SaMotRows(*image, FSA_NameList, m_MmiMain.tPacketTime);
    // The grid is filled anew in content, but only the cells whose text changed are
    // touched (mostly the time column); rows are added or dropped at the end.
    gtvSAMot->setUpdatesEnabled(false);
    if (gtvSAMot->rowCount() != rows.size())
        gtvSAMot->setRowCount(int(rows.size()));
    const int columns = gtvSAMot->columnCount();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QString text = c < rows[r].size() ? rows[r][c] : QString();
            if (QTableWidgetItem *item = gtvSAMot->item(r, c)) {
                if (item->text() != text)
                    item->setText(text);
                continue;
            }
            if (c >= rows[r].size())
                continue;
            auto *item = new QTableWidgetItem(text);
            if (c != 1)
                item->setTextAlignment(Qt::AlignCenter);
            gtvSAMot->setItem(r, c, item);
        }
    gtvSAMot->setUpdatesEnabled(true);
}

QString TfrmMain::GetLcStatusColor(int state, int mode) const
{
    return ::GetLcStatusColor(Legend().Status, state, mode);
}

void TfrmMain::MakeLcScript(int lcNo, QString &script) const
{
    const int maxZoom = DM ? DM->G_MAP_MAX_ZOOM : 19;
    const int offset = DM ? DM->G_MVMT_MAXZOOM_OFFSET : 4;
    MainMapPage::MakeLcScript(script, lcNo, G_LC_INFO_SET, Legend(), FScale, maxZoom, offset);
}

void TfrmMain::ApplyCommSettingsChanged()
{
    FHub->RestartAfterSettingsChange(DM ? DM->G_RC_MNTR_PERIOD : FHub->Timer()->interval());
    if (DM && DM->G_APP_SERVER)
        SendAppServerCommand(QString::fromLatin1(AppServerPipe::CmdReconnect));
    AddLogCom(Tx(QStringLiteral("IDS_27")));
}

// ---------------------------------------------------------------------------
// Side panels
// ---------------------------------------------------------------------------

bool TfrmMain::IsAreaBrowserOpen() const { return FAreaBrowserOpen; }

void TfrmMain::SetAreaBrowserOpen(bool open)
{
    FAreaBrowserOpen = open;
    const int total = qMax(FUi.MainSplit->width(), 800);
    // Opened at 300 pixels, or wider where its panels need more (the legend's tabs).
    // (Closed, its panels' sizes are not asked: that would lay out the hidden legend.)
    const int side = open ? qMax(300, FUi.AreaBrowser ? FUi.AreaBrowser->minimumSizeHint().width() : 0) : 0;
    FUi.MainSplit->setSizes({open ? side : 0, open ? total - side : total});
    FitSaMotColumns();
}

bool TfrmMain::IsMntrPanelOpen() const { return FMntrPanelOpen; }

void TfrmMain::SetMntrPanelOpen(bool open)
{
    FMntrPanelOpen = open;
    const int total = qMax(FUi.MapSplit->height(), 600);
    FUi.MapSplit->setSizes({open ? total - 160 : total, open ? 160 : 0});
}

// ---------------------------------------------------------------------------
// Map page
// ---------------------------------------------------------------------------

bool TfrmMain::PageReady() const { return FBridge && FBridge->IsPageReady(); }

void TfrmMain::RunScript(const QString &script)
{
    if (PageReady() && !script.isEmpty())
        FBridge->ExecuteJavaScript(script);
}

void TfrmMain::PageLoaded()
{
    StartupStep("page loaded");
    // A page loaded before the window was made (its legend applied) is initialised
    // as soon as it is.
    if (!FListsReady) {
        FInitPending = true;
        return;
    }
    InitMapPage();
}

void TfrmMain::InitMapPage()
{
    StartupStep("init map page begin");
    // A loaded page holds no marker the console has coloured yet.
    FShownMarkers.Clear();
    FListedBeforeCycle.clear();
    if (!FBridge || !FBridge->BrowserExists() || !DM)
        return;
    TMainMapPageConfig cfg = TMainMapPageConfig::FromDM();
    QList<int> all;
    QSet<int> withDetectors;
    QSqlError error;
    if (!DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return LoadLcMarkerSources(db, &all, &withDetectors, e); }, &error))
        ShowDbError(error);
    const QList<TLcMarkerSpec> markers = CollectLcMarkers(all, withDetectors, G_LC_INFO_SET);
    QList<QPair<int, QString>> outlines;
    for (auto it = FSA_BoundsList.cbegin(); it != FSA_BoundsList.cend(); ++it)
        outlines << qMakePair(it.key(), it.value());
    const TInitMapPageScript s = MainMapPage::InitMapPage(cfg, Legend(), markers, outlines, &FMarkerLists);
    if (!s.PreScript.isEmpty())
        FBridge->ExecuteJavaScript(s.PreScript);
    if (s.BoundsMissing) {
        ShowMsgDlg(this, DM->G_APP_TITLE,
                   Tx(QStringLiteral("IDS_56")) + QLatin1Char('\n') + Tx(QStringLiteral("IDS_57")),
                   Tx(QStringLiteral("IDS_66")), QString(), mkInformation);
        return;
    }
    FBridge->ExecuteJavaScript(s.Script);
    // The page says once when it has drawn markers in the colours of live states.
    if (!FLayersDrawnSaid)
        FBridge->ExecuteJavaScript(QStringLiteral("window.ovikReportDrawn = true;"));
    // The markers in view are asked for at once (in the colour of no state yet), not
    // at the first monitoring state, which may be seconds away.
    FBridge->ExecuteJavaScript(QStringLiteral("getAxLCLayer()"));
    StartupStep("init map page end");
    if (!std::exchange(FMapIdleAsked, true))
        QTimer::singleShot(2000, this, [this] {
            if (TMainServices::Current().MapIdle)
                TMainServices::Current().MapIdle(this);
        });
}

void TfrmMain::DrawLCMarkers(QString &script)
{
    // Rebuilt markers start in the colour of their last reported state (of no live
    // state before the first image), without arrows.
    FShownMarkers.Clear();
    if (!DM)
        return;
    QList<int> all;
    QSet<int> withDetectors;
    QSqlError error;
    if (!DM->RunRead([&](QSqlDatabase db, QSqlError *e) { return LoadLcMarkerSources(db, &all, &withDetectors, e); }, &error))
        ShowDbError(error);
    MainMapPage::DrawLCMarkers(script, Legend(), CollectLcMarkers(all, withDetectors, G_LC_INFO_SET), &FMarkerLists);
}

void TfrmMain::RedrawLCMarkers()
{
    QString script;
    DrawLCMarkers(script);
    if (FBridge && FBridge->BrowserExists())
        FBridge->ExecuteJavaScript(script);
}

void TfrmMain::DrawSA(QString &script)
{
    if (!FBridge || !FBridge->BrowserExists())
        return;
    QList<QPair<int, QString>> outlines;
    for (auto it = FSA_BoundsList.cbegin(); it != FSA_BoundsList.cend(); ++it)
        outlines << qMakePair(it.key(), it.value());
    MainMapPage::DrawSA(script, Legend(), outlines);
}

void TfrmMain::DrawSA()
{
    if (!PageReady())
        return;
    QString script;
    DrawSA(script);
    FBridge->ExecuteJavaScript(script);
}

void TfrmMain::crmConsoleMessage(const QString &message)
{
    QString key, value;
    if (SplitConsoleMessage(message, &key, &value))
        FPageMessages.Console(key, value);
}

bool TfrmMain::BrowserMessageReceived(const QString &name, const QVariantList &args)
{
    return FPageMessages.Native(name, args);
}

void TfrmMain::RegisterPageMessages()
{
    // The side panels' messages (VIP and traffic-information selections, the
    // emergency panel's markers).
    FUi.VipPanel->RegisterPageMessages(FPageMessages);
    FUi.TrafficInfoPanel->RegisterPageMessages(FPageMessages);
    FUi.AppEmergencyPanel->RegisterPageMessages(FPageMessages);

    // Console messages of the window.
    FPageMessages.AddConsole(QStringLiteral("DoubleClicked"), [this](const QString &) { OpenLCMonitor(FSelection->SelectedTCDV()); });
    FSelection->RegisterPageMessages(FPageMessages);
    FPageMessages.AddConsole(QStringLiteral("copyID"),
                             [](const QString &value) { QGuiApplication::clipboard()->setText(value); });

    // Native calls of the window.
    FPageMessages.AddNative(QStringLiteral("mouseMove"), [this](const QVariantList &args) {
        FCurrentPos.Lat = NativeArgNumText(args, 0);
        FCurrentPos.Lng = NativeArgNumText(args, 1);
        FUi.spLat->setText(QStringLiteral("Lat : ") + FCurrentPos.Lat);
        FUi.spLng->setText(QStringLiteral("Lng : ") + FCurrentPos.Lng);
    });
    FPageMessages.AddNative(QStringLiteral("zoomEnd"), [this](const QVariantList &args) { FScale = NativeArgInt(args, 0); });
    // The hand-shake of every map page: the main page's end ends its loading.
    const auto mapLink = std::make_shared<TMapPageLink>();
    for (const QString &name : TMapPageLink::Messages())
        FPageMessages.AddNative(name, [this, mapLink, name](const QVariantList &args) {
            mapLink->Handle(name, args, FBridge, this, TMapPageHost{});
        });
    FPageMessages.AddNative(QStringLiteral("changeVisible"), [this](const QVariantList &args) { ChangeLayerVisible(args); });
    FPageMessages.AddNative(QStringLiteral("clearSelection"), [this](const QVariantList &) {
        FSelection->SetSelection(0, 0);
        if (FBridge->BrowserExists())
            FBridge->ExecuteJavaScript(MainMapPage::ClearSelectionScript(Legend()));
    });
    FPageMessages.AddNative(QStringLiteral("selectTcdv"), [](const QVariantList &) {});
    FPageMessages.AddNative(QStringLiteral("miniMapSync"), [](const QVariantList &) {});
    FPageMessages.AddNative(QStringLiteral("keyPress"), [this](const QVariantList &args) {
        if (NativeArgInt(args, 0) != 32)
            return;
        const bool show = !menuBar()->isVisible();
        menuBar()->setVisible(show);
        statusBar()->setVisible(show);
        setWindowFlag(Qt::FramelessWindowHint, !show);
        QMainWindow::show();
    });
    FPageMessages.AddNative(QStringLiteral("drawLC"), [this](const QVariantList &args) {
        if (!FBridge->BrowserExists())
            return;
        // Before the first monitoring cycle has ended the markers keep the colour they
        // were made in, of no live state: a record no image has filled would read as a
        // communication failure that nothing reported. The first cycle colours them.
        if (!FCycleEnded) {
            FListedBeforeCycle = NativeArgStr(args, 0);
            return;
        }
        DrawListedMarkers(NativeArgStr(args, 0));
    });
    // The page has drawn markers in the colours of live states (it says so until it
    // hears back): said once on the log, where the demo waits for it.
    FPageMessages.AddNative(QStringLiteral("layersDrawn"), [this](const QVariantList &args) {
        if (!FCycleEnded || !FBridge->BrowserExists())
            return;
        FBridge->ExecuteJavaScript(QStringLiteral("window.ovikDrawnHeard = true;"));
        if (!std::exchange(FLayersDrawnSaid, true))
            qInfo("the map has drawn its layers (%d markers in the colours of their states)", NativeArgInt(args, 0));
    });
    FPageMessages.AddNative(QStringLiteral("bookmark"), [this](const QVariantList &args) {
        if (QAction *a = Action(QStringLiteral("actBookmark%1").arg(NativeArgInt(args, 0))))
            a->trigger();
    });
    FPageMessages.AddNative(QStringLiteral("moving"), [this](const QVariantList &args) { FMoving = NativeArgBool(args, 0); });
}

void TfrmMain::DrawListedMarkers(const QString &list)
{
    // Only the markers whose colour, blink or arrows changed since the page applied
    // them are sent.
    const int maxZoom = DM ? DM->G_MAP_MAX_ZOOM : 19;
    const int offset = DM ? DM->G_MVMT_MAXZOOM_OFFSET : 4;
    const QString script = FShownMarkers.DrawLCScript(list, G_LC_INFO_SET, Legend(), FScale, maxZoom, offset);
    if (!script.isEmpty())
        FBridge->ExecuteJavaScript(script);
}

void TfrmMain::ChangeLayerVisible(const QVariantList &args)
{
    if (!DM)
        return;
    const bool visible = NativeArgStr(args, 0) == QLatin1String("Visible");
    switch (MainMapPage::ChangeVisibleTarget(NativeArgStr(args, 1), Tx(QStringLiteral("IDS_101")), Tx(QStringLiteral("IDS_60")))) {
    case MainMapPage::vtNode: DM->G_NODE_VISIBLE = visible; break;
    case MainMapPage::vtLink: DM->G_LINK_VISIBLE = visible; break;
    case MainMapPage::vtTfdt: DM->G_TFDT_VISIBLE = visible; break;
    case MainMapPage::vtTcdv: DM->G_TCDV_VISIBLE = visible; break;
    case MainMapPage::vtSA: DM->G_SA_VISIBLE = visible; break;
    case MainMapPage::vtLC: DM->G_LC_VISIBLE = visible; break;
    case MainMapPage::vtMvmt: DM->G_MVMT_VISIBLE = visible; break;
    case MainMapPage::vtNone: break;
    }
}

// ---------------------------------------------------------------------------
// Intersection monitors
// ---------------------------------------------------------------------------

QDateTime TfrmMain::LatestPacketDateTime() const
{
    return FHub ? RcPacketTimeToDateTime(FHub->PacketTime().tv_sec) : QDateTime();
}

TStateImageRef TfrmMain::LatestStateImage() const
{
    return FHub ? FHub->Image() : TStateImageRef();
}

void TfrmMain::RegisterMonitorView(TMonitorViewKind kind, IMonitorView *view, QObject *window)
{
    TMonitorHub *hub = FHub;
    if (!hub || !view)
        return;
    hub->RegisterMonitorView(kind, view);
    if (window)
        connect(window, &QObject::destroyed, hub, [hub, kind, view] { hub->UnregisterMonitorView(kind, view); });
}

void TfrmMain::OpenLCMonitor(int LcId)
{
    if (LcId <= 0) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(), Tx(QStringLiteral("IDS_23")),
                   Tx(QStringLiteral("IDS_24")), QString(), mkInformation);
        return;
    }
    if (QWidget *w = FHub->LcMonitor(LcId)) {
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    if (DM && DM->G_LC_MNTR_OPTION == lcmoSingle) {
        const QStringList open = FHub->LcMonitorList();
        if (!open.isEmpty())
            if (QWidget *first = FHub->LcMonitor(open.first().section(QLatin1Char('='), 0, 0).toInt()))
                first->close();
    }
    // The monitor's library registers how it is made, with the action's descriptor.
    const TWindowDescriptor *monitor = TWindowDescriptors::Find(QStringLiteral("actOpenTCDV_M"));
    const TWindowClassHooks *hooks = monitor ? TMainOpeners::Hooks(QString::fromLatin1(monitor->WindowClass)) : nullptr;
    if (!hooks || !hooks->Create)
        return;
    TOpenContext c;
    c.Main = this;
    c.Owner = this;
    c.ActionName = QStringLiteral("actOpenTCDV_M");
    c.TCDV_ID = LcId;
    QPointer<QWidget> w;
    TMainOpeners::Opening(this, [&] { w = hooks->Create(c); }); // its first reads: one box
    if (!w)
        return;
    w->setWindowTitle(Action(QStringLiteral("actOpenTCDV_M"))->text());
    w->show();
    FHub->AddLcMonitor(LcId, w);
}

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

void TfrmMain::actCloseExecute() { close(); }

static void showResident(QWidget *w)
{
    if (!w)
        return;
    if (w->isHidden()) {
        w->show();
    } else {
        w->raise();
        w->activateWindow();
    }
}

void TfrmMain::actOpenLogComExecute() { showResident(frmTH_LogCom); }

void TfrmMain::actOpenTCDV_C_LogExecute() { showResident(frmTH_TCDV_C_Log); }

void TfrmMain::actOpenCURR_EVExecute() { showResident(FCurrentEventWindow.data()); }

void TfrmMain::actOpenTCDV_MExecute() { OpenLCMonitor(FSelection->SelectedTCDV()); }

void TfrmMain::actCollapseAllExecute() { FUi.trvSA->collapseAll(); }

void TfrmMain::actOpenCOM_EExecute()
{
    TfrmCOM_E dlg(this);
    dlg.setWindowTitle(Action(QStringLiteral("actOpenCOM_E"))->text());
    if (dlg.exec() == QDialog::Accepted)
        ApplyCommSettingsChanged();
}

void TfrmMain::actShowDevToolExecute()
{
    if (DM && DM->G_ADMIN_MODE && FBridge)
        FBridge->ShowDevTools();
}

void TfrmMain::actWebViewRefreshExecute()
{
    if (DM && DM->G_ADMIN_MODE && FBridge)
        FBridge->Load(DM->G_URL);
}

// ---------------------------------------------------------------------------
// Packet sizes
// ---------------------------------------------------------------------------

void TfrmMain::btnPacketSizeClick()
{
    const QString title = Tx(QStringLiteral("IDS_PacketSize"));
    for (int size : {int(RC_GROUP_RECORD_SIZE), int(sizeof(TST_ITST_STATE)), int(sizeof(TST_VESK_STATE))})
        ShowMsgDlg(this, title, QString::number(size), title, QString(), mkInformation);
}

// ---------------------------------------------------------------------------
// Vehicle-position pollers
// ---------------------------------------------------------------------------

void TfrmMain::StartVehiclePollers() { ::StartVehiclePollers(FBRTThread, FWASThread, &FWasVisible, FBridge); }

void TfrmMain::StopVehiclePollers() { ::StopVehiclePollers(FBRTThread, FWASThread); }

// ---------------------------------------------------------------------------
// Window openers
// ---------------------------------------------------------------------------

QWidget *TfrmMain::OpenedWindow(const QString &actionName) const
{
    const TMainActionDef *def = FindMainActionDef(actionName);
    if (!def || !*def->WindowClass)
        return nullptr;
    return TWindowRegistry::Find(QString::fromLatin1(def->WindowClass));
}

bool TfrmMain::ExecuteOpenAction(const QString &actionName)
{
    const TMainActionDef *def = FindMainActionDef(actionName);
    if (!def || !*def->WindowClass)
        return false;
    QAction *act = Action(actionName);
    TOpenContext ctx;
    ctx.Main = this;
    ctx.ActionName = actionName;
    ctx.Caption = act ? act->text() : QString();
    ctx.SA_ID = FSelection->SelectedSA();
    ctx.TCDV_ID = FSelection->SelectedTCDV();
    const bool ownedByMain = def->Pattern == opOwned || def->Pattern == opModalFreed || def->Pattern == opModal;
    ctx.Owner = ownedByMain ? this : nullptr;
    return OpenActionWindow(*def, ctx, G_LC_INFO_SET, QRect(x(), y(), width(), height()));
}

void TfrmMain::actOpenSA_MExecute()
{
    if (FSelection->SelectedSA() <= 0 && !OpenedWindow(QStringLiteral("actOpenSA_M"))) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(), Tx(QStringLiteral("IDS_23")), Tx(QStringLiteral("IDS_24")),
                   QString(), mkInformation);
        return;
    }
    const bool wasOpen = OpenedWindow(QStringLiteral("actOpenSA_M")) != nullptr;
    if (!ExecuteOpenAction(QStringLiteral("actOpenSA_M")) || wasOpen)
        return;
    if (QWidget *w = OpenedWindow(QStringLiteral("actOpenSA_M"))) {
        w->setWindowTitle(Action(QStringLiteral("actOpenSA_M"))->text() + QStringLiteral(" : ") + GetSaName(FSelection->SelectedSA()));
        const int mntrH = FUi.Mntr ? FUi.Mntr->height() : 0;
        w->move(x() + width() / 2 - w->width() / 2, y() + height() - w->height() - mntrH - 14);
    }
}

void TfrmMain::actOpenTCDV_E_PhaseMvmtExecute()
{
    if (FSelection->SelectedTCDV() <= 0 && !OpenedWindow(QStringLiteral("actOpenTCDV_E_PhaseMvmt"))) {
        ShowMsgDlg(this, DM ? DM->G_APP_TITLE : windowTitle(), Tx(QStringLiteral("IDS_23")), Tx(QStringLiteral("IDS_24")),
                   QString(), mkInformation);
        return;
    }
    ExecuteOpenAction(QStringLiteral("actOpenTCDV_E_PhaseMvmt"));
}

// ---------------------------------------------------------------------------
// Host requests, reload, bookmarks, map picture, help and tools
// ---------------------------------------------------------------------------

THostRequestHooks TfrmMain::HostRequestHooks()
{
    THostRequestHooks h;
    h.StopMonitoring = [this] { FHub->Timer()->stop(); };
    h.StartMonitoring = [this] {
        if (!FClosed)
            FHub->Timer()->start();
    };
    h.AddLogCom = [this](const QString &m) { AddLogCom(m); };
    return h;
}

QWidget *TfrmMain::LcMonitor(int lcNo) const { return FHub->LcMonitor(lcNo); }

void TfrmMain::MoveLcMonitor(int oldNo, int newNo, QWidget *window)
{
    FHub->RemoveLcMonitor(oldNo);
    FHub->AddLcMonitor(newNo, window);
}

bool TfrmMain::RequestParamsChanged()
{
    // The transfer windows run the request handler itself: their own button is
    // offered to every operator while nothing runs, whereas the menu action is
    // enabled by grade, and a disabled action would drop the request unseen.
    actReqtParamsChangedExecute();
    return true;
}

void TfrmMain::actReqtParamsChangedExecute()
{
    ExecuteHostRequest(this, hrParamsChanged, HostRequestHooks());
}

void TfrmMain::actReqtHostRebootExecute()
{
    ExecuteHostRequest(this, hrHostReboot, HostRequestHooks());
}

void TfrmMain::actReqtAppReloadExecute()
{
    if (ShowMsgDlg(this, PanelAppTitle(), PanelText(QStringLiteral("IDS_112")), PanelText(QStringLiteral("IDS_29")),
                   QString(), mkQuestion)
        != mrYes)
        return;
    if (DM) {
        DM->G_MAP_INIT_LAT = FCurrentPos.Lat;
        DM->G_MAP_INIT_LNG = FCurrentPos.Lng;
        DM->G_MAP_INIT_ZOOM = QString::number(FScale);
    }
    ReloadApplication();
    FSelection->ShowSelectionAgain();
}

void TfrmMain::actBookmarkExecute(int n)
{
    // actBookmarkUpdate: only while the page can take scripts.
    if (!FBridge || !FBridge->IsPageReady())
        return;
    ExecuteBookmarkRecall(this, FBookmarkJsonObject, n, FBridge);
}

void TfrmMain::actBookmarkRegExecute(int n)
{
    if (!FBridge || !FBridge->IsPageReady())
        return;
    ExecuteBookmarkRegister(FBookmarkJsonObject, n, FCurrentPos, FScale, FBridge);
}

void TfrmMain::actSaveMapViewExecute()
{
    if (FBridge && FBridge->IsLoading())
        return;
    const QString file = AskSaveFile(this, Action(QStringLiteral("actSaveMapView"))->text(), Tx(QStringLiteral("IDS_62")),
                                     QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QStringLiteral("bmp"));
    if (file.isEmpty())
        return;
    QWidget *view = (FBridge && FBridge->View()) ? FBridge->View() : FUi.MapView;
    const QPixmap picture = view->grab();
    // The picture takes the place of an existing file in one step, only when whole.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && picture.save(&out, "BMP"))
        out.commit();
}

// The help files stand for pages of the console's own manual, shown in the help
// window in the console's language.
void TfrmMain::actHelpExecute()
{
    THelpWindow::Open(this, DM ? DM->G_APP_PATH : QCoreApplication::applicationDirPath(),
                      QString::fromLatin1(HelpPages::kGeoJsonHelpFile));
}

void TfrmMain::actOpenUserManualExecute()
{
    THelpWindow::Open(this, DM ? DM->G_APP_PATH : QCoreApplication::applicationDirPath(),
                      QString::fromLatin1(HelpPages::kUserManualFile));
}

void TfrmMain::actOpenTimeSpaceDiagramExecute()
{
    const QString path = (DM ? DM->G_APP_PATH : QString()) + QStringLiteral("ViduZozodAroduvud.exe");
    if (!QFileInfo::exists(path)) {
        ShowMsgDlg(this, PanelAppTitle(), Tx(QStringLiteral("IDS_72")), Tx(QStringLiteral("IDS_73")), path, mkError);
        return;
    }
    ShellOpen(path, {DM ? DM->G_APP_USER.ID : QString(), DM ? DM->G_APP_USER.Pass : QString()});
}

void TfrmMain::LocateSA(int groupId) { FSelection->WmLocateSA(groupId); }
void TfrmMain::LocateTCDV(int lcNo) { FSelection->WmLocateTCDV(lcNo); }
void TfrmMain::PanToLc(int lcNo) { FSelection->PanToTCDV(lcNo); }

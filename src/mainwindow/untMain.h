#pragma once
// The console's main window, the hub of every other window: created after a
// successful login and alive until the program ends. It builds its menu bar, owns
// the two communication logs and the current-event window, loads the lists of
// intersections and groups, the trees and the map layers, keeps the live state set
// that the monitoring cycle refreshes every monitoring period, shows the map page,
// the legend and the status counters, and keeps its settings in the INI file.
//
// Its widgets and actions are built by MainWindowBuilder.h; the selection with the
// trees and search boxes (MainSelectionUnit.h), the legend's handlers
// (MainLegendUnit.h) and the side panels' switching (MainSidePanelsUnit.h) are
// controllers of their own; the window calls them, and tests reach them through
// SelectionForTest() and UiForTest() (its widgets and actions).
//
// Hooks for the windows written elsewhere:
//   - live views implement IMonitorView (core/windows/MainContracts.h) and register with the
//     monitoring hub (Hub(), MonitorHubUnit.h): RegisterMonitorView (one of each kind)
//     or, for intersection monitors, AddLcMonitor (one per intersection); the cycle
//     refreshes them in a fixed order;
//   - the services object (MainServices.h) creates the intersection monitor
//     (OpenLCMonitor) and the current-event window, opens the state list on a counter
//     click, builds the menu bar (tests), starts and talks to the local application
//     server and opens files with the desktop;
//   - every other window is opened by its action through the registry of window
//     classes (TMainOpeners::Register in core/windows/MainContracts.h, filled by each library's
//     own registration function called from main.cpp) and kept once in the
//     one-instance window registry (WindowRegistry.h);
//   - the menu bar is built by MenuUnit (MakeTwoLevelMenu, grade rules) unless the
//     services give a builder;
//   - formClosing() is the moment the side panels close at shutdown.
// Window messages are public slots (numbers in core/windows/MainContracts.h).
#include <QAction>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "mapview/MainMapPageUnit.h"
#include "mainwindow/MainSelectionUnit.h"
#include "mainwindow/MainSidePanelsUnit.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/MainSettingsUnit.h"
#include "mainwindow/MainTreeModels.h"
#include "mainwindow/MainWindowBuilder.h"
#include "core/windows/MainContracts.h"
#include "mainwindow/MonitorHubUnit.h"
#include "mapview/PageMessageTable.h"
#include "mainwindow/SaMotGridUnit.h"
#include "centrelink/RC2MMIUnit.h"
#include "foundation/TypeUnit.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TAppEmergencyPanel;
class TVipPanel;
class TTrafficInfoPanel;
class TBRTThread;
class TWASThread;
class TLegendPanel;
class TMainLegendHandlers;
class TMapViewController;
class TTfdtInfoThread;
class TWindowCore;
struct TStatusCounterDef;
struct THostRequestHooks;

class TfrmMain : public QMainWindow,
                 public IMainWindow,
                 public ILiveState,
                 public IMonitorViews,
                 public IHostRequests,
                 public IMapLists
{
    Q_OBJECT
public:
    // bridge: a page bridge to use instead of the map view (tests and benchmarks; not
    // owned). Without one the window creates its map view controller for G_URL.
    explicit TfrmMain(QWidget *parent = nullptr, IMapBridge *bridge = nullptr);
    ~TfrmMain() override;

    // --- services from outside (MainServices.h) -----------------------------------
    using TWindowFactory = TMainServices::TWindowFactory;
    using TStateListOpener = TMainServices::TStateListOpener;
    using TMenuBuilder = TMainServices::TMenuBuilder;

    // The monitoring hub: state image, live views, intersection monitors, the cycle.
    TMonitorHub *Hub() const { return FHub; }

    // IMainWindow
    QWidget *MainWidget() override { return this; }
    void LocateSA(int groupId) override;
    void LocateTCDV(int lcNo) override;
    void PanToLc(int lcNo) override;
    // ILiveState
    const TLC_INFO_SET *LiveLcInfoSet() const override { return &G_LC_INFO_SET; }
    QDateTime LatestPacketDateTime() const override;
    TStateImageRef LatestStateImage() const override;
    // IMonitorViews
    void RegisterMonitorView(TMonitorViewKind kind, IMonitorView *view, QObject *window) override;
    QWidget *LcMonitor(int lcNo) const override;
    void MoveLcMonitor(int oldNo, int newNo, QWidget *window) override;
    // IHostRequests
    QString DbErrorText(int code) const override { return GetDBErrorCode(code); }
    bool RequestParamsChanged() override;
    // IMapLists
    QMap<int, QString> SaNameList() const override { return FSA_NameList; }
    QList<int> SaOutlineList() const override { return FSA_BoundsList.keys(); }
    QList<int> LcMarkerList() const override { return FMarkerLists.LC; }
    TLcStatusColors LcStatusColors() const override { return Legend().Status; }
    void RedrawSaOutlines() override { DrawSA(); }

    // --- data that other windows read ------------------------------------------------
    // The live state set (G_LC_INFO_SET).
    TLC_INFO_SET &LcInfoSet() { return G_LC_INFO_SET; }
    const TLC_INFO_SET &LcInfoSet() const { return G_LC_INFO_SET; }
    // Group names and outlines (FSA_NameList, FSA_BoundsList).
    const QMap<int, QString> &SaNames() const { return FSA_NameList; }
    const QMap<int, QString> &SaBounds() const { return FSA_BoundsList; }
    // FLC_List and the class lists of the markers (refilled by DrawLCMarkers).
    const TLcMarkerLists &MarkerLists() const { return FMarkerLists; }

    IMapBridge *MapBridge() const override { return FBridge; }
    TMapLegend Legend() const override;
    QAction *Action(const QString &name) const;
    QList<QAction *> Actions() const;

    // --- window events ---------------------------------------------------------------
    void FormCreate();
    void CreateMapView();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    // --- operations ------------------------------------------------------------------
    QString GetDBErrorCode(int ACode) const;
    void LCInfosPhase(int TCDV_ID);
    void LoadSettings();
    void SaveSettings();
    void SendAppServerCommand(const QString &command);
    void ReloadApplication();
    bool LoadLcInfos();
    bool LoadSaList();
    bool LoadDBErrorCodes();
    bool LoadMapLayers();
    void AddLogCom(const QString &Msg);

    // --- monitoring ------------------------------------------------------------------
    // The main window's part of a refresh: counters, group grid and markers.
    void ShowMonitorState();
    // After the communication settings were changed: stop, close, restart.
    void ApplyCommSettingsChanged();
    QString GetLcStatusColor(int state, int mode) const;
    void MakeLcScript(int lcNo, QString &script) const;

    // --- map page --------------------------------------------------------------------
    void InitMapPage();
    // The page's load ended: InitMapPage, once the first show's lists are read.
    void PageLoaded();
    void DrawLCMarkers(QString &script);
    void RedrawLCMarkers();
    void DrawSA(QString &script);
    void DrawSA();
    // Console messages ("key:value") and native calls of the page, routed by the
    // table the window and its panels registered into (false: nobody takes it).
    void crmConsoleMessage(const QString &message);
    bool BrowserMessageReceived(const QString &name, const QVariantList &args);

    // --- trees and selection (MainSelectionUnit.h) ------------------------------------
    TMainSelection *SelectionForTest() const { return FSelection; }
    // The window's widgets and actions, for tests that drive them.
    const TMainWindowUi &UiForTest() const { return FUi; }
    // The operator's bookmarks (nothing when the stored text is not an object), the
    // mouse position on the map, its zoom and what the page shows of the markers.
    const std::optional<QJsonObject> &BookmarkJsonForTest() const { return FBookmarkJsonObject; }
    const TLatLng &CurrentPosForTest() const { return FCurrentPos; }
    int ScaleForTest() const { return FScale; }
    const MainMapPage::TLcMarkerRecord &ShownMarkersForTest() const { return FShownMarkers; }
    bool CycleEndedForTest() const { return FCycleEnded; }
    TMapViewController *MapViewControllerForTest() const { return FMapViewController; }
    void SetSaNamesForTest(const QMap<int, QString> &names) { FSA_NameList = names; }
    void OpenLCMonitor(int LcId);

    // --- actions and openers (MainActionsUnit.h) ---------------------------------------
    // Opens the window of an action by its pattern with the current selection; the
    // window of a class nothing has registered is not opened (false).
    bool ExecuteOpenAction(const QString &actionName);
    // The open window of an action's class (nullptr when none).
    QWidget *OpenedWindow(const QString &actionName) const;
    // Host requests, reload, bookmarks, map picture, help and tools.
    void actReqtParamsChangedExecute();
    void actReqtHostRebootExecute();
    void btnPacketSizeClick();
    void actReqtAppReloadExecute();
    void actBookmarkExecute(int n);
    void actBookmarkRegExecute(int n);
    void actSaveMapViewExecute();
    void actHelpExecute();
    void actOpenUserManualExecute();
    void actOpenTimeSpaceDiagramExecute();
    void actOpenSA_MExecute();
    void actOpenTCDV_E_PhaseMvmtExecute();

    // --- side panels -----------------------------------------------------------------
    // The vehicle-position pollers run when their servers are set (G_BRT_SERVER,
    // G_WAS_SERVER); stopped at shutdown.
    void StartVehiclePollers();
    void StopVehiclePollers();
    TBRTThread *BrtThreadForTest() const { return FBRTThread; }
    TWASThread *WasThreadForTest() const { return FWASThread; }

    bool IsAreaBrowserOpen() const;
    void SetAreaBrowserOpen(bool open);
    // The group grid's columns stretched over its width, or at their own widths when
    // the width is short of them.
    void FitSaMotColumns();
    bool IsMntrPanelOpen() const;
    void SetMntrPanelOpen(bool open);

    // --- shared with the window's controllers ---------------------------------------
    QString Tx(const QString &key) const;
    void ShowDbError(const QSqlError &error);
    // The status bar's text of the database connection (lost, restored).
    void ShowDbConnectionState();
    bool PageReady() const;
    void RunScript(const QString &script);

public slots:
    // The selection (a group, an intersection, a point of the map) is the selection's
    // own: LocateSA, LocateTCDV and PanToLc reach it.
    void WmReloadLists();

signals:
    // Shutdown step 2: the side panels close now.
    void formClosing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The actions (MainWindowBuilder) wired to their handlers.
    void CreateActions();
    void BuildMenuBar();
    void RegisterPageMessages();
    void ChangeLayerVisible(const QVariantList &args);
    void DrawListedMarkers(const QString &list); // the page's list of markers in view, coloured
    void Retranslate();
    void ShowGlyphs(const TMonitorGlyphs &glyphs);
    void OnMonitorLog(const QString &title, const QByteArray &packet);
    void OnStateShown(bool monitored);
    void FillSaMotGrid();
    void ActOnRefreshFlags();
    // Stops and deletes the detector counter (when running).
    void StopTfdtInfoThread();
    // The monitoring timer and log hooks both host requests run with.
    THostRequestHooks HostRequestHooks();

    // Action handlers.
    void actCloseExecute();
    void actOpenLogComExecute();
    void actOpenTCDV_C_LogExecute();
    void actOpenCURR_EVExecute();
    void actOpenTCDV_MExecute();
    void actCollapseAllExecute();
    void actOpenCOM_EExecute();
    void actShowDevToolExecute();
    void actWebViewRefreshExecute();

    TLC_INFO_SET G_LC_INFO_SET;
    TMmiMain m_MmiMain;
    QMap<int, QString> FSA_NameList;
    QMap<int, QString> FSA_BoundsList;
    TLcMarkerLists FMarkerLists;
    MainMapPage::TLcMarkerRecord FShownMarkers; // what the page shows of the listed markers
    std::optional<QJsonObject> FBookmarkJsonObject;
    TLatLng FCurrentPos;
    int FScale = 0;
    bool FMoving = false;

    // The widgets and actions (MainWindowBuilder) and the controllers of the
    // selection, the legend and the side panels.
    TMainWindowUi FUi;
    // The legend and the group grid as the monitoring refresh reaches them.
    TLegendPanel *FLegend = nullptr;
    QTableWidget *gtvSAMot = nullptr;
    TMainSelection *FSelection = nullptr;
    TMainLegendHandlers *FLegendHandlers = nullptr;
    TMainSidePanels *FSidePanels = nullptr;
    TPageMessageTable FPageMessages;
    TBRTThread *FBRTThread = nullptr;
    TWASThread *FWASThread = nullptr;
    std::atomic<bool> FWasVisible{true};

    IMapBridge *FBridge = nullptr;
    std::unique_ptr<IMapBridge> FOwnBridge;
    TMapViewController *FMapViewController = nullptr;

    TWindowCore *FCore = nullptr;
    bool FAreaBrowserOpen = true;
    bool FMntrPanelOpen = true;

    TMonitorHub *FHub = nullptr;
    QString FLogTitle;
    QPointer<QWidget> FCurrentEventWindow;

    QMap<int, QString> FDBErrorCode;
    TTfdtInfoThread *FTfdtInfoThread = nullptr;
    bool FShown = false;
    // What the layer service's start said when this console got none (shown once).
    QString FLayerServiceFailure;
    // The window is made, its lists read and its legend applied; a page loaded before waits.
    bool FListsReady = false;
    bool FCycleEnded = false; // a monitoring cycle has ended (an image or a failure)
    bool FLayersDrawnSaid = false; // the page said it drew the markers in their states' colours
    QString FListedBeforeCycle; // the markers the page listed before that
    bool FInitPending = false;
    bool FMapIdleAsked = false; // MapIdle was scheduled after the first initialisation
    bool FInActivate = false;
    bool FClosed = false;
    bool FDestroyed = false;
};

// The one main window (set while it exists).
extern TfrmMain *frmMain;

// Registers the main window's creation with the start-up sequence.
void RegisterMainWindow();

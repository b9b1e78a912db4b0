#pragma once
// The map bridge: every window of the console that shows a map embeds one page
// through one TMapViewController. The controller owns the browser view and a
// loading panel laid over it, loads and reloads the window's page, runs script
// text in the page (from any thread), opens the developer tools and runs the
// window's initialisation procedure each time the page has finished loading.
//
// The page talks back in two ways, both dispatched here by EXACT name to the
// handlers the owning window registered:
//   - console messages "key:value" (console.log in the page): RegisterConsole(key, fn);
//   - calls of the native `window` functions (window.loadEnd(), window.drawLC("1,2"),
//     ...), delivered through QWebChannel with their typed arguments:
//     RegisterNative(name, fn). A call no window handles is answered as not handled.
// The page also gets the object `app` with app.CopyToClipboard(text).
//
// Threads: everything runs on the user-interface thread except ExecuteJavaScript,
// which any thread may call (the script is queued to the user-interface thread;
// page scripts only ever run there).
#include <QObject>
#include <QPointer>

#include "mapview/PageReach.h"
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QHash>
#include <functional>

#include <QWebEnginePage>
#include <QWebEngineView>

class QWidget;
class QWebEngineView;
class QWebChannel;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QProgressBar;
class QLabel;
class QTimer;
class TMapViewController;
class TPageEmptying;

// Process-wide set-up of the browser runtime, before QApplication is created:
// shared OpenGL contexts and the runtime's switches (--disable-extensions,
// --disable-multilingual-spellchecker). Calling it more than once does nothing more.
// Called once the application object exists (a test's), it starts the runtime too
// (StartMapViewRuntime).
void InitMapViewRuntime();
// Starts the browser runtime, once the application object exists and before any
// thread of the console's: its start writes the process environment, which a
// worker may be reading (the workbook writer does), so it must not happen later,
// with the first page. Calling it again does nothing more.
void StartMapViewRuntime();

// Whether the page of a closed window is still being emptied for the next window with
// a map. AfterClosedPagesEmptied runs `then` (in the thread of `context`, while it
// lives, after the current turn) once none is: a page made then takes the closed
// window's page instead of a new one, however long the emptying took. Nothing runs
// once the console is quitting.
// A page that cannot be emptied within a bound (its document keeps it, a load of it
// never ends) is given up: freed, and a window waiting for it makes a new one.
bool ClosedPageBeingEmptied();
void AfterClosedPagesEmptied(QObject *context, std::function<void()> then);

// A page's load has a bound (30 s): from a load request until the window says that
// its page is ready. A load that has not ended then, its window open, is late, not
// failed: the loading panel and the wait cursor go (the window may close, what it
// loaded stays in view), the map panel says that the map is late and offers a reload
// to every operator, and the controller reports pageLate; the page goes on loading
// and is drawn when it arrives (its end takes the notice away). A negative bound sets
// the default back.
void SetPageLoadBoundForTest(int ms);

// The native `window` functions that every page gets (the names the console's
// windows handle). RegisterNative adds further names for the next load.
const QStringList &MapNativeFunctionNames();

// Argument converters of native calls: a number may arrive as a number or as
// text, a Boolean as a Boolean, a number or "true"/"false".
int NativeArgInt(const QVariantList &args, int index, int defaultValue = 0);
double NativeArgDouble(const QVariantList &args, int index, double defaultValue = 0.0);
QString NativeArgStr(const QVariantList &args, int index, const QString &defaultValue = QString());
bool NativeArgBool(const QVariantList &args, int index, bool defaultValue = false);
// A number as the text the console keeps positions in (C locale, shortest form).
QString NativeArgNumText(const QVariantList &args, int index);

// Splits a console message at its first ':'; false when there is none.
bool SplitConsoleMessage(const QString &message, QString *key, QString *value);

// The `app` object of the pages.
class TDcefExtension
{
public:
    // Removes every "-" from the text and puts the rest on the clipboard as plain text.
    static void CopyToClipboard(const QString &AText);
};

// Object published on the page's web channel; the page's native functions call it.
class TMapPageBridge : public QObject
{
    Q_OBJECT
public:
    explicit TMapPageBridge(QObject *parent);
    // The controller the calls go to (null: to nobody).
    void SetOwner(TMapViewController *owner);
public slots:
    // A native function call: its name and its arguments in order, typed.
    void invoke(const QString &name, const QVariantList &args);
    void copyToClipboard(const QString &text);

private:
    QPointer<TMapViewController> FOwner;
};

// The page: console messages go to the controller. A page kept spare between two
// windows has no controller: it reports nothing and goes nowhere but about:blank.
class TMapWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    TMapWebPage(TMapViewController *owner, QObject *parent);
    void SetOwner(TMapViewController *owner) { FOwner = owner; }
    // What the page may reach: its controller's reach while it has one, else nothing.
    TPageRequestGuard *Guard() const { return FGuard; }
    // Its web channel's object, through which the native functions call.
    TMapPageBridge *Bridge() const { return FBridge; }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    // A page never leaves its reach by navigating: it stays where it is.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    TMapViewController *FOwner;
    TPageRequestGuard *FGuard;
    TMapPageBridge *FBridge;
};

class TMapViewController : public QObject
{
    Q_OBJECT
public:
    using TMapViewInit = std::function<void()>;
    using TNativeHandler = std::function<void(const QVariantList &args)>;
    using TConsoleHandler = std::function<void(const QString &value)>;

    // The view fills AContainerPanel; the loading panel lies over it. The page is not
    // loaded yet: the window calls Load when it is shown.
    TMapViewController(QWidget *AOwner, QWidget *AContainerPanel, const QUrl &AMapURL, TMapViewInit AMapViewInit);
    TMapViewController(QWidget *AOwner, QWidget *AContainerPanel, const QString &AMapURL, TMapViewInit AMapViewInit);
    ~TMapViewController() override;

    // The browser view (windows set options on it).
    QWebEngineView *MapView() const { return FChromium; }
    QWebEnginePage *Page() const;
    QUrl MapURLForTest() const { return FMapURL; }
    void SetMapViewInit(TMapViewInit init) { FMapViewInit = std::move(init); }
    // Hands the page, loaded or not, to another window: the controller becomes
    // AOwner's, the browser view and the loading panel move into AContainerPanel
    // (the page is not loaded again).
    void MoveTo(QWidget *AOwner, QWidget *AContainerPanel);

    // True from a load request until the window says the page is ready or the load
    // has passed its bound (late). Writing it sets the hourglass cursor while true and
    // shows or hides the loading panel; writing false ends a late load too.
    bool IsLoading() const { return FLoading && !FLate; }
    void SetIsLoading(bool loading);
    // The load passed its bound while its window was open and has not ended yet.
    bool IsLateForTest() const { return FLate; }
    // What the late notice's reload does (the window's own reload of its map and
    // layers); without one the page's address is loaded again.
    void SetLateReload(std::function<void()> reload) { FLateReload = std::move(reload); }
    bool ShowLoadingPanelForTest() const;
    void SetShowLoadingPanel(bool show);
    // The browser exists and the page is not loading (nor late): page scripts may be run.
    bool IsPageReady() const { return FChromium && !FLoading; }

    // While on, the view takes the keyboard focus whenever its window is the active
    // window and the mouse pointer lies over it (the map then gets wheel and key input
    // without a click). Checked when the application is idle, about four times a second.
    void SetFocusUnderMouse(bool on);
    bool FocusUnderMouse() const { return FFocusTimer != nullptr; }

    // Lets the page at a file address reach the local application server and other
    // file addresses (the main window switches the browser's web security off). What
    // it reaches stays within its reach all the same: the files of its own folder,
    // the tile server and the layer service on the loopback port.
    void SetWebSecurity(bool enabled);

    void Load(const QUrl &AUrl);
    void Load(const QString &AUrl);
    void Reload();
    // Runs the script in the page's main frame; nothing is returned, errors are not
    // reported. Callable from any thread (queued to the user-interface thread).
    void ExecuteJavaScript(const QString &AScript);
    // User-interface thread only: runs the script and waits (serving events) for its
    // value; an invalid QVariant after the time-out.
    QVariant EvaluateJavaScriptForTest(const QString &AScript, int timeoutMs = 10000);
    void ShowDevTools();

    // Handlers of the owning window, looked up by exact name. Registering a name that
    // is not among MapNativeFunctionNames() adds it to the page's functions from the
    // next load on. "loadEnd" and "loadEndEx" clear IsLoading unless a handler of the
    // window replaces that.
    void RegisterNative(const QString &name, TNativeHandler handler);
    void RegisterConsole(const QString &key, TConsoleHandler handler);
    void UnregisterNativeForTest(const QString &name);
    void UnregisterConsoleForTest(const QString &key);
    // Dispatches a call or a message as if the page had sent it; true when handled.
    bool DispatchNative(const QString &name, const QVariantList &args);
    bool DispatchConsole(const QString &message);

    // Number of script runs handed to the page (for benchmarks and tests).
    quint64 ScriptRuns() const { return FScriptRuns; }

    // Replaceable answer of the download dialog (tests): returns the file to save to,
    // or an empty text to cancel.
    using TSaveDialog = std::function<QString(const QString &proposedFile)>;
    void SetDownloadDialog(TSaveDialog dialog) { FSaveDialog = std::move(dialog); }

    // The port of the layer service the page asks, where it is not the settings' one.
    void SetLayerServicePort(int port)
    {
        FLayerPort = port;
        FReach.SetLayerServicePort(LayerServicePort());
    }

signals:
    // Every console message as the page wrote it (before dispatch).
    void consoleMessage(int level, const QString &message, int lineNumber, const QString &sourceID);
    // Every native call (before dispatch) and whether a handler took it.
    void nativeCall(const QString &name, const QVariantList &args, bool handled);
    // The page address finished loading (after the initialisation procedure ran).
    void pageInitialised();
    // The page file is missing or unreadable (the error box has been shown).
    void pageLoadFailed();
    // The load did not end within the bound, its window open: the page goes on
    // loading (the map panel says that it is late).
    void pageLate();
    // The page's renderer ended.
    void pageRendererEnded();

private slots:
    void OnLoadEnd(bool ok);

private:
    friend class TMapPageBridge;
    friend class TMapWebPage;
    void Build(QWidget *AOwner, QWidget *AContainerPanel);
    void InstallBridgeScript();
    // The page reports to this controller and reaches what its window's page may.
    void OwnPage();
    // The view shows FPage, with the settings and connections of a page of its own.
    void ShowPage();
    // The page taken while it was being emptied is empty, or was given up.
    void PageSettled();
    // The load did not end within the bound.
    void LoadNeverEnded();
    void ShowLoadFailedNotice(bool show);
    void ShowLateNotice(bool show);
    void ReloadLate();
    void SetReach(const QUrl &page);
    void OnConsole(int level, const QString &message, int lineNumber, const QString &sourceID);
    void OnDownload(QWebEngineDownloadRequest *download);
    void OnNewWindow(QWebEngineNewWindowRequest &request);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void PlaceLoadingPanel();
    void TakeFocusUnderMouse();

    QPointer<QWebEngineView> FChromium;
    QUrl FMapURL;
    // What the page may reach (its folder, the tile server, the layer service),
    // set at each load; the guard refuses the rest.
    TPageReach FReach;
    int FLayerPort = -1; // -1: the settings' port
    int LayerServicePort() const;
    bool FNavigationRefused = false; // its failed load is no failure of the page
    QPointer<QWidget> FLoadingPanel;
    QProgressBar *FLoadingImage = nullptr;
    TMapViewInit FMapViewInit;
    bool FLoading = false;
    bool FCursorOverridden = false;

    QPointer<QWidget> FContainer;
    QPointer<TMapWebPage> FPage; // no child of the view: see the spare pages
    QPointer<QWebEngineView> FDevTools;
    QHash<QString, TNativeHandler> FNative;
    QHash<QString, TConsoleHandler> FConsole;
    bool FHadDevTools = false; // its page is not kept spare
    bool FForgetHistory = false; // a kept page: its documents empty the window before's name and session
                                 // storage until FLoadedUrl has loaded (its history goes at every load end)
    QUrl FLoadedUrl; // what Load asked for last
    bool FAwaitEmptied = false; // a kept page still being emptied of the window before: no
                                // owner yet, and FLoadedUrl loaded once it is (FLoadWhenEmptied)
    bool FLoadWhenEmptied = false;
    QPointer<TPageEmptying> FEmptying; // of the page awaited
    bool FWebSecurityOff = false;
    QTimer *FLoadBound = nullptr; // a load's bound, running while it loads
    QPointer<QLabel> FLoadFailedNotice;
    bool FLate = false; // the load passed its bound, its window open, and goes on
    QPointer<QWidget> FLateNotice;
    std::function<void()> FLateReload;
    quint64 FScriptRuns = 0;
    TSaveDialog FSaveDialog;
    QTimer *FFocusTimer = nullptr;
};

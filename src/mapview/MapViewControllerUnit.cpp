#include "mapview/MapViewControllerUnit.h"

#include "foundation/JsEscape.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QList>
#include <utility>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

// ---------------------------------------------------------------------------
// Process-wide set-up
// ---------------------------------------------------------------------------

void InitMapViewRuntime()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TPageReach::RegisterTileScheme();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *sw : {"--disable-extensions", "--disable-multilingual-spellchecker"}) {
        if (!flags.contains(sw)) {
            if (!flags.isEmpty())
                flags += ' ';
            flags += sw;
        }
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (QCoreApplication::instance())
        StartMapViewRuntime();
}

void StartMapViewRuntime()
{
    static bool started = false;
    if (started || !QCoreApplication::instance())
        return;
    started = true;
    // The first profile starts the runtime, which sets its graphics switches in the
    // environment then.
    QWebEngineProfile::defaultProfile();
}

const QStringList &MapNativeFunctionNames()
{
    static const QStringList names = {
        // main window
        "mouseMove",
        "zoomEnd",
        "loadEnd",
        "changeVisible",
        "clearSelection",
        "selectTcdv",
        "keyPress",
        "drawLC",
        "bookmark",
        "moving",
        "miniMapSync",
        "layersDrawn",
        // emergency-vehicle panel of the main window (markers of the services)
        "dragEnd",
        "selectServiceID",
        // intersection monitor, movement editor, phase history, plan sheet
        "getLimitedNodeLink",
        "loadEndEx",
        // group membership editor
        "drawSA",
        "modified",
        "sync",
        // node and detector editors
        "gridBeginUpdate",
        "gridEndUpdate",
        "appendNode",
        "insertNode",
        "updateNode",
        "deleteNode",
        "selectNode",
        "saveToFile",
        // priority-link editor
        "saveToDB",
        "saveToDetailDB",
        "loadStream",
        // network map editor
        "gridBeginUpdateEx",
        "gridEndUpdateEx",
        "selectLayer",
        "saveToDBEx",
    };
    return names;
}

// ---------------------------------------------------------------------------
// Argument converters
// ---------------------------------------------------------------------------

static QVariant ArgAt(const QVariantList &args, int index)
{
    if (index < 0 || index >= args.size())
        return QVariant();
    return args.at(index);
}

int NativeArgInt(const QVariantList &args, int index, int defaultValue)
{
    const QVariant v = ArgAt(args, index);
    if (!v.isValid() || v.isNull())
        return defaultValue;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
            return defaultValue;
        return static_cast<int>(d);
    }
    default:
        break;
    }
    bool ok = false;
    const QString s = v.toString().trimmed();
    int n = s.toInt(&ok);
    if (ok)
        return n;
    const double d = s.toDouble(&ok);
    if (ok && std::isfinite(d) && d <= 2147483647.0 && d >= -2147483648.0)
        return static_cast<int>(d);
    return defaultValue;
}

double NativeArgDouble(const QVariantList &args, int index, double defaultValue)
{
    const QVariant v = ArgAt(args, index);
    if (!v.isValid() || v.isNull())
        return defaultValue;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : defaultValue;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : defaultValue;
}

QString NativeArgStr(const QVariantList &args, int index, const QString &defaultValue)
{
    const QVariant v = ArgAt(args, index);
    if (!v.isValid() || v.isNull())
        return defaultValue;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return JsNum(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.toString();
    }
}

bool NativeArgBool(const QVariantList &args, int index, bool defaultValue)
{
    const QVariant v = ArgAt(args, index);
    if (!v.isValid() || v.isNull())
        return defaultValue;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false") || s.isEmpty())
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d != 0.0 : defaultValue;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d != 0.0 : defaultValue;
}

QString NativeArgNumText(const QVariantList &args, int index)
{
    const QVariant v = ArgAt(args, index);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QString)
        return JsNumText(v.toString(), QString());
    return JsNum(NativeArgDouble(args, index));
}

bool SplitConsoleMessage(const QString &message, QString *key, QString *value)
{
    const qsizetype p = message.indexOf(QLatin1Char(':'));
    if (p < 0)
        return false;
    if (key)
        *key = message.left(p);
    if (value)
        *value = message.mid(p + 1);
    return true;
}

// ---------------------------------------------------------------------------
// app object and bridge
// ---------------------------------------------------------------------------

void TDcefExtension::CopyToClipboard(const QString &AText)
{
    QString text = AText;
    text.remove(QLatin1Char('-'));
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(text, QClipboard::Clipboard);
}

TMapPageBridge::TMapPageBridge(QObject *parent) : QObject(parent)
{ }

void TMapPageBridge::SetOwner(TMapViewController *owner)
{
    FOwner = owner;
}

void TMapPageBridge::invoke(const QString &name, const QVariantList &args)
{
    if (FOwner)
        FOwner->DispatchNative(name, args);
}

void TMapPageBridge::copyToClipboard(const QString &text)
{
    TDcefExtension::CopyToClipboard(text);
}

namespace {
// What a kept page shows while it waits.
const QUrl &EmptyPage()
{
    static const QUrl blank(QStringLiteral("about:blank"));
    return blank;
}
} // namespace

TMapWebPage::TMapWebPage(TMapViewController *owner, QObject *parent)
    : QWebEnginePage(parent), FOwner(owner), FGuard(new TPageRequestGuard(nullptr, {}, this)),
      FBridge(new TMapPageBridge(this))
{
    setUrlRequestInterceptor(FGuard);
    auto *channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("ovikBridge"), FBridge);
    setWebChannel(channel);
}

bool TMapWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!FOwner) // kept spare: emptied, and nothing else
        return url == EmptyPage() && QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    if (!FOwner->FReach.Allows(url)) {
        qCInfo(lcPageReach).noquote() << "navigation refused" << url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        if (isMainFrame)
            FOwner->FNavigationRefused = true;
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void TMapWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                           const QString &sourceID)
{
    if (FOwner)
        FOwner->OnConsole(static_cast<int>(level), message, lineNumber, sourceID);
}

// ---------------------------------------------------------------------------
// Controller
// ---------------------------------------------------------------------------

namespace {
// The browser view fills its panel (null: no panel).
void FillPanel(QWidget *panel, QWidget *view)
{
    if (!panel)
        return;
    QLayout *layout = panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
}

// Spare pages. The browser runtime keeps a little of every page it has made, never
// given back (about 2.5 KB a page in this one): a console that opens and closes map
// windows all day would grow by it without end. So a window's page is not freed with
// its window (its view is; the page is no child of it): it is emptied (about:blank,
// its scripts gone) and waits for the next window with a map, which shows it in a
// view of its own and loads its own page in it once it is empty. It reports to
// nobody and reaches nothing meanwhile. Requests and calls of the window's document
// may be under way when its window goes: they reach the page's own guard and
// bridge, which live as long as the page and only change hands (the browser runtime
// here ends the console when a live page's channel is taken away). A few pages are
// kept; the rest are freed as before, and all of them at the quit.
constexpr int kSparePages = 2;
// How long a kept page is given to show the empty page. The document of the window
// before may navigate as it goes (in its unload handlers, a navigation under way, a
// reload) and take the place of the empty page's load, or a load may never end: the
// page is asked again each step while it is idle anywhere else, and given up (freed;
// a window waiting for it makes a new page) after the last.
constexpr int kEmptyAskMs = 2000;
constexpr int kEmptyGiveUpMs = 10000;

} // namespace

// A kept page being emptied: done when it is idle on the empty page (the document it
// has committed, not the one it was asked for), which is looked at each time a load
// of it ends, at the moment it is taken and at each step of the bound.
// One load of the empty page is asked at a time. The browser runtime reports the
// loads of a page as one while they overlap: a second load of the empty page asked
// while the first one still runs may end after the page counted as empty, once the
// next window's own load has started, and the end of that load is then never
// reported (the window's map never shows; its load's bound fails it). So the page is
// asked again only once the load asked before has started (or a step has passed
// without it), and counts as empty only then.
class TPageEmptying : public QObject
{
public:
    explicit TPageEmptying(QWebEnginePage *page) : QObject(page), FPage(page)
    {
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &load) {
            if (load.status() == QWebEngineLoadingInfo::LoadStartedStatus && load.url() == EmptyPage())
                FAskPending = false;
        });
        connect(page, &QWebEnginePage::loadFinished, this, [this] { Check(); });
        FStep.setInterval(kEmptyAskMs);
        connect(&FStep, &QTimer::timeout, this, [this] {
            FAskPending = false; // not started within a step: asked again if need be
            Check();
        });
    }
    // The empty page asked for, the bound from now on. A page kept again while it is
    // still being emptied (its window took it meanwhile and went before it was empty)
    // holds nothing of that window: the load asked before stands.
    void Start()
    {
        const bool underWay = FStep.isActive() && !FSettled;
        FSettled = FGivenUp = false;
        FSince.start();
        FStep.start();
        if (!underWay)
            Ask();
    }
    bool Settled() const { return FSettled; }
    bool Emptied() const { return FSettled && !FGivenUp; }
    bool GivenUp() const { return FGivenUp; }
    // `then` is told once it has settled (emptied or given up), in place of whoever
    // was told before.
    void OnSettled(std::function<void()> then) { FThen = std::move(then); }
    // Emptied when idle on the empty page; asked again when idle anywhere else; given
    // up past the bound.
    void Check()
    {
        if (FSettled)
            return;
        if (!FPage->isLoading() && !FAskPending) {
            if (FPage->history()->currentItem().url() == EmptyPage()) {
                FPage->history()->clear();
                Settle(false);
                return;
            }
            Ask();
        }
        if (FSince.hasExpired(kEmptyGiveUpMs))
            Settle(true);
    }

private:
    void Ask()
    {
        FAskPending = true;
        FPage->load(EmptyPage());
    }
    void Settle(bool givenUp)
    {
        FSettled = true;
        FGivenUp = givenUp;
        FStep.stop();
        if (givenUp)
            qWarning("map page: a closed window's page did not become empty; it is given up");
        if (const std::function<void()> then = FThen)
            then();
    }

    QWebEnginePage *FPage;
    QTimer FStep;
    QElapsedTimer FSince;
    bool FSettled = false;
    bool FGivenUp = false;
    bool FAskPending = false; // a load of the empty page asked and not yet started
    std::function<void()> FThen;
};

namespace {
// The page's emptying, made when it is first kept.
TPageEmptying *EmptyingOf(QWebEnginePage *page)
{
    for (QObject *child : page->children())
        if (auto *emptying = dynamic_cast<TPageEmptying *>(child))
            return emptying;
    return new TPageEmptying(page);
}

struct TSparePage
{
    QPointer<TMapWebPage> Page;
    QPointer<TPageEmptying> Emptying;
    bool Emptied() const { return Emptying && Emptying->Emptied(); }
    bool Settled() const { return Emptying && Emptying->Settled(); }
};
struct TSparePages
{
    QList<TSparePage> Pages;
    // AfterClosedPagesEmptied's callers, told once no page is being emptied
    QList<std::pair<QPointer<QObject>, std::function<void()>>> Waiting;
    bool Ended = false; // the console is quitting
};
TSparePages &Spares()
{
    static TSparePages spares;
    return spares;
}

// Tells the waiting callers (each in its context's thread, after this turn) once
// no kept page is still being emptied.
void TellEmptied()
{
    TSparePages &s = Spares();
    if (s.Ended) {
        s.Waiting.clear();
        return;
    }
    if (ClosedPageBeingEmptied())
        return;
    for (auto &[context, then] : std::exchange(s.Waiting, {}))
        if (context)
            QMetaObject::invokeMethod(context.data(), std::move(then), Qt::QueuedConnection);
}

// Every setting a controller gives its page, back to the profile's.
void ResetPageSettings(QWebEnginePage *page)
{
    QWebEngineSettings *s = page->settings();
    for (QWebEngineSettings::WebAttribute a :
         {QWebEngineSettings::FocusOnNavigationEnabled, QWebEngineSettings::JavascriptCanOpenWindows,
          QWebEngineSettings::LocalContentCanAccessFileUrls, QWebEngineSettings::LocalContentCanAccessRemoteUrls,
          QWebEngineSettings::AllowRunningInsecureContent})
        s->resetAttribute(a);
}

// Keeps the page spare and empties it; false when it is to be freed (enough kept,
// the console quitting).
bool KeepSparePage(TMapWebPage *page)
{
    TSparePages &s = Spares();
    if (s.Ended || QCoreApplication::closingDown() || !qobject_cast<QApplication *>(QCoreApplication::instance())
        || !page || page->parent())
        return false;
    s.Pages.removeIf([](const TSparePage &p) { return !p.Page; });
    if (s.Pages.size() >= kSparePages)
        return false;
    // Freed at the quit, or with the application where it ends without its loop
    // (before the browser runtime lets its profile go).
    static bool quitHooked = false;
    if (!std::exchange(quitHooked, true)) {
        const auto freeAll = [] {
            TSparePages &spares = Spares();
            spares.Ended = true;
            for (const TSparePage &p : std::exchange(spares.Pages, {}))
                delete p.Page.data();
        };
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, freeAll);
        qAddPostRoutine(freeAll);
    }
    page->SetOwner(nullptr);
    page->Bridge()->SetOwner(nullptr);
    page->scripts().clear();
    page->Guard()->SetReach(nullptr); // it reaches nothing
    ResetPageSettings(page);
    // Nor does it open a window: the document of the window before may still run.
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    TSparePage spare;
    spare.Page = page;
    spare.Emptying = EmptyingOf(page);
    const QPointer<TMapWebPage> guard = page;
    spare.Emptying->OnSettled([guard] {
        TSparePages &spares = Spares();
        for (const TSparePage &p : std::as_const(spares.Pages))
            if (p.Page == guard && p.Emptying && p.Emptying->GivenUp()) {
                guard->deleteLater(); // not emptied: not for another window
                spares.Pages.removeIf([&guard](const TSparePage &q) { return q.Page == guard; });
                break;
            }
        TellEmptied();
    });
    s.Pages.append(spare);
    spare.Emptying->Start();
    return true;
}

// The name of the script that empties a kept page for the window that takes it.
QString ForgetWindowBeforeScript()
{
    return QStringLiteral("ovikForgetWindowBefore");
}

// A kept page's browsing context still holds what the window before left in it
// (its window name and the session storage of its documents' origin): the first
// document the next window loads in it empties both before its own scripts run.
void ForgetWindowBefore(QWebEnginePage *page)
{
    QWebEngineScript script;
    script.setName(ForgetWindowBeforeScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral(
        "window.name = ''; try { window.sessionStorage.clear(); } catch (e) { /* no storage: nothing kept */ }"));
    page->scripts().insert(script);
}

// A spare page, taken with its emptying: an emptied one, else one still being
// emptied, so that a window opened just after another closed takes that one's page
// rather than making one (the runtime keeps a little of every page made); null when
// none is kept.
TMapWebPage *TakeSparePage(QPointer<TPageEmptying> *emptying)
{
    TSparePages &s = Spares();
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < s.Pages.size(); ++i) {
        const TSparePage &p = s.Pages.at(i);
        if (!p.Page || !p.Emptying || p.Emptying->GivenUp())
            continue;
        if (p.Emptied() && !p.Page->isLoading()) {
            chosen = i;
            break;
        }
        if (chosen < 0)
            chosen = i;
    }
    if (chosen < 0)
        return nullptr;
    TSparePage taken = s.Pages.takeAt(chosen);
    taken.Emptying->OnSettled({});
    *emptying = taken.Emptying;
    TellEmptied(); // it is no longer a closed window's
    return taken.Page.data();
}
} // namespace

bool ClosedPageBeingEmptied()
{
    for (const TSparePage &p : std::as_const(Spares().Pages))
        if (p.Page && !p.Settled())
            return true;
    return false;
}

void AfterClosedPagesEmptied(QObject *context, std::function<void()> then)
{
    if (!context || Spares().Ended)
        return;
    Spares().Waiting.append({context, std::move(then)});
    TellEmptied();
}

namespace {
constexpr int kPageLoadBoundMs = 30000;
int gPageLoadBoundMs = kPageLoadBoundMs;
} // namespace

void SetPageLoadBoundForTest(int ms)
{
    gPageLoadBoundMs = ms < 0 ? kPageLoadBoundMs : ms;
}

TMapViewController::TMapViewController(QWidget *AOwner, QWidget *AContainerPanel, const QUrl &AMapURL,
                                       TMapViewInit AMapViewInit)
    : QObject(AOwner), FMapURL(AMapURL), FMapViewInit(std::move(AMapViewInit))
{
    Build(AOwner, AContainerPanel);
}

TMapViewController::TMapViewController(QWidget *AOwner, QWidget *AContainerPanel, const QString &AMapURL,
                                       TMapViewInit AMapViewInit)
    : TMapViewController(AOwner, AContainerPanel, QUrl(AMapURL), std::move(AMapViewInit))
{ }

void TMapViewController::Build(QWidget *AOwner, QWidget *AContainerPanel)
{
    Q_UNUSED(AOwner);
    FContainer = AContainerPanel;

    // The browser view fills the container (the tile scheme is known before the first one).
    TPageReach::RegisterTileScheme();
    // The page is no child of the view: it may outlive it (kept spare).
    FChromium = new QWebEngineView(AContainerPanel);
    QPointer<TPageEmptying> emptying;
    FPage = TakeSparePage(&emptying);
    if (FPage) {
        FForgetHistory = true;
        ForgetWindowBefore(FPage);
    } else {
        FPage = new TMapWebPage(this, nullptr);
    }
    FChromium->setContextMenuPolicy(Qt::PreventContextMenu); // the pages use their own menus
    FillPanel(AContainerPanel, FChromium);

    // The page reaches nothing but its own folder, the tile server and the layer service.
    SetReach(FMapURL);
    ShowPage();
    connect(FPage->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *d) { OnDownload(d); });
    // A page still being emptied is this window's once it is: until then the document
    // of the window before may still run, and reaches nobody.
    if (emptying && !emptying->Emptied()) {
        FAwaitEmptied = true;
        FEmptying = emptying;
        emptying->OnSettled([this] { PageSettled(); });
        emptying->Check(); // it may have become empty in the meantime
    } else {
        delete emptying.data();
        OwnPage();
    }

    // The window's own handlers may replace these.
    FNative.insert(QStringLiteral("loadEnd"), [this](const QVariantList &) { SetIsLoading(false); });
    FNative.insert(QStringLiteral("loadEndEx"), [this](const QVariantList &) { SetIsLoading(false); });

    connect(FChromium, &QWebEngineView::loadFinished, this, &TMapViewController::OnLoadEnd);

    // Loading panel: white, over the whole container, with a busy bar in its middle.
    FLoadingPanel = new QWidget(AContainerPanel);
    FLoadingPanel->setObjectName(QStringLiteral("FLoadingPanel"));
    FLoadingPanel->setAutoFillBackground(true);
    QPalette pal = FLoadingPanel->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    FLoadingPanel->setPalette(pal);
    auto *panelLayout = new QVBoxLayout(FLoadingPanel);
    panelLayout->setAlignment(Qt::AlignCenter);
    FLoadingImage = new QProgressBar(FLoadingPanel);
    FLoadingImage->setObjectName(QStringLiteral("FLoadingImage"));
    FLoadingImage->setRange(0, 0); // animated
    FLoadingImage->setTextVisible(false);
    FLoadingImage->setFixedSize(220, 19);
    panelLayout->addWidget(FLoadingImage, 0, Qt::AlignCenter);
    FLoadingPanel->hide();
    if (AContainerPanel)
        AContainerPanel->installEventFilter(this);
    PlaceLoadingPanel();
}

void TMapViewController::MoveTo(QWidget *AOwner, QWidget *AContainerPanel)
{
    if (FLoading && FLoadBound) // its bound from now on, in its window
        FLoadBound->start(gPageLoadBoundMs);
    if (FContainer)
        FContainer->removeEventFilter(this);
    setParent(AOwner);
    FContainer = AContainerPanel;
    if (FChromium) {
        FChromium->setParent(AContainerPanel);
        FillPanel(AContainerPanel, FChromium);
        FChromium->show();
    }
    if (FLoadingPanel) {
        const bool shown = !FLoadingPanel->isHidden();
        FLoadingPanel->setParent(AContainerPanel);
        FLoadingPanel->setVisible(shown);
        if (shown)
            FLoadingPanel->raise();
    }
    if (AContainerPanel)
        AContainerPanel->installEventFilter(this);
    if (FLate)
        ShowLateNotice(true);
    PlaceLoadingPanel();
}

TMapViewController::~TMapViewController()
{
    if (FCursorOverridden) {
        QApplication::restoreOverrideCursor();
        FCursorOverridden = false;
    }
    if (FContainer)
        FContainer->removeEventFilter(this);
    if (FChromium)
        disconnect(FChromium, nullptr, this, nullptr);
    if (FPage) {
        disconnect(FPage, nullptr, this, nullptr);
        disconnect(FPage->profile(), nullptr, this, nullptr);
    }
    delete FDevTools;
    delete FChromium; // its panel may have gone before, with it
    // The page is kept for the next window with a map, or freed.
    if (FPage && (FHadDevTools || !KeepSparePage(FPage)))
        delete FPage.data();
    delete FLoadingPanel;
    delete FLoadFailedNotice;
    delete FLateNotice;
}

QWebEnginePage *TMapViewController::Page() const
{
    return FChromium ? FChromium->page() : nullptr;
}

void TMapViewController::InstallBridgeScript()
{
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString channelJs;
    if (f.open(QIODevice::ReadOnly))
        channelJs = QString::fromUtf8(f.readAll());
    else
        qWarning("map bridge: qwebchannel.js not found");

    QStringList names = MapNativeFunctionNames();
    for (auto it = FNative.cbegin(); it != FNative.cend(); ++it)
        if (!names.contains(it.key()))
            names << it.key();
    QStringList quoted;
    for (const QString &n : names)
        quoted << JsStr(n);

    const QString shim = QStringLiteral(R"JS(
(function () {
  if (window.__ovikBridgeInstalled) { return; }
  window.__ovikBridgeInstalled = true;
  var names = [%1];
  var queue = [];
  var bridge = null;
  function clean(v) {
    if (v === undefined || typeof v === 'function') { return null; }
    return v;
  }
  function send(kind, name, args) {
    if (bridge) {
      if (kind === 'call') { bridge.invoke(name, args); } else { bridge.copyToClipboard(args[0]); }
    } else {
      queue.push([kind, name, args]);
    }
  }
  names.forEach(function (n) {
    window[n] = function () {
      var args = Array.prototype.slice.call(arguments).map(clean);
      send('call', n, args);
    };
  });
  window.app = {
    CopyToClipboard: function (text) { send('clip', '', [String(text)]); }
  };
  // A page kept for the next window keeps its channel, which sends each reply to
  // the page's document of the moment: a reply to a call of the document before may
  // come to this one. Each call's id carries a mark of this document; a reply
  // without it, or to a call this document no longer holds, is dropped.
  var mark = 'd' + Date.now().toString(36) + Math.random().toString(36).slice(2) + ':';
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 5); return; }
    var transport = qt.webChannelTransport;
    var marked = {
      send: function (text) {
        var m = JSON.parse(text);
        if (m.id !== undefined) { m.id = mark + m.id; text = JSON.stringify(m); }
        transport.send(text);
      }
    };
    var channel = new QWebChannel(marked, function (c) {
      bridge = c.objects.ovikBridge;
      var pending = queue; queue = [];
      pending.forEach(function (m) { send(m[0], m[1], m[2]); });
    });
    // From its first message on, marked before it is written out (not read back).
    channel.send = function (data) {
      if (typeof data === 'string') { marked.send(data); return; }
      if (data.id !== undefined) { data.id = mark + data.id; }
      transport.send(JSON.stringify(data));
    };
    transport.onmessage = function (message) {
      var data = typeof message.data === 'string' ? JSON.parse(message.data) : message.data;
      if (data.type === QWebChannelMessageTypes.response) {
        var id = typeof data.id === 'string' && data.id.indexOf(mark) === 0 ? Number(data.id.slice(mark.length)) : NaN;
        if (typeof channel.execCallbacks[id] !== 'function') { return; }
        data.id = id;
      }
      marked.onmessage({data: data});
    };
  }
  connect();
})();
)JS")
                             .arg(quoted.join(QLatin1Char(',')));

    QWebEngineScriptCollection &scripts = FPage->scripts();
    for (const QWebEngineScript &old : scripts.find(QStringLiteral("ovikBridge")))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(QStringLiteral("ovikBridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(channelJs + QLatin1Char('\n') + shim);
    scripts.insert(script);
}

void TMapViewController::SetIsLoading(bool loading)
{
    if (loading && FLate) {
        // still the late load: its notice stays, the window may still close
        FLoading = true;
        return;
    }
    if (!loading && FLate) {
        FLate = false; // the late page has arrived
        ShowLateNotice(false);
    }
    if (loading && (!FLoading || !FLoadBound || !FLoadBound->isActive())) {
        if (!FLoadBound) {
            FLoadBound = new QTimer(this);
            FLoadBound->setSingleShot(true);
            connect(FLoadBound, &QTimer::timeout, this, &TMapViewController::LoadNeverEnded);
        }
        FLoadBound->start(gPageLoadBoundMs);
    } else if (!loading && FLoadBound) {
        FLoadBound->stop();
    }
    if (loading && !FCursorOverridden) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorOverridden = true;
    } else if (!loading && FCursorOverridden) {
        QApplication::restoreOverrideCursor();
        FCursorOverridden = false;
    }
    SetShowLoadingPanel(loading);
    FLoading = loading;
}

void TMapViewController::LoadNeverEnded()
{
    if (!FLoading || FLate)
        return;
    // A page made ready before its window (in a holder never shown) waits for it.
    if (FChromium && !FChromium->window()->isVisible()) {
        FLoadBound->start(gPageLoadBoundMs);
        return;
    }
    // A page made ready in a holder that is never shown, within a window shown, is
    // no window's page yet: it fails, and is made again for the next window.
    for (QWidget *w = FChromium; w; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_DontShowOnScreen)) {
            qWarning("map page %s: its load did not end within %d ms", qPrintable(FLoadedUrl.toString()),
                     gPageLoadBoundMs);
            SetIsLoading(false);
            ShowLoadFailedNotice(true);
            emit pageLoadFailed();
            return;
        }
    // Late, not failed: the page goes on loading and is drawn when it arrives; the
    // window keeps what it loaded and may close (its page is then given up at once).
    qWarning("map page %s: its load did not end within %d ms: late, still loading", qPrintable(FLoadedUrl.toString()),
             gPageLoadBoundMs);
    if (FCursorOverridden) {
        QApplication::restoreOverrideCursor();
        FCursorOverridden = false;
    }
    SetShowLoadingPanel(false);
    FLate = true;
    ShowLateNotice(true);
    emit pageLate();
}

void TMapViewController::ShowLateNotice(bool show)
{
    if (!show) {
        if (FLateNotice)
            FLateNotice->hide();
        return;
    }
    if (!FContainer)
        return;
    if (!FLateNotice) {
        FLateNotice = new QWidget(FContainer);
        FLateNotice->setObjectName(QStringLiteral("FLateNotice"));
        FLateNotice->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(FLateNotice);
        row->setContentsMargins(6, 6, 6, 6);
        auto *text = new QLabel(FLateNotice);
        text->setObjectName(QStringLiteral("FLateText"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto *reload = new QPushButton(FLateNotice);
        reload->setObjectName(QStringLiteral("FLateReload"));
        connect(reload, &QPushButton::clicked, this, &TMapViewController::ReloadLate);
        row->addWidget(text, 1);
        row->addWidget(reload, 0);
    } else if (FLateNotice->parentWidget() != FContainer) {
        FLateNotice->setParent(FContainer);
    }
    const QString table = QStringLiteral("TMapViewController");
    if (auto *text = FLateNotice->findChild<QLabel *>(QStringLiteral("FLateText")))
        text->setText(siText(table, QStringLiteral("strLoadLate")));
    if (auto *reload = FLateNotice->findChild<QPushButton *>(QStringLiteral("FLateReload")))
        reload->setText(siText(table, QStringLiteral("strReloadMap")));
    PlaceLoadingPanel();
    FLateNotice->show();
    FLateNotice->raise();
}

void TMapViewController::ReloadLate()
{
    ShowLateNotice(false);
    if (FLateReload) {
        FLateReload();
        return;
    }
    Load(FLoadedUrl.isEmpty() ? FMapURL : FLoadedUrl);
}

void TMapViewController::ShowLoadFailedNotice(bool show)
{
    if (!show) {
        if (FLoadFailedNotice)
            FLoadFailedNotice->hide();
        return;
    }
    if (!FContainer)
        return;
    if (!FLoadFailedNotice) {
        FLoadFailedNotice = new QLabel(FContainer);
        FLoadFailedNotice->setObjectName(QStringLiteral("FLoadFailedNotice"));
        FLoadFailedNotice->setAlignment(Qt::AlignCenter);
        FLoadFailedNotice->setWordWrap(true);
        FLoadFailedNotice->setAutoFillBackground(true);
        FLoadFailedNotice->setMargin(6);
    } else if (FLoadFailedNotice->parentWidget() != FContainer) {
        FLoadFailedNotice->setParent(FContainer);
    }
    FLoadFailedNotice->setText(siText(QStringLiteral("TMapViewController"), QStringLiteral("strLoadNeverEnded")));
    PlaceLoadingPanel();
    FLoadFailedNotice->show();
    FLoadFailedNotice->raise();
}

bool TMapViewController::ShowLoadingPanelForTest() const
{
    return FLoadingPanel && !FLoadingPanel->isHidden();
}

void TMapViewController::SetShowLoadingPanel(bool show)
{
    if (!FLoadingPanel)
        return;
    if (show) {
        PlaceLoadingPanel();
        FLoadingPanel->show();
        FLoadingPanel->raise();
    } else {
        FLoadingPanel->hide();
    }
}

void TMapViewController::PlaceLoadingPanel()
{
    if (FLoadingPanel && FContainer)
        FLoadingPanel->setGeometry(FContainer->rect());
    if (FLoadFailedNotice && FContainer)
        FLoadFailedNotice->setGeometry(0, 0, FContainer->width(),
                                       FLoadFailedNotice->heightForWidth(FContainer->width()));
    if (FLateNotice && FContainer)
        FLateNotice->setGeometry(0, 0, FContainer->width(), FLateNotice->sizeHint().height());
}

bool TMapViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FContainer && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceLoadingPanel();
    return QObject::eventFilter(watched, event);
}

void TMapViewController::SetFocusUnderMouse(bool on)
{
    if (!on) {
        delete FFocusTimer;
        FFocusTimer = nullptr;
        return;
    }
    if (FFocusTimer)
        return;
    FFocusTimer = new QTimer(this);
    FFocusTimer->setInterval(250);
    connect(FFocusTimer, &QTimer::timeout, this, &TMapViewController::TakeFocusUnderMouse);
    FFocusTimer->start();
}

void TMapViewController::TakeFocusUnderMouse()
{
    if (!FChromium || !FChromium->isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    QWidget *window = FChromium->window();
    if (!window || !window->isActiveWindow())
        return;
    if (!FChromium->rect().contains(FChromium->mapFromGlobal(QCursor::pos())))
        return;
    QWidget *target = FChromium->focusProxy() ? FChromium->focusProxy() : FChromium.data();
    if (!target->hasFocus())
        target->setFocus(Qt::OtherFocusReason);
}

void TMapViewController::SetWebSecurity(bool enabled)
{
    FWebSecurityOff = !enabled;
    if (!FPage)
        return;
    QWebEngineSettings *s = FPage->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !enabled);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, !enabled);
}

void TMapViewController::ShowPage()
{
    FChromium->setPage(FPage);
    TTileSchemeHandler::InstallOn(FPage->profile());
    QWebEngineSettings *settings = FPage->settings();
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    connect(FPage, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { OnNewWindow(request); });
    connect(FPage, &QWebEnginePage::renderProcessTerminated, this, [this] { emit pageRendererEnded(); });
    InstallBridgeScript();
}

void TMapViewController::OwnPage()
{
    FPage->SetOwner(this);
    FPage->Bridge()->SetOwner(this);
    FPage->Guard()->SetReach(&FReach, [this](TPageReach &reach) {
        reach.SetTileUrl(DM ? DM->G_TILE_URL : QString());
        reach.SetLayerServicePort(LayerServicePort());
    });
    // Its pop-ups are this window's now (loaded in its view).
    FPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
}

void TMapViewController::PageSettled()
{
    if (!FAwaitEmptied || !FChromium || !FEmptying)
        return;
    FAwaitEmptied = false;
    const bool givenUp = FEmptying->GivenUp();
    delete FEmptying.data();
    if (givenUp) {
        // Never emptied: a new page in its place, the old one freed.
        TMapWebPage *old = FPage;
        disconnect(old, nullptr, this, nullptr);
        FPage = new TMapWebPage(this, nullptr);
        FForgetHistory = false;
        ShowPage();
        if (FWebSecurityOff)
            SetWebSecurity(false);
        delete old;
    }
    OwnPage();
    if (std::exchange(FLoadWhenEmptied, false))
        Load(FLoadedUrl);
}

void TMapViewController::Load(const QUrl &AUrl)
{
    ShowLoadFailedNotice(false);
    FLate = false;
    ShowLateNotice(false);
    if (FLoadBound)
        FLoadBound->stop(); // a load of its own bound
    SetIsLoading(true);
    if (!FChromium)
        return;
    if (FAwaitEmptied) { // loaded once the page is this window's
        FLoadedUrl = AUrl;
        FLoadWhenEmptied = true;
        return;
    }
    InstallBridgeScript(); // picks up names registered since the last load
    SetReach(AUrl);
    FNavigationRefused = false;
    FLoadedUrl = AUrl;
    FChromium->load(AUrl);
}

void TMapViewController::SetReach(const QUrl &page)
{
    FReach.SetPage(page);
    FReach.SetTileUrl(DM ? DM->G_TILE_URL : QString());
    FReach.SetLayerServicePort(LayerServicePort());
}

int TMapViewController::LayerServicePort() const
{
    return FLayerPort >= 0 ? FLayerPort : (DM ? DM->G_APP_CTRL_PORT : 0);
}

void TMapViewController::Load(const QString &AUrl)
{
    Load(QUrl(AUrl));
}

void TMapViewController::Reload()
{
    Load(FMapURL);
}

void TMapViewController::ExecuteJavaScript(const QString &AScript)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, AScript] { ExecuteJavaScript(AScript); }, Qt::QueuedConnection);
        return;
    }
    if (!FChromium)
        return;
    ++FScriptRuns;
    FChromium->page()->runJavaScript(AScript);
}

QVariant TMapViewController::EvaluateJavaScriptForTest(const QString &AScript, int timeoutMs)
{
    if (!FChromium)
        return QVariant();
    auto result = std::make_shared<QVariant>();
    auto finished = std::make_shared<bool>(false);
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    ++FScriptRuns;
    FChromium->page()->runJavaScript(AScript, [result, finished, guard](const QVariant &v) {
        *result = v;
        *finished = true;
        if (guard)
            guard->quit();
    });
    if (!*finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *result;
}

void TMapViewController::ShowDevTools()
{
    if (!FChromium)
        return;
    if (!FDevTools) {
        FHadDevTools = true;
        FDevTools = new QWebEngineView();
        FDevTools->setAttribute(Qt::WA_DeleteOnClose);
        FDevTools->setWindowTitle(QStringLiteral("DevTools"));
        FDevTools->resize(900, 600);
        FChromium->page()->setDevToolsPage(FDevTools->page());
    }
    FDevTools->show();
    FDevTools->raise();
}

void TMapViewController::RegisterNative(const QString &name, TNativeHandler handler)
{
    FNative.insert(name, std::move(handler));
}

void TMapViewController::RegisterConsole(const QString &key, TConsoleHandler handler)
{
    FConsole.insert(key, std::move(handler));
}

void TMapViewController::UnregisterNativeForTest(const QString &name)
{
    FNative.remove(name);
}

void TMapViewController::UnregisterConsoleForTest(const QString &key)
{
    FConsole.remove(key);
}

bool TMapViewController::DispatchNative(const QString &name, const QVariantList &args)
{
    if (name == QLatin1String("loadEnd") || name == QLatin1String("loadEndEx"))
        ShowLoadFailedNotice(false); // the page ended after all
    const auto it = FNative.constFind(name);
    const bool handled = it != FNative.constEnd() && it.value();
    emit nativeCall(name, args, handled);
    if (handled) {
        try {
            it.value()(args);
        } catch (const std::exception &e) {
            qWarning("map page call %s: %s", qPrintable(name), e.what());
        }
    }
    return handled;
}

bool TMapViewController::DispatchConsole(const QString &message)
{
    QString key, value;
    if (!SplitConsoleMessage(message, &key, &value))
        return false;
    const auto it = FConsole.constFind(key);
    if (it == FConsole.constEnd() || !it.value())
        return false;
    try {
        it.value()(value);
    } catch (const std::exception &e) {
        qWarning("map page message %s: %s", qPrintable(key), e.what());
    }
    return true;
}

void TMapViewController::OnConsole(int level, const QString &message, int lineNumber, const QString &sourceID)
{
    emit consoleMessage(level, message, lineNumber, sourceID);
    DispatchConsole(message);
}

void TMapViewController::OnLoadEnd(bool ok)
{
    // A page still being emptied shows the document of the window before.
    if (!FChromium || FAwaitEmptied)
        return;
    // A navigation out of the page's reach was refused: the page is still there.
    if (!ok && FNavigationRefused) {
        FNavigationRefused = false;
        return;
    }
    FNavigationRefused = false;
    // Only the page given at construction runs the initialisation procedure.
    const QUrl current = FChromium->page()->url();
    // A window has no document to go back to, whichever its loads and however they
    // overlap: not the one of a window before (a kept page), nor one of its own
    // (loaded again as the first still ran, a page may hold it twice).
    FChromium->page()->history()->clear();
    // A page kept from a window before: once it shows what this one loaded, its
    // documents start empty no more.
    if (FForgetHistory && current == FLoadedUrl) {
        FForgetHistory = false;
        QWebEngineScriptCollection &scripts = FChromium->page()->scripts();
        for (const QWebEngineScript &forget : scripts.find(ForgetWindowBeforeScript()))
            scripts.remove(forget);
    }
    if (current.toString(QUrl::FullyEncoded) != FMapURL.toString(QUrl::FullyEncoded))
        return;

    // The document the browser shows for a missing file is empty.
    QPointer<TMapViewController> self(this);
    auto reportFailure = [self]() {
        if (!self)
            return;
        const QString title = DM ? DM->G_APP_TITLE : QCoreApplication::applicationName();
        const QString caption = DM ? KIT_T(T_MapViewLoadFailCpation) : QStringLiteral("Map loading failed");
        const QString text = DM ? KIT_T(T_MapViewCheckUrlMsg) : QStringLiteral("Please check the map folder path.");
        QWidget *owner = self->FChromium ? self->FChromium->window() : nullptr;
        ShowMsgDlg(owner, title, text, caption, QString(), mkError);
        emit self->pageLoadFailed();
    };
    if (!ok) {
        QTimer::singleShot(0, this, reportFailure);
    } else {
        FChromium->page()->toHtml([self, reportFailure](const QString &html) {
            if (!self)
                return;
            const QString first = html.section(QLatin1Char('\n'), 0, 0);
            if (first == QLatin1String("<html><head></head><body></body></html>"))
                reportFailure();
        });
    }

    if (FMapViewInit) {
        try {
            FMapViewInit();
        } catch (const std::exception &e) {
            qWarning("map page initialisation: %s", e.what());
        }
    }
    emit pageInitialised();
}

void TMapViewController::OnNewWindow(QWebEngineNewWindowRequest &request)
{
    // No second window: the target is loaded into this view instead; nothing while
    // the page is still another window's document.
    const QUrl target = request.requestedUrl();
    if (FChromium && target.isValid() && !FAwaitEmptied)
        QTimer::singleShot(0, this, [this, target] {
            if (FChromium && !FAwaitEmptied)
                FChromium->load(target);
        });
}

void TMapViewController::OnDownload(QWebEngineDownloadRequest *download)
{
    if (!download || !FChromium || download->page() != FChromium->page())
        return;
    const QString proposed = QDir(QCoreApplication::applicationDirPath()).filePath(download->suggestedFileName());
    QString chosen;
    if (FSaveDialog)
        chosen = FSaveDialog(proposed);
    else
        chosen = QFileDialog::getSaveFileName(FChromium->window(), QString(), proposed);
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo fi(chosen);
    download->setDownloadDirectory(fi.absolutePath());
    download->setDownloadFileName(fi.fileName());
    download->accept();
}

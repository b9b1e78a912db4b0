/*
 * Builds the window frame for the route and history maps and drives its page. The constructor
 * makes the panel and the F12/F5 actions, puts the page's unsaved edits in the window's edit
 * session, and asks the shared host for a page. The first show loads that page. After each load
 * the page calls MapViewInit, which sends the initialize call, the bounds, the window's layer
 * scripts and then loadEnd. Page messages pass through FMapLink before PageMessageEx sees them,
 * and a timer moves the keyboard focus to the browser under the mouse.
 */
#include "windowkit/MapWindowFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QTimer>
#include <QKeySequence>
#include <QVBoxLayout>

#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/JsEscape.h"
#include "core/texts/KitTexts.h"

namespace {
// A single host serves every frame, and SetMapFrameHost replaces it. A frame built while the host
// has no MakePage gets no page, so each later use of FPage checks it for null.
TMapFrameHost &FrameHostRef()
{
    static TMapFrameHost host;
    return host;
}
} // namespace

namespace MapFrameScripts {

QString BoundsScript(const TMapBounds &b)
{
    // When the bounds are empty, the script is empty too, and MapViewInit sends no bounds.
    if (b.IsEmpty()) return QString();
    // The south-west corner comes first, then the north-east corner, each as [lat, lng].
    return QStringLiteral(" map.setMaxBounds([[") + JsNumText(b.FSouth.str()) + QStringLiteral(", ")
         + JsNumText(b.FWest.str()) + QStringLiteral("], [") + JsNumText(b.FNorth.str()) + QStringLiteral(", ")
         + JsNumText(b.FEast.str()) + QStringLiteral("]]);");
}

QString InitializeCall(const QString &lat, const QString &lng, const QString &zoom, const QString &tileUrl,
                       const QString &mapName)
{
    // The call is left without its closing parenthesis, so MapViewInit must close it.
    return QStringLiteral("initialize(%1, %2, %3, %4, %5")
        .arg(JsNumText(lat), JsNumText(lng), JsNumText(zoom), JsStr(tileUrl), JsStr(mapName));
}

} // namespace MapFrameScripts

void SetMapFrameHost(const TMapFrameHost &host) { FrameHostRef() = host; }
const TMapFrameHost &MapFrameHost() { return FrameHostRef(); }

TMapWindowFrame::TMapWindowFrame(QWidget *owner, const QString &pageUrl, TInitStyle style)
    : QWidget(owner, Qt::Window), FPageUrl(pageUrl), FStyle(style)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pnlMapView = new QWidget(this);
    pnlMapView->setObjectName(QStringLiteral("pnlMapView"));
    lay->addWidget(pnlMapView, 1);
    const bool admin = DM && DM->G_ADMIN_MODE;
    actShowDevTool = new QAction(QStringLiteral("Show DevTools"), this);
    actShowDevTool->setObjectName(QStringLiteral("actShowDevTool"));
    actShowDevTool->setShortcut(QKeySequence(Qt::Key_F12));
    actShowDevTool->setEnabled(admin);
    actWebViewRefresh = new QAction(QStringLiteral("Refresh"), this);
    actWebViewRefresh->setObjectName(QStringLiteral("actWebViewRefresh"));
    actWebViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actWebViewRefresh->setEnabled(admin);
    addAction(actShowDevTool);
    addAction(actWebViewRefresh);
    connect(actShowDevTool, &QAction::triggered, this, [this] {
        if (FPage && actShowDevTool->isEnabled()) FPage->ShowDevTools();
    });
    connect(actWebViewRefresh, &QAction::triggered, this, [this] {
        // If the operator declines to drop the page's edits, the old page stays as it is and is
        // not loaded again.
        if (!FPage || !actWebViewRefresh->isEnabled() || !FCore->ConfirmDiscard()) return;
        FMapLink.Restart(); // a new load: the edits are gone with the old page
        FPage->Load(FPageUrl);
    });
    if (DM) SetCentre(DM->G_MAP_INIT_LAT, DM->G_MAP_INIT_LNG, DM->G_MAP_INIT_ZOOM);
    FCore = new TWindowCore(this);
    // While FMapLink reports "pageDirty", closing the window asks first.
    FCore->Session().Add(PageEditsMember(&FMapLink));
    FCore->GuardClose();
    if (FrameHostRef().MakePage) FPage = FrameHostRef().MakePage(this, pnlMapView, FPageUrl);
    // The callback captures this. The page is held through a shared pointer and may outlive the
    // frame, so the destructor clears the callback.
    if (FPage) FPage->SetMapViewInit([this] { MapViewInit(); });
    // A 250 ms interval runs the focus check about four times a second.
    TimerFocus = new QTimer(this);
    TimerFocus->setInterval(250);
    connect(TimerFocus, &QTimer::timeout, this, [this] { TakeFocusUnderMouse(QCursor::pos()); });
    TimerFocus->start();
}

TMapWindowFrame::~TMapWindowFrame()
{
    if (FPage) FPage->SetMapViewInit({});
}

void TMapWindowFrame::SetCentre(const QString &lat, const QString &lng, const QString &zoom)
{
    FLat = lat;
    FLng = lng;
    FZoom = zoom;
}

bool TMapWindowFrame::IsLoading() const
{
    return FPage && FPage->IsLoading();
}

bool TMapWindowFrame::BrowserMessageReceived(const QString &name, const QVariantList &args)
{
    // Every hand-shake step, whether a layer request, a load step or "pageDirty", is taken here
    // and never reaches PageMessageEx.
    if (FMapLink.Handle(name, args, FPage.get(), this, TMapPageHost{}) != TMapPageLink::psNotMine) return true;
    return PageMessageEx(name, args);
}

void TMapWindowFrame::PageLoadFailed()
{
    TMapPageLink::Failed(FPage.get());
}

void TMapWindowFrame::MapViewInit()
{
    if (!FPage || !FPage->BrowserExists()) return;
    const QString call = MapFrameScripts::InitializeCall(FLat, FLng, FZoom, DM ? DM->G_TILE_URL : QString(),
                                                         DM ? DM->G_MAP_NAME : QString());
    const QString bounds = DM ? MapFrameScripts::BoundsScript(DM->G_MAP_BOUNDS) : QString();
    // In both styles loadEnd comes last, so the page ends its loading only after the bounds and
    // the window's layer scripts have run.
    if (FStyle == isSeparate) {
        FPage->ExecuteJavaScript(call + QStringLiteral(")"));
        if (!bounds.isEmpty()) FPage->ExecuteJavaScript(bounds);
        for (const QString &s : LayerScripts()) FPage->ExecuteJavaScript(s);
        FPage->ExecuteJavaScript(QStringLiteral(" window.loadEnd();"));
        return;
    }
    QString s = QStringLiteral(" ") + call + QStringLiteral("); ");
    if (!bounds.isEmpty()) s += bounds + QStringLiteral(" ");
    for (const QString &l : LayerScripts()) s += l;
    s += QStringLiteral(" window.loadEnd(); ");
    FPage->ExecuteJavaScript(s);
}

bool TMapWindowFrame::IsMouseOver(const QWidget *w, const QPoint &globalPos)
{
    if (!w) return false;
    const QPoint tl = w->mapToGlobal(QPoint(0, 0));
    const QPoint br = w->mapToGlobal(QPoint(w->width(), w->height()));
    // The edges are half-open. For a widget 100 pixels wide with its left edge at screen x 10, x
    // 10 counts as over and x 110 does not.
    return globalPos.x() >= tl.x() && globalPos.y() >= tl.y() && globalPos.x() < br.x() && globalPos.y() < br.y();
}

void TMapWindowFrame::TakeFocusUnderMouse(const QPoint &globalPos)
{
    QWidget *view = FPage ? FPage->View() : nullptr;
    // A browser on a page the window does not show (a map tab behind another) is left alone.
    if (!view || !view->isVisible() || !isActiveWindow() || view->hasFocus()) return;
    // A view that already has the focus returned early above, so the focus is set once rather than
    // on every tick.
    if (IsMouseOver(view, globalPos)) view->setFocus(Qt::OtherFocusReason);
}

void TMapWindowFrame::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show loads the page, so showing the window again later does not reload it.
    if (FShown) return;
    FShown = true;
    if (FPage) FPage->Load(FPageUrl);
}

void ShowNetworkSaved(QWidget *owner, const QString &layerFailure)
{
    // Without the data module there is no title or text, and nothing is shown.
    if (!DM)
        return;
    // An empty failure means every layer file was written, which gives the plain information box.
    // Otherwise the failure text goes into a warning.
    if (layerFailure.isEmpty()) {
        ShowMsgDlg(owner, DM->G_APP_TITLE, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
        return;
    }
    ShowMsgDlg(owner, DM->G_APP_TITLE,
               siText(QStringLiteral("TDM"), QStringLiteral("strLayerFileNotWritten")).arg(layerFailure),
               KIT_T(T_SaveSuccessCaption), QString(), mkWarning);
}

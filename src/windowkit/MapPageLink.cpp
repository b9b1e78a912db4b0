/*
 * Reads the messages a map page sends (layer loads ended, page edited) to decide when the page
 * stops showing that it is loading, and wires a map view controller's messages, console, late
 * reload, late page and failure to a window. MakeLinkedMapPage builds a new controller for a
 * window. AdoptLinkedMapPage moves an existing one to another window and links it again there.
 */
#include "windowkit/MapPageLink.h"

#include <QPointer>
#include <QWidget>

#include "core/progress/WindowWait.h"
#include "core/windows/MainContracts.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/WindowMapPage.h"

// The names Handle answers besides pageDirty; LinkPage registers a native route for each of them.
const QStringList &TMapPageLink::Messages()
{
    static const QStringList names{QStringLiteral("getLimitedNodeLink"), QStringLiteral("loadEndEx"),
                                   QStringLiteral("loadEnd")};
    return names;
}

const QString &TMapPageLink::PageDirtyMessage()
{
    static const QString name = QStringLiteral("pageDirty");
    return name;
}

TEditMember PageEditsMember(const TMapPageLink *link)
{
    TEditMember m;
    m.Name = QStringLiteral("page");
    // The lambda holds the raw pointer, and a null link counts as not dirty.
    m.Dirty = [link] { return link && link->PageDirty(); };
    return m;
}

TMapPageLink::TStep TMapPageLink::Handle(const QString &name, const QVariantList &args, IMapBridge *page,
                                         QWidget *window, const TMapPageHost &host)
{
    if (name == PageDirtyMessage()) {
        FPageDirty = true;
        return psPageEdited;
    }
    if (name == QLatin1String("getLimitedNodeLink")) {
        // Without StartLayerThreads nothing starts, yet the step still reports psLayersAsked.
        if (host.StartLayerThreads)
            host.StartLayerThreads(args.value(0).toString(), window);
        return psLayersAsked;
    }
    if (name == QLatin1String("loadEndEx")) {
        FLastLayer = args.value(0).toString();
        // Under lrAfterNamedLayers, loading ends only once every layer in FLayers has ended. With
        // FLayers {a, b}, loadEndEx a keeps the page loading, and a later b turns it off.
        if (FRule == lrAfterNamedLayers) {
            LayerEnded(FLastLayer, page);
            return psLoadStep;
        }
        // Any name other than "link" counts as the node layer.
        if (FLastLayer == QLatin1String("link"))
            FLink = true;
        else
            FNode = true;
        // lrFollowsLayers sets loading from both flags in either direction; other rules only
        // switch it off once both have arrived.
        if (page && FRule == lrFollowsLayers)
            page->SetIsLoading(!LayersArrived());
        else if (page && LayersArrived())
            page->SetIsLoading(false);
        return psLoadStep;
    }
    if (name == QLatin1String("loadEnd")) {
        FLastLayer.clear();
        // A plain loadEnd ends loading at once, except under the named-layers rule, where only the
        // listed layers end it.
        if (page && FRule != lrAfterNamedLayers)
            page->SetIsLoading(false);
        return psLoadStep;
    }
    return psNotMine;
}

bool TMapPageLink::LayersArrived() const
{
    // Outside the named-layers rule, both the link and the node layer must have ended.
    if (FRule != lrAfterNamedLayers)
        return FLink && FNode;
    for (const QString &layer : FLayers)
        if (!FEnded.contains(layer))
            return false;
    return true;
}

void TMapPageLink::LayerEnded(const QString &layer, IMapBridge *page)
{
    // Layers not in FLayers and repeated ends are not recorded, so FEnded never holds a layer
    // twice.
    if (FLayers.contains(layer) && !FEnded.contains(layer))
        FEnded << layer;
    if (page && LayersArrived())
        page->SetIsLoading(false);
}

void TMapPageLink::Failed(IMapBridge *page)
{
    if (page)
        page->SetIsLoading(false);
}

namespace {
// The window's messages, console and failure on the page of `c`; the routes of the
// window before (a page handed over) are replaced.
void LinkPage(TMapViewController *c, QWidget *window, const TLinkedPageOptions &options)
{
    // Every route checks this guard, so a message arriving after the window is deleted does
    // nothing.
    QPointer<QWidget> guard(window);
    // Web security is only ever switched off here, never back on.
    if (!options.WebSecurity)
        c->SetWebSecurity(false);
    c->SetFocusUnderMouse(options.FocusUnderMouse);
    const auto onMessage = options.OnMessage;
    for (const QString &name : TMapPageLink::Messages() + options.ExtraMessages)
        c->RegisterNative(name, [guard, onMessage, name](const QVariantList &args) {
            if (!guard || !onMessage || TWindowWait::Closing(guard))
                return;
            // A window closed while its answer to the page waits (a read) stays until
            // the answer has returned, and its page hears nothing more from it.
            const TWindowWait hold(guard);
            onMessage(name, args);
        });
    if (options.OnConsole) {
        const auto onConsole = options.OnConsole;
        // With the window as context, the connection goes away along with the window.
        QObject::connect(c, &TMapViewController::consoleMessage, window,
                         [onConsole](int, const QString &message, int, const QString &) { onConsole(message); });
    }
    if (options.OnLateReload) {
        const auto reload = options.OnLateReload;
        c->SetLateReload([guard, reload] {
            if (guard)
                reload();
        });
    } else {
        // Cleared so that an adopted page never calls the reload of the window it left.
        c->SetLateReload({});
    }
    if (options.OnLate) {
        const auto onLate = options.OnLate;
        QObject::connect(c, &TMapViewController::pageLate, window, [guard, onLate] {
            if (guard)
                onLate();
        });
    }
    if (options.OnFailed) {
        const auto onFailed = options.OnFailed;
        OnMapPageFailure(c, window, [guard, onFailed] {
            if (guard)
                onFailed();
        });
    }
}
} // namespace

std::shared_ptr<IMapBridge> MakeLinkedMapPage(QWidget *window, QWidget *panel, const QString &url,
                                              const TLinkedPageOptions &options)
{
    auto *c = new TMapViewController(window, panel, url, {});
    LinkPage(c, window, options);
    return std::make_shared<TMapViewBridge>(c);
}

bool AdoptLinkedMapPage(IMapBridge *page, QWidget *window, QWidget *panel, const TLinkedPageOptions &options)
{
    // A page not made by MakeLinkedMapPage, or one without a controller, is left where it is and
    // reports false.
    auto *bridge = dynamic_cast<TMapViewBridge *>(page);
    TMapViewController *c = bridge ? bridge->Controller() : nullptr;
    if (!c)
        return false;
    c->MoveTo(window, panel);
    LinkPage(c, window, options);
    return true;
}

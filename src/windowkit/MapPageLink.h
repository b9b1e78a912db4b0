#pragma once
// The page in a map window's panel and the hand-shake every map page keeps with
// its window. The page asks for the node and link layers of the area it shows
// ("getLimitedNodeLink" with the area), reports each of the two layers drawn
// ("loadEndEx" with "link" or "node") and its own end ("loadEnd"); a page that
// draws more layers of its own names the layers it ends after instead. A page that
// fails to load, or whose renderer ends, stops loading too, so that a window is
// never left loading. A window keeps a TMapPageLink beside its page and hands it
// the page's messages; MakeLinkedMapPage makes the program's page with those
// messages routed to the window.
//
// A page on which the operator edits (arrows dragged, a route drawn) says so with
// "pageDirty"; the link keeps that until the window saves or redraws the page, and
// PageEditsMember puts it in the window's edit session, so that closing asks first.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/frames/EditSession.h"

class IMapBridge;

// What a map window takes of the program for its page: the page made in a panel
// of the window (the map view controller in the program, a recording page in
// tests) and the layer threads that answer the page's request for an area.
// A window's own host adds what else it needs.
struct TMapPageHost
{
    std::function<std::shared_ptr<IMapBridge>(QWidget *window, QWidget *panel)> MakePage;
    std::function<void(const QString &area, QWidget *window)> StartLayerThreads;
};

// The host of a window whose page address is its own (the route and history map
// frame, the point editors): the page made in a panel for that address.
struct TMapFrameHost
{
    std::function<std::shared_ptr<IMapBridge>(QWidget *window, QWidget *panel, const QString &url)> MakePage;
};

class TMapPageLink
{
public:
    // What a page message was to the hand-shake.
    enum TStep {
        psNotMine, // not a hand-shake message: the window's own
        psLayersAsked, // the layers of an area were asked of the host
        psLoadStep, // a layer or the page itself has ended loading
        psPageEdited, // the operator edited on the page ("pageDirty")
    };

    // What a layer's report does to the loading state.
    enum TLayerRule {
        lrFollowsLayers, // loading := not both layers arrived (a layer alone after
                         // the page's end makes it load again)
        lrEndsWithLayers, // the loading ends once both have arrived, and a layer never
                          // starts it again (the intersection monitor)
        lrAfterNamedLayers // the page's loading ends once each named layer has ended;
                           // the page's own "loadEnd" leaves it as it is, and a word
                           // that names no layer counts for none (the network editor)
    };

    explicit TMapPageLink(TLayerRule rule = lrFollowsLayers) : FRule(rule) { }
    // A page that ends after each of `layers` ("node", "link", "tfdt", ...).
    explicit TMapPageLink(const QStringList &layers) : FRule(lrAfterNamedLayers), FLayers(layers) { }

    // The names of the hand-shake's messages, for the page factory to route.
    static const QStringList &Messages();
    // The page's word that it holds the operator's unsaved edits; a window whose page
    // lets the operator edit routes it among its ExtraMessages.
    static const QString &PageDirtyMessage();

    // A new load of the page: neither layer has arrived.
    void Restart()
    {
        FPageDirty = false;
        FLink = FNode = false;
        FEnded.clear();
        FLastLayer.clear();
    }
    // A page message. The loading of `page` (may be null) ends with "loadEnd";
    // a layer's report sets it by the layer rule.
    TStep Handle(const QString &name, const QVariantList &args, IMapBridge *page, QWidget *window,
                 const TMapPageHost &host);
    // The page failed to load or its renderer ended: the loading ends.
    static void Failed(IMapBridge *page);
    // A named layer ended without its message (its loader failed): it counts as
    // ended, and the loading of `page` ends when it was the last.
    void LayerEnded(const QString &layer, IMapBridge *page);

    bool LayersArrived() const;
    // The layer the last load step reported; empty after the page's own end.
    const QString &LastLayer() const { return FLastLayer; }
    bool LayerArrived(const QString &layer) const { return FEnded.contains(layer); }

    // The page holds edits of the operator that are not saved.
    bool PageDirty() const { return FPageDirty; }
    // The window saved what the page showed, or drew the page again from the database.
    void PageSaved() { FPageDirty = false; }

private:
    TLayerRule FRule;
    bool FLink = false;
    bool FNode = false;
    QStringList FLayers; // the named layers of lrAfterNamedLayers
    QStringList FEnded; // those of them that have ended
    QString FLastLayer;
    bool FPageDirty = false;
};

// The page as a member of a window's edit session: dirty while `link` says the page
// holds unsaved edits (it writes nothing: the page's own save does).
TEditMember PageEditsMember(const TMapPageLink *link);

// The program's map page in `panel` of `window`, loading `url` when asked: the
// hand-shake's messages and the window's own (ExtraMessages) go to OnMessage, a
// failed load to OnFailed and the page's console to OnConsole (each when given);
// none runs once the window is gone. WebSecurity off lets the page reach the map
// server's tiles and the layer service from a local file (nothing beyond them and the
// page's own folder); FocusUnderMouse gives the browser the keyboard
// focus while the mouse rests over it.
struct TLinkedPageOptions
{
    QStringList ExtraMessages;
    bool WebSecurity = false;
    bool FocusUnderMouse = false;
    std::function<void(const QString &name, const QVariantList &args)> OnMessage;
    std::function<void()> OnFailed;
    std::function<void(const QString &message)> OnConsole;
    // The reload that the notice of a late page offers (the window's own reload of
    // its map); without one the page is loaded again.
    std::function<void()> OnLateReload;
    // The page passed its bound, its window open: it goes on loading (the window
    // goes on with what needs no map).
    std::function<void()> OnLate;
};
std::shared_ptr<IMapBridge> MakeLinkedMapPage(QWidget *window, QWidget *panel, const QString &url,
                                              const TLinkedPageOptions &options);
// A page made by MakeLinkedMapPage for another window (one made ready before its
// window opened) moved into `panel` of `window`, its messages, console and failure
// routed to `window` as MakeLinkedMapPage would; the page is not loaded again.
// False when `page` is not the program's page.
bool AdoptLinkedMapPage(IMapBridge *page, QWidget *window, QWidget *panel, const TLinkedPageOptions &options);

// The options that hand the page's calls to PageMessage(name, args) of a window of
// class TWindow, a failed load to its PageLoadFailed() and a late one to its
// PageLate() when it has them; none runs once the window is gone.
template <class TWindow> TLinkedPageOptions WindowPageOptions(QWidget *window)
{
    QPointer<TWindow> w = qobject_cast<TWindow *>(window);
    TLinkedPageOptions o;
    o.OnMessage = [w](const QString &name, const QVariantList &args) {
        if (w)
            w->PageMessage(name, args);
    };
    if constexpr (requires(TWindow * t) { t->PageLoadFailed(); })
        o.OnFailed = [w] {
            if (w)
                w->PageLoadFailed();
        };
    if constexpr (requires(TWindow * t) { t->PageLate(); })
        o.OnLate = [w] {
            if (w)
                w->PageLate();
        };
    return o;
}

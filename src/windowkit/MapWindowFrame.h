#pragma once
// The frame of the map windows of the route and history maps (priority route
// editor, emergency run history, device location history, OBE trajectory
// history): the page in `pnlMapView`, the two administrator actions (F12 developer
// tools, F5 reload), the browser taking the keyboard focus while the mouse rests
// over it, the map page hand-shake ending the loading state, and the initialisation
// script run once the page has loaded, and the close guard over the edits the
// operator made on the page ("pageDirty"). A window derives from it, gives its page
// and centre, adds its own layer scripts and page messages, and tells the frame
// when what the page shows is saved or loaded again (PageSaved).
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

#include "foundation/TypeUnit.h"
#include "core/frames/WindowCore.h"
#include "windowkit/MapPageLink.h"

class IMapBridge;
class QAction;
class QTimer;

// Page scripts shared by the route and history map windows.
namespace MapFrameScripts {
// " map.setMaxBounds([[S, W], [N, E]]);" with each bound as a number; empty when the
// bounds are empty (the page then keeps its own, and still ends its loading).
QString BoundsScript(const TMapBounds &bounds);
// initialize(lat, lng, zoom, "tile", "name") with numbers and texts escaped.
QString InitializeCall(const QString &lat, const QString &lng, const QString &zoom, const QString &tileUrl,
                       const QString &mapName);
} // namespace MapFrameScripts

// The box of a committed save of the network editors: "saved", or, when a layer
// file could not be put in place after the commit, "saved" with that failure
// named (a warning; the rows stay saved).
void ShowNetworkSaved(QWidget *owner, const QString &layerFailure);

// What the frame takes of the program: TMapFrameHost (windowkit/MapPageLink.h).
void SetMapFrameHost(const TMapFrameHost &host);
const TMapFrameHost &MapFrameHost();

class TMapWindowFrame : public QWidget
{
    Q_OBJECT
public:
    // How the initialisation sends its scripts: each on its own (route editor,
    // trajectory window) or as one combined script (the emergency windows).
    enum TInitStyle { isSeparate, isCombined };

    TMapWindowFrame(QWidget *owner, const QString &pageUrl, TInitStyle style);
    ~TMapWindowFrame() override;

    IMapBridge *Page() const { return FPage.get(); }
    QWidget *pnlMapView = nullptr;
    QAction *actShowDevTool = nullptr;
    QAction *actWebViewRefresh = nullptr;

    // The centre and zoom given to the page (texts as the data module keeps them).
    void SetCentre(const QString &lat, const QString &lng, const QString &zoom);
    bool IsLoading() const;

    // A page message: the map page hand-shake's end the loading state; the window's
    // own names go to PageMessageEx. True when handled.
    bool BrowserMessageReceived(const QString &name, const QVariantList &args);
    // The page failed to load or its renderer ended: the loading ends.
    void PageLoadFailed();
    // The initialisation procedure (run by the page after each load).
    void MapViewInit();
    // IsMouseOverBrowser of a widget at a screen position: left and top edges in,
    // right and bottom edges out.
    static bool IsMouseOver(const QWidget *w, const QPoint &globalPos);
    // The idle rule: while the window is active and the mouse rests over the
    // browser, the browser takes the keyboard focus (the wheel then zooms at once).
    // Runs about four times a second with the cursor's position.
    void TakeFocusUnderMouse(const QPoint &globalPos);
    QTimer *TimerFocus = nullptr; // the idle check

protected:
    virtual bool PageMessageEx(const QString &, const QVariantList &) { return false; }
    // The page's edits were saved, or the page shows stored data again.
    void PageSaved() { FMapLink.PageSaved(); }
    // The window's language wiring and edit session (the page's unsaved edits),
    // through which closing and a reload ask.
    TWindowCore *Core() const { return FCore; }
    // The question before the page's edits are dropped: true without edits or on Yes.
    bool ConfirmDiscard() { return FCore->ConfirmDiscard(); }
    // The window's own layer scripts, run between the bounds and loadEnd.
    virtual QStringList LayerScripts() { return {}; }
    void showEvent(QShowEvent *e) override;

private:
    std::shared_ptr<IMapBridge> FPage;
    TMapPageLink FMapLink;
    TWindowCore *FCore = nullptr;
    QString FPageUrl;
    TInitStyle FStyle;
    QString FLat, FLng, FZoom;
    bool FShown = false;
};

/*
 * Implements the two IMapBridge variants. TMapViewBridge forwards each call to a map view
 * controller held by QPointer, so once the controller is destroyed the calls do nothing and the
 * queries return fallback values. TRecordingMapBridge runs no browser: it counts and stores
 * scripts and loads, and imitates the page's loading state.
 */
#include "mapview/MapBridgeUnit.h"

#include <QWebEngineView>

#include "mapview/MapViewControllerUnit.h"

// ---------------------------------------------------------------------------
// TMapViewBridge
// ---------------------------------------------------------------------------

TMapViewBridge::TMapViewBridge(TMapViewController *controller) : FController(controller) {}

TMapViewController *TMapViewBridge::Controller() const { return FController.data(); }

void TMapViewBridge::ExecuteJavaScript(const QString &script)
{
    if (FController)
        FController->ExecuteJavaScript(script);
}

bool TMapViewBridge::BrowserExists() const { return FController && FController->MapView(); }

// With no controller the bridge reports that the page is still loading (true), never that it has
// loaded.
bool TMapViewBridge::IsLoading() const { return FController ? FController->IsLoading() : true; }

void TMapViewBridge::SetIsLoading(bool loading)
{
    if (FController)
        FController->SetIsLoading(loading);
}

void TMapViewBridge::SetShowLoadingPanel(bool show)
{
    if (FController)
        FController->SetShowLoadingPanel(show);
}

void TMapViewBridge::Load(const QString &url)
{
    if (FController)
        FController->Load(url);
}

void TMapViewBridge::Reload()
{
    if (FController)
        FController->Reload();
}

void TMapViewBridge::ShowDevTools()
{
    if (FController)
        FController->ShowDevTools();
}

void TMapViewBridge::SetMapViewInit(std::function<void()> init)
{
    if (FController)
        FController->SetMapViewInit(std::move(init));
}

QWidget *TMapViewBridge::View() const { return FController ? FController->MapView() : nullptr; }

// ---------------------------------------------------------------------------
// TRecordingMapBridge
// ---------------------------------------------------------------------------

void TRecordingMapBridge::ExecuteJavaScript(const QString &script)
{
    // A bridge marked as having no browser drops the script entirely; it is neither counted nor
    // recorded.
    if (!FBrowserExists)
        return;
    ++FRuns;
    // Counts QString characters (UTF-16 units), not encoded bytes.
    FBytes += script.size();
    if (FRecording)
        FScripts << script;
    // The page's initialisation script ends by calling the native loadEnd.
    if (FAutoLoadEnd && FLoading && script.contains(QStringLiteral("window.loadEnd(")))
        FLoading = false;
}

void TRecordingMapBridge::Load(const QString &url)
{
    FLoads << url;
    // Every load enters the loading state, even one that is not the map page; with AutoLoadEnd on,
    // only a later script containing window.loadEnd( ends it.
    FLoading = true;
    // The initialisation procedure runs only for the map page itself.
    if (FInit && (FMapUrl.isEmpty() || url == FMapUrl))
        FInit();
}

// An empty FMapUrl matches any URL in Load, so a reload without a configured URL still runs the
// init procedure.
void TRecordingMapBridge::Reload() { Load(FMapUrl); }

QStringList TRecordingMapBridge::ScriptsContainingForTest(const QString &text) const
{
    QStringList out;
    for (const QString &s : FScripts)
        if (s.contains(text))
            out << s;
    return out;
}

int TRecordingMapBridge::CountContainingForTest(const QString &text) const
{
    int n = 0;
    for (const QString &s : FScripts)
        if (s.contains(text))
            ++n;
    return n;
}

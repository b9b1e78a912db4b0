/*
 * Wires a map controller's load-failure and renderer-end signals to one callback, and starts the
 * node and link reader threads for a page's area.
 */
#include "mapview/WindowMapPage.h"

#include "core/db/untDM.h"
#include "mapview/LinkThreadUnit.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/NodeThreadUnit.h"

void OnMapPageFailure(TMapViewController *controller, QObject *context, std::function<void()> failed)
{
    QObject::connect(controller, &TMapViewController::pageLoadFailed, context, failed);
    QObject::connect(controller, &TMapViewController::pageRendererEnded, context, failed);
}

void StartNodeLinkThreads(const QString &area, IMapBridge *page)
{
    // The threads are handed the bridge's controller, so any other IMapBridge, or a bridge without
    // a controller, is skipped.
    auto *bridge = dynamic_cast<TMapViewBridge *>(page);
    if (!bridge || !bridge->Controller() || !DM)
        return;
    TNodeThread::Create(area, DM->ConnectionFactory(), bridge->Controller());
    TLinkThread::Create(area, DM->ConnectionFactory(), bridge->Controller());
}

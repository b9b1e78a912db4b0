#include "mapview/WindowMapPage.h"

#include <QPointer>
#include <QWebEnginePage>

#include "core/db/untDM.h"
#include "mapview/LinkThreadUnit.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/NodeThreadUnit.h"

void OnMapPageFailure(TMapViewController *controller, QObject *context, std::function<void()> failed)
{
    QObject::connect(controller, &TMapViewController::pageLoadFailed, context, failed);
    // The page may outlive the controller (kept spare for the next window): what
    // becomes of it then is no concern of this one.
    if (QWebEnginePage *page = controller->Page()) {
        const QPointer<QObject> alive = context;
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, controller, [alive, failed] {
            if (alive)
                failed();
        });
    }
}

void StartNodeLinkThreads(const QString &area, IMapBridge *page)
{
    auto *bridge = dynamic_cast<TMapViewBridge *>(page);
    if (!bridge || !bridge->Controller() || !DM)
        return;
    TNodeThread::Create(area, DM->ConnectionFactory(), bridge->Controller());
    TLinkThread::Create(area, DM->ConnectionFactory(), bridge->Controller());
}

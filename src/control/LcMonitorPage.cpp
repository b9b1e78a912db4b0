/*
 * Builds the intersection monitor's ties to the program: a linked map page opened at the data
 * module's monitor address, layer threads that start only for a TfrmTCDV_M window, and a
 * TLcMonitorHost filled from the main window. LcMonitorHostOf copies the legend and page settings
 * by value, then stores the two functions of this file and lambdas that hold the service pointers,
 * so the monitor reaches the main window later only through those calls.
 */
#include "control/LcMonitorPage.h"

#include <QPointer>

#include "core/windows/MainContracts.h"
#include "core/db/untDM.h"
#include "mapview/WindowMapPage.h"
#include "windowkit/MapPageLink.h"

// Without a data module the page is given an empty address.
std::shared_ptr<IMapBridge> MakeLcMonitorPage(QWidget *window, QWidget *panel)
{
    // The monitor page is the one page whose loading runs the set-up.
    return MakeLinkedMapPage(window, panel, DM ? DM->G_MONITOR_URL : QString(),
                             WindowPageOptions<TfrmTCDV_M>(window));
}

void StartLcMonitorLayerThreads(const QString &area, QWidget *window)
{
    // For a window of any other class the cast yields null and no thread is started.
    if (auto *m = qobject_cast<TfrmTCDV_M *>(window))
        StartNodeLinkThreads(area, m->Page());
}

TLcMonitorHost LcMonitorHostOf(IMainWindow *main)
{
    TLcMonitorHost h;
    IMapLists *lists = ServiceOf<IMapLists>(main);
    // Without the lists service (or without a main window) the default legend is copied instead.
    const TMapLegend legend = lists ? lists->Legend() : TMapLegend::Defaults();
    h.Legend.Status = legend.Status;
    h.Legend.GreenMvmt = legend.GreenMvmt;
    h.Legend.YellowMvmt = legend.YellowMvmt;
    // Only the first five shape and size entries are copied.
    for (int k = 0; k < 5; ++k) {
        h.Legend.ShapeIndex[k] = legend.ShapeIndex[k];
        h.Legend.Size[k] = legend.Size[k];
    }
    h.Legend.MvmtLabel = legend.ShowMvmtNo;
    // Without a data module the page settings keep the values TLcMonitorHost gives them.
    if (DM) {
        h.PageConfig.MaxZoom = DM->G_MAP_MAX_ZOOM;
        h.PageConfig.TileUrl = DM->G_TILE_URL;
        h.PageConfig.MapName = DM->G_MAP_NAME;
        h.PageConfig.AppServer = DM->G_APP_SERVER;
        h.PageConfig.AppPort = DM->G_APP_CTRL_PORT;
        h.PageConfig.TfdtVisible = DM->G_TFDT_VISIBLE;
    }
    h.MakePage = MakeLcMonitorPage;
    h.StartLayerThreads = StartLcMonitorLayerThreads;
    // A missing service leaves the matching member of the host as constructed.
    if (ILiveState *live = ServiceOf<ILiveState>(main))
        h.LcInfoSet = live->LiveLcInfoSet();
    if (IMonitorViews *views = ServiceOf<IMonitorViews>(main)) {
        // The lambdas hold the service pointer by value and call through it each time the monitor
        // uses them.
        h.FindMonitor = [views](int lcNo) { return views->LcMonitor(lcNo); };
        h.Reregister = [views](int oldNo, int newNo, QWidget *w) { views->MoveLcMonitor(oldNo, newNo, w); };
    }
    if (IHostRequests *host = ServiceOf<IHostRequests>(main))
        h.DbErrorText = [host](int code) { return host->DbErrorText(code); };
    return h;
}

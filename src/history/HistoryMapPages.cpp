/*
 * Assembles the host that the phase operation history window uses for its map: page creation from
 * the monitor URL, starting the layer threads on that window's page, and live records and a legend
 * taken from services looked up at call time.
 */
#include "history/HistoryMapPages.h"

#include "core/windows/MainContracts.h"
#include "core/db/untDM.h"
#include "mapview/WindowMapPage.h"
#include "windowkit/MapPageLink.h"

std::shared_ptr<IMapBridge> MakePhaseHistoryPage(QWidget *window, QWidget *panel)
{
    // Without a data module, the page is made with an empty URL.
    return MakeLinkedMapPage(window, panel, DM ? DM->G_MONITOR_URL : QString(),
                             WindowPageOptions<TfrmTCDV_HS_Phase>(window));
}

TPhaseHistoryHost PhaseHistoryHostOfProgram()
{
    TPhaseHistoryHost h;
    h.MakePage = MakePhaseHistoryPage;
    h.StartLayerThreads = [](const QString &area, QWidget *w) {
        if (auto *form = qobject_cast<TfrmTCDV_HS_Phase *>(w))
            StartNodeLinkThreads(area, form->Page());
    };
    h.LiveRecord = [](int lcNo) -> PSTT_LC_INFO {
        // A missing service, or a missing live set, gives an empty record instead of a lookup.
        ILiveState *m = FindService<ILiveState>();
        const TLC_INFO_SET *set = m ? m->LiveLcInfoSet() : nullptr;
        return set ? set->GetLcInfo(lcNo) : PSTT_LC_INFO();
    };
    h.Legend = [] {
        IMapLists *m = FindService<IMapLists>();
        return m ? m->Legend() : TMapLegend::Defaults();
    };
    return h;
}

#include "history/HistoryMapPages.h"

#include "core/MainContracts.h"
#include "core/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/WindowMapPage.h"

std::shared_ptr<IMapBridge> MakePhaseHistoryPage(QWidget *window, QWidget *panel)
{
    QPointer<TfrmTCDV_HS_Phase> form = qobject_cast<TfrmTCDV_HS_Phase *>(window);
    auto *c = new TMapViewController(window, panel, DM ? DM->G_MONITOR_URL : QString(), {});
    c->SetWebSecurity(false);
    for (const QString &name :
         {QStringLiteral("getLimitedNodeLink"), QStringLiteral("loadEndEx"), QStringLiteral("loadEnd")})
        c->RegisterNative(name, [form, name](const QVariantList &args) {
            if (form)
                form->PageMessage(name, args);
        });
    OnMapPageFailure(c, window, [form] {
        if (form)
            form->PageLoadFailed();
    });
    return std::make_shared<TMapViewBridge>(c);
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

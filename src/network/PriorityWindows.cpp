#include "network/PriorityWindows.h"

#include "network/AppDeviceUnit.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/AppEmergencyLocationUnit.h"
#include "network/AppEmergencyProhibitionUnit.h"
#include "network/OBEUnit.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "network/PPCIntUnit.h"
#include "network/PPCLinkUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/RSEUnit.h"
#include "network/untOptionBoardInfo.h"
#include "network/untPPCBoard.h"

const QList<TPriorityWindow> &PriorityWindows()
{
    // One row per window: {action, window class, create, apply}.
    static const QList<TPriorityWindow> windows{
        {"actAppDeviceOpen", "TAppDeviceForm", [](QWidget *owner) -> QWidget * { return new TAppDeviceForm(owner); },
         {}},
        {"actAppEmergencyProhibition", "TAppEmergencyProhibitionForm",
         [](QWidget *owner) -> QWidget * { return new TAppEmergencyProhibitionForm(owner); }, {}},
        {"actAppEmergencyHistoryOpen", "TAppEmergencyHistoryForm",
         [](QWidget *owner) -> QWidget * { return new TAppEmergencyHistoryForm(owner); }, {}},
        {"actAppEmergencyLocation", "TAppEmergencyLocationForm",
         [](QWidget *owner) -> QWidget * { return new TAppEmergencyLocationForm(owner); }, {}},
        {"actOpenOBE", "TOBEForm", [](QWidget *owner) -> QWidget * { return new TOBEForm(owner); }, {}},
        {"actOpenRSE", "TRSEForm", [](QWidget *owner) -> QWidget * { return new TRSEForm(owner); }, {}},
        {"actOpenPPCBoardInfo", "TfrmPPCBoard", [](QWidget *owner) -> QWidget * { return new TfrmPPCBoard(owner); },
         [](QWidget *w, const TOpenArgs &a) {
             if (auto *board = qobject_cast<TfrmPPCBoard *>(w); board && a.TCDV_ID)
                 board->SetTCDV_ID(*a.TCDV_ID);
         }},
        {"actOpenOptionBoard", "TfrmOptionBoardInfo",
         [](QWidget *owner) -> QWidget * { return new TfrmOptionBoardInfo(owner); }, {}},
        {"actOpenPPCIntOperateHistory", "TPPCIntOperateHistoryForm",
         [](QWidget *owner) -> QWidget * { return new TPPCIntOperateHistoryForm(owner); }, {}},
        {"actOpenPPCInt", "TPPCIntForm", [](QWidget *owner) -> QWidget * { return new TPPCIntForm(owner); }, {}},
        // The route editor opens at the initial map position.
        {"actOpenPPCLink", "TPPCLinkForm", [](QWidget *owner) -> QWidget * { return new TPPCLinkForm(owner); },
         [](QWidget *w, const TOpenArgs &a) {
             auto *f = qobject_cast<TPPCLinkForm *>(w);
             if (!f || !a.Position) return;
             f->SetLat(a.Position->Lat);
             f->SetLng(a.Position->Lng);
             if (!a.Position->Zoom.isEmpty()) f->SetZoom(a.Position->Zoom);
         },
         oplMapStart},
        {"actOpenLinkLocationHistory", "TLinkLocationHistoryForm",
         [](QWidget *owner) -> QWidget * { return new TLinkLocationHistoryForm(owner); }, {}},
    };
    return windows;
}

void RegisterPriorityWindows()
{
    for (const TPriorityWindow &entry : PriorityWindows()) {
        const auto create = entry.Create;
        TMainOpeners::Register(entry.WindowClass,
                               {[create](const TOpenContext &c) -> QWidget * { return create(c.Owner); }, entry.Apply,
                                {}, {}, entry.Placement});
    }
}

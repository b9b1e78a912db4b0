#include "plans/PlansWindows.h"

#include <QList>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "core/MainContracts.h"
#include "plans/SaConfPage.h"
#include "plans/TcdvForceTodForm.h"
#include "plans/untTcdvOffsetInfo.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/untTcdvTod.h"
#include "core/untBaseGrid.h"
#include "plans/untSA_E_Conf.h"
#include "plans/untSA_E_Master.h"
#include "plans/untSA_E_Merge.h"
#include "plans/untSA_S_Conf.h"
#include "plans/untSaTool.h"

namespace {

// The group of the group editors.
void ApplyGroupEditor(QWidget *w, const TOpenArgs &a)
{
    if (auto *editor = qobject_cast<TfrmBaseGrid *>(w); editor && a.SA_ID)
        editor->SetSA_ID(*a.SA_ID);
}

// The TOD editor: the plan number to load before the intersection (the box quietly,
// then its change handler once), then the intersection, the plan class, modal and
// the page.
void ApplyTodEditor(QWidget *w, const TOpenArgs &a)
{
    auto *tod = qobject_cast<TFormTcdvTod *>(w);
    if (!tod)
        return;
    if (a.PlanNo) {
        {
            const QSignalBlocker quiet(tod->spnTODNo);
            tod->spnTODNo->setValue(*a.PlanNo);
        }
        tod->spnTODNoChanged(tod->spnTODNo->value());
    }
    if (a.TCDV_ID)
        tod->SetTCDV_ID(*a.TCDV_ID);
    if (a.PlanClass)
        tod->SetPLAN_CLSS(*a.PlanClass);
    if (a.Modal)
        tod->SetIsModal(*a.Modal);
    if (a.Page && *a.Page >= 0 && *a.Page < tod->pclTCDVTOD->count())
        tod->pclTCDVTOD->setCurrentIndex(*a.Page);
}

// The group membership editor opens at the map position it is handed.
void ApplyGroupMembers(QWidget *w, const TOpenArgs &a)
{
    auto *conf = qobject_cast<TfrmSA_E_Conf *>(w);
    if (!conf || !a.Position)
        return;
    conf->SetLat(a.Position->Lat);
    conf->SetLng(a.Position->Lng);
    if (!a.Position->Zoom.isEmpty())
        conf->SetZoom(a.Position->Zoom);
}

void ApplyReservePlan(QWidget *w, const TOpenArgs &a)
{
    auto *plan = qobject_cast<TFormTcdvReservePlan *>(w);
    if (!plan)
        return;
    if (a.TCDV_ID)
        plan->SetTcdvID(*a.TCDV_ID);
    if (a.Modal)
        plan->SetIsModal(*a.Modal);
}

// The group offset and forced TOD editors: a group, and modal.
template <class TGroupWindow>
void ApplyGroupWindow(QWidget *w, const TOpenArgs &a)
{
    auto *window = qobject_cast<TGroupWindow *>(w);
    if (!window)
        return;
    if (a.SA_ID)
        window->SetSaID(*a.SA_ID);
    if (a.Modal)
        window->SetIsModal(*a.Modal);
}

} // namespace

const QList<TPlansWindow> &PlansWindows()
{
    // One row per editor: {action, window class, create, apply}.
    static const QList<TPlansWindow> windows{
        {"actOpenTcdvTod", "TFormTcdvTod", [](QWidget *owner) -> QWidget * { return new TFormTcdvTod(owner); },
         ApplyTodEditor},
        {"actOpenSA_E_Master", "TfrmSA_E_Master",
         [](QWidget *owner) -> QWidget * { return new TfrmSA_E_Master(owner); }, ApplyGroupEditor},
        {"actOpenSA_E_Conf", "TfrmSA_E_Conf",
         [](QWidget *owner) -> QWidget * { return new TfrmSA_E_Conf(owner); }, ApplyGroupMembers, oplMapStart},
        {"actOpenSA_E_Merge", "TfrmSA_E_Merge",
         [](QWidget *owner) -> QWidget * { return new TfrmSA_E_Merge(owner); }, ApplyGroupEditor},
        {"actOpenSA_S_Conf", "TfrmSA_S_Conf",
         [](QWidget *owner) -> QWidget * { return new TfrmSA_S_Conf(owner); }, ApplyGroupEditor},
        {"actOpenSA_E_CyclePlan", "TfrmSA_E_Cycle",
         [](QWidget *owner) -> QWidget * { return new TfrmSA_E_Cycle(owner); }, ApplyGroupEditor},
        {"actOpenSaTool", "TFormSaTool", [](QWidget *owner) -> QWidget * { return new TFormSaTool(owner); }, {}},
        {"actOpenTCDV_E_ReservePlan", "TFormTcdvReservePlan",
         [](QWidget *owner) -> QWidget * { return new TFormTcdvReservePlan(owner); }, ApplyReservePlan},
        {"actOpenTcdvOffsetInfo", "TFormTcdvOffsetInfo",
         [](QWidget *owner) -> QWidget * { return new TFormTcdvOffsetInfo(owner); },
         ApplyGroupWindow<TFormTcdvOffsetInfo>},
        {"actOpenTcdvForceTod", "TFormTcdvForceTod",
         [](QWidget *owner) -> QWidget * { return new TFormTcdvForceTod(owner); },
         ApplyGroupWindow<TFormTcdvForceTod>},
    };
    return windows;
}

void RegisterPlansWindows()
{
    for (const TPlansWindow &entry : PlansWindows()) {
        if (!entry.Create)
            continue; // the window is not built yet: its action stays without an opener
        const auto create = entry.Create;
        TMainOpeners::Register(entry.WindowClass,
                               {[create](const TOpenContext &c) -> QWidget * { return create(c.Owner); }, entry.Apply,
                                {}, {}, static_cast<TOpenPlacement>(entry.Placement)});
    }
    // The group membership editor's map page.
    SetSaConfHost(SaConfHostOfProgram());
}

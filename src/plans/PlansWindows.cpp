/*
 * Registers the plan editors' windows with the main window. Each call pairs a descriptor (action,
 * window class, open pattern, hand-over kind, menu slot, pop-up slots, access rule) with a factory
 * and, for most windows, a function that passes the open arguments to the new window. Every apply
 * function first casts the widget to its class and returns on a mismatch. It then applies only the
 * arguments that are set. The last step gives the group membership editor's map page its host.
 */
#include "plans/PlansWindows.h"

#include <QList>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "plans/SaConfPage.h"
#include "plans/TcdvForceTodForm.h"
#include "plans/untTcdvOffsetInfo.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/untTcdvTod.h"
#include "core/frames/untBaseGrid.h"
#include "plans/untSA_E_Conf.h"
#include "plans/untSA_E_Master.h"
#include "plans/untSA_E_Merge.h"
#include "plans/untSA_S_Conf.h"
#include "plans/untSaTool.h"

namespace {

// The group of the group editors.
void ApplyGroupEditor(QWidget *w, const TOpenArgs &a)
{
    // Only grid editors derived from TfrmBaseGrid take a group, and only when SA_ID is given.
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
            // Blocking the box's signals keeps setValue from firing the handler. The explicit call
            // below then runs it exactly once, even when the value did not change.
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
    // A page outside the tab count is ignored, so no missing tab is selected.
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
    // An empty zoom leaves the window's own zoom unchanged.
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
template <class TGroupWindow> void ApplyGroupWindow(QWidget *w, const TOpenArgs &a)
{
    // One template serves both window classes, since each offers SetSaID and SetIsModal.
    auto *window = qobject_cast<TGroupWindow *>(w);
    if (!window)
        return;
    if (a.SA_ID)
        window->SetSaID(*a.SA_ID);
    if (a.Modal)
        window->SetIsModal(*a.Modal);
}

} // namespace

void RegisterPlansWindows()
{
    RegisterWindow({.Action = "actOpenTcdvTod",
                    .WindowClass = "TFormTcdvTod",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 240},
                    .Popups = {{"pmLcEdit", 30}},
                    .Rule = grManager},
                   {CreateOwned<TFormTcdvTod>, ApplyTodEditor});
    RegisterWindow({.Action = "actOpenSA_E_Master",
                    .WindowClass = "TfrmSA_E_Master",
                    .Pattern = opGeneric,
                    .Menu = {mmEdit, 110},
                    .Popups = {{"pmSaEdit", 10}},
                    .Rule = grManager},
                   {CreateOwned<TfrmSA_E_Master>, ApplyGroupEditor});
    RegisterWindow({.Action = "actOpenSA_E_Conf",
                    .WindowClass = "TfrmSA_E_Conf",
                    .Pattern = opOwned,
                    .Menu = {mmEdit, 120},
                    .Popups = {{"pmSaEdit", 20}},
                    .Rule = grManager},
                   {CreateOwned<TfrmSA_E_Conf>, ApplyGroupMembers, {}, {}, oplMapStart});
    RegisterWindow({.Action = "actOpenSA_E_Merge",
                    .WindowClass = "TfrmSA_E_Merge",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmEdit, 130}},
                   {CreateOwned<TfrmSA_E_Merge>, ApplyGroupEditor});
    RegisterWindow({.Action = "actOpenSA_S_Conf",
                    .WindowClass = "TfrmSA_S_Conf",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmEdit, 510}},
                   {CreateOwned<TfrmSA_S_Conf>, ApplyGroupEditor});
    RegisterWindow({.Action = "actOpenSA_E_CyclePlan",
                    .WindowClass = "TfrmSA_E_Cycle",
                    .Pattern = opGeneric,
                    .Menu = {mmEdit, 520}},
                   {CreateOwned<TfrmSA_E_Cycle>, ApplyGroupEditor});
    // No apply function is given, so open arguments are not handed to this tool.
    RegisterWindow(
        {.Action = "actOpenSaTool", .WindowClass = "TFormSaTool", .Pattern = opModal, .Menu = {mmAdmin, 150}},
        {CreateOwned<TFormSaTool>});
    RegisterWindow({.Action = "actOpenTCDV_E_ReservePlan",
                    .WindowClass = "TFormTcdvReservePlan",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 280},
                    .Popups = {{"pmLcEdit", 60}},
                    .Rule = grManager},
                   {CreateOwned<TFormTcdvReservePlan>, ApplyReservePlan});
    // The offset and forced TOD windows each use ApplyGroupWindow instantiated for their own
    // class, so the cast inside matches.
    RegisterWindow({.Action = "actOpenTcdvOffsetInfo",
                    .WindowClass = "TFormTcdvOffsetInfo",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmEdit, 260},
                    .Popups = {{"pmLcEdit", 40}},
                    .Rule = grManager},
                   {CreateOwned<TFormTcdvOffsetInfo>, ApplyGroupWindow<TFormTcdvOffsetInfo>});
    RegisterWindow({.Action = "actOpenTcdvForceTod",
                    .WindowClass = "TFormTcdvForceTod",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmEdit, 250},
                    .Rule = grManager},
                   {CreateOwned<TFormTcdvForceTod>, ApplyGroupWindow<TFormTcdvForceTod>});
    // The group membership editor's map page.
    SetSaConfHost(SaConfHostOfProgram());
}

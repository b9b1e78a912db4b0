/*
 * Registers this library's windows with the main window. Each entry pairs a descriptor (action,
 * class name, how the window opens, what is handed over, menu and popup places, rule) with hooks
 * that create the window and then apply the open arguments. Most editors share CreateOwned and
 * ApplyIntersectionEditor, while the plan sheet and the movement arrow editor have their own
 * hooks. The map page hosts are set before the arrow editor is registered.
 */
#include "intersection/IntersectionWindows.h"

#include <QList>

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "core/frames/untBaseGrid.h"
#include "intersection/IntersectionMapPages.h"
#include "intersection/untTCDV_Conf.h"
#include "intersection/untTCDV_E_Algorithm.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/untTCDV_E_Master.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"
#include "intersection/untVMSMsgPlan.h"
#include "intersection/untCarTimer.h"
#include "intersection/untCopyData.h"
#include "intersection/untFirmwareInfo.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTfdtMaster.h"

namespace {

// The intersection editors: the group first (an editor of an intersection in a group
// shows the intersection it is handed), then the intersection, and modal.
void ApplyIntersectionEditor(QWidget *w, const TOpenArgs &a)
{
    // The algorithm editor is matched first and takes only the intersection. Any other grid editor
    // gets the group before the intersection, and each argument is applied only when the opener
    // supplied it.
    if (auto *algorithm = qobject_cast<TfrmTCDV_E_Algorithm *>(w)) {
        if (a.TCDV_ID)
            algorithm->SetTCDV_ID(*a.TCDV_ID);
    } else if (auto *editor = qobject_cast<TfrmBaseGrid *>(w)) {
        if (a.SA_ID)
            editor->SetSA_ID(*a.SA_ID);
        if (a.TCDV_ID)
            editor->SetTCDV_ID(*a.TCDV_ID);
    }
    // Modality is set on any base window, editor or not, whenever the opener passes it.
    if (a.Modal)
        if (auto *window = qobject_cast<TfrmBase *>(w))
            window->SetIsModal(*a.Modal);
}

} // namespace

void RegisterIntersectionWindows()
{
    RegisterWindow({.Action = "actOpenTCDV_E_SignalManagerVariable",
                    .WindowClass = "TfrmTCDV_E_SignalManagerVariable",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 220},
                    .Popups = {{"pmLcEdit", 10}},
                    .Rule = grManager},
                   {CreateOwned<TfrmTCDV_E_SignalManagerVariable>, ApplyIntersectionEditor});
    RegisterWindow({.Action = "actOpenTCDV_E_Algorithm",
                    .WindowClass = "TfrmTCDV_E_Algorithm",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 230},
                    .Popups = {{"pmLcEdit", 20}},
                    .Rule = grManager},
                   {CreateOwned<TfrmTCDV_E_Algorithm>, ApplyIntersectionEditor});
    // The flash map and the car timer hand over the group (hoGroup) rather than the intersection.
    RegisterWindow({.Action = "actOpenTCDV_E_FlashMap",
                    .WindowClass = "TfrmTCDV_E_FlashMap",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmEdit, 270},
                    .Popups = {{"pmLcEdit", 50}},
                    .Rule = grManager},
                   {CreateOwned<TfrmTCDV_E_FlashMap>, ApplyIntersectionEditor});
    RegisterWindow({.Action = "actOpenTCDV_E_ConflictMap",
                    .WindowClass = "TfrmTCDV_E_ConflictMap",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 290},
                    .Popups = {{"pmLcEdit", 70}},
                    .Rule = grManager},
                   {CreateOwned<TfrmTCDV_E_ConflictMap>, ApplyIntersectionEditor});
    // The master editor is the only entry here that hands over both the group and the
    // intersection.
    RegisterWindow({.Action = "actOpenTCDV_E_Master",
                    .WindowClass = "TfrmTCDV_E_Master",
                    .Pattern = opOwned,
                    .HandOver = hoGroupAndLc,
                    .Menu = {mmEdit, 210},
                    .Popups = {{"pmLC", 20}},
                    .Rule = grManager},
                   {CreateOwned<TfrmTCDV_E_Master>, ApplyIntersectionEditor});
    // The message plan and the car timer have a menu place but no popup place and no rule.
    RegisterWindow({.Action = "actOpenVMSMsgPlan",
                    .WindowClass = "TfrmVMSMsgPlan",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 610}},
                   {CreateOwned<TfrmVMSMsgPlan>, ApplyIntersectionEditor});
    RegisterWindow({.Action = "actOpenTFDT_E",
                    .WindowClass = "TFormTfdtMaster",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 330},
                    .Popups = {{"pmLC", 110}},
                    .Rule = grManager},
                   {CreateOwned<TFormTfdtMaster>, ApplyIntersectionEditor});
    RegisterWindow({.Action = "actOpenCarTimer",
                    .WindowClass = "TfrmCarTimer",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmEdit, 530}},
                   {CreateOwned<TfrmCarTimer>, ApplyIntersectionEditor});
    // The firmware register and the two copy windows open as generic windows with no hand-over
    // set.
    RegisterWindow({.Action = "actOpenFirmwareInfo",
                    .WindowClass = "TfrmFirmwareInfo",
                    .Pattern = opGeneric,
                    .Menu = {mmEdit, 310}},
                   {CreateOwned<TfrmFirmwareInfo>, ApplyIntersectionEditor});
    RegisterWindow(
        {.Action = "actOpenCopyGroup", .WindowClass = "TFormCopyGroup", .Pattern = opGeneric, .Menu = {mmTools, 120}},
        {CreateOwned<TFormCopyGroup>, ApplyIntersectionEditor});
    RegisterWindow(
        {.Action = "actOpenCopyInt", .WindowClass = "TFormCopyInt", .Pattern = opGeneric, .Menu = {mmTools, 130}},
        {CreateOwned<TFormCopyInt>, ApplyIntersectionEditor});
    // Opened by the transfer window only (no action of the main window).
    TMainOpeners::Register(QStringLiteral("TFormSpillbackParameter"),
                           {CreateOwned<TFormSpillbackParameter>, ApplyIntersectionEditor});
    // The operation plan sheet reads the live records of the main window.
    RegisterWindow({.Action = "actOpenTCDV_Conf",
                    .WindowClass = "TfrmTCDV_Conf",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmTools, 140},
                    .ToolBarOrder = 60,
                    .ToolButton = "RzToolButton6",
                    .ActiveShortcut = "Ctrl+S",
                    .Rule = grManager},
                   {[](const TOpenContext &c) -> QWidget * {
                        // The plan sheet is built with the main window as well as its owner, and
                        // it takes a caption only when the opener gives one.
                        auto *w = new TfrmTCDV_Conf(c.Owner, c.Main);
                        if (!c.Caption.isEmpty())
                            w->setWindowTitle(c.Caption);
                        return w;
                    },
                    [](QWidget *w, const TOpenArgs &a) {
                        // The cast relies on the window being the one this entry's Create made;
                        // only the intersection is applied here, not modality.
                        if (a.TCDV_ID)
                            static_cast<TfrmTCDV_Conf *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    },
                    {},
                    {}});
    // The sheet's map page, its layer threads and its batch progress panel.
    SetPlanSheetHost(PlanSheetHostOfProgram());

    // The movement arrow editor: its page, and its opener (by the main window's
    // action and by class name).
    SetMvmtEditorHost(MvmtEditorHostOfProgram());
    TWindowClassHooks mvmtEditor;
    // The live record of the intersection the opener names.
    mvmtEditor.Create = [](const TOpenContext &c) -> QWidget * {
        PSTT_LC_INFO live;
        // When the service or its record set is missing, live stays empty and the window is given
        // the intersection number instead.
        if (ILiveState *state = ServiceOf<ILiveState>(c.Main); state && state->LiveLcInfoSet())
            live = state->LiveLcInfoSet()->GetLcInfo(c.TCDV_ID);
        auto *w = new TfrmTCDV_E_PhaseMvmt(c.Owner, live);
        // Only a positive number is set, so a window opened with neither a live record nor a
        // number has no intersection.
        if (!live && c.TCDV_ID > 0)
            w->SetTCDV_ID(c.TCDV_ID);
        return w;
    };
    mvmtEditor.Apply = [](QWidget *w, const TOpenArgs &a) {
        auto *editor = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(w);
        if (!editor)
            return;
        // Each argument is optional; a position sets latitude and longitude together.
        if (a.TCDV_ID)
            editor->SetTCDV_ID(*a.TCDV_ID);
        if (a.Position) {
            editor->SetLat(a.Position->Lat);
            editor->SetLng(a.Position->Lng);
        }
        if (a.PlanClass)
            editor->SetPlanClass(*a.PlanClass);
    };
    // The descriptor below gives this editor no menu or popup place.
    mvmtEditor.Placement = oplSelectedLc;
    RegisterWindow({.Action = "actOpenTCDV_E_PhaseMvmt",
                    .WindowClass = "TfrmTCDV_E_PhaseMvmt",
                    .Pattern = opOwned,
                    .HandOver = hoLc},
                   mvmtEditor);
}

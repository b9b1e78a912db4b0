#include "intersection/IntersectionWindows.h"

#include <QList>

#include "core/MainContracts.h"
#include "core/untBaseGrid.h"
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

const QList<TIntersectionWindow> &IntersectionWindows()
{
    static const QList<TIntersectionWindow> windows{
        {"actOpenTCDV_E_SignalManagerVariable", "TfrmTCDV_E_SignalManagerVariable",
         [](QWidget *owner) -> QWidget * { return new TfrmTCDV_E_SignalManagerVariable(owner); }},
        {"actOpenTCDV_E_Algorithm", "TfrmTCDV_E_Algorithm",
         [](QWidget *owner) -> QWidget * { return new TfrmTCDV_E_Algorithm(owner); }},
        {"actOpenTCDV_E_FlashMap", "TfrmTCDV_E_FlashMap",
         [](QWidget *owner) -> QWidget * { return new TfrmTCDV_E_FlashMap(owner); }},
        {"actOpenTCDV_E_ConflictMap", "TfrmTCDV_E_ConflictMap",
         [](QWidget *owner) -> QWidget * { return new TfrmTCDV_E_ConflictMap(owner); }},
        {"actOpenTCDV_E_Master", "TfrmTCDV_E_Master",
         [](QWidget *owner) -> QWidget * { return new TfrmTCDV_E_Master(owner); }},
        {"actOpenVMSMsgPlan", "TfrmVMSMsgPlan", [](QWidget *owner) -> QWidget * { return new TfrmVMSMsgPlan(owner); }},
        {"actOpenTFDT_E", "TFormTfdtMaster", [](QWidget *owner) -> QWidget * { return new TFormTfdtMaster(owner); }},
        {"actOpenCarTimer", "TfrmCarTimer", [](QWidget *owner) -> QWidget * { return new TfrmCarTimer(owner); }},
        {"actOpenFirmwareInfo", "TfrmFirmwareInfo", [](QWidget *owner) -> QWidget * { return new TfrmFirmwareInfo(owner); }},
        {"actOpenCopyGroup", "TFormCopyGroup", [](QWidget *owner) -> QWidget * { return new TFormCopyGroup(owner); }},
        {"actOpenCopyInt", "TFormCopyInt", [](QWidget *owner) -> QWidget * { return new TFormCopyInt(owner); }},
        // Opened by the transfer window only (no action of the main window).
        {QString(), "TFormSpillbackParameter",
         [](QWidget *owner) -> QWidget * { return new TFormSpillbackParameter(owner); }},
    };
    return windows;
}

void RegisterIntersectionWindows()
{
    for (const TIntersectionWindow &entry : IntersectionWindows()) {
        if (!entry.Create)
            continue; // the window is not built yet: its action stays without an opener
        const auto create = entry.Create;
        TMainOpeners::Register(entry.WindowClass,
                               {[create](const TOpenContext &c) -> QWidget * { return create(c.Owner); },
                                [](QWidget *w, const TOpenArgs &a) {
                                    if (auto *algorithm = qobject_cast<TfrmTCDV_E_Algorithm *>(w)) {
                                        if (a.TCDV_ID)
                                            algorithm->SetTCDV_ID(*a.TCDV_ID);
                                    } else if (auto *editor = qobject_cast<TfrmBaseGrid *>(w)) {
                                        // The group first: an editor of an intersection in a
                                        // group shows the intersection it is handed.
                                        if (a.SA_ID)
                                            editor->SetSA_ID(*a.SA_ID);
                                        if (a.TCDV_ID)
                                            editor->SetTCDV_ID(*a.TCDV_ID);
                                    }
                                    if (a.Modal)
                                        if (auto *window = qobject_cast<TfrmBase *>(w))
                                            window->SetIsModal(*a.Modal);
                                },
                                {}, {}});
    }
    // The operation plan sheet reads the live records of the main window.
    TMainOpeners::Register(QStringLiteral("TfrmTCDV_Conf"),
                           {[](const TOpenContext &c) -> QWidget * {
                                auto *w = new TfrmTCDV_Conf(c.Owner, c.Main);
                                if (!c.Caption.isEmpty())
                                    w->setWindowTitle(c.Caption);
                                return w;
                            },
                            [](QWidget *w, const TOpenArgs &a) {
                                if (a.TCDV_ID)
                                    static_cast<TfrmTCDV_Conf *>(w)->SetTCDV_ID(*a.TCDV_ID);
                            },
                            {}, {}});
    // The sheet's map page, its layer threads and its batch progress panel.
    SetPlanSheetHost(PlanSheetHostOfProgram());

    // The movement arrow editor: its page, and its opener (by the main window's
    // action and by class name).
    SetMvmtEditorHost(MvmtEditorHostOfProgram());
    TWindowClassHooks mvmtEditor;
    // The live record of the intersection the opener names.
    mvmtEditor.Create = [](const TOpenContext &c) -> QWidget * {
        PSTT_LC_INFO live;
        if (ILiveState *state = ServiceOf<ILiveState>(c.Main); state && state->LiveLcInfoSet())
            live = state->LiveLcInfoSet()->GetLcInfo(c.TCDV_ID);
        auto *w = new TfrmTCDV_E_PhaseMvmt(c.Owner, live);
        if (!live && c.TCDV_ID > 0)
            w->SetTCDV_ID(c.TCDV_ID);
        return w;
    };
    mvmtEditor.Apply = [](QWidget *w, const TOpenArgs &a) {
        auto *editor = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(w);
        if (!editor)
            return;
        if (a.TCDV_ID)
            editor->SetTCDV_ID(*a.TCDV_ID);
        if (a.Position) {
            editor->SetLat(a.Position->Lat);
            editor->SetLng(a.Position->Lng);
        }
        if (a.PlanClass)
            editor->SetPlanClass(*a.PlanClass);
    };
    mvmtEditor.Placement = oplSelectedLc;
    TMainOpeners::Register(QStringLiteral("TfrmTCDV_E_PhaseMvmt"), mvmtEditor);
}

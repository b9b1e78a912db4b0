/*
 * Registers the monitoring and control windows with the window registry and supplies the two entry
 * points the main window calls directly. Each RegisterWindow call pairs a descriptor (action,
 * class name, open pattern, hand-over, menu, popup and toolbar placement, shortcut, rule) with
 * class hooks that create the widget and apply open arguments to it. Create hooks fetch
 * ILiveState, IMapLists or IMonitorViews from the main window through ServiceOf and fall back to a
 * null info set or default colours when a service is absent. CreateCurrentEventWindow builds the
 * resident event window. ApplyStateListFilter finds the open state list by its class name through
 * TWindowRegistry::Find.
 */
#include "control/ControlWindows.h"

#include <QWidget>

#include "control/ControlRunWindow.h"
#include "control/LcMonitorPage.h"
#include "control/untSA_C_Control.h"
#include "control/untCURR_EV.h"
#include "control/untSA_M.h"
#include "control/untSYS_M.h"
#include "control/untTCDV_C_Control.h"
#include "control/untTCDV_M_State.h"
#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "core/windows/WindowRegistry.h"

// The main-window close hook is added before any class is registered. Each RegisterWindow call
// takes a descriptor and a set of class hooks: a create hook and, for most classes, a hook that
// applies TOpenArgs to the window.
void RegisterControlWindows()
{
    // A control window inside a command run outlives the main window's close
    // until its run has ended.
    TMainOpeners::AddMainCloseHook([](QWidget *owner) { TControlRunWindow::ReleaseRunningWindows(owner); });
    // Intersection control: the live set for its control-mode command, and the
    // selection requests it sends back to the main window.
    RegisterWindow({.Action = "actOpenTCDV_C_Control",
                    .WindowClass = "TfrmTCDV_C_Control",
                    .Pattern = opOwned,
                    .HandOver = hoGroupAndLc,
                    .Menu = {mmMonitor, 220},
                    .Popups = {{"pmLC", 50}},
                    .ToolBarOrder = 30,
                    .ToolButton = "RzToolButton3",
                    .ActiveShortcut = "Ctrl+A",
                    .Rule = grOperator},
                   {[](const TOpenContext &c) -> QWidget * {
                        // The form is always created. Live data and the selection requests are
                        // wired only when the context carries a main window, so a form opened
                        // without one works but its requests reach nothing.
                        auto *w = new TfrmTCDV_C_Control(c.Owner);
                        if (IMainWindow *main = c.Main) {
                            if (ILiveState *live = ServiceOf<ILiveState>(main))
                                w->SetLcInfoSet(live->LiveLcInfoSet());
                            // The main widget is the context object, so each connection is dropped
                            // when either the form or the main widget is destroyed.
                            QObject::connect(w, &TfrmTCDV_C_Control::RequestSelectSA, main->MainWidget(),
                                             [main](int sa) { main->LocateSA(sa); });
                            QObject::connect(w, &TfrmTCDV_C_Control::RequestPanToTCDV, main->MainWidget(),
                                             [main](int lc) { main->LocateTCDV(lc); });
                        }
                        return w;
                    },
                    [](QWidget *w, const TOpenArgs &a) {
                        // The cast relies on the registry handing back the widget made by this
                        // class's create hook. Each ID is set only when the arguments carry it, so
                        // an open without SA_ID leaves the form's group as it was.
                        auto *f = static_cast<TfrmTCDV_C_Control *>(w);
                        if (a.SA_ID)
                            f->SetSA_ID(*a.SA_ID);
                        if (a.TCDV_ID)
                            f->SetTCDV_ID(*a.TCDV_ID);
                    },
                    {},
                    {}});
    RegisterWindow({.Action = "actOpenSA_C_Control",
                    .WindowClass = "TfrmSA_C_Control",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmMonitor, 210}},
                   {[](const TOpenContext &c) -> QWidget * {
                        // Only the group selection request is wired; this form gets no live info
                        // set.
                        auto *w = new TfrmSA_C_Control(c.Owner);
                        if (IMainWindow *main = c.Main)
                            QObject::connect(w, &TfrmSA_C_Control::RequestSelectSA, main->MainWidget(),
                                             [main](int sa) { main->LocateSA(sa); });
                        return w;
                    },
                    [](QWidget *w, const TOpenArgs &a) {
                        if (a.SA_ID)
                            static_cast<TfrmSA_C_Control *>(w)->SetSaID(*a.SA_ID);
                    },
                    {},
                    {}});

    // Live views of many intersections; each registers itself with the monitoring
    // cycle of the main window it is given.
    RegisterWindow(
        {.Action = "actOpenSYS_M", .WindowClass = "TfrmSYS_M", .Pattern = opGeneric, .Menu = {mmMonitor, 110}},
        {[](const TOpenContext &c) -> QWidget * {
             // Without a live state the form gets a null info set; without map lists it gets
             // TLcStatusColors::Defaults().
             ILiveState *live = ServiceOf<ILiveState>(c.Main);
             IMapLists *lists = ServiceOf<IMapLists>(c.Main);
             return new TfrmSYS_M(c.Owner, c.Main, live ? live->LiveLcInfoSet() : nullptr,
                                  lists ? lists->LcStatusColors() : TLcStatusColors::Defaults());
         },
         {},
         {},
         {}});
    RegisterWindow({.Action = "actOpenSA_M",
                    .WindowClass = "TfrmSA_M",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmMonitor, 120}},
                   {[](const TOpenContext &c) -> QWidget * {
                        ILiveState *live = ServiceOf<ILiveState>(c.Main);
                        return new TfrmSA_M(c.Owner, c.Main, live ? live->LiveLcInfoSet() : nullptr);
                    },
                    [](QWidget *w, const TOpenArgs &a) {
                        if (a.SA_ID)
                            static_cast<TfrmSA_M *>(w)->SetSA_ID(*a.SA_ID);
                    },
                    {},
                    {}});
    // This class uses a hook struct instead of an inline list so that it can also refresh the
    // operation state after the window is shown and place it at the main window's top right.
    TWindowClassHooks stateList;
    stateList.Create = [](const TOpenContext &c) -> QWidget * {
        ILiveState *live = ServiceOf<ILiveState>(c.Main);
        return new TfrmTCDV_M_State(c.Owner, c.Main, live ? live->LiveLcInfoSet() : nullptr);
    };
    stateList.AfterShow
        = [](QWidget *w, const TOpenContext &) { static_cast<TfrmTCDV_M_State *>(w)->RefreshOprState(); };
    stateList.Placement = oplMainTopRight;
    RegisterWindow({.Action = "actOpenTCDV_M_State",
                    .WindowClass = "TfrmTCDV_M_State",
                    .Pattern = opOwned,
                    .Menu = {mmMonitor, 320}},
                   stateList);
    // The intersection monitor the main window opens for an intersection (one per
    // intersection; the main window keeps the list): the live record, the legend
    // and the program's page.
    TWindowClassHooks monitor;
    // Without a live state the monitor receives a default-constructed PSTT_LC_INFO instead of the
    // record of c.TCDV_ID.
    monitor.Create = [](const TOpenContext &c) -> QWidget * {
        ILiveState *live = ServiceOf<ILiveState>(c.Main);
        const TLC_INFO_SET *set = live ? live->LiveLcInfoSet() : nullptr;
        return NewLcMonitor(c.Owner, set ? set->GetLcInfo(c.TCDV_ID) : PSTT_LC_INFO(), LcMonitorHostOf(c.Main));
    };
    // Its action opens no window of the registry (opNone): the main window keeps the
    // monitors, one per intersection, and makes each through the hooks of the class.
    RegisterWindow({.Action = "actOpenTCDV_M",
                    .WindowClass = "TfrmTCDV_M",
                    .HandOver = hoLc,
                    .Menu = {mmMonitor, 130},
                    .Popups = {{"pmLC", 40}},
                    .ToolBarOrder = 20,
                    .ToolButton = "RzToolButton2",
                    .ActiveShortcut = "Ctrl+M",
                    .Rule = grOperator},
                   monitor);
    // The current-event window is made at the main window's start and stays.
    RegisterWindow({.Action = "actOpenCURR_EV",
                    .WindowClass = "TfrmCURR_EV",
                    .Pattern = opResident,
                    .Menu = {mmEvents, 110},
                    .ToolBarOrder = 50,
                    .ToolButton = "RzToolButton5",
                    .ActiveShortcut = "Ctrl+E",
                    .Rule = grOperator});
}

// Registration as the current-event monitor view happens only when the main window provides
// IMonitorViews. The window is returned either way.
QWidget *CreateCurrentEventWindow(IMainWindow *main, QWidget *owner)
{
    auto *w = new TfrmCURR_EV(owner, main);
    if (IMonitorViews *views = ServiceOf<IMonitorViews>(main))
        views->RegisterMonitorView(mvkCurrentEvent, w, w);
    return w;
}

void ApplyStateListFilter(const TStateListFilter &filter)
{
    // qobject_cast yields null when nothing is registered under that name or the widget found is
    // of another class. In that case the filter is dropped.
    if (auto *w = qobject_cast<TfrmTCDV_M_State *>(TWindowRegistry::Find(QStringLiteral("TfrmTCDV_M_State"))))
        w->ApplyCounterFilter(filter);
}

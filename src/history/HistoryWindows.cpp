/*
 * Registers the history search windows and the report windows with the window registry. Each
 * registration pairs a descriptor (action name, window class, open pattern, hand-over mode, menu
 * slot, and sometimes a toolbar button and shortcut) with a factory and an apply callback. Most
 * factories are NewWindow, which builds the window under the context's owner and sets its caption;
 * the control information report has its own factory that wires in the main window's live state.
 * The apply callbacks copy the group (SA_ID) and intersection (TCDV_ID) values of TOpenArgs into
 * the window through its setters, mostly only when a value is present. RegisterHistoryWindows runs
 * the search registrations before the report ones.
 */
#include "history/HistoryWindows.h"

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "history/CycleStatusWindows.h"
#include "history/TcdvOperateInfoReport.h"
#include "history/EventDayUnit.h"
#include "history/HistoryMapPages.h"
#include "history/untEmAnalysis.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Join.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTCDV_TR.h"
#include "history/untTFDT_HS.h"
#include "history/TcdvControlInfoReportForm.h"
#include "history/ActControlCountForm.h"
#include "history/SpillbackCountForm.h"
#include "history/untTFDT_NOW.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"

namespace {

// The openers keep one instance (the main window through its window registry, the
// intersection monitor its own); a factory only makes a new window.
template <class W> QWidget *NewWindow(const TOpenContext &c)
{
    // The window is constructed with the context's owner as its argument; the factory returns it
    // without showing it or keeping any reference to it.
    auto *w = new W(c.Owner);
    // An empty caption keeps whatever title the window class sets for itself.
    if (!c.Caption.isEmpty())
        w->setWindowTitle(c.Caption);
    return w;
}

} // namespace

// The searches over a period: events, signal and phase histories, detectors, analysis.
static void RegisterSearchWindows()
{
    // Event history accepts a group or an intersection, and gets a toolbar button and a shortcut
    // in addition to its menu slot.
    RegisterWindow({.Action = "actOpenEventHistory",
                    .WindowClass = "TfrmEventHistory",
                    .Pattern = opOwned,
                    .HandOver = hoLcOrGroup,
                    .Menu = {mmEvents, 120},
                    .ToolBarOrder = 90,
                    .ToolButton = "RzToolButton8",
                    .ActiveShortcut = "Ctrl+H"},
                   {NewWindow<TfrmEventHistory>, [](QWidget *w, const TOpenArgs &a) {
                        auto *f = static_cast<TfrmEventHistory *>(w);
                        // The intersection wins when both are present: with SA_ID 3 and TCDV_ID
                        // 12, only TCDV_ID(12) is called. The group is applied only when it comes
                        // alone.
                        if (a.SA_ID && !a.TCDV_ID)
                            f->SA_ID(*a.SA_ID);
                        else if (a.TCDV_ID)
                            f->TCDV_ID(*a.TCDV_ID);
                    }});
    RegisterWindow({.Action = "actOpenEventDay",
                    .WindowClass = "TEventDayForm",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEvents, 130}},
                   {NewWindow<TEventDayForm>, [](QWidget *w, const TOpenArgs &a) {
                        // The day statistics always receive an intersection: an absent TCDV_ID is
                        // passed as 0 rather than skipped.
                        static_cast<TEventDayForm *>(w)->SetTCDV_ID(a.TCDV_ID.value_or(0));
                    }});
    RegisterWindow({.Action = "actOpenSA_HS_Sgnl",
                    .WindowClass = "TfrmSA_HS_Sgnl",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmHistory, 110}},
                   {NewWindow<TfrmSA_HS_Sgnl>, [](QWidget *w, const TOpenArgs &a) {
                        // Without a group the setter is not called, and the window is left as its
                        // constructor made it.
                        if (a.SA_ID)
                            static_cast<TfrmSA_HS_Sgnl *>(w)->SetSA_ID(*a.SA_ID);
                    }});
    RegisterWindow({.Action = "actOpenSA_HS_Join",
                    .WindowClass = "TfrmSA_HS_Join",
                    .Pattern = opOwned,
                    .HandOver = hoGroup,
                    .Menu = {mmHistory, 120}},
                   {NewWindow<TfrmSA_HS_Join>, [](QWidget *w, const TOpenArgs &a) {
                        if (a.SA_ID)
                            static_cast<TfrmSA_HS_Join *>(w)->SetSA_ID(*a.SA_ID);
                    }});
    RegisterWindow({.Action = "actOpenTCDV_HS_Sgnl",
                    .WindowClass = "TfrmTCDV_HS_Sgnl",
                    .Pattern = opOwned,
                    .HandOver = hoGroupAndLc,
                    .Menu = {mmHistory, 210},
                    .ToolBarOrder = 100,
                    .ToolButton = "RzToolButton9",
                    .ActiveShortcut = "Ctrl+O"},
                   {NewWindow<TfrmTCDV_HS_Sgnl>, [](QWidget *w, const TOpenArgs &a) {
                        // Both values are applied when both are present, intersection first and
                        // group second; either one may come alone.
                        auto *f = static_cast<TfrmTCDV_HS_Sgnl *>(w);
                        if (a.TCDV_ID)
                            f->SetTCDV_ID(*a.TCDV_ID);
                        if (a.SA_ID)
                            f->SetSA_ID(*a.SA_ID);
                    }});
    RegisterWindow({.Action = "actOpenTCDV_TR",
                    .WindowClass = "TfrmTCDV_TR",
                    .Pattern = opOwned,
                    .HandOver = hoLcOrGroup,
                    .Menu = {mmHistory, 220}},
                   {NewWindow<TfrmTCDV_TR>, [](QWidget *w, const TOpenArgs &a) {
                        auto *f = static_cast<TfrmTCDV_TR *>(w);
                        // As in the event history, an intersection takes precedence, and the group
                        // is set only when no intersection was passed.
                        if (a.TCDV_ID)
                            f->SetTCDV_ID(*a.TCDV_ID);
                        else if (a.SA_ID)
                            f->SetSA_ID(*a.SA_ID);
                    }});
    // Detector status and detector history: the selected intersection.
    RegisterWindow({.Action = "actOpenTFDT_NOW",
                    .WindowClass = "TfrmTFDT_NOW",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmHistory, 310}},
                   {NewWindow<TfrmTFDT_NOW>, [](QWidget *w, const TOpenArgs &a) {
                        // Detector windows read only an intersection; a group passed alone is
                        // ignored.
                        if (a.TCDV_ID)
                            static_cast<TfrmTFDT_NOW *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    }});
    RegisterWindow({.Action = "actOpenTFDT_HS",
                    .WindowClass = "TfrmTFDT_HS",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmHistory, 320}},
                   {NewWindow<TfrmTFDT_HS>, [](QWidget *w, const TOpenArgs &a) {
                        if (a.TCDV_ID)
                            static_cast<TfrmTFDT_HS *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    }});
    // Phase operation history: its map page and the main window's live records.
    SetPhaseHistoryHost(PhaseHistoryHostOfProgram());
    // The phase history host is installed just before this registration, so it is already in place
    // by the time the registry can open this window.
    RegisterWindow({.Action = "actOpenTCDV_HS_Phase",
                    .WindowClass = "TfrmTCDV_HS_Phase",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmHistory, 510}},
                   {NewWindow<TfrmTCDV_HS_Phase>, [](QWidget *w, const TOpenArgs &a) {
                        if (a.TCDV_ID)
                            static_cast<TfrmTCDV_HS_Phase *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    }});
    // The traffic analysis chart: the selected intersection, its detectors listed.
    RegisterWindow({.Action = "actOpenEmAnalysis",
                    .WindowClass = "TfrmEmAnalysis",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmHistory, 410}},
                   {NewWindow<TfrmEmAnalysis>, [](QWidget *w, const TOpenArgs &a) {
                        // Like the other hoLc windows, the analysis chart reads only TCDV_ID.
                        if (a.TCDV_ID)
                            static_cast<TfrmEmAnalysis *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    }});
}

// The reports and the traffic statistics.
static void RegisterReportWindows()
{
    // Cycle status by time of day and its history: nothing handed over.
    RegisterWindow({.Action = "actOpenTcdvCycleStatusTodByTime",
                    .WindowClass = "TFormTcdvCycleStatusTodByTime",
                    .Pattern = opGeneric,
                    .Menu = {mmHistory, 640}},
                   {NewWindow<TFormTcdvCycleStatusTodByTime>, [](QWidget *, const TOpenArgs &) {}});
    // This window is registered after the time-of-day window but has menu number 630, lower than
    // that entry's 640. Both cycle status windows use opGeneric and an apply callback that ignores
    // its arguments.
    RegisterWindow({.Action = "actOpenTcdvCycleStatusHistoryByTime",
                    .WindowClass = "TFormTcdvCycleStatusHistoryByTime",
                    .Pattern = opGeneric,
                    .Menu = {mmHistory, 630}},
                   {NewWindow<TFormTcdvCycleStatusHistoryByTime>, [](QWidget *, const TOpenArgs &) {}});
    // The control information report reads the main window's live state when it
    // searches: its state image, live state set and packet time.
    RegisterWindow({.Action = "actOpenTcdvControlInfoReport",
                    .WindowClass = "TFormTcdvControlInfoReport",
                    .Pattern = opOwned,
                    .HandOver = hoGroupAndLc,
                    .Menu = {mmHistory, 610}},
                   {[](const TOpenContext &c) -> QWidget * {
                        // The main window's live-state service may be absent. Every use below
                        // checks the pointer, so the report still opens without it.
                        ILiveState *main = ServiceOf<ILiveState>(c.Main);
                        // The state image and the packet time are passed as callables that capture
                        // the pointer, so they are read when the report searches, not when it
                        // opens. With no service they yield a default TStateImageRef and an
                        // invalid QDateTime, and the live set is passed as nullptr.
                        auto *w = new TFormTcdvControlInfoReport(
                            c.Owner, [main] { return main ? main->LatestStateImage() : TStateImageRef(); },
                            main ? main->LiveLcInfoSet() : nullptr,
                            [main] { return main ? main->LatestPacketDateTime() : QDateTime(); });
                        // This repeats the caption rule of NewWindow, because this factory does
                        // not go through it.
                        if (!c.Caption.isEmpty())
                            w->setWindowTitle(c.Caption);
                        return w;
                    },
                    [](QWidget *w, const TOpenArgs &a) {
                        // Both values are applied when present, group first and intersection
                        // second, the reverse of the order in the signal history window.
                        auto *f = static_cast<TFormTcdvControlInfoReport *>(w);
                        if (a.SA_ID)
                            f->SetSA_ID(*a.SA_ID);
                        if (a.TCDV_ID)
                            f->SetTCDV_ID(*a.TCDV_ID);
                    }});
    // Action control counts use opApplication, with the same group-then-intersection hand-over as
    // the control report.
    RegisterWindow({.Action = "actOpenActControlCount",
                    .WindowClass = "TFormActControlCount",
                    .Pattern = opApplication,
                    .HandOver = hoGroupAndLc,
                    .Menu = {mmHistory, 650}},
                   {NewWindow<TFormActControlCount>, [](QWidget *w, const TOpenArgs &a) {
                        auto *f = static_cast<TFormActControlCount *>(w);
                        if (a.SA_ID)
                            f->SetSA_ID(*a.SA_ID);
                        if (a.TCDV_ID)
                            f->SetTCDV_ID(*a.TCDV_ID);
                    }});
    // The spill-back count report: its menu entry's caption is kept with the
    // report's own texts.
    RegisterWindow({.Action = "actOpenSpillbackCount",
                    .WindowClass = "TFormSpillbackCount",
                    .Pattern = opApplication,
                    .Menu = {mmHistory, 660},
                    .CaptionSection = "TFormSpillbackCount"},
                   {NewWindow<TFormSpillbackCount>, {}});
    // Like the spill-back report, this entry passes an empty apply entry instead of a lambda and
    // sets no hand-over mode.
    RegisterWindow({.Action = "actOpenTcdvOperateInfoReport",
                    .WindowClass = "TFormTcdvOperateInfoReport",
                    .Pattern = opGeneric,
                    .Menu = {mmHistory, 620}},
                   {NewWindow<TFormTcdvOperateInfoReport>, {}});
    // Intersection and detector traffic statistics: the selected intersection.
    RegisterWindow({.Action = "actOpenTCDV_TR_Stt",
                    .WindowClass = "TfrmTCDV_TR_Stt",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmHistory, 230}},
                   {NewWindow<TfrmTCDV_TR_Stt>, [](QWidget *w, const TOpenArgs &a) {
                        // The traffic statistics windows read only TCDV_ID; without it the setter
                        // is not called.
                        if (a.TCDV_ID)
                            static_cast<TfrmTCDV_TR_Stt *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    }});
    RegisterWindow({.Action = "actOpenTFDT_HS_Stt",
                    .WindowClass = "TfrmTFDT_HS_Stt",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmHistory, 330}},
                   {NewWindow<TfrmTFDT_HS_Stt>, [](QWidget *w, const TOpenArgs &a) {
                        if (a.TCDV_ID)
                            static_cast<TfrmTFDT_HS_Stt *>(w)->SetTCDV_ID(*a.TCDV_ID);
                    }});
}

// The two helpers are static to this file. This function, declared in the header, runs them with
// the searches first.
void RegisterHistoryWindows()
{
    RegisterSearchWindows();
    RegisterReportWindows();
}

#include "history/HistoryWindows.h"

#include "core/MainContracts.h"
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
template <class W>
QWidget *NewWindow(const TOpenContext &c)
{
    auto *w = new W(c.Owner);
    if (!c.Caption.isEmpty())
        w->setWindowTitle(c.Caption);
    return w;
}

} // namespace

void RegisterHistoryWindows()
{
    TMainOpeners::Register(QStringLiteral("TfrmEventHistory"), {
        NewWindow<TfrmEventHistory>,
        [](QWidget *w, const TOpenArgs &a) {
            auto *f = static_cast<TfrmEventHistory *>(w);
            if (a.SA_ID && !a.TCDV_ID)
                f->SA_ID(*a.SA_ID);
            else if (a.TCDV_ID)
                f->TCDV_ID(*a.TCDV_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TEventDayForm"), {
        NewWindow<TEventDayForm>,
        [](QWidget *w, const TOpenArgs &a) {
            static_cast<TEventDayForm *>(w)->SetTCDV_ID(a.TCDV_ID.value_or(0));
        }});
    TMainOpeners::Register(QStringLiteral("TfrmSA_HS_Sgnl"), {
        NewWindow<TfrmSA_HS_Sgnl>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.SA_ID)
                static_cast<TfrmSA_HS_Sgnl *>(w)->SetSA_ID(*a.SA_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TfrmSA_HS_Join"), {
        NewWindow<TfrmSA_HS_Join>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.SA_ID)
                static_cast<TfrmSA_HS_Join *>(w)->SetSA_ID(*a.SA_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TfrmTCDV_HS_Sgnl"), {
        NewWindow<TfrmTCDV_HS_Sgnl>,
        [](QWidget *w, const TOpenArgs &a) {
            auto *f = static_cast<TfrmTCDV_HS_Sgnl *>(w);
            if (a.TCDV_ID)
                f->SetTCDV_ID(*a.TCDV_ID);
            if (a.SA_ID)
                f->SetSA_ID(*a.SA_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TfrmTCDV_TR"), {
        NewWindow<TfrmTCDV_TR>,
        [](QWidget *w, const TOpenArgs &a) {
            auto *f = static_cast<TfrmTCDV_TR *>(w);
            if (a.TCDV_ID)
                f->SetTCDV_ID(*a.TCDV_ID);
            else if (a.SA_ID)
                f->SetSA_ID(*a.SA_ID);
        }});
    // Detector status and detector history: the selected intersection.
    TMainOpeners::Register(QStringLiteral("TfrmTFDT_NOW"), {
        NewWindow<TfrmTFDT_NOW>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.TCDV_ID)
                static_cast<TfrmTFDT_NOW *>(w)->SetTCDV_ID(*a.TCDV_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TfrmTFDT_HS"), {
        NewWindow<TfrmTFDT_HS>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.TCDV_ID)
                static_cast<TfrmTFDT_HS *>(w)->SetTCDV_ID(*a.TCDV_ID);
        }});
    // Phase operation history: its map page and the main window's live records.
    SetPhaseHistoryHost(PhaseHistoryHostOfProgram());
    TMainOpeners::Register(QStringLiteral("TfrmTCDV_HS_Phase"), {
        NewWindow<TfrmTCDV_HS_Phase>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.TCDV_ID)
                static_cast<TfrmTCDV_HS_Phase *>(w)->SetTCDV_ID(*a.TCDV_ID);
        }});
    // The traffic analysis chart: the selected intersection, its detectors listed.
    TMainOpeners::Register(QStringLiteral("TfrmEmAnalysis"), {
        NewWindow<TfrmEmAnalysis>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.TCDV_ID)
                static_cast<TfrmEmAnalysis *>(w)->SetTCDV_ID(*a.TCDV_ID);
        }});
    // Cycle status by time of day and its history: nothing handed over.
    TMainOpeners::Register(QStringLiteral("TFormTcdvCycleStatusTodByTime"),
                           {NewWindow<TFormTcdvCycleStatusTodByTime>, [](QWidget *, const TOpenArgs &) {}});
    TMainOpeners::Register(QStringLiteral("TFormTcdvCycleStatusHistoryByTime"),
                           {NewWindow<TFormTcdvCycleStatusHistoryByTime>, [](QWidget *, const TOpenArgs &) {}});
    // The control information report reads the main window's live state when it
    // searches: its state image, live state set and packet time.
    TMainOpeners::Register(QStringLiteral("TFormTcdvControlInfoReport"), {
        [](const TOpenContext &c) -> QWidget * {
            ILiveState *main = ServiceOf<ILiveState>(c.Main);
            auto *w = new TFormTcdvControlInfoReport(
                c.Owner, [main] { return main ? main->LatestStateImage() : TStateImageRef(); },
                main ? main->LiveLcInfoSet() : nullptr,
                [main] { return main ? main->LatestPacketDateTime() : QDateTime(); });
            if (!c.Caption.isEmpty())
                w->setWindowTitle(c.Caption);
            return w;
        },
        [](QWidget *w, const TOpenArgs &a) {
            auto *f = static_cast<TFormTcdvControlInfoReport *>(w);
            if (a.SA_ID)
                f->SetSA_ID(*a.SA_ID);
            if (a.TCDV_ID)
                f->SetTCDV_ID(*a.TCDV_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TFormActControlCount"), {
        NewWindow<TFormActControlCount>,
        [](QWidget *w, const TOpenArgs &a) {
            auto *f = static_cast<TFormActControlCount *>(w);
            if (a.SA_ID)
                f->SetSA_ID(*a.SA_ID);
            if (a.TCDV_ID)
                f->SetTCDV_ID(*a.TCDV_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TFormSpillbackCount"), {NewWindow<TFormSpillbackCount>, {}});
    TMainOpeners::Register(QStringLiteral("TFormTcdvOperateInfoReport"), {NewWindow<TFormTcdvOperateInfoReport>, {}});
    // Intersection and detector traffic statistics: the selected intersection.
    TMainOpeners::Register(QStringLiteral("TfrmTCDV_TR_Stt"), {
        NewWindow<TfrmTCDV_TR_Stt>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.TCDV_ID)
                static_cast<TfrmTCDV_TR_Stt *>(w)->SetTCDV_ID(*a.TCDV_ID);
        }});
    TMainOpeners::Register(QStringLiteral("TfrmTFDT_HS_Stt"), {
        NewWindow<TfrmTFDT_HS_Stt>,
        [](QWidget *w, const TOpenArgs &a) {
            if (a.TCDV_ID)
                static_cast<TfrmTFDT_HS_Stt *>(w)->SetTCDV_ID(*a.TCDV_ID);
        }});
}

#include "history/HistoryWindows.h"

#include "core/MainContracts.h"
#include "history/EventDayUnit.h"
#include "history/untEventHistory.h"
#include "history/untSA_HS_Join.h"
#include "history/untSA_HS_Sgnl.h"
#include "history/untTCDV_HS_Sgnl.h"
#include "history/untTCDV_TR.h"
#include "history/untTFDT_HS.h"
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

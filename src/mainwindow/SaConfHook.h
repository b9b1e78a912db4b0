#pragma once
// The group membership editor as the main window opens it: its page (a map view
// controller in the editor's panel with the page's calls drawSA, modified, loadEnd
// and sync handed to the editor) and what the page takes of the main window (the
// legend's outline style and marker kinds, the marker list, the live positions).
// Header only: main.cpp installs it; test programs that link the main window
// install it the same way.
#include <QApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <functional>
#include <memory>

#include "core/untDM.h"
#include "foundation/QuorvalBase.h"
#include "mainwindow/MainMapPageUnit.h"
#include "mainwindow/MapBridgeUnit.h"
#include "mainwindow/MapViewControllerUnit.h"
#include "mainwindow/untMain.h"
#include "plans/untSA_E_Conf.h"

// The main window of the program (the editor's owner), if it exists.
inline TfrmMain *SaConfMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TfrmMain *>(w))
            return m;
    return nullptr;
}

inline std::shared_ptr<IMapBridge> MakeSaConfPage(QWidget *window, QWidget *panel)
{
    QPointer<TfrmSA_E_Conf> editor = qobject_cast<TfrmSA_E_Conf *>(window);
    auto *c = new TMapViewController(window, panel, DM ? DM->G_MIN_URL : QString(), {});
    c->SetWebSecurity(false);
    c->SetFocusUnderMouse(true);
    for (const QString &name : {QStringLiteral("drawSA"), QStringLiteral("modified"), QStringLiteral("loadEnd"),
                                QStringLiteral("sync")})
        c->RegisterNative(name, [editor, name](const QVariantList &args) {
            if (editor)
                editor->PageMessage(name, args);
        });
    // A page that cannot load never reports its end: the lists load without it.
    QObject::connect(c, &TMapViewController::pageLoadFailed, window, [editor] {
        if (editor && editor->Page() && editor->Page()->IsLoading())
            editor->PageMessage(QStringLiteral("loadEnd"), {});
    });
    return std::make_shared<TMapViewBridge>(c);
}

// The markers of the set-up: the main window's marker list in its order, each
// with the size and corners of its kind (a kind outside the legend reuses the
// previous intersection's).
inline void FillSaConfSetup(SaMembers::TPageSetup &s)
{
    TfrmMain *main = SaConfMainWindow();
    const TMapLegend legend = main ? main->Legend() : TMapLegend::Defaults();
    s.MarkerColor = QStringLiteral("#") + TColorToHex(legend.Status.State[0]);
    if (!main)
        return;
    int radius = 0, sides = 0;
    for (int lcNo : main->FLC_List()) {
        const PSTT_LC_INFO info = main->LcInfoSet().GetLcInfo(lcNo);
        if (!info)
            continue;
        const int kind = info->virtualLC_No >= 1 ? int(lmcVirtual) : info->tcdv_type;
        if (kind >= 0 && kind <= 4) {
            radius = legend.Radius(kind);
            sides = legend.Corners(kind);
        }
        SaMembers::TPageMarker m;
        m.LcNo = lcNo;
        m.Lat = info->cx.str();
        m.Lng = info->cy.str();
        m.Name = info->ints_name.str();
        m.Radius = radius;
        m.Sides = sides;
        s.Markers << m;
    }
}

inline TSaConfHost SaConfHostOfProgram()
{
    TSaConfHost h;
    h.MakePage = MakeSaConfPage;
    h.FillSetup = FillSaConfSetup;
    h.OutlineStyle = [] {
        SaMembers::TOutlineStyle st;
        TfrmMain *main = SaConfMainWindow();
        const TMapLegend legend = main ? main->Legend() : TMapLegend::Defaults();
        st.Color = QStringLiteral("#") + TColorToHex(legend.SAColor);
        st.Width = legend.SASize;
        st.Opacity = legend.SAOpacity / 20.0;
        return st;
    };
    h.LcPosition = [](int lcNo, QString *lat, QString *lng) {
        TfrmMain *main = SaConfMainWindow();
        const PSTT_LC_INFO info = main ? main->LcInfoSet().GetLcInfo(lcNo) : PSTT_LC_INFO();
        if (!info)
            return false;
        *lat = info->cx.str();
        *lng = info->cy.str();
        return true;
    };
    h.RedrawOutlines = [] {
        if (TfrmMain *main = SaConfMainWindow())
            main->DrawSA();
    };
    return h;
}

// Installs the editor's host; `adjust` may change it (tests: their own page).
inline void InstallSaConf(std::function<void(TSaConfHost &)> adjust = {})
{
    TSaConfHost h = SaConfHostOfProgram();
    if (adjust)
        adjust(h);
    SetSaConfHost(h);
}

/*
 * Builds the program's host for the group membership page. MakeSaConfPage links a map page in the
 * editor's panel, and FillSaConfSetup turns the main window's legend and live intersection data
 * into page markers. SaConfHostOfProgram wires both into a TSaConfHost, along with callbacks that
 * look up the map lists and live state each time the page calls them, so nothing is captured when
 * the host is built.
 */
#include "plans/SaConfPage.h"

#include <QPointer>

#include "centrelink/RC2MMIUnit.h"
#include "core/windows/MainContracts.h"
#include "core/db/untDM.h"
#include "foundation/QuorvalBase.h"
#include "windowkit/MapPageLink.h"

std::shared_ptr<IMapBridge> MakeSaConfPage(QWidget *window, QWidget *panel)
{
    // A page that cannot load never reports its end: the lists load without it.
    TLinkedPageOptions o = WindowPageOptions<TfrmSA_E_Conf>(window);
    o.FocusUnderMouse = true;
    o.ExtraMessages = {QStringLiteral("drawSA"), QStringLiteral("modified"), QStringLiteral("sync")};
    // Without the data module the page gets an empty URL.
    return MakeLinkedMapPage(window, panel, DM ? DM->G_MIN_URL : QString(), o);
}

// The markers of the set-up: the main window's marker list in its order, each with
// the size and corners of its kind (a kind outside the legend reuses the previous
// intersection's).
void FillSaConfSetup(IMainWindow *main, SaMembers::TPageSetup &s)
{
    IMapLists *lists = ServiceOf<IMapLists>(main);
    ILiveState *live = ServiceOf<ILiveState>(main);
    const TMapLegend legend = lists ? lists->Legend() : TMapLegend::Defaults();
    // Set before the early return, so a set-up with no lists or live data still has the legend's
    // colour.
    s.MarkerColor = QStringLiteral("#") + TColorToHex(legend.Status.State[0]);
    const TLC_INFO_SET *set = live ? live->LiveLcInfoSet() : nullptr;
    if (!set || !lists)
        return;
    // Kept across iterations: a marker whose kind is outside 0..4 takes the previous marker's
    // radius and corners, or 0 and 0 if it comes first.
    int radius = 0, sides = 0;
    for (int lcNo : lists->LcMarkerList()) {
        const PSTT_LC_INFO info = set->GetLcInfo(lcNo);
        if (!info)
            continue;
        // A virtual number of 1 or more overrides the controller type as the marker kind.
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

TSaConfHost SaConfHostOfProgram()
{
    TSaConfHost h;
    h.MakePage = MakeSaConfPage;
    h.FillSetup = [](SaMembers::TPageSetup &s) { FillSaConfSetup(FindMainWindow(), s); };
    h.OutlineStyle = [] {
        SaMembers::TOutlineStyle st;
        IMapLists *lists = FindService<IMapLists>();
        const TMapLegend legend = lists ? lists->Legend() : TMapLegend::Defaults();
        st.Color = QStringLiteral("#") + TColorToHex(legend.SAColor);
        st.Width = legend.SASize;
        // The legend's opacity is scaled by 20, so a stored 10 gives 0.5.
        st.Opacity = legend.SAOpacity / 20.0;
        return st;
    };
    h.LcPosition = [](int lcNo, QString *lat, QString *lng) {
        ILiveState *live = FindService<ILiveState>();
        const TLC_INFO_SET *set = live ? live->LiveLcInfoSet() : nullptr;
        // With no live set, an empty info makes the lookup fail and return false.
        const PSTT_LC_INFO info = set ? set->GetLcInfo(lcNo) : PSTT_LC_INFO();
        if (!info)
            return false;
        *lat = info->cx.str();
        *lng = info->cy.str();
        return true;
    };
    h.RedrawOutlines = [] {
        if (IMapLists *lists = FindService<IMapLists>())
            lists->RedrawSaOutlines();
    };
    return h;
}

/*
 * Supplies the program's map pages and progress panel to the movement arrow editor and the plan
 * sheet, through host structures filled with factory functions. Each page is made by
 * MakeLinkedMapPage from the window's own options and a URL held by DM, or an empty URL when DM is
 * absent. Each layer-thread starter acts only when it is handed the matching window type.
 */
#include "intersection/IntersectionMapPages.h"

#include <QPointer>

#include "core/progress/AllExecutorPanelUnit.h"
#include "core/windows/MainContracts.h"
#include "core/db/untDM.h"
#include "mapview/WindowMapPage.h"
#include "windowkit/MapPageLink.h"

namespace {

// The batch progress panel as the sheet's export of all intersections shows it.
class TPlanSheetProgress : public IPlanSheetProgress
{
public:
    // The panel is held through a QPointer, so any call made after the panel is destroyed does
    // nothing, and Widget() then returns null.
    explicit TPlanSheetProgress(TAllExecutorProgress *panel) : FPanel(panel) {}
    QWidget *Widget() const override { return FPanel; }
    void Init(const QString &title, int parts) override
    {
        if (FPanel)
            FPanel->Init(title, parts);
    }
    void IncPartsByOne() override
    {
        if (FPanel)
            FPanel->IncPartsByOne();
    }
    void SetIsAvailableClose(bool value) override
    {
        if (FPanel)
            FPanel->SetIsAvailableClose(value);
    }
    void Realign() override
    {
        if (FPanel)
            FPanel->Realign();
    }

private:
    QPointer<TAllExecutorProgress> FPanel;
};

} // namespace

std::shared_ptr<IMapBridge> MakeMvmtEditorPage(QWidget *window, QWidget *panel)
{
    TLinkedPageOptions o = WindowPageOptions<TfrmTCDV_E_PhaseMvmt>(window);
    // The page-dirty message is added to the messages the window's own options already carry.
    o.ExtraMessages << TMapPageLink::PageDirtyMessage(); // an arrow dragged
    // The editor is captured through a QPointer, so console text that arrives after the window is
    // gone is dropped.
    QPointer<TfrmTCDV_E_PhaseMvmt> editor = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(window);
    o.OnConsole = [editor](const QString &message) {
        if (editor)
            editor->ConsoleMessage(message);
    };
    return MakeLinkedMapPage(window, panel, DM ? DM->G_EDITOR_URL : QString(), o);
}

TMvmtEditorHost MvmtEditorHostOfProgram()
{
    TMvmtEditorHost h;
    h.MakePage = MakeMvmtEditorPage;
    h.StartLayerThreads = [](const QString &area, QWidget *w) {
        if (auto *editor = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(w))
            StartNodeLinkThreads(area, editor->Page());
    };
    return h;
}

std::shared_ptr<IMapBridge> MakePlanSheetPage(QWidget *window, QWidget *panel)
{
    TLinkedPageOptions o = WindowPageOptions<TfrmTCDV_Conf>(window);
    o.WebSecurity = true;
    return MakeLinkedMapPage(window, panel, DM ? DM->G_MONITOR_URL : QString(), o);
}

IPlanSheetProgress *MakePlanSheetProgress(QWidget *owner, const QString &title, int width, int parts, bool &running,
                                          std::function<void()> onClose)
{
    auto *panel = new TAllExecutorProgress(owner, title, width, parts, running);
    // The owner is the connection's context, so the close callback stops once the owner is
    // destroyed.
    QObject::connect(panel, &TAllExecutorProgress::closeRequested, owner, [onClose] {
        if (onClose)
            onClose();
    });
    return new TPlanSheetProgress(panel);
}

TPlanSheetHost PlanSheetHostOfProgram()
{
    TPlanSheetHost h;
    h.MakeProgress = MakePlanSheetProgress;
    h.MakePage = MakePlanSheetPage;
    h.StartLayerThreads = [](const QString &area, QWidget *w) {
        if (auto *sheet = qobject_cast<TfrmTCDV_Conf *>(w))
            StartNodeLinkThreads(area, sheet->MapView());
    };
    // The movement legend of the main window.
    h.GreenMvmtColor = [] {
        IMapLists *m = FindService<IMapLists>();
        // Without the map lists service, the legend falls back to green (0, 128, 0) and movement
        // labels are off.
        return m ? m->Legend().GreenMvmt : QColor(0, 128, 0);
    };
    h.MvmtLabels = [] {
        IMapLists *m = FindService<IMapLists>();
        return m && m->Legend().ShowMvmtNo;
    };
    return h;
}

#include "intersection/IntersectionMapPages.h"

#include <QPointer>

#include "core/AllExecutorPanelUnit.h"
#include "core/MainContracts.h"
#include "core/untDM.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "mapview/WindowMapPage.h"

namespace {

// The batch progress panel as the sheet's export of all intersections shows it.
class TPlanSheetProgress : public IPlanSheetProgress
{
public:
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
    auto *editor = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(window);
    auto *c = new TMapViewController(window, panel, DM ? DM->G_EDITOR_URL : QString(), {});
    c->SetWebSecurity(false);
    for (const QString &name :
         {QStringLiteral("getLimitedNodeLink"), QStringLiteral("loadEndEx"), QStringLiteral("loadEnd")})
        c->RegisterNative(name, [editor, name](const QVariantList &args) {
            if (editor)
                editor->PageMessage(name, args);
        });
    QObject::connect(c, &TMapViewController::consoleMessage, window,
                     [editor](int, const QString &message, int, const QString &) {
                         if (editor)
                             editor->ConsoleMessage(message);
                     });
    OnMapPageFailure(c, window, [editor] {
        if (editor)
            editor->PageLoadFailed();
    });
    return std::make_shared<TMapViewBridge>(c);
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
    auto *sheet = qobject_cast<TfrmTCDV_Conf *>(window);
    auto *c = new TMapViewController(window, panel, DM ? DM->G_MONITOR_URL : QString(), {});
    for (const QString &name :
         {QStringLiteral("getLimitedNodeLink"), QStringLiteral("loadEndEx"), QStringLiteral("loadEnd")})
        c->RegisterNative(name, [sheet, name](const QVariantList &args) {
            if (sheet)
                sheet->PageMessage(name, args);
        });
    return std::make_shared<TMapViewBridge>(c);
}

IPlanSheetProgress *MakePlanSheetProgress(QWidget *owner, const QString &title, int width, int parts, bool &running,
                                          std::function<void()> onClose)
{
    auto *panel = new TAllExecutorProgress(owner, title, width, parts, running);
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
        return m ? m->Legend().GreenMvmt : QColor(0, 128, 0);
    };
    h.MvmtLabels = [] {
        IMapLists *m = FindService<IMapLists>();
        return m && m->Legend().ShowMvmtNo;
    };
    return h;
}

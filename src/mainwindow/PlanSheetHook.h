/*
 * Connects the plan sheet's host hooks to the running program. InstallPlanSheet fills a
 * TPlanSheetHost and hands it to SetPlanSheetHost. The host holds factories for the page and the
 * progress panel, a starter of the node and link threads on the controller behind the sheet's
 * page, and two readers of the main window's legend. The legend readers look up the main window
 * again on every call, so they fall back to defaults when it is gone.
 */
#pragma once
// The operation plan sheet as the program runs it: its map page (a map view
// controller showing the intersection monitor page in the sheet's panel, the
// page's native calls handed to the sheet), the page's layer threads and the
// movement legend of the main window. Header only: main.cpp installs it.
#include <QApplication>
#include <QPointer>
#include <memory>

#include "core/untDM.h"
#include "intersection/untTCDV_Conf.h"
#include "mainwindow/LinkThreadUnit.h"
#include "mainwindow/MapBridgeUnit.h"
#include "mainwindow/MapViewControllerUnit.h"
#include "mainwindow/NodeThreadUnit.h"
#include "mainwindow/untMain.h"
#include "transfer/AllExecutorPanelUnit.h"

inline TfrmMain *PlanSheetMainWindow()
{
    // Takes the first top-level TfrmMain in QApplication's list; returns null when there is none,
    // and callers then use defaults.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TfrmMain *>(w))
            return m;
    return nullptr;
}

inline std::shared_ptr<IMapBridge> MakePlanSheetPage(QWidget *window, QWidget *panel)
{
    // When window is not a TfrmTCDV_Conf, sheet is null and the page's native calls are dropped
    // instead of forwarded.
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
    TAllExecutorProgress *Panel() const { return FPanel; }

private:
    // Held by QPointer: once the panel is destroyed, every forwarding call does nothing and Widget
    // returns null.
    QPointer<TAllExecutorProgress> FPanel;
};

inline IPlanSheetProgress *MakePlanSheetProgress(QWidget *owner, const QString &title, int width, int parts,
                                                 bool &running, std::function<void()> onClose)
{
    auto *panel = new TAllExecutorProgress(owner, title, width, parts, running);
    // The handler's context is owner, so the connection ends when owner is destroyed; an empty
    // onClose is ignored.
    QObject::connect(panel, &TAllExecutorProgress::closeRequested, owner, [onClose] {
        if (onClose)
            onClose();
    });
    return new TPlanSheetProgress(panel);
}

inline void InstallPlanSheet()
{
    TPlanSheetHost h;
    h.MakeProgress = MakePlanSheetProgress;
    h.MakePage = MakePlanSheetPage;
    h.StartLayerThreads = [](const QString &area, QWidget *w) {
        auto *sheet = qobject_cast<TfrmTCDV_Conf *>(w);
        // Layer threads start only when the sheet's map view is a TMapViewBridge (the kind
        // MakePage returns) and a data module exists; the node and link threads then both work on
        // that controller for the area.
        auto *bridge = sheet ? dynamic_cast<TMapViewBridge *>(sheet->MapView()) : nullptr;
        if (!bridge || !DM)
            return;
        TNodeThread::Create(area, DM->ConnectionFactory(), bridge->Controller());
        TLinkThread::Create(area, DM->ConnectionFactory(), bridge->Controller());
    };
    h.GreenMvmtColor = [] {
        TfrmMain *m = PlanSheetMainWindow();
        // Without a main window, the colour falls back to QColor(0, 128, 0) and movement numbers
        // are hidden.
        return m ? m->Legend().GreenMvmt : QColor(0, 128, 0);
    };
    h.MvmtLabels = [] {
        TfrmMain *m = PlanSheetMainWindow();
        return m && m->Legend().ShowMvmtNo;
    };
    SetPlanSheetHost(h);
}

#include <QAction>

#include "control/ControlWindows.h"
#include "core/CoreWindows.h"
#include "core/untStartup.h"
#include "intersection/IntersectionWindows.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/PriorityWindows.h"
#include "plans/PlansWindows.h"
#include "transfer/TransferWindows.h"

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // before the application object exists
    // Every library registers the windows the main window's actions open.
    RegisterCoreWindows();
    RegisterControlWindows();
    RegisterIntersectionWindows();
    RegisterPlansWindows();
    RegisterTransferWindows();
    RegisterPriorityWindows();
    RegisterMainWindow();
    // The current-event window and the state list behind the status counters.
    TMainServices::Current().CurrentEventFactory = [](TfrmMain *m) { return CreateCurrentEventWindow(m, m); };
    TMainServices::Current().StateListOpener = [](TfrmMain *m, const TStateListFilter &filter) {
        if (QAction *a = m->Action(QStringLiteral("actOpenTCDV_M_State")))
            a->trigger();
        ApplyStateListFilter(filter);
    };
    return RunConsole(argc, argv);
}

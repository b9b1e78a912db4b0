#include "mainwindow/ConsoleWindows.h"

#include <QAction>

#include "control/ControlWindows.h"
#include "core/windows/CoreWindows.h"
#include "history/HistoryWindows.h"
#include "intersection/IntersectionWindows.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "network/NetworkWindows.h"
#include "plans/PlansWindows.h"
#include "transfer/TransferWindows.h"

void RegisterConsoleWindows()
{
    RegisterCoreWindows();
    RegisterControlWindows();
    RegisterIntersectionWindows();
    RegisterPlansWindows();
    RegisterTransferWindows();
    RegisterHistoryWindows();
    RegisterNetworkWindows();
    RegisterMainWindow();
    // The current-event window and the state list behind the status counters.
    TMainServices::Current().CurrentEventFactory = [](TfrmMain *m) { return CreateCurrentEventWindow(m, m); };
    TMainServices::Current().StateListOpener = [](TfrmMain *m, const TStateListFilter &filter) {
        if (QAction *a = m->Action(QStringLiteral("actOpenTCDV_M_State")))
            a->trigger();
        ApplyStateListFilter(filter);
    };
    // The network editor's page is made ready once the main map is up.
    TMainServices::Current().MapIdle = [](TfrmMain *m) { PrepareOvikEditorPage(m); };
}

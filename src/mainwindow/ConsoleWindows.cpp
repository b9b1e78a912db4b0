#include "mainwindow/ConsoleWindows.h"

#include <QAction>

#include "control/ControlWindows.h"
#include "core/CoreWindows.h"
#include "intersection/IntersectionWindows.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "plans/PlansWindows.h"
#include "transfer/TransferWindows.h"

void RegisterConsoleWindows()
{
    RegisterCoreWindows();
    RegisterControlWindows();
    RegisterIntersectionWindows();
    RegisterPlansWindows();
    RegisterTransferWindows();
    RegisterMainWindow();
    // The current-event window and the state list behind the status counters.
    TMainServices::Current().CurrentEventFactory = [](TfrmMain *m) { return CreateCurrentEventWindow(m, m); };
    TMainServices::Current().StateListOpener = [](TfrmMain *m, const TStateListFilter &filter) {
        if (QAction *a = m->Action(QStringLiteral("actOpenTCDV_M_State")))
            a->trigger();
        ApplyStateListFilter(filter);
    };
}

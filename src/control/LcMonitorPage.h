#pragma once
// The intersection monitor as the program opens it: its page (a map view controller
// in the monitor's panel, the page's native calls handed to the monitor, a failed
// load or an ended renderer clearing the loading flag), its layer threads, and what
// it takes of the main window (live set, legend, page settings, monitor list,
// database error texts). RegisterControlWindows registers the window class
// TfrmTCDV_M with these; a test builds the same host and changes what it needs.
#include <QString>
#include <memory>

#include "control/untTCDV_M.h"

class IMainWindow;
class IMapBridge;
class QWidget;

// The monitor page in the program.
std::shared_ptr<IMapBridge> MakeLcMonitorPage(QWidget *window, QWidget *panel);
// The node and link layers of an area for the monitor's page (threads of their own).
void StartLcMonitorLayerThreads(const QString &area, QWidget *window);
// What the monitor takes of the main window (null: the defaults and no monitor list).
TLcMonitorHost LcMonitorHostOf(IMainWindow *main);

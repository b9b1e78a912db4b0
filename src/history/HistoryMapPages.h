#pragma once
// The phase operation history's map as the program opens it: the intersection
// monitor's page in the window's panel (its native calls handed to the window, a
// failed load or an ended renderer ending the loading), the layer threads, and the
// main window's live records and legend. RegisterHistoryWindows installs it.
#include <QString>
#include <memory>

#include "history/untTCDV_HS_Phase.h"

std::shared_ptr<IMapBridge> MakePhaseHistoryPage(QWidget *window, QWidget *panel);
TPhaseHistoryHost PhaseHistoryHostOfProgram();

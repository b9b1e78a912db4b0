#pragma once
// The map pages of this library's windows as the program makes them, with the map
// view library: the movement arrow editor's page and the operation plan sheet's
// page, the layer threads of each, and the sheet's batch progress panel.
// RegisterIntersectionWindows installs these hosts; a test takes the same host and
// changes what it needs (its own page, no layer threads).
#include <QString>
#include <functional>
#include <memory>

#include "intersection/untTCDV_Conf.h"
#include "intersection/untTCDV_E_PhaseMvmt.h"

class IMapBridge;
class QWidget;

// The movement arrow editor.
std::shared_ptr<IMapBridge> MakeMvmtEditorPage(QWidget *window, QWidget *panel);
TMvmtEditorHost MvmtEditorHostOfProgram();

// The operation plan sheet.
std::shared_ptr<IMapBridge> MakePlanSheetPage(QWidget *window, QWidget *panel);
// The batch progress panel over `owner` as the sheet's export of all intersections
// shows it; its button sets `running` through the panel and calls `onClose`.
IPlanSheetProgress *MakePlanSheetProgress(QWidget *owner, const QString &title, int width, int parts, bool &running,
                                          std::function<void()> onClose);
TPlanSheetHost PlanSheetHostOfProgram();

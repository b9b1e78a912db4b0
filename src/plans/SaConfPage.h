#pragma once
// The group membership editor's page as the program makes it, with the window
// kit: a map view controller in the editor's panel whose calls (the map page
// hand-shake, drawSA, modified and sync) go to the editor, and what the page takes
// of the main window (the legend's outline style and marker kinds, the marker list, the live
// positions). RegisterPlansWindows installs this host; a test takes the same host
// and changes what it needs.
#include <memory>

#include "plans/untSA_E_Conf.h"

class IMainWindow;
class IMapBridge;
class QWidget;

std::shared_ptr<IMapBridge> MakeSaConfPage(QWidget *window, QWidget *panel);
// The markers of the set-up from the main window (null: the legend's defaults and
// no markers).
void FillSaConfSetup(IMainWindow *main, SaMembers::TPageSetup &s);
// The host in the program: the main window is looked up when the page asks.
TSaConfHost SaConfHostOfProgram();

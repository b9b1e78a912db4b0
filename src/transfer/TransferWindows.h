#pragma once
// The window of the controller database transfer: its descriptor, registered for
// the main window's menus, pop-up and tool bar.
void RegisterTransferWindows();

#pragma once
// The registers of the priority signals and of the emergency-vehicle phone
// application: their descriptors, registered for the main window's menus.
void RegisterPriorityWindows();

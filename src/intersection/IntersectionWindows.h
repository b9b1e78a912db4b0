#pragma once
// The windows of the intersection data editors: their descriptors, registered for
// the main window's menus, pop-up and tool bar.
void RegisterIntersectionWindows();

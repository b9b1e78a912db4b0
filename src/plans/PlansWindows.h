#pragma once
// The windows of the plan editors: their descriptors, registered for the main
// window's menus and pop-up.
void RegisterPlansWindows();

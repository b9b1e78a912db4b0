#pragma once
// Registers the history windows with the main window's openers: the event history
// (also opened by the intersection monitor), the daily event statistics, the group
// signal-operation history and the group merge history.
void RegisterHistoryWindows();

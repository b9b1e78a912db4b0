#pragma once
// Every window of the console joins the main window's openers here, once, before the
// main window is created: each library registers its own windows, and the main
// window gets the makers of the windows behind its status counters. The program and
// the tests that open every window call this one function, so that a library that
// registers new windows is added in one place.
void RegisterConsoleWindows();

#include "mainwindow/ConsoleWindows.h"
#include "core/login/untStartup.h"
#include "mapview/MapViewControllerUnit.h"

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // before the application object exists
    // Every library registers the windows the main window's actions open.
    RegisterConsoleWindows();
    // The browser runtime starts with the application, before any thread of ours.
    return RunConsole(argc, argv, StartMapViewRuntime);
}

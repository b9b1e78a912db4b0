#pragma once
// The windows of the road network as the program makes them: the network editor's
// page (with the map view library), its three loader threads, the map window
// frame's page, and the registration of the editor for the main window's action.
#include <QString>
#include <memory>

class IMapBridge;
class QWidget;
class TFormOvikEditor;
struct TOvikEditorHost;
struct TMapFrameHost;
struct TPointEditorHost;

std::shared_ptr<IMapBridge> MakeOvikEditorPage(QWidget *window, QWidget *panel);
// Starts the node, link and detector loaders of the editor, each on a thread with a
// connection of its own; each hands its rows and its page script back to the
// window on the user-interface thread (a closed window gets nothing).
void StartOvikLoaders(TFormOvikEditor *window);
TOvikEditorHost OvikEditorHostOfProgram();
// One editor page made ready ahead (after the login, once the console is idle): a
// hidden page that loads the editor's page once; the next editor window opened takes
// it instead of loading its own, and another is made ready once that window has
// closed. Never more than one is held; nothing when the page file is missing. The
// page is a hidden child of `owner` (the main window) and goes with it.
void PrepareOvikEditorPage(QWidget *owner);
bool OvikEditorPageReady(); // the page made ready has loaded and is not taken
void DropReadyOvikEditorPage(); // frees the page held ready and makes no other
TMapFrameHost MapFrameHostOfProgram();
// The node and detector editors' page with its native functions.
TPointEditorHost PointEditorHostOfProgram();

void RegisterNetworkWindows();

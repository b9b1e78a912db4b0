#pragma once
// What a library tells the main window about each of its windows: one descriptor per
// window, registered by the library's own Register…Windows function. From the
// descriptors the main window makes its actions, its menu bar, the map's pop-up
// menu, its tool bar, its shortcuts and the grade rules; it names no window itself.
//
//     RegisterWindow({.Action = "actOpenTFDT_HS", .WindowClass = "TfrmTFDT_HS",
//                     .Pattern = opOwned, .HandOver = hoLc,
//                     .Menu = {mmHistory, 320}},
//                    {NewWindow<TfrmTFDT_HS>, ApplyLc<TfrmTFDT_HS>});
//
// The action's caption is the text "<Action>.Caption" of the section CaptionSection
// of the language tables (the main window's own section unless the library keeps it
// in its own); the hint, when there is one, is "<Action>.Hint" beside it.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/windows/MainContracts.h"

// How an action opens its window.
enum TOpenPattern {
    opNone = 0, // opens no window (a handler of its own, or no effect)
    opOwned, // one window owned by the main window, handed the selection at creation
    opGeneric, // one window owned by the application, handed no selection
    opApplication, // one window owned by the application, handed the selection
    opModalFreed, // modal dialog, freed after it closes
    opModal, // modal tool, a new one each time
    opResident // created at start-up, shown or brought to the front
};

// What of the selection an action hands over.
enum THandOver {
    hoNone = 0,
    hoGroup, // SA_ID := the selected group
    hoLc, // TCDV_ID := the selected intersection
    hoGroupAndLc, // both
    hoLcOrGroup // TCDV_ID when no group is selected or an intersection is,
                // otherwise SA_ID
};

// The menus of the main window's menu bar, left to right.
enum TMainMenu {
    mmNone = -1,
    mmSystem = 0,
    mmEdit, // managers only
    mmMonitor,
    mmEvents,
    mmHistory,
    mmTools, // managers only
    mmAdmin, // admin mode only
    mmCount
};

// Who sees a menu entry besides the rules of its menu.
enum TMenuShown {
    msEveryone = 0,
    msAdministrator, // grade 1
    msAdministratorInAdminMode // grade 1 in admin mode
};

// Who may use an action at all (menu, pop-up, tool bar and shortcut alike): the
// action is disabled and hidden for the other grades.
enum TGradeRule {
    grEveryone = 0,
    grManager, // grades 1 and 3
    grOperator // grades 1, 2 and 3
};

// Where an entry sits in its menu: entries are sorted by Order, and a separator
// goes between entries whose Order differs in the hundreds. An entry of a
// third-level menu names it (SubMenu); the third-level menu sits at Order and its
// entries follow SubOrder.
struct TMenuPlace
{
    TMainMenu Menu = mmNone;
    int Order = 0;
    TMenuShown Shown = msEveryone;
    const char *SubMenu = "";
    int SubOrder = 0;
};

// The main window's pop-up menus on the map and the trees: "pmLC" (entries below 100
// above its two edit menus, the rest after them), "pmLcEdit" (intersection
// editors) and "pmSaEdit" (group editors). Tag: the kinds of node the entry serves.
struct TPopupPlace
{
    const char *Popup = "";
    int Order = 0;
    int Tag = 1;
};

struct TWindowDescriptor
{
    const char *Action = "";
    // The window class; empty for an action that opens no window of the registry.
    const char *WindowClass = "";
    TOpenPattern Pattern = opNone;
    THandOver HandOver = hoNone;
    TMenuPlace Menu;
    QList<TPopupPlace> Popups;
    // The place on the tool bar (0: none; sorted ascending) and its button's name.
    int ToolBarOrder = 0;
    const char *ToolButton = "";
    // A shortcut that always works, and one that works only while the main window is
    // active.
    const char *Shortcut = "";
    const char *ActiveShortcut = "";
    TGradeRule Rule = grEveryone;
    const char *CaptionSection = "TfrmMain";
    bool Separator = false;
    bool NoEffect = false; // exists with a caption but does nothing
    // How the window is made and handed what the opener gives (kept with the window
    // class in TMainOpeners).
    TWindowClassHooks Hooks;
};

class TWindowDescriptors
{
public:
    // Adds (or replaces, by action) a descriptor; a window class with a factory is
    // registered in TMainOpeners with its hooks.
    static void Register(const TWindowDescriptor &descriptor);
    // Every registered descriptor, in the order of registration.
    static const QList<TWindowDescriptor> &All();
    static const TWindowDescriptor *Find(const QString &action);
    // Counts the changes, so that a list built from the descriptors knows when to
    // build itself again.
    static int Generation();
};

// A library's registration of one window: its descriptor, with the hooks that make it.
void RegisterWindow(TWindowDescriptor descriptor, TWindowClassHooks hooks = {});

// The factory of a window that takes only its owner.
template <class W> QWidget *CreateOwned(const TOpenContext &c)
{
    return new W(c.Owner);
}

#pragma once
// The main window's action list and its window openers.
//
// Every action of the main window comes from a descriptor (core/windows/WindowDescriptor.h):
// the main window's own actions (its panels, requests, bookmarks and tools) from its
// own list, and every window of a library from the descriptors the library
// registers. MainActionDefs() is the action list the descriptors make: the name, how
// it opens its window, which part of the current selection it hands over and its
// keyboard shortcut. Captions are the keys "<name>.Caption" of the descriptor's
// caption section (the main window's language table unless the library keeps its
// own).
//
// Windows are found through the registry of window classes (TMainOpeners in
// core/windows/MainContracts.h), into which every library registers its own windows. An
// action whose window class is not registered opens nothing and tells the operator
// so in a message box (MissingWindowClasses lists them). A non-modal window exists once:
// it is kept in the one-instance window registry (WindowRegistry.h) under its class
// name, so executing its action again brings it to the front and hands it nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"

class QRect;


struct TMainActionDef
{
    const char *Name;
    TOpenPattern Pattern;
    const char *WindowClass; // empty for opNone
    THandOver HandOver;
    const char *Shortcut;    // fixed shortcut ("" none; the ten shortcuts that work
                             // only while the main window is active are not here)
    bool Separator;
    bool NoEffect;           // exists with a caption but does nothing
};

// The descriptors of every action of the main window: its own first, then those the
// libraries registered, in the order of registration.
const QList<TWindowDescriptor> &MainDescriptors();
// Every action of the main window, in the order of MainDescriptors().
const QList<TMainActionDef> &MainActionDefs();
const TMainActionDef *FindMainActionDef(const QString &name);
// The shortcuts given while the main window is active (removed when it is not):
// action name, key sequence.
const QList<QPair<const char *, const char *>> &MainActiveShortcuts();

// What an action hands its window for a selection (group FSA_ID, intersection
// FTCDV_ID); the window's registration takes the fields it uses.
TOpenArgs HandOverArgs(const TMainActionDef &def, int saId, int tcdvId);

// Opens the window of an action by its pattern (one instance of a non-modal window:
// an open one is only brought to the front; modal ones are freed after use), hands
// it the selection and the placement its registration asks for. set: the live
// state set (positions of the selected intersection); mainGeometry: the main
// window's position (frame) and size. False when the class is not registered (the
// operator is told in a message box that the window is not available yet) or its
// factory made nothing.
bool OpenActionWindow(const TMainActionDef &def, const TOpenContext &ctx, const TLC_INFO_SET &set,
                      const QRect &mainGeometry);

// Window classes of the action list that nothing has registered yet (resident
// windows excepted).
QStringList MissingWindowClasses();

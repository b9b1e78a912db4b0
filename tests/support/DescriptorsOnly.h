#pragma once
// The descriptors of further libraries without their windows: the main window gets
// every action, menu entry, pop-up entry and tool-bar button those libraries
// register, while their windows stay "not built yet" (the items say so), as in a
// test that made only some libraries' windows.
#include <QStringList>
#include <initializer_list>

#include "core/windows/MainContracts.h"

inline void RegisterDescriptorsOnly(std::initializer_list<void (*)()> registrations)
{
    const QStringList made = TMainOpeners::Classes();
    for (void (*registration)() : registrations)
        registration();
    for (const QString &cls : TMainOpeners::Classes())
        if (!made.contains(cls))
            TMainOpeners::UnregisterForTest(cls);
}

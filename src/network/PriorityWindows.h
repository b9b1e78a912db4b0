#pragma once
// The registers of the priority signals and of the emergency-vehicle phone
// application, and the actions of the main window that open them.
#include <QList>
#include <QString>
#include <functional>

#include "core/MainContracts.h"

class QWidget;

struct TPriorityWindow
{
    QString Action;
    QString WindowClass;
    std::function<QWidget *(QWidget *owner)> Create;
    // Hands a window it created what the opener gives; empty for windows that take nothing.
    std::function<void(QWidget *w, const TOpenArgs &args)> Apply;
    // Where the window opens (the map windows: the initial map position).
    TOpenPlacement Placement = oplDefault;
};

// The windows this library provides, by the main window's action names.
const QList<TPriorityWindow> &PriorityWindows();
void RegisterPriorityWindows();

#pragma once
// The windows of the plan editors and the actions that open them.
#include <QList>
#include <QString>
#include <functional>

#include "core/MainContracts.h"

class QWidget;

struct TPlansWindow
{
    QString Action;
    QString WindowClass;
    std::function<QWidget *(QWidget *owner)> Create;
    // Hands a window it created what the opener gives (intersection, group, modal ...).
    std::function<void(QWidget *w, const TOpenArgs &args)> Apply;
    // Where the main window opens it (a TOpenPlacement; 0 = by itself).
    int Placement = 0;
};

// The editors this library provides, by the main window's action names.
const QList<TPlansWindow> &PlansWindows();
void RegisterPlansWindows();

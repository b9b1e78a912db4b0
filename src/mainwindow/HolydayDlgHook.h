#pragma once
// The holiday-to-all dialog's parameters-changed button runs the main window's
// own action (its confirmation, result box and event row). Header only: main.cpp
// installs it; test programs that link the main window install it the same way.
#include <QAction>

#include "mainwindow/untMain.h"
#include "transfer/HolydayAllDownloadDlgForm.h"

// Runs the main window's parameters-changed request; false without a main window.
inline bool RunMainReqtParamsChanged()
{
    if (!frmMain)
        return false;
    QAction *a = frmMain->Action(QStringLiteral("actReqtParamsChanged"));
    if (!a)
        return false;
    a->trigger();
    return true;
}

inline void InstallHolydayDlgHook()
{
    TFormHolydayAllDownloadDlg::ReqtParamsChangedHook = [] { RunMainReqtParamsChanged(); };
}

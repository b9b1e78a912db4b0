/*
 * Registers the core kit's two windows with their actions and menu entries: operator accounts
 * (actOpenUSER_E) and program information (actOpenProgramInfo).
 */
#include "core/windows/CoreWindows.h"

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "core/windows/ProgramInfoUnit.h"
#include "core/login/untUSER_E.h"

void RegisterCoreWindows()
{
    // Only a factory is given, building the window over the opener's owner; the three empty
    // entries after it leave the other slots unset.
    RegisterWindow({.Action = "actOpenUSER_E",
                    .WindowClass = "TfrmUSER_E",
                    .Pattern = opModalFreed,
                    .Menu = {mmSystem, 120, msAdministrator}},
                   {[](const TOpenContext &c) -> QWidget * { return new TfrmUSER_E(c.Owner); }, {}, {}, {}});
    RegisterWindow({.Action = "actOpenProgramInfo",
                    .WindowClass = "TProgramInfoForm",
                    .Pattern = opModal,
                    .Menu = {mmSystem, 210}},
                   {[](const TOpenContext &c) -> QWidget * { return new TProgramInfoForm(c.Owner); }, {}, {}, {}});
}

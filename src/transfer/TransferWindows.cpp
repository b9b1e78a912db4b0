/*
 * Registers the controller database transfer window (TfrmTCDV_C_DBUpDn) under its action name,
 * with its menu, pop-up and tool-bar places, shortcut and access rule. Two callbacks go with it.
 * The first creates the window, or reuses the one already open. The second, run with the open
 * arguments, passes an optional TCDV_ID into the window.
 */
#include "transfer/TransferWindows.h"

#include <QList>
#include <QVariant>

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "transfer/untTCDV_C_DBUpDn.h"

void RegisterTransferWindows()
{
    RegisterWindow({.Action = "actOpenTCDV_C_DBUpDn",
                    .WindowClass = "TfrmTCDV_C_DBUpDn",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmMonitor, 250},
                    .Popups = {{"pmLC", 60}},
                    .ToolBarOrder = 40,
                    .ToolButton = "RzToolButton4",
                    .ActiveShortcut = "Ctrl+U",
                    .Rule = grOperator},
                   {[](const TOpenContext &c) -> QWidget * {
                        // One instance: an open window is brought to the front instead.
                        if (frmTCDV_C_DBUpDn) {
                            frmTCDV_C_DBUpDn->raise();
                            frmTCDV_C_DBUpDn->activateWindow();
                            // Returns nullptr instead of the open window, so this path hands back
                            // no new widget.
                            return nullptr;
                        }
                        auto *w = new TfrmTCDV_C_DBUpDn(c.Owner);
                        if (!c.Caption.isEmpty())
                            w->setWindowTitle(c.Caption);
                        return w;
                    },
                    [](QWidget *w, const TOpenArgs &a) {
                        // f is null for any other widget class; when no TCDV_ID is given, the
                        // window keeps the value it already has.
                        if (auto *f = qobject_cast<TfrmTCDV_C_DBUpDn *>(w); f && a.TCDV_ID)
                            f->SetTCDV_ID(*a.TCDV_ID);
                    }});
}

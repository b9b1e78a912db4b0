/*
 * Registers the windows of the priority signals and of the emergency app with the window registry,
 * one RegisterWindow call each. Every call pairs a descriptor (the action that opens the window,
 * its class name, how it is opened and where its menu entry sits) with the functions that make it.
 * CreateOwned of the window's class is the factory for all of them. Most windows use opGeneric and
 * nothing more. The PPC board and the route editor use opOwned and add a second function that
 * copies open arguments into the new window.
 */
#include "network/PriorityWindows.h"

#include "core/windows/WindowDescriptor.h"
#include "network/AppDeviceUnit.h"
#include "network/AppEmergencyHistoryUnit.h"
#include "network/AppEmergencyLocationUnit.h"
#include "network/AppEmergencyProhibitionUnit.h"
#include "network/OBEUnit.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "network/PPCIntUnit.h"
#include "network/PPCLinkUnit.h"
#include "network/LinkLocationHistoryUnit.h"
#include "network/RSEUnit.h"
#include "network/untOptionBoardInfo.h"
#include "network/untPPCBoard.h"

void RegisterPriorityWindows()
{
    // The four app windows share the first three menu fields and the submenu name mnuEmergencyApp,
    // and differ only in the last number. They are registered in a different sequence from those
    // numbers: 20, 50, 30, 40.
    RegisterWindow({.Action = "actAppDeviceOpen",
                    .WindowClass = "TAppDeviceForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 230, msEveryone, "mnuEmergencyApp", 20}},
                   {CreateOwned<TAppDeviceForm>});
    RegisterWindow({.Action = "actAppEmergencyProhibition",
                    .WindowClass = "TAppEmergencyProhibitionForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 230, msEveryone, "mnuEmergencyApp", 50}},
                   {CreateOwned<TAppEmergencyProhibitionForm>});
    RegisterWindow({.Action = "actAppEmergencyHistoryOpen",
                    .WindowClass = "TAppEmergencyHistoryForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 230, msEveryone, "mnuEmergencyApp", 30}},
                   {CreateOwned<TAppEmergencyHistoryForm>});
    RegisterWindow({.Action = "actAppEmergencyLocation",
                    .WindowClass = "TAppEmergencyLocationForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 230, msEveryone, "mnuEmergencyApp", 40}},
                   {CreateOwned<TAppEmergencyLocationForm>});
    RegisterWindow({.Action = "actOpenOBE",
                    .WindowClass = "TOBEForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 220, msEveryone, "mnuPrioritySignal", 40}},
                   {CreateOwned<TOBEForm>});
    RegisterWindow({.Action = "actOpenRSE",
                    .WindowClass = "TRSEForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 220, msEveryone, "mnuPrioritySignal", 50}},
                   {CreateOwned<TRSEForm>});
    // The option board's menu descriptor gives only a menu and a number, with no visibility or
    // submenu fields.
    RegisterWindow({.Action = "actOpenOptionBoard",
                    .WindowClass = "TfrmOptionBoardInfo",
                    .Pattern = opGeneric,
                    .Menu = {mmEdit, 620}},
                   {CreateOwned<TfrmOptionBoardInfo>});
    RegisterWindow({.Action = "actOpenPPCBoardInfo",
                    .WindowClass = "TfrmPPCBoard",
                    .Pattern = opOwned,
                    .HandOver = hoLc,
                    .Menu = {mmEdit, 320}},
                   {CreateOwned<TfrmPPCBoard>, [](QWidget *w, const TOpenArgs &a) {
                        // qobject_cast yields null when the widget is not a TfrmPPCBoard, and
                        // TCDV_ID may be absent. In either case the board opens without SetTCDV_ID
                        // being called.
                        if (auto *board = qobject_cast<TfrmPPCBoard *>(w); board && a.TCDV_ID)
                            board->SetTCDV_ID(*a.TCDV_ID);
                    }});
    RegisterWindow({.Action = "actOpenPPCIntOperateHistory",
                    .WindowClass = "TPPCIntOperateHistoryForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 220, msEveryone, "mnuPrioritySignal", 30}},
                   {CreateOwned<TPPCIntOperateHistoryForm>});
    RegisterWindow({.Action = "actOpenPPCInt",
                    .WindowClass = "TPPCIntForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 220, msEveryone, "mnuPrioritySignal", 10}},
                   {CreateOwned<TPPCIntForm>});
    // The route editor opens at the initial map position.
    RegisterWindow({.Action = "actOpenPPCLink",
                    .WindowClass = "TPPCLinkForm",
                    .Pattern = opOwned,
                    .Menu = {mmTools, 220, msEveryone, "mnuPrioritySignal", 20}},
                   {CreateOwned<TPPCLinkForm>,
                    [](QWidget *w, const TOpenArgs &a) {
                        auto *f = qobject_cast<TPPCLinkForm *>(w);
                        // Without a position in the open arguments, the form keeps its own
                        // latitude, longitude and zoom.
                        if (!f || !a.Position)
                            return;
                        f->SetLat(a.Position->Lat);
                        f->SetLng(a.Position->Lng);
                        // An empty zoom text leaves the form's zoom as it was, while latitude and
                        // longitude are still set.
                        if (!a.Position->Zoom.isEmpty())
                            f->SetZoom(a.Position->Zoom);
                    },
                    {},
                    {},
                    oplMapStart});
    // Like the other mnuPrioritySignal entries, this one sits under mmTools with 220 and
    // msEveryone. Its last number, 60, is the highest of that group.
    RegisterWindow({.Action = "actOpenLinkLocationHistory",
                    .WindowClass = "TLinkLocationHistoryForm",
                    .Pattern = opGeneric,
                    .Menu = {mmTools, 220, msEveryone, "mnuPrioritySignal", 60}},
                   {CreateOwned<TLinkLocationHistoryForm>});
}

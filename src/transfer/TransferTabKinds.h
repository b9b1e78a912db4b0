#pragma once
// The data kinds of the controller database window, one row each: how the kind's
// tab is built, how its centre copy is read and shown when the tab shows, and how
// its controller copy is shown after an upload. Each kind is one struct,
// TTabKind<tab>, in TransferTabKinds.cpp; the window only walks the rows. The
// transfers behind a kind's buttons are installed per family (TransferActions.h),
// its comparison is its row of VerifyKinds() (TransferVerify.h).
#include "transfer/TransferWindowRules.h"

class QVBoxLayout;
class QWidget;
class TfrmTCDV_C_DBUpDn;

struct TTransferTabKind
{
    // Builds the tab's page: its buttons, grids and boxes, into `layout`.
    void (*Build)(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout) = nullptr;
    // Reads the centre copy and shows it; false when the read failed (its box was
    // shown and the centre side kept what it showed).
    bool (*ShowCentre)(TfrmTCDV_C_DBUpDn &w) = nullptr;
    // Shows the controller copy as uploaded (a kind not uploaded shows blank).
    void (*ShowController)(TfrmTCDV_C_DBUpDn &w) = nullptr;
};

// The row of a tab (a tab without pieces of its own: an empty row).
const TTransferTabKind &TransferTabKind(TTransferTab tab);

// A kind's struct (the window lets them fill its pages); TTabKind<-1> holds what
// the kinds share.
template <int Tab>
struct TTabKind;

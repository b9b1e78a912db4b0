#pragma once
// The data kinds of the controller database window, one row each: how the kind's
// tab is built, how its centre copy is read and shown when the tab shows, and how
// its controller copy is shown after an upload. Each kind is one struct,
// TTabKind<tab>, in TransferTabKinds.cpp; the window only walks the rows. The
// transfers behind a kind's buttons are installed per family (TransferActions.h),
// its comparison is its row of VerifyKinds() (TransferVerify.h), and how that
// comparison is read from the tab and marked on it is the kind's own here.
#include "transfer/TransferWindowRules.h"

class QVBoxLayout;
class QWidget;
class TfrmTCDV_C_DBUpDn;
enum TVerifyKind : int;

// Which controllers a tab shows for.
enum TTabShown { tsAlways, ts2010Only, tsNever };

// How a verify kind is compared as the window shows it, and its marks taken away.
struct TShownMarks
{
    // Compares the two sides and marks what differs; false in *compared when the
    // sides cannot be compared (no mark, no message, no result). True when they match.
    bool (*Compare)(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, bool *compared) = nullptr;
    void (*Clear)(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind) = nullptr;
};
// The ways there are (TransferVerifyActions.cpp): every grid pair of the kind row
// by row (the kinds that name none of the others), label pairs, holiday columns
// by date, countdown-timer cells.
extern const TShownMarks GridPairMarks;
extern const TShownMarks LabelPairMarks;
extern const TShownMarks HolidayMarks;
extern const TShownMarks CarTimerMarks;

// A verify kind of a tab that compares its own way.
struct TTabMarks
{
    int Kind = -1;
    const TShownMarks *Marks = nullptr;
};

struct TTransferTabKind
{
    // Builds the tab's page: its buttons, grids and boxes, into `layout`.
    void (*Build)(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout) = nullptr;
    // Reads the centre copy and shows it; false when the read failed (its box was
    // shown and the centre side kept what it showed).
    bool (*ShowCentre)(TfrmTCDV_C_DBUpDn &w) = nullptr;
    // Shows the controller copy as uploaded (a kind not uploaded shows blank).
    void (*ShowController)(TfrmTCDV_C_DBUpDn &w) = nullptr;
    TTabShown Shown = tsAlways;
    // The tab's verify kinds compared their own way (unused entries: Kind -1).
    TTabMarks OwnMarks[2];
};

// The row of a tab (a tab without pieces of its own: an empty row).
const TTransferTabKind &TransferTabKind(TTransferTab tab);
// How a verify kind is compared and marked: its tab's own way, else GridPairMarks.
const TShownMarks &ShownMarksOf(TVerifyKind kind);

// A kind's struct (the window lets them fill its pages); TTabKind<-1> holds what
// the kinds share.
template <int Tab>
struct TTabKind;

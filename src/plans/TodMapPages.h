#pragma once
// The signal-map and output-map pages of the TOD plan editor: the two ring
// grids with their commands and their save (checks, questions, write-back,
// reload), and the output-map and lamp-unit grids with their save. The logic
// lives in plans/TodSignalMapUnit.h and plans/TodOutputMapUnit.h. The two
// pages are members of an edit session (SignalMapMember, OutputMapMember):
// their saves run through it, and the editor adds them to its own session so
// that closing asks before their edits are dropped.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/frames/EditSession.h"
#include "foundation/TypeUnit.h"
#include "plans/TodOutputMapUnit.h"
#include "plans/TodSignalMapUnit.h"

class QAction;
class QMenu;
class QModelIndex;
class QWidget;
class QLabel;
class QSplitter;
class QAbstractItemDelegate;
class TGridModel;
class TGridView;
class TfrmSignalStepCodeIndex;

class TTodMapPages : public QObject
{
    Q_OBJECT
public:
    // Builds the widgets into the two (empty) pages of `form`.
    TTodMapPages(QWidget *form, QWidget *signalPage, QWidget *outputPage);

    // What the pages need of the editor: the intersection shown, plan class,
    // controller type, whether it is virtual; OnSaved after a committed save.
    void SetTarget(int lcNo, int planClass, TLcTypeEx type, bool isVirtual);
    std::function<void()> OnSaved;
    // The proposed name of an export (intersection name, "_SignalMap(", plan class, ")").
    std::function<QString()> FNameProvider;

    void LoadSignalMaps();
    void LoadOutputMap();
    // No intersection: every grid of both pages is emptied, nothing can be
    // edited and neither save writes (until SetTarget names one again).
    void Clear();
    // The search buttons of the pages: the editor reloads the page when the
    // number in its edit is the intersection shown, else loads that number
    // (given the page's own loader). Without it the page reloads.
    std::function<void(const std::function<void()> &reloadPage)> Search;
    // After a committed signal-map save (the phase grid follows the rings).
    std::function<void()> OnSignalMapSaved;
    void SaveSignalMaps();
    void SaveOutputMap();
    // Reads the phase rows again as the signal-map save checks them (after the phase
    // grid of the editor was loaded or saved: its own writes are no other console's).
    void ReadPhasesAsRead();
    // The pages as session members (dirty, checks, questions, write, reload).
    const TEditMember &SignalMapMember() const { return FSession.Member(FSignalMember); }
    const TEditMember &OutputMapMember() const { return FSession.Member(FOutputMember); }
    // Writes both rings into one workbook (sheets "링A" and "링B"); `name` is the
    // proposed file name. False when cancelled or not written.
    bool ExportRings(const QString &name);

    TRingType FocusedGrid() const { return FFocusedGrid; }
    // Entering a ring grid (also what its focus-in does).
    void SetFocusedGrid(TRingType ring) { FFocusedGrid = ring; }
    // Shows the step code table (created once, owned by the editor).
    TfrmSignalStepCodeIndex *OpenStepCodeTable();
    TfrmSignalStepCodeIndex *StepCodeTable() const;
    TGridModel *RingModel(int ring) const { return ring == 1 ? FRingA : FRingB; }
    TGridView *RingView(int ring) const { return ring == 1 ? gtvRingA : gtvRingB; }
    TGridModel *OutputModelForTest() const { return FOutputs; }
    TGridModel *LsuTypeModelForTest() const { return FLsuTypes; }
    bool OutputEdited() const { return FOutputEdited; }
    void Retranslate();

    // Whether the editor shows an intersection (ring A's commands and the
    // export need one).
    std::function<bool()> IsShown;
    // The popup menu of a ring grid (pmuRingA, pmuRingB).
    QMenu *RingMenuForTest(int ring) const { return ring == 1 ? pmuRingA : pmuRingB; }
    // The model column both rings highlight (-1 before a cell was focused).
    int HighlightedColumnForTest() const { return FHighlightColumn; }

    TGridView *gtvRingA = nullptr;
    TGridView *gtvRingB = nullptr;
    TGridView *gtvInOutPed = nullptr;
    TGridView *gtvLSUType = nullptr;
    QAction *actSignalMapSearch = nullptr;
    QAction *actSignalMapSave = nullptr;
    QAction *actInOutPedSearch = nullptr;
    QAction *actInOutPedSave = nullptr;
    // Ring grids side by side (down at start) or one above the other.
    QAction *actDispHorz = nullptr;
    QAction *actDispVert = nullptr;
    QSplitter *SplitterRing = nullptr;
    // The footers of the rings: the sums of MIN and MAX.
    QLabel *RingFooter(int ring, bool max) const { return FFooters[(ring - 1) * 2 + (max ? 1 : 0)]; }
    // The LSU-number buttons of the lamp-unit grid: 0 the mouse is outside the
    // cell, 2 inside, 3 inside with the left button down.
    int GetLSUTypeButtonState(int rec, int col) const;
    // The ring cell editors (lamp codes, MIN, MAX) and the output-map cells.
    QAbstractItemDelegate *RingDelegateForTest(int ring) const;
    QAbstractItemDelegate *OutputDelegateForTest() const;
    // Refreshes the sums under both rings.
    void UpdateFooters();
    // Whether the pages hold an intersection whose cells may be edited.
    bool Editable() const;
    bool SignalLoadFailed() const { return FSignalLoadFailed; }
    bool OutputLoadFailed() const { return FOutputLoadFailed; }

private:
    void SearchPage(const std::function<void()> &reloadPage);
    void RingCommand(int ring, const std::function<void(TGridModel *, TGridView *)> &command);
    // The ring commands, their shortcuts and the popup menus (TodRingGrids.cpp).
    void BuildSignalMapPage(QWidget *form, QWidget *signalPage);
    void BuildRingGrid(QWidget *form, QSplitter *splitter, int ring);
    void BuildOutputMapPage(QWidget *form, QWidget *outputPage);
    void BuildRingCommands(QAction *exportRings);
    // Copy, paste and cut: the open cell editor's own while one is open.
    void RingClipboardCommand(int ring, char command);
    void UpdateRingActions();
    // Both rings scroll, focus and highlight together.
    void LinkRings();
    void RingCurrentChanged(int ring, const QModelIndex &current);
    QMenu *pmuRingA = nullptr;
    QMenu *pmuRingB = nullptr;
    QList<QAction *> FRingAActions; // enabled only with an intersection and a focused ring
    bool FFollowing = false; // one ring follows the other: its handlers keep still
    int FHighlightColumn = -1;
    QWidget *FForm;
    QLabel *FFooters[4] = {nullptr, nullptr, nullptr, nullptr};
    QAbstractItemDelegate *FRingDelegates[2] = {nullptr, nullptr};
    QAbstractItemDelegate *FOutputDelegate = nullptr;
    QPoint FLsuHover{-1, -1}; // record, column of the LSU cell under the mouse
    bool FLsuPressed = false;
    bool FCleared = true; // no intersection: nothing to edit or save
    bool eventFilter(QObject *obj, QEvent *e) override;
    TGridModel *FRingA;
    TGridModel *FRingB;
    TGridModel *FOutputs;
    TGridModel *FLsuTypes;
    int FLcNo = 0;
    int FPlanClass = 1;
    TLcTypeEx FType = lctNone;
    bool FVirtual = false;
    bool FOutputEdited = false;
    // The steps as stored when the rings were read, which their save checks.
    std::unique_ptr<TStoredRows> FSignalStored = TodSignalMap::NewStoredSteps();
    // The phase rows as read, which the phases worked out from the rings are
    // written over only where they differ, each checked.
    std::unique_ptr<TStoredRows> FSignalPhases = TodSignalMap::NewStoredPhases();
    // The last save kept the rings unsaved whole (No): nothing was written.
    bool FSignalKept = false;
    // The output map's stored rows as read, which its save checks.
    TodOutputMap::TOutputMapStored FOutputStored = TodOutputMap::NewOutputMapStored();
    // A load that failed leaves its page's grids empty and read-only, without
    // save or ring command, until a load succeeds (both rings are saved together).
    bool FSignalLoadFailed = false;
    bool FOutputLoadFailed = false;
    // What the pages show (intersection, plan class; -1 when nothing was loaded): a
    // reload of the same that loses the connection keeps the rows shown.
    QPair<int, int> FSignalShown{-1, -1};
    int FOutputShown = -1;
    TRingType FFocusedGrid = rtNone;
    QPointer<TfrmSignalStepCodeIndex> FCodeTable;
    void BuildSession();
    TEditSession FSession;
    int FSignalMember = -1, FOutputMember = -1;
};

#pragma once
// TFormTcdvTod: the TOD plan editor of one intersection and its group, one plan
// class at a time. Its first page edits the phases and, per plan number, the
// time plan with the group's cycle plan; the statements and row rules live in
// plans/TcdvTodUnit.h, this window connects them to the grids, boxes and
// questions.
//
// Openers create it, set spnTODNo (optional), TCDV_ID and IsModal, and show it.
// After a committed save, closing raises REFRESH_TCDV_TOD on the main window.
//
// Its edit session holds the phase grid, the time plan (with the group's
// plans) and the two map pages: either save of the first page writes the
// phases and the time plan in one transaction; closing, another intersection,
// another plan class or another plan number with unsaved edits asks first.
#include <QList>
#include <QSqlError>

#include "core/frames/EditSession.h"
#include "core/frames/untBase.h"
#include "foundation/TypeUnit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QScrollArea;
class QTabWidget;
class QToolButton;
class IMainWindow;
class TGridModel;
class TGridView;
class TTodMapPages;
class TTodGroupPlans;

class TFormTcdvTod : public TfrmBase
{
    Q_OBJECT
public:
    explicit TFormTcdvTod(QWidget *owner = nullptr);
    ~TFormTcdvTod() override;

    // Entry properties.
    void SetTCDV_ID(int lcNo);
    int TCDV_ID() const { return FTCDV_ID; }
    // Written with the index of the plan-class list: the class is index + 1.
    void SetPLAN_CLSS(int index);
    int PlanClass() const { return FPLAN_CLSS; }
    TRingType FocusedGrid() const;
    // The main window whose live state set the movement editor needs (default:
    // the owner when it is the main window).
    void SetMainForTest(IMainWindow *main) { FMain = main; }

    int SA_ID() const { return FSA_ID; }
    TLcTypeEx LcType() const { return FLCType; }
    int VirtualTCDV_ID() const { return FVirtualTCDV_ID; }
    bool IsVirtual() const { return FVirtualTCDV_ID > 0; }
    bool Searched() const { return FSearched; }
    bool PhaseEdited() const;
    bool SplitEdited() const;
    bool RefreshPendingForTest() const { return FREFRESH_TCDV_TOD; }
    int PlanNumber() const;
    // The plan number the time-plan and day-plan grids hold (read with).
    int HeldPlanNumber() const { return FPlanHeld; }

    // The intersection, plan class or plan number an operator chooses: with
    // unsaved edits the session's question decides; No keeps the edits and the
    // number shown. True when applied.
    bool ChooseTCDV_ID(int lcNo);
    bool ChoosePLAN_CLSS(int index);
    // Unsaved edits of the session ask before they are dropped.

    // Reloads every page of the intersection shown.
    void LoadAll();
    // The controller-type adaptation of the plan-class list and pages.
    void SetupByLcType();

    TGridModel *PhaseModelForTest() const { return FPhaseModel; }
    TGridModel *SplitModelForTest() const { return FSplitModel; }
    // The signal-map and output-map pages.
    TTodMapPages *MapPagesForTest() const { return FMaps; }
    // The group's day, week and special-day plans beside the time plan.
    TTodGroupPlans *GroupPlans() const { return FGroup; }

    // Components.
    QLabel *lblTCDV = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QToolButton *btnTCDV = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QLabel *lblSA = nullptr;
    QLabel *lblSA_NAME = nullptr;
    QComboBox *cbxGennType = nullptr;
    QPushButton *btnClose = nullptr;
    QTabWidget *pclTCDVTOD = nullptr;
    QWidget *tshPhase = nullptr;
    QScrollArea *sbxPhase = nullptr; // the phase page's tab: tshPhase scrolling
    QWidget *tshSignalMap = nullptr;
    QWidget *tshInOutPed = nullptr;
    TGridView *gtvPhase = nullptr;
    TGridView *gtvSplit = nullptr;
    QLabel *lblTODNo = nullptr;
    QSpinBox *spnTODNo = nullptr;
    QList<QCheckBox *> grpSelSplit; // "#1".."#10"

    QAction *actPhaseSearch = nullptr;
    QAction *actPhaseSave = nullptr;
    QAction *actEditMvmt = nullptr;
    QAction *actPhaseCopy = nullptr;
    QAction *actPhasePaste = nullptr;
    QAction *actPhaseDel = nullptr;
    QAction *actSplitSearch = nullptr;
    QAction *actSplitSave = nullptr;
    QAction *actSplitValidate = nullptr;
    QAction *actSplitMultiCopy = nullptr;
    QAction *actSplitCopy = nullptr;
    QAction *actSplitPaste = nullptr;
    QAction *actSplitPasteAll = nullptr;
    QAction *actSplitDel = nullptr;
    QAction *actPhaseExport = nullptr;
    QAction *actSplitExport = nullptr;

public slots:
    void actPhaseSearchExecute();
    void actPhaseSaveExecute();
    void actEditMvmtExecute();
    void actPhaseCopyExecute();
    void actPhasePasteExecute();
    void actPhaseDelExecute();
    void actSplitSearchExecute();
    void actSplitSaveExecute();
    void actSplitValidateExecute();
    void actSplitMultiCopyExecute();
    void actSplitCopyExecute();
    void actSplitPasteExecute();
    void actSplitPasteAllExecute();
    void actSplitDelExecute();
    void spnTODNoChanged(int value);
    // The buttons of the movement-number and link cells: the movement picker
    // (TfrmMvmt_S) and the link picker (TfrmLink_S); OK fills the row's cell.
    void PickMovement(int rec);
    void PickLink(int rec);
    // Enables the actions by the window's state.
    void UpdateActions();

protected:
    void Retranslate() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // A modal run ends here without a close event.
    void done(int result) override;

private:
    void RaiseRefresh();
    void BuildWidgets();
    // The signal-map and output-map pages and how they reach the window.
    void BuildMapPages();
    void BuildActions();
    bool Shown() const; // an intersection is shown (its name is not the not-found text)
    void LoadPhaseGrid();
    void LoadSplitGrid();
    // A search of a number box showing another number loads that number: true then.
    bool SearchShownNumber();
    // The number box and its name show the intersection the grids hold.
    void ShowHeldTCDV();
    // A failed load of a grid (the error shown): true when the grid is emptied and
    // read-only, false when it keeps its rows (a lost connection on a reload of the
    // rows it shows).
    bool GridLoadFailed(TGridModel *model, const QSqlError &error, bool sameShown);
    void CheckPlanNumbers();
    // No intersection: every grid of the window is emptied.
    void ClearGrids();
    void PhaseRowFocused(int rec);
    void PasteSplit(int mode);
    void ShowRefused(const QString &message);
    void PickIntersection();
    void ApplySplitBands();
    // Writes a grid to a workbook named after the intersection, the page and the class.
    void ExportGrid(TGridView *grid, const QString &prefixKey);
    void BuildSession();
    // The save of the first page: phases and time plan through the session.
    void SaveFirstPage();

    IMainWindow *FMain = nullptr;
    TGridModel *FPhaseModel = nullptr;
    // The phase rows of the virtual intersections as read with the phase grid.
    QList<QVariantMap> FVirtualPhases;
    TGridModel *FSplitModel = nullptr;
    int FTCDV_ID = 0;
    int FSA_ID = 0;
    TLcTypeEx FLCType = lctNone;
    int FPLAN_CLSS = 1;
    int FVirtualTCDV_ID = 0;
    bool FSearched = false;
    // A load of the phase or time-plan grid that failed leaves that grid empty,
    // read-only and without save, paste or delete until a load succeeds.
    bool FPhaseLoadFailed = false;
    bool FSplitLoadFailed = false;
    // What the phase and time-plan grids show (empty when nothing was loaded): a
    // reload of the same that loses the connection keeps the rows shown, edits and all.
    QList<int> FPhaseShown;
    QList<int> FSplitShown;
    bool FREFRESH_TCDV_TOD = false;
    QMetaObject::Connection FFocusWatch; // the focus moving turns the Save actions
    bool FShownOnce = false;
    bool FLoading = false;
    TTodMapPages *FMaps = nullptr;
    TTodGroupPlans *FGroup = nullptr;
    int FPhaseMember = -1, FSplitMember = -1;
    bool FKeepCycles = false;
    // The plan number the spinner last took (asked for) and the one the time-plan
    // and day-plan grids were read with: their rows are saved under the latter.
    int FPlanShown = 1;
    int FPlanHeld = 1;
    // Loads the spinner's plan number when the grids hold another one, asking
    // first when their edits would be dropped; false when the grids keep theirs.
    bool TakeSpinnerPlan();
};

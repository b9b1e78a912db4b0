#pragma once
// The controller database window: one controller's data of every kind, the
// centre copy (left) beside the controller copy (right), with download, upload,
// DB save, verify and edit buttons per kind and the all-runs over every visible
// tab. What is shown is decided by TransferWindowRules.h; the window wires it.
//
// The transfers behind the buttons are the window's actions, installed per family
// (TransferActions.h) with SetAction: a click triggers the action (the sender is
// the action), the all-run walk runs it with a null sender. ActionHandler, when
// set, stands in for every button's transfer (the button as sender, or null).
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "transfer/TransferCentreRows.h"
#include "transfer/TransferReaders.h"
#include "transfer/TransferExecutor.h"
#include "transfer/TransferUploaded.h"
#include "transfer/TransferWindowRules.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TGridModel;
class TGridView;
class QTabWidget;
class QToolButton;
class TAllExecutorPanel;
class TCommonCmdPage;
class TFormShadow;

class TfrmTCDV_C_DBUpDn : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTCDV_C_DBUpDn(QWidget *AOwner = nullptr);
    ~TfrmTCDV_C_DBUpDn() override;

    int TCDV_ID() const { return FTCDV_ID; }
    int SA_ID() const { return FSA_ID; }
    TLcTypeEx LCType() const { return FLCType; }
    void SetTCDV_ID(int Value);
    void ClearControllerSide();

    // When set, runs for every action button in place of its action (sender: the
    // button, or null from the all-run).
    std::function<void(QPushButton *button, QObject *sender)> ActionHandler;
    // Names the transfer of a button: the action actionName (a child of the window,
    // enabled with the buttons) runs run(action) when triggered; the button's click
    // triggers it and the all-run walk calls run(nullptr). A second call for the
    // same button replaces the first.
    QAction *SetAction(const QString &actionName, const QString &buttonName,
                       std::function<void(QObject *sender)> run);
    QAction *Action(const QString &actionName) const;
    // Runs the transfer of a button as the all-run walk does (null sender); false
    // when the button has neither an ActionHandler nor an action.
    bool RunButton(QPushButton *button);
    // The time of the latest state image (the main window's packet time); set from
    // the owning main window, an invalid time when there is none.
    std::function<QDateTime()> PacketTime;

    // The all-runs (tag 1 download, 3 save, 4 verify; uploads have their own).
    void actAllExecutorExecute(int tag);
    void actAllUploadExecute();
    void ClickTaggedButtons(QWidget *container, int tag);
    void WMAllExecutorCancel(); // 2026
    void WMAllExecutorClose();  // 2027
    void AddAllExecutorContainer(const QString &caption);
    bool MarkAllExecutorResult(QObject *Sender, bool ok);
    // Whether closing is allowed now (FormCloseQuery).
    bool FormCloseQuery() const;
    bool Doing() const { return FExecutor.FDoing; }
    // A transfer or DB save runs (the executor's flag), or an all-run walks the
    // tabs: every transfer action, the controller choice and the close wait.
    bool Busy() const { return FExecutor.FDoing || FAllRunning; }
    void SetDoing(bool doing);
    // The intersection picker of the number edit: the picked controller is chosen.
    void PickTCDV();
    bool AllExecutorVisible() const { return FAllExecutorVisible; }
    // The question before a download (none during an all-run). A number typed into
    // the box without Enter is put back first, with its name, so that the box shows
    // the controller the download goes to, and the question then names it.
    bool ConfirmDownload();

    TTransferExecutor &Executor() { return FExecutor; }
    // The kinds uploaded successfully since the controller was chosen.
    TUploadedKinds &UploadedKinds() { return FUploaded; }
    TAllExecutorPanel *AllExecutorPanelForTest() const { return FAllExecutorPanel; }
    TCommonCmdPage *CommonCmdPage() const { return FCommonCmdPage; }
    QTabWidget *PageControl() const { return pgcUpDn; }
    QWidget *Tab(TTransferTab tab) const { return FTabs.value(tab); }
    // A grid on the grid kit (a view of a read-only model of its own).
    TGridView *KitGrid(const QString &name) const { return FKitGrids.value(name); }
    QLabel *Label(const QString &name) const { return FLabels.value(name); }
    QPushButton *Button(const QString &name) const { return FButtons.value(name); }
    QComboBox *GennType() const { return cbxGennType; }
    QSpinBox *DayPlanSpinner() const { return spnSA_TODNO; }
    QList<QCheckBox *> DayPlanChecks() const { return grpSelDayPlan; }
    QTimer &TimerCurrTimeForTest() { return FTimerCurrTime; }

    // Centre copies of the blocks, read when their tab shows (what a download sends).
    QByteArray HStartUpCode, HSignalMap, HFlashMap, HDetector, HDayPlan, HWeekPlan, HHoliDayPlan, HFunctionTable,
        HInOutPed, HConflictMap, HVMSMsgs, HVMSSchds, HCarTimer, HSpillBacks;
    // The clock of the latest state image (7 bytes), written on every tick.
    QByteArray HClock = QByteArray(7, 0);
    int FCorrectValue[10][6] = {};
    // The summed column widths of the centre VMS grids, recorded when the window is
    // made (FitVMSGrids).
    int FVMSMsgGridColumnWidth = 0;
    int FVMSSchdGridColumnWidth = 0;
    QHash<QString, QList<int>> FVMSColumnWidths; // by grid name, as made
    // The countdown-timer difference marks (row x 16 + direction), set by the verify.
    QList<int> ChkCarTimer = QList<int>(128, 0);
    // The kinds verified since their controller side was last filled (by
    // VerifiedKey, per plan class and day plan): their marks are painted again
    // whenever the centre side of their tab is shown again.
    QSet<int> VerifiedKinds;

    // Tab show handlers: reload the centre side of a tab. A read that fails (once
    // more on a new connection when the connection was lost) shows the error box
    // and leaves the centre side as it was.
    void ShowTab(TTransferTab tab);
    // Runs the centre-side reads of `read` through the data module's read. Without
    // a centre database nothing runs (the blocks stay zeroed) and it is true; false
    // after the error box of a failed read.
    bool ReadCentre(const std::function<void(const QSqlDatabase &, TReaderError *)> &read);
    // Reads the group the intersection belongs to now into FSA_ID (another console
    // may have moved it since it was chosen); false, the box shown, when it was not read.
    bool ReadGroupOfNow();
    // The controller-side displays (after an upload).
    void DisplayLSide(TTransferTab tab);
    // The difference display of a grid pair ("Startup", "RingA", ...): a cell of a
    // row marked in its compare column whose text differs from its twin is shown
    // in red bold.
    void PaintDifferences(const QString &pair, int compareColumn);
    // An edit button: the kind's editor (opened by class name), modal; the tab's
    // centre side is read again when it has gone.
    void actEditExecute(const QString &buttonName);
    // The editor an edit action has open (modal), nullptr when none.
    QWidget *OpenEditor() const { return FEditor; }
    // The clock tick: the latest state image's time into HClock and the clock label
    // (and the centre clock label too for the clock download).
    void UpdateCurrentTime(bool showInHDateTime = false);

    // The actuated-control variables: what the controls hold, shown from a block,
    // and the three actions (the download asks first unless an all-run is shown).
    TActuateVarView ActuateVarControls() const;
    void DisplayActuateVar(const QByteArray &block);
    void actActuateVarDownloadExecute(QObject *Sender);
    void actActuateVarUploadExecute(QObject *Sender);
    void actActuateVarResetExecute();
    QCheckBox *ActModeBoxForTest() const { return cbxActMode; }
    QCheckBox *ActPedBoxForTest() const { return cbxActPed; }
    // The pause of the all-run walk: waits serving events, never blocking them.
    static void Pause(int ms);
    // The walk's pause around each button (ms).
    int WalkPauseMs = 100;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The data kinds build and fill the window's pages (TransferTabKinds.h).
    template <int Tab>
    friend struct TTabKind;

    void BuildUi();
    QWidget *BuildTab(TTransferTab tab);
    QPushButton *AddButton(QWidget *row, const QString &name, const QString &captionKey, int tag);
    QWidget *ButtonRow(QWidget *parent, const QString &prefix, bool withEdit = true);
    // Takes the all-run tag off buttons that run only by a click.
    void UntagButtons(const QStringList &names);
    // A grid kit view of `columns` columns captioned 1, 2, ..., read-only unless
    // `editable` (every cell typed into; no row states).
    TGridView *AddKitGrid(const QString &name, int columns, QWidget *parent, bool editable = false);
    void SetTabVisibility();
    // The per-row editors' texts on the start-up, detector, output-map and
    // countdown-timer status grids.
    void InstallTextDelegates();
    void InstallDifferenceMarks();
    // Each centre VMS grid and its controller twin: columns stretched to the grid
    // while FitVMSColumns holds, else back to their recorded widths.
    void FitVMSGrids();
    void DoingUpdate();
    void FillGennTypeItems();
    void FitGridTexts();
    void DisplayStartup(TGridModel *grid, const QByteArray &block);
    // Whether a part of a controller-side buffer holds bytes filed from the controller.
    static bool ControllerPartFiled(const QByteArray &block, int at, int size);
    void DisplayRings(bool controller);
    void DisplayFlashMap(bool controller);
    void DisplayDayPlan(bool controller);
    // The holiday row and its month/day captions; an empty block shows the row's
    // caption alone, every date caption empty.
    void DisplayHoliday(TGridView *grid, const QByteArray &block);
    void DisplayReservation(TGridModel *grid, const QByteArray &block);
    void DisplayInOutPed(TGridModel *grid, TGridModel *lsuGrid, const QByteArray &block);
    // The controller's output map with the correction of the centre rows last read
    // (empty values before an upload).
    void DisplayLInOutPed();
    void ApplyConflictLayout(TGridModel *grid);
    void LsuTypeMouse(QTableView *grid, QEvent *e);
    void spnSA_TODNOChange(int value);
    void actAllRun(int tag, const QString &caption);
    QString Tx(const char *key) const;

    int FTCDV_ID = 0;
    int FSA_ID = 0;
    TLcTypeEx FLCType = lctNone;
    bool FAllExecutorVisible = false;
    bool FAllRunning = false; // an all-run walks the tabs
    TTransferExecutor FExecutor;
    TUploadedKinds FUploaded;
    TAllExecutorPanel *FAllExecutorPanel = nullptr;
    TCommonCmdPage *FCommonCmdPage = nullptr;
    QPointer<TFormShadow> Shadow;
    QPointer<QWidget> FEditor; // the editor an edit action has open
    QTimer FTimerCurrTime;

    QTabWidget *pgcUpDn = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QToolButton *btnTCDVPick = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QCheckBox *cbxShowLog = nullptr;
    QAction *actReqtParamsChanged = nullptr;
    QComboBox *cbxGennType = nullptr;
    QSpinBox *spnSA_TODNO = nullptr;
    QList<QCheckBox *> grpSelDayPlan;
    QCheckBox *cbxActMode = nullptr;
    QCheckBox *cbxActPed = nullptr;
    QHash<int, QWidget *> FTabs;
    QHash<QString, TGridView *> FKitGrids;
    QHash<QString, QLabel *> FLabels;
    QHash<QString, QPushButton *> FButtons;
    QList<QPushButton *> FActionButtons; // disabled while busy or without a controller
    struct TButtonRun
    {
        QAction *Action = nullptr;
        std::function<void(QObject *sender)> Run;
    };
    QHash<QString, TButtonRun> FButtonRuns; // by button name
};

extern QPointer<TfrmTCDV_C_DBUpDn> frmTCDV_C_DBUpDn;

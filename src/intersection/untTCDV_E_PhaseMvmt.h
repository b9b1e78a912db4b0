#pragma once
// The movement arrow editor: the arrows of one intersection's phases placed and
// bent on its map page, per plan class, and saved into the phase rows. How the page
// and the layer threads are made comes from the host (SetMvmtEditorHost):
// RegisterIntersectionWindows installs the program's (intersection/IntersectionMapPages.h),
// tests their own page.
#include <QPointer>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

#include "centrelink/RC2MMIUnit.h"
#include "core/windows/MainContracts.h"
#include "intersection/PhaseMvmt.h"
#include "core/frames/WindowCore.h"
#include "windowkit/MapPageLink.h"

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

// What the editor takes of the program around it.
// The arrow page and its layer threads come with the map page host.
struct TMvmtEditorHost : TMapPageHost
{
    // The colour dialog: true with *color when confirmed (platform colour integers).
    std::function<bool(QWidget *owner, int *color)> ChooseColor;
};
void SetMvmtEditorHost(const TMvmtEditorHost &host);
const TMvmtEditorHost &MvmtEditorHost();

class TfrmTCDV_E_PhaseMvmt : public QWidget
{
    Q_OBJECT
public:
    // Create(owner, live record): keeps the live record and takes its number.
    TfrmTCDV_E_PhaseMvmt(QWidget *owner, const PSTT_LC_INFO &liveRecord);
    ~TfrmTCDV_E_PhaseMvmt() override;

    // The intersection: its controller type (the plan classes offered) and main
    // intersection are read now. What the database did not give lays out no plan
    // class, reads and saves nothing of the intersection, and one box names the
    // database (once the window shows).
    void SetTCDV_ID(int lcNo);
    int TCDV_ID() const { return FTCDV_ID; }
    // The intersection's controller type and main intersection were read.
    bool IntersectionRead() const { return !FReadError.isValid(); }
    int VirtualTCDV_ID() const { return FVirtualTCDV_ID; }
    void SetLat(const QString &lat) { FLat = lat; }
    void SetLng(const QString &lng) { FLng = lng; }
    QString Lat() const { return FLat; }
    QString Lng() const { return FLng; }
    // The plan class (1-based) chosen in the drop-down.
    int PlanClass() const;
    void SetPlanClass(int planClass);
    // The settings file (default: the program's own).
    void SetIniFileNameForTest(const QString &file) { FIniFile = file; }

    void LoadPhaseList();
    void btnSearchClick();
    void btnInitClick();
    void btnSaveClick();
    // A click on a phase button (tag = phase * 10 + ring).
    void PhaseClick(int tag);
    // A row of the phase list chosen.
    void PhaseRowChosen(int row);

    // Native calls of the page; true when handled.
    bool PageMessage(const QString &name, const QVariantList &args);
    // Console messages of the page ("savePoint:{...}", "Done").
    void ConsoleMessage(const QString &message);
    // The page set-up, run after every load.
    void InitMapView();
    // The page failed to load or its renderer ended.
    void PageLoadFailed();

    IMapBridge *Page() const { return FPage.get(); }
    const PhaseMvmt::TMvmtSettings &Settings() const { return FSettings; }
    const QStringList &MvmtListForTest() const { return FMvmtList; }
    const TMovementBlock &Movements() const { return FMovements; }
    PSTT_LC_INFO LiveRecord() const { return FLC_INFO; }
    bool CtrlKeyDownForTest() const { return FCtrlKeyDown; }
    int PhaseNo() const { return FPhaseNo; }
    int RingNoForTest() const { return FRingNo; }

    // Widgets (named as in the form; tests use them).
    QTabWidget *pgcMain = nullptr;
    QComboBox *cbxGennType = nullptr;
    QTableWidget *gtvPhase = nullptr;
    QLabel *lblTCDV_ID = nullptr;
    QLabel *lblMovement = nullptr;
    QLabel *lblSelMovement = nullptr;
    QLabel *lblHint = nullptr;
    QSpinBox *edtMvmtLength = nullptr;
    QSpinBox *edtMvmtSize = nullptr;
    QSpinBox *edtOffsetXSize = nullptr;
    QSpinBox *edtOffsetYSize = nullptr;
    QSpinBox *edtOffsetLSize = nullptr;
    QSpinBox *edtResetAngle = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnInit = nullptr;
    QPushButton *btnSave = nullptr;
    QToolButton *btnDefault = nullptr;
    QToolButton *btnMove = nullptr;
    QToolButton *btnHeadRotation = nullptr;
    QToolButton *btnMiddleRotation = nullptr;
    QToolButton *btnShowDevTool = nullptr;
    QToolButton *btnWebViewRefresh = nullptr;
    QAction *actDefault = nullptr;
    QAction *actMove = nullptr;
    QAction *actHeadRotation = nullptr;
    QAction *actMiddleRotation = nullptr;
    QAction *actShowDevTool = nullptr;
    QAction *actWebViewRefresh = nullptr;
    QAction *actClose = nullptr;
    QWidget *pnlDisplay = nullptr;
    QWidget *pnlMapView = nullptr;
    QToolButton *PhaseButton(int phase, int ring) const;
    QLabel *PhaseLabel(int phase, int ring) const;

    // A colour label clicked (Ctrl held: its text colour).
    void MovementColorClick(QLabel *label);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildPhasePage();
    QWidget *BuildDisplayPanel();
    void BuildMapSide(QHBoxLayout *root);
    void ConnectUi();
    void Retranslate();
    void ApplyAdminMode();
    void FillPlanClasses();
    void ReadWindowSettings();
    void WriteWindowSettings();
    void SettingsFromBoxes();
    void ShowColours();
    void HidePhaseButtons();
    void ShowPhaseButtons(int planClass);
    void SelectCurrentRow(int planClass);
    void Run(const QString &script);
    void ToolMode(const QString &mode);
    void NumberBoxChanged();
    bool LoadMovements();
    // The points of the arrows as the page is drawn from them (what a save compares).
    void ReadPointsAsRead();
    void ShowIntersection();
    void WriteCollected();
    void Saved();

    PSTT_LC_INFO FLC_INFO;
    int FTCDV_ID = 0;
    int FVirtualTCDV_ID = 0;
    int FPhaseNo = 0;
    int FRingNo = 0;
    bool FCtrlKeyDown = false;
    QStringList FMvmtList;
    TMovementBlock FMovements{};
    QString FLat, FLng;
    TLcTypeEx FLCType = lct2004;
    // The failure of the last read of the intersection (invalid: read), and whether
    // its box waits for the window to show.
    QSqlError FReadError;
    bool FReadFailureUnshown = false;
    TMapPageLink FMapLink;
    // The language wiring and the edit session (the arrows dragged on the page
    // and not saved) that closing, a redraw and a reload ask through.
    TWindowCore *FCore = nullptr;
    // The plan class whose arrows the page shows (the drop-down's index).
    int FShownPlanIndex = 0;
    bool FShown = false;
    bool FFilling = false;
    QString FIniFile;
    PhaseMvmt::TMvmtSettings FSettings;
    std::unique_ptr<PhaseMvmt::TMvmtSaver> FSaver;
    std::shared_ptr<TStoredRows> FPointsRead;
    std::shared_ptr<IMapBridge> FPage;
    QList<QToolButton *> FBtnGroup;
    QList<QLabel *> FLblGroup;
};

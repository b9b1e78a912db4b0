#pragma once
// The operation plan sheet of one intersection (read-only): phases with their
// arrows, TOD patterns, day, week, reservation and special-day plans, start-up
// main phase and the map, exported into workbooks (one intersection or all).
// What the panels hold comes from intersection/TcdvConf.h, the workbook from
// intersection/TcdvConfExport.h.
#include <QPointer>
#include <QSqlError>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "centrelink/RC2MMIUnit.h"
#include "core/windows/MainContracts.h"
#include "intersection/TcdvConfExport.h"
#include "windowkit/MapPageLink.h"

class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableWidget;
class QToolButton;
class TFormShadow;

// The progress panel of an export of all intersections. The program gives the
// batch panel (TAllExecutorProgress); without one the sheet shows a bar of its own.
class IPlanSheetProgress
{
public:
    virtual ~IPlanSheetProgress() = default;
    virtual QWidget *Widget() const = 0;
    // A new run: title and number of parts, the bar at 0, shown.
    virtual void Init(const QString &title, int parts) = 0;
    virtual void IncPartsByOne() = 0;
    // The run ended: the button closes the panel (else it cancels the run).
    virtual void SetIsAvailableClose(bool value) = 0;
    virtual void Realign() = 0;
};

// What the sheet takes of the program around it (RegisterIntersectionWindows
// installs the program's, intersection/IntersectionMapPages.h).
// The map page and its layer threads come with the map page host (no page: the
// sheet has no map).
struct TPlanSheetHost : TMapPageHost
{
    // Creates the progress panel over `owner` (title, width, parts); it sets
    // `running` and calls `onClose` when its button is pressed. None: the bar.
    std::function<IPlanSheetProgress *(QWidget *owner, const QString &title, int width, int parts, bool &running,
                                       std::function<void()> onClose)>
        MakeProgress;
    // The movement legend's green colour and whether labels are shown.
    std::function<QColor()> GreenMvmtColor;
    std::function<bool()> MvmtLabels;
};
void SetPlanSheetHost(const TPlanSheetHost &host);
const TPlanSheetHost &PlanSheetHost();

class TfrmTCDV_Conf : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTCDV_Conf(QWidget *owner, IMainWindow *main = nullptr);
    ~TfrmTCDV_Conf() override;

    int TCDV_ID() const { return FTCDV_ID; }
    void SetTCDV_ID(int value);
    TLcTypeEx LcType() const { return FLCType; }
    QList<int> DayPlanNos() const { return FiDayPlanNOs; }

    void actSearchExecute();
    void actExportExecute();
    void actExportAllExecute();
    void actSaveMapViewExecute();
    void actImportExecute();
    // Run after a stored import, where the main window is asked to reload its lists.
    std::function<void()> OnImported;
    // The table choice in place of the dialog (tests): the eleven entries; false cancels.
    std::function<bool(QList<quint8> *selection)> ChooseTables;
    // The progress panel of the last export of all (null before the first).
    IPlanSheetProgress *Progress() const { return FProgress.get(); }
    // The progress panel's cancel or close button.
    void AllExecutorCancel();
    bool AllExecutorRunningForTest() const { return FAllExecutorVisible; }
    // Run after each intersection of an export of all (tests cancel there).
    std::function<void(int lcNo)> OnExportAllStep;

    // Native calls of the map page; true when handled.
    bool PageMessage(const QString &name, const QVariantList &args);
    // The page failed to load (its file, its renderer, its load's bound): it loads no more.
    void PageLoadFailed();
    void MapViewInit();
    QString GetMovementScript() const;
    IMapBridge *MapView() const { return FMapView.get(); }
    // The map picture (the page's visible area); null without a page.
    QImage MapPicture() const;
    // What the export writes of the window, with the intersection's name and group
    // read now: false, with the failure, when the database did not give them, or
    // the special days of the group (there is nothing to export then).
    bool Snapshot(TcdvConf::TSheetSnapshot *sheet, QSqlError *error) const;

    // Panels (other code and tests refer to these names).
    QLineEdit *edtTCDV = nullptr;
    QLabel *lblTcdvName = nullptr, *lblSA_NAME = nullptr, *lblTCDV_NAME = nullptr, *lblPHASE_INFO = nullptr;
    QComboBox *cbxGennType = nullptr;
    QTabBar *tcDayPlan = nullptr, *tcLcTod = nullptr;
    QTableWidget *gtvPhaseInfo = nullptr, *gtvTODWin = nullptr, *gtvDayPlan = nullptr, *gtvWeekPlan = nullptr,
                 *gtvFnTab = nullptr, *gtvSpPlan = nullptr;
    QPushButton *btnImport = nullptr, *btnSaveMap = nullptr, *btnRefresh = nullptr, *btnDevTools = nullptr;
    QToolButton *btnExport = nullptr;
    QWidget *pnlMapView = nullptr;
    QProgressBar *AllExecutorProgress = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QString Tx(const char *key) const;
    void BuildUi();
    void ClearPanels();
    void InitPhaseGrid();
    void FitGridTexts();
    void LoadPhaseGrid();
    void LoadPlanTabs();
    void LoadDayPlan();
    void LoadTODPattern();
    void LoadWeekPlan();
    void LoadReservePlan();
    void LoadSpecialDayPlan();
    void TabChanged(QTabBar *from, int index);
    // The intersection picker of the number box; OK applies the number picked.
    void PickTCDV();
    bool ReportDbError(bool ok, const QString &error);
    void ShowExportResult(int result, const QString &detail);
    void StopShadow();
    // The export of all waits (serving events) for the page of each intersection: its
    // loading ended (within the page's bound) and a frame drawn after its end, so that
    // the picture holds the arrows drawn with it. The page's steps and a cancel end the
    // wait (PageStepped), a bound the wait for a page that answers nothing.
    void WaitForExportPage();
    void PageStepped(const QString &name = QString());

    IMainWindow *FMain = nullptr;
    int FTCDV_ID = 0;
    PSTT_LC_INFO FLC_INFO;
    TMovementBlock FMovements{};
    TLcTypeEx FLCType = lctNone;
    QList<int> FiDayPlanNOs;
    QString FLat, FLng;
    TMapPageLink FMapLink;
    std::shared_ptr<IMapBridge> FMapView;
    bool FAllExecutorVisible = false;
    QPointer<TFormShadow> Shadow;
    QList<TcdvConf::TSpecialRow> FSpecial;
    // The group whose special days FSpecial holds (none: not read), and why the
    // search did not read them (invalid: it did, or there was no search).
    std::optional<int> FSpecialGroup;
    QSqlError FSpecialError;
    QList<TcdvConf::TReserveRow> FReserve;
    bool FSyncingTabs = false;
    std::unique_ptr<IPlanSheetProgress> FProgress;
    QEventLoop *FExportWait = nullptr; // the export of all waits for the page
    bool FExportAwaitsFrame = false; // for the page's end after its next frame
};

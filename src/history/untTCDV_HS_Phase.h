#pragma once
// TfrmTCDV_HS_Phase: how one intersection ran one plan class. The phase table
// (movement of every phase and ring, maximum and minimum green, yellow and the
// pedestrian times), the movement arrows of the plan class on the intersection
// monitor's map page, and the cycle lengths and splits the controller reported over
// a period. Exports the table, the history and a picture of the map into one
// workbook and saves the map picture alone. What it takes of the program (page,
// layer threads, live record, legend) comes from the host: RegisterHistoryWindows
// installs the program's (history/HistoryMapPages.h), tests their own.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

#include "centrelink/RC2MMIUnit.h"
#include "foundation/TypeUnit.h"
#include "core/windows/MainContracts.h"
#include "windowkit/HistoryFrame.h"
#include "history/PedestrianTimes.h"
#include "windowkit/MapPageLink.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class QSqlError;
class TGridModel;
class TGridView;
class TWindowCore;
struct TPhaseSearchRead;

// The map page and its layer threads come with the map page host.
struct TPhaseHistoryHost : TMapPageHost
{
    // The main window's live record of an intersection (null when none).
    std::function<PSTT_LC_INFO(int lcNo)> LiveRecord;
    // The main window's legend: arrow colours and the movement-label box.
    std::function<TMapLegend()> Legend;
};
void SetPhaseHistoryHost(const TPhaseHistoryHost &host);
const TPhaseHistoryHost &PhaseHistoryHost();

class TfrmTCDV_HS_Phase : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    explicit TfrmTCDV_HS_Phase(QWidget *owner = nullptr);
    ~TfrmTCDV_HS_Phase() override;

    // The intersection: name, group, live record, controller type and plan classes;
    // does not search and does not load the page.
    void SetTCDV_ID(int tcdvId);
    int TCDV_ID() const { return FTCDV_ID; }
    QString Lat() const { return FLat; }
    QString Lng() const { return FLng; }
    TLcTypeEx LcType() const { return FLCType; }

    // Page messages ("getLimitedNodeLink", "loadEndEx", "loadEnd"); true when handled.
    bool PageMessage(const QString &name, const QVariantList &args);
    // The page failed to load or its renderer ended: the loading ends.
    void PageLoadFailed();
    // The page is late: the actions that need no map are open again.
    void PageLate();
    // The page set-up, run after every load.
    void InitMapView();
    void DrawMovements();
    IMapBridge *Page() const { return FPage.get(); }
    bool IsLoading() const;

    void Search();
    void Export();
    void SaveMapView();
    // A picture of the map as the browser shows it.
    QImage MapSnapshot() const;
    // The phase table's cells (rows 0 to 15, phase columns 1 to 8) and the history's
    // rows (time text, cycle, A splits, B splits).
    TPhaseTableCells PhaseCells() const;
    QList<QStringList> HistoryRows() const;

    // Widgets (named as in the form; tests use them).
    QLineEdit *edtTCDV = nullptr;
    QToolButton *btnTCDV = nullptr;
    QLabel *lblSA_NAME = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QComboBox *cbxGennType = nullptr;
    QToolButton *btnWebViewRefresh = nullptr;
    QToolButton *btnShowDevTools = nullptr;
    QToolButton *btnSaveMapView = nullptr;
    QAction *actWebViewRefresh = nullptr;
    QAction *actShowDevTool = nullptr;
    QAction *actSaveMapView = nullptr;
    QLabel *lblPHASE_INFO = nullptr;
    TGridView *gtvPhaseInfo = nullptr;
    TGridView *gtvHistory = nullptr;
    QLabel *spStatus = nullptr;
    QLabel *lblUnit = nullptr;
    QWidget *pnlMapView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi();
    void BuildSearchRow(QVBoxLayout *root);
    QWidget *BuildMapPanel(QWidget *upper);
    QWidget *BuildPhasePanel(QWidget *upper);
    QWidget *BuildHistoryPanel(QWidget *split);
    void Retranslate();
    QString Tx(const QString &key) const;
    void InitPhaseTable();
    void ShowPhaseCells(const TPhaseTableCells &cells);
    void ApplyHistoryLayout();
    void LoadPage();
    // Everything a search reads, all of it before the window changes, on `db` (a
    // worker's connection): intersection `lc`, plan class `planClass` (1-based), the
    // period's values. False, with the reason in *error, when a statement failed.
    static bool ReadSearch(QSqlDatabase &db, TDBType type, int lc, int planClass, const QVariantMap &period,
                           TPhaseSearchRead *read, QSqlError *error);
    void ShowMainPhase(const TPhaseSearchRead &read);
    void ShowHistory(const TPhaseSearchRead &read);
    void PickIntersection();
    void UpdateActions();
    void Run(const QString &script);
    QString FromText() const;
    QString ToText() const;
    QVariantMap PeriodParams() const;

    int FTCDV_ID = 0;
    PSTT_LC_INFO FLC_INFO;
    TMovementBlock FMovements{};
    bool FHasMovements = false;
    TLcTypeEx FLCType = lct2004;
    TSigPedRing stSigPedRingA, stSigPedRingB;
    QColor FGreenMvmtColor, FYellowMvmtColor;
    std::shared_ptr<IMapBridge> FPage;
    TMapPageLink FMapLink;
    QString FLat, FLng;
    TGridModel *FPhaseModel = nullptr;
    TGridModel *FHistoryModel = nullptr;
    bool FTwoLines = false;
    bool FShown = false;
    TWindowCore *FCore = nullptr;
};


#pragma once
// TfrmEmAnalysis: the traffic analysis charts of one intersection over a period:
// the measures of the ticked detectors (by channel) or movements (approach and
// through or left turn), from the raw logs or the statistics of a period kind, one
// series per ticked item and measure. The legend list beside the chart shows and
// hides series, opens the series dialog and follows the chart kind; the track bar
// zooms the time axis; the chart is saved as a picture in a workbook.
#include <QWidget>
#include <functional>

#include "history/AnalysisSeries.h"
#include "history/AnalysisSql.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TAnalysisChartView;
class TfrmGrph_Prop;
class TGridModel;
class TGridView;

class TfrmEmAnalysis : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmEmAnalysis(QWidget *owner = nullptr);
    ~TfrmEmAnalysis() override;

    // ---- top panel
    QWidget *pnlTop = nullptr;
    QLabel *lblDataType = nullptr;
    QComboBox *cbxDataType = nullptr;
    QLabel *lblTCDV = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QToolButton *btnTCDV = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QLabel *lblPeriod = nullptr;
    QDateEdit *edtFromYmd = nullptr;
    QTimeEdit *edtFromHms = nullptr;
    QLabel *RzLabel2 = nullptr;
    QDateEdit *edtToYmd = nullptr;
    QTimeEdit *edtToHms = nullptr;
    QComboBox *cbxChartType = nullptr;
    QCheckBox *chx3d = nullptr;
    QCheckBox *chx3dOrthogonal = nullptr;
    QWidget *btn3dRotation = nullptr;
    QWidget *btn3dEval = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnClose = nullptr;
    QAction *actExport = nullptr;
    QAction *actClose = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *pmiShowLeftPnl = nullptr;
    QAction *pmiShowRightPnl = nullptr;

    // ---- left pane: the conditions of detectors (page 0) and movements (page 1)
    QSplitter *spMain = nullptr;
    QStackedWidget *pcCondition = nullptr;
    QWidget *tshTfdt = nullptr;
    QWidget *tshMvmt = nullptr;
    QTabWidget *pgctlTfdtDataItems = nullptr;
    QTabWidget *pgctlIntDataItems = nullptr;
    QComboBox *cbxSearchType = nullptr;
    QComboBox *cbxINTSearchType = nullptr;
    TGridModel *mmTFDT = nullptr;
    TGridView *gtvTFDT = nullptr;
    TGridModel *mmMvmt = nullptr;
    TGridView *gtvMvmt = nullptr;
    QAction *actDrawTfdtChart = nullptr;
    QAction *actDrawMvmtChart = nullptr;
    QToolButton *btnDrawTfdtChart = nullptr;
    QToolButton *btnDrawMvmtChart = nullptr;
    // A measure box by its name (chxTFDT_WGHVOL, ..., chxINT_QL_STT).
    QCheckBox *MeasureBox(const QString &name) const;

    // ---- chart and legend
    TAnalysisChartView *DBChart = nullptr;
    QSlider *trbTfdt = nullptr;
    QWidget *pnlIndex = nullptr;
    QGroupBox *gbxIndex = nullptr;
    QListWidget *lstItems = nullptr;
    QWidget *pnlIndexBtn = nullptr;
    QAction *actSelAll = nullptr;
    QAction *actSelRev = nullptr;
    QAction *actAttr = nullptr;

    // ---- state
    int FTCDV_ID = 0;
    int m_nLastColorIndex = 0;
    TCheckHeaderFlag FChk;
    // The series of the chart, one per legend item, in legend order.
    const QList<TAnalysisSeries> &Series() const { return FSeries; }

    // The entry property: number and name shown, detectors listed; no search.
    void SetTCDV_ID(int id);
    int TCDV_ID() const { return FTCDV_ID; }
    // The intersection's name and detector list, read on workers.
    void LoadNameAndDetectors(int lc);

    bool actDrawTfdtChartExecute();
    bool actDrawMvmtChartExecute();
    void trbTfdtChange(int position);
    void actExportExecute();
    QString ExportName() const;

    // Legend.
    void lstItemsChange(int index, bool ticked);
    void lstItemsDblClick();
    void actSelAllExecute();
    void actSelRevExecute();
    void cbxChartTypeChange();
    double CalcYAxisMax(double minimum) const;
    void ApplyLegendChecks();
    void ChangeSeriesKind(int index, TSeriesType kind);
    // A click on the header of the tick column of a list.
    void GridChkHeaderClick(TGridView *view);
    void chx3dClick();
    void chx3dOrthogonalClick();
    void pmiShowLeftPnlClick();
    void pmiShowRightPnlClick();

    // How the series dialog is shown (replaced by tests); returns the dialog's result.
    static std::function<int(TfrmGrph_Prop *)> RunSeriesDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<TAnalysisSeries> FSeries;
    QHash<QString, QCheckBox *> FMeasureBoxes;
    bool FShown = false;

    QString Tx(const QString &key) const;
    void Retranslate();
    void BuildTop();
    QWidget *BuildConditionPage(bool detectors);
    void BuildLegend(QWidget *parent);
    void FillMovementList();
    void PickIntersection();
    void EnableUpdate();
    bool CheckPeriod();
    // The detector (or movement) search: the checks in order, then the chart.
    bool Search(bool detectors);
    QString PeriodText(bool from) const;
    void ClearChart();
    void DrawChart(TAnalysisSource source);
    QList<TAnalysisItem> TickedItems(TAnalysisSource source) const;
    void AddLegendItem(const TAnalysisSeries &s);
    void RefreshLegendItem(int index);
    bool SetSeriesActive(int index, bool active);
    QAction *ShownChartAction() const;
};


#pragma once
// TStatsWindow: what the intersection and detector traffic statistics windows share.
// The operator picks a period kind (15 minutes, hour, day, month) and its day, month
// or year, and an intersection; a search loads the whole result into the grid of the
// first tab, and the second tab charts the rows as lines, one series per measure,
// each with its legend row (tick box, colour swatch, caption, divisor), a fixed
// Y maximum and the Redraw button. The export writes the grid and a picture of the
// chart into one workbook. The windows add their own filter (direction boxes,
// detector list) and statement.
#include <QList>
#include <QWidget>
#include <functional>

#include "core/grid/GridModel.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryWorkers.h"
#include "windowkit/TrafficChart.h"
#include "windowkit/TrafficStatsSql.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QToolButton;
class TGridModel;
class TGridView;

// One measure of the chart: its value column, legend caption key, colour and mark.
struct TStatsSeriesDef
{
    QString Column;
    QString CaptionKey;
    QColor Colour;
    TChartMark Mark = TChartMark::Circle;
};

struct TStatsWindowDef
{
    QString Table;             // the window's text table
    bool Detector = false;     // the detector statistics (tables, period texts)
    QStringList SttCaptionKeys; // STT_DATE caption per kind
    TGridColumns Columns;      // the grid's fields in order (hidden ones too)
    QList<TStatsSeriesDef> Series;
    QString TempName;          // temporary files: <TempName>_grid.xlsx, <TempName>_chart.bmp
    bool PickersFollow = true; // the date picker and the spinners follow each other
};

class TStatsWindow : public QWidget, public THistoryBar
{
    Q_OBJECT
public:
    TStatsWindow(QWidget *owner, const TStatsWindowDef &def);

    QLabel *lblType = nullptr;          // beside the period combo
    QComboBox *cbxSearchType = nullptr;
    QLabel *lblSttDayType = nullptr;
    QDateEdit *edtSttYmd = nullptr;
    QSpinBox *edtYYYY = nullptr;
    QLabel *lblGubun = nullptr;
    QSpinBox *edtMM = nullptr;
    QLabel *lblTCDV = nullptr;          // beside the number edit
    QLineEdit *edtSrchValue = nullptr;
    QToolButton *btnPick = nullptr;
    QLabel *lblTCDV_NAME = nullptr;
    QHBoxLayout *ExtraLayout = nullptr; // the window's own filter
    QTabWidget *pgcList = nullptr;
    QWidget *tshGrid = nullptr;
    QWidget *tshChart = nullptr;
    TGridView *gtvList = nullptr;
    TGridModel *qryList = nullptr;
    QLabel *spStatus = nullptr;
    TTrafficChart *DBChart = nullptr;
    QGroupBox *RzGroupBox1 = nullptr;   // the legend
    QList<QCheckBox *> chxLegend;
    QList<QLabel *> shpLegend;
    QList<QLabel *> lblLegend;
    QList<QSpinBox *> edtLegend;
    QCheckBox *chxFixYMaxVal = nullptr;
    QDoubleSpinBox *edtFixYMaxVal = nullptr;
    QPushButton *btnReverseDayPlanCbx = nullptr;

    // The colour dialog of the swatches (tests answer it): the chosen colour, or an
    // invalid one when cancelled.
    std::function<QColor(QWidget *, const QColor &)> ColourChooser;

    // The intersection: number into the edit and its name; no search.
    void SetTCDV_ID(int id);
    int TCDV_ID() const { return FTCDV_ID; }
    TStatsKind Kind() const;
    // The period the controls give for the current kind.
    TStatsPeriod Period() const;
    // The search button. True when rows were found.
    bool Search();
    // The Redraw button: axes, the rows reloaded, then titles, divisors, colours and
    // visibility from the legend.
    void DrawChart();
    // Every series reloaded from the grid's rows, unscaled; nothing else changes.
    void LoadSeries();
    QColor SwatchColour(int k) const;
    // caption(number)_yyyyMMdd
    QString ExportName() const;
    // The workbook of the grid sheet and the "Chart" sheet. True when it was written.
    bool Export();
    QString Tx(const QString &key) const;

protected:
    // The window's own check before the statement (after the intersection's).
    virtual bool CheckSearch() { return true; }
    virtual TStatsStatement Statement(const TStatsPeriod &period) const = 0;
    // After the rows are loaded (none on failure).
    virtual void AfterSearch(int rows) = 0;
    // What the number edit's change reads besides the name: a read on a worker's
    // connection (none: nothing) and, once it was read, what the window shows of
    // it (on the window's thread).
    struct TNumberRead
    {
        THistoryAsideWork Read;
        std::function<void()> Show;
    };
    virtual TNumberRead NumberEdited(int lc)
    {
        Q_UNUSED(lc);
        return {};
    }
    virtual void Retranslate();
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TStatsWindowDef FDef;
    int FTCDV_ID = 0;

private:
    void BuildSearchRow(QVBoxLayout *root);
    void BuildTabs();
    void BuildChartTab();
    void ApplyKind(int index);
    void DayChanged();
    void MonthChanged();
    void PickNumber();
    void PickColour(int k);
    void SetSwatchColour(int k, const QColor &c);
    void UpdateActions();

    int FKindTag = -1;
    bool FShown = false;
    QList<QColor> FSwatch;
};

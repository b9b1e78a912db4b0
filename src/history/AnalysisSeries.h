#pragma once
// The series of the traffic analysis chart without a window: how a search turns the
// ordered result into one series per ticked item (detector or movement) and ticked
// measure, the colours they take from the charts' palette, the Y-axis maximum over the
// visible series, the legend's visibility and kind changes, the shared tick-column
// header flag and the visibility rule of the 3D controls.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "foundation/TypeUnit.h" // TSeriesType: a series' kind (the window offers line and bar)
#include "windowkit/ChartRules.h" // ChartPalette

struct TAnalysisPoint
{
    QString Label;
    double Value = 0;
};

struct TAnalysisSeries
{
    QString Title;
    TSeriesType Kind = stSRS_LINE;
    QColor Color;
    bool Visible = true;
    QList<TAnalysisPoint> Points;

    // The largest Y value (0 without points).
    double MaxY() const;
};

// One row of a chart result: its key (channel; or direction and movement), its time
// text and the values of the source's measures in measure order (NULL counts 0).
struct TAnalysisRow
{
    QList<int> Key;
    QString Time;
    QList<QVariant> Values;
};

// A ticked item of the list: its key, and the title of its series for each measure
// (in measure order).
struct TAnalysisItem
{
    QList<int> Key;
    QStringList Titles;
};

struct TAnalysisBuild
{
    QList<TAnalysisSeries> Series; // with points, in creation order
    int MaxCount = 0;              // the most rows of one item
    int NextColorIndex = 1;
};

// The chart build of a search: for each item in list order, one series per ticked
// measure (indexes into the source's measures) in measure order, each taking the
// next palette colour (from index 1, a white colour skipped); the rows are walked from the first, those of a smaller key
// skipped, the walk ending at the first larger key, and each row of the item's key
// gives every series of the item one point (the time text, the value rounded to the
// nearest whole number). Series without points are dropped; MaxCount counts the
// item's rows also when no measure is ticked.
TAnalysisBuild BuildAnalysisSeries(const QList<TAnalysisRow> &rows, const QList<TAnalysisItem> &items,
                                   const QList<int> &measures, TSeriesType kind,
                                   const QList<QColor> &palette = ChartPalette());

// Compares keys part by part (negative, 0, positive).
int CompareAnalysisKeys(const QList<int> &a, const QList<int> &b);

// The Y maximum: 1.05 times the largest value of the visible series (0 when none is
// visible); when that is below `minimum`, minimum + 1.
double CalcYAxisMax(const QList<TAnalysisSeries> &series, double minimum);

// The tick-column header of the detector and movement lists shares one flag: each
// click inverts it and gives every row of the clicked list the new state.
class TCheckHeaderFlag
{
public:
    // Inverts the flag and returns the tick for every row: "Y" or "N".
    QString Click()
    {
        FChkMode = !FChkMode;
        return FChkMode ? QStringLiteral("Y") : QStringLiteral("N");
    }
    bool FChkMode = false;
};

// Which 3D controls are shown: the orthogonal box while 3D is ticked; the rotation
// and elevation buttons while 3D is ticked and orthogonal is not.
struct T3dControlsShown
{
    bool Orthogonal = false;
    bool RotationButtons = false;
};
T3dControlsShown Shown3dControls(bool threeD, bool orthogonal);

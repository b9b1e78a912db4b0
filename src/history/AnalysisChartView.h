#pragma once
// The chart of the traffic analysis window: the traffic chart with the analysis
// series (line or bar, point marks as small rectangles, no value texts) and the 3D
// view, which we draw over the chart: every shown series gets a band of depth behind
// the one before it, slanted by the rotation and elevation (45 degrees each when
// orthogonal), with the plot area's back wall behind them all.
#include <QImage>
#include <QWidget>

#include "history/AnalysisSeries.h"

class TTrafficChart;
class TAnalysis3dOverlay;

// The slant of one band of depth: horizontal and vertical pixels (up is negative).
QPointF AnalysisDepthStep(bool orthogonal, int rotation, int elevation, double depth);

class TAnalysisChartView : public QWidget
{
    Q_OBJECT
public:
    explicit TAnalysisChartView(QWidget *parent = nullptr);

    // Every series freed.
    void Clear();
    // A series appended, in its kind, colour and visibility.
    void AddSeries(const TAnalysisSeries &s);
    int SeriesCount() const;
    void SetShown(int k, bool shown);
    void SetColour(int k, const QColor &colour);
    // Turns a series into another kind, keeping its points, title, colour and visibility.
    void SetKind(int k, TSeriesType kind);

    void SetBottomTitle(const QString &title);
    void SetBottomRange(double min, double max);
    double BottomMax() const;
    void SetLeftRange(double min, double max);
    double LeftMin() const;
    double LeftMax() const;

    // The 3D view.
    void Set3D(bool on);
    bool Is3D() const { return F3d; }
    void SetOrthogonal(bool on);
    bool Orthogonal() const { return FOrthogonal; }
    void Rotate(int degrees);
    void Elevate(int degrees);
    int Rotation() const { return FRotation; }
    int Elevation() const { return FElevation; }

    // The chart as shown, with the series' legend drawn in for the picture.
    QImage Picture() const;
    TTrafficChart *Chart() const { return FChart; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class TAnalysis3dOverlay;
    TTrafficChart *FChart = nullptr;
    TAnalysis3dOverlay *FOverlay = nullptr;
    QList<TAnalysisSeries> FSeries; // what the overlay and the picture's legend draw
    bool F3d = false;
    bool FOrthogonal = true;
    int FRotation = 45;
    int FElevation = 45;
    void Repaint3d();
};

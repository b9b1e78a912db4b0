#pragma once
// The chart of the traffic statistics and analysis windows, on Qt Charts.
//
// A series is a list of values at the positions 0, 1, 2, ... of the bottom axis, each
// point with its text label; the bottom axis shows the labels of the positions within
// its fixed limits (the label of a position is that of the first series having a point
// there), each whole: where they would stand closer than they are wide, only every n-th
// is shown. Each series has a title, a colour, a point mark, a kind (line or bar) and is
// shown or hidden. The left axis spans the smallest and largest value of the shown
// series unless a fixed minimum or maximum is set, in rounded steps (ChartAxisScale).
// Picture() draws the chart as it is shown, for a workbook. The value texts over the
// points are drawn by the chart itself, formatted "#,##0.###" (thousands separated, at
// most three decimals), and never over one another: a text that would cover one
// already placed is left out. Every series is drawn in a colour that reads on white
// (ReadableOnWhite), in the view and in the picture alike. Everything a
// window needs beyond that (legends, divisors, palettes) lives in the window or in a
// helper above this one.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "windowkit/ChartRules.h"

class QChart;
class QChartView;

enum class TChartMark { Circle, Rectangle };
enum class TChartKind { Line, Bar };

struct TChartPoint
{
    QString Label;
    double Value = 0;
};

// One value text the chart draws: series k, position i, its text, the point (in the
// chart's coordinates) it stands over and the box it is drawn in.
struct TChartValueMark
{
    int Series = 0;
    int Position = 0;
    QString Text;
    QPointF At;
    QRectF Box;
};

class TTrafficChart : public QWidget
{
    Q_OBJECT
public:
    explicit TTrafficChart(QWidget *parent = nullptr);
    ~TTrafficChart() override;

    // Series, numbered from 0 in the order they were added.
    int AddSeries(const QString &title, const QColor &colour, TChartMark mark = TChartMark::Circle,
                  TChartKind kind = TChartKind::Line);
    void RemoveAllSeries();
    int SeriesCount() const;

    // The points of series k, replacing the ones it had.
    void SetPoints(int k, const QList<TChartPoint> &points);
    QList<double> Values(int k) const;
    QStringList Labels(int k) const;
    // Every value of series k multiplied by factor.
    void ScaleSeries(int k, double factor);

    void SetTitle(int k, const QString &title);
    QString Title(int k) const;
    void SetColour(int k, const QColor &colour);
    QColor Colour(int k) const;
    void SetShown(int k, bool shown);
    bool Shown(int k) const;
    // The kind of a series; a change keeps its points, title, colour, mark and visibility.
    void SetKind(int k, TChartKind kind);
    TChartKind Kind(int k) const;
    void SetMark(int k, TChartMark mark);
    // The value texts over the points, on by default.
    void SetValueMarks(int k, bool on);
    bool ValueMarks(int k) const;
    // The value texts as drawn now: those of the shown series with value marks, at the
    // positions within the bottom axis's limits, in series and position order.
    QList<TChartValueMark> DrawnValueMarks() const;

    // The bottom axis: fixed limits, its title and the angle of its labels.
    void SetBottomRange(double min, double max);
    double BottomMin() const;
    double BottomMax() const;
    void SetBottomTitle(const QString &title);
    void SetBottomLabelAngle(int degrees);
    // The label the bottom axis shows at a position ("" where no series has a point).
    QString BottomLabel(int position) const;

    // The left axis: a fixed limit, or none to let the axis take the values' limit.
    void SetLeftMin(std::optional<double> min);
    void SetLeftMax(std::optional<double> max);
    double LeftMin() const;
    double LeftMax() const;
    void SetLeftTitle(const QString &title);

    // The chart drawn at the size it is shown (at least 640 x 400), on white.
    QImage Picture() const;
    // The view and chart, for windows that draw over them.
    QChartView *View() const;
    QChart *Chart() const;

signals:
    // The chart's series, axes or values changed (after the change is drawn).
    void Changed();

private:
    struct TData;
    std::unique_ptr<TData> d;
    void Rebuild(int k);
    void SyncBars();
    void ApplyAxes();
    void ApplyBottomLabels();
    int BottomLabelEvery() const;
};

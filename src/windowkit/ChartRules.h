#pragma once
// The one rule every chart of the console draws by, in the traffic chart and in
// whatever draws beside it (the analysis chart's 3D view, legends, swatches): the left
// axis in rounded steps, the value texts' format, the colour a series is drawn in and
// the palette series take their colours from.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The left axis's scale: from Low to High in steps of Step, a tick at every multiple
// of Step between them. The step is 1, 2 or 5 times a power of ten, giving four to
// eight steps over the values; an automatic end is rounded out to a multiple of the
// step; zero stands on the axis, so an automatic minimum of values that are all 0 or
// more is 0 and an automatic maximum of values that are all 0 or less is 0. A fixed
// end stays as it is set.
struct TChartAxisScale
{
    double Low = 0;
    double High = 1;
    double Step = 0.2;
    // Decimals that the step needs in the labels (0 for a whole step).
    int Decimals() const;
};
TChartAxisScale ChartAxisScale(double min, double max, std::optional<double> fixedMin,
                               std::optional<double> fixedMax);

// The colour a series is drawn in: the colour itself when it stands out on white by a
// contrast ratio of at least 3 (relative luminance as sRGB defines it), else the same
// hue darkened until it does (yellow becomes olive, cyan teal, white grey).
QColor ReadableOnWhite(const QColor &colour);

// The palette that charts give their series from: colours of hues far apart, the first
// eight most of all, each standing out on white by a contrast ratio of at least 3 (so
// drawn as they are), none white.
QList<QColor> ChartPalette();

// A value as the chart's value texts show it ("#,##0.###").
QString ChartValueText(double value);

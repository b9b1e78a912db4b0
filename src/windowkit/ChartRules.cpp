#include "windowkit/ChartRules.h"

#include "core/grid/GridModel.h"

#include <algorithm>
#include <cmath>

QString ChartValueText(double value)
{
    return FormatGridNumber(QStringLiteral("#,##0.###"), value);
}

int TChartAxisScale::Decimals() const
{
    return Step >= 1 ? 0 : int(std::ceil(-std::log10(Step) - 1e-9));
}

TChartAxisScale ChartAxisScale(double min, double max, std::optional<double> fixedMin,
                               std::optional<double> fixedMax)
{
    // Zero stands on the axis unless a fixed end keeps it off: values all 0 or more
    // start at 0, values all 0 or less end at 0.
    double low = fixedMin ? *fixedMin : std::min(min, 0.0);
    double high = fixedMax ? *fixedMax : std::max(max, 0.0);
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    if (high <= low)
        high = low + 1;
    // Four to eight steps: the span's eighth rounded up to 1, 2 or 5 x 10^n.
    const double raw = (high - low) / 8;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double step = (norm <= 1 + 1e-9 ? 1 : norm <= 2 + 1e-9 ? 2 : norm <= 5 + 1e-9 ? 5 : 10) * magnitude;
    // An automatic end on a multiple of the step (a hair's tolerance keeps 3000 from
    // becoming 3500 through a rounding error).
    if (!fixedMin)
        low = std::floor(low / step + 1e-9) * step;
    if (!fixedMax)
        high = std::ceil(high / step - 1e-9) * step;
    if (high <= low)
        high = low + step;
    return {low, high, step};
}

static double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

static double ContrastOnWhite(const QColor &c)
{
    const double l = 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
    return 1.05 / (l + 0.05);
}

QColor ReadableOnWhite(const QColor &colour)
{
    constexpr double kMinContrast = 3;
    if (!colour.isValid() || ContrastOnWhite(colour) >= kMinContrast)
        return colour;
    // The largest share of each channel that reads: the hue stays, the colour darkens.
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        const QColor c = QColor::fromRgbF(colour.redF() * mid, colour.greenF() * mid, colour.blueF() * mid);
        (ContrastOnWhite(c) >= kMinContrast ? lo : hi) = mid;
    }
    QColor c(int(colour.red() * lo), int(colour.green() * lo), int(colour.blue() * lo));
    return c;
}

QList<QColor> ChartPalette()
{
    // Index 0 comes last: a search starts at 1.
    return {QColor(0xFF, 0x00, 0xFF), QColor(0x1F, 0x77, 0xB4), QColor(0xD6, 0x27, 0x28), QColor(0x2C, 0xA0, 0x2C),
            QColor(0x94, 0x67, 0xBD), QColor(0xC8, 0x5A, 0x00), QColor(0x8C, 0x56, 0x4B), QColor(0xC2, 0x40, 0x9F),
            QColor(0x00, 0x00, 0x00), QColor(0x80, 0x80, 0x00), QColor(0x00, 0x83, 0x8F), QColor(0x7F, 0x7F, 0x7F),
            QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x00), QColor(0xB8, 0x86, 0x0B), QColor(0x00, 0x64, 0x00)};
}

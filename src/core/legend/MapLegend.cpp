/*
 * Fills the legend's default colours and turns its shape index, size and opacity settings into
 * drawing values.
 */
#include "core/legend/MapLegend.h"

#include <cmath>

#include "foundation/QuorvalBase.h"

TMapLegend TMapLegend::Defaults()
{
    TMapLegend l;
    l.Status = TLcStatusColors::Defaults();
    l.SAColor = TColorToQColor(16511472);
    l.SASelectedColor = TColorToQColor(14680063);
    l.GreenMvmt = TColorToQColor(6146608);
    l.YellowMvmt = TColorToQColor(8454143);
    return l;
}

int TMapLegend::Corners(int markerClass) const
{
    if (markerClass < 0 || markerClass > 4)
        return 35;
    const int idx = ShapeIndex[markerClass];
    // Shape item 0 gives 35 corners (a circle), and item 3 gives 5 corners.
    return idx <= 0 ? 35 : idx + 2;
}

int TMapLegend::Radius(int markerClass) const
{
    if (markerClass < 0 || markerClass > 4)
        return 15;
    return Size[markerClass];
}

double TMapLegend::Opacity() const
{
    // Rounds to one decimal: 16 gives 0.8, and 13 gives 0.65, which rounds to 0.7.
    return std::round(SAOpacity / 20.0 * 10.0) / 10.0;
}

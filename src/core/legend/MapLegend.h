#pragma once
// The map's legend: the state colours, the group outline, the marker shape and size
// of each class and the movement arrows. The main window keeps it in its legend
// controls; the page scripts and every window that draws markers or arrows read it
// (through IMapLists::Legend).
#include <QColor>

#include "core/legend/LcStatusColor.h"

// Marker classes of the legend (shape and size boxes, Tags 0 to 4).
enum TLcMarkerClass { lmcMI = 0, lmcCI = 1, lmcSCI = 2, lmcRAMP = 3, lmcVirtual = 4 };

// The map's legend as the page scripts need it (main window: legend controls,
// INI section DISP-INDEX).
struct TMapLegend
{
    TLcStatusColors Status = TLcStatusColors::Defaults();
    QColor SAColor;           // group outline (SA_DEFAULT_COLOR)
    QColor SASelectedColor;   // selected group outline (SA_SELECTED_COLOR)
    int SAOpacity = 16;       // track bar 0..20
    int SASize = 50;          // 1..100; outline width in metres = value * 2
    int ShapeIndex[5] = {0, 0, 0, 0, 0}; // 0 "원" (circle), 1..10 "3각".."12각"
    int Size[5] = {15, 15, 15, 15, 15};  // marker radius 1..50
    QColor GreenMvmt;         // movement arrows (GREEN_MVMT_COLOR)
    QColor YellowMvmt;        // YELLOW_MVMT_COLOR
    bool ShowMvmtNo = true;   // SHOW_MOVENO

    static TMapLegend Defaults();
    // Corners of a class's marker: 35 (circle) for the first shape item, else index + 2.
    int Corners(int markerClass) const;
    int Radius(int markerClass) const;
    // Outline opacity: position / 20 rounded to one decimal place.
    double Opacity() const;
};

#pragma once
// A city of intersections on a square grid for the main map page: each in use, with
// the arrows of plan 0 for the first `phases` phases of both rings as the movement
// editor stores them, and the page settings that show the grid.
#include <QList>
#include <QString>

#include <memory>

#include "centrelink/RC2MMIUnit.h"
#include "mapview/MainMapPageUnit.h"

namespace MapGridCity {

// Intersections 1 .. side * side, 0.001 degrees apart from 37.50 N, 127.00 E, into
// `set`, with one marker each in `markers`.
inline void Fill(int side, int phases, TLC_INFO_SET &set, QList<TLcMarkerSpec> &markers)
{
    for (int n = 1; n <= side * side; ++n) {
        auto info = std::make_shared<TSTT_LC_INFO>();
        const double lat = 37.50 + ((n - 1) / side) * 0.001;
        const double lng = 127.00 + ((n - 1) % side) * 0.001;
        info->tcdv_id = n;
        info->ints_name = QStringLiteral("교차로 %1").arg(n);
        info->cx = QString::number(lat, 'f', 6);
        info->cy = QString::number(lng, 'f', 6);
        info->is_use = true;
        info->lc_type = 2;
        for (int phase = 0; phase < phases; ++phase) {
            for (int ring = 0; ring < 2; ++ring) {
                TMovement &m = info->Movements[0][phase][ring];
                const double turn = ring ? 0.0002 : -0.0002;
                m.mvmt_no = 1 + (phase * 4 + ring * 2) % 16;
                m.head_lat = QString::number(lat + 0.0002 + phase * 0.00005, 'f', 6);
                m.head_lng = QString::number(lng + turn, 'f', 6);
                m.mid_lat = QString::number(lat + 0.0001, 'f', 6);
                m.mid_lng = QString::number(lng + turn / 2, 'f', 6);
                m.end_lat = QString::number(lat, 'f', 6);
                m.end_lng = QString::number(lng, 'f', 6);
                m.label_lat = QString::number(lat + 0.00015, 'f', 6);
                m.label_lng = QString::number(lng + turn, 'f', 6);
                m.head_angle = QStringLiteral("45");
                m.end_angle = QStringLiteral("0");
            }
        }
        set.SetLcInfo(n, info);
        TLcMarkerSpec s;
        s.LcNo = n;
        s.Lat = info->cx;
        s.Lng = info->cy;
        s.Name = info->ints_name;
        markers << s;
    }
}

// The page settings centred on the grid, without a tile server.
inline TMainMapPageConfig Config(int side, const QString &zoom)
{
    TMainMapPageConfig config;
    config.Lat = QString::number(37.50 + (side - 1) * 0.0005, 'f', 4);
    config.Lng = QString::number(127.00 + (side - 1) * 0.0005, 'f', 4);
    config.Zoom = zoom;
    config.TileUrl = QStringLiteral("../tiles/{z}/{x}/{y}.png");
    config.Bounds.FSouth = QStringLiteral("37.4");
    config.Bounds.FWest = QStringLiteral("126.9");
    config.Bounds.FNorth = QStringLiteral("37.6");
    config.Bounds.FEast = QStringLiteral("127.1");
    return config;
}

} // namespace MapGridCity

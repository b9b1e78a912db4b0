#pragma once
// What an opener handed a window, as "field=value" texts in a fixed order (the
// fields given only), for comparing with a table of expected hand-overs.
#include <QString>
#include <QStringList>

#include "core/windows/MainContracts.h"

inline QStringList OpenArgsText(const TOpenArgs &a)
{
    QStringList out;
    auto add = [&out](const char *name, const QString &value) {
        out << QString::fromLatin1(name) + QLatin1Char('=') + value;
    };
    if (a.SA_ID)
        add("SA_ID", QString::number(*a.SA_ID));
    if (a.TCDV_ID)
        add("TCDV_ID", QString::number(*a.TCDV_ID));
    if (a.PlanNo)
        add("PlanNo", QString::number(*a.PlanNo));
    if (a.PlanClass)
        add("PlanClass", QString::number(*a.PlanClass));
    if (a.Page)
        add("Page", QString::number(*a.Page));
    if (a.Position) {
        add("Lat", a.Position->Lat);
        add("Lng", a.Position->Lng);
        add("Zoom", a.Position->Zoom);
    }
    if (a.Modal)
        add("Modal", *a.Modal ? QStringLiteral("true") : QStringLiteral("false"));
    return out;
}

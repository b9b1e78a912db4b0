#pragma once
// The edit steps the register tests drive a grid window with, one text each:
//   "E rec COLUMN value"  an operator's edit of a cell ("" empties it)
//   "A"                   the add button
//   "D rec"               the delete button on record rec
// False for a step it does not know (or an unknown column).
#include <QStringList>

#include "core/untBaseGrid.h"

namespace RegisterSteps {

inline bool Step(TfrmBaseGrid &w, const QString &step)
{
    const QStringList p = step.split(QLatin1Char(' '));
    TGridModel *m = w.GridModel();
    if (p[0] == QLatin1String("A")) {
        w.actAdd->trigger();
        return true;
    }
    const int rec = p.value(1).toInt();
    if (p[0] == QLatin1String("D")) {
        w.cxGrid->FocusRecord(rec);
        w.actDel->trigger();
        return true;
    }
    if (p[0] == QLatin1String("E") && m->ColumnIndex(p.value(2)) >= 0) {
        const QString value = step.section(QLatin1Char(' '), 3);
        m->EditValue(rec, m->ColumnIndex(p[2]), value.isEmpty() ? QVariant() : QVariant(value));
        return true;
    }
    return false;
}

} // namespace RegisterSteps

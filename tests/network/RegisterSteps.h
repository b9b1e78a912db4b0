#pragma once
// The edit steps the register tests drive a grid window with, one text each:
//   "E rec COLUMN value"  an operator's edit of a cell ("" empties it)
//   "A"                   the add button
//   "D rec"               the delete button on record rec
// False for a step it does not know (or an unknown column).
#include <QStringList>
#include <memory>

#include "core/windows/MainContracts.h"
#include "core/windows/WindowDescriptor.h"
#include "network/PriorityWindows.h"

#include "core/frames/untBaseGrid.h"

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

// What is wrong with the opener of `action`, once the library's windows are
// registered: it must be listed for `windowClass` and create a window of that
// class. Empty when right.
inline QString OpenerProblem(const char *windowClass, const char *action)
{
    RegisterPriorityWindows();
    const QString cls = QString::fromLatin1(windowClass);
    bool listed = false;
    if (const TWindowDescriptor *d = TWindowDescriptors::Find(QLatin1String(action)))
        listed = cls == QLatin1String(d->WindowClass);
    if (!listed)
        return QStringLiteral("%1 does not open %2").arg(QLatin1String(action), cls);
    const TWindowClassHooks *hooks = TMainOpeners::Hooks(cls);
    if (!hooks || !hooks->Create)
        return cls + QStringLiteral(" is not registered");
    std::unique_ptr<QWidget> w(hooks->Create(TOpenContext{}));
    if (!w || cls != QLatin1String(w->metaObject()->className()))
        return cls + QStringLiteral(" is not what its opener creates");
    return QString();
}

} // namespace RegisterSteps

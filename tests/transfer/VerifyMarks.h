#pragma once
// The difference marks a kind of the controller database window shows on one
// side, read as an operator sees them, and per data kind the simulator store's
// block and the upload action. Header only: the programs that include it link
// transfer.
#include <QLabel>
#include <QStringList>
#include <QTableView>

#include "GridCellText.h"

#include "transfer/TransferActions.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferVerify.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

// Whether the delegate of a countdown-timer cell draws the difference mark in it.
inline bool CarTimerCellMarked(QTableView *g, int r, int c)
{
    const QModelIndex index = g->model()->index(r, c);
    const auto *d = qobject_cast<const TDifferenceCellDelegate *>(g->itemDelegateForIndex(index));
    return d && d->Marked(index);
}

// Every mark a kind shows, one side ("H" centre, "L" controller): grid rows as
// "Pair:row", labels by name, holidays as "holiday:position", countdown-timer
// entries as "cell:entry".
inline QStringList Marks(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, QChar side)
{
    QStringList marks;
    const TVerifySpec &spec = VerifyKindSpec(kind);
    switch (kind) {
    case vkFlashMap:
    case vkWeekPlan:
        for (int i = 1; i <= (kind == vkFlashMap ? 34 : 7); ++i) {
            const QString name = kind == vkFlashMap ? FlashMapLabelNames(i).at(side == QLatin1Char('H') ? 0 : 1)
                                                    : QStringLiteral("lbl%1WeekPlan%2").arg(side).arg(i);
            if (VerifyLabelMarked(w.Label(name)))
                marks << name.mid(4);
        }
        break;
    case vkHoliday: {
        QTableView *g = w.KitGrid(QStringLiteral("gtv%1HolyDayPlan").arg(side));
        for (int i = 1; g && i < g->model()->columnCount(); ++i)
            if (VerifyHolidayMarked(g, i))
                marks << QStringLiteral("holiday:%1").arg(i);
        break;
    }
    case vkCarTimer: {
        // the cells of the side's grid that its delegate draws the mark in
        QTableView *g = w.KitGrid(QStringLiteral("gtv%1CarTimer").arg(side));
        for (int r = 0; g && r < GridRowCount(g); ++r)
            for (int c = 2; c < g->model()->columnCount(); ++c)
                if (CarTimerCellMarked(g, r, c))
                    marks << QStringLiteral("cell:%1").arg(r * 16 + c - 2);
        break;
    }
    default:
        for (const TVerifyGrid &pair : spec.Grids) {
            QTableView *g = w.KitGrid(QStringLiteral("gtv%1").arg(side) + pair.Pair);
            for (int r = 0; g && r < GridRowCount(g); ++r)
                if (GridCellText(g, r, pair.CompareColumn) == QLatin1String("1"))
                    marks << QStringLiteral("%1:%2").arg(pair.Pair).arg(r);
        }
        break;
    }
    return marks;
}

// One byte of a block with the bits of `mask` flipped.
inline QByteArray Flip(QByteArray b, int at, int mask)
{
    b[at] = char(quint8(b.at(at)) ^ mask);
    return b;
}

inline QString StoreName(TVerifyKind kind)
{
    switch (kind) {
    case vkStartup: return QStringLiteral("StartUpCode");
    case vkSignalMap: return QStringLiteral("SignalMap");
    case vkFlashMap: return QStringLiteral("FlashMap");
    case vkDetector: return QStringLiteral("Detector");
    case vkDayPlan: return QStringLiteral("DayPlan");
    case vkWeekPlan: return QStringLiteral("WeekPlan");
    case vkHoliday: return QStringLiteral("HoliDayPlan");
    case vkReservation: return QStringLiteral("FunctionTable");
    case vkInOutPed: return QStringLiteral("InOutPed");
    case vkConflictMap: return QStringLiteral("ConflictMap");
    case vkCarTimer: return QStringLiteral("CarTimer");
    default: return QString();
    }
}

inline QString UploadAction(TVerifyKind kind)
{
    switch (kind) {
    case vkStartup: return QStringLiteral("actUpLoadStartupCode");
    case vkSignalMap: return QStringLiteral("actUpLoadSignalMap");
    case vkFlashMap: return QStringLiteral("actUpLoadFlashMap");
    case vkDetector: return QStringLiteral("actUpLoadDtrConfig");
    case vkDayPlan: return QStringLiteral("actUpLoadDayPlan");
    case vkWeekPlan: return QStringLiteral("actUpLoadWeekPlan");
    case vkHoliday: return QStringLiteral("actUpLoadHolyDayPlan");
    case vkReservation: return QStringLiteral("actUpLoadReservedPlan");
    case vkInOutPed: return QStringLiteral("actUpLoadInOutPed");
    case vkConflictMap: return QStringLiteral("actUpLoadConflictMap");
    case vkCarTimer: return QStringLiteral("actUpCarTimer");
    default: return QString();
    }
}

} // namespace

/*
 * Runs the verify actions of the controller database window. Each kind's action reads the centre
 * and controller sides as the window shows them (grid cells, label texts, holiday captions or
 * countdown-timer cells) and passes them to the comparisons of TransferVerify. It then writes the
 * differences back as marks: a compare-column value, a red dot on a label, a grid property or
 * ChkCarTimer. RunVerify first checks that the kind was uploaded from the controller, then
 * compares through ShownMarksOf, records the verified key and reports on the all-run panel or in a
 * message box. RepaintVerifyMarks recompares only keys already recorded, so the marks follow the
 * plan class or day plan on show.
 */
#include "transfer/TransferActions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "transfer/TransferCentreRows.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferTabKinds.h"
#include "transfer/TransferVerify.h"
#include "transfer/TransferWindowRules.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

// The siText table that every message and caption key of this file is looked up in.
const QString kVerifyTable = QStringLiteral("TfrmTCDV_C_DBUpDn");
// Object name of the red dot child label; MarkOf and VerifyLabelMarked find a label's dot by this
// name alone.
const QString kMarkName = QStringLiteral("ChkImg");

QString VerifyTx(const QString &key) { return siText(kVerifyTable, key); }

// The hourglass while a comparison runs, unless the all-run panel shows.
class TVerifyCursor
{
public:
    // The override cursor is pushed only when shown, so the destructor pops only what this object
    // pushed; override cursors stack, so an unmatched restore would pop someone else's.
    explicit TVerifyCursor(bool show) : FShown(show)
    {
        if (FShown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TVerifyCursor()
    {
        if (FShown)
            QApplication::restoreOverrideCursor();
    }

private:
    bool FShown;
};

// Repainting of grids suspended for the duration, resumed however it ends.
class TPaintPause
{
public:
    // Null widgets are skipped and not kept, so the destructor re-enables exactly the widgets this
    // object disabled, also on an early return from the scope.
    explicit TPaintPause(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets)
            if (w) {
                w->setUpdatesEnabled(false);
                FWidgets << w;
            }
    }
    ~TPaintPause()
    {
        for (QWidget *w : FWidgets)
            w->setUpdatesEnabled(true);
    }

private:
    QList<QWidget *> FWidgets;
};

// Reads the full rectangle of display texts, so every row has columnCount cells, the compare
// column included (CompareGrid leaves that column out).
TCellTable ReadGrid(const QTableView *grid)
{
    const QAbstractItemModel *m = grid->model();
    TCellTable table;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data(Qt::DisplayRole).toString();
        table << cells;
    }
    return table;
}

// The compare column is read-only to the operator: the kit grid takes the mark as a
// value of its model.
void SetMark(QTableView *grid, int r, int c, int value)
{
    // A grid that is not a TGridView gets no mark, because qobject_cast returns null for it.
    if (auto *kit = qobject_cast<TGridView *>(grid))
        kit->GridModel()->SetValue(r, c, value);
}

// The rows of a grid pair whose stored bytes differ between the centre copy and
// the uploaded controller copy in a part the grids do not show: the reservation
// entry's time-difference plan nibble, shown only for control type 4 (and shown
// shifted), the bytes of a detector channel not in use, which shows only its
// number, and the direction index in bits 5-7 of an output direction's first
// byte, whose row (0) carries the mark. Empty before the kind has been uploaded.
QList<int> HiddenByteRows(TfrmTCDV_C_DBUpDn &w, const QString &pair)
{
    // The ten direction entries are checked on their first byte only: XOR then mask 0xE0 keeps
    // bits 5-7, e.g. 0x21 against 0x41 gives 0x60, which is nonzero, so row 0 is marked whichever
    // direction differs.
    if (pair == QLatin1String("InOutPed")) {
        if (!w.UploadedKinds().Has(QStringLiteral("InOutPed")))
            return {};
        const QByteArray &centre = w.HInOutPed;
        const QByteArray &controller = w.Executor().Buffers.LInOutPed;
        for (int d = 0; d < 10; ++d) {
            const int at = d * int(sizeof(InOutPed_DirEntry));
            if (at < centre.size() && at < controller.size() && ((centre.at(at) ^ controller.at(at)) & 0xE0))
                return {0};
        }
        return {};
    }
    QByteArray centre, controller;
    int entry = 0, count = 0;
    // For any other pair, or a kind not yet uploaded, count stays 0 and no row is returned.
    if (pair == QLatin1String("ReservePlan") && w.UploadedKinds().Has(QStringLiteral("ReservePlan"))) {
        centre = w.HFunctionTable;
        controller = w.Executor().Buffers.LFunctionTable;
        entry = int(sizeof(FunctionTable));
        count = FunctionTableCount;
    } else if (pair == QLatin1String("DtrConfig") && w.UploadedKinds().Has(QStringLiteral("DtrConfig"))) {
        centre = w.HDetector;
        controller = w.Executor().Buffers.LDetector;
        entry = DetectorEntrySize;
        // A 2004-type controller holds half as many detector channels, so only that many entries
        // are compared.
        count = w.LCType() == lct2004 ? DetectorChannels / 2 : DetectorChannels;
    }
    QList<int> rows;
    for (int r = 0; r < count; ++r)
        if (centre.mid(r * entry, entry) != controller.mid(r * entry, entry))
            rows << r;
    return rows;
}

// One grid pair: CompareGrid, the compare column of both grids set, the
// differences painted. A pair without grids has nothing that differs.
bool CompareGridPair(TfrmTCDV_C_DBUpDn &w, const TVerifyGrid &pair)
{
    QTableView *centre = w.KitGrid(QStringLiteral("gtvH") + pair.Pair);
    QTableView *controller = w.KitGrid(QStringLiteral("gtvL") + pair.Pair);
    // A missing grid or a pair without a compare column counts as matching and marks nothing.
    if (!centre || !controller || pair.CompareColumn < 0)
        return true;
    // The cursor and the paint pause start before the column check, and both end on the return at
    // 300 as well as at the end.
    const TVerifyCursor cursor(!w.AllExecutorVisible());
    const TPaintPause pause{centre, controller};
    // A grid too narrow to hold the compare column counts as matching.
    if (centre->model()->columnCount() <= pair.CompareColumn || controller->model()->columnCount() <= pair.CompareColumn)
        return true;
    TGridCompare c =
        CompareGrid(ReadGrid(centre), ReadGrid(controller), centre->model()->columnCount(), pair.CompareColumn);
    // bytes a row holds but does not show differ all the same
    for (int r : HiddenByteRows(w, pair.Pair))
        if (r < c.CentreMarks.size() && c.CentreMarks[r] == 0) {
            c.CentreMarks[r] = 1;
            c.Match = false;
        }
    // Both grids get the row's mark: 1 where it differs, 0 where it is equal.
    for (int r = 0; r < c.CentreMarks.size(); ++r) {
        SetMark(centre, r, pair.CompareColumn, c.CentreMarks[r]);
        if (r < controller->model()->rowCount())
            SetMark(controller, r, pair.CompareColumn, c.CentreMarks[r]);
    }
    // Painted after the marks are set, so the painting reads this run's marks.
    w.PaintDifferences(pair.Pair, pair.CompareColumn);
    return c.Match;
}

// Looks among direct children only; with create, the dot is made once and then reused by every
// later ShowMark.
QLabel *MarkOf(QLabel *label, bool create)
{
    auto *mark = label->findChild<QLabel *>(kMarkName, Qt::FindDirectChildrenOnly);
    if (!mark && create) {
        mark = new QLabel(QStringLiteral("\u25CF"), label);
        mark->setObjectName(kMarkName);
        mark->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
        mark->adjustSize();
    }
    return mark;
}

void ShowMark(QLabel *label)
{
    QLabel *mark = MarkOf(label, true);
    // one pixel below the label's top, one pixel inside its right edge
    mark->move(label->width() - 1 - mark->width(), 1);
    mark->show();
    mark->raise();
}

// Marks are hidden, not deleted, and a name without a label is skipped.
void HideMarks(TfrmTCDV_C_DBUpDn &w, const QStringList &labelNames)
{
    for (const QString &name : labelNames)
        if (QLabel *label = w.Label(name))
            if (QLabel *mark = MarkOf(label, false))
                mark->hide();
}

// names[0] is the centre label and names[1] the controller label; the weekly plan uses
// lblHWeekPlan i and lblLWeekPlan i.
QStringList PairNames(TVerifyKind kind, int i)
{
    if (kind == vkFlashMap)
        return FlashMapLabelNames(i);
    return {QStringLiteral("lblHWeekPlan%1").arg(i), QStringLiteral("lblLWeekPlan%1").arg(i)};
}

bool CompareLabels(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    // 34 flash-map pairs, 7 weekly-plan pairs; ClearLabelMarks uses the same counts.
    const int count = kind == vkFlashMap ? 34 : 7;
    QStringList all;
    QList<TLabelPair> pairs;
    for (int i = 1; i <= count; ++i) {
        const QStringList names = PairNames(kind, i);
        all << names;
        QLabel *h = w.Label(names[0]);
        QLabel *l = w.Label(names[1]);
        TLabelPair p;
        // Exists and CentreHidden carry the skip rules of CompareLabelPairs.
        p.Exists = h && l;
        p.CentreHidden = h && h->isHidden();
        // the flash outputs compare their stored codes with their texts
        const auto shown = [](const QLabel *label) {
            if (!label)
                return QString();
            const QVariant key = label->property(FlashCompareProperty);
            return key.isValid() ? key.toString() : label->text();
        };
        p.Centre = shown(h);
        p.Controller = shown(l);
        pairs << p;
    }
    // Every dot of the kind is hidden first, so a pair that now matches loses a dot left by an
    // earlier run.
    HideMarks(w, all);
    const QList<int> differing = CompareLabelPairs(pairs);
    for (int i : differing) {
        const QStringList names = PairNames(kind, i);
        ShowMark(w.Label(names[0]));
        ShowMark(w.Label(names[1]));
    }
    return differing.isEmpty();
}

// Property name under which a holiday grid keeps its marked columns as a QList<int>, outside its
// model.
const char *const kHolidayMarks = "HolidayMarks";

QList<int> HolidayMarkList(const QTableView *grid)
{
    return grid->property(kHolidayMarks).value<QList<int>>();
}

// The holiday columns: the caption of column i shows month/day, its one cell the
// plan; the columns marked are kept with the grid.
QList<THolidayEntry> GridHolidayEntries(const QTableView *grid)
{
    const QAbstractItemModel *m = grid->model();
    QList<THolidayEntry> entries;
    // Column 0 is skipped, so entry index 0 is column 1 and position i of CompareHolidays is grid
    // column i. A caption "3/15" gives month "3" and day "15"; without a slash the day is empty.
    for (int i = 1; i < m->columnCount(); ++i) {
        const QStringList date = m->headerData(i, Qt::Horizontal).toString().split(QLatin1Char('/'));
        entries << THolidayEntry{date.value(0), date.value(1), m->index(0, i).data(Qt::DisplayRole).toString()};
    }
    return entries;
}

void SetHolidayMark(QTableView *grid, int i, bool marked)
{
    QList<int> marks = HolidayMarkList(grid);
    // Already in the wanted state: no property write and no repaint.
    if (marks.contains(i) == marked)
        return;
    if (marked)
        marks << i;
    else
        marks.removeAll(i);
    grid->setProperty(kHolidayMarks, QVariant::fromValue(marks));
    // the column's cells draw the mark
    grid->viewport()->update();
}

bool CompareHolidays(TfrmTCDV_C_DBUpDn &w)
{
    QTableView *centre = w.KitGrid(QStringLiteral("gtvHHolyDayPlan"));
    QTableView *controller = w.KitGrid(QStringLiteral("gtvLHolyDayPlan"));
    if (!centre || !controller)
        return true;
    // Every column of both grids is unmarked before the comparison, so only this run's marks
    // remain.
    for (QTableView *g : {centre, controller})
        for (int i = 1; i < g->model()->columnCount(); ++i)
            SetHolidayMark(g, i, false);
    const THolidayCompare c = CompareHolidays(GridHolidayEntries(centre), GridHolidayEntries(controller));
    for (int i : c.Marked)
        for (QTableView *g : {centre, controller})
            if (i < g->model()->columnCount())
                SetHolidayMark(g, i, true);
    return c.Match;
}

// The countdown-timer cells draw their marks from ChkCarTimer: both grids repainted.
void PaintCarTimer(TfrmTCDV_C_DBUpDn &w)
{
    for (const char *name : {"gtvHCarTimer", "gtvLCarTimer"})
        if (QTableView *g = w.KitGrid(QString::fromLatin1(name)))
            g->viewport()->update();
}

// The countdown timers; false in compared when the row counts differ.
bool CompareCarTimers(TfrmTCDV_C_DBUpDn &w, bool &compared)
{
    QTableView *centre = w.KitGrid(QStringLiteral("gtvHCarTimer"));
    QTableView *controller = w.KitGrid(QStringLiteral("gtvLCarTimer"));
    // Set before the early returns so that a missing grid reports "not compared".
    compared = false;
    if (!centre || !controller)
        return true;
    // The centre grid's column count is used for both tables.
    const TCarTimerCompare c = CompareCarTimer(ReadGrid(centre), ReadGrid(controller), centre->model()->columnCount());
    // Row counts differ: ChkCarTimer and the painting stay as they were.
    if (!c.Compared)
        return true;
    compared = true;
    // Entry r x 16 + c - 2 of ChkCarTimer belongs to cell (r, c), e.g. row 1, column 3 is entry
    // 17.
    w.ChkCarTimer = c.Chk;
    PaintCarTimer(w);
    return c.Match;
}

// The ways a kind is compared as shown, each with its marks taken away.
bool CompareGridPairsShown(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, bool *compared)
{
    *compared = true;
    // Grid kinds always report compared; CompareKindGrids goes over every grid pair of the kind.
    return CompareKindGrids(w, kind);
}

// Uses the same skip rules as CompareGridPair, resets only cells that read "1", then repaints the
// pair from the zeros.
void ClearGridPairMarks(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    for (const TVerifyGrid &pair : VerifyKindSpec(kind).Grids) {
        QTableView *centre = w.KitGrid(QStringLiteral("gtvH") + pair.Pair);
        QTableView *controller = w.KitGrid(QStringLiteral("gtvL") + pair.Pair);
        if (!centre || !controller || pair.CompareColumn < 0)
            continue;
        for (QTableView *g : {centre, controller}) {
            const QAbstractItemModel *m = g->model();
            for (int r = 0; r < m->rowCount() && pair.CompareColumn < m->columnCount(); ++r)
                if (m->index(r, pair.CompareColumn).data(Qt::DisplayRole).toString() == QLatin1String("1"))
                    SetMark(g, r, pair.CompareColumn, 0);
        }
        w.PaintDifferences(pair.Pair, pair.CompareColumn);
    }
}

bool CompareLabelsShown(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, bool *compared)
{
    *compared = true;
    return CompareLabels(w, kind);
}

void ClearLabelMarks(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    QStringList names;
    for (int i = 1; i <= (kind == vkFlashMap ? 34 : 7); ++i)
        names << PairNames(kind, i);
    HideMarks(w, names);
}

bool CompareHolidaysShown(TfrmTCDV_C_DBUpDn &w, TVerifyKind, bool *compared)
{
    *compared = true;
    return CompareHolidays(w);
}

void ClearHolidayMarks(TfrmTCDV_C_DBUpDn &w, TVerifyKind)
{
    for (const char *name : {"gtvHHolyDayPlan", "gtvLHolyDayPlan"})
        if (QTableView *g = w.KitGrid(QString::fromLatin1(name)))
            for (int i = 1; i < g->model()->columnCount(); ++i)
                SetHolidayMark(g, i, false);
}

bool CompareCarTimersShown(TfrmTCDV_C_DBUpDn &w, TVerifyKind, bool *compared)
{
    // Passes the countdown timer's "not compared" through to RunVerify.
    return CompareCarTimers(w, *compared);
}

void ClearCarTimerMarks(TfrmTCDV_C_DBUpDn &w, TVerifyKind)
{
    // fill keeps the size, so cell indices stay valid while no cell draws a mark.
    w.ChkCarTimer.fill(0);
    PaintCarTimer(w);
}

} // namespace

// Each binding pairs a kind's way of comparing as shown with its way of removing the marks;
// RunVerify, ClearVerifyMarks and RepaintVerifyMarks reach them through ShownMarksOf.
const TShownMarks GridPairMarks{&CompareGridPairsShown, &ClearGridPairMarks};
const TShownMarks LabelPairMarks{&CompareLabelsShown, &ClearLabelMarks};
const TShownMarks HolidayMarks{&CompareHolidaysShown, &ClearHolidayMarks};
const TShownMarks CarTimerMarks{&CompareCarTimersShown, &ClearCarTimerMarks};

// True only when the label has its dot and the dot is not hidden; a null label reads unmarked.
bool VerifyLabelMarked(const QLabel *label)
{
    const auto *mark = label ? label->findChild<QLabel *>(kMarkName, Qt::FindDirectChildrenOnly) : nullptr;
    return mark && !mark->isHidden();
}

bool VerifyHolidayMarked(const QTableView *grid, int i)
{
    return grid && HolidayMarkList(grid).contains(i);
}

// Clears the marks of each kind whose tab is the given tab.
void ClearVerifyMarks(TfrmTCDV_C_DBUpDn &w, int tab)
{
    for (const TVerifySpec &spec : VerifyKinds())
        if (int(spec.Tab) == tab)
            ShownMarksOf(spec.Kind).Clear(w, spec.Kind);
}

bool CompareKindGrids(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    bool ok = true;
    for (const TVerifyGrid &pair : VerifyKindSpec(kind).Grids)
        ok = CompareGridPair(w, pair) && ok;
    return ok;
}

// The key is kind x VerifiedItems + item, with item the plan class or day plan for those two kinds
// and 0 for the rest. E.g. day plan 3 gives 5 x VerifiedItems + 3.
int VerifiedKey(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    // the signal map per plan class, the day plan per plan number
    int item = 0;
    if (kind == vkSignalMap && w.GennType())
        item = w.GennType()->currentIndex() + 1;
    else if (kind == vkDayPlan && w.DayPlanSpinner())
        item = w.DayPlanSpinner()->value();
    return int(kind) * VerifiedItems + item;
}

bool ReadFromController(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind)
{
    const TUploadedKinds &u = w.UploadedKinds();
    switch (kind) {
    case vkSignalMap:
        // The signal map and the day plan count as read per plan class and per plan number; every
        // other kind goes by the name its upload is recorded under.
        return w.GennType() && u.HasSignalMap(w.GennType()->currentIndex() + 1);
    case vkDayPlan:
        return w.DayPlanSpinner() && u.HasDayPlan(w.DayPlanSpinner()->value());
    default:
        break;
    }
    static const QHash<int, QString> kinds = {
        {vkStartup, QStringLiteral("Startup")},         {vkFlashMap, QStringLiteral("FlashMap")},
        {vkDetector, QStringLiteral("DtrConfig")},      {vkSpillBack, QStringLiteral("SpillBack")},
        {vkWeekPlan, QStringLiteral("WeekPlan")},       {vkHoliday, QStringLiteral("HolidayPlan")},
        {vkReservation, QStringLiteral("ReservePlan")}, {vkInOutPed, QStringLiteral("InOutPed")},
        {vkConflictMap, QStringLiteral("ConflictMap")}, {vkVMSMsg, QStringLiteral("VMSMsg")},
        {vkVMSSchd, QStringLiteral("VMSSchd")},         {vkCarTimer, QStringLiteral("CarTimer")},
    };
    return u.Has(kinds.value(int(kind)));
}

void RepaintVerifyMarks(TfrmTCDV_C_DBUpDn &w, int tab)
{
    // Recompares only the kinds whose key for the plan class or day plan now on show was verified;
    // e.g. a day plan verified for plan 2 shows no marks while plan 3 is on show.
    ClearVerifyMarks(w, tab);
    for (const TVerifySpec &spec : VerifyKinds())
        if (int(spec.Tab) == tab && w.VerifiedKinds.contains(VerifiedKey(w, spec.Kind))) {
            bool compared = false;
            // Marks only: the result is not reported, and no message is shown.
            ShownMarksOf(spec.Kind).Compare(w, spec.Kind, &compared);
        }
}

bool RunVerify(TfrmTCDV_C_DBUpDn &w, TVerifyKind kind, QObject *sender)
{
    const TVerifySpec &spec = VerifyKindSpec(kind);
    QString caption = VerifyTx(spec.RowCaption);
    QString mismatch = VerifyTx(spec.Mismatch);
    QString match = VerifyTx(spec.Match);
    if (kind == vkSignalMap) {
        const QString item = w.GennType() ? w.GennType()->currentText() : QString();
        // The IDS_508 text, with %s replaced by the plan-class text, is put in front of both
        // messages.
        const QString head = QString(VerifyTx(QStringLiteral("IDS_508"))).replace(QLatin1String("%s"), item);
        mismatch = head + mismatch;
        match = head + match;
    } else if (kind == vkDayPlan) {
        // The day-plan caption is a printf format that takes the plan number, 1 when there is no
        // spinner.
        caption = QString::asprintf(caption.toUtf8().constData(), w.DayPlanSpinner() ? w.DayPlanSpinner()->value() : 1);
    }
    if (caption.contains(QLatin1String("%s")))
        caption.replace(QLatin1String("%s"), w.GennType() ? w.GennType()->currentText() : QString());

    // The row is added before any early return, so an unread kind still gets its row in the
    // all-run panel.
    w.AddAllExecutorContainer(caption);
    if (!ReadFromController(w, kind)) {
        // Nothing of it was read from this controller: the sides are not compared
        // (a blank controller side is not the controller's data).
        ShownMarksOf(kind).Clear(w, kind);
        // When the all-run panel does not take the result, a message box reports instead.
        if (!w.MarkAllExecutorResult(sender, false))
            ShowMsgDlg(&w, QApplication::applicationName(), VerifyTx(QStringLiteral("IDS_VerifyNotRead")).arg(caption),
                       VerifyTx(QStringLiteral("IDS_510")), QString(), mkWarning);
        return false;
    }
    bool compared = false;
    const bool ok = ShownMarksOf(kind).Compare(w, kind, &compared);
    // The key is not recorded either, so RepaintVerifyMarks will not redraw this kind.
    if (!compared)
        return true; // grids of different size: no mark, no message, no result
    // Recorded on a match as well as a mismatch, so the marks of either case are redrawn later.
    w.VerifiedKinds.insert(VerifiedKey(w, kind));
    if (!w.MarkAllExecutorResult(sender, ok))
        ShowMsgDlg(&w, QApplication::applicationName(), ok ? match : mismatch, VerifyTx(QStringLiteral("IDS_510")),
                   QString(), ok ? mkInformation : mkWarning);
    return ok;
}

void InstallVerifyActions(TfrmTCDV_C_DBUpDn &window)
{
    for (const TVerifySpec &spec : VerifyKinds()) {
        const TVerifyKind kind = spec.Kind;
        // The window is captured by reference and must outlive its actions; the kind is captured
        // by value for each action.
        window.SetAction(spec.Action, spec.Button,
                         [&window, kind](QObject *sender) { RunVerify(window, kind, sender); });
    }
}

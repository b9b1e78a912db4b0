/*
 * Builds the transfer window's tabs from one struct per tab kind, TTabKind<tab>. Each
 * specialization gives Build, which makes the page's widgets and names them with H for the centre
 * side and L for the controller side. It may also give ShowCentre, which reads the centre's block
 * into the window's H buffer and displays it, and ShowController, which displays the executor's
 * uploaded L buffers. Optional Shown and Marks members set the tab's visibility rule and its own
 * verify marks. KindRow gathers whatever members a struct has into a TTransferTabKind row, and
 * TabKinds holds those rows in tab order. TransferTabKind, TransferTabVisible and ShownMarksOf
 * answer their lookups from these rows.
 */
#include "transfer/TransferTabKinds.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/db/untDM.h"
#include "transfer/CommonCmdPage.h"
#include "transfer/ExtCmdPage.h"
#include "transfer/SystemInfoPage.h"
#include "transfer/TransferActions.h"
#include "transfer/TransferGridCells.h"
#include "transfer/TransferGridLayouts.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferVerify.h"
#include "transfer/UpsPage.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

// The day-plan spinner: any typed whole number is taken, above 10 as 10 and
// below 1 as 1 (ValidateDayPlanNo).
class TDayPlanSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    // Any optional minus followed by digits is Acceptable, including an empty box or a lone "-".
    // Out-of-range numbers are not rejected while typing; valueFromText turns them into a plan
    // number instead.
    QValidator::State validate(QString &input, int &) const override
    {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]*$"));
        return number.match(input.trimmed()).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    // Empty or "-" text gives toInt 0, which is then passed to ValidateDayPlanNo like any other
    // number.
    int valueFromText(const QString &text) const override { return ValidateDayPlanNo(text.trimmed().toInt()); }
};

// The one-letter side, 'H' for the centre or 'L' for the controller, spliced into object names
// such as gtvHStartup or lblLVEH3.
QString SideLetter(char side) { return QString(QLatin1Char(side)); }

} // namespace

// What the kinds share: the centre/controller pair of grids side by side, and
// the grid rows of a block shown whole.
template <>
struct TTabKind<-1>
{
    // Puts a margin-less row into `into`: the centre group box first, then the controller box,
    // each named gbx<side><suffix> and holding a kit grid gtv<side><suffix> with `columns`
    // columns. The row is added to into's existing layout, so `into` must already have one, as
    // every caller's page and pane does.
    static void GridPair(TfrmTCDV_C_DBUpDn &w, const QString &suffix, int columns, QWidget *into)
    {
        auto *box = new QWidget(into);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        for (const char side : {'H', 'L'}) {
            auto *group = new QGroupBox(w.Tx(side == 'H' ? "centre.Caption" : "local.Caption"), box);
            group->setObjectName(QStringLiteral("gbx%1%2").arg(SideLetter(side), suffix));
            auto *v = new QVBoxLayout(group);
            const QString name = QStringLiteral("gtv%1%2").arg(SideLetter(side), suffix);
            v->addWidget(w.AddKitGrid(name, columns, group));
            h->addWidget(group);
        }
        into->layout()->addWidget(box);
    }
    // The label is registered in w.FLabels under its object name, which is how w.Label(name) finds
    // it later, for example the week-plan labels in ShowCentre.
    static QLabel *AddLabel(TfrmTCDV_C_DBUpDn &w, QWidget *parent, const QString &name)
    {
        auto *l = new QLabel(parent);
        l->setObjectName(name);
        w.FLabels.insert(name, l);
        return l;
    }
};
using TTabShared = TTabKind<-1>;

// The start-up codes, with the clock and the hidden system-version group.
template <>
struct TTabKind<ttStartUpCode>
{
    // Adds the start-up button row, then a clock row holding the clock download and upload buttons
    // and the three date-time labels. The hidden version group comes next, and the four-column
    // grid pair comes last.
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        w.ButtonRow(page, QStringLiteral("Startup"));
        auto *clock = new QWidget(page);
        clock->setLayout(new QHBoxLayout);
        w.AddButton(clock, QStringLiteral("btnClockDownload"), QStringLiteral("btnClockDownload.Caption"), 1);
        w.AddButton(clock, QStringLiteral("btnClockUpload"), QStringLiteral("btnClockUpload.Caption"), 2);
        for (const char *name : {"lblCurrDateTime", "lblHDateTime", "lblLDateTime"})
            clock->layout()->addWidget(TTabShared::AddLabel(w, clock, QString::fromLatin1(name)));
        layout->addWidget(clock);
        // The system-version group is kept hidden; its button never takes part.
        auto *version = new QGroupBox(page);
        version->setObjectName(QStringLiteral("grpSystemVersion"));
        version->setLayout(new QHBoxLayout);
        w.AddButton(version, QStringLiteral("btnSystemVersionUpload"), QStringLiteral("Upload.Caption"), 2);
        version->hide();
        layout->addWidget(version);
        TTabShared::GridPair(w, QStringLiteral("Startup"), 4, page);
    }
    // The read runs inside ReadCentre. On failure it returns false before anything is assigned, so
    // HStartUpCode and the grid keep their previous contents.
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        QByteArray block;
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                block = LoadHStartupCode(db, lc, w.FLCType, e);
            }))
            return false;
        w.HStartUpCode = block;
        w.DisplayStartup(w.KitGrid(QStringLiteral("gtvHStartup"))->GridModel(), w.HStartUpCode);
        // The current-time timer is started with a 1000 ms interval, and only after a successful
        // centre read.
        w.FTimerCurrTime.start(1000);
        return true;
    }
    // lct2004 takes the 2004 block; every other type, lctNone included, takes the 2010 block.
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        const TTransferBuffers &b = w.FExecutor.Buffers;
        w.DisplayStartup(w.KitGrid(QStringLiteral("gtvLStartup"))->GridModel(),
                         w.FLCType == lct2004 ? b.LStartUpCode_2004 : b.LStartUpCode_2010);
    }
};

// The signal map: ring A and ring B of the plan class chosen.
template <>
struct TTabKind<ttSignalMap>
{
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        w.cbxGennType = new QComboBox(page);
        w.cbxGennType->setObjectName(QStringLiteral("cbxGennType"));
        layout->addWidget(w.cbxGennType);
        // every change of the plan class, by the operator or by the all-run walk,
        // shows that class on both sides
        QObject::connect(w.cbxGennType, &QComboBox::currentIndexChanged, &w, [&w](int index) {
            // A combo box reports -1 when it is cleared or has no current item; nothing is shown
            // then.
            if (index < 0)
                return;
            // Centre side (false) first, then controller side (true), the same flag ShowController
            // passes, followed by the signal map's verify marks repainted over the new cells.
            w.DisplayRings(false);
            w.DisplayRings(true);
            RepaintVerifyMarks(w, ttSignalMap);
        });
        w.ButtonRow(page, QStringLiteral("SignalMap"));
        TTabShared::GridPair(w, QStringLiteral("RingA"), 21, page);
        TTabShared::GridPair(w, QStringLiteral("RingB"), 21, page);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        // Presized to the block of the type; the loader's result replaces it inside the read.
        QByteArray block(SignalMapSize(w.FLCType), 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                block = LoadHSignalMap(db, lc, w.FLCType, e);
            }))
            return false;
        w.HSignalMap = block;
        // The plan classes are refilled only after HSignalMap holds the new block. If refilling
        // moves the current index, the connected handler then already displays the new data.
        w.FillGennTypeItems();
        for (const char *ring : {"RingA", "RingB"})
            for (const char side : {'H', 'L'}) {
                TGridView *g = w.KitGrid(QStringLiteral("gtv%1%2").arg(SideLetter(side), QLatin1String(ring)));
                // Captions run STEP, the sub-band captions of LSUs 1..8, then MIN, MAX, EOP and a
                // blank one, the same on all four ring grids of both rings and sides.
                QStringList headers{QStringLiteral("STEP")};
                for (int lsu = 1; lsu <= 8; ++lsu)
                    headers << RingSubBandCaptions(w.FLCType, lsu);
                headers << QStringLiteral("MIN") << QStringLiteral("MAX") << QStringLiteral("EOP") << QString();
                for (int c = 0; c < headers.size(); ++c)
                    g->GridModel()->SetCaption(c, headers[c]);
                // Column 20, the last of the 21 columns Build gives each ring grid, is hidden.
                g->setColumnHidden(20, true);
                g->Header()->SetBands(RingLsuBands(w.FLCType));
            }
        // Only the centre side is redrawn here; the controller side is drawn by ShowController.
        w.DisplayRings(false);
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w) { w.DisplayRings(true); }
};

// The flash map: a lamp label per vehicle and pedestrian output.
template <>
struct TTabKind<ttFlashMap>
{
    // The flash-map verify uses the label-pair marks; a kind without an entry here falls back to
    // GridPairMarks in ShownMarksOf.
    static constexpr TTabMarks Marks[] = {{vkFlashMap, &LabelPairMarks}};
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        w.ButtonRow(page, QStringLiteral("FlashMap"));
        auto *box = new QWidget(page);
        auto *grid = new QHBoxLayout(box);
        for (const char side : {'H', 'L'}) {
            auto *group = new QGroupBox(w.Tx(side == 'H' ? "centre.Caption" : "local.Caption"), box);
            auto *g = new QGridLayout(group);
            for (int n = 1; n <= 16; ++n)
                for (const char *kind : {"VEH", "PED"}) {
                    QLabel *l = TTabShared::AddLabel(
                        w, group, QStringLiteral("lbl%1%2%3").arg(SideLetter(side), QLatin1String(kind)).arg(n));
                    l->setAutoFillBackground(true);
                    l->setAlignment(Qt::AlignCenter);
                    // Outputs 1..8 fill columns 0-1 and outputs 9..16 fill columns 2-3, with VEH
                    // on the left and PED on the right. For example, n = 11 PED gives row (10 % 8)
                    // = 2 and column (10 / 8) * 2 + 1 = 3. Row 8 is left for the FL and VL labels.
                    g->addWidget(l, (n - 1) % 8, ((n - 1) / 8) * 2 + (kind[0] == 'P' ? 1 : 0));
                }
            for (const char *kind : {"FL", "VL"}) {
                const QString name = QStringLiteral("lbl%1%2").arg(SideLetter(side), QLatin1String(kind));
                g->addWidget(TTabShared::AddLabel(w, group, name), 8, kind[0] == 'F' ? 0 : 1);
            }
            grid->addWidget(group);
        }
        layout->addWidget(box);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        // Seventeen zero bytes are kept when no intersection is chosen (lc <= 0), since the loader
        // is not called then.
        QByteArray block(17, 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc > 0)
                    block = LoadHFlashMap(db, lc, w.FLCType, e);
            }))
            return false;
        w.HFlashMap = block;
        w.DisplayFlashMap(false);
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w) { w.DisplayFlashMap(true); }
};

// The detectors, with the hidden spillback pane and its own buttons.
template <>
struct TTabKind<ttDtrConfig>
{
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        w.ButtonRow(page, QStringLiteral("DtrConfig"));
        TTabShared::GridPair(w, QStringLiteral("DtrConfig"), 9, page);
        auto *spill = new QWidget(page);
        spill->setObjectName(QStringLiteral("pnlSpillBack"));
        spill->setLayout(new QVBoxLayout);
        w.ButtonRow(spill, QStringLiteral("SpillBack"));
        TTabShared::GridPair(w, QStringLiteral("TFDTEx"), 6, spill);
        spill->hide();
        layout->addWidget(spill);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        // with the spillback entries of the hidden pane, which its verify compares
        QByteArray detector(DetectorSize, 0), spillBacks(int(sizeof(TSpillBacks)), 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc <= 0)
                    return;
                detector = LoadHDetector(db, lc, e);
                if (e->Text.isEmpty())
                    spillBacks = LoadHSpillBacks(db, lc, e);
            }))
            return false;
        w.HDetector = detector;
        w.HSpillBacks = spillBacks;
        // The hidden spillback grid is filled as well, so a verify of the pane has its centre rows
        // even though the pane is never shown.
        FillRows(w.KitGrid(QStringLiteral("gtvHTFDTEx"))->GridModel(), SpillBackRows(w.HSpillBacks));
        FillRows(w.KitGrid(QStringLiteral("gtvHDtrConfig"))->GridModel(), DetectorRows(w.HDetector, w.FLCType));
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        const TTransferBuffers &b = w.FExecutor.Buffers;
        FillRows(w.KitGrid(QStringLiteral("gtvLDtrConfig"))->GridModel(), DetectorRows(b.LDetector, w.FLCType));
        // The detector grid always shows the buffer. The spillback grid shows eight empty rows
        // until a spillback upload has succeeded.
        FillRows(w.KitGrid(QStringLiteral("gtvLTFDTEx"))->GridModel(), w.FUploaded.Has(QStringLiteral("SpillBack"))
                                                          ? SpillBackRows(b.LSpillBacks)
                                                          : QList<QVariantList>(8));
    }
};

// The day plans: the plan number and the ten plans ticked for an upload.
template <>
struct TTabKind<ttDayPlan>
{
    // Builds the plan-number spinner (1..10), the ten check boxes (box #n at index n-1 of
    // grpSelDayPlan), the invert button, the day-plan button row and the 22-column grid pair.
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        auto *sel = new QWidget(page);
        auto *h = new QHBoxLayout(sel);
        w.spnSA_TODNO = new TDayPlanSpinBox(sel);
        w.spnSA_TODNO->setObjectName(QStringLiteral("spnSA_TODNO"));
        w.spnSA_TODNO->setRange(1, 10);
        w.spnSA_TODNO->setProperty("Tag", -1);
        h->addWidget(w.spnSA_TODNO);
        auto *group = new QGroupBox(w.Tx("grpSelDayPlan.Caption"), sel);
        group->setObjectName(QStringLiteral("grpSelDayPlan"));
        auto *gh = new QHBoxLayout(group);
        for (int n = 1; n <= 10; ++n) {
            auto *c = new QCheckBox(QStringLiteral("#%1").arg(n), group);
            gh->addWidget(c);
            w.grpSelDayPlan << c;
        }
        h->addWidget(group, 1);
        auto *reverse = new QWidget(sel);
        reverse->setLayout(new QHBoxLayout);
        w.AddButton(reverse, QStringLiteral("btnReverseDayPlanCbx"), QStringLiteral("btnReverseDayPlanCbx.Caption"), 0);
        h->addWidget(reverse);
        layout->addWidget(sel);
        // Each change of the spinner's value goes to spnSA_TODNOChange, including one made when
        // typed text is clamped.
        QObject::connect(w.spnSA_TODNO, &QSpinBox::valueChanged, &w, &TfrmTCDV_C_DBUpDn::spnSA_TODNOChange);
        w.ButtonRow(page, QStringLiteral("DayPlan"));
        TTabShared::GridPair(w, QStringLiteral("DayPlan"), 22, page);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        // The plans of the group the intersection belongs to now, as the week and
        // holiday plans are read and as a save writes them: another console may have
        // moved it since it was chosen.
        const int lc = w.FTCDV_ID;
        QByteArray block(DayPlanSize, 0);
        // The group is read first and the day plan only if that read left no error. FSA_ID and
        // HDayPlan change only after the whole read has succeeded.
        int group = w.FSA_ID;
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                group = ReadLcSaNo(db, lc, e);
                if (e->Text.isEmpty())
                    block = LoadHDayPlan(db, lc, group, e);
            }))
            return false;
        w.FSA_ID = group;
        w.HDayPlan = block;
        w.DisplayDayPlan(false);
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w) { w.DisplayDayPlan(true); }
};

// The week plan (a label per day) and the holiday plans, with the download of
// the holidays to every group.
template <>
struct TTabKind<ttWeekHolyDayPlan>
{
    // The two verify kinds of this tab: the week plan uses the label-pair marks and the holidays
    // use their own HolidayMarks.
    static constexpr TTabMarks Marks[] = {{vkWeekPlan, &LabelPairMarks}, {vkHoliday, &HolidayMarks}};
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        w.ButtonRow(page, QStringLiteral("WeekPlan"));
        auto *week = new QWidget(page);
        auto *wg = new QGridLayout(week);
        for (int side = 0; side < 2; ++side)
            for (int d = 1; d <= 7; ++d) {
                // Labels lblHWeekPlan1..7 go in row 0 and lblLWeekPlan1..7 in row 1, placed in
                // columns 1..7 by day number.
                const QString name = QStringLiteral("lbl%1WeekPlan%2").arg(side ? 'L' : 'H').arg(d);
                QLabel *l = TTabShared::AddLabel(w, week, name);
                l->setAlignment(Qt::AlignCenter);
                wg->addWidget(l, side, d);
            }
        layout->addWidget(week);
        w.ButtonRow(page, QStringLiteral("HolidayPlan"));
        auto *all = new QWidget(page);
        all->setLayout(new QHBoxLayout);
        w.AddButton(all, QStringLiteral("btnHolidayToAll"), QStringLiteral("btnHolidayToAll.Caption"), 1);
        layout->addWidget(all);
        TTabShared::GridPair(w, QStringLiteral("HolyDayPlan"), 31, page);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        QByteArray week(WeekPlanSize, 0), holidays(HoliDayPlanSize, 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                // With no intersection both blocks stay zero-filled at their full sizes, so the
                // seven week bytes read below always exist.
                if (lc <= 0)
                    return;
                week = LoadHWeekPlan(db, lc, e);
                if (e->Text.isEmpty())
                    holidays = LoadHHoliDayPlan(db, lc, e);
            }))
            return false;
        w.HWeekPlan = week;
        w.HHoliDayPlan = holidays;
        for (int d = 1; d <= 7; ++d)
            w.Label(QStringLiteral("lblHWeekPlan%1").arg(d))->setText(QString::number(quint8(w.HWeekPlan.at(d - 1))));
        w.DisplayHoliday(w.KitGrid(QStringLiteral("gtvHHolyDayPlan")), w.HHoliDayPlan);
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        const TTransferBuffers &b = w.FExecutor.Buffers;
        // A kind not uploaded (or whose upload failed) shows blank.
        const bool week = w.FUploaded.Has(QStringLiteral("WeekPlan"));
        for (int d = 1; d <= 7; ++d)
            w.Label(QStringLiteral("lblLWeekPlan%1").arg(d))
                ->setText(week ? QString::number(quint8(b.LWeekPlan.at(d - 1))) : QString());
        TGridView *holiday = w.KitGrid(QStringLiteral("gtvLHolyDayPlan"));
        if (w.FUploaded.Has(QStringLiteral("HolidayPlan")))
            w.DisplayHoliday(holiday, b.LHoliDayPlan);
        else
            w.DisplayHoliday(holiday, QByteArray());
    }
};

// The reservation plans of the function table.
template <>
struct TTabKind<ttFnTable>
{
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *)
    {
        w.ButtonRow(page, QStringLiteral("ReservePlan"));
        TTabShared::GridPair(w, QStringLiteral("ReservePlan"), 10, page);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        // Eighty zero bytes are kept when no intersection is chosen.
        QByteArray block(80, 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc > 0)
                    block = LoadHFunctionTable(db, lc, e);
            }))
            return false;
        w.HFunctionTable = block;
        // the time-difference plan column belongs to the 2010 types
        const bool emap = w.FLCType != lct2004 && w.FLCType != lctNone;
        for (const char side : {'H', 'L'}) {
            TGridView *g = w.KitGrid(QStringLiteral("gtv%1ReservePlan").arg(SideLetter(side)));
            g->GridModel()->ColumnRef(8).Visible = emap;
            g->setColumnHidden(8, !emap);
        }
        // the time-difference shift belongs to the centre copy (what a download sends)
        ShiftReservationPlans(w.HFunctionTable);
        w.DisplayReservation(w.KitGrid(QStringLiteral("gtvHReservePlan"))->GridModel(), w.HFunctionTable);
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        TGridModel *controller = w.KitGrid(QStringLiteral("gtvLReservePlan"))->GridModel();
        if (w.FUploaded.Has(QStringLiteral("ReservePlan")))
            w.DisplayReservation(controller, w.FExecutor.Buffers.LFunctionTable);
        else
            FillRows(controller, QList<QVariantList>(10));
    }
};

// The output map and the LSU types.
template <>
struct TTabKind<ttInOutPed>
{
    // Shown only for lct2010_3L and lct2010_4L (see TransferTabVisible).
    static constexpr TTabShown Shown = ts2010Only;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *)
    {
        w.ButtonRow(page, QStringLiteral("InOutPed"));
        TTabShared::GridPair(w, QStringLiteral("InOutPed"), 13, page);
        // the 16 LSU columns, then the compare flag
        TTabShared::GridPair(w, QStringLiteral("LSUType"), 19, page);
        for (const char side : {'H', 'L'}) {
            // The sub-label column splits the LSU rows; column 12 is the compare flag.
            TGridView *out = w.KitGrid(QStringLiteral("gtv%1InOutPed").arg(SideLetter(side)));
            out->setColumnHidden(12, true);
            out->setColumnWidth(0, 110);
            out->setColumnWidth(1, 170);
            // The sub-label delegate on column 1 is given the two captions and column 12, the
            // hidden compare flag.
            out->SetColumnDelegate(1, new TInOutPedSubLabelDelegate(w.Tx("strLsuNo"), w.Tx("strType"), 12, out));
            // Each click repaints the whole viewport so the delegate-drawn sub-label cells are
            // refreshed together.
            QObject::connect(out, &QAbstractItemView::clicked, out, [out]() { out->viewport()->update(); });
            TGridView *lsu = w.KitGrid(QStringLiteral("gtv%1LSUType").arg(SideLetter(side)));
            lsu->setItemDelegate(new TLsuTypeDelegate(lsu));
            // Mouse tracking makes move events reach the viewport's event filter, the window,
            // without a button held.
            lsu->setMouseTracking(true);
            lsu->viewport()->installEventFilter(&w);
        }
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        QByteArray block(119, 0);
        // The loader fills the 10 x 6 table. It is copied whole into FCorrectValue, whose size
        // must match int[10][6] because the copy uses the destination's size.
        int correct[10][6] = {};
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc > 0)
                    block = LoadHInOutPed(db, lc, correct, e);
            }))
            return false;
        // The buffer and the table are assigned only after a successful read; block stays at 119
        // zero bytes and the table stays all zeros when lc <= 0.
        w.HInOutPed = block;
        memcpy(w.FCorrectValue, correct, sizeof(w.FCorrectValue));
        w.DisplayInOutPed(w.KitGrid(QStringLiteral("gtvHInOutPed"))->GridModel(),
                          w.KitGrid(QStringLiteral("gtvHLSUType"))->GridModel(), w.HInOutPed);
        // the controller side is corrected as the centre rows now read, so that the
        // same bytes show the same cells on both sides (its comparison still holds:
        // the marks are painted again after)
        w.DisplayLInOutPed();
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w) { w.DisplayLInOutPed(); }
};

// The conflict map: the cells the controller keeps (one triangle, the lamps shown).
template <>
struct TTabKind<ttConflictMap>
{
    static constexpr TTabShown Shown = ts2010Only;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *)
    {
        w.ButtonRow(page, QStringLiteral("ConflictMap"));
        // three label columns, the 32 outputs and the compare column
        TTabShared::GridPair(w, QStringLiteral("ConflictMap"), 36, page);
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        QByteArray block(ConflictMapSize, 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc > 0)
                    block = LoadHConflictMap(db, lc, e);
            }))
            return false;
        w.HConflictMap = block;
        TGridModel *g = w.KitGrid(QStringLiteral("gtvHConflictMap"))->GridModel();
        // The layout is applied before any cell is set; the cells are written only when it leaves
        // 32 rows.
        w.ApplyConflictLayout(g);
        // The cells the controller side shows (one triangle, the shown lamps): the
        // rest are not kept by the controller and stay empty on both sides, so that
        // verification compares like with like.
        if (g->RecordCount() == 32)
            for (const TConflictCell &cell : LConflictCells(w.HConflictMap, w.FLCType)) {
                g->SetValue(cell.Row, cell.Column, cell.Value);
                if (cell.Value)
                    g->setData(g->index(cell.Row, cell.Column), QBrush(QColor(0xDC, 0x7C, 0x7C)), Qt::BackgroundRole);
            }
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        TGridModel *g = w.KitGrid(QStringLiteral("gtvLConflictMap"))->GridModel();
        w.ApplyConflictLayout(g);
        // Controller cells are written only for a chosen intersection (id >= 1), after a
        // successful conflict-map upload, and when the layout left 32 rows. Otherwise the grid
        // keeps what ApplyConflictLayout left.
        if (w.FTCDV_ID >= 1 && w.FUploaded.Has(QStringLiteral("ConflictMap")) && g->RecordCount() == 32)
            for (const TConflictCell &cell : LConflictCells(w.FExecutor.Buffers.LConflictMap, w.FLCType))
                g->SetValue(cell.Row, cell.Column, cell.Value);
    }
};

// The VMS messages and schedules.
template <>
struct TTabKind<ttVMSMsg>
{
    // tsNever: TransferTabVisible returns false for this tab with any controller type.
    static constexpr TTabShown Shown = tsNever;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *)
    {
        // The VMS and countdown-timer downloads and verifications run only by a
        // click; their uploads (VMS) and saves join the all-runs.
        w.ButtonRow(page, QStringLiteral("VMSMsg"));
        TTabShared::GridPair(w, QStringLiteral("VMSMsg"), 15, page);
        w.ButtonRow(page, QStringLiteral("VMSSchd"));
        TTabShared::GridPair(w, QStringLiteral("VMSSchd"), 11, page);
        w.UntagButtons({QStringLiteral("btnVMSMsgDownload"), QStringLiteral("btnVMSMsgCompare"),
                        QStringLiteral("btnVMSSchdDownload"), QStringLiteral("btnVMSSchdCompare")});
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        // Both blocks are sized from their structs and stay zero-filled when lc <= 0. The
        // schedules are read only after the messages were read without error.
        QByteArray msgs(int(sizeof(TVMSMsgs)), 0), schedules(int(sizeof(TVMSSchds)), 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc <= 0)
                    return;
                msgs = LoadHVMSMsgs(db, lc, e);
                if (e->Text.isEmpty())
                    schedules = LoadHVMSSchds(db, lc, e);
            }))
            return false;
        w.HVMSMsgs = msgs;
        w.HVMSSchds = schedules;
        FillRows(w.KitGrid(QStringLiteral("gtvHVMSMsg"))->GridModel(), VMSMsgRows(w.HVMSMsgs));
        FillRows(w.KitGrid(QStringLiteral("gtvHVMSSchd"))->GridModel(), VMSSchdRows(w.HVMSSchds));
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        const TTransferBuffers &b = w.FExecutor.Buffers;
        FillRows(w.KitGrid(QStringLiteral("gtvLVMSMsg"))->GridModel(), VMSMsgRows(b.LVMSMsgs));
        FillRows(w.KitGrid(QStringLiteral("gtvLVMSSchd"))->GridModel(), VMSSchdRows(b.LVMSSchds));
    }
};

// The countdown timers, with their current status (controller side only).
template <>
struct TTabKind<ttCarTimer>
{
    static constexpr TTabShown Shown = tsNever;
    static constexpr TTabMarks Marks[] = {{vkCarTimer, &CarTimerMarks}};
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        w.ButtonRow(page, QStringLiteral("CarTimer"));
        TTabShared::GridPair(w, QStringLiteral("CarTimer"), CarTimerGridColumns, page);
        auto *status = new QWidget(page);
        status->setLayout(new QHBoxLayout);
        w.AddButton(status, QStringLiteral("btnCurrStatusUpload"), QStringLiteral("Upload.Caption"), 0);
        layout->addWidget(status);
        layout->addWidget(w.AddKitGrid(QStringLiteral("gtvCarTimerStatus"), CarTimerStatusGridColumns, page));
        w.UntagButtons({QStringLiteral("btnCarTimerDownload"), QStringLiteral("btnCarTimerUpload"),
                        QStringLiteral("btnCarTimerCompare")});
    }
    static bool ShowCentre(TfrmTCDV_C_DBUpDn &w)
    {
        const int lc = w.FTCDV_ID;
        QByteArray block(int(sizeof(TCarTimer)), 0);
        if (!w.ReadCentre([&](const QSqlDatabase &db, TReaderError *e) {
                if (lc > 0)
                    block = LoadHCarTimer(db, lc, DM->DBInfo().DBType, e);
            }))
            return false;
        w.HCarTimer = block;
        FillRows(w.KitGrid(QStringLiteral("gtvHCarTimer"))->GridModel(), CarTimerRows(w.HCarTimer));
        return true;
    }
    static void ShowController(TfrmTCDV_C_DBUpDn &w)
    {
        const TTransferBuffers &b = w.FExecutor.Buffers;
        // blank values (the row labels kept) until the countdown timers were read
        QList<QVariantList> rows = CarTimerRows(b.LCarTimer);
        if (!w.FUploaded.Has(QStringLiteral("CarTimer")))
            for (QVariantList &row : rows)
                row = row.mid(0, 2);
        FillRows(w.KitGrid(QStringLiteral("gtvLCarTimer"))->GridModel(), rows);
        FillRows(w.KitGrid(QStringLiteral("gtvCarTimerStatus"))->GridModel(),
                 CarTimerStatusRows(w.FUploaded.Has(QStringLiteral("CurrStatus")) ? b.LCarTimerStatus : QByteArray()));
    }
};

// The controller's system information, history and devices (a page of its own).
template <>
struct TTabKind<ttDumpSystem>
{
    static constexpr TTabShown Shown = ts2010Only;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        // The page gets the intersection and type as getters, so it reads the window's current
        // values at each call rather than the ones at build time.
        auto *system = new TSystemInfoPage(&w.FExecutor, [&w] { return w.FTCDV_ID; }, [&w] { return w.FLCType; }, page);
        // The page's download confirmation goes through the window's ConfirmDownload.
        system->SetDownloadQuestion([&w] { return w.ConfirmDownload(); });
        layout->addWidget(system, 1);
    }
};

// The UPS (a page of its own).
template <>
struct TTabKind<ttUPS>
{
    static constexpr TTabShown Shown = ts2010Only;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        layout->addWidget(new TUpsPage(&w.FExecutor, [&w] { return w.FTCDV_ID; }, page), 1);
    }
};

// The common commands (a page of its own).
template <>
struct TTabKind<ttCommandProtocol>
{
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        // The page is kept in FCommonCmdPage so the window can reach it later.
        w.FCommonCmdPage = new TCommonCmdPage(&w.FExecutor, [&w] { return w.FTCDV_ID; }, page);
        layout->addWidget(w.FCommonCmdPage, 1);
    }
};

// The extended commands (a page of its own, its buttons disabled with the window's).
template <>
struct TTabKind<ttSDProtocol>
{
    static constexpr TTabShown Shown = tsNever;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        auto *extCmd = new TExtCmdPage(&w.FExecutor, [&w] { return w.FTCDV_ID; }, page);
        extCmd->SetDownloadQuestion([&w] { return w.ConfirmDownload(); });
        // Appending the page's buttons to FActionButtons is what makes them follow the window's
        // own buttons.
        w.FActionButtons << extCmd->Buttons();
        layout->addWidget(extCmd, 1);
    }
};

// The actuated-control variables: two boxes, the phase rows and two check-time rows.
template <>
struct TTabKind<ttActuateVar>
{
    static constexpr TTabShown Shown = tsNever;
    static void Build(TfrmTCDV_C_DBUpDn &w, QWidget *page, QVBoxLayout *layout)
    {
        auto *boxes = new QWidget(page);
        boxes->setLayout(new QHBoxLayout);
        w.cbxActMode = new QCheckBox(w.Tx("cbxActMode.Caption"), boxes);
        w.cbxActMode->setObjectName(QStringLiteral("cbxActMode"));
        w.cbxActPed = new QCheckBox(w.Tx("cbxActPed.Caption"), boxes);
        w.cbxActPed->setObjectName(QStringLiteral("cbxActPed"));
        boxes->layout()->addWidget(w.cbxActMode);
        boxes->layout()->addWidget(w.cbxActPed);
        layout->addWidget(boxes);
        auto *row = new QWidget(page);
        row->setLayout(new QHBoxLayout);
        w.AddButton(row, QStringLiteral("btnActuateVarDownload"), QStringLiteral("Download.Caption"), 0);
        w.AddButton(row, QStringLiteral("btnActuateVarUpload"), QStringLiteral("Upload.Caption"), 0);
        w.AddButton(row, QStringLiteral("btnActuateVarReset"), QStringLiteral("btnActuateVarReset.Caption"), 0);
        layout->addWidget(row);
        // Phase rows 1..8: column 0 the phase, 1 spare, 2..9 the first eight bytes.
        TGridView *phases = w.AddKitGrid(QStringLiteral("gtvActPhaseInfo"), 10, page, true);
        phases->GridModel()->SetRecordCount(8);
        for (int p = 0; p < 8; ++p)
            phases->GridModel()->SetValue(p, 0, p + 1);
        layout->addWidget(phases);
        for (const char *name : {"gtvActCheckTime1", "gtvActCheckTime2"}) {
            TGridView *check = w.AddKitGrid(QString::fromLatin1(name), 17, page, true);
            // Each check-time grid has a single record of 17 columns.
            check->GridModel()->SetRecordCount(1);
            layout->addWidget(check);
        }
    }
    // This kind has no ShowCentre, so its row leaves that entry empty and there is no centre read
    // for it.
    static void ShowController(TfrmTCDV_C_DBUpDn &w) { w.DisplayActuateVar(w.FExecutor.Buffers.FActuateVar); }
};

namespace {

// A kind's row from its struct: what the struct does not hold stays empty.
template <int Tab>
TTransferTabKind KindRow()
{
    using K = TTabKind<Tab>;
    // Members a struct does not declare keep the row's default values; the requires-expressions
    // test each member at compile time.
    TTransferTabKind row;
    row.Build = &K::Build;
    if constexpr (requires { &K::ShowCentre; })
        row.ShowCentre = &K::ShowCentre;
    if constexpr (requires { &K::ShowController; })
        row.ShowController = &K::ShowController;
    if constexpr (requires { K::Shown; })
        row.Shown = K::Shown;
    if constexpr (requires { K::Marks; }) {
        // Compilation fails if a kind declares more marks than OwnMarks can hold; the kinds here
        // declare at most two.
        static_assert(std::size(K::Marks) <= std::size(row.OwnMarks));
        for (size_t i = 0; i < std::size(K::Marks); ++i)
            row.OwnMarks[i] = K::Marks[i];
    }
    return row;
}

template <int... Tabs>
auto KindRows(std::integer_sequence<int, Tabs...>)
{
    // One row per tab index 0..ttTabCount-1. Build is taken unconditionally, so every index in
    // that range needs a TTabKind specialization with a Build, or compilation fails.
    return std::array<TTransferTabKind, sizeof...(Tabs)>{KindRow<Tabs>()...};
}

// In the order of the tabs.
const std::array<TTransferTabKind, ttTabCount> &TabKinds()
{
    // Built once, on the first call, as a function-local static.
    static const auto rows = KindRows(std::make_integer_sequence<int, ttTabCount>());
    return rows;
}

} // namespace

// The none row has a null Build and tsNever, so a caller must test Build before calling it.
const TTransferTabKind &TransferTabKind(TTransferTab tab)
{
    // no such tab: nothing to build, never shown
    static const TTransferTabKind none{nullptr, nullptr, nullptr, tsNever, {}};
    return tab >= 0 && tab < ttTabCount ? TabKinds()[tab] : none;
}

bool TransferTabVisible(TTransferTab tab, TLcTypeEx type)
{
    // For example, ttInOutPed with lct2004 is hidden, while any kind without a Shown member takes
    // the default branch and is shown.
    switch (TransferTabKind(tab).Shown) {
    case ts2010Only:
        return type == lct2010_3L || type == lct2010_4L;
    case tsNever:
        return false;
    default:
        return true;
    }
}

const TShownMarks &ShownMarksOf(TVerifyKind kind)
{
    // The verify kind's tab is looked up and its OwnMarks are searched for that kind. Entries with
    // null Marks are passed over, and GridPairMarks is used when nothing matches; for example,
    // vkHoliday finds HolidayMarks in the week and holiday tab's second entry.
    for (const TTabMarks &own : TransferTabKind(VerifyKindSpec(kind).Tab).OwnMarks)
        if (own.Kind == int(kind) && own.Marks)
            return *own.Marks;
    return GridPairMarks;
}

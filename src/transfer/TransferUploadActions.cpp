/*
 * Registers the upload actions of the controller database window: each action builds its request
 * frames from the TransferUploadFrames functions and hands them, with a set of callbacks, to the
 * window's executor through TUploadRun or a direct RunTransfer call. The callbacks keep three
 * things in step with the exchange's outcome: the uploaded-kinds record, the controller-side
 * buffers in w.Executor().Buffers and the displayed controller side. Kinds of one fixed frame come
 * from the kSingleUploads table. The clock, VMS messages, signal map, day plans and detectors have
 * installers of their own. InstallUploadActions is the one entry point and installs them all.
 */
#include "transfer/TransferActions.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "transfer/TransferUploadFrames.h"
#include "transfer/TransferVerify.h"
#include "transfer/TransferWindowRules.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

// Looks the key up in the "TTransferUploads" text section through siText, so the text follows the
// active language when it is called.
QString Ux(const char *key) { return siText(QStringLiteral("TTransferUploads"), QString::fromLatin1(key)); }
// Substitutes one string into a printf-style format. Both strings pass through UTF-8, so the
// format is expected to hold a single %s. For example, Fmt("Channels %s", "1-32") gives "Channels
// 1-32".
QString Fmt(const QString &format, const QString &a) { return QString::asprintf(format.toUtf8().constData(), a.toUtf8().constData()); }

// Every byte is set to 0 and the block keeps its size.
void Zero(QByteArray &block) { block.fill(0); }
void ZeroPart(QByteArray &block, int at, int count)
{
    // A range that is not wholly inside the block leaves it untouched. For example, with size 100,
    // at 90 and count 20 nothing is zeroed.
    if (at >= 0 && count > 0 && at + count <= block.size())
        block.replace(at, count, QByteArray(count, 0));
}

// The verification marks of grid pairs ("Startup", "RingA", ...) taken off: a cell
// shown as differing (red, bold) is shown plainly again.
void ClearMarks(TfrmTCDV_C_DBUpDn &w, const QStringList &pairs)
{
    for (const QString &pair : pairs)
        for (const char *side : {"gtvH", "gtvL"}) {
            // The grid name is side plus pair, for example "gtvH" + "Startup" = "gtvHStartup". A
            // pair without a grid on that side is skipped.
            QTableView *g = w.KitGrid(QLatin1String(side) + pair);
            if (!g)
                continue;
            QAbstractItemModel *m = g->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QModelIndex cell = m->index(r, c);
                    // Only cells whose foreground is red are reset; every other cell keeps its
                    // formatting.
                    if (cell.data(Qt::ForegroundRole).value<QBrush>().color() != QColor(Qt::red))
                        continue;
                    // The cell's own font is kept and only bold is turned off, then the foreground
                    // brush is set back to the default.
                    QFont f = cell.data(Qt::FontRole).value<QFont>();
                    f.setBold(false);
                    m->setData(cell, f, Qt::FontRole);
                    m->setData(cell, QBrush(), Qt::ForegroundRole);
                }
        }
}

// One upload run of a kind: before the exchange the kind leaves the record of
// uploaded kinds, its buffer is zeroed and its controller side shown blank; after a
// successful exchange it enters the record and is shown; after a failed run the
// frames that were accepted are shown all the same, and the kind stays out of the
// record, so that nothing half-uploaded can be saved; the marks are cleared in
// every case.
struct TUploadRun
{
    // A reference to the window, so a run must not outlive it.
    TfrmTCDV_C_DBUpDn &W;
    TTransferTab Tab;
    std::function<void()> ClearData;          // zeroes the kind's buffer (or slots)
    std::function<void(bool uploaded)> Record; // the kind in or out of the record
    // Grid suffixes handed to ClearMarks once the run finishes.
    QStringList MarkPairs;
    std::function<void()> Display; // default: the tab's controller side
    // The option-board kinds compare their grids as the last step (-1: none).
    int CompareKind = -1;

    // Returns what the executor's RunTransfer returns. Record and the display are settled here
    // whether or not the executor reaches finish.
    bool Run(QObject *sender, const QString &caption, TCtrlDataArray &frames, quint16 req, quint16 res)
    {
        // With no Display given, the run falls back to showing the controller side of its own tab.
        const auto show = [this] {
            if (Display)
                Display();
            else
                W.DisplayLSide(Tab);
        };
        // Taken out of the record before the buffer is zeroed, so a kind is never marked uploaded
        // while its data is blank.
        const auto clearView = [this, show] {
            Record(false);
            ClearData();
            show();
        };
        // ran and succeeded are set by the callbacks; they are read after RunTransfer returns, so
        // they live on this frame.
        bool ran = false, succeeded = false;
        // Record(true) comes before show, so a Display callback that reads the record (the clock
        // label) already sees the kind as uploaded.
        const auto success = [this, show, &succeeded] {
            succeeded = true;
            Record(true);
            show();
        };
        // The controller side is shown as it came (after a failure the frames that
        // were accepted) before the marks are cleared and the option-board kinds
        // compared, so that showing it does not take the comparison's marks away.
        const auto finish = [this, show, &ran, &succeeded] {
            ran = true;
            if (!succeeded) {
                Record(false);
                show();
            }
            ClearMarks(W, MarkPairs);
            if (CompareKind >= 0)
                CompareKindGrids(W, TVerifyKind(CompareKind));
        };
        // Which of the callbacks the executor calls, and when, is up to RunTransfer; the run only
        // reacts to them through the flags.
        const bool ok = W.Executor().RunTransfer(sender, caption, clearView, ClearData, success, finish, W.TCDV_ID(),
                                                 frames, req, res);
        // If finish was never called, the kind is taken out and the side shown again, so no kind
        // stays recorded from a run that did not finish.
        if (!ran) {
            Record(false);
            show();
        }
        return ok;
    }
};

// True when there is no sender and no executor is visible; the actions then return without work.
bool Idle(QObject *sender, TfrmTCDV_C_DBUpDn &w) { return !sender && !w.AllExecutorVisible(); }

// The closure holds the window by reference. Inserting a kind twice or removing an absent one
// leaves the QSet unchanged.
std::function<void(bool)> RecordKind(TfrmTCDV_C_DBUpDn &w, const QString &kind)
{
    return [&w, kind](bool in) {
        if (in)
            w.UploadedKinds().Kinds.insert(kind);
        else
            w.UploadedKinds().Kinds.remove(kind);
    };
}

// A kind of one frame from UploadFrames.
void InstallSingle(TfrmTCDV_C_DBUpDn &w, const QString &actionName, const QString &buttonName, const QString &kind,
                   TUploadKind uk, TTransferTab tab, std::function<QString()> caption,
                   std::function<void()> clearData, QStringList markPairs, std::function<void()> display = {},
                   int compareKind = -1)
{
    // The handler reads LCType and the caption when it fires, not at install, so a controller type
    // chosen later is used.
    w.SetAction(actionName, buttonName,
                [&w, kind, uk, tab, caption, clearData, markPairs, display, compareKind](QObject *sender) {
        if (Idle(sender, w))
            return;
        // Only the opcodes are taken from the request; the frames come from UploadFrames, which
        // builds them from the same UploadRequest.
        const TUploadRequest r = UploadRequest(uk, w.LCType());
        TCtrlDataArray frames = UploadFrames(uk, w.LCType());
        // Aggregate initialisation follows TUploadRun's field order: window, tab, ClearData,
        // Record, MarkPairs, Display, CompareKind.
        TUploadRun run{w, tab, clearData, RecordKind(w, kind), markPairs, display, compareKind};
        run.Run(sender, caption(), frames, r.ReqOpcode, r.ResOpcode);
    });
}

// The kinds of one frame each: the buffers zeroed before their run, the grid pairs
// whose marks are cleared, the kind compared after it (option boards).
struct TSingleUpload
{
    // The action and button names handed to SetAction.
    const char *Action;
    const char *Button;
    // The key of the kind in TUploadedKinds::Kinds.
    const char *Kind;
    TUploadKind Upload;
    TTransferTab Tab;
    const char *CaptionId; // a text of the upload table, or
    const char *Fixed;     // a caption of its own
    QByteArray TTransferBuffers::*Buffers[2]; // unused places null
    const char *MarkPairs[2];
    // A TVerifyKind value compared after the run, or -1 for none.
    int CompareKind;
};

using TUploadBuffers = TTransferBuffers;
// Start-up code and flash map name two buffers, one per controller layout, and both are zeroed
// before their run. Kind is the record key, while MarkPairs are grid suffixes, so the two can
// differ ("HolidayPlan" against "HolyDayPlan").
const TSingleUpload kSingleUploads[] = {
    {"actUpLoadStartupCode", "btnStartupUpload", "Startup", ukStartup, ttStartUpCode, "IDS_792", nullptr,
     {&TUploadBuffers::LStartUpCode_2004, &TUploadBuffers::LStartUpCode_2010}, {"Startup"}, -1},
    {"actUpLoadFlashMap", "btnFlashMapUpload", "FlashMap", ukFlashMap, ttFlashMap, "IDS_762", nullptr,
     {&TUploadBuffers::LFlashMap_2004, &TUploadBuffers::LFlashMap_2010}, {}, -1},
    {"actUpLoadWeekPlan", "btnWeekPlanUpload", "WeekPlan", ukWeekPlan, ttWeekHolyDayPlan, "IDS_796", nullptr,
     {&TUploadBuffers::LWeekPlan}, {}, -1},
    {"actUpLoadHolyDayPlan", "btnHolidayPlanUpload", "HolidayPlan", ukHolidayPlan, ttWeekHolyDayPlan, "IDS_750",
     nullptr, {&TUploadBuffers::LHoliDayPlan}, {"HolyDayPlan"}, -1},
    {"actUpLoadReservedPlan", "btnReservePlanUpload", "ReservePlan", ukReservePlan, ttFnTable, "IDS_766", nullptr,
     {&TUploadBuffers::LFunctionTable}, {"ReservePlan"}, -1},
    {"actUpLoadInOutPed", "btnInOutPedUpload", "InOutPed", ukInOutPed, ttInOutPed, "IDS_754", nullptr,
     {&TUploadBuffers::LInOutPed}, {"InOutPed", "LSUType"}, -1},
    {"actUpLoadConflictMap", "btnConflictMapUpload", "ConflictMap", ukConflictMap, ttConflictMap, "IDS_726", nullptr,
     {&TUploadBuffers::LConflictMap}, {"ConflictMap"}, -1},
    {"actUpCarTimer", "btnCarTimerUpload", "CarTimer", ukCarTimer, ttCarTimer, nullptr, "Weather Used Upload",
     {&TUploadBuffers::LCarTimer}, {"CarTimer"}, -1},
    {"actUpCurrStatus", "btnCurrStatusUpload", "CurrStatus", ukCurrStatus, ttCarTimer, nullptr,
     "Current Status Upload", {&TUploadBuffers::LCarTimerStatus}, {}, -1},
    {"actUpTFDTEx", "btnSpillBackUpload", "SpillBack", ukSpillBack, ttDtrConfig, nullptr, "Spill Back Upload",
     {&TUploadBuffers::LSpillBacks}, {"TFDTEx"}, vkSpillBack},
    {"actUpVMSSchd", "btnVMSSchdUpload", "VMSSchd", ukVMSSchd, ttVMSMsg, nullptr, "VMS Schedule Upload",
     {&TUploadBuffers::LVMSSchds}, {"VMSSchd"}, vkVMSSchd},
};

void InstallSingleUploads(TfrmTCDV_C_DBUpDn &w)
{
    // The clear and display closures capture this buffer set by reference.
    TTransferBuffers &b = w.Executor().Buffers;
    for (const TSingleUpload &k : kSingleUploads) {
        // Only the non-null places of the fixed two-slot arrays are kept.
        QList<QByteArray TTransferBuffers::*> buffers;
        for (QByteArray TTransferBuffers::*buffer : k.Buffers)
            if (buffer)
                buffers << buffer;
        QStringList pairs;
        for (const char *pair : k.MarkPairs)
            if (pair)
                pairs << QString::fromLatin1(pair);
        // Raw pointers into the static table. Ux is called only when the caption is needed, so the
        // text follows the language at that moment.
        const char *id = k.CaptionId;
        const char *fixed = k.Fixed;
        InstallSingle(w, QString::fromLatin1(k.Action), QString::fromLatin1(k.Button), QString::fromLatin1(k.Kind),
                      k.Upload, k.Tab, [id, fixed] { return id ? Ux(id) : QString::fromLatin1(fixed); },
                      [&b, buffers] {
                          for (QByteArray TTransferBuffers::*buffer : buffers)
                              Zero(b.*buffer);
                      },
                      pairs, {}, k.CompareKind);
    }
    // The clock shows in a label of its own, only once uploaded.
    InstallSingle(w, QStringLiteral("actUpLoadClock"), QStringLiteral("btnClockUpload"), QStringLiteral("Clock"), ukClock,
                  ttStartUpCode, [] { return Ux("IDS_722"); }, [&b] { Zero(b.LClock); }, {},
                  [&w, &b] {
                      // The label is set from the record, which TUploadRun has already updated
                      // before calling this display.
                      QLabel *l = w.Label(QStringLiteral("lblLDateTime"));
                      if (w.UploadedKinds().Has(QStringLiteral("Clock")))
                          l->setText(ClockText(b.LClock, TsiLangDispatcher::instance()->ActiveLanguage()));
                      else
                          l->clear();
                  });
}

// VMS messages: sixteen frames in one run.
void InstallVMSMsgUpload(TfrmTCDV_C_DBUpDn &w)
{
    TTransferBuffers &b = w.Executor().Buffers;
    w.SetAction(QStringLiteral("actUpVMSMsg"), QStringLiteral("btnVMSMsgUpload"), [&w, &b](QObject *sender) {
        if (Idle(sender, w))
            return;
        // The same caption is both the run's caption and the base of the sixteen frame titles.
        const QString caption = QStringLiteral("VMS Message Upload");
        TCtrlDataArray frames = VMSMsgUploadFrames(caption);
        // After the run, the VMS-message grids are compared (vkVMSMsg).
        TUploadRun run{w, ttVMSMsg, [&b] { Zero(b.LVMSMsgs); }, RecordKind(w, QStringLiteral("VMSMsg")),
                       {QStringLiteral("VMSMsg")}, {}, vkVMSMsg};
        run.Run(sender, caption, frames, 84, 85);
    });
}

// Signal map: ring A and ring B of the plan class chosen.
void InstallSignalMapUpload(TfrmTCDV_C_DBUpDn &w)
{
    // Signal-map records are kept per plan class; the "SignalMap" kind follows from them.
    TTransferBuffers &b = w.Executor().Buffers;
    w.SetAction(QStringLiteral("actUpLoadSignalMap"), QStringLiteral("btnSignalMapUpload"), [&w, &b](QObject *sender) {
        if (Idle(sender, w))
            return;
        const TLcTypeEx type = w.LCType();
        // With no item selected, currentIndex is -1 and is clamped to class 0.
        const int item = qMax(0, w.GennType()->currentIndex());
        const QString text = w.GennType()->currentText();
        // The title format takes two strings: the class text first, then the ring text.
        const QByteArray title = Ux("IDS_771").toUtf8();
        const auto ringTitle = [&](const char *ring) {
            return QString::asprintf(title.constData(), text.toUtf8().constData(), Ux(ring).toUtf8().constData());
        };
        TCtrlDataArray frames = SignalMapUploadFrames(type, item, ringTitle("IDS_649"), ringTitle("IDS_650"));
        // Only the chosen class's slice of the type's buffer is zeroed; for example, item 2 zeroes
        // bytes 2*SignalMapImageSize onwards. For other types nothing is zeroed.
        const auto clearData = [&b, type, item] {
            if (type == lct2004)
                ZeroPart(b.LSignalMap_2004, item * SignalMapImageSize, SignalMapImageSize);
            else if (type == lct2010_3L || type == lct2010_4L)
                ZeroPart(b.LSignalMap_2010, item * SignalMapImageSize, SignalMapImageSize);
        };
        // Classes are stored 1-based. "SignalMap" stays in Kinds while any class is recorded, so a
        // failed upload of one class leaves the others recorded.
        const auto record = [&w, item](bool in) {
            TUploadedKinds &u = w.UploadedKinds();
            if (in)
                u.SignalMapClasses.insert(item + 1);
            else
                u.SignalMapClasses.remove(item + 1);
            if (u.SignalMapClasses.isEmpty())
                u.Kinds.remove(QStringLiteral("SignalMap"));
            else
                u.Kinds.insert(QStringLiteral("SignalMap"));
        };
        // No Display is given, so the run shows DisplayLSide(ttSignalMap).
        TUploadRun run{w, ttSignalMap, clearData, record, {QStringLiteral("RingA"), QStringLiteral("RingB")}, {}};
        run.Run(sender, QStringLiteral("%1(%2)").arg(Ux("IDS_770"), text), frames, 190, 187);
    });
}

// Day plans: two frames for each ticked plan, all in one run.
void InstallDayPlanUpload(TfrmTCDV_C_DBUpDn &w)
{
    TTransferBuffers &b = w.Executor().Buffers;
    w.SetAction(QStringLiteral("actUpLoadDayPlan"), QStringLiteral("btnDayPlanUpload"), [&w, &b](QObject *sender) {
        if (Idle(sender, w))
            return;
        // Plan indexes are 0-based, in the order of the check boxes.
        QList<int> plans;
        const QList<QCheckBox *> checks = w.DayPlanChecks();
        for (int i = 0; i < checks.size(); ++i)
            if (checks[i]->isChecked())
                plans << i;
        // With no plan ticked, a message is shown and nothing is sent or cleared.
        if (plans.isEmpty()) {
            ShowMsgDlg(&w, Ux("IDS_534"), Ux("IDS_533"), Ux("IDS_534"), QString(), mkInformation);
            return;
        }
        TCtrlDataArray frames = DayPlanUploadFrames(plans, Ux("IDS_733"));
        // Only the ticked plans' slices are zeroed; the other plans keep their data.
        const auto clearData = [&b, plans] {
            for (int p : plans)
                ZeroPart(b.LDayPlan, p * DayPlanPlanSize, DayPlanPlanSize);
        };
        // Plans are recorded 1-based, for example ticked {0, 3} gives DayPlans {1, 4}. "DayPlan"
        // stays while any plan is recorded.
        const auto record = [&w, plans](bool in) {
            TUploadedKinds &u = w.UploadedKinds();
            for (int p : plans)
                if (in)
                    u.DayPlans.insert(p + 1);
                else
                    u.DayPlans.remove(p + 1);
            if (u.DayPlans.isEmpty())
                u.Kinds.remove(QStringLiteral("DayPlan"));
            else
                u.Kinds.insert(QStringLiteral("DayPlan"));
        };
        TUploadRun run{w, ttDayPlan, clearData, record, {QStringLiteral("DayPlan")}, {}};
        run.Run(sender, Ux("IDS_732"), frames, 178, 179);
    });
}

// Detectors: one run for a 2004 controller; channels 1-32 then 33-64 in two
// runs for a 2010 controller, shown after the second.
void InstallDetectorUpload(TfrmTCDV_C_DBUpDn &w)
{
    TTransferBuffers &b = w.Executor().Buffers;
    w.SetAction(QStringLiteral("actUpLoadDtrConfig"), QStringLiteral("btnDtrConfigUpload"), [&w, &b](QObject *sender) {
        if (Idle(sender, w))
            return;
        const TLcTypeEx type = w.LCType();
        // A controller of any other type gets no detector upload.
        if (type != lct2004 && type != lct2010_3L && type != lct2010_4L)
            return;
        const QString first = Fmt(Ux("IDS_540"), QStringLiteral("1-32"));
        const QString second = Fmt(Ux("IDS_540"), QStringLiteral("33-64"));
        // A single frame, used for the one run of a 2004 controller or for both halves of a 2010
        // controller.
        TCtrlDataArray frames = UploadFrames(ukDetector, type);
        TUploadRun run{w, ttDtrConfig, [&b] { Zero(b.LDetector); }, RecordKind(w, QStringLiteral("DtrConfig")),
                       {QStringLiteral("DtrConfig")}, {}};
        if (type == lct2004) {
            run.Run(sender, first, frames, 198, 199);
            return;
        }
        // Same clearing as TUploadRun's, but it shows the detector tab directly.
        const auto clearView = [&w, &run] {
            run.Record(false);
            run.ClearData();
            w.DisplayLSide(ttDtrConfig);
        };
        // The first half has no success or finish callbacks, so nothing is recorded or shown until
        // the second half ends.
        const bool firstOk =
            w.Executor().RunTransfer(sender, first, clearView, run.ClearData, {}, {}, w.TCDV_ID(), frames, 198, 199);
        // The same frame is reused for channels 33-64. Its title is changed and its reply and
        // return value are reset, so the second exchange does not inherit the first one's result.
        frames[0].FTitle = second;
        frames[0].FResData.clear();
        frames[0].FReturnVal = 0;
        // The second half goes out under opcodes 204/205. Success records the kind only if the
        // first half also succeeded, and finish clears the marks.
        const bool ok = w.Executor().RunTransfer(
            sender, second, {}, {},
            [&w, &run, firstOk] {
                if (firstOk) {
                    run.Record(true);
                    w.DisplayLSide(ttDtrConfig);
                }
            },
            [&w, &run] { ClearMarks(w, run.MarkPairs); }, w.TCDV_ID(), frames, 204, 205);
        // If either half failed, the kind is taken out and the buffer zeroed, so channels 1-32
        // alone are never kept as an upload.
        if (!firstOk || !ok) {
            run.Record(false);
            run.ClearData();
            w.DisplayLSide(ttDtrConfig);
        }
    });
}

} // namespace

// Installs every upload action on the window; called once per window.
void InstallUploadActions(TfrmTCDV_C_DBUpDn &w)
{
    InstallSingleUploads(w);
    InstallVMSMsgUpload(w);
    InstallSignalMapUpload(w);
    InstallDayPlanUpload(w);
    InstallDetectorUpload(w);
}

/*
 * Wires the download actions and buttons of the controller database window to handlers that ask
 * the operator, build request frames with the TransferDownloadFrames builders and hand them, with
 * the kind's opcodes, to the window's executor. InstallDownloadActions registers every action and
 * button pair through SetAction. The eight kinds served from the centre database share one table
 * and one handler, while the DTR configuration, day-plan, signal-map and option-board kinds have
 * their own. Run waits until the executor's run has ended, so a step placed after it, such as the
 * second DTR half or the signal-map follow-up, runs only once the exchange is over.
 */
#include "transfer/TransferActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/TransferDownloadFrames.h"
#include "transfer/TransferReaders.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {

// Looks up the text stored under key in the window's text table; every caption, format and message
// in the handlers comes through here.
QString Tx(const char *key) { return siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), QString::fromLatin1(key)); }

QString Fmt(const char *key, const QString &arg)
{
    // The looked-up text is used as a printf format and must hold exactly one string conversion
    // for arg.
    return QString::asprintf(Tx(key).toUtf8().constData(), arg.toUtf8().constData());
}

// The question before a download; an all-run never asks.
bool Confirmed(TfrmTCDV_C_DBUpDn &w)
{
    // A false answer ends each handler before anything is sent.
    return w.ConfirmDownload();
}

bool Run(TfrmTCDV_C_DBUpDn &w, QObject *sender, const QString &caption, TCtrlDataArray &frames, quint16 req,
         quint16 res, const TTransferExecutor::TProc &onSuccess = nullptr)
{
    // Only the success hook is passed on: the clear-view, clear-data and finish procedures are
    // null, and the request type is RunTransfer's default of 1. No caller reads the returned
    // result; DnLoadSignalMap learns of success through onSuccess instead.
    return w.Executor().RunTransfer(sender, caption, nullptr, nullptr, onSuccess, nullptr, w.TCDV_ID(), frames, req,
                                    res);
}

// A kind whose data the centre server takes from its own database.
void DnLoadFromCenterDB(TfrmTCDV_C_DBUpDn &w, QObject *sender, const QString &caption, quint16 req, quint16 res)
{
    if (!Confirmed(w))
        return;
    if (req == DnClockReq)
        w.UpdateCurrentTime(true); // the centre server sets the clock; only the label is refreshed
    // One frame with an empty request, because the server supplies the data itself.
    TCtrlDataArray frames = CentreDbDownloadFrames();
    Run(w, sender, caption, frames, req, res);
}

void DnLoadDtrConfig(TfrmTCDV_C_DBUpDn &w, QObject *sender)
{
    if (!Confirmed(w))
        return;
    TCtrlDataArray frames = CentreDbDownloadFrames();
    // The first half, channels 1-32, is sent for every controller type, and its result does not
    // decide whether the second half follows.
    Run(w, sender, Fmt("IDS_561", QStringLiteral("1-32")), frames, DnDtrConfigReq, DnDtrConfigRes);
    // Only the 2010 3L and 4L types go on to send channels 33-64.
    if (w.LCType() != lct2010_3L && w.LCType() != lct2010_4L)
        return;
    const QString second = Fmt("IDS_561", QStringLiteral("33-64"));
    // A fresh array is built because the first run took the array by non-const reference.
    frames = CentreDbDownloadFrames();
    // The single frame is titled with the second caption, like the run itself.
    frames[0].FTitle = second;
    Run(w, sender, second, frames, DnDtrConfig2Req, DnDtrConfig2Res);
}

void DnLoadDayPlan(TfrmTCDV_C_DBUpDn &w, QObject *sender)
{
    QList<bool> ticked;
    // One flag per check box, in the check boxes' order, so index j stands for plan j+1.
    for (QCheckBox *c : w.DayPlanChecks())
        ticked << c->isChecked();
    // With nothing ticked, an information box is shown and the operator is never asked to confirm.
    if (!ticked.contains(true)) {
        ShowMsgDlg(&w, QApplication::applicationName(), Tx("IDS_533"), Tx("IDS_534"), QString(), mkInformation);
        return;
    }
    if (!Confirmed(w))
        return;
    // Each ticked plan yields two frames, and their titles come from the IDS_537 format.
    TCtrlDataArray frames = DayPlanDownloadFrames(ticked, Tx("IDS_537"));
    Run(w, sender, Tx("IDS_539"), frames, DnDayPlanReq, DnDayPlanRes);
}

void DnLoadSignalMap(TfrmTCDV_C_DBUpDn &w, QObject *sender)
{
    if (!Confirmed(w))
        return;
    QComboBox *gennType = w.GennType();
    const QString mapText = gennType->currentText();
    // The format is kept as a byte array so that its constData stays valid for both title calls.
    const QByteArray titleFormat = Tx("IDS_646").toUtf8();
    // Each title fills the IDS_646 format with the map's combo text and the looked-up ring name.
    auto title = [&](const char *ringKey) {
        return QString::asprintf(titleFormat.constData(), mapText.toUtf8().constData(),
                                 Tx(ringKey).toUtf8().constData());
    };
    TCtrlDataArray frames =
        SignalMapDownloadFrames(w.LCType(), qMax(0, gennType->currentIndex()), title("IDS_649"), title("IDS_650"));
    // The frames are empty when the type and class have no selector; the operator was already
    // asked, and nothing is sent and no message is shown.
    if (frames.isEmpty())
        return;
    bool succeeded = false;
    const QString caption = QStringLiteral("%1(%2)").arg(Tx("IDS_645"), mapText);
    // succeeded turns true only through onSuccess, which the executor calls only when the run
    // succeeded.
    Run(w, sender, caption, frames, DnSignalMapReq, DnSignalMapRes, [&succeeded]() { succeeded = true; });
    // The follow-up is offered only after a successful download, and never while an all-run is
    // shown.
    if (!succeeded || w.AllExecutorVisible())
        return;
    // Fmt fills in the controller's name, and CRLF joins the three texts into one question.
    const QString question = Fmt("IDS_656", GetLcName(w.TCDV_ID())) + QStringLiteral("\r\n") + Tx("IDS_657")
                             + QStringLiteral("\r\n") + Tx("IDS_658");
    // Any answer but Yes ends here, leaving the download done and nothing uploaded or compared.
    if (ShowMsgDlg(&w, QApplication::applicationName(), question, Tx("IDS_522"), QString(), mkQuestion) != mrYes)
        return;
    // As the operator's clicks: the upload runs with its own progress, then the
    // verification shows its result.
    for (const char *name : {"btnSignalMapUpload", "btnSignalMapCompare"})
        if (QPushButton *b = w.Button(QString::fromLatin1(name)))
            b->click();
}

// An option-board download built from a centre-side block.
void DnOptionBoard(TfrmTCDV_C_DBUpDn &w, QObject *sender, const QString &caption, TCtrlDataArray frames)
{
    // The frames were built before this call, from the window's buffers, when the lambda evaluated
    // its arguments. A No answer discards them unsent.
    if (!Confirmed(w))
        return;
    Run(w, sender, caption, frames, DnOptionBoardReq, DnOptionBoardRes);
}

} // namespace

void InstallDownloadActions(TfrmTCDV_C_DBUpDn &window)
{
    // Every lambda captures this pointer, so the window must outlive the actions registered on it.
    TfrmTCDV_C_DBUpDn *w = &window;
    // One row of the centre-database table: the action name, the button name, the caption key and
    // the opcode pair.
    struct TCentreKind
    {
        const char *Action;
        const char *Button;
        const char *Caption;
        quint16 Req, Res;
    };
    static const TCentreKind kinds[] = {
        {"actDnLoadStartUpCode", "btnStartupDownload", "IDS_680", DnStartUpCodeReq, DnStartUpCodeRes},
        {"actDnLoadClock", "btnClockDownload", "IDS_523", DnClockReq, DnClockRes},
        {"actDnLoadFlashMap", "btnFlashMapDownload", "IDS_579", DnFlashMapReq, DnFlashMapRes},
        {"actDnLoadHolyDayPlan", "btnHolidayPlanDownload", "IDS_599", DnHolyDayPlanReq, DnHolyDayPlanRes},
        {"actDnLoadWeekPlan", "btnWeekPlanDownload", "IDS_686", DnWeekPlanReq, DnWeekPlanRes},
        {"actDnLoadReservedPlan", "btnReservePlanDownload", "IDS_611", DnReservedPlanReq, DnReservedPlanRes},
        {"actDnLoadInOutPed", "btnInOutPedDownload", "IDS_605", DnInOutPedReq, DnInOutPedRes},
        {"actDnLoadConflictMap", "btnConflictMapDownload", "IDS_529", DnConflictMapReq, DnConflictMapRes},
    };
    // k is captured by value, so each handler keeps its own row of the table.
    for (const TCentreKind &k : kinds)
        window.SetAction(QString::fromLatin1(k.Action), QString::fromLatin1(k.Button), [w, k](QObject *sender) {
            // The caption is looked up when the action fires, not when it is installed.
            DnLoadFromCenterDB(*w, sender, Tx(k.Caption), k.Req, k.Res);
        });
    window.SetAction(QStringLiteral("actDnLoadDtrConfig"), QStringLiteral("btnDtrConfigDownload"),
                     [w](QObject *sender) { DnLoadDtrConfig(*w, sender); });
    window.SetAction(QStringLiteral("actDnLoadDayPlan"), QStringLiteral("btnDayPlanDownload"),
                     [w](QObject *sender) { DnLoadDayPlan(*w, sender); });
    window.SetAction(QStringLiteral("actDnLoadSignalMap"), QStringLiteral("btnSignalMapDownload"),
                     [w](QObject *sender) { DnLoadSignalMap(*w, sender); });
    window.SetAction(QStringLiteral("actDnCarTimer"), QStringLiteral("btnCarTimerDownload"), [w](QObject *sender) {
        // The car-timer block is read from the window's field at the moment of the click.
        DnOptionBoard(*w, sender, Tx("strCarTimerDownload"), CarTimerDownloadFrames(w->HCarTimer));
    });
    window.SetAction(QStringLiteral("actDnVMSMsg"), QStringLiteral("btnVMSMsgDownload"), [w](QObject *sender) {
        // The same caption names the run and prefixes the sixteen frame titles.
        const QString caption = Tx("strVMSMsgDownload");
        DnOptionBoard(*w, sender, caption, VMSMsgDownloadFrames(w->HVMSMsgs, caption));
    });
    window.SetAction(QStringLiteral("actDnVMSSchd"), QStringLiteral("btnVMSSchdDownload"), [w](QObject *sender) {
        DnOptionBoard(*w, sender, Tx("strVMSMsgDownload"), VMSSchdDownloadFrames(w->HVMSSchds));
    });
    window.SetAction(QStringLiteral("actDnTFDTEx"), QStringLiteral("btnSpillBackDownload"), [w](QObject *sender) {
        DnOptionBoard(*w, sender, Tx("strSpillBackDownload"), SpillBackDownloadFrames(w->HSpillBacks));
    });
    // The sender is ignored and nothing is confirmed here; the dialog gets the window and its
    // SA_ID.
    window.SetAction(QStringLiteral("actDnLoadHolydayPlanAll"), QStringLiteral("btnHolidayToAll"),
                     [w](QObject *) { TFormHolydayAllDownloadDlg::Open(w, w->SA_ID()); });
    window.SetAction(QStringLiteral("actReverseDayPlanCbx"), QStringLiteral("btnReverseDayPlanCbx"), [w](QObject *) {
        // Flips every day-plan check box, without sending anything.
        for (QCheckBox *c : w->DayPlanChecks())
            c->setChecked(!c->isChecked());
    });
}

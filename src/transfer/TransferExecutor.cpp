/*
 * Runs the window's exchanges. RunTransfer guards against a second run at the same time, sets the
 * busy flag, cursor and progress, calls the caller's procedures in a fixed order, and writes the
 * operator event. ExecuteTransfer builds a TCtrlThread on the stack, logs its title, waits through
 * RunExchangeWaiting and files the replies into Buffers. FLookupError is set by ExecuteTransfer
 * and read by RunTransfer afterwards to decide on the failure box. FCtrlThread points at the
 * thread only during the wait, which is the only window in which TerminateRunning has any effect.
 */
#include "transfer/TransferExecutor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>
#include <utility>

#include "centrelink/CtrlThreadUnit.h"
#include "centrelink/ExchangeLogUnit.h"
#include "centrelink/untTH_TCDV_C_Log.h"
#include "core/db/LookupUnit.h"
#include "core/progress/ProgressBarThreadUnit.h"
#include "core/progress/WindowWait.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// The text table that the event texts and the day-plan captions are looked up in.
const QString kTable = QStringLiteral("TfrmTCDV_C_DBUpDn");

// Restores the cursor and the busy flag however the run ends.
struct RunGuard
{
    TTransferExecutor &executor;
    bool userRun;
    TProgressBarThread *progress;
    bool ended = false;
    void End()
    {
        // std::exchange makes End run only once, whether it is called explicitly before the
        // look-up box or from the destructor.
        if (std::exchange(ended, true))
            return;
        if (progress)
            progress->EndProgress();
        executor.SetDoing(false);
        // The override cursor is set only for user runs, so only those restore it.
        if (userRun)
            QApplication::restoreOverrideCursor();
    }
    ~RunGuard() { End(); }
};

} // namespace

TTransferExecutor::TTransferExecutor(QWidget *owner)
    : QObject(owner), FOwner(owner)
{
}

QString TTransferExecutor::EventText(const QString &caption, bool ok)
{
    return QStringLiteral("%1:%2").arg(caption, siText(kTable, ok ? QStringLiteral("IDS_525") : QStringLiteral("IDS_526")));
}

QString TTransferExecutor::AllRunRowCaption(const QString &panelText, const QString &allDownloadCaption,
                                           const QString &caption, int dayPlanNo)
{
    // The caption is renamed only when three things hold: the panel text is non-empty, it equals
    // the all-download caption, and the caption is the day-plan text. Example: DayPlanNo 3 fills
    // the row format with the caption and "03".
    if (!panelText.isEmpty() && panelText == allDownloadCaption && caption == siText(kTable, QStringLiteral("IDS_539")))
        return siText(kTable, QStringLiteral("IDS_AllRunDayPlanRow")).arg(caption).arg(dayPlanNo, 2, 10, QLatin1Char('0'));
    return caption;
}

void TTransferExecutor::SetDoing(bool doing)
{
    // Repeating the same value emits nothing.
    if (FDoing == doing)
        return;
    FDoing = doing;
    emit doingChanged(doing);
}

bool TTransferExecutor::RunTransfer(QObject *Sender, const QString &ACaption, const TProc &AClearView,
                                    const TProc &AClearData, const TProc &AOnSuccess, const TProc &AOnFinish,
                                    int ATcdvId, TCtrlDataArray &ADataArray, quint16 AReqOpcode,
                                    quint16 AResOpcode, int AReqtType)
{
    if (!Sender && !FAllExecutorVisible)
        return false; // nothing is sent, nothing is logged
    if (FDoing)
        return false; // one run at a time: nothing is sent, nothing is logged
    // A null sender is the all-run walker, which gets no cursor and no progress window.
    const bool userRun = Sender != nullptr;
    TProgressBarThread *progress = nullptr;
    if (userRun) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (ShowProgress) {
            progress = new TProgressBarThread(FOwner);
            if (progress->ProgressBar())
                progress->ProgressBar()->setWindowModality(Qt::WindowModal);
        }
    }
    SetDoing(true);
    // Clears the previous run's look-up error, so the box and the quiet logging reflect only this
    // run.
    FLookupError = QSqlError();
    // The guard is made right after the busy flag is set, so any exit from here on clears it and
    // restores the cursor.
    RunGuard guard{*this, userRun, progress};
    bool result = false;
    try {
        if (progress)
            progress->StartProgress(ACaption, pbstMarquee, 0, 100, 10);
        else if (!userRun && AddAllRunRow)
            AddAllRunRow(AllRunRowCaption(AllRunPanelText, AllDownloadCaption, ACaption, DayPlanNo));
        // Lets the cursor, progress window or new row appear before the blocking exchange starts.
        QCoreApplication::processEvents();
        // Order kept: clear view, clear data, exchange, success hook, event log, then the finish
        // hook.
        if (AClearView)
            AClearView();
        if (AClearData)
            AClearData();
        result = ExecuteTransfer(ACaption, ATcdvId, progress, AReqtType, AResOpcode, AReqOpcode, ADataArray);
        if (result && AOnSuccess)
            AOnSuccess();
        if (DM) {
            // A transfer that a failed look-up kept back is logged as failed; its row
            // waits for the database, which the one box below names.
            if (FLookupError.isValid())
                DM->BeginQuietLoss();
            // Operator event code 14 records the request opcode, the controller and the caption
            // with its success or failure text.
            DM->WriteEventControl(DM->G_APP_USER.ID, 14, AReqOpcode, 1, false, ATcdvId, EventText(ACaption, result));
            if (FLookupError.isValid())
                DM->EndQuietLoss();
        }
    } catch (...) {
        // On an exception the finish hook still runs before rethrowing, and the guard's destructor
        // restores the user interface.
        if (AOnFinish)
            AOnFinish();
        throw;
    }
    if (AOnFinish)
        AOnFinish();
    // For user runs, the guard is ended first so that the busy flag and the cursor are cleared
    // before the modal look-up box opens.
    if (FLookupError.isValid() && userRun) {
        guard.End();
        ShowLookupFailure(FOwner, FLookupError);
    }
    return result;
}

void RunExchangeWaiting(TCtrlThread &thread)
{
    QEventLoop loop;
    bool ended = false;
    QObject::connect(
        &thread, &QThread::finished, &loop,
        [&] {
            ended = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    thread.Start();
    // A false return from TWindowWait::Exec stops waiting for the signal and falls through to
    // wait().
    while (!ended)
        if (!TWindowWait::Exec(loop))
            break;
    thread.wait(); // (the finished signal comes just before the thread's very end)
}

void TTransferExecutor::TerminateRunning()
{
    // Has an effect only during the wait in ExecuteTransfer; at any other time the pointer is
    // null.
    if (FCtrlThread)
        FCtrlThread->Terminate();
}

bool TTransferExecutor::ExecuteTransfer(const QString &ACaption, int ATcdvId, QObject *AProgressBar,
                                        int AReqtType, quint16 AResOpcode, quint16 AReqOpcode,
                                        TCtrlDataArray &ADataArray)
{
    int threadResult = 0;
    {
        // The controller's type, and its name for the log when the type was read,
        // are read as the thread is made (off the window's thread).
        TCtrlThread thread(ATcdvId, ADataArray, AReqOpcode, AResOpcode, AReqtType, ACaption, StatusBar,
                           AProgressBar, DefaultCtrlEndpoint());
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->DsplTitle(ACaption, ATcdvId, thread.LcName());
        FLookupError = thread.LookupError();
        // The log says what a failed look-up kept back.
        if (FLookupError.isValid() && frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->DsplRslt(QStringLiteral("%1 : %2").arg(ACaption, LookupFailureText(FLookupError)));
        // The stack thread is reachable by TerminateRunning only while RunExchangeWaiting waits.
        FCtrlThread = &thread;
        RunExchangeWaiting(thread);
        FCtrlThread = nullptr;
        QCoreApplication::processEvents();
        threadResult = thread.RtnValue();
    }
    FLastThreadResult = threadResult;
    // The replies are filed into the 2004 or 2010 buffers chosen by FLCType, and the result
    // decides the run's outcome.
    const bool ok = FileTransferReplies(Buffers, FLCType, AReqOpcode, ADataArray, threadResult);
    // The all-run row is marked whenever an all-run is shown, including for a run started by the
    // operator.
    if (FAllExecutorVisible && MarkAllRunRow)
        MarkAllRunRow(ok);
    return ok;
}

/*
 * Collects the monitoring-link log lines into a buffer and moves them into the memo in batches, so
 * frequent writers cost one repaint per batch. Buffer is the only place that adds lines, and Flush
 * is the only place that empties them; both keep FBuffer and FBufferBytes in step. Showing the
 * window starts the timer that calls Flush, and hiding or closing it stops the timer. The first
 * instance built becomes frmTH_LogCom until it is destroyed.
 */
#include "centrelink/untTH_LogCom.h"

#include "centrelink/CommLogFormat.h"
#include "foundation/Cp949.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTimer>

// Set by the first constructed instance only; a later instance never replaces it, and the
// destructor clears it only when it still points at that instance.
TfrmTH_LogCom *frmTH_LogCom = nullptr;

namespace {
// Compared against the CP949 byte total, each line counting two extra bytes. For example, 50 lines
// of 49 bytes make 50 × 51 = 2550 bytes, which is over 2500 and flushes when the timer is stopped.
constexpr int kFlushThresholdBytes = 2500;
constexpr int kLineBreakBytes = 2;
} // namespace

TfrmTH_LogCom::TfrmTH_LogCom(QWidget *owner)
    : TCommLogWindow(owner, QStringLiteral("TfrmTH_LogCom"))
{
    setObjectName(QStringLiteral("frmTH_LogCom"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TfrmTH_LogCom::Flush);
    if (!frmTH_LogCom)
        frmTH_LogCom = this;
}

TfrmTH_LogCom::~TfrmTH_LogCom()
{
    Timer->stop();
    if (frmTH_LogCom == this)
        frmTH_LogCom = nullptr;
}

bool TfrmTH_LogCom::TimerActiveForTest() const { return Timer->isActive(); }

void TfrmTH_LogCom::Buffer(const QStringList &lines)
{
    for (const QString &line : lines) {
        FBuffer << line;
        FBufferBytes += Cp949ByteLength(line) + kLineBreakBytes;
    }
    // While the timer runs, the buffer waits for the next tick however large it grows. Only a
    // stopped timer lets the size trigger a flush.
    if (!Timer->isActive() && FBufferBytes > kFlushThresholdBytes)
        Flush();
}

void TfrmTH_LogCom::AddLog(const QString &Msg, const QString &Time)
{
    if (!FAdminMode)
        return;
    Buffer({CommLog::TimedLine(Msg, Time)});
}

void TfrmTH_LogCom::DsplPacket(const QString &Title, const void *pPacket, int Len, int Line_Len)
{
    if (!FAdminMode)
        return;
    Buffer(CommLog::PacketDump(Title, pPacket, Len, Line_Len));
}

void TfrmTH_LogCom::Flush()
{
    // Lets idle timer ticks return without touching the memo.
    if (FBuffer.isEmpty())
        return;
    // Repaints are held off across the trim and append, so the memo redraws once per flush.
    mmLog->setUpdatesEnabled(false);
    CommLog::TrimBeforeFlush(mmLog, 1000, 100);
    CommLog::AppendLines(mmLog, FBuffer);
    mmLog->setUpdatesEnabled(true);
    FBuffer.clear();
    // Reset together with the list so the next threshold check counts only new lines.
    FBufferBytes = 0;
    CommLog::ScrollToEnd(mmLog);
}

void TfrmTH_LogCom::showEvent(QShowEvent *event)
{
    TCommLogWindow::showEvent(event);
    Timer->start();
}

void TfrmTH_LogCom::hideEvent(QHideEvent *event)
{
    Timer->stop();
    TCommLogWindow::hideEvent(event);
}

void TfrmTH_LogCom::closeEvent(QCloseEvent *event)
{
    Timer->stop();
    TCommLogWindow::closeEvent(event);
}

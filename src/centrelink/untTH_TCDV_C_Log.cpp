/*
 * Shows the control-link exchanges line by line, writing each call straight into the memo with no
 * buffer and trimming it to 1000 lines after every write. The exchange threads reach the window
 * only through a file-local sink, which the constructor registers. The sink forwards to
 * frmTH_LogCom's counterpart frmTH_TCDV_C_Log and drops lines while no instance exists. Plain
 * lines, packet dumps and title blocks are written only in admin mode. Results from DsplRslt are
 * written whatever the mode.
 */
#include "centrelink/untTH_TCDV_C_Log.h"

#include "centrelink/CommLogFormat.h"
#include "centrelink/ExchangeLogUnit.h"
#include "core/frames/WindowCore.h"
#include "core/texts/siLang.h"

#include <QPlainTextEdit>

// Claimed by the first instance only, and cleared by that instance's destructor. The sink reads it
// on every call.
TfrmTH_TCDV_C_Log *frmTH_TCDV_C_Log = nullptr;

namespace {
// The exchange threads' lines go to the one instance, while there is one.
class TCtrlLogSink : public TExchangeLogSink
{
public:
    void AddLog(const QString &msg) override
    {
        // After the registered window is destroyed, the pointer is null and lines from exchange
        // threads are dropped here instead of reaching a freed window.
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->AddLog(msg);
    }
    void DsplPacket(const QString &title, const QByteArray &bytes) override
    {
        // Packet dumps from the exchange threads always use 16 bytes per line.
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->DsplPacket(title, bytes.constData(), int(bytes.size()), 16);
    }
    void DsplRslt(const QString &rslt) override
    {
        if (frmTH_TCDV_C_Log)
            frmTH_TCDV_C_Log->DsplRslt(rslt);
    }
};
// One sink for the whole program. Each constructor registers this same object, so a second window
// leaves the routing unchanged.
TCtrlLogSink g_sink;
} // namespace

TfrmTH_TCDV_C_Log::TfrmTH_TCDV_C_Log(QWidget *owner)
    : TCommLogWindow(owner, QStringLiteral("TfrmTH_TCDV_C_Log"))
{
    setObjectName(QStringLiteral("frmTH_TCDV_C_Log"));
    if (!frmTH_TCDV_C_Log)
        frmTH_TCDV_C_Log = this;
    SetExchangeLogSink(&g_sink);
}

TfrmTH_TCDV_C_Log::~TfrmTH_TCDV_C_Log()
{
    if (frmTH_TCDV_C_Log == this)
        frmTH_TCDV_C_Log = nullptr;
}

void TfrmTH_TCDV_C_Log::Write(const QStringList &lines)
{
    CommLog::AppendLines(mmLog, lines);
    // Trimming follows the append so the memo ends each write at no more than the limit, including
    // the new lines.
    CommLog::TrimAfterChange(mmLog, 1000);
    CommLog::ScrollToEnd(mmLog);
}

void TfrmTH_TCDV_C_Log::AddLog(const QString &Msg, const QString &Time)
{
    if (!FAdminMode)
        return;
    Write({CommLog::TimedLine(Msg, Time)});
}

void TfrmTH_TCDV_C_Log::DsplPacket(const QString &Title, const void *pPacket, int Len, int Line_Len)
{
    if (!FAdminMode)
        return;
    Write(CommLog::PacketDump(Title, pPacket, Len, Line_Len));
}

void TfrmTH_TCDV_C_Log::DsplTitle(const QString &Cmd, int TcdvId, const QString &TcdvName)
{
    if (!FAdminMode)
        return;
    // Both title writers pass the same first and last texts. DsplTitleSa differs only in the
    // middle text (IDS_10 instead of IDS_6) and in passing a group number and name.
    Write(CommLog::TitleBlock(FCore->Lang()->Text(QStringLiteral("IDS_5")), FCore->Lang()->Text(QStringLiteral("IDS_6")),
                              FCore->Lang()->Text(QStringLiteral("IDS_7")), Cmd, TcdvId, TcdvName));
}

void TfrmTH_TCDV_C_Log::DsplTitleSa(const QString &Cmd, int SaNo, const QString &SaName)
{
    if (!FAdminMode)
        return;
    Write(CommLog::TitleBlock(FCore->Lang()->Text(QStringLiteral("IDS_5")), FCore->Lang()->Text(QStringLiteral("IDS_10")),
                              FCore->Lang()->Text(QStringLiteral("IDS_7")), Cmd, SaNo, SaName));
}

void TfrmTH_TCDV_C_Log::DsplRslt(const QString &Rslt)
{
    // No admin-mode check here, unlike the other writers.
    Write(CommLog::ResultLines(Rslt));
}

/*
 * Runs the two manager requests to the host, parameters changed and host reboot, from confirmation
 * to result box. ExecuteHostRequest asks the question, stops monitoring through the hooks, builds
 * a head-only packet, exchanges it on a TUpDnThread and turns its return code and reply command
 * into one text. That text is written as an event row, logged and shown. After the confirmation,
 * monitoring is started again through the scope guard on every way out, including an exception.
 */
#include "mainwindow/HostRequestUnit.h"

#include "mainwindow/PanelTextUnit.h"
#include "core/services/Quorval.h"
#include "centrelink/UpDnThread.h"
#include "core/db/untDM.h"

namespace {

// Runs its function when leaving the scope, whatever the way out.
struct TScopeExit
{
    // May be empty when the caller set no such hook; the destructor then does nothing.
    std::function<void()> fn;
    ~TScopeExit()
    {
        if (fn)
            fn();
    }
};

} // namespace

const THostRequestDef &HostRequestDef(THostRequestKind kind)
{
    static const THostRequestDef params{QStringLiteral("actReqtParamsChanged"), QStringLiteral("IDS_64"),
                                        QStringLiteral("IDS_35"), opParamsChanged, opParamsChangedReply, 1};
    static const THostRequestDef reboot{QStringLiteral("actReqtHostReboot"), QStringLiteral("IDS_65"),
                                        QStringLiteral("IDS_36"), opRestartServer, opRestartServerReply, 2};
    // Any kind other than hrHostReboot gets the parameters-changed definition.
    return kind == hrHostReboot ? reboot : params;
}

void BuildHostRequest(THostSimplePacket &req, THostRequestKind kind)
{
    // Reset first so nothing of an earlier use stays in the packet; only the head is then set.
    req.Reset();
    req.SetHead(HostRequestDef(kind).Opcode, ktServer, 0);
}

QString HostRequestResultText(THostRequestKind kind, int rtn, quint8 replyCommand)
{
    const THostRequestDef &def = HostRequestDef(kind);
    const QString name = PanelText(def.NameKey);
    // The three transport failures each have their own text; any other return is judged by the
    // reply command alone.
    switch (rtn) {
    case rcConnectFailed:
        return PanelFormat(QStringLiteral("%s : %s"), {name, PanelText(QStringLiteral("IDS_30"))});
    case rcSendFailed:
        return PanelFormat(QStringLiteral("%s : %s"), {name, PanelText(QStringLiteral("IDS_31"))});
    case rcReceiveFailed:
        return PanelFormat(QStringLiteral("%s : %s"), {name, PanelText(QStringLiteral("IDS_32"))});
    default:
        break;
    }
    // Success (IDS_33) only when the reply command matches the definition's expected reply; any
    // other command gives IDS_34, as "[name] word".
    const QString word = replyCommand == def.ReplyCommand ? PanelText(QStringLiteral("IDS_33"))
                                                          : PanelText(QStringLiteral("IDS_34"));
    return QStringLiteral("[") + name + QStringLiteral("] ") + word;
}

bool ExecuteHostRequest(QWidget *owner, THostRequestKind kind, const THostRequestHooks &hooks, QString *resultText)
{
    const THostRequestDef &def = HostRequestDef(kind);
    const QString caption = PanelText(QStringLiteral("IDS_29"));
    // Anything but Yes returns false at once: nothing is sent and monitoring is not touched.
    if (ShowMsgDlg(owner, PanelAppTitle(), PanelText(def.QuestionKey), caption, QString(), mkQuestion) != mrYes)
        return false;

    if (hooks.StopMonitoring)
        hooks.StopMonitoring();
    // Monitoring comes back whatever happens below, after the result box.
    TScopeExit restart{hooks.StartMonitoring};

    THostSimplePacket req;
    THostSimplePacket res;
    BuildHostRequest(req, kind);
    res.Reset();

    QString text;
    try {
        TUpDnThread thread(&req, &res);
        thread.Start();
        // Blocks until the exchange ends; its return is one of the rc codes judged by
        // HostRequestResultText.
        const int rtn = thread.WaitFor();
        // A failed exchange leaves no reply header to judge.
        const quint8 command = (rtn == rcConnectFailed || rtn == rcSendFailed || rtn == rcReceiveFailed)
                                   ? quint8(0)
                                   : res.Head.command;
        text = HostRequestResultText(kind, rtn, command);
        // Without a data module no row is written, but the text is still logged and shown.
        if (DM) {
            // The row is written off the window's thread; one that cannot be written
            // is kept and written once its table answers. The request's result box
            // is the only box: the status bar tells of a lost connection.
            DM->BeginQuietLoss();
            DM->WriteEventControl(DM->G_APP_USER.ID, 13, def.EventValue, 3, false, 0, text);
            DM->EndQuietLoss();
        }
        if (hooks.AddLogCom)
            hooks.AddLogCom(text);
        ShowMsgDlg(owner, PanelAppTitle(), text, caption, QString(), mkInformation);
    } catch (const std::exception &e) {
        ShowMsgDlg(owner, PanelAppTitle(), QString::fromLocal8Bit(e.what()), caption, QString(), mkError);
    }
    if (resultText)
        *resultText = text;
    return true;
}

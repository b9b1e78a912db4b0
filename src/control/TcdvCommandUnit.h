#pragma once
// The intersection commands apart from the window that chooses them: for one
// intersection at a time it builds the request, runs the exchange, judges the reply,
// writes the control-command log and hands the result line to the window, and
// writes the operator-event rows.
//
// Commands: operating mode (0xE8), TOD/TRC (0xEA), control mode (0x10), firmware
// upgrade (0x56), special command (0x50) and the priority-list requests (0x50).
// The controller type of an intersection is looked up once per command and that one
// value goes into the controller head and chooses the record. A look-up that failed
// (the database did not answer) builds no command: nothing is sent to that
// intersection, its result line says so and its event rows say it failed; the
// window shows one box for the run (LookupError).

#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>

#include "control/ControlPacketUnit.h"
#include "control/ControlRecordUnit.h"
#include "centrelink/RC2MMIUnit.h"
#include "foundation/LcLookupSql.h"

// The operator's choices, taken from the window's controls when a run starts.
struct TLcCommandInputs
{
    quint8 OprMode = 0x80;        // 0x80 centre mode, 0x40 local mode
    quint8 TodTrcMode = 0;        // 0 TOD, 1 TRC
    int CtrlModeItem = -1;        // item of the control-mode list, -1 none
    TFirmwareKind FwKind = fkMCU; // MCU or SCU firmware of the intersection
    int UpgradeMode = 0;          // item index of "업그레이드 방법"
    int RebootFlag = 0;           // item index of "재시작"
    QString UpgradeModeText;      // item texts for the event row
    QString RebootText;
    TSpecialCommandChoice Special;
    int PpcManager = 1;           // agency code of the read-list request
    QList<TPpcEntry> PpcRows;     // the rows of the entries grid (with their ticks)
};

class TLC_INFO_SET;

class TTcdvCommandRunner
{
public:
    static QString LangTable() { return QStringLiteral("TfrmTCDV_C_Control"); }
    // Text of the window's table ([TDM] when missing there).
    static QString Text(const QString &key);

    // The live state set (the dual-ring flag of the control mode); not owned.
    const TLC_INFO_SET *LcInfoSet = nullptr;
    TLcCommandInputs Inputs;
    // The window's result list: intersection name, " - " and the text.
    std::function<void(const QString &line)> OnResultLine;
    // Called after each exchange, before the next one (the window processes events).
    std::function<void()> OnExchanged;

    // Records as the last request of each kind left them.
    SpecialCommand_2004 FSpCmd_2004 = ZeroRecord<SpecialCommand_2004>();
    SpecialCommand_2010 FSpCmd_2010 = ZeroRecord<SpecialCommand_2010>();
    TFWUpgrade FFWUpgare = ZeroRecord<TFWUpgrade>();

    // One exchange of 0xE8, 0xEA, 0x10 or 0x56 with an intersection; true on success.
    // Another opcode sends nothing and returns false.
    bool SendLcCommand(int lcNo, quint8 opcode, const QString &title);
    // Event row of code 41 for 0xE8, 0xEA and 0x56 (none for 0x10).
    void WriteLcCommandEvent(int lcNo, quint8 opcode, const QString &title, bool ok);

    // Fills the record of the controller type from the choice.
    void BuildSpecialCommand(int lcType);
    // One special command to an intersection of the given type; true on success.
    bool SendSpecialCommand(int lcNo, int lcType);
    // Event rows (code 41) of the record of the given type, one per item sent.
    void LogSpecialCommandEvents(int lcNo, int lcType, bool ok);

    // Fills FFWUpgare from the intersection's firmware row of the chosen kind: the
    // outcome of the read (the record is left as it was unless answered; a failure
    // is kept in LookupError). *crcValid tells whether the stored CRC-32 is a
    // hexadecimal text.
    TLookupOutcome LoadFirmwareRecord(int lcNo, bool *crcValid = nullptr);

    // The look-ups of a run, read ahead for the intersections it goes to, off the
    // window's thread (ReadAside): the controller type, the name and, with
    // `firmware`, the firmware row of the chosen kind (Inputs.FwKind). The run then
    // takes each as it was read, a failure included, so the window never waits on
    // its own thread for a database that does not answer; an intersection that was
    // not read ahead is looked up when needed.
    void ReadAhead(const QList<int> &lcNos, bool firmware);
    void ForgetReadAhead() { FAhead.clear(); }
    // The name of an intersection for a line: LcNameShown, as read ahead.
    QString NameShown(int lcNo) const;

    // The controller type of an intersection for a command titled `title`: true with
    // *lcType on an answer or "no row" (type 1); on a failure the result line says
    // that nothing was sent, the failure is kept, and false.
    bool LcTypeFor(int lcNo, const QString &title, int *lcType);
    // The first look-up failure since ClearLookupError (invalid when none).
    QSqlError LookupError() const { return FLookupError; }
    void ClearLookupError() { FLookupError = QSqlError(); }

    // Priority lists (2010 intersections): register or delete the ticked rows of the
    // intersection, or delete all; true when the (last) exchange succeeded.
    bool SendPpcCommand(int lcNo, int lcType, TPpcKind kind);
    bool SendPpcGetList(int lcNo, int lcType);
    // A priority-list request that a failed look-up kept back: the event rows its
    // record gives, as failed (delete-all and read-list one each; register and
    // delete-selected none, as when they are sent).
    void LogPpcNotSent(int lcNo, TPpcKind kind);
    void LogPpcGetListNotSent(int lcNo);

    // Number of requests sent (exchanges run) since creation.
    int ExchangeCount() const { return FExchangeCount; }

private:
    int Exchange();
    void NotSent(int lcNo, const QString &title, const QSqlError &error);
    void Title(const QString &title, int lcNo);
    void Result(int lcNo, const QString &text);
    bool PpcExchange(int lcNo, int lcType, const QString &title, bool withNumber);

    TLookup<int> TypeOf(int lcNo) const;
    TLookup<TFirmwareRow> FirmwareRowOf(int lcNo) const;

    THostSimplePacket FReq;
    THostSimplePacket FRes;
    int FExchangeCount = 0;
    QSqlError FLookupError;
    struct TReadAhead
    {
        TLookup<int> Type;
        TLookup<QString> Name;
        TLookup<TFirmwareRow> Firmware;
        bool HasFirmware = false;
    };
    QHash<int, TReadAhead> FAhead;
};

// Title of a priority-list kind (IDS_312, IDS_313, IDS_311).
QString PpcKindTitle(TPpcKind kind);

/*
 * Runs the intersection commands for the control window, one intersection at a time. Each Send
 * method fills FReq from Inputs and the cached records, and Exchange counts and runs the exchange.
 * An outcome helper then judges FRes, and Result passes its text to the log window and
 * OnResultLine, then calls OnExchanged. The controller type, name and firmware row come from
 * FAhead when ReadAhead filled it, otherwise straight from the database, and the first look-up
 * failure is kept in FLookupError. Event rows are built from the same records, so
 * LogSpecialCommandEvents must follow the Send or Log...NotSent call that set FSpCmd_2004 or
 * FSpCmd_2010.
 */
#include "control/TcdvCommandUnit.h"

#include "control/ControlDbUnit.h"
#include "centrelink/CtrlBitsUnit.h"
#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "centrelink/untTH_TCDV_C_Log.h"

namespace {

// Every row written by writeEvent carries code 41 and kind 1. Only the value tells the rows apart,
// for example 166 for centre mode and 165 for local mode.
constexpr int EventCodeLcCommand = 41;
constexpr int EventKindLc = 1;
// The priority lists are records of the 2010 controllers.
constexpr int PpcLcType = 2;

// When DM is absent the user id is empty.
QString userId() { return DM ? DM->G_APP_USER.ID : QString(); }

// When DM is null no row is written, and the command itself still runs.
void writeEvent(int value, int lcNo, const QString &text)
{
    if (DM)
        DM->WriteEventControl(userId(), EventCodeLcCommand, value, EventKindLc, false, lcNo, text);
}

} // namespace

// The key is looked up with siText in the TfrmTCDV_C_Control table.
QString TTcdvCommandRunner::Text(const QString &key) { return siText(LangTable(), key); }

// Register and delete-selected have their own titles. Every other kind, delete-all included, falls
// to IDS_311.
QString PpcKindTitle(TPpcKind kind)
{
    switch (kind) {
    case pkRegister: return TTcdvCommandRunner::Text(QStringLiteral("IDS_312"));
    case pkDeleteSelected: return TTcdvCommandRunner::Text(QStringLiteral("IDS_313"));
    default: return TTcdvCommandRunner::Text(QStringLiteral("IDS_311"));
    }
}

// The count goes up before the exchange runs, so ExchangeCount also includes exchanges that
// failed. The raw result code is returned for the outcome helpers to judge.
int TTcdvCommandRunner::Exchange()
{
    ++FExchangeCount;
    const int r = RunControlExchange(FReq, FRes);
    return r;
}

// Writes the command header to the control-command log window only while that window exists. The
// name comes from NameShown, so a name that was read ahead costs no database call.
void TTcdvCommandRunner::Title(const QString &title, int lcNo)
{
    if (frmTH_TCDV_C_Log)
        frmTH_TCDV_C_Log->DsplTitle(title, lcNo, NameShown(lcNo));
}

// The order is log window, then result list, then OnExchanged. The window therefore processes its
// events only after the line is written. Each path of a command that has shown its title ends
// here, the not-sent paths included.
void TTcdvCommandRunner::Result(int lcNo, const QString &text)
{
    if (frmTH_TCDV_C_Log)
        frmTH_TCDV_C_Log->DsplRslt(text);
    if (OnResultLine)
        OnResultLine(NameShown(lcNo) + QStringLiteral(" - ") + text);
    if (OnExchanged)
        OnExchanged();
}

// Only the first look-up error of the run is kept, so LookupError reports what stopped the first
// intersection. The line reads "title : failure text".
void TTcdvCommandRunner::NotSent(int lcNo, const QString &title, const QSqlError &error)
{
    if (!FLookupError.isValid())
        FLookupError = error;
    Result(lcNo, FormatCText(QStringLiteral("%s : %s"), {title, LookupFailureText(error)}));
}

void TTcdvCommandRunner::ReadAhead(const QList<int> &lcNos, bool firmware)
{
    const TFirmwareKind kind = Inputs.FwKind;
    QHash<int, TReadAhead> read;
    QSqlError error;
    // Each value left unread when the read stopped fails with the read's error.
    const auto unread = [&read, &lcNos, firmware] {
        read.clear();
        for (int lc : lcNos) {
            TReadAhead &r = read[lc];
            r.Type = TLookup<int>::Failure(QSqlError(), 1);
            r.Name = TLookup<QString>::Failure(QSqlError());
            r.Firmware = TLookup<TFirmwareRow>::Failure(QSqlError());
            r.HasFirmware = firmware;
        }
    };
    // The lambda reads the intersections in order. A failed type skips the firmware row and the
    // name, and a failed firmware row skips the name. The first error found ends the whole read.
    ReadAside(
        [&](QSqlDatabase db, QSqlError *e) {
            unread(); // a read run once more starts afresh
            for (int lc : lcNos) {
                TReadAhead &r = read[lc];
                r.Type = LookUpLcType(db, lc);
                if (firmware && !r.Type.Failed())
                    r.Firmware = LoadFirmwareRow(db, lc, kind);
                if (!r.Type.Failed() && !(firmware && r.Firmware.Failed()))
                    r.Name = LookUpLcName(db, lc);
                for (const QSqlError &failure : {r.Type.Error, r.Firmware.Error, r.Name.Error})
                    if (failure.isValid()) {
                        *e = failure; // the rest is not read: it fails with this
                        return false;
                    }
            }
            return true;
        },
        &error);
    // If the read reported no error, the entries still marked failed without an error of their own
    // take NotOpenError. These are, for example, the firmware slots when firmware is false.
    if (!error.isValid())
        error = NotOpenError();
    // Example: lcNos {3, 7, 9}, and the type of 7 fails with error E. Entry 3 is answered. Entry 7
    // has Type E, and its Name and Firmware are unread failures that now take E. Entry 9 was never
    // reached, so all three of its look-ups get E.
    for (TReadAhead &r : read) {
        if (r.Type.Failed() && !r.Type.Error.isValid())
            r.Type.Error = error;
        if (r.Name.Failed() && !r.Name.Error.isValid())
            r.Name.Error = error;
        if (r.Firmware.Failed() && !r.Firmware.Error.isValid())
            r.Firmware.Error = error;
    }
    // The previous read-ahead is replaced, not merged. An empty read sends every later look-up to
    // the database.
    FAhead = read;
}

// An intersection that was not read ahead has its name looked up live.
QString TTcdvCommandRunner::NameShown(int lcNo) const
{
    const auto r = FAhead.constFind(lcNo);
    return r == FAhead.cend() ? LcNameShown(lcNo) : LcNameShown(lcNo, r->Name);
}

TLookup<int> TTcdvCommandRunner::TypeOf(int lcNo) const
{
    const auto r = FAhead.constFind(lcNo);
    return r == FAhead.cend() ? LookUpLcType(lcNo) : r->Type;
}

// An entry read without firmware (HasFirmware false) is passed over. The row is then read live,
// using Inputs.FwKind as it stands at call time.
TLookup<TFirmwareRow> TTcdvCommandRunner::FirmwareRowOf(int lcNo) const
{
    const auto r = FAhead.constFind(lcNo);
    return r == FAhead.cend() || !r->HasFirmware ? LoadFirmwareRow(lcNo, Inputs.FwKind) : r->Firmware;
}

// On a failure this method writes the title and the not-sent line itself, so the caller only has
// to skip the intersection.
bool TTcdvCommandRunner::LcTypeFor(int lcNo, const QString &title, int *lcType)
{
    const TLookup<int> type = TypeOf(lcNo);
    if (type.Failed()) {
        Title(title, lcNo);
        NotSent(lcNo, title, type.Error);
        return false;
    }
    *lcType = type.Value;
    return true;
}

// The opcode is checked before the title is written, so an opcode without an expected reply leaves
// no trace in the log. Operating mode and TOD/TRC send a single byte from Inputs. Control mode and
// firmware upgrade also need the controller type.
bool TTcdvCommandRunner::SendLcCommand(int lcNo, quint8 opcode, const QString &title)
{
    if (LcExpectedReplyOpcode(opcode) == 0)
        return false;
    Title(title, lcNo);
    auto t = [](const QString &key) { return Text(key); };

    switch (opcode) {
    case opLcOprMode:
        // The mode byte is the whole payload, for example 0x80 for centre mode.
        BuildLcPlainRequest(FReq, FRes, opcode, lcNo, QByteArray(1, char(Inputs.OprMode)));
        break;
    case opTodTrc:
        BuildLcPlainRequest(FReq, FRes, opcode, lcNo, QByteArray(1, char(Inputs.TodTrcMode)));
        break;
    case opCtrlMode: {
        // A control mode that was never chosen is not a mode: nothing is sent.
        if (Inputs.CtrlModeItem < 0 || Inputs.CtrlModeItem >= int(std::size(CtrlModeCodes))) {
            Result(lcNo, FormatCText(QStringLiteral("%s : %s"), {title, Text(QStringLiteral("IDS_NoCtrlMode"))}));
            return false;
        }
        // The dual-ring flag comes from the live record; without one nothing is sent.
        const PSTT_LC_INFO info = LcInfoSet ? LcInfoSet->GetLcInfo(lcNo) : PSTT_LC_INFO();
        if (!info) {
            Result(lcNo, FormatCText(QStringLiteral("%s : %s"), {title, Text(QStringLiteral("IDS_NoLiveRecord"))}));
            return false;
        }
        const TLookup<int> lcType = TypeOf(lcNo);
        if (lcType.Failed()) {
            NotSent(lcNo, title, lcType.Error);
            return false;
        }
        // Any nonzero dualRing value counts as a dual ring.
        const TCtrlModeData data = MakeCtrlModeData(info->dualRing != 0, CtrlModeCodeOfItem(Inputs.CtrlModeItem));
        BuildLcControllerRequest(FReq, FRes, opcode, lcNo, lcType.Value, data.ToByteArray());
        break;
    }
    case opFwUpgrade: {
        // The record of another intersection is never sent: it is cleared first, and
        // an intersection without a usable firmware row gets no request.
        FFWUpgare = ZeroRecord<TFWUpgrade>();
        bool crcValid = false;
        // LoadFirmwareRecord sets crcValid to false first, so a read that failed or found no row
        // also reports an invalid CRC.
        const TLookupOutcome firmware = LoadFirmwareRecord(lcNo, &crcValid);
        if (firmware == TLookupOutcome::Failed) {
            NotSent(lcNo, title, FLookupError);
            return false;
        }
        if (firmware == TLookupOutcome::NoRow) {
            Result(lcNo, FormatCText(QStringLiteral("%s : %s"), {title, Text(QStringLiteral("IDS_NoFirmware"))}));
            return false;
        }
        // The record was built before the CRC was checked. Clearing it here keeps a record with an
        // unusable CRC out of FFWUpgare.
        if (!crcValid) {
            FFWUpgare = ZeroRecord<TFWUpgrade>();
            Result(lcNo, FormatCText(QStringLiteral("%s : %s"), {title, Text(QStringLiteral("IDS_BadFirmwareCrc"))}));
            return false;
        }
        const TLookup<int> lcType = TypeOf(lcNo);
        if (lcType.Failed()) {
            FFWUpgare = ZeroRecord<TFWUpgrade>();
            NotSent(lcNo, title, lcType.Error);
            return false;
        }
        BuildLcControllerRequest(FReq, FRes, opcode, lcNo, lcType.Value, RecordBytes(FFWUpgare));
        break;
    }
    default:
        return false;
    }

    // This point is reached only when a request was built. The outcome helper turns the result
    // code and the reply into the line text and ok.
    const int r = Exchange();
    const TCommandOutcome o = LcCommandOutcome(opcode, r, FRes, title, t);
    Result(lcNo, o.text);
    return o.ok;
}

// Value pairs: 166 centre and 165 local, 169 TRC and 168 TOD, 172 firmware. Any OprMode other than
// 0x80 is logged as local, and only TodTrcMode 1 counts as TRC. Example: OprMode 0x40, ok → value
// 165, text "title(IDS_10 text):IDS_11 text".
void TTcdvCommandRunner::WriteLcCommandEvent(int lcNo, quint8 opcode, const QString &title, bool ok)
{
    const QString result = ok ? Text(QStringLiteral("IDS_11")) : Text(QStringLiteral("IDS_12"));
    switch (opcode) {
    case opLcOprMode: {
        const bool centre = Inputs.OprMode == 0x80;
        writeEvent(centre ? 166 : 165, lcNo,
                   FormatCText(QStringLiteral("%s(%s):%s"),
                               {title, centre ? Text(QStringLiteral("IDS_9")) : Text(QStringLiteral("IDS_10")), result}));
        break;
    }
    case opTodTrc: {
        const bool trc = Inputs.TodTrcMode == 1;
        writeEvent(trc ? 169 : 168, lcNo,
                   FormatCText(QStringLiteral("%s(%s):%s"),
                               {title, trc ? QStringLiteral("TRC") : QStringLiteral("TOD"), result}));
        break;
    }
    case opFwUpgrade:
        writeEvent(172, lcNo,
                   FormatCText(QStringLiteral("%s(%s, %s):%s"),
                               {title, Inputs.UpgradeModeText, Inputs.RebootText, result}));
        break;
    default:
        break; // control mode: no row
    }
}

// Only the record that matches the type is rebuilt. The other record keeps whatever the last
// request left in it.
void TTcdvCommandRunner::BuildSpecialCommand(int lcType)
{
    if (IsLcType2004(lcType))
        FSpCmd_2004 = BuildSpecialCommand2004(Inputs.Special);
    else
        FSpCmd_2010 = BuildSpecialCommand2010(Inputs.Special);
}

// The record is rebuilt from Inputs.Special on every call. SpecialCommandBytes uses lcType to pick
// which of the two records is sent.
bool TTcdvCommandRunner::SendSpecialCommand(int lcNo, int lcType)
{
    const QString title = Text(QStringLiteral("IDS_28"));
    Title(title, lcNo);
    BuildSpecialCommand(lcType);
    BuildLcControllerRequest(FReq, FRes, opSpecial, lcNo, lcType,
                             SpecialCommandBytes(lcType, FSpCmd_2004, FSpCmd_2010));
    const int r = Exchange();
    const TCommandOutcome o = SpecialCommandOutcome(r, FRes, title, [](const QString &k) { return Text(k); });
    Result(lcNo, o.text);
    return o.ok;
}

// Each row's text is its key's text filled with the row's integer arguments, then
// "item(run):result". A run_type of 1 gives IDS_43, and any other value gives IDS_44.
void TTcdvCommandRunner::LogSpecialCommandEvents(int lcNo, int lcType, bool ok)
{
    const bool is2004 = IsLcType2004(lcType);
    const QList<TSpecialEvent> rows = is2004 ? SpecialCommandEvents(FSpCmd_2004) : SpecialCommandEvents(FSpCmd_2010);
    const int runType = is2004 ? FSpCmd_2004.run_type : FSpCmd_2010.run_type;
    const QString run = runType == 1 ? Text(QStringLiteral("IDS_43")) : Text(QStringLiteral("IDS_44"));
    const QString result = ok ? Text(QStringLiteral("IDS_11")) : Text(QStringLiteral("IDS_12"));
    for (const TSpecialEvent &e : rows) {
        QVariantList args;
        for (int a : e.Args)
            args << a;
        const QString item = FormatCText(Text(e.Key), args);
        writeEvent(e.Value, lcNo, FormatCText(QStringLiteral("%s(%s):%s"), {item, run, result}));
    }
}

// A failed read or one that found no row leaves FFWUpgare as it was. Passing nullptr to
// ParseFirmwareCrc32 only checks the text without keeping the value.
TLookupOutcome TTcdvCommandRunner::LoadFirmwareRecord(int lcNo, bool *crcValid)
{
    if (crcValid)
        *crcValid = false;
    const TLookup<TFirmwareRow> row = FirmwareRowOf(lcNo);
    if (row.Failed() && !FLookupError.isValid())
        FLookupError = row.Error;
    if (!row.Found())
        return row.Outcome;
    FFWUpgare = BuildFWUpgrade(row.Value, quint8(Inputs.UpgradeMode), quint8(Inputs.RebootFlag));
    if (crcValid)
        *crcValid = ParseFirmwareCrc32(row.Value.FW_CRC32, nullptr);
    return row.Outcome;
}

// withNumber is true only for delete-selected, and it passes ppc_number_cd on to the outcome.
bool TTcdvCommandRunner::PpcExchange(int lcNo, int lcType, const QString &title, bool withNumber)
{
    BuildLcControllerRequest(FReq, FRes, opSpecial, lcNo, lcType, RecordBytes(FSpCmd_2010));
    const int r = Exchange();
    const TCommandOutcome o = PpcCommandOutcome(r, FRes, title, [](const QString &k) { return Text(k); },
                                                withNumber, quint32(FSpCmd_2010.ppc_number_cd));
    Result(lcNo, o.text);
    return o.ok;
}

// The record is zeroed first. A register or delete-selected with no ticked row for this
// intersection therefore sends nothing and returns false. Several ticked rows send one exchange
// each, and ok is the result of the last one.
bool TTcdvCommandRunner::SendPpcCommand(int lcNo, int lcType, TPpcKind kind)
{
    const QString title = PpcKindTitle(kind);
    Title(title, lcNo);
    FSpCmd_2010 = ZeroRecord<SpecialCommand_2010>();
    bool ok = false;
    switch (kind) {
    case pkRegister:
    case pkDeleteSelected:
        for (const TPpcEntry &e : Inputs.PpcRows) {
            if (!e.Sel || e.IntLcNo != lcNo)
                continue;
            FSpCmd_2010 = kind == pkRegister ? PpcRegisterRecord(e) : PpcDeleteRecord(e);
            ok = PpcExchange(lcNo, lcType, title, kind == pkDeleteSelected);
        }
        break;
    case pkDeleteAll:
        FSpCmd_2010 = PpcDeleteAllRecord();
        ok = PpcExchange(lcNo, lcType, title, false);
        break;
    }
    return ok;
}

// Builds the same record that SendPpcCommand would have sent, without any exchange. When several
// rows match, the last one is kept. PpcLcType forces the 2010 record into the event rows.
void TTcdvCommandRunner::LogPpcNotSent(int lcNo, TPpcKind kind)
{
    FSpCmd_2010 = ZeroRecord<SpecialCommand_2010>();
    if (kind == pkDeleteAll)
        FSpCmd_2010 = PpcDeleteAllRecord();
    else
        for (const TPpcEntry &e : Inputs.PpcRows)
            if (e.Sel && e.IntLcNo == lcNo)
                FSpCmd_2010 = kind == pkRegister ? PpcRegisterRecord(e) : PpcDeleteRecord(e);
    LogSpecialCommandEvents(lcNo, PpcLcType, false);
}

void TTcdvCommandRunner::LogPpcGetListNotSent(int lcNo)
{
    FSpCmd_2010 = PpcGetListRecord(Inputs.PpcManager);
    LogSpecialCommandEvents(lcNo, PpcLcType, false);
}

// The agency code comes from Inputs.PpcManager. No entry number is added to the result line.
bool TTcdvCommandRunner::SendPpcGetList(int lcNo, int lcType)
{
    const QString title = Text(QStringLiteral("IDS_353"));
    Title(title, lcNo);
    FSpCmd_2010 = PpcGetListRecord(Inputs.PpcManager);
    return PpcExchange(lcNo, lcType, title, false);
}

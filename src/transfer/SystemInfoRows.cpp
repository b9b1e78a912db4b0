/*
 * Converts between the controller's raw byte records and the texts or request frames the transfer
 * pages use. Decoders read UPS status and vendor records, the network record, the system info
 * banks, device identities and history entries. Short input reads as zero bytes, so a missing or
 * truncated reply decodes to zeros or empty texts instead of failing. Builders write the network
 * record and the info banks into fixed-size zeroed buffers, and small frame factories wrap request
 * bytes with the reply sizes the executor expects. The network validators let the page reject an
 * address or port before BuildNetwork silently turns it into zeros.
 */
#include "transfer/SystemInfoRows.h"

#include "core/texts/siLang.h"
#include "foundation/Cp949.h"
#include "foundation/QuorvalBase.h"
#include "foundation/RecordBytes.h"
#include "transfer/UPDNUnit.h"

#include <cstddef>
#include <cstring>

namespace SystemInfo {

const QString NoUps = QStringLiteral("No UPS 0x0");

namespace {

// Any index past the end reads as 0, which is what lets short buffers decode as zeros.
quint8 At(const QByteArray &b, int i) { return i < b.size() ? quint8(b.at(i)) : 0; }
// A text of the transfer window's system pages in the interface language.
QString Tx(const char *key) { return siText(QStringLiteral("TTransferSystemPages"), QLatin1String(key)); }
// The text of value v among the keys of its texts; none past them.
QString Pick(int v, std::initializer_list<const char *> keys)
{
    const auto *p = keys.begin();
    // For example, value 1 with {"UpsStopped", "UpsCharging"} gives the "UpsCharging" text, while
    // 2 or -1 gives an empty string.
    return v >= 0 && v < int(keys.size()) ? Tx(p[v]) : QString();
}
// Single-byte text of a field, up to its first zero byte or its end.
QString FieldText(const QByteArray &b, int at, int size)
{
    // mid clips the field to the buffer, so a field starting past the end gives an empty text.
    QByteArray t = b.mid(at, size);
    const int zero = t.indexOf('\0');
    if (zero >= 0)
        t.truncate(zero);
    return FromCp949(t);
}
template <std::size_t N>
QString FieldText(const char (&field)[N])
{
    // The whole array is read, so a field filled to its end without a zero byte still decodes
    // completely.
    return FieldText(QByteArray(field, int(N)), 0, int(N));
}
QString Address(const QByteArray &b, int at)
{
    return QStringLiteral("%1.%2.%3.%4").arg(At(b, at)).arg(At(b, at + 1)).arg(At(b, at + 2)).arg(At(b, at + 3));
}
// The four cells of battery module 1, 2 (third byte, low and high half) or 3 (fourth byte).
QString Cells(const TUPSStatus &u, int module)
{
    QStringList parts;
    for (int c = 0; c < 4; ++c) {
        // Module 2 reads bits 4 to 7 of the third byte. Module 3 reads bits 0 to 3 of the fourth
        // byte, and any other module number reads like module 1.
        const int index = BitFieldIndex((module == 2 ? 4 : 0) + c, 1);
        const quint8 bit = module == 3 ? u.GetByte4Bits(index) : u.GetByte3Bits(index);
        parts << Tx("UpsCell").arg(c + 1).arg(Pick(bit, {"UpsNormal", "UpsReplace"}));
    }
    return parts.join(QStringLiteral(", "));
}
QString CellVoltages(const quint8 (&cells)[4])
{
    QStringList parts;
    for (int c = 0; c < 4; ++c)
        parts << Tx("UpsCellVoltage").arg(c + 1).arg(cells[c]);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// These 17 captions follow the order in which UpsStatusView appends its 17 values.
QStringList UpsStatusItems()
{
    return {QStringLiteral("Input Power"), QStringLiteral("Charge Status"), QStringLiteral("Operate Mode"),
            QStringLiteral("Module Status"), QStringLiteral("Module Install Status"),
            QStringLiteral("Module #1 Cell Status"), QStringLiteral("Module #2 Cell Status"),
            QStringLiteral("Module #3 Cell Status"), QStringLiteral("Input Voltage"), QStringLiteral("Output Voltage"),
            QStringLiteral("Load"), QStringLiteral("Current"), QStringLiteral("Temperature"),
            QStringLiteral("Module #1 Cell Voltage"), QStringLiteral("Module #2 Cell Voltage"),
            QStringLiteral("Module #3 Cell Voltage"), QStringLiteral("Remain Level")};
}

// These 7 captions match the 7 values from UpsVendorValues, in the same order.
QStringList UpsVendorItems()
{
    return {QStringLiteral("Vendor Code"), QStringLiteral("Manufacter"), QStringLiteral("Telephone"),
            QStringLiteral("S/W Major"), QStringLiteral("S/W Minor"), QStringLiteral("Model Name"),
            QStringLiteral("Serial No.")};
}

TUpsStatusView UpsStatusView(const QByteArray &s)
{
    // The record as the transfer keeps it (a short reply reads as zero bytes).
    const TUPSStatus u = RecordFromPrefix<TUPSStatus>(s);
    TUpsStatusView v;
    // The bypass and test bits are read before the empty check, so they are set even for an
    // all-zero record.
    v.ByPassMethod = u.GetByte1Bits(BitFieldIndex(6, 1));
    v.TestMode = u.GetByte1Bits(BitFieldIndex(7, 1));
    v.Empty = u.isEmpty();
    // An empty record returns with no values at all, not with zero-valued rows.
    if (v.Empty)
        return v;
    // The four-bit input power field can be 0 to 15, but only 0 to 7 have texts; 8 to 15 show
    // empty.
    v.Values << Pick(u.GetByte1Bits(BitFieldIndex(0, 4)),
                     {"UpsNormal", "UpsBoost", "UpsBuck", "UpsOutage", "UpsLowOutage", "UpsHighOutage", "UpsFreqOutage",
                      "UpsTestOutage"})
             << Pick(u.GetByte1Bits(BitFieldIndex(4, 1)), {"UpsStopped", "UpsCharging"})
             << Pick(u.GetByte1Bits(BitFieldIndex(5, 1)), {"UpsNormal", "UpsLowVoltage"})
             << Tx("UpsTransOverload")
                    .arg(Pick(u.GetByte2Bits(BitFieldIndex(0, 1)), {"UpsNormal", "UpsOverheated"}),
                         Pick(u.GetByte2Bits(BitFieldIndex(1, 1)), {"UpsNormal", "UpsBypass"}))
             << Tx("UpsModules")
                    .arg(Pick(u.GetByte2Bits(BitFieldIndex(4, 1)), {"UpsNone", "UpsPresent"}),
                         Pick(u.GetByte2Bits(BitFieldIndex(5, 1)), {"UpsNone", "UpsPresent"}),
                         Pick(u.GetByte2Bits(BitFieldIndex(6, 1)), {"UpsNone", "UpsPresent"}))
             << Cells(u, 1) << Cells(u, 2) << Cells(u, 3)
             << QStringLiteral("%1 V").arg(u.InputVoltage()) << QStringLiteral("%1 V").arg(u.OutputVoltage())
             << QStringLiteral("%1 %").arg(u.FLoad) << QStringLiteral("%1 mA").arg(u.LoadCurrentMilliAmps())
             << Tx("UpsTemperature")
                    .arg(Pick(u.GetByte5Bits(BitFieldIndex(7, 1)), {"UpsAboveZero", "UpsBelowZero"}))
                    .arg(qAbs(u.Temperature()))
             << CellVoltages(u.FMod1CellVoltage) << CellVoltages(u.FMod2CellVoltage) << CellVoltages(u.FMod3CellVoltage)
             << QStringLiteral("%1 %").arg(u.FRemainLevel);
    return v;
}

QStringList UpsVendorValues(const QByteArray &b)
{
    // The record as the transfer keeps it (a short reply reads as zero bytes).
    const TUPSVendor u = RecordFromPrefix<TUPSVendor>(b);
    // A zero ID or version shows as an empty cell rather than "0".
    const auto nonZero = [](quint8 n) { return n ? QString::number(n) : QString(); };
    return {nonZero(u.FID),          FieldText(u.FName),      FieldText(u.FTel),      nonZero(u.FSWMajorVersion),
            nonZero(u.FSWMinorVersion), FieldText(u.FModelName), FieldText(u.FSerialNum)};
}

quint8 UpsControlByte(int byPassMethod, int testMode)
{
    // Bit 0 is bypass and bit 1 is test mode, and only the value 1 sets a bit; for example, (1, 1)
    // gives 3 and (2, 0) gives 0.
    return quint8((byPassMethod == 1 ? 1 : 0) | (testMode == 1 ? 2 : 0));
}

QString UpsControlResult(quint8 control)
{
    // Any nonzero control byte in the reply counts as done.
    return control ? Tx("UpsControlDone") : Tx("UpsNoReply");
}

TNetworkView NetworkView(const QByteArray &n, bool serverBigEndian)
{
    // Addresses sit at bytes 0, 4, 8 and 12. The port comes from the TNetwork record, the MAC text
    // from bytes 20 to 37, the command from byte 38 and the mode from byte 39.
    TNetworkView v;
    v.LocalIP = Address(n, 0);
    v.LocalNetmask = Address(n, 4);
    v.LocalGateway = Address(n, 8);
    v.CenterIP = Address(n, 12);
    v.CenterPort = RecordFromPrefix<TNetwork>(n).CenterPort(serverBigEndian);
    v.MacAddr = FieldText(n, 20, 18);
    v.Command = At(n, 38);
    v.ComMode = At(n, 39);
    return v;
}

namespace {
const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
// A month outside 1 to 12 gives an empty name.
QString MonthName(int m) { return m >= 1 && m <= 12 ? QString::fromLatin1(kMonths[m - 1]) : QString(); }
} // namespace

QByteArray BuildNetwork(const TNetworkView &v, bool serverBigEndian)
{
    // The record starts as 40 zero bytes. An address that is not four dotted numbers from 0 to 255
    // leaves its four bytes zero; "10.0.0", for example, is skipped.
    QByteArray n(40, 0);
    const auto address = [&n](const QString &text, int at) {
        const QStringList parts = text.trimmed().split(QLatin1Char('.'));
        if (parts.size() != 4)
            return;
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const int x = parts.at(i).toInt(&ok);
            if (!ok || x < 0 || x > 255)
                return;
            b[i] = char(x);
        }
        n.replace(at, 4, b);
    };
    address(v.LocalIP, 0);
    address(v.LocalNetmask, 4);
    address(v.LocalGateway, 8);
    address(v.CenterIP, 12);
    TNetwork rec = ZeroRecord<TNetwork>();
    rec.SetCenterPort(quint16(v.CenterPort), serverBigEndian);
    // The port goes through a zeroed TNetwork, so its two bytes land at the field's offset in the
    // byte order serverBigEndian selects.
    n.replace(int(offsetof(TNetwork, FCenterPort)), 2, reinterpret_cast<const char *>(rec.FCenterPort), 2);
    // The MAC text, cut by Cp949Left to 17, is written over the zeros starting at byte 20.
    const QByteArray mac = ToCp949(Cp949Left(v.MacAddr, 17));
    n.replace(20, mac.size(), mac);
    // The command and mode codes are stored as single bytes.
    n[38] = char(v.Command);
    n[39] = char(v.ComMode);
    return n;
}

QByteArray BuildSystemBank(const QStringList &texts)
{
    // The 128-byte bank holds three fields at 0, 32 and 64, each cut to 31, so each keeps a zero
    // after its text; bytes 96 to 127 stay zero.
    QByteArray bank(128, 0);
    for (int i = 0; i < 3; ++i) {
        const QByteArray t = ToCp949(Cp949Left(texts.value(i), 31));
        bank.replace(32 * i, t.size(), t);
    }
    return bank;
}

QStringList SystemBankTexts(const QByteArray &bank)
{
    // Each field is read back as 32 bytes, ending at its first zero byte.
    return {FieldText(bank, 0, 32), FieldText(bank, 32, 32), FieldText(bank, 64, 32)};
}

QStringList DeviceColumn(const QByteArray &devices, bool scu, bool english)
{
    // The bytes are cut or zero-padded to exactly one record, so a short reply decodes as zeros.
    QByteArray b = devices.left(int(sizeof(TDevices)));
    b.resize(int(sizeof(TDevices)), '\0');
    TDevices d;
    RecordFromBytes(d, b); // b holds exactly one record
    const TDevice &v = scu ? d.FSCU : d.FMCU;
    const auto text = [](const char *p, int size) { return FieldText(QByteArray(p, size), 0, size); };
    QStringList rows;
    // The row order is manufacturer, version, build date, signal light type and service phone,
    // then 16 install rows, 21 rows in all to match DeviceRows.
    rows << text(v.FManufacturer, 20)
         << v.VersionText();
    if (english)
        rows << QStringLiteral("%1 %2 %3").arg(v.FBuildDateDD).arg(MonthName(v.FBuildDateMM)).arg(v.BuildYear());
    else
        rows << QString::asprintf("%.4d년 %.2d월 %.2d일", int(v.BuildYear()), int(v.FBuildDateMM), int(v.FBuildDateDD));
    // Only signal light types 0 and 1 have texts; any other value shows empty.
    rows << (v.FSignalLightType == 0 ? QStringLiteral("3색") : v.FSignalLightType == 1 ? QStringLiteral("4색")
                                                                                        : QString())
         << text(v.FServicePhoneNum, 15);
    // For example, ("DET#", 3, 0x0a) gives "DET#3 0x0A".
    const auto install = [](const char *label, int n, quint8 value) {
        return QStringLiteral("%1%2 0x%3")
            .arg(QLatin1String(label))
            .arg(n)
            .arg(QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    };
    // The MCU column lists DET#1 to DET#8 and then OPT#1 to OPT#8 from FOpt[0] to FOpt[7]; the SCU
    // column lists LSU#1 to LSU#16.
    for (int i = 0; i < 16; ++i) {
        if (scu)
            rows << install("LSU#", i + 1, d.FLsu[i]);
        else
            rows << (i < 8 ? install("DET#", i + 1, d.FDet[i]) : install("OPT#", i - 7, d.FOpt[i - 8]));
    }
    return rows;
}

QStringList DumpRow(const QByteArray &entry, TLcTypeEx type, bool english)
{
    QByteArray b = entry.left(int(sizeof(TDumpData)));
    b.resize(int(sizeof(TDumpData)), '\0');
    TDumpData d;
    RecordFromBytes(d, b); // b holds exactly one record
    // English reads "DD Month HH:MM:SS", for example "05 March 14:02:09". Otherwise it reads
    // "MM-DD HH:MM:SS"; a month out of range leaves its name empty.
    const QString time =
        english ? QString::asprintf("%.2d %s %.2d:%.2d:%.2d", int(d.FDay), MonthName(d.FMonth).toLatin1().constData(),
                                    int(d.FHour), int(d.FMin), int(d.FSec))
                : QString::asprintf("%.2d-%.2d %.2d:%.2d:%.2d", int(d.FMonth), int(d.FDay), int(d.FHour), int(d.FMin),
                                    int(d.FSec));
    // The index is zero-padded to four digits, so 7 gives "0007".
    return {QString::asprintf("%.4d", int(d.CurrentIndex())), time, DumpDataText(d, type)};
}

namespace {
// A frame holds its request bytes and their size, the reply header and data sizes, and whether the
// reply size must match exactly.
TCtrlData Frame(const QByteArray &req, int head, int size, bool exact)
{
    TCtrlData f;
    f.FReqData = req;
    f.FReqDataSize = int(req.size());
    f.FResHeaderSize = head;
    f.FResDataSize = size;
    f.FEqualCompare = exact;
    return f;
}
} // namespace

// The upload sends 40 zero bytes, the same length as a download record, and expects the same reply
// as NetworkDownloadFrame.
TCtrlData NetworkUploadFrame() { return Frame(QByteArray(40, 0), 2, 42, true); }
TCtrlData UpsStatusFrame() { return Frame(QByteArray::fromHex("3000"), 3, 3, false); }
TCtrlData UpsVendorFrame() { return Frame(QByteArray::fromHex("3200"), 3, 63, false); }
// The request is the byte 49 followed by the control byte from UpsControlByte.
TCtrlData UpsControlFrame(quint8 control) { return Frame(QByteArray(1, char(49)) + char(control), 2, 3, false); }

TCtrlData NetworkDownloadFrame(const TNetworkView &v, bool serverBigEndian)
{
    return Frame(BuildNetwork(v, serverBigEndian), 2, 42, true);
}

// Empty or non-numeric text gives 0, and a number outside 0 to 65535 gives -1; for example, " 502
// " gives 502 and "70000" gives -1.
int PortFromText(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return n >= 0 && n <= 0xFFFF ? int(n) : -1;
}

bool IsAddressText(const QString &text)
{
    const QString t = text.trimmed();
    // An empty address is accepted; BuildNetwork then sends it as four zero bytes.
    if (t.isEmpty())
        return true;
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        const int x = p.toInt(&ok);
        // Each of the four parts must be a non-empty number from 0 to 255, so "1..2.3" fails on
        // its empty part.
        if (!ok || p.isEmpty() || x < 0 || x > 255)
            return false;
    }
    return true;
}

QString InvalidNetworkControl(const TNetworkView &v, const QString &portText)
{
    const std::pair<const QString *, const char *> addresses[] = {{&v.LocalIP, "ipaLocalIPAddress"},
                                                                  {&v.LocalNetmask, "ipaLocalNetmask"},
                                                                  {&v.LocalGateway, "ipaLocalGateway"},
                                                                  {&v.CenterIP, "ipaCenterIPAddress"}};
    // The controls are checked in order and the first bad one is returned, so only one problem is
    // reported at a time; the port is checked last.
    for (const auto &[text, name] : addresses)
        if (!IsAddressText(*text))
            return QLatin1String(name);
    return PortFromText(portText) < 0 ? QStringLiteral("edtPort") : QString();
}

TCtrlDataArray ControllerInfoDownloadFrames(const QStringList &bank1, const QStringList &bank2)
{
    TCtrlDataArray frames;
    // Bank 1 is sent before bank 2. Each request is the fixed prefix, the bank number byte and the
    // 128-byte bank.
    for (int b = 1; b <= 2; ++b)
        frames << Frame(QByteArray::fromHex("09c0050110") + char(b) + BuildSystemBank(b == 1 ? bank1 : bank2), 7, 8,
                        true);
    return frames;
}

TCtrlDataArray ControllerInfoUploadFrames(const QString &caption)
{
    TCtrlDataArray frames;
    for (int b = 1; b <= 2; ++b) {
        TCtrlData f = Frame(QByteArray::fromHex("09c0050112") + char(b), 2, 136, true);
        // The bank number is zero-padded to two digits, giving titles such as "Controller
        // information Upload(Bank #01)".
        f.FTitle = QStringLiteral("%1(Bank #%2)").arg(caption).arg(b, 2, 10, QLatin1Char('0'));
        frames << f;
    }
    return frames;
}

} // namespace SystemInfo

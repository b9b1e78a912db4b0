#pragma once
// What the network and UPS pages show of the controller's records, without
// windows: the network record (TNetwork, 40 bytes) as address, MAC and port texts,
// the UPS status record (24 bytes) as its 17 rows, the vendor record (60 bytes)
// as its 7 rows, the control byte and the control result; and the request frames.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "foundation/TypeUnit.h"

namespace SystemInfo {

extern const QString NoUps; // "No UPS 0x0"

struct TUpsStatusView
{
    int ByPassMethod = 0; // byte 0 bit 6 (0 ECO, 1 BYPASS)
    int TestMode = 0;     // byte 0 bit 7 (0 NORMAL, 1 TEST)
    bool Empty = true;    // all bytes 0: no UPS, no values
    QStringList Values;   // 17 values when not empty
};

// The names of the status rows and of the vendor rows, in order.
QStringList UpsStatusItems();
QStringList UpsVendorItems();

TUpsStatusView UpsStatusView(const QByteArray &status);
QStringList UpsVendorValues(const QByteArray &vendor);
// Bit 0 bypass method, bit 1 test mode.
quint8 UpsControlByte(int byPassMethod, int testMode);
// "제어요청 완료" (control requested) for a non-zero reply byte, else "UPS 응답없음" (no reply), in the
// interface language.
QString UpsControlResult(quint8 control);

struct TNetworkView
{
    QString LocalIP, LocalNetmask, LocalGateway, CenterIP;
    QString MacAddr;
    int CenterPort = 0;
    int Command = 0; // 0 "선택안함", 1 "설정 후 즉시적용", 2 "재부팅 이후 적용"
    int ComMode = 0; // 0 "선택안함", 1 "모뎀", 2 "TCP", 3 "자동"
};
// The port's two bytes read in the centre server's byte order.
TNetworkView NetworkView(const QByteArray &network, bool serverBigEndian);

// The 40-byte network record from the controls: addresses "a.b.c.d" (0.0.0.0 when
// not an address), the port in the server's byte order, the MAC text cut to 17
// bytes on a character boundary with its terminating zero.
QByteArray BuildNetwork(const TNetworkView &v, bool serverBigEndian);

// A 128-byte controller information bank from its three texts (each cut to 31
// bytes on a CP949 character boundary, zero-terminated), and the texts of a bank
// (each up to its first zero byte or its field's end).
QByteArray BuildSystemBank(const QStringList &texts);
QStringList SystemBankTexts(const QByteArray &bank);

// The device grid's column of the MCU (scu false) or SCU board from the device
// record (122 bytes): 21 rows (manufacturer, version, build date, signal light
// type, service phone, then the installation bytes "DET#n 0xHH" / "OPT#n 0xHH" or
// "LSU#n 0xHH"). English (true) writes the build date "day Month year".
QStringList DeviceColumn(const QByteArray &devices, bool scu, bool english);

// One event-history row: index "%.4d", time, history text (an entry of 18 bytes).
QStringList DumpRow(const QByteArray &entry, TLcTypeEx type, bool english);

// Request frames: network read (40 zero bytes, reply exactly 42), UPS status
// ([48, 0], at least 3 after a 3-byte head), vendor ([50, 0], at least 63) and
// control ([49, byte], at least 3 after a 2-byte head).
TCtrlData NetworkUploadFrame();
TCtrlData UpsStatusFrame();
TCtrlData UpsVendorFrame();
TCtrlData UpsControlFrame(quint8 control);

// Network write: the 40-byte record built from the controls (reply the 40 bytes
// echoed, 42 in all).
TCtrlData NetworkDownloadFrame(const TNetworkView &v, bool serverBigEndian);
// The port of the port edit: 0 when empty or not a number (as the controller has
// always been sent), -1 when a number outside 0..65535, which no port can hold.
int PortFromText(const QString &text);
// An address edit's text: empty (sent as 0.0.0.0) or "a.b.c.d", each 0..255.
bool IsAddressText(const QString &text);
// The object name of the first network control whose text cannot be sent as it
// stands (an address that is none, a port out of range), or empty when all can.
QString InvalidNetworkControl(const TNetworkView &v, const QString &portText);

// Controller information: the download frames of bank 1 and bank 2 (9, 192, 5, 1,
// 16, the bank number, the 128-byte bank; reply 8 bytes after a 7-byte head), and
// the upload frames (9, 192, 5, 1, 18, the bank number; reply exactly 136), titled
// "<caption>(Bank #nn)".
TCtrlDataArray ControllerInfoDownloadFrames(const QStringList &bank1, const QStringList &bank2);
TCtrlDataArray ControllerInfoUploadFrames(const QString &caption);

} // namespace SystemInfo

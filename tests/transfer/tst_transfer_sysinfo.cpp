// The network and UPS pages' records: the 17 status rows and 7 vendor rows, the
// control byte and result, the network record's texts with the port in the
// server's byte order, and the request frames against the simulated centre server.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include <QTest>

#include <memory>

#include "GridCellText.h"
#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "transfer/ExtCmdHistory.h"
#include "transfer/SystemInfoPage.h"
#include "transfer/SystemInfoRows.h"
#include "transfer/UpsPage.h"
#include "transfer/untTCDV_C_DBUpDn.h"
#include "transfer/TransferExecutor.h"

using namespace TransferFixture;
using namespace SystemInfo;

using TRows = QMap<int, QString>; // row -> value

namespace {
// Name of the test database. F.Open opens it once for the class, historyPage opens a second
// connection to it to count log rows, and the big-endian rows start a second simulator on it.
const QString kDb = QStringLiteral("transfer_sysinfo");
} // namespace

// Tests the decoding and encoding of the UPS, network, device, history and controller-bank
// records, both as plain functions and through the pages and the window against the simulator. All
// slots share the fixture F, so slots that send anything first clear its failure mode and its
// store.
class TransferSysInfoTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void upsStatus_data();
    void upsStatus();
    void upsVendor();
    void upsControl_data();
    void upsControl();
    void network_data();
    void network();
    void simulator_data();
    void simulator();
    void upsPage_data();
    void upsPage();
    void devices_data();
    void devices();
    void windowDeviceGrid();
    void dumpRows_data();
    void dumpRows();
    void historyPage();
    void networkBuild_data();
    void networkBuild();
    void banks();
    void downloadsReadBack_data();
    void downloadsReadBack();
    void networkInput_data();
    void networkInput();
    void macField_data();
    void macField();
    void controllerInfoWindow();
    void networkWindow_data();
    void networkWindow();

private:
    // Shared fixture with the simulator F.Sim, its store F.Store and the endpoint F.Endpoint. It
    // is opened once in initTestCase and closed in cleanupTestCase, so a failure mode or block set
    // in one slot stays for the next until it is cleared.
    TRcSimConsole F;
};

// F.Open returns an error text, which is empty on success. A failure here stops every slot of the
// class, and the text is printed.
void TransferSysInfoTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
}

// Closes the fixture after the last slot. The second simulators of the big-endian rows are stopped
// by their own slots.
void TransferSysInfoTest::cleanupTestCase()
{
    F.Close();
}

// Each row is a 24-byte status record with the ByPassMethod and TestMode expected from it, and a
// map from row index to text. Only the rows named in the map are compared. An empty map marks the
// record that must decode as no UPS.
void TransferSysInfoTest::upsStatus_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("bypass");
    QTest::addColumn<int>("test");
    QTest::addColumn<TRows>("rows"); // empty: no UPS
    QTest::newRow("power failure, all modules, transformer hot")
        << Block(24, {{0, "0371"}}) << 0 << 0
        << TRows{{0, "정전"}, {1, "정지"}, {2, "정상"}, {3, "트랜스 : 과열, 과부화 : 정상"},
                              {4, "모듈#1 : 존재, 모듈#2 : 존재, 모듈#3 : 존재"}};
    // Bytes 4-5 are 00 dc = 220 V and bytes 6-7 are 00 e6 = 230 V, high byte first. Byte 8 is 0x32
    // = 50 %. Byte 9 is 0x19 = 25, which becomes 2500 mA in steps of 100. Byte 10 is 0x85: bit 7
    // gives the sign and 5 the degrees, so it reads below zero 5. Byte 23 is 0x5a = 90 %.
    QTest::newRow("current, temperature below zero, voltages high byte first")
        << Block(24, {{4, "00dc 00e6 32 19 85"}, {23, "5a"}}) << 0 << 0
        << TRows{{8, "220 V"}, {9, "230 V"}, {10, "50 %"}, {11, "2500 mA"}, {12, "영하 5도"},
                              {16, "90 %"}, {4, "모듈#1 : NONE, 모듈#2 : NONE, 모듈#3 : NONE"}};
    // Byte 10 is 0x14 with bit 7 clear, so it reads 20 degrees above zero. The twelve bytes from
    // byte 11 are three rows of four cell voltages in mV: 1 2 3 4, then 10 11 12 13, then 255 0 0
    // 0. This is the only row that expects bypass 1 and test 1.
    QTest::newRow("bits of byte 0 and the cells")
        << Block(24, {{0, "f4 02 21 08"}, {10, "14"}, {11, "01020304 0a0b0c0d ff000000"}}) << 1 << 1
        << TRows{{0, "저전압정전"}, {1, "충전 중"}, {2, "저전압이상"}, {3, "트랜스 : 정상, 과부화 : BYPASS"},
                              {5, "셀#1 : 교체필요, 셀#2 : 정상, 셀#3 : 정상, 셀#4 : 정상"},
                              {6, "셀#1 : 정상, 셀#2 : 교체필요, 셀#3 : 정상, 셀#4 : 정상"},
                              {7, "셀#1 : 정상, 셀#2 : 정상, 셀#3 : 정상, 셀#4 : 교체필요"}, {12, "상온 20도"},
                              {13, "셀#1 : 1 mV, 셀#2 : 2 mV, 셀#3 : 3 mV, 셀#4 : 4 mV"},
                              {14, "셀#1 : 10 mV, 셀#2 : 11 mV, 셀#3 : 12 mV, 셀#4 : 13 mV"},
                              {15, "셀#1 : 255 mV, 셀#2 : 0 mV, 셀#3 : 0 mV, 셀#4 : 0 mV"}};
    // Every field of one record as a controller sends it: the voltages high byte
    // first, the load current in steps of 100 mA, the temperature's sign in bit 7.
    QTest::newRow("a whole record as the controller sends it")
        << Block(24, {{0, "93 71 00 00 00dc 00dd 32 07 85"}, {23, "64"}}) << 0 << 1
        << TRows{{0, "정전"}, {1, "충전 중"}, {2, "정상"}, {3, "트랜스 : 과열, 과부화 : 정상"},
                              {4, "모듈#1 : 존재, 모듈#2 : 존재, 모듈#3 : 존재"},
                              {5, "셀#1 : 정상, 셀#2 : 정상, 셀#3 : 정상, 셀#4 : 정상"},
                              {7, "셀#1 : 정상, 셀#2 : 정상, 셀#3 : 정상, 셀#4 : 정상"}, {8, "220 V"},
                              {9, "221 V"}, {10, "50 %"}, {11, "700 mA"}, {12, "영하 5도"},
                              {13, "셀#1 : 0 mV, 셀#2 : 0 mV, 셀#3 : 0 mV, 셀#4 : 0 mV"}, {16, "100 %"}};
    // The record is not all zero, so the view is not empty and has its 17 values, yet input power
    // 8 maps to an empty text in row 0.
    QTest::newRow("input power 8 has no text") << Block(24, {{0, "08"}}) << 0 << 0 << TRows{{0, ""}};
    // An all-zero record takes the Empty branch. The view then carries no values at all, not 17
    // empty ones.
    QTest::newRow("all zero: no UPS") << QByteArray(24, 0) << 0 << 0 << TRows();
}

// Decodes with UpsStatusView and compares the bypass and test flags on every row. For an empty
// record it checks the empty view and the fixed NoUps text. Otherwise it checks that 17 values
// come back and compares only the rows the data names.
void TransferSysInfoTest::upsStatus()
{
    QFETCH(QByteArray, record);
    QFETCH(int, bypass);
    QFETCH(int, test);
    QFETCH(TRows, rows);
    const TUpsStatusView v = UpsStatusView(record);
    QCOMPARE(v.ByPassMethod, bypass);
    QCOMPARE(v.TestMode, test);
    // The label list and the value list must stay the same length, 17, or the page's rows would
    // shift.
    QCOMPARE(UpsStatusItems().size(), 17);
    if (rows.isEmpty()) {
        QVERIFY(v.Empty);
        QVERIFY(v.Values.isEmpty());
        QCOMPARE(NoUps, QStringLiteral("No UPS 0x0"));
        return;
    }
    QVERIFY(!v.Empty);
    QCOMPARE(v.Values.size(), 17);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(v.Values.at(it.key()), it.value());
}

// Layout of the 60 bytes: byte 0, a 20-byte name, a 16-byte telephone, bytes 37 and 38, an 11-byte
// model and a 10-byte serial. 1 + 20 + 16 + 2 + 11 + 10 = 60.
void TransferSysInfoTest::upsVendor()
{
    // name fills its 20 bytes without a zero; telephone stops at its zero
    const QByteArray rec = QByteArray(1, 0) + QByteArray("ABCDEFGHIJKLMNOPQRST") + QByteArray("02-123\0xxxxxxxxx", 16) +
                           QByteArray::fromHex("0300") + QByteArray("MODEL-01234") + QByteArray("SN00000001");
    QCOMPARE(rec.size(), 60);
    // The name has no zero, so all 20 bytes show. The telephone stops at its zero, and the x's
    // after it are dropped. Byte 37 = 3 shows "3", while the zero bytes 0 and 38 show as empty
    // texts, not "0".
    QCOMPARE(UpsVendorValues(rec), (QStringList{"", "ABCDEFGHIJKLMNOPQRST", "02-123", "3", "", "MODEL-01234",
                                                "SN00000001"}));
    QCOMPARE(UpsVendorItems().size(), 7);
}

// Each row gives the byte expected for a pair of combo indexes. The byte equals bypass + 2 × test,
// so BYPASS TEST is 1 + 2 = 3.
void TransferSysInfoTest::upsControl_data()
{
    QTest::addColumn<int>("bypass");
    QTest::addColumn<int>("test");
    QTest::addColumn<int>("byte");
    QTest::newRow("ECO NORMAL") << 0 << 0 << 0;
    QTest::newRow("BYPASS NORMAL") << 1 << 0 << 1;
    QTest::newRow("ECO TEST") << 0 << 1 << 2;
    QTest::newRow("BYPASS TEST") << 1 << 1 << 3;
}

// Checks the control byte, then the request data: byte 49 followed by the control byte. A result
// of 0 reads as no UPS response, and each of the results 1 to 4 reads as completed.
void TransferSysInfoTest::upsControl()
{
    QFETCH(int, bypass);
    QFETCH(int, test);
    QFETCH(int, byte);
    QCOMPARE(int(UpsControlByte(bypass, test)), byte);
    QCOMPARE(UpsControlFrame(quint8(byte)).FReqData, QByteArray(1, char(49)) + char(byte));
    QCOMPARE(UpsControlResult(0), QStringLiteral("UPS 응답없음"));
    QCOMPARE(UpsControlResult(quint8(byte + 1)), QStringLiteral("제어요청 완료"));
}

// Each row is a 40-byte network record, the byte order it is read with, and the port expected.
// Bytes 0-15 hold the four addresses, bytes 16-19 the port and two zeros, bytes 20-37 the MAC text
// with its zero, byte 38 the command and byte 39 the mode.
void TransferSysInfoTest::network_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("port");
    const QByteArray addresses = QByteArray::fromHex("c0a80a14 ffffff00 c0a80a01 0a000001");
    const QByteArray tail = QByteArray("00:1A:2B:3C:4D:5E") + QByteArray(1, 0) + QByteArray::fromHex("0102");
    // 8000 = 0x1F40, so a little-endian server stores 40 1f and a big-endian one stores 1f 40.
    QTest::newRow("little-endian server") << addresses + QByteArray::fromHex("401f0000") + tail << false << 8000;
    QTest::newRow("big-endian server") << addresses + QByteArray::fromHex("1f400000") + tail << true << 8000;
    // The big-endian bytes 1f 40 read little-endian give 0x401F = 16415. This shows the byte order
    // argument alone decides the port.
    QTest::newRow("little-endian server, big-endian bytes")
        << addresses + QByteArray::fromHex("1f400000") + tail << false << 0x401F;
}

// Only CenterPort depends on bigEndian. The address, MAC, command and mode checks are the same for
// all three rows.
void TransferSysInfoTest::network()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, bigEndian);
    QFETCH(int, port);
    QCOMPARE(record.size(), 40);
    const TNetworkView v = NetworkView(record, bigEndian);
    QCOMPARE(v.LocalIP, QStringLiteral("192.168.10.20"));
    QCOMPARE(v.LocalNetmask, QStringLiteral("255.255.255.0"));
    QCOMPARE(v.LocalGateway, QStringLiteral("192.168.10.1"));
    QCOMPARE(v.CenterIP, QStringLiteral("10.0.0.1"));
    QCOMPARE(v.CenterPort, port);
    QCOMPARE(v.MacAddr, QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(v.Command, 1);
    QCOMPARE(v.ComMode, 2);
}

// Each request against the simulator: the stored record reaches its buffer.
void TransferSysInfoTest::simulator_data()
{
    // One row per request kind. "control refused" shares the control frame but turns on the
    // simulator's refusal byte.
    QTest::addColumn<QString>("kind");
    for (const char *k : {"status", "vendor", "control", "control refused", "network"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

// Sends one frame through a fresh TTransferExecutor to Lc3L and compares the buffer it fills with
// the record stored in the simulator. The UPS requests use the pair 220/221 and the network upload
// uses 218/219.
void TransferSysInfoTest::simulator()
{
    QFETCH(QString, kind);
    // Clears any failure mode and stored block left by an earlier slot or row, so each kind starts
    // from an empty store.
    F.Sim->clearFailure();
    F.Store->clear();
    rcsim::RcSim *sim = F.Sim.get();
    rcsim::ControllerDb &store = *F.Store;
    TTransferExecutor ex;
    ex.ShowProgress = false;
    ex.FLCType = lct2010_3L;
    QObject sender;
    // Byte 9 = 0x19, which the status view later reads as 2500 mA.
    const QByteArray status = Block(24, {{0, "0371"}, {9, "19"}});
    // Byte 0 = 7 and bytes 1-4 = "ABCD". These give the first two vendor values "7" and "ABCD".
    const QByteArray vendor = Block(60, {{0, "07 41424344"}});
    // The port 40 1f at byte 16 is 8000 little-endian. Bytes 38-39 are command 1 and mode 2.
    const QByteArray net = Block(40, {{0, "c0a80a14"}, {16, "401f"}, {38, "0102"}});
    TCtrlDataArray frames;
    int req = 220;
    if (kind == QLatin1String("status")) {
        QVERIFY(store.setBlock(Lc3L, QStringLiteral("UPSStatus"), status));
        frames << UpsStatusFrame();
    } else if (kind == QLatin1String("vendor")) {
        QVERIFY(store.setBlock(Lc3L, QStringLiteral("UPSVendor"), vendor));
        frames << UpsVendorFrame();
    } else if (kind.startsWith(QLatin1String("control"))) {
        // The refusal is scoped to the control port, so the transfer still succeeds and only the
        // result byte changes.
        if (kind.endsWith(QLatin1String("refused")))
            sim->setFailure(rcsim::FailMode::RefusalByte, rcsim::PortScope::Control);
        // Control byte 3 is BYPASS TEST by the table in upsControl.
        frames << UpsControlFrame(3);
    } else {
        QVERIFY(store.setBlock(Lc3L, QStringLiteral("Network"), net));
        frames << NetworkUploadFrame();
        req = 218;
    }
    const bool ok = ex.RunTransfer(&sender, QStringLiteral("run"), {}, {}, {}, {}, Lc3L, frames, quint16(req),
                                   quint16(req + 1));
    // Required for every kind, including the refused one. A refusal shows in the result text, not
    // as a failed run.
    QVERIFY(ok);
    if (kind == QLatin1String("status")) {
        COMPARE_BLOCK(ex.Buffers.FUPSStatus, status);
        QCOMPARE(UpsStatusView(ex.Buffers.FUPSStatus).Values.at(11), QStringLiteral("2500 mA"));
    } else if (kind == QLatin1String("vendor")) {
        COMPARE_BLOCK(ex.Buffers.FUPSVendor, vendor);
        QCOMPARE(UpsVendorValues(ex.Buffers.FUPSVendor).mid(0, 2), (QStringList{"7", "ABCD"}));
    } else if (kind == QLatin1String("control")) {
        QCOMPARE(UpsControlResult(quint8(ex.Buffers.FUPSControl.at(0))), QStringLiteral("제어요청 완료"));
        // After an accepted request the simulator keeps the one control byte that was sent.
        QCOMPARE(store.block(Lc3L, QStringLiteral("UPSControl")), QByteArray(1, 3));
    } else if (kind == QLatin1String("control refused")) {
        QCOMPARE(UpsControlResult(quint8(ex.Buffers.FUPSControl.at(0))), QStringLiteral("UPS 응답없음"));
    } else {
        COMPARE_BLOCK(ex.Buffers.LNetwork, net);
        QCOMPARE(NetworkView(ex.Buffers.LNetwork, false).CenterPort, 8000);
        // The network request here is a read, so the stored record must be left byte for byte as
        // set.
        QCOMPARE(store.block(Lc3L, QStringLiteral("Network")), net); // a read stores nothing new
    }
    // The store collects protocol errors seen during the run. Any error fails the row and is
    // printed line by line.
    QVERIFY2(store.protocolErrors().isEmpty(), qPrintable(store.protocolErrors().join(QLatin1Char('\n'))));
}

// The UPS page's three actions against the simulator.
void TransferSysInfoTest::upsPage_data()
{
    // Each row gives the page action to run, the record stored first, the combo indexes expected
    // afterwards, the control result label and the rows to compare. An empty map means every value
    // must be empty.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("bypass"); // combos after the run
    QTest::addColumn<int>("test");
    QTest::addColumn<QString>("label");
    QTest::addColumn<TRows>("rows");
    // The combos start at 1/1. The all-zero row below expects 0/0, so the status upload sets the
    // combos from the record, while the vendor and control rows leave them at 1/1.
    QTest::newRow("status") << "status" << Block(24, {{0, "c3 71"}, {9, "19"}}) << 1 << 1 << QString()
                            << TRows{{0, "정전"}, {3, "트랜스 : 과열, 과부화 : 정상"}, {11, "2500 mA"}};
    QTest::newRow("status all zero") << "status" << QByteArray(24, 0) << 0 << 0 << NoUps << TRows{};
    // Byte 0 = 9 and byte 1 = 'A', and there is no telephone text. Bytes 37-38 = 01 02 show as "1"
    // and "2" in rows 3 and 4.
    QTest::newRow("vendor") << "vendor" << Block(60, {{0, "09 41"}, {37, "0102"}}) << 1 << 1 << QString()
                            << TRows{{0, "9"}, {1, "A"}, {2, ""}, {3, "1"}, {4, "2"}};
    // With both combos at 1 the page sends byte 3. The slot checks that the simulator stored it.
    QTest::newRow("control BYPASS TEST") << "control" << QByteArray() << 1 << 1 << QStringLiteral("제어요청 완료")
                                         << TRows{};
    QTest::newRow("control refused") << "control refused" << QByteArray() << 1 << 1
                                     << QStringLiteral("UPS 응답없음") << TRows{};
}

// Drives a TUpsPage bound to a fresh executor, with a callback that returns Lc3L as the
// controller. It triggers one action and then reads the combos, the result label and the page's
// value list.
void TransferSysInfoTest::upsPage()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, stored);
    QFETCH(int, bypass);
    QFETCH(int, test);
    QFETCH(QString, label);
    QFETCH(TRows, rows);
    F.Sim->clearFailure();
    F.Store->clear();
    TTransferExecutor ex;
    ex.ShowProgress = false;
    ex.FLCType = lct2010_3L;
    TUpsPage page(&ex, [] { return Lc3L; });
    // Both combos are preset to 1. This gives the control byte 3 and makes the status upload's
    // reset to 0 visible.
    page.icbByPassMethod->setCurrentIndex(1);
    page.icbTestMode->setCurrentIndex(1);
    if (kind == QLatin1String("status")) {
        QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("UPSStatus"), stored));
        page.actUPSStatusUpload->trigger();
    } else if (kind == QLatin1String("vendor")) {
        QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("UPSVendor"), stored));
        page.actUPSVendorUpload->trigger();
    } else {
        if (kind.endsWith(QLatin1String("refused")))
            F.Sim->setFailure(rcsim::FailMode::RefusalByte, rcsim::PortScope::Control);
        page.actUPSControlExecute->trigger();
        if (!kind.endsWith(QLatin1String("refused")))
            QCOMPARE(F.Store->block(Lc3L, QStringLiteral("UPSControl")), QByteArray(1, 3));
    }
    QCOMPARE(page.icbByPassMethod->currentIndex(), bypass);
    QCOMPARE(page.icbTestMode->currentIndex(), test);
    QCOMPARE(page.lblUPSControlResult->text(), label);
    // Vendor rows are read from the vendor list and all other kinds from the status list. The
    // control kinds therefore check the status list for emptiness.
    const QStringList values = kind == QLatin1String("vendor") ? page.VendorValuesForTest() : page.StatusValuesForTest();
    if (rows.isEmpty()) {
        for (const QString &v : values)
            QVERIFY(v.isEmpty());
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(values.at(it.key()), it.value());
}

// A device record: MCU revision 0x0102 (low byte first), year 0x07E8 (high byte
// first); SCU with four-colour lamps.
void TransferSysInfoTest::devices_data()
{
    // Each row gives which board column to decode, MCU or SCU, the language of the date, and the
    // expected rows out of the 21.
    QTest::addColumn<bool>("scu");
    QTest::addColumn<bool>("english");
    QTest::addColumn<TRows>("rows");
    // The version is 1.2.3 plus revision 02 01 read low byte first: 0x0102 = 258. The year 07 e8 =
    // 2024 is read high byte first. Lamp byte 0 shows "3색". The DET bytes fill rows 5-12 and the
    // OPT bytes fill rows 13-20.
    QTest::newRow("MCU Korean") << false << false
                                << TRows{{0, "MAKER"}, {1, "1.2.3.258"}, {2, "2024년 03월 07일"}, {3, "3색"},
                                         {4, "031-000-0000"}, {5, "DET#1 0x0A"}, {12, "DET#8 0xFF"}, {13, "OPT#1 0x01"},
                                         {20, "OPT#8 0x00"}};
    // English changes only the date form, here "7 March 2024".
    QTest::newRow("MCU English") << false << true << TRows{{1, "1.2.3.258"}, {2, "7 March 2024"}};
    // SCU: the name is all zero, so it shows empty. 00 00 00 plus revision 01 00 gives 0.0.0.1. 07
    // cf 0c 1f is 31 December 1999. Lamp 1 shows "4색". Rows 5-20 are the 16 LSU bytes, from 0x11
    // to 0x0F.
    QTest::newRow("SCU") << true << true
                         << TRows{{0, ""}, {1, "0.0.0.1"}, {2, "31 December 1999"}, {3, "4색"}, {5, "LSU#1 0x11"},
                                  {20, "LSU#16 0x0F"}};
}

// Builds the whole 122-byte device record and asks DeviceColumn for one board's 21 display rows.
// Only the rows named in the data are compared.
void TransferSysInfoTest::devices()
{
    QFETCH(bool, scu);
    QFETCH(bool, english);
    QFETCH(TRows, rows);
    // MCU: manufacturer, 1 2 3, revision 02 01, year 07 e8, month 3, day 7, lamp 0, phone
    QByteArray mcu = QByteArray("MAKER").leftJustified(20, '\0') + QByteArray::fromHex("010203 0201 07e8 03 07 00") +
                     QByteArray("031-000-0000").leftJustified(15, '\0');
    // The SCU part has the same 45-byte layout as the MCU part: 20 name bytes, 10 bytes of
    // version, revision, date and lamp, and 15 telephone bytes.
    QByteArray scuRec = QByteArray(20, 0) + QByteArray::fromHex("000000 0100 07cf 0c 1f 01") + QByteArray(15, 0);
    QByteArray det = QByteArray::fromHex("0a000000000000ff"), opt = QByteArray::fromHex("0100000000000000");
    // Thirty hex digits of 0x11 and zeros, then 0f: 16 LSU bytes in all.
    QByteArray lsu = QByteArray::fromHex("110000000000000000000000000000 0f");
    const QByteArray rec = mcu + det + opt + scuRec + lsu;
    // 45 MCU + 8 DET + 8 OPT + 45 SCU + 16 LSU = 122 bytes.
    QCOMPARE(rec.size(), 122);
    const QStringList col = DeviceColumn(rec, scu, english);
    // Five header rows plus 16 device rows: DET and OPT for the MCU, LSU for the SCU.
    QCOMPARE(col.size(), 21);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(col.at(it.key()), it.value());
}

// The system tab holds one device grid, the window's: the labels the window
// writes stay, the device upload fills the board columns of that grid.
void TransferSysInfoTest::windowDeviceGrid()
{
    // The language is set first because the captions and labels checked below are the Korean ones.
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    QByteArray mcu = QByteArray("MAKER").leftJustified(20, '\0') + QByteArray::fromHex("010203 0201 07e8 03 07 00") +
                     QByteArray("031-000-0000").leftJustified(15, '\0');
    QByteArray scuRec = QByteArray(20, 0) + QByteArray::fromHex("000000 0100 07cf 0c 1f 01") + QByteArray(15, 0);
    const QByteArray rec = mcu + QByteArray::fromHex("0a000000000000ff 0100000000000000") + scuRec +
                           QByteArray::fromHex("110000000000000000000000000000 0f");
    // The window's device upload reads this record from the simulator's Devices block.
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("Devices"), rec));
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->SetTCDV_ID(Lc3L);
    // The system tab is selected before its children are searched, and the grid is taken from that
    // tab.
    w->PageControl()->setCurrentIndex(ttDumpSystem);
    QWidget *tab = w->PageControl()->widget(ttDumpSystem);
    QList<QWidget *> grids;
    // Collects every item view on the tab whose name starts with gtvDevice. The check after it
    // requires that exactly one exists and that it is the page's own grid.
    for (QAbstractItemView *v : tab->findChildren<QAbstractItemView *>())
        if (v->objectName().startsWith(QLatin1String("gtvDevice")))
            grids << v;
    auto *page = tab->findChild<TSystemInfoPage *>();
    QVERIFY(page);
    TGridView *device = page->DeviceGridForTest();
    QVERIFY(device);
    QCOMPARE(grids, QList<QWidget *>{device});
    auto text = [device](int r, int c) { return GridCellText(device, r, c); };
    // Column 1 carries its caption before any upload.
    QCOMPARE(GridColumnCaption(device, 1), QStringLiteral("MCU 보드"));
    // The upload fills column 1 from the MCU part and column 2 from the SCU part. Column 0 keeps
    // the row labels.
    page->actUpDevice->trigger();
    QCOMPARE(text(0, 0), QStringLiteral("제조사"));
    QCOMPARE(text(20, 0), QStringLiteral("설치정보"));
    QCOMPARE(text(0, 1), QStringLiteral("MAKER"));
    QCOMPARE(text(1, 1), QStringLiteral("1.2.3.258"));
    QCOMPARE(text(2, 1), QStringLiteral("2024년 03월 07일"));
    QCOMPARE(text(1, 2), QStringLiteral("0.0.0.1"));
    QCOMPARE(text(20, 2), QStringLiteral("LSU#16 0x0F"));
    // A new controller clears the uploaded columns and keeps the labels.
    w->SetTCDV_ID(Lc4L);
    QCOMPARE(text(1, 1), QString());
    QCOMPARE(text(1, 0), QStringLiteral("버전"));
}

// Both rows decode the same entry. Only the time text differs by language, and the index is shown
// as four digits either way.
void TransferSysInfoTest::dumpRows_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("time");
    QTest::newRow("Korean") << false << "2044" << "11-05 09:08:07";
    QTest::newRow("English") << true << "2044" << "05 November 09:08:07";
}

void TransferSysInfoTest::dumpRows()
{
    QFETCH(bool, english);
    QFETCH(QString, index);
    QFETCH(QString, time);
    // fc 07 read low byte first is index 2044. 0b 05 09 08 07 is 11-05 09:08:07. The first 10
    // bytes are padded with 8 zeros to the 18-byte entry size used by the ring below.
    const QByteArray entry = QByteArray::fromHex("fc07 0b 05 09 08 07 01 01 00") + QByteArray(8, 0);
    const QStringList row = DumpRow(entry, lct2010_3L, english);
    // DumpRow gives three columns. Only the index and the time are checked.
    QCOMPARE(row.size(), 3);
    QCOMPARE(row.at(0), index);
    QCOMPARE(row.at(1), time);
}

// A ring of 2,048 entries whose newest is 5: the state, one part, then the whole
// history newest first, one run (and event row) per part.
void TransferSysInfoTest::historyPage()
{
    // Starts from an empty store with no failure mode, because the ring and the dump info are the
    // only blocks this slot reads.
    F.Sim->clearFailure();
    F.Store->clear();
    QByteArray ring;
    for (int i = 1; i <= 2048; ++i)
        ring.append(char(i & 0xff)).append(char(i >> 8)).append(QByteArray::fromHex("0b0509080701010000000000000000"))
            .append(char(0));
    // 2048 entries of 18 bytes, each with its own index low byte first, give 36,864 bytes.
    QCOMPARE(ring.size(), 2048 * 18);
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("History"), ring));
    // 05 00 is the newest index 5 and 00 08 is the count 0x0800 = 2048, both low byte first.
    QVERIFY(F.Store->setBlock(Lc3L, QStringLiteral("DumpInfo"), QByteArray::fromHex("0500 0008")));
    // A second connection to the test database, used to clear and then count the rows the page
    // logs in SCS_L_USERCONTROL.
    QSqlDatabase db = TestDb::open(kDb, QStringLiteral("tst_transfer_sysinfo"));
    QVERIFY(db.isOpen());
    // Empties the log table so that the count at the end sees only this slot's runs.
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
    TTransferExecutor ex;
    ex.ShowProgress = false;
    ex.FLCType = lct2010_3L;
    TSystemInfoPage page(&ex, [] { return Lc3L; }, [] { return lct2010_3L; });
    // With a pause of 0 the 205 parts of the full upload run back to back.
    page.PartPauseMs = 0;
    // The data upload stays disabled until the dump info has given the newest index and the count.
    QVERIFY(!page.actUpDumpData->isEnabled());
    page.actUpDumpInfo->trigger();
    QCOMPARE(page.edtDumpCurIdx->text(), QStringLiteral("5"));
    QCOMPARE(page.edtDumpTotNum->text(), QStringLiteral("2048"));
    // The first part takes the 10 newest entries, 5 down to 1 and then 2048 down to 2044, so it
    // starts at 2044.
    QCOMPARE(page.edtDumpStartIdx->value(), 2044);
    QVERIFY(page.actUpDumpData->isEnabled());
    F.Sim->clearCapture();
    page.actUpDumpData->trigger();
    QList<QByteArray> requests;
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.opcode == 84)
            requests << p.data.mid(2);
    // One request with start fc 07 = 2044 and count 0a 00 = 10, both low byte first. Afterwards
    // the start moves 10 back, to 2034.
    QCOMPARE(requests, QList<QByteArray>{QByteArray::fromHex("09c0050412 fc07 0a00")});
    QCOMPARE(page.edtDumpStartIdx->value(), 2034);
    TGridModel *grid = page.DumpModelForTest();
    QCOMPARE(grid->RecordCount(), 10);
    // Newest first: row 0 is 5, row 5 wraps to 2048, and row 9 is 2044. Indexes show as four
    // digits.
    QCOMPARE(grid->Text(0, 0), QStringLiteral("0005"));
    QCOMPARE(grid->Text(5, 0), QStringLiteral("2048"));
    QCOMPARE(grid->Text(9, 0), QStringLiteral("2044"));

    // Clearing empties the grid. The log table is emptied again so the count below covers only the
    // full upload.
    page.actClearDumpData->trigger();
    QCOMPARE(grid->RecordCount(), 0);
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL"));
    page.actUpDumpDataAll->trigger();
    // The full upload walks the whole ring, and every entry appears once.
    QCOMPARE(grid->RecordCount(), 2048);
    // newest first: 5, 4, ..., 1, 2048, ..., 6
    for (int r = 0; r < 2048; ++r) {
        // Rows 0-4 hold 5 down to 1 and row 5 onward holds 2048 downward. For example, r = 5 gives
        // 2048 and r = 2047 gives 2048 - 2042 = 6.
        const int index = r < 5 ? 5 - r : 2048 - (r - 5);
        if (grid->Text(r, 0).toInt() != index)
            QFAIL(qPrintable(QStringLiteral("row %1 holds %2, expected %3").arg(r).arg(grid->Text(r, 0)).arg(index)));
    }
    // 2048 entries in parts of at most 10 make ceil(2048 / 10) = 205 parts. Each part logs one row
    // with code 14 and value 84.
    QCOMPARE(TestConsole::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM SCS_L_USERCONTROL WHERE CTL_CODE = 14 AND "
                                                    "CTL_VALUE = 84")),
             205);
    QVERIFY2(F.Store->protocolErrors().isEmpty(), qPrintable(F.Store->protocolErrors().join(QLatin1Char('\n'))));
}

// Control values matching the record in network_data and NetworkGolden: the same addresses, port
// 8000, MAC, command 1 and mode 2.
static TNetworkView SampleView()
{
    TNetworkView v;
    v.LocalIP = QStringLiteral("192.168.10.20");
    v.LocalNetmask = QStringLiteral("255.255.255.0");
    v.LocalGateway = QStringLiteral("192.168.10.1");
    v.CenterIP = QStringLiteral("10.0.0.1");
    v.CenterPort = 8000;
    v.MacAddr = QStringLiteral("00:1A:2B:3C:4D:5E");
    v.Command = 1;
    v.ComMode = 2;
    return v;
}

// The 40-byte record for SampleView: 16 address bytes, 4 port bytes in the server's order, 17 MAC
// characters with 1 zero, then command 01 and mode 02.
static QByteArray NetworkGolden(bool bigEndian)
{
    return QByteArray::fromHex("c0a80a14 ffffff00 c0a80a01 0a000001") +
           QByteArray::fromHex(bigEndian ? "1f40 0000" : "401f 0000") + QByteArray("00:1A:2B:3C:4D:5E") +
           QByteArray::fromHex("00 0102");
}

// Each row gives the byte order, the MAC and centre texts put into SampleView, and the exact 40
// bytes BuildNetwork must give.
void TransferSysInfoTest::networkBuild_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("little-endian server") << false << "00:1A:2B:3C:4D:5E" << "10.0.0.1" << NetworkGolden(false);
    QTest::newRow("big-endian server") << true << "00:1A:2B:3C:4D:5E" << "10.0.0.1" << NetworkGolden(true);
    // 17 characters fill the field up to its terminating zero
    QTest::newRow("MAC over 17 bytes cut") << false << "00:1A:2B:3C:4D:5E:77" << "10.0.0.1" << NetworkGolden(false);
    // a two-byte character on bytes 17 and 18 does not fit: cut before it
    QByteArray korean = NetworkGolden(false);
    // Bytes 20-37 become the first 16 MAC characters and two zeros. The two-byte character would
    // need bytes 36-37 and leave no room for the zero, so it is dropped whole.
    korean.replace(20, 18, QByteArray("00:1A:2B:3C:4D:5E").left(16) + QByteArray(2, 0));
    QTest::newRow("MAC cut before a character")
        << false << QString("00:1A:2B:3C:4D:5") + QChar(0xAC00) << "10.0.0.1" << korean;
    QByteArray bad = NetworkGolden(false);
    // 300 cannot be an address part, so the four centre address bytes at 12-15 go out as zeros.
    // The rest of the record is unchanged.
    bad.replace(12, 4, QByteArray(4, 0));
    QTest::newRow("centre address not an address") << false << "00:1A:2B:3C:4D:5E" << "10.0.0.300" << bad;
}

// Compares the built record with the row's bytes. It then reads the port back in the same order,
// to show that both orders return 8000.
void TransferSysInfoTest::networkBuild()
{
    QFETCH(bool, bigEndian);
    QFETCH(QString, mac);
    QFETCH(QString, centre);
    QFETCH(QByteArray, record);
    TNetworkView v = SampleView();
    v.MacAddr = mac;
    v.CenterIP = centre;
    COMPARE_BLOCK(BuildNetwork(v, bigEndian), record);
    QCOMPARE(NetworkView(record, bigEndian).CenterPort, 8000);
}

void TransferSysInfoTest::banks()
{
    // Each U+AC00 is the two bytes b0 a1 in CP949, so 20 of them make 40 bytes.
    const QString ga = QString(20, QChar(0xAC00)); // 40 bytes in CP949
    const QByteArray bank = BuildSystemBank({ga, QStringLiteral("TEL"), QString(40, QLatin1Char('X'))});
    // The bank is four 32-byte fields. A text keeps at most 31 bytes so that a zero can follow.
    // Only three texts are given, so bytes 96-127 stay zero.
    QByteArray expected(128, 0);
    // Fifteen characters are 30 bytes. A sixteenth would make 32, over 31, so the cut falls on a
    // whole character.
    expected.replace(0, 30, QByteArray::fromHex("b0a1").repeated(15));
    expected.replace(32, 3, "TEL");
    // Forty X's are cut to 31 bytes.
    expected.replace(64, 31, QByteArray(31, 'X'));
    COMPARE_BLOCK(bank, expected);
    QCOMPARE(SystemBankTexts(bank), (QStringList{QString(15, QChar(0xAC00)), "TEL", QString(31, QLatin1Char('X'))}));
    // a field without a zero byte reads to its end, not into the next field
    QByteArray full(128, 'A');
    // Without any zero, field 1 reads all 32 of its bytes and stops at the field's end.
    QCOMPARE(SystemBankTexts(full).at(1), QString(32, QLatin1Char('A')));
}

// Downloads to the simulator and the uploads read back the same bytes, in both
// byte orders of the server.
void TransferSysInfoTest::downloadsReadBack_data()
{
    // Each row gives what to download and the server byte order. Only the network kind has rows
    // for both orders.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("network little-endian") << "network" << false;
    QTest::newRow("network big-endian") << "network" << true;
    QTest::newRow("extended command") << "extcmd" << false;
    QTest::newRow("banks") << "banks" << false;
}

// Downloads through a fresh executor and reads the result back. It checks the simulator's stored
// block and the executor's buffer against the same golden bytes. For big-endian rows it starts its
// own simulator and stops it at the end.
void TransferSysInfoTest::downloadsReadBack()
{
    QFETCH(QString, kind);
    QFETCH(bool, bigEndian);
    TRcEndpoint endpoint;
    std::unique_ptr<rcsim::RcSim> other;
    std::unique_ptr<rcsim::ControllerDb> otherStore;
    rcsim::ControllerDb *store = F.Store.get();
    // A second simulator with big-endian byte order on its own endpoint. Its store replaces
    // F.Store for the checks below.
    if (bigEndian) {
        rcsim::Options o;
        o.bigEndian = true;
        QString error;
        other = StartSimulator(kDb, endpoint, otherStore, &error, o);
        QVERIFY2(other, qPrintable(error));
        store = otherStore.get();
    }
    F.Sim->clearFailure();
    // Clears F.Store even on big-endian rows. The second simulator's store starts empty anyway.
    F.Store->clear();
    TTransferExecutor ex;
    ex.ShowProgress = false;
    ex.FLCType = lct2010_3L;
    QObject sender;
    // Runs one frame to Lc3L with the request pair req and req + 1.
    const auto run = [&](TCtrlData frame, int req) {
        TCtrlDataArray frames{frame};
        return ex.RunTransfer(&sender, QStringLiteral("run"), {}, {}, {}, {}, Lc3L, frames, quint16(req),
                              quint16(req + 1));
    };
    // Wraps the request bytes with the given size and head values. These are passed to ExactFrame
    // in the order size, empty text, head.
    const auto frame = [](const QByteArray &req, int head, int size) {
        return ExactFrame(req, size, QString(), head);
    };
    if (kind == QLatin1String("network")) {
        const QByteArray golden = NetworkGolden(bigEndian);
        // The network download uses head 2, size 42 and request 218. The simulator must store the
        // golden record in the server's byte order.
        QVERIFY(run(frame(BuildNetwork(SampleView(), bigEndian), 2, 42), 218));
        COMPARE_BLOCK(store->block(Lc3L, QStringLiteral("Network")), golden);
        // The buffer is zeroed so that only the following upload can refill it with the golden
        // bytes.
        ex.Buffers.LNetwork.fill(0);
        QVERIFY(run(NetworkUploadFrame(), 218));
        COMPARE_BLOCK(ex.Buffers.LNetwork, golden);
        const TNetworkView v = NetworkView(ex.Buffers.LNetwork, bigEndian);
        QCOMPARE(v.CenterPort, 8000);
        QCOMPARE(v.MacAddr, SampleView().MacAddr);
        QCOMPARE(v.CenterIP, SampleView().CenterIP);
    } else if (kind == QLatin1String("extcmd")) {
        // A 17-byte extended-command block. DisplayExtCmd turns it into controls and BuildExtCmd
        // turns them back into the same bytes, which is the round trip checked below.
        const QByteArray golden = QByteArray::fromHex("01 02 03 04 05 06 07 ff 09 81 42 85 fb 11 14 80 01");
        int item = -1;
        const ExtCmd::TControls c = ExtCmd::DisplayExtCmd(golden, &item);
        // The download uses request 98 and the upload request 100 with size 19.
        QVERIFY(run(frame(ExtCmd::BuildExtCmd(c), 2, 2), 98));
        COMPARE_BLOCK(store->block(Lc3L, QStringLiteral("ExtCmd")), golden);
        QVERIFY(run(frame(QByteArray(), 2, 19), 100));
        COMPARE_BLOCK(ex.Buffers.FExtCmd, golden);
        QCOMPARE(ExtCmd::BuildExtCmd(ExtCmd::DisplayExtCmd(ex.Buffers.FExtCmd, &item)), golden);
        QCOMPARE(item, 1);
    } else {
        // One list of three texts for each bank, sent with the 82 request as 09 c0 05 01 10, then
        // the bank number, then the 128-byte bank.
        const QStringList t1{QStringLiteral("교차로"), QStringLiteral("위치"), QStringLiteral("2026-12-11")};
        const QStringList t2{QStringLiteral("회사"), QStringLiteral("02-000-0000"), QStringLiteral("정보")};
        for (int b = 1; b <= 2; ++b)
            QVERIFY(run(frame(QByteArray::fromHex("09c00501 10") + char(b) + BuildSystemBank(b == 1 ? t1 : t2), 7, 8),
                        82));
        COMPARE_BLOCK(store->block(Lc3L, QStringLiteral("SystemBank1")), BuildSystemBank(t1));
        // The two bank uploads, 09 c0 05 01 12 01 and 02, are run together in one transfer with 84
        // and 85.
        TCtrlDataArray up{frame(QByteArray::fromHex("09c0050112 01"), 2, 136),
                          frame(QByteArray::fromHex("09c0050112 02"), 2, 136)};
        QVERIFY(ex.RunTransfer(&sender, QStringLiteral("run"), {}, {}, {}, {}, Lc3L, up, 84, 85));
        QCOMPARE(SystemBankTexts(ex.Buffers.LSystemBank1), t1);
        QCOMPARE(SystemBankTexts(ex.Buffers.LSystemBank2), t2);
    }
    QVERIFY2(store->protocolErrors().isEmpty(), qPrintable(store->protocolErrors().join(QLatin1Char('\n'))));
    // Stops the second simulator and points F.Endpoint and the endpoint override back at F.Sim, so
    // later slots reach the shared simulator again.
    if (other) {
        TestRcSim::Stop(other);
        TestRcSim::PointAt(F.Endpoint, *F.Sim);
        SetCtrlEndpointOverride(&F.Endpoint);
    }
}

// What the network download sends for the texts of its controls: a port text that
// is no number goes as 0, a number no port can hold and an address that is none
// are named and not sent.
void TransferSysInfoTest::networkInput_data()
{
    // Each row gives an address text, the view field it goes into, a port text, the value
    // PortFromText must return, and the control name InvalidNetworkControl must return. An empty
    // name means nothing is invalid.
    QTest::addColumn<QString>("address"); // put in the control named by `field`
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("portValue");
    QTest::addColumn<QString>("invalid");
    QTest::newRow("all set") << "10.0.0.1" << "ipaCenterIPAddress" << "8000" << 8000 << "";
    // Empty addresses and an empty port are accepted: the port reads as 0 and no control is named.
    QTest::newRow("all empty") << "" << "ipaLocalIPAddress" << "" << 0 << "";
    QTest::newRow("port not a number") << "10.0.0.1" << "ipaCenterIPAddress" << "abc" << 0 << "";
    QTest::newRow("highest port") << "255.255.255.255" << "ipaLocalNetmask" << "65535" << 65535 << "";
    // 65536 and -1 read as -1 and name edtPort. A non-number such as "abc" reads as 0 and is sent.
    QTest::newRow("port too large") << "10.0.0.1" << "ipaCenterIPAddress" << "65536" << -1 << "edtPort";
    QTest::newRow("port negative") << "10.0.0.1" << "ipaCenterIPAddress" << "-1" << -1 << "edtPort";
    QTest::newRow("part over 255") << "10.0.0.256" << "ipaCenterIPAddress" << "8000" << 8000 << "ipaCenterIPAddress";
    QTest::newRow("three parts") << "10.0.1" << "ipaLocalIPAddress" << "8000" << 8000 << "ipaLocalIPAddress";
    QTest::newRow("empty part") << "10..0.1" << "ipaLocalGateway" << "8000" << 8000 << "ipaLocalGateway";
    // Both the address and the port are invalid. The netmask is named, so the addresses are
    // checked before the port.
    QTest::newRow("address before port") << "a.b.c.d" << "ipaLocalNetmask" << "99999" << -1 << "ipaLocalNetmask";
}

void TransferSysInfoTest::networkInput()
{
    QFETCH(QString, address);
    QFETCH(QString, field);
    QFETCH(QString, port);
    QFETCH(int, portValue);
    QFETCH(QString, invalid);
    TNetworkView v;
    QMap<QString, QString *> fields{{"ipaLocalIPAddress", &v.LocalIP},
                                    {"ipaLocalNetmask", &v.LocalNetmask},
                                    {"ipaLocalGateway", &v.LocalGateway},
                                    {"ipaCenterIPAddress", &v.CenterIP}};
    *fields.value(field) = address;
    QCOMPARE(PortFromText(port), portValue);
    QCOMPARE(InvalidNetworkControl(v, port), invalid);
}

// The MAC field read back: up to its zero byte, or all 18 bytes when none comes,
// never into the command bytes behind it.
void TransferSysInfoTest::macField_data()
{
    // Each row gives 18 bytes for the MAC field and the text expected from it.
    QTest::addColumn<QByteArray>("field"); // 18 bytes
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero-terminated") << QByteArray("00:1A:2B:3C:4D:5E").append('\0') << "00:1A:2B:3C:4D:5E";
    // Eighteen characters and no zero: all 18 bytes show.
    QTest::newRow("no zero byte") << QByteArray("00-1A-2B-3C-4D-5E-") << "00-1A-2B-3C-4D-5E-";
    // b0 a1 b0 a2 in CP949 read as U+AC00 U+AC01. The rest of the field is zero.
    QTest::newRow("CP949 text") << QByteArray::fromHex("b0a1 b0a2").leftJustified(18, '\0')
                                << QString(QChar(0xAC00)) + QChar(0xAC01);
    QTest::newRow("empty") << QByteArray(18, 0) << "";
}

void TransferSysInfoTest::macField()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, shown);
    QCOMPARE(field.size(), 18);
    // The MAC field at bytes 20-37 is followed by "12". The command and mode must read 0x31 and
    // 0x32, so reading the MAC never runs into them.
    const QByteArray record = QByteArray(20, 0) + field + QByteArray::fromHex("3132");
    const TNetworkView v = NetworkView(record, false);
    QCOMPARE(v.MacAddr, shown);
    QCOMPARE(v.Command, 0x31);
    QCOMPARE(v.ComMode, 0x32);
}

namespace {
// The request data (after the controller head) of every captured control request
// with the given opcode.
QList<QByteArray> Requests(const rcsim::RcSim &sim, int opcode)
{
    QList<QByteArray> out;
    for (const rcsim::CapturedPacket &p : sim.captured())
        if (p.control && p.head.opcode == opcode)
            out << p.data.mid(2);
    return out;
}
// Opens the window on Lc3L, selects the system tab and returns its TSystemInfoPage through page,
// or null if the tab has none. The caller keeps the window alive while it uses the page.
std::unique_ptr<TfrmTCDV_C_DBUpDn> SystemWindow(TSystemInfoPage **page)
{
    auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->SetTCDV_ID(Lc3L);
    w->PageControl()->setCurrentIndex(ttDumpSystem);
    *page = w->PageControl()->widget(ttDumpSystem)->findChild<TSystemInfoPage *>();
    return w;
}
} // namespace

// The controller information edits downloaded (82, two banks of 134 bytes) and
// uploaded back (84, kind 1, command 18): rcsim keeps the banks byte for byte and
// the edits show the texts as they were sent, cut to 31 bytes on whole characters.
void TransferSysInfoTest::controllerInfoWindow()
{
    // Korean is made active so that the group title and the question texts compare in Korean.
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    F.Sim->clearFailure();
    F.Store->clear();
    // A local ScriptedMsgDlg answers the download questions from its queue and records each box
    // shown.
    ScriptedMsgDlg boxes;
    TSystemInfoPage *page = nullptr;
    auto w = SystemWindow(&page);
    QVERIFY(page);
    QCOMPARE(page->findChild<QGroupBox *>(QStringLiteral("grpControllerInfo"))->title(), QStringLiteral("제어기정보"));
    // The first three edits fill bank 1 at bytes 0, 32 and 64, and the last three fill bank 2 at
    // the same offsets.
    QLineEdit *edits[6] = {page->edtIntersection, page->edtSiteInfo, page->edtEstablishedDate,
                           page->edtVendorName,   page->edtVendorTel, page->edtVendorInfo};
    const QString ga(QChar(0xAC00));
    // "AB" with 15 two-byte characters is 32 bytes, and 31 X's with "Y" is 32 bytes. Each goes
    // over the 31-byte limit.
    const QStringList typed{QStringLiteral("교차로"), QStringLiteral("AB") + ga.repeated(15),
                            QStringLiteral("2026-12-11"), QStringLiteral("중앙"), QStringLiteral("02-000-0000"),
                            QString(31, QLatin1Char('X')) + QLatin1Char('Y')};
    for (int i = 0; i < 6; ++i)
        edits[i]->setText(typed.at(i));
    // "AB" and 15 two-byte characters are 32 bytes: the last character goes whole
    const QByteArray bank1 = Block(128, {{0, "b1b3c2f7b7ce"},
                                         {32, "4142" + QByteArray("b0a1").repeated(14)},
                                         {64, QByteArray("2026-12-11").toHex()}});
    const QByteArray bank2 = Block(128, {{0, "c1dfbed3"},
                                         {32, QByteArray("02-000-0000").toHex()},
                                         {64, QByteArray(31, 'X').toHex()}});

    // No: nothing is sent
    boxes.enqueue(mrNo);
    F.Sim->clearCapture();
    page->actDnControllerInfo->trigger();
    QCOMPARE(boxes.last().text, QStringLiteral("다운로드를 실행하시겠습니까?"));
    QVERIFY(Requests(*F.Sim, 82).isEmpty());

    boxes.enqueue(mrYes);
    page->actDnControllerInfo->trigger();
    // Answered Yes, so exactly two 82 requests go out, one per bank. Each is 09 c0 05 01 10, then
    // the bank number, then its 128 bytes.
    QCOMPARE(Requests(*F.Sim, 82), (QList<QByteArray>{QByteArray::fromHex("09c0050110 01") + bank1,
                                                     QByteArray::fromHex("09c0050110 02") + bank2}));
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("SystemBank1")), bank1);
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("SystemBank2")), bank2);

    // no controller: nothing to send to; another controller and back: the edits
    // are empty until the upload
    w->SetTCDV_ID(0);
    for (QAction *a : {page->actDnControllerInfo, page->actUpControllerInfo, page->actDnNetwork, page->actUpNetwork})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // Moving to another controller and back empties every edit. The texts must come from the
    // upload, not from what was typed.
    w->SetTCDV_ID(Lc4L);
    w->SetTCDV_ID(Lc3L);
    QVERIFY(page->actUpControllerInfo->isEnabled());
    for (QLineEdit *e : edits)
        QCOMPARE(e->text(), QString());
    F.Sim->clearCapture();
    const int asked = boxes.count();
    page->actUpControllerInfo->trigger();
    // The upload shows no box, so the recorded count stays as it was.
    QCOMPARE(boxes.count(), asked); // uploads ask nothing
    QCOMPARE(Requests(*F.Sim, 84),
             (QList<QByteArray>{QByteArray::fromHex("09c0050112 01"), QByteArray::fromHex("09c0050112 02")}));
    // The edits show the texts as cut on download: 14 characters after "AB" and 31 X's.
    const QStringList shown{QStringLiteral("교차로"), QStringLiteral("AB") + ga.repeated(14),
                            QStringLiteral("2026-12-11"), QStringLiteral("중앙"), QStringLiteral("02-000-0000"),
                            QString(31, QLatin1Char('X'))};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(edits[i]->text(), shown.at(i));

    // sent back as shown: the same banks
    F.Store->clear();
    boxes.enqueue(mrYes);
    page->actDnControllerInfo->trigger();
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("SystemBank1")), bank1);
    COMPARE_BLOCK(F.Store->block(Lc3L, QStringLiteral("SystemBank2")), bank2);
    QVERIFY2(F.Store->protocolErrors().isEmpty(), qPrintable(F.Store->protocolErrors().join(QLatin1Char('\n'))));
}

// The network controls downloaded (218 with the record) and read back (218 with
// 40 zero bytes) against a server of either byte order: rcsim keeps the record
// with the port in the server's order, and the controls show what was sent.
void TransferSysInfoTest::networkWindow_data()
{
    // Each row gives the server byte order and the two port bytes expected for 8000 in that order.
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("port"); // bytes 16-17 for 8000
    QTest::newRow("little-endian server") << false << QByteArray::fromHex("401f");
    QTest::newRow("big-endian server") << true << QByteArray::fromHex("1f40");
}

// Sets the network controls and downloads them with 218, then stores a record that has a MAC. It
// switches controllers to empty the controls, uploads, and compares every control. It then
// downloads again and checks that a port out of range is refused.
void TransferSysInfoTest::networkWindow()
{
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, port);
    TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    TRcEndpoint endpoint;
    std::unique_ptr<rcsim::RcSim> other;
    std::unique_ptr<rcsim::ControllerDb> otherStore;
    rcsim::RcSim *sim = F.Sim.get();
    rcsim::ControllerDb *store = F.Store.get();
    // On big-endian rows every request goes to a second simulator, so sim and store point at that
    // one.
    if (bigEndian) {
        rcsim::Options o;
        o.bigEndian = true;
        QString error;
        other = StartSimulator(kDb, endpoint, otherStore, &error, o);
        QVERIFY2(other, qPrintable(error));
        sim = other.get();
        store = otherStore.get();
    }
    F.Sim->clearFailure();
    store->clear();
    ScriptedMsgDlg boxes;
    TSystemInfoPage *page = nullptr;
    auto w = SystemWindow(&page);
    QVERIFY(page);
    // The MAC cannot be typed: its text comes only from an upload.
    QVERIFY(page->edtMacAddr->isReadOnly());
    QCOMPARE(page->icbCommand->itemText(2), QStringLiteral("재부팅 이후 적용"));
    QCOMPARE(page->icbCommunicationMode->itemText(3), QStringLiteral("자동"));
    page->ipaLocalIPAddress->setText(QStringLiteral("192.168.10.20"));
    page->ipaLocalNetmask->setText(QStringLiteral("255.255.255.0"));
    page->ipaLocalGateway->setText(QStringLiteral("192.168.10.1"));
    page->ipaCenterIPAddress->setText(QStringLiteral("10.0.0.1"));
    page->edtPort->setText(QStringLiteral("8000"));
    page->icbCommand->setCurrentIndex(1);
    page->icbCommunicationMode->setCurrentIndex(2);
    // before any upload the MAC field is empty
    const QByteArray head = QByteArray::fromHex("c0a80a14 ffffff00 c0a80a01 0a000001") + port + QByteArray(2, 0);
    // Before any upload the MAC field goes out as 18 zeros, followed by command 1 and mode 2 from
    // the combo indexes.
    const QByteArray noMac = head + QByteArray(18, 0) + QByteArray::fromHex("0102");
    boxes.enqueue(mrYes);
    sim->clearCapture();
    page->actDnNetwork->trigger();
    // The download sends the 40-byte record as the whole request data, and the simulator stores
    // exactly those bytes.
    QCOMPARE(Requests(*sim, 218), QList<QByteArray>{noMac});
    COMPARE_BLOCK(store->block(Lc3L, QStringLiteral("Network")), noMac);

    // the controller reports its MAC address; the upload shows every control
    const QByteArray withMac = head + QByteArray("00:1A:2B:3C:4D:5E").append('\0') + QByteArray::fromHex("0102");
    // The stored record now carries a MAC, so the upload has a MAC to show.
    QVERIFY(store->setBlock(Lc3L, QStringLiteral("Network"), withMac));
    w->SetTCDV_ID(Lc4L);
    w->SetTCDV_ID(Lc3L);
    // After moving to another controller and back, the port is empty and the command combo has no
    // selection.
    QCOMPARE(page->edtPort->text(), QString());
    QCOMPARE(page->icbCommand->currentIndex(), -1);
    sim->clearCapture();
    page->actUpNetwork->trigger();
    // The upload request carries 40 zero bytes, not the controls' values.
    QCOMPARE(Requests(*sim, 218), QList<QByteArray>{QByteArray(40, 0)});
    QCOMPARE(page->ipaLocalIPAddress->text(), QStringLiteral("192.168.10.20"));
    QCOMPARE(page->ipaLocalNetmask->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(page->ipaLocalGateway->text(), QStringLiteral("192.168.10.1"));
    QCOMPARE(page->ipaCenterIPAddress->text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(page->edtPort->text(), QStringLiteral("8000"));
    QCOMPARE(page->edtMacAddr->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(page->icbCommand->currentIndex(), 1);
    QCOMPARE(page->icbCommunicationMode->currentIndex(), 2);

    // written back as shown: the same record
    store->clear();
    boxes.enqueue(mrYes);
    page->actDnNetwork->trigger();
    // The downloaded record now includes the uploaded MAC, so it equals the stored record byte for
    // byte.
    COMPARE_BLOCK(store->block(Lc3L, QStringLiteral("Network")), withMac);

    // a port no port can hold is named and nothing is sent
    page->edtPort->setText(QStringLiteral("70000"));
    sim->clearCapture();
    const int asked = boxes.count();
    page->actDnNetwork->trigger();
    // Exactly one new box, the validation error that names the centre port. No question is asked
    // and no 218 request is sent.
    QCOMPARE(boxes.count(), asked + 1);
    QCOMPARE(boxes.last().kind, mkError);
    QCOMPARE(boxes.last().caption, QStringLiteral("유효성 체크"));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("센터 포트")), qPrintable(boxes.last().text));
    QVERIFY(Requests(*sim, 218).isEmpty());
    QVERIFY2(store->protocolErrors().isEmpty(), qPrintable(store->protocolErrors().join(QLatin1Char('\n'))));
    // The window is destroyed before the second simulator is stopped and the shared endpoint
    // restored.
    w.reset();
    if (other) {
        TestRcSim::Stop(other);
        TestRcSim::PointAt(F.Endpoint, *F.Sim);
        SetCtrlEndpointOverride(&F.Endpoint);
    }
}

// QTEST_MAIN creates the application object that the windows and pages need, then runs the slots
// in order.
QTEST_MAIN(TransferSysInfoTest)
#include "tst_transfer_sysinfo.moc"

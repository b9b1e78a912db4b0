// Common extended commands: the frame of a catalogue row and its item values,
// the values a reply shows, and the page's runs against the simulated centre
// server (captured frames, "-VERS", a Set followed by a Get, a refused Set, an
// oversized row that sends nothing).
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TransferTestSupport.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "transfer/CommonCmd.h"
#include "transfer/CommonCmdPage.h"
#include "transfer/TransferExecutor.h"

using namespace TransferFixture;
using namespace CommonCmd;

namespace {
// The same name opens the simulated console's database and the test's own connection, so the rows
// seeded here are what the page loads and the user-control log is read back through the same
// database.
const QString kDb = QStringLiteral("transfer_common");

// QByteArray::fromHex skips characters that are not hex digits, so the expected frames below may
// group bytes with spaces.
QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }
} // namespace

class TransferCommonTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void frames_data();
    void frames();
    void frameSizeLimit_data();
    void frameSizeLimit();
    void replyValues_data();
    void replyValues();
    void catalogueAndItems();
    void capturedFrames_data();
    void capturedFrames();
    void versionAcceptsThreeBytes();
    void setThenGetShowsValues();
    void refusedSetSendsNoGet();
    void oversizedRowSendsNothing();

private:
    // Returns the data of each captured control-port packet with opcode 206, minus its first two
    // bytes, so each entry starts at the command name of a built frame.
    QList<QByteArray> CapturedFrames() const;
    TRcSimConsole F;
    QSqlDatabase FDb;
    std::unique_ptr<ScriptedMsgDlg> FBoxes;
    std::unique_ptr<TTransferExecutor> FExecutor;
    std::unique_ptr<TCommonCmdPage> FPage;
};

// Seeds five catalogue rows whose positions the tests use: 0 is -VERS Get, 1 BIG Set, 2 NAME Get,
// 3 NAME Set, 4 TIME Set. Action 2 is Get and 3 is Set, as byte 26 of the sent frames shows. BIG
// asks for 100 items of 10 bytes, a 1030-byte frame. The TIME details are inserted minute before
// hour, so the item-name order tests COL_SEQ rather than insertion order.
void TransferCommonTest::initTestCase()
{
    const QString opened = F.Open(kDb);
    // F.Open returns an empty string on success and the error text otherwise, which is printed
    // when the check fails.
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    FDb = TestDb::open(kDb, QStringLiteral("tst_transfer_common"));
    QVERIFY(FDb.isOpen());
    QSqlQuery q(FDb);
    for (const char *sql :
         {"INSERT INTO SCS_M_COMMON (COMMAND, ACTION1, DESCRIPTIONS, COM_DESC, DATA_COUNT, DATA_SIZE, DATA_TYPE) VALUES "
          "('-VERS', 2, 'version', 'VER', 0, 0, 2), "
          "('BIG', 3, 'too large', 'BIG', 100, 10, 2), "
          "('NAME', 2, 'names', 'NM', 4, 8, 5), "
          "('NAME', 3, 'names', 'NM', 4, 8, 5), "
          "('TIME', 3, 'time set', '시각', 2, 2, 2)",
          "INSERT INTO SCS_M_COMMON_DETAIL (COMMAND, ACTION1, COL_SEQ, COL_DESC) VALUES "
          "('TIME', 3, 2, 'minute'), ('TIME', 3, 1, 'hour'), ('NAME', 3, 1, 'n1'), ('NAME', 3, 2, 'n2'), "
          "('NAME', 3, 3, 'n3'), ('NAME', 3, 4, 'n4'), ('NAME', 2, 1, 'n1'), ('NAME', 2, 2, 'n2'), "
          "('NAME', 2, 3, 'n3'), ('NAME', 2, 4, 'n4')"})
        QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
}

void TransferCommonTest::cleanupTestCase()
{
    // The page was built on the executor's raw pointer, so it is released before the executor, and
    // both before the console is closed.
    FPage.reset();
    FExecutor.reset();
    F.Close();
}

// Every test starts from a simulator with no failure mode and no captured packets, an emptied
// store, a fresh dialog script and a new executor and page, so capture and message-box counts
// start at zero.
void TransferCommonTest::init()
{
    F.Sim->clearFailure();
    F.Sim->clearCapture();
    F.Store->clear();
    // The old dialog script is destroyed before the new one is made, so two never exist at once.
    FBoxes.reset();
    FBoxes = std::make_unique<ScriptedMsgDlg>();
    // The old page refers to the old executor, so it goes before the executor is replaced.
    FPage.reset();
    FExecutor = std::make_unique<TTransferExecutor>();
    FExecutor->ShowProgress = false;
    // The page reads the controller type through this callback; every run here uses Lc3L.
    FPage = std::make_unique<TCommonCmdPage>(FExecutor.get(), [] { return Lc3L; });
    FPage->LoadCatalogue();
}

QList<QByteArray> TransferCommonTest::CapturedFrames() const
{
    QList<QByteArray> frames;
    for (const rcsim::CapturedPacket &p : F.Sim->captured())
        if (p.control && p.head.opcode == 206)
            frames << p.data.mid(2); // after the controller head
    return frames;
}

// ------------------------------------------------------------------ pure rules

void TransferCommonTest::frames_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("frame");
    // Each expected frame is a 30-byte head: 6 bytes of command, cut or zero-padded, then 20 bytes
    // of description. Action, count, size and type bytes follow at offsets 26 to 29, then count ×
    // size item bytes. "시각" is 6 UTF-8 bytes, so 14 zeros fill its description.
    const QByteArray zero14(14, 0);
    QTest::newRow("integer 300 in 2 bytes, not a number 0")
        << "TIME" << "시각" << 3 << 2 << 2 << 2 << QStringList{"300", "x"}
        << Hex("54494d450000") + Hex("ec8b9ceab081") + zero14 + Hex("03020202") + Hex("2c00 0000");
    // "NAME12345" is cut to "NAME12" and the 23-letter description to 20. With size 4, "ABCDEFG"
    // keeps "ABCD" and "XY" gets two zeros. The third item has no value and is four zeros.
    QTest::newRow("texts cut and padded, names cut to 6 bytes")
        << "NAME12345" << "ABCDEFGHIJKLMNOPQRSTUVW" << 2 << 3 << 4 << 5 << QStringList{"ABCDEFG", "XY"}
        << Hex("4e414d453132") + QByteArray("ABCDEFGHIJKLMNOPQRST") + Hex("02030405") + Hex("41424344 58590000 00000000");
    // "가나" is 6 UTF-8 bytes; a 4-byte item keeps the 3 bytes of "가" and a zero, never part of "나".
    QTest::newRow("Korean text cut on a character")
        << "K" << "" << 3 << 1 << 4 << 5 << QStringList{"가나"}
        << Hex("4b0000000000") + QByteArray(20, 0) + Hex("03010405") + Hex("eab08000");
    // Items of type 7 are sent as zeros whatever their values.
    QTest::newRow("other types sent as zeros")
        << "Z" << "" << 3 << 2 << 1 << 7 << QStringList{"5", "6"}
        << Hex("5a0000000000") + QByteArray(20, 0) + Hex("03020107") + Hex("0000");
    // With count 0 the frame is only the 30-byte head, with "VER" zero-padded to 20 bytes.
    QTest::newRow("no items") << "-VERS" << "VER" << 2 << 0 << 0 << 2 << QStringList()
                              << Hex("2d5645525300") + Hex("564552") + QByteArray(17, 0) + Hex("02000002");
}

void TransferCommonTest::frames()
{
    QFETCH(QString, cmd);
    QFETCH(QString, desc);
    QFETCH(int, action);
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, type);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, frame);
    TDef d;
    d.Command = cmd;
    d.ComDesc = desc;
    d.Action = action;
    d.DataCount = count;
    d.DataSize = size;
    d.DataType = type;
    QByteArray built;
    QVERIFY(BuildFrame(d, values, &built));
    COMPARE_BLOCK(built, frame);
}

void TransferCommonTest::frameSizeLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("built");
    // A frame may be at most 1022 bytes: 30 + 248 × 4 = 1022 is built, while 30 + 993 = 1023 and
    // 30 + 100 × 10 = 1030 are refused.
    QTest::newRow("1022 bytes") << 248 << 4 << true;
    QTest::newRow("1023 bytes") << 1 << 993 << false;
    QTest::newRow("1030 bytes") << 100 << 10 << false;
}

void TransferCommonTest::frameSizeLimit()
{
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(bool, built);
    TDef d;
    d.Command = QStringLiteral("X");
    d.DataCount = count;
    d.DataSize = size;
    // Starting from leftover bytes shows that a refusal empties the output and a success replaces
    // it instead of appending.
    QByteArray f("left over");
    QCOMPARE(BuildFrame(d, {}, &f), built);
    QCOMPARE(f.size(), built ? 30 + count * size : 0);
}

void TransferCommonTest::replyValues_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("values");
    // Each reply begins with a 30-byte head that is skipped; item values start at byte 30.
    const QByteArray head(30, 1);
    // With 40 bytes after the head and four items, each text is read as 10 bytes though the row's
    // size is 8. Trailing zeros are dropped, giving "BBBB".
    QTest::newRow("four 10-byte texts from 30 + 40")
        << head + QByteArray("AAAAAAAAAA") + QByteArray("BBBB\0\0\0\0\0\0", 10) + QByteArray("CCCCCCCCCC") +
               QByteArray("DDDDDDDDDD")
        << 4 << 8 << 5 << QStringList{"AAAAAAAAAA", "BBBB", "CCCCCCCCCC", "DDDDDDDDDD"};
    // The bytes 2c 01 read as 300 and ff 00 as 255.
    QTest::newRow("integers little endian") << head + Hex("2c01 ff00") << 2 << 2 << 2 << QStringList{"300", "255"};
    // Only the first four bytes make the value, so the fifth byte 01 adds nothing and the result
    // is 1.
    QTest::newRow("integer wider than 4 bytes") << head + Hex("0100000001") << 1 << 5 << 2 << QStringList{"1"};
    // An item the reply does not reach shows as an empty string, so the list still has count
    // entries.
    QTest::newRow("reply not reaching an item") << head + Hex("07") << 2 << 1 << 2 << QStringList{"7", ""};
    // A reply under 30 bytes gives an empty list, not count empty strings.
    QTest::newRow("shorter than 30 shows nothing") << QByteArray(29, 0) << 1 << 1 << 2 << QStringList();
}

void TransferCommonTest::replyValues()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(int, type);
    QFETCH(QStringList, values);
    QCOMPARE(ReplyValues(reply, count, size, type), values);
}

// ------------------------------------------------------------------ page and simulator

void TransferCommonTest::catalogueAndItems()
{
    // All five seeded rows are loaded and the run action is enabled after loading.
    QCOMPARE(FPage->CommandCountForTest(), 5);
    QVERIFY(FPage->actCommonCmd->isEnabled());
    FPage->FocusCommand(4); // TIME Set
    // The TIME details were inserted minute first, yet the names follow COL_SEQ.
    QCOMPARE(FPage->ItemNames(), (QStringList{"hour", "minute"}));
}

void TransferCommonTest::capturedFrames_data()
{
    QTest::addColumn<int>("rec");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("frame");
    // The TIME Set sends "7" as 07 00.
    QTest::newRow("TIME set") << 4 << QStringList{"300", "7"}
                              << Hex("54494d450000") + Hex("ec8b9ceab081") + QByteArray(14, 0) + Hex("03020202") +
                                     Hex("2c00 0700");
    // NAME Set has ComDesc "NM" and 8-byte items. "ABCDEFGHIJ" keeps "ABCDEFGH", "xy" and "z" are
    // zero-padded, and the empty value is eight zeros, 32 item bytes in all.
    QTest::newRow("NAME set") << 3 << QStringList{"ABCDEFGHIJ", "xy", "", "z"}
                              << Hex("4e414d450000") + Hex("4e4d") + QByteArray(18, 0) + Hex("03040805") +
                                     QByteArray("ABCDEFGHxy\0\0\0\0\0\0\0\0\0\0\0\0\0\0z\0\0\0\0\0\0\0", 32);
}

void TransferCommonTest::capturedFrames()
{
    QFETCH(int, rec);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, frame);
    FPage->FocusCommand(rec);
    // Item values are entered by position before the run action fires.
    for (int i = 0; i < values.size(); ++i)
        FPage->SetItemValueForTest(i, values.at(i));
    FPage->actCommonCmd->trigger();
    QVERIFY(FPage->LastRunOkForTest());
    const QList<QByteArray> frames = CapturedFrames();
    // A plain Set sends exactly one common-command frame.
    QCOMPARE(frames.size(), 1);
    COMPARE_BLOCK(frames.first(), frame);
    // a Set leaves the values as they were
    QCOMPARE(FPage->ItemValues(), values);
}

void TransferCommonTest::versionAcceptsThreeBytes()
{
    // Row 0 is the -VERS Get with no items; its run must succeed and send one frame.
    FPage->FocusCommand(0);
    FPage->actCommonCmd->trigger();
    QVERIFY(FPage->LastRunOkForTest());
    QCOMPARE(CapturedFrames().size(), 1);
    QSqlQuery q(FDb);
    // The newest user-control log row must record this run with value 206 and the success
    // description.
    QVERIFY(q.exec(QStringLiteral("SELECT CTL_CODE, CTL_VALUE, CTL_DESC FROM SCS_L_USERCONTROL ORDER BY CTL_CREDATE "
                                  "DESC LIMIT 1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 206);
    QCOMPARE(q.value(2).toString(), QStringLiteral("확장 명령 업로드:성공"));
}

void TransferCommonTest::setThenGetShowsValues()
{
    FPage->FocusCommand(3); // NAME Set
    const QStringList values{"ABCDEFGH", "xy", "", "z"};
    for (int i = 0; i < values.size(); ++i)
        FPage->SetItemValueForTest(i, values.at(i));
    // This action sends the Set and then a Get of the same command.
    FPage->actCommonCmdGetAfterSet->trigger();
    const QList<QByteArray> frames = CapturedFrames();
    QCOMPARE(frames.size(), 2);
    // Byte 26 is the action: the first frame is the Set (3), the second the Get (2).
    QCOMPARE(quint8(frames.at(0).at(26)), quint8(3));
    QCOMPARE(quint8(frames.at(1).at(26)), quint8(2));
    QCOMPARE(frames.at(1).mid(30), frames.at(0).mid(30)); // the Get sends the items shown
    QCOMPARE(FPage->ItemValues(), values);                 // and shows the kept ones
    // a Get of the same command in a fresh page shows the kept items again
    FPage->FocusCommand(2);
    FPage->actCommonCmd->trigger();
    QVERIFY(FPage->LastRunOkForTest());
    QCOMPARE(FPage->ItemValues(), values);
}

void TransferCommonTest::refusedSetSendsNoGet()
{
    FPage->FocusCommand(3);
    FPage->SetItemValueForTest(0, QStringLiteral("keep"));
    // The simulator refuses on the control port, so the Set fails.
    F.Sim->setFailure(rcsim::FailMode::RefusalByte, rcsim::PortScope::Control);
    FPage->actCommonCmdGetAfterSet->trigger();
    QVERIFY(!FPage->LastRunOkForTest());
    // Only the refused Set was captured: a failed Set ends the run before its Get.
    QCOMPARE(CapturedFrames().size(), 1);
    // A failed run leaves the entered values in place.
    QCOMPARE(FPage->ItemValues().first(), QStringLiteral("keep"));
}

void TransferCommonTest::oversizedRowSendsNothing()
{
    FPage->FocusCommand(1); // BIG: 30 + 100 x 10
    FPage->actCommonCmd->trigger();
    // The 1030-byte frame exceeds the 1022-byte limit, so nothing reaches the simulator.
    QCOMPARE(F.Sim->capturedCount(), 0);
    // Exactly one warning is shown, and it names the frame size 1030.
    QCOMPARE(FBoxes->count(), 1);
    QCOMPARE(FBoxes->last().kind, mkWarning);
    QVERIFY(FBoxes->last().text.contains(QStringLiteral("1030")));
}

QTEST_MAIN(TransferCommonTest)
#include "tst_transfer_common.moc"

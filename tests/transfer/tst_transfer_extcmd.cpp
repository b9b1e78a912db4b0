// The SD extended command block built from and shown in the page's controls, the
// bounds of the SCU-version fields, and the event-history walk: the start index
// after a state upload and after a part, and the requests of the all-history
// upload over the ring of 2,048 entries.
#include <QTest>

#include "transfer/ExtCmdHistory.h"

using namespace ExtCmd;
using namespace DumpHistory;
using TRequests = QList<QPair<int, int>>;

// Each slot calls the ExtCmd or DumpHistory free functions directly; no state is shared between
// slots.
class TransferExtCmdTest : public QObject
{
    Q_OBJECT
private slots:
    void buildAndDisplay_data();
    void buildAndDisplay();
    void cmd15Items_data();
    void cmd15Items();
    void bounds_data();
    void bounds();
    void startIndexes_data();
    void startIndexes();
    void allHistory_data();
    void allHistory();
    void partRequest();
    void workbookName_data();
    void workbookName();
};

void TransferExtCmdTest::buildAndDisplay_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("block");
    // which 1 selects the fully set Sample and which 0 the default controls. Each row gives the
    // 17-byte block those controls must build.
    QTest::newRow("spins, ticks and numbers")
        << 1 << QByteArray::fromHex("01 02 03 04 05 06 07 ff 09 81 42 85 fb 11 14 80 01");
    QTest::newRow("all empty") << 0 << QByteArray::fromHex("0000000000000000 0000 00 00 00 00 0a 00 00");
}

// For which 0, the default controls are returned. Otherwise each field is set so that the block
// byte noted beside it results; Spin[0..6] = 1..7 and Spin[7] = 255 give bytes 0 to 7.
static TControls Sample(int which)
{
    TControls c;
    if (which == 0)
        return c; // cmd15 with no item chosen: 10
    for (int i = 0; i < 7; ++i)
        c.Spin[i] = i + 1;
    c.Spin[7] = 255;
    c.Cmd09[0] = c.Cmd09[3] = true;            // 0x09
    c.Cmd10[0] = c.Cmd10[7] = true;            // 0x81
    c.Cmd11[1] = c.Cmd11[6] = true;            // 0x42
    c.Cmd12_1 = 5;                              // 0x85
    c.Cmd12_5 = 8;
    c.Cmd13_1 = 3;                              // 3 | 7 << 3 | 3 << 6 = 0xfb
    c.Cmd13_4 = 7;
    c.Cmd13_7 = 3;
    c.Cmd14[0] = c.Cmd14[4] = true;            // 0x11
    // Byte 14 is built from this text, so "20" becomes 0x14.
    c.Cmd15Text = QStringLiteral("20");        // 0x14
    c.Cmd16[7] = true;                          // 0x80
    c.Cmd17[0] = true;                          // 0x01
    return c;
}

void TransferExtCmdTest::buildAndDisplay()
{
    QFETCH(int, which);
    QFETCH(QByteArray, block);
    const TControls c = Sample(which);
    QCOMPARE(BuildExtCmd(c), block);
    // -2 is a sentinel, so a call that never writes the item is noticed. A block byte of 20
    // selects item 1, and the default block's 10 selects item 0.
    int item = -2;
    const TControls back = DisplayExtCmd(block, &item);
    // the controls shown build the same block again
    QCOMPARE(BuildExtCmd(back), block);
    // Cmd13_7 and Cmd12_5 are packed together with other fields in one byte each, so they are also
    // checked one by one.
    QCOMPARE(back.Cmd13_7, c.Cmd13_7);
    QCOMPARE(back.Cmd12_5, c.Cmd12_5);
    QCOMPARE(item, which == 1 ? 1 : 0);
}

void TransferExtCmdTest::cmd15Items_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("item");
    QTest::newRow("10") << 10 << 0;
    QTest::newRow("30") << 30 << 2;
    QTest::newRow("25 selects nothing") << 25 << -1;
    QTest::newRow("0 selects nothing") << 0 << -1;
}

void TransferExtCmdTest::cmd15Items()
{
    QFETCH(int, value);
    QFETCH(int, item);
    // Only byte 14 is set. A value of 10 shows item 0 and 30 shows item 2, while 25 or 0 leaves
    // the item at -1, and building from -1 writes 10.
    QByteArray b(17, 0);
    b[14] = char(value);
    int got = -2;
    const TControls c = DisplayExtCmd(b, &got);
    QCOMPARE(got, item);
    // nothing selected builds 10
    QCOMPARE(quint8(BuildExtCmd(c).at(14)), quint8(item < 0 ? 10 : value));
}

void TransferExtCmdTest::bounds_data()
{
    // field chooses the member set: 7, 4 and 1 pick Cmd13_7, Cmd13_4 and Cmd13_1, 12 picks
    // Cmd12_5, and 3 picks Spin[2]. refused is the name OutOfRange returns, and it is empty within
    // bounds.
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("refused");
    QTest::newRow("13_7 at 3") << 7 << 3 << QString();
    QTest::newRow("13_7 at 4") << 7 << 4 << QStringLiteral("ExtCmd13_7");
    QTest::newRow("13_4 at 7") << 4 << 7 << QString();
    QTest::newRow("13_4 at 8") << 4 << 8 << QStringLiteral("ExtCmd13_4");
    QTest::newRow("13_1 at 8") << 1 << 8 << QStringLiteral("ExtCmd13_1");
    QTest::newRow("13_1 below 0") << 1 << -1 << QStringLiteral("ExtCmd13_1");
    QTest::newRow("12_5 at 9") << 12 << 9 << QStringLiteral("ExtCmd12_5");
    QTest::newRow("spin 3 at 256") << 3 << 256 << QStringLiteral("ExtCmd03");
}

void TransferExtCmdTest::bounds()
{
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(QString, refused);
    TControls c;
    switch (field) {
    case 7: c.Cmd13_7 = value; break;
    case 4: c.Cmd13_4 = value; break;
    case 1: c.Cmd13_1 = value; break;
    case 12: c.Cmd12_5 = value; break;
    case 3: c.Spin[2] = value; break;
    }
    QCOMPARE(OutOfRange(c), refused);
}

void TransferExtCmdTest::startIndexes_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("afterState");
    QTest::addColumn<int>("afterPart");
    // The start after a state upload is current - 9 and the start after a part is 10 lower, both
    // wrapped into 1..2048. For example, 5 - 9 = -4 becomes 2044, 9 - 9 = 0 becomes 2048, and 1 -
    // 10 = -9 becomes 2039.
    QTest::newRow("index 5") << 5 << 2044 << 2034;
    QTest::newRow("index 10") << 10 << 1 << 2039;
    QTest::newRow("index 9") << 9 << 2048 << 2038;
    QTest::newRow("index 100") << 100 << 91 << 81;
}

void TransferExtCmdTest::startIndexes()
{
    QFETCH(int, current);
    QFETCH(int, afterState);
    QFETCH(int, afterPart);
    const int s = StartAfterState(current);
    QCOMPARE(s, afterState);
    QCOMPARE(StartAfterPart(s, 10), afterPart);
}

void TransferExtCmdTest::allHistory_data()
{
    // C is the current index and T the number of entries wanted. Each pair is (start, count) with
    // a count of at most 10. For C 100 and T 55, the first part starts at 91, each next part
    // starts 10 lower, and the last part takes the remaining 5 from 51 - 5 = 46.
    QTest::addColumn<int>("C");
    QTest::addColumn<int>("T");
    QTest::addColumn<TRequests>("requests");
    QTest::newRow("C 5, T 10 wrapped") << 5 << 10 << TRequests{{2044, 10}};
    QTest::newRow("C 100, T 50")
        << 100 << 50 << TRequests{{91, 10}, {81, 10}, {71, 10}, {61, 10}, {51, 10}};
    QTest::newRow("C 100, T 55")
        << 100 << 55 << TRequests{{91, 10}, {81, 10}, {71, 10}, {61, 10}, {51, 10}, {46, 5}};
    QTest::newRow("C 100, T 5") << 100 << 5 << TRequests{{96, 5}};
    TRequests full;
    // Starts 2044 down to 14 give 204 parts of 10 (2040 entries), and the final part takes the
    // remaining 8 from 14 - 8 = 6.
    for (int s = 2044; s >= 14; s -= 10)
        full.append({s, 10});
    full.append({6, 8});
    QTest::newRow("C 5, T 2048 full ring") << 5 << 2048 << full;
    // After the part at 1, the next start wraps to 1 - 10 + 2048 = 2039.
    QTest::newRow("C 50, T 100 across the end")
        << 50 << 100
        << TRequests{{41, 10}, {31, 10}, {21, 10}, {11, 10}, {1, 10}, {2039, 10}, {2029, 10}, {2019, 10}, {2009, 10},
                     {1999, 10}};
    QTest::newRow("no history") << 0 << 0 << TRequests{};
}

void TransferExtCmdTest::allHistory()
{
    QFETCH(int, C);
    QFETCH(int, T);
    QFETCH(TRequests, requests);
    const TRequests got = AllHistoryRequests(C, T);
    QCOMPARE(got, requests);
    // The counts of all parts together always equal T, including the empty case.
    int total = 0;
    for (const auto &r : got)
        total += r.second;
    QCOMPARE(total, T);
}

void TransferExtCmdTest::partRequest()
{
    // After the five-byte prefix, start and count follow as 16-bit little-endian values: 2044 =
    // 0x07fc is written fc 07, and 10 is written 0a 00.
    QCOMPARE(PartRequest(2044, 10), QByteArray::fromHex("09c0050412 fc07 0a00"));
    QCOMPARE(PartRequest(6, 8), QByteArray::fromHex("09c0050412 0600 0800"));
}

void TransferExtCmdTest::workbookName_data()
{
    // The Korean name orders the date as year, month, day; the other orders it as day, month,
    // year. Both pad single digits with a zero.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("korean");
    QTest::addColumn<QString>("name");
    QTest::newRow("Korean") << QDate(2026, 12, 11) << true << "DumpData_20261211";
    QTest::newRow("English") << QDate(2026, 12, 11) << false << "DumpData_11122026";
    QTest::newRow("Korean, single digits") << QDate(2027, 1, 5) << true << "DumpData_20270105";
    QTest::newRow("English, single digits") << QDate(2027, 1, 5) << false << "DumpData_05012027";
}

void TransferExtCmdTest::workbookName()
{
    QFETCH(QDate, date);
    QFETCH(bool, korean);
    QFETCH(QString, name);
    QCOMPARE(DumpHistory::WorkbookName(date, korean), name);
}

QTEST_MAIN(TransferExtCmdTest)
#include "tst_transfer_extcmd.moc"

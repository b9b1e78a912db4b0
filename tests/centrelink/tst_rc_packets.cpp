// Packet header byte images in both byte orders, the packet builders, the closing
// packet and packet times.
#include <QtTest>

#include "centrelink/RC2MMIUnit.h"
#include "RcWire.h"

namespace {
// Copies len bytes of the packet's wire image starting at offset from.
QByteArray bytesOf(const THostSimplePacket &p, int from, int len)
{
    return QByteArray(p.WireBytes() + from, len);
}
quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}
quint32 be32(const QByteArray &b, int at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}
} // namespace

class TestRcPackets : public QObject
{
    Q_OBJECT
private slots:
    // Resets the byte order to little-endian after every test function, so a big-endian row cannot
    // leak into the next test.
    void cleanup() { SetServerBigEndian(false); }

    void headerImage_data();
    void headerImage();
    void timeStampLayout_data();
    void timeStampLayout();
    void addDataCounts();
    void addDataNullPointer();
    void addDataNeverWritesPastTheDataArea();
    void dazavaHeadAndData();
    void dazavaLrcCode_data();
    void dazavaLrcCode();
    void closingPacket();
    void convertReceivedHeader_data();
    void convertReceivedHeader();
    void packetTime_data();
    void packetTime();
    void packetTimeZeroIsNow();
};

void TestRcPackets::headerImage_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("target");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("first16"); // hex

    const QByteArray one = QByteArray::fromHex("01");
    const QByteArray ctrlMode = QByteArray::fromHex("021081000000");
    const QByteArray special = QByteArray(2 + 35, '\x07');
    // Each pair of rows differs only in byte order. The multi-byte target and size fields swap
    // byte order, and the single bytes keep their place.
    QTest::newRow("group operating mode, little") << 0xE6 << 2 << 17 << one << false
                                                  << QByteArray("434d010200000002e6e6110001000000");
    QTest::newRow("group operating mode, big") << 0xE6 << 2 << 17 << one << true
                                               << QByteArray("434d010200000002e6e6001100000001");
    QTest::newRow("monitor request, little") << 2 << 3 << 0 << QByteArray() << false
                                             << QByteArray("434d010200000003020200000000" "0000");
    QTest::newRow("monitor request, big") << 2 << 3 << 0 << QByteArray() << true
                                          << QByteArray("434d01020000000302020000000000" "00");
    QTest::newRow("parameters changed, big") << 4 << 3 << 0 << QByteArray() << true
                                             << QByteArray("434d010200000003040400000000" "0000");
    QTest::newRow("server restart, little") << 6 << 3 << 0 << QByteArray() << false
                                            << QByteArray("434d010200000003060600000000" "0000");
    QTest::newRow("control mode 1024, little") << 0x10 << 1 << 1024 << ctrlMode << false
                                               << QByteArray("434d010200000001101000040600" "0000");
    QTest::newRow("control mode 1024, big") << 0x10 << 1 << 1024 << ctrlMode << true
                                            << QByteArray("434d010200000001101004000000" "0006");
    QTest::newRow("special 2010 at 300, little") << 0x50 << 1 << 300 << special << false
                                                 << QByteArray("434d010200000001505" "02c0125000000");
    QTest::newRow("special 2010 at 300, big") << 0x50 << 1 << 300 << special << true
                                              << QByteArray("434d01020000000150500" "12c00000025");
    QTest::newRow("intersection TOD/TRC, big") << 0xEA << 1 << 5 << one << true
                                               << QByteArray("434d010200000001eaea000500000001");
    QTest::newRow("group manual, little") << 0xEC << 2 << 200 << QByteArray::fromHex("010203") << false
                                          << QByteArray("434d010200000002ecec" "c80003000000");
}

void TestRcPackets::headerImage()
{
    QFETCH(int, command);
    QFETCH(int, kind);
    QFETCH(int, target);
    QFETCH(QByteArray, data);
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, first16);

    SetServerBigEndian(bigEndian);
    THostSimplePacket p;
    p.Reset();
    p.SetHead(quint8(command), quint8(kind), quint16(target));
    QVERIFY(p.AddData(data));
    QCOMPARE(p.DataSize, qint32(data.size()));
    // The wire image is a 32-byte header followed by the data, and the data is compared from
    // offset 32.
    QCOMPARE(p.WireSize(), 32 + int(data.size()));
    QCOMPARE(bytesOf(p, 0, 16).toHex(), first16);
    QCOMPARE(bytesOf(p, 32, int(data.size())), data);

    // The simulator's independent reading of the same bytes agrees field by field.
    const rcsim::WireHead h = rcsim::WireHead::decode(p.WireBytes(), bigEndian);
    // WireHead decodes the header separately, so the packet's builder and this reading must agree
    // field by field.
    QVERIFY(h.validStart());
    QCOMPARE(int(h.src), 1);
    QCOMPARE(int(h.dst), 2);
    QCOMPARE(int(h.kind), kind);
    QCOMPARE(int(h.opcode), command);
    QCOMPARE(int(h.command), command);
    QCOMPARE(int(h.target), target);
    QCOMPARE(qint64(h.dsize), qint64(data.size()));
    QCOMPARE(h.secondsHigh, 0u);
    QCOMPARE(h.micros, 0u);
    // The header carries the send time, not zero, and it must be within two seconds of the console
    // clock.
    QVERIFY(qAbs(qint64(h.seconds) - LocalClockAsUnixSeconds()) <= 2);
}

void TestRcPackets::timeStampLayout_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian") << false;
    QTest::newRow("big-endian") << true;
}

void TestRcPackets::timeStampLayout()
{
    QFETCH(bool, bigEndian);
    SetServerBigEndian(bigEndian);
    THostPacketHead h;
    h.Reset();
    h.SetTime(0x12345678, 0x0A0B0C0D);
    const QByteArray b = h.ToByteArray();
    if (!bigEndian) {
        // Bytes 16 to 31 hold two 32-bit values, each with four zero bytes. Little-endian puts
        // seconds at 16 and micros at 24, each followed by its zeros. Big-endian puts the zeros
        // first, so seconds sit at 20 and micros at 28.
        QCOMPARE(b.mid(16, 16).toHex(), QByteArray("78563412000000000d0c0b0a00000000"));
    } else {
        QCOMPARE(b.mid(16, 16).toHex(), QByteArray("0000000012345678000000000a0b0c0d"));
    }
    const TTimeVal tv = h.GetCurrentTime();
    // Reading the time back undoes the byte order chosen for the wire.
    QCOMPARE(tv.tv_sec, 0x12345678);
    QCOMPARE(tv.tv_usec, 0x0A0B0C0D);

    // The console's own stamp: local clock read as UTC, zero microseconds.
    h.SetCurrentTime();
    const QByteArray now = h.ToByteArray();
    const quint32 secs = bigEndian ? be32(now, 20) : le32(now, 16);
    QVERIFY(qAbs(qint64(secs) - LocalClockAsUnixSeconds()) <= 2);
    // The zero half of the seconds field sits at 16 in big-endian and at 20 in little-endian.
    QCOMPARE(bigEndian ? be32(now, 16) : le32(now, 20), 0u);
    // Bytes 24 to 31 are all zero in both orders, because the console's own stamp has zero
    // microseconds.
    QCOMPARE(le32(now, 24), 0u);
    QCOMPARE(le32(now, 28), 0u);
}

void TestRcPackets::addDataCounts()
{
    SetServerBigEndian(true);
    THostSimplePacket p;
    p.Reset();
    p.SetHead(0xEC, 2, 1);
    const quint8 a = 1;
    const quint8 b[3] = {2, 3, 4};
    QVERIFY(p.AddData(&a, 1));
    QVERIFY(p.AddData(b, 3));
    QCOMPARE(p.DataSize, 4);
    // Two appends add up to 4 data bytes. The size field at bytes 12 to 15 shows 4 in big-endian
    // order.
    QCOMPARE(bytesOf(p, 12, 4).toHex(), QByteArray("00000004"));
    QCOMPARE(bytesOf(p, 32, 4).toHex(), QByteArray("01020304"));
}

void TestRcPackets::addDataNullPointer()
{
    THostSimplePacket p;
    p.Reset();
    p.SetHead(0x50, 1, 3);
    p.Data[0] = 0x11;
    // A null source with a length reserves that many bytes without copying. The size grows by 5,
    // and the existing byte 0x11 stays.
    QVERIFY(p.AddData(nullptr, 5));
    QCOMPARE(p.DataSize, 5);
    QCOMPARE(p.Head.dsize, 5u);
    QCOMPARE(int(p.Data[0]), 0x11); // bytes untouched
}

void TestRcPackets::addDataNeverWritesPastTheDataArea()
{
    // canary lies directly after the packet, so any write past the data area would change its 0xAA
    // bytes.
    struct Guarded
    {
        THostSimplePacket packet;
        quint8 canary[64];
    } g;
    std::memset(g.canary, 0xAA, sizeof g.canary);
    g.packet.Reset();
    g.packet.SetHead(0x50, 1, 3);
    const QByteArray big(1000, '\x01');
    QVERIFY(g.packet.AddData(big));
    // The data area holds 1024 bytes, and an append that would pass it is refused entirely, with
    // size and dsize unchanged. A null append that would overflow is refused the same way.
    QVERIFY(!g.packet.AddData(QByteArray(30, '\x02'))); // 1030 > 1024: refused whole
    QCOMPARE(g.packet.DataSize, 1000);
    QCOMPARE(g.packet.Head.dsize, 1000u);
    QVERIFY(!g.packet.AddData(nullptr, 100));
    QVERIFY(g.packet.AddData(QByteArray(24, '\x03'))); // exactly full
    QCOMPARE(g.packet.DataSize, 1024);
    // With the area exactly full, even the controller head no longer fits.
    QVERIFY(!g.packet.AddDazavaHead(1, 2));
    for (quint8 c : g.canary)
        QCOMPARE(int(c), 0xAA);
}

void TestRcPackets::dazavaHeadAndData()
{
    THostSimplePacket p;
    p.Reset();
    p.SetHead(0x50, 1, 3);
    QVERIFY(p.AddDazavaHead(1, 0x50));
    const quint8 rec[2] = {0x02, 0x03};
    QVERIFY(p.AddDazavaData(rec, 2));
    // The controller head writes its two arguments as single bytes, and the record follows them.
    QCOMPARE(p.DataBytes().toHex(), QByteArray("01500203"));
}

// The check byte: the XOR of the data after the controller head, appended.
void TestRcPackets::dazavaLrcCode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("after");
    // The check byte is the XOR of every byte after the first two. For example, 02 XOR 03 = 01,
    // and a lone a5 gives a5. With nothing after the head, and even with no data at all, the byte
    // is 00.
    QTest::newRow("head and two bytes") << QByteArray::fromHex("01500203") << QByteArray::fromHex("0150020301");
    QTest::newRow("two bytes") << QByteArray::fromHex("0150") << QByteArray::fromHex("015000");
    QTest::newRow("no data") << QByteArray() << QByteArray::fromHex("00");
    QTest::newRow("head and one byte") << QByteArray::fromHex("0250a5") << QByteArray::fromHex("0250a5a5");
}

void TestRcPackets::dazavaLrcCode()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, after);
    for (bool be : {false, true}) {
        SetServerBigEndian(be);
        THostSimplePacket p;
        p.Reset();
        p.SetHead(0x50, 1, 3);
        QVERIFY(p.AddData(data));
        QVERIFY(p.MakeDazavaLrcCode());
        QCOMPARE(p.DataBytes().toHex(), after.toHex());
        // Head.dsize is kept in wire order, so it is converted before comparing. It must count the
        // added check byte in both byte orders.
        QCOMPARE(NetToHostLong(p.Head.dsize), quint32(after.size()));
    }
}

void TestRcPackets::closingPacket()
{
    for (bool be : {false, true}) {
        SetServerBigEndian(be);
        THostSimplePacket p;
        p.Reset();
        p.SetHead(0x50, 1, 99);
        p.AddData(QByteArray(10, '\x05'));
        // The closing packet discards the request's data and target. Its first 16 bytes are the
        // same in both byte orders, because every multi-byte field there is zero.
        MakeClosePacket(p);
        QCOMPARE(p.WireSize(), 32);
        QCOMPARE(bytesOf(p, 0, 16).toHex(), QByteArray("434d0102000000000101000000000000"));
        QCOMPARE(p.DataBytes(), QByteArray());
        QCOMPARE(int(p.Data[0]), 0); // the request's bytes are gone
        // The closing packet gets a fresh send time.
        QVERIFY(qAbs(qint64(p.Head.GetCurrentTime().tv_sec) - LocalClockAsUnixSeconds()) <= 2);
    }
}

void TestRcPackets::convertReceivedHeader_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QByteArray>("raw"); // bytes 0..15 as received
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("dsize");
    // The little-endian target bytes 11 00 give 17. The size bytes e8 e7 01 00 give 0x0001e7e8,
    // which is 65536 + 59368 = 124904.
    QTest::newRow("little") << false << QByteArray("434d02010000000103031100e8e70100") << 17 << 124904;
    QTest::newRow("big") << true << QByteArray("434d02010000000103030011000001e8") << 17 << 488;
    QTest::newRow("zero data") << true << QByteArray("434d02010000000305050000" "00000000") << 0 << 0;
}

void TestRcPackets::convertReceivedHeader()
{
    QFETCH(bool, bigEndian);
    QFETCH(QByteArray, raw);
    QFETCH(int, target);
    QFETCH(int, dsize);
    SetServerBigEndian(bigEndian);
    THostSimplePacket p;
    p.Reset();
    const QByteArray bytes = QByteArray::fromHex(raw);
    // Only the first 16 bytes are copied, as received. ConvertRecvHead then puts target and size
    // into host order using the selected server byte order.
    std::memcpy(&p.Head, bytes.constData(), 16);
    p.ConvertRecvHead();
    QCOMPARE(int(p.Head.target_num), target);
    QCOMPARE(qint64(p.Head.dsize), qint64(dsize));
}

void TestRcPackets::packetTime_data()
{
    QTest::addColumn<qint32>("seconds");
    QTest::addColumn<QDateTime>("expected");
    // The expected times sit nine hours after UTC. For example, 86400 seconds is 1970-01-02 00:00
    // UTC, expected as 09:00, and -1 gives 08:59:59 on 1970-01-01.
    QTest::newRow("one day") << qint32(86400) << QDateTime(QDate(1970, 1, 2), QTime(9, 0));
    QTest::newRow("2023") << qint32(1700000000) << QDateTime(QDate(2023, 11, 15), QTime(7, 13, 20));
    QTest::newRow("one second") << qint32(1) << QDateTime(QDate(1970, 1, 1), QTime(9, 0, 1));
    QTest::newRow("negative") << qint32(-1) << QDateTime(QDate(1970, 1, 1), QTime(8, 59, 59));
}

void TestRcPackets::packetTime()
{
    QFETCH(qint32, seconds);
    QFETCH(QDateTime, expected);
    for (bool be : {false, true}) {
        SetServerBigEndian(be);
        THostPacketHead h;
        h.Reset();
        h.SetTime(seconds, 0);
        const QDateTime got = PacketTimeToDateTime(h.GetCurrentTime());
        // Date and time are compared separately, so the QDateTime time spec does not enter the
        // comparison.
        QCOMPARE(got.date(), expected.date());
        QCOMPARE(got.time(), expected.time());
    }
}

void TestRcPackets::packetTimeZeroIsNow()
{
    TTimeVal tv;
    const QDateTime before = QDateTime::currentDateTime();
    // A default-constructed TTimeVal converts to the current local time, within two seconds.
    const QDateTime got = PacketTimeToDateTime(tv);
    QVERIFY(qAbs(got.secsTo(before)) <= 2);
}

QTEST_GUILESS_MAIN(TestRcPackets)
#include "tst_rc_packets.moc"

// Filing of accepted replies: each upload opcode fills exactly its buffer at its
// offset and nothing else; replies that do not fit file nothing and fail.
#include <QTest>

#include "transfer/TransferDispatch.h"

// Lets TLcTypeEx values travel in QTest data columns.
Q_DECLARE_METATYPE(TLcTypeEx)

namespace {

// A reply of `length` data bytes (after the two skipped bytes) counting 1, 2, 3 ...
QByteArray Counting(int length, int start = 1)
{
    QByteArray a(length, 0);
    // Bytes wrap at 256, so long replies run 1 to 255, 0, 1 and so on; a different start tells
    // frames apart in runOutcome.
    for (int i = 0; i < length; ++i)
        a[i] = char((start + i) & 0xFF);
    return a;
}

// The response size counts the skipped header bytes plus the data. The default return value 99996
// is what runOutcome treats as an accepted frame; 99998 marks a refused one.
TCtrlData Frame(const QByteArray &req, const QByteArray &data, int headerSize = 2, int returnVal = 99996)
{
    TCtrlData f;
    f.FReqData = req;
    f.FReqDataSize = int(req.size());
    f.FResData = data;
    f.FResHeaderSize = headerSize;
    // For example, 7 data bytes with a 2-byte header give FResDataSize 9.
    f.FResDataSize = int(data.size()) + headerSize;
    f.FReturnVal = returnVal;
    return f;
}

} // namespace

class TransferDispatchTest : public QObject
{
    Q_OBJECT
private slots:
    void uploads_data();
    void uploads();
    void refusedFits_data();
    void refusedFits();
    void runOutcome();
};

// Each row names the one buffer the reply may change, the offset its bytes land at and the bytes
// copied. The index is the slot number handed to FileTransferReply. An empty target means nothing
// is filed.
void TransferDispatchTest::uploads_data()
{
    QTest::addColumn<TLcTypeEx>("type");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("req");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("copied");
    const auto h = [](const char *x) { return QByteArray::fromHex(x); };
    const auto row = [&](const char *name, TLcTypeEx t, int op, QByteArray req, QByteArray data, int index,
                         const char *target, int offset, QByteArray copied) {
        QTest::newRow(name) << t << op << req << data << index << QString::fromLatin1(target) << offset << copied;
    };
    row("66 clock", lct2004, 66, {}, Counting(7), 0, "LClock", 0, Counting(7));
    row("100 extended command", lct2004, 100, {}, Counting(17), 0, "FExtCmd", 0, Counting(17));
    row("162 start-up 2004", lct2004, 162, {}, Counting(8), 0, "LStartUpCode_2004", 0, Counting(8));
    // Opcode 162 fills a different buffer by controller type: 8 bytes on 2004 and 25 on 2010. 25
    // bytes on 2004 are refused.
    row("162 start-up 2010", lct2010_3L, 162, {}, Counting(25), 0, "LStartUpCode_2010", 0, Counting(25));
    row("166 holiday", lct2004, 166, {}, Counting(90), 0, "LHoliDayPlan", 0, Counting(90));
    row("170 weekly", lct2004, 170, {}, Counting(7), 0, "LWeekPlan", 0, Counting(7));
    // The request byte's high nibble is the plan number less one and its low nibble the part. 0x21
    // is plan 3 part 1, landing at 2 × 322 + 161, since each plan holds two 161-byte parts. 0x90
    // is plan 10 part 0, at 9 × 322.
    row("178 day plan 3 part 1", lct2004, 178, h("21"), Counting(161), 0, "LDayPlan", 2 * 322 + 161, Counting(161));
    row("178 day plan 10 part 0", lct2010_4L, 178, h("90"), Counting(161), 0, "LDayPlan", 9 * 322, Counting(161));
    row("182 reservation", lct2004, 182, {}, Counting(80), 0, "LFunctionTable", 0, Counting(80));
    // The reply's first byte repeats the request byte and is not copied; only the 608 bytes after
    // it land in the map.
    row("190 2004 map 2 ring B", lct2004, 190, h("fc"), h("fc") + Counting(608), 0, "LSignalMap_2004", 1824, Counting(608));
    row("190 2004 map 1 ring A", lct2004, 190, h("08"), h("08") + Counting(608), 0, "LSignalMap_2004", 0, Counting(608));
    // In the 2010 map the request byte picks a 1216-byte slot and a 608-byte half within it. 0x13
    // on 4L lands at 3 × 1216, and 0x46 on 3L at 6 × 1216 + 608.
    row("190 4L 0x13", lct2010_4L, 190, h("13"), h("13") + Counting(608), 0, "LSignalMap_2010", 3 * 1216, Counting(608));
    row("190 3L 0x46", lct2010_3L, 190, h("46"), h("46") + Counting(608), 0, "LSignalMap_2010", 6 * 1216 + 608, Counting(608));
    row("194 flash 2004", lct2004, 194, {}, Counting(14), 0, "LFlashMap_2004", 0, Counting(14));
    row("194 flash 2010", lct2010_4L, 194, {}, Counting(17), 0, "LFlashMap_2010", 0, Counting(17));
    row("198 detectors 1-32", lct2004, 198, {}, Counting(224), 0, "LDetector", 0, Counting(224));
    // Opcode 204 fills the second 224 bytes of the detector buffer that 198 fills from the start.
    row("204 detectors 33-64", lct2010_3L, 204, {}, Counting(224), 0, "LDetector", 224, Counting(224));
    row("206 common command", lct2004, 206, {}, Counting(30), 0, "FCommonCmd", 0, Counting(30));
    row("210 output map", lct2010_3L, 210, {}, Counting(119), 0, "LInOutPed", 0, Counting(119));
    row("214 conflict map", lct2010_3L, 214, {}, Counting(128), 0, "LConflictMap", 0, Counting(128));
    row("216 devices", lct2010_4L, 216, {}, Counting(122), 0, "LDevices", 0, Counting(122));
    // Opcode 218 goes to the network buffer when the request carries 40 bytes and to the actuated
    // variables when it is empty.
    row("218 network read", lct2010_4L, 218, QByteArray(40, 0), Counting(40), 0, "LNetwork", 0, Counting(40));
    row("218 actuated variables", lct2004, 218, {}, Counting(192), 0, "FActuateVar", 0, Counting(192));
    // UPS replies: [type, 221, sub-command, record], three bytes skipped
    row("220 UPS control", lct2010_3L, 220, h("31"), h("05"), 0, "FUPSControl", 0, h("05"));
    row("220 UPS status", lct2010_3L, 220, h("30"), Counting(24), 0, "FUPSStatus", 0, Counting(24));
    row("220 UPS vendor", lct2010_3L, 220, h("32"), Counting(60), 0, "FUPSVendor", 0, Counting(60));
    // the actuated-variable download's acknowledgement files nothing and succeeds
    row("220 actuated download", lct2004, 220, QByteArray(192, 1), {}, 0, "", 0, {});
    // option board: bytes 3 kind, 4 command, 5 selector
    row("84 bank 1", lct2010_3L, 84, {}, h("0000000101 01") + Counting(128), 0, "LSystemBank1", 0, Counting(128));
    row("84 bank 2", lct2010_3L, 84, {}, h("0000000101 02") + Counting(128), 0, "LSystemBank2", 0, Counting(128));
    // The VMS message lands at index × 64, so index 4 puts it at 256; the selector byte 05 does
    // not set the offset.
    row("84 VMS message 5", lct2010_4L, 84, {}, h("0000000213 05") + Counting(64), 4, "LVMSMsgs", 4 * 64, Counting(64));
    // Schedule, car-timer, dump and spillback replies carry a five-byte head with no selector
    // byte.
    row("84 VMS schedules", lct2010_4L, 84, {}, h("0000000223") + Counting(160), 0, "LVMSSchds", 0, Counting(160));
    row("84 car timer", lct2010_4L, 84, {}, h("0000000313") + Counting(32), 0, "LCarTimer", 0, Counting(32));
    row("84 car timer status", lct2010_4L, 84, {}, h("0000000341") + Counting(128), 0, "LCarTimerStatus", 0, Counting(128));
    row("84 dump info", lct2010_4L, 84, {}, h("0000000411") + Counting(4), 0, "LDumpInfo", 0, Counting(4));
    row("84 dump part", lct2010_4L, 84, {}, h("0000000413") + Counting(180), 3, "LDumpDatas", 0, Counting(180));
    row("84 spillback", lct2010_4L, 84, {}, h("0000000513") + Counting(16), 0, "LSpillBacks", 0, Counting(16));
}

void TransferDispatchTest::uploads()
{
    QFETCH(TLcTypeEx, type);
    QFETCH(int, opcode);
    QFETCH(QByteArray, req);
    QFETCH(QByteArray, data);
    QFETCH(int, index);
    QFETCH(QString, target);
    QFETCH(int, offset);
    QFETCH(QByteArray, copied);
    TTransferBuffers b;
    const TTransferBuffers zero;
    // UPS and actuated-download replies skip three header bytes, all others two.
    const int header = opcode == 220 ? 3 : 2;
    QVERIFY(FileTransferReply(b, type, quint16(opcode), Frame(req, data, header), index));
    bool found = false;
    const auto all = b.All();
    const auto zeros = zero.All();
    for (int i = 0; i < all.size(); ++i) {
        const QByteArray &actual = *all.at(i).second;
        if (QString::fromLatin1(all.at(i).first) == target) {
            found = true;
            // A buffer that starts empty takes the copied bytes whole. One that starts at a fixed
            // size keeps that size and has only the copied range replaced.
            QByteArray expected = *zeros.at(i).second;
            if (expected.isEmpty())
                expected = copied;
            else
                expected.replace(offset, copied.size(), copied);
            QCOMPARE(actual, expected);
        } else {
            // Every buffer other than the target must still equal its default, so no opcode spills
            // into another.
            QVERIFY2(actual == *zeros.at(i).second, all.at(i).first);
        }
    }
    // A row naming a target must find that buffer among All().
    QVERIFY(found || target.isEmpty());
}

void TransferDispatchTest::refusedFits_data()
{
    QTest::addColumn<TLcTypeEx>("type");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("req");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("index");
    const auto h = [](const char *x) { return QByteArray::fromHex(x); };
    // 0xa0 names plan 11, beyond the ten plans. 0x12 names part 2, where only parts 0 and 1 exist.
    // 162 bytes overflow a 161-byte part.
    QTest::newRow("day plan 11") << lct2004 << 178 << h("a0") << Counting(161) << 0;
    QTest::newRow("day plan part 2") << lct2004 << 178 << h("12") << Counting(161) << 0;
    QTest::newRow("day plan over-long") << lct2004 << 178 << h("10") << Counting(162) << 0;
    // 0x37 names slot 7, which the 3L map refuses, and without a controller type no map is filed.
    QTest::newRow("signal map slot 7") << lct2010_3L << 190 << h("37") << h("37") + Counting(608) << 0;
    QTest::newRow("signal map no type") << lctNone << 190 << h("13") << h("13") + Counting(608) << 0;
    QTest::newRow("start-up over-long") << lct2004 << 162 << QByteArray() << Counting(25) << 0;
    QTest::newRow("clock short") << lct2004 << 66 << QByteArray() << Counting(6) << 0;
    QTest::newRow("network 41") << lct2010_3L << 218 << QByteArray(40, 0) << Counting(41) << 0;
    // LVMSMsgs holds 1024 bytes, 16 messages of 64, so index 16 would start at its end.
    QTest::newRow("VMS message 17") << lct2010_4L << 84 << QByteArray() << h("0000000213 05") + Counting(64) << 16;
    QTest::newRow("VMS schedules over") << lct2010_4L << 84 << QByteArray() << h("0000000223") + Counting(160) << 1;
    QTest::newRow("spillback entry 8") << lct2010_4L << 84 << QByteArray() << h("0000000513") + Counting(2) << 8;
    // 220: a reply whose size is not the record of its request fails its frame
    QTest::newRow("UPS status 23") << lct2010_3L << 220 << h("3000") << Counting(23) << 0;
    // A 60-byte reply to a status request is refused although 60 is the vendor size: the size must
    // match what the request asked for.
    QTest::newRow("UPS status as vendor") << lct2010_3L << 220 << h("3000") << Counting(60) << 0;
    QTest::newRow("UPS vendor 24") << lct2010_3L << 220 << h("3200") << Counting(24) << 0;
    QTest::newRow("UPS control 2") << lct2010_3L << 220 << h("3101") << Counting(2) << 0;
    QTest::newRow("UPS unknown request") << lct2010_3L << 220 << h("3300") << Counting(1) << 0;
    // The actuated-download acknowledgement must carry no data; one byte fails it.
    QTest::newRow("actuated download with data") << lct2004 << 220 << QByteArray(192, 1) << Counting(1) << 0;
    QTest::newRow("bank over-long") << lct2010_3L << 84 << QByteArray() << h("0000000101 01") + Counting(129) << 0;
}

void TransferDispatchTest::refusedFits()
{
    QFETCH(TLcTypeEx, type);
    QFETCH(int, opcode);
    QFETCH(QByteArray, req);
    QFETCH(QByteArray, data);
    QFETCH(int, index);
    TTransferBuffers b;
    const TTransferBuffers zero;
    // A refused reply returns false and leaves every buffer at its default, so nothing is filed in
    // part.
    QVERIFY(!FileTransferReply(b, type, quint16(opcode), Frame(req, data), index));
    const auto all = b.All();
    const auto zeros = zero.All();
    for (int i = 0; i < all.size(); ++i)
        QVERIFY2(*all.at(i).second == *zeros.at(i).second, all.at(i).first);
}

void TransferDispatchTest::runOutcome()
{
    // Three VMS message frames; the middle one was refused.
    const QByteArray head = QByteArray::fromHex("0000000213 00");
    // All three frames carry selector 00, so their offsets 0, 64 and 128 come from their positions
    // in the run. Starts 1, 2 and 3 make each frame's bytes distinct.
    TCtrlDataArray frames = {Frame({}, head + Counting(64, 1)), Frame({}, head + Counting(64, 2), 2, 99998),
                             Frame({}, head + Counting(64, 3))};
    TTransferBuffers b;
    // The last argument is the run's own result code. A refused frame fails the run, while the
    // accepted frames are still filed.
    QVERIFY(!FileTransferReplies(b, lct2010_4L, 84, frames, 99996));
    QCOMPARE(b.LVMSMsgs.mid(0, 64), Counting(64, 1));    // accepted frames are filed
    QCOMPARE(b.LVMSMsgs.mid(64, 64), QByteArray(64, 0)); // the refused one is not
    QCOMPARE(b.LVMSMsgs.mid(128, 64), Counting(64, 3));
    // With every frame accepted, the same run succeeds.
    frames[1].FReturnVal = 99996;
    b.Clear();
    QVERIFY(FileTransferReplies(b, lct2010_4L, 84, frames, 99996));
    // A failed close or connection: nothing is filed, the run fails.
    for (int code : {99994, 99991}) {
        // Clear restores LVMSMsgs to its 1024 zero bytes before each code is tried.
        b.Clear();
        QVERIFY(!FileTransferReplies(b, lct2010_4L, 84, frames, code));
        QCOMPARE(b.LVMSMsgs, QByteArray(1024, 0));
    }
    // A frame that does not fit fails the run even when the others were accepted.
    TCtrlDataArray plans = {Frame(QByteArray::fromHex("10"), Counting(161)), Frame(QByteArray::fromHex("b0"), Counting(161))};
    b.Clear();
    // 0x10 is plan 2 part 0 and lands at 322. 0xb0 names plan 12, which does not fit, so the run
    // fails, yet the first plan stays filed.
    QVERIFY(!FileTransferReplies(b, lct2004, 178, plans, 99996));
    QCOMPARE(b.LDayPlan.mid(322, 161), Counting(161));
}

QTEST_GUILESS_MAIN(TransferDispatchTest)
#include "tst_transfer_dispatch.moc"

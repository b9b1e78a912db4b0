// The upload requests of the controller database window: opcodes, request bytes,
// exact reply sizes and titles of every kind, the selectors of the signal map and
// the day plan, and the controller-side renderings that need no window.
#include <QTest>

#include "transfer/TransferUploadFrames.h"

// Registering the controller-type and upload-kind enums lets QTest data columns carry them and
// QFETCH read them back.
Q_DECLARE_METATYPE(TLcTypeEx)
Q_DECLARE_METATYPE(TUploadKind)

using TCells = QList<TConflictCell>;
// With this alias registered, a whole list of conflict cells can be one data column.
Q_DECLARE_METATYPE(TCells)

class TransferUploadFramesTest : public QObject
{
    Q_OBJECT
private slots:
    void singleFrames_data();
    void singleFrames();
    void signalMapSelectors_data();
    void signalMapSelectors();
    void signalMapFrames();
    void dayPlanFrames();
    void vmsMessageFrames();
    void conflictCells_data();
    void conflictCells();
    void spillBackRows_data();
    void spillBackRows();
    void carTimerStatusRows();
};

// Each row gives an upload kind and controller type, the expected request and response opcodes,
// the request bytes as hex text, and the reply size in bytes. An empty request means the frame
// carries no request bytes.
void TransferUploadFramesTest::singleFrames_data()
{
    QTest::addColumn<TUploadKind>("kind");
    QTest::addColumn<TLcTypeEx>("type");
    QTest::addColumn<int>("req");
    QTest::addColumn<int>("res");
    QTest::addColumn<QByteArray>("request"); // hex
    QTest::addColumn<int>("reply");
    // Start-up code and flash map expect different reply sizes for 2004 and 2010 controllers, so
    // both types get a row.
    QTest::newRow("start-up code 2004") << ukStartup << lct2004 << 162 << 163 << QByteArray() << 10;
    QTest::newRow("start-up code 2010") << ukStartup << lct2010_3L << 162 << 163 << QByteArray() << 27;
    QTest::newRow("clock") << ukClock << lct2004 << 66 << 67 << QByteArray() << 9;
    QTest::newRow("flash map 2004") << ukFlashMap << lct2004 << 194 << 195 << QByteArray() << 16;
    QTest::newRow("flash map 2010") << ukFlashMap << lct2010_4L << 194 << 195 << QByteArray() << 19;
    QTest::newRow("detectors") << ukDetector << lct2010_3L << 198 << 199 << QByteArray() << 226;
    QTest::newRow("weekly plan") << ukWeekPlan << lct2004 << 170 << 171 << QByteArray() << 9;
    QTest::newRow("holiday plan") << ukHolidayPlan << lct2004 << 166 << 167 << QByteArray() << 92;
    QTest::newRow("reservation plan") << ukReservePlan << lct2004 << 182 << 183 << QByteArray() << 82;
    QTest::newRow("output map") << ukInOutPed << lct2010_3L << 210 << 211 << QByteArray() << 121;
    QTest::newRow("conflict map") << ukConflictMap << lct2010_4L << 214 << 215 << QByteArray() << 130;
    // The rows with opcodes 84/85 share their opcodes and differ only in the request bytes.
    QTest::newRow("countdown timers") << ukCarTimer << lct2010_3L << 84 << 85 << QByteArray("09c0050312") << 39;
    QTest::newRow("current status") << ukCurrStatus << lct2010_3L << 84 << 85 << QByteArray("09c0050340") << 135;
    QTest::newRow("spillback") << ukSpillBack << lct2004 << 84 << 85 << QByteArray("09c0050512") << 23;
    QTest::newRow("VMS schedules") << ukVMSSchd << lct2010_3L << 84 << 85 << QByteArray("09c0050222") << 167;
}

void TransferUploadFramesTest::singleFrames()
{
    QFETCH(TUploadKind, kind);
    QFETCH(TLcTypeEx, type);
    QFETCH(int, req);
    QFETCH(int, res);
    QFETCH(QByteArray, request);
    QFETCH(int, reply);
    const TUploadRequest r = UploadRequest(kind, type);
    QCOMPARE(int(r.ReqOpcode), req);
    QCOMPARE(int(r.ResOpcode), res);
    const TCtrlDataArray frames = UploadFrames(kind, type);
    // Every kind listed here uploads as exactly one frame.
    QCOMPARE(frames.size(), 1);
    const TCtrlData &f = frames.first();
    QCOMPARE(f.FReqData.toHex(), request);
    // Two hex digits make one byte, so "09c0050312" means a 5-byte request; an empty request means
    // size 0.
    QCOMPARE(f.FReqDataSize, int(request.size() / 2));
    QCOMPARE(f.FResHeaderSize, 2);
    QCOMPARE(f.FResDataSize, reply);
    QVERIFY(f.FEqualCompare);
    // Single frames carry no title, unlike the signal map, day plan and VMS message uploads.
    QVERIFY(f.FTitle.isEmpty());
}

void TransferUploadFramesTest::signalMapSelectors_data()
{
    QTest::addColumn<TLcTypeEx>("type");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("ringA");
    QTest::addColumn<int>("ringB");
    // 2004: low nibble 8 and 12, not the 0 and 4 of the download
    QTest::newRow("2004 first plan class") << lct2004 << 0 << 0x08 << 0x0C;
    // For 2004, item 1 turns the high nibble to F and keeps the ring's low nibble of 8 or 12.
    QTest::newRow("2004 item 1") << lct2004 << 1 << 0xF8 << 0xFC;
    // For three-lamp 2010, the high nibble is 3 for ring A and 4 for ring B, and the low nibble is
    // the item number.
    QTest::newRow("2010 three-lamp item 2") << lct2010_3L << 2 << 0x32 << 0x42;
    QTest::newRow("2010 three-lamp item 6") << lct2010_3L << 6 << 0x36 << 0x46;
    // Four-lamp 2010 uses high nibbles 1 and 2 for rings A and B.
    QTest::newRow("2010 four-lamp item 0") << lct2010_4L << 0 << 0x10 << 0x20;
    // An unknown controller type gives selector 0 for both rings.
    QTest::newRow("no known type") << lctNone << 3 << 0 << 0;
}

void TransferUploadFramesTest::signalMapSelectors()
{
    QFETCH(TLcTypeEx, type);
    QFETCH(int, item);
    QFETCH(int, ringA);
    QFETCH(int, ringB);
    // The third argument is the ring: 0 for A, 1 for B.
    QCOMPARE(int(SignalMapUploadSelector(type, item, 0)), ringA);
    QCOMPARE(int(SignalMapUploadSelector(type, item, 1)), ringB);
}

void TransferUploadFramesTest::signalMapFrames()
{
    // One frame per ring, in ring order. Each request is the one-byte selector from
    // SignalMapUploadSelector, and each frame takes the title given for its ring.
    const TCtrlDataArray frames = SignalMapUploadFrames(lct2010_3L, 2, QStringLiteral("A"), QStringLiteral("B"));
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0].FReqData.toHex(), QByteArray("32"));
    QCOMPARE(frames[1].FReqData.toHex(), QByteArray("42"));
    for (const TCtrlData &f : frames) {
        QCOMPARE(f.FReqDataSize, 1);
        QCOMPARE(f.FResHeaderSize, 2);
        QCOMPARE(f.FResDataSize, 611);
        QVERIFY(f.FEqualCompare);
    }
    QCOMPARE(frames[0].FTitle, QStringLiteral("A"));
    QCOMPARE(frames[1].FTitle, QStringLiteral("B"));
}

// Plan indexes are zero-based, so 2 and 6 appear as #03 and #07. Each plan gives two frames, whose
// byte has the index in the high nibble and the part, 0 or 1, in the low nibble. The title format
// fills %.2d with the one-based plan and %d with the one-based part.
void TransferUploadFramesTest::dayPlanFrames()
{
    // #3 and #7 ticked: four frames in plan order
    const TCtrlDataArray frames =
        DayPlanUploadFrames({2, 6}, QStringLiteral("Day Plan Upload(Day Plan: #%.2d-%d)"));
    QCOMPARE(frames.size(), 4);
    const QList<QByteArray> bytes{"20", "21", "60", "61"};
    const QStringList titles{"Day Plan Upload(Day Plan: #03-1)", "Day Plan Upload(Day Plan: #03-2)",
                             "Day Plan Upload(Day Plan: #07-1)", "Day Plan Upload(Day Plan: #07-2)"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(frames[i].FReqData.toHex(), bytes[i]);
        QCOMPARE(frames[i].FResDataSize, 163);
        QCOMPARE(frames[i].FResHeaderSize, 2);
        QVERIFY(frames[i].FEqualCompare);
        QCOMPARE(frames[i].FTitle, titles[i]);
    }
    // Index 9 gives selector 0x90 for its first part.
    QCOMPARE(DayPlanUploadFrames({9}, QStringLiteral("%.2d-%d")).first().FReqData.toHex(), QByteArray("90"));
}

void TransferUploadFramesTest::vmsMessageFrames()
{
    const TCtrlDataArray frames = VMSMsgUploadFrames(QStringLiteral("VMS Message Upload"));
    // The 16 requests add a message number from 0x01 to 0x10 to a fixed five-byte prefix. Each
    // title adds "(NN-16)" to the given text.
    QCOMPARE(frames.size(), 16);
    QCOMPARE(frames[0].FReqData.toHex(), QByteArray("09c005021201"));
    QCOMPARE(frames[15].FReqData.toHex(), QByteArray("09c005021210"));
    QCOMPARE(frames[0].FTitle, QStringLiteral("VMS Message Upload(01-16)"));
    QCOMPARE(frames[15].FTitle, QStringLiteral("VMS Message Upload(16-16)"));
    for (const TCtrlData &f : frames) {
        QCOMPARE(f.FResDataSize, 72);
        QCOMPARE(f.FResHeaderSize, 2);
        QVERIFY(f.FEqualCompare);
    }
}

// The block is read as 32 rows of four bytes with the most significant bit first. A lamp shows up
// as column lamp + 3: lamp 1 of row 0 is {0,4}, and lamp 14 of row 1 is {1,17}.
void TransferUploadFramesTest::conflictCells_data()
{
    QTest::addColumn<TLcTypeEx>("type");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<TCells>("ones"); // the cells written 1; every other written cell is 0
    QTest::addColumn<TCells>("absent"); // cells never written
    QByteArray a(128, 0);
    a[0] = char(0xC0);  // row 0: lamp 0 (diagonal, not shown) and lamp 1
    a[5] = char(0x02);  // row 1, lamps 8..15: lamp 14
    a[12] = char(0xFF); // row 3, lamps 0..7: all below or on the diagonal but 4..7
    a[127] = char(0x01); // row 31, lamp 31: the diagonal
    QTest::newRow("three-lamp: strict upper triangle")
        << lct2010_3L << a
        << TCells{{0, 4, 1}, {1, 17, 1}, {3, 7, 1}, {3, 8, 1}, {3, 9, 1}, {3, 10, 1}}
        << TCells{{0, 3, 0}, {3, 3, 0}, {3, 6, 0}, {31, 34, 0}};
    // For four-lamp controllers, every set bit of row 3 and of lamps 3 and 7 is dropped. That
    // leaves only {0,4} and {1,17}.
    QTest::newRow("four-lamp: fourth row and fourth lamp of each LSU stay empty")
        << lct2010_4L << a << TCells{{0, 4, 1}, {1, 17, 1}}
        << TCells{{0, 6, 0}, {3, 7, 0}, {3, 8, 0}, {1, 10, 0}, {7, 34, 0}};
}

void TransferUploadFramesTest::conflictCells()
{
    QFETCH(TLcTypeEx, type);
    QFETCH(QByteArray, block);
    QFETCH(TCells, ones);
    QFETCH(TCells, absent);
    const TCells cells = LConflictCells(block, type);
    TCells set;
    for (const TConflictCell &c : cells) {
        // Column at least row + 4 means lamp greater than row: only cells strictly above the
        // diagonal are ever produced.
        QVERIFY(c.Row < c.Column - 3);
        if (c.Value == 1)
            set << c;
        for (const TConflictCell &x : absent)
            QVERIFY2(!(x.Row == c.Row && x.Column == c.Column),
                     qPrintable(QStringLiteral("cell %1,%2 written").arg(c.Row).arg(c.Column)));
    }
    // QList equality depends on order, so the 1-cells must come out in row-major order.
    QCOMPARE(set, ones);
    // every cell of the strict upper triangle is written once for a three-lamp controller
    if (type == lct2010_3L)
        QCOMPARE(cells.size(), 32 * 31 / 2);
}

void TransferUploadFramesTest::spillBackRows_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariantList>("expected");
    // Entries are two bytes, so bytes 4–5 form entry 2. A nibble n reads as ring n / 8 + 1 and
    // phase n % 8. So 0x03 0xA2 gives direction 3, main nibble 2 = ring 1 phase 2, and sub nibble
    // A = ring 2 phase 2.
    QTest::newRow("direction 3, byte 0xA2")
        << QByteArray::fromHex("0000 0000 03a2 0000 0000 0000 0000 0000") << 2 << QVariantList{3, 1, 2, 2, 2, 0};
    // Main nibble 8 gives ring 2 phase 0, and sub nibble 7 gives ring 1 phase 7.
    QTest::newRow("nibbles 8 and 7") << QByteArray::fromHex("0178") << 0 << QVariantList{1, 2, 0, 1, 7, 0};
    // Direction 0 leaves the row empty even though its phase nibbles are set.
    QTest::newRow("empty entry") << QByteArray::fromHex("0055") << 0 << QVariantList();
}

void TransferUploadFramesTest::spillBackRows()
{
    QFETCH(QByteArray, block);
    QFETCH(int, row);
    QFETCH(QVariantList, expected);
    // Padding to 16 bytes gives the eight two-byte entries, so every row exists.
    const QList<QVariantList> rows = SpillBackRows(block.leftJustified(16, '\0'));
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[row], expected);
    for (int r = 0; r < 8; ++r)
        if (r != row)
            QVERIFY(rows[r].isEmpty());
}

void TransferUploadFramesTest::carTimerStatusRows()
{
    QByteArray block(128, 0);
    // direction 2 (EE): straight 0x17 (enable, normal, state 5), lamp 2, 30 s, RSSI 200; left 0x02
    block.replace(8, 8, QByteArray::fromHex("17021ec8 02000000"));
    const QList<QVariantList> rows = CarTimerStatusRows(block);
    QCOMPARE(rows.size(), 12);
    // Values 0–5 belong to the straight rows, 6–11 to the left-turn rows. Left 0x02 decodes as
    // enable 0, normal 1, everything else 0.
    const QList<QVariant> ee{1, 1, 5, 2, 30, 200, 0, 1, 0, 0, 0, 0};
    const QStringList items{"Enable", "Normal", "State", "Lamp Color", "Remain Time", "RSSI"};
    for (int r = 0; r < 12; ++r) {
        // The 18 columns are a group label, an item label, and 16 direction columns. Direction 2
        // is column 3, and direction 1 stays 0.
        QCOMPARE(rows[r].size(), 18);
        QCOMPARE(rows[r][0].toString(), QString::fromLatin1(r < 6 ? "STRAIGHT" : "LEFT-TURN"));
        QCOMPARE(rows[r][1].toString(), items[r % 6]);
        QCOMPARE(rows[r][3].toInt(), ee[r].toInt());
        QCOMPARE(rows[r][2].toInt(), 0);
    }
    // nothing uploaded: the labels alone
    const QList<QVariantList> blank = CarTimerStatusRows(QByteArray(128, 0));
    QCOMPARE(blank.size(), 12);
    // An all-zero block yields rows holding only the two label cells.
    QCOMPARE(blank[6].size(), 2);
}

// Runs the tests with a core application, without any GUI.
QTEST_GUILESS_MAIN(TransferUploadFramesTest)
#include "tst_transfer_upload_frames.moc"

// Verification without a window: one altered byte per kind between the centre and
// the controller block, and exactly the row, label, holiday or countdown-timer cell
// that shows it is found; the holiday passes, ring B alone, and the all-verify count.
#include <QtTest>

#include <array>

#include "transfer/TransferVerify.h"
#include "transfer/UPDNUnit.h"

Q_DECLARE_METATYPE(TLcTypeEx)
Q_DECLARE_METATYPE(TVerifyKind)

namespace {

QByteArray Block(int size, std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray b(size, 0);
    for (const auto &[at, value] : bytes)
        b[at] = char(value);
    return b;
}

QByteArray Altered(QByteArray b, int at, int value)
{
    b[at] = char(value);
    return b;
}

// Day plan 1 with both headers of plan 1 (part 0, part 1) and steps in every slot.
QByteArray DayPlanBlock()
{
    QByteArray b(DayPlanSize, 0);
    b[DayPlanPartOffset(1, 0)] = char(0x00);
    b[DayPlanPartOffset(1, 1)] = char(0x01);
    for (int e = 1; e <= 16; ++e)
        for (int i = 0; i < DayPlanSlotSize; ++i)
            b[DayPlanEntryOffset(1, e) + i] = char(e + i);
    return b;
}

QByteArray HolidayBlock(const QList<std::array<int, 3>> &entries)
{
    QByteArray b(HoliDayPlanSize, 0);
    for (int i = 0; i < entries.size(); ++i)
        for (int k = 0; k < 3; ++k)
            b[i * 3 + k] = char(entries[i][k]);
    return b;
}

QList<int> L(std::initializer_list<int> v) { return QList<int>(v); }

} // namespace

class TstTransferVerify : public QObject
{
    Q_OBJECT
private slots:
    // One altered byte per kind: the rows of each grid pair, the labels, holiday
    // positions or countdown-timer entries that are marked.
    void oneAlteredByte_data()
    {
        QTest::addColumn<TVerifyKind>("kind");
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<QByteArray>("centre");
        QTest::addColumn<QByteArray>("controller");
        QTest::addColumn<QList<QList<int>>>("rows");
        QTest::addColumn<QList<int>>("marks"); // labels, holidays or cells

        const QByteArray startup = Block(StartUpCode2004Size, {{0, 0x11}, {2, 5}, {4, 7}, {5, 9}, {6, 3}, {7, 4}});
        // byte 2 is the value of row 8 of a 2004 start-up grid
        QTest::newRow("startup") << vkStartup << lct2004 << startup << Altered(startup, 2, 6)
                                 << QList<QList<int>>{L({8})} << QList<int>();

        QByteArray map(SignalMap2010Size, 0);
        for (int i = 0; i < map.size(); ++i)
            map[i] = char(i % 7 + 1);
        QTest::newRow("signal map ring B step 5") << vkSignalMap << lct2010_4L << map
                                                  << Altered(map, SignalStepOffset(1, 2, 5) + 3, 0x44)
                                                  << QList<QList<int>>{L({}), L({4})} << QList<int>();
        QTest::newRow("signal map ring A step 32 EOP")
            << vkSignalMap << lct2010_4L << map << Altered(map, SignalStepOffset(1, 1, 32) + 18, 0)
            << QList<QList<int>>{L({31}), L({})} << QList<int>();
        QTest::newRow("signal map other plan class unseen")
            << vkSignalMap << lct2010_4L << map << Altered(map, SignalStepOffset(2, 1, 1), 0)
            << QList<QList<int>>{L({}), L({})} << QList<int>();

        const QByteArray flash = Block(FlashMap2004Size, {{0, 0x30}, {2, 0x30}, {13, 5}});
        // vehicle output 2 is pair 3; the flash time is pair 33
        QTest::newRow("flash vehicle 2") << vkFlashMap << lct2004 << flash << Altered(flash, 2, 0x10)
                                         << QList<QList<int>>() << L({3});
        QTest::newRow("flash time") << vkFlashMap << lct2004 << flash << Altered(flash, 13, 6)
                                    << QList<QList<int>>() << L({33});

        QByteArray detector(DetectorSize, 0);
        for (int ch = 1; ch <= 4; ++ch)
            for (int i = 0; i < DetectorEntrySize; ++i)
                detector[(ch - 1) * DetectorEntrySize + i] = char(ch + i);
        QTest::newRow("detector channel 3") << vkDetector << lct2010_3L << detector
                                            << Altered(detector, 2 * DetectorEntrySize + 6, 0x77)
                                            << QList<QList<int>>{L({2})} << QList<int>();
        QTest::newRow("detector channel 40 put in use")
            << vkDetector << lct2010_3L << detector << Altered(detector, 39 * DetectorEntrySize + 4, 1)
            << QList<QList<int>>{L({39})} << QList<int>();

        const QByteArray day = DayPlanBlock();
        QTest::newRow("day plan step 10") << vkDayPlan << lct2010_4L << day
                                          << Altered(day, DayPlanEntryOffset(1, 10) + 4, 0x5A)
                                          << QList<QList<int>>{L({9})} << QList<int>();

        const QByteArray week = Block(WeekPlanSize, {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 3}});
        QTest::newRow("weekly Saturday") << vkWeekPlan << lct2004 << week << Altered(week, 6, 4)
                                         << QList<QList<int>>() << L({7});

        const QByteArray holiday = HolidayBlock({{1, 1, 5}, {3, 1, 6}, {5, 5, 7}});
        QTest::newRow("holiday plan of 3/1") << vkHoliday << lct2010_4L << holiday << Altered(holiday, 5, 9)
                                             << QList<QList<int>>() << L({2});

        QByteArray reserve(FunctionTableCount * 8, 0);
        for (int k = 0; k < 3; ++k) {
            reserve[k * 8] = char(k + 1); // month
            reserve[k * 8 + 1] = char(10 + k);
            reserve[k * 8 + 3] = char(8);
            reserve[k * 8 + 5] = char(18);
        }
        QTest::newRow("reservation 3") << vkReservation << lct2010_4L << reserve << Altered(reserve, 2 * 8 + 1, 20)
                                       << QList<QList<int>>{L({2})} << QList<int>();

        QByteArray out(119, 0);
        for (int d = 0; d < 10; ++d) {
            out[d * 11] = char(0x01);
            out[d * 11 + 1] = char(0x12);
        }
        // direction 4, the second of the first output pair: row 5
        QTest::newRow("output map") << vkInOutPed << lct2010_4L << out << Altered(out, 4 * 11 + 1, 0x13)
                                    << QList<QList<int>>{L({5}), L({})} << QList<int>();
        QTest::newRow("output map vehicle lamp") << vkInOutPed << lct2010_4L << out << Altered(out, 7 * 11, 0x00)
                                                 << QList<QList<int>>{L({0}), L({})} << QList<int>();

        QByteArray conflict(ConflictMapSize, 0);
        conflict[0] = char(0x02);
        conflict[4] = char(0x01);
        QTest::newRow("conflict row 7") << vkConflictMap << lct2010_3L << conflict << Altered(conflict, 7 * 4 + 1, 1)
                                        << QList<QList<int>>{L({7})} << QList<int>();
        QTest::newRow("conflict 2004 has no rows") << vkConflictMap << lct2004 << conflict
                                                   << Altered(conflict, 7 * 4 + 1, 1)
                                                   << QList<QList<int>>{L({})} << QList<int>();

        QByteArray msgs(int(sizeof(TVMSMsgs)), 0);
        const int msgSize = int(sizeof(TVMSMsg));
        for (int k = 0; k < 3; ++k) {
            msgs[k * msgSize + 2] = char(k + 1); // index
            msgs[k * msgSize + 3] = char(10);    // display time
            msgs[k * msgSize + 16] = 'A';
        }
        // the entry of index 3 fills row 2
        QTest::newRow("VMS message 3") << vkVMSMsg << lct2010_4L << msgs << Altered(msgs, 2 * msgSize + 17, 'B')
                                       << QList<QList<int>>{L({2})} << QList<int>();

        QByteArray schds(int(sizeof(TVMSSchds)), 0);
        const int schdSize = int(sizeof(TVMSSchd));
        for (int k = 0; k < 2; ++k) {
            schds[k * schdSize] = char(12);
            schds[k * schdSize + 1] = char(24 + k);
            schds[k * schdSize + 7] = char(5);
        }
        QTest::newRow("VMS schedule 2") << vkVMSSchd << lct2010_4L << schds << Altered(schds, schdSize + 7, 6)
                                        << QList<QList<int>>{L({1})} << QList<int>();

        // Spillback entries of two bytes: direction, then main (bits 0-3) and sub
        // (bits 4-7) phase nibbles; entry 4's sub phase moves from ring 1 phase 2 to
        // ring 2 phase 1 (nibble 9).
        const QByteArray spill = Block(16, {{0, 1}, {1, 0x21}, {6, 3}, {7, 0x23}});
        QTest::newRow("spillback entry 4 sub phase")
            << vkSpillBack << lct2010_4L << spill << Altered(spill, 7, 0x93) << QList<QList<int>>{L({3})}
            << QList<int>();

        const QByteArray timer = Block(int(sizeof(TCarTimer)), {{0, 0x01}, {2, 0x03}, {16, 0x01}});
        // straight direction 3, wireless: row 1, column 4: entry 1 x 16 + 2
        QTest::newRow("car timer straight 3 wireless")
            << vkCarTimer << lct2010_4L << timer << Altered(timer, 2, 0x01) << QList<QList<int>>() << L({18});
        // left turn direction 1, power off: row 6, column 2: entry 96
        QTest::newRow("car timer left 1 power off")
            << vkCarTimer << lct2010_4L << timer << Altered(timer, 16, 0x05) << QList<QList<int>>() << L({96});
    }

    void oneAlteredByte()
    {
        QFETCH(TVerifyKind, kind);
        QFETCH(TLcTypeEx, type);
        QFETCH(QByteArray, centre);
        QFETCH(QByteArray, controller);
        QFETCH(QList<QList<int>>, rows);
        QFETCH(QList<int>, marks);

        const TVerifyResult same = VerifyBlocks(kind, centre, centre, type);
        QVERIFY(same.Compared);
        QVERIFY(same.Match);

        const TVerifyResult r = VerifyBlocks(kind, centre, controller, type);
        QVERIFY(r.Compared);
        QCOMPARE(r.Rows, rows);
        QCOMPARE(r.Labels + r.Holidays + r.Cells, marks);
        bool anyMark = !marks.isEmpty();
        for (const QList<int> &g : rows)
            anyMark = anyMark || !g.isEmpty();
        QCOMPARE(r.Match, !anyMark);
    }

    // The grid compare: a differing row is marked 1, an equal row 0 (also when the
    // compare columns differ); rows by position; a short controller grid reads empty.
    void compareGrid()
    {
        const TCellTable centre{{"1", "a", "0"}, {"2", "b", "0"}, {"3", "c", "1"}};
        const TCellTable controller{{"1", "a", "1"}, {"2", "x", "0"}};
        const TGridCompare c = CompareGrid(centre, controller, 3, 2);
        QVERIFY(!c.Match);
        QCOMPARE(c.CentreMarks, L({0, 1, 1}));
        QCOMPARE(c.DifferingRows, L({1, 2}));

        const TGridCompare equal = CompareGrid(centre.mid(0, 1), controller.mid(0, 1), 3, 2);
        QVERIFY(equal.Match);
        QCOMPARE(equal.CentreMarks, L({0}));
        QVERIFY(CompareGrid({}, controller, 3, 2).Match); // an empty centre grid matches
    }

    // Holidays are matched by date, not position.
    void holidayPasses_data()
    {
        QTest::addColumn<QByteArray>("centre");
        QTest::addColumn<QByteArray>("controller");
        QTest::addColumn<bool>("match");
        QTest::addColumn<QList<int>>("marked");
        const QByteArray three = HolidayBlock({{1, 1, 5}, {3, 1, 6}, {5, 5, 7}});
        QTest::newRow("permuted") << three << HolidayBlock({{5, 5, 7}, {1, 1, 5}, {3, 1, 6}}) << true << L({});
        QTest::newRow("permuted, one plan differs")
            << three << HolidayBlock({{5, 5, 7}, {1, 1, 8}, {3, 1, 6}}) << false << L({1, 2});
        // only in the controller, at its fourth position: found by the second pass
        QTest::newRow("controller only")
            << three << HolidayBlock({{1, 1, 5}, {3, 1, 6}, {5, 5, 7}, {8, 15, 3}}) << false << L({4});
        QTest::newRow("centre only") << three << HolidayBlock({{1, 1, 5}, {5, 5, 7}}) << false << L({2});
        QTest::newRow("both empty") << QByteArray(HoliDayPlanSize, 0) << QByteArray(HoliDayPlanSize, 0) << true
                                    << L({});
    }

    void holidayPasses()
    {
        QFETCH(QByteArray, centre);
        QFETCH(QByteArray, controller);
        QFETCH(bool, match);
        QFETCH(QList<int>, marked);
        const TVerifyResult r = VerifyBlocks(vkHoliday, centre, controller, lct2010_4L);
        QCOMPARE(r.Match, match);
        QCOMPARE(r.Holidays, marked);
    }

    // The flash-map labels a controller type lacks are not compared; the vehicle-lamp
    // use exists only for 2004.
    void flashLabelsByType()
    {
        const QByteArray base(FlashMap2010Size, 0);
        // the last byte of a 2010 block is the flash time
        QCOMPARE(VerifyBlocks(vkFlashMap, base, Altered(base, 16, 4), lct2010_4L).Labels, L({33}));
        // a pair whose centre label is hidden or whose label is missing is skipped
        const QList<TLabelPair> pairs{{"GREEN", "RED", true, true}, {"GREEN", "RED", false, false}, {"a", "b"}};
        QCOMPARE(CompareLabelPairs(pairs), L({3}));
        // byte 12 of a 2004 block: vehicle output 7 (not shown, six LSUs) and the lamp use
        const QByteArray b2004(FlashMap2004Size, 0);
        QCOMPARE(VerifyBlocks(vkFlashMap, b2004, Altered(b2004, 12, 1), lct2004).Labels, L({34}));
        QCOMPARE(FlashMapLabelNames(1), QStringList({"lblHVEH1", "lblLVEH1"}));
        QCOMPARE(FlashMapLabelNames(32), QStringList({"lblHPED16", "lblLPED16"}));
        QCOMPARE(FlashMapLabelNames(33), QStringList({"lblHFL", "lblLFL"}));
        QCOMPARE(FlashMapLabelNames(34), QStringList({"lblHVL", "lblLVL"}));
    }

    // Countdown-timer grids of different row counts: nothing compared, no result.
    void carTimerRowCounts()
    {
        const TCellTable eight(8, QStringList{"S", "isEnable", "1"});
        const TCarTimerCompare c = CompareCarTimer(eight, eight.mid(0, 7), 18);
        QVERIFY(!c.Compared);
        QVERIFY(c.Differing().isEmpty());
        const TCarTimerCompare empty = CompareCarTimer(eight, TCellTable(8, QStringList{"S", "isEnable", ""}), 18);
        QVERIFY(empty.Compared);
        QCOMPARE(empty.Differing(), L({0, 16, 32, 48, 64, 80, 96, 112}));
        QVERIFY(CompareCarTimer(TCellTable(8, QStringList{"S", "x", "0"}), TCellTable(8, QStringList{"S", "x", ""}), 18)
                    .Match); // empty reads as 0
    }

    // What an all-verify marks per kind: a changed byte of a week plan, a holiday
    // or a countdown timer fails its kind, equal blocks pass.
    void allVerifyResults()
    {
        const QByteArray week = Block(WeekPlanSize, {{0, 1}});
        const QByteArray timer(int(sizeof(TCarTimer)), 0);
        const QList<TVerifyResult> results{
            VerifyBlocks(vkWeekPlan, week, Altered(week, 3, 2), lct2004),
            VerifyBlocks(vkWeekPlan, week, week, lct2004),
            VerifyBlocks(vkHoliday, HolidayBlock({{1, 1, 1}}), HolidayBlock({{1, 2, 1}}), lct2004),
            VerifyBlocks(vkCarTimer, timer, Altered(timer, 0, 1), lct2010_4L),
        };
        const QList<bool> match{false, true, false, false};
        for (int i = 0; i < results.size(); ++i) {
            QVERIFY2(results.at(i).Compared, qPrintable(QString::number(i)));
            QCOMPARE(results.at(i).Match, match.at(i));
        }
    }
};

QTEST_GUILESS_MAIN(TstTransferVerify)
#include "tst_transfer_verify.moc"

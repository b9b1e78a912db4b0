// The presentation rules of the controller database window, driven without
// widgets: tab visibility, start-up rows, lamp colours, flash labels, editors,
// the difference rule, conflict read-only cells, reservation shift and the clock.
#include <QtTest>

#include <cstring>

#include "TestConsoleFolder.h"
#include "core/texts/siLang.h"
#include "transfer/TransferCentreRows.h"
#include "transfer/TransferGridPaint.h"
#include "transfer/TransferWindowRules.h"
#include "transfer/UPDNUnit.h"

// Runs the window's presentation helpers through Qt Test data tables: each *_data slot builds
// named rows of inputs and expected results, and the matching slot fetches one row and compares
// the helper's output. Byte blocks are built by hand or copied from zeroed packed structs and
// passed as QByteArray, so every rule is checked on raw controller bytes. initTestCase must load
// the language texts before any label, clock or combo-item check runs. gennTypeItems switches the
// shared active language to Korean and does not restore it. TLcTypeEx is registered as a metatype
// so it can be a test column.
Q_DECLARE_METATYPE(TLcTypeEx)

class TstTransferWindowRules : public QObject
{
    Q_OBJECT
private slots:
    // A failed load fails initTestCase, and Qt Test then runs none of the other slots, so no label
    // is compared against missing texts.
    void initTestCase() { QVERIFY(TestConsole::LoadLanguage()); }

    void tabVisibility_data()
    {
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<QString>("shown");
        // Names are joined with single spaces in enum order, so the expected strings also fix the
        // tab order: the seven common tabs first and tshCommandProtocol last.
        const QString common = QStringLiteral("tbsStartUpCode tbsSignalMap tbsFlashMap tbsDtrConfig tbsDayPlan "
                                              "tbsWeekHolyDayPlan tbsFnTable");
        QTest::newRow("none") << lctNone << common + QStringLiteral(" tshCommandProtocol");
        QTest::newRow("2004") << lct2004 << common + QStringLiteral(" tshCommandProtocol");
        // Both 2010 types insert tbsInOutPed, tbsConflictMap, tshDumpSystem and tshUPS between the
        // common set and tshCommandProtocol.
        const QString y2010 =
            common + QStringLiteral(" tbsInOutPed tbsConflictMap tshDumpSystem tshUPS tshCommandProtocol");
        QTest::newRow("3L") << lct2010_3L << y2010;
        QTest::newRow("4L") << lct2010_4L << y2010;
    }
    void tabVisibility()
    {
        QFETCH(TLcTypeEx, type);
        QFETCH(QString, shown);
        QStringList visible;
        // Every index below ttTabCount is tried, so a tab added to the enum must also appear in
        // the expected strings or this comparison fails.
        for (int t = 0; t < ttTabCount; ++t)
            if (TransferTabVisible(TTransferTab(t), type))
                visible << TransferTabName(TTransferTab(t));
        QCOMPARE(visible.join(QLatin1Char(' ')), shown);
    }

    void doingUpdate()
    {
        // Only a false flag together with a positive count gives true; a true flag, a zero count
        // or a negative count each give false.
        QVERIFY(DoingUpdate(false, 1));
        QVERIFY(!DoingUpdate(true, 1));
        QVERIFY(!DoingUpdate(false, 0));
        QVERIFY(!DoingUpdate(false, -3));
    }

    void startupValues_data()
    {
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("values");
        // Byte 0x5B alone must fill the first four 2004 rows with 5, 5, 1 and 0, while the other
        // seven bytes stay zero.
        QTest::newRow("2004 byte0 5B") << lct2004 << QByteArray::fromHex("5b00000000000000")
                                       << QList<int>{0, 1, 2, 3} << QList<int>{5, 5, 1, 0};
        // With non-zero bytes across the whole 8-byte 2004 block, rows 3 to 10 are checked against
        // fixed values; rows 0 to 2 are not compared in this case.
        QTest::newRow("2004 whole bytes") << lct2004 << QByteArray::fromHex("00a3050109070a0b")
                                          << QList<int>{3, 4, 5, 6, 7, 8, 9, 10}
                                          << QList<int>{10, 10, 11, 1, 3, 5, 9, 7};
        // 2010 blocks are 25 bytes. Only byte 3 is set here, and 0x81 must make the first and last
        // of rows 10 to 17 read 1, with the six rows between them reading 0.
        QByteArray b2010(25, 0);
        b2010[3] = char(0x81);
        QTest::newRow("2010 byte3 81") << lct2010_3L << b2010 << QList<int>{10, 11, 12, 13, 14, 15, 16, 17}
                                       << QList<int>{1, 0, 0, 0, 0, 0, 0, 1};
        // Rows 0 to 4 read the fields named beside byte 0, rows 20 and 24 show bytes 8 and 12
        // whole (0x11 and 0x15), and rows 25 to 38 read the fields named beside bytes 13, 14, 17
        // and 18, in that order.
        QByteArray v(25, 0);
        v[0] = char(0xAD); // full 1, dual 2, spillproc 1, spillcont 2, ring 1
        v[8] = 0x11;
        v[12] = 0x15;
        v[13] = char(0xA0); // prebus 1, jump 0, emergency 1
        v[14] = 0x21;       // month test 1, dim 0, flash 1
        v[17] = 0x5B;       // voice 1, day vol 2, night vol 1, interval 3
        v[18] = 0x27;       // night start 7, end 4
        QTest::newRow("2010 fields") << lct2010_4L << v
                                     << QList<int>{0, 1, 2, 3, 4, 20, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35, 36, 37, 38}
                                     << QList<int>{1, 2, 1, 2, 1, 0x11, 0x15, 1, 0, 1, 1, 0, 1, 1, 2, 1, 3, 7, 4};
    }
    void startupValues()
    {
        QFETCH(TLcTypeEx, type);
        QFETCH(QByteArray, block);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, values);
        const QList<int> all = StartupRowValues(type, block);
        // The list length must equal the type's row count, 11 for 2004 and 39 for 2010, before any
        // listed row is indexed.
        QCOMPARE(all.size(), type == lct2004 ? 11 : 39);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(all.at(rows.at(i)), values.at(i));
    }

    void startupRowCounts()
    {
        QCOMPARE(StartupRowCount(lct2004), 11);
        QCOMPARE(StartupRowCount(lct2010_3L), 39);
        QCOMPARE(StartupRowCount(lct2010_4L), 39);
        // lctNone has no start-up table and answers -1 instead of a count.
        QCOMPARE(StartupRowCount(lctNone), -1);
        // The label lists have one entry per row for each language, matching the counts above.
        QCOMPARE(StartupRowLabels(lct2004, 1).size(), 11);
        QCOMPARE(StartupRowLabels(lct2010_3L, 2).size(), 39);
    }

    void startupLabels_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        const QString crlf = QStringLiteral("\r\n");
        // The five time-plan map rows, 20 to 24, share one label shape with map number k filled
        // in. Korean (language 1) joins two group lines with CRLF, while English (language 2) puts
        // the number in the item.
        for (int k = 1; k <= 5; ++k) {
            QTest::addRow("ko row %d", 19 + k) << 1 << lct2010_3L << 19 + k
                                               << QStringLiteral("시차제맵#%1").arg(k) + crlf + "듀얼운영현시지정"
                                               << QStringLiteral("현시사용여부 번호");
            QTest::addRow("en row %d", 19 + k) << 2 << lct2010_3L << 19 + k << QStringLiteral("EMAP")
                                               << QStringLiteral("Dual Operation Phase Set(#%1)").arg(k);
        }
        // The two languages can differ in line structure for the same row: here the Korean item
        // has two CRLF-joined lines and the English item has one.
        QTest::newRow("ko row 11 joined") << 1 << lct2010_4L << 11 << QStringLiteral("특수옵션")
                                          << QStringLiteral("차량정상진행시") + crlf + "푸쉬버튼고장처리";
        QTest::newRow("en row 11 alone") << 2 << lct2010_4L << 11 << QStringLiteral("Special Options")
                                         << QStringLiteral("Normal Push-Button Error");
        QTest::newRow("ko row 9 gmap dual") << 1 << lct2010_3L << 9
                                            << QStringLiteral("일반제") + crlf + "듀얼운영현시지정"
                                            << QStringLiteral("현시사용여부 번호");
        // The English 2004 group for row 8 ends with CRLF and a single space, so the two-line form
        // is kept even when the second line is blank.
        QTest::newRow("en 2004 row 8") << 2 << lct2004 << 8 << QStringLiteral("GMAP") + crlf + " "
                                       << QStringLiteral("Dual Operation Phase Set");
        QTest::newRow("ko 2004 row 0") << 1 << lct2004 << 0 << QStringLiteral("링운영방법")
                                       << QStringLiteral("듀얼링가능시간차");
        QTest::newRow("en 2004 row 4") << 2 << lct2004 << 4 << QStringLiteral("Actuate Time\nUNIT(100msec)")
                                       << QStringLiteral("Gap Time(Unit: : 0.1 Sec)");
        QTest::newRow("en 2010 row 38") << 2 << lct2010_3L << 38 << QStringLiteral("Sound")
                                        << QStringLiteral("End Night");
    }
    void startupLabels()
    {
        QFETCH(int, language);
        QFETCH(TLcTypeEx, type);
        QFETCH(int, row);
        QFETCH(QString, group);
        QFETCH(QString, item);
        // QList::value gives a default TStartupRow for an out-of-range row, so a label list that
        // is too short fails as a mismatch rather than by crashing.
        const TStartupRow r = StartupRowLabels(type, language).value(row);
        QCOMPARE(r.Group, group);
        QCOMPARE(r.Item, item);
    }

    void startupEditor_data()
    {
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("editor");
        // Editors are named by plain strings, and the same row can get a different editor by type:
        // row 0 is "spin" on 2004 but "eriAllowYN" on 2010.
        QTest::newRow("2004 0") << lct2004 << 0 << "spin";
        QTest::newRow("2004 1") << lct2004 << 1 << "eriSPILLCONT";
        QTest::newRow("2004 3") << lct2004 << 3 << "eriACTYN";
        QTest::newRow("2004 6") << lct2004 << 6 << "eriMANUALOPT";
        QTest::newRow("2004 9") << lct2004 << 9 << "phase";
        QTest::newRow("2004 10") << lct2004 << 10 << "eriDUAL";
        QTest::newRow("2010 0") << lct2010_3L << 0 << "eriAllowYN";
        QTest::newRow("2010 2") << lct2010_3L << 2 << "eriSPILLPROC";
        QTest::newRow("2010 7") << lct2010_4L << 7 << "spin";
        QTest::newRow("2010 9") << lct2010_4L << 9 << "eriDUAL";
        QTest::newRow("2010 18") << lct2010_4L << 18 << "phase";
        QTest::newRow("2010 22") << lct2010_4L << 22 << "eriDUAL";
        QTest::newRow("2010 27") << lct2010_4L << 27 << "eriAllowYN";
        QTest::newRow("2010 31") << lct2010_4L << 31 << "eriDUAL";
        QTest::newRow("2010 37") << lct2010_3L << 37 << "eriNIGHTSTART";
        QTest::newRow("2010 38") << lct2010_3L << 38 << "eriNIGHTEND";
    }
    void startupEditor()
    {
        QFETCH(TLcTypeEx, type);
        QFETCH(int, row);
        QFETCH(QString, editor);
        QCOMPARE(StartupEditor(type, row), editor);
    }

    void inOutPedEditor_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("editor");
        // Rows 0 to 22 of the in/out pedestrian grid each have an editor; row 23 lies past the
        // grid and gets an empty name.
        QTest::newRow("0") << 0 << "check";
        QTest::newRow("2") << 2 << "check";
        QTest::newRow("3") << 3 << "eriImageComboBoxItemInstallYN";
        QTest::newRow("4") << 4 << "spin";
        QTest::newRow("5") << 5 << "eriImageComboBoxItemSort";
        QTest::newRow("15") << 15 << "eriImageComboBoxItemSort";
        QTest::newRow("16") << 16 << "spin";
        QTest::newRow("19") << 19 << "eriImageComboBoxItemRing2";
        QTest::newRow("22") << 22 << "spin";
        QTest::newRow("23") << 23 << "";
    }
    void inOutPedEditor()
    {
        QFETCH(int, row);
        QFETCH(QString, editor);
        QCOMPARE(InOutPedEditor(row), editor);
    }

    void ringColour_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<int>("paint");
        // The lamp code alone does not fix the paint. 0x40 is green on 2004 and 4L but red on 3L,
        // 0x05 is the default paint on 2004 but green on 3L, and code 0 is grey for both types
        // tested.
        QTest::newRow("40 2004") << 0x40 << lct2004 << int(rcpGreen);
        QTest::newRow("40 4L") << 0x40 << lct2010_4L << int(rcpGreen);
        QTest::newRow("40 3L") << 0x40 << lct2010_3L << int(rcpRed);
        QTest::newRow("30 2004") << 0x30 << lct2004 << int(rcpRed);
        QTest::newRow("30 3L") << 0x30 << lct2010_3L << int(rcpAmber);
        QTest::newRow("0 2004") << 0 << lct2004 << int(rcpGrey);
        QTest::newRow("0 3L") << 0 << lct2010_3L << int(rcpGrey);
        QTest::newRow("05 2004") << 0x05 << lct2004 << int(rcpDefault);
        QTest::newRow("05 3L") << 0x05 << lct2010_3L << int(rcpGreen);
        QTest::newRow("20 2004") << 0x20 << lct2004 << int(rcpAmber);
        QTest::newRow("4 3L") << 0x04 << lct2010_3L << int(rcpRed);
        // On 3L, 0x24 paints like 0x04 and 0x63 paints like 0x30, while 0x60 falls through to the
        // default paint.
        QTest::newRow("low nibble 24 3L") << 0x24 << lct2010_3L << int(rcpRed);
        QTest::newRow("low nibble 63 3L") << 0x63 << lct2010_3L << int(rcpAmber);
        QTest::newRow("low nibble 60 3L") << 0x60 << lct2010_3L << int(rcpDefault);
    }
    void ringColour()
    {
        QFETCH(int, code);
        QFETCH(TLcTypeEx, type);
        QFETCH(int, paint);
        QCOMPARE(int(RingCellPaint(code, type)), paint);
    }
    void ringColourValues()
    {
        QCOMPARE(RingCellColour(rcpGreen), QColor(0x66, 0xCC, 0x66));
        QCOMPARE(RingCellColour(rcpAmber), QColor(0xFF, 0xCC, 0x33));
        QCOMPARE(RingCellColour(rcpRed), QColor(0xFF, 0x8C, 0xAA));
        QCOMPARE(RingCellColour(rcpGrey), QColor(0xB3, 0xB3, 0xB3));
        // The default paint returns an invalid QColor instead of a real colour.
        QVERIFY(!RingCellColour(rcpDefault).isValid());
    }

    void flashLabels_data()
    {
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("lsu");
        QTest::addColumn<QString>("veh");
        QTest::addColumn<QColor>("vehColour");
        QTest::addColumn<QString>("ped");
        QTest::addColumn<QColor>("pedColour");
        // These values equal the ring palette checked in ringColourValues, with white added for a
        // blank label.
        const QColor red(255, 140, 170), yellow(255, 204, 51), green(102, 204, 102), white(Qt::white);
        // The 3L block is 17 bytes. The row names tie LSU 1, 2 and 3 to the bytes 0x25, 0x77 and
        // 0x84 set here.
        QByteArray b3(17, 0);
        b3[0] = 0x25;
        b3[1] = 0x77;
        b3[2] = char(0x84);
        QTest::newRow("3L 25") << lct2010_3L << b3 << 1 << "GF" << green << "Y0" << yellow;
        // A code with no label gives empty text on white for both the vehicle and the pedestrian
        // label.
        QTest::newRow("3L 77") << lct2010_3L << b3 << 2 << "" << white << "" << white;
        QTest::newRow("3L 84") << lct2010_3L << b3 << 3 << "RF" << red << "X" << white;
        // The 2004 block is 14 bytes. Its eight set bytes give labels for LSU 1 to 3 and leave LSU
        // 4 blank.
        QByteArray b4(14, 0);
        b4[0] = 0x30;
        b4[1] = 0x20;
        b4[2] = 0x10;
        b4[3] = 0x10;
        b4[4] = 0x20;
        b4[5] = 0x00;
        b4[6] = 0x05;
        b4[7] = 0x30;
        QTest::newRow("2004 green/green") << lct2004 << b4 << 1 << "GREEN" << green << "GREEN" << green;
        QTest::newRow("2004 yellow/red") << lct2004 << b4 << 2 << "YELLOW" << yellow << "RED" << red;
        QTest::newRow("2004 arrow/off") << lct2004 << b4 << 3 << "ARROW" << green << "OFF" << white;
        QTest::newRow("2004 other") << lct2004 << b4 << 4 << "" << white << "" << white;
        // An all-zero 4L block still gives RED and OFF for LSU 8, unlike the 3L 0x77 case, which
        // leaves both labels empty.
        QTest::newRow("4L red/off") << lct2010_4L << QByteArray(17, 0) << 8 << "RED" << red << "OFF" << white;
    }
    void flashLabels()
    {
        QFETCH(TLcTypeEx, type);
        QFETCH(QByteArray, block);
        QFETCH(int, lsu);
        QFETCH(QString, veh);
        QFETCH(QColor, vehColour);
        QFETCH(QString, ped);
        QFETCH(QColor, pedColour);
        // TFlashLabel is compared whole, so the text and the colour must both match.
        QCOMPARE(FlashVehicleLabel(block, type, lsu), (TFlashLabel{veh, vehColour}));
        QCOMPARE(FlashPedestrianLabel(block, type, lsu), (TFlashLabel{ped, pedColour}));
    }

    void differs_data()
    {
        QTest::addColumn<int>("compare");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("differs");
        // A cell differs only when its compare flag is set and the two texts are unequal as
        // strings. "" against "0" counts as different, so an empty cell is not read as zero.
        QTest::newRow("marked and different") << 1 << "5" << "6" << true;
        QTest::newRow("marked and equal") << 1 << "5" << "5" << false;
        QTest::newRow("unmarked and different") << 0 << "5" << "6" << false;
        QTest::newRow("marked, one empty") << 1 << "" << "0" << true;
    }
    void differs()
    {
        QFETCH(int, compare);
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(bool, differs);
        QCOMPARE(CellDiffers(compare, text, other), differs);
    }

    void conflictReadOnly_data()
    {
        QTest::addColumn<TLcTypeEx>("type");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        QTest::addColumn<bool>("readOnly");
        // On 3L the diagonal and the cells below it are read-only, while cells above it stay
        // editable, including column 7 of row 0.
        QTest::newRow("3L diagonal") << lct2010_3L << 5 << 5 << true;
        QTest::newRow("3L below") << lct2010_3L << 6 << 2 << true;
        QTest::newRow("3L above") << lct2010_3L << 2 << 3 << false;
        QTest::newRow("3L fourth column") << lct2010_3L << 0 << 7 << false;
        // On 4L more cells are locked: column 3, column 7, row 3 and column 31 are read-only even
        // above the diagonal, while (0,1) and (4,6) stay editable.
        QTest::newRow("4L fourth column") << lct2010_4L << 0 << 3 << true;
        QTest::newRow("4L eighth column") << lct2010_4L << 1 << 7 << true;
        QTest::newRow("4L fourth row") << lct2010_4L << 3 << 9 << true;
        QTest::newRow("4L last column") << lct2010_4L << 4 << 31 << true;
        QTest::newRow("4L free") << lct2010_4L << 0 << 1 << false;
        QTest::newRow("4L free 2") << lct2010_4L << 4 << 6 << false;
    }
    void conflictReadOnly()
    {
        QFETCH(TLcTypeEx, type);
        QFETCH(int, r);
        QFETCH(int, c);
        QFETCH(bool, readOnly);
        QCOMPARE(ConflictCellReadOnly(r, c, type), readOnly);
    }

    void reservationShift()
    {
        // Ten 8-byte reservation entries make up the 80-byte block; entries 4 to 10 stay zero.
        QByteArray block(80, 0);
        // Entry 1: 3/1 weekday 2, 07:30-09:00, control type 4 plan 2.
        block.replace(0, 8, QByteArray::fromHex("030102071e090024"));
        // Entry 2: control type 4 plan 7 (kept); entry 3: control type 1.
        block.replace(8, 8, QByteArray::fromHex("0405000800090074"));
        block.replace(16, 8, QByteArray::fromHex("0506000800090031"));
        const QByteArray before = block;
        const QList<QVariantList> rows = ReservationRows(block);
        QCOMPARE(rows.size(), 10);
        // Entry 1 reads as nine columns. 03 01 02 give 3, 1, 2; 07 1e give 7 and 30; 09 00 give 9
        // and 0; and the last byte 0x24 shows as control type 4 with plan 8.
        QCOMPARE(rows.at(0), (QVariantList{3, 1, 2, 7, 30, 9, 0, 4, 8}));
        QCOMPARE(block, before); // showing never changes the bytes shown
        // The centre copy holds the shown number; other entries keep their bytes.
        ShiftReservationPlans(block);
        // 0x24 becomes 0x84 while the rows read back unchanged, so the shift only rewrites the
        // stored form of the plan number already shown.
        QCOMPARE(quint8(block.at(7)), quint8(0x84));
        QCOMPARE(block.mid(8), before.mid(8));
        QCOMPARE(ReservationRows(block), rows);
        // Entry 2, with byte 0x74, already shows plan 7 and keeps that byte.
        QCOMPARE(rows.at(1).value(8).toInt(), 7);
        QCOMPARE(quint8(block.at(15)), quint8(0x74));
        // For control type 1 the plan cell is a null QVariant, so no plan is shown. An all-zero
        // entry gives an empty row.
        QVERIFY(rows.at(2).value(8).isNull());
        QCOMPARE(rows.at(2).value(7).toInt(), 1);
        QVERIFY(rows.at(3).isEmpty());
    }

    void outputMapCells()
    {
        // The output map block is 119 bytes. Per the comment on byte 112, that byte holds the
        // pedestrian extension of directions 1 and 2 as its two nibbles, so 0x3A gives 3 and 10.
        QByteArray block(119, 0);
        // Direction 1: vehicle and push button, installation 2, straight LSU 3 sort 1,
        // left LSU 1 sort 0 (named in the centre), phases 2/5, rings 1/0, solid 7, flash 9.
        block.replace(0, 11, QByteArray::fromHex("1521000000000052070901"));
        block[112] = char(0x3A); // pedestrian extension: direction 1 = 3, direction 2 = 10
        // correct is a 10 by 6 flag table. Setting [0][1] marks direction 1's left output as named
        // in the centre, which lets LSU 1 sort 0 show as 1 in row 6 instead of 0.
        int correct[10][6] = {};
        correct[0][1] = 1;
        const QList<QList<int>> cells = OutputMapCells(block, correct);
        // Cells are indexed [row][direction]: there are 23 rows, column 0 is direction 1, and the
        // last row carries the pedestrian extension.
        QCOMPARE(cells.size(), 23);
        const QList<int> dir1{1, 0, 1, 2, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 1, 0, 7, 9, 3};
        for (int r = 0; r < 23; ++r)
            QCOMPARE(cells[r][0], dir1[r]);
        QCOMPARE(cells[22][1], 10);
        // Without the flag, LSU 1 sort 0 cannot be told from no output.
        QCOMPARE(OutputMapCells(block)[6][0], 0);
    }

    void dayPlanRows()
    {
        // The 3220-byte block holds plans 322 bytes apart, so plan 3 starts at 2 * 322, and slot
        // 0's hour and minute follow its header byte.
        QByteArray block(3220, 0);
        // Plan 3, first half uploaded: header 0x20, slot 0 starts at 06:30.
        block[2 * 322] = 0x20;
        block[2 * 322 + 1] = 6;
        block[2 * 322 + 2] = 30;
        const QList<QVariantList> rows = DayPlanRows(block, 3);
        // Each plan shows as 16 rows of 22 values: the row number, 20 data bytes and a compare
        // value. Row 0 opens with 1, then the 06:30 start.
        QCOMPARE(rows.size(), 16);
        QCOMPARE(rows.at(0).value(0).toInt(), 1);
        QCOMPARE(rows.at(0).value(1).toInt(), 6);
        QCOMPARE(rows.at(0).value(2).toInt(), 30);
        QCOMPARE(rows.at(0).value(17).toInt(), 0);
        // The second half left empty (header 0, as a controller stores it) shows its
        // zero slots like any other: the row number, 20 zero bytes and the compare 0.
        QVariantList empty{9};
        for (int i = 0; i < 21; ++i)
            empty << 0;
        QCOMPARE(rows.at(8), empty);
        // The header byte is not shown: a half whose header names another plan, or
        // none, reads the same.
        QByteArray other = block;
        // Clearing plan 3's header leaves the rows unchanged, so the slots are read by position
        // alone.
        other[2 * 322] = 0;
        QCOMPARE(DayPlanRows(other, 3), rows);
        // Plan numbers are clamped to 1 to 10: 12 becomes 10, -2 becomes 1, and 4 is kept.
        QCOMPARE(ValidateDayPlanNo(12), 10);
        QCOMPARE(ValidateDayPlanNo(-2), 1);
        QCOMPARE(ValidateDayPlanNo(4), 4);
    }

    void clockText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("clock");
        QTest::addColumn<QString>("text");
        // The seven clock bytes are plain binary: 1a 0c 0b 10 05 2a read as year 26, month 12, day
        // 11 and 16:05:42, and the weekday byte 5 is Friday.
        QTest::newRow("ko") << 1 << QByteArray::fromHex("1a0c0b10052a05")
                            << QStringLiteral("26년 12월 11일(금), 16시 05분 42초");
        QTest::newRow("en") << 2 << QByteArray::fromHex("1a0c0b10052a05")
                            << QStringLiteral("Friday, 11 December 2026 at 16:05:42");
        // Weekday 0 is Sunday. The Korean text pads each field to two digits, so year 1 prints as
        // 01.
        QTest::newRow("ko sunday") << 1 << QByteArray::fromHex("01010209000000")
                                   << QStringLiteral("01년 01월 02일(일), 09시 00분 00초");
    }
    void clockText()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, clock);
        QFETCH(QString, text);
        QCOMPARE(ClockText(clock, language), text);
    }

    void pairedGrids_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("pair");
        // Centre grids carry gtvH and controller grids gtvL before a shared suffix. A pair is
        // found only for known kinds, so a grid with no H or L marker, or with an unknown suffix,
        // gets an empty pair.
        QTest::newRow("centre start-up") << "gtvHStartup" << "Startup";
        QTest::newRow("controller ring B") << "gtvLRingB" << "RingB";
        QTest::newRow("holiday") << "gtvHHolyDayPlan" << "HolyDayPlan";
        QTest::newRow("VMS schedules") << "gtvLVMSSchd" << "VMSSchd";
        QTest::newRow("device grid") << "gtvDevice" << "";
        QTest::newRow("unknown kind") << "gtvHSomething" << "";
    }
    void pairedGrids()
    {
        QFETCH(QString, grid);
        QFETCH(QString, pair);
        QCOMPARE(PairedGridSuffix(grid), pair);
    }

    void gennTypeItems()
    {
        // GennTypeItems takes no language argument and reads the active language, so Korean is set
        // here first.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QCOMPARE(GennTypeItems(lct2004), (QStringList{"일반제", "시차제"}));
        QCOMPARE(GennTypeItems(lct2010_3L),
                 (QStringList{"일반제", "시차제#1", "시차제#2", "시차제#3", "시차제#4", "시차제#5", "보행맵"}));
        // The counts 2 and 7 match the 2004 and 2010 item lists above; for lct2010_4L only the
        // count 2 asks for a rebuild.
        QVERIFY(GennTypeItemsNeedRebuild(2, lct2010_4L));
        QVERIFY(!GennTypeItemsNeedRebuild(7, lct2010_4L));
        // For index 3, a 2010 controller gets the captions "5" and "6", and a 2004 controller gets
        // "V" and "P".
        QCOMPARE(RingSubBandCaptions(lct2010_3L, 3), (QStringList{"5", "6"}));
        QCOMPARE(RingSubBandCaptions(lct2004, 3), (QStringList{"V", "P"}));
        // the LSU bands: one "LSU" band over the sixteen outputs of a three-lamp
        // controller, else one band per LSU over its V and P columns
        const QList<TGridBand> merged = RingLsuBands(lct2010_3L);
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged.first().Caption, QStringLiteral("LSU"));
        QCOMPARE(merged.first().Columns, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
        // 2004 and 4L both get eight bands, one per LSU, with LSU3 over columns 5 and 6.
        for (const TLcTypeEx type : {lct2004, lct2010_4L}) {
            const QList<TGridBand> bands = RingLsuBands(type);
            QCOMPARE(bands.size(), 8);
            QCOMPARE(bands.at(2).Caption, QStringLiteral("LSU3"));
            QCOMPARE(bands.at(2).Columns, (QList<int>{5, 6}));
        }
    }
    // The clock bytes of the state image's time: year in the century, month, day,
    // hour, minute, second, weekday with 0 for Sunday.
    void clockBytes_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QByteArray>("clock");
        // 19:37:53 becomes 13 25 35 after the year, month and day bytes, and 11 December 2026 ends
        // with weekday 5.
        QTest::newRow("friday") << QDateTime(QDate(2026, 12, 11), QTime(19, 37, 53))
                                << QByteArray::fromHex("1a0c0b13253505");
        QTest::newRow("sunday is 0") << QDateTime(QDate(2027, 1, 3), QTime(0, 0, 0))
                                     << QByteArray::fromHex("1b010300000000");
        QTest::newRow("saturday is 6") << QDateTime(QDate(2030, 6, 15), QTime(23, 59, 59))
                                       << QByteArray::fromHex("1e060f173b3b06");
        // An invalid QDateTime gives seven zero bytes instead of failing.
        QTest::newRow("no image time") << QDateTime() << QByteArray(7, 0);
    }
    void clockBytes()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QByteArray, clock);
        QCOMPARE(ClockBytes(moment), clock);
    }

    void vmsAndCarTimerRows()
    {
        // Message entry 0 names row 3; entry 1 has no index and shows nowhere.
        TVMSMsgs msgs{};
        TVMSMsg &m = msgs.Items[0];
        // FIndex 3 places the entry on row 2. The row lists the message text first, then the
        // fields in the order they are set here, and ends with 0.
        m.FIndex = 3;
        m.FDirection = 1, m.FType = 2, m.FDispTime = 9, m.FFont = 4, m.FTextColor = 5, m.FBgColor = 6, m.FBlink = 1;
        m.FFuncType = 7, m.FDispMode = 8, m.FAppearType = 10, m.FAppearSpeed = 11, m.FDisappearType = 12;
        m.FDisappearSpeed = 13;
        std::memcpy(m.FMessage, "AB", 2);
        // Entry 1 has text but index 0, so no row is filled for it.
        std::memcpy(msgs.Items[1].FMessage, "XX", 2);
        const QList<QVariantList> rows = VMSMsgRows(QByteArray(reinterpret_cast<const char *>(&msgs), sizeof(msgs)));
        // There are sixteen rows; any row not named by an entry's index stays an empty list.
        QCOMPARE(rows.size(), 16);
        QCOMPARE(rows[2], (QVariantList{"AB", 1, 2, 9, 4, 5, 6, 1, 7, 8, 10, 11, 12, 13, 0}));
        for (int r : {0, 1, 3, 15})
            QVERIFY(rows[r].isEmpty());

        TVMSSchds schds{};
        // Schedule entry 4 fills row 4 by its position, giving its ten values followed by a 0.
        schds.Items[4] = {12, 25, 3, 6, 30, 22, 0, 80, 2, 1, {}};
        const QList<QVariantList> srows =
            VMSSchdRows(QByteArray(reinterpret_cast<const char *>(&schds), sizeof(schds)));
        QCOMPARE(srows.size(), 10);
        QCOMPARE(srows[4], (QVariantList{12, 25, 3, 6, 30, 22, 0, 80, 2, 1, 0}));
        QVERIFY(srows[0].isEmpty());

        // Direction 1 straight: enable and power-off; direction 16 left: wireless and special.
        TCarTimer timer{};
        // Each state byte holds four flags as bits. 0x05 sets the first and third (enable and
        // power-off), and 0x0A sets the second and fourth (wireless and special).
        timer.strState[0] = 0x05;
        timer.leftState[15] = 0x0A;
        const QList<QVariantList> crows = CarTimerRows(QByteArray(reinterpret_cast<const char *>(&timer), sizeof(timer)));
        // The eight rows are four flags for straight, then four for left turn. Column 0 is the
        // kind, column 1 the flag name, and columns 2 to 17 are directions 1 to 16.
        QCOMPARE(crows.size(), 8);
        const QList<QList<QVariant>> expected = {
            {"STRAIGHT", "isEnable", 1, 0}, {"STRAIGHT", "isWireless", 0, 0}, {"STRAIGHT", "isPowerOff", 1, 0},
            {"STRAIGHT", "isSpecial", 0, 0}, {"LEFT-TURN", "isEnable", 0, 0}, {"LEFT-TURN", "isWireless", 0, 1},
            {"LEFT-TURN", "isPowerOff", 0, 0}, {"LEFT-TURN", "isSpecial", 0, 1}};
        for (int r = 0; r < 8; ++r) {
            // Every row must have exactly CarTimerGridColumns cells, so the row builder and the
            // grid agree on width.
            QCOMPARE(crows[r].size(), CarTimerGridColumns);
            QCOMPARE(crows[r][0], expected[r][0]);
            QCOMPARE(crows[r][1], expected[r][1]);
            QCOMPARE(crows[r][2], expected[r][2]);  // direction 1
            QCOMPARE(crows[r][17], expected[r][3]); // direction 16
            QCOMPARE(crows[r][9], QVariant(0));     // direction 8
        }
    }

    void actuateVarBlock()
    {
        // The 192-byte block holds act_mode at 0, the pedestrian box at 1, eight phases of 16
        // bytes starting at 32, and 32 occupancy check times from 160 to 191.
        TActuateVarView view;
        view.Mode = true;
        view.Phase[0][0] = 5;  // phase 1, first byte (extension time)
        view.Phase[7][7] = 9;  // phase 8, eighth byte
        view.CheckTime[0] = 3; // channel 1
        view.CheckTime[31] = 7; // channel 32
        QByteArray expected(192, 0);
        expected[0] = 1;                  // act_mode
        expected[32] = 5;                 // phase 1 at 32
        expected[32 + 7 * 16 + 7] = 9;    // phase 8 at 144, byte 8
        expected[160] = 3;                // occupancy check times from 160
        expected[191] = 7;
        const QByteArray block = BuildActuateVar(view);
        QCOMPARE(block, expected);
        // Reading back the built block gives an equal view, so building and reading round-trip for
        // this view.
        QVERIFY(ActuateVarView(block) == view);
        // A box is ticked only by the byte 1.
        QByteArray two(192, 0);
        two[0] = 2;
        two[1] = 1;
        QCOMPARE(ActuateVarView(two).Mode, false);
        QCOMPARE(ActuateVarView(two).Ped, true);
        // Frames: 192 bytes down with a 2-byte answer; nothing up with 194 back.
        const TCtrlDataArray down = ActuateVarDownloadFrames(block);
        QCOMPARE(down.size(), 1);
        QCOMPARE(down[0].FReqData, expected);
        QCOMPARE(down[0].FReqDataSize, 192);
        QCOMPARE(down[0].FResHeaderSize, 2);
        QCOMPARE(down[0].FResDataSize, 2);
        QVERIFY(down[0].FEqualCompare);
        const TCtrlDataArray up = ActuateVarUploadFrames();
        QCOMPARE(up.size(), 1);
        QCOMPARE(up[0].FReqDataSize, 0);
        QCOMPARE(up[0].FResHeaderSize, 2);
        QCOMPARE(up[0].FResDataSize, 194);
        QVERIFY(up[0].FEqualCompare);
        // Each response code is one above its request: download uses 220 and 221, upload uses 218
        // and 219.
        QCOMPARE(int(ActuateVarDownloadReq), 220);
        QCOMPARE(int(ActuateVarDownloadRes), 221);
        QCOMPARE(int(ActuateVarUploadReq), 218);
        QCOMPARE(int(ActuateVarUploadRes), 219);
    }

    void splitLabel_data()
    {
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("upper");
        QTest::addColumn<QRect>("lower");
        // The text rect is the left half, width / 2 rounded down; the right part is split at
        // height / 2 rounded down. So 101 x 19 gives text 50 wide, a right part 51 wide, an upper
        // rect 9 high and a lower rect 10 high.
        QTest::newRow("even") << QRect(10, 20, 100, 40) << QRect(10, 20, 50, 40) << QRect(60, 20, 50, 20)
                              << QRect(60, 40, 50, 20);
        QTest::newRow("odd sizes") << QRect(0, 0, 101, 19) << QRect(0, 0, 50, 19) << QRect(50, 0, 51, 9)
                                   << QRect(50, 9, 51, 10);
    }
    void splitLabel()
    {
        QFETCH(QRect, cell);
        QFETCH(QRect, text);
        QFETCH(QRect, upper);
        QFETCH(QRect, lower);
        const TSplitLabelRects r = SplitLabelRects(cell);
        QCOMPARE(r.Text, text);
        QCOMPARE(r.Upper, upper);
        QCOMPARE(r.Lower, lower);
        // The difference mark is a size-by-size square at the cell's right edge, centred
        // vertically: x = 10 + 100 - 10 = 100 and y = 20 + (40 - 10) / 2 = 35.
        QCOMPARE(DifferenceMarkRect(QRect(10, 20, 100, 40), 10), QRect(100, 35, 10, 10));
        // Only the LSU rows of the six outputs are split.
        const QList<int> split{4, 6, 8, 10, 12, 14};
        // Rows 4, 6, 8, 10, 12 and 14 split, and no other of the 23 rows does.
        for (int row = 0; row < 23; ++row)
            QCOMPARE(InOutPedSplitLabelRow(row), split.contains(row));
    }

    void lsuTypeMouse_data()
    {
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("leftDown");
        QTest::addColumn<int>("state");
        // Hot needs only the pointer over the button. Pressed needs the pointer over it and the
        // left button down; a button held elsewhere still gives normal.
        QTest::newRow("away") << false << false << int(lhsNormal);
        QTest::newRow("away, button down elsewhere") << false << true << int(lhsNormal);
        QTest::newRow("over") << true << false << int(lhsHot);
        QTest::newRow("pressed on it") << true << true << int(lhsPressed);
    }
    void lsuTypeMouse()
    {
        QFETCH(bool, over);
        QFETCH(bool, leftDown);
        QFETCH(int, state);
        QCOMPARE(int(LsuHeaderButtonState(over, leftDown)), state);
    }

    void lsuTypeEditorsAndRepaint()
    {
        // Row 0 edits as text and row 1 with the LSU type combo; any later row has no editor.
        QCOMPARE(LsuTypeEditor(0), QStringLiteral("text"));
        QCOMPARE(LsuTypeEditor(1), QStringLiteral("eriImageComboBoxItemLSUType"));
        QCOMPARE(LsuTypeEditor(2), QString());
        QCOMPARE(LsuTypeItems(), (QStringList{"3색", "4색"}));
        struct
        {
            int column;
            bool inCell;
            bool controller, centre;
        } const cases[] = {
            {1, true, false, false},  // caption column
            {2, true, true, true},    // LSU 1, point in the cell
            {17, false, true, false}, // LSU 16, point outside the cell
            {18, true, false, false}, // beyond LSU 16
            {-1, false, false, false},
        };
        // Columns 2 to 17 are LSU 1 to 16. Any of them repaints the controller header, but the
        // centre is repainted only when the point is also inside the cell. Caption column 1,
        // column 18 and -1 repaint nothing.
        for (const auto &c : cases) {
            const TLsuRepaint r = LsuTypeMouseRepaint(c.column, c.inCell);
            QCOMPARE(r.Controller, c.controller);
            QCOMPARE(r.Centre, c.centre);
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, which is enough because no widget is
// created.
QTEST_GUILESS_MAIN(TstTransferWindowRules)
#include "tst_transfer_window_rules.moc"

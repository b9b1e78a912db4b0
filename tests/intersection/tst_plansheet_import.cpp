// The operation plan sheet read back from workbooks into the fixture database:
// cell readings, the tables each choice changes, the refusals that write
// nothing, a second sheet of one intersection, and the round trip from the
// export with the rows the sheet does not carry left alone.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "CheckDb.h"
#include "EditorFixture.h"
#include "ImportSheetCells.h"
#include "PlanSheetFixture.h"
#include "core/db/LookupUnit.h"
#include "core/workbook/XlsxReader.h"
#include "foundation/XlsxWriterLib.h"
#include "intersection/TcdvConfExport.h"
#include "intersection/TcdvConfImport.h"
#include "PlanSheetFileImport.h"

using namespace TcdvConf;
using namespace ImportSheetCells;

namespace {

// Builds an import choice with only the listed table indices set. The `f{}` initialisation leaves
// every other entry false, so `Flags({6})` chooses the intersection row alone and `Flags({8})` the
// splits alone.
TImportFlags Flags(std::initializer_list<int> on)
{
    TImportFlags f{};
    for (int k : on)
        f[k] = true;
    return f;
}

// Rows of a query, the columns of a row joined by ",".
QStringList Rows(const QString &sql)
{
    // Queries run on CheckDb's connection, and each row comes back as one string so whole result
    // sets compare with a single QCOMPARE.
    QSqlQuery q(CheckDb::Connection());
    QStringList rows;
    // A failed query returns the driver's error text as its only row, so the comparison that
    // follows fails and shows the message instead of an empty list.
    if (!q.exec(sql))
        return {q.lastError().text()};
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        // Columns are joined by commas, so SurvivorRows' CONCAT of flow 4, latitude '37.5' and
        // angle '90' reads as "P,8,437.590".
        rows << cols.join(',');
    }
    return rows;
}

// The rows the sheet does not carry (day, cycle and time plans 5 and 10, special
// days above 16, reservations above 6, phases of class 2 of intersection 1, the
// class-3 signal map of intersection 3), tagged by table; a round trip keeps them.
QStringList SurvivorRows()
{
    // Each row starts with a one-letter table tag. Ordering by the tag and then the plan or index
    // column makes the list stable, so the lists before and after a round trip compare equal
    // element by element.
    return Rows(
        "SELECT 'D', SA_DPLAN, SA_STARTHOUR FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN IN (5, 10) UNION ALL "
        "SELECT 'A', SA_APLAN, SA_CYCLELENGTH FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN IN (5, 10) UNION ALL "
        "SELECT 'H', SA_HPLANINDEX, SA_MON FROM SCS_M_SAHPLAN WHERE SA_NO = 1 AND SA_HPLANINDEX > 16 UNION ALL "
        "SELECT 'T', INT_TPLAN, INT_OFFSET FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN IN (5, 10) UNION ALL "
        "SELECT 'F', INT_FPLANINDEX, INT_RSRVMONTH FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1 AND INT_FPLANINDEX > 6 "
        "UNION ALL SELECT 'P', INT_PHASENO, CONCAT(INT_FLOWNUMBER, INT_HEAD_LAT, INT_HEAD_ANGLE) FROM SCS_M_INTPHASE "
        "WHERE INT_LCNO = 1 AND INT_PLANCLSS = 2 UNION ALL "
        "SELECT 'S', INT_PLANCLSS, INT_VEH1 FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 3 AND INT_PLANCLSS = 3 "
        "ORDER BY 1, 2");
}

} // namespace

// The fixture database is opened once in initTestCase and shared by every slot, so rows written by
// one test remain for the next. flagSubsets uses fresh intersection numbers, and roundTrip reloads
// the fixture SQL before it starts.
class TstPlanSheetImport : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb db;
    // Every workbook the tests write goes into this directory, which QTemporaryDir removes when
    // the test object is destroyed.
    QTemporaryDir tmp;

    // Builds an export snapshot of a stored intersection. Group number and name come from the
    // lookup tables, and special days and reservations come from the database. Phases are set by
    // hand: `Phase[1][k]` holds the ring A text of phase k+1 and `Phase[3][k]` its ring B text.
    // roundTrip reads these back as flows 1 and 3 for phase 1, 5 for phase 2 and 17 for phase 3.
    TSheetSnapshot SnapshotOf(int lc, TLcTypeEx type)
    {
        TSheetSnapshot s;
        s.LcNo = lc;
        s.SaNo = GetLcSaNo(lc);
        s.LcName = GetLcName(lc);
        s.SheetName = "교차로신호운영계획입출력";
        s.CreateDate = "작성일자 : 2026년 12월 11일";
        s.Type = type;
        // Phase 1: ① / ③, phase 2: ⑤, phase 3: 17.
        s.Phase[1][0] = "①";
        s.Phase[3][0] = "③";
        s.Phase[1][1] = "⑤";
        s.Phase[1][2] = "17";
        // The stored special days and reservations go onto the sheet, so a round trip writes them
        // back at the sheet's rows, not at their stored indices.
        LoadSpecialDayPlan(DM->Con(), s.SaNo, &s.Special);
        LoadReservePlan(DM->Con(), lc, &s.Reserve);
        return s;
    }

private slots:
    // The fixture SQL must load before any slot runs. The xlsxwriter library must also load,
    // because WriteBook and the export both write through it; `why` carries its reason when
    // loading fails.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(db.Open("plansheet_import"));
        QString error;
        QVERIFY2(db.Run(PlanSheetFixture::Sql(), &error), qPrintable(error));
        QString why;
        QVERIFY2(XlsxWriterApi(&why), qPrintable(why));
    }

    // Cell texts as the sheet's readings take them.
    void cellNumbers_data()
    {
        // CellNumber(text, def, trimmed) takes only a whole number. Times, fractions, letters and
        // empty text give `def`, and `trimmed` decides whether surrounding blanks are dropped
        // first.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole") << "7" << true << 0 << 7;
        QTest::newRow("time text") << "7:30:00" << true << 0 << 0;
        QTest::newRow("letters") << "abc" << true << 0 << 0;
        QTest::newRow("empty") << "" << true << 0 << 0;
        QTest::newRow("fraction") << "7.5" << true << 0 << 0;
        QTest::newRow("blanks trimmed") << " 7 " << true << 0 << 7;
        // Without trimming, a leading blank makes the text no number, so " 7" falls back to the
        // default 0.
        QTest::newRow("blanks untrimmed") << " 7" << false << 0 << 0;
        // Week cells use default 1. readSheet relies on this: its empty C16 and "abc" in D16 read
        // as plan 1 for Tuesday and Wednesday.
        QTest::newRow("week empty") << "" << false << 1 << 1;
        QTest::newRow("week letters") << "abc" << false << 1 << 1;
        QTest::newRow("week number") << "4" << false << 1 << 4;
    }
    void cellNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, trimmed);
        QFETCH(int, def);
        QFETCH(int, expected);
        // QFETCH reads each data row, and the call is checked against that row's expected value.
        QCOMPARE(CellNumber(text, def, trimmed), expected);
    }

    void cellTimes_data()
    {
        // `hourAlone` lets a bare hour such as "7" stand for 7:00; reservations use it and day
        // plans do not. Any three-part time and any non-numeric part give 0:00.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hourAlone");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("h:mm") << "7:30" << false << 7 << 30;
        QTest::newRow("hh:mm") << "23:05" << true << 23 << 5;
        QTest::newRow("three parts") << "7:30:00" << false << 0 << 0;
        QTest::newRow("three parts reservation") << "7:30:00" << true << 0 << 0;
        QTest::newRow("hour alone, day plan") << "7" << false << 0 << 0;
        QTest::newRow("hour alone, reservation") << "7" << true << 7 << 0;
        QTest::newRow("letters") << "ab:cd" << false << 0 << 0;
        // A time the office suite shows with a half-day marker is the day's hour.
        QTest::newRow("afternoon") << "3:00 PM" << false << 15 << 0;
        QTest::newRow("afternoon, lower case") << "3:45 pm" << true << 15 << 45;
        QTest::newRow("noon") << "12:30 PM" << false << 12 << 30;
        QTest::newRow("midnight") << "12:05 AM" << false << 0 << 5;
        QTest::newRow("morning") << "9:10 AM" << false << 9 << 10;
        QTest::newRow("korean afternoon") << "오후 3:00" << false << 15 << 0;
        QTest::newRow("korean morning") << "오전 11:59" << false << 11 << 59;
        QTest::newRow("hour alone, afternoon") << "4 PM" << true << 16 << 0;
        QTest::newRow("hour 13 with a marker") << "13:00 PM" << false << 0 << 0;
    }
    void cellTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, hourAlone);
        // Starting from -1 makes the checks fail if CellTime leaves a refused time untouched. The
        // 0:00 rows therefore prove it writes zeros.
        int h = -1, m = -1;
        CellTime(text, hourAlone, &h, &m);
        QTEST(h, "hour");
        QTEST(m, "minute");
    }

    // One sheet read through the workbook reader: every area at its cells.
    void readSheet()
    {
        // Sheet builds the base cell map for intersection 7, group 3, and the edits below override
        // single cells. The padded name must come back trimmed, as "가나 교차로".
        TCells c = Sheet(7, 3, "  가나 교차로 ");
        // The attribute cells here hold texts other than the exported CI, TOD, 2 and 4색. The
        // checks below show the codes they are read as.
        c["AY38"] = " ramp ";
        c["AY40"] = "man";
        c["AY42"] = "0";
        c["AY46"] = "3색";
        c["C52"] = "";    // cycle row 4 of plan 1 empty: AB38 instead
        c["AB38"] = "160";
        c["AB42"] = "170"; // cycle row 5
        c["AB67"] = "99";  // cycle row 6 of plan 2 (48 + 19)
        // A three-part time in a day plan reads as 0:00, while the pattern 16 in U21 still gives
        // that entry cycle row 6.
        c["O21"] = "7:30:00"; // plan 2 entry 2: no time
        c["U21"] = "16";
        c["AS35"] = "17"; // plan 4 entry 16: pattern outside the scheme
        c["C16"] = "";    // Tuesday empty
        c["D16"] = "abc";
        c["X38"] = "7";   // time plan 1 row 1: ring A split 8 (column 8 + 16)
        c["AF38"] = "33"; // time plan 1 row 9 (sheet row 20 + 18): offset at column 25 + 7
        c["AI38"] = "21"; // its A1 (25 + 10)
        c["AI39"] = "22"; // its B1
        c["AA16"] = "6";  // reservation 4: month
        c["AG16"] = "7";  // start hour alone
        c["AK16"] = "4";  // function 4
        c["AO16"] = "9";  // time-difference plan
        // Lamp codes are read as hexadecimal. "30" is 0x30 = 48, and E380's "40" is 64, while
        // BC443's split "15" stays 15. A code with letters such as "0C" gives 0.
        c["E113"] = "0C"; // hexadecimal letters: no code
        c["H113"] = "30"; // pedestrian lamp 1: 48
        // Only an exact "Y" marks the end of a step. The lower-case "y" here and the leading blank
        // in BE114 both read as 0 at index 18 below.
        c["BE113"] = "y";
        c["BE114"] = " Y";
        c["E380"] = "40"; // class 5 ring A step 1 (67 * 5 + 45)
        c["BC443"] = "15"; // class 5 ring B step 32 (67 * 5 + 76 + 32): maximum
        const QString path = tmp.filePath("read.xlsx");
        QVERIFY(WriteBook(path, {c}));
        TXlsxReader book;
        QVERIFY(book.Open(path));
        // A selection of eleven entries, all 1, chooses every table, so every area of the sheet is
        // read.
        const TImportSheet s = ReadImportSheet(book, 0, ImportFlagsFromSelection(QList<quint8>(11, 1)));
        QCOMPARE(s.LcNo, 7);
        QCOMPARE(s.SaNo, 3);
        QCOMPARE(s.Name, "가나 교차로");
        QCOMPARE(s.ImporFlag, 3);
        QCOMPARE(s.CtrlMode, 2);
        QCOMPARE(s.MainPhase, 1);
        QCOMPARE(s.LcType, 2);
        QCOMPARE(s.LampType, 0);
        QCOMPARE(s.Cycle[0][0], 120);
        QCOMPARE(s.Cycle[0][1], 140);
        QCOMPARE(s.Cycle[0][3], 160);
        QCOMPARE(s.Cycle[0][4], 170);
        QCOMPARE(s.Cycle[1][5], 99);
        QCOMPARE(s.Day[0][0].Hour, 7);
        QCOMPARE(s.Day[0][0].Min, 30);
        QCOMPARE(s.Day[0][0].Pattern, 2);
        QCOMPARE(s.Day[0][0].Cycle, 2);
        QCOMPARE(s.Day[1][1].Hour, 0);
        QCOMPARE(s.Day[1][1].Min, 0);
        QCOMPARE(s.Day[1][1].Cycle, 6);
        QCOMPARE(s.Day[3][15].Pattern, 17);
        QCOMPARE(s.Day[3][15].Cycle, 0);
        // Tuesday and Wednesday fall back to plan 1 because their cells are empty or hold letters.
        // The other days keep the fixture's plan 3.
        const quint8 week[7] = {3, 3, 1, 1, 3, 3, 3};
        for (int d = 0; d < 7; ++d)
            QCOMPARE(s.Week[d], week[d]);
        QCOMPARE(s.Special[0][0], 5);
        QCOMPARE(s.Special[0][2], 2);
        QCOMPARE(s.Phase[0][0], 1);
        QCOMPARE(s.Phase[0][1], 5);
        QCOMPARE(s.Phase[1][0], 2);
        // Each time-plan row holds its offset at index 0, ring A splits from index 1 and ring B
        // from index 9. X38's split 8 of ring A therefore lands at index 8.
        QCOMPARE(s.Tod[0][0][0], 10);
        QCOMPARE(s.Tod[0][0][1], 40);
        QCOMPARE(s.Tod[0][0][9], 45);
        QCOMPARE(s.Tod[0][0][8], 7);
        QCOMPARE(s.Tod[0][8][0], 33);
        QCOMPARE(s.Tod[0][8][1], 21);
        QCOMPARE(s.Tod[0][8][9], 22);
        // The reservation row layout is: month, day, weekday, start hour, start minute, end hour,
        // end minute, function, and the time-difference plan last.
        const quint8 res1[9] = {5, 1, 8, 8, 0, 9, 30, 4, 7};
        for (int k = 0; k < 9; ++k)
            QCOMPARE(s.Reserve[0][k], res1[k]);
        // Reservation 4 shows the bare start hour "7" read as 7:00 and the time-difference plan 9
        // kept, because its function is 4.
        QCOMPARE(s.Reserve[3][0], 6);
        QCOMPARE(s.Reserve[3][3], 7);
        QCOMPARE(s.Reserve[3][4], 0);
        QCOMPARE(s.Reserve[3][8], 9);
        // Signal maps are indexed by class, ring, step and field. Index 4 is class 5, and ring B
        // step 32 is `[1][31]`; field 17 holds BC443's maximum.
        QCOMPARE(s.SigMap[0][0][0][0], 16);
        QCOMPARE(s.SigMap[0][0][0][16], 20);
        QCOMPARE(s.SigMap[0][0][0][18], 1);
        QCOMPARE(s.SigMap[0][0][1][0], 0);
        QCOMPARE(s.SigMap[0][0][1][1], 48);
        QCOMPARE(s.SigMap[0][0][1][18], 0);
        QCOMPARE(s.SigMap[0][0][2][18], 0);
        QCOMPARE(s.SigMap[4][0][0][0], 64);
        QCOMPARE(s.SigMap[4][1][31][17], 15);

        // A 2004 sheet: no time-difference plan in reservations, classes 1-2 only.
        c["AY44"] = "2004";
        QVERIFY(WriteBook(path, {c}));
        QVERIFY(book.Open(path));
        const TImportSheet t = ReadImportSheet(book, 0, ImportFlagsFromSelection(QList<quint8>(11, 1)));
        QCOMPARE(t.LcType, 1);
        QCOMPARE(t.Reserve[0][8], 0);
        QCOMPARE(t.Reserve[3][8], 0);
        QCOMPARE(t.SigMap[4][0][0][0], 0);
        QCOMPARE(t.SigMap[0][0][0][0], 16);
        // Tables not chosen are not read.
        const TImportSheet u = ReadImportSheet(book, 0, Flags({6}));
        QCOMPARE(u.Cycle[0][0], 0);
        QCOMPARE(u.Week[0], 0);
        QCOMPARE(u.SigMap[0][0][0][0], 0);
        QCOMPARE(u.LcNo, 7);
    }

    // A start time typed in the office suite as "3:00 PM" is 15:00; an intersection
    // name longer than the column's 100 characters is the sheet's bad cell AW3 when
    // the intersection row is written, whatever mode the server runs in.
    void afternoonTimesAndLongNames()
    {
        // The name is exactly 100 characters of U+AC00, the most the column takes, so it must not
        // be refused. Only the 101-character name below is refused.
        TCells c = Sheet(7, 3, QString(100, QChar(0xAC00)));
        c["C20"] = "3:00 PM";  // plan 1, entry 1
        c["O20"] = "12:10 AM"; // plan 2, entry 1
        c["AG15"] = "오후 4:30"; // reservation 3, start
        const QString path = tmp.filePath("afternoon.xlsx");
        QVERIFY(WriteBook(path, {c}));
        TXlsxReader book;
        QVERIFY(book.Open(path));
        const TImportSheet s = ReadImportSheet(book, 0, ImportFlagsFromSelection(QList<quint8>(11, 1)));
        QVERIFY(!s.BadCell.Bad());
        QCOMPARE(s.Day[0][0].Hour, 15);
        QCOMPARE(s.Day[0][0].Min, 0);
        // "12:10 AM" is ten minutes past midnight.
        QCOMPARE(s.Day[1][0].Hour, 0);
        QCOMPARE(s.Day[1][0].Min, 10);
        // The Korean afternoon prefix gives reservation 3 a start of 16:30.
        QCOMPARE(s.Reserve[2][3], 16);
        QCOMPARE(s.Reserve[2][4], 30);

        c["AW3"] = QString(101, QChar(0xAC00));
        QVERIFY(WriteBook(path, {c}));
        QVERIFY(book.Open(path));
        const TImportSheet t = ReadImportSheet(book, 0, ImportFlagsFromSelection(QList<quint8>(11, 1)));
        QVERIFY(t.BadCell.Bad());
        QCOMPARE(t.BadCell.Row, 3);
        // Column 49 is AW: 26 for A–Z plus 23 for W. Chars reports the allowed length, not the
        // text's length.
        QCOMPARE(t.BadCell.Col, 49);
        QCOMPARE(t.BadCell.Chars, 100);
        // A result is built by hand so the message text can be checked. It is made from the sheet
        // name, the cell reference AW3 and the 100-character limit.
        TImportResult r;
        r.Error = TImportError::Cell;
        r.SheetName = QStringLiteral("Sheet1");
        r.BadCell = t.BadCell;
        QCOMPARE(ImportCellText(r), QStringLiteral("시트 \"Sheet1\"의 AW3 셀: 교차로명은 100자까지 입력할 수 있습니다."));
        // Not written without the intersection table: not refused.
        QVERIFY(!ReadImportSheet(book, 0, Flags({8})).BadCell.Bad());
        // A time past 12 with a marker is refused at its cell.
        c["AW3"] = QStringLiteral("짧은 이름");
        c["C20"] = "13:00 PM";
        QVERIFY(WriteBook(path, {c}));
        QVERIFY(book.Open(path));
        // The short name removes the name refusal, so the bad cell found must be the C20 time: row
        // 20, column 3.
        const TImportSheet u = ReadImportSheet(book, 0, ImportFlagsFromSelection(QList<quint8>(11, 1)));
        QCOMPARE(u.BadCell.Row, 20);
        QCOMPARE(u.BadCell.Col, 3);
    }

    // Each choice changes its own table and no other.
    void flagSubsets_data()
    {
        // Each row imports into its own group number, 151 to 162, so the group rows one row
        // creates cannot collide with another's. The "all" row expects every table in kTables to
        // change.
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<int>("sa");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("group row") << QList<int>{1} << 151 << QStringList{"SCS_M_SAOPERATE"};
        QTest::newRow("cycle plans") << QList<int>{2} << 152 << QStringList{"SCS_M_SAAPLAN"};
        QTest::newRow("day plans") << QList<int>{3} << 153 << QStringList{"SCS_M_SADPLAN"};
        QTest::newRow("week plan") << QList<int>{4} << 154 << QStringList{"SCS_M_SAWPLAN"};
        QTest::newRow("special days") << QList<int>{5} << 155 << QStringList{"SCS_M_SAHPLAN"};
        QTest::newRow("intersection row") << QList<int>{6} << 156 << QStringList{"SCS_M_INTLC"};
        QTest::newRow("phases") << QList<int>{7} << 157 << QStringList{"SCS_M_INTPHASE"};
        QTest::newRow("splits") << QList<int>{8} << 158 << QStringList{"SCS_M_INTTPLAN"};
        QTest::newRow("reservations") << QList<int>{9} << 159 << QStringList{"SCS_M_INTFPLAN"};
        QTest::newRow("signal maps") << QList<int>{10} << 160 << QStringList{"SCS_M_INTSIGMAP"};
        QTest::newRow("intersection tables, group 0")
            << QList<int>{6, 7, 8, 9, 10} << 0
            << QStringList{"SCS_M_INTLC", "SCS_M_INTPHASE", "SCS_M_INTTPLAN", "SCS_M_INTFPLAN", "SCS_M_INTSIGMAP"};
        QTest::newRow("all") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 162 << kTables;
    }
    void flagSubsets()
    {
        QFETCH(QList<int>, flags);
        QFETCH(int, sa);
        QFETCH(QStringList, changed);
        // The static counter survives across data rows, so each row imports a new intersection,
        // 901, 902 and so on, into a file of its own.
        static int lc = 900;
        ++lc;
        const QString path = tmp.filePath(QStringLiteral("subset%1.xlsx").arg(lc));
        QVERIFY(WriteBook(path, {Sheet(lc, sa, QStringLiteral("새 교차로 %1").arg(lc))}));
        TImportFlags f{};
        for (int k : flags)
            f[k] = true;
        // The count check makes sure every table in kTables has a checksum before anything is
        // compared.
        const auto before = Checksums();
        QCOMPARE(before.size(), kTables.size());
        // No name question is supplied, because each intersection number is new to the database.
        const TImportResult r = ImportWorkbookFile(DM->Con(), path, f, {});
        QVERIFY2(r.Ok(), qPrintable(ImportErrorKey(r.Error) + " " + r.Detail));
        QCOMPARE(r.Sheets, 1);
        QCOMPARE(r.LastLcNo, lc);
        const auto after = Checksums();
        QStringList differ;
        // Differences are collected in kTables order, so the expected lists must name tables in
        // that same order.
        for (const QString &t : kTables)
            if (before[t] != after[t])
                differ << t;
        QCOMPARE(differ, changed);
        // A newly written intersection row takes the sheet's name and group, import flag 1, type
        // 2, lamp type 1, registration flag 1, main intersection 0 and an empty node id.
        if (f[6])
            QCOMPARE(Rows(QStringLiteral("SELECT INT_NAME, INT_IMPORFLAG, INT_LCTYPE, INT_LAMPTYPE, INT_SANO, "
                                         "INT_REGFLAG, MAIN_LCNO, NODE_ID FROM SCS_M_INTLC "
                                         "WHERE INT_LCNO = %1").arg(lc)),
                     QStringList{QStringLiteral("새 교차로 %1,1,2,1,%2,1,0,").arg(lc).arg(sa)});
        // Group 0 is skipped: the "group 0" row imports intersection tables without a group.
        if (f[6] && sa != 0) // the first member of a new group
            QCOMPARE(Rows(QStringLiteral("SELECT INT_SAINDEX FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(lc)),
                     QStringList{"1"});
        // A new group row gets the name "Group" plus its number, with the default values listed.
        if (f[1])
            QCOMPARE(Rows(QStringLiteral("SELECT SA_NAME, SA_DEFAULTCNTLMODE, SA_MINOPERATECYCLE, SA_PHASEFACTOR, "
                                         "SA_OFFSETADJSTFACTOR, SA_MINCYCLELEVEL, SA_MAXCYCLELEVEL, SA_REGFLAG "
                                         "FROM SCS_M_SAOPERATE WHERE SA_NO = %1").arg(sa)),
                     QStringList{QStringLiteral("Group %1,1,7,3,3,1,6,1").arg(sa)});
        // 320 rows is 5 classes × 2 rings × 32 steps, the same count roundTrip finds for a 2010
        // sheet.
        if (f[10])
            QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = %1").arg(lc)),
                     QStringList{"320"});
        if (f[7])
            QCOMPARE(Rows(QStringLiteral("SELECT INT_PHASENO, INT_RING, INT_FLOWNUMBER, INT_MAINPHASE, INT_YELLOW "
                                         "FROM SCS_M_INTPHASE WHERE INT_LCNO = %1 ORDER BY 1, 2").arg(lc)),
                     (QStringList{"1,1,1,0,0", "1,2,5,0,0", "2,1,2,1,0"}));
    }

    // Refusals: nothing is written, the error names its reason.
    void refusals_data()
    {
        QTest::addColumn<QList<TCells>>("sheets");
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("sheet");
        // Intersection numbers 0 and 1025 are refused, as is group 201. Group 0 passes with
        // intersection tables alone (see flagSubsets) but is refused once a group table such as
        // day plans is chosen.
        const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // Intersection 1 is stored as "신사역사거리"; 990 and 991 are not stored.
        const TCells good = Sheet(1, 1, "신사역사거리"), renamed = Sheet(1, 1, "신사역사거리 새이름");
        TCells lc0 = Sheet(0, 1, "영"), lc1025 = Sheet(1025, 1, "큰 번호"), sa201 = Sheet(990, 201, "큰 그룹"),
               noName = Sheet(3, 1, ""), sa0 = Sheet(991, 0, "그룹 없음");
        QTest::newRow("intersection 0") << QList<TCells>{lc0} << all << int(TImportError::LcNo) << 1;
        QTest::newRow("intersection 1025") << QList<TCells>{lc1025} << all << int(TImportError::LcNo) << 1;
        QTest::newRow("group 201") << QList<TCells>{sa201} << all << int(TImportError::SaNo) << 1;
        QTest::newRow("group 0 with group tables") << QList<TCells>{sa0} << QList<int>{3, 8}
                                                   << int(TImportError::SaNo) << 1;
        QTest::newRow("empty name with flag 6") << QList<TCells>{noName} << QList<int>{6}
                                                << int(TImportError::LcName) << 1;
        // An empty name is refused even when the intersection row is not chosen, unlike the
        // over-long name in afternoonTimesAndLongNames.
        QTest::newRow("empty name, no flag 6") << QList<TCells>{noName} << QList<int>{8}
                                               << int(TImportError::LcName) << 1;
        // The first sheet is valid, yet the unchanged checksums show it is not written either, and
        // the error names sheet 2.
        QTest::newRow("failure on sheet 2") << QList<TCells>{good, sa201} << all << int(TImportError::SaNo) << 2;
        // Only a stored intersection whose sheet name differs triggers the name question.
        // Answering no refuses the whole import.
        QTest::newRow("No to the name question") << QList<TCells>{renamed} << all << int(TImportError::Declined) << 1;
    }
    void refusals()
    {
        QFETCH(QList<TCells>, sheets);
        QFETCH(QList<int>, flags);
        TImportFlags f{};
        for (int k : flags)
            f[k] = true;
        // The data tag goes into the file name, so each row writes its own workbook.
        const QString path = tmp.filePath(QStringLiteral("refused%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(WriteBook(path, sheets));
        const auto before = Checksums();
        QStringList asked;
        // The callback records each question as sheet, stored name and sheet name, and always
        // answers no.
        const TImportResult r = ImportWorkbookFile(DM->Con(), path, f, [&asked](int sheet, const QString &stored,
                                                                                  const QString &name) {
            asked << QStringLiteral("%1 %2 %3").arg(sheet).arg(stored, name);
            return false;
        });
        QTEST(int(r.Error), "error");
        QTEST(r.Sheet, "sheet");
        QCOMPARE(Checksums(), before);
        // Rows other than the declined one must fail before any question is asked.
        if (r.Error == TImportError::Declined)
            QCOMPARE(asked, QStringList{"1 신사역사거리 신사역사거리 새이름"});
        else
            QVERIFY(asked.isEmpty());
    }

    // A file that is no workbook, and one missing: the workbook error, nothing written.
    void brokenFiles()
    {
        // The file starts with a zip signature but holds no workbook. Both it and a missing path
        // must give the workbook error with a non-empty detail.
        const QString zip = tmp.filePath("broken.xlsx");
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 this is not a workbook");
        f.close();
        const auto before = Checksums();
        for (const QString &path : {zip, tmp.filePath("missing.xlsx")}) {
            const TImportResult r = ImportWorkbookFile(DM->Con(), path, ImportFlagsFromSelection(QList<quint8>(11, 1)), {});
            QCOMPARE(r.Error, TImportError::Workbook);
            QVERIFY(!r.Detail.isEmpty());
        }
        QCOMPARE(Checksums(), before);
    }

    // Two sheets of one intersection: the second's rows stay.
    void secondSheetWins()
    {
        // The second sheet repeats the intersection with a new offset, flow and name. After the
        // import, all three must show its values.
        TCells first = Sheet(950, 150, "같은 교차로"), second = first;
        second["G38"] = "77";
        second["S5"] = "9";
        second["AW3"] = "같은 교차로 둘";
        const QString path = tmp.filePath("twice.xlsx");
        QVERIFY(WriteBook(path, {first, second}));
        int questions = 0;
        const TImportResult r = ImportWorkbookFile(DM->Con(), path, ImportFlagsFromSelection(QList<quint8>(11, 1)),
                                                   [&questions](int, const QString &, const QString &) {
                                                       ++questions;
                                                       return true;
                                                   });
        QVERIFY(r.Ok());
        QCOMPARE(r.Sheets, 2);
        QCOMPARE(questions, 0); // intersection 950 was not stored before the run
        // Offset 77 appears in both plan 1 and plan 6, because the import writes plans 1-4 again
        // as 6-9.
        QCOMPARE(Rows("SELECT INT_OFFSET FROM SCS_M_INTTPLAN WHERE INT_LCNO = 950 AND INT_TPLANINDEX = 1 "
                      "AND INT_TPLAN IN (1, 6)"),
                 (QStringList{"77", "77"}));
        QCOMPARE(Rows("SELECT INT_FLOWNUMBER FROM SCS_M_INTPHASE WHERE INT_LCNO = 950 AND INT_PHASENO = 1 "
                      "AND INT_RING = 1"),
                 QStringList{"9"});
        QCOMPARE(Rows("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 950"), QStringList{"같은 교차로 둘"});
        // 128 rows is 8 plans (1-4 and 6-9) × 16 rows. The second sheet replaces the first's rows
        // instead of adding to them.
        QCOMPARE(Rows("SELECT COUNT(*) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 950"), QStringList{"128"});
    }

    // Export then import with every table: plans 1-4 as they were, copies at
    // 6-9, the sheet's fixed values, and the rows the sheet does not carry kept.
    void roundTrip()
    {
        // The fixture is reloaded, then rows the sheet cannot carry are added: plans 5 and 10, a
        // dated special day 17, reservation 7 and a class-2 phase 8. The deletes run first so the
        // inserts do not clash with rows the fixture may already hold.
        QString error;
        QVERIFY2(db.Run(PlanSheetFixture::Sql() + R"SQL(
DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 1 AND SA_HPLANINDEX = 17;
INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES
 (1, 5, 1, 4, 0, 1, 0, 1, 1), (1, 10, 1, 4, 0, 1, 0, 1, 1);
INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH) VALUES (1, 5, 1, 111), (1, 10, 1, 112);
INSERT INTO SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES (1, 17, 8, 15, 3);
INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_OFFSET) VALUES (1, 5, 1, 5), (1, 10, 1, 10);
DELETE FROM SCS_M_INTFPLAN WHERE INT_LCNO = 1 AND INT_FPLANINDEX = 7;
INSERT INTO SCS_M_INTFPLAN (INT_LCNO, INT_FPLANINDEX, INT_RSRVMONTH, INT_RSRVDAY, INT_RSRVWKD, INT_CNTLSTARTHOUR, INT_CNTLSTARTMIN, INT_CNTLENDHOUR, INT_CNTLENDMIN, INT_CNTLTYPE, INT_CNTLSPCNO) VALUES
 (1, 7, 3, 1, 1, 6, 0, 7, 0, 1, 0);
DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 2 AND INT_PHASENO = 8;
INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER, INT_HEAD_LAT, INT_HEAD_ANGLE) VALUES
 (1, 2, 8, 1, 4, '37.5', '90');
)SQL",
                        &error),
                 qPrintable(error));
        // Survivors are captured before the export, so the final check sees any change the round
        // trip makes to them.
        const QStringList survivorsBefore = SurvivorRows();
        QVERIFY(survivorsBefore.contains("S,3,1"));
        QVERIFY(survivorsBefore.contains("P,8,437.590"));

        const QString tmplDir = QCoreApplication::applicationDirPath() + "/template/";
        const QString out1 = tmp.filePath("rt1.xlsx"), out3 = tmp.filePath("rt3.xlsx");
        // Intersection 1 goes out on a 2010 four-lamp sheet and intersection 3 on a 2004 sheet, so
        // the import covers both sheet types.
        QCOMPARE(ExportToWorkbook(DM->Con(), SnapshotOf(1, lct2010_4L), tmplDir + "tcdv_conf_template_2010_ko.xlsx",
                                  out1),
                 TExportResult::Ok);
        QCOMPARE(ExportToWorkbook(DM->Con(), SnapshotOf(3, lct2004), tmplDir + "tcdv_conf_template_2004_ko.xlsx",
                                  out3),
                 TExportResult::Ok);
        // The intersection columns are taken before the import; at the end they must be the same,
        // since the sheet's attributes came from these rows.
        const QStringList lc1Before = Rows("SELECT INT_NAME, INT_IMPORFLAG, INT_LCTYPE, INT_LAMPTYPE, INT_SANO "
                                           "FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 3) ORDER BY INT_LCNO");
        for (const QString &out : {out1, out3}) {
            // The snapshots take their names from the stored rows, so the import runs with no name
            // callback.
            const TImportResult r = ImportWorkbookFile(DM->Con(), out, ImportFlagsFromSelection(QList<quint8>(11, 1)), {});
            QVERIFY2(r.Ok(), qPrintable(ImportErrorKey(r.Error) + " " + r.Detail));
        }

        // Day plans 1-4 (hour, minute, cycle row of the pattern, offset = split, TOD).
        const QStringList day{"1,1,0,0,1,1,1,0", "1,2,7,30,2,2,2,0", "1,3,22,0,1,1,1,0",
                              "2,1,6,5,1,1,1,0", "2,2,18,0,2,3,3,0", "3,1,0,0,1,1,1,0"};
        // Subtracting the first argument maps plans 6-9 onto 1-4, so one expected list checks both
        // the plans and their copies.
        const QString daySql = "SELECT SA_DPLAN - %1, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, "
                               "SA_SPLIT, SA_TODAUTO FROM SCS_M_SADPLAN WHERE SA_NO = 1 AND SA_DPLAN BETWEEN %2 "
                               "ORDER BY 1, 2";
        QCOMPARE(Rows(daySql.arg(0).arg("1 AND 4")), day);
        QCOMPARE(Rows(daySql.arg(5).arg("6 AND 9")), day);
        // Cycle lengths: every plan 1-4 with its six rows, again as 6-9.
        QCOMPARE(Rows("SELECT SA_APLAN, GROUP_CONCAT(SA_CYCLELENGTH ORDER BY SA_APLANINDEX), MIN(SA_IORATIO), "
                      "MIN(SA_ACTIVE) FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN IN (1, 2, 3, 4, 6, 7, 8, 9) "
                      "GROUP BY SA_APLAN ORDER BY 1"),
                 (QStringList{"1,120,140,0,0,0,0,0,1", "2,100,0,0,0,0,0,0,1", "3,90,0,0,0,0,0,0,1",
                              "4,0,0,0,0,0,0,0,1", "6,120,140,0,0,0,0,0,1", "7,100,0,0,0,0,0,0,1",
                              "8,90,0,0,0,0,0,0,1", "9,0,0,0,0,0,0,0,1"}));
        QCOMPARE(Rows("SELECT SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN WHERE SA_NO = 1 ORDER BY 1"),
                 (QStringList{"1,2", "2,1", "3,1", "4,1", "5,1", "6,1", "7,3"}));
        // Special days as the window's grid lists them (dated days in index order,
        // here 1, 2 and 17) at the sheet's rows 1, 2, 3; index 3 without a date is gone.
        QCOMPARE(Rows("SELECT SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN FROM SCS_M_SAHPLAN WHERE SA_NO = 1 "
                      "AND SA_HPLANINDEX <= 16 ORDER BY 1"),
                 (QStringList{"1,5,1,2", "2,12,25,3", "3,8,15,3"}));
        // Time plans of intersection 1: every row 1-16 of plans 1-4 and 6-9; the
        // row without its cycle row is not on the sheet and comes back empty.
        QCOMPARE(Rows("SELECT COUNT(*) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN IN (1, 2, 3, 4, 6, 7, 8, 9)"),
                 QStringList{"128"});
        // Rows 1 and 2 carry the sheet's offsets and splits. Row 5 has no cycle row on the sheet,
        // so it comes back as zeros.
        const QString todSql = "SELECT INT_TPLANINDEX, INT_OFFSET, INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, "
                               "INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4 FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 "
                               "AND INT_TPLAN = %1 AND INT_TPLANINDEX IN (1, 2, 5) ORDER BY 1";
        const QStringList tod{"1,0,30,30,30,30,40,20,30,30", "2,15,40,35,35,30,40,35,35,30", "5,0,0,0,0,0,0,0,0,0"};
        QCOMPARE(Rows(todSql.arg(1)), tod);
        QCOMPARE(Rows(todSql.arg(6)), tod);
        // Phases of class 1 from the sheet; main phase 2 as stored before; fixed values 0.
        QCOMPARE(Rows("SELECT INT_PHASENO, INT_RING, INT_FLOWNUMBER, INT_MAINPHASE, INT_MINSPLIT, INT_MAXSPLIT, "
                      "INT_YELLOW FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1 ORDER BY 1, 2"),
                 (QStringList{"1,1,1,0,0,0,0", "1,2,3,0,0,0,0", "2,1,5,1,0,0,0", "3,1,17,0,0,0,0"}));
        // Reservations 1-6 as the window's table lists them (1, 2 and 7 at the
        // sheet's rows 1-3); the time-difference plan only with function 4 on a 2010 sheet.
        QCOMPARE(Rows("SELECT INT_FPLANINDEX, INT_RSRVMONTH, INT_RSRVDAY, INT_RSRVWKD, INT_CNTLSTARTHOUR, "
                      "INT_CNTLSTARTMIN, INT_CNTLENDHOUR, INT_CNTLENDMIN, INT_CNTLTYPE, INT_CNTLSPCNO "
                      "FROM SCS_M_INTFPLAN WHERE INT_LCNO IN (1, 3) AND INT_FPLANINDEX <= 6 ORDER BY INT_LCNO, 1"),
                 (QStringList{"1,5,1,8,8,0,9,30,4,2", "2,0,0,1,23,5,5,0,2,0", "3,3,1,1,6,0,7,0,1,0",
                              "4,0,0,0,0,0,0,0,0,0", "5,0,0,0,0,0,0,0,0,0", "6,0,0,0,0,0,0,0,0,0",
                              "1,0,0,9,7,0,10,0,4,0", "2,0,0,0,0,0,0,0,0,0", "3,0,0,0,0,0,0,0,0,0",
                              "4,0,0,0,0,0,0,0,0,0", "5,0,0,0,0,0,0,0,0,0", "6,0,0,0,0,0,0,0,0,0"}));
        // Signal maps: 320 rows for the 2010 sheet, 128 for the 2004 one (plus its class 3 row).
        QCOMPARE(Rows("SELECT INT_LCNO, COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO IN (1, 3) GROUP BY INT_LCNO"),
                 (QStringList{"1,320", "3,129"}));
        // Only rows with a non-zero value are listed, so the expected rows are the full set of
        // non-zero rows for intersection 1.
        QCOMPARE(Rows("SELECT INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, "
                      "INT_MINSPLIT, INT_MAXSPLIT, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 AND "
                      "(INT_VEH1 + INT_PED1 + INT_VEH2 + INT_PED2 + INT_MINSPLIT + INT_MAXSPLIT + INT_EOP) > 0 "
                      "ORDER BY 1, 2, 3"),
                 (QStringList{"1,1,1,1,16,2,48,20,0,0", "1,1,2,0,5,0,0,0,0,1", "1,2,1,64,0,0,0,0,30,1",
                              "5,1,32,3,0,0,0,0,0,0"}));
        // The intersection and group rows as they were.
        QCOMPARE(Rows("SELECT INT_NAME, INT_IMPORFLAG, INT_LCTYPE, INT_LAMPTYPE, INT_SANO "
                      "FROM SCS_M_INTLC WHERE INT_LCNO IN (1, 3) ORDER BY INT_LCNO"),
                 lc1Before);
        // What the sheet does not carry is untouched.
        QCOMPARE(SurvivorRows(), survivorsBefore);
    }
};

// QTEST_MAIN builds the application object that applicationDirPath needs for the template paths,
// then runs every private slot in order.
QTEST_MAIN(TstPlanSheetImport)
#include "tst_plansheet_import.moc"

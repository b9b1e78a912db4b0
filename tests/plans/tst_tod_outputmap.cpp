// Output map and lamp-unit types of the TOD plan editor on the demo city: the
// labelled rows, loading with directions that have no place skipped, the
// LSU-number minimum and the other cell ranges an edit is held to, the save
// that replaces every row and its rollback, and the controllers that have the page.
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridBounds.h"
#include "core/texts/siLang.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodOutputMapUnit.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using namespace TodOutputMap;

namespace {

// Each test in this class works on its own database, opened under this name in initTestCase.
const char *const kDb = "tst_tod_outputmap";
// Intersection 1 has its output and lamp rows deleted by init, so each test starts with none
// stored for it.
constexpr int kLc = 1;   // a four-lamp 2010 controller

// Sum of every stored value of the intersection's output map and lamp types.
QStringList Totals(int lc)
{
    // Returns one string of four numbers: output rows, the sum of their values, lamp rows, and the
    // sum of four lamp columns. A row with a NULL in any summed column adds NULL, which SUM skips,
    // so such a row counts in the row total but not in the sum.
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', (SELECT COUNT(*) FROM SCS_M_INTOUTPED WHERE INT_LCNO = %1), "
                                 "(SELECT SUM(INT_VEHYN + INT_PEDBIKEYN + INT_PEDYN + INT_INSTALLYN + INT_GOLSU + INT_GOSORT + "
                                 "INT_LEFTYN + INT_LEFTSORT + INT_PEDLSU + INT_PEDSORT + INT_BIKELSU + INT_BIKESORT + "
                                 "INT_RIGHTLSU + INT_RIGHTSORT + INT_BUSLSU + INT_BUSSORT + INT_GENRING + INT_GENPHASE + "
                                 "INT_SPCRING + INT_SPCPHASE + INT_PEDSOLID + INT_PEDFLASH + INT_PEDEXT) FROM SCS_M_INTOUTPED "
                                 "WHERE INT_LCNO = %1), (SELECT COUNT(*) FROM SCS_M_INTLSU WHERE INT_LCNO = %1), "
                                 "(SELECT SUM(INT_LSU01LAMP + INT_LSU02LAMP + INT_LSU05LAMP + INT_LSU16LAMP) FROM SCS_M_INTLSU "
                                 "WHERE INT_LCNO = %1))").arg(lc));
}

} // namespace

// Calls the output-map functions directly on bare grid models and the demo database. Tables are
// restored before every test, so a test may insert rows, add a trigger or save without affecting
// the next one.
class TestTodOutputMap : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        // Takes one copy of both tables before any test changes them; init and demoRows restore
        // from these copies.
        QVERIFY(FDb.Run("CREATE TABLE O_SNAP AS SELECT * FROM SCS_M_INTOUTPED; CREATE TABLE L_SNAP AS SELECT * FROM SCS_M_INTLSU;"));
    }
    void init()
    {
        // The trigger is dropped first because it fires before inserts into SCS_M_INTLSU and would
        // make the restore's insert fail.
        QVERIFY(FDb.Run("DROP TRIGGER IF EXISTS LSU_FAIL;"
                        "DELETE FROM SCS_M_INTOUTPED; INSERT INTO SCS_M_INTOUTPED SELECT * FROM O_SNAP;"
                        "DELETE FROM SCS_M_INTLSU; INSERT INTO SCS_M_INTLSU SELECT * FROM L_SNAP;"
                        "DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1; DELETE FROM SCS_M_INTLSU WHERE INT_LCNO = 1;"));
    }

    // Every non-virtual 2010 demo intersection has ten directions and one lamp row;
    // no 2004 or virtual one has any.
    void demoRows()
    {
        // Restores both tables but keeps intersection 1's rows, so every demo controller is
        // counted.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_INTOUTPED; INSERT INTO SCS_M_INTOUTPED SELECT * FROM O_SNAP;"
                        "DELETE FROM SCS_M_INTLSU; INSERT INTO SCS_M_INTLSU SELECT * FROM L_SNAP;"));
        // Each side lists one string per controller: type, virtual flag, distinct directions and
        // whether a lamp row exists. Both are sorted by that string, so they compare row for row.
        // The expected side gives 10 and 1 only for type 2 controllers that are not virtual.
        QCOMPARE(Column("SELECT CONCAT_WS(' ', L.INT_LCTYPE, COALESCE(L.MAIN_LCNO, 0) > 0, COUNT(DISTINCT O.INT_OUTDIR), "
                        "COUNT(DISTINCT U.INT_LCNO)) FROM SCS_M_INTLC L LEFT JOIN SCS_M_INTOUTPED O ON O.INT_LCNO = "
                        "L.INT_LCNO LEFT JOIN SCS_M_INTLSU U ON U.INT_LCNO = L.INT_LCNO GROUP BY L.INT_LCNO ORDER BY 1"),
                 Column("SELECT CONCAT_WS(' ', INT_LCTYPE, COALESCE(MAIN_LCNO, 0) > 0, "
                        "IF(INT_LCTYPE = 2 AND COALESCE(MAIN_LCNO, 0) = 0, 10, 0), "
                        "IF(INT_LCTYPE = 2 AND COALESCE(MAIN_LCNO, 0) = 0, 1, 0)) FROM SCS_M_INTLC ORDER BY 1"));
        TGridModel out, lsu;
        // Loads intersection 2 into the two grids. Grid columns are 1 plus the direction number,
        // so direction 1 is column 2.
        QVERIFY(LoadOutputMap(DM->Con(), &out, &lsu, 2));
        QCOMPARE(out.Value(4, 1 + 1).toInt(), 4);    // north: through movement 4 on LSU 4
        QCOMPARE(lsu.Value(1, 1 + 1).toInt(), 0);    // three-colour lamps of a three-lamp controller
    }

    void labels_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::newRow("0") << 0 << "INT_VEHYN" << "신호등 설치구분" << "차량등(직/좌/우/버스)";
        QTest::newRow("3") << 3 << "INT_INSTALLYN" << "신호등 설치구분" << "설치구분";
        QTest::newRow("6") << 6 << "INT_LEFTYN" << "출력회로" << "좌회전";
        QTest::newRow("15") << 15 << "INT_BUSSORT" << "출력회로" << "버스";
        QTest::newRow("16") << 16 << "INT_GENPHASE" << "보행자 작동장치" << "일반제현시";
        QTest::newRow("19") << 19 << "INT_SPCRING" << "보행자 작동장치" << "시차제링종류";
        QTest::newRow("22") << 22 << "INT_PEDEXT" << "연동보행시간" << "방향별 보행연장시간";
    }
    void labels()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, group);
        QFETCH(QString, item);
        TGridModel m;
        InitOutputMapGrid(&m);
        // The grid is built with all 23 rows even before anything is loaded.
        QCOMPARE(m.RecordCount(), 23);
        QCOMPARE(RowFields().at(row), field);
        QCOMPARE(m.Text(row, 0), group);
        QCOMPARE(m.Text(row, 1), item);
        // Checks one direction header besides the two label columns.
        QCOMPARE(m.Column(2 + 4).Caption, QStringLiteral("북동"));
    }

    void ranges_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("kindBelow");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("LSU number, no output") << 4 << 0 << 0 << 16;
        QTest::newRow("LSU number under P1") << 4 << 1 << 1 << 16;
        QTest::newRow("bus LSU under P2") << 14 << 2 << 1 << 16;
        QTest::newRow("output kind") << 5 << 0 << 0 << 2;
        QTest::newRow("location") << 3 << 0 << 0 << 3;
        QTest::newRow("phase") << 17 << 0 << 0 << 8;
        QTest::newRow("solid") << 20 << 0 << 0 << 9;
        QTest::newRow("extension") << 22 << 0 << 0 << 15;
    }
    void ranges()
    {
        QFETCH(int, row);
        QFETCH(int, kindBelow);
        QFETCH(int, min);
        QFETCH(int, max);
        TGridModel m;
        InitOutputMapGrid(&m);
        // For an LSU-number row, the output kind in the row below sets the range's minimum. For
        // row 4 with kind 1 below, the range is (1, 16); with kind 0 it is (0, 16).
        if (IsLsuNumberRow(row))
            m.SetValue(row + 1, 1 + 3, kindBelow);
        QCOMPARE(CellRange(m, row, 3), qMakePair(min, max));
    }

    // What an edit of a cell keeps: a whole number within the cell's range, an
    // empty value as empty (the minimum when the range starts above 0); a value
    // past the range, signed or not a number is refused and the cell keeps what
    // it held, with the range in the refusal's text. (These were held to the
    // range before; the operator now gets the message instead.)
    void editCellRefusesPastTheRange_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("kindBelow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");       // "!" refused
        QTest::addColumn<QString>("rangeText");  // of the refusal
        QTest::newRow("LSU number 0, no output") << 4 << 0 << "0" << "0" << "0부터 16까지";
        QTest::newRow("LSU number 0 under P1") << 6 << 1 << "0" << "!" << "1부터 16까지";
        QTest::newRow("LSU number -3 under P2") << 8 << 2 << "-3" << "!" << "1부터 16까지";
        QTest::newRow("LSU number emptied under P1") << 10 << 1 << "" << "1" << "";
        QTest::newRow("LSU number emptied, no output") << 12 << 0 << "" << "" << "";
        QTest::newRow("LSU number 16") << 14 << 0 << "16" << "16" << "";
        QTest::newRow("LSU number 17") << 14 << 0 << "17" << "!" << "0부터 16까지";
        QTest::newRow("output kind 3") << 5 << 0 << "3" << "!" << "0부터 2까지";
        QTest::newRow("location 4") << 3 << 0 << "4" << "!" << "0부터 3까지";
        QTest::newRow("ring 2") << 19 << 0 << "2" << "!" << "0부터 1까지";
        QTest::newRow("flash 9") << 21 << 0 << "9" << "9" << "";
        QTest::newRow("flash 10") << 21 << 0 << "10" << "!" << "0부터 9까지";
        QTest::newRow("extension 15") << 22 << 0 << "15" << "15" << "";
        QTest::newRow("extension 16") << 22 << 0 << "16" << "!" << "0부터 15까지";
        QTest::newRow("phase text") << 16 << 0 << "x" << "!" << "0부터 8까지";
    }
    void editCellRefusesPastTheRange()
    {
        QFETCH(int, row);
        QFETCH(int, kindBelow);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, rangeText);
        TGridModel m;
        InitOutputMapGrid(&m);
        if (IsLsuNumberRow(row))
            m.SetValue(row + 1, 1 + 7, kindBelow);
        // Giving the cell a known value of 1 lets the check below tell a refusal, which leaves
        // "1", from an accepted edit.
        m.SetValue(row, 1 + 7, 1); // what the cell held before the edit
        const bool refused = kept == QLatin1String("!");
        // EditCell returns true only when the edit is kept. An empty typed value is passed as a
        // null QVariant. For example, row 10 emptied with kind 1 below is kept as 1, its minimum.
        QCOMPARE(EditCell(&m, row, 7, typed.isEmpty() ? QVariant() : QVariant(typed)), !refused);
        QCOMPARE(m.Text(row, 1 + 7), refused ? QStringLiteral("1") : kept);
        if (!refused)
            QCOMPARE(m.Value(row, 1 + 7).isNull(), kept.isEmpty());
        if (!rangeText.isEmpty()) {
            // The refusal text is built from the cell's column bounds. It must end with the range
            // phrase and name the row's item label. For example, 17 in row 14 with no kind gives
            // "0부터 16까지".
            const QString text = BoundText(CellColumn(m, row, 7));
            QVERIFY2(text.endsWith(QStringLiteral(": %1 입력할 수 있습니다.").arg(rangeText)), qPrintable(text));
            QVERIFY2(text.contains(m.Text(row, 1)), qPrintable(text));
        }
        // the neighbouring direction is left alone
        QVERIFY(m.Value(row, 1 + 8).isNull());
    }

    void emptyIntersectionOneChange()
    {
        TGridModel out, lsu;
        QString error;
        // The stored snapshot is filled by the load and passed to the save, so the save has what
        // was read.
        TOutputMapStored stored = NewOutputMapStored();
        // With no rows stored, every one of the 23 rows is empty in all ten directions.
        QVERIFY2(LoadOutputMap(DM->Con(), &out, &lsu, kLc, &error, nullptr, &stored), qPrintable(error));
        for (int row = 0; row < 23; ++row)
            for (int d = 1; d <= 10; ++d)
                QVERIFY(out.Value(row, 1 + d).isNull());
        // Even with nothing stored, the lamp grid has two rows. Row 0 reads 1 in column 2 and 16
        // in column 17, and row 1 is empty.
        QCOMPARE(lsu.RecordCount(), 2);
        QCOMPARE(lsu.Text(0, 2), QStringLiteral("1"));
        QCOMPARE(lsu.Text(0, 17), QStringLiteral("16"));
        QVERIFY(lsu.Value(1, 2).isNull());
        // P1 for straight ahead in the east: the LSU number becomes 1
        out.SetValue(5, 1 + 2, 1);
        // Choosing a kind in row 5 fills the empty LSU-number cell above it with 1 and raises that
        // cell's minimum to 1.
        OutputKindChosen(&out, 5, 2);
        QCOMPARE(out.Value(4, 1 + 2).toInt(), 1);
        QCOMPARE(CellRange(out, 4, 2).first, 1);
        // The save writes one row per direction, including directions the grid left empty, and one
        // lamp row.
        const TOutputMapSaveResult r = SaveOutputMap(DM->Con(), out, lsu, kLc, stored);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // Worked totals: ten direction rows, a sum of 2 (GOLSU 1 plus GOSORT 1, the rest zeros),
        // one lamp row, and a lamp sum of 0.
        QCOMPARE(Totals(kLc), QStringList{"10 2 1 0"});
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_OUTDIR, INT_GOLSU, INT_GOSORT) FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1 "
                        "AND INT_GOSORT > 0"),
                 QStringList{"2 1 1"});
        // an LSU number already set is kept
        out.SetValue(4, 1 + 3, 7);
        out.SetValue(5, 1 + 3, 2);
        // A kind chosen under an LSU number already set leaves that number as it is.
        OutputKindChosen(&out, 5, 3);
        QCOMPARE(out.Value(4, 1 + 3).toInt(), 7);
    }

    void loadAndReplace()
    {
        // Direction 3 lies within 1..10. Directions 11 and 0 lie outside the grid, so loading has
        // to skip them. Columns not listed stay NULL.
        QVERIFY(Exec("INSERT INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR, INT_VEHYN, INT_GOLSU, INT_PEDEXT) VALUES "
                     "(1, 3, 1, 5, 12), (1, 11, 1, 9, 9), (1, 0, 1, 9, 9)"));
        // A lamp row with only LSU 1 and LSU 5 set.
        QVERIFY(Exec("INSERT INTO SCS_M_INTLSU (INT_LCNO, INT_LSU01LAMP, INT_LSU05LAMP) VALUES (1, 1, 1)"));
        TGridModel out, lsu;
        TOutputMapStored stored = NewOutputMapStored();
        QVERIFY(LoadOutputMap(DM->Con(), &out, &lsu, kLc, nullptr, nullptr, &stored));
        QCOMPARE(out.Value(0, 1 + 3).toInt(), 1);
        QCOMPARE(out.Value(4, 1 + 3).toInt(), 5);
        QCOMPARE(out.Value(22, 1 + 3).toInt(), 12);
        // A stored NULL reaches the grid as 0, not as an empty cell.
        QCOMPARE(out.Value(1, 1 + 3).toInt(), 0);    // NULL reads 0
        QVERIFY(out.Value(0, 1 + 10).isNull());      // direction 11 has no place
        QCOMPARE(lsu.Value(1, 1 + 5).toInt(), 1);
        QCOMPARE(lsu.Value(1, 1 + 2).toInt(), 0);
        // Sets LSU 16 on the lamp row, so after the save the lamp sum is 1 + 1 + 1 = 3.
        lsu.SetValue(1, 1 + 16, 1);
        const TOutputMapSaveResult r = SaveOutputMap(DM->Con(), out, lsu, kLc, stored);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // the ten directions and one lamp row stored (those without a row as zeros);
        // direction 3, shown as read, and directions 0 and 11, which no cell shows, are
        // left as stored (their NULL columns keep them out of the sum)
        QCOMPARE(Totals(kLc), QStringList{"12 0 1 3"});
        // The new direction 2 row is all zeros. Directions 0, 3 and 11 still hold exactly what the
        // inserts stored.
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_OUTDIR, INT_VEHYN, INT_GOLSU, INT_PEDEXT, COALESCE(INT_PEDBIKEYN, '-')) "
                        "FROM SCS_M_INTOUTPED WHERE INT_LCNO = 1 AND INT_OUTDIR IN (0, 2, 3, 11) ORDER BY INT_OUTDIR"),
                 (QStringList{"0 1 9 9 -", "2 0 0 0 0", "3 1 5 12 -", "11 1 9 9 -"}));
    }

    void failureRollsBack()
    {
        // The one stored row that the rollback has to preserve.
        QVERIFY(Exec("INSERT INTO SCS_M_INTOUTPED (INT_LCNO, INT_OUTDIR, INT_VEHYN) VALUES (1, 1, 1)"));
        // Makes every insert into the lamp table fail with a known message, so the save fails
        // after the output rows have been handled.
        QVERIFY(Exec("CREATE TRIGGER LSU_FAIL BEFORE INSERT ON SCS_M_INTLSU FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'lamp row locked'"));
        TGridModel out, lsu;
        TOutputMapStored stored = NewOutputMapStored();
        QVERIFY(LoadOutputMap(DM->Con(), &out, &lsu, kLc, nullptr, nullptr, &stored));
        // Row 20, direction 4: an edit that must not reach the table.
        out.SetValue(20, 1 + 4, 5);
        const TOutputMapSaveResult r = SaveOutputMap(DM->Con(), out, lsu, kLc, stored);
        QVERIFY(!r.Ok);
        QVERIFY(r.Error.contains("lamp row locked"));
        // The output row is unchanged and no lamp row exists, so both tables were written in one
        // transaction that was rolled back.
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_OUTDIR, INT_VEHYN, COALESCE(INT_PEDSOLID, '-')) FROM SCS_M_INTOUTPED "
                        "WHERE INT_LCNO = 1"),
                 QStringList{"1 1 -"});
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLSU WHERE INT_LCNO = 1"), QStringList{"0"});
        // A failed save leaves the grid's edit in place, so the operator can try again.
        QCOMPARE(out.Value(20, 1 + 4).toInt(), 5);
    }

    void pageByController_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<bool>("page");
        QTest::newRow("2004") << int(lct2004) << false << false;
        QTest::newRow("2010 four lamps") << int(lct2010_4L) << false << true;
        QTest::newRow("2010 three lamps") << int(lct2010_3L) << false << true;
        QTest::newRow("virtual 2010") << int(lct2010_4L) << true << false;
        QTest::newRow("type not known") << int(lctNone) << false << true;
        QTest::newRow("virtual 2004") << int(lct2004) << true << false;
    }
    void pageByController()
    {
        QFETCH(int, type);
        QFETCH(bool, isVirtual);
        QFETCH(bool, page);
        // In the cases listed, the page exists for 2010 and unknown controller types and is absent
        // for 2004 and for virtual controllers.
        QCOMPARE(HasOutputMap(TLcTypeEx(type), isVirtual), page);
    }
};

QTEST_MAIN(TestTodOutputMap)
#include "tst_tod_outputmap.moc"

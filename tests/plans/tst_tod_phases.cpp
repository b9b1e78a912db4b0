// Phases of the TOD plan editor on the demo city: the plan-class list by
// controller type, loading (main, virtual, stray rows, unknown number), the
// edits and pastes with the row states they give, the checks before a save and
// the statements of a save with their cascade to virtual intersections.
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "core/services/Quorval.h"
#include "plans/TcdvTodUnit.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using namespace TcdvTod;

namespace {

const char *const kDb = "tst_tod_phases";

// A stored phase row as "movement min max mds main lane fixed yellow ext act dual link".
QString PhaseRow(int lc, int cls, int phase, int ring)
{
    // CONCAT_WS drops NULL arguments, so each column is wrapped in COALESCE with '-' to keep all
    // 12 positions in place; a row holding only movement 13 reads "13 - - - - - - - - - - -".
    const QStringList r = Column(QStringLiteral(
        "SELECT CONCAT_WS(' ', COALESCE(INT_FLOWNUMBER,'-'), COALESCE(INT_MINSPLIT,'-'), COALESCE(INT_MAXSPLIT,'-'), "
        "COALESCE(INT_MDSCONTROL,'-'), COALESCE(INT_MAINPHASE,'-'), COALESCE(INT_LANE,'-'), COALESCE(INT_FIXEDPHASE,'-'), "
        "COALESCE(INT_YELLOW,'-'), COALESCE(INT_EXTENDED,'-'), COALESCE(INT_ACTCONTROL,'-'), COALESCE(INT_DUALFLAG,'-'), "
        "COALESCE(LINK_ID,'-')) FROM SCS_M_INTPHASE WHERE INT_LCNO = %1 AND INT_PLANCLSS = %2 AND INT_PHASENO = %3 "
        "AND INT_RING = %4").arg(lc).arg(cls).arg(phase).arg(ring));
    // The text "none" stands for no stored row with this intersection, plan class, phase and ring,
    // which is how the save tests prove a row was deleted or never inserted.
    return r.isEmpty() ? QStringLiteral("none") : r.first();
}

// Every phase row of the intersections in the list, one text per row.
QStringList AllPhases(const QString &lcs)
{
    // The list is pasted into IN (...) as given, so callers pass numbers such as "16, 41, 42". The
    // fixed order lets lists taken before and after a save be compared entry by entry. A row
    // reads, for example, "16 1 3 2 4 15 3 1221000071": intersection 16, class 1, phase 3, ring 2,
    // movement 4, min split 15, yellow 3, link.
    return Column(QStringLiteral(
        "SELECT CONCAT_WS(' ', INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, COALESCE(INT_FLOWNUMBER,'-'), "
        "COALESCE(INT_MINSPLIT,'-'), COALESCE(INT_YELLOW,'-'), COALESCE(LINK_ID,'-')) FROM SCS_M_INTPHASE "
        "WHERE INT_LCNO IN (%1) ORDER BY INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING").arg(lcs));
}

int Col(const TGridModel &m, const char *name)
{
    // Model lookups here take a column index, so the Latin-1 name is turned into one.
    return m.ColumnIndex(QString::fromLatin1(name));
}

// Tab-separated 15 fields of a phase row.
QString Fields(const QStringList &f)
{
    // Tabs are the separator that PastePhaseRow splits on and PhaseRowText joins with. As the
    // cases below use them, field 3 is the movement, 5 and 6 are the min and max splits, 7 is a
    // Y/N flag, 11 is the yellow and 15 is the link.
    return f.join(QLatin1Char('\t'));
}

} // namespace

// FDb holds the test database for the whole case; it is opened in initTestCase and closed in
// cleanupTestCase.
class TestTodPhases : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        // QVERIFY in initTestCase stops every test function when the database cannot be opened.
        QVERIFY(FDb.Open(kDb));
        // A second virtual intersection of 16 besides 41 (without phase rows) and a snapshot to restore.
        QVERIFY(FDb.Run("INSERT INTO SCS_M_INTLC (INT_LCNO, NODE_ID, INT_NAME, INT_LCTYPE, INT_LAMPTYPE, MAIN_LCNO, INT_SANO) "
                        "VALUES (42, '1220000016', '강남역사거리(보조)', 2, 1, 16, 2);"
                        "CREATE TABLE PHASE_SNAP AS SELECT * FROM SCS_M_INTPHASE;"));
    }
    // Qt Test calls init before each test function and before each data row, so every case starts
    // from the same phase rows.
    void init()
    {
        // The delete must come before the insert from PHASE_SNAP, or the snapshot rows would be
        // added a second time next to rows that earlier saves left or changed.
        QVERIFY(Exec("DELETE FROM SCS_M_INTPHASE"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTPHASE SELECT * FROM PHASE_SNAP"));
    }

    // Each row gives a controller type, the size of the starting list and its index, then the
    // expected size, index and second entry. For example, type 2004 with a seven-entry list at
    // index 6 gives two entries at index 1, while index 0 stays 0.
    void planClassList_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QString>("second");
        QTest::newRow("2004 from seven, index 6") << int(lct2004) << 7 << 6 << 2 << 1 << "시차제";
        QTest::newRow("2004 from seven, index 0") << int(lct2004) << 7 << 0 << 2 << 0 << "시차제";
        QTest::newRow("2004 keeps two") << int(lct2004) << 2 << 1 << 2 << 1 << "시차제";
        QTest::newRow("2010 3L from two") << int(lct2010_3L) << 2 << 1 << 7 << 1 << "시차제#1";
        QTest::newRow("2010 4L keeps seven") << int(lct2010_4L) << 7 << 6 << 7 << 6 << "시차제#1";
        QTest::newRow("none keeps two") << int(lctNone) << 2 << 1 << 2 << 1 << "시차제";
    }
    void planClassList()
    {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, newCount);
        QFETCH(int, newIndex);
        QFETCH(QString, second);
        // The starting list depends only on the count: two entries come from the 2004 list, any
        // other count from the seven-entry 2010 4L list.
        const QStringList current = count == 2 ? PlanClassEntries(lct2004) : PlanClassEntries(lct2010_4L);
        const TPlanClassSetup s = SetupByLcType(TLcTypeEx(type), current, index);
        QCOMPARE(s.Entries.size(), newCount);
        QCOMPARE(s.Index, newIndex);
        QCOMPARE(s.Entries.value(0), QStringLiteral("일반제"));
        QCOMPARE(s.Entries.value(1), second);
        // Only a seven-entry result has a seventh entry to check.
        if (newCount == 7)
            QCOMPARE(s.Entries.value(6), QStringLiteral("보행맵"));
    }

    void movementPicture_data()
    {
        QTest::addColumn<QVariant>("movement");
        QTest::addColumn<int>("picture");
        // Null, zero and negative movements have no picture (-1). Movements 1 to 8 keep their
        // number, 9 to 16 drop by 8 (9 gives 1, 12 gives 4, 16 gives 8), and 17 and 18 keep
        // theirs.
        QTest::newRow("empty") << QVariant() << -1;
        QTest::newRow("0") << QVariant(0) << -1;
        QTest::newRow("-3") << QVariant(-3) << -1;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("8") << QVariant(8) << 8;
        QTest::newRow("9") << QVariant(9) << 1;
        QTest::newRow("12") << QVariant(12) << 4;
        QTest::newRow("16") << QVariant(16) << 8;
        QTest::newRow("17") << QVariant(17) << 17;
        QTest::newRow("18") << QVariant(18) << 18;
    }
    void movementPicture()
    {
        QFETCH(QVariant, movement);
        QFETCH(int, picture);
        QCOMPARE(GetMvmtImageIndex(movement), picture);
    }

    // Main intersection 16, its virtual 41 (own movements, no links), an unknown
    // number, and stray stored rows that have no place in the grid.
    void load()
    {
        // These three rows of 16 lie outside the grid's phases 1 to 8 and rings 1 and 2 (phase 9,
        // ring 3, phase 0). The load below still returns 8 and keeps 16 grid rows, so such rows
        // are neither counted nor shown.
        QVERIFY(Exec("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) "
                     "VALUES (16, 1, 9, 1, 3), (16, 1, 2, 3, 3), (16, 1, 0, 1, 3)"));
        // This gives 41 its own movement 12 and link at phase 2 ring 1, so its grid shows these
        // instead of the main's.
        QVERIFY(Exec("UPDATE SCS_M_INTPHASE SET INT_FLOWNUMBER = 12, LINK_ID = '9999' WHERE INT_LCNO = 41 "
                     "AND INT_PLANCLSS = 1 AND INT_PHASENO = 2 AND INT_RING = 1"));
        // Removing 41's phase 4 ring 2 leaves grid row 7 of the virtual load with no own row, to
        // show the fallback to the main's values.
        QVERIFY(Exec("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 41 AND INT_PHASENO = 4 AND INT_RING = 2"));
        TGridModel m;
        // The last argument is the main intersection, 0 for a main one. Grid row = (phase - 1) * 2
        // + (ring - 1), so row 3 is phase 2 ring 2, row 7 is phase 4 ring 2 and row 15 is phase 8
        // ring 2.
        QCOMPARE(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0), 8);
        // The grid always has 16 rows, eight phases by two rings, whatever is stored.
        QCOMPARE(m.RecordCount(), 16);
        // Row 3: phase 2 ring B, movement 5, min 15, max 80, link 1221000026.
        QCOMPARE(m.Value(3, Col(m, "INT_PHASENO")).toInt(), 2);
        QCOMPARE(m.Value(3, Col(m, "INT_RING")).toInt(), 2);
        QCOMPARE(m.Value(3, Col(m, "INT_FLOWNUMBER")).toInt(), 5);
        QCOMPARE(m.Value(3, Col(m, "Mvmt")).toInt(), 5);
        QCOMPARE(m.Value(3, Col(m, "INT_MINSPLIT")).toInt(), 15);
        QCOMPARE(m.Text(3, Col(m, "LINK_ID")), QStringLiteral("1221000026"));
        // The key is intersection, plan class, phase and ring, and state "N" marks a row read and
        // not changed.
        QCOMPARE(m.KeyValue(3), (TRowKey{16, 1, 2, 2}));
        QCOMPARE(m.State(3), QStringLiteral("N"));
        // Phases 5-8 stay prepared: numbered, no key.
        QCOMPARE(m.Value(15, Col(m, "INT_PHASENO")).toInt(), 8);
        QCOMPARE(m.Value(15, Col(m, "INT_RING")).toInt(), 2);
        QVERIFY(m.Value(15, Col(m, "INT_FLOWNUMBER")).isNull());
        // An empty key marks a prepared row with no stored counterpart; edits of such rows give
        // state "I" in the cases below.
        QVERIFY(m.KeyValue(15).IsEmpty());

        TGridModel v;
        QCOMPARE(LoadPhaseGrid(DM->Con(), &v, 41, 1, 16), 8);
        QCOMPARE(v.RecordCount(), 16);
        // Own movement and link where 41 has them, the main's plan values.
        QCOMPARE(v.Value(2, Col(v, "INT_FLOWNUMBER")).toInt(), 12);
        // The picture column follows the same mapping as movementPicture: movement 12 gives
        // picture 4.
        QCOMPARE(v.Value(2, Col(v, "Mvmt")).toInt(), 4);
        QCOMPARE(v.Text(2, Col(v, "LINK_ID")), QStringLiteral("9999"));
        // The split comes from the main's row, because the virtual intersection's own rows carry
        // no plan values of their own.
        QCOMPARE(v.Value(2, Col(v, "INT_MINSPLIT")).toInt(), 15);
        QCOMPARE(v.KeyValue(2), (TRowKey{41, 1, 2, 1}));
        // Without an own row: the main's movement and no key.
        QCOMPARE(v.Value(7, Col(v, "INT_FLOWNUMBER")).toInt(), 7);
        QVERIFY(v.KeyValue(7).IsEmpty());
        QCOMPARE(v.Text(7, Col(v, "LINK_ID")), QString());

        TGridModel none;
        // An unknown intersection loads nothing and returns 0, yet still gets all 16 numbered
        // rows; row 4 = (3 - 1) * 2 + 0 is phase 3 ring 1.
        QCOMPARE(LoadPhaseGrid(DM->Con(), &none, 999, 1, 0), 0);
        QCOMPARE(none.RecordCount(), 16);
        QCOMPARE(none.Value(4, Col(none, "INT_PHASENO")).toInt(), 3);
        QCOMPARE(none.Value(4, Col(none, "INT_RING")).toInt(), 1);
        QCOMPARE(none.State(4), QStringLiteral("N"));
    }

    // Edits and pastes on the grid of 16 (rows 0-7 stored) and of its virtual 41.
    void editsAndPastes_data()
    {
        QTest::addColumn<bool>("virt");
        QTest::addColumn<int>("rec");
        QTest::addColumn<QString>("column");   // an edit of this column ...
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("paste");    // ... or a paste of this text
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("check");    // column read afterwards
        QTest::addColumn<QVariant>("expected");

        // One well-formed 15-field paste, shared by the paste cases. Its movement 11 gives picture
        // 3 and its link is L1.
        const QString full = Fields({"1", "A", "11", "3", "25", "70", "Y", "N", "2", "Y", "4", "N", "Y", "Y", "L1"});
        // Row 0 is stored, so an edit there gives state "M". Movement 9 gives picture 1.
        QTest::newRow("movement on a stored row") << false << 0 << "INT_FLOWNUMBER" << QVariant(9) << "" << true << "M" << "Mvmt" << QVariant(1);
        // Row 8 (phase 5 ring 1) is not stored, so an edit there gives "I".
        QTest::newRow("min split on an empty row") << false << 8 << "INT_MINSPLIT" << QVariant(30) << "" << true << "I" << "INT_MINSPLIT" << QVariant(30);
        // A refused edit keeps the stored value (movement 6, min split 20) and the state "N".
        QTest::newRow("movement 19 refused") << false << 0 << "INT_FLOWNUMBER" << QVariant(19) << "" << false << "N" << "INT_FLOWNUMBER" << QVariant(6);
        QTest::newRow("min split 256 refused") << false << 0 << "INT_MINSPLIT" << QVariant(256) << "" << false << "N" << "INT_MINSPLIT" << QVariant(20);
        // Row 2 is phase 2 and row 4 is phase 3: the dual flag is refused on the even phase and
        // taken on the odd one.
        QTest::newRow("dual flag on phase 2 refused") << false << 2 << "INT_DUALFLAG" << QVariant(1) << "" << false << "N" << "INT_DUALFLAG" << QVariant(0);
        QTest::newRow("dual flag on phase 3") << false << 4 << "INT_DUALFLAG" << QVariant(1) << "" << true << "M" << "INT_DUALFLAG" << QVariant(1);
        QTest::newRow("phase number read only") << false << 0 << "INT_PHASENO" << QVariant(5) << "" << false << "N" << "INT_PHASENO" << QVariant(1);
        // On a virtual intersection the plan values are refused, while the movement and the link
        // are accepted.
        QTest::newRow("virtual min split refused") << true << 0 << "INT_MINSPLIT" << QVariant(5) << "" << false << "N" << "INT_MINSPLIT" << QVariant(20);
        QTest::newRow("virtual movement") << true << 0 << "INT_FLOWNUMBER" << QVariant(2) << "" << true << "M" << "INT_FLOWNUMBER" << QVariant(2);
        QTest::newRow("virtual link") << true << 1 << "LINK_ID" << QVariant("X1") << "" << true << "M" << "LINK_ID" << QVariant("X1");

        QTest::newRow("paste 15 fields") << false << 1 << "" << QVariant() << full << true << "M" << "INT_MAXSPLIT" << QVariant(70);
        // Row 1 is phase 1 ring 2. Its phase stays 1, and its ring is not taken from the pasted
        // "A".
        QTest::newRow("paste keeps phase and ring") << false << 1 << "" << QVariant() << full << true << "M" << "INT_PHASENO" << QVariant(1);
        QTest::newRow("paste sets picture") << false << 1 << "" << QVariant() << full << true << "M" << "Mvmt" << QVariant(3);
        QTest::newRow("paste Y ticks") << false << 1 << "" << QVariant() << full << true << "M" << "INT_MDSCONTROL" << QVariant(1);
        QTest::newRow("paste into an empty row") << false << 9 << "" << QVariant() << full << true << "I" << "LINK_ID" << QVariant("L1");
        // Only an upper-case "Y" sets a flag; "y" gives 0.
        QTest::newRow("paste y gives 0")
            << false << 1 << "" << QVariant()
            << Fields({"1", "A", "11", "3", "25", "70", "y", "N", "2", "Y", "4", "N", "Y", "Y", "L1"}) << true << "M"
            << "INT_MDSCONTROL" << QVariant(0);
        QTest::newRow("paste empty spin gives empty")
            << false << 1 << "" << QVariant()
            << Fields({"1", "A", "11", "3", "", "70", "Y", "N", "2", "Y", "4", "N", "Y", "Y", "L1"}) << true << "M"
            << "INT_MINSPLIT" << QVariant();
        // A paste with 14 or 16 fields reports success but changes nothing: the state stays "N"
        // and the movement keeps its stored 2.
        QTest::newRow("paste 14 fields changes nothing")
            << false << 1 << "" << QVariant()
            << Fields({"1", "A", "11", "3", "25", "70", "Y", "N", "2", "Y", "4", "N", "Y", "Y"}) << true << "N"
            << "INT_FLOWNUMBER" << QVariant(2);
        QTest::newRow("paste 16 fields changes nothing") << false << 1 << "" << QVariant() << full + "\tX" << true << "N" << "INT_FLOWNUMBER" << QVariant(2);
        // One field out of range refuses the whole paste, so the other columns (max split 80) keep
        // their stored values too.
        QTest::newRow("paste movement 19 refused")
            << false << 1 << "" << QVariant()
            << Fields({"1", "A", "19", "3", "25", "70", "Y", "N", "2", "Y", "4", "N", "Y", "Y", "L1"}) << false << "N"
            << "INT_MAXSPLIT" << QVariant(80);
        QTest::newRow("paste yellow 300 refused")
            << false << 1 << "" << QVariant()
            << Fields({"1", "A", "11", "3", "25", "70", "Y", "N", "2", "Y", "300", "N", "Y", "Y", "L1"}) << false << "N"
            << "INT_FLOWNUMBER" << QVariant(2);
        // The dual flag from a paste applies only on odd phases: row 2 (phase 2) keeps 0 and row 0
        // (phase 1) takes 1.
        QTest::newRow("paste leaves even-phase dual flag") << false << 2 << "" << QVariant() << full << true << "M" << "INT_DUALFLAG" << QVariant(0);
        QTest::newRow("paste on odd phase sets dual flag") << false << 0 << "" << QVariant() << full << true << "M" << "INT_DUALFLAG" << QVariant(1);
        // A virtual paste takes the movement (11) and keeps the main's plan values (max split 80).
        QTest::newRow("virtual paste keeps plan values") << true << 0 << "" << QVariant() << full << true << "M" << "INT_MAXSPLIT" << QVariant(80);
        QTest::newRow("virtual paste takes movement") << true << 0 << "" << QVariant() << full << true << "M" << "INT_FLOWNUMBER" << QVariant(11);
    }
    void editsAndPastes()
    {
        QFETCH(bool, virt);
        QFETCH(int, rec);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, paste);
        QFETCH(bool, ok);
        QFETCH(QString, state);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);
        TGridModel m;
        // Each data row loads a fresh grid, so edits never carry over between rows. 41 is loaded
        // with its main 16.
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, virt ? 41 : 16, 1, virt ? 16 : 0) > 0);
        const QVariantList before = m.RecordValues(rec);
        // An empty column name selects the paste path, with the paste text; otherwise the one cell
        // is edited.
        TEditResult r = column.isEmpty() ? PastePhaseRow(&m, rec, paste, virt)
                                         : EditPhaseCell(&m, rec, m.ColumnIndex(column), value, virt);
        QCOMPARE(r.Ok, ok);
        // A message comes with every refusal and with no success.
        QCOMPARE(r.Message.isEmpty(), ok);
        QCOMPARE(m.State(rec), state);
        const QVariant got = m.Value(rec, check);
        // An empty pasted field may come back as null or as empty text, and either one is
        // accepted.
        if (expected.isNull())
            QVERIFY2(got.isNull() || got.toString().isEmpty(), qPrintable(got.toString()));
        else
            QCOMPARE(got.toString(), expected.toString());
        // A refused edit or paste leaves every value of the row as it was, not only the checked
        // column.
        if (!ok)
            QCOMPARE(m.RecordValues(rec), before);
    }

    void copyRow()
    {
        TGridModel m;
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0) > 0);
        // Row 1 is phase 1 ring 2 of intersection 16, and its text is the 15 tab-separated fields
        // in paste order.
        QCOMPARE(PhaseRowText(m, 1), Fields({"1", "B", "2", "2", "20", "80", "N", "Y", "3", "N", "3", "N", "N", "N", "1221000026"}));
        // A copied row pasted into another row gives the same values there.
        QVERIFY(PastePhaseRow(&m, 9, PhaseRowText(m, 1), false).Ok);
        QCOMPARE(m.Value(9, "INT_FLOWNUMBER").toInt(), 2);
        QCOMPARE(m.Value(9, "INT_MAINPHASE").toInt(), 1);
        // Pasting into row 9 takes the copied values but keeps the target's phase 5.
        QCOMPARE(m.Value(9, "INT_PHASENO").toInt(), 5);
    }

    void checks()
    {
        TGridModel m;
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0) > 0);
        // The stored rows pass the checks as loaded.
        QVERIFY(CheckPhaseRows(m).Ok);
        // A changed row without a movement.
        QVERIFY(EditPhaseCell(&m, 10, m.ColumnIndex("INT_MINSPLIT"), 10, false).Ok);
        TGridCheckResult c = CheckPhaseRows(m);
        // A changed row with no movement fails as Required and the check points at that row.
        QCOMPARE(c.Problem, TGridCheckResult::Required);
        QCOMPARE(c.Record, 10);
        QVERIFY(EditPhaseCell(&m, 10, m.ColumnIndex("INT_FLOWNUMBER"), 4, false).Ok);
        QVERIFY(CheckPhaseRows(m).Ok);
        // Two rows of the same phase and ring.
        m.SetValue(3, m.ColumnIndex("INT_RING"), 1);
        c = CheckPhaseRows(m);
        QCOMPARE(c.Problem, TGridCheckResult::Duplicate);
        QCOMPARE(c.Record, 2);
    }

    // An edit reaches only its row; its virtual intersections keep theirs.
    void saveUpdateReachesOnlyItsRow()
    {
        TGridModel m;
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0) > 0);
        QStringList before = AllPhases("16, 41, 42");
        // Row 5 is phase 3 ring 2. Both edits fall on one row, so the save counts 1.
        QVERIFY(EditPhaseCell(&m, 5, m.ColumnIndex("INT_YELLOW"), 4, false).Ok);
        QVERIFY(EditPhaseCell(&m, 5, m.ColumnIndex("INT_FLOWNUMBER"), 14, false).Ok);
        const TGridSaveResult r = SavePhases(DM->Con(), m, 16, 1, false);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 1);
        // In order the fields are movement 14, min 15, max 80, then the flags and lane, yellow 4,
        // and the link.
        QCOMPARE(PhaseRow(16, 1, 3, 2), QStringLiteral("14 15 80 0 0 3 0 4 0 0 0 1221000071"));
        const QStringList after = AllPhases("16, 41, 42");
        // Only this one entry changes, to movement 14 and yellow 4. The rows of 41 and 42 must
        // stay as they were, so an update does not cascade.
        before.replace(before.indexOf("16 1 3 2 4 15 3 1221000071"), "16 1 3 2 14 15 4 1221000071");
        QCOMPARE(after, before);
    }

    // An inserted row reaches every virtual intersection that lacks it, none when one has it.
    void saveInsertCascades()
    {
        TGridModel m;
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0) > 0);
        // Row 9 is phase 5 ring 2 and is not stored, so the paste makes it an insert of movement
        // 13.
        QVERIFY(PastePhaseRow(&m, 9, Fields({"5", "B", "13", "", "12", "40", "N", "N", "2", "N", "3", "N", "N", "N", ""}), false).Ok);
        QCOMPARE(m.State(9), QStringLiteral("I"));
        // Storing phase 6 ring 1 for 41 beforehand makes the insert from row 10 meet a virtual
        // that already has the row.
        QVERIFY(Exec("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) VALUES (41, 1, 6, 1, 2)"));
        QVERIFY(EditPhaseCell(&m, 10, m.ColumnIndex("INT_FLOWNUMBER"), 15, false).Ok);
        const TGridSaveResult r = SavePhases(DM->Con(), m, 16, 1, false);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // The count is grid rows saved (rows 9 and 10), not the statements of the cascade.
        QCOMPARE(r.Count, 2);
        QCOMPARE(PhaseRow(16, 1, 5, 2), QStringLiteral("13 12 40 0 0 2 0 3 0 0 0 -"));
        // The cascaded rows carry only the movement; every other column is left NULL.
        QCOMPARE(PhaseRow(41, 1, 5, 2), QStringLiteral("13 - - - - - - - - - - -"));
        QCOMPARE(PhaseRow(42, 1, 5, 2), QStringLiteral("13 - - - - - - - - - - -"));
        // Plan values not set in the grid are stored as 0 in the main's row.
        QCOMPARE(PhaseRow(16, 1, 6, 1), QStringLiteral("15 0 0 0 0 0 0 0 0 0 0 -"));
        QCOMPARE(PhaseRow(41, 1, 6, 1), QStringLiteral("2 - - - - - - - - - - -"));
        // Because 41 already had phase 6 ring 1, no virtual intersection got this row: 41 keeps
        // its movement 2 and 42 gets nothing.
        QCOMPARE(PhaseRow(42, 1, 6, 1), QStringLiteral("none"));
    }

    // A deleted stored row goes with the same row of every virtual intersection;
    // a deleted row never stored writes nothing.
    void saveDelete()
    {
        // The row of 42 must go with the main's deleted row, while the row of 41 under plan class
        // 2 must stay.
        QVERIFY(Exec("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) VALUES (42, 1, 4, 1, 3), (41, 2, 4, 1, 3)"));
        TGridModel m;
        QList<QVariantMap> virtuals; // (the virtual intersections' rows as read with the grid)
        // The virtual intersections' rows read here are passed to SavePhases below for the delete
        // cascade.
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0, nullptr, nullptr, &virtuals) > 0);
        // Row 6 is phase 4 ring 1 and stored. Row 12 is phase 7 ring 1 and never stored, so it
        // adds nothing to the count of 1.
        m.MarkDeleted(6);
        m.MarkDeleted(12);
        // Intersections 1, 2 and 3 are unrelated to 16, and the save must not touch them.
        const QStringList others = AllPhases("1, 2, 3");
        TGridSaveResult r = SavePhases(DM->Con(), m, 16, 1, false, virtuals);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 1);
        QCOMPARE(PhaseRow(16, 1, 4, 1), QStringLiteral("none"));
        QCOMPARE(PhaseRow(41, 1, 4, 1), QStringLiteral("none"));
        QCOMPARE(PhaseRow(42, 1, 4, 1), QStringLiteral("none"));
        QCOMPARE(PhaseRow(41, 2, 4, 1), QStringLiteral("3 - - - - - - - - - - -")); // another plan class
        QCOMPARE(PhaseRow(16, 1, 4, 2), QStringLiteral("7 15 80 0 0 3 0 3 0 0 0 1221000071"));
        QCOMPARE(AllPhases("1, 2, 3"), others);

        TGridModel only;
        QVERIFY(LoadPhaseGrid(DM->Con(), &only, 16, 1, 0, nullptr, nullptr, &virtuals) > 0);
        // Row 14 (phase 8 ring 1) is not stored, so deleting it writes nothing and counts 0.
        only.MarkDeleted(14);
        const QStringList before = AllPhases("16, 41, 42");
        r = SavePhases(DM->Con(), only, 16, 1, false, virtuals);
        QVERIFY(r.Ok);
        QCOMPARE(r.Count, 0);
        QCOMPARE(AllPhases("16, 41, 42"), before);
    }

    // A virtual intersection stores its own rows with plan values 0, inserting
    // the rows it has none of.
    void saveVirtual()
    {
        // Without its own phase 4 ring 2, row 7 of 41's grid is unkeyed, so a link typed there
        // gives "I".
        QVERIFY(Exec("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 41 AND INT_PHASENO = 4 AND INT_RING = 2"));
        TGridModel m;
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 41, 1, 16) > 0);
        QVERIFY(EditPhaseCell(&m, 0, m.ColumnIndex("INT_FLOWNUMBER"), 5, true).Ok);
        QVERIFY(EditPhaseCell(&m, 7, m.ColumnIndex("LINK_ID"), QStringLiteral("L7"), true).Ok);
        QCOMPARE(m.State(7), QStringLiteral("I"));
        const QStringList main = AllPhases("16");
        // The last argument marks the save as a virtual one.
        const TGridSaveResult r = SavePhases(DM->Con(), m, 41, 1, true);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 2);
        // The virtual row stores its movement 5 with plan values 0, not the main's splits.
        QCOMPARE(PhaseRow(41, 1, 1, 1), QStringLiteral("5 0 0 0 0 0 0 0 0 0 0 -"));
        QCOMPARE(PhaseRow(41, 1, 4, 2), QStringLiteral("7 0 0 0 0 0 0 0 0 0 0 L7"));
        // Saving the virtual intersection leaves every row of the main intersection unchanged.
        QCOMPARE(AllPhases("16"), main);
    }

    // The third statement fails: nothing of the save remains, the model keeps its edits.
    void failureRollsBack()
    {
        // PHASE_GUARD already holds 77 as its primary key, so the trigger's insert fails whenever
        // an update sets INT_LANE to 77, which makes that update fail.
        QVERIFY(FDb.Run("CREATE TABLE PHASE_GUARD (V INT NOT NULL PRIMARY KEY); INSERT INTO PHASE_GUARD VALUES (77);"
                        "CREATE TRIGGER PHASE_GUARD_T AFTER UPDATE ON SCS_M_INTPHASE FOR EACH ROW "
                        "INSERT INTO PHASE_GUARD (V) SELECT 77 FROM DUAL WHERE NEW.INT_LANE = 77;"));
        TGridModel m;
        QVERIFY(LoadPhaseGrid(DM->Con(), &m, 16, 1, 0) > 0);
        QVERIFY(EditPhaseCell(&m, 0, m.ColumnIndex("INT_LANE"), 5, false).Ok);
        QVERIFY(EditPhaseCell(&m, 1, m.ColumnIndex("INT_FLOWNUMBER"), 3, false).Ok);
        // Rows 0, 1 and 3 give three updates, and row 3's is the one the trigger fails.
        QVERIFY(EditPhaseCell(&m, 3, m.ColumnIndex("INT_LANE"), 77, false).Ok);  // the third statement
        const QStringList before = AllPhases("16, 41, 42");
        const TGridSaveResult r = SavePhases(DM->Con(), m, 16, 1, false);
        QVERIFY(!r.Ok);
        QVERIFY(!r.Error.isEmpty());
        // The two updates before the failing one are undone as well, so the table matches the rows
        // read before the save.
        QCOMPARE(AllPhases("16, 41, 42"), before);
        // A failed save leaves the rows changed and their edits kept, so the same model can be
        // saved again.
        QCOMPARE(m.State(0), QStringLiteral("M"));
        QCOMPARE(m.State(1), QStringLiteral("M"));
        QCOMPARE(m.Value(1, "INT_FLOWNUMBER").toInt(), 3);
        QCOMPARE(m.Value(3, "INT_LANE").toInt(), 77);
        // The trigger is dropped so that later updates of lane 77 go through; the PHASE_GUARD
        // table itself stays.
        QVERIFY(Exec("DROP TRIGGER PHASE_GUARD_T"));
    }

    // The database closes once, after the last test function.
    void cleanupTestCase() { FDb.Close(); }
};

// QTEST_MAIN supplies main and runs the private slots in declaration order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTodPhases)
#include "tst_tod_phases.moc"

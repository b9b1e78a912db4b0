// Time plans and cycle plans of the TOD plan editor on the demo city: the
// cycle-index layout, edits with their copied cycle values and sums, row paste
// modes, validation, the required check, the save (upserts, the kept cycle rows
// of deleted rows, a failure at the third statement), the completeness marks,
// the copy to other plan numbers, and the dialect statements they use.
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTest>

#include "EditorFixture.h"
#include "core/db/SqlDialect.h"
#include "plans/TcdvTodUnit.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using namespace TcdvTod;

namespace {

const char *const kDb = "tst_tod_timeplans";

// Group 1 holds intersection 1 (a 2010 controller); group 2 holds 16 and its virtual 41.
constexpr int kLc = 1;
// Group number passed with kLc to every Load and SaveSplits below; cycle rows are keyed by this
// group (SA_NO), while time-plan rows are keyed by the intersection (INT_LCNO).
constexpr int kSa = 1;

// One "index cycle ioratio active" string per stored cycle row, ordered by index, with '-' for
// NULL; the kPlan6 row (1, 6, 2, 120, 4, 1) reads "2 120 4 1".
QStringList CycleRows(int sa, int plan)
{
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', SA_APLANINDEX, COALESCE(SA_CYCLELENGTH,'-'), COALESCE(SA_IORATIO,'-'), "
                                 "COALESCE(SA_ACTIVE,'-')) FROM SCS_M_SAAPLAN WHERE SA_NO = %1 AND SA_APLAN = %2 "
                                 "ORDER BY SA_APLANINDEX").arg(sa).arg(plan));
}

// "index A1 B1 A2 offset" of every stored time-plan row.
QStringList TimeRows(int lc, int plan)
{
    // B2 is left out of the string, so a change to INT_BSPLIT2 alone does not show here; the
    // kPlan6 row with index 3 reads "3 70 70 50 7".
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_TPLANINDEX, COALESCE(INT_ASPLIT1,'-'), COALESCE(INT_BSPLIT1,'-'), "
                                 "COALESCE(INT_ASPLIT2,'-'), COALESCE(INT_OFFSET,'-')) FROM SCS_M_INTTPLAN WHERE "
                                 "INT_LCNO = %1 AND INT_TPLAN = %2 ORDER BY INT_TPLANINDEX").arg(lc).arg(plan));
}

// A stored plan 6 of group 1 and intersection 1: cycle indexes 1 and 2, time-plan rows 1-4.
const char *const kPlan6 =
    "INSERT INTO SCS_M_SAAPLAN VALUES (1, 6, 1, 100, 3, 1), (1, 6, 2, 120, 4, 1);"
    "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_BSPLIT1, INT_ASPLIT2, INT_BSPLIT2, INT_OFFSET) "
    "VALUES (1, 6, 1, 60, 60, 40, 40, 5), (1, 6, 2, 70, 70, 50, 50, 6), (1, 6, 3, 70, 70, 50, 50, 7), (1, 6, 4, 60, 60, 60, 60, 8);";

// 26 fields of a row copy: cycle index 2, cycle 100, IO ratio 5, active, split index 2,
// ring captions, A1 30 B1 25, A2 20 B2 25, A3..B8 empty but A8 50 B8 50, sums, offset 7.
QString CopiedRow(const QString &active = QStringLiteral("Y"), const QString &a1 = QStringLiteral("30"))
{
    // The first eleven fields, in the order the paste reads them; an active flag other than "Y" is
    // not ticked (see the "y" paste case).
    QStringList f{"2", "100", "5", active, "2", "A", "B", a1, "25", "20", "25"};
    // Five empty pairs, A3/B3 through A7/B7: 11 + 10 = 21 fields so far.
    for (int n = 3; n <= 7; ++n)
        f << "" << "";
    // A8, B8, sum A, sum B and offset make 26 fields; sum A is 30 + 20 + 50 = 100 and sum B is 25
    // + 25 + 50 = 100, equal to the copied cycle of 100.
    f << "50" << "50" << "100" << "100" << "7";
    // Tab-separated, as one grid row on the clipboard.
    return f.join(QLatin1Char('\t'));
}

// The operator types a value into a cell of the time-plan grid: true when the
// grid took it (the window's rules on the model).
bool TypeSplit(TGridModel &m, int rec, int col, const QVariant &value, bool isVirtual)
{
    // Rules are installed again on every call; the first callback always returns true and the
    // second returns isVirtual, and with it true the grid refuses split edits (see splitEdits,
    // record 3).
    TcdvTod::InstallSplitRules(&m, [] { return true; }, [isVirtual] { return isVirtual; });
    // setData's return value is the result, so a refused value leaves the cell and its record
    // state as they were.
    return m.setData(m.index(rec, col), value, Qt::EditRole);
}

} // namespace

// All slots share the single fixture database; initTestCase snapshots the three plan tables and
// init restores them before each slot, so a slot may insert, delete or save freely.
class TestTodTimePlans : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // main is the main intersection of a virtual one; load() passes lc 41, sa 2 and main 16 and
    // gets intersection 16's rows. A failing QVERIFY here returns only from this helper.
    void Load(TGridModel &m, int plan, int lc = kLc, int sa = kSa, int main = 0)
    {
        QString error;
        QVERIFY2(LoadSplitGrid(DM->Con(), &m, lc, sa, plan, main, &error), qPrintable(error));
        // The grid always holds 16 records, one per time-plan index 1-16, whether or not rows are
        // stored; an empty plan 5 still gives 16.
        QCOMPARE(m.RecordCount(), 16);
    }

private slots:
    // Runs once, before any init.
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        // CREATE TABLE ... AS SELECT copies the demo rows that init puts back before every slot.
        QVERIFY(FDb.Run("CREATE TABLE APLAN_SNAP AS SELECT * FROM SCS_M_SAAPLAN;"
                        "CREATE TABLE TPLAN_SNAP AS SELECT * FROM SCS_M_INTTPLAN;"
                        "CREATE TABLE DPLAN_SNAP AS SELECT * FROM SCS_M_SADPLAN;"));
    }
    void init()
    {
        // After the restore, plans 5 and above are removed for group 1 and intersection 1, so
        // plans 5 and 6 start empty; slots that need plan 6 insert kPlan6 themselves.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SAAPLAN; INSERT INTO SCS_M_SAAPLAN SELECT * FROM APLAN_SNAP;"
                        "DELETE FROM SCS_M_INTTPLAN; INSERT INTO SCS_M_INTTPLAN SELECT * FROM TPLAN_SNAP;"
                        "DELETE FROM SCS_M_SADPLAN; INSERT INTO SCS_M_SADPLAN SELECT * FROM DPLAN_SNAP;"
                        "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN >= 5;"
                        "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN >= 5;"));
    }

    // The listed cases fit six blocks of records, 0 | 1-3 | 4-6 | 7-9 | 10-12 | 13-15, for cycle
    // indexes 1-6. Only a block's first record is editable, and it copies down only when its block
    // has more rows: record 0 does not, but 1, 4, 7, 10 and 13 do.
    void cycleLayout_data()
    {
        QTest::addColumn<int>("rec");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("copiesDown");
        QTest::newRow("0") << 0 << 1 << true << false;
        QTest::newRow("1") << 1 << 2 << true << true;
        QTest::newRow("2") << 2 << 2 << false << false;
        QTest::newRow("3") << 3 << 2 << false << false;
        QTest::newRow("4") << 4 << 3 << true << true;
        QTest::newRow("6") << 6 << 3 << false << false;
        QTest::newRow("7") << 7 << 4 << true << true;
        QTest::newRow("10") << 10 << 5 << true << true;
        QTest::newRow("12") << 12 << 5 << false << false;
        QTest::newRow("13") << 13 << 6 << true << true;
        QTest::newRow("15") << 15 << 6 << false << false;
    }
    // The third argument of SplitCellEditable set to true makes every cell read-only, and SumA is
    // never editable.
    void cycleLayout()
    {
        QFETCH(int, rec);
        QFETCH(int, index);
        QFETCH(bool, editable);
        QFETCH(bool, copiesDown);
        QCOMPARE(CycleIndexOfRecord(rec), index);
        QCOMPARE(IsCycleRecord(rec), editable);
        QCOMPARE(CopiesCycleDown(rec), copiesDown);
        QCOMPARE(SplitCellEditable(rec, QStringLiteral("SA_CYCLELENGTH"), false), editable);
        QCOMPARE(SplitCellEditable(rec, QStringLiteral("SA_ACTIVE"), false), editable);
        // A split cell is editable on every record, not only on a block's first one.
        QVERIFY(SplitCellEditable(rec, QStringLiteral("INT_BSPLIT3"), false));
        QVERIFY(!SplitCellEditable(rec, QStringLiteral("INT_BSPLIT3"), true));
        QVERIFY(!SplitCellEditable(rec, QStringLiteral("SA_CYCLELENGTH"), true));
        QVERIFY(!SplitCellEditable(rec, QStringLiteral("SumA"), false));
    }

    // Stored rows beyond the grid's range are ignored: the count check in Load still sees 16
    // records.
    void load()
    {
        QVERIFY(FDb.Run(kPlan6));
        QVERIFY(Exec("INSERT INTO SCS_M_SAAPLAN VALUES (1, 6, 7, 90, 0, 1)"));            // no cycle index 7
        // Time-plan index 17 has no record among the 16.
        QVERIFY(Exec("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX) VALUES (1, 6, 17)"));
        TGridModel m;
        Load(m, 6);
        // Record 0 is cycle index 1 alone; its key is (intersection, plan, time-plan index).
        QCOMPARE(m.Value(0, "SA_CYCLELENGTH").toInt(), 100);
        QCOMPARE(m.KeyValue(0), (TRowKey{1, 6, 1}));
        // Records 1-3 form index 2's block, and each shows that index's stored cycle 120 and IO
        // ratio 4.
        for (int rec : {1, 2, 3}) {
            QCOMPARE(m.Value(rec, "SA_CYCLELENGTH").toInt(), 120);
            QCOMPARE(m.Value(rec, "SA_IORATIO").toInt(), 4);
            QCOMPARE(m.Value(rec, "SA_APLANINDEX").toInt(), 2);
        }
        // Sum A of record 1 is A1 70 + A2 50 = 120.
        QCOMPARE(m.Value(1, "SumA").toInt(), 120);
        QCOMPARE(m.Value(3, "INT_OFFSET").toInt(), 8);
        // Record 3 is time-plan index 4, the last stored row; its offset is 8.
        QCOMPARE(m.KeyValue(3), (TRowKey{1, 6, 4}));
        // Record 15 is index 16, never stored, so its key is empty while the ring caption is still
        // filled.
        QCOMPARE(m.Value(15, "INT_TPLANINDEX").toInt(), 16);
        QCOMPARE(m.Text(15, m.ColumnIndex("CaptionBRing")), QStringLiteral("B"));
        QVERIFY(m.KeyValue(15).IsEmpty());
        // Record 4 opens cycle index 3, which has no stored row, so its cycle is NULL.
        QVERIFY(m.Value(4, "SA_CYCLELENGTH").isNull());
        // Loading marks no record as changed.
        for (int rec = 0; rec < 16; ++rec)
            QCOMPARE(m.State(rec), QStringLiteral("N"));
        // A virtual intersection shows its main intersection's time plan.
        QVERIFY(Exec("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1) VALUES (16, 6, 1, 44)"));
        // Virtual 41 of group 2 with main 16: the values and keys come from intersection 16.
        TGridModel v;
        Load(v, 6, 41, 2, 16);
        QCOMPARE(v.Value(0, "INT_ASPLIT1").toInt(), 44);
        QCOMPARE(v.KeyValue(0), (TRowKey{16, 6, 1}));
    }

    // 120 on row 5 (index 4) fills rows 5-7 and ticks them active; the save upserts
    // cycle index 3, twice on the same keys without a duplicate.
    void cycleEditAndSave()
    {
        TGridModel m;
        Load(m, 5);
        // Record 4 is the first of index 3's block (records 4-6).
        QVERIFY(TypeSplit(m, 4, m.ColumnIndex("SA_CYCLELENGTH"), 120, false));
        for (int rec : {4, 5, 6}) {
            QCOMPARE(m.Value(rec, "SA_CYCLELENGTH").toInt(), 120);
            QCOMPARE(m.Value(rec, "SA_ACTIVE").toInt(), 1);
            QCOMPARE(m.State(rec), QStringLiteral("I"));
        }
        // Records 3 and 7 belong to index 2 and index 4 and are left untouched.
        QCOMPARE(m.State(3), QStringLiteral("N"));
        QCOMPARE(m.State(7), QStringLiteral("N"));
        QVERIFY(m.Value(7, "SA_CYCLELENGTH").isNull());
        // Not on a row that only shows its cycle index's values.
        QVERIFY(!TypeSplit(m, 5, m.ColumnIndex("SA_CYCLELENGTH"), 90, false));
        QCOMPARE(m.Value(5, "SA_CYCLELENGTH").toInt(), 120);

        // The same model is saved twice, and the second save writes the same keys again without
        // adding rows.
        for (int round = 0; round < 2; ++round) {
            const TSplitSaveResult r = SaveSplits(DM->Con(), dtMariaDB, m, kLc, kSa, 5, false);
            QVERIFY2(r.Ok, qPrintable(r.Error));
            QCOMPARE(r.Count, 4); // three time-plan rows and one cycle row
            // The IO ratio was never typed, yet it reads 0 and not '-'; the empty splits and
            // offset of the three time-plan rows also come back as 0.
            QCOMPARE(CycleRows(kSa, 5), QStringList{"3 120 0 1"});
            QCOMPARE(TimeRows(kLc, 5), (QStringList{"5 0 0 0 0", "6 0 0 0 0", "7 0 0 0 0"}));
        }
        // Loaded again and changed: an update of the same keys.
        TGridModel again;
        // The reload gives record 4 the key of the row just written: intersection 1, plan 5,
        // time-plan index 5.
        Load(again, 5);
        QCOMPARE(again.KeyValue(4), (TRowKey{1, 5, 5}));
        QVERIFY(TypeSplit(again, 4, again.ColumnIndex("SA_IORATIO"), 9, false));
        // An edit of a stored row marks it "M", and the copy down marks record 6 "M" as well.
        QCOMPARE(again.State(4), QStringLiteral("M"));
        QCOMPARE(again.State(6), QStringLiteral("M"));
        QVERIFY(SaveSplits(DM->Con(), dtMariaDB, again, kLc, kSa, 5, false).Ok);
        QCOMPARE(CycleRows(kSa, 5), QStringList{"3 120 9 1"});
    }

    // A split cell's editor range: the phase row's minimum and maximum plus yellow.
    void splitEditorRange_data()
    {
        // phaseRec is the phase-grid record a split column maps to, or -1 for a column that is not
        // a split.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("phaseRec");
        // The cases fit record 2*(n-1) for An and 2*(n-1)+1 for Bn: A1 gives 0, B2 gives 3 and A7
        // gives 12.
        QTest::newRow("A1") << "INT_ASPLIT1" << 23 << 83 << 0;
        QTest::newRow("B2") << "INT_BSPLIT2" << 18 << 83 << 3;
        QTest::newRow("A7 prepared empty row") << "INT_ASPLIT7" << 0 << 0 << 12;
        QTest::newRow("not a split") << "SumA" << 0 << 0 << -1;
    }
    void splitEditorRange()
    {
        QFETCH(QString, column);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, phaseRec);
        TGridModel phases;
        // Phases of intersection 1; the call returns how many records it loaded.
        QVERIFY(LoadPhaseGrid(DM->Con(), &phases, kLc, 1, 0) > 0);
        // -2 is not a possible answer, so the comparison below proves the output argument was
        // written, even with -1 for SumA.
        int rec = -2;
        const auto range = SplitEditorRange(phases, column, &rec);
        QCOMPARE(range.first, min);
        QCOMPARE(range.second, max);
        QCOMPARE(rec, phaseRec);
        // An empty phase grid gives (0, 0) for every column; the record argument is left out here.
        TGridModel none;
        QCOMPARE(SplitEditorRange(none, column), qMakePair(0, 0));
    }

    void splitEdits()
    {
        TGridModel m;
        Load(m, 5);
        QVERIFY(TypeSplit(m, 2, m.ColumnIndex("INT_ASPLIT1"), 30, false));
        QVERIFY(TypeSplit(m, 2, m.ColumnIndex("INT_ASPLIT4"), 45, false));
        QVERIFY(TypeSplit(m, 2, m.ColumnIndex("INT_BSPLIT2"), 80, false));
        // Sum A = A1 30 + A4 45 = 75, and sum B is B2's 80 alone.
        QCOMPARE(m.Value(2, "SumA").toInt(), 75);
        QCOMPARE(m.Value(2, "SumB").toInt(), 80);
        QCOMPARE(m.State(2), QStringLiteral("I"));
        // An empty value clears the cell, and the sum drops to 45.
        QVERIFY(TypeSplit(m, 2, m.ColumnIndex("INT_ASPLIT1"), QVariant(), false));
        QCOMPARE(m.Value(2, "SumA").toInt(), 45);
        // An out-of-range value is refused with exactly one EditRefused signal, and the cell stays
        // NULL.
        QSignalSpy refused(&m, &TGridModel::EditRefused); // the grid shows the column's range
        QVERIFY(!TypeSplit(m, 2, m.ColumnIndex("INT_ASPLIT2"), 256, false));
        QCOMPARE(refused.count(), 1);
        QVERIFY(m.Value(2, "INT_ASPLIT2").isNull());
        // A virtual intersection refuses the edit, and the record stays "N".
        QVERIFY(!TypeSplit(m, 3, m.ColumnIndex("INT_ASPLIT2"), 10, true));
        QCOMPARE(m.State(3), QStringLiteral("N"));
    }

    void pastes_data()
    {
        QTest::addColumn<int>("rec");
        // Going by the row names, mode 0 pastes the cycle fields, 1 the splits and 2 both.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("virt");
        QTest::addColumn<bool>("ok");
        // Afterwards: rec's cycle, active, A1, sum A, offset; the cycle of rec+1 and
        // rec+2; the states of rec, rec+1, rec+2.
        QTest::addColumn<QString>("expected");

        // Row 8 is record 7, the first of index 4's block, so the pasted cycle 100 also reaches
        // records 8 and 9.
        QTest::newRow("all on row 8") << 7 << 2 << CopiedRow() << false << true << "100 1 30 100 7 | 100 100 | I I I";
        QTest::newRow("splits on row 8") << 7 << 1 << CopiedRow() << false << true << "- - 30 100 7 | - - | I N N";
        QTest::newRow("cycle on row 8") << 7 << 0 << CopiedRow() << false << true << "100 1 - - - | 100 100 | I I I";
        // Record 8 is not a cycle record, so mode 2 pastes only its splits and offset.
        QTest::newRow("all on row 9 leaves cycle") << 8 << 2 << CopiedRow() << false << true << "- - 30 100 7 | - - | I N N";
        // Record 0 is index 1's only record, so nothing is copied down.
        QTest::newRow("cycle on row 1 not copied down") << 0 << 0 << CopiedRow() << false << true << "100 1 - - - | - - | I N N";
        QTest::newRow("y is not ticked") << 7 << 0 << CopiedRow("y") << false << true << "100 0 - - - | 100 100 | I I I";
        // One field short or one too many leaves the grid unchanged, although the result still
        // reports Ok.
        QTest::newRow("25 fields") << 7 << 2 << CopiedRow().section('\t', 0, 24) << false << true << "- - - - - | - - | N N N";
        QTest::newRow("27 fields") << 7 << 2 << CopiedRow() + "\t1" << false << true << "- - - - - | - - | N N N";
        // A split of 300 fails the whole paste, and no other field of the row is written.
        QTest::newRow("split 300 refused") << 7 << 2 << CopiedRow("Y", "300") << false << false << "- - - - - | - - | N N N";
        // A virtual intersection takes nothing, with Ok still true.
        QTest::newRow("virtual") << 7 << 2 << CopiedRow() << true << true << "- - - - - | - - | N N N";
    }
    void pastes()
    {
        QFETCH(int, rec);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(bool, virt);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        TGridModel m;
        Load(m, 5);
        // The int column is cast to the paste-mode enum.
        const TEditResult r = PasteSplitRow(&m, rec, text, TSplitPasteMode(mode), virt);
        QCOMPARE(r.Ok, ok);
        // NULL and empty values both print as '-', matching the expected strings.
        auto v = [&m](int rec, const char *col) {
            const QVariant x = m.Value(rec, QString::fromLatin1(col));
            return x.isNull() || x.toString().isEmpty() ? QStringLiteral("-") : x.toString();
        };
        // The nine values fill %1-%9, and the second arg call fills %10.
        const QString got = QStringLiteral("%1 %2 %3 %4 %5 | %6 %7 | %8 %9 %10")
                                .arg(v(rec, "SA_CYCLELENGTH"), v(rec, "SA_ACTIVE"), v(rec, "INT_ASPLIT1"), v(rec, "SumA"),
                                     v(rec, "INT_OFFSET"), v(rec + 1, "SA_CYCLELENGTH"), v(rec + 2, "SA_CYCLELENGTH"),
                                     m.State(rec), m.State(rec + 1))
                                .arg(m.State(rec + 2));
        QCOMPARE(got, expected);
        // The row's own numbers are never pasted.
        QCOMPARE(m.Value(rec, "INT_TPLANINDEX").toInt(), rec + 1);
        QCOMPARE(m.Value(rec, "SA_APLANINDEX").toInt(), CycleIndexOfRecord(rec));
    }

    void copyRow()
    {
        QVERIFY(FDb.Run(kPlan6));
        TGridModel m;
        Load(m, 6);
        // Record 2 is time-plan index 3 in cycle index 2's block: the stored active value 1 comes
        // out as "Y", and the unstored A3..B8 come out as "0" pairs, not empty fields.
        QStringList f{"2", "120", "4", "Y", "3", "A", "B", "70", "70", "50", "50"};
        for (int n = 3; n <= 8; ++n)
            f << "0" << "0";
        // Sums 70 + 50 = 120 on both rings, then the offset 7.
        f << "120" << "120" << "7";
        QCOMPARE(SplitRowText(m, 2), f.join(QLatin1Char('\t')));
    }

    // A plan whose every row has cycle 0 and no splits matches.
    void validationOfEmptyPlan()
    {
        TGridModel m;
        Load(m, 5);
        QString mark;
        // -1 is the no-mismatch result.
        QCOMPARE(ValidateSplits(&m, &mark), -1);
    }

    void validationMarks()
    {
        QVERIFY(FDb.Run(kPlan6));
        TGridModel m;
        Load(m, 6);
        QString mark;
        // Row 4 sums 120 on both rings against the cycle 120 of index 2: every stored row matches.
        QCOMPARE(ValidateSplits(&m, &mark), -1);
        // Ring B of record 2 becomes 60 + 50 = 110 against cycle 120, so record 2 is reported and
        // its Validate cell shows the mark.
        QVERIFY(TypeSplit(m, 2, m.ColumnIndex("INT_BSPLIT1"), 60, false));
        QCOMPARE(ValidateSplits(&m, &mark), 2);
        QCOMPARE(mark, QStringLiteral("2"));
        QCOMPARE(m.Text(2, m.ColumnIndex("Validate")), QStringLiteral("2"));
        // Record 1 now sums 70 + 10 = 80 and comes first in record order; record 2's old mark is
        // cleared, so only the reported record keeps a mark.
        QVERIFY(TypeSplit(m, 1, m.ColumnIndex("INT_ASPLIT2"), 10, false));
        QCOMPARE(ValidateSplits(&m, &mark), 1);
        QCOMPARE(mark, QStringLiteral("1"));
        QCOMPARE(m.Text(2, m.ColumnIndex("Validate")), QString());
    }

    void required()
    {
        TGridModel m;
        Load(m, 5);
        // An untouched empty plan passes.
        QVERIFY(CheckSplitRows(m).Ok);
        // Record 9 lies in index 4's block (records 7-9), whose cycle record 7 has no cycle, so
        // the split asks for a cycle length.
        QVERIFY(TypeSplit(m, 9, m.ColumnIndex("INT_ASPLIT1"), 10, false));
        const TGridCheckResult c = CheckSplitRows(m);
        QCOMPARE(c.Problem, TGridCheckResult::Required);
        QCOMPARE(c.Record, 9);
        QCOMPARE(c.Column, m.ColumnIndex("SA_CYCLELENGTH"));
        // A cycle on record 7 is copied down to record 9 and satisfies the check.
        QVERIFY(TypeSplit(m, 7, m.ColumnIndex("SA_CYCLELENGTH"), 80, false));
        QVERIFY(CheckSplitRows(m).Ok);
    }

    // Deleted rows: the answer No keeps the cycle rows, any other deletes them too.
    void deleteKeepsOrDropsCycles_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("cycles");
        // keep true stands for the answer No: cycle index 2's row stays although its time-plan row
        // 2 is gone.
        QTest::newRow("No keeps") << true << QStringList{"1 100 3 1", "2 120 4 1"};
        // Yes also deletes cycle index 2's row, even though time-plan rows 3 and 4 of the same
        // index remain.
        QTest::newRow("Yes deletes") << false << QStringList{"1 100 3 1"};
    }
    void deleteKeepsOrDropsCycles()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, cycles);
        QVERIFY(FDb.Run(kPlan6));
        TGridModel m;
        Load(m, 6);
        // Record 1 is stored time-plan index 2 of cycle index 2.
        m.MarkDeleted(1);
        m.MarkDeleted(12); // never stored: writes nothing
        const TSplitSaveResult r = SaveSplits(DM->Con(), dtMariaDB, m, kLc, kSa, 6, keep);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // One time-plan delete, plus one cycle-row delete when the cycle rows are not kept.
        QCOMPARE(r.Count, keep ? 1 : 2);
        QCOMPARE(TimeRows(kLc, 6), (QStringList{"1 60 60 40 5", "3 70 70 50 7", "4 60 60 60 8"}));
        QCOMPARE(CycleRows(kSa, 6), cycles);
    }

    // The third statement fails: no table changes, the model keeps its edits.
    void failureRollsBack()
    {
        QVERIFY(FDb.Run(kPlan6));
        // The guard table already holds 77, so the trigger's insert hits its primary key and fails
        // any time-plan insert with offset 77; the upsert's INSERT fires it even for a stored row.
        QVERIFY(FDb.Run("CREATE TABLE TPLAN_GUARD (V INT NOT NULL PRIMARY KEY); INSERT INTO TPLAN_GUARD VALUES (77);"
                        "CREATE TRIGGER TPLAN_GUARD_T BEFORE INSERT ON SCS_M_INTTPLAN FOR EACH ROW "
                        "INSERT INTO TPLAN_GUARD (V) SELECT 77 FROM DUAL WHERE NEW.INT_OFFSET = 77;"));
        TGridModel m;
        Load(m, 6);
        // The three edits are saved in record order, so the failing offset 77 on record 2 comes
        // third.
        QVERIFY(TypeSplit(m, 0, m.ColumnIndex("INT_OFFSET"), 9, false));
        QVERIFY(TypeSplit(m, 1, m.ColumnIndex("INT_ASPLIT1"), 71, false));
        QVERIFY(TypeSplit(m, 2, m.ColumnIndex("INT_OFFSET"), 77, false));
        // Table contents before the save, to compare after the failure.
        const QStringList times = TimeRows(kLc, 6);
        const QStringList cycles = CycleRows(kSa, 6);
        const TSplitSaveResult r = SaveSplits(DM->Con(), dtMariaDB, m, kLc, kSa, 6, false);
        QVERIFY(!r.Ok);
        QVERIFY(!r.Error.isEmpty());
        QCOMPARE(TimeRows(kLc, 6), times);
        QCOMPARE(CycleRows(kSa, 6), cycles);
        // A failed save leaves the record states and values of the model as typed.
        QCOMPARE(m.State(0), QStringLiteral("M"));
        QCOMPARE(m.Value(1, "INT_ASPLIT1").toInt(), 71);
        QCOMPARE(m.Value(2, "INT_OFFSET").toInt(), 77);
        // The trigger is dropped so that later time-plan inserts are not affected; the guard table
        // is left behind.
        QVERIFY(Exec("DROP TRIGGER TPLAN_GUARD_T"));
    }

    void planNumbers()
    {
        // Plan 1 has cycle, time-plan and day-plan rows; plan 2 lacks a time-plan row, plan 3 has
        // only one, and plan 10 has all three.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 1; DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1;"
                        "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 1;"
                        "INSERT INTO SCS_M_SAAPLAN VALUES (1, 1, 1, 100, 0, 1), (1, 2, 1, 100, 0, 1), (1, 10, 1, 90, 0, 1);"
                        "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX) VALUES (1, 1, 1), (1, 3, 1), (1, 10, 2);"
                        "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX) VALUES (1, 1, 1), (1, 2, 1), (1, 10, 4);"));
        // Arguments are group and intersection. Entry n-1 stands for plan n and is 1 only when all
        // three tables hold that plan: plans 1 and 10 here.
        const QVector<int> chk = CheckPlanNumbers(DM->Con(), dtMariaDB, 1, 1);
        QCOMPARE(chk, (QVector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        // Intersection 999 has no rows, so all ten entries are 0.
        const QVector<int> none = CheckPlanNumbers(DM->Con(), dtMariaDB, 1, 999);
        QCOMPARE(none, QVector<int>(10, 0));
    }

    // Plan 1 copied to #2 and #3 (and to #1, which is passed over).
    void copyPlan()
    {
        // Plan 3 starts with a cycle index 5 row and a time-plan index 9 row that the copy must
        // replace, and plan 2 starts empty for group 1.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN <= 3;"
                        "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 1 AND INT_TPLAN <= 3;"
                        "INSERT INTO SCS_M_SAAPLAN VALUES (1, 1, 1, 100, 3, 1), (1, 1, 2, 140, 0, 0), (1, 3, 5, 80, 0, 1);"
                        "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_BSPLIT1, INT_ASPLIT2, INT_OFFSET) "
                        "VALUES (1, 1, 1, 50, 50, 50, 3), (1, 1, 2, 70, 70, 70, 4), (1, 3, 9, 1, 1, 1, 1);"));
        // Group 2's plan 2, compared afterwards so that the copy stays within group 1.
        const QStringList otherGroup = CycleRows(2, 2);
        TGridModel split;
        // Plan 1 of intersection 1 and group 1, not virtual, loaded without an error string.
        QVERIFY(LoadSplitGrid(DM->Con(), &split, 1, 1, 1, 0));
        const TSplitSaveResult r
            = CopyPlan(DM->Con(), dtMariaDB, split, 1, 1, 1, {1, 2, 3}, ReadPlanTargets(DM->Con(), 1, 1, {1, 2, 3}));
        QVERIFY2(r.Ok, qPrintable(r.Error));
        for (int plan : {1, 2, 3}) {
            // Each target ends with exactly plan 1's two stored indexes: plan 3's extra rows are
            // gone, and no rows are added for the grid's unstored records.
            QCOMPARE(CycleRows(1, plan), (QStringList{"1 100 3 1", "2 140 0 0"}));
            QCOMPARE(TimeRows(1, plan), (QStringList{"1 50 50 50 3", "2 70 70 70 4"}));
        }
        // The other group's rows are unchanged.
        QCOMPARE(CycleRows(2, 2), otherGroup);
    }

    // The demo city's plans 1-4: complete for every intersection, ring sums equal
    // to their row's cycle length, day plans naming stored cycle and time-plan rows.
    void demoPlans()
    {
        // Main intersections only: a NULL or 0 MAIN_LCNO, 40 in the demo city.
        const QStringList lcs = Column("SELECT CONCAT(INT_LCNO, ' ', INT_SANO) FROM SCS_M_INTLC WHERE COALESCE(MAIN_LCNO, 0) = 0 ORDER BY INT_LCNO");
        QCOMPARE(lcs.size(), 40);
        for (const QString &entry : lcs) {
            const int lc = entry.section(' ', 0, 0).toInt();
            const int sa = entry.section(' ', 1, 1).toInt();
            // Plans 1-4 are complete and plans 5-10 are absent for each of them.
            QCOMPARE(CheckPlanNumbers(DM->Con(), dtMariaDB, sa, lc), (QVector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
            for (int plan = 1; plan <= 4; ++plan) {
                TGridModel m;
                Load(m, plan, lc, sa);
                // The failure message names the intersection and plan.
                QVERIFY2(ValidateSplits(&m) == -1, qPrintable(QStringLiteral("%1 plan %2").arg(lc).arg(plan)));
                // Record 6 lies in cycle index 3's block, so each plan has at least three cycle
                // indexes with a length.
                QVERIFY(m.Value(6, "SA_CYCLELENGTH").toInt() > 0);
            }
        }
        // Day-plan rows naming a cycle index or time-plan index with no stored row: none for any
        // main intersection.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SADPLAN D JOIN SCS_M_INTLC L ON L.INT_SANO = D.SA_NO "
                        "AND COALESCE(L.MAIN_LCNO, 0) = 0 WHERE NOT EXISTS (SELECT 1 FROM SCS_M_SAAPLAN A WHERE "
                        "A.SA_NO = D.SA_NO AND A.SA_APLAN = D.SA_DPLAN AND A.SA_APLANINDEX = D.SA_CYCLE) OR NOT EXISTS "
                        "(SELECT 1 FROM SCS_M_INTTPLAN T WHERE T.INT_LCNO = L.INT_LCNO AND T.INT_TPLAN = D.SA_DPLAN "
                        "AND T.INT_TPLANINDEX = D.SA_SPLIT)"),
                 QStringList{"0"});
        // 80 day-plan rows across plans 1-4 in total.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_SADPLAN WHERE SA_DPLAN BETWEEN 1 AND 4"), QStringList{"80"});
    }

    void spinnerValues_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("plan");
        // ClampPlanNumber keeps values within 1-10: 0 and -4 become 1, and 15 becomes 10.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-4") << -4 << 1;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("15") << 15 << 10;
    }
    void spinnerValues()
    {
        QFETCH(int, value);
        QFETCH(int, plan);
        QCOMPARE(ClampPlanNumber(value), plan);
    }

    // The dialect statements of the upserts and the row generator.
    void dialects()
    {
        // The MariaDB form inserts all six columns and updates only the three value columns on a
        // duplicate key.
        QCOMPARE(UpsertSql(dtMariaDB, "SCS_M_SAAPLAN", {"SA_NO", "SA_APLAN", "SA_APLANINDEX"},
                           {"SA_CYCLELENGTH", "SA_IORATIO", "SA_ACTIVE"}, "A"),
                 QStringLiteral("INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, "
                                "SA_ACTIVE) VALUES (:SA_NO, :SA_APLAN, :SA_APLANINDEX, :SA_CYCLELENGTH, :SA_IORATIO, "
                                ":SA_ACTIVE) ON DUPLICATE KEY UPDATE SA_CYCLELENGTH = :SA_CYCLELENGTH, SA_IORATIO = "
                                ":SA_IORATIO, SA_ACTIVE = :SA_ACTIVE"));
        // The Oracle form uses the last argument, "A", as the MERGE alias, matches on the three
        // key columns and binds the same named parameters.
        QCOMPARE(UpsertSql(dtOracle, "SCS_M_SAAPLAN", {"SA_NO", "SA_APLAN", "SA_APLANINDEX"},
                           {"SA_CYCLELENGTH", "SA_IORATIO", "SA_ACTIVE"}, "A"),
                 QStringLiteral("MERGE INTO SCS_M_SAAPLAN A USING DUAL ON (A.SA_NO = :SA_NO AND A.SA_APLAN = :SA_APLAN AND "
                                "A.SA_APLANINDEX = :SA_APLANINDEX) WHEN MATCHED THEN UPDATE SET SA_CYCLELENGTH = "
                                ":SA_CYCLELENGTH, SA_IORATIO = :SA_IORATIO, SA_ACTIVE = :SA_ACTIVE WHEN NOT MATCHED THEN "
                                "INSERT (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES "
                                "(:SA_NO, :SA_APLAN, :SA_APLANINDEX, :SA_CYCLELENGTH, :SA_IORATIO, :SA_ACTIVE)"));
        // The Tibero generator counts LEVEL 1..10 from DUAL.
        QCOMPARE(RowGeneratorFromSql(dtTibero, 10, "PLAN_IDX", "C"),
                 QStringLiteral(" FROM (SELECT LEVEL AS PLAN_IDX FROM DUAL CONNECT BY LEVEL <= 10) C "));
        // The MariaDB generator numbers rows with a user variable over information_schema.TABLES,
        // cut to 10 by LIMIT.
        QCOMPARE(RowGeneratorFromSql(dtMariaDB, 10, "PLAN_IDX", "C"),
                 QStringLiteral(" FROM (SELECT @i:=@i+1 AS PLAN_IDX FROM information_schema.TABLES,(SELECT @i:=0) AS "
                                "dummy LIMIT 10) C "));
    }

    // Closes the fixture database after the last slot.
    void cleanupTestCase() { FDb.Close(); }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTodTimePlans)
#include "tst_tod_timeplans.moc"

// Ring signal maps of the TOD plan editor on the demo city: lamp codes as they
// are stored and shown by controller type, the ring commands and the steps a
// save then writes, the MIN/MAX, EOP and phase-count warnings, the phase
// write-back, a failing save, the signal-step code table and the workbook of
// both rings.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "EditorFixture.h"
#include "WorkbookSheets.h"
#include "core/texts/siLang.h"
#include "foundation/LcLookupSql.h"
#include "plans/TcdvTodUnit.h"
#include "plans/TodSignalMapUnit.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using WorkbookSheets::ReadSheets;
using namespace TodSignalMap;

namespace {

// Name of this suite's own database, opened once in initTestCase; every case below works on it.
const char *const kDb = "tst_tod_signalmaps";

// Demo controllers: 1 a four-lamp 2010, 2 a three-lamp 2010, 3 a 2004 one.
constexpr int kLc4L = 1;
constexpr int kLc3L = 2;
constexpr int kLc2004 = 3;
// A plan class no demo row uses (time-difference #2 of a 2010, time-difference of a 2004 is 2).
constexpr int kFree2010 = 3;

// "step veh1 ped1 veh2 ped2 min max eop" of every stored step of a ring.
QStringList Steps(int lc, int planClass, int ring)
{
    // Only stored rows come back, ordered by step number. A step that was deleted or never written
    // is simply missing from the list. CONCAT_WS joins the fields with single spaces, so "1 1 48
    // 48 16 20 0 0" reads as step 1, VEH1 1, PED1 48, VEH2 48, PED2 16, MIN 20, MAX 0, EOP 0.
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_STEPNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, "
                                 "INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = %1 AND "
                                 "INT_PLANCLSS = %2 AND INT_RING = %3 ORDER BY INT_STEPNO")
                      .arg(lc)
                      .arg(planClass)
                      .arg(ring));
}

// "phase ring min max yellow" of every phase row.
QStringList Phases(int lc, int planClass)
{
    // CONCAT_WS leaves NULL arguments out. The COALESCE to '-' therefore keeps five fields in
    // every line, so a NULL split or yellow shows as "-" instead of shifting the others left. The
    // order by phase, then ring, puts ring A's row of a phase just before ring B's.
    return Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_PHASENO, INT_RING, COALESCE(INT_MINSPLIT,'-'), "
                                 "COALESCE(INT_MAXSPLIT,'-'), COALESCE(INT_YELLOW,'-')) FROM SCS_M_INTPHASE WHERE "
                                 "INT_LCNO = %1 AND INT_PLANCLSS = %2 ORDER BY INT_PHASENO, INT_RING")
                      .arg(lc)
                      .arg(planClass));
}

// Writes one cell the way an edit does. After setting the value it recomputes the row state from
// the row's key, so a stored step turns M and an unstored one turns I. failedSaveRollsBack relies
// on this: step 1 of ring A becomes M and step 6 of ring B becomes I.
void Set(TGridModel &m, int rec, const QString &column, const QVariant &v)
{
    m.SetValue(rec, m.ColumnIndex(column), v);
    m.SetState(rec, GetStateVal(&m, rec, m.StateIdx(), m.KeyValueIdx()));
}

// A ring whose steps are given as "min max eop" (empty step: "").
void Ring(TGridModel &m, const QStringList &steps)
{
    // InitRingGrid resets the whole grid first, so anything the model held before is replaced.
    // Only the MIN, MAX and EOP of the listed steps are then written.
    InitRingGrid(&m);
    for (int i = 0; i < steps.size(); ++i) {
        // An empty entry leaves that step as InitRingGrid made it. This keeps gaps between given
        // steps, as in minMaxExclusion's third step.
        if (steps.at(i).isEmpty())
            continue;
        // QStringList::value returns an empty string past the end, and its toInt is 0. A short
        // entry such as "5" therefore means MIN 5, MAX 0, EOP 0.
        const QStringList f = steps.at(i).split(QLatin1Char(' '));
        Set(m, i, "INT_MINSPLIT", f.value(0).toInt());
        Set(m, i, "INT_MAXSPLIT", f.value(1).toInt());
        Set(m, i, "INT_EOP", f.value(2).toInt());
    }
}

// Looks a message key up in the editor's text table. Expected warnings are then compared to the
// texts the code under test builds, not to literal strings.
QString Text(const char *key)
{
    return siText(TcdvTod::TextTable, QString::fromLatin1(key));
}

// The signal map of intersection 1, plan class 1, that the cases below start
// from: ring A steps 1 (01 30 30 10, MIN 20) and 2 (02 30 30 30, EOP), ring B
// steps 1 (30 30 01 30 .., MAX 40) and 2 (30 30 02 30 .., EOP).
const char *const kMapOfOne
    = "INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_PED1, INT_VEH2, "
      "INT_PED2, "
      "INT_VEH3, INT_PED3, INT_VEH4, INT_PED4, INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, INT_PED7, INT_VEH8, "
      "INT_PED8, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) VALUES "
      "(1, 1, 1, 1, 1, 48, 48, 16, 48, 48, 48, 48, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0),"
      "(1, 1, 1, 2, 2, 48, 48, 48, 48, 48, 48, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1),"
      "(1, 1, 2, 1, 48, 48, 1, 48, 48, 16, 48, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0),"
      "(1, 1, 2, 2, 48, 48, 2, 48, 48, 48, 48, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);";

} // namespace

// Cases run against the demo city's intersections. init restores both tables from snapshots before
// every case, and it also clears plan classes 2 and up and intersection 1, so cases never see each
// other's writes.
class TestTodSignalMaps : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // The save of the rings over the steps as stored now (read as the page reads them).
    static TSignalMapSaveResult Save(const TGridModel &a, const TGridModel &b, int lc, int planClass, TLcTypeEx type)
    {
        // Both rings are read again from the database, independent of the edited a and b. They
        // form the stored baseline that SaveSignalMaps compares the edits against, so only rows
        // differing from what is stored get written.
        TGridModel readA, readB;
        LoadRing(DM->Con(), &readA, lc, planClass, 1);
        LoadRing(DM->Con(), &readB, lc, planClass, 2);
        const auto stored = NewStoredSteps();
        ReadStoredSteps(stored.get(), lc, planClass, readA, readB);
        const auto phases = NewStoredPhases();
        // A failed phase read is reported as a failed save with its own error text. The callers'
        // QVERIFY2 on Ok then prints it, instead of saving against an empty phase list.
        if (!ReadStoredPhases(DM->Con(), phases.get(), lc, planClass))
            return TSignalMapSaveResult{false, 0, 0, false, QStringLiteral("phases not read")};
        return SaveSignalMaps(DM->Con(), a, b, lc, planClass, type, *stored, *phases);
    }

    // LoadRing reports failure with a negative result and an error text. A QVERIFY in this helper
    // ends only the helper, and QTest still records the failure. Every load must give exactly
    // StepCount records, whatever number of steps are stored.
    void Load(TGridModel &m, int lc, int planClass, int ring)
    {
        QString error;
        QVERIFY2(LoadRing(DM->Con(), &m, lc, planClass, ring, &error) >= 0, qPrintable(error));
        QCOMPARE(m.RecordCount(), StepCount);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        // Copies the demo tables once, before any case runs. They are the untouched state that
        // init and demoMaps copy back.
        QVERIFY(FDb.Run("CREATE TABLE SIGMAP_SNAP AS SELECT * FROM SCS_M_INTSIGMAP;"
                        "CREATE TABLE PHASE_SNAP AS SELECT * FROM SCS_M_INTPHASE;"));
    }
    void init()
    {
        // The trigger is dropped first because failedSaveRollsBack creates it and a leftover would
        // make every later save fail. The two deletes leave plan classes 2 and 3 empty for every
        // intersection, which codesAsSaved uses as free classes, and leave intersection 1 empty
        // until kMapOfOne refills it.
        QVERIFY(FDb.Run("DROP TRIGGER IF EXISTS SIGMAP_FAIL;"
                        "DELETE FROM SCS_M_INTSIGMAP; INSERT INTO SCS_M_INTSIGMAP SELECT * FROM SIGMAP_SNAP;"
                        "DELETE FROM SCS_M_INTPHASE; INSERT INTO SCS_M_INTPHASE SELECT * FROM PHASE_SNAP;"
                        "DELETE FROM SCS_M_INTSIGMAP WHERE INT_PLANCLSS >= 2;"
                        "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1;"));
        // Puts back the two stored steps of each ring of intersection 1, plan class 1 that most
        // cases start from.
        QVERIFY(FDb.Run(kMapOfOne));
    }

    // Every non-virtual demo intersection: codes valid for its type, the rings
    // giving back each phase row's min split, max split and yellow, so that an
    // unchanged save changes no phase row and raises no MIN/MAX, EOP or
    // phase-count warning.
    void demoMaps()
    {
        // Undoes init's deletions of the signal map, so every demo intersection is checked with
        // its stored steps.
        QVERIFY(FDb.Run("DELETE FROM SCS_M_INTSIGMAP; INSERT INTO SCS_M_INTSIGMAP SELECT * FROM SIGMAP_SNAP;"));
        // A row counts here when MAIN_LCNO is NULL or 0.
        const QStringList lcs
            = Column("SELECT INT_LCNO FROM SCS_M_INTLC WHERE COALESCE(MAIN_LCNO, 0) = 0 ORDER BY INT_LCNO");
        // Guards against an empty or partial demo database, which would make the loop pass
        // vacuously.
        QVERIFY(lcs.size() >= 40);
        for (const QString &lcText : lcs) {
            const int lc = lcText.toInt();
            const TLcTypeEx type = SelectLcTypeEx(DM->Con(), lc);
            TGridModel a, b;
            Load(a, lc, 1, 1);
            Load(b, lc, 1, 2);
            for (TGridModel *m : {&a, &b})
                for (int rec = 0; rec < StepCount; ++rec)
                    for (const QString &c : LampColumns()) {
                        bool vehicle = false;
                        // Only the out-parameter matters here: it tells whether the column is a
                        // vehicle or a pedestrian lamp.
                        IsLampColumn(c, &vehicle);
                        const QString text = m->Text(rec, m->ColumnIndex(c));
                        // The shown text is read as hex, so "30" is 48. CellCode must give that
                        // same number back, meaning every loaded cell already shows a code the
                        // controller type accepts.
                        QVERIFY2(CellCode(text, type, vehicle) == text.toInt(nullptr, 16),
                                 qPrintable(QStringLiteral("%1 step %2 %3 %4").arg(lc).arg(rec + 1).arg(c, text)));
                    }
            // Index k of a list is phase k+1 of that ring. Its MinSplit, MaxSplit and Yellow must
            // equal the phase table's row for phase k+1.
            const QList<TRingPhase> lists[2] = {BuildRingPhaseList(a), BuildRingPhaseList(b)};
            for (int ring = 1; ring <= 2; ++ring) {
                QStringList fromRings;
                for (int k = 0; k < lists[ring - 1].size(); ++k) {
                    const TRingPhase &p = lists[ring - 1].at(k);
                    fromRings << QStringLiteral("%1 %2 %3 %4").arg(k + 1).arg(p.MinSplit).arg(p.MaxSplit).arg(p.Yellow);
                }
                QCOMPARE(fromRings,
                         Column(QStringLiteral("SELECT CONCAT_WS(' ', INT_PHASENO, INT_MINSPLIT, INT_MAXSPLIT, "
                                               "INT_YELLOW) FROM SCS_M_INTPHASE WHERE INT_LCNO = %1 AND "
                                               "INT_PLANCLSS = 1 AND INT_RING = %2 ORDER BY INT_PHASENO")
                                    .arg(lc)
                                    .arg(ring)));
            }
            // An unchanged save raises none of its warnings and writes no step.
            const QString where = QString::number(lc);
            // An empty string means no MIN/MAX warning.
            QCOMPARE(CheckRingMinMax(a, b), QString());
            QVERIFY2(CheckRingEOP(lists[0], lists[1]).isEmpty(), qPrintable(where));
            QVERIFY2(CheckPhaseCount(DM->Con(), lc, 1, lists[0], lists[1]).isEmpty(), qPrintable(where));
            // Count is the number of steps the save wrote. With unchanged rings it must be 0.
            const TSignalMapSaveResult saved = Save(a, b, lc, 1, type);
            QVERIFY2(saved.Ok, qPrintable(saved.Error));
            QCOMPARE(saved.Count, 0);
        }
    }

    // Lamp cell painting by controller type, cell kind and the number the text reads.
    void lampPaint_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("vehicle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paint");
        // Paint is kept as an int in the data column, so the enum needs no registration with
        // QTest. lpNone means the cell keeps the row's own colours.
        const struct
        {
            const char *Name;
            TLcTypeEx Type;
            bool Vehicle;
            const char *Text;
            TLampPaint Paint;
        } rows[] = {
            {"2004 veh 00 off", lct2004, true, "00", lpOff},
            {"2004 veh 01 green", lct2004, true, "01", lpGreen},
            {"2004 veh 04 green", lct2004, true, "04", lpGreen},
            {"2004 veh 40 green", lct2004, true, "40", lpGreen},
            {"2004 veh 02 amber", lct2004, true, "02", lpAmber},
            {"2004 veh 03 amber", lct2004, true, "03", lpAmber},
            {"2004 veh 20 amber", lct2004, true, "20", lpAmber},
            {"2004 veh 30 rose", lct2004, true, "30", lpRose},
            {"2004 veh 80 row colours", lct2004, true, "80", lpNone},
            {"4L veh 10 green", lct2010_4L, true, "10", lpGreen},
            {"4L veh 05 row colours", lct2010_4L, true, "05", lpNone},
            {"2004 ped 00 off", lct2004, false, "00", lpOff},
            {"2004 ped 10 green", lct2004, false, "10", lpGreen},
            {"4L ped 20 green", lct2010_4L, false, "20", lpGreen},
            {"4L ped 30 rose", lct2010_4L, false, "30", lpRose},
            {"4L ped 01 row colours", lct2010_4L, false, "01", lpNone},
            {"3L veh 00 off", lct2010_3L, true, "00", lpOff},
            {"3L veh 01 green", lct2010_3L, true, "01", lpGreen},
            {"3L ped 05 green", lct2010_3L, false, "05", lpGreen},
            {"3L veh 50 green", lct2010_3L, true, "50", lpGreen},
            {"3L veh 02 amber", lct2010_3L, true, "02", lpAmber},
            {"3L ped 30 amber", lct2010_3L, false, "30", lpAmber},
            {"3L veh 04 rose", lct2010_3L, true, "04", lpRose},
            {"3L veh 40 rose", lct2010_3L, true, "40", lpRose},
            {"3L veh 15 right digit green", lct2010_3L, true, "15", lpGreen},
            {"3L veh 12 right digit amber", lct2010_3L, true, "12", lpAmber},
            {"3L ped 24 right digit rose", lct2010_3L, false, "24", lpRose},
            {"3L veh 08 row colours", lct2010_3L, true, "08", lpNone},
            {"3L veh 80 row colours", lct2010_3L, true, "80", lpNone},
            {"R row colours", lct2004, true, "R", lpNone},
            {"empty row colours", lct2010_3L, true, "", lpNone},
        };
        for (const auto &r : rows)
            QTest::newRow(r.Name) << int(r.Type) << r.Vehicle << QString::fromLatin1(r.Text) << int(r.Paint);
    }
    void lampPaint()
    {
        QFETCH(int, type);
        QFETCH(bool, vehicle);
        QFETCH(QString, text);
        QFETCH(int, paint);
        // Only the text, the controller type and the cell kind decide the paint; no model is
        // involved.
        QCOMPARE(int(LampPaint(text, TLcTypeEx(type), vehicle)), paint);
    }

    // Text typed into step 5 of ring A, the integer a save stores, and the text shown after
    // reloading. A text the type does not take is stored as 0 and shown "00", for example "05" in
    // a 2004 vehicle cell or "16" in a three-lamp pedestrian cell. An accepted one is stored as
    // its hex value: "15" becomes 21.
    void codesAsSaved_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<int>("planClass");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2004 pedestrian 01") << kLc2004 << 2 << int(lct2004) << "INT_PED1"
                                            << "01" << 0 << "00";
        QTest::newRow("2004 vehicle 80") << kLc2004 << 2 << int(lct2004) << "INT_VEH1"
                                         << "80" << 128 << "80";
        QTest::newRow("2004 vehicle 08") << kLc2004 << 2 << int(lct2004) << "INT_VEH3"
                                         << "08" << 8 << "08";
        QTest::newRow("2004 pedestrian 20") << kLc2004 << 2 << int(lct2004) << "INT_PED8"
                                            << "20" << 32 << "20";
        QTest::newRow("2004 vehicle 05") << kLc2004 << 2 << int(lct2004) << "INT_VEH2"
                                         << "05" << 0 << "00";
        QTest::newRow("four lamps pedestrian 40") << kLc4L << kFree2010 << int(lct2010_4L) << "INT_PED2"
                                                  << "40" << 0 << "00";
        QTest::newRow("four lamps vehicle 40") << kLc4L << kFree2010 << int(lct2010_4L) << "INT_VEH2"
                                               << "40" << 64 << "40";
        QTest::newRow("three lamps 15") << kLc3L << kFree2010 << int(lct2010_3L) << "INT_VEH1"
                                        << "15" << 21 << "15";
        QTest::newRow("three lamps 16") << kLc3L << kFree2010 << int(lct2010_3L) << "INT_PED1"
                                        << "16" << 0 << "00";
        QTest::newRow("three lamps 58 pedestrian") << kLc3L << kFree2010 << int(lct2010_3L) << "INT_PED4"
                                                   << "58" << 88 << "58";
        QTest::newRow("three lamps 21") << kLc3L << kFree2010 << int(lct2010_3L) << "INT_VEH5"
                                        << "21" << 33 << "21";
        QTest::newRow("R") << kLc2004 << 2 << int(lct2004) << "INT_VEH1"
                           << "R" << 0 << "00";
        QTest::newRow("empty") << kLc3L << kFree2010 << int(lct2010_3L) << "INT_VEH1"
                               << "" << 0 << "00";
    }
    void codesAsSaved()
    {
        QFETCH(int, lc);
        QFETCH(int, planClass);
        QFETCH(int, type);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        TGridModel a, b;
        Load(a, lc, planClass, 1);
        Load(b, lc, planClass, 2);
        // Record 4 is step 5. init left these plan classes empty, so this is a new row, and the
        // save writes exactly one step.
        Set(a, 4, column, text);
        const TSignalMapSaveResult r = Save(a, b, lc, planClass, TLcTypeEx(type));
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 1);
        QCOMPARE(Column(QStringLiteral("SELECT %1 FROM SCS_M_INTSIGMAP WHERE INT_LCNO = %2 AND INT_PLANCLSS = %3 "
                                       "AND INT_RING = 1 AND INT_STEPNO = 5")
                            .arg(column)
                            .arg(lc)
                            .arg(planClass)),
                 QStringList{QString::number(stored)});
        // Reloading reads the stored row back. It must come back unchanged (N) and carry its full
        // key, with step 5 on ring 1.
        Load(a, lc, planClass, 1);
        QCOMPARE(a.Text(4, a.ColumnIndex(column)), shown);
        QCOMPARE(a.State(4), QStringLiteral("N"));
        QCOMPARE(a.KeyValue(4), (TRowKey{lc, planClass, 1, 5}));
    }

    void load()
    {
        // Steps 33 and 0 lie outside 1..32 and must be dropped on load. Step 32 holds 255, the
        // largest byte, to check the two-digit display.
        QVERIFY(Exec("INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1) VALUES "
                     "(1, 3, 1, 33, 16), (1, 3, 1, 0, 16), (1, 3, 1, 32, 255)"));
        TGridModel a;
        // Plan class 1 of intersection 1 holds exactly kMapOfOne's two ring A steps.
        Load(a, kLc4L, 1, 1);
        // step 1 of ring A: VEH1 1, PED1 48, VEH2 48, PED2 16, MIN 20
        QCOMPARE(a.Text(0, a.ColumnIndex("INT_VEH1")), QStringLiteral("01"));
        QCOMPARE(a.Text(0, a.ColumnIndex("INT_PED1")), QStringLiteral("30"));
        QCOMPARE(a.Text(0, a.ColumnIndex("INT_PED2")), QStringLiteral("10"));
        QCOMPARE(a.Value(0, "INT_MINSPLIT").toInt(), 20);
        QCOMPARE(a.Value(1, "INT_EOP").toInt(), 1);
        QCOMPARE(a.KeyValue(1), (TRowKey{1, 1, 1, 2}));
        for (int rec = 2; rec < StepCount; ++rec) {
            // Unstored records still get their step number rec + 1 and state N, so the grid always
            // shows all StepCount steps.
            QVERIFY(a.KeyValue(rec).IsEmpty());
            QCOMPARE(a.Value(rec, "INT_STEPNO").toInt(), rec + 1);
            QCOMPARE(a.State(rec), QStringLiteral("N"));
        }
        // steps outside 1..32 have no place
        Load(a, kLc4L, kFree2010, 1);
        // 255 shows as "FF": upper-case hex, two digits.
        QCOMPARE(a.Text(31, a.ColumnIndex("INT_VEH1")), QStringLiteral("FF"));
        QCOMPARE(a.KeyValue(31), (TRowKey{1, 3, 1, 32}));
        for (int rec = 0; rec < 31; ++rec)
            QVERIFY(a.KeyValue(rec).IsEmpty());
    }

    void minMaxExclusion()
    {
        TGridModel a;
        Ring(a, {"0 5 0", "7 0 0", ""});
        const int min = a.ColumnIndex("INT_MINSPLIT"), max = a.ColumnIndex("INT_MAXSPLIT");
        // MIN and MAX of a step exclude each other. With MAX 5 set, MIN is locked; with MIN 7, MAX
        // is locked; with both 0, both are open.
        QVERIFY(!RingCellEditable(a, 0, min));
        QVERIFY(RingCellEditable(a, 0, max));
        QVERIFY(RingCellEditable(a, 1, min));
        QVERIFY(!RingCellEditable(a, 1, max));
        QVERIFY(RingCellEditable(a, 2, min) && RingCellEditable(a, 2, max));
        // Clearing MAX to 0 opens MIN again, so the lock follows the current values, not the
        // loaded ones.
        a.SetValue(0, max, 0);
        QVERIFY(RingCellEditable(a, 0, min));
        // The step number is never editable, while any lamp column, even the last one, is.
        QVERIFY(!RingCellEditable(a, 0, a.ColumnIndex("INT_STEPNO")));
        QVERIFY(RingCellEditable(a, 0, a.ColumnIndex("INT_PED8")));
    }

    // Ring A of intersection 1, plan class 1 holds steps 1 (01 30 30 10, MIN 20)
    // and 2 (02 30 30 30, EOP); each command, then a save, gives the stored steps.
    void commands_data()
    {
        // Each case runs one ring command on ring A of intersection 1, plan class 1. It checks the
        // states of the first four records and then the steps a save stores.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("steps");
        // One character per record, read with states.at(rec).
        QTest::addColumn<QString>("states"); // states of records 0..3
        const QStringList demo{"1 1 48 48 16 20 0 0", "2 2 48 48 48 0 0 1"};
        // Inserting at record 0 moves the contents down one step while the step numbers stay.
        // Records 0 and 1 were stored, so they turn M. Record 2 receives old step 2 but has no
        // stored row, so it turns I. Record 3 is untouched (N).
        QTest::newRow("insert at 1") << "insert0"
                                     << QStringList{"1 0 0 0 0 0 0 0", "2 1 48 48 16 20 0 0", "3 2 48 48 48 0 0 1"}
                                     << "MMIN";
        QTest::newRow("insert at 2") << "insert1"
                                     << QStringList{"1 1 48 48 16 20 0 0", "2 0 0 0 0 0 0 0", "3 2 48 48 48 0 0 1"}
                                     << "NMIN";
        // Record 5 and everything below it are empty, so the rows shifted by the insert hold
        // nothing. No state changes and no step is written.
        QTest::newRow("insert below the map") << "insert5" << demo << "NNNN";
        // Deleting shifts the later contents up. Stored step 2 stays as a row of zeros instead of
        // being removed, because its record turned M, not deleted.
        QTest::newRow("delete 1") << "delete0" << QStringList{"1 2 48 48 48 0 0 1", "2 0 0 0 0 0 0 0"} << "MMNN";
        QTest::newRow("delete 2") << "delete1" << QStringList{"1 1 48 48 16 20 0 0", "2 0 0 0 0 0 0 0"} << "NMNN";
        QTest::newRow("clear 1 and 3") << "clear"
                                       << QStringList{"1 0 0 0 0 0 0 0", "2 2 48 48 48 0 0 1", "3 0 0 0 0 0 0 0"}
                                       << "MNIN";
        // The text is pasted from step 3's VEH1 on. Its first line gives VEH1 0x10 (16) and PED1
        // 0x20 (32). Its second line's two empty fields give VEH1 0 and PED1 0, and its third
        // field gives VEH2 0x10. Steps 3 and 4 were unstored, so they turn I.
        QTest::newRow("paste two rows on step 3")
            << "paste"
            << QStringList{"1 1 48 48 16 20 0 0", "2 2 48 48 48 0 0 1", "3 16 32 0 0 0 0 0", "4 0 0 16 0 0 0 0"}
            << "NNII";
        // The cut covers STEPNO and VEH1, but only VEH1 clears. The step numbers must still run
        // 1..32 afterwards.
        QTest::newRow("cut VEH1 of both steps")
            << "cut" << QStringList{"1 0 48 48 16 20 0 0", "2 0 48 48 48 0 0 1"} << "MMNN";
        // Ring B's contents overwrite ring A. The stored steps take ring B's lamps and its MAX 40.
        QTest::newRow("clone ring B") << "cloneB" << QStringList{"1 48 48 1 48 0 40 0", "2 48 48 2 48 0 0 1"} << "MMNN";
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, steps);
        QFETCH(QString, states);
        TGridModel a, b;
        Load(a, kLc4L, 1, 1);
        Load(b, kLc4L, 1, 2);
        const int veh1 = a.ColumnIndex("INT_VEH1");
        // Both "insert" and "delete" have six letters, so mid(6) is the record number that
        // follows.
        if (command.startsWith("insert"))
            QVERIFY(InsertStep(&a, command.mid(6).toInt()).Ok);
        else if (command.startsWith("delete"))
            DeleteStep(&a, command.mid(6).toInt());
        else if (command == "clear")
            ClearSteps(&a, {0, 2});
        else if (command == "paste")
            QCOMPARE(PasteChecked(&a, 2, veh1, "10\t20\r\n\t\t10\r\n", lct2010_4L, nullptr), 2);
        else if (command == "cut")
            CutCells(&a, {0, 1}, {a.ColumnIndex("INT_STEPNO"), veh1});
        else if (command == "cloneB")
            CloneRing(b, &a);
        for (int rec = 0; rec < 4; ++rec)
            QCOMPARE(a.State(rec), QString(states.at(rec)));
        // No command may renumber steps: record r always holds step r + 1.
        for (int rec = 0; rec < StepCount; ++rec)
            QCOMPARE(a.Value(rec, "INT_STEPNO").toInt(), rec + 1);
        const TSignalMapSaveResult r = Save(a, b, kLc4L, 1, lct2010_4L);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(Steps(kLc4L, 1, 1), steps);
    }

    // Each case puts one kind of value in step 32 (record 31): a lamp code, an R, a MAX or an EOP.
    void insertRefusedWhileLastStepHolds_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("a lamp code") << "INT_PED8" << QVariant("10");
        QTest::newRow("an R") << "INT_VEH1" << QVariant("R");
        QTest::newRow("MAX") << "INT_MAXSPLIT" << QVariant(3);
        QTest::newRow("EOP") << "INT_EOP" << QVariant(1);
    }
    void insertRefusedWhileLastStepHolds()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TGridModel a;
        Load(a, kLc4L, 1, 1);
        Set(a, 31, column, value);
        // An insert would push step 32's contents out of the ring, so any of these values makes
        // InsertStep refuse.
        const TCommandResult r = InsertStep(&a, 0);
        QVERIFY(!r.Ok);
        QCOMPARE(r.Message, Text("strInsertStepRefused"));
        // After a refusal nothing may have moved: step 1 keeps its VEH1 and its state N, and step
        // 32 keeps the value.
        QCOMPARE(a.Text(0, a.ColumnIndex("INT_VEH1")), QStringLiteral("01"));
        QCOMPARE(a.State(0), QStringLiteral("N"));
        // toString turns the MAX 3 and EOP 1 variants into "3" and "1", as the grid shows them.
        QCOMPARE(a.Text(31, a.ColumnIndex(column)), value.toString());
    }

    void fillR()
    {
        TGridModel a, b;
        Load(a, kLc4L, 1, 1);
        Load(b, kLc4L, 1, 2);
        // Stored zero lamps show "00" and stay. Only the empty cells of unstored steps get R: step
        // 3's VEH5 becomes R while step 1's VEH5 stays "00".
        FillEmptyCells(&a);
        for (int rec = 0; rec < StepCount; ++rec)
            QCOMPARE(a.State(rec), rec < 2 ? QStringLiteral("M") : QStringLiteral("I"));
        QCOMPARE(a.Text(2, a.ColumnIndex("INT_VEH5")), QStringLiteral("R"));
        QCOMPARE(a.Text(0, a.ColumnIndex("INT_VEH5")), QStringLiteral("00"));
        QCOMPARE(a.Text(0, a.ColumnIndex("INT_VEH1")), QStringLiteral("01"));
        const TSignalMapSaveResult r = Save(a, b, kLc4L, 1, lct2010_4L);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        // every step stored; the two stored steps the fill left as stored are not written again
        QCOMPARE(r.Count, 30);
        const QStringList steps = Steps(kLc4L, 1, 1);
        QCOMPARE(steps.size(), 32);
        QCOMPARE(steps.at(0), QStringLiteral("1 1 48 48 16 20 0 0"));
        // Step 32, filled with R only, is stored with every lamp 0.
        QCOMPARE(steps.at(31), QStringLiteral("32 0 0 0 0 0 0 0"));
        // An R is never stored as a code: summing two lamp columns over the whole plan class gives
        // 0.
        QCOMPARE(Column("SELECT SUM(INT_VEH5 + INT_PED8) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1"),
                 QStringList{"0"});
    }

    void deletedSteps()
    {
        TGridModel a, b;
        Load(a, kLc4L, 1, 1);
        Load(b, kLc4L, 1, 2);
        // Stored step 2 is deleted, so the save removes its row. This one deletion is the whole
        // Count of 1.
        a.MarkDeleted(1);
        a.MarkDeleted(5); // never stored: writes nothing
        const TSignalMapSaveResult r = Save(a, b, kLc4L, 1, lct2010_4L);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 1);
        QCOMPARE(Steps(kLc4L, 1, 1), QStringList{"1 1 48 48 16 20 0 0"});
    }

    void pairSums_data()
    {
        QTest::addColumn<QStringList>("ringA");
        QTest::addColumn<QStringList>("ringB");
        QTest::addColumn<QStringList>("lines");
        // IDS_365 and IDS_366 carry a "%d,%d" for the two phases of a pair. Pair k names phases
        // 2k-1 and 2k, so pair 2 reads "3,4".
        const QString min34 = Text("IDS_365").replace(QString("%d,%d"), QString("3,4"));
        const QString max12 = Text("IDS_366").replace(QString("%d,%d"), QString("1,2"));
        const QString min78 = Text("IDS_365").replace(QString("%d,%d"), QString("7,8"));
        // MIN sums 20, 30, 25, 25 against 25, 25, 30, 25; MAX sums equal
        QTest::newRow("pair 2 min") << QStringList{"20 0 1", "30 0 1", "25 0 1", "25 0 1"}
                                    << QStringList{"25 0 1", "25 0 1", "30 0 1", "25 0 1"} << QStringList{min34};
        // Ring A: phase 1 has MIN 10 and MAX 5, phase 2 has MIN 20. Ring B: phase 1 has MIN 30 and
        // MAX 5, phase 2 has 0. Pair 1 sums 30 against 30 for MIN and 5 against 5 for MAX, so no
        // line.
        QTest::newRow("equal") << QStringList{"10 0 0", "0 5 1", "20 0 1"} << QStringList{"30 5 1", "0 0 1"}
                               << QStringList{};
        // Same ring A, but ring B's phase 1 has MAX 0. The MAX sums of pair 1 differ (5 against 0)
        // while MIN still matches.
        QTest::newRow("max of pair 1") << QStringList{"10 0 0", "0 5 1", "20 0 1"} << QStringList{"30 0 1", "0 0 1"}
                                       << QStringList{max12};
        // the EOP step belongs to its phase; steps after the eighth EOP are not summed
        QTest::newRow("pair 4, tail ignored")
            << QStringList{"1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "9 0 0"}
            << QStringList{"1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "1 0 1", "2 0 1"}
            << QStringList{min78};
    }
    void pairSums()
    {
        QFETCH(QStringList, ringA);
        QFETCH(QStringList, ringB);
        QFETCH(QStringList, lines);
        TGridModel a, b;
        Ring(a, ringA);
        Ring(b, ringB);
        // RingMinMaxLines returns one line per differing pair. CheckRingMinMax joins those lines
        // and IDS_382 with CR LF, or gives an empty string when every pair matches.
        QCOMPARE(RingMinMaxLines(a, b), lines);
        const QString message = CheckRingMinMax(a, b);
        if (lines.isEmpty())
            QVERIFY(message.isEmpty());
        else
            QCOMPARE(message, (lines + QStringList{Text("IDS_382")}).join("\r\n"));
    }

    void phaseList()
    {
        TGridModel a;
        // phase 1: MIN 20, MAX 10, EOP step MIN 3; phase 2: MIN 15, EOP step MAX 4; a tail step
        Ring(a, {"20 0 0", "0 10 0", "3 0 1", "15 0 0", "0 4 1", "7 0 0"});
        // A phase ends at its EOP step, and Row is that step's record. MinSplit sums the MIN of
        // the other steps, and MaxSplit adds their MAX to it: 20 + 10 = 30. The EOP step's own MIN
        // or MAX goes to Yellow: 3 and 4. The tail step after the last EOP makes no phase.
        QList<TRingPhase> list = BuildRingPhaseList(a);
        QCOMPARE(list.size(), 2);
        QCOMPARE(QList<int>({list[0].Row, list[0].MinSplit, list[0].MaxSplit, list[0].Yellow}),
                 QList<int>({2, 20, 30, 3}));
        QCOMPARE(QList<int>({list[1].Row, list[1].MinSplit, list[1].MaxSplit, list[1].Yellow}),
                 QList<int>({4, 15, 15, 4}));
        // deleted steps are left out
        a.MarkDeleted(1);
        a.MarkDeleted(4);
        list = BuildRingPhaseList(a);
        QCOMPARE(list.size(), 1);
        QCOMPARE(QList<int>({list[0].Row, list[0].MinSplit, list[0].MaxSplit, list[0].Yellow}),
                 QList<int>({2, 20, 20, 3}));
    }

    void eopCheck_data()
    {
        QTest::addColumn<QList<int>>("eopA");
        QTest::addColumn<QList<int>>("eopB");
        QTest::addColumn<bool>("match");
        QTest::newRow("3 7 10 against 3 7 11") << QList<int>{3, 7, 10} << QList<int>{3, 7, 11} << false;
        QTest::newRow("same rows") << QList<int>{3, 7, 10} << QList<int>{3, 7, 10} << true;
        QTest::newRow("one more") << QList<int>{3, 7} << QList<int>{3, 7, 10} << false;
        QTest::newRow("none") << QList<int>{} << QList<int>{} << true;
    }
    void eopCheck()
    {
        QFETCH(QList<int>, eopA);
        QFETCH(QList<int>, eopB);
        QFETCH(bool, match);
        TGridModel a, b;
        InitRingGrid(&a);
        InitRingGrid(&b);
        // The case rows are 1-based step numbers, and record row - 1 gets the EOP.
        for (int row : eopA)
            Set(a, row - 1, "INT_EOP", 1);
        for (int row : eopB)
            Set(b, row - 1, "INT_EOP", 1);
        // The rings must end their phases on the same records. A different record or an extra
        // phase gives IDS_371 followed by IDS_382.
        const QString message = CheckRingEOP(BuildRingPhaseList(a), BuildRingPhaseList(b));
        QCOMPARE(message.isEmpty(), match);
        if (!match)
            QCOMPARE(message, Text("IDS_371") + "\r\n" + Text("IDS_382"));
    }

    void phaseCount_data()
    {
        QTest::addColumn<int>("eopA");
        QTest::addColumn<int>("eopB");
        QTest::addColumn<bool>("ok");
        // intersection 1 (CI) has four phase rows in each ring
        QTest::newRow("3 against 4") << 3 << 4 << false;
        QTest::newRow("4 and 4") << 4 << 4 << true;
        QTest::newRow("ring B 5") << 4 << 5 << false;
    }
    void phaseCount()
    {
        QFETCH(int, eopA);
        QFETCH(int, eopB);
        QFETCH(bool, ok);
        // The counts EOPs are checked against are read from the phase table, not from the rings.
        QCOMPARE(PhaseRowCount(DM->Con(), kLc4L, 1, 1), 4);
        QCOMPARE(PhaseRowCount(DM->Con(), kLc4L, 1, 2), 4);
        TGridModel a, b;
        InitRingGrid(&a);
        InitRingGrid(&b);
        for (int i = 0; i < eopA; ++i)
            Set(a, i, "INT_EOP", 1);
        for (int i = 0; i < eopB; ++i)
            Set(b, i, "INT_EOP", 1);
        // Each ring's phase count must equal its phase rows. Three or five against four gives
        // IDS_381 and IDS_382.
        const QString message = CheckPhaseCount(DM->Con(), kLc4L, 1, BuildRingPhaseList(a), BuildRingPhaseList(b));
        QCOMPARE(message.isEmpty(), ok);
        if (!ok)
            QCOMPARE(message, Text("IDS_381") + "\r\n" + Text("IDS_382"));
    }

    void requiredStep()
    {
        TGridModel a;
        InitRingGrid(&a);
        // -1 means every step has a number. Otherwise the first record without one is returned,
        // here 3.
        QCOMPARE(CheckRingRequired(a), -1);
        Set(a, 3, "INT_STEPNO", QVariant());
        QCOMPARE(CheckRingRequired(a), 3);
    }

    void phaseWriteBack()
    {
        const QStringList before = Phases(kLc4L, 1);
        TGridModel a, b;
        Load(a, kLc4L, 1, 1);
        Load(b, kLc4L, 1, 2);
        // unchanged: no step written, the phase rows of both rings' single phase follow the rings
        TSignalMapSaveResult r = Save(a, b, kLc4L, 1, lct2010_4L);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 0);
        QStringList expected = before;
        // Rows are ordered by phase, then ring. Index 2k is ring A's row of phase k+1 and index
        // 2k+1 is ring B's.
        expected[0] = "1 1 20 20 0"; // ring A phase 1: MIN 20, EOP step empty
        expected[1] = "1 2 0 40 0"; // ring B phase 1: MAX 40
        QCOMPARE(Phases(kLc4L, 1), expected);
        // a ring of five phases writes four; no fifth phase row is created
        Ring(a, {"10 0 0", "2 1 1", "11 0 1", "12 0 1", "0 13 1", "14 0 1"});
        r = Save(a, b, kLc4L, 1, lct2010_4L);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 6);
        expected[0] = "1 1 10 10 3";
        expected[2] = "2 1 0 0 11";
        expected[4] = "3 1 0 0 12";
        expected[6] = "4 1 0 0 13";
        QCOMPARE(Phases(kLc4L, 1), expected);
        // Ring A's fifth phase ("14 0 1") has no phase row. It is not written and none is added,
        // so the four phases of two rings stay eight rows.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTPHASE WHERE INT_LCNO = 1 AND INT_PLANCLSS = 1"),
                 QStringList{"8"});
    }

    void failedSaveRollsBack()
    {
        // The trigger makes every update of a phase row fail with this message. init drops it
        // before the next case.
        QVERIFY(Exec("CREATE TRIGGER SIGMAP_FAIL BEFORE UPDATE ON SCS_M_INTPHASE FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'phase row locked'"));
        const QStringList before = Phases(kLc4L, 1);
        TGridModel a, b;
        Load(a, kLc4L, 1, 1);
        Load(b, kLc4L, 1, 2);
        Set(a, 0, "INT_VEH1", "10");
        Set(b, 5, "INT_EOP", 1);
        const TSignalMapSaveResult r = Save(a, b, kLc4L, 1, lct2010_4L);
        // The error text of the database reaches Error.
        QVERIFY(!r.Ok);
        QVERIFY(r.Error.contains("phase row locked"));
        // The step writes were made before the phase update failed, yet none of them stays. The
        // stored steps and phase rows read exactly as before the save.
        QCOMPARE(Steps(kLc4L, 1, 1), (QStringList{"1 1 48 48 16 20 0 0", "2 2 48 48 48 0 0 1"}));
        QCOMPARE(Steps(kLc4L, 1, 2).size(), 2);
        QCOMPARE(Phases(kLc4L, 1), before);
        // A failed save leaves the grids' states as they were, M and I, so the rows still count as
        // changed.
        QCOMPARE(a.State(0), QStringLiteral("M"));
        QCOMPARE(b.State(5), QStringLiteral("I"));
    }

    // ---- the signal-step code table

    void codeTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("pedestrian");
        QTest::newRow("2004 00") << int(lct2004) << 0x00 << true << "IDS_5"
                                 << "IDS_17";
        QTest::newRow("2004 05") << int(lct2004) << 0x05 << false << ""
                                 << "";
        QTest::newRow("2004 20") << int(lct2004) << 0x20 << true << "IDS_8"
                                 << "IDS_19";
        QTest::newRow("four lamps 30") << int(lct2010_4L) << 0x30 << true << "IDS_14"
                                       << "IDS_20";
        QTest::newRow("four lamps 50") << int(lct2010_4L) << 0x50 << false << ""
                                       << "";
        QTest::newRow("four lamps 80") << int(lct2010_4L) << 0x80 << true << "IDS_16"
                                       << "";
        QTest::newRow("three lamps 00") << int(lct2010_3L) << 0x00 << true << "IDS_6"
                                        << "";
        QTest::newRow("three lamps 05") << int(lct2010_3L) << 0x05 << true << "IDS_26"
                                        << "";
        QTest::newRow("three lamps 50") << int(lct2010_3L) << 0x50 << true << "IDS_32"
                                        << "";
        QTest::newRow("three lamps 80") << int(lct2010_3L) << 0x80 << true << "IDS_33"
                                        << "";
    }
    void codeTexts()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(bool, enabled);
        QFETCH(QString, vehicle);
        QFETCH(QString, pedestrian);
        // Whether a code can be chosen depends on the controller type. A code without a text for a
        // cell kind gives an empty key, as for 0x05 on a 2004.
        QCOMPARE(TodStepCode::CodeEnabled(code, TLcTypeEx(type)), enabled);
        QCOMPARE(TodStepCode::VehicleTextKey(code, TLcTypeEx(type)), vehicle);
        QCOMPARE(TodStepCode::PedestrianTextKey(code, TLcTypeEx(type)), pedestrian);
        // The table lists the same 13 codes for every type; CodeEnabled filters them.
        QCOMPARE(TodStepCode::Codes().size(), 13);
    }

    void applyCode_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("veh2");
        QTest::addColumn<QString>("ped2");
        // Records 1, 2 and 3 times the two columns VEH2 and PED2 give at most 6 cells. A
        // vehicle-only code fills 3, and a code the type refuses fills none.
        const QStringList lsu2{"INT_VEH2", "INT_PED2"};
        QTest::newRow("2004 0x10 on LSU2") << int(lct2004) << 0x10 << lsu2 << 6 << "10"
                                           << "10";
        QTest::newRow("2004 0x01: vehicle only") << int(lct2004) << 0x01 << lsu2 << 3 << "01"
                                                 << "";
        QTest::newRow("four lamps 0x05: nothing") << int(lct2010_4L) << 0x05 << lsu2 << 0 << ""
                                                  << "";
        QTest::newRow("three lamps 0x05") << int(lct2010_3L) << 0x05 << lsu2 << 6 << "05"
                                          << "05";
        // MIN and MAX are not lamp columns, so no code is written to them.
        QTest::newRow("MIN and MAX: nothing")
            << int(lct2004) << 0x20 << QStringList{"INT_MINSPLIT", "INT_MAXSPLIT"} << 0 << ""
            << "";
    }
    void applyCode()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QStringList, columns);
        QFETCH(int, written);
        QFETCH(QString, veh2);
        QFETCH(QString, ped2);
        TGridModel b;
        Load(b, kLc4L, 1, 2); // steps 1 and 2 stored
        QList<int> cols;
        for (const QString &c : columns)
            cols << b.ColumnIndex(c);
        // Returns the number of cells written.
        QCOMPARE(TodStepCode::ApplyCode(&b, {1, 2, 3}, cols, code, TLcTypeEx(type)), written);
        // Record 0 is outside the records given and stays N. Stored record 1 turns M, and unstored
        // records 2 and 3 turn I, as the expected states show for every case.
        QCOMPARE(b.State(0), QStringLiteral("N"));
        QCOMPARE(b.State(1), QStringLiteral("M"));
        QCOMPARE(b.State(2), QStringLiteral("I"));
        QCOMPARE(b.State(3), QStringLiteral("I"));
        for (int rec : {2, 3}) {
            QCOMPARE(b.Text(rec, b.ColumnIndex("INT_VEH2")), veh2);
            QCOMPARE(b.Text(rec, b.ColumnIndex("INT_PED2")), ped2);
        }
        // When nothing is written, stored step 2 keeps its own VEH2 "02". VEH3, outside the
        // columns given, always stays "30".
        QCOMPARE(b.Text(1, b.ColumnIndex("INT_VEH2")), veh2.isEmpty() ? QStringLiteral("02") : veh2);
        QCOMPARE(b.Text(1, b.ColumnIndex("INT_VEH3")), QStringLiteral("30"));
    }

    void exportWorkbook()
    {
        TGridModel a, b;
        Load(a, kLc4L, 1, 1);
        Load(b, kLc4L, 1, 2);
        QTemporaryDir dir;
        const QString file = dir.filePath("map.xlsx");
        QString error;
        // The two texts are passed in as captions, and the error text is printed when the write
        // fails.
        QVERIFY2(WriteRingWorkbook(file, a, b, Text("IDS_12"), Text("IDS_14"), &error), qPrintable(error));
        const auto sheets = ReadSheets(file);
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].first, QStringLiteral("링A"));
        QCOMPARE(sheets[1].first, QStringLiteral("링B"));
        for (const auto &s : sheets) {
            // Row 0 holds the band captions (LSU1 over column 1) and row 1 holds the column
            // captions, STEP first. Rows 2..33 are steps 1..32, including the unstored ones.
            QCOMPARE(s.second.size(), 2 + 32); // band and column captions, then the steps
            QCOMPARE(s.second.at(1).at(0), QStringLiteral("STEP"));
            QCOMPARE(s.second.at(0).at(1), QStringLiteral("LSU1"));
            for (int step = 1; step <= 32; ++step)
                QCOMPARE(s.second.at(step + 1).at(0), QString::number(step));
        }
        // Cells carry the grid's hex text, not the stored integers: VEH1 1 is "01" and PED1 48 is
        // "30".
        QCOMPARE(sheets[0].second.at(2).mid(0, 5), (QStringList{"1", "01", "30", "30", "10"}));
        // Column 0 is STEP and columns 1..16 are the lamps, so MIN is column 17 and MAX column 18.
        // Ring B step 1's MAX 40 is stored as 40 and written as "40".
        QCOMPARE(sheets[1].second.at(2).at(18), QStringLiteral("40")); // ring B step 1 MAX
    }
};

QTEST_MAIN(TestTodSignalMaps)
#include "tst_tod_signalmaps.moc"

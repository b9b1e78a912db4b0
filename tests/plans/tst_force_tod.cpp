// The forced TOD plans on the demo city: every member of a group on each of
// the three pages in member order, the ring sums, the row paste, copy and
// clear with their ranges, the row writer (DELETE and INSERT, nulls kept),
// the save over the pages in one transaction that keeps every edit when it
// fails, and the group change that a No leaves on the old rows.
#include <QTest>

#include "EditorFixture.h"
#include "plans/ForceTodUnit.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using namespace ForceTod;

namespace {

// A group of five made for these cases: member order (INT_SAINDEX) runs
// against the numbers. The demo city stores plans 1 and 2 of 34, 35, 36 and
// plan 1 of 37 and 38.
constexpr int kSa = 77;
const QList<int> kOrder{38, 37, 36, 35, 34};

// Every stored column of a row, NULL spelled out, in the table's INSERT order.
QString Stored(int lc, int plan)
{
    const QStringList row = Column(QStringLiteral(
        "SELECT CONCAT_WS(' ', COALESCE(INT_REGFLAG,'-'), COALESCE(INT_SUN,'-'), COALESCE(INT_MON,'-'), "
        "COALESCE(INT_TUE,'-'), COALESCE(INT_WED,'-'), COALESCE(INT_THU,'-'), COALESCE(INT_FRI,'-'), COALESCE(INT_SAT,'-'), "
        "COALESCE(INT_STARTHOUR,'-'), COALESCE(INT_STARTMIN,'-'), COALESCE(INT_ENDHOUR,'-'), COALESCE(INT_ENDMIN,'-'), "
        "COALESCE(INT_OFFSET,'-'), COALESCE(INT_ASPLIT1,'-'), COALESCE(INT_ASPLIT2,'-'), COALESCE(INT_ASPLIT3,'-'), "
        "COALESCE(INT_ASPLIT4,'-'), COALESCE(INT_ASPLIT5,'-'), COALESCE(INT_ASPLIT6,'-'), COALESCE(INT_ASPLIT7,'-'), "
        "COALESCE(INT_ASPLIT8,'-'), COALESCE(INT_BSPLIT1,'-'), COALESCE(INT_BSPLIT2,'-'), COALESCE(INT_BSPLIT3,'-'), "
        "COALESCE(INT_BSPLIT4,'-'), COALESCE(INT_BSPLIT5,'-'), COALESCE(INT_BSPLIT6,'-'), COALESCE(INT_BSPLIT7,'-'), "
        "COALESCE(INT_BSPLIT8,'-')) FROM SCS_M_INTFORCETOD WHERE INT_LCNO = %1 AND INT_FORCEPLAN = %2").arg(lc).arg(plan));
    return row.value(0, QStringLiteral("none"));
}

QStringList AllRows()
{
    return Column("SELECT CONCAT_WS(' ', INT_LCNO, INT_FORCEPLAN, COALESCE(INT_OFFSET,'-'), COALESCE(INT_ASPLIT1,'-')) "
                  "FROM SCS_M_INTFORCETOD ORDER BY INT_LCNO, INT_FORCEPLAN");
}

// A cell as text, NULL as "" (a null number would read 0).
QString Cell(const TGridModel &m, int rec, const QString &name)
{
    const QVariant v = m.Value(rec, name);
    return v.isNull() ? QString() : v.toString();
}

int Col(const TGridModel &m, const QString &name)
{
    return m.ColumnIndex(name);
}

// The 32 visible fields of a copied row after its caption line: 63 fields.
QString CopiedRow(const QStringList &values)
{
    QStringList captions;
    for (int i = 0; i < 32; ++i)
        captions << QStringLiteral("c%1").arg(i);
    return captions.join('\t') + '\n' + values.join('\t');
}

} // namespace

class TestForceTod : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    int Rec(const TGridModel &m, int lc)
    {
        for (int r = 0; r < m.RecordCount(); ++r)
            if (m.KeyValue(r).Part(0).toString().toInt() == lc)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open("tst_force_tod"));
        // The demo's forced plans before anything changes them.
        QCOMPARE(Stored(34, 1), QStringLiteral("1 0 1 1 1 1 1 0 7 0 9 30 0 40 30 40 30 - - - - 40 30 40 30 - - - -"));
        QCOMPARE(Stored(35, 2), QStringLiteral("0 1 0 0 0 0 0 1 13 0 18 0 17 50 20 50 20 - - - - 50 20 50 20 - - - -"));
        for (int i = 0; i < kOrder.size(); ++i)
            QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_SANO = %1, INT_SAINDEX = %2 WHERE INT_LCNO = %3")
                             .arg(kSa).arg(i + 1).arg(kOrder.at(i))));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME) VALUES (%1, 'force')").arg(kSa)));
    }

    // Five members give five rows on each page in member order, with or
    // without stored plans; keys "lcno,plan", the stored values and sums.
    void loadsMembersOnEveryPage()
    {
        TForceTodPlans plans;
        QVERIFY(plans.FocusGroup(kSa));
        QCOMPARE(plans.ShownGroup(), kSa);
        const QStringList names = Column("SELECT CONCAT(INT_LCNO, ' ', INT_NAME) FROM SCS_M_INTLC "
                                         "WHERE INT_LCNO IN (34,35,36,37,38) ORDER BY INT_LCNO DESC");
        for (int plan = 1; plan <= 3; ++plan) {
            const TGridModel *m = plans.Page(plan);
            QCOMPARE(m->RecordCount(), 5);
            for (int r = 0; r < 5; ++r) {
                QCOMPARE(m->KeyValue(r), (TRowKey{kOrder.at(r), plan}));
                QCOMPARE(m->Text(r, Col(*m, "INT_LCNO")), names.at(r));
                QCOMPARE(m->Value(r, "INT_FORCEPLAN").toInt(), plan);
                QCOMPARE(m->State(r), QStringLiteral("N"));
            }
        }
        const TGridModel *p1 = plans.Page(1);
        const int r34 = Rec(*p1, 34);
        QCOMPARE(r34, 4);
        QCOMPARE(p1->Value(r34, "INT_REGFLAG").toInt(), 1);
        QCOMPARE(p1->Value(r34, "INT_ENDMIN").toInt(), 30);
        QVERIFY(p1->Value(r34, "INT_ASPLIT5").isNull());
        QCOMPARE(p1->Value(r34, "SumA").toInt(), 140);
        QCOMPARE(p1->Value(r34, "SumB").toInt(), 140);
        // 38 has no plan 2: nulls, sums 0.
        const TGridModel *p2 = plans.Page(2);
        QVERIFY(p2->Value(0, "INT_OFFSET").isNull());
        QVERIFY(p2->Value(0, "INT_REGFLAG").isNull());
        QCOMPARE(p2->Value(0, "SumA").toInt(), 0);
        QCOMPARE(p2->Value(Rec(*p2, 35), "SumA").toInt(), 140);
        QCOMPARE(p2->Value(Rec(*p2, 35), "INT_OFFSET").toInt(), 17);

        // A group without members shows empty pages.
        QVERIFY(plans.FocusGroup(199));
        QCOMPARE(plans.Page(1)->RecordCount(), 0);
    }

    // The sum of a ring follows each split edit; empty splits count 0.
    void ringSums_data()
    {
        QTest::addColumn<QVariantList>("splitsA");   // A1..A8 before
        QTest::addColumn<int>("loadedSumA");   // the sum as loaded
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("sumA");
        QTest::addColumn<int>("sumB");
        const QVariant e;
        QTest::newRow("A3 20 to 25") << QVariantList{30, 40, 20, e, e, e, e, e} << 90 << "INT_ASPLIT3" << QVariant(25) << 95 << 0;
        QTest::newRow("A8 emptied") << QVariantList{10, 10, 10, 10, 10, 10, 10, 10} << 80 << "INT_ASPLIT8" << QVariant() << 70 << 0;
        QTest::newRow("B1 typed") << QVariantList{30, 40, e, e, e, e, e, e} << 70 << "INT_BSPLIT1" << QVariant(55) << 70 << 55;
        QTest::newRow("offset leaves sums") << QVariantList{30, e, e, e, e, e, e, e} << 30 << "INT_OFFSET" << QVariant(12) << 30 << 0;
    }
    void ringSums()
    {
        QFETCH(QVariantList, splitsA);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TGridModel m;
        InitModel(&m);
        const int rec = m.AddLoadedNamed({{"INT_LCNO", "1 x"}, {"INT_FORCEPLAN", 1}}, TRowKey{1, 1});
        for (int k = 0; k < 8; ++k)
            m.SetValue(rec, Col(m, QStringLiteral("INT_ASPLIT%1").arg(k + 1)), splitsA.at(k));
        QFETCH(int, loadedSumA);
        m.SetValue(rec, Col(m, "SumA"), loadedSumA);
        const TEditResult r = EditCell(&m, rec, Col(m, column), value);
        QVERIFY(r.Ok);
        QFETCH(int, sumA);
        QFETCH(int, sumB);
        QCOMPARE(m.Value(rec, "SumA").toInt(), sumA);
        QCOMPARE(m.Value(rec, "SumB").toInt(), sumB);
        QCOMPARE(m.State(rec), QStringLiteral("M"));
    }

    // Typed values outside the editors' ranges are refused and change nothing.
    void editRanges_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("hour 23") << "INT_STARTHOUR" << QVariant(23) << true;
        QTest::newRow("hour 24") << "INT_STARTHOUR" << QVariant(24) << false;
        QTest::newRow("minute 59") << "INT_ENDMIN" << QVariant(59) << true;
        QTest::newRow("minute 60") << "INT_ENDMIN" << QVariant(60) << false;
        QTest::newRow("offset 999") << "INT_OFFSET" << QVariant(999) << true;
        QTest::newRow("offset 1000") << "INT_OFFSET" << QVariant(1000) << false;
        QTest::newRow("split -1") << "INT_BSPLIT4" << QVariant(-1) << false;
        QTest::newRow("weekday 2") << "INT_MON" << QVariant(2) << false;
        QTest::newRow("empty") << "INT_OFFSET" << QVariant(QString()) << true;
    }
    void editRanges()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        TGridModel m;
        InitModel(&m);
        const int rec = m.AddLoadedNamed({{"INT_LCNO", "1 x"}, {"INT_FORCEPLAN", 1}, {column, 7}}, TRowKey{1, 1});
        const TEditResult r = EditCell(&m, rec, Col(m, column), value);
        QCOMPARE(r.Ok, ok);
        if (ok) {
            QCOMPARE(m.State(rec), QStringLiteral("M"));
        } else {
            QVERIFY(!r.Message.isEmpty());
            QCOMPARE(m.Value(rec, column).toInt(), 7);
            QCOMPARE(m.State(rec), QStringLiteral("N"));
        }
    }

    // A copied row has 63 fields and pastes back as it was; 62 fields fill up
    // to the sum A; any other count pastes nothing; Y/N become 1/0; a field
    // outside its column's range refuses the whole paste.
    void paste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("checkColumn");
        QTest::addColumn<QVariant>("expected");
        // Visible order: intersection, run, Sun..Sat, start h m, end h m, offset, A1 B1 .. A8 B8, sum A, sum B.
        const QStringList values{"9 x", "Y", "N", "Y", "Y", "Y", "Y", "Y", "N", "6", "30", "8", "0", "21",
                                 "30", "25", "40", "35", "", "", "", "", "", "", "", "", "", "", "", "", "70", "60"};
        QTest::newRow("63 fields") << CopiedRow(values) << true << true << "INT_ASPLIT2" << QVariant(40);
        QTest::newRow("63 run flag Y") << CopiedRow(values) << true << true << "INT_REGFLAG" << QVariant(1);
        QTest::newRow("63 Sunday N") << CopiedRow(values) << true << true << "INT_SUN" << QVariant(0);
        QTest::newRow("63 B2") << CopiedRow(values) << true << true << "INT_BSPLIT2" << QVariant(35);
        QTest::newRow("63 offset") << CopiedRow(values) << true << true << "INT_OFFSET" << QVariant(21);
        QTest::newRow("63 empty A3") << CopiedRow(values) << true << true << "INT_ASPLIT3" << QVariant();
        QTest::newRow("62 fields") << CopiedRow(values.mid(0, 31)) << true << true << "INT_STARTHOUR" << QVariant(6);
        QTest::newRow("61 fields") << CopiedRow(values.mid(0, 30)) << false << true << "INT_STARTHOUR" << QVariant(1);
        QTest::newRow("64 fields") << CopiedRow(values + QStringList{"1"}) << false << true << "INT_STARTHOUR" << QVariant(1);
        QStringList hour = values;
        hour[9] = "24";
        QTest::newRow("hour 24") << CopiedRow(hour) << false << false << "INT_STARTHOUR" << QVariant(1);
        QStringList word = values;
        word[20] = "abc";
        QTest::newRow("split not a number") << CopiedRow(word) << false << false << "INT_ASPLIT1" << QVariant(50);
    }
    void paste()
    {
        QFETCH(QString, text);
        QFETCH(QString, checkColumn);
        QFETCH(QVariant, expected);
        TGridModel m;
        InitModel(&m);
        const int rec = m.AddLoadedNamed({{"INT_LCNO", "3 y"}, {"INT_FORCEPLAN", 2}, {"INT_STARTHOUR", 1},
                                          {"INT_ASPLIT1", 50}, {"INT_ASPLIT3", 9}},
                                         TRowKey{3, 2});
        bool applied = true;
        const TEditResult r = PasteRow(&m, rec, text, &applied);
        QTEST(applied, "applied");
        QTEST(r.Ok, "ok");
        QCOMPARE(r.Message.isEmpty(), r.Ok);
        QCOMPARE(m.Value(rec, checkColumn).isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(m.Value(rec, checkColumn).toInt(), expected.toInt());
        QCOMPARE(m.Text(rec, Col(m, "INT_LCNO")), QStringLiteral("3 y"));
        QCOMPARE(m.State(rec), applied ? QStringLiteral("M") : QStringLiteral("N"));
        if (applied)   // the sums follow the pasted splits
            QCOMPARE(m.Value(rec, "SumA").toInt(), 30 + 40);
    }

    // The copy writes a caption line and the values; it pastes back into another row.
    void copyPastesBack()
    {
        TForceTodPlans plans;
        QVERIFY(plans.FocusGroup(kSa));
        TGridModel *m = plans.Page(2);
        const int from = Rec(*m, 35), to = Rec(*m, 38);
        const QString text = RowText(*m, from);
        QCOMPARE(text.split('\t').size(), 63);
        QCOMPARE(text.split('\n').size(), 2);
        QCOMPARE(text.split('\n').at(1).split('\t').mid(0, 3), (QStringList{m->Text(from, 0), "N", "Y"}));
        bool applied = false;
        QVERIFY(PasteRow(m, to, text, &applied).Ok);
        QVERIFY(applied);
        for (const QString &c : VisibleColumns().mid(1))
            QCOMPARE(c + "=" + Cell(*m, to, c), c + "=" + Cell(*m, from, c));
        QCOMPARE(m->State(to), QStringLiteral("M"));
        QCOMPARE(m->State(from), QStringLiteral("N"));
    }

    // Clear empties every cell but the intersection and saves as nulls.
    void clearAndSave()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTFORCETOD WHERE INT_LCNO = 36 AND INT_FORCEPLAN = 2"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTFORCETOD (INT_LCNO, INT_FORCEPLAN, INT_REGFLAG, INT_OFFSET, INT_ASPLIT1) "
                     "VALUES (36, 2, 1, 34, 50)"));
        TForceTodPlans plans;
        QVERIFY(plans.FocusGroup(kSa));
        TGridModel *m = plans.Page(2);
        const int rec = Rec(*m, 36);
        ClearRow(m, rec);
        QVERIFY(m->Value(rec, "INT_OFFSET").isNull());
        QVERIFY(m->Value(rec, "INT_REGFLAG").isNull());
        QVERIFY(m->Value(rec, "SumA").isNull());
        QVERIFY(!m->Text(rec, 0).isEmpty());
        QCOMPARE(m->State(rec), QStringLiteral("M"));
        const TForceSaveResult r = plans.Save();
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(Stored(36, 2), QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - -"));
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_LCNO, INT_FORCEPLAN, COALESCE(INT_REGFLAG,'-'), COALESCE(INT_OFFSET,'-'), "
                        "COALESCE(INT_ASPLIT1,'-'), COALESCE(INT_SUN,'-'), COALESCE(INT_BSPLIT8,'-')) FROM SCS_M_INTFORCETOD "
                        "WHERE INT_LCNO = 36 AND INT_FORCEPLAN = 2"),
                 QStringList{"36 2 - - - - -"});
    }

    // An edit on page 2 of a member without plan 2 inserts exactly that row; a
    // stored row is deleted and inserted again with its nulls; after the
    // commit the pages are loaded again and show what was stored.
    void saveInsertsAndRewrites()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTFORCETOD WHERE INT_LCNO = 37 AND INT_FORCEPLAN = 2"));
        TForceTodPlans plans;
        QVERIFY(plans.FocusGroup(kSa));
        const QStringList before = AllRows();
        TGridModel *p2 = plans.Page(2);
        QVERIFY(EditCell(p2, Rec(*p2, 37), Col(*p2, "INT_ASPLIT1"), 44).Ok);
        TGridModel *p1 = plans.Page(1);
        QVERIFY(EditCell(p1, Rec(*p1, 34), Col(*p1, "INT_OFFSET"), 77).Ok);
        QVERIFY(plans.Edited());
        const TForceSaveResult r = plans.Save();
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Count, 2);
        QCOMPARE(r.LastKeys, (QList<TRowKey>{TRowKey{34, 1}, TRowKey{37, 2}, TRowKey()}));
        QCOMPARE(Stored(37, 2), QStringLiteral("- - - - - - - - - - - - - 44 - - - - - - - - - - - - - - -"));
        QCOMPARE(Stored(34, 1), QStringLiteral("1 0 1 1 1 1 1 0 7 0 9 30 77 40 30 40 30 - - - - 40 30 40 30 - - - -"));
        QStringList expected = before;
        expected.replace(expected.indexOf("34 1 0 40"), "34 1 77 40");
        expected << "37 2 - 44";
        expected.sort();
        QStringList after = AllRows();
        after.sort();
        QCOMPARE(after, expected);
        QVERIFY(!plans.Edited());
        QCOMPARE(plans.Page(1)->Value(Rec(*plans.Page(1), 34), "INT_OFFSET").toInt(), 77);
        QCOMPARE(plans.Page(2)->State(Rec(*plans.Page(2), 37)), QStringLiteral("N"));
    }

    // A save failing at its third row (page 3) changes no table; every page
    // keeps its edits and row states.
    void failedSaveKeepsEdits()
    {
        TForceTodPlans plans;
        QVERIFY(plans.FocusGroup(kSa));
        const QStringList before = AllRows();
        QVERIFY(EditCell(plans.Page(1), 0, Col(*plans.Page(1), "INT_OFFSET"), 5).Ok);
        QVERIFY(EditCell(plans.Page(2), 1, Col(*plans.Page(2), "INT_OFFSET"), 6).Ok);
        TGridModel *p3 = plans.Page(3);
        p3->SetValue(2, Col(*p3, "INT_OFFSET"), 99999);   // beyond the column: the database refuses it
        CellEdited(p3, 2, Col(*p3, "INT_OFFSET"));
        const TForceSaveResult r = plans.Save();
        QVERIFY(!r.Ok);
        QCOMPARE(r.FailedPage, 2);
        QVERIFY(!r.Error.isEmpty());
        QCOMPARE(AllRows(), before);
        QCOMPARE(plans.Page(1)->Value(0, "INT_OFFSET").toInt(), 5);
        QCOMPARE(plans.Page(2)->Value(1, "INT_OFFSET").toInt(), 6);
        QCOMPARE(p3->Value(2, "INT_OFFSET").toInt(), 99999);
        QCOMPARE(plans.Page(1)->State(0), QStringLiteral("M"));
        QCOMPARE(plans.Page(2)->State(1), QStringLiteral("M"));
        QCOMPARE(p3->State(2), QStringLiteral("M"));
        QVERIFY(plans.Edited());
    }

    // A group change with unsaved edits asks; No keeps the old rows while the
    // new group is focused, and a later save writes them and shows the new group.
    void groupChangeRefused()
    {
        TForceTodPlans plans;
        QVERIFY(plans.FocusGroup(kSa));
        int asked = 0;
        bool answer = false;
        plans.ConfirmDiscard = [&] { ++asked; return answer; };
        TGridModel *p1 = plans.Page(1);
        QVERIFY(EditCell(p1, Rec(*p1, 36), Col(*p1, "INT_OFFSET"), 88).Ok);
        QVERIFY(!plans.FocusGroup(4));
        QCOMPARE(asked, 1);
        QCOMPARE(plans.FocusedGroup(), 4);
        QCOMPARE(plans.ShownGroup(), kSa);
        QCOMPARE(p1->RecordCount(), 5);
        QCOMPARE(p1->Value(Rec(*p1, 36), "INT_OFFSET").toInt(), 88);
        QVERIFY(plans.Save().Ok);
        QCOMPARE(Column("SELECT INT_OFFSET FROM SCS_M_INTFORCETOD WHERE INT_LCNO = 36 AND INT_FORCEPLAN = 1"),
                 QStringList{"88"});
        QCOMPARE(plans.ShownGroup(), 4);
        const QStringList group4 = Column("SELECT INT_LCNO FROM SCS_M_INTLC WHERE INT_SANO = 4 ORDER BY INT_SAINDEX, INT_LCNO");
        QCOMPARE(plans.Page(1)->RecordCount(), group4.size());
        // Without edits no question; Yes drops the edits.
        QVERIFY(plans.FocusGroup(kSa));
        QCOMPARE(asked, 1);
        QVERIFY(EditCell(plans.Page(1), 0, Col(*plans.Page(1), "INT_OFFSET"), 1).Ok);
        answer = true;
        QVERIFY(plans.FocusGroup(4));
        QCOMPARE(asked, 2);
        QVERIFY(!plans.Edited());
    }

    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestForceTod)
#include "tst_force_tod.moc"

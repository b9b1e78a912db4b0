// The grid model and its display proxy under Qt's item-model checker while rows
// are loaded, edited, appended, deleted, sorted, filtered and cleared; the row
// records a save procedure receives.
#include <QAbstractItemModelTester>
#include <QTest>

#include "core/grid/GridModel.h"

// Checks model and proxy under Qt's item-model tester, and the row record a save callback
// receives.
class TestBaseModel : public QObject
{
    Q_OBJECT

    static void Fill(TGridModel &m)
    {
        // ID is required and the key; N holds 10, 5 and 7, so rows sort in a different order by N
        // than by ID.
        m.SetColumns({TGridColumn("ID", "번호").Req(), TGridColumn("NAME", "이름"), TGridColumn("N", "수")});
        m.SetPrimaryKeys({"ID"});
        m.AddLoaded({1, "가", 10}, TRowKey{1});
        m.AddLoaded({2, "나", 5}, TRowKey{2});
        m.AddLoaded({3, "다", 7}, TRowKey{3});
    }

private slots:
    void modelAndProxyUnderTheChecker()
    {
        TGridModel m;
        TGridProxyModel proxy;
        // The testers are attached before any data, so every change from Fill onward is checked.
        QAbstractItemModelTester source(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&m);
        QAbstractItemModelTester shown(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Fill(m);
        // Sorted by N ascending, the shown order is IDs 2, 3, 1.
        proxy.sort(2, Qt::AscendingOrder);
        QVERIFY(m.setData(m.index(0, 1), "가가"));
        QCOMPARE(m.State(0), QString("M"));
        // Row 1's N rises from 5 to 50, moving it last in the proxy.
        m.EditValue(1, 2, 50);                       // moves in the sorted proxy
        const int rec = m.AppendRecord();
        m.EditValue(rec, 0, 4);
        QCOMPARE(m.State(rec), QString("I"));
        m.BeginUpdate();                             // a load inside one update
        m.AddLoaded({5, "마", 1}, TRowKey{5});
        m.AddLoaded({6, "바", 2}, TRowKey{6});
        m.EndUpdate();
        proxy.SetSearchFilter("마");
        QCOMPARE(proxy.rowCount(), 1);
        proxy.ClearFilters();
        // A loaded row stays and returns false; an appended, never-saved row is removed and
        // returns true.
        QVERIFY(!m.DeleteRecord(2));                 // loaded: marked "D"
        QVERIFY(m.DeleteRecord(rec));                // never saved: removed
        m.SetRecordCount(2);
        m.Clear();
        QCOMPARE(proxy.rowCount(), 0);
        // Fill sets the columns again after Clear, and three rows show.
        Fill(m);                                     // columns set again
        QCOMPARE(proxy.rowCount(), 3);
    }

    void rowRecordOfTheSaveProcedure()
    {
        TGridModel m;
        Fill(m);
        m.EditValue(1, 1, "나나");
        m.DeleteRecord(2);
        const int rec = m.AppendRecord();
        m.EditValue(rec, 0, 9);
        const TGridRow changed = m.Row(1);
        QCOMPARE(changed.State, TRowState::Modified);
        // The key is the one given at load, here 2.
        QCOMPARE(changed.KeyValue, TRowKey{2});
        QCOMPARE(changed["NAME"].toString(), QString("나나"));
        QCOMPARE(changed["N"].toInt(), 5);
        QCOMPARE(m.Row(2).State, TRowState::Deleted);
        const TGridRow added = m.Row(rec);
        QCOMPARE(added.State, TRowState::Inserted);
        // Key 9 was only typed, not loaded, so the key stays empty.
        QVERIFY(added.KeyValue.IsEmpty());
        QCOMPARE(m.Row(0).State, TRowState::Unchanged);
        QCOMPARE(m.PrimaryKeyIdx(), QList<int>{0});
        // The letters stay at the boundary.
        QCOMPARE(RowStateFromLetter("I"), TRowState::Inserted);
        // An empty letter maps to Unchanged.
        QCOMPARE(RowStateFromLetter(""), TRowState::Unchanged);
        QCOMPARE(m.State(2), QString("D"));
    }
};

QTEST_MAIN(TestBaseModel)
#include "tst_base_model.moc"

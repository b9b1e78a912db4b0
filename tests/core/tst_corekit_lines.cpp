// Records over several display lines in the grid kit: which display cell shows
// which column of which record, edits reaching the record, focus and row
// commands per record, spans of tall cells, bands over slots; a two-line and
// an eight-line layout.
#include <QTest>
#include <QSignalSpy>

#include "core/workbook/GridExport.h"
#include "core/grid/GridHelpers.h"
#include "core/grid/GridLines.h"
#include "core/grid/GridView.h"

namespace {

// Two lines per record (slot: line 0 / line 1):
//   0: ID (both lines)   1: NAME / NOTE   2: A / B   3: C / (empty)
// and HIDE, which is not placed, so not shown.
TGridColumns TwoLineColumns()
{
    return {
        TGridColumn("ID", "번호").W(40).Req().At(0, 0, 2),
        TGridColumn("NAME", "이름").W(80).InBand("이름/비고").At(0, 1),
        TGridColumn("NOTE", "비고").W(100).InBand("이름/비고").At(1, 1),
        TGridColumn("A", "A").W(30).InBand("값").At(0, 2),
        TGridColumn("B", "B").W(30).InBand("값").At(1, 2),
        TGridColumn("C", "C").W(30).At(0, 3),
        TGridColumn("HIDE", "숨김").W(30),
    };
}

struct TTwoLines
{
    TGridModel model;
    TGridView view;
    TTwoLines()
    {
        model.SetColumns(TwoLineColumns());
        view.SetGridModel(&model);
        model.AddLoaded({1, "가", "n1", 11, 21, 31, "h1"}, TRowKey{"1"});
        model.AddLoaded({2, "나", "n2", 12, 22, 32, "h2"}, TRowKey{"2"});
        model.AddLoaded({3, "다", "n3", 13, 23, 33, "h3"}, TRowKey{"3"});
    }
    QModelIndex Cell(int row, int slot) const { return view.model()->index(row, slot); }
};

// Eight lines per record: GRP (eight lines), a direction label per half (four
// lines each), and two displays of eight flags each, line k holding flag k.
TGridColumns EightLineColumns()
{
    TGridColumns c{TGridColumn("GRP", "그룹").W(40).Req().At(0, 0, 8),
                   TGridColumn("DIR1", "방향").W(60).InBand("방향").RO().At(0, 1, 4),
                   TGridColumn("DIR2", "방향").W(60).InBand("방향").RO().At(4, 1, 4)};
    for (const char *d : {"P", "Q"})
        for (int line = 1; line <= 8; ++line)
            c << TGridColumn(QStringLiteral("%1_%2").arg(d).arg(line)).W(30).InBand(d).At(line - 1, d[0] == 'P' ? 2 : 3);
    return c;
}

struct TEightLines
{
    TGridModel model;
    TGridView view;
    TEightLines()
    {
        model.SetColumns(EightLineColumns());
        view.SetGridModel(&model);
        for (int rec = 0; rec < 3; ++rec) {
            QVariantMap v{{"GRP", rec + 1}, {"DIR1", "STRAIGHT"}, {"DIR2", "LEFT-TURN"}};
            for (int line = 1; line <= 8; ++line) {
                v.insert(QStringLiteral("P_%1").arg(line), (rec * 100) + line);
                v.insert(QStringLiteral("Q_%1").arg(line), (rec * 100) + 10 + line);
            }
            model.AddLoadedNamed(v, TRowKey{QString::number(rec + 1)});
        }
    }
};

} // namespace

class TestCoreKitLines : public QObject
{
    Q_OBJECT
private slots:
    // ---- which display cell shows which record column ----

    void twoLineCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("column"); // "" = empty cell
        QTest::addColumn<QVariant>("value");
        QTest::newRow("rec0 line0 slot0 = ID") << 0 << 0 << "ID" << QVariant(1);
        QTest::newRow("rec0 line1 slot0 = ID (tall)") << 1 << 0 << "ID" << QVariant(1);
        QTest::newRow("rec0 line0 slot1 = NAME") << 0 << 1 << "NAME" << QVariant("가");
        QTest::newRow("rec0 line1 slot1 = NOTE") << 1 << 1 << "NOTE" << QVariant("n1");
        QTest::newRow("rec1 line0 slot2 = A") << 2 << 2 << "A" << QVariant(12);
        QTest::newRow("rec1 line1 slot2 = B") << 3 << 2 << "B" << QVariant(22);
        QTest::newRow("rec2 line0 slot3 = C") << 4 << 3 << "C" << QVariant(33);
        QTest::newRow("rec2 line1 slot3 empty") << 5 << 3 << "" << QVariant();
        QTest::newRow("rec2 line1 slot2 = B") << 5 << 2 << "B" << QVariant(23);
    }
    void twoLineCells()
    {
        QFETCH(int, row);
        QFETCH(int, slot);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TTwoLines f;
        QVERIFY(f.view.HasLines());
        QCOMPARE(f.view.LinesPerRecordForTest(), 2);
        QCOMPARE(f.view.model()->rowCount(), 6);
        QCOMPARE(f.view.model()->columnCount(), 4); // slots, HIDE not among them
        const QModelIndex idx = f.Cell(row, slot);
        QCOMPARE(f.view.RecordOfIndex(idx), row / 2);
        QCOMPARE(f.view.ColumnOfIndex(idx), column.isEmpty() ? -1 : f.model.ColumnIndex(column));
        QCOMPARE(idx.data(Qt::DisplayRole).toString(), value.toString());
        if (column.isEmpty())
            QCOMPARE(idx.flags(), Qt::NoItemFlags);
        else // the way back: a record's column to its display cell (a tall cell's top line)
            QCOMPARE(f.view.ViewIndex(row / 2, f.model.ColumnIndex(column)),
                     f.Cell(row / 2 * 2 + f.view.LineLayout().LineOf(f.model.ColumnIndex(column)), slot));
    }

    void eightLineCells_data()
    {
        QTest::addColumn<int>("rec");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("rec0 line0 group") << 0 << 0 << 0 << "GRP" << "1";
        QTest::newRow("rec2 line7 group (tall)") << 2 << 7 << 0 << "GRP" << "3";
        QTest::newRow("rec1 line3 straight label") << 1 << 3 << 1 << "DIR1" << "STRAIGHT";
        QTest::newRow("rec1 line4 left label") << 1 << 4 << 1 << "DIR2" << "LEFT-TURN";
        QTest::newRow("rec0 line0 P flag 1") << 0 << 0 << 2 << "P_1" << "1";
        QTest::newRow("rec1 line5 P flag 6") << 1 << 5 << 2 << "P_6" << "106";
        QTest::newRow("rec2 line7 Q flag 8") << 2 << 7 << 3 << "Q_8" << "218";
        QTest::newRow("rec2 line4 Q flag 5") << 2 << 4 << 3 << "Q_5" << "215";
    }
    void eightLineCells()
    {
        QFETCH(int, rec);
        QFETCH(int, line);
        QFETCH(int, slot);
        QFETCH(QString, column);
        QFETCH(QString, text);
        TEightLines f;
        QCOMPARE(f.view.LinesPerRecordForTest(), 8);
        QCOMPARE(f.view.model()->rowCount(), 24);
        QCOMPARE(f.view.model()->columnCount(), 4);
        const QModelIndex idx = f.view.model()->index(rec * 8 + line, slot);
        QCOMPARE(f.view.RecordOfIndex(idx), rec);
        QCOMPARE(f.view.ColumnOfIndex(idx), f.model.ColumnIndex(column));
        QCOMPARE(idx.data().toString(), text);
    }

    // Tall cells span their lines; one-line cells do not.
    void spans()
    {
        TEightLines f;
        QCOMPARE(f.view.rowSpan(8, 0), 8);   // GRP of record 1
        QCOMPARE(f.view.rowSpan(12, 1), 4);  // DIR2 of record 1
        QCOMPARE(f.view.rowSpan(13, 2), 1);  // P_6 of record 1
        // A record appended later gets its spans as well.
        f.model.AddLoadedNamed({{"GRP", 4}}, TRowKey{"4"});
        QCOMPARE(f.view.model()->rowCount(), 32);
        QCOMPARE(f.view.rowSpan(24, 0), 8);
        QCOMPARE(f.view.rowSpan(28, 1), 4);
    }

    // The header shows bands over slots; a slot without a band shows its column's
    // caption; a band over a required column carries the mark.
    void bandsOverSlots()
    {
        TTwoLines f;
        const QList<TGridBand> bands = f.view.Header()->Bands();
        QCOMPARE(f.view.Header()->BandsOnly(), true);
        QCOMPARE(bands.size(), 4);
        QCOMPARE(bands[0].Caption, QString("번호"));
        QCOMPARE(bands[0].Columns, QList<int>{0});
        QCOMPARE(bands[0].Marked, true);
        QCOMPARE(bands[1].Caption, QString("이름/비고"));
        QCOMPARE(bands[1].Marked, false);
        QCOMPARE(bands[2].Caption, QString("값"));
        QCOMPARE(bands[3].Caption, QString("C"));
        // Slot widths: the widest column of the slot.
        QCOMPARE(f.view.DeclaredWidth(), 40 + 100 + 30 + 30);
    }

    // Adjacent slots outside every band stay bands of their own even while their
    // captions are still empty (texts come from the language table after the
    // columns are laid out); slots of one named band share it.
    void unbandedSlotsStayApart()
    {
        TGridModel model;
        model.SetColumns({TGridColumn("NO").Key("gtvGridNo.Caption").W(40).At(0, 0, 2),
                          TGridColumn("NAME").Key("gtvGridName.Caption").W(100).At(0, 1, 2),
                          TGridColumn("A1").W(30).InBand("현시값").At(0, 2),
                          TGridColumn("A2").W(30).InBand("현시값").At(0, 3),
                          TGridColumn("B1").W(30).InBand("현시값").At(1, 2),
                          TGridColumn("B2").W(30).InBand("현시값").At(1, 3),
                          TGridColumn("TYPE").Key("gtvGridType.Caption").W(40).At(0, 4, 2),
                          TGridColumn("DOOR").Key("gtvGridDoor.Caption").W(40).At(0, 5, 2)},
                         false);
        TGridView view;
        view.SetGridModel(&model);
        const QList<TGridBand> bands = view.Header()->Bands();
        QCOMPARE(bands.size(), 5);
        QCOMPARE(bands[0].Columns, QList<int>{0});
        QCOMPARE(bands[1].Columns, QList<int>{1});
        QCOMPARE(bands[2].Caption, QString("현시값"));
        QCOMPARE(bands[2].Columns, QList<int>({2, 3}));
        QCOMPARE(bands[3].Columns, QList<int>{4});
        QCOMPARE(bands[4].Columns, QList<int>{5});
        // Wrapped band captions take a band row of two lines.
        const int oneLine = view.Header()->sizeHint().height();
        view.Header()->SetBandWrap(true);
        QCOMPARE(view.Header()->sizeHint().height(), 2 * oneLine);
    }

    // The state letter stands on the first line of its record only.
    void indicatorOnFirstLine()
    {
        TTwoLines f;
        f.model.SetState(1, RowState::Modified);
        QAbstractItemModel *m = f.view.model();
        QCOMPARE(m->headerData(2, Qt::Vertical).toString(), QString("M"));
        QCOMPARE(m->headerData(3, Qt::Vertical).toString(), QString());
    }

    // ---- edits reach the record ----

    void editsReachRecord_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("column");
        QTest::newRow("rec1 NOTE on line 1") << 3 << 1 << "NOTE";
        QTest::newRow("rec1 B on line 1") << 3 << 2 << "B";
        QTest::newRow("rec1 ID from its lower line") << 3 << 0 << "ID";
        QTest::newRow("rec1 C on line 0") << 2 << 3 << "C";
    }
    void editsReachRecord()
    {
        QFETCH(int, row);
        QFETCH(int, slot);
        QFETCH(QString, column);
        TTwoLines f;
        QVERIFY(f.view.model()->setData(f.view.model()->index(row, slot), 77, Qt::EditRole));
        const int col = f.model.ColumnIndex(column);
        QCOMPARE(f.model.Value(1, col).toInt(), 77);
        QCOMPARE(f.model.State(1), RowState::Modified);
        // The other records keep their values and states.
        QCOMPARE(f.model.State(0), RowState::Unchanged);
        QCOMPARE(f.model.State(2), RowState::Unchanged);
        QVERIFY(f.model.Value(0, col).toInt() != 77);
        QVERIFY(f.model.Value(2, col).toInt() != 77);
        // The display cell shows the new value.
        QCOMPARE(f.view.model()->index(row, slot).data().toInt(), 77);
    }

    void emptyCellTakesNoEdit()
    {
        TTwoLines f;
        QVERIFY(!f.view.model()->setData(f.Cell(3, 3), 5, Qt::EditRole));
        QVERIFY(!f.model.HasChanges());
    }

    // The column's own editor is used on every line it is placed on.
    void delegatePerColumn()
    {
        TGridModel model;
        model.SetColumns({TGridColumn("N").Range(0, 9).At(0, 0), TGridColumn("T").At(1, 0)});
        TGridView view;
        view.SetGridModel(&model);
        model.AddLoaded({1, "x"}, TRowKey{"1"});
        QVERIFY(qobject_cast<TGridSpinDelegate *>(view.itemDelegateForIndex(view.model()->index(0, 0))));
        QVERIFY(!qobject_cast<TGridSpinDelegate *>(view.itemDelegateForIndex(view.model()->index(1, 0))));
        auto *own = new QStyledItemDelegate(&view);
        view.SetColumnDelegate(1, own);
        QCOMPARE(view.itemDelegateForIndex(view.model()->index(1, 0)), own);
        QCOMPARE(view.ColumnDelegate(1), own);
    }

    // ---- focus maps to the record ----

    void focusMapping_data()
    {
        QTest::addColumn<int>("rec");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("slot");
        QTest::newRow("rec0 NAME") << 0 << "NAME" << 0 << 1;
        QTest::newRow("rec0 NOTE") << 0 << "NOTE" << 1 << 1;
        QTest::newRow("rec2 B") << 2 << "B" << 5 << 2;
        QTest::newRow("rec1 ID (top line)") << 1 << "ID" << 2 << 0;
        QTest::newRow("rec2 no column: first slot") << 2 << "" << 4 << 0;
    }
    void focusMapping()
    {
        QFETCH(int, rec);
        QFETCH(QString, column);
        QFETCH(int, row);
        QFETCH(int, slot);
        TTwoLines f;
        const int col = column.isEmpty() ? -1 : f.model.ColumnIndex(column);
        f.view.FocusRecord(rec, col);
        QCOMPARE(f.view.currentIndex().row(), row);
        QCOMPARE(f.view.currentIndex().column(), slot);
        QCOMPARE(f.view.FocusedRecord(), rec);
        QCOMPARE(f.view.FocusedColumn(), f.model.ColumnIndex(column.isEmpty() ? QString("ID") : column));
        QCOMPARE(f.view.FocusedLineForTest(), row % 2);
    }

    // Moving between the lines of one record is no change of record; the next
    // record's line is; an unplaced column keeps the focused one.
    void focusedRecordSignal()
    {
        TTwoLines f;
        f.view.FocusRecord(0, f.model.ColumnIndex("NAME"));
        QSignalSpy spy(&f.view, &TGridView::FocusedRecordChanged);
        f.view.setCurrentIndex(f.Cell(1, 1));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.view.FocusedColumn(), f.model.ColumnIndex("NOTE"));
        f.view.setCurrentIndex(f.Cell(2, 1));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toInt(), 1);
        f.view.FocusRecord(2, f.model.ColumnIndex("HIDE"));
        QCOMPARE(f.view.FocusedRecord(), 2);
        QCOMPARE(f.view.FocusedColumn(), f.model.ColumnIndex("NAME"));
    }

    // Sorted and filtered: display positions follow the proxy, records stay records.
    void sortedAndFiltered()
    {
        TTwoLines f;
        f.view.Proxy()->sort(f.model.ColumnIndex("ID"), Qt::DescendingOrder);
        QCOMPARE(f.Cell(0, 1).data().toString(), QString("다"));
        QCOMPARE(f.Cell(5, 1).data().toString(), QString("n1"));
        f.view.FocusRecord(0, f.model.ColumnIndex("B"));
        QCOMPARE(f.view.currentIndex().row(), 5);
        // Sorting again keeps the focus on the same record and line.
        f.view.Proxy()->sort(f.model.ColumnIndex("ID"), Qt::AscendingOrder);
        QCOMPARE(f.view.currentIndex().row(), 1);
        QCOMPARE(f.view.FocusedRecord(), 0);
        QCOMPARE(f.view.FocusedColumn(), f.model.ColumnIndex("B"));
        f.view.Proxy()->SetSearchFilter("n2", {f.model.ColumnIndex("NOTE")});
        QCOMPARE(f.view.model()->rowCount(), 2);
        QCOMPARE(f.view.RecordOfIndex(f.Cell(1, 2)), 1);
        QCOMPARE(f.Cell(1, 2).data().toInt(), 22);
    }

    // ---- row commands stay per record ----

    void deleteAndValidatePerRecord()
    {
        TTwoLines f;
        // Delete from the lower line of record 1: the record is marked.
        f.view.setCurrentIndex(f.Cell(3, 2));
        DelNoAddExecute(&f.view, f.model.StateIdx());
        QCOMPARE(f.model.State(1), RowState::Deleted);
        QCOMPARE(f.model.State(0), RowState::Unchanged);
        // An appended record without its required ID: the check focuses its ID cell.
        const int rec = f.model.AppendRecord();
        f.model.EditValue(rec, f.model.ColumnIndex("NOTE"), "x");
        const TRtnBoolStr r = ValidateEx(&f.view, {f.model.ColumnIndex("ID")}, RequiredColumns(f.model),
                                         f.model.StateIdx(), true, "required", "dup");
        QVERIFY(!r.rtn);
        QCOMPARE(f.view.FocusedRecord(), rec);
        QCOMPARE(f.view.FocusedColumn(), f.model.ColumnIndex("ID"));
        QCOMPARE(f.view.currentIndex().row(), rec * 2);
    }

    // The export writes the records as the grid draws them: slots as columns, each
    // record over its two lines (the ID two lines high, merged), the header's bands
    // over their slots, each slot as wide as its widest column.
    void exportAsDrawn()
    {
        TTwoLines f;
        const TXlsxTable t = GridToTable(&f.view);
        QVERIFY(t.Header.isEmpty());
        const QList<QPair<QString, int>> bands{{"번호", 1}, {"이름/비고", 1}, {"값", 1}, {"C", 1}};
        QCOMPARE(t.Bands, bands);
        QCOMPARE(t.Rows.size(), 6);
        QCOMPARE(t.Rows.at(2), (QStringList{"2", "나", "12", "32"}));
        QCOMPARE(t.Rows.at(3), (QStringList{"", "n2", "22", ""}));
        QCOMPARE(t.Merges, (QList<QRect>{QRect(0, 0, 1, 2), QRect(0, 2, 1, 2), QRect(0, 4, 1, 2)}));
        QCOMPARE(t.Widths, (QList<int>{40, 100, 30, 30}));
    }

    // Equal neighbouring cells of a column as tall as the record merge over
    // whole records; a one-line column does not merge.
    void mergeOverRecords()
    {
        TTwoLines f;
        f.model.SetValue(1, f.model.ColumnIndex("ID"), 1);
        MergeEqualNeighbourCells(&f.view, f.model.ColumnIndex("ID"));
        QCOMPARE(f.view.rowSpan(0, 0), 4);
        QCOMPARE(f.view.rowSpan(4, 0), 2);
        f.model.SetValue(1, f.model.ColumnIndex("A"), 11);
        MergeEqualNeighbourCells(&f.view, f.model.ColumnIndex("A"));
        QCOMPARE(f.view.rowSpan(0, 2), 1);
        QCOMPARE(f.view.rowSpan(0, 0), 2); // the tall cells' spans again
    }

    // A grid whose columns are not placed stays one line per record.
    void unplacedGridUnchanged()
    {
        TGridModel model;
        model.SetColumns({TGridColumn("ID").W(40), TGridColumn("NAME").W(60)});
        TGridView view;
        view.SetGridModel(&model);
        model.AddLoaded({1, "a"}, TRowKey{"1"});
        QVERIFY(!view.HasLines());
        QCOMPARE(view.model(), static_cast<QAbstractItemModel *>(view.Proxy()));
        QCOMPARE(view.LinesPerRecordForTest(), 1);
        view.FocusRecord(0, 1);
        QCOMPARE(view.currentIndex().column(), 1);
        QCOMPARE(view.FocusedColumn(), 1);
        QVERIFY(!view.Header()->BandsOnly());
    }
};

QTEST_MAIN(TestCoreKitLines)
#include "tst_corekit_lines.moc"

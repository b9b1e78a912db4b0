// The countdown timer editor against the fixture database: ticks packed into the
// 32 state bytes, the state of records with and without a stored row, deleting,
// the reserved column SSL on MariaDB, and modal closing.
#include <QCheckBox>
#include <QColor>
#include <QPushButton>
#include <QTest>

#include "WhenReady.h"
#include "EditorFixture.h"
#include "core/services/Quorval.h"
#include "intersection/CarTimer.h"
#include "intersection/untCarTimer.h"

using EditorFixture::Column;

namespace {

// Name of the fixture database; initTestCase opens it once for every test in the class.
const char *const kDb = "tst_car_timer";
// The 32 bytes of intersection 2 in stored order.
const char *const kBytes =
    "SELECT CONCAT_WS(' ', NN, EE, SS, WW, NE, SE, SW, EW, R1, R2, R3, R4, R5, R6, R7, R8, "
    "NNL, EEL, `SSL`, WWL, NEL, SEL, SWL, EWL, R1L, R2L, R3L, R4L, R5L, R6L, R7L, R8L) "
    "FROM SCS_M_CARTIMER WHERE INT_LCNO = 2";

// Looks up the grid record whose INT_LCNO text equals lcNo. The tests check that the result is >=
// 0 before they rely on it.
int Rec(TGridModel *m, int lcNo)
{
    return m->FindText(m->ColumnIndex("INT_LCNO"), QString::number(lcNo));
}

// Ticks (display, line) on the record of an intersection.
using TTicks = QList<QPair<QString, int>>;

} // namespace

class TestCarTimer : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    void init()
    {
        // Each test starts in Korean, so the Korean captions and message texts compared below hold
        // even after bandCaptions switches the language.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        // Intersection 1 has a stored row (NN: isEnable and isSpecial plus the high
        // bits 0xF0; SSL: isWireless); intersection 2 has none.
        QVERIFY2(FDb.Run("DELETE FROM SCS_M_CARTIMER WHERE INT_LCNO IN (1, 2);"
                         "INSERT INTO SCS_M_CARTIMER (INT_LCNO, NN, `SSL`) VALUES (1, 249, 2);",
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    void loadsTheBits()
    {
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        // Intersection 1 has a stored row and intersection 2 has none, but both must be listed,
        // because the grid holds every intersection of the group.
        const int one = Rec(m, 1), two = Rec(m, 2);
        QVERIFY(one >= 0 && two >= 0);
        // DB is 1 only for the record whose row was read from SCS_M_CARTIMER.
        QCOMPARE(m->Value(one, "DB").toInt(), 1);
        QCOMPARE(m->Value(two, "DB").toInt(), 0);
        QStringList nn;
        for (int line = 1; line <= 8; ++line)
            nn << m->Value(one, CarTimer::CellName("NN", line)).toString();
        QCOMPARE(nn, QStringList({"1", "0", "0", "1", "0", "0", "0", "0"}));
        QCOMPARE(m->Value(one, CarTimer::CellName("SS", 6)).toString(), QString("1"));
        QCOMPARE(m->Value(two, CarTimer::CellName("NN", 1)).toString(), QString("0"));
        // A record with no stored row loads as unchanged ("N"), not inserted, until something is
        // ticked on it.
        QCOMPARE(m->State(two), QString("N"));
        // The group's intersections only; "All" lists every group.
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 1"), QStringList{QString::number(m->RecordCount())});
        // Ticking "All" alone reloads the grid, without another SetSA_ID call, so the record count
        // grows to every intersection.
        w.cbxAllTCDV->setChecked(true);
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC"), QStringList{QString::number(m->RecordCount())});
        // The add button stays hidden, because the records come from the intersection list rather
        // than being added by hand.
        QVERIFY(!w.btnAdd->isVisible());
    }

    // One record over eight lines: which display cell (line, slot) shows which
    // column of intersection 1 (NN holds isEnable and isSpecial, SSL isWireless).
    void eightLineLayout_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("group, eight lines high") << 0 << 0 << "INT_SANO" << "1";
        QTest::newRow("intersection from its last line") << 7 << 1 << "INT_LCNO" << "1";
        QTest::newRow("straight direction") << 3 << 2 << "DIR_1" << "STRAIGHT";
        QTest::newRow("left-turn direction") << 4 << 2 << "DIR_2" << "LEFT-TURN";
        QTest::newRow("item line 1") << 0 << 3 << "ITEM_1" << "isEnable";
        QTest::newRow("item line 4") << 3 << 3 << "ITEM_4" << "isSpecial";
        QTest::newRow("item line 6") << 5 << 3 << "ITEM_6" << "isWireless";
        QTest::newRow("north straight isEnable") << 0 << 4 << "NN_1" << "1";
        QTest::newRow("north straight isWireless") << 1 << 4 << "NN_2" << "0";
        QTest::newRow("north straight isSpecial") << 3 << 4 << "NN_4" << "1";
        QTest::newRow("north left isEnable") << 4 << 4 << "NN_5" << "0";
        QTest::newRow("south left isWireless (SSL)") << 5 << 6 << "SS_6" << "1";
        QTest::newRow("north-west last line") << 7 << 11 << "EW_8" << "0";
        QTest::newRow("R1 first line") << 0 << 12 << "R1_1" << "0";
        QTest::newRow("R8 last line") << 7 << 19 << "R8_8" << "0";
    }
    void eightLineLayout()
    {
        QFETCH(int, line);
        QFETCH(int, slot);
        QFETCH(QString, column);
        QFETCH(QString, value);
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = Rec(m, 1);
        // The view shown by the grid differs from the record model. It has one row per line of
        // each record, and the tests translate its indexes with the RecordOfIndex and
        // ColumnOfIndex methods of cxGrid.
        QAbstractItemModel *v = w.cxGrid->model();
        QCOMPARE(w.cxGrid->LinesPerRecordForTest(), 8);
        QCOMPARE(v->columnCount(), 20);
        QCOMPARE(v->rowCount(), m->RecordCount() * 8);
        // The first view row of a record is its display position times 8. Adding the line picks
        // the row inside the eight-line block.
        const QModelIndex idx = v->index(w.cxGrid->DisplayOfRecord(rec) * 8 + line, slot);
        QCOMPARE(w.cxGrid->RecordOfIndex(idx), rec);
        QCOMPARE(m->Column(w.cxGrid->ColumnOfIndex(idx)).Name, column);
        QCOMPARE(m->Value(rec, column).toString(), value);
    }

    // The 20 bands: group, intersection, direction, items and the 16 displays.
    void bandCaptions()
    {
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        QStringList captions;
        for (const TGridBand &b : w.cxGrid->Header()->Bands())
            captions << b.Caption;
        // Twenty captions: the four label bands, eight compass displays and R1 to R8.
        QCOMPARE(captions, (QStringList{"그룹", "교차로", "방향", "항목", "북", "동", "남", "서", "북동", "남동",
                                        "남서", "북서", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8"}));
        // The captions are read again without reopening the window, so the header follows a
        // language switch at once.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        captions.clear();
        for (const TGridBand &b : w.cxGrid->Header()->Bands())
            captions << b.Caption;
        QCOMPARE(captions.mid(0, 6), (QStringList{"Grp. #", "Int. #", "Dir", "Items", "NN", "EE"}));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
    }

    // A tick typed into a display cell reaches its record's flag: intersection 2
    // has no stored row, so the record becomes "I" and the byte holds that bit.
    void tickThroughDisplayCell()
    {
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = Rec(m, 2);
        QAbstractItemModel *v = w.cxGrid->model();
        // South band (slot 6), line 6: left-turn isWireless.
        QVERIFY(v->setData(v->index(w.cxGrid->DisplayOfRecord(rec) * 8 + 5, 6), 1, Qt::EditRole));
        QCOMPARE(m->Value(rec, CarTimer::CellName("SS", 6)).toInt(), 1);
        QCOMPARE(m->State(rec), QString("I"));
        QCOMPARE(int(CarTimer::BuildByte(m->Row(rec), "SS", true)), 2);
        QCOMPARE(int(CarTimer::BuildByte(m->Row(rec), "SS", false)), 0);
        // The label cells take no edit.
        QVERIFY(!v->setData(v->index(w.cxGrid->DisplayOfRecord(rec) * 8 + 0, 3), "x", Qt::EditRole));
        QCOMPARE(m->Value(rec, CarTimer::ItemCell(1)).toString(), QString("isEnable"));
    }

    // The painting rule by kind of cell, first line and height.
    void paintRule_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("topWidth");    // 0 = no top border
        QTest::addColumn<int>("bottomWidth"); // 0 = no bottom border
        const int dir = int(CarTimer::TCellKind::Direction), item = int(CarTimer::TCellKind::Item),
                  other = int(CarTimer::TCellKind::Other);
        const int sel = int(CarTimer::TCellFill::Selection), label = int(CarTimer::TCellFill::Label),
                  content = int(CarTimer::TCellFill::Content);
        // The group cell covers the whole eight-line block, so both of its edges are thick (2).
        QTest::newRow("group: the whole block") << other << 0 << 8 << content << 2 << 2;
        // The straight direction cell ends at the middle of the block, where the two halves meet
        // with a thin border (1).
        QTest::newRow("straight direction") << dir << 0 << 4 << sel << 2 << 1;
        QTest::newRow("left-turn direction") << dir << 4 << 4 << sel << 1 << 2;
        QTest::newRow("item line 1") << item << 0 << 1 << label << 2 << 0;
        QTest::newRow("item line 2") << item << 1 << 1 << label << 0 << 0;
        QTest::newRow("item line 4 ends the straight half") << item << 3 << 1 << label << 0 << 1;
        QTest::newRow("item line 5 starts the left half") << item << 4 << 1 << label << 1 << 0;
        QTest::newRow("flag line 3") << other << 2 << 1 << content << 0 << 0;
        // The last line of a block closes it with a width-2 bottom, as the first line opens it
        // with a width-2 top.
        QTest::newRow("flag line 8 ends the block") << other << 7 << 1 << content << 0 << 2;
    }
    void paintRule()
    {
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(int, lines);
        QFETCH(int, fill);
        QFETCH(int, topWidth);
        QFETCH(int, bottomWidth);
        const CarTimer::TCellPaint p = CarTimer::CellPaint(CarTimer::TCellKind(kind), line, lines);
        QCOMPARE(int(p.Fill), fill);
        // Left and right borders are expected in every row of the table, whatever the kind or
        // line.
        QVERIFY(p.Left && p.Right);
        QCOMPARE(p.Top, topWidth > 0);
        QCOMPARE(p.Bottom, bottomWidth > 0);
        QCOMPARE(p.TopWidth, topWidth);
        QCOMPARE(p.BottomWidth, bottomWidth);
    }

    // The cell kinds by column, and the fill colours the grid answers.
    void cellFills()
    {
        QCOMPARE(CarTimer::CellKind("DIR_2"), CarTimer::TCellKind::Direction);
        QCOMPARE(CarTimer::CellKind("ITEM_7"), CarTimer::TCellKind::Item);
        QCOMPARE(CarTimer::CellKind("NN_1"), CarTimer::TCellKind::Other);
        QCOMPARE(CarTimer::CellKind("INT_LCNO"), CarTimer::TCellKind::Other);
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = Rec(m, 1);
        // Direction and item cells get their own background colours from the record model.
        QCOMPARE(m->index(rec, m->ColumnIndex("DIR_1")).data(Qt::BackgroundRole).value<QColor>(), QColor(220, 230, 245));
        QCOMPARE(m->index(rec, m->ColumnIndex("ITEM_3")).data(Qt::BackgroundRole).value<QColor>(), QColor(215, 234, 218));
        // Flag cells return no BackgroundRole value, so the view's default background is left in
        // place.
        QVERIFY(!m->index(rec, m->ColumnIndex("NN_3")).data(Qt::BackgroundRole).isValid());
        // Painting over the cells runs without a fault.
        w.resize(900, 400);
        // The window is given a size so the grid has visible cells, and the forced repaint runs
        // the painting code over every cell kind.
        w.cxGrid->viewport()->repaint();
    }

    // Ticks on intersection 2 (no stored row) and the 32 bytes the save inserts.
    void ticksToBytes_data()
    {
        QTest::addColumn<TTicks>("ticks");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("one tick inserts one bit")
            << TTicks{{"EE", 2}} << "0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
        QTest::newRow("all four straight flags of north")
            << TTicks{{"NN", 1}, {"NN", 2}, {"NN", 3}, {"NN", 4}}
            << "15 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
        QTest::newRow("left turn of south is SSL")
            << TTicks{{"SS", 5}, {"SS", 8}} << "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9 0 0 0 0 0 0 0 0 0 0 0 0 0";
        QTest::newRow("north-west and the last further display")
            << TTicks{{"EW", 3}, {"R8", 7}, {"R8", 4}}
            << "0 0 0 0 0 0 0 4 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4";
    }
    void ticksToBytes()
    {
        QFETCH(TTicks, ticks);
        QFETCH(QString, bytes);
        ScriptedMsgDlg boxes;
        // Every confirmation box the save shows is answered Yes, and each box's text is recorded
        // for the checks on boxes.last().
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = Rec(m, 2);
        for (const auto &t : ticks)
            m->EditValue(rec, m->ColumnIndex(CarTimer::CellName(t.first, t.second)), 1);
        QCOMPARE(m->State(rec), QString("I"));
        QVERIFY(w.actSaveExecute());
        // kBytes lists the 16 straight bytes and then the 16 left-turn bytes of intersection 2.
        // CONCAT_WS skips NULLs, so all 32 numbers appearing means the insert wrote every byte.
        QCOMPARE(Column(kBytes), QStringList{bytes});
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
    }

    // An update of a stored row writes SSL and clears bits 4 to 7.
    void updateWritesSslAndClearsHighBits()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = Rec(m, 1);
        m->EditValue(rec, m->ColumnIndex(CarTimer::CellName("SS", 8)), 1);
        // A record that has a stored row becomes modified ("M") on its first tick, not inserted.
        QCOMPARE(m->State(rec), QString("M"));
        QVERIFY(w.actSaveExecute());
        // NN goes from 249 to 9, keeping only bits 0 to 3. EE and R8L appear as 0, and because
        // CONCAT_WS drops NULLs this shows the update writes them as numbers.
        QCOMPARE(Column("SELECT CONCAT_WS(' ', NN, EE, `SSL`, R8L) FROM SCS_M_CARTIMER WHERE INT_LCNO = 1"),
                 QStringList{"9 0 10 0"});
    }

    void deleteThenSearch()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        w.cxGrid->FocusRecord(Rec(m, 1));
        // actDel marks the focused record "D" and leaves it listed until the save.
        w.actDel->trigger();
        QCOMPARE(m->State(Rec(m, 1)), QString("D"));
        // Editing a deleted record with a stored row leaves it deleted.
        m->EditValue(Rec(m, 1), m->ColumnIndex(CarTimer::CellName("WW", 1)), 1);
        QCOMPARE(m->State(Rec(m, 1)), QString("D"));
        // One without a stored row turns inserted.
        w.cxGrid->FocusRecord(Rec(m, 2));
        w.actDel->trigger();
        m->EditValue(Rec(m, 2), m->ColumnIndex(CarTimer::CellName("WW", 1)), 1);
        QCOMPARE(m->State(Rec(m, 2)), QString("I"));
        m->EditValue(Rec(m, 2), m->ColumnIndex(CarTimer::CellName("WW", 1)), 0);
        // One save both deletes the stored row of intersection 1 and inserts the row of
        // intersection 2.
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT INT_LCNO FROM SCS_M_CARTIMER WHERE INT_LCNO IN (1, 2)"), QStringList{"2"});
        const int one = Rec(m, 1);
        QVERIFY(one >= 0);
        // The save reloads the grid, so intersection 1 now reads as a record without a stored row:
        // DB 0, its old NN bits gone, state "N".
        QCOMPARE(m->Value(one, "DB").toInt(), 0);
        QCOMPARE(m->Value(one, CarTimer::CellName("NN", 1)).toString(), QString("0"));
        QCOMPARE(m->State(one), QString("N"));
    }

    // Someone else stored a row for intersection 2 meanwhile: the insert fails,
    // nothing is written and the ticks stay.
    void failedSaveKeepsTheTicks()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        // Intersection 1 gets an update and intersection 2 an insert, so the save would touch both
        // rows.
        m->EditValue(Rec(m, 1), m->ColumnIndex(CarTimer::CellName("R1", 1)), 1);
        m->EditValue(Rec(m, 2), m->ColumnIndex(CarTimer::CellName("NN", 2)), 1);
        // A row for intersection 2 is written outside the window after its records were loaded, so
        // the window's insert for that intersection fails.
        QVERIFY(EditorFixture::Exec("INSERT INTO SCS_M_CARTIMER (INT_LCNO, NN) VALUES (2, 8)"));
        QVERIFY(!w.actSaveExecute());
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        // IFNULL keeps the NULL visible, since CONCAT_WS would drop it. R1 of intersection 1 is
        // still NULL, so its update was not kept either, and row 2 still holds the outside value
        // 8.
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_LCNO, NN, IFNULL(R1, 'NULL')) FROM SCS_M_CARTIMER "
                        "WHERE INT_LCNO IN (1, 2) ORDER BY INT_LCNO"),
                 QStringList({"1 249 NULL", "2 8 NULL"}));
        // After the failed save the records keep their states and ticks, so the user can retry
        // without typing them again.
        QCOMPARE(m->State(Rec(m, 1)), QString("M"));
        QCOMPARE(m->State(Rec(m, 2)), QString("I"));
        QCOMPARE(m->Value(Rec(m, 2), CarTimer::CellName("NN", 2)).toInt(), 1);
    }

    void intersectionCellIsReadOnly()
    {
        TfrmCarTimer w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        // The intersection number comes from the intersection list. Its cell is not editable, and
        // a direct setData is refused without changing the record state.
        QVERIFY(!(m->flags(m->index(0, m->ColumnIndex("INT_LCNO"))) & Qt::ItemIsEditable));
        QVERIFY(!m->setData(m->index(0, m->ColumnIndex("INT_LCNO")), 77));
        QCOMPARE(m->State(0), QString("N"));
    }

    void modalCloseGivesOk()
    {
        TfrmCarTimer w;
        w.SetSA_ID(1);
        // (the window may read before its loop starts: the close waits until it is modal)
        TestSteps::WhenModal<TfrmCarTimer>(&w, [](TfrmCarTimer *shown) { shown->actClose->trigger(); });
        // ShowModal blocks until actClose runs from the callback, and the window returns mrOK.
        QCOMPARE(w.ShowModal(), int(TfrmBase::mrOK));
    }
};

QTEST_MAIN(TestCarTimer)
#include "tst_car_timer.moc"

// The reservation plan window with "All" ticked: each changed row is checked
// against the lists of its own intersection's controller type, whichever row has
// the focus, and an empty row inserted and saved gets the required-field message
// and stays; a row the save refuses is named; an emptied number is refused.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "plans/TodCellEditors.h"
#include "plans/untTcdvReservePlan.h"

using EditorFixture::Column;
using EditorFixture::Exec;

namespace {
// Intersection 1 is a 2010 controller (days of week 0..12), 3 a 2004 one (0..7).
constexpr int kLc2010 = 1;
constexpr int kLc2004 = 3;
} // namespace

class TestReservePlanAllRows : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    int RowOf(TGridModel *m, int lc)
    {
        for (int r = 0; r < m->RecordCount(); ++r)
            if (m->Value(r, QStringLiteral("INT_LCNO")).toInt() == lc)
                return r;
        return -1;
    }

private slots:
    void initTestCase() { QVERIFY(FDb.Open("tst_reserve_plan_all_rows")); }
    void init()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTFPLAN"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTFPLAN VALUES (1, 1, 0, 0, 1, 8, 0, 9, 0, 1, 0), "
                     "(3, 1, 0, 0, 1, 8, 0, 9, 0, 1, 0)"));
    }

    // Day of week 10 on the 2010 row is saved, on the 2004 row refused with the
    // 2004 range, with the focus on either row.
    void weekdayByTheRowsOwnType_data()
    {
        QTest::addColumn<int>("edited");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString saved = QStringLiteral("저장되었습니다.");
        const QString refused = QStringLiteral("교차로번호 3, 순번 1 - 요일: 0부터 7까지 입력할 수 있습니다.");
        QTest::newRow("2010 row, focus on it") << kLc2010 << kLc2010 << saved << "10";
        QTest::newRow("2010 row, focus on the 2004 row") << kLc2010 << kLc2004 << saved << "10";
        QTest::newRow("2004 row, focus on it") << kLc2004 << kLc2004 << refused << "1";
        QTest::newRow("2004 row, focus on the 2010 row") << kLc2004 << kLc2010 << refused << "1";
    }
    void weekdayByTheRowsOwnType()
    {
        QFETCH(int, edited);
        QFETCH(int, focused);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(kLc2010);
        w.cbxAllTCDV->click();
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        const int wkd = m->ColumnIndex(QStringLiteral("INT_RSRVWKD"));
        const int rec = RowOf(m, edited);
        if (edited == kLc2010) {
            // typed with the row's own lists
            w.cxGrid->FocusRecord(rec, wkd);
            QVERIFY(m->EditValue(rec, wkd, 10));
        } else {
            // put there past its lists (as a paste or code would)
            m->SetValue(rec, wkd, 10);
            m->SetState(rec, RowState::Modified);
        }
        w.cxGrid->FocusRecord(RowOf(m, focused), wkd);
        boxes.clear();
        w.actSave->trigger();
        QVERIFY(boxes.count() >= 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(Column(QStringLiteral("SELECT INT_RSRVWKD FROM SCS_M_INTFPLAN WHERE INT_LCNO = %1").arg(edited)),
                 QStringList{stored});
    }

    // "All", Insert, Save: the empty row is refused with the required-field message
    // and stays in the grid; nothing is written.
    void emptyInsertedRowIsNamed()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(kLc2010);
        w.cbxAllTCDV->click();
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        w.actAdd->trigger();
        QCOMPARE(m->RecordCount(), 3);
        QVERIFY(w.actSave->isEnabled());
        boxes.clear();
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("필수 입력 항목을 확인바랍니다."));
        QCOMPARE(m->RecordCount(), 3);
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTFPLAN"), QStringList{"2"});
    }

    // Each row's day is checked against its own month, typed and saved: February
    // chosen in the first row limits no other row. A day typed past the limit is
    // refused and the cell keeps its day; a value put past it (as a paste would) is
    // refused by the save with the same text, naming the row.
    void dayCheckedByTheRowsOwnMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("storedDay");
        QTest::addColumn<int>("day"); // typed into the second row; 0: its start hour edited
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString saved = QStringLiteral("저장되었습니다.");
        const int february = QDate::isLeapYear(QDate::currentDate().year()) ? 29 : 28;
        QTest::newRow("12/31 stored, its hour edited") << 12 << 31 << 0 << true << saved << "12 31 7";
        QTest::newRow("12/31 typed") << 12 << 1 << 31 << true << saved << "12 31 8";
        QTest::newRow("1/30 typed") << 1 << 1 << 30 << true << saved << "1 30 8";
        QTest::newRow("4/31 refused by April")
            << 4 << 1 << 31 << false << QStringLiteral("일: 0부터 30까지 입력할 수 있습니다.") << "4 1 8";
        QTest::newRow("2/30 refused by February")
            << 2 << 1 << 30 << false << QStringLiteral("일: 0부터 %1까지 입력할 수 있습니다.").arg(february)
            << "2 1 8";
    }
    void dayCheckedByTheRowsOwnMonth()
    {
        QFETCH(int, month);
        QFETCH(int, storedDay);
        QFETCH(int, day);
        QFETCH(bool, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTFPLAN VALUES (1, 2, %1, %2, 1, 8, 0, 9, 0, 1, 0)")
                         .arg(month)
                         .arg(storedDay)));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(kLc2010);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        const int monthCol = m->ColumnIndex(QStringLiteral("INT_RSRVMONTH"));
        const int dayCol = m->ColumnIndex(QStringLiteral("INT_RSRVDAY"));
        auto *cells = dynamic_cast<TRuleCellDelegate *>(w.cxGrid->ColumnDelegate(dayCol));
        QVERIFY(cells);
        QVERIFY(cells->Commit(0, monthCol, 2));
        boxes.clear();
        if (day == 0) {
            QVERIFY(cells->Commit(1, m->ColumnIndex(QStringLiteral("INT_CNTLSTARTHOUR")), 7));
        } else {
            QCOMPARE(cells->Commit(1, dayCol, day), typed);
            if (!typed) {
                QCOMPARE(boxes.last().text, message);
                // the refused day leaves the cell as it was, never emptied
                QCOMPARE(m->Text(1, dayCol), QString::number(storedDay));
                QVERIFY(m->State(1) != QStringLiteral("M"));
                m->SetValue(1, dayCol, day);
                m->SetState(1, RowState::Modified);
            }
        }
        boxes.clear();
        w.actSave->trigger();
        QVERIFY(boxes.count() >= 1);
        // the save names the row it refuses
        QCOMPARE(boxes.last().text, typed ? message : QStringLiteral("교차로번호 1, 순번 2 - ") + message);
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_RSRVMONTH, INT_RSRVDAY, INT_CNTLSTARTHOUR) FROM SCS_M_INTFPLAN "
                        "WHERE INT_LCNO = 1 AND INT_FPLANINDEX = 2"),
                 QStringList{stored});
    }

    // A stored row whose day its month does not have (2/30, written by another
    // program): an edit of another of its cells is refused by the save with a box
    // that names the row (its intersection and entry), the day cell focused, and
    // nothing is stored; the other rows of the intersection save as they are.
    void storedDayNotInItsMonthNamesTheRow()
    {
        QVERIFY(Exec("INSERT INTO SCS_M_INTFPLAN VALUES (1, 2, 2, 30, 1, 8, 0, 9, 0, 1, 0)"));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(kLc2010);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        const int dayCol = m->ColumnIndex(QStringLiteral("INT_RSRVDAY"));
        auto *cells = dynamic_cast<TRuleCellDelegate *>(w.cxGrid->ColumnDelegate(dayCol));
        QVERIFY(cells);
        QVERIFY(cells->Commit(1, m->ColumnIndex(QStringLiteral("INT_CNTLSTARTHOUR")), 7));
        boxes.clear();
        w.actSave->trigger();
        const int february = QDate::isLeapYear(QDate::currentDate().year()) ? 29 : 28;
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("교차로번호 1, 순번 2 - 일: 0부터 %1까지 입력할 수 있습니다.").arg(february));
        QCOMPARE(w.cxGrid->FocusedRecord(), 1);
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_RSRVMONTH, INT_RSRVDAY, INT_CNTLSTARTHOUR) FROM SCS_M_INTFPLAN "
                        "WHERE INT_LCNO = 1 ORDER BY INT_FPLANINDEX"),
                 (QStringList{"0 0 8", "2 30 8"}));
    }

    // A number cell emptied in its editor (a day, a month, an hour) is refused with
    // its range and keeps its number: nothing is stored as 0. A cell that was empty
    // may stay empty without a word.
    void emptiedNumberRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("day of December") << "INT_RSRVDAY" << QStringLiteral("일: 0부터 31까지 입력할 수 있습니다.");
        QTest::newRow("month") << "INT_RSRVMONTH" << QStringLiteral("월: 0부터 12까지 입력할 수 있습니다.");
        QTest::newRow("start hour") << "INT_CNTLSTARTHOUR"
                                    << QStringLiteral("시작 시: 0부터 23까지 입력할 수 있습니다.");
    }
    void emptiedNumberRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, message);
        QVERIFY(Exec("INSERT INTO SCS_M_INTFPLAN VALUES (1, 2, 12, 25, 1, 8, 0, 9, 0, 1, 0)"));
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.SetTcdvID(kLc2010);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 2);
        const int col = m->ColumnIndex(column);
        auto *cells = dynamic_cast<TRuleCellDelegate *>(w.cxGrid->ColumnDelegate(col));
        QVERIFY(cells);
        const QVariant before = m->Value(1, col);
        boxes.clear();
        QVERIFY(!cells->Commit(1, col, QVariant()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(m->Value(1, col), before);
        QVERIFY(m->State(1) != QStringLiteral("M"));
        // a new row's empty cell left empty says nothing
        w.actAdd->trigger();
        boxes.clear();
        QVERIFY(cells->Commit(2, col, QVariant()));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(Column("SELECT CONCAT_WS(' ', INT_RSRVMONTH, INT_RSRVDAY, INT_CNTLSTARTHOUR) FROM SCS_M_INTFPLAN "
                        "WHERE INT_LCNO = 1 AND INT_FPLANINDEX = 2"),
                 QStringList{"12 25 8"});
    }

    // The number box shows the typed number's name only; Enter applies it, asking
    // first about the unsaved edit; No keeps the rows and the number shown before.
    void numberBoxAppliesOnEnter()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvReservePlan w;
        w.show();
        w.SetTcdvID(kLc2010);
        TGridModel *m = w.GridModel();
        QCOMPARE(m->RecordCount(), 1);
        const QString shownName = w.lblTCDV_NAME->text();
        QVERIFY(m->EditValue(0, m->ColumnIndex(QStringLiteral("INT_CNTLSTARTHOUR")), 9));
        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        boxes.clear();
        QTest::keyClicks(w.edtTCDV, QString::number(kLc2004));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.TCDV_ID(), kLc2010);
        QVERIFY(w.lblTCDV_NAME->text() != shownName); // the typed number's name
        QCOMPARE(m->State(0), QStringLiteral("M"));
        boxes.enqueue(mrNo);
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?"));
        QCOMPARE(w.TCDV_ID(), kLc2010);
        QCOMPARE(m->State(0), QStringLiteral("M"));
        w.edtTCDV->selectAll();
        QTest::keyClicks(w.edtTCDV, QString::number(kLc2004));
        boxes.enqueue(mrYes);
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(w.TCDV_ID(), kLc2004);
        QCOMPARE(w.GridModel()->RecordCount(), 1);
        QCOMPARE(w.GridModel()->Value(0, QStringLiteral("INT_LCNO")).toInt(), kLc2004);
    }

    void cleanupTestCase() { FDb.Close(); }
};

QTEST_MAIN(TestReservePlanAllRows)
#include "tst_reserve_plan_all_rows.moc"

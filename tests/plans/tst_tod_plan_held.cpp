// The TOD plan editor's time-plan and day-plan grids are saved under the plan
// number they were read with. Whatever the intersection box shows meanwhile
// (emptied, an unknown number, another intersection typed without Enter), a
// step of the plan spinner reads the new plan of the intersection the grids
// hold, asking once before edits are dropped; No keeps the edits and puts the
// spinner back. Each case ends with a save and a query of its own that no plan
// holds another plan's rows.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "EditorFixture.h"
#include "core/grid/GridModel.h"
#include "core/services/Quorval.h"
#include "plans/TodGroupPlans.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Exec;

namespace {

const char *const kDb = "tst_tod_plan_held";
const QString kSaved = QStringLiteral("저장되었습니다.");
const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
constexpr int kLc = 16; // group 2
constexpr int kSa = 2;

// Every stored row of plan p carries p in a column the test never edits: a
// time-plan row offset p * 11, a cycle row IO ratio p, a day-plan row start
// minute p * 5.
const char *const kForeignTimePlan
    = "SELECT COUNT(*) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_OFFSET <> INT_TPLAN * 11";
const char *const kForeignCycle = "SELECT COUNT(*) FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_IORATIO <> SA_APLAN";
const char *const kForeignDay = "SELECT COUNT(*) FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_STARTMIN <> SA_DPLAN * 5";

QStringList Own(const QString &sql)
{
    return EditorFixture::Column(TestDb::openAdmin(QString::fromLatin1(kDb), QStringLiteral("own")), sql);
}

QPushButton *ButtonOf(QWidget *window, QAction *action)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == action->text())
            return b;
    return nullptr;
}

} // namespace

class TestTodPlanHeld : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

    // The edited value of the row, read back from plan p.
    static QString StoredEdit(const QString &page, int plan)
    {
        if (page == QLatin1String("time plan"))
            return Own(QStringLiteral("SELECT INT_ASPLIT2 FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = %1 "
                                      "AND INT_TPLANINDEX = 1")
                           .arg(plan))
                .value(0);
        return Own(QStringLiteral("SELECT SA_SPLIT FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = %1 AND "
                                  "SA_DPLANINDEX = 1")
                       .arg(plan))
            .value(0);
    }

    // One edit of the page's first row: split A2 of the time plan, the split
    // index of the day plan.
    static bool Edit(TFormTcdvTod &w, const QString &page)
    {
        if (page == QLatin1String("time plan")) {
            TGridModel *m = w.SplitModelForTest();
            return m->EditValue(0, m->ColumnIndex(QStringLiteral("INT_ASPLIT2")), 37);
        }
        TGridModel *m = w.GroupPlans()->DayPlanModel();
        return m->EditValue(0, m->ColumnIndex(QStringLiteral("SA_SPLIT")), 9);
    }

    static QString EditText(const QString &page)
    {
        return page == QLatin1String("time plan") ? QStringLiteral("37") : QStringLiteral("9");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QCOMPARE(Own(QStringLiteral("SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(kLc)),
                 QStringList{QString::number(kSa)});
        QCOMPARE(Own(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_LCNO = 9999")), QStringList{"0"});
    }
    void init()
    {
        // plans 1 and 2: row 1 of the time plan A1 = 20 / 30, offsets 11 / 22;
        // their cycle and day plans marked the same way
        QVERIFY(Exec("DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, "
                     "INT_BSPLIT1, INT_BSPLIT2, INT_OFFSET) VALUES (16, 1, 1, 20, 40, 20, 40, 11), "
                     "(16, 1, 2, 20, 40, 20, 40, 11), (16, 2, 1, 30, 50, 30, 50, 22), (16, 2, 2, 30, 50, 30, 50, 22)"));
        QVERIFY(Exec("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2"));
        QVERIFY(
            Exec("INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) "
                 "VALUES (2, 1, 1, 60, 1, 1), (2, 1, 2, 60, 1, 1), (2, 2, 1, 80, 2, 1), (2, 2, 2, 80, 2, 1)"));
        QVERIFY(Exec("DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2"));
        QVERIFY(
            Exec("INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, "
                 "SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (2, 1, 1, 0, 5, 1, 1, 1, 0), (2, 1, 2, 7, 5, 2, 1, 1, 0), "
                 "(2, 2, 1, 0, 10, 1, 2, 2, 0), (2, 2, 2, 7, 10, 2, 2, 2, 0)"));
    }
    void cleanupTestCase() { FDb.Close(); }

    void spinnerReadsTheHeldIntersection_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box"); // what the box is made to show before Up
        QTest::addColumn<bool>("editFirst"); // an edit before Up
        QTest::addColumn<int>("answer"); // the answer to the one question, when asked
        QTest::addColumn<int>("savedPlan"); // the plan the edit after it belongs to
        for (const char *page : {"time plan", "day plan"}) {
            QTest::addRow("%s: box emptied with Backspace, Up, 16 typed back, edit, save", page)
                << page << "backspace" << false << -1 << 2;
            QTest::addRow("%s: 9999 typed, Up, 16 typed back, edit, save", page) << page << "9999" << false << -1 << 2;
            QTest::addRow("%s: edit, 15 typed, Up answered Yes, edit, save", page)
                << page << "15" << true << int(mrYes) << 2;
            QTest::addRow("%s: edit, 15 typed, Up answered No, save", page) << page << "15" << true << int(mrNo) << 1;
        }
    }
    void spinnerReadsTheHeldIntersection()
    {
        QFETCH(QString, page);
        QFETCH(QString, box);
        QFETCH(bool, editFirst);
        QFETCH(int, answer);
        QFETCH(int, savedPlan);
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(kLc);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.spnTODNo->value(), 1);
        QCOMPARE(w.SplitModelForTest()->KeyValue(0).Part(1).toInt(), 1);
        if (editFirst)
            QVERIFY(Edit(w, page));

        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        if (box == QLatin1String("backspace"))
            QTest::keyClick(w.edtTCDV, Qt::Key_Backspace);
        else
            QTest::keyClicks(w.edtTCDV, box);
        if (box != QLatin1String("15"))
            QCOMPARE(w.lblTCDV_NAME->text(), QStringLiteral("없음"));

        if (answer >= 0)
            boxes.enqueue(answer);
        w.spnTODNo->setFocus();
        QTest::keyClick(w.spnTODNo, Qt::Key_Up);
        // asked once, only when an edit would be dropped
        QCOMPARE(boxes.count(), editFirst ? 1 : 0);
        if (editFirst)
            QCOMPARE(boxes.last().text, kDiscard);
        QCOMPARE(w.TCDV_ID(), kLc);
        QCOMPARE(w.spnTODNo->value(), savedPlan);
        // (what the grids hold is read back from the database after the save)

        // the box back to 16 (typed without Enter), the edit, the save
        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        QTest::keyClicks(w.edtTCDV, QString::number(kLc));
        if (answer != int(mrNo))
            QVERIFY(Edit(w, page));
        boxes.clear();
        boxes.setResponderForTest([](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrYes) : -1; });
        QPushButton *save = ButtonOf(&w, w.actSplitSave);
        QVERIFY(save);
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(boxes.last().text, kSaved);

        // the edit stored under the plan its rows were read with, the other plan as it was
        QCOMPARE(StoredEdit(page, savedPlan), EditText(page));
        const int other = savedPlan == 1 ? 2 : 1;
        QVERIFY(StoredEdit(page, other) != EditText(page));
        QCOMPARE(Own(QString::fromLatin1(kForeignTimePlan)), QStringList{"0"});
        QCOMPARE(Own(QString::fromLatin1(kForeignCycle)), QStringList{"0"});
        QCOMPARE(Own(QString::fromLatin1(kForeignDay)), QStringList{"0"});
        QCOMPARE(Own("SELECT CONCAT_WS(',', INT_ASPLIT1, INT_OFFSET) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 "
                     "AND INT_TPLANINDEX = 1 ORDER BY INT_TPLAN"),
                 (QStringList{"20,11", "30,22"}));
        // the window shows the plan stored, read with the spinner's number
        QCOMPARE(w.spnTODNo->value(), savedPlan);
        QCOMPARE(w.HeldPlanNumber(), savedPlan);
        QCOMPARE(w.SplitModelForTest()->KeyValue(0).Part(1).toInt(), savedPlan);
        QCOMPARE(w.SplitModelForTest()->Text(0, w.SplitModelForTest()->ColumnIndex("INT_OFFSET")),
                 QString::number(savedPlan * 11));
    }

    // A plan number typed into the spinner and not yet taken when Save is
    // clicked: the spinner's number is read first (asking once), nothing of
    // the rows held goes under it.
    void saveReadsAPendingSpinnerNumber()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(kLc);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(Edit(w, QStringLiteral("time plan")));
        {
            // the spinner's value changed without its change handler (as a
            // program or a lost signal would leave it)
            const QSignalBlocker quiet(w.spnTODNo);
            w.spnTODNo->setValue(2);
        }
        boxes.enqueue({int(mrNo)});
        QTest::mouseClick(ButtonOf(&w, w.actSplitSave), Qt::LeftButton);
        // No to dropping the edits: the spinner shows the plan held again, and the
        // save goes on under it (its own question answered No: nothing written)
        QCOMPARE(boxes.requests().first().text, kDiscard);
        QCOMPARE(w.spnTODNo->value(), 1);
        QCOMPARE(w.HeldPlanNumber(), 1);
        QCOMPARE(StoredEdit(QStringLiteral("time plan"), 2), QStringLiteral("50"));
        QCOMPARE(StoredEdit(QStringLiteral("time plan"), 1), QStringLiteral("40"));
        QCOMPARE(Own(QString::fromLatin1(kForeignTimePlan)), QStringList{"0"});
    }
};

QTEST_MAIN(TestTodPlanHeld)
#include "tst_tod_plan_held.moc"

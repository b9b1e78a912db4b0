// The priority control history against the fixture database: the default period
// (today), every intersection with the box cleared, one picked intersection, the
// control mode's text, the bounds of the period, the status texts and a refused
// period.
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include "EditorFixture.h"
#include "RegisterSteps.h"
#include "core/services/Quorval.h"
#include "network/PPCIntOperateHistoryUnit.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "core/texts/KitTexts.h"

namespace {

// Name of the fixture database this test opens in initTestCase and closes in cleanupTestCase.
const char *const kDb = "tst_ppc_operate_history";

// Builds a quoted SQL datetime literal from a date and a time text, so a day offset from today
// plus "23:59:59" drops straight into the VALUES list below.
QString At(const QDate &d, const char *time)
{
    return QStringLiteral("'%1 %2'").arg(d.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(time));
}

// Intersection numbers of the grid, top to bottom.
QStringList Listed(TPPCIntOperateHistoryForm &w)
{
    // Reads the panel's own model by column name rather than the grid's model, so the list follows
    // the model's row order.
    THistoryListModel *m = w.findChild<THistoryPanel *>()->Model;
    QStringList l;
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->Text(r, m->ColumnIndex(QStringLiteral("INT_PPCINT")));
    return l;
}

// The rows the grid shows.
int Rows(TPPCIntOperateHistoryForm &w)
{
    return w.gtvGrid->model()->rowCount();
}

} // namespace

class TestPpcOperateHistory : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb, false));
        const QDate today = QDate::currentDate();
        QString err;
        // Five rows around today: one a second before it, three inside it (at both of its bounds
        // and at 12:30) and one at tomorrow's 00:00:00, so the default period keeps exactly the
        // three inside.
        QVERIFY2(FDb.Run(QStringLiteral(
                             "INSERT INTO SCS_L_PPCINTOPERATE (INT_CREDATE, INT_PPCINT, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
                             "INT_ASPLIT1, INT_BSPLIT8) VALUES "
                             "(%1, 16, 0, 140, 20, 40, 9), (%2, 16, 1, 150, 22, 41, 8), (%3, 17, 0, 160, 24, 42, 7), "
                             "(%4, 17, 1, 120, 10, 30, 6), (%5, 16, 1, 120, 10, 30, 5);")
                             .arg(At(today.addDays(-1), "23:59:59"), At(today, "00:00:00"), At(today, "12:30:00"),
                                  At(today, "23:59:59"), At(today.addDays(1), "00:00:00")),
                         &err),
                 qPrintable(err));
    }
    // Korean before every test, since the mode and status texts below are compared in that
    // language.
    void init() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
    void cleanupTestCase() { FDb.Close(); }

    void todayOfEveryIntersection()
    {
        TPPCIntOperateHistoryForm w;
        w.show();
        QCOMPARE(w.edtFromYmd->date(), QDate::currentDate());
        QCOMPARE(w.edtFromHms->time(), QTime(0, 0, 0));
        QCOMPARE(w.edtToYmd->date(), QDate::currentDate());
        QCOMPARE(w.edtToHms->time(), QTime(23, 59, 59));
        QCOMPARE(Rows(w), 0); // nothing until searched
        w.actSearch->trigger();
        // The day's bounds included, yesterday and tomorrow not; newest first.
        QCOMPARE(Listed(w), QStringList({"17", "17", "16"}));
        THistoryListModel *m = w.findChild<THistoryPanel *>()->Model;
        const int mode = m->ColumnIndex(QStringLiteral("INT_CNTLMODE"));
        // Row 0 is intersection 17 at 23:59:59 with mode 1 and row 1 is 17 at 12:30 with mode 0,
        // so these pin the text shown for each mode value.
        QCOMPARE(w.gtvGrid->model()->index(0, mode).data().toString(), QString("직접제어"));
        QCOMPARE(w.gtvGrid->model()->index(1, mode).data().toString(), QString("주기변경"));
        // INT_BSPLIT8 of that newest row was inserted as 6.
        QCOMPARE(m->Text(0, m->ColumnIndex(QStringLiteral("INT_BSPLIT8"))), QString("6"));
        // Three rows found: the status is the count followed by the result message.
        QCOMPARE(w.spStatus->text(), QString("3") + KIT_T(T_SearchResultMsg));
        QVERIFY(w.actExport->isEnabled());
    }

    void oneIntersectionThenAllAgain()
    {
        TPPCIntOperateHistoryForm w;
        w.show();
        // Searching one intersection shows the action that clears it.
        w.SetSearchValue(16);
        QVERIFY(w.actClearSearchValue->isVisible());
        // Moving the end to tomorrow 00:00:00 takes in the row at that instant, so 16 appears
        // twice: tomorrow's row, then today's midnight row.
        w.edtToYmd->setDate(QDate::currentDate().addDays(1));
        w.edtToHms->setTime(QTime(0, 0, 0));
        w.actSearch->trigger();
        QCOMPARE(Listed(w), QStringList({"16", "16"}));
        // Clearing the search value keeps the widened period, so the next search lists all four
        // rows from today 00:00:00 to tomorrow 00:00:00, newest first.
        w.edtSearchValueAltBtnClick();
        QVERIFY(w.edtSearchValue->text().isEmpty());
        QVERIFY(!w.actClearSearchValue->isVisible());
        w.actSearch->trigger();
        QCOMPARE(Listed(w), QStringList({"16", "17", "17", "16"}));
    }

    void emptyAndRefusedPeriods()
    {
        // Records each message box shown while it lives, in place of a real dialog.
        ScriptedMsgDlg boxes;
        TPPCIntOperateHistoryForm w;
        w.show();
        w.actSearch->trigger();
        QCOMPARE(Rows(w), 3);
        // An end before the start is refused; the grid keeps its rows.
        w.edtToYmd->setDate(QDate::currentDate().addDays(-1));
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        QCOMPARE(Rows(w), 3);
        // A period without rows: it ends a second before yesterday's row.
        w.edtFromYmd->setDate(QDate::currentDate().addDays(-10));
        w.edtToHms->setTime(QTime(23, 59, 58));
        w.actSearch->trigger();
        QCOMPARE(Rows(w), 0);
        QCOMPARE(w.spStatus->text(), KIT_T(T_SearchNoResultMsg));
        QVERIFY(!w.actExport->isEnabled());
    }

    void opener()
    {
        // The check is given the form's class and the main window's action by name and must return
        // no problem text.
        QCOMPARE(RegisterSteps::OpenerProblem("TPPCIntOperateHistoryForm", "actOpenPPCIntOperateHistory"), QString());
    }
};

QTEST_MAIN(TestPpcOperateHistory)
#include "tst_ppc_operate_history.moc"

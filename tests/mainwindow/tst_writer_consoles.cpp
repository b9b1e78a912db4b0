// Two consoles on one centre database, the writers whose rows a window shows in a
// form of its own (a week of lists, a ring of steps, a grid turned on its side, a
// member list with its outline, a group's 32 holidays in one grid row, a memo).
// There: the other console's statement, on a connection of its own, changes or
// deletes. Here: the operator edits in the window and saves. A window writes only
// what its operator changed, so another console's work elsewhere is kept without a
// question; a row both touched is named in the one question, Yes writes this
// console's, No keeps it in the window, edited and unsaved, and "저장되었습니다."
// never shows then. What is stored is read by the test's own query on a second
// connection.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <tuple>

#include "ArrowPage.h"
#include "ConsoleUnderTest.h"
#include "EditorFixture.h"
#include "QuietMapPage.h"
#include "TestDb.h"
#include "TwoConsoles.h"
#include "control/untTCDV_M.h"
#include "core/db/untDM.h"
#include "core/frames/untBaseGrid.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/windows/WindowRegistry.h"
#include "intersection/PhaseMvmt.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_PhaseMvmt.h"
#include "intersection/untCopyData.h"
#include "intersection/untTCDV_E_Master.h"
#include "network/PPCLinkUnit.h"
#include "plans/TodGroupPlans.h"
#include "plans/TodMapPages.h"
#include "plans/untSA_E_Conf.h"
#include "plans/untTcdvTod.h"
#include "transfer/HolydayAllDownloadDlgForm.h"

namespace {

const char *const kDb = "tst_writer_consoles";
constexpr int kLoadMs = 30000;

using TwoConsoles::CloseAll;
using TwoConsoles::Exec;
using TwoConsoles::IsStaleQuestion;
using TwoConsoles::Section;
using TwoConsoles::StaleText;

QStringList Column(const QString &sql)
{
    return TwoConsoles::Column(kDb, sql);
}

bool OnOtherConsole(const QString &sql)
{
    return TwoConsoles::OnOtherConsole(kDb, sql);
}

// The answers a case runs with: No then Yes when the save asks, else once.
QList<int> Answers(bool asked)
{
    return asked ? QList<int>{int(mrNo), int(mrYes)} : QList<int>{int(mrYes)};
}

// What the boxes of one save showed: the rows the question named under "changed"
// and "deleted" (empty: no question), and whether "saved" showed.
struct TAsked
{
    int Questions = 0;
    QStringList Changed, Deleted, Renumbered, Added;
    bool Saved = false;
    bool RestSaved = false; // "나머지 변경 내용을 저장했습니다." showed
    QStringList Texts; // every box's text
};

// The record of a grid whose key begins with `key` (-1: none).
int RecordOfKey(const TGridModel *model, int key)
{
    for (int r = 0; r < model->RecordCount(); ++r)
        if (model->KeyValue(r).Part(0).toInt() == key)
            return r;
    return -1;
}

// Stores `r` as a row of `table`, every column as the record holds it.
void InsertRecord(const QString &table, const QSqlRecord &r)
{
    QStringList names, marks;
    for (int i = 0; i < r.count(); ++i) {
        names << r.fieldName(i);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(DM->Con());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < r.count(); ++i)
        q.addBindValue(r.value(i));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Intersection 16's phase rows as the demo city has them (cases below change them).
QList<QSqlRecord> &PhasesOf16()
{
    static QList<QSqlRecord> rows;
    return rows;
}

void RestorePhasesOf16()
{
    QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 16")));
    for (const QSqlRecord &r : std::as_const(PhasesOf16()))
        InsertRecord(QStringLiteral("SCS_M_INTPHASE"), r);
}

// The fixture's intersection 25, whose columns the intersections a case seeds copy.
const QSqlRecord &Intersection25()
{
    static const QSqlRecord like = [] {
        QSqlQuery read(DM->Con());
        return read.exec(QStringLiteral("SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 25")) && read.next() ? read.record()
                                                                                                         : QSqlRecord();
    }();
    return like;
}

// Main 901 with its virtual 902 and 903 another intersection, each a copy of the
// fixture's intersection 25, once the rows of `numbers` (a list in parentheses) are
// deleted from the master list and the phase table; then a phase row (plan, ring
// and phase 1, flow 1) of each of `phasesOf`.
void SeedMainWithVirtual(const QString &numbers, const QList<int> &phasesOf)
{
    const QSqlRecord &like = Intersection25();
    QVERIFY(!like.isEmpty());
    QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN %1; DELETE FROM SCS_M_INTPHASE "
                                "WHERE INT_LCNO IN %1")
                     .arg(numbers)));
    for (const auto &[lcNo, main, name] :
         {std::tuple{901, 0, "main"}, std::tuple{902, 901, "virtual"}, std::tuple{903, 0, "other"}}) {
        QSqlRecord r = like;
        r.setValue(QStringLiteral("INT_LCNO"), lcNo);
        r.setValue(QStringLiteral("MAIN_LCNO"), main);
        r.setValue(QStringLiteral("INT_NAME"), QString::fromLatin1(name));
        r.setValue(QStringLiteral("INT_SANO"), 2); // (the fixture's group of lc 25: a test before may have moved it)
        InsertRecord(QStringLiteral("SCS_M_INTLC"), r);
    }
    QStringList rows;
    for (const int lcNo : phasesOf)
        rows << QStringLiteral("(%1, 1, 1, 1, 1)").arg(lcNo);
    QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, "
                                "INT_FLOWNUMBER) VALUES %1")
                     .arg(rows.join(QStringLiteral(", ")))));
}

} // namespace

class TestWriterConsoles : public QObject, public TConsoleUnderTest
{
    Q_OBJECT
    std::shared_ptr<TArrowPage> FArrowPage; // the movement editor's page

    // Runs `save` with Yes to the window's own questions and `answer` to the question
    // about rows another console touched; what the boxes said.
    // `whileAsked` runs while the window's own first question is open (before Yes).
    TAsked Saving(int answer, const std::function<void()> &save, const std::function<void()> &whileAsked = {})
    {
        const int from = boxes->count();
        bool asked = false;
        boxes->setResponderForTest([answer, &asked, &whileAsked](const TMsgDlgRequest &r) {
            if (IsStaleQuestion(r))
                return answer;
            if (r.kind == mkQuestion && !asked && whileAsked) {
                asked = true;
                whileAsked();
            }
            return r.kind == mkQuestion ? int(mrYes) : int(mrOk);
        });
        save();
        QCoreApplication::processEvents();
        boxes->setResponderForTest({});
        TAsked a;
        for (const TMsgDlgRequest &r : boxes->requests().mid(from)) {
            if (IsStaleQuestion(r)) {
                ++a.Questions;
                a.Changed << Section(r.text, StaleText("strStaleChanged"));
                a.Deleted << Section(r.text, StaleText("strStaleDeleted"));
                a.Renumbered << Section(r.text, StaleText("strStaleRenumbered"));
                a.Added << Section(r.text, StaleText("strStaleAdded"));
            }
            a.Saved = a.Saved || TwoConsoles::IsSaved(r);
            a.Texts << r.text;
            a.RestSaved = a.RestSaved || r.text.startsWith(QStringLiteral("나머지 변경 내용을 저장했습니다."));
        }
        return a;
    }

    // The TOD editor on intersection 16 once its day plan and rings are shown.
    TFormTcdvTod *TodEditor()
    {
        auto *w = qobject_cast<TFormTcdvTod *>(CreateWindow(QStringLiteral("TFormTcdvTod"), 16));
        QCoreApplication::processEvents();
        if (!w)
            return nullptr;
        auto *day = w->findChild<TGridView *>(QStringLiteral("gtvSADayPlan"));
        auto *ring = w->findChild<TGridView *>(QStringLiteral("gtvRingA"));
        if (!QTest::qWaitFor(
                [&] {
                    return day && day->GridModel()->RecordCount() > 0 && ring && ring->GridModel()->RecordCount() == 32;
                },
                kLoadMs))
            return nullptr;
        return w;
    }

    // The TOD editor on intersection 16 of group 2 with cycle plans 1 and 3, time plans
    // 1 to 3 and day plans 1 to 3 stored, once its day plans and splits are shown: the
    // plans the copies copy, and plan 4 none's.
    TFormTcdvTod *PlansToCopyShown()
    {
        if (!Exec(QStringLiteral(
                "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN IN (1, 2, 3, 4); INSERT INTO SCS_M_SAAPLAN "
                "(SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), "
                "(2, 1, 2, 100, 0, 1), (2, 3, 1, 90, 0, 1); DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND "
                "INT_TPLAN IN (1, 2, 3, 4); INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, "
                "INT_ASPLIT1, INT_OFFSET) VALUES (16, 1, 1, 30, 0), (16, 1, 2, 40, 5), (16, 2, 1, 20, 0), "
                "(16, 3, 1, 10, 1); DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SADPLAN (SA_NO, "
                "SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES "
                "(2, 1, 1, 0, 0, 1, 1, 1, 0), (2, 1, 2, 7, 0, 1, 1, 1, 0), (2, 2, 1, 0, 0, 1, 1, 1, 0), "
                "(2, 3, 1, 5, 0, 1, 1, 1, 0)")))
            return nullptr;
        QPointer<TFormTcdvTod> self = TodEditor();
        if (!self)
            return nullptr;
        TGridModel *day = self->GroupPlans()->DayPlanModel();
        TGridModel *split = self->SplitModelForTest();
        if (!QTest::qWaitFor(
                [&] {
                    return day->RecordCount() > 1 && !day->KeyValue(1).IsEmpty() && split->RecordCount() == 16
                        && split->Value(1, QStringLiteral("INT_OFFSET")).toInt() == 5;
                },
                kLoadMs))
            return nullptr;
        return self;
    }

    // The group window with group 3 chosen, once every group of `groups` is listed,
    // and its member `member` listed; Self null when it did not open or load.
    struct TGroupWindow
    {
        QPointer<QWidget> Self;
        TGridView *Groups = nullptr, *Members = nullptr;
    };
    TGroupWindow GroupWindow(int member, const QList<int> &groups = {3})
    {
        TGroupWindow w;
        w.Self = CreateWindow(QStringLiteral("TfrmSA_E_Conf"), 0);
        QCoreApplication::processEvents();
        if (!w.Self)
            return {};
        w.Groups = w.Self->findChild<TGridView *>(QStringLiteral("gtvSAList"));
        w.Members = w.Self->findChild<TGridView *>(QStringLiteral("gtvLCList"));
        if (!w.Groups || !w.Members)
            return {};
        TGridModel *g = w.Groups->GridModel();
        const auto listed = [&] {
            for (const int n : groups)
                if (RecordOfKey(g, n) < 0)
                    return false;
            return true;
        };
        if (!QTest::qWaitFor(listed, kLoadMs))
            return {};
        w.Groups->FocusRecord(RecordOfKey(g, 3));
        if (!QTest::qWaitFor([&] { return RecordOfKey(w.Members->GridModel(), member) >= 0; }, kLoadMs))
            return {};
        return w;
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, 2, 41);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QSqlQuery phases(DM->Con());
        QVERIFY(phases.exec(QStringLiteral("SELECT * FROM SCS_M_INTPHASE WHERE INT_LCNO = 16")));
        while (phases.next())
            PhasesOf16() << phases.record();
        QVERIFY(!PhasesOf16().isEmpty());
        // The movement editor on a page that answers its save as the arrow page does.
        UseArrowPages(&FArrowPage);
    }

    void cleanupTestCase() { StopConsole(); }

    void init()
    {
        boxes->clear();
        CloseAll();
    }

    // The week plan writes the weekdays the operator picked, each checked against
    // its stored day plan as read; a weekday another console changed or deleted and
    // this console left alone is neither written back nor asked about.
    void weekPlanWritesOnlyTheWeekdaysPicked_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("picked"); // weekday:plan (2 Monday, 3 Tuesday)
        QTest::addColumn<QStringList>("changed"); // the rows the question names (none: no question)
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        const QString mondayThere
            = QStringLiteral("UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 3 WHERE SA_NO = 2 AND SA_WEEK = 2");
        QTest::newRow("Monday changed there, Tuesday here")
            << mondayThere << QStringList{"3:2"} << QStringList()
            << QStringList{"1:1", "2:3", "3:2", "4:1", "5:1", "6:1", "7:1"} << QStringList();
        QTest::newRow("Monday deleted there, Tuesday here")
            << "DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 2 AND SA_WEEK = 2" << QStringList{"3:2"} << QStringList()
            << QStringList{"1:1", "3:2", "4:1", "5:1", "6:1", "7:1"} << QStringList();
        QTest::newRow("Monday changed there and here")
            << mondayThere << QStringList{"2:2", "3:2"} << QStringList{"그룹일계획 플랜번호 월"}
            << QStringList{"1:1", "2:2", "3:2", "4:1", "5:1", "6:1", "7:1"}
            << QStringList{"1:1", "2:3", "3:2", "4:1", "5:1", "6:1", "7:1"};
    }

    void weekPlanWritesOnlyTheWeekdaysPicked()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(SA_WEEK, ':', SA_DPLAN) FROM SCS_M_SAWPLAN WHERE SA_NO = 2 ORDER BY SA_WEEK");
        for (const int answer : Answers(!changed.isEmpty())) {
            // a time plan that passes the window's checks; day plans 1 to 3, every weekday on 1
            QVERIFY(Exec(TwoConsoles::TimePlanOfGroup2()));
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, "
                "SA_DPLANINDEX, SA_STARTHOUR) VALUES (2, 1, 1, 0), (2, 2, 1, 0), (2, 3, 1, 0); "
                "DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) "
                "VALUES (2, 1, 1), (2, 2, 1), (2, 3, 1), (2, 4, 1), (2, 5, 1), (2, 6, 1), (2, 7, 1)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            const auto weekDay = [&self](const QString &day) {
                return self->findChild<QComboBox *>(QStringLiteral("cbxSAWeeklyPlan") + day);
            };
            QTRY_VERIFY_WITH_TIMEOUT(weekDay("2") && weekDay("2")->currentText() == QStringLiteral("1"), kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            for (const QString &pick : picked) {
                const QStringList p = pick.split(QLatin1Char(':'));
                QComboBox *box = weekDay(p[0]);
                QVERIFY2(box && box->findText(p[1]) >= 0, qPrintable(pick));
                box->setCurrentIndex(box->findText(p[1]));
            }
            const TAsked asked
                = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actSplitSave"))->trigger(); });
            QCOMPARE(asked.Changed, changed);
            QCOMPARE(asked.Saved, changed.isEmpty() || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) // the weekday stays as this console picked it
                QCOMPARE(weekDay(picked.first().section(':', 0, 0))->currentText(), picked.first().section(':', 1));
            CloseAll();
        }
    }

    // The ring signal maps: of the steps the operator changed, each is checked against
    // the step as read; a step another console changed or deleted is named.
    void signalMapsAskAboutStepsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // step:VEH1:MIN of ring A
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("step 6's VEH1 set there, MIN typed here")
            << "UPDATE SCS_M_INTSIGMAP SET INT_VEH1 = 1 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_RING = 1 "
               "AND INT_STEPNO = 6"
            << QStringList{"시그널맵 편집 링A, STEP 6"} << QStringList() << QStringList{"5:0:0", "6:0:4", "7:0:0"}
            << QStringList{"5:0:0", "6:1:0", "7:0:0"};
        QTest::newRow("step 6 deleted there, MIN typed here")
            << "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_RING = 1 AND INT_STEPNO = "
               "6"
            << QStringList() << QStringList{"시그널맵 편집 링A, STEP 6"} << QStringList{"5:0:0", "6:0:4", "7:0:0"}
            << QStringList{"5:0:0", "7:0:0"};
        QTest::newRow("step 5's VEH1 set there, step 6 here")
            << "UPDATE SCS_M_INTSIGMAP SET INT_VEH1 = 1 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_RING = 1 "
               "AND INT_STEPNO = 5"
            << QStringList() << QStringList() << QStringList{"5:1:0", "6:0:4", "7:0:0"} << QStringList();
    }

    void signalMapsAskAboutStepsAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(INT_STEPNO, ':', INT_VEH1, ':', INT_MINSPLIT) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 16 AND "
            "INT_PLANCLSS = 1 AND INT_RING = 1 ORDER BY INT_STEPNO");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty();
        for (const int answer : Answers(asked)) {
            // ring A: steps 5 to 7, step 7 the end of the ring's one phase
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1; INSERT INTO SCS_M_INTSIGMAP "
                "(INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) VALUES "
                "(16, 1, 1, 5, 0, 0, 0, 0), (16, 1, 1, 6, 0, 0, 0, 0), (16, 1, 1, 7, 0, 0, 0, 1)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *ring = self->findChild<TGridView *>(QStringLiteral("gtvRingA"))->GridModel();
            TTodMapPages *pages = self->MapPagesForTest();
            pages->LoadSignalMaps();
            QVERIFY(!ring->KeyValue(5).IsEmpty());
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(ring->setData(ring->index(5, ring->ColumnIndex(QStringLiteral("INT_MINSPLIT"))), 4, Qt::EditRole));
            const TAsked a = Saving(answer, [&] { pages->SaveSignalMaps(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // the step stays edited in the ring
                QCOMPARE(ring->Value(5, QStringLiteral("INT_MINSPLIT")).toInt(), 4);
                QVERIFY(RowState::IsChanged(ring->State(5)));
            }
            CloseAll();
        }
    }

    // The phase rows the rings make (splits and yellow) are read with the rings and
    // written only where the rings now make other values, each checked as a row of
    // the save; the steps and those phases are one set, a No to any row of it keeps
    // all of it unsaved (a delete's shift is never stored half), and the rest is said
    // to be saved only when something was.
    void signalMapsKeepThePhasesAndTheShiftWithTheRings_data()
    {
        QTest::addColumn<QString>("phaseRead"); // phase 1 of ring A as read: MIN MAX YELLOW
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<bool>("deleteStep6"); // here: step 6 deleted, else step 5's VEH1 typed "01"
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("afterYes"); // step:VEH1:EOP of ring A, then the phase row
        QTest::addColumn<QStringList>("afterNo");
        const QString phaseThere = QStringLiteral(
            "UPDATE SCS_M_INTPHASE SET INT_YELLOW = 9, INT_MINSPLIT = 7 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND "
            "INT_PHASENO = 1 AND INT_RING = 1");
        QTest::newRow("phase 1 ring A changed there, as the rings make it; step 5's VEH1 here")
            << "0 0 0" << phaseThere << false << QStringList() << QStringList{"5:1:0", "6:0:0", "7:0:1", "phase 7 0 9"}
            << QStringList();
        QTest::newRow("phase 1 ring A changed there, not as the rings make it; step 5's VEH1 here")
            << "3 5 4" << phaseThere << false << QStringList{"교차로 현시정보 편집 링A, 현시번호 1"}
            << QStringList{"5:1:0", "6:0:0", "7:0:1", "phase 0 0 0"}
            << QStringList{"5:0:0", "6:0:0", "7:0:1", "phase 7 5 9"};
        QTest::newRow("step 7's VEH1 set there, step 6 deleted here")
            << "0 0 0"
            << "UPDATE SCS_M_INTSIGMAP SET INT_VEH1 = 1 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_RING = 1 "
               "AND INT_STEPNO = 7"
            << true << QStringList{"시그널맵 편집 링A, STEP 7"} << QStringList{"5:0:0", "6:0:1", "7:0:0", "phase 0 0 0"}
            << QStringList{"5:0:0", "6:0:0", "7:1:1", "phase 0 0 0"};
    }

    void signalMapsKeepThePhasesAndTheShiftWithTheRings()
    {
        QFETCH(QString, phaseRead);
        QFETCH(QString, otherConsole);
        QFETCH(bool, deleteStep6);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const auto phases = qScopeGuard(RestorePhasesOf16);
        const auto stored = [] {
            return Column(
                       QStringLiteral("SELECT CONCAT(INT_STEPNO, ':', INT_VEH1, ':', INT_EOP) FROM SCS_M_INTSIGMAP "
                                      "WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_RING = 1 ORDER BY INT_STEPNO"))
                + Column(QStringLiteral("SELECT CONCAT_WS(' ', 'phase', INT_MINSPLIT, INT_MAXSPLIT, INT_YELLOW) FROM "
                                        "SCS_M_INTPHASE WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1"));
        };
        for (const int answer : Answers(!changed.isEmpty())) {
            // ring A: steps 5 to 7, step 7 the end of the ring's one phase; its one phase row
            const QStringList phase = phaseRead.split(QLatin1Char(' '));
            QVERIFY(Exec(
                QStringLiteral("DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1; INSERT INTO "
                               "SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_VEH1, INT_MINSPLIT, "
                               "INT_MAXSPLIT, INT_EOP) VALUES (16, 1, 1, 5, 0, 0, 0, 0), (16, 1, 1, 6, 0, 0, 0, 0), "
                               "(16, 1, 1, 7, 0, 0, 0, 1); DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND "
                               "INT_PLANCLSS = 1; INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, "
                               "INT_RING, INT_MINSPLIT, INT_MAXSPLIT, INT_YELLOW) VALUES (16, 1, 1, 1, %1, %2, %3)")
                    .arg(phase.value(0), phase.value(1), phase.value(2))));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *ring = self->findChild<TGridView *>(QStringLiteral("gtvRingA"))->GridModel();
            TTodMapPages *pages = self->MapPagesForTest();
            pages->LoadSignalMaps();
            QVERIFY(!ring->KeyValue(6).IsEmpty());
            const QStringList before = stored();
            QVERIFY(OnOtherConsole(otherConsole));
            const QStringList there = stored();
            if (deleteStep6)
                TodSignalMap::DeleteStep(ring, 5);
            else
                QVERIFY(ring->setData(ring->index(4, ring->ColumnIndex(QStringLiteral("INT_VEH1"))),
                                      QStringLiteral("01"), Qt::EditRole));
            // steps 5 to 7 as the ring shows them: VEH1 text, EOP, state
            const auto shownSteps = [ring] {
                QStringList out;
                for (int rec = 4; rec <= 6; ++rec)
                    out << QStringLiteral("%1:%2:%3")
                               .arg(ring->Text(rec, ring->ColumnIndex(QStringLiteral("INT_VEH1"))))
                               .arg(ring->Value(rec, QStringLiteral("INT_EOP")).toInt())
                               .arg(ring->State(rec));
                return out;
            };
            const QStringList shown = shownSteps();
            const TAsked a = Saving(answer, [&] { pages->SaveSignalMaps(); });
            QCOMPARE(a.Changed, changed);
            QVERIFY(a.Deleted.isEmpty());
            QCOMPARE(a.Saved, changed.isEmpty() || answer == mrYes);
            QVERIFY(!a.RestSaved); // (nothing else was written)
            QCOMPARE(stored(), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // nothing of the set written, all of it still edited in the ring
                QCOMPARE(stored(), there);
                QCOMPARE(shownSteps(), shown);
                QVERIFY(RowState::IsChanged(ring->State(deleteStep6 ? 5 : 4)));
                QVERIFY(before != there);
            }
            CloseAll();
        }
    }

    // The movement editor's page is one set of points read when its arrows were drawn:
    // Save writes only the arrows the operator dragged, each compared with its stored
    // row as read; an arrow another console moved or whose row it deleted is named in
    // the one question (Yes writes this console's, No leaves the other console's and
    // keeps the page's arrow unsaved), one it moved elsewhere is left alone.
    void movementEditorWritesOnlyTheArrowsDragged_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // phase ring: head point of plan class 1, phase 1
        QTest::addColumn<QStringList>("afterNo");
        const QString arrow1
            = QStringLiteral(" WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1");
        const QString named = QStringLiteral("이동류 편집 일반제, 현시 1, 링 A");
        const QStringList mine{"11:37.555/127.055", "12:37.61/127.11"};
        QTest::newRow("arrow 2 moved there, arrow 1 dragged here")
            << "UPDATE SCS_M_INTPHASE SET INT_HEAD_LAT = '99.99', INT_HEAD_LNG = '99.98' WHERE INT_LCNO = 16 AND "
               "INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 2"
            << QStringList() << QStringList() << QStringList{"11:37.555/127.055", "12:99.99/99.98"} << QStringList();
        QTest::newRow("arrow 1 moved there and dragged here")
            << "UPDATE SCS_M_INTPHASE SET INT_HEAD_LAT = '99.99', INT_HEAD_LNG = '99.98'" + arrow1 << QStringList{named}
            << QStringList() << mine << QStringList{"11:99.99/99.98", "12:37.61/127.11"};
        QTest::newRow("arrow 1's row deleted there, dragged here")
            << "DELETE FROM SCS_M_INTPHASE" + arrow1 << QStringList() << QStringList{named} << mine
            << QStringList{"12:37.61/127.11"};
    }

    void movementEditorWritesOnlyTheArrowsDragged()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const auto phases = qScopeGuard(RestorePhasesOf16);
        const QString check = QStringLiteral(
            "SELECT CONCAT(INT_PHASENO, INT_RING, ':', INT_HEAD_LAT, '/', INT_HEAD_LNG) FROM SCS_M_INTPHASE WHERE "
            "INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 ORDER BY INT_RING");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty();
        for (const int answer : Answers(asked)) {
            // every arrow of plan class 1 with points of its own; arrows 1 and 2 of phase 1
            RestorePhasesOf16();
            QStringList sets;
            for (int i = 0; i < PhaseMvmt::PointColumns().size(); ++i)
                sets << QStringLiteral("%1 = CONCAT('3', INT_PHASENO, '.', INT_RING, '%2')")
                            .arg(PhaseMvmt::PointColumns().at(i))
                            .arg(i + 1);
            QVERIFY(
                Exec(QStringLiteral("UPDATE SCS_M_INTPHASE SET %1 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1; "
                                    "UPDATE SCS_M_INTPHASE SET INT_HEAD_LAT = '37.51', INT_HEAD_LNG = '127.01' "
                                    "WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1; "
                                    "UPDATE SCS_M_INTPHASE SET INT_HEAD_LAT = '37.61', INT_HEAD_LNG = '127.11' "
                                    "WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 2")
                         .arg(sets.join(QStringLiteral(", ")))));
            QPointer<TfrmTCDV_E_PhaseMvmt> self
                = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(CreateWindow(QStringLiteral("TfrmTCDV_E_PhaseMvmt"), 16));
            QVERIFY(self);
            QCoreApplication::processEvents();
            self->btnSearchClick();
            QVERIFY(FArrowPage);
            QVERIFY(self->MvmtListForTest().contains(QStringLiteral("mvmt111")));
            QVERIFY(self->MvmtListForTest().contains(QStringLiteral("mvmt112")));
            // the page shows the stored arrows; the operator drags arrow 1
            FArrowPage->Points.clear();
            for (const QString &name : self->MvmtListForTest())
                FArrowPage->Points.insert(
                    name,
                    Column(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND "
                                          "INT_PLANCLSS = %2 AND INT_PHASENO = %3 AND INT_RING = %4")
                               .arg(PhaseMvmt::PointColumns().join(QStringLiteral(", ")), name.mid(4, 1),
                                    name.mid(5, 1), name.mid(6, 1)))
                        .value(0)
                        .split(QLatin1Char('|')));
            QStringList dragged = FArrowPage->Points.value(QStringLiteral("mvmt111"));
            dragged[0] = QStringLiteral("37.555");
            dragged[1] = QStringLiteral("127.055");
            FArrowPage->Points.insert(QStringLiteral("mvmt111"), dragged);
            QVERIFY(OnOtherConsole(otherConsole));
            const QStringList there = Column(check);
            QVERIFY(self->PageMessage(TMapPageLink::PageDirtyMessage(), {}));
            const TAsked a = Saving(answer, [&] { self->btnSave->click(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QVERIFY(!a.RestSaved); // (no other arrow was dragged)
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // the page keeps its arrow: the next save asks again
                QCOMPARE(Column(check), there);
                const TAsked again = Saving(mrNo, [&] { self->btnSave->click(); });
                QCOMPARE(again.Questions, 1);
                QCOMPARE(Column(check), there);
            }
            CloseAll();
        }
    }

    // The output map writes the directions the operator changed (and those with no
    // stored row), each checked against the direction as read.
    void outputMapAsksAboutDirectionsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<int>("direction"); // edited here: its INT_PEDEXT set to 9
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("afterYes"); // direction:INT_PEDEXT
        QTest::addColumn<QStringList>("afterNo");
        const QString three
            = QStringLiteral("UPDATE SCS_M_INTOUTPED SET INT_PEDEXT = 33 WHERE INT_LCNO = 16 AND INT_OUTDIR = 3");
        QStringList kept;
        for (int d = 1; d <= 10; ++d)
            kept << QStringLiteral("%1:%2").arg(d).arg(d == 1 ? 9 : d == 3 ? 33 : 0);
        QTest::newRow("direction 3 set to 33 there, direction 1 here")
            << three << 1 << QStringList() << kept << QStringList();
        QStringList yes, no;
        for (int d = 1; d <= 10; ++d) {
            yes << QStringLiteral("%1:%2").arg(d).arg(d == 3 ? 9 : 0);
            no << QStringLiteral("%1:%2").arg(d).arg(d == 3 ? 33 : 0);
        }
        QTest::newRow("direction 3 set to 33 there, changed here")
            << three << 3 << QStringList{"신호회로 출력방향 남"} << yes << no;
    }

    void outputMapAsksAboutDirectionsAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(int, direction);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(INT_OUTDIR, ':', INT_PEDEXT) FROM SCS_M_INTOUTPED WHERE INT_LCNO = 16 ORDER BY INT_OUTDIR");
        for (const int answer : Answers(!changed.isEmpty())) {
            QString rows;
            for (int d = 1; d <= 10; ++d)
                rows += QStringLiteral("%1(16, %2, 0)").arg(d > 1 ? ", " : "").arg(d);
            QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTOUTPED WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTOUTPED "
                                        "(INT_LCNO, INT_OUTDIR, INT_PEDEXT) VALUES ")
                         + rows));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TTodMapPages *pages = self->MapPagesForTest();
            pages->LoadOutputMap();
            TGridModel *out = pages->OutputModelForTest();
            QCOMPARE(out->RecordCount(), 23);
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(out->setData(out->index(22, 1 + direction), 9, Qt::EditRole));
            QVERIFY(pages->actInOutPedSave->isEnabled());
            const TAsked a = Saving(answer, [&] { pages->SaveOutputMap(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Saved, changed.isEmpty() || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // the direction stays as this console has it, unsaved
                QCOMPARE(out->Value(22, 1 + direction).toInt(), 9);
                QVERIFY(pages->actInOutPedSave->isEnabled());
            }
            CloseAll();
        }
    }

    // The intersection monitor's memo: a memo another console rewrote since it was
    // read is named before this console's text is written over it.
    void memoAsksAboutAMemoAnotherConsoleRewrote()
    {
        const auto closeAll = qScopeGuard(CloseAll);
        for (const int answer : Answers(true)) {
            QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_COMMENTS = 'first' WHERE INT_LCNO = 16")));
            QPointer<TfrmTCDV_M> self = qobject_cast<TfrmTCDV_M *>(CreateWindow(QStringLiteral("TfrmTCDV_M"), 16));
            QCoreApplication::processEvents();
            QVERIFY(self);
            QTRY_COMPARE_WITH_TIMEOUT(self->edtMemo->toPlainText(), QStringLiteral("first"), kLoadMs);
            QVERIFY(OnOtherConsole(QStringLiteral("UPDATE SCS_M_INTLC SET INT_COMMENTS = 'rewritten there' WHERE "
                                                  "INT_LCNO = 16")));
            self->edtMemo->setPlainText(QStringLiteral("first, appended here"));
            const TAsked a = Saving(answer, [&] { self->actSaveMemo->trigger(); });
            QCOMPARE(a.Changed, QStringList{"교차로 16"});
            const QStringList stored
                = Column(QStringLiteral("SELECT INT_COMMENTS FROM SCS_M_INTLC WHERE INT_LCNO = 16"));
            QCOMPARE(stored.size(), 1);
            if (answer == mrNo) {
                QCOMPARE(stored.first(), QStringLiteral("rewritten there"));
                QVERIFY(self->MemoChangedForTest()); // kept in the box, unsaved
                QCOMPARE(self->edtMemo->toPlainText(), QStringLiteral("first, appended here"));
            } else {
                QVERIFY(stored.first().contains(QStringLiteral("first, appended here")));
                QVERIFY(!self->MemoChangedForTest());
            }
            CloseAll();
        }
    }

    // The holiday plans of every group: only the entries the operator changed are
    // written, each checked against the entry as read; an entry of a group another
    // console deleted is named as deleted.
    void holidayPlanWritesOnlyTheEntriesChanged_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<int>("entry"); // edited here in group 3: its plan number set to 7
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // entry:month:day:plan of group 3
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("plan 9 set on entry 2 there, entry 5 here")
            << "UPDATE SCS_M_SAHPLAN SET SA_DPLAN = 9 WHERE SA_NO = 3 AND SA_HPLANINDEX = 2" << 5 << QStringList()
            << QStringList() << QStringList{"1:1:1:3", "2:3:1:9", "5:5:5:7"} << QStringList();
        QTest::newRow("entry 2 deleted there, entry 5 here")
            << "DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 3 AND SA_HPLANINDEX = 2" << 5 << QStringList() << QStringList()
            << QStringList{"1:1:1:3", "5:5:5:7"} << QStringList();
        QTest::newRow("plan 9 set on entry 2 there, entry 2 here")
            << "UPDATE SCS_M_SAHPLAN SET SA_DPLAN = 9 WHERE SA_NO = 3 AND SA_HPLANINDEX = 2" << 2
            << QStringList{"그룹번호 3, 신호계획 2"} << QStringList() << QStringList{"1:1:1:3", "2:3:1:7", "5:5:5:3"}
            << QStringList{"1:1:1:3", "2:3:1:9", "5:5:5:3"};
        QTest::newRow("group 3 deleted there, entry 5 here")
            << "DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = 3" << 5 << QStringList()
            << QStringList{"그룹번호 3, 신호계획 5"} << QStringList{"1:1:1:3", "2:3:1:3", "5:5:5:7"}
            << QStringList{"1:1:1:3", "2:3:1:3", "5:5:5:3"};
    }

    void holidayPlanWritesOnlyTheEntriesChanged()
    {
        QFETCH(QString, otherConsole);
        QFETCH(int, entry);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const QString check = QStringLiteral("SELECT CONCAT_WS(':', SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) FROM "
                                             "SCS_M_SAHPLAN WHERE SA_NO = 3 ORDER BY SA_HPLANINDEX");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty();
        for (const int answer : Answers(asked)) {
            QVERIFY(Exec(QStringLiteral(
                "INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES "
                "(3, '도곡로 축', 0, 1); DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 3; INSERT INTO SCS_M_SAHPLAN (SA_NO, "
                "SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES (3, 1, 1, 1, 3), (3, 2, 3, 1, 3), (3, 5, 5, 5, 3)")));
            QPointer<TFormHolydayAllDownloadDlg> self = TFormHolydayAllDownloadDlg::Open(nullptr, 3);
            const auto close = qScopeGuard([&self] { delete self.data(); });
            QVERIFY(self);
            TGridModel *m = self->Model();
            QTRY_VERIFY_WITH_TIMEOUT(self->RecordOfGroupForTest(3) >= 0, kLoadMs);
            const int rec = self->RecordOfGroupForTest(3);
            QCOMPARE(self->EntryTextForTest(rec, entry, 2), QStringLiteral("3"));
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(
                m->setData(m->index(rec, m->ColumnIndex(QStringLiteral("SA_DPLAN%1").arg(entry))), 7, Qt::EditRole));
            const TAsked a = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actSave"))->trigger(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // the entry stays as this console typed it, unsaved
                const int again = self->RecordOfGroupForTest(3);
                QVERIFY(again >= 0 || !deleted.isEmpty());
                if (again >= 0) {
                    QCOMPARE(self->EntryTextForTest(again, entry, 2), QStringLiteral("7"));
                    QVERIFY(RowState::IsChanged(m->State(again)));
                }
            }
        }
    }

    // The group membership page writes the members the operator changed: members
    // another console moved to another group or renumbered are left as it made them.
    void membersWriteOnlyTheMembersChanged_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<int>("member"); // renumbered here: its order set to 55
        QTest::addColumn<int>("onto"); // or dropped on this member (its order taken, the rows between moved by one)
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("afterYes"); // lc:group:order of intersections 23 to 25
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("lc 23 moved to group 2 and lc 24 renumbered 44 there, lc 25 here")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 2, INT_SAINDEX = 99 WHERE INT_LCNO = 23; UPDATE SCS_M_INTLC SET "
               "INT_SAINDEX = 44 WHERE INT_LCNO = 24"
            << 25 << 0 << QStringList() << QStringList{"23:2:99", "24:3:44", "25:3:55"} << QStringList();
        QTest::newRow("lc 25 renumbered 44 there and here")
            << "UPDATE SCS_M_INTLC SET INT_SAINDEX = 44 WHERE INT_LCNO = 25" << 25 << 0 << QStringList{"LC번호 25"}
            << QStringList{"23:3:1", "24:3:2", "25:3:55"} << QStringList{"23:3:1", "24:3:2", "25:3:44"};
        // lc 25 dropped on lc 23 here: 25 takes order 1, 23 and 24 move down by one
        QTest::newRow("lc 24 renumbered 44 there, lc 25 dropped on lc 23 here")
            << "UPDATE SCS_M_INTLC SET INT_SAINDEX = 44 WHERE INT_LCNO = 24" << 25 << 23 << QStringList{"LC번호 24"}
            << QStringList{"23:3:2", "24:3:3", "25:3:1"} << QStringList{"23:3:2", "24:3:44", "25:3:1"};
        QTest::newRow("lc 23 moved to group 2 there, lc 25 dropped on lc 24 here")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 2, INT_SAINDEX = 99 WHERE INT_LCNO = 23" << 25 << 24 << QStringList()
            << QStringList{"23:2:99", "24:3:3", "25:3:2"} << QStringList();
    }

    void membersWriteOnlyTheMembersChanged()
    {
        QFETCH(QString, otherConsole);
        QFETCH(int, member);
        QFETCH(int, onto);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral("SELECT CONCAT_WS(':', INT_LCNO, INT_SANO, INT_SAINDEX) FROM SCS_M_INTLC "
                                             "WHERE INT_LCNO IN (23, 24, 25) ORDER BY INT_LCNO");
        for (const int answer : Answers(!changed.isEmpty())) {
            QVERIFY(Exec(QStringLiteral(
                "INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES "
                "(3, '도곡로 축', 0, 1); UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = INT_LCNO - 22 WHERE "
                "INT_LCNO IN (23, 24, 25)")));
            const TGroupWindow opened = GroupWindow(member);
            QVERIFY(opened.Self);
            QPointer<QWidget> self = opened.Self;
            TGridView *members = opened.Members;
            TGridModel *m = opened.Members->GridModel();
            QVERIFY(OnOtherConsole(otherConsole.section(';', 0, 0)));
            if (otherConsole.contains(';'))
                QVERIFY(OnOtherConsole(otherConsole.section(';', 1)));
            if (onto > 0) {
                auto *page = qobject_cast<TfrmSA_E_Conf *>(self);
                QVERIFY(page);
                members->FocusRecord(RecordOfKey(m, member));
                QVERIFY(page->DropOnMember(RecordOfKey(m, onto)));
            } else {
                QVERIFY(m->setData(m->index(RecordOfKey(m, member), m->ColumnIndex(QStringLiteral("INT_SAINDEX"))), 55,
                                   Qt::EditRole));
            }
            const TAsked a
                = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actLCSave"))->trigger(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Saved, changed.isEmpty() || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // the order stays as this console made it, unsaved
                QCOMPARE(m->Value(RecordOfKey(m, member), QStringLiteral("INT_SAINDEX")).toInt(), onto > 0 ? 1 : 55);
                QVERIFY(m->HasChanges());
            }
            CloseAll();
        }
    }

    // A member whose order is changed here and which another console deleted is named
    // in the one question; Yes cannot store it again (the page holds four of its
    // columns), so the operator is told it was not saved, and "저장되었습니다." shows
    // only when something else was written. No writes nothing of it.
    void memberDeletedThereIsToldOnYes_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // lc:group:order of intersections 23 to 25
        QTest::addColumn<QString>("toldOnYes");
        QTest::newRow("lc 25 deleted there, its order set to 55 here")
            << "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 25" << QStringList{"LC번호 25"}
            << QStringList{"23:3:1", "24:3:2"}
            << QString("교차로 25은(는) 다른 콘솔에서 삭제되어 저장하지 않았습니다.");
        // (a member deleted there that this save does not write is one of the group's
        // members compared as a set: groupMembersAskAboutMembersAnotherConsoleTouched)
        QTest::newRow("lc 24 renamed there, lc 25's order set to 55 here")
            << "UPDATE SCS_M_INTLC SET INT_NAME = '다른 콘솔' WHERE INT_LCNO = 24" << QStringList()
            << QStringList{"23:3:1", "24:3:2", "25:3:55"} << QString();
    }

    void memberDeletedThereIsToldOnYes()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QString, toldOnYes);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral("SELECT CONCAT_WS(':', INT_LCNO, INT_SANO, INT_SAINDEX) FROM SCS_M_INTLC "
                                             "WHERE INT_LCNO IN (23, 24, 25) ORDER BY INT_LCNO");
        // (lc 23 to 25 as the fixture holds them, stored again after a case that deleted one)
        static const QList<QSqlRecord> fixture = [] {
            QList<QSqlRecord> rows;
            QSqlQuery read(DM->Con());
            if (read.exec(QStringLiteral("SELECT * FROM SCS_M_INTLC WHERE INT_LCNO IN (23, 24, 25)")))
                while (read.next())
                    rows << read.record();
            return rows;
        }();
        QCOMPARE(fixture.size(), 3);
        const auto restore = [] {
            QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (23, 24, 25)")));
            for (const QSqlRecord &r : fixture)
                InsertRecord(QStringLiteral("SCS_M_INTLC"), r);
        };
        const auto restored = qScopeGuard(restore); // (for the cases after this one)
        for (const int answer : Answers(!deleted.isEmpty())) {
            restore();
            QVERIFY(Exec(QStringLiteral(
                "INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES "
                "(3, '도곡로 축', 0, 1); UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = INT_LCNO - 22 WHERE "
                "INT_LCNO IN (23, 24, 25)")));
            const TGroupWindow opened = GroupWindow(25);
            QVERIFY(opened.Self);
            QPointer<QWidget> self = opened.Self;
            TGridModel *m = opened.Members->GridModel();
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(m->setData(m->index(RecordOfKey(m, 25), m->ColumnIndex(QStringLiteral("INT_SAINDEX"))), 55,
                               Qt::EditRole));
            const TAsked a
                = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actLCSave"))->trigger(); });
            QCOMPARE(a.Questions, deleted.isEmpty() ? 0 : 1);
            QCOMPARE(a.Deleted, deleted);
            const bool told = !toldOnYes.isEmpty() && answer == mrYes;
            QCOMPARE(std::count_if(a.Texts.cbegin(), a.Texts.cend(),
                                   [&](const QString &t) { return !toldOnYes.isEmpty() && t.contains(toldOnYes); }),
                     told ? 1 : 0);
            // "saved" only where something was written: lc 25 told not saved wrote nothing
            QCOMPARE(a.Saved, deleted.isEmpty());
            QVERIFY(!a.RestSaved);
            if (answer == mrYes)
                QCOMPARE(Column(check), afterYes);
            else
                QCOMPARE(Column(check), (QStringList{"23:3:1", "24:3:2"}));
            CloseAll();
        }
    }

    // The group's members are compared as a set with the rows written: a member another
    // console put in the group since the page read it is named in the one question; Yes
    // writes this page's rows beside it, No leaves the group's order as it stands
    // (nothing else written, nothing said saved).
    void groupMembersAskAboutMembersAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("afterYes"); // lc:group:order of intersections 23 to 26
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("lc 26 put in group 3 there")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = 4 WHERE INT_LCNO = 26" << QStringList()
            << QStringList() << QStringList{"LC번호 26"} << QStringList{"23:3:1", "24:3:2", "25:3:55", "26:3:4"}
            << QStringList{"23:3:1", "24:3:2", "25:3:3", "26:3:4"};
        // (a member this page does not write, moved or taken out there, loses nothing:
        // membersWriteOnlyTheMembersChanged)
        QTest::newRow("lc 24 put in group 2 there")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 2, INT_SAINDEX = 9 WHERE INT_LCNO = 24" << QStringList()
            << QStringList() << QStringList() << QStringList{"23:3:1", "24:2:9", "25:3:55", "26:2:7"} << QStringList();
        QTest::newRow("lc 26 put in group 3 at lc 25's order there")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = 3 WHERE INT_LCNO = 26" << QStringList()
            << QStringList() << QStringList{"LC번호 26"} << QStringList{"23:3:1", "24:3:2", "25:3:55", "26:3:3"}
            << QStringList{"23:3:1", "24:3:2", "25:3:3", "26:3:3"};
        QTest::newRow("lc 26 moved in group 2 there")
            << "UPDATE SCS_M_INTLC SET INT_SAINDEX = 8 WHERE INT_LCNO = 26" << QStringList() << QStringList()
            << QStringList() << QStringList{"23:3:1", "24:3:2", "25:3:55", "26:2:8"} << QStringList();
    }

    void groupMembersAskAboutMembersAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral("SELECT CONCAT_WS(':', INT_LCNO, INT_SANO, INT_SAINDEX) FROM SCS_M_INTLC "
                                             "WHERE INT_LCNO IN (23, 24, 25, 26) ORDER BY INT_LCNO");
        // (the four intersections' groups as the fixture holds them, for the cases after this one)
        const QStringList before = Column(QStringLiteral(
            "SELECT CONCAT('UPDATE SCS_M_INTLC SET INT_SANO = ', COALESCE(INT_SANO, 'NULL'), ', INT_SAINDEX = ', "
            "COALESCE(INT_SAINDEX, 'NULL'), ' WHERE INT_LCNO = ', INT_LCNO) FROM SCS_M_INTLC WHERE INT_LCNO IN "
            "(23, 24, 25, 26)"));
        QCOMPARE(before.size(), 4);
        const auto restored = qScopeGuard([&before] {
            for (const QString &sql : before)
                Exec(sql);
        });
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty();
        for (const int answer : Answers(asked)) {
            // group 3: lc 23, 24, 25 in order 1, 2, 3; lc 26 in group 2 at 7
            QVERIFY(Exec(QStringLiteral(
                "INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES "
                "(3, '도곡로 축', 0, 1); UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = INT_LCNO - 22 WHERE "
                "INT_LCNO IN (23, 24, 25); UPDATE SCS_M_INTLC SET INT_SANO = 2, INT_SAINDEX = 7 WHERE INT_LCNO = 26")));
            QPointer<QWidget> self = CreateWindow(QStringLiteral("TfrmSA_E_Conf"), 0);
            QCoreApplication::processEvents();
            QVERIFY(self);
            auto *groups = self->findChild<TGridView *>(QStringLiteral("gtvSAList"));
            auto *list = self->findChild<TGridView *>(QStringLiteral("gtvLCList"));
            QVERIFY(groups && list);
            TGridModel *g = groups->GridModel();
            TGridModel *m = list->GridModel();
            const auto recordOf = [](TGridModel *model, int key) {
                for (int r = 0; r < model->RecordCount(); ++r)
                    if (model->KeyValue(r).Part(0).toInt() == key)
                        return r;
                return -1;
            };
            QTRY_VERIFY_WITH_TIMEOUT(recordOf(g, 3) >= 0, kLoadMs);
            groups->FocusRecord(recordOf(g, 3));
            QTRY_VERIFY_WITH_TIMEOUT(recordOf(m, 25) >= 0 && recordOf(m, 24) >= 0, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(
                m->setData(m->index(recordOf(m, 25), m->ColumnIndex(QStringLiteral("INT_SAINDEX"))), 55, Qt::EditRole));
            const TAsked a
                = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actLCSave"))->trigger(); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QVERIFY(!a.RestSaved);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
    }

    // A member dropped on another group is moved only as the page read it: a member
    // another console moved, renamed or deleted since is named in the one question;
    // Yes moves it behind the target group's last member, No leaves it as it is stored.
    void memberDroppedOnAnotherGroupAsksAboutItsRow_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // lc:group:order of intersections 24 and 25
        QTest::addColumn<QStringList>("afterNo");
        QTest::addColumn<QString>("toldOnYes"); // a box's text after Yes (empty: none such)
        QTest::newRow("lc 25 moved to group 2 there, dropped on group 4 here")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 2, INT_SAINDEX = 99 WHERE INT_LCNO = 25" << QStringList{"LC번호 25"}
            << QStringList() << QStringList{"24:3:2", "25:4:8"} << QStringList{"24:3:2", "25:2:99"} << QString();
        QTest::newRow("lc 25 renamed there, dropped on group 4 here")
            << "UPDATE SCS_M_INTLC SET INT_NAME = '다른 콘솔' WHERE INT_LCNO = 25" << QStringList{"LC번호 25"}
            << QStringList() << QStringList{"24:3:2", "25:4:8"} << QStringList{"24:3:2", "25:3:3"} << QString();
        // Yes cannot move a row that is gone: the operator is told so, not left to think it moved
        QTest::newRow("lc 25 deleted there, dropped on group 4 here")
            << "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 25" << QStringList() << QStringList{"LC번호 25"}
            << QStringList{"24:3:2"} << QStringList{"24:3:2"}
            << QString("교차로 25은(는) 다른 콘솔에서 삭제되어 옮기지 않았습니다.");
        QTest::newRow("lc 24 moved to group 2 there, lc 25 dropped on group 4 here")
            << "UPDATE SCS_M_INTLC SET INT_SANO = 2, INT_SAINDEX = 99 WHERE INT_LCNO = 24" << QStringList()
            << QStringList() << QStringList{"24:2:99", "25:4:8"} << QStringList() << QString();
    }

    void memberDroppedOnAnotherGroupAsksAboutItsRow()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(QString, toldOnYes);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral("SELECT CONCAT_WS(':', INT_LCNO, INT_SANO, INT_SAINDEX) FROM SCS_M_INTLC "
                                             "WHERE INT_LCNO IN (24, 25) ORDER BY INT_LCNO");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty();
        // (lc 25 as the fixture holds it, stored again after a case that deleted it)
        static const QSqlRecord lc25 = [] {
            QSqlQuery read(DM->Con());
            return read.exec(QStringLiteral("SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 25")) && read.next()
                ? read.record()
                : QSqlRecord();
        }();
        QVERIFY(!lc25.isEmpty());
        for (const int answer : Answers(asked)) {
            // group 3: lc 23, 24, 25 in order 1, 2, 3; group 4: lc 26 in order 7
            if (Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_LCNO = 25")) == QStringList{"0"})
                InsertRecord(QStringLiteral("SCS_M_INTLC"), lc25);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(Exec(TwoConsoles::MembersOfGroups3And4()));
            const TGroupWindow opened = GroupWindow(25, {3, 4});
            QVERIFY(opened.Self);
            QPointer<QWidget> self = opened.Self;
            auto *page = qobject_cast<TfrmSA_E_Conf *>(self.data());
            QVERIFY(page);
            TGridView *members = opened.Members;
            TGridModel *g = opened.Groups->GridModel();
            TGridModel *m = opened.Members->GridModel();
            QVERIFY(OnOtherConsole(otherConsole));
            members->FocusRecord(RecordOfKey(m, 25));
            const TAsked a = Saving(answer, [&] { page->DropOnGroup(RecordOfKey(g, 4)); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            const bool told = !toldOnYes.isEmpty() && answer == mrYes;
            QCOMPARE(std::count_if(a.Texts.cbegin(), a.Texts.cend(),
                                   [&](const QString &t) { return !toldOnYes.isEmpty() && t.contains(toldOnYes); }),
                     told ? 1 : 0);
            CloseAll();
        }
    }

    // The map nodes of a group lose their group with the group's member save and with
    // the group's delete, but only as the page read them: a node another console put
    // in the group, took out of it, deleted or renumbered since is named in the one
    // question. Yes clears the group's nodes as they stand (a node renumbered there
    // under its new number, never stored again under its old one); No leaves them as
    // the other console left them. The member save writes its members either way and
    // says so ("나머지 ..."), the delete's No keeps the group row with its nodes.
    void groupNodesAskAboutNodesAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<bool>("deleteGroup"); // the group deleted here, else lc 25's order set to 55
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("afterYes"); // node:group of nodes 1220000001, 23, 24, 99
        QTest::addColumn<QStringList>("afterNo");
        const QString other1 = "UPDATE SCS_M_NODE SET NODE_SANO = 3 WHERE NODE_ID = '1220000001'";
        const QString other24 = "UPDATE SCS_M_NODE SET NODE_SANO = 2 WHERE NODE_ID = '1220000024'";
        const QString gone24 = "DELETE FROM SCS_M_NODE WHERE NODE_ID = '1220000024'";
        const QString renumbered24 = "UPDATE SCS_M_NODE SET NODE_ID = '1220000099' WHERE NODE_ID = '1220000024'";
        const QString renamed23 = "UPDATE SCS_M_NODE SET NODE_NAME = '다른 콘솔' WHERE NODE_ID = '1220000023'";
        for (const bool del : {false, true}) {
            const char *what = del ? "group 3 deleted here" : "members saved here";
            QTest::addRow("node 1220000001 put in group 3 there, %s", what)
                << other1 << del << QStringList() << QStringList{"그룹 3의 노드 1220000001"}
                << QStringList{"1220000001:-", "1220000023:-", "1220000024:-"}
                << QStringList{"1220000001:3", "1220000023:3", "1220000024:3"};
            QTest::addRow("node 1220000024 put in group 2 there, %s", what)
                << other24 << del << QStringList{"그룹 3의 노드 1220000024"} << QStringList()
                << QStringList{"1220000001:1", "1220000023:-", "1220000024:2"}
                << QStringList{"1220000001:1", "1220000023:3", "1220000024:2"};
            QTest::addRow("node 1220000024 deleted there, %s", what)
                << gone24 << del << QStringList{"그룹 3의 노드 1220000024"} << QStringList()
                << QStringList{"1220000001:1", "1220000023:-"} << QStringList{"1220000001:1", "1220000023:3"};
            QTest::addRow("node 1220000024 renumbered 1220000099 there, %s", what)
                << renumbered24 << del << QStringList{"그룹 3의 노드 1220000024"}
                << QStringList{"그룹 3의 노드 1220000099"}
                << QStringList{"1220000001:1", "1220000023:-", "1220000099:-"}
                << QStringList{"1220000001:1", "1220000023:3", "1220000099:3"};
            QTest::addRow("node 1220000023 renamed there, %s", what)
                << renamed23 << del << QStringList() << QStringList()
                << QStringList{"1220000001:1", "1220000023:-", "1220000024:-"} << QStringList();
        }
    }

    void groupNodesAskAboutNodesAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(bool, deleteGroup);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString nodes = QStringLiteral(
            "SELECT CONCAT(NODE_ID, ':', COALESCE(NODE_SANO, '-')) FROM SCS_M_NODE WHERE NODE_ID IN ('1220000001', "
            "'1220000023', '1220000024', '1220000099') ORDER BY NODE_ID");
        const QString members = QStringLiteral(
            "SELECT CONCAT_WS(':', INT_LCNO, INT_SANO, INT_SAINDEX) FROM SCS_M_INTLC WHERE INT_LCNO = 25");
        const QString group = QStringLiteral("SELECT COUNT(*) FROM SCS_M_SAOPERATE WHERE SA_NO = 3");
        const bool asked = !deleted.isEmpty() || !added.isEmpty();
        for (const int answer : Answers(asked)) {
            // group 3: lc 23, 24, 25 in order 1, 2, 3; its nodes 1220000023 and 1220000024
            QVERIFY(Exec(QStringLiteral(
                "INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES "
                "(3, '도곡로 축', 0, 1); UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = INT_LCNO - 22 WHERE "
                "INT_LCNO IN (23, 24, 25); DELETE FROM SCS_M_NODE WHERE NODE_ID IN ('1220000024', '1220000099'); "
                "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG, NODE_SANO) VALUES ('1220000024', "
                "'역삼초교앞', 37.4959453, 127.0384237, 3); UPDATE SCS_M_NODE SET NODE_SANO = NULL WHERE NODE_SANO = 3 "
                "AND NODE_ID <> '1220000024'; UPDATE SCS_M_NODE SET NODE_SANO = 3, NODE_NAME = '우성아파트사거리' "
                "WHERE NODE_ID = '1220000023'; UPDATE SCS_M_NODE SET NODE_SANO = 1 WHERE NODE_ID = '1220000001'")));
            const TGroupWindow opened = GroupWindow(25);
            QVERIFY(opened.Self);
            QPointer<QWidget> self = opened.Self;
            TGridView *list = opened.Members;
            TGridModel *m = opened.Members->GridModel();
            QVERIFY(OnOtherConsole(otherConsole));
            TAsked a;
            if (deleteGroup) {
                a = Saving(answer, [&] {
                    self->findChild<QAction *>(QStringLiteral("actSADelete"))->trigger();
                    self->findChild<QAction *>(QStringLiteral("actSASave"))->trigger();
                });
            } else {
                QVERIFY(m->setData(m->index(RecordOfKey(m, 25), m->ColumnIndex(QStringLiteral("INT_SAINDEX"))), 55,
                                   Qt::EditRole));
                a = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actLCSave"))->trigger(); });
            }
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Changed, QStringList());
            QCOMPARE(Column(nodes), answer == mrYes ? afterYes : afterNo);
            if (deleteGroup) {
                QCOMPARE(Column(group), QStringList{answer == mrYes ? "0" : "1"});
                QCOMPARE(a.Saved, answer == mrYes);
                QVERIFY(!a.RestSaved);
            } else {
                // the members are written either way: No leaves only the nodes
                QCOMPARE(Column(members), QStringList{"25:3:55"});
                QCOMPARE(a.Saved, answer == mrYes);
                QCOMPARE(a.RestSaved, answer == mrNo);
            }
            CloseAll();
        }
    }

    // A main intersection deleted in the master list deletes its virtual intersections
    // only as the list read them: a virtual intersection another console renamed,
    // deleted or added under the main since is named with the main in the one
    // question; Yes deletes them all, No leaves the main and its virtual
    // intersections stored and the main marked deleted in the list.
    void masterDeleteAsksAboutVirtualIntersectionsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("afterYes"); // lc:main:name of 901 to 903
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("virtual 902 renamed there, main 901 deleted here")
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'theirs' WHERE INT_LCNO = 902" << QStringList{"LC번호 902"}
            << QStringList() << QStringList() << QStringList{"903:0:other"}
            << QStringList{"901:0:main", "902:901:theirs", "903:0:other"};
        QTest::newRow("virtual 903 added to main 901 there, main 901 deleted here")
            << "UPDATE SCS_M_INTLC SET MAIN_LCNO = 901, INT_NAME = 'added' WHERE INT_LCNO = 903" << QStringList()
            << QStringList() << QStringList{"LC번호 903"} << QStringList()
            << QStringList{"901:0:main", "902:901:virtual", "903:901:added"};
        QTest::newRow("virtual 902 deleted there, main 901 deleted here")
            << "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 902" << QStringList() << QStringList{"LC번호 902"}
            << QStringList() << QStringList{"903:0:other"} << QStringList{"901:0:main", "903:0:other"};
        QTest::newRow("a phase row of virtual 902 changed there, main 901 deleted here")
            << "UPDATE SCS_M_INTPHASE SET INT_FLOWNUMBER = 9 WHERE INT_LCNO = 902"
            << QStringList{"LC번호 902 현시 (계획, 링, 현시) 1,1,1"} << QStringList() << QStringList()
            << QStringList{"903:0:other"} << QStringList{"901:0:main", "902:901:virtual", "903:0:other"};
        QTest::newRow("another intersection renamed there, main 901 deleted here")
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'theirs' WHERE INT_LCNO = 903" << QStringList() << QStringList()
            << QStringList() << QStringList{"903:0:theirs"} << QStringList();
    }

    void masterDeleteAsksAboutVirtualIntersectionsAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral("SELECT CONCAT_WS(':', INT_LCNO, IFNULL(MAIN_LCNO, 0), INT_NAME) FROM "
                                             "SCS_M_INTLC WHERE INT_LCNO IN (901, 902, 903) ORDER BY INT_LCNO");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty();
        for (const int answer : Answers(asked)) {
            // (virtual 902's phase row, copied from its main as the list stores it)
            SeedMainWithVirtual(QStringLiteral("(901, 902, 903)"), {902});
            if (QTest::currentTestFailed())
                return;
            auto *w = new TfrmTCDV_E_Master;
            const auto gone = qScopeGuard([w] { delete w; });
            w->show();
            w->cbxAllTCDV->setChecked(true);
            TGridModel *m = w->GridModel();
            const auto recordOf = [m](int key) { return RecordOfKey(m, key); };
            QTRY_VERIFY_WITH_TIMEOUT(recordOf(901) >= 0, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            w->cxGrid->FocusRecord(recordOf(901));
            w->Controller()->DeleteRecord();
            const TAsked a = Saving(answer, [&] { w->SaveMaster(); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            // (virtual 902's phase row goes with it on Yes)
            QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTPHASE WHERE INT_LCNO = 902")),
                     QStringList{answer == mrYes ? QStringLiteral("0") : QStringLiteral("1")});
            if (answer == mrNo) // the main stays marked deleted in the list, unsaved
                QCOMPARE(m->State(recordOf(901)), QStringLiteral("D"));
        }
    }

    // The master list's writes beside a row's own: the type handed on to the virtual
    // intersections of a main, a renumber's moves (the rows of the old number, the
    // virtual intersections naming it, the rows it replaces under the new one), and
    // a main's phases copied to an intersection made virtual. There: another console
    // changes, deletes, renumbers or adds such a row after the list was read. Each
    // is named in the one question with the row; Yes writes, No leaves the row and
    // all it carries as the other console left them.
    void masterWritesAskAboutTheRowsTheyCarry_data()
    {
        QTest::addColumn<QString>("here"); // type: 901's type; renumber: 901 to 905; virtual: 903 under 901
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        // lc:main:name:type ("T": the type typed here, "O": as stored before) and
        // "P lc:flow" of each phase row of 901 to 906
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        QTest::addColumn<QStringList>("renumbered");
        const QStringList phases{"P 901:1", "P 902:1"};
        QTest::newRow("virtual 902's type changed there, main 901's type here")
            << "type"
            << "UPDATE SCS_M_INTLC SET INT_LCTYPE = 7 WHERE INT_LCNO = 902" << QStringList{"LC번호 902"}
            << QStringList() << QStringList()
            << (QStringList{"901:0:main:T", "902:901:virtual:T", "903:0:other:O"} + phases)
            << (QStringList{"901:0:main:O", "902:901:virtual:7", "903:0:other:O"} + phases) << QStringList();
        QTest::newRow("903 made virtual of main 901 there, main 901's type here")
            << "type"
            << "UPDATE SCS_M_INTLC SET MAIN_LCNO = 901 WHERE INT_LCNO = 903" << QStringList() << QStringList()
            << QStringList{"LC번호 903"}
            << (QStringList{"901:0:main:T", "902:901:virtual:T", "903:901:other:T"} + phases)
            << (QStringList{"901:0:main:O", "902:901:virtual:O", "903:901:other:O"} + phases) << QStringList();
        QTest::newRow("virtual 902 renumbered 906 there, main 901's type here")
            << "type"
            << "UPDATE SCS_M_INTLC SET INT_LCNO = 906 WHERE INT_LCNO = 902" << QStringList() << QStringList()
            << QStringList() << (QStringList{"901:0:main:T", "903:0:other:O", "906:901:virtual:T"} + phases)
            << (QStringList{"901:0:main:O", "903:0:other:O", "906:901:virtual:O"} + phases)
            << QStringList{"LC번호 902 → 906"};
        QTest::newRow("virtual 902 deleted there, main 901's type here")
            << "type"
            << "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 902" << QStringList() << QStringList{"LC번호 902"}
            << QStringList() << (QStringList{"901:0:main:T", "903:0:other:O"} + phases)
            << (QStringList{"901:0:main:O", "903:0:other:O"} + phases) << QStringList();
        QTest::newRow("virtual 902 renumbered 906 and back there, main 901's type here")
            << "type"
            << "UPDATE SCS_M_INTLC SET INT_LCNO = 906 WHERE INT_LCNO = 902; UPDATE SCS_M_INTLC SET INT_LCNO = 902 "
               "WHERE INT_LCNO = 906"
            << QStringList() << QStringList() << QStringList()
            << (QStringList{"901:0:main:T", "902:901:virtual:T", "903:0:other:O"} + phases) << QStringList()
            << QStringList();
        QTest::newRow("903 renamed there, main 901's type here")
            << "type"
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'theirs' WHERE INT_LCNO = 903" << QStringList() << QStringList()
            << QStringList() << (QStringList{"901:0:main:T", "902:901:virtual:T", "903:0:theirs:O"} + phases)
            << QStringList() << QStringList();
        QTest::newRow("a phase row stored under 905 there, 901 renumbered 905 here")
            << "renumber"
            << "INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) VALUES "
               "(905, 1, 2, 1, 5)"
            << QStringList() << QStringList() << QStringList{"LC번호 905 SCS_M_INTPHASE 행 1,2,1"}
            << QStringList{"902:905:virtual:O", "903:0:other:O", "905:0:main:O", "P 902:1", "P 905:1"}
            << QStringList{"901:0:main:O", "902:901:virtual:O", "903:0:other:O", "P 901:1", "P 902:1", "P 905:5"}
            << QStringList();
        QTest::newRow("903 made virtual of main 901 there, 901 renumbered 905 here")
            << "renumber"
            << "UPDATE SCS_M_INTLC SET MAIN_LCNO = 901 WHERE INT_LCNO = 903" << QStringList() << QStringList()
            << QStringList{"LC번호 903"}
            << QStringList{"902:905:virtual:O", "903:905:other:O", "905:0:main:O", "P 902:1", "P 905:1"}
            << (QStringList{"901:0:main:O", "902:901:virtual:O", "903:901:other:O"} + phases) << QStringList();
        QTest::newRow("virtual 902 renumbered 906 there, 901 renumbered 905 here")
            << "renumber"
            << "UPDATE SCS_M_INTLC SET INT_LCNO = 906 WHERE INT_LCNO = 902" << QStringList() << QStringList()
            << QStringList() << QStringList{"903:0:other:O", "905:0:main:O", "906:905:virtual:O", "P 902:1", "P 905:1"}
            << (QStringList{"901:0:main:O", "903:0:other:O", "906:901:virtual:O"} + phases)
            << QStringList{"LC번호 902 → 906"};
        // (a row of 901 changed there moves with it: nothing of it is lost)
        QTest::newRow("a phase row of 901 changed there, 901 renumbered 905 here")
            << "renumber"
            << "UPDATE SCS_M_INTPHASE SET INT_FLOWNUMBER = 9 WHERE INT_LCNO = 901" << QStringList() << QStringList()
            << QStringList() << QStringList{"902:905:virtual:O", "903:0:other:O", "905:0:main:O", "P 902:1", "P 905:9"}
            << QStringList() << QStringList();
        QTest::newRow("a phase row stored under 903 there, 903 made virtual of 901 here")
            << "virtual"
            << "INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, INT_FLOWNUMBER) VALUES "
               "(903, 1, 1, 1, 3)"
            << QStringList() << QStringList() << QStringList{"LC번호 903 현시 (계획, 링, 현시) 1,1,1"}
            << (QStringList{"901:0:main:O", "902:901:virtual:O", "903:901:other:O"} + phases + QStringList{"P 903:1"})
            << (QStringList{"901:0:main:O", "902:901:virtual:O", "903:0:other:O"} + phases + QStringList{"P 903:3"})
            << QStringList();
        QTest::newRow("main 901 renamed there, 903 made virtual of 901 here")
            << "virtual"
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'theirs' WHERE INT_LCNO = 901" << QStringList() << QStringList()
            << QStringList()
            << (QStringList{"901:0:theirs:O", "902:901:virtual:O", "903:901:other:O"} + phases + QStringList{"P 903:1"})
            << QStringList() << QStringList();
    }

    void masterWritesAskAboutTheRowsTheyCarry()
    {
        QFETCH(QString, here);
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(QStringList, renumbered);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString numbers = QStringLiteral("(901, 902, 903, 904, 905, 906)");
        const auto stored = [&numbers] {
            return Column(QStringLiteral("SELECT CONCAT_WS(':', INT_LCNO, IFNULL(MAIN_LCNO, 0), INT_NAME, INT_LCTYPE) "
                                         "FROM SCS_M_INTLC WHERE INT_LCNO IN %1 ORDER BY INT_LCNO")
                              .arg(numbers))
                + Column(QStringLiteral("SELECT CONCAT('P ', INT_LCNO, ':', INT_FLOWNUMBER) FROM SCS_M_INTPHASE "
                                        "WHERE INT_LCNO IN %1 ORDER BY INT_LCNO")
                             .arg(numbers));
        };
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty() || !renumbered.isEmpty();
        const QSqlRecord &like = Intersection25();
        QVERIFY(!like.isEmpty());
        // the type as stored, and the one typed here
        const int before = like.value(QStringLiteral("INT_LCTYPE")).toInt();
        const int typed = before == 1 ? 2 : 1;
        for (const int answer : Answers(asked)) {
            SeedMainWithVirtual(numbers, {901, 902});
            if (QTest::currentTestFailed())
                return;
            auto *w = new TfrmTCDV_E_Master;
            const auto gone = qScopeGuard([w] { delete w; });
            w->show();
            w->cbxAllTCDV->setChecked(true);
            TGridModel *m = w->GridModel();
            const auto recordOf = [m](int key) { return RecordOfKey(m, key); };
            QTRY_VERIFY_WITH_TIMEOUT(recordOf(901) >= 0 && recordOf(903) >= 0, kLoadMs);
            for (const QString &sql : otherConsole.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                QVERIFY(OnOtherConsole(sql));
            if (here == QLatin1String("type")) {
                m->EditValue(recordOf(901), m->ColumnIndex(QStringLiteral("INT_LCTYPE")), typed);
            } else if (here == QLatin1String("renumber")) {
                m->EditValue(recordOf(901), m->ColumnIndex(QStringLiteral("INT_LCNO")), 905);
            } else {
                m->EditValue(recordOf(903), m->ColumnIndex(QStringLiteral("MAIN_LCNO")), 901);
            }
            const TAsked a = Saving(answer, [&] { w->SaveMaster(); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Renumbered, renumbered);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QVERIFY(!a.RestSaved); // (nothing else was edited)
            QStringList expected = answer == mrYes ? afterYes : afterNo;
            for (QString &e : expected)
                if (!e.startsWith(QLatin1String("P ")))
                    e = e.section(QLatin1Char(':'), 0, 2) + QLatin1Char(':')
                        + QString::number(e.endsWith(QLatin1String(":T")) ? typed
                                              : e.endsWith(QLatin1String(":O"))
                                              ? before
                                              : e.section(QLatin1Char(':'), 3).toInt());
            QCOMPARE(stored(), expected);
        }
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN %1; DELETE FROM SCS_M_INTPHASE WHERE "
                                    "INT_LCNO IN %1")
                         .arg(numbers)));
    }

    // The intersection copy compares its target, inside the copy's transaction, with
    // the target as it stood when the operator was asked: a target another console
    // registered or deleted while the question was open is named in a question of its
    // own; No writes nothing, Yes copies (a target gone now as a new one).
    void copyAsksAgainAboutATargetAnotherConsoleTouched_data()
    {
        QTest::addColumn<bool>("storedBefore"); // 1001 'old' with a phase row before the copy
        QTest::addColumn<QList<int>>("options");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("otherConsole"); // while the question is open
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("yesBox"); // the box after Yes when nothing is copied ("": "saved")
        QTest::addColumn<QStringList>("afterYes"); // 1001's master row (name) and its phase rows
        QTest::addColumn<QStringList>("afterNo");
        const QString phases = QStringLiteral("phases of 16");
        const QString replace = QStringLiteral("기존 데이터는 삭제됩니다. 계속하시겠습니까?");
        QTest::newRow("1001 registered there while its creation is asked")
            << false << QList<int>{2, 5} << "신규 데이터(교차로 : 1001, mine)가 생성됩니다. 계속하시겠습니까?"
            << "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO) VALUES (1001, 'theirs', 7); "
               "INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS) VALUES (1001, 1, 1, 1)"
            << QStringList() << QStringList() << QStringList{"대상 1001"} << QString() << QStringList{"mine", phases}
            << QStringList{"theirs", "phases: 1"};
        // (its phases alone would be rows of no intersection: Yes copies nothing)
        QTest::newRow("1001 deleted there while its phases' replacement is asked")
            << true << QList<int>{5} << replace
            << "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 1001; DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 1001"
            << QStringList() << QStringList{"대상 1001"} << QStringList() << "대상교차로를 확인바랍니다."
            << QStringList{"phases: 0"} << QStringList{"phases: 0"};
        QTest::newRow("1001 deleted there while its replacement with its master row is asked")
            << true << QList<int>{2, 5} << replace
            << "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 1001; DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 1001"
            << QStringList() << QStringList{"대상 1001"} << QStringList() << QString() << QStringList{"old", phases}
            << QStringList{"phases: 0"};
        QTest::newRow("1001 renumbered 1005 there while its phases' replacement is asked")
            << true << QList<int>{5} << replace
            << "UPDATE SCS_M_INTPHASE SET INT_LCNO = 1005 WHERE INT_LCNO = 1001; UPDATE SCS_M_INTLC SET INT_LCNO = "
               "1005 WHERE INT_LCNO = 1001"
            << QStringList() << QStringList{"대상 1001"} << QStringList() << "대상교차로를 확인바랍니다."
            << QStringList{"phases: 0"} << QStringList{"phases: 0"};
        QTest::newRow("a phase row of 1001 changed there while its replacement is asked")
            << true << QList<int>{5} << replace << "UPDATE SCS_M_INTPHASE SET INT_FLOWNUMBER = 77 WHERE INT_LCNO = 1001"
            << QStringList{"대상 1001"} << QStringList() << QStringList() << QString() << QStringList{"old", phases}
            << QStringList{"old", "phases: 1"};
        QTest::newRow("a phase row added to 1001 there while its replacement is asked")
            << true << QList<int>{5} << replace
            << "INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS) VALUES (1001, 1, 2, 1)"
            << QStringList{"대상 1001"} << QStringList() << QStringList() << QString() << QStringList{"old", phases}
            << QStringList{"old", "phases: 2"};
        QTest::newRow("another intersection registered there while the creation is asked")
            << false << QList<int>{2, 5} << "신규 데이터(교차로 : 1001, mine)가 생성됩니다. 계속하시겠습니까?"
            << "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO) VALUES (1002, 'theirs', 7)" << QStringList()
            << QStringList() << QStringList() << QString() << QStringList{"mine", phases} << QStringList();
    }

    void copyAsksAgainAboutATargetAnotherConsoleTouched()
    {
        QFETCH(bool, storedBefore);
        QFETCH(QList<int>, options);
        QFETCH(QString, question);
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QString, yesBox);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty();
        const QString sourcePhases = QStringLiteral("phases: ")
            + Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTPHASE WHERE INT_LCNO = 16")).value(0);
        const auto stored = [] {
            QStringList out = Column(QStringLiteral("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1001"));
            out << QStringLiteral("phases: ")
                    + Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_INTPHASE WHERE INT_LCNO = 1001")).value(0);
            return out;
        };
        const QString numbers = QStringLiteral("(1001, 1002, 1005)");
        for (const int answer : Answers(asked)) {
            QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO IN %1; DELETE FROM SCS_M_INTLC "
                                        "WHERE INT_LCNO IN %1")
                             .arg(numbers)));
            if (storedBefore)
                QVERIFY(Exec(QStringLiteral(
                    "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO) VALUES (1001, 'old', 7); INSERT INTO "
                    "SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS) VALUES (1001, 1, 1, 1)")));
            auto *w = new TFormCopyInt;
            const auto gone = qScopeGuard([w] { delete w; });
            w->show();
            w->nedtSrc->setText(QStringLiteral("16"));
            w->nedtDest->setText(QStringLiteral("1001"));
            if (!storedBefore)
                w->edtNewName->setText(QStringLiteral("mine"));
            for (int k : options)
                w->btnOptions[k - 1]->click();
            const int from = boxes->count();
            bool there = false;
            boxes->setResponderForTest([&](const TMsgDlgRequest &r) {
                if (r.text == question && !there) {
                    there = true;
                    for (const QString &sql : otherConsole.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                        OnOtherConsole(sql);
                }
                if (IsStaleQuestion(r))
                    return answer;
                return r.kind == mkQuestion ? int(mrYes) : int(mrOk);
            });
            w->actCopyExecute();
            QCoreApplication::processEvents();
            boxes->setResponderForTest({});
            QVERIFY(there);
            TAsked a;
            bool refused = false;
            for (const TMsgDlgRequest &r : boxes->requests().mid(from)) {
                if (IsStaleQuestion(r)) {
                    ++a.Questions;
                    a.Changed << Section(r.text, StaleText("strStaleChanged"));
                    a.Deleted << Section(r.text, StaleText("strStaleDeleted"));
                    a.Added << Section(r.text, StaleText("strStaleAdded"));
                }
                a.Saved = a.Saved || TwoConsoles::IsSaved(r);
                a.Texts << r.text;
                a.RestSaved = a.RestSaved || r.text.startsWith(QStringLiteral("나머지 변경 내용을 저장했습니다."));
                refused = refused || (!yesBox.isEmpty() && (r.text + r.detail).contains(yesBox));
            }
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Added, added);
            const bool copied = !asked || (answer == mrYes && yesBox.isEmpty());
            QCOMPARE(a.Saved, copied);
            QVERIFY(!a.RestSaved); // (the copy is one set: nothing else is written beside it)
            QCOMPARE(refused, asked && answer == mrYes && !yesBox.isEmpty());
            QStringList expected = answer == mrYes ? afterYes : afterNo;
            expected.replaceInStrings(QStringLiteral("phases of 16"), sourcePhases);
            QCOMPARE(stored(), expected);
        }
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO IN %1; DELETE FROM SCS_M_INTLC WHERE "
                                    "INT_LCNO IN %1")
                         .arg(numbers)));
    }

    // The priority route editor writes a direction's links whole only over the route
    // as it read it: a link another console stored, changed or deleted since is named
    // in the one question; Yes stores this route, No leaves the other console's.
    void routeLinksAskAboutLinksAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole"); // L1 to L3 stand for three links of the network
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("afterYes"); // direction A: link:length in order
        QTest::addColumn<QStringList>("afterNo");
        const QString store = QStringLiteral(
            "INSERT INTO SCS_M_PPCLINK (LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, TYPE, LINK_LEN, RING_SEL, LINK_SEQ) "
            "SELECT LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, LINK_TYPE, 200, 'A', 2 FROM SCS_M_LINK WHERE LINK_ID = "
            "'L2'");
        QTest::newRow("L2 stored there, L3 stored here")
            << store << QStringList() << QStringList() << QStringList{"A 방향 링크 L2"}
            << QStringList{"L1:100", "L3:300"} << QStringList{"L1:100", "L2:200"};
        QTest::newRow("L1's length changed there, L3 stored here")
            << "UPDATE SCS_M_PPCLINK SET LINK_LEN = 999 WHERE LINK_ID = 'L1'" << QStringList{"A 방향 링크 L1"}
            << QStringList() << QStringList() << QStringList{"L1:100", "L3:300"} << QStringList{"L1:999"};
        QTest::newRow("L1 deleted there, L3 stored here")
            << "DELETE FROM SCS_M_PPCLINK WHERE LINK_ID = 'L1'" << QStringList() << QStringList{"A 방향 링크 L1"}
            << QStringList() << QStringList{"L1:100", "L3:300"} << QStringList();
        QTest::newRow("L2 stored in direction B there, L3 stored here")
            << QString(store).replace(QStringLiteral("'A', 2"), QStringLiteral("'B', 1")) << QStringList()
            << QStringList() << QStringList{"B 방향 링크 L2"} << QStringList{"L1:100", "L3:300"}
            << QStringList{"L1:100"};
        QTest::newRow("nothing there, L3 stored here") << QString() << QStringList() << QStringList() << QStringList()
                                                       << QStringList{"L1:100", "L3:300"} << QStringList();
    }

    void routeLinksAskAboutLinksAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QStringList links = Column(QStringLiteral("SELECT LINK_ID FROM SCS_M_LINK ORDER BY LINK_ID LIMIT 3"));
        QCOMPARE(links.size(), 3);
        const auto named = [&links](QStringList texts) {
            for (int i = 0; i < 3; ++i)
                texts.replaceInStrings(QStringLiteral("L%1").arg(i + 1), links.at(i));
            return texts;
        };
        const QString check = QStringLiteral("SELECT CONCAT(LINK_ID, ':', LINK_LEN) FROM SCS_M_PPCLINK WHERE "
                                             "RING_SEL = 'A' ORDER BY LINK_SEQ");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty();
        for (const int answer : Answers(asked)) {
            // direction A: L1 alone
            QVERIFY(Exec(
                named(
                    {QStringLiteral(
                        "DELETE FROM SCS_M_PPCLINK_DETAIL; DELETE FROM SCS_M_PPCLINK; INSERT INTO SCS_M_PPCLINK "
                        "(LINK_ID, "
                        "NODE_FID, NODE_TID, ROAD_NAME, TYPE, LINK_LEN, RING_SEL, LINK_SEQ) SELECT LINK_ID, NODE_FID, "
                        "NODE_TID, ROAD_NAME, LINK_TYPE, 100, 'A', 1 FROM SCS_M_LINK WHERE LINK_ID = 'L1'")})
                    .value(0)));
            auto *w = new TPPCLinkForm(nullptr);
            const auto gone = qScopeGuard([w] { delete w; });
            w->BrowserMessageReceived(QStringLiteral("loadStream"), {QStringLiteral("A")});
            if (!otherConsole.isEmpty())
                QVERIFY(OnOtherConsole(named({otherConsole}).value(0)));
            const TAsked a = Saving(answer, [&] {
                w->BrowserMessageReceived(
                    QStringLiteral("saveToDB"),
                    {named({QStringLiteral("L1|100|1,L3|300|2@")}).value(0), QStringLiteral("A")});
            });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, named(changed));
            QCOMPARE(a.Deleted, named(deleted));
            QCOMPARE(a.Added, named(added));
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QCOMPARE(Column(check), named(answer == mrYes ? afterYes : afterNo));
        }
    }

    // The priority route editor's save of a direction's points (their type and place)
    // and stop entries writes them only over the points and entries as it read them:
    // one another console changed, deleted, renumbered or stored since is named in the
    // one question; Yes stores this window's points (one deleted there stored again as
    // this window shows it, with its stop entries), No leaves the other console's.
    void routePointsAskAboutPointsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole"); // L1 stands for a link of the network
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("renumbered");
        // direction A: P number:type:latitude, then S number:entry:hour.minute.second
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        // Yes to a point deleted there: told, nothing of it written
        QTest::addColumn<QString>("toldOnYes");
        const QString point = QStringLiteral("A 방향 지점 (링크, 순서, 번호, 그룹) L1,1,%1,1");
        const QString stop = QStringLiteral("A 방향 정차 시간 (링크, 순서, 번호, 그룹, 정차 순번) L1,1,1,1,%1");
        QTest::newRow("point 1 moved there")
            << "UPDATE SCS_M_PPCLINK_DETAIL SET POINT_LAT = '37.9' WHERE NUM = 1" << QStringList{point.arg(1)}
            << QStringList() << QStringList() << QStringList() << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.9", "P2:0:37.2", "S1:1:7.30.20"} << QString();
        QTest::newRow("point 2 moved there")
            << "UPDATE SCS_M_PPCLINK_DETAIL SET POINT_LAT = '37.9' WHERE NUM = 2" << QStringList{point.arg(2)}
            << QStringList() << QStringList() << QStringList() << QStringList{"P1:2:37.5", "P2:0:37.9", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P2:0:37.9", "S1:1:7.30.20"} << QString();
        QTest::newRow("point 1 deleted there")
            << "DELETE FROM SCS_M_PPCLINK_DETAIL WHERE NUM = 1" << QStringList() << QStringList{point.arg(1)}
            << QStringList() << QStringList() << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P2:0:37.2", "S1:1:7.30.20"} << QString();
        QTest::newRow("point 2 renumbered 3 there")
            << "UPDATE SCS_M_PPCLINK_DETAIL SET NUM = 3 WHERE NUM = 2" << QStringList() << QStringList()
            << QStringList() << QStringList{point.arg(2) + " → L1,1,3,1"}
            << QStringList{"P1:2:37.5", "P3:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P3:0:37.2", "S1:1:7.30.20"} << QString();
        // (the point edited here, moved to number 3 without its stop entry: written over
        // there as this window shows it, its stop entries with it, nothing left under 1)
        QTest::newRow("point 1 renumbered 3 there")
            << "UPDATE SCS_M_PPCLINK_DETAIL SET NUM = 3 WHERE NUM = 1" << QStringList() << QStringList()
            << QStringList() << QStringList{point.arg(1) + " → L1,1,3,1"}
            << QStringList{"P2:0:37.2", "P3:2:37.5", "S3:1:8.0.30"}
            << QStringList{"P2:0:37.2", "P3:0:37.1", "S1:1:7.30.20"} << QString();
        QTest::newRow("point 3 stored there")
            << "INSERT INTO SCS_M_PPCLINK_DETAIL (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, POINT_LAT, POINT_LNG, "
               "POINT_TYPE, STOP_SEC) VALUES ('L1', 'A', 1, 3, 1, '37.3', '127.3', 0, 0)"
            << QStringList() << QStringList() << QStringList{point.arg(3)} << QStringList()
            << QStringList{"P1:2:37.5", "P2:0:37.2", "P3:0:37.3", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P2:0:37.2", "P3:0:37.3", "S1:1:7.30.20"} << QString();
        QTest::newRow("point 1's stop entry changed there")
            << "UPDATE SCS_M_PPCSTOP_TIME SET STOP_SEC = 45 WHERE NUM = 1" << QStringList{stop.arg(1)} << QStringList()
            << QStringList() << QStringList() << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P2:0:37.2", "S1:1:7.30.45"} << QString();
        QTest::newRow("point 1's stop entry deleted there")
            << "DELETE FROM SCS_M_PPCSTOP_TIME WHERE NUM = 1" << QStringList() << QStringList{stop.arg(1)}
            << QStringList() << QStringList() << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P2:0:37.2"} << QString();
        QTest::newRow("point 1's stop entry renumbered 2 there")
            << "UPDATE SCS_M_PPCSTOP_TIME SET STOP_SEQ = 2 WHERE NUM = 1" << QStringList() << QStringList()
            << QStringList() << QStringList{stop.arg(1) + " → L1,1,1,1,2"}
            << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P2:0:37.2", "S1:2:7.30.20"} << QString();
        QTest::newRow("a second stop entry of point 1 stored there")
            << "INSERT INTO SCS_M_PPCSTOP_TIME (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, STOP_SEQ, STOP_STARTHOUR, "
               "STOP_STARTMIN, STOP_SEC) VALUES ('L1', 'A', 1, 1, 1, 2, 9, 0, 10)"
            << QStringList() << QStringList() << QStringList{stop.arg(2)} << QStringList()
            << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"}
            << QStringList{"P1:0:37.1", "P2:0:37.2", "S1:1:7.30.20", "S1:2:9.0.10"} << QString();
        QTest::newRow("a point of direction B stored there")
            << "INSERT INTO SCS_M_PPCLINK_DETAIL (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, POINT_LAT, POINT_LNG, "
               "POINT_TYPE, STOP_SEC) VALUES ('L1', 'B', 1, 1, 1, '37.7', '127.7', 0, 0)"
            << QStringList() << QStringList() << QStringList() << QStringList()
            << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"} << QStringList() << QString();
        QTest::newRow("nothing there") << QString() << QStringList() << QStringList() << QStringList() << QStringList()
                                       << QStringList{"P1:2:37.5", "P2:0:37.2", "S1:1:8.0.30"} << QStringList()
                                       << QString();
    }

    void routePointsAskAboutPointsAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, renumbered);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(QString, toldOnYes);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString link = Column(QStringLiteral("SELECT LINK_ID FROM SCS_M_LINK ORDER BY LINK_ID LIMIT 1")).value(0);
        QVERIFY(!link.isEmpty());
        const auto named = [&link](QStringList texts) { return texts.replaceInStrings(QStringLiteral("L1"), link); };
        const auto stored = [] {
            return Column(QStringLiteral("SELECT CONCAT('P', NUM, ':', POINT_TYPE, ':', POINT_LAT) FROM "
                                         "SCS_M_PPCLINK_DETAIL WHERE RING_SEL = 'A' ORDER BY NUM"))
                + Column(QStringLiteral("SELECT CONCAT('S', NUM, ':', STOP_SEQ, ':', STOP_STARTHOUR, '.', "
                                        "STOP_STARTMIN, '.', STOP_SEC) FROM SCS_M_PPCSTOP_TIME WHERE RING_SEL = 'A' "
                                        "ORDER BY NUM, STOP_SEQ"));
        };
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty() || !renumbered.isEmpty();
        for (const int answer : Answers(asked)) {
            // direction A: L1 with points 1 and 2, point 1 with one stop entry
            for (const QString &sql : named(
                     {QStringLiteral("DELETE FROM SCS_M_PPCSTOP_TIME"),
                      QStringLiteral("DELETE FROM SCS_M_PPCLINK_DETAIL"), QStringLiteral("DELETE FROM SCS_M_PPCLINK"),
                      QStringLiteral(
                          "INSERT INTO SCS_M_PPCLINK (LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, TYPE, LINK_LEN, "
                          "RING_SEL, LINK_SEQ) SELECT LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, LINK_TYPE, 100, "
                          "'A', 1 FROM SCS_M_LINK WHERE LINK_ID = 'L1'"),
                      QStringLiteral("INSERT INTO SCS_M_PPCLINK_DETAIL (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, "
                                     "POINT_LAT, POINT_LNG, POINT_TYPE, STOP_SEC) VALUES ('L1', 'A', 1, 1, 1, '37.1', "
                                     "'127.1', 0, 0), ('L1', 'A', 1, 2, 1, '37.2', '127.2', 0, 0)"),
                      QStringLiteral(
                          "INSERT INTO SCS_M_PPCSTOP_TIME (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, "
                          "STOP_SEQ, STOP_STARTHOUR, STOP_STARTMIN, STOP_SEC) VALUES ('L1', 'A', 1, 1, 1, 1, "
                          "7, 30, 20)")}))
                QVERIFY(Exec(sql));
            auto *w = new TPPCLinkForm(nullptr);
            const auto gone = qScopeGuard([w] { delete w; });
            w->BrowserMessageReceived(QStringLiteral("loadStream"), {QStringLiteral("A")});
            w->BrowserMessageReceived(QStringLiteral("loadStream"), {QStringLiteral("A-detail")});
            if (!otherConsole.isEmpty())
                QVERIFY(OnOtherConsole(named({otherConsole}).value(0)));
            // here: point 1 given type 2, moved, its stop entry set to 8:00 for 30 s
            const TAsked a = Saving(answer, [&] {
                w->BrowserMessageReceived(
                    QStringLiteral("saveToDetailDB"),
                    {named({QStringLiteral("L1|1|1|2|1.8.0.30|37.5|127.5")}).value(0), QStringLiteral("A")});
            });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, named(changed));
            QCOMPARE(a.Deleted, named(deleted));
            QCOMPARE(a.Added, named(added));
            QCOMPARE(a.Renumbered, named(renumbered));
            const bool told = answer == mrYes && !toldOnYes.isEmpty();
            QCOMPARE(std::count_if(a.Texts.cbegin(), a.Texts.cend(),
                                   [&](const QString &t) {
                                       return !toldOnYes.isEmpty() && t.contains(named({toldOnYes}).value(0));
                                   }),
                     told ? 1 : 0);
            // ("saved" only where something was written: the one point edited gone there wrote nothing)
            QCOMPARE(a.Saved, (!asked || answer == mrYes) && toldOnYes.isEmpty());
            QCOMPARE(stored(), answer == mrYes ? afterYes : afterNo);
        }
    }

    // The TOD editor's copy of the group's day plan to other plans copies the plan as
    // this console read it; a row of it another console changed or deleted since is
    // named first: Yes copies the rows as read, No copies nothing.
    void dayPlanCopyAsksAboutRowsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // plan 3: index:start hour:offset
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("a row's offset changed there")
            << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 5 WHERE SA_NO = 2 AND SA_DPLAN = 1 AND SA_DPLANINDEX = 2"
            << QStringList{"인덱스 2, 시작시 7"} << QStringList() << QStringList{"1:0:1", "2:7:1"}
            << QStringList{"1:5:1"};
        QTest::newRow("a row deleted there")
            << "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 1 AND SA_DPLANINDEX = 2" << QStringList()
            << QStringList{"인덱스 2, 시작시 7"} << QStringList{"1:0:1", "2:7:1"} << QStringList{"1:5:1"};
        QTest::newRow("a row stored there in the plan's third place")
            << "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_OFFSET) VALUES "
               "(2, 1, 3, 9, 1)"
            << QStringList{"인덱스 3"} << QStringList() << QStringList{"1:0:1", "2:7:1"} << QStringList{"1:5:1"};
        QTest::newRow("another plan changed there")
            << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 5 WHERE SA_NO = 2 AND SA_DPLAN = 2" << QStringList()
            << QStringList() << QStringList{"1:0:1", "2:7:1"} << QStringList();
    }

    void dayPlanCopyAsksAboutRowsAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(SA_DPLANINDEX, ':', SA_STARTHOUR, ':', SA_OFFSET) FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND "
            "SA_DPLAN = 3 ORDER BY SA_DPLANINDEX");
        for (const int answer : Answers(!changed.isEmpty() || !deleted.isEmpty())) {
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 1; INSERT INTO SCS_M_SAAPLAN (SA_NO, "
                "SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), "
                "(2, 1, 2, 120, 0, 1); DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SADPLAN (SA_NO, "
                "SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES "
                "(2, 1, 1, 0, 0, 1, 1, 1, 0), (2, 1, 2, 7, 0, 1, 1, 1, 0), (2, 2, 1, 0, 0, 1, 1, 1, 0), "
                "(2, 3, 1, 5, 0, 1, 1, 1, 0)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *day = self->GroupPlans()->DayPlanModel();
            QTRY_VERIFY_WITH_TIMEOUT(day->RecordCount() > 1 && !day->KeyValue(1).IsEmpty(), kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            self->grpSelSplit[2]->setChecked(true); // plan 3
            const TAsked a = Saving(answer, [&] { self->GroupPlans()->actDayPlanMultiCopy->trigger(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, (changed.isEmpty() && deleted.isEmpty()) || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
    }

    // The TOD editor's copy of the shown time plan (the group's cycle plan and the
    // intersection's time plan) to other plans copies the plan as this console read
    // it; a row of it another console changed or deleted since is named first: Yes
    // copies the rows as read, No copies nothing.
    void timePlanCopyAsksAboutRowsAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        // the rows named under "changed" and "deleted" (a row of the time plan by its
        // split index)
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // plan 3: T index:A1 split:offset, C cycle index:length
        const QStringList asRead{"C1:120", "C2:100", "T1:30:0", "T2:40:5"};
        QTest::newRow("a split of the second row changed there")
            << "UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 77 WHERE INT_LCNO = 16 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 2"
            << QStringList{"스플릿인덱스 2"} << QStringList() << asRead;
        QTest::newRow("the second cycle's length changed there")
            << "UPDATE SCS_M_SAAPLAN SET SA_CYCLELENGTH = 150 WHERE SA_NO = 2 AND SA_APLAN = 1 AND SA_APLANINDEX = 2"
            << QStringList{"스플릿인덱스 2"} << QStringList() << asRead;
        QTest::newRow("the second row deleted there")
            << "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 2"
            << QStringList() << QStringList{"스플릿인덱스 2"} << asRead;
        QTest::newRow("a row stored there in the plan's third place")
            << "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) VALUES "
               "(16, 1, 3, 50, 9)"
            << QStringList{"스플릿인덱스 3"} << QStringList() << asRead;
        QTest::newRow("another plan changed there")
            << "UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 77 WHERE INT_LCNO = 16 AND INT_TPLAN = 2" << QStringList()
            << QStringList() << asRead;
    }

    void timePlanCopyAsksAboutRowsAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT('C', SA_APLANINDEX, ':', SA_CYCLELENGTH) FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND "
            "SA_APLAN = 3 UNION ALL SELECT CONCAT('T', INT_TPLANINDEX, ':', INT_ASPLIT1, ':', INT_OFFSET) FROM "
            "SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 3 ORDER BY 1");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty();
        for (const int answer : Answers(asked)) {
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN IN (1, 2, 3); INSERT INTO SCS_M_SAAPLAN "
                "(SA_NO, "
                "SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), "
                "(2, 1, 2, 100, 0, 1), (2, 3, 1, 90, 0, 1); DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND "
                "INT_TPLAN "
                "IN (1, 2, 3); INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, "
                "INT_OFFSET) VALUES (16, 1, 1, 30, 0), (16, 1, 2, 40, 5), (16, 2, 1, 20, 0), (16, 3, 1, 10, 1)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *split = self->SplitModelForTest();
            QTRY_VERIFY_WITH_TIMEOUT(
                split->RecordCount() == 16 && split->Value(1, QStringLiteral("INT_OFFSET")).toInt() == 5, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            self->grpSelSplit[2]->setChecked(true); // plan 3
            const TAsked a = Saving(answer, [&] { self->actSplitMultiCopy->trigger(); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            const QStringList asBefore{"C1:90", "T1:10:1"}; // plan 3 as it was
            QCOMPARE(Column(check), answer == mrYes ? afterYes : asBefore);
            CloseAll();
        }
    }

    // The copies write over their target plans only as they stood when the copy's
    // question was asked: a target row another console changed, deleted, stored or
    // renumbered while the question was open is named in a question of its own. Yes
    // leaves the target as the copy (a row renumbered there does not stay beside it);
    // No leaves the target as the other console made it, writes nothing and says
    // nothing of a save.
    void copiesAskAboutATargetAnotherConsoleTouchedWhileAsked_data()
    {
        QTest::addColumn<bool>("timePlan"); // the time plan's copy, else the day plan's
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("otherConsole"); // while the copy's question is open
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("afterYes"); // the target as stored after
        QTest::addColumn<QStringList>("afterNo");
        QTest::addColumn<QStringList>("renumbered");
        // day plans: index:start hour:offset; plan 1 is 1:0:1, 2:7:1; plan 3 is 1:5:1
        const QStringList dayCopy{"1:0:1", "2:7:1"};
        QTest::newRow("day plan: a target row's offset changed there")
            << false << 3 << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 9 WHERE SA_NO = 2 AND SA_DPLAN = 3"
            << QStringList{"복사할 일계획 3번, 순번 1"} << QStringList() << QStringList() << dayCopy
            << QStringList{"1:5:9"} << QStringList();
        QTest::newRow("day plan: the target row deleted there")
            << false << 3 << "DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 3" << QStringList()
            << QStringList{"복사할 일계획 3번, 순번 1"} << QStringList() << dayCopy << QStringList() << QStringList();
        QTest::newRow("day plan: a row stored in the target there")
            << false << 3
            << "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_OFFSET) VALUES "
               "(2, 3, 4, 9, 1)"
            << QStringList() << QStringList() << QStringList{"복사할 일계획 3번, 순번 4"} << dayCopy
            << QStringList{"1:5:1", "4:9:1"} << QStringList();
        QTest::newRow("day plan: the target row renumbered there")
            << false << 3 << "UPDATE SCS_M_SADPLAN SET SA_DPLANINDEX = 4 WHERE SA_NO = 2 AND SA_DPLAN = 3"
            << QStringList() << QStringList() << QStringList() << dayCopy << QStringList{"4:5:1"}
            << QStringList{"복사할 일계획 3번, 순번 1 → 4"};
        QTest::newRow("day plan: an empty target registered there")
            << false << 4
            << "INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_OFFSET) VALUES "
               "(2, 4, 1, 6, 3)"
            << QStringList() << QStringList() << QStringList{"복사할 일계획 4번, 순번 1"} << dayCopy
            << QStringList{"1:6:3"} << QStringList();
        QTest::newRow("day plan: another plan changed there")
            << false << 3 << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 9 WHERE SA_NO = 2 AND SA_DPLAN = 2" << QStringList()
            << QStringList() << QStringList() << dayCopy << QStringList() << QStringList();
        // time plans: C cycle index:length, T split index:A1 split:offset; plan 3 is C1:90, T1:10:1
        const QStringList timeCopy{"C1:120", "C2:100", "T1:30:0", "T2:40:5"};
        QTest::newRow("time plan: a target split changed there")
            << true << 3 << "UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 66 WHERE INT_LCNO = 16 AND INT_TPLAN = 3"
            << QStringList{"복사할 교차로시간계획 3번, 순번 1"} << QStringList() << QStringList() << timeCopy
            << QStringList{"C1:90", "T1:66:1"} << QStringList();
        QTest::newRow("time plan: the target cycle deleted there")
            << true << 3 << "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 3" << QStringList()
            << QStringList{"복사할 그룹주기계획 3번, 순번 1"} << QStringList() << timeCopy << QStringList{"T1:10:1"}
            << QStringList();
        QTest::newRow("time plan: a row stored in the target there")
            << true << 3
            << "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) VALUES "
               "(16, 3, 2, 55, 2)"
            << QStringList() << QStringList() << QStringList{"복사할 교차로시간계획 3번, 순번 2"} << timeCopy
            << QStringList{"C1:90", "T1:10:1", "T2:55:2"} << QStringList();
        QTest::newRow("time plan: the target row renumbered there")
            << true << 3 << "UPDATE SCS_M_INTTPLAN SET INT_TPLANINDEX = 5 WHERE INT_LCNO = 16 AND INT_TPLAN = 3"
            << QStringList() << QStringList() << QStringList() << timeCopy << QStringList{"C1:90", "T5:10:1"}
            << QStringList{"복사할 교차로시간계획 3번, 순번 1 → 5"};
        QTest::newRow("time plan: an empty target registered there")
            << true << 4
            << "INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) "
               "VALUES (2, 4, 1, 70, 0, 1)"
            << QStringList() << QStringList() << QStringList{"복사할 그룹주기계획 4번, 순번 1"} << timeCopy
            << QStringList{"C1:70"} << QStringList();
        QTest::newRow("time plan: another plan changed there")
            << true << 3 << "UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 66 WHERE INT_LCNO = 16 AND INT_TPLAN = 2"
            << QStringList() << QStringList() << QStringList() << timeCopy << QStringList() << QStringList();
    }

    // A copy to two targets, one of them touched there while the copy's question is
    // open: No leaves that one as the other console left it and still copies to the
    // other, saying "나머지 변경 내용을 저장했습니다." (and not "saved"); the plan copied
    // touched there: No copies to neither and says nothing.
    void copyToTwoTargetsKeepsTheOtherOnNo_data()
    {
        QTest::addColumn<bool>("timePlan"); // the time plan's copy, else the day plan's
        QTest::addColumn<QString>("otherConsole"); // while the copy's question is open
        QTest::addColumn<QStringList>("afterYes"); // targets 3 and 4 as stored after, each row "<target>/..."
        QTest::addColumn<QStringList>("afterNo");
        QTest::addColumn<bool>("restSavedOnNo");
        QTest::newRow("day plan: target 3 changed there")
            << false << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 9 WHERE SA_NO = 2 AND SA_DPLAN = 3"
            << QStringList{"3/1:0:1", "3/2:7:1", "4/1:0:1", "4/2:7:1"} << QStringList{"3/1:5:9", "4/1:0:1", "4/2:7:1"}
            << true;
        QTest::newRow("day plan: the plan copied changed there")
            << false << "UPDATE SCS_M_SADPLAN SET SA_OFFSET = 5 WHERE SA_NO = 2 AND SA_DPLAN = 1 AND SA_DPLANINDEX = 2"
            << QStringList{"3/1:0:1", "3/2:7:1", "4/1:0:1", "4/2:7:1"} << QStringList{"3/1:5:1"} << false;
        QTest::newRow("time plan: target 3 changed there")
            << true << "UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 66 WHERE INT_LCNO = 16 AND INT_TPLAN = 3"
            << QStringList{"3/C1:120", "3/C2:100", "3/T1:30:0", "3/T2:40:5",
                           "4/C1:120", "4/C2:100", "4/T1:30:0", "4/T2:40:5"}
            << QStringList{"3/C1:90", "3/T1:66:1", "4/C1:120", "4/C2:100", "4/T1:30:0", "4/T2:40:5"} << true;
    }

    void copyToTwoTargetsKeepsTheOtherOnNo()
    {
        QFETCH(bool, timePlan);
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(bool, restSavedOnNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = timePlan
            ? QStringLiteral(
                "SELECT CONCAT(SA_APLAN, '/C', SA_APLANINDEX, ':', SA_CYCLELENGTH) FROM SCS_M_SAAPLAN "
                "WHERE SA_NO = 2 AND SA_APLAN IN (3, 4) UNION ALL SELECT CONCAT(INT_TPLAN, '/T', "
                "INT_TPLANINDEX, ':', INT_ASPLIT1, ':', INT_OFFSET) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 "
                "AND INT_TPLAN IN (3, 4) ORDER BY 1")
            : QStringLiteral("SELECT CONCAT(SA_DPLAN, '/', SA_DPLANINDEX, ':', SA_STARTHOUR, ':', SA_OFFSET) FROM "
                             "SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN IN (3, 4) ORDER BY 1");
        for (const int answer : {int(mrYes), int(mrNo)}) {
            const QPointer<TFormTcdvTod> self = PlansToCopyShown();
            QVERIFY(self);
            self->grpSelSplit[2]->setChecked(true);
            self->grpSelSplit[3]->setChecked(true);
            const TAsked a = Saving(
                answer,
                [&] {
                    if (timePlan)
                        self->actSplitMultiCopy->trigger();
                    else
                        self->GroupPlans()->actDayPlanMultiCopy->trigger();
                },
                [&] { QVERIFY(OnOtherConsole(otherConsole)); });
            QCOMPARE(a.Questions, 1);
            QCOMPARE(a.Saved, answer == mrYes);
            QCOMPARE(a.RestSaved, answer == mrNo && restSavedOnNo);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
    }

    void copiesAskAboutATargetAnotherConsoleTouchedWhileAsked()
    {
        QFETCH(bool, timePlan);
        QFETCH(int, target);
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(QStringList, renumbered);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = timePlan
            ? QStringLiteral(
                  "SELECT CONCAT('C', SA_APLANINDEX, ':', SA_CYCLELENGTH) FROM SCS_M_SAAPLAN WHERE SA_NO = 2 "
                  "AND SA_APLAN = %1 UNION ALL SELECT CONCAT('T', INT_TPLANINDEX, ':', INT_ASPLIT1, ':', "
                  "INT_OFFSET) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = %1 ORDER BY 1")
                  .arg(target)
            : QStringLiteral("SELECT CONCAT(SA_DPLANINDEX, ':', SA_STARTHOUR, ':', SA_OFFSET) FROM SCS_M_SADPLAN WHERE "
                             "SA_NO = 2 AND SA_DPLAN = %1 ORDER BY SA_DPLANINDEX")
                  .arg(target);
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !added.isEmpty() || !renumbered.isEmpty();
        for (const int answer : Answers(asked)) {
            const QPointer<TFormTcdvTod> self = PlansToCopyShown();
            QVERIFY(self);
            self->grpSelSplit[target - 1]->setChecked(true);
            const TAsked a = Saving(
                answer,
                [&] {
                    if (timePlan)
                        self->actSplitMultiCopy->trigger();
                    else
                        self->GroupPlans()->actDayPlanMultiCopy->trigger();
                },
                [&] { QVERIFY(OnOtherConsole(otherConsole)); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Renumbered, renumbered);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QVERIFY(!a.RestSaved); // (one target: No writes nothing)
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
    }

    // A row deleted with the window's own Delete button, as the operator deletes it:
    // a row another console changed since it was read is named before it is deleted.
    void deleteButtonAsksAboutARowAnotherConsoleChanged_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QString>("key"); // the row deleted here: the first part of its key as read
        QTest::addColumn<QStringList>("changed"); // the rows named under "changed", then under "renumbered"
        QTest::addColumn<QStringList>("renumbered");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("device register: renamed there, deleted here")
            << "TAppDeviceForm"
            << "DELETE FROM SCS_M_APP_DEVICE; INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME, CREATE_DATE) VALUES "
               "('356938035643809', '강남소방서 구급1', '2024-04-02 09:10:00'), "
               "('356938035643817', '강남소방서 구급2', '2024-04-02 09:12:30')"
            << "UPDATE SCS_M_APP_DEVICE SET DEVICE_NAME = '강남소방서 구급2 교체' WHERE IMEI_NO = '356938035643817'"
            << "356938035643817" << QStringList{"IMEI 번호 356938035643817"} << QStringList()
            << "SELECT CONCAT(IMEI_NO, ':', DEVICE_NAME) FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO"
            << QStringList{"356938035643809:강남소방서 구급1"}
            << QStringList{"356938035643809:강남소방서 구급1", "356938035643817:강남소방서 구급2 교체"};
        QTest::newRow("prohibited hours: band moved there, deleted here")
            << "TAppEmergencyProhibitionForm"
            << "DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION (FROM_TIME, TO_TIME) VALUES "
               "('07:30:00', '09:00:00'), ('23:00:00', '05:00:00')"
            << "UPDATE SCS_M_APP_PROHIBITION SET FROM_TIME = '07:00:00' WHERE FROM_TIME = '07:30:00'"
            << "07:30" << QStringList() << QStringList{"시작시간 시간 7, 분 30, 종료시간 시간 9, 분 0 → 07:00:00"}
            << "SELECT CONCAT(FROM_TIME, '-', TO_TIME) FROM SCS_M_APP_PROHIBITION ORDER BY FROM_TIME"
            << QStringList{"23:00:00-05:00:00"} << QStringList{"07:00:00-09:00:00", "23:00:00-05:00:00"};
    }

    void deleteButtonAsksAboutARowAnotherConsoleChanged()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, seed);
        QFETCH(QString, otherConsole);
        QFETCH(QString, key);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, renumbered);
        QFETCH(QString, check);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        for (const int answer : Answers(true)) {
            QVERIFY(Exec(seed));
            QPointer<TfrmBaseGrid> self = qobject_cast<TfrmBaseGrid *>(CreateWindow(windowClass, 16));
            QCoreApplication::processEvents();
            QVERIFY(self);
            TGridModel *m = self->GridModel();
            const auto record = [&] {
                for (int rec = 0; m && rec < m->RecordCount(); ++rec)
                    if (m->KeyValue(rec).Part(0).toString().startsWith(key))
                        return rec;
                return -1;
            };
            if (record() < 0) // a register shows its rows on the operator's search
                self->btnSearch->click();
            QTRY_VERIFY_WITH_TIMEOUT(record() >= 0, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            self->cxGrid->FocusRecord(record());
            self->btnDel->click();
            QCOMPARE(m->State(record()), RowState::Deleted);
            const TAsked a = Saving(answer, [&] { self->btnSave->click(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Renumbered, renumbered);
            QCOMPARE(a.Saved, answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
    }

    // A time-plan row of a cycle deleted in the TOD editor with its group's cycle (the
    // window's own question answered Yes): a cycle another console changed since it
    // was read is named before it is deleted; No keeps the row and the cycle.
    void timePlanDeleteAsksAboutACycleAnotherConsoleChanged_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("afterYes"); // plan 1: C cycle index:length, T row index:offset
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("the deleted row's cycle changed there")
            << "UPDATE SCS_M_SAAPLAN SET SA_CYCLELENGTH = 150 WHERE SA_NO = 2 AND SA_APLAN = 1 AND SA_APLANINDEX = 2"
            << QStringList{"스플릿인덱스 2"} << QStringList{"C1:120", "T1:0"}
            << QStringList{"C1:120", "C2:150", "T1:0", "T2:5"};
        QTest::newRow("the deleted row's offset changed there")
            << "UPDATE SCS_M_INTTPLAN SET INT_OFFSET = 9 WHERE INT_LCNO = 16 AND INT_TPLAN = 1 AND INT_TPLANINDEX = 2"
            << QStringList{"스플릿인덱스 2"} << QStringList{"C1:120", "T1:0"}
            << QStringList{"C1:120", "C2:100", "T1:0", "T2:9"};
        QTest::newRow("another cycle changed there")
            << "UPDATE SCS_M_SAAPLAN SET SA_CYCLELENGTH = 130 WHERE SA_NO = 2 AND SA_APLAN = 1 AND SA_APLANINDEX = 1"
            << QStringList() << QStringList{"C1:130", "T1:0"} << QStringList();
    }

    void timePlanDeleteAsksAboutACycleAnotherConsoleChanged()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT('C', SA_APLANINDEX, ':', SA_CYCLELENGTH) FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND "
            "SA_APLAN = 1 UNION ALL SELECT CONCAT('T', INT_TPLANINDEX, ':', INT_OFFSET) FROM SCS_M_INTTPLAN WHERE "
            "INT_LCNO = 16 AND INT_TPLAN = 1 ORDER BY 1");
        for (const int answer : Answers(!changed.isEmpty())) {
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 1; INSERT INTO SCS_M_SAAPLAN (SA_NO, "
                "SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), "
                "(2, 1, 2, 100, 0, 1); DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1; INSERT INTO "
                "SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) VALUES "
                "(16, 1, 1, 30, 0), (16, 1, 2, 40, 5)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *split = self->SplitModelForTest();
            QTRY_VERIFY_WITH_TIMEOUT(
                split->RecordCount() == 16 && split->Value(1, QStringLiteral("INT_OFFSET")).toInt() == 5, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            self->findChild<TGridView *>(QStringLiteral("gtvSplit"))->FocusRecord(1);
            const TAsked a = Saving(answer, [&] {
                self->actSplitDel->trigger();
                self->actSplitSave->trigger();
            });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Saved, changed.isEmpty() || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) // the row stays deleted in the grid, unsaved
                QCOMPARE(split->State(1), RowState::Deleted);
            CloseAll();
        }
    }

    // A time plan row typed where none was stored when the plan was read is stored
    // only where none is stored still: a row another console stored there since (or
    // moved there from another index) is named in the one question; Yes stores this
    // console's row over it, No keeps the other console's and the typed row unsaved,
    // the rest of the save written and said so. Here: cycle 4 typed as 100 on index 8
    // (indexes 8 to 10 take it), offset 7 typed on index 9.
    void timePlanRowStoredAnewAsksAboutARowAnotherConsoleStored_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("added");
        // C4 cycle index:length, T split index:A1 split:offset of plan 1's indexes 1, 2, 4 and 9
        QTest::addColumn<QStringList>("afterYes");
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("a row stored at index 9 there")
            << "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) VALUES "
               "(16, 1, 9, 50, 9)"
            << QStringList{"교차로시간계획 1번, 순번 9"} << QStringList{"C4:100", "T1:30:0", "T2:40:5", "T9:0:7"}
            << QStringList{"C4:100", "T1:30:0", "T2:40:5", "T9:50:9"};
        QTest::newRow("the row of index 2 renumbered 9 there")
            << "UPDATE SCS_M_INTTPLAN SET INT_TPLANINDEX = 9 WHERE INT_LCNO = 16 AND INT_TPLAN = 1 AND "
               "INT_TPLANINDEX = 2"
            << QStringList{"교차로시간계획 1번, 순번 9"} << QStringList{"C4:100", "T1:30:0", "T9:0:7"}
            << QStringList{"C4:100", "T1:30:0", "T9:40:5"};
        QTest::newRow("cycle 4 stored there")
            << "INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) "
               "VALUES (2, 1, 4, 150, 0, 1)"
            << QStringList{"그룹주기계획 1번, 순번 4"} << QStringList{"C4:100", "T1:30:0", "T2:40:5", "T9:0:7"}
            << QStringList{"C4:150", "T1:30:0", "T2:40:5", "T9:0:7"};
        QTest::newRow("a row stored at index 4 there")
            << "INSERT INTO SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) VALUES "
               "(16, 1, 4, 50, 9)"
            << QStringList() << QStringList{"C4:100", "T1:30:0", "T2:40:5", "T4:50:9", "T9:0:7"} << QStringList();
    }

    void timePlanRowStoredAnewAsksAboutARowAnotherConsoleStored()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT('C', SA_APLANINDEX, ':', SA_CYCLELENGTH) FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND "
            "SA_APLAN = 1 AND SA_APLANINDEX = 4 UNION ALL SELECT CONCAT('T', INT_TPLANINDEX, ':', "
            "COALESCE(INT_ASPLIT1, '-'), ':', INT_OFFSET) FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1 "
            "AND INT_TPLANINDEX IN (1, 2, 4, 9) ORDER BY 1");
        for (const int answer : Answers(!added.isEmpty())) {
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 1; INSERT INTO SCS_M_SAAPLAN (SA_NO, "
                "SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), "
                "(2, 1, 2, 100, 0, 1); DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1; INSERT INTO "
                "SCS_M_INTTPLAN (INT_LCNO, INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_OFFSET) VALUES "
                "(16, 1, 1, 30, 0), (16, 1, 2, 40, 5)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *split = self->SplitModelForTest();
            QTRY_VERIFY_WITH_TIMEOUT(
                split->RecordCount() == 16 && split->Value(1, QStringLiteral("INT_OFFSET")).toInt() == 5, kLoadMs);
            QVERIFY(split->KeyValue(7).IsEmpty() && split->KeyValue(8).IsEmpty()); // (nothing stored when read)
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(split->setData(split->index(7, split->ColumnIndex(QStringLiteral("SA_CYCLELENGTH"))), 100,
                                   Qt::EditRole));
            QVERIFY(split->setData(split->index(8, split->ColumnIndex(QStringLiteral("INT_OFFSET"))), 7, Qt::EditRole));
            const TAsked a = Saving(answer, [&] { self->actSplitSave->trigger(); });
            QCOMPARE(a.Questions, added.isEmpty() ? 0 : 1);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Changed, QStringList());
            QCOMPARE(a.Saved, added.isEmpty() || answer == mrYes);
            QCOMPARE(a.RestSaved, answer == mrNo); // (indexes 8 to 10 are more than the row left out)
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
    }

    // A phase row of a main intersection deleted in the TOD editor takes the same
    // phase and ring of its virtual intersection with it, but only as the editor read
    // it: a row of the virtual intersection another console changed or deleted since
    // is named with it in the one question; Yes deletes both, No keeps both stored.
    void phaseDeleteAsksAboutAVirtualRowAnotherConsoleTouched_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterNo"); // lc:movement of phase 4 ring 1, plan class 1 (Yes: none)
        QTest::newRow("virtual 41's row changed there")
            << "UPDATE SCS_M_INTPHASE SET INT_FLOWNUMBER = 9 WHERE INT_LCNO = 41 AND INT_PLANCLSS = 1 AND "
               "INT_PHASENO = 4 AND INT_RING = 1"
            << QStringList{"가상교차로의 현시 4 링 1, 교차로 41"} << QStringList() << QStringList{"16:3", "41:9"};
        QTest::newRow("virtual 41's row deleted there")
            << "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 41 AND INT_PLANCLSS = 1 AND INT_PHASENO = 4 AND "
               "INT_RING = 1"
            << QStringList() << QStringList{"가상교차로의 현시 4 링 1, 교차로 41"} << QStringList{"16:3"};
        QTest::newRow("virtual 41's row of phase 5 changed there")
            << "UPDATE SCS_M_INTPHASE SET INT_FLOWNUMBER = 9 WHERE INT_LCNO = 41 AND INT_PLANCLSS = 1 AND "
               "INT_PHASENO = 5 AND INT_RING = 1"
            << QStringList() << QStringList() << QStringList();
    }

    void phaseDeleteAsksAboutAVirtualRowAnotherConsoleTouched()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(INT_LCNO, ':', INT_FLOWNUMBER) FROM SCS_M_INTPHASE WHERE INT_LCNO IN (16, 41) AND "
            "INT_PLANCLSS = 1 AND INT_PHASENO = 4 AND INT_RING = 1 ORDER BY INT_LCNO");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty();
        for (const int answer : Answers(asked)) {
            RestorePhasesOf16();
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = 41 AND INT_PLANCLSS = 1 AND INT_PHASENO IN (4, 5) AND "
                "INT_RING = 1; INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_PLANCLSS, INT_PHASENO, INT_RING, "
                "INT_FLOWNUMBER) VALUES (41, 1, 4, 1, 3), (41, 1, 5, 1, 3)")));
            QPointer<TFormTcdvTod> self = TodEditor();
            QVERIFY(self);
            TGridModel *phases = self->PhaseModelForTest();
            QTRY_VERIFY_WITH_TIMEOUT(phases->RecordCount() == 16 && !phases->KeyValue(6).IsEmpty(), kLoadMs);
            QCOMPARE(Column(check), (QStringList{"16:3", "41:3"}));
            QVERIFY(OnOtherConsole(otherConsole));
            self->gtvPhase->FocusRecord(6); // phase 4, ring 1
            const TAsked a = Saving(answer, [&] {
                self->actPhaseDel->trigger();
                self->actPhaseSave->trigger();
            });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            QVERIFY(!a.RestSaved);
            QCOMPARE(Column(check), answer == mrYes ? QStringList() : afterNo);
            CloseAll();
        }
        RestorePhasesOf16();
    }

    // The outline reset clears a group's stored outline only as the page read it: an
    // outline another console drew since, or the group it deleted or renumbered, is
    // named first; Yes clears it (a group renumbered there under its number now, one
    // deleted there not at all, and the page says so), No leaves the other console's.
    void outlineResetAsksAboutAnOutlineAnotherConsoleDrew_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("renumbered");
        QTest::addColumn<QStringList>("afterYes"); // group:outline of groups 3 and 9
        QTest::addColumn<QStringList>("afterNo");
        QTest::addColumn<QString>("saidOnYes");
        const QString reset = QStringLiteral("초기화되었습니다.");
        QTest::newRow("group 3's outline drawn there")
            << "UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'theirs' WHERE SA_NO = 3" << QStringList{"그룹번호 3"}
            << QStringList() << QStringList() << QStringList{"3:-"} << QStringList{"3:theirs"} << reset;
        QTest::newRow("group 2's outline drawn there")
            << "UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'theirs' WHERE SA_NO = 2" << QStringList() << QStringList()
            << QStringList() << QStringList{"3:-"} << QStringList() << reset;
        QTest::newRow("group 3 renumbered 9 there")
            << "UPDATE SCS_M_SAOPERATE SET SA_NO = 9 WHERE SA_NO = 3" << QStringList() << QStringList()
            << QStringList{"그룹번호 3 → 9"} << QStringList{"9:-"} << QStringList{"9:ours"} << reset;
        QTest::newRow("group 3 deleted there")
            << "DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = 3" << QStringList() << QStringList{"그룹번호 3"}
            << QStringList() << QStringList() << QStringList()
            << QStringLiteral("그룹 3은(는) 다른 콘솔에서 삭제되어 초기화하지 않았습니다.");
    }

    void outlineResetAsksAboutAnOutlineAnotherConsoleDrew()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, renumbered);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        QFETCH(QString, saidOnYes);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(SA_NO, ':', COALESCE(SA_LATLNGS, '-')) FROM SCS_M_SAOPERATE WHERE SA_NO IN (3, 9) ORDER BY "
            "SA_NO");
        const bool asked = !changed.isEmpty() || !deleted.isEmpty() || !renumbered.isEmpty();
        for (const int answer : Answers(asked)) {
            QVERIFY(Exec(QStringLiteral(
                "UPDATE SCS_M_SAOPERATE SET SA_NO = 3 WHERE SA_NO = 9; INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, "
                "SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES (3, '도곡로 축', 0, 1); UPDATE SCS_M_SAOPERATE SET "
                "SA_LATLNGS = 'ours' WHERE SA_NO = 3; UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = INT_LCNO - 22 "
                "WHERE INT_LCNO IN (23, 24, 25)")));
            const TGroupWindow opened = GroupWindow(25);
            QVERIFY(opened.Self);
            QPointer<QWidget> self = opened.Self;
            QVERIFY(OnOtherConsole(otherConsole));
            const TAsked a
                = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actLCReset"))->trigger(); });
            QCOMPARE(a.Questions, asked ? 1 : 0);
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Renumbered, renumbered);
            QCOMPARE(a.Texts.contains(saidOnYes), answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            CloseAll();
        }
        QVERIFY(Exec(QStringLiteral(
            "UPDATE SCS_M_SAOPERATE SET SA_NO = 3 WHERE SA_NO = 9; INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, "
            "SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES (3, '도곡로 축', 0, 1); UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = "
            "NULL "
            "WHERE SA_NO IN (2, 3)")));
    }

    // The algorithm editor's panel: a table's row is written only where its values
    // differ from those read, checked against the row as read; a row another console
    // changed or deleted is named, and a value changed and changed back writes nothing.
    void algorithmPanelWritesOnlyTheRowsChanged_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("edits"); // column:value, typed in the panel's number boxes in order
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // cycle factor:first degree:first weight
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("a weight changed there, the cycle factor here")
            << "UPDATE SCS_M_INTQUEUE SET INT_WGH1 = 9 WHERE INT_LCNO = 16" << QStringList{"INT_ALPHA:70"}
            << QStringList() << QStringList() << QStringList{"70:50:9"} << QStringList();
        QTest::newRow("the cycle factor changed there, a degree here")
            << "UPDATE SCS_M_INTALGORITHM SET INT_ALPHA = 65 WHERE INT_LCNO = 16" << QStringList{"INT_CONDEGREE1:40"}
            << QStringList{"교차로 16"} << QStringList() << QStringList{"60:40:5"} << QStringList{"65:50:5"};
        QTest::newRow("the cycle factor changed there, changed and changed back here")
            << "UPDATE SCS_M_INTALGORITHM SET INT_ALPHA = 65 WHERE INT_LCNO = 16"
            << QStringList{"INT_ALPHA:70", "INT_ALPHA:60"} << QStringList() << QStringList() << QStringList{"65:50:5"}
            << QStringList();
        QTest::newRow("the algorithm row deleted there, a degree here")
            << "DELETE FROM SCS_M_INTALGORITHM WHERE INT_LCNO = 16" << QStringList{"INT_CONDEGREE1:40"} << QStringList()
            << QStringList{"교차로 16"} << QStringList{"60:40:5"} << QStringList{"-:-:5"};
    }

    void algorithmPanelWritesOnlyTheRowsChanged()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(COALESCE((SELECT INT_ALPHA FROM SCS_M_INTALGORITHM WHERE INT_LCNO = 16), '-'), ':', "
            "COALESCE((SELECT INT_CONDEGREE1 FROM SCS_M_INTALGORITHM WHERE INT_LCNO = 16), '-'), ':', "
            "COALESCE((SELECT INT_WGH1 FROM SCS_M_INTQUEUE WHERE INT_LCNO = 16), '-'))");
        for (const int answer : Answers(!changed.isEmpty() || !deleted.isEmpty())) {
            QVERIFY(Exec(QStringLiteral(
                "DELETE FROM SCS_M_INTALGORITHM WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTALGORITHM (INT_LCNO, "
                "INT_MDSSELECT, INT_ALPHA, INT_CONDEGREE1) VALUES (16, 1, 60, 50); DELETE FROM SCS_M_INTQUEUE WHERE "
                "INT_LCNO = 16; INSERT INTO SCS_M_INTQUEUE (INT_LCNO, INT_WGH1, INT_SPLITCORRMTD) VALUES (16, 5, 1)")));
            QPointer<QWidget> self = CreateWindow(QStringLiteral("TfrmTCDV_E_Algorithm"), 16);
            QCoreApplication::processEvents();
            QVERIFY(self);
            const auto box = [&self](const QString &column) {
                return self->findChild<QSpinBox *>(QStringLiteral("edt") + column);
            };
            QTRY_VERIFY_WITH_TIMEOUT(
                box("INT_ALPHA") && box("INT_ALPHA")->isEnabled() && box("INT_ALPHA")->value() == 60, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            for (const QString &edit : edits) {
                QSpinBox *b = box(edit.section(':', 0, 0));
                QVERIFY2(b, qPrintable(edit));
                b->setValue(edit.section(':', 1).toInt());
            }
            const TAsked a = Saving(answer, [&] { self->findChild<QAction *>(QStringLiteral("actSave"))->trigger(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, (changed.isEmpty() && deleted.isEmpty()) || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) // the value stays in the panel as this console typed it, unsaved
                QCOMPARE(box(edits.last().section(':', 0, 0))->value(), edits.last().section(':', 1).toInt());
            CloseAll();
        }
    }

    // The conflict map: of the cells the operator changed, each is checked against its
    // stored row as read and written alone; a cell another console changed elsewhere
    // in the matrix is kept, and one it deleted that this console edited is named by
    // its base output.
    void conflictMapWritesOnlyTheCellsChanged_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("edits"); // base:compared:value, typed here
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("afterYes"); // base-compared:value of the places below
        QTest::addColumn<QStringList>("afterNo");
        const QString cellOf = QStringLiteral("UPDATE SCS_M_INTCONFLICT SET INT_CONFLICTYN = %1 WHERE INT_LCNO = 16 "
                                              "AND INT_YNO = %2 AND INT_XNO = %3");
        QTest::newRow("1-2 cleared there, 0-5 set here")
            << cellOf.arg(0).arg(1).arg(2) << QStringList{"0:5:1"} << QStringList()
            << QStringList{"0-5:1", "0-6:0", "1-2:0", "1-5:0"} << QStringList();
        QTest::newRow("0-5 set there, 0-6 set here")
            << cellOf.arg(1).arg(0).arg(5) << QStringList{"0:6:1"} << QStringList()
            << QStringList{"0-5:1", "0-6:1", "1-2:1", "1-5:0"} << QStringList();
        QTest::newRow("1-5 set there, 1-2 cleared here")
            << cellOf.arg(1).arg(1).arg(5) << QStringList{"1:2:0"} << QStringList()
            << QStringList{"0-5:0", "0-6:0", "1-2:0", "1-5:1"} << QStringList();
        QTest::newRow("1-2 deleted there, 1-2 cleared and 0-5 set here")
            << QStringLiteral("DELETE FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 16 AND INT_YNO = 1 AND INT_XNO = 2")
            << QStringList{"1:2:0", "0:5:1"} << QStringList{"기준출력 LSU #1 A"}
            << QStringList{"0-5:1", "0-6:0", "1-2:0", "1-5:0"} << QStringList{"0-5:1", "0-6:0", "1-5:0"};
    }

    void conflictMapWritesOnlyTheCellsChanged()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(INT_YNO, '-', INT_XNO, ':', INT_CONFLICTYN) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 16 AND "
            "(INT_YNO, INT_XNO) IN ((0, 5), (0, 6), (1, 2), (1, 5)) ORDER BY INT_YNO, INT_XNO");
        for (const int answer : Answers(!deleted.isEmpty())) {
            // intersection 16 has a four-lamp 2010 controller: base outputs 0 "LSU #1 PG", 1 "LSU #1 A"
            QVERIFY(Exec(QStringLiteral(
                "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2, INT_LAMPTYPE = 1 WHERE INT_LCNO = 16; DELETE FROM "
                "SCS_M_INTCONFLICT WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, INT_XNO, "
                "INT_CONFLICTYN) VALUES (16, 0, 5, 0), (16, 0, 6, 0), (16, 1, 2, 1), (16, 1, 5, 0)")));
            QPointer<TfrmBaseGrid> self
                = qobject_cast<TfrmBaseGrid *>(CreateWindow(QStringLiteral("TfrmTCDV_E_ConflictMap"), 16));
            QCoreApplication::processEvents();
            QVERIFY(self);
            TGridModel *grid = self->GridModel();
            const int first = TfrmTCDV_E_ConflictMap::FirstOutputCol;
            QTRY_VERIFY_WITH_TIMEOUT(grid->RecordCount() == 32 && grid->Value(1, first + 2).toInt() == 1, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            for (const QString &edit : edits)
                QVERIFY(
                    grid->setData(grid->index(edit.section(':', 0, 0).toInt(), first + edit.section(':', 1, 1).toInt()),
                                  edit.section(':', 2).toInt(), Qt::EditRole));
            const TAsked a = Saving(answer, [&] { self->actSaveExecute(); });
            QCOMPARE(a.Changed, QStringList());
            QCOMPARE(a.Deleted, deleted);
            QCOMPARE(a.Saved, deleted.isEmpty() || answer == mrYes);
            QCOMPARE(Column(check), answer == mrYes ? afterYes : afterNo);
            if (answer == mrNo) { // the cell stays as this console typed it, unsaved
                QCOMPARE(grid->Value(1, first + 2).toInt(), 0);
                QVERIFY(RowState::IsChanged(grid->State(1)));
            }
            CloseAll();
        }
    }

    // The conflict map's save also makes the stored matrix whole: the rows of no pair
    // are deleted and each place that held no row gets one with 0. Those rows are
    // compared with what the window read: one another console changed or stored
    // since is named by its outputs in the one question, Yes writes this console's,
    // No writes none of it and keeps the changed row unsaved.
    void conflictMapAsksAboutTheRowsItMakesWhole_data()
    {
        QTest::addColumn<QString>("otherConsole");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("afterYes"); // base-compared:value of the places below
        QTest::addColumn<QStringList>("afterNo");
        QTest::newRow("the row of no pair 2-1 changed there")
            << "UPDATE SCS_M_INTCONFLICT SET INT_CONFLICTYN = 0 WHERE INT_LCNO = 16 AND INT_YNO = 2 AND INT_XNO = 1"
            << QStringList{"상충맵 출력쌍 2,1"} << QStringList() << QStringList{"0-4:0", "0-5:1"}
            << QStringList{"0-5:0", "2-1:0"};
        QTest::newRow("a row of no pair 0-7 stored there")
            << "INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, INT_XNO, INT_CONFLICTYN) VALUES (16, 0, 7, 1)"
            << QStringList() << QStringList{"상충맵 출력쌍 0,7"} << QStringList{"0-4:0", "0-5:1"}
            << QStringList{"0-5:0", "0-7:1", "2-1:1"};
        QTest::newRow("pair 0-4, held no row when read, stored there")
            << "INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, INT_XNO, INT_CONFLICTYN) VALUES (16, 0, 4, 1)"
            << QStringList() << QStringList{"상충맵 출력쌍 0,4"} << QStringList{"0-4:0", "0-5:1"}
            << QStringList{"0-4:1", "0-5:0", "2-1:1"};
        QTest::newRow("pair 0-6, shown, changed there") // the window leaves it: no question
            << "UPDATE SCS_M_INTCONFLICT SET INT_CONFLICTYN = 1 WHERE INT_LCNO = 16 AND INT_YNO = 0 AND INT_XNO = 6"
            << QStringList() << QStringList() << QStringList{"0-4:0", "0-5:1"} << QStringList();
    }

    void conflictMapAsksAboutTheRowsItMakesWhole()
    {
        QFETCH(QString, otherConsole);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, added);
        QFETCH(QStringList, afterYes);
        QFETCH(QStringList, afterNo);
        const auto closeAll = qScopeGuard(CloseAll);
        const QString check = QStringLiteral(
            "SELECT CONCAT(INT_YNO, '-', INT_XNO, ':', INT_CONFLICTYN) FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 16 AND "
            "(INT_YNO, INT_XNO) IN ((0, 4), (0, 5), (0, 7), (2, 1)) ORDER BY INT_YNO, INT_XNO");
        const bool asked = !changed.isEmpty() || !added.isEmpty();
        for (const int answer : Answers(asked)) {
            // a four-lamp 2010 controller: (2, 1) below the diagonal and (0, 7) of a "-"
            // output are no pairs; (0, 4) holds no row
            QVERIFY(Exec(QStringLiteral(
                "UPDATE SCS_M_INTLC SET INT_LCTYPE = 2, INT_LAMPTYPE = 1 WHERE INT_LCNO = 16; DELETE FROM "
                "SCS_M_INTCONFLICT WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, INT_XNO, "
                "INT_CONFLICTYN) VALUES (16, 0, 5, 0), (16, 0, 6, 0), (16, 2, 1, 1)")));
            QPointer<TfrmBaseGrid> self
                = qobject_cast<TfrmBaseGrid *>(CreateWindow(QStringLiteral("TfrmTCDV_E_ConflictMap"), 16));
            QCoreApplication::processEvents();
            QVERIFY(self);
            TGridModel *grid = self->GridModel();
            const int first = TfrmTCDV_E_ConflictMap::FirstOutputCol;
            QTRY_VERIFY_WITH_TIMEOUT(grid->RecordCount() == 32, kLoadMs);
            QVERIFY(OnOtherConsole(otherConsole));
            QVERIFY(grid->setData(grid->index(0, first + 5), 1, Qt::EditRole));
            const TAsked a = Saving(answer, [&] { self->actSaveExecute(); });
            QCOMPARE(a.Changed, changed);
            QCOMPARE(a.Added, added);
            QCOMPARE(a.Saved, !asked || answer == mrYes);
            if (!asked || answer == mrYes)
                QCOMPARE(Column(check), afterYes);
            else {
                QCOMPARE(Column(check), afterNo);
                QCOMPARE(grid->Value(0, first + 5).toInt(), 1); // typed here, unsaved
                QVERIFY(RowState::IsChanged(grid->State(0)));
            }
            CloseAll();
        }
    }
};

QTEST_MAIN(TestWriterConsoles)
#include "tst_writer_consoles.moc"

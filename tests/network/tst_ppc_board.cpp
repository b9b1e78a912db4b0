// The per-intersection priority lists (SCS_M_INTPPC) through both of their windows,
// the priority-signal information (two pages) and the option board register, on
// the demo city: one table of save sequences, "All", the agencies page, the
// export name, and the control window's priority list reading what they wrote.
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "EditorFixture.h"
#include "RegisterSteps.h"
#include "control/ControlDbUnit.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "network/PriorityWindows.h"
#include "network/untOptionBoardInfo.h"
#include "network/untPPCBoard.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_ppc_board";
const int kLc = 16; // a 2010 controller of the demo city
const char *const kSaved = "저장되었습니다.";
const char *const kDuplicate = "중복된 데이터가 존재합니다.";
const char *const kRequired = "필수 입력 항목을 확인바랍니다.";
const char *const kFailed = "저장중 문제가 발생했습니다.";
const QStringList kRows{"16|1|119001|구급차 1호", "16|2|146|146번 간선"};

QStringList Stored()
{
    // Joins each row's four columns with '|', so (16, 1, 119001, '구급차 1호') reads "16|1|119001|구급차
    // 1호". IFNULL turns a missing description into the text NULL, which keeps it apart from an
    // empty description ("16|1|7|"). Sorting by agency, then number, makes the list independent of
    // the order rows were saved.
    return Column(QStringLiteral("SELECT CONCAT_WS('|', INT_LCNO, PPC_MANAGER, PPC_NUMBER, IFNULL(PPCN_COMMENTS, 'NULL')) "
                                 "FROM SCS_M_INTPPC WHERE INT_LCNO = %1 ORDER BY PPC_MANAGER, PPC_NUMBER").arg(kLc));
}


// Both windows come back as TfrmBaseGrid, so one data-driven test runs the same steps on either.
// The data rows call true "information" and false "option board".
std::unique_ptr<TfrmBaseGrid> Window(bool board)
{
    if (board)
        return std::make_unique<TfrmPPCBoard>();
    return std::make_unique<TfrmOptionBoardInfo>();
}

} // namespace

class TestPpcBoard : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    // Runs before every test function. It rebuilds this controller's entries and the whole agency
    // table, so each saves row starts from kRows and from agencies 1 and 2.
    void init()
    {
        // The expected message texts are the Korean constants, so the language must be Korean
        // before any window opens.
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QString err;
        QVERIFY2(FDb.Run(QStringLiteral("DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = %1;"
                                        "INSERT INTO SCS_M_INTPPC VALUES (%1, 1, 119001, '구급차 1호'), (%1, 2, 146, '146번 간선');"
                                        "DELETE FROM SCS_M_INTPPCMANAGER;"
                                        "INSERT INTO SCS_M_INTPPCMANAGER VALUES (1, 0, '강남소방서 구급대'), (2, 1, '서울시 간선버스');")
                             .arg(kLc),
                         &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDb.Close(); }

    // Each row gives the window, the steps handed one by one to RegisterSteps::Step, the text of
    // the last message box, and what Stored() must return after the save.
    void saves_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("information: a renamed number updates the row found by the key as loaded")
            << true << QStringList{"E 1 PPC_NUMBER 147"} << kSaved << QStringList{kRows[0], "16|2|147|146번 간선"};
        // Row 0 moves from agency 1 to agency 2. Stored() sorts by agency, then number, so 146
        // comes before 119001.
        QTest::newRow("option board: a changed agency updates the row found by the key as loaded")
            << false << QStringList{"E 0 PPC_MANAGER 2"} << kSaved << QStringList{"16|2|146|146번 간선", "16|2|119001|구급차 1호"};
        QTest::newRow("option board: deleting a key and adding it again is refused")
            << false << QStringList{"D 1", "A", "E 2 PPC_MANAGER 2", "E 2 PPC_NUMBER 146", "E 2 PPC_COMMENTS 다시"}
            << kDuplicate << kRows;
        // The first step's valid edit of row 0 is not stored either, because the expected list is
        // still kRows.
        QTest::newRow("information: two new rows with one key pass the window, the database refuses them")
            << true << QStringList{"E 0 PPCN_COMMENTS 바뀜", "A", "E 2 PPC_MANAGER 1", "E 2 PPC_NUMBER 500", "A",
                                   "E 3 PPC_MANAGER 1", "E 3 PPC_NUMBER 500"}
            << kFailed << kRows;
        QTest::newRow("option board: the description is required")
            << false << QStringList{"A", "E 2 PPC_MANAGER 1", "E 2 PPC_NUMBER 7"} << kRequired << kRows;
        // The new row's description is stored as empty text, not NULL. It sorts first because
        // agency 1, number 7 comes before 119001.
        QTest::newRow("information: the description is not required")
            << true << QStringList{"A", "E 2 PPC_MANAGER 1", "E 2 PPC_NUMBER 7"} << kSaved
            << QStringList{"16|1|7|", kRows[0], kRows[1]};
        // 3000000000 does not fit a signed 32-bit int, whose largest value is 2147483647. It still
        // sorts between agency 1's 119001 and agency 2's rows.
        QTest::newRow("information: a number above 2147483647")
            << true << QStringList{"A", "E 2 PPC_MANAGER 1", "E 2 PPC_NUMBER 3000000000", "E 2 PPCN_COMMENTS 큰번호"}
            << kSaved << QStringList{kRows[0], "16|1|3000000000|큰번호", kRows[1]};
        // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value.
        QTest::newRow("option board: the largest number")
            << false << QStringList{"A", "E 2 PPC_MANAGER 2", "E 2 PPC_NUMBER 4294967295", "E 2 PPC_COMMENTS 끝"}
            << kSaved << QStringList{kRows[0], kRows[1], "16|2|4294967295|끝"};
    }
    void saves()
    {
        QFETCH(bool, board);
        QFETCH(QStringList, steps);
        QFETCH(QString, box);
        QFETCH(QStringList, stored);
        ScriptedMsgDlg boxes;
        // The save first asks a question; answering yes lets it go ahead.
        boxes.setDefaultAnswerForTest(mrYes);
        auto w = Window(board);
        w->show();
        w->SetTCDV_ID(kLc);
        // SetTCDV_ID loads the two rows that init wrote for kLc.
        QCOMPARE(w->GridModel()->RecordCount(), 2);
        for (const QString &s : steps)
            QVERIFY2(RegisterSteps::Step(*w, s), qPrintable(s));
        TGridModel *m = w->GridModel();
        // The row states are taken before the save, so a refused or failed save can be checked for
        // leaving them unchanged.
        QStringList states;
        for (int r = 0; r < m->RecordCount(); ++r)
            states << m->State(r);
        w->actSave->trigger();
        // The question, then the outcome.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().first().kind, mkQuestion);
        // Only the last box is checked, because the first is the question.
        QCOMPARE(boxes.last().text, box);
        QCOMPARE(Stored(), stored);
        if (box != kSaved) {
            // Refused or rolled back: every edit and row state stays.
            QStringList after;
            for (int r = 0; r < m->RecordCount(); ++r)
                after << m->State(r);
            QCOMPARE(after, states);
        }
    }

    // The control window's priority list reads the 64-bit number as written.
    void bigNumberReachesTheControlList()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmOptionBoardInfo w;
        w.show();
        w.SetTCDV_ID(kLc);
        for (const QString &s : {"A", "E 2 PPC_MANAGER 2", "E 2 PPC_NUMBER 3000000000", "E 2 PPC_COMMENTS 큰번호"})
            QVERIFY(RegisterSteps::Step(w, s));
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString(kSaved));
        QList<qint64> numbers;
        // The expected order is 119001 (agency 1), then 146 and 3000000000 (agency 2). The number
        // must come through as qint64 without being cut.
        for (const TPpcEntry &e : LoadPpcEntries({kLc}))
            numbers << e.PpcNumber;
        QCOMPARE(numbers, QList<qint64>({119001, 146, 3000000000LL}));
        // The grid's key joins the lc number, agency and number with commas.
        QCOMPARE(w.GridModel()->KeyValue(2).Text(), QString("16,2,3000000000"));
    }

    // "All" lists every intersection's rows and adds nothing.
    void all_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("information") << true << "모든 신호교차로 체크를 해지하십시오";
        QTest::newRow("option board") << false << "모든 신호교차로 체크를 해지하십시오";
    }
    void all()
    {
        QFETCH(bool, board);
        QFETCH(QString, refusal);
        ScriptedMsgDlg boxes;
        auto w = Window(board);
        w->show();
        w->SetTCDV_ID(kLc);
        // The check widens the grid from kLc to every intersection.
        w->findChild<QCheckBox *>("cbxAllTCDV")->setChecked(true);
        const int all = Column("SELECT COUNT(*) FROM SCS_M_INTPPC").first().toInt();
        // More than two rows proves that other intersections have entries, so the count shows the
        // widening.
        QVERIFY(all > 2);
        QCOMPARE(w->GridModel()->RecordCount(), all);
        // With "All" checked, Add shows one box and adds no row.
        w->actAdd->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, refusal);
        QCOMPARE(boxes.last().caption, QString("추가 확인"));
        QCOMPARE(w->GridModel()->RecordCount(), all);
    }

    // Deleting an agency keeps the intersections' entries; the control list drops them.
    // A new agency whose kind was never chosen is an emergency agency.
    void agencies()
    {
        ScriptedMsgDlg boxes;
        boxes.setDefaultAnswerForTest(mrYes);
        TfrmPPCBoard w;
        w.show();
        TGridModel *m = w.ManagerModel();
        QCOMPARE(m->RecordCount(), 2); // searched at once
        // Agency 2 was stored with kind 1, and the grid shows that kind as "버스".
        QCOMPARE(w.gtvPPCManager->DisplayText(1, m->ColumnIndex("PPC_TYPE")), QString("버스"));
        // Agency 2 is deleted and a new row takes index 2. Only its number (9) is set; its kind is
        // never chosen.
        w.gtvPPCManager->FocusRecord(1);
        w.actDelManager->trigger();
        w.actAddManager->trigger();
        m->EditValue(2, m->ColumnIndex("PPC_MANAGER"), 9);
        w.actSaveManager->trigger();
        QCOMPARE(boxes.last().text, QString(kSaved));
        // The new agency 9 is stored with kind 0, the same kind as agency 1.
        QCOMPARE(Column("SELECT CONCAT_WS('|', PPC_MANAGER, PPC_TYPE) FROM SCS_M_INTPPCMANAGER ORDER BY PPC_MANAGER"),
                 QStringList({"1|0", "9|0"}));
        // SCS_M_INTPPC is untouched: the entry under deleted agency 2 stays.
        QCOMPARE(Stored(), kRows);
        QList<int> agencies;
        for (const TPpcEntry &e : LoadPpcEntries({kLc}))
            agencies << e.PpcManager;
        // LoadPpcEntries leaves out the entry whose agency no longer exists.
        QCOMPARE(agencies, QList<int>({1}));
    }

    // The opener's intersection shows page 1; its workbook is named after the page.
    void openerAndExportName()
    {
        // The hooks must be registered before TMainOpeners::Hooks can find them by class name.
        RegisterPriorityWindows();
        const TWindowClassHooks *hooks = TMainOpeners::Hooks("TfrmPPCBoard");
        QVERIFY(hooks && hooks->Create && hooks->Apply);
        std::unique_ptr<QWidget> created(hooks->Create(TOpenContext{}));
        auto *w = qobject_cast<TfrmPPCBoard *>(created.get());
        QVERIFY(w);
        // The title is set before Apply. The export names below are the title with the tab's name
        // in parentheses.
        w->setWindowTitle("우선신호정보");
        TOpenArgs args;
        args.TCDV_ID = kLc;
        // Opening with an intersection selects page index 1 and loads that intersection's two
        // rows.
        TMainOpeners::Apply(*hooks, w, args);
        w->show();
        QCOMPARE(w->pgcPPCBoard->currentIndex(), 1);
        QCOMPARE(w->GridModel()->RecordCount(), 2);
        QCOMPARE(w->gtvPPC->property("ExportFileName").toString(), QString("우선신호정보(노선차량번호관리)"));
        QCOMPARE(w->gtvPPCManager->property("ExportFileName").toString(), QString("우선신호정보(관리기관코드관리)"));
        // The same registration also makes the option board window creatable.
        const TWindowClassHooks *option = TMainOpeners::Hooks("TfrmOptionBoardInfo");
        QVERIFY(option && option->Create);
        std::unique_ptr<QWidget> o(option->Create(TOpenContext{}));
        QVERIFY(qobject_cast<TfrmOptionBoardInfo *>(o.get()));
    }
};

QTEST_MAIN(TestPpcBoard)
#include "tst_ppc_board.moc"

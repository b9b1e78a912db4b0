// The DB-save buttons of the controller database window over the fixture
// database, offscreen: the question, the refusal of what was not uploaded since
// the controller was chosen, the save after an upload, the day-plan pattern
// dialog of a click and the rows of an all-save.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "GridCellText.h"
#include "LinkedDataModule.h"
#include "TransferTestSupport.h"
#include "WhenReady.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/progress/AllExecutorPanelUnit.h"
#include "transfer/DayPlanSaveDlgForm.h"
#include "transfer/TransferActions.h"
#include "transfer/untTCDV_C_DBUpDn.h"

using namespace TransferFixture;

// Each slot opens its own window on a fixture controller, marks by hand what counts as uploaded,
// and clicks a save. FMsg records every message request and answers questions from its queue, and
// DM is pointed at a linked data module for the same fixture.
class TstTransferSaveActions : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;
    // FMsg is created in initTestCase, cleared before every slot and deleted in cleanupTestCase.
    ScriptedMsgDlg *FMsg = nullptr;

    std::unique_ptr<TfrmTCDV_C_DBUpDn> Open(int lc)
    {
        // WA_DeleteOnClose is turned off so the unique_ptr alone owns the window; the window is
        // shown before the controller is chosen.
        auto w = std::make_unique<TfrmTCDV_C_DBUpDn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->SetTCDV_ID(lc);
        return w;
    }

    QString One(const QString &sql)
    {
        QSqlQuery q(FDb);
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<none>");
        QStringList v;
        for (int i = 0; i < q.record().count(); ++i)
            v << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
        return v.join(' ');
    }

private slots:
    void initTestCase()
    {
        // The language is loaded first because the captions and message texts compared below are
        // the loaded-language strings.
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(Create(QStringLiteral("transfer_save_actions")));
        FDb = TestDb::open(QStringLiteral("transfer_save_actions"));
        QVERIFY(FDb.isOpen());
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), QStringLiteral("transfer_save_actions"));
        QVERIFY(DM);
        FMsg = new ScriptedMsgDlg;
    }
    void cleanupTestCase() { delete FMsg; }
    void init() { FMsg->clear(); }

    void signalMapSavedOnlyAfterItsUpload()
    {
        auto w = Open(Lc2004);
        w->PageControl()->setCurrentIndex(ttSignalMap);
        // With index 1 chosen, the save targets plan class 2, the class every later check looks
        // at.
        w->GennType()->setCurrentIndex(1);
        const QString stored = One("SELECT INT_VEH1, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 901 AND "
                                   "INT_PLANCLSS = 2 AND INT_RING = 2 AND INT_STEPNO = 32");
        QCOMPARE(stored, QStringLiteral("48 1"));

        // not uploaded: refused after the question, the rows stay
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnSignalMapSave"))->click();
        // A refused save shows two messages: the question, which names the intersection and the
        // map, and then the warning.
        QCOMPARE(FMsg->count(), 2);
        QCOMPARE(FMsg->requests()[0].kind, mkQuestion);
        QVERIFY(FMsg->requests()[0].text.contains(QStringLiteral("(교차로: 901, 시차제맵)")));
        QCOMPARE(FMsg->requests()[1].kind, mkWarning);
        QCOMPARE(One("SELECT INT_VEH1, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 901 AND INT_PLANCLSS = 2 AND "
                     "INT_RING = 2 AND INT_STEPNO = 32"),
                 stored);

        // plan class 1 uploaded does not let plan class 2 through
        w->UploadedKinds().SignalMapClasses.insert(1);
        FMsg->clear();
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnSignalMapSave"))->click();
        // Marking class 1 as uploaded does not let class 2 through; the click is refused again.
        QCOMPARE(FMsg->last().kind, mkWarning);

        // answered No: nothing
        w->UploadedKinds().SignalMapClasses.insert(2);
        FMsg->clear();
        FMsg->enqueue(mrNo);
        w->Button(QStringLiteral("btnSignalMapSave"))->click();
        // After the answer No only the question was shown, and class 2 still has its 2 fixture
        // rows.
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(One("SELECT COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 901 AND INT_PLANCLSS = 2"),
                 QStringLiteral("2"));

        // uploaded: the 64 rows of the buffer (ring B step 32 of map 2 holds 7s)
        QByteArray &map = w->Executor().Buffers.LSignalMap_2004;
        // The offset 1216 skips map 1 (2 rings × 32 steps × 19 bytes), 608 skips ring A and 31 ×
        // 19 reaches step 32, so the 19 bytes of ring B step 32 become 7s.
        map.replace(1216 + 608 + 31 * 19, 19, QByteArray(19, 7));
        FMsg->clear();
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnSignalMapSave"))->click();
        QCOMPARE(FMsg->last().kind, mkInformation);
        // The save replaces the 2 stored rows with the buffer's 64 rows, one for each of 2 rings ×
        // 32 steps.
        QCOMPARE(One("SELECT COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 901 AND INT_PLANCLSS = 2"),
                 QStringLiteral("64"));
        QCOMPARE(One("SELECT INT_VEH1, INT_PED8, INT_EOP FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 901 AND "
                     "INT_PLANCLSS = 2 AND INT_RING = 2 AND INT_STEPNO = 32"),
                 QStringLiteral("7 7 7"));
        // map 1 kept its rows
        QCOMPARE(One("SELECT INT_VEH1 FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 901 AND INT_PLANCLSS = 1 AND "
                     "INT_RING = 1 AND INT_STEPNO = 1"),
                 QStringLiteral("1"));

        // a new choice of controller forgets the uploads
        w->SetTCDV_ID(Lc2004);
        // Choosing the same controller again still clears the record of uploads.
        QVERIFY(!w->UploadedKinds().HasSignalMap(2));
    }

    void dayPlanClickAsksItsPattern()
    {
        auto w = Open(Lc2004);
        for (QCheckBox *c : w->DayPlanChecks())
            c->setChecked(false);
        // Index 1 is plan 2; it is the only plan checked, so the click saves just that plan.
        w->DayPlanChecks()[1]->setChecked(true); // plan 2
        QByteArray &plans = w->Executor().Buffers.LDayPlan;
        // The 20 bytes are written after the first byte of plan 2's 322-byte area, and they are
        // what the save must turn into the rows checked below.
        plans.replace(322 + 1, 20, QByteArray::fromHex("08007814 0102030405060708090a0b0c0d0e0f10"));

        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnDayPlanSave"))->click();
        // The click is refused because DayPlans does not hold 2 yet.
        QCOMPARE(FMsg->last().kind, mkWarning); // not uploaded

        w->UploadedKinds().DayPlans.insert(2);
        FMsg->clear();
        FMsg->enqueue(mrYes);
        bool onlyPlan2 = false;
        // (the window may read before the pattern box's loop starts: the step waits for the box)
        TestSteps::WhenModal<TFormDayPlanSaveDlg>(w.get(), [&](TFormDayPlanSaveDlg *dlg) {
            // The dialog must be the window's own child, and for this click only plan 2's column
            // may be edited.
            onlyPlan2
                = w->findChild<TFormDayPlanSaveDlg *>() == dlg && dlg->ColumnEditable(2) && !dlg->ColumnEditable(1);
            dlg->CleanUpBoxForTest()->setChecked(false);
            // The 5 typed in row 0 of plan 2's column appears below as SA_OFFSET and as
            // INT_TPLANINDEX.
            QVERIFY(dlg->SetItemText(0, 2, QStringLiteral("5")));
            dlg->btnConfirmClick();
        });
        w->Button(QStringLiteral("btnDayPlanSave"))->click();
        QVERIFY(onlyPlan2);
        QCOMPARE(FMsg->last().kind, mkInformation);
        QCOMPARE(One("SELECT COUNT(*), MIN(SA_DPLANINDEX), MIN(SA_STARTHOUR), MIN(SA_CYCLE), MIN(SA_OFFSET) FROM "
                     "SCS_M_SADPLAN WHERE SA_NO = 50 AND SA_DPLAN = 2"),
                 QStringLiteral("1 1 8 3 5"));
        QCOMPARE(One("SELECT INT_ASPLIT1, INT_BSPLIT8, INT_OFFSET FROM SCS_M_INTTPLAN WHERE INT_LCNO = 901 AND "
                     "INT_TPLAN = 2 AND INT_TPLANINDEX = 5"),
                 QStringLiteral("1 16 20"));
    }

    void allSaveRowsFailForWhatWasNotUploaded()
    {
        auto w = Open(Lc3L);
        w->PageControl()->setCurrentIndex(ttSignalMap);
        // Only signal map class 1, day plan 3 and the weekly plan are marked as uploaded, so every
        // other row of the all-save must fail without a question.
        w->UploadedKinds().SignalMapClasses.insert(1);
        w->UploadedKinds().DayPlans.insert(3);
        w->UploadedKinds().Kinds.insert(QStringLiteral("WeekPlan"));
        // The button is enabled by hand because no real upload ran in this slot.
        w->Button(QStringLiteral("btnAllSave"))->setEnabled(true);
        // (the window may read before the pattern box's loop starts: the step waits for the box)
        TestSteps::WhenModal<TFormDayPlanSaveDlg>(w.get(), [](TFormDayPlanSaveDlg *dlg) {
            // Row 0 of column 3 is filled because plan 3 is the only day plan marked as uploaded.
            QVERIFY(dlg->SetItemText(0, 3, QStringLiteral("2")));
            dlg->btnConfirmClick();
        });
        w->Button(QStringLiteral("btnAllSave"))->click();
        // no question inside the run
        for (const TMsgDlgRequest &r : FMsg->requests())
            QVERIFY(r.kind != mkQuestion);
        TAllExecutorPanel *panel = w->AllExecutorPanelForTest();
        QVERIFY(panel);
        QMap<QString, int> results;
        for (auto *item : panel->Items())
            results.insert(item->Caption()->text().trimmed(), item->ResultImageIndexForTest());
        // The image index is 2 for a row that succeeded and 3 for one that failed: plan 3 was
        // saved, plan 4 was refused.
        QCOMPARE(results.value(QStringLiteral("일계획 DB저장(일계획: #03)")), 2);
        QCOMPARE(results.value(QStringLiteral("일계획 DB저장(일계획: #04)")), 3);
        QCOMPARE(results.value(QStringLiteral("STARTUP 코드 DB저장")), 3); // not uploaded
        QCOMPARE(results.value(QStringLiteral("주간계획 DB저장")), 2);
        // The weekly plan's save left 7 rows for group 50.
        QCOMPARE(One("SELECT COUNT(*) FROM SCS_M_SAWPLAN WHERE SA_NO = 50"), QStringLiteral("7"));
        // signal map 1 was saved, maps 2 to 7 refused: the stored row of map 7 stays
        QCOMPARE(One("SELECT COUNT(*) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 902 AND INT_PLANCLSS = 1"),
                 QStringLiteral("64"));
        // Map 7's single fixture row with INT_VEH1 17 survives the refused save.
        QCOMPARE(One("SELECT COUNT(*), MIN(INT_VEH1) FROM SCS_M_INTSIGMAP WHERE INT_LCNO = 902 AND INT_PLANCLSS = 7"),
                 QStringLiteral("1 17"));
    }
    void conflictMapFromTheControllerGrid()
    {
        auto w = Open(Lc3L);
        // The grid has 32 rows, and output columns start at grid column 3, so cell (1, 34) is the
        // last output.
        TGridView *grid = w->KitGrid(QStringLiteral("gtvLConflictMap"));
        QVERIFY(grid);
        QCOMPARE(GridRowCount(grid), 32);
        // the cells as an upload shows them
        const auto set = [grid](int r, int c, int v) { grid->GridModel()->SetValue(r, c, v); };
        set(0, 3, 1);
        set(1, 3 + 31, 1); // the last output column
        set(2, 4, 0);
        w->UploadedKinds().Kinds.insert(QStringLiteral("ConflictMap"));
        FMsg->enqueue(mrYes);
        w->Button(QStringLiteral("btnConflictMapSave"))->click();
        QCOMPARE(FMsg->last().kind, mkInformation);
        QSqlQuery q(FDb);
        QVERIFY(q.exec("SELECT INT_YNO, INT_XNO, INT_CONFLICTYN FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 902 "
                       "ORDER BY 1, 2"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        // The saved rows map grid column c to INT_XNO c − 3; the controller's rows after the save
        // are exactly these three.
        QCOMPARE(rows, (QStringList{"0 0 1", "1 31 1", "2 1 0"}));
    }

    // Another console moves the controller to another group after it was chosen: the
    // group plans of an upload are written to the group it belongs to now, and the
    // plans of the group it left (those of its former neighbours) stay.
    void groupPlansGoToTheGroupOfNow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("written");
        // The expected text holds one row per comma-separated entry, each row's columns joined by
        // spaces, in the order of the group query.
        QTest::newRow("weekly plan") << "weekly" << "SCS_M_SAWPLAN" << "1 1,2 2,3 3,4 4,5 5,6 6,7 7";
        QTest::newRow("holiday plan") << "holiday" << "SCS_M_SAHPLAN" << "1 5 1 3";
        QTest::newRow("day plan") << "day" << "SCS_M_SADPLAN" << "2 1 9 0 3 5 5";
    }
    void groupPlansGoToTheGroupOfNow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, written);
        QSqlQuery q(FDb);
        // A failing query comes back as its error text so the comparison shows why.
        const auto rows = [this](const QString &sql) {
            QSqlQuery r(FDb);
            QStringList out;
            if (!r.exec(sql))
                return QStringList{r.lastError().text()};
            while (r.next()) {
                QStringList v;
                for (int i = 0; i < r.record().count(); ++i)
                    v << r.value(i).toString();
                out << v.join(' ');
            }
            return out;
        };
        // The same column list is selected and used as ORDER BY, so both groups compare in a
        // stable order.
        const QString columns = table == "SCS_M_SAWPLAN"   ? "SA_WEEK, SA_DPLAN"
                                : table == "SCS_M_SAHPLAN" ? "SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN"
                                                           : "SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_STARTMIN, "
                                                             "SA_CYCLE, SA_OFFSET, SA_SPLIT";
        const auto group = [&](int sa) {
            return rows(QString("SELECT %1 FROM %2 WHERE SA_NO = %3 ORDER BY %1").arg(columns, table).arg(sa));
        };
        // The move is undone however the row ends.
        const auto undo = [this, table] {
            QSqlQuery u(FDb);
            for (const QString &sql : {QString("UPDATE SCS_M_INTLC SET INT_SANO = 50 WHERE INT_LCNO = 903"),
                                       QString("DELETE FROM %1 WHERE SA_NO = 60").arg(table),
                                       QString("DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 60"),
                                       QString("DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = 60")})
                if (!u.exec(sql))
                    qWarning("%s: %s", qPrintable(sql), qPrintable(u.lastError().text()));
        };
        // Running the undo first clears whatever an earlier run left behind when it stopped before
        // its guard ran.
        undo();
        // The guard repeats the undo when the slot returns, including an early return from a
        // failed QVERIFY.
        const auto undoAtEnd = qScopeGuard(undo);
        const QStringList former = group(50);
        // Group 50 may hold no day plan rows, but the weekly and holiday rows must exist so the
        // slot can show that they stay.
        QVERIFY(!former.isEmpty() || kind == "day");

        auto w = Open(Lc4L);
        // The window takes group 50 when the controller is chosen; the move below happens after
        // that choice.
        QCOMPARE(w->SA_ID(), 50);
        QVERIFY(q.exec("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_REGFLAG) VALUES (60, 'Moved to', 1)"));
        // The move is made only in the database, so the window is not told about it.
        QVERIFY(q.exec("UPDATE SCS_M_INTLC SET INT_SANO = 60 WHERE INT_LCNO = 903"));
        TTransferBuffers &b = w->Executor().Buffers;
        FMsg->enqueue(mrYes);
        if (kind == "weekly") {
            b.LWeekPlan = QByteArray::fromHex("01020304050607");
            w->UploadedKinds().Kinds.insert(QStringLiteral("WeekPlan"));
            w->Button(QStringLiteral("btnWeekPlanSave"))->click();
        } else if (kind == "holiday") {
            // The holiday buffer is 90 bytes; only its first 3 are set, and the save must write
            // the single row "1 5 1 3".
            b.LHoliDayPlan = QByteArray(90, '\0');
            b.LHoliDayPlan.replace(0, 3, QByteArray::fromHex("050103"));
            w->UploadedKinds().Kinds.insert(QStringLiteral("HolidayPlan"));
            w->Button(QStringLiteral("btnHolidayPlanSave"))->click();
        } else {
            for (QCheckBox *c : w->DayPlanChecks())
                c->setChecked(false);
            w->DayPlanChecks()[1]->setChecked(true); // plan 2
            // These bytes differ from dayPlanClickAsksItsPattern's only in the first byte, and the
            // expected row's start hour changes from 8 to 9 accordingly.
            b.LDayPlan.replace(322 + 1, 20, QByteArray::fromHex("09007814 0102030405060708090a0b0c0d0e0f10"));
            w->UploadedKinds().DayPlans.insert(2);
            // (the window may read before the pattern box's loop starts: the step waits for the box)
            TestSteps::WhenModal<TFormDayPlanSaveDlg>(w.get(), [&](TFormDayPlanSaveDlg *dlg) {
                dlg->CleanUpBoxForTest()->setChecked(false);
                QVERIFY(dlg->SetItemText(0, 2, QStringLiteral("5")));
                dlg->btnConfirmClick();
            });
            w->Button(QStringLiteral("btnDayPlanSave"))->click();
        }
        QCOMPARE(FMsg->last().kind, mkInformation);
        // The new group gets exactly the expected rows, and group 50, which the controller left,
        // keeps the rows it had before.
        QCOMPARE(group(60), written.split(','));
        QCOMPARE(group(50), former);
        // The centre side read again after the save is the plans just written, those
        // of the group the intersection belongs to now.
        if (kind == "weekly")
            QCOMPARE(w->HWeekPlan, QByteArray::fromHex("01020304050607"));
        else if (kind == "holiday")
            QCOMPARE(w->HHoliDayPlan.left(6), QByteArray::fromHex("050103000000"));
        else
            QCOMPARE(w->HDayPlan.mid(322 + 1, 20), b.LDayPlan.mid(322 + 1, 20));
    }
};

// QTEST_MAIN creates a full application object, which the windows and modal dialogs shown here
// need.
QTEST_MAIN(TstTransferSaveActions)
#include "tst_transfer_save_actions.moc"

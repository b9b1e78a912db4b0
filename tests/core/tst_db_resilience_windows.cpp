// A lost database connection in the windows of several grids and pages: the TOD
// plan editor, the group membership editor, the transfer window's centre-side saves
// and the priority route editor's unanswered commit. A MariaDB server of this program
// alone, reached through a loopback relay; its session is killed before the action,
// killed while a save waits on a lock held by another client, or the server is
// stopped and started again. For each: the box names the failure, nothing of a
// failed save is stored (an independent connection reads the tables), every edit
// stays, and the next save or search once the server is back succeeds without a
// reload and without a second box.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

#include "DbRelay.h"
#include "QuietMapPage.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"
#include "network/NetworkData.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/PPCLinkUnit.h"
#include "plans/TodGroupPlans.h"
#include "plans/TodMapPages.h"
#include "plans/untSA_E_Conf.h"
#include "plans/untTcdvTod.h"
#include "transfer/UPDNUnit.h"
#include "transfer/untTCDV_C_DBUpDn.h"
#include "windowkit/MapWindowFrame.h"

namespace {

const char *const kDb = "tst_db_resilience_windows";

} // namespace

#include "DbResilienceFixture.h"

namespace {

const QString kLostCaption = QStringLiteral("데이터베이스 연결 끊김");
const QString kLostSave = QStringLiteral("데이터베이스 연결이 끊어져 저장하지 못했습니다. 입력한 내용은 그대로 "
                                         "있습니다. 연결이 복구되면 다시 저장하십시오.");
const QString kLostRead = QStringLiteral("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다.");

// Every cell and row state of the models, with their record counts.
QStringList Cells(const QList<const TGridModel *> &models)
{
    QStringList all;
    for (const TGridModel *m : models) {
        all << QString::number(m->RecordCount());
        for (int r = 0; r < m->RecordCount(); ++r)
            for (int c = 0; c < m->ColumnCount(); ++c)
                all << m->Value(r, c).toString();
    }
    return all;
}

// Types `value` into a cell the way the grid's editor does.
bool Type(TGridModel *m, int rec, const QString &column, const QVariant &value)
{
    return m->setData(m->index(rec, m->ColumnIndex(column)), value, Qt::EditRole);
}

} // namespace

class TestDbResilienceWindows : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TDbRelay> FRelay;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    int FLc = 0, FSa = 0;

    QSqlDatabase Reader() { return FServer.Open("reader"); }
    // The session the windows read on (their reads run on a worker's connection).
    qint64 SessionId() { return TestConsole::Scalar(DM->ReadCon(), "SELECT CONNECTION_ID()"); }
    void Kill(qint64 id) { QVERIFY(Exec(FServer.Open("killer"), QString("KILL CONNECTION %1").arg(id))); }
    QString One(const QString &sql) { return RowsOf(Reader(), sql); }
    // No read of the console under way: no session of the database but the data
    // module's and the test's runs a statement (a loader that is still reading would
    // meet the fault and say so beside the save).
    bool Quiet()
    {
        QSqlQuery q(Reader());
        return q.exec(QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1'"
                              " AND ID <> CONNECTION_ID() AND ID <> %2 AND COMMAND IN ('Query', 'Execute')")
                          .arg(kDb)
                          .arg(SessionId()))
            && q.next() && q.value(0).toInt() == 0;
    }
    // Waits for Quiet() a while; a statement of another kind that runs on (a
    // background read of a window) does not hold the case longer.
    void WaitQuiet() { (void)QTest::qWaitFor([this] { return Quiet(); }, 30000); }

    // The network editor on a recording page, holding empty layers; the stored layer
    // rows and texts are kept aside until CloseEmptyLayerEditor puts them back.
    QString FKeptNodeLayer, FKeptLinkLayer;
    TFormOvikEditor *OpenEmptyLayerEditor(const std::shared_ptr<TRecordingLoadPage> &page)
    {
        TOvikEditorHost host = OvikEditorHostOfProgram();
        host.MakePage = [page](QWidget *, QWidget *) { return std::static_pointer_cast<IMapBridge>(page); };
        SetOvikEditorHost(host);
        if (!FServer.Run("CREATE OR REPLACE TABLE SCS_M_LAYER_KEPT AS SELECT * FROM SCS_M_LAYER;", kDb))
            return nullptr;
        FKeptNodeLayer = std::exchange(DM->G_NodeGeoJson, NetworkData::EmptyCollection());
        FKeptLinkLayer = std::exchange(DM->G_LinkGeoJson, NetworkData::EmptyCollection());
        auto *w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.1");
        w->SetZoom("13");
        w->show();
        return w;
    }
    void CloseEmptyLayerEditor(TFormOvikEditor *w)
    {
        QVERIFY(w->close());
        SetOvikEditorHost({});
        DM->G_NodeGeoJson = FKeptNodeLayer;
        DM->G_LinkGeoJson = FKeptLinkLayer;
        QVERIFY(Exec(Reader(), "DELETE FROM SCS_M_LAYER"));
        QVERIFY(Exec(Reader(), "INSERT INTO SCS_M_LAYER SELECT * FROM SCS_M_LAYER_KEPT"));
        QVERIFY(FServer.Run("DROP TABLE SCS_M_LAYER_KEPT;", kDb));
    }

    // The fault before a save: the session killed, or a lock that the save's
    // `statement` waits on and a killer for that wait (of the save's own connection
    // where it has one: `own`), or the server stopped.
    struct TFaultRun
    {
        std::unique_ptr<TKillWhenWaiting> Killer;
        QSqlDatabase Locker;
        ~TFaultRun()
        {
            // A case that failed early: the killer's thread ends and the lock goes.
            if (Killer)
                Killer->Wait();
            if (Locker.isOpen())
                Locker.rollback();
        }
    };
    void Begin(TFault fault, const QString &lockSql, const QString &statement, TFaultRun &run, bool own = false)
    {
        if (fault == TFault::KilledBefore) {
            Kill(SessionId());
        } else if (fault == TFault::KilledInSave) {
            run.Locker = FServer.Open("locker");
            QVERIFY(run.Locker.transaction());
            QVERIFY(Exec(run.Locker, lockSql));
            run.Killer = std::make_unique<TKillWhenWaiting>(FServer, own ? -1 : SessionId(), statement);
        } else {
            QVERIFY(FServer.Stop());
        }
    }
    // After the failed save: the killer has struck, the lock is gone, the server is back.
    void End(TFault fault, TFaultRun &run)
    {
        const bool killed = run.Killer ? run.Killer->Wait() : true;
        run.Killer.reset();
        if (run.Locker.isOpen()) {
            run.Locker.rollback();
            run.Locker.close();
        }
        QVERIFY(killed);
        if (fault == TFault::ServerRestart) {
            QCOMPARE(DM->ConnectionStatusText(), QString("데이터베이스 연결 끊김 - 재연결 중"));
            QVERIFY(FServer.Start());
            for (const char *n : {"reader", "killer", "locker"})
                QSqlDatabase::database(n, false).close();
            QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        }
    }
    // The boxes shown, for a failure's message.
    static QString Shown(const ScriptedMsgDlg &boxes)
    {
        QStringList out;
        for (const TMsgDlgRequest &r : boxes.requests())
            out << QString("%1 [%2] %3 (%4)").arg(r.caption).arg(int(r.kind)).arg(r.text, r.detail);
        return out.join(" / ");
    }
    static void LostSaveBox(const ScriptedMsgDlg &boxes)
    {
        QVERIFY2(boxes.count() == 2, qPrintable(Shown(boxes))); // the save's question, then the box
        QVERIFY2(boxes.last().kind == mkError, qPrintable(Shown(boxes)));
        QCOMPARE(boxes.last().caption, kLostCaption);
        QCOMPARE(boxes.last().text, kLostSave);
        QVERIFY(!boxes.last().detail.isEmpty());
    }
    // A save (its question answered Yes) under the fault; the lost-connection box
    // it shows; `whileAway` runs before the server is started again. The server is
    // back and the lock gone afterwards. A save on a connection of its own (`own`, a
    // worker's) is not the console's session: killed before, it stores every edit
    // and says so; false then.
    bool SaveUnderFault(TFault fault, const QString &lockSql, const QString &statement, ScriptedMsgDlg &boxes,
                        const std::function<void()> &save, const std::function<void()> &whileAway = {},
                        bool own = false)
    {
        TFaultRun run;
        WaitQuiet(); // the fault meets the save alone
        Begin(fault, lockSql, statement, run, own);
        boxes.clear();
        boxes.enqueue(mrYes);
        save();
        if (own && fault == TFault::KilledBefore) {
            [&] {
                QCOMPARE(boxes.count(), 2);
                QCOMPARE(boxes.last().text, QString("저장되었습니다."));
            }();
            End(fault, run);
            return false;
        }
        LostSaveBox(boxes);
        if (whileAway && !QTest::currentTestFailed())
            whileAway();
        End(fault, run);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        FRelay = std::make_unique<TDbRelay>(FServer.Port);
        QVERIFY(FRelay->Port() > 0);
        // The console reaches the server through the relay; the other clients directly.
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n", FRelay->Port());
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true); // as once the main window exists
        QSqlQuery q(Reader());
        // The first intersection of a group whose time plan 1, phases and weekly plan are stored.
        QVERIFY(q.exec("SELECT L.INT_LCNO, L.INT_SANO FROM SCS_M_INTLC L WHERE L.INT_SANO > 0 AND COALESCE(L.MAIN_LCNO, 0) = 0"
                       " AND EXISTS (SELECT 1 FROM SCS_M_INTTPLAN T WHERE T.INT_LCNO = L.INT_LCNO AND T.INT_TPLAN = 1"
                       " AND T.INT_TPLANINDEX = 1) AND EXISTS (SELECT 1 FROM SCS_M_INTPHASE P WHERE P.INT_LCNO ="
                       " L.INT_LCNO AND P.INT_PLANCLSS = 1 AND P.INT_PHASENO = 1 AND P.INT_RING = 1)"
                       " AND EXISTS (SELECT 1 FROM SCS_M_SAWPLAN W WHERE W.SA_NO = L.INT_SANO)"
                       " ORDER BY L.INT_LCNO LIMIT 1"));
        QVERIFY(q.next());
        FLc = q.value(0).toInt();
        FSa = q.value(1).toInt();
    }
    void cleanup()
    {
        // A case that failed half-way leaves the server running for the next.
        if (!FServer.Open("reader").isOpen())
            QVERIFY(FServer.Start());
    }
    void cleanupTestCase()
    {
        FDm.reset();
        FRelay.reset();
        for (const char *n : {"reader", "killer", "locker"})
            QSqlDatabase::removeDatabase(n);
        FServer.Stop();
    }

    // ------------------------------------------------------------ the TOD plan editor

    // Its first page saves the phases and the time plan in one transaction: the
    // phase row goes first, then the time-plan row (the one a lock may hold).
    void todEditorSave_data()
    {
        FaultTable({"TOD plan editor"}, {TFault::KilledBefore, TFault::KilledInSave, TFault::ServerRestart});
    }
    void todEditorSave()
    {
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        const QString phaseSql = QString("SELECT INT_PHASENO, INT_MINSPLIT FROM SCS_M_INTPHASE WHERE INT_LCNO = %1"
                                         " AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1").arg(FLc);
        const QString splitSql = QString("SELECT INT_TPLANINDEX, INT_ASPLIT1 FROM SCS_M_INTTPLAN WHERE INT_LCNO = %1"
                                         " AND INT_TPLAN = 1 AND INT_TPLANINDEX = 1").arg(FLc);
        const auto stored = [&] { return One(phaseSql) + '|' + One(splitSql); };
        QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_INTPHASE SET INT_MINSPLIT = 10 WHERE INT_LCNO = %1"
                                       " AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1").arg(FLc)));
        QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_INTTPLAN SET INT_ASPLIT1 = 30 WHERE INT_LCNO = %1"
                                       " AND INT_TPLAN = 1 AND INT_TPLANINDEX = 1").arg(FLc)));
        TFormTcdvTod w;
        w.SetTCDV_ID(FLc);
        w.show();
        TGridModel *phases = w.PhaseModelForTest();
        TGridModel *splits = w.SplitModelForTest();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(phases->Value(0, "INT_MINSPLIT").toInt(), 10);
        QCOMPARE(splits->Value(0, "INT_ASPLIT1").toInt(), 30);
        QVERIFY(Type(phases, 0, "INT_MINSPLIT", 11));
        QVERIFY(Type(splits, 0, "INT_ASPLIT1", 31));
        const QStringList edited = Cells({phases, splits});
        QCOMPARE(phases->State(0), QString("M"));
        QCOMPARE(splits->State(0), QString("M"));
        QCOMPARE(stored(), QString("1:10|1:30"));

        // (its statements on a worker's connection of its own)
        const bool failed = SaveUnderFault(
            TFault(fault),
            QString("SELECT * FROM SCS_M_INTTPLAN WHERE INT_LCNO = %1 AND INT_TPLAN = 1"
                    " AND INT_TPLANINDEX = 1 FOR UPDATE")
                .arg(FLc),
            "%SCS_M_INTTPLAN%", boxes, [&] { w.actPhaseSave->trigger(); }, {}, true);
        if (QTest::currentTestFailed())
            return;
        if (!failed) {
            QCOMPARE(stored(), QString("1:11|1:31"));
            return;
        }
        // Every edit and row state stays; nothing of the save was stored.
        QCOMPARE(Cells({phases, splits}), edited);
        QCOMPARE(stored(), QString("1:10|1:30"));

        boxes.clear();
        boxes.enqueue(mrYes);
        w.actPhaseSave->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(stored(), QString("1:11|1:31"));
        QVERIFY(!DM->ConnectionLost());
    }

    // A search on a killed session reads again on a new connection, without a box.
    // With the server away every search of the editor keeps its grids and their
    // edits, still editable: a search of one page says so once, and choosing the
    // intersection again (every grid and both map pages) says so once as well.
    // Once the server is back the next search reads the stored rows without a box.
    void todEditorSearches_data() { FaultTable({"TOD plan editor"}, {TFault::KilledBefore, TFault::ServerRestart}); }
    void todEditorSearches()
    {
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(FLc);
        w.show();
        TGridModel *phases = w.PhaseModelForTest();
        TGridModel *splits = w.SplitModelForTest();
        TTodGroupPlans *group = w.GroupPlans();
        TTodMapPages *maps = w.MapPagesForTest();
        const QList<const TGridModel *> models{phases, splits, group->DayPlanModel(), group->SpecialPlanModel(),
                                               maps->RingModel(1), maps->RingModel(2)};
        QVERIFY(phases->RecordCount() > 0);
        QVERIFY(group->DayPlanModel()->RecordCount() > 0);
        const int stored = phases->Value(0, "INT_MINSPLIT").toInt();
        QVERIFY(Type(phases, 0, "INT_MINSPLIT", stored + 1));
        QVERIFY(Type(splits, 0, "INT_ASPLIT1", splits->Value(0, "INT_ASPLIT1").toInt() + 1));
        QVERIFY(Type(group->DayPlanModel(), 0, "SA_STARTMIN", 7));
        const QStringList edited = Cells(models);
        const auto weekTexts = [group] {
            QStringList texts;
            for (const QComboBox *box : group->cbxSAWeeklyPlan)
                texts << box->currentText();
            return texts;
        };
        const QStringList week = weekTexts();
        boxes.clear();

        if (fault == int(TFault::KilledBefore)) {
            const qint64 id = SessionId();
            Kill(id);
            QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_INTPHASE SET INT_MINSPLIT = %1 WHERE INT_LCNO = %2"
                                           " AND INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1")
                                       .arg(stored + 5).arg(FLc)));
            w.actPhaseSearchExecute();
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(phases->Value(0, "INT_MINSPLIT").toInt(), stored + 5);
            QVERIFY(!phases->ReadOnly());
            QVERIFY(SessionId() != id);
            return;
        }
        QVERIFY(FServer.Stop());
        const QList<std::function<void()>> searches{
            [&] { w.actPhaseSearchExecute(); }, [&] { w.actSplitSearchExecute(); },
            [&] {
                boxes.enqueue(mrYes); // the question before unsaved edits are dropped
                QVERIFY(w.ChooseTCDV_ID(FLc));
            }};
        for (int i = 0; i < searches.size(); ++i) {
            boxes.clear();
            searches[i]();
            QCOMPARE(boxes.count(), i == 2 ? 2 : 1); // choosing again asks first
            QCOMPARE(boxes.last().kind, mkError);
            QCOMPARE(boxes.last().caption, kLostCaption);
            QCOMPARE(boxes.last().text, kLostRead);
            QCOMPARE(Cells(models), edited);
            QCOMPARE(weekTexts(), week);
            for (const TGridModel *m : models)
                QVERIFY(!m->ReadOnly());
        }
        QVERIFY(w.actPhaseSave->isEnabled());

        QVERIFY(FServer.Start());
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        boxes.clear();
        w.actPhaseSearchExecute();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(phases->Value(0, "INT_MINSPLIT").toInt(), stored);
        QCOMPARE(phases->State(0), QString("N"));
        QVERIFY(!DM->ConnectionLost());
    }

    // ------------------------------------------------------------ the transfer window

    // The centre-side save of the weekly plan the controller gave (seven day-plan
    // numbers): the stored rows are deleted and written again in one transaction.
    void transferCentreSideSave_data()
    {
        FaultTable({"transfer weekly plan"}, {TFault::KilledBefore, TFault::KilledInSave, TFault::ServerRestart});
    }
    void transferCentreSideSave()
    {
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        const QString weekSql = QString("SELECT SA_WEEK, SA_DPLAN FROM SCS_M_SAWPLAN WHERE SA_NO = %1 ORDER BY SA_WEEK")
                                    .arg(FSa);
        QVERIFY(Exec(Reader(), QString("DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = %1").arg(FSa)));
        QVERIFY(Exec(Reader(), QString("INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) VALUES (%1, 1, 2),"
                                       " (%1, 2, 1), (%1, 3, 1), (%1, 4, 1), (%1, 5, 1), (%1, 6, 1), (%1, 7, 3)")
                                   .arg(FSa)));
        TfrmTCDV_C_DBUpDn w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.SetTCDV_ID(FLc);
        w.PageControl()->setCurrentIndex(int(ttWeekHolyDayPlan));
        const auto centre = [&] {
            QStringList days;
            for (int d = 1; d <= 7; ++d)
                days << w.Label(QString("lblHWeekPlan%1").arg(d))->text();
            return days.join(' ');
        };
        QCOMPARE(centre(), QString("2 1 1 1 1 1 3"));
        // The controller's weekly plan as its upload gives it: Sunday to Saturday.
        const QByteArray controller = QByteArray::fromHex("04050505050506");
        QCOMPARE(controller.size(), WeekPlanSize);
        w.Executor().Buffers.LWeekPlan = controller;
        w.UploadedKinds().Kinds.insert(QStringLiteral("WeekPlan"));
        // Changed by another client: a reload of the centre side would show it.
        QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 9 WHERE SA_NO = %1 AND SA_WEEK = 1").arg(FSa)));
        const QString before = "1:9,2:1,3:1,4:1,5:1,6:1,7:3";
        QCOMPARE(One(weekSql), before);

        const auto save = [&] { w.Button(QStringLiteral("btnWeekPlanSave"))->click(); };
        const QString stored = "1:4,2:5,3:5,4:5,5:5,6:5,7:6";
        // (its statements on a worker's connection of its own)
        const bool failed = SaveUnderFault(
            TFault(fault), QString("SELECT * FROM SCS_M_SAWPLAN WHERE SA_NO = %1 AND SA_WEEK = 7 FOR UPDATE").arg(FSa),
            "%SCS_M_SAWPLAN%", boxes, save,
            [&] {
                if (fault != int(TFault::ServerRestart))
                    return;
                // Saved again while the server is still away (the connection known
                // closed): the box names the lost connection again, not a refused save.
                boxes.clear();
                boxes.enqueue(mrYes);
                save();
                LostSaveBox(boxes);
            },
            true);
        if (QTest::currentTestFailed())
            return;
        if (!failed) {
            QCOMPARE(One(weekSql), stored);
            QCOMPARE(centre(), QString("4 5 5 5 5 5 6")); // read again after the commit
            return;
        }
        // Nothing stored, nothing read again, the controller side kept.
        QCOMPARE(One(weekSql), before);
        QCOMPARE(centre(), QString("2 1 1 1 1 1 3"));
        QCOMPARE(w.Executor().Buffers.LWeekPlan, controller);

        boxes.clear();
        boxes.enqueue(mrYes);
        w.Button(QStringLiteral("btnWeekPlanSave"))->click();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(One(weekSql), stored);
        QCOMPARE(centre(), QString("4 5 5 5 5 5 6")); // read again after the commit
        QVERIFY(!DM->ConnectionLost());
    }

    // ------------------------------------------------------------ the route editor

    // A route save whose commit went out and was never answered (the connection
    // dropped with the commit on its way): the operator is asked; No keeps the
    // route drawn on the page, Yes loads the stored direction into it.
    void routeEditorCommitUnanswered_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("keep the route drawn") << int(mrNo);
        QTest::newRow("load the stored route") << int(mrYes);
    }
    void routeEditorCommitUnanswered()
    {
        QFETCH(int, answer);
        ScriptedMsgDlg boxes;
        auto page = std::make_shared<TRecordingLoadPage>();
        SetMapFrameHost({[page](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return page; }});
        const QString routeSql = "SELECT LINK_SEQ, LINK_ID FROM SCS_M_PPCLINK WHERE RING_SEL = 'A' ORDER BY LINK_SEQ";
        const QString before = One(routeSql);
        QVERIFY(!before.isEmpty());
        {
            TPPCLinkForm w(nullptr);
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            page->Scripts.clear();
            FRelay->CutAtNextCommit();
            boxes.enqueue({mrYes, answer});
            w.BrowserMessageReceived(QStringLiteral("saveToDB"), {QStringLiteral("1221000025|420|1@"), QStringLiteral("A")});
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().kind, mkQuestion);
            QCOMPARE(boxes.last().caption, kLostCaption);
            QCOMPARE(boxes.last().text, QString("저장을 요청한 뒤 데이터베이스 연결이 끊어져 저장되었는지 알 수 없습니다. "
                                                "저장된 내용을 다시 조회하시겠습니까? (아니오: 입력한 내용을 그대로 둡니다)"));
            // The commit never reached the server.
            QCOMPARE(One(routeSql), before);
            if (answer == mrNo) {
                QCOMPARE(page->Scripts, QStringList());
            } else {
                // The direction's links, then its points, as the page asks for them.
                QVERIFY(page->Scripts.size() >= 4);
                QCOMPARE(page->Scripts.first(), QString(" init(); "));
                QVERIFY(page->Scripts.contains(QString(" initDetail(); ")));
                QVERIFY(!DM->ConnectionLost());
            }
            QCOMPARE(boxes.count(), 2);
        }
        SetMapFrameHost({});
    }

    // ------------------------------------------------------------ the network editor

    // The network editor's save runs on a connection of its own worker: with the
    // server away that connection cannot be opened, and with the commit cut on its
    // way the outcome is unknown (the operator keeps the edits with No). Either way
    // nothing is stored, the renamed nodes stay in the grid as edits, and the same
    // Save stores them once the database answers again.
    void networkEditorSaveLost_data()
    {
        QTest::addColumn<bool>("serverAway");
        QTest::newRow("server away") << true;
        QTest::newRow("commit unanswered") << false;
    }
    void networkEditorSaveLost()
    {
        QFETCH(bool, serverAway);
        ScriptedMsgDlg boxes;
        auto page = std::make_shared<TRecordingLoadPage>();
        const QString namesSql = "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE ORDER BY NODE_ID LIMIT 2";
        const QString before = One(namesSql);
        QVERIFY(!before.isEmpty());
        // the editor holds empty layers; the stored ones are put back afterwards
        TFormOvikEditor *w = OpenEmptyLayerEditor(page);
        QVERIFY(w);
        // Every loader has answered (a loader still reading when the server goes
        // would add its own message to the save's).
        QTRY_VERIFY_WITH_TIMEOUT(!w->Model().Rows(OvikLayer::Node).isEmpty() && !page->IsLoading()
                                     && page->All().contains("window.loadEndEx(\"node\")")
                                     && page->All().contains("window.loadEndEx(\"link\")")
                                     && page->All().contains("window.loadEndEx(\"tfdt\")"),
                                 30000);
        // the two lowest numbers, renamed in the grid
        QStringList ids;
        QList<int> rows;
        for (const QString &pair : before.split(',')) {
            const QString id = pair.section(':', 0, 0);
            const int row = w->Model().FindByID(OvikLayer::Node, id);
            QVERIFY2(row >= 0, qPrintable(id));
            w->EditCell(OvikLayer::Node, row, TOvikCol::Name, "renamed " + id);
            ids << id;
            rows << row;
        }
        QCOMPARE(ids.size(), 2);
        QVERIFY(w->actSave->isEnabled());

        WaitQuiet();
        if (serverAway) {
            QVERIFY(FServer.Stop());
        } else {
            FRelay->CutAtNextCommit();
            boxes.enqueue(mrNo); // keep what was typed
        }
        w->Save();
        QVERIFY2(boxes.count() == 1, qPrintable(Shown(boxes)));
        QCOMPARE(boxes.last().caption, kLostCaption);
        if (serverAway) {
            QCOMPARE(boxes.last().kind, mkError);
            QCOMPARE(boxes.last().text, kLostSave);
            QVERIFY(FServer.Start());
            for (const char *n : {"reader", "killer", "locker"})
                QSqlDatabase::database(n, false).close();
        } else {
            QCOMPARE(boxes.last().kind, mkQuestion);
        }
        QVERIFY(!boxes.last().detail.isEmpty());
        QCOMPARE(One(namesSql), before);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(w->Model().Rows(OvikLayer::Node).at(rows[i]).Name, "renamed " + ids[i]);
            QCOMPARE(w->Model().Rows(OvikLayer::Node).at(rows[i]).State, "M");
        }
        QVERIFY(w->actSave->isEnabled());
        QVERIFY(!page->IsLoading());

        // Saved again with the database back: stored, and the stored network loaded again.
        boxes.clear();
        w->Save();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(One(namesSql), QString("%1:renamed %1,%2:renamed %2").arg(ids[0], ids[1]));
        QTRY_VERIFY_WITH_TIMEOUT(!w->Model().AnyEdited() && !page->IsLoading(), 30000);
        CloseEmptyLayerEditor(w);
        if (QTest::currentTestFailed())
            return;
        const QStringList names = before.split(',');
        for (const QString &pair : names)
            QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_NODE SET NODE_NAME = '%1' WHERE NODE_ID = '%2'")
                                       .arg(pair.section(':', 1), pair.section(':', 0, 0))));
    }

    // The save's worker keeps its connection for the next save; when the server
    // ended that session meanwhile (killed, as by a restart), the next save opens
    // another and stores without a word of the lost one.
    void networkEditorSaveAfterWorkerKilled()
    {
        ScriptedMsgDlg boxes;
        auto page = std::make_shared<TRecordingLoadPage>();
        const QString nameSql = "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE ORDER BY NODE_ID LIMIT 1";
        const QString before = One(nameSql);
        const QString id = before.section(':', 0, 0);
        QVERIFY(!id.isEmpty());
        TFormOvikEditor *w = OpenEmptyLayerEditor(page);
        QVERIFY(w);
        // Loaded: the page, and every loader of each load so far (one per save) has
        // answered; a loader still reading would meet the kill below and say so.
        int loads = 0;
        const auto loaded = [&] {
            return !w->Model().Rows(OvikLayer::Node).isEmpty() && !page->IsLoading() && !w->Model().AnyEdited()
                && page->All().count(QStringLiteral("window.loadEndEx(\"")) >= 3 * loads;
        };
        for (const char *name : {"first", "second"}) {
            ++loads;
            QTRY_VERIFY_WITH_TIMEOUT(loaded(), 30000);
            if (QByteArray(name) == "second") {
                // every session of the database but the data module's (its own and the one
                // the windows read on) and the test's own
                WaitQuiet();
                const qint64 own = TestConsole::Scalar(DM->Con(), "SELECT CONNECTION_ID()");
                QSqlDatabase killer = FServer.Open("killer");
                QSqlQuery ids(killer);
                QVERIFY(ids.exec(
                    QString("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND ID <> CONNECTION_ID()"
                            " AND ID <> %2 AND ID <> %3")
                        .arg(kDb)
                        .arg(SessionId())
                        .arg(own)));
                int killed = 0;
                while (ids.next())
                    killed += QSqlQuery(killer).exec(QString("KILL CONNECTION %1").arg(ids.value(0).toLongLong())) ? 1 : 0;
                QVERIFY(killed >= 1); // the worker's kept session at least
            }
            const int row = w->Model().FindByID(OvikLayer::Node, id);
            QVERIFY(row >= 0);
            w->EditCell(OvikLayer::Node, row, TOvikCol::Name, QString("%1 %2").arg(name, id));
            boxes.clear();
            w->Save();
            QVERIFY2(boxes.count() == 1, qPrintable(Shown(boxes)));
            QCOMPARE(boxes.last().kind, mkInformation);
            QCOMPARE(One(nameSql), QString("%1:%2 %1").arg(id, name));
        }
        ++loads;
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 30000);
        CloseEmptyLayerEditor(w);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_NODE SET NODE_NAME = '%1' WHERE NODE_ID = '%2'")
                                   .arg(before.section(':', 1), id)));
    }

    // ------------------------------------------------------------ the group membership editor

    // Its save writes the groups and the members of the group shown in one
    // transaction: the first group's row, then the second's (the one a lock may hold).
    void groupEditorSave_data()
    {
        FaultTable({"group membership editor"}, {TFault::KilledBefore, TFault::KilledInSave, TFault::ServerRestart});
    }
    void groupEditorSave()
    {
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        TfrmSA_E_Conf w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        TGridModel *groups = w.gtvSAList->GridModel();
        QTRY_VERIFY_WITH_TIMEOUT(groups->RecordCount() > 1, 30000);
        const int first = groups->Value(0, "SA_NO").toInt();
        const int second = groups->Value(1, "SA_NO").toInt();
        const QString namesSql = QString("SELECT SA_NO, SA_NAME FROM SCS_M_SAOPERATE WHERE SA_NO IN (%1, %2)"
                                         " ORDER BY SA_NO").arg(first).arg(second);
        const QString before = One(namesSql);
        const QString firstName = groups->Value(0, "SA_NAME").toString();
        const QString secondName = groups->Value(1, "SA_NAME").toString();
        QCOMPARE(before, QString("%1:%2,%3:%4").arg(first).arg(firstName).arg(second).arg(secondName));
        QVERIFY(Type(groups, 0, "SA_NAME", "north"));
        QVERIFY(Type(groups, 1, "SA_NAME", "south"));
        const QStringList edited = Cells({groups, w.gtvLCList->GridModel()});

        const bool failed = SaveUnderFault(
            TFault(fault), QString("SELECT * FROM SCS_M_SAOPERATE WHERE SA_NO = %1 FOR UPDATE").arg(second),
            // the save's own read of the row as stored is the first to wait (on a worker's connection)
            "SELECT * FROM SCS_M_SAOPERATE %FOR UPDATE", boxes, [&] { w.actSASave->trigger(); }, {}, true);
        if (QTest::currentTestFailed())
            return;
        if (!failed) {
            QCOMPARE(One(namesSql), QString("%1:north,%2:south").arg(first).arg(second));
            QVERIFY(Exec(Reader(),
                         QString("UPDATE SCS_M_SAOPERATE SET SA_NAME = CASE SA_NO WHEN %1 THEN '%2' ELSE "
                                 "'%3' END WHERE SA_NO IN (%1, %4)")
                             .arg(first)
                             .arg(firstName, secondName)
                             .arg(second)));
            return;
        }
        QCOMPARE(Cells({groups, w.gtvLCList->GridModel()}), edited);
        QCOMPARE(One(namesSql), before);

        boxes.clear();
        boxes.enqueue(mrYes);
        w.actSASave->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(One(namesSql), QString("%1:north,%2:south").arg(first).arg(second));
        QVERIFY(!DM->ConnectionLost());
        QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_SAOPERATE SET SA_NAME = CASE SA_NO WHEN %1 THEN '%2' ELSE '%3' END"
                                       " WHERE SA_NO IN (%1, %4)").arg(first).arg(firstName, secondName).arg(second)));
    }

    // A search on a killed session reads again on a new connection, without a box.
    // With the server away the editor's search keeps the group list, the members
    // and the ungrouped intersections, with one box; once it is back the search
    // reads them again without a box.
    void groupEditorSearches_data()
    {
        FaultTable({"group membership editor"}, {TFault::KilledBefore, TFault::ServerRestart});
    }
    void groupEditorSearches()
    {
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        TfrmSA_E_Conf w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.gtvSAList->GridModel()->RecordCount() > 0, 30000);
        const QList<const TGridModel *> models{w.gtvSAList->GridModel(), w.gtvLCList->GridModel(), w.gtvNotGrouped->GridModel()};
        QVERIFY(w.gtvLCList->GridModel()->RecordCount() > 0);
        QVERIFY(Type(w.gtvSAList->GridModel(), 0, "SA_NAME", "renamed"));
        const QStringList edited = Cells(models);
        boxes.clear();

        if (fault == int(TFault::KilledBefore)) {
            const qint64 id = SessionId();
            Kill(id);
            const int group = w.gtvSAList->GridModel()->Value(0, "SA_NO").toInt();
            QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_SAOPERATE SET SA_NAME = CONCAT(SA_NAME, 'z') WHERE SA_NO = %1")
                                       .arg(group)));
            w.actSASearch->trigger();
            QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_SAOPERATE SET SA_NAME = LEFT(SA_NAME, CHAR_LENGTH(SA_NAME) - 1)"
                                           " WHERE SA_NO = %1").arg(group)));
            QCOMPARE(boxes.count(), 0);
            QVERIFY(w.gtvSAList->GridModel()->Value(0, "SA_NAME").toString().endsWith('z'));
            QVERIFY(SessionId() != id);
            return;
        }
        QVERIFY(FServer.Stop());
        w.actSASearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, kLostCaption);
        QCOMPARE(boxes.last().text, kLostRead);
        QCOMPARE(Cells(models), edited);
        boxes.clear();
        w.actLCSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(Cells(models), edited);

        QVERIFY(FServer.Start());
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        boxes.clear();
        w.actLCSearch->trigger();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(Cells({w.gtvLCList->GridModel()}), Cells({models[1]}));
        QVERIFY(!DM->ConnectionLost());
    }
};

QTEST_MAIN(TestDbResilienceWindows)
#include "tst_db_resilience_windows.moc"

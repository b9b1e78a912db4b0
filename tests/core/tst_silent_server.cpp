// A database server that stops answering (SIGSTOP: a hung server, a host gone
// without a reset) never freezes the console. The server of this program alone is
// paused before a save, during it, at its commit, or during a search, in a grid
// editor, a window of several grids saved in one edit session and a history search.
// Each time the window says within the statement time-out that the connection is
// lost (the commit: that the outcome is unknown), the event loop of the window's
// thread never stands still longer, nothing is half written, and once the server goes
// on the next save stores every edit; after an unknown outcome answered No, the next
// save finds the rows stored and asks again instead of showing the duplicate key.
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/frames/EditSession.h"
#include "core/grid/GridSave.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "ExampleEditor.h"
#include "foundation/DbConnection.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"

namespace {

const char *const kDb = "tst_silent_server";

} // namespace

#include "DbResilienceFixture.h"

namespace {

// The bound of every wait the operator sees: the message within it, no stall of the
// window's thread beyond it.
constexpr qint64 kBoundMs = 10000;

const QString kLostCaption = QStringLiteral("데이터베이스 연결 끊김");
const QString kLostSave = QStringLiteral("데이터베이스 연결이 끊어져 저장하지 못했습니다. 입력한 내용은 그대로 있습니다. "
                                         "연결이 복구되면 다시 저장하십시오.");
const QString kLostRead = QStringLiteral("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다.");
const QString kUnknown = QStringLiteral("저장을 요청한 뒤 데이터베이스 연결이 끊어져 저장되었는지 알 수 없습니다. "
                                        "저장된 내용을 다시 조회하시겠습니까? (아니오: 입력한 내용을 그대로 둡니다)");

// Where the server is paused.
enum class TPause { BeforeSave, DuringSave, AtCommit, DuringSearch };

// Calls `pause` after the n-th row statement of a save (0: never).
struct TPauseAt
{
    int AfterRow = 0;
    int Rows = 0;
    std::function<void()> Pause;
    void RowDone()
    {
        if (++Rows == AfterRow && Pause)
            Pause();
    }
};

// The kit's example editor (the priority entries of one intersection), pausing the
// server between its row statements.
class TPausingEditor : public TfrmExampleEditor
{
public:
    TPauseAt *At = nullptr;

protected:
    void SaveRow(const TGridRow &row) override
    {
        TfrmExampleEditor::SaveRow(row);
        if (At)
            At->RowDone();
    }
};

// A window of two grids saved in one edit session: the entries of one intersection
// in each.
class TSessionWindow : public QWidget
{
public:
    TGridModel Model[2];
    TGridView *View[2] = {};
    TEditSession Session;
    int Lc[2] = {};
    TPauseAt *At = nullptr;

    TSessionWindow(int lc1, int lc2)
    {
        Lc[0] = lc1;
        Lc[1] = lc2;
        auto *layout = new QVBoxLayout(this);
        for (int g = 0; g < 2; ++g) {
            Model[g].SetColumns({TGridColumn("PPC_MANAGER").Req(), TGridColumn("PPC_NUMBER").Req(),
                                 TGridColumn("PPCN_COMMENTS")});
            Model[g].SetPrimaryKeys({"PPC_MANAGER", "PPC_NUMBER"});
            View[g] = new TGridView(this);
            View[g]->SetGridModel(&Model[g]);
            layout->addWidget(View[g]);
            const int lc = Lc[g];
            Session.AddGrid(
                QString("grid%1").arg(g), &Model[g], View[g],
                [this, lc](QSqlDatabase db, const TGridRow &row) {
                    SaveRow(db, lc, row);
                    if (At)
                        At->RowDone();
                },
                [this, g] { Load(g); });
        }
    }
    static void SaveRow(QSqlDatabase db, int lc, const TGridRow &row)
    {
        const QVariantMap v{{":LC", lc}, {":M", row["PPC_MANAGER"]}, {":N", row["PPC_NUMBER"]},
                            {":C", row["PPCN_COMMENTS"]}, {":KM", row.KeyValue.Part(0)},
                            {":KN", row.KeyValue.Part(1)}};
        if (row.IsInserted())
            ExecSqlOrThrow(db,
                           "INSERT INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS)"
                           " VALUES (:LC, :M, :N, :C)",
                           v);
        else if (row.IsModified())
            ExecSqlOrThrow(db,
                           "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = :C WHERE INT_LCNO = :LC"
                           " AND PPC_MANAGER = :KM AND PPC_NUMBER = :KN",
                           v);
    }
    void Load(int g)
    {
        QSqlQuery q(DM->Con());
        q.prepare("SELECT PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = :LC"
                  " ORDER BY PPC_NUMBER");
        q.bindValue(":LC", Lc[g]);
        if (!DM->ExecPrepared(q))
            return; // the rows shown stay
        Model[g].BeginUpdate();
        Model[g].Clear();
        Model[g].LoadQuery(q, {"PPC_MANAGER", "PPC_NUMBER"});
        Model[g].EndUpdate();
    }
    ~TSessionWindow() override
    {
        for (TGridView *v : View)
            delete v;
    }
};

QStringList ShownRows(const TGridModel *m)
{
    QStringList rows;
    for (int r = 0; r < m->RecordCount(); ++r)
        rows << m->Value(r, "PPC_NUMBER").toString() + ':' + m->Value(r, "PPCN_COMMENTS").toString() + ':'
                    + m->State(r);
    return rows;
}

void EditCell(TGridView *view, int rec, const QString &column, const QVariant &value)
{
    const int col = view->GridModel()->ColumnIndex(column);
    const QModelIndex idx = view->model()->index(view->DisplayOfRecord(rec), col);
    QVERIFY(view->model()->setData(idx, value));
}

// 1001 and 1002 changed, 1003 added.
void EditRows(TGridView *view, const std::function<int()> &append)
{
    EditCell(view, 0, "PPCN_COMMENTS", "a2");
    EditCell(view, 1, "PPCN_COMMENTS", "b2");
    const int rec = append();
    QVERIFY(rec >= 0);
    EditCell(view, rec, "PPC_MANAGER", 1);
    EditCell(view, rec, "PPC_NUMBER", 1003);
    EditCell(view, rec, "PPCN_COMMENTS", "new");
}

} // namespace

class TestSilentServer : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    int FLc1 = 0, FLc2 = 0;

    QSqlDatabase Reader() { return FServer.Open("reader"); }
    QString Stored()
    {
        return RowsOf(Reader(), QString("SELECT PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO IN (%1, %2)"
                                        " ORDER BY INT_LCNO, PPC_NUMBER").arg(FLc1).arg(FLc2));
    }
    // The server goes on; the data module's attempts in the background find it.
    void ResumeAndWait()
    {
        QVERIFY(FServer.Resume());
        QSqlDatabase::database("reader", false).close();
        QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), 40000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        // The connect time-out of the settings file is the operator's: a short one here.
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=3\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true);
        QSqlQuery q(Reader());
        QVERIFY(q.exec("SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO LIMIT 2"));
        QVERIFY(q.next());
        FLc1 = q.value(0).toInt();
        QVERIFY(q.next());
        FLc2 = q.value(0).toInt();
    }
    void init()
    {
        QVERIFY(Exec(Reader(), QString("DELETE FROM SCS_M_INTPPC WHERE INT_LCNO IN (%1, %2)").arg(FLc1).arg(FLc2)));
        QVERIFY(Exec(Reader(), QString("INSERT INTO SCS_M_INTPPC VALUES (%1, 1, 1001, 'a'), (%1, 1, 1002, 'b'),"
                                       " (%2, 1, 2001, 'c')").arg(FLc1).arg(FLc2)));
    }
    void cleanup()
    {
        // A failed row leaves no server paused behind it.
        FServer.Resume();
        QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), 40000);
    }
    void cleanupTestCase()
    {
        FDm.reset();
        QSqlDatabase::removeDatabase("reader");
        QSqlDatabase::removeDatabase("killer");
        FServer.Stop();
    }

    // Every connection waits for the server at most the statement time-out, reading or
    // writing, with keep-alive on its socket; connections for long statements wait
    // longer and are watched.
    void connectionsCarryTheTimeOuts()
    {
        const TDBConnectionFactory factory = DM->ConnectionFactory();
        QVERIFY(kDbStatementTimeoutSeconds * 1000 + 4000 <= kBoundMs);
        QCOMPARE(factory.StatementTimeoutSeconds(), kDbStatementTimeoutSeconds);
        QVERIFY(factory.Params().ConnectOptions.contains(
            QString("MYSQL_OPT_READ_TIMEOUT=%1").arg(kDbStatementTimeoutSeconds)));
        QVERIFY(factory.Params().ConnectOptions.contains(
            QString("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(kDbStatementTimeoutSeconds)));
        QVERIFY(factory.ForLongStatements().StatementTimeoutSeconds() > 60);
        QVERIFY(TuneConnectionSocket(DM->Con()));
    }

    // A long statement on a watched connection is not cut while the server answers
    // (it runs past the statement time-out), and is cut within the time-out once the
    // server stops answering.
    void longStatementsAreWatched()
    {
        const TDBConnectionFactory factory = DM->ConnectionFactory().ForLongStatements();
        struct TRun
        {
            bool Ok = false;
            bool Cut = false;
            qint64 Ms = 0;
            QString Error;
        };
        const auto run = [&](int sleepSeconds, TRun *r) {
            return QThread::create([factory, sleepSeconds, r] {
                TThreadConnection con(factory, "TLongStatement");
                QElapsedTimer clock;
                clock.start();
                {
                    TLongStatementWatch watch(factory, con.db());
                    QSqlQuery q(con.db());
                    r->Ok = q.exec(QString("SELECT SLEEP(%1)").arg(sleepSeconds));
                    r->Error = q.lastError().text();
                    if (!r->Ok && !IsConnectionLost(q.lastError(), true))
                        r->Error = "not a lost connection: " + r->Error;
                    r->Cut = watch.Cut();
                }
                r->Ms = clock.elapsed();
            });
        };
        TRun answered;
        std::unique_ptr<QThread> t(run(kDbStatementTimeoutSeconds + 2, &answered));
        t->start();
        QVERIFY(t->wait(60000));
        QVERIFY2(answered.Ok, qPrintable(answered.Error));
        QVERIFY(!answered.Cut);
        QVERIFY(answered.Ms >= (kDbStatementTimeoutSeconds + 2) * 1000);

        TRun silent;
        t.reset(run(60, &silent));
        QElapsedTimer started;
        started.start();
        t->start();
        // Paused once the statement runs on the server (not while it connects).
        QTRY_VERIFY_WITH_TIMEOUT(RowsOf(Reader(), "SELECT ID, INFO FROM information_schema.PROCESSLIST"
                                                  " WHERE INFO = 'SELECT SLEEP(60)'")
                                     .contains("SLEEP(60)"),
                                 60000);
        const qint64 beforePause = started.elapsed();
        QVERIFY(FServer.Pause());
        const bool ended = t->wait(60000);
        QVERIFY(FServer.Resume());
        QVERIFY(ended);
        QVERIFY(!silent.Ok);
        QVERIFY2(!silent.Error.startsWith("not a lost"), qPrintable(silent.Error));
        QVERIFY(silent.Cut);
        // Cut within the bound from the pause (the run's clock started after this one).
        QVERIFY2(silent.Ms - beforePause < kBoundMs, qPrintable(QString::number(silent.Ms - beforePause)));
    }

    void pausedServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pause");
        const QList<QPair<TPause, QString>> saves{{TPause::BeforeSave, "paused before the save"},
                                                  {TPause::DuringSave, "paused during the save"},
                                                  {TPause::AtCommit, "paused at the commit"}};
        for (const QString &kind : {QString("grid editor"), QString("edit session")})
            for (const auto &p : saves)
                QTest::newRow(qPrintable(kind + ", " + p.second)) << kind << int(p.first);
        QTest::newRow("grid editor, paused during the search") << "grid editor" << int(TPause::DuringSearch);
        QTest::newRow("history search, paused during the search") << "history search" << int(TPause::DuringSearch);
    }
    void pausedServer()
    {
        QFETCH(QString, kind);
        QFETCH(int, pause);
        ScriptedMsgDlg boxes;
        TPauseAt at;
        at.Pause = [this] { QVERIFY(FServer.Pause()); };
        if (pause == int(TPause::DuringSave))
            at.AfterRow = 1;
        else if (pause == int(TPause::AtCommit))
            at.AfterRow = kind == "edit session" ? 4 : 3;

        std::unique_ptr<TPausingEditor> editor;
        std::unique_ptr<TSessionWindow> session;
        std::unique_ptr<THistoryWindow> history;
        std::function<void()> save, search;
        std::function<QStringList()> shown;
        QString before = "1001:a,1002:b,2001:c", after = "1001:a2,1002:b2,1003:new,2001:c";
        if (kind == "grid editor") {
            editor = std::make_unique<TPausingEditor>();
            editor->At = &at;
            editor->show();
            editor->SetTCDV_ID(FLc1);
            save = [&] { editor->actSave->trigger(); };
            search = [&] { editor->actSearch->trigger(); };
            shown = [&] { return ShownRows(editor->GridModel()); };
            if (pause != int(TPause::DuringSearch))
                EditRows(editor->cxGrid, [&] {
                    editor->actAdd->trigger();
                    return editor->GridModel()->RecordCount() - 1;
                });
        } else if (kind == "edit session") {
            session = std::make_unique<TSessionWindow>(FLc1, FLc2);
            session->At = &at;
            session->show();
            session->Load(0);
            session->Load(1);
            save = [&] { EditSessionSave(session.get(), session->Session, {}); };
            shown = [&] { return ShownRows(&session->Model[0]) + ShownRows(&session->Model[1]); };
            EditCell(session->View[1], 0, "PPCN_COMMENTS", "c2");
            EditRows(session->View[0], [&] { return session->Model[0].AppendRecord(); });
            after = "1001:a2,1002:b2,1003:new,2001:c2";
        } else {
            history = std::make_unique<THistoryWindow>(nullptr, "THistoryWindow");
            THistoryPanel *panel = history->Panel();
            panel->SetSearchTypes({THistorySearchType{"PPC"}});
            panel->SetColumns({{"PPC_NUMBER", "No"}, {"PPCN_COMMENTS", "Comment"}, {"KEYVALUE", "", 0, false}});
            panel->PeriodValid = [] { return true; };
            panel->Composer = [this](THistorySearch *s) {
                s->SelectList = "PPC_NUMBER, PPCN_COMMENTS, PPC_NUMBER AS KEYVALUE";
                s->SearchPart = " FROM SCS_M_INTPPC WHERE INT_LCNO = :LC";
                s->DefaultOrder = " ORDER BY PPC_NUMBER ";
                s->TieBreak = {"KEYVALUE"};
                s->Params = {{":LC", FLc1}};
                return true;
            };
            history->show();
            search = [&] { history->Search(); };
            shown = [&] {
                QStringList rows;
                const THistoryListModel *m = history->Panel()->Model;
                for (int r = 0; r < m->rowCount(); ++r)
                    rows << m->index(r, 0).data().toString() + ':' + m->index(r, 1).data().toString();
                return rows;
            };
            search();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shown().isEmpty(), 30000);
        const QStringList edited = shown();
        QCOMPARE(Stored(), before);
        QCOMPARE(boxes.count(), 0);

        // The action, the server paused before it or within it.
        const bool saving = pause != int(TPause::DuringSearch);
        if (saving)
            boxes.enqueue({mrYes, mrNo}); // "저장하시겠습니까?"; No to loading the stored rows
        if (pause == int(TPause::BeforeSave) || pause == int(TPause::DuringSearch))
            QVERIFY(FServer.Pause());
        QElapsedTimer took;
        took.start();
        qint64 stall = 0;
        {
            TStallMeter meter;
            if (saving)
                save();
            else
                search();
            stall = meter.LongestMs();
        }
        const qint64 ms = took.elapsed();
        qInfo("said after %lld ms, the longest stall %lld ms", ms, stall);
        QVERIFY(at.AfterRow == 0 || at.Rows >= at.AfterRow);

        // Said within the time-out, the window's thread never held longer.
        QVERIFY2(ms < kBoundMs, qPrintable(QString("%1 ms").arg(ms)));
        QVERIFY2(stall < kBoundMs, qPrintable(QString("stall %1 ms").arg(stall)));
        QCOMPARE(boxes.count(), saving ? 2 : 1);
        const TMsgDlgRequest box = boxes.last();
        QCOMPARE(box.caption, kLostCaption);
        if (pause == int(TPause::AtCommit)) {
            QCOMPARE(box.kind, mkQuestion);
            QCOMPARE(box.text, kUnknown);
        } else {
            QCOMPARE(box.kind, mkError);
            QCOMPARE(box.text, saving ? kLostSave : kLostRead);
        }
        QVERIFY(DM->ConnectionLost());
        // Every edit and row state, every row shown, stays.
        QCOMPARE(shown(), edited);

        // Nothing half written: the commit that went out is stored whole once the
        // server goes on, anything else not at all.
        ResumeAndWait();
        QCOMPARE(Stored(), pause == int(TPause::AtCommit) ? after : before);

        boxes.clear();
        if (!saving) {
            // The search again, without a box.
            search();
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(shown(), edited);
            return;
        }
        at.AfterRow = 0;
        if (pause == int(TPause::AtCommit)) {
            // The rows the unanswered commit inserted are there: the next save says so
            // and asks again, never the database's duplicate key; Yes loads them.
            boxes.enqueue({mrYes, mrYes});
            save();
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().kind, mkQuestion);
            QCOMPARE(boxes.last().caption, QString("저장 결과 확인"));
            QCOMPARE(boxes.last().text, QString("앞서 저장되었는지 알 수 없던 내용이 데이터베이스에 이미 저장되어 있는 것으로 "
                                                "보입니다. 저장된 내용을 다시 조회하시겠습니까? (아니오: 입력한 내용을 그대로 "
                                                "둡니다)"));
            for (const TMsgDlgRequest &b : boxes.requests())
                QVERIFY2(!b.detail.contains("Duplicate") || b.kind == mkQuestion, qPrintable(b.detail));
            QStringList reloaded = shown();
            for (const QString &row : reloaded)
                QVERIFY2(row.endsWith(":N"), qPrintable(reloaded.join(' ')));
            QCOMPARE(Stored(), after);
            return;
        }
        // The next save stores every edit.
        boxes.enqueue(mrYes);
        save();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(Stored(), after);
    }

    // After an unknown outcome answered No, a save that finds nothing of it stored
    // (the server never got the commit) simply saves.
    void unknownOutcomeNotStoredSavesAgain()
    {
        ScriptedMsgDlg boxes;
        TSessionWindow w(FLc1, FLc2);
        w.show();
        w.Load(0);
        w.Load(1);
        EditRows(w.View[0], [&] { return w.Model[0].AppendRecord(); });
        TEditMember last;
        last.Name = "session end";
        last.Dirty = [] { return true; };
        // (the session of the save's own connection, on the save's worker)
        last.Write = [this](QSqlDatabase db) {
            const int id = TestConsole::Scalar(db, "SELECT CONNECTION_ID()");
            Exec(FServer.Open("killer_of_the_save"), QString("KILL CONNECTION %1").arg(id));
            QSqlDatabase::removeDatabase("killer_of_the_save");
            return 0;
        };
        const int member = w.Session.Count();
        w.Session.Add(last);
        boxes.enqueue({mrYes, mrNo});
        EditSessionSave(&w, w.Session, {});
        QCOMPARE(boxes.last().text, kUnknown);
        QVERIFY(DM->SaveOutcomePending(&w));
        w.Session.Member(member).Dirty = [] { return false; };
        boxes.clear();
        boxes.enqueue(mrYes);
        EditSessionSave(&w, w.Session, {});
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QVERIFY(!DM->SaveOutcomePending(&w));
        QCOMPARE(Stored(), QString("1001:a2,1002:b2,1003:new,2001:c"));
    }
};

QTEST_MAIN(TestSilentServer)
#include "tst_silent_server.moc"

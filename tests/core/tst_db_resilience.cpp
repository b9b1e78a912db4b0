// A lost database connection never costs an edit: windows of each kind against a
// MariaDB server of this program alone, whose session is killed before the action,
// killed while a save waits on a lock held by another client, or whose server is
// stopped and started again. For each: the box names the failure, nothing of a
// failed save is stored (an independent connection reads the table), every edit and
// row state stays in the grid, and the next save or search once the server is back
// succeeds without a reload and without a second box.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlError>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/frames/EditSession.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "ExampleEditor.h"
#include "foundation/DbConnection.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"
#include "windowkit/HistoryQuery.h"
#include "windowkit/HistoryStatements.h"
#include "windowkit/ReportFrame.h"
#include "mainwindow/TfdtInfoThreadUnit.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"
#include "network/AppDeviceUnit.h"
#include "network/NetworkData.h"
#include "network/untLinkTool.h"
#include "plans/TodOutputMapUnit.h"
#include "plans/TodMapPages.h"
#include "plans/TodSignalMapUnit.h"
#include "plans/untTcdvTod.h"
#include "transfer/untTCDV_C_DBUpDn.h"
#include "PointEditorSteps.h"
#include "core/texts/KitTexts.h"
#include "control/LcMonitorModel.h"

namespace {

const char *const kDb = "tst_db_resilience";

} // namespace

#include "DbResilienceFixture.h"

namespace {

// ---------------------------------------------------------------- the windows

// What the table needs of a window: open it on its rows, make the edits, save,
// search and show what its grid holds.
class TWindowCase
{
public:
    virtual ~TWindowCase() = default;
    virtual void Open() = 0;
    // Modifies the stored row 1001 (unlocked) and 1002 (the one a lock may hold),
    // adds 1003: the first statement succeeds before the second waits.
    virtual void Edit() = 0;
    virtual void Save() = 0;
    // The grid: "key:text:state" per record.
    virtual QStringList Shown() const = 0;
    // The window's rows as an independent client reads them, before and after the edits.
    virtual QString Stored(QSqlDatabase reader) const = 0;
    virtual QString Before() const = 0;
    virtual QString After() const = 0;
    // Locks the row whose update the save reaches second.
    virtual QString LockSql() const = 0;
    // The edited rows the grid shows ("1001", "1002", "1003" and their texts).
    virtual QStringList EditedRows() const { return {"1001:a2:M", "1002:b2:M", "1003:new:I"}; }
    // The save runs on a worker's connection of its own, not on the console's.
    virtual bool OwnConnection() const { return false; }
    // The save alone, without what follows it on the console's connection.
    virtual void SaveOnly() { Save(); }
};

QString RowsOf(QSqlDatabase db, const QString &sql);

// The priority entries of one intersection or two.
class TPpcCase : public TWindowCase
{
public:
    int Lc1 = 0, Lc2 = 0;
    bool BothGrids = false;
    QString Stored(QSqlDatabase reader) const override
    {
        const QString sql = "SELECT PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = %1 ORDER BY PPC_NUMBER";
        return RowsOf(reader, sql.arg(Lc1)) + '|' + RowsOf(reader, sql.arg(Lc2));
    }
    QString Before() const override { return "1001:a,1002:b|2001:c"; }
    QString After() const override
    {
        return BothGrids ? "1001:a2,1002:b2,1003:new|2001:c2" : "1001:a2,1002:b2,1003:new|2001:c";
    }
    QString LockSql() const override
    {
        return QString("SELECT * FROM SCS_M_INTPPC WHERE INT_LCNO = %1 AND PPC_NUMBER = 1002 FOR UPDATE").arg(Lc1);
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

// A one-grid editor: the kit's example editor, saved through its save action.
class TOneGridCase : public TPpcCase
{
public:
    std::unique_ptr<TfrmExampleEditor> W;
    bool OwnConnection() const override { return true; }
    void Open() override
    {
        W = std::make_unique<TfrmExampleEditor>();
        W->show();
        W->SetTCDV_ID(Lc1);
    }
    void Edit() override
    {
        EditRows(W->cxGrid, [this] {
            W->actAdd->trigger();
            return W->GridModel()->RecordCount() - 1;
        });
    }
    void Save() override { W->actSave->trigger(); }
    QStringList Shown() const override { return ShownRows(W->GridModel()); }
};

// A window of several grids saved in one edit session: the rows of the
// intersection in one grid, those of a second intersection in the other.
class TSessionWindow : public QWidget
{
public:
    TGridModel Model[2];
    TGridView *View[2] = {};
    TEditSession Session;
    int Lc[2] = {};
    int Loads = 0;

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
                [lc](QSqlDatabase db, const TGridRow &row) { SaveRow(db, lc, row); }, [this, g] { Load(g); });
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
        ++Loads;
        QSqlQuery q(DM->Con());
        q.prepare("SELECT PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = :LC"
                  " ORDER BY PPC_NUMBER");
        q.bindValue(":LC", Lc[g]);
        Model[g].BeginUpdate();
        Model[g].Clear();
        if (DM->ExecPrepared(q))
            Model[g].LoadQuery(q, {"PPC_MANAGER", "PPC_NUMBER"});
        Model[g].EndUpdate();
    }
    ~TSessionWindow() override
    {
        // The views go before the models they show.
        for (TGridView *v : View)
            delete v;
    }
};

class TSessionCase : public TPpcCase
{
public:
    std::unique_ptr<TSessionWindow> W;
    TSessionCase() { BothGrids = true; }
    bool OwnConnection() const override { return true; }
    void Open() override
    {
        W = std::make_unique<TSessionWindow>(Lc1, Lc2);
        W->show();
        W->Load(0);
        W->Load(1);
    }
    void Edit() override
    {
        // The second grid's row goes first in the transaction, then the first grid's.
        EditCell(W->View[1], 0, "PPCN_COMMENTS", "c2");
        EditRows(W->View[0], [this] { return W->Model[0].AppendRecord(); });
    }
    void Save() override { EditSessionSave(W.get(), W->Session, {}); }
    QStringList Shown() const override { return ShownRows(&W->Model[0]) + ShownRows(&W->Model[1]); }
};

// A register of the road network's applications: the devices, saved without a question.
class TRegisterCase : public TWindowCase
{
public:
    std::unique_ptr<TAppDeviceForm> W;
    bool OwnConnection() const override { return true; }
    void Open() override
    {
        W = std::make_unique<TAppDeviceForm>();
        W->show();
        W->actSearch->trigger();
    }
    void Edit() override
    {
        TGridView *v = W->gtvGrid;
        EditCell(v, 0, "DEVICE_NAME", "a2");
        EditCell(v, 1, "DEVICE_NAME", "b2");
        W->actAdd->trigger();
        const int rec = W->GridModel()->RecordCount() - 1;
        EditCell(v, rec, "IMEI_NO", "350000000001003");
        EditCell(v, rec, "DEVICE_NAME", "new");
    }
    void Save() override { W->actSave->trigger(); }
    QStringList Shown() const override
    {
        QStringList rows;
        const TGridModel *m = W->GridModel();
        for (int r = 0; r < m->RecordCount(); ++r)
            rows << m->Value(r, "IMEI_NO").toString().right(4) + ':' + m->Value(r, "DEVICE_NAME").toString() + ':'
                        + m->State(r);
        return rows;
    }
    QString Stored(QSqlDatabase reader) const override
    {
        return RowsOf(reader, "SELECT RIGHT(IMEI_NO, 4), DEVICE_NAME FROM SCS_M_APP_DEVICE ORDER BY IMEI_NO");
    }
    QString Before() const override { return "1001:a,1002:b"; }
    QString After() const override { return "1001:a2,1002:b2,1003:new"; }
    QString LockSql() const override
    {
        return "SELECT * FROM SCS_M_APP_DEVICE WHERE IMEI_NO = '350000000001002' FOR UPDATE";
    }
};

// A report: its search runs the frame's statement.
// The node editor window on its recording page: nodes 9001001 and 9001002 are
// stored ("a", "b"); its save writes the changed rows in one transaction, then the
// page loads again and the success box follows the page's end of loading.
class TNodeEditorCase : public TWindowCase
{
public:
    std::shared_ptr<TRecordingLoadPage> Page;
    std::unique_ptr<TSimplePointEditor> W;
    void Open() override
    {
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers")); // where the save puts the node layer
        ConsoleConnection();
        PointEditorSteps::InstallRecordingPages(&Page);
        W = PointEditorSteps::Open(true);
        PointEditorSteps::AppendStored(W.get());
    }
    // The console's connection, which the save does not use, answering: one lost
    // meanwhile is made again, as the console's own reconnection does.
    static void ConsoleConnection()
    {
        if (QSqlQuery(DM->Con()).exec("SELECT 1"))
            return;
        QSqlDatabase db = DM->Con();
        db.close();
        QVERIFY(DM->Reconnect());
    }
    int RowOf(const QString &id) const
    {
        const QList<TNetRow> rows = W->Model().Rows();
        for (int r = 0; r < rows.size(); ++r)
            if (rows.at(r).ID == id)
                return r;
        return -1;
    }
    void Edit() override
    {
        QVERIFY(W->EditCell(RowOf("9001001"), 1, "a2"));
        QVERIFY(W->EditCell(RowOf("9001002"), 1, "b2"));
        W->PageMessage("insertNode", {"37.8", "127.4", 900});
        int added = -1;
        for (int r = 0; r < W->Model().Rows().size(); ++r)
            if (W->Model().Rows().at(r).State == "I")
                added = r;
        QVERIFY(added >= 0);
        QVERIFY(W->EditCell(added, 0, "9001003"));
        QVERIFY(W->EditCell(added, 1, "new"));
    }
    void Save() override
    {
        W->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        if (W->Model().Rows().isEmpty()) { // saved: the page loads the stored nodes again
            // (on the console's connection, which the save does not use: one lost
            // meanwhile is made again first, as the console's own reconnection does)
            ConsoleConnection();
            PointEditorSteps::AppendStored(W.get());
        }
    }
    QStringList Shown() const override
    {
        QStringList rows;
        for (const TNetRow &row : W->Model().Rows())
            if (row.ID.startsWith("900100"))
                rows << row.ID.right(4) + ':' + row.Name + ':' + row.State;
        return rows;
    }
    QString Stored(QSqlDatabase reader) const override
    {
        return RowsOf(reader, "SELECT RIGHT(NODE_ID, 4), NODE_NAME FROM SCS_M_NODE WHERE NODE_ID LIKE '900100_'"
                              " ORDER BY NODE_ID");
    }
    QString Before() const override { return "1001:a,1002:b"; }
    QString After() const override { return "1001:a2,1002:b2,1003:new"; }
    QString LockSql() const override { return "SELECT * FROM SCS_M_NODE WHERE NODE_ID = '9001002' FOR UPDATE"; }
    // (it waits for another writer of the network on a worker, as the network editor does)
    bool OwnConnection() const override { return true; }
    void SaveOnly() override
    {
        W->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
    }
};

class TPpcReport : public TReportWindow
{
public:
    int Lc = 0;
    explicit TPpcReport(int lc) : TReportWindow(nullptr, "TPpcReport"), Lc(lc)
    {
        SetColumns({TGridColumn("PPC_NUMBER"), TGridColumn("PPCN_COMMENTS")}, false);
        FinishCreate();
    }
    void actSearchExecute() override
    {
        FillFromQuery("SELECT PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = :LC ORDER BY PPC_NUMBER",
                      {{":LC", Lc}});
    }
};

} // namespace

class TestDbResilience : public QObject
{
    Q_OBJECT
    TOwnServer FServer;
    std::unique_ptr<TestConsole::Folder> FFolder;
    std::unique_ptr<TDM> FDm;
    int FLc1 = 0, FLc2 = 0;

    QSqlDatabase Reader() { return FServer.Open("reader"); }

    QString Stored(int lc)
    {
        return RowsOf(Reader(), QString("SELECT PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = %1"
                                        " ORDER BY PPC_NUMBER").arg(lc));
    }
    qint64 SessionId() { return TestConsole::Scalar(DM->Con(), "SELECT CONNECTION_ID()"); }
    void Kill(qint64 id) { QVERIFY(Exec(FServer.Open("killer"), QString("KILL CONNECTION %1").arg(id))); }
    void Restart()
    {
        QVERIFY(FServer.Stop());
        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        QSqlDatabase::database("killer", false).close();
        QSqlDatabase::database("locker", false).close();
    }
    void ResetRows()
    {
        QVERIFY(Exec(Reader(), QString("DELETE FROM SCS_M_INTPPC WHERE INT_LCNO IN (%1, %2)").arg(FLc1).arg(FLc2)));
        QVERIFY(Exec(Reader(), QString("INSERT INTO SCS_M_INTPPC VALUES (%1, 1, 1001, 'a'), (%1, 1, 1002, 'b'),"
                                       " (%2, 1, 2001, 'c')").arg(FLc1).arg(FLc2)));
        QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 2 WHERE SA_WEEK = 1 AND SA_NO ="
                                       " (SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = %1)").arg(FLc1)));
        QVERIFY(Exec(Reader(), "DELETE FROM SCS_M_NODE WHERE NODE_ID LIKE '900100_'"));
        QVERIFY(Exec(Reader(), "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES"
                               " ('9001001', 'a', 37.51, 127.01), ('9001002', 'b', 37.52, 127.02)"));
        QVERIFY(Exec(Reader(), "DELETE FROM SCS_M_APP_DEVICE"));
        QVERIFY(Exec(Reader(), "INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME, CREATE_DATE) VALUES"
                               " ('350000000001001', 'a', '2026-01-01 00:00:00'),"
                               " ('350000000001002', 'b', '2026-01-02 00:00:00')"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(SetUpServer(FServer, kDb));
        FFolder = std::make_unique<TestConsole::Folder>(kDb, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=5\n", FServer.Port);
        FDm = std::make_unique<TDM>(FFolder->path(), "signal-console");
        DM = FDm.get();
        QVERIFY(FDm->DataModuleCreate());
        FDm->SetErrorFilterActive(true); // as once the main window exists
        QSqlQuery q(Reader());
        QVERIFY(q.exec("SELECT INT_LCNO FROM SCS_M_INTLC ORDER BY INT_LCNO LIMIT 2"));
        QVERIFY(q.next());
        FLc1 = q.value(0).toInt();
        QVERIFY(q.next());
        FLc2 = q.value(0).toInt();
    }
    void init() { ResetRows(); }
    void cleanupTestCase()
    {
        FDm.reset();
        for (const char *n : {"reader", "killer", "locker"})
            QSqlDatabase::removeDatabase(n);
        FServer.Stop();
    }

    // ------------------------------------------------------------ saves

    void saveSurvivesALostConnection_data()
    {
        FaultTable({"one grid editor", "several grids", "register", "node editor"},
                   {TFault::KilledBefore, TFault::KilledInSave, TFault::ServerRestart});
    }
    void saveSurvivesALostConnection()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        std::unique_ptr<TWindowCase> w;
        if (kind == "register") {
            w = std::make_unique<TRegisterCase>();
        } else if (kind == "node editor") {
            w = std::make_unique<TNodeEditorCase>();
        } else {
            std::unique_ptr<TPpcCase> c;
            if (kind == "one grid editor")
                c = std::make_unique<TOneGridCase>();
            else
                c = std::make_unique<TSessionCase>();
            c->Lc1 = FLc1;
            c->Lc2 = FLc2;
            w = std::move(c);
        }
        w->Open();
        w->Edit();
        const QStringList edited = w->Shown();
        for (const QString &row : w->EditedRows())
            QVERIFY2(edited.contains(row), qPrintable(edited.join(' ')));
        QCOMPARE(w->Stored(Reader()), w->Before());
        // the register and the node editor save without a question
        const bool asks = kind != "register" && kind != "node editor";
        boxes.clear();

        std::unique_ptr<TKillWhenWaiting> killer;
        QSqlDatabase locker;
        const bool own = w->OwnConnection();
        if (fault == int(TFault::KilledBefore)) {
            Kill(SessionId());
            if (own) {
                // the console's lost connection is not the save's: it stores every edit
                // and no box says otherwise (the console's own connection is found lost
                // and made again by its next statement of its own)
                if (asks)
                    boxes.enqueue(mrYes); // "저장하시겠습니까?"
                w->SaveOnly();
                const QList<TMsgDlgRequest> said = boxes.requests();
                QCOMPARE(w->Stored(Reader()), w->After());
                for (const TMsgDlgRequest &box : said)
                    QVERIFY2(box.caption != KIT_T(T_SaveFailCaption)
                                 && box.caption != QString("데이터베이스 연결 끊김"),
                             qPrintable(box.text));
                return;
            }
        } else if (fault == int(TFault::KilledInSave)) {
            // Row 1002 locked by another client: the save's second statement waits there
            // (killed: the session that waits in it, the console's or the save's own).
            locker = FServer.Open("locker");
            QVERIFY(locker.transaction());
            QVERIFY(Exec(locker, w->LockSql()));
            killer = std::make_unique<TKillWhenWaiting>(FServer, own ? -1 : SessionId());
        } else {
            QVERIFY(FServer.Stop());
        }

        if (asks)
            boxes.enqueue(mrYes); // "저장하시겠습니까?"
        w->Save();
        const bool killed = killer ? killer->Wait() : true;
        if (locker.isOpen())
            locker.rollback();
        QVERIFY(killed);
        // The box names the failure and says the edits are kept.
        QCOMPARE(boxes.count(), asks ? 2 : 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
        QCOMPARE(boxes.last().text, QString("데이터베이스 연결이 끊어져 저장하지 못했습니다. 입력한 내용은 그대로 "
                                            "있습니다. 연결이 복구되면 다시 저장하십시오."));
        QVERIFY(!boxes.last().detail.isEmpty());
        QVERIFY(DM->ConnectionLost() || fault != int(TFault::ServerRestart) || own);
        // Every edit and row state is still in the grid.
        QCOMPARE(w->Shown(), edited);

        if (fault == int(TFault::ServerRestart)) {
            if (!own)
                QCOMPARE(DM->ConnectionStatusText(), QString("데이터베이스 연결 끊김 - 재연결 중"));
            QVERIFY(FServer.Start());
            QSqlDatabase::database("reader", false).close();
        }
        // Nothing of the failed save was stored.
        QCOMPARE(w->Stored(Reader()), w->Before());

        // The next save, once the server is back, writes every edit: no reload
        // before it, no second error box.
        boxes.clear();
        if (asks)
            boxes.enqueue(mrYes);
        w->Save();
        // (a window saving on a connection of its own reads its rows again on the
        // console's, which may tell of the outage first)
        if (own)
            QVERIFY(boxes.count() >= 1);
        else
            QCOMPARE(boxes.count(), asks ? 2 : 1);
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(w->Stored(Reader()), w->After());
        QVERIFY(!DM->ConnectionLost());
        if (!own || fault == int(TFault::ServerRestart))
            QCOMPARE(DM->ConnectionStatusText(), QString("데이터베이스 연결 복구됨"));
    }

    // A commit that went out and was never answered (the session ended right after
    // the last statement): whether it was stored is unknown, so the operator is
    // asked; the grids load the stored rows only on Yes and keep every edit on No.
    void commitUnanswered_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("keep the edits") << int(mrNo);
        QTest::newRow("load the stored rows") << int(mrYes);
    }
    void commitUnanswered()
    {
        QFETCH(int, answer);
        ScriptedMsgDlg boxes;
        TSessionCase c;
        c.Lc1 = FLc1;
        c.Lc2 = FLc2;
        c.Open();
        c.Edit();
        const QStringList edited = c.Shown();
        TEditMember last;
        last.Name = "session end";
        last.Dirty = [] { return true; };
        // (the session of the save's own connection, on the save's worker)
        last.Write = [this](QSqlDatabase db) {
            const qint64 id = TestConsole::Scalar(db, "SELECT CONNECTION_ID()");
            {
                QSqlDatabase killer = FServer.Open("killer_of_the_save");
                QSqlQuery kill(killer);
                kill.exec(QString("KILL CONNECTION %1").arg(id));
            }
            QSqlDatabase::removeDatabase("killer_of_the_save");
            return 0;
        };
        c.W->Session.Add(last);
        const int loads = c.W->Loads;
        boxes.enqueue({mrYes, answer});
        c.Save();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkQuestion);
        QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
        QCOMPARE(boxes.last().text, QString("저장을 요청한 뒤 데이터베이스 연결이 끊어져 저장되었는지 알 수 없습니다. "
                                            "저장된 내용을 다시 조회하시겠습니까? (아니오: 입력한 내용을 그대로 둡니다)"));
        // The server ended the session before the commit: nothing was stored.
        QCOMPARE(Stored(FLc1), QString("1001:a,1002:b"));
        if (answer == mrNo) {
            QCOMPARE(c.Shown(), edited);
            QCOMPARE(c.W->Loads, loads);
        } else {
            QCOMPARE(c.Shown(), QStringList({"1001:a:N", "1002:b:N", "2001:c:N"}));
            QVERIFY(!DM->ConnectionLost());
        }
    }

    // Windows that run their own transaction (the network editor, the copy windows)
    // with the kit's transaction calls: a start, statement or commit that finds the
    // session gone hands it to the data module, so that their next save works.
    void ownTransactionsFindTheConnectionAgain_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("transaction start") << "start";
        QTest::newRow("statement") << "statement";
        QTest::newRow("commit") << "commit";
    }
    void ownTransactionsFindTheConnectionAgain()
    {
        QFETCH(QString, where);
        ScriptedMsgDlg boxes;
        const auto insert = [this](int number) {
            // (rows only added, bound to no rows read: the kit's runners let them through in this scope only)
            const TWholeWriteScope added("the test's own rows");
            ExecSqlOrThrow(DM->Con(), "INSERT INTO SCS_M_INTPPC VALUES (:LC, 1, :N, 'own')", {{":LC", FLc1}, {":N", number}});
        };
        const qint64 id = SessionId();
        if (where == "start") {
            Kill(id);
            QVERIFY(!ConStartTransaction(DM->Con()));
        } else {
            QVERIFY(ConStartTransaction(DM->Con()));
            insert(1004);
            Kill(id);
            if (where == "statement") {
                bool failed = false;
                try {
                    insert(1005);
                } catch (const EGridSaveError &e) {
                    failed = IsConnectionLost(e.DbError());
                }
                QVERIFY(failed);
                ConRollback(DM->Con());
            } else {
                QVERIFY(!ConCommit(DM->Con()));
            }
        }
        QCOMPARE(Stored(FLc1), QString("1001:a,1002:b")); // the server rolled the session back
        // The next transaction runs on a new session and is stored.
        QVERIFY(ConStartTransaction(DM->Con()));
        insert(1006);
        QVERIFY(ConCommit(DM->Con()));
        QVERIFY(SessionId() != id);
        QCOMPARE(Stored(FLc1), QString("1001:a,1002:b,1006:own"));
        QCOMPARE(boxes.count(), 0);
    }

    // The network editor's save (nodes, links and detectors in one transaction) on a
    // session killed while its second node waits on a lock: the result names the
    // lost connection, nothing is stored, and the same rows save on the next try.
    void networkEditorSaveKilledInTheSave()
    {
        QSqlQuery q(Reader());
        QVERIFY(q.exec("SELECT NODE_ID, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID LIMIT 2"));
        QList<TNetRow> nodes;
        while (q.next()) {
            TNetRow r;
            r.State = "M";
            r.ID = r.TmpID = q.value(0).toString();
            r.Name = "renamed " + r.ID;
            r.Lat = q.value(1).toString();
            r.Lng = q.value(2).toString();
            nodes << r;
        }
        QCOMPARE(nodes.size(), 2);
        const QString names = QString("SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE WHERE NODE_ID IN ('%1', '%2')"
                                      " ORDER BY NODE_ID").arg(nodes[0].ID, nodes[1].ID);
        const QString before = RowsOf(Reader(), names);
        NetworkData::TSaveInput in;
        in.Nodes = nodes;
        in.NodeGeoJson = in.LinkGeoJson = NetworkData::EmptyCollection();
        in.DBType = dtMariaDB;
        in.GeometryFunc = DM->G_GEOMETRY_FUNC;
        in.AppPath = FFolder->path() + "/";

        QSqlDatabase locker = FServer.Open("locker");
        QVERIFY(locker.transaction());
        QVERIFY(Exec(locker, QString("SELECT * FROM SCS_M_NODE WHERE NODE_ID = '%1' FOR UPDATE").arg(nodes[1].ID)));
        TKillWhenWaiting killer(FServer, SessionId());
        const NetworkData::TSaveResult failed = NetworkData::SaveNetwork(DM->Con(), in);
        const bool killed = killer.Wait();
        locker.rollback();
        QVERIFY(killed);
        QVERIFY(!failed.Ok);
        QVERIFY2(IsConnectionLost(failed.DbError), qPrintable(failed.Msg));
        QVERIFY(!failed.OutcomeUnknown);
        QCOMPARE(RowsOf(Reader(), names), before);

        const NetworkData::TSaveResult saved = NetworkData::SaveNetwork(DM->Con(), in);
        QVERIFY2(saved.Ok, qPrintable(saved.Msg));
        QCOMPARE(RowsOf(Reader(), names), QString("%1:renamed %1,%2:renamed %2").arg(nodes[0].ID, nodes[1].ID));
    }

    // ------------------------------------------------------------ reads

    // A search on a killed session runs again on the new connection (no box); with
    // the server away it shows the error and keeps its rows, never "no results"; the
    // search after the server is back fills the grid without a box.
    void searchSurvivesALostConnection_data()
    {
        FaultTable({"one grid editor", "register", "report", "history search", "history window",
                    "transfer centre side"},
                   {TFault::KilledBefore, TFault::ServerRestart});
    }
    void searchSurvivesALostConnection()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        std::unique_ptr<TfrmExampleEditor> editor;
        std::unique_ptr<TPpcReport> report;
        std::unique_ptr<TfrmTCDV_C_DBUpDn> transfer;
        std::unique_ptr<THistoryWindow> historyWindow;
        TRegisterCase reg;
        QStringList history;
        std::function<bool()> search;
        std::function<QStringList()> shown;
        if (kind == "one grid editor") {
            editor = std::make_unique<TfrmExampleEditor>();
            editor->show();
            search = [&] {
                editor->actSearch->trigger();
                return true;
            };
            shown = [&] { return ShownRows(editor->GridModel()); };
            editor->SetTCDV_ID(FLc1);
        } else if (kind == "register") {
            // Its load reads through the data module's query opener.
            reg.Open();
            search = [&] {
                reg.W->actSearch->trigger();
                return true;
            };
            shown = [&] { return reg.Shown(); };
        } else if (kind == "report") {
            report = std::make_unique<TPpcReport>(FLc1);
            report->show();
            search = [&] {
                report->actSearchExecute();
                return true;
            };
            shown = [&] {
                QStringList rows;
                for (int r = 0; r < report->Model->RecordCount(); ++r)
                    rows << report->Model->Value(r, 0).toString() + ':' + report->Model->Value(r, 1).toString();
                return rows << report->StatusPane->text();
            };
            search();
        } else if (kind == "history window") {
            // The history frame over the priority entries of one intersection. Its count
            // runs on a thread of its own, which never touches the data module's connection.
            QTest::failOnWarning(QRegularExpression("does not belong to the calling thread|Timers cannot be started"));
            historyWindow = std::make_unique<THistoryWindow>(nullptr, "THistoryWindow");
            THistoryPanel *panel = historyWindow->Panel();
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
            historyWindow->show();
            search = [&] {
                historyWindow->Search();
                return true;
            };
            shown = [&] {
                QStringList rows;
                const THistoryListModel *m = historyWindow->Panel()->Model;
                for (int r = 0; r < m->rowCount(); ++r)
                    rows << m->index(r, 0).data().toString() + ':' + m->index(r, 1).data().toString();
                return rows << historyWindow->Panel()->spStatus->text();
            };
            search();
        } else if (kind == "transfer centre side") {
            // The centre side of the weekly plan: choosing the controller again reads it.
            transfer = std::make_unique<TfrmTCDV_C_DBUpDn>();
            transfer->setAttribute(Qt::WA_DeleteOnClose, false);
            transfer->show();
            transfer->SetTCDV_ID(FLc1);
            transfer->PageControl()->setCurrentIndex(int(ttWeekHolyDayPlan));
            search = [&] {
                transfer->SetTCDV_ID(FLc1);
                return true;
            };
            shown = [&] {
                QStringList rows;
                for (int d = 1; d <= 7; ++d)
                    rows << QString("week%1:%2").arg(d).arg(transfer->Label(QString("lblHWeekPlan%1").arg(d))->text());
                return rows << transfer->HWeekPlan.toHex() << QString::number(transfer->TCDV_ID());
            };
        } else {
            // The history frame's statement runner, as its list, count and export use it.
            search = [&] {
                QSqlQuery q(DM->Con());
                QSqlError e;
                if (!HistoryExec(q, "SELECT PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = :LC"
                                    " ORDER BY PPC_NUMBER", {{":LC", FLc1}}, &e)) {
                    history = QStringList{"error"};
                    return IsConnectionLost(e);
                }
                history.clear();
                while (q.next())
                    history << q.value(0).toString() + ':' + q.value(1).toString();
                return true;
            };
            shown = [&] { return history; };
            search();
        }
        // A stored change that only a search after the failure can show.
        const auto Change = [&] {
            QVERIFY(Exec(Reader(), "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = 'z' WHERE PPC_NUMBER = 1001"));
            QVERIFY(Exec(Reader(), "UPDATE SCS_M_APP_DEVICE SET DEVICE_NAME = 'z' WHERE IMEI_NO = '350000000001001'"));
            QVERIFY(Exec(Reader(), QString("UPDATE SCS_M_SAWPLAN SET SA_DPLAN = 9 WHERE SA_WEEK = 1 AND SA_NO ="
                                           " (SELECT INT_SANO FROM SCS_M_INTLC WHERE INT_LCNO = %1)").arg(FLc1)));
        };
        // The demo city's weekly plan of the first intersection's group: 2 1 1 1 1 1 3.
        const bool centreSide = kind == "transfer centre side";
        const QString storedRow = centreSide ? "week1:2 week2:1 week3:1 week4:1 week5:1 week6:1 week7:3 02010101010103"
                                             : "1001";
        const QString changedRow = centreSide ? "week1:9 week2:1" : "1001:z";
        const QStringList before = shown();
        QVERIFY2(before.join(' ').contains(storedRow), qPrintable(before.join(' ')));
        QCOMPARE(boxes.count(), 0);

        if (fault == int(TFault::KilledBefore)) {
            const qint64 id = SessionId();
            Kill(id);
            Change();
            QVERIFY(search());
            QCOMPARE(boxes.count(), 0);
            QVERIFY2(shown().join(' ').contains(changedRow), qPrintable(shown().join(' ')));
            QVERIFY(SessionId() != id);
            return;
        }

        QVERIFY(FServer.Stop());
        QVERIFY(search());
        if (kind == "history search") {
            // The runner reports the lost connection; the frame shows it.
            QCOMPARE(history, QStringList{"error"});
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().kind, mkError);
            QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
            QCOMPARE(boxes.last().text, QString("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다."));
            QCOMPARE(shown(), before); // the rows stay; never "no results"
        }
        QVERIFY(DM->ConnectionLost());
        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        Change();
        boxes.clear();
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        QVERIFY(search());
        QCOMPARE(boxes.count(), 0);
        QVERIFY2(shown().join(' ').contains(changedRow), qPrintable(shown().join(' ')));
        QVERIFY(!DM->ConnectionLost());
    }

    // Statements the operator did not start (lookups, the monitoring refresh) show
    // one box for an outage, not one per statement; a new outage shows one again,
    // and a killed session costs a lookup nothing.
    void backgroundErrorsShowOneBoxPerOutage()
    {
        ScriptedMsgDlg boxes;
        const QString name = GetLcName(FLc1);
        QVERIFY(name != KIT_T(T_NotExist));
        for (int outage = 1; outage <= 2; ++outage) {
            QVERIFY(FServer.Stop());
            for (int i = 0; i < 3; ++i)
                QCOMPARE(GetLcName(FLc1), KIT_T(T_NotExist));
            QCOMPARE(boxes.count(), outage);
            QCOMPARE(boxes.last().kind, mkError);
            QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
            QVERIFY(FServer.Start());
            QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
            QCOMPARE(GetLcName(FLc1), name);
            QVERIFY(!DM->ConnectionLost());
        }
        Kill(SessionId());
        QCOMPARE(GetLcName(FLc1), name);
        QCOMPARE(boxes.count(), 2);
    }

    // With the server away, the data module tries again in the background with a
    // growing pause, and comes back by itself once the server answers.
    void reconnectsInTheBackground()
    {
        ScriptedMsgDlg boxes;
        QVERIFY(FServer.Stop());
        QSqlError e;
        QVERIFY(!DM->RunRead([](QSqlDatabase db, QSqlError *err) {
            QSqlQuery q(db);
            if (q.exec("SELECT 1"))
                return true;
            *err = StatementError(q);
            return false;
        }, &e));
        QVERIFY2(IsConnectionLost(e), qPrintable(e.text()));
        QVERIFY(DM->ConnectionLost());
        QCOMPARE(DM->ConnectionStatusText(), QString("데이터베이스 연결 끊김 - 재연결 중"));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        QCOMPARE(DM->ConnectionStatusText(), QString("Database connection lost - reconnecting"));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QTRY_VERIFY_WITH_TIMEOUT(DM->ReconnectDelay() > 0, 30000); // after the attempt made at once
        QVERIFY(DM->ReconnectDelay() <= 10000);
        QVERIFY(FServer.Start());
        QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), 60000); // the next background attempt (at most 10 s away)
        QVERIFY(DM->Connected());
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        QCOMPARE(DM->ConnectionStatusText(), QString("Database connection restored"));
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QCOMPARE(boxes.count(), 0);
        // The "restored" text goes after a while, and the status bar is told.
        QSignalSpy changed(DM, &TDM::connectionStateChanged);
        // Twice the time it is shown tells a text that goes from one that stays, however
        // late a loaded machine turns the timer.
        QTRY_COMPARE_WITH_TIMEOUT(DM->ConnectionStatusText(), QString(), 2 * TDM::RestoredShownMs);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toBool(), false);
    }

    // A read that fails on a lost connection is the outage however it fails: its
    // statement run as a text, its statement's preparation (the intersection
    // monitor's memo, prepared and then run), or the connection's opening. The read
    // says so with the driver's own error, and its box names the database.
    void readFailsOnALostConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("run as a text, the server paused") << "exec";
        QTest::newRow("prepared, the server paused") << "prepare";
        QTest::newRow("the connection's opening, the server stopped") << "open";
    }
    void readFailsOnALostConnection()
    {
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        const auto read = [&](QSqlDatabase db, QSqlError *e) {
            if (how == "exec") {
                QSqlQuery q(db);
                if (q.exec(QString("SELECT INT_COMMENTS FROM SCS_M_INTLC WHERE INT_LCNO = %1").arg(FLc1)))
                    return true;
                *e = StatementError(q);
                return false;
            }
            return ::LoadComments(db, FLc1, e).has_value() || !e->isValid();
        };
        // the connection the read runs on is open and has read before
        QSqlError e;
        QVERIFY2(DM->RunRead(read, &e), qPrintable(e.text()));
        QVERIFY(how == "open" ? FServer.Stop() : FServer.Pause());
        const bool ok = DM->RunRead(read, &e);
        QVERIFY(how == "open" ? FServer.Start() : FServer.Resume());
        QVERIFY(!ok);
        QVERIFY2(IsConnectionLost(e), qPrintable(e.text() + " [" + e.nativeErrorCode() + "]"));
        QVERIFY(DM->ConnectionLost());
        DM->ShowDbError(nullptr, e, DM->Text("IDS_5"), DM->Text("IDS_4"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
        QTRY_VERIFY_WITH_TIMEOUT(!DM->ConnectionLost(), 60000);
        QVERIFY2(DM->RunRead(read, &e), qPrintable(e.text()));
    }

    // A reload of the time-plan editor's signal map or output map that finds the
    // session killed fails with the lost connection and leaves its grids as they
    // were, edits included: the page keeps them and says so.
    void mapReloadKeepsItsGrids_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("signal map ring") << "signal map ring";
        QTest::newRow("output map") << "output map";
    }
    void mapReloadKeepsItsGrids()
    {
        QFETCH(QString, grid);
        TGridModel ring, outputs, lsuTypes;
        const bool isRing = grid == "signal map ring";
        const auto load = [&](QSqlError *e) {
            return isRing ? TodSignalMap::LoadRing(DM->Con(), &ring, FLc1, 1, 1, nullptr, e) >= 0
                          : TodOutputMap::LoadOutputMap(DM->Con(), &outputs, &lsuTypes, FLc1, nullptr, e);
        };
        const auto cells = [](const TGridModel &m) {
            QStringList all;
            for (int r = 0; r < m.RecordCount(); ++r)
                for (int c = 0; c < m.ColumnCount(); ++c)
                    all << m.Value(r, c).toString();
            return all;
        };
        QSqlError e;
        QVERIFY2(load(&e), qPrintable(e.text()));
        TGridModel &edited = isRing ? ring : outputs;
        QVERIFY(edited.RecordCount() > 1);
        edited.SetValue(1, 2, 7); // the operator's edit
        const QStringList before = cells(edited) + cells(lsuTypes);

        Kill(SessionId());
        QVERIFY(!load(&e));
        QVERIFY2(IsConnectionLost(e), qPrintable(e.text()));
        QCOMPARE(cells(edited) + cells(lsuTypes), before);
        DM->ConError(e); // as the page hands it on: closed, and opened again
        QVERIFY(DM->Reconnect());
    }

    // The time-plan editor's map pages with the server stopped: a search of the
    // shown intersection says that the connection is lost and keeps both pages'
    // grids, still editable; once the server is back the next search loads.
    void todMapPagesKeepTheirGrids()
    {
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(FLc1);
        w.show();
        TTodMapPages *maps = w.MapPagesForTest();
        const QList<TGridModel *> models{maps->RingModel(1), maps->RingModel(2), maps->OutputModelForTest(),
                                         maps->LsuTypeModelForTest()};
        const auto cells = [&] {
            QStringList all;
            for (const TGridModel *m : models) {
                all << QString::number(m->RecordCount());
                for (int r = 0; r < m->RecordCount(); ++r)
                    for (int c = 0; c < m->ColumnCount(); ++c)
                        all << m->Value(r, c).toString();
            }
            return all;
        };
        QVERIFY(maps->RingModel(1)->RecordCount() > 0);
        QVERIFY(maps->OutputModelForTest()->RecordCount() > 0);
        const QStringList before = cells();
        boxes.clear();

        QVERIFY(FServer.Stop());
        maps->actSignalMapSearch->trigger();
        maps->actInOutPedSearch->trigger();
        QCOMPARE(boxes.count(), 2);
        for (const auto &box : boxes.requests()) {
            QCOMPARE(box.caption, QString("데이터베이스 연결 끊김"));
            QCOMPARE(box.text, QString("데이터베이스 연결이 끊어져 조회하지 못했습니다. 화면의 내용은 그대로 있습니다."));
        }
        QCOMPARE(cells(), before);
        for (const TGridModel *m : models)
            QVERIFY(!m->ReadOnly());
        QVERIFY(maps->actSignalMapSave->isEnabled());

        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        maps->actSignalMapSearch->trigger();
        maps->actInOutPedSearch->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(cells(), before);
        QVERIFY(!DM->ConnectionLost());
    }

    // The main window's lists on a killed session reload on a new connection without
    // a box. With the server stopped a reload fails with one box for the outage,
    // keeps the lists it had, and the status bar says the connection is lost; once
    // the server is back the next reload works on a new connection without a box
    // and the status bar says so.
    void mainWindowReloads_data() { FaultTable({"main window"}, {TFault::KilledBefore, TFault::ServerRestart}); }
    void mainWindowReloads()
    {
        QFETCH(int, fault);
        ScriptedMsgDlg boxes;
        TRecordingMapBridge bridge;
        TfrmMain w(nullptr, &bridge);
        w.show();
        QVERIFY(w.LoadLcInfos());
        QVERIFY(w.LoadSaList());
        const int lcs = w.LcInfoSet().Count();
        const QMap<int, QString> groups = w.SaNames();
        QVERIFY(lcs > 0);
        QVERIFY(!groups.isEmpty());
        const QLabel *status = w.findChild<QLabel *>("spDbConnection");
        QVERIFY(status);
        boxes.clear();

        if (fault == int(TFault::KilledBefore)) {
            const qint64 id = SessionId();
            Kill(id);
            QVERIFY(w.LoadLcInfos());
            QVERIFY(w.LoadSaList());
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(w.LcInfoSet().Count(), lcs);
            QCOMPARE(w.SaNames(), groups);
            QVERIFY(SessionId() != id);
            return;
        }
        QVERIFY(FServer.Stop());
        QVERIFY(!w.LoadLcInfos());
        QVERIFY(!w.LoadSaList());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
        QCOMPARE(w.LcInfoSet().Count(), lcs);
        QCOMPARE(w.SaNames(), groups);
        QCOMPARE(status->text(), QString("데이터베이스 연결 끊김 - 재연결 중"));

        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        QTest::qWait(TDM::AttemptPauseMs + 100); // past the pause between two attempts of one outage
        QVERIFY(w.LoadLcInfos());
        QVERIFY(w.LoadSaList());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(w.LcInfoSet().Count(), lcs);
        QCOMPARE(status->text(), QString("데이터베이스 연결 복구됨"));
        QVERIFY(!DM->ConnectionLost());
    }

    // The main window's detector counter reads with a connection of its own: when
    // its session is killed, its next round counts again on a new one.
    void detectorCounterComesBack()
    {
        QSqlQuery row(Reader());
        QVERIFY(row.exec("SELECT INT_LCNO, TFDT_NO FROM SCS_M_TFDTOPERATE WHERE TFDT_REGFLAG = 1 LIMIT 1"));
        QVERIFY(row.next());
        const QString key = QString("INT_LCNO = %1 AND TFDT_NO = %2").arg(row.value(0).toInt()).arg(row.value(1).toInt());
        TTfdtInfoThread counter(DM->ConnectionFactory(), 200, nullptr, nullptr, nullptr);
        QList<int> unused;
        connect(&counter, &TTfdtInfoThread::countsReady, this, [&](int, int, int u) { unused << u; });
        QTRY_VERIFY_WITH_TIMEOUT(!unused.isEmpty(), 60000);
        const int before = unused.last();
        // Every session of the database but the killer's own, the counter's among them.
        QSqlDatabase killer = FServer.Open("killer");
        QSqlQuery ids(killer);
        QVERIFY(ids.exec(QString("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1'"
                                 " AND ID <> CONNECTION_ID()").arg(kDb)));
        int killed = 0;
        while (ids.next())
            killed += QSqlQuery(killer).exec(QString("KILL CONNECTION %1").arg(ids.value(0).toLongLong())) ? 1 : 0;
        QVERIFY(killed >= 2); // the data module's and the counter's
        QVERIFY(Exec(Reader(), "UPDATE SCS_M_TFDTOPERATE SET TFDT_REGFLAG = 0 WHERE " + key));
        QTRY_COMPARE_WITH_TIMEOUT(unused.last(), before + 1, 60000);
        QVERIFY(Exec(Reader(), "UPDATE SCS_M_TFDTOPERATE SET TFDT_REGFLAG = 1 WHERE " + key));
        counter.Stop();
    }

    // A worker thread's own connection (the layer and detector-count threads) comes
    // back on its own after its session was killed: the read runs once more.
    void workerSessionComesBack()
    {
        const TDBConnectionFactory factory = DM->ConnectionFactory();
        qint64 first = 0, second = 0;
        bool ok = false;
        QString error;
        QThread *t = QThread::create([&] {
            TThreadConnection con(factory, "TTestLayerThread");
            first = TestConsole::Scalar(con.db(), "SELECT CONNECTION_ID()");
            {
                QSqlDatabase killer = QSqlDatabase::addDatabase("QMYSQL", "worker_killer");
                killer.setHostName("127.0.0.1");
                killer.setPort(FServer.Port);
                killer.setUserName(TestDb::user());
                killer.setPassword(TestDb::password());
                if (killer.open())
                    QSqlQuery(killer).exec(QString("KILL CONNECTION %1").arg(first));
                killer.close();
            }
            QSqlDatabase::removeDatabase("worker_killer");
            ok = con.RunReading([&](QSqlDatabase &db, QSqlError *e) {
                QSqlQuery q(db);
                if (q.exec("SELECT CONNECTION_ID()") && q.next()) {
                    second = q.value(0).toLongLong();
                    return true;
                }
                *e = StatementError(q);
                return false;
            }, &error);
        });
        t->start();
        QVERIFY(t->wait(30000));
        delete t;
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(first > 0);
        QVERIFY(second > 0 && second != first);
    }

    // The link tool's DB Insert runs on a connection of its own: with the server
    // away it fails with the save box of a lost connection and keeps the converted
    // rows; once the server is back the same rows are stored. (Last: it replaces the
    // city's links.)
    void linkToolInsertWithTheServerAway()
    {
        const QString path = FFolder->path() + "/two-links.geojson";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"type\":\"FeatureCollection\",\"features\":["
                    "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"701\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},"
                    "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.01,37.51],[127.02,37.52]]}},"
                    "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"702\",\"F_NODE\":\"2\",\"T_NODE\":\"3\"},"
                    "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.02,37.52],[127.03,37.53]]}}]}");
        }
        ScriptedMsgDlg boxes;
        TfrmLinkTool w;
        w.LoadFile(path);
        w.btnConvertClick();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.GridModel(0)->rowCount(), 2);
        const QString layer = DM->G_LinkGeoJson;
        const QString links = "SELECT LINK_ID, NODE_FID FROM SCS_M_LINK WHERE LINK_ID IN ('701', '702') ORDER BY LINK_ID";
        QCOMPARE(RowsOf(Reader(), links), QString());

        QVERIFY(FServer.Stop());
        boxes.enqueue(mrYes); // "기존 데이터는 삭제됩니다. 계속하시겠습니까?"
        w.btnInsertClick();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().caption, QString("데이터베이스 연결 끊김"));
        QCOMPARE(boxes.last().text, QString("데이터베이스 연결이 끊어져 저장하지 못했습니다. 입력한 내용은 그대로 "
                                            "있습니다. 연결이 복구되면 다시 저장하십시오."));
        QCOMPARE(w.GridModel(0)->rowCount(), 2);
        QCOMPARE(DM->G_LinkGeoJson, layer);

        QVERIFY(FServer.Start());
        QSqlDatabase::database("reader", false).close();
        boxes.clear();
        boxes.enqueue(mrYes);
        w.btnInsertClick();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(RowsOf(Reader(), links), QString("701:1,702:2"));
        QVERIFY(DM->G_LinkGeoJson.contains("\"LINK_ID\":\"702\""));
    }
};

QTEST_MAIN(TestDbResilience)
#include "tst_db_resilience.moc"

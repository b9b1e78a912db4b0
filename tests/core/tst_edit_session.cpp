// The edit session of a window with several grids and pages: which members are
// dirty, the checks of every member in order, the members' own questions, every
// member's rows in one transaction (a failure in the second grid rolls the first
// back in the database and leaves every edit and row state in both grids), the
// boxes of the save and the question before edits are dropped.
#include <QSqlQuery>
#include <QTest>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "core/frames/EditSession.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/frames/untBase.h"
#include "core/texts/KitTexts.h"

namespace {

const char *const kDb = "tst_edit_session";
const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
const QString kSaveQry = QStringLiteral("저장하시겠습니까?");

QStringList Names(const QString &table)
{
    QSqlQuery q(CheckDb::Connection());
    QStringList list;
    if (!q.exec(QStringLiteral("SELECT NAME FROM %1 ORDER BY ID").arg(table)))
        return {q.lastError().text()};
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// Two grids over two tables: ES_A (first) and ES_B (second, whose trigger refuses "FAIL").
struct TTwoGrids
{
    TGridModel a, b;
    TGridView viewA, viewB;
    TEditSession session;
    int reloadsA = 0, reloadsB = 0;

    static void Load(TGridModel &m, const QString &table)
    {
        m.BeginUpdate();
        m.Clear();
        QSqlQuery q(DM->Con());
        q.exec(QStringLiteral("SELECT ID, NAME FROM %1 ORDER BY ID").arg(table));
        m.LoadQuery(q, {QStringLiteral("ID")});
        m.EndUpdate();
    }
    static TEditSession::TRowSave Saver(const QString &table)
    {
        return [table](QSqlDatabase db, const TGridRow &row) {
            if (row.IsModified())
                ExecSqlOrThrow(db, QStringLiteral("UPDATE %1 SET NAME = :N WHERE ID = :K").arg(table),
                               {{":N", row["NAME"]}, {":K", row.KeyValue.Part(0)}});
            else if (row.IsInserted())
                ExecSqlOrThrow(db, QStringLiteral("INSERT INTO %1 (ID, NAME) VALUES (:I, :N)").arg(table),
                               {{":I", row["ID"]}, {":N", row["NAME"]}});
            else if (row.IsDeleted())
                ExecSqlOrThrow(db, QStringLiteral("DELETE FROM %1 WHERE ID = :K").arg(table),
                               {{":K", row.KeyValue.Part(0)}});
        };
    }
    TTwoGrids()
    {
        for (TGridModel *m : {&a, &b}) {
            m->SetColumns({TGridColumn("ID").Req(), TGridColumn("NAME").Req()});
            m->SetPrimaryKeys({QStringLiteral("ID")});
        }
        viewA.SetGridModel(&a);
        viewB.SetGridModel(&b);
        Load(a, "ES_A");
        Load(b, "ES_B");
        session.AddGrid("A", &a, &viewA, Saver("ES_A"), [this] { ++reloadsA; Load(a, "ES_A"); });
        session.AddGrid("B", &b, &viewB, Saver("ES_B"), [this] { ++reloadsB; Load(b, "ES_B"); });
    }
    ~TTwoGrids()
    {
        viewA.SetGridModel(nullptr);
        viewB.SetGridModel(nullptr);
    }
    QStringList States(const TGridModel &m) const
    {
        QStringList s;
        for (int r = 0; r < m.RecordCount(); ++r)
            s << m.State(r);
        return s;
    }
};

// A window whose close guard is its session's.
class TSessionWindow : public TfrmBase
{
public:
    const TEditSession *Session = nullptr;
    bool CanClose() override { return EditSessionConfirmDiscard(this, *Session); }
};

} // namespace

class TestEditSession : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
            "CREATE TABLE ES_A (ID INT NOT NULL PRIMARY KEY, NAME VARCHAR(20) NOT NULL) ENGINE=InnoDB;"
            "CREATE TABLE ES_B (ID INT NOT NULL PRIMARY KEY, NAME VARCHAR(20) NOT NULL) ENGINE=InnoDB;\n"
            "DELIMITER //\n"
            "CREATE TRIGGER ES_FAIL_B BEFORE UPDATE ON ES_B FOR EACH ROW "
            "IF NEW.NAME = 'FAIL' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; END IF//\n"
            "DELIMITER ;\n", &err), qPrintable(err));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
    }
    void init()
    {
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
            "DELETE FROM ES_A; INSERT INTO ES_A VALUES (1, 'a1'), (2, 'a2');"
            "DELETE FROM ES_B; INSERT INTO ES_B VALUES (1, 'b1'), (2, 'b2');", &err), qPrintable(err));
    }
    void cleanupTestCase() { FDm.reset(); }

    void dirtyMembersFollowTheGridsAndPages()
    {
        TTwoGrids g;
        bool pageDirty = false;
        TEditMember page;
        page.Name = "page";
        page.Dirty = [&] { return pageDirty; };
        const int p = g.session.Add(page);
        QCOMPARE(p, 2);
        QVERIFY(!g.session.Dirty());
        g.b.EditValue(0, 1, "x");
        QCOMPARE(g.session.DirtyMembers(), QList<int>{1});
        pageDirty = true;
        QCOMPARE(g.session.DirtyMembers(), (QList<int>{1, 2}));
        // Restricted to the members a save covers.
        QCOMPARE(g.session.DirtyMembers({0, 2}), QList<int>{2});
    }

    // The checks run member by member; the first problem names its member and focuses its cell.
    void checksStopAtTheFirstProblem_data()
    {
        QTest::addColumn<int>("emptyIn");   // grid whose new row lacks its name (-1: none)
        QTest::addColumn<int>("dupIn");     // grid where a new row repeats key 1 (-1: none)
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("message");
        QTest::newRow("clean") << -1 << -1 << -1 << QString();
        QTest::newRow("required in the second") << 1 << -1 << 1 << QString("필수 입력 항목을 확인바랍니다.");
        QTest::newRow("duplicate in the first") << -1 << 0 << 0 << QString("중복된 데이터가 존재합니다.");
        QTest::newRow("first grid wins") << 1 << 0 << 0 << QString("중복된 데이터가 존재합니다.");
    }
    void checksStopAtTheFirstProblem()
    {
        QFETCH(int, emptyIn);
        QFETCH(int, dupIn);
        QFETCH(int, member);
        QFETCH(QString, message);
        TTwoGrids g;
        TGridModel *models[] = {&g.a, &g.b};
        if (emptyIn >= 0) {
            const int rec = models[emptyIn]->AppendRecord();
            models[emptyIn]->EditValue(rec, 0, 7);
        }
        if (dupIn >= 0) {
            const int rec = models[dupIn]->AppendRecord();
            models[dupIn]->EditValue(rec, 0, 1);
            models[dupIn]->EditValue(rec, 1, "dup");
        }
        const TEditCheckResult r = g.session.Check(g.session.DirtyMembers());
        QCOMPARE(r.Ok, member < 0);
        QCOMPARE(r.Member, member);
        if (member >= 0) {
            QCOMPARE(r.Message, message);
        }
    }

    // One transaction over both grids: the second grid's failure rolls back the
    // first grid's rows; both grids keep every edit and row state.
    void aFailureInTheSecondGridRollsBackTheFirst()
    {
        TTwoGrids g;
        g.a.EditValue(0, 1, "a1 new");
        const int rec = g.a.AppendRecord();
        g.a.EditValue(rec, 0, 3);
        g.a.EditValue(rec, 1, "a3");
        g.b.EditValue(1, 1, "FAIL");
        const QStringList statesA = g.States(g.a), statesB = g.States(g.b);
        QCOMPARE(statesA, (QStringList{"M", "N", "I"}));
        const TEditWriteResult r = g.session.Write(DM->Con(), g.session.DirtyMembers());
        QVERIFY(!r.Ok);
        QCOMPARE(r.FailedMember, 1);
        QVERIFY2(r.Error.contains("injected failure"), qPrintable(r.Error));
        QCOMPARE(Names("ES_A"), (QStringList{"a1", "a2"}));
        QCOMPARE(Names("ES_B"), (QStringList{"b1", "b2"}));
        QCOMPARE(g.States(g.a), statesA);
        QCOMPARE(g.States(g.b), statesB);
        QCOMPARE(g.a.Text(0, 1), QString("a1 new"));
        QCOMPARE(g.a.Text(2, 1), QString("a3"));
        QCOMPARE(g.b.Text(1, 1), QString("FAIL"));
        QVERIFY(!ConInTransaction(DM->Con()));
        // Corrected, the same edits go through in one go.
        g.b.EditValue(1, 1, "b2 new");
        const TEditWriteResult ok = g.session.Write(DM->Con(), g.session.DirtyMembers());
        QVERIFY2(ok.Ok, qPrintable(ok.Error));
        QCOMPARE(ok.Count, 3);
        QCOMPARE(Names("ES_A"), (QStringList{"a1 new", "a2", "a3"}));
        QCOMPARE(Names("ES_B"), (QStringList{"b1", "b2 new"}));
    }

    // The window part: the question, the boxes, the members' own questions, reload of what was written.
    void saveAsksChecksWritesAndReloads_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"saved", "refused", "invalid", "member refuses", "failed", "nothing dirty"})
            QTest::newRow(k) << QString(k);
    }
    void saveAsksChecksWritesAndReloads()
    {
        QFETCH(QString, kind);
        ScriptedMsgDlg boxes;
        TTwoGrids g;
        int prepared = 0;
        g.session.Member(1).Prepare = [&] {
            ++prepared;
            return kind != "member refuses";
        };
        if (kind != "nothing dirty")
            g.b.EditValue(0, 1, kind == "failed" ? "FAIL" : "b1 new");
        if (kind == "invalid")
            g.b.EditValue(0, 1, "");
        boxes.enqueue(kind == "refused" ? mrNo : mrYes);
        const bool ok = EditSessionSave(nullptr, g.session);
        const QList<TMsgDlgRequest> shown = boxes.requests();
        QCOMPARE(shown.value(0).text, kSaveQry);
        QCOMPARE(ok, kind == "saved" || kind == "nothing dirty");
        QCOMPARE(Names("ES_B"), (kind == "saved" ? QStringList{"b1 new", "b2"} : QStringList{"b1", "b2"}));
        QCOMPARE(g.reloadsB, kind == "saved" ? 1 : 0);
        QCOMPARE(g.reloadsA, 0); // only what was written reloads
        QCOMPARE(prepared, (kind == "saved" || kind == "member refuses" || kind == "failed") ? 1 : 0);
        if (kind == "saved") {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].text, KIT_T(T_SaveSuccessMsg));
            QVERIFY(!g.session.Dirty());
        } else if (kind == "invalid") {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].text, KIT_T(T_CheckRequiredField));
            QCOMPARE(shown[1].kind, mkError);
        } else if (kind == "failed") {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].text, KIT_T(T_SaveFailMsg));
            QVERIFY(shown[1].detail.contains("injected failure"));
            QCOMPARE(g.b.State(0), QString("M"));
        } else {
            QCOMPARE(shown.size(), 1); // refused, a member refused, nothing written: no box after the question
        }
    }

    // Before edits are dropped: no box without edits; the kit's question or the window's own.
    void discardAsksOnlyWithEdits_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<int>("boxes");
        QTest::newRow("no edits") << false << QString() << mrNo << true << 0;
        QTest::newRow("edits, yes") << true << QString() << mrYes << true << 1;
        QTest::newRow("edits, no") << true << QString() << mrNo << false << 1;
        QTest::newRow("own question") << true << QString("버릴까요?") << mrYes << true << 1;
    }
    void discardAsksOnlyWithEdits()
    {
        QFETCH(bool, dirty);
        QFETCH(QString, own);
        QFETCH(int, answer);
        QFETCH(bool, agreed);
        QFETCH(int, boxes);
        ScriptedMsgDlg box;
        box.enqueue(answer);
        TTwoGrids g;
        if (dirty)
            g.a.EditValue(1, 1, "edited");
        QCOMPARE(EditSessionConfirmDiscard(nullptr, g.session, own, "확인"), agreed);
        QCOMPARE(box.count(), boxes);
        if (boxes)
            QCOMPARE(box.last().text, own.isEmpty() ? kDiscard : own);
        QCOMPARE(g.a.Text(1, 1), QString(dirty ? "edited" : "a2")); // the question never drops edits itself
    }

    // A window that uses the session: Esc, the close button and Close ask; No keeps it open.
    void windowCloseAsksThroughItsSession_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"Esc", "close button", "Close"})
            QTest::newRow(how) << QString(how);
    }
    void windowCloseAsksThroughItsSession()
    {
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        TTwoGrids g;
        TSessionWindow w;
        w.Session = &g.session;
        w.show();
        g.b.EditValue(0, 1, "edited");
        auto close = [&] {
            if (how == "Esc")
                QTest::keyClick(&w, Qt::Key_Escape);
            else if (how == "Close")
                w.actClose->trigger();
            else
                w.close();
        };
        boxes.enqueue(mrNo);
        close();
        QVERIFY(w.isVisible());
        QCOMPARE(boxes.last().text, kDiscard);
        QCOMPARE(g.b.Text(0, 1), QString("edited"));
        boxes.enqueue(mrYes);
        close();
        QVERIFY(!w.isVisible());
        QCOMPARE(boxes.count(), 2);
    }
};

QTEST_MAIN(TestEditSession)
#include "tst_edit_session.moc"

// The one editor path: the example editor, the operator account editor and the
// code-table dialog go through the same table of cases (edit, add, delete,
// refused confirmation, required cell, duplicate key, a failure injected by the
// database on the last changed row); closing any of them with unsaved edits
// asks first; Enter in a number box applies the number and never searches.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/pickers/SimpleEditDlgForm.h"
#include "core/windows/WindowRegistry.h"
#include "ExampleEditor.h"
#include "core/login/untUSER_E.h"

namespace {

// Database name shared by TestDb::create, the setup scripts and the data module, so every test
// reads and writes the same schema.
const char *const kDb = "tst_base_editors";
// The exact question every close and number-change test expects before unsaved edits are dropped;
// it is compared whole, so the editors' wording and this text must match.
const QString kDiscard = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");

// Runs one query on the checking connection and returns its first column as sorted strings, so
// comparisons ignore row order; a failed query returns a one-element list holding the error text,
// which then fails any comparison with expected values.
QStringList Column(const QString &sql)
{
    QSqlQuery q(CheckDb::Connection());
    QStringList list;
    if (!q.exec(sql))
        return {q.lastError().text()};
    while (q.next())
        list << q.value(0).toString();
    list.sort();
    return list;
}

// The example editor, counting its loads.
class TCountingExample : public TfrmExampleEditor
{
public:
    // Raised before the base Load runs, so it counts every load, including the one SetTCDV_ID
    // starts; savePath compares it across a failed or refused save to show nothing was reloaded.
    int loads = 0;

protected:
    void Load() override
    {
        ++loads;
        TfrmExampleEditor::Load();
    }
};

// One editor under test: its window, grid, the column the cases write text into,
// the key column, how a new row is completed, and what the database holds.
struct TEditor
{
    // Owns the editor window; closingAsksFirst releases it so the window registry frees it on
    // close instead.
    std::unique_ptr<TfrmBase> window;
    // Points into the window's own objects and lives only as long as window.
    TGridModel *model = nullptr;
    TGridView *grid = nullptr;
    // Both stay -1 until MakeEditor fills them for the chosen editor.
    int keyCol = -1;
    int textCol = -1;
    // savePath calls this with n = 1, giving key 901 in the example and code editors and "new1"
    // for accounts; the text column is left to the caller.
    std::function<void(int rec, int n)> fillNew; // a complete new row, key unique by n
    // Filtered to the rows the editor shows, so Stored() can be compared with what the grid saved.
    QString storedSql;                           // the text column of the rows shown
    // The validation message expected for the duplicate case, which differs between editors.
    QString dupText;
    // Left empty for the accounts and code editors, so callers test it before calling; only the
    // example editor counts loads.
    std::function<int()> loads;

    QStringList Stored() const { return Column(storedSql); }
    // One state letter per row in model order, as "N", "M", "I" or "D" in the cases below.
    QStringList States() const
    {
        QStringList s;
        for (int r = 0; r < model->RecordCount(); ++r)
            s << model->State(r);
        return s;
    }
    // Gives -1 on an empty grid.
    int Last() const { return model->RecordCount() - 1; }
    // Triggers the window's add action and returns the last index, relying on the new record being
    // appended at the end.
    int Add()
    {
        window->actAdd->trigger();
        return Last();
    }
};

// Any kind other than "example" or "accounts" builds the code-table dialog; each window is shown
// before its model and grid are taken.
TEditor MakeEditor(const QString &kind)
{
    TEditor e;
    if (kind == "example") {
        auto *w = new TCountingExample;
        e.window.reset(w);
        w->show();
        // Chooses intersection 1, whose three seeded rows storedSql reads back; without it the
        // grid stays empty and adding is disabled.
        w->SetTCDV_ID(1);
        e.model = w->GridModel();
        e.grid = w->cxGrid;
        e.keyCol = e.model->ColumnIndex("PPC_NUMBER");
        e.textCol = e.model->ColumnIndex("PPCN_COMMENTS");
        // Captures the model pointer by value, not e, because e is returned by value and a
        // reference to it would dangle; manager 1 with number 901 collides with none of the seeded
        // numbers 100, 200 and 300.
        e.fillNew = [m = e.model](int rec, int n) {
            m->EditValue(rec, m->ColumnIndex("PPC_MANAGER"), 1);
            m->EditValue(rec, m->ColumnIndex("PPC_NUMBER"), 900 + n);
        };
        e.storedSql = "SELECT COALESCE(PPCN_COMMENTS, '') FROM SCS_M_INTPPC WHERE INT_LCNO = 1";
        e.dupText = "중복된 데이터가 존재합니다.";
        // The raw pointer stays valid as long as e.window owns the window.
        e.loads = [w] { return w->loads; };
    } else if (kind == "accounts") {
        auto *w = new TfrmUSER_E;
        e.window.reset(w);
        // Set before show so the window opens under that grade.
        w->SetLoginGradeForTest(1);
        w->show();
        e.model = w->Model();
        e.grid = w->gtvUSER;
        e.keyCol = TfrmUSER_E::colUSER_ID;
        e.textCol = TfrmUSER_E::colUSER_NAME;
        e.fillNew = [m = e.model](int rec, int n) {
            m->EditValue(rec, TfrmUSER_E::colUSER_ID, QString("new%1").arg(n));
            m->EditValue(rec, TfrmUSER_E::colUSER_PW, "pw");
            m->EditValue(rec, TfrmUSER_E::colAUT_GRADE, 2);
        };
        // No filter: every account row counts, and init restores them from BASE_USERS before each
        // test.
        e.storedSql = "SELECT COALESCE(USER_NAME, '') FROM SCS_M_USER";
        e.dupText = "운영자ID가 중복됐습니다.";
    } else {
        // The four statements are select, insert, update and delete; update and delete match
        // :KEY_ID, the key as loaded, so an update may change CODE_ID itself.
        auto *w = new TFormSimpleEditDlg(
            nullptr, {"코드표", "코드", "이름"},
            {"SELECT CODE_ID AS ID, CODE_NAME AS NAME FROM BASE_CODE ORDER BY CODE_ID",
             "INSERT INTO BASE_CODE (CODE_ID, CODE_NAME) VALUES (:ID, :NAME)",
             "UPDATE BASE_CODE SET CODE_ID = :ID, CODE_NAME = :NAME WHERE CODE_ID = :KEY_ID",
             "DELETE FROM BASE_CODE WHERE CODE_ID = :KEY_ID"},
            QVariant());
        e.window.reset(w);
        w->show();
        // Edit mode is switched on before the cases use the dialog's add, delete and save actions.
        w->SetEditMode(true);
        e.model = w->Model();
        e.grid = w->Grid();
        e.keyCol = TFormSimpleEditDlg::colID;
        e.textCol = TFormSimpleEditDlg::colName;
        e.fillNew = [m = e.model](int rec, int n) {
            m->EditValue(rec, TFormSimpleEditDlg::colID, 900 + n);
            m->EditValue(rec, TFormSimpleEditDlg::colName, QString("코드%1").arg(n));
        };
        // No COALESCE here because CODE_NAME is declared NOT NULL in initTestCase.
        e.storedSql = "SELECT CODE_NAME FROM BASE_CODE";
        e.dupText = "중복된 데이터가 존재합니다.";
    }
    return e;
}

// Drives both data tables; "codes" reaches MakeEditor's last branch.
const QStringList kEditors{"example", "accounts", "codes"};

} // namespace

class TestBaseEditors : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    // Builds the schema once: demo passwords, the code table, a copy of the accounts in BASE_USERS
    // for init to restore, and one trigger per editor table.
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        QString err;
        QVERIFY2(TestDb::runScriptFile(kDb, TestDb::sourceDir() + "/db/mariadb/demo-passwords.sql", &err),
                 qPrintable(err));
        // The database refuses a row whose text is "FAIL": the failure the cases inject.
        QVERIFY2(TestDb::runScript(kDb,
            "CREATE TABLE BASE_CODE (CODE_ID INT NOT NULL PRIMARY KEY, CODE_NAME VARCHAR(50) NOT NULL) ENGINE=InnoDB;"
            "CREATE TABLE BASE_USERS AS SELECT * FROM SCS_M_USER;\n"
            "DELIMITER //\n"
            "CREATE TRIGGER BASE_FAIL_PPC BEFORE INSERT ON SCS_M_INTPPC FOR EACH ROW "
            "IF NEW.PPCN_COMMENTS = 'FAIL' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; END IF//\n"
            "CREATE TRIGGER BASE_FAIL_USER BEFORE INSERT ON SCS_M_USER FOR EACH ROW "
            "IF NEW.USER_NAME = 'FAIL' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; END IF//\n"
            "CREATE TRIGGER BASE_FAIL_CODE BEFORE INSERT ON BASE_CODE FOR EACH ROW "
            "IF NEW.CODE_NAME = 'FAIL' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected failure'; END IF//\n"
            "DELIMITER ;\n",
            &err), qPrintable(err));
        // The key file is set before the data module is built.
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
    }
    // Reseeds every table before each test; the row for intersection 2 is there so the INT_LCNO
    // filter of the example editor matters.
    void init()
    {
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
            "DELETE FROM SCS_M_INTPPC;"
            "INSERT INTO SCS_M_INTPPC VALUES (1, 1, 100, '가'), (1, 1, 200, '나'), (1, 2, 300, '다'), (2, 1, 100, '라');"
            "DELETE FROM BASE_CODE; INSERT INTO BASE_CODE VALUES (1, '일'), (2, '이'), (3, '삼');"
            "DELETE FROM SCS_M_USER; INSERT INTO SCS_M_USER SELECT * FROM BASE_USERS;",
            &err), qPrintable(err));
    }
    void cleanupTestCase() { FDm.reset(); }

    // --- the example editor ----------------------------------------------------------

    void exampleEditorLoadsItsIntersection()
    {
        TCountingExample w;
        w.show();
        // Add stays disabled until an intersection is chosen.
        QVERIFY(!w.actAdd->isEnabled());             // nothing chosen yet
        w.SetTCDV_ID(1);
        QCOMPARE(w.lblTCDVName->text(), QString("신사역사거리"));
        QCOMPARE(w.edtTCDV->text(), QString("1"));
        QVERIFY(w.Searched());
        QCOMPARE(w.GridModel()->RecordCount(), 3);
        // Row 2's key is the pair (manager 2, number 300), matching the seeded row (1, 2, 300) of
        // intersection 1.
        QCOMPARE(w.GridModel()->KeyValue(2), (TRowKey{2, 300}));
        // Freshly loaded, nothing is edited, so Save stays disabled.
        QVERIFY(w.actAdd->isEnabled() && w.actExport->isEnabled() && !w.actSave->isEnabled());
        // A number that names nothing empties the grid: asked as such, not by its name.
        w.SetTCDV_ID(9999);
        QVERIFY(!w.Searched());
        QCOMPARE(w.GridModel()->RecordCount(), 0);
        QCOMPARE(w.lblTCDVName->text(), QString("없음"));
        QVERIFY(!w.actAdd->isEnabled());
        QVERIFY(LcExists(1) && !LcExists(9999) && !LcExists(0));
        QVERIFY(SaExists(1) && !SaExists(999));
    }

    // --- one table of cases through the one save path --------------------------------

    void savePath_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("kind");
        // Three editors by seven kinds gives 21 rows, named like "codes: duplicate".
        for (const QString &ed : kEditors)
            for (const char *kind : {"edit", "add", "delete", "refused", "required", "duplicate", "failure"})
                QTest::newRow(qPrintable(ed + ": " + kind)) << ed << QString(kind);
    }
    // Every case saves through the editor's save action and checks the questions asked, the rows
    // stored, and whether the grid was reloaded or kept as it was.
    void savePath()
    {
        QFETCH(QString, editor);
        QFETCH(QString, kind);
        // Each queued answer replies to the next box shown, and every box shown is recorded for
        // the checks below.
        ScriptedMsgDlg boxes;
        TEditor e = MakeEditor(editor);
        const QStringList before = e.Stored();
        // At least three seeded rows are needed so the last row differs from row 0, which the
        // failure case edits.
        QVERIFY(before.size() >= 3);
        const int last = e.Last();
        // Taken before any edit, so the edit and delete cases can find the old text in expected.
        const QString lastText = e.model->Text(last, e.textCol);
        QStringList expected = before;
        QStringList texts;            // what the grid holds afterwards in the text column
        // Most cases answer yes to the save question; refused replaces this with no.
        boxes.enqueue(mrYes);         // the save's question

        if (kind == "edit" || kind == "refused") {
            e.model->EditValue(last, e.textCol, "바뀐 글");
            if (kind == "edit")
                expected[expected.indexOf(lastText)] = "바뀐 글";
            else {
                boxes.clear();
                boxes.enqueue(mrNo);
            }
        } else if (kind == "add") {
            const int rec = e.Add();
            e.fillNew(rec, 1);
            e.model->EditValue(rec, e.textCol, "새 글");
            expected << "새 글";
        } else if (kind == "delete") {
            // Delete acts on the focused record, so focus is moved first.
            e.grid->FocusRecord(last);
            e.window->actDel->trigger();
            expected.removeOne(lastText);
        } else if (kind == "required" || kind == "duplicate") {
            const int rec = e.Add();
            e.fillNew(rec, 1);
            // Required empties the key; duplicate copies row 0's key, e.g. code 1 in the code
            // table, which already exists.
            e.model->EditValue(rec, e.keyCol, kind == "required" ? QVariant() : e.model->Value(0, e.keyCol));
        } else if (kind == "failure") {
            // A loaded row changed, then the database refuses the new row after it.
            e.model->EditValue(0, e.textCol, "먼저 바뀐 글");
            const int rec = e.Add();
            e.fillNew(rec, 1);
            e.model->EditValue(rec, e.textCol, "FAIL");
        }
        // Sorted because Stored() returns its list sorted.
        expected.sort();
        // States and texts are taken before saving so the unsaved cases can show nothing changed.
        const QStringList statesBefore = e.States();
        for (int r = 0; r < e.model->RecordCount(); ++r)
            texts << e.model->Text(r, e.textCol);
        QVERIFY(e.window->actSave->isEnabled());
        // Zero for editors that do not count loads.
        const int loadsBefore = e.loads ? e.loads() : 0;

        e.window->actSave->trigger();

        // The save question comes first in every case, even when it is refused.
        QCOMPARE(boxes.requests().first().text, QString("저장하시겠습니까?"));
        // No case leaves a transaction open, the failure included.
        QVERIFY(!ConInTransaction(DM->Con()));
        QCOMPARE(e.Stored(), expected);
        const bool saved = kind == "edit" || kind == "add" || kind == "delete";
        if (saved) {
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().text, QString("저장되었습니다."));
            // Reloaded from the database, every row is back to "N".
            for (const QString &s : e.States())        // reloaded
                QCOMPARE(s, QString("N"));
            QVERIFY(!e.window->actSave->isEnabled());
            return;
        }
        // Nothing written, nothing reloaded: every edit and row state is still there.
        QCOMPARE(e.States(), statesBefore);
        for (int r = 0; r < e.model->RecordCount(); ++r)
            QCOMPARE(e.model->Text(r, e.textCol), texts.at(r));
        if (e.loads)
            QCOMPARE(e.loads(), loadsBefore);
        // Save stays enabled so the operator can correct and retry.
        QVERIFY(e.window->actSave->isEnabled());
        if (kind == "refused") {
            QCOMPARE(boxes.count(), 1);
        } else if (kind == "required" || kind == "duplicate") {
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().caption, QString("유효성 체크"));
            QCOMPARE(boxes.last().text, kind == "required" ? QString("필수 입력 항목을 확인바랍니다.") : e.dupText);
            // Focus moves to the offending row, the new one at the end.
            QCOMPARE(e.grid->FocusedRecord(), e.Last());
        } else {
            QCOMPARE(boxes.count(), 2);
            QCOMPARE(boxes.last().kind, mkError);
            QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
            QCOMPARE(boxes.last().caption, QString("저장 실패"));
            QVERIFY2(boxes.last().detail.contains("injected failure"), qPrintable(boxes.last().detail));
            // Here too the failed row is the new one appended last.
            QCOMPARE(e.grid->FocusedRecord(), e.Last()); // the row that failed
            // Corrected, the same edits save together.
            e.model->EditValue(e.Last(), e.textCol, "고친 글");
            boxes.clear();
            boxes.enqueue(mrYes);
            e.window->actSave->trigger();
            QCOMPARE(boxes.last().text, QString("저장되었습니다."));
            QVERIFY(e.Stored().contains("먼저 바뀐 글"));
            QVERIFY(e.Stored().contains("고친 글"));
        }
    }

    // --- closing with unsaved edits --------------------------------------------------

    void closingAsksFirst_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("how");
        // Three editors by three ways of closing gives nine rows.
        for (const QString &ed : kEditors)
            for (const char *how : {"Esc", "close button", "Close"})
                QTest::newRow(qPrintable(ed + ": " + how)) << ed << QString(how);
    }
    void closingAsksFirst()
    {
        QFETCH(QString, editor);
        QFETCH(QString, how);
        ScriptedMsgDlg boxes;
        TEditor e = MakeEditor(editor);
        // Ownership passes to the registry, which frees the window once closed; alive turns null
        // when that happens.
        TfrmBase *w = e.window.release();
        // Registered as the main window registers its windows: freed when closed.
        TWindowRegistry::Register("base-close-test", w);
        QPointer<TfrmBase> alive(w);
        // Delivers pending deferred deletes at once, so a window freed by closing is already gone
        // when alive is checked.
        auto closeIt = [&] {
            if (how == "Esc")
                QTest::keyClick(w, Qt::Key_Escape);
            else if (how == "close button")
                w->close();
            else
                w->actClose->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // One edit marks row 0 "M", which makes every way of closing ask.
        e.model->EditValue(0, e.textCol, "닫기 전 글");

        boxes.enqueue(mrNo);                     // keep the edits
        closeIt();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, kDiscard);
        // Answering no keeps the window open with its edit and state.
        QVERIFY(alive);
        QVERIFY(w->isVisible());
        QCOMPARE(e.model->Text(0, e.textCol), QString("닫기 전 글"));
        QCOMPARE(e.model->State(0), QString("M"));

        boxes.enqueue(mrYes);                    // drop them
        closeIt();
        QCOMPARE(boxes.count(), 2);
        // Either freed by the registry or at least hidden.
        QVERIFY(!alive || !w->isVisible());
        // Deletes the window if the registry has not; deleting a null pointer does nothing.
        delete alive.data();
    }

    // No answers are queued, so the count of zero shows no question was shown.
    void closingWithoutEditsDoesNotAsk()
    {
        ScriptedMsgDlg boxes;
        TEditor e = MakeEditor("example");
        e.window->actClose->trigger();
        QVERIFY(!e.window->isVisible());
        QCOMPARE(boxes.count(), 0);
    }

    // --- the number box -------------------------------------------------------------

    void enterInTheNumberBoxAppliesTheNumber()
    {
        ScriptedMsgDlg boxes;
        TCountingExample w;
        int searchClicks = 0;
        // Counts clicks on the search button, so an Enter passed on to it would be seen.
        connect(w.btnSearch, &QPushButton::clicked, &w, [&] { ++searchClicks; });
        w.show();
        w.SetTCDV_ID(1);
        const int loads = w.loads;
        w.GridModel()->EditValue(0, 2, "편집 중");

        // Enter on the number shown: the edits stay, nothing is searched or asked.
        w.edtTCDV->setFocus();
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        // Both the main Return key and the keypad Enter are tried.
        QTest::keyClick(w.edtTCDV, Qt::Key_Enter);
        QCOMPARE(w.loads, loads);
        QCOMPARE(searchClicks, 0);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(w.GridModel()->State(0), QString("M"));

        // Another number with Enter: applied once the operator lets the edits go.
        {
            // Blocks the box's signals so only the Enter below applies the new text.
            const QSignalBlocker quiet(w.edtTCDV);
            w.edtTCDV->setText("2");
        }
        boxes.enqueue(mrNo);
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        QCOMPARE(boxes.last().text, kDiscard);
        // Refusing to drop the edits restores both the number and its text and keeps the edited
        // row.
        QCOMPARE(w.TCDV_ID(), 1);
        QCOMPARE(w.edtTCDV->text(), QString("1"));
        QCOMPARE(w.GridModel()->State(0), QString("M"));
        {
            const QSignalBlocker quiet(w.edtTCDV);
            w.edtTCDV->setText("2");
        }
        boxes.enqueue(mrYes);
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        QCOMPARE(w.TCDV_ID(), 2);
        // Intersection 2 holds one seeded row.
        QCOMPARE(w.GridModel()->RecordCount(), 1);
        QCOMPARE(w.lblTCDVName->text(), QString("을지병원사거리"));
        QCOMPARE(searchClicks, 0);
        QVERIFY(w.isVisible());

        // Up and Down step through the same filter; letters are refused.
        QTest::keyClick(w.edtTCDV, Qt::Key_Up);
        QCOMPARE(w.TCDV_ID(), 3);
        QTest::keyClick(w.edtTCDV, Qt::Key_Down);
        QCOMPARE(w.TCDV_ID(), 2);
        // Neither the letter nor the point is accepted, so the text stays "2".
        QTest::keyClicks(w.edtTCDV, "x.");
        QCOMPARE(w.edtTCDV->text(), QString("2"));
    }

    // --- the controller follows a model swapped in ----------------------------------

    void controllerFollowsASwappedModel()
    {
        ScriptedMsgDlg boxes;
        TCountingExample w;
        w.show();
        w.SetTCDV_ID(1);
        auto *other = new TGridModel(&w);
        // The same column names as the example grid, with the two key columns required.
        other->SetColumns({TGridColumn("PPC_MANAGER").Req(), TGridColumn("PPC_NUMBER").Req(),
                           TGridColumn("PPCN_COMMENTS")});
        other->SetPrimaryKeys({"PPC_MANAGER", "PPC_NUMBER"});
        // The swapped-in model receives the search, and the state rule, Save's enabling and the
        // controller must follow it.
        w.cxGrid->SetGridModel(other);
        w.actSearch->trigger();
        QCOMPARE(other->RecordCount(), 3);
        QVERIFY(!w.actSave->isEnabled());
        // Column 2 is PPCN_COMMENTS in this model's column order.
        other->EditValue(1, 2, "새 모델");
        QCOMPARE(other->State(1), QString("M"));     // the state rule follows
        QVERIFY(w.Edited());
        QVERIFY(w.actSave->isEnabled());             // and Save's enabling
        QVERIFY(w.Controller()->Edited());
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QVERIFY(Column("SELECT PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = 1").contains("새 모델"));
    }

    // --- a transaction the caller opened stays the caller's --------------------------

    void saveInsideACallersTransaction()
    {
        // A model and save callback alone, without an editor, to test who owns the transaction.
        TGridModel m;
        m.SetColumns({TGridColumn("CODE_ID").Req(), TGridColumn("CODE_NAME").Req()});
        m.AddLoaded({1, "일"}, TRowKey{1});
        m.EditValue(0, 1, "하나");
        // Updates by part 0 of the loaded key, so the row is found as it was loaded.
        auto save = [](const TGridRow &row) {
            ExecSqlOrThrow(DM->Con(), "UPDATE BASE_CODE SET CODE_NAME = :N WHERE CODE_ID = :K",
                           {{":N", row["CODE_NAME"]}, {":K", row.KeyValue.Part(0)}});
        };
        // The caller opens the transaction, so the save must neither commit it nor report it as
        // its own.
        QVERIFY(ConStartTransaction(DM->Con()));
        TGridSaveResult r = SaveGridRows(m, DM->Con(), save);
        QVERIFY(r.Ok);
        QVERIFY(!r.OwnTransaction);
        QVERIFY(ConInTransaction(DM->Con()));         // not committed by the save
        QVERIFY(ConRollback(DM->Con()));
        // The caller's rollback undoes the save's update.
        QCOMPARE(Column("SELECT CODE_NAME FROM BASE_CODE WHERE CODE_ID = 1"), QStringList{"일"});
        // A failure inside the caller's transaction is reported, not rolled back here.
        QVERIFY(ConStartTransaction(DM->Con()));
        // The update to "FAIL" succeeds because the trigger fires only on insert; the failure
        // comes from the second key 1 in the insert.
        m.EditValue(0, 1, "FAIL");
        const int rec = m.AppendRecord();
        m.EditValue(rec, 0, 1);                       // key 1 again: the insert fails
        m.EditValue(rec, 1, "둘");
        r = SaveGridRows(m, DM->Con(), [&](const TGridRow &row) {
            if (row.IsInserted())
                ExecSqlOrThrow(DM->Con(), "INSERT INTO BASE_CODE VALUES (:K, :N)",
                               {{":K", row["CODE_ID"]}, {":N", row["CODE_NAME"]}});
            else
                save(row);
        });
        QVERIFY(!r.Ok);
        // The transaction stays open for the caller to roll back.
        QVERIFY(ConInTransaction(DM->Con()));
        QVERIFY(ConRollback(DM->Con()));
        // Its own transaction: committed.
        m.EditValue(0, 1, "하나");
        // The appended record is removed so only row 0's update remains to save.
        m.RemoveRecord(rec);
        r = SaveGridRows(m, DM->Con(), save);
        // With no open transaction, the save opens its own and commits it.
        QVERIFY(r.Ok && r.OwnTransaction);
        QVERIFY(!ConInTransaction(DM->Con()));
        QCOMPARE(Column("SELECT CODE_NAME FROM BASE_CODE WHERE CODE_ID = 1"), QStringList{"하나"});
    }
};

QTEST_MAIN(TestBaseEditors)
#include "tst_base_editors.moc"

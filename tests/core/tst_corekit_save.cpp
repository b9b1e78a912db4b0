// The save protocol against the database: the statements each row state issues,
// one transaction for all rows, rollback with the edits kept, boxes, reload and
// refocus; the base grid window with its number boxes and pickers; the code-table
// and lookup dialogs.
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QPushButton>
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CheckDb.h"
#include "core/pickers/AutoFindDialogUnit.h"
#include "CoreKitSupport.h"
#include "WhenReady.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridControllerUnit.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/pickers/SimpleEditDlgForm.h"
#include "core/frames/untBaseGrid.h"
#include "core/pickers/untSA_S.h"

namespace {

// Name of the scratch database that initTestCase creates and fills; every helper that opens a
// connection is given this name.
const char *const kDb = "tst_corekit_save";

// Runs the query and joins the first two columns of each row as "a:b" with commas. For example,
// rows (1,'가') and (2,'나') give "1:가,2:나". Columns past the second are ignored.
QString Table(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    // When the statement fails, the error text is returned in place of the rows, so a failed
    // comparison prints the database's reason.
    if (!q.exec(sql))
        return q.lastError().text();
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + ':' + q.value(1).toString();
    return rows.join(',');
}

// Returns the first column of the first row as an int. It returns -1 when the statement fails or
// yields no row, so a count of zero is never mistaken for an error.
int Count(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// An editor of KIT_T as later editors write one: columns, a search, a save procedure.
struct TKitEditor
{
    // Holds every record, including deleted ones, which keep state D until the save reloads.
    TGridModel model;
    TGridView view;
    // Made in the constructor with ID as its key column; the view, the search and the save
    // procedure all go through it.
    TGridController *ctrl = nullptr;
    // The save procedure appends its entry before executing, so a statement that throws is still
    // listed.
    QStringList sql;  // statements issued, with their values
    // Tests compare this counter before and after a save to tell whether the controller reloaded
    // the grid.
    int searches = 0;

    TKitEditor()
    {
        // Both columns are required, so a row with an empty ID or NAME is refused before the save
        // procedure runs.
        model.SetColumns({TGridColumn("ID", "번호").Req(), TGridColumn("NAME", "이름").Req()});
        view.SetGridModel(&model);
        ctrl = new TGridController(&view, QStringList{"ID"});
        ctrl->SetSearchProc([this] { Search(); });
        // The save procedure picks one statement from the row's state. The key is the first part
        // of the key as loaded, not the current ID cell. So changing ID 2 to 20 issues "UPDATE 20
        // 나 WHERE 2" and hits the stored row.
        ctrl->SetSaveProc([this](const TGridRow &row) {
                              const QVariantList v{row["ID"], row["NAME"]};
                              const QString key = row.KeyValue.Part(0).toString();
                              QSqlDatabase db = ctrl->Connection();
                              // The inserted check comes first, so a row appended and then edited
                              // still issues a single INSERT with its latest values. A row in none
                              // of the three states issues nothing.
                              if (row.IsInserted()) {
                                  sql << QString("INSERT %1 %2").arg(v[0].toString(), v[1].toString());
                                  ExecSqlOrThrow(db, "INSERT INTO KIT_T (ID, NAME) VALUES (:ID, :NAME)",
                                                 {{":ID", v[0]}, {":NAME", v[1]}});
                              } else if (row.IsModified()) {
                                  // The summary uses the same values and key as the bound
                                  // statement, which is what the data rows compare against.
                                  sql << QString("UPDATE %1 %2 WHERE %3").arg(v[0].toString(), v[1].toString(), key);
                                  ExecSqlOrThrow(db, "UPDATE KIT_T SET ID = :ID, NAME = :NAME WHERE ID = :KEY",
                                                 {{":ID", v[0]}, {":NAME", v[1]}, {":KEY", key}});
                              } else if (row.IsDeleted()) {
                                  sql << QString("DELETE WHERE %1").arg(key);
                                  ExecSqlOrThrow(db, "DELETE FROM KIT_T WHERE ID = :KEY", {{":KEY", key}});
                              }
                          });
        // The first search fills the grid with the three rows that init() stored, which is what
        // the record numbers in the ops refer to.
        Search();
    }
    // The load is bracketed by BeginLoad and EndLoad. LoadQuery marks ID as the key column, so
    // every loaded row carries its key as loaded. EndLoad runs even when the query fails.
    void Search()
    {
        ++searches;
        ctrl->BeginLoad();
        QSqlQuery q(DM->Con());
        q.prepare("SELECT ID, NAME FROM KIT_T ORDER BY ID");
        if (DM->QueryOpen(q))
            model.LoadQuery(q, {"ID"});
        ctrl->EndLoad();
    }
    // Runs a small op language. "A" appends a record. "E rec col text" sets a cell, with the rest
    // of the words rejoined by spaces. "D rec" focuses a record and deletes it. Record numbers are
    // mapped to display rows with DisplayOfRecord, so the ops still hit the right rows when the
    // view is sorted.
    void Apply(const QStringList &ops)
    {
        for (const QString &op : ops) {
            const QStringList p = op.split(' ');
            if (p[0] == "A") {
                ctrl->AppendRecord();
            } else if (p[0] == "E") {
                // Here rec is a record index in model order and col a column index; for example,
                // "E 3 1 라" sets NAME of the fourth record.
                const int rec = p[1].toInt(), col = p[2].toInt();
                const QModelIndex idx = view.model()->index(view.DisplayOfRecord(rec), col);
                QVERIFY(view.model()->setData(idx, p.mid(3).join(' ')));
            } else if (p[0] == "D") {
                // DeleteRecord acts on the focused record, so focusing comes first.
                view.FocusRecord(p[1].toInt());
                ctrl->DeleteRecord();
            }
        }
    }
    // Gives one state letter per record in record order; deleted records stay in the list until a
    // reload.
    QStringList States() const
    {
        QStringList s;
        for (int r = 0; r < model.RecordCount(); ++r)
            s << model.State(r);
        return s;
    }
};

// A grid editor of the base window: the intersections of one group, names editable.
class TKitGroupEditor : public TfrmBaseGrid
{
public:
    // The group number box; AttachSAEdit ties its text to SA_ID() and to the search.
    QLineEdit *edtSA = nullptr;
    // Shows the name of the group in the box; for an unknown number the test expects a fixed
    // "none" text.
    QLabel *lblSAName = nullptr;
    // The model that SetGridColumns returns; Load fills it and the tests read it directly.
    TGridModel *model = nullptr;
    // Counts calls of Load, the base window's search.
    int searches = 0;

    // The box and label go into the base window's top panel. The columns are set before
    // AttachSAEdit, so a number typed into the box already has a model to load into.
    TKitGroupEditor()
    {
        edtSA = new QLineEdit(pnlTop);
        edtSA->setObjectName("edtSA");
        lblSAName = new QLabel(pnlTop);
        pnlTopLayout->addWidget(edtSA);
        pnlTopLayout->addWidget(lblSAName);
        // Names must differ (for the checks).
        model = SetGridColumns({TGridColumn("INT_LCNO", "LC번호").RO(), TGridColumn("INT_NAME", "교차로명").Req()},
                               {"INT_NAME"});
        // After this call, typing a number searches at once, and Up and Down step the number, as
        // baseGridNumberBoxAndSave checks.
        AttachSAEdit(edtSA, lblSAName);
    }

protected:
    // Loads the intersections of group SA_ID() ordered by INT_LCNO. INT_LCNO is the key column, so
    // each row's key as loaded is its LC number.
    void Load() override
    {
        ++searches;
        QSqlQuery q(DM->Con());
        q.prepare("SELECT INT_LCNO, INT_NAME FROM SCS_M_INTLC WHERE INT_SANO = :SA ORDER BY INT_LCNO");
        q.bindValue(":SA", SA_ID());
        if (DM->QueryOpen(q))
            model->LoadQuery(q, {"INT_LCNO"});
    }
    // Only updates the name by the LC number as loaded. This editor issues no insert or delete, so
    // it serves name edits only.
    void SaveRow(const TGridRow &row) override
    {
        // (the save's own connection: the rows are written on its worker)
        ExecSqlOrThrow(Controller()->Connection(), "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :K",
                       {{":N", row["INT_NAME"]}, {":K", row.KeyValue.Part(0)}});
    }
};

// Runs `fn` on the next modal dialog that opens, once it is up.
template <class F>
void OnNextModal(F fn)
{
    // Polls until a modal widget is active, then hands it to fn. It must be called before the call
    // that opens the dialog, because that call blocks in the dialog's own loop.
    TestSteps::WhenReady(
        nullptr, [] { return QApplication::activeModalWidget() != nullptr; },
        [fn] { fn(QApplication::activeModalWidget()); });
}

} // namespace

// Each private slot is one test. init() runs before each of them, so every test starts from the
// same stored rows.
class TestCoreKitSave : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;

private slots:
    // InnoDB tables are used because MySQL's MyISAM engine ignores transactions, and the rollback
    // checks below need real rollback. The data module is opened only after the tables exist.
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
                                   "CREATE TABLE KIT_T (ID INT NOT NULL PRIMARY KEY, NAME VARCHAR(50) NOT NULL) ENGINE=InnoDB;"
                                   "CREATE TABLE KIT_CODE (CODE_ID INT NOT NULL PRIMARY KEY, CODE_NAME VARCHAR(50)) ENGINE=InnoDB;",
                                   &err),
                 qPrintable(err));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
    }
    // Restores KIT_T to IDs 1-3 and KIT_CODE to codes 1-4 before each test, whatever the previous
    // test committed.
    void init()
    {
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
                                   "DELETE FROM KIT_T; INSERT INTO KIT_T VALUES (1,'가'),(2,'나'),(3,'다');"
                                   "DELETE FROM KIT_CODE; INSERT INTO KIT_CODE VALUES (1,'일'),(2,'이'),(3,'삼'),(4,'사');",
                                   &err),
                 qPrintable(err));
    }
    void cleanupTestCase() { FDm.reset(); }

    // --- row states and the statements they issue ------------------------------------

    void rowStatesAndStatements_data()
    {
        // The ops use TKitEditor::Apply's language, and states lists one letter per record after
        // the ops.
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("states");
        // The summaries that the save procedure records, in the order it was called.
        QTest::addColumn<QStringList>("statements");
        // The KIT_T rows after the save, in Table's "ID:NAME" form.
        QTest::addColumn<QString>("table");
        // The appended record is record 3; "E 3 0 4" sets its ID and "E 3 1 라" its name.
        QTest::newRow("insert") << QStringList{"A", "E 3 0 4", "E 3 1 라"} << QStringList{"N", "N", "N", "I"}
                                << QStringList{"INSERT 4 라"} << "1:가,2:나,3:다,4:라";
        QTest::newRow("edit") << QStringList{"E 1 1 나나"} << QStringList{"N", "M", "N"}
                              << QStringList{"UPDATE 2 나나 WHERE 2"} << "1:가,2:나나,3:다";
        // The key column itself is edited: the update matches stored ID 2, and ID 20 then sorts
        // last in the table.
        QTest::newRow("edit of the key") << QStringList{"E 1 0 20"} << QStringList{"N", "M", "N"}
                                         << QStringList{"UPDATE 20 나 WHERE 2"} << "1:가,3:다,20:나";
        // Two name edits on an inserted row still give one INSERT, carrying the last value.
        QTest::newRow("edit of an inserted row")
            << QStringList{"A", "E 3 0 4", "E 3 1 라", "E 3 1 마"} << QStringList{"N", "N", "N", "I"}
            << QStringList{"INSERT 4 마"} << "1:가,2:나,3:다,4:마";
        // An inserted row that is deleted leaves the model entirely, so only three states remain
        // and no statement is issued.
        QTest::newRow("delete of an inserted row") << QStringList{"A", "E 3 0 4", "D 3"}
                                                   << QStringList{"N", "N", "N"} << QStringList{}
                                                   << "1:가,2:나,3:다";
        QTest::newRow("delete") << QStringList{"D 0"} << QStringList{"D", "N", "N"}
                                << QStringList{"DELETE WHERE 1"} << "2:나,3:다";
        // Whichever of edit and delete comes first, the row ends as D and only its DELETE is
        // issued, with the key as loaded.
        QTest::newRow("edit, then delete") << QStringList{"E 2 1 x", "D 2"} << QStringList{"N", "N", "D"}
                                           << QStringList{"DELETE WHERE 3"} << "1:가,2:나";
        QTest::newRow("delete, then edit") << QStringList{"D 2", "E 2 1 x"} << QStringList{"N", "N", "D"}
                                           << QStringList{"DELETE WHERE 3"} << "1:가,2:나";
        // The view is sorted by name descending, so display order differs from record order.
        // Statements still follow record order: record 0 (DELETE 1), record 2 (UPDATE 3), then the
        // new record 3 (INSERT 9).
        QTest::newRow("record order, not display order")
            << QStringList{"E 2 1 다다", "D 0", "A", "E 3 0 9", "E 3 1 자"} << QStringList{"D", "N", "M", "I"}
            << QStringList{"DELETE WHERE 1", "UPDATE 3 다다 WHERE 3", "INSERT 9 자"} << "2:나,3:다다,9:자";
    }
    void rowStatesAndStatements()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, states);
        QFETCH(QStringList, statements);
        QFETCH(QString, table);
        // One Yes is queued for the save confirmation; any later box is only recorded.
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrYes);
        TKitEditor e;
        // Sorting before the ops makes every row case depend on Apply's record-to-display mapping.
        e.view.sortByColumn(1, Qt::DescendingOrder);
        e.Apply(ops);
        QCOMPARE(e.States(), states);
        const int searchesBefore = e.searches;
        // Save confirms, runs the procedure for each changed row, commits and reloads.
        QVERIFY(e.ctrl->Save());
        QCOMPARE(e.sql, statements);
        // Reads the table through CheckDb's connection to check what the save left stored.
        QCOMPARE(Table(CheckDb::Connection(), "SELECT ID, NAME FROM KIT_T ORDER BY ID"), table);
        // After a successful save, no transaction may remain open on the data module's connection.
        QVERIFY(!ConInTransaction(DM->Con()));
        // Reloaded: every row unchanged again.
        QCOMPARE(e.searches, searchesBefore + 1);
        for (const QString &s : e.States())
            QCOMPARE(s, QString("N"));
        // The success box only when a row was passed on.
        const bool info = boxes.count() == 2 && boxes.last().text == "저장되었습니다.";
        QCOMPARE(info, !statements.isEmpty());
    }

    // A row appended and never edited is a row to save like any other: the save
    // names the required cells it lacks, writes nothing and keeps the row.
    void appendedNeverEditedRowIsNamed()
    {
        ScriptedMsgDlg boxes;
        boxes.enqueue(mrYes);
        TKitEditor e;
        // One record is appended with both required cells left empty.
        e.Apply({"A"});
        QCOMPARE(e.States(), (QStringList{"N", "N", "N", "I"}));
        // The save is refused before the procedure is called, which is why e.sql stays empty
        // below.
        QVERIFY(!e.ctrl->Save());
        QCOMPARE(boxes.last().text, QStringLiteral("필수 입력 항목을 확인바랍니다."));
        QCOMPARE(e.sql, QStringList());
        QCOMPARE(Table(CheckDb::Connection(), "SELECT ID, NAME FROM KIT_T ORDER BY ID"), QStringLiteral("1:가,2:나,3:다"));
        QCOMPARE(e.States(), (QStringList{"N", "N", "N", "I"}));
    }

    // SaveToDB is called directly with its own procedure. No confirmation is queued, and the
    // single box expected below is the error box.
    void failedSaveRollsBackAndKeepsEdits()
    {
        ScriptedMsgDlg boxes;
        TKitEditor e;
        // Five new rows; the third repeats the key of a stored row.
        const QList<int> ids{10, 11, 1, 13, 14};
        // Each pass appends a record and fills it, so records 3 to 7 hold IDs 10, 11, 1, 13 and
        // 14.
        for (int id : ids) {
            e.Apply({"A"});
            // The index of the record just appended: 3 on the first pass, 7 on the last.
            const int rec = e.model.RecordCount() - 1;
            e.Apply({QString("E %1 0 %2").arg(rec).arg(id), QString("E %1 1 새%2").arg(rec).arg(id)});
        }
        // Focus is put on record 0 so that the later check of record 5 shows the failed save moved
        // the focus there.
        e.view.FocusRecord(0);
        const int searches = e.searches;
        // The procedure records each ID before inserting. ID 1 already exists, so the third call
        // throws a duplicate-key error and the transaction is rolled back.
        QVERIFY(!e.ctrl->SaveToDB([&](const TGridRow &r) {
            e.sql << r.Text("ID");
            ExecSqlOrThrow(e.ctrl->Connection(), "INSERT INTO KIT_T (ID, NAME) VALUES (:ID, :NAME)",
                           {{":ID", r["ID"]}, {":NAME", r["NAME"]}});
        }));
        QCOMPARE(e.sql, QStringList({"10", "11", "1"})); // the first two ran before the failure
        // The rollback also removes IDs 10 and 11, even though their inserts succeeded.
        QCOMPARE(Table(CheckDb::Connection(), "SELECT ID, NAME FROM KIT_T ORDER BY ID"), QString("1:가,2:나,3:다"));
        QVERIFY(!ConInTransaction(DM->Con()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("저장중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        // The detail carries the database's own message; MySQL reports a duplicate primary key as
        // "Duplicate entry".
        QVERIFY2(boxes.last().detail.contains("Duplicate"), qPrintable(boxes.last().detail));
        // Not reloaded: all five edits and their states are still in the grid.
        QCOMPARE(e.searches, searches);
        // Three stored rows plus the five inserted records, none reset by the failure.
        QCOMPARE(e.States(), QStringList({"N", "N", "N", "I", "I", "I", "I", "I"}));
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(e.model.Value(3 + i, 0).toString(), QString::number(ids[i]));
            QCOMPARE(e.model.Value(3 + i, 1).toString(), QString("새%1").arg(ids[i]));
        }
        // Record 5 is record 3 plus the two that succeeded before the failure.
        QCOMPARE(e.view.FocusedRecord(), 5); // the row that failed
        QVERIFY(e.ctrl->Edited());
        // Corrected, the same grid saves.
        e.Apply({"E 5 0 12"});
        // Boxes and summaries are cleared so the second save is judged alone.
        boxes.clear();
        e.sql.clear();
        // ID 1 has become 12, so all five inserts now succeed in one transaction.
        QVERIFY(e.ctrl->SaveToDB([&](const TGridRow &r) {
            ExecSqlOrThrow(e.ctrl->Connection(), "INSERT INTO KIT_T (ID, NAME) VALUES (:ID, :NAME)",
                           {{":ID", r["ID"]}, {":NAME", r["NAME"]}});
        }));
        // The three rows from init() plus the five new ones.
        QCOMPARE(Count(CheckDb::Connection(), "SELECT COUNT(*) FROM KIT_T"), 8);
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        QCOMPARE(boxes.last().caption, QString("저장 성공"));
        // The reload after success leaves no changed record in the model.
        QCOMPARE(e.model.ChangedCountForTest(), 0);
    }

    // Record 0 is modified and then loses its key as loaded; record 1 is a normal edit that must
    // not be written either.
    void modifiedRowWithoutKeyAbortsTheSave()
    {
        ScriptedMsgDlg boxes;
        TKitEditor e;
        e.Apply({"E 0 1 바뀜"});
        // An empty TRowKey stands for a row that was never stored, yet the row keeps state M.
        e.model.SetKeyValue(0, TRowKey());  // a broken row: modified without key as loaded
        e.Apply({"E 1 1 나나"});
        // The expected result is a refusal, with the database left unchanged and the failure
        // caption shown.
        QVERIFY(!e.ctrl->Save(false, false));
        QCOMPARE(Table(CheckDb::Connection(), "SELECT ID, NAME FROM KIT_T ORDER BY ID"), QString("1:가,2:나,3:다"));
        QCOMPARE(boxes.last().caption, QString("저장 실패"));
        // Both modified rows keep their state for the user to correct.
        QCOMPARE(e.States(), QStringList({"M", "M", "N"}));
    }

    // --- rows without a key as loaded, by the rule the save is given ---------------------

    // Each row: "STATE KEY ID NAME", KEY "-" for none. The procedure issues what the
    // editor of a lenient grid issues: an insert for inserted rows and for modified
    // rows without a key, an update or delete by the key otherwise.
    void keylessRowRules_data()
    {
        // When false, SaveGridRows runs with TKeylessRows::Abort. When true, it runs with
        // SkipDeletedPassModified.
        QTest::addColumn<bool>("lenient");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("ok");
        // Count covers the rows handed to the procedure plus the row the save failed on.
        // FailedRecord is that row's record index, or -1 when the save succeeds.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("table");
        const QString stored = "1:가,2:나,3:다";
        // The save fails on record 0 before any call: Count 1, FailedRecord 0, and no calls.
        QTest::newRow("strict: deleted without key ends the save")
            << false << QStringList{"D - 7 x"} << false << 1 << 0 << QStringList{} << stored;
        // A deleted row without a key is skipped and not counted, so the save succeeds with Count
        // 0.
        QTest::newRow("lenient: deleted without key is passed over")
            << true << QStringList{"D - 7 x"} << true << 0 << -1 << QStringList{} << stored;
        QTest::newRow("strict: modified without key ends the save")
            << false << QStringList{"M - 4 라"} << false << 1 << 0 << QStringList{} << stored;
        // The keyless modified row reaches the procedure, which inserts it because its key is
        // empty.
        QTest::newRow("lenient: modified without key is inserted")
            << true << QStringList{"M - 4 라"} << true << 1 << -1 << QStringList{"M 4"} << "1:가,2:나,3:다,4:라";
        // The update of row 2 runs first; the keyless delete then aborts the save, and the update
        // is rolled back.
        QTest::newRow("strict: earlier rows are rolled back")
            << false << QStringList{"M 2 2 나나", "D - 7 x"} << false << 2 << 1 << QStringList{"M 2"} << stored;
        // N rows and keyless deletes are never passed on. The four that are passed come in record
        // order, so Count is 4 and every write commits.
        QTest::newRow("lenient: every state in record order")
            << true << QStringList{"N 1 1 가", "M 2 2 나나", "D - 7 x", "I - 5 마", "D 3 3 다", "M - 6 바"}
            << true << 4 << -1 << QStringList{"M 2", "I 5", "D 3", "M 6"} << "1:가,2:나나,5:마,6:바";
        // Inserting ID 1 fails on the existing key at record 2. Count is 2 because the skipped
        // delete is not counted, and the earlier update is rolled back.
        QTest::newRow("lenient: a failing insert rolls everything back")
            << true << QStringList{"M 2 2 나나", "D - 7 x", "M - 1 중복"} << false << 2 << 2
            << QStringList{"M 2", "M 1"} << stored;
    }
    // Drives SaveGridRows on a bare model, with no view or controller, so its rules for keyless
    // rows are checked alone.
    void keylessRowRules()
    {
        QFETCH(bool, lenient);
        QFETCH(QStringList, rows);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(int, failed);
        QFETCH(QStringList, calls);
        QFETCH(QString, table);
        TGridModel m;
        m.SetColumns({TGridColumn("ID").Req(), TGridColumn("NAME").Req()});
        // (a row with a key was read as stored, then given its state and its values)
        const QHash<QString, QString> storedNames{{"1", "가"}, {"2", "나"}, {"3", "다"}};
        // Each spec is "STATE KEY ID NAME".
        for (const QString &spec : rows) {
            const QStringList p = spec.split(' ');
            const bool keyed = p[1] != "-";
            // A keyed row is loaded with its stored name and then given the spec's name. Keyed M
            // rows therefore differ from what was loaded, as a real edit would.
            const int rec = m.AddLoaded({p[2].toInt(), keyed ? storedNames.value(p[1]) : p[3]},
                                        TRowKey{keyed ? QVariant(p[1]) : QVariant()});
            // The state is set after loading, because AddLoaded makes a row as read from the
            // database.
            m.SetState(rec, p[0]);
            m.SetValue(rec, 1, p[3]);
        }
        QStringList seen;
        const TGridSaveResult r = SaveGridRows(
            m, DM->Con(),
            [&](const TGridRow &row) {
                // The N letter should never appear in seen, since unchanged rows are not handed to
                // the procedure.
                const QString letter = row.IsInserted() ? "I" : row.IsModified() ? "M" : row.IsDeleted() ? "D" : "N";
                seen << letter + ' ' + row.Text("ID");
                // The map holds :KEY for the update only; the delete and insert bind their own
                // values.
                const QVariantMap v{{":ID", row["ID"]}, {":NAME", row["NAME"]}, {":KEY", row.KeyValue.Part(0)}};
                // A delete always goes by the key. A modified row with a key is updated.
                // Everything else reaching here is an insert: inserted rows, and keyless modified
                // rows under the lenient rule.
                if (row.IsDeleted())
                    ExecSqlOrThrow(DM->Con(), "DELETE FROM KIT_T WHERE ID = :KEY", {{":KEY", row.KeyValue.Part(0)}});
                else if (row.IsModified() && !row.KeyValue.IsEmpty())
                    ExecSqlOrThrow(DM->Con(), "UPDATE KIT_T SET ID = :ID, NAME = :NAME WHERE ID = :KEY", v);
                else
                    ExecSqlOrThrow(DM->Con(), "INSERT INTO KIT_T (ID, NAME) VALUES (:ID, :NAME)",
                                   {{":ID", row["ID"]}, {":NAME", row["NAME"]}});
            },
            lenient ? TKeylessRows::SkipDeletedPassModified : TKeylessRows::Abort);
        QCOMPARE(r.Ok, ok);
        // The error text is empty exactly when the save succeeded.
        QCOMPARE(r.Error.isEmpty(), ok);
        QCOMPARE(r.Count, count);
        QCOMPARE(r.FailedRecord, failed);
        QCOMPARE(seen, calls);
        QCOMPARE(Table(CheckDb::Connection(), "SELECT ID, NAME FROM KIT_T ORDER BY ID"), table);
        // The connection had no transaction open, so SaveGridRows opened its own and closed it, by
        // commit or rollback.
        QVERIFY(r.OwnTransaction);
        QVERIFY(!ConInTransaction(DM->Con()));
        // The grid is left as it was: states and keys.
        for (int rec = 0; rec < rows.size(); ++rec)
            QCOMPARE(m.State(rec), rows[rec].section(' ', 0, 0));
    }

    // --- a body run in a transaction --------------------------------------------------------

    void runInTransaction_data()
    {
        // When true, the test opens a transaction itself before calling RunInTransaction.
        QTest::addColumn<bool>("callerTx");
        QTest::addColumn<QString>("fault");  // "", "grid" (EGridSaveError), "std" (another exception)
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("table");  // inside the call's reach, before the caller ends its own
        // What KIT_T held after init().
        const QString stored = "1:가,2:나,3:다";
        const QString written = "1:가,2:나,3:다,9:자";
        QTest::newRow("own, committed") << false << "" << true << "" << written;
        // An EGridSaveError and an ordinary std::exception both end up as Error with their
        // message, after a rollback of the insert of ID 9.
        QTest::newRow("own, grid error rolled back") << false << "grid" << false << "키 없음" << stored;
        QTest::newRow("own, other error rolled back") << false << "std" << false << "bad thing" << stored;
        // Inside the caller's transaction the insert of ID 9 is visible on the same connection,
        // and the transaction stays open.
        QTest::newRow("caller's, left open") << true << "" << true << "" << written;
        // The call reports the failure but leaves the rollback to the owner of the transaction, so
        // ID 9 is still visible here.
        QTest::newRow("caller's, failure not rolled back here") << true << "grid" << false << "키 없음" << written;
    }
    void runInTransaction()
    {
        QFETCH(bool, callerTx);
        QFETCH(QString, fault);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, table);
        QSqlDatabase db = DM->Con();
        if (callerTx)
            QVERIFY(ConStartTransaction(db));
        // The body inserts ID 9 and then throws as the row case asks, or returns normally.
        const TTransactionResult r = RunInTransaction(db, [&] {
            ExecSqlOrThrow(db, "INSERT INTO KIT_T (ID, NAME) VALUES (9, '자')", {});
            if (fault == "grid")
                throw EGridSaveError("키 없음");
            if (fault == "std")
                throw std::runtime_error("bad thing");
        });
        QCOMPARE(r.Ok, ok);
        QCOMPARE(r.Error, error);
        QCOMPARE(r.OwnTransaction, !callerTx);
        // A transaction the call opened is always closed; a caller's is left as it was.
        QCOMPARE(ConInTransaction(db), callerTx);
        // The read uses the same connection, so it sees what the open transaction holds.
        QCOMPARE(Table(db, "SELECT ID, NAME FROM KIT_T ORDER BY ID"), table);
        if (callerTx) {
            // Rolling back the caller's transaction removes ID 9, which shows RunInTransaction
            // never committed it.
            QVERIFY(ConRollback(db));
            QCOMPARE(Table(db, "SELECT ID, NAME FROM KIT_T ORDER BY ID"), QString("1:가,2:나,3:다"));
        }
        // A connection that cannot start one: a failure with the database's reason, no body run.
        bool ran = false;
        // A default QSqlDatabase is invalid, so no transaction can start, and the body must not
        // run.
        const TTransactionResult closed = RunInTransaction(QSqlDatabase(), [&] { ran = true; });
        QVERIFY(!closed.Ok);
        QVERIFY(!ran);
    }

    // With nothing changed, the save shows no box but still calls the search once more.
    void saveWithoutChangesStillReloads()
    {
        ScriptedMsgDlg boxes;
        TKitEditor e;
        const int searches = e.searches;
        QVERIFY(e.ctrl->Save(false, true));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(e.searches, searches + 1);
    }

    // After a save, focus returns to the row that was saved, found by its key.
    void refocusAfterSave()
    {
        ScriptedMsgDlg boxes;
        TKitEditor e;
        e.Apply({"E 1 1 나나"});
        // Focus sits on record 2 (ID 3) while record 1 (ID 2) is the edited row.
        e.view.FocusRecord(2);
        QVERIFY(e.ctrl->Save(false));
        // After the reload, focus is on ID 2, the saved row, not on ID 3.
        QCOMPARE(e.model.KeyValue(e.view.FocusedRecord()), (TRowKey{2})); // the saved row
        // An inserted row has no key as loaded: the former position, kept within the rows.
        e.Apply({"D 0", "D 1", "D 2"});
        // All three rows are deleted and focus is on record 2; after the reload there are no rows
        // at all.
        e.view.FocusRecord(2);
        QVERIFY(e.ctrl->Save(false));
        QCOMPARE(e.model.RecordCount(), 0);
        // The new row has no key as loaded, so after its save focus goes back to its position,
        // record 0, within the one row there is.
        e.Apply({"A", "E 0 0 7", "E 0 1 칠"});
        e.view.FocusRecord(0);
        QVERIFY(e.ctrl->Save(false));
        QCOMPARE(e.view.FocusedRecord(), 0);
    }

    // --- the base grid window ------------------------------------------------------------

    void baseGridNumberBoxAndSave()
    {
        ScriptedMsgDlg boxes;
        TKitGroupEditor w;
        w.show();
        // Save and Add stay disabled until a search has run.
        QVERIFY(!w.actSave->isEnabled());
        QVERIFY(!w.actAdd->isEnabled()); // nothing searched yet
        // Typing a digit sets the group and searches at once.
        QTest::keyClicks(w.edtSA, "2");
        QCOMPARE(w.SA_ID(), 2);
        QVERIFY(w.Searched());
        // The test database must already hold intersections for group 2.
        const int members = Count(CheckDb::Connection(), "SELECT COUNT(*) FROM SCS_M_INTLC WHERE INT_SANO = 2");
        QVERIFY(members > 0);
        QCOMPARE(w.model->RecordCount(), members);
        QVERIFY(w.actExport->isEnabled());
        // The box takes only digits.
        QTest::keyClicks(w.edtSA, "x");      // a letter does nothing
        QCOMPARE(w.edtSA->text(), QString("2"));
        // Up raises the group by one and searches; Down lowers it.
        QTest::keyClick(w.edtSA, Qt::Key_Up);
        QCOMPARE(w.SA_ID(), 3);
        QCOMPARE(w.edtSA->text(), QString("3"));
        QTest::keyClick(w.edtSA, Qt::Key_Down);
        QCOMPARE(w.SA_ID(), 2);
        w.edtSA->setText("1");
        // From 1, Down would give 0, which the box does not apply, so the text stays "1".
        QTest::keyClick(w.edtSA, Qt::Key_Down); // 0 is not above 0: nothing applied
        QCOMPARE(w.edtSA->text(), QString("1"));
        w.edtSA->clear();
        // Group 0 clears the search: no rows, Add disabled, and the label shows the "none" text.
        QTest::keyClicks(w.edtSA, "0");
        QVERIFY(!w.Searched());
        QCOMPARE(w.model->RecordCount(), 0);
        QVERIFY(!w.actAdd->isEnabled());
        QCOMPARE(w.lblSAName->text(), QString("없음"));

        // The group picker behind the box's button.
        OnNextModal([](QWidget *dlg) {
            // The dialog opened by the box's button must be the group picker.
            auto *p = qobject_cast<TfrmSA_S *>(dlg);
            QVERIFY(p);
            QCOMPARE(p->windowTitle(), QString("그룹 목록"));
            // Choosing display row 2 makes the picker hand group 3 back to the box.
            p->Grid()->FocusDisplayRow(2);
            p->actSelect->trigger();
        });
        // OnNextModal was registered above, because this call blocks until the picker closes.
        w.edtSAButtonClick();
        QCOMPARE(w.SA_ID(), 3);
        QCOMPARE(w.edtSA->text(), QString("3"));

        // Two rows with one name: the duplicate check of the key column.
        const int rec0 = 0, rec1 = 1;
        // Record 0 takes record 1's name, so the INT_NAME column holds a duplicate.
        const QString other = w.model->Text(rec1, 1);
        w.model->EditValue(rec0, 1, other);
        QVERIFY(w.Edited());
        QVERIFY(w.actSave->isEnabled());
        // Export is disabled while edits are pending.
        QVERIFY(!w.actExport->isEnabled());
        boxes.clear();
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        // The confirmation box, then the duplicate box; nothing is written.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QString("중복된 데이터가 존재합니다."));
        QCOMPARE(w.Duplicate(w.cxGrid, 1).rtn, false);
        // Refused confirmation: nothing checked, nothing written.
        boxes.clear();
        // With No at the confirmation, only that one box appears and no check runs.
        boxes.enqueue(mrNo);
        w.actSave->trigger();
        QCOMPARE(boxes.count(), 1);
        // A proper name saves in one transaction and reloads.
        w.model->EditValue(rec0, 1, "새 이름");
        // The LC number of record 0 is read to look the name up in the database afterwards.
        const int lc = w.model->Value(rec0, 0).toInt();
        boxes.clear();
        boxes.enqueue(mrYes);
        w.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("저장되었습니다."));
        // GetLcName reads the stored name, which shows the update was committed.
        QCOMPARE(GetLcName(lc), QString("새 이름"));
        // The reload after the save clears the edited flag.
        QVERIFY(!w.Edited());

        // Export of the base window: the window caption as the file name.
        QTemporaryDir dir;
        ScriptedFileDialog files;
        // The scripted dialog answers the save request with this path.
        files.enqueue(dir.filePath("members.xlsx"));
        w.setWindowTitle("그룹 교차로");
        w.actExport->trigger();
        // The file dialog is offered the window caption as the file name.
        QCOMPARE(files.last().fileName, QString("그룹 교차로"));
        const QList<QStringList> rows = CoreKit::ReadXlsx(dir.filePath("members.xlsx"));
        // The workbook has one header row plus one row per record.
        QCOMPARE(rows.size(), w.model->RecordCount() + 1);
        QCOMPARE(rows.at(0), QStringList({"LC번호", "교차로명"}));
        // Saving the file moves the shared dialog folder to the folder that was chosen.
        QCOMPARE(DialogFolder(), dir.path());
    }

    // The folder of the operator's file dialogs: one for every dialog, kept as an
    // absolute path without a trailing separator, moved by a choice, not by a cancel.
    void dialogFolderFollowsTheLastChoice_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        // Each row gives a folder and the normalized form that DialogFolder must return.
        // Separators are collapsed, "." and ".." are resolved, and a trailing separator is dropped
        // except at the root.
        QTest::newRow("plain") << "/srv/exports" << "/srv/exports";
        QTest::newRow("trailing separator") << "/srv/exports/" << "/srv/exports";
        QTest::newRow("doubled separators") << "/srv//exports///" << "/srv/exports";
        QTest::newRow("dot parts") << "/srv/a/../exports/." << "/srv/exports";
        QTest::newRow("root") << "/" << "/";
    }
    void dialogFolderFollowsTheLastChoice()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        SetDialogFolder(given);
        QCOMPARE(DialogFolder(), kept);

        QTemporaryDir save, open, folder;
        ScriptedFileDialog files;
        files.enqueue(save.filePath("a.xlsx"));
        // The save dialog opens in the kept folder and returns the chosen path unchanged.
        QCOMPARE(AskSaveFile(nullptr, "t", "a", "Excel(*.xlsx)|*.xlsx", "xlsx"), save.filePath("a.xlsx"));
        QCOMPARE(files.last().folder, kept);
        // After a choice, the folder of the chosen file becomes the folder for every dialog.
        QCOMPARE(DialogFolder(), save.path());
        // An empty answer stands for a cancel: the open dialog returns empty, and the folder
        // stays.
        files.enqueue(QString()); // cancelled: the folder stays
        QVERIFY(AskOpenFile(nullptr, "t", "Excel(*.xlsx)|*.xlsx").isEmpty());
        QCOMPARE(files.last().folder, save.path());
        QCOMPARE(DialogFolder(), save.path());
        files.enqueue(open.filePath("b.xlsx"));
        // A chosen file in an open dialog moves the folder too.
        AskOpenFile(nullptr, "t", "Excel(*.xlsx)|*.xlsx");
        QCOMPARE(DialogFolder(), open.path());
        // The answer carries a trailing "/", but AskFolder must return the path without it, and
        // that folder itself becomes the dialog folder.
        files.enqueue(folder.path() + "/");
        QCOMPARE(AskFolder(nullptr, "t"), folder.path());
        QCOMPARE(files.last().folder, open.path());
        QCOMPARE(DialogFolder(), folder.path());
        // Empty: the desktop (or home) again.
        SetDialogFolder(QString());
        // Setting an empty folder must fall back to an existing directory, never to an empty
        // string.
        QVERIFY(!DialogFolder().isEmpty());
        QVERIFY(QFileInfo(DialogFolder()).isDir());
    }

    void baseGridModalClose()
    {
        TKitGroupEditor w;
        // In modal mode, the close action ends the window with result 1.
        w.SetIsModal(true);
        w.show();
        w.actClose->trigger();
        QCOMPARE(w.result(), 1);
    }

    // --- code-table dialog ---------------------------------------------------------------

    void codeTableDialog()
    {
        ScriptedMsgDlg boxes;
        // The four statements are the select, insert, update and delete, in that order. The select
        // aliases its columns to ID and NAME. Update and delete bind :KEY_ID to the code as
        // loaded.
        const QStringList sqls{
            "SELECT CODE_ID AS ID, CODE_NAME AS NAME FROM KIT_CODE ORDER BY CODE_ID",
            "INSERT INTO KIT_CODE (CODE_ID, CODE_NAME) VALUES (:ID, :NAME)",
            "UPDATE KIT_CODE SET CODE_ID = :ID, CODE_NAME = :NAME WHERE CODE_ID = :KEY_ID",
            "DELETE FROM KIT_CODE WHERE CODE_ID = :KEY_ID"};
        // The first list gives the title and the two column captions. The 3 picks the row whose
        // code is 3 as the initial selection.
        TFormSimpleEditDlg dlg(nullptr, {"코드표", "코드", "이름"}, sqls, 3);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("코드표"));
        QCOMPARE(dlg.SelectedValue(), QStringList({"3", "삼"}));
        // The dialog opens in select mode; edit mode swaps the select button for the save and add
        // buttons.
        QVERIFY(!dlg.btnSave->isVisible());
        QVERIFY(dlg.btnSelect->isVisible());
        dlg.btnEditMode->click();
        QVERIFY(dlg.EditMode());
        QVERIFY(dlg.btnSave->isVisible() && dlg.btnAdd->isVisible() && !dlg.btnSelect->isVisible());
        // Only deletions: one delete statement per row, with the code as loaded.
        dlg.Grid()->FocusRecord(0);
        // Record 0 (code 1) is deleted. It stays in the model as deleted, so record 1 is still
        // code 2.
        dlg.actDel->trigger();
        dlg.Grid()->FocusRecord(1);
        dlg.actDel->trigger();
        boxes.enqueue(mrYes);
        dlg.actSave->trigger();
        // The first box is the shared save confirmation that the grid editors use.
        QCOMPARE(boxes.requests().first().text, QString("저장하시겠습니까?")); // the editors' one save
        QCOMPARE(Table(CheckDb::Connection(), "SELECT CODE_ID, CODE_NAME FROM KIT_CODE ORDER BY CODE_ID"),
                 QString("3:삼,4:사"));
        // A new row without name is refused; with a name it is inserted; an edit updates.
        dlg.actAdd->trigger();
        // After the reload there are records for codes 3 and 4, so the new record is record 2.
        const int rec = dlg.Model()->RecordCount() - 1;
        dlg.Model()->EditValue(rec, 0, 9);
        boxes.clear();
        boxes.enqueue(mrYes);
        // Code 9 has no name yet, so the required-cell box is shown and nothing is written.
        dlg.actSave->trigger();
        QCOMPARE(boxes.last().text, QString("필수 입력 항목을 확인바랍니다."));
        dlg.Model()->EditValue(rec, 1, "구");
        // Record 0 is code 3: an update bound by its loaded code, saved together with the insert
        // of code 9.
        dlg.Model()->EditValue(0, 1, "셋");
        boxes.enqueue(mrYes);
        dlg.actSave->trigger();
        QCOMPARE(Table(CheckDb::Connection(), "SELECT CODE_ID, CODE_NAME FROM KIT_CODE ORDER BY CODE_ID"),
                 QString("3:셋,4:사,9:구"));
        // Leaving edit mode brings the select button back.
        dlg.btnEditMode->click();
        dlg.Grid()->FocusRecord(2);
        // Record 2 is code 9; selecting accepts the dialog with its values.
        dlg.actSelect->trigger();
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(dlg.SelectedValue(), QStringList({"9", "구"}));

        // The last argument makes the dialog view-only, so there is no way into edit mode.
        TFormSimpleEditDlg viewOnly(nullptr, {"코드표", "코드", "이름"}, sqls, QVariant(), true);
        viewOnly.show();
        QVERIFY(!viewOnly.btnEditMode->isVisible());
    }

    // --- lookup dialog ------------------------------------------------------------------

    void lookupDialog()
    {
        ScriptedMsgDlg boxes;
        // Each entry holds a caption, a width, an alignment and a final flag. The third column's
        // flag is false, yet its value is still part of SelectedData.
        const QList<TAutoColumnInfo> cols{{"번호", 60, Qt::AlignCenter, QString(), true},
                                          {"이름", 150, Qt::AlignLeft, QString(), true},
                                          {"숨김", 10, Qt::AlignLeft, QString(), false}};
        // The 3 is matched against the first column to choose the initial row.
        TAutoFindDialogForm dlg(nullptr, "SELECT ID, NAME, ID * 10 FROM KIT_T WHERE ID >= :FROM ORDER BY ID",
                                cols, "찾기", 3, 400, 300);
        // Parameters are set before show, because the rows count is already expected right after
        // show.
        dlg.SetParams({{":FROM", 2}});
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("찾기"));
        // ":FROM = 2" leaves IDs 2 and 3.
        QCOMPARE(dlg.RowCount(), 2);
        // The row with ID 3 is selected, and all three columns come back, including 3 * 10 = 30.
        QCOMPARE(dlg.SelectedData(), QVariantList({3, "다", 30}));
        // Return on the grid accepts the dialog, like the select action.
        QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        QCOMPARE(dlg.result(), 1);

        // No row matches, so the selection is empty, yet select still accepts with result 1.
        TAutoFindDialogForm none(nullptr, "SELECT ID, NAME FROM KIT_T WHERE ID > 100", cols, "찾기", 77, 400, 300);
        none.show();
        QCOMPARE(none.SelectedData(), QVariantList());
        none.actSelect->trigger();
        QCOMPARE(none.result(), 1);

        // 77 matches no ID, so the first row is selected instead.
        TAutoFindDialogForm notFound(nullptr, "SELECT ID, NAME FROM KIT_T ORDER BY ID", cols, "찾기", 77, 400, 300);
        notFound.show();
        QCOMPARE(notFound.SelectedData().value(0).toInt(), 1); // no match: the first row

        // A database error inside the dialog: the standard box, an empty list, no crash.
        TAutoFindDialogForm broken(nullptr, "SELECT NOPE FROM NOWHERE", cols, "찾기", QVariant(), 400, 300);
        // Boxes are cleared right before show, so the error box counted is the one raised by the
        // failing query.
        boxes.clear();
        broken.show();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        // After the error, the list is empty and export is disabled.
        QCOMPARE(broken.RowCount(), 0);
        QVERIFY(!broken.actExport->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need, then runs each
// private slot in turn.
QTEST_MAIN(TestCoreKitSave)
#include "tst_corekit_save.moc"

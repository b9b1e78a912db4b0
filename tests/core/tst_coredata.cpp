// The grid kit's data side on its own (no widget library): row states after
// edits and deletes, the checks before a save, the save protocol in one
// transaction through the SQL dialect's upsert, the clipboard codec.
#include <QtTest>

#include <QSqlQuery>
#include <stdexcept>

#include "TestDb.h"
#include "core/grid/GridClipboard.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridSave.h"
#include "core/db/SqlDialect.h"

namespace {

const QString kDb = QStringLiteral("tst_coredata");

// ID (required, the key), NAME, then the hidden key-as-loaded and state columns.
void Columns(TGridModel &m)
{
    // Only ID is marked required, so RequiredColumns in checksBeforeTheSave must come back as {0}.
    // The hidden key-as-loaded and state columns are never addressed by a fixed index; the tests
    // reach them through StateIdx.
    m.SetColumns({TGridColumn(QStringLiteral("ID")).Req(), TGridColumn(QStringLiteral("NAME"))});
}

// Returns -1 when the SELECT fails or yields no row, so a broken query cannot pass for an expected
// count of zero. The where text is appended after a trailing space, so callers pass a whole clause
// that starts with WHERE.
int Count(QSqlDatabase db, const QString &where = QString())
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM T_CORE_ROWS ") + where) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// Every test case but the two save tests works on a model alone. Those two share FDb and the table
// T_CORE_ROWS (ID primary key, NAME up to 20 characters), and each empties the table first, so
// their outcome does not hang on run order.
class TestCoreData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void stateAfterAnEdit_data();
    void stateAfterAnEdit();
    void deleteRule();
    void checksBeforeTheSave();
    void saveWritesEveryChangedRowThroughTheUpsert();
    void failedSaveRollsBackAndKeepsTheEdits();
    void upsertOfTheOtherDatabases();
    void clipboardRow();
    void pastedFieldFits_data();
    void pastedFieldFits();

private:
    // Connection handle for the save tests and the Count helper, opened once under the connection
    // name "coredata".
    QSqlDatabase FDb;
};

void TestCoreData::initTestCase()
{
    QVERIFY(TestDb::create(kDb, false));
    QString error;
    // The table's primary key on ID is what lets the MariaDB upsert turn a second ID 1 into an
    // update instead of a second row.
    QVERIFY2(TestDb::runScript(kDb, QStringLiteral("CREATE TABLE T_CORE_ROWS (ID INT PRIMARY KEY, NAME VARCHAR(20));"),
                               &error),
             qPrintable(error));
    FDb = TestDb::open(kDb, QStringLiteral("coredata"));
    QVERIFY(FDb.isOpen());
}

void TestCoreData::cleanupTestCase()
{
    // The last handle is dropped before the connection name is removed, because Qt warns and keeps
    // the connection when removeDatabase runs while a handle is still alive.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("coredata"));
}

void TestCoreData::stateAfterAnEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The empty state is a freshly appended record; its first real edit makes it "I". Only "N" (as
    // loaded) changes letter, to "M"; "I", "M" and "D" keep theirs.
    QTest::newRow("appended, not yet edited") << "" << "I";
    QTest::newRow("inserted") << "I" << "I";
    QTest::newRow("as loaded") << "N" << "M";
    QTest::newRow("modified") << "M" << "M";
    QTest::newRow("deleted stays deleted") << "D" << "D";
}

void TestCoreData::stateAfterAnEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    TGridModel m;
    Columns(m);
    const int rec = m.AppendRecord();
    // Forcing the starting state after AppendRecord lets every data row begin from its listed
    // letter, whatever AppendRecord itself sets.
    m.SetState(rec, before);
    // EditValue reports whether the value changed; column 1 is NAME.
    QVERIFY(m.EditValue(rec, 1, QStringLiteral("changed")));
    QCOMPARE(m.State(rec), after);
    // The same value again is no edit.
    QVERIFY(!m.EditValue(rec, 1, QStringLiteral("changed")));
    QCOMPARE(m.State(rec), after);
}

void TestCoreData::deleteRule()
{
    TGridModel m;
    Columns(m);
    // TRowKey{1} gives record 0 a key-as-loaded. The appended record below gets ID 2 through an
    // edit but no key-as-loaded, and that difference decides how each one is deleted.
    m.AddLoaded({1, QStringLiteral("one")}, TRowKey{1});
    const int fresh = m.AppendRecord();
    m.EditValue(fresh, 0, 2);
    QCOMPARE(m.RecordCount(), 2);
    QVERIFY(m.HasChanges());

    // A record without a key as loaded goes at once; one with a key stays as "D".
    QVERIFY(m.DeleteRecord(fresh));
    // DeleteRecord returns false when it only marks the record. Record 0 still has index 0 here
    // because the removed record came after it.
    QVERIFY(!m.DeleteRecord(0));
    QCOMPARE(m.RecordCount(), 1);
    QCOMPARE(m.State(0), QStringLiteral("D"));
    // Only the record marked "D" counts as changed; the record removed outright leaves nothing
    // behind to save.
    QCOMPARE(m.ChangedCountForTest(), 1);
}

void TestCoreData::checksBeforeTheSave()
{
    TGridModel m;
    Columns(m);
    const QList<int> key{0};
    const QList<int> required = RequiredColumns(m);
    QCOMPARE(required, QList<int>{0});

    m.AddLoaded({1, QStringLiteral("one")}, TRowKey{1});
    const int added = m.AppendRecord();
    m.EditValue(added, 1, QStringLiteral("no number"));
    // The arguments are the key columns, the required columns, the state column and whether to
    // look for duplicates. Record 0 is unchanged ("N"); the appended record has a NAME but no ID,
    // so required column 0 fails on it.
    TGridCheckResult r = CheckGridRows(m, key, required, m.StateIdx(), true);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Problem, TGridCheckResult::Required);
    QCOMPARE(r.Record, added);
    QCOMPARE(r.Column, 0);

    // The number of a stored row, even one marked deleted, is taken.
    m.EditValue(added, 0, 1);
    // MarkDeleted leaves record 0 in the grid as "D" with ID 1, so the new ID 1 on the added
    // record collides with it.
    m.MarkDeleted(0);
    r = CheckGridRows(m, key, required, m.StateIdx(), true);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Problem, TGridCheckResult::Duplicate);
    // Without the duplicate check, or with another number, the rows pass.
    QVERIFY(CheckGridRows(m, key, required, m.StateIdx(), false).Ok);
    m.EditValue(added, 0, 2);
    // ID 2 clashes with no record, so the duplicate check passes as well.
    QVERIFY(CheckGridRows(m, key, required, m.StateIdx(), true).Ok);
}

void TestCoreData::saveWritesEveryChangedRowThroughTheUpsert()
{
    QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM T_CORE_ROWS")));
    // The stored rows are 1 and 5. The model below loads both, and only record 0 is edited, so row
    // 5 must come through the save untouched.
    QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("INSERT INTO T_CORE_ROWS VALUES (1, 'one'), (5, 'five')")));
    TGridModel m;
    Columns(m);
    m.AddLoaded({1, QStringLiteral("one")}, TRowKey{1});
    m.AddLoaded({5, QStringLiteral("five")}, TRowKey{5});
    m.AddLoaded({7, QStringLiteral("seven")}); // shown, never edited: not saved
    // Clearing the state makes record 2 look like an appended record never edited, which the save
    // skips; ID 7 therefore never reaches the table.
    m.SetState(2, QString());
    m.EditValue(0, 1, QStringLiteral("first"));
    const int added = m.AppendRecord();
    m.EditValue(added, 0, 2);
    m.EditValue(added, 1, QStringLiteral("two"));

    // For MariaDB the upsert has the form INSERT ... ON DUPLICATE KEY UPDATE, with :ID and :NAME
    // as named placeholders (see upsertOfTheOtherDatabases). ID 1 thus updates the stored row
    // while ID 2 inserts a new one.
    const QString upsert = UpsertSql(dtMariaDB, QStringLiteral("T_CORE_ROWS"), {QStringLiteral("ID")},
                                     {QStringLiteral("NAME")});
    QStringList order;
    // SaveGridRows calls the lambda once for each row to save. ExecSqlOrThrow throws on a database
    // error, and the save turns that throw into a failed result (see the next test).
    const TGridSaveResult r = SaveGridRows(m, FDb, [&](const TGridRow &row) {
        order << row.Text(QStringLiteral("ID"));
        ExecSqlOrThrow(FDb, upsert, {{QStringLiteral("ID"), row["ID"]}, {QStringLiteral("NAME"), row["NAME"]}});
    });
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QVERIFY(r.OwnTransaction);
    // Two rows are saved: record 0 ("M") and the added record ("I"). Record 1 is unchanged and
    // record 2 has an empty state. The table ends with IDs 1, 2 and 5, three rows.
    QCOMPARE(r.Count, 2);
    QCOMPARE(order, (QStringList{QStringLiteral("1"), QStringLiteral("2")})); // record order
    QCOMPARE(Count(FDb), 3);
    QCOMPARE(Count(FDb, QStringLiteral("WHERE ID = 1 AND NAME = 'first'")), 1);
    QCOMPARE(Count(FDb, QStringLiteral("WHERE ID = 2 AND NAME = 'two'")), 1);
    QCOMPARE(Count(FDb, QStringLiteral("WHERE ID = 5 AND NAME = 'five'")), 1);
}

void TestCoreData::failedSaveRollsBackAndKeepsTheEdits()
{
    QVERIFY(QSqlQuery(FDb).exec(QStringLiteral("DELETE FROM T_CORE_ROWS")));
    TGridModel m;
    Columns(m);
    // Both records are appended and then given an ID, so both are "I" and both are due to be
    // saved.
    for (int id : {3, 4}) {
        const int rec = m.AppendRecord();
        m.EditValue(rec, 0, id);
    }
    const TGridSaveResult r = SaveGridRows(m, FDb, [&](const TGridRow &row) {
        if (row.Text(QStringLiteral("ID")) == QLatin1String("4"))
            throw std::runtime_error("second row refused");
        ExecSqlOrThrow(FDb, QStringLiteral("INSERT INTO T_CORE_ROWS (ID) VALUES (:ID)"), {{QStringLiteral("ID"), row["ID"]}});
    });
    QVERIFY(!r.Ok);
    // The exception's what() text becomes Error, and FailedRecord is the index of the record whose
    // call threw.
    QCOMPARE(r.Error, QStringLiteral("second row refused"));
    QCOMPARE(r.FailedRecord, 1);
    QCOMPARE(Count(FDb), 0); // the first row's insert is rolled back
    // The states and values are kept unchanged, so the operator can correct the data and save the
    // same rows again.
    QCOMPARE(m.State(0), QStringLiteral("I"));
    QCOMPARE(m.State(1), QStringLiteral("I"));
    QCOMPARE(m.Text(1, 0), QStringLiteral("4"));

    // A database error ends the save the same way, with the database's text.
    const TGridSaveResult dbError = SaveGridRows(m, FDb, [&](const TGridRow &) {
        // ExecSqlOrThrow on a missing table throws with the driver's message. The first row's call
        // fails, which gives FailedRecord 0.
        ExecSqlOrThrow(FDb, QStringLiteral("INSERT INTO T_NO_SUCH_TABLE (ID) VALUES (1)"), {});
    });
    QVERIFY(!dbError.Ok);
    QVERIFY2(dbError.Error.contains(QLatin1String("T_NO_SUCH_TABLE")), qPrintable(dbError.Error));
    QCOMPARE(dbError.FailedRecord, 0);
}

void TestCoreData::upsertOfTheOtherDatabases()
{
    // Oracle and Tibero expect the same MERGE ... USING DUAL text: key columns in the ON clause,
    // the other columns in UPDATE SET, and all of them in INSERT.
    for (TDBType type : {dtOracle, dtTibero}) {
        QCOMPARE(UpsertSql(type, QStringLiteral("T_CORE_ROWS"), {QStringLiteral("ID")}, {QStringLiteral("NAME")}),
                 QStringLiteral("MERGE INTO T_CORE_ROWS T USING DUAL ON (T.ID = :ID) "
                                "WHEN MATCHED THEN UPDATE SET NAME = :NAME "
                                "WHEN NOT MATCHED THEN INSERT (ID, NAME) VALUES (:ID, :NAME)"));
    }
    // Keys only: an existing row stays as it is.
    QCOMPARE(UpsertSql(dtMariaDB, QStringLiteral("T_CORE_ROWS"), {QStringLiteral("ID")}, {}),
             QStringLiteral("INSERT INTO T_CORE_ROWS (ID) VALUES (:ID) ON DUPLICATE KEY UPDATE ID = ID"));
}

void TestCoreData::clipboardRow()
{
    TGridModel m;
    Columns(m);
    m.AddLoaded({12, QStringLiteral("twelve")}, TRowKey{12});
    // The column list sets the field order: NAME (1) before ID (0). Fields are joined by a tab.
    const QString text = GridRowToClipboardText(m, 0, {1, 0});
    QCOMPARE(text, QStringLiteral("twelve\t12"));
    // ClipboardRowFields drops the trailing newline before splitting on tabs, so the round trip
    // gives back exactly the two fields.
    QCOMPARE(ClipboardRowFields(text + QLatin1Char('\n')), (QStringList{QStringLiteral("twelve"), QStringLiteral("12")}));
    QCOMPARE(CheckFieldValue(QStringLiteral("Y")), 1);
    // CheckFieldValue is case-sensitive: only "Y" gives 1, so "y" gives 0.
    QCOMPARE(CheckFieldValue(QStringLiteral("y")), 0);
    QVERIFY(SpinFieldValue(QString()).isNull());
    // A non-numeric field gives a non-null 0, unlike the empty field, which gives null.
    QCOMPARE(SpinFieldValue(QStringLiteral("x")).toInt(), 0);
    QVERIFY(!SpinFieldValue(QStringLiteral("x")).isNull());
    QCOMPARE(SpinFieldValue(QStringLiteral("42")).toInt(), 42);
}

// A pasted field passes the bounds and value list of its column, as a typed value.
void TestCoreData::pastedFieldFits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("number");  // into the column with Range(0, 99)
    QTest::addColumn<bool>("listed");  // into the column with the list 6 "six", 7 "seven"
    QTest::addColumn<bool>("plain");   // into a column without either
    // The empty field fits every column. A number fits the range column only between 0 and 99, and
    // the list column only if it is 6 or 7. "seven" is the label of 7 and still fails the list
    // column, because that column accepts a listed value, not a listed label. The plain column
    // accepts anything.
    QTest::newRow("empty") << "" << true << true << true;
    QTest::newRow("lower bound") << "0" << true << false << true;
    QTest::newRow("upper bound") << "99" << true << false << true;
    QTest::newRow("above") << "150" << false << false << true;
    QTest::newRow("below") << "-1" << false << false << true;
    QTest::newRow("not a number") << "x" << false << false << true;
    QTest::newRow("listed value") << "6" << true << true << true;
    QTest::newRow("listed text") << "seven" << false << true << true;
    QTest::newRow("unlisted") << "8" << true << false << true;
}

void TestCoreData::pastedFieldFits()
{
    QFETCH(QString, field);
    QFETCH(bool, number);
    QFETCH(bool, listed);
    QFETCH(bool, plain);
    TGridModel m;
    // The column indexes are fixed by this order: 0 for the range column, 1 for the list column, 2
    // for the plain column.
    m.SetColumns({TGridColumn(QStringLiteral("N")).Range(0, 99),
                  TGridColumn(QStringLiteral("L")).Choices({{6, QStringLiteral("six")}, {7, QStringLiteral("seven")}}),
                  TGridColumn(QStringLiteral("T"))});
    QCOMPARE(PastedFieldFits(m, 0, field), number);
    QCOMPARE(PastedFieldFits(m, 1, field), listed);
    QCOMPARE(PastedFieldFits(m, 2, field), plain);
}

QTEST_GUILESS_MAIN(TestCoreData)
#include "tst_coredata.moc"

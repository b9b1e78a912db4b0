// Stored rows written as a set (CompareStoredSet): the set another console changed,
// deleted a row of or added a row to since this console read it is named in the one
// question and nothing of it is written; Yes writes this console's set, No leaves the
// other console's. Another set of the table changed there is no difference. Every
// statement the kit's runners run that writes an operator's table is bound to rows
// the save read and compared, or the save fails with nothing written: a memo written
// by a plain UPDATE, a row updated by its key that no save read, a cascade from a
// grid row to rows it never compared, a statement beyond the set compared. A grid
// row whose key finds several stored rows has each of them compared. Here is
// the test's save connection, there another console's; each result is read on a
// connection of its own.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "TestDb.h"
#include "TestDbAdmin.h"
#include "core/db/SqlDialect.h"
#include "core/grid/GridSave.h"

namespace {

const char *const kDb = "tst_stored_sets";

QSqlDatabase Here()
{
    return QSqlDatabase::database(QStringLiteral("sets_here"));
}

bool Run(const QString &connection, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The priority entries of intersection `lc` as stored: "manager|number|comments".
QStringList Stored(int lc)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("sets_check")));
    QStringList rows;
    if (!q.exec(QStringLiteral("SELECT PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = %1 "
                               "ORDER BY PPC_MANAGER, PPC_NUMBER")
                    .arg(lc)))
        return {q.lastError().text()};
    while (q.next())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(q.value(0).toString(), q.value(1).toString(),
                         q.value(2).isNull() ? QStringLiteral("NULL") : q.value(2).toString());
    return rows;
}

// Intersection 1's entries as this console read them.
TStoredSet EntriesOfOne()
{
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_INTPPC");
    set.Where = QStringLiteral("INT_LCNO = :LC");
    set.Params = {{QStringLiteral(":LC"), 1}};
    set.Key = {QStringLiteral("PPC_MANAGER"), QStringLiteral("PPC_NUMBER")};
    set.AsRead = {
        {{"INT_LCNO", 1}, {"PPC_MANAGER", 1}, {"PPC_NUMBER", 100}, {"PPCN_COMMENTS", QStringLiteral("가")}},
        {{"INT_LCNO", 1}, {"PPC_MANAGER", 1}, {"PPC_NUMBER", 200}, {"PPCN_COMMENTS", QStringLiteral("나")}},
        {{"INT_LCNO", 1}, {"PPC_MANAGER", 2}, {"PPC_NUMBER", 300}, {"PPCN_COMMENTS", QString()}},
    };
    set.Name = QStringLiteral("우선 신호");
    return set;
}

// This console's save of the set: its entries renumbered 1.. under manager 1,
// written whole when the set is as read (or the operator lets it go).
struct TSetSave
{
    bool Compared = false; // CompareStoredSet's answer
    TTransactionResult Tx;
};

TSetSave SaveSet(TStaleRows &stale, const TStoredSet &set)
{
    TSetSave r;
    const TStaleRowsScope scope(&stale);
    stale.Found.clear();
    QSqlDatabase db = Here();
    r.Tx = RunInTransaction(db, [&] {
        r.Compared = CompareStoredSet(db, set);
        if (r.Compared) {
            ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = :LC"), {{":LC", 1}});
            int n = 0;
            for (const QVariantMap &row : set.AsRead)
                ExecSqlOrThrow(
                    db,
                    QStringLiteral("INSERT INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS) "
                                   "VALUES (:LC, 1, :N, :C)"),
                    {{":LC", 1}, {":N", ++n}, {":C", row.value("PPCN_COMMENTS")}});
        }
        if (!stale.Found.isEmpty())
            throw EGridSaveError(StaleRowsError(stale.Found));
    });
    return r;
}

const QStringList kAsRead{"1|100|가", "1|200|나", "2|300|NULL"};

QString Scalar(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("sets_check")));
    if (!q.exec(sql) || !q.next())
        return q.lastError().text();
    return q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString();
}

// The members of group 7 as stored: "number|order", by number.
QStringList MembersOfSeven()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("sets_check")));
    QStringList rows;
    if (!q.exec(QStringLiteral("SELECT INT_LCNO, INT_SAINDEX FROM SCS_M_INTLC WHERE INT_SANO = 7 ORDER BY INT_LCNO")))
        return {q.lastError().text()};
    while (q.next())
        rows << QStringLiteral("%1|%2").arg(q.value(0).toString(), q.value(1).toString());
    return rows;
}

// Member 25 of group 7 as this console read it, beside 26 and 27 (read too): gone
// under its number, it is looked for among the group's other rows.
TStoredSet MemberTwentyFive()
{
    TStoredSet set;
    set.Table = QStringLiteral("SCS_M_INTLC");
    set.Where = QStringLiteral("INT_LCNO = :LC");
    set.Params = {{QStringLiteral(":LC"), 25}, {QStringLiteral(":SA_READ"), 7}};
    set.Key = {QStringLiteral("INT_LCNO")};
    set.AsRead = {{{"INT_LCNO", 25}, {"INT_NAME", QStringLiteral("가")}, {"INT_SAINDEX", 1}, {"INT_SANO", 7}}};
    set.Name = QStringLiteral("교차로");
    set.FollowWhere = QStringLiteral("INT_SANO = :SA_READ");
    set.NotFollowed = {26, 27};
    return set;
}

// This console's save of member 25: its order set to 9 where it stands now, once
// compared (CompareStoredSet's second form: a row renumbered there written at its
// number now).
struct TMemberSave
{
    bool Compared = false;
    QList<TStaleRow> Renumbered, Gone;
    TTransactionResult Tx;
};

TMemberSave SaveMember(TStaleRows &stale)
{
    TMemberSave r;
    const TStaleRowsScope scope(&stale);
    stale.Found.clear();
    QSqlDatabase db = Here();
    r.Tx = RunInTransaction(db, [&] {
        r.Compared = CompareStoredSet(db, MemberTwentyFive(), &r.Renumbered, &r.Gone);
        if (r.Compared)
            ExecSqlOrThrow(db, QStringLiteral("UPDATE SCS_M_INTLC SET INT_SAINDEX = 9 WHERE INT_LCNO = :LC"),
                           {{":LC", r.Renumbered.isEmpty() ? QVariant(25) : r.Renumbered.first().NewKey.Part(0)}});
        if (!stale.Found.isEmpty())
            throw EGridSaveError(StaleRowsError(stale.Found));
    });
    return r;
}

const QString kRefused = QStringLiteral("outside the rows this save read and compared");
const QStringList kWritten{"1|1|가", "1|2|나", "1|3|NULL"};

} // namespace

class TestStoredSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        QVERIFY(TestDb::open(kDb, QStringLiteral("sets_here")).isOpen());
        QVERIFY(TestDb::open(kDb, QStringLiteral("sets_there")).isOpen());
        QVERIFY(TestDb::open(kDb, QStringLiteral("sets_check")).isOpen());
    }

    void init()
    {
        QString err;
        QVERIFY2(TestDb::runScript(kDb,
                                   "DELETE FROM SCS_M_INTPPC;"
                                   "INSERT INTO SCS_M_INTPPC VALUES (1, 1, 100, '가'), (1, 1, 200, '나'), "
                                   "(1, 2, 300, NULL), (2, 1, 200, '라');"
                                   "DELETE FROM SCS_M_INTLC;"
                                   "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, MAIN_LCNO) VALUES (1, '하나', 0), "
                                   "(2, '둘', 0), (3, '셋', 1);",
                                   &err),
                 qPrintable(err));
        QCOMPARE(Stored(1), kAsRead);
    }

    // What another console did between the read and the save, and the one question's
    // rows: each named by the set's name and its key.
    void setAgainstAnotherConsole_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("kind"); // of the row found; empty: none
        QTest::addColumn<QString>("named"); // as the question names it
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("nothing") << QString() << QString() << QString() << kWritten;
        QTest::newRow("changed")
            << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = '다른' WHERE INT_LCNO = 1 AND PPC_NUMBER = 200"
            << "changed"
            << "우선 신호 1,200" << QStringList{"1|100|가", "1|200|다른", "2|300|NULL"};
        QTest::newRow("deleted") << "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 1 AND PPC_NUMBER = 100"
                                 << "deleted"
                                 << "우선 신호 1,100" << QStringList{"1|200|나", "2|300|NULL"};
        QTest::newRow("added") << "INSERT INTO SCS_M_INTPPC VALUES (1, 2, 400, '새')"
                               << "added"
                               << "우선 신호 2,400" << QStringList{"1|100|가", "1|200|나", "2|300|NULL", "2|400|새"};
        QTest::newRow("NULL became an empty text")
            << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = '' WHERE INT_LCNO = 1 AND PPC_NUMBER = 300"
            << "changed"
            << "우선 신호 2,300" << QStringList{"1|100|가", "1|200|나", "2|300|"};
        QTest::newRow("another intersection's set")
            << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = '마' WHERE INT_LCNO = 2" << QString() << QString() << kWritten;
    }

    void setAgainstAnotherConsole()
    {
        QFETCH(QString, there);
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QFETCH(QStringList, stored);
        if (!there.isEmpty())
            QVERIFY(Run(QStringLiteral("sets_there"), there));
        TStaleRows stale;
        const TSetSave r = SaveSet(stale, EntriesOfOne());
        if (kind.isEmpty()) {
            QVERIFY2(r.Tx.Ok, qPrintable(r.Tx.Error));
            QVERIFY(r.Compared);
            QCOMPARE(Stored(1), stored);
            return;
        }
        // nothing written, the row named once
        QVERIFY(!r.Tx.Ok);
        QVERIFY(!r.Compared);
        QCOMPARE(Stored(1), stored);
        QCOMPARE(stale.Found.size(), 1);
        const TStaleKind expected = kind == "changed" ? TStaleKind::Changed
            : kind == "deleted"                       ? TStaleKind::Deleted
                                                      : TStaleKind::Added;
        QCOMPARE(int(stale.Found.first().Kind), int(expected));
        QCOMPARE(stale.Found.first().Name, named);
        QVERIFY(r.Tx.Error.contains(named));

        // No: the other console's set stays; Yes: this console's set is written whole.
        TStaleRows no = stale;
        no.LeftOut << no.Found;
        no.Found.clear();
        const TSetSave left = SaveSet(no, EntriesOfOne());
        QVERIFY2(left.Tx.Ok, qPrintable(left.Tx.Error));
        QVERIFY(!left.Compared);
        QCOMPARE(Stored(1), stored);
        TStaleRows yes = stale;
        yes.Overwrite << yes.Found;
        yes.Found.clear();
        const TSetSave over = SaveSet(yes, EntriesOfOne());
        QVERIFY2(over.Tx.Ok, qPrintable(over.Tx.Error));
        QVERIFY(over.Compared);
        QCOMPARE(Stored(1), kWritten);
    }

    // A statement run after intersection 1's entries were compared as a set and
    // deleted in the same save: refused, the save fails and the entries are still
    // stored; let through, they are gone.
    void statementsRunAreBoundToRowsCompared_data()
    {
        QTest::addColumn<QString>("runner"); // exec, query, rows, keys; "whole": exec in a TWholeWriteScope
        QTest::addColumn<QString>("sql"); // rows: the table
        QTest::addColumn<bool>("refused");
        QTest::newRow("memo: a plain UPDATE of the intersection")
            << "exec"
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'memo' WHERE INT_LCNO = 1" << true;
        QTest::newRow("memo: a plain UPDATE through a prepared query")
            << "query"
            << "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :LC" << true;
        QTest::newRow("memo: the UPDATE built from the table's name")
            << "exec" << QStringLiteral("UPDATE ") + "SCS_M_INTLC" + " SET INT_NAME = 'memo' WHERE INT_LCNO = 1"
            << true;
        QTest::newRow("an entry of another intersection updated by its key, never read")
            << "exec"
            << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = '덮어씀' WHERE INT_LCNO = 2 AND PPC_MANAGER = 1 AND "
               "PPC_NUMBER = 200"
            << true;
        QTest::newRow("the offsets' upsert with its compare dropped")
            << "exec"
            << UpsertSqlInsertOnly(dtMariaDB, "SCS_M_INTPPC", {"INT_LCNO", "PPC_MANAGER", "PPC_NUMBER"},
                                   {"PPCN_COMMENTS"}, {})
                   .replace(":INT_LCNO", "2")
                   .replace(":PPC_MANAGER", "1")
                   .replace(":PPC_NUMBER", "200")
                   .replace(":PPCN_COMMENTS", "'덮어씀'")
            << true;
        QTest::newRow("rows of another intersection inserted in bulk") << "rows"
                                                                       << "SCS_M_INTPPC" << true;
        QTest::newRow("rows deleted by their keys")
            << "keys"
            << "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 2 AND PPC_NUMBER %1" << true;
        QTest::newRow("beyond the set: another intersection's entries")
            << "exec"
            << "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 2" << true;
        QTest::newRow("beyond the set: every entry") << "exec"
                                                     << "DELETE FROM SCS_M_INTPPC WHERE PPC_MANAGER = 1" << true;
        QTest::newRow("within the set: an entry stored again")
            << "exec"
            << "INSERT INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS) VALUES (1, 3, 1, '새')"
            << false;
        QTest::newRow("within the set: its rows deleted again")
            << "exec"
            << "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 1 AND PPC_MANAGER = 1" << false;
        QTest::newRow("an entry stored under another intersection")
            << "exec"
            << "INSERT INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS) VALUES (2, 3, 1, '새')"
            << true;
        QTest::newRow("a replacement behind the operator's question")
            << "whole"
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'imported' WHERE INT_LCNO = 1" << false;
        QTest::newRow("a log's rows, no operator's table") << "exec"
                                                           << "DELETE FROM SCS_L_EVENT WHERE EVENT_NO = 0" << false;
    }

    void statementsRunAreBoundToRowsCompared()
    {
        QFETCH(QString, runner);
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        TStaleRows stale;
        const TStaleRowsScope scope(&stale);
        QSqlDatabase db = Here();
        const TTransactionResult r = RunInTransaction(db, [&] {
            QVERIFY(CompareStoredSet(db, EntriesOfOne()));
            ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = :LC"), {{":LC", 1}});
            if (runner == "exec") {
                ExecSqlOrThrow(db, sql, {});
            } else if (runner == "whole") {
                const TWholeWriteScope whole("the test's import");
                ExecSqlOrThrow(db, sql, {});
            } else if (runner == "query") {
                QSqlQuery q(db);
                QVERIFY(q.prepare(sql));
                q.bindValue(":N", QStringLiteral("memo"));
                q.bindValue(":LC", 1);
                ExecOrThrow(q);
            } else if (runner == "rows") {
                InsertRowsOrThrow(db, dtMariaDB, sql, {"INT_LCNO", "PPC_MANAGER", "PPC_NUMBER", "PPCN_COMMENTS"},
                                  {{2, 3, 1, "새"}, {2, 3, 2, "새"}});
            } else {
                ExecForKeysOrThrow(db, dtMariaDB, sql, {200});
            }
        });
        QCOMPARE(r.Ok, !refused);
        QCOMPARE(r.Error.contains(kRefused), refused);
        if (refused) {
            // nothing of the save stored
            QCOMPARE(Stored(1), kAsRead);
            QCOMPARE(Stored(2), QStringList{"1|200|라"});
            QCOMPARE(Scalar("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1"), QStringLiteral("하나"));
        } else {
            QVERIFY(!Stored(1).contains(kAsRead.first()));
        }
    }

    // A grid save whose row procedure writes, beside the row by its key, rows it never
    // read and compared: refused, nothing of the save stored. A second statement of
    // the row's table by its key passes.
    void gridRowWritesOnlyTheRowsItCompared_data()
    {
        QTest::addColumn<QString>("also");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the row's table again by its key")
            << "UPDATE SCS_M_INTLC SET INT_DELTALIMIT = 5 WHERE INT_LCNO = :KEY" << false;
        QTest::newRow("a cascade to another table by the row's key")
            << "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = :KEY" << true;
        QTest::newRow("a cascade to rows of its table tied to it")
            << "DELETE FROM SCS_M_INTLC WHERE MAIN_LCNO = :KEY" << true;
        QTest::newRow("another row of its table by its key")
            << "UPDATE SCS_M_INTLC SET INT_NAME = 'x' WHERE INT_LCNO = 2" << true;
        QTest::newRow("a plain UPDATE of a whole table") << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = NULL" << true;
    }

    void gridRowWritesOnlyTheRowsItCompared()
    {
        QFETCH(QString, also);
        QFETCH(bool, refused);
        TGridModel m;
        m.SetColumns({TGridColumn("INT_LCNO"), TGridColumn("INT_NAME")});
        m.SetPrimaryKeys({"INT_LCNO"});
        m.AddLoaded({1, QStringLiteral("하나")}, TRowKey{1});
        QVERIFY(m.EditValue(0, 1, QStringLiteral("새 이름")));
        QSqlDatabase db = Here();
        const TGridSaveResult r = SaveGridRows(m, db, [&](const TGridRow &row) {
            const QVariantMap key{{":KEY", row.KeyValue.Part(0)}};
            ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :KEY",
                           {{":N", row["INT_NAME"]}, {":KEY", row.KeyValue.Part(0)}});
            ExecSqlOrThrow(db, also, also.contains(":KEY") ? key : QVariantMap());
        });
        QCOMPARE(r.Ok, !refused);
        QCOMPARE(r.Error.contains(kRefused), refused);
        QCOMPARE(Scalar("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1"),
                 refused ? QStringLiteral("하나") : QStringLiteral("새 이름"));
        QCOMPARE(Stored(1), kAsRead);
    }

    // A grid row spread over two tables, written by two statements by its key: the
    // second table's stored row is compared as well (the columns of it the grid read),
    // a change of it there named and nothing of the row written; one of a column the
    // grid did not read is no difference.
    void gridRowOverTwoTablesComparesBoth_data()
    {
        QTest::addColumn<QString>("there"); // the other console's change of lc 1's rows
        QTest::addColumn<bool>("found");
        QTest::newRow("the gap time read, changed there")
            << "UPDATE SCS_M_INTSTARTUP SET INT_GAPTIME = 9 WHERE INT_LCNO = 1" << true;
        QTest::newRow("the name read, changed there")
            << "UPDATE SCS_M_INTLC SET INT_NAME = '다른 콘솔' WHERE INT_LCNO = 1" << true;
        QTest::newRow("a column not read changed there")
            << "UPDATE SCS_M_INTSTARTUP SET INT_LMTLOS = 9 WHERE INT_LCNO = 1" << false;
        QTest::newRow("nothing there") << QString() << false;
    }

    void gridRowOverTwoTablesComparesBoth()
    {
        QFETCH(QString, there);
        QFETCH(bool, found);
        QVERIFY(Run(QStringLiteral("sets_there"), "DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO IN (1, 2)"));
        QVERIFY(Run(QStringLiteral("sets_there"),
                    "INSERT INTO SCS_M_INTSTARTUP (INT_LCNO, INT_GAPTIME, INT_LMTLOS) VALUES (1, 3, 4), (2, 3, 4)"));
        TGridModel m;
        m.SetColumns({TGridColumn("INT_LCNO"), TGridColumn("INT_NAME"), TGridColumn("INT_GAPTIME")});
        QSqlDatabase db = Here();
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT A.INT_LCNO, A.INT_NAME, B.INT_GAPTIME FROM SCS_M_INTLC A JOIN SCS_M_INTSTARTUP B ON "
                       "B.INT_LCNO = A.INT_LCNO WHERE A.INT_LCNO = 1"));
        QCOMPARE(m.LoadQuery(q, {"INT_LCNO"}), 1);
        if (!there.isEmpty())
            QVERIFY(Run(QStringLiteral("sets_there"), there));
        QVERIFY(m.EditValue(0, 2, 7));
        TStaleRows stale;
        const TStaleRowsScope scope(&stale);
        const TGridSaveResult r = SaveGridRows(m, db, [&](const TGridRow &row) {
            const QVariant key = row.KeyValue.Part(0);
            ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :KEY",
                           {{":N", row["INT_NAME"]}, {":KEY", key}});
            ExecSqlOrThrow(db, "UPDATE SCS_M_INTSTARTUP SET INT_GAPTIME = :G WHERE INT_LCNO = :KEY",
                           {{":G", row["INT_GAPTIME"]}, {":KEY", key}});
        });
        QVERIFY2(!r.Error.contains(kRefused), qPrintable(r.Error));
        QCOMPARE(stale.Found.size(), found ? 1 : 0);
        QCOMPARE(r.Ok, !found);
        if (found)
            QCOMPARE(int(stale.Found.first().Kind), int(TStaleKind::Changed));
        QCOMPARE(Scalar("SELECT INT_GAPTIME FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 1"),
                 found ? (there.contains("INT_GAPTIME") ? QStringLiteral("9") : QStringLiteral("3"))
                       : QStringLiteral("7"));
        QCOMPARE(Scalar("SELECT INT_GAPTIME FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 2"), QStringLiteral("3"));
    }

    // A grid row whose key is only a part of its table's key: the write by it finds
    // every stored row under that part (intersection 1's entries of manager 1, two as
    // read), and each of them is compared with the grid's rows as read under it. One
    // of them another console changed or deleted, or a third it stored under the key,
    // is named in the question and nothing of the row written; Yes writes it. A row
    // under another key changed there is no difference. Rows of which the grid read
    // no column besides the key are not written by it at all.
    void gridRowOverSeveralStoredRows_data()
    {
        QTest::addColumn<bool>("deletes"); // the grid row deleted, else its comment edited
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("kind"); // of the row named; empty: none
        QTest::addColumn<QStringList>("stored"); // intersection 1's entries when nothing is written
        const QStringList kThereChanged{"1|100|가", "1|200|다른", "2|300|NULL"};
        const QStringList kThereDeleted{"1|100|가", "2|300|NULL"};
        const QStringList kThereAdded{"1|100|가", "1|150|다", "1|200|나", "2|300|NULL"};
        for (const bool deletes : {false, true}) {
            const char *const how = deletes ? "deleted here" : "edited here";
            QTest::addRow("%s, nothing there", how) << deletes << QString() << QString() << kAsRead;
            QTest::addRow("%s, one of its two rows changed there", how)
                << deletes << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = '다른' WHERE INT_LCNO = 1 AND PPC_NUMBER = 200"
                << "changed" << kThereChanged;
            QTest::addRow("%s, one of its two rows deleted there", how)
                << deletes << "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 1 AND PPC_NUMBER = 200"
                << "changed" << kThereDeleted;
            QTest::addRow("%s, a third row stored under its key there", how)
                << deletes << "INSERT INTO SCS_M_INTPPC VALUES (1, 1, 150, '다')"
                << "added" << kThereAdded;
            QTest::addRow("%s, a row under another key changed there", how)
                << deletes << "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = '다른' WHERE INT_LCNO = 1 AND PPC_NUMBER = 300"
                << QString() << QStringList{"1|100|가", "1|200|나", "2|300|다른"};
        }
    }

    void gridRowOverSeveralStoredRows()
    {
        QFETCH(bool, deletes);
        QFETCH(QString, there);
        QFETCH(QString, kind);
        QFETCH(QStringList, stored);
        TGridModel m;
        m.SetColumns({TGridColumn("INT_LCNO"), TGridColumn("PPC_MANAGER"), TGridColumn("PPC_NUMBER"),
                      TGridColumn("PPCN_COMMENTS")});
        QSqlDatabase db = Here();
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS FROM SCS_M_INTPPC WHERE INT_LCNO = 1 "
                       "AND PPC_MANAGER = 1 ORDER BY PPC_NUMBER"));
        QCOMPARE(m.LoadQuery(q, {"INT_LCNO", "PPC_MANAGER"}), 2);
        if (!there.isEmpty())
            QVERIFY(Run(QStringLiteral("sets_there"), there));
        QCOMPARE(Stored(1), stored);
        if (deletes)
            m.MarkDeleted(0);
        else
            QVERIFY(m.EditValue(0, 3, QStringLiteral("새")));
        const auto save = [&](TStaleRows &stale) {
            const TStaleRowsScope scope(&stale);
            return SaveGridRows(m, db, [&](const TGridRow &row) {
                const QVariantMap key{{":LC", row.KeyValue.Part(0)}, {":M", row.KeyValue.Part(1)}};
                if (row.IsDeleted()) {
                    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = :LC AND PPC_MANAGER = :M", key);
                    return;
                }
                QVariantMap params = key;
                params.insert(":C", row["PPCN_COMMENTS"]);
                ExecSqlOrThrow(
                    db, "UPDATE SCS_M_INTPPC SET PPCN_COMMENTS = :C WHERE INT_LCNO = :LC AND PPC_MANAGER = :M", params);
            });
        };
        // what this console's save leaves: manager 1's entries written, manager 2's as it stands
        QStringList written;
        for (const QString &row : stored)
            if (row.startsWith(QLatin1String("2|")))
                written << row;
            else if (!deletes)
                written << row.section(QLatin1Char('|'), 0, 1) + QStringLiteral("|새");
        TStaleRows stale;
        const TGridSaveResult r = save(stale);
        QVERIFY2(!r.Error.contains(kRefused), qPrintable(r.Error));
        if (kind.isEmpty()) {
            QVERIFY2(r.Ok, qPrintable(r.Error));
            QVERIFY(stale.Found.isEmpty());
            QCOMPARE(Stored(1), written);
            return;
        }
        QVERIFY(!r.Ok);
        QCOMPARE(stale.Found.size(), 1);
        QCOMPARE(int(stale.Found.first().Kind), int(kind == "added" ? TStaleKind::Added : TStaleKind::Changed));
        QCOMPARE(Stored(1), stored);
        // Yes: this console's row is written over them
        TStaleRows yes = stale;
        yes.Overwrite << yes.Found;
        yes.Found.clear();
        const TGridSaveResult over = save(yes);
        QVERIFY2(over.Ok, qPrintable(over.Error));
        QCOMPARE(Stored(1), written);
    }

    // A grid of managers (no entry read) deleting one by its key: its entries are no
    // rows of the grid, so the write is refused and nothing of it stored.
    void severalStoredRowsNeverReadAreNotWritten()
    {
        TGridModel m;
        m.SetColumns({TGridColumn("INT_LCNO"), TGridColumn("PPC_MANAGER")});
        QSqlDatabase db = Here();
        QSqlQuery q(db);
        QVERIFY(
            q.exec("SELECT DISTINCT INT_LCNO, PPC_MANAGER FROM SCS_M_INTPPC WHERE INT_LCNO = 1 AND PPC_MANAGER = 1"));
        QCOMPARE(m.LoadQuery(q, {"INT_LCNO", "PPC_MANAGER"}), 1);
        m.MarkDeleted(0);
        TStaleRows stale;
        const TStaleRowsScope scope(&stale);
        const TGridSaveResult r = SaveGridRows(m, db, [&](const TGridRow &row) {
            ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = :LC AND PPC_MANAGER = :M",
                           {{":LC", row.KeyValue.Part(0)}, {":M", row.KeyValue.Part(1)}});
        });
        QVERIFY(!r.Ok);
        QVERIFY2(r.Error.contains(QStringLiteral("finds 2 stored rows of SCS_M_INTPPC")), qPrintable(r.Error));
        QCOMPARE(Stored(1), kAsRead);
    }

    // A grid row's compare is exact: a value another console stored that differs from
    // the value read only as NULL, an empty text, 0 or a text's leading zero differ is
    // its change, named and not written over.
    void gridRowComparesValuesExactly_data()
    {
        QTest::addColumn<QString>("read"); // the row as this console read it
        QTest::addColumn<QString>("there"); // the other console's change
        QTest::addColumn<bool>("found");
        QTest::newRow("a number read NULL, 0 stored there") << "INT_DELTALIMIT = NULL"
                                                            << "INT_DELTALIMIT = 0" << true;
        QTest::newRow("a number read 0, NULL stored there") << "INT_DELTALIMIT = 0"
                                                            << "INT_DELTALIMIT = NULL" << true;
        QTest::newRow("a text read NULL, an empty text stored there") << "NODE_ID = NULL"
                                                                      << "NODE_ID = ''" << true;
        QTest::newRow("a text read empty, NULL stored there") << "NODE_ID = ''"
                                                              << "NODE_ID = NULL" << true;
        QTest::newRow("a text read '01', '1' stored there") << "NODE_ID = '01'"
                                                            << "NODE_ID = '1'" << true;
        QTest::newRow("a text read '0', an empty text stored there") << "NODE_ID = '0'"
                                                                     << "NODE_ID = ''" << true;
        QTest::newRow("nothing changed there") << "NODE_ID = NULL"
                                               << "NODE_ID = NULL" << false;
    }

    void gridRowComparesValuesExactly()
    {
        QFETCH(QString, read);
        QFETCH(QString, there);
        QFETCH(bool, found);
        QVERIFY(Run(QStringLiteral("sets_there"), "UPDATE SCS_M_INTLC SET " + read + " WHERE INT_LCNO = 1"));
        TGridModel m;
        m.SetColumns(
            {TGridColumn("INT_LCNO"), TGridColumn("INT_NAME"), TGridColumn("NODE_ID"), TGridColumn("INT_DELTALIMIT")});
        QSqlDatabase db = Here();
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT INT_LCNO, INT_NAME, NODE_ID, INT_DELTALIMIT FROM SCS_M_INTLC WHERE INT_LCNO = 1"));
        QCOMPARE(m.LoadQuery(q, {"INT_LCNO"}), 1);
        QVERIFY(Run(QStringLiteral("sets_there"), "UPDATE SCS_M_INTLC SET " + there + " WHERE INT_LCNO = 1"));
        QVERIFY(m.EditValue(0, 1, QStringLiteral("새 이름")));
        TStaleRows stale;
        const TStaleRowsScope scope(&stale);
        const TGridSaveResult r = SaveGridRows(m, db, [&](const TGridRow &row) {
            ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :KEY",
                           {{":N", row["INT_NAME"]}, {":KEY", row.KeyValue.Part(0)}});
        });
        QCOMPARE(stale.Found.size(), found ? 1 : 0);
        QCOMPARE(r.Ok, !found);
        if (found)
            QCOMPARE(int(stale.Found.first().Kind), int(TStaleKind::Changed));
        QCOMPARE(Scalar("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1"),
                 found ? QStringLiteral("하나") : QStringLiteral("새 이름"));
    }

    // Rows compared by key (CompareStoredKeyRows): another console's change, delete
    // or insert under a key compared is found, exactly (a decimal's last digit, NULL
    // against an empty text); one of a key not compared is not. Nothing differing,
    // the statements of the keys compared pass, a key list among them; one of a key
    // not compared is refused, and none passes once the scope that compared ends.
    void rowsByKeyAgainstAnotherConsole_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("found");
        QTest::newRow("a name changed") << "UPDATE SCS_M_NODE SET NODE_NAME = 'B' WHERE NODE_ID = '15'"
                                        << "노드 15 (changed)";
        QTest::newRow("a latitude's last digit") << "UPDATE SCS_M_NODE SET NODE_LAT = 37.5000001 WHERE NODE_ID = '15'"
                                                 << "노드 15 (changed)";
        QTest::newRow("an empty name for a NULL") << "UPDATE SCS_M_NODE SET NODE_NAME = '' WHERE NODE_ID = '16'"
                                                  << "노드 16 (changed)";
        QTest::newRow("a row deleted") << "DELETE FROM SCS_M_NODE WHERE NODE_ID = '16'"
                                       << "노드 16 (deleted)";
        QTest::newRow("a row stored under a number read as free")
            << "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME) VALUES ('18', 'theirs')"
            << "노드 18 (added)";
        QTest::newRow("a row renumbered onto a number read as free")
            << "UPDATE SCS_M_NODE SET NODE_ID = '18' WHERE NODE_ID = '15'"
            << "노드 15 (deleted), 노드 18 (added)";
        QTest::newRow("a row of a key not compared")
            << "UPDATE SCS_M_NODE SET NODE_NAME = 'B' WHERE NODE_ID = '17'" << QString();
    }
    void rowsByKeyAgainstAnotherConsole()
    {
        QFETCH(QString, there);
        QFETCH(QString, found);
        QVERIFY(Run(QStringLiteral("sets_there"), "DELETE FROM SCS_M_NODE WHERE NODE_ID IN ('15', '16', '17', '18')"));
        QVERIFY(Run(QStringLiteral("sets_there"),
                    "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) "
                    "VALUES ('15', 'A', 37.5, 127.1), ('16', NULL, 37.6, 127.2), "
                    "('17', 'C', 37.7, 127.3)"));
        TStoredKeyRows rows{"SCS_M_NODE", "NODE_ID", {}, {}, QStringLiteral("노드")};
        rows.AsRead.insert("15",
                           {{{"NODE_ID", "15"}, {"NODE_NAME", "A"}, {"NODE_LAT", "37.5"}, {"NODE_LNG", "127.1"}}});
        rows.AsRead.insert("16", {{{"NODE_ID", "16"}, {"NODE_NAME", QVariant()}, {"NODE_LAT", "37.6"}}});
        rows.AsRead.insert("18", {});
        QVERIFY(Run(QStringLiteral("sets_there"), there));
        QSqlDatabase db = Here();
        const TTransactionResult r = RunInTransaction(db, [&] {
            const TComparedRowsScope compared;
            QVERIFY(CompareStoredKeyRows(db, rows));
            ExecForKeysOrThrow(db, dtMariaDB, "DELETE FROM SCS_M_NODE WHERE NODE_ID %1", {"15", "16"});
            ExecSqlOrThrow(db, "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME) VALUES (:ID, 'mine')", {{":ID", "18"}});
            for (const QString &sql : {QStringLiteral("UPDATE SCS_M_NODE SET NODE_NAME = 'x' WHERE NODE_ID = :ID"),
                                       QStringLiteral("DELETE FROM SCS_M_NODE WHERE NODE_ID %1")})
                try {
                    if (sql.contains("%1"))
                        ExecForKeysOrThrow(db, dtMariaDB, sql, {"16", "17"});
                    else
                        ExecSqlOrThrow(db, sql, {{":ID", "17"}});
                    QFAIL(qPrintable("not refused: " + sql));
                } catch (const EGridSaveError &e) {
                    QVERIFY2(e.Message().contains(kRefused), qPrintable(e.Message()));
                }
        });
        QCOMPARE(QString(r.Error).remove(QStringLiteral("rows changed by another console since they were read: ")),
                 found);
        QCOMPARE(r.Ok, found.isEmpty());
        // (written: 15 and 16 deleted, 18 stored; else nothing)
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_NAME = 'mine'"),
                 found.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        if (!found.isEmpty())
            return;
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_ID IN ('15', '16')"), QStringLiteral("0"));
        // (the keys are bound no longer)
        const TTransactionResult after = RunInTransaction(db, [&] {
            ExecSqlOrThrow(db, "DELETE FROM SCS_M_NODE WHERE NODE_ID = :ID", {{":ID", "18"}});
        });
        QVERIFY(!after.Ok);
        QVERIFY2(after.Error.contains(kRefused), qPrintable(after.Error));
    }

    // A set's row gone under its key, looked for where the set says (its group as read,
    // among the rows the window did not read): found there holding the row as read, it
    // is named renumbered, and Yes writes it once, at its number now; not found there
    // (deleted, moved out of the group, or onto a number the window read beside), it
    // is named deleted. No writes nothing of it.
    void setFollowsARowRenumberedElsewhere_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("kind"); // of the row found; empty: none
        QTest::addColumn<QString>("named");
        QTest::addColumn<QStringList>("yes"); // group 7 once saved (with no question, or Yes)
        QTest::addColumn<QStringList>("no");  // group 7 once No was answered
        QTest::newRow("nothing changed there")
            << QString() << QString() << QString() << QStringList{"25|9", "26|2", "27|3"} << QStringList();
        QTest::newRow("renumbered within the group")
            << "UPDATE SCS_M_INTLC SET INT_LCNO = 125 WHERE INT_LCNO = 25"
            << "renumbered"
            << "교차로 25 → 125" << QStringList{"26|2", "27|3", "125|9"} << QStringList{"26|2", "27|3", "125|1"};
        QTest::newRow("deleted")
            << "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 25"
            << "deleted"
            << "교차로 25" << QStringList{"26|2", "27|3"} << QStringList{"26|2", "27|3"};
        QTest::newRow("renumbered into another group")
            << "UPDATE SCS_M_INTLC SET INT_LCNO = 125, INT_SANO = 8 WHERE INT_LCNO = 25"
            << "deleted"
            << "교차로 25" << QStringList{"26|2", "27|3"} << QStringList{"26|2", "27|3"};
        QTest::newRow("renumbered onto a number read beside")
            << "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 26; UPDATE SCS_M_INTLC SET INT_LCNO = 26 WHERE INT_LCNO = 25"
            << "deleted"
            << "교차로 25" << QStringList{"26|1", "27|3"} << QStringList{"26|1", "27|3"};
    }

    void setFollowsARowRenumberedElsewhere()
    {
        QFETCH(QString, there);
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QFETCH(QStringList, yes);
        QFETCH(QStringList, no);
        QVERIFY(Run(QStringLiteral("sets_there"), "DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (25, 26, 27, 125)"));
        QVERIFY(Run(QStringLiteral("sets_there"),
                    "INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, MAIN_LCNO, INT_SANO, INT_SAINDEX) VALUES "
                    "(25, '가', 0, 7, 1), (26, '나', 0, 7, 2), (27, '다', 0, 7, 3)"));
        for (const QString &sql : there.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            QVERIFY(Run(QStringLiteral("sets_there"), sql));
        const QStringList before = MembersOfSeven();
        TStaleRows stale;
        const TMemberSave first = SaveMember(stale);
        if (kind.isEmpty()) {
            QVERIFY2(first.Tx.Ok, qPrintable(first.Tx.Error));
            QVERIFY(first.Compared);
            QVERIFY(first.Renumbered.isEmpty());
            QCOMPARE(MembersOfSeven(), yes);
            return;
        }
        // one question naming the row, nothing written
        QVERIFY(!first.Tx.Ok);
        QVERIFY(!first.Compared);
        QCOMPARE(MembersOfSeven(), before);
        QCOMPARE(stale.Found.size(), 1);
        const TStaleKind expected = kind == "renumbered" ? TStaleKind::Renumbered : TStaleKind::Deleted;
        QCOMPARE(int(stale.Found.first().Kind), int(expected));
        QCOMPARE(stale.Found.first().Name, named);
        QVERIFY(first.Tx.Error.contains(named));

        TStaleRows left = stale;
        left.LeftOut << left.Found;
        left.Found.clear();
        const TMemberSave onNo = SaveMember(left);
        QVERIFY2(onNo.Tx.Ok, qPrintable(onNo.Tx.Error));
        QVERIFY(!onNo.Compared);
        QCOMPARE(MembersOfSeven(), no);

        TStaleRows over = stale;
        over.Overwrite << over.Found;
        over.Found.clear();
        const TMemberSave onYes = SaveMember(over);
        QVERIFY2(onYes.Tx.Ok, qPrintable(onYes.Tx.Error));
        QVERIFY(onYes.Compared);
        QCOMPARE(onYes.Renumbered.size(), expected == TStaleKind::Renumbered ? 1 : 0);
        QCOMPARE(onYes.Gone.size(), expected == TStaleKind::Deleted ? 1 : 0);
        QCOMPARE(MembersOfSeven(), yes);
    }

    // Without a scope to ask through, a set another console changed fails the save
    // naming the row; one as read is compared and written.
    void withoutAScope()
    {
        QSqlDatabase db = Here();
        TTransactionResult r = RunInTransaction(db, [&] { QVERIFY(CompareStoredSet(db, EntriesOfOne())); });
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QVERIFY(Run(QStringLiteral("sets_there"), "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 1 AND PPC_NUMBER = 200"));
        r = RunInTransaction(db, [&] { CompareStoredSet(db, EntriesOfOne()); });
        QVERIFY(!r.Ok);
        QVERIFY2(r.Error.contains(QStringLiteral("우선 신호 1,200 (deleted)")), qPrintable(r.Error));
    }
};

QTEST_MAIN(TestStoredSets)
#include "tst_stored_sets.moc"

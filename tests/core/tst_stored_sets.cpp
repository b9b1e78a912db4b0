// Stored rows written as a set (CompareStoredSet): the set another console changed,
// deleted a row of or added a row to since this console read it is named in the one
// question and nothing of it is written; Yes writes this console's set, No leaves the
// other console's. Another set of the table changed there is no difference. Here is
// the test's save connection, there another console's; each result is read on a
// connection of its own.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "TestDb.h"
#include "TestDbAdmin.h"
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
                                   "(1, 2, 300, NULL), (2, 1, 200, '라');",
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

// The MariaDB dialect builders and CopyTable executed against the fixture's MariaDB:
// the generated texts must be valid SQL that means what the Oracle texts mean.
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "core/services/Quorval.h"
#include "TestDb.h"
#include "TestDbAdmin.h"

class TestQuorvalDb : public QObject
{
    Q_OBJECT

    QSqlDatabase db;

    // Prepares the text on the test connection, binds each entry of binds by its key name, and
    // returns the first column of the first row; if prepare or exec fails, or no row comes back,
    // it warns with the driver's text and returns an invalid QVariant, so the caller's comparison
    // fails rather than the test crashing.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {})
    {
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return QVariant();
        }
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.bindValue(it.key(), it.value());
        if (!q.exec() || !q.next()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return QVariant();
        }
        return q.value(0);
    }

    // A table of the test's own is made and dropped by the administrative account.
    bool exec(const QString &sql)
    {
        // Only text that starts with the upper-case words CREATE or DROP counts as DDL and goes to
        // the administrative connection; INSERT and everything else run on the test's own
        // connection db.
        const bool ddl = sql.startsWith(QLatin1String("CREATE")) || sql.startsWith(QLatin1String("DROP"));
        QSqlQuery q(ddl ? TestDb::openAdmin(QStringLiteral("tst_quorval"), QStringLiteral("tst_quorval_admin")) : db);
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // toInt turns the invalid QVariant of a failed query into 0.
    int count(const QString &sql) { return scalar(sql).toInt(); }

    // Runs a copy's statement on the test's connection as a caller's runner does.
    TCopyRun Run()
    {
        // Values are bound by name, and a failed prepare or exec throws EUtilityError with the
        // driver's text, which is what copyTableFailuresThrow expects to come out of CopyTable.
        return [this](const QString &sql, const QVariantMap &values) {
            QSqlQuery q(db);
            if (!q.prepare(sql))
                throw EUtilityError(q.lastError().text());
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                q.bindValue(it.key(), it.value());
            if (!q.exec())
                throw EUtilityError(q.lastError().text());
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create("tst_quorval", false));
        db = TestDb::open("tst_quorval");
        QVERIFY(db.isOpen());
        // Five rows placed around the turn of the day: IDs 1 and 2 in the last seconds of Jan 31
        // (ID 2 with a quarter second and a NULL name), ID 3 at midnight Feb 1, ID 4 at 10:30 that
        // day, ID 5 at midnight Feb 2.
        QVERIFY(exec("CREATE TABLE QV_LOG (ID INT NOT NULL, CREDATE DATETIME(6) NOT NULL, "
                     "NAME VARCHAR(20) NULL, PRIMARY KEY (ID))"));
        QVERIFY(exec("INSERT INTO QV_LOG VALUES (1, '2024-01-31 23:59:58.000000', 'a'), "
                     "(2, '2024-01-31 23:59:59.250000', NULL), (3, '2024-02-01 00:00:00', 'c'), "
                     "(4, '2024-02-01 10:30:00', 'd'), (5, '2024-02-02 00:00:00', 'e')"));
    }

    void dateRoundTrip_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        // Each text fits its mask exactly: "upper bound" is the last microsecond of 2024 and
        // "minutes" falls on the leap day Feb 29.
        QTest::newRow("seconds") << "YYYYMMDDHH24MISS" << "20240131235959";
        QTest::newRow("fractions") << "YYYYMMDDHH24MISSFF" << "20240131235959123456";
        QTest::newRow("upper bound") << "YYYYMMDDHH24MISSFF" << "20241231235959999999";
        QTest::newRow("minutes") << "YYYYMMDDHH24MI" << "202402291305";
    }

    void dateRoundTrip()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        // The bound text is parsed with the mask and formatted back with the same mask, so
        // equality shows both builders translate the mask the same way, fractions included.
        const QString toDate = GetToDateStr(dtMariaDB, ":D", false, mask);
        const QString sql = "SELECT " + GetToCharStr(dtMariaDB, toDate, true, "", mask);
        QCOMPARE(scalar(sql, {{":D", text}}).toString(), text);
    }

    void dateTextMasks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        // Every expected text is row ID 4, 2024-02-01 10:30:00, under the row's mask.
        QTest::newRow("grid time") << "YY-MM-DD, HH24:MI:SS" << "24-02-01, 10:30:00";
        QTest::newRow("hour") << "HH24" << "10";
        QTest::newRow("minute") << "MI" << "30";
        QTest::newRow("day and time") << "DD, HH24:MI" << "01, 10:30";
        QTest::newRow("month") << "MM" << "02";
        QTest::newRow("day") << "YYYYMMDD" << "20240201";
    }

    void dateTextMasks()
    {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        // The builder's output is followed directly by " L.ID", so with this flag it must supply
        // its own separator.
        const QString sql = "SELECT " + GetToCharStr(dtMariaDB, "L.CREDATE", false, "", mask)
            + " L.ID FROM QV_LOG L WHERE L.ID = 4";
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        // The value is read by the name CREDATE, the alias the builder gives the formatted column.
        QCOMPARE(q.value("CREDATE").toString(), text); // alias: the column's own name
    }

    void periodBoundsFormABetween()
    {
        // No AND is written between the two bounds: the first call (flag true) and the second
        // (flag false) together must form the BETWEEN range.
        const QString sql = "SELECT COUNT(*) FROM QV_LOG WHERE CREDATE BETWEEN"
            + GetToDateStr(dtMariaDB, ":FROM_DATE", true, "YYYYMMDDHH24MISS")
            + GetToDateStr(dtMariaDB, ":TO_DATE", false, "YYYYMMDDHH24MISS") + " AND ID > 0";
        // Range 2024-01-31 23:59:59 to 2024-02-01 23:59:59: row 1 (23:59:58) is below it, row 2
        // (23:59:59.25) and rows 3 and 4 are inside, row 5 is after it, giving 3.
        QCOMPARE(scalar(sql, {{":FROM_DATE", "20240131235959"}, {":TO_DATE", "20240201235959"}}).toInt(), 3);
        // With fractions the bounds include the partial second.
        const QString ff = "SELECT COUNT(*) FROM QV_LOG WHERE CREDATE BETWEEN"
            + GetToDateStr(dtMariaDB, ":A", true, "YYYYMMDDHH24MISSFF")
            + GetToDateStr(dtMariaDB, ":B", false, "YYYYMMDDHH24MISSFF");
        // Range 23:59:59.000000 to 23:59:59.999999 holds only row 2 at .25 seconds, giving 1.
        QCOMPARE(scalar(ff, {{":A", "20240131235959000000"}, {":B", "20240131235959999999"}}).toInt(), 1);
    }

    void concatenationTreatsNullAsEmpty()
    {
        const QString sql = "SELECT " + GetConcat(dtMariaDB, {"'['", "NAME", "','", "ID", "']'"}, "LATLNG")
            + " FROM QV_LOG WHERE ID = :ID";
        QCOMPARE(scalar(sql, {{":ID", 1}}).toString(), QString("[a,1]"));
        // ID 2 has a NULL NAME, yet the result is "[,2]" rather than NULL.
        QCOMPARE(scalar(sql, {{":ID", 2}}).toString(), QString("[,2]"));
        const QString key = "SELECT"
            + GetConcat(dtMariaDB,
                        {GetToCharStr(dtMariaDB, "CREDATE", true, "", "YYYYMMDDHH24MISS"), "ID"},
                        "KEYVALUE", true)
            + "ID FROM QV_LOG WHERE ID = 3";
        // Row 3 gives "20240201000000" joined to "3"; with the trailing true the output ends in a
        // separator before "ID", and scalar reads column 0, the key.
        QCOMPARE(scalar(key).toString(), QString("202402010000003"));
    }

    void castAndRowLimit()
    {
        // The numeric cast keeps "12.5" and the text cast to length 3 cuts "abcdef" to "abc".
        QCOMPARE(scalar("SELECT" + GetCastStr(dtMariaDB, "12.5", true, "", false, 20)).toString(),
                 QString("12.5"));
        QCOMPARE(scalar("SELECT" + GetCastStr(dtMariaDB, "'abcdef'", false, "X", false, 3)).toString(),
                 QString("abc"));
        // After a WHERE condition, and after the upper bound of a period.
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT ID FROM QV_LOG WHERE ID > 1"
                       + GetRowNumStr(dtMariaDB, 2, 0) + ") T"),
                 2);
        // The period covers all five rows; the limit text sits between the upper bound and an
        // ORDER BY and still keeps one.
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT ID FROM QV_LOG WHERE CREDATE BETWEEN"
                       + GetToDateStr(dtMariaDB, "'20240101000000'", true, "YYYYMMDDHH24MISS")
                       + GetToDateStr(dtMariaDB, "'20241231000000'", false, "YYYYMMDDHH24MISS")
                       + GetRowNumStr(dtMariaDB, 1, 0) + " ORDER BY CREDATE) T"),
                 1);
        // With rnfWhere and no WHERE in the query, four of the five rows are kept.
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT ID FROM QV_LOG" + GetRowNumStr(dtMariaDB, 4, rnfWhere)
                       + ") T"),
                 4);
        // A limit of 0 keeps no rows.
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT ID FROM QV_LOG WHERE ID > 0"
                       + GetRowNumStr(dtMariaDB, 0, 0) + ") T"),
                 0);
    }

    // ------------------------------------------------------------------ copy

    void copyTableReplacesTheTargetsRows()
    {
        // SSL is a reserved word in MariaDB, so the column is named through the builder, and the
        // SELECT below quotes it with backticks.
        const QString ssl = GetMariaDBColumName(dtMariaDB, "SSL");
        QVERIFY(exec("CREATE TABLE QV_COPY (SA_NO INT NOT NULL, IDX INT NOT NULL, " + ssl
                     + " INT NULL, NOTE VARCHAR(10) NULL, PRIMARY KEY (SA_NO, IDX))"));
        // Source 1 has rows IDX 1 and 2; target 2 has rows IDX 1 and 5 with other values; SA_NO 3
        // is unrelated. Korean text and a NULL check that values survive the copy.
        QVERIFY(exec("INSERT INTO QV_COPY (SA_NO, IDX, " + ssl + ", NOTE) VALUES "
                     "(1, 1, 11, '가'), (1, 2, 12, NULL), (2, 1, 99, 'old'), (2, 5, 98, 'old'), (3, 1, 31, 'keep')"));

        QVERIFY(db.transaction());
        const TCopyRun q = Run();
        // Runs inside an explicit transaction that is committed afterwards.
        CopyTable(db, dtMariaDB, "QV_COPY", "SA_NO", 1, 2, q);
        QVERIFY(db.commit());

        QSqlQuery r(db);
        QVERIFY(r.exec("SELECT SA_NO, IDX, `SSL`, NOTE FROM QV_COPY ORDER BY SA_NO, IDX"));
        QStringList rows;
        while (r.next())
            rows << QString("%1/%2/%3/%4").arg(r.value(0).toString(), r.value(1).toString(),
                                                r.value(2).toString(), r.value(3).toString());
        // Target 2's old rows, IDX 5 included, are gone and replaced by source 1's rows with SA_NO
        // changed; SA_NO 3 is untouched, and the NULL NOTE reads back empty.
        QCOMPARE(rows, QStringList({"1/1/11/가", "1/2/12/", "2/1/11/가", "2/2/12/", "3/1/31/keep"}));

        // A new target number gets the rows; the same source and target change nothing.
        CopyTable(db, dtMariaDB, "QV_COPY", "SA_NO", 3, 7, q);
        QCOMPARE(count("SELECT COUNT(*) FROM QV_COPY WHERE SA_NO = 7 AND `SSL` = 31"), 1);
        // The target is passed as the text "7" and equals the source 7: the single row is neither
        // deleted nor duplicated.
        CopyTable(db, dtMariaDB, "QV_COPY", "SA_NO", 7, QString("7"), q);
        QCOMPARE(count("SELECT COUNT(*) FROM QV_COPY WHERE SA_NO = 7"), 1);
        // A source without rows empties the target.
        CopyTable(db, dtMariaDB, "QV_COPY", "SA_NO", 42, 7, q);
        QCOMPARE(count("SELECT COUNT(*) FROM QV_COPY WHERE SA_NO = 7"), 0);
        // 1 and 2 keep two rows each and 3 keeps one, 5 in all.
        QCOMPARE(count("SELECT COUNT(*) FROM QV_COPY"), 5);
    }

    void demoOperatorsLogInWithTheDemoKey()
    {
        QVERIFY(TestDb::create("tst_quorval_demo", true));
        QSqlDatabase demo = TestDb::open("tst_quorval_demo");
        // Stored passwords are decrypted with the key file that comes with the fixture's demo
        // data, keyed by each user ID.
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
        QSqlQuery q(demo);
        QVERIFY(q.exec("SELECT USER_ID, USER_PW FROM SCS_M_USER ORDER BY USER_ID"));
        QMap<QString, QString> pw;
        while (q.next())
            pw[q.value(0).toString()] = Decrypt(q.value(0).toString(), q.value(1).toString());
        // Resets the key before the comparisons, because a failing QCOMPARE returns from the
        // function and would leave the demo key set for the tests that follow.
        ResetPasswordKeyForTest();
        QCOMPARE(pw.value("admin"), QString("admin1234"));
        QCOMPARE(pw.value("operator"), QString("oper1234"));
        QCOMPARE(pw.value("manager"), QString("mgr1234"));
        QCOMPARE(pw.value("police"), QString("police1234"));
    }

    void copyTableFailuresThrow()
    {
        const TCopyRun q = Run();
        // A missing table, a missing column, a table name that carries a second statement and a
        // null source number each throw.
        QVERIFY_THROWS_EXCEPTION(EUtilityError, CopyTable(db, dtMariaDB, "NO_SUCH_TABLE", "SA_NO", 1, 2, q));
        QVERIFY_THROWS_EXCEPTION(EUtilityError, CopyTable(db, dtMariaDB, "QV_COPY", "NO_COLUMN", 1, 2, q));
        QVERIFY_THROWS_EXCEPTION(EUtilityError,
                                 CopyTable(db, dtMariaDB, "QV_COPY; DROP TABLE QV_LOG", "SA_NO", 1, 2, q));
        QVERIFY_THROWS_EXCEPTION(EUtilityError, CopyTable(db, dtMariaDB, "QV_COPY", "SA_NO", QVariant(), 2, q));
        // A copy that breaks a constraint is reported, not swallowed.
        QVERIFY(exec("CREATE TABLE QV_UNIQ (K INT NOT NULL, V INT NOT NULL, UNIQUE KEY (V))"));
        QVERIFY(exec("INSERT INTO QV_UNIQ VALUES (1, 10)"));
        QVERIFY_THROWS_EXCEPTION(EUtilityError, CopyTable(db, dtMariaDB, "QV_UNIQ", "K", 1, 2, q));
        // QV_LOG still holds five rows: the DROP carried in the table name never ran.
        QCOMPARE(count("SELECT COUNT(*) FROM QV_LOG"), 5);
    }
};

QTEST_GUILESS_MAIN(TestQuorvalDb)
#include "tst_quorval_db.moc"

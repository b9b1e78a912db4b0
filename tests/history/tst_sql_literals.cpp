// Texts that reach a statement: a language text is bound, a date mask that must
// stay literal is escaped as the dialect reads it. A text holding a quote and a
// backslash comes back from MariaDB exactly as it was given (on MariaDB a
// backslash escapes the character after it, so doubling quotes alone is not
// enough there).
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "foundation/QuorvalSql.h"
#include "history/HistorySql.h"
#include "TestDb.h"

class TstSqlLiterals : public QObject
{
    Q_OBJECT

    QSqlDatabase db;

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

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create("tst_sql_literals", false));
        db = TestDb::open("tst_sql_literals");
        QVERIFY(db.isOpen());
    }

    void literalEscapedForTheDialect_data()
    {
        QTest::addColumn<int>("dbType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("oracle quote") << int(dtOracle) << "a'b" << "'a''b'";
        QTest::newRow("oracle backslash stays") << int(dtOracle) << "a\\'b" << "'a\\''b'";
        QTest::newRow("mariadb quote") << int(dtMariaDB) << "a'b" << "'a''b'";
        QTest::newRow("mariadb backslash doubled") << int(dtMariaDB) << "a\\'b" << "'a\\\\''b'";
        QTest::newRow("mariadb trailing backslash") << int(dtMariaDB) << "x\\" << "'x\\\\'";
        QTest::newRow("plain") << int(dtMariaDB) << "%Y%m%d" << "'%Y%m%d'";
    }
    void literalEscapedForTheDialect()
    {
        QFETCH(int, dbType);
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(SqlTextLiteral(TDBType(dbType), text), literal);
    }

    // The literal read back by the server is the text.
    void literalReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote and backslash") << "a'b\\c";
        QTest::newRow("backslash before quote") << "\\'";
        QTest::newRow("trailing backslash") << "end\\";
        QTest::newRow("korean") << QString::fromUtf8("전체 '\\'");
    }
    void literalReadBack()
    {
        QFETCH(QString, text);
        QCOMPARE(scalar("SELECT " + SqlTextLiteral(dtMariaDB, text)).toString(), text);
    }

    // A mask whose literal part (in double quotes) holds a quote and a backslash.
    void masksWithQuoteAndBackslash()
    {
        const QString mask = "YYYY\"'\\\"MM";
        const QString shown = scalar("SELECT " + GetToCharStr(dtMariaDB, "CAST('2024-02-01 10:30:00' AS DATETIME)",
                                                               true, "", mask))
                                  .toString();
        QCOMPARE(shown, QString("2024'\\02"));
        const QString read = scalar("SELECT " + GetToCharStr(dtMariaDB, GetToDateStr(dtMariaDB, ":D", false, mask + "DD"),
                                                              true, "", "YYYYMMDD"),
                                    {{":D", "2024'\\0229"}})
                                 .toString();
        QCOMPARE(read, QString("20240229"));
    }

    // The event lists name their first entry with the bound language text.
    void eventListsBindTheirAllText_data()
    {
        QTest::addColumn<QString>("allText");
        QTest::newRow("quote and backslash") << "All 'codes' \\";
        QTest::newRow("backslash before quote") << QString::fromUtf8("전체\\'");
    }
    void eventListsBindTheirAllText()
    {
        QFETCH(QString, allText);
        for (const TEventTab tab : {etIntersection, etGroup, etOperator}) {
            QSqlQuery q(db);
            QVERIFY2(q.prepare(EventCodeListSql(tab, false)), qPrintable(q.lastError().text()));
            q.bindValue(":ALL_TEXT", allText);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), -1);
            QCOMPARE(q.value(1).toString(), allText);
            QVERIFY(q.next()); // the stored codes follow
        }
        QSqlQuery q(db);
        QVERIFY2(q.prepare(EventDetailListSql(14, false)), qPrintable(q.lastError().text()));
        q.bindValue(":ALL_TEXT", allText);
        q.bindValue(":EVENT_CODE", 14);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), -1);
        QCOMPARE(q.value(1).toString(), allText);
    }
};

QTEST_GUILESS_MAIN(TstSqlLiterals)
#include "tst_sql_literals.moc"

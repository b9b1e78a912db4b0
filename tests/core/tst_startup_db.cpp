// Database side of the start-up: connection, schema check, event log, query opening,
// error filter and reconnection, link geometry, and the login dialog.
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/LinkGeometry.h"
#include "foundation/QuorvalCipher.h"
#include "core/services/Quorval.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "TestDbAdmin.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "core/login/untLogin.h"

namespace {

// kDb is the database most tests start on and change rows of. kRef is only read here, as the
// column layout that an upgraded schema must end up matching. kSchema is created again at the
// start of each schema test and then stripped or altered.
const char *const kDb = "tst_startup_db";
const char *const kRef = "tst_startup_ref";
const char *const kSchema = "tst_startup_schema";

// A schema made for an older console: its account is granted what the start-up's
// upgrade of it needs besides its own rights, as the administrator does for an
// upgrade.
bool GrantUpgrade(const char *schema)
{
    QString error;
    const bool ok = TestDb::runScript(schema, QString("GRANT CREATE, ALTER, INDEX ON * TO '%1'@'localhost';"
                                                      "GRANT CREATE, ALTER, INDEX ON * TO '%1'@'127.0.0.1';")
                                                  .arg(TestDb::user()),
                                      &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

int unusedPort()
{
    // Listening on port 0 lets the system pick a free local port. The server is destroyed on
    // return, so nothing listens there afterwards and a connection to it is refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A program folder with a settings file for database `db` and the language file.
struct ConsoleFolder : TestConsole::Folder
{
    // The extra text comes after the [COM-ENV] header and its timeout line, so a line such as
    // GEOMETRY_FUNC=0 ends up inside that section. workerConnection reads the 30 back from the
    // connection factory.
    explicit ConsoleFolder(const QString &db, const QString &extra = QString(), int port = 0)
        : TestConsole::Folder(db, "[COM-ENV]\nDB_CONNECTION_TIMEOUT=30\n" + extra, port)
    {
    }
};

using TestConsole::Scalar;

// Returns the first column of the first row. "<no row>" covers both a failed statement and an
// empty result. "<null>" stands for SQL NULL, so a NULL geometry can be told apart from an empty
// string, as with the single-vertex link below.
QString text(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// Column definitions of some tables of a database, one line per column (position aside:
// columns added later to the schema may stand before re-added ones).
QStringList columns(QSqlDatabase db, const QString &schema, const QStringList &tables)
{
    // Rows come sorted by table and column name rather than by ordinal position. A column re-added
    // at the end of a table therefore compares equal to the reference's column in the middle.
    QSqlQuery q(db);
    q.prepare("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE,"
              " COALESCE(COLUMN_DEFAULT, '-'), COLUMN_KEY FROM information_schema.COLUMNS"
              " WHERE TABLE_SCHEMA = :S ORDER BY TABLE_NAME, COLUMN_NAME");
    q.bindValue(":S", schema);
    QStringList out;
    // On failure the list holds only the error text, so a QCOMPARE against the reference prints
    // the reason.
    if (!q.exec())
        return {q.lastError().text()};
    while (q.next()) {
        // The filter on tables is done here, row by row, instead of in the SQL.
        if (!tables.contains(q.value(0).toString()))
            continue;
        QStringList parts;
        // The six selected fields become one line shaped TABLE|COLUMN|TYPE|NULLABLE|DEFAULT|KEY. A
        // NULL default shows as '-' through the COALESCE.
        for (int i = 0; i < 6; ++i)
            parts << q.value(i).toString();
        out << parts.join('|');
    }
    return out;
}

// These are the tables whose column definitions must equal kRef's after the start's schema check.
// They cover the tables the check creates and those it adds columns to.
const QStringList kCheckedTables = {"SCS_M_LAYER",    "SCS_M_NET_GONE",    "SCS_M_INTFORCETOD",  "SCS_M_LINK",
                                    "SCS_M_INTLC",    "SCS_M_TFDTOPERATE", "SCS_M_INTALGORITHM", "SCS_M_INTSPILLBACK",
                                    "SCS_M_INTPHASE", "SCS_M_INTOUTPED",   "SCS_M_USER"};

// Login tests count the rows of the user control log before and after an attempt. An unchanged
// count shows the attempt wrote nothing.
int userControlRows(QSqlDatabase db)
{
    return Scalar(db, "SELECT COUNT(*) FROM SCS_L_USERCONTROL");
}

} // namespace

// The text and detail of the last message box shown, for failure messages.
static QString LastBoxText()
{
    // The dynamic_cast yields null when the current service is not a ScriptedMsgDlg, and then the
    // text is empty. The result is only used as a QVERIFY2 message, so a failed start reports the
    // box it raised as "caption: text / detail".
    auto *boxes = dynamic_cast<ScriptedMsgDlg *>(CurrentMsgDlgService());
    if (!boxes)
        return QString();
    const TMsgDlgRequest r = boxes->last();
    return r.caption + QLatin1String(": ") + r.text + QLatin1String(" / ") + r.detail;
}

class TestStartupDb : public QObject
{
    Q_OBJECT
private slots:
    // Both databases are made once for the whole run. The password key file is set so that logins
    // can read stored passwords; loginUnreadableStoredPassword puts this same file back when it
    // ends.
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, true));
        QVERIFY(TestDb::create(kRef, false));
        SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
    }
    void cleanup()
    {
        // Tests point the global DM at a TDM that lives on their own stack. Clearing it after each
        // test keeps the next test from seeing the address of a module that has already been
        // destroyed.
        DM = nullptr;
    }

    // --- connection ---------------------------------------------------------------

    void brokenConnectionShowsMessage()
    {
        // The settings name a port where nothing listens, so DataModuleCreate must fail. It must
        // show exactly one error box, and that box's detail must not be empty.
        ConsoleFolder folder(kDb, QString(), unusedPort());
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY(!dm.DataModuleCreate());
        QVERIFY(!dm.Connected());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("DBMS에 연결할 수 없어 프로그램을 종료합니다."));
        QCOMPARE(boxes.last().caption, QString("DB 연결 실패"));
        QCOMPARE(boxes.last().title, QString("교통신호제어 운영 단말"));
        QVERIFY(!boxes.last().detail.isEmpty());
    }

    void fullSchemaNeedsNoDdl()
    {
        // kDb already has the full schema, so an empty SchemaStatements list proves the check ran
        // no statement. With no GEOMETRY_FUNC line in the settings, the geometry flag stays on.
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QCOMPARE(dm.SchemaStatements(), QStringList());
        QCOMPARE(boxes.count(), 0);
        QVERIFY(dm.IsExistTable("SCS_M_LAYER"));
        QVERIFY(!dm.IsExistTable("SCS_M_NOTHING"));
        QVERIFY(dm.IsExistColumn("SCS_M_USER", "BOOKMARKS"));
        QVERIFY(!dm.IsExistColumn("SCS_M_USER", "NOTHING"));
        QVERIFY(dm.G_GEOMETRY_FUNC);
    }

    // --- schema check on a stripped schema ---------------------------------------

    void schemaCheck_data()
    {
        // "strip" runs through the administrator connection before the start. "expected" is
        // matched in order, each entry only as a part of the statement that ran at that position.
        QTest::addColumn<QStringList>("strip");    // statements run on the fresh schema
        QTest::addColumn<QString>("extraIni");
        QTest::addColumn<QStringList>("expected"); // statements of the check, by content
        QTest::addColumn<bool>("geomAfter");

        // Every column the check can add gets a DROP statement that strips it and an expected "ADD
        // COLUMN name " fragment. A column with a follow-up also expects a "SET name =" statement
        // right after its ADD. The space after the name keeps a column whose name begins another's
        // from matching the wrong statement.
        QStringList dropAllColumns, addAll;
        for (const TSchemaColumn &c : SchemaSql::Columns()) {
            dropAllColumns << QString("ALTER TABLE %1 DROP COLUMN %2").arg(c.Table, c.Column);
            addAll << QString("ADD COLUMN %1 ").arg(c.Column);
            if (!c.FollowUp.isEmpty())
                addAll << QString("SET %1 =").arg(c.Column);
        }
        // Expected order: the three CREATE TABLE statements, then GEOM with the UPDATE that fills
        // it, then every column in SchemaSql::Columns() order. Since matching is positional, the
        // order is part of what is checked.
        QTest::newRow("everything missing")
            << (QStringList{"DROP TABLE SCS_M_LAYER", "DROP TABLE SCS_M_NET_GONE", "DROP TABLE SCS_M_INTFORCETOD",
                            "ALTER TABLE SCS_M_LINK DROP COLUMN GEOM"}
                + dropAllColumns)
            << QString()
            << (QStringList{"CREATE TABLE SCS_M_LAYER", "CREATE TABLE SCS_M_NET_GONE", "CREATE TABLE SCS_M_INTFORCETOD",
                            "ADD COLUMN GEOM LINESTRING DEFAULT NULL AFTER LINK_TYPE", "UPDATE SCS_M_LINK A"}
                + addAll)
            << true;
        // Each password column is added and then filled by its own SET. schemaCheck then checks
        // the values those SETs left in every user row.
        QTest::newRow("password columns missing")
            << QStringList{"ALTER TABLE SCS_M_USER DROP COLUMN USER_UPDATE", "ALTER TABLE SCS_M_USER DROP COLUMN USER_CHECK"}
            << QString()
            << QStringList{"ADD COLUMN USER_UPDATE TIMESTAMP(6) NULL", "SET USER_UPDATE =",
                           "ADD COLUMN USER_CHECK TINYINT DEFAULT NULL", "SET USER_CHECK ="}
            << true;
        QTest::newRow("layer table missing") << QStringList{"DROP TABLE SCS_M_LAYER"} << QString()
                                             << QStringList{"CREATE TABLE SCS_M_LAYER"} << true;
        QTest::newRow("table of deleted network rows missing") << QStringList{"DROP TABLE SCS_M_NET_GONE"} << QString()
                                                               << QStringList{"CREATE TABLE SCS_M_NET_GONE"} << true;
        // With GEOMETRY_FUNC=0 the check leaves SCS_M_LINK without GEOM and runs nothing.
        // geomAfter false removes GEOM from the reference's lines before the comparison.
        QTest::newRow("geometry off: link untouched")
            << QStringList{"ALTER TABLE SCS_M_LINK DROP COLUMN GEOM"} << QString("GEOMETRY_FUNC=0\n")
            << QStringList() << false;
        // A database made before the history lists' indexes gets them.
        QTest::newRow("history indexes missing")
            << QStringList{"DROP INDEX IX_SCS_L_EVENT_SEEK ON SCS_L_EVENT",
                           "DROP INDEX IX_SCS_L_INTOPERATERST_CYCLE ON SCS_L_INTOPERATERST"}
            << QString()
            << QStringList{"CREATE INDEX IX_SCS_L_EVENT_SEEK ON SCS_L_EVENT (EVENT_CREDATE DESC, EVENT_KIND, EVENT_NO",
                           "CREATE INDEX IX_SCS_L_INTOPERATERST_CYCLE ON SCS_L_INTOPERATERST (INT_CREDATE, INT_LCNO, INT_CYCLE"}
            << true;
        // A database made before the group tab's, the detector history's and one
        // intersection's priority control history's orders were served by an index gets them.
        QTest::newRow("kind, operator, detector and priority seek indexes missing")
            << QStringList{"DROP INDEX IX_SCS_L_EVENT_KINDSEEK ON SCS_L_EVENT",
                           "DROP INDEX IX_SCS_L_USERCONTROL_USERSEEK ON SCS_L_USERCONTROL",
                           "DROP INDEX IX_SCS_L_TFDT_SEEK ON SCS_L_TFDT",
                           "DROP INDEX IX_SCS_L_PPCINTOPERATE_NO ON SCS_L_PPCINTOPERATE"}
            << QString()
            << QStringList{"CREATE INDEX IX_SCS_L_EVENT_KINDSEEK ON SCS_L_EVENT (EVENT_KIND, EVENT_CREDATE DESC, EVENT_NO, "
                           "EVENT_CODE, EVENT_ALL, EVENT_VALUE)",
                           "CREATE INDEX IX_SCS_L_USERCONTROL_USERSEEK ON SCS_L_USERCONTROL (USER_ID, CTL_CREDATE DESC, "
                           "CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO)",
                           "CREATE INDEX IX_SCS_L_TFDT_SEEK ON SCS_L_TFDT (INT_LCNO, TFDT_CREDATE DESC, TFDT_NO)",
                           "CREATE INDEX IX_SCS_L_PPCINTOPERATE_NO ON SCS_L_PPCINTOPERATE (INT_PPCINT, INT_CREDATE DESC)"}
            << true;
        // A database made before the event code's and detail code's filter lists were
        // read along an index gets the indexes led by the records' kind and code.
        QTest::newRow("event code and detail indexes missing")
            << QStringList{"DROP INDEX IX_SCS_L_EVENT_CODESEEK ON SCS_L_EVENT",
                           "DROP INDEX IX_SCS_L_EVENT_VALUESEEK ON SCS_L_EVENT"}
            << QString()
            << QStringList{"CREATE INDEX IX_SCS_L_EVENT_CODESEEK ON SCS_L_EVENT (EVENT_KIND, EVENT_CODE, EVENT_CREDATE)",
                           "CREATE INDEX IX_SCS_L_EVENT_VALUESEEK ON SCS_L_EVENT (EVENT_KIND, EVENT_CODE, EVENT_VALUE, "
                           "EVENT_CREDATE)"}
            << true;
        // A database made before the priority control history of every intersection
        // was read in blocks gets the index of its order.
        QTest::newRow("priority control seek index missing")
            << QStringList{"DROP INDEX IX_SCS_L_PPCINTOPERATE_SEEK ON SCS_L_PPCINTOPERATE"} << QString()
            << QStringList{"CREATE INDEX IX_SCS_L_PPCINTOPERATE_SEEK ON SCS_L_PPCINTOPERATE (INT_CREDATE DESC, INT_PPCINT)"}
            << true;
        // A database made before the position search read from its index alone gets
        // the index that holds every column the search selects.
        QTest::newRow("position index missing")
            << QStringList{"DROP INDEX IX_SCS_L_TRAJECTORY_POS ON SCS_L_TRAJECTORY"} << QString()
            << QStringList{"CREATE INDEX IX_SCS_L_TRAJECTORY_POS ON SCS_L_TRAJECTORY (OBE_ID, OBE_CREDATE, RAW_LAT, RAW_LNG,"
                           " LAT, LNG, RSE_ID)"}
            << true;
        // A database made when layers were capped at 16 MB gets the column of a city's layer.
        QTest::newRow("layer column narrow")
            << QStringList{"ALTER TABLE SCS_M_LAYER MODIFY GEOJSON MEDIUMBLOB DEFAULT NULL"} << QString()
            << QStringList{"ALTER TABLE SCS_M_LAYER MODIFY GEOJSON LONGBLOB DEFAULT NULL"} << true;
        // On a complete schema the check runs zero statements, which anchors the count comparison.
        QTest::newRow("nothing missing") << QStringList() << QString() << QStringList() << true;
    }
    void schemaCheck()
    {
        QFETCH(QStringList, strip);
        QFETCH(QString, extraIni);
        QFETCH(QStringList, expected);
        QFETCH(bool, geomAfter);

        // Each data row starts from a fresh kSchema. The grant gives the console's account the
        // CREATE, ALTER and INDEX rights the upgrade statements need.
        QVERIFY(TestDb::create(kSchema, true));
        QVERIFY(GrantUpgrade(kSchema));
        QSqlDatabase raw = TestDb::openAdmin(kSchema, "schema_raw");
        QSqlQuery q(raw);
        // links whose vertices were stored out of order, and one of a single vertex
        QVERIFY(q.exec("INSERT INTO SCS_M_LINK (LINK_ID, LINK_TYPE) VALUES ('9900000001', 'LineString'), ('9900000002', 'LineString')"));
        // Link 9900000001's vertices are stored with NUM 3, 1, 2, so a correct fill must order
        // them by NUM. Link 9900000002 has a single vertex, which cannot make a line, and is
        // expected to stay NULL.
        QVERIFY(q.exec("INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES"
                       " ('9900000001', 3, 1, 37.3, 127.3), ('9900000001', 1, 1, 37.1, 127.1),"
                       " ('9900000001', 2, 1, 37.2, 127.2), ('9900000002', 1, 1, 37.5, 127.5)"));
        // A strip statement that fails stops the row and reports the statement with the server's
        // error.
        for (const QString &s : strip)
            QVERIFY2(q.exec(s), qPrintable(s + ": " + q.lastError().text()));

        ConsoleFolder folder(kSchema, extraIni);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        // USER_UPDATE is compared with this later. Taking it two seconds early leaves a margin for
        // sub-second rounding, so a value written during the start below still compares at or
        // after it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QCOMPARE(boxes.count(), 0);
        const QStringList ran = dm.SchemaStatements();
        // The count is compared first, so the loop below never indexes past the end of ran.
        QCOMPARE(ran.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(ran.at(i).contains(expected.at(i)), qPrintable(ran.at(i) + "  <->  " + expected.at(i)));

        // the upgraded tables equal the current schema's (geometry off: GEOM stays missing)
        QStringList mine = columns(raw, kSchema, kCheckedTables);
        // Both layouts are read through the same administrator connection from information_schema,
        // which holds every schema.
        QStringList ref = columns(raw, kRef, kCheckedTables);
        // Drops the reference's GEOM line for the row that turns geometry off, where the link
        // table must stay without it.
        if (!geomAfter)
            ref.removeIf([](const QString &l) { return l.startsWith("SCS_M_LINK|GEOM|"); });
        QCOMPARE(mine, ref);

        // Only the "everything missing" row strips GEOM and keeps geometry on. Its rebuilt line
        // lists 37.1, 37.2, 37.3 even though the rows were inserted as 3, 1, 2.
        if (strip.contains("ALTER TABLE SCS_M_LINK DROP COLUMN GEOM") && geomAfter) {
            QCOMPARE(text(raw, "SELECT ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '9900000001'"),
                     QString("LINESTRING(37.1 127.1,37.2 127.2,37.3 127.3)"));
            QCOMPARE(text(raw, "SELECT ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '9900000002'"), QString("<null>"));
        }
        if (strip.contains("ALTER TABLE SCS_M_USER DROP COLUMN USER_CHECK")) {
            // Every row must hold exactly 1 in USER_CHECK. The row count that follows must be
            // above zero, so that a zero here cannot come from an empty table.
            QCOMPARE(Scalar(raw, "SELECT COUNT(*) FROM SCS_M_USER WHERE USER_CHECK <> 1 OR USER_CHECK IS NULL"), 0);
            QVERIFY(Scalar(raw, "SELECT COUNT(*) FROM SCS_M_USER") > 0);
            QSqlQuery u(raw);
            // MIN over all rows makes the time check below hold for every user, not just one.
            QVERIFY(u.exec("SELECT MIN(USER_UPDATE) FROM SCS_M_USER") && u.next());
            QVERIFY(u.value(0).toDateTime() >= before);
        }

        // a second start runs no DDL
        TDM again(folder.path(), "signal-console");
        // A second start on the upgraded schema has nothing left to add. It runs no statement and
        // shows no box.
        QVERIFY(again.DataModuleCreate());
        QCOMPARE(again.SchemaStatements(), QStringList());
        QCOMPARE(boxes.count(), 0);
        raw.close();
    }

    // A database made before a history list's index, started while another
    // console's list holds its snapshot of that table: the start waits for the table
    // a bounded while and goes on without the index, with no box; the centre's writes
    // of the table go through meanwhile, and a start once the list has gone makes
    // the index.
    void historyIndexWhileAListHoldsItsTable()
    {
        // The dropped event index makes the start want to run exactly one CREATE INDEX on
        // SCS_L_EVENT.
        QVERIFY(TestDb::create(kSchema, true));
        QVERIFY(GrantUpgrade(kSchema));
        QSqlDatabase raw = TestDb::openAdmin(kSchema, "schema_raw");
        QSqlQuery q(raw);
        QVERIFY(q.exec("DROP INDEX IX_SCS_L_EVENT_SEEK ON SCS_L_EVENT"));
        const QString index(
            "SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"
            " AND TABLE_NAME = 'SCS_L_EVENT' AND INDEX_NAME = 'IX_SCS_L_EVENT_SEEK'");
        const QString create("CREATE INDEX IX_SCS_L_EVENT_SEEK ON SCS_L_EVENT");
        ConsoleFolder folder(kSchema);
        ScriptedMsgDlg boxes;
        {
            // The other console's list: a read-only snapshot that has read the table.
            QSqlDatabase list = TestDb::openAdmin(kSchema, "schema_list");
            // The consistent-snapshot transaction has read SCS_L_EVENT and stays open. In MariaDB
            // this keeps a metadata lock on the table until COMMIT, so the CREATE INDEX cannot
            // finish while it lasts.
            QSqlQuery l(list);
            QVERIFY(l.exec("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
            QVERIFY(l.exec("SELECT COUNT(*) FROM SCS_L_EVENT") && l.next());
            TDM dm(folder.path(), "signal-console");
            QVERIFY2(dm.DataModuleCreate(), qPrintable(LastBoxText()));
            QCOMPARE(boxes.count(), 0);
            // The statement counts as run, yet the index count below stays 0: the start gave up
            // waiting, carried on and showed no box.
            QCOMPARE(dm.SchemaStatements().size(), 1);
            QVERIFY2(dm.SchemaStatements().constFirst().contains(create), qPrintable(dm.SchemaStatements().join('\n')));
            QCOMPARE(Scalar(raw, index), 0);
            // The administrator's insert succeeds while the snapshot is still open. After the
            // start has given up, writes to the table are not kept waiting behind the index
            // statement.
            QVERIFY2(q.exec("INSERT INTO SCS_L_EVENT (EVENT_CREDATE, EVENT_KIND, EVENT_ALL, EVENT_NO, EVENT_CODE,"
                            " EVENT_VALUE, EVENT_DESC) VALUES ('2031-01-02 03:04:05', 2, 2, 1, 1, 1, 'centre')"),
                     qPrintable(q.lastError().text()));
            // COMMIT ends the snapshot and releases its lock on the table.
            QVERIFY(l.exec("COMMIT"));
        }
        // removeDatabase comes after the block has closed, so no QSqlDatabase or QSqlQuery of
        // "schema_list" is still alive when its entry is removed.
        QSqlDatabase::removeDatabase("schema_list");
        // With the lock gone, a new start makes the index, and the count becomes 1.
        TDM again(folder.path(), "signal-console");
        QVERIFY2(again.DataModuleCreate(), qPrintable(LastBoxText()));
        QCOMPARE(again.SchemaStatements().size(), 1);
        QVERIFY(again.SchemaStatements().constFirst().contains(create));
        QCOMPARE(Scalar(raw, index), 1);
        QCOMPARE(boxes.count(), 0);
        raw.close();
    }

    void schemaCheckFailureEndsStart()
    {
        QVERIFY(TestDb::create(kSchema, false));
        QVERIFY(GrantUpgrade(kSchema));
        QSqlDatabase raw = TestDb::openAdmin(kSchema, "schema_raw");
        QSqlQuery q(raw);
        // a missing column on a table that does not exist cannot be added
        QVERIFY(q.exec("DROP TABLE SCS_M_INTOUTPED"));
        ConsoleFolder folder(kSchema);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY(!dm.DataModuleCreate());
        // Exactly one box is shown, and its detail names the table the failure came from.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("테이블 및 컬럼 생성중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("쿼리 실패"));
        QVERIFY(boxes.last().detail.contains("SCS_M_INTOUTPED"));
        // objects made before the failure stay
        QVERIFY(dm.IsExistColumn("SCS_M_INTPHASE", "LINK_ID"));
        raw.close();
    }

    void geometryFailureTurnsGeometryOff()
    {
        QVERIFY(TestDb::create(kSchema, false));
        QVERIFY(GrantUpgrade(kSchema));
        QSqlDatabase raw = TestDb::openAdmin(kSchema, "schema_raw");
        QSqlQuery q(raw);
        // GEOM goes after LINK_TYPE: without that column the step fails
        QVERIFY(q.exec("ALTER TABLE SCS_M_LINK DROP COLUMN GEOM"));
        // With LINK_TYPE gone, "AFTER LINK_TYPE" in the GEOM statement has nothing to refer to, so
        // that step fails.
        QVERIFY(q.exec("ALTER TABLE SCS_M_LINK DROP COLUMN LINK_TYPE"));
        ConsoleFolder folder(kSchema);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString())); // the check goes on
        // A geometry failure only turns the geometry flag off and shows its own box. The rest of
        // the check and the start go on.
        QVERIFY(!dm.G_GEOMETRY_FUNC);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QString("GEOM 컬럼생성 도중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("컬럼 생성 실패"));
        raw.close();
    }

    void linkGeometryOfOneLink()
    {
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        QSqlQuery q(raw);
        // Detail rows are deleted before their links. Clearing the '98' ids lets the inserts below
        // run again on the long-lived kDb.
        QVERIFY(q.exec("DELETE FROM SCS_M_LINK_DETAIL WHERE LINK_ID LIKE '98%'"));
        QVERIFY(q.exec("DELETE FROM SCS_M_LINK WHERE LINK_ID LIKE '98%'"));
        QVERIFY(q.exec("INSERT INTO SCS_M_LINK (LINK_ID, LINK_TYPE) VALUES ('9800000001', 'LineString'), ('9800000002', 'LineString')"));
        QVERIFY(q.exec("INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES"
                       " ('9800000001', 2, 1, 36.5, 126.5), ('9800000001', 1, 1, 36.25, 126.25),"
                       " ('9800000002', 1, 1, 1, 2), ('9800000002', 2, 1, 3, 4)"));
        QSqlError err;
        // Only the named link is rebuilt. Link 9800000002 has two points yet stays NULL, which
        // shows that no other link was touched.
        QVERIFY2(LinkGeometry::Rebuild(raw, dtMariaDB, "9800000001", &err), qPrintable(err.text()));
        QCOMPARE(text(raw, "SELECT ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '9800000001'"),
                 QString("LINESTRING(36.25 126.25,36.5 126.5)"));
        QCOMPARE(text(raw, "SELECT ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '9800000002'"), QString("<null>"));
        // The start point's X is 36.25, the latitude: latitude is stored as the first coordinate
        // of each vertex.
        QCOMPARE(text(raw, "SELECT CONCAT(ST_X(ST_StartPoint(GEOM)), ' ', ST_Y(ST_StartPoint(GEOM))) FROM SCS_M_LINK "
                           "WHERE LINK_ID = '9800000001'"),
                 QString("36.25 126.25"));
        raw.close();
    }

    // --- event log and query opening ---------------------------------------------

    void writeEventControl()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        // Earlier rows of the evtest user are removed so that exactly the two rows written below
        // are read back.
        QVERIFY(QSqlQuery(raw).exec("DELETE FROM SCS_L_USERCONTROL WHERE USER_ID = 'evtest'"));
        // The arguments land as CTL_CODE 41, CTL_VALUE 165, CTL_KIND 1, CTL_ALL 0 (from false),
        // CTL_NO 12 and the description. This mapping is checked field by field below.
        QVERIFY(dm.WriteEventControl("evtest", 41, 165, 1, false, 12, "로컬 모드"));
        QVERIFY(dm.WriteEventControl("evtest", 13, 2, 3, true, 0, QString()));
        QSqlQuery q(raw);
        QVERIFY(q.exec("SELECT CTL_CODE, CTL_KIND, CTL_ALL, CTL_NO, CTL_VALUE, CTL_DESC, CTL_CREDATE FROM SCS_L_USERCONTROL"
                       " WHERE USER_ID = 'evtest' ORDER BY CTL_CODE DESC"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 41);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toInt(), 12);
        QCOMPARE(q.value(4).toInt(), 165);
        QCOMPARE(q.value(5).toString(), QString("로컬 모드"));
        // CTL_CREDATE must be the time of the write, within a minute of the clock here.
        QVERIFY(qAbs(q.value(6).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        QVERIFY(q.next());
        // true is stored as 1 in CTL_ALL. An empty description is stored as an empty string, not
        // as NULL.
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(!q.value(5).isNull());
        QCOMPARE(q.value(5).toString(), QString());
        QCOMPARE(boxes.count(), 0);
        raw.close();
    }

    void queryOpen()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));

        QSqlQuery none = dm.NewQuery();
        none.prepare("SELECT USER_ID FROM SCS_M_USER WHERE USER_ID = :ID");
        none.bindValue(":ID", "nobody");
        // A query that finds no row returns false, leaves the query inactive and shows no box.
        QVERIFY(!dm.QueryOpen(none));
        QVERIFY(!none.isActive());
        QCOMPARE(boxes.count(), 0);

        QSqlQuery some = dm.NewQuery();
        some.prepare("SELECT USER_ID FROM SCS_M_USER WHERE USER_ID = :ID");
        some.bindValue(":ID", "admin");
        // On success the query already stands on its first row, so value(0) is read without
        // calling next().
        QVERIFY(dm.QueryOpen(some));
        QCOMPARE(some.value(0).toString(), QString("admin"));

        QSqlQuery bad = dm.NewQuery();
        bad.prepare("SELEC USER_ID FRM SCS_M_USER");
        // A statement the server rejects shows one error box. The server's message, which mentions
        // the syntax, goes into the detail.
        QVERIFY(!dm.QueryOpen(bad));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QCOMPARE(boxes.last().text, QString("처리중 문제가 발생했습니다."));
        QCOMPARE(boxes.last().caption, QString("쿼리 실패"));
        QVERIFY2(boxes.last().detail.contains("syntax"), qPrintable(boxes.last().detail));
    }

    // --- error filter and reconnection ------------------------------------------

    void constraintViolationIsNotFiltered()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        // The error filter is switched on the way it is once the main window exists. A duplicate
        // key must still produce a box and leave the connection open.
        dm.SetErrorFilterActive(true); // as after the main window exists
        QSqlQuery dup = dm.NewQuery();
        dup.prepare("INSERT INTO SCS_M_USER (USER_ID, USER_NAME) VALUES (:ID, 'x')");
        dup.bindValue(":ID", "admin");
        QVERIFY(!dm.ExecSQL(dup));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().detail.contains("Duplicate"));
        QVERIFY(dm.Connected());
    }

    void connectionClosedIsReopened()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        dm.SetErrorFilterActive(true);

        // closed under the module
        QSqlDatabase con = dm.Con();
        // QSqlDatabase copies share one connection, so closing this copy closes the module's
        // connection.
        con.close();
        QVERIFY(!dm.Connected());
        // Going through Con() opens the connection again, which the Connected() that follows
        // confirms.
        QCOMPARE(Scalar(dm.Con(), "SELECT COUNT(*) FROM SCS_M_USER WHERE USER_ID = 'admin'"), 1);
        QVERIFY(dm.Connected());

        // killed by the server: the read runs once more on a reopened connection,
        // with its values, and nothing is shown
        const int id = Scalar(dm.Con(), "SELECT CONNECTION_ID()");
        // CONNECTION_ID() is the server's id of the module's session; the administrator kills
        // exactly that session.
        QVERIFY(id > 0);
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        QVERIFY(QSqlQuery(raw).exec(QString("KILL %1").arg(id)));
        QSqlQuery lost = dm.NewQuery();
        lost.prepare("SELECT USER_ID FROM SCS_M_USER WHERE USER_ID = :ID");
        lost.bindValue(":ID", "admin");
        // The read fails on the dead session. It is run once more on a reopened connection with
        // the same bound value, and it returns the row without showing a box.
        QVERIFY(dm.QueryOpen(lost));
        QCOMPARE(lost.value(0).toString(), QString("admin"));
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!dm.ConnectionLost());
        QSqlQuery next = dm.NewQuery();
        next.prepare("SELECT USER_ID FROM SCS_M_USER WHERE USER_ID = :ID");
        next.bindValue(":ID", "admin");
        QVERIFY(dm.QueryOpen(next));
        // A different session id proves the connection now in use is the reopened one, not the
        // killed one.
        QVERIFY(Scalar(dm.Con(), "SELECT CONNECTION_ID()") != id);
        QCOMPARE(boxes.count(), 0);
        raw.close();
    }

    void lostConnectionShownBeforeMainWindow()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        const int id = Scalar(dm.Con(), "SELECT CONNECTION_ID()");
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        QVERIFY(QSqlQuery(raw).exec(QString("KILL %1").arg(id)));
        QSqlQuery write = dm.NewQuery();
        write.prepare("UPDATE SCS_M_USER SET USER_NAME = USER_NAME WHERE USER_ID = 'nobody'");
        // With the filter not yet switched on, the failure of the killed session reaches the
        // operator as a box.
        QVERIFY(!dm.ExecSQL(write));
        QCOMPARE(boxes.count(), 1); // nothing is filtered before the main window exists
        raw.close();
    }

    void workerConnection()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        // The factory is copied out of the module, and the worker thread uses that copy rather
        // than the module's own connection.
        const TDBConnectionFactory factory = dm.ConnectionFactory();
        QCOMPARE(factory.TimeoutSecondsForTest(), 30);
        int users = -1;
        QString name;
        QThread *t = QThread::create([&]() {
            // The connection's name starts with the prefix given, and the connection exists only
            // while con lives. After the thread ends, the name is gone from Qt's connection list.
            TThreadConnection con(factory, "TTestThread");
            name = con.name();
            if (con.isOpen())
                users = Scalar(con.db(), "SELECT COUNT(*) FROM SCS_M_USER");
        });
        t->start();
        // users and name are written by the thread. They are read only after wait() has returned
        // true.
        QVERIFY(t->wait(30000));
        delete t;
        QVERIFY(users > 0);
        QVERIFY(name.startsWith("TTestThread_"));
        QVERIFY(!QSqlDatabase::contains(name));
    }

    // --- login ---------------------------------------------------------------------

    void loginEmptyFieldsUseNoAttempt_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Ids and passwords of blanks count as empty. The id is checked before the password, so
        // "both empty" gets the id message.
        QTest::newRow("both empty") << "" << "" << "사용자 아이디를 입력바랍니다.";
        QTest::newRow("blank id") << "   " << "admin1234" << "사용자 아이디를 입력바랍니다.";
        QTest::newRow("empty password") << "admin" << "" << "사용자 암호를 입력바랍니다.";
        QTest::newRow("blank password") << "admin" << "  " << "사용자 암호를 입력바랍니다.";
    }
    void loginEmptyFieldsUseNoAttempt()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        const int rows = userControlRows(dm.Con());
        TfrmLogin login;
        login.UserIdEditForTest()->setText(id);
        login.PasswordEditForTest()->setText(password);
        // Four clicks are one more than the three failed attempts that close the dialog. A try
        // count of 0 and a dialog that is still open show that empty fields never count as an
        // attempt.
        for (int i = 0; i < 4; ++i)
            login.btnLoginClick();
        QCOMPARE(login.LoginTryCountForTest(), 0);
        QCOMPARE(login.result(), 0); // still open
        QCOMPARE(boxes.count(), 4);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().caption, QString("로그인 실패"));
        QCOMPARE(boxes.last().kind, mkInformation);
        // Empty fields also write no row to the user control log.
        QCOMPARE(userControlRows(dm.Con()), rows);
    }

    void loginThreeWrongPasswords()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        const int rows = userControlRows(dm.Con());
        TfrmLogin login;
        login.UserIdEditForTest()->setText("admin");
        // "admin12345" and "ADMIN1234" differ from the right password by one extra digit or by
        // letter case. Both must fail, so the comparison is exact and case-sensitive.
        const QStringList tries = {"wrong", "admin12345", "ADMIN1234"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(login.result(), 0);
            login.PasswordEditForTest()->setText(tries.at(i));
            QTest::keyClick(login.PasswordEditForTest(), Qt::Key_Return); // Enter logs in
            QCOMPARE(login.LoginTryCountForTest(), i + 1);
            // The box gives the attempt number, 1 to 3, and no detail.
            QCOMPARE(boxes.last().text, QString("사용자 정보를 확인바랍니다. (로그인 시도횟수 %1회)").arg(i + 1));
            QCOMPARE(boxes.last().detail, QString()); // the box never says why
        }
        QCOMPARE(boxes.count(), 3);
        // After the third wrong password the dialog closes as Rejected, with no logged-in user and
        // no log row.
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QCOMPARE(userControlRows(dm.Con()), rows); // failed attempts are not logged
        QVERIFY(dm.G_APP_USER.ID.isEmpty());
    }

    void loginUnknownOrUntrimmedId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown") << "ghost";
        // compared as typed: a leading blank finds no row (a trailing one is padded away
        // by MariaDB's comparison rules)
        QTest::newRow("leading blank") << " admin";
    }
    void loginUnknownOrUntrimmedId()
    {
        QFETCH(QString, id);
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        TfrmLogin login;
        login.UserIdEditForTest()->setText(id);
        login.PasswordEditForTest()->setText("admin1234");
        login.btnLoginClick();
        QCOMPARE(login.LoginTryCountForTest(), 1);
        QCOMPARE(boxes.count(), 1);
        // The box of an unknown account is the box of a wrong password: it does not
        // tell whether the account exists.
        const TMsgDlgRequest unknown = boxes.last();
        // A second dialog with a known id and a wrong password supplies the box that the unknown
        // id's box is compared with, field by field.
        TfrmLogin other;
        other.UserIdEditForTest()->setText("admin");
        other.PasswordEditForTest()->setText("wrong");
        other.btnLoginClick();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(unknown.text, boxes.last().text);
        QCOMPARE(unknown.caption, boxes.last().caption);
        QCOMPARE(unknown.detail, boxes.last().detail);
        QCOMPARE(unknown.detail, QString());
    }

    void loginDatabaseErrorCountsAsFailure()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        // With the user table renamed, the login query fails inside the module.
        QVERIFY(QSqlQuery(raw).exec("RENAME TABLE SCS_M_USER TO SCS_M_USER_AWAY"));
        TfrmLogin login;
        login.UserIdEditForTest()->setText("admin");
        login.PasswordEditForTest()->setText("admin1234");
        login.btnLoginClick();
        // The table is renamed back right after the click and before any QCOMPARE. A failing
        // comparison then cannot leave the table missing for the tests that follow.
        QVERIFY(QSqlQuery(raw).exec("RENAME TABLE SCS_M_USER_AWAY TO SCS_M_USER"));
        QCOMPARE(boxes.count(), 2);
        // The module's query-failure box comes first, then the login's own box with an empty
        // detail. The failure counts as one attempt.
        QCOMPARE(boxes.requests().at(0).caption, QString("쿼리 실패"));
        // then the login box, which says only that the login failed
        QCOMPARE(boxes.requests().at(1).caption, QString("로그인 실패"));
        QCOMPARE(boxes.requests().at(1).detail, QString());
        QCOMPARE(login.LoginTryCountForTest(), 1);
        raw.close();
    }

    // A stored password the cipher cannot read is a wrong password to the operator, and
    // the reason goes to the log for the administrator.
    void loginUnreadableStoredPassword_data()
    {
        QTest::addColumn<QString>("keySetup");
        QTest::addColumn<QString>("storedPassword"); // empty: as installed
        QTest::addColumn<QString>("reason");
        // "missing" points the key at a file that does not exist. "other" sets a key of the right
        // size that differs from the demo one. "demo" keeps the key and instead stores a
        // plain-text password. "reason" is a regular expression matched in the log.
        QTest::newRow("key file missing") << "missing" << "" << "password key file .* is missing";
        QTest::newRow("another key") << "other" << "" << "does not open with this key";
        QTest::newRow("plain text stored") << "demo" << "admin1234" << "not an enciphered text";
    }
    void loginUnreadableStoredPassword()
    {
        QFETCH(QString, keySetup);
        QFETCH(QString, storedPassword);
        QFETCH(QString, reason);
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY(dm.DataModuleCreate());
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        QSqlQuery old(raw);
        QVERIFY(old.exec("SELECT USER_PW FROM SCS_M_USER WHERE USER_ID = 'admin'") && old.next());
        const QString installed = old.value(0).toString();
        // The guard runs on every way out, including a failed QVERIFY. It puts the demo key file
        // and the installed password back, so the other login tests are not affected.
        auto restore = qScopeGuard([&] {
            ResetPasswordKeyForTest();
            SetPasswordKeyFile(TestDb::sourceDir() + "/db/mariadb/demo.key");
            QSqlQuery q(raw);
            q.prepare("UPDATE SCS_M_USER SET USER_PW = :pw WHERE USER_ID = 'admin'");
            q.bindValue(":pw", installed);
            q.exec();
        });
        if (keySetup == "missing")
            SetPasswordKeyFile(folder.path() + "/absent.key");
        else if (keySetup == "other")
            SetPasswordKeyForTest(QByteArray(PasswordKeySize, 'k'));
        if (!storedPassword.isEmpty()) {
            QSqlQuery q(raw);
            q.prepare("UPDATE SCS_M_USER SET USER_PW = :pw WHERE USER_ID = 'admin'");
            q.bindValue(":pw", storedPassword);
            QVERIFY(q.exec());
        }
        // QTest fails the test if this warning is never emitted. This also checks that the reason
        // reaches the log while the box stays silent about it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("login: the stored password of admin cannot be read: .*" + reason));
        TfrmLogin login;
        login.UserIdEditForTest()->setText("admin");
        login.PasswordEditForTest()->setText("admin1234");
        login.btnLoginClick();
        QCOMPARE(login.LoginTryCountForTest(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().detail, QString()); // the box never says why
        QVERIFY(dm.G_APP_USER.ID.isEmpty());
    }

    void loginSucceeds()
    {
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        // USER_CHECK 6 with USER_UPDATE set to now keeps the expiry warning from showing. Earlier
        // log rows of admin are removed so that exactly one new row can be checked.
        QVERIFY(QSqlQuery(raw).exec("UPDATE SCS_M_USER SET USER_UPDATE = NOW(6), USER_CHECK = 6 WHERE USER_ID = 'admin'"));
        QVERIFY(QSqlQuery(raw).exec("DELETE FROM SCS_L_USERCONTROL WHERE USER_ID = 'admin'"));
        TfrmLogin login;
        login.UserIdEditForTest()->setText("admin");
        login.PasswordEditForTest()->setText("admin1234");
        login.btnLoginClick();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.count(), 0);
        const ST_USER &u = dm.G_APP_USER;
        // The logged-in user keeps the typed password, the role of the admin account and the
        // USER_CHECK value just stored.
        QCOMPARE(u.ID, QString("admin"));
        QCOMPARE(u.Pass, QString("admin1234"));
        QCOMPARE(u.Role, 1);
        QCOMPARE(u.RoleName, QString("메인관리자"));
        QCOMPARE(int(u.UserCheck), 6);
        QSqlQuery q(raw);
        QVERIFY(q.exec("SELECT CTL_CODE, CTL_VALUE, CTL_KIND, CTL_ALL, CTL_NO, CTL_DESC FROM SCS_L_USERCONTROL WHERE USER_ID = 'admin'"));
        QVERIFY(q.next());
        // A login writes one row with code 160, value 0, kind 3 and no intersection (CTL_ALL and
        // CTL_NO 0).
        QCOMPARE(q.value(0).toInt(), 160);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toString(), QString("로그인"));
        QVERIFY(!q.next()); // exactly one row
        raw.close();
    }

    void loginGrades_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        // A storedGrade of 7 is written in place of the demo grade. It shows that this grade leads
        // to the same role as the operator account.
        QTest::addColumn<int>("storedGrade"); // -1: as the demo has it
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("roleName");
        QTest::newRow("operator") << "operator" << "oper1234" << -1 << 2 << "운영자";
        QTest::newRow("manager") << "manager" << "mgr1234" << -1 << 3 << "관리자";
        QTest::newRow("police") << "police" << "police1234" << -1 << 4 << "경찰서";
        QTest::newRow("grade 7 is operator") << "police" << "police1234" << 7 << 2 << "운영자";
    }
    void loginGrades()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(int, storedGrade);
        QFETCH(int, role);
        QFETCH(QString, roleName);
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        QSqlQuery q(raw);
        q.prepare("SELECT AUT_GRADE FROM SCS_M_USER WHERE USER_ID = :ID");
        q.bindValue(":ID", id);
        QVERIFY(q.exec() && q.next());
        // The account's grade before the test is kept so it can be written back after the login.
        const int old = q.value(0).toInt();
        if (storedGrade >= 0) {
            q.prepare("UPDATE SCS_M_USER SET AUT_GRADE = :G WHERE USER_ID = :ID");
            q.bindValue(":G", storedGrade);
            q.bindValue(":ID", id);
            QVERIFY(q.exec());
        }
        TfrmLogin login;
        login.UserIdEditForTest()->setText(id);
        login.PasswordEditForTest()->setText(password);
        login.btnLoginClick();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(dm.G_APP_USER.Role, role);
        QCOMPARE(dm.G_APP_USER.RoleName, roleName);
        // The grade is written back on the administrator connection, so the demo accounts keep
        // their grades for later rows and tests.
        q.prepare("UPDATE SCS_M_USER SET AUT_GRADE = :G WHERE USER_ID = :ID");
        q.bindValue(":G", old);
        q.bindValue(":ID", id);
        QVERIFY(q.exec());
        raw.close();
    }

    void loginPasswordExpiry_data()
    {
        QTest::addColumn<QString>("update"); // SQL expression for USER_UPDATE
        QTest::addColumn<QString>("check");  // SQL expression for USER_CHECK
        QTest::addColumn<bool>("warned");
        // The rows pin the warning: 45 days against a one-month validity warns and 29 days does
        // not. A validity of 0 or NULL warns even on a fresh password, and so does a password
        // never changed. 150 days against six months does not warn.
        QTest::newRow("45 days, 1 month") << "NOW(6) - INTERVAL 45 DAY" << "1" << true;
        QTest::newRow("29 days, 1 month") << "NOW(6) - INTERVAL 29 DAY" << "1" << false;
        QTest::newRow("validity 0") << "NOW(6)" << "0" << true;
        QTest::newRow("validity null") << "NOW(6)" << "NULL" << true;
        QTest::newRow("never changed") << "NULL" << "12" << true;
        QTest::newRow("5 months of 6") << "NOW(6) - INTERVAL 150 DAY" << "6" << false;
    }
    void loginPasswordExpiry()
    {
        QFETCH(QString, update);
        QFETCH(QString, check);
        QFETCH(bool, warned);
        ConsoleFolder folder(kDb);
        ScriptedMsgDlg boxes;
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(CurrentMsgDlgService() ? LastBoxText() : QString()));
        QSqlDatabase raw = TestDb::openAdmin(kDb, "db_raw");
        // Both expressions are put into the SQL as written, so NOW(6), INTERVAL and NULL are
        // evaluated by the server.
        QVERIFY(QSqlQuery(raw).exec(QString("UPDATE SCS_M_USER SET USER_UPDATE = %1, USER_CHECK = %2 WHERE USER_ID = 'manager'")
                                        .arg(update, check)));
        TfrmLogin login;
        login.UserIdEditForTest()->setText("manager");
        login.PasswordEditForTest()->setText("mgr1234");
        login.btnLoginClick();
        // The warning does not stop the login: the dialog is accepted in every row.
        QCOMPARE(login.result(), int(QDialog::Accepted)); // the login goes on after the warning
        QCOMPARE(boxes.count(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(boxes.last().kind, mkWarning);
            QCOMPARE(boxes.last().text, QString("귀하의 비밀번호가 만료되었습니다."));
            QCOMPARE(boxes.last().caption, QString("비밀번호 만료"));
        }
        raw.close();
    }

    void passwordAgeMonths_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("months");
        // 30 days is still 0 months and 31 days gives 1. A change date 45 days in the future
        // counts as 1 month, the same as 45 days in the past.
        QTest::newRow("29 days") << 29 << 0;
        QTest::newRow("30 days") << 30 << 0;
        QTest::newRow("31 days") << 31 << 1;
        QTest::newRow("45 days") << 45 << 1;
        QTest::newRow("61 days") << 61 << 2;
        QTest::newRow("in the future") << -45 << 1;
    }
    void passwordAgeMonths()
    {
        QFETCH(int, days);
        QFETCH(int, months);
        // A fixed "now" keeps the result independent of the day the test runs.
        const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
        QCOMPARE(PasswordAgeMonths(now.addDays(-days), now), qint64(months));
    }
};

// QTEST_MAIN provides main() and the application object that the login dialogs need, then runs
// every private slot of the class in order.
QTEST_MAIN(TestStartupDb)
#include "tst_startup_db.moc"

// Several consoles on one centre database. The link and node tools write only
// tables of the console's own schema that keep transactions and hold the columns
// they write: another schema, a view, an Aria or MyISAM table, a table without
// those columns are refused before any statement, their rows unchanged (read by
// a connection of its own or by the administrative client). Two network editors
// on their own connections save links and nodes in turn: after every save the
// stored layers equal the tables, and a save over a row the other console changed
// since it was loaded asks first (Yes overwrites; No writes the other edits, or
// nothing when there are none). New objects drawn under one number in several
// consoles are each kept or named, never replaced; the node and detector editors
// ask too; a console's own save and its reload never make it ask, and a console
// that loads again gives its page the layers that go with its grids' rows. A
// seeded run of six consoles, each with its own data module, two saves at times in
// flight at once, the first network editor on its real page, compares every row
// with what its console showed and every row a save did not touch.
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "NetTestData.h"
#include "PageScripts.h"
#include "PointEditorSteps.h"
#include "CoreKitSupport.h"
#include "QuietMapPage.h"
#include "TestDbAdmin.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/MapWindowFrame.h"
#include "network/OvikEditorForm.h"
#include "network/untLinkTool.h"
#include "network/untNodeTool.h"
#include "core/texts/KitTexts.h"

namespace {

// (a run beside another of this program takes databases of its own: SC_CONSOLES_DB names them)
const QByteArray kDbName
    = qEnvironmentVariableIsSet("SC_CONSOLES_DB") ? qgetenv("SC_CONSOLES_DB") : QByteArray("tst_network_consoles");
const QByteArray kOtherName = kDbName + "_other";
const char *const kDb = kDbName.constData();
const char *const kOther = kOtherName.constData();

// What a save that left out rows another console changed (No) says once it has
// written the rest.
const QString kLeftOutSaved = QStringLiteral(
    "나머지 변경 내용을 저장했습니다. 다른 콘솔에서 바꾼 항목은 저장하지 않았으며 이 창에 편집한 대로 남아 있습니다.");

// Three nodes and two links whose stored layers say what the tables hold.
const char *const kNetwork
    = "DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL; DELETE FROM SCS_M_TFDT; "
      "DELETE FROM SCS_M_LAYER; DELETE FROM SCS_M_NET_GONE; "
      "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES "
      "('15', 'City Hall', 37.5, 127.1), ('16', 'East', 37.6, 127.2), ('17', 'North', 37.7, 127.3); "
      "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH, ROAD_NAME) VALUES "
      "('10', '15', '16', 'LineString', 14000, 'Main'), ('11', '16', '17', 'LineString', 14000, NULL); "
      "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES "
      "('10', 1, 1, 37.5, 127.1), ('10', 2, 1, 37.6, 127.2), ('11', 1, 1, 37.6, 127.2), ('11', 2, 1, 37.7, 127.3); "
      "INSERT INTO SCS_M_LAYER (LAYER_NAME, GEOJSON) VALUES "
      "('NODE', '{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"15\",\"NODE_NAME\":\"City "
      "Hall\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.1,37.5]}},"
      "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"16\",\"NODE_NAME\":\"East\"},\"geometry\":{\"type\":"
      "\"Point\",\"coordinates\":[127.2,37.6]}},"
      "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"17\",\"NODE_NAME\":\"North\"},\"geometry\":{\"type\":"
      "\"Point\",\"coordinates\":[127.3,37.7]}}]}'), "
      "('LINK', '{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"10\",\"F_NODE\":\"15\",\"T_NODE\":\"16\",\"ROAD_NAME\":\"-"
      "\"},"
      "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.5],[127.2,37.6]]}},"
      "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"11\",\"F_NODE\":\"16\",\"T_NODE\":\"17\",\"ROAD_NAME\":\"-"
      "\"},"
      "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.2,37.6],[127.3,37.7]]}}]}');";

// A page that records what it is told; told to wait, a load does not end (its
// set-up waits for Init) until the test says so.
class TPage : public TRecordingLoadPage
{
public:
    bool Wait = false;
    void Load(const QString &url) override
    {
        if (!Wait)
            return TRecordingLoadPage::Load(url);
        Loading = true;
    }
    // The scripts of the page's last load from its stored layers on.
    QString LastLayers() const
    {
        const QString all = All();
        return all.mid(all.lastIndexOf(QStringLiteral("ovikBeginLayers(")));
    }
};

QString Id(const QJsonValue &v) { return v.isString() ? v.toString() : QString::number(v.toDouble(), 'f', 0); }

// Where the stored layers and the tables disagree, read through `db`; empty when
// they agree: every node and link once, nothing else, the same node numbers,
// names and positions, the same vertices (each coordinate of the link layer is the
// stored one to 7 decimal places).
QString LayerMismatch(QSqlDatabase db)
{
    QHash<QString, QJsonArray> layer;
    {
        QSqlQuery q(db);
        if (!q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER")) return "layer query";
        while (q.next())
            layer[q.value(0).toString().trimmed()] =
                QJsonDocument::fromJson(FromCp949(q.value(1).toByteArray()).toUtf8()).object().value("features").toArray();
    }
    QStringList out;
    const auto near = [](double a, double b, double tol) { return std::fabs(a - b) <= tol; };
    // nodes
    QHash<QString, QJsonObject> nodes;
    for (const QJsonValue &f : layer.value("NODE")) {
        const QString id = Id(f.toObject().value("properties").toObject().value("NODE_ID"));
        if (nodes.contains(id)) out << "node feature twice: " + id;
        nodes.insert(id, f.toObject());
    }
    QSqlQuery q(db);
    if (!q.exec("SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE")) return "node query";
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString id = q.value(0).toString();
        const QJsonObject f = nodes.value(id);
        const QJsonArray c = f.value("geometry").toObject().value("coordinates").toArray();
        if (f.isEmpty()) out << "node without feature: " + id;
        else if (f.value("properties").toObject().value("NODE_NAME").toString() != q.value(1).toString()
                 || !near(c.at(0).toDouble(), q.value(3).toDouble(), 1e-12)
                 || !near(c.at(1).toDouble(), q.value(2).toDouble(), 1e-12))
            out << "node differs: " + id;
    }
    if (rows != nodes.size()) out << QStringLiteral("node features %1, rows %2").arg(nodes.size()).arg(rows);
    // links
    QHash<QString, QJsonObject> links;
    for (const QJsonValue &f : layer.value("LINK")) {
        const QString id = Id(f.toObject().value("properties").toObject().value("LINK_ID"));
        if (links.contains(id)) out << "link feature twice: " + id;
        links.insert(id, f.toObject());
    }
    if (!q.exec("SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK")) return "link query";
    rows = 0;
    while (q.next()) {
        ++rows;
        const QString id = q.value(0).toString();
        const QJsonObject f = links.value(id);
        const QJsonObject p = f.value("properties").toObject();
        if (f.isEmpty()) {
            out << "link without feature: " + id;
            continue;
        }
        if (Id(p.value("F_NODE")) != q.value(1).toString() || Id(p.value("T_NODE")) != q.value(2).toString())
            out << "link nodes differ: " + id;
        const QJsonArray c = f.value("geometry").toObject().value("coordinates").toArray();
        QSqlQuery v(db);
        v.prepare("SELECT POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = ? ORDER BY NUM");
        v.addBindValue(id);
        if (!v.exec()) return "vertex query";
        int n = 0;
        while (v.next()) {
            const QJsonArray pos = c.at(n++).toArray();
            if (!near(pos.at(0).toDouble(), v.value(1).toDouble(), 5.0000001e-8)
                || !near(pos.at(1).toDouble(), v.value(0).toDouble(), 5.0000001e-8))
                out << QStringLiteral("link %1 vertex %2 differs").arg(id).arg(n);
        }
        if (n != c.size()) out << QStringLiteral("link %1: %2 vertices, %3 positions").arg(id).arg(n).arg(c.size());
    }
    if (rows != links.size()) out << QStringLiteral("link features %1, rows %2").arg(links.size()).arg(rows);
    return out.join("; ");
}

// A writer beside the consoles of a seeded run, on a connection of its own: it
// takes the network's lock with the statement every save takes it with (so that it
// queues with them in turn) and, once it has it, runs `held`: false lets the lock
// go and queues again behind whoever waits, true keeps it until Release() when
// `hold` (else it lets go at once).
class TLockTaker
{
public:
    TLockTaker(const QString &name, std::function<bool(QSqlDatabase)> held, bool hold)
        : FName(name), FHeldFn(std::move(held)), FHold(hold)
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TLockTaker()
    {
        FRelease = true;
        FThread.join();
    }
    std::atomic<bool> Held{false}, Done{false};
    std::atomic<qint64> Id{-1}; // its connection's
    std::atomic<int> Rounds{0};
    void Release() { FRelease = true; }

private:
    void Run()
    {
        {
            QSqlDatabase db = TestDb::open(kDb, FName);
            QSqlQuery q(db);
            q.exec("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
            if (q.exec("SELECT CONNECTION_ID()") && q.next())
                Id = q.value(0).toLongLong();
            for (int round = 0; round < 50; ++round) {
                ++Rounds;
                q.exec("START TRANSACTION");
                if (!q.exec(" SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') "
                            "ORDER BY LAYER_NAME DESC FOR UPDATE ")) {
                    // (chosen to give way in a deadlock: it queues again)
                    q.exec("ROLLBACK");
                    continue;
                }
                Held = true;
                const bool keep = FHeldFn(db);
                if (keep && FHold) {
                    const QDeadlineTimer bound(180000);
                    while (!FRelease && !bound.hasExpired())
                        QThread::msleep(5);
                }
                q.exec("COMMIT");
                Held = false;
                if (keep)
                    break;
            }
            Done = true;
        }
        QSqlDatabase::removeDatabase(FName);
    }
    QString FName;
    std::function<bool(QSqlDatabase)> FHeldFn;
    bool FHold;
    std::atomic<bool> FRelease{false};
    std::thread FThread;
};

// The connections whose statement waits for the network's lock (or takes it), read
// through `admin`.
QSet<qint64> LockWaiters(QSqlDatabase admin)
{
    QSet<qint64> out;
    QSqlQuery q(admin);
    // (this test's database only: other tests share the server)
    if (q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE COMMAND = 'Query' AND ID <> "
                              "CONNECTION_ID() AND DB = '%1' AND INFO LIKE '%FROM SCS_M_LAYER%FOR UPDATE%'")
                   .arg(QLatin1String(kDb))))
        while (q.next())
            out << q.value(0).toLongLong();
    return out;
}

// A save of a seeded run: the rows its console held, the answers its questions
// get, the tables before and after it, and the boxes it showed.
struct TSeededSave
{
    QList<TNetRow> Nodes, Links, Tfdts;
    QList<int> Answers;
    qsizetype Handovers = 0;
    qsizetype Log = 0; // its line of the run's log
    QHash<QString, QString> Before, After;
    QList<TMsgDlgRequest> Requests;
};
// What a save of a seeded run is to ask, and where each row it changed stands.
struct TSeededExpect
{
    QHash<QString, QString> Where;
    QSet<QString> Due, DueGone, DueRenumbered, MayBe;
    // rows not followed to where another console renumbered them, as another row
    // of the save was read with that number, which a No may leave out: then they
    // are, and may be asked about and act where they stand
    QHash<QString, QString> MayWhere;
};

} // namespace

class TstNetworkConsoles : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;
    QSqlDatabase FOwn; // a connection of its own, for the checks
    std::shared_ptr<TRecordingLoadPage> FPointPage; // the node and detector editors' latest page

    QStringList Rows(const QString &sql) { return NetQueryRows(FOwn, sql); }

    void LoadLayers()
    {
        QSqlQuery q(FOwn);
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
    }
    // A console's network editor, shown and loaded.
    TFormOvikEditor *OpenEditor() { return PointEditorSteps::OpenNetworkEditor(&FPage); }
    // After a save the editor loads again: its loaders answer, the page draws.
    void Reloaded(TFormOvikEditor *w)
    {
        QTRY_VERIFY_WITH_TIMEOUT(
            w->Model().Rows(OvikLayer::Link).size() == 2 && w->Model().Rows(OvikLayer::Node).size() == 3, 60000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
    }
    static int Row(TFormOvikEditor *w, int layer, const char *id) { return w->Model().FindByID(layer, id); }
    // Editors closed and freed.
    static void Close(const QList<TFormOvikEditor *> &windows)
    {
        for (TFormOvikEditor *w : windows) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->close();
            delete w;
        }
    }
    // The detectors a network editor's page draws: each sent as a stored row.
    static void PageDetectors(TFormOvikEditor *w)
    {
        w->PageMessage("controller", {3, 1, "4", "D4", "37.51", "127.11", "", "4"});
        w->PageMessage("controller", {3, 1, "7", "D7", "37.52", "127.12", "", "7"});
    }
    // Two node (or detector) editors on recording pages, each with the stored points.
    std::pair<std::unique_ptr<TSimplePointEditor>, std::unique_ptr<TSimplePointEditor>> TwoPointEditors(bool nodes)
    {
        PointEditorSteps::InstallRecordingPages(&FPointPage);
        auto a = PointEditorSteps::Open(nodes);
        PointEditorSteps::AppendStored(a.get());
        auto b = PointEditorSteps::Open(nodes);
        PointEditorSteps::AppendStored(b.get());
        return {std::move(a), std::move(b)};
    }
    // The node (link) tool with a file loaded as the operator picks it.
    static std::unique_ptr<TNetworkToolForm> ToolWithFile(bool nodes, const QString &file)
    {
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        ScriptedFileDialog files;
        files.enqueue(file);
        w->btnLoadClick();
        return w;
    }
    static const char *Detectors()
    {
        return "INSERT INTO SCS_M_TFDT VALUES ('4', 'D4', 37.51, 127.11), ('7', 'D7', 37.52, 127.12);";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        QVERIFY(TestDb::runScript(kDb, QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(kOther)));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        DM->G_GEOMETRY_FUNC = true;
        FOwn = TestDb::open(kDb, QStringLiteral("consoles_own"));
        QVERIFY(FOwn.isOpen());
        PointEditorSteps::InstallNetworkEditorPages(&FPage);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetOvikEditorHost({});
        delete FBoxes;
        FOwn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("consoles_own"));
        FDm.reset();
        TestDb::runScript(kDb, QStringLiteral("DROP DATABASE IF EXISTS %1;").arg(kOther));
    }
    void init()
    {
        QVERIFY(TestDb::runScript(kDb, kNetwork));
        LoadLayers();
        FBoxes->clear();
    }

    // The tools refuse a table they may not write before any statement: the box
    // names the table and why; no row of it, of the network tables or of the
    // layers changes.
    void toolsRefuseTables_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("setup"); // run by the administrative client
        QTest::addColumn<QString>("box");   // which box gets the table
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("count"); // rows of the refused table, read independently
        const QString kBadName = "테이블명에는 영문, 숫자, _만 쓸 수 있습니다. 다른 스키마의 테이블은 지정할 수 없습니다.";
        const QString linkCols = "(LINK_ID VARCHAR(10), NODE_FID VARCHAR(10), NODE_TID VARCHAR(10), ROAD_NAME VARCHAR(100), "
                                 "LINK_TYPE VARCHAR(20))";
        const QString fill = " VALUES ('1','1','2','a','LineString'),('2','2','3','b','LineString'),('3','3','4','c','LineString');";
        QTest::newRow("another schema")
            << false
            << QString("CREATE TABLE %1.SCS_M_LINK %2 ENGINE=Aria; INSERT INTO %1.SCS_M_LINK%3").arg(kOther, linkCols, fill)
            << "link" << QString("%1.SCS_M_LINK").arg(kOther)
            << kBadName
            << QString("%1.SCS_M_LINK").arg(kOther);
        QTest::newRow("server's account table") << false << QString() << "detail" << "mysql.user"
            << kBadName << QString();
        QTest::newRow("a view")
            << false << "DROP VIEW IF EXISTS V_LINK; CREATE VIEW V_LINK AS SELECT * FROM SCS_M_LINK;" << "link" << "V_LINK"
            << "V_LINK: 뷰입니다. 테이블에만 저장할 수 있습니다. 아무것도 변경하지 않았습니다." << "V_LINK";
        QTest::newRow("an Aria table")
            << false << "DROP TABLE IF EXISTS ARIA_LINK; CREATE TABLE ARIA_LINK " + linkCols + " ENGINE=Aria; INSERT INTO ARIA_LINK" + fill
            << "link" << "ARIA_LINK"
            << "ARIA_LINK: 트랜잭션을 지원하지 않는 테이블(Aria)이어서 실패 시 되돌릴 수 없으므로 저장하지 않습니다. 아무것도 변경하지 않았습니다."
            << "ARIA_LINK";
        QTest::newRow("a MyISAM vertex table")
            << false
            << "DROP TABLE IF EXISTS MY_DETAIL; CREATE TABLE MY_DETAIL (LINK_ID VARCHAR(10), NUM INT, GROUP_NUM INT, "
               "POINT_LAT VARCHAR(20), POINT_LNG VARCHAR(20)) ENGINE=MyISAM; "
               "INSERT INTO MY_DETAIL VALUES ('1',1,1,'37','127'),('1',2,1,'38','128'),('2',1,1,'39','129');"
            << "detail" << "MY_DETAIL"
            << "MY_DETAIL: 트랜잭션을 지원하지 않는 테이블(MyISAM)이어서 실패 시 되돌릴 수 없으므로 저장하지 않습니다. 아무것도 변경하지 않았습니다."
            << "MY_DETAIL";
        QTest::newRow("a table without the columns")
            << false
            << "DROP TABLE IF EXISTS SHORT_LINK; CREATE TABLE SHORT_LINK (LINK_ID VARCHAR(10), NODE_FID VARCHAR(10)) ENGINE=InnoDB; "
               "INSERT INTO SHORT_LINK VALUES ('1','1'),('2','2'),('3','3');"
            << "link" << "SHORT_LINK"
            << "SHORT_LINK: 저장할 컬럼(NODE_TID, ROAD_NAME, LINK_TYPE)이 없는 테이블입니다. 아무것도 변경하지 않았습니다."
            << "SHORT_LINK";
        QTest::newRow("no such table") << false << QString() << "link" << "SCS_M_LINK_GONE"
                                       << "SCS_M_LINK_GONE: 이 콘솔의 스키마에 없는 테이블입니다. 아무것도 변경하지 않았습니다."
                                       << QString();
        // "#" opens a comment on MariaDB: the name of an InnoDB table "LNKX#A" would
        // pass the catalogue check while its unquoted DELETE empties the MyISAM "LNKX".
        QTest::newRow("a # in the name")
            << false
            << "DROP TABLE IF EXISTS LNKX; DROP TABLE IF EXISTS `LNKX#A`; CREATE TABLE `LNKX#A` " + linkCols
                   + " ENGINE=InnoDB; INSERT INTO `LNKX#A`" + fill + " CREATE TABLE LNKX " + linkCols
                   + " ENGINE=MyISAM; INSERT INTO LNKX" + fill
            << "link" << "LNKX#A" << kBadName << "(SELECT LINK_ID FROM LNKX UNION ALL SELECT LINK_ID FROM `LNKX#A`) T";
        QTest::newRow("node tool, a # in the name")
            << true
            << "DROP TABLE IF EXISTS NODX; DROP TABLE IF EXISTS `NODX#A`; CREATE TABLE `NODX#A` (NODE_ID VARCHAR(10), "
               "NODE_NAME VARCHAR(100), NODE_LAT DOUBLE, NODE_LNG DOUBLE, NODE_SANO INT) ENGINE=InnoDB; "
               "INSERT INTO `NODX#A` VALUES ('1','a',1,1,1),('2','b',2,2,2),('3','c',3,3,3); "
               "CREATE TABLE NODX (NODE_ID VARCHAR(10), NODE_NAME VARCHAR(100), NODE_LAT DOUBLE, NODE_LNG DOUBLE, "
               "NODE_SANO INT) ENGINE=MyISAM; INSERT INTO NODX VALUES ('1','a',1,1,1),('2','b',2,2,2),('3','c',3,3,3);"
            << "link" << "NODX#A" << kBadName << "(SELECT NODE_ID FROM NODX UNION ALL SELECT NODE_ID FROM `NODX#A`) T";
        QTest::newRow("node tool, another schema")
            << true
            << QString("CREATE TABLE %1.SCS_M_NODE (NODE_ID VARCHAR(10), NODE_NAME VARCHAR(100), NODE_LAT DOUBLE, NODE_LNG DOUBLE, "
                       "NODE_SANO INT) ENGINE=InnoDB; INSERT INTO %1.SCS_M_NODE VALUES ('1','a',1,1,1),('2','b',2,2,2),('3','c',3,3,3);")
                   .arg(kOther)
            << "link" << QString("%1.SCS_M_NODE").arg(kOther)
            << kBadName
            << QString("%1.SCS_M_NODE").arg(kOther);
        QTest::newRow("node tool, a view")
            << true << "DROP VIEW IF EXISTS V_NODE; CREATE VIEW V_NODE AS SELECT * FROM SCS_M_NODE;" << "link" << "V_NODE"
            << "V_NODE: 뷰입니다. 테이블에만 저장할 수 있습니다. 아무것도 변경하지 않았습니다." << "V_NODE";
        QTest::newRow("node tool, an Aria table")
            << true
            << "DROP TABLE IF EXISTS ARIA_NODE; CREATE TABLE ARIA_NODE (NODE_ID VARCHAR(10), NODE_NAME VARCHAR(100), "
               "NODE_LAT DOUBLE, NODE_LNG DOUBLE, NODE_SANO INT) ENGINE=Aria; "
               "INSERT INTO ARIA_NODE VALUES ('1','a',1,1,1),('2','b',2,2,2),('3','c',3,3,3);"
            << "link" << "ARIA_NODE"
            << "ARIA_NODE: 트랜잭션을 지원하지 않는 테이블(Aria)이어서 실패 시 되돌릴 수 없으므로 저장하지 않습니다. 아무것도 변경하지 않았습니다."
            << "ARIA_NODE";
    }
    void toolsRefuseTables()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, setup);
        QFETCH(QString, box);
        QFETCH(QString, table);
        QFETCH(QString, message);
        QFETCH(QString, count);
        QVERIFY(TestDb::runScript(kDb, QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1;").arg(kOther)));
        if (!setup.isEmpty()) QVERIFY(TestDb::runScript(kDb, setup));
        // Rows of the refused table counted by the administrative client into a table
        // of our own before and after.
        const auto counted = [&]() -> QString {
            if (count.isEmpty()) return QString();
            if (!TestDb::runScript(kDb, QStringLiteral("DROP TABLE IF EXISTS CHECK_ROWS; CREATE TABLE CHECK_ROWS AS "
                                                       "SELECT COUNT(*) AS N FROM %1;").arg(count)))
                return QStringLiteral("<check failed>");
            return Rows("SELECT N FROM CHECK_ROWS").join(',');
        };
        const QString before = counted();
        QVERIFY(count.isEmpty() || before == "3" || (count == "V_LINK" && before == "2") || (count == "V_NODE" && before == "3")
                || (count.contains("UNION") && before == "6"));
        const QStringList network = Rows("SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK UNION ALL "
                                         "SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE UNION ALL "
                                         "SELECT LINK_ID, NUM, POINT_LAT FROM SCS_M_LINK_DETAIL UNION ALL "
                                         "SELECT LAYER_NAME, HEX(GEOJSON), '' FROM SCS_M_LAYER");
        const QString nodeText = DM->G_NodeGeoJson, linkText = DM->G_LinkGeoJson;

        const std::unique_ptr<TNetworkToolForm> w
            = ToolWithFile(nodes, NetTestData(nodes ? "nodes_basic.geojson" : "links_basic.geojson"));
        w->btnConvertClick();
        QCOMPARE(FBoxes->count(), 0);
        (box == "detail" ? w->edtTableName2 : w->edtTableName)->setText(table);
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->last().text, message);
        // refused before the question "existing data will be deleted", in a box with a caption
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkWarning);
        QCOMPARE(FBoxes->last().caption, KIT_T(T_DialogCaption));
        FBoxes->clear();
        QCOMPARE(counted(), before);
        QCOMPARE(Rows("SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK UNION ALL "
                      "SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE UNION ALL "
                      "SELECT LINK_ID, NUM, POINT_LAT FROM SCS_M_LINK_DETAIL UNION ALL "
                      "SELECT LAYER_NAME, HEX(GEOJSON), '' FROM SCS_M_LAYER"),
                 network);
        QCOMPARE(DM->G_NodeGeoJson, nodeText);
        QCOMPARE(DM->G_LinkGeoJson, linkText);
        // The console's own tables are still taken.
        (box == "detail" ? w->edtTableName2 : w->edtTableName)
            ->setText(box == "detail" ? "SCS_M_LINK_DETAIL" : nodes ? "SCS_M_NODE" : "SCS_M_LINK");
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
    }

    // The network tables and the stored layers as an independent connection reads them.
    QStringList Network()
    {
        return Rows("SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK UNION ALL "
                    "SELECT NODE_ID, NODE_NAME, CONCAT(NODE_LAT, ' ', NODE_LNG) FROM SCS_M_NODE UNION ALL "
                    "SELECT LINK_ID, NUM, CONCAT(POINT_LAT, ' ', POINT_LNG) FROM SCS_M_LINK_DETAIL UNION ALL "
                    "SELECT TFDT_ID, TFDT_NAME, CONCAT(TFDT_LAT, ' ', TFDT_LNG) FROM SCS_M_TFDT UNION ALL "
                    "SELECT LAYER_NAME, HEX(GEOJSON), '' FROM SCS_M_LAYER");
    }

    // A file (written by GIS software) with a position outside the world fails its
    // conversion, the box naming the feature and the coordinate; DB Insert then
    // stores nothing. A position on the world's edge is taken.
    void toolsRefuseOutsideWorld_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("note"); // the conversion-error box's detail; empty: converted
        QTest::newRow("link latitude 3750000")
            << false << "links_outside_lat.geojson"
            << "파일: links_outside_lat.geojson\n2번째 피처: ID 1221000129의 위도 3750000.0은(는) -90 ~ 90 범위를 벗어납니다.";
        QTest::newRow("link longitude 527.1")
            << false << "links_outside_lng.geojson"
            << "파일: links_outside_lng.geojson\n2번째 피처: ID 1221000129의 경도 527.1은(는) -180 ~ 180 범위를 벗어납니다.";
        QTest::newRow("node latitude just past the pole")
            << true << "nodes_outside_lat.geojson"
            << "파일: nodes_outside_lat.geojson\n2번째 피처: ID 1220000002의 위도 -90.0000001은(는) -90 ~ 90 범위를 벗어납니다.";
        QTest::newRow("node longitude past the date line")
            << true << "nodes_outside_lng.geojson"
            << "파일: nodes_outside_lng.geojson\n2번째 피처: ID 1220000002의 경도 -180.5은(는) -180 ~ 180 범위를 벗어납니다.";
        QTest::newRow("link on the world's edge") << false << "links_world_edge.geojson" << QString();
    }
    void toolsRefuseOutsideWorld()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, file);
        QFETCH(QString, note);
        const QStringList before = Network();
        const std::unique_ptr<TNetworkToolForm> w = ToolWithFile(nodes, NetTestData("gdal/" + file));
        w->btnConvertClick();
        if (note.isEmpty()) {
            QCOMPARE(FBoxes->count(), 0);
            FBoxes->enqueue(mrYes);
            w->btnInsertClick();
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            QCOMPARE(Rows("SELECT CONCAT(POINT_LAT, ' ', POINT_LNG) FROM SCS_M_LINK_DETAIL ORDER BY NUM"),
                     (QStringList{"-90 -180", "90 180"}));
            return;
        }
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, QStringLiteral("변환도중 오류가 발생했습니다.\nGeoJSON 파일을 확인바랍니다."));
        QCOMPARE(FBoxes->last().detail, note);
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->count(), 2); // the question only
        QCOMPARE(Network(), before);
    }

    // The node editor refuses a name the node layer cannot hold, naming the row,
    // before anything is written; the edit stays. A name it can hold is saved.
    void nodeEditorRefusesNameOutsideCp949()
    {
        std::shared_ptr<TRecordingLoadPage> page;
        PointEditorSteps::InstallRecordingPages(&page);
        std::unique_ptr<TSimplePointEditor> w = PointEditorSteps::Open(true);
        PointEditorSteps::AppendStored(w.get());
        QCOMPARE(w->Model().Rows().at(1).ID, QStringLiteral("16"));
        const QStringList before = Network();
        const QString empty = "{\"type\":\"FeatureCollection\",\"features\":[]}";
        QVERIFY(w->EditCell(1, 1, QStringLiteral("renamed by B \U0001F600")));
        w->PageMessage("saveToFile", {empty});
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkError);
        QCOMPARE(FBoxes->last().text, QStringLiteral("노드 16: 이름에 레이어에 저장할 수 없는 문자가 있습니다."));
        QCOMPARE(Network(), before);
        QCOMPARE(w->Model().Rows().at(1).State, QStringLiteral("M"));
        QVERIFY(w->EditCell(1, 1, QStringLiteral("동문 B")));
        w->PageMessage("saveToFile", {empty});
        QCOMPARE(Rows("SELECT NODE_NAME FROM SCS_M_NODE WHERE NODE_ID = '16'"), QStringList{"동문 B"});
    }

    // A node name the layer cannot hold, stored by hand (or by an older console),
    // blocks no save of other rows: each console's editor names it once, after its
    // first save; the layer keeps that node's feature as it was. A change of that
    // node itself is refused, naming it, and writes nothing.
    void storedNameOutsideCp949()
    {
        QVERIFY(TestDb::runScript(kDb, QStringLiteral("UPDATE SCS_M_NODE SET NODE_NAME = 'renamed by B \U0001F600' "
                                                      "WHERE NODE_ID = '16';")));
        TFormOvikEditor *a = OpenEditor();
        TFormOvikEditor *b = OpenEditor();
        const QString named = QStringLiteral("노드 16: 저장된 이름에 레이어에 저장할 수 없는 문자가 있어 레이어의 이 노드는 "
                                             "그대로 둡니다. 이름을 고쳐 저장하면 레이어에 반영됩니다.");
        a->PageMessage("controller", {2, 3, "10", "15", "17", "15000", "LINESTRING(127.1 37.5,127.3 37.7)", "10"});
        a->Save();
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->requests().at(0).text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(FBoxes->last().text, named);
        QCOMPARE(FBoxes->last().kind, mkWarning);
        QCOMPARE(Rows("SELECT NODE_TID FROM SCS_M_LINK WHERE LINK_ID = '10'"), QStringList{"17"});
        QCOMPARE(LayerMismatch(FOwn), QStringLiteral("node differs: 16"));
        Reloaded(a);
        // named once: the next save of the same window says only that it saved
        FBoxes->clear();
        a->PageMessage("controller", {2, 3, "11", "17", "15", "14500", "LINESTRING(127.3 37.7,127.1 37.5)", "11"});
        a->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT NODE_FID FROM SCS_M_LINK WHERE LINK_ID = '11'"), QStringList{"17"});
        Reloaded(a);
        // The other console renames another node: the node layer is written again,
        // node 16's feature kept as it was.
        FBoxes->clear();
        b->EditCell(OvikLayer::Node, Row(b, OvikLayer::Node, "17"), TOvikCol::Name, "Hill");
        b->Save();
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->requests().at(0).text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(FBoxes->last().text, named);
        QCOMPARE(Rows("SELECT NODE_NAME FROM SCS_M_NODE WHERE NODE_ID = '17'"), QStringList{"Hill"});
        QCOMPARE(LayerMismatch(FOwn), QStringLiteral("node differs: 16"));
        Reloaded(b);
        // Moving node 16 itself would put its name into the layer: refused, named.
        FBoxes->clear();
        const QStringList before = Network();
        a->PageMessage("controller", {1, 3, "16", "renamed by B \U0001F600", "37.65", "127.2", "", "16"});
        a->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkError);
        QCOMPARE(FBoxes->last().text, QStringLiteral("노드 16: 이름에 레이어에 저장할 수 없는 문자가 있습니다."));
        QCOMPARE(Network(), before);
        for (TFormOvikEditor *w : {a, b}) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            FBoxes->enqueue(mrYes); // the refused edit may be dropped
            QVERIFY(w->close());
            delete w;
        }
    }

    // The network editor refuses a position outside the world, naming the row,
    // before anything is written.
    void editorRefusesOutsideWorld_data()
    {
        QTest::addColumn<QVariantList>("message"); // the page's controller message
        QTest::addColumn<QString>("text");
        QTest::newRow("node dragged past the pole")
            << QVariantList{1, 3, "15", "City Hall", "91.5", "127.1", "", "15"}
            << "노드 15: 좌표가 위도 -90 ~ 90, 경도 -180 ~ 180 범위를 벗어납니다.";
        QTest::newRow("link vertex past the date line")
            << QVariantList{2, 3, "10", "15", "16", "15000", "LINESTRING(127.1 37.5,527.1 37.6)", "10"}
            << "링크 10: 좌표가 위도 -90 ~ 90, 경도 -180 ~ 180 범위를 벗어납니다.";
        QTest::newRow("detector drawn at latitude 3750000")
            << QVariantList{3, 2, "9001", "Gate", "3750000", "127.1", "", "900"}
            << "검지기 9001: 좌표가 위도 -90 ~ 90, 경도 -180 ~ 180 범위를 벗어납니다.";
    }
    void editorRefusesOutsideWorld()
    {
        QFETCH(QVariantList, message);
        QFETCH(QString, text);
        TFormOvikEditor *w = OpenEditor();
        const QStringList before = Network();
        w->PageMessage("controller", message);
        w->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkError);
        QCOMPARE(FBoxes->last().text, text);
        QCOMPARE(Network(), before);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        FBoxes->enqueue(mrYes); // the refused edit may be dropped
        QVERIFY(w->close());
        delete w;
    }

    // Two consoles' editors, each loaded once before the other saves, save links and
    // nodes in turn: the stored layers equal the tables after every save. A save
    // over a row the other changed since it was loaded asks; No writes nothing and
    // keeps the edit, Yes overwrites.
    void twoConsolesSaveInTurn()
    {
        TFormOvikEditor *a = OpenEditor();
        TFormOvikEditor *b = OpenEditor();
        QVERIFY(a != b);
        QCOMPARE(LayerMismatch(FOwn), QString());

        // A moves link 10 to another from-node and saves.
        a->PageMessage("controller", {2, 3, "10", "1111111111", "16", "15000", "LINESTRING(127.1 37.5,127.15 37.55,127.2 37.6)", "10"});
        a->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT NODE_FID FROM SCS_M_LINK WHERE LINK_ID = '10'"), QStringList{"1111111111"});
        QCOMPARE(LayerMismatch(FOwn), QString());
        Reloaded(a);

        // B, loaded before A's save, saves link 11: A's link 10 stays in the layer.
        FBoxes->clear();
        b->PageMessage("controller", {2, 3, "11", "16", "15", "14500", "LINESTRING(127.2 37.6,127.1 37.5)", "11"});
        b->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(LayerMismatch(FOwn), QString());
        QVERIFY(DM->G_LinkGeoJson.contains("\"F_NODE\":\"1111111111\""));
        Reloaded(b);

        // A (loaded after its save, before B's) renames node 15; B then moves it.
        FBoxes->clear();
        a->EditCell(OvikLayer::Node, Row(a, OvikLayer::Node, "15"), TOvikCol::Name, "Plaza");
        a->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(LayerMismatch(FOwn), QString());
        Reloaded(a);

        // B loaded node 15 before A renamed it: its save asks, No writes nothing.
        FBoxes->clear();
        b->EditCell(OvikLayer::Node, Row(b, OvikLayer::Node, "15"), TOvikCol::Lat, "37.55");
        FBoxes->enqueue(mrNo);
        b->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QCOMPARE(FBoxes->last().text, QStringLiteral("이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n노드: 15\n"
                                                     "이 창의 내용으로 덮어쓰시겠습니까?"));
        QCOMPARE(Rows("SELECT NODE_NAME, NODE_LAT FROM SCS_M_NODE WHERE NODE_ID = '15'"), QStringList{"Plaza|37.5"});
        QCOMPARE(b->Model().Rows(OvikLayer::Node).at(Row(b, OvikLayer::Node, "15")).State, QStringLiteral("M"));
        QCOMPARE(LayerMismatch(FOwn), QString());
        // Yes: B's row as it stands in B's grid is stored.
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        b->Save();
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT NODE_NAME, NODE_LAT FROM SCS_M_NODE WHERE NODE_ID = '15'"), QStringList{"City Hall|37.55"});
        QCOMPARE(LayerMismatch(FOwn), QString());
        Reloaded(b);

        // B drags link 10's middle vertex; A, loaded before, changes only its
        // to-node: the geometry changed elsewhere makes A ask; Yes keeps B's vertices.
        FBoxes->clear();
        b->PageMessage("controller", {2, 3, "10", "1111111111", "16", "15000", "LINESTRING(127.1 37.5,127.16 37.58,127.2 37.6)", "10"});
        b->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(LayerMismatch(FOwn), QString());
        Reloaded(b);
        FBoxes->clear();
        a->EditCell(OvikLayer::Link, Row(a, OvikLayer::Link, "10"), TOvikCol::TNode, "17");
        FBoxes->enqueue(mrYes);
        a->Save();
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->requests().at(0).text, QStringLiteral("이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n링크: 10\n"
                                                               "이 창의 내용으로 덮어쓰시겠습니까?"));
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT NODE_TID FROM SCS_M_LINK WHERE LINK_ID = '10'"), QStringList{"17"});
        QCOMPARE(Rows("SELECT CONCAT(POINT_LAT, ' ', POINT_LNG) FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10' ORDER BY NUM"),
                 (QStringList{"37.5 127.1", "37.58 127.16", "37.6 127.2"}));
        QCOMPARE(LayerMismatch(FOwn), QString());
        Reloaded(a);

        // Saves of rows nobody else changed ask nothing.
        FBoxes->clear();
        a->EditCell(OvikLayer::Node, Row(a, OvikLayer::Node, "17"), TOvikCol::Name, "Hill");
        a->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(LayerMismatch(FOwn), QString());
        Reloaded(a);
        for (TFormOvikEditor *w : {a, b}) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(w->close());
            delete w;
        }
    }

    // Consoles loaded at once each draw a new object under the same number (the
    // page's highest stored number + 1) and save in turn: a later console's save
    // names the number another console stored meanwhile and writes nothing; Yes
    // stores its object under the next free number (named with the success), No
    // keeps it in the grid. No stored object is replaced and the stored layers
    // hold one feature per row.
    void newObjectsClash_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("consoles");
        QTest::addColumn<int>("answer"); // of the later consoles
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("asked"); // the last console's question
        QTest::addColumn<QString>("named"); // in the last console's success box
        const QString asked = "이 창이 불러온 뒤 다른 콘솔에서 같은 번호로 새 항목을 저장했습니다.\n%1\n"
                              "이 창의 새 항목을 다음 빈 번호로 저장하시겠습니까?";
        QTest::newRow("links, three consoles")
            << int(OvikLayer::Link) << 3 << int(mrYes)
            << "SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK ORDER BY LINK_ID"
            << QStringList{"10|15|16", "11|16|17", "12|15|16", "13|16|17", "14|17|15"} << asked.arg("링크: 12")
            << "링크: 12 -> 14";
        QTest::newRow("links, the second answers No")
            << int(OvikLayer::Link) << 2 << int(mrNo)
            << "SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK ORDER BY LINK_ID"
            << QStringList{"10|15|16", "11|16|17", "12|15|16"} << asked.arg("링크: 12") << QString();
        QTest::newRow("nodes, the second with a link from its node")
            << int(OvikLayer::Node) << 2 << int(mrYes)
            << "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE WHERE NODE_ID >= '18' UNION ALL "
               "SELECT LINK_ID, NODE_FID FROM SCS_M_LINK WHERE LINK_ID = '12'"
            << QStringList{"18|by A", "19|by B", "12|19"} << asked.arg("노드: 18") << "노드: 18 -> 19";
        QTest::newRow("detectors, three consoles")
            << int(OvikLayer::Tfdt) << 3 << int(mrYes)
            << "SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT ORDER BY CAST(TFDT_ID AS INT)"
            << QStringList{"4|D4", "7|D7", "8|by A", "9|by B", "10|by C"} << asked.arg("검지기: 8")
            << "검지기: 8 -> 10";
    }
    void newObjectsClash()
    {
        QFETCH(int, layer);
        QFETCH(int, consoles);
        QFETCH(int, answer);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(QString, asked);
        QFETCH(QString, named);
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        QList<TFormOvikEditor *> w;
        for (int i = 0; i < consoles; ++i)
            w << OpenEditor();
        const QStringList by{"by A", "by B", "by C"};
        const QStringList from{"15", "16", "17"}, to{"16", "17", "15"};
        const QStringList line{"LINESTRING(127.1 37.5,127.2 37.6)", "LINESTRING(127.2 37.6,127.3 37.7)",
                               "LINESTRING(127.3 37.7,127.1 37.5)"};
        for (int i = 0; i < consoles; ++i) {
            if (layer == OvikLayer::Link)
                w[i]->PageMessage("controller", {2, 2, "12", from[i], to[i], "5", line[i], "12"});
            else if (layer == OvikLayer::Node)
                w[i]->PageMessage("controller", {1, 2, "18", by[i], QString("37.8%1").arg(i), "127.4", "", "18"});
            else
                w[i]->PageMessage("controller", {3, 2, "8", by[i], QString("37.5%1").arg(i + 4), "127.14", "", "8"});
        }
        // the second console also draws a link from its new node
        if (layer == OvikLayer::Node)
            w[1]->PageMessage("controller", {2, 2, "12", "18", "15", "5", "LINESTRING(127.4 37.81,127.1 37.5)", "12"});
        for (int i = 0; i < consoles; ++i) {
            FBoxes->clear();
            if (i > 0)
                FBoxes->enqueue(answer);
            w[i]->Save();
            QCOMPARE(FBoxes->count(), i > 0 && answer == mrYes ? 2 : 1);
            if (i > 0) {
                QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
                QCOMPARE(FBoxes->requests().at(0).text, asked);
            }
            if (i == 0 || answer == mrYes) {
                const QString text = FBoxes->last().text;
                QVERIFY2(text.startsWith(KIT_T(T_SaveSuccessMsg)), qPrintable(text));
                QCOMPARE(text == KIT_T(T_SaveSuccessMsg), i == 0);
            } else {
                // nothing written; the new link stays in the grid to be saved
                QCOMPARE(w[i]->Model().Rows(OvikLayer::Link).at(Row(w[i], OvikLayer::Link, "12")).State,
                         QStringLiteral("I"));
            }
            QCOMPARE(LayerMismatch(FOwn), QString());
        }
        const QString last = FBoxes->last().text;
        if (!named.isEmpty())
            QVERIFY2(last.contains(named), qPrintable(last));
        QCOMPARE(Rows(query), rows);
        for (TFormOvikEditor *e : w)
            e->setAttribute(Qt::WA_DeleteOnClose, false);
        qDeleteAll(w);
    }

    // A console saves over a row another console stored since it was loaded: the
    // save asks, naming the row; No leaves the row as the other console stored it
    // and still saves this console's other edits; Yes overwrites it. The network
    // editor's detectors and the node and detector editors' points alike.
    void otherConsolesRowAsked_data()
    {
        QTest::addColumn<QString>("editor"); // "network", "node" or "detector"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("rows");
        const QString no = "\n아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 변경 내용만 저장합니다.";
        const QString asked
            = "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n%1\n이 창의 내용으로 덮어쓰시겠습니까?" + no;
        QTest::newRow("network editor, detector, No") << "network" << int(mrNo) << asked.arg("검지기: 4")
                                                      << QStringList{"4|D4|37.4444444", "7|renamed by B|37.52"};
        QTest::newRow("network editor, detector, Yes") << "network" << int(mrYes) << asked.arg("검지기: 4")
                                                       << QStringList{"4|renamed by B|37.51", "7|renamed by B|37.52"};
        QTest::newRow("node editors, No") << "node" << int(mrNo) << asked.arg("노드: 15")
                                          << QStringList{"15|City Hall|37.4444444", "16|renamed by B|37.6"};
        QTest::newRow("node editors, Yes") << "node" << int(mrYes) << asked.arg("노드: 15")
                                           << QStringList{"15|renamed by B|37.5", "16|renamed by B|37.6"};
        QTest::newRow("detector editors, No") << "detector" << int(mrNo) << asked.arg("검지기: 4")
                                              << QStringList{"4|D4|37.4444444", "7|renamed by B|37.52"};
    }
    void otherConsolesRowAsked()
    {
        QFETCH(QString, editor);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, rows);
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        const bool nodes = editor == "node";
        const QString check = nodes
            ? "SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE WHERE NODE_ID IN ('15', '16') ORDER BY NODE_ID"
            : "SELECT TFDT_ID, TFDT_NAME, TFDT_LAT FROM SCS_M_TFDT ORDER BY TFDT_ID";
        if (editor == "network") {
            TFormOvikEditor *a = OpenEditor();
            TFormOvikEditor *b = OpenEditor();
            PageDetectors(a);
            PageDetectors(b);
            // A moves detector 4 and saves; B, loaded before, renames it and detector 7.
            a->PageMessage("controller", {3, 3, "4", "D4", "37.4444444", "127.11", "", "4"});
            a->Save();
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            FBoxes->clear();
            b->EditCell(OvikLayer::Tfdt, Row(b, OvikLayer::Tfdt, "4"), TOvikCol::Name, "renamed by B");
            b->EditCell(OvikLayer::Tfdt, Row(b, OvikLayer::Tfdt, "7"), TOvikCol::Name, "renamed by B");
            FBoxes->enqueue(answer);
            b->Save();
            Close({a, b});
        } else {
            auto [a, b] = TwoPointEditors(nodes);
            const QString collection = NetworkData::EmptyCollection();
            // A moves the first point (stamp 101) and saves; B renames it and the second.
            a->PageMessage("updateNode", {"37.4444444", nodes ? "127.1" : "127.11", 101});
            a->PageMessage("saveToFile", {collection});
            FBoxes->clear();
            QVERIFY(b->EditCell(0, 1, "renamed by B"));
            QVERIFY(b->EditCell(1, 1, "renamed by B"));
            FBoxes->enqueue(answer);
            b->PageMessage("saveToFile", {collection});
        }
        QVERIFY(FBoxes->count() >= 1);
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        QCOMPARE(FBoxes->requests().at(0).text, question);
        QCOMPARE(Rows(check), rows);
        // (the node and detector editors leave the stored layers to the network editor)
        if (editor == "network")
            QCOMPARE(LayerMismatch(FOwn), QString());
        if (nodes && answer == mrNo) {
            // the node layer file holds node 15 as the other console stored it, not as
            // this console's page showed it
            QFile file(QDir(DM->G_APP_PATH).filePath(QStringLiteral("layers/nodeGeoJson.js")));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(text.contains(QStringLiteral("\"City Hall\"")) && text.contains(QStringLiteral("37.4444444")),
                     qPrintable(text.left(400)));
        }
    }

    // Two node (or detector) editors each add a point and type the same new number:
    // the later save names the number the other console stored, writes nothing
    // and keeps its point to be numbered again.
    void pointEditorsNumberTaken_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("detail");
        const QString detail = "이 창이 불러온 뒤 다른 콘솔에서 같은 번호로 새 항목을 저장했습니다.\n%1\n"
                               "다른 번호를 입력한 뒤 다시 저장하세요. 아무것도 저장하지 않았습니다.";
        QTest::newRow("node editors") << true << "18"
                                      << "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE WHERE NODE_ID = '18'"
                                      << detail.arg("노드: 18");
        QTest::newRow("detector editors")
            << false << "8"
            << "SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT WHERE TFDT_ID = '8'" << detail.arg("검지기: 8");
    }
    void pointEditorsNumberTaken()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, id);
        QFETCH(QString, check);
        QFETCH(QString, detail);
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        auto [a, b] = TwoPointEditors(nodes);
        const QString collection = NetworkData::EmptyCollection();
        for (auto *w : {a.get(), b.get()}) {
            w->PageMessage("insertNode", {"37.45", "127.05", 900});
            QVERIFY(w->EditCell(0, 0, id));
            QVERIFY(w->EditCell(0, 1, w == a.get() ? "by A" : "by B"));
        }
        a->PageMessage("saveToFile", {collection});
        FBoxes->clear();
        b->PageMessage("saveToFile", {collection});
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkError);
        QCOMPARE(FBoxes->last().detail, detail);
        QCOMPARE(Rows(check), QStringList{id + "|by A"});
        QCOMPARE(b->Model().Rows().at(0).State, QStringLiteral("I"));
        QCOMPARE(b->Model().Rows().at(0).Name, QStringLiteral("by B"));
        b->Model().Edited = false; // dropped unsaved
    }

    // The node editor beside the network editor, both storing node 18 as a new node
    // while the network editor also moves node 16: whichever saves while the other's
    // save runs waits for it (both take the network lock before their checks), so the
    // node editor never stores the number between the network editor's check and
    // its insert. The later save names the number (never the server's bare
    // duplicate key error); the network editor's move is stored all the same.
    void nodeEditorBesideNetworkEditor_data()
    {
        QTest::addColumn<bool>("networkFirst"); // the network editor's save takes the lock first
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("the node editor saves while the network editor's save runs")
            << true << QStringList{"16|East|37.66", "18|by network editor|37.8"};
        QTest::newRow("the network editor saves after the node editor")
            << false << QStringList{"16|East|37.66", "18|by node editor|37.45", "19|by network editor|37.8"};
    }
    void nodeEditorBesideNetworkEditor()
    {
        QFETCH(bool, networkFirst);
        QFETCH(QStringList, rows);
        TFormOvikEditor *a = OpenEditor();
        Steps(a, "ctl;1;2;18;by network editor;37.8;127.4;;18|ctl;1;3;16;East;37.66;127.2;;16");
        PointEditorSteps::InstallRecordingPages(&FPointPage);
        std::unique_ptr<TSimplePointEditor> ne = PointEditorSteps::Open(true);
        PointEditorSteps::AppendStored(ne.get());
        ne->PageMessage("insertNode", {"37.45", "127.05", 900});
        QVERIFY(ne->EditCell(0, 0, "18"));
        QVERIFY(ne->EditCell(0, 1, "by node editor"));
        const QString collection = NetworkData::EmptyCollection();
        FBoxes->clear();
        if (networkFirst) {
            // Another writer holds the network lock until both saves wait for it: the
            // network editor's first, then the node editor's.
            std::atomic<int> waiting{0};
            std::atomic<bool> held{false};
            std::thread writer([&] {
                {
                    QSqlDatabase own = TestDb::open(kDb, QStringLiteral("consoles_writer"));
                    QSqlDatabase admin = TestDb::openAdmin(kDb, QStringLiteral("consoles_writer_admin"));
                    QSqlQuery lock(own), look(admin);
                    lock.exec("START TRANSACTION");
                    lock.exec("SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') FOR UPDATE");
                    held = true;
                    QDeadlineTimer bound(60000);
                    for (int seen = 0; seen < 2 && !bound.hasExpired(); QThread::msleep(5)) {
                        // (a statement waiting for a row lock is listed as running)
                        look.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE COMMAND = "
                                                 "'Query' AND ID <> CONNECTION_ID() AND DB = '%1' AND INFO LIKE "
                                                 "'%FROM SCS_M_LAYER%FOR UPDATE%'")
                                      .arg(QLatin1String(kDb)));
                        seen = look.next() ? look.value(0).toInt() : 0;
                        waiting = seen;
                    }
                    lock.exec("COMMIT");
                }
                QSqlDatabase::removeDatabase(QStringLiteral("consoles_writer"));
                QSqlDatabase::removeDatabase(QStringLiteral("consoles_writer_admin"));
            });
            const auto joined = qScopeGuard([&] { writer.join(); }); // also when a check fails
            QTRY_VERIFY_WITH_TIMEOUT(held, 30000);
            // the node editor saves once the network editor's save waits
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (waiting < 1)
                    return;
                poll.stop();
                ne->PageMessage("saveToFile", {collection});
            });
            poll.start();
            a->Save();
            QCOMPARE(FBoxes->count(), 2);
            QCOMPARE(FBoxes->requests().at(0).kind, mkError); // the node editor's
            QCOMPARE(FBoxes->requests().at(0).detail,
                     "이 창이 불러온 뒤 다른 콘솔에서 같은 번호로 새 항목을 저장했습니다.\n노드: 18\n"
                     "다른 번호를 입력한 뒤 다시 저장하세요. 아무것도 저장하지 않았습니다.");
            QCOMPARE(ne->Model().Rows().at(0).State, QStringLiteral("I"));
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        } else {
            ne->PageMessage("saveToFile", {collection});
            QCOMPARE(FBoxes->count(), 0);
            FBoxes->enqueue(mrYes);
            a->Save();
            QCOMPARE(FBoxes->requests().at(0).text,
                     "이 창이 불러온 뒤 다른 콘솔에서 같은 번호로 새 항목을 저장했습니다.\n노드: 18\n"
                     "이 창의 새 항목을 다음 빈 번호로 저장하시겠습니까?");
            QVERIFY(FBoxes->last().text.startsWith(KIT_T(T_SaveSuccessMsg)));
        }
        QCOMPARE(Rows("SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE WHERE NODE_ID IN ('16', '18', '19') "
                      "ORDER BY NODE_ID"),
                 rows);
        QCOMPARE(LayerMismatch(FOwn), QString());
        ne->Model().Edited = false; // dropped unsaved
        Close({a});
    }

    // Steps of the operator in a network editor, "|" between steps, ";" between
    // fields: "ctl;<layer>;<operation>;<ID>;<2nd>;<3rd>;<4th>;<5th>;<key>" a page
    // message, "cell;<layer>;<ID>;<column>;<value>" a typed cell, "save" a save
    // (it succeeds) and the reload after it.
    void Steps(TFormOvikEditor *w, const QString &steps)
    {
        for (const QString &step : steps.split('|', Qt::SkipEmptyParts)) {
            const QStringList f = step.split(';');
            if (f.at(0) == "save") {
                FBoxes->clear();
                w->Save();
                QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
                QCOMPARE(LayerMismatch(FOwn), QString());
                const int links = Rows("SELECT COUNT(*) FROM SCS_M_LINK").value(0).toInt();
                const int nodes = Rows("SELECT COUNT(*) FROM SCS_M_NODE").value(0).toInt();
                QTRY_VERIFY_WITH_TIMEOUT(!w->Model().AnyEdited() && w->Model().Rows(OvikLayer::Link).size() == links
                                             && w->Model().Rows(OvikLayer::Node).size() == nodes,
                                         60000);
                for (const char *k : {"node", "link", "tfdt"})
                    w->PageMessage("loadEndEx", {k});
                PageDetectors(w);
                continue;
            }
            if (f.at(0) == "ctl") {
                w->PageMessage(
                    "controller",
                    {f.at(1).toInt(), f.at(2).toInt(), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7), f.at(8)});
                continue;
            }
            const int layer = f.at(1).toInt();
            const TOvikCol col = f.at(3) == "ID" ? TOvikCol::ID
                : f.at(3) == "Name"              ? TOvikCol::Name
                : f.at(3) == "TNode"             ? TOvikCol::TNode
                                                 : TOvikCol::Lat;
            const int row = Row(w, layer, qPrintable(f.at(2)));
            QVERIFY2(row >= 0, qPrintable(step));
            w->EditCell(layer, row, col, f.at(4));
        }
    }

    // Two network editors loaded on the stored network and its detectors, A's steps done.
    void TwoEditorsAfterA(const QString &stepsA, TFormOvikEditor **a, TFormOvikEditor **b)
    {
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        *a = OpenEditor();
        *b = OpenEditor();
        PageDetectors(*a);
        PageDetectors(*b);
        Steps(*a, stepsA);
    }

    // Rows another console deleted, a number one console gives up and takes again,
    // a row deleted in two consoles: each save acts on the row as its console read
    // it, names what another console did as what it is, asks only about that, and
    // leaves the stored layers equal to the tables. A console (A, when it has steps)
    // saves first; B, loaded before, saves then with the answer given.
    void rowsAsRead_data()
    {
        QTest::addColumn<QString>("stepsA");
        QTest::addColumn<QString>("stepsB");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question"); // B's; empty: none
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        const QString deleted
            = "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n%1\n이 창의 내용으로 덮어쓰시겠습니까?";
        const QString links
            = "SELECT L.LINK_ID, NODE_FID, NODE_TID, COALESCE(ROAD_NAME, '~'), "
              "(SELECT GROUP_CONCAT(CONCAT(POINT_LAT, ' ', POINT_LNG) ORDER BY NUM SEPARATOR ',') "
              "FROM SCS_M_LINK_DETAIL D WHERE D.LINK_ID = L.LINK_ID) FROM SCS_M_LINK L ORDER BY L.LINK_ID";
        const QString nodes = "SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID";
        const QString tfdts = "SELECT TFDT_ID, TFDT_NAME, TFDT_LAT FROM SCS_M_TFDT ORDER BY TFDT_ID";
        QTest::newRow("one console: a renumbered link and a drawn link that takes its old number")
            << QString() << "cell;2;10;ID;13|ctl;2;2;12;15;17;5;LINESTRING(127.1 37.5,127.3 37.7);12|cell;2;12;ID;10"
            << int(mrYes) << QString() << links
            << QStringList{"10|15|17|~|37.5 127.1,37.7 127.3", "11|16|17|~|37.6 127.2,37.7 127.3",
                           "13|15|16|Main|37.5 127.1,37.6 127.2"};
        QTest::newRow("Yes over a link another console deleted")
            << "ctl;2;4;10;;;;;10|save"
            << "ctl;2;3;10;15;16;15000;LINESTRING(127.1 37.5,127.15 37.55,127.2 37.6);10" << int(mrYes)
            << deleted.arg("링크: 10") << links
            << QStringList{"10|15|16|Main|37.5 127.1,37.55 127.15,37.6 127.2", "11|16|17|~|37.6 127.2,37.7 127.3"};
        QTest::newRow("No over a link another console deleted")
            << "ctl;2;4;10;;;;;10|save"
            << "ctl;2;3;10;15;16;15000;LINESTRING(127.1 37.5,127.15 37.55,127.2 37.6);10" << int(mrNo)
            << deleted.arg("링크: 10") << links << QStringList{"11|16|17|~|37.6 127.2,37.7 127.3"};
        QTest::newRow("a link deleted in both consoles")
            << "ctl;2;4;10;;;;;10|save"
            << "ctl;2;4;10;;;;;10|cell;2;11;TNode;15" << int(mrYes) << QString() << links
            << QStringList{"11|16|15|~|37.6 127.2,37.7 127.3"};
        QTest::newRow("Yes over a node another console deleted")
            << "ctl;1;4;17;;;;;17|save"
            << "ctl;1;3;17;North;37.77;127.3;;17" << int(mrYes) << deleted.arg("노드: 17") << nodes
            << QStringList{"15|City Hall|37.5|127.1", "16|East|37.6|127.2", "17|North|37.77|127.3"};
        QTest::newRow("a node deleted in both consoles")
            << "ctl;1;4;17;;;;;17|save"
            << "ctl;1;4;17;;;;;17|ctl;1;3;16;East;37.66;127.2;;16" << int(mrYes) << QString() << nodes
            << QStringList{"15|City Hall|37.5|127.1", "16|East|37.66|127.2"};
        QTest::newRow("Yes over a detector another console deleted")
            << "ctl;3;4;4;;;;;4|save"
            << "cell;3;4;Name;renamed by B" << int(mrYes) << deleted.arg("검지기: 4") << tfdts
            << QStringList{"4|renamed by B|37.51", "7|D7|37.52"};
        QTest::newRow("a changed and a deleted row named each as what it is")
            << "ctl;2;4;10;;;;;10|cell;2;11;TNode;15|save"
            << "ctl;2;3;10;15;16;15000;LINESTRING(127.1 37.5,127.15 37.55,127.2 37.6);10|cell;2;11;TNode;16"
            << int(mrYes)
            << "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n링크: 11\n"
               "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n링크: 10\n이 창의 내용으로 덮어쓰시겠습니까?"
            << links
            << QStringList{"10|15|16|Main|37.5 127.1,37.55 127.15,37.6 127.2", "11|16|16|~|37.6 127.2,37.7 127.3"};
        // A deletes link 11, then draws a new link that takes the number 11 (as a
        // console opened after the delete would); B had read the old link 11.
        const QString reused = "ctl;2;4;11;;;;;11|save|ctl;2;2;11;17;15;5;LINESTRING(127.3 37.7,127.1 37.5);11|save";
        const QString taken = "이 창이 불러온 뒤 다른 콘솔에서 삭제하고 그 번호로 새 항목을 저장했습니다.\n링크: 11\n"
                              "이 창의 내용으로 덮어쓰시겠습니까?";
        QTest::newRow("a number used again after a delete, B reshapes its old row: named number taken, No")
            << reused << "ctl;2;3;11;16;17;15000;LINESTRING(127.2 37.6,127.25 37.65,127.3 37.7);11" << int(mrNo)
            << taken << links << QStringList{"10|15|16|Main|37.5 127.1,37.6 127.2", "11|17|15|~|37.7 127.3,37.5 127.1"};
        QTest::newRow("a number used again after a delete, B reshapes its old row: Yes stores it whole, road name too")
            << "ctl;2;4;10;;;;;10|save|ctl;2;2;10;17;15;5;LINESTRING(127.3 37.7,127.1 37.5);10|save"
            << "ctl;2;3;10;15;16;15000;LINESTRING(127.1 37.5,127.15 37.55,127.2 37.6);10" << int(mrYes)
            << QString(taken).replace("링크: 11", "링크: 10") << links
            << QStringList{"10|15|16|Main|37.5 127.1,37.55 127.15,37.6 127.2", "11|16|17|~|37.6 127.2,37.7 127.3"};
        QTest::newRow("a number used again after a delete, B changes its old row's node: Yes stores it whole")
            << "ctl;2;4;10;;;;;10|save|ctl;2;2;10;17;15;5;LINESTRING(127.3 37.7,127.1 37.5);10|save"
            << "cell;2;10;TNode;17" << int(mrYes) << QString(taken).replace("링크: 11", "링크: 10") << links
            << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2", "11|16|17|~|37.6 127.2,37.7 127.3"};
        QTest::newRow("a number used again after a delete, B deletes its old row: nothing asked, the new row stays")
            << reused << "ctl;2;4;11;;;;;11|cell;2;10;TNode;17" << int(mrYes) << QString() << links
            << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2", "11|17|15|~|37.7 127.3,37.5 127.1"};
        // The new link 11 has the old one's end nodes and length: only its vertices
        // tell it from the link B read.
        const QString reusedAlike
            = "ctl;2;4;11;;;;;11|save|ctl;2;2;11;16;17;14000;LINESTRING(127.25 37.65,127.35 37.75);11|save";
        QTest::newRow("a number used again by a link with the same nodes and length, B deletes its old row: "
                      "nothing asked, the new row stays")
            << reusedAlike << "ctl;2;4;11;;;;;11|cell;2;10;TNode;17" << int(mrYes) << QString() << links
            << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2", "11|16|17|~|37.65 127.25,37.75 127.35"};
        QTest::newRow("a number used again by a link with the same nodes and length, B reshapes its old row: "
                      "named number taken, No")
            << reusedAlike << "ctl;2;3;11;16;17;15000;LINESTRING(127.2 37.6,127.25 37.65,127.3 37.7);11" << int(mrNo)
            << taken << links
            << QStringList{"10|15|16|Main|37.5 127.1,37.6 127.2", "11|16|17|~|37.65 127.25,37.75 127.35"};
        QTest::newRow("a node number used again after a delete, B moves its old node: named number taken")
            << "ctl;1;4;17;;;;;17|save|ctl;1;2;17;New North;37.71;127.31;;17|save"
            << "ctl;1;3;17;North;37.77;127.3;;17" << int(mrNo)
            << "이 창이 불러온 뒤 다른 콘솔에서 삭제하고 그 번호로 새 항목을 저장했습니다.\n노드: 17\n"
               "이 창의 내용으로 덮어쓰시겠습니까?"
            << nodes << QStringList{"15|City Hall|37.5|127.1", "16|East|37.6|127.2", "17|New North|37.71|127.31"};
        // A renumbers link 10 to 13 and then 13 to 14 (and draws a new link 13, that
        // number left again); B, which read link 10, deletes it: the question names
        // it with the number it stands at, and Yes deletes it there, never the new
        // link under a number its row went through.
        const QString twice = "cell;2;10;ID;13|save|cell;2;13;ID;14|save";
        const QString renumbered = "이 창이 불러온 뒤 다른 콘솔에서 번호를 바꾼 항목이 있습니다 (불러온 번호 → 지금 "
                                   "번호).\n링크: 10 → 14\n이 창의 내용으로 덮어쓰시겠습니까?";
        QTest::newRow("a link renumbered twice, B deletes it: named where it stands, Yes deletes it there")
            << twice << "ctl;2;4;10;;;;;10" << int(mrYes) << renumbered << links
            << QStringList{"11|16|17|~|37.6 127.2,37.7 127.3"};
        QTest::newRow("a link renumbered twice and a new link under the number between, B deletes it: Yes deletes "
                      "it where it stands, the new link stays")
            << twice + "|ctl;2;2;13;17;15;5;LINESTRING(127.3 37.7,127.1 37.5);13|save"
            << "ctl;2;4;10;;;;;10" << int(mrYes) << renumbered << links
            << QStringList{"11|16|17|~|37.6 127.2,37.7 127.3", "13|17|15|~|37.7 127.3,37.5 127.1"};
        QTest::newRow("a link renumbered twice and a new link under the number between, B deletes it: No writes "
                      "nothing")
            << twice + "|ctl;2;2;13;17;15;5;LINESTRING(127.3 37.7,127.1 37.5);13|save"
            << "ctl;2;4;10;;;;;10" << int(mrNo) << renumbered << links
            << QStringList{"11|16|17|~|37.6 127.2,37.7 127.3", "13|17|15|~|37.7 127.3,37.5 127.1",
                           "14|15|16|Main|37.5 127.1,37.6 127.2"};
        // (the row renumbered and then deleted: a new link under its last number is
        // not the row B read either)
        QTest::newRow("a link renumbered and then deleted, a new link under its number, B deletes it: nothing "
                      "asked, the new link stays")
            << "cell;2;10;ID;13|save|ctl;2;4;13;;;;;13|save|ctl;2;2;13;17;15;5;LINESTRING(127.3 37.7,127.1 "
               "37.5);13|save"
            << "ctl;2;4;10;;;;;10" << int(mrYes) << QString() << links
            << QStringList{"11|16|17|~|37.6 127.2,37.7 127.3", "13|17|15|~|37.7 127.3,37.5 127.1"};
        // A deletes link 11, then renumbers link 10 to 11; B changed both as it read
        // them: 10 is named renumbered and 11 deleted, and Yes stores each once, as
        // B shows it (10 with the vertices and road name it had).
        const QString ontoDeleted = "ctl;2;4;11;;;;;11|save|cell;2;10;ID;11|save";
        const QString renumberedOnto = "이 창이 불러온 뒤 다른 콘솔에서 번호를 바꾼 항목이 있습니다 (불러온 번호 → 지금 "
                                       "번호).\n링크: 10 → 11\n";
        QTest::newRow(
            "a link renumbered to a number deleted there, B reshaped that one: named renumbered and deleted, Yes")
            << ontoDeleted
            << "ctl;2;3;11;16;17;15000;LINESTRING(127.2 37.6,127.25 37.65,127.3 37.7);11|cell;2;10;TNode;17"
            << int(mrYes)
            << renumberedOnto + "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n링크: 11\n이 창의 내용으로 "
                                "덮어쓰시겠습니까?"
            << links
            << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2", "11|16|17|~|37.6 127.2,37.65 127.25,37.7 127.3"};
        QTest::newRow("a link renumbered to a number deleted there, B deleted that one: named renumbered, Yes")
            << ontoDeleted << "ctl;2;4;11;;;;;11|cell;2;10;TNode;17" << int(mrYes)
            << renumberedOnto
                   + "이 창의 내용으로 덮어쓰시겠습니까?\n아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 "
                     "변경 내용만 저장합니다."
            << links
            << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2"};
        // B renumbers its node 16 to 18, which A stored as a new node meanwhile:
        // named, nothing written (no bare key error).
        QTest::newRow("a node renumbered onto a number another console stored: named, nothing written")
            << "ctl;1;2;18;by A;37.8;127.4;;18|save"
            << "cell;1;16;ID;18" << int(mrYes) << QString() << nodes
            << QStringList{"15|City Hall|37.5|127.1", "16|East|37.6|127.2", "17|North|37.7|127.3",
                           "18|by A|37.8|127.4"};
    }
    void rowsAsRead()
    {
        QFETCH(QString, stepsA);
        QFETCH(QString, stepsB);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        TFormOvikEditor *a = nullptr, *b = nullptr;
        TwoEditorsAfterA(stepsA, &a, &b);
        if (QTest::currentTestFailed())
            return;
        FBoxes->clear();
        Steps(b, stepsB);
        FBoxes->enqueue(answer);
        b->Save();
        if (QString(QTest::currentDataTag()).contains("renumbered onto")) {
            // the failure box names the number
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(FBoxes->last().kind, mkError);
            QCOMPARE(FBoxes->last().detail,
                     "이 창이 불러온 뒤 다른 콘솔에서 같은 번호로 새 항목을 저장했습니다.\n노드: 18\n"
                     "다른 번호를 입력한 뒤 다시 저장하세요. 아무것도 저장하지 않았습니다.");
        } else if (question.isEmpty()) {
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        } else {
            QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
            QCOMPARE(FBoxes->requests().at(0).text, question);
            QCOMPARE(FBoxes->last().text, answer == mrYes ? KIT_T(T_SaveSuccessMsg) : question);
        }
        QCOMPARE(Rows(query), rows);
        QCOMPARE(LayerMismatch(FOwn), QString());
        if (answer == mrNo || FBoxes->last().kind == mkError) {
            // nothing written: B's edit stays in its grid
            QVERIFY(b->Model().AnyEdited());
            b->setAttribute(Qt::WA_DeleteOnClose, false);
            delete b; // dropped unsaved
            Close({a});
            return;
        }
        Close({a, b});
    }

    // No to the question naming rows another console changed or deleted saves this
    // console's other edits; the rows named stay as this console edited them in its
    // grid, unsaved, after the reload that follows, and a second save asks again.
    void leftOutEditsStay_data()
    {
        QTest::addColumn<QString>("stepsA");
        QTest::addColumn<QString>("stepsB");
        QTest::addColumn<QString>("question"); // the first; the second has no "No saves the others" line
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("layer"); // of the row left out
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kept"); // in B's grid: its TNode (links), Lat (nodes), Name (detectors)
        // what B's page is told after the reload: the row drawn as B's grid holds it
        QTest::addColumn<QString>("drawn");
        const QString links
            = "SELECT L.LINK_ID, NODE_FID, NODE_TID, COALESCE(ROAD_NAME, '~'), "
              "(SELECT GROUP_CONCAT(CONCAT(POINT_LAT, ' ', POINT_LNG) ORDER BY NUM SEPARATOR ',') "
              "FROM SCS_M_LINK_DETAIL D WHERE D.LINK_ID = L.LINK_ID) FROM SCS_M_LINK L ORDER BY L.LINK_ID";
        QTest::newRow("network editor: a link A changed, B's other link saved")
            << "cell;2;11;TNode;15|save"
            << "ctl;2;3;11;16;17;15000;LINESTRING(127.2 37.6,127.25 37.65,127.3 37.7);11|cell;2;10;TNode;17"
            << "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n링크: 11\n이 창의 내용으로 덮어쓰시겠습니까?"
            << links << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2", "11|16|15|~|37.6 127.2,37.7 127.3"}
            << int(OvikLayer::Link) << "11"
            << "17"
            << R"( ovikKept(2, 11, "11", "16", "17", [[37.6,127.2],[37.65,127.25],[37.7,127.3]]); )";
        QTest::newRow("network editor: a node A deleted, B's other node saved")
            << "ctl;1;4;17;;;;;17|save"
            << "ctl;1;3;17;North;37.77;127.3;;17|ctl;1;3;16;East;37.66;127.2;;16"
            << "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n노드: 17\n이 창의 내용으로 덮어쓰시겠습니까?"
            << "SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID"
            << QStringList{"15|City Hall|37.5|127.1", "16|East|37.66|127.2"} << int(OvikLayer::Node) << "17"
            << "37.77"
            << R"( ovikKept(1, 17, "17", "North", "", [[37.77,127.3]]); )";
        QTest::newRow("network editor: a detector A renamed, B's other detector saved")
            << "cell;3;4;Name;by A|save"
            << "cell;3;4;Name;by B|cell;3;7;Name;D7 by B"
            << "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n검지기: 4\n이 창의 내용으로 덮어쓰시겠습니까?"
            << "SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT ORDER BY TFDT_ID" << QStringList{"4|by A", "7|D7 by B"}
            << int(OvikLayer::Tfdt) << "4"
            << "by B"
            << R"( ovikKept(3, 4, "4", "by B", "", [[37.51,127.11]]); )";
        QTest::newRow("network editor: a detector A renamed and B moved, B's other detector saved")
            << "cell;3;4;Name;by A|save"
            << "ctl;3;3;4;;37.55;127.15;;4|cell;3;7;Name;D7 by B"
            << "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n검지기: 4\n이 창의 내용으로 덮어쓰시겠습니까?"
            << "SELECT TFDT_ID, TFDT_NAME, TFDT_LAT FROM SCS_M_TFDT ORDER BY TFDT_ID"
            << QStringList{"4|by A|37.51", "7|D7 by B|37.52"} << int(OvikLayer::Tfdt) << "4"
            << "D4"
            << R"( ovikKept(3, 4, "4", "D4", "", [[37.55,127.15]]); )";
        QTest::newRow("network editor: a link A changed, B deleted it and saved its other link")
            << "cell;2;11;TNode;15|save"
            << "ctl;2;4;11;;;;;11|cell;2;10;TNode;17"
            << "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n링크: 11\n이 창의 내용으로 덮어쓰시겠습니까?"
            << links << QStringList{"10|15|17|Main|37.5 127.1,37.6 127.2", "11|16|15|~|37.6 127.2,37.7 127.3"}
            << int(OvikLayer::Link) << "11"
            << "17"
            << " ovikKept(2, 11, null); ";
        // B renumbers link 11, which A deleted, to 13 and gives its link 10 the number
        // 11: link 10 keeps its number while 11 is left out, and both stay edited
        QTest::newRow("network editor: a link A deleted, B renumbered it and gave its number to another link")
            << "ctl;2;4;11;;;;;11|save"
            << "cell;2;11;ID;13|cell;2;10;ID;11|cell;3;7;Name;D7 by B"
            << "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n링크: 11\n이 창의 내용으로 덮어쓰시겠습니까?"
               "%1\n그 번호를 쓰는 이 창의 다음 변경 내용도 저장하지 않고 남겨 둡니다.\n링크: 10 \u2192 11"
            << links << QStringList{"10|15|16|Main|37.5 127.1,37.6 127.2"} << int(OvikLayer::Link) << "13"
            << "17"
            << R"( ovikKept(2, 11, "13", "16", "17", [[37.6,127.2],[37.7,127.3]]); )";
    }
    void leftOutEditsStay()
    {
        QFETCH(QString, stepsA);
        QFETCH(QString, stepsB);
        QFETCH(QString, question);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(int, layer);
        QFETCH(QString, id);
        QFETCH(QString, kept);
        QFETCH(QString, drawn);
        TFormOvikEditor *a = nullptr, *b = nullptr;
        TwoEditorsAfterA(stepsA, &a, &b);
        if (QTest::currentTestFailed())
            return;
        const std::shared_ptr<TPage> pageB = FPage;
        Steps(b, stepsB);
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        const qsizetype handovers = pageB->All().count("ovikBeginLayers(");
        b->Save();
        const QString no = "\n아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 변경 내용만 저장합니다.";
        // (the rows No leaves unsaved with those named are listed after the No line)
        QCOMPARE(FBoxes->requests().at(0).text, question.contains("%1") ? question.arg(no) : question + no);
        // (the other edits were saved, the rows left out stay edited: said so, not "saved")
        QCOMPARE(FBoxes->last().text, kLeftOutSaved);
        QCOMPARE(Rows(query), rows);
        QCOMPARE(LayerMismatch(FOwn), QString());
        // after the reload B's grid holds its edit of the row left out, unsaved
        const int links = Rows("SELECT COUNT(*) FROM SCS_M_LINK").value(0).toInt();
        const int nodes = Rows("SELECT COUNT(*) FROM SCS_M_NODE").value(0).toInt();
        // (the page is given the stored layers, then the loaders' scripts: it draws them)
        QTRY_VERIFY_WITH_TIMEOUT(b->Model().Rows(OvikLayer::Link).size() >= links
                                     && b->Model().Rows(OvikLayer::Node).size() >= nodes
                                     && pageB->All().count("ovikBeginLayers(") > handovers
                                     && pageB->LastLayers().contains("window.loadEndEx(\"node\")")
                                     && pageB->LastLayers().contains("window.loadEndEx(\"link\")")
                                     && pageB->LastLayers().contains("window.loadEndEx(\"tfdt\")"),
                                 60000);
        PageDetectors(b);
        for (const char *k : {"node", "link", "tfdt"})
            b->PageMessage("loadEndEx", {k});
        const int row = Row(b, layer, qPrintable(id));
        QVERIFY(row >= 0);
        const TNetRow &r = b->Model().Rows(layer).at(row);
        QCOMPARE(r.State, drawn.contains(", null)") ? "D" : "M"); // a row B deleted: taken off its page
        QCOMPARE(layer == OvikLayer::Link ? r.TNode : layer == OvikLayer::Node ? r.Lat : r.Name, kept);
        QVERIFY(b->Model().AnyEdited());
        // and its page, given the stored layers again, draws the row as the grid holds it
        QVERIFY2(pageB->LastLayers().contains(drawn),
                 qPrintable(pageB->LastLayers().split("ovikKept").mid(1).join("|")));
        // a second save asks again; No writes nothing
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        b->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->requests().at(0).text, question.section("%1", 0, 0));
        QCOMPARE(Rows(query), rows);
        QVERIFY(b->Model().AnyEdited());
        b->setAttribute(Qt::WA_DeleteOnClose, false);
        delete b; // dropped unsaved
        Close({a});
    }

    // The node and detector editors alike: No saves the other edits; the point named
    // stays in the grid as this editor edited it, unsaved, after the reload that
    // follows, its marker drawn so (one no stored point stands for - deleted by the
    // other console, or new here - gets a marker of its own under a key the grid
    // holds), the marker moves its row, and a second save asks again.
    void pointEditorsLeftOutEditsStay_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<bool>("deleteInA"); // A deletes the first point, else moves it
        // what B does to the first point: "move" (and rename), "delete", or "new": deletes
        // it and puts a new point of its number at 37.58, 127.18 named "new by B"
        QTest::addColumn<QString>("inB");
        QTest::addColumn<QString>("question"); // the second; the first adds the "No saves the others" line
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("state"); // of the point in B's grid after the reload
        QTest::addColumn<QString>("drawn"); // what B's page is told after the reload ("%1" the point's key)
        const QString asked
            = "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n%1\n이 창의 내용으로 덮어쓰시겠습니까?";
        const QString gone
            = "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n%1\n이 창의 내용으로 덮어쓰시겠습니까?";
        QTest::newRow("node editors: a node A moved, B moved and renamed it")
            << true << false << "move" << asked.arg("노드: 15")
            << QStringList{"15|City Hall|37.4444444", "16|other by B|37.6", "17|North|37.7"} << "M"
            << R"(l.feature.properties.NODE_NAME = "kept by B"; if (typeof l.feature.properties.NODE_ID == "undefined" || l.feature.properties.NODE_ID.length == 0) { l.bindTooltip(ovikText(l.feature.properties.NODE_NAME)); } else { l.bindTooltip(ovikNameTip(l.feature.properties.NODE_NAME, l.feature.properties.NODE_ID)); }  map._layers[101].setLatLng(new L.LatLng(37.59,127.19)); map._layers[101].feature.geometry = {type: "Point", coordinates: [127.19, 37.59]};)";
        QTest::newRow("detector editors: a detector A moved, B moved and renamed it")
            << false << false << "move" << asked.arg("검지기: 4")
            << QStringList{"4|D4|37.4444444", "7|other by B|37.52"} << "M"
            << R"(l.feature.properties.TFDT_NAME = "kept by B"; if (typeof l.feature.properties.TFDT_ID == "undefined" || l.feature.properties.TFDT_ID.length == 0) { l.bindTooltip(ovikText(l.feature.properties.TFDT_NAME)); } else { l.bindTooltip(ovikNameTip(l.feature.properties.TFDT_NAME, l.feature.properties.TFDT_ID)); }  map._layers[101].setLatLng(new L.LatLng(37.59,127.19)); map._layers[101].feature.geometry = {type: "Point", coordinates: [127.19, 37.59]};)";
        QTest::newRow("node editors: a node A moved, B deleted it")
            << true << false << "delete" << asked.arg("노드: 15")
            << QStringList{"15|City Hall|37.4444444", "16|other by B|37.6", "17|North|37.7"} << "D"
            << " map.removeLayer(map._layers[101]); ";
        QTest::newRow("node editors: a node A deleted, B moved and renamed it")
            << true << true << "move" << gone.arg("노드: 15") << QStringList{"16|other by B|37.6", "17|North|37.7"}
            << "M" << R"( pointKept(%1, "15", "kept by B", 37.59, 127.19); )";
        QTest::newRow("detector editors: a detector A deleted, B moved and renamed it")
            << false << true << "move" << gone.arg("검지기: 4") << QStringList{"7|other by B|37.52"} << "M"
            << R"( pointKept(%1, "4", "kept by B", 37.59, 127.19); )";
        QTest::newRow("node editors: a node A moved, B put a new node in its place")
            << true << false << "new" << asked.arg("노드: 15")
            << QStringList{"15|City Hall|37.4444444", "16|other by B|37.6", "17|North|37.7"} << "I"
            << R"( pointKept(%1, "15", "new by B", 37.58, 127.18); )";
        QTest::newRow("detector editors: a detector A moved, B put a new detector in its place")
            << false << false << "new" << asked.arg("검지기: 4")
            << QStringList{"4|D4|37.4444444", "7|other by B|37.52"} << "I"
            << R"( pointKept(%1, "4", "new by B", 37.58, 127.18); )";
    }
    void pointEditorsLeftOutEditsStay()
    {
        QFETCH(bool, nodes);
        QFETCH(bool, deleteInA);
        QFETCH(QString, inB);
        QFETCH(QString, question);
        QFETCH(QStringList, rows);
        QFETCH(QString, state);
        QFETCH(QString, drawn);
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        auto [a, b] = TwoPointEditors(nodes);
        const std::shared_ptr<TRecordingLoadPage> pageB = FPointPage;
        const QString collection = NetworkData::EmptyCollection();
        const QString first = nodes ? "15" : "4";
        // A moves or deletes the first point (stamp 101) and saves; B edits it and
        // renames the second
        if (deleteInA)
            a->PageMessage("deleteNode", {101});
        else
            a->PageMessage("updateNode", {"37.4444444", nodes ? "127.1" : "127.11", 101});
        a->PageMessage("saveToFile", {collection});
        if (inB == "move") {
            b->PageMessage("updateNode", {"37.59", "127.19", 101});
            QVERIFY(b->EditCell(0, 1, "kept by B"));
        } else {
            b->PageMessage("deleteNode", {101});
        }
        if (inB == "new") {
            b->PageMessage("insertNode", {"37.58", "127.18", 201});
            QCOMPARE(b->Model().Rows().at(0).KeyValue, 201);
            QVERIFY(b->EditCell(0, 0, first));
            QVERIFY(b->EditCell(0, 1, "new by B"));
        }
        QVERIFY(b->EditCell(b->Model().FindByKey(102), 1, "other by B"));
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        const qsizetype before = pageB->Scripts.size();
        b->PageMessage("saveToFile", {collection});
        const QString no = "\n아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 변경 내용만 저장합니다.";
        // a new point B put under the number is left unsaved with it, and named so
        const QString withIt = inB == "new"
            ? "\n그 번호를 쓰는 이 창의 다음 변경 내용도 저장하지 않고 남겨 둡니다.\n" + question.section('\n', 1, 1)
            : QString();
        QCOMPARE(FBoxes->requests().at(0).text, question + no + withIt);
        const char *query = nodes ? "SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE ORDER BY NODE_ID"
                                  : "SELECT TFDT_ID, TFDT_NAME, TFDT_LAT FROM SCS_M_TFDT ORDER BY TFDT_ID";
        QCOMPARE(Rows(query), rows);
        // the page loads again and appends the stored points: B's edit of the point stays
        PointEditorSteps::AppendStored(b.get());
        // (the other edits were saved, the point left out stays edited: said so, not "saved")
        QCOMPARE(FBoxes->last().text, kLeftOutSaved);
        const QList<TNetRow> &grid = b->Model().Rows();
        int row = -1;
        for (int i = 0; i < grid.size(); ++i)
            if (grid.at(i).ID == first && grid.at(i).State == state)
                row = i;
        QVERIFY(row >= 0);
        const qint64 key = grid.at(row).KeyValue;
        if (state != "I")
            QCOMPARE(grid.at(row).TmpID, first);
        if (inB != "delete") {
            QCOMPARE(grid.at(row).Name, inB == "new" ? "new by B" : "kept by B");
            QCOMPARE(grid.at(row).Lat, inB == "new" ? "37.58" : "37.59");
            QCOMPARE(grid.at(row).Lng, inB == "new" ? "127.18" : "127.19");
            // its marker is its own
            QVERIFY(key != 0);
            for (int i = 0; i < grid.size(); ++i)
                QVERIFY(i == row || grid.at(i).KeyValue != key);
        }
        QVERIFY(b->Model().Edited);
        // and its page draws the point as the grid holds it
        const QString after = pageB->Scripts.mid(before).join('\n');
        QVERIFY2(after.contains(drawn.arg(key)), qPrintable(after.right(1200)));
        if (inB != "delete") {
            // the page tells of the marker it made under the key: no second row
            if (drawn.contains("pointKept(")) {
                const qsizetype count = grid.size();
                b->PageMessage("appendNode", {first, grid.at(row).Name, grid.at(row).Lat, grid.at(row).Lng, key});
                QCOMPARE(grid.size(), count);
            }
            // the marker dragged moves its row
            b->PageMessage("updateNode", {"37.57", "127.17", key});
            QCOMPARE(grid.at(row).Lat, "37.57");
            QCOMPARE(grid.at(row).State, state);
        }
        // a second save asks again; No writes nothing
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        b->PageMessage("saveToFile", {collection});
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->requests().at(0).text, question);
        QCOMPARE(Rows(query), rows);
        QVERIFY(b->Model().Edited);
        b->Model().Edited = false; // dropped unsaved
    }

    // The node and detector editors beside the network editor: their saves keep
    // the stored node layer equal to the table, and a point another console
    // deleted is asked about as deleted; Yes stores it whole.
    void pointEditorsRowsAsRead_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<bool>("deletedByA");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("rows");
        const QString deleted
            = "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n%1\n이 창의 내용으로 덮어쓰시겠습니까?";
        QTest::newRow("node editor: the stored node layer follows its save")
            << true << false << QString() << QStringList{"15|renamed by B|37.5", "16|East|37.6", "17|North|37.7"};
        QTest::newRow("node editor: Yes over a node another console deleted")
            << true << true << deleted.arg("노드: 15")
            << QStringList{"15|renamed by B|37.5", "16|East|37.6", "17|North|37.7"};
        QTest::newRow("detector editor: Yes over a detector another console deleted")
            << false << true << deleted.arg("검지기: 4") << QStringList{"4|renamed by B|37.51", "7|D7|37.52"};
    }
    void pointEditorsRowsAsRead()
    {
        QFETCH(bool, nodes);
        QFETCH(bool, deletedByA);
        QFETCH(QString, question);
        QFETCH(QStringList, rows);
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        auto [a, b] = TwoPointEditors(nodes);
        const QString collection = NetworkData::EmptyCollection();
        if (deletedByA) {
            a->PageMessage("deleteNode", {101});
            a->PageMessage("saveToFile", {collection});
            QCOMPARE(LayerMismatch(FOwn), QString());
        }
        FBoxes->clear();
        QVERIFY(b->EditCell(0, 1, "renamed by B"));
        FBoxes->enqueue(mrYes);
        b->PageMessage("saveToFile", {collection});
        if (question.isEmpty()) {
            QCOMPARE(FBoxes->count(), 0);
        } else {
            QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
            QCOMPARE(FBoxes->requests().at(0).text, question);
        }
        QCOMPARE(Rows(nodes ? "SELECT NODE_ID, NODE_NAME, NODE_LAT FROM SCS_M_NODE ORDER BY NODE_ID"
                            : "SELECT TFDT_ID, TFDT_NAME, TFDT_LAT FROM SCS_M_TFDT ORDER BY TFDT_ID"),
                 rows);
        QCOMPARE(LayerMismatch(FOwn), QString());
        // the console holds the stored node layer
        if (nodes)
            QVERIFY(DM->G_NodeGeoJson.contains("renamed by B"));
    }

    // A network editor (C) loaded before two node editors: A deletes node 17, then
    // B renumbers node 15 to 17. C, which changed both rows as it read them, is
    // told that 15 was renumbered to 17 and that 17 was deleted (never that 15 was
    // deleted, nor that 17's number went to a new item); Yes stores C's rows as it
    // shows them, each once.
    void renumberOntoADeletedNumber_data()
    {
        QTest::addColumn<QString>("stepsC");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("rows");
        const QString renumbered = "이 창이 불러온 뒤 다른 콘솔에서 번호를 바꾼 항목이 있습니다 (불러온 번호 → 지금 "
                                   "번호).\n노드: 15 → 17\n";
        const QString deleted = "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n노드: 17\n";
        const QString overwrite = "이 창의 내용으로 덮어쓰시겠습니까?";
        const QString moveAndRename = "ctl;1;3;17;North;37.77;127.3;;17|cell;1;15;Name;Hall C";
        QTest::newRow("C moved 17 and renamed 15, Yes")
            << moveAndRename << int(mrYes) << renumbered + deleted + overwrite
            << QStringList{"15|Hall C|37.5|127.1", "16|East|37.6|127.2", "17|North|37.77|127.3"};
        QTest::newRow("C moved 17 and renamed 15, No")
            << moveAndRename << int(mrNo) << renumbered + deleted + overwrite
            << QStringList{"16|East|37.6|127.2", "17|City Hall|37.5|127.1"};
        // (the intersection stands once: renumbered back to 15, renamed; the delete
        // of 17 is an edit of its own, which No would save)
        const QString savesOthers = "\n아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 변경 내용만 저장합니다.";
        QTest::newRow("C deleted 17 and renamed 15, Yes")
            << "ctl;1;4;17;;;;;17|cell;1;15;Name;Hall C" << int(mrYes) << renumbered + overwrite + savesOthers
            << QStringList{"15|Hall C|37.5|127.1", "16|East|37.6|127.2"};
    }
    void renumberOntoADeletedNumber()
    {
        QFETCH(QString, stepsC);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, rows);
        TFormOvikEditor *c = OpenEditor();
        PointEditorSteps::InstallRecordingPages(&FPointPage);
        const QString collection = NetworkData::EmptyCollection();
        FBoxes->clear();
        {
            std::unique_ptr<TSimplePointEditor> a = PointEditorSteps::Open(true);
            PointEditorSteps::AppendStored(a.get());
            a->PageMessage("deleteNode", {103}); // node 17
            a->PageMessage("saveToFile", {collection});
        }
        {
            std::unique_ptr<TSimplePointEditor> b = PointEditorSteps::Open(true);
            PointEditorSteps::AppendStored(b.get());
            QVERIFY(b->EditCell(0, 0, "17")); // node 15
            b->PageMessage("saveToFile", {collection});
        }
        QCOMPARE(FBoxes->count(), 0);
        QCOMPARE(Rows("SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE ORDER BY NODE_ID"),
                 (QStringList{"16|East", "17|City Hall"}));
        Steps(c, stepsC);
        FBoxes->enqueue(answer);
        c->Save();
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        QCOMPARE(FBoxes->requests().at(0).text, question);
        QCOMPARE(FBoxes->last().text, answer == mrYes ? KIT_T(T_SaveSuccessMsg) : question);
        QCOMPARE(Rows("SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID"), rows);
        QCOMPARE(LayerMismatch(FOwn), QString());
        if (answer == mrNo) {
            c->setAttribute(Qt::WA_DeleteOnClose, false);
            delete c; // dropped unsaved
            return;
        }
        Close({c});
    }

    // A renumber undone there: node editor A deletes node 17, B renumbers 15 to 17, D
    // (loaded before both) moves 15 and answers Yes to "15 → 17" (the intersection goes
    // back under 15, as D shows it). C, loaded before all, renames 15 and moves 17:
    // told what happened (15 changed, 17 deleted), never that 17 went to 15 nor that 15
    // was deleted; Yes stores C's rows as it shows them, No leaves D's move.
    void renumberUndoneThere_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("Yes") << int(mrYes)
                             << QStringList{"15|Hall C|37.5|127.1", "16|East|37.6|127.2", "17|North|37.77|127.3"};
        QTest::newRow("No") << int(mrNo) << QStringList{"15|City Hall|37.55|127.1", "16|East|37.6|127.2"};
    }
    void renumberUndoneThere()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        TFormOvikEditor *c = OpenEditor();
        PointEditorSteps::InstallRecordingPages(&FPointPage);
        const QString collection = NetworkData::EmptyCollection();
        FBoxes->clear();
        std::unique_ptr<TSimplePointEditor> d = PointEditorSteps::Open(true);
        PointEditorSteps::AppendStored(d.get());
        {
            std::unique_ptr<TSimplePointEditor> a = PointEditorSteps::Open(true);
            PointEditorSteps::AppendStored(a.get());
            a->PageMessage("deleteNode", {103}); // node 17
            a->PageMessage("saveToFile", {collection});
        }
        {
            std::unique_ptr<TSimplePointEditor> b = PointEditorSteps::Open(true);
            PointEditorSteps::AppendStored(b.get());
            QVERIFY(b->EditCell(0, 0, "17")); // node 15
            b->PageMessage("saveToFile", {collection});
        }
        QCOMPARE(FBoxes->count(), 0);
        QVERIFY(d->EditCell(0, 2, "37.55")); // node 15 moved
        FBoxes->enqueue(mrYes);
        d->PageMessage("saveToFile", {collection});
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->requests().at(0).text,
                 QStringLiteral("이 창이 불러온 뒤 다른 콘솔에서 번호를 바꾼 항목이 있습니다 (불러온 번호 → 지금 "
                                "번호).\n노드: 15 → 17\n이 창의 내용으로 덮어쓰시겠습니까?"));
        d.reset();
        QCOMPARE(Rows("SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID"),
                 (QStringList{"15|City Hall|37.55|127.1", "16|East|37.6|127.2"}));
        FBoxes->clear();
        Steps(c, "ctl;1;3;17;North;37.77;127.3;;17|cell;1;15;Name;Hall C");
        FBoxes->enqueue(answer);
        c->Save();
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        const QString question = "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n노드: 15\n"
                                 "이 창이 불러온 뒤 다른 콘솔에서 삭제한 항목이 있습니다.\n노드: 17\n"
                                 "이 창의 내용으로 덮어쓰시겠습니까?";
        QCOMPARE(FBoxes->requests().at(0).text, question);
        QCOMPARE(FBoxes->last().text, answer == mrYes ? KIT_T(T_SaveSuccessMsg) : question);
        QCOMPARE(Rows("SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID"), rows);
        QCOMPARE(LayerMismatch(FOwn), QString());
        if (answer == mrNo) {
            c->setAttribute(Qt::WA_DeleteOnClose, false);
            delete c; // dropped unsaved
            return;
        }
        Close({c});
    }

    // --- a seeded run of three consoles ------------------------------------------

    // The stored rows as an independent connection reads them, by "N:", "L:" or "T:"
    // and number: a node's name and position, a link's nodes, length ("~" for none),
    // vertices and road name ("~" for none),
    // a detector's name and position.
    QHash<QString, QString> Stored() { return Stored(FOwn); }
    // (read through `db`)
    static QHash<QString, QString> Stored(QSqlDatabase db)
    {
        QHash<QString, QString> out;
        const auto take = [&](const char *kind, const QString &sql) {
            for (const QString &row : NetQueryRows(db, sql)) {
                const qsizetype bar = row.indexOf('|');
                out.insert(QLatin1String(kind) + row.left(bar), row.mid(bar + 1));
            }
        };
        take("N:", "SELECT NODE_ID, CONCAT_WS('|', NODE_NAME, NODE_LAT, NODE_LNG) FROM SCS_M_NODE");
        take("L:",
             "SELECT L.LINK_ID, CONCAT_WS('|', NODE_FID, NODE_TID, COALESCE(LINK_LENGTH, '~'), COALESCE((SELECT "
             "GROUP_CONCAT(CONCAT(POINT_LAT, ' ', POINT_LNG) ORDER BY NUM SEPARATOR ',') FROM SCS_M_LINK_DETAIL D "
             "WHERE D.LINK_ID = L.LINK_ID), ''), COALESCE(ROAD_NAME, '~')) FROM SCS_M_LINK L");
        take("T:", "SELECT TFDT_ID, CONCAT_WS('|', TFDT_NAME, TFDT_LAT, TFDT_LNG) FROM SCS_M_TFDT");
        return out;
    }
    // The detectors the page of a network editor draws from the table.
    void PageStoredDetectors(TFormOvikEditor *w)
    {
        for (const QString &row : Rows("SELECT TFDT_ID, TFDT_NAME, TFDT_LAT, TFDT_LNG FROM SCS_M_TFDT")) {
            const QStringList f = row.split('|');
            w->PageMessage("controller", {3, 1, f[0], f[1], f[2], f[3], "", f[0]});
        }
    }
    // A network editor loaded again after its save: the grids hold the stored rows,
    // and the rows the operator left out (`kept`, by layer) as it edited them,
    // unsaved. Empty when so, else what differs.
    // (`page` null: the window's real page, loaded again and its loaders answered)
    QString WaitReloaded(TFormOvikEditor *w, const TPage *page, qsizetype handovers,
                         const QList<QPair<int, TNetRow>> &kept)
    {
        const QHash<QString, QString> stored = Stored();
        int links = Rows("SELECT COUNT(*) FROM SCS_M_LINK").value(0).toInt();
        int nodes = Rows("SELECT COUNT(*) FROM SCS_M_NODE").value(0).toInt();
        // a kept row whose number as read is no longer stored comes after the rows;
        // kept detectors come back with the page's detectors
        bool keptRows = false;
        // (as does a second kept row read under one number: a new row left out with
        // the row it would take the number of)
        QSet<QString> placed;
        for (const auto &[layer, r] : kept) {
            keptRows = keptRows || layer != OvikLayer::Tfdt;
            const QString k = (layer == OvikLayer::Link ? "L:" : "N:") + r.TmpID;
            const bool after = !stored.contains(k) || placed.contains(k);
            placed << k;
            if (layer == OvikLayer::Link && after)
                ++links;
            if (layer == OvikLayer::Node && after)
                ++nodes;
        }
        if (!QTest::qWaitFor(
                [&] {
                    if (!page)
                        return !w->Page()->IsLoading() && w->Model().AnyEdited() == keptRows
                            && w->Model().Rows(OvikLayer::Link).size() == links
                            && w->Model().Rows(OvikLayer::Node).size() == nodes;
                    // (and the page was given the layers again, and every loader of that
                    // load has answered: none loads the page again)
                    const QString last = page->LastLayers();
                    return page->All().count("ovikBeginLayers(") > handovers && w->Model().AnyEdited() == keptRows
                        && w->Model().Rows(OvikLayer::Link).size() == links
                        && w->Model().Rows(OvikLayer::Node).size() == nodes
                        && last.contains("window.loadEndEx(\"node\")") && last.contains("window.loadEndEx(\"link\")")
                        && last.contains("window.loadEndEx(\"tfdt\")");
                },
                20000))
            return QStringLiteral("the console did not load again (%1 links, %2 nodes, %3 kept; grid %4, %5, %6)")
                .arg(links)
                .arg(nodes)
                .arg(kept.size())
                .arg(w->Model().Rows(OvikLayer::Link).size())
                .arg(w->Model().Rows(OvikLayer::Node).size())
                .arg(w->Model().AnyEdited());
        PageStoredDetectors(w);
        if (page)
            for (const char *k : {"node", "link", "tfdt"})
                w->PageMessage("loadEndEx", {k});
        return KeptMissing(w->Model().AnyEdited(), [&](int layer) { return w->Model().Rows(layer); }, kept);
    }
    // A network editor that kept its page after its save: its grids hold the rows as
    // the save left the tables (`after`, read then), unedited, each under its
    // number with the state N, the grid's records one for each row; when no other
    // save came since, exactly the rows a load of the tables gives now, their
    // prints as read among them. Empty when so, else what differs.
    QString KeptPageHolds(TFormOvikEditor *w, const QHash<QString, QString> &after)
    {
        if (w->Page()->IsLoading() || w->Model().AnyEdited())
            return "the console kept its page but is loading or edited";
        QSet<QString> keys, shown;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!it.key().startsWith("T:"))
                keys << it.key();
        for (const int layer : {int(OvikLayer::Node), int(OvikLayer::Link)}) {
            const bool node = layer == OvikLayer::Node;
            const QList<TNetRow> &rows = w->Model().Rows(layer);
            if (w->GridModel(layer)->RecordCount() != rows.size())
                return QStringLiteral("the %1 grid holds %2 records for %3 rows")
                    .arg(TOvikEditorModel::KindText(layer))
                    .arg(w->GridModel(layer)->RecordCount())
                    .arg(rows.size());
            for (const TNetRow &r : rows) {
                const QString k = (node ? "N:" : "L:") + r.ID;
                shown << k;
                if (r.State != "N" || r.TmpID != r.ID || r.KeyValue != r.ID.toLongLong())
                    return "a row after the save is not as loaded: " + k + " " + r.State;
                const QStringList f = after.value(k).split('|');
                const bool same = node ? f.value(0) == r.Name && f.value(1).toDouble() == r.Lat.toDouble()
                        && f.value(2).toDouble() == r.Lng.toDouble()
                                       : f.value(0) == r.FNode && f.value(1) == r.TNode
                        && f.value(2) == (r.Length.isNull() ? QStringLiteral("~") : r.Length.toString());
                if (!after.contains(k) || !same)
                    return "a row after the save is not as stored: " + k + " " + after.value(k);
            }
        }
        if (shown != keys)
            return "the grids after the save hold other rows than the tables: "
                + QStringList((shown - keys).values()).join(' ') + " / "
                + QStringList((keys - shown).values()).join(' ');
        if (Stored() != after)
            return QString(); // another console saved since: its rows are not this console's to show
        for (const int layer : {int(OvikLayer::Node), int(OvikLayer::Link)}) {
            QList<TNetRow> loaded;
            qint64 max = 0;
            QSqlError error;
            if (!(layer == OvikLayer::Node ? NetworkData::LoadNodeRows(FOwn, &loaded, &max, &error)
                                           : NetworkData::LoadLinkRows(FOwn, &loaded, &max, &error)))
                return error.text();
            const auto texts = [](const QList<TNetRow> &rows) {
                QStringList out;
                for (const TNetRow &r : rows)
                    out << QStringList{r.ID,
                                       r.Name,
                                       r.Lat,
                                       r.Lng,
                                       r.FNode,
                                       r.TNode,
                                       r.Length.toString(),
                                       r.Length.isNull() ? "null" : "",
                                       r.Loaded,
                                       r.Road.toString(),
                                       r.Road.isNull() ? "null" : ""}
                               .join('|');
                return out;
            };
            if (texts(w->Model().Rows(layer)) != texts(loaded))
                return QStringLiteral("the %1 rows after the save are not those a load gives:\n%2\n%3")
                    .arg(TOvikEditorModel::KindText(layer), texts(w->Model().Rows(layer)).join('\n'),
                         texts(loaded).join('\n'));
        }
        return QString();
    }
    // Whether a console's grids, loaded again after its save, hold the rows it left
    // out (`kept`, by layer) as it edited them, unsaved (`edited`: the grids say so).
    // Empty when so, else what differs.
    static QString KeptMissing(bool edited, const std::function<QList<TNetRow>(int)> &grid,
                               const QList<QPair<int, TNetRow>> &kept)
    {
        if (edited != !kept.isEmpty())
            return "after No the console's own edits are gone from its grid";
        for (const auto &[layer, r] : kept) {
            const QList<TNetRow> rows = grid(layer);
            if (!std::any_of(rows.cbegin(), rows.cend(), [&](const TNetRow &g) {
                    return g.TmpID == r.TmpID && g.State == r.State && g.ID == r.ID && g.Name == r.Name
                        && g.Lat == r.Lat && g.Lng == r.Lng && g.FNode == r.FNode && g.TNode == r.TNode
                        && g.Detail == r.Detail;
                }))
                return QStringLiteral("after No the console's own edit of %1 %2 is gone from its grid")
                    .arg(TOvikEditorModel::KindText(layer), r.TmpID);
        }
        return QString();
    }
    // The numbers a question names, by "N:", "L:", "T:".
    static QSet<QString> Named(const QString &question)
    {
        QSet<QString> out;
        for (const QString &line : question.split('\n')) {
            // (the rows No leaves unsaved besides are this console's own)
            if (line.startsWith("그 번호를 쓰는"))
                break;
            const char *kind = line.startsWith("노드: ") ? "N:"
                : line.startsWith("링크: ")              ? "L:"
                : line.startsWith("검지기: ")            ? "T:"
                                                         : nullptr;
            if (!kind)
                continue;
            // (a renumbered row as "as loaded -> now")
            for (const QString &id : line.mid(line.indexOf(':') + 2).split(", "))
                out.insert(kind + id.section(QStringLiteral(" \u2192 "), 0, 0));
        }
        return out;
    }

    // The link or node tool of a seeded run: it stores a file made of the stored
    // links (nodes) with one moved, one left out and one added (a number just
    // deleted or a new one), replacing the table as the operator agrees. Empty when
    // the table then holds the file's rows and the layers equal the tables, else
    // what differs; *did says what the file changed.
    QString ToolImport(bool nodes, QRandomGenerator &rnd, const QStringList &recentlyDeleted, const QString &folder,
                       QString *did)
    {
        QJsonArray features;
        const QStringList stored = nodes ? Rows("SELECT NODE_ID, NODE_NAME, NODE_LNG, NODE_LAT FROM SCS_M_NODE "
                                                "ORDER BY NODE_ID")
                                         : Rows("SELECT L.LINK_ID, NODE_FID, NODE_TID, (SELECT GROUP_CONCAT(CONCAT("
                                                "POINT_LNG, ' ', POINT_LAT) ORDER BY NUM SEPARATOR ',') FROM "
                                                "SCS_M_LINK_DETAIL D WHERE D.LINK_ID = L.LINK_ID) FROM SCS_M_LINK L "
                                                "ORDER BY L.LINK_ID");
        const int moved = stored.isEmpty() ? -1 : rnd.bounded(int(stored.size()));
        const int left = stored.size() < 2 ? -1 : rnd.bounded(int(stored.size()));
        QStringList ids;
        const auto feature = [&](const QStringList &f, double shift) {
            QJsonObject props, geometry;
            if (nodes) {
                props = {{"NODE_ID", f[0]}, {"NODE_NAME", f[1]}};
                geometry = {{"type", "Point"}, {"coordinates", QJsonArray{f[2].toDouble() + shift, f[3].toDouble()}}};
            } else {
                props = {{"LINK_ID", f[0]}, {"F_NODE", f[1]}, {"T_NODE", f[2]}};
                QJsonArray line;
                for (const QString &v : f[3].split(',')) {
                    const QStringList xy = v.split(' ');
                    line.append(QJsonArray{xy.value(0).toDouble() + shift, xy.value(1).toDouble()});
                }
                geometry = {{"type", "LineString"}, {"coordinates", line}};
            }
            features.append(QJsonObject{{"type", "Feature"}, {"properties", props}, {"geometry", geometry}});
            ids << f[0];
        };
        for (int i = 0; i < stored.size(); ++i)
            if (i != left)
                feature(stored[i].split('|'), i == moved ? 0.0001 : 0.0);
        // a new row: a number just deleted or one above the stored ones
        const char *kind = nodes ? "N:" : "L:";
        QString id = QString::number(20 + rnd.bounded(6));
        for (const QString &k : recentlyDeleted)
            if (k.startsWith(kind) && rnd.bounded(2) == 0)
                id = k.mid(2);
        if (!ids.contains(id) && (left < 0 || stored[left].section('|', 0, 0) != id))
            feature(nodes ? QStringList{id, "by tool", "127.15", "37.55"}
                          : QStringList{id, "15", "16", "127.15 37.55,127.16 37.56"},
                    0.0);
        *did = QStringLiteral("%1 tool: moved %2, left out %3, stored %4")
                   .arg(nodes ? "node" : "link", moved < 0 ? "-" : stored[moved].section('|', 0, 0),
                        left < 0 ? "-" : stored[left].section('|', 0, 0), ids.join(','));
        const QString file = folder + (nodes ? "/nodes.geojson" : "/links.geojson");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(QJsonDocument(QJsonObject{{"type", "FeatureCollection"}, {"features", features}}).toJson())
                <= 0)
            return "the tool's file was not written";
        out.close();
        const std::unique_ptr<TNetworkToolForm> tool = ToolWithFile(nodes, file);
        FBoxes->clear();
        tool->btnConvertClick();
        if (FBoxes->count())
            return "the tool did not convert its file: " + FBoxes->last().text + ' ' + FBoxes->last().detail;
        FBoxes->enqueue(mrYes); // existing data will be deleted: continue
        tool->btnInsertClick();
        if (FBoxes->last().text != KIT_T(T_SaveSuccessMsg))
            return "the tool did not store its file: " + FBoxes->last().text + ' ' + FBoxes->last().detail;
        QStringList now = Rows(nodes ? "SELECT NODE_ID FROM SCS_M_NODE" : "SELECT LINK_ID FROM SCS_M_LINK");
        now.sort();
        ids.sort();
        if (now != ids)
            return QStringLiteral("the tool stored %1, its file held %2").arg(now.join(','), ids.join(','));
        if (const QString m = LayerMismatch(FOwn); !m.isEmpty())
            return "layers differ from tables after the tool: " + m;
        return QString();
    }

    // A network editor on its real page, shown and loaded (appended to `w`), and the
    // page's scripts; empty when so, else what failed. The other network editors
    // opened after it have recording pages again.
    QString OpenOnPage(QList<TFormOvikEditor *> *w, std::unique_ptr<TPageScripts> *map)
    {
        DM->G_OVIK_EDITOR_URL
            = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath("html/ovik_editor.html"))
                  .toString();
        DM->G_TILE_URL.clear();
        DM->G_APP_CTRL_PORT = 1; // nothing answers the layer requests
        SetOvikEditorHost(OvikEditorHostOfProgram());
        SetMapFrameHost(MapFrameHostOfProgram());
        auto *e = new TFormOvikEditor(nullptr);
        *w << e;
        PointEditorSteps::InstallNetworkEditorPages(&FPage);
        e->SetLat("37.6");
        e->SetLng("127.2");
        e->SetZoom("12");
        e->resize(1200, 800);
        e->show();
        *map = std::make_unique<TPageScripts>(e->Page());
        if (!(*map)->Ctl)
            return "the network editor has no real page";
        // (a page past its bound is late, no longer loading: it has not arrived yet)
        TMapViewController *page = (*map)->Ctl;
        if (!QTest::qWaitFor(
                [&] {
                    return !e->Page()->IsLoading() && !page->IsLateForTest()
                        && e->Model().Rows(OvikLayer::Link).size() == 2 && e->Model().Rows(OvikLayer::Node).size() == 3;
                },
                PointEditorSteps::WaitBoundMs()))
            return "the network editor on its real page did not load";
        return QString();
    }

    // One seeded run: three network editors on connections of their own draw,
    // move, rename, renumber and delete nodes, links and detectors, take numbers
    // just deleted, and save in a random order with random answers; beside them a
    // node and a detector editor, and now and then the link and node tools. Each
    // console has its own data module. Half the saves that are to ask nothing have
    // a second console's save started while theirs waits for the network's lock,
    // both in flight at once on workers of their own. After every
    // save, read independently: the layers equal the tables; the question names
    // exactly the rows this console changed or deleted that another console
    // changed since this one read them; a row another console deleted is named
    // deleted, a row another console renumbered is named with the number it went
    // to; after Yes every row of the console is stored as it showed it, column by
    // column (a point's name and position; a link's end nodes, length, vertices
    // and stored road name); every row a save did not touch
    // (nor the rows a delete here finds deleted and reused by another console) is
    // as it was before the save.
    // Returns the failure with the steps that led to it; empty when it held.
    // (`onPage`: the first network editor on its real page)
    QString SeededRun(quint32 seed, int steps, bool onPage)
    {
        QRandomGenerator rnd(seed);
        QStringList log;
        const auto fail = [&](const QString &why) {
            return QStringLiteral("seed %1, step %2: %3\nsteps:\n%4")
                .arg(seed)
                .arg(log.size())
                .arg(why, log.join('\n'));
        };
        // Each console has a data module of its own (its program folder, settings,
        // connection and the layers it holds), the current one while it acts; the
        // tools' console (the sixth) has the test's.
        std::array<std::unique_ptr<CoreKit::TDataModule>, 5> dms;
        const auto backToOwn = qScopeGuard([&] {
            DM = FDm->dm.get();
            SetDialogFolder(FDm->dir.path());
        });
        for (auto &dm : dms) {
            dm = std::make_unique<CoreKit::TDataModule>(kDb);
            if (!dm->ok)
                return "a console's data module did not open";
            DM->G_GEOMETRY_FUNC = true;
            QDir(DM->G_APP_PATH).mkpath("layers");
            LoadLayers();
        }
        QList<TFormOvikEditor *> w;
        QList<std::shared_ptr<TPage>> pages;
        QList<QHash<QString, QString>> read;
        // The first network editor has its real page (offscreen, as the program
        // installs it, showing what it is given): the operator's moves, reshapes,
        // drawings and deletes are made on its map, which tells the console.
        // (the program's map frames only for the real page: none set before it)
        const auto framesBack = qScopeGuard([] { SetMapFrameHost(TMapFrameHost()); });
        std::unique_ptr<TPageScripts> map;
        for (int i = 0; i < 3; ++i) {
            DM = dms[i]->dm.get();
            if (i == 0 && onPage) {
                if (const QString why = OpenOnPage(&w, &map); !why.isEmpty())
                    return why;
                pages << nullptr;
            } else {
                w << OpenEditor();
                pages << FPage;
            }
            PageDetectors(w[i]);
            read << Stored();
        }
        // the fourth and fifth consoles: the node and the detector editor beside the
        // network editors (the sixth, the link and node tools, reads nothing)
        PointEditorSteps::InstallRecordingPages(&FPointPage);
        std::array<std::unique_ptr<TSimplePointEditor>, 2> pe;
        for (int i = 0; i < 2; ++i) {
            DM = dms[3 + i]->dm.get();
            pe[i] = PointEditorSteps::Open(i == 0);
            PointEditorSteps::AppendStored(pe[i].get());
            read << Stored();
        }
        QTemporaryDir files;
        QList<QSet<QString>> deletedSince(5); // numbers other consoles deleted since each console read
        // whether a network editor's last save kept its page: the save found the
        // network as the console had loaded it, and its grids took the rows it stored
        // (no load of the tables after it)
        QList<bool> keptPage(3, false);
        // Numbers whose row a save renumbered away, to the number it went to ("L:11" ->
        // "L:13"), until a save deletes the row of the number or a tool replaces the
        // table: a console that read the row under the old number finds it there.
        QHash<QString, QString> renumberedTo;
        // each number's row as a save last deleted or renumbered it away: a console
        // that read that very row and deletes it finds it deleted already, and leaves
        // a new row of that number alone (until a save renumbers the row back: then
        // the row under the number is the one read there)
        QHash<QString, QString> lastGone;
        // where the row read under `k` stands in `stored` now: k itself, the end of the
        // renumbers it went through, or nothing
        const auto standsAt = [&](const QString &k, const QHash<QString, QString> &stored) -> QString {
            if (stored.contains(k))
                return k;
            QString at = k;
            for (int step = 0; step < 8 && renumberedTo.contains(at); ++step) {
                at = renumberedTo.value(at);
                if (stored.contains(at))
                    return at;
            }
            return QString();
        };
        // a row of a save as itself: new points by their page keys
        const auto rowKey = [](const TNetRow &r, const char *kind) {
            return QLatin1String(kind) + (r.TmpID.isEmpty() ? QStringLiteral("#%1").arg(r.KeyValue) : r.TmpID);
        };
        qint64 nextKey = 900000;
        const auto pick = [&](TFormOvikEditor *e, int layer) -> int {
            QList<int> rows;
            const QList<TNetRow> &all = e->Model().Rows(layer);
            for (int i = 0; i < all.size(); ++i)
                if (all[i].State != "D")
                    rows << i;
            return rows.isEmpty() ? -1 : rows[rnd.bounded(int(rows.size()))];
        };
        const auto coord = [&](double base) { return QString::number(base + rnd.bounded(100000) / 1e6, 'f', 6); };
        const auto line = [&]() {
            QStringList v;
            for (int i = 0, n = 2 + rnd.bounded(2); i < n; ++i)
                v << coord(127.1) + " " + coord(37.5);
            return "LINESTRING(" + v.join(',') + ")";
        };
        // On the first console's map: the object of a row (its key in the page's
        // table), an edit made there as the operator makes it, and its vertices
        // as the page takes them ("[[lat, lng], ...]").
        // (a row of the grid the map does not show under its key alone is a fault)
        QString mapFault;
        const auto onMap = [&](const char *table, qint64 key) {
            if (!map)
                return false;
            const bool links = QLatin1String(table) == QLatin1String("linkObj");
            const QList<TNetRow> &rows = w[0]->Model().Rows(links ? OvikLayer::Link : OvikLayer::Node);
            if (std::count_if(rows.cbegin(), rows.cend(), [&](const TNetRow &r) { return r.KeyValue == key; }) != 1)
                mapFault = QStringLiteral("two rows of the grid hold the page key %1").arg(key);
            else if (map->Eval(QStringLiteral("String(%1['%2'] !== undefined)").arg(QLatin1String(table)).arg(key))
                     != QLatin1String("true"))
                mapFault = QStringLiteral("the map shows no %1 under the key %2 a row of the grid holds")
                               .arg(links ? "link" : "node")
                               .arg(key);
            return mapFault.isEmpty();
        };
        const auto mapEdit = [&](const QString &js, const std::function<bool()> &reached) {
            map->Run(js);
            return QTest::qWaitFor(reached, PointEditorSteps::WaitBoundMs());
        };
        const auto mapLine = [&]() {
            QStringList v;
            for (int i = 0, n = 2 + rnd.bounded(2); i < n; ++i)
                v << QStringLiteral("[%1, %2]").arg(coord(37.5), coord(127.1));
            return '[' + v.join(", ") + ']';
        };
        // the row of the grid drawn last on the map (a key none of `before` had)
        const auto drawnRow = [](TFormOvikEditor *e, int layer, const QList<TNetRow> &before) {
            const QList<TNetRow> &now = e->Model().Rows(layer);
            for (int i = 0; i < now.size(); ++i)
                if (std::none_of(before.cbegin(), before.cend(),
                                 [&](const TNetRow &b) { return b.KeyValue == now[i].KeyValue; }))
                    return i;
            return -1;
        };
        // a number for a new or renumbered row: just above the stored ones, or one
        // just deleted; never one the console's grid holds
        QStringList recentlyDeleted;
        const auto newNumber = [&](const std::function<bool(const QString &)> &held, int layer) {
            const char *kind = layer == OvikLayer::Node ? "N:" : layer == OvikLayer::Link ? "L:" : "T:";
            for (int tries = 0; tries < 20; ++tries) {
                QString id;
                if (!recentlyDeleted.isEmpty() && rnd.bounded(3) == 0) {
                    const QString k = recentlyDeleted[rnd.bounded(int(recentlyDeleted.size()))];
                    if (k.startsWith(kind))
                        id = k.mid(2);
                }
                if (id.isEmpty())
                    id = QString::number(20 + rnd.bounded(6));
                if (!held(id))
                    return id;
            }
            return QString();
        };
        // What a save of console c is to ask: the rows it changed that another console
        // changed or deleted since it read them, with where each stands now.
        const auto expectOf = [&](int c, const TSeededSave &run) {
            TSeededExpect x;
            const QHash<QString, QString> &before = run.Before;
            const QList<TNetRow> &nodes = run.Nodes, &links = run.Links, &tfdts = run.Tfdts;
            QHash<QString, QString> &where = x.Where;
            QSet<QString> &due = x.Due, &dueGone = x.DueGone, &dueRenumbered = x.DueRenumbered, &mayBe = x.MayBe;
            // what the question is to name: rows changed here that another console
            // changed or deleted since this console read them
            // whether the row this console read under `k` is gone from there: another
            // console's save deleted it or renumbered it away since, whatever stands
            // under the number now
            const auto goneFrom = [&](const QString &k) {
                return read[c].contains(k) && before.value(k) != read[c].value(k) && lastGone.contains(k)
                    && lastGone.value(k) == read[c].value(k);
            };
            // where each modified or deleted row stands now: under its number as read,
            // or, its row gone from there, where another console renumbered it (not
            // onto a number another changed row of the save was read with, unless
            // that row as read is gone from there too); empty when nowhere
            const auto locate = [&](const QList<TNetRow> &rows, const char *kind) {
                for (const TNetRow &r : rows) {
                    if (r.State != "M" && r.State != "D")
                        continue;
                    const QString k = QLatin1String(kind) + r.TmpID;
                    QString at;
                    if (!read[c].contains(k) || (before.contains(k) && !goneFrom(k))) {
                        at = before.contains(k) ? k : QString();
                    } else {
                        QString hop = k;
                        for (int step = 0; step < 8 && at.isEmpty() && renumberedTo.contains(hop); ++step) {
                            hop = renumberedTo.value(hop);
                            if (before.contains(hop))
                                at = hop;
                        }
                        if (at.isEmpty() && before.contains(k))
                            at = k;
                    }
                    if (at != k && !goneFrom(at) && std::any_of(rows.cbegin(), rows.cend(), [&](const TNetRow &o) {
                            return (o.State == "M" || o.State == "D") && QLatin1String(kind) + o.TmpID == at;
                        }))
                        at.clear();
                    if (r.State == "D" && at == k && goneFrom(k))
                        at.clear();
                    where.insert(k, at);
                }
            };
            locate(nodes, "N:");
            locate(links, "L:");
            locate(tfdts, "T:");
            // two rows led to one: the one its number notes as gone as it was read
            // is followed there, else neither
            QHash<QString, QStringList> byTarget;
            for (auto it = where.cbegin(); it != where.cend(); ++it)
                if (!it->isEmpty() && *it != it.key())
                    byTarget[*it] << it.key();
            for (const QStringList &keys : std::as_const(byTarget)) {
                if (keys.size() < 2)
                    continue;
                const auto asRead = [&](const QString &k) {
                    return lastGone.contains(k) && lastGone.value(k) == read[c].value(k);
                };
                const qsizetype found = std::count_if(keys.cbegin(), keys.cend(), asRead);
                for (const QString &k : keys)
                    if (found != 1 || !asRead(k))
                        where[k].clear();
            }
            // a row whose number another row of the save was followed to (renumbered
            // there by another console) stands nowhere: its row as read is gone
            QSet<QString> followedTo, displaced;
            for (auto it = where.cbegin(); it != where.cend(); ++it)
                if (!it->isEmpty() && *it != it.key())
                    followedTo << *it;
            for (auto it = where.begin(); it != where.end(); ++it)
                if (*it == it.key() && followedTo.contains(it.key())) {
                    displaced << it.key();
                    it->clear();
                }
            const auto expect = [&](const QList<TNetRow> &rows, const char *kind) {
                for (const TNetRow &r : rows) {
                    if (r.State != "M" && r.State != "D")
                        continue;
                    const QString k = QLatin1String(kind) + r.TmpID;
                    const bool now = before.contains(k);
                    if (now && before.value(k) == read[c].value(k))
                        continue;
                    // a row another console renumbered since is asked about, by both numbers
                    if (!where.value(k).isEmpty() && where.value(k) != k) {
                        due << k;
                        dueRenumbered << k;
                        continue;
                    }
                    if (!now && r.State == "D")
                        continue;
                    if (r.State == "D" && deletedSince[c].contains(k)) {
                        mayBe << k;
                        continue;
                    }
                    due << k;
                    // (deleted too where a row of the save renumbered there by another
                    // console now stands)
                    if (!now || displaced.contains(k))
                        dueGone << k;
                }
            };
            expect(nodes, "N:");
            expect(links, "L:");
            expect(tfdts, "T:");
            const auto mayFollow = [&](const QList<TNetRow> &rows, const char *kind) {
                for (const TNetRow &r : rows) {
                    const QString k = QLatin1String(kind) + r.TmpID;
                    if ((r.State != "M" && r.State != "D") || !where.value(k).isEmpty() || before.contains(k)
                        || !read[c].contains(k))
                        continue;
                    const QString at = standsAt(k, before);
                    if (!at.isEmpty() && at != k && (due.contains(at) || mayBe.contains(at))) {
                        mayBe << k;
                        x.MayWhere.insert(k, at);
                    }
                }
            };
            mayFollow(nodes, "N:");
            mayFollow(links, "L:");
            mayFollow(tfdts, "T:");
            return x;
        };
        // Checks a save of console c (`run`): its boxes, the tables after it and the
        // console loaded again; notes what it deleted and renumbered away. Empty when
        // it held, else the failure.
        const auto checkSave = [&](int c, const TSeededSave &run) -> QString {
            const bool pointEd = c == 3 || c == 4;
            TFormOvikEditor *e = c < 3 ? w[c] : nullptr;
            TSimplePointEditor *p = pointEd ? pe[c - 3].get() : nullptr;
            const QHash<QString, QString> &before = run.Before;
            const QList<TNetRow> &nodes = run.Nodes, &links = run.Links, &tfdts = run.Tfdts;
            const QList<int> &answers = run.Answers;
            const qsizetype handovers = run.Handovers;
            const QList<TMsgDlgRequest> &requests = run.Requests;
            const TSeededExpect x = expectOf(c, run);
            const QHash<QString, QString> &where = x.Where;
            const QSet<QString> &due = x.Due, &dueGone = x.DueGone, &dueRenumbered = x.DueRenumbered, &mayBe = x.MayBe;
            // (a No leaves the rows named out and saves again, which may ask about
            // others in turn: every question's rows are named, those of a No left out)
            QString asked;
            QSet<QString> named, leftOut;
            int q = 0;
            bool validation = false, renumbered = false;
            for (const TMsgDlgRequest &r : requests) {
                if (r.kind == mkError && r.caption == KIT_T(T_ValidationCaption))
                    validation = true;
                if (r.kind != mkQuestion)
                    continue;
                const int a = answers.value(q++);
                if (r.text.contains("같은 번호로 새 항목") && a == mrYes)
                    renumbered = true;
                if (r.text.contains("다른 콘솔에서 변경한") || r.text.contains("다른 콘솔에서 삭제")
                    || r.text.contains("다른 콘솔에서 번호를 바꾼")) {
                    asked += r.text + '\n';
                    const QSet<QString> these = Named(r.text);
                    named += these;
                    if (a == mrNo)
                        leftOut += these;
                }
            }
            log[run.Log]
                += QStringLiteral(" (answers %1%2)")
                       .arg(QString(answers[0] == mrYes ? "Y" : "N") + (answers[1] == mrYes ? "Y" : "N"))
                       .arg(asked.isEmpty() ? QString()
                                            : QStringLiteral(", asked: ") + asked.split('\n').mid(1, 4).join(' '));
            if (const QString m = LayerMismatch(FOwn); !m.isEmpty())
                return fail("layers differ from tables: " + m);
            for (const QString &k : named)
                if (!due.contains(k) && !mayBe.contains(k))
                    return fail("asked about a row nobody else changed: " + k + "\nasked:\n" + asked);
            const bool failed = std::any_of(requests.cbegin(), requests.cend(),
                                            [](const TMsgDlgRequest &r) { return r.kind == mkError; });
            // (the node editor loads its page again after a save, and says so once it has)
            const bool saved = pointEd ? !failed && p->Model().Rows().isEmpty()
                                       : !validation
                    && (requests.value(requests.size() - 1).text.startsWith(KIT_T(T_SaveSuccessMsg))
                        || requests.value(requests.size() - 1).text == kLeftOutSaved);
            for (const QString &k : due)
                if (!named.contains(k) && saved)
                    return fail("another console's change overwritten without a question: " + k);
            for (const QString &k : dueGone)
                if (named.contains(k) && !asked.contains("삭제한 항목"))
                    return fail("a deleted row not named as deleted: " + k);
            for (const QString &k : dueRenumbered)
                if (named.contains(k)
                    && !asked.contains(QStringLiteral("%1 \u2192 %2").arg(k.mid(2), where.value(k).mid(2))))
                    return fail("a renumbered row not named with the number it went to: " + k);
            const QHash<QString, QString> &after = run.After;
            // after No the rows named stay out of the save, and so does every row
            // that takes the number one of them was read with, in turn
            // (every new row on its own: by its page key)
            QSet<QString> out = leftOut;
            const auto takeOut = [&](const QList<TNetRow> &rows, const char *kind) {
                bool more = false;
                for (const TNetRow &r : rows)
                    if ((r.State == "I" || r.State == "M") && !out.contains(rowKey(r, kind))
                        && out.contains(QLatin1String(kind) + r.ID)) {
                        out << rowKey(r, kind);
                        more = true;
                    }
                return more;
            };
            while (!out.isEmpty() && (takeOut(nodes, "N:") | takeOut(links, "L:") | takeOut(tfdts, "T:"))) { }
            if (!saved) {
                if (after != before)
                    return fail("a save that failed or was declined changed the tables");
                if (pointEd && failed) {
                    // a new point's number another console took: the operator drops
                    // the edits and opens the editor again
                    p->Model().Edited = false;
                    pe[c - 3] = PointEditorSteps::Open(c == 3);
                    PointEditorSteps::AppendStored(pe[c - 3].get());
                    read[c] = Stored();
                    deletedSince[c].clear();
                    log[run.Log] += " (dropped, opened again)";
                }
                return QString();
            }
            // after Yes every row is stored as shown; after No the rows named keep
            // the other console's state
            const auto check = [&](const QList<TNetRow> &rows, const char *kind) -> QString {
                for (const TNetRow &r : rows) {
                    const QString k = QLatin1String(kind) + r.TmpID;
                    if (out.contains(rowKey(r, kind))) {
                        // (but where another row of the save, followed once it was left
                        // out, acted)
                        if (after.value(k) != before.value(k)
                            && !std::any_of(x.MayWhere.cbegin(), x.MayWhere.cend(),
                                            [&](const QString &at) { return at == k; }))
                            return "a row left out changed: " + k;
                        continue;
                    }
                    // (a row another console renumbered is deleted where it stands)
                    // (unless a row of the save is written under that number)
                    if (r.State == "D" && !where.value(k).isEmpty() && after.contains(where.value(k))
                        && !mayBe.contains(k) && !std::any_of(rows.cbegin(), rows.cend(), [&](const TNetRow &o) {
                               return o.State != "D" && o.State != "N" && QLatin1String(kind) + o.ID == where.value(k);
                           }))
                        return "a deleted row still stored: " + where.value(k);
                    // new rows whose numbers another console took went under the next free ones
                    if (r.State != "M" && (r.State != "I" || renumbered))
                        continue;
                    const QString row = after.value(QLatin1String(kind) + r.ID);
                    if (row.isEmpty() && !renumbered)
                        return "a saved row not stored: " + QLatin1String(kind) + r.ID;
                    if (kind[0] == 'N' && !row.isEmpty() && !row.startsWith(r.Name + "|"))
                        return QStringLiteral("node %1 stored as %2, shown as %3").arg(r.ID, row, r.Name);
                    if (kind[0] == 'T' && !row.isEmpty() && !row.startsWith(r.Name + "|"))
                        return QStringLiteral("detector %1 stored as %2, shown as %3").arg(r.ID, row, r.Name);
                }
                return QString();
            };
            for (const QString &why : {check(nodes, "N:"), check(links, "L:"), check(tfdts, "T:")})
                if (!why.isEmpty())
                    return fail(why);
            // Every column of every row the save wrote is what the console showed:
            // a point's name and position; a link's end nodes, its length in whole
            // metres, its vertices (those the page sent, or the stored ones where
            // only its attributes changed) and the road name stored where it stood
            // (none for a new link), for drawn, renumbered and followed links alike.
            // Every row the save did not touch is as it was.
            QSet<QString> touched;
            for (const QString &at : x.MayWhere)
                touched << at;
            const auto same = [](const QString &a, const QString &b) {
                bool okA = false, okB = false;
                const double x = a.toDouble(&okA), y = b.toDouble(&okB);
                return okA && okB ? std::fabs(x - y) < 1e-9 : a == b;
            };
            const auto vertices = [](const QString &detail) {
                // "LINESTRING(lng lat,...)" as the stored "lat lng,..."
                QStringList out;
                const QString inner = detail.mid(detail.indexOf('(') + 1).chopped(1);
                for (const QString &v : inner.split(',', Qt::SkipEmptyParts)) {
                    const QStringList xy = v.trimmed().split(' ');
                    out << xy.value(1) + ' ' + xy.value(0);
                }
                return out.join(',');
            };
            const auto sameVertices = [&](const QString &a, const QString &b) {
                const QStringList va = a.split(','), vb = b.split(',');
                if (va.size() != vb.size())
                    return false;
                for (int i = 0; i < va.size(); ++i)
                    if (!same(va[i].section(' ', 0, 0), vb[i].section(' ', 0, 0))
                        || !same(va[i].section(' ', 1, 1), vb[i].section(' ', 1, 1)))
                        return false;
                return true;
            };
            const auto whole = [&](const QList<TNetRow> &rows, const char *kind) -> QString {
                for (const TNetRow &r : rows) {
                    const QString k = QLatin1String(kind) + r.TmpID;
                    if (out.contains(rowKey(r, kind)) || (r.State != "I" && r.State != "M" && r.State != "D"))
                        continue;
                    if (r.State != "I" && !where.value(k).isEmpty())
                        touched << where.value(k);
                    if (r.State == "D" || (r.State == "I" && renumbered))
                        continue;
                    const QString id = QLatin1String(kind) + r.ID;
                    touched << id;
                    const QStringList f = after.value(id).split('|');
                    if (!after.contains(id))
                        return "a saved row not stored: " + id;
                    if (kind[0] != 'L') {
                        if (f.value(0) != r.Name || !same(f.value(1), r.Lat) || !same(f.value(2), r.Lng))
                            return QStringLiteral("%1 stored as %2, shown as %3|%4|%5")
                                .arg(id, after.value(id), r.Name, r.Lat, r.Lng);
                        continue;
                    }
                    // (where the row was deleted meanwhile and is stored again, or the
                    // row this console read went away as read and its number to another
                    // row: as this console read it)
                    const bool replaced = before.contains(k) && before.value(k) != read[c].value(k)
                        && lastGone.contains(k) && lastGone.value(k) == read[c].value(k);
                    const QStringList was
                        = (where.value(k).isEmpty() || replaced ? read[c].value(k) : before.value(where.value(k)))
                              .split('|');
                    const QString shown = r.Detail.isEmpty() ? was.value(3) : vertices(r.Detail);
                    const QString road = r.State == "I" ? QStringLiteral("~") : was.value(4);
                    // (the length the grid shows, in whole metres)
                    const QString length = QString::number(std::llround(r.Length.toDouble()));
                    // (an end node new in this save that took another number, the
                    // operator agreeing, is stored under that number)
                    const auto endSame = [&](const QString &stored, const QString &shown) {
                        return stored == shown
                            || (renumbered && std::any_of(nodes.cbegin(), nodes.cend(), [&](const TNetRow &n) {
                                    return n.State == "I" && n.ID == shown;
                                }));
                    };
                    if (!endSame(f.value(0), r.FNode) || !endSame(f.value(1), r.TNode) || f.value(2) != length
                        || !sameVertices(f.value(3), shown) || f.value(4) != road)
                        return QStringLiteral("link %1 stored as %2, shown as %3|%4|%5|%6 (road %7, %8 as %9)")
                            .arg(id, after.value(id), r.FNode, r.TNode, length, shown, road, r.State, r.TmpID);
                }
                return QString();
            };
            for (const QString &why : {whole(nodes, "N:"), whole(links, "L:"), whole(tfdts, "T:")})
                if (!why.isEmpty())
                    return fail(why);
            if (!renumbered) {
                for (auto it = before.cbegin(); it != before.cend(); ++it)
                    if (!touched.contains(it.key()) && after.value(it.key()) != it.value())
                        return fail(QStringLiteral("a row the save did not touch changed: %1 was %2, now %3")
                                        .arg(it.key(), it.value(), after.value(it.key(), "(gone)")));
                for (auto it = after.cbegin(); it != after.cend(); ++it)
                    if (!before.contains(it.key()) && !touched.contains(it.key()))
                        return fail("a row the save did not write appeared: " + it.key());
            }
            // the numbers this save deleted or renumbered away
            QSet<QString> gone;
            QHash<QString, QString> movedTo; // the numbers this save renumbered away, and where to
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (!after.contains(it.key()) || after.value(it.key()) != it.value()) {
                    // (a row is written where it stands: under the number another
                    // console renumbered it to)
                    const auto deletedHere = [&](const QList<TNetRow> &rows, const char *kind) {
                        for (const TNetRow &r : rows) {
                            const QString k = QLatin1String(kind) + r.TmpID;
                            const QString at = where.value(k).isEmpty() ? x.MayWhere.value(k) : where.value(k);
                            if (!out.contains(rowKey(r, kind)) && !at.isEmpty() && at == it.key()
                                && (r.State == "D" || (r.State == "M" && at != QLatin1String(kind) + r.ID))) {
                                if (r.State == "M")
                                    movedTo.insert(at, QLatin1String(kind) + r.ID);
                                return true;
                            }
                        }
                        return false;
                    };
                    if (deletedHere(nodes, "N:") || deletedHere(links, "L:") || deletedHere(tfdts, "T:"))
                        gone << it.key();
                }
            // (a row renumbered earlier onto a number this save renumbers away or
            // deletes goes on with it: the numbers it went through are not where it
            // stands, whatever takes them later; one renumbered back to the number
            // it left is the row read there again, changed or not, never gone from it)
            for (auto it = renumberedTo.begin(); it != renumberedTo.end();) {
                if (!gone.contains(*it) || gone.contains(it.key())) {
                    ++it;
                } else if (movedTo.contains(*it) && movedTo.value(*it) != it.key()) {
                    *it = movedTo.value(*it);
                    ++it;
                } else {
                    if (movedTo.value(*it) == it.key()) {
                        // (the consoles that read it there find it there: not deleted)
                        for (int o = 0; o < 5; ++o)
                            if (lastGone.contains(it.key()) && read[o].value(it.key()) == lastGone.value(it.key()))
                                deletedSince[o].remove(it.key());
                        lastGone.remove(it.key());
                    }
                    it = renumberedTo.erase(it);
                }
            }
            for (const QString &k : std::as_const(gone)) {
                lastGone.insert(k, before.value(k));
                if (movedTo.contains(k))
                    renumberedTo.insert(k, movedTo.value(k));
                else
                    renumberedTo.remove(k);
            }
            // (in order: a set's order changes from run to run, and the seed's steps with it)
            QStringList goneInOrder = gone.values();
            goneInOrder.sort();
            recentlyDeleted << goneInOrder;
            for (int o = 0; o < 5; ++o)
                if (o != c)
                    deletedSince[o] += gone;
            // after No the rows left out stay in the console's grid as it edited them
            QList<QPair<int, TNetRow>> kept;
            QSet<QString> keptKeys;
            const auto keep = [&](int layer, const QList<TNetRow> &rows, const char *kind) {
                for (const TNetRow &r : rows)
                    if ((r.State == "M" || r.State == "D" || r.State == "I") && out.contains(rowKey(r, kind))) {
                        kept << qMakePair(layer, r);
                        keptKeys << QLatin1String(kind) + r.TmpID;
                    }
            };
            keep(OvikLayer::Node, nodes, "N:");
            keep(OvikLayer::Link, links, "L:");
            keep(OvikLayer::Tfdt, tfdts, "T:");
            if (pointEd) {
                PointEditorSteps::AppendStored(p);
                if (const QString why = KeptMissing(
                        p->Model().Edited, [&](int) { return p->Model().Rows(); }, kept);
                    !why.isEmpty())
                    return fail(why);
            } else if (keptPage[c]) {
                // (a save that left rows out loads the network again)
                if (!kept.isEmpty())
                    return fail("the console kept its page after No");
                log[run.Log] += " (kept its page)";
                if (const QString why = KeptPageHolds(e, after); !why.isEmpty())
                    return fail(why);
                // what it shows: the tables as its save left them
                read[c] = after;
                deletedSince[c].clear();
                return QString();
            } else if (const QString why = WaitReloaded(e, pages[c].get(), handovers, kept); !why.isEmpty()) {
                return fail(why);
            }
            // the rows kept are still those it read
            QHash<QString, QString> now = Stored();
            for (const QString &k : std::as_const(keptKeys)) {
                if (read[c].contains(k))
                    now.insert(k, read[c].value(k));
                else
                    now.remove(k);
            }
            read[c] = now;
            deletedSince[c].intersect(keptKeys);
            return QString();
        };
        // A save of console c, as the operator starts it: its rows, answers, the
        // tables before it. (The answers of a save started beside another come from
        // the second generator, so that the run's own steps stay those of its seed.)
        QRandomGenerator beside(seed ^ 0x5a5a5a5au);
        bool unseen = false; // two saves' order was not seen: the run ends
        int saves = 0, beside2 = 0; // saves, and those with a second in flight
        const auto prepare = [&](int c, QRandomGenerator &r, const QString &line) {
            TSeededSave run;
            const bool pointEd = c == 3 || c == 4;
            TFormOvikEditor *e = c < 3 ? w[c] : nullptr;
            TSimplePointEditor *p = pointEd ? pe[c - 3].get() : nullptr;
            log << line;
            run.Log = log.size() - 1;
            run.Before = Stored();
            run.Nodes = c == 3 ? p->Model().Rows() : pointEd ? QList<TNetRow>() : e->Model().Rows(OvikLayer::Node);
            run.Links = pointEd ? QList<TNetRow>() : e->Model().Rows(OvikLayer::Link);
            run.Tfdts = c == 4 ? p->Model().Rows() : pointEd ? QList<TNetRow>() : e->Model().Rows(OvikLayer::Tfdt);
            for (int i = 0; i < 3; ++i)
                run.Answers << (r.bounded(2) ? mrYes : mrNo);
            run.Handovers = pointEd || !pages[c] ? 0 : pages[c]->All().count("ovikBeginLayers(");
            return run;
        };
        const auto start = [&](int c) {
            if (c == 3 || c == 4) {
                pe[c - 3]->PageMessage("saveToFile", {NetworkData::EmptyCollection()});
            } else {
                w[c]->Save();
                // (a save that loads the network again has started its loading)
                keptPage[c] = !w[c]->Page()->IsLoading();
            }
        };
        // A save of console c; now and then, when it is to ask nothing, another
        // console (d) starts its save while c's waits for the network's lock behind
        // another writer: both are in flight at once, each on its own worker and
        // connection, both waiting for the lock. The tables between the two are read
        // by a writer queued behind c's: it reads once exactly one of the two saves
        // has taken the lock and let it go (whichever the server let through
        // first: the order is seen, never assumed), and queues again while both
        // still wait. Each save is checked against the tables before and after it,
        // in the order they were made.
        const auto seededSave = [&](int c) -> QString {
            ++saves;
            TSeededSave run = prepare(c, rnd, QStringLiteral("console %1: save").arg(c));
            const auto clash = [&](const QList<TNetRow> &rows, const char *kind) {
                return std::any_of(rows.cbegin(), rows.cend(), [&](const TNetRow &r) {
                    return r.State == "I" && run.Before.contains(QLatin1String(kind) + r.ID);
                });
            };
            const TSeededExpect x = expectOf(c, run);
            const bool alone = beside.bounded(2) == 0 || !x.Due.isEmpty() || !x.MayBe.isEmpty()
                || clash(run.Nodes, "N:") || clash(run.Links, "L:") || clash(run.Tfdts, "T:");
            FBoxes->clear();
            if (alone) {
                for (const int a : run.Answers)
                    FBoxes->enqueue(a);
                start(c);
                run.After = Stored();
                run.Requests = FBoxes->requests();
                return checkSave(c, run);
            }
            const int d = (c + 1 + beside.bounded(4)) % 5;
            run.Answers = {mrNo, mrNo, mrNo}; // (none is asked: unscripted, a question gets No)
            QSqlDatabase admin = TestDb::openAdmin(kDb, QStringLiteral("consoles_look"));
            const auto closeAdmin = qScopeGuard([&] {
                admin = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("consoles_look"));
            });
            // another writer holds the lock until both saves wait for it
            TLockTaker holder(
                QStringLiteral("consoles_holder"), [](QSqlDatabase) { return true; }, true);
            if (!QTest::qWaitFor([&] { return holder.Held.load(); }, PointEditorSteps::WaitBoundMs()))
                return fail(QStringLiteral("the other writer did not take the lock"));
            TSeededSave second;
            QHash<QString, QString> between;
            std::unique_ptr<TLockTaker> reader;
            qsizetype from = -1, to = -1;
            QString trouble;
            // the connections of c's and d's saves waiting for the lock (-1: none
            // seen), and which of the two the reader found gone first (0 c, 1 d)
            std::atomic<qint64> saveOfC{-1}, saveOfD{-1};
            std::atomic<int> wentFirst{-1};
            std::atomic<bool> bothGone{false};
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QSet<qint64> waiting = LockWaiters(admin);
                waiting.remove(holder.Id);
                if (waiting.isEmpty())
                    return;
                // c's save waits for the lock: the reader queues behind it, then d's save
                poll.stop();
                const qint64 first = *waiting.cbegin();
                saveOfC = first;
                reader = std::make_unique<TLockTaker>(
                    QStringLiteral("consoles_between"),
                    [&](QSqlDatabase db) {
                        // which of the two saves still waits for the lock: while both
                        // do (or c's alone, d's never having waited), the reader
                        // queues again; once one has gone, the tables are between them
                        const auto waits = [&db](qint64 id) {
                            QSqlQuery q(db);
                            return id >= 0
                                && q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                                         "ID = %1 AND COMMAND = 'Query' AND INFO LIKE "
                                                         "'%FROM SCS_M_LAYER%FOR UPDATE%'")
                                              .arg(id))
                                && q.next() && q.value(0).toInt() > 0;
                        };
                        const bool cWaits = waits(saveOfC), dWaits = waits(saveOfD);
                        if (cWaits && (dWaits || saveOfD < 0))
                            return false;
                        if (!cWaits && !dWaits && saveOfD >= 0) {
                            bothGone = true; // nothing to read between them
                            return true;
                        }
                        wentFirst = cWaits ? 1 : 0;
                        between = Stored(db);
                        return true;
                    },
                    false);
                if (!QTest::qWaitFor([&] { return LockWaiters(admin).contains(reader->Id); },
                                     PointEditorSteps::WaitBoundMs())) {
                    trouble = "the reader between the saves did not queue";
                    holder.Release();
                    return;
                }
                DM = dms[d]->dm.get();
                second = prepare(
                    d, beside,
                    QStringLiteral("console %1: save, started while console %2's waits for the lock").arg(d).arg(c));
                for (const int a : second.Answers)
                    FBoxes->enqueue(a);
                from = FBoxes->requests().size();
                // once d's save waits as well, the other writer lets go
                QTimer release;
                release.setInterval(5);
                QObject::connect(&release, &QTimer::timeout, [&] {
                    QSet<qint64> now = LockWaiters(admin);
                    now.remove(holder.Id);
                    now.remove(first);
                    now.remove(reader->Id);
                    if (!now.isEmpty()) {
                        release.stop();
                        saveOfD = *now.cbegin();
                        holder.Release();
                    }
                });
                release.start();
                start(d);
                release.stop();
                holder.Release();
                to = FBoxes->requests().size();
                DM = dms[c]->dm.get();
            });
            poll.start();
            start(c);
            poll.stop();
            holder.Release();
            if (!trouble.isEmpty())
                return fail(trouble);
            const QList<TMsgDlgRequest> all = FBoxes->requests();
            if (from < 0) {
                // (c's save never waited for the lock: it was refused before)
                log[run.Log] += " (alone)";
                run.After = Stored();
                run.Requests = all;
                return checkSave(c, run);
            }
            if (!QTest::qWaitFor([&] { return reader->Done.load(); }, PointEditorSteps::WaitBoundMs()))
                return fail(QStringLiteral("the reader between the two saves did not end"));
            if (between.isEmpty() && bothGone) {
                // The server let both saves through before the reader: what each did
                // alone cannot be told, and what the consoles hold no longer follows
                // from the run. It ends here (the steps so far held).
                log[run.Log] += QStringLiteral(" (console %1's save went beside it; both went before the reader, "
                                               "the run ends here)")
                                    .arg(d);
                unseen = true;
                return QString();
            }
            if (between.isEmpty())
                return fail(QStringLiteral("the tables between the two saves were not read"));
            ++beside2;
            run.Requests = all.mid(0, from) + all.mid(to);
            second.Requests = all.mid(from, to - from);
            // checked in the order the server let them through
            const bool dFirst = wentFirst == 1;
            if (dFirst)
                log[second.Log] += " (went first)";
            TSeededSave &earlier = dFirst ? second : run, &later = dFirst ? run : second;
            const int earlierConsole = dFirst ? d : c, laterConsole = dFirst ? c : d;
            earlier.After = between;
            later.Before = between;
            later.After = Stored();
            DM = dms[earlierConsole]->dm.get();
            if (const QString why = checkSave(earlierConsole, earlier); !why.isEmpty()) {
                DM = dms[c]->dm.get();
                return why;
            }
            DM = dms[laterConsole]->dm.get();
            const QString why = checkSave(laterConsole, later);
            DM = dms[c]->dm.get();
            return why;
        };
        for (int step = 0; step < steps && !unseen; ++step) {
            // consoles 0-2 the network editors, 3 the node editor, 4 the detector
            // editor (the two a quarter of the steps), 5 the link and node tools (now
            // and then: each stores a whole table)
            int c = rnd.bounded(100) == 0 ? 5 : rnd.bounded(4);
            if (c == 3)
                c += rnd.bounded(2);
            DM = c < 5 ? dms[c]->dm.get() : FDm->dm.get();
            const bool pointEd = c == 3 || c == 4;
            TFormOvikEditor *e = c < 3 ? w[c] : nullptr;
            TSimplePointEditor *p = pointEd ? pe[c - 3].get() : nullptr;
            const int op = c == 5 ? 30 + rnd.bounded(2)
                : pointEd         ? (rnd.bounded(4) == 0 ? 11 : 20 + rnd.bounded(4))
                                  : rnd.bounded(12);
            const QString name = QStringLiteral("s%1").arg(step);
            QString did;
            if (op >= 30) { // the link or node tool stores a file over its table
                const QHash<QString, QString> before = Stored();
                const QString why = ToolImport(op == 31, rnd, recentlyDeleted, files.path(), &did);
                log << QStringLiteral("console 5: ") + did;
                if (!why.isEmpty())
                    return fail(why);
                const QHash<QString, QString> after = Stored();
                QStringList gone;
                for (auto it = before.cbegin(); it != before.cend(); ++it)
                    if (!after.contains(it.key()))
                        gone << it.key();
                gone.sort();
                recentlyDeleted << gone;
                for (int o = 0; o < 5; ++o)
                    deletedSince[o] += QSet<QString>(gone.cbegin(), gone.cend());
                renumberedTo.removeIf([&](const auto &it) { return it.key().startsWith(op == 31 ? "N:" : "L:"); });
                lastGone.removeIf([&](const auto &it) { return it.key().startsWith(op == 31 ? "N:" : "L:"); });
                continue;
            }
            if (op >= 20) { // the node (detector) editor moves, renames, deletes or adds a point
                const char *what = c == 3 ? "node" : "detector";
                if (op == 23) {
                    const int layer = c == 3 ? OvikLayer::Node : OvikLayer::Tfdt;
                    const QString id = newNumber(
                        [&](const QString &n) {
                            const QList<TNetRow> &rows = p->Model().Rows();
                            return std::any_of(rows.cbegin(), rows.cend(), [&](const TNetRow &r) { return r.ID == n; });
                        },
                        layer);
                    if (id.isEmpty())
                        continue;
                    p->PageMessage("insertNode", {coord(37.5), coord(127.1), ++nextKey});
                    p->EditCell(0, 0, id);
                    p->EditCell(0, 1, name);
                    did = QStringLiteral("%1 editor: new %1 %2").arg(what, id);
                } else {
                    QList<int> rows;
                    for (int i = 0; i < p->Model().Rows().size(); ++i)
                        if (p->Model().Rows().at(i).State != "D")
                            rows << i;
                    if (rows.isEmpty())
                        continue;
                    const int r = rows[rnd.bounded(int(rows.size()))];
                    const TNetRow n = p->Model().Rows().at(r);
                    if (op == 20)
                        p->PageMessage("updateNode", {coord(37.5), coord(127.1), n.KeyValue});
                    else if (op == 21)
                        p->EditCell(r, 1, name);
                    else
                        p->PageMessage("deleteNode", {n.KeyValue});
                    did = QStringLiteral("%1 editor: %2 %1 %3")
                              .arg(what,
                                   op == 20       ? "move"
                                       : op == 21 ? "rename"
                                                  : "delete",
                                   n.ID);
                }
            } else if (op == 0 || op == 1) { // move or rename a node
                const int r = pick(e, OvikLayer::Node);
                if (r < 0)
                    continue;
                const TNetRow n = e->Model().Rows(OvikLayer::Node).at(r);
                if (op == 0 && c == 0 && onMap("nodeObj", n.KeyValue)) {
                    const QString lat = coord(37.5), lng = coord(127.1);
                    if (!mapEdit(QStringLiteral("(function () { var l = nodeObj['%1']; l.setLatLng([%2, %3]); "
                                                "map.fire(L.Draw.Event.EDITED, {layers: L.layerGroup([l])}); })();")
                                     .arg(n.KeyValue)
                                     .arg(lat, lng),
                                 [&] {
                                     const int i = e->Model().FindByKey(OvikLayer::Node, n.KeyValue);
                                     return i >= 0
                                         && std::fabs(e->Model().Rows(OvikLayer::Node).at(i).Lat.toDouble()
                                                      - lat.toDouble())
                                         < 1e-9;
                                 }))
                        return fail("a node moved on the map did not move in the grid: " + n.ID);
                } else if (op == 0)
                    e->PageMessage("controller", {1, 3, n.ID, n.Name, coord(37.5), coord(127.1), "", n.KeyValue});
                else
                    e->EditCell(OvikLayer::Node, r, TOvikCol::Name, name);
                did = QStringLiteral("%1 node %2").arg(op == 0 ? "move" : "rename", n.ID);
            } else if (op == 2) {
                const int r = pick(e, OvikLayer::Node);
                if (r < 0)
                    continue;
                const TNetRow n = e->Model().Rows(OvikLayer::Node).at(r);
                if (c == 0 && onMap("nodeObj", n.KeyValue)) {
                    if (!mapEdit(QStringLiteral("map.fire(L.Draw.Event.DELETED, {layers: "
                                                "L.layerGroup([nodeObj['%1']])});")
                                     .arg(n.KeyValue),
                                 [&] {
                                     const int i = e->Model().FindByKey(OvikLayer::Node, n.KeyValue);
                                     return i < 0 || e->Model().Rows(OvikLayer::Node).at(i).State == "D";
                                 }))
                        return fail("a node deleted on the map stayed in the grid: " + n.ID);
                } else
                    e->PageMessage("controller", {1, 4, n.ID, "", "", "", "", n.KeyValue});
                did = "delete node " + n.ID;
            } else if (op == 3 || op == 4) { // a new node or link
                const int layer = op == 3 ? OvikLayer::Node : OvikLayer::Link;
                const QString id
                    = newNumber([&](const QString &n) { return e->Model().FindByID(layer, n) >= 0; }, layer);
                if (id.isEmpty())
                    continue;
                const qint64 key = ++nextKey;
                if (c == 0 && map) {
                    // drawn on the map, then numbered (and joined) in the grid
                    const QList<TNetRow> had = e->Model().Rows(layer);
                    const QString js = op == 3
                        ? QStringLiteral("map.fire(L.Draw.Event.CREATED, {layerType: 'circlemarker', layer: "
                                         "L.circleMarker([%1, %2])});")
                              .arg(coord(37.5), coord(127.1))
                        : QStringLiteral("map.fire(L.Draw.Event.CREATED, {layerType: 'polyline', layer: "
                                         "L.polyline(%1)});")
                              .arg(mapLine());
                    if (!mapEdit(js, [&] { return drawnRow(e, layer, had) >= 0; }))
                        return fail(QStringLiteral("a %1 drawn on the map did not reach the grid")
                                        .arg(op == 3 ? "node" : "link"));
                    const int r = drawnRow(e, layer, had);
                    e->EditCell(layer, r, TOvikCol::ID, id);
                    if (op == 3) {
                        e->EditCell(layer, r, TOvikCol::Name, name);
                    } else {
                        e->EditCell(layer, r, TOvikCol::FNode, "15");
                        e->EditCell(layer, r, TOvikCol::TNode, "16");
                    }
                } else if (op == 3)
                    e->PageMessage("controller", {1, 2, id, name, coord(37.5), coord(127.1), "", key});
                else
                    e->PageMessage("controller", {2, 2, id, "15", "16", "100", line(), key});
                did = QStringLiteral("new %1 %2").arg(op == 3 ? "node" : "link", id);
            } else if (op == 5 || op == 6 || op == 7) { // reshape, delete, renumber a link
                const int r = pick(e, OvikLayer::Link);
                if (r < 0)
                    continue;
                const TNetRow l = e->Model().Rows(OvikLayer::Link).at(r);
                const bool shown = c == 0 && (op == 5 || op == 6) && onMap("linkObj", l.KeyValue);
                const auto linkRow = [&]() -> TNetRow {
                    const int i = e->Model().FindByKey(OvikLayer::Link, l.KeyValue);
                    return i < 0 ? TNetRow() : e->Model().Rows(OvikLayer::Link).at(i);
                };
                if (op == 5 && shown) {
                    if (!mapEdit(QStringLiteral("(function () { var l = linkObj['%1']; l.setLatLngs(%2); "
                                                "map.fire(L.Draw.Event.EDITED, {layers: L.layerGroup([l])}); })();")
                                     .arg(l.KeyValue)
                                     .arg(mapLine()),
                                 [&] { return linkRow().Detail != l.Detail && !linkRow().Detail.isEmpty(); }))
                        return fail("a link reshaped on the map kept its shape in the grid: " + l.ID);
                    did = "reshape link " + l.ID;
                } else if (op == 6 && shown) {
                    if (!mapEdit(QStringLiteral("map.fire(L.Draw.Event.DELETED, {layers: "
                                                "L.layerGroup([linkObj['%1']])});")
                                     .arg(l.KeyValue),
                                 [&] {
                                     // (a drawn link leaves the grid)
                                     return e->Model().FindByKey(OvikLayer::Link, l.KeyValue) < 0
                                         || linkRow().State == "D";
                                 }))
                        return fail("a link deleted on the map stayed in the grid: " + l.ID);
                    did = "delete link " + l.ID;
                } else if (op == 5) {
                    e->PageMessage("controller", {2, 3, l.ID, l.FNode, l.TNode, "150", line(), l.KeyValue});
                    did = "reshape link " + l.ID;
                } else if (op == 6) {
                    e->PageMessage("controller", {2, 4, l.ID, "", "", "", "", l.KeyValue});
                    did = "delete link " + l.ID;
                } else {
                    const QString id
                        = newNumber([&](const QString &n) { return e->Model().FindByID(OvikLayer::Link, n) >= 0; },
                                    OvikLayer::Link);
                    if (id.isEmpty())
                        continue;
                    e->EditCell(OvikLayer::Link, r, TOvikCol::ID, id);
                    did = QStringLiteral("renumber link %1 -> %2").arg(l.ID, id);
                }
            } else if (op == 8 || op == 9) { // rename or delete a detector
                const int r = pick(e, OvikLayer::Tfdt);
                if (r < 0)
                    continue;
                const TNetRow t = e->Model().Rows(OvikLayer::Tfdt).at(r);
                if (op == 8)
                    e->EditCell(OvikLayer::Tfdt, r, TOvikCol::Name, name);
                else
                    e->PageMessage("controller", {3, 4, t.ID, "", "", "", "", t.KeyValue});
                did = QStringLiteral("%1 detector %2").arg(op == 8 ? "rename" : "delete", t.ID);
            } else { // save, with random answers
                if (const QString why = seededSave(c); !why.isEmpty())
                    return why;
                continue;
            }
            log << QStringLiteral("console %1: %2").arg(c).arg(did);
            if (!mapFault.isEmpty())
                return fail(mapFault);
        }
        for (TFormOvikEditor *e : w) {
            e->setAttribute(Qt::WA_DeleteOnClose, false);
            delete e;
        }
        qInfo("seed %u: %d saves, %d of them with another console's save in flight%s", seed, saves, beside2,
              unseen ? " (ended early: two saves went before the reader between them)" : "");
        return QString();
    }

    void seededConsoles_data()
    {
        QTest::addColumn<quint32>("seed");
        // seeds that ever failed stay here as rows of their own
        // (1010 and 1023: a delete over a number another console reused, put in by
        // hand, deleted that console's new link; the first ten seeds missed it.
        // 1006 and 1025: a new link with the end nodes and length of the deleted link
        // whose number it took was taken for the link read, and a delete removed it.
        // 1019: a row deleted here was followed through a renumber onto a number
        // another row of the save was read with, since deleted already and now
        // another console's new link, and the question named that link; with the
        // renumbers followed by the row they moved it failed again: a delete was
        // followed through a chain of renumbers onto a number between, since used
        // again by another console's new link.
        // 1008 and 1024: with two saves in flight at once, a delete over a number
        // another console reused, put in by hand, deleted that console's new link;
        // the fifteen seeds before missed it.
        // 1003: a reshaped link whose number another console had since given to
        // another row was checked against that row; it is stored whole as this
        // console read it, road name too)
        QList<quint32> seeds{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1003, 1006, 1008, 1010, 1019, 1023, 1024, 1025};
        // SC_CONSOLES_SEEDS=N runs N more seeds
        const int more = qEnvironmentVariableIntValue("SC_CONSOLES_SEEDS");
        for (int i = 0; i < more; ++i)
            if (!seeds.contains(quint32(1000 + i)))
                seeds << quint32(1000 + i);
        // SC_SEED_SHARE=k/n: every n-th seed from the k-th (counted from 1) only, so
        // that the seeds run as several tests, each within the limit of one run
        // (the two seeds with the real page fall into different shares)
        const QStringList share = qEnvironmentVariable("SC_SEED_SHARE").split(QLatin1Char('/'));
        const int k = share.value(0).toInt();
        const int n = share.value(1).toInt();
        const bool shared = k >= 1 && k <= n;
        for (qsizetype i = 0; i < seeds.size(); ++i)
            if (!shared || i % n == k - 1)
                QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seeds.at(i)))) << seeds.at(i);
    }
    void seededConsoles()
    {
        QFETCH(quint32, seed);
        // (ctest runs them as a test of their own, tst_network_consoles_seeds)
        if (qEnvironmentVariable("SC_CONSOLES_SEEDED") == QLatin1String("apart"))
            QSKIP("the seeded runs run apart");
        QVERIFY(TestDb::runScript(kDb, Detectors()));
        const int steps
            = qEnvironmentVariableIsSet("SC_CONSOLES_STEPS") ? qEnvironmentVariableIntValue("SC_CONSOLES_STEPS") : 200;
        // (the real page takes its time: two seeds have it)
        const QString failure = SeededRun(seed, steps, seed == 1 || seed == 2);
        if (!failure.isEmpty())
            qWarning().noquote() << failure; // every step (the failure message is cut short)
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A save followed at once by an edit of the same link, while the page is still
    // loading again and the grids have their rows: the second save asks nothing.
    void ownSaveThenEditAgain()
    {
        TFormOvikEditor *a = OpenEditor();
        const std::shared_ptr<TPage> page = FPage;
        a->PageMessage("controller",
                       {2, 3, "10", "15", "16", "15000", "LINESTRING(127.1 37.5,127.15 37.55,127.2 37.6)", "10"});
        page->Wait = true; // the page loads again slowly: its set-up comes after the grids
        a->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QTRY_VERIFY_WITH_TIMEOUT(a->Model().Rows(OvikLayer::Link).size() == 2, 60000);
        FBoxes->clear();
        a->EditCell(OvikLayer::Link, Row(a, OvikLayer::Link, "10"), TOvikCol::TNode, "17");
        a->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT NODE_FID, NODE_TID FROM SCS_M_LINK WHERE LINK_ID = '10'"), QStringList{"15|17"});
        QCOMPARE(LayerMismatch(FOwn), QString());
        page->Wait = false;
        Close({a});
    }

    // A console opened before another console's save loads again: its page gets
    // the stored layers that go with the rows its grids show, and its save of an
    // unrelated link (the page sending the other's link as drawn) asks nothing.
    void reloadAfterOthersSave()
    {
        TFormOvikEditor *a = OpenEditor();
        TFormOvikEditor *b = OpenEditor();
        const std::shared_ptr<TPage> pageB = FPage;
        const QString before = DM->G_LinkGeoJson;
        const QString moved = "LINESTRING(127.1 37.5,127.17 37.57,127.2 37.6)";
        a->PageMessage("controller", {2, 3, "10", "1111111111", "16", "15000", moved, "10"});
        a->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        // B's console still holds the layer it read before A's save; B loads again.
        DM->G_LinkGeoJson = before;
        b->Reload();
        QTRY_VERIFY_WITH_TIMEOUT(pageB->LastLayers().contains("window.loadEndEx(\"link\")")
                                     && b->Model().Rows(OvikLayer::Link).size() == 2,
                                 60000);
        for (const char *k : {"node", "link", "tfdt"})
            b->PageMessage("loadEndEx", {k});
        QCOMPARE(b->Model().Rows(OvikLayer::Link).at(Row(b, OvikLayer::Link, "10")).FNode,
                 QStringLiteral("1111111111"));
        QVERIFY2(pageB->LastLayers().contains("1111111111"), "the page was given the layer read before A's save");
        QVERIFY(pageB->LastLayers().contains("127.17"));
        // the page sends link 10 as it draws it; the operator changes link 11
        FBoxes->clear();
        b->PageMessage("controller", {2, 3, "10", "1111111111", "16", "15000", moved, "10"});
        b->EditCell(OvikLayer::Link, Row(b, OvikLayer::Link, "11"), TOvikCol::TNode, "15");
        b->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK ORDER BY LINK_ID"),
                 (QStringList{"10|1111111111|16", "11|16|15"}));
        QCOMPARE(Rows("SELECT POINT_LAT FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10' AND NUM = 2"),
                 QStringList{"37.57"});
        QCOMPARE(LayerMismatch(FOwn), QString());
        Close({a, b});
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstNetworkConsoles t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_network_consoles.moc"

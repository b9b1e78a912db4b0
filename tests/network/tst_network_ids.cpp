// Identifiers and coordinates of the road network as the node, detector and
// network editors keep them: identifiers are whole numbers of at most 10 digits,
// kept and compared as their numbers; coordinates are numbers; a value that is not
// is refused with its message in the window's language and nothing is stored. The
// link and node imports refuse such identifiers by the same rule and read exponent
// notation as its value before they cut it; their export never leaves a cut file
// reported as saved. A save whose rows are committed is reported as saved even
// when the layer file fails, with that failure named; the node and detector
// editors delete before they write. The network editor's loads merge with what
// the operator drew or changed on its page before they answered; the tools' open
// dialog starts on the .js filter.
#include <QDeadlineTimer>
#include <QDir>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <future>
#include <memory>
#include <chrono>
#include <thread>
#include <sys/resource.h>

#include "CheckDb.h"
#include "NetTestData.h"
#include "FileSizeLimit.h"
#include "PointEditorSteps.h"
#include "CoreKitSupport.h"
#include "QuietMapPage.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "network/NetworkImport.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/OvikEditor.h"
#include "network/PointEditor.h"
#include "network/untLinkTool.h"
#include "network/untNodeTool.h"
#include "network/untSimpleNodeEditor.h"
#include "core/texts/KitTexts.h"
#include "TestDbAdmin.h"

namespace {

const char *const kDb = "tst_network_ids";

QStringList Column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(sql))
        return {QStringLiteral("<error>")};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

const char *const kNodes = "SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID";
const char *const kTfdts = "SELECT TFDT_ID, TFDT_NAME, TFDT_LAT, TFDT_LNG FROM SCS_M_TFDT ORDER BY TFDT_ID";

QString LinkFile(const QString &linkId, const QString &fNode, const QString &coordinates)
{
    return QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                          "{\"LINK_ID\":%1,\"F_NODE\":%2,\"T_NODE\":\"2\"},\"geometry\":{\"type\":\"LineString\","
                          "\"coordinates\":%3}}]}")
        .arg(linkId, fNode, coordinates);
}

const char *const kLinks = "SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK ORDER BY LINK_ID";

// An import file of the given features.
QString Collection(const QStringList &features)
{
    return QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[%1]}").arg(features.join(QLatin1Char(',')));
}

// A link feature; `nodes` the members of its node pair, as written in the file.
QString LinkFeature(const QString &linkId, const QString &nodes)
{
    return QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":%1,%2},\"geometry\":"
                          "{\"type\":\"LineString\",\"coordinates\":[[127.1,37.5],[127.2,37.6]]}}")
        .arg(linkId, nodes);
}

QString NodeFeature(const QString &nodeId, const QString &coordinates)
{
    return QStringLiteral("{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":%1,\"NODE_NAME\":\"n\"},"
                          "\"geometry\":{\"type\":\"Point\",\"coordinates\":%2}}")
        .arg(nodeId, coordinates);
}

QString NotWholeNumber(int feature, const QString &member, const QString &value)
{
    // the refusal names the file the tool loaded first
    return QStringLiteral("파일: import.geojson\n%1번째 피처의 %2 값 \"%3\"은(는) 10자리 이하의 정수가 아닙니다.")
        .arg(feature)
        .arg(member, value);
}

// The data module's layer texts as the main window reads them at start.
void TakeStoredLayers()
{
    QSqlQuery q(DM->Con());
    QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
    while (q.next())
        (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TstNetworkIds : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TRecordingLoadPage> FPage, FOvikPage;
    ScriptedMsgDlg *FBoxes = nullptr;
    QTemporaryDir FFiles;

    std::unique_ptr<TSimplePointEditor> Open(bool node)
    {
        auto w = PointEditorSteps::Open(node);
        PointEditorSteps::AppendStored(w.get());
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        PointEditorSteps::InstallRecordingPages(&FPage);
        PointEditorSteps::InstallNetworkEditorPages(&FOvikPage);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetPointEditorHost({});
        SetOvikEditorHost({});
        delete FBoxes;
        FDm.reset();
    }
    void init()
    {
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        PointEditorSteps::ResetNetwork(kDb);
        if (QTest::currentTestFailed())
            return;
        QFile::remove(QDir(DM->G_APP_PATH).filePath("layers/nodeGeoJson.js"));
        FBoxes->clear();
    }

    // A cell edit of an identifier or coordinate that does not fit is refused with
    // the column's message; the same value put into a new row by other means is
    // refused at the save, and nothing is stored.
    void pointValues_data()
    {
        QTest::addColumn<bool>("node");
        QTest::addColumn<int>("column"); // 0 ID, 2 Lat, 3 Lng
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("english");
        QTest::newRow("node id with letters") << true << 0 << "12AB'x" << "노드 ID값을 확인바랍니다." << false;
        QTest::newRow("node id in exponent notation") << true << 0 << "-5.5e3" << "노드 ID값을 확인바랍니다." << false;
        QTest::newRow("node id of 11 digits") << true << 0 << "12345678901" << "노드 ID값을 확인바랍니다." << false;
        QTest::newRow("node id with a point") << true << 0 << "12.5" << "노드 ID값을 확인바랍니다." << false;
        QTest::newRow("node latitude abc") << true << 2 << "abc" << "위도값을 확인바랍니다." << false;
        QTest::newRow("node longitude 127,1") << true << 3 << "127,1" << "경도값을 확인바랍니다." << false;
        QTest::newRow("detector id negative") << false << 0 << "-7" << "검지기 ID값을 확인바랍니다." << false;
        QTest::newRow("detector latitude 3x.5") << false << 2 << "3x.5" << "위도값을 확인바랍니다." << false;
        QTest::newRow("node latitude beyond the pole") << true << 2 << "90.5" << "위도값을 확인바랍니다." << false;
        QTest::newRow("detector longitude past -180") << false << 3 << "-180.5" << "경도값을 확인바랍니다." << false;
        QTest::newRow("node latitude in exponent notation") << true << 2 << "3.78e1" << "위도값을 확인바랍니다." << false;
        QTest::newRow("detector latitude a point alone") << false << 2 << "37." << "위도값을 확인바랍니다." << false;
        // in English: the identifier's message in the window's language, the
        // coordinates' with the texts of each editor's table (the node editor's are
        // fixed Korean texts in both languages)
        QTest::newRow("node id in English") << true << 0 << "12AB'x" << "Check Node ID value." << true;
        QTest::newRow("detector id in English") << false << 0 << "-7" << "Check Detector ID value." << true;
        QTest::newRow("detector latitude in English") << false << 2 << "abc" << "Check Lat value." << true;
        QTest::newRow("node longitude in English") << true << 3 << "abc" << "경도값을 확인바랍니다." << true;
    }

    void pointValues()
    {
        QFETCH(bool, node);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(bool, english);
        if (english)
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        const QString table = QString::fromLatin1(node ? kNodes : kTfdts);
        const QStringList before = Column(table);
        auto w = Open(node);
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "new"));
        const TNetRow kept = w->Model().Rows().at(0);
        FBoxes->clear();
        QVERIFY(!w->EditCell(0, column, value));
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, message);
        const TNetRow after = w->Model().Rows().at(0);
        QCOMPARE(after.ID, kept.ID);
        QCOMPARE(after.Lat, kept.Lat);
        QCOMPARE(after.Lng, kept.Lng);

        // the value reaches the row without the cell editor: the save refuses it
        TNetRow &r = w->Model().Rows()[0];
        (column == 0 ? r.ID : column == 2 ? r.Lat : r.Lng) = value;
        FBoxes->clear();
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, message);
        QCOMPARE(Column(table), before);
    }

    // What the identifier and coordinate cells take: an identifier is kept as its
    // number (the pages read it with parseInt), a coordinate as any decimal number
    // of the globe, also a whole one as the tables give it back; the row is stored
    // so, as an independent query reads it.
    void pointValuesTaken_data()
    {
        QTest::addColumn<bool>("node");
        QTest::addColumn<int>("column"); // 0 ID, 2 Lat, 3 Lng
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored"); // the new row as stored
        QTest::newRow("node id with leading zeros") << true << 0 << "0018" << "18|new|37.8|127.4";
        QTest::newRow("node longitude a whole number") << true << 3 << "127" << "18|new|37.8|127";
        QTest::newRow("detector latitude south of the equator") << false << 2 << "-33.5" << "18|new|-33.5|127.4";
        QTest::newRow("detector id with blanks and a zero") << false << 0 << " 019 " << "19|new|37.8|127.4";
        QTest::newRow("node id 0 of ten digits") << true << 0 << "0000000000" << "0|new|37.8|127.4";
    }
    void pointValuesTaken()
    {
        QFETCH(bool, node);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        const QString table = QString::fromLatin1(node ? kNodes : kTfdts);
        QStringList expected = Column(table);
        expected << stored;
        expected.sort();
        auto w = Open(node);
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "new"));
        FBoxes->clear();
        QVERIFY(w->EditCell(0, column, value));
        QCOMPARE(FBoxes->count(), 0);
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        QCOMPARE(FBoxes->count(), 0); // the box follows the page's next end
        QStringList actual = Column(table);
        actual.sort();
        QCOMPARE(actual, expected);
    }

    // A stored point deleted and its number given to another in the same save:
    // the new point is stored under the number (the deleted row goes first), as
    // an independent query reads it.
    void numberOfDeletedPointReused_data()
    {
        QTest::addColumn<bool>("node");
        QTest::addColumn<bool>("renumber");   // a stored point takes the number, else a new one
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new detector under a deleted detector's number")
            << false << false << QStringList{"1|new|37.8|127.4", "2|   |37.52|127.12", "3|<null>|37.53|127.13"};
        QTest::newRow("stored node renumbered to a deleted node's number")
            << true << true << QStringList{"16|시청앞|37.5|127.1", "17||37.7|127.3"};
    }
    void numberOfDeletedPointReused()
    {
        QFETCH(bool, node);
        QFETCH(bool, renumber);
        QFETCH(QStringList, expected);
        auto w = Open(node);
        if (renumber) {
            // the second stored point (16) deleted, the first (15, a row above it) given its number
            w->PageMessage("deleteNode", {102});
            QVERIFY(w->EditCell(0, 0, "16"));
        } else {
            // the first stored detector (1) deleted, a new one (on top) given its number
            w->PageMessage("deleteNode", {101});
            w->PageMessage("insertNode", {"37.8", "127.4", 200});
            QVERIFY(w->EditCell(0, 0, "1"));
            QVERIFY(w->EditCell(0, 1, "new"));
        }
        FBoxes->clear();
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        QCOMPARE(FBoxes->count(), 0);
        QCOMPARE(Column(QString::fromLatin1(node ? kNodes : kTfdts)), expected);
    }

    // One number written two ways is one point on the pages: a new identifier
    // that names a stored number with or without leading zeros is refused by the
    // save's duplicate check, and nothing is stored.
    void pointIdsByNumber_data()
    {
        QTest::addColumn<bool>("node");
        QTest::addColumn<QString>("stored"); // a row put into the table first, or empty
        QTest::addColumn<QString>("typed");
        QTest::newRow("typed with a leading zero, stored without") << true << QString() << "015";
        QTest::newRow("stored with a leading zero, typed without")
            << true << "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES ('07', 'old', 37.1, 127.1)"
            << "7";
        QTest::newRow("detector typed 0002 while 2 is stored") << false << QString() << "0002";
    }
    void pointIdsByNumber()
    {
        QFETCH(bool, node);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        if (!stored.isEmpty())
            QVERIFY(TestDb::runScript(kDb, stored));
        const QString table = QString::fromLatin1(node ? kNodes : kTfdts);
        const QStringList before = Column(table);
        auto w = Open(node);
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, typed));
        QVERIFY(w->EditCell(0, 1, "new"));
        FBoxes->clear();
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_DuplicateDataMsg));
        QCOMPARE(Column(table), before);
    }
    // The rows are committed and then the layer file cannot be put in place (its
    // folder is moved away while the rows are written): the save is reported as
    // saved, naming the file's failure; the rows stay. The row's insert waits on a
    // lock that a second session holds until the folder has been moved, so the
    // order holds however slowly either side runs.
    void layerFileFailsAfterCommit()
    {
        const QString layers = QDir(DM->G_APP_PATH).filePath("layers");
        const QString moved = layers + ".moved";
        QDir(moved).removeRecursively();
        QVERIFY(TestDb::runScript(kDb, "CREATE TRIGGER SLOW_NODE BEFORE INSERT ON SCS_M_NODE FOR EACH ROW "
                                       "SET @held = GET_LOCK('tst_network_ids_node', 300)"));
        auto w = Open(true);
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "new"));
        FBoxes->clear();
        std::promise<bool> locked;
        std::future<bool> lockTaken = locked.get_future();
        std::atomic<bool> folderMoved{false};
        std::thread mover([&] {
            const QString cn = QStringLiteral("tst_network_ids_mover");
            {
                // The administrative account: the console's account sees no other
                // session in the process list, and the save's statement gives up
                // after the connection's read time-out (5 s), well after this
                // watch has seen it wait.
                QSqlDatabase db = TestDb::openAdmin(kDb, cn);
                QSqlQuery q(db);
                const bool ok = q.exec("SELECT GET_LOCK('tst_network_ids_node', 60)") && q.next() && q.value(0).toInt() == 1;
                locked.set_value(ok);
                if (ok) {
                    // until the save's insert waits on the lock
                    bool waiting = false;
                    for (QDeadlineTimer until(120000); !waiting && !until.hasExpired();) {
                        waiting = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                                                        "AND STATE = 'User lock'").arg(QLatin1String(kDb)))
                                  && q.next() && q.value(0).toInt() > 0;
                        if (!waiting)
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    folderMoved = waiting && QDir().rename(layers, moved);
                    q.exec("SELECT RELEASE_LOCK('tst_network_ids_node')");
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(cn);
        });
        const bool lockHeld = lockTaken.get();
        if (lockHeld)
            w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        mover.join();
        QVERIFY(TestDb::runScript(kDb, "DROP TRIGGER SLOW_NODE"));
        QVERIFY(lockHeld);
        QVERIFY(folderMoved);
        QVERIFY(QDir().rename(moved, layers));
        QVERIFY(Column(kNodes).contains(QStringLiteral("18|new|37.8|127.4")));
        QVERIFY(!QFile::exists(layers + "/nodeGeoJson.js"));
        w->PageMessage("loadEnd", {}); // the page loaded again
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY2(FBoxes->last().text.startsWith(QStringLiteral("저장되었으나 레이어 파일을 쓰지 못했습니다: ")),
                 qPrintable(FBoxes->last().text));
        QVERIFY2(FBoxes->last().text.contains(QStringLiteral("nodeGeoJson.js")), qPrintable(FBoxes->last().text));
        QCOMPARE(FBoxes->last().kind, mkWarning);
    }

    // The node editor's layer file cannot even be made (where its folder should
    // be stands a file): the rows are saved all the same and the save says so,
    // naming the file that failed.
    void layerFolderUnusable()
    {
        const QString layers = QDir(DM->G_APP_PATH).filePath("layers");
        QVERIFY(QDir(layers).removeRecursively());
        QVERIFY(WriteFile(layers, "not a folder"));
        auto w = Open(true);
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "new"));
        FBoxes->clear();
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        const QStringList stored = Column(kNodes);
        const QByteArray blocker = FileBytes(layers);
        QVERIFY(QFile::remove(layers));
        QVERIFY(QDir().mkpath(layers));
        QVERIFY(stored.contains(QStringLiteral("18|new|37.8|127.4")));
        QCOMPARE(blocker, QByteArray("not a folder"));
        QCOMPARE(FBoxes->count(), 0);
        w->PageMessage("loadEnd", {}); // the page loaded again
        QCOMPARE(FBoxes->count(), 1);
        const QString text = FBoxes->last().text;
        QVERIFY2(text.startsWith(QStringLiteral("저장되었으나 레이어 파일을 쓰지 못했습니다: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("nodeGeoJson.js")), qPrintable(text));
        QCOMPARE(FBoxes->last().kind, mkWarning);
    }

    // A save whose rows are committed and whose layer file then cannot be written
    // (the disk as good as full: no file of this process grows past 16 bytes) is
    // reported as saved with the failed file named; the rows are in the tables and
    // no layer file is replaced by a cut one. The network editor's page save and
    // the node editor's save alike.
    void layerFileCutAfterCommit_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row"); // the saved row as stored
        QTest::addColumn<bool>("english");
        QTest::newRow("network editor") << true << "SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK ORDER BY LINK_ID"
                                        << "30|15|17" << false;
        QTest::newRow("node editor") << false << kNodes << "18|new|37.8|127.4" << false;
        QTest::newRow("network editor in English")
            << true << "SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK ORDER BY LINK_ID" << "30|15|17" << true;
        QTest::newRow("node editor in English") << false << kNodes << "18|new|37.8|127.4" << true;
    }
    void layerFileCutAfterCommit()
    {
        QFETCH(bool, network);
        QFETCH(QString, table);
        QFETCH(QString, row);
        QFETCH(bool, english);
        if (english)
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        TakeStoredLayers();
        const QString layers = QDir(DM->G_APP_PATH).filePath("layers");
        const QByteArray old = "var nodeGeoJson = {\"type\":\"FeatureCollection\",\"features\":[]};";
        QVERIFY(WriteFile(layers + "/nodeGeoJson.js", old));
        QVERIFY(WriteFile(layers + "/linkGeoJson.js", old));
        const QStringList before = Column(table);
        const QString collection = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"a\":1}]}");
        if (network) {
            auto *w = PointEditorSteps::OpenNetworkEditor(&FOvikPage);
            QCOMPARE(w->Model().Rows(OvikLayer::Link).size(), 2);
            // a link drawn from node 15 to node 17
            w->PageMessage("controller", {2, 2, "30", "15", "17", "5", "LINESTRING(127.1 37.5,127.3 37.7)", "30"});
            FBoxes->clear();
            {
                TFileSizeLimit full(16);
                w->PageMessage("saveToDBEx", {collection, collection, true});
            }
            QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '30'"), QStringList{"2"});
            // reloaded from the tables
            QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size(), 3, 30000);
            for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
            QVERIFY(w->close());
        } else {
            auto w = Open(true);
            w->PageMessage("insertNode", {"37.8", "127.4", 200});
            QVERIFY(w->EditCell(0, 0, "18"));
            QVERIFY(w->EditCell(0, 1, "new"));
            FBoxes->clear();
            {
                TFileSizeLimit full(16);
                w->PageMessage("saveToFile", {collection});
            }
            w->PageMessage("loadEnd", {}); // the page loaded again
        }
        QStringList expected = before;
        expected << row;
        expected.sort();
        QCOMPARE(Column(table), expected);
        QCOMPARE(FBoxes->count(), 1);
        const QString text = FBoxes->last().text;
        QVERIFY2(text.startsWith(english ? QStringLiteral("Saved, but the layer file was not written: ")
                                         : QStringLiteral("저장되었으나 레이어 파일을 쓰지 못했습니다: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("nodeGeoJson.js")), qPrintable(text));
        QCOMPARE(FBoxes->last().kind, mkWarning);
        QCOMPARE(FileBytes(layers + "/nodeGeoJson.js"), old);
        QCOMPARE(FileBytes(layers + "/linkGeoJson.js"), old);
    }

    // The tools' export whose file cannot be written (no file of this process
    // grows past 16 bytes) says the save failed and leaves no cut file behind.
    void exportFileCut_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::newRow("link tool") << false;
        QTest::newRow("node tool") << true;
    }
    void exportFileCut()
    {
        QFETCH(bool, nodes);
        QVERIFY(FFiles.isValid());
        const QString path = FFiles.filePath(QStringLiteral("export.js"));
        QFile::remove(path);
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        ScriptedFileDialog files;
        files.enqueue(path);
        {
            TFileSizeLimit full(16);
            w->btnSaveJSClick();
        }
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveFailMsg));
        QVERIFY(!QFile::exists(path));
    }

    // The link import: a coordinate in exponent notation is read as its value and
    // then cut after its seventh decimal, not cut as text.
    void linkImport_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("details"); // LINK_ID|NUM|POINT_LAT|POINT_LNG as stored
        QTest::newRow("exponent coordinates")
            << LinkFile("\"77\"", "\"1\"", "[[1.2712345678e2,3.75e1],[127.2,37.6]]")
            << QStringList{"77|1|37.5|127.1234567", "77|2|37.6|127.2"};
        QTest::newRow("negative exponent, capital E")
            << LinkFile("\"78\"", "\"1\"", "[[12712.345678E-2,375E-1]]") << QStringList{"78|1|37.5|127.1234567"};
        QTest::newRow("plain texts as before") << LinkFile("\"79\"", "\"1\"", "[[127.123456789,37.98765432199]]")
                                               << QStringList{"79|1|37.9876543|127.1234567"};
    }
    void linkImport()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, details);
        NetworkImport::TLinkConversion c;
        QString error;
        QVERIFY2(NetworkImport::ConvertLinks(text.toUtf8(), &c, &error), qPrintable(error));
        QVERIFY2(NetworkImport::InsertLinks(DM->Con(), c, NetworkImport::TInsertInput(), &error), qPrintable(error));
        QCOMPARE(Column("SELECT LINK_ID, NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL ORDER BY LINK_ID, NUM"),
                 details);
    }

    // The import tools take identifiers by the editors' rule: a LINK_ID, node
    // number or NODE_ID that is not a whole number of at most 10 digits fails the
    // conversion with a detail naming the feature, member and text, and DB Insert
    // then writes nothing. A node's coordinates in exponent notation are read as
    // their value before they are cut.
    void importIds_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");     // empty: the file converts
        QTest::addColumn<QStringList>("stored"); // the tool's table afterwards; empty: as before
        const QString pair = QStringLiteral("\"F_NODE\":\"1\",\"T_NODE\":\"2\"");
        const QString good = LinkFeature("\"5\"", pair);
        QTest::newRow("LINK_ID 12.5 as a number") << false << Collection({good, LinkFeature("12.5", pair)})
                                                  << NotWholeNumber(2, "LINK_ID", "12.5") << QStringList();
        QTest::newRow("LINK_ID abc") << false << Collection({LinkFeature("\"abc\"", pair)})
                                     << NotWholeNumber(1, "LINK_ID", "abc") << QStringList();
        QTest::newRow("LINK_ID in exponent notation") << false << Collection({LinkFeature("1e3", pair)})
                                                      << NotWholeNumber(1, "LINK_ID", "1e3") << QStringList();
        QTest::newRow("LINK_ID of 11 digits") << false << Collection({LinkFeature("\"12345678901\"", pair)})
                                              << NotWholeNumber(1, "LINK_ID", "12345678901") << QStringList();
        QTest::newRow("F_NODE with a letter")
            << false << Collection({good, good, LinkFeature("\"6\"", "\"F_NODE\":\"N1\",\"T_NODE\":\"2\"")})
            << NotWholeNumber(3, "F_NODE", "N1") << QStringList();
        QTest::newRow("NODE_TID negative") << false
            << Collection({LinkFeature("\"6\"", "\"NODE_FID\":\"1\",\"NODE_TID\":\"-3\"")})
            << NotWholeNumber(1, "NODE_TID", "-3") << QStringList();
        QTest::newRow("10 digits and a leading zero taken")
            << false << Collection({LinkFeature("\"9999999999\"", pair), LinkFeature("\"07\"", "\"F_NODE\":8,\"T_NODE\":\"0\"")})
            << QString() << QStringList{"07|8|0", "9999999999|1|2"};
        QTest::newRow("NODE_ID with letters") << true << Collection({NodeFeature("\"12AB'x\"", "[127.1,37.5]")})
                                              << NotWholeNumber(1, "NODE_ID", "12AB'x") << QStringList();
        QTest::newRow("NODE_ID -5.5e3 as a number")
            << true << Collection({NodeFeature("\"31\"", "[127.1,37.5]"), NodeFeature("-5.5e3", "[127.1,37.5]")})
            << NotWholeNumber(2, "NODE_ID", "-5.5e3") << QStringList();
        QTest::newRow("NODE_ID empty") << true << Collection({NodeFeature("\"\"", "[127.1,37.5]")})
                                       << NotWholeNumber(1, "NODE_ID", "") << QStringList();
        QTest::newRow("node coordinates in exponent notation")
            << true << Collection({NodeFeature("31", "[1.2712345678e2,3.75E1]"), NodeFeature("\"32\"", "[12712.345678e-2,37.6]")})
            << QString() << QStringList{"31|n|37.5|127.1234567", "32|n|37.6|127.1234567"};
    }
    void importIds()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QStringList, stored);
        const QString table = QString::fromLatin1(nodes ? kNodes : kLinks);
        const QStringList before = Column(table);
        QVERIFY(FFiles.isValid());
        const QString path = FFiles.filePath(QStringLiteral("import.geojson"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        {
            ScriptedFileDialog files;
            files.enqueue(path);
            w->btnLoadClick();
        }
        w->btnConvertClick();
        if (detail.isEmpty()) {
            QCOMPARE(FBoxes->count(), 0);
        } else {
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(FBoxes->last().text, QStringLiteral("변환도중 오류가 발생했습니다.\nGeoJSON 파일을 확인바랍니다."));
            QCOMPARE(FBoxes->last().detail, detail);
        }
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->count(), detail.isEmpty() ? 2 : 1); // a refused file: the question only
        QCOMPARE(Column(table), detail.isEmpty() ? stored : before);
    }

    // A node the operator drew before the node loader answered stays in the grid,
    // above the stored ones.
    void loaderKeepsDrawnRows()
    {
        TOvikEditorModel m;
        QVERIFY(m.PageMessage("controller", {1, 2, "99", "drawn", "37.5", "127.1", "", "500"}));
        TNetRow a, b;
        a.ID = "15";
        a.KeyValue = 101;
        b.ID = "16";
        b.KeyValue = 102;
        m.SetLoaded(OvikLayer::Node, {a, b});
        QStringList rows;
        for (const TNetRow &r : m.Rows(OvikLayer::Node))
            rows << r.ID + ':' + r.State;
        QCOMPARE(rows, (QStringList{"99:I", "15:N", "16:N"}));
        QVERIFY(m.Edited(OvikLayer::Node));
    }

    // A value of an identifier or coordinate cell of the network editor's grids that
    // does not fit is refused with the column's message in the window's language
    // when the operator leaves the cell (nothing is said when the edit is abandoned);
    // the row keeps its value, and a save of the row's other edits stores the row
    // as it was but for those edits, as an independent query reads it.
    void networkEditorCells_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<qint64>("key");      // the row's page key
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected"); // the table after the save
        QTest::addColumn<int>("leave");            // the key that leaves the cell
        const QString nodes = QString::fromLatin1(kNodes), links = QString::fromLatin1(kLinks);
        const QStringList renamed{"15|시청앞|37.5|127.1", "16|renamed|37.6|127.2", "17||37.7|127.3"};
        QTest::newRow("node id with letters") << 1 << qint64(16) << "ID" << "12AB'x" << false << "노드 ID값을 확인바랍니다."
                                              << nodes << renamed << int(Qt::Key_Tab);
        QTest::newRow("node id of 11 digits in English") << 1 << qint64(16) << "ID" << "12345678901" << true
                                                         << "Check 노드 ID value." << nodes << renamed << int(Qt::Key_Tab);
        QTest::newRow("node latitude without a point") << 1 << qint64(16) << "LAT" << "37" << false << "위도값을 확인바랍니다."
                                                       << nodes << renamed << int(Qt::Key_Tab);
        QTest::newRow("node latitude without a point, left by Enter")
            << 1 << qint64(16) << "LAT" << "37" << false << "위도값을 확인바랍니다." << nodes << renamed << int(Qt::Key_Return);
        QTest::newRow("node latitude without a point, abandoned by Escape")
            << 1 << qint64(16) << "LAT" << "37" << false << QString() << nodes << renamed << int(Qt::Key_Escape);
        QTest::newRow("link from-node with a point") << 2 << qint64(10) << "FNODE" << "1.5" << false
                                                     << "시작 노드값을 확인바랍니다." << links
                                                     << QStringList{"10|15|17", "11|16|17"} << int(Qt::Key_Tab);
        QTest::newRow("detector longitude with a comma") << 3 << qint64(1) << "LNG" << "127,1" << false
                                                         << "경도값을 확인바랍니다." << QString::fromLatin1(kTfdts)
                                                         << QStringList{"1|renamed|37.51|127.11", "2|   |37.52|127.12",
                                                                        "3|<null>|37.53|127.13"} << int(Qt::Key_Tab);
    }
    void networkEditorCells()
    {
        QFETCH(int, layer);
        QFETCH(qint64, key);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, english);
        QFETCH(QString, message);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        QFETCH(int, leave);
        if (english)
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        TakeStoredLayers();
        std::unique_ptr<TFormOvikEditor> w(PointEditorSteps::OpenNetworkEditor(&FOvikPage));
        w->PageMessage("controller", {3, 1, "1", "D1", "37.51", "127.11", "", "1"}); // the page's stored detector
        const int rec = w->Model().FindByKey(layer, key);
        QVERIFY(rec >= 0);
        // the row's other edit, kept through the refusal
        if (layer == OvikLayer::Link)
            w->EditCell(layer, rec, TOvikCol::TNode, "17");
        else
            w->EditCell(layer, rec, TOvikCol::Name, "renamed");
        const TNetRow kept = w->Model().Rows(layer).at(rec);
        TGridView *v = w->Grid(layer);
        const int col = v->GridModel()->ColumnIndex(column);
        const QString shown = v->GridModel()->Text(rec, col);
        FBoxes->clear();
        PointEditorSteps::TypeIntoCell(w.get(), v, rec, col, text, Qt::Key(leave));
        QCoreApplication::processEvents(); // the refusal is told after the key is handled
        QCOMPARE(FBoxes->count(), message.isEmpty() ? 0 : 1); // an abandoned edit is not told about
        if (!message.isEmpty()) {
            QCOMPARE(FBoxes->last().text, message);
            QCOMPARE(FBoxes->last().kind, mkError);
        }
        QCOMPARE(v->GridModel()->Text(rec, col), shown);
        // the editor that Tab opened in the next cell, or that Enter kept, is left
        if (auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            QTest::keyClick(open, Qt::Key_Escape);
        const TNetRow after = w->Model().Rows(layer).at(rec);
        QCOMPARE(after.ID, kept.ID);
        QCOMPARE(after.Lat, kept.Lat);
        QCOMPARE(after.Lng, kept.Lng);
        QCOMPARE(after.FNode, kept.FNode);
        QCOMPARE(after.State, QStringLiteral("M"));
        FBoxes->clear();
        w->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column(table), expected);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
    }

    // The network editor keeps an identifier typed with leading zeros as its number
    // (the page reads it with parseInt): a number that another row holds is refused
    // by the save's duplicate check with nothing stored, another is stored as its
    // number, as an independent query reads it.
    void networkEditorIdsByNumber_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<qint64>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected"); // the table after the save
        const QString nodes = QString::fromLatin1(kNodes), links = QString::fromLatin1(kLinks);
        QTest::newRow("node renumbered 015 while 15 is stored") << 1 << qint64(16) << "ID" << "015" << true << nodes
                                                                << QStringList();
        QTest::newRow("link renumbered 0010 while 10 is stored") << 2 << qint64(11) << "ID" << "0010" << true << links
                                                                 << QStringList();
        QTest::newRow("node renumbered 0018") << 1 << qint64(16) << "ID" << "0018" << false << nodes
                                              << QStringList{"15|시청앞|37.5|127.1", "17||37.7|127.3", "18|East \"gate\"|37.6|127.2"};
        QTest::newRow("link to-node 0015") << 2 << qint64(11) << "TNODE" << "0015" << false << links
                                           << QStringList{"10|15|16", "11|16|15"};
    }
    void networkEditorIdsByNumber()
    {
        QFETCH(int, layer);
        QFETCH(qint64, key);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, duplicate);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        TakeStoredLayers();
        const QStringList before = Column(table);
        std::unique_ptr<TFormOvikEditor> w(PointEditorSteps::OpenNetworkEditor(&FOvikPage));
        const int rec = w->Model().FindByKey(layer, key);
        QVERIFY(rec >= 0);
        if (layer == OvikLayer::Link) // a reshaped link carries its vertices to the save
            w->PageMessage("controller", {2, 3, "11", "16", "17", "12000", "LINESTRING(127.2 37.6,127.3 37.7)", "11"});
        TGridView *v = w->Grid(layer);
        FBoxes->clear();
        PointEditorSteps::TypeIntoCell(w.get(), v, rec, v->GridModel()->ColumnIndex(column), typed);
        QCOMPARE(FBoxes->count(), 0);
        FBoxes->clear();
        w->Save();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, duplicate ? KIT_T(T_DuplicateDataMsg) : KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column(table), duplicate ? before : expected);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
    }

    // What the operator does on the network editor's page before the loaders have
    // answered, with the page's own messages (until the node loader tells the page
    // the highest stored number, the page numbers a drawn node from 1): the loads
    // merge with it, the save stores it, and an independent query reads it back.
    void drawnBeforeLoadersAnswer_data()
    {
        QTest::addColumn<QString>("stored");       // a row put into the table first, or empty
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QStringList>("fields");   // f2..f7 of the page's controller message
        QTest::addColumn<QString>("renumber");     // the drawn row's number typed after the duplicate box, or empty
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected"); // the table after the save
        // the node grid once the loaders answered: ID|NAME|LAT|LNG|state, the drawn
        // rows above the stored ones, an operation that waited for its row applied
        QTest::addColumn<QStringList>("grid");
        const QStringList storedGrid{"15|시청앞|37.5|127.1|N", "16|East \"gate\"|37.6|127.2|N", "17||37.7|127.3|N"};
        const QString nodes = QString::fromLatin1(kNodes);
        QTest::newRow("node drawn")
            << QString() << 1 << 2 << QStringList{"1", "", "37.45", "127.05", "", "1"} << QString() << nodes
            << QStringList{"1|drawn|37.45|127.05", "15|시청앞|37.5|127.1", "16|East \"gate\"|37.6|127.2", "17||37.7|127.3"}
            << QStringList{"1||37.45|127.05|I"} + storedGrid;
        QTest::newRow("node drawn under a stored node's number")
            << "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES ('1', 'first', 37.4, 127.0)" << 1 << 2
            << QStringList{"1", "", "37.45", "127.05", "", "1"} << "18" << nodes
            << QStringList{"1|first|37.4|127", "15|시청앞|37.5|127.1", "16|East \"gate\"|37.6|127.2", "17||37.7|127.3",
                           "18|drawn|37.45|127.05"}
            << QStringList{"1||37.45|127.05|I", "1|first|37.4|127|N"} + storedGrid;
        QTest::newRow("stored node moved")
            << QString() << 1 << 3 << QStringList{"", "", "37.65", "127.25", "", "16"} << QString() << nodes
            << QStringList{"15|시청앞|37.5|127.1", "16|East \"gate\"|37.65|127.25", "17||37.7|127.3"}
            << QStringList{"15|시청앞|37.5|127.1|N", "16|East \"gate\"|37.65|127.25|M", "17||37.7|127.3|N"};
        QTest::newRow("stored link deleted")
            << QString() << 2 << 4 << QStringList{"11", "16", "17", "12000.5", "LINESTRING(127.2 37.6,127.3 37.7)", "11"}
            << QString() << "SELECT L.LINK_ID, COUNT(D.NUM) FROM SCS_M_LINK L LEFT JOIN SCS_M_LINK_DETAIL D "
                            "ON D.LINK_ID = L.LINK_ID GROUP BY L.LINK_ID ORDER BY L.LINK_ID"
            << QStringList{"10|3"} << storedGrid;
        QTest::newRow("stored link reshaped")
            << QString() << 2 << 3 << QStringList{"11", "16", "17", "13000.4", "LINESTRING(127.2 37.6,127.25 37.66,127.3 37.7)", "11"}
            << QString() << "SELECT LINK_ID, LINK_LENGTH, (SELECT COUNT(*) FROM SCS_M_LINK_DETAIL D WHERE D.LINK_ID = L.LINK_ID) "
                            "FROM SCS_M_LINK L ORDER BY LINK_ID"
            << QStringList{"10|14000|3", "11|13000|3"} << storedGrid;
    }
    void drawnBeforeLoadersAnswer()
    {
        QFETCH(QString, stored);
        QFETCH(int, layer);
        QFETCH(int, operation);
        QFETCH(QStringList, fields);
        QFETCH(QString, renumber);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, grid);
        if (!stored.isEmpty())
            QVERIFY(TestDb::runScript(kDb, stored));
        TakeStoredLayers();
        // the loaders start when the test says so
        std::shared_ptr<TRecordingLoadPage> page;
        TOvikEditorHost host = OvikEditorHostOfProgram();
        host.MakePage = [&page](QWidget *, QWidget *) {
            page = std::make_shared<TRecordingLoadPage>();
            page->Hang = true;
            return std::static_pointer_cast<IMapBridge>(page);
        };
        QList<TFormOvikEditor *> held;
        host.StartLoaders = [&held](TFormOvikEditor *w) { held << w; };
        SetOvikEditorHost(host);
        std::unique_ptr<TFormOvikEditor> w(new TFormOvikEditor(nullptr));
        w->SetLat("37.5");
        w->SetLng("127.1");
        w->SetZoom("13");
        w->show();
        QCOMPARE(held.size(), 1);
        QVariantList message{layer, operation};
        for (const QString &f : fields) message << f;
        QVERIFY(w->PageMessage("controller", message));
        const int storedNodes = Column("SELECT COUNT(*) FROM SCS_M_NODE").value(0).toInt();
        StartOvikLoaders(held.takeFirst());
        QTRY_VERIFY_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size() >= 2
                                     && w->Model().Rows(OvikLayer::Node).size() >= storedNodes
                                     && page->All().contains("window.loadEndEx(\"tfdt\"); "),
                                 30000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QStringList shown;
        const TGridModel *nodeGrid = w->GridModel(OvikLayer::Node);
        for (int rec = 0; rec < nodeGrid->RecordCount(); ++rec) {
            QStringList cells;
            for (int c = 0; c < 4; ++c) cells << nodeGrid->Text(rec, c);
            shown << cells.join('|') + '|' + nodeGrid->State(rec);
        }
        QCOMPARE(shown, grid);
        // a drawn node is named in the grid, as the operator does before saving
        const QList<TNetRow> &rows = w->Model().Rows(OvikLayer::Node);
        if (operation == 2) {
            QCOMPARE(rows.size(), storedNodes + 1);
            QCOMPARE(rows.at(0).State, QStringLiteral("I"));
            w->EditCell(OvikLayer::Node, 0, TOvikCol::Name, "drawn");
        }
        FBoxes->clear();
        const QStringList before = Column(table);
        w->Save();
        if (!renumber.isEmpty()) {
            // the drawn node carries a stored number: refused, nothing stored
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(FBoxes->last().text, KIT_T(T_DuplicateDataMsg));
            QCOMPARE(Column(table), before);
            w->EditCell(OvikLayer::Node, 0, TOvikCol::ID, renumber);
            FBoxes->clear();
            w->Save();
        }
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column(table), expected);
        SetOvikEditorHost({});
        PointEditorSteps::InstallNetworkEditorPages(&FOvikPage);
    }

    // The file dialog the operator gets from Load: the link tool's, and the node
    // tool's in Korean, show the .js entry chosen; the node tool's English filter
    // has the GeoJson entry alone. The dialog is the program's own, closed once it
    // is up.
    void openDialogShown_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("selected"); // how the chosen entry begins
        QTest::newRow("link tool") << false << false << 2 << "JS 파일(*.js)";
        QTest::newRow("node tool") << true << false << 2 << "JS 파일(*.js)";
        QTest::newRow("node tool in English") << true << true << 1 << "GeoJson File(*.GeoJson)";
    }
    void openDialogShown()
    {
        QFETCH(bool, nodes);
        QFETCH(bool, english);
        QFETCH(int, entries);
        QFETCH(QString, selected);
        if (english)
            TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        QStringList filters;
        QString chosen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                filters = d->nameFilters();
                chosen = d->selectedNameFilter();
                d->reject();
            }
        });
        poll.start(10);
        w->btnLoadClick();
        poll.stop();
        QCOMPARE(filters.size(), entries);
        QVERIFY2(chosen.startsWith(selected), qPrintable(chosen));
    }

    // The link tool's open dialog starts on its second filter entry, the .js files.
    void openDialogStartsOnJs()
    {
        ScriptedFileDialog files;
        TfrmLinkTool w;
        w.btnLoadClick();
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.last().filter, QStringLiteral("GeoJson 파일(*.GeoJson)|*.GeoJson|JS 파일(*.js)|*.js"));
        QCOMPARE(files.last().filterIndex, 1);
    }
};

QTEST_MAIN(TstNetworkIds)
#include "tst_network_ids.moc"

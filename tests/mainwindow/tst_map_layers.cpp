// Map-layer threads, the detector counter and the local application server, on a
// small fixture database of their own.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "AppServerTestSupport.h"
#include "mainwindow/AppServerClientUnit.h"
#include "AppSvrUnit.h"
#include "foundation/LinkGeometry.h"
#include "mapview/LinkThreadUnit.h"
#include "foundation/MapLayerGeoJson.h"
#include "mapview/NodeThreadUnit.h"
#include "core/services/Quorval.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "mainwindow/TfdtInfoThreadUnit.h"
#include "core/db/untDM.h"

static const char *kDb = "map_layers";

// Fixture: four nodes around a box (one outside), links inside, crossing into and
// outside the box, detectors with fresh and stale log rows.
static const char *kFixture = R"SQL(
INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES
 ('N1', '신사역사거리', 37.5162230, 127.0201324),
 ('N2', '   ', 37.5189272, 127.0290117),
 ('N3', 'Say "hi"', 37.5170000, 127.0250000),
 ('N4', NULL, 37.5300000, 127.0500000),
 ('N9', 'outside', 37.6000000, 127.0250000);
INSERT INTO SCS_M_INTLC (INT_LCNO, NODE_ID, INT_NAME, INT_REGFLAG, INT_LCTYPE, INT_SANO) VALUES
 (1, 'N1', 'one', 1, 2, 1), (2, 'N2', 'two', 1, 2, 1), (3, 'N9', 'far', 1, 2, 1), (4, NULL, 'nowhere', 1, 2, 1);
INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID) VALUES
 ('L1', 'N1', 'N2'), ('L2', 'N9', 'N3'), ('L3', 'N9', 'N4');
INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES
 ('L1', 1, 1, 37.5161727, 127.0201567), ('L1', 2, 1, 37.5175248, 127.0245964), ('L1', 3, 1, 37.5188769, 127.0290360),
 ('L2', 1, 1, 37.6000000, 127.0250000), ('L2', 2, 1, 37.5170000, 127.0250000),
 ('L3', 1, 1, 37.6000000, 127.0250000), ('L3', 2, 1, 37.6100000, 127.0500000);
INSERT INTO SCS_M_TFDT (TFDT_ID, TFDT_NAME, TFDT_LAT, TFDT_LNG) VALUES
 ('D1', 'east 1', 37.5164175, 127.0206447), ('D2', NULL, 37.5170000, 127.0210000), ('D3', 'far', 37.7, 127.2);
INSERT INTO SCS_M_TFDTOPERATE (INT_LCNO, TFDT_NO, TFDT_REGFLAG, TFDT_ID) VALUES
 (1, 1, 1, 'D1'), (1, 2, 1, 'D2'), (1, 3, 1, NULL), (2, 1, 0, NULL), (2, 2, 0, NULL);
INSERT INTO SCS_L_TFDT (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_STATUS1, TFDT_WGHDS) VALUES
 (1, 1, DATE_ADD(NOW(), INTERVAL -20 SECOND), 0, 90),
 (1, 1, DATE_ADD(NOW(), INTERVAL -600 SECOND), 1, 10),
 (1, 2, DATE_ADD(NOW(), INTERVAL -20 SECOND), 1, 60),
 (1, 3, DATE_ADD(NOW(), INTERVAL -600 SECOND), 0, 10),
 (2, 1, DATE_ADD(NOW(), INTERVAL -20 SECOND), 0, 10);
)SQL";

// The box the node, link, intersection and detector tests filter by. N1, N2 and N3 fall inside it,
// for example N2 at lng 127.0290117 < 127.03 and lat 37.5189272 < 37.519. N4 at lat 37.53 and N9
// at lat 37.6 lie north of it.
static const char *kBox = "127.02,37.516,127.03,37.519"; // west,south,east,north

// Gives the opening of a non-empty FeatureCollection: the CRS84 name member and an open features
// array. Tests append their features and the closing "]}". The empty collection in
// emptyBoxGivesEmptyCollection has no crs member, so it is written out in full instead.
static QString Crs()
{
    return QStringLiteral("{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":"
                          "{\"name\":\"urn:ogc:def:crs:OGC:1.3:CRS84\"}},\"features\":[");
}

using AppServerTest::FreePort;
using AppServerTest::SendWhenUp;

// Settings of an application server on the test database, serving HTTP on `httpPort`.
static QByteArray AppServerSettings(int httpPort)
{
    // Database settings plus the HTTP port the spawned server must serve on.
    // appServerProcessTakesCommands later requests that same port.
    return (TestConsole::DbSettings(QString::fromLatin1(kDb)) + QStringLiteral("[COM-ENV]\nAPP_CTRL_PORT=%1\n").arg(httpPort))
        .toUtf8();
}

// Slots run in declaration order against one shared fixture database.
// detectorThreadRefreshesLabels adds a log row and deletes it again, so the later detector results
// in appServerServices still see the fixture's rows.
class TstMapLayers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nodeGeoJsonOfBox();
    void emptyBoxGivesEmptyCollection();
    void linkGeoJsonOfBox_data();
    void linkGeoJsonOfBox();
    void layerThreadsHandOverScripts();
    void layerThreadReportsQueryError();
    void detectorCounts();
    void detectorThreadRefreshesLabels();
    void detectorThreadSurvivesNoDatabase();
    void appServerServices_data();
    void appServerServices();
    void appServerProcessTakesCommands();
    void startOnlyWhenPresent();

private:
    // A negative port means the test database's own port. detectorThreadSurvivesNoDatabase passes
    // a free port so that every connection attempt fails.
    TDBConnectionFactory Factory(int port = -1) const;
    // Opened once in initTestCase and used for the in-process queries. The threads instead get a
    // factory and connect on their own.
    QSqlDatabase FDb;
};

TDBConnectionFactory TstMapLayers::Factory(int port) const
{
    TDBInfo info;
    info.DBType = dtMariaDB;
    info.Server = QStringLiteral("127.0.0.1");
    // Default -1: the numeric port is turned into the text field TDBInfo holds.
    info.Port = QString::number(port < 0 ? TestDb::port() : port);
    info.DBName = QString::fromLatin1(kDb);
    info.UserID = TestDb::user();
    info.UserPW = TestDb::password();
    return TDBConnectionFactory(info, 3);
}

void TstMapLayers::initTestCase()
{
    // Steps run in order: database, fixture rows, the shared connection, then the link geometry
    // rebuild. Each earlier step must succeed, since the QVERIFY macros return on the first
    // failure.
    QVERIFY(TestDb::create(QString::fromLatin1(kDb), false));
    QString err;
    QVERIFY2(TestDb::runScript(QString::fromLatin1(kDb), QString::fromUtf8(kFixture), &err), qPrintable(err));
    FDb = TestDb::open(QString::fromLatin1(kDb));
    QVERIFY(FDb.isOpen());
    QSqlError e;
    // Rebuild runs only after the fixture is loaded, so the link rows and points it reads already
    // exist. Its error text becomes the failure message.
    QVERIFY2(LinkGeometry::Rebuild(FDb, dtMariaDB, QString(), &e), qPrintable(e.text()));
}

void TstMapLayers::nodeGeoJsonOfBox()
{
    QString json, error;
    QVERIFY2(MapLayerGeoJson::NodeGeoJson(FDb, TMapBox::FromBBoxString(QString::fromLatin1(kBox)), &json, &error),
             qPrintable(error));
    // Member order as written; blank name -> "-"; the quote escaped; coordinates lng, lat.
    const QString expected = Crs()
        + QStringLiteral(
              "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"N1\",\"NODE_NAME\":\"신사역사거리\"},"
              "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.0201324,37.516223]}},"
              "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"N2\",\"NODE_NAME\":\"-\"},"
              "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.0290117,37.5189272]}},"
              "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"N3\",\"NODE_NAME\":\"Say \\\"hi\\\"\"},"
              "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.025,37.517]}}]}");
    // An exact text comparison, so member order and number formatting matter. For example,
    // NODE_LAT 37.5162230 comes out as 37.516223, with the trailing zero dropped.
    QCOMPARE(json, expected);
    // The parse check shows that the escaped quote in N3's name still yields valid JSON, not just
    // the expected text.
    QVERIFY(!QJsonDocument::fromJson(json.toUtf8()).isNull());
}

void TstMapLayers::emptyBoxGivesEmptyCollection()
{
    QString json, error;
    // The box 1,1,2,2 holds no nodes, yet the call succeeds: an empty result is not an error.
    QVERIFY(MapLayerGeoJson::NodeGeoJson(FDb, TMapBox::FromBBoxString(QStringLiteral("1,1,2,2")), &json, &error));
    QCOMPARE(json, QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}"));
    // The page still gets a (empty) nodeLayer.
    QVERIFY(MapLayerGeoJson::NodeLayerScript(json).contains(QLatin1String("var nodeLayer = L.geoJson(")));
    // An unusable box reads nothing.
    QVERIFY(!MapLayerGeoJson::NodeGeoJson(FDb, TMapBox::FromBBoxString(QStringLiteral("x,1,2")), &json, &error));
    // Even on failure the out-parameter is overwritten with the empty collection, so the caller
    // never keeps stale JSON.
    QCOMPARE(json, MapLayerGeoJson::EmptyCollection());
}

void TstMapLayers::linkGeoJsonOfBox_data()
{
    QTest::addColumn<bool>("geometry");
    QTest::newRow("by geometry") << true;
    QTest::newRow("by points") << false;
}

// Both data rows must produce the same text, whether links are found by stored geometry or by
// their points. L3 is left out in both, because its two points lie at lat 37.6 and 37.61, north of
// the box.
void TstMapLayers::linkGeoJsonOfBox()
{
    QFETCH(bool, geometry);
    QString json, error;
    QVERIFY2(MapLayerGeoJson::LinkGeoJson(FDb, dtMariaDB, geometry, TMapBox::FromBBoxString(QString::fromLatin1(kBox)),
                                          &json, &error),
             qPrintable(error));
    // L1 lies in the box, L2 starts outside and ends inside (drawn with all its
    // points), L3 lies outside. GEOM keeps latitude first; GeoJSON longitude first.
    const QString expected = Crs()
        + QStringLiteral(
              "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"L1\",\"F_NODE\":\"N1\",\"T_NODE\":\"N2\",\"ROAD_NAME\":\"\"},"
              "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.0201567,37.5161727],[127.0245964,37.5175248],"
              "[127.029036,37.5188769]]}},"
              "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"L2\",\"F_NODE\":\"N9\",\"T_NODE\":\"N3\",\"ROAD_NAME\":\"\"},"
              "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.025,37.6],[127.025,37.517]]}}]}");
    QCOMPARE(json, expected);
}

void TstMapLayers::layerThreadsHandOverScripts()
{
    // Neither thread has a parent; each deletes itself when done, which the destroyed spies below
    // wait for.
    auto *node = new TNodeThread(QString::fromLatin1(kBox), Factory(), nullptr);
    auto *link = new TLinkThread(QString::fromLatin1(kBox), Factory(), true, nullptr);
    // The box string is split into four text fields and kept exactly as written, for example
    // "127.02", not reformatted.
    QCOMPARE(node->FSouthWestLng, QStringLiteral("127.02"));
    QCOMPARE(node->FSouthWestLat, QStringLiteral("37.516"));
    QCOMPARE(node->FNorthEastLng, QStringLiteral("127.03"));
    QCOMPARE(node->FNorthEastLat, QStringLiteral("37.519"));
    // The spies are attached before Start, so no emission from the worker thread can be missed.
    QSignalSpy nodeJson(node, &TNodeThread::geoJsonReady);
    QSignalSpy nodeScript(node, &TNodeThread::scriptReady);
    QSignalSpy linkJson(link, &TLinkThread::geoJsonReady);
    QSignalSpy nodeGone(node, &QObject::destroyed);
    QSignalSpy linkGone(link, &QObject::destroyed);
    node->Start();
    link->Start();
    // Waiting for destruction rather than for the signal guarantees every signal the thread sends
    // has already been queued. That is why the counts below can be read without further waiting.
    QTRY_COMPARE_WITH_TIMEOUT(nodeGone.count(), 1, 30000); // frees itself
    QTRY_COMPARE_WITH_TIMEOUT(linkGone.count(), 1, 30000);
    QCOMPARE(nodeJson.count(), 1);
    QCOMPARE(linkJson.count(), 1);
    QString expectedNodes;
    MapLayerGeoJson::NodeGeoJson(FDb, TMapBox::FromBBoxString(QString::fromLatin1(kBox)), &expectedNodes);
    // The thread's result must match a direct query on the shared connection. This shows the
    // thread runs the same node query on its own connection.
    QCOMPARE(nodeJson.at(0).at(0).toString(), expectedNodes);
    // The script is derived from the same JSON text by NodeLayerScript.
    QCOMPARE(nodeScript.at(0).at(0).toString(), MapLayerGeoJson::NodeLayerScript(expectedNodes));
    QVERIFY(linkJson.at(0).at(0).toString().contains(QLatin1String("\"LINK_ID\":\"L2\"")));
}

void TstMapLayers::layerThreadReportsQueryError()
{
    // A database without the network tables: the query fails, the page gets the empty
    // collection and the error goes to the user-interface thread.
    TDBInfo info = Factory().DBInfo();
    // A fresh database whose node table is then dropped, so the node query fails on a missing
    // table.
    QVERIFY(TestDb::create(QStringLiteral("map_layers_bare"), false));
    QVERIFY(TestDb::runScript(QStringLiteral("map_layers_bare"), QStringLiteral("DROP TABLE SCS_M_NODE;")));
    // Same server and credentials as the fixture; only the database name changes.
    info.DBName = QStringLiteral("map_layers_bare");
    auto *node = new TNodeThread(QString::fromLatin1(kBox), TDBConnectionFactory(info, 3), nullptr);
    QSignalSpy json(node, &TNodeThread::geoJsonReady);
    QSignalSpy failed(node, &TNodeThread::queryFailed);
    QSignalSpy gone(node, &QObject::destroyed);
    node->Start();
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 30000);
    QCOMPARE(failed.count(), 1);
    // Even after a failure, exactly one geoJsonReady carries the empty collection, so the page
    // still receives a layer.
    QCOMPARE(json.at(0).at(0).toString(), MapLayerGeoJson::EmptyCollection());
}

void TstMapLayers::detectorCounts()
{
    // Oper counts TFDTOPERATE rows with TFDT_REGFLAG 1: (1,1), (1,2) and (1,3) make 3. Unused
    // counts flag 0: (2,1) and (2,2) make 2.
    TTfdtCounts c;
    QSqlError e;
    QVERIFY2(TTfdtInfoThread::Count(FDb, dtMariaDB, &c, &e), qPrintable(e.text()));
    // Registered 3; unregistered 2; failed: only (1,1) (newest row status 0 within 300 s);
    // (1,3) failed 10 minutes ago (not counted), (2,1) is not registered.
    QCOMPARE(c.Oper, 3);
    QCOMPARE(c.Unused, 2);
    // (1,2) has a fresh row but status 1, so it is not failing. The 600-second-old status 1 row of
    // (1,1) is ignored because only its newest row decides.
    QCOMPARE(c.Fail, 1);
    // Oracle-style text for the Oracle family.
    QVERIFY(TTfdtInfoThread::FailSql(dtOracle).contains(QLatin1String("SYSDATE - interval '300' second")));
    QVERIFY(TTfdtInfoThread::FailSql(dtMariaDB).contains(QLatin1String("DATE_ADD(NOW(), INTERVAL - 300 SECOND)")));
}

void TstMapLayers::detectorThreadRefreshesLabels()
{
    QLabel oper, fail, unused;
    // The thread starts from its constructor; no Start call is made before the labels change. The
    // counts are written to the three labels as text.
    auto *t = new TTfdtInfoThread(Factory(), 200, &oper, &fail, &unused);
    QTRY_COMPARE_WITH_TIMEOUT(oper.text(), QStringLiteral("3"), 30000);
    QCOMPARE(fail.text(), QStringLiteral("1"));
    QCOMPARE(unused.text(), QStringLiteral("2"));
    // A new failure shows at the next round.
    QVERIFY(TestDb::runScript(QString::fromLatin1(kDb),
                              QStringLiteral("INSERT INTO SCS_L_TFDT (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_STATUS1) "
                                             "VALUES (1, 2, NOW(), 0);")));
    // The new row at NOW() with status 0 becomes the newest one for (1,2), so Fail rises from 1 to
    // 2 on a later round.
    QTRY_COMPARE_WITH_TIMEOUT(fail.text(), QStringLiteral("2"), 30000);
    // Stop returns only after the thread has ended, as the isFinished check confirms. Only then is
    // the delete allowed.
    t->Stop();
    QVERIFY(t->isFinished());
    delete t;
    // The inserted row is removed again, matched by its keys and an age under 10 seconds. This
    // brings (1,2) back to its fixture state for the slots that follow.
    QVERIFY(TestDb::runScript(QString::fromLatin1(kDb),
                              QStringLiteral("DELETE FROM SCS_L_TFDT WHERE INT_LCNO = 1 AND TFDT_NO = 2 "
                                             "AND TFDT_CREDATE > DATE_ADD(NOW(), INTERVAL -10 SECOND);")));
}

void TstMapLayers::detectorThreadSurvivesNoDatabase()
{
    // Nothing listens on that port: every round fails, the numbers stay at 0 and the
    // thread goes on until it is stopped.
    auto *t = new TTfdtInfoThread(Factory(FreePort()), 100, nullptr, nullptr, nullptr);
    QSignalSpy counts(t, &TTfdtInfoThread::countsReady);
    // At least two emissions show the thread keeps going round after a failed round, rather than
    // ending.
    QTRY_VERIFY_WITH_TIMEOUT(counts.count() >= 2, 30000);
    QVERIFY(t->isRunning());
    t->Stop();
    QVERIFY(t->isFinished());
    // (read once the thread has ended: the spy notes the thread's signals on that thread)
    for (const auto &c : counts)
        QCOMPARE(c, (QVariantList{0, 0, 0}));
    delete t;
}

void TstMapLayers::appServerServices_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("inner");
    // Intersections 1 and 2 sit on N1 and N2, inside the box. Number 3 sits on N9, outside it, and
    // number 4 has no node, so neither is listed.
    QTest::newRow("intersections") << "LCList" << kBox << "{\"list\":[1,2]}";
    QTest::newRow("nodes") << "NodeList" << kBox << "{\"list\":[\"N1\",\"N2\",\"N3\"]}";
    QTest::newRow("links with a point inside") << "LinkList" << kBox << "{\"list\":[\"L1\",\"L2\"]}";
    QTest::newRow("nothing there") << "LCList" << "1,1,2,2" << "{\"list\":[]}";
    // A malformed box gives an empty list rather than a failure, unlike NodeGeoJson, whose failure
    // shows in emptyBoxGivesEmptyCollection.
    QTest::newRow("bad box") << "NodeList" << "1,x" << "{\"list\":[]}";
    // D3 at 37.7, 127.2 lies outside the box. D2 has no name and is shown as "-", the same rule as
    // blank node names.
    QTest::newRow("detectors")
        << "Tfdt" << kBox
        << "{\"type\":\"FeatureCollection\",\"features\":["
           "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"D1\",\"TFDT_NAME\":\"east 1\",\"BORDER\":\"#ff0000\","
           "\"DS\":\"#ff4136\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.0206447,37.5164175]}},"
           "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"D2\",\"TFDT_NAME\":\"-\",\"BORDER\":\"#333333\","
           "\"DS\":\"#ffdc00\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.021,37.517]}}]}";
}

void TstMapLayers::appServerServices()
{
    QFETCH(QString, service);
    QFETCH(QString, box);
    QFETCH(QString, inner);
    QString got, error;
    // The services query the shared connection directly, with no server process involved.
    QVERIFY2(AppSvrServices::ServiceResult(FDb, dtMariaDB, service, box, &got, &error), qPrintable(error));
    QCOMPARE(got, inner);
    // The envelope carries the inner JSON as text.
    const QJsonObject env = QJsonDocument::fromJson(AppSvrServices::ResultEnvelope(got)).object();
    QCOMPARE(env.value(QStringLiteral("result")).toString(), inner);
}

void TstMapLayers::appServerProcessTakesCommands()
{
    const QString exe = TAppServerClient::ExecutablePath(QCoreApplication::applicationDirPath());
    QVERIFY2(QFileInfo::exists(exe), qPrintable(exe));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The free port is written into the settings file; the HTTP request below must use it.
    const int httpPort = FreePort();
    const QString ini = dir.filePath(QStringLiteral("signal-console.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(AppServerSettings(httpPort));
    }
    // The process id in the pipe name keeps test runs on one machine from sharing a pipe.
    const QString pipe = QStringLiteral("OvikAppSvr_test_%1").arg(QCoreApplication::applicationPid());
    QProcess server;
    // Forwarded channels send the server's own output into the test log.
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(exe, TAppServerClient::ArgumentsFor(ini, pipe));
    QVERIFY(server.waitForStarted(60000));

    // Reconnect answers once the server listens.
    TAppServerResult r = SendWhenUp(QStringLiteral("Reconnect"), pipe);
    QVERIFY(r.Connected);
    QVERIFY2(r.Ok(), qPrintable(r.Text));

    // The layer services on the port of the settings file.
    QNetworkAccessManager net;
    // The LCList service over HTTP, with the box as the last path segment. Its answer must equal
    // the "intersections" row of appServerServices.
    QNetworkReply *reply = net.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods/LCList/%2").arg(httpPort).arg(QString::fromLatin1(kBox)))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(60000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->rawHeader("Access-Control-Allow-Origin"), QByteArray("file://")); // only the console's pages
    const QJsonObject env = QJsonDocument::fromJson(reply->readAll()).object();
    QCOMPARE(env.value(QStringLiteral("result")).toString(), QStringLiteral("{\"list\":[1,2]}"));
    reply->deleteLater();

    // An unknown command is refused with its code, and shown by the console's sender.
    ScriptedMsgDlg boxes;
    r = SendAppServerCommand(nullptr, QStringLiteral("Bogus"), pipe);
    QVERIFY(r.Connected);
    // The server stays connected but refuses the command. The console's sender then shows one
    // message box whose detail carries the refused code.
    QCOMPARE(r.ErrorCode, int(AppServerPipe::ecUnknownCommand));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("OvikAppSever program is not running"));
    QCOMPARE(boxes.last().detail, QStringLiteral("Error: Code 1"));
    // Cleared so the AppClose checks start counting from zero.
    boxes.clear();

    // AppClose reaches the server, which ends.
    r = SendAppServerCommand(nullptr, QStringLiteral("AppClose"), pipe);
    QVERIFY(r.Ok());
    // AppClose must end the process normally with exit code 0, and without any message box.
    QVERIFY(server.waitForFinished(60000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(boxes.count(), 0);

    // Without a server nothing is shown.
    r = SendAppServerCommand(nullptr, QStringLiteral("AppClose"), pipe);
    QVERIFY(!r.Connected);
    QCOMPARE(boxes.count(), 0);
}

void TstMapLayers::startOnlyWhenPresent()
{
    QTemporaryDir empty;
    // A folder without the server executable: nothing is started and the call reports false.
    QVERIFY(!TAppServerClient::StartIfPresent(empty.path()));

    const QString pipe = QStringLiteral("OvikAppSvr_start_%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("signal-console.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The HTTP port is unused by this test, but it is taken free so the started server can
        // bind it.
        f.write(AppServerSettings(FreePort()));
    }
    qint64 pid = 0;
    // Started from the test binary's folder, where the executable exists. The new process id is
    // written through the last argument.
    QVERIFY(TAppServerClient::StartIfPresent(QCoreApplication::applicationDirPath(),
                                             TAppServerClient::ArgumentsFor(ini, pipe), &pid));
    QVERIFY(pid > 0);
    const TAppServerResult r = SendWhenUp(QStringLiteral("AppClose"), pipe);
    QVERIFY(r.Connected);
    QVERIFY(r.Ok());
    // The pipe goes away with the process.
    QTRY_VERIFY_WITH_TIMEOUT(!TAppServerClient::SendCommand(QStringLiteral("Reconnect"), pipe, 200).Connected, 30000);
}

// QTEST_MAIN builds the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TstMapLayers)
#include "tst_map_layers.moc"

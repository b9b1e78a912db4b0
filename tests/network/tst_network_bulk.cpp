// The bulk paths of the network tools: the layer text an import writes for its
// coordinates, a save of changed links written a batch at a time with the result of
// one row after the other, changed links found by their keys through the index, a
// save larger than one statement takes, a save of links leaving the node layer as
// stored, the multi-row insert of every database type with the rows one statement
// takes, the values the bulk helpers store and the spatial column of saved links; a
// link layer over 64 MB stored and read back.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include "TestDbAdmin.h"
#include "NetTestData.h"
#include "TestDb.h"
#include "core/grid/GridSave.h"
#include "core/db/SqlDialect.h"
#include "foundation/Cp949.h"
#include "network/NetworkData.h"
#include "network/NetworkImport.h"

namespace {

const char *const kDb = "tst_network_bulk";

bool Exec(QSqlDatabase db, const QString &sql)
{
    // A set-up beyond the console's rights runs as the administrative account.
    return TestDb::exec(db, sql);
}

// A layer row as the console stores it (CP949).
bool StoreLayer(QSqlDatabase db, const char *name, const QString &text)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO SCS_M_LAYER VALUES ('%1', :GEOJSON)").arg(QLatin1String(name)));
    q.bindValue(":GEOJSON", ToCp949(text));
    if (q.exec()) return true;
    qWarning("%s", qPrintable(q.lastError().text()));
    return false;
}

TNetRow Link(const char *state, const char *key, const char *id, const char *from, const char *to, int length,
             const char *line)
{
    TNetRow r;
    r.State = QString::fromLatin1(state);
    r.TmpID = QString::fromLatin1(key);
    r.ID = QString::fromLatin1(id);
    r.FNode = QString::fromLatin1(from);
    r.TNode = QString::fromLatin1(to);
    r.Length = length;
    r.Detail = QString::fromLatin1(line);
    return r;
}

// A save of links on MariaDB with the spatial column, over a stored link layer of
// one bare feature per identifier.
NetworkData::TSaveInput LinkSave(const QStringList &layerIds, const QList<TNetRow> &links)
{
    NetworkData::TSaveInput in;
    in.NodeGeoJson = NetworkData::EmptyCollection();
    QStringList features;
    for (const QString &id : layerIds)
        features << "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"" + id + "\"},\"geometry\":null}";
    in.LinkGeoJson = "{\"type\":\"FeatureCollection\",\"features\":[" + features.join(',') + "]}";
    in.DBType = dtMariaDB;
    in.GeometryFunc = true;
    in.Links = links;
    return in;
}

} // namespace

class TstNetworkBulk : public QObject
{
    Q_OBJECT
    QSqlDatabase FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDb = TestDb::open(kDb);
        QVERIFY(FDb.isOpen());
    }
    void init()
    {
        QVERIFY(Exec(FDb, "DELETE FROM SCS_M_LINK"));
        QVERIFY(Exec(FDb, "DELETE FROM SCS_M_LINK_DETAIL"));
        QVERIFY(Exec(FDb, "DELETE FROM SCS_M_LAYER"));
        QVERIFY(Exec(FDb, "DELETE FROM SCS_M_NODE"));
    }

    // The rows keep the coordinate cut after its seventh decimal; the layer holds the
    // shortest text of the cut value ([lng, lat]).
    void importedCoordinates_data()
    {
        QTest::addColumn<QString>("position"); // [lng, lat] as the file has it
        QTest::addColumn<QString>("lng");      // the rows' texts
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("layer");    // the layer's pair
        QTest::newRow("zeros after the cut") << "[127.0010000,37.5000000]" << "127.0010000" << "37.5000000"
                                             << "[127.001,37.5]";
        QTest::newRow("nine decimals, negative") << "[-70.123456789,-33.987654321]" << "-70.1234567" << "-33.9876543"
                                                 << "[-70.1234567,-33.9876543]";
        // the most digits a position in the world keeps (positions outside it are refused)
        QTest::newRow("ten digits at the world's corner") << "[-179.123456789,-89.98765432]" << "-179.1234567"
                                                          << "-89.9876543" << "[-179.1234567,-89.9876543]";
        QTest::newRow("below one") << "[0.5,0.0100000]" << "0.5" << "0.0100000" << "[0.5,0.01]";
        QTest::newRow("whole numbers") << "[127,37]" << "127" << "37" << "[127,37]";
        QTest::newRow("exponent") << "[1.27e2,3.75E1]" << "127" << "37.5" << "[127,37.5]";
        QTest::newRow("texts") << "[\"127.25\",\" 37.5 \"]" << "127.25" << "37.5" << "[127.25,37.5]";
    }
    void importedCoordinates()
    {
        QFETCH(QString, position);
        QFETCH(QString, lng);
        QFETCH(QString, lat);
        QFETCH(QString, layer);
        const QString text = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                             "{\"LINK_ID\":\"7\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},\"geometry\":{\"type\":\"LineString\","
                             "\"coordinates\":[" + position + ",[127.5,37.25]]}}]}";
        NetworkImport::TLinkConversion c;
        QString error;
        QVERIFY2(NetworkImport::ConvertLinks(text.toUtf8(), &c, &error), qPrintable(error));
        QCOMPARE(c.Details.size(), 2);
        QCOMPARE(c.Details.at(0).Lng.ToString(), lng);
        QCOMPARE(c.Details.at(0).Lat.ToString(), lat);
        QCOMPARE(c.GeoJson, "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                            "{\"LINK_ID\":\"7\",\"F_NODE\":\"1\",\"T_NODE\":\"2\",\"ROAD_NAME\":\"-\"},\"geometry\":"
                            "{\"type\":\"LineString\",\"coordinates\":[" + layer + ",[127.5,37.25]]}}]}");
    }

    // Identifiers naming the same number are one link: its row is the first feature's,
    // its vertices the first of each number, in the order of their keys; a link is
    // stored without vertices only when no feature of its number gave any.
    void sameNumberIsOneLink_data()
    {
        QTest::addColumn<QStringList>("features"); // LINK_ID|F_NODE|T_NODE|geometry
        QTest::addColumn<QStringList>("links"); // LINK_ID|NODE_FID|NODE_TID|TYPE
        QTest::addColumn<QStringList>("vertices"); // LINK_ID|NUM|POINT_LAT|POINT_LNG
        QTest::addColumn<int>("withoutVertices"); // links stored without vertices
        const QString multi = "{\"type\":\"MultiLineString\",\"coordinates\":[[[127.9,37.9],[127.8,37.8]]]}";
        const QString two = "{\"type\":\"LineString\",\"coordinates\":[[127.1,37.1],[127.2,37.2]]}";
        const QString three = "{\"type\":\"LineString\",\"coordinates\":[[127.5,37.5],[127.6,37.6],[127.7,37.7]]}";
        QTest::newRow("vertices from a later feature")
            << QStringList{"03|1|2|" + multi, "3|5|6|" + two, "12|1|3|" + two}
            << QStringList{"12|1|3|LineString", "03|1|2|MultiLineString"}
            << QStringList{"12|1|37.1|127.1", "12|2|37.2|127.2", "3|1|37.1|127.1", "3|2|37.2|127.2"} << 0;
        QTest::newRow("first of each number")
            << QStringList{"3|1|2|" + two, "003|7|8|" + three} << QStringList{"3|1|2|LineString"}
            << QStringList{"3|1|37.1|127.1", "3|2|37.2|127.2", "003|3|37.7|127.7"} << 0;
        QTest::newRow("no feature with vertices")
            << QStringList{"03|1|2|" + multi, "3|5|6|{\"type\":\"LineString\",\"coordinates\":[]}"}
            << QStringList{"03|1|2|MultiLineString"} << QStringList{} << 1;
    }
    void sameNumberIsOneLink()
    {
        QFETCH(QStringList, features);
        QFETCH(QStringList, links);
        QFETCH(QStringList, vertices);
        QFETCH(int, withoutVertices);
        QStringList items;
        for (const QString &f : features) {
            const QStringList p = f.split(QLatin1Char('|'));
            items << "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"" + p[0] + "\",\"F_NODE\":\"" + p[1]
                    + "\",\"T_NODE\":\"" + p[2] + "\"},\"geometry\":" + p[3] + "}";
        }
        NetworkImport::TLinkConversion c;
        QString error;
        QVERIFY2(NetworkImport::ConvertLinks(
                     ("{\"type\":\"FeatureCollection\",\"features\":[" + items.join(',') + "]}").toUtf8(), &c, &error),
                 qPrintable(error));
        QStringList gotLinks, gotVertices;
        for (const NetworkImport::TLinkHeader &h : c.Headers)
            gotLinks << QStringList{h.LinkID.ToString(), h.NodeFID.ToString(), h.NodeTID.ToString(), h.Type}.join('|');
        for (const NetworkImport::TLinkDetail &d : c.Details)
            gotVertices << QStringList{d.LinkID.ToString(), QString::number(d.Num), d.Lat.ToString(), d.Lng.ToString()}
                               .join('|');
        QCOMPARE(gotLinks, links);
        QCOMPARE(gotVertices, vertices);
        QCOMPARE(c.LinksWithoutVerticesCount(), withoutVertices);
    }

    // Changed links are stored as if one row were written after the other: a link
    // renamed to 3, then a new link 3 that replaces it, then link 2 deleted.
    void changedLinksInTheirOrder()
    {
        QVERIFY(Exec(FDb, "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) VALUES"
                          " ('1', '1', '2', 'LineString', 10), ('2', '2', '3', 'LineString', 20)"));
        QVERIFY(Exec(FDb, "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES"
                          " ('1', 1, 1, 37.1, 127.1), ('1', 2, 1, 37.2, 127.2),"
                          " ('2', 1, 1, 37.2, 127.2), ('2', 2, 1, 37.3, 127.3)"));
        const NetworkData::TSaveInput in =
            LinkSave({"1", "2"}, {Link("M", "1", "3", "1", "2", 100, "LINESTRING(127.5 37.5,127.6 37.6)"),
                                  Link("I", "3", "3", "5", "6", 200, "LINESTRING(127.7 37.7,127.8 37.8,127.9 37.9)"),
                                  Link("D", "2", "2", "2", "3", 20, "")});
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));
        QCOMPARE(NetQueryRows(FDb, "SELECT LINK_ID, NODE_FID, NODE_TID, LINK_LENGTH, ST_AsText(GEOM) FROM SCS_M_LINK ORDER BY LINK_ID"),
                 QStringList{"3|5|6|200|LINESTRING(37.7 127.7,37.8 127.8,37.9 127.9)"});
        QCOMPARE(NetQueryRows(FDb, "SELECT LINK_ID, NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL ORDER BY LINK_ID, NUM"),
                 (QStringList{"3|1|37.7|127.7", "3|2|37.8|127.8", "3|3|37.9|127.9"}));
    }

    // A save whose stored link layer cannot be changed or whose statements fail
    // stores nothing, the layer row included; when the stored links cannot even be
    // read, that is the reason told.
    void failedLinkSaveStoresNothing_data()
    {
        QTest::addColumn<bool>("layerBroken");    // a feature without its identifier
        QTest::addColumn<bool>("statementFails"); // the vertex table is away
        QTest::newRow("layer broken") << true << false;
        QTest::newRow("statement fails") << false << true;
        QTest::newRow("both") << true << true;
    }
    void failedLinkSaveStoresNothing()
    {
        QFETCH(bool, layerBroken);
        QFETCH(bool, statementFails);
        const QString stored = layerBroken ? QString("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                                                     "\"properties\":{\"NAME\":\"1\"},\"geometry\":null}]}")
                                           : QString("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                                                     "{\"LINK_ID\":\"1\"},\"geometry\":null}]}");
        QVERIFY(StoreLayer(FDb, "LINK", stored));
        QSqlQuery q(FDb);
        QVERIFY(Exec(FDb, "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) VALUES"
                          " ('1', '1', '2', 'LineString', 10)"));
        NetworkData::TSaveInput in;
        in.NodeGeoJson = NetworkData::EmptyCollection();
        in.LinkGeoJson = stored;
        in.DBType = dtMariaDB;
        in.Links = {Link("M", "1", "1", "1", "3", 30, "LINESTRING(127.1 37.1,127.2 37.2)"),
                    Link("I", "", "2", "3", "4", 40, "LINESTRING(127.2 37.2,127.3 37.3)")};
        if (statementFails) QVERIFY(Exec(FDb, "RENAME TABLE SCS_M_LINK_DETAIL TO SCS_M_LINK_DETAIL_AWAY"));
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        if (statementFails) QVERIFY(Exec(FDb, "RENAME TABLE SCS_M_LINK_DETAIL_AWAY TO SCS_M_LINK_DETAIL"));
        QVERIFY(!r.Ok);
        if (layerBroken && !statementFails) {
            QCOMPARE(r.Msg, QString("JSON: a feature without \"properties\".\"LINK_ID\""));
            QVERIFY(!r.DbError.isValid());
        } else {
            QVERIFY(r.DbError.isValid());
            QVERIFY2(r.Msg.contains("SCS_M_LINK_DETAIL"), qPrintable(r.Msg));
        }
        QCOMPARE(NetQueryRows(FDb, "SELECT LINK_ID, NODE_FID, NODE_TID, LINK_LENGTH FROM SCS_M_LINK"),
                 QStringList{"1|1|2|10"});
        QVERIFY(q.exec("SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = 'LINK'") && q.next());
        QCOMPARE(FromCp949(q.value(0).toByteArray()), stored);
    }

    // A save larger than one MariaDB statement takes (5,000 rows, 10,000 vertices)
    // is written whole: the key lists, the link and vertex inserts and the spatial
    // column each run a full statement and a remainder.
    void saveBeyondOneStatement()
    {
        constexpr int kLinks = 5001;
        NetworkData::TSaveInput in;
        in.NodeGeoJson = NetworkData::EmptyCollection();
        in.LinkGeoJson = NetworkData::EmptyCollection();
        in.DBType = dtMariaDB;
        in.GeometryFunc = true;
        for (int i = 1; i <= kLinks; ++i) {
            const QByteArray id = QByteArray::number(i);
            in.Links << Link("I", id.constData(), id.constData(), "1", "2", 10,
                             i == kLinks ? "LINESTRING(127.25 37.5,127.75 37.125)" : "LINESTRING(127.1 37.1,127.2 37.2)");
        }
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));
        QCOMPARE(NetQueryRows(FDb, "SELECT COUNT(*), COUNT(GEOM) FROM SCS_M_LINK"), QStringList{"5001|5001"});
        QCOMPARE(NetQueryRows(FDb, "SELECT COUNT(*) FROM SCS_M_LINK_DETAIL"), QStringList{"10002"});
        QCOMPARE(NetQueryRows(FDb, "SELECT LINK_ID, ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID IN ('1', '5000', '5001') ORDER BY LINK_ID + 0"),
                 (QStringList{"1|LINESTRING(37.1 127.1,37.2 127.2)", "5000|LINESTRING(37.1 127.1,37.2 127.2)",
                              "5001|LINESTRING(37.5 127.25,37.125 127.75)"}));
        // deleting them all again crosses the same bounds
        for (TNetRow &l : in.Links) l.State = QStringLiteral("D");
        in.LinkGeoJson = r.LinkGeoJson;
        const NetworkData::TSaveResult d = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(d.Ok, qPrintable(d.Msg + " " + d.DbError.text()));
        QCOMPARE(NetQueryRows(FDb, "SELECT (SELECT COUNT(*) FROM SCS_M_LINK), (SELECT COUNT(*) FROM SCS_M_LINK_DETAIL)"),
                 QStringList{"0|0"});
    }

    // The rows one statement takes: MariaDB up to 5,000 rows and 60,000 bound
    // values; Oracle and Tibero 200.
    void rowsOfOneStatement_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("MariaDB keys") << int(dtMariaDB) << 1 << 5000;
        QTest::newRow("MariaDB links") << int(dtMariaDB) << 5 << 5000;
        QTest::newRow("MariaDB 12 columns") << int(dtMariaDB) << 12 << 5000;
        QTest::newRow("MariaDB 13 columns") << int(dtMariaDB) << 13 << 4615;
        QTest::newRow("MariaDB 100 columns") << int(dtMariaDB) << 100 << 600;
        QTest::newRow("MariaDB beyond the values") << int(dtMariaDB) << 70000 << 1;
        QTest::newRow("Oracle") << int(dtOracle) << 5 << 200;
        QTest::newRow("Tibero") << int(dtTibero) << 1 << 200;
    }
    void rowsOfOneStatement()
    {
        QFETCH(int, type);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QCOMPARE(MultiRowChunk(TDBType(type), columns), rows);
    }

    // The bulk helpers store every value as binding it stores, whether it is written
    // into the statement (MariaDB's plain values) or bound (a text with a quote, a
    // backslash or a control character, a fraction, bytes): the row inserted and
    // then deleted by its key.
    void bulkValuesStoredAsBound_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QString>("stored"); // key|text or <null>|number or <null>
        QTest::newRow("plain") << QVariant("7") << QVariant("abc") << QVariant(12) << "7|abc|12";
        QTest::newRow("Korean, a mark and a question mark") << QVariant("시청") << QVariant("앞 \"문\" ? ;")
                                                            << QVariant(qint64(-9007199254740993LL))
                                                            << "시청|앞 \"문\" ? ;|-9007199254740993";
        QTest::newRow("empty text, null text") << QVariant("e") << QVariant(QString("")) << QVariant(QString())
                                               << "e||<null>";
        QTest::newRow("no value") << QVariant("n") << QVariant() << QVariant() << "n|<null>|<null>";
        QTest::newRow("quote") << QVariant("O'N") << QVariant("it's") << QVariant(uint(4294967295u)) << "O'N|it's|4294967295";
        QTest::newRow("backslash") << QVariant("a\\b") << QVariant("c:\\n\\") << QVariant(qulonglong(1)) << "a\\b|c:\\n\\|1";
        QTest::newRow("control characters") << QVariant("t\tx") << QVariant("l1\nl2\r") << QVariant(0) << "t\tx|l1\nl2\r|0";
        QTest::newRow("a fraction, bytes") << QVariant("f") << QVariant(QByteArray("by")) << QVariant(150.4) << "f|by|150";
    }
    void bulkValuesStoredAsBound()
    {
        QFETCH(QVariant, key);
        QFETCH(QVariant, text);
        QFETCH(QVariant, number);
        QFETCH(QString, stored);
        QVERIFY(Exec(FDb, "CREATE TABLE IF NOT EXISTS BULK_T (K VARCHAR(20) NOT NULL PRIMARY KEY, T VARCHAR(50), N BIGINT)"));
        QVERIFY(Exec(FDb, "DELETE FROM BULK_T"));
        try {
            InsertRowsOrThrow(FDb, dtMariaDB, "BULK_T", {"K", "T", "N"}, {{"other", "x", 1}, {key, text, number}});
        } catch (const EGridSaveError &e) {
            QFAIL(qPrintable(e.Message()));
        }
        QCOMPARE(NetQueryRows(FDb, "SELECT CONCAT_WS('|', K, COALESCE(T, '<null>'), COALESCE(N, '<null>')) FROM BULK_T"
                                   " WHERE K <> 'other'"),
                 QStringList{stored});
        try {
            ExecForKeysOrThrow(FDb, dtMariaDB, " DELETE FROM BULK_T WHERE K %1 ", {key});
        } catch (const EGridSaveError &e) {
            QFAIL(qPrintable(e.Message()));
        }
        QCOMPARE(NetQueryRows(FDb, "SELECT K FROM BULK_T"), QStringList{"other"});
    }

    // A save of a few changed links among 20,000 stored finds each row by its key as
    // the index holds it: the save's statements together read fewer rows than one
    // pass over either link table (a key compared through a cast reads them all).
    void changedLinksFoundByTheirKeys()
    {
        constexpr int kStored = 20000;
        QVERIFY(Exec(FDb, QString("INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH)"
                                  " SELECT seq, seq, seq + 1, 'LineString', 10 FROM seq_1_to_%1").arg(kStored)));
        QVERIFY(Exec(FDb, QString("INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG)"
                                  " SELECT L.seq, N.seq, 1, 37 + L.seq * 0.00001, 127 + N.seq * 0.001"
                                  " FROM seq_1_to_%1 L CROSS JOIN seq_1_to_2 N").arg(kStored)));
        const auto rowsRead = [this] {
            QSqlQuery q(FDb);
            qint64 n = 0;
            if (!q.exec("SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_rnd_next', 'Handler_read_next',"
                        " 'Handler_read_prev', 'Handler_read_first')"))
                return qint64(-1);
            while (q.next()) n += q.value(1).toLongLong();
            return n;
        };
        const NetworkData::TSaveInput in =
            LinkSave({"7", "107"}, {Link("M", "7", "7", "7", "8", 70, "LINESTRING(127.5 37.5,127.6 37.6,127.7 37.7)"),
                                    Link("D", "107", "107", "107", "108", 10, ""),
                                    Link("I", "", "20001", "1", "2", 40, "LINESTRING(127.2 37.2,127.3 37.3)")});
        const qint64 before = rowsRead();
        QVERIFY(before >= 0);
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        const qint64 read = rowsRead() - before;
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));
        QVERIFY2(read < kStored, qPrintable(QString("%1 rows read by the save").arg(read)));
        QCOMPARE(NetQueryRows(FDb, "SELECT COUNT(*), SUM(LINK_ID = '107'), SUM(LINK_ID = '20001') FROM SCS_M_LINK"),
                 QStringList{"20000|0|1"});
        QCOMPARE(NetQueryRows(FDb, "SELECT NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '7' ORDER BY NUM"),
                 (QStringList{"1|37.5|127.5", "2|37.6|127.6", "3|37.7|127.7"}));
        QCOMPARE(NetQueryRows(FDb, "SELECT LINK_LENGTH, ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '7'"),
                 QStringList{"70|LINESTRING(37.5 127.5,37.6 127.6,37.7 127.7)"});
        // the neighbours stay as stored
        QCOMPARE(NetQueryRows(FDb, "SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE LINK_ID IN ('8', '106', '108')"),
                 QStringList{"6"});
    }

    // A link layer over 64 MB (a road name of 64 MiB) is stored by a save in its one
    // statement and read back whole: the column and the server's packet size hold it.
    void layerOverSixtyFourMegabytes()
    {
        constexpr qsizetype kName = 64 * 1024 * 1024;
        const QString head = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                             "{\"LINK_ID\":\"1\",\"ROAD_NAME\":\"";
        NetworkData::TSaveInput in;
        in.NodeGeoJson = NetworkData::EmptyCollection();
        in.LinkGeoJson = head + QString(kName, QLatin1Char('x')) + "\"},\"geometry\":null}]}";
        in.DBType = dtMariaDB;
        in.Links = {Link("I", "", "2", "1", "2", 50, "LINESTRING(127.1 37.1,127.2 37.2)")};
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        in.LinkGeoJson.clear();
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));
        // link 2 follows link 1 with its road name "-" as every saved link has it
        const QString tail = "\"},\"geometry\":null},{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\","
                             "\"F_NODE\":\"1\",\"T_NODE\":\"2\",\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":"
                             "\"LineString\",\"coordinates\":[[127.1,37.1],[127.2,37.2]]}}]}";
        QCOMPARE(r.LinkGeoJson.size(), head.size() + kName + tail.size());
        QVERIFY(r.LinkGeoJson.endsWith(tail));
        QSqlQuery q(FDb);
        q.setForwardOnly(true);
        QVERIFY(q.exec("SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = 'LINK'") && q.next());
        const QByteArray stored = q.value(0).toByteArray();
        QCOMPARE(stored.size(), head.size() + kName + tail.size());
        QVERIFY(stored.startsWith(head.toLatin1() + "xxxx"));
        QVERIFY(stored.endsWith("xxxx" + tail.toLatin1()));
    }

    // A save of links only leaves the stored node layer as it is, and a save of
    // nodes only the stored link layer, whatever the console's copy of it, and hands
    // the stored layer back.
    void saveLeavesTheOtherLayer_data()
    {
        QTest::addColumn<bool>("links"); // links changed (else nodes)
        QTest::newRow("links saved") << true;
        QTest::newRow("nodes saved") << false;
    }
    void saveLeavesTheOtherLayer()
    {
        QFETCH(bool, links);
        const QString node = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                             "{\"NODE_ID\":\"1\",\"NODE_NAME\":\"시청\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.1,37.1]}}]}";
        const QString link = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                             "{\"LINK_ID\":\"8\"},\"geometry\":null}]}";
        QVERIFY(StoreLayer(FDb, "NODE", node));
        QVERIFY(StoreLayer(FDb, "LINK", link));
        QSqlQuery q(FDb);
        NetworkData::TSaveInput in;
        // older copies; the one left alone is not even a collection
        in.NodeGeoJson = links ? QString("var nodeGeoJson = {};") : NetworkData::EmptyCollection();
        in.LinkGeoJson = links ? NetworkData::EmptyCollection() : QString("var linkGeoJson = {};");
        in.DBType = dtMariaDB;
        if (links) {
            in.Links = {Link("I", "", "9", "1", "2", 50, "LINESTRING(127.1 37.1,127.2 37.2)")};
        } else {
            TNetRow n;
            n.State = "I";
            n.ID = "2";
            n.Name = "N2";
            n.Lat = "37.2";
            n.Lng = "127.2";
            in.Nodes = {n};
        }
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));
        // the other layer's text handed back is the stored one, not the older copy
        QCOMPARE(links ? r.NodeGeoJson : r.LinkGeoJson, links ? node : link);
        QVERIFY(q.exec(QString("SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = '%1'").arg(links ? "NODE" : "LINK")) && q.next());
        QCOMPARE(FromCp949(q.value(0).toByteArray()), links ? node : link);
        if (links)
            QCOMPARE(NetQueryRows(FDb, "SELECT LINK_ID, NODE_FID, NODE_TID FROM SCS_M_LINK"), QStringList{"9|1|2"});
        else
            QCOMPARE(NetQueryRows(FDb, "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE"), QStringList{"2|N2"});
    }

    // One statement inserts many rows in each database's form; a column's value may
    // be an expression of its placeholder.
    void multiRowInsertForms_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("sql");
        QTest::newRow("MariaDB") << int(dtMariaDB) << QStringList() << " INSERT INTO T (A,B) VALUES (?,?),(?,?) ";
        QTest::newRow("Oracle") << int(dtOracle) << QStringList()
                                << " INSERT ALL INTO T (A,B) VALUES (?,?) INTO T (A,B) VALUES (?,?) SELECT 1 FROM DUAL ";
        QTest::newRow("Tibero") << int(dtTibero) << QStringList()
                                << " INSERT ALL INTO T (A,B) VALUES (?,?) INTO T (A,B) VALUES (?,?) SELECT 1 FROM DUAL ";
        QTest::newRow("MariaDB, an expression") << int(dtMariaDB) << QStringList{QString(), "F(?)"}
                                                << " INSERT INTO T (A,B) VALUES (?,F(?)),(?,F(?)) ";
        QTest::newRow("Oracle, an expression first") << int(dtOracle) << QStringList{"F(?)"}
                                                     << " INSERT ALL INTO T (A,B) VALUES (F(?),?) INTO T (A,B) VALUES (F(?),?) SELECT 1 FROM DUAL ";
    }
    void multiRowInsertForms()
    {
        QFETCH(int, type);
        QFETCH(QStringList, values);
        QFETCH(QString, sql);
        QCOMPARE(MultiRowInsertSql(TDBType(type), "T", {"A", "B"}, 2, values), sql);
    }

    // A saved link's spatial column is its line with each vertex's latitude first, as
    // the texts give it; a link of one vertex has none, nor has any with the
    // geometry setting off; a link of changed attributes gets the line of its stored
    // vertices.
    void spatialColumnOfSavedLinks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("geometry");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two vertices") << "LINESTRING(127.5 37.25,127.75 37.125)" << true
                                      << "LINESTRING(37.25 127.5,37.125 127.75)";
        QTest::newRow("exponents and signs") << "LINESTRING(1.275e2 3.75E1,-0.5 -1e-3,0 0)" << true
                                             << "LINESTRING(37.5 127.5,-0.001 -0.5,0 0)";
        QTest::newRow("fifteen digits") << "LINESTRING(127.123456789012 37.98765432101,127 37)" << true
                                        << "LINESTRING(37.98765432101 127.123456789012,37 127)";
        QTest::newRow("one vertex") << "LINESTRING(127.5 37.5)" << true << "<null>";
        QTest::newRow("setting off") << "LINESTRING(127.5 37.25,127.75 37.125)" << false << "<null>";
        QTest::newRow("stored vertices") << "" << true << "LINESTRING(37.5 127.1,37.55 127.15)";
    }
    void spatialColumnOfSavedLinks()
    {
        QFETCH(QString, line);
        QFETCH(bool, geometry);
        QFETCH(QString, stored);
        QVERIFY(Exec(FDb, "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) VALUES"
                          " ('1', '1', '2', 'LineString', 10)"));
        QVERIFY(Exec(FDb, "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES"
                          " ('1', 1, 1, 37.5, 127.1), ('1', 2, 1, 37.55, 127.15)"));
        NetworkData::TSaveInput in;
        in.NodeGeoJson = NetworkData::EmptyCollection();
        in.LinkGeoJson = NetworkData::EmptyCollection();
        in.DBType = dtMariaDB;
        in.GeometryFunc = geometry;
        in.Links = {Link("M", "1", "1", "1", "2", 10, line.toLatin1().constData())};
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));
        QCOMPARE(NetQueryRows(FDb, "SELECT COALESCE(ST_AsText(GEOM), '<null>') FROM SCS_M_LINK"), QStringList{stored});
    }
};

QTEST_MAIN(TstNetworkBulk)
#include "tst_network_bulk.moc"

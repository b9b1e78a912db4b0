// The network data module: the order-keeping JSON tree, the vertex text, the
// layer files, the save of the three grids (tables, stored layers, files) on a
// small network of the fixture database, and what the loaders read and send.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "NetTestData.h"
#include "TestDb.h"
#include "TestDbAdmin.h"
#include "foundation/Cp949.h"
#include "network/NetJson.h"
#include "network/NetworkData.h"

namespace {

// Tests the network data module against a fixture database with Qt Test. It checks the JSON reader
// and writer that keeps member order and number text, the link vertex text parser, coordinate
// rounding and length rounding, and the layer file bytes. It also checks saves of node, link and
// detector rows, which update the tables, patch the stored layer rows in CP949 and write the layer
// files, and the loaders' rows, prints and end scripts. Each save test calls Reset to reload
// small_network.sql, builds a TSaveInput from Input, adds TNetRow changes made by Row, calls
// SaveNetwork, and reads the results back through One, Column, Layer and FileBytes. One test holds
// the layer rows' locks from a second thread to show what a save does when another console stores
// the layer while it waits.
const char *const kDb = "tst_network_data";

TNetRow Row(const QString &state, const QString &tmpId, const QString &id)
{
    TNetRow r;
    r.State = state;
    r.TmpID = tmpId;
    r.ID = id;
    // KeyValue is the temporary id read as a number, so "15" gives 15; text that is not a number
    // gives 0 from toLongLong.
    r.KeyValue = tmpId.toLongLong();
    return r;
}

// Puts `text` in place as the stored layer row `name` (CP949), as another save
// or the import tool would have left it: the save patches what is stored.
bool StoreLayerBytes(QSqlDatabase db, const char *name, const QByteArray &bytes)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE SCS_M_LAYER SET GEOJSON = :G WHERE LAYER_NAME = :N"));
    q.bindValue(QStringLiteral(":G"), bytes);
    q.bindValue(QStringLiteral(":N"), QString::fromLatin1(name));
    // The call succeeds only when exactly one row was affected, so a layer name that SCS_M_LAYER
    // does not hold makes it return false.
    return q.exec() && q.numRowsAffected() == 1;
}
// Encodes the text with ToCp949 before storing it. StoreLayerBytes takes bytes that are already
// encoded, so a test can store bytes that CP949 cannot decode.
bool StoreLayer(QSqlDatabase db, const char *name, const QString &text)
{
    return StoreLayerBytes(db, name, ToCp949(text));
}

QString One(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// Returns one string per row, with that row's columns joined by '|', for example "1|37.5|127.1". A
// failing query gives the single entry "<error>", and a query with no rows gives an empty list.
QStringList Column(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql)) return {QStringLiteral("<error>")};
    while (q.next()) {
        QStringList parts;
        // The record is read again on each pass; the column count is the same for every row of one
        // query.
        for (int i = 0; i < q.record().count(); ++i) parts << q.value(i).toString();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

QByteArray Layer(QSqlDatabase db, const char *name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = :N"));
    q.bindValue(QStringLiteral(":N"), QString::fromLatin1(name));
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("<none>");
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    // Gives "<missing>" when the file cannot be opened, so a check on a file that was never
    // written fails with a readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// What a save left in the layer row `name`: its new bytes and the text handed
// back, or the failure's message (`saved` not a collection) and the row unchanged.
void CompareSaved(QSqlDatabase db, const NetworkData::TSaveResult &r, const char *name, const QString &text,
                  const QByteArray &stored, const QByteArray &saved)
{
    // An expected value that does not start with '{' is the failure's message in UTF-8. The save
    // must then fail with exactly that message and leave the row's bytes as they were stored.
    if (!saved.startsWith('{')) {
        QVERIFY(!r.Ok);
        QCOMPARE(r.Msg, QString::fromUtf8(saved));
        QCOMPARE(Layer(db, name), stored);
        return;
    }
    // On success the message is shown only if the check fails, which explains an unexpected
    // refusal.
    QVERIFY2(r.Ok, qPrintable(r.Msg));
    QCOMPARE(Layer(db, name), saved);
    // The text handed back (NodeGeoJson or LinkGeoJson) must equal the new stored bytes decoded
    // from CP949, so what the editor receives matches what the table now holds.
    QCOMPARE(text, FromCp949(saved));
}

// Fixture: one database connection, FDb, opened in initTestCase and shared by every test, and a
// temporary application folder whose layers subfolder receives the layer files a save writes.
class TstNetworkData : public QObject
{
    Q_OBJECT
    QSqlDatabase FDb;
    // The node and link layer texts decoded from the stored rows right after Reset. Input hands
    // them to the save as the editor's loaded copies.
    QString FNodeLayer, FLinkLayer;
    // A temporary folder deleted with the test object. Input points AppPath at it, so the layer
    // files land in its layers subfolder.
    QTemporaryDir FApp;

    void Reset()
    {
        // Empties all five network tables before the fixture script runs, so every test starts
        // from the same rows, whatever an earlier test saved.
        QVERIFY(TestDb::runScript(kDb, QStringLiteral(
            "DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL; "
            "DELETE FROM SCS_M_TFDT; DELETE FROM SCS_M_LAYER;")));
        QVERIFY(TestDb::runScriptFile(kDb, NetTestData("small_network.sql")));
        // The layers are read after the script because the script fills SCS_M_LAYER.
        FNodeLayer = BlobText(Layer(FDb, "NODE"));
        FLinkLayer = BlobText(Layer(FDb, "LINK"));
        // Creates the layers folder and removes the files an earlier test may have written. Checks
        // that a save wrote no file, in saveAttributesOnly and failedSaveChangesNothing, depend on
        // this.
        QDir(FApp.path()).mkpath(QStringLiteral("layers"));
        QFile::remove(FApp.filePath("layers/nodeGeoJson.js"));
        QFile::remove(FApp.filePath("layers/linkGeoJson.js"));
    }
    // The baseline save: both loaded layers, MariaDB, GeometryFunc on so GEOM is built, and
    // AppPath set to the temporary folder. It holds no rows and no page collections; each test
    // adds its own.
    NetworkData::TSaveInput Input() const
    {
        NetworkData::TSaveInput in;
        in.NodeGeoJson = FNodeLayer;
        in.LinkGeoJson = FLinkLayer;
        in.DBType = dtMariaDB;
        in.GeometryFunc = true;
        in.AppPath = FApp.path();
        return in;
    }
    // Leaves the tables and the last layer files for whoever looks at a run.
    void Keep(const NetworkData::TSaveInput &in)
    {
        // The output folder is resolved relative to the test binary's own folder and created when
        // missing.
        const QString out = QCoreApplication::applicationDirPath() + "/../testout/neteditor";
        QDir().mkpath(out);
        QJsonObject tables;
        const QStringList names{"SCS_M_NODE", "SCS_M_LINK", "SCS_M_LINK_DETAIL", "SCS_M_TFDT", "SCS_M_LAYER"};
        for (const QString &t : names) {
            QSqlQuery q(FDb);
            QJsonObject cols;
            // SCS_M_LINK is selected column by column with GEOM converted by ST_AsText, so the
            // geometry reaches the JSON as WKT text. The other tables are selected whole.
            if (q.exec(t == "SCS_M_LINK" ? "SELECT LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH, ROAD_NAME, "
                                           "ST_AsText(GEOM) AS GEOM FROM SCS_M_LINK ORDER BY LINK_ID"
                                         : "SELECT * FROM " + t)) {
                // One JSON array per column, filled row by row, so the file maps each column name
                // to its list of values.
                QList<QJsonArray> values(q.record().count());
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        values[i].append(t == "SCS_M_LAYER" && i == 1 ? BlobText(q.value(i)) : q.value(i).toString());
                for (int i = 0; i < q.record().count(); ++i) cols.insert(q.record().fieldName(i), values[i]);
            }
            // A table whose query fails is still listed, with an empty object.
            tables.insert(t, cols);
        }
        QFile f(out + "/tables.json");
        if (f.open(QIODevice::WriteOnly)) f.write(QJsonDocument(tables).toJson());
        // Old copies are removed first because QFile::copy does not overwrite an existing file.
        for (const char *name : {"nodeGeoJson.js", "linkGeoJson.js"}) {
            QFile::remove(out + "/" + name);
            QFile::copy(QDir(in.AppPath).filePath(QStringLiteral("layers/") + name), out + "/" + name);
        }
    }

private slots:
    // A stored row's print, as the save reads it back and the loaders made it: the
    // values joined by 0x1F, a null as 0x01, a number as the page writes it. An
    // empty first text keeps its separator (the loaders' prints always did).
    void rowPrint_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("print");
        QTest::newRow("texts") << QVariantList{"12", "N12"} << QStringLiteral("12\x1fN12");
        // The literal is split after \x1f because a hex escape would otherwise take in the hex
        // digits that follow, such as the 'a' here or the '3' of 37.5.
        QTest::newRow("a null first") << QVariantList{QVariant(), "a"}
                                      << QStringLiteral("\x01\x1f"
                                                        "a");
        // An empty text prints as nothing before its separator, giving "\x1fa". A null prints
        // 0x01, so the two cases stay distinct.
        QTest::newRow("an empty first text") << QVariantList{QString(""), "a"}
                                             << QStringLiteral("\x1f"
                                                               "a");
        // The double 37.5 prints as "37.5", the way the page writes numbers, not in a longer or
        // exponent form.
        QTest::newRow("a number") << QVariantList{"7", 37.5}
                                  << QStringLiteral("7\x1f"
                                                    "37.5");
        // An empty list prints as an empty string, with no separator.
        QTest::newRow("nothing") << QVariantList{} << QString();
    }
    void rowPrint()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, print);
        // RowPrint needs no database, so this test does not call Reset.
        QCOMPARE(NetworkData::RowPrint(values), print);
    }

    // Qt Test runs initTestCase before every test function, whatever its place in the class, so
    // FDb is open before any test uses it.
    void initTestCase()
    {
        QVERIFY(FApp.isValid());
        // Creates the test database named kDb and then opens the shared connection to it; every
        // other test reuses this connection.
        QVERIFY(TestDb::create(kDb, false));
        FDb = TestDb::open(kDb);
        QVERIFY(FDb.isOpen());
    }

    // Member order and the source text of numbers survive a read and a write;
    // broken and hostile texts are refused.
    void jsonTree_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written"); // empty: refused
        // Number texts such as "1.50", "1e2", "-0.0" and "127.200000001" come back exactly as
        // written, not in the form a double would print them.
        QTest::newRow("order and numbers") << QByteArray("{\"b\":1.50,\"a\":[1e2,-0.0,127.200000001],\"c\":null}")
                                           << QByteArray("{\"b\":1.50,\"a\":[1e2,-0.0,127.200000001],\"c\":null}");
        // Whitespace outside strings is dropped. Escapes inside strings, such as \" and \n, are
        // written back as they appeared in the source.
        QTest::newRow("blanks dropped, texts kept") << QByteArray(" { \"k\" : \"시청 \\\"앞\\\"\\n\" , \"t\":true } ")
                                                     << QByteArray("{\"k\":\"시청 \\\"앞\\\"\\n\",\"t\":true}");
        // A script assignment wrapped around JSON is not JSON and is refused.
        QTest::newRow("not JSON") << QByteArray("var nodeGeoJson = {};") << QByteArray();
        // Text after the value ends is refused, not ignored.
        QTest::newRow("trailing text") << QByteArray("{}</script>") << QByteArray();
        // A text cut off inside the features array is refused.
        QTest::newRow("cut") << QByteArray("{\"type\":\"FeatureCollection\",\"features\":[") << QByteArray();
        // A lone 0xFF byte is not valid UTF-8 inside a string, so the text is refused.
        QTest::newRow("bad UTF-8") << QByteArray("{\"a\":\"\xff\"}") << QByteArray();
        // 100000 opening brackets exceed the nesting limit, so the text is refused with an error.
        QTest::newRow("nested too deep") << QByteArray(100000, '[') << QByteArray();
        // An empty input holds no value and is refused.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void jsonTree()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        TNetJson j;
        QString error;
        const bool ok = TNetJson::Parse(text, &j, &error);
        // Parsing must succeed exactly when the row expects written text. Success must reproduce
        // that text; failure must leave an error message.
        QCOMPARE(ok, !written.isEmpty());
        if (ok) QCOMPARE(j.Write(), written);
        else QVERIFY(!error.isEmpty());
    }

    void vertexText_data()
    {
        QTest::addColumn<QString>("wkt");
        QTest::addColumn<QStringList>("vertices"); // "lat lng"; empty: refused
        // WKT gives "lng lat" and the vertices come out "lat lng": "127.1 37.5" becomes Lat "37.5"
        // and Lng "127.1".
        QTest::newRow("two") << "LINESTRING(127.1 37.5,127.2 37.6)" << QStringList{"37.5 127.1", "37.6 127.2"};
        // A blank after the comma between vertices is accepted.
        QTest::newRow("blank after comma") << "LINESTRING(127.1 37.5, 127.2 37.6)" << QStringList{"37.5 127.1", "37.6 127.2"};
        // Coordinates are kept as text, so "37.50" keeps its trailing zero and all nine decimals
        // of the longitude stay.
        QTest::newRow("digits kept") << "LINESTRING(127.123456789 37.50)" << QStringList{"37.50 127.123456789"};
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("no parenthesis") << "127.1 37.5" << QStringList();
        // A vertex with only one number refuses the whole text, not just that vertex.
        QTest::newRow("one number") << "LINESTRING(127.1 37.5,127.2)" << QStringList();
        // Three numbers in one vertex are refused, so only plain two-dimensional lines pass.
        QTest::newRow("three numbers") << "LINESTRING(127.1 37.5 3)" << QStringList();
        QTest::newRow("words") << "LINESTRING(a b)" << QStringList();
        // Text after the closing parenthesis is refused.
        QTest::newRow("script") << "LINESTRING(1 2);alert(1)//)" << QStringList();
    }
    void vertexText()
    {
        QFETCH(QString, wkt);
        QFETCH(QStringList, vertices);
        QList<TNetVertex> out;
        QString error;
        const bool ok = NetworkData::ParseVertexText(wkt, &out, &error);
        QCOMPARE(ok, !vertices.isEmpty());
        QStringList got;
        // Rebuilds each parsed vertex as "lat lng" so it can be compared with the expected list.
        for (const TNetVertex &v : out) got << v.Lat + " " + v.Lng;
        // On failure the expected list is empty, so a refused text must also leave no vertices in
        // the output.
        QCOMPARE(got, vertices);
        // Every refusal gives the same fixed vertex message, which the save also returns in
        // failedSaveChangesNothing.
        if (!ok) QCOMPARE(error, QStringLiteral("Link 버텍스 정보가 올바르지 않습니다."));
    }

    void roundingAndLength()
    {
        bool ok = false;
        // RoundedCoordinate keeps seven decimals: 127.123456789 rounds at the eighth digit to
        // 127.1234568.
        QCOMPARE(NetworkData::RoundedCoordinate(NetworkData::CoordinateOf("127.123456789", &ok)), QByteArray("127.1234568"));
        QVERIFY(ok);
        // A leading blank is accepted, and 37.5 is written without padding zeros.
        QCOMPARE(NetworkData::RoundedCoordinate(NetworkData::CoordinateOf(" 37.5", &ok)), QByteArray("37.5"));
        QVERIFY(ok);
        NetworkData::CoordinateOf("x", &ok);
        QVERIFY(!ok);
        // 1e999 overflows a double to infinity, and CoordinateOf refuses it.
        NetworkData::CoordinateOf("1e999", &ok);
        QVERIFY(!ok);
        qint64 m = -1;
        // LengthMetres rounds to whole metres: the text "152.5" gives 153, so a half rounds up.
        QVERIFY(NetworkData::LengthMetres(QVariant("152.5"), &m));
        QCOMPARE(m, 153);
        // The double 99.4 gives 99.
        QVERIFY(NetworkData::LengthMetres(QVariant(99.4), &m));
        QCOMPARE(m, 99);
        // A null value and text with a unit, "12m", are both refused.
        QVERIFY(!NetworkData::LengthMetres(QVariant(), &m));
        QVERIFY(!NetworkData::LengthMetres(QVariant("12m"), &m));
    }

    void layerFileBytes()
    {
        const QByteArray b = NetworkData::LayerFileBytes("nodeGeoJson", "{\"a\":\"시\"}");
        // The file bytes are a three-byte mark, "var nodeGeoJson = ", the JSON encoded in UTF-8
        // (not CP949) and a closing ";".
        QCOMPARE(b, QByteArray("\xEF\xBB\xBFvar nodeGeoJson = {\"a\":\"\xEC\x8B\x9C\"};"));
    }

    // Link 10 renumbered 12 with a new line; node 15 (a number in the stored layer)
    // renamed; node 18 inserted, node 17 deleted; detector 1 renumbered 4.
    void saveRenumberedLink()
    {
        Reset();
        NetworkData::TSaveInput in = Input();
        TNetRow n15 = Row("M", "15", "15");
        n15.Name = QStringLiteral("시청 \"앞\"");
        n15.Lat = "37.50";
        n15.Lng = "127.10";
        TNetRow n18 = Row("I", "18", "18");
        n18.Name = "N18";
        n18.Lat = "37.8";
        n18.Lng = "127.4";
        // Node 16 is left as loaded, 15 is modified, 17 is deleted and 18 is inserted.
        in.Nodes = {Row("N", "16", "16"), n15, Row("D", "17", "17"), n18};
        // The temporary id 10 names the row as loaded and the id 12 is its new number, so the save
        // replaces link 10 with link 12.
        TNetRow l = Row("M", "10", "12");
        l.FNode = "15";
        l.TNode = "16";
        // A length given as text; LINK_LENGTH gets 153, as the check on link 12 shows.
        l.Length = QVariant("152.5");
        // The vertex text is in WKT "lng lat" order; the detail rows store each pair as POINT_LAT
        // and POINT_LNG.
        l.Detail = "LINESTRING(127.1 37.5,127.2 37.6)";
        // Link 11 is left as loaded; its layer feature must keep its bytes.
        in.Links = {Row("N", "11", "11"), l};
        // Detector 1 is renumbered 4 and given a name and a position.
        TNetRow t = Row("M", "1", "4");
        t.Name = "D4";
        t.Lat = "37.51";
        t.Lng = "127.11";
        in.Tfdts = {t};
        // With WriteFiles on, the page's collections, not the patched layers, are written as the
        // layer files.
        in.WriteFiles = true;
        in.PageNode = NetworkData::EmptyCollection();
        // A page link collection of one feature, so the file check can tell it apart from the
        // stored layer, which holds two.
        in.PageLink = "{\"type\":\"FeatureCollection\",\"features\":[{\"a\":1}]}";
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(r.Ok, qPrintable(r.Msg));

        // No link row and no detail row is left under the old number 10.
        QCOMPARE(One(FDb, "SELECT COUNT(*) FROM SCS_M_LINK WHERE LINK_ID = '10'"), "0");
        QCOMPARE(One(FDb, "SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10'"), "0");
        QCOMPARE(Column(FDb, "SELECT NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '12' ORDER BY NUM"),
                 (QStringList{"1|37.5|127.1", "2|37.6|127.2"}));
        // With GeometryFunc on, GEOM is built in "lat lng" order, "LINESTRING(37.5 127.1,...)",
        // and the length 152.5 is stored as 153.
        QCOMPARE(Column(FDb, "SELECT NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH, ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '12'"),
                 QStringList{"15|16|LineString|153|LINESTRING(37.5 127.1,37.6 127.2)"});
        // Node 17 is gone, 18 is added, and 15's new name is stored with its quotes as given.
        QCOMPARE(Column(FDb, "SELECT NODE_ID, NODE_NAME FROM SCS_M_NODE ORDER BY NODE_ID"),
                 (QStringList{"15|시청 \"앞\"", "16|East \"gate\"", "18|N18"}));
        // Detectors 2 and 3 keep their stored names, three blanks and an empty text; detector 1 is
        // now 4.
        QCOMPARE(Column(FDb, "SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT ORDER BY TFDT_ID"),
                 (QStringList{"2|   ", "3|", "4|D4"}));

        // The node layer: "crs" kept, node 15 now a string with its members at the
        // end, 16 untouched byte for byte, 17 gone, 18 appended.
        const QString node = QStringLiteral(
            "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:OGC:1.3:CRS84\"}},\"features\":["
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"15\",\"NODE_NAME\":\"시청 \\\"앞\\\"\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.10,37.50]}},"
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"16\",\"NODE_NAME\":\"East \\\"gate\\\"\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.6]}},"
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"18\",\"NODE_NAME\":\"N18\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.4,37.8]}}]}");
        // The returned node layer is the stored layer after the patch.
        QCOMPARE(r.NodeGeoJson, node);
        // The link layer: link 10's feature keeps its place under 12; link 11 byte for byte.
        const QString link = QStringLiteral(
            "{\"type\":\"FeatureCollection\",\"features\":["
            "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"12\",\"F_NODE\":\"15\",\"T_NODE\":\"16\",\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.5],[127.2,37.6]]}},"
            "{\"geometry\":{\"coordinates\":[[127.200000001,37.6],[1.3e2,37.7]],\"type\":\"LineString\"},\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"11\",\"F_NODE\":\"16\",\"T_NODE\":\"17\",\"ROAD_NAME\":\"-\"}}]}");
        // Link 12's feature stands where link 10's stood. Link 11 keeps its member order and its
        // number texts "127.200000001" and "1.3e2".
        QCOMPARE(r.LinkGeoJson, link);
        // The stored row decoded from CP949 equals the returned text.
        QCOMPARE(FromCp949(Layer(FDb, "LINK")), link);

        // The files: the page's collections unchanged, parsed independently.
        const QByteArray nodeFile = FileBytes(FApp.filePath("layers/nodeGeoJson.js"));
        const QByteArray linkFile = FileBytes(FApp.filePath("layers/linkGeoJson.js"));
        // Both files start with the three-byte mark and their variable assignment.
        QVERIFY(nodeFile.startsWith("\xEF\xBB\xBFvar nodeGeoJson = "));
        QVERIFY(linkFile.startsWith("\xEF\xBB\xBFvar linkGeoJson = "));
        QVERIFY(linkFile.endsWith("]};"));
        QJsonParseError pe;
        // Skips the 3 mark bytes and the 18 characters of "var linkGeoJson = ", drops the final
        // ";", and parses the rest with Qt's own JSON reader as an independent check.
        const QJsonDocument pageLink = QJsonDocument::fromJson(linkFile.mid(3 + 18).chopped(1), &pe);
        QCOMPARE(pe.error, QJsonParseError::NoError);
        // The file holds the page's single feature, not the stored layer's two.
        QCOMPARE(pageLink.object().value("features").toArray().size(), 1);
        // A failed check returns from the test, so Keep runs only after every check has passed.
        Keep(in);
    }

    // A modified link whose vertex text is empty keeps its stored vertices; with the
    // geometry setting off GEOM is not built.
    void saveAttributesOnly()
    {
        Reset();
        NetworkData::TSaveInput in = Input();
        // With GeometryFunc off, the save leaves GEOM unbuilt.
        in.GeometryFunc = false;
        // Link 10 is modified with no vertex text, only new ends and a new length.
        TNetRow l = Row("M", "10", "10");
        l.FNode = "15";
        l.TNode = "17";
        // The length is a whole number; link 10 already stores 14000.
        l.Length = 14000;
        in.Links = {l};
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY2(r.Ok, qPrintable(r.Msg));
        // The three stored vertices of link 10 remain, in order.
        QCOMPARE(Column(FDb, "SELECT NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10' ORDER BY NUM"),
                 (QStringList{"1|37.5|127.1", "2|37.55|127.15", "3|37.6|127.2"}));
        QCOMPARE(One(FDb, "SELECT ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '10'"), "<null>");
        // The layer feature still gets its geometry, built from the stored vertices in "lng lat"
        // order, even though GEOM is not built.
        QVERIFY(r.LinkGeoJson.startsWith(
            "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"10\",\"F_NODE\":\"15\",\"T_NODE\":\"17\",\"ROAD_NAME\":\"-\"},"
            "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.5],[127.15,37.55],[127.2,37.6]]}}"));
        // WriteFiles is not set here, and Reset removed any earlier file, so no node file may
        // exist.
        QVERIFY(!QFile::exists(FApp.filePath("layers/nodeGeoJson.js")));
    }

    // A stored layer is changed feature by feature: the features left alone keep
    // their bytes, a changed one gets its new "properties" and "geometry" at its
    // end, a removed one goes, a new one is added at the end; what surrounds the
    // features array stays. Only the collection's own "features" and a feature's own
    // first "properties" are read for the identifiers. Changes: M<n> node n named
    // "B<n>" at (127.<n>, 37.<n>), D<n> node n deleted, I<n> node n added so.
    void layerChangedFeatureByFeature_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("saved"); // the new layer, or the failure's message
        // A collection opening of 40 characters; the offsets in the failure messages below count
        // from its first character.
        const QString head = "{\"type\":\"FeatureCollection\",\"features\":[";
        // Feature 1 has number texts "127.10" and "37.1e0" and an "id" member after its geometry,
        // so keeping its bytes exactly can be checked.
        const QString f1 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"A\"},"
                           "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.10,37.1e0]},\"id\":1}";
        const QString f2 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"X\"},"
                           "\"geometry\":null}";
        const QString f3 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"3\"},\"geometry\":null}";
        // Feature 2 as M2 writes it: name "B2" at longitude 127.2 and latitude 37.2, its type
        // member kept first.
        const QString b2 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"B2\"},"
                           "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.2]}}";
        const QString b9 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"9\",\"NODE_NAME\":\"B9\"},"
                           "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.9,37.9]}}";
        // M2 D3 I9: feature 1 keeps its bytes, feature 2 becomes b2 in its place, feature 3 goes,
        // and node 9 is appended as b9.
        QTest::newRow("others byte for byte") << head + f1 + "," + f2 + "," + f3 + "]}" << "M2 D3 I9"
                                              << head + f1 + "," + b2 + "," + b9 + "]}";
        // A changed feature keeps its other members, "type" and "id", in their order, and gets new
        // "properties" and "geometry" at its end.
        QTest::newRow("changed members move to the end")
            << head + "{\"geometry\":null,\"properties\":{\"NODE_ID\":\"2\"},\"type\":\"Feature\",\"id\":2}]}" << "M2"
            << head + "{\"type\":\"Feature\",\"id\":2,\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"B2\"},"
                      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.2]}}]}";
        // Members before and after the features array, here "type" and "name", stay where they
        // are.
        QTest::newRow("members after the features")
            << "{\"features\":[" + f2 + "," + f3 + "],\"type\":\"FeatureCollection\",\"name\":\"n\"}" << "D2"
            << "{\"features\":[" + f3 + "],\"type\":\"FeatureCollection\",\"name\":\"n\"}";
        // Removing the only feature leaves an empty array.
        QTest::newRow("every feature removed") << head + f2 + "]}" << "D2" << head + "]}";
        QTest::newRow("into an empty collection") << head + "]}" << "I9" << head + b9 + "]}";
        // A stored identifier that is the number 2 matches node "2"; its new properties write the
        // identifier as a string.
        QTest::newRow("a number identifier") << head + "{\"properties\":{\"NODE_ID\":2}}," + f3 + "]}" << "M2"
                                             << head + "{\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"B2\"},"
                                                       "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.2]}}," + f3 + "]}";
        // Every feature carrying the identifier is changed, not just the first.
        QTest::newRow("two features of one identifier") << head + f2 + "," + f3 + "," + f2 + "]}" << "M2"
                                                        << head + b2 + "," + f3 + "," + b2 + "]}";
        // D2 D3 removes the first feature by its own properties (3) and the second by its first
        // "properties" (3). The third, whose own NODE_ID is 1, stays. The "properties" inside crs,
        // inside a geometry and nested in "a" are not read.
        QTest::newRow("properties elsewhere are no identifiers")
            << "{\"crs\":{\"properties\":{\"NODE_ID\":\"2\"}},\"features\":["
               "{\"geometry\":{\"properties\":{\"NODE_ID\":\"2\"}},\"properties\":{\"NODE_ID\":\"3\"}},"
               "{\"properties\":{\"NODE_ID\":\"3\"},\"properties\":{\"NODE_ID\":\"2\"}},"
               "{\"properties\":{\"a\":{\"NODE_ID\":\"2\"},\"NODE_ID\":\"1\"}}]}"
            << "D2 D3" << "{\"crs\":{\"properties\":{\"NODE_ID\":\"2\"}},\"features\":["
                          "{\"properties\":{\"a\":{\"NODE_ID\":\"2\"},\"NODE_ID\":\"1\"}}]}";
        QTest::newRow("blanks and escapes written plainly")
            << "{ \"type\" : \"FeatureCollection\",\n \"features\" : [ " + f3
                + " ,\n"
                  " {\"properties\":{\"NODE_ID\":\"\\u0031\",\"NODE_NAME\":\"\\\"q\\\" \\/\"}} ] }"
            // (node 2 had no feature: the layer gets one, so that it holds the table's rows)
            << "M2" << head + f3 + ",{\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"\\\"q\\\" /\"}}," + b2 + "]}";
        // With only an insert, features without a usable identifier, whether arrays, numbers,
        // strings or booleans, are kept as they were. The string holding `",]` stays one value.
        QTest::newRow("features without identifier, only an insert")
            << head + "{\"properties\":{\"NODE_ID\":[2]}},7,\"a\\\",]b\",true]}" << "I9"
            << head + "{\"properties\":{\"NODE_ID\":[2]}},7,\"a\\\",]b\",true," + b9 + "]}";
        // With a modify, an identifier that is an object fails the save with this message.
        QTest::newRow("an identifier that is an object") << head + "{\"properties\":{\"NODE_ID\":{}}}]}" << "M2"
                                                         << "JSON: a feature without \"properties\".\"NODE_ID\"";
        // With a delete, a null feature fails the save, although an insert passed such features in
        // the row above.
        QTest::newRow("a feature that is no object") << head + f2 + ",null]}" << "D2"
                                                     << "JSON: a feature without \"properties\".\"NODE_ID\"";
        // A "features" member that is an object, not an array, fails the save.
        QTest::newRow("no features array") << "{\"type\":\"FeatureCollection\",\"features\":{}}" << "I9"
                                           << "JSON: the collection has no \"features\" array";
        // Only the first "features" member counts, and null is not an array, even though a later
        // member is one.
        QTest::newRow("the first features is no array")
            << "{\"features\":null,\"features\":[" + f2 + "]}" << "D2"
            << "JSON: the collection has no \"features\" array";
        // A bare array is not a collection, so the save fails.
        QTest::newRow("an array, not a collection") << "[" + f2 + "]" << "D2"
                                                    << "JSON: the collection has no \"features\" array";
        // The whole head is 40 characters, so the "}" that takes the array's first value stands at
        // offset 40.
        QTest::newRow("not JSON") << head + "}" << "I9" << "JSON: Invalid value. (offset 40)";
        // the 257th container is refused, as every read of a layer refuses it
        const QString deep = head + "{\"properties\":{\"NODE_ID\":\"1\"},\"g\":" + QString(253, '[') + QString(253, ']') + "}]}";
        QTest::newRow("nested as deep as read") << deep << "D2" << deep;
        // 254 arrays make 257 containers. The refused bracket is at 40 + 5 for {"g": + 253 = 298.
        QTest::newRow("nested too deep")
            << head + "{\"g\":" + QString(254, '[') + QString(254, ']') + "}]}" << "D2"
            << QString("JSON: Terminate parsing due to Handler error. (offset %1)").arg(head.size() + 5 + 253);
    }
    void layerChangedFeatureByFeature()
    {
        QFETCH(QString, stored);
        QFETCH(QString, changes);
        QFETCH(QString, saved);
        Reset();
        NetworkData::TSaveInput in = Input();
        in.NodeGeoJson = stored;
        QVERIFY(StoreLayer(FDb, "NODE", stored));
        // Each change such as "M2" is split into its state letter and number. Node 2 gets name
        // "B2", latitude "37.2" and longitude "127.2".
        for (const QString &c : changes.split(' ')) {
            const QString n = c.mid(1);
            TNetRow r = Row(c.left(1), n, n);
            r.Name = "B" + n;
            r.Lat = "37." + n;
            r.Lng = "127." + n;
            in.Nodes << r;
        }
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        // An expected value that starts with "JSON:" marks a refused save with that exact message.
        if (saved.startsWith("JSON:")) {
            QVERIFY(!r.Ok);
            QCOMPARE(r.Msg, saved);
            return;
        }
        QVERIFY2(r.Ok, qPrintable(r.Msg));
        QCOMPARE(r.NodeGeoJson, saved);
        // The stored row decoded from CP949 matches the returned layer.
        QCOMPARE(FromCp949(Layer(FDb, "NODE")), saved);
    }

    // The stored row is what is patched, in its own bytes: the features the save
    // does not change keep their CP949 bytes exactly, whether the editor loaded the
    // same layer or an older one; changed and added names are written in CP949.
    // Changes: M<n>/I<n>/D<n> node n, named by the row's name column, at (127.<n>, 37.<n>).
    void layerBytesAsStored_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the row's bytes (CP949)
        QTest::addColumn<QByteArray>("loaded"); // the editor's copy (CP949), or empty: the same
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("saved"); // the row's new bytes, or the failure's message (UTF-8)
        const QByteArray head = "{\"type\":\"FeatureCollection\",\"features\":[";
        // "시청" is BD C3 C3 BB and "강남" B0 AD B3 B2 in CP949
        const QByteArray f1 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"\xBD\xC3\xC3\xBB\"},"
                              "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.10,37.1e0]}}";
        const QByteArray f2 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"X\"},\"geometry\":null}";
        // Feature 3 has a number identifier and a name of CP949 bytes followed by a blank.
        const QByteArray f3 = "{\"properties\":{\"NODE_ID\":3,\"NODE_NAME\":\"\xB0\xAD Z\"},\"geometry\":null}";
        const QByteArray b2 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"\xB0\xAD\xB3\xB2\"},"
                              "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.2]}}";
        const QByteArray b9 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"9\",\"NODE_NAME\":\"\xB0\xAD\xB3\xB2\"},"
                              "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.9,37.9]}}";
        // Only feature 2 changes. Features 1 and 3 keep their CP949 bytes, and the new name is
        // written in CP949.
        QTest::newRow("Korean neighbours of a changed feature")
            << head + f1 + "," + f2 + "," + f3 + "]}" << QByteArray() << "M2" << "강남" << head + f1 + "," + b2 + "," + f3 + "]}";
        // The editor loaded an older layer holding only feature 2; the stored row with all three
        // is what gets patched.
        QTest::newRow("loaded an older layer: the stored one is patched")
            << head + f1 + "," + f2 + "," + f3 + "]}" << head + f2 + "]}" << "M2" << "강남"
            << head + f1 + "," + b2 + "," + f3 + "]}";
        // The editor's copy holds feature 1, which the stored row lacks. D2 patches the stored row
        // to an empty array and does not bring back feature 1.
        QTest::newRow("loaded a newer layer: the stored one is patched")
            << head + f2 + "]}" << head + f1 + "," + f2 + "]}" << "D2" << "" << head + "]}";
        // A stored layer of ASCII only receives a feature whose name is written in CP949.
        QTest::newRow("an ASCII layer, a Korean name added")
            << head + f2 + "]}" << QByteArray() << "I9" << "강남" << head + f2 + "," + b9 + "]}";
        // Deleting features 1 and 3 removes all CP949 bytes and leaves feature 2 as it was.
        QTest::newRow("a Korean layer, its Korean features removed")
            << head + f1 + "," + f3 + "," + f2 + "]}" << QByteArray() << "D1 D3" << "" << head + f2 + "]}";
        // A name that CP949 cannot hold fails the save, and CompareSaved checks that the row is
        // unchanged.
        QTest::newRow("a name CP949 cannot hold")
            << head + f1 + "]}" << QByteArray() << "I9" << "caf\u00e9 \U0001F600"
            << QByteArray("레이어에 저장할 수 없는 문자가 있습니다.");
        // A lone 0x80 in the stored row is not CP949 text, so even an insert of a plain name
        // fails.
        QTest::newRow("a stored byte that is no CP949 text")
            << head + "{\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"\x80\"}}]}" << QByteArray() << "I9" << "N"
            << QByteArray("레이어에 저장할 수 없는 문자가 있습니다.");
    }
    void layerBytesAsStored()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, loaded);
        QFETCH(QString, changes);
        QFETCH(QString, name);
        QFETCH(QByteArray, saved);
        Reset();
        QVERIFY(StoreLayerBytes(FDb, "NODE", stored));
        NetworkData::TSaveInput in = Input();
        // An empty loaded value means the editor holds the stored bytes themselves, decoded as the
        // editor would read them.
        in.NodeGeoJson = FromCp949(loaded.isEmpty() ? stored : loaded);
        for (const QString &c : changes.split(' ')) {
            const QString n = c.mid(1);
            TNetRow r = Row(c.left(1), n, n);
            r.Name = name;
            r.Lat = "37." + n;
            r.Lng = "127." + n;
            in.Nodes << r;
        }
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        CompareSaved(FDb, r, "NODE", r.NodeGeoJson, stored, saved);
    }

    // The same for the link layer, whatever the editor's copy of it: the stored row
    // is patched when the copy is the same, older, or no collection at all, and a
    // stored row that does not read fails the save with the reader's message.
    // Link 9 is modified to run from node 1 to node 2 over two vertices.
    void linkLayerAsStored_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the row's bytes (CP949)
        QTest::addColumn<QByteArray>("loaded"); // the editor's copy (CP949), or empty: the same
        QTest::addColumn<QByteArray>("saved");  // the row's new bytes, or the failure's message
        const QByteArray head = "{\"type\":\"FeatureCollection\",\"features\":[";
        // road name "강남" (B0 AD B3 B2) as the link tool writes it
        const QByteArray l8 = "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"8\",\"F_NODE\":\"3\",\"T_NODE\":\"4\","
                              "\"ROAD_NAME\":\"\xB0\xAD\xB3\xB2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.30,37.3],[127.4,37.4]]}}";
        const QByteArray l9 = "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"9\"},\"geometry\":null,\"id\":9}";
        // Link 9 as the change writes it: "type" and "id" keep their order, new properties with
        // its ends and a "-" road name, and a geometry in "lng lat" order.
        const QByteArray n9 = "{\"type\":\"Feature\",\"id\":9,\"properties\":{\"LINK_ID\":\"9\",\"F_NODE\":\"1\",\"T_NODE\":\"2\","
                              "\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.1],[127.2,37.2]]}}";
        // Link 8's CP949 road name and its "127.30" keep their bytes while link 9 is patched.
        QTest::newRow("the same copy") << head + l8 + "," + l9 + "]}" << QByteArray() << head + l8 + "," + n9 + "]}";
        QTest::newRow("an older copy") << head + l8 + "," + l9 + "]}" << head + l9 + "]}" << head + l8 + "," + n9 + "]}";
        // An editor's copy that is not JSON does not stop the patch. The stored order, 9 before 8,
        // is kept.
        QTest::newRow("a copy that is no collection")
            << head + l9 + "," + l8 + "]}" << QByteArray("var linkGeoJson = {};") << head + n9 + "," + l8 + "]}";
        // A stored row that does not read fails the save with the reader's message at offset 40,
        // whether the copy is the same text or readable.
        QTest::newRow("a stored row that does not read, copied")
            << head + "}" << QByteArray() << QByteArray("JSON: Invalid value. (offset 40)");
        QTest::newRow("a stored row that does not read, the copy reads")
            << head + "}" << head + l9 + "]}" << QByteArray("JSON: Invalid value. (offset 40)");
    }
    void linkLayerAsStored()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, saved);
        Reset();
        QVERIFY(StoreLayerBytes(FDb, "LINK", stored));
        NetworkData::TSaveInput in = Input();
        in.LinkGeoJson = FromCp949(loaded.isEmpty() ? stored : loaded);
        // Link 9 is modified to run from node 1 to node 2 with length 50 over two vertices.
        TNetRow r = Row("M", "9", "9");
        r.FNode = "1";
        r.TNode = "2";
        r.Length = 50;
        r.Detail = "LINESTRING(127.1 37.1,127.2 37.2)";
        in.Links << r;
        const NetworkData::TSaveResult res = NetworkData::SaveNetwork(FDb, in);
        CompareSaved(FDb, res, "LINK", res.LinkGeoJson, stored, saved);
    }

    // Another console stores the link layer while this save waits for the network's
    // lock, after the save has looked at the stored layer's digest: the save patches
    // the layer that console stored, whether it changed the layer's length or only a
    // digit of it; one that stored the same bytes again leaves the loaded copy's
    // patch. Link 9 is modified to run from node 1 to node 2 over two vertices.
    void linkLayerStoredWhileTheSaveWaits_data()
    {
        QTest::addColumn<QByteArray>("there"); // what the other console stores (CP949)
        QTest::addColumn<QByteArray>("saved"); // the row's new bytes
        const QByteArray head = "{\"type\":\"FeatureCollection\",\"features\":[";
        // Builds link 8 with its first longitude as given. The stored "127.30" and the other
        // console's "127.31" have the same length, so only a changed digit tells the layers apart.
        const auto l8 = [](const QByteArray &lng) {
            return "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"8\",\"F_NODE\":\"3\",\"T_NODE\":\"4\","
                   "\"ROAD_NAME\":\"\xB0\xAD\xB3\xB2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[["
                + lng + ",37.3],[127.4,37.4]]}}";
        };
        const QByteArray l9 = "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"9\"},\"geometry\":null,\"id\":9}";
        const QByteArray n9
            = "{\"type\":\"Feature\",\"id\":9,\"properties\":{\"LINK_ID\":\"9\",\"F_NODE\":\"1\",\"T_NODE\":\"2\","
              "\"ROAD_NAME\":\"-\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.1],[127.2,37.2]]}"
              "}";
        // A link only the other console's layer holds; it must survive the save.
        const QByteArray l7 = "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"7\"},\"geometry\":null}";
        QTest::newRow("a digit changed there, the length kept")
            << head + l8("127.31") + "," + l9 + "]}" << head + l8("127.31") + "," + n9 + "]}";
        QTest::newRow("a link added there")
            << head + l8("127.30") + "," + l9 + "," + l7 + "]}" << head + l8("127.30") + "," + n9 + "," + l7 + "]}";
        // The other console stores the very bytes already there, so the result equals the patch of
        // the editor's copy.
        QTest::newRow("the same bytes stored again there")
            << head + l8("127.30") + "," + l9 + "]}" << head + l8("127.30") + "," + n9 + "]}";
    }
    void linkLayerStoredWhileTheSaveWaits()
    {
        QFETCH(QByteArray, there);
        QFETCH(QByteArray, saved);
        Reset();
        const QByteArray head = "{\"type\":\"FeatureCollection\",\"features\":[";
        const QByteArray stored = head
            + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"8\",\"F_NODE\":\"3\",\"T_NODE\":\"4\","
              "\"ROAD_NAME\":\"\xB0\xAD\xB3\xB2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.30,"
              "37.3],[127.4,37.4]]}},{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"9\"},\"geometry\":null,\"id\":"
              "9}]}";
        QVERIFY(StoreLayerBytes(FDb, "LINK", stored));
        NetworkData::TSaveInput in = Input();
        // The editor's copy equals the stored layer at the start.
        in.LinkGeoJson = FromCp949(stored);
        TNetRow r = Row("M", "9", "9");
        r.FNode = "1";
        r.TNode = "2";
        r.Length = 50;
        r.Detail = "LINESTRING(127.1 37.1,127.2 37.2)";
        in.Links << r;
        // The other console holds the lock until the save waits for it, then stores
        // its layer and commits.
        std::atomic<bool> held{false}, storedThere{false};
        std::thread other([&] {
            {
                // The thread opens its own named connections because a Qt database connection is
                // used only in the thread that created it.
                QSqlDatabase own = TestDb::open(kDb, QStringLiteral("data_other"));
                QSqlDatabase admin = TestDb::openAdmin(kDb, QStringLiteral("data_other_admin"));
                QSqlQuery lock(own), look(admin);
                lock.exec("START TRANSACTION");
                // A locking read of both layer rows inside a transaction, so the save's own
                // locking read of those rows has to wait.
                lock.exec("SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') FOR UPDATE");
                held = true;
                // Bounds the wait at 60 s so the thread still stores, commits and ends if the save
                // is never seen waiting.
                QDeadlineTimer bound(60000);
                // Polls every 5 ms until a statement from another connection on this database,
                // reading SCS_M_LAYER FOR UPDATE, is listed as running, that is, until the save is
                // blocked on the lock.
                for (int seen = 0; seen < 1 && !bound.hasExpired(); QThread::msleep(5)) {
                    // (a statement waiting for a row lock is listed as running)
                    look.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE COMMAND = "
                                             "'Query' AND ID <> CONNECTION_ID() AND DB = '%1' AND INFO LIKE "
                                             "'%FROM SCS_M_LAYER%FOR UPDATE%'")
                                  .arg(QLatin1String(kDb)));
                    // A failed or empty answer counts as none seen, so polling goes on.
                    seen = look.next() ? look.value(0).toInt() : 0;
                }
                QSqlQuery put(own); // (the same bytes again change no row)
                put.prepare(QStringLiteral("UPDATE SCS_M_LAYER SET GEOJSON = :G WHERE LAYER_NAME = 'LINK'"));
                put.bindValue(QStringLiteral(":G"), there);
                // Updates the row while still holding the lock, so the save sees this layer once
                // it gets the lock.
                storedThere = put.exec();
                // The commit releases the row locks; the blocked save then goes on.
                lock.exec("COMMIT");
            }
            // The inner block has closed, so no QSqlDatabase or QSqlQuery still uses these
            // connections when they are removed.
            QSqlDatabase::removeDatabase(QStringLiteral("data_other"));
            QSqlDatabase::removeDatabase(QStringLiteral("data_other_admin"));
        });
        // Joins the thread on every return, including a failed check, because destroying a
        // std::thread that can still be joined ends the program.
        const auto joined = qScopeGuard([&] { other.join(); }); // also when a check fails
        // Waits up to 30 s for the lock before saving, so the save is sure to find the rows
        // locked.
        QTRY_VERIFY_WITH_TIMEOUT(held, 30000);
        // This call blocks until the other thread commits.
        const NetworkData::TSaveResult res = NetworkData::SaveNetwork(FDb, in);
        QVERIFY(storedThere);
        // Every expected value here is a collection, so the row must hold the other console's
        // layer as patched.
        CompareSaved(FDb, res, "LINK", res.LinkGeoJson, there, saved);
    }

    // Any failing part changes no table, no layer row and no file.
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // An empty message means only that some non-empty message is returned.
        QTest::newRow("bad vertex") << "vertex" << "Link 버텍스 정보가 올바르지 않습니다.";
        // 1e999 overflows to infinity and is refused with the same vertex message.
        QTest::newRow("vertex beyond any number") << "infinite" << "Link 버텍스 정보가 올바르지 않습니다.";
        // A null length gives a message that shows the empty value.
        QTest::newRow("no length") << "length" << "링크 길이: ''";
        // The emoji in the node name cannot be encoded in CP949, and the save returns the
        // NotCp949Msg given in the input.
        QTest::newRow("not CP949") << "cp949" << "CP949!";
        QTest::newRow("stored layer not JSON") << "layer" << "";
        QTest::newRow("page collection not JSON") << "page" << "";
        QTest::newRow("layers folder missing") << "folder" << "";
        // Inserts node 15, which the fixture already holds.
        QTest::newRow("duplicate node") << "dupnode" << "";
    }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Reset();
        NetworkData::TSaveInput in = Input();
        in.NotCp949Msg = "CP949!";
        in.WriteFiles = true;
        in.PageNode = in.PageLink = NetworkData::EmptyCollection();
        // The baseline changes are all valid: node 16 is renamed and link 20 is inserted from 16
        // to 17. Each row of the data breaks exactly one part.
        TNetRow n = Row("M", "16", "16");
        n.Name = what == "cp949" ? QStringLiteral("east 😀") : QStringLiteral("east");
        n.Lat = "37.6";
        n.Lng = "127.2";
        TNetRow l = Row("I", "20", "20");
        l.FNode = "16";
        l.TNode = "17";
        l.Length = what == "length" ? QVariant() : QVariant(5.0);
        l.Detail = what == "vertex"     ? "LINESTRING(127.1)"
                 : what == "infinite" ? "LINESTRING(127.1 37.5,127.2 1e999)"
                                      : "LINESTRING(127.1 37.5,127.2 37.6)";
        in.Nodes = {n};
        // An immediately called lambda builds the duplicate insert of node 15.
        if (what == "dupnode") in.Nodes.append([] { TNetRow d = Row("I", "15", "15"); d.Name = "x"; d.Lat = "1.0"; d.Lng = "2.0"; return d; }());
        in.Links = {l};
        if (what == "layer") {
            // The stored link row and the editor's copy are both set to the same text, which is
            // not JSON.
            in.LinkGeoJson = "var linkGeoJson = {};";
            QVERIFY(StoreLayer(FDb, "LINK", in.LinkGeoJson));
        }
        if (what == "page") in.PageLink = "{\"type\":\"FeatureCollection\",\"features\":[]}</script>";
        if (what == "folder") in.AppPath = FApp.filePath("nowhere");
        // A snapshot of node ids with names, link ids and every layer's bytes in hex, compared
        // after the save.
        const QStringList before = Column(FDb, "SELECT CONCAT(NODE_ID, NODE_NAME) FROM SCS_M_NODE UNION ALL "
                                               "SELECT LINK_ID FROM SCS_M_LINK UNION ALL SELECT HEX(GEOJSON) FROM SCS_M_LAYER");
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(FDb, in);
        QVERIFY(!r.Ok);
        if (!message.isEmpty()) QCOMPARE(r.Msg, message);
        QVERIFY(!r.Msg.isEmpty());
        // A failed save hands back no layer text.
        QVERIFY(r.NodeGeoJson.isEmpty() && r.LinkGeoJson.isEmpty());
        QCOMPARE(Column(FDb, "SELECT CONCAT(NODE_ID, NODE_NAME) FROM SCS_M_NODE UNION ALL "
                             "SELECT LINK_ID FROM SCS_M_LINK UNION ALL SELECT HEX(GEOJSON) FROM SCS_M_LAYER"),
                 before);
        QVERIFY(!QFile::exists(FApp.filePath("layers/nodeGeoJson.js")));
        QVERIFY(!QFile::exists(FApp.filePath("layers/linkGeoJson.js")));
        // No file of any name, hidden files included, may be left in the layers folder, so a
        // partial or temporary file would also fail the check.
        QVERIFY(QDir(FApp.filePath("layers")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A link's print ends with its stored vertices as the layers write the numbers,
    // "lat lng" joined by "," in the order of the parts and of the vertices in each,
    // however the rows were stored.
    void linkPrintOfStoredVertices_data()
    {
        QTest::addColumn<QString>("vertices"); // rows of link 10: NUM, GROUP_NUM, POINT_LAT, POINT_LNG
        QTest::addColumn<QString>("print"); // the vertex part of link 10's print
        // Rows inserted from last NUM to first are printed by NUM.
        QTest::newRow("stored last to first") << "(3, 1, 37.6, 127.2), (2, 1, 37.55, 127.15), (1, 1, 37.5, 127.1)"
                                              << "37.5 127.1,37.55 127.15,37.6 127.2";
        // Vertices are ordered by GROUP_NUM and then by NUM, whatever the order of insertion.
        QTest::newRow("second part stored first")
            << "(1, 2, 37.7, 127.3), (2, 1, 37.6, 127.2), (1, 1, 37.5, 127.1), (2, 2, 37.8, 127.4)"
            << "37.5 127.1,37.6 127.2,37.7 127.3,37.8 127.4";
        // A null latitude prints as 0.
        QTest::newRow("a vertex without its latitude") << "(1, 1, NULL, 127.1), (2, 1, 37.6, 127.2)"
                                                       << "0 127.1,37.6 127.2";
        QTest::newRow("a vertex without its longitude") << "(1, 1, 37.5, 127.1), (2, 1, 37.6, NULL)"
                                                        << "37.5 127.1,37.6 0";
        // Negative numbers and halves keep their text, and whole numbers print without decimals:
        // 37 and -127.
        QTest::newRow("signs, halves and whole numbers")
            << "(1, 1, -33.25, 0.5), (2, 1, 37, -127), (3, 1, 12345.678, 100)"
            << "-33.25 0.5,37 -127,12345.678 100";
        QTest::newRow("one vertex") << "(1, 1, 37.5, 127.1)"
                                    << "37.5 127.1";
        // With no vertex the print ends right after the separator that follows the road name.
        QTest::newRow("no vertex") << ""
                                   << "";
    }
    void linkPrintOfStoredVertices()
    {
        QFETCH(QString, vertices);
        QFETCH(QString, print);
        Reset();
        // Each tuple gets link 10's id appended: "(1, 1, 37.5, 127.1)" becomes "(1, 1, 37.5,
        // 127.1, '10')". An empty value leaves only the delete.
        QVERIFY(
            TestDb::runScript(kDb,
                              "DELETE FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10';"
                                  + (vertices.isEmpty() ? QString()
                                                        : " INSERT INTO SCS_M_LINK_DETAIL (NUM, GROUP_NUM, POINT_LAT, "
                                                          "POINT_LNG, LINK_ID) VALUES "
                                             + QString(vertices).replace(")", ", '10')") + ";")));
        QList<TNetRow> rows;
        qint64 max = 0;
        QSqlError error;
        QVERIFY2(NetworkData::LoadLinkRows(FDb, &rows, &max, &error), qPrintable(error.text()));
        // Rows come highest id first, so link 10 is rows[1].
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].ID, "10");
        // The print is id, from node, to node, length and road name, each followed by 0x1F, and
        // then the vertex part.
        QCOMPARE(rows[1].Loaded,
                 QStringLiteral("10\x1f"
                                "15\x1f"
                                "16\x1f"
                                "14000\x1f세종대로\x1f")
                     + print);
        // the other link's untouched
        QCOMPARE(rows[0].Loaded,
                 QStringLiteral("11\x1f"
                                "16\x1f"
                                "17\x1f\x01\x1f\x01\x1f"
                                "37.6 127.2,37.7 127.3"));
    }

    // A line of 60,000 vertices is read whole, in its order.
    void linkPrintOfALongLine()
    {
        Reset();
        // seq_1_to_60000, from the MariaDB sequence engine, gives NUM and latitude 1 to 60000 with
        // longitude 127.
        QVERIFY(TestDb::runScript(kDb,
                                  "DELETE FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10'; "
                                  "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) "
                                  "SELECT '10', seq, 1, seq, 127 FROM seq_1_to_60000;"));
        QString print = QStringLiteral("10\x1f"
                                       "15\x1f"
                                       "16\x1f"
                                       "14000\x1f세종대로\x1f");
        // Builds the expected vertex part the same way: "1 127,2 127,...,60000 127".
        for (int i = 1; i <= 60000; ++i)
            print += (i > 1 ? QStringLiteral(",") : QString()) + QString::number(i) + QStringLiteral(" 127");
        QList<TNetRow> rows;
        qint64 max = 0;
        QSqlError error;
        QVERIFY2(NetworkData::LoadLinkRows(FDb, &rows, &max, &error), qPrintable(error.text()));
        QCOMPARE(rows.size(), 2);
        // The whole print is compared, so a cut-off or reordered line fails.
        QCOMPARE(rows[1].Loaded, print);
    }

    void loaders()
    {
        Reset();
        QList<TNetRow> rows;
        qint64 max = -1;
        QString json;
        QSqlError error;
        // Link 11 comes first, has a null length, and max is the highest link id, 11.
        QVERIFY(NetworkData::LoadLinkRows(FDb, &rows, &max, &error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].ID, "11"); // highest first
        QVERIFY(rows[0].Length.isNull());
        QCOMPARE(rows[1].Length.toInt(), 14000);
        QCOMPARE(max, 11);
        // Nodes come in ascending order, 15, 16, 17, unlike links; max is 17.
        QVERIFY(NetworkData::LoadNodeRows(FDb, &rows, &max, &error));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].Name, "East \"gate\"");
        QCOMPARE(rows[0].Lat, "37.5");
        QCOMPARE(max, 17);
        // Each row's print of the stored values, which a save compares with the table's
        // row then: fields split by 0x1f, a null as 0x01, numbers as the layers write them.
        QVERIFY(NetworkData::LoadLinkRows(FDb, &rows, &max, &error));
        // (a link's ends with its road name and its vertices, "lat lng" in order)
        QCOMPARE(rows[0].Loaded,
                 QStringLiteral("11\x1f"
                                "16\x1f"
                                "17\x1f\x01\x1f\x01\x1f"
                                "37.6 127.2,37.7 127.3"));
        QCOMPARE(rows[1].Loaded,
                 QStringLiteral("10\x1f"
                                "15\x1f"
                                "16\x1f"
                                "14000\x1f세종대로\x1f"
                                "37.5 127.1,37.55 127.15,37.6 127.2"));
        // Node 16 gets a null name and a new latitude, to see the null marker and the print of the
        // current value.
        QVERIFY(TestDb::runScript(kDb, "UPDATE SCS_M_NODE SET NODE_NAME = NULL, NODE_LAT = 37.25 WHERE NODE_ID = '16';"));
        QVERIFY(NetworkData::LoadNodeRows(FDb, &rows, &max, &error));
        // A node's print is its id, name, latitude and longitude.
        QCOMPARE(rows[0].Loaded, QStringLiteral("15\x1f시청앞\x1f" "37.5\x1f" "127.1"));
        QCOMPARE(rows[1].Loaded, QStringLiteral("16\x1f\x01\x1f" "37.25\x1f" "127.2"));
        QCOMPARE(rows[1].Name, QString());
        QCOMPARE(rows[1].Lat, "37.25");
        // Node 17's empty name gives two separators in a row, where node 16's null name gave 0x01.
        QCOMPARE(rows[2].Loaded, QStringLiteral("17\x1f\x1f" "37.7\x1f" "127.3"));
        // A loaded row starts as unchanged: its temporary id is its id, its key is that id as a
        // number, and its state is N.
        QCOMPARE(rows[2].TmpID, "17");
        QCOMPARE(rows[2].KeyValue, 17);
        QCOMPARE(rows[2].State, "N");
        // Detectors come highest id first with coordinates in "lng lat" order. The blank and empty
        // names of 2 and 3 are written as "-".
        QVERIFY(NetworkData::TfdtGeoJson(FDb, &json, &error));
        QCOMPARE(json, QStringLiteral(
            "{\"type\":\"FeatureCollection\",\"features\":["
            "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"3\",\"TFDT_NAME\":\"-\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.13,37.53]}},"
            "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"2\",\"TFDT_NAME\":\"-\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.12,37.52]}},"
            "{\"type\":\"Feature\",\"properties\":{\"TFDT_ID\":\"1\",\"TFDT_NAME\":\"D1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.11,37.51]}}]}"));

        // Empty tables.
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_TFDT;"));
        // Empty tables give an empty list of rows.
        QVERIFY(NetworkData::LoadLinkRows(FDb, &rows, &max, &error));
        QVERIFY(rows.isEmpty());
        // The end script sets the link sequence from max, which is 0 for empty tables, and then
        // reports the load's end.
        QCOMPARE(NetworkData::LinkLoadEndScript(max), QStringLiteral("linkSeq = 0; window.loadEndEx(\"link\"); "));
        QVERIFY(NetworkData::LoadNodeRows(FDb, &rows, &max, &error));
        QCOMPARE(NetworkData::NodeLoadEndScript(max), QStringLiteral("nodeSeq = 0; window.loadEndEx(\"node\"); "));
        QVERIFY(NetworkData::TfdtGeoJson(FDb, &json, &error));
        // An empty table still gives a collection with an empty features array.
        QCOMPARE(json, QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}"));
        // The detector script wraps the collection in an L.geoJson call between gridBeginUpdateEx
        // and gridEndUpdateEx, and ends by reporting the tfdt load's end.
        const QString script = NetworkData::TfdtLayerScript(json);
        QVERIFY(script.startsWith(" window.gridBeginUpdateEx(TFDT); L.geoJson({\"type\":\"FeatureCollection\",\"features\":[]}, {"));
        QVERIFY(script.endsWith(" window.gridEndUpdateEx(TFDT); window.loadEndEx(\"tfdt\"); "));
    }
};

// Creates a QCoreApplication without a GUI. Keep needs it for applicationDirPath, and
// QTRY_VERIFY_WITH_TIMEOUT needs its event loop while it waits.
QTEST_GUILESS_MAIN(TstNetworkData)
#include "tst_network_data.moc"

// The network editor's rows and page protocol without a window: sequences of page
// messages give the grid states, and operator edits give the exact scripts, with
// texts escaped; rows are found by the page key even after their ID was edited.
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include "network/OvikEditor.h"

namespace {

// A page message as the recording bridge received it.
struct TMsg
{
    // Message name as PageMessage receives it, such as "controller" or "loadEndEx".
    QString Name;
    // Arguments in the order PageMessage receives them; for "controller" the layer, the operation,
    // then six texts.
    QVariantList Args;
};

// Builds a "controller" message: layer and operation first, then the texts f2..f7 in order. In
// these tests f2 is the row's ID and f7 its page key; for a link's length answer (operation 7) f5
// holds the length and f6 the WKT line.
TMsg Ctl(int layer, int op, const QStringList &f) // f2..f7
{
    QVariantList a{layer, op};
    for (const QString &s : f) a << s;
    return {QStringLiteral("controller"), a};
}

// Renders a layer's rows as "ID:State" pairs joined by spaces, in the model's row order; "9:I 1:N"
// thus shows an inserted row placed above a loaded one.
QString States(const TOvikEditorModel &m, int layer)
{
    QStringList out;
    for (const TNetRow &r : m.Rows(layer)) out << r.ID + ":" + r.State;
    return out.join(QLatin1Char(' '));
}

} // namespace

// Registering TMsg lets QList<TMsg> serve as a data column of the sequences test.
Q_DECLARE_METATYPE(TMsg)

class TstOvikEditorModel : public QObject
{
    Q_OBJECT
private slots:
    // The numbers a message names: twenty at most, then how many more.
    void listedKeys_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1");
        QTest::newRow("three") << 3 << QStringLiteral("1, 2, 3");
        QTest::newRow("twenty") << 20
                                << QStringLiteral(
                                       "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20");
        // With 21 keys and a limit of 20 the first twenty are listed and the tail pattern gets 21
        // - 20 = 1.
        QTest::newRow("twenty-one")
            << 21
            << QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 (and 1 more)");
        // A thousand keys still list only twenty; the pattern gets 1000 - 20 = 980.
        QTest::newRow("a thousand")
            << 1000
            << QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 (and 980 more)");
    }
    void listedKeys()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QStringList keys;
        for (int i = 1; i <= count; ++i)
            keys << QString::number(i);
        // Keys are "1".."count"; the limit 20 and the "(and %1 more)" pattern are the model's
        // arguments, and none means an empty string.
        QCOMPARE(OvikListedKeys(keys, 20, QStringLiteral("(and %1 more)")), expected);
    }

    // Operations as these rows use them: 1 a stored row (N), 2 an inserted one (I), 3 a move, 4 a
    // delete, 7 a link's length answer, 8 a delete mark. Each row gives the resulting states of
    // one layer and whether Edited reports it changed.
    void sequences_data()
    {
        QTest::addColumn<QList<TMsg>>("msgs");
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("edited");
        // Two stored nodes, with page keys 1 and 2 equal to their IDs.
        const TMsg n1 = Ctl(1, 1, {"1", "N1", "37.5", "127.1", "", "1"});
        const TMsg n2 = Ctl(1, 1, {"2", "N2", "37.6", "127.2", "", "2"});
        // Moving key 1 makes that row M and leaves row 2 N.
        QTest::newRow("loaded then moved: M") << QList<TMsg>{n1, n2, Ctl(1, 3, {"1", "", "37.55", "127.15", "", "1"})}
                                             << 1 << "1:M 2:N" << true;
        QTest::newRow("inserted then moved: I")
            << QList<TMsg>{n1, Ctl(1, 2, {"9", "", "37.7", "127.3", "", "9"}), Ctl(1, 3, {"9", "", "37.8", "127.4", "", "9"})}
            << 1 << "9:I 1:N" << true;
        // Deleting a row that was only inserted removes it from the grid, yet Edited still reports
        // the layer changed.
        QTest::newRow("inserted then deleted: gone")
            << QList<TMsg>{n1, Ctl(1, 2, {"9", "", "37.7", "127.3", "", "9"}), Ctl(1, 4, {"9", "", "", "", "", "9"})}
            << 1 << "1:N" << true;
        // The delete carries only the page key in f7, with the ID texts empty, so the row is found
        // by key.
        QTest::newRow("loaded then deleted: D") << QList<TMsg>{n1, Ctl(1, 4, {"", "", "", "", "", "1"})} << 1 << "1:D" << true;
        // A second delete mark on an N row returns it to N; Edited is still expected to be true.
        QTest::newRow("two delete marks on N") << QList<TMsg>{n1, Ctl(1, 8, {"", "", "", "", "", "1"}), Ctl(1, 8, {"", "", "", "", "", "1"})}
                                               << 1 << "1:N" << true;
        QTest::newRow("one delete mark") << QList<TMsg>{n1, Ctl(1, 8, {"", "", "", "", "", "1"})} << 1 << "1:D" << true;
        // The delete marks return the row to the M it had before the first of them.
        QTest::newRow("two delete marks on M")
            << QList<TMsg>{n1, Ctl(1, 3, {"1", "", "1.5", "2.5", "", "1"}), Ctl(1, 8, {"", "", "", "", "", "1"}),
                           Ctl(1, 8, {"", "", "", "", "", "1"})}
            << 1 << "1:M" << true;
        // A move after a delete leaves the row M.
        QTest::newRow("deleted then moved: M") << QList<TMsg>{n1, Ctl(1, 4, {"", "", "", "", "", "1"}), Ctl(1, 3, {"1", "", "1.5", "2.5", "", "1"})}
                                               << 1 << "1:M" << true;
        // Keys 7 and "x" match no row: nothing changes and Edited stays false, while PageMessage
        // still returns true (sequences verifies every message).
        QTest::newRow("row not found") << QList<TMsg>{n1, Ctl(1, 3, {"1", "", "1.5", "2.5", "", "7"}), Ctl(1, 4, {"", "", "", "", "", "x"})}
                                       << 1 << "1:N" << false;
        // A length answer fills the row without counting as an edit, so the row stays N and Edited
        // false.
        QTest::newRow("links: length answer keeps N")
            << QList<TMsg>{Ctl(2, 1, {"10", "1", "2", "", "", "10"}), Ctl(2, 7, {"", "", "", "152.4", "LINESTRING(1 2,3 4)", "10"})}
            << 2 << "10:N" << false;
        // Layer 4 takes stored rows like any grid layer.
        QTest::newRow("controllers fill the hidden grid") << QList<TMsg>{Ctl(4, 1, {"5", "", "37.5", "127.1", "", "5"})}
                                                          << 4 << "5:N" << false;
        // A layer 5 move is accepted by PageMessage but leaves the layer 1 row N and unedited.
        QTest::newRow("layer 5 ignored but focus") << QList<TMsg>{n1, Ctl(5, 3, {"1", "", "1", "2", "", "1"})} << 1 << "1:N" << false;
    }
    void sequences()
    {
        QFETCH(QList<TMsg>, msgs);
        QFETCH(int, layer);
        QFETCH(QString, states);
        QFETCH(bool, edited);
        TOvikEditorModel m;
        // Every message of a sequence must return true from PageMessage before the states are
        // compared.
        for (const TMsg &msg : msgs) QVERIFY(m.PageMessage(msg.Name, msg.Args));
        QCOMPARE(States(m, layer), states);
        QCOMPARE(m.Edited(layer), edited);
    }

    // The length answer fills Length and Detail of the row with that page key.
    void lengthAnswer()
    {
        TOvikEditorModel m;
        // Two stored links, row 0 with key 10 and row 1 with key 11.
        m.PageMessage("controller", {2, 1, "10", "1", "2", "", "", "10"});
        m.PageMessage("controller", {2, 1, "11", "2", "3", "", "", "11"});
        QVERIFY(m.Rows(2)[1].Length.isNull());
        // The answer names key 11 in f7, so only row 1, not row 0, receives the length and WKT.
        m.PageMessage("controller", {2, 7, "", "", "", "33.5", "LINESTRING(1 2,3 4)", "11"});
        QCOMPARE(m.Rows(2)[1].Length.toString(), "33.5");
        QCOMPARE(m.Rows(2)[1].Detail, "LINESTRING(1 2,3 4)");
        QVERIFY(m.Rows(2)[0].Length.isNull());
        // Only the visible rows without a length are asked for, by page key.
        QCOMPARE(m.LengthRequests(0, 5), QStringList{QStringLiteral(
            " window.controller(LINK, CALC, \"\", \"\", \"\", linkObj[10].length_in_meters().toString(), "
            "wkt.fromObject(linkObj[10].toGeoJSON().geometry).write(), \"10\") ")});
        // From row 1 on, the only row in range already has a length, so nothing is asked.
        QVERIFY(m.LengthRequests(1, 5).isEmpty());
    }

    // An ID edit in the grid, then the page drags the object: the drag finds the
    // row by its page key and is kept.
    void idEditThenDrag()
    {
        QStringList scripts;
        // The constructor's first callback receives each page script the model emits; the other
        // four are left empty here.
        TOvikEditorModel m({[&](const QString &s) { scripts << s; }, {}, {}, {}, {}});
        m.PageMessage("controller", {1, 1, "15", "Old", "37.5", "127.1", "", "15"});
        // Editing the ID of row 0 to 25 writes a script that still addresses nodeObj by key 15,
        // sets the feature's NODE_ID and raises nodeSeq to at least 25.
        m.CellEdited(1, 0, TOvikCol::ID, "25");
        QCOMPARE(scripts.value(0), QStringLiteral(
            " var l = nodeObj[15]; l.feature.properties.NODE_ID = 25; if (nodeSeq < 25) nodeSeq = 25; "
            "l.bindTooltip(ovikNameTip(l.feature.properties.NODE_NAME, l.feature.properties.NODE_ID)); "));
        // The drag names key 15 in both f2 and f7; the row, whose ID is now 25, is still found and
        // takes the new latitude.
        m.PageMessage("controller", {1, 3, "15", "", "37.9", "127.9", "", "15"});
        QCOMPARE(m.Rows(1)[0].ID, "25");
        QCOMPARE(m.Rows(1)[0].Lat, "37.9");
        QCOMPARE(m.Rows(1)[0].State, "M");
        // TmpID keeps the page key 15 while ID shows 25.
        QCOMPARE(m.Rows(1)[0].TmpID, "15");
    }

    void cellScripts_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("script");
        QTest::newRow("node name with quote and line break")
            << 1 << int(TOvikCol::Name) << "a\"b\nc</script>"
            << " var l = nodeObj[7]; l.feature.properties.NODE_NAME = \"a\\\"b\\nc\\u003C/script\\u003E\"; "
               "l.bindTooltip(ovikNameTip(l.feature.properties.NODE_NAME, l.feature.properties.NODE_ID)); ";
        // A detector's ID raises nodeSeq, the same counter as nodes, while links use linkSeq and
        // controllers tcdvSeq.
        QTest::newRow("detector id raises nodeSeq")
            << 3 << int(TOvikCol::ID) << "40"
            << " var l = tfdtObj[7]; l.feature.properties.TFDT_ID = 40; if (nodeSeq < 40) nodeSeq = 40; "
               "l.bindTooltip(ovikNameTip(l.feature.properties.TFDT_NAME, l.feature.properties.TFDT_ID)); ";
        QTest::newRow("latitude") << 1 << int(TOvikCol::Lat) << "37.25"
                                  << " nodeObj[7].setLatLng(L.latLng(37.25,127.1)); nodeObj[7].feature.geometry = [37.25, 127.1]; ";
        QTest::newRow("longitude not a number") << 3 << int(TOvikCol::Lng) << "1);alert(1"
                                                << " tfdtObj[7].setLatLng(L.latLng(37.5,0)); tfdtObj[7].feature.geometry = [37.5, 0]; ";
        QTest::newRow("link id") << 2 << int(TOvikCol::ID) << "12"
                                 << " var l = linkObj[7]; l.feature.properties.LINK_ID = 12; if (linkSeq < 12) linkSeq = 12; "
                                    "l.bindTooltip(l.feature.properties.LINK_ID.toString()); ";
        QTest::newRow("link id not a number") << 2 << int(TOvikCol::ID) << "1;x"
                                 << " var l = linkObj[7]; l.feature.properties.LINK_ID = 0; if (linkSeq < 0) linkSeq = 0; "
                                    "l.bindTooltip(l.feature.properties.LINK_ID.toString()); ";
        // From-node and to-node values go as quoted strings, the quote inside escaped, not as
        // numbers.
        QTest::newRow("link from-node") << 2 << int(TOvikCol::FNode) << "3\"" << " linkObj[7].feature.properties.FNODE = \"3\\\"\"; ";
        QTest::newRow("link to-node") << 2 << int(TOvikCol::TNode) << "4" << " linkObj[7].feature.properties.TNODE = \"4\"; ";
        QTest::newRow("controller id") << 4 << int(TOvikCol::ID) << "9"
                                       << " var l = tcdvObj[7]; l.feature.properties.TCDV_ID = 9; if (tcdvSeq < 9) tcdvSeq = 9; "
                                          "l.bindTooltip(l.feature.properties.TCDV_ID); ";
    }
    void cellScripts()
    {
        QFETCH(int, layer);
        QFETCH(int, col);
        QFETCH(QString, value);
        QFETCH(QString, script);
        QStringList scripts;
        TOvikEditorModel m({[&](const QString &s) { scripts << s; }, {}, {}, {}, {}});
        // Row 0 of every layer has key 7, latitude 37.5 and longitude 127.1, which the coordinate
        // scripts reuse.
        m.PageMessage("controller", {layer, 1, "7", "x", "37.5", "127.1", "", "7"});
        m.CellEdited(layer, 0, TOvikCol(col), value);
        QCOMPARE(scripts, QStringList{script});
        // Every cell edit of a stored row leaves it M.
        QCOMPARE(m.Rows(layer)[0].State, "M");
    }

    void panScript()
    {
        TOvikEditorModel m;
        // The row's ID is 10 but its page key 31; the pan script addresses linkObj[31].
        m.PageMessage("controller", {2, 1, "10", "1", "2", "", "", "31"});
        // The script adds the layer to the map, pans to a polyline's centre or a marker's point,
        // and makes a bouncing arrow marker only when none is on the map, removing it after 3000
        // ms.
        QCOMPARE(m.PanScript(2, 0), QStringLiteral(
            " var layer = linkObj[31]; map.addLayer(layer); var latlng; if (layer instanceof L.LinkPolyline) "
            "{ latlng = layer.getCenter() } else latlng = layer.getLatLng(); map.panTo(latlng); "
            "if (! map.hasLayer(imhereMarker)) { imhereMarker = L.marker(latlng, {icon: L.AwesomeMarkers.icon("
            "{icon: \"arrow-down\", prefix: \"glyphicon\", markerColor: \"darkblue\"}) }).addTo(map) .bounce(3); "
            "setTimeout(function () { map.removeLayer(imhereMarker) }, 3000);} "));
    }

    // The stored layers handed to the page: begin, each layer's features in pieces of
    // a bounded size as parsed and written compactly, each layer's end, then the end
    // with the counters raised to the highest stored numbers that fit an identifier.
    void layerHandover_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("links");
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<QStringList>("scripts");
        // 30 bytes as the text stands, the NODE_ID a string.
        const QString n5 = "{\"properties\":{\"NODE_ID\":\"5\"}}";   // 30 bytes
        // 28 bytes, the NODE_ID a JSON number.
        const QString n7 = "{\"properties\":{\"NODE_ID\":7}}";     // 28 bytes
        const QString n9 = "{\"properties\":{\"NODE_ID\":\"9\"}}";   // 30 bytes
        const QString l3 = "{\"properties\":{\"LINK_ID\":\"3\"}}";
        const auto coll = [](const QStringList &f) { return "{\"type\":\"FeatureCollection\",\"features\":[" + f.join(',') + "]}"; };
        // The arguments 6 and 8080 match what layerHandover passes to LayerHandover.
        const QString begin = " ovikBeginLayers(6, 8080); ";
        // a piece: the features' array as a single-quoted string (its backslashes and
        // single quotes escaped)
        const auto piece = [](int kind, QString array) {
            // Backslashes are doubled first, then single quotes escaped, so an escape added for a
            // quote is not doubled again.
            array.replace("\\", "\\\\").replace("'", "\\'");
            return " ovikAddFeatures(" + QString::number(kind) + ", '" + array + "'); ";
        };
        const QString endNodes = " ovikEndLayer(1); ", endLinks = " ovikEndLayer(2); ";
        QTest::newRow("one piece a layer")
            << coll({n5, n7, n9}) << coll({l3}) << 1000
            << QStringList{begin, piece(1, "[" + n5 + "," + n7 + "," + n9 + "]"), endNodes,
                           piece(2, "[" + l3 + "]"), endLinks,
                           " ovikEndLayers();  if (nodeSeq < 9) nodeSeq = 9;  if (linkSeq < 3) linkSeq = 3; "};
        // Two features take 30 + 1 + 28 = 59 bytes, the joining comma counted and the brackets
        // not; the third would pass the limit and starts a new piece.
        QTest::newRow("two features a piece")
            << coll({n5, n7, n9}) << coll({l3}) << 59 // 30 + 1 + 28 fit, a third does not
            << QStringList{begin, piece(1, "[" + n5 + "," + n7 + "]"), piece(1, "[" + n9 + "]"),
                           endNodes, piece(2, "[" + l3 + "]"), endLinks,
                           " ovikEndLayers();  if (nodeSeq < 9) nodeSeq = 9;  if (linkSeq < 3) linkSeq = 3; "};
        // At 58 the first two no longer fit together, so each feature goes in its own piece.
        QTest::newRow("one byte short of two")
            << coll({n5, n7, n9}) << coll({l3}) << 58
            << QStringList{begin, piece(1, "[" + n5 + "]"), piece(1, "[" + n7 + "]"),
                           piece(1, "[" + n9 + "]"), endNodes, piece(2, "[" + l3 + "]"), endLinks,
                           " ovikEndLayers();  if (nodeSeq < 9) nodeSeq = 9;  if (linkSeq < 3) linkSeq = 3; "};
        // A 30-byte feature with a 4-byte limit is still sent, alone in its piece.
        QTest::newRow("a feature larger than a piece goes alone")
            << coll({n5}) << coll({l3}) << 4
            << QStringList{begin, piece(1, "[" + n5 + "]"), endNodes, piece(2, "[" + l3 + "]"),
                           endLinks, " ovikEndLayers();  if (nodeSeq < 5) nodeSeq = 5;  if (linkSeq < 3) linkSeq = 3; "};
        // Spaces and line breaks of the stored text are gone in the piece, which is rewritten
        // compactly.
        QTest::newRow("written with spaces, given compact")
            << "{ \"type\" : \"FeatureCollection\",\n \"features\" : [ { \"properties\" : { \"NODE_ID\" : \"12\" } } ] }"
            << coll({}) << 1000
            << QStringList{begin, piece(1, "[{\"properties\":{\"NODE_ID\":\"12\"}}]"), endNodes, endLinks,
                           " ovikEndLayers();  if (nodeSeq < 12) nodeSeq = 12;  if (linkSeq < 0) linkSeq = 0; "};
        // The node text is no collection and the link text has a script after its collection, so
        // neither layer sends features and both counters stay at 0.
        QTest::newRow("no collection, a script after it")
            << "not a collection" << coll({l3}) + "; alert(1)" << 1000
            << QStringList{begin, endNodes, endLinks,
                           " ovikEndLayers();  if (nodeSeq < 0) nodeSeq = 0;  if (linkSeq < 0) linkSeq = 0; "};
        // "abc", "12345678901" and "-4" do not raise nodeSeq; the JSON number 7 does. A link
        // without LINK_ID leaves linkSeq at 0, while every feature is still sent.
        QTest::newRow("identifiers that are no number do not count")
            << coll({"{\"properties\":{\"NODE_ID\":\"abc\"}}", "{\"properties\":{\"NODE_ID\":\"12345678901\"}}",
                     "{\"properties\":{\"NODE_ID\":\"-4\"}}", n7})
            << coll({"{\"properties\":{\"NAME\":\"3\"}}"}) << 1000
            << QStringList{begin,
                           piece(1, "[{\"properties\":{\"NODE_ID\":\"abc\"}},{\"properties\":{\"NODE_ID\":\"12345678901\"}},"
                           "{\"properties\":{\"NODE_ID\":\"-4\"}}," + n7 + "]"),
                           endNodes, piece(2, "[{\"properties\":{\"NAME\":\"3\"}}]"), endLinks,
                           " ovikEndLayers();  if (nodeSeq < 7) nodeSeq = 7;  if (linkSeq < 0) linkSeq = 0; "};
        // Hangul goes unchanged; the JSON escapes of the inner quotes have their backslashes
        // doubled by the piece's escaping.
        QTest::newRow("Korean text stays as it is")
            << coll({"{\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"시청앞 \\\"정문\\\"\"}}"}) << coll({}) << 1000
            << QStringList{begin, piece(1, "[{\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"시청앞 \\\"정문\\\"\"}}]"),
                           endNodes, endLinks, " ovikEndLayers();  if (nodeSeq < 2) nodeSeq = 2;  if (linkSeq < 0) linkSeq = 0; "};
        // what would end the string or the script early is escaped in the string
        QTest::newRow("quote, markup and line separator in a name")
            << coll({QString::fromUtf8("{\"properties\":{\"NODE_ID\":\"3\",\"NODE_NAME\":\"a'b</x>\xE2\x80\xA8\"}}")})
            << coll({}) << 1000
            << QStringList{begin,
                           " ovikAddFeatures(1, '[{\"properties\":{\"NODE_ID\":\"3\",\"NODE_NAME\":"
                           "\"a\\'b\\u003C/x\\u003E\\u2028\"}}]'); ",
                           endNodes, endLinks, " ovikEndLayers();  if (nodeSeq < 3) nodeSeq = 3;  if (linkSeq < 0) linkSeq = 0; "};
        // Features the page's store takes go packed: the property names once a piece,
        // the values feature after feature, the points of each and their numbers as
        // the layer writes them (a third number of a position is left out).
        const auto packed = [](int kind, const QString &text, const QString &values) {
            // A packed call carries the pieces' shared description and the values array as two
            // single-quoted strings.
            return " ovikAddPacked(" + QString::number(kind) + ", '" + text + "', '" + values + "'); ";
        };
        // Its coordinates are written "127.50", a text the packed form keeps digit for digit.
        const QString p5 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"5\",\"NODE_NAME\":\"A\"},"
                           "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.50,37.25]}}";
        // A numeric NODE_ID and a third coordinate 3, which the packed points leave out.
        const QString p9 = "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":9,\"NODE_NAME\":\"B\"},"
                           "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.75,37.5,3]}}";
        // Three vertices; "1.276e2" stays as written and the third number 12 is left out.
        const QString pl3
            = "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"3\",\"F_NODE\":\"5\",\"T_NODE\":\"9\"},"
              "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.5,37.25],[1.276e2,37.375,12],[127.75,37.5]]}"
              "}";
        const QString ends35 = " ovikEndLayers();  if (nodeSeq < 9) nodeSeq = 9;  if (linkSeq < 3) linkSeq = 3; ";
        // In the packed form "n" lists the property names, "i" each feature's ID as written
        // (string or number), "c" each feature's point count and "p" the coordinates flat as
        // longitude, latitude pairs; the values give each feature's properties in "n" order.
        QTest::newRow("nodes and a link packed")
            << coll({p5, p9}) << coll({pl3}) << 1000
            << QStringList{begin,
                           packed(1,
                                  "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"5\",9],\"c\":[1,1],"
                                  "\"p\":[127.50,37.25,127.75,37.5]}",
                                  "[\"5\",\"A\",9,\"B\"]"),
                           endNodes,
                           packed(2,
                                  "{\"n\":[\"LINK_ID\",\"F_NODE\",\"T_NODE\"],\"i\":[\"3\"],\"c\":[3],"
                                  "\"p\":[127.5,37.25,1.276e2,37.375,127.75,37.5]}",
                                  "[\"3\",\"5\",\"9\"]"),
                           endLinks,
                           ends35};
        // n7 has no geometry, so it goes as a plain piece between two packed calls, and the order
        // p5, n7, p9 holds.
        QTest::newRow("packed and plain features keep their order")
            << coll({p5, n7, p9}) << coll({}) << 1000
            << QStringList{
                   begin,
                   packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"5\"],\"c\":[1],\"p\":[127.50,37.25]}",
                          "[\"5\",\"A\"]"),
                   piece(1, "[" + n7 + "]"),
                   packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[9],\"c\":[1],\"p\":[127.75,37.5]}", "[9,\"B\"]"),
                   endNodes,
                   endLinks,
                   " ovikEndLayers();  if (nodeSeq < 9) nodeSeq = 9;  if (linkSeq < 0) linkSeq = 0; "};
        // The second node has only NODE_ID, so it cannot share the first's names and gets its own
        // packed call.
        QTest::newRow("other property names start another piece")
            << coll({p5,
                     "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"6\"},\"geometry\":{\"type\":\"Point\","
                     "\"coordinates\":[127,37]}}"})
            << coll({}) << 1000
            << QStringList{
                   begin,
                   packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"5\"],\"c\":[1],\"p\":[127.50,37.25]}",
                          "[\"5\",\"A\"]"),
                   packed(1, "{\"n\":[\"NODE_ID\"],\"i\":[\"6\"],\"c\":[1],\"p\":[127,37]}", "[\"6\"]"),
                   endNodes,
                   endLinks,
                   " ovikEndLayers();  if (nodeSeq < 6) nodeSeq = 6;  if (linkSeq < 0) linkSeq = 0; "};
        // With a 1-byte limit each packed feature still goes, one per call.
        QTest::newRow("a packed feature larger than a piece goes alone")
            << coll({p5, p9}) << coll({}) << 1
            << QStringList{
                   begin,
                   packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"5\"],\"c\":[1],\"p\":[127.50,37.25]}",
                          "[\"5\",\"A\"]"),
                   packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[9],\"c\":[1],\"p\":[127.75,37.5]}", "[9,\"B\"]"),
                   endNodes,
                   endLinks,
                   " ovikEndLayers();  if (nodeSeq < 9) nodeSeq = 9;  if (linkSeq < 0) linkSeq = 0; "};
        // what the page's store would not take as it is goes to the page's reader of
        // collections unchanged
        const QStringList oddNodes{
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":"
            "[127]}}",
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"2\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":"
            "[\"127\",37]}}",
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"3\",\"__proto__\":{}},\"geometry\":{\"type\":"
            "\"Point\",\"coordinates\":[127,37]}}",
            "{\"type\":\"Feature\",\"properties\":null,\"geometry\":{\"type\":\"Point\",\"coordinates\":[127,37]}}",
            "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"4\"},\"geometry\":{\"type\":\"MultiPoint\","
            "\"coordinates\":[[127,37]]}}"};
        // Link features the store does not take: no coordinates, a point geometry, a vertex of one
        // number, and a null geometry.
        const QStringList oddLinks{"{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"1\"},\"geometry\":{\"type\":"
                                   "\"LineString\",\"coordinates\":[]}}",
                                   "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\"},\"geometry\":{\"type\":"
                                   "\"Point\",\"coordinates\":[127,37]}}",
                                   "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"4\"},\"geometry\":{\"type\":"
                                   "\"LineString\",\"coordinates\":[[127,37],[127.1]]}}",
                                   "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"5\"},\"geometry\":null}"};
        // All odd features of a layer go together in one plain piece; their IDs still raise the
        // counters to 4 and 5.
        QTest::newRow("what the store does not take goes as it is")
            << coll(oddNodes) << coll(oddLinks) << 100000
            << QStringList{
                   begin,    piece(1, "[" + oddNodes.join(',') + "]"),
                   endNodes, piece(2, "[" + oddLinks.join(',') + "]"),
                   endLinks, " ovikEndLayers();  if (nodeSeq < 4) nodeSeq = 4;  if (linkSeq < 5) linkSeq = 5; "};
        // In the values string the name's single quote becomes \' and each JSON backslash is
        // doubled, so a page reading the single-quoted string gets the JSON back.
        QTest::newRow("a quote in a packed name")
            << coll({"{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"2\",\"NODE_NAME\":\"a'b \\\"c\\\"\"},"
                     "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127,37]}}"})
            << coll({}) << 1000
            << QStringList{begin,
                           packed(1,
                                  "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"2\"],\"c\":[1],\"p\":[127,37]}",
                                  "[\"2\",\"a\\'b \\\\\"c\\\\\"\"]"),
                           endNodes, endLinks,
                           " ovikEndLayers();  if (nodeSeq < 2) nodeSeq = 2;  if (linkSeq < 0) linkSeq = 0; "};
        // A "]" left after the node collection or a script after the link collection makes that
        // layer send nothing, though its features would pack.
        QTest::newRow("packed features of a text that does not read to its end")
            << coll({p5}) + "]" << coll({pl3}) + "; alert(1)" << 1000
            << QStringList{begin, endNodes, endLinks,
                           " ovikEndLayers();  if (nodeSeq < 0) nodeSeq = 0;  if (linkSeq < 0) linkSeq = 0; "};
        // Empty collections send only the begin, the two ends and the counters at 0.
        QTest::newRow("both layers empty")
            << coll({}) << coll({}) << 1000
            << QStringList{begin, endNodes, endLinks,
                           " ovikEndLayers();  if (nodeSeq < 0) nodeSeq = 0;  if (linkSeq < 0) linkSeq = 0; "};
        // A layer that reads goes whole whatever the other one is.
        QTest::newRow("nodes that read beside links that do not")
            << coll({p5}) << coll({pl3}) + "; alert(1)" << 1000
            << QStringList{
                   begin,
                   packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"5\"],\"c\":[1],\"p\":[127.50,37.25]}",
                          "[\"5\",\"A\"]"),
                   endNodes, endLinks,
                   " ovikEndLayers();  if (nodeSeq < 5) nodeSeq = 5;  if (linkSeq < 0) linkSeq = 0; "};
        // The node text breaks off inside its features, so only the links are sent and nodeSeq
        // stays 0.
        QTest::newRow("links that read beside nodes that do not")
            << "{\"type\":\"FeatureCollection\",\"features\":[" + p5 << coll({pl3}) << 1000
            << QStringList{begin, endNodes,
                           packed(2,
                                  "{\"n\":[\"LINK_ID\",\"F_NODE\",\"T_NODE\"],\"i\":[\"3\"],\"c\":[3],"
                                  "\"p\":[127.5,37.25,1.276e2,37.375,127.75,37.5]}",
                                  "[\"3\",\"5\",\"9\"]"),
                           endLinks,
                           " ovikEndLayers();  if (nodeSeq < 0) nodeSeq = 0;  if (linkSeq < 3) linkSeq = 3; "};
        // One feature a layer, at coordinates whose every digit counts (the nearest
        // doubles of 127.12345674999999 and 127.12345675 differ): the page gets the
        // numbers' texts as the layer writes them.
        QTest::newRow("one feature a layer, every digit kept")
            << coll({"{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"7\",\"NODE_NAME\":\"A\"},\"geometry\":"
                     "{\"type\":\"Point\",\"coordinates\":[127.12345674999999,37.0000001]}}"})
            << coll({"{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"3\"},\"geometry\":{\"type\":"
                     "\"LineString\",\"coordinates\":[[127.12345674999999,37.0000001],[127.2,37.6]]}}"})
            << 1000
            << QStringList{begin,
                           packed(1, "{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[\"7\"],\"c\":[1],"
                                     "\"p\":[127.12345674999999,37.0000001]}",
                                  "[\"7\",\"A\"]"),
                           endNodes,
                           packed(2, "{\"n\":[\"LINK_ID\"],\"i\":[\"3\"],\"c\":[2],"
                                     "\"p\":[127.12345674999999,37.0000001,127.2,37.6]}",
                                  "[\"3\"]"),
                           endLinks,
                           " ovikEndLayers();  if (nodeSeq < 7) nodeSeq = 7;  if (linkSeq < 3) linkSeq = 3; "};
    }
    void layerHandover()
    {
        QFETCH(QString, nodes);
        QFETCH(QString, links);
        QFETCH(int, pieceBytes);
        QFETCH(QStringList, scripts);
        // The handover is a static function of the two stored texts, the two begin arguments and
        // the piece size in bytes.
        QCOMPARE(TOvikEditorModel::LayerHandover(nodes, links, 6, 8080, pieceBytes), scripts);
    }

    // A city's layer is made into pieces in runs of features on several threads:
    // its pieces still come in the layer's order, each layer's end after all of
    // them, and the counters hold the highest number of any run.
    void layerHandoverOfACity()
    {
        // 20000 nodes and 9000 links; node 12345 takes ID 99999, so the highest number sits inside
        // the layer, not at its end.
        constexpr int kNodes = 20000, kLinks = 9000, kHighestAt = 12345;
        QStringList nodes, links, nodeIds, linkIds;
        for (int n = 1; n <= kNodes; ++n) {
            const QString id = n == kHighestAt ? QStringLiteral("99999") : QString::number(n);
            // Every node has the same property names and a point, so all of them go packed.
            nodes << "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"" + id + "\",\"NODE_NAME\":\"N\"},"
                     "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.5,37.5]}}";
            nodeIds << "\"" + id + "\"";
        }
        for (int n = 1; n <= kLinks; ++n) {
            links << "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":" + QString::number(n) + "},"
                     "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.5,37.5],[127.6,37.6]]}}";
            linkIds << QString::number(n);
        }
        const auto coll = [](const QStringList &f) { return "{\"type\":\"FeatureCollection\",\"features\":[" + f.join(',') + "]}"; };
        // With 64 KiB pieces each layer takes several packed calls.
        const QStringList scripts = TOvikEditorModel::LayerHandover(coll(nodes), coll(links), 6, 8080, 64 * 1024);
        QCOMPARE(scripts.value(0), QStringLiteral(" ovikBeginLayers(6, 8080); "));
        // the identifiers of each kind's packed pieces, in the order the page takes them
        QStringList taken[3];
        int ended[3] = {0, 0, 0};
        // Captures the kind (1 or 2) and the text of the piece's "i" array, up to its closing
        // bracket.
        static const QRegularExpression piece(QStringLiteral("^ ovikAddPacked\\(([12]), '\\{\"n\":\\[[^\\]]*\\],\"i\":\\[([^\\]]*)\\]"));
        // The first script is the begin and the last the end with counters, so only the ones
        // between are walked.
        for (int i = 1; i + 1 < scripts.size(); ++i) {
            const QRegularExpressionMatch m = piece.match(scripts.at(i));
            if (m.hasMatch()) {
                const int kind = m.captured(1).toInt();
                // A piece after its own layer's end, or a link piece before the nodes' end, fails
                // at once.
                QVERIFY2(!ended[kind], "a piece after its layer's end");
                QVERIFY2(kind == 1 || ended[1], "a link piece before the nodes' end");
                // The "i" array writes string IDs with quotes, so the node IDs compare quoted and
                // the numeric link IDs bare.
                taken[kind] << m.captured(2).split(',');
                continue;
            }
            if (scripts.at(i) == QStringLiteral(" ovikEndLayer(1); ")) ++ended[1];
            else if (scripts.at(i) == QStringLiteral(" ovikEndLayer(2); ")) ++ended[2];
            else QFAIL(qPrintable("unexpected script " + scripts.at(i).left(80)));
        }
        QCOMPARE(ended[1], 1);
        QCOMPARE(ended[2], 1);
        // Equal lists prove every ID came once and in the layer's order.
        QCOMPARE(taken[1], nodeIds);
        QCOMPARE(taken[2], linkIds);
        // nodeSeq reaches 99999 from the middle of the layer and linkSeq 9000 from its last link.
        QCOMPARE(scripts.last(), QStringLiteral(" ovikEndLayers();  if (nodeSeq < 99999) nodeSeq = 99999;  if (linkSeq < 9000) linkSeq = 9000; "));
    }

    void loadFlagsAndMessages()
    {
        int linkLoaded = 0;
        QList<int> panels;
        // The fourth callback receives the grid layer a selected page layer shows; the fifth is
        // called when the link layer has loaded.
        TOvikEditorModel m({{}, {}, {}, [&](int l) { panels << l; }, [&] { ++linkLoaded; }});
        // PageMessage returns false for "saveToDB" and "loadEnd".
        QVERIFY(!m.PageMessage("saveToDB", {}));
        QVERIFY(!m.PageMessage("loadEnd", {}));
        // The link callback runs once, on the "link" load end only.
        QVERIFY(m.PageMessage("loadEndEx", {"node"}));
        QVERIFY(m.PageMessage("loadEndEx", {"link"}));
        QCOMPARE(linkLoaded, 1);
        // Node and link loaded are not enough; LayersLoaded needs the "tfdt" load end too.
        QVERIFY(!m.LayersLoaded());
        QVERIFY(m.PageMessage("loadEndEx", {"tfdt"}));
        QVERIFY(m.LayersLoaded());
        // ResetLoad clears the load flags again.
        m.ResetLoad();
        QVERIFY(!m.LayersLoaded());
        // Loader failures of layers 1 to 3 count as finished loads as well.
        m.LoaderFailed(1);
        m.LoaderFailed(2);
        m.LoaderFailed(3);
        QVERIFY(m.LayersLoaded());
        // The mouse position and zoom are kept as texts, read back here as "37.125,127.5,13".
        QVERIFY(m.PageMessage("mouseMove", {37.125, 127.5}));
        QVERIFY(m.PageMessage("zoomEnd", {13}));
        QCOMPARE(m.Lat + "," + m.Lng + "," + m.Zoom, "37.125,127.5,13");
        // "node", "link", "tfdt" and "tcdv" give panels 1, 1, 3 and 4, while "other" calls no
        // callback but still becomes SelectedLayer.
        for (const char *k : {"node", "link", "tfdt", "tcdv", "other"}) QVERIFY(m.PageMessage("selectLayer", {k}));
        QCOMPARE(panels, (QList<int>{1, 1, 3, 4}));
        QCOMPARE(m.SelectedLayer, "other");
        // A begin-update message with 5 raises layer 2's update depth to 1, and the matching end
        // lowers it to 0.
        QVERIFY(m.PageMessage("gridBeginUpdateEx", {5}));
        QCOMPARE(m.UpdateDepth(2), 1);
        QVERIFY(m.PageMessage("gridEndUpdateEx", {5}));
        QCOMPARE(m.UpdateDepth(2), 0);
    }

    void validation_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QStringList>("f"); // the inserted row's f2..f7
        QTest::addColumn<QString>("msg");   // empty: valid
        // The base row has ID 1 and key 1, so each case judges one inserted row beside it.
        QTest::newRow("detector without a name") << 3 << QStringList{"5", "", "37.5", "127.1", "", "5"} << "REQ";
        QTest::newRow("node with a taken id") << 1 << QStringList{"1", "x", "37.5", "127.1", "", "99"} << "DUP";
        QTest::newRow("link without to-node") << 2 << QStringList{"8", "1", "", "", "", "8"} << "REQ";
        QTest::newRow("link complete") << 2 << QStringList{"8", "1", "2", "", "", "8"} << "";
        // "001" is the number 1 and clashes with the stored ID.
        QTest::newRow("node with a taken id written with zeros") << 1 << QStringList{"001", "x", "37.5", "127.1", "", "99"} << "DUP";
        QTest::newRow("link with a taken id") << 2 << QStringList{"1", "1", "2", "", "", "8"} << "DUP";
        // "10" only ends in the stored ID's digit and is no clash.
        QTest::newRow("link whose id only ends like a taken one") << 2 << QStringList{"10", "1", "2", "", "", "8"} << "";
    }
    void validation()
    {
        QFETCH(int, layer);
        QFETCH(QStringList, f);
        QFETCH(QString, msg);
        TOvikEditorModel m;
        // Controller takes the layer, operation and texts directly, as a "controller" message
        // would give them.
        m.Controller(layer, 1, {"1", "a", "1.5", "2.5", "", "1"});
        m.Controller(layer, 2, f);
        int l = 0, row = -1;
        QString got;
        // Validate returns true when nothing is refused and writes the given REQ or DUP text, the
        // layer and the row of the refused one to its out parameters.
        QCOMPARE(m.Validate("REQ", "DUP", &l, &row, &got), msg.isEmpty());
        QCOMPARE(got, msg);
        if (!msg.isEmpty()) QCOMPARE(l, layer);
    }

    // Several rows on one layer, each "operation;f2;..;f7" as the page sends it (1:
    // a stored row, 2: a drawn one, put above the others, 3: a stored one moved):
    // only the changed rows are refused, a number counting every row that holds it
    // however it is written; the refused row is the first changed one in the grid.
    void validationAmongRows_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("msg"); // empty: valid
        QTest::addColumn<QString>("refusedId"); // the refused row's number
        // Two stored rows share 5 but neither changed, so neither is refused; the new 6 is apart.
        QTest::newRow("stored rows sharing a number, a new one apart")
            << 1 << QStringList{"1;5;a;1.5;2.5;;1", "1;5;b;1.5;2.5;;2", "2;6;c;1.5;2.5;;3"} << ""
            << "";
        // 7 and 007 are one number; the later insert sits above the other, so "007" is the first
        // changed row in the grid.
        QTest::newRow("two new rows under one number written two ways")
            << 1 << QStringList{"1;1;a;1.5;2.5;;1", "2;7;b;1.5;2.5;;2", "2;007;c;1.5;2.5;;3"} << "DUP"
            << "007";
        // Stored "012" and new "12" are the same number, and only the new one is refused.
        QTest::newRow("stored link with zeros, new link without")
            << 2 << QStringList{"1;012;1;2;;;1", "2;12;1;2;;;2"} << "DUP"
            << "12";
        // The move of key 1 keeps the number 5 it already had and clashes with no other row.
        QTest::newRow("stored node moved keeps its own number")
            << 1 << QStringList{"1;5;a;1.5;2.5;;1", "1;6;b;1.5;2.5;;2", "3;5;a;1.6;2.6;;1"} << ""
            << "";
        // The new "05" clashes with the moved 5 and, inserted above it, is the row refused.
        QTest::newRow("stored node moved while a new node takes its number")
            << 1 << QStringList{"1;5;a;1.5;2.5;;1", "3;5;a;1.6;2.6;;1", "2;05;b;1.5;2.5;;2"} << "DUP"
            << "05";
        // A name of spaces counts as missing.
        QTest::newRow("name of spaces only") << 1 << QStringList{"2;9;   ;1.5;2.5;;1"} << "REQ"
                                             << "9";
        // The new 8 without a name sits above the new 4 that clashes with a stored one, so REQ for
        // row 8 comes first.
        QTest::newRow("missing value before a taken number")
            << 3 << QStringList{"1;4;a;1.5;2.5;;1", "2;4;b;1.5;2.5;;2", "2;8;;1.5;2.5;;3"} << "REQ"
            << "8";
        // "x1" and "01x" read as no number and match only the same text, so the new 1 and "01x"
        // clash with nothing.
        QTest::newRow("id that is no number matches only itself")
            << 1 << QStringList{"1;x1;a;1.5;2.5;;1", "2;1;b;1.5;2.5;;2", "2;01x;c;1.5;2.5;;3"} << ""
            << "";
    }
    void validationAmongRows()
    {
        QFETCH(int, layer);
        QFETCH(QStringList, ops);
        QFETCH(QString, msg);
        QFETCH(QString, refusedId);
        TOvikEditorModel m;
        for (const QString &op : ops) {
            // The first field is the operation and the rest f2..f7; empty fields between
            // semicolons are kept.
            const QStringList f = op.split(QLatin1Char(';'));
            m.Controller(layer, f.at(0).toInt(), f.mid(1));
        }
        int l = 0, row = -1;
        QString got;
        QCOMPARE(m.Validate("REQ", "DUP", &l, &row, &got), msg.isEmpty());
        QCOMPARE(got, msg);
        if (msg.isEmpty())
            return;
        QCOMPARE(l, layer);
        // The row index Validate gives points at the refused row in the grid.
        QCOMPARE(m.Rows(layer).at(row).ID, refusedId);
    }

    // The node layer keeps CP949 text: the first node the save writes (moved here,
    // or inserted), not deleted, whose name it cannot hold; a stored name of a row
    // left unchanged is not the save's to refuse (rows in the order they came).
    void nameNotCp949_data()
    {
        // Each case loads the names as stored nodes, moves every row but the unchanged and deleted
        // ones, deletes that one, and expects the first index FirstNameNotCp949 gives (-1 for
        // none) and StoredNamesNotCp949's list.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("deleted"); // a row deleted first, or -1
        QTest::addColumn<int>("unchanged"); // a row left as loaded, or -1
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("stored"); // unchanged rows whose names the layer cannot hold
        // Hangul, hanja and compatibility jamo all pass.
        QTest::newRow("ascii and hangul") << QStringList{"City Hall", "시청앞", "똠방각하 2"} << -1 << -1 << -1 << QList<int>{};
        QTest::newRow("hanja and compatibility jamo") << QStringList{"丁字路", "ㄱ자 교차로"} << -1 << -1 << -1 << QList<int>{};
        // An en dash after hangul is refused, at index 1.
        QTest::newRow("en dash after hangul") << QStringList{"시청", "시청\u2013역"} << -1 << -1 << 1 << QList<int>{};
        // A conjoining jamo is refused, at index 2.
        QTest::newRow("conjoining jamo") << QStringList{"a", "b", "\u1100"} << -1 << -1 << 2 << QList<int>{};
        QTest::newRow("emoji") << QStringList{"노드 \U0001F600", "\u2013"} << -1 << -1 << 0 << QList<int>{};
        // The deleted row 0 holds an en dash but is skipped, so the em dash at 2 is first.
        QTest::newRow("deleted row not counted") << QStringList{"\u2013", "a", "\u2014"} << 0 << -1 << 2 << QList<int>{};
        // Row 0 left unchanged is not refused although its name has an emoji; StoredNamesNotCp949
        // lists it instead.
        QTest::newRow("unchanged stored name not counted")
            << QStringList{"renamed by B \U0001F600", "a", "\u2014"} << -1 << 0 << 2 << QList<int>{0};
        QTest::newRow("unchanged stored name alone")
            << QStringList{"a", "renamed by B \U0001F600"} << -1 << 1 << -1 << QList<int>{1};
    }
    void nameNotCp949()
    {
        QFETCH(QStringList, names);
        QFETCH(int, deleted);
        QFETCH(int, unchanged);
        QFETCH(int, first);
        QFETCH(QList<int>, stored);
        TOvikEditorModel m;
        // Every name is first loaded as a stored row with ID and key i + 1.
        for (int i = 0; i < names.size(); ++i)
            m.Controller(1, 1, {QString::number(i + 1), names.at(i), "37.5", "127.1", "", QString::number(i + 1)});
        // Rows neither left unchanged nor deleted are moved, keeping their names, which makes them
        // rows the save writes.
        for (int i = 0; i < names.size(); ++i)
            if (i != unchanged && i != deleted)
                m.Controller(1, 3, {QString::number(i + 1), names.at(i), "37.6", "127.2", "", QString::number(i + 1)});
        // The deleted row is removed from its loaded state without a move.
        if (deleted >= 0)
            m.Controller(1, 4, {QString::number(deleted + 1), "", "", "", "", QString::number(deleted + 1)});
        QCOMPARE(m.FirstNameNotCp949(), first);
        QCOMPARE(m.StoredNamesNotCp949(), stored);
    }
};

// The model needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstOvikEditorModel)
#include "tst_ovik_editor_model.moc"

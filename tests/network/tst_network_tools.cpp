// The link and node tools on the fixture database: each sample of data/ loaded,
// converted and inserted gives exactly its <name>.rows.json in the tables and its
// layer text in the data module, and its export equals <name>.export.js byte for
// byte; broken and hostile files and table names change nothing; a failed insert
// rolls everything back; the export of stored links of every type; the openers.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "NetTestData.h"
#include "CoreKitSupport.h"
#include "core/services/FileDialogService.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "network/NetworkImport.h"
#include "network/NetworkWindows.h"
#include "network/untLinkTool.h"
#include "network/untNodeTool.h"
#include "core/texts/KitTexts.h"

namespace {

// Name of the fixture database; every TestDb script call and the data module created in
// initTestCase use it, so all tests share one database.
const char *const kDb = "tst_network_tools";
// The exact text of the conversion-error box that brokenFile expects; the comparison is
// whole-text, so any change to the wording or the line break must be made here too.
const QString kConvertError = QStringLiteral("변환도중 오류가 발생했습니다.\nGeoJSON 파일을 확인바랍니다.");

// A file that cannot be opened yields the marker "<missing>" rather than an empty array, so a
// golden file or export that was never written fails the comparison visibly instead of matching
// empty bytes.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray LayerBytes(const char *name)
{
    QSqlQuery q(DM->Con());
    q.prepare(QStringLiteral("SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = :N"));
    q.bindValue(QStringLiteral(":N"), QString::fromLatin1(name));
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("<none>");
}

// Every row of the network tables and the layer rows, as text.
QStringList Snapshot()
{
    // Four queries in a fixed order, each sorted, so two snapshots compare line for line. Link
    // geometry comes out as WKT and layer blobs as HEX, so both compare as text. NULL cells become
    // "<null>" to differ from empty strings, and cells join with '|'.
    QStringList out;
    for (const char *sql : {"SELECT * FROM SCS_M_NODE ORDER BY NODE_ID",
                            "SELECT LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH, ROAD_NAME, ST_AsText(GEOM) "
                            "FROM SCS_M_LINK ORDER BY LINK_ID",
                            "SELECT * FROM SCS_M_LINK_DETAIL ORDER BY LINK_ID, GROUP_NUM, NUM",
                            "SELECT LAYER_NAME, HEX(GEOJSON) FROM SCS_M_LAYER ORDER BY LAYER_NAME"}) {
        QSqlQuery q(DM->Con());
        if (!q.exec(QString::fromLatin1(sql))) return {QStringLiteral("<error>")};
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The tables as <name>.rows.json lists them: each table's columns and rows in its order.
void CompareRows(const QString &rowsFile)
{
    // The rows file is a JSON object keyed by table name. Each value holds "columns", "rows",
    // "order" and an optional "where". A missing file gives "<missing>", which does not parse, so
    // the object is empty and the check fails on the file's name.
    const QJsonObject expected = QJsonDocument::fromJson(FileBytes(rowsFile)).object();
    QVERIFY2(!expected.isEmpty(), qPrintable(rowsFile));
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QJsonObject t = it.value().toObject();
        QStringList cols;
        for (const QJsonValue &c : t.value("columns").toArray()) cols << c.toString();
        // The SELECT is built from the file's own column list and table key. " ORDER BY " is
        // always appended, so a table entry without "order" yields a statement that fails at exec.
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), it.key());
        if (t.contains("where")) sql += QStringLiteral(" WHERE ") + t.value("where").toString();
        sql += QStringLiteral(" ORDER BY ") + t.value("order").toString();
        QSqlQuery q(DM->Con());
        QVERIFY2(q.exec(sql), qPrintable(sql));
        QJsonArray got;
        while (q.next()) {
            QJsonArray row;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = q.value(i);
                // NULL becomes JSON null, GEOJSON goes through BlobText, and every other value is
                // compared as its string form, so numbers in the rows file are written as strings.
                if (v.isNull()) row.append(QJsonValue::Null);
                else if (cols.at(i) == QLatin1String("GEOJSON")) row.append(BlobText(v));
                else row.append(v.toString());
            }
            got.append(row);
        }
        // Both sides are serialized as compact JSON text, so a mismatch prints the whole table's
        // rows as two readable strings.
        QCOMPARE(QString::fromUtf8(QJsonDocument(got).toJson(QJsonDocument::Compact)),
                 QString::fromUtf8(QJsonDocument(t.value("rows").toArray()).toJson(QJsonDocument::Compact)));
    }
}

} // namespace

// Drives the link and node tool forms through their button handlers against the fixture database.
// Message boxes and file dialogs are answered from scripted queues, and the table contents are
// compared before and after.
class TstNetworkTools : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    // Scripted message boxes: tests enqueue answers such as mrYes or mrNo and read back the
    // requests made. It is created in initTestCase, cleared by init before each database test, and
    // deleted in cleanupTestCase.
    ScriptedMsgDlg *FBoxes = nullptr;
    // Output folder for exports and for the broken input files that brokenFile writes;
    // initTestCase checks that it is valid.
    QTemporaryDir FOut;

    // Empties the five tables, then reloads small_network.sql, so every test starts from the same
    // rows. The data module's layer texts are then set from the freshly stored LAYER rows, which
    // tests later compare against.
    void Reset()
    {
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL; "
                                       "DELETE FROM SCS_M_TFDT; DELETE FROM SCS_M_LAYER;"));
        QVERIFY(TestDb::runScriptFile(kDb, NetTestData("small_network.sql")));
        DM->G_NodeGeoJson = BlobText(LayerBytes("NODE"));
        DM->G_LinkGeoJson = BlobText(LayerBytes("LINK"));
    }
    // Load and Convert as the buttons do.
    void LoadAndConvert(TNetworkToolForm *w, const QString &path, bool utf8)
    {
        (utf8 ? w->rbUtf8 : w->rbAnsi)->setChecked(true);
        // The file dialog opened by the Load button takes its answer from this queue; the scripted
        // dialog lives only for this call. The radio button is set first because it picks the
        // decoding the load uses.
        ScriptedFileDialog files;
        files.enqueue(path);
        w->btnLoadClick();
        w->btnConvertClick();
    }
    // Save DB to JS into a file of the output folder; its bytes.
    QByteArray Export(TNetworkToolForm *w, const QString &name)
    {
        // Removing any earlier file makes sure the bytes read back come from this export. If the
        // export writes nothing, FileBytes returns "<missing>".
        const QString path = FOut.filePath(name);
        QFile::remove(path);
        ScriptedFileDialog files;
        files.enqueue(path);
        w->btnSaveJSClick();
        return FileBytes(path);
    }

private slots:
    // Order matters: the output folder and the database must exist before the data module opens on
    // kDb. The language must be loaded before any KIT_T text is compared, and G_GEOMETRY_FUNC is
    // set once for the whole run.
    void initTestCase()
    {
        QVERIFY(FOut.isValid());
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        DM->G_GEOMETRY_FUNC = true;
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        // The scripted boxes are deleted before the data module is released.
        delete FBoxes;
        FDm.reset();
    }
    void init()
    {
        // cuts and wholeFileDecides call NetworkImport directly and touch no table, so they skip
        // the reset and the clearing of boxes.
        const QByteArray test = QTest::currentTestFunction();
        if (test == "cuts" || test == "wholeFileDecides") return; // no database
        Reset();
        FBoxes->clear();
    }

    // The cut of coordinates (not rounded) and of script files (any letter case).
    void cuts_data()
    {
        // A kind of "coord" selects CutCoordinate; any other kind is passed to CutScriptText as
        // the file name, whose extension picks the cut.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // 127.123456789 keeps seven decimals as 127.1234567; rounding would have given
        // 127.1234568.
        QTest::newRow("longitude") << "coord" << "127.123456789" << "127.1234567";
        QTest::newRow("latitude not rounded") << "coord" << "37.98765432199" << "37.9876543";
        QTest::newRow("whole") << "coord" << "127" << "127";
        // Without a decimal point the value is cut to its first seven characters, so "1234567890"
        // becomes "1234567".
        QTest::newRow("no point, long") << "coord" << "1234567890" << "1234567";
        QTest::newRow("seven decimals") << "coord" << "-37.1234567" << "-37.1234567";
        // For script files the rows show the "var x = " head and the final ';' removed. A ';'
        // inside a string does not end the object, a text lacking ';' or '{' gives an empty
        // result, and a .GeoJson text passes unchanged.
        QTest::newRow(".js") << "a.js" << "var x = {\"a\":1};\r\n" << "{\"a\":1}";
        QTest::newRow(".JS") << "A.JS" << "var x = {\"a\":\"b;c\"};" << "{\"a\":\"b;c\"}";
        QTest::newRow(".js without ;") << "a.js" << "var x = {\"a\":1}" << "";
        QTest::newRow(".js without {") << "a.js" << "var x = 1;" << "";
        QTest::newRow(".GeoJson whole") << "a.GeoJson" << "var x = {};" << "var x = {};";
    }
    void cuts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, in);
        QFETCH(QString, out);
        // One comparison serves both kinds, choosing the function by kind.
        QCOMPARE(kind == "coord" ? NetworkImport::CutCoordinate(in) : NetworkImport::CutScriptText(kind, in), out);
    }

    // A city's file is converted feature by feature as it is read, yet the whole
    // file decides: a file that is no JSON or no collection fails as that, whatever
    // its features held before the fault; the root's first "features" is the one
    // converted; a faulty feature is named by its number.
    void wholeFileDecides_data()
    {
        // reason holds a TConvertFault value as an int, feature is the 1-based number of the
        // faulty feature or 0, member names the missing property, and links is the expected header
        // count.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("feature");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("links");
        // Each good feature has two vertices, so wholeFileDecides expects twice as many detail
        // rows as headers. noId lacks LINK_ID and has empty coordinates.
        const QString good = "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"%1\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},"
                             "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.1],[127.2,37.2]]}}";
        const QString noId = "{\"type\":\"Feature\",\"properties\":{\"F_NODE\":\"1\",\"T_NODE\":\"2\"},"
                             "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[]}}";
        using F = NetworkImport::TConvertFault;
        // The fault names feature 2 even though feature 3 is valid, and no links are kept from
        // feature 1: a faulty feature discards the whole conversion.
        QTest::newRow("second feature without LINK_ID")
            << "{\"features\":[" + good.arg(7) + "," + noId + "," + good.arg(8) + "]}" << int(F::frNoMember) << 2
            << "LINK_ID" << 0;
        // The text is cut off after the third feature. The not-a-collection fault wins over the
        // earlier faulty feature, and the feature number is 0.
        QTest::newRow("a faulty feature, then no JSON")
            << "{\"features\":[" + good.arg(7) + "," + noId + "," + good.arg(8) << int(F::frNotCollection) << 0 << ""
            << 0;
        // A second root after a complete object makes the whole file fail as not a collection.
        QTest::newRow("a faulty feature, then a second root")
            << "{\"features\":[" + noId + "]} {}" << int(F::frNotCollection) << 0 << "" << 0;
        QTest::newRow("a feature that is no object") << "{\"features\":[" + good.arg(7) + ",3]}"
                                                     << int(F::frNoPropertiesOrGeometry) << 2 << "" << 0;
        // With two "features" keys, the first one (the array of two links) is converted and the
        // later string is ignored.
        QTest::newRow("first features an array") << "{\"features\":[" + good.arg(7) + "," + good.arg(8)
                                                         + "],\"features\":\"x\"}"
                                                  << int(F::frNone) << 0 << "" << 2;
        // The first "features" is a string, so the file fails even though a later key holds a
        // valid array.
        QTest::newRow("first features no array")
            << "{\"features\":\"x\",\"features\":[" + good.arg(7) + "]}" << int(F::frNotCollection) << 0 << "" << 0;
        // Only a "features" key on the root counts; one nested inside another object is not found.
        QTest::newRow("features below the root")
            << "{\"a\":{\"features\":[" + good.arg(7) + "]}}" << int(F::frNotCollection) << 0 << "" << 0;
        // An empty features array succeeds with no links.
        QTest::newRow("empty features") << "{\"features\":[]}" << int(F::frNone) << 0 << "" << 0;
    }
    void wholeFileDecides()
    {
        QFETCH(QString, text);
        QFETCH(int, reason);
        QFETCH(int, feature);
        QFETCH(QString, member);
        QFETCH(int, links);
        NetworkImport::TLinkConversion c;
        NetworkImport::TConvertFault fault;
        QString error;
        // ConvertLinks returns true only when the fault reason is frNone.
        QCOMPARE(NetworkImport::ConvertLinks(text.toUtf8(), &c, &error, &fault),
                 reason == NetworkImport::TConvertFault::frNone);
        QCOMPARE(int(fault.Reason), reason);
        QCOMPARE(fault.Feature, feature);
        QCOMPARE(fault.Member, member);
        // For a file that is not a collection, the fault's Value carries the same text as the
        // error string.
        if (reason == NetworkImport::TConvertFault::frNotCollection)
            QCOMPARE(fault.Value, error);
        QCOMPARE(int(c.Headers.size()), links);
        // Two details per link, matching the two vertices of each good feature.
        QCOMPARE(int(c.Details.size()), links * 2);
    }

    // Each sample: Load, Convert, DB Insert give its rows and layer; the export its golden file.
    void importSample_data()
    {
        // preset is SQL run before Load, and status is the tool's status text expected after
        // Convert.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("preset"); // SQL run before
        QTest::addColumn<QString>("status");
        // links_basic converts 4 records; one feature that is not a LineString is converted
        // without vertices, and the status says so.
        QTest::newRow("links .geojson") << "links_basic.geojson" << true << ""
                                        << "Record Count : 4   LineString이 아닌 피처 1개는 버텍스 없이 변환되었습니다.";
        QTest::newRow("links .JS in CP949") << "links_cp949.JS" << false << "" << "Record Count : 1";
        QTest::newRow("12-vertex link .js") << "link_12.js" << true << "" << "Record Count : 1";
        // Before the insert, node 15's NODE_SANO is 3 and node 100 exists only in the table. The
        // file nodes_basic.geojson.rows.json gives the rows expected after the insert replaces
        // them.
        QTest::newRow("nodes .geojson") << "nodes_basic.geojson" << true
                                        << "UPDATE SCS_M_NODE SET NODE_SANO = 3 WHERE NODE_ID = '15'; "
                                           "INSERT INTO SCS_M_NODE VALUES ('100', 'old', 1, 1, 7);"
                                        << "Record Count : 5";
        QTest::newRow("nodes .js in CP949") << "nodes_cp949.js" << false << "" << "Record Count : 1";
    }
    void importSample()
    {
        QFETCH(QString, name);
        QFETCH(bool, utf8);
        QFETCH(QString, preset);
        QFETCH(QString, status);
        if (!preset.isEmpty()) QVERIFY(TestDb::runScript(kDb, preset));
        // The tool is chosen from the sample's name prefix.
        const bool nodes = name.startsWith("nodes");
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        // The other layer's stored bytes and data-module text are captured before the run, to
        // prove later that the insert leaves them alone.
        const QByteArray otherLayer = LayerBytes(nodes ? "LINK" : "NODE");
        const QString otherText = nodes ? DM->G_LinkGeoJson : DM->G_NodeGeoJson;
        LoadAndConvert(w.get(), NetTestData(name), utf8);
        // A valid sample raises no box during Load or Convert.
        QCOMPARE(FBoxes->count(), 0);
        QCOMPARE(w->StatusText(), status);
        // Yes answers the question about deleting existing data. Two boxes result: the question
        // and the success message.
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->count(), 2);
        // the question names the links stored without vertices (links_basic's MultiLineString)
        QCOMPARE(FBoxes->requests().at(0).text,
                 name == "links_basic.geojson"
                     ? QStringLiteral("기존 데이터는 삭제됩니다.\n링크 1개는 LineString 좌표가 없어 버텍스 없이 저장됩니다 "
                                      "(MultiLineString 1).\n계속하시겠습니까?")
                     : QStringLiteral("기존 데이터는 삭제됩니다.\n계속하시겠습니까?"));
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        // The tables must match the sample's rows file exactly.
        CompareRows(NetTestData(name + ".rows.json"));
        // The data module holds the layer row's text; the other layer is untouched.
        const QByteArray row = LayerBytes(nodes ? "NODE" : "LINK");
        // The data module's text equals the stored layer row passed through FromCp949.
        QCOMPARE(nodes ? DM->G_NodeGeoJson : DM->G_LinkGeoJson, FromCp949(row));
        QCOMPARE(LayerBytes(nodes ? "LINK" : "NODE"), otherLayer);
        QCOMPARE(nodes ? DM->G_LinkGeoJson : DM->G_NodeGeoJson, otherText);
        // For the 12-vertex link, the WKT lists every vertex in order, each as latitude then
        // longitude.
        if (name == "link_12.js") {
            QSqlQuery q(DM->Con());
            QVERIFY(q.exec("SELECT ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '12'") && q.next());
            QCOMPARE(q.value(0).toString(),
                     "LINESTRING(37.01 127.01,37.02 127.02,37.03 127.03,37.04 127.04,37.05 127.05,37.06 127.06,"
                     "37.07 127.07,37.08 127.08,37.09 127.09,37.1 127.1,37.11 127.11,37.12 127.12)");
        }
        // Cleared so that last() after the export is the export's own message.
        FBoxes->clear();
        const QByteArray file = Export(w.get(), name + ".export.js");
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        // The export must equal the golden file byte for byte.
        QCOMPARE(file, FileBytes(NetTestData(name + ".export.js")));
    }

    // A broken or hostile file gives the conversion-error box: the grids keep the
    // last conversion's rows, no layer text is held, DB Insert does nothing.
    void brokenFile_data()
    {
        // Each row breaks one rule. nodes picks the tool, file is the name written in the output
        // folder (its extension matters for .js), and bytes are the file's content.
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        // The fragments are joined into a one-feature collection; lp and np are link and node
        // properties ending in a comma.
        const QByteArray pre = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",";
        const QByteArray link = "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.1]]}}]}";
        const QByteArray node = "\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.1,37.1]}}]}";
        const QByteArray lp = "\"properties\":{\"LINK_ID\":\"1\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},";
        const QByteArray np = "\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"a\"},";
        QTest::newRow("not JSON") << false << "a.geojson" << QByteArray("hello");
        QTest::newRow("a JSON array") << false << "a.geojson" << QByteArray("[1,2]");
        QTest::newRow(".js without ;") << false << "a.js" << QByteArray("var linkGeoJson = ") + pre + lp + link;
        QTest::newRow("no features") << false << "a.geojson" << QByteArray("{\"type\":\"FeatureCollection\"}");
        QTest::newRow("no properties") << false << "a.geojson" << pre + link;
        // chopped(1) drops the properties' trailing comma so the feature closes without a
        // geometry.
        QTest::newRow("no geometry") << false << "a.geojson" << pre + lp.chopped(1) + "}]}";
        QTest::newRow("no LINK_ID") << false << "a.geojson" << pre + "\"properties\":{\"F_NODE\":\"1\",\"T_NODE\":\"2\"}," + link;
        // NODE_TID stands where T_NODE is expected, so the node pair is incomplete.
        QTest::newRow("no node pair") << false << "a.geojson" << pre + "\"properties\":{\"LINK_ID\":\"1\",\"F_NODE\":\"1\",\"NODE_TID\":\"2\"}," + link;
        QTest::newRow("coordinate text") << false << "a.geojson"
            << pre + lp + "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[\"127.1x\",37.1]]}}]}";
        QTest::newRow("coordinate true") << false << "a.geojson"
            << pre + lp + "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[true,37.1]]}}]}";
        QTest::newRow("one ordinate") << false << "a.geojson"
            << pre + lp + "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1]]}}]}";
        // These rows show that an 11-character LINK_ID, a 21-character geometry type and a
        // 101-character node name are each refused.
        QTest::newRow("LINK_ID of 11") << false << "a.geojson"
            << pre + "\"properties\":{\"LINK_ID\":\"12345678901\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"}," + link;
        QTest::newRow("type of 21") << false << "a.geojson"
            << pre + lp + "\"geometry\":{\"type\":\"LineStringLineStringX\",\"coordinates\":[]}}]}";
        QTest::newRow("script tags") << false << "a.geojson" << QByteArray("{}</script><script>alert(1)</script>");
        QTest::newRow("node LineString") << true << "n.geojson"
            << pre + np + "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.1],[127.2,37.2]]}}]}";
        QTest::newRow("no NODE_ID") << true << "n.geojson" << pre + "\"properties\":{\"NODE_NAME\":\"a\"}," + node;
        QTest::newRow("node name of 101") << true << "n.geojson"
            << pre + "\"properties\":{\"NODE_ID\":\"1\",\"NODE_NAME\":\"" + QByteArray(101, 'x') + "\"}," + node;
        QTest::newRow("node without coordinates") << true << "n.geojson"
            << pre + np + "\"geometry\":{\"type\":\"Point\"}}]}";
        QTest::newRow("node coordinate null") << true << "n.geojson"
            << pre + np + "\"geometry\":{\"type\":\"Point\",\"coordinates\":[null,37.1]}}]}";
    }
    // The tool first converts a good sample so its grid holds rows. It then loads the broken file
    // and checks that the old rows stay, no GeoJson is held, and DB Insert changes neither the
    // tables nor the data module's texts.
    void brokenFile()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        LoadAndConvert(w.get(), NetTestData(nodes ? "nodes_basic.geojson" : "links_basic.geojson"), true);
        const int rows = w->GridModel(0)->rowCount();
        QVERIFY(rows > 0);
        const QStringList before = Snapshot();
        const QString node = DM->G_NodeGeoJson, link = DM->G_LinkGeoJson;
        const QString path = FOut.filePath(file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        LoadAndConvert(w.get(), path, true);
        // Exactly one box, the conversion error, with its caption.
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, kConvertError);
        QCOMPARE(FBoxes->last().caption, QStringLiteral("변환 오류"));
        QCOMPARE(w->GridModel(0)->rowCount(), rows);
        QVERIFY(w->GeoJson().isEmpty());
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->count(), 2); // the question only
        QCOMPARE(Snapshot(), before);
        QCOMPARE(DM->G_NodeGeoJson, node);
        QCOMPARE(DM->G_LinkGeoJson, link);
    }

    // Table names reach SQL only as identifiers; a refused one runs nothing.
    void tableNames_data()
    {
        // name goes into edtTableName and name2 into edtTableName2; the node rows leave name2
        // empty.
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("name2");
        QTest::newRow("statement after the name") << false << "SCS_M_LINK; DROP TABLE X" << "SCS_M_LINK_DETAIL";
        QTest::newRow("comment in the detail box") << false << "SCS_M_LINK" << "SCS_M_LINK_DETAIL -- x";
        QTest::newRow("two schema prefixes") << false << "a.b.SCS_M_LINK" << "SCS_M_LINK_DETAIL";
        QTest::newRow("a schema prefix") << false << "SIGNAL.SCS_M_LINK" << "SCS_M_LINK_DETAIL";
        QTest::newRow("node condition") << true << "SCS_M_NODE WHERE 1=0" << "";
        QTest::newRow("quote") << true << "SCS_M_NODE'" << "";
    }
    void tableNames()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, name);
        QFETCH(QString, name2);
        // Letters, digits and '_' pass; '$', '#' and any schema prefix are refused.
        QVERIFY(NetworkImport::IsTableName("SCS_M_LINK_2"));
        QVERIFY(!NetworkImport::IsTableName("SCS_M$LINK#2")); // "#" opens a comment on MariaDB
        QVERIFY(!NetworkImport::IsTableName("SIGNAL.SCS_M_LINK")); // the console's own schema only
        std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                  : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
        LoadAndConvert(w.get(), NetTestData(nodes ? "nodes_basic.geojson" : "links_basic.geojson"), true);
        w->edtTableName->setText(name);
        // The guard lets the node tool, whose edtTableName2 may be null, share this test.
        if (w->edtTableName2) w->edtTableName2->setText(name2);
        const QStringList before = Snapshot();
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        // refused before the question "existing data will be deleted"
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY(FBoxes->last().text.contains(QStringLiteral("테이블명")));
        QCOMPARE(Snapshot(), before);
        FBoxes->clear();
        // No path is queued; an empty request list proves the export was refused before any file
        // dialog opened.
        ScriptedFileDialog files;
        w->btnSaveJSClick();
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY(FBoxes->last().text.contains(QStringLiteral("테이블명")));
        QVERIFY(files.requests().isEmpty());
        // An empty box asks for a name.
        w->edtTableName->setText("  ");
        // A name of only spaces gets the request to enter a name, and the tables stay unchanged.
        w->btnSaveJSClick();
        QCOMPARE(FBoxes->last().text, QStringLiteral("테이블명을 입력바랍니다."));
        QCOMPARE(Snapshot(), before);
    }

    // A database failure after the deletes rolls everything back; the layer texts stay.
    void failedInsertRollsBack()
    {
        // init ran once for this function, so each pass resets the tables and boxes itself.
        for (bool nodes : {false, true}) {
            Reset();
            FBoxes->clear();
            std::unique_ptr<TNetworkToolForm> w(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                      : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
            LoadAndConvert(w.get(), NetTestData(nodes ? "nodes_basic.geojson" : "links_basic.geojson"), true);
            const QStringList before = Snapshot();
            const QString node = DM->G_NodeGeoJson, link = DM->G_LinkGeoJson;
            // the insert fails on its last statement of rows (a missing table is now
            // refused before any statement)
            const char *table = nodes ? "SCS_M_NODE" : "SCS_M_LINK_DETAIL";
            // A CHECK constraint rejects one row the insert will write (node 104, or link 3's
            // details), making the insert fail after its deletes have run.
            QVERIFY(TestDb::runScript(kDb, QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT CK_TOOL CHECK (%2)")
                                               .arg(table, nodes ? "NODE_ID <> '104'" : "LINK_ID <> '3'")));
            FBoxes->enqueue(mrYes);
            w->btnInsertClick();
            // The constraint is dropped before any comparison, so a failing check cannot leave it
            // in place for later tests.
            QVERIFY(TestDb::runScript(kDb, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT CK_TOOL").arg(table)));
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveFailMsg));
            // Identical snapshots prove the deletes were rolled back along with the failed
            // inserts.
            QCOMPARE(Snapshot(), before);
            QCOMPARE(DM->G_NodeGeoJson, node);
            QCOMPARE(DM->G_LinkGeoJson, link);
        }
    }

    // The export of stored links: "-" for a NULL road name, vertices in NUM order, a
    // MultiLineString in parts by group, another type without coordinates; an empty
    // table gives its message and no file.
    void exportStoredLinks()
    {
        // Link 20 is an upper-case MULTILINESTRING whose details are inserted out of NUM order,
        // with group 2 holding one point. Link 30 is a Polygon with a NULL from-node and one
        // detail, and link 40 is a lower-case linestring with no details.
        QVERIFY(TestDb::runScript(kDb,
            "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, ROAD_NAME) VALUES "
            "('20', '1', '2', 'MULTILINESTRING', 'r'), ('30', NULL, '3', 'Polygon', 'p'), ('40', '4', '5', 'linestring', 'q'); "
            "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES "
            "('20', 2, 1, 2, 20), ('20', 1, 1, 1, 10), ('20', 1, 2, 3, 30), ('30', 1, 1, 9, 9);"));
        TfrmLinkTool w;
        const QByteArray file = Export(&w, "stored.js");
        // The fixture links 10 and 11 come first. Coordinates are written as [POINT_LNG,
        // POINT_LAT], so detail (20, NUM 1, group 1) gives [10,1]. The type matches in any letter
        // case, NULL F_NODE becomes "", and a link without usable points gets no coordinates key.
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") + "var linkGeoJson = \r\n"
            "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:OGC:1.3:CRS84\"}},\"features\":["
            "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"10\",\"F_NODE\":\"15\",\"T_NODE\":\"16\",\"ROAD_NAME\":\"세종대로\"},"
            "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.1,37.5],[127.15,37.55],[127.2,37.6]]}},"
            "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"11\",\"F_NODE\":\"16\",\"T_NODE\":\"17\",\"ROAD_NAME\":\"-\"},"
            "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[127.2,37.6],[127.3,37.7]]}},"
            "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"20\",\"F_NODE\":\"1\",\"T_NODE\":\"2\",\"ROAD_NAME\":\"r\"},"
            "\"geometry\":{\"type\":\"MultiLineString\",\"coordinates\":[[[10,1],[20,2]],[[30,3]]]}},"
            "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"30\",\"F_NODE\":\"\",\"T_NODE\":\"3\",\"ROAD_NAME\":\"p\"},"
            "\"geometry\":{\"type\":\"Polygon\"}},"
            "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"40\",\"F_NODE\":\"4\",\"T_NODE\":\"5\",\"ROAD_NAME\":\"q\"},"
            "\"geometry\":{\"type\":\"LineString\"}}]};\r\n";
        QCOMPARE(file, expected);

        // With the links and nodes deleted, each tool refuses to export with the check-data
        // message, and no file dialog is opened.
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_NODE;"));
        FBoxes->clear();
        ScriptedFileDialog files;
        w.btnSaveJSClick();
        QCOMPARE(FBoxes->last().text, QStringLiteral("DB 데이터를 확인바랍니다."));
        QVERIFY(files.requests().isEmpty());
        TfrmNodeTool n;
        n.btnSaveJSClick();
        // One refusal from each tool, two boxes in all.
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->last().text, QStringLiteral("DB 데이터를 확인바랍니다."));
    }

    // The node export writes "-" for a NULL name and the stored coordinates.
    void exportStoredNodes()
    {
        // Node 17 gets a NULL name, exported as "-"; node 16's quotes come out escaped as \".
        QVERIFY(TestDb::runScript(kDb, "UPDATE SCS_M_NODE SET NODE_NAME = NULL WHERE NODE_ID = '17'"));
        TfrmNodeTool w;
        QCOMPARE(Export(&w, "nodes.js"),
                 QByteArray("\xEF\xBB\xBF") + "var nodeGeoJson = \r\n"
                 "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:OGC:1.3:CRS84\"}},\"features\":["
                 "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"15\",\"NODE_NAME\":\"시청앞\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.1,37.5]}},"
                 "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"16\",\"NODE_NAME\":\"East \\\"gate\\\"\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.2,37.6]}},"
                 "{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"17\",\"NODE_NAME\":\"-\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.3,37.7]}}]};\r\n");
    }

    // The No answer and a conversion never made run nothing.
    void insertAsksFirst()
    {
        // The first click comes before any conversion; the second follows a conversion and is
        // answered No. The two clicks raise two boxes in all, and the tables stay unchanged.
        TfrmLinkTool w;
        const QStringList before = Snapshot();
        FBoxes->enqueue(mrYes);
        w.btnInsertClick(); // nothing converted
        LoadAndConvert(&w, NetTestData("links_basic.geojson"), true);
        FBoxes->enqueue(mrNo);
        w.btnInsertClick();
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(Snapshot(), before);
    }

    // The main window's openers make a new dialog each time, captioned by the action;
    // the windows fit the screen with their grids showing five rows.
    void openers()
    {
        // Registers the tool window classes so the main openers can find their hooks by class
        // name.
        RegisterNetworkWindows();
        for (const char *cls : {"TfrmLinkTool", "TfrmNodeTool"}) {
            const TWindowClassHooks *h = TMainOpeners::Hooks(QString::fromLatin1(cls));
            QVERIFY(h && h->Create);
            TOpenContext c;
            c.Caption = QStringLiteral("Tool caption");
            // Two Create calls with one context must give two distinct dialogs; both are deleted
            // when the loop pass ends.
            std::unique_ptr<QWidget> a(h->Create(c)), b(h->Create(c));
            QVERIFY(qobject_cast<QDialog *>(a.get()) && a.get() != b.get());
            QCOMPARE(a->windowTitle(), QStringLiteral("Tool caption"));
            QVERIFY(a->minimumWidth() <= 1920 && a->minimumHeight() <= 1080);
            // Shown at its minimum size, each table view's viewport must still fit five rows of
            // the default row height.
            a->resize(a->minimumSize());
            a->show();
            QVERIFY(QTest::qWaitForWindowExposed(a.get()));
            for (QTableView *v : a->findChildren<QTableView *>())
                QVERIFY2(v->viewport()->height() >= 5 * v->verticalHeader()->defaultSectionSize(), cls);
        }
    }
};

// Creates the application and runs each private slot, with init before every test function.
QTEST_MAIN(TstNetworkTools)
#include "tst_network_tools.moc"

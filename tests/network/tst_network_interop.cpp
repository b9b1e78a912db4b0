// Link and node files other programs wrote (GDAL's ogr2ogr, data/gdal/README) and
// what the network editor stores: the link tool's DB Insert question names how many
// links would be stored without vertices and why, before anything is deleted;
// files written by ogr2ogr import to the rows the tools' rules give and equal to
// an import of the console's own export of them; a refused file is named with its
// feature; heights a 3D file carries are named with their count before they are
// dropped; a file whose bytes do not fit the chosen encoding is asked about (UTF-8
// chosen as ANSI) or refused saying so, nothing stored; a link saved in the network
// editor keeps its stored road name and the stored text of every vertex the
// operator did not move.
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "NetTestData.h"
#include "PointEditorSteps.h"
#include "CoreKitSupport.h"
#include "QuietMapPage.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "network/OvikEditorForm.h"
#include "network/untLinkTool.h"
#include "network/untNodeTool.h"
#include "core/texts/KitTexts.h"

namespace {

const char *const kDb = "tst_network_interop";

class TPage : public TRecordingLoadPage
{
};

} // namespace

class TstNetworkInterop : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;
    QSqlDatabase FOwn; // a connection of its own, for the checks
    QTemporaryDir FOut;

    QStringList Rows(const QString &sql) { return NetQueryRows(FOwn, sql); }
    QStringList Layers() { return Rows("SELECT CONCAT_WS('|', LAYER_NAME, MD5(GEOJSON)) FROM SCS_M_LAYER ORDER BY LAYER_NAME"); }
    QStringList Network()
    {
        return Rows("SELECT CONCAT_WS('|', LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, LINK_TYPE) FROM SCS_M_LINK ORDER BY LINK_ID")
             + Rows("SELECT CONCAT_WS('|', LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) FROM SCS_M_LINK_DETAIL "
                    "ORDER BY LINK_ID, GROUP_NUM, NUM")
             + Rows("SELECT CONCAT_WS('|', NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) FROM SCS_M_NODE ORDER BY NODE_ID");
    }
    // A file of the output folder holding `bytes`; empty when it cannot be written.
    QString Written(const QString &name, const QByteArray &bytes)
    {
        const QString path = FOut.filePath(name);
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
    }
    std::unique_ptr<TNetworkToolForm> Tool(bool nodes)
    {
        return std::unique_ptr<TNetworkToolForm>(nodes ? static_cast<TNetworkToolForm *>(new TfrmNodeTool)
                                                       : static_cast<TNetworkToolForm *>(new TfrmLinkTool));
    }
    void LoadAndConvert(TNetworkToolForm *w, const QString &path)
    {
        ScriptedFileDialog files;
        files.enqueue(path);
        w->btnLoadClick();
        w->btnConvertClick();
    }
    void Insert(TNetworkToolForm *w)
    {
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FOut.isValid());
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        DM->G_GEOMETRY_FUNC = true;
        FOwn = TestDb::open(kDb, QStringLiteral("interop_own"));
        QVERIFY(FOwn.isOpen());
        PointEditorSteps::InstallNetworkEditorPages(&FPage);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetOvikEditorHost({});
        delete FBoxes;
        FOwn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("interop_own"));
        FDm.reset();
    }
    void init()
    {
        PointEditorSteps::ResetNetwork(kDb);
        QSqlQuery q(FOwn);
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
        FBoxes->clear();
    }

    // The status and the DB Insert question name the links that would be stored
    // without vertices and why, and the heights that would be dropped; No leaves
    // every table as it was.
    void insertQuestionNamesCount_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("question");
        QTest::newRow("ogr2ogr MultiLineStrings")
            << false << "gdal/links_gdal.geojson" << "Record Count : 4   LineString이 아닌 피처 2개는 버텍스 없이 변환되었습니다."
            << "기존 데이터는 삭제됩니다.\n링크 2개는 LineString 좌표가 없어 버텍스 없이 저장됩니다 (MultiLineString 2).\n계속하시겠습니까?";
        QTest::newRow("the console's own MultiLineString")
            << false << "links_basic.geojson" << "Record Count : 4   LineString이 아닌 피처 1개는 버텍스 없이 변환되었습니다."
            << "기존 데이터는 삭제됩니다.\n링크 1개는 LineString 좌표가 없어 버텍스 없이 저장됩니다 (MultiLineString 1).\n계속하시겠습니까?";
        QTest::newRow("LineStrings only") << false << "link_12.js" << "Record Count : 1" << "기존 데이터는 삭제됩니다.\n계속하시겠습니까?";
        // ogr2ogr's 3D LineString keeps latitude and longitude only: its three
        // heights (31.5, 32.25, 33) are named; the 3D MultiLineString is named as a
        // link without vertices.
        QTest::newRow("ogr2ogr heights")
            << false << "gdal/links_gdal_z.geojson"
            << "Record Count : 3   LineString이 아닌 피처 1개는 버텍스 없이 변환되었습니다. "
               "LineString 피처 1개의 높이(Z) 값 3개는 버려졌습니다."
            << "기존 데이터는 삭제됩니다.\n링크 1개는 LineString 좌표가 없어 버텍스 없이 저장됩니다 (MultiLineString 1).\n"
               "링크 1개의 높이(Z) 값 3개는 저장되지 않습니다 (위도와 경도만 저장).\n계속하시겠습니까?";
        QTest::newRow("ogr2ogr node heights")
            << true << "gdal/nodes_gdal_z.geojson" << "Record Count : 2   Point 피처 2개의 높이(Z) 값은 버려졌습니다."
            << "기존 데이터는 삭제됩니다.\n노드 2개의 높이(Z) 값은 저장되지 않습니다 (위도와 경도만 저장).\n계속하시겠습니까?";
    }
    void insertQuestionNamesCount()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, file);
        QFETCH(QString, status);
        QFETCH(QString, question);
        auto w = Tool(nodes);
        LoadAndConvert(w.get(), NetTestData(file));
        QCOMPARE(FBoxes->count(), 0);
        QCOMPARE(w->StatusText(), status);
        const QStringList before = Network();
        FBoxes->enqueue(mrNo);
        w->btnInsertClick();
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QCOMPARE(FBoxes->last().text, question);
        QCOMPARE(Network(), before);
    }

    // Files written by ogr2ogr import to the rows the tools' rules give (identifiers
    // as text, coordinates cut after seven decimals, a MultiLineString without
    // vertices, "-" as an empty name); the console's own export of them imports to
    // the same rows.
    void gdalFilesImportLikeOwn_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("links") << false << "gdal/links_gdal.geojson"
                               << QStringList{"1|15|16||LineString", "2|16|17||LineString", "3|15|17||MultiLineString",
                                              "4|17|15||MultiLineString", "1|1|1|37.9876543|127.1234567", "1|2|1|37.6|127.2",
                                              "2|1|1|37.6|127.2", "2|2|1|37.7|127.3", "2|3|1|37.75|127.35"};
        QTest::newRow("nodes") << true << "gdal/nodes_gdal.geojson"
                               << QStringList{"15|시청앞|37.9876543|127.1234567", "16||37.6|127.2", "17|East gate|37.7|127.3"};
        QTest::newRow("links with heights") << false << "gdal/links_gdal_z.geojson"
                                            << QStringList{"21|15|16||LineString", "22|16|17||LineString",
                                                           "23|15|17||MultiLineString", "21|1|1|37.5|127.1",
                                                           "21|2|1|37.6|127.2", "21|3|1|37.7|127.3", "22|1|1|37.7|127.3",
                                                           "22|2|1|37.8|127.4"};
        QTest::newRow("nodes in Korean") << true << "gdal/nodes_gdal_gangnam.geojson"
                                         << QStringList{"31|강남|37.4979|127.0495"};
        QTest::newRow("nodes with heights") << true << "gdal/nodes_gdal_z.geojson"
                                            << QStringList{"41|North gate|37.5|127.1", "42|South gate|37.6|127.2"};
    }
    void gdalFilesImportLikeOwn()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, file);
        QFETCH(QStringList, rows);
        QVERIFY(TestDb::runScript(kDb, nodes ? "DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL;" : "DELETE FROM SCS_M_NODE;"));
        auto w = Tool(nodes);
        LoadAndConvert(w.get(), NetTestData(file));
        QCOMPARE(FBoxes->count(), 0);
        Insert(w.get());
        const QStringList imported = Network();
        QCOMPARE(imported, rows);
        // The console's own page-layer file of what was stored, imported again.
        const QString own = FOut.filePath(nodes ? "own_nodes.js" : "own_links.js");
        {
            ScriptedFileDialog files;
            files.enqueue(own);
            w->btnSaveJSClick();
        }
        QVERIFY(QFile::exists(own));
        QVERIFY(TestDb::runScript(kDb, nodes ? "DELETE FROM SCS_M_NODE;" : "DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL;"));
        auto again = Tool(nodes);
        const int boxes = FBoxes->count();
        LoadAndConvert(again.get(), own);
        QVERIFY2(FBoxes->count() == boxes, qPrintable(FBoxes->last().detail)); // converted without a word
        Insert(again.get());
        QCOMPARE(Network(), imported);
    }

    // A refused file is named with the feature and what is wrong with it; nothing
    // is stored.
    void refusalsNameFileAndFeature_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<QString>("file");  // under data/, or written here when bytes are given
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail");
        QTest::newRow("ogr2ogr node file with a LineString")
            << true << NetTestData("gdal/nodes_gdal_line.geojson") << QByteArray()
            << "파일: nodes_gdal_line.geojson\n2번째 피처: Point가 아닙니다 (LineString).";
        const QByteArray head = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                                "{\"LINK_ID\":\"1\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},\"geometry\":{\"type\":\"LineString\","
                                "\"coordinates\":[[127.1,37.5],[127.2,37.6]]}},";
        QTest::newRow("link without LINK_ID")
            << false << "no_id.geojson"
            << head + "{\"type\":\"Feature\",\"properties\":{\"F_NODE\":\"1\",\"T_NODE\":\"2\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[]}}]}"
            << "파일: no_id.geojson\n2번째 피처: LINK_ID 값이 없습니다.";
        QTest::newRow("link without node pair")
            << false << "no_nodes.geojson"
            << head + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\",\"F_NODE\":\"1\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[]}}]}"
            << "파일: no_nodes.geojson\n2번째 피처: F_NODE/T_NODE 값이 없습니다.";
        QTest::newRow("coordinate text")
            << false << "text.geojson"
            << head + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},"
                      "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[\"east\",37.5]]}}]}"
            << "파일: text.geojson\n2번째 피처: geometry.coordinates에 숫자가 아닌 좌표가 있습니다.";
        QTest::newRow("type of 21 characters")
            << false << "type.geojson"
            << head + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},"
                      "\"geometry\":{\"type\":\"LineStringLineStringX\",\"coordinates\":[]}}]}"
            << "파일: type.geojson\n2번째 피처: geometry.type 값이 20자를 넘습니다.";
        QTest::newRow("identifier with letters")
            << false << "letters.geojson"
            << head + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2A\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},"
                      "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[]}}]}"
            << "파일: letters.geojson\n2번째 피처의 LINK_ID 값 \"2A\"은(는) 10자리 이하의 정수가 아닙니다.";
        QTest::newRow("node name outside CP949")
            << true << "emoji.geojson"
            << QByteArray("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                          "{\"NODE_ID\":\"1\",\"NODE_NAME\":\"신호 \xF0\x9F\x9A\xA6 앞\"},\"geometry\":{\"type\":\"Point\","
                          "\"coordinates\":[127.1,37.5]}}]}")
            << "파일: emoji.geojson\n1번째 피처: NODE_NAME 값의 문자 '\U0001F6A6'은(는) 레이어에 저장할 수 없습니다 (CP949).";
        QTest::newRow("feature without geometry")
            << false << "nogeom.geojson" << head + "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"2\"}}]}"
            << "파일: nogeom.geojson\n2번째 피처: properties 또는 geometry가 없습니다.";
    }
    void refusalsNameFileAndFeature()
    {
        QFETCH(bool, nodes);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        const QString path = bytes.isEmpty() ? file : Written(file, bytes);
        QVERIFY(!path.isEmpty());
        const QStringList before = Network();
        auto w = Tool(nodes);
        LoadAndConvert(w.get(), path);
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, QStringLiteral("변환도중 오류가 발생했습니다.\nGeoJSON 파일을 확인바랍니다."));
        QCOMPARE(FBoxes->last().detail, detail);
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(Network(), before);
    }

    // A file whose bytes are UTF-8 text (every file ogr2ogr writes) chosen as ANSI is
    // not read as CP949 without a word: the operator is shown both readings of the
    // name and chooses; Yes reads UTF-8 (and the choice follows), No reads ANSI as
    // chosen, closing the box reads nothing.
    void utf8ChosenAsAnsiAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("nodes"); // after Convert and DB Insert
        QTest::addColumn<bool>("utf8Chosen");   // the encoding shown afterwards
        QTest::newRow("read as UTF-8") << mrYes << QStringList{"31|강남|37.4979|127.0495"} << true;
        QTest::newRow("read as ANSI all the same") << mrNo << QStringList{"31|媛뺣궓|37.4979|127.0495"} << false;
        QTest::newRow("box closed") << mrCancel << QStringList() << false;
    }
    void utf8ChosenAsAnsiAsked()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, nodes);
        QFETCH(bool, utf8Chosen);
        const QStringList before = Network() + Layers();
        auto w = Tool(true);
        w->rbAnsi->setChecked(true);
        {
            ScriptedFileDialog files;
            files.enqueue(NetTestData("gdal/nodes_gdal_gangnam.geojson"));
            FBoxes->enqueue(answer);
            w->btnLoadClick();
        }
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkQuestion);
        QCOMPARE(FBoxes->last().caption, QStringLiteral("인코딩 확인"));
        QCOMPARE(FBoxes->last().text,
                 QStringLiteral("파일 \"nodes_gdal_gangnam.geojson\"의 바이트는 UTF-8 텍스트입니다. UTF-8로 읽으면 "
                                "\"E_NAME\": \"강남\" }, \"geometry\": {\", ANSI(CP949)로 읽으면 "
                                "\"E_NAME\": \"媛뺣궓\" }, \"geometry\": \"입니다.\n"
                                "UTF-8로 읽으시겠습니까? (아니요: ANSI로 읽습니다)"));
        QCOMPARE(w->rbUtf8->isChecked(), utf8Chosen);
        if (nodes.isEmpty()) {
            QCOMPARE(w->MemoTextForTest(), QStringLiteral("GeoJson 파일을 로드해주세요."));
            QCOMPARE(Network() + Layers(), before);
            return;
        }
        w->btnConvertClick();
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_NODE;"));
        Insert(w.get());
        QCOMPARE(Rows("SELECT CONCAT_WS('|', NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) FROM SCS_M_NODE"), nodes);
    }

    // A UTF-8 byte-order mark is no text of either reading: an ASCII file with one
    // reads the same as UTF-8 and as ANSI and is taken as chosen without a question;
    // UTF-8 text with one chosen as ANSI is asked about, both readings shown where
    // they part (at the first character beyond ASCII, as without the mark).
    void byteOrderMarkChosenEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("question"); // empty: none
        QTest::addColumn<QString>("node"); // after Yes, Convert and DB Insert
        const QByteArray bom("\xEF\xBB\xBF");
        const QByteArray ascii = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                                 R"({"NODE_ID":"31","NODE_NAME":"Gangnam"},"geometry":{"type":"Point",)"
                                 R"("coordinates":[127.0495,37.4979]}}]})";
        const QByteArray wide = QStringLiteral(R"({"type":"FeatureCollection","features":[{"type":"Feature",)"
                                               R"("properties":{"NODE_ID":"31","NODE_NAME":"강남"},"geometry":)"
                                               R"({"type":"Point","coordinates":[127.0495,37.4979]}}]})")
                                    .toUtf8();
        const QString asked = QStringLiteral("파일 \"marked.geojson\"의 바이트는 UTF-8 텍스트입니다. UTF-8로 읽으면 "
                                             "\"DE_NAME\":\"강남\"},\"geometry\":{\"ty\", ANSI(CP949)로 읽으면 "
                                             "\"DE_NAME\":\"媛뺣궓\"},\"geometry\":{\"t\"입니다.\n"
                                             "UTF-8로 읽으시겠습니까? (아니요: ANSI로 읽습니다)");
        const QString gangnam = QStringLiteral("31|Gangnam|37.4979|127.0495");
        QTest::newRow("ASCII with a mark as ANSI") << bom + ascii << false << QString() << gangnam;
        QTest::newRow("ASCII with a mark as UTF-8") << bom + ascii << true << QString() << gangnam;
        QTest::newRow("ASCII without a mark as ANSI") << ascii << false << QString() << gangnam;
        QTest::newRow("UTF-8 with a mark as ANSI") << bom + wide << false << asked << "31|강남|37.4979|127.0495";
        QTest::newRow("UTF-8 without a mark as ANSI") << wide << false << asked << "31|강남|37.4979|127.0495";
    }
    void byteOrderMarkChosenEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(QString, question);
        QFETCH(QString, node);
        const QString path = Written("marked.geojson", bytes);
        QVERIFY(!path.isEmpty());
        auto w = Tool(true);
        (utf8 ? w->rbUtf8 : w->rbAnsi)->setChecked(true);
        {
            ScriptedFileDialog files;
            files.enqueue(path);
            FBoxes->enqueue(mrYes);
            w->btnLoadClick();
        }
        if (question.isEmpty()) {
            QCOMPARE(FBoxes->count(), 0);
            FBoxes->clear();
        } else {
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(FBoxes->last().kind, mkQuestion);
            QCOMPARE(FBoxes->last().text, question);
        }
        w->btnConvertClick();
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_NODE;"));
        Insert(w.get());
        QCOMPARE(Rows("SELECT CONCAT_WS('|', NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) FROM SCS_M_NODE"),
                 QStringList{node});
    }

    // Bytes the chosen encoding does not read are refused at Load saying so (not
    // "The document is empty" at Convert); nothing of the file is held, and a DB
    // Insert after it changes no table.
    void bytesOutsideEncodingRefused_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("file"); // under data/, or written here when bytes are given
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("CP949 file chosen as UTF-8")
            << true << true << NetTestData("gdal/nodes_gdal_gangnam_cp949.geojson") << QByteArray()
            << "파일 \"nodes_gdal_gangnam_cp949.geojson\"의 바이트가 UTF-8이 아닙니다. ANSI 파일이면 인코딩을 ANSI로 "
               "선택해 다시 로드하십시오. 파일을 읽지 않았습니다.";
        QTest::newRow("a stray byte chosen as UTF-8")
            << false << true << "stray.geojson"
            << QByteArray("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                          "{\"LINK_ID\":\"\xff\",\"F_NODE\":\"1\",\"T_NODE\":\"2\"},\"geometry\":{\"type\":"
                          "\"LineString\",\"coordinates\":[[127.1,37.1]]}}]}")
            << "파일 \"stray.geojson\"의 바이트가 UTF-8이 아닙니다. ANSI 파일이면 인코딩을 ANSI로 선택해 다시 로드하십시오. "
               "파일을 읽지 않았습니다.";
        QTest::newRow("neither CP949 nor UTF-8 chosen as ANSI")
            << true << false << "neither.geojson"
            << QByteArray("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
                          "{\"NODE_ID\":\"1\",\"NODE_NAME\":\"\xff\xff\"},\"geometry\":{\"type\":\"Point\","
                          "\"coordinates\":[127.1,37.1]}}]}")
            << "파일 \"neither.geojson\"의 바이트가 ANSI(CP949)가 아닙니다. UTF-8 파일이면 인코딩을 UTF-8로 선택해 다시 "
               "로드하십시오. 파일을 읽지 않았습니다.";
    }
    void bytesOutsideEncodingRefused()
    {
        QFETCH(bool, nodes);
        QFETCH(bool, utf8);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = bytes.isEmpty() ? file : Written(file, bytes);
        QVERIFY(!path.isEmpty());
        const QStringList before = Network() + Layers();
        auto w = Tool(nodes);
        (utf8 ? w->rbUtf8 : w->rbAnsi)->setChecked(true);
        {
            ScriptedFileDialog files;
            files.enqueue(path);
            w->btnLoadClick();
        }
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkWarning);
        QCOMPARE(FBoxes->last().caption, QStringLiteral("인코딩 확인"));
        QCOMPARE(FBoxes->last().text, message);
        QVERIFY(w->MemoTextForTest().isEmpty());
        w->btnConvertClick();
        FBoxes->enqueue(mrYes);
        w->btnInsertClick();
        QCOMPARE(Network() + Layers(), before);
    }

    // A link saved in the network editor keeps its stored road name and the stored
    // text of every vertex the operator did not move (the page sends every vertex
    // rounded to six decimals); a moved or added vertex is stored as sent.
    void savedLinkKeepsRoadNameAndVertices_data()
    {
        QTest::addColumn<QString>("detail"); // the page's vertex text; empty: a grid edit
        QTest::addColumn<int>("column");     // the grid edit's column
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("id");     // the link's number after the save
        QTest::addColumn<QStringList>("vertices");
        const QStringList stored{"37.4931203 127.1012344", "37.5512347 127.1512341", "37.6000001 127.2000002"};
        QTest::newRow("one vertex dragged")
            << "LINESTRING(127.101234 37.49312,127.16 37.56,127.2 37.6)" << -1 << QString() << "10"
            << QStringList{"37.4931203 127.1012344", "37.56 127.16", "37.6000001 127.2000002"};
        QTest::newRow("a vertex added")
            << "LINESTRING(127.101234 37.49312,127.12 37.52,127.151234 37.551235,127.2 37.6)" << -1 << QString() << "10"
            << QStringList{"37.4931203 127.1012344", "37.52 127.12", "37.5512347 127.1512341", "37.6000001 127.2000002"};
        QTest::newRow("the first vertex dragged")
            << "LINESTRING(127.09 37.48,127.151234 37.551235,127.2 37.6)" << -1 << QString() << "10"
            << QStringList{"37.48 127.09", "37.5512347 127.1512341", "37.6000001 127.2000002"};
        QTest::newRow("to-node edited") << QString() << int(TOvikCol::TNode) << "17" << "10" << stored;
        QTest::newRow("renumbered") << QString() << int(TOvikCol::ID) << "12" << "12" << stored;
    }
    void savedLinkKeepsRoadNameAndVertices()
    {
        QFETCH(QString, detail);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, id);
        QFETCH(QStringList, vertices);
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '10'; "
                                       "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES "
                                       "('10', 1, 1, 37.4931203, 127.1012344), ('10', 2, 1, 37.5512347, 127.1512341), "
                                       "('10', 3, 1, 37.6000001, 127.2000002);"));
        TFormOvikEditor *w = PointEditorSteps::OpenNetworkEditor(&FPage);
        if (detail.isEmpty())
            w->EditCell(OvikLayer::Link, w->Model().FindByID(OvikLayer::Link, "10"), TOvikCol(column), value);
        else
            w->PageMessage("controller", {2, 3, "10", "15", "16", "14000", detail, "10"});
        w->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Rows("SELECT ROAD_NAME FROM SCS_M_LINK WHERE LINK_ID = '" + id + "'"), QStringList{"세종대로"});
        QCOMPARE(Rows("SELECT CONCAT(POINT_LAT, ' ', POINT_LNG) FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '" + id + "' ORDER BY NUM"),
                 vertices);
        // link 11, not edited, keeps its NULL road name
        QCOMPARE(Rows("SELECT COUNT(*) FROM SCS_M_LINK WHERE LINK_ID = '11' AND ROAD_NAME IS NULL"), QStringList{"1"});
        QTRY_VERIFY_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size() == 2, 30000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w->close());
        delete w;
    }
};

QTEST_MAIN(TstNetworkInterop)
#include "tst_network_interop.moc"

// Identifiers and coordinates of the road network as the node and detector
// editors keep them: identifiers are whole numbers of at most 10 digits, coordinates
// are numbers; a value that is not is refused with its message and nothing is
// stored. The link import reads exponent notation as its value before it cuts it. A save whose rows are
// committed is reported as saved even when the layer file then fails, with that
// failure named. The network editor's loaders keep what the operator drew before
// they answered; the link tool's open dialog starts on the .js filter.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>
#include <chrono>
#include <thread>

#include "NetTestData.h"
#include "PointEditorSteps.h"
#include "CoreKitSupport.h"
#include "QuietMapPage.h"
#include "core/FileDialogService.h"
#include "core/MainContracts.h"
#include "core/Quorval.h"
#include "core/untDM.h"
#include "network/NetworkImport.h"
#include "network/OvikEditor.h"
#include "network/PointEditor.h"
#include "network/untLinkTool.h"
#include "network/untSimpleNodeEditor.h"

namespace {

const char *const kDb = "tst_network_ids";

QStringList Column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(DM->Con());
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

} // namespace

class TstNetworkIds : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TRecordingLoadPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;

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
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetPointEditorHost({});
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
        QTest::newRow("node id with letters") << true << 0 << "12AB'x" << "노드 ID값을 확인바랍니다.";
        QTest::newRow("node id in exponent notation") << true << 0 << "-5.5e3" << "노드 ID값을 확인바랍니다.";
        QTest::newRow("node id of 11 digits") << true << 0 << "12345678901" << "노드 ID값을 확인바랍니다.";
        QTest::newRow("node id with a point") << true << 0 << "12.5" << "노드 ID값을 확인바랍니다.";
        QTest::newRow("node latitude abc") << true << 2 << "abc" << "위도값을 확인바랍니다.";
        QTest::newRow("node longitude 127,1") << true << 3 << "127,1" << "경도값을 확인바랍니다.";
        QTest::newRow("detector id negative") << false << 0 << "-7" << "검지기 ID값을 확인바랍니다.";
        QTest::newRow("detector latitude 3x.5") << false << 2 << "3x.5" << "위도값을 확인바랍니다.";
    }
    void pointValues()
    {
        QFETCH(bool, node);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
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

    // The rows are committed and then the layer file cannot be put in place (its
    // folder is moved away while the rows are written): the save is reported as
    // saved, naming the file's failure; the rows stay.
    void layerFileFailsAfterCommit()
    {
        const QString layers = QDir(DM->G_APP_PATH).filePath("layers");
        const QString moved = layers + ".moved";
        QDir(moved).removeRecursively();
        // the row's insert takes a second, time enough to move the folder
        QVERIFY(TestDb::runScript(kDb, "CREATE TRIGGER SLOW_NODE BEFORE INSERT ON SCS_M_NODE FOR EACH ROW "
                                       "SET @slept = SLEEP(1)"));
        auto w = Open(true);
        w->PageMessage("insertNode", {"37.8", "127.4", 200});
        QVERIFY(w->EditCell(0, 0, "18"));
        QVERIFY(w->EditCell(0, 1, "new"));
        FBoxes->clear();
        std::thread mover([layers, moved] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QDir().rename(layers, moved);
        });
        w->PageMessage("saveToFile", {QString("{\"type\":\"FeatureCollection\",\"features\":[]}")});
        mover.join();
        QVERIFY(TestDb::runScript(kDb, "DROP TRIGGER SLOW_NODE"));
        QVERIFY(QDir().rename(moved, layers));
        QVERIFY(Column(kNodes).contains(QStringLiteral("18|new|37.8|127.4")));
        QVERIFY(!QFile::exists(layers + "/nodeGeoJson.js"));
        w->PageMessage("loadEnd", {}); // the page loaded again
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY2(FBoxes->last().text.startsWith(QStringLiteral("저장되었으나 레이어 파일을 쓰지 못했습니다: ")),
                 qPrintable(FBoxes->last().text));
        QCOMPARE(FBoxes->last().kind, mkWarning);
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
        QVERIFY2(NetworkImport::ConvertLinks(text, &c, &error), qPrintable(error));
        QVERIFY2(NetworkImport::InsertLinks(DM->Con(), c, NetworkImport::TInsertInput(), &error), qPrintable(error));
        QCOMPARE(Column("SELECT LINK_ID, NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL ORDER BY LINK_ID, NUM"),
                 details);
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

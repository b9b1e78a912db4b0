// The network editor's window on the fixture database with a page that only
// records, its loaders on their own connections: the page start and the loaders'
// scripts, page edits saved into the tables and the layers, a failed page save
// that changes nothing and leaves the window closable, the files-only refresh,
// the controller import's refusals, the administrator actions, the grids (Tab and
// Enter, refused cell text, the length format, Save and Cancel following the
// edited flags); and the map window frame's start, loadEnd and administrator
// actions.
#include <QAction>
#include <QFile>
#include <QCoreApplication>
#include <QSet>
#include <QScrollBar>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "CheckDb.h"
#include "NetTestData.h"
#include "OvikEditorShown.h"
#include "PointEditorSteps.h"
#include "CoreKitSupport.h"
#include "TestDbAdmin.h"
#include "QuietMapPage.h"
#include "core/grid/GridControllerUnit.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "foundation/Cp949.h"
#include "windowkit/MapWindowFrame.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "core/texts/KitTexts.h"

namespace {

const char *const kDb = "tst_ovik_editor_window";

QStringList Column(const QString &sql)
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(sql)) return {QStringLiteral("<error>")};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// A page that records and counts its loads.
class TCountingPage : public TRecordingLoadPage
{
public:
    int Loads = 0;
    int DevTools = 0;
    void Load(const QString &url) override
    {
        ++Loads;
        TRecordingLoadPage::Load(url);
    }
    void ShowDevTools() override { ++DevTools; }
    QWidget *ViewWidget = nullptr;
    QWidget *View() const override { return ViewWidget; }
};

class TTestFrame : public TMapWindowFrame
{
public:
    explicit TTestFrame(TInitStyle style) : TMapWindowFrame(nullptr, QStringLiteral("min.html"), style) {}
protected:
    QStringList LayerScripts() override { return {QStringLiteral(" drawMine(); ")}; }
};

} // namespace

class TstOvikEditorWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    std::shared_ptr<TCountingPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;

    // An editor on the small network, shown, its three layers loaded.
    TFormOvikEditor *Open() { return PointEditorSteps::OpenNetworkEditor(&FPage); }
    void ResetTables()
    {
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL; "
                                       "DELETE FROM SCS_M_TFDT; DELETE FROM SCS_M_LAYER;"));
        QVERIFY(TestDb::runScriptFile(kDb, NetTestData("small_network.sql")));
        QSqlQuery q(DM->Con());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        PointEditorSteps::InstallNetworkEditorPages(&FPage);
        TMapFrameHost frame;
        frame.MakePage = [this](QWidget *, QWidget *, const QString &) {
            FPage = std::make_shared<TCountingPage>();
            FPage->Hang = true; // only the page's loadEnd message ends the loading
            return std::static_pointer_cast<IMapBridge>(FPage);
        };
        SetMapFrameHost(frame);
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        SetOvikEditorHost({});
        SetMapFrameHost({});
        delete FBoxes;
        FDm.reset();
    }
    void init()
    {
        TestDb::runScript(kDb, "RENAME TABLE IF EXISTS SCS_M_LINK_AWAY TO SCS_M_LINK"); // after a failed loaderError
        ResetTables();
        FBoxes->clear();
        DM->G_ADMIN_MODE = false;
        DM->G_MAP_BOUNDS = TMapBounds();
    }

    // The start: initialize with the position, no bounds script for empty bounds, the
    // stored layers as parsed collections, the loaders' scripts; loading ends when
    // nodes, links and detectors have all reported.
    void pageStart()
    {
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        // first the drawing tools' texts, which initialize's tools take
        QVERIFY2(FPage->Scripts.value(0).contains(QLatin1String("L.drawLocal")), qPrintable(FPage->Scripts.value(0)));
        const QStringList s = FPage->Scripts.mid(1);
        QCOMPARE(s.value(0), QStringLiteral("initialize(37.5, 127.1, 13, \"%1\", \"%2\", true, false)")
                                 .arg(DM->G_TILE_URL, DM->G_MAP_NAME));
        QCOMPARE(s.value(1), QStringLiteral(" window.loadEnd();"));
        QVERIFY(!FPage->All().contains("setMaxBounds"));
        // the stored layers as parsed, in pieces, before what the loaders sent meanwhile
        QVERIFY2(s.value(2).startsWith(" ovikBeginLayers("), qPrintable(s.value(2)));
        // each layer's features packed: their property names once, the values feature
        // after feature, the points of each and their numbers as the layer writes them
        QCOMPARE(
            s.value(3),
            QStringLiteral(" ovikAddPacked(1, '{\"n\":[\"NODE_ID\",\"NODE_NAME\"],\"i\":[15,\"16\",\"17\"],"
                           "\"c\":[1,1,1],\"p\":[127.10,37.50,127.2,37.6,127.3,37.7]}', "
                           "'[15,\"시청앞\",\"16\",\"East \\\\\"gate\\\\\"\",\"17\",\"\"]'); "));
        QCOMPARE(s.value(4), QStringLiteral(" ovikEndLayer(1); "));
        QCOMPARE(s.value(5),
                 QStringLiteral(
                     " ovikAddPacked(2, "
                     "'{\"n\":[\"LINK_ID\",\"F_NODE\",\"T_NODE\",\"ROAD_NAME\"],\"i\":[\"10\",\"11\"],"
                     "\"c\":[3,2],\"p\":[127.1,37.5,127.15,37.55,127.2,37.6,127.200000001,37.6,1.3e2,37.7]}', "
                     "'[\"10\",\"15\",\"16\",\"세종대로\",\"11\",\"16\",\"17\",\"-\"]'); "));
        QCOMPARE(s.value(6), QStringLiteral(" ovikEndLayer(2); "));
        QCOMPARE(s.value(7), QStringLiteral(" ovikEndLayers();  if (nodeSeq < 17) nodeSeq = 17;  if (linkSeq < 11) linkSeq = 11; "));
        QVERIFY(s.contains("nodeSeq = 17; window.loadEndEx(\"node\"); "));
        QVERIFY(s.contains("linkSeq = 11; window.loadEndEx(\"link\"); "));
        QVERIFY(!FPage->IsLoading());
        QCOMPARE(w->Model().Rows(OvikLayer::Link)[0].ID, "11");
        QVERIFY(w->Model().Rows(OvikLayer::Link)[0].Length.isNull());
        // The link layer loaded: the length timer asks for the visible link without a length.
        w->RunLengthTimer();
        QVERIFY(FPage->Scripts.last().contains("linkObj[11].length_in_meters()"));
        QVERIFY(w->close());
    }

    // Page edits saved with the Save button. The network stood as the window loaded
    // it: the window keeps its page and grids, and the rows the save stored take the
    // place of those it inserted, modified and deleted (the page is not loaded again);
    // the page is told to take off the objects of those rows (by page key) and to put
    // in their features as the stored layer now holds them. The grids then hold
    // exactly what a load of the tables gives. With another console's save since
    // the window loaded (the stored link layer rewritten), the network is loaded
    // again instead.
    void saveButton_data()
    {
        QTest::addColumn<QStringList>("edits"); // controller messages: layer, op, f2..f7
        QTest::addColumn<QString>("renumber"); // a link renumbered in its grid: "key new"
        QTest::addColumn<bool>("othersSaved");
        QTest::addColumn<QStringList>("linkIds"); // the link grid after the save
        QTest::addColumn<QStringList>("scripts"); // the page's scripts of the save
        const QString link12 = QStringLiteral(
            R"({"type":"Feature","properties":{"LINK_ID":"12","F_NODE":"15","T_NODE":"16","ROAD_NAME":"-"},)"
            R"("geometry":{"type":"LineString","coordinates":[[127.1,37.5],[127.2,37.6]]}})");
        const QString js12 = QString(link12).replace('"', "\\\"");
        QTest::newRow("link reshaped and renumbered")
            << QStringList{"2|3|10|15|16|152.5|LINESTRING(127.1 37.5,127.2 37.6)|10"} << "10 12" << false
            << QStringList{"12", "11"}
            << QStringList{" ovikSaved(2, [10], \"[" + js12 + "]\");  if (linkSeq < 12) linkSeq = 12; "};
        QTest::newRow("node moved, link deleted")
            << QStringList{"1|3|16|East|37.65|127.25||16", "2|4|11|16|17|||11"} << QString() << false
            << QStringList{"10"}
            << QStringList{
                   " ovikSaved(1, [16], \"[{\\\"type\\\":\\\"Feature\\\",\\\"properties\\\":{\\\"NODE_ID\\\":"
                   "\\\"16\\\",\\\"NODE_NAME\\\":\\\"East \\\\\\\"gate\\\\\\\"\\\"},\\\"geometry\\\":{\\\"type\\\":"
                   "\\\"Point\\\",\\\"coordinates\\\":[127.25,37.65]}}]\");  if (nodeSeq < 16) nodeSeq = 16; ",
                   " ovikSaved(2, [11], \"[]\"); "};
        QTest::newRow("link drawn")
            << QStringList{"2|2|12|17|15|80.2|LINESTRING(127.3 37.7,127.1 37.5)|12"} << QString() << false
            << QStringList{"12", "11", "10"}
            << QStringList{
                   " ovikSaved(2, [12], \"[{\\\"type\\\":\\\"Feature\\\",\\\"properties\\\":{\\\"LINK_ID\\\":"
                   "\\\"12\\\",\\\"F_NODE\\\":\\\"17\\\",\\\"T_NODE\\\":\\\"15\\\",\\\"ROAD_NAME\\\":\\\"-\\\"},"
                   "\\\"geometry\\\":{\\\"type\\\":\\\"LineString\\\",\\\"coordinates\\\":[[127.3,37.7],"
                   "[127.1,37.5]]}}]\");  if (linkSeq < 12) linkSeq = 12; "};
        QTest::newRow("another console saved since")
            << QStringList{"2|3|10|15|16|152.5|LINESTRING(127.1 37.5,127.2 37.6)|10"} << QString() << true
            << QStringList{} << QStringList{};
    }
    void saveButton()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, renumber);
        QFETCH(bool, othersSaved);
        QFETCH(QStringList, linkIds);
        QFETCH(QStringList, scripts);
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        for (const QString &e : edits) {
            const QStringList f = e.split('|');
            w->PageMessage("controller", {f[0].toInt(), f[1].toInt(), f[2], f[3], f[4], f[5], f[6], f[7]});
        }
        if (!renumber.isEmpty())
            w->EditCell(OvikLayer::Link,
                        w->Model().FindByKey(OvikLayer::Link, renumber.section(' ', 0, 0).toLongLong()), TOvikCol::ID,
                        renumber.section(' ', 1));
        if (othersSaved) // another console's save rewrote the stored link layer
            QVERIFY(TestDb::runScript(kDb,
                                      "UPDATE SCS_M_LAYER SET GEOJSON = REPLACE(GEOJSON, '\"ROAD_NAME\":\"-\"', "
                                      "'\"ROAD_NAME\":\"--\"') WHERE LAYER_NAME = 'LINK'"));
        QVERIFY(w->actSave->isEnabled());
        const int loads = FPage->Loads;
        const qsizetype before = FPage->Scripts.size();
        w->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        if (othersSaved) {
            QCOMPARE(FPage->Loads, loads + 1); // loaded again
            QVERIFY(!FPage->Scripts.mid(before).join('\n').contains("ovikSaved("));
            QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size(), 2, 30000);
            for (const char *k : {"node", "link", "tfdt"})
                w->PageMessage("loadEndEx", {k});
            QVERIFY(w->close());
            return;
        }
        QCOMPARE(FPage->Loads, loads);
        QVERIFY(!FPage->IsLoading());
        QCOMPARE(FPage->Scripts.mid(before), scripts);
        QStringList ids;
        for (const TNetRow &r : w->Model().Rows(OvikLayer::Link))
            ids << r.ID;
        QCOMPARE(ids, linkIds);
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(!w->Model().AnyEdited());
        // the grids as a load of the tables gives them
        const QStringList shown = OvikShownRows(w);
        const qsizetype reloaded = FPage->Scripts.size();
        w->Reload();
        // (each loader's rows come on their own: every layer's end script is waited for)
        QTRY_VERIFY_WITH_TIMEOUT(FPage->Scripts.mid(reloaded).join('\n').count("window.loadEndEx(\"") == 3
                                     && w->Model().Rows(OvikLayer::Link).size() == linkIds.size(),
                                 30000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QCOMPARE(OvikShownRows(w), shown);
        QVERIFY(w->close());
    }

    // A page save whose link step fails: no table, layer text or file changes, the
    // edits stay, the loading ends and the window can close (after asking).
    void failedPageSave()
    {
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        w->PageMessage("controller", {2, 2, "30", "15", "17", "5", "LINESTRING(127.1)", "30"});
        const QString node = DM->G_NodeGeoJson, link = DM->G_LinkGeoJson;
        QFile::remove(DM->G_APP_PATH + "layers/linkGeoJson.js");
        w->PageMessage("saveToDBEx", {"{\"type\":\"FeatureCollection\",\"features\":[]}",
                                      "{\"type\":\"FeatureCollection\",\"features\":[]}", true});
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveFailMsg));
        QCOMPARE(FBoxes->last().detail, QStringLiteral("Link 버텍스 정보가 올바르지 않습니다."));
        QCOMPARE(Column("SELECT LINK_ID FROM SCS_M_LINK ORDER BY LINK_ID"), (QStringList{"10", "11"}));
        QCOMPARE(DM->G_NodeGeoJson, node);
        QCOMPARE(DM->G_LinkGeoJson, link);
        QVERIFY(!QFile::exists(DM->G_APP_PATH + "layers/linkGeoJson.js"));
        QCOMPARE(w->Model().Rows(OvikLayer::Link)[0].State, "I");
        QVERIFY(!FPage->IsLoading());
        // The kept edits are still unsaved: closing asks once before it drops them.
        const int boxes = FBoxes->count();
        FBoxes->enqueue(mrYes);
        QVERIFY(w->close());
        QCOMPARE(FBoxes->count(), boxes + 1);
    }

    // A loader whose table is missing: its error is shown, its layer counts as
    // loaded, and the other two layers end the loading.
    void loaderError()
    {
        QVERIFY(TestDb::runScript(kDb, "RENAME TABLE SCS_M_LINK TO SCS_M_LINK_AWAY"));
        auto *w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.1");
        w->show();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 30000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_QueryFailMsg));
        QVERIFY(FBoxes->last().detail.contains("SCS_M_LINK"));
        QVERIFY(w->Model().LoadFlagForTest(OvikLayer::Link));
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).size(), 3, 30000);
        QVERIFY(FPage->IsLoading());
        w->PageMessage("loadEndEx", {"node"});
        w->PageMessage("loadEndEx", {"tfdt"});
        QVERIFY(!FPage->IsLoading());
        QVERIFY(TestDb::runScript(kDb, "RENAME TABLE SCS_M_LINK_AWAY TO SCS_M_LINK"));
        QVERIFY(w->close());
    }

    // The link loader's session ended by the server while it waits for its table: its
    // error is told, no link row comes, its layer counts as loaded and the loading
    // ends with the other two layers.
    void loaderConnectionLost()
    {
        QSqlDatabase admin = TestDb::openAdmin(kDb, QStringLiteral("tst_ovik_editor_window_admin"));
        QVERIFY(admin.isOpen());
        QSqlQuery lock(admin);
        QVERIFY2(lock.exec("LOCK TABLES SCS_M_LINK WRITE"), qPrintable(lock.lastError().text()));
        auto *w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.1");
        w->show();
        QString session;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QSqlQuery q(admin);
                if (q.exec("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%FROM SCS_M_LINK ORDER BY%' "
                           "AND ID <> CONNECTION_ID()")
                    && q.next())
                    session = q.value(0).toString();
                return !session.isEmpty();
            },
            60000));
        QSqlQuery kill(admin);
        QVERIFY2(kill.exec("KILL CONNECTION " + session), qPrintable(kill.lastError().text()));
        QVERIFY(lock.exec("UNLOCK TABLES"));
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 30000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_QueryFailMsg));
        QCOMPARE(FBoxes->last().kind, mkError);
        // the database named lost, the driver's own error told once below
        QCOMPARE(FBoxes->last().caption, QStringLiteral("데이터베이스 연결 끊김"));
        QCOMPARE(FBoxes->last().detail.count(QStringLiteral("QMYSQL")), 1);
        QVERIFY(w->Model().LoadFlagForTest(OvikLayer::Link));
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node).size(), 3, 30000);
        QVERIFY(w->Model().Rows(OvikLayer::Link).isEmpty());
        QCOMPARE(w->GridModel(OvikLayer::Link)->RecordCount(), 0);
        QVERIFY(!FPage->All().contains("window.loadEndEx(\"link\")"));
        w->PageMessage("loadEndEx", {"node"});
        w->PageMessage("loadEndEx", {"tfdt"});
        QVERIFY(!FPage->IsLoading());
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY(w->close());
    }

    // A reload started again while the loaders of the last one still read (Cancel
    // clicked twice): only the last loaders' rows reach the grids, and their scripts
    // the page once each, so the grids end equal to the tables as they are then (a
    // node and a link deleted in between are gone, the counters follow).
    void reloadWhileLoading()
    {
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        w->Reload();
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_LINK WHERE LINK_ID = '11'; DELETE FROM SCS_M_NODE WHERE NODE_ID = 17;"));
        const qsizetype mark = FPage->Scripts.size();
        w->Reload();
        QTRY_VERIFY_WITH_TIMEOUT(FPage->Scripts.mid(mark).join('\n').count("window.loadEndEx(\"") == 3, 30000);
        QTest::qWait(300); // a late answer of the reload before would come meanwhile
        const QString after = FPage->Scripts.mid(mark).join('\n');
        for (const char *kind : {"node", "link", "tfdt"})
            QCOMPARE(after.count(QStringLiteral("window.loadEndEx(\"%1\")").arg(kind)), 1);
        QVERIFY(after.contains("nodeSeq = 16; window.loadEndEx(\"node\"); "));
        QVERIFY(after.contains("linkSeq = 10; window.loadEndEx(\"link\"); "));
        QCOMPARE(FBoxes->count(), 0);
        const auto ids = [w](int layer) {
            QStringList out;
            const TGridModel *m = w->GridModel(layer);
            for (int rec = 0; rec < m->RecordCount(); ++rec) out << m->Text(rec, 0) + '|' + m->State(rec);
            return out;
        };
        QCOMPARE(ids(OvikLayer::Node), (QStringList{"15|N", "16|N"}));
        QCOMPARE(ids(OvikLayer::Link), (QStringList{"10|N"}));
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 2);
        QCOMPARE(w->Model().Rows(OvikLayer::Link).size(), 1);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QVERIFY(!FPage->IsLoading());
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(w->close());
    }

    // A grid of more than a thousand links emptied for a reload has its records
    // written over by the next load: after the table changed (fewer links, another
    // from-node, lengths gone, a link renumbered), every cell and hidden value of the
    // grid is the table's, none is left of the load before.
    void reloadWritesOverAGridsRecords_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("fewer links, other cells") << QStringLiteral(
            "DELETE FROM SCS_M_LINK WHERE CAST(LINK_ID AS INT) > 1100; "
            "UPDATE SCS_M_LINK SET NODE_FID = '17', LINK_LENGTH = NULL WHERE CAST(LINK_ID AS INT) BETWEEN 500 AND 600; "
            "UPDATE SCS_M_LINK SET LINK_ID = '5000' WHERE LINK_ID = '700';");
        QTest::newRow("more links") << QStringLiteral(
            "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) "
            "SELECT 2000 + seq, '16', '15', 'LineString', NULL FROM seq_1_to_300;");
    }
    void reloadWritesOverAGridsRecords()
    {
        QFETCH(QString, change);
        QVERIFY(TestDb::runScript(kDb, "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) "
                                       "SELECT 100 + seq, '15', '16', 'LineString', seq FROM seq_1_to_1500;"));
        const auto linksLoaded = [](TFormOvikEditor *w, int links) {
            return QTest::qWaitFor(
                [&] { return w->Model().Rows(OvikLayer::Link).size() == links && !w->Page()->IsLoading(); }, 60000);
        };
        auto *w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.1");
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(FPage->All().count("window.loadEndEx(\"") == 3, 30000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QVERIFY(linksLoaded(w, 1502));
        QVERIFY(TestDb::runScript(kDb, change));
        QSqlQuery q(CheckDb::Connection());
        QVERIFY(q.exec("SELECT LINK_ID, NODE_FID, NODE_TID, LINK_LENGTH FROM SCS_M_LINK ORDER BY CAST(LINK_ID AS INT) DESC"));
        QList<QVariantList> table;
        while (q.next()) table << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        const qsizetype mark = FPage->Scripts.size();
        w->Reload();
        QTRY_VERIFY_WITH_TIMEOUT(FPage->Scripts.mid(mark).join('\n').count("window.loadEndEx(\"") == 3, 30000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QVERIFY(linksLoaded(w, table.size()));
        const TGridModel *m = w->GridModel(OvikLayer::Link);
        QCOMPARE(m->RecordCount(), table.size());
        const int id = m->ColumnIndex("ID"), from = m->ColumnIndex("FNODE"), to = m->ColumnIndex("TNODE"),
                  length = m->ColumnIndex("LENGTH"), detail = m->ColumnIndex("Detail"), tmpId = m->ColumnIndex("TMP_ID"),
                  tmpState = m->ColumnIndex("TMP_State");
        for (int rec = 0; rec < table.size(); ++rec) {
            const QVariantList &t = table.at(rec);
            const QString where = QStringLiteral("record %1 (link %2)").arg(rec).arg(t.at(0).toString());
            QVERIFY2(m->Text(rec, id) == t.at(0).toString() && m->Text(rec, from) == t.at(1).toString()
                         && m->Text(rec, to) == t.at(2).toString(),
                     qPrintable(where));
            QVERIFY2(m->Value(rec, length).isNull() == t.at(3).isNull()
                         && (t.at(3).isNull() || m->Value(rec, length).toLongLong() == t.at(3).toLongLong()),
                     qPrintable(where));
            QVERIFY2(m->Value(rec, detail).toString().isEmpty() && m->Value(rec, tmpState).toString().isEmpty(),
                     qPrintable(where));
            QVERIFY2(m->Text(rec, tmpId) == t.at(0).toString() && m->State(rec) == "N"
                         && m->KeyValue(rec) == TRowKey{t.at(0).toLongLong()},
                     qPrintable(where));
        }
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(w->close());
    }

    // The files-only refresh writes both files and shows the apply box.
    void filesOnly()
    {
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        w->actSaveToJS->trigger();
        QCOMPARE(FPage->Scripts.last(), QStringLiteral(" makeJSFile(false) "));
        // The page's two collections (only a feature collection becomes a layer file).
        w->PageMessage("saveToDBEx", {"{\"type\":\"FeatureCollection\",\"features\":[{\"a\":1}]}",
                                      "{\"type\":\"FeatureCollection\",\"features\":[{\"b\":2}]}", false});
        QFile f(DM->G_APP_PATH + "layers/nodeGeoJson.js");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("\xEF\xBB\xBFvar nodeGeoJson = {\"type\":\"FeatureCollection\",\"features\":[{\"a\":1}]};"));
        QCOMPARE(FBoxes->last().text, QStringLiteral("변경내용이 반영되었습니다."));
        QVERIFY(w->close());
    }

    // A controller file that is not a collection never reaches the page.
    void controllerFile()
    {
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        QTemporaryDir dir;
        const QString bad = dir.filePath("bad.geojson"), good = dir.filePath("good.geojson");
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("{\"type\":\"FeatureCollection\"}</script><script>window.evil = 1;</script>");
        b.close();
        const int before = FPage->Scripts.size();
        QVERIFY(!w->LoadControllerFile(bad));
        QCOMPARE(FPage->Scripts.size(), before);
        QVERIFY(!FPage->IsLoading());
        QFile g(good);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("{\"type\":\"FeatureCollection\",\"features\":[{\"properties\":{\"TCDV_ID\":\"</script>\"}}]}");
        g.close();
        QVERIFY(w->LoadControllerFile(good));
        QCOMPARE(FPage->Scripts.last(), QStringLiteral(
            " loadTcdv(\"{\\\"type\\\":\\\"FeatureCollection\\\",\\\"features\\\":[{\\\"properties\\\":{\\\"TCDV_ID\\\":\\\"\\u003C/script\\u003E\\\"}}]}\");"));
        QVERIFY(!w->close()); // loading until the page answers
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QVERIFY(w->close());
    }

    void adminActions()
    {
        auto *w = Open();
        QCOMPARE(w->Model().Rows(OvikLayer::Node).size(), 3);
        const int loads = FPage->Loads;
        w->actWebViewRefresh->trigger();
        w->actShowDevTool->trigger();
        QCOMPARE(FPage->Loads, loads);
        QCOMPARE(FPage->DevTools, 0);
        QVERIFY(!w->actGetTcdv->isVisible());
        QVERIFY(w->close());
    }

    // Typing into a grid cell the way the operator does: the cell's editor opened,
    // its text replaced, then `key` (Tab or Enter) in the editor.
    // The grids are the kit's: Tab and Enter move to the next cell, an edit posts
    // through the editor model (state, page script), and the grid controllers'
    // edited flags enable Save and Cancel.
    void gridEditMovesAndEnablesSave()
    {
        auto *w = Open();
        TGridView *v = w->Grid(OvikLayer::Node);
        QVERIFY(v && w->GridController(OvikLayer::Node) && w->GridController(OvikLayer::Link)
                && w->GridController(OvikLayer::Tfdt));
        QVERIFY(!w->GridController(OvikLayer::Tcdv)); // the controller grid has none
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(!w->actCancel->isEnabled());
        const int rec = w->Model().FindByKey(OvikLayer::Node, 16);
        QVERIFY(rec >= 0);
        const int name = v->GridModel()->ColumnIndex("NAME"), lat = v->GridModel()->ColumnIndex("LAT");
        // (a name holds one line: NODE_NAME is a line of at most 100 characters)
        PointEditorSteps::TypeIntoCell(w, v, rec, name, "North \"gate\" B");
        QCOMPARE(w->Model().Rows(OvikLayer::Node)[rec].Name, QStringLiteral("North \"gate\" B"));
        QCOMPARE(w->Model().Rows(OvikLayer::Node)[rec].State, "M");
        QCOMPARE(v->GridModel()->State(rec), "M");
        QVERIFY(FPage->Scripts.last().startsWith(
            " var l = nodeObj[16]; l.feature.properties.NODE_NAME = \"North \\\"gate\\\" B\"; "));
        QVERIFY(w->GridController(OvikLayer::Node)->Edited());
        QVERIFY(w->actSave->isEnabled());
        QVERIFY(w->actCancel->isEnabled());
        // Tab moved on to the latitude cell of the same row, its editor open.
        QCOMPARE(v->FocusedRecord(), rec);
        QCOMPARE(v->FocusedColumn(), lat);
        QVERIFY(v->indexWidget(v->ViewIndex(rec, lat)));
        // Enter in the editor posts the value; Enter in the grid moves to the next cell.
        PointEditorSteps::TypeIntoCell(w, v, rec, lat, "37.65", Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Node)[rec].Lat, QStringLiteral("37.65"), 30000);
        QCOMPARE(FPage->Scripts.last(), QStringLiteral(
            " nodeObj[16].setLatLng(L.latLng(37.65,127.2)); nodeObj[16].feature.geometry = [37.65, 127.2]; "));
        QTRY_VERIFY_WITH_TIMEOUT(!v->indexWidget(v->ViewIndex(rec, lat)), 30000); // the editor closed
        QCOMPARE(v->FocusedColumn(), lat);
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(v->FocusedColumn(), v->GridModel()->ColumnIndex("LNG"));
        QCOMPARE(v->FocusedRecord(), rec);
        // No keyboard delete or insert of rows.
        QTest::keyClick(v, Qt::Key_Delete);
        QTest::keyClick(v, Qt::Key_Insert);
        QCOMPARE(v->GridModel()->RecordCount(), 3);
        // Several rows and cells can be selected; the selection keeps the shared
        // selection colour when the grid has no focus.
        QCOMPARE(v->selectionMode(), QAbstractItemView::ExtendedSelection);
        v->clearFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!v->hasFocus(), 30000);
        const QRect cell = v->visualRect(v->ViewIndex(rec, v->FocusedColumn()));
        QVERIFY(v->selectionModel()->isSelected(v->ViewIndex(rec, v->FocusedColumn())));
        const QImage shot = v->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(cell.left() + 2, cell.top() + 2), QColor(220, 230, 245));
        // Cancel reloads the page and empties the grids: nothing edited any more.
        w->actCancel->trigger();
        QCOMPARE(v->GridModel()->RecordCount(), 0);
        QVERIFY(!w->actSave->isEnabled());
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QTRY_COMPARE_WITH_TIMEOUT(v->GridModel()->RecordCount(), 3, 30000);
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(w->close());
    }

    // The editor opened and closed over and over, as through an operator's day: its
    // grids' headers and scroll bars are drawn with what the first opening drew them
    // with (the style keeps its drawings of them by palette), so the openings after
    // it add nothing to the style's cache of drawings.
    void openedAgainAddsNoStyleDrawings()
    {
        QSet<qint64> first, later;
        for (int round = 0; round < 12; ++round) {
            auto *w = Open();
            QSet<qint64> &seen = round == 0 ? first : later;
            for (TGridView *v : w->findChildren<TGridView *>())
                for (QWidget *part : v->findChildren<QWidget *>())
                    if (qobject_cast<QHeaderView *>(part) || qobject_cast<QScrollBar *>(part))
                        seen.insert(qint64(part->palette().cacheKey()));
            QVERIFY(w->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!first.isEmpty());
        const QSet<qint64> added = later - first;
        QVERIFY2(added.isEmpty(),
                 qPrintable(QStringLiteral("11 openings drew headers and scroll bars with %1 palettes of their own")
                                .arg(added.size())));
    }

    // Closing: an editor without edits closes without a question; with unsaved
    // edits (a cell whose editor is still open counts) it asks once, No keeps the
    // window and every edit, the Close button asks the same, Yes closes it.
    void closingAsksBeforeEditsAreDropped()
    {
        const QString question = QStringLiteral("저장하지 않은 변경 내용이 있습니다. 변경 내용을 버리시겠습니까?");
        auto *clean = Open();
        FBoxes->clear();
        QVERIFY(clean->close());
        QCOMPARE(FBoxes->count(), 0);

        auto *w = Open();
        TGridView *v = w->Grid(OvikLayer::Node);
        const int rec = w->Model().FindByKey(OvikLayer::Node, 16);
        const int name = v->GridModel()->ColumnIndex("NAME");
        const QModelIndex i = v->ViewIndex(rec, name);
        w->tabGrids->setCurrentWidget(v);
        v->setCurrentIndex(i);
        v->edit(i);
        auto *e = qobject_cast<QLineEdit *>(v->indexWidget(i));
        QVERIFY(e);
        e->setText("Renamed"); // not posted yet
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        QVERIFY(!w->close());
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, question);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Model().Rows(OvikLayer::Node)[rec].Name, QStringLiteral("Renamed"));
        QCOMPARE(w->Model().Rows(OvikLayer::Node)[rec].State, "M");
        QVERIFY(w->actSave->isEnabled());
        w->actClose->trigger();
        QCOMPARE(FBoxes->count(), 2);
        QVERIFY(w->isVisible());
        FBoxes->enqueue(mrYes);
        QVERIFY(w->close());
        QCOMPARE(FBoxes->count(), 3);
    }

    // Identifier cells take whole numbers of at most ten digits, coordinate cells
    // digits, a point and digits: other text is refused and changes nothing.
    void gridCellsRefuseBadText()
    {
        struct TCase { int Layer; const char *Column; const char *Text; bool Taken; };
        const TCase cases[] = {
            {OvikLayer::Node, "ID", "12a", false},
            {OvikLayer::Node, "ID", "12345678901", false},
            {OvikLayer::Node, "ID", "-5", false},
            {OvikLayer::Node, "ID", "", false},
            {OvikLayer::Node, "LAT", "37", false},
            {OvikLayer::Node, "LAT", ".5", false},
            {OvikLayer::Node, "LNG", "127.1e1", false},
            {OvikLayer::Link, "FNODE", "x", false},
            {OvikLayer::Link, "TNODE", "1.5", false},
            {OvikLayer::Tfdt, "LAT", "37,5", false},
            {OvikLayer::Node, "ID", "9999999999", true},
            {OvikLayer::Tfdt, "LNG", "127.125", true},
            {OvikLayer::Link, "TNODE", "15", true},
        };
        auto *w = Open();
        w->PageMessage("controller", {3, 1, "1", "D1", "37.51", "127.11", "", "1"}); // the page's detector
        for (const TCase &c : cases) {
            const QByteArray what = QByteArray(c.Column) + " <- \"" + c.Text + "\"";
            TGridView *v = w->Grid(c.Layer);
            const int col = v->GridModel()->ColumnIndex(c.Column);
            const int rec = v->GridModel()->RecordCount() - 1;
            const QString before = v->GridModel()->Text(rec, col);
            const QString state = w->Model().Rows(c.Layer)[rec].State;
            const int scripts = FPage->Scripts.size();
            PointEditorSteps::TypeIntoCell(w, v, rec, col, c.Text);
            QVERIFY2((v->GridModel()->Text(rec, col) == QString::fromUtf8(c.Text)) == c.Taken, what);
            QVERIFY2((FPage->Scripts.size() > scripts) == c.Taken, what);
            if (!c.Taken) {
                QVERIFY2(v->GridModel()->Text(rec, col) == before, what);
                QVERIFY2(w->Model().Rows(c.Layer)[rec].State == state, what);
            }
        }
        // The taken values are unsaved edits: closing asks before it drops them.
        const int boxes = FBoxes->count();
        FBoxes->enqueue(mrYes);
        QVERIFY(w->close());
        QCOMPARE(FBoxes->count(), boxes + 1);
    }

    // The length shows whole metres with thousands separators and the unit; an
    // unmeasured one is empty; the page's length answer changes neither state nor
    // edited flag.
    void gridLengthFormat()
    {
        auto *w = Open();
        TGridView *v = w->Grid(OvikLayer::Link);
        const int col = v->GridModel()->ColumnIndex("LENGTH");
        QVERIFY(v->GridModel()->Column(col).ReadOnly);
        const int l10 = w->Model().FindByKey(OvikLayer::Link, 10), l11 = w->Model().FindByKey(OvikLayer::Link, 11);
        QCOMPARE(v->DisplayText(l10, col), QStringLiteral("14,000m"));
        QCOMPARE(v->DisplayText(l11, col), QString());
        w->PageMessage("controller", {2, 7, "", "", "", "1234567.5", "LINESTRING(127.2 37.6,127.3 37.7)", "11"});
        QCOMPARE(v->DisplayText(l11, col), QStringLiteral("1,234,568m"));
        w->PageMessage("controller", {2, 7, "", "", "", "999.4", "LINESTRING(127.2 37.6,127.3 37.7)", "11"});
        QCOMPARE(v->DisplayText(l11, col), QStringLiteral("999m"));
        QCOMPARE(v->GridModel()->State(l11), "N");
        QVERIFY(!w->GridController(OvikLayer::Link)->Edited());
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(w->close());
    }

    // The frame: F5 and F12 inert outside administrator mode; the start sends no
    // bounds script for empty bounds and the page's loadEnd ends the loading.
    void frame_data()
    {
        QTest::addColumn<bool>("combined");
        QTest::addColumn<bool>("bounds");
        QTest::newRow("separate, no bounds") << false << false;
        QTest::newRow("combined, no bounds") << true << false;
        QTest::newRow("separate, bounds") << false << true;
    }
    void frame()
    {
        QFETCH(bool, combined);
        QFETCH(bool, bounds);
        if (bounds) {
            DM->G_MAP_BOUNDS.FSouth = QStringLiteral("33.1");
            DM->G_MAP_BOUNDS.FWest = QStringLiteral("124.5");
            DM->G_MAP_BOUNDS.FNorth = QStringLiteral("38.6");
            DM->G_MAP_BOUNDS.FEast = QStringLiteral("131.9");
        }
        DM->G_MAP_INIT_LAT = "37.5673627275502";
        DM->G_MAP_INIT_LNG = "126.860374741337";
        DM->G_MAP_INIT_ZOOM = "9";
        auto *w = new TTestFrame(combined ? TMapWindowFrame::isCombined : TMapWindowFrame::isSeparate);
        w->show();
        QCOMPARE(FPage->Loads, 1);
        QVERIFY(w->IsLoading());
        const QString init = QStringLiteral("initialize(37.5673627275502, 126.860374741337, 9, \"%1\", \"%2\")")
                                 .arg(DM->G_TILE_URL, DM->G_MAP_NAME);
        const QString b = QStringLiteral(" map.setMaxBounds([[33.1, 124.5], [38.6, 131.9]]);");
        if (combined)
            QCOMPARE(FPage->Scripts, QStringList{" " + init + "; " + " drawMine(); " + " window.loadEnd(); "});
        else if (bounds)
            QCOMPARE(FPage->Scripts, (QStringList{init, b, " drawMine(); ", " window.loadEnd();"}));
        else
            QCOMPARE(FPage->Scripts, (QStringList{init, " drawMine(); ", " window.loadEnd();"}));
        QVERIFY(w->BrowserMessageReceived("loadEnd", {}));
        QVERIFY(!w->IsLoading());
        QVERIFY(!w->BrowserMessageReceived("saveToDB", {}));
        QTest::keyClick(w, Qt::Key_F5);
        QTest::keyClick(w, Qt::Key_F12);
        w->actWebViewRefresh->trigger();
        w->actShowDevTool->trigger();
        QCOMPARE(FPage->Loads, 1);
        QCOMPARE(FPage->DevTools, 0);
        w->close();
    }

    void frameAdmin()
    {
        DM->G_ADMIN_MODE = true;
        auto *w = new TTestFrame(TMapWindowFrame::isSeparate);
        w->show();
        w->actWebViewRefresh->trigger();
        w->actShowDevTool->trigger();
        QCOMPARE(FPage->Loads, 2);
        QCOMPARE(FPage->DevTools, 1);
        w->close();
    }

    // Focus follows the mouse over the map of the active window only.
    void focusUnderMouse()
    {
        auto *w = new TTestFrame(TMapWindowFrame::isSeparate);
        w->TimerFocus->stop(); // the test gives the mouse positions
        auto *grid = new QLineEdit(w);
        grid->setGeometry(250, 300, 100, 30); // away from the map
        FPage->ViewWidget = new QLineEdit(w->pnlMapView);
        FPage->ViewWidget->setGeometry(0, 0, 200, 100);
        w->resize(400, 400);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        grid->setFocus();
        const QPoint map = FPage->ViewWidget->mapToGlobal(QPoint(10, 10));
        w->TakeFocusUnderMouse(grid->mapToGlobal(QPoint(1, 1)));
        QVERIFY(grid->hasFocus());
        w->TakeFocusUnderMouse(map);
        QVERIFY(FPage->ViewWidget->hasFocus());
        w->close();
    }

    // The mouse rule: left and top edges inside, right and bottom edges outside.
    void mouseOver()
    {
        QWidget w;
        w.setGeometry(100, 100, 50, 40);
        w.show();
        const QPoint tl = w.mapToGlobal(QPoint(0, 0));
        QVERIFY(TMapWindowFrame::IsMouseOver(&w, tl));
        QVERIFY(TMapWindowFrame::IsMouseOver(&w, tl + QPoint(49, 39)));
        QVERIFY(!TMapWindowFrame::IsMouseOver(&w, tl + QPoint(50, 10)));
        QVERIFY(!TMapWindowFrame::IsMouseOver(&w, tl + QPoint(10, 40)));
        QVERIFY(!TMapWindowFrame::IsMouseOver(&w, tl - QPoint(1, 0)));
    }
};

QTEST_MAIN(TstOvikEditorWindow)
#include "tst_ovik_editor_window.moc"

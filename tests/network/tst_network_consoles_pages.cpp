// Several consoles on the demo city, each window with its real page offscreen as
// the program installs it. The node and detector editors wait for the network's
// lock that another writer holds (12 s) on a worker, the window turning all the
// while, and save; a lock never released ends with the server's own reason, not
// a lost connection. After No every new point is stored or kept on its own, and
// the question names exactly what No leaves unsaved. A node another console
// renumbered is named renumbered (with the number it went to), and Yes stores the
// intersection once. A drawn link kept after No keeps its page key: the next link
// drawn takes another, and the map's operations on the kept links reach the grid.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <thread>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "OvikEditorPageSetup.h"
#include "PageScripts.h"
#include "StallMeter.h"
#include "TestDbAdmin.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "foundation/Cp949.h"
#include "mapview/MapViewControllerUnit.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/untSimpleNodeEditor.h"

namespace {
const char *const kDb = "tst_network_consoles_pages";
// What a save that left out rows another console changed (No) says once it has
// written the rest.
const QString kLeftOutSaved = QStringLiteral(
    "나머지 변경 내용을 저장했습니다. 다른 콘솔에서 바꾼 항목은 저장하지 않았으며 이 창에 편집한 대로 남아 있습니다.");

// The network tables as the demo city holds them, kept aside to start each test from.
const char *const kTables[]
    = {"SCS_M_NODE", "SCS_M_LINK", "SCS_M_LINK_DETAIL", "SCS_M_TFDT", "SCS_M_LAYER", "SCS_M_NET_GONE"};

QStringList Rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(sql))
        return {q.lastError().text()};
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < q.record().count(); ++i)
            f << q.value(i).toString();
        out << f.join('|');
    }
    return out;
}

QString PageUrl(const char *name)
{
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name))).toString();
}

// Another writer of the network on a connection of its own: it takes the network's
// lock as every writer does and holds it until a save waits for it and then either
// `holdMs` have passed since it took it or Release() is called.
class TLockHolder
{
public:
    explicit TLockHolder(int holdMs) : FHoldMs(holdMs)
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TLockHolder()
    {
        FRelease = true;
        FThread.join();
    }
    std::atomic<bool> Held{false}, Waited{false}, Released{false};
    void Release() { FRelease = true; }

private:
    void Run()
    {
        {
            QSqlDatabase own = TestDb::open(kDb, QStringLiteral("pages_lock"));
            QSqlDatabase admin = TestDb::openAdmin(kDb, QStringLiteral("pages_lock_admin"));
            QSqlQuery lock(own), look(admin);
            lock.exec("START TRANSACTION");
            lock.exec("SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') FOR UPDATE");
            QElapsedTimer held;
            held.start();
            Held = true;
            const QDeadlineTimer bound(180000);
            while (!bound.hasExpired()) {
                if (!Waited) {
                    // (a statement waiting for a row lock is listed as running)
                    look.exec("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE COMMAND = 'Query' AND "
                              "ID <> CONNECTION_ID() AND INFO LIKE '%FROM SCS_M_LAYER%FOR UPDATE%'");
                    Waited = look.next() && look.value(0).toInt() > 0;
                }
                if (FRelease || (Waited && FHoldMs > 0 && held.elapsed() >= FHoldMs))
                    break;
                QThread::msleep(20);
            }
            lock.exec("COMMIT");
            Released = true;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pages_lock"));
        QSqlDatabase::removeDatabase(QStringLiteral("pages_lock_admin"));
    }
    int FHoldMs;
    std::atomic<bool> FRelease{false};
    std::thread FThread;
};

} // namespace

class TstNetworkConsolesPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;

    void LoadLayers()
    {
        QSqlQuery q(CheckDb::Connection());
        QVERIFY(q.exec("SELECT LAYER_NAME, GEOJSON FROM SCS_M_LAYER"));
        while (q.next())
            (q.value(0).toString().trimmed() == "NODE" ? DM->G_NodeGeoJson : DM->G_LinkGeoJson) = BlobText(q.value(1));
    }

    // A node (detector) editor shown on its real page, its points loaded.
    QPointer<TSimplePointEditor> OpenPoints(bool nodes)
    {
        QPointer<TSimplePointEditor> w = nodes ? static_cast<TSimplePointEditor *>(new TfrmSimpleNodeEditor(nullptr))
                                               : static_cast<TSimplePointEditor *>(new TfrmSimpleTFDTEditor(nullptr));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->SetLat("37.52");
        w->SetLng("127.03");
        w->SetZoom("15");
        w->resize(1000, 800);
        w->show();
        const int stored
            = Rows(nodes ? "SELECT COUNT(*) FROM SCS_M_NODE" : "SELECT COUNT(*) FROM SCS_M_TFDT").value(0).toInt();
        if (!QTest::qWaitFor([&] { return !w->Page()->IsLoading() && w->Model().Rows().size() == stored; }, 60000))
            qWarning("the point editor did not load its points");
        return w;
    }
    // A network editor shown on its real page, its three layers loaded.
    QPointer<TFormOvikEditor> OpenNetwork()
    {
        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->SetLat("37.52");
        w->SetLng("127.03");
        w->SetZoom("15");
        w->resize(1200, 800);
        w->show();
        const int tfdts = Rows("SELECT COUNT(*) FROM SCS_M_TFDT").value(0).toInt();
        if (!QTest::qWaitFor(
                [&] { return !w->Page()->IsLoading() && w->Model().Rows(OvikLayer::Tfdt).size() == tfdts; }, 60000))
            qWarning("the network editor did not load its layers");
        return w;
    }
    static int PointRow(TSimplePointEditor *w, const QString &id) { return w->Model().FindByID(id); }
    // The node numbers of the stored node layer.
    static QStringList LayerNodeIds()
    {
        QSqlQuery q(CheckDb::Connection());
        if (!q.exec("SELECT GEOJSON FROM SCS_M_LAYER WHERE LAYER_NAME = 'NODE'") || !q.next())
            return {"no node layer"};
        QStringList ids;
        const QJsonArray features
            = QJsonDocument::fromJson(BlobText(q.value(0)).toUtf8()).object().value("features").toArray();
        for (const QJsonValue &f : features) {
            const QJsonValue id = f.toObject().value("properties").toObject().value("NODE_ID");
            ids << (id.isString() ? id.toString() : QString::number(id.toDouble(), 'f', 0));
        }
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(OpenOvikEditorPageDb(kDb, FDm));
        DM->G_NODE_EDITOR_URL = PageUrl("html/node_editor.html");
        DM->G_TFDT_EDITOR_URL = PageUrl("html/tfdt_editor.html");
        DM->G_MAP_BOUNDS = TMapBounds();
        SetPointEditorHost(PointEditorHostOfProgram());
        QVERIFY(QDir(DM->G_APP_PATH).mkpath("layers"));
        QString kept;
        for (const char *t : kTables)
            kept += QStringLiteral("DROP TABLE IF EXISTS KEPT_%1; CREATE TABLE KEPT_%1 LIKE %1; "
                                   "INSERT INTO KEPT_%1 SELECT * FROM %1; ")
                        .arg(QLatin1String(t));
        QVERIFY(TestDb::runScript(kDb, kept));
        FBoxes = new ScriptedMsgDlg;
    }
    void cleanupTestCase()
    {
        delete FBoxes;
        FDm.reset();
    }
    void init()
    {
        QString back;
        for (const char *t : kTables)
            back += QStringLiteral("DELETE FROM %1; INSERT INTO %1 SELECT * FROM KEPT_%1; ").arg(QLatin1String(t));
        QVERIFY(TestDb::runScript(kDb, back));
        LoadLayers();
        FBoxes->clear();
        // every question not scripted is answered Yes (a window closed with edits drops them)
        FBoxes->setDefaultAnswerForTest(mrYes);
    }

    // While another writer holds the network's lock, a point editor's save waits for
    // it on a worker: the window turns all the while (its longest turn printed),
    // and once the lock is let go the row is stored and the save confirmed. A lock
    // never let go ends the save with the server's reason (the lock wait's end),
    // not as a lost connection; nothing is stored and the row stays edited.
    void pointEditorsWaitForLock_data()
    {
        QTest::addColumn<bool>("nodes");
        QTest::addColumn<int>("holdMs"); // 0: never let go
        QTest::newRow("node editor, lock held 12 s") << true << 12000;
        QTest::newRow("detector editor, lock held 12 s") << false << 12000;
        QTest::newRow("node editor, lock never let go") << true << 0;
    }
    void pointEditorsWaitForLock()
    {
        QFETCH(bool, nodes);
        QFETCH(int, holdMs);
        QPointer<TSimplePointEditor> w = OpenPoints(nodes);
        QVERIFY(w && !w->Model().Rows().isEmpty());
        const QString id = w->Model().Rows().at(0).ID;
        const char *table = nodes ? "SCS_M_NODE" : "SCS_M_TFDT";
        const char *key = nodes ? "NODE" : "TFDT";
        const QString stored = QStringLiteral("SELECT %1_NAME FROM %2 WHERE %1_ID = '%3'")
                                   .arg(QLatin1String(key), QLatin1String(table), id);
        const QStringList before = Rows(stored);
        QVERIFY(w->EditCell(0, 1, "잠금 뒤 저장"));
        TLockHolder holder(holdMs);
        QTRY_VERIFY_WITH_TIMEOUT(holder.Held, 30000);
        TThreadStallMeter meter;
        w->actSave->trigger();
        if (holdMs > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(holder.Released, 120000);
            meter.Stop();
            QVERIFY2(holder.Waited, "the save did not wait for the lock");
            QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 60000);
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            QCOMPARE(Rows(stored), QStringList{"잠금 뒤 저장"});
            QTRY_VERIFY_WITH_TIMEOUT(!w->Page()->IsLoading(), 60000);
            QVERIFY(!w->Model().Edited);
        } else {
            // (the server ends the wait for a row lock by itself, after its lock wait)
            QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 150000);
            meter.Stop();
            holder.Release();
            QVERIFY(holder.Waited);
            QCOMPARE(FBoxes->last().kind, mkError);
            QVERIFY2(FBoxes->last().text.startsWith(KIT_T(T_SaveFailMsg)), qPrintable(FBoxes->last().text));
            QVERIFY2(FBoxes->last().detail.contains("Lock wait timeout"), qPrintable(FBoxes->last().detail));
            QCOMPARE(Rows(stored), before);
            QCOMPARE(w->Model().Rows().at(0).State, QStringLiteral("M"));
            QVERIFY(w->Model().Edited);
        }
        // The window's thread never waited on the server (the console's statement
        // time-out); its longest turn is the operator's speed figure, printed.
        qInfo("longest turn of the window's thread while the save waited: %lld ms (goal 100 ms; %lld ms with the "
              "processor waits)",
              meter.LongestMs(), meter.LongestWallMs());
        QVERIFY2(
            meter.LongestMs() < ServerWaitBoundMs(kDbStatementTimeoutSeconds),
            qPrintable(QStringLiteral("the window stood still %1 ms while the save waited").arg(meter.LongestMs())));
        w->Model().Edited = false;
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // Node editor A deletes node 1220000003, places a new marker numbered 1220000003,
    // adds node 990002 and renames 1220000006; B moves 1220000003 and saves. A's save
    // names 1220000003, and says that No also leaves the new marker of that number
    // unsaved; No stores the rename and 990002, each new point on its own, and keeps
    // the two rows of 1220000003 edited, which a later save asks about alone.
    void newPointsEachOnTheirOwn()
    {
        QPointer<TSimplePointEditor> a = OpenPoints(true);
        QPointer<TSimplePointEditor> b = OpenPoints(true);
        QVERIFY(a && b);
        const TPageScripts pageA(a->Page()), pageB(b->Page());
        QVERIFY(pageA.Ctl && pageB.Ctl);
        auto &rows = a->Model().Rows();
        const int stored = rows.size();
        const qint64 key3 = rows.at(PointRow(a, "1220000003")).KeyValue;
        pageA.Run(QStringLiteral("setMode('deleteNode'); map._layers[%1].fire('click'); setMode('');").arg(key3));
        QTRY_COMPARE_WITH_TIMEOUT(rows.at(PointRow(a, "1220000003")).State, QStringLiteral("D"), 30000);
        pageA.Run("setMode('addNode'); map.fire('click', {latlng: L.latLng(37.5209, 127.0355)}); setMode('');");
        QTRY_COMPARE_WITH_TIMEOUT(rows.size(), stored + 1, 30000);
        QVERIFY(a->EditCell(0, 0, "1220000003"));
        QVERIFY(a->EditCell(0, 1, "새 도산공원"));
        pageA.Run("setMode('addNode'); map.fire('click', {latlng: L.latLng(37.515, 127.031)}); setMode('');");
        QTRY_COMPARE_WITH_TIMEOUT(rows.size(), stored + 2, 30000);
        QVERIFY(a->EditCell(0, 0, "990002"));
        QVERIFY(a->EditCell(0, 1, "새 노드"));
        QVERIFY(a->EditCell(PointRow(a, "1220000006"), 1, "논현역 새 이름"));
        // B moves 1220000003 and saves
        const qint64 keyB = b->Model().Rows().at(PointRow(b, "1220000003")).KeyValue;
        pageB.Run(
            QStringLiteral("var n = map._layers[%1]; n.setLatLng([37.5212, 127.0358]); n.fire('dragend');").arg(keyB));
        QTRY_COMPARE_WITH_TIMEOUT(b->Model().Rows().at(PointRow(b, "1220000003")).State, QStringLiteral("M"), 30000);
        b->actSave->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 60000);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        const QString all = "SELECT NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG FROM SCS_M_NODE ORDER BY NODE_ID";
        QStringList expected = Rows(all);
        for (QString &r : expected)
            if (r.startsWith("1220000006|"))
                r = "1220000006|논현역 새 이름|" + r.section('|', 2);
        expected << "990002|새 노드|37.515|127.031";
        expected.sort();
        // A saves: No
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        a->actSave->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 60000);
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        const QString asked = FBoxes->requests().at(0).text;
        // (the node was saved, the links left out stay edited: said so, not "saved")
        QCOMPARE(FBoxes->last().text, kLeftOutSaved);
        QStringList now = Rows(all);
        now.sort();
        QCOMPARE(now, expected);
        // the two rows of 1220000003 stay edited, the new marker drawn where the grid has it
        QTRY_VERIFY_WITH_TIMEOUT(!a->Page()->IsLoading() && rows.size() == stored + 2, 60000);
        QVERIFY(a->Model().Edited);
        QStringList edited;
        qint64 newKey = 0;
        for (const TNetRow &r : rows)
            if (r.State != "N") {
                edited << r.State + ' ' + r.ID + ' ' + r.Name;
                if (r.State == "I")
                    newKey = r.KeyValue;
            }
        edited.sort();
        QCOMPARE(edited, (QStringList{"D 1220000003 도산공원사거리", "I 1220000003 새 도산공원"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            pageA.Eval(QStringLiteral("(function () { var l = map._layers[%1]; return l ? l.getLatLng().lat + ' ' + "
                                      "l.getLatLng().lng : 'none'; })()")
                           .arg(newKey)),
            QStringLiteral("37.5209 127.0355"), 30000);
        // a later save asks about 1220000003 alone; No then leaves everything as stored
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        a->actSave->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 60000);
        QCOMPARE(FBoxes->last().text,
                 QStringLiteral("이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n노드: 1220000003\n"
                                "이 창의 내용으로 덮어쓰시겠습니까?"));
        now = Rows(all);
        now.sort();
        QCOMPARE(now, expected);
        // the first question said exactly what No left unsaved
        QCOMPARE(
            asked,
            QStringLiteral("이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n노드: 1220000003\n"
                           "이 창의 내용으로 덮어쓰시겠습니까?\n"
                           "아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 변경 내용만 저장합니다.\n"
                           "그 번호를 쓰는 이 창의 다음 변경 내용도 저장하지 않고 남겨 둡니다.\n노드: 1220000003"));
        QVERIFY2(pageA.Uncaught().isEmpty(), qPrintable(pageA.Uncaught()));
        a->Model().Edited = false;
        a->close();
        b->close();
        QTRY_VERIFY_WITH_TIMEOUT(a.isNull() && b.isNull(), 30000);
    }

    // One console renumbers node 1220000003 to 990005 and saves; the other, which
    // moved 1220000003, is asked about a node renumbered (both numbers named), not
    // deleted. Yes stores the intersection once, under this console's number at its
    // position; No stores nothing.
    void renumberToldFromDelete_data()
    {
        QTest::addColumn<bool>("nodeEditorRenumbers"); // else the network editor renumbers
        QTest::addColumn<int>("answer");
        QTest::newRow("node editor renumbers, network editor moved, Yes") << true << int(mrYes);
        QTest::newRow("node editor renumbers, network editor moved, No") << true << int(mrNo);
        QTest::newRow("network editor renumbers, node editor moved, Yes") << false << int(mrYes);
    }
    void renumberToldFromDelete()
    {
        QFETCH(bool, nodeEditorRenumbers);
        QFETCH(int, answer);
        QPointer<TFormOvikEditor> net = OpenNetwork();
        QPointer<TSimplePointEditor> ne = OpenPoints(true);
        QVERIFY(net && ne);
        const TPageScripts netPage(net->Page()), nePage(ne->Page());
        const QString name = "SELECT NODE_ID, NODE_LAT, NODE_LNG FROM SCS_M_NODE WHERE NODE_NAME = '도산공원사거리'";
        QString moved; // what the console that asks shows
        if (nodeEditorRenumbers) {
            // the network editor moves the node on its map
            netPage.Run("var l = nodeObj['1220000003']; l.setLatLng([37.5215, 127.0361]); "
                        "map.fire(L.Draw.Event.EDITED, {layers: L.layerGroup([l])});");
            QTRY_COMPARE_WITH_TIMEOUT(
                net->Model().Rows(OvikLayer::Node).at(net->Model().FindByID(OvikLayer::Node, "1220000003")).State,
                QStringLiteral("M"), 30000);
            QVERIFY(ne->EditCell(PointRow(ne, "1220000003"), 0, "990005"));
            ne->actSave->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 1, 60000);
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            QCOMPARE(Rows(name).value(0).section('|', 0, 0), QStringLiteral("990005"));
            FBoxes->clear();
            FBoxes->enqueue(answer);
            net->Save();
            moved = "1220000003|37.5215|127.0361";
        } else {
            const qint64 key = ne->Model().Rows().at(PointRow(ne, "1220000003")).KeyValue;
            nePage.Run(QStringLiteral("var n = map._layers[%1]; n.setLatLng([37.5215, 127.0361]); n.fire('dragend');")
                           .arg(key));
            QTRY_COMPARE_WITH_TIMEOUT(ne->Model().Rows().at(PointRow(ne, "1220000003")).State, QStringLiteral("M"),
                                      30000);
            net->EditCell(OvikLayer::Node, net->Model().FindByID(OvikLayer::Node, "1220000003"), TOvikCol::ID,
                          "990005");
            net->Save();
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            QCOMPARE(Rows(name).value(0).section('|', 0, 0), QStringLiteral("990005"));
            FBoxes->clear();
            FBoxes->enqueue(answer);
            ne->actSave->trigger();
            moved = "1220000003|37.5215|127.0361";
        }
        QTRY_VERIFY_WITH_TIMEOUT(FBoxes->count() >= 1, 60000);
        QCOMPARE(FBoxes->requests().at(0).kind, mkQuestion);
        QCOMPARE(FBoxes->requests().at(0).text,
                 QStringLiteral("이 창이 불러온 뒤 다른 콘솔에서 번호를 바꾼 항목이 있습니다 (불러온 번호 → 지금 "
                                "번호).\n노드: 1220000003 → 990005\n이 창의 내용으로 덮어쓰시겠습니까?"));
        if (answer == mrYes) {
            QTRY_COMPARE_WITH_TIMEOUT(FBoxes->count(), 2, 60000);
            QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
            QCOMPARE(Rows(name), QStringList{moved});
            const QStringList ids = LayerNodeIds();
            QCOMPARE(ids.count("1220000003"), 1);
            QCOMPARE(ids.count("990005"), 0);
            QCOMPARE(Rows("SELECT COUNT(*) FROM SCS_M_NODE WHERE NODE_ID = '990005'"), QStringList{"0"});
        } else {
            QCOMPARE(FBoxes->count(), 1);
            QCOMPARE(Rows(name).value(0).section('|', 0, 0), QStringLiteral("990005"));
            QCOMPARE(Rows(name).size(), 1);
        }
        QVERIFY2(netPage.Uncaught().isEmpty(), qPrintable(netPage.Uncaught()));
        QTRY_VERIFY_WITH_TIMEOUT(!ne->Page()->IsLoading() && !net->Page()->IsLoading(), 60000);
        ne->Model().Edited = false;
        ne->close();
        net->close();
        QTRY_VERIFY_WITH_TIMEOUT(ne.isNull() && net.isNull(), 30000);
    }

    // A draws link 1221000129, renumbers 1221000004 to 1221000133, types 1221000004
    // into the drawn link and renames a node; B reshapes 1221000004 and saves; A's No
    // stores the rename and keeps both links edited. The next link drawn takes
    // 1221000130, never the kept link's key; a click on each kept link focuses its own
    // row, and the kept drawn link deleted on the map leaves the grid.
    void keptDrawnLinkKeepsItsKey()
    {
        QPointer<TFormOvikEditor> a = OpenNetwork();
        QPointer<TFormOvikEditor> b = OpenNetwork();
        QVERIFY(a && b);
        const TPageScripts pageA(a->Page()), pageB(b->Page());
        QVERIFY(pageA.Ctl && pageB.Ctl);
        const QString top = Rows("SELECT MAX(CAST(LINK_ID AS INT)) FROM SCS_M_LINK").value(0);
        const qint64 drawnKey = top.toLongLong() + 1;
        const auto links = [&]() -> const QList<TNetRow> & { return a->Model().Rows(OvikLayer::Link); };
        const int stored = links().size();
        const QString draw = "map.fire(L.Draw.Event.CREATED, {layerType: 'polyline', layer: "
                             "L.polyline([[%1, 127.03], [%1, 127.031]])});";
        pageA.Run(draw.arg("37.522"));
        QTRY_COMPARE_WITH_TIMEOUT(links().size(), stored + 1, 30000);
        QCOMPARE(links().at(0).KeyValue, drawnKey);
        a->EditCell(OvikLayer::Link, a->Model().FindByID(OvikLayer::Link, "1221000004"), TOvikCol::ID, "1221000133");
        const int drawn = a->Model().FindByKey(OvikLayer::Link, drawnKey);
        a->EditCell(OvikLayer::Link, drawn, TOvikCol::ID, "1221000004");
        a->EditCell(OvikLayer::Link, drawn, TOvikCol::FNode, "1220000003");
        a->EditCell(OvikLayer::Link, drawn, TOvikCol::TNode, "1220000002");
        a->EditCell(OvikLayer::Node, a->Model().FindByID(OvikLayer::Node, "1220000006"), TOvikCol::Name, "논현역 A");
        // B reshapes 1221000004 and saves
        pageB.Run("var l = linkObj['1221000004']; var p = l.getLatLngs(); "
                  "l.setLatLngs([p[0], L.latLng(37.5203, 127.0335), p[p.length - 1]]); "
                  "map.fire(L.Draw.Event.EDITED, {layers: L.layerGroup([l])});");
        QTRY_COMPARE_WITH_TIMEOUT(
            b->Model().Rows(OvikLayer::Link).at(b->Model().FindByID(OvikLayer::Link, "1221000004")).State,
            QStringLiteral("M"), 30000);
        b->Save();
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        FBoxes->clear();
        FBoxes->enqueue(mrNo);
        a->Save();
        QCOMPARE(FBoxes->count(), 2);
        const QString asked = FBoxes->requests().at(0).text;
        // (the node was saved, the links left out stay edited: said so, not "saved")
        QCOMPARE(FBoxes->last().text, kLeftOutSaved);
        QCOMPARE(Rows("SELECT NODE_NAME FROM SCS_M_NODE WHERE NODE_ID = '1220000006'"), QStringList{"논현역 A"});
        // loaded again: both links kept edited, drawn by the page under their keys
        QTRY_VERIFY_WITH_TIMEOUT(!a->Page()->IsLoading() && links().size() == stored + 1
                                     && a->Model().FindByKey(OvikLayer::Link, drawnKey) >= 0,
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(pageA.Eval(QStringLiteral("String(linkObj['%1'] !== undefined && "
                                                           "linkObj['%1'].feature.properties.LINK_ID)")
                                                .arg(drawnKey))
                                     == "1221000004",
                                 30000);
        // the next link drawn takes another key
        pageA.Run(draw.arg("37.523"));
        QTRY_COMPARE_WITH_TIMEOUT(links().size(), stored + 2, 30000);
        QCOMPARE(links().at(0).KeyValue, drawnKey + 1);
        QCOMPARE(links().at(0).ID, QString::number(drawnKey + 1));
        QSet<qint64> keys;
        for (const TNetRow &r : links())
            keys << r.KeyValue;
        QCOMPARE(keys.size(), links().size());
        // a click on a kept link focuses its own row
        TGridView *grid = a->Grid(OvikLayer::Link);
        for (const qint64 k : {drawnKey, qint64(1221000004)}) {
            pageA.Run(QStringLiteral("linkObj['%1'].fire('click');").arg(k));
            QTRY_VERIFY_WITH_TIMEOUT(grid->FocusedRecord() >= 0 && links().at(grid->FocusedRecord()).KeyValue == k,
                                     30000);
        }
        // the kept drawn link deleted on the map leaves the grid
        pageA.Run(
            QStringLiteral("map.fire(L.Draw.Event.DELETED, {layers: L.layerGroup([linkObj['%1']])});").arg(drawnKey));
        QTRY_COMPARE_WITH_TIMEOUT(a->Model().FindByKey(OvikLayer::Link, drawnKey), -1, 30000);
        QCOMPARE(links().size(), stored + 1);
        QCOMPARE(asked,
                 QStringLiteral(
                     "이 창이 불러온 뒤 다른 콘솔에서 변경한 항목이 있습니다.\n링크: 1221000004\n"
                     "이 창의 내용으로 덮어쓰시겠습니까?\n"
                     "아니오를 누르면 이 항목은 다른 콘솔의 내용대로 두고 나머지 변경 내용만 저장합니다.\n"
                     "그 번호를 쓰는 이 창의 다음 변경 내용도 저장하지 않고 남겨 둡니다.\n링크: %1 \u2192 1221000004")
                     .arg(drawnKey));
        QVERIFY2(pageA.Uncaught().isEmpty(), qPrintable(pageA.Uncaught()));
        a->close();
        b->close();
        QTRY_VERIFY_WITH_TIMEOUT(a.isNull() && b.isNull(), 30000);
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime();
    QApplication app(argc, argv);
    TstNetworkConsolesPages t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_network_consoles_pages.moc"

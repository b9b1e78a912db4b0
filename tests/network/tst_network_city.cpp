// A city's network through the link tool and the network editor's save: a file of
// 100,000 links loaded on a worker with its progress shown, converted and shown in
// the link tool's grids while the console goes on serving its events, stored with a
// layer over 16 MB, then 1,000 of the stored links changed and saved; every figure
// read back with queries of its own.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTableView>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QFile>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <functional>
#include <memory>

#include "CheckDb.h"
#include "CoreKitSupport.h"
#include "NetTestData.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "network/NetworkData.h"
#include "network/untLinkTool.h"
#include "network/OvikEditorForm.h"
#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"
#include "PointEditorSteps.h"

namespace {

const char *const kDb = "tst_network_city";
constexpr int kLinks = 100000;

qint64 Scalar(const QString &sql)
{
    QSqlQuery q(CheckDb::Connection());
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

QStringList Rows(const QString &sql) { return NetQueryRows(DM->Con(), sql); }

// The link of number i (from 1): three vertices of seven decimals, as a GIS
// export writes them; its nodes are i and i + 1.
QByteArray Feature(int i)
{
    const double lng = 126.8 + (i % 1000) * 0.0004123457, lat = 37.4 + (i / 1000) * 0.0003217531;
    QByteArray coords;
    for (int v = 0; v < 3; ++v)
        coords += (v ? "," : "") + QByteArray("[") + QByteArray::number(lng + v * 0.0001111111, 'f', 7) + ","
                  + QByteArray::number(lat + v * 0.0000777777, 'f', 7) + "]";
    return "{\"type\":\"Feature\",\"properties\":{\"LINK_ID\":\"" + QByteArray::number(1000000000 + i)
           + "\",\"F_NODE\":\"" + QByteArray::number(i) + "\",\"T_NODE\":\"" + QByteArray::number(i + 1)
           + "\",\"ROAD_NAME\":\"road " + QByteArray::number(i % 977) + "\"},\"geometry\":{\"type\":\"LineString\","
           "\"coordinates\":[" + coords + "]}}";
}

// A 20 ms timer of the user-interface thread while a button's work runs: how often
// it fired, its worst lateness, and at how many ticks `held` was true.
class TTickWatch
{
public:
    explicit TTickWatch(std::function<bool()> held = {}) : FHeld(std::move(held))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            WorstLate = qMax(WorstLate, FSince.elapsed() - 20);
            FSince.restart();
            ++Ticks;
            if (FHeld && FHeld()) ++TicksHeld;
        });
    }
    void Start()
    {
        Ticks = TicksHeld = 0;
        WorstLate = 0;
        FSince.start();
        FTimer.start();
    }
    void Stop() { FTimer.stop(); }
    int Ticks = 0, TicksHeld = 0;
    qint64 WorstLate = 0;

private:
    std::function<bool()> FHeld;
    QElapsedTimer FSince;
    QTimer FTimer;
};

} // namespace

class TstNetworkCity : public QObject
{
    Q_OBJECT
    std::unique_ptr<CoreKit::TDataModule> FDm;
    ScriptedMsgDlg *FBoxes = nullptr;
    QTemporaryDir FDir;
    std::shared_ptr<TRecordingLoadPage> FPage;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(TestDb::create(kDb, false));
        FDm = std::make_unique<CoreKit::TDataModule>(kDb);
        QVERIFY(FDm->ok);
        QVERIFY(CoreKit::LoadLanguage());
        DM->G_GEOMETRY_FUNC = true;
        FBoxes = new ScriptedMsgDlg;
        PointEditorSteps::InstallNetworkEditorPages(&FPage);
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_LINK_DETAIL; DELETE FROM SCS_M_LAYER;"));
    }
    void cleanupTestCase()
    {
        SetOvikEditorHost({});
        delete FBoxes;
        FDm.reset();
    }

    // Load, Convert and DB Insert of a city's file through the window; the stored
    // tables and the layer (over 16 MB) read back by queries.
    void cityFileConvertedShownStored()
    {
        const QString path = FDir.filePath("city.geojson");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"type\":\"FeatureCollection\",\"features\":[\n");
            for (int i = 1; i <= kLinks; ++i) f.write((i > 1 ? ",\n" : "") + Feature(i));
            f.write("\n]}\n");
        }
        TfrmLinkTool w;
        w.rbUtf8->setChecked(true);
        {
            // The file comes through a pipe whose writer is let go only by a timer of the
            // user-interface thread once the load's progress window shows: the load ends
            // with the file only when it was read on a worker while this thread served
            // its events. Otherwise the writer gives up after a minute and sends nothing.
            const QString pipe = FDir.filePath("city-pipe.geojson");
            QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
            std::mutex m;
            std::condition_variable cv;
            bool go = false;
            std::thread writer([&] {
                bool let = false;
                {
                    std::unique_lock<std::mutex> lock(m);
                    let = cv.wait_for(lock, std::chrono::seconds(60), [&] { return go; });
                }
                QFile out(pipe);
                if (!out.open(QIODevice::WriteOnly)) return;
                if (let) {
                    QFile in(path);
                    if (in.open(QIODevice::ReadOnly)) out.write(in.readAll());
                }
            });
            bool progressShown = false;
            QTimer poll;
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, [&] {
                auto *progress = w.findChild<QProgressDialog *>();
                if (!progress || !progress->isVisible() || progressShown) return;
                progressShown = true;
                std::lock_guard<std::mutex> lock(m);
                go = true;
                cv.notify_one();
            });
            poll.start();
            ScriptedFileDialog files;
            files.enqueue(pipe);
            w.btnLoadClick();
            poll.stop();
            {
                std::lock_guard<std::mutex> lock(m);
                go = true;
                cv.notify_one();
            }
            writer.join();
            QVERIFY2(progressShown, "the load showed no progress while it read");
        }
        QVERIFY(w.MemoTextForTest().startsWith("{\"type\":\"FeatureCollection\""));
        QCOMPARE(w.MemoTextForTest().size(), QFileInfo(path).size());
        // The memo shows the file's head and how much of it is not shown: laid out whole,
        // 22 MB of text would hold the window for many seconds.
        const QString shown = w.mmGeoJSON->toPlainText();
        const qsizetype head = shown.lastIndexOf(QLatin1Char('\n'));
        QVERIFY(head > 0 && head < 1024 * 1024);
        QVERIFY(shown.startsWith("{\"type\":\"FeatureCollection\""));
        QCOMPARE(shown.mid(head + 1), siText(w.objectName(), "strMemoCut").arg(QFileInfo(path).size() - head));

        // The console's events go on while the file converts: a timer of the user-interface
        // thread fires during the button's work (its lateness is reported).
        TTickWatch tick;
        tick.Start();
        QElapsedTimer took;
        took.start();
        w.btnConvertClick();
        const qint64 convertMs = took.elapsed();
        tick.Stop();
        qInfo("Convert of %d links: %lld ms, %d timer ticks meanwhile, longest user-interface stall %lld ms",
              kLinks, convertMs, tick.Ticks, tick.WorstLate);
        QCOMPARE(FBoxes->count(), 0);
        QVERIFY2(tick.Ticks > 0, "the conversion held the user-interface thread");

        QCOMPARE(w.GridModel(0)->rowCount(), kLinks);
        QCOMPARE(w.GridModel(1)->rowCount(), 3 * kLinks);
        QCOMPARE(w.Grid(0)->model(), w.GridModel(0));
        QCOMPARE(w.Grid(1)->model(), w.GridModel(1));
        const auto cell = [&](int g, int r, int c) { return w.GridModel(g)->index(r, c).data().toString(); };
        QCOMPARE(cell(0, 0, 0), QString("1000000001"));
        QCOMPARE(cell(0, kLinks - 1, 0), QString("1000100000"));
        QCOMPARE(cell(0, kLinks - 1, 1), QString("100000"));
        QCOMPARE(cell(0, kLinks - 1, 2), QString("100001"));
        QCOMPARE(w.GridModel(0)->headerData(0, Qt::Horizontal).toString(), QString("링크 ID"));
        QCOMPARE(w.Grid(0)->currentIndex().row(), 0);
        QCOMPARE(w.StatusText(), QString("Record Count : %1").arg(kLinks));

        // The insert is handed to a worker: the same timer fires while it runs.
        FBoxes->enqueue(mrYes);
        tick.Start();
        took.restart();
        w.btnInsertClick();
        tick.Stop();
        qInfo("DB Insert of %d links: %lld ms, %d timer ticks meanwhile, longest user-interface stall %lld ms",
              kLinks, took.elapsed(), tick.Ticks, tick.WorstLate);
        QVERIFY2(tick.Ticks > 0, "the insert held the user-interface thread");
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));

        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK"), qint64(kLinks));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL"), qint64(3 * kLinks));
        QVERIFY(Scalar("SELECT LENGTH(GEOJSON) FROM SCS_M_LAYER WHERE LAYER_NAME = 'LINK'") > 16 * 1024 * 1024);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK WHERE GEOM IS NULL"), qint64(0));
        // Link 100,000: i % 1000 = 0, i / 1000 = 100; the tool takes no road name from the file.
        QCOMPARE(Rows("SELECT NODE_FID, NODE_TID, ROAD_NAME FROM SCS_M_LINK WHERE LINK_ID = '1000100000'"),
                 QStringList{"100000|100001|"});
        QCOMPARE(Rows("SELECT NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '1000100000' ORDER BY NUM"),
                 (QStringList{"1|37.4321753|126.8", "2|37.4322531|126.8001111", "3|37.4323309|126.8002222"}));
        QVERIFY(DM->G_LinkGeoJson.size() > 16 * 1024 * 1024);
        QVERIFY(DM->G_LinkGeoJson.contains("\"1000054321\""));
    }

    // 1,000 of the stored links moved in the network editor and saved: each found by
    // its key as stored, the rest untouched.
    void thousandChangedLinksSaved()
    {
        if (Scalar("SELECT COUNT(*) FROM SCS_M_LINK") != kLinks) QSKIP("needs the stored city");
        QList<TNetRow> rows;
        qint64 maxId = 0;
        QSqlError error;
        QVERIFY2(NetworkData::LoadLinkRows(DM->Con(), &rows, &maxId, &error), qPrintable(error.text()));
        QCOMPARE(rows.size(), kLinks);
        QCOMPARE(maxId, qint64(1000100000));
        NetworkData::TSaveInput in;
        in.LinkGeoJson = DM->G_LinkGeoJson;
        in.NodeGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
        in.DBType = dtMariaDB;
        in.GeometryFunc = true;
        int changed = 0;
        for (TNetRow &r : rows) {
            if (r.ID.toLongLong() % 100 != 7) continue;
            r.State = QStringLiteral("M");
            r.Length = QVariant(QStringLiteral("250.4"));
            r.Detail = QStringLiteral("LINESTRING(127.5 37.5,127.6 37.6)");
            in.Links << r;
            ++changed;
        }
        QCOMPARE(changed, 1000);
        QElapsedTimer took;
        took.start();
        const NetworkData::TSaveResult r = NetworkData::SaveNetwork(DM->Con(), in);
        qInfo("Save of %d changed links among %d: %lld ms", changed, kLinks, took.elapsed());
        QVERIFY2(r.Ok, qPrintable(r.Msg + " " + r.DbError.text()));

        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK"), qint64(kLinks));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL"), qint64(3 * kLinks - 1000));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK WHERE LINK_LENGTH = 250"), qint64(1000));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE MOD(CAST(LINK_ID AS UNSIGNED), 100) = 7"),
                 qint64(2000));
        QCOMPARE(Rows("SELECT NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '1000050007' ORDER BY NUM"),
                 (QStringList{"1|37.5|127.5", "2|37.6|127.6"}));
        QCOMPARE(Rows("SELECT NODE_FID, NODE_TID, ST_AsText(GEOM) FROM SCS_M_LINK WHERE LINK_ID = '1000050007'"),
                 QStringList{"50007|50008|LINESTRING(37.5 127.5,37.6 127.6)"});
        // a neighbour keeps its vertices
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '1000050008'"), qint64(3));
        QVERIFY(r.LinkGeoJson.size() > 16 * 1024 * 1024);
    }

    // The network editor's Save of 1,000 links the operator reshaped on its page among
    // the city's 100,000: the statements run on a connection of a worker while the
    // user-interface thread goes on serving its timer; the stored rows are read back.
    void thousandLinksReshapedInTheEditorSaved()
    {
        if (Scalar("SELECT COUNT(*) FROM SCS_M_LINK") != kLinks) QSKIP("needs the stored city");
        FBoxes->clear();
        QElapsedTimer opened;
        opened.start();
        QPointer<TFormOvikEditor> w = new TFormOvikEditor(nullptr);
        w->SetLat("37.5");
        w->SetLng("127.1");
        w->SetZoom("13");
        w->show();
        const auto loaded = [&] {
            return w->Model().Rows(OvikLayer::Link).size() == kLinks && FPage->All().contains("window.loadEndEx(\"tfdt\"); ");
        };
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 120000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        qInfo("The editor opened on %d links in %lld ms", kLinks, opened.restart());

        // Links 1000000013, 1000000113, ...: the page reports each one reshaped to two
        // points with a new length (layer 2, operation 3, the key last).
        int changed = 0;
        for (int i = 13; i <= kLinks; i += 100, ++changed) {
            const QString id = QString::number(1000000000 + i);
            w->PageMessage("controller", {2, 3, id, QString::number(i), QString::number(i + 1), "333.4",
                                          "LINESTRING(127.25 37.25,127.375 37.375)", id});
        }
        QCOMPARE(changed, 1000);
        QVERIFY(w->actSave->isEnabled());
        qInfo("%d links reshaped on the page in %lld ms", changed, opened.elapsed());
        // the grid shows each reshaped link's row as changed, its neighbours as stored
        TGridView *v = w->Grid(OvikLayer::Link);
        const int length = v->GridModel()->ColumnIndex("LENGTH");
        for (const qint64 key : {1000000013LL, 1000054313LL, 1000099913LL}) {
            const int row = w->Model().FindByKey(OvikLayer::Link, key);
            QCOMPARE(v->DisplayText(row, length), QStringLiteral("333m"));
            QCOMPARE(v->GridModel()->State(row), "M");
        }
        const int neighbour = w->Model().FindByKey(OvikLayer::Link, 1000054314);
        QCOMPARE(v->GridModel()->State(neighbour), "N");
        QCOMPARE(v->DisplayText(neighbour, length), QString());

        // the save's own connection, opened by its worker, is open at a tick
        bool gridTookEdits = false;
        TTickWatch tick([&] {
            gridTookEdits = gridTookEdits || v->isEnabled();
            const QStringList names = QSqlDatabase::connectionNames();
            return std::any_of(names.cbegin(), names.cend(),
                               [&](const QString &name) { return name.startsWith(w->objectName() + QLatin1Char('_')); });
        });
        tick.Start();
        QElapsedTimer took;
        took.start();
        w->Save();
        tick.Stop();
        qInfo("Editor save of %d reshaped links among %d: %lld ms, %d timer ticks meanwhile (%d with the worker's "
              "connection open), longest user-interface stall %lld ms",
              changed, kLinks, took.elapsed(), tick.Ticks, tick.TicksHeld, tick.WorstLate);
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
        QVERIFY2(tick.TicksHeld > 0, "the save held the user-interface thread");
        QVERIFY2(!gridTookEdits, "the link grid took edits while the save ran");
        QVERIFY(v->isEnabled());
        // the worker's connection stays for the next save with its transaction ended:
        // the layer rows it locked are free at once
        QSqlQuery free(DM->Con());
        QVERIFY2(free.exec(QStringLiteral("SELECT LAYER_NAME FROM SCS_M_LAYER FOR UPDATE NOWAIT")),
                 qPrintable(free.lastError().text()));

        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK"), qint64(kLinks));
        QCOMPARE(Rows("SELECT COUNT(*), MIN(LINK_ID), MAX(LINK_ID), MIN(NODE_FID + 0 = MOD(LINK_ID, 1000000000)) "
                      "FROM SCS_M_LINK WHERE LINK_LENGTH = 333"),
                 QStringList{"1000|1000000013|1000099913|1"});
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK WHERE MOD(CAST(LINK_ID AS UNSIGNED), 100) = 13 AND "
                        "ST_AsText(GEOM) = 'LINESTRING(37.25 127.25,37.375 127.375)'"),
                 qint64(1000));
        QCOMPARE(Rows("SELECT NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '1000054313' ORDER BY NUM"),
                 (QStringList{"1|37.25|127.25", "2|37.375|127.375"}));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE MOD(CAST(LINK_ID AS UNSIGNED), 100) = 13"),
                 qint64(2000));
        // a neighbour keeps its three vertices
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK_DETAIL WHERE LINK_ID = '1000054314'"), qint64(3));
        // the stored layer and the one the console holds are the same text
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LAYER WHERE LAYER_NAME = 'LINK' AND "
                        "LOCATE('[[127.25,37.25],[127.375,37.375]]', GEOJSON) > 0"),
                 qint64(1));
        QVERIFY(DM->G_LinkGeoJson.contains("\"1000054313\""));
        QCOMPARE(DM->G_LinkGeoJson.count("[[127.25,37.25],[127.375,37.375]]"), 1000);

        // The editor loads the stored network again; it closes once the page drew it.
        QTRY_VERIFY_WITH_TIMEOUT(w->Model().Rows(OvikLayer::Link).size() == kLinks && !w->Model().AnyEdited(), 120000);
        for (const char *k : {"node", "link", "tfdt"}) w->PageMessage("loadEndEx", {k});
        QVERIFY(w->close());
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    }

    // A detector editor's save while a city's save of 1,000 changed links holds the
    // network's lock: it waits behind it (every save of the network takes the same
    // lock), stores once the city's save has committed, and its window goes on
    // serving its events meanwhile. The wait, the city save's hold of the lock and
    // the window's longest stall are printed (figures, not checked: a busy machine
    // takes longer).
    void pointEditorSaveBehindCitySave()
    {
        if (Scalar("SELECT COUNT(*) FROM SCS_M_LINK") != kLinks)
            QSKIP("needs the stored city");
        QVERIFY(TestDb::runScript(kDb, "DELETE FROM SCS_M_TFDT"));
        QList<TNetRow> rows;
        qint64 maxId = 0;
        QSqlError error;
        QVERIFY2(NetworkData::LoadLinkRows(DM->Con(), &rows, &maxId, &error), qPrintable(error.text()));
        NetworkData::TSaveInput in;
        QVERIFY(NetworkData::StoredLayerText(DM->Con(), dtMariaDB, "LINK", DM->G_LinkGeoJson, &in.LinkGeoJson, &error));
        QVERIFY(NetworkData::StoredLayerText(DM->Con(), dtMariaDB, "NODE", DM->G_NodeGeoJson, &in.NodeGeoJson, &error));
        in.DBType = dtMariaDB;
        in.GeometryFunc = true;
        for (TNetRow &r : rows) {
            if (r.ID.toLongLong() % 100 != 29)
                continue;
            r.State = QStringLiteral("M");
            r.Length = QVariant(QStringLiteral("444.4"));
            r.Detail = QStringLiteral("LINESTRING(127.125 37.125,127.25 37.25)");
            in.Links << r;
        }
        QCOMPARE(in.Links.size(), 1000);

        // the detector editor, a new detector typed in
        std::shared_ptr<TRecordingLoadPage> pointPage;
        PointEditorSteps::InstallRecordingPages(&pointPage);
        std::unique_ptr<TSimplePointEditor> pe = PointEditorSteps::Open(false);
        PointEditorSteps::AppendStored(pe.get());
        pe->PageMessage("insertNode", {"37.61", "127.61", 900});
        QVERIFY(pe->EditCell(0, 0, "77"));
        QVERIFY(pe->EditCell(0, 1, "behind the city"));

        // The city's save on a connection of its own; the detector editor saves once
        // it holds the network's lock (seen by a look that does not wait for it).
        std::atomic<bool> cityDone{false};
        NetworkData::TSaveResult city;
        std::thread saving([&] {
            {
                QSqlDatabase own = TestDb::open(kDb, QStringLiteral("city_save"));
                city = NetworkData::SaveNetwork(own, in);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("city_save"));
            cityDone = true;
        });
        const auto joined = qScopeGuard([&] { saving.join(); }); // also when a check fails
        QSqlDatabase look = TestDb::open(kDb, QStringLiteral("city_look"));
        const auto lockHeld = [&look] {
            QSqlQuery q(look);
            return !q.exec(QStringLiteral(" SELECT LAYER_NAME FROM SCS_M_LAYER WHERE LAYER_NAME IN ('NODE', 'LINK') "
                                          "FOR UPDATE NOWAIT "));
        };
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld() || cityDone, 120000);
        QVERIFY2(!cityDone, "the city's save ended before the detector editor could save behind it");
        FBoxes->clear();
        TTickWatch tick;
        tick.Start();
        QElapsedTimer waited;
        waited.start();
        pe->PageMessage("saveToFile", {NetworkData::EmptyCollection()});
        const qint64 waitMs = waited.elapsed();
        tick.Stop();
        // it stored after the city's save had committed
        QVERIFY2(cityDone, "the detector editor's save did not wait for the city's");
        QVERIFY2(city.Ok, qPrintable(city.Msg + " " + city.DbError.text()));
        // the page loads again after the save, and its end confirms it
        PointEditorSteps::AppendStored(pe.get());
        QCOMPARE(FBoxes->count(), 1);
        QVERIFY2(FBoxes->last().kind != mkError, qPrintable(FBoxes->last().text + " " + FBoxes->last().detail));
        qInfo("A detector editor's save behind a city save of 1,000 links: %lld ms from its click to its end; the "
              "city save held the network's lock %.0f ms; longest stall of the window's thread %lld ms",
              waitMs, city.LockHeldMs, tick.WorstLate);
        QCOMPARE(Rows("SELECT TFDT_ID, TFDT_NAME FROM SCS_M_TFDT"), QStringList{"77|behind the city"});
        QCOMPARE(Scalar("SELECT COUNT(*) FROM SCS_M_LINK WHERE LINK_LENGTH = 444"), qint64(1000));
        pe->Model().Edited = false;
        look = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("city_look"));
    }
};

QTEST_MAIN(TstNetworkCity)
#include "tst_network_city.moc"

// The priority route editor on the demo city with a page that records its
// scripts: the page start, the exact selectLink / loadDetail scripts of a
// direction, the two saves with their edge cases, route texts that are refused
// before anything is written, a failing load, the statements of the other
// database types and the opener.
#include <QSqlQuery>
#include <QTest>

#include "EditorFixture.h"
#include "QuietMapPage.h"
#include "RegisterSteps.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "windowkit/MapWindowFrame.h"
#include "network/PPCLinkUnit.h"
#include "network/PpcRoute.h"
#include "core/texts/KitTexts.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_ppc_link";
const char *const kTables[] = {"SCS_M_PPCLINK", "SCS_M_PPCLINK_DETAIL", "SCS_M_PPCSTOP_TIME"};

// Every row of the three route tables, as text, in key order.
QStringList RouteRows()
{
    return Column(QStringLiteral(
               "SELECT CONCAT_WS('|', LINK_ID, RING_SEL, LINK_SEQ, NODE_FID, NODE_TID, ROAD_NAME, TYPE, LINK_LEN) "
               "FROM SCS_M_PPCLINK ORDER BY RING_SEL, LINK_SEQ, LINK_ID"))
         + Column(QStringLiteral("SELECT CONCAT_WS('|', LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, POINT_LAT, "
                                 "POINT_LNG, POINT_TYPE, STOP_SEC) FROM SCS_M_PPCLINK_DETAIL "
                                 "ORDER BY RING_SEL, LINK_SEQ, NUM, LINK_ID"))
         + Column(QStringLiteral("SELECT CONCAT_WS('|', LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, STOP_SEQ, "
                                 "STOP_STARTHOUR, STOP_STARTMIN, STOP_SEC) FROM SCS_M_PPCSTOP_TIME "
                                 "ORDER BY RING_SEL, LINK_SEQ, NUM, STOP_SEQ, LINK_ID"));
}

} // namespace

class TestPpcLink : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    std::shared_ptr<TRecordingLoadPage> FPage;
    ScriptedMsgDlg *FBoxes = nullptr;
    TPPCLinkForm *FForm = nullptr;

    // The scripts the page got since the last call.
    QStringList Sent()
    {
        QStringList s = FPage->Scripts;
        FPage->Scripts.clear();
        return s;
    }
    QStringList Load(const QString &name)
    {
        Sent();
        FForm->BrowserMessageReceived(QStringLiteral("loadStream"), {name});
        return Sent();
    }
    // A page message with a Yes to the question; the boxes it showed after it. The
    // direction is loaded first, as the page loads the direction it shows.
    QList<TMsgDlgRequest> Save(const char *message, const QString &text, const QString &direction)
    {
        Load(direction.left(1));
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        Sent();
        FForm->BrowserMessageReceived(QString::fromLatin1(message), {text, direction});
        QList<TMsgDlgRequest> r = FBoxes->requests();
        if (!r.isEmpty()) r.removeFirst(); // the question
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb, true));
        QString err;
        for (const char *t : kTables)
            QVERIFY2(FDb.Run(QStringLiteral("CREATE TABLE BAK_%1 AS SELECT * FROM %1;").arg(QLatin1String(t)), &err),
                     qPrintable(err));
        FPage = std::make_shared<TRecordingLoadPage>();
        SetMapFrameHost({[this](QWidget *, QWidget *, const QString &) -> std::shared_ptr<IMapBridge> { return FPage; }});
        FBoxes = new ScriptedMsgDlg();
        DM->G_LinkGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
        DM->G_NodeGeoJson = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.03,37.5]}}]}");
        DM->G_MAP_INIT_LAT = QStringLiteral("37.5");
        DM->G_MAP_INIT_LNG = QStringLiteral("127.03");
        DM->G_MAP_INIT_ZOOM = QStringLiteral("14");
        DM->G_MAP_BOUNDS = TMapBounds();
        DM->G_TILE_URL = QStringLiteral("t/{z}.png");
        DM->G_MAP_NAME = QStringLiteral("M");
        FForm = new TPPCLinkForm(nullptr);
        FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void init()
    {
        // Every case starts from the demo route.
        QString sql;
        for (const char *t : kTables)
            sql += QStringLiteral("DELETE FROM %1; INSERT INTO %1 SELECT * FROM BAK_%1;").arg(QLatin1String(t));
        QString err;
        QVERIFY2(FDb.Run(sql, &err), qPrintable(err));
        FBoxes->clear();
    }
    void cleanupTestCase()
    {
        delete FForm;
        SetMapFrameHost({});
        delete FBoxes;
        FDb.Close();
    }

    // The window's size and the page start: centre, link and node layers, the
    // sidebar, the shown direction's loads and loadEnd.
    void startsThePage()
    {
        QCOMPARE(FForm->minimumSize(), QSize(1250, 600));
        QCOMPARE(FForm->size(), QSize(1250, 700));
        QCOMPARE(FForm->windowTitle(), QStringLiteral("우선신호노선편집"));
        FForm->show();
        const QStringList s = Sent();
        QCOMPARE(s.size(), 6);
        QCOMPARE(s[0], QStringLiteral("initialize(37.5, 127.03, 14, \"t/{z}.png\", \"M\")"));
        QVERIFY(s[1].startsWith(
            QStringLiteral(" linkLayer = new L.geoJson({\"type\":\"FeatureCollection\",\"features\":[]}, {")));
        QVERIFY(s[1].contains(QStringLiteral("layer.bindTooltip(feature.properties.LINK_ID.toString());")));
        QVERIFY(s[1].contains(
            QStringLiteral("if ($(\"#selectedLCTable > tbody > tr > td.hidden\").length == 1) {sidebar.open(\"home\"); }")));
        QVERIFY(s[1].endsWith(QStringLiteral(" }).addTo(map); ")));
        QVERIFY(s[2].startsWith(QStringLiteral(" nodeLayer = new L.geoJson({\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NODE_ID\":\"1\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[127.03,37.5]}}]}, {")));
        QVERIFY(s[2].contains(QStringLiteral("return new L.CircleMarker(latlng, {radius: 3});")));
        QCOMPARE(s[3], QStringLiteral(" sidebar = L.control.sidebar(\"sidebar\", {position: \"right\"}).addTo(map); "));
        QCOMPARE(s[4], QStringLiteral(" if ($(\"#btn-upstream\").hasClass(\"active\")) { window.loadStream(\"A\"); "
                                      "window.loadStream(\"A-detail\"); }  else { window.loadStream(\"B\"); "
                                      "window.loadStream(\"B-detail\"); }"));
        QCOMPARE(s[5], QStringLiteral(" window.loadEnd();"));
        QVERIFY(!FForm->IsLoading());
    }

    // A direction's links in LINK_SEQ order with Y for links with points, and its
    // points with their stop entries in STOP_SEQ order.
    void loadsADirection()
    {
        QCOMPARE(Load(QStringLiteral("B")),
                 QStringList({QStringLiteral(" init(); "), QStringLiteral(" selectLink(\"1221000032\",\"Y\"); "),
                              QStringLiteral(" selectLink(\"1221000030\",\"Y\"); "),
                              QStringLiteral(" selectLink(\"1221000028\",\"N\"); "),
                              QStringLiteral(" selectLink(\"1221000026\",\"N\"); "),
                              QStringLiteral(" detailMarkerLayer.clearLayers(); ")}));
        // A tenth stop entry sorts after the second.
        QVERIFY(FDb.Run(QStringLiteral("INSERT INTO SCS_M_PPCSTOP_TIME VALUES "
                                       "('1221000025', 'A', 1, 1, 1, 10, 22, 5, 15);")));
        QCOMPARE(Load(QStringLiteral("A-detail")),
                 QStringList({QStringLiteral(" initDetail(); "),
                              QStringLiteral(
                                  " loadDetail(\"1221000025|1|1|37.4985657|127.0298642|1|1.7.30.20/2.18.0.30/10.22.5.15,"
                                  "1221000025|1|2|37.4992418|127.0320840|0|,"
                                  "1221000027|2|1|37.4999178|127.0343038|1|1.7.30.20/2.18.0.30,"
                                  "1221000027|2|2|37.5005939|127.0365236|0|\"); "),
                              QStringLiteral(" detailMarkerLayer.clearLayers(); ")}));
    }

    // Items that hold blanks, commas or quotes are quoted for the comma text, and
    // the whole text reaches the script as one literal.
    void commaText_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList{"a|1", "b|2"} << "a|1,b|2";
        QTest::newRow("blank") << QStringList{"a b", "c"} << "\"a b\",c";
        QTest::newRow("comma and quote") << QStringList{"x,y", "q\"r"} << "\"x,y\",\"q\"\"r\"";
        QTest::newRow("control") << QStringList{"t\tu"} << "\"t\tu\"";
        QTest::newRow("empty item") << QStringList{"", "z"} << ",z";
        QTest::newRow("none") << QStringList{} << "";
    }
    void commaText()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(PpcRoute::CommaText(items), text);
    }
    void loadDetailEscapesForTheScript()
    {
        QVERIFY(FDb.Run(QStringLiteral("UPDATE SCS_M_PPCLINK_DETAIL SET POINT_LAT = '37 \"5' "
                                       "WHERE LINK_ID = '1221000030' AND NUM = 2;")));
        const QStringList s = Load(QStringLiteral("B-detail"));
        QVERIFY(s[1].contains(QStringLiteral(",\\\"1221000030|2|2|37 \\\"\\\"5|127.0364750|0|\\\"\"); ")));
    }

    // Saving direction A with a link of B takes it and its points out of B; saving
    // B later takes it out of A again.
    void aLinkBelongsToOneDirection()
    {
        const QString route = QStringLiteral("1221000025|420|1,1221000032|580|2@"
                                             "1221000025|1|1|37.41|127.01,1221000032|2|1|37.42|127.02");
        QList<TMsgDlgRequest> boxes = Save("saveToDB", route, QStringLiteral("A"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Sent(), QStringList{QStringLiteral(" showDetailLinkEditor(\"1221000025|1|1|37.41|127.01,"
                                                    "1221000032|2|1|37.42|127.02\"); ")});
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(RING_SEL, LINK_SEQ, ':', LINK_ID, ':', NODE_FID, ':', TYPE, ':', "
                                       "LINK_LEN) FROM SCS_M_PPCLINK WHERE LINK_ID = '1221000032'")),
                 QStringList{"A2:1221000032:1220000019:LineString:580"});
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(RING_SEL, LINK_SEQ, NUM, POINT_TYPE, STOP_SEC) FROM "
                                       "SCS_M_PPCLINK_DETAIL WHERE LINK_ID = '1221000032'")),
                 QStringList{"A2100"});
        // The points of A that the save did not name are gone; B keeps its other links.
        QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_PPCLINK_DETAIL WHERE RING_SEL = 'A'")),
                 QStringList{"2"});
        QCOMPARE(Column(QStringLiteral("SELECT LINK_ID FROM SCS_M_PPCLINK WHERE RING_SEL = 'B' ORDER BY LINK_SEQ")),
                 QStringList({"1221000030", "1221000028", "1221000026"}));
        Save("saveToDB", QStringLiteral("1221000032|580|1@1221000032|1|1|37.5|127.5"), QStringLiteral("B"));
        QCOMPARE(Column(QStringLiteral("SELECT RING_SEL FROM SCS_M_PPCLINK WHERE LINK_ID = '1221000032'")),
                 QStringList{"B"});
        QCOMPARE(Column(QStringLiteral("SELECT RING_SEL FROM SCS_M_PPCLINK_DETAIL WHERE LINK_ID = '1221000032'")),
                 QStringList{"B"});
    }

    // A link that SCS_M_LINK does not hold stores no row, while its points are
    // stored; non-numeric numbers are stored as 0; earlier stop entries of the
    // same point come back; a route without points saves.
    void saveLinksEdges()
    {
        Save("saveToDB", QStringLiteral("9999999999|x|1,1221000025|420|y@9999999999|1|1|37.1|127.1,"
                                        "1221000025|z|1|37.4985657|127.0298642"),
             QStringLiteral("A"));
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(LINK_ID, '/', LINK_LEN, '/', LINK_SEQ) FROM SCS_M_PPCLINK "
                                       "WHERE RING_SEL = 'A'")),
                 QStringList{"1221000025/420/0"});
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(LINK_ID, '/', LINK_SEQ, '/', NUM) FROM SCS_M_PPCLINK_DETAIL "
                                       "WHERE RING_SEL = 'A' ORDER BY LINK_ID")),
                 QStringList({"1221000025/0/1", "9999999999/1/1"}));
        Save("saveToDB", QStringLiteral("1221000025|420|1@1221000025|1|1|37.4985657|127.0298642"),
             QStringLiteral("A"));
        const QStringList s = Load(QStringLiteral("A-detail"));
        QCOMPARE(s[1], QStringLiteral(" loadDetail(\"1221000025|1|1|37.4985657|127.0298642|0|1.7.30.20/2.18.0.30\"); "));
        QCOMPARE(Save("saveToDB", QStringLiteral("1221000025|420|1@"), QStringLiteral("A")).value(0).text,
                 KIT_T(T_SaveSuccessMsg));
        QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_PPCLINK_DETAIL WHERE RING_SEL = 'A'")),
                 QStringList{"0"});
        QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_PPCLINK WHERE RING_SEL = 'A'")), QStringList{"1"});
    }

    // The point save: type and position updated, stop entries replaced (none for an
    // empty STOPS field), a point the table lacks only gets its stop entries.
    void saveDetails()
    {
        const QString data = QStringLiteral("1221000025|1|1|2|3.6.0.10/4.9.15.25|37.5|127.5,"
                                            "1221000025|1|2|q||37.6|127.6,"
                                            "1221000099|7|1|1|1.1.1.1|1|1");
        QList<TMsgDlgRequest> boxes = Save("saveToDetailDB", data, QStringLiteral("A"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, KIT_T(T_SaveSuccessMsg));
        QVERIFY(Sent().isEmpty());
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(NUM, ':', POINT_TYPE, ':', POINT_LAT, ':', POINT_LNG) FROM "
                                       "SCS_M_PPCLINK_DETAIL WHERE LINK_ID = '1221000025' ORDER BY NUM")),
                 QStringList({"1:2:37.5:127.5", "2:0:37.6:127.6"}));
        QCOMPARE(Column(QStringLiteral("SELECT CONCAT(LINK_ID, ':', NUM, ':', STOP_SEQ, '.', STOP_STARTHOUR, '.', "
                                       "STOP_STARTMIN, '.', STOP_SEC) FROM SCS_M_PPCSTOP_TIME WHERE RING_SEL = 'A' "
                                       "AND LINK_SEQ IN (1, 7) ORDER BY LINK_ID, NUM, STOP_SEQ")),
                 QStringList({"1221000025:1:3.6.0.10", "1221000025:1:4.9.15.25", "1221000099:1:1.1.1.1"}));
        QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_PPCLINK_DETAIL WHERE LINK_ID = '1221000099'")),
                 QStringList{"0"});
        // An empty STOPS field removes every entry of the point.
        Save("saveToDetailDB", QStringLiteral("1221000025|1|1|2||37.5|127.5"), QStringLiteral("A"));
        QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM SCS_M_PPCSTOP_TIME WHERE LINK_ID = '1221000025'")),
                 QStringList{"0"});
    }

    // The route a first save compares with, read when no direction was loaded before
    // it (a window whose read of the route failed), is read aside as the window's
    // other reads: nothing on the window's thread.
    void routeReadForASaveAside_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("links") << QStringLiteral("saveToDB") << QStringLiteral("1221000025|420|1@");
        QTest::newRow("points") << QStringLiteral("saveToDetailDB") << QStringLiteral("1221000025|1|1|2||37.5|127.5");
    }
    void routeReadForASaveAside()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        TPPCLinkForm w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        FBoxes->clear();
        FBoxes->enqueue(mrYes);
        const int selects = EditorFixture::WindowThreadSelects();
        w.BrowserMessageReceived(message, {text, QStringLiteral("A")});
        QCOMPARE(EditorFixture::WindowThreadSelects() - selects, 0);
        QCOMPARE(FBoxes->last().text, KIT_T(T_SaveSuccessMsg));
    }

    // A No to the question writes nothing.
    void noWritesNothing()
    {
        const QStringList before = RouteRows();
        FBoxes->enqueue(mrNo);
        FForm->BrowserMessageReceived(QStringLiteral("saveToDB"), {QStringLiteral("@"), QStringLiteral("A")});
        FBoxes->enqueue(mrNo);
        FForm->BrowserMessageReceived(QStringLiteral("saveToDetailDB"), {QString(), QStringLiteral("A")});
        QCOMPARE(FBoxes->count(), 2);
        QCOMPARE(RouteRows(), before);
    }

    // Malformed texts are refused with the failure box before anything is
    // written; the page gets nothing and the window saves again afterwards.
    void malformedTextsChangeNothing_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("route without @") << "saveToDB" << "1221000025|420|1";
        QTest::newRow("route with two @") << "saveToDB" << "1221000025|420|1@@";
        QTest::newRow("link item short") << "saveToDB" << "1221000025|420@";
        QTest::newRow("second link short") << "saveToDB" << "1221000025|420|1,1221000027@";
        QTest::newRow("point item short") << "saveToDB" << "1221000025|420|1@1221000025|1|1|37.5";
        QTest::newRow("empty point item") << "saveToDB" << "1221000025|420|1@1221000025|1|1|37.5|127.5,";
        QTest::newRow("detail item short") << "saveToDetailDB" << "1221000025|1|1|0||37.5";
        QTest::newRow("stop entry of three") << "saveToDetailDB" << "1221000025|1|1|0|1.7.30|37.5|127.5";
        QTest::newRow("second stop of five") << "saveToDetailDB" << "1221000025|1|1|0|1.7.30.20/2.1.2.3.4|37.5|127.5";
        QTest::newRow("database refuses a stop") << "saveToDetailDB" << "1221000025|1|1|0|x.7.30.20|37.5|127.5";
    }
    void malformedTextsChangeNothing()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        const QStringList before = RouteRows();
        const QList<TMsgDlgRequest> boxes = Save(message.toLatin1().constData(), text, QStringLiteral("A"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, mkError);
        QCOMPARE(boxes[0].text, KIT_T(T_SaveFailMsg));
        QCOMPARE(boxes[0].caption, KIT_T(T_SaveFailCaption));
        QVERIFY(!boxes[0].detail.isEmpty());
        QVERIFY(Sent().isEmpty());
        QCOMPARE(RouteRows(), before);
        QVERIFY(!ConInTransaction(DM->Con()));
        QCOMPARE(Save("saveToDB", QStringLiteral("1221000025|420|1@"), QStringLiteral("A")).value(0).text,
                 KIT_T(T_SaveSuccessMsg));
    }

    // A query error while loading shows the query-failure box and sends nothing.
    void failingLoadShowsTheBox()
    {
        QVERIFY(FDb.Run(QStringLiteral("RENAME TABLE SCS_M_PPCSTOP_TIME TO SCS_M_PPCSTOP_GONE;")));
        const QStringList s = Load(QStringLiteral("A-detail"));
        QVERIFY(FDb.Run(QStringLiteral("RENAME TABLE SCS_M_PPCSTOP_GONE TO SCS_M_PPCSTOP_TIME;")));
        QVERIFY(s.isEmpty());
        QCOMPARE(FBoxes->count(), 1);
        QCOMPARE(FBoxes->last().kind, mkError);
        QCOMPARE(FBoxes->last().text, KIT_T(T_QueryFailMsg));
        QCOMPARE(Load(QStringLiteral("A")).size(), 6);
    }

    // The statements of Oracle and Tibero: the same results without MariaDB's
    // grouping and concatenation.
    void statementsOfTheOtherDatabases()
    {
        QVERIFY(PpcRoute::LinksSql(dtMariaDB).contains(QStringLiteral("GROUP BY M.LINK_ID ORDER BY M.LINK_SEQ")));
        QVERIFY(PpcRoute::PointsSql(dtMariaDB).contains(
            QStringLiteral("GROUP_CONCAT( CONCAT(STOP_SEQ,'.',STOP_STARTHOUR,'.',STOP_STARTMIN,'.',STOP_SEC) "
                           "ORDER BY STOP_SEQ SEPARATOR '/')")));
        for (TDBType t : {dtOracle, dtTibero}) {
            QCOMPARE(PpcRoute::LinksSql(t),
                     QStringLiteral(" SELECT M.LINK_ID, CASE COUNT(D.LINK_ID) WHEN 0 THEN 'N' ELSE 'Y' END AS DETAIL "
                                    " FROM SCS_M_PPCLINK M LEFT JOIN SCS_M_PPCLINK_DETAIL D "
                                    " ON M.LINK_ID = D.LINK_ID AND M.LINK_SEQ = D.LINK_SEQ AND M.RING_SEL = D.RING_SEL "
                                    " WHERE M.RING_SEL = :RING_SEL GROUP BY M.LINK_ID ORDER BY MIN(M.LINK_SEQ) "));
            const QString p = PpcRoute::PointsSql(t);
            QVERIFY(p.contains(QStringLiteral("LISTAGG(STOP_SEQ || '.' || STOP_STARTHOUR || '.' || STOP_STARTMIN || "
                                              "'.' || STOP_SEC, '/') WITHIN GROUP (ORDER BY STOP_SEQ) AS STOP_SEC")));
            QVERIFY(!p.contains(QStringLiteral("GROUP_CONCAT")));
            QVERIFY(p.endsWith(QStringLiteral(" WHERE A.RING_SEL = :RING_SEL ORDER BY A.LINK_SEQ, A.NUM ")));
        }
    }

    // The main window's opener: owned, at the initial map position.
    void opener()
    {
        QCOMPARE(RegisterSteps::OpenerProblem("TPPCLinkForm", "actOpenPPCLink"), QString());
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TPPCLinkForm"));
        QVERIFY(hooks);
        QCOMPARE(hooks->Placement, oplMapStart);
        TPPCLinkForm w(nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        TOpenArgs a;
        a.Position = TOpenPosition{QStringLiteral("37.1"), QStringLiteral("127.2"), QStringLiteral("12")};
        TMainOpeners::Apply(*hooks, &w, a);
        QCOMPARE(w.Lat() + w.Lng() + w.Zoom(), QStringLiteral("37.1127.212"));
    }
};

QTEST_MAIN(TestPpcLink)
#include "tst_ppc_link.moc"

// The phase operation history window on the fixture database with hand-made rows
// for a 2004 intersection (1) and a 2010 intersection (2) on a day of their own:
// the plan classes each offers, the history layout, the main phase of every plan
// class, the phase table (movements from the live record, pedestrian times from
// the signal steps and the day's earliest cycle record), the page scripts of the
// arrows, the page messages and the closing rule, the workbook in both languages,
// a target in use, the period and intersection checks, a dropped connection, and a
// failed read that keeps the last search.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "foundation/QuorvalBase.h"
#include "history/HistoryWindows.h"
#include "history/untTCDV_HS_Phase.h"
#include "mapview/MapBridgeUnit.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

const QDate kOwnDay(2026, 3, 20);

void Set(TMovement &m, int no, int maxSplit, int minSplit, int yellow, const QString &angle = QStringLiteral("45"))
{
    m.mvmt_no = no;
    m.max_split = maxSplit;
    m.min_split = minSplit;
    m.yellow = yellow;
    m.head_lat = QStringLiteral("37.5005");
    m.head_lng = QStringLiteral("127.0001");
    m.mid_lat = QStringLiteral("37.5003");
    m.mid_lng = QStringLiteral("127.0002");
    m.end_lat = QStringLiteral("37.5001");
    m.end_lng = QStringLiteral("127.0003");
    m.label_lat = QStringLiteral("37.5002");
    m.label_lng = QStringLiteral("127.0004");
    m.head_angle = angle;
    m.end_angle = QStringLiteral("-90.5");
}

// Rows 0 to 15 of the phase table, each as its eight cells joined by ",".
QStringList Rows16(const TPhaseTableCells &cells)
{
    QStringList rows;
    for (const auto &row : cells) {
        QStringList f;
        for (const QString &c : row)
            f << c;
        rows << f.join(QLatin1Char(','));
    }
    return rows;
}

QStringList Row(const QJsonArray &sheet, int row)
{
    QStringList out;
    for (const QJsonValue &v : sheet.at(1).toArray().at(row).toArray())
        out << v.toString();
    return out;
}

} // namespace

class TestPhaseHistory : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;
    QMap<int, PSTT_LC_INFO> FLive;
    std::shared_ptr<TRecordingMapBridge> FPage;
    QStringList FLayerAreas;

    void Period(TfrmTCDV_HS_Phase &w, const QTime &from, const QTime &to, const QDate &day = kOwnDay)
    {
        w.edtFromYmd->setDate(day);
        w.edtFromHms->setTime(from);
        w.edtToYmd->setDate(day);
        w.edtToHms->setTime(to);
    }

    void Day(TfrmTCDV_HS_Phase &w) { Period(w, QTime(0, 0, 0), QTime(23, 59, 59)); }

    // The window shown and searched over the whole own day of an intersection.
    void SearchDay(TfrmTCDV_HS_Phase &w, int lc)
    {
        w.show();
        w.SetTCDV_ID(lc);
        Day(w);
        w.actSearch->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_phase_history"), 2));
        RegisterHistoryWindows();
        // 1 a 2004 controller, 2 a 2010 one (three lamps), 3 without live record.
        QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_LCTYPE = 1, MAIN_LCNO = NULL, INT_IMPORFLAG = 1 WHERE INT_LCNO = 1")));
        QVERIFY(Exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_LCTYPE = 2, INT_LAMPTYPE = 0, MAIN_LCNO = NULL WHERE INT_LCNO = 2")));
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO IN (1, 2, 3)")));
        QVERIFY(Exec(QStringLiteral("INSERT INTO SCS_M_INTSTARTUP (INT_LCNO, INT_GENMAIN, INT_SPCMAIN) VALUES (1, 3, 5), (2, 2, NULL)")));
        // Signal steps of plan class 1 of intersection 1 (pedestrian codes 1 to 4,
        // minimum split, end of phase); ring B one phase.
        QVERIFY(Exec(QStringLiteral("DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO IN (1, 2, 3)")));
        QVERIFY(Exec(QStringLiteral(
            "INSERT INTO SCS_M_INTSIGMAP (INT_LCNO, INT_PLANCLSS, INT_RING, INT_STEPNO, INT_PED1, INT_PED2, INT_PED3, INT_PED4, "
            "INT_MINSPLIT, INT_MAXSPLIT, INT_EOP) VALUES "
            "(1, 1, 1, 1, 0, 0, 0, 0, 5, 5, 0), (1, 1, 1, 2, 16, 0, 0, 0, 0, 0, 0), (1, 1, 1, 3, 32, 0, 0, 0, 7, 7, 0),"
            "(1, 1, 1, 4, 0, 0, 0, 0, 4, 4, 1), (1, 1, 1, 5, 0, 0, 0, 0, 30, 30, 1),"
            "(1, 1, 1, 6, 0, 16, 0, 0, 10, 10, 0), (1, 1, 1, 7, 0, 32, 0, 0, 6, 6, 0), (1, 1, 1, 8, 0, 0, 0, 0, 9, 9, 1),"
            "(1, 1, 1, 9, 16, 0, 0, 0, 0, 0, 0), (1, 1, 1, 10, 32, 0, 0, 0, 20, 20, 1),"
            "(1, 1, 2, 1, 0, 0, 0, 0, 4, 4, 0), (1, 1, 2, 2, 0, 0, 16, 0, 3, 3, 0), (1, 1, 2, 3, 0, 0, 32, 0, 0, 0, 0),"
            "(1, 1, 2, 4, 0, 0, 0, 0, 2, 2, 1)")));
        // Cycle records of the own day: the earliest (08:00) is inserted last; one the
        // next day stays out of the period.
        for (int lc : {1, 2})
            QVERIFY(Exec(QStringLiteral(
                "INSERT INTO SCS_L_INTOPERATERST (INT_LCNO, INT_CREDATE, INT_CNTLMODE, INT_CYCLE, INT_OFFSET, "
                "INT_ASPLIT1, INT_ASPLIT2, INT_ASPLIT3, INT_ASPLIT4, INT_ASPLIT5, INT_ASPLIT6, INT_ASPLIT7, INT_ASPLIT8, "
                "INT_BSPLIT1, INT_BSPLIT2, INT_BSPLIT3, INT_BSPLIT4, INT_BSPLIT5, INT_BSPLIT6, INT_BSPLIT7, INT_BSPLIT8) VALUES "
                "(%1, '2026-03-20 08:02:00', 2, 120, 10, 50, 20, 25, 25, 0, 0, 0, 0, 45, 25, 25, 25, 0, 0, 0, 0),"
                "(%1, '2026-03-20 08:00:00', 1, 120, 10, 40, 30, 25, 25, 0, 0, 0, 0, 40, 30, 20, 30, 0, 0, 0, 0),"
                "(%1, '2026-03-21 00:00:00', 1, 100, 0, 100, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0)")
                             .arg(lc)));
        // Live records: the movements of plan classes 1 and 2.
        auto one = std::make_shared<TSTT_LC_INFO>();
        one->cx = QStringLiteral("37.5");
        one->cy = QStringLiteral("127.0");
        Set(one->Movements[0][0][0], 2, 50, 20, 3);
        Set(one->Movements[0][1][0], 17, 30, 10, 0);
        Set(one->Movements[0][2][0], 11, 35, 12, 3);
        Set(one->Movements[0][3][0], 16, 36, 13, 4);
        Set(one->Movements[0][0][1], 6, 40, 15, 4);
        FLive.insert(1, one);
        auto two = std::make_shared<TSTT_LC_INFO>();
        two->cx = QStringLiteral("37.4");
        two->cy = QStringLiteral("126.95");
        Set(two->Movements[1][7][0], 5, 30, 10, 3);
        Set(two->Movements[1][0][1], 7, 30, 10, 3, QStringLiteral("4x5")); // not a number: no arrow
        Set(two->Movements[0][0][0], 1, 30, 10, 3);
        FLive.insert(2, two);
        auto none = std::make_shared<TSTT_LC_INFO>(); // no position
        Set(none->Movements[0][0][0], 1, 30, 10, 3);
        FLive.insert(4, none);
        TPhaseHistoryHost host;
        host.MakePage = [this](QWidget *, QWidget *) {
            FPage = std::make_shared<TRecordingMapBridge>();
            return FPage;
        };
        host.StartLayerThreads = [this](const QString &area, QWidget *) { FLayerAreas << area; };
        host.LiveRecord = [this](int lc) { return FLive.value(lc); };
        host.Legend = [] {
            TMapLegend l = TMapLegend::Defaults();
            l.GreenMvmt = QColor(0x12, 0x34, 0xAB);
            l.ShowMvmtNo = false;
            return l;
        };
        SetPhaseHistoryHost(host);
        DM->G_TILE_URL = QStringLiteral("http://127.0.0.1/t/{z}/{x}/{y}.png");
        DM->G_MAP_NAME = QStringLiteral("Demo \"city\"");
        DM->G_MAP_MAX_ZOOM = 19;
        DM->G_MONITOR_URL = QStringLiteral("file:///monitor.html");
    }

    // The plan classes a controller offers and the history's layout; the main phase
    // of every plan class (-1 after the second).
    void planClassesAndLayout_data()
    {
        QTest::addColumn<int>("lc");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QList<int>>("mainPhases");
        QTest::newRow("2004") << 1 << QStringList{"일반제", "시차제"} << QList<int>{3, 5};
        QTest::newRow("2010") << 2 << QStringList{"일반제", "시차제#1", "시차제#2", "시차제#3", "시차제#4", "시차제#5"}
                              << QList<int>{2, 0, -1, -1, -1, -1};
    }

    void planClassesAndLayout()
    {
        QFETCH(int, lc);
        QFETCH(QStringList, classes);
        QFETCH(QList<int>, mainPhases);
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Phase w;
        w.SetTCDV_ID(lc == 1 ? 2 : 1); // the other type first: the list follows the type
        w.SetTCDV_ID(lc);
        QStringList offered;
        for (int i = 0; i < w.cbxGennType->count(); ++i)
            offered << w.cbxGennType->itemText(i);
        QCOMPARE(offered, classes);
        QCOMPARE(w.cbxGennType->currentIndex(), 0);
        QCOMPARE(w.lblSA_NAME->text().isEmpty(), false);
        Day(w);
        for (int i = 0; i < classes.size(); ++i) {
            w.cbxGennType->setCurrentIndex(i);
            emit w.cbxGennType->activated(i); // choosing a plan class searches
            QCOMPARE(w.lblPHASE_INFO->text(), QStringLiteral(" 현시구성 : 시작현시(%1)").arg(mainPhases.at(i)));
        }
        QCOMPARE(boxes.count(), 0);
        TGridView *h = w.gtvHistory;
        const TGridModel *m = h->GridModel();
        const int b1 = m->ColumnIndex(QStringLiteral("INT_BSPLIT1"));
        const int time = m->ColumnIndex(QStringLiteral("INT_CREDATE"));
        if (lc == 1) {
            // One line: band headers, no B splits.
            QCOMPARE(h->LinesPerRecordForTest(), 1);
            QVERIFY(h->isColumnHidden(b1));
            QVERIFY(h->Header()->BandsOnly());
            QStringList bands;
            for (const TGridBand &b : h->Header()->Bands())
                if (!h->isColumnHidden(b.Columns.first()))
                    bands << b.Caption;
            QCOMPARE(bands, QStringList({"주기운영 종료시각", "주기", "1현시", "2현시", "3현시", "4현시", "5현시", "6현시",
                                         "7현시", "8현시"}));
        } else {
            // Ring A over ring B; time and cycle two lines high; headers name the columns.
            QCOMPARE(h->LinesPerRecordForTest(), 2);
            QCOMPARE(h->LineLayout().LineOf(b1), 1);
            QCOMPARE(h->LineLayout().SlotOf(b1), h->LineLayout().SlotOf(m->ColumnIndex(QStringLiteral("INT_ASPLIT1"))));
            QCOMPARE(h->LineLayout().LinesOf(time), 2);
            QCOMPARE(h->Header()->Bands().at(2).Caption, QStringLiteral("A-1현시\nB-1현시"));
            QCOMPARE(m->headerData(b1, Qt::Horizontal).toString(), QStringLiteral("B-1현시"));
        }
        // The records of the day, oldest first.
        const QString b = lc == 1 ? QStringLiteral("40,30,20,30,0,0,0,0") : QStringLiteral("40,30,20,30,0,0,0,0");
        QCOMPARE(w.HistoryRows().size(), 2);
        QCOMPARE(w.HistoryRows().at(0).join(QLatin1Char(',')),
                 QStringLiteral("26-03-20, 08:00:00,120,40,30,25,25,0,0,0,0,") + b);
        QCOMPARE(w.HistoryRows().at(1).join(QLatin1Char(',')),
                 QStringLiteral("26-03-20, 08:02:00,120,50,20,25,25,0,0,0,0,45,25,25,25,0,0,0,0"));
        QCOMPARE(w.spStatus->text(), QStringLiteral("2") + KIT_T(T_SearchResultMsg));
        QVERIFY(w.lblTCDV_NAME->text().startsWith(QStringLiteral(" 교차로 : %1.").arg(lc)));
        QVERIFY(w.lblTCDV_NAME->text().endsWith(QStringLiteral(", ") + classes.last()));
    }

    // The phase table of plan class 1 of intersection 1: the movement rows of the live
    // record (17 as the picture of 9, 11 and 16 without picture), the pedestrian rows
    // from its steps and the earliest record's ring A splits (40, 30, 25, 25), ring
    // B on ring A's splits. Another intersection clears every cell.
    void phaseTable()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Phase w;
        SearchDay(w, 1);
        const QStringList expected{
            "2,9,11,16,,,,",     "②,17,⑪,16,,,,", "6,,,,,,,",       "⑥,,,,,,,",
            "50,30,35,36,,,,",   "40,,,,,,,",        "20,10,12,13,,,,", "15,,,,,,,",
            "3,0,3,4,,,,",       "4,,,,,,,",         "5,,,,,,,",        "4,,,,,,,",
            "24,,10,5,,,,",      "3,,,,,,,",         "7,,6,20,,,,",     "31,,,,,,,"};
        QCOMPARE(Rows16(w.PhaseCells()), expected);
        // What the grid shows: the labels and rings, and no picture for 11.
        const TGridModel *m = w.gtvPhaseInfo->GridModel();
        QCOMPARE(m->Text(0, 0), QStringLiteral("이동\n류"));
        QCOMPARE(m->Text(14, 0), QStringLiteral("보행\n점멸"));
        QCOMPARE(m->Text(3, 1), QStringLiteral("링B"));
        QCOMPARE(m->Text(6, 1), QStringLiteral("링A"));
        QCOMPARE(m->Text(7, 1), QStringLiteral("링B"));
        QCOMPARE(w.gtvPhaseInfo->rowSpan(0, 0), 4);
        QCOMPARE(w.gtvPhaseInfo->rowSpan(4, 0), 2);
        QCOMPARE(w.gtvPhaseInfo->rowSpan(0, 1), 2);
        QCOMPARE(w.gtvPhaseInfo->rowSpan(4, 1), 1);
        QCOMPARE(w.gtvPhaseInfo->Header()->Bands().first().Caption, QStringLiteral("구분"));
        // A period without records: no pedestrian times, an empty history.
        Period(w, QTime(0, 0, 0), QTime(5, 0, 0));
        w.actSearch->trigger();
        QStringList noSplits = expected.mid(0, 10);
        for (int r = 10; r < 16; ++r)
            noSplits << QStringLiteral(",,,,,,,");
        QCOMPARE(Rows16(w.PhaseCells()), noSplits);
        QCOMPARE(w.HistoryRows().size(), 0);
        QCOMPARE(w.spStatus->text(), KIT_T(T_SearchNoResultMsg));
        // Intersection 3: no live record, no steps: every cell empty.
        w.SetTCDV_ID(3);
        Day(w);
        w.actSearch->trigger();
        QCOMPARE(Rows16(w.PhaseCells()), QStringList(16, QStringLiteral(",,,,,,,")));
        QCOMPARE(w.lblPHASE_INFO->text(), QStringLiteral(" 현시구성"));
        QCOMPARE(boxes.count(), 0);
    }

    // The scripts the page gets for plan class item 1 of intersection 2: the set-up,
    // the arrow of phase 8 ring A (the arrow whose angle is not a number left out),
    // the end of loading; the page messages and the closing rule.
    void pageScripts()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Phase w;
        w.SetTCDV_ID(2);
        w.show();
        QVERIFY(FPage);
        QCOMPARE(FPage->Loads(), QStringList{DM->G_MONITOR_URL}); // the show loads the page
        Day(w);
        w.cbxGennType->setCurrentIndex(1);
        FPage->ClearScriptsForTest();
        w.actSearch->trigger();
        const QStringList expected{
            "initialize(37.4, 126.95, 17, \"http://127.0.0.1/t/{z}/{x}/{y}.png\", \"Demo \\\"city\\\"\")",
            " var MvmtLayer = new L.FeatureGroup();",
            " map.addLayer(MvmtLayer);",
            " MvmtLayer.clearLayers();",
            " map.panTo(new L.LatLng(37.4,126.95))",
            " var mvmt170 = L.simpleMovement([new L.LatLng(37.5005,127.0001), new L.LatLng(37.5003,127.0002),"
            " new L.LatLng(37.5001,127.0003), new L.LatLng(37.5002,127.0004)], { color:\"#1234AB\",   label: false,"
            "   text : { text: L.Mvmt.circleNum[4], attr: {visibility:\"visible\"}},    headAngle: 45, endAngle: -90.5 }); ",
            " if (!MvmtLayer.hasLayer(mvmt170)) { MvmtLayer.addLayer(mvmt170); }",
            " window.loadEnd();"};
        QCOMPARE(FPage->Scripts(), expected);
        QCOMPARE(FPage->Loads().size(), 2);
        QCOMPARE(w.Lat(), QStringLiteral("37.4"));
        QVERIFY(!w.IsLoading());

        // Layer messages: loading until both layers are in; closing refused meanwhile.
        FPage->SetIsLoading(true);
        QVERIFY(w.PageMessage(QStringLiteral("getLimitedNodeLink"), {QStringLiteral("126.9,37.3,127.0,37.5")}));
        QCOMPARE(FLayerAreas.last(), QStringLiteral("126.9,37.3,127.0,37.5"));
        QVERIFY(w.PageMessage(QStringLiteral("loadEndEx"), {QStringLiteral("link")}));
        QVERIFY(w.IsLoading());
        QVERIFY(!w.actExport->isEnabled());
        QVERIFY(!w.actSaveMapView->isEnabled());
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(w.PageMessage(QStringLiteral("loadEndEx"), {QStringLiteral("node")}));
        QVERIFY(!w.IsLoading());
        QVERIFY(w.actExport->isEnabled());
        QVERIFY(!w.PageMessage(QStringLiteral("other"), {}));
        // The refresh clears both flags: one layer alone loads again.
        FPage->SetAutoLoadEndForTest(false);
        w.actWebViewRefresh->setEnabled(true);
        w.actWebViewRefresh->trigger();
        QVERIFY(w.PageMessage(QStringLiteral("loadEndEx"), {QStringLiteral("node")}));
        QVERIFY(w.IsLoading());
        // A page that fails to load ends the loading: the window closes.
        w.PageLoadFailed();
        QVERIFY(!w.IsLoading());
        FPage->SetAutoLoadEndForTest(true);
        QCOMPARE(boxes.count(), 0);
    }

    // An intersection without a map position: no page script, the loading ends.
    void noPosition()
    {
        TfrmTCDV_HS_Phase w;
        w.SetTCDV_ID(4);
        w.show();
        Day(w);
        FPage->ClearScriptsForTest();
        ScriptedMsgDlg boxes;
        w.actSearch->trigger();
        QCOMPARE(FPage->Scripts(), QStringList());
        QVERIFY(!w.IsLoading());
    }

    // No intersection, a reversed period: their messages; nothing queried, the page
    // not loaded.
    void checks()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Phase w;
        Day(w);
        const int loads = FPage->Loads().size();
        qint64 before = SelectsRun();
        w.actSearch->trigger();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QCOMPARE(boxes.last().caption, KIT_T(T_SelectIntCaption));
        w.SetTCDV_ID(1);
        Period(w, QTime(12, 0, 0), QTime(12, 0, 0));
        before = SelectsRun();
        w.actSearch->trigger();
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        QCOMPARE(FPage->Loads().size(), loads);
    }

    // The server drops the connection: the search runs on the reopened one.
    void droppedConnection()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Phase w;
        w.SetTCDV_ID(1);
        Day(w);
        const qint64 id = ConsoleSessionId();
        {
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.HistoryRows().size(), 2);
        QCOMPARE(w.lblPHASE_INFO->text(), QStringLiteral(" 현시구성 : 시작현시(3)"));
        QCOMPARE(Rows16(w.PhaseCells()).at(12), QStringLiteral("24,,10,5,,,,"));
    }

    // A search whose records cannot be read: the database's message, once, and the
    // history, its status pane, the phase table and the page of the last search stay;
    // with the table back the same search reads them again.
    void failedReadKeepsTheSearch()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_HS_Phase w;
        SearchDay(w, 1);
        QCOMPARE(boxes.count(), 0);
        const QList<QStringList> history = w.HistoryRows();
        QCOMPARE(history.size(), 2);
        const QStringList cells = Rows16(w.PhaseCells());
        QCOMPARE(cells.at(12), QStringLiteral("24,,10,5,,,,"));
        const QString status = w.spStatus->text();
        const QString phase = w.lblPHASE_INFO->text();
        QVERIFY(FPage);
        const qsizetype loads = FPage->Loads().size();
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_INTOPERATERST TO SCS_L_INTOPERATERST_AWAY")));
        w.actSearch->trigger();
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_INTOPERATERST_AWAY TO SCS_L_INTOPERATERST")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
        QCOMPARE(w.HistoryRows(), history);
        QCOMPARE(Rows16(w.PhaseCells()), cells);
        QCOMPARE(w.spStatus->text(), status);
        QCOMPARE(w.lblPHASE_INFO->text(), phase);
        QCOMPARE(FPage->Loads().size(), loads);

        w.actSearch->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(w.HistoryRows(), history);
        QCOMPARE(Rows16(w.PhaseCells()), cells);
    }

    // The workbook: the phase table, the history and the map picture from row 1,
    // column 1 to row 19, column 6, in Korean (2004) and English (2010); the
    // temporary copies stay in the working folder. The history is written as its
    // grid draws it: a 2004 controller's ring A in one row under band and column
    // captions; any other's ring A over ring B, two lines per record under one row
    // of captions.
    void exportWorkbook_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("phaseBands");
        QTest::addColumn<int>("firstRow");               // the first history row checked
        QTest::addColumn<QList<QStringList>>("history"); // from there: captions, then the first record
        QTest::addColumn<int>("historyRows");
        QTest::newRow("Korean, 2004")
            << int(TsiLangDispatcher::LangKorean) << 1 << QStringList{"현시구성", "현시운영이력", "Map"}
            << QStringList{"구분", "", "1현시", "2현시", "3현시", "4현시", "5현시", "6현시", "7현시", "8현시"} << 1
            << QList<QStringList>{{"주기운영 종료시각", "주기", "A-1현시", "A-2현시", "A-3현시", "A-4현시", "A-5현시",
                                   "A-6현시", "A-7현시", "A-8현시"},
                                  {"26-03-20, 08:00:00", "120", "40", "30", "25", "25", "0", "0", "0", "0"}}
            << 2 + 2;
        QTest::newRow("English, 2010")
            << int(TsiLangDispatcher::LangEnglish) << 2 << QStringList{"Phase", "Operation History", "Map"}
            << QStringList{"Items", "", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"} << 0
            << QList<QStringList>{{"Collect Time", "Cycle Length", "A-P1\nB-P1", "A-P2\nB-P2", "A-P3\nB-P3",
                                   "A-P4\nB-P4", "A-P5\nB-P5", "A-P6\nB-P6", "A-P7\nB-P7", "A-P8\nB-P8"},
                                  {"26-03-20, 08:00:00", "120", "40", "30", "25", "25", "0", "0", "0", "0"},
                                  {"", "", "40", "30", "20", "30", "0", "0", "0", "0"}}
            << 1 + 2 * 2;
    }

    void exportWorkbook()
    {
        QFETCH(int, language);
        QFETCH(int, lc);
        QFETCH(QStringList, names);
        QFETCH(QStringList, phaseBands);
        QFETCH(int, firstRow);
        QFETCH(QList<QStringList>, history);
        QFETCH(int, historyRows);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        struct TKoreanAgain
        {
            ~TKoreanAgain() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
        } again;
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_HS_Phase w;
        w.resize(1400, 900);
        w.show();
        w.SetTCDV_ID(lc);
        Day(w);
        w.actSearch->trigger();
        const QString file = FDir.filePath(QStringLiteral("phase%1.xlsx").arg(lc));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName, w.windowTitle());
        QCOMPARE(files.last().defaultExtension, QStringLiteral("xlsx"));
        QCOMPARE(DialogFolder(), FDir.path());
        const QJsonObject book = CoreKit::ReadWorkbook(file);
        const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
        QCOMPARE(sheets.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(sheets.at(i).toArray().at(0).toString(), names.at(i));
        QCOMPARE(book.value(QStringLiteral("active")).toInt(), 0); // the phase sheet is active
        const QJsonArray phase = sheets.at(0).toArray();
        QCOMPARE(Row(phase, 0), phaseBands);
        QCOMPARE(phase.at(1).toArray().size(), 2 + 16);
        if (lc == 1) {
            QCOMPARE(Row(phase, 2).mid(0, 6), QStringList({"이동\n류", "링A", "2", "9", "11", "16"}));
            QCOMPARE(Row(phase, 2 + 12).mid(0, 6), QStringList({"보행", "링A", "24", "", "10", "5"}));
            QCOMPARE(Row(phase, 2 + 15).mid(0, 3), QStringList({"보행\n점멸", "링B", "31"}));
        } else {
            QCOMPARE(Row(phase, 2).mid(0, 3), QStringList({"Move\nment", "A", "1"}));
            QCOMPARE(Row(phase, 2 + 1).mid(0, 3), QStringList({"Move\nment", "A", "①"}));
        }
        const QJsonArray historySheet = sheets.at(1).toArray();
        for (int r = 0; r < history.size(); ++r)
            QCOMPARE(Row(historySheet, firstRow + r), history.at(r));
        QCOMPARE(historySheet.at(1).toArray().size(), historyRows);
        const QJsonArray map = sheets.at(2).toArray();
        QCOMPARE(map.at(1).toArray().size(), 0);
        QCOMPARE(map.at(2).toArray(), QJsonArray({QJsonArray({"Map", 0, 0, 0, 0, 18, 5, 0, 0})}));
        for (const char *temp : {"temp_tcdv_hs_phase_info.xlsx", "temp_tcdv_hs_phase_history.xlsx", "temp_tcdv_hs_phase_map.bmp"})
            QVERIFY2(QFileInfo::exists(GetAppDataPath() + QString::fromLatin1(temp)), temp);
        // Then the offer to open the file (answered No).
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));
    }

    // A target that cannot be replaced: the save-failed message, the old one kept,
    // then the offer to open the file all the same. The map picture alone.
    void targetInUseAndMapPicture()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_HS_Phase w;
        SearchDay(w, 1);
        const QString busy = FDir.filePath(QStringLiteral("busy.xlsx"));
        QVERIFY(QDir().mkpath(busy + QStringLiteral("/inside")));
        files.enqueue(busy);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).caption, QStringLiteral("저장 실패"));
        QCOMPARE(boxes.requests().at(0).text, QStringLiteral("다른 프로세스가 파일을 사용중입니다.\r\n확인바랍니다."));
        QCOMPARE(boxes.requests().at(0).kind, mkError);
        QCOMPARE(boxes.requests().at(1).text, KIT_T(T_FileOpenMsg));
        QVERIFY(QFileInfo(busy + QStringLiteral("/inside")).isDir());

        const QString bmp = FDir.filePath(QStringLiteral("map.bmp"));
        QFile old(bmp);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        files.enqueue(bmp);
        w.actSaveMapView->trigger();
        QCOMPARE(files.last().defaultExtension, QStringLiteral("bmp"));
        QImage saved;
        QVERIFY(saved.load(bmp, "BMP"));
        QCOMPARE(saved.size(), w.pnlMapView->size());
    }

    // The opener of the main window's action: the intersection set, no search.
    void opener()
    {
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TfrmTCDV_HS_Phase"));
        QVERIFY(hooks);
        TOpenContext ctx;
        ctx.Caption = QStringLiteral("현시운영이력조회");
        QWidget *opened = hooks->Create(ctx);
        TOpenArgs a;
        a.TCDV_ID = 2;
        const qint64 before = SelectsRun();
        TMainOpeners::Apply(*hooks, opened, a);
        auto *w = static_cast<TfrmTCDV_HS_Phase *>(opened);
        QCOMPARE(w->TCDV_ID(), 2);
        QCOMPARE(w->cbxGennType->count(), 6);
        QCOMPARE(opened->windowTitle(), ctx.Caption);
        QVERIFY(w->HistoryRows().isEmpty());
        QVERIFY(SelectsRun() - before < 10); // names and type only
        // The page's refresh and developer tools only in admin mode.
        QVERIFY(!w->btnWebViewRefresh->isVisibleTo(w) && !w->actShowDevTool->isEnabled());
        delete opened;
        DM->G_ADMIN_MODE = true;
        TfrmTCDV_HS_Phase admin;
        DM->G_ADMIN_MODE = false;
        QVERIFY(admin.btnWebViewRefresh->isVisibleTo(&admin) && admin.btnShowDevTools->isVisibleTo(&admin));
        QVERIFY(admin.actWebViewRefresh->isEnabled() && admin.actShowDevTool->isEnabled());
        admin.actShowDevTool->trigger();
        QCOMPARE(FPage->DevToolsOpenedForTest(), 1);
    }
};

QTEST_MAIN(TestPhaseHistory)
#include "tst_phase_history.moc"

// The traffic analysis window on the demo city and the generator's rows of two days
// ending on a fixed day. Intersection 13 has detector channels 1 to 18 with a row every
// 5 minutes (channel 12 never reported); intersections 1 and 2 have intersection
// traffic rows every 5 minutes for their four approaches.
//   - each series equals its detector's or movement's rows in time order over midnight,
//     as whole numbers; the track bar takes the longest series; a detector without rows
//     makes no series; the titles and the palette from index 1;
//   - the checks (intersection, detectors, movements, period) and their messages with
//     nothing queried; the movement search on the intersection last set; Enter in the
//     number edit; a connection the server dropped; a failed read that keeps the
//     chart and legend;
//   - the legend: ticks and the Y maximum, All and Reverse, the chart kind, the series
//     dialog (OK and Cancel), the shared tick-column header flag, the 3D controls, the
//     panel popup;
//   - the export of one sheet with the picture "Chart", and a target in use.
#include <QAbstractAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "ChartPixels.h"
#include "HistoryFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "foundation/QuorvalBase.h"
#include "history/AnalysisChartView.h"
#include "history/DetectorSql.h"
#include "history/HistoryWindows.h"
#include "windowkit/TrafficChart.h"
#include "history/untEmAnalysis.h"
#include "history/untGrph_Prop.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

void Period(TfrmEmAnalysis &w, const QDateTime &from, const QDateTime &to)
{
    w.edtFromYmd->setDate(from.date());
    w.edtFromHms->setTime(from.time());
    w.edtToYmd->setDate(to.date());
    w.edtToHms->setTime(to.time());
}

// Ticks exactly the listed channels of the detector list.
void TickDetectors(TfrmEmAnalysis &w, const QList<int> &channels)
{
    for (int r = 0; r < w.mmTFDT->RecordCount(); ++r)
        w.mmTFDT->SetValue(r, 0, channels.contains(w.mmTFDT->Value(r, 1).toInt()) ? QStringLiteral("Y") : QStringLiteral("N"));
}

// Ticks exactly the listed (direction, movement) rows of the movement list.
void TickMovements(TfrmEmAnalysis &w, const QList<QPair<int, int>> &moves)
{
    for (int r = 0; r < w.mmMvmt->RecordCount(); ++r)
        w.mmMvmt->SetValue(r, 0, moves.contains(qMakePair(w.mmMvmt->Value(r, 1).toInt(), w.mmMvmt->Value(r, 2).toInt()))
                                     ? QStringLiteral("Y")
                                     : QStringLiteral("N"));
}

void TickMeasures(TfrmEmAnalysis &w, const QStringList &boxes)
{
    for (const char *b : {"chxTFDT_WGHVOL", "chxTFDT_WGHSPD", "chxTFDT_OCC", "chxTFDT_WGHDS", "chxTFDT_VOL_STT",
                          "chxTFDT_SPD_STT", "chxTFDT_OCC_STT", "chxTFDT_DS_STT", "chxINT_VOL", "chxINT_SPD", "chxINT_OCC",
                          "chxINT_DS", "chxINT_QL", "chxINT_VOL_STT", "chxINT_SPD_STT", "chxINT_OCC_STT", "chxINT_DS_STT",
                          "chxINT_QL_STT"})
        w.MeasureBox(QString::fromLatin1(b))->setChecked(boxes.contains(QString::fromLatin1(b)));
}

// "label=value" of every point of a series.
QStringList Points(const TAnalysisSeries &s)
{
    QStringList p;
    for (const auto &pt : s.Points)
        p << pt.Label + QLatin1Char('=') + QString::number(pt.Value);
    return p;
}

QStringList Titles(const TfrmEmAnalysis &w)
{
    QStringList t;
    for (const auto &s : w.Series())
        t << s.Title;
    return t;
}

QStringList LegendTexts(const TfrmEmAnalysis &w)
{
    QStringList t;
    for (int i = 0; i < w.lstItems->count(); ++i)
        t << w.lstItems->item(i)->text();
    return t;
}

const QDateTime kFrom(QDate(2026, 3, 13), QTime(22, 0, 0));
const QDateTime kTo(QDate(2026, 3, 14), QTime(2, 0, 0));

} // namespace

class TestAnalysisWindow : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

    // A window on intersection 13 charting the volume and occupancy of channels 3, 5
    // and 12 over midnight.
    void DetectorChart(TfrmEmAnalysis &w)
    {
        w.SetTCDV_ID(13);
        TickDetectors(w, {3, 5, 12});
        TickMeasures(w, {"chxTFDT_WGHVOL", "chxTFDT_OCC"});
        Period(w, kFrom, kTo);
        QVERIFY(w.actDrawTfdtChartExecute());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_analysis_window"), 2));
        RegisterHistoryWindows();
        SetFileOpenerForTest([](const QString &, const QString &) { return true; });
    }

    // ---------------------------------------------------------------- series

    void detectorRawSeries()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        DetectorChart(w);
        QCOMPARE(boxes.count(), 0);
        // Channel 12 has no rows: no series. List order, then measure order.
        const QStringList titles{"TDFT#3 교통량", "TDFT#3 점유율", "TDFT#5 교통량", "TDFT#5 점유율"};
        QCOMPARE(Titles(w), titles);
        QCOMPARE(LegendTexts(w), titles);
        for (int i = 0; i < w.lstItems->count(); ++i)
            QCOMPARE(w.lstItems->item(i)->checkState(), Qt::Checked);
        // Each series: its channel's rows in time order, from 22:00 over midnight to 02:00.
        const QString sql = QStringLiteral(
            "SELECT CONCAT(DATE_FORMAT(TFDT_CREDATE, '%H:%i:%s'), '=', %1) FROM SCS_L_TFDT WHERE INT_LCNO = 13"
            " AND TFDT_NO = %2 AND TFDT_CREDATE BETWEEN '2026-03-13 22:00:00' AND '2026-03-14 02:00:00' ORDER BY TFDT_CREDATE");
        const QStringList ch3 = Rows(sql.arg("TFDT_WGHVOL").arg(3));
        QCOMPARE(ch3.size(), 49);
        QCOMPARE(ch3.first().section('=', 0, 0), QStringLiteral("22:00:00"));
        QCOMPARE(ch3.at(24).section('=', 0, 0), QStringLiteral("00:00:00"));
        QCOMPARE(Points(w.Series().at(0)), ch3);
        QCOMPARE(Points(w.Series().at(1)), Rows(sql.arg("TFDT_OCC").arg(3)));
        QCOMPARE(Points(w.Series().at(2)), Rows(sql.arg("TFDT_WGHVOL").arg(5)));
        QCOMPARE(Points(w.Series().at(3)), Rows(sql.arg("TFDT_OCC").arg(5)));
        // The track bar and the bottom axis take the longest series.
        QCOMPARE(w.trbTfdt->maximum(), 49);
        QCOMPARE(w.trbTfdt->value(), 49);
        QCOMPARE(w.DBChart->BottomMax(), 49.0);
        w.trbTfdt->setValue(10);
        QCOMPARE(w.DBChart->BottomMax(), 10.0);
        // Colours from palette index 1 on, white skipped, in creation order.
        const QList<QColor> palette = ChartPalette();
        QList<QColor> expected;
        for (int i = 1; expected.size() < 4; ++i)
            if (palette.at(i) != QColor(Qt::white))
                expected << palette.at(i);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(w.Series().at(k).Color, expected.at(k));
            QCOMPARE(w.DBChart->Chart()->Colour(k), expected.at(k));
        }
        // The left axis from 0 to 1.05 times the largest value.
        const double largest = Number(QStringLiteral(
            "SELECT MAX(GREATEST(TFDT_WGHVOL, TFDT_OCC)) FROM SCS_L_TFDT WHERE INT_LCNO = 13 AND TFDT_NO IN (3, 5)"
            " AND TFDT_CREDATE BETWEEN '2026-03-13 22:00:00' AND '2026-03-14 02:00:00'"));
        QCOMPARE(w.DBChart->LeftMin(), 0.0);
        QCOMPARE(w.DBChart->LeftMax(), largest * 1.05);
        QCOMPARE(w.DBChart->Chart()->BottomLabel(24), QStringLiteral("00:00:00"));
        QVERIFY(w.actExport->isEnabled());
        QVERIFY(w.actAttr->isEnabled());

        // A second search frees the series and starts at colour 1 again.
        TickMeasures(w, {"chxTFDT_WGHSPD"});
        TickDetectors(w, {12});
        QVERIFY(w.actDrawTfdtChartExecute());
        QVERIFY(w.Series().isEmpty());
        QCOMPARE(w.lstItems->count(), 0);
        QCOMPARE(w.DBChart->SeriesCount(), 0);
        QVERIFY(!w.actExport->isEnabled());
    }

    // Movements of intersection 1: through north and left east, volume and queue length.
    void movementRawSeries()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        w.SetTCDV_ID(1);
        w.cbxDataType->setCurrentIndex(1);
        QCOMPARE(w.pcCondition->currentIndex(), 1);
        TickMovements(w, {{1, 1}, {2, 2}});
        TickMeasures(w, {"chxINT_VOL", "chxINT_QL"});
        Period(w, kFrom, kTo);
        QVERIFY(w.actDrawMvmtChartExecute());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(Titles(w), (QStringList{"이동류[북:직진] 교통량", "이동류[북:직진] 대기길이", "이동류[동:좌회전] 교통량",
                                         "이동류[동:좌회전] 대기길이"}));
        // Whole numbers: the nearest one of the stored value.
        const QString sql = QStringLiteral(
            "SELECT CONCAT(DATE_FORMAT(INT_CREDATE, '%H:%i:%s'), '=', CAST(FLOOR(%1 + 0.5) AS SIGNED)) FROM SCS_L_INTTRAFFIC"
            " WHERE INT_LCNO = 1 AND INT_DIR1 = %2 AND INT_DIR2 = %3"
            " AND INT_CREDATE BETWEEN '2026-03-13 22:00:00' AND '2026-03-14 02:00:00' ORDER BY INT_CREDATE");
        const QStringList queue = Rows(sql.arg("INT_QL").arg(1).arg(1));
        QCOMPARE(queue.size(), 49);
        QCOMPARE(Points(w.Series().at(0)), Rows(sql.arg("INT_SUMVOL").arg(1).arg(1)));
        QCOMPARE(Points(w.Series().at(1)), queue);
        QCOMPARE(Points(w.Series().at(3)), Rows(sql.arg("INT_QL").arg(2).arg(2)));
        QVERIFY(Number(QStringLiteral("SELECT COUNT(*) FROM SCS_L_INTTRAFFIC WHERE INT_LCNO = 1 AND INT_QL <> FLOOR(INT_QL)"))
                > 0);
        QCOMPARE(w.trbTfdt->maximum(), 49);

        // The English texts of the list name the codes.
        QCOMPARE(TGridModel::ItemText(w.mmMvmt->Column(1), 7), QStringLiteral("남서"));
        QCOMPARE(TGridModel::ItemText(w.mmMvmt->Column(1), 8), QStringLiteral("북서"));
        QCOMPARE(w.mmMvmt->RecordCount(), 16);
    }

    // The statistics of a period kind, searched over the window's start and end: each
    // series equals its rows in stored-time order with the kind's time text, rounded.
    // The month-end rows are our own: their texts ("28, ..." then "01, ...") sort the
    // other way round.
    void statisticsSeries_data()
    {
        QTest::addColumn<bool>("detectors");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("expected"); // independent SQL: "text=value" in time order
        QTest::addColumn<int>("points");
        const QString detector = QStringLiteral(
            "SELECT CONCAT(DATE_FORMAT(TFDT_CREDATE, '%1'), '=', CAST(FLOOR(%2 + 0.5) AS SIGNED)) FROM SCS_S_TFDTTRAFFIC%3"
            " WHERE INT_LCNO = 13 AND TFDT_NO = %4 AND TFDT_CREDATE BETWEEN '%5' AND '%6' ORDER BY TFDT_CREDATE");
        const QString movement = QStringLiteral(
            "SELECT CONCAT(DATE_FORMAT(INT_CREDATE, '%1'), '=', CAST(FLOOR(%2 + 0.5) AS SIGNED)) FROM SCS_S_INTTRAFFIC%3"
            " WHERE INT_LCNO = 2 AND INT_DIR1 = 4 AND INT_DIR2 = 2 AND INT_CREDATE BETWEEN '%4' AND '%5' ORDER BY INT_CREDATE");
        const QDateTime dayStart(QDate(2026, 3, 13), QTime(0, 0)), dayEnd(QDate(2026, 3, 14), QTime(23, 59, 59));
        const QString a = kFrom.toString("yyyy-MM-dd HH:mm:ss"), b = kTo.toString("yyyy-MM-dd HH:mm:ss");
        const QString c = dayStart.toString("yyyy-MM-dd HH:mm:ss"), d = dayEnd.toString("yyyy-MM-dd HH:mm:ss");
        QTest::newRow("detector, 15 minutes over midnight")
            << true << 0 << "chxTFDT_SPD_STT" << kFrom << kTo << "TDFT#3 평균속도" << "일, 시:분"
            << detector.arg("%d, %H:%i", "TFDT_SPD", "15MIN", "3", a, b) << 17;
        QTest::newRow("detector, 15 minutes over a month's end")
            << true << 0 << "chxTFDT_VOL_STT" << QDateTime(QDate(2026, 2, 28), QTime(23, 0))
            << QDateTime(QDate(2026, 3, 1), QTime(1, 0)) << "TDFT#4 교통량합계" << "일, 시:분"
            << QStringLiteral("28, 23:45=40|01, 00:00=12|01, 00:15=7") << 3;
        QTest::newRow("detector, hours") << true << 1 << "chxTFDT_DS_STT" << dayStart << dayEnd << "TDFT#3 평균포화도"
                                         << "일, 시" << detector.arg("%d, %H", "TFDT_DS", "HOUR", "3", c, d) << 48;
        QTest::newRow("detector, days") << true << 2 << "chxTFDT_OCC_STT" << dayStart << dayEnd << "TDFT#3 평균점유율"
                                        << "일" << detector.arg("%d", "TFDT_OCC", "DAY", "3", c, d) << 2;
        QTest::newRow("detector, months") << true << 3 << "chxTFDT_VOL_STT" << QDateTime(QDate(2026, 3, 1), QTime(0, 0))
                                          << dayEnd << "TDFT#3 교통량합계"
                                          << "월" << detector.arg("%m", "TFDT_VOL", "MON", "3", "2026-03-01", d) << 1;
        QTest::newRow("movement, 15 minutes") << false << 0 << "chxINT_QL_STT" << kFrom << kTo
                                              << "이동류[서:좌회전] 평균대기길이" << "일, 시:분"
                                              << movement.arg("%d, %H:%i", "INT_QL", "15MIN", a, b) << 17;
        QTest::newRow("movement, hours") << false << 1 << "chxINT_OCC_STT" << dayStart << dayEnd
                                         << "이동류[서:좌회전] 평균점유율" << "일, 시"
                                         << movement.arg("%d, %H", "INT_OCC", "HOUR", c, d) << 48;
    }

    void statisticsSeries()
    {
        QFETCH(bool, detectors);
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, expected);
        QFETCH(int, points);
        QVERIFY(Exec(QStringLiteral(
            "INSERT IGNORE INTO SCS_S_TFDTTRAFFIC15MIN (INT_LCNO, TFDT_NO, TFDT_CREDATE, TFDT_VOL) VALUES"
            " (13, 4, '2026-02-28 23:45:00', 40), (13, 4, '2026-03-01 00:00:00', 12), (13, 4, '2026-03-01 00:15:00', 7)")));
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        w.SetTCDV_ID(detectors ? 13 : 2);
        TickDetectors(w, {3, 4});
        TickMovements(w, {{4, 2}});
        TickMeasures(w, {box});
        Period(w, from, to);
        if (detectors) {
            w.pgctlTfdtDataItems->setCurrentIndex(1);
            w.cbxSearchType->setCurrentIndex(kind);
            QVERIFY(w.actDrawTfdtChartExecute());
        } else {
            w.cbxDataType->setCurrentIndex(1);
            w.pgctlIntDataItems->setCurrentIndex(1);
            w.cbxINTSearchType->setCurrentIndex(kind);
            QVERIFY(w.actDrawMvmtChartExecute());
        }
        QCOMPARE(boxes.count(), 0);
        const QStringList rows = expected.startsWith(QStringLiteral("SELECT")) ? Rows(expected) : expected.split('|');
        QCOMPARE(rows.size(), points);
        QVERIFY(!w.Series().isEmpty());
        QTEST(w.Series().first().Title, "title");
        QCOMPARE(Points(w.Series().first()), rows);
        QCOMPARE(w.trbTfdt->maximum(), points);
        QTEST(w.DBChart->Chart()->Chart()->axes(Qt::Horizontal).value(0)->titleText(), "axis");
    }

    // No measure ticked: rows are found, no series is made, the track bar counts them.
    void searchWithoutMeasures()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.SetTCDV_ID(13);
        TickDetectors(w, {1, 2});
        TickMeasures(w, {});
        Period(w, QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0)), QDateTime(QDate(2026, 3, 14), QTime(10, 59, 59)));
        QVERIFY(w.actDrawTfdtChartExecute());
        QVERIFY(w.Series().isEmpty());
        QCOMPARE(w.lstItems->count(), 0);
        QCOMPARE(w.trbTfdt->maximum(), 12);
    }

    // English: codes 7 and 8 read South-West and North-West in both lists, the titles
    // and the period kinds follow the language (a language change included).
    void englishTexts()
    {
        ScriptedMsgDlg boxes;
        struct TKoreanAgain
        {
            ~TKoreanAgain() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
        } korean;
        TfrmEmAnalysis w;
        w.show();
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        w.SetTCDV_ID(13);
        const auto row = [&](int channel, const char *column) {
            for (int r = 0; r < w.mmTFDT->RecordCount(); ++r)
                if (w.mmTFDT->Value(r, QStringLiteral("TFDT_NO")).toInt() == channel)
                    return w.mmTFDT->Text(r, w.mmTFDT->ColumnIndex(QString::fromLatin1(column)));
            return QString();
        };
        QCOMPARE(row(15, "TFDT_DIR"), QStringLiteral("South-West"));
        QCOMPARE(row(16, "TFDT_DIR"), QStringLiteral("North-West"));
        QCOMPARE(row(16, "TFDT_USE"), QStringLiteral("Etc"));
        QCOMPARE(row(3, "TFDT_USE"), QStringLiteral("Queue"));
        QCOMPARE(TGridModel::ItemText(w.mmMvmt->Column(1), 7), QStringLiteral("South-West"));
        QCOMPARE(TGridModel::ItemText(w.mmMvmt->Column(1), 8), QStringLiteral("North-West"));
        QCOMPARE(w.cbxChartType->itemText(0), QStringLiteral("Line Chart"));

        TickDetectors(w, {3});
        TickMeasures(w, {"chxTFDT_VOL_STT", "chxINT_VOL"});
        Period(w, QDateTime(QDate(2026, 3, 13), QTime(0, 0)), QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
        w.pgctlTfdtDataItems->setCurrentIndex(1);
        w.cbxSearchType->setCurrentIndex(1);
        QCOMPARE(w.cbxSearchType->currentText(), KIT_T(T_SRCHTYPE_TFDTHOURLYTRAFFIC));
        QVERIFY(w.actDrawTfdtChartExecute());
        QCOMPARE(Titles(w), QStringList{"TDFT#3 Total Volume"});
        QCOMPARE(w.Series().first().Points.size(), 48);
        QCOMPARE(w.Series().first().Points.first().Label, QStringLiteral("13, 00"));
        QCOMPARE(w.DBChart->Chart()->Chart()->axes(Qt::Horizontal).value(0)->titleText(), QStringLiteral("Day, Hour"));

        w.SetTCDV_ID(1);
        TickMovements(w, {{1, 1}});
        QVERIFY(w.actDrawMvmtChartExecute());
        QCOMPARE(Titles(w), QStringList{"Movement[North:Through] Volume"});
    }

    // ---------------------------------------------------------------- checks

    void checks()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        // No intersection: its message, nothing read.
        qint64 before = SelectsRun();
        QVERIFY(!w.actDrawTfdtChartExecute());
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QVERIFY(!w.actDrawMvmtChartExecute());
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QCOMPARE(SelectsRun(), before);

        // Every detector unticked: the detector message; no movement: the direction message.
        w.SetTCDV_ID(13);
        QCOMPARE(w.mmTFDT->RecordCount(), 18);
        TickDetectors(w, {});
        before = SelectsRun();
        QVERIFY(!w.actDrawTfdtChartExecute());
        QCOMPARE(boxes.last().text, KIT_T(T_SelectDetMsg));
        QCOMPARE(boxes.last().caption, KIT_T(T_SelectDetCaption));
        QVERIFY(!w.actDrawMvmtChartExecute());
        QCOMPARE(boxes.last().text, QStringLiteral("접근로방향을 선택하세요"));
        QCOMPARE(boxes.last().caption, QStringLiteral("접근로방향 선택 오류"));
        QCOMPARE(boxes.last().kind, mkInformation);

        // A reversed period, and equal instants: the period message.
        TickDetectors(w, {1});
        TickMovements(w, {{1, 1}});
        for (const auto &[from, to] : {std::pair{kTo, kFrom}, std::pair{kFrom, kFrom}}) {
            Period(w, from, to);
            QVERIFY(!w.actDrawTfdtChartExecute());
            QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
            QVERIFY(!w.actDrawMvmtChartExecute());
            QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        }
        QCOMPARE(SelectsRun(), before);
    }

    // The movement search takes the intersection last set, not a number typed since;
    // Enter in the number edit sets it and draws the detector chart, on either page.
    void intersectionLastSet()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        w.SetTCDV_ID(1);
        w.edtTCDV->setText(QStringLiteral("2"));
        QCOMPARE(w.TCDV_ID(), 1);
        w.cbxDataType->setCurrentIndex(1);
        TickMovements(w, {{3, 1}});
        TickMeasures(w, {"chxINT_VOL", "chxTFDT_WGHVOL"});
        Period(w, kFrom, kTo);
        QVERIFY(w.actDrawMvmtChartExecute());
        QCOMPARE(Points(w.Series().at(0)),
                 Rows("SELECT CONCAT(DATE_FORMAT(INT_CREDATE, '%H:%i:%s'), '=', INT_SUMVOL) FROM SCS_L_INTTRAFFIC"
                      " WHERE INT_LCNO = 1 AND INT_DIR1 = 3 AND INT_DIR2 = 1"
                      " AND INT_CREDATE BETWEEN '2026-03-13 22:00:00' AND '2026-03-14 02:00:00' ORDER BY INT_CREDATE"));

        w.edtTCDV->setText(QStringLiteral("13"));
        QCOMPARE(w.mmTFDT->RecordCount(), 18);
        TickDetectors(w, {7});
        w.edtTCDV->setFocus();
        QTest::keyClick(w.edtTCDV, Qt::Key_Return);
        QCOMPARE(w.TCDV_ID(), 13);
        QCOMPARE(w.pcCondition->currentIndex(), 1);
        QCOMPARE(Titles(w), QStringList{"TDFT#7 교통량"});
        QCOMPARE(boxes.count(), 0);

        // Enter in a ticked measure box draws the chart of the page shown (movements).
        w.SetTCDV_ID(1);
        w.MeasureBox(QStringLiteral("chxINT_VOL"))->setFocus();
        QTest::keyClick(w.MeasureBox(QStringLiteral("chxINT_VOL")), Qt::Key_Return);
        QCOMPARE(Titles(w), QStringList{"이동류[남:직진] 교통량"});
    }

    // The server drops the connection: the chart is read on the reopened one.
    void droppedConnection()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.SetTCDV_ID(13);
        TickDetectors(w, {3});
        TickMeasures(w, {"chxTFDT_WGHVOL"});
        Period(w, kFrom, kTo);
        const qint64 id = ConsoleSessionId();
        {
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        QVERIFY(w.actDrawTfdtChartExecute());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.Series().size(), 1);
        QCOMPARE(w.Series().first().Points.size(), 49);
    }

    // A chart whose rows cannot be read: the database's message, and the chart and
    // legend of the last search stay (never an empty chart in place of the error);
    // with the table back the same search draws again.
    void failedReadKeepsChart()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        DetectorChart(w);
        const int series = w.DBChart->SeriesCount();
        const int legend = w.lstItems->count();
        QVERIFY(series > 0);
        QCOMPARE(legend, series);
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_TFDT TO SCS_L_TFDT_AWAY")));
        w.actDrawTfdtChartExecute();
        QVERIFY(Exec(QStringLiteral("RENAME TABLE SCS_L_TFDT_AWAY TO SCS_L_TFDT")));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
        QCOMPARE(w.DBChart->SeriesCount(), series);
        QCOMPARE(w.lstItems->count(), legend);
        QVERIFY(w.actDrawTfdtChartExecute());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(w.DBChart->SeriesCount(), series);
    }

    // ---------------------------------------------------------------- legend

    void legendTicksAndYMaximum()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        DetectorChart(w);
        QList<double> maxima;
        for (int k = 0; k < 4; ++k)
            maxima << Number(QStringLiteral("SELECT MAX(%1) FROM SCS_L_TFDT WHERE INT_LCNO = 13 AND TFDT_NO = %2"
                                            " AND TFDT_CREDATE BETWEEN '2026-03-13 22:00:00' AND '2026-03-14 02:00:00'")
                                 .arg(k % 2 ? "TFDT_OCC" : "TFDT_WGHVOL")
                                 .arg(k < 2 ? 3 : 5));
        // Unticking a series hides it and rescales to the visible ones.
        const int top = int(std::max_element(maxima.begin(), maxima.end()) - maxima.begin());
        w.lstItems->item(top)->setCheckState(Qt::Unchecked);
        QVERIFY(!w.Series().at(top).Visible);
        QVERIFY(!w.DBChart->Chart()->Shown(top));
        double visible = 0;
        for (int k = 0; k < 4; ++k)
            if (k != top)
                visible = qMax(visible, maxima.at(k));
        QCOMPARE(w.DBChart->LeftMax(), visible * 1.05);
        // Reverse: only that one shown.
        w.actSelRev->trigger();
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(w.Series().at(k).Visible, k == top);
            QCOMPARE(w.lstItems->item(k)->checkState() == Qt::Checked, k == top);
        }
        QCOMPARE(w.DBChart->LeftMax(), maxima.at(top) * 1.05);
        // Every series hidden: 0 (the minimum is 0).
        w.lstItems->item(top)->setCheckState(Qt::Unchecked);
        QCOMPARE(w.DBChart->LeftMax(), 0.0);
        // All.
        w.actSelAll->trigger();
        for (int k = 0; k < 4; ++k)
            QVERIFY(w.Series().at(k).Visible && w.DBChart->Chart()->Shown(k));
        QCOMPARE(w.DBChart->LeftMax(), maxima.at(top) * 1.05);
    }

    // The chart kind turns every series into lines or bars, keeping the rest.
    void chartKind()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        DetectorChart(w);
        w.lstItems->item(1)->setCheckState(Qt::Unchecked);
        const QList<TAnalysisSeries> before = w.Series();
        QCOMPARE(w.cbxChartType->count(), 2);
        QCOMPARE(w.cbxChartType->itemText(1), QStringLiteral("바차트"));
        w.cbxChartType->setCurrentIndex(1);
        for (int k = 0; k < 4; ++k) {
            const TAnalysisSeries &s = w.Series().at(k);
            QCOMPARE(s.Kind, stSRS_BAR);
            QCOMPARE(w.DBChart->Chart()->Kind(k), TChartKind::Bar);
            QCOMPARE(s.Title, before.at(k).Title);
            QCOMPARE(s.Color, before.at(k).Color);
            QCOMPARE(s.Visible, before.at(k).Visible);
            QCOMPARE(w.DBChart->Chart()->Shown(k), before.at(k).Visible);
            QCOMPARE(w.DBChart->Chart()->Colour(k), before.at(k).Color);
            QCOMPARE(w.DBChart->Chart()->Title(k), before.at(k).Title);
            QCOMPARE(Points(s), Points(before.at(k)));
            QCOMPARE(w.DBChart->Chart()->Values(k).size(), before.at(k).Points.size());
        }
        // A search makes its series in the kind shown.
        QVERIFY(w.actDrawTfdtChartExecute());
        QCOMPARE(w.Series().first().Kind, stSRS_BAR);
        w.cbxChartType->setCurrentIndex(0);
        QCOMPARE(w.Series().first().Kind, stSRS_LINE);
        QCOMPARE(w.DBChart->Chart()->Kind(0), TChartKind::Line);
    }

    void seriesDialog()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        DetectorChart(w);
        // Nothing selected: the item message, nothing changes.
        w.lstItems->setCurrentRow(-1);
        w.actAttr->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("아이템을 선택하세요."));
        QCOMPARE(boxes.last().caption, QStringLiteral("아이템 선택 오류"));

        const QList<TAnalysisSeries> before = w.Series();
        const double yMax = w.DBChart->LeftMax();
        const QColor violet(120, 40, 200);
        auto editDialog = [&](int result) {
            return [&, result](TfrmGrph_Prop *d) {
                // The dialog shows the series as it is.
                [&] {
                    QCOMPARE(d->windowTitle(), QStringLiteral("그래프 표출항목 설정"));
                    QCOMPARE(d->lblSrsTitle->text(), before.at(2).Title);
                    QVERIFY(d->chxSrsActive->isChecked());
                    QCOMPARE(d->SrsColor(), before.at(2).Color);
                    QVERIFY(d->rbnGrpTypeLine->isChecked());
                }();
                d->chxSrsActive->setChecked(false);
                d->dlgColor = [&](QWidget *, const QColor &) { return violet; };
                d->lblSrsColorClick();
                d->btnGrpTypeBar->click();
                if (result == QDialog::Accepted)
                    d->actOk->trigger();
                else
                    d->actCancel->trigger();
                return d->result();
            };
        };
        // Cancel: nothing changes, the colour neither.
        TfrmEmAnalysis::RunSeriesDialog = editDialog(QDialog::Rejected);
        w.lstItems->setCurrentRow(2);
        w.actAttr->trigger();
        QCOMPARE(w.Series().at(2).Visible, true);
        QCOMPARE(w.Series().at(2).Color, before.at(2).Color);
        QCOMPARE(w.Series().at(2).Kind, stSRS_LINE);
        QCOMPARE(w.lstItems->item(2)->checkState(), Qt::Checked);
        // OK: hidden, violet, bar; the tick follows; the Y maximum stays.
        TfrmEmAnalysis::RunSeriesDialog = editDialog(QDialog::Accepted);
        emit w.lstItems->itemDoubleClicked(w.lstItems->item(2));
        TfrmEmAnalysis::RunSeriesDialog = [](TfrmGrph_Prop *d) { return d->exec(); };
        QCOMPARE(w.Series().at(2).Visible, false);
        QCOMPARE(w.Series().at(2).Color, violet);
        QCOMPARE(w.Series().at(2).Kind, stSRS_BAR);
        QCOMPARE(w.DBChart->Chart()->Kind(2), TChartKind::Bar);
        QCOMPARE(w.DBChart->Chart()->Colour(2), violet);
        QVERIFY(!w.DBChart->Chart()->Shown(2));
        QCOMPARE(w.lstItems->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(w.DBChart->LeftMax(), yMax);
        // The legend row draws the new colour in its swatch, the others keep theirs.
        const QImage legend = w.lstItems->viewport()->grab().toImage();
        const auto rowHas = [&](int row, const QColor &c) {
            const QRect r = w.lstItems->visualItemRect(w.lstItems->item(row));
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (legend.pixelColor(x, y) == c)
                        return true;
            return false;
        };
        QVERIFY(rowHas(2, violet));
        QVERIFY(!rowHas(2, before.at(2).Color));
        QVERIFY(rowHas(3, before.at(3).Color));
        for (int k : {0, 1, 3})
            QCOMPARE(w.Series().at(k).Kind, stSRS_LINE);
        QCOMPARE(boxes.count(), 1);

        // Pure yellow would not read on white: the dialog takes it darkened in its own
        // hue, and the series, its legend swatch and the chart have that one colour.
        TfrmEmAnalysis::RunSeriesDialog = [](TfrmGrph_Prop *d) {
            d->dlgColor = [](QWidget *, const QColor &) { return QColor(0xFF, 0xFF, 0x00); };
            d->lblSrsColorClick();
            d->actOk->trigger();
            return d->result();
        };
        w.lstItems->setCurrentRow(1);
        w.actAttr->trigger();
        TfrmEmAnalysis::RunSeriesDialog = [](TfrmGrph_Prop *d) { return d->exec(); };
        const QColor taken = w.Series().at(1).Color;
        QVERIFY2(ContrastOnWhite(taken) >= 3, qPrintable(taken.name()));
        QCOMPARE(taken.red(), taken.green());
        QCOMPARE(taken.blue(), 0);
        QCOMPARE(w.DBChart->Chart()->Colour(1), taken);
        const QImage legend2 = w.lstItems->viewport()->grab().toImage();
        const QRect r1 = w.lstItems->visualItemRect(w.lstItems->item(1));
        int swatch = 0;
        for (int y = r1.top(); y <= r1.bottom(); ++y)
            for (int x = r1.left(); x <= r1.right(); ++x)
                swatch += legend2.pixelColor(x, y) == taken;
        QVERIFY(swatch > 20);
    }

    // One flag for both lists: the first header click ticks every detector, the next
    // (on the movement list) unticks every movement.
    void tickHeaderFlag()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        w.SetTCDV_ID(13);
        TickDetectors(w, {2});
        TickMovements(w, {{1, 1}, {4, 2}});
        w.gtvTFDT->FocusRecord(5, 1);
        emit w.gtvTFDT->horizontalHeader()->sectionClicked(0);
        QCOMPARE(TickedDetectors(*w.mmTFDT).size(), 18);
        QCOMPARE(w.gtvTFDT->FocusedRecord(), 5);
        emit w.gtvMvmt->horizontalHeader()->sectionClicked(0);
        for (int r = 0; r < 16; ++r)
            QCOMPARE(w.mmMvmt->Text(r, 0), QStringLiteral("N"));
        emit w.gtvMvmt->horizontalHeader()->sectionClicked(0);
        for (int r = 0; r < 16; ++r)
            QCOMPARE(w.mmMvmt->Text(r, 0), QStringLiteral("Y"));
        // Another column's header does nothing to the ticks.
        emit w.gtvTFDT->horizontalHeader()->sectionClicked(1);
        QCOMPARE(TickedDetectors(*w.mmTFDT).size(), 18);
    }

    void view3dAndPanes()
    {
        ScriptedMsgDlg boxes;
        TfrmEmAnalysis w;
        w.show();
        DetectorChart(w);
        const QImage flat = w.DBChart->Picture();
        QVERIFY(!w.chx3d->isChecked());
        QVERIFY(w.chx3dOrthogonal->isChecked());
        QVERIFY(!w.chx3dOrthogonal->isVisible());
        QVERIFY(!w.btn3dRotation->isVisible() && !w.btn3dEval->isVisible());
        w.chx3d->click();
        QVERIFY(w.DBChart->Is3D());
        QVERIFY(w.chx3dOrthogonal->isVisible());
        QVERIFY(!w.btn3dRotation->isVisible());
        w.chx3dOrthogonal->click();
        QVERIFY(!w.DBChart->Orthogonal());
        QVERIFY(w.btn3dRotation->isVisible() && w.btn3dEval->isVisible());
        // The 3D view is drawn over the chart, and turns with the buttons.
        const QImage deep = w.DBChart->Picture();
        QCOMPARE(deep.size(), flat.size());
        QVERIFY(deep != flat);
        const int rotation = w.DBChart->Rotation(), elevation = w.DBChart->Elevation();
        w.btn3dRotation->findChild<QToolButton *>(QStringLiteral("btn3dRotationUp"))->click();
        w.btn3dEval->findChild<QToolButton *>(QStringLiteral("btn3dEvalDown"))->click();
        QCOMPARE(w.DBChart->Rotation(), rotation + 1);
        QCOMPARE(w.DBChart->Elevation(), elevation - 1);
        QVERIFY(w.DBChart->Picture() != deep);
        // Unticking 3D hides the orthogonal box and the buttons.
        w.chx3d->click();
        QVERIFY(!w.DBChart->Is3D());
        QVERIFY(!w.chx3dOrthogonal->isVisible());
        QVERIFY(!w.btn3dRotation->isVisible() && !w.btn3dEval->isVisible());

        // The popup hides and shows the panes.
        QVERIFY(w.pmiShowLeftPnl->isChecked() && w.pmiShowRightPnl->isChecked());
        w.pmiShowLeftPnl->trigger();
        QVERIFY(!w.pmiShowLeftPnl->isChecked());
        QVERIFY(!w.pcCondition->isVisible());
        w.pmiShowRightPnl->trigger();
        QVERIFY(!w.pnlIndex->isVisible());
        w.pmiShowLeftPnl->trigger();
        QVERIFY(w.pmiShowLeftPnl->isChecked());
        QVERIFY(w.pcCondition->isVisible());
    }

    // ---------------------------------------------------------------- export

    void exportWorkbook()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmEmAnalysis w;
        w.show();
        QVERIFY(!w.actExport->isEnabled());
        DetectorChart(w);
        w.setWindowTitle(QStringLiteral("교통정보분석"));
        const QString file = FDir.filePath(QStringLiteral("analysis.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName,
                 QStringLiteral("교통정보분석(검지기,13)_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(files.last().defaultExtension, QStringLiteral("xlsx"));
        QCOMPARE(DialogFolder(), FDir.path());
        QVERIFY(QFileInfo::exists(GetAppDataPath() + QStringLiteral("temp_emanalysis_chart.bmp")));
        // One sheet named after the caption, the picture "Chart" from A1 to H17.
        static const char *script =
            "import json, sys, zipfile, re, openpyxl\n"
            "wb = openpyxl.load_workbook(sys.argv[1])\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "d = [z.read(n).decode() for n in z.namelist() if re.match(r'xl/drawings/drawing[0-9]+\\.xml$', n)]\n"
            "a = re.findall(r'<xdr:twoCellAnchor.*?</xdr:twoCellAnchor>', ''.join(d), re.S)\n"
            "num = lambda s, tag: [int(v) for v in re.findall(r'<xdr:%s>(-?[0-9]+)</xdr:%s>' % (tag, tag), s)]\n"
            "pics = [re.findall(r'name=\"([^\"]*)\"', x)[:1] + num(x, 'row') + num(x, 'col') for x in a]\n"
            "print(json.dumps({'sheets': wb.sheetnames, 'pics': pics}, ensure_ascii=False))\n";
        QProcess p;
        p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file});
        QVERIFY(p.waitForFinished(TestDb::kProgramWaitMs));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonObject got = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(got.value("sheets").toArray(), QJsonArray({QStringLiteral("교통정보분석")}));
        QCOMPARE(got.value("pics").toArray(), QJsonArray({QJsonArray({"Chart", 0, 16, 0, 7})}));
        // The open question follows.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));

        // A target in use: the save-failed box, the file stays; the question still comes.
        const QString busy = FDir.filePath(QStringLiteral("busy.xlsx"));
        QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("busy.xlsx/inside")));
        files.enqueue(busy);
        w.edtTCDV->clear();
        w.actExport->trigger();
        QCOMPARE(files.last().fileName,
                 QStringLiteral("교통정보분석_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(boxes.count(), 3);
        const TMsgDlgRequest failed = boxes.requests().at(1);
        QCOMPARE(failed.kind, mkError);
        QCOMPARE(failed.caption, QStringLiteral("저장 실패"));
        QCOMPARE(failed.text, QStringLiteral("다른 프로세스가 파일을 사용중입니다.\r\n확인바랍니다."));
        QVERIFY(QFileInfo::exists(busy + QStringLiteral("/inside")));
        // Cancel writes nothing.
        files.enqueue(QString());
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 3);
    }

    void opener()
    {
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TfrmEmAnalysis"));
        QVERIFY(hooks && hooks->Create);
        std::unique_ptr<QWidget> opened(hooks->Create(TOpenContext{}));
        QVERIFY(opened);
        TOpenArgs args;
        args.TCDV_ID = 13;
        TMainOpeners::Apply(*hooks, opened.get(), args);
        auto *w = static_cast<TfrmEmAnalysis *>(opened.get());
        QCOMPARE(w->edtTCDV->text(), QStringLiteral("13"));
        QCOMPARE(w->TCDV_ID(), 13);
        QCOMPARE(w->mmTFDT->RecordCount(), 18);
        QCOMPARE(TickedDetectors(*w->mmTFDT).size(), 18);
        QVERIFY(w->Series().isEmpty()); // it does not draw by itself
    }
};

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysis_window.moc"

// The traffic statistics on the demo city and the generator's rows of two days
// ending on a fixed day (intersections 1 to 3 with approach traffic; 13 and 30 with
// detector data):
//   - the generated statistics: stamped at the start of their period, each row the
//     log aggregated over its period (volumes summed, the rest averaged);
//   - intersection statistics per period kind: the grid against independent SQL, the
//     chart's points, bottom axis and titles with divisors, a redraw dividing once,
//     the fixed Y maximum raised to the minimum, the period controls following each
//     other, the days of February, the messages, the workbook, a dropped connection;
//   - detector statistics: the grid against independent SQL, measures by use, the
//     detector list and its message, a search drawing and scaling the chart, the
//     period controls set independently, its workbook.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "CoreKitSupport.h"
#include "HistoryFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "history/DetectorSql.h"
#include "history/DetectorListView.h"
#include "history/HistoryWindows.h"
#include "history/untTCDV_TR_Stt.h"
#include "history/untTFDT_HS_Stt.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

// The model's rows, the named fields as texts joined by "|" (NULL empty).
QStringList ModelRows(const TGridModel *m, const QStringList &names)
{
    QStringList rows;
    for (int r = 0; r < m->RecordCount(); ++r) {
        QStringList f;
        for (const QString &n : names) {
            const QVariant v = m->Value(r, n);
            f << (v.isNull() ? QString() : v.toString());
        }
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

void Tick(const QList<QCheckBox *> &boxes, const QList<int> &ticked)
{
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(ticked.contains(i + 1));
}

// Sets the period controls of a window: kind, then the day or the year and month.
void SetPeriod(TStatsWindow &w, int kind, const QDate &day)
{
    w.cbxSearchType->setCurrentIndex(kind);
    w.edtSttYmd->setDate(day);
    w.edtYYYY->setValue(day.year());
    w.edtMM->setValue(day.month());
}

const QStringList kIntFields{"STT_DATE", "INT_LCNO", "INT_DIR1", "INT_DIR2", "INT_QL", "INT_SPD", "INT_MOVELENGTH",
                             "INT_OCC", "INT_NOCC", "INT_SMT", "INT_VOL", "INT_DS", "INT_CREDATE"};
const QStringList kIntSeries{"INT_QL", "INT_SPD", "INT_MOVELENGTH", "INT_OCC", "INT_NOCC", "INT_SMT", "INT_VOL", "INT_DS"};
const QStringList kIntCaptions{"대기길이", "속도", "유효이동거리", "점유율", "비점유율", "포화비점유율", "유입교통량", "포화도"};

} // namespace

class TestTrafficStats : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_traffic_stats"), 3));
        RegisterHistoryWindows();
    }

    // ---------------------------------------------------------------- generated rows

    void generatedStatistics_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("key");      // equal columns of statistics S and log L
        QTest::addColumn<QString>("end");      // end of the period of S.<time>
        QTest::addColumn<QString>("pairs");    // "S column=aggregate of L column", comma-separated
        QTest::addColumn<int>("rows");         // rows of intersection 3 (or detector 30/2) over the two days
        const QString intKey = QStringLiteral("S.INT_LCNO = L.INT_LCNO AND S.INT_DIR1 = L.INT_DIR1 AND S.INT_DIR2 = L.INT_DIR2");
        const QString intPairs = QStringLiteral("INT_QL=AVG(L.INT_QL),INT_SPD=AVG(L.INT_AVGSPD),"
                                                "INT_MOVELENGTH=AVG(L.INT_MOVELENGTH),INT_OCC=AVG(L.INT_SUMOCC),"
                                                "INT_NOCC=AVG(L.INT_SUMNOCC),INT_SMT=AVG(L.INT_SUMSMT),"
                                                "INT_VOL=SUM(L.INT_SUMVOL),INT_DS=AVG(L.INT_DS)");
        const QString detKey = QStringLiteral("S.INT_LCNO = L.INT_LCNO AND S.TFDT_NO = L.TFDT_NO");
        const QString detPairs = QStringLiteral("TFDT_SMT=AVG(L.TFDT_SMT),TFDT_SFR=AVG(L.TFDT_SFR),"
                                                "TFDT_OCC=AVG(L.TFDT_OCC),TFDT_NOCC=AVG(L.TFDT_NOCC),"
                                                "TFDT_VOL=SUM(L.TFDT_WGHVOL),TFDT_SPD=AVG(L.TFDT_WGHSPD),"
                                                "TFDT_DS=AVG(L.TFDT_WGHDS)");
        // Intersection 3 has six approaches with two movements each.
        QTest::newRow("intersection, 15 minutes") << "SCS_S_INTTRAFFIC15MIN" << "SCS_L_INTTRAFFIC" << intKey
                                                  << "+ INTERVAL 15 MINUTE" << intPairs << 2 * 96 * 12;
        QTest::newRow("intersection, hour") << "SCS_S_INTTRAFFICHOUR" << "SCS_L_INTTRAFFIC" << intKey
                                            << "+ INTERVAL 1 HOUR" << intPairs << 2 * 24 * 12;
        QTest::newRow("intersection, day") << "SCS_S_INTTRAFFICDAY" << "SCS_L_INTTRAFFIC" << intKey
                                           << "+ INTERVAL 1 DAY" << intPairs << 2 * 12;
        QTest::newRow("intersection, month") << "SCS_S_INTTRAFFICMON" << "SCS_L_INTTRAFFIC" << intKey
                                             << "+ INTERVAL 1 MONTH" << intPairs << 12;
        QTest::newRow("detector, 15 minutes") << "SCS_S_TFDTTRAFFIC15MIN" << "SCS_L_TFDT" << detKey
                                              << "+ INTERVAL 15 MINUTE" << detPairs << 2 * 96;
        QTest::newRow("detector, hour") << "SCS_S_TFDTTRAFFICHOUR" << "SCS_L_TFDT" << detKey << "+ INTERVAL 1 HOUR"
                                        << detPairs << 2 * 24;
        QTest::newRow("detector, day") << "SCS_S_TFDTTRAFFICDAY" << "SCS_L_TFDT" << detKey << "+ INTERVAL 1 DAY"
                                       << detPairs << 2;
        QTest::newRow("detector, month") << "SCS_S_TFDTTRAFFICMON" << "SCS_L_TFDT" << detKey << "+ INTERVAL 1 MONTH"
                                         << detPairs << 1;
    }

    void generatedStatistics()
    {
        QFETCH(QString, table);
        QFETCH(QString, log);
        QFETCH(QString, key);
        QFETCH(QString, end);
        QFETCH(QString, pairs);
        QFETCH(int, rows);
        const bool det = table.contains(QStringLiteral("TFDT"));
        const QString time = det ? QStringLiteral("TFDT_CREDATE") : QStringLiteral("INT_CREDATE");
        const QString mine = det ? QStringLiteral("S.INT_LCNO = 30 AND S.TFDT_NO = 2") : QStringLiteral("S.INT_LCNO = 3");
        QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM %1 S WHERE %2").arg(table, mine)), qint64(rows));
        // Stamped at the start: 15-minute rows on a quarter, others on the hour, the day,
        // the first of the month.
        QString misplaced = QStringLiteral("SECOND(%1) <> 0 OR MINUTE(%1) % 15 <> 0").arg(time);
        if (!table.endsWith(QStringLiteral("15MIN")))
            misplaced += QStringLiteral(" OR MINUTE(%1) <> 0").arg(time);
        if (table.endsWith(QStringLiteral("DAY")) || table.endsWith(QStringLiteral("MON")))
            misplaced += QStringLiteral(" OR HOUR(%1) <> 0").arg(time);
        if (table.endsWith(QStringLiteral("MON")))
            misplaced += QStringLiteral(" OR DAY(%1) <> 1").arg(time);
        QCOMPARE(Number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, misplaced)), qint64(0));
        // Every measure equals the log over the period (the generated days hold every
        // 5-minute row, so averages of averages are averages of the log); the short
        // periods are compared over two hours of a day.
        const QString sample = table.endsWith(QStringLiteral("15MIN")) || table.endsWith(QStringLiteral("HOUR"))
            ? QStringLiteral(" AND S.%1 >= '2026-03-14 10:00:00' AND S.%1 < '2026-03-14 12:00:00'").arg(time)
            : QString();
        QStringList checks;
        for (const QString &p : pairs.split(QLatin1Char(','))) {
            const QString column = p.section(QLatin1Char('='), 0, 0);
            const QString agg = p.section(QLatin1Char('='), 1);
            checks << QStringLiteral("ABS(S.%1 - (SELECT %2 FROM %3 L WHERE %4 AND L.%5 >= S.%5 AND L.%5 < S.%5 %6)) > 0.0001")
                          .arg(column, agg, log, key, time, end);
        }
        const QString sql = QStringLiteral("SELECT COUNT(*), SUM(%3) FROM %1 S WHERE %2")
                                .arg(table, mine + sample, checks.join(QStringLiteral(" OR ")));
        const QStringList counted = Rows(sql).value(0).split(QLatin1Char('|'));
        QVERIFY(counted.value(0).toInt() > 0);
        QCOMPARE(counted.value(1), QStringLiteral("0"));
    }

    // ---------------------------------------------------------------- intersection statistics

    void intersectionSearch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<int>>("directions");
        QTest::addColumn<QList<int>>("divisors");  // per series
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("mask");         // of the independent statement
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");           // exclusive
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("bottomMax");
        QTest::addColumn<QString>("caption");      // of STT_DATE
        QTest::addColumn<QString>("first");        // STT_DATE of the first row
        const QList<int> ones{1, 1, 1, 1, 1, 1, 1, 1};
        // Intersection 3 has approaches 1 to 4, 5 and 7, each with two movements.
        QTest::newRow("15 minutes: 20 of 768 rows, volume / 10")
            << 0 << QDate(2026, 3, 14) << QList<int>{1, 2, 3, 4} << QList<int>{1, 1, 1, 1, 1, 1, 10, 1}
            << "SCS_S_INTTRAFFIC15MIN" << "%H:%i" << "2026-03-14" << "2026-03-15" << 96 * 8 << 19 << "시:분" << "23:45";
        QTest::newRow("hours: 24 of 288 rows, queue / 4")
            << 1 << QDate(2026, 3, 13) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << QList<int>{4, 1, 1, 1, 1, 1, 1, 1}
            << "SCS_S_INTTRAFFICHOUR" << "%H" << "2026-03-13" << "2026-03-14" << 24 * 12 << 23 << "시간대" << "23";
        QTest::newRow("days of March: fewer rows than days")
            << 2 << QDate(2026, 3, 31) << QList<int>{5, 6, 7, 8} << QList<int>{1, 1, 1, 1, 1, 1, 1, 1000}
            << "SCS_S_INTTRAFFICDAY" << "%d" << "2026-03-01" << "2026-04-01" << 2 * 4 << 7 << "일자" << "14";
        QTest::newRow("months of the year")
            << 3 << QDate(2026, 7, 1) << QList<int>{1, 2, 3, 4} << ones << "SCS_S_INTTRAFFICMON" << "%m" << "2026-01-01"
            << "2027-01-01" << 8 << 7 << "월" << "03";
        QTest::newRow("a day without statistics") << 0 << QDate(2026, 3, 12) << QList<int>{1, 2, 3, 4} << ones
                                                  << "SCS_S_INTTRAFFIC15MIN" << "%H:%i" << "2026-03-12" << "2026-03-13"
                                                  << 0 << 0 << "시:분" << "";
        QTest::newRow("no direction ticked") << 1 << QDate(2026, 3, 14) << QList<int>{} << ones
                                             << "SCS_S_INTTRAFFICHOUR" << "%H" << "2026-03-14" << "2026-03-15" << 0 << 0
                                             << "시간대" << "";
    }

    void intersectionSearch()
    {
        QFETCH(int, kind);
        QFETCH(QDate, day);
        QFETCH(QList<int>, directions);
        QFETCH(QList<int>, divisors);
        QFETCH(QString, table);
        QFETCH(QString, mask);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, rows);
        QFETCH(int, bottomMax);
        QFETCH(QString, caption);
        QFETCH(QString, first);
        ScriptedMsgDlg boxes;
        TfrmTCDV_TR_Stt w;
        w.show();
        w.SetTCDV_ID(3);
        SetPeriod(w, kind, day);
        Tick(w.chkUseKind, directions);
        for (int k = 0; k < 8; ++k)
            w.edtLegend.at(k)->setValue(divisors.at(k));
        QCOMPARE(w.Search(), rows > 0);
        QCOMPARE(boxes.count(), 0);

        // The grid: the rows of an independent statement, newest first, then by the
        // texts of approach and movement (the order names the texts' aliases).
        QStringList in;
        for (int d : directions)
            in << QString::number(d);
        const QString sql =
            QStringLiteral("SELECT DATE_FORMAT(INT_CREDATE, '%1'), INT_LCNO,"
                           " CASE INT_DIR1 WHEN 1 THEN '북' WHEN 2 THEN '동' WHEN 3 THEN '남' WHEN 4 THEN '서'"
                           " WHEN 5 THEN '북동' WHEN 6 THEN '남동' WHEN 7 THEN '남서' WHEN 8 THEN '북서' END,"
                           " CASE INT_DIR2 WHEN 1 THEN '직진' WHEN 2 THEN '좌회전' END,"
                           " INT_QL, INT_SPD, INT_MOVELENGTH, INT_OCC, INT_NOCC, INT_SMT, INT_VOL, INT_DS,"
                           " DATE_FORMAT(INT_CREDATE, '%y-%m-%d, %H:%i:%s') FROM %2"
                           " WHERE INT_LCNO = 3 AND INT_DIR1 IN (%3) AND INT_CREDATE >= '%4' AND INT_CREDATE < '%5'"
                           " ORDER BY INT_CREDATE DESC, 3, 4")
                .arg(mask, table, in.isEmpty() ? QStringLiteral("NULL") : in.join(','), from, to);
        const QStringList expected = Rows(sql);
        QCOMPARE(expected.size(), rows);
        QCOMPARE(ModelRows(w.qryList, kIntFields), expected);
        if (rows > 0)
            QCOMPARE(w.qryList->Text(0, 0), first);
        QCOMPARE(w.qryList->Column(0).Caption, caption);
        QCOMPARE(w.spStatus->text(), rows ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg));
        QCOMPARE(w.actExport->isEnabled(), rows > 0);

        // The chart: every row a point of every series, divided by its divisor; the
        // bottom axis shows the first N rows.
        QCOMPARE(w.DBChart->BottomMin(), 0.0);
        QCOMPARE(w.DBChart->BottomMax(), double(bottomMax));
        for (int k = 0; k < 8; ++k) {
            QVERIFY(SameValues(w.DBChart->Values(k), Column(w.qryList, kIntSeries.at(k), divisors.at(k))));
            QCOMPARE(w.DBChart->Title(k), divisors.at(k) == 1 ? kIntCaptions.at(k)
                                                              : kIntCaptions.at(k) + " / " + QString::number(divisors.at(k)));
        }
        if (rows > 0)
            QCOMPARE(w.DBChart->BottomLabel(0), first);
    }

    // Redraw reloads before it divides: never twice. Colours, ticks and divisors reach
    // the chart only at a redraw; a fixed maximum below the axis minimum is raised.
    void intersectionRedraw()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_TR_Stt w;
        w.show();
        w.pgcList->setCurrentWidget(w.tshChart);
        w.SetTCDV_ID(3);
        SetPeriod(w, 3, QDate(2026, 3, 14));
        w.edtLegend.at(0)->setValue(10);
        QVERIFY(w.Search());
        const QList<double> tenth = Column(w.qryList, "INT_QL", 10);
        QVERIFY(SameValues(w.DBChart->Values(0), tenth));
        w.btnReverseDayPlanCbx->click();
        w.btnReverseDayPlanCbx->click();
        QVERIFY(SameValues(w.DBChart->Values(0), tenth));
        QCOMPARE(w.DBChart->Title(0), QStringLiteral("대기길이 / 10"));

        // Swatch, tick and divisor wait for the redraw.
        w.ColourChooser = [](QWidget *, const QColor &initial) {
            return initial == QColor(0x00, 0x80, 0x80) ? QColor(0x12, 0x34, 0x56) : QColor();
        };
        QTest::mouseClick(w.shpLegend.at(6), Qt::LeftButton);
        QCOMPARE(w.SwatchColour(6), QColor(0x12, 0x34, 0x56));
        w.chxLegend.at(1)->setChecked(false);
        w.edtLegend.at(0)->setValue(1);
        QCOMPARE(w.DBChart->Colour(6), QColor(0x00, 0x80, 0x80));
        QVERIFY(w.DBChart->Shown(1));
        QVERIFY(SameValues(w.DBChart->Values(0), tenth));
        w.btnReverseDayPlanCbx->click();
        QCOMPARE(w.DBChart->Colour(6), QColor(0x12, 0x34, 0x56));
        QVERIFY(!w.DBChart->Shown(1));
        QCOMPARE(w.DBChart->Values(0), Column(w.qryList, "INT_QL"));
        QCOMPARE(w.DBChart->Title(0), QStringLiteral("대기길이"));
        // A cancelled colour dialog keeps the swatch.
        QTest::mouseClick(w.shpLegend.at(0), Qt::LeftButton);
        QCOMPARE(w.SwatchColour(0), QColor(0xFF, 0x00, 0x00));

        // The fixed maximum: 1000 by default; below the smallest shown value (the month
        // volumes are sums of two days) it is raised to that value.
        QCOMPARE(w.edtFixYMaxVal->value(), 1000.0);
        for (int k = 0; k < 8; ++k)
            w.chxLegend.at(k)->setChecked(k == 6);
        w.btnReverseDayPlanCbx->click();
        const double smallest = Number("SELECT MIN(INT_VOL) FROM SCS_S_INTTRAFFICMON WHERE INT_LCNO = 3 AND INT_DIR1 <= 4");
        QVERIFY(smallest > 1000);
        QCOMPARE(w.DBChart->LeftMin(), smallest);
        w.chxFixYMaxVal->setChecked(true);
        w.btnReverseDayPlanCbx->click();
        QCOMPARE(w.edtFixYMaxVal->value(), smallest);
        QCOMPARE(w.DBChart->LeftMax(), smallest);
        w.edtFixYMaxVal->setValue(smallest * 10);
        w.btnReverseDayPlanCbx->click();
        QCOMPARE(w.DBChart->LeftMax(), smallest * 10);
        w.chxFixYMaxVal->setChecked(false);
        w.btnReverseDayPlanCbx->click();
        QCOMPARE(w.DBChart->LeftMax(), double(Number("SELECT MAX(INT_VOL) FROM SCS_S_INTTRAFFICMON WHERE INT_LCNO = 3 AND INT_DIR1 <= 4")));
        QCOMPARE(boxes.count(), 0);
    }

    // The period controls: which shows for each kind, and the picker and the spinners
    // following each other (the day clamped to the month).
    void intersectionPeriodControls()
    {
        TfrmTCDV_TR_Stt w;
        w.show();
        struct TKind { int kind; bool picker, year, month; QString label; };
        for (const TKind &k : {TKind{2, false, true, true, "통계월"}, TKind{3, false, true, false, "통계년"},
                               TKind{1, true, false, false, "통계일"}, TKind{0, true, false, false, "통계일"}}) {
            w.cbxSearchType->setCurrentIndex(k.kind);
            QCOMPARE(w.edtSttYmd->isVisible(), k.picker);
            QCOMPARE(w.edtYYYY->isVisible(), k.year);
            QCOMPARE(w.edtMM->isVisible(), k.month);
            QCOMPARE(w.lblGubun->isVisible(), k.month);
            QCOMPARE(w.lblSttDayType->text(), k.label);
        }
        QCOMPARE(w.cbxSearchType->itemText(2), KIT_T(T_SRCHTYPE_TCDVDAILYTRAFFIC));
        QCOMPARE(w.edtSttYmd->date(), QDate::currentDate());
        w.edtSttYmd->setDate(QDate(2024, 3, 31));
        QCOMPARE(w.edtYYYY->value(), 2024);
        QCOMPARE(w.edtMM->value(), 3);
        w.edtMM->setValue(2);
        QCOMPARE(w.edtSttYmd->date(), QDate(2024, 2, 29));
        w.edtSttYmd->setDate(QDate(2026, 3, 31));
        w.edtMM->setValue(2);
        QCOMPARE(w.edtSttYmd->date(), QDate(2026, 2, 28));
        w.edtYYYY->setValue(2028);
        QCOMPARE(w.edtSttYmd->date(), QDate(2028, 2, 28));
        w.edtMM->setValue(13);
        QCOMPARE(w.edtMM->value(), 12);
        w.edtYYYY->setValue(1800);
        QCOMPARE(w.edtYYYY->value(), 1900);
    }

    // The daily kind draws the days of the month of the spinners: 29 in February 2016.
    void intersectionDaysOfFebruary()
    {
        ScriptedMsgDlg boxes;
        QStringList values;
        for (int d = 1; d <= 29; ++d)
            for (int m = 1; m <= 2; ++m)
                values << QStringLiteral("(2, '2016-02-%1', 1, %2, 1, 2, 3, 4, 5, 6, %3, 8)").arg(d, 2, 10, QChar('0')).arg(m).arg(d * 10 + m);
        QVERIFY(Exec("INSERT INTO SCS_S_INTTRAFFICDAY (INT_LCNO, INT_CREDATE, INT_DIR1, INT_DIR2, INT_QL, INT_SPD,"
                     " INT_MOVELENGTH, INT_OCC, INT_NOCC, INT_SMT, INT_VOL, INT_DS) VALUES " + values.join(',')));
        TfrmTCDV_TR_Stt w;
        w.SetTCDV_ID(2);
        SetPeriod(w, 2, QDate(2016, 2, 10));
        QVERIFY(w.Search());
        QCOMPARE(w.qryList->RecordCount(), 58);
        QCOMPARE(w.DBChart->BottomMax(), 28.0);
        QCOMPARE(w.qryList->Text(0, 0), QStringLiteral("29"));
        // Newest first, left turn ("좌회전") before through ("직진").
        QCOMPARE(w.DBChart->Values(6).mid(0, 3), (QList<double>{292, 291, 282}));
        // March has 31 days: all 0 rows of it.
        SetPeriod(w, 2, QDate(2016, 3, 10));
        QVERIFY(!w.Search());
        QCOMPARE(w.DBChart->Values(6), QList<double>{});
    }

    // No intersection: the message, nothing read. An empty edit searches the number
    // last set; the opener sets the number without searching.
    void intersectionNumber()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_TR_Stt w;
        w.show();
        SetPeriod(w, 3, QDate(2026, 3, 14));
        const qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QCOMPARE(boxes.last().caption, KIT_T(T_SelectIntCaption));
        QCOMPARE(SelectsRun(), before);
        w.SetTCDV_ID(3);
        QCOMPARE(w.lblTCDV_NAME->text(), Rows("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 3").value(0));
        w.edtSrchValue->clear();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(w.qryList->RecordCount(), 8);
        // Enter in the number edit takes its number and searches.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.edtSrchValue->setText(QStringLiteral("2"));
        w.edtSrchValue->setFocus();
        QTest::keyClick(w.edtSrchValue, Qt::Key_Return);
        QCOMPARE(w.TCDV_ID(), 2);
        QCOMPARE(w.qryList->RecordCount(), 8);
        QCOMPARE(w.qryList->Value(0, QStringLiteral("INT_LCNO")).toInt(), 2);
        // Enter in the period controls searches as well.
        SetPeriod(w, 1, QDate(2026, 3, 14));
        w.cbxSearchType->setFocus();
        QTest::keyClick(w.cbxSearchType, Qt::Key_Return);
        QCOMPARE(w.qryList->RecordCount(), 24 * 8);
        w.cbxSearchType->setCurrentIndex(3);
        w.edtYYYY->setFocus();
        QTest::keyClick(w.edtYYYY, Qt::Key_Enter);
        QCOMPARE(w.qryList->RecordCount(), 8);
        QCOMPARE(boxes.count(), 1);

        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TfrmTCDV_TR_Stt"));
        QVERIFY(hooks && hooks->Create);
        std::unique_ptr<QWidget> opened(hooks->Create(TOpenContext{}));
        TOpenArgs args;
        args.TCDV_ID = 3;
        TMainOpeners::Apply(*hooks, opened.get(), args);
        auto *stt = static_cast<TfrmTCDV_TR_Stt *>(opened.get());
        QCOMPARE(stt->edtSrchValue->text(), QStringLiteral("3"));
        QCOMPARE(stt->qryList->RecordCount(), 0);
        QVERIFY(TMainOpeners::Hooks(QStringLiteral("TfrmTFDT_HS_Stt")));
    }

    // English: the code texts of approaches 7 and 8, the box captions.
    void intersectionEnglish()
    {
        ScriptedMsgDlg boxes;
        struct TKoreanAgain
        {
            ~TKoreanAgain() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
        } korean;
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        TfrmTCDV_TR_Stt w;
        w.SetTCDV_ID(3);
        SetPeriod(w, 3, QDate(2026, 3, 14));
        Tick(w.chkUseKind, {7, 8});
        QVERIFY(w.Search());
        QCOMPARE(ModelRows(w.qryList, {"INT_DIR1", "INT_DIR2"}), (QStringList{"South-West|Left-Turn", "South-West|Through"}));
        QCOMPARE(w.chkUseKind.at(6)->text(), QStringLiteral("S-W"));
        QCOMPARE(w.chkUseKind.at(7)->text(), QStringLiteral("N-W"));
        QCOMPARE(w.qryList->Column(0).Caption, QStringLiteral("Month"));
        QCOMPARE(w.DBChart->Title(3), QStringLiteral("Occ"));
    }

    // The workbook: the grid as the caption's sheet, the chart as picture "Chart"
    // from A1 to H17 on sheet "Chart", the temporary files; a target in use gives the
    // save-failed box and still the offer to open the file.
    void intersectionExport()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_TR_Stt w;
        w.setWindowTitle(QStringLiteral("교차로교통통계"));
        w.show();
        w.SetTCDV_ID(3);
        SetPeriod(w, 3, QDate(2026, 3, 14));
        QVERIFY(w.Search());
        const QString file = FDir.filePath(QStringLiteral("int.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName,
                 QStringLiteral("교차로교통통계(3)_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(DialogFolder(), FDir.path());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));
        QVERIFY(QFileInfo::exists(GetAppDataPath() + QStringLiteral("temp_tcdv_tr_stt_grid.xlsx")));
        QVERIFY(!QImage(GetAppDataPath() + QStringLiteral("temp_tcdv_tr_stt_chart.bmp")).isNull());
        const QJsonObject book = CoreKit::ReadWorkbook(file);
        QCOMPARE(book.value("active").toInt(), 0);
        const QJsonArray sheets = book.value("sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].toArray()[0].toString(), QStringLiteral("교차로교통통계"));
        const QJsonArray rows = sheets[0].toArray()[1].toArray();
        QCOMPARE(rows.size(), 9);
        QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("월"));
        QCOMPARE(rows[0].toArray()[10].toString(), QStringLiteral("유입교통량"));
        QCOMPARE(rows[0].toArray().size(), 12);
        QCOMPARE(rows[1].toArray()[0].toString(), QStringLiteral("03"));
        QCOMPARE(rows[1].toArray()[2].toString(), QStringLiteral("남"));
        QCOMPARE(rows[1].toArray()[3].toString(), QStringLiteral("좌회전"));
        QCOMPARE(sheets[0].toArray()[2].toArray().size(), 0);
        QCOMPARE(sheets[1].toArray()[0].toString(), QStringLiteral("Chart"));
        QCOMPARE(sheets[1].toArray()[1].toArray().size(), 0);
        QCOMPARE(sheets[1].toArray()[2].toArray(), QJsonArray({QJsonArray({"Chart", 0, 0, 0, 0, 16, 7, 0, 0})}));

        // A target that cannot be replaced: the box, the old file kept, the offer to open.
        const QString busy = FDir.filePath(QStringLiteral("busy.xlsx"));
        QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("busy.xlsx/inside")));
        files.enqueue(busy);
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 3);
        const TMsgDlgRequest failed = boxes.requests().at(1);
        QCOMPARE(failed.kind, mkError);
        QCOMPARE(failed.caption, QStringLiteral("저장 실패"));
        QCOMPARE(failed.text, QStringLiteral("다른 프로세스가 파일을 사용중입니다.\r\n확인바랍니다."));
        QCOMPARE(boxes.last().text, KIT_T(T_FileOpenMsg));
        QVERIFY(QFileInfo(busy).isDir());
        // Cancel: nothing more.
        w.actExport->trigger();
        QCOMPARE(boxes.count(), 3);
    }

    // The server drops the connection: the search runs on the reopened one.
    void intersectionDroppedConnection()
    {
        ScriptedMsgDlg boxes;
        TfrmTCDV_TR_Stt w;
        w.SetTCDV_ID(3);
        SetPeriod(w, 3, QDate(2026, 3, 14));
        const qint64 id = ConsoleSessionId();
        {
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        QVERIFY(w.Search());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.qryList->RecordCount(), 8);
        QVERIFY(ConsoleSessionId() != id);
    }

    // ---------------------------------------------------------------- detector statistics

    void detectorSearch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<int>>("channels"); // ticked; empty: all 18
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");          // exclusive
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("bottomMax");       // after the search
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("first");       // STT_DATE of the first row
        QTest::newRow("15 minutes, three channels") << 0 << QDate(2026, 3, 14) << QList<int>{1, 2, 4}
                                                    << "SCS_S_TFDTTRAFFIC15MIN" << "%H:%i" << "2026-03-14" << "2026-03-15"
                                                    << 96 * 3 << 19 << "시:분" << "00:00";
        QTest::newRow("hours, every channel") << 1 << QDate(2026, 3, 13) << QList<int>{} << "SCS_S_TFDTTRAFFICHOUR"
                                              << "%H" << "2026-03-13" << "2026-03-14" << 24 * 18 << 23 << "시간대" << "00";
        QTest::newRow("days of March") << 2 << QDate(2026, 3, 5) << QList<int>{} << "SCS_S_TFDTTRAFFICDAY" << "%d"
                                       << "2026-03-01" << "2026-04-01" << 2 * 18 << 30 << "일자" << "13";
        QTest::newRow("months of the year") << 3 << QDate(2026, 12, 31) << QList<int>{} << "SCS_S_TFDTTRAFFICMON" << "%m"
                                            << "2026-01-01" << "2027-01-01" << 18 << 11 << "월" << "03";
        QTest::newRow("a day without statistics") << 1 << QDate(2026, 3, 15) << QList<int>{} << "SCS_S_TFDTTRAFFICHOUR"
                                                  << "%H" << "2026-03-15" << "2026-03-16" << 0 << 0 << "시간대" << "";
    }

    void detectorSearch()
    {
        QFETCH(int, kind);
        QFETCH(QDate, day);
        QFETCH(QList<int>, channels);
        QFETCH(QString, table);
        QFETCH(QString, mask);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, rows);
        QFETCH(int, bottomMax);
        QFETCH(QString, caption);
        QFETCH(QString, first);
        ScriptedMsgDlg boxes;
        TfrmTFDT_HS_Stt w;
        w.show();
        w.SetTCDV_ID(30);
        QCOMPARE(w.DetectorList->qryTFDT->RecordCount(), 18);
        if (!channels.isEmpty()) {
            w.DetectorList->actSelNone->trigger();
            for (int c : channels)
                w.DetectorList->qryTFDT->SetValue(c - 1, 0, QStringLiteral("Y"));
        }
        w.cbxSearchType->setCurrentIndex(kind);
        w.edtSttYmd->setDate(day);
        w.edtYYYY->setValue(day.year());
        w.edtMM->setValue(day.month());
        QCOMPARE(w.Search(), rows > 0);
        QCOMPARE(boxes.count(), 0);

        // The rows of an independent statement, by channel and time; the measures a
        // detector's use lacks are "-" as text and 0 as chart value; the saturation
        // flow as stored; the text measures rounded to two decimals, as the other
        // measures show them.
        QStringList in;
        for (int c : channels)
            in << QString::number(c);
        auto text = [](const QString &uses, const QString &column) {
            return QStringLiteral("CASE WHEN O.TFDT_USE IN (%1) THEN CAST(CAST(ROUND(S.%2, 2) AS DOUBLE) AS CHAR) ELSE '-' END, ").arg(uses, column);
        };
        auto chart = [](const QString &uses, const QString &column) {
            return QStringLiteral("CASE WHEN O.TFDT_USE IN (%1) THEN S.%2 ELSE 0 END").arg(uses, column);
        };
        const QString through = QStringLiteral("1,2"), speed = QStringLiteral("3,4,5,6,8");
        const QString sql = QStringLiteral("SELECT DATE_FORMAT(S.TFDT_CREDATE, '%1'), S.INT_LCNO, I.INT_NAME, O.TFDT_ID, S.TFDT_NO, ")
                                .arg(mask)
            + text(through, "TFDT_SMT") + text(through, "TFDT_SFR") + "S.TFDT_OCC, S.TFDT_NOCC, S.TFDT_VOL, "
            + text(speed, "TFDT_SPD") + text(through, "TFDT_DS")
            + "DATE_FORMAT(S.TFDT_CREDATE, '%y-%m-%d, %H:%i:%s'), " + chart(through, "TFDT_SMT") + ", "
            + chart(through, "TFDT_SFR") + ", " + chart(speed, "TFDT_SPD") + ", " + chart(through, "TFDT_DS")
            + QStringLiteral(" FROM %1 S JOIN SCS_M_TFDTOPERATE O ON O.INT_LCNO = S.INT_LCNO AND O.TFDT_NO = S.TFDT_NO"
                             " JOIN SCS_M_INTLC I ON I.INT_LCNO = S.INT_LCNO WHERE S.INT_LCNO = 30 AND S.TFDT_NO IN (%2)"
                             " AND S.TFDT_CREDATE >= '%3' AND S.TFDT_CREDATE < '%4' ORDER BY S.TFDT_NO, S.TFDT_CREDATE")
                  .arg(table, in.isEmpty() ? QStringLiteral("SELECT TFDT_NO FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 30") : in.join(','),
                       from, to);
        const QStringList expected = Rows(sql);
        QCOMPARE(expected.size(), rows);
        QCOMPARE(ModelRows(w.qryList, {"STT_DATE", "INT_LCNO", "INT_NAME", "TFDT_ID", "TFDT_NO", "TFDT_SMT", "TFDT_SFR",
                                       "TFDT_OCC", "TFDT_NOCC", "TFDT_VOL", "TFDT_SPD", "TFDT_DS", "TFDT_CREDATE",
                                       "TFDT_SMT_CHT", "TFDT_SFR_CHT", "TFDT_SPD_CHT", "TFDT_DS_CHT"}),
                 expected);
        if (rows > 0)
            QCOMPARE(w.qryList->Text(0, 0), first);
        QCOMPARE(w.qryList->Column(0).Caption, caption);
        QCOMPARE(w.spStatus->text(), rows ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg));

        // The series take the rows and the bottom axis its points at once; Redraw
        // changes nothing.
        const QStringList columns{"TFDT_SMT_CHT", "TFDT_SFR_CHT", "TFDT_OCC", "TFDT_NOCC", "TFDT_VOL", "TFDT_SPD_CHT", "TFDT_DS_CHT"};
        for (int k = 0; k < 7; ++k)
            QVERIFY(SameValues(w.DBChart->Values(k), Column(w.qryList, columns.at(k))));
        QCOMPARE(w.DBChart->BottomMax(), double(bottomMax));
        w.btnReverseDayPlanCbx->click();
        QCOMPARE(w.DBChart->BottomMax(), double(bottomMax));
    }

    // Which measures a detector has: a spillback detector (use 4) has a speed but no
    // saturation measures, a through detector (use 1) the other way round.
    void detectorMeasuresByUse()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_HS_Stt w;
        w.SetTCDV_ID(30);
        w.cbxSearchType->setCurrentIndex(3);
        w.edtYYYY->setValue(2026);
        const int spill = int(Number("SELECT MIN(TFDT_NO) FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 30 AND TFDT_USE = 4"));
        const int thru = int(Number("SELECT MIN(TFDT_NO) FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 30 AND TFDT_USE = 1"));
        QVERIFY(spill > 0 && thru > 0);
        w.DetectorList->actSelNone->trigger();
        w.DetectorList->qryTFDT->SetValue(spill - 1, 0, QStringLiteral("Y"));
        w.DetectorList->qryTFDT->SetValue(thru - 1, 0, QStringLiteral("Y"));
        QVERIFY(w.Search());
        QCOMPARE(w.qryList->RecordCount(), 2);
        const int s = w.qryList->Value(0, "TFDT_NO").toInt() == spill ? 0 : 1, t = 1 - s;
        for (const char *m : {"TFDT_SMT", "TFDT_SFR", "TFDT_DS"}) {
            QCOMPARE(w.qryList->Value(s, QString::fromLatin1(m)).toString(), QStringLiteral("-"));
            QVERIFY(w.qryList->Value(t, QString::fromLatin1(m)).toString() != QStringLiteral("-"));
        }
        QCOMPARE(w.qryList->Value(t, "TFDT_SPD").toString(), QStringLiteral("-"));
        QVERIFY(w.qryList->Value(s, "TFDT_SPD").toString() != QStringLiteral("-"));
        const QStringList stored =
            Rows(QStringLiteral("SELECT TFDT_SFR, TFDT_SPD FROM SCS_S_TFDTTRAFFICMON WHERE INT_LCNO = 30 AND TFDT_NO IN (%1, %2)"
                                " ORDER BY TFDT_NO = %1 DESC").arg(thru).arg(spill));
        // Series 1, 2, 7 (saturation measures) are 0 for the spillback detector, series
        // 6 (speed) 0 for the through one; the saturation flow is not multiplied.
        const QList<double> sfr = w.DBChart->Values(1), spd = w.DBChart->Values(5);
        QCOMPARE(sfr.at(s), 0.0);
        QCOMPARE(w.DBChart->Values(0).at(s), 0.0);
        QCOMPARE(w.DBChart->Values(6).at(s), 0.0);
        QCOMPARE(spd.at(t), 0.0);
        QCOMPARE(sfr.at(t), stored.at(0).section('|', 0, 0).toDouble());
        QCOMPARE(spd.at(s), stored.at(1).section('|', 1, 1).toDouble());
    }

    // A search divides the rows by the legend's divisors, once, and titles them; a
    // Redraw after it divides nothing again. The date picker and the spinners do not
    // follow each other.
    void detectorSearchDividesOnce()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_HS_Stt w;
        w.SetTCDV_ID(30);
        w.cbxSearchType->setCurrentIndex(3);
        w.edtYYYY->setValue(2026);
        w.edtLegend.at(4)->setValue(10);
        QVERIFY(w.Search());
        QVERIFY(SameValues(w.DBChart->Values(4), Column(w.qryList, "TFDT_VOL", 10)));
        QCOMPARE(w.DBChart->Title(4), QStringLiteral("교통량 / 10"));
        w.btnReverseDayPlanCbx->click();
        w.btnReverseDayPlanCbx->click();
        QVERIFY(SameValues(w.DBChart->Values(4), Column(w.qryList, "TFDT_VOL", 10)));
        QCOMPARE(w.DBChart->Title(4), QStringLiteral("교통량 / 10"));
        w.edtLegend.at(4)->setValue(1);
        QVERIFY(w.Search());
        QCOMPARE(w.DBChart->Values(4), Column(w.qryList, "TFDT_VOL"));
        QCOMPARE(w.DBChart->Title(4), QStringLiteral("교통량"));

        const QDate today = QDate::currentDate();
        QCOMPARE(w.edtYYYY->value(), 2026);
        QCOMPARE(w.edtMM->value(), today.month());
        w.edtSttYmd->setDate(QDate(2020, today.month() == 5 ? 6 : 5, 31));
        QCOMPARE(w.edtMM->value(), today.month());
        w.edtMM->setValue(today.month() == 2 ? 3 : 2);
        QCOMPARE(w.edtSttYmd->date(), QDate(2020, today.month() == 5 ? 6 : 5, 31));
        QCOMPARE(w.edtSttYmd->date().month() == w.edtMM->value(), false);
    }

    // The detector list: every change of the number lists that intersection's
    // registered detectors, all ticked; none ticked or none registered gives the
    // detector message and nothing is read.
    void detectorList()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_HS_Stt w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.DetectorList->actSelAll->isEnabled());
        w.edtSrchValue->setFocus();
        QTest::keyClicks(w.edtSrchValue, QStringLiteral("3"));
        QCOMPARE(w.DetectorList->qryTFDT->RecordCount(), int(Number("SELECT COUNT(*) FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 3 AND TFDT_REGFLAG = 1")));
        QTest::keyClicks(w.edtSrchValue, QStringLiteral("0"));
        QCOMPARE(w.DetectorList->qryTFDT->RecordCount(), 18);
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 18);
        QCOMPARE(w.lblTCDV_NAME->text(), Rows("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 30").value(0));
        w.DetectorList->actReverse->trigger();
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT), QList<int>{});
        const qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectDetMsg));
        QCOMPARE(boxes.last().caption, KIT_T(T_SelectDetCaption));
        QCOMPARE(SelectsRun(), before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DetectorList->gtvTFDT));
        w.DetectorList->actSelAll->trigger();
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 18);
        QCOMPARE(w.DetectorList->qryTFDT->Text(15, w.DetectorList->qryTFDT->ColumnIndex(QStringLiteral("TFDT_DIR"))), QStringLiteral("북서"));

        // An intersection without registered detectors.
        const int none = int(Number("SELECT MIN(INT_LCNO) FROM SCS_M_INTLC WHERE INT_LCNO NOT IN"
                                    " (SELECT INT_LCNO FROM SCS_M_TFDTOPERATE WHERE TFDT_REGFLAG = 1)"));
        QVERIFY(none > 0);
        w.edtSrchValue->setText(QString::number(none));
        QCOMPARE(w.DetectorList->qryTFDT->RecordCount(), 0);
        QVERIFY(!w.DetectorList->actSelAll->isEnabled() && !w.DetectorList->actSelNone->isEnabled() && !w.DetectorList->actReverse->isEnabled());
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectDetMsg));
        // No intersection: its message first.
        w.edtSrchValue->clear();
        w.SetTCDV_ID(0);
        w.edtSrchValue->clear();
        w.btnSearch->click();
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
    }

    void detectorExport()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTFDT_HS_Stt w;
        w.setWindowTitle(QStringLiteral("검지기통계"));
        w.show();
        w.SetTCDV_ID(30);
        w.cbxSearchType->setCurrentIndex(3);
        w.edtYYYY->setValue(2026);
        QVERIFY(w.Search());
        const QString file = FDir.filePath(QStringLiteral("det.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QVERIFY(QFileInfo::exists(GetAppDataPath() + QStringLiteral("temp_tfdt_hs_stt_grid.xlsx")));
        QVERIFY(!QImage(GetAppDataPath() + QStringLiteral("temp_tfdt_hs_stt_chart.bmp")).isNull());
        const QJsonArray sheets = CoreKit::ReadWorkbook(file).value("sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].toArray()[0].toString(), QStringLiteral("검지기통계"));
        const QJsonArray rows = sheets[0].toArray()[1].toArray();
        QCOMPARE(rows.size(), 19);
        QCOMPARE(rows[0].toArray().size(), 12);
        QCOMPARE(rows[0].toArray()[5].toString(), QStringLiteral("포화비점유시간(초)"));
        QCOMPARE(rows[1].toArray()[4].toString(), QStringLiteral("1"));
        QCOMPARE(sheets[1].toArray()[2].toArray(), QJsonArray({QJsonArray({"Chart", 0, 0, 0, 0, 16, 7, 0, 0})}));
    }
};

QTEST_MAIN(TestTrafficStats)
#include "tst_traffic_stats.moc"

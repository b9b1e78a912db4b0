// The series of the traffic analysis chart without a window: the Y-axis maximum over
// the visible series, the build of a search's series from an ordered result (one per
// ticked item and measure, colours from palette index 1 skipping white, whole-number
// values, items without rows), the Oracle text of the chart statements, the
// tick-column header flag shared by both lists and the visibility rule of the 3D
// controls.
#include <QTest>

#include "history/AnalysisSeries.h"
#include "history/AnalysisSql.h"

Q_DECLARE_METATYPE(QList<TAnalysisSeries>)

namespace {

TAnalysisSeries Series(double maxY, bool visible)
{
    TAnalysisSeries s;
    s.Visible = visible;
    s.Points = {{QStringLiteral("a"), maxY / 2}, {QStringLiteral("b"), maxY}, {QStringLiteral("c"), 0}};
    return s;
}

TAnalysisRow Row(QList<int> key, const QString &time, QList<QVariant> values)
{
    return TAnalysisRow{key, time, values};
}

TAnalysisItem Item(QList<int> key, const QString &name)
{
    return TAnalysisItem{key, {name + QStringLiteral(" vol"), name + QStringLiteral(" spd"), name + QStringLiteral(" occ")}};
}

QStringList Titles(const TAnalysisBuild &b)
{
    QStringList t;
    for (const auto &s : b.Series)
        t << s.Title;
    return t;
}

QString Points(const TAnalysisSeries &s)
{
    QStringList p;
    for (const auto &pt : s.Points)
        p << pt.Label + QLatin1Char('=') + QString::number(pt.Value);
    return p.join(QLatin1Char(' '));
}

const QColor kRed(255, 0, 0), kWhite(255, 255, 255), kGreen(0, 255, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

} // namespace

class TestAnalysisSeries : public QObject
{
    Q_OBJECT

private slots:
    void yAxisMax_data()
    {
        QTest::addColumn<QList<TAnalysisSeries>>("series");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("expected");
        QTest::newRow("largest visible value plus a twentieth") << QList<TAnalysisSeries>{Series(10, true), Series(40, true)}
                                                                << 0.0 << 42.0;
        QTest::newRow("the hidden largest series does not count")
            << QList<TAnalysisSeries>{Series(10, true), Series(40, false)} << 0.0 << 10.5;
        QTest::newRow("nothing visible: 0") << QList<TAnalysisSeries>{Series(10, false)} << 0.0 << 0.0;
        QTest::newRow("nothing visible, minimum above 0: minimum + 1") << QList<TAnalysisSeries>{Series(10, false)} << 5.0
                                                                     << 6.0;
        QTest::newRow("result below the minimum: minimum + 1") << QList<TAnalysisSeries>{Series(2, true)} << 5.0 << 6.0;
        QTest::newRow("result equal to the minimum stays") << QList<TAnalysisSeries>{Series(20, true)} << 21.0 << 21.0;
        QTest::newRow("negative values count from 0") << QList<TAnalysisSeries>{Series(-8, true)} << -20.0 << 0.0;
        QTest::newRow("no series") << QList<TAnalysisSeries>{} << 0.0 << 0.0;
    }

    void yAxisMax()
    {
        QFETCH(QList<TAnalysisSeries>, series);
        QFETCH(double, minimum);
        QFETCH(double, expected);
        QCOMPARE(CalcYAxisMax(series, minimum), expected);
    }

    // Two detectors (channels 3 and 5) and a channel before them in the result;
    // volume and occupancy ticked.
    void buildDetectors()
    {
        const QList<TAnalysisRow> rows{
            Row({2}, "23:55:00", {7, 7, 7}),
            Row({3}, "23:55:00", {2.4, 1, 10}),     Row({3}, "00:00:00", {2.6, 1, QVariant()}),
            Row({5}, "23:50:00", {1, 1, 4}),        Row({5}, "23:55:00", {8, 1, 5.5}),
            Row({5}, "00:00:00", {9, 1, 6}),
        };
        const QList<QColor> palette{kBlack, kRed, kGreen, kBlue, kWhite, QColor(1, 2, 3), QColor(4, 5, 6)};
        const TAnalysisBuild b = BuildAnalysisSeries(rows, {Item({3}, "d3"), Item({5}, "d5")}, {0, 2}, stSRS_BAR, palette);
        QCOMPARE(Titles(b), (QStringList{"d3 vol", "d3 occ", "d5 vol", "d5 occ"}));
        QCOMPARE(Points(b.Series.at(0)), QStringLiteral("23:55:00=2 00:00:00=3"));
        QCOMPARE(Points(b.Series.at(1)), QStringLiteral("23:55:00=10 00:00:00=0")); // NULL counts 0
        QCOMPARE(Points(b.Series.at(3)), QStringLiteral("23:50:00=4 23:55:00=6 00:00:00=6"));
        // Colours from index 1 on; the white one is skipped.
        QCOMPARE(b.Series.at(0).Color, kRed);
        QCOMPARE(b.Series.at(1).Color, kGreen);
        QCOMPARE(b.Series.at(2).Color, kBlue);
        QCOMPARE(b.Series.at(3).Color, QColor(1, 2, 3));
        QCOMPARE(b.NextColorIndex, 6);
        for (const auto &s : b.Series) {
            QCOMPARE(s.Kind, stSRS_BAR);
            QVERIFY(s.Visible);
        }
        QCOMPARE(b.MaxCount, 3);
    }

    // A ticked detector without rows makes no series, but its colours are taken.
    void buildItemWithoutRows()
    {
        const QList<TAnalysisRow> rows{Row({5}, "10:00:00", {1, 2, 3})};
        const QList<QColor> palette{kBlack, kRed, kGreen, kBlue};
        const TAnalysisBuild b = BuildAnalysisSeries(rows, {Item({4}, "d4"), Item({5}, "d5"), Item({6}, "d6")}, {1},
                                                     stSRS_LINE, palette);
        QCOMPARE(Titles(b), QStringList{"d5 spd"});
        QCOMPARE(b.Series.first().Color, kGreen);
        QCOMPARE(b.MaxCount, 1);
        // Nothing at all.
        const TAnalysisBuild none = BuildAnalysisSeries({}, {Item({4}, "d4")}, {0, 1}, stSRS_LINE, palette);
        QVERIFY(none.Series.isEmpty());
        QCOMPARE(none.MaxCount, 0);
    }

    // No measure ticked: no series, the track bar still counts the rows of one item.
    void buildWithoutMeasures()
    {
        const QList<TAnalysisRow> rows{Row({1}, "a", {1}), Row({2}, "a", {1}), Row({2}, "b", {1})};
        const TAnalysisBuild b = BuildAnalysisSeries(rows, {Item({1}, "d1"), Item({2}, "d2")}, {}, stSRS_LINE);
        QVERIFY(b.Series.isEmpty());
        QCOMPARE(b.MaxCount, 2);
    }

    // Movements: the key compares the direction first, then the movement.
    void buildMovements()
    {
        const QList<TAnalysisRow> rows{Row({1, 1}, "a", {1}), Row({1, 2}, "a", {2}), Row({1, 2}, "b", {3}),
                                       Row({2, 1}, "a", {4})};
        const TAnalysisBuild b = BuildAnalysisSeries(rows, {Item({1, 2}, "n-left"), Item({2, 1}, "e-thru")}, {0},
                                                     stSRS_LINE);
        QCOMPARE(Titles(b), (QStringList{"n-left vol", "e-thru vol"}));
        QCOMPARE(Points(b.Series.at(0)), QStringLiteral("a=2 b=3"));
        QCOMPARE(Points(b.Series.at(1)), QStringLiteral("a=4"));
        QCOMPARE(b.MaxCount, 2);
    }

    // The Oracle text of the chart statements (the fixture database speaks MariaDB):
    // the time text carries the column's name, and the order names the stored time
    // through the table's alias, so it is not the text that is sorted.
    void oracleStatements_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("detector log") << int(TAnalysisSource::DetectorRaw) << 0
                                      << QStringList{"TO_CHAR(T.TFDT_CREDATE, 'HH24:MI:SS') AS TFDT_CREDATE",
                                                     "FROM SCS_L_TFDT T ", "AND T.TFDT_NO IN (3,5)",
                                                     "ORDER BY T.TFDT_NO, T.TFDT_CREDATE"};
        QTest::newRow("detector months") << int(TAnalysisSource::DetectorStats) << 3
                                         << QStringList{"TO_CHAR(T.TFDT_CREDATE, 'MM') AS TFDT_CREDATE",
                                                        "FROM SCS_S_TFDTTRAFFICMON T ", "ORDER BY T.TFDT_NO, T.TFDT_CREDATE"};
        QTest::newRow("movement log") << int(TAnalysisSource::MovementRaw) << 0
                                      << QStringList{"TO_CHAR(T.INT_CREDATE, 'HH24:MI:SS') AS INT_CREDATE",
                                                     "FROM SCS_L_INTTRAFFIC T ",
                                                     "AND ((INT_DIR1 = 1 AND  INT_DIR2 = 2) OR (INT_DIR1 = 8 AND  INT_DIR2 = 1))",
                                                     "ORDER BY T.INT_DIR1, T.INT_DIR2, T.INT_CREDATE"};
        QTest::newRow("movement quarter hours") << int(TAnalysisSource::MovementStats) << 0
                                                << QStringList{"TO_CHAR(T.INT_CREDATE, 'DD, HH24:MI') AS INT_CREDATE",
                                                               "FROM SCS_S_INTTRAFFIC15MIN T ",
                                                               "ORDER BY T.INT_DIR1, T.INT_DIR2, T.INT_CREDATE"};
    }

    void oracleStatements()
    {
        QFETCH(int, source);
        QFETCH(int, kind);
        QFETCH(QStringList, parts);
        TAnalysisQuery q;
        q.Source = TAnalysisSource(source);
        q.Kind = kind;
        q.TCDV_ID = 12;
        q.Detectors = {3, 5};
        q.Movements = {{1, 2}, {8, 1}};
        q.From = QStringLiteral("20260313220000");
        q.To = QStringLiteral("20260314020000");
        const TAnalysisStatement st = AnalysisChartStatement(dtOracle, q);
        const QString sql = st.Sql.simplified();
        for (const QString &part : parts)
            QVERIFY2(st.Sql.contains(part) || sql.contains(part.simplified()), qPrintable(part + QStringLiteral(" in ") + st.Sql));
        QVERIFY2(sql.contains(QStringLiteral("BETWEEN TO_DATE(:FROM_DATE, 'YYYYMMDDHH24MISS') AND TO_DATE(:TO_DATE, "
                                             "'YYYYMMDDHH24MISS')")),
                 qPrintable(sql));
        QCOMPARE(st.Params.value(QStringLiteral(":INT_LCNO")).toInt(), 12);
        QCOMPARE(st.Params.value(QStringLiteral(":FROM_DATE")).toString(), q.From);
    }

    // The palette of the window starts its searches at a colour that is not white.
    void palette()
    {
        const QList<QColor> p = ChartPalette();
        QVERIFY(p.size() > 8);
        QVERIFY(p.at(1) != kWhite);
    }

    // One flag for both lists: the first click ticks, the next (on either list) unticks.
    void checkHeaderFlag()
    {
        TCheckHeaderFlag f;
        QCOMPARE(f.Click(), QStringLiteral("Y"));
        QCOMPARE(f.Click(), QStringLiteral("N"));
        QCOMPARE(f.Click(), QStringLiteral("Y"));
    }

    void controls3d_data()
    {
        QTest::addColumn<bool>("threeD");
        QTest::addColumn<bool>("orthogonal");
        QTest::addColumn<bool>("orthogonalShown");
        QTest::addColumn<bool>("buttonsShown");
        QTest::newRow("flat, orthogonal") << false << true << false << false;
        QTest::newRow("flat, not orthogonal") << false << false << false << false;
        QTest::newRow("3D, orthogonal") << true << true << true << false;
        QTest::newRow("3D, not orthogonal") << true << false << true << true;
    }

    void controls3d()
    {
        QFETCH(bool, threeD);
        QFETCH(bool, orthogonal);
        const T3dControlsShown s = Shown3dControls(threeD, orthogonal);
        QTEST(s.Orthogonal, "orthogonalShown");
        QTEST(s.RotationButtons, "buttonsShown");
    }
};

QTEST_GUILESS_MAIN(TestAnalysisSeries)
#include "tst_analysis_series.moc"

// The chart of the statistics and analysis windows without a database: points and
// their labels on the bottom axis, scaling, the left axis limits over the shown
// series (automatic, fixed, nothing shown), a change of kind keeping the series,
// the picture drawing what is shown, and the value texts over the points.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QTest>

#include "ChartPixels.h"
#include "windowkit/TrafficChart.h"

namespace {

QList<TChartPoint> Points(const QStringList &labels, const QList<double> &values)
{
    QList<TChartPoint> p;
    for (int i = 0; i < values.size(); ++i)
        p << TChartPoint{labels.value(i), values.at(i)};
    return p;
}

} // namespace

class TestTrafficChart : public QObject
{
    Q_OBJECT

private slots:
    void pointsAndLabels()
    {
        TTrafficChart chart;
        const int a = chart.AddSeries(QStringLiteral("a"), Qt::red);
        const int b = chart.AddSeries(QStringLiteral("b"), Qt::blue, TChartMark::Rectangle);
        QCOMPARE(a, 0);
        QCOMPARE(b, 1);
        chart.SetPoints(a, Points({"10:00", "10:15"}, {1.5, 2}));
        chart.SetPoints(b, Points({"x", "y", "z"}, {7, 8, 9}));
        QCOMPARE(chart.Values(b), (QList<double>{7, 8, 9}));
        QCOMPARE(chart.Labels(a), (QStringList{"10:00", "10:15"}));
        // A position takes the label of the first series with a point there.
        QCOMPARE(chart.BottomLabel(0), QStringLiteral("10:00"));
        QCOMPARE(chart.BottomLabel(2), QStringLiteral("z"));
        QCOMPARE(chart.BottomLabel(3), QString());
        // New points replace the old ones; a scale multiplies each value once.
        chart.SetPoints(a, Points({"1", "1", "2"}, {10, 20, 35}));
        chart.ScaleSeries(a, 1.0 / 10);
        QCOMPARE(chart.Values(a), (QList<double>{1, 2, 3.5}));
        QCOMPARE(chart.Labels(a), (QStringList{"1", "1", "2"}));
        // Repeated labels stay on the axis (the first two positions share one).
        chart.SetBottomRange(0, 2);
        QCOMPARE(chart.BottomMin(), 0.0);
        QCOMPARE(chart.BottomMax(), 2.0);
        const auto axes = chart.Chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        chart.RemoveAllSeries();
        QCOMPARE(chart.SeriesCount(), 0);
        QVERIFY(chart.Chart()->series().isEmpty());
    }

    void leftAxis_data()
    {
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<double>("fixedMin"); // NaN: automatic
        QTest::addColumn<double>("fixedMax");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("largest");
        const double aut = qQNaN();
        // Series: {3, -2, 5}, {40, 12}, {0.5}
        QTest::newRow("every series") << QList<bool>{true, true, true} << aut << aut << -2.0 << 40.0 << 40.0;
        QTest::newRow("the largest hidden") << QList<bool>{true, false, true} << aut << aut << -2.0 << 5.0 << 5.0;
        QTest::newRow("only positive values") << QList<bool>{false, true, true} << aut << aut << 0.5 << 40.0 << 40.0;
        QTest::newRow("nothing shown") << QList<bool>{false, false, false} << aut << aut << 0.0 << 0.0 << 0.0;
        QTest::newRow("fixed maximum") << QList<bool>{true, true, true} << aut << 1000.0 << -2.0 << 1000.0 << 40.0;
        QTest::newRow("fixed minimum") << QList<bool>{true, true, false} << 0.0 << aut << 0.0 << 40.0 << 40.0;
        QTest::newRow("only negative values: largest 0")
            << QList<bool>{true, false, false} << aut << 2.5 << -2.0 << 2.5 << 5.0;
    }

    void leftAxis()
    {
        QFETCH(QList<bool>, shown);
        QFETCH(double, fixedMin);
        QFETCH(double, fixedMax);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, largest);
        TTrafficChart chart;
        const QList<QList<double>> values{{3, -2, 5}, {40, 12}, {0.5}};
        for (int k = 0; k < values.size(); ++k) {
            chart.AddSeries(QString::number(k), Qt::black);
            chart.SetPoints(k, Points({}, values.at(k)));
            chart.SetShown(k, shown.at(k));
        }
        chart.SetLeftMin(qIsNaN(fixedMin) ? std::nullopt : std::optional<double>(fixedMin));
        chart.SetLeftMax(qIsNaN(fixedMax) ? std::nullopt : std::optional<double>(fixedMax));
        QCOMPARE(chart.LeftMin(), min);
        QCOMPARE(chart.LeftMax(), max);
        // Without a fixed maximum the axis reaches the largest shown value.
        chart.SetLeftMax(std::nullopt);
        QCOMPARE(chart.LeftMax(), largest);
        for (int k = 0; k < values.size(); ++k)
            QCOMPARE(chart.Chart()->series().at(k)->isVisible(), shown.at(k));
    }

    void kindChangeKeepsTheSeries()
    {
        TTrafficChart chart;
        chart.AddSeries(QStringLiteral("first"), QColor(0xFF, 0x80, 0x40));
        chart.AddSeries(QStringLiteral("second"), QColor(0x00, 0x80, 0x80));
        chart.SetPoints(0, Points({"a", "b"}, {4, 6}));
        chart.SetPoints(1, Points({"a", "b"}, {1, 2}));
        chart.SetShown(1, false);
        chart.SetKind(1, TChartKind::Bar);
        QCOMPARE(chart.Kind(1), TChartKind::Bar);
        QCOMPARE(chart.Values(1), (QList<double>{1, 2}));
        QCOMPARE(chart.Title(1), QStringLiteral("second"));
        QCOMPARE(chart.Colour(1), QColor(0x00, 0x80, 0x80));
        QVERIFY(!chart.Shown(1));
        // The chart holds the bars of shown series only: none while it is hidden.
        auto barGroups = [&chart] {
            QList<QBarSeries *> groups;
            for (QAbstractSeries *s : chart.Chart()->series())
                if (auto *bar = qobject_cast<QBarSeries *>(s))
                    groups << bar;
            return groups;
        };
        QVERIFY(barGroups().isEmpty());
        QCOMPARE(chart.Chart()->series().size(), 1);
        chart.SetShown(1, true);
        QCOMPARE(barGroups().size(), 1);
        QBarSet *set = barGroups().first()->barSets().first();
        QCOMPARE(set->count(), 2);
        QCOMPARE(set->at(1), 2.0);
        QCOMPARE(set->color(), QColor(0x00, 0x80, 0x80));
        QCOMPARE(set->label(), QStringLiteral("second"));
        // Bars of several series stand side by side: one group, a set per series in
        // the series' order.
        chart.SetKind(0, TChartKind::Bar);
        QCOMPARE(barGroups().size(), 1);
        QCOMPARE(barGroups().first()->barSets().size(), 2);
        QCOMPARE(barGroups().first()->barSets().at(0)->label(), QStringLiteral("first"));
        QCOMPARE(barGroups().first()->barSets().at(0)->at(1), 6.0);
        QCOMPARE(barGroups().first()->barSets().at(1)->label(), QStringLiteral("second"));
        chart.SetShown(0, false);
        QCOMPARE(barGroups().first()->barSets().size(), 1);
        QCOMPARE(barGroups().first()->barSets().at(0)->label(), QStringLiteral("second"));
        chart.SetShown(0, true);
        chart.SetKind(1, TChartKind::Line);
        QCOMPARE(chart.Chart()->series().size(), 2);
        QCOMPARE(barGroups().first()->barSets().size(), 1);
        QCOMPARE(barGroups().first()->barSets().at(0)->label(), QStringLiteral("first"));
        for (QAbstractSeries *s : chart.Chart()->series())
            if (auto *line = qobject_cast<QLineSeries *>(s))
                QCOMPARE(line->count(), 2);
    }

    void pictureDrawsTheShownSeries()
    {
        TTrafficChart chart;
        chart.resize(800, 500);
        const QColor red(0xFF, 0x00, 0x00);
        chart.AddSeries(QStringLiteral("q"), red);
        chart.SetValueMarks(0, false);
        chart.SetPoints(0, Points({"1", "2", "3", "4"}, {1, 5, 2, 8}));
        chart.SetBottomRange(0, 3);
        QImage img = chart.Picture();
        QVERIFY(img.width() >= 640 && img.height() >= 400);
        QVERIFY(PixelsOf(img, red) > 50);
        QCOMPARE(img.pixelColor(1, 1), QColor(Qt::white));
        chart.SetShown(0, false);
        QCOMPARE(PixelsOf(chart.Picture(), red), 0);
        chart.SetShown(0, true);
        chart.SetColour(0, QColor(0x00, 0x00, 0xFF));
        img = chart.Picture();
        QCOMPARE(PixelsOf(img, red), 0);
        QVERIFY(PixelsOf(img, QColor(0x00, 0x00, 0xFF)) > 50);
    }

    void valueTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("below one") << 0.5 << "0.5";
        QTest::newRow("three decimals") << 12.3456 << "12.346";
        QTest::newRow("trailing zeros dropped") << 7.1 << "7.1";
        QTest::newRow("whole") << 999.0 << "999";
        QTest::newRow("thousand") << 1000.0 << "1,000";
        QTest::newRow("millions") << 1234567.891 << "1,234,567.891";
        QTest::newRow("rounds up into a group") << 999.9996 << "1,000";
        QTest::newRow("negative") << -1234.5 << "-1,234.5";
        QTest::newRow("rounds to nothing") << -0.0001 << "0";
    }
    void valueTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ChartValueText(value), text);
    }

    // The chart draws the value texts itself: one over each point of a shown series
    // with value marks, within the bottom axis's limits, standing over its point, for
    // lines and for bars side by side; Qt's own point labels stay off.
    void valueMarks()
    {
        TTrafficChart chart;
        chart.resize(800, 500);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const int a = chart.AddSeries(QStringLiteral("a"), Qt::red);
        const int b = chart.AddSeries(QStringLiteral("b"), Qt::blue);
        chart.SetPoints(a, Points({"1", "2", "3", "4"}, {1234.5, 20, 1500.25, 7}));
        chart.SetPoints(b, Points({"1", "2", "3", "4"}, {0.1236, 1000, 2, 3}));
        chart.SetLeftMin(0.0);
        chart.SetLeftMax(2000.0);
        chart.SetBottomRange(0, 2);
        auto texts = [&chart](int k) {
            QStringList t;
            for (const TChartValueMark &m : chart.DrawnValueMarks())
                if (m.Series == k)
                    t << QString::number(m.Position) + ':' + m.Text;
            return t;
        };
        QTRY_COMPARE_WITH_TIMEOUT(texts(a), (QStringList{"0:1,234.5", "1:20", "2:1,500.25"}), 30000);
        QCOMPARE(texts(b), (QStringList{"0:0.124", "1:1,000", "2:2"}));
        for (QAbstractSeries *s : chart.Chart()->series())
            if (auto *line = qobject_cast<QLineSeries *>(s))
                QVERIFY(!line->pointLabelsVisible());
        // Each text stands over its own point: the larger value higher up.
        const QList<TChartValueMark> marks = chart.DrawnValueMarks();
        QVERIFY(marks.at(0).At.y() < marks.at(1).At.y());
        QVERIFY(marks.at(0).At.x() < marks.at(1).At.x());
        QCOMPARE(marks.at(0).At, chart.Chart()->mapToPosition(QPointF(0, 1234.5), chart.Chart()->series().at(0)));
        // A value above a fixed maximum lies outside the plot: no text for it.
        chart.SetLeftMax(1400.0);
        QCOMPARE(texts(a), (QStringList{"0:1,234.5", "1:20"}));
        chart.SetLeftMax(2000.0);
        // Hidden series and series without value marks draw none.
        chart.SetShown(a, false);
        QVERIFY(texts(a).isEmpty());
        chart.SetShown(a, true);
        chart.SetValueMarks(b, false);
        QVERIFY(texts(b).isEmpty());
        chart.SetValueMarks(b, true);
        // Bars side by side: each series' text over its own bar, a's left of b's. At
        // the axis's ends the bar beyond the end is not shown, nor is its text.
        chart.SetKind(a, TChartKind::Bar);
        chart.SetKind(b, TChartKind::Bar);
        QTRY_COMPARE_WITH_TIMEOUT(texts(b), (QStringList{"0:0.124", "1:1,000"}), 30000);
        QCOMPARE(texts(a), (QStringList{"1:20", "2:1,500.25"}));
        QBarSeries *group = nullptr;
        for (QAbstractSeries *s : chart.Chart()->series())
            group = group ? group : qobject_cast<QBarSeries *>(s);
        QVERIFY(group);
        QVERIFY(!group->isLabelsVisible());
        QPointF atA, atB;
        for (const TChartValueMark &m : chart.DrawnValueMarks())
            if (m.Position == 1)
                (m.Series == a ? atA : atB) = m.At;
        QVERIFY(atA.x() < atB.x());
        const double mid = chart.Chart()->mapToPosition(QPointF(1, 0), group).x();
        QVERIFY(atA.x() < mid && atB.x() > mid);
        QVERIFY(atB.y() < atA.y()); // 1,000 stands higher than 20
        // The picture shows them: it differs from the one without texts.
        const QImage with = chart.Picture();
        chart.SetValueMarks(a, false);
        chart.SetValueMarks(b, false);
        QVERIFY(chart.DrawnValueMarks().isEmpty());
        QVERIFY(chart.Picture() != with);
    }
};

QTEST_MAIN(TestTrafficChart)
#include "tst_traffic_chart.moc"

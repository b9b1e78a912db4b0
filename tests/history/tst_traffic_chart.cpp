// The chart of the statistics and analysis windows without a database: points and
// their labels on the bottom axis, scaling, the left axis limits over the shown
// series (automatic, fixed, nothing shown), a change of kind keeping the series,
// and the picture drawing what is shown.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QTest>

#include "history/TrafficChart.h"

namespace {

QList<TChartPoint> Points(const QStringList &labels, const QList<double> &values)
{
    QList<TChartPoint> p;
    for (int i = 0; i < values.size(); ++i)
        p << TChartPoint{labels.value(i), values.at(i)};
    return p;
}

// Pixels of the picture whose colour is exactly `c`.
int PixelsOf(const QImage &img, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).rgb() == c.rgb();
    return n;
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
        chart.RemoveSeries(a);
        QCOMPARE(chart.SeriesCount(), 1);
        QCOMPARE(chart.Title(0), QStringLiteral("b"));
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
        QCOMPARE(chart.LargestShownValue(), largest);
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
};

QTEST_MAIN(TestTrafficChart)
#include "tst_traffic_chart.moc"

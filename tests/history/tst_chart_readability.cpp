// Charts an operator reads at a glance, without a database: the left axis in
// rounded steps (1, 2, 5 x 10^n) from zero or a rounded minimum, value texts that
// never cover one another, and every series drawn in a colour that stands out on
// white, in the picture that goes into a workbook as on the screen.
#include <QChart>
#include <QTest>
#include <QTime>
#include <QValueAxis>
#include <cmath>

#include "ChartPixels.h"
#include "windowkit/TrafficChart.h"

namespace {

QList<TChartPoint> Points(const QList<double> &values)
{
    QList<TChartPoint> p;
    for (int i = 0; i < values.size(); ++i)
        p << TChartPoint{QString::number(i), values.at(i)};
    return p;
}

} // namespace

class TestChartReadability : public QObject
{
    Q_OBJECT

private slots:
    void axisSteps_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("fixedMin"); // NaN: automatic
        QTest::addColumn<double>("fixedMax");
        QTest::addColumn<QList<double>>("ticks");
        const double aut = qQNaN();
        QTest::newRow("volumes from zero, not from their minimum")
            << 1769.58 << 3517.0 << aut << aut << QList<double>{0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000};
        QTest::newRow("small counts") << 1.0 << 7.0 << aut << aut << QList<double>{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("percentages") << 12.5 << 100.0 << aut << aut << QList<double>{0, 20, 40, 60, 80, 100};
        QTest::newRow("below one") << 0.12 << 0.9 << aut << aut << QList<double>{0, 0.2, 0.4, 0.6, 0.8, 1};
        QTest::newRow("a negative minimum rounded down")
            << -2.0 << 40.0 << aut << aut << QList<double>{-10, 0, 10, 20, 30, 40};
        QTest::newRow("all zero") << 0.0 << 0.0 << aut << aut << QList<double>{0, 0.2, 0.4, 0.6, 0.8, 1};
        QTest::newRow("large volumes")
            << 0.0 << 123456.0 << aut << aut
            << QList<double>{0, 20000, 40000, 60000, 80000, 100000, 120000, 140000};
        QTest::newRow("a fixed maximum stays") << 0.0 << 40.0 << aut << 1000.0
                                               << QList<double>{0, 200, 400, 600, 800, 1000};
        QTest::newRow("fixed ends off the steps")
            << 0.0 << 40.0 << 3.3 << 9.0 << QList<double>{4, 5, 6, 7, 8, 9};
        QTest::newRow("all equal") << 50.0 << 50.0 << aut << aut << QList<double>{0, 10, 20, 30, 40, 50};
        QTest::newRow("all equal and negative, up to zero")
            << -5.0 << -5.0 << aut << aut << QList<double>{-5, -4, -3, -2, -1, 0};
        QTest::newRow("all negative, up to zero")
            << -730.0 << -120.0 << aut << aut
            << QList<double>{-800, -700, -600, -500, -400, -300, -200, -100, 0};
        QTest::newRow("a single huge value")
            << 4.2e9 << 4.2e9 << aut << aut << QList<double>{0, 1e9, 2e9, 3e9, 4e9, 5e9};
        QTest::newRow("one huge value among counts")
            << 3.0 << 987654321.0 << aut << aut << QList<double>{0, 2e8, 4e8, 6e8, 8e8, 1e9};
        QTest::newRow("the analysis maximum, 1.05 x the largest")
            << 0.0 << 295.0 << 0.0 << 309.75 << QList<double>{0, 50, 100, 150, 200, 250, 300};
    }
    void axisSteps()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, fixedMin);
        QFETCH(double, fixedMax);
        QFETCH(QList<double>, ticks);
        const std::optional<double> fmin = qIsNaN(fixedMin) ? std::nullopt : std::optional<double>(fixedMin);
        const std::optional<double> fmax = qIsNaN(fixedMax) ? std::nullopt : std::optional<double>(fixedMax);
        const TChartAxisScale s = ChartAxisScale(min, max, fmin, fmax);
        QList<double> got;
        for (double t = std::ceil(s.Low / s.Step - 1e-9) * s.Step; t <= s.High + s.Step * 1e-9; t += s.Step)
            got << std::round(t / s.Step) * s.Step;
        QCOMPARE(got.size(), ticks.size());
        for (int i = 0; i < ticks.size(); ++i)
            QVERIFY2(qFuzzyCompare(1 + got.at(i), 1 + ticks.at(i)),
                     qPrintable(QStringLiteral("tick %1: %2").arg(i).arg(got.at(i))));
        QCOMPARE(s.Low, fmin ? *fmin : ticks.first());
        QCOMPARE(s.High, fmax ? *fmax : ticks.last());

        // The chart's left axis takes this scale: its range, a tick at each multiple of
        // the step, labels with the step's decimals.
        TTrafficChart chart;
        chart.AddSeries(QStringLiteral("a"), Qt::red);
        chart.SetPoints(0, Points({min, max}));
        chart.SetLeftMin(fmin);
        chart.SetLeftMax(fmax);
        auto *axis = qobject_cast<QValueAxis *>(chart.Chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->min(), s.Low);
        QCOMPARE(axis->max(), s.High);
        QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(axis->tickAnchor(), 0.0);
        QCOMPARE(axis->tickInterval(), s.Step);
        QCOMPARE(axis->labelFormat(), s.Step < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    }

    // The left axis's labels as the chart draws them, in the picture and on the screen,
    // also when the series and limits are set before the chart was ever laid out (a
    // search right after the window opens): rounded steps, thousands separated.
    void axisLabelsAsDrawn_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("fixedMax"); // NaN: automatic
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("volumes")
            << QList<double>{3517, 2643.29, 1769.58} << qQNaN()
            << QStringList{"0", "500", "1,000", "1,500", "2,000", "2,500", "3,000", "3,500", "4,000"};
        QTest::newRow("a fixed maximum off the steps")
            << QList<double>{12, 295, 140} << 309.75
            << QStringList{"0", "50", "100", "150", "200", "250", "300"};
        QTest::newRow("degrees of saturation") << QList<double>{0.12, 0.9, 0.5} << qQNaN()
                                               << QStringList{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
        QTest::newRow("one huge value")
            << QList<double>{3, 987654321, 40} << qQNaN()
            << QStringList{"0", "200,000,000", "400,000,000", "600,000,000", "800,000,000", "1,000,000,000"};
        QTest::newRow("negative")
            << QList<double>{-730, -120} << qQNaN()
            << QStringList{"-800", "-700", "-600", "-500", "-400", "-300", "-200", "-100", "0"};
    }
    void axisLabelsAsDrawn()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, fixedMax);
        QFETCH(QStringList, labels);
        TTrafficChart chart;
        chart.resize(800, 500);
        chart.show();
        // A first search with other values, then this one, without an event between.
        chart.AddSeries(QStringLiteral("first"), Qt::blue);
        chart.SetPoints(0, Points({1, 7}));
        chart.RemoveAllSeries();
        chart.AddSeries(QStringLiteral("a"), Qt::red);
        chart.AddSeries(QStringLiteral("b"), Qt::blue);
        chart.SetPoints(0, Points(values));
        chart.SetPoints(1, Points({values.first()}));
        chart.SetLeftMin(0.0);
        chart.SetLeftMin(std::nullopt);
        chart.SetLeftMax(qIsNaN(fixedMax) ? std::nullopt : std::optional<double>(fixedMax));
        chart.SetBottomRange(0, values.size() - 1);
        (void)chart.Picture();
        QCOMPARE(DrawnLeftLabels(chart.Chart()), labels);
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QTRY_COMPARE_WITH_TIMEOUT(DrawnLeftLabels(chart.Chart()), labels, 30000);
    }

    // The bottom axis's labels as the chart draws them: each whole (never cut to dots),
    // none over another, and where they would stand closer than they are wide every
    // n-th of them from the first, evenly; where there is room, every one.
    void bottomLabelsReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("all"); // every label fits
        QStringList hours, times, days;
        for (int h = 0; h < 24; ++h)
            hours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < 49; ++i)
            times << QTime(22, 0).addSecs(300 * i).toString(QStringLiteral("HH:mm:ss"));
        for (int d = 1; d <= 5; ++d)
            days << QString::number(d);
        QTest::newRow("hours of a day at the workbook's size") << QSize(640, 400) << 0 << hours << false;
        QTest::newRow("five days") << QSize(800, 500) << 0 << days << true;
        QTest::newRow("times turned upright") << QSize(800, 500) << -90 << times << false;
        QTest::newRow("quarter-hour texts, wide") << QSize(1600, 500) << 0 << hours.mid(0, 20) << true;
    }
    void bottomLabelsReadable()
    {
        QFETCH(QSize, size);
        QFETCH(int, angle);
        QFETCH(QStringList, labels);
        QFETCH(bool, all);
        TTrafficChart chart;
        chart.resize(size);
        chart.SetBottomLabelAngle(angle);
        QList<TChartPoint> points;
        for (int i = 0; i < labels.size(); ++i)
            points << TChartPoint{labels.at(i), double(i % 7)};
        chart.AddSeries(QStringLiteral("a"), Qt::red);
        chart.SetValueMarks(0, false);
        chart.SetPoints(0, points);
        chart.SetBottomRange(0, labels.size() - 1);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto check = [&]() -> QString {
            const auto drawn = DrawnBottomLabels(chart.Chart());
            if (drawn.size() < 2)
                return QStringLiteral("%1 labels drawn").arg(drawn.size());
            const int step = int(labels.indexOf(drawn.at(1).first));
            if (step < 1 || (all && step != 1))
                return QStringLiteral("second label %1").arg(drawn.at(1).first);
            for (int i = 0; i < drawn.size(); ++i) {
                if (drawn.at(i).first != labels.value(i * step))
                    return QStringLiteral("label %1 reads %2").arg(i).arg(drawn.at(i).first);
                if (i > 0 && drawn.at(i).second.intersects(drawn.at(i - 1).second))
                    return QStringLiteral("%1 over %2").arg(drawn.at(i).first, drawn.at(i - 1).first);
            }
            if (drawn.size() != (labels.size() - 1) / step + 1)
                return QStringLiteral("%1 labels drawn with step %2").arg(drawn.size()).arg(step);
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(check(), QString(), 30000);
    }

    // Eight series of the statistics window, seven of them low beside one of thousands:
    // their texts would stand in clusters; those that would cover another are left out
    // and no two drawn texts overlap.
    void valueTextsNeverOverlap()
    {
        TTrafficChart chart;
        chart.resize(800, 500);
        chart.show(); // shown first, as a window's chart takes new series
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QList<double> volume;
        for (int i = 0; i < 24; ++i)
            volume << 2000 + 60 * i;
        chart.AddSeries(QStringLiteral("volume"), QColor(0x00, 0x80, 0x80));
        chart.SetPoints(0, Points(volume));
        for (int k = 1; k < 8; ++k) {
            QList<double> low;
            for (int i = 0; i < 24; ++i)
                low << 10 * k + (i % 3);
            chart.AddSeries(QString::number(k), Qt::black);
            chart.SetPoints(k, Points(low));
        }
        chart.SetBottomRange(0, 23);
        QList<TChartValueMark> marks;
        QTRY_VERIFY_WITH_TIMEOUT((marks = chart.DrawnValueMarks()).size() > 0, 30000);
        QVERIFY(marks.size() < 8 * 24); // some had to go
        int volumeTexts = 0;
        for (int i = 0; i < marks.size(); ++i) {
            QVERIFY(!marks.at(i).Box.isEmpty());
            volumeTexts += marks.at(i).Series == 0;
            for (int j = i + 1; j < marks.size(); ++j)
                QVERIFY2(!marks.at(i).Box.intersects(marks.at(j).Box),
                         qPrintable(QStringLiteral("%1/%2 over %3/%4")
                                        .arg(marks.at(i).Series).arg(marks.at(i).Position)
                                        .arg(marks.at(j).Series).arg(marks.at(j).Position)));
        }
        // The large series is thinned, not emptied: at this width every other text at
        // least, none of its points left two in a row without one.
        QList<int> kept;
        for (const TChartValueMark &m : marks)
            if (m.Series == 0)
                kept << m.Position;
        QCOMPARE(kept.size(), volumeTexts);
        QVERIFY(volumeTexts >= 12);
        QCOMPARE(kept.first(), 0);
        for (int i = 1; i < kept.size(); ++i)
            QVERIFY(kept.at(i) - kept.at(i - 1) <= 2);
        // Each text still stands over its own point, within the plot's width: none covers
        // the left axis's labels, also at the first position.
        const QRectF plot = chart.Chart()->plotArea();
        for (const TChartValueMark &m : marks) {
            QVERIFY(m.Box.bottom() < m.At.y() && m.Box.left() <= m.At.x() && m.Box.right() >= m.At.x());
            QVERIFY(m.Box.left() >= plot.left() - 0.5 && m.Box.right() <= plot.right() + 0.5);
        }
    }

    // The palette charts give their series from: every colour reads on white as it is
    // (a contrast of at least 3, so drawn unchanged; no yellow, no white), and the first
    // eight that a search takes (from index 1) stand well apart from one another.
    void chartPalette()
    {
        const QList<QColor> p = ChartPalette();
        QVERIFY(p.size() >= 9);
        for (const QColor &c : p) {
            QVERIFY2(ContrastOnWhite(c) >= 3, qPrintable(c.name()));
            QCOMPARE(ReadableOnWhite(c), c);
        }
        for (int i = 1; i <= 8; ++i)
            for (int j = i + 1; j <= 8; ++j) {
                const double d = std::hypot(p.at(i).red() - p.at(j).red(), p.at(i).green() - p.at(j).green(),
                                            p.at(i).blue() - p.at(j).blue());
                QVERIFY2(d >= 60, qPrintable(p.at(i).name() + QLatin1Char(' ') + p.at(j).name()));
            }
    }

    // The colours of the windows' palettes as drawn: one that reads on white (contrast
    // of at least 3) is drawn as it is; yellow, cyan, bright green and white are darkened
    // in their own hue until they read, on the screen and in the workbook's picture.
    void paletteReadsOnWhite_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("kept");
        QTest::newRow("red") << QColor(0xFF, 0x00, 0x00) << true;
        QTest::newRow("blue") << QColor(0x00, 0x00, 0xFF) << true;
        QTest::newRow("teal") << QColor(0x00, 0x80, 0x80) << true;
        QTest::newRow("magenta") << QColor(0xFF, 0x00, 0xFF) << true;
        QTest::newRow("yellow") << QColor(0xFF, 0xFF, 0x00) << false;
        QTest::newRow("cyan") << QColor(0x00, 0xFF, 0xFF) << false;
        QTest::newRow("bright green") << QColor(0x00, 0xFF, 0x00) << false;
        QTest::newRow("orange") << QColor(0xFF, 0x80, 0x40) << false;
        QTest::newRow("white") << QColor(0xFF, 0xFF, 0xFF) << false;
    }
    void paletteReadsOnWhite()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, kept);
        const QColor drawn = ReadableOnWhite(colour);
        QVERIFY2(ContrastOnWhite(drawn) >= 3, qPrintable(drawn.name()));
        QCOMPARE(drawn == colour, kept);
        if (!kept) {
            QVERIFY(ContrastOnWhite(drawn) < 3.2); // darkened no more than it needs
            if (colour.hsvHue() >= 0)
                QVERIFY(std::abs(drawn.hsvHue() - colour.hsvHue()) <= 2);
        }
        // The picture: lines and bars in the drawn colour, none in the one given.
        TTrafficChart chart;
        chart.resize(800, 500);
        chart.AddSeries(QStringLiteral("line"), colour);
        chart.AddSeries(QStringLiteral("bars"), colour, TChartMark::Circle, TChartKind::Bar);
        for (int k = 0; k < 2; ++k) {
            chart.SetValueMarks(k, false);
            chart.SetPoints(k, Points({1, 5, 2, 8}));
        }
        chart.SetBottomRange(0, 3);
        const QImage img = chart.Picture();
        QVERIFY(PixelsOf(img, drawn) > 200);
        if (!kept && colour != QColor(Qt::white)) // white is the background's own
            QCOMPARE(PixelsOf(img, colour), 0);
    }
};

QTEST_MAIN(TestChartReadability)
#include "tst_chart_readability.moc"

#include "windowkit/TrafficChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QtMath>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMarkSize = 7;

QImage SquareMark(const QColor &colour)
{
    QImage img(kMarkSize, kMarkSize, QImage::Format_ARGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(colour.darker(130));
    p.drawRect(0, 0, kMarkSize - 1, kMarkSize - 1);
    return img;
}

} // namespace

// The font of the value texts.
static QFont ValueFont(const QChart *chart)
{
    QFont font = chart->font();
    font.setPointSizeF(7.5);
    return font;
}

// The value texts over the points: a small box above each point with its value, drawn
// over the series within the plot area.
class TValueMarksItem : public QGraphicsItem
{
public:
    TValueMarksItem(const TTrafficChart *chart, QGraphicsItem *parent) : QGraphicsItem(parent), FChart(chart)
    {
        setZValue(1000);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return FRect; }
    // The chart's area changed: the texts may stand anywhere in it.
    void Fit(const QRectF &rect)
    {
        if (rect == FRect)
            return;
        prepareGeometryChange();
        FRect = rect;
    }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QList<TChartValueMark> marks = FChart->DrawnValueMarks();
        if (marks.isEmpty())
            return;
        p->setFont(ValueFont(FChart->Chart()));
        p->setRenderHint(QPainter::Antialiasing, false);
        for (const TChartValueMark &m : marks) {
            const QRectF &box = m.Box;
            p->setPen(QColor(0x80, 0x80, 0x80));
            p->drawLine(QPointF(m.At.x(), m.At.y() - 4), QPointF(m.At.x(), box.bottom()));
            p->setBrush(QColor(0xFF, 0xFF, 0xE1));
            p->drawRect(box);
            p->setPen(Qt::black);
            p->drawText(box, Qt::AlignCenter, m.Text);
        }
    }

private:
    const TTrafficChart *FChart;
    QRectF FRect;
};

struct TTrafficChart::TData
{
    struct TSeries
    {
        QString Title;
        QColor Colour;
        TChartMark Mark = TChartMark::Circle;
        TChartKind Kind = TChartKind::Line;
        bool Shown = true;
        bool Marks = true;
        QList<double> Values;
        QStringList Labels;
        QAbstractSeries *Series = nullptr; // a line series; bars stand in Bars
    };
    QChart *Chart = nullptr;
    QChartView *View = nullptr;
    QCategoryAxis *Bottom = nullptr;
    QValueAxis *Left = nullptr;
    QList<TSeries> Series;
    // Every shown series of the bar kind is one set of this group, in the order of
    // the series, so their bars stand side by side at each position.
    QBarSeries *Bars = nullptr;
    double BottomMin = 0, BottomMax = 0;
    std::optional<double> LeftMin, LeftMax;
    QStringList AxisLabels; // the labels the bottom axis holds, from its first position
    int AxisFirst = -1;
    int AxisEvery = 1; // every how many positions a label is shown
    TValueMarksItem *Marks = nullptr;
};

TTrafficChart::TTrafficChart(QWidget *parent) : QWidget(parent), d(std::make_unique<TData>())
{
    d->Chart = new QChart;
    d->Chart->legend()->hide();
    d->Chart->setBackgroundBrush(Qt::white);
    d->Chart->setPlotAreaBackgroundVisible(false);
    d->Chart->setMargins(QMargins(4, 4, 4, 4));
    const QPen grid(QColor(0xB4, 0xB4, 0xB4), 1, Qt::DotLine);
    d->Bottom = new QCategoryAxis;
    d->Bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    d->Bottom->setTruncateLabels(false); // labels are thinned out, never cut short
    d->Bottom->setGridLinePen(grid);
    d->Left = new QValueAxis;
    d->Left->setGridLinePen(grid);
    d->Left->setRange(0, 1);
    d->Left->setTickAnchor(0);
    d->Left->setTickInterval(1);
    d->Left->setTickType(QValueAxis::TicksDynamic);
    // Axis numbers read as the value texts do: thousands separated, a point for decimals.
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    d->Chart->setLocale(numbers);
    d->Chart->setLocalizeNumbers(true);
    d->Chart->addAxis(d->Bottom, Qt::AlignBottom);
    d->Chart->addAxis(d->Left, Qt::AlignLeft);
    d->View = new QChartView(d->Chart, this);
    d->View->setRenderHint(QPainter::Antialiasing);
    d->View->setObjectName(QStringLiteral("DBChart"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(d->View);
    d->Marks = new TValueMarksItem(this, d->Chart);
    d->Marks->Fit(d->Chart->rect());
    connect(d->Chart, &QChart::geometryChanged, this, [this] { d->Marks->Fit(d->Chart->rect()); });
    connect(d->Chart, &QChart::plotAreaChanged, this, [this] {
        d->Marks->update();
        ApplyBottomLabels(); // the room of a label changed
    });
    connect(this, &TTrafficChart::Changed, this, [this] { d->Marks->update(); });
    ApplyAxes();
}

TTrafficChart::~TTrafficChart()
{
    // The chart goes with the view after this: its signals reach nothing of ours.
    QObject::disconnect(d->Chart, nullptr, this, nullptr);
}

int TTrafficChart::AddSeries(const QString &title, const QColor &colour, TChartMark mark, TChartKind kind)
{
    TData::TSeries s;
    s.Title = title;
    s.Colour = colour;
    s.Mark = mark;
    s.Kind = kind;
    d->Series << s;
    Rebuild(d->Series.size() - 1);
    return d->Series.size() - 1;
}

void TTrafficChart::RemoveAllSeries()
{
    d->Chart->removeAllSeries();
    d->Bars = nullptr;
    d->Series.clear();
    ApplyAxes();
}

int TTrafficChart::SeriesCount() const
{
    return d->Series.size();
}

void TTrafficChart::SetPoints(int k, const QList<TChartPoint> &points)
{
    if (k < 0 || k >= d->Series.size())
        return;
    auto &s = d->Series[k];
    s.Values.clear();
    s.Labels.clear();
    s.Values.reserve(points.size());
    s.Labels.reserve(points.size());
    for (const TChartPoint &p : points) {
        s.Values << p.Value;
        s.Labels << p.Label;
    }
    Rebuild(k);
}

QList<double> TTrafficChart::Values(int k) const
{
    return k >= 0 && k < d->Series.size() ? d->Series[k].Values : QList<double>();
}

QStringList TTrafficChart::Labels(int k) const
{
    return k >= 0 && k < d->Series.size() ? d->Series[k].Labels : QStringList();
}

void TTrafficChart::ScaleSeries(int k, double factor)
{
    if (k < 0 || k >= d->Series.size())
        return;
    for (double &v : d->Series[k].Values)
        v *= factor;
    Rebuild(k);
}

void TTrafficChart::SetTitle(int k, const QString &title)
{
    if (k < 0 || k >= d->Series.size())
        return;
    d->Series[k].Title = title;
    if (d->Series[k].Series)
        d->Series[k].Series->setName(title);
    else
        SyncBars();
}

QString TTrafficChart::Title(int k) const
{
    return k >= 0 && k < d->Series.size() ? d->Series[k].Title : QString();
}

void TTrafficChart::SetColour(int k, const QColor &colour)
{
    if (k < 0 || k >= d->Series.size())
        return;
    d->Series[k].Colour = colour;
    Rebuild(k);
}

QColor TTrafficChart::Colour(int k) const
{
    return k >= 0 && k < d->Series.size() ? d->Series[k].Colour : QColor();
}

void TTrafficChart::SetShown(int k, bool shown)
{
    if (k < 0 || k >= d->Series.size() || d->Series[k].Shown == shown)
        return;
    d->Series[k].Shown = shown;
    if (d->Series[k].Series)
        d->Series[k].Series->setVisible(shown);
    else
        SyncBars();
    ApplyAxes();
}

bool TTrafficChart::Shown(int k) const
{
    return k >= 0 && k < d->Series.size() && d->Series[k].Shown;
}

void TTrafficChart::SetKind(int k, TChartKind kind)
{
    if (k < 0 || k >= d->Series.size() || d->Series[k].Kind == kind)
        return;
    d->Series[k].Kind = kind;
    Rebuild(k);
}

TChartKind TTrafficChart::Kind(int k) const
{
    return k >= 0 && k < d->Series.size() ? d->Series[k].Kind : TChartKind::Line;
}

void TTrafficChart::SetMark(int k, TChartMark mark)
{
    if (k < 0 || k >= d->Series.size())
        return;
    d->Series[k].Mark = mark;
    Rebuild(k);
}

void TTrafficChart::SetValueMarks(int k, bool on)
{
    if (k < 0 || k >= d->Series.size())
        return;
    d->Series[k].Marks = on;
    Rebuild(k);
}

bool TTrafficChart::ValueMarks(int k) const
{
    return k >= 0 && k < d->Series.size() && d->Series[k].Marks;
}

QList<TChartValueMark> TTrafficChart::DrawnValueMarks() const
{
    QList<TChartValueMark> marks;
    const QRectF plot = d->Chart->plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
    if (plot.width() < 2 || plot.height() < 2)
        return marks;
    // Bars of the shown bar series stand side by side, each a share of the group's width.
    int bars = 0;
    for (const auto &s : d->Series)
        bars += s.Kind == TChartKind::Bar && s.Shown;
    const double share = d->Bars && bars ? d->Bars->barWidth() / bars : 0;
    const int first = std::max(0, int(std::ceil(d->BottomMin)));
    const QFontMetricsF fm(ValueFont(d->Chart));
    const QRectF inside = d->Chart->plotArea();
    // The boxes placed so far: a text whose box (with a pixel of air) would touch one
    // of them is left out, so that none is drawn over another.
    QList<QRectF> taken;
    auto place = [&](int k, int i, const QPointF &at, double value) {
        const QString text = ChartValueText(value);
        const double w = fm.horizontalAdvance(text) + 6, h = fm.height() + 2;
        const double bottom = at.y() - 8;
        // A text at the plot's side moves in rather than covering the axis's labels.
        const double lo = std::min(inside.left(), at.x()), hi = std::max(inside.right(), at.x());
        const double left = std::clamp(at.x() - w / 2, lo, std::max(lo, hi - w));
        const QRectF box(left, bottom - h, w, h);
        const QRectF air = box.adjusted(-1, -1, 1, 1);
        for (const QRectF &t : taken)
            if (t.intersects(air))
                return;
        taken << box;
        marks << TChartValueMark{k, i, text, at, box};
    };
    int bar = 0;
    for (int k = 0; k < d->Series.size(); ++k) {
        const auto &s = d->Series[k];
        if (!s.Shown)
            continue;
        const bool isBar = s.Kind == TChartKind::Bar;
        const double offset = isBar ? (bar++ - (bars - 1) / 2.0) * share : 0;
        QAbstractSeries *on = isBar ? static_cast<QAbstractSeries *>(d->Bars) : s.Series;
        if (!s.Marks || !on)
            continue;
        const int last = std::min(int(s.Values.size()) - 1, int(std::floor(d->BottomMax)));
        for (int i = first; i <= last; ++i) {
            const QPointF at = d->Chart->mapToPosition(QPointF(i + offset, s.Values.at(i)), on);
            if (plot.contains(at)) // a bar beyond the axis's end is not shown, nor is its text
                place(k, i, at, s.Values.at(i));
        }
    }
    return marks;
}

void TTrafficChart::SetBottomRange(double min, double max)
{
    d->BottomMin = min;
    d->BottomMax = max;
    ApplyAxes();
}

double TTrafficChart::BottomMin() const
{
    return d->BottomMin;
}

double TTrafficChart::BottomMax() const
{
    return d->BottomMax;
}

void TTrafficChart::SetBottomTitle(const QString &title)
{
    d->Bottom->setTitleText(title);
}

void TTrafficChart::SetBottomLabelAngle(int degrees)
{
    d->Bottom->setLabelsAngle(degrees);
}

QString TTrafficChart::BottomLabel(int position) const
{
    for (const auto &s : d->Series)
        if (position >= 0 && position < s.Labels.size())
            return s.Labels.at(position);
    return QString();
}

void TTrafficChart::SetLeftMin(std::optional<double> min)
{
    d->LeftMin = min;
    ApplyAxes();
}

void TTrafficChart::SetLeftMax(std::optional<double> max)
{
    d->LeftMax = max;
    ApplyAxes();
}

double TTrafficChart::LeftMin() const
{
    if (d->LeftMin)
        return *d->LeftMin;
    double min = std::numeric_limits<double>::max();
    for (const auto &s : d->Series)
        if (s.Shown)
            for (double v : s.Values)
                min = std::min(min, v);
    return min == std::numeric_limits<double>::max() ? 0 : min;
}

double TTrafficChart::LeftMax() const
{
    if (d->LeftMax)
        return *d->LeftMax;
    double max = std::numeric_limits<double>::lowest();
    for (const auto &s : d->Series)
        if (s.Shown)
            for (double v : s.Values)
                max = std::max(max, v);
    return max == std::numeric_limits<double>::lowest() ? 0 : max;
}

void TTrafficChart::SetLeftTitle(const QString &title)
{
    d->Left->setTitleText(title);
}

QImage TTrafficChart::Picture() const
{
    const QSize size = d->View->viewport()->size().expandedTo(QSize(640, 400));
    const QRectF old = d->Chart->geometry();
    const bool resize = old.size().toSize() != size;
    if (resize)
        d->Chart->setGeometry(QRectF(QPointF(0, 0), size));
    // A layout still waiting for the event loop (axes, labels) is done before drawing,
    // and once more for the bottom labels thinned out to the plot's new width.
    if (d->Chart->layout())
        for (int pass = 0; pass < 2; ++pass)
            d->Chart->layout()->activate();
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        d->Chart->scene()->render(&p, QRectF(QPointF(0, 0), size), d->Chart->geometry());
    }
    if (resize) {
        d->Chart->setGeometry(old);
        if (d->Chart->layout())
            d->Chart->layout()->activate();
    }
    return img;
}

QChartView *TTrafficChart::View() const
{
    return d->View;
}

QChart *TTrafficChart::Chart() const
{
    return d->Chart;
}

void TTrafficChart::Rebuild(int k)
{
    auto &s = d->Series[k];
    const bool line = s.Kind == TChartKind::Line;
    // A line series turned into bars leaves the chart; the bars join the group.
    if (s.Series && !line) {
        d->Chart->removeSeries(s.Series);
        delete s.Series;
        s.Series = nullptr;
    }
    if (line) {
        auto *series = static_cast<QLineSeries *>(s.Series);
        if (!series) {
            series = new QLineSeries;
            s.Series = series;
            d->Chart->addSeries(series);
            series->attachAxis(d->Bottom);
            series->attachAxis(d->Left);
        }
        series->setName(s.Title);
        const QColor colour = ReadableOnWhite(s.Colour);
        QPen pen(colour, 2);
        series->setPen(pen);
        series->setPointsVisible(true);
        series->setMarkerSize(kMarkSize);
        series->setLightMarker(s.Mark == TChartMark::Rectangle ? SquareMark(colour) : QImage());
        series->setPointLabelsVisible(false); // the value texts are drawn by TValueMarksItem
        QList<QPointF> points;
        points.reserve(s.Values.size());
        for (int i = 0; i < s.Values.size(); ++i)
            points << QPointF(i, s.Values.at(i));
        series->replace(points);
    }
    SyncBars();
    if (s.Series)
        s.Series->setVisible(s.Shown);
    ApplyAxes();
}

void TTrafficChart::SyncBars()
{
    bool any = false;
    for (const auto &s : d->Series)
        any = any || (s.Kind == TChartKind::Bar && s.Shown);
    if (!any) {
        if (d->Bars) {
            d->Chart->removeSeries(d->Bars);
            delete d->Bars;
            d->Bars = nullptr;
        }
        return;
    }
    if (!d->Bars) {
        d->Bars = new QBarSeries;
        d->Chart->addSeries(d->Bars);
        d->Bars->attachAxis(d->Bottom);
        d->Bars->attachAxis(d->Left);
    }
    d->Bars->clear();
    for (const auto &s : d->Series) {
        if (s.Kind != TChartKind::Bar || !s.Shown)
            continue;
        auto *set = new QBarSet(s.Title);
        const QColor colour = ReadableOnWhite(s.Colour);
        set->setColor(colour);
        set->setBorderColor(colour.darker(130));
        set->append(s.Values);
        d->Bars->append(set);
    }
    d->Bars->setLabelsVisible(false); // the value texts are drawn by TValueMarksItem
}


int TTrafficChart::BottomLabelEvery() const
{
    const double span = (d->BottomMax > d->BottomMin ? d->BottomMax : d->BottomMin + 1) - d->BottomMin;
    const double width = d->Chart->plotArea().width();
    if (width < 2 || span <= 0 || d->AxisLabels.isEmpty())
        return 1;
    const QFontMetricsF fm(d->Bottom->labelsFont());
    double widest = 0;
    for (const QString &label : d->AxisLabels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    // The room a label takes along the axis, turned as the axis turns it, with air.
    const double angle = qDegreesToRadians(double(d->Bottom->labelsAngle()));
    const double need = std::abs(std::cos(angle)) * widest + std::abs(std::sin(angle)) * fm.height() + 6;
    return std::max(1, int(std::ceil(need / (width / span))));
}

void TTrafficChart::ApplyBottomLabels()
{
    // The labels of the positions within the axis's limits; where they would stand
    // closer than they are wide, every n-th is shown whole and the others are left
    // out. The axis takes each label once, so a label shown again, and a left-out
    // one, gets invisible spaces.
    const int first = std::max(0, int(std::ceil(d->BottomMin)));
    QStringList labels;
    for (int i = first; i <= int(std::floor(d->BottomMax)); ++i)
        labels << BottomLabel(i);
    const bool same = labels == d->AxisLabels && first == d->AxisFirst;
    d->AxisLabels = labels;
    d->AxisFirst = first;
    const int every = BottomLabelEvery();
    if (same && every == d->AxisEvery)
        return;
    d->AxisEvery = every;
    for (const QString &label : d->Bottom->categoriesLabels())
        d->Bottom->remove(label);
    QHash<QString, int> seen;
    for (int i = 0; i < labels.size(); ++i) {
        const QString text = i % every == 0 ? labels.at(i) : QString();
        const int n = seen[text]++;
        QString label = text + QString(n, QChar(0x200B));
        if (label.isEmpty())
            label = QString(n + 1, QChar(0x200B));
        d->Bottom->append(label, first + i);
    }
}

void TTrafficChart::ApplyAxes()
{
    // The bottom axis: its limits and labels.
    const double bmin = d->BottomMin, bmax = d->BottomMax > d->BottomMin ? d->BottomMax : d->BottomMin + 1;
    d->Bottom->setStartValue(bmin);
    ApplyBottomLabels();
    d->Bottom->setRange(bmin, bmax);
    // The left axis in rounded steps, ticks at the step's multiples. The axis lays out
    // its ticks at once when its range changes, with the step it has then, and only
    // at the next layout pass when the step changes: so a new step is taken over a
    // range too short for more than one tick of either step (never thousands of ticks
    // of the old step over a new, wider range), and the range comes last, laying out
    // the ticks the axis keeps.
    const TChartAxisScale scale = ChartAxisScale(LeftMin(), LeftMax(), d->LeftMin, d->LeftMax);
    if (d->Left->tickInterval() != scale.Step) {
        d->Left->setRange(scale.Low, scale.Low + std::min(d->Left->tickInterval(), scale.Step) / 2);
        d->Left->setTickInterval(scale.Step);
        d->Left->setLabelFormat(QStringLiteral("%.%1f").arg(scale.Decimals()));
    }
    d->Left->setRange(scale.Low, scale.High);
    emit Changed();
}

/*
 * Wraps a traffic chart for the analysis window and keeps its own copy of every series (title,
 * kind, colour, visibility, points) in the chart's series order. Each setter updates both the copy
 * and the chart, then calls Repaint3d, which shows or hides a transparent overlay laid over the
 * chart. When 3D is on, the overlay paints the copies as slanted bands of depth, using the chart's
 * current plot area and axis ranges. Picture grabs the chart with its legend shown and, in 3D,
 * paints the overlay into the image.
 */
#include "history/AnalysisChartView.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

#include "windowkit/TrafficChart.h"

namespace {

constexpr double kDepth = 10; // pixels of depth per series

TChartKind ChartKindOf(TSeriesType kind)
{
    return kind == stSRS_BAR ? TChartKind::Bar : TChartKind::Line;
}

} // namespace

// Horizontal depth comes from the rotation only, vertical from the elevation only; e.g. orthogonal
// with depth 10 gives (7.07, -7.07), while rotation 0 and elevation 90 give (10, -10).
QPointF AnalysisDepthStep(bool orthogonal, int rotation, int elevation, double depth)
{
    const double rot = qDegreesToRadians(double(orthogonal ? 45 : rotation));
    const double ele = qDegreesToRadians(double(orthogonal ? 45 : elevation));
    return QPointF(depth * qCos(rot), -depth * qSin(ele));
}

// Drawn over the chart view while the 3D view is on.
class TAnalysis3dOverlay : public QWidget
{
public:
    explicit TAnalysis3dOverlay(TAnalysisChartView *owner, QWidget *parent) : QWidget(parent), FOwner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!FOwner->F3d)
            return;
        QChart *chart = FOwner->FChart->Chart();
        QChartView *view = FOwner->FChart->View();
        // The plot area in the overlay's coordinates (those of the traffic chart it covers).
        const QRect inView = view->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
        const QRectF area(view->mapTo(FOwner->FChart, inView.topLeft()), inView.size());
        const double x0 = FOwner->FChart->BottomMin(), x1 = FOwner->FChart->BottomMax();
        const double y0 = FOwner->FChart->LeftMin(), y1 = FOwner->FChart->LeftMax();
        // An empty or inverted axis range would make `at` divide by zero or flip the drawing, so
        // nothing is painted.
        if (x1 <= x0 || y1 <= y0)
            return;
        // Maps a data value to overlay pixels; y is clamped to the left axis range, so off-scale
        // values sit on the plot's edge. E.g. x0 0, x1 10, width 200: x 5 lands 100 px right of
        // the left edge.
        auto at = [&](double x, double y) {
            return QPointF(area.left() + (x - x0) / (x1 - x0) * area.width(),
                           area.bottom() - (qBound(y0, y, y1) - y0) / (y1 - y0) * area.height());
        };
        QList<const TAnalysisSeries *> shown;
        for (const TAnalysisSeries &s : FOwner->FSeries)
            if (s.Visible)
                shown << &s;
        const QPointF step = AnalysisDepthStep(FOwner->Orthogonal(), FOwner->Rotation(), FOwner->Elevation(), kDepth);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(rect());
        // The back wall and its edges to the front plane.
        const QPointF back = step * qMax<qsizetype>(1, shown.size());
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.drawRect(area.translated(back));
        for (const QPointF &c : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
            p.drawLine(c, c + back);
        // Each series a band of depth, the first at the front.
        for (int k = int(shown.size()) - 1; k >= 0; --k) {
            const TAnalysisSeries &s = *shown.at(k);
            const QPointF front = step * k, rear = step * (k + 1);
            const QColor colour = ReadableOnWhite(s.Color); // as the flat chart draws it
            QColor fill = colour;
            fill.setAlpha(150);
            p.setPen(QPen(colour.darker(130), 1));
            p.setBrush(fill);
            if (s.Kind == stSRS_BAR) {
                // A bar is 60% of one x unit wide; the qMax keeps bars narrow when the range is
                // under one unit. E.g. a 600 px plot over 0..24 gives 25 px per unit, so bars are
                // 15 px wide.
                const double half = area.width() / qMax(1.0, x1 - x0) * 0.3;
                for (int i = 0; i < s.Points.size(); ++i) {
                    // A point's index is its x position, so points outside the bottom range are
                    // left out.
                    if (i < x0 || i > x1)
                        continue;
                    const QPointF top = at(i, s.Points.at(i).Value), base = at(i, y0);
                    // The front face is shifted to this band's front plane; the top and right
                    // sides reach one step back, and the face is drawn last, over them.
                    const QRectF face(QPointF(top.x() - half, top.y()) + front, QPointF(top.x() + half, base.y()) + front);
                    p.drawPolygon(QPolygonF({face.topLeft(), face.topLeft() + step, face.topRight() + step, face.topRight()}));
                    p.drawPolygon(QPolygonF({face.topRight(), face.topRight() + step, face.bottomRight() + step,
                                             face.bottomRight()}));
                    p.drawRect(face);
                }
            } else {
                // Each segment between two neighbouring points becomes a quadrilateral from the
                // front plane to the rear one; it is drawn only when both ends lie in the bottom
                // range.
                for (int i = 1; i < s.Points.size(); ++i) {
                    if (i - 1 < x0 || i > x1)
                        continue;
                    const QPointF a = at(i - 1, s.Points.at(i - 1).Value), b = at(i, s.Points.at(i).Value);
                    p.drawPolygon(QPolygonF({a + front, b + front, b + rear, a + rear}));
                }
            }
        }
    }

private:
    TAnalysisChartView *FOwner;
};

TAnalysisChartView::TAnalysisChartView(QWidget *parent) : QWidget(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    FChart = new TTrafficChart(this);
    FChart->setObjectName(QStringLiteral("DBChart"));
    root->addWidget(FChart);
    FChart->SetBottomLabelAngle(-90); // the time texts stand turned upright
    FChart->SetLeftMin(0.0);
    // The overlay is a child of the traffic chart, so its geometry can be taken from the chart's
    // rect; the Changed connection redraws it whenever the chart itself changes.
    FOverlay = new TAnalysis3dOverlay(this, FChart);
    FOverlay->hide();
    connect(FChart, &TTrafficChart::Changed, this, &TAnalysisChartView::Repaint3d);
}

void TAnalysisChartView::Clear()
{
    FChart->RemoveAllSeries();
    FSeries.clear();
    Repaint3d();
}

void TAnalysisChartView::AddSeries(const TAnalysisSeries &s)
{
    // FSeries is appended in the same order as the chart's series, so index k means the same
    // series in both; the setters below rely on this.
    const int k = FChart->AddSeries(s.Title, s.Color, TChartMark::Rectangle, ChartKindOf(s.Kind));
    QList<TChartPoint> points;
    for (const TAnalysisPoint &p : s.Points)
        points << TChartPoint{p.Label, p.Value};
    FChart->SetPoints(k, points);
    FChart->SetValueMarks(k, false);
    FChart->SetShown(k, s.Visible);
    FSeries << s;
    Repaint3d();
}

int TAnalysisChartView::SeriesCount() const
{
    return FChart->SeriesCount();
}

void TAnalysisChartView::SetShown(int k, bool shown)
{
    // An index outside the kept series is ignored.
    if (k < 0 || k >= FSeries.size())
        return;
    FSeries[k].Visible = shown;
    FChart->SetShown(k, shown);
    Repaint3d();
}

void TAnalysisChartView::SetColour(int k, const QColor &colour)
{
    if (k < 0 || k >= FSeries.size())
        return;
    FSeries[k].Color = colour;
    FChart->SetColour(k, colour);
    Repaint3d();
}

void TAnalysisChartView::SetKind(int k, TSeriesType kind)
{
    if (k < 0 || k >= FSeries.size())
        return;
    FSeries[k].Kind = kind;
    FChart->SetKind(k, ChartKindOf(kind));
    // A series turned back into a line gets the rectangle marks again, and value texts stay off
    // for either kind.
    if (kind == stSRS_LINE)
        FChart->SetMark(k, TChartMark::Rectangle);
    FChart->SetValueMarks(k, false);
    Repaint3d();
}

void TAnalysisChartView::SetBottomTitle(const QString &title)
{
    FChart->SetBottomTitle(title);
}

void TAnalysisChartView::SetBottomRange(double min, double max)
{
    FChart->SetBottomRange(min, max);
    Repaint3d();
}

double TAnalysisChartView::BottomMax() const
{
    return FChart->BottomMax();
}

void TAnalysisChartView::SetLeftRange(double min, double max)
{
    FChart->SetLeftMin(min);
    FChart->SetLeftMax(max);
    Repaint3d();
}

double TAnalysisChartView::LeftMin() const
{
    return FChart->LeftMin();
}

double TAnalysisChartView::LeftMax() const
{
    return FChart->LeftMax();
}

void TAnalysisChartView::Set3D(bool on)
{
    F3d = on;
    Repaint3d();
}

void TAnalysisChartView::SetOrthogonal(bool on)
{
    FOrthogonal = on;
    Repaint3d();
}

void TAnalysisChartView::Rotate(int degrees)
{
    // Angles are added up without bounds; only their cosine and sine are used.
    FRotation += degrees;
    Repaint3d();
}

void TAnalysisChartView::Elevate(int degrees)
{
    FElevation += degrees;
    Repaint3d();
}

void TAnalysisChartView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Repaint3d();
}

// When 3D is off the overlay is just hidden; when on, it is fitted to the chart, raised above the
// chart's own children and scheduled to repaint.
void TAnalysisChartView::Repaint3d()
{
    FOverlay->setVisible(F3d);
    if (F3d) {
        FOverlay->setGeometry(FChart->rect());
        FOverlay->raise();
        FOverlay->update();
    }
}

QImage TAnalysisChartView::Picture() const
{
    // The chart's own legend is shown for the picture only.
    QLegend *legend = FChart->Chart()->legend();
    // The legend's previous visibility is restored afterwards, so the on-screen chart is left
    // unchanged.
    const bool was = legend->isVisible();
    legend->show();
    QImage image = FChart->Picture();
    legend->setVisible(was);
    if (F3d) {
        // The overlay over the picture, placed as it lies over the chart's view.
        QPainter p(&image);
        // The overlay is rendered shifted by the viewport's position in the traffic chart, so that
        // it lands over the grabbed plot where it lies on screen.
        const QPoint at = FChart->View()->viewport()->mapTo(FChart, QPoint(0, 0));
        FOverlay->render(&p, -at, QRegion(), QWidget::RenderFlags());
    }
    return image;
}

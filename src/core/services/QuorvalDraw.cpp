// Drawing helpers of the utility library.
#include "core/services/Quorval.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Unit vector of a compass angle (0 up, clockwise) in screen coordinates.
QPointF direction(double degrees)
{
    // Converts to radians and maps 0° to (0, -1), straight up, because screen y grows downward. So
    // 90° gives (1, 0), to the right, and 180° gives (0, 1), down.
    const double r = degrees * M_PI / 180.0;
    return QPointF(std::sin(r), -std::cos(r));
}

void arrowHead(QPainter *p, const QPointF &tip, const QPointF &from, double size, const QColor &c)
{
    // The head points along the line from `from` to `tip`. When the two points coincide there is
    // no direction and nothing is drawn.
    QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    if (len < 1e-6)
        return;
    d /= len;
    // n is d turned a quarter turn. The two base corners lie `size` back from the tip and 0.6 ×
    // size to each side, so the head is 1.2 × size wide.
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << tip << tip - d * size + n * size * 0.6 << tip - d * size - n * size * 0.6;
    p->setPen(Qt::NoPen);
    p->setBrush(c);
    p->drawPolygon(head);
}

} // namespace

void DrawSmoothMvmt(QPainter *painter, const QRect &rect, bool pedestrian, double headAngle,
                    double endAngle, const QColor &background, const QColor &arrowColour)
{
    if (!painter || rect.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillRect(rect, background);

    const QRectF r = QRectF(rect).adjusted(2, 2, -2, -2);
    const QPointF c = r.center();
    // The floors keep tiny cells drawable. A 40×30 cell is inset to 36×26, giving radius 13, head
    // 5.85 and pen 2.34. A 4×4 cell insets to nothing yet still gets radius 2, head 3 and pen 1.5.
    const double radius = qMax(2.0, qMin(r.width(), r.height()) / 2.0);
    const double headSize = qMax(3.0, radius * 0.45);
    const double pen = qMax(1.5, radius * 0.18);

    // A non-finite angle would give NaN coordinates, so it falls back to 0, pointing up.
    if (!std::isfinite(headAngle))
        headAngle = 0;
    if (!std::isfinite(endAngle))
        endAngle = 0;

    if (pedestrian) {
        // A crossing: dashed line along the end angle, heads at both ends.
        const QPointF d = direction(endAngle);
        const QPointF a = c - d * (radius - 1);
        const QPointF b = c + d * (radius - 1);
        QPen p(arrowColour, pen, Qt::DashLine, Qt::FlatCap);
        painter->setPen(p);
        painter->setBrush(Qt::NoBrush);
        // The flat-capped dashes stop 0.8 × headSize short of each end, so they end inside the
        // heads rather than past their tips.
        painter->drawLine(a + d * headSize * 0.8, b - d * headSize * 0.8);
        arrowHead(painter, b, c, headSize, arrowColour);
        arrowHead(painter, a, c, headSize, arrowColour);
        painter->restore();
        return;
    }

    // The vehicle enters from the side the head angle points away from, passes near
    // the centre and leaves towards the end angle.
    const QPointF start = c - direction(headAngle) * (radius - 1);
    const QPointF end = c + direction(endAngle) * (radius - 1);
    const QPointF stopBeforeHead = end - direction(endAngle) * headSize * 0.8;
    // The centre is the quadratic's control point, so the path bends towards the centre. Equal
    // head and end angles put all three points on one line and give a straight stroke.
    QPainterPath path(start);
    path.quadTo(c, stopBeforeHead);
    QPen p(arrowColour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(p);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    // Aiming from the midpoint of centre and end makes the head point along the end angle itself,
    // not along the curve's last tangent.
    arrowHead(painter, end, c + (end - c) * 0.5, headSize, arrowColour);
    painter->restore();
}

void DrawGradientRect(QPainter *painter, const QRect &rect, const QColor &startColour,
                      const QColor &endColour)
{
    if (!painter || rect.isEmpty())
        return;
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, startColour);
    g.setColorAt(1, endColour);
    painter->fillRect(rect, g);
}

QRect GetP1Bounds(const QRect &cell)
{
    return QRect(cell.left(), cell.top(), cell.width() / 2, cell.height());
}

QRect GetP2Bounds(const QRect &cell)
{
    // The halves tile the cell. For width 7 the first half gets 3 pixels, and the second starts 3
    // to the right with the remaining 4.
    const int w1 = cell.width() / 2;
    return QRect(cell.left() + w1, cell.top(), cell.width() - w1, cell.height());
}

void GetP1P2Str(const QString &text, QString &first, QString &second)
{
    // Only the first semicolon splits: "a;b;c" gives "a" and "b;c".
    const qsizetype i = text.indexOf(QLatin1Char(';'));
    if (i < 0) {
        first = text;
        second.clear();
        return;
    }
    first = text.left(i);
    second = text.mid(i + 1);
}

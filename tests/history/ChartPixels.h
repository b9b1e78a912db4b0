#pragma once
// Reading what a chart drew: the pixels of one colour in its picture, the colour of
// its series, the contrast of a colour on white, and the texts its axes show.
#include <QChart>
#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cmath>

// Pixels of the picture whose colour is exactly `c`.
inline int PixelsOf(const QImage &img, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).rgb() == c.rgb();
    return n;
}

// The contrast ratio of a colour on white, from the sRGB relative luminance.
inline double ContrastOnWhite(const QColor &c)
{
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    return 1.05 / (l + 0.05);
}

// The colour a picture draws its one shown series in: the most frequent colour among
// the pixels that are not grey, white or black (the background, grid, axes, texts and
// the value texts' pale boxes are left out by that). Invalid when there is none.
inline QColor SeriesColourIn(const QImage &img)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
            if (hi - lo >= 60)
                ++count[c.rgb()];
        }
    QRgb best = 0;
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return most ? QColor(best) : QColor();
}

// The labels of the left axis as they stand in the chart's scene now, from the bottom
// of the axis to its top: the visible, non-empty texts left of the plot area.
inline QStringList DrawnLeftLabels(const QChart *chart)
{
    const QRectF plot = chart->plotArea();
    QList<QPair<double, QString>> found;
    for (QGraphicsItem *item : chart->scene()->items()) {
        const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF box = text->sceneBoundingRect();
        if (box.right() <= plot.left() + 1 && box.center().y() >= plot.top() - box.height()
            && box.center().y() <= plot.bottom() + box.height())
            found << qMakePair(-box.center().y(), text->toPlainText());
    }
    std::sort(found.begin(), found.end());
    QStringList labels;
    for (const auto &f : found)
        labels << f.second;
    return labels;
}

// The labels of the bottom axis as they stand in the chart's scene now, from left to
// right: the visible texts below the plot area, without the invisible spaces that keep
// repeated labels apart, each with its box.
inline QList<QPair<QString, QRectF>> DrawnBottomLabels(const QChart *chart)
{
    const QRectF plot = chart->plotArea();
    QList<QPair<QString, QRectF>> found;
    for (QGraphicsItem *item : chart->scene()->items()) {
        const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
        if (!text || !text->isVisible())
            continue;
        const QString label = text->toPlainText().remove(QChar(0x200B));
        const QRectF box = text->sceneBoundingRect();
        if (!label.isEmpty() && box.top() >= plot.bottom() - 1 && box.right() >= plot.left() - 1)
            found << qMakePair(label, box);
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.second.left() < b.second.left(); });
    return found;
}

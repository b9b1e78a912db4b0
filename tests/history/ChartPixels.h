#pragma once
// Reading what a chart drew: the pixels of one colour in its picture, and the texts
// its left axis shows.
#include <QChart>
#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QStringList>
#include <algorithm>

// Pixels of the picture whose colour is exactly `c`.
inline int PixelsOf(const QImage &img, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).rgb() == c.rgb();
    return n;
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

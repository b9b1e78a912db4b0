#pragma once
// Counting the pixels of one colour in a chart's picture.
#include <QColor>
#include <QImage>

// Pixels of the picture whose colour is exactly `c`.
inline int PixelsOf(const QImage &img, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).rgb() == c.rgb();
    return n;
}

/*
 * Measures how readable colours are. relativeLuminance() turns sRGB channels into linear light,
 * and contrastRatio() compares two luminances. inkOnGround() uses both to find a rectangle's
 * background and its most contrasting colour.
 */
#include "readability.h"

#include <QHash>
#include <algorithm>
#include <cmath>

double relativeLuminance(const QColor& c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Brighter over darker, each plus 0.05: white on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

InkOnGround inkOnGround(const QImage& image, const QRect& rect)
{
    const QRect r = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    // Alpha is forced opaque, so one colour at different alphas counts as one.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    InkOnGround out;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            out.ground = QColor(it.key());
        }
    out.ink = out.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrastRatio(QColor(it.key()), out.ground);
        if (c > out.contrast) {
            out.contrast = c;
            out.ink = QColor(it.key());
        }
    }
    return out;
}

/*
 * Chooses white or a dark colour for text over a background: on asks whiteReadsOn, which compares
 * white's WCAG 2 contrast ratio with readableRatio.
 */
#include "textcolor.h"

#include <algorithm>
#include <cmath>

namespace textcolor {

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The order of a and b doesn't matter; white on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool whiteReadsOn(const QColor& background)
{
    return contrastRatio(Qt::white, background) >= readableRatio;
}

QColor on(const QColor& background, const QColor& dark)
{
    return whiteReadsOn(background) ? QColor(Qt::white) : dark;
}

} // namespace textcolor

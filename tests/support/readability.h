#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// Reading texts from pixels: the contrast ratio of the readability guidelines
// (WCAG 2), worked out here on its own so the program's rule is checked, not
// restated.
double relativeLuminance(const QColor& c);
double contrastRatio(const QColor& a, const QColor& b);

// What a rectangle of a picture shows: its most frequent colour (the ground)
// and the colour that stands out most against it (the strongest ink).
struct InkOnGround
{
    QColor ground;
    QColor ink;
    double contrast = 1; // 1 where nothing stands on the ground
};
InkOnGround inkOnGround(const QImage& image, const QRect& rect);

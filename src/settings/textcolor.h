#pragma once

#include <QColor>

// Text that stands on an accent colour: the accent colours are the user's
// choice, so the colour of the text over them is chosen to stay readable.
namespace textcolor {

// The dark grey of the layout's texts on light colours (the quiz's results).
inline const QColor darkGrey{40, 41, 43};

// The contrast ratio of two colours as the readability guidelines (WCAG 2)
// define it, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// What those guidelines ask of body text (level AA).
constexpr double readableRatio = 4.5;

// White reaches the readable ratio on this colour.
bool whiteReadsOn(const QColor& background);

// White where it reads on the background, otherwise the dark colour given.
QColor on(const QColor& background, const QColor& dark = darkGrey);

} // namespace textcolor

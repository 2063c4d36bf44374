#pragma once

#include <QColor>
#include <QString>
#include <optional>

// The colour notation the settings use: a standard colour name where the colour
// has one ("clSilver"), otherwise "$" and eight hex digits in the order 00BBGGRR.
QString colorToText(const QColor& color);
// Accepts a colour name, "$" hex and a plain decimal integer; nullopt otherwise.
std::optional<QColor> colorFromText(const QString& text);

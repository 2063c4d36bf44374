#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// A caption-button picture read from its pixels and named after the frame's
// table of the sixteen pictures: the glyph's shape ("close", "maximize",
// "restore", "minimize") and the state its ground and glyph colours stand
// for ("", "-mo", "-mc", "-lf"). Never compared with the program's own
// pictures, so a wrong colour or glyph there is caught here.
namespace captionlook {

// "close-mo", or a description of what does not fit the table.
QString nameOf(const QImage& picture);

} // namespace captionlook

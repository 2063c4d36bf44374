#include "captionlook.h"

#include <QHash>
#include <QRect>

namespace captionlook {

namespace {

struct State
{
    const char* suffix;
    QColor ground;
    QColor glyph;
};

// The frame's table: normal, mouse over, button held, window not active.
const State states[] = {
    {"", QColor(68, 71, 73), QColor(215, 216, 217)},
    {"-mo", QColor(45, 46, 48), QColor(215, 216, 217)},
    {"-mc", QColor(22, 23, 24), QColor(127, 128, 129)},
    {"-lf", QColor(101, 106, 109), QColor(215, 216, 217)},
};

// The glyph from where its ink lies within its own bounds: a diagonal cross
// crosses in the middle and reaches all four corners; one window outline
// reaches the corners around an empty middle, with a thicker top; two
// overlapping outlines leave the top-left and bottom-right corners empty; a
// short bar sits low and flat.
QString shapeOf(const QImage& image, QRgb ground)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground) ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty()) return QStringLiteral("(no glyph)");
    const auto inked = [&](int x, int y) { return image.pixel(x, y) != ground; };
    const bool topLeft = inked(ink.left(), ink.top()), topRight = inked(ink.right(), ink.top()),
               bottomLeft = inked(ink.left(), ink.bottom()),
               bottomRight = inked(ink.right(), ink.bottom()),
               middle = inked(ink.center().x(), ink.center().y());
    const auto rowsInked = [&](int from, int step) {
        int rows = 0;
        for (int y = from; inked(ink.center().x(), y); y += step)
            ++rows;
        return rows;
    };
    if (ink.height() <= 3 && ink.top() >= image.height() / 2) return QStringLiteral("minimize");
    if (topLeft && topRight && bottomLeft && bottomRight) {
        if (middle) return QStringLiteral("close");
        if (rowsInked(ink.top(), 1) > rowsInked(ink.bottom(), -1))
            return QStringLiteral("maximize");
    }
    if (!topLeft && topRight && bottomLeft && !bottomRight && !middle)
        return QStringLiteral("restore");
    return QStringLiteral("(unknown glyph)");
}

} // namespace

QString nameOf(const QImage& picture)
{
    if (picture.size() != QSize(25, 20))
        return QStringLiteral("(%1 by %2 picture)").arg(picture.width()).arg(picture.height());
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(0, 0);
    // The glyph's own colour is its most frequent one; smoothed edges blend.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground) ++counts[image.pixel(x, y)];
    QRgb glyph = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(glyph)) glyph = it.key();
    const QString shape = shapeOf(image, ground);
    for (const State& s : states)
        if (s.ground == QColor(ground) && s.glyph == QColor(glyph))
            return shape + QLatin1String(s.suffix);
    return QStringLiteral("%1 in %2 on %3").arg(shape, QColor(glyph).name(), QColor(ground).name());
}

} // namespace captionlook

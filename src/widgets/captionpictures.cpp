/*
 * Draws the caption-button pictures once and hands them out by name from a function-local static
 * hash. registerAll paints every glyph kind over every state's background and colour, and stores
 * each result under the kind's name plus the state's suffix. picture calls registerAll first, so
 * the first lookup draws the whole set and later lookups only read it.
 */
#include "captionpictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>

namespace captionpictures {

namespace {

// A function-local static, so the hash is made on its first use, not while the program's globals
// are built.
QHash<QString, QPixmap>& registry()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

struct State
{
    const char* suffix;
    QColor background;
    QColor glyph;
};

void drawGlyph(QPainter& p, const QString& kind, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    if (kind == QLatin1String("close")) {
        // Pixel by pixel, like the outlines: smoothed edges would leave no
        // pixel of the cross in the glyph's own colour.
        for (int i = 0; i < 9; ++i) {
            // At i = 0 the two strokes start at (8,5) and (16,5); at i = 8 they end at (16,13) and
            // (8,13), so the diagonals cross at i = 4, pixel (12,9).
            p.drawRect(8 + i, 5 + i, 1, 1);
            p.drawRect(16 - i, 5 + i, 1, 1);
        }
    } else if (kind == QLatin1String("maximize")) {
        // One window outline with a thick top edge.
        p.drawRect(8, 5, 9, 2);
        p.drawRect(8, 7, 1, 7);
        p.drawRect(16, 7, 1, 7);
        p.drawRect(8, 13, 9, 1);
    } else if (kind == QLatin1String("restore")) {
        // Two overlapping window outlines: the back one up and right.
        p.drawRect(10, 4, 7, 2);
        p.drawRect(16, 6, 1, 6);
        p.drawRect(14, 11, 2, 1);
        p.drawRect(10, 6, 1, 1);
        p.drawRect(7, 7, 7, 2);
        p.drawRect(7, 9, 1, 6);
        p.drawRect(13, 9, 1, 6);
        p.drawRect(7, 14, 7, 1);
    } else if (kind == QLatin1String("minimize")) {
        p.drawRect(8, 13, 9, 2);
    }
}

} // namespace

void registerAll()
{
    // A registry with anything in it means the set is already drawn, so picture can call this on
    // every lookup at little cost.
    if (!registry().isEmpty()) return;
    const State states[] = {
        {"", QColor(68, 71, 73), QColor(215, 216, 217)},
        {"-mo", QColor(45, 46, 48), QColor(215, 216, 217)},
        {"-mc", QColor(22, 23, 24), QColor(127, 128, 129)},
        {"-lf", QColor(101, 106, 109), QColor(215, 216, 217)},
    };
    const QString kinds[] = {QStringLiteral("close"), QStringLiteral("restore"),
                             QStringLiteral("maximize"), QStringLiteral("minimize")};
    for (const QString& kind : kinds) {
        for (const State& s : states) {
            QImage image(25, 20, QImage::Format_RGB888);
            image.fill(s.background);
            QPainter p(&image);
            drawGlyph(p, kind, s.glyph);
            p.end();
            // The empty suffix keeps the plain name: "restore" with "" is "restore", with "-mc" it
            // is "restore-mc"; four kinds times four states give sixteen keys.
            registry().insert(kind + QLatin1String(s.suffix), QPixmap::fromImage(image));
        }
    }
}

QPixmap picture(const QString& name)
{
    registerAll();
    // QHash::value returns a default-constructed, null pixmap for a name that is not in the hash.
    return registry().value(name);
}

} // namespace captionpictures

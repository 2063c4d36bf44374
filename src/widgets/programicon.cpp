/*
 * Renders the logo SVG resource into square pixmaps at several sizes and sets them, with the
 * desktop file name, for the whole application.
 */
#include "programicon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace programicon {

QIcon icon()
{
    QSvgRenderer logo(QStringLiteral(":/art/logo.svg"));
    QIcon out;
    // An unreadable resource gives an empty icon rather than blank pixmaps.
    if (!logo.isValid()) return out;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so it is cleared before the logo is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        logo.render(&painter);
        painter.end();
        out.addPixmap(pixmap);
    }
    return out;
}

void apply()
{
    QGuiApplication::setWindowIcon(icon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopId));
}

} // namespace programicon

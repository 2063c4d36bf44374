#pragma once

#include <QPixmap>
#include <QString>

// The sixteen 25 by 20 caption-button pictures ("close", "close-mo",
// "close-mc", "close-lf", and the same for "restore", "maximize" and
// "minimize"), drawn by our own code once at start and reached by name.
namespace captionpictures {

// Draws and registers the set; later calls do nothing.
void registerAll();
// The picture of that name; a null pixmap for an unknown name.
QPixmap picture(const QString& name);

} // namespace captionpictures

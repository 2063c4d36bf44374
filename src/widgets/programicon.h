#pragma once

#include <QIcon>

namespace programicon {

// The name of the desktop entry and of the icon in the desktop's icon theme.
inline constexpr char desktopId[] = "br.com.obravix.dicionario";

// The program's logo, drawn at the sizes task bars and title bars ask for.
// Drawn here rather than left to an SVG icon plugin, which a system may lack.
QIcon icon();

// Every window of the application shows the icon: those made later and the
// boxes too. Wayland compositors find it through the desktop entry instead.
void apply();

} // namespace programicon

// The programs' icons are drawings (SVG): rendered at every size a window
// system asks for, never scaled up from a small bitmap.
#pragma once

#include <QIcon>
#include <QString>

namespace qtwidgets {

// The icon of the SVG at path (a resource such as ":/kestova.svg") drawn at
// 16 to 256 pixels; a null icon when the file is no drawing.
QIcon VectorIcon(const QString& path);

}  // namespace qtwidgets

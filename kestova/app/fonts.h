// The fonts of the main window: the dialog font of the controls and the
// fixed-pitch font of the edit boxes (a Chinese or box-drawing character is
// exactly two digits wide, as in the GBK texts it shows). The bold chart font
// is ChartFont() of the chart canvas.
#pragma once

#include <QFont>

namespace kestova {

constexpr int kFontPixelSize = 12;

QFont DialogFont();
QFont EditFont();

}  // namespace kestova

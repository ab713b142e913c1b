// Dialog units to pixels.
#include "qtwidgets/dialog_units.h"

#include <cmath>

namespace qtwidgets {

int CDialogUnits::Pixels(int units) const {
    return static_cast<int>(std::lround(units * m_pixelsPerUnit));
}

QRect CDialogUnits::Rect(int x, int y, int w, int h) const {
    return QRect(Pixels(x), Pixels(y), Pixels(w), Pixels(h));
}

}  // namespace qtwidgets

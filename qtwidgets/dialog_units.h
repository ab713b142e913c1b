// Dialog units: the windows' layouts are given in them, and each window knows
// how many pixels one unit is for its font.
#pragma once

#include <QRect>

namespace qtwidgets {

class CDialogUnits {
public:
    explicit constexpr CDialogUnits(double pixelsPerUnit) : m_pixelsPerUnit(pixelsPerUnit) {}

    // Each value is rounded on its own (halves away from zero), as the layout
    // tables and their tests expect.
    int Pixels(int units) const;
    QRect Rect(int x, int y, int w, int h) const;

private:
    double m_pixelsPerUnit;
};

}  // namespace qtwidgets

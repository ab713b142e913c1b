// Font choices of the main window, all 12 pixels high (9 points at 96 dpi).
#include "kestova/app/fonts.h"

namespace kestova {

QFont DialogFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(kFontPixelSize);
    return font;
}

QFont EditFont() {
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(kFontPixelSize);
    return font;
}

QFont ChartFont() {
    // Half-width digits, so that a two-digit number fits a 14-pixel chart cell.
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(kFontPixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace kestova

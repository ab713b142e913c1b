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

}  // namespace kestova

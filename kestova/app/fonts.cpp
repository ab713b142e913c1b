// Font choices of the main window, all 12 pixels high (9 points at 96 dpi).
#include "kestova/app/fonts.h"

#include "qtwidgets/fonts.h"

namespace kestova {

QFont DialogFont() {
    // The same fixed-pitch face as the edit boxes: the captions were spaced
    // for a font whose Chinese characters are two digits wide ("分   析").
    QFont font = qtwidgets::CjkFont();
    font.setPixelSize(kFontPixelSize);
    return font;
}

QFont EditFont() {
    QFont font = qtwidgets::CjkFont();
    font.setFixedPitch(true);
    font.setPixelSize(kFontPixelSize);
    return font;
}

}  // namespace kestova

// The shared CJK face.
#include "qtwidgets/fonts.h"

#include <QStringList>

namespace qtwidgets {

QFont CjkFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

}  // namespace qtwidgets

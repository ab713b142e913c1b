// The face both programs write in: a fixed-pitch CJK font whose Chinese and
// box-drawing characters are exactly two digits wide, as in the GBK texts and
// the spaced captions ("分   析") they show.
#pragma once

#include <QFont>

namespace qtwidgets {

// The face without a size; callers set the pixel or point size of their window.
QFont CjkFont();

}  // namespace qtwidgets

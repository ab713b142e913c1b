// ICanvas: the drawing verbs the trend charts need. Coordinates are pixels of
// the client area; colours are 0xRRGGBB. Rectangles exclude their right and
// bottom edges, lines exclude their end point, text is placed by its top-left
// corner on a transparent background in the chart font (12 px bold CJK).
#pragma once

#include <cstdint>
#include <string>

namespace kestova {

class ICanvas {
public:
    virtual ~ICanvas() = default;
    virtual void FillRect(int left, int top, int right, int bottom, uint32_t rgb) = 0;
    virtual void SelectPen(uint32_t rgb, int width) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void SetTextColor(uint32_t rgb) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;  // GBK/ASCII
};

}  // namespace kestova

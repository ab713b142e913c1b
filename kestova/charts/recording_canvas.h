// CRecordingCanvas: an ICanvas that writes each drawing operation as one text
// line, so that a chart can be compared with a reviewed list of operations.
// The core's reference canvas: it lives in the product library on purpose, as
// the plain-text meaning of every drawing verb, used by the tests' golden
// files, the benchmarks and the fuzz targets; no program draws with it.
#pragma once

#include <string>
#include <vector>

#include "kestova/charts/canvas.h"

namespace kestova {

// Lines: "fill L T R B #RRGGBB", "pen #RRGGBB W", "line X0 Y0 X1 Y1" (from the
// current position), "color #RRGGBB", "text X Y TEXT". MoveTo records nothing
// by itself; it sets where the next line starts.
class CRecordingCanvas : public ICanvas {
public:
    void FillRect(int left, int top, int right, int bottom, uint32_t rgb) override;
    void SelectPen(uint32_t rgb, int width) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetTextColor(uint32_t rgb) override;
    void TextOut(int x, int y, const std::string& text) override;

    const std::vector<std::string>& Operations() const { return m_operations; }
    // All operations, one per line, each ending in LF.
    std::string Text() const;
    void Clear() { m_operations.clear(); }

private:
    std::vector<std::string> m_operations;
    int m_x = 0;
    int m_y = 0;
};

}  // namespace kestova

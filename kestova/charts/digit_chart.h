// DrawDigitChart and DigitChartLayout: the position-digit trend chart, ten
// columns per drawn position, for 3D / Pick-3 and for Pick-5.
#pragma once

#include <string>
#include <vector>

#include "kestova/charts/ball_chart.h"
#include "kestova/charts/canvas.h"
#include "kestova/charts/chart_row_table.h"

namespace kestova {

struct ChartRect;

struct DigitChartLayout {
    int positions = 0;  // P
    int cell = 0;       // s: square cell in pixels; n = (H - 10) / s
    // Optional lilac fills before and after the bands; their height is 14 pixels
    // per grid row whatever the cell size.
    bool fillBefore = false;
    ChartBand before = {};
    ChartBand bands[5] = {};  // one per position
    bool fillAfter = false;
    ChartBand after = {};
    int verticalLines = 0;  // x = L + 5 + s*j, j = 0 .. verticalLines - 1
    int horizontalEnd = 0;  // offset from L where each horizontal grid line ends (excluded)
    int trendTop = 0;       // y offset of a trend line's start in data row 0
    int textTop = 0;  // y offset of the red digit in data row 0; the shadow is 1 right, 1 down
};

constexpr int kDigitLinesMinimum = 8;
constexpr int kExtraFillRowHeight = 14;

extern const DigitChartLayout kDigit3Layout;
extern const DigitChartLayout kDigit5Layout;

int DigitGridRows(const DigitChartLayout& layout, int clientHeight);

// Draws the whole chart: fills, grid, header, then the rows read from
// visibleLines (lines of at least 8 characters) as trend lines and digits.
void DrawDigitChart(const DigitChartLayout& layout, const std::vector<std::string>& visibleLines,
                    const ChartRect& client, ICanvas& canvas, ChartRowTable& table);

}  // namespace kestova

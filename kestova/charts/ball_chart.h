// DrawBallChart and BallChartLayout: the trend chart with one column per ball,
// front area then back area, in the Super Lotto and Double Color Ball layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestova/charts/canvas.h"
#include "kestova/charts/chart_row_table.h"

namespace kestova {

struct ChartRect;

// A fill behind the grid; x offsets from the client's left, the height is the grid's.
struct ChartBand {
    int from = 0;
    int to = 0;
    uint32_t rgb = 0;
};

enum class BallSort {
    BackPairThenFront,  // slots 5 and 6 ascending, then slots 0 to 4 by exchange
    FrontOnly,          // slots 0 to 5 by exchange; slot 6 stays
};

struct BallChartLayout {
    int front = 0;       // F: front numbers 1 to F
    int back = 0;        // B: back numbers 1 to B
    int frontSlots = 0;  // slots 0 .. frontSlots - 1 hold front numbers, the rest back numbers
    BallSort sort = BallSort::BackPairThenFront;
    ChartBand bands[7] = {};
    int bandCount = 0;
    bool rowLabels = false;  // a column of row numbers right of the back area
    int verticalLines = 0;   // x = L + 5 + 14j, j = 0 .. verticalLines - 1
    int horizontalEnd = 0;   // offset from L where each horizontal grid line ends (excluded)
};

constexpr int kBallCell = 14;
constexpr int kBallRowLabelX = 671;

extern const BallChartLayout kSuperLottoLayout;
extern const BallChartLayout kDoubleColorBallLayout;

// Grid rows of a ball chart in a client area of the given height, header row included.
int BallGridRows(int clientHeight);

// Puts each of the table's rows in the layout's order.
void SortBallRows(const BallChartLayout& layout, ChartRowTable& table);

// Draws the whole chart: bands, grid, header, row labels, then the rows read
// from visibleLines (ReadVisibleLines with minimum length 0) as trend lines and
// numbers. The table is cleared and refilled; it is a parameter so that a
// caller can look at what was drawn.
void DrawBallChart(const BallChartLayout& layout, const std::vector<std::string>& visibleLines,
                   const ChartRect& client, ICanvas& canvas, ChartRowTable& table);

}  // namespace kestova

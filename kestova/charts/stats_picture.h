// DrawStatsPicture: the statistics of one game as one picture — the omission
// grid with each number's cell shaded from cold to hot, and trend plots of the
// sum, span and odd count of the newest draws. The window, the PNG export and
// the tests all draw it through ICanvas.
#pragma once

#include <cstdint>

#include "kestova/analysis/draw_stats.h"
#include "kestova/charts/canvas.h"
#include "kestova/charts/chart.h"

namespace kestova {

// The picture's size when none is asked for; the statistics window opens at it.
constexpr int kStatsPictureWidth = 1000;
constexpr int kStatsPictureHeight = 720;

// The plots show this many newest draws (fewer when the history is shorter).
constexpr int kStatsPlotChoices[3] = {30, 50, 100};

// Grid geometry. The font is fixed-pitch: an ASCII character is 6 pixels wide,
// a Chinese one 12, which right-aligns the figures without measuring them.
constexpr int kStatsMargin = 8;
constexpr int kStatsGridTop = 46;  // below the title and the legend line
constexpr int kStatsRowHeight = 16;
constexpr int kStatsColumns = 7;  // number, current, max, hits 10/30/100/all
constexpr int kStatsColumnWidths[kStatsColumns] = {40, 44, 44, 32, 32, 36, 44};
constexpr int kStatsBlockWidth = 272;  // the sum of the column widths
constexpr int kStatsBlockGap = 8;

// Cold to hot, the fills of the number cells and of the legend.
constexpr int kStatsHeatLevels = 5;
constexpr uint32_t kStatsHeatColors[kStatsHeatLevels] = {0xA8C8FF, 0xD2E1FF, 0xF0F0F0, 0xFFD2BE,
                                                         0xFF9B87};
constexpr uint32_t kStatsBackground = 0xFFFFFF;
constexpr uint32_t kStatsHeaderFill = 0xE6E6FF;
constexpr uint32_t kStatsText = 0x000000;
constexpr uint32_t kStatsAxis = 0x808080;
constexpr uint32_t kStatsPoint = 0xFF0000;

// How hot a number is, 0 (cold) to 4 (hot), by its current omission against
// its longest: 4 - min(4, 5 * current / max); a number that missed no draw is hot.
int HeatLevel(const NumberStats& number);

// Rows of the grid per block of columns at a picture height (at least 1): the
// grid continues in a further block to the right when the numbers do not fit.
int StatsRowsPerBlock(int pictureHeight);

// Draws the whole picture into client: a white background, the title line
// (game, draws, first and newest issue), the legend, the grid and the three
// plots of the newest plotDraws draws.
void DrawStatsPicture(const StatsLayout& layout, const DrawStats& stats, const DrawHistory& history,
                      int plotDraws, const ChartRect& client, ICanvas& canvas);

}  // namespace kestova

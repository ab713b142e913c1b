// The colours and pens shared by the ball and digit trend charts (0xRRGGBB).
#pragma once

#include <cstdint>

namespace kestova {

constexpr uint32_t kChartPink = 0xFFE6E6;
constexpr uint32_t kChartRose = 0xF5DCDC;
constexpr uint32_t kChartLilac = 0xE6E6FF;
constexpr uint32_t kChartLavender = 0xDCDCF5;
constexpr uint32_t kChartGrid = 0xC8C8FF;
constexpr uint32_t kChartRedLine = 0xFF7878;
constexpr uint32_t kChartBlueLine = 0x7878FF;
constexpr uint32_t kChartRedText = 0xFF0000;
constexpr uint32_t kChartBlueText = 0x0000FF;
constexpr uint32_t kChartShadow = 0x808080;

constexpr int kChartGridPenWidth = 1;
constexpr int kChartTrendPenWidth = 2;
constexpr int kChartTrendPens = 7;

// Trend pen s draws the line of row slot s: red for the even slots, blue for the odd.
constexpr uint32_t TrendPenColor(int slot) {
    return (slot % 2 == 0) ? kChartRedLine : kChartBlueLine;
}

}  // namespace kestova

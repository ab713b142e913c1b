// Text measures of the fixed-pitch font every chart and picture draws with.
#pragma once

#include <string>

namespace kestova {

// An ASCII character's width in pixels; a Chinese character is two of them.
constexpr int kChartCharWidth = 6;

// Width in pixels of a GBK text in the chart font.
int ChartTextWidth(const std::string& gbk);

}  // namespace kestova

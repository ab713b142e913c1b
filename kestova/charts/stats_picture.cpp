// The statistics picture: title, legend, omission grid and indicator plots.
#include "kestova/charts/stats_picture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "kestova/charts/chart_colors.h"

namespace kestova {
namespace {

constexpr int kCharWidth = 6;  // an ASCII character of the fixed-pitch chart font
constexpr int kTextTop = 2;    // text top below a row's top
constexpr int kCellPadding = 4;
constexpr int kPlotGap = 10;
constexpr int kPlotAxisLabelWidth = 48;  // room for the y labels left of a plot
constexpr int kPlotPoint = 2;            // a point is a square of twice this plus one

// The texts of the picture in GBK, converted once.
struct PictureTexts {
    std::string headers[kStatsColumns];
    std::string title, draws, cold, hot, legend, issueAxis;
    std::string plotTitles[3];
    std::string newest;
};

const PictureTexts& Texts() {
    static const PictureTexts texts = [] {
        PictureTexts t;
        const char* const headers[kStatsColumns] = {"号码", "遗漏",  "最大", "近10",
                                                    "近30", "近100", "全部"};
        for (int i = 0; i < kStatsColumns; ++i) t.headers[i] = common::Gbk(headers[i]);
        t.title = common::Gbk(" 遗漏与冷热  ");
        t.draws = common::Gbk("期");
        t.cold = common::Gbk("冷");
        t.hot = common::Gbk("热");
        t.legend = common::Gbk("号码格的颜色: 当前遗漏比最大遗漏越短越热");
        t.issueAxis = common::Gbk("期号");
        t.plotTitles[0] = common::Gbk("和值");
        t.plotTitles[1] = common::Gbk("跨度");
        t.plotTitles[2] = common::Gbk("奇数个数");
        t.newest = common::Gbk("近");
        return t;
    }();
    return texts;
}

// Width in pixels of a GBK text in the fixed-pitch font.
int TextWidth(const std::string& text) {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (common::IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            width += 2 * kCharWidth;
            ++i;
        } else {
            width += kCharWidth;
        }
    }
    return width;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

void RightText(ICanvas& canvas, int right, int y, const std::string& text) {
    canvas.TextOut(right - TextWidth(text), y, text);
}

void Line(ICanvas& canvas, int x0, int y0, int x1, int y1) {
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
}

void DrawLegend(ICanvas& canvas, int left, int top) {
    const PictureTexts& t = Texts();
    canvas.SetTextColor(kStatsText);
    canvas.TextOut(left, top + kTextTop, t.cold);
    int x = left + 2 * kCharWidth + kCellPadding;
    for (int level = 0; level < kStatsHeatLevels; ++level) {
        canvas.FillRect(x, top + 2, x + 20, top + 14, kStatsHeatColors[level]);
        x += 20;
    }
    canvas.TextOut(x + kCellPadding, top + kTextTop, t.hot);
    canvas.TextOut(x + 2 * kCellPadding + 2 * kCharWidth + 12, top + kTextTop, t.legend);
}

// One block of grid rows: the header row, then numbers first .. first + count - 1.
void DrawGridBlock(const StatsLayout& layout, const DrawStats& stats, size_t first, size_t count,
                   int left, int top, ICanvas& canvas) {
    const PictureTexts& t = Texts();
    const int rows = static_cast<int>(count) + 1;
    const int bottom = top + rows * kStatsRowHeight;
    const int right = left + kStatsBlockWidth;

    canvas.FillRect(left, top, right, top + kStatsRowHeight, kStatsHeaderFill);
    for (size_t k = 0; k < count; ++k) {
        const int y = top + static_cast<int>(k + 1) * kStatsRowHeight;
        const uint32_t shade = kStatsHeatColors[HeatLevel(stats.numbers[first + k])];
        canvas.FillRect(left, y, left + kStatsColumnWidths[0], y + kStatsRowHeight, shade);
    }

    canvas.SelectPen(kChartGrid, kChartGridPenWidth);
    for (int r = 0; r <= rows; ++r)
        Line(canvas, left, top + r * kStatsRowHeight, right + 1, top + r * kStatsRowHeight);
    int x = left;
    for (int c = 0; c <= kStatsColumns; ++c) {
        Line(canvas, x, top, x, bottom + 1);
        if (c < kStatsColumns) x += kStatsColumnWidths[c];
    }

    canvas.SetTextColor(kChartBlueText);
    x = left;
    for (int c = 0; c < kStatsColumns; ++c) {
        x += kStatsColumnWidths[c];
        RightText(canvas, x - kCellPadding, top + kTextTop, t.headers[c]);
    }

    for (size_t k = 0; k < count; ++k) {
        const NumberStats& s = stats.numbers[first + k];
        const int y = top + static_cast<int>(k + 1) * kStatsRowHeight + kTextTop;
        const StatsZone& zone = layout.zones[static_cast<size_t>(s.zone)];
        const bool back = zone.name[0] == 'B';
        canvas.SetTextColor(back ? kChartBlueText : kChartRedText);
        canvas.TextOut(left + kCellPadding, y, std::string(zone.name) + " " + TwoDigits(s.number));
        canvas.SetTextColor(kStatsText);
        const int values[kStatsColumns - 1] = {s.current, s.maximum, s.hits10,
                                               s.hits30,  s.hits100, s.hitsAll};
        x = left + kStatsColumnWidths[0];
        for (int c = 1; c < kStatsColumns; ++c) {
            x += kStatsColumnWidths[c];
            RightText(canvas, x - kCellPadding, y, Decimal(values[c - 1]));
        }
    }
}

struct PlotArea {
    int left, top, right, bottom;
};

// One plot: title, axes with their labels, and the values as a line through points.
void DrawPlot(const std::string& title, const std::vector<int64_t>& values,
              const std::vector<const std::string*>& issues, int64_t low, int64_t high,
              const PlotArea& box, ICanvas& canvas) {
    const PictureTexts& t = Texts();
    const PlotArea area{box.left + kPlotAxisLabelWidth, box.top + kStatsRowHeight,
                        box.right - kCharWidth, box.bottom - kStatsRowHeight};
    if (area.right - area.left < 10 || area.bottom - area.top < 10) return;
    if (high <= low) high = low + 1;

    canvas.SetTextColor(kChartBlueText);
    canvas.TextOut(
        area.left, box.top + kTextTop,
        title + "  " + t.newest + Decimal(static_cast<int64_t>(values.size())) + t.draws);

    // Grid lines at the low, middle and high values, labelled on the left.
    const int64_t middle = low + (high - low) / 2;
    auto yOf = [&](int64_t v) {
        const double f = static_cast<double>(v - low) / static_cast<double>(high - low);
        return area.bottom - static_cast<int>(std::lround(f * (area.bottom - area.top)));
    };
    canvas.SelectPen(kChartGrid, kChartGridPenWidth);
    for (int64_t v : {middle, high}) Line(canvas, area.left, yOf(v), area.right + 1, yOf(v));
    canvas.SelectPen(kStatsAxis, kChartGridPenWidth);
    Line(canvas, area.left, area.top, area.left, area.bottom + 1);
    Line(canvas, area.left, area.bottom, area.right + 1, area.bottom);
    canvas.SetTextColor(kStatsText);
    for (int64_t v : {low, middle, high})
        RightText(canvas, area.left - kCellPadding, yOf(v) - 7, Decimal(v));

    const int labelTop = area.bottom + kTextTop;
    if (!issues.empty()) {
        canvas.TextOut(area.left, labelTop, *issues.front());
        if (issues.size() > 1) RightText(canvas, area.right, labelTop, *issues.back());
    }
    canvas.TextOut((area.left + area.right - TextWidth(t.issueAxis)) / 2, labelTop, t.issueAxis);

    const size_t n = values.size();
    auto xOf = [&](size_t i) {
        if (n <= 1) return (area.left + area.right) / 2;
        return area.left + static_cast<int>((static_cast<long long>(i) * (area.right - area.left)) /
                                            static_cast<long long>(n - 1));
    };
    canvas.SelectPen(kChartRedLine, kChartTrendPenWidth);
    for (size_t i = 0; i + 1 < n; ++i)
        Line(canvas, xOf(i), yOf(values[i]), xOf(i + 1), yOf(values[i + 1]));
    for (size_t i = 0; i < n; ++i) {
        const int x = xOf(i), y = yOf(values[i]);
        canvas.FillRect(x - kPlotPoint, y - kPlotPoint, x + kPlotPoint + 1, y + kPlotPoint + 1,
                        kStatsPoint);
    }
}

void DrawPlots(const StatsLayout& layout, const DrawStats& stats, const DrawHistory& history,
               int plotDraws, const PlotArea& region, ICanvas& canvas) {
    const size_t draws = std::min(stats.draws.size(), history.Size());
    const size_t shown = std::min(draws, static_cast<size_t>(std::max(plotDraws, 1)));
    const size_t first = draws - shown;
    std::vector<const std::string*> issues;
    std::vector<int64_t> sums, spans, odds;
    for (size_t i = first; i < draws; ++i) {
        issues.push_back(&history.issues[i]);
        sums.push_back(stats.draws[i].sum);
        spans.push_back(stats.draws[i].span);
        odds.push_back(stats.draws[i].odd);
    }
    auto lowest = [](const std::vector<int64_t>& v) {
        return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    };
    auto highest = [](const std::vector<int64_t>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    const PictureTexts& t = Texts();
    const int height = (region.bottom - region.top - 2 * kPlotGap) / 3;
    const int64_t lows[3] = {lowest(sums), std::min<int64_t>(0, lowest(spans)), 0};
    const int64_t highs[3] = {highest(sums), highest(spans), layout.indicatorSlots};
    const std::vector<int64_t>* series[3] = {&sums, &spans, &odds};
    for (int p = 0; p < 3; ++p) {
        const int top = region.top + p * (height + kPlotGap);
        DrawPlot(t.plotTitles[p], *series[p], issues, lows[p], highs[p],
                 {region.left, top, region.right, top + height}, canvas);
    }
}

// The numbers of each block of grid rows as (first, count). A zone that does
// not fit below the one before it but fits a block of its own begins a new
// block; an empty history has no figures and one block with only its header.
std::vector<std::pair<size_t, size_t>> GridBlocks(const StatsLayout& layout,
                                                  const DrawHistory& history,
                                                  const ChartRect& client) {
    const size_t perBlock = static_cast<size_t>(StatsRowsPerBlock(client.bottom - client.top));
    std::vector<std::pair<size_t, size_t>> blocks{{0, 0}};
    if (history.Size() == 0) return blocks;
    for (const StatsZone& zone : layout.zones) {
        size_t left = static_cast<size_t>(zone.high - zone.low + 1);
        auto* block = &blocks.back();
        if (block->second > 0 && block->second + left > perBlock && left <= perBlock) {
            blocks.push_back({block->first + block->second, 0});
            block = &blocks.back();
        }
        while (left > 0) {
            if (block->second == perBlock) {
                blocks.push_back({block->first + block->second, 0});
                block = &blocks.back();
            }
            const size_t take = std::min(left, perBlock - block->second);
            block->second += take;
            left -= take;
        }
    }
    return blocks;
}

}  // namespace

int HeatLevel(const NumberStats& number) {
    if (number.maximum <= 0) return kStatsHeatLevels - 1;
    const long long scaled = 5LL * number.current / number.maximum;
    return kStatsHeatLevels - 1 - static_cast<int>(std::min<long long>(4, scaled));
}

int StatsRowsPerBlock(int pictureHeight) {
    return std::max(1, (pictureHeight - kStatsGridTop - kStatsMargin) / kStatsRowHeight - 1);
}

void DrawStatsPicture(const StatsLayout& layout, const DrawStats& stats, const DrawHistory& history,
                      int plotDraws, const ChartRect& client, ICanvas& canvas) {
    const PictureTexts& t = Texts();
    canvas.FillRect(client.left, client.top, client.right, client.bottom, kStatsBackground);

    const int left = client.left + kStatsMargin;
    std::string title = common::Gbk(Game(layout.game).summaryName) + t.title;
    title += Decimal(static_cast<int64_t>(history.Size())) + t.draws;
    if (history.Size() > 0) title += "  " + history.issues.front() + " - " + history.issues.back();
    canvas.SetTextColor(kChartBlueText);
    canvas.TextOut(left, client.top + 6, title);
    DrawLegend(canvas, left, client.top + 24);

    const int gridTop = client.top + kStatsGridTop;
    int x = left;
    for (const auto& [first, count] : GridBlocks(layout, history, client)) {
        DrawGridBlock(layout, stats, first, count, x, gridTop, canvas);
        x += kStatsBlockWidth + kStatsBlockGap;
    }

    const PlotArea plots{x + kStatsBlockGap, gridTop, client.right - kStatsMargin,
                         client.bottom - kStatsMargin};
    DrawPlots(layout, stats, history, plotDraws, plots, canvas);
}

}  // namespace kestova

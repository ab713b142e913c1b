// The ledger picture: running totals of spent and won by month.
#include "kestova/charts/ledger_picture.h"

#include <algorithm>
#include <cmath>

#include "common/gbk.h"
#include "kestova/charts/chart_colors.h"
#include "kestova/charts/chart_text.h"

namespace kestova {
namespace {

constexpr int kCharWidth = kChartCharWidth;
constexpr int kLineHeight = 16;
constexpr int kMargin = 8;
constexpr int kAxisLabelWidth = 66;  // room for the value labels left of the plot
constexpr int kPoint = 2;

struct Texts {
    std::string title, spent, won, none, yuan;
};

const Texts& PictureTexts() {
    static const Texts t = {common::Gbk("我的号码 累计投入与中奖"), common::Gbk("投入"),
                            common::Gbk("固定奖中奖"), common::Gbk("没有已开奖的账目"),
                            common::Gbk("元")};
    return t;
}

void Line(ICanvas& canvas, int x0, int y0, int x1, int y1) {
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
}

void LegendEntry(ICanvas& canvas, int x, int y, uint32_t color, const std::string& text) {
    canvas.SelectPen(color, kChartTrendPenWidth);
    Line(canvas, x, y + 7, x + 20, y + 7);
    canvas.TextOut(x + 24, y, text);
}

}  // namespace

int64_t LedgerAxisStep(int64_t high) {
    if (high <= 0) return 1;
    for (int64_t power = 1;; power *= 10)
        for (int64_t m : {1, 2, 5})
            if (m * power * 5 >= high) return m * power;
}

void DrawLedgerPicture(const std::vector<CLedgerMonth>& months, const ChartRect& client,
                       ICanvas& canvas) {
    const Texts& t = PictureTexts();
    canvas.FillRect(client.left, client.top, client.right, client.bottom, kLedgerBackground);
    canvas.SetTextColor(kLedgerText);
    canvas.TextOut(client.left + kMargin, client.top + kMargin, t.title);
    const int legendX = client.left + kMargin + ChartTextWidth(t.title) + 3 * kCharWidth;
    LegendEntry(canvas, legendX, client.top + kMargin, kLedgerSpentLine, t.spent);
    LegendEntry(canvas, legendX + 24 + ChartTextWidth(t.spent) + 2 * kCharWidth,
                client.top + kMargin, kLedgerWonLine, t.won);
    if (months.empty()) {
        canvas.TextOut((client.left + client.right - ChartTextWidth(t.none)) / 2,
                       (client.top + client.bottom) / 2, t.none);
        return;
    }

    std::vector<int64_t> spent, won;
    int64_t s = 0, w = 0;
    for (const CLedgerMonth& m : months) {
        spent.push_back(s += m.spent);
        won.push_back(w += m.won);
    }
    const int64_t step = LedgerAxisStep(std::max(s, w));
    const int64_t high = step * std::max<int64_t>(1, (std::max(s, w) + step - 1) / step);

    const int left = client.left + kMargin + kAxisLabelWidth;
    const int right = client.right - kMargin - 3 * kCharWidth;
    const int top = client.top + kMargin + 3 * kLineHeight;
    const int bottom = client.bottom - kMargin - kLineHeight;
    if (right - left < 20 || bottom - top < 20) return;
    auto yOf = [&](int64_t v) {
        const double f = static_cast<double>(v) / static_cast<double>(high);
        return bottom - static_cast<int>(std::lround(f * (bottom - top)));
    };
    const size_t n = months.size();
    auto xOf = [&](size_t i) {
        if (n <= 1) return (left + right) / 2;
        return left + static_cast<int>(static_cast<long long>(i) * (right - left) /
                                       static_cast<long long>(n - 1));
    };

    // Value axis: a grid line and a label at every step.
    canvas.SetTextColor(kLedgerText);
    for (int64_t v = 0; v <= high; v += step) {
        const int y = yOf(v);
        if (v > 0) {
            canvas.SelectPen(kChartGrid, kChartGridPenWidth);
            Line(canvas, left, y, right + 1, y);
        }
        const std::string label = std::to_string(v);
        canvas.TextOut(left - 4 - ChartTextWidth(label), y - 7, label);
    }
    canvas.TextOut(left - 4 - ChartTextWidth(t.yuan), top - kLineHeight - 2, t.yuan);
    canvas.SelectPen(kLedgerAxis, kChartGridPenWidth);
    Line(canvas, left, top, left, bottom + 1);
    Line(canvas, left, bottom, right + 1, bottom);

    // Months under the axis, every k-th so that the labels keep apart.
    const int labelWidth = 7 * kCharWidth + 2 * kCharWidth;
    const size_t fit = std::max<size_t>(1, static_cast<size_t>((right - left) / labelWidth) + 1);
    const size_t every = (n + fit - 1) / fit;
    for (size_t i = 0; i < n; i += every) {
        const int x = xOf(i) - ChartTextWidth(months[i].month) / 2;
        canvas.TextOut(std::max(client.left, x), bottom + 2, months[i].month);
    }

    for (const auto& [values, color] :
         {std::make_pair(&spent, kLedgerSpentLine), std::make_pair(&won, kLedgerWonLine)}) {
        canvas.SelectPen(color, kChartTrendPenWidth);
        for (size_t i = 0; i + 1 < n; ++i)
            Line(canvas, xOf(i), yOf((*values)[i]), xOf(i + 1), yOf((*values)[i + 1]));
        for (size_t i = 0; i < n; ++i)
            canvas.FillRect(xOf(i) - kPoint, yOf((*values)[i]) - kPoint, xOf(i) + kPoint + 1,
                            yOf((*values)[i]) + kPoint + 1, color);
    }
}

}  // namespace kestova

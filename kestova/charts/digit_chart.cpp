// The position-digit trend chart: the 3D / Pick-3 and Pick-5 layouts and the
// drawing in its fixed order (fills, grid, header, trend lines, digits).
#include "kestova/charts/digit_chart.h"

#include <cstdio>

#include "kestova/charts/chart.h"
#include "kestova/charts/chart_colors.h"

namespace kestova {

// clang-format off
const DigitChartLayout kDigit3Layout = {
    3, 14,                          // positions, cell
    false, {},                      // fill before the bands
    {{5, 145, kChartPink}, {145, 285, kChartRose}, {285, 425, kChartPink}},
    true, {425, 691, kChartLilac},  // fill after the bands
    31, 426, 27, 20};               // vertical lines, horizontal end, trend top, text top

const DigitChartLayout kDigit5Layout = {
    5, 13,
    true, {5, 691, kChartLilac},
    {{5, 135, kChartPink}, {135, 265, kChartRose}, {265, 395, kChartPink}, {395, 525, kChartPink},
     {525, 655, kChartPink}},
    false, {},
    51, 656, 26, 19};
// clang-format on

int DigitGridRows(const DigitChartLayout& layout, int clientHeight) {
    return (clientHeight - 10) / layout.cell;
}

void DrawDigitChart(const DigitChartLayout& layout, const std::vector<std::string>& visibleLines,
                    const ChartRect& client, ICanvas& canvas, ChartRowTable& table) {
    const int L = client.left;
    const int T = client.top;
    const int s = layout.cell;
    const int P = layout.positions;
    const int n = DigitGridRows(layout, client.bottom - client.top);
    const int gridBottom = T + 5 + s * n;
    const int extraBottom = T + 5 + kExtraFillRowHeight * n;

    canvas.SelectPen(kChartGrid, kChartGridPenWidth);

    if (layout.fillBefore)
        canvas.FillRect(L + layout.before.from, T + 5, L + layout.before.to, extraBottom,
                        layout.before.rgb);
    for (int p = 0; p < P; ++p) {
        const ChartBand& band = layout.bands[p];
        canvas.FillRect(L + band.from, T + 5, L + band.to, gridBottom, band.rgb);
    }
    if (layout.fillAfter)
        canvas.FillRect(L + layout.after.from, T + 5, L + layout.after.to, extraBottom,
                        layout.after.rgb);

    for (int j = 0; j < layout.verticalLines; ++j) {
        canvas.MoveTo(L + 5 + s * j, T + 5);
        canvas.LineTo(L + 5 + s * j, gridBottom);
    }
    for (int i = 0; i <= n; ++i) {
        canvas.MoveTo(L + 5, T + 5 + s * i);
        canvas.LineTo(L + layout.horizontalEnd, T + 5 + s * i);
    }

    char buf[16];
    canvas.SetTextColor(kChartRedText);
    for (int j = 0; j < 10 * P; ++j) {
        std::snprintf(buf, sizeof buf, "%d", j % 10);
        canvas.TextOut(L + 9 + s * j, T + 7, buf);
    }

    const std::string text = ReadVisibleLines(visibleLines, kDigitLinesMinimum);
    ParseDigitRows(text, P, ChartRowLimit(n), table);
    const int rows = table.RowCount();

    // An empty slot counts as the digit 0, so a short row still joins its lines.
    for (int p = 0; p < P; ++p) {
        canvas.SelectPen(TrendPenColor(p), kChartTrendPenWidth);
        for (int r = 0; r + 1 < rows; ++r) {
            const int a = table.Value(r, p);
            const int b = table.Value(r + 1, p);
            if (a < 0 || a > 9 || b < 0 || b > 9) continue;
            const int ma = 10 * p + a;
            const int mb = 10 * p + b;
            canvas.MoveTo(L + s * ma + 13, T + layout.trendTop + s * r);
            canvas.LineTo(L + s * mb + 13, T + layout.trendTop + s * (r + 1));
        }
    }

    for (int k = 0; k < rows; ++k) {
        for (int p = 0; p < P; ++p) {
            const int d = table.Value(k, p);
            if (d < 0 || d > 9) continue;
            std::snprintf(buf, sizeof buf, "%d", d);
            const int m = 10 * p + d;
            const int x = L + s * m + 9;
            const int y = T + layout.textTop + s * k;
            canvas.SetTextColor(kChartShadow);
            canvas.TextOut(x + 1, y + 1, buf);
            canvas.SetTextColor(kChartRedText);
            canvas.TextOut(x, y, buf);
        }
    }
}

}  // namespace kestova

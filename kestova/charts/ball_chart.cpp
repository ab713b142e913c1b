// The ball trend chart: its two layouts, row sorting and the drawing in its
// fixed order (bands, grid, header, labels, trend lines, numbers).
#include "kestova/charts/ball_chart.h"

#include <cstdio>

#include "kestova/charts/chart.h"
#include "kestova/charts/chart_colors.h"

namespace kestova {

// clang-format off
const BallChartLayout kSuperLottoLayout = {
    35, 12, 5, BallSort::BackPairThenFront,  // F, B, front slots, sort
    {{5, 131, kChartPink}, {131, 271, kChartRose}, {271, 411, kChartPink}, {411, 495, kChartRose},
     {495, 579, kChartLilac}, {579, 663, kChartLavender}, {663, 691, kChartLilac}},
    7, true, 48, 664};                       // bands, row labels, vertical lines, horizontal end

const BallChartLayout kDoubleColorBallLayout = {
    33, 16, 6, BallSort::FrontOnly,
    {{5, 131, kChartPink}, {131, 271, kChartRose}, {271, 411, kChartPink}, {411, 467, kChartRose},
     {467, 579, kChartLilac}, {579, 691, kChartLavender}},
    6, false, 50, 692};
// clang-format on

namespace {

void ExchangeSort(ChartRowTable& table, int row, int lastSlot) {
    for (int k = 0; k < lastSlot; ++k)
        for (int m = k + 1; m <= lastSlot; ++m)
            if (table.CompareSlots(row, k, m) > 0) table.SwapSlots(row, k, m);
}

void TextOut02(ICanvas& canvas, int x, int y, int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    canvas.TextOut(x, y, buf);
}

}  // namespace

int BallGridRows(int clientHeight) { return (clientHeight - 10) / kBallCell; }

void SortBallRows(const BallChartLayout& layout, ChartRowTable& table) {
    for (int r = 0; r < table.RowCount(); ++r) {
        if (layout.sort == BallSort::BackPairThenFront) {
            if (table.CompareSlots(r, 5, 6) > 0) table.SwapSlots(r, 5, 6);
            ExchangeSort(table, r, 4);
        } else {
            ExchangeSort(table, r, 5);
        }
    }
}

void DrawBallChart(const BallChartLayout& layout, const std::vector<std::string>& visibleLines,
                   const ChartRect& client, ICanvas& canvas, ChartRowTable& table) {
    const int L = client.left;
    const int T = client.top;
    const int n = BallGridRows(client.bottom - client.top);
    const int F = layout.front;
    const int B = layout.back;
    const int gridBottom = T + 5 + kBallCell * n;

    canvas.SelectPen(kChartGrid, kChartGridPenWidth);

    for (int i = 0; i < layout.bandCount; ++i) {
        const ChartBand& band = layout.bands[i];
        canvas.FillRect(L + band.from, T + 5, L + band.to, gridBottom, band.rgb);
    }

    for (int j = 0; j < layout.verticalLines; ++j) {
        canvas.MoveTo(L + 5 + kBallCell * j, T + 5);
        canvas.LineTo(L + 5 + kBallCell * j, gridBottom);
    }
    for (int i = 0; i <= n; ++i) {
        canvas.MoveTo(L + 5, T + 5 + kBallCell * i);
        canvas.LineTo(L + layout.horizontalEnd, T + 5 + kBallCell * i);
    }

    canvas.SetTextColor(kChartRedText);
    for (int a = 1; a <= F; ++a) TextOut02(canvas, L + kBallCell * a - 8, T + 7, a);
    canvas.SetTextColor(kChartBlueText);
    for (int b = 1; b <= B; ++b) TextOut02(canvas, L + kBallCell * (F + b) - 8, T + 7, b);

    // The lowest grid row is 00 and the labels count upwards, whether or not
    // their rows hold a draw.
    if (layout.rowLabels)
        for (int j = 0; j <= n - 2; ++j)
            TextOut02(canvas, L + kBallRowLabelX, T + 7 + kBallCell * (n - 1 - j), j);

    const std::string text = ReadVisibleLines(visibleLines, 0);
    ParseBallRows(text, ChartRowLimit(n), table);
    SortBallRows(layout, table);
    const int rows = table.RowCount();

    // Trend lines go first so that the numbers stand on top of them.
    for (int s = 0; s < ChartRowTable::kSlots; ++s) {
        canvas.SelectPen(TrendPenColor(s), kChartTrendPenWidth);
        const int o = (s < layout.frontSlots) ? 0 : F;
        for (int r = 0; r + 1 < rows; ++r) {
            const int a = table.Value(r, s);
            const int b = table.Value(r + 1, s);
            if (a < 1 || a > F || b < 1 || b > F) continue;
            canvas.MoveTo(L + kBallCell * (o + a) - 1, T + 27 + kBallCell * r);
            canvas.LineTo(L + kBallCell * (o + b) - 1, T + 41 + kBallCell * r);
        }
    }

    for (int k = 0; k < rows; ++k) {
        const int y = T + 20 + kBallCell * k;
        for (int s = 0; s < layout.frontSlots; ++s) {
            const int a = table.Value(k, s);
            if (a < 1 || a > F) continue;
            const std::string number(table.Text(k, s));
            canvas.SetTextColor(kChartShadow);
            canvas.TextOut(L + kBallCell * a - 7, y + 1, number);
            canvas.SetTextColor(kChartRedText);
            canvas.TextOut(L + kBallCell * a - 8, y, number);
        }
        canvas.SetTextColor(kChartBlueText);
        for (int s = layout.frontSlots; s < ChartRowTable::kSlots; ++s) {
            const int b = table.Value(k, s);
            if (b < 1 || b > B) continue;
            canvas.TextOut(L + kBallCell * (F + b) - 8, y, std::string(table.Text(k, s)));
        }
    }
}

}  // namespace kestova

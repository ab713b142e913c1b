// Text measures of the chart font.
#include "kestova/charts/chart_text.h"

#include "common/gbk.h"

namespace kestova {

int ChartTextWidth(const std::string& gbk) {
    int width = 0;
    for (size_t i = 0; i < gbk.size(); ++i) {
        if (common::IsGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size()) {
            width += 2 * kChartCharWidth;
            ++i;
        } else {
            width += kChartCharWidth;
        }
    }
    return width;
}

}  // namespace kestova

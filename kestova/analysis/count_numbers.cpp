// The number count of "统计个数": occurrences of 01 to 35 as digit pairs.
#include <algorithm>
#include <array>

#include "kestova/analysis/analysis.h"
#include "kestova/analysis/analysis_text.h"

namespace kestova {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string CountNumbers(std::string_view results) {
    if (results.empty()) return {};
    std::array<int, 36> counts{};
    size_t i = 0;
    while (i + 1 < results.size()) {
        if (IsDigit(results[i]) && IsDigit(results[i + 1])) {
            // Pairs never overlap: 00 and 36 to 99 are stepped over as a pair too.
            int value = (results[i] - '0') * 10 + (results[i + 1] - '0');
            if (value >= 1 && value <= 35) ++counts[static_cast<size_t>(value)];
            i += 2;
        } else {
            ++i;
        }
    }
    std::array<int, 35> order;
    for (int n = 0; n < 35; ++n) order[static_cast<size_t>(n)] = n + 1;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
    });

    std::string out;
    out.reserve(35 * 12);
    for (size_t k = 0; k < order.size(); ++k) {
        int count = counts[static_cast<size_t>(order[k])];
        if (k > 0 && count != counts[static_cast<size_t>(order[k - 1])]) out += "\r\n";
        analysis_text::AppendInt(out, order[k], 2, true);
        out += " = ";
        analysis_text::AppendInt(out, count);
        out += "\r\n";
    }
    return out;
}

}  // namespace kestova

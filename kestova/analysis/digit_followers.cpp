// 3D analysis: per digit position, the digits that followed the places where
// the position repeated its latest two digits.
#include <array>
#include <vector>

#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "kestova/analysis/analysis_text.h"

namespace kestova {

namespace {

constexpr int kPositions = 3;
constexpr int kDigits = 10;
constexpr size_t kRowWidth = 8;

// The digit characters at offsets 1, 4 and 7; '\0' where the line ends.
using Digits = std::array<char, kPositions>;

Digits ReadDigits(std::string_view line) {
    Digits digits;
    for (size_t p = 0; p < kPositions; ++p) {
        size_t offset = 3 * p + 1;
        digits[p] = offset < line.size() ? line[offset] : '\0';
    }
    return digits;
}

}  // namespace

std::optional<CReport> Analyse3DFollowers(std::string_view results) {
    common::CTextLines text(results);
    const int lineCount = text.GetLineCount();
    if (lineCount <= 3) return std::nullopt;
    auto row = [&](int i) { return text.LineView(i).substr(0, kRowWidth); };

    Digits latest[2];
    int found = 0, secondLine = -1;
    for (int i = lineCount - 1; i >= 0 && found < 2; --i) {
        if (row(i).size() < kRowWidth) continue;
        latest[found] = ReadDigits(row(i));
        if (++found == 2) secondLine = i;
    }

    std::array<std::array<int, kDigits>, kPositions> counts{};
    if (found == 2 && secondLine >= 3) {
        std::vector<Digits> digits(static_cast<size_t>(secondLine));
        for (int i = 0; i < secondLine; ++i) digits[static_cast<size_t>(i)] = ReadDigits(row(i));
        // The last follow-up counted is the line just above the second-latest row.
        for (size_t i = 0; i + 3 <= static_cast<size_t>(secondLine); ++i) {
            const Digits& a = digits[i];
            const Digits& b = digits[i + 1];
            const Digits& next = digits[i + 2];
            for (size_t p = 0; p < kPositions; ++p) {
                if (b[p] != latest[0][p] || a[p] != latest[1][p]) continue;
                // A follow-up that is no digit has no count.
                if (next[p] >= '0' && next[p] <= '9')
                    ++counts[p][static_cast<size_t>(next[p] - '0')];
            }
        }
    }

    std::array<std::array<std::string, kDigits>, kPositions> cells;
    for (size_t p = 0; p < kPositions; ++p) {
        for (int digit = 0; digit < kDigits; ++digit) {
            std::string& cell = cells[p][static_cast<size_t>(digit)];
            analysis_text::AppendInt(cell, counts[p][static_cast<size_t>(digit)], 2, true);
            cell += " = [";
            analysis_text::AppendInt(cell, digit);
            cell += ']';
        }
        analysis_text::SortCellsDescending(cells[p].data(), kDigits);
    }

    CReport report;
    report.path = "./3D_FX.txt";
    for (size_t r = 0; r < kDigits; ++r) {
        std::string suggestion = "      [";
        for (size_t p = 0; p < kPositions; ++p) {
            const std::string& cell = cells[p][r];
            if (p > 0) report.text += ' ';
            report.text += cell;
            suggestion += cell[cell.size() - 2];
        }
        report.text += suggestion;
        report.text += "]\n";
    }
    return report;
}

}  // namespace kestova

// Position analysis by issue: per position, the numbers that followed the
// places where the position repeated its latest two or three numbers.
#include <array>
#include <vector>

#include "common/gbk.h"
#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "kestova/analysis/analysis_text.h"

namespace kestova {

namespace {

// Each row holds seven three-byte fields, the last without its trailing separator, so a full row
// is 7 x 3 - 1 = 20 bytes.
constexpr int kPositions = 7;
constexpr int kValues = 35;
constexpr size_t kRowWidth = 20;

using Fields = std::array<int, kPositions>;

// Position p is read from byte 3p onwards; for example, position 3 starts at byte 9.
Fields ParseFields(std::string_view line) {
    Fields fields;
    for (int p = 0; p < kPositions; ++p)
        fields[static_cast<size_t>(p)] =
            analysis_text::FieldInt(analysis_text::Piece(line, static_cast<size_t>(3 * p)));
    return fields;
}

}  // namespace

std::optional<CReport> AnalysePositionFollowers(std::string_view results, std::string_view sqlBox,
                                                int depth) {
    depth = NormaliseDepth(depth);
    common::CTextLines text(results);
    const int lineCount = text.GetLineCount();
    if (lineCount <= 3) return std::nullopt;
    auto row = [&](int i) { return text.LineView(i).substr(0, kRowWidth); };

    // latest[0] is the last full row, latest[2] the third-to-last.
    Fields latest[3];
    int found = 0, thirdLine = -1;
    // This walks up from the last line and skips rows shorter than kRowWidth, so the pattern comes
    // from the newest three full rows; thirdLine is where the search for earlier matches stops.
    for (int i = lineCount - 1; i >= 0 && found < 3; --i) {
        if (row(i).size() < kRowWidth) continue;
        latest[found] = ParseFields(row(i));
        if (++found == 3) thirdLine = i;
    }

    // counts[p][v]: how often value v followed the pattern in position p.
    std::array<std::array<int, kValues + 1>, kPositions> counts{};
    if (found == 3 && thirdLine >= 3) {
        std::vector<Fields> fields(static_cast<size_t>(thirdLine) + 1);
        for (int i = 0; i <= thirdLine; ++i) fields[static_cast<size_t>(i)] = ParseFields(row(i));
        // At depth 2, (u, v) must equal (latest[1], latest[0]) and w is counted. At depth 3, (u,
        // v, w) must equal (latest[2], latest[1], latest[0]) and the row after w is counted, which
        // stays within thirdLine because i stops at thirdLine - 1.
        for (int i = 2; i <= thirdLine - 1; ++i) {
            const Fields& u = fields[static_cast<size_t>(i - 2)];
            const Fields& v = fields[static_cast<size_t>(i - 1)];
            const Fields& w = fields[static_cast<size_t>(i)];
            for (size_t p = 0; p < kPositions; ++p) {
                int next;
                if (depth == 2) {
                    if (v[p] != latest[0][p] || u[p] != latest[1][p]) continue;
                    next = w[p];
                } else {
                    if (w[p] != latest[0][p] || v[p] != latest[1][p] || u[p] != latest[2][p])
                        continue;
                    next = fields[static_cast<size_t>(i + 1)][p];
                }
                // A value outside the table (another column, another game) has no count.
                if (next >= 0 && next <= kValues) ++counts[p][static_cast<size_t>(next)];
            }
        }
    }

    std::array<std::array<std::string, kValues>, kPositions> cells;
    for (size_t p = 0; p < kPositions; ++p) {
        for (int value = 1; value <= kValues; ++value) {
            std::string& cell = cells[p][static_cast<size_t>(value - 1)];
            // A count of 3 for value 7 gives the cell "03=[07]".
            analysis_text::AppendInt(cell, counts[p][static_cast<size_t>(value)], 2, true);
            cell += "=[";
            analysis_text::AppendInt(cell, value, 2, true);
            cell += ']';
        }
        // Each position is sorted on its own, so one report row can pair cells of different
        // values.
        analysis_text::SortCellsDescending(cells[p].data(), kValues);
    }

    const bool ssq = common::ContainsGbk(common::UpperAscii(sqlBox), "SSQ");
    CReport report;
    // The SSQ header names six front positions and one back position; the other header names five
    // front and two back.
    report.path = ssq ? "./SSQ_FX_QS.txt" : "./DLT_FX_QS.txt";
    report.text = ssq ? "'---H1------H2------H3------H4------H5------H6------L1\n"
                      : "'---H1------H2------H3------H4------H5------L1------L2\n";
    for (size_t r = 0; r < kValues; ++r) {
        for (size_t p = 0; p < kPositions; ++p) {
            if (p > 0) report.text += ' ';
            const std::string& cell = cells[p][r];
            // A cell beginning "00" becomes seven spaces, the width of a cell like "00=[07]", so
            // the columns stay aligned.
            report.text += cell.compare(0, 2, "00") == 0 ? std::string("       ") : cell;
        }
        report.text += '\n';
    }
    return report;
}

}  // namespace kestova

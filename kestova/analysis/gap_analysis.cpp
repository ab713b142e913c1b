// Gap analysis: the change of each position from the line above
// ("./Analyse_gap.txt") and the draws since each number last appeared in its
// area ("./Analyse_123.txt").
#include <vector>

#include "common/gbk.h"
#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "kestova/analysis/analysis_text.h"

namespace kestova {

namespace {

using analysis_text::AppendInt;
using analysis_text::FieldInt;
using analysis_text::Piece;

// A field is at most two bytes, so every field text has its own slot: the
// empty text, the 256 one-byte texts and the 65,536 two-byte texts.
constexpr size_t kTokenSlots = 1 + 256 + 65536;

size_t TokenSlot(std::string_view token) {
    if (token.empty()) return 0;
    unsigned char first = static_cast<unsigned char>(token[0]);
    if (token.size() == 1) return 1 + first;
    return 257 + first * 256u + static_cast<unsigned char>(token[1]);
}

std::string ChangeReport(const std::vector<std::string_view>& lines, int positions) {
    std::string out;
    out.reserve(lines.size() * static_cast<size_t>(8 * positions + 4));
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string_view above = lines[i], line = lines[i + 1];
        if (above.size() < 3 || line.size() < 3) break;
        out.append(line);
        out += " : ";
        for (int j = 0; j < positions; ++j) {
            size_t offset = static_cast<size_t>(3 * j);
            AppendInt(out, FieldInt(Piece(line, offset)) - FieldInt(Piece(above, offset)), 4);
            if (j + 1 < positions) out += ',';
        }
        out += '\n';
    }
    return out;
}

// One pass from the first line down, remembering for each area the last line
// that held each field text: the gap of a number is then its distance to that
// line, the same as searching upwards line by line. Short lines are skipped in
// the report but still searched, so they are remembered too.
std::string LastSeenReport(const std::vector<std::string_view>& lines, int positions, int front) {
    std::vector<int> lastSeen[2] = {std::vector<int>(kTokenSlots, -1),
                                    std::vector<int>(kTokenSlots, -1)};
    std::string out;
    out.reserve(lines.size() * static_cast<size_t>(6 * positions + 4));
    for (size_t l = 0; l < lines.size(); ++l) {
        std::string_view line = lines[l];
        int lineNo = static_cast<int>(l);
        if (line.size() > 3) {
            out.append(line);
            out += " : ";
            for (int j = 0; j < positions; ++j) {
                std::string_view token = Piece(line, static_cast<size_t>(3 * j));
                int seen = lastSeen[j < front ? 0 : 1][TokenSlot(token)];
                AppendInt(out, seen < 0 ? lineNo : lineNo - seen, 2, true);
                if (j + 1 < positions) out += ',';
            }
            out += '\n';
        }
        for (int j = 0; j < positions; ++j)
            lastSeen[j < front ? 0 : 1][TokenSlot(Piece(line, static_cast<size_t>(3 * j)))] =
                lineNo;
    }
    return out;
}

}  // namespace

std::vector<CReport> AnalyseGaps(std::string_view results, std::string_view sqlBox, int positions) {
    common::CTextLines text(results);
    if (text.GetLineCount() < 2 || positions < 1) return {};
    std::string upper = common::UpperAscii(sqlBox);
    int front = positions;
    if (common::ContainsGbk(upper, "SSQ"))
        front = positions - 1;
    else if (common::ContainsGbk(upper, "DLT"))
        front = positions - 2;
    if (front < 0) front = 0;

    const size_t width = static_cast<size_t>(3 * positions - 1);
    std::vector<std::string_view> lines(static_cast<size_t>(text.GetLineCount()));
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = text.LineView(static_cast<int>(i));
        lines[i] = line.substr(0, width);
    }
    std::vector<CReport> reports;
    reports.push_back({"./Analyse_gap.txt", ChangeReport(lines, positions)});
    reports.push_back({"./Analyse_123.txt", LastSeenReport(lines, positions, front)});
    return reports;
}

}  // namespace kestova

// Number parsing, combination expansion and the prize table.
#include "pellumo/prize_rules.h"

#include <algorithm>
#include <cstdio>

#include "common/gbk.h"

namespace pellumo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendNumber(std::string& text, int number) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%02d ", number);
    text.append(buf, static_cast<size_t>(n));
}

// Takes a position before leaving it out, which yields the lexicographic order
// of positions.
void Expand(const std::vector<int>& numbers, size_t from, int left, std::string& current,
            std::vector<std::string>& out) {
    if (left == 0) {
        out.push_back(current);
        return;
    }
    if (numbers.size() - from < static_cast<size_t>(left)) return;
    size_t mark = current.size();
    AppendNumber(current, numbers[from]);
    Expand(numbers, from + 1, left - 1, current, out);
    current.resize(mark);
    Expand(numbers, from + 1, left, current, out);
}

}  // namespace

const std::vector<CPrizeRow>& PrizeTable() {
    static const std::vector<CPrizeRow> table = [] {
        struct Row {
            int front, back, tier;
            const char* tierText;
            const char* prize;
            const char* prizeExtra;
        };
        const Row rows[] = {
            {5, 2, 1, "【1等】", "500万", "800万"},
            {5, 1, 2, "【2等】", "20%", "20%+"},
            {5, 0, 3, "【3等】", "5%", "5%+"},
            {4, 2, 4, "4等", "3000", "4500"},
            {4, 1, 5, "5等", "600", "900"},
            {4, 0, 6, "6等", "100", "150"},
            {3, 2, 6, "6等", "100", "150"},
            {3, 1, 7, "7等", "10", "15"},
            {2, 2, 7, "7等", "10", "15"},
            {3, 0, 8, "8等", "5", "5"},
            {2, 1, 8, "8等", "5", "5"},
            {1, 2, 8, "8等", "5", "5"},
            {0, 2, 8, "8等", "5", "5"},
        };
        std::vector<CPrizeRow> out;
        for (const Row& r : rows) {
            out.push_back({std::to_string(r.front) + "+" + std::to_string(r.back), r.front, r.back,
                           r.tier, common::Gbk(r.tierText), common::Gbk(r.prize),
                           common::Gbk(r.prizeExtra), r.tier > 3});
        }
        return out;
    }();
    return table;
}

const CPrizeRow* FindPrize(int frontHits, int backHits) {
    for (const CPrizeRow& row : PrizeTable())
        if (row.frontHits == frontHits && row.backHits == backHits) return &row;
    return nullptr;
}

std::string FoldFullWidthForms(std::string_view gbk) {
    std::string folded;
    folded.reserve(gbk.size());
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x81 || lead == 0xFF || i + 1 == gbk.size()) {
            folded.push_back(gbk[i]);
            continue;
        }
        // A double-byte character: its trail byte is never read as a lead.
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        if (lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9) {
            folded.push_back(static_cast<char>('0' + (trail - 0xB0)));
        } else if (lead == 0xA3 && trail == 0xAB) {
            folded.push_back('+');
        } else if (lead == 0xA1 && trail == 0xA1) {
            folded.push_back(' ');
        } else {
            folded.append(gbk.substr(i, 2));
        }
        ++i;
    }
    return folded;
}

std::vector<int> ParseNumbers(std::string_view text, size_t maxCount) {
    std::vector<int> numbers;
    if (maxCount == 0) return numbers;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (!IsDigit(text[i]) || !IsDigit(text[i + 1])) continue;
        int v = (text[i] - '0') * 10 + (text[i + 1] - '0');
        if (v < 1 || v > 35) continue;
        numbers.push_back(v);
        if (numbers.size() >= maxCount) break;
    }
    return numbers;
}

std::vector<std::string> ExpandCombinations(const std::vector<int>& numbers, int k) {
    std::vector<std::string> out;
    if (k < 0) return out;
    std::string current;
    Expand(numbers, 0, k, current, out);
    return out;
}

std::string SortedPartText(std::string_view partText) {
    std::vector<int> numbers;
    for (size_t i = 0; i + 1 < partText.size(); ++i)
        if (IsDigit(partText[i]) && IsDigit(partText[i + 1]))
            numbers.push_back((partText[i] - '0') * 10 + (partText[i + 1] - '0'));
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int v : numbers) AppendNumber(text, v);
    return text;
}

}  // namespace pellumo

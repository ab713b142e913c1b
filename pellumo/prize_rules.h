// The Super Lotto rules of the calculator: how a typed field becomes numbers,
// how a list of drags expands into bet parts, and the prize table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellumo {

// Largest count of numbers each input field keeps.
constexpr size_t kMaxWinNumbers = 7;
constexpr size_t kMaxFrontBankers = 4;
constexpr size_t kMaxFrontDrags = 35;
constexpr size_t kMaxBackBankers = 1;
constexpr size_t kMaxBackDrags = 12;

// One row of the prize table; all texts are GBK.
struct CPrizeRow {
    std::string pattern;  // "4+2": front hits + back hits
    int frontHits;
    int backHits;
    int tier;                // 1 to 8
    std::string tierText;    // "【1等】" or "4等"
    std::string prize;       // "500万", "3000"
    std::string prizeExtra;  // the prize with 追加
    bool addedToTotal;       // tiers 4 to 8 are plain yuan and go into the total
};

// The 13 winning hit patterns.
const std::vector<CPrizeRow>& PrizeTable();

// The row for a hit pattern, or nullptr when the pattern wins nothing.
const CPrizeRow* FindPrize(int frontHits, int backHits);

// A field as a Chinese input method types it, with the full-width digits
// (０ to ９), the full-width plus (＋) and the ideographic space turned into
// their ASCII forms; every other character stays as it is. GBK in and out.
std::string FoldFullWidthForms(std::string_view gbk);

// Every overlapping pair of ASCII digits from 01 to 35, in text order, until
// maxCount numbers are found. "0102" gives 01, 10, 02; a lone digit gives nothing.
std::vector<int> ParseNumbers(std::string_view text, size_t maxCount);

// All k-number combinations of the list chosen by position (a number typed
// twice counts as two), in lexicographic order of positions, each as "%02d "
// per number in typed order.
std::vector<std::string> ExpandCombinations(const std::vector<int>& numbers, int k);

// The two-digit numbers of a bet part's text, sorted ascending, "%02d " each.
std::string SortedPartText(std::string_view partText);

}  // namespace pellumo

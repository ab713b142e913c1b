// The indicators players watch beside the draw history: per number its current
// and longest omission and its hits in the newest 10, 30, 100 and all draws; per
// draw the sum, span, odd:even and big:small counts. One pass over the history.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kestova/db/games.h"

namespace kestova {

// A zone of numbers: the front area "F", the back area "B" or a digit position
// "P1" (label: what players call it, UTF-8); its numbers low..high stand in
// value slots firstSlot onwards, slotCount of them. Numbers above legacyHigh
// came with a later rule: they exist only from the layout's rule issue on.
struct StatsZone {
    const char* name;
    int firstSlot;
    int slotCount;
    int low;
    int high;
    const char* label;
    int legacyHigh;
    int NumberCount() const { return high - low + 1; }
};

// What the figures of one game read: the columns loaded into the value slots
// (in slot order), the zones, how many leading slots the per-draw indicators
// add up (F of a ball game, every position of a digit game) and where big begins.
struct StatsLayout {
    GameCode game;
    std::vector<const char*> columns;
    std::vector<StatsZone> zones;
    int indicatorSlots;
    int bigFrom;
    // The first issue (five-digit form, "20099") of the rule that added the
    // numbers above a zone's legacyHigh; 0 when no rule did.
    long long ruleIssue = 0;
    int NumberCount() const;
};

// The layout of a game, derived from its zones and big threshold in Games();
// a code without a game throws std::invalid_argument.
const StatsLayout& StatsLayoutOf(GameCode game);

// A stored value that is null (or no integer) in a draw's slot.
constexpr int64_t kNoValue = std::numeric_limits<int64_t>::min();

// The draws of a game in issue order, oldest first: issue texts (GBK) and
// width values per draw, flat.
struct DrawHistory {
    int width = 0;
    std::vector<std::string> issues;
    std::vector<int64_t> values;

    size_t Size() const { return issues.size(); }
    const int64_t* Draw(size_t i) const { return values.data() + i * static_cast<size_t>(width); }
    // Drops all but the newest count draws.
    void KeepNewest(size_t count);
};

struct NumberStats {
    int zone = 0;    // index into the layout's zones
    int number = 0;  // low..high of its zone
    // The newest draws in which the number could be drawn (all, but for a
    // number a later rule added); its omissions count only those.
    int possibleDraws = 0;
    int current = 0;
    int maximum = 0;
    int hits10 = 0;
    int hits30 = 0;
    int hits100 = 0;
    int hitsAll = 0;
};

struct DrawIndicators {
    int64_t sum = 0;
    int64_t span = 0;
    int odd = 0;
    int even = 0;
    int big = 0;
    int small = 0;
    int repeats = 0;      // distinct numbers also in the draw before (重号)
    int consecutive = 0;  // pairs of neighbouring numbers, n and n + 1 (连号)
};

struct DrawStats {
    std::vector<NumberStats> numbers;   // zones in layout order, numbers ascending
    std::vector<DrawIndicators> draws;  // one per draw of the history, oldest first
    // The first draw of the layout's rule issue on, or the first draw with a
    // number only that rule allows if earlier; the draw count without a rule.
    int ruleStart = 0;
};

// The newest-draw windows of the hits columns.
constexpr int kHitWindows[3] = {10, 30, 100};

// All figures of history in one pass. A number is hit in a draw when it stands
// in any slot of its zone, counted once however often it stands there; values
// outside the zone's range are no hit. Current omission: draws after the newest
// hit (all draws when never hit). Maximum omission: the longest run of missing
// draws, the run before the first hit and the current run included. A number
// that a later rule added counts only the draws from ruleStart on. The
// indicators take the non-null values of the indicator slots as they are.
DrawStats ComputeDrawStats(const StatsLayout& layout, const DrawHistory& history);

// How hot a number is over the newest window draws: its hits there against
// the count expected by chance, window x numbers drawn / numbers possible,
// taken draw by draw over the draws in which it could be drawn.
struct NumberHeat {
    int hits = 0;
    double expected = 0;  // 0: the number could be drawn in none of them
};
std::vector<NumberHeat> HeatInNewest(const StatsLayout& layout, const DrawStats& stats,
                                     const DrawHistory& history, int window);

// The newest issue form-independent: "20099" and "2020099" are both 20099.
long long FiveDigitIssue(const std::string& issue);

// "stats": one LF line per number, "<zone> <NN> <current> <max> <hits10>
// <hits30> <hits100> <hitsAll>". Empty when the history is empty.
std::string FormatNumberStats(const StatsLayout& layout, const DrawStats& stats,
                              const DrawHistory& history);

// "indicators": one LF line per draw of the newest count, oldest first,
// "<QS> <sum> <span> <odd>:<even> <big>:<small>"; the issue stays GBK.
std::string FormatIndicators(const DrawStats& stats, const DrawHistory& history, size_t count);

// The number as the lines and the picture write it: two digits at least.
std::string TwoDigits(int number);

}  // namespace kestova

// The omission, hits and per-draw indicators of a draw history, and their text.
#include "kestova/analysis/draw_stats.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace kestova {
namespace {

// What players call the digit positions of a game with that many of them.
const char* PositionLabel(int position, int count) {
    static const char* const kThree[] = {"百位", "十位", "个位"};
    static const char* const kFive[] = {"万位", "千位", "百位", "十位", "个位"};
    static const char* const kSeven[] = {"第一位", "第二位", "第三位", "第四位",
                                         "第五位", "第六位", "第七位"};
    if (count == 3) return kThree[position];
    if (count == 5) return kFive[position];
    if (count == 7) return kSeven[position];
    return "";
}

// The figures' view of a game: each digit position a zone of its own ("P1"..),
// each ball zone one zone; the per-draw indicators add up the front balls of a
// ball game and every position of a digit game.
StatsLayout LayoutOf(const GameInfo& game) {
    static std::deque<std::string> positionNames;  // stable addresses for StatsZone::name
    StatsLayout layout{game.game, {}, {}, 0, game.bigFrom, game.ruleIssue};
    int positions = 0;
    for (const GameZone& zone : game.zones)
        if (zone.repeats) positions += static_cast<int>(zone.columns.size());
    int position = 0;
    for (const GameZone& zone : game.zones) {
        const int firstSlot = static_cast<int>(layout.columns.size());
        const int count = static_cast<int>(zone.columns.size());
        const int legacyHigh = zone.legacyHigh ? zone.legacyHigh : zone.high;
        if (zone.repeats) {
            for (int i = 0; i < count; ++i) {
                if (static_cast<size_t>(position) == positionNames.size())
                    positionNames.push_back("P" + std::to_string(position + 1));
                layout.zones.push_back({positionNames[static_cast<size_t>(position)].c_str(),
                                        firstSlot + i, 1, zone.low, zone.high,
                                        PositionLabel(position, positions), legacyHigh});
                ++position;
            }
        } else {
            layout.zones.push_back(
                {zone.name, firstSlot, count, zone.low, zone.high, zone.label, legacyHigh});
        }
        layout.columns.insert(layout.columns.end(), zone.columns.begin(), zone.columns.end());
    }
    const GameZone& first = game.zones.front();
    layout.indicatorSlots =
        static_cast<int>(first.repeats ? layout.columns.size() : first.columns.size());
    return layout;
}

// Adds in unsigned arithmetic: absurd stored values wrap instead of overflowing.
int64_t WrappingAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

int StatsLayout::NumberCount() const {
    int count = 0;
    for (const StatsZone& z : zones) count += z.high - z.low + 1;
    return count;
}

const StatsLayout& StatsLayoutOf(GameCode game) {
    static const std::vector<StatsLayout> layouts = [] {
        std::vector<StatsLayout> all;
        for (const GameInfo& g : Games()) all.push_back(LayoutOf(g));
        return all;
    }();
    const GameInfo& info = Game(game);  // throws for a code without a game
    return layouts[static_cast<size_t>(&info - Games().data())];
}

void DrawHistory::KeepNewest(size_t count) {
    if (count >= issues.size()) return;
    const size_t drop = issues.size() - count;
    issues.erase(issues.begin(), issues.begin() + static_cast<std::ptrdiff_t>(drop));
    values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(drop * width));
}

long long FiveDigitIssue(const std::string& issue) {
    long long value = 0;
    for (char c : issue) {
        if (c < '0' || c > '9') return -1;
        if (value > 100000000000LL) return -1;
        value = value * 10 + (c - '0');
    }
    // "2020099": the year's last two digits and the draw's number.
    if (issue.size() == 7) value = (value / 1000 % 100) * 1000 + value % 1000;
    return value;
}

namespace {

// The first draw under the layout's newest rule: from its first issue, or
// earlier where a number only that rule allows was drawn.
int RuleStart(const StatsLayout& layout, const DrawHistory& history) {
    const int draws = static_cast<int>(history.Size());
    if (layout.ruleIssue <= 0) return 0;
    for (int i = 0; i < draws; ++i) {
        if (FiveDigitIssue(history.issues[static_cast<size_t>(i)]) >= layout.ruleIssue) return i;
        const int64_t* values = history.Draw(static_cast<size_t>(i));
        for (const StatsZone& zone : layout.zones) {
            const int end = std::min(zone.firstSlot + zone.slotCount, history.width);
            for (int slot = zone.firstSlot; slot < end; ++slot)
                if (values[slot] > zone.legacyHigh && values[slot] <= zone.high) return i;
        }
    }
    return draws;
}

// The distinct values of a draw's indicator slots, ascending.
std::vector<int64_t> DistinctValues(const int64_t* values, int slots) {
    std::vector<int64_t> distinct;
    for (int slot = 0; slot < slots; ++slot)
        if (values[slot] != kNoValue) distinct.push_back(values[slot]);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return distinct;
}

}  // namespace

DrawStats ComputeDrawStats(const StatsLayout& layout, const DrawHistory& history) {
    DrawStats stats;
    const int draws = static_cast<int>(history.Size());
    stats.ruleStart = RuleStart(layout, history);
    // Per number: the draw of its latest hit (-1 before the first), which also
    // tells a number standing twice in one draw from a new hit.
    std::vector<int> lastHit;
    std::vector<int> zoneBase;
    for (size_t z = 0; z < layout.zones.size(); ++z) {
        const StatsZone& zone = layout.zones[z];
        zoneBase.push_back(static_cast<int>(stats.numbers.size()));
        for (int n = zone.low; n <= zone.high; ++n) {
            NumberStats s;
            s.zone = static_cast<int>(z);
            s.number = n;
            stats.numbers.push_back(s);
        }
    }
    lastHit.assign(stats.numbers.size(), -1);
    for (size_t k = 0; k < stats.numbers.size(); ++k) {
        NumberStats& s = stats.numbers[k];
        const bool later = s.number > layout.zones[static_cast<size_t>(s.zone)].legacyHigh;
        // Before its rule the number missed no draw: it could not be drawn.
        lastHit[k] = later ? stats.ruleStart - 1 : -1;
        s.possibleDraws = later ? draws - stats.ruleStart : draws;
    }
    std::vector<int64_t> previous;
    const int from10 = draws - kHitWindows[0];
    const int from30 = draws - kHitWindows[1];
    const int from100 = draws - kHitWindows[2];

    stats.draws.resize(static_cast<size_t>(draws));
    const int indicatorSlots = std::min(layout.indicatorSlots, history.width);
    for (int i = 0; i < draws; ++i) {
        const int64_t* values = history.Draw(static_cast<size_t>(i));
        for (size_t z = 0; z < layout.zones.size(); ++z) {
            const StatsZone& zone = layout.zones[z];
            const int end = std::min(zone.firstSlot + zone.slotCount, history.width);
            for (int slot = zone.firstSlot; slot < end; ++slot) {
                const int64_t v = values[slot];
                if (v < zone.low || v > zone.high) continue;  // kNoValue too
                const int index = zoneBase[z] + static_cast<int>(v - zone.low);
                int& last = lastHit[static_cast<size_t>(index)];
                if (last == i) continue;
                NumberStats& s = stats.numbers[static_cast<size_t>(index)];
                s.maximum = std::max(s.maximum, i - last - 1);
                last = i;
                ++s.hitsAll;
                if (i >= from10) ++s.hits10;
                if (i >= from30) ++s.hits30;
                if (i >= from100) ++s.hits100;
            }
        }

        DrawIndicators& d = stats.draws[static_cast<size_t>(i)];
        int64_t low = 0, high = 0;
        bool any = false;
        for (int slot = 0; slot < indicatorSlots; ++slot) {
            const int64_t v = values[slot];
            if (v == kNoValue) continue;
            d.sum = WrappingAdd(d.sum, v);
            if (!any || v < low) low = v;
            if (!any || v > high) high = v;
            any = true;
            if (v % 2 != 0)
                ++d.odd;
            else
                ++d.even;
            if (v >= layout.bigFrom)
                ++d.big;
            else
                ++d.small;
        }
        d.span = any ? WrappingAdd(high, -low) : 0;
        std::vector<int64_t> distinct = DistinctValues(values, indicatorSlots);
        for (size_t k = 0; k < distinct.size(); ++k) {
            if (std::binary_search(previous.begin(), previous.end(), distinct[k])) ++d.repeats;
            if (k + 1 < distinct.size() && distinct[k + 1] == WrappingAdd(distinct[k], 1))
                ++d.consecutive;
        }
        previous = std::move(distinct);
    }

    for (size_t k = 0; k < stats.numbers.size(); ++k) {
        NumberStats& s = stats.numbers[k];
        s.current = draws - 1 - lastHit[k];
        s.maximum = std::max(s.maximum, s.current);
    }
    return stats;
}

std::vector<NumberHeat> HeatInNewest(const StatsLayout& layout, const DrawStats& stats,
                                     const DrawHistory& history, int window) {
    std::vector<NumberHeat> heat(stats.numbers.size());
    const int draws = static_cast<int>(history.Size());
    const int first = std::max(0, draws - std::max(window, 0));
    std::vector<int> zoneBase;
    for (size_t k = 0; k < stats.numbers.size(); ++k)
        if (k == 0 || stats.numbers[k].zone != stats.numbers[k - 1].zone)
            zoneBase.push_back(static_cast<int>(k));
    // Draws of the window before and under the newest rule.
    const int under = draws - std::max(first, stats.ruleStart);
    const int before = draws - first - under;
    for (size_t k = 0; k < stats.numbers.size(); ++k) {
        const NumberStats& s = stats.numbers[k];
        const StatsZone& zone = layout.zones[static_cast<size_t>(s.zone)];
        const double now = static_cast<double>(zone.slotCount) / zone.NumberCount();
        const double then = static_cast<double>(zone.slotCount) / (zone.legacyHigh - zone.low + 1);
        heat[k].expected = under * now + (s.number > zone.legacyHigh ? 0 : before * then);
    }
    std::vector<int> lastDraw(stats.numbers.size(), -1);
    for (int i = first; i < draws; ++i) {
        const int64_t* values = history.Draw(static_cast<size_t>(i));
        for (size_t z = 0; z < layout.zones.size() && z < zoneBase.size(); ++z) {
            const StatsZone& zone = layout.zones[z];
            const int end = std::min(zone.firstSlot + zone.slotCount, history.width);
            for (int slot = zone.firstSlot; slot < end; ++slot) {
                const int64_t v = values[slot];
                if (v < zone.low || v > zone.high) continue;
                const size_t index = static_cast<size_t>(zoneBase[z] + (v - zone.low));
                if (lastDraw[index] == i) continue;
                lastDraw[index] = i;
                ++heat[index].hits;
            }
        }
    }
    return heat;
}

std::string TwoDigits(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

std::string FormatNumberStats(const StatsLayout& layout, const DrawStats& stats,
                              const DrawHistory& history) {
    std::string out;
    if (history.Size() == 0) return out;
    char buffer[128];
    for (const NumberStats& s : stats.numbers) {
        std::snprintf(buffer, sizeof buffer, "%s %02d %d %d %d %d %d %d\n",
                      layout.zones[static_cast<size_t>(s.zone)].name, s.number, s.current,
                      s.maximum, s.hits10, s.hits30, s.hits100, s.hitsAll);
        out += buffer;
    }
    return out;
}

std::string FormatIndicators(const DrawStats& stats, const DrawHistory& history, size_t count) {
    std::string out;
    const size_t draws = std::min(history.Size(), stats.draws.size());
    char buffer[128];
    for (size_t i = draws - std::min(count, draws); i < draws; ++i) {
        const DrawIndicators& d = stats.draws[i];
        std::snprintf(buffer, sizeof buffer, " %lld %lld %d:%d %d:%d\n",
                      static_cast<long long>(d.sum), static_cast<long long>(d.span), d.odd, d.even,
                      d.big, d.small);
        out += history.issues[i];
        out += buffer;
    }
    return out;
}

}  // namespace kestova

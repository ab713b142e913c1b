// The omission, hits and per-draw indicators of a draw history, and their text.
#include "kestova/analysis/draw_stats.h"

#include <algorithm>
#include <cstdio>

namespace kestova {
namespace {

std::vector<StatsZone> DigitPositions(int count, int lastHigh) {
    static const char* const kNames[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7"};
    std::vector<StatsZone> zones;
    for (int i = 0; i < count; ++i)
        zones.push_back({kNames[i], i, 1, 0, i + 1 == count ? lastHigh : 9});
    return zones;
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
    static const StatsLayout kLayouts[] = {
        {GameCode::DLT,
         {"H1", "H2", "H3", "H4", "H5", "L1", "L2"},
         {{"F", 0, 5, 1, 35}, {"B", 5, 2, 1, 12}},
         5,
         18},
        {GameCode::SSQ,
         {"H1", "H2", "H3", "H4", "H5", "H6", "L1"},
         {{"F", 0, 6, 1, 33}, {"B", 6, 1, 1, 16}},
         6,
         17},
        {GameCode::D3, {"H1", "H2", "H3"}, DigitPositions(3, 9), 3, 5},
        {GameCode::P3, {"H1", "H2", "H3"}, DigitPositions(3, 9), 3, 5},
        {GameCode::P5, {"H1", "H2", "H3", "H4", "H5"}, DigitPositions(5, 9), 5, 5},
        {GameCode::T22X5, {"H1", "H2", "H3", "H4", "H5"}, {{"F", 0, 5, 1, 22}}, 5, 12},
        {GameCode::X7C, {"H1", "H2", "H3", "H4", "H5", "H6", "H7"}, DigitPositions(7, 14), 7, 5},
        {GameCode::L7C,
         {"H1", "H2", "H3", "H4", "H5", "H6", "H7", "L1"},
         {{"F", 0, 7, 1, 30}, {"B", 7, 1, 1, 30}},
         7,
         16},
    };
    for (const StatsLayout& layout : kLayouts)
        if (layout.game == game) return layout;
    return kLayouts[0];
}

void DrawHistory::KeepNewest(size_t count) {
    if (count >= issues.size()) return;
    const size_t drop = issues.size() - count;
    issues.erase(issues.begin(), issues.begin() + static_cast<std::ptrdiff_t>(drop));
    values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(drop * width));
}

DrawStats ComputeDrawStats(const StatsLayout& layout, const DrawHistory& history) {
    DrawStats stats;
    const int draws = static_cast<int>(history.Size());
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
    }

    for (size_t k = 0; k < stats.numbers.size(); ++k) {
        NumberStats& s = stats.numbers[k];
        s.current = draws - 1 - lastHit[k];
        s.maximum = std::max(s.maximum, s.current);
    }
    return stats;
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

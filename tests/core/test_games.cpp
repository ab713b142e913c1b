// The game table: every row consistent with the schema and with itself, the
// orders complete, and a code without a row an error where it is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "kestova/analysis/draw_stats.h"
#include "kestova/charts/chart.h"
#include "kestova/db/draw_schema.h"
#include "kestova/db/games.h"
#include "kestova/update/feed_page.h"

namespace {

using kestova::GameCode;
using kestova::GameInfo;

// Each code, table name and draw file name may appear in only one row, because insert reports
// false for a value the set already holds. Each row's table must be declared in the schema, and
// its column list must have exactly as many entries as its field count.
TEST(Games, EveryRowAgreesWithItsTableAndItsZones) {
    std::set<std::string> codes, tables, files;
    for (const GameInfo& g : kestova::Games()) {
        SCOPED_TRACE(g.code);
        EXPECT_TRUE(codes.insert(g.code).second);
        EXPECT_TRUE(tables.insert(g.table).second);
        EXPECT_TRUE(files.insert(g.fileName).second);
        const auto* declared = kestova::FindDrawTableColumns(g.table);
        ASSERT_NE(declared, nullptr) << "no table in schema.sql";
        ASSERT_EQ(g.columns.size(), static_cast<size_t>(g.fields));
        // The zones' columns follow issue and date in the draw file, in order.
        size_t next = 2;
        ASSERT_FALSE(g.zones.empty());
        for (const kestova::GameZone& zone : g.zones) {
            EXPECT_LT(zone.low, zone.high);
            for (const char* column : zone.columns) {
                ASSERT_LT(next, g.columns.size());
                EXPECT_STREQ(g.columns[next++], column);
            }
        }
        // When a row names a column that may hold empty text, that name must be one the schema
        // declares for the same table.
        if (g.emptyTextColumn) {
            const bool declaredColumn = std::any_of(
                declared->begin(), declared->end(),
                [&](const kestova::CDrawColumn& c) { return c.name == g.emptyTextColumn; });
            EXPECT_TRUE(declaredColumn);
        }
        // Both mappings must round-trip: the enum value gives back the row's code, and the code
        // text gives back the enum value. A feed game exists exactly when the row names a feed
        // operator.
        EXPECT_EQ(kestova::Game(g.game).code, g.code);
        EXPECT_EQ(kestova::ParseGameCode(g.code), g.game);
        EXPECT_EQ(kestova::FeedGame(g.game).has_value(),
                  g.feedOperator != kestova::FeedOperator::None);
    }
}

// Each order must be as long as the game table and repeat no code, since the set drops duplicates
// and would come out shorter.
TEST(Games, EveryOrderHoldsEveryGameOnce) {
    const struct {
        const char* name;
        const std::vector<GameCode>& order;
    } orders[] = {{"import", kestova::ImportOrder()},
                  {"download", kestova::DownloadOrder()},
                  {"latest draws", kestova::LatestDrawOrder()},
                  {"SQL box", kestova::SqlBoxSearchOrder()}};
    for (const auto& o : orders) {
        std::set<GameCode> seen(o.order.begin(), o.order.end());
        EXPECT_EQ(o.order.size(), kestova::Games().size()) << o.name;
        EXPECT_EQ(seen.size(), kestova::Games().size()) << o.name;
    }
}

// The value 99 has no row, so each lookup by enum value throws invalid_argument, while parsing
// unknown text returns an empty optional.
TEST(Games, ACodeWithoutARowIsAnErrorAtTheCall) {
    const auto unknown = static_cast<GameCode>(99);
    EXPECT_THROW(kestova::Game(unknown), std::invalid_argument);
    EXPECT_THROW(kestova::StatsLayoutOf(unknown), std::invalid_argument);
    EXPECT_THROW(kestova::DrawFilePath(unknown), std::invalid_argument);
    EXPECT_FALSE(kestova::ParseGameCode("X9").has_value());
}

// A null filter keeps every game in the table's order, and the default joining puts " or " before
// the last code. With an explicit ", " separator the last pair is joined the same way. The
// chartless filter, ordered by the SQL box search order, gives 7XC, 7LC, T22X5. No codes give an
// empty string, and one code comes back alone.
TEST(Games, ListsForMessages) {
    EXPECT_EQ(kestova::GameCodeList(kestova::GamesWhere(nullptr)),
              "DLT, SSQ, 3D, P3, P5, T22X5, 7XC or 7LC");
    EXPECT_EQ(kestova::GameCodeList(
                  kestova::GamesWhere(
                      [](const GameInfo& g) { return g.chart == kestova::ChartKind::None; },
                      &kestova::SqlBoxSearchOrder()),
                  ", "),
              "7XC, 7LC, T22X5");
    EXPECT_EQ(kestova::GameCodeList({}), "");
    EXPECT_EQ(kestova::GameCodeList({GameCode::P3}), "P3");
}

}  // namespace

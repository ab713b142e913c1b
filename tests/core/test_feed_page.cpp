// One page of an operator's feed read into draws: the shapes each game family
// is served in, the rows left out, and every kind of unsound page refused
// with its reason and nothing kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestova/update/feed_page.h"
#include "kestova/update/issue_chain.h"
#include "support/test_support.h"

using kestova::FeedDraw;
using kestova::FeedPage;
using kestova::GameCode;

namespace {

// The macro names the test data directory; captured feed pages are read from its feeds folder.
const std::string kFeeds = std::string(KESTOVA_TEST_DATA) + "/feeds/";

// Joins the FeedDrawLine text of every draw so a whole page compares as one string; the expected
// strings show that each line ends in a newline.
std::string Lines(GameCode game, const FeedPage& page) {
    std::string text;
    for (const FeedDraw& draw : page.draws) text += kestova::FeedDrawLine(game, draw);
    return text;
}

// A sports page holding one row with the given fields.
std::string SportsRow(const std::string& fields) {
    // The sports shape: errorCode "0", success true, and a value with one page and a one-row list,
    // so a case varies only the row's fields.
    return R"({"errorCode":"0","success":true,"value":{"pages":1,"list":[{)" + fields + "}]}}";
}

// The welfare shape: state 0, a message, pageNum 1 and a one-row result array.
std::string WelfareRow(const std::string& fields) {
    return R"({"state":0,"message":"ok","pageNum":1,"result":[{)" + fields + "}]}";
}

}  // namespace

TEST(FeedPage, EachGameFamilyAsServed) {
    struct Case {
        const char* name;
        GameCode game;
        std::string body;
        std::string lines;
        // Counts the rows in the list, including those left out: the super lotto page has 3 rows
        // but yields 2 lines, because the row without a result is skipped rather than refused.
        size_t rows;
        // The page total the feed reports, which is kept even when the list is empty, as the case
        // with pages 3 and no rows shows.
        int pageCount;
    };
    // Worked cases: pick 3 digits come unpadded, as 0 0 7; 3D lines end in three 0s for the
    // further numbers; the weekday served with a double colour ball date is dropped; a byte order
    // mark and blanks before the JSON are skipped; an issue served as the number 7001 is padded
    // back to 07001; and 2024-02-29 is a real day, so it is kept.
    const Case cases[] = {
        {"super lotto, a row without a result left out", GameCode::DLT,
         testsupport::ReadFileBytes(kFeeds + "dlt_page1.json"),
         "26097 2026-08-26 02 08 15 21 34 03 09\n26096 2026-08-24 01 05 12 28 35 02 07\n", 3, 3},
        {"pick 3 with unpadded digits", GameCode::P3,
         testsupport::ReadFileBytes(kFeeds + "p3_page1.json"),
         "26226 2026-08-24 0 0 7\n26225 2026-08-23 2 1 1\n", 2, 1},
        {"seven star with a two-digit seventh number", GameCode::X7C,
         testsupport::ReadFileBytes(kFeeds + "7xc_page1.json"),
         "26098 2026-08-25 1 4 0 9 2 6 13\n26097 2026-08-23 3 3 8 0 7 5 2\n", 2, 1},
        {"double colour ball, the date with its weekday", GameCode::SSQ,
         testsupport::ReadFileBytes(kFeeds + "ssq_page1.json"),
         "2026098 2026-08-25 04 09 15 21 27 33 12\n2026097 2026-08-23 01 06 11 18 24 30 05\n", 2,
         2},
        {"3D, a date with a time, and the three further numbers as 0", GameCode::D3,
         testsupport::ReadFileBytes(kFeeds + "3d_page1.json"),
         "2026225 2026-08-23 3 7 7 0 0 0\n2026224 2026-08-22 0 4 9 0 0 0\n", 2, 1},
        {"seven happy with its special number", GameCode::L7C,
         testsupport::ReadFileBytes(kFeeds + "7lc_page1.json"),
         "2026098 2026-08-26 02 05 09 13 21 26 30 17\n2026097 2026-08-24 01 03 08 12 19 22 29 07\n",
         2, 1},
        {"a byte order mark and blanks before the JSON", GameCode::P3,
         "\xEF\xBB\xBF \r\n" + testsupport::ReadFileBytes(kFeeds + "p3_page1.json"),
         "26226 2026-08-24 0 0 7\n26225 2026-08-23 2 1 1\n", 2, 1},
        {"3D digits without commas", GameCode::D3,
         WelfareRow(R"J("name":"福彩3D","code":"2026225","date":"2026-08-23(日)","red":"377")J"),
         "2026225 2026-08-23 3 7 7 0 0 0\n", 1, 1},
        {"an empty list ends the paging", GameCode::DLT,
         R"({"errorCode":"0","success":true,"value":{"pages":3,"list":[]}})", "", 0, 3},
        {"an issue served as a number keeps its leading zero", GameCode::P5,
         SportsRow(
             R"("lotteryDrawNum":7001,"lotteryDrawTime":"2007-01-01","lotteryGameNum":"350133",)"
             R"("lotteryDrawResult":"1 2 3 4 5")"),
         "07001 2007-01-01 1 2 3 4 5\n", 1, 1},
        {"a leap day", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"24060","lotteryDrawTime":"2024-02-29","lotteryDrawResult":"1 2 3")"),
         "24060 2024-02-29 1 2 3\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedPage page;
        std::string error;
        // ParseFeedPage fills page and returns true, or returns false with the reason in error.
        ASSERT_TRUE(kestova::ParseFeedPage(c.game, c.body, page, error)) << error;
        EXPECT_EQ(Lines(c.game, page), c.lines);
        EXPECT_EQ(page.rows, c.rows);
        EXPECT_EQ(page.pageCount, c.pageCount);
    }
}

TEST(FeedPage, UnsoundPagesAreRefusedWhole) {
    // Shared leading fields, so each super lotto case differs from a sound row only in
    // lotteryDrawResult.
    const std::string good =
        R"("lotteryDrawNum":"26097","lotteryDrawTime":"2026-08-26","lotteryGameNum":"85",)";
    struct Case {
        const char* name;
        GameCode game;
        std::string body;
        std::string reason;  // part of the error text
    };
    // Each reason names what broke. A refusal that carries a message passes it on. A number out of
    // range is named with its range, such as 36 against 1-35 for the super lotto front. A wrong
    // count names how many came: 6 where super lotto needs 7, or 4 where pick 3 needs 3. Seven
    // star allows 0-9 in its first six numbers and 0-14 in the seventh, the seven happy special
    // may not repeat a basic number, and 3D takes no blue.
    const Case cases[] = {
        {"welfare refusal without its cookie", GameCode::SSQ, R"({"status":0,"message":null})",
         "refused"},
        {"welfare state not 0", GameCode::SSQ, R"({"state":1,"message":"系统繁忙","result":[]})",
         "系统繁忙"},
        {"sports refusal", GameCode::DLT,
         R"({"errorCode":"40001","errorMessage":"访问受限","success":false,"value":null})",
         "访问受限"},
        {"a verification web page", GameCode::DLT,
         "<!DOCTYPE html><html><body>verify</body></html>", "web page"},
        {"an empty answer", GameCode::DLT, " \r\n", "empty"},
        {"JSON cut short", GameCode::DLT,
         testsupport::ReadFileBytes(kFeeds + "dlt_page1.json").substr(0, 300), "not complete"},
        {"no list", GameCode::DLT, R"({"errorCode":"0","success":true,"value":{}})", "no list"},
        {"super lotto front number out of range", GameCode::DLT,
         SportsRow(good + R"("lotteryDrawResult":"02 08 15 21 36 03 09")"), "36 out of range 1-35"},
        {"super lotto back number out of range", GameCode::DLT,
         SportsRow(good + R"("lotteryDrawResult":"02 08 15 21 34 03 13")"), "13 out of range 1-12"},
        {"a number twice in one zone", GameCode::DLT,
         SportsRow(good + R"("lotteryDrawResult":"02 08 15 21 21 03 09")"), "twice"},
        {"too few numbers", GameCode::DLT,
         SportsRow(good + R"("lotteryDrawResult":"02 08 15 21 34 03")"), "6 numbers"},
        {"too many numbers", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-01","lotteryDrawResult":"1 2 3 4")"),
         "4 numbers"},
        {"a row of another game", GameCode::DLT,
         SportsRow(
             R"("lotteryDrawNum":"26097","lotteryDrawTime":"2026-08-26","lotteryGameNum":"35",)"
             R"("lotteryDrawResult":"1 2 3")"),
         "belongs to game"},
        {"seven star's seventh above 14", GameCode::X7C,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-02","lotteryDrawResult":"1 2 3 4 5 6 15")"),
         "15 out of range 0-14"},
        {"seven star's sixth above 9", GameCode::X7C,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-02","lotteryDrawResult":"1 2 3 4 5 10 1")"),
         "10 out of range 0-9"},
        {"a day that does not exist", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"25060","lotteryDrawTime":"2025-02-29","lotteryDrawResult":"1 2 3")"),
         "not a real date"},
        {"a date in another form", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"25060","lotteryDrawTime":"2025/02/28","lotteryDrawResult":"1 2 3")"),
         "not a real date"},
        {"an issue with letters", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"25A60","lotteryDrawTime":"2025-02-28","lotteryDrawResult":"1 2 3")"),
         "issue"},
        {"a sign in a number", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"25060","lotteryDrawTime":"2025-02-28","lotteryDrawResult":"1 -2 3")"),
         "not a number"},
        {"double colour ball without its blue", GameCode::SSQ,
         WelfareRow(
             R"J("name":"双色球","code":"2026098","date":"2026-08-25(二)","red":"04,09,15,21,27,33","blue":"")J"),
         "no blue"},
        {"double colour ball blue out of range", GameCode::SSQ,
         WelfareRow(
             R"J("name":"双色球","code":"2026098","date":"2026-08-25(二)","red":"04,09,15,21,27,33","blue":"17")J"),
         "17 out of range 1-16"},
        {"seven happy red above 30", GameCode::L7C,
         WelfareRow(
             R"J("name":"七乐彩","code":"2026098","date":"2026-08-26(三)","red":"02,05,09,13,21,26,31","blue":"17")J"),
         "31 out of range 1-30"},
        {"seven happy special equal to a basic number", GameCode::L7C,
         WelfareRow(
             R"J("name":"七乐彩","code":"2026098","date":"2026-08-26(三)","red":"02,05,09,13,21,26,30","blue":"30")J"),
         "twice"},
        {"a welfare row of another game", GameCode::SSQ,
         WelfareRow(
             R"J("name":"七乐彩","code":"2026098","date":"2026-08-26(三)","red":"02,05,09,13,21,26","blue":"01")J"),
         "belongs to game"},
        {"3D with a blue number", GameCode::D3,
         WelfareRow(
             R"J("name":"3D","code":"2026225","date":"2026-08-23","red":"3,7,7","blue":"1")J"),
         "extra number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedPage page;
        // Preset to 99 so that the check on rows below shows a refused page resets it rather than
        // leaving stale values.
        page.rows = 99;
        std::string error;
        // A sound first row must not survive a bad one after it.
        EXPECT_FALSE(kestova::ParseFeedPage(c.game, c.body, page, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(page.draws.empty());
        EXPECT_EQ(page.rows, 0u);
    }
}

TEST(FeedPage, OneBadRowRefusesTheRowsBeforeIt) {
    // The first row is sound and the second has x for a digit; the error names the bad row's
    // issue, and the sound row is dropped too.
    const std::string body =
        R"({"errorCode":"0","success":true,"value":{"list":[)"
        R"({"lotteryDrawNum":"26002","lotteryDrawTime":"2026-01-02","lotteryDrawResult":"1 2 3"},)"
        R"({"lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-01","lotteryDrawResult":"1 2 x"}]}})";
    FeedPage page;
    std::string error;
    EXPECT_FALSE(kestova::ParseFeedPage(GameCode::P3, body, page, error));
    EXPECT_NE(error.find("issue 26001"), std::string::npos) << error;
    EXPECT_TRUE(page.draws.empty());
}

TEST(FeedPage, TwentyTwoChooseFiveHasNoFeed) {
    // T22X5 gets an empty optional from FeedGame, while each of the seven other codes listed has a
    // feed.
    EXPECT_FALSE(kestova::FeedGame(GameCode::T22X5).has_value());
    for (GameCode game : {GameCode::DLT, GameCode::P3, GameCode::P5, GameCode::X7C, GameCode::SSQ,
                          GameCode::D3, GameCode::L7C})
        EXPECT_TRUE(kestova::FeedGame(game).has_value());
}

TEST(FeedPage, TolerantWhereTheServersAreStrictElsewhere) {
    // One sound row shared by the two cases that serve success as text, so only that field differs
    // between them.
    const std::string row =
        R"({"lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-02","lotteryDrawResult":"1 2 3")";
    struct Case {
        const char* name;
        GameCode game;
        std::string body;
        std::string reason;  // empty: read, with one draw
    };
    // Raw control bytes inside strings are read even though strict JSON forbids them, but outside
    // a string they make the body incomplete. The issue's leading digits give its year, so 26001
    // dated 2099 or 1990 is refused, yet 25358 on 2026-01-02 passes just after its year. Super
    // lotto balls must ascend within each zone, so 35 leading the front or 12 before 07 at the
    // back fails, while pick 3 digits may come in any order.
    const Case cases[] = {
        {"a raw TAB inside a string", GameCode::SSQ,
         WelfareRow("\"name\":\"双色球\",\"code\":\"2026098\",\"date\":\"2026-08-25(二)\","
                    "\"red\":\"04,09,15,21,27,33\",\"blue\":\"12\",\"content\":\"福建\t1注\""),
         ""},
        {"raw control characters inside a string", GameCode::D3,
         WelfareRow("\"name\":\"福彩3D\",\"code\":\"2026225\",\"date\":\"2026-08-23\","
                    "\"red\":\"3,7,7\",\"content\":\"a\x01\x1f\nb\\\"\x07\""),
         ""},
        {"success as the text true", GameCode::P3,
         R"({"errorCode":"0","success":"true","value":{"list":[)" + row + "}]}}", ""},
        {"success as the text false", GameCode::P3,
         R"({"errorCode":"0","success":"false","value":{"list":[)" + row + "}]}}", "refused"},
        {"a raw control character outside a string", GameCode::P3,
         "{\x01\"success\":true,\"value\":{\"list\":[]}}", "not complete JSON"},
        {"a list of the wrong kind", GameCode::P3,
         R"({"errorCode":"0","success":true,"value":{"list":{"a":1}}})", "its list is an object"},
        {"a welfare result of the wrong kind", GameCode::SSQ,
         R"({"state":0,"message":"ok","result":true})", "its result is true"},
        {"a date far after the issue's year", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2099-12-31","lotteryDrawResult":"1 2 3")"),
         "not in the year of the issue (2026)"},
        {"a date far before it", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"1990-01-01","lotteryDrawResult":"1 2 3")"),
         "not in the year"},
        {"the year's last issue drawn on the 2nd of January", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"25358","lotteryDrawTime":"2026-01-02","lotteryDrawResult":"1 2 3")"),
         ""},
        {"front balls out of order", GameCode::DLT,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-03","lotteryDrawResult":"35 02 03 04 05 12 07")"),
         "ascending order"},
        {"back balls out of order", GameCode::DLT,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-03","lotteryDrawResult":"01 02 03 04 05 12 07")"),
         "ascending order"},
        {"digits in any order", GameCode::P3,
         SportsRow(
             R"("lotteryDrawNum":"26001","lotteryDrawTime":"2026-01-03","lotteryDrawResult":"9 0 5")"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedPage page;
        std::string error;
        const bool ok = kestova::ParseFeedPage(c.game, c.body, page, error);
        if (c.reason.empty()) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(page.draws.size(), 1u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// Four rows with issues 26001 to 26004: a limit of 4 accepts them, and a limit of 3 refuses the
// whole page.
TEST(FeedPage, AtMostTheRowsAskedFor) {
    std::string body = R"({"errorCode":"0","success":true,"value":{"list":[)";
    // The comma goes only before rows after the first, which keeps the list valid JSON, and the
    // issue text 2600 plus i+1 gives 26001 to 26004.
    for (int i = 0; i < 4; ++i)
        body += std::string(i ? "," : "") + R"({"lotteryDrawNum":"2600)" + std::to_string(i + 1) +
                R"(","lotteryDrawTime":"2026-01-02","lotteryDrawResult":"1 2 3"})";
    body += "]}}";
    FeedPage page;
    std::string error;
    EXPECT_TRUE(kestova::ParseFeedPage(GameCode::P3, body, page, error, 4)) << error;
    EXPECT_FALSE(kestova::ParseFeedPage(GameCode::P3, body, page, error, 3));
    EXPECT_NE(error.find("more than the 3 rows"), std::string::npos) << error;
    // page still held four draws from the accepted call, so this shows that a refusal clears it.
    EXPECT_TRUE(page.draws.empty());
}

TEST(FeedPage, ServerTextIsMadeSafeToShow) {
    struct Case {
        const char* name;
        std::string text;
        size_t max;
        std::string shown;
    };
    // ESC, BEL and NUL each become ?, with the length argument keeping the NUL inside the string.
    // A CR LF pair becomes two blanks. The two-byte C1 control and the lone 0xFF byte each become
    // one ?. Each of the four characters in the cut case takes three UTF-8 bytes, so a limit of 7
    // keeps two of them, since a third would end at byte 9, and ... marks the cut.
    const Case cases[] = {
        {"escape, bell and zero", std::string("a\x1b[2Jb\x07\0c", 9), 120, "a?[2Jb??c"},
        {"line ends become blanks", "one\r\ntwo", 120, "one  two"},
        {"a C1 control and broken UTF-8", "x\xC2\x9By\xFFz", 120, "x?y?z"},
        {"cut at a character boundary", "访问受限", 7, "访问..."},
        {"short text untouched", "处理成功", 120, "处理成功"},
    };
    for (const Case& c : cases) EXPECT_EQ(kestova::ServerText(c.text, c.max), c.shown) << c.name;
    // The refusal's own words reach the message only through it.
    FeedPage page;
    std::string error;
    EXPECT_FALSE(kestova::ParseFeedPage(
        GameCode::DLT, R"({"errorCode":"1","success":false,"errorMessage":"\u001b[31mNO\u0007"})",
        page, error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    EXPECT_NE(error.find("?[31mNO?"), std::string::npos) << error;
}

TEST(IssueChain, HolesAndTheChainRule) {
    // Parses each text into an Issue, failing the test on any that will not parse.
    auto issues = [](std::initializer_list<const char*> texts) {
        std::vector<kestova::Issue> list;
        for (const char* text : texts) {
            kestova::Issue issue;
            EXPECT_TRUE(kestova::ParseIssue(text, issue)) << text;
            list.push_back(issue);
        }
        return list;
    };
    // Writes each hole found as first-last at width 5, followed by a blank.
    auto holes = [](const std::vector<kestova::Issue>& list) {
        std::string text;
        for (const auto& hole : kestova::FindHoles(list))
            text +=
                kestova::IssueText(hole.first, 5) + "-" + kestova::IssueText(hole.last, 5) + " ";
        return text;
    };
    // Missing issues between listed ones come back as ranges, such as 25005-25006 between 25004
    // and 25007.
    EXPECT_EQ(holes(issues({"25001", "25003", "25004", "25007", "25008", "25010"})),
              "25002-25002 25005-25006 25009-25009 ");
    // 25153 to 26001 counts as no hole, while 26003 after 25152 leaves 26001-26002 missing.
    EXPECT_EQ(holes(issues({"25152", "25153", "26001", "26002"})), "");
    EXPECT_EQ(holes(issues({"25152", "26003"})), "26001-26002 ");
    // A whole skipped year is reported as 25001-25999, with its last issue taken as 999.
    EXPECT_EQ(holes(issues({"24100", "26001"})), "25001-25999 ");
    // Seven-digit issues with a four-digit year are read too and print at width 5, here as 26174.
    EXPECT_EQ(holes(issues({"2026173", "2026175"})), "26174-26174 ");

    struct Case {
        const char* name;
        const char* from;
        std::vector<kestova::Issue> listed;
        const char* missing;  // empty: the chain holds
    };
    // ChainHolds starts at from and reports in missing the first issue that the listed rows do not
    // reach. A year change holds only when the old year's last issue, here 25153, is itself
    // listed; with only 26001 listed, the next expected issue is 25154. Across a year, 26003 after
    // 25153 lacks 26001, a jump of many years stops at 13002, and rows no newer than from hold.
    const Case cases[] = {
        {"the successor", "26095", issues({"26096", "26097"}), ""},
        {"a jump", "26095", issues({"26097"}), "26096"},
        {"a year change listed", "25153", issues({"25153", "26001"}), ""},
        {"a year change without the old year's end", "25153", issues({"26001"}), "25154"},
        {"a jump across the year listed", "25153", issues({"25153", "26003"}), "26001"},
        {"a jump of many years", "13001", issues({"13001", "25132"}), "13002"},
        {"older rows only", "26095", issues({"26090", "26095"}), ""},
    };
    for (const Case& c : cases) {
        kestova::Issue from, missing;
        ASSERT_TRUE(kestova::ParseIssue(c.from, from));
        const bool holds = kestova::ChainHolds(from, c.listed, missing);
        EXPECT_EQ(holds, std::string(c.missing).empty()) << c.name;
        if (!holds) {
            EXPECT_EQ(kestova::IssueText(missing, 5), c.missing) << c.name;
        }
    }
}

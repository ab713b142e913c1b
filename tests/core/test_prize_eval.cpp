// The prize calculator's core: number parsing, the checks, the bet listing,
// the counted totals against a plain enumeration, and the streamed output.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "common/gbk.h"
#include "pellumo/prize_rules.h"
#include "pellumo/ticket_evaluation.h"

using namespace pellumo;
using common::Gbk;

namespace {

// --- ParseNumbers -----------------------------------------------------------

struct ParseCase {
    const char* name;
    const char* text;
    size_t max;
    std::vector<int> expected;
};

class ParseNumbersTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumbersTest, TakesOverlappingDigitPairs) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseNumbers(Gbk(c.text), c.max), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumbersTest,
    ::testing::Values(ParseCase{"Blanks", "01 02 03", 35, {1, 2, 3}},
                      ParseCase{"PlusCommaLetters", "01,02+03a04b", 35, {1, 2, 3, 4}},
                      ParseCase{"OverlappingPairs", "0102", 35, {1, 10, 2}},
                      ParseCase{"ThreeDigits", "123", 35, {12, 23}},
                      ParseCase{"LoneDigitsGiveNothing", "1 2 8", 35, {}},
                      ParseCase{"OutOfRangeSkipped", "00 36 99 35", 35, {35}},
                      ParseCase{"RepeatsStay", "05 05 05", 35, {5, 5, 5}},
                      ParseCase{"StopsAtMaximum", "01 02 03 04 05", 4, {1, 2, 3, 4}},
                      ParseCase{"ChineseSeparators", "01，02、03号", 35, {1, 2, 3}},
                      ParseCase{"ShortText", "7", 35, {}}, ParseCase{"Empty", "", 35, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Full-width forms of a Chinese input method --------------------------------

TEST(FoldFullWidthForms, TurnsDigitsPlusAndIdeographicSpaceIntoAscii) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"０１　０２＋０３", "01 02+03"},
        {"０１２３４５６７８９", "0123456789"},
        {"01 ０2", "01 02"},
        // Other full-width and Chinese characters stay, separators as before.
        {"01，02、03号", "01，02、03号"},
        {"ＡＢ 01", "ＡＢ 01"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldFullWidthForms(Gbk(c.text)), Gbk(c.folded)) << c.text;
    // A3 B0 split between two characters (81 A3, B0 41) is no full-width zero.
    const std::string straddling = "\x81\xA3\xB0\x41";  // two characters: 81A3, B041
    EXPECT_EQ(FoldFullWidthForms(straddling), straddling);
    // A lone lead byte at the end is kept.
    EXPECT_EQ(FoldFullWidthForms("01\xA3"), "01\xA3");
}

// --- Expansion --------------------------------------------------------------

TEST(ExpandCombinations, ChoosesPositionsInLexicographicOrder) {
    EXPECT_EQ(
        ExpandCombinations({11, 12, 13, 14}, 2),
        (std::vector<std::string>{"11 12 ", "11 13 ", "11 14 ", "12 13 ", "12 14 ", "13 14 "}));
    // A number typed twice is two positions, and the text keeps the typed order.
    EXPECT_EQ(ExpandCombinations({9, 3, 9}, 2),
              (std::vector<std::string>{"09 03 ", "09 09 ", "03 09 "}));
    EXPECT_EQ(ExpandCombinations({1, 2}, 3), std::vector<std::string>{});
    EXPECT_EQ(ExpandCombinations({1, 2, 3, 4, 5, 6, 7}, 5).size(), 21u);
}

TEST(SortedPartText, SortsKeepingEqualNumbers) {
    EXPECT_EQ(SortedPartText("30 03 24 11 19 "), "03 11 19 24 30 ");
    EXPECT_EQ(SortedPartText("07 01 01 "), "01 01 07 ");
    EXPECT_EQ(SortedPartText(""), "");
}

TEST(PrizeTable, HoldsThirteenPatternsWithTheirPrizes) {
    const auto& table = PrizeTable();
    ASSERT_EQ(table.size(), 13u);
    std::map<std::string, std::string> prizes;
    for (const CPrizeRow& row : table)
        prizes[row.pattern] =
            common::GbkToUtf8(row.tierText + " " + row.prize + "/" + row.prizeExtra);
    EXPECT_EQ(prizes["5+2"], "【1等】 500万/800万");
    EXPECT_EQ(prizes["5+1"], "【2等】 20%/20%+");
    EXPECT_EQ(prizes["5+0"], "【3等】 5%/5%+");
    EXPECT_EQ(prizes["4+2"], "4等 3000/4500");
    EXPECT_EQ(prizes["3+2"], "6等 100/150");
    EXPECT_EQ(prizes["0+2"], "8等 5/5");
    EXPECT_EQ(FindPrize(1, 1), nullptr);
    EXPECT_EQ(FindPrize(2, 0), nullptr);
}

// --- Whole results ----------------------------------------------------------

struct TicketCase {
    const char* name;
    const char* win;
    const char* frontBankers;
    const char* frontDrags;
    const char* backBankers;
    const char* backDrags;
    bool extra;
    const char* expected;  // UTF-8 here; the result is GBK
};

class EvaluateTicketTest : public ::testing::TestWithParam<TicketCase> {};

TEST_P(EvaluateTicketTest, GivesTheResultByteForByte) {
    const TicketCase& c = GetParam();
    std::string result = EvaluateTicket(Gbk(c.win), Gbk(c.frontBankers), Gbk(c.frontDrags),
                                        Gbk(c.backBankers), Gbk(c.backDrags), c.extra);
    EXPECT_EQ(result, Gbk(c.expected)) << common::GbkToUtf8(result);
}

const char* const kWin = "01 02 03 04 05 + 06 07";

INSTANTIATE_TEST_SUITE_P(
    Tickets, EvaluateTicketTest,
    ::testing::Values(
        TicketCase{"CompoundSixFronts", kWin, "", "01 02 03 04 05 06", "", "06 07", false,
                   "共6注 12元          奖金为 15000元\r\n\r\n"
                   "01 02 03 04 05 06 + 06 07\r\n\r\n"
                   "01 02 03 04 05 + 06 07 5+2 【1等】 500万\r\n"
                   "01 02 03 04 06 + 06 07 4+2 4等 3000\r\n"
                   "01 02 03 05 06 + 06 07 4+2 4等 3000\r\n"
                   "01 02 04 05 06 + 06 07 4+2 4等 3000\r\n"
                   "01 03 04 05 06 + 06 07 4+2 4等 3000\r\n"
                   "02 03 04 05 06 + 06 07 4+2 4等 3000\r\n"},
        TicketCase{"CompoundSixFrontsWithExtra", kWin, "", "01 02 03 04 05 06", "", "06 07", true,
                   "共6注 18元          奖金为 22500元\r\n\r\n"
                   "01 02 03 04 05 06 + 06 07\r\n\r\n"
                   "01 02 03 04 05 + 06 07 5+2 【1等】 800万\r\n"
                   "01 02 03 04 06 + 06 07 4+2 4等 4500\r\n"
                   "01 02 03 05 06 + 06 07 4+2 4等 4500\r\n"
                   "01 02 04 05 06 + 06 07 4+2 4等 4500\r\n"
                   "01 03 04 05 06 + 06 07 4+2 4等 4500\r\n"
                   "02 03 04 05 06 + 06 07 4+2 4等 4500\r\n"},
        TicketCase{"DantuoBackPartsOuter", kWin, "01 02", "03 04 05 06", "07", "06 08", true,
                   "共8注 24元          奖金为 16200元\r\n\r\n"
                   "【01 02】03 04 05 06 + 【07】06 08\r\n\r\n"
                   "01 02 03 04 05 + 06 07 5+2 【1等】 800万\r\n"
                   "01 02 03 04 06 + 06 07 4+2 4等 4500\r\n"
                   "01 02 03 05 06 + 06 07 4+2 4等 4500\r\n"
                   "01 02 04 05 06 + 06 07 4+2 4等 4500\r\n"
                   "01 02 03 04 05 + 07 08 5+1 【2等】 20%+\r\n"
                   "01 02 03 04 06 + 07 08 4+1 5等 900\r\n"
                   "01 02 03 05 06 + 07 08 4+1 5等 900\r\n"
                   "01 02 04 05 06 + 07 08 4+1 5等 900\r\n"},
        TicketCase{"WinningNumberShort", "01 02 03 04 05 + 06", "", "01 02 03 04 05", "", "06 07",
                   false, "中奖号码输入错误!\r\n"},
        TicketCase{"ThreeMessagesInOrder", "01 02 03 04 05 + 06", "", "01 02", "", "06", false,
                   "中奖号码输入错误!\r\n前区没有输入号码不够5个!\r\n后区没有输入号码不够2个!\r\n"},
        TicketCase{"EverythingEmpty", "", "", "", "", "", false,
                   "中奖号码输入错误!\r\n前区没有输入号码!\r\n后区没有输入号码!\r\n"},
        TicketCase{"EmptyFrontNotAlsoTooFew", kWin, "", "", "", "06 07", false,
                   "前区没有输入号码!\r\n"},
        TicketCase{"LoneBackBanker", kWin, "", "01 02 03 04 05", "07", "", false,
                   "后区没有输入号码不够2个!\r\n"},
        TicketCase{"LoneBackDrag", kWin, "", "01 02 03 04 05", "", "07", false,
                   "后区没有输入号码不够2个!\r\n"},
        TicketCase{"FiveBankersCountFour", kWin, "01 02 03 04 05", "", "", "06 07", false,
                   "前区没有输入号码不够5个!\r\n"},
        TicketCase{"FiveBankersAndOneDrag", kWin, "01 02 03 04 05", "06", "", "06 07", false,
                   "共1注 2元          奖金为 3000元\r\n\r\n"
                   "【01 02 03 04 05】06 + 06 07\r\n\r\n"
                   "01 02 03 04 06 + 06 07 4+2 4等 3000\r\n"},
        TicketCase{"OverlappingDigitsInAField", kWin, "", "0102 03 04", "", "06 07", false,
                   "共1注 2元          奖金为 3000元\r\n\r\n"
                   "0102 03 04 + 06 07\r\n\r\n"
                   "01 02 03 04 10 + 06 07 4+2 4等 3000\r\n"},
        TicketCase{"BackNumbersAboveTwelve", "01 02 03 04 05 + 20 21", "", "06 07 08 09 10", "",
                   "21 20", false,
                   "共1注 2元          奖金为 5元\r\n\r\n"
                   "06 07 08 09 10 + 21 20\r\n\r\n"
                   "06 07 08 09 10 + 20 21 0+2 8等 5\r\n"},
        TicketCase{"LettersOnlyBankerCountsEmpty", kWin, "abc", "05 04 03 02 01", "", "07 06",
                   false,
                   "共1注 2元          奖金为 0元\r\n\r\n"
                   "【abc】05 04 03 02 01 + 07 06\r\n\r\n"
                   "01 02 03 04 05 + 06 07 5+2 【1等】 500万\r\n"},
        TicketCase{"BankerAlsoDragCountsOnce", kWin, "01", "01 02 03 04", "", "06 07", false,
                   "共1注 2元          奖金为 3000元\r\n\r\n"
                   "【01】01 02 03 04 + 06 07\r\n\r\n"
                   "01 01 02 03 04 + 06 07 4+2 4等 3000\r\n"},
        TicketCase{"WinningNumberTypedTwiceCountsTwice", "01 01 02 03 04 + 06 06", "",
                   "01 02 03 04 05", "", "06 07", false,
                   "共1注 2元          奖金为 0元\r\n\r\n"
                   "01 02 03 04 05 + 06 07\r\n\r\n"
                   "01 02 03 04 05 + 06 07 5+2 【1等】 500万\r\n"},
        TicketCase{"OneAndOneWinsNothing", kWin, "", "01 10 11 12 13", "", "06 08", false,
                   "共1注 2元          奖金为 0元\r\n\r\n"
                   "01 10 11 12 13 + 06 08\r\n\r\n"
                   "01 10 11 12 13 + 06 08\r\n"},
        TicketCase{"ThirdTierShownNotAdded", kWin, "", "01 02 03 04 05", "", "08 09", true,
                   "共1注 3元          奖金为 0元\r\n\r\n"
                   "01 02 03 04 05 + 08 09\r\n\r\n"
                   "01 02 03 04 05 + 08 09 5+0 【3等】 5%+\r\n"},
        TicketCase{"OddSeparatorsAndEightWinningNumbers", "01,02,03,04,05+06,07,08", "",
                   "a06b02c03d04e01f", "", "06+09", false,
                   "共1注 2元          奖金为 600元\r\n\r\n"
                   "a06b02c03d04e01f + 06+09\r\n\r\n"
                   "01 02 03 04 06 + 06 09 4+1 5等 600\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Counted totals against a plain enumeration ------------------------------

// The rules written out the slow, obvious way: every bet enumerated from
// ExpandCombinations, its hits counted number by number, its prize summed.
std::string ReferenceResult(const CTicketInput& in) {
    std::vector<int> w = ParseNumbers(in.win, 7), fd = ParseNumbers(in.frontBankers, 4),
                     ft = ParseNumbers(in.frontDrags, 35), bd = ParseNumbers(in.backBankers, 1),
                     bt = ParseNumbers(in.backDrags, 12);
    std::string errors;
    if (w.size() < 7) errors += Gbk("中奖号码输入错误!\r\n");
    if (fd.empty() && ft.empty()) errors += Gbk("前区没有输入号码!\r\n");
    if (fd.size() + ft.size() >= 1 && fd.size() + ft.size() < 5)
        errors += Gbk("前区没有输入号码不够5个!\r\n");
    if (bd.empty() && bt.empty()) errors += Gbk("后区没有输入号码!\r\n");
    if (bd.size() + bt.size() == 1) errors += Gbk("后区没有输入号码不够2个!\r\n");
    if (!errors.empty()) return errors;

    auto prefixed = [](const std::vector<int>& bankers, std::vector<std::string> parts) {
        std::string head;
        char buf[16];
        for (int v : bankers) {
            std::snprintf(buf, sizeof buf, "%02d ", v);
            head += buf;
        }
        for (std::string& p : parts) p = head + p;
        return parts;
    };
    auto fronts = prefixed(fd, ExpandCombinations(ft, 5 - static_cast<int>(fd.size())));
    auto backs = prefixed(bd, ExpandCombinations(bt, 2 - static_cast<int>(bd.size())));
    auto hits = [](const std::string& part, const int* win, int count) {
        std::vector<int> numbers = ParseNumbers(part, 99);
        int n = 0;
        for (int i = 0; i < count; ++i)
            for (int v : numbers)
                if (v == win[i]) {
                    ++n;
                    break;
                }
        return n;
    };

    std::string lines;
    double total = 0;
    int bets = 0;
    for (const std::string& b : backs) {
        for (const std::string& f : fronts) {
            ++bets;
            std::string back = SortedPartText(b);
            back.pop_back();
            lines += SortedPartText(f) + "+ " + back;
            char key[16];
            std::snprintf(key, sizeof key, "%d+%d", hits(f, w.data(), 5), hits(b, w.data() + 5, 2));
            for (const CPrizeRow& row : PrizeTable()) {
                if (row.pattern != key) continue;
                const std::string& prize = in.extra ? row.prizeExtra : row.prize;
                lines += " " + row.pattern + " " + row.tierText + " " + prize;
                if (row.tier > 3) total += std::atoi(prize.c_str());
            }
            lines += "\r\n";
        }
    }
    char summary[128];
    std::snprintf(summary, sizeof summary,
                  Gbk("共%d注 %d元          奖金为 %.0f元\r\n\r\n").c_str(), bets,
                  bets * (in.extra ? 3 : 2), total);
    std::string ticket;
    if (!in.frontBankers.empty()) ticket += Gbk("【") + in.frontBankers + Gbk("】");
    if (!in.frontDrags.empty()) ticket += in.frontDrags + " + ";
    if (!in.backBankers.empty()) ticket += Gbk("【") + in.backBankers + Gbk("】");
    if (!in.backDrags.empty()) ticket += in.backDrags + "\r\n\r\n";
    return summary + ticket + lines;
}

// Random fields: numbers drawn from a narrow or a full range so that repeats,
// bankers among the drags and hits are common; varied separators.
std::string RandomField(std::mt19937& rng, int count, int range) {
    static const char* const separators[] = {" ", " ", ",", "+", "  ", "a", "\xA1\xA2"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += separators[rng() % 7];
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d",
                      1 + static_cast<int>(rng() % static_cast<unsigned>(range)));
        text += buf;
    }
    return text;
}

TEST(CountedTotals, MatchEnumerationOnRandomTickets) {
    std::mt19937 rng(20240517);
    int valid = 0;
    for (int t = 0; t < 400; ++t) {
        const int ranges[] = {7, 12, 35};
        int range = ranges[rng() % 3];
        CTicketInput in;
        in.win = RandomField(rng, rng() % 16 == 0 ? 6 : 7, range);
        in.frontBankers = RandomField(rng, static_cast<int>(rng() % 6), range);
        in.frontDrags = RandomField(rng, static_cast<int>(rng() % 12), range);
        in.backBankers = RandomField(rng, static_cast<int>(rng() % 3), range);
        in.backDrags = RandomField(rng, static_cast<int>(rng() % 7), range);
        in.extra = rng() % 2 == 0;

        CTicketEvaluation evaluation(in);
        std::string expected = ReferenceResult(in);
        if (evaluation.IsValid()) {
            ++valid;
            EXPECT_EQ(evaluation.SummaryLine(), expected.substr(0, evaluation.SummaryLine().size()))
                << "ticket " << t;
        }
        CStringSink sink;
        evaluation.WriteResult(sink);
        ASSERT_EQ(sink.Text(), expected) << "ticket " << t;
        EXPECT_EQ(evaluation.ResultBytes(), expected.size()) << "ticket " << t;
    }
    EXPECT_GT(valid, 150);
}

TEST(CountedTotals, LargestTicketWithoutListing) {
    CTicketInput in;
    in.win = "01 02 03 04 05 + 01 02";
    for (int v = 1; v <= 35; ++v) in.frontDrags += (v < 10 ? "0" : "") + std::to_string(v) + " ";
    in.backDrags = "01 02 03 04 05 06 07 08 09 10 11 12";
    CTicketEvaluation evaluation(in);
    ASSERT_TRUE(evaluation.IsValid());
    EXPECT_EQ(evaluation.Bets(), 21425712u);
    EXPECT_EQ(evaluation.Cost(), 42851424u);

    // With distinct winning numbers all among the drags, the parts with h hits
    // are C(5,h) C(30,5-h) in front and C(2,h) C(10,2-h) at the back.
    const uint64_t front[6] = {142506, 137025, 40600, 4350, 150, 1};
    const uint64_t back[3] = {45, 20, 1};
    const int prize[6][3] = {{0, 0, 5},    {0, 0, 5},        {0, 5, 10},
                             {5, 10, 100}, {100, 600, 3000}, {0, 0, 0}};
    double total = 0;
    for (int f = 0; f < 6; ++f)
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(evaluation.BetsWith(f, b), front[f] * back[b]) << f << "+" << b;
            total += static_cast<double>(front[f] * back[b]) * prize[f][b];
        }
    EXPECT_EQ(evaluation.PrizeTotal(), total);
    char summary[128];
    std::snprintf(summary, sizeof summary, "共21425712注 42851424元          奖金为 %.0f元\r\n\r\n",
                  total);
    EXPECT_EQ(common::GbkToUtf8(evaluation.SummaryLine()), summary);
}

// --- Streaming ---------------------------------------------------------------

class CRecordingSink : public ITextSink {
public:
    explicit CRecordingSink(size_t stopAfter = SIZE_MAX) : m_stopAfter(stopAfter) {}
    bool Write(std::string_view chunk) override {
        chunks.emplace_back(chunk);
        return chunks.size() < m_stopAfter;
    }
    std::string Joined() const {
        std::string all;
        for (const auto& c : chunks) all += c;
        return all;
    }
    std::vector<std::string> chunks;

private:
    size_t m_stopAfter;
};

CTicketInput MediumTicket() {
    // 2002 front parts x 66 back parts: several megabytes of listing.
    CTicketInput in;
    in.win = "03 08 09 14 30 + 02 11";
    in.frontBankers = "08";
    in.frontDrags = "01 03 05 07 09 11 13 15 17 19 21 23 25 27";
    in.backDrags = "01 02 03 04 05 06 07 08 09 10 11 12";
    return in;
}

TEST(Streaming, ChunksEndAtLineEndsAndJoinToTheWholeResult) {
    CTicketInput in = MediumTicket();
    CTicketEvaluation evaluation(in);
    ASSERT_EQ(evaluation.Bets(), 1001u * 66u);
    CRecordingSink sink;
    ASSERT_TRUE(evaluation.WriteResult(sink));
    ASSERT_GT(sink.chunks.size(), 3u);
    for (size_t i = 1; i < sink.chunks.size(); ++i)
        EXPECT_EQ(sink.chunks[i].substr(sink.chunks[i].size() - 2), "\r\n") << "chunk " << i;
    std::string all = sink.Joined();
    EXPECT_EQ(all.size(), evaluation.ResultBytes());
    EXPECT_EQ(all, EvaluateTicket(in.win, in.frontBankers, in.frontDrags, in.backBankers,
                                  in.backDrags, false));
    EXPECT_EQ(all, ReferenceResult(in));
}

TEST(Streaming, FirstBetsOnly) {
    CTicketInput in = MediumTicket();
    CTicketEvaluation evaluation(in);
    std::string full = ReferenceResult(in);
    size_t header = evaluation.SummaryLine().size() + evaluation.TicketLine().size();
    for (uint64_t first :
         {uint64_t{0}, uint64_t{1}, uint64_t{1000}, uint64_t{1001}, uint64_t{5000}}) {
        CStringSink sink;
        ASSERT_TRUE(evaluation.WriteResult(sink, first));
        size_t end = header;
        for (uint64_t i = 0; i < first; ++i) end = full.find("\r\n", end) + 2;
        EXPECT_EQ(sink.Text(), full.substr(0, end)) << first << " bets";
    }
}

TEST(Streaming, StopsWhenTheSinkRefuses) {
    CTicketEvaluation evaluation(MediumTicket());
    CRecordingSink sink(2);
    EXPECT_FALSE(evaluation.WriteResult(sink));
    EXPECT_EQ(sink.chunks.size(), 2u);

    CTicketInput bad;
    CRecordingSink errors;
    EXPECT_TRUE(CTicketEvaluation(bad).WriteResult(errors));
    EXPECT_EQ(errors.Joined(), CTicketEvaluation(bad).ErrorText());
}

// --- Rules of any shape --------------------------------------------------------

// A prize text of any length stands whole in its line, and amounts are the
// rule's numbers, not read back from the texts.
TEST(RuleTexts, LongPrizeTextsAndAmountsFromTheRule) {
    static kestova::prizes::CPrizeRule rule = ClassicRule();
    const std::string longText = Gbk("按当期开奖公告派发的浮动奖金，以公告为准（追加另计）");
    ASSERT_GT(longText.size(), 40u);
    rule.tiers[0].shownBase = longText;
    rule.tiers[3].name = Gbk("四等奖");
    rule.tiers[3].base.yuan = 123456789;  // "4+2": a long amount
    CTicketInput in;
    in.win = "01 02 03 04 05 + 06 07";
    in.frontDrags = "01 02 03 04 05 06";
    in.backDrags = "06 07";
    in.rule = &rule;
    CTicketEvaluation evaluation(in);
    CStringSink sink;
    ASSERT_TRUE(evaluation.WriteResult(sink));
    const std::string text = sink.Text();
    EXPECT_EQ(text.size(), evaluation.ResultBytes());
    EXPECT_NE(text.find("01 02 03 04 05 + 06 07 5+2 " + Gbk("【1等】 ") + longText + "\r\n"),
              std::string::npos)
        << common::GbkToUtf8(text);
    EXPECT_NE(text.find("02 03 04 05 06 + 06 07 4+2 " + Gbk("4等 ") + "123456789\r\n"),
              std::string::npos);
    EXPECT_EQ(evaluation.PrizeTotal(), 5 * 123456789.0);
}

// The newest rule prices a current draw's ticket: 4+2 is the fixed 三等奖 5000
// with nothing for 追加, 4+1 pays 300, and the floating tiers are shown as such.
TEST(RuleTexts, TheNewestRuleListsItsOwnTiers) {
    CTicketInput in;
    in.win = "01 02 03 04 05 + 06 07";
    in.frontBankers = "01 02";
    in.frontDrags = "03 04 05 06";
    in.backBankers = "07";
    in.backDrags = "06 08";
    in.extra = true;
    in.rule = &kestova::prizes::NewestRule(kestova::GameCode::DLT);
    CTicketEvaluation evaluation(in);
    CStringSink sink;
    ASSERT_TRUE(evaluation.WriteResult(sink));
    EXPECT_EQ(common::GbkToUtf8(sink.Text()),
              "共8注 24元          奖金为 15900元\r\n\r\n"
              "【01 02】03 04 05 06 + 【07】06 08\r\n\r\n"
              "01 02 03 04 05 + 06 07 5+2 【1等】 浮动+\r\n"
              "01 02 03 04 06 + 06 07 4+2 3等 5000\r\n"
              "01 02 03 05 06 + 06 07 4+2 3等 5000\r\n"
              "01 02 04 05 06 + 06 07 4+2 3等 5000\r\n"
              "01 02 03 04 05 + 07 08 5+1 【2等】 浮动+\r\n"
              "01 02 03 04 06 + 07 08 4+1 4等 300\r\n"
              "01 02 03 05 06 + 07 08 4+1 4等 300\r\n"
              "01 02 04 05 06 + 07 08 4+1 4等 300\r\n");
    EXPECT_EQ(common::GbkToUtf8(TotalsHelpLine(*in.rule)), "12等奖为浮动奖，浮动奖不合计。");
    EXPECT_EQ(common::GbkToUtf8(TotalsHelpLine(ClassicRule())), "123等奖金，不进行合计。");
}

}  // namespace

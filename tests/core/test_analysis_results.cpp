// The analyses whose output replaces the results text: the number count and
// the back-area pair index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/gbk.h"
#include "kestova/analysis/analysis.h"

using namespace kestova;

namespace {

// "NN = 0" lines for from..to, each ending CR LF, except the numbers in skip.
std::string ZeroLines(int from, int to, std::initializer_list<int> skip = {}) {
    std::string out;
    for (int n = from; n <= to; ++n) {
        if (std::find(skip.begin(), skip.end(), n) != skip.end()) continue;
        char line[16];
        std::snprintf(line, sizeof line, "%02d = 0\r\n", n);
        out += line;
    }
    return out;
}

}  // namespace

TEST(CountNumbers, CountsDigitPairsIntoBlocksByCount) {
    struct Case {
        const char* name;
        std::string results;
        std::string expected;
    };
    const Case cases[] = {
        {"two rows: four numbers twice, two once, the rest in ascending order",
         "01 02 03 04 05\r\n01 02 03 04 06\r\n",
         "01 = 2\r\n02 = 2\r\n03 = 2\r\n04 = 2\r\n\r\n05 = 1\r\n06 = 1\r\n\r\n" + ZeroLines(7, 35)},
        {"issue 12001 adds one to 12: pair 12, pair 00, lone 1", "12001 05\r\n",
         "05 = 1\r\n12 = 1\r\n\r\n" + ZeroLines(1, 35, {5, 12})},
        {"123 counts 12 only, 2012 counts 20 and 12", "123 2012",
         "12 = 2\r\n\r\n20 = 1\r\n\r\n" + ZeroLines(1, 35, {12, 20})},
        {"00 and 36 to 99 count nothing but are stepped over as pairs", "00 36 99 0035 135",
         "13 = 1\r\n35 = 1\r\n\r\n" + ZeroLines(1, 35, {13, 35})},
        {"GBK text around the numbers is passed over", common::Gbk("大乐透 第07期：35 35"),
         "35 = 2\r\n\r\n07 = 1\r\n\r\n" + ZeroLines(1, 34, {7})},
        {"no digit pair: all 35 numbers in one block", "a b 1 c\r\n", ZeroLines(1, 35)},
        {"empty results: nothing to show", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountNumbers(c.results), c.expected);
    }
}

TEST(CountNumbers, SecondRunCountsTheFirstOutput) {
    // "33 = 3" counts 33 (the lone 3 nothing), each "NN = 0" counts NN.
    std::string allOnce;
    for (int n = 1; n <= 35; ++n) {
        char line[16];
        std::snprintf(line, sizeof line, "%02d = 1\r\n", n);
        allOnce += line;
    }
    EXPECT_EQ(CountNumbers(CountNumbers("33 33 33\r\n")), allOnce);
}

TEST(BackPairIndex, NumbersThePairsOfOneToTwelve) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"03 07", 25}, {"07 03", 25}, {"01 02", 1},  {"01 12", 11}, {"02 03", 12},
        {"11 12", 66}, {"12 11", 66}, {"13 05", -1}, {"06 06", -1}, {"00 04", -1},
        {" 3 07", 25}, {"03x07", 25}, {"-3 07", -1}, {"ab cd", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(BackPairIndex(c.text), c.expected) << c.text;
}

TEST(BackAreaIndex, IndexesLinesOfFiveCharactersOnly) {
    struct Case {
        const char* name;
        std::string results;
        std::string expected;
    };
    const Case cases[] = {
        {"pairs in either order, invalid pairs as -1",
         "03 07\r\n07 03\r\n13 05\r\n06 06\r\n00 04\r\n",
         "03 07 25\r\n07 03 25\r\n13 05 -1\r\n06 06 -1\r\n00 04 -1\r\n"},
        {"whole rows, empty lines and four-character lines are dropped",
         "01 02 03 04 05 06 07\r\n\r\n0102\r\n01 02\r\n11 12", "01 02 01\r\n11 12 66\r\n"},
        {"empty results stay empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackAreaIndex(c.results), c.expected);
    }
}

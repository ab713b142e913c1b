// The report analyses on small results texts: gap analysis, position and 3D
// follower analyses, and the recent-frequency report; the one-pass gap search
// and sliding recent counts are checked against the plain line-by-line search
// on random texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"

using namespace kestova;

namespace {

// Each row followed by CR LF, as the results box holds a query's rows.
std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    // Every row, the last included, gets its own CR LF, so the analyses see one more line than
    // there are rows, an empty one at the end; the cases with too few lines depend on that.
    for (const std::string& row : rows) text += row + "\r\n";
    return text;
}

// A row holding value in all seven positions.
std::string SameRow(int value) {
    char field[8];
    // "%02d" pads 1 to "01", so values up to 99 take two characters and a row is 20 characters,
    // with fields at offsets 0, 3, ..., 18.
    std::snprintf(field, sizeof field, "%02d", value);
    std::string row = field;
    for (int p = 1; p < 7; ++p) row += std::string(" ") + field;
    return row;
}

// One all-same row per value, in order: {1, 2} gives "01 01 01 01 01 01 01\r\n02 02 02 02 02 02
// 02\r\n".
std::string RowsOfSame(const std::vector<int>& values) {
    std::vector<std::string> rows;
    for (int v : values) rows.push_back(SameRow(v));
    return Rows(rows);
}

// The Super Lotto header names five front columns and two back, the Double Color Ball one six
// front and one back; both end in a bare LF, as the report rows below do.
const char kDltHeader[] = "'---H1------H2------H3------H4------H5------L1------L2\n";
const char kSsqHeader[] = "'---H1------H2------H3------H4------H5------H6------L1\n";

// The header, the given report rows, then blank rows up to 35.
std::string PositionReport(const char* header, const std::vector<std::string>& rows) {
    std::string text = header;
    for (const std::string& row : rows) text += row + "\n";
    // Unfilled rows are 55 spaces, the width of seven 7-character cells joined by single spaces (7
    // × 7 + 6 = 55), so the expected text always has 35 rows under the header.
    for (size_t r = rows.size(); r < 35; ++r) text += std::string(55, ' ') + "\n";
    return text;
}

// A report row with the same cell in all seven columns.
std::string SameCells(const std::string& cell) {
    // With a cell such as "01=[07]" the row is 55 characters wide, the same as the blank rows
    // PositionReport adds.
    std::string row = cell;
    for (int p = 1; p < 7; ++p) row += " " + cell;
    return row;
}

std::string Piece(const std::string& line, size_t offset) {
    // An offset at or past the end gives an empty piece; an offset on the last byte gives a single
    // character, since substr stops at the end.
    return offset >= line.size() ? std::string() : line.substr(offset, 2);
}

// The gap report searched upwards line by line, built from the last line to the first.
std::string PlainGapSearch(const std::string& results, int positions, int front) {
    // Lines are asked for at a length of 3 × positions − 1: 20 characters for seven positions, 8
    // for three, as in the 3D cases where rows are cut to eight characters.
    common::CTextLines lines(results);
    const int n = lines.GetLineCount();
    // Indexes at or past the line count read as empty, so the loop below may start at n itself.
    auto line = [&](int i) {
        return i >= n ? std::string() : lines.GetLine(i, static_cast<size_t>(3 * positions - 1));
    };
    std::string report;
    // Runs from the last line to the first and prepends each output line, so the report ends up in
    // top-to-bottom order.
    for (int l = n; l >= 0; --l) {
        std::string text = line(l);
        // Lines of three characters or fewer get no report line, yet line(k) below still searches
        // them and each still adds one to a gap.
        if (text.size() <= 3) continue;
        std::string out = text + " : ";
        for (int j = 0; j < positions; ++j) {
            std::string token = Piece(text, static_cast<size_t>(3 * j));
            // Positions below front look only in columns 0 to front − 1, the rest only in columns
            // front to positions − 1; with front equal to positions every number searches all
            // columns.
            int from = j < front ? 0 : front, to = j < front ? front : positions;
            int gap = 0;
            bool found = false;
            // Counts lines upward from the one just above l until the token shows up in its area,
            // so the count is how many lines back it was seen.
            for (int k = l - 1; k >= 0 && !found; --k) {
                ++gap;
                for (int jj = from; jj < to; ++jj)
                    if (Piece(line(k), static_cast<size_t>(3 * jj)) == token) found = true;
            }
            // Not found above: the gap is l, the number of lines above, so the first line always
            // reads 00. With "01 02 03 04 05 06 07", "02 03 04 05 06 07 08", "" and "03 04 05 06
            // 07 08 09", the last row's front 07 is never in front columns above, so it reads 3.
            if (!found) gap = l;
            char cell[16];
            // At least two places, with wider gaps keeping all their digits (121 stays "121");
            // commas go between cells, none after the last.
            std::snprintf(cell, sizeof cell, j + 1 < positions ? "%02d," : "%02d", gap);
            out += cell;
        }
        report = out + "\n" + report;
    }
    return report;
}

// The recent-frequency report read with a 256-byte line buffer and counted
// with substring searches of the 30 lines before each line.
std::string PlainRecentFrequency(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        std::string piece;
        // Takes bytes until a line feed or until the piece holds 255 bytes, so a longer line is
        // split into pieces, each then treated as a line of its own.
        while (pos < bytes.size() && piece.size() < 255) {
            piece += bytes[pos++];
            if (piece.back() == '\n') break;
        }
        // A piece at the very end of the input with no line feed is dropped, however long it is.
        if (piece.back() != '\n' && pos == bytes.size()) break;
        // Pieces under 10 bytes are dropped and the rest cut to 14 bytes, which keeps a short
        // row's line end bytes: "07 08 0\r\r\n" stays all 10 bytes.
        if (piece.size() >= 10) lines.push_back(piece.substr(0, 14));
    }
    std::string report;
    // Only lines with thirty kept lines before them are reported, so 30 kept lines or fewer give
    // an empty report.
    for (size_t f = 30; f < lines.size(); ++f) {
        int counts[5];
        for (int t = 0; t < 5; ++t) {
            // Five two-byte tokens at offsets 0, 3, 6, 9 and 12; an offset past the end gives the
            // empty string, which find locates in every line, so that token counts 30.
            std::string token = Piece(lines[f], static_cast<size_t>(3 * t));
            counts[t] = 0;
            for (size_t k = f - 30; k < f; ++k)
                if (lines[k].find(token) != std::string::npos) ++counts[t];
        }
        // Sorted highest first, so the report no longer tells which token had which count.
        std::sort(counts, counts + 5, std::greater<int>());
        char tail[64];
        // Only the first count is padded to two places, the rest print at no width: counts 7, 5,
        // 4, 3, 2 give " [ 75432]" and 30, 0, 0, 0, 0 give " [300000]".
        std::snprintf(tail, sizeof tail, " [%2d%d%d%d%d]\n", counts[0], counts[1], counts[2],
                      counts[3], counts[4]);
        report += lines[f] + tail;
    }
    return report;
}

// Three positions for a 3D query, seven otherwise.
int PositionsFor(const std::string& sql) {
    // Upper-casing first lets "3d" as well as "3D" pick three positions; any other text, the empty
    // one included, gives seven.
    return common::ContainsGbk(common::UpperAscii(sql), "3D") ? 3 : 7;
}

}  // namespace

TEST(AnalyseGaps, ChangeReportStopsAtTheFirstShortLine) {
    struct Case {
        const char* name;
        std::string results;
        const char* sql;
        std::string expected;
    };
    const Case cases[] = {
        {"two Super Lotto rows", Rows({"05 11 20 28 33 02 09", "03 11 24 30 35 01 09"}),
         "select * from dlt", "03 11 24 30 35 01 09 :   -2,   0,   4,   2,   2,  -1,   0\n"},
        {"an empty line ends the report",
         Rows({"01 02 03 04 05 06 07", "02 03 04 05 06 07 08", "", "03 04 05 06 07 08 09"}), "dlt",
         "02 03 04 05 06 07 08 :    1,   1,   1,   1,   1,   1,   1\n"},
        {"a line of three characters still counts, its missing fields read 0",
         Rows({"01 02 03 04 05 06 07", "01 ", "02 02 02 02 02 02 02"}), "",
         "01  :    0,  -2,  -3,  -4,  -5,  -6,  -7\n"
         "02 02 02 02 02 02 02 :    1,   2,   2,   2,   2,   2,   2\n"},
        {"3D: three positions of lines cut to eight characters",
         Rows({"01 05 09 22", "02 05 01", "09 01 05 33 44"}), "SELECT * FROM 3D",
         "02 05 01 :    1,   0,  -8\n09 01 05 :    7,  -4,   4\n"},
        {"one row: the change report is empty", Rows({"01 02 03 04 05 06 07"}), "dlt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int positions = PositionsFor(c.sql);
        // Two reports come back, the change report first; each of its lines holds that line's
        // fields minus those of the line above, four places wide: in the first case 03 − 05 is −2,
        // 24 − 20 is 4 and 01 − 02 is −1.
        std::vector<CReport> reports = AnalyseGaps(c.results, c.sql, positions);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].path, "./Analyse_gap.txt");
        EXPECT_EQ(reports[0].text, c.expected);
    }
}

TEST(AnalyseGaps, LastSeenReportSearchesEachNumbersOwnArea) {
    // The last row's 09 (L1) was in H3 three draws earlier and in L2 five draws earlier.
    const std::string history =
        Rows({"34 35 01 02 03 11 12", "13 14 15 16 17 18 09", "19 20 21 22 23 01 02",
              "24 25 09 26 27 03 04", "28 29 30 31 32 05 06", "33 34 35 01 02 07 08",
              "01 24 05 06 07 09 03"});
    struct Case {
        const char* name;
        const char* sql;
        const char* lastLine;
    };
    // Each game splits the columns differently: for Double Color Ball the last row's 09 is a front
    // number and finds the 09 in H3 three lines back, while its 03, in L1, is searched only in L1,
    // never turns up and reads 06, the number of lines above.
    const Case cases[] = {
        {"Super Lotto: five front numbers, two back", "select * from DLT where 1",
         "01 24 05 06 07 09 03 : 01,03,06,06,06,05,03"},
        {"Double Color Ball: six front numbers, one back", "select * from ssq",
         "01 24 05 06 07 09 03 : 01,03,02,06,01,03,06"},
        {"other games: all positions one area", "select * from p5",
         "01 24 05 06 07 09 03 : 01,03,02,02,01,03,03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CReport> reports = AnalyseGaps(history, c.sql, 7);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].path, "./Analyse_123.txt");
        const std::string& text = reports[1].text;
        // Nothing lies above the first line, so all its gaps read 00; a line of seven two-digit
        // gaps is 20 + 3 + 14 + 6 + 1 = 44 bytes.
        EXPECT_EQ(text.substr(0, 44), "34 35 01 02 03 11 12 : 00,00,00,00,00,00,00\n");
        ASSERT_GE(text.size(), 44u);
        // The last 44 bytes hold the whole last line only while each of its gaps has two digits.
        EXPECT_EQ(text.substr(text.size() - 44), std::string(c.lastLine) + "\n");
    }
}

TEST(AnalyseGaps, LastSeenReportSkipsShortLinesButSearchesThem) {
    struct Case {
        const char* name;
        std::string results;
        const char* sql;
        std::string expected;
    };
    const Case cases[] = {
        {"an empty line in the middle: every draw is reported",
         Rows({"01 02 03 04 05 06 07", "02 03 04 05 06 07 08", "", "03 04 05 06 07 08 09"}), "dlt",
         "01 02 03 04 05 06 07 : 00,00,00,00,00,00,00\n"
         "02 03 04 05 06 07 08 : 01,01,01,01,01,01,01\n"
         "03 04 05 06 07 08 09 : 02,02,02,02,03,02,03\n"},
        {"a line of three characters is skipped",
         Rows({"01 02 03 04 05 06 07", "01 ", "02 02 02 02 02 02 02"}), "",
         "01 02 03 04 05 06 07 : 00,00,00,00,00,00,00\n"
         "02 02 02 02 02 02 02 : 02,02,02,02,02,02,02\n"},
        {"3D lines cut to eight characters", Rows({"01 05 09 22", "02 05 01", "09 01 05 33 44"}),
         "3d", "01 05 09 : 00,00,00\n02 05 01 : 01,01,01\n09 01 05 : 02,01,01\n"},
        {"gaps past 99 keep all their digits",
         [] {
             std::vector<std::string> rows{"01 01 01"};
             for (int i = 0; i < 120; ++i) rows.push_back("02 02 02");
             rows.push_back("01 03 03");
             return Rows(rows);
         }(),
         "3D",
         "01 01 01 : 00,00,00\n" +
             [] {
                 // The first 02 row finds no 02 above and reads its index, 1; each later one finds
                 // 02 in the line just above, so every row reads 01.
                 std::string lines = "02 02 02 : 01,01,01\n";
                 for (int i = 1; i < 120; ++i) lines += "02 02 02 : 01,01,01\n";
                 return lines;
             }() +
             "01 03 03 : 121,121,121\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int positions = PositionsFor(c.sql);
        std::vector<CReport> reports = AnalyseGaps(c.results, c.sql, positions);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].text, c.expected);
    }
}

TEST(AnalyseGaps, FewerThanTwoLinesGiveNoReport) {
    // An empty text gives no report, and a row with no line end is a single line, which gives none
    // either.
    EXPECT_TRUE(AnalyseGaps("", "dlt", 7).empty());
    EXPECT_TRUE(AnalyseGaps("01 02 03 04 05 06 07", "dlt", 7).empty());
    std::vector<CReport> reports = AnalyseGaps("01 02 03 04 05 06 07\r\n", "dlt", 7);
    // The same row ending in CR LF gives both reports; the change report is empty because the line
    // after the row is empty.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].text, "");
    EXPECT_EQ(reports[1].text, "01 02 03 04 05 06 07 : 00,00,00,00,00,00,00\n");
}

TEST(AnalyseGaps, OnePassSearchMatchesTheLineByLineSearch) {
    // A fixed seed makes every run draw the same rounds.
    std::mt19937 random(20240611);
    const char* sqls[] = {"dlt", "ssq", "p5", "3d"};
    for (int round = 0; round < 200; ++round) {
        // Few values and ragged lines, so that numbers repeat and fields run short.
        std::string results;
        // Up to 39 lines of up to eight fields, each field 00 to 08, so numbers repeat often.
        int lines = static_cast<int>(random() % 40);
        for (int i = 0; i < lines; ++i) {
            std::string line;
            int fields = static_cast<int>(random() % 9);
            for (int f = 0; f < fields; ++f) {
                char field[4];
                std::snprintf(field, sizeof field, "%02d", static_cast<int>(random() % 9));
                line += (f ? " " : "") + std::string(field);
            }
            // About one line in five is cut at a random length, leaving split fields and lines of
            // three bytes or fewer.
            if (random() % 5 == 0) line = line.substr(0, random() % (line.size() + 1));
            results += line + "\r\n";
        }
        const std::string sql = sqls[round % 4];
        const int positions = PositionsFor(sql);
        // Double Color Ball has six of its seven columns in front, Super Lotto five of seven, and
        // the other games one area over all positions.
        const int front = sql == "ssq" ? positions - 1 : sql == "dlt" ? positions - 2 : positions;
        std::vector<CReport> reports = AnalyseGaps(results, sql, positions);
        // Only a round that drew no lines has an empty text, and it must give no report.
        if (results.empty()) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        ASSERT_EQ(reports.size(), 2u) << results;
        // Only the last-seen report is compared; the change report has no line-by-line version
        // here.
        ASSERT_EQ(reports[1].text, PlainGapSearch(results, positions, front)) << results;
    }
}

TEST(AnalysePositionFollowers, CountsWhatFollowedTheLatestDraws) {
    struct Case {
        const char* name;
        std::string results;
        // At depth 2 a follow-up that is the third-latest row is not counted, while at depth 3 it
        // is; depth 5 acts as 2.
        int depth;
        std::vector<std::string> rows;  // the report rows before the blank ones
    };
    // Each report row holds one follow-up per column as count=[value], highest count first and the
    // higher value first on ties. In the first case the final pair 01, 02 was followed by 05, 07
    // and 09, but the 09 is the third-latest row, leaving 07 and 05.
    const Case cases[] = {
        {"depth 2: pairs before the third-latest row only",
         RowsOfSame({1, 2, 5, 1, 2, 7, 1, 2, 9, 1, 2}),
         2,
         {SameCells("01=[07]"), SameCells("01=[05]")}},
        {"depth 3: the last triple is followed by the third-latest row itself",
         RowsOfSame({9, 1, 2, 4, 9, 1, 2, 9, 1, 2}),
         3,
         {SameCells("01=[09]"), SameCells("01=[04]")}},
        {"depth 5 is taken as 2",
         RowsOfSame({1, 2, 5, 1, 2, 7, 1, 2, 9, 1, 2}),
         5,
         {SameCells("01=[07]"), SameCells("01=[05]")}},
        {"equal counts: the higher value first",
         RowsOfSame({1, 2, 31, 1, 2, 7, 1, 2, 31, 1, 2, 7, 1, 2, 5, 1, 2}),
         2,
         {SameCells("02=[31]"), SameCells("02=[07]")}},
        {"a follow-up outside 0 to 35 has no count",
         RowsOfSame({1, 2, 99, 1, 2, 5, 1, 2, 3, 1, 2}),
         2,
         {SameCells("01=[05]")}},
        {"each position matches on its own",
         Rows({SameRow(1), SameRow(2), "03 04 05 06 07 08 09", "01 10 10 10 10 10 10",
               "02 11 11 11 11 11 11", "05 12 12 12 12 12 12", SameRow(20), SameRow(1),
               SameRow(2)}),
         2,
         {"01=[05] 01=[04] 01=[05] 01=[06] 01=[07] 01=[08] 01=[09]",
          "01=[03]" + std::string(6 * 8, ' ')}},
        {"the third-latest row on line 1: nothing counted", RowsOfSame({1, 2, 1, 2}), 2, {}},
        {"fewer than three full rows: nothing counted",
         Rows({"01 02", "01 02 03 04 05 06", SameRow(1), SameRow(2), "01 02"}),
         2,
         {}},
        {"longer rows count as full rows, an empty line reads as zeros",
         Rows({SameRow(1) + " 77", SameRow(2), "", SameRow(1), SameRow(2) + " 88", SameRow(30),
               SameRow(9), SameRow(1), SameRow(2)}),
         2,
         {SameCells("01=[30]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CReport> report =
            AnalysePositionFollowers(c.results, "select * from dlt", c.depth);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->path, "./DLT_FX_QS.txt");
        EXPECT_EQ(report->text, PositionReport(kDltHeader, c.rows));
    }
}

TEST(AnalysePositionFollowers, ThreeLinesOrFewerGiveNoReport) {
    // An empty text gives no report.
    EXPECT_FALSE(AnalysePositionFollowers("", "dlt", 2));
    // Three rows with no line end after the last make three lines, too few for a report.
    EXPECT_FALSE(
        AnalysePositionFollowers(SameRow(1) + "\r\n" + SameRow(2) + "\r\n" + SameRow(3), "dlt", 2));
    // The same three rows each ending in CR LF make four lines: a report with nothing counted.
    std::optional<CReport> report = AnalysePositionFollowers(RowsOfSame({1, 2, 3}), "dlt", 3);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, PositionReport(kDltHeader, {}));
}

TEST(AnalysePositionFollowers, DoubleColorBallQueryNamesItsColumnsAndFile) {
    // The ssq query switches the file name and the header to the Double Color Ball layout; the
    // counts are the same as for the dlt query.
    std::optional<CReport> report = AnalysePositionFollowers(
        RowsOfSame({1, 2, 5, 1, 2, 7, 1, 2, 9, 1, 2}), "select * from ssq", 2);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->path, "./SSQ_FX_QS.txt");
    EXPECT_EQ(report->text,
              PositionReport(kSsqHeader, {SameCells("01=[07]"), SameCells("01=[05]")}));
}

TEST(Analyse3DFollowers, CountsWhatFollowedTheLatestTwoDraws) {
    const std::vector<std::string> history = {"01 02 03", "04 05 06", "07 03 01",
                                              "01 05 06", "04 02 03", "07 08 01",
                                              "09 09 09", "01 02 03", "04 05 06"};
    const std::vector<std::string> counted = {
        "02 = [7] 01 = [3] 01 = [1]      [731]", "00 = [9] 00 = [9] 00 = [9]      [999]",
        "00 = [8] 00 = [8] 00 = [8]      [888]", "00 = [6] 00 = [7] 00 = [7]      [677]",
        "00 = [5] 00 = [6] 00 = [6]      [566]", "00 = [4] 00 = [5] 00 = [5]      [455]",
        "00 = [3] 00 = [4] 00 = [4]      [344]", "00 = [2] 00 = [2] 00 = [3]      [223]",
        "00 = [1] 00 = [1] 00 = [2]      [112]", "00 = [0] 00 = [0] 00 = [0]      [000]"};
    std::vector<std::string> nothing;
    // With no count anywhere, each column lists every digit from 9 down to 0 with count 00.
    for (char d = '9'; d >= '0'; --d)
        nothing.push_back(std::string("00 = [") + d + "] 00 = [" + d + "] 00 = [" + d + "]      [" +
                          std::string(3, d) + "]");
    std::vector<std::string> longRows = history;
    // Extra fields change nothing, as only the first eight characters are read.
    for (std::string& row : longRows) row += " 44 55";
    std::vector<std::string> notDigit = history;
    // Column 2's follow-up becomes x, so column 2 counts nothing and lists 9 down to 0, while
    // columns 1 and 3 keep their counts.
    notDigit[2] = "07 0x 01";

    struct Case {
        const char* name;
        std::string results;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"two and one follow-ups; the row above the second-latest is not one", Rows(history),
         counted},
        {"longer rows are read from their first eight characters", Rows(longRows), counted},
        {"a follow-up that is no digit has no count",
         Rows(notDigit),
         {"02 = [7] 00 = [9] 01 = [1]      [791]", "00 = [9] 00 = [8] 00 = [9]      [989]",
          "00 = [8] 00 = [7] 00 = [8]      [878]", "00 = [6] 00 = [6] 00 = [7]      [667]",
          "00 = [5] 00 = [5] 00 = [6]      [556]", "00 = [4] 00 = [4] 00 = [5]      [445]",
          "00 = [3] 00 = [3] 00 = [4]      [334]", "00 = [2] 00 = [2] 00 = [3]      [223]",
          "00 = [1] 00 = [1] 00 = [2]      [112]", "00 = [0] 00 = [0] 00 = [0]      [000]"}},
        {"the second-latest row on line 2: nothing counted",
         Rows({"01 02 03", "04 05 06", "01 02 03", "04 05 06"}), nothing},
        {"fewer than two full rows: nothing counted", Rows({"01 02 03", "04 05", "1", "04 05 0"}),
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CReport> report = Analyse3DFollowers(c.results);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->path, "./3D_FX.txt");
        std::string expected;
        for (const std::string& row : c.rows) expected += row + "\n";
        EXPECT_EQ(report->text, expected);
    }
    // Three rows with no final line end make three lines and give no report.
    EXPECT_FALSE(Analyse3DFollowers("01 02 03\r\n04 05 06\r\n07 08 09"));
}

TEST(RecentFrequencyText, CountsEachNumberInTheThirtyLinesBefore) {
    // Thirty rows holding 01 seven times, 02 five, 03 four, 04 three and 05 twice.
    std::string thirty;
    // Row k holds 01 to 05 only while k is below 7, 5, 4, 3 and 2 in turn, fillers 20 to 24
    // otherwise; each line ends in CR CR LF.
    for (int k = 0; k < 30; ++k) {
        thirty += std::string(k < 7 ? "01" : "20") + (k < 5 ? " 02" : " 21") +
                  (k < 4 ? " 03" : " 22") + (k < 3 ? " 04" : " 23") + (k < 2 ? " 05" : " 24") +
                  "\r\r\n";
    }
    std::string same30;
    for (int k = 0; k < 30; ++k) same30 += "07 08 09 10 11\r\r\n";
    std::string wide31;
    for (int k = 0; k < 31; ++k) wide31 += "01 02 03 04 05 06 07\r\r\n";
    std::string longRow;
    // Twenty copies of a 15-byte group make a 300-byte line, which the reader splits after 255
    // bytes.
    for (int k = 0; k < 20; ++k) longRow += "11 12 13 14 15 ";
    // 29 rows plus the long line's two pieces, both cut to "11 12 13 14 15", make 31 lines, and
    // the second piece finds each of its numbers only in the first.
    std::string rows29;
    for (int k = 0; k < 29; ++k) rows29 += "01 02 03 04 05\r\r\n";

    struct Case {
        const char* name;
        std::string scratch;
        std::string expected;
    };
    const Case cases[] = {
        {"counts sorted, the highest two places wide", thirty + "01 02 03 04 05\r\r\n",
         "01 02 03 04 05 [ 75432]\n"},
        {"a number in all thirty rows fills the two places", same30 + "07 20 21 22 23\r\r\n",
         "07 20 21 22 23 [300000]\n"},
        {"the line 31 back is out of the window",
         same30 + "01 02 03 04 05\r\r\n07 08 20 21 22\r\r\n",
         "01 02 03 04 05 [ 00000]\n07 08 20 21 22 [2929000]\n"},
        {"longer rows are cut to their first 14 bytes", wide31, "01 02 03 04 05 [3030303030]\n"},
        {"thirty counted lines or fewer: empty", same30, ""},
        {"lines under 10 bytes and a last line without line end are not counted",
         same30 + "01 02 \r\r\n1\r\r\n09 09 09 09 09", ""},
        {"a row of 7 characters counts; its line end stays in the 14 bytes, its empty fifth piece "
         "is in every line",
         same30 + "07 08 0\r\r\n", "07 08 0\r\r\n [30303000]\n"},
        {"a line over 255 bytes is read as two pieces", rows29 + longRow + "\r\r\n",
         "11 12 13 14 15 [ 11111]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For "07 08 0\r\r\n" the tokens are "07", "08", "0\r", "\n" and the empty one; the 30
        // earlier lines, cut to 14 bytes, hold no CR or LF, so the counts are 30, 30, 0, 0, 30.
        EXPECT_EQ(RecentFrequencyText(c.scratch), c.expected);
    }
}

TEST(RecentFrequencyText, SlidingCountsMatchTheSubstringSearch) {
    std::mt19937 random(7);
    // Digits, space, CR, LF and tab; sizeof − 1 leaves out the closing NUL.
    const char alphabet[] = "0123456789 \r\n\t";
    for (int round = 0; round < 60; ++round) {
        std::string bytes;
        int lines = 20 + static_cast<int>(random() % 60);
        for (int i = 0; i < lines; ++i) {
            // About one line in seven is up to 299 random bytes, which may hold line ends of their
            // own or run past 255 bytes.
            if (random() % 7 == 0) {
                size_t size = random() % 300;
                for (size_t k = 0; k < size; ++k)
                    bytes += alphabet[random() % (sizeof alphabet - 1)];
            } else {
                for (int f = 0; f < 5 + static_cast<int>(random() % 3); ++f) {
                    char field[4];
                    // Fields 01 to 12 recur often inside a 30-line window.
                    std::snprintf(field, sizeof field, "%02d", 1 + static_cast<int>(random() % 12));
                    bytes += (f ? " " : "") + std::string(field);
                }
            }
            bytes += "\r\r\n";
        }
        // Half the rounds end in a row with no line end, which both readers must drop.
        if (random() % 2) bytes += "01 02 03 04 05";
        ASSERT_EQ(RecentFrequencyText(bytes), PlainRecentFrequency(bytes)) << bytes;
    }
}

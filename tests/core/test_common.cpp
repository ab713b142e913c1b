// GBK byte rules, the private-profile INI rules and the edit-control line model.
#include <gtest/gtest.h>

#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/text_lines.h"
#include "support/test_support.h"

using namespace common;

TEST(Gbk, RoundTripsChineseAndBoxCharacters) {
    const std::string utf8 = "大乐透 ┌─┐│ 22选5";
    std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.substr(0, 2), "\xB4\xF3");  // 大
    EXPECT_EQ(gbk.size(), 21u);               // eight double-byte characters and five single bytes
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(Gbk, UpperCasesAsciiLettersOnly) {
    // 0xB0 0x61 is one double-byte character whose trail byte is 'a'.
    EXPECT_EQ(UpperAscii("\xB0"
                         "a select top 3"),
              "\xB0"
              "a SELECT TOP 3");
    EXPECT_EQ(UpperAscii("ssq\xD6\xD0p5"), "SSQ\xD6\xD0P5");
}

TEST(Gbk, FindNeverMatchesHalfACharacter) {
    // The trail byte 'T' (0x54) of the first character must not start "TOP".
    EXPECT_EQ(FindGbk("\xB0TOP", "TOP"), std::string::npos);
    EXPECT_EQ(FindGbk("\xB0T TOP", "TOP"), 3u);
    EXPECT_TRUE(ContainsGbk("SELECT STOP", "TOP"));
}

TEST(Gbk, UnconvertibleCharactersBecomeOneQuestionMark) {
    EXPECT_EQ(GbkToUtf8(std::string("a\xFF") + "b"), "a?b");
    // Characters outside GBK must never turn into bytes that read as digits.
    EXPECT_EQ(Utf8ToGbk("05\xF0\x9F\x98\x80"
                        "12"),
              "05?12");  // an emoji
    EXPECT_EQ(Utf8ToGbk("\xF0\xA0\x80\x80"
                        "3"),
              "?3");  // CJK extension B
    EXPECT_EQ(Utf8ToGbk("\xE5\xA4"
                        "x"),
              "?x");  // a cut sequence
}

class IniFileTest : public ::testing::Test {
protected:
    testsupport::CTempWorkDir m_dir;
};

TEST_F(IniFileTest, ReadsWithPrivateProfileRules) {
    testsupport::WriteFileBytes("k.ini",
                                "; settings\r\n[Option]\r\nAnalyse_DLT_LINE = 3 \r\n"
                                "Word=abc\r\nNeg=-12x\r\n[command]\r\nCMD1=1 first\r\n"
                                "quoted=\"  q  \"\r\nlong=" +
                                    std::string(300, 'x') + "\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"OPTION", "analyse_dlt_line", "3"}, {"Command", "cmd1", "1 first"},
        {"Command", "quoted", "  q  "},      {"Command", "missing", "dflt"},
        {"Nowhere", "cmd1", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProfileString("k.ini", c.section, c.key, "dflt"), c.expected) << c.key;
    EXPECT_EQ(GetProfileString("k.ini", "command", "long", "").size(), 254u);
    EXPECT_EQ(GetProfileString("absent.ini", "a", "b", "dflt"), "dflt");
    EXPECT_EQ(GetProfileInt("k.ini", "option", "ANALYSE_DLT_LINE", 2), 3);
    EXPECT_EQ(GetProfileInt("k.ini", "option", "Word", 2), 0);
    EXPECT_EQ(GetProfileInt("k.ini", "option", "Neg", 2), -12);
    EXPECT_EQ(GetProfileInt("k.ini", "option", "none", 2), 2);
}

TEST_F(IniFileTest, WriteKeepsTheRestOfTheFile) {
    const std::string before =
        "; players' commands\r\n[OPTION]\r\nAnalyse_DLT_LINE=2\r\nOther = x\r\n\r\n"
        "[Command]\r\ncmd1=1 \xB4\xF3\r\n";
    testsupport::WriteFileBytes("k.ini", before);
    ASSERT_TRUE(WriteProfileString("k.ini", "option", "analyse_dlt_line", "3"));
    std::string after = testsupport::ReadFileBytes("k.ini");
    std::string expected = before;
    expected.replace(expected.find("Analyse_DLT_LINE=2"), 18, "analyse_dlt_line=3");
    EXPECT_EQ(after, expected);

    ASSERT_TRUE(WriteProfileString("k.ini", "OPTION", "New", "v"));
    EXPECT_NE(testsupport::ReadFileBytes("k.ini").find("Other = x\r\nNew=v\r\n\r\n[Command]"),
              std::string::npos);
    ASSERT_TRUE(WriteProfileString("k.ini", "Update", "BaseUrl", "file:///x/"));
    EXPECT_EQ(GetProfileString("k.ini", "update", "baseurl", ""), "file:///x/");
    EXPECT_EQ(GetProfileString("k.ini", "Command", "cmd1", ""), "1 \xB4\xF3");
}

TEST_F(IniFileTest, WriteCreatesMissingFile) {
    ASSERT_TRUE(WriteProfileString("new.ini", "OPTION", "Analyse_DLT_LINE", "3"));
    EXPECT_EQ(testsupport::ReadFileBytes("new.ini"), "[OPTION]\r\nAnalyse_DLT_LINE=3\r\n");
}

TEST(LeadingInt, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"5 大乐透", 5}, {"  12abc", 12}, {"-3", -3}, {"+7", 7},
                          {"abc", 0},      {"", 0},         {"007", 7}};
    for (const Case& c : cases) EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
}

TEST(TextLines, SplitsLikeAnEditControl) {
    struct Case {
        const char* name;
        std::string text;
        int count;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty text has one empty line", "", 1, {""}},
        {"trailing CR LF adds an empty line", "01 02\r\n03\r\n", 3, {"01 02", "03", ""}},
        {"no trailing break", "a\r\nb", 2, {"a", "b"}},
        {"lone LF is no break", "a\nb", 1, {"a\nb"}},
    };
    for (const Case& c : cases) {
        CTextLines lines(c.text);
        EXPECT_EQ(lines.GetLineCount(), c.count) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines.GetLine(static_cast<int>(i)), c.lines[i]) << c.name;
    }
    std::string longLine(300, '1');
    CTextLines l(longLine);
    EXPECT_EQ(l.GetLine(0).size(), 255u);
    EXPECT_EQ(l.GetLine(0, 20).size(), 20u);
    EXPECT_EQ(l.GetLine(5), "");
}

TEST(TextMode, StoresLfAsCrLf) { EXPECT_EQ(ToTextMode("a\nb\r\n"), "a\r\nb\r\r\n"); }

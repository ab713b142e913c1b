// kestova-cli count, index and analyse end to end: the built program on
// results files in a temporary working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text_lines.h"
#include "kestova/analysis/analysis.h"
#include "support/test_support.h"

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

std::string Cli() { return testsupport::BinaryDir() + "/kestova-cli"; }

// Twelve Super Lotto draws from the shipped history, as a query lists them.
const char kRows[] =
    "22 24 29 31 35 04 11\n15 22 31 34 35 05 12\n03 04 18 23 32 01 06\n"
    "05 11 20 28 33 02 09\n03 11 24 30 35 01 09\n05 11 20 28 33 07 10\n"
    "03 11 24 30 35 04 11\n05 11 20 28 33 05 12\n01 06 18 22 27 01 06\n"
    "05 11 20 28 33 02 09\n03 11 24 30 35 01 09\n05 11 20 28 33 02 09\n";

std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class CliAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FileExists(Cli())) << "build the kestova-cli target first";
    }
    // Runs kestova-cli with args in the working folder; stderr joins stdout.
    int Run(const std::string& args, std::string* out) {
        return testsupport::RunCommand("'" + Cli() + "' " + args + " 2>&1", out);
    }
    testsupport::CTempWorkDir m_dir;
};

}  // namespace

TEST_F(CliAnalysisTest, CountAndIndexPrintTheReplacedResults) {
    WriteFileBytes("front.txt", "01 02 03 04 05\n01 02 03 04 06\n");
    WriteFileBytes("front-crlf.txt", "01 02 03 04 05\r\n01 02 03 04 06\r\n");
    WriteFileBytes("pairs.txt", u8"03 07\n07 03\n大乐 01\n13 05\n11 12");
    std::string zeros;
    for (int n = 7; n <= 35; ++n) zeros += (n < 10 ? "0" : "") + std::to_string(n) + " = 0\n";
    const std::string counted = "01 = 2\n02 = 2\n03 = 2\n04 = 2\n\n05 = 1\n06 = 1\n\n" + zeros;
    struct Case {
        const char* name;
        std::string args;
        std::string expected;
    };
    const Case cases[] = {
        {"count of a file with LF line ends", "count front.txt", counted},
        {"count of a file with CR LF line ends", "count front-crlf.txt", counted},
        {"count from stdin", "count < front.txt", counted},
        {"count from stdin named -", "count - < front.txt", counted},
        {"count of an empty text prints nothing", "count < /dev/null", ""},
        // The Chinese line is five characters on the screen but seven GBK bytes.
        {"index keeps lines of five characters", "index pairs.txt",
         "03 07 25\n07 03 25\n13 05 -1\n11 12 66\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(Run(c.args, &out), 0) << out;
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(CliAnalysisTest, AnalyseWritesTheReportsOfTheGameIntoTheFolder) {
    ASSERT_EQ(mkdir("work", 0755), 0);
    WriteFileBytes("rows.txt", kRows);
    WriteFileBytes("work/Kestova.ini", "[OPTION]\r\nAnalyse_DLT_LINE=3\r\n");
    const std::string rows = Crlf(kRows);
    struct Case {
        const char* name;
        std::string args;
        std::string printed;
        int depth;  // of the position report, 0 if none
    };
    const Case cases[] = {
        {"Super Lotto, depth from the folder's settings",
         "--dir work analyse --sql 'select top 12 * from dlt' rows.txt",
         "./Analyse_gap.txt\n./Analyse_123.txt\n./DLT_FX_QS.txt\n./DLT_FX.txt\n", 3},
        {"depth given on the command line", "--dir work analyse --depth 2 --sql dlt - < rows.txt",
         "./Analyse_gap.txt\n./Analyse_123.txt\n./DLT_FX_QS.txt\n./DLT_FX.txt\n", 2},
        {"Double Color Ball", "--dir work analyse --sql=SSQ --depth=3 rows.txt",
         "./Analyse_gap.txt\n./Analyse_123.txt\n./SSQ_FX_QS.txt\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(Run(c.args, &out), 0) << out;
        EXPECT_EQ(out, c.printed);
        std::vector<kestova::CReport> gaps = kestova::AnalyseGaps(rows, c.args, 7);
        ASSERT_EQ(gaps.size(), 2u);
        EXPECT_EQ(ReadFileBytes("work/Analyse_gap.txt"), common::ToTextMode(gaps[0].text));
        EXPECT_EQ(ReadFileBytes("work/Analyse_123.txt"), common::ToTextMode(gaps[1].text));
        const bool ssq = c.args.find("SSQ") != std::string::npos;
        EXPECT_EQ(ReadFileBytes(ssq ? "work/SSQ_FX_QS.txt" : "work/DLT_FX_QS.txt"),
                  common::ToTextMode(
                      kestova::AnalysePositionFollowers(rows, ssq ? "ssq" : "dlt", c.depth)->text));
    }
    EXPECT_EQ(ReadFileBytes("work/dlt.txt"), common::ToTextMode(rows));
    EXPECT_EQ(ReadFileBytes("work/Analyse_gap.txt").substr(0, 59),
              "15 22 31 34 35 05 12 :   -7,  -2,   2,   3,   0,   1,   1\r\n");
}

TEST_F(CliAnalysisTest, AnalyseTellsWhatWentWrong) {
    WriteFileBytes("rows.txt", kRows);
    ASSERT_EQ(mkdir("blocked", 0755), 0);
    ASSERT_EQ(mkdir("blocked/dlt.txt", 0755), 0);
    struct Case {
        const char* name;
        std::string args;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"no SQL box text", "analyse rows.txt", 2,
         "kestova-cli: analyse needs --sql SQL (the SQL box's text; it names the game)\n"
         "Try 'kestova-cli --help'.\n"},
        {"a depth other than 2 or 3", "analyse --sql dlt --depth 4 rows.txt", 2,
         "kestova-cli: --depth is 2 or 3\nTry 'kestova-cli --help'.\n"},
        {"a results file that does not exist", "analyse --sql dlt missing.txt", 1,
         "kestova-cli: cannot read 'missing.txt'\n"},
        {"the scratch copy cannot be created", "--dir blocked analyse --sql dlt rows.txt", 1,
         "./Analyse_gap.txt\n./Analyse_123.txt\n./DLT_FX_QS.txt\n"
         "kestova-cli: can't create file dlt.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(Run(c.args, &out), c.status);
        EXPECT_EQ(out, c.output);
    }
}

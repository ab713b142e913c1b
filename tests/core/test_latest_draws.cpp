// The latest-draw table on a real draw database, byte for byte: the heading
// for a given UTC day, the eight rows from the program's queries, and what a
// game without a draw (or with a broken table) shows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "common/gbk.h"
#include "kestova/app/run_query.h"
#include "kestova/update/latest_draws.h"
#include "support/fakes.h"
#include "support/test_support.h"

using common::Gbk;
using kestova::CTrendState;
using kestova::UtcDate;

using testsupport::CFixedClock;

namespace {

class CRecordingHost : public kestova::ITrendHost, public kestova::IProgress {
public:
    void PullMembers() override {}
    void PushMembers() override {}
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    std::string GetCaption() override { return m_caption; }
    void SetCaption(const std::string& text) override { m_caption = text; }
    std::string GetSqlBoxText() { return ""; }
    void SetResultsBoxText(const std::string& text) { m_resultsBox = text; }

    std::vector<std::string> m_messages;
    std::string m_caption = "Kestova";
    std::string m_resultsBox;
};

// The work of button 1021 as the window does it: the table on the box itself,
// the members mirroring the queries.
void ShowLatestDraws(CTrendState& state, CRecordingHost& host, kestova::IClock& clock) {
    kestova::CWindowQueryMirror mirror(state);
    host.SetResultsBoxText(kestova::LatestDrawsText(state.m_database, clock, host, &mirror));
}

void ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(message);
}

// The table for the fixture rows on Sunday 23 August 2026, in UTF-8.
std::vector<std::string> FixtureTable() {
    return {
        "┌──────────────────────┐", "│  2026.08.23                          星期日│",
        "├─────────┬────────────┤", "│名  称 日 期 期 数│开         奖         号│",
        "├─────────┼────────────┤", "│大乐透 08.22 26095│03 12 19 25 33 + 04 11  │",
        "├─────────┼────────────┤", "│排列五 08.22 26224│9 1 2 4 0               │",
        "├─────────┼────────────┤", "│排列三 08.22 26224│0 1 2                   │",
        "├─────────┼────────────┤", "│七星彩 08.21 26096│1 4 2 6 9 5 5           │",
        "├─────────┼────────────┤", "│22选5  08.20 26221│03 07 10 14 18          │",
        "├─────────┼────────────┤", "│双色球 08.20 26096│01 04 16 22 26 31 + 04  │",
        "├─────────┼────────────┤", "│福彩3D 08.21 26223│9 4 8                   │",
        "├─────────┼────────────┤", "│七乐彩 08.21 26096│05 14 17 24 26 28 29 +16│",
        "└─────────┴────────────┘",
    };
}

std::string JoinGbkLines(const std::vector<std::string>& utf8Lines) {
    std::string text;
    for (const std::string& line : utf8Lines) text += Gbk(line) + "\r\n";
    return text;
}

class LatestDrawsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CreateDrawDatabase("DLT.db");
        ExecSql("DLT.db", testsupport::ReadFileBytes(std::string(KESTOVA_TEST_DATA) +
                                                     "/update/latest_rows.sql"));
    }
    bool Open() {
        return m_state.m_database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db");
    }
    testsupport::CTempWorkDir m_dir;
    CRecordingHost m_host;
    CTrendState m_state{m_host};
};

}  // namespace

TEST_F(LatestDrawsTest, TableMatchesByteForByte) {
    const std::string noDraw = std::string("│22选5 ") + kestova::kNoDrawRow;
    struct Case {
        const char* name;
        UtcDate date;
        const char* setupSql;
        int changedLine;  // -1: none
        std::string changedText;
        size_t messages;
    };
    const Case cases[] = {
        {"every game on a Sunday", {2026, 8, 23, 0}, "", -1, "", 0},
        {"one-digit month and day on a Thursday",
         {2026, 3, 5, 4},
         "",
         1,
         "│  2026.03.05                          星期四│",
         0},
        {"a Saturday in January",
         {2027, 1, 9, 6},
         "",
         1,
         "│  2027.01.09                          星期六│",
         0},
        {"22/5 table without draws", {2026, 8, 23, 0}, "DELETE FROM t22x5;", 13, noDraw, 0},
        {"missing 7LC table reported, row kept",
         {2026, 8, 23, 0},
         "DROP TABLE \"7lc\";",
         19,
         std::string("│七乐彩") + kestova::kNoDrawRow,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setupSql) ExecSql("DLT.db", c.setupSql);
        ASSERT_TRUE(Open()) << m_state.m_database.GetErrorText();
        m_host.m_messages.clear();

        std::vector<std::string> lines = FixtureTable();
        if (c.changedLine >= 0) lines[static_cast<size_t>(c.changedLine)] = c.changedText;
        CFixedClock clock(c.date);
        std::string text = kestova::LatestDrawsText(m_state.m_database, clock, m_host);
        EXPECT_EQ(common::GbkToUtf8(text), common::GbkToUtf8(JoinGbkLines(lines)));
        EXPECT_TRUE(text == JoinGbkLines(lines));
        EXPECT_EQ(m_host.m_messages.size(), c.messages);

        // 21 lines of 48 bytes, each ended by CR LF, whatever the tables hold.
        ASSERT_EQ(text.size(), 21u * 50u);
        for (size_t i = 0; i < 21; ++i) EXPECT_EQ(text.substr(i * 50 + 48, 2), "\r\n") << i;

        m_state.m_database.Close();
        if (*c.setupSql) {
            std::remove("DLT.db");
            SetUp();
        }
    }
}

TEST_F(LatestDrawsTest, ShowSetsTheResultsBoxAndChangesNothing) {
    ASSERT_TRUE(Open());
    CFixedClock clock({2026, 8, 23, 0});
    ShowLatestDraws(m_state, m_host, clock);
    const std::string first = m_host.m_resultsBox;
    EXPECT_EQ(first, JoinGbkLines(FixtureTable()));
    // The bound text is RunQuery's: the row of the last query, not the table.
    EXPECT_EQ(m_state.m_strResults, Gbk(" 08.21 26096│05 14 17 24 26 28 29 +16│\r\n"));

    m_host.m_resultsBox.clear();
    ShowLatestDraws(m_state, m_host, clock);
    EXPECT_EQ(m_host.m_resultsBox, first);
    EXPECT_TRUE(m_host.m_messages.empty());
}

// The draw import on real draw files and a real database: which lines become
// rows, what the rows hold, the progress caption, and a run that is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/gbk.h"
#include "kestova/app/run_query.h"
#include "kestova/update/draw_import.h"
#include "support/fakes.h"
#include "support/test_support.h"
#include "support/window_work.h"

using kestova::GameCode;
using testsupport::ImportDrawFile;

using testsupport::CFakeHost;

namespace {

// Every test opens DLT.db in its current working directory, which each test sets to a fresh
// temporary folder.
const char kConnection[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db";

// Rows of a table as "qs|rq|h1|...", in the order they were stored.
std::string StoredRows(const std::string& table) {
    sqlite3* db = nullptr;
    // A separate read-only connection sees only what the import's connection has committed.
    sqlite3_open_v2("DLT.db", &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    // Ordering by rowid makes the text follow insertion order. A NULL column comes out as empty
    // text, which is why DLT rows end in a bare "|". If the statement fails to prepare, the result
    // is an empty string, the same as an empty table.
    if (sqlite3_prepare_v2(db, ("select * from \"" + table + "\" order by rowid").c_str(), -1,
                           &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* t = sqlite3_column_text(stmt, i);
                out += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
            }
            out += "\n";
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Returns -1 when the count cannot be prepared or stepped. It takes an already open handle so the
// kill test can poll many times without reopening.
int RowCount(sqlite3* db, const std::string& table) {
    sqlite3_stmt* stmt = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, ("select count(*) from \"" + table + "\"").c_str(), -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

std::string FirstLines(const std::string& path, int lines) {
    // Binary mode keeps each CR. getline removes only the LF and the loop adds one back, so CR LF
    // lines are copied unchanged.
    std::ifstream in(path, std::ios::binary);
    std::string out, line;
    for (int i = 0; i < lines && std::getline(in, line); ++i) out += line + "\n";
    return out;
}

class ImportTest : public ::testing::Test {
protected:
    // Every test runs against a newly created DLT.db that m_state's database already has open.
    void SetUp() override {
        testsupport::CreateDrawDatabase("DLT.db");
        ASSERT_TRUE(m_state.m_database.Open(kConnection)) << m_state.m_database.GetErrorText();
    }

    // Members are built in declaration order, so the temporary folder exists before the state and
    // its database do, and the state is built on the host declared before it.
    testsupport::CTempWorkDir m_dir;
    CFakeHost m_host;
    kestova::CTrendState m_state{m_host};
};

// One stored draw, issue 07002. Lines in the file under test are judged against it as the newest
// stored issue.
const char kStored[] = "07002 2007-06-02 15 22 31 34 35 05 12\n";

}  // namespace

// Each case starts with its own folder, database, host and state, so no rows or captions carry
// over from the case before.
TEST_F(ImportTest, JudgesEachLineOfASuperLottoFile) {
    const std::string line3 = "07003 2007-06-04 03 04 18 23 32 01 06";
    const std::string row3 = "07003|2007-06-04|3|4|18|23|32|1|6|\n";
    const std::string line4 = "07004 2007-06-06 06 10 16 17 25 02 04";
    const std::string row4 = "07004|2007-06-06|6|10|16|17|25|2|4|\n";
    struct Case {
        const char* name;
        std::string stored;  // draw file imported first, "" for an empty table
        std::string file;
        std::string rows;  // rows added, in the order they were stored
        // A line counts as offered even when its insert then fails, as the duplicate and
        // bad-number cases show.
        int offered;       // lines offered for insertion
        size_t messages;
    };
    std::string longLine = line3;
    // Padding line3 to 254 bytes and expecting both draws means the reader ends a line after 254
    // bytes and judges the remaining bytes as a line of their own.
    longLine.resize(254, ' ');
    longLine += line4 + "\r\n";  // 293 bytes: the first 254, then the rest
    // A tab does not split fields, so "07003\t2007-06-04" is one field. That line then has eight
    // fields and is skipped, but with a spare field it has nine, is offered, and fails because "x"
    // stands where the date goes. A zero byte cuts the line to eight fields. Only issues newer
    // than 07002 are offered. A repeated issue and a letter in a number each cost one message
    // without stopping the later lines.
    const Case cases[] = {
        {"empty table takes every numbered line", "",
         "07001 2007-05-30 22 24 29 31 35 04 11\n" + std::string(kStored),
         "07001|2007-05-30|22|24|29|31|35|4|11|\n07002|2007-06-02|15|22|31|34|35|5|12|\n", 2, 0},
        {"heading line", kStored,
         common::Gbk("期号 开奖日期 前区1 前区2 前区3 前区4 前区5 后区1 后区2\r\n") + line3 +
             "\r\n",
         row3, 1, 0},
        {"newest draw first", kStored, line4 + "\r\n" + line3 + "\r\n" + kStored, row4 + row3, 2,
         0},
        {"twelve fields use nine", kStored, line3 + " 99 x " + common::Gbk("备注") + "\r\n", row3,
         1, 0},
        {"nine fields ending in CR LF", kStored, line3 + "\r\n", row3, 1, 0},
        {"LF only and blank lines", kStored, "\n   \n" + line3 + "\n\n", row3, 1, 0},
        {"eight fields skipped", kStored, "07003 2007-06-04 03 04 18 23 32 01\r\n", "", 0, 0},
        {"equal issue skipped, next added", kStored,
         "07002 2007-06-02 01 02 03 04 05 06 07\r\n" + line3 + "\r\n", row3, 1, 0},
        {"older issue skipped", kStored, "07001 2007-05-30 22 24 29 31 35 04 11\r\n", "", 0, 0},
        {"tab joins issue and date", kStored, "07003\t2007-06-04 03 04 18 23 32 01 06\r\n", "", 0,
         0},
        {"tab with a spare field offered, refused for its date", kStored,
         "07003\t2007-06-04 x 04 18 23 32 01 06 07\r\n", "", 1, 1},
        {"300-byte line judged as two", kStored, longLine, row3 + row4, 2, 0},
        {"no line end after the last line", kStored, line3, row3, 1, 0},
        {"same issue twice refused by the key", kStored, line3 + "\r\n" + line3 + "\r\n", row3, 2,
         1},
        {"letters in a number field", kStored,
         "07003 2007-06-04 03 xx 18 23 32 01 06\r\n" + line4 + "\r\n", row4, 2, 1},
        {"zero byte ends the line", kStored,
         std::string("07003 2007-06-04 03 04 18 23 32 01") + '\0' + " 06\r\n", "", 0, 0},
        {"issue without digits", kStored, "x7003 2007-06-04 03 04 18 23 32 01 06\r\n", "", 0, 0},
    };
    for (const Case& c : cases) {
        testsupport::CTempWorkDir dir;
        testsupport::CreateDrawDatabase("DLT.db");
        CFakeHost host;
        kestova::CTrendState state(host);
        ASSERT_TRUE(state.m_database.Open(kConnection));
        // Importing the stored file first sets the newest issue. The snapshot taken next lets each
        // case compare only the rows it adds.
        if (!c.stored.empty()) {
            testsupport::WriteFileBytes("stored.txt", c.stored);
            ImportDrawFile(state, GameCode::DLT, "stored.txt");
        }
        const std::string before = StoredRows("dlt");
        // Clearing the host's records leaves only what the run under test reports.
        host.messages.clear();
        host.captions.clear();
        testsupport::WriteFileBytes("dlt.txt", c.file);

        EXPECT_EQ(ImportDrawFile(state, GameCode::DLT, "dlt.txt"), c.offered) << c.name;
        EXPECT_EQ(StoredRows("dlt"), before + c.rows) << c.name;
        EXPECT_EQ(host.messages.size(), c.messages) << c.name;
        EXPECT_EQ(host.caption, "Kestova") << c.name;
        // The last caption restores the title. The one before it is the final progress caption,
        // whose count must equal the lines offered. A run that offers nothing shows no progress,
        // so this is checked only when something was offered.
        if (c.offered > 0) {
            ASSERT_GE(host.captions.size(), 2u) << c.name;
            EXPECT_EQ(host.captions[host.captions.size() - 2],
                      common::Gbk("大乐透正在更新数据库 ") + std::to_string(c.offered))
                << c.name;
        }
    }
}

TEST_F(ImportTest, ReadsAGbkFileWithHeadingNewestFirst) {
    testsupport::WriteFileBytes("stored.txt", kStored);
    ImportDrawFile(m_state, GameCode::DLT, "stored.txt");
    m_host.captions.clear();
    // The heading line is skipped and the two newer draws are stored in file order, so 07005 comes
    // before 07004.
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::DLT,
                             std::string(KESTOVA_TEST_DATA) + "/dlt_newest_first_gbk.txt"),
              2);
    EXPECT_EQ(StoredRows("dlt"),
              "07002|2007-06-02|15|22|31|34|35|5|12|\n"
              "07005|2007-06-09|1|9|19|20|30|2|11|\n"
              "07004|2007-06-06|6|10|16|17|25|2|4|\n");
    EXPECT_TRUE(m_host.messages.empty());
    // There is one progress caption per offered line, with a running count, followed by the
    // restored title.
    const std::vector<std::string> captions = {common::Gbk("大乐透正在更新数据库 1"),
                                               common::Gbk("大乐透正在更新数据库 2"), "Kestova"};
    EXPECT_EQ(m_host.captions, captions);
    // RunQuery's side effects: the last statement was an insert.
    EXPECT_EQ(m_state.m_strResults, "");
}

TEST_F(ImportTest, FillsTheColumnsOfEveryGame) {
    struct Case {
        GameCode game;
        const char* line;
        const char* row;
        const char* progress;
    };
    // Numeric columns drop leading zeros, so 03 becomes 3, while the issue keeps them. Fields
    // beyond a game's count, like SSQ's trailing "x", are ignored. Tables with fewer columns than
    // DLT have no trailing empty column.
    const Case cases[] = {
        {GameCode::SSQ, "03001 2003-02-23 10 11 12 13 26 28 11 x",
         "03001|2003-02-23|10|11|12|13|26|28|11\n", "双色球正在更新数据库 1"},
        {GameCode::P5, "04001 2004-11-14 9 2 8 8 2", "04001|2004-11-14|9|2|8|8|2\n",
         "排列五正在更新数据库 1"},
        {GameCode::P3, "04001 2004-11-14 1 9 2", "04001|2004-11-14|1|9|2\n",
         "排列三正在更新数据库 1"},
        {GameCode::D3, "2004001 2004-10-18 0 7 0 1 2 3", "2004001|2004-10-18|0|7|0|1|2|3\n",
         "3D正在更新数据库 1"},
        {GameCode::T22X5, "04001 2004-01-01 01 05 09 17 22", "04001|2004-01-01|1|5|9|17|22\n",
         "22选5正在更新数据库 1"},
        {GameCode::X7C, "04101 2004-05-21 8 5 5 8 5 1 1", "04101|2004-05-21|8|5|5|8|5|1|1\n",
         "七星彩正在更新数据库 1"},
        {GameCode::L7C, "07001 2007-01-03 04 14 19 22 26 29 30 11",
         "07001|2007-01-03|4|14|19|22|26|29|30|11\n", "七乐彩正在更新数据库 1"},
    };
    for (const Case& c : cases) {
        const std::string table = kestova::Game(c.game).table;
        m_host.captions.clear();
        // Each game reads a file named after its table, so the games' files never collide within
        // the shared folder.
        testsupport::WriteFileBytes(table + ".txt", std::string(c.line) + "\r\n");
        EXPECT_EQ(ImportDrawFile(m_state, c.game, table + ".txt"), 1) << table;
        EXPECT_EQ(StoredRows(table), c.row) << table;
        // Two captions: one progress caption for the single line, then the restored title.
        ASSERT_EQ(m_host.captions.size(), 2u) << table;
        EXPECT_EQ(m_host.captions[0], common::Gbk(c.progress)) << table;
        // A second run finds the issue stored and adds nothing.
        EXPECT_EQ(ImportDrawFile(m_state, c.game, table + ".txt"), 0) << table;
    }
    EXPECT_TRUE(m_host.messages.empty()) << m_host.messages.front();
}

TEST_F(ImportTest, MissingFileChangesNothing) {
    // These values would change if the import got as far as running a query or showing progress,
    // so keeping them proves that it never did.
    m_state.m_strResults = "old\r\n";
    m_host.caption = "before";
    // The game-only form reads the game's default file under draws/, which a fresh folder lacks.
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::DLT), 0);  // draws/dlt.txt does not exist
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::SSQ, "no/such/file.txt"), 0);
    // A folder in place of the file opens on this system but reads nothing.
    std::filesystem::create_directory("folder.txt");
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::P3, "folder.txt"), 0);
    EXPECT_EQ(m_host.caption, "before");
    EXPECT_EQ(m_state.m_strResults, "old\r\n");  // not even the newest-issue query ran
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(StoredRows("dlt"), "");
}

TEST_F(ImportTest, ReadsTheGamesDrawFileByDefault) {
    std::filesystem::create_directory("draws");
    testsupport::WriteFileBytes("draws/p3.txt", "04001 2004-11-14 1 9 2\r\n");
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::P3), 1);
    // For P3 the default path is draws/p3.txt, named after the table.
    EXPECT_EQ(StoredRows("p3"), "04001|2004-11-14|1|9|2\n");
}

TEST_F(ImportTest, GoesOnFromWhereAnInterruptedImportStopped) {
    const std::string shipped = testsupport::SourceDir() + "/resources/draws/p3.txt";
    const std::string whole = testsupport::ReadFileBytes(shipped);
    // The total counts LF bytes, so it equals the number of lines only when the last line ends in
    // LF.
    const int total = static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    testsupport::WriteFileBytes("half.txt", FirstLines(shipped, total / 2));

    // Half the file, then the whole: only the second half is offered.
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::P3, "half.txt"), total / 2);
    EXPECT_EQ(ImportDrawFile(m_state, GameCode::P3, shipped), total - total / 2);
    EXPECT_TRUE(m_host.messages.empty());
    // The fixture's connection is closed before a nested temporary folder with a new DLT.db takes
    // over as the working directory.
    m_state.m_database.Close();

    // A process killed in the middle of an import.
    testsupport::CTempWorkDir dir;
    testsupport::CreateDrawDatabase("DLT.db");
    // The child imports on its own connection while the parent polls up to 5000 times, about 1 ms
    // apart, until at least 50 rows are committed, then kills the child mid-run. The child leaves
    // with _exit, so it runs none of the exit handlers or static destructors it shares with the
    // parent's test process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFakeHost host;
        kestova::CTrendState state(host);
        // Exit code 3 marks a failed open. The parent checks only that the child died by signal.
        if (!state.m_database.Open(kConnection)) _exit(3);
        ImportDrawFile(state, GameCode::P3, shipped);
        _exit(0);
    }
    sqlite3* raw = nullptr;
    sqlite3_open_v2("DLT.db", &raw, SQLITE_OPEN_READONLY, nullptr);
    int seen = 0;
    for (int i = 0; i < 5000 && seen < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen = RowCount(raw, "p3");
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    sqlite3_close(raw);
    // A child that finished on its own was not signaled, and then nothing here shows an
    // interrupted import.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it could be killed";

    CFakeHost host;
    kestova::CTrendState state(host);
    ASSERT_TRUE(state.m_database.Open(kConnection));
    // RunQuery returns the count as text, hence stoi.
    const int kept = std::stoi(kestova::RunQuery(state, "select count(*) from p3"));
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, total);
    // The rows kept are the file's first lines, each whole.
    EXPECT_EQ(StoredRows("p3").substr(0, 23), "04001|2004-11-14|1|9|2\n");
    // The resumed run offers exactly the lines the killed run did not commit, which brings the
    // table to the file's full line count.
    EXPECT_EQ(ImportDrawFile(state, GameCode::P3, shipped), total - kept);
    EXPECT_EQ(std::stoi(kestova::RunQuery(state, "select count(*) from p3")), total);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    sqlite3_open_v2("DLT.db", &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // integrity_check returns a single row reading "ok" when the file survived the kill without
    // damage.
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// Another program adds rows while the import runs, as a second update started
// at the same time does: it stores some of the file's draws first, right after
// the import has read its newest issue. Those rows are no failure; the other
// failures of the run are told once, together.
TEST_F(ImportTest, RowsAnotherProgramStoredFirstAreSkippedAndFailuresToldOnce) {
    // The other program's connection stores 04003 and 04005 of the file.
    class COtherProgram : public kestova::IQueryObserver {
    public:
        void OnStatement(const kestova::CQueryResult&, const std::string&) override {
            // The post-increment lets only the first statement observed store the other program's
            // rows through a second connection. Every later call returns at once.
            if (m_done++) return;
            sqlite3* db = nullptr;
            sqlite3_open("DLT.db", &db);
            sqlite3_exec(db,
                         "insert into p3 values ('04003','2004-11-16',5,6,7);"
                         "insert into p3 values ('04005','2004-11-18',0,0,1);",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        int m_done = 0;
    } other;
    struct Case {
        const char* name;
        std::string file;
        kestova::ImportCounts counts;  // offered, stored, alreadyStored, failed
        std::vector<std::string> messageParts;
    };
    const std::string lines =
        "04001 2004-11-14 1 9 2\r\n04002 2004-11-15 3 9 4\r\n"
        "04003 2004-11-16 5 6 7\r\n04004 2004-11-17 8 8 8\r\n"
        "04005 2004-11-18 0 0 1\r\n";
    // In the first case, three rows are stored and the two the other program stored are counted as
    // already stored, with no message. The second case adds three failures: a repeated 04004 line,
    // an "x" number and an impossible date. They are reported in one message that carries the
    // unique-key error text and a second part holding the number 2, one fewer than the three
    // failures counted.
    const Case cases[] = {
        {"only the other program's rows", lines, {5, 3, 2, 0}, {}},
        {"and a line twice, a bad number, a bad date",
         lines + "04004 2004-11-17 8 8 8\r\n04006 2004-11-19 x 1 2\r\n04007 2004-02-30 1 1 1\r\n",
         {8, 3, 2, 3},
         {"UNIQUE constraint failed: p3.QS", common::Gbk("另有 2 条语句也未能执行。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CTempWorkDir dir;
        testsupport::CreateDrawDatabase("DLT.db");
        CFakeHost host;
        kestova::CAdoDatabase db;
        ASSERT_TRUE(db.Open(kConnection));
        testsupport::WriteFileBytes("p3.txt", c.file);
        // Resetting the flag makes the first statement of each case trigger the other program
        // again.
        other.m_done = 0;
        kestova::ImportCounts counts;
        // This form takes the database, the host in both of its roles, the observer and a counts
        // record, and returns the offered count.
        EXPECT_EQ(kestova::ImportDrawFile(db, GameCode::P3, "p3.txt", host, host, &other, &counts),
                  c.counts.offered);
        EXPECT_EQ(counts.offered, c.counts.offered);
        EXPECT_EQ(counts.stored, c.counts.stored);
        EXPECT_EQ(counts.alreadyStored, c.counts.alreadyStored);
        EXPECT_EQ(counts.failed, c.counts.failed);
        // Every row of these files is 23 bytes of text, like the sample, so the length proves
        // exactly five rows: 04001 to 04005, whichever connection stored them.
        EXPECT_EQ(StoredRows("p3").size(), std::string("04001|2004-11-14|1|9|2\n").size() * 5);
        if (c.messageParts.empty()) {
            EXPECT_TRUE(host.messages.empty()) << host.messages.front();
        } else {
            ASSERT_EQ(host.messages.size(), 1u);
            for (const std::string& part : c.messageParts)
                EXPECT_NE(host.messages[0].find(part), std::string::npos) << host.messages[0];
        }
    }
}

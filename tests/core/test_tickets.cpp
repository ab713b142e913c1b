// The player's tickets: CSV text both ways, the results text as CSV, and the
// MyTickets table on a real database file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/csv.h"
#include "common/gbk.h"
#include "kestova/db/ado_database.h"
#include "kestova/db/query.h"
#include "kestova/db/working_folder.h"
#include "kestova/tickets/ticket_store.h"
#include "support/test_support.h"

using common::Gbk;
using kestova::CAdoDatabase;
using kestova::GameCode;
using kestova::tickets::CStoredTicket;
using kestova::tickets::CTicketStore;

namespace {

// --- CSV text -------------------------------------------------------------------

struct CsvCase {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
};

TEST(Csv, ReadsWhatSpreadsheetsWrite) {
    const std::vector<CsvCase> cases = {
        {"plain LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"CR LF and a BOM", "\xEF\xBB\xBF" "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"old Mac CR", "a\rb", {{"a"}, {"b"}}, {1, 2}},
        {"no line end at the end", "a,b", {{"a", "b"}}, {1}},
        {"quoted comma and quote", "\"1,2,3\",\"say \"\"hi\"\"\"\n", {{"1,2,3", "say \"hi\""}}, {1}},
        {"line break inside quotes", "\"x\r\ny\",z\r\nnext\r\n", {{"x\r\ny", "z"}, {"next"}}, {1, 3}},
        {"empty fields", ",a,,\n", {{"", "a", "", ""}}, {1}},
        {"blank and comma-only rows left out", "a\n\n,,,\r\nb\n", {{"a"}, {"b"}}, {1, 4}},
        {"quoted empty field", "\"\",x\n", {{"", "x"}}, {1}},
    };
    for (const CsvCase& c : cases) {
        std::vector<common::CCsvRow> rows;
        int errorLine = -1;
        ASSERT_TRUE(common::ParseCsv(c.text, rows, errorLine)) << c.name;
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].fields, c.rows[i]) << c.name << " row " << i;
            EXPECT_EQ(rows[i].line, c.lines[i]) << c.name << " row " << i;
        }
    }
}

TEST(Csv, NamesTheLineOfABrokenQuote) {
    std::vector<common::CCsvRow> rows;
    int errorLine = 0;
    EXPECT_FALSE(common::ParseCsv("a\nb\n\"open,x\nmore\n", rows, errorLine));
    EXPECT_EQ(errorLine, 3);
    EXPECT_FALSE(common::ParseCsv("a\n\"x\"y,z\n", rows, errorLine));
    EXPECT_EQ(errorLine, 2);
}

TEST(Csv, WritesFieldsQuotedOnlyWhenNeeded) {
    EXPECT_EQ(common::CsvField("plain text"), "plain text");
    EXPECT_EQ(common::CsvField("1,2,3"), "\"1,2,3\"");
    EXPECT_EQ(common::CsvField("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(common::CsvField("a\nb"), "\"a\nb\"");
    EXPECT_EQ(common::CsvRow({"a", "\"b\""}), "a,\"b\"\r\n");
    // What is written reads back the same.
    const std::vector<std::string> fields = {"x,y", "\"q\"", "line\r\nbreak", "", "组三 1 2 3"};
    std::vector<std::string> written;
    for (const std::string& f : fields) written.push_back(common::CsvField(f));
    std::vector<common::CCsvRow> rows;
    int errorLine = 0;
    ASSERT_TRUE(common::ParseCsv(common::CsvRow(written), rows, errorLine));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fields, fields);
}

TEST(Csv, TellsUtf8FromGbk) {
    EXPECT_TRUE(common::IsUtf8("ascii only"));
    EXPECT_TRUE(common::IsUtf8("组三 大乐透"));
    EXPECT_FALSE(common::IsUtf8(Gbk("组三 大乐透")));
    EXPECT_FALSE(common::IsUtf8("\xE4\xB8"));      // cut short
    EXPECT_FALSE(common::IsUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(common::IsUtf8("\xED\xA0\x80"));  // a surrogate
}

TEST(Csv, ResultsTextSplitsAsTheResultsAreJoined) {
    // Issues with a leading zero and texts stay text; numbers stay numbers; a
    // null (two spaces in a row) is an empty field.
    const std::string results = Gbk("09121 2009-10-12 1 22 35  7\r\n25001 大乐透 -3 0.5 007\r\n");
    EXPECT_EQ(common::ResultsTextCsv(results),
              "\xEF\xBB\xBF"
              "\"09121\",\"2009-10-12\",1,22,35,,7\r\n"
              "25001,\"大乐透\",-3,0.5,\"007\"\r\n");
    EXPECT_EQ(common::ResultsTextCsv(""), "\xEF\xBB\xBF");
}

// --- MyTickets ------------------------------------------------------------------

class TicketStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CreateDrawDatabase("DLT.db");
        ASSERT_TRUE(m_db.Open(kestova::CWorkingFolder().ConnectionString()));
    }

    static CStoredTicket Ticket(const char* text, const char* from, const char* to,
                                int multiple = 1) {
        CStoredTicket t;
        t.game = GameCode::DLT;
        t.ticket = text;
        t.firstIssue = from;
        t.lastIssue = to;
        t.multiple = multiple;
        return t;
    }

    testsupport::CTempWorkDir m_dir;
    CAdoDatabase m_db;
};

TEST_F(TicketStoreTest, AnExistingDatabaseGainsTheTableAndPlayersSqlReadsIt) {
    EXPECT_FALSE(m_db.HasTable("MyTickets"));
    CTicketStore store(m_db);
    std::vector<CStoredTicket> tickets;
    ASSERT_TRUE(store.List(tickets));  // a database without the table holds no tickets
    EXPECT_TRUE(tickets.empty());
    ASSERT_TRUE(store.Open());
    EXPECT_TRUE(m_db.HasTable("mytickets"));

    CStoredTicket t = Ticket("01 02 03 04 05 + 06 07", "25001", "25010", 3);
    t.extra = true;
    t.note = Gbk("生日号码");
    ASSERT_TRUE(store.Add(t)) << store.Error();
    EXPECT_EQ(t.id, 1);
    EXPECT_EQ(t.added.size(), 19u);

    std::string rows;
    ASSERT_TRUE(kestova::QueryText(m_db,
                                   "select ID, Game, FirstIssue, LastIssue, Multiple, Extra, "
                                   "Note from MyTickets where Extra",
                                   {}, rows)
                    .ok);
    EXPECT_EQ(rows, Gbk("1 DLT 25001 25010 3 -1 生日号码\r\n"));
}

TEST_F(TicketStoreTest, AddListUpdateRemove) {
    CTicketStore store(m_db);
    CStoredTicket a = Ticket("01 02 03 04 05 + 06 07", "25001", "25001");
    CStoredTicket b = Ticket("[01 02] 03 04 05 06 + 07 08", "25002", "25005", 2);
    ASSERT_TRUE(store.Add(a));
    ASSERT_TRUE(store.Add(b));
    EXPECT_EQ(b.id, 2);

    b.multiple = 5;
    b.note = "x";
    ASSERT_TRUE(store.Update(b));
    std::vector<CStoredTicket> tickets;
    ASSERT_TRUE(store.List(tickets));
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_TRUE(tickets[0].SameAs(a));
    EXPECT_TRUE(tickets[1].SameAs(b));
    EXPECT_EQ(tickets[1].added, b.added);

    ASSERT_TRUE(store.Remove(1));
    EXPECT_FALSE(store.Remove(1));
    EXPECT_TRUE(store.Error().empty());
    CStoredTicket missing = a;
    missing.id = 9;
    EXPECT_FALSE(store.Update(missing));
    ASSERT_TRUE(store.List(tickets));
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].id, 2);
    // Ids are never given twice, not even after a removal.
    CStoredTicket c = a;
    ASSERT_TRUE(store.Add(c));
    EXPECT_EQ(c.id, 3);
}

TEST_F(TicketStoreTest, AddAllStoresAllOrNone) {
    CTicketStore store(m_db);
    ASSERT_TRUE(store.Open());
    // A row the table refuses (NOT NULL) halfway through leaves nothing behind.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open("DLT.db", &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON MyTickets WHEN NEW.Note = "
                           "'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    std::vector<CStoredTicket> batch = {Ticket("01 02 03 04 05 + 06 07", "25001", "25001"),
                                        Ticket("01 02 03 04 05 + 06 08", "25001", "25001")};
    batch[1].note = "bad";
    EXPECT_FALSE(store.AddAll(batch));
    EXPECT_NE(store.Error().find("refused"), std::string::npos) << store.Error();
    EXPECT_EQ(batch[0].id, 0);
    std::vector<CStoredTicket> tickets;
    ASSERT_TRUE(store.List(tickets));
    EXPECT_TRUE(tickets.empty());
    batch[1].note = "good";
    ASSERT_TRUE(store.AddAll(batch));
    ASSERT_TRUE(store.List(tickets));
    EXPECT_EQ(tickets.size(), 2u);
}

TEST_F(TicketStoreTest, AReadOnlyDatabaseWithoutTheTableHasNoTickets) {
    m_db.Close();
    ASSERT_EQ(chmod("DLT.db", 0444), 0);
    if (access("DLT.db", W_OK) == 0) GTEST_SKIP() << "root writes read-only files";
    ASSERT_TRUE(m_db.Open(kestova::CWorkingFolder().ConnectionString()));
    CTicketStore store(m_db);
    EXPECT_TRUE(store.Open());
    std::vector<CStoredTicket> tickets;
    EXPECT_TRUE(store.List(tickets));
    CStoredTicket t = Ticket("01 02 03 04 05 + 06 07", "25001", "25001");
    EXPECT_FALSE(store.Add(t));
    EXPECT_FALSE(store.Error().empty());
}

}  // namespace

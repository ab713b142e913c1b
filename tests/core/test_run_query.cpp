// RunQuery on a real draw database: the results text, the TOP reversal, the
// count and label, and what failures leave in the window's members.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/gbk.h"
#include "kestova/app/run_query.h"
#include "support/fakes.h"
#include "support/test_support.h"

using kestova::DbParam;
using kestova::RunQuery;

using testsupport::CFakeHost;

namespace {

// The window's seams, recorded. Pull and push are counted; the members are the
// only copy of the texts, as on a console.
void RawExec(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2("DLT.db", &db, SQLITE_OPEN_READWRITE, nullptr);
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << err;
    sqlite3_free(err);
    sqlite3_close(db);
}

class RunQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CreateDrawDatabase("DLT.db");
        RawExec(
            "insert into dlt (QS,RQ,H1,H2,H3,H4,H5,L1,L2) values "
            "('07001','2007-05-30',22,24,29,31,35,4,11),('07002','2007-06-02',15,22,31,34,35,5,12),"
            "('07003','2007-06-04',3,4,18,23,32,1,6),('07004','2007-06-06',6,10,16,17,25,2,4),"
            "('07005','2007-06-09',1,9,19,20,30,2,11)");
        ASSERT_TRUE(
            m_state.m_database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db"))
            << m_state.m_database.GetErrorText();
    }

    testsupport::CTempWorkDir m_dir;
    CFakeHost m_host;
    kestova::CTrendState m_state{m_host};
};

}  // namespace

TEST_F(RunQueryTest, ReversesRowsWhenTheSqlBoxSaysTop) {
    struct Case {
        const char* name;
        std::string sqlBox;  // what the SQL box holds: it alone decides the order
        std::string sql;
        const char* expected;
    };
    const std::string newestFirst = "select qs from dlt where qs >= '07003' order by qs desc";
    const Case cases[] = {
        {"TOP in capitals", "select TOP 3 qs from dlt order by qs desc",
         "select top 3 qs from dlt order by qs desc", "07003\r\n07004\r\n07005\r\n"},
        {"top in lower case", "select top 3 qs from dlt order by qs desc", newestFirst,
         "07003\r\n07004\r\n07005\r\n"},
        {"stop inside a quoted text", "select qs from dlt where t <> 'stop'", newestFirst,
         "07003\r\n07004\r\n07005\r\n"},
        {"inside a column name", "select toppings from x", newestFirst,
         "07003\r\n07004\r\n07005\r\n"},
        {"no such word", newestFirst, newestFirst, "07005\r\n07004\r\n07003\r\n"},
        {"empty SQL box", "", newestFirst, "07005\r\n07004\r\n07003\r\n"},
        // 0x81 0x54 is one double-byte character whose trail byte is 'T'.
        {"T as half of a character", "select \x81\x54OP", newestFirst,
         "07005\r\n07004\r\n07003\r\n"},
    };
    for (const Case& c : cases) {
        m_host.messages.clear();
        m_state.m_strSql = c.sqlBox;
        EXPECT_EQ(RunQuery(m_state, c.sql), c.expected) << c.name;
        EXPECT_EQ(m_state.m_strResults, c.expected) << c.name;
        EXPECT_EQ(m_state.m_recordCount, 3) << c.name;
        EXPECT_EQ(m_state.m_strRecordCount, "3") << c.name;
        EXPECT_TRUE(m_host.messages.empty()) << c.name << ": " << m_host.messages.back();
    }
}

TEST_F(RunQueryTest, JoinsFieldsWithOneSpaceAndEndsRowsWithCrLf) {
    RawExec("insert into dlt (QS,RQ,H1,T) values ('07006','2007-06-11',7,'" +
            std::string(2000, 'x') + "')");
    // 1022 bytes and a double-byte character: the cut at 1023 bytes drops the whole character.
    RawExec("insert into dlt (QS,RQ,H1,T) values ('07007','2007-06-13',8,'" +
            std::string(1022, 'y') + "大')");
    struct Case {
        const char* name;
        std::string sql;
        std::vector<DbParam> params;
        std::string expected;
    };
    const Case cases[] = {
        {"three fields",
         "select qs, h1, l2 from dlt where qs <= '07002' order by qs",
         {},
         "07001 22 11\r\n07002 15 12\r\n"},
        {"null field leaves two spaces",
         "select qs, t, h1 from dlt where qs = '07001'",
         {},
         "07001  22\r\n"},
        {"date and parameter",
         "select rq, h5 from dlt where qs = ?",
         {DbParam::Text("07004")},
         "2007-06-06 25\r\n"},
        {"no rows", "select qs from dlt where qs = '99999'", {}, ""},
        {"field longer than the buffer",
         "select t from dlt where qs = '07006'",
         {},
         std::string(1023, 'x') + "\r\n"},
        {"cut before a double-byte character",
         "select t from dlt where qs = '07007'",
         {},
         std::string(1022, 'y') + "\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunQuery(m_state, c.sql, c.params), c.expected) << c.name;
        EXPECT_TRUE(m_host.messages.empty()) << c.name;
    }
}

TEST_F(RunQueryTest, EmptySqlChangesNothing) {
    m_state.m_strResults = "old rows\r\n";
    m_state.m_strRecordCount = "7";
    m_state.m_recordCount = 7;
    EXPECT_EQ(RunQuery(m_state, ""), "");
    EXPECT_EQ(m_state.m_strResults, "old rows\r\n");
    EXPECT_EQ(m_state.m_strRecordCount, "7");
    EXPECT_EQ(m_state.m_recordCount, 7);
    EXPECT_EQ(m_host.pulls + m_host.pushes, 0);
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(RunQueryTest, FailedOrRowlessStatementsEmptyTheResults) {
    struct Case {
        const char* name;
        const char* sql;
        bool message;
    };
    const Case cases[] = {
        {"syntax error", "selec qs from dlt", true},
        {"duplicate issue", "insert into dlt (QS,RQ) values ('07001','2007-05-30')", true},
        {"insert", "insert into dlt (QS,RQ) values ('07009','2007-06-20')", false},
        {"delete", "delete from dlt where qs = '07009'", false},
    };
    for (const Case& c : cases) {
        m_host.messages.clear();
        m_state.m_strResults = "old rows\r\n";
        m_state.m_strRecordCount = "9";
        m_state.m_recordCount = 9;
        EXPECT_EQ(RunQuery(m_state, c.sql), "") << c.name;
        EXPECT_EQ(m_state.m_strResults, "") << c.name;
        EXPECT_EQ(m_state.m_strRecordCount, "9") << c.name;  // the label keeps its text
        EXPECT_EQ(m_state.m_recordCount, 0) << c.name;
        ASSERT_EQ(m_host.messages.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(m_host.messages[0], m_state.m_database.GetErrorText()) << c.name;
        }
    }
}

TEST_F(RunQueryTest, ErrorWhileReadingKeepsTheRowsBefore) {
    // A number far outside the draw numbers' range, as a database made by the
    // earlier rules, or another program, can hold it.
    RawExec(
        "PRAGMA ignore_check_constraints = 1;"
        "insert into dlt (QS,RQ,H1) values ('07006','2007-06-11',-9223372036854775807-1)");
    RawExec("insert into dlt (QS,RQ,H1) values ('07007','2007-06-13',3)");
    RawExec("create view dlt_abs as select qs, abs(h1) as a from dlt");
    struct Case {
        const char* name;
        const char* sqlBox;
        const char* expected;
    };
    const Case cases[] = {
        {"in query order", "", "07001 22\r\n07002 15\r\n07003 3\r\n07004 6\r\n"},
        {"reversed", "TOP", "07004 6\r\n07003 3\r\n07002 15\r\n07001 22\r\n"},
    };
    for (const Case& c : cases) {
        m_host.messages.clear();
        m_state.m_strSql = c.sqlBox;
        m_state.m_strRecordCount = "label";
        // Row 07005 is read, but fetching 07006 fails, so 07005 is not listed.
        EXPECT_EQ(RunQuery(m_state, "select qs, a from dlt_abs"), c.expected) << c.name;
        EXPECT_EQ(m_state.m_strResults, c.expected) << c.name;
        EXPECT_EQ(m_state.m_recordCount, 4) << c.name;
        EXPECT_EQ(m_state.m_strRecordCount, "label") << c.name;
        ASSERT_EQ(m_host.messages.size(), 1u) << c.name;
        EXPECT_NE(m_host.messages[0].find("integer overflow"), std::string::npos)
            << m_host.messages[0];
    }
}

TEST_F(RunQueryTest, QueriesTablesNamedWithALeadingDigit) {
    RawExec(
        "insert into \"3d\" (QS,RQ,H1,H2,H3,S1,S2,S3) values ('2004001','2004-10-18',0,7,0,0,0,0)");
    RawExec(
        "insert into \"7xc\" (QS,RQ,H1,H2,H3,H4,H5,H6,H7) values "
        "('04101','2004-05-21',8,5,5,8,5,1,1)");
    RawExec(
        "insert into \"7lc\" (QS,RQ,H1,H2,H3,H4,H5,H6,H7,L1) values "
        "('07001','2007-01-03',4,14,19,22,26,29,30,11)");
    m_state.m_strSql = "";
    EXPECT_EQ(RunQuery(m_state, "select qs, h1, h2, h3 from 3d"), "2004001 0 7 0\r\n");
    EXPECT_EQ(RunQuery(m_state, "select h7 from 7xc"), "1\r\n");
    EXPECT_EQ(RunQuery(m_state, "select l1 from 7lc"), "11\r\n");
    EXPECT_TRUE(m_host.messages.empty()) << m_host.messages.front();
}

TEST_F(RunQueryTest, PullsBeforeAndPushesAfterSettingTheMembers) {
    RunQuery(m_state, "select qs from dlt");
    // Rows: pull, push of the label; then pull, push of the results.
    EXPECT_EQ(m_host.pulls, 2);
    EXPECT_EQ(m_host.pushes, 2);
    EXPECT_EQ(m_state.m_strRecordCount, "5");
}

// A declared parameter that a field's name hides: the statement runs with the
// field's meaning, and the window says first that the parameter is not used.
TEST_F(RunQueryTest, WarnsOfADeclaredParameterThatAFieldHides) {
    m_state.m_strSql = "";
    EXPECT_EQ(RunQuery(m_state, "parameters [qs] text; select count(*) from dlt where qs = [qs]"),
              "5\r\n");
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0],
              "The parameter [qs] is not used: [qs] in the statement is the field of that name.");
    m_host.messages.clear();
    EXPECT_EQ(RunQuery(m_state, "parameters [qs] text; selec qs"), "");
    ASSERT_EQ(m_host.messages.size(), 1u);  // the failure alone
    EXPECT_EQ(m_host.messages[0], m_state.m_database.GetErrorText());
}

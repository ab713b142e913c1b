// The database object on a real SQLite file: opening, errors and their text,
// parameters, field texts, one statement only, the retry of a locked database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "common/gbk.h"
#include "kestova/db/ado_database.h"
#include "support/test_support.h"

using kestova::CAdoDatabase;
using kestova::CComError;
using kestova::DbParam;
using testsupport::CTempWorkDir;

namespace {

const char kConnection[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db";

// A second, independent connection to the same file, as another program would hold it.
class CRawConnection {
public:
    explicit CRawConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "raw open failed";
    }
    ~CRawConnection() { sqlite3_close(m_db); }
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (err ? err : "?");
            sqlite3_free(err);
        }
    }
    std::string Text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

bool IsOneLineErrorText(const std::string& text) {
    static const std::regex form("^[0-9a-f]+:[^\r\n]*\\[[^\r\n]*\\]$");
    return std::regex_match(text, form);
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CreateDrawDatabase("DLT.db");
        ASSERT_TRUE(m_db.Open(kConnection)) << m_db.GetErrorText();
    }

    // Reads every row of the current result set as "f1|f2|...\n".
    std::string ReadAll() {
        std::string out, field;
        const int n = m_db.GetFieldCount();
        while (!m_db.IsEof()) {
            for (int i = 0; i < n; ++i) {
                m_db.GetFieldText(static_cast<int16_t>(i), field);
                out += (i ? "|" : "") + field;
            }
            out += "\n";
            m_db.MoveNext();
        }
        return out;
    }

    CTempWorkDir m_dir;
    CAdoDatabase m_db;
};

}  // namespace

TEST(DatabaseOpen, FailsWithoutCreatingAnything) {
    struct Case {
        const char* name;
        const char* connection;
        void (*prepare)();
    };
    const Case cases[] = {
        {"missing file", kConnection, [] {}},
        {"text file", kConnection,
         [] { testsupport::WriteFileBytes("DLT.db", "07001 2007-05-30 22 24\r\n"); }},
        {"empty file", kConnection, [] { testsupport::WriteFileBytes("DLT.db", ""); }},
        {"folder", kConnection, [] { mkdir("DLT.db", 0755); }},
        {"no data source", "Provider=Microsoft.Jet.OLEDB.4.0", [] {}},
        {"missing folder", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./no/such/DLT.db", [] {}},
    };
    for (const Case& c : cases) {
        CTempWorkDir dir;
        c.prepare();
        const std::string before = testsupport::ReadFileBytes("DLT.db");
        CAdoDatabase db;
        EXPECT_FALSE(db.Open(c.connection)) << c.name;
        EXPECT_TRUE(IsOneLineErrorText(db.GetErrorText())) << c.name << ": " << db.GetErrorText();
        // Nothing was created or changed: no database, no journal files.
        EXPECT_EQ(testsupport::ReadFileBytes("DLT.db"), before) << c.name;
        EXPECT_FALSE(testsupport::FileExists("DLT.db-wal")) << c.name;
        if (std::string(c.name) == "missing file") {
            EXPECT_FALSE(testsupport::FileExists("DLT.db"));
        }
        // The object stays usable for failures only.
        EXPECT_FALSE(db.Execute("select qs from dlt")) << c.name;
        EXPECT_FALSE(db.GetErrorText().empty()) << c.name;
        EXPECT_THROW(db.IsEof(), CComError) << c.name;
        db.Close();
        db.Close();
    }
}

TEST(DatabaseOpen, UnreadableFileFails) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    CTempWorkDir dir;
    testsupport::CreateDrawDatabase("DLT.db");
    chmod("DLT.db", 0);
    CAdoDatabase db;
    EXPECT_FALSE(db.Open(kConnection));
    EXPECT_TRUE(IsOneLineErrorText(db.GetErrorText())) << db.GetErrorText();
}

TEST(DatabaseOpen, ReadsConnectionStringsAndSwitchesToWal) {
    const char* connections[] = {
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=./DLT.db",
        "data source = ./DLT.db ;Provider=Microsoft.Jet.OLEDB.4.0",
        "Provider=x;Data Source=\"./DLT.db\";Persist Security Info=False",
        "DATA SOURCE='./DLT.db'",
    };
    for (const char* connection : connections) {
        CTempWorkDir dir;
        {
            // A database in the default rollback-journal mode.
            sqlite3* raw = nullptr;
            sqlite3_open("DLT.db", &raw);
            sqlite3_exec(raw,
                         "CREATE TABLE p3 (QS TEXT PRIMARY KEY, RQ TEXT, H1 INTEGER, H2 INTEGER, "
                         "H3 INTEGER)",
                         nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        CAdoDatabase db;
        ASSERT_TRUE(db.Open(connection)) << connection << ": " << db.GetErrorText();
        EXPECT_EQ(db.GetErrorText(), "");
        CRawConnection raw("DLT.db");
        EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal") << connection;
    }
}

TEST_F(DatabaseTest, InsertHasNoFieldsAndSelectGivesFieldTexts) {
    ASSERT_TRUE(
        m_db.Execute("insert into dlt (QS,RQ,H1,H2,H3,H4,H5,L1,L2) values "
                     "('07001','2007-05-30',22,24,29,31,35,4,11)"))
        << m_db.GetErrorText();
    EXPECT_EQ(m_db.GetFieldCount(), 0);
    EXPECT_TRUE(m_db.IsEof());

    // Null, numbers without leading zeros, the date as stored, a real number.
    ASSERT_TRUE(m_db.Execute("select qs, rq, h1, l1, t, h5 * 0.5 from dlt")) << m_db.GetErrorText();
    EXPECT_EQ(m_db.GetFieldCount(), 6);
    EXPECT_EQ(ReadAll(), "07001|2007-05-30|22|4||17.5\n");
    EXPECT_TRUE(m_db.IsEof());
    EXPECT_THROW(m_db.MoveNext(), CComError);

    std::string field;
    ASSERT_TRUE(m_db.Execute("select qs from dlt where qs = '99999'"));
    EXPECT_EQ(m_db.GetFieldCount(), 1);
    EXPECT_TRUE(m_db.IsEof());
    EXPECT_THROW(m_db.GetFieldText(0, field), CComError);

    ASSERT_TRUE(m_db.Execute("select qs from dlt"));
    EXPECT_THROW(m_db.GetFieldText(1, field), CComError);
    EXPECT_TRUE(m_db.CloseResultSet());
    EXPECT_TRUE(m_db.IsEof());
    EXPECT_EQ(m_db.GetFieldCount(), 0);
}

TEST_F(DatabaseTest, BindsParametersAsValuesNeverAsText) {
    struct Case {
        const char* name;
        std::vector<DbParam> params;  // QS, RQ, H1, H2, H3
        bool ok;
        const char* stored;  // "qs|rq|h1|h2|h3" when ok, else the start of the error text
    };
    // The binding is shown on the table as the first databases made it, without
    // the rules on issues and number ranges, which would refuse some of these
    // values before they are stored.
    {
        CRawConnection raw("DLT.db");
        raw.Exec(
            "DROP TABLE p3; CREATE TABLE p3 (QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,"
            " RQ TEXT COLLATE NOCASE CHECK (RQ IS NULL OR date(RQ) IS NOT NULL),"
            " H1 INTEGER, H2 INTEGER, H3 INTEGER) STRICT");
    }
    const std::string quote = "07'); delete from p3; --";
    const Case cases[] = {
        {"numbers with leading zeros",
         {DbParam::Text("04001"), DbParam::Text("2004-11-14"), DbParam::Number("01"),
          DbParam::Number("09"), DbParam::Number("+2")},
         true,
         "04001|2004-11-14|1|9|2"},
        {"negative and whole decimal",
         {DbParam::Text("04002"), DbParam::Text("2004-11-16"), DbParam::Number("-3"),
          DbParam::Number("7.0"), DbParam::Number("0")},
         true,
         "04002|2004-11-16|-3|7|0"},
        {"quote in a text value",
         {DbParam::Text(quote), DbParam::Text("2004-11-19"), DbParam::Number("1"),
          DbParam::Number("2"), DbParam::Number("3")},
         true,
         nullptr},
        {"empty number",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number(""),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e07:"},
        {"letters for a number",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number("7a"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e07:"},
        {"number with CR",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number("7"),
          DbParam::Number("1"), DbParam::Number("2\r")},
         false,
         "80040e07:"},
        {"number with blank",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number(" 7"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e07:"},
        {"exponent",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number("1e3"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e07:"},
        {"fraction in an integer column",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number("2.5"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e07:"},
        {"text in a number column",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Text("x"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e07:"},
        {"date that is no date",
         {DbParam::Text("04003"), DbParam::Text("2004-13-45"), DbParam::Number("1"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e2f:"},
        {"too few values",
         {DbParam::Text("04003"), DbParam::Text("2004-11-19"), DbParam::Number("1")},
         false,
         "80040e10:"},
        {"duplicate issue",
         {DbParam::Text("04001"), DbParam::Text("2004-11-20"), DbParam::Number("1"),
          DbParam::Number("1"), DbParam::Number("2")},
         false,
         "80040e2f:"},
    };
    const std::string insert = "insert into p3 (QS,RQ,H1,H2,H3) values (?,?,?,?,?)";
    for (const Case& c : cases) {
        const bool ok = m_db.Execute(insert, c.params);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << m_db.GetErrorText();
        if (c.ok) {
            EXPECT_EQ(m_db.GetErrorText(), "") << c.name;
            const std::string qs = c.params[0].value;
            ASSERT_TRUE(m_db.Execute("select qs, rq, h1, h2, h3 from p3 where qs = ?",
                                     {DbParam::Text(qs)}));
            std::string expected = c.stored ? std::string(c.stored) : qs + "|2004-11-19|1|2|3";
            EXPECT_EQ(ReadAll(), expected + "\n") << c.name;
        } else {
            EXPECT_EQ(m_db.GetErrorText().rfind(c.stored, 0), 0u)
                << c.name << ": " << m_db.GetErrorText();
            EXPECT_TRUE(IsOneLineErrorText(m_db.GetErrorText()))
                << c.name << ": " << m_db.GetErrorText();
        }
    }
    ASSERT_TRUE(m_db.Execute("select count(*) from p3"));
    EXPECT_EQ(ReadAll(), "3\n");
}

TEST_F(DatabaseTest, KeepsGbkTextsThroughUtf8Storage) {
    const std::string name = common::Gbk("大乐透 ┌─┐");
    ASSERT_TRUE(
        m_db.Execute("insert into dlt (QS,RQ,T) values (?,?,?)",
                     {DbParam::Text("07001"), DbParam::Text("2007-05-30"), DbParam::Text(name)}));
    CRawConnection raw("DLT.db");
    EXPECT_EQ(raw.Text("select t from dlt"), "大乐透 ┌─┐");
    ASSERT_TRUE(m_db.Execute(common::Gbk("select t from dlt where t = '大乐透 ┌─┐'")));
    EXPECT_EQ(ReadAll(), name + "\n");
}

TEST_F(DatabaseTest, FailuresGiveOneLineTextWithNumberAndState) {
    ASSERT_TRUE(
        m_db.Execute("insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-14',1,9,2)"));
    struct Case {
        const char* name;
        const char* sql;
        const char* prefix;
        const char* state;
    };
    const Case cases[] = {
        {"syntax error", "selec qs from p3", "80040e14:", "[42000]"},
        {"duplicate key", "insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-15',1,1,1)",
         "80040e2f:", "[23000]"},
        {"blank statement", "   ", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(m_db.Execute(c.sql)) << c.name;
        const std::string text = m_db.GetErrorText();
        EXPECT_TRUE(IsOneLineErrorText(text)) << c.name << ": " << text;
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << c.name << ": " << text;
        EXPECT_NE(text.find(c.state), std::string::npos) << c.name << ": " << text;
        EXPECT_TRUE(m_db.IsEof()) << c.name;  // a failed statement leaves no result set
        EXPECT_EQ(m_db.GetFieldCount(), 0) << c.name;
    }
    // The next statement starts with an empty error text.
    ASSERT_TRUE(m_db.Execute("select qs from p3"));
    EXPECT_EQ(m_db.GetErrorText(), "");
}

TEST_F(DatabaseTest, RunsOnlyOneStatement) {
    const char* twice[] = {
        "insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-14',1,9,2); "
        "insert into p3 (QS,RQ,H1,H2,H3) values ('04002','2004-11-16',3,1,7)",
        "insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-14',1,9,2); delete from dlt",
    };
    for (const char* sql : twice) {
        EXPECT_FALSE(m_db.Execute(sql)) << sql;
        EXPECT_TRUE(IsOneLineErrorText(m_db.GetErrorText())) << m_db.GetErrorText();
    }
    CRawConnection raw("DLT.db");
    EXPECT_EQ(raw.Text("select count(*) from p3"), "0");
    // One trailing semicolon is part of a single statement.
    EXPECT_TRUE(m_db.Execute("select qs from p3;")) << m_db.GetErrorText();
}

TEST_F(DatabaseTest, ErrorWhileReadingRowsIsThrownWithItsMessage) {
    CRawConnection raw("DLT.db");
    raw.Exec("insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-14',1,9,2)");
    // A number far outside the draw numbers' range, as a database made by the
    // earlier rules, or another program, can hold it.
    raw.Exec("PRAGMA ignore_check_constraints = 1");
    raw.Exec(
        "insert into p3 (QS,RQ,H1,H2,H3) values ('04002','2004-11-16',-9223372036854775807-1,1,7)");
    raw.Exec("create view p3_abs as select qs, abs(h1) as a from p3");
    ASSERT_TRUE(m_db.Execute("select qs, a from p3_abs")) << m_db.GetErrorText();
    std::string field;
    m_db.GetFieldText(1, field);
    EXPECT_EQ(field, "1");
    try {
        m_db.MoveNext();
        FAIL() << "no error on the second row";
    } catch (const CComError& e) {
        EXPECT_NE(e.Message().find("integer overflow"), std::string::npos) << e.Message();
        EXPECT_TRUE(IsOneLineErrorText(e.Message())) << e.Message();
        EXPECT_NE(e.Code(), 0u);
    }
    EXPECT_TRUE(m_db.IsEof());
}

TEST_F(DatabaseTest, RetriesALockedDatabaseThenGivesUp) {
    const std::string insert =
        "insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-14',1,9,2)";
    CRawConnection other("DLT.db");
    other.Exec("BEGIN IMMEDIATE");

    // Held all the time: every attempt fails and waits.
    m_db.SetRetryPolicy(4, 30);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_db.Execute(insert));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(4 * 30));
    EXPECT_EQ(m_db.GetErrorText(), "80004005:database is locked[S1000]");

    // Errors of any other state are not retried.
    m_db.SetRetryPolicy(10, 500);
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_db.Execute("selec qs from p3"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));

    // Reading is not blocked by the other writer.
    EXPECT_TRUE(m_db.Execute("select count(*) from p3"));
    EXPECT_EQ(ReadAll(), "0\n");

    // Released while the attempts go on: the statement gets through.
    m_db.SetRetryPolicy(40, 25);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        other.Exec("COMMIT");
    });
    EXPECT_TRUE(m_db.Execute(insert)) << m_db.GetErrorText();
    release.join();
    EXPECT_EQ(other.Text("select count(*) from p3"), "1");
}

TEST_F(DatabaseTest, DefaultRetryWaitsTenTimesAHundredMilliseconds) {
    CRawConnection other("DLT.db");
    other.Exec("BEGIN IMMEDIATE");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(
        m_db.Execute("insert into p3 (QS,RQ,H1,H2,H3) values ('04001','2004-11-14',1,9,2)"));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(5000));
    other.Exec("ROLLBACK");
}

TEST_F(DatabaseTest, CommittedRowsSurviveWithoutClose) {
    // Each statement commits on its own: another connection sees the row at
    // once, and a process that ends without closing loses nothing.
    ASSERT_TRUE(m_db.Execute("insert into p3 (QS,RQ,H1,H2,H3) values (?,?,?,?,?)",
                             {DbParam::Text("04001"), DbParam::Text("2004-11-14"),
                              DbParam::Number("1"), DbParam::Number("9"), DbParam::Number("2")}));
    CRawConnection raw("DLT.db");
    EXPECT_EQ(raw.Text("select qs || ' ' || rq || ' ' || h1 || h2 || h3 from p3"),
              "04001 2004-11-14 192");
}

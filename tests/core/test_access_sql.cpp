// Access SQL statements run on a real draw database file: the program's own
// statements, players' commands and the dialect's meaning, compared as the
// result rows' texts (fields joined by one space), plus the one-line errors.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "kestova/db/access_sql.h"
#include "kestova/db/draw_schema.h"
#include "kestova/db/games.h"
#include "kestova/db/value_text.h"
#include "support/test_support.h"

namespace {

using kestova::SqlError;

// Fixture rows for the draw tables, inserted in one transaction after the schema exists. The names
// "3d", "7xc" and "7lc" are quoted because SQLite needs quotes around a name that starts with a
// digit. ssq's rows are inserted out of qs order (2024003 before 2024002), so the newest-issue
// cases depend on ORDER BY and not on insertion order. dlt's t column holds 'a', '' and one NULL,
// so the cases can tell Null apart from the empty text. Row 23150 is the only one dated 2023.
const char* const kFixture = R"(
BEGIN;
INSERT INTO dlt VALUES ('23150','2023-12-30',5,10,15,20,25,1,2,'a');
INSERT INTO dlt VALUES ('24001','2024-01-01',1,2,3,4,5,6,7,'');
INSERT INTO dlt VALUES ('24002','2024-01-03',5,12,20,30,35,1,12,'');
INSERT INTO dlt VALUES ('24003','2024-01-06',7,8,9,10,11,3,4,NULL);
INSERT INTO dlt VALUES ('24004','2024-01-08',3,12,19,25,33,4,11,'');
INSERT INTO ssq VALUES ('2024001','2024-01-02',1,5,9,14,22,33,5);
INSERT INTO ssq VALUES ('2024003','2024-01-07',2,6,10,15,23,30,12);
INSERT INTO ssq VALUES ('2024002','2024-01-04',3,7,11,16,24,31,5);
INSERT INTO p5 VALUES ('24009','2024-01-07',9,9,9,9,9);
INSERT INTO p5 VALUES ('24010','2024-01-08',0,1,2,3,4);
INSERT INTO p3 VALUES ('24009','2024-01-07',1,1,1);
INSERT INTO p3 VALUES ('24010','2024-01-08',9,0,5);
INSERT INTO "3d" VALUES ('2024001','2024-01-01',5,0,9,0,0,0);
INSERT INTO "3d" VALUES ('2024002','2024-01-02',1,2,3,0,0,0);
INSERT INTO t22x5 VALUES ('2024009','2024-01-09',2,4,6,8,10);
INSERT INTO t22x5 VALUES ('2024010','2024-01-10',1,5,9,13,22);
INSERT INTO "7xc" VALUES ('24004','2024-01-06',9,8,7,6,5,4,3);
INSERT INTO "7xc" VALUES ('24005','2024-01-09',1,2,3,4,5,6,7);
INSERT INTO "7lc" VALUES ('2024003','2024-01-03',2,4,6,8,10,12,14,16);
INSERT INTO "7lc" VALUES ('2024004','2024-01-05',1,3,5,7,9,11,30,15);
COMMIT;
)";

// Builds the runs of padding spaces used in the expected summary rows, for example Spaces(15) for
// the p5 line. n is cast to size_t, so callers pass a count of zero or more.
std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

// A draw database file with the fixture rows, opened with the Access
// functions registered, as the database layer opens it.
class CFixtureDatabase {
public:
    // Setup order matters: the file is created with the draw schema first, then opened, then the
    // Access functions are registered, and only then is the fixture run. The checks are EXPECT and
    // not ASSERT, so a failure is reported but construction still finishes.
    CFixtureDatabase() {
        // m_dir is declared before m_path and m_db, so the temporary directory is built before
        // this body runs. It is also destroyed only after the destructor body has closed the
        // database.
        m_path = m_dir.Path() + "/DLT.db";
        testsupport::CreateDrawDatabase(m_path);
        // If the open fails the test is marked failed, but m_db may still be a handle that the
        // destructor closes.
        EXPECT_EQ(sqlite3_open(m_path.c_str(), &m_db), SQLITE_OK);
        EXPECT_TRUE(kestova::RegisterAccessFunctions(m_db));
        char* err = nullptr;
        // The SQLite error text is streamed into the failure message, or the empty text if there
        // is none.
        EXPECT_EQ(sqlite3_exec(m_db, kFixture, nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "");
        // sqlite3_free accepts a null pointer, so this is needed only when sqlite3_exec reported
        // an error.
        sqlite3_free(err);
    }
    // Closes the handle before the members, and with them the temporary directory, are destroyed.
    ~CFixtureDatabase() { sqlite3_close(m_db); }

    // Gives tests the raw handle, so they can build extra tables with plain SQLite statements that
    // never pass through the Access translator.
    sqlite3* Db() const { return m_db; }

    // Runs one Access statement and returns its rows as texts; a failure
    // (translation, prepare or step) returns the error text as the one row.
    std::vector<std::string> Rows(const std::string& access,
                                  const std::vector<std::string>& params = {},
                                  bool headings = false) {
        // One translation per call, so nothing from an earlier statement carries over.
        kestova::CAccessTranslation translation;
        SqlError error;
        // A translation failure comes back as one row "error " followed by the error text, such as
        // "error 80040e14:Syntax error in FROM clause.[42000]". Nothing is prepared or run in that
        // case.
        if (!kestova::TranslateAccessSql(access, translation, error, m_db))
            return {"error " + error.Text()};
        const std::string& sql = translation.sql;
        // The number of values a statement needs is its ? markers plus the declared PARAMETERS it
        // actually uses (index > 0). A declared name that is unused or shadowed by a field has
        // index 0 and needs no value. Example: "parameters n long, [from] datetime; ... qs <> ?"
        // gives 1 + 2 = 3 values.
        const int count =
            translation.parameterCount +
            static_cast<int>(std::count_if(translation.declared.begin(), translation.declared.end(),
                                           [](const auto& d) { return d.index > 0; }));
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // tail receives whatever text follows the first statement. The check two lines below uses
        // it to hold the translator to exactly one statement.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, &tail) != SQLITE_OK)
            return {std::string("prepare ") + sqlite3_errmsg(m_db)};
        // The translation is always exactly one statement.
        EXPECT_TRUE(tail == nullptr || *tail == 0) << sql;
        // A mismatch in the number of values fails the check, but binding still goes ahead with
        // the values that were given.
        EXPECT_EQ(count, static_cast<int>(params.size())) << access;
        // Values are bound as text in order at SQLite indices 1, 2, …, which is why i + 1 is used.
        // The ? values come first, then the declared names in the order of their index.
        // SQLITE_TRANSIENT makes SQLite take its own copy of each text.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1,
                              SQLITE_TRANSIENT);
        std::vector<std::string> rows;
        // The headings line joins the result's column names with single spaces. The crosstab cases
        // use it to check which column each pivot value heads.
        if (headings) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                line += (c ? " " : "") + std::string(sqlite3_column_name(stmt, c));
            rows.push_back(line);
        }
        int rc;
        // Each cell is rendered by JetValueText and cells are joined by one space. A Null or empty
        // cell therefore adds nothing between two separators: h1, t, h2 for row 24003 gives "7
        // 8".
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row += (c ? " " : "") + kestova::JetValueText(sqlite3_column_value(stmt, c));
            rows.push_back(row);
        }
        // Any end other than SQLITE_DONE appends "step " plus the message after the rows already
        // read. "select qs + 1 … union all select 'x' + 1" yields "24005" and then "step Type
        // mismatch".
        if (rc != SQLITE_DONE) rows.push_back(std::string("step ") + sqlite3_errmsg(m_db));
        // Reached on every path once prepare has succeeded, so the statement is always finalized
        // before the rows are returned.
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    // Temporary directory that holds DLT.db for this object's lifetime.
    testsupport::CTempWorkDir m_dir;
    std::string m_path;
    // Null until sqlite3_open sets it in the constructor.
    sqlite3* m_db = nullptr;
};

// One parameterised case: a gtest name, the Access statement, and the expected texts as returned
// by CFixtureDatabase::Rows.
struct CStatementCase {
    // Used as the test-name suffix through CaseName, so it must be a valid gtest name with
    // letters, digits and underscores only.
    const char* name;
    std::string sql;
    // Expected row texts in result order. A failing statement expects its single "error",
    // "prepare" or "step" text here.
    std::vector<std::string> rows;
};

// gtest prints a parameter with this operator when a case fails, so only the short name appears
// and not the whole SQL.
std::ostream& operator<<(std::ostream& os, const CStatementCase& c) { return os << c.name; }

// Name generator passed to each INSTANTIATE_TEST_SUITE_P, so the case names appear in test names
// such as NewestIssue/ProgramStatementTest.GivesTheRowTexts/dlt.
std::string CaseName(const ::testing::TestParamInfo<CStatementCase>& info) {
    return info.param.name;
}

// Every suite derived from this class shares one database through the static s_db. gtest builds it
// before a suite's first test and frees it after its last, so the cases of a suite must only read.
class StatementTest : public ::testing::TestWithParam<CStatementCase> {
protected:
    // Allocated with new because the database must outlive the individual test objects of the
    // suite.
    static void SetUpTestSuite() { s_db = new CFixtureDatabase; }
    // Resetting s_db to null after the delete keeps a later suite from ever reaching a freed
    // database.
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    static CFixtureDatabase* s_db;
};

CFixtureDatabase* StatementTest::s_db = nullptr;

// ---- the program's own statements ---------------------------------------------

class ProgramStatementTest : public StatementTest {};

// The program's own "newest issue" query for each game, with the expected top qs. Case d3 writes
// the table as unquoted 3d, and x7c and l7c likewise as 7xc and 7lc, which the translator must
// accept.
TEST_P(ProgramStatementTest, GivesTheRowTexts) {
    EXPECT_EQ(s_db->Rows(GetParam().sql), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    NewestIssue, ProgramStatementTest,
    ::testing::Values(
        CStatementCase{"dlt", "select top 1 qs from dlt order by qs desc", {"24004"}},
        CStatementCase{"ssq", "select top 1 qs from ssq order by qs desc", {"2024003"}},
        CStatementCase{"p5", "select top 1 qs from p5 order by qs desc", {"24010"}},
        CStatementCase{"p3", "select top 1 qs from p3 order by qs desc", {"24010"}},
        CStatementCase{"d3", "select top 1 qs from 3d order by qs desc", {"2024002"}},
        CStatementCase{"t22x5", "select top 1 qs from t22x5 order by qs desc", {"2024010"}},
        CStatementCase{"x7c", "select top 1 qs from 7xc order by qs desc", {"24005"}},
        CStatementCase{"l7c", "select top 1 qs from 7lc order by qs desc", {"2024004"}}),
    CaseName);

// The summary rows: their texts, and 40 GBK bytes each so that with the
// 8-byte label every line of the table is 48 bytes wide.
class SummaryStatementTest : public StatementTest {};

// Checks the row text, that exactly one row came back, and its GBK byte length. '│' takes three
// bytes in UTF-8 but two in GBK, so the count is taken after conversion. For dlt: " 01.08 24004"
// 12 + │ 2 + "03 12 19 25 33" 14 + " + " 3 + "04 11" 5 + two spaces 2 + │ 2 = 40.
TEST_P(SummaryStatementTest, GivesTheRowTextsThatFitTheTable) {
    auto rows = s_db->Rows(GetParam().sql);
    EXPECT_EQ(rows, GetParam().rows);
    ASSERT_EQ(rows.size(), 1u);
    // ASSERT_EQ on the size above stops the test before rows[0] is read from an empty vector.
    EXPECT_EQ(common::Utf8ToGbk(rows[0]).size(), 40u) << rows[0];
}

INSTANTIATE_TEST_SUITE_P(
    LatestDrawSummary, SummaryStatementTest,
    ::testing::Values(
        CStatementCase{"dlt",
                       "select top 1 ' '+format(rq,'mm.dd')+' "
                       "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),"
                       "format(h3,'0#'),format(h4,'0#'),format(h5,'0#')+' + '+format(l1,'0#')+' "
                       "'+format(l2,'0#'),"
                       "' │' from dlt order by qs desc",
                       {" 01.08 24004│03 12 19 25 33 + 04 11  │"}},
        CStatementCase{
            "p5",
            "select top 1 ' '+format(rq,'mm.dd')+' '+right(qs,5)+'│'+right(str(h1),1),h2,h3,h4,h5,"
            "'              │' from p5 order by qs desc",
            {" 01.08 24010│0 1 2 3 4" + Spaces(15) + "│"}},
        CStatementCase{
            "p3",
            "select top 1 ' '+format(rq,'mm.dd')+' '+right(qs,5)+'│'+right(str(h1),1),h2,h3,"
            "'                  │' from p3 order by qs desc",
            {" 01.08 24010│9 0 5" + Spaces(19) + "│"}},
        CStatementCase{"x7c",
                       "select top 1 ' '+format(rq,'mm.dd')+' "
                       "'+right(qs,5)+'│'+right(str(h1),1),h2,h3,h4,h5,h6,h7,"
                       "'          │' from 7xc order by qs desc",
                       {" 01.09 24005│1 2 3 4 5 6 7" + Spaces(11) + "│"}},
        CStatementCase{"t22x5",
                       "select top 1 ' '+format(rq,'mm.dd')+' "
                       "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),"
                       "format(h3,'0#'),format(h4,'0#'),format(h5,'0#')+'          │' from t22x5 "
                       "order by qs desc",
                       {" 01.10 24010│01 05 09 13 22" + Spaces(10) + "│"}},
        CStatementCase{"ssq",
                       "select top 1 ' '+format(rq,'mm.dd')+' "
                       "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),"
                       "format(h3,'0#'),format(h4,'0#'),format(h5,'0#'),format(h6,'0#')+' + "
                       "'+format(l1,'0#')+'  │' "
                       "from ssq order by qs desc",
                       {" 01.07 24003│02 06 10 15 23 30 + 12  │"}},
        CStatementCase{"d3",
                       "select top 1 ' '+format(rq,'mm.dd')+' "
                       "'+right(qs,5)+'│'+right(str(h1),1)+str(h2)+str(h3)+"
                       "'                   │' from 3d order by qs desc",
                       {" 01.02 24002│1 2 3" + Spaces(19) + "│"}},
        CStatementCase{
            "l7c",
            "select top 1 ' '+format(rq,'mm.dd')+' "
            "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),"
            "format(h3,'0#'),format(h4,'0#'),format(h5,'0#'),format(h6,'0#'),format(h7,'0#')+' +'+"
            "format(l1,'0#')+'│' from 7lc order by qs desc",
            {" 01.05 24004│01 03 05 07 09 11 30 +15│"}}),
    CaseName);

// ---- players' commands and the dialect -----------------------------------------

class DialectTest : public StatementTest {};

// Read-only Access statements on the shared fixture, compared row by row.
TEST_P(DialectTest, GivesAccessResults) { EXPECT_EQ(s_db->Rows(GetParam().sql), GetParam().rows); }

INSTANTIATE_TEST_SUITE_P(
    PlayersCommands, DialectTest,
    ::testing::Values(
        CStatementCase{
            "TopThirtyFormatted",
            "select top 30 format(h1,'00'),format(h2,'00'),format(h3,'00'),format(h4,'00'),"
            "format(h5,'00'),format(l1,'00'),format(l2,'00') from dlt order by qs desc",
            {"03 12 19 25 33 04 11", "07 08 09 10 11 03 04", "05 12 20 30 35 01 12",
             "01 02 03 04 05 06 07", "05 10 15 20 25 01 02"}},
        CStatementCase{
            "DateRangeWithDateLiterals",
            "select h1,h2 from dlt where rq between #2024-01-01# and #2024-12-31# order by qs",
            {"1 2", "5 12", "7 8", "3 12"}},
        CStatementCase{"CountOfBlueNumber", "select count(*) from ssq where l1=5", {"2"}},
        CStatementCase{"IsoDateFormat",
                       "select format(rq,'yyyy-mm-dd') from ssq order by qs",
                       {"2024-01-02", "2024-01-04", "2024-01-07"}},
        CStatementCase{"PlainColumnsInStoredForm",
                       "select qs, rq, h1, t from dlt where qs = '24003'",
                       {"24003 2024-01-06 7 "}},
        CStatementCase{
            "NullFieldLeavesTwoSpaces", "select h1, t, h2 from dlt where qs = '24003'", {"7  8"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Names, DialectTest,
    ::testing::Values(
        CStatementCase{"DigitFirstTables",
                       "select count(*) from 3d union all select count(*) from 7xc "
                       "union all select count(*) from 7lc",
                       {"2", "2", "2"}},
        CStatementCase{"BracketedNames",
                       "select [h1], [dlt].[h2], dlt!h3 from [dlt] where [qs] = '24004'",
                       {"3 12 19"}},
        CStatementCase{"UpperCaseNames", "SELECT H1 FROM DLT WHERE QS = '24004'", {"3"}},
        CStatementCase{"TableAliasWithoutAs", "select d.h1 from dlt d where d.qs = '24004'", {"3"}},
        CStatementCase{"ChineseTextPassesThrough",
                       "select '│中文' + qs from p3 where qs = '24010'",
                       {"│中文24010"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    TopAndDistinct, DialectTest,
    ::testing::Values(
        CStatementCase{
            "TopKeepsTies", "select top 2 h1 from dlt order by h1 desc", {"7", "5", "5"}},
        CStatementCase{"TopTiesOnSeveralKeys",
                       "select top 2 h1, l1 from dlt order by h1 desc, l1",
                       {"7 3", "5 1", "5 1"}},
        CStatementCase{"TopAscendingNullsFirst", "select top 1 t & '|' from dlt order by t", {"|"}},
        CStatementCase{"TopDescendingNullsLast",
                       "select top 4 t & '|' from dlt order by t desc",
                       {"a|", "|", "|", "|"}},
        CStatementCase{"TopHugeCount",
                       "select top 99999999999999999999 h1 from dlt order by qs",
                       {"5", "1", "5", "7", "3"}},
        CStatementCase{
            "TopBeyondTheRows", "select top 10 h1 from dlt order by h1", {"1", "3", "5", "5", "7"}},
        CStatementCase{"TopOfComputedKey",
                       "select top 2 h1 mod 2 from dlt where qs > '2' order by h1 mod 2 desc",
                       {"1", "1", "1", "1", "1"}},
        CStatementCase{
            "TopWithoutOrderTakesN", "select count(*) from (select top 3 qs from dlt)", {"3"}},
        CStatementCase{"TopPercentRoundsUp",
                       "select top 50 percent qs from dlt order by qs",
                       {"23150", "24001", "24002"}},
        CStatementCase{
            "TopPercentKeepsTies", "select top 20 percent h1 from dlt order by h1 desc", {"7"}},
        CStatementCase{
            "TopOverUnnamedUnion",
            "select top 3 * from (select h1 from dlt union select l1 from dlt) order by 1 desc",
            {"7", "6", "5"}},
        CStatementCase{"TopByPosition", "select top 1 qs, h1 from dlt order by 2", {"24001 1"}},
        CStatementCase{
            "TopByAlias", "select top 1 qs, h1+h2 as s from dlt order by s desc", {"24002 17"}},
        CStatementCase{
            "TopDistinctKeepsTies", "select distinct top 2 l1 from dlt order by l1", {"1", "3"}},
        CStatementCase{
            "TopInSubquery",
            "select count(*) from dlt where qs in (select top 2 qs from dlt order by qs desc)",
            {"2"}},
        CStatementCase{"Distinct", "select distinct h1 from dlt order by h1", {"1", "3", "5", "7"}},
        CStatementCase{
            "DistinctRowOnOneTable", "select distinctrow h1 from dlt where h1 = 5", {"5", "5"}},
        CStatementCase{"AggregateTop",
                       "select top 1 h1, count(*) from dlt group by h1 order by count(*) desc",
                       {"5 2"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Operators, DialectTest,
    ::testing::Values(
        CStatementCase{"PlusJoinsTextsAndAddsNumbers",
                       "select qs + '#', h1 + h2, qs + 1 from dlt where qs = '24004'",
                       {"24004# 15 24005"}},
        CStatementCase{"PlusSpreadsNull",
                       "select t + 'x', h1 + null, t & 'x' from dlt where qs = '24003'",
                       {"  x"}},
        CStatementCase{"AmpersandJoinsAsText",
                       "select h1 & h2, 1.5 & '', 2.0 & '' from dlt where qs = '24004'",
                       {"312 1.5 2"}},
        CStatementCase{"PlusOnUnknownColumns",
                       "select a + b, a + c from (select qs as a, '1' as b, 1 as c from p3 "
                       "where qs = '24010') as x",
                       {"240101 24011"}},
        CStatementCase{"ComparisonIsMinusOne",
                       "select h1 > 5, h1 = 5, true, false, yes, no from dlt where qs = '24003'",
                       {"-1 0 -1 0 -1 0"}},
        CStatementCase{
            "TrueComparesAsMinusOne", "select count(*) from dlt where (h1 > 5) = true", {"1"}},
        CStatementCase{"TextComparesWithoutCase",
                       "select qs from dlt where t = 'A' or format(qs) = 'X'",
                       {"23150"}},
        CStatementCase{"ComputedTextComparesWithoutCase",
                       "select count(*) from dlt where lcase(t) & 'B' = 'AB'",
                       {"1"}},
        CStatementCase{"DoubleQuotedText", "select qs from dlt where t = \"a\"", {"23150"}},
        CStatementCase{
            "NumberComparedWithNumericText",
            "select qs from dlt where year(rq) = '2023' or format(rq, 'd') = 3 order by qs",
            {"23150", "24002"}},
        CStatementCase{"BetweenAndInReadNumericText",
                       "select count(*) from dlt where year(rq) between '2024' and '2024' and "
                       "format(rq, 'd') in (1, 6)",
                       {"2"}},
        CStatementCase{"UsDateLiteral", "select qs from dlt where rq = #1/8/2024#", {"24004"}},
        CStatementCase{
            "DateTextComparedAsDate", "select qs from dlt where rq = '2024/1/8'", {"24004"}},
        CStatementCase{"DateArithmetic",
                       "select rq + 1, rq - 1, rq - #2024-01-01# from dlt where qs = '24004'",
                       {"2024-01-09 2024-01-07 7"}},
        CStatementCase{"DivisionIsFloating",
                       "select 11 / 5, 29.5 / 7, 7 \\ 2, 12.6 mod 5, -7 mod 2",
                       {"2.2 4.21428571428571 3 3 -1"}},
        CStatementCase{"PowerAndUnaryMinus", "select -2^2, 2^-1, 2^3^2", {"-4 0.5 64"}},
        CStatementCase{"BetweenInIsNull",
                       "select qs from dlt where h1 between 3 and 5 and l1 in (1, 4) and t is not "
                       "null order by qs",
                       {"23150", "24002", "24004"}},
        CStatementCase{"NotLikeNotInNotBetween",
                       "select qs from dlt where qs not like '24*' and h1 not in (1) and h2 not "
                       "between 1 and 5",
                       {"23150"}},
        CStatementCase{"NotOnNumbersFlipsBits",
                       "select not 0, not -1, not 5, 12 and 10, 12 or 3",
                       {"-1 0 -6 8 15"}},
        CStatementCase{
            "XorEqvImp", "select (1=1) xor (1=2), (1=1) eqv (1=2), (1=2) imp (1=2)", {"-1 0 -1"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Like, DialectTest,
    ::testing::Values(
        CStatementCase{"StarAndPercentRuns",
                       "select count(*) from dlt where qs like '24*' and qs like '2400%'",
                       {"4"}},
        CStatementCase{"QuestionAndUnderscoreOneChar",
                       "select count(*) from dlt where qs like '2400?' and qs like '_4003'",
                       {"1"}},
        CStatementCase{"HashOneDigit", "select count(*) from dlt where qs like '2400#'", {"4"}},
        CStatementCase{"BracketLists",
                       "select qs from dlt where qs like '2400[!1-3]' or qs like '[1-2]315[0]'",
                       {"23150", "24004"}},
        CStatementCase{"CaseInsensitive", "select qs from dlt where t like 'A'", {"23150"}},
        CStatementCase{"LikeOnNumbers", "select count(*) from dlt where h2 like '1#'", {"3"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Functions, DialectTest,
    ::testing::Values(
        CStatementCase{
            "IIfSwitchChooseNz",
            "select iif(h1 > 5, 'big', 'small'), switch(h1 = 1, 'one', h1 = 7, 'seven'), "
            "choose(2, 'a', 'b', 'c'), nz(t, 'none'), nz(null) from dlt where qs = '24003'",
            {"big seven b none "}},
        CStatementCase{"IIfWithNullConditionIsFalse", "select iif(null, 1, 2)", {"2"}},
        CStatementCase{"StrValCStr",
                       "select str(5), str(-5), str(0.5), val(' 1 2 3abc'), cstr(2.50)",
                       {" 5 -5  .5 123 2.5"}},
        CStatementCase{"RoundAndCIntToEven",
                       "select round(2.5), round(3.5), round(0.125, 2), cint(2.5), clng(-3.5)",
                       {"2 4 0.12 2 -4"}},
        CStatementCase{
            "IntFixAbsSgn", "select int(-2.5), fix(-2.5), abs(-3), sgn(-0.1)", {"-3 -2 3 -1"}},
        CStatementCase{
            "TextFunctions",
            "select len(qs), left(qs, 2), right(qs, 3), mid(qs, 2, 3), instr(qs, '00'), "
            "ucase('ab'), "
            "trim('  x  ') & '|', space(2) & '|', string(3, '*'), replace('aXa', 'x', 'b'), "
            "strreverse('abc') from dlt where qs = '24003'",
            {"5 24 003 400 3 AB x|   | *** aba cba"}},
        CStatementCase{"DateFunctions",
                       "select year(rq), month(rq), day(rq), weekday(rq), datepart('ww', rq), "
                       "dateadd('m', 1, #2024-01-31#), datediff('d', #2024-01-01#, rq), "
                       "dateserial(2024, 2, 0) from dlt where qs = '24004'",
                       {"2024 1 8 2 2 2024-02-29 7 2024-01-31"}},
        CStatementCase{"Aggregates",
                       "select count(*), count(t), sum(h1), avg(h1), min(qs), max(h1), first(qs), "
                       "last(qs) from dlt",
                       {"5 4 21 4.2 23150 7 23150 24004"}},
        CStatementCase{"SpreadAggregates",
                       "select stdev(h1), var(h1), stdevp(l1), varp(l1) from ssq",
                       {"1 1 3.29983164553722 10.8888888888889"}},
        CStatementCase{
            "SumOfNoRowsIsNull", "select sum(h1), count(*) from dlt where h1 > 100", {" 0"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Clauses, DialectTest,
    ::testing::Values(
        CStatementCase{"GroupByHaving",
                       "select h1, count(*) from dlt group by h1 having count(*) > 1",
                       {"5 2"}},
        CStatementCase{
            "GroupedExpressions",
            "select H1 + 1, max(qs), count(*) from dlt where h1 < 5 group by h1 order by h1",
            {"2 24001 1", "4 24004 1"}},
        CStatementCase{"OrderByPositions",
                       "select qs, h1 from dlt order by 2 desc, 1",
                       {"24003 7", "23150 5", "24002 5", "24004 3", "24001 1"}},
        CStatementCase{
            "ScalarSubquery", "select qs from dlt where h1 = (select max(h1) from dlt)", {"24003"}},
        CStatementCase{
            "CorrelatedExists",
            "select qs from dlt as d where exists (select * from p5 as s where s.rq = d.rq)",
            {"24004"}},
        CStatementCase{
            "EqualsAny", "select count(*) from dlt where h1 = any (select h1 from ssq)", {"2"}},
        CStatementCase{"UnionRemovesDuplicates",
                       "select l1 from ssq union select l1 from ssq order by 1",
                       {"5", "12"}},
        CStatementCase{"UnionSortsTextsWithoutCase",
                       "select lcase(t) as x from dlt where t = 'a' union select 'B' from p3 union "
                       "select 'c' from p3 "
                       "order by x desc",
                       {"c", "B", "a"}},
        CStatementCase{"UnionAllKeeps",
                       "select l1 from ssq union all select l1 from ssq",
                       {"5", "12", "5", "5", "12", "5"}},
        CStatementCase{"ParenthesisedJoins",
                       "select d.qs, p.qs, x.qs from (dlt as d inner join p5 as p on d.rq = p.rq) "
                       "inner join p3 as x on x.rq = p.rq",
                       {"24004 24010 24010"}},
        CStatementCase{"LeftJoinKeepsRows",
                       "select d.qs, s.qs from dlt as d left join ssq as s on s.rq = d.rq where "
                       "d.h1 = 5 order by 1",
                       {"23150 ", "24002 "}},
        CStatementCase{
            "DerivedTable", "select x.n from (select count(*) as n from dlt) as x", {"5"}},
        CStatementCase{"GroupedFieldNamedWithAndWithoutItsTable",
                       "select dlt.h1, count(*) from dlt group by h1 order by dlt.h1",
                       {"1 1", "3 1", "5 2", "7 1"}},
        CStatementCase{"DistinctFieldOrderedByItsPlainName",
                       "select distinct d.h1 from dlt as d order by h1",
                       {"1", "3", "5", "7"}},
        CStatementCase{"TrailingSemicolon", "select count(*) from dlt;", {"5"}},
        CStatementCase{"NoFrom", "select 1 + 1, 'a' + 'b'", {"2 ab"}}),
    CaseName);

// ---- errors -----------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Errors, DialectTest,
    ::testing::Values(
        CStatementCase{"SecondStatement",
                       "select 1; select 2",
                       {"error 80040e14:Characters found after end of SQL statement.[42000]"}},
        CStatementCase{"SecondStatementAfterDelete",
                       "delete from dlt; drop table ssq",
                       {"error 80040e14:Characters found after end of SQL statement.[42000]"}},
        CStatementCase{"CrosstabPivotOverSubquery",
                       "transform count(*) select h1 from dlt group by h1 pivot l1 in (select l1 "
                       "from ssq)",
                       {"error 80040e14:Syntax error in TRANSFORM statement.[42000]"}},
        CStatementCase{"UnknownFunction",
                       "select foo(h1) from dlt",
                       {"error 80040e14:Undefined function 'foo' in expression.[42000]"}},
        CStatementCase{"AccessOnlyFunction",
                       "select dcount('*', 'dlt')",
                       {"error 80040e14:Undefined function 'dcount' in expression.[42000]"}},
        CStatementCase{
            "WrongArgumentCount",
            "select left(qs) from dlt",
            {"error 80040e14:Wrong number of arguments used with function in query expression "
             "'left(qs)'.[42000]"}},
        CStatementCase{
            "EmptyFrom", "select * from", {"error 80040e14:Syntax error in FROM clause.[42000]"}},
        CStatementCase{"MissingOperatorOnOneLine",
                       "select h1\r\n x from dlt",
                       {"error 80040e14:Syntax error (missing operator) in query expression 'h1   "
                        "x'.[42000]"}},
        CStatementCase{
            "UnclosedString",
            "select 'abc from dlt",
            {"error 80040e14:Syntax error in string in query expression ''abc from dlt'.[42000]"}},
        CStatementCase{
            "BadDateLiteral",
            "select * from dlt where rq = #2024-13-45#",
            {"error 80040e14:Syntax error in date in query expression '#2024-13-45#'.[42000]"}},
        CStatementCase{"NotAStatement",
                       "hello",
                       {"error 80040e14:Invalid SQL statement; expected 'DELETE', 'INSERT', "
                        "'PROCEDURE', 'SELECT', "
                        "or 'UPDATE'.[42000]"}},
        CStatementCase{
            "FieldNeitherGroupedNorAggregated",
            "select h1, h2 + 1 from dlt group by h1",
            {"error 80040e14:You tried to execute a query that does not include the specified "
             "expression 'h2 + 1' as part of an aggregate function.[42000]"}},
        CStatementCase{
            "FieldBesideAggregate",
            "select count(*), h1 from dlt",
            {"error 80040e14:You tried to execute a query that does not include the specified "
             "expression 'h1' as part of an aggregate function.[42000]"}},
        CStatementCase{"StarInAggregateQuery",
                       "select * from dlt group by qs",
                       {"error 80040e14:Cannot group on fields selected with '*'.[42000]"}},
        CStatementCase{"OrderOutsideDistinct",
                       "select distinct h1 from dlt order by h2",
                       {"error 80040e14:ORDER BY clause (h2) conflicts with DISTINCT.[42000]"}},
        CStatementCase{"DeepNesting",
                       "select " + std::string(5000, '(') + "1" + std::string(5000, ')'),
                       {"error 80040e14:Query is too complex.[42000]"}},
        CStatementCase{"LongChain",
                       "select 1" +
                           [] {
                               // Five thousand "+ 1" terms make one flat chain of additions with
                               // no parentheses, unlike DeepNesting. The translator must still
                               // refuse it as too complex rather than recurse through it.
                               std::string s;
                               for (int i = 0; i < 5000; ++i) s += " + 1";
                               return s;
                           }(),
                       {"error 80040e14:Query is too complex.[42000]"}},
        CStatementCase{"LongUnaryChain",
                       "select " + std::string(5000, '-') + "1",
                       {"error 80040e14:Query is too complex.[42000]"}},
        CStatementCase{"MisspeltColumn", "select foo from dlt", {"prepare no such column: foo"}},
        CStatementCase{"DivisionByZero", "select 1 / 0", {"step Division by zero"}},
        CStatementCase{"TypeMismatch",
                       "select qs + 1 from dlt where qs = '24004' union all select 'x' + 1",
                       {"24005", "step Type mismatch"}}),
    CaseName);

// ---- statements that change the database ------------------------------------------

struct CChangeStep {
    // Access statement for one step of a sequence that runs against a single database.
    std::string sql;
    // Values bound in order to the step's ? markers. Their number must match, or Rows flags the
    // step.
    std::vector<std::string> params;
    // Expected texts. An empty vector means the statement returned no rows and no error text.
    std::vector<std::string> rows;
};

// The steps share one fresh database and depend on each other's effects. The picks table exists
// only after the select into, and the final count of 5 holds only because the delete removes the
// rows 24005 and 24007 inserted earlier. The bound "01" reads as 1, and the date text 2024/1/10
// comes back as 2024-01-10. picks first holds 24001's "1 2". The insert adds ssq 2024003's h1 2
// and h2 6, which the delete with h1 = 2 removes, so count 1 and sum 1 remain. The notes counter
// starts at 1, and note = 'FIRST' matches 'First' without case.
TEST(AccessSqlChanges, ImportInsertUpdateDeleteAndMakeTable) {
    CFixtureDatabase db;
    const std::vector<CChangeStep> steps = {
        // The import's insert: values bound in order, the date text stored in ISO form.
        {"insert into dlt (QS,RQ,H1,H2,H3,H4,H5,L1,L2,T) values (?,?,?,?,?,?,?,?,?,'')",
         {"24005", "2024/1/10", "01", "2", "3", "4", "5", "6", "7"},
         {}},
        {"select qs, rq, h1, t from dlt where qs = '24005'", {}, {"24005 2024-01-10 1 "}},
        {"insert into dlt (QS,RQ,H1,H2,H3,H4,H5,L1,L2,T) values (?,?,?,?,?,?,?,?,?,'')",
         {"24006", "2024-01-12", "x", "2", "3", "4", "5", "6", "7"},
         {"step cannot store TEXT value in INTEGER column dlt.H1"}},
        {"insert into dlt values ('24007', #1/13/2024#, 1, 2, 3, 4, 5, 6, 7, 'b')", {}, {}},
        {"update dlt set t = 'c', rq = '2024/1/14' where qs = '24007'", {}, {}},
        {"select rq, t from dlt where qs = '24007'", {}, {"2024-01-14 c"}},
        {"select h1, h2 into picks from dlt where h1 < 3 and qs < '24005' order by qs", {}, {}},
        {"select * from picks", {}, {"1 2"}},
        {"insert into picks (h1, h2) select h1, h2 from ssq where l1 = 12", {}, {}},
        {"delete * from picks where h1 = 2", {}, {}},
        {"delete from picks where h2 = 99", {}, {}},
        {"select count(*), sum(h1) from picks", {}, {"1 1"}},
        {"delete dlt.* from dlt where qs >= '24005'", {}, {}},
        {"select count(*) from dlt", {}, {"5"}},
        {"create table notes (id counter, qs text(10) not null unique, note memo)", {}, {}},
        {"insert into notes (qs, note) values ('24001', 'First')", {}, {}},
        {"select id, qs from notes where note = 'FIRST'", {}, {"1 24001"}},
        {"drop table notes", {}, {}},
        {"drop table picks", {}, {}},
    };
    // Each failing step reports its SQL through the streamed text, so one bad step does not hide
    // the others.
    for (const auto& step : steps) EXPECT_EQ(db.Rows(step.sql, step.params), step.rows) << step.sql;
}

// Bound values combine with TOP's tie rule. With h1 > 1 and qs <> 'x', the h1 values 3, 5, 5, 7 in
// order give top 2 = 3, 5 and the tied 5. In descending order the first key 7 has no tie, so one
// row comes back.
TEST(AccessSqlParameters, BoundInTopQueries) {
    CFixtureDatabase db;
    EXPECT_EQ(db.Rows("select top 2 h1 from dlt where h1 > ? and qs <> ? order by h1", {"1", "x"}),
              (std::vector<std::string>{"3", "5", "5"}));
    EXPECT_EQ(db.Rows("select top 1 h1 from dlt where h1 > ? order by h1 desc, l1", {"1"}),
              (std::vector<std::string>{"7"}));
}

// Uses the TranslateAccessSql overload that returns the SQL text and the parameter count directly.
// On failure the text stays empty and the state is 42000. The unchanged counts (dlt 5, ssq 3) show
// that neither the delete nor the drop ran.
TEST(AccessSqlChanges, FailedTranslationRunsNothing) {
    CFixtureDatabase db;
    std::string sql;
    int count = -1;
    SqlError error;
    EXPECT_FALSE(kestova::TranslateAccessSql("delete from dlt; drop table ssq", sql, count, error));
    EXPECT_TRUE(sql.empty());
    EXPECT_EQ(error.sqlState, "42000");
    EXPECT_EQ(db.Rows("select count(*) from dlt"), std::vector<std::string>{"5"});
    EXPECT_EQ(db.Rows("select count(*) from ssq"), std::vector<std::string>{"3"});
}

// A key with Rnd or a time function takes a new value each time it is read:
// TOP must rank the rows once, not look for the n-th key in a second scan
// (that scan sees other values and keeps a different number of rows).
TEST(AccessSqlTop, KeyThatChangesBetweenReadsKeepsNRows) {
    // The first loop repeats the random ordering 20 times, because a key that is read twice would
    // only sometimes give a different row count.
    CFixtureDatabase db;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(db.Rows("select top 3 qs from dlt order by rnd(h1)").size(), 3u);
    // Expected counts follow from ties. h1 - Timer() desc ranks 7, 5, 5, so the tie at 5 keeps 3
    // rows. In the other keys h1 is offset by a per-row date difference or ranked after a shared
    // time, and there is no tie at position two: Date() + h1 ascends 1, 3, 5, so 2 rows remain.
    const std::pair<const char*, size_t> cases[] = {
        {"select top 3 qs from dlt order by rnd(h1)", 3},
        {"select top 2 qs from dlt order by h1 + DateDiff('s', Now(), rq)", 2},
        {"select top 2 qs from dlt order by h1 - Timer() desc", 3},
        {"select top 2 qs from dlt order by Date() + h1", 2},
        {"select top 2 qs from dlt order by Time(), h1", 2},
    };
    for (const auto& [access, rows] : cases) {
        EXPECT_EQ(db.Rows(access).size(), rows) << access;
        std::string sql;
        int count = 0;
        SqlError error;
        ASSERT_TRUE(kestova::TranslateAccessSql(access, sql, count, error)) << access;
        // Checks that the translation ranks with SQLite's rank() window function, which gives tied
        // keys the same rank in a single pass over the rows.
        EXPECT_NE(sql.find("rank() OVER"), std::string::npos) << sql;
    }
}

// The draw tables' columns have one home, the schema: the games' import
// columns and the translator's column types are read from it.
TEST(DrawSchema, GamesAndTranslatorReadTheColumnsFromTheSchema) {
    // The import column lists expected for each game, compared as space-joined texts built from
    // Game(code).columns.
    const std::pair<kestova::GameCode, const char*> games[] = {
        {kestova::GameCode::DLT, "QS RQ H1 H2 H3 H4 H5 L1 L2"},
        {kestova::GameCode::SSQ, "QS RQ H1 H2 H3 H4 H5 H6 L1"},
        {kestova::GameCode::D3, "QS RQ H1 H2 H3 S1 S2 S3"},
        {kestova::GameCode::P3, "QS RQ H1 H2 H3"},
        {kestova::GameCode::P5, "QS RQ H1 H2 H3 H4 H5"},
        {kestova::GameCode::T22X5, "QS RQ H1 H2 H3 H4 H5"},
        {kestova::GameCode::X7C, "QS RQ H1 H2 H3 H4 H5 H6 H7"},
        {kestova::GameCode::L7C, "QS RQ H1 H2 H3 H4 H5 H6 H7 L1"},
    };
    for (const auto& [code, expected] : games) {
        std::string columns;
        for (const char* c : kestova::Game(code).columns)
            columns += (columns.empty() ? "" : " ") + std::string(c);
        // The table name is streamed so a failure shows which game's columns differ.
        EXPECT_EQ(columns, expected) << kestova::Game(code).table;
    }
    // The lookup is by table name. The DLT entry has ten columns: the nine import columns plus T,
    // which is last and Text. RQ at position 1 is a Date and H1 at position 2 an Integer. A table
    // outside the draw schema, such as notes, gives null.
    const auto* dlt = kestova::FindDrawTableColumns("DLT");
    ASSERT_NE(dlt, nullptr);
    ASSERT_EQ(dlt->size(), 10u);
    EXPECT_EQ(dlt->back().name, "T");
    EXPECT_EQ(dlt->back().type, kestova::CDrawColumn::Type::Text);
    EXPECT_EQ((*dlt)[1].type, kestova::CDrawColumn::Type::Date);
    EXPECT_EQ((*dlt)[2].type, kestova::CDrawColumn::Type::Integer);
    EXPECT_EQ(kestova::FindDrawTableColumns("notes"), nullptr);
}

// ---- crosstabs, ANY / ALL, joined changes, DISTINCTROW, PARAMETERS -----------------

// The fixture's dlt rows as the cases below use them:
//   qs     h1 h2 l1 t      year
//   23150   5 10  1 'a'    2023
//   24001   1  2  6 ''     2024
//   24002   5 12  1 ''     2024
//   24003   7  8  3 Null   2024
//   24004   3 12  4 ''     2024

class CrosstabTest : public StatementTest {};

// The first text is the column headings (a field shows its name as the
// table declares it).
TEST_P(CrosstabTest, GivesAccessResults) {
    // Runs with the headings line. When the expected result is one text starting with "error"
    // (rfind at position 0 tests the prefix), the statement is run again without headings and that
    // result is compared instead.
    std::vector<std::string> rows = s_db->Rows(GetParam().sql, {}, true);
    if (GetParam().rows.size() == 1 && GetParam().rows[0].rfind("error", 0) == 0)
        rows = s_db->Rows(GetParam().sql);
    EXPECT_EQ(rows, GetParam().rows);
}

// Access's limit of 255 fields: one row heading and 254 values fit, 255 do not.
TEST(AccessSqlCrosstab, AtMost255Columns) {
    // In table many, g is i % 2 and n is i, for i from 1 to 300. With n <= 254 there are 254 pivot
    // columns beside g: 255 fields, so the headings line has 254 spaces and two rows follow for g
    // = 0 and g = 1. With n <= 255 there are 255 pivot values, which is refused.
    CFixtureDatabase db;
    ASSERT_EQ(sqlite3_exec(db.Db(),
                           "CREATE TABLE many (g INTEGER, n INTEGER);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                           "WHERE i < 300) INSERT INTO many SELECT i % 2, i FROM c",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows = db.Rows(
        "transform count(*) select g from many where n <= 254 group by g pivot n", {}, true);
    ASSERT_EQ(rows.size(), 3u);
    // 255 fields joined by single spaces give 254 spaces in the headings line.
    EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), ' '), 254);
    EXPECT_EQ(
        db.Rows("transform count(*) select g from many where n <= 255 group by g pivot n"),
        std::vector<std::string>{"error 80040e14:Too many crosstab column headers (255).[42000]"});
}

// Headings show L1 and H1 in upper case, as the schema declares them. In NumericPivotWithGaps the
// row for l1 = 1 holds the rows where h2 is 10 and 12, which gives "1   1 1" with empty cells
// under 2 and 8. In NullAndEmptyTextPivotValues, h1 = 7 is the only row with a Null t. In
// AggregateExpressionAndRowTotal, h1 < 5 keeps h1 1 with l1 6 and h1 3 with l1 4, each counted
// once, times 10.
INSTANTIATE_TEST_SUITE_P(
    Crosstab, CrosstabTest,
    ::testing::Values(
        // Columns in numeric order of the values (2, 8, 10, 12: not 10, 12, 2,
        // 8); a cell without rows is Null, shown as the empty text.
        CStatementCase{"NumericPivotWithGaps",
                       "transform count(*) select l1 from dlt group by l1 pivot h2",
                       {"L1 2 8 10 12", "1   1 1", "3  1  ", "4    1", "6 1   "}},
        CStatementCase{"TextPivotAnyAggregate",
                       "transform sum(h2) as total select l1 from dlt group by l1 "
                       "pivot format(rq, 'yyyy')",
                       {"L1 2023 2024", "1 10 12", "3  8", "4  12", "6  2"}},
        // Null values head the column "<>"; the empty text is a value of its own.
        CStatementCase{"NullAndEmptyTextPivotValues",
                       "transform count(*) select h1 from dlt group by h1 pivot t",
                       {"H1 <>  a", "1  1 ", "3  1 ", "5  1 1", "7 1  "}},
        // IN fixes the columns and their order, values without rows included.
        CStatementCase{"InList",
                       "transform count(*) select l1 from dlt group by l1 pivot h2 in (12, 2, 99)",
                       {"L1 12 2 99", "1 1  ", "3   ", "4 1  ", "6  1 "}},
        CStatementCase{"InListOfTexts",
                       "transform max(qs) select h1 from dlt where h1 > 4 group by h1 "
                       "pivot format(rq, 'yyyy') in ('2024', '2023')",
                       {"H1 2024 2023", "5 24002 23150", "7 24003 "}},
        CStatementCase{"WhereAndOrderOfRowHeadings",
                       "transform avg(h2) select h1 from dlt where qs > '24000' group by h1 "
                       "order by h1 desc pivot l1",
                       {"H1 1 3 4 6", "7  8  ", "5 12   ", "3   12 ", "1    2"}},
        CStatementCase{"AggregateExpressionAndRowTotal",
                       "transform count(*) * 10 select h1, count(*) as n from dlt "
                       "where h1 < 5 group by h1 pivot l1",
                       {"H1 n 4 6", "1 1  10", "3 1 10 "}},
        CStatementCase{"NoGroupBy",
                       "transform count(*) select h1 from dlt pivot l1",
                       {"error 80040e14:Syntax error in TRANSFORM statement.[42000]"}},
        CStatementCase{"ValueNotAnAggregate",
                       "transform h2 select h1 from dlt group by h1 pivot l1",
                       {"error 80040e14:Syntax error in TRANSFORM statement.[42000]"}},
        CStatementCase{"PivotWithoutTransform",
                       "select h1 from dlt group by h1 pivot l1",
                       {"error 80040e14:Syntax error in TRANSFORM statement.[42000]"}}),
    CaseName);

// The same read-only comparison as DialectTest, kept in a suite of its own for the ANY/ALL and
// DISTINCTROW cases.
class QuantifiedTest : public StatementTest {};

TEST_P(QuantifiedTest, GivesAccessResults) {
    EXPECT_EQ(s_db->Rows(GetParam().sql), GetParam().rows);
}

// The set (select iif(h1 = 7, null, h1) from dlt) is 5, 1, 5, Null, 3.
INSTANTIATE_TEST_SUITE_P(
    AnyAll, QuantifiedTest,
    ::testing::Values(
        CStatementCase{
            "NewestMaximum", "select qs from dlt where h5 >= all (select h5 from dlt)", {"24002"}},
        CStatementCase{"GreaterThanAllOfEmptySetIsTrue",
                       "select count(*) from dlt where h5 > all (select h1 from ssq where h1 > 99)",
                       {"5"}},
        CStatementCase{"GreaterThanAnyOfEmptySetIsFalse",
                       "select count(*) from dlt where h5 > any (select h1 from ssq where h1 > 99)",
                       {"0"}},
        CStatementCase{"NullInSetMakesAllNotTrue",
                       "select count(*) from dlt where 10 > all (select iif(h1 = 7, null, h1) "
                       "from dlt)",
                       {"0"}},
        // Not Null is Null: the row is still not selected, unlike Not False.
        CStatementCase{"NullInSetMakesAllNull",
                       "select count(*) from dlt where not (10 > all (select iif(h1 = 7, null, "
                       "h1) from dlt))",
                       {"0"}},
        CStatementCase{"FalseBeatsNullInAll",
                       "select count(*) from dlt where not (4 > all (select iif(h1 = 7, null, h1) "
                       "from dlt))",
                       {"5"}},
        CStatementCase{"TrueBeatsNullInAny",
                       "select count(*) from dlt where 4 < some (select iif(h1 = 7, null, h1) from "
                       "dlt)",
                       {"5"}},
        CStatementCase{"NullInAnyWithoutTrue",
                       "select count(*) from dlt where not (0 > any (select iif(h1 = 7, null, h1) "
                       "from dlt))",
                       {"0"}},
        CStatementCase{"AsValues",
                       "select qs, h1 > all (select h1 from ssq), h1 <= any (select h1 from ssq) "
                       "from dlt order by qs",
                       {"23150 -1 0", "24001 0 -1", "24002 -1 0", "24003 -1 0", "24004 0 -1"}},
        CStatementCase{"CorrelatedWithOuterName",
                       "select qs from dlt where h1 < all (select h1 from dlt as d where d.qs > "
                       "dlt.qs) order by qs",
                       {"24001", "24004"}},
        CStatementCase{"TextWithoutCase",
                       "select count(*) from dlt where 'A' <> any (select t from dlt where t > '')",
                       {"0"}},
        CStatementCase{"DateText",
                       "select qs from dlt where rq > all (select rq from ssq where qs < "
                       "'2024002') and '2024/1/3' <= any (select rq from dlt) order by qs",
                       {"24002", "24003", "24004"}},
        CStatementCase{"SubqueryOfTwoFields",
                       "select qs from dlt where h1 > all (select h1, h2 from ssq)",
                       {"error 80040e14:You have written a subquery that can return more than one "
                        "field without using the EXISTS reserved word in the main query's FROM "
                        "clause. Revise the SELECT statement of the subquery to request only one "
                        "field.[42000]"}}),
    CaseName);

// DISTINCTROW over a join keeps one row per record of the tables whose fields
// are output. ssq rows 2024001 and 2024003 have l1 = 5 ... dlt has h1 = 5 twice.
INSTANTIATE_TEST_SUITE_P(
    DistinctRow, QuantifiedTest,
    ::testing::Values(
        CStatementCase{"PlainJoinRepeatsRecords",
                       "select ssq.l1 from ssq inner join dlt on ssq.l1 = dlt.h1",
                       {"5", "5", "5", "5"}},
        CStatementCase{"DistinctRowKeepsEachRecordOnce",
                       "select distinctrow ssq.l1 from ssq inner join dlt on ssq.l1 = dlt.h1",
                       {"5", "5"}},
        CStatementCase{"DistinctKeepsEachValueOnce",
                       "select distinct ssq.l1 from ssq inner join dlt on ssq.l1 = dlt.h1",
                       {"5"}},
        CStatementCase{"FieldsOfEveryTableChangeNothing",
                       "select distinctrow ssq.qs, dlt.qs from ssq inner join dlt on ssq.l1 = "
                       "dlt.h1 order by 1, 2",
                       {"2024001 23150", "2024001 24002", "2024002 23150", "2024002 24002"}},
        CStatementCase{
            "StarOfOneTable",
            "select distinctrow s.* from ssq as s, dlt as d where s.l1 = d.h1 "
            "order by s.qs",
            {"2024001 2024-01-02 1 5 9 14 22 33 5", "2024002 2024-01-04 3 7 11 16 24 31 5"}},
        CStatementCase{"WithTop",
                       "select distinctrow top 1 ssq.qs from ssq inner join dlt on ssq.l1 = "
                       "dlt.h1 order by ssq.qs desc",
                       {"2024002"}},
        CStatementCase{"WithAggregate",
                       "select distinctrow count(*) from ssq inner join dlt on ssq.l1 = dlt.h1",
                       {"error 80040e14:Unsupported in this program: DISTINCTROW with GROUP BY or "
                        "aggregates over several tables.[42000]"}}),
    CaseName);

// Each case starts from the fixture; after the change, the two tables' rows.
struct CJoinedChangeCase {
    // gtest name of the case, also used as the name suffix by the lambda generator.
    const char* name;
    // The Access UPDATE or DELETE. It must return no rows and no error text.
    const char* change;
    // Rows of p5 after the change. h4 is left out of the query, so the fixture rows read "24009 9
    // 9 9 9" and "24010 0 1 2 4".
    std::vector<std::string> p5;  // qs h1 h2 h3 h5 of p5, by qs
    // Rows of p3 after the change, in the same form as kP3.
    std::vector<std::string> p3;  // qs h1 h2 h3 of p3, by qs
};

// Prints only the case name when a check fails.
std::ostream& operator<<(std::ostream& os, const CJoinedChangeCase& c) { return os << c.name; }

class JoinedChangeTest : public ::testing::TestWithParam<CJoinedChangeCase> {};

// Each case builds its own CFixtureDatabase, because the statements change rows and must not
// affect one another. UpdateInnerJoin sets p5 24010's h5 to p3's h3 5 + 10 = 15. UpdateLeftJoin
// matches only 24010 (p3.h1 = 9), so p5 24009's h3 becomes Null and shows as an empty field.
// DeleteByAlias removes p3's 24009, the record joined to p5's h1 = 9.
TEST_P(JoinedChangeTest, ChangesExactlyTheRightRows) {
    CFixtureDatabase db;
    const CJoinedChangeCase& c = GetParam();
    EXPECT_EQ(db.Rows(c.change), std::vector<std::string>{}) << c.change;
    EXPECT_EQ(db.Rows("select qs, h1, h2, h3, h5 from p5 order by qs"), c.p5);
    EXPECT_EQ(db.Rows("select qs, h1, h2, h3 from p3 order by qs"), c.p3);
}

// p5: 24009 9 9 9 9 9, 24010 0 1 2 3 4; p3: 24009 1 1 1, 24010 9 0 5.
const std::vector<std::string> kP5 = {"24009 9 9 9 9", "24010 0 1 2 4"};
// p3 as the fixture leaves it, expected whenever a change touches only p5 or matches nothing.
const std::vector<std::string> kP3 = {"24009 1 1 1", "24010 9 0 5"};

INSTANTIATE_TEST_SUITE_P(
    JoinedChanges, JoinedChangeTest,
    ::testing::Values(
        CJoinedChangeCase{"UpdateInnerJoin",
                          "update p5 inner join p3 on p5.qs = p3.qs set p5.h5 = p3.h3 + 10 "
                          "where p3.h2 = 0",
                          {"24009 9 9 9 9", "24010 0 1 2 15"},
                          kP3},
        CJoinedChangeCase{"UpdateJoinMatchingNothing",
                          "update p5 inner join p3 on p5.qs = p3.qs set p5.h1 = 7 where p3.h1 = 42",
                          kP5, kP3},
        CJoinedChangeCase{"UpdateCommaForm",
                          "update p5, p3 set p5.h2 = p3.h2, p5.h3 = p3.h1 where p5.qs = p3.qs and "
                          "p3.qs = '24009'",
                          {"24009 9 1 1 9", "24010 0 1 2 4"},
                          kP3},
        CJoinedChangeCase{"UpdateOtherSideOfJoin",
                          "update p5 as a inner join p3 as b on a.qs = b.qs set b.h3 = a.h5 "
                          "where a.h1 = 0",
                          kP5,
                          {"24009 1 1 1", "24010 9 0 4"}},
        // Every row of the left table is updated, with Null where nothing matches.
        CJoinedChangeCase{"UpdateLeftJoin",
                          "update p5 left join p3 on p5.qs = p3.qs and p3.h1 = 9 set p5.h3 = p3.h3",
                          {"24009 9 9  9", "24010 0 1 5 4"},
                          kP3},
        CJoinedChangeCase{"DeleteJoinedRowsOfOneTable",
                          "delete p5.* from p5 inner join p3 on p5.qs = p3.qs where p3.h1 = 9",
                          {"24009 9 9 9 9"},
                          kP3},
        CJoinedChangeCase{"DeleteJoinMatchingNothing",
                          "delete p5.* from p5 inner join p3 on p5.qs = p3.qs where p3.h1 = 42",
                          kP5, kP3},
        CJoinedChangeCase{
            "DeleteByAlias",
            "delete b.* from p5 as a inner join p3 as b on a.qs = b.qs where a.h1 = 9",
            kP5,
            {"24010 9 0 5"}},
        CJoinedChangeCase{"DeleteCommaForm",
                          "delete p3.* from p3, p5 where p3.qs = p5.qs and p5.h5 = 4",
                          kP5,
                          {"24009 1 1 1"}}),
    [](const ::testing::TestParamInfo<CJoinedChangeCase>& info) { return info.param.name; });

// Failures come from the translation, as "error" texts, so none of these statements reaches
// SQLite. A bare delete * over a join does not say which table loses rows. Set targets on two
// tables are refused. Unqualified h1 exists in both p5 and p3.
TEST(AccessSqlJoinedChanges, FailuresNameTheConstruct) {
    CFixtureDatabase db;
    EXPECT_EQ(db.Rows("delete * from p5 inner join p3 on p5.qs = p3.qs"),
              std::vector<std::string>{"error 80040e14:Specify the table containing the records "
                                       "you want to delete.[42000]"});
    EXPECT_EQ(db.Rows("update p5 inner join p3 on p5.qs = p3.qs set p5.h1 = 1, p3.h1 = 2"),
              std::vector<std::string>{"error 80040e14:Unsupported in this program: UPDATE that "
                                       "sets fields of more than one table.[42000]"});
    EXPECT_EQ(db.Rows("update p5 inner join p3 on p5.qs = p3.qs set h1 = 1"),
              std::vector<std::string>{"error 80040e14:The specified field 'h1' could refer to "
                                       "more than one table listed in the FROM clause of your SQL "
                                       "statement.[42000]"});
}

// PARAMETERS: the declared names are bound as parameters after the ? ones,
// in declaration order, and their text never becomes SQL.
TEST(AccessSqlParameters, DeclaredNamesAreBound) {
    // Bound order follows the rule stated above. In the second call "24003" goes to the ?, "4" to
    // n and "2024-01-02" to [from], leaving h1 > 4, rq >= 2024-01-02 and qs <> 24003, which only
    // 24002 meets.
    CFixtureDatabase db;
    EXPECT_EQ(db.Rows("PARAMETERS [期号] Text; SELECT h1 FROM dlt WHERE qs = [期号]", {"24001"}),
              std::vector<std::string>{"1"});
    EXPECT_EQ(db.Rows("parameters n long, [from] datetime; select qs from dlt where h1 > n and "
                      "rq >= [from] and qs <> ? order by qs",
                      {"24003", "4", "2024-01-02"}),
              (std::vector<std::string>{"24002"}));
    // The bound text is compared as one value, so the quote marks in it match no qs and the count
    // is 0.
    EXPECT_EQ(db.Rows("parameters q text; select count(*) from dlt where qs = q", {"x' or '1'='1"}),
              std::vector<std::string>{"0"});
    // An undeclared name keeps its error.
    EXPECT_EQ(db.Rows("parameters q text; select count(*) from dlt where qs = r", {"1"}),
              std::vector<std::string>{"prepare no such column: r"});
    // A declaration without a type is a syntax error, and duplicate names are found without case
    // (q, then Q).
    EXPECT_EQ(db.Rows("parameters q; select 1"),
              std::vector<std::string>{"error 80040e14:Syntax error in PARAMETER clause.[42000]"});
    EXPECT_EQ(db.Rows("parameters q text, Q long; select 1"),
              std::vector<std::string>{"error 80040e14:Duplicate parameter name 'Q'.[42000]"});

    // index is the 1-based position among the bound values. The one ? takes 1, so [期号] gets 2. n
    // never appears in the statement and gets 0. In the second statement b is used before a, so b
    // is numbered 1 and a 2. The type comes back in upper case as "TEXT".
    std::vector<kestova::CDeclaredParameter> declared;
    SqlError error;
    ASSERT_TRUE(kestova::DeclaredParametersOf(
        "parameters [期号] text, n long; select * from dlt where qs = [期号] and h1 > ?", declared,
        error));
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_EQ(declared[0].name, "期号");
    EXPECT_EQ(declared[0].type, "TEXT");
    EXPECT_EQ(declared[0].index, 2);
    EXPECT_EQ(declared[1].index, 0);  // declared, never used: no value needed
    ASSERT_TRUE(kestova::DeclaredParametersOf(
        "parameters a long, b long; select 1 from dlt where h1 > b and h2 > a", declared, error));
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_EQ(declared[0].index, 2);  // numbered by first use
    EXPECT_EQ(declared[1].index, 1);
}

// DeclaredParameterValue checks a value text against the declared type. It reports whether to bind
// it as a number and the text to bind: " 12 " becomes 12, "2024/1/8" becomes 2024-01-08, BIT yes
// becomes -1. A rejected value (1.5 or abc for LONG, month 13) leaves an error that names [p].
TEST(AccessSqlParameters, ValuesAreCheckedAgainstTheDeclaredType) {
    struct CCase {
        const char* type;
        const char* text;
        bool ok;
        bool number;
        const char* bound;
    };
    const CCase cases[] = {
        {"TEXT", "24001", true, false, "24001"},
        {"LONG", " 12 ", true, true, "12"},
        {"LONG", "1.5", false, true, ""},
        {"LONG", "abc", false, true, ""},
        {"DOUBLE", "1.5", true, true, "1.5"},
        {"DATETIME", "2024/1/8", true, false, "2024-01-08"},
        {"DATETIME", "2024-13-01", false, false, ""},
        {"BIT", "yes", true, true, "-1"},
        {"YESNO", "0", true, true, "0"},
        {"VALUE", "x", true, false, "x"},
    };
    for (const auto& c : cases) {
        // Built in the field order name, type, index: parameter p of the case's type, bound as the
        // first value.
        kestova::CDeclaredParameter p{"p", c.type, 1};
        bool number = false;
        std::string bound;
        SqlError error;
        EXPECT_EQ(kestova::DeclaredParameterValue(p, c.text, number, bound, error), c.ok)
            << c.type << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(number, c.number) << c.type;
            EXPECT_EQ(bound, c.bound) << c.type << " " << c.text;
        } else {
            // Only rejected values are checked here, and only for the bracketed parameter name in
            // the description.
            EXPECT_NE(error.description.find("[p]"), std::string::npos) << error.description;
        }
    }
}

// Forms that Access accepts and SQLite can express, built rather than refused.
TEST(AccessSqlChanges, AlterTableAndTopInUnionBranches) {
    // The steps run in order on one database: the note column is added, used, dropped, and then
    // cannot be found at prepare. Adding a NOT NULL column without a default fails in SQLite at
    // step, while ALTER COLUMN is refused by the translation. The TOP branches give 1 + 2 = 3
    // rows. The last statement orders by the first column as text, so "2024003" sorts before
    // "24004".
    CFixtureDatabase db;
    const std::vector<CChangeStep> steps = {
        {"alter table dlt add column note text(20)", {}, {}},
        {"update dlt set note = 'x' where qs = '24001'", {}, {}},
        {"select count(note) from dlt", {}, {"1"}},
        {"alter table dlt drop column note", {}, {}},
        {"select note from dlt", {}, {"prepare no such column: note"}},
        {"alter table dlt add n long not null",
         {},
         {"step Cannot add a NOT NULL column with "
          "default value NULL"}},
        {"alter table dlt alter column t long",
         {},
         {"error 80040e14:Unsupported in this program: ALTER TABLE ... ALTER COLUMN (a field's "
          "type cannot change).[42000]"}},
        // TOP in a branch without its own order: any n rows of that branch.
        {"select count(*) from (select top 1 qs from dlt union all select top 2 qs from ssq)",
         {},
         {"3"}},
        {"select top 1 qs from dlt where qs = '24004' union select qs from ssq where qs = "
         "'2024003' order by 1",
         {},
         {"2024003", "24004"}},
    };
    // Each step is compared on its own, with its SQL in the failure message.
    for (const auto& step : steps) EXPECT_EQ(db.Rows(step.sql, step.params), step.rows) << step.sql;
}

// ---- Access's documented meaning on the stored rows ----------------------------------

// A stored date is a Date to the operators ("+ operator", "- operator", "Date
// data type"), to the conversions ("Type conversion functions") and to the
// new functions ("Partition function", "VarType function", "TypeName
// function"); a Null bound makes Between Null ("Between...And operator").
INSTANTIATE_TEST_SUITE_P(
    StoredValues, DialectTest,
    ::testing::Values(
        CStatementCase{"StoredDatePlusDays",
                       "select rq + 1, 2 + rq from dlt where qs = '24004'",
                       {"2024-01-09 2024-01-10"}},
        CStatementCase{"StoredDatePlusTime",
                       "select rq + TimeSerial(25, 0, 0) from dlt where qs = '24004'",
                       {"2024-01-09 01:00:00"}},
        CStatementCase{"StoredDateMinusStoredDate",
                       "select d.rq - s.rq from dlt as d, ssq as s where d.qs = '24004' and "
                       "s.qs = '2024001'",
                       {"6"}},
        CStatementCase{"StoredDateMinusLiteral",
                       "select qs from dlt where rq - #2024-01-01# > 4 order by qs",
                       {"24003", "24004"}},
        CStatementCase{"StoredDateAsSerial",
                       "select CLng(rq), CDbl(rq), rq * 1 from dlt where qs = '24004'",
                       {"45299 45299 45299"}},
        CStatementCase{"BetweenNullBoundSelectsNothing",
                       "select count(*) from dlt where h1 between null and 10",
                       {"0"}},
        CStatementCase{"NotBetweenNullBoundSelectsNothing",
                       "select count(*) from dlt where not (h1 between null and 4)",
                       {"0"}},
        CStatementCase{"NotBetweenNullFieldBound",
                       "select count(*) from dlt where not (h1 between 1 and iif(h1 = 7, null, 4))",
                       {"2"}},
        CStatementCase{"PartitionGroups",
                       "select partition(h2, 0, 20, 5) as range, count(*) from dlt "
                       "group by partition(h2, 0, 20, 5) order by 1",
                       {"  0:  4 1", "  5:  9 1", " 10: 14 3"}},
        CStatementCase{"VarTypesOfFields",
                       "select VarType(qs), VarType(rq), VarType(h1), VarType(t), TypeName(h1), "
                       "TypeName(rq) from dlt where qs = '24003'",
                       {"8 7 17 1 Byte Date"}}),
    CaseName);

// A crosstab learns its parameters while it is written: a '?' inside a text
// is a text.
TEST(AccessSqlCrosstab, QuestionMarkInTextIsNoParameter) {
    // The pivot expression's texts are kept as written, so 'big?' heads a column: p3's h3 values 1
    // and 5 give small for h1 1 and big? for h1 9. A ? in the WHERE of a crosstab without PIVOT …
    // IN is refused at translation.
    CFixtureDatabase db;
    EXPECT_EQ(db.Rows("TRANSFORM Count(*) SELECT h1 FROM p3 GROUP BY h1 "
                      "PIVOT IIf(h3>4,'big?','small')",
                      {}, true),
              (std::vector<std::string>{"H1 big? small", "1  1", "9 1 "}));
    EXPECT_EQ(
        db.Rows("transform count(*) select h1 from p3 where h2 < ? group by h1 pivot h3", {"5"}),
        (std::vector<std::string>{"error 80040e14:Unsupported in this program: TRANSFORM "
                                  "with parameters in WHERE unless PIVOT ... IN lists the "
                                  "columns.[42000]"}));
}

// Pivot values beyond the range of a whole 64-bit number keep their own
// columns: each cell sums the rows of its value.
TEST(AccessSqlCrosstab, PivotOnValuesBeyondWholeNumbers) {
    // Table big stores p as REAL. Two rows share 1e18 and sum to 6. 9.3e18, 1e19 and -1e20 lie
    // beyond a signed 64-bit whole number, yet each keeps a column of its own in numeric order.
    // JetValueText shows these values in E notation.
    CFixtureDatabase db;
    ASSERT_EQ(sqlite3_exec(db.Db(),
                           "CREATE TABLE big (g INTEGER, p REAL, v INTEGER);"
                           "INSERT INTO big VALUES (1, 1e18, 1), (1, 1e18, 5), (1, 9.3e18, 2),"
                           " (1, 1e19, 5), (1, -1e20, 3), (1, 0.5, 7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Plain grouping first, to show the sums per value that the crosstab cells must repeat.
    EXPECT_EQ(db.Rows("select p, sum(v) from big group by p order by p"),
              (std::vector<std::string>{"-1E+20 3", "0.5 7", "1E+18 6", "9.3E+18 2", "1E+19 5"}));
    EXPECT_EQ(db.Rows("transform sum(v) select g from big group by g pivot p", {}, true),
              (std::vector<std::string>{"g -1E+20 0.5 1E+18 9.3E+18 1E+19", "1 3 7 6 2 5"}));
}

// A declared parameter whose name is also a field of the statement's tables
// is that field, as Access reads a bracketed name: the parameter is not used,
// which the translation says.
TEST(AccessSqlParameters, FieldNameShadowsDeclaredParameter) {
    // A shadowed name compares the field with itself. qs = [qs] holds on all five rows, and h1 =
    // [h1] with h2 > 9 leaves the h2 values 10, 12, 12, so 3. Only n needs a value here, which is
    // why one value ("9") is given. In the subquery, [h1] is ssq's own field, so all 3 ssq rows
    // qualify without any value.
    CFixtureDatabase db;
    EXPECT_EQ(db.Rows("parameters [qs] text; select count(*) from dlt where qs = [qs]"),
              std::vector<std::string>{"5"});
    EXPECT_EQ(db.Rows("parameters [H1] long, n long; select count(*) from dlt where h1 = [h1] "
                      "and h2 > n",
                      {"9"}),
              std::vector<std::string>{"3"});
    // Without a field of that name in reach, the name is the parameter.
    EXPECT_EQ(db.Rows("parameters [qs] text; select [qs] & 'x'", {"a"}),
              std::vector<std::string>{"ax"});
    EXPECT_EQ(db.Rows("parameters [h1] long; select count(*) from ssq where qs in (select qs "
                      "from ssq as s where s.h1 = [h1])"),
              std::vector<std::string>{"3"});

    // The translation records each declared parameter's index and whether a field shadowed it,
    // plus one warning for [qs]. n is the only value needed, at index 1.
    kestova::CAccessTranslation translation;
    SqlError error;
    ASSERT_TRUE(kestova::TranslateAccessSql(
        "parameters [qs] text, n long; delete from dlt where qs = [qs] and h1 > n", translation,
        error));
    ASSERT_EQ(translation.declared.size(), 2u);
    EXPECT_EQ(translation.declared[0].index, 0);
    EXPECT_TRUE(translation.declared[0].shadowed);
    EXPECT_EQ(translation.declared[1].index, 1);
    EXPECT_FALSE(translation.declared[1].shadowed);
    ASSERT_EQ(translation.warnings.size(), 1u);
    EXPECT_EQ(translation.warnings[0],
              "The parameter [qs] is not used: [qs] in the statement is the field of that name.");
    // A declared name the statement never writes is merely unused: no warning.
    ASSERT_TRUE(
        kestova::TranslateAccessSql("parameters q text; select 1 from dlt", translation, error));
    EXPECT_FALSE(translation.declared[0].shadowed);
    EXPECT_TRUE(translation.warnings.empty());
}

// "SQL data types": TINYINT (Byte) 0 to 255, SMALLINT (Short) -32,768 to
// 32,767, INTEGER (Long) -2,147,483,648 to 2,147,483,647.
TEST(AccessSqlParameters, WholeNumbersMustFitTheDeclaredType) {
    // Each case gives the declared type, the value text and whether it is accepted. SMALLINT and
    // SHORT share the range, as do INTEGER, INT and LONG. The &H hexadecimal form is read for
    // LONG. COUNTER refuses an eleven-digit value.
    struct CCase {
        const char* type;
        const char* text;
        bool ok;
    };
    const CCase cases[] = {
        {"BYTE", "255", true},
        {"BYTE", "256", false},
        {"BYTE", "0", true},
        {"BYTE", "-1", false},
        {"SHORT", "32767", true},
        {"SHORT", "32768", false},
        {"SMALLINT", "-32768", true},
        {"SHORT", "-32769", false},
        {"LONG", "2147483647", true},
        {"LONG", "2147483648", false},
        {"INTEGER", "-2147483648", true},
        {"INT", "-2147483649", false},
        {"LONG", "&HFFFF", true},
        {"COUNTER", "99999999999", false},
    };
    for (const auto& c : cases) {
        kestova::CDeclaredParameter p{"p", c.type, 1};
        bool number = false;
        std::string bound;
        SqlError error;
        EXPECT_EQ(kestova::DeclaredParameterValue(p, c.text, number, bound, error), c.ok)
            << c.type << " " << c.text;
        if (!c.ok) {
            // A rejected value's description quotes the text and the type exactly as they were
            // given, e.g. "The value '256' is not valid for the parameter [p] (BYTE)."
            EXPECT_EQ(error.description, std::string("The value '") + c.text +
                                             "' is not valid for the parameter [p] (" + c.type +
                                             ").");
        }
    }
}

}  // namespace

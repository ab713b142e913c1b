// Access expressions evaluated by SQLite through the translator and the
// registered functions: operator precedence, Format, rounding half to even,
// DateDiff's boundary counting, Like patterns and the value texts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <string>

#include "kestova/db/access_sql.h"
#include "kestova/db/value_text.h"

namespace {

// The text of the one value of SELECT <expression>, or "error <message>".
class CEvaluator {
public:
    // Each evaluator opens its own in-memory SQLite database and registers the Access functions on
    // it, so no case sees tables or state left by another. Gtest builds a new ExpressionTest
    // fixture for every case, which gives each one a fresh connection.
    CEvaluator() {
        sqlite3_open(":memory:", &m_db);
        kestova::RegisterAccessFunctions(m_db);
    }
    // Closes the connection. Evaluate has already finalized every statement it prepared, so
    // nothing is left open on it.
    ~CEvaluator() { sqlite3_close(m_db); }

    // Prefixes the expression with "select ", translates that Access query into SQLite SQL,
    // prepares it and steps it once. The single column of the first row becomes text through
    // JetValueText. Failures come back in three forms: "error " plus the translator's description,
    // "prepare error " plus SQLite's message, or "error " plus SQLite's message when a registered
    // function fails during the step. The expected texts such as "error Overflow" rely on that
    // last form.
    std::string Evaluate(const std::string& expression) {
        std::string sql;
        // Filled by the translator alongside the SQL. Evaluate passes it only because the call
        // requires it.
        int count = 0;
        kestova::SqlError error;
        // Translation runs before SQLite sees anything, so an expression the translator rejects
        // never reaches prepare.
        if (!kestova::TranslateAccessSql("select " + expression, sql, count, error))
            return "error " + error.description;
        sqlite3_stmt* stmt = nullptr;
        // A length of -1 makes SQLite read the SQL up to its terminating NUL.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::string("prepare error ") + sqlite3_errmsg(m_db);
        std::string text;
        // Only one step is taken, because SELECT of a single expression yields exactly one row.
        // Any result other than a row is reported with the connection's last error message.
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            text = kestova::JetValueText(sqlite3_column_value(stmt, 0));
        else
            text = std::string("error ") + sqlite3_errmsg(m_db);
        // Runs on both the row path and the error path once prepare has succeeded. The result text
        // is already copied into a std::string at this point.
        sqlite3_finalize(stmt);
        return text;
    }

private:
    // Owned by the evaluator, opened in the constructor and closed in the destructor.
    sqlite3* m_db = nullptr;
};

// One case of ExpressionTest. The name becomes the test's suffix through CaseName, so it must be a
// valid gtest identifier and unique within its instantiation. The expression is written without
// the leading "select ". The text must match Evaluate's output exactly, including the error forms.
struct CExpressionCase {
    const char* name;
    const char* expression;
    const char* text;
};

// Makes gtest print a failing case by its name rather than by the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const CExpressionCase& c) { return os << c.name; }

// The fixture holds only the evaluator. It is constructed anew for every parameter.
class ExpressionTest : public ::testing::TestWithParam<CExpressionCase> {
protected:
    CEvaluator m_evaluator;
};

// The single check shared by every expression instantiation. On failure the expression itself is
// streamed, so the message shows what was evaluated.
TEST_P(ExpressionTest, Evaluates) {
    EXPECT_EQ(m_evaluator.Evaluate(GetParam().expression), GetParam().text)
        << GetParam().expression;
}

// Turns each case's name field into the generated test name, for example
// Precedence/ExpressionTest.Evaluates/TimesBeforePlus.
std::string CaseName(const ::testing::TestParamInfo<CExpressionCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionTest,
    ::testing::Values(CExpressionCase{"IntDivisionLooserThanTimes", "7\\2*2", "1"},
                      CExpressionCase{"ModLooserThanTimes", "11 Mod 3*2", "5"},
                      CExpressionCase{"PowerTighterThanUnaryMinus", "-2^2", "-4"},
                      CExpressionCase{"PowerLeftToRight", "2^3^2", "64"},
                      CExpressionCase{"NegativeExponent", "2^-1", "0.5"},
                      CExpressionCase{"ModLooserThanIntDivision", "5 \\ 2 Mod 2", "0"},
                      CExpressionCase{"UnaryMinusTighterThanMod", "-3 Mod 2", "-1"},
                      CExpressionCase{"TimesBeforePlus", "2 + 3 * 4", "14"},
                      CExpressionCase{"MinusLeftToRight", "10 - 2 - 3", "5"},
                      CExpressionCase{"AmpersandLooserThanPlus", "1 + 2 & 3 + 4", "37"},
                      CExpressionCase{"ComparisonsLeftToRight", "1 = 1 = True", "-1"},
                      CExpressionCase{"NotLooserThanComparison", "Not 1 = 2", "-1"},
                      CExpressionCase{"AndBeforeOr", "1 < 2 Or 2 < 1 And False", "-1"},
                      CExpressionCase{"TrueIsMinusOne", "True + True", "-2"},
                      CExpressionCase{"IntDivisionRoundsOperandsToEven", "6.5 \\ 2", "3"},
                      CExpressionCase{"ModRoundsOperands", "12.6 Mod 5", "3"},
                      CExpressionCase{"DivisionAlwaysFloating", "7 / 2", "3.5"}),
    CaseName);

// In Format's number patterns, 0 is a digit always shown and # is a digit shown only when
// significant, so Format(0, '#') is empty. A comma right after the digits divides by 1000: 1234567
// becomes 1234.567, which shows as 1235. Semicolons separate the positive, negative, zero and Null
// sections. Each % multiplies by 100, so '%%%' takes 1e307 to 1e313, which is beyond a double and
// overflows. The named formats use the Chinese currency sign. Appending '|' shows that a Null with
// no Null section yields nothing.
INSTANTIATE_TEST_SUITE_P(
    FormatNumbers, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"ZeroHashPads", "Format(5, '0#')", "05"},
        CExpressionCase{"ZeroHashTwoDigits", "Format(15, '0#')", "15"},
        CExpressionCase{"ZeroHashKeepsExtraDigits", "Format(123, '0#')", "123"},
        CExpressionCase{"ZeroHashOfZero", "Format(0, '0#')", "00"},
        CExpressionCase{"DoubleZero", "Format(7, '00')", "07"},
        CExpressionCase{"HashAlone", "Format(5, '#')", "5"},
        CExpressionCase{"HashOfZeroIsEmpty", "Format(0, '#')", ""},
        CExpressionCase{"FixedDecimals", "Format(3.14159, '0.00')", "3.14"},
        CExpressionCase{"RoundsHalfAwayFromZero", "Format(2.5, '0')", "3"},
        CExpressionCase{"Grouping", "Format(1234567.891, '#,##0.00')", "1,234,567.89"},
        CExpressionCase{"ThousandScaling", "Format(1234567, '0,')", "1235"},
        CExpressionCase{"Percent", "Format(0.5, '0%')", "50%"},
        CExpressionCase{"NegativeSection", "Format(-5, '0;(0)')", "(5)"},
        CExpressionCase{"NegativeWithoutSection", "Format(-5, '00')", "-05"},
        CExpressionCase{"ZeroSection", "Format(0, '0;-0;\"zero\"')", "zero"},
        CExpressionCase{"NullSection", "Format(Null, '0;0;0;\"nil\"')", "nil"},
        CExpressionCase{"NullWithoutSection", "Format(Null, '0#') & '|'", "|"},
        CExpressionCase{"Scientific", "Format(12345, '0.00E+00')", "1.23E+04"},
        CExpressionCase{"TrailingPoint", "Format(5, '#.##')", "5."},
        CExpressionCase{"NoLeadingZero", "Format(0.5, '#.##')", ".5"},
        CExpressionCase{"LiteralsBetweenDigits", "Format(123456789, '000-00-0000')", "123-45-6789"},
        CExpressionCase{"NumericText", "Format('7', '0#')", "07"},
        CExpressionCase{"OtherTextAsItIs", "Format('abc', '0#')", "abc"},
        CExpressionCase{"NoPattern", "Format(2.50)", "2.5"},
        CExpressionCase{"PercentOverflow", "Format(1e307, '0%%%')", "error Overflow"},
        CExpressionCase{"Standard", "Format(1234.5, 'Standard')", "1,234.50"},
        CExpressionCase{"Fixed", "Format(1234.5, 'Fixed')", "1234.50"},
        CExpressionCase{"PercentNamed", "Format(0.125, 'Percent')", "12.50%"},
        CExpressionCase{"GeneralNumber", "Format(1234.5, 'General Number')", "1234.5"},
        CExpressionCase{"Currency", "Format(1234.5, 'Currency')", "¥1,234.50"},
        CExpressionCase{"ScientificNamed", "Format(1234.5, 'Scientific')", "1.23E+03"},
        CExpressionCase{"YesNo", "Format(0, 'Yes/No') & Format(-1, 'yes/no')", "NoYes"}),
    CaseName);

// In date patterns, mm means minutes right after h or hh and months elsewhere. In 'h yyyy mm', the
// yyyy between them makes mm the month again. A lone y is the day of the year (8 for January 8). A
// w with Monday gives 2, which counts from Sunday. Names and the meridian come out in Chinese.
// Stored date texts and serial numbers are read as dates: serial 45299 is 2024-01-08, and the '0'
// pattern turns that date back into 45299.
INSTANTIATE_TEST_SUITE_P(
    FormatDates, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"MonthPointDay", "Format(#2024-01-08#, 'mm.dd')", "01.08"},
        CExpressionCase{"StoredDateText", "Format('2024-01-08', 'mm.dd')", "01.08"},
        CExpressionCase{"IsoDate", "Format(#1/8/2024#, 'yyyy-mm-dd')", "2024-01-08"},
        CExpressionCase{"DaysAndMonths", "Format(#2024-01-08#, 'd dd m mm yy y q')",
                        "8 08 1 01 24 8 1"},
        CExpressionCase{"WeekdayNames", "Format(#2024-01-08#, 'ddd dddd aaaa')",
                        "周一 星期一 星期一"},
        CExpressionCase{"MonthNames", "Format(#2024-12-08#, 'mmm mmmm')", "十二月 十二月"},
        CExpressionCase{"WeekdayAndWeek", "Format(#2024-01-08#, 'w ww')", "2 2"},
        CExpressionCase{"Time", "Format(#2024-01-08 09:05:03#, 'h:nn:ss')", "9:05:03"},
        CExpressionCase{"MinutesAfterHours", "Format(#2024-01-08 09:05:03#, 'hh:mm')", "09:05"},
        CExpressionCase{"MonthAfterYearAfterHour", "Format(#2024-03-08 09:05:03#, 'h yyyy mm')",
                        "9 2024 03"},
        CExpressionCase{"TwelveHour", "Format(#2024-01-08 21:05:00#, 'hh:nn AM/PM am/pm')",
                        "09:05 PM pm"},
        CExpressionCase{"ChineseMeridian", "Format(#2024-01-08 09:05:00#, 'Medium Time')",
                        "09:05 上午"},
        CExpressionCase{"QuotedLiterals", "Format(#2024-01-08#, 'yyyy\"年\"m\"月\"d\"日\"')",
                        "2024年1月8日"},
        CExpressionCase{"LongDate", "Format(#2024-01-08#, 'Long Date')", "2024年1月8日"},
        CExpressionCase{"ShortDate", "Format(#2024-01-08#, 'Short Date')", "2024-01-08"},
        CExpressionCase{"GeneralDate", "Format(#2024-01-08 09:05:03#, 'General Date')",
                        "2024-01-08 09:05:03"},
        CExpressionCase{"SerialNumber", "Format(45299, 'yyyy-mm-dd')", "2024-01-08"},
        CExpressionCase{"DateAsNumber", "Format(#2024-01-08#, '0')", "45299"}),
    CaseName);

// A '>' upper-cases the text. Each @ holds one character, and the characters fill the placeholders
// from the right unless '!' makes them fill from the left. 'abc' in five placeholders therefore
// gains two spaces on the side opposite the fill.
INSTANTIATE_TEST_SUITE_P(
    FormatTexts, ExpressionTest,
    ::testing::Values(CExpressionCase{"UpperCase", "Format('abc', '>')", "ABC"},
                      CExpressionCase{"PadsFromTheRight", "Format('abc', '@@@@@')", "  abc"},
                      CExpressionCase{"PadsFromTheLeft", "Format('abc', '!@@@@@')", "abc  "},
                      CExpressionCase{"Placeholders", "Format('12345', '@@-@@@')", "12-345"}),
    CaseName);

// Round, CInt and CLng round halves to the even neighbour: Round(0.125, 2) gives 0.12 and
// Round(0.375, 2) gives 0.38. CInt(32767.5) rounds to 32768, one past the Integer range, so it
// fails with Overflow. Int floors and Fix truncates, which differ only for negative values: -3
// against -2 for -2.5.
INSTANTIATE_TEST_SUITE_P(
    Rounding, ExpressionTest,
    ::testing::Values(CExpressionCase{"RoundHalfDown", "Round(2.5)", "2"},
                      CExpressionCase{"RoundHalfUp", "Round(3.5)", "4"},
                      CExpressionCase{"RoundNegativeHalf", "Round(-2.5)", "-2"},
                      CExpressionCase{"RoundPlacesToEven", "Round(0.125, 2)", "0.12"},
                      CExpressionCase{"RoundPlacesOdd", "Round(0.375, 2)", "0.38"},
                      CExpressionCase{"RoundPlaces", "Round(1.23456, 3)", "1.235"},
                      CExpressionCase{"CIntHalfToZero", "CInt(0.5)", "0"},
                      CExpressionCase{"CIntOneAndHalf", "CInt(1.5)", "2"},
                      CExpressionCase{"CIntTwoAndHalf", "CInt(2.5)", "2"},
                      CExpressionCase{"CIntNegative", "CInt(-1.5)", "-2"},
                      CExpressionCase{"CLngThreeAndHalf", "CLng(3.5)", "4"},
                      CExpressionCase{"CIntOfText", "CInt('2.5')", "2"},
                      CExpressionCase{"CIntOverflow", "CInt(32767.5)", "error Overflow"},
                      CExpressionCase{"IntFloors", "Int(-2.5)", "-3"},
                      CExpressionCase{"FixTruncates", "Fix(-2.5)", "-2"}),
    CaseName);

// DateDiff counts the interval boundaries crossed, not the whole spans elapsed. One hour across
// midnight is therefore one day, and 23:59 to 00:00 across a year end is one year. 'ww' counts the
// first days of the week after the first date up to and including the second: Saturday 01-06 to
// Sunday 01-07 gives 1, while starting on a Sunday does not count that Sunday. 'w' counts whole
// weeks: 13 days give 1 and 14 give 2. Dates in reverse order give negative counts. The stored
// texts span 31 days of January plus 29 of leap February, 60 in all.
INSTANTIATE_TEST_SUITE_P(
    DateDiff, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"YearBoundary", "DateDiff('yyyy', #2023-12-31#, #2024-01-01#)", "1"},
        CExpressionCase{"MonthBoundary", "DateDiff('m', #2024-01-31#, #2024-02-01#)", "1"},
        CExpressionCase{"QuarterBoundary", "DateDiff('q', #2024-03-31#, #2024-04-01#)", "1"},
        CExpressionCase{"DayBoundaryAtMidnight",
                        "DateDiff('d', #2024-01-01 23:00#, #2024-01-02 01:00#)", "1"},
        CExpressionCase{"HourBoundary", "DateDiff('h', #2024-01-01 10:59#, #2024-01-01 11:00#)",
                        "1"},
        CExpressionCase{"SundayCrossed", "DateDiff('ww', #2024-01-06#, #2024-01-07#)", "1"},
        CExpressionCase{"FirstSundayNotCounted", "DateDiff('ww', #2024-01-07#, #2024-01-13#)", "0"},
        CExpressionCase{"NextSundayCounted", "DateDiff('ww', #2024-01-07#, #2024-01-14#)", "1"},
        CExpressionCase{"MondaysWithFirstDay", "DateDiff('ww', #2024-01-01#, #2024-01-08#, 2)",
                        "1"},
        CExpressionCase{"WholeWeeks", "DateDiff('w', #2024-01-01#, #2024-01-14#)", "1"},
        CExpressionCase{"WeekdayOfStartCounted", "DateDiff('w', #2024-01-01#, #2024-01-15#)", "2"},
        CExpressionCase{"Backwards", "DateDiff('d', #2024-01-10#, #2024-01-01#)", "-9"},
        CExpressionCase{"BackwardsWeeks", "DateDiff('ww', #2024-01-14#, #2024-01-07#)", "-1"},
        CExpressionCase{"StoredTexts", "DateDiff('d', '2024-01-01', '2024-03-01')", "60"},
        CExpressionCase{"UnknownInterval", "DateDiff('x', #2024-01-01#, #2024-01-02#)",
                        "error Invalid procedure call or argument"}),
    CaseName);

// DatePart's week numbers depend on the first day of the week and the first-week rule. With the
// defaults, 2024-12-31 falls in week 53. With Monday and ISO's rule (2, 2), 2024-12-30 is week 1
// of the next year. DateAdd clamps the day to the target month's length: Jan 31 plus a month is
// Feb 29. DateSerial instead rolls overflowing parts over: month 13 becomes next January, day 0
// becomes the previous month's last day, and the two-digit year 24 means 2024. TimeSerial rolls 65
// minutes into 10:05.
INSTANTIATE_TEST_SUITE_P(
    Dates, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"WeekOfYearEnd", "DatePart('ww', #2024-12-31#)", "53"},
        CExpressionCase{"IsoWeekOfNextYear", "DatePart('ww', #2024-12-30#, 2, 2)", "1"},
        CExpressionCase{"IsoWeekOfLastYear", "DatePart('ww', #2021-01-03#, 2, 2)", "53"},
        CExpressionCase{"FirstFullWeek", "DatePart('ww', #2022-01-01#, 1, 3)", "52"},
        CExpressionCase{"DayOfLeapYear", "DatePart('y', #2024-03-01#)", "61"},
        CExpressionCase{"Quarter", "DatePart('q', #2024-08-15#)", "3"},
        CExpressionCase{"WeekdaySunday", "Weekday(#2024-01-07#)", "1"},
        CExpressionCase{"WeekdayFromMonday", "Weekday(#2024-01-07#, 2)", "7"},
        CExpressionCase{"AddMonthClamps", "DateAdd('m', 1, #2024-01-31#)", "2024-02-29"},
        CExpressionCase{"AddYearClamps", "DateAdd('yyyy', 1, #2024-02-29#)", "2025-02-28"},
        CExpressionCase{"AddDaysBack", "DateAdd('d', -1, #2024-03-01#)", "2024-02-29"},
        CExpressionCase{"AddHours", "DateAdd('h', 25, #2024-01-01#)", "2024-01-02 01:00:00"},
        CExpressionCase{"AddWeeks", "DateAdd('ww', 2, '2024-01-01')", "2024-01-15"},
        CExpressionCase{"SerialRollsMonths", "DateSerial(2024, 13, 1)", "2025-01-01"},
        CExpressionCase{"SerialTwoDigitYear", "DateSerial(24, 2, 30)", "2024-03-01"},
        CExpressionCase{"SerialDayZero", "DateSerial(2024, 3, 0)", "2024-02-29"},
        CExpressionCase{"TimeSerial", "TimeSerial(9, 65, 3)", "10:05:03"},
        CExpressionCase{"DatePartsOfText",
                        "Year('2024-01-08') & Month('2024-01-08') & Day('2024-01-08')", "202418"},
        CExpressionCase{"CDateOfText", "CDate('2024/1/8 9:05 PM')", "2024-01-08 21:05:00"},
        CExpressionCase{"IsDate", "IsDate('2024-02-30') & IsDate('2024-02-29')", "0-1"},
        CExpressionCase{"Names", "MonthName(3) & WeekdayName(1) & WeekdayName(1, True, 2)",
                        "三月星期日周一"}),
    CaseName);

// Like accepts Access's *, ?, # and brackets as well as SQL's % and _. It ignores letter case, and
// ? stands for one character, so one Chinese character is matched as a single character. The whole
// text must match, and runs backtrack: in 'aXbXc' against '*X*c' the first * must give up the
// first X. A Null operand gives Null, and an unclosed bracket is an error rather than a failed
// match.
INSTANTIATE_TEST_SUITE_P(
    Like, ExpressionTest,
    ::testing::Values(CExpressionCase{"StarRun", "'abc' Like 'a*'", "-1"},
                      CExpressionCase{"PercentRun", "'abc' Like 'a%'", "-1"},
                      CExpressionCase{"QuestionOneChar", "'ABC' Like 'a?c'", "-1"},
                      CExpressionCase{"UnderscoreOneChar", "'abc' Like '_bc'", "-1"},
                      CExpressionCase{"HashDigit", "'a1c' Like 'a#c'", "-1"},
                      CExpressionCase{"HashNotLetter", "'abc' Like 'a#c'", "0"},
                      CExpressionCase{"Range", "'b' Like '[a-c]'", "-1"},
                      CExpressionCase{"NegatedRange", "'d' Like '[!a-c]'", "-1"},
                      CExpressionCase{"WildcardInBrackets", "'a*c' Like 'a[*]c'", "-1"},
                      CExpressionCase{"ChineseCharacter", "'中文' Like '中?'", "-1"},
                      CExpressionCase{"WholeTextMustMatch", "'ab' Like 'a'", "0"},
                      CExpressionCase{"BacktracksRuns", "'aXbXc' Like '*X*c'", "-1"},
                      CExpressionCase{"NullGivesNull", "(Null Like 'a') & '|'", "|"},
                      CExpressionCase{"UnclosedBracket", "'a' Like '[abc'",
                                      "error Invalid pattern string"}),
    CaseName);

// Str keeps a leading space where a minus sign would go for non-negative numbers. Val reads the
// longest numeric prefix, including &H hex and exponents, and gives 0 when there is none. The text
// functions count characters, not bytes. InStr and Replace compare ignoring case unless compare 0
// asks for a binary match. Asc and Chr work with GBK codes, and Hex(-1) gives the 16-bit FFFF. A
// huge String count must end in "Out of string space" rather than in an attempted allocation.
INSTANTIATE_TEST_SUITE_P(
    TextsAndNumbers, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"StrReservesSign", "Str(459) & '|' & Str(0)", " 459| 0"},
        CExpressionCase{"StrNegative", "Str(-459.65)", "-459.65"},
        CExpressionCase{"ValStopsAtLetters", "Val('12abc')", "12"},
        CExpressionCase{"ValOfWords", "Val('abc')", "0"},
        CExpressionCase{"ValHex", "Val('&H1F')", "31"},
        CExpressionCase{"ValExponent", "Val('1.5e2x')", "150"},
        CExpressionCase{"CStrFraction", "CStr(1/4)", "0.25"},
        CExpressionCase{"CharactersNotBytes", "Mid('中文字', 2, 1) & Left('中文', 1) & Len('中文')",
                        "文中2"},
        CExpressionCase{"MidToEnd", "Mid('abcdef', 3)", "cdef"},
        CExpressionCase{"InStrIgnoresCase", "InStr('abcABC', 'C')", "3"},
        CExpressionCase{"InStrFromStart", "InStr(4, 'abcABC', 'c')", "6"},
        CExpressionCase{"InStrBinary", "InStr(1, 'abcABC', 'C', 0)", "6"},
        CExpressionCase{"InStrRev", "InStrRev('abcabc', 'c')", "6"},
        CExpressionCase{"ReplaceIgnoresCase", "Replace('aAa', 'a', 'b')", "bbb"},
        CExpressionCase{"StrComp", "StrComp('a', 'A') & StrComp('a', 'b')", "0-1"},
        CExpressionCase{"AscOfGbk", "Asc('A') & ' ' & Asc('中')", "65 -10544"},
        CExpressionCase{"ChrOfGbk", "Chr(65) & Chr(-10544)", "A中"},
        CExpressionCase{"HexOct", "Hex(255) & ' ' & Hex(-1) & ' ' & Oct(8)", "FF FFFF 10"},
        CExpressionCase{"StringOfCode", "String(3, 65) & Space(2) & '|'", "AAA  |"},
        CExpressionCase{"StringBeyondMemory", "Len(String(6148914691236517206, '中'))",
                        "error Out of string space"},
        CExpressionCase{"IsNumeric", "IsNumeric(' 12 ') & IsNumeric('1x')", "-10"},
        CExpressionCase{"NegativeLength", "Left('abc', -1)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"SquareRootOfNegative", "Sqr(-1)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"IntDivisionByZero", "1 \\ 0", "error Division by zero"},
        CExpressionCase{"TextTimesNumber", "'x' * 2", "error Type mismatch"},
        CExpressionCase{"NumericTextTimesNumber", "'3' * 2", "6"},
        CExpressionCase{"NumberWithoutLeadingZero", ".5 * 4 & ' ' & 2 * .25", "2 0.5"}),
    CaseName);

// Compares Date() with the local calendar date computed here with localtime_r, in the same
// YYYY-MM-DD form. Now() must start with that date.
TEST(AccessFunctions, DateIsTodaysLocalDate) {
    CEvaluator evaluator;
    // The clock is read before either evaluation, so a mismatch in the date can only mean midnight
    // passed between the readings. That case is skipped rather than failed.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Ten characters of YYYY-MM-DD plus the terminating NUL fit in 16 bytes.
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
    std::string date = evaluator.Evaluate("Date()");
    std::string now = evaluator.Evaluate("Now()");
    // The clock may pass midnight between the two calls.
    if (date != today) GTEST_SKIP() << "midnight passed";
    // The first ten characters of Now's text, "YYYY-MM-DD HH:MM:SS", are its date part.
    EXPECT_EQ(now.substr(0, 10), date);
    // Midnight itself has no time part.
    EXPECT_TRUE(now.size() == 19 || now == date) << now;
}

// A case of JetNumberText called directly on a double, without SQL. The value field is the
// computed double, so cases such as 0.1 + 0.2 test the real binary result.
struct CNumberTextCase {
    const char* name;
    double value;
    const char* text;
};

// Needs no fixture state, because no database is involved.
class NumberTextTest : public ::testing::TestWithParam<CNumberTextCase> {};

TEST_P(NumberTextTest, HasTheJetForm) {
    EXPECT_EQ(kestova::JetNumberText(GetParam().value), GetParam().text);
}

// JetNumberText keeps 15 significant digits, drops trailing zeros, and writes no point for whole
// numbers. 0.1 + 0.2 is 0.30000000000000004, which gives 0.3 at 15 digits. -0.0 prints as 0. The
// plain form reaches 123456789012345 with 15 digits. From 1e15, which needs 16, the text switches
// to exponent form with at least two exponent digits, so 1e-5 is "1E-05" and 1.5e-300 keeps all
// three.
INSTANTIATE_TEST_SUITE_P(
    JetNumberText, NumberTextTest,
    ::testing::Values(CNumberTextCase{"FifteenDigits", 29.5 / 7, "4.21428571428571"},
                      CNumberTextCase{"WholeWithoutPoint", 5.0, "5"},
                      CNumberTextCase{"Tenth", 0.1, "0.1"},
                      CNumberTextCase{"SumRoundsAway", 0.1 + 0.2, "0.3"},
                      CNumberTextCase{"Third", 1.0 / 3, "0.333333333333333"},
                      CNumberTextCase{"Negative", -2.5, "-2.5"},
                      CNumberTextCase{"NegativeZero", -0.0, "0"},
                      CNumberTextCase{"LargestPlain", 123456789012345.0, "123456789012345"},
                      CNumberTextCase{"ExponentAt15", 1e15, "1E+15"},
                      CNumberTextCase{"LargeExponent", 1e20, "1E+20"},
                      CNumberTextCase{"SmallExponent", 1e-5, "1E-05"},
                      CNumberTextCase{"ThreeDigitExponent", 1.5e-300, "1.5E-300"}),
    [](const ::testing::TestParamInfo<CNumberTextCase>& info) {
        // The name generator for NumberTextTest, which cannot use CaseName because its parameter
        // type differs.
        return std::string(info.param.name);
    });

// StrConv: the letter cases, and the width changes that matter for GBK text
// (numbers typed in full width with a Chinese input method); other codes are
// an invalid call, as in Access.
INSTANTIATE_TEST_SUITE_P(
    StrConv, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"Upper", "StrConv('abc 12', 1)", "ABC 12"},
        CExpressionCase{"Lower", "StrConv('AbC', 2)", "abc"},
        CExpressionCase{"Proper", "StrConv('hELLO wORLD-wide', 3)", "Hello World-wide"},
        CExpressionCase{"ProperAfterTabAndChinese", "StrConv('大乐透 dlt' & Chr(9) & 'sSQ', 3)",
                        "大乐透 Dlt\tSsq"},
        CExpressionCase{"Wide", "StrConv('12 ab', 4)", "１２　ａｂ"},
        CExpressionCase{"Narrow", "StrConv('１２３　ＡＢ', 8)", "123 AB"},
        CExpressionCase{"NarrowLeavesChinese", "StrConv('第１２期', 8)", "第12期"},
        CExpressionCase{"UpperAndWide", "StrConv('ab', 5)", "ＡＢ"},
        CExpressionCase{"LowerAndNarrow", "StrConv('ＡＢc', 10)", "abc"},
        CExpressionCase{"NarrowThenNumber", "Val(StrConv('０７', 8)) + 1", "8"},
        CExpressionCase{"NullText", "StrConv(Null, 1)", ""},
        CExpressionCase{"WithLocale", "StrConv('a', 1, 2052)", "A"},
        CExpressionCase{"Katakana", "StrConv('a', 16)", "error Invalid procedure call or argument"},
        CExpressionCase{"Unicode", "StrConv('a', 64)", "error Invalid procedure call or argument"},
        CExpressionCase{"WideAndNarrow", "StrConv('a', 12)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"NoConversion", "StrConv('a', 0)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"NullConversion", "StrConv('a', Null)", "error Invalid use of Null"},
        CExpressionCase{"OneArgument", "StrConv('a')",
                        "error Wrong number of arguments used with function in query expression "
                        "'StrConv('a')'."}),
    CaseName);

// Dates are numbers to the operators ("+ operator", "- operator", "Date data
// type"): a Date plus or minus anything is a Date, Date - Date is a Double of
// days, and * / \ Mod read a Date as its serial (days since 1899-12-30, the
// time as the fraction).
INSTANTIATE_TEST_SUITE_P(
    DateArithmetic, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"DatePlusNumber", "#2007-05-30# + 1", "2007-05-31"},
        CExpressionCase{"NumberPlusDate", "1.5 + #2007-05-30#", "2007-05-31 12:00:00"},
        CExpressionCase{"DatePlusTime", "#2007-05-30# + TimeSerial(25, 0, 0)",
                        "2007-05-31 01:00:00"},
        CExpressionCase{"TimePlusTime", "#12:00:00# + TimeSerial(13, 0, 0)", "1899-12-31 01:00:00"},
        CExpressionCase{"DatePlusNumericText", "#2007-05-30# + '2'", "2007-06-01"},
        CExpressionCase{"DatePlusOtherText", "#2007-05-30# + 'x'", "error Type mismatch"},
        CExpressionCase{"DatePlusNull", "(#2007-05-30# + Null) & '|'", "|"},
        CExpressionCase{"DateMinusNumber", "DateSerial(2007, 5, 30) - 30", "2007-04-30"},
        CExpressionCase{"NumberMinusDate", "39233 - #2007-05-30#", "1899-12-31"},
        CExpressionCase{"DateMinusDate", "#2007-05-31# - #2007-05-30#", "1"},
        CExpressionCase{"DateMinusDateWithTime", "#2007-05-30 18:00# - #2007-05-30#", "0.75"},
        CExpressionCase{"DateMinusTime", "#2007-05-31# - #06:00#", "39232.75"},
        CExpressionCase{"DateTimesNumber", "#2007-05-30# * 2", "78464"},
        CExpressionCase{"TimeTimesNumber", "#12:00:00# * 3", "1.5"},
        CExpressionCase{"DateDividedByNumber", "#2007-05-30 12:00# / 2", "19616.25"},
        CExpressionCase{"DateIntDivision", "#2007-05-30# \\ 7", "5604"},
        CExpressionCase{"DateMod", "#2007-05-30# Mod 7", "4"},
        CExpressionCase{"DateComparedWithSerial", "#2007-05-30# > 39231.5", "-1"},
        CExpressionCase{"TimeComparedWithFraction", "TimeSerial(12, 0, 0) = 0.5", "-1"},
        CExpressionCase{"DateJoinedAsText", "#2007-05-30# & 'x'", "2007-05-30x"}),
    CaseName);

// "Type conversion functions": a date converts to its serial number.
INSTANTIATE_TEST_SUITE_P(
    DateConversions, ExpressionTest,
    ::testing::Values(CExpressionCase{"CDblOfTimeSerial", "CDbl(TimeSerial(12, 0, 0))", "0.5"},
                      CExpressionCase{"CDblOfTimeLiteral", "CDbl(#12:00:00#)", "0.5"},
                      CExpressionCase{"CDblOfDateAndTime", "CDbl(#2007-05-30 18:00#)", "39232.75"},
                      CExpressionCase{"CLngOfDate", "CLng(#2007-05-30#)", "39232"},
                      CExpressionCase{"CLngOfDateSerial", "CLng(DateSerial(2007, 5, 30))", "39232"},
                      CExpressionCase{"CLngRoundsTheTime", "CLng(#2007-05-30 13:00#)", "39233"},
                      CExpressionCase{"CIntOfDateOverflows", "CInt(#2007-05-30#)",
                                      "error Overflow"},
                      CExpressionCase{"CSngOfTime", "CSng(#06:00:00#)", "0.25"},
                      CExpressionCase{"CDblOfDayBeforeZero", "CDbl(#1899-12-29#)", "-1"}),
    CaseName);

// "Between...And operator": if expr, value1 or value2 is Null, Between
// returns Null, so that neither the test nor its Not selects anything.
INSTANTIATE_TEST_SUITE_P(
    BetweenWithNull, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"NullLowBound", "(5 Between Null And 10) & '|'", "|"},
        CExpressionCase{"NullHighBound", "(5 Between 1 And Null) & '|'", "|"},
        CExpressionCase{"NotOfNullLowBound", "(Not (50 Between Null And 10)) & '|'", "|"},
        CExpressionCase{"NotBetweenNullHighBound", "(0 Not Between 1 And Null) & '|'", "|"},
        CExpressionCase{"NullExpression", "(Null Between 1 And 10) & '|'", "|"},
        CExpressionCase{"BoundsGiven", "(5 Between 1 And 10) & (50 Between 1 And 10)", "-10"},
        CExpressionCase{"NullFromAnExpression", "(5 Between IIf(1 = 1, Null, 0) And 3) & '|'",
                        "|"}),
    CaseName);

// "FormatPercent function" (the value times 100, once), "String function"
// (a code above 255 Mod 256), "DateSerial function" (each part an Integer:
// beyond -32,768 to 32,767 it overflows), "Type conversion functions" (CStr
// of Null is an error) and "Replace function" (its texts are Strings).
INSTANTIATE_TEST_SUITE_P(
    DocumentedResults, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"FormatPercentOnce", "FormatPercent(4/11, 1)", "36.4%"},
        CExpressionCase{"FormatPercentDefaultDigits", "FormatPercent(0.5)", "50.00%"},
        CExpressionCase{"FormatPercentGrouping", "FormatPercent(12.5, 0)", "1,250%"},
        CExpressionCase{"FormatPercentParentheses", "FormatPercent(-0.25, 0, -2, -1)", "(25%)"},
        CExpressionCase{"StringCodeModulo256", "String(3, 321)", "AAA"},
        CExpressionCase{"StringCodeModulo256Lower", "String(2, 353) & String(1, 65 + 512)", "aaA"},
        CExpressionCase{"DateSerialYearAboveInteger", "DateSerial(32768, 1, 1)", "error Overflow"},
        CExpressionCase{"DateSerialDayBelowInteger", "DateSerial(2024, 1, -32769)",
                        "error Overflow"},
        CExpressionCase{"DateSerialLargestMonths", "DateSerial(2000, 32767, 1)", "4730-07-01"},
        CExpressionCase{"DateSerialLargestDays", "DateSerial(2000, 1, 32767)", "2089-09-16"},
        CExpressionCase{"DateSerialOutOfDates", "DateSerial(9999, 12, 32)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"CStrOfNull", "CStr(Null)", "error Invalid use of Null"},
        CExpressionCase{"CStrOfNumber", "CStr(2.5)", "2.5"},
        CExpressionCase{"ReplaceInNull", "Replace(Null, 'a', 'b')", "error Invalid use of Null"},
        CExpressionCase{"ReplaceWithNull", "Replace('abc', 'a', Null)",
                        "error Invalid use of Null"}),
    CaseName);

// "Partition function": ranges padded to the width of stop plus one,
// ":start-1" below and "stop+1:" above, arguments rounded to even, Null in
// gives Null, and start < 0, stop <= start or interval < 1 are errors.
INSTANTIATE_TEST_SUITE_P(
    Partition, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"BeforeFirst", "Partition(-1, 0, 99, 5)", "   : -1"},
        CExpressionCase{"FirstRange", "Partition(0, 0, 99, 5)", "  0:  4"},
        CExpressionCase{"LastRange", "Partition(99, 0, 99, 5)", " 95: 99"},
        CExpressionCase{"AfterLast", "Partition(100, 0, 99, 5)", "100:   "},
        CExpressionCase{"BeforeFirstOfLaterStart", "Partition(3, 20, 199, 10)", "    :  19"},
        CExpressionCase{"RangeInside", "Partition(25, 20, 199, 10)", "  20:  29"},
        CExpressionCase{"ShortLastRange", "Partition(1005, 100, 1010, 20)", " 1000: 1010"},
        CExpressionCase{"AfterShortLastRange", "Partition(5000, 100, 1010, 20)", " 1011:     "},
        CExpressionCase{"IntervalOne", "Partition(100, 0, 1000, 1)", "  100:  100"},
        CExpressionCase{"RoundsHalfToEven", "Partition(4.5, 0, 99, 5) & Partition(5.5, 0, 99, 5)",
                        "  0:  4  5:  9"},
        CExpressionCase{"NumericText", "Partition('7', 0, 99, 5)", "  5:  9"},
        CExpressionCase{"NullPart", "Partition(5, 0, Null, 5) & '|'", "|"},
        CExpressionCase{"NegativeStart", "Partition(5, -1, 99, 5)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"StopNotAfterStart", "Partition(5, 10, 10, 5)",
                        "error Invalid procedure call or argument"},
        CExpressionCase{"IntervalBelowOne", "Partition(5, 0, 99, 0)",
                        "error Invalid procedure call or argument"}),
    CaseName);

// "VarType function" (vbNull 1, vbInteger 2, vbLong 3, vbDouble 5, vbDate 7,
// vbString 8, vbBoolean 11, vbByte 17), "TypeName function", "IsEmpty
// function" (no value of a query is Empty: only an uninitialised variable is).
INSTANTIATE_TEST_SUITE_P(
    VariantTypes, ExpressionTest,
    ::testing::Values(
        CExpressionCase{"VarTypes",
                        "VarType(Null) & VarType(5) & VarType(100000) & VarType(2.5) & "
                        "VarType(#2024-01-08#) & VarType('a') & VarType(True) & VarType(1 < 2)",
                        "1235781111"},
        CExpressionCase{"VarTypeOfFunctionResults",
                        "VarType(Now()) & VarType(Len('ab')) & VarType(CDbl(1)) & "
                        "VarType(CStr(1)) & VarType(#2024-01-08# + 1) & VarType(IIf(1, 'a', 'b'))",
                        "735878"},
        CExpressionCase{"TypeNames",
                        "TypeName(Null) & ' ' & TypeName(5) & ' ' & TypeName(100000) & ' ' & "
                        "TypeName(2.5) & ' ' & TypeName(#2024-01-08#) & ' ' & TypeName('a') & ' ' "
                        "& TypeName(False)",
                        "Null Integer Long Double Date String Boolean"},
        CExpressionCase{"IsEmptyIsFalse", "IsEmpty(Null) & IsEmpty('') & IsEmpty(0)", "000"},
        CExpressionCase{"VarTypeWithoutArgument", "VarType()",
                        "error Wrong number of arguments used with function in query expression "
                        "'VarType()'."}),
    CaseName);

}  // namespace

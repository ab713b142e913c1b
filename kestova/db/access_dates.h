// Access dates on ISO text storage: the calendar arithmetic behind #date#
// literals, CDate, DateAdd, DateDiff, DatePart, Weekday and the date tokens
// of Format. Day 0 is 1899-12-30, as in Access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestova {

// A point in time: the calendar day and the seconds into that day.
struct CAccDate {
    int64_t days = 0;     // days since 1899-12-30
    int32_t seconds = 0;  // 0 .. 86399
};

enum class DateInterval {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Weekday,
    Week,
    Hour,
    Minute,
    Second
};

int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
int DaysInMonth(int year, int month);
bool IsValidAccessDate(const CAccDate& date);  // years 100 to 9999

// Reads a date text: ISO "2024-01-08" (also with / or .), US "1/8/2024",
// "2024年1月8日", each optionally followed by a time "10:05[:03] [AM|PM]"
// (after a blank or T), or a time alone (on day 0). Two-digit years 0-29 are
// 20xx, 30-99 19xx. A month above 12 with a day up to 12 is read day first,
// as Access does.
bool ParseDateText(std::string_view text, CAccDate& date);

// The stored form: "YYYY-MM-DD", with " HH:MM:SS" when the time is not
// midnight, or "HH:MM:SS" alone on day 0.
std::string DateText(const CAccDate& date);

// Access's double form of a date (negative days keep a positive time part).
double DateToSerial(const CAccDate& date);
bool DateFromSerial(double serial, CAccDate& date);

// Weekday 1..7 counted from firstDay (1 = Sunday .. 7 = Saturday).
int WeekdayOf(int64_t days, int firstDay);
int DayOfYear(int64_t days);
// Week of the year for DatePart("ww") and Format("ww"): firstWeek 1 = the
// week holding January 1, 2 = the first week with four days, 3 = the first
// full week.
int WeekOfYear(int64_t days, int firstDay, int firstWeek);

// Interval names "yyyy" "q" "m" "y" "d" "w" "ww" "h" "n" "s", any case.
bool ParseDateInterval(std::string_view text, DateInterval& interval);
// False when the result falls outside years 100 to 9999.
bool DateAddInterval(DateInterval interval, int64_t number, CAccDate& date);
// Boundaries crossed from d1 to d2 (negative when d1 is later).
int64_t DateDiffInterval(DateInterval interval, const CAccDate& d1, const CAccDate& d2,
                         int firstDay, int firstWeek);
int64_t DatePartInterval(DateInterval interval, const CAccDate& date, int firstDay, int firstWeek);

}  // namespace kestova

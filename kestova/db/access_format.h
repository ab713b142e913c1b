// The VBA Format mini-language: number patterns (0 # . , % E+ and up to four
// sections), date/time patterns (d m y q w h n s AM/PM ...), text patterns
// (@ & < > !) and the named formats, with zh-CN names for months, weekdays
// and the AM/PM designators. Also Str, which keeps a space for the sign.
#pragma once

#include <string>
#include <string_view>

#include "kestova/db/access_values.h"

namespace kestova {

// Format(value, format, firstDay, firstWeek). A Null value gives Null unless
// a number pattern has a fourth section. firstDay 1 = Sunday; 0 means the
// system's choice (Monday for zh-CN); firstWeek 0 or 1 = the week of Jan 1.
bool FormatAccessValue(const CAccValue& value, std::string_view format, int firstDay, int firstWeek,
                       CAccValue& result, const char*& error);

// Str(number): " 5", "-5", " .5"; texts are read as numbers first.
bool StrOfValue(const CAccValue& value, CAccValue& result, const char*& error);

// Localised names used by Format and by MonthName / WeekdayName.
std::string MonthNameZh(int month, bool abbreviated);
std::string WeekdayNameZh(int sundayBasedDay, bool abbreviated);

}  // namespace kestova

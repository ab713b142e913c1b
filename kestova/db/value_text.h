// The text of a stored value as the program shows it: null gives the empty
// text, integers print in decimal, floating values with up to 15 significant
// digits and no ".0" on whole values, texts (dates are ISO texts) as stored.
#pragma once

#include <string>

struct sqlite3_value;

namespace kestova {

std::string JetNumberText(double value);
std::string JetValueText(sqlite3_value* value);  // UTF-8

}  // namespace kestova

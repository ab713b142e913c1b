// Small text helpers shared by the analyses: printf-style integer formatting
// without a format string, and the fixed-width fields of a results line.
#pragma once

#include <string>
#include <string_view>

namespace kestova::analysis_text {

// Appends value as "%<width>d" (zeroPad false) or "%0<width>d" would, for widths up to 40.
void AppendInt(std::string& out, long long value, int width = 0, bool zeroPad = false);

// The decimal value of a field as C's atoi reads it: blanks, an optional sign,
// then the digits up to the first other character; 0 without digits.
int FieldInt(std::string_view field);

// The two-character piece of line at offset, shorter or empty where the line ends.
std::string_view Piece(std::string_view line, size_t offset);

// Sorts cells into descending text order with the exchange sort of the
// reports (i against every j >= i, exchanging when cell i is not greater).
void SortCellsDescending(std::string* cells, int count);

}  // namespace kestova::analysis_text

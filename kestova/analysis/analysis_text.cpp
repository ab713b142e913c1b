// Text helpers of the analyses.
#include "kestova/analysis/analysis_text.h"

#include <utility>

namespace kestova::analysis_text {

void AppendInt(std::string& out, long long value, int width, bool zeroPad) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int length = n + (value < 0 ? 1 : 0);
    const int pad = width > length ? width - length : 0;
    char text[64];
    int size = 0;
    if (!zeroPad)
        for (int k = 0; k < pad && size < 40; ++k) text[size++] = ' ';
    if (value < 0) text[size++] = '-';
    if (zeroPad)
        for (int k = 0; k < pad && size < 40; ++k) text[size++] = '0';
    while (n > 0) text[size++] = digits[--n];
    out.append(text, static_cast<size_t>(size));
}

int FieldInt(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long long value = 0;
    // Fields are two characters; the bound only keeps a long field from overflowing.
    while (i < field.size() && field[i] >= '0' && field[i] <= '9' && value < 100000000) {
        value = value * 10 + (field[i++] - '0');
    }
    return static_cast<int>(negative ? -value : value);
}

std::string_view Piece(std::string_view line, size_t offset) {
    if (offset >= line.size()) return {};
    return line.substr(offset, 2);
}

void SortCellsDescending(std::string* cells, int count) {
    for (int i = 0; i < count - 1; ++i)
        for (int j = i; j < count; ++j)
            if (!(cells[i] > cells[j])) std::swap(cells[i], cells[j]);
}

}  // namespace kestova::analysis_text

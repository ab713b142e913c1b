// Value-to-text conversion of stored values, in the form the draw database
// always showed: the OLE Automation default conversion of a Variant.
#include "kestova/db/value_text.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace kestova {

std::string JetNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    // A negative zero has no sign on screen.
    if (value == 0) return "0";
    // to_chars is locale-independent: the GUI sets the user's locale, whose
    // decimal separator must not leak into the texts the charts parse.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    // VB writes the exponent with a capital E (1E+20, 1E-05); to_chars already
    // gives at least two exponent digits.
    size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

std::string JetValueText(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            char buf[24];
            auto res = std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(value));
            return std::string(buf, res.ptr);
        }
        case SQLITE_FLOAT:
            return JetNumberText(sqlite3_value_double(value));
        case SQLITE_BLOB: {
            const void* blob = sqlite3_value_blob(value);
            int n = sqlite3_value_bytes(value);
            return blob ? std::string(static_cast<const char*>(blob), static_cast<size_t>(n))
                        : std::string();
        }
        default: {
            const unsigned char* text = sqlite3_value_text(value);
            int n = sqlite3_value_bytes(value);
            return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n))
                        : std::string();
        }
    }
}

}  // namespace kestova

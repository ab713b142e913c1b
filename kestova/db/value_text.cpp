// Value-to-text conversion of stored values.
#include "kestova/db/value_text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kestova {

std::string JetNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // Drop trailing zeros of a fraction ("%G" keeps none, but guard exponents).
    return s;
}

std::string JetValueText(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return JetNumberText(sqlite3_value_double(value));
        default: {
            const unsigned char* text = sqlite3_value_text(value);
            return text ? std::string(reinterpret_cast<const char*>(text),
                                      static_cast<size_t>(sqlite3_value_bytes(value)))
                        : std::string();
        }
    }
}

}  // namespace kestova

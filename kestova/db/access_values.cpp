// Variant coercions shared by the Access functions.
#include "kestova/db/access_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kestova/db/access_dates.h"
#include "kestova/db/value_text.h"

namespace kestova {

const char* const kErrTypeMismatch = "Type mismatch";
const char* const kErrOverflow = "Overflow";
const char* const kErrInvalidCall = "Invalid procedure call or argument";
const char* const kErrDivisionByZero = "Division by zero";

CAccValue CAccValue::Int(int64_t v) {
    CAccValue r;
    r.kind = Kind::Integer;
    r.integer = v;
    return r;
}

CAccValue CAccValue::Dbl(double v) {
    CAccValue r;
    r.kind = Kind::Real;
    r.real = v;
    return r;
}

CAccValue CAccValue::Str(std::string v) {
    CAccValue r;
    r.kind = Kind::Text;
    r.text = std::move(v);
    return r;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseVbaNumber(std::string_view text, CAccValue& number) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return false;
    if (s[0] == '&' && s.size() > 2) {
        char base = static_cast<char>(s[1] | 0x20);
        int radix = base == 'h' ? 16 : base == 'o' ? 8 : 0;
        if (radix == 0) return false;
        uint64_t v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            int d;
            char c = static_cast<char>(s[i] | 0x20);
            if (IsDigit(s[i]))
                d = s[i] - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                return false;
            if (d >= radix) return false;
            v = v * radix + d;
            if (v > 0xFFFFFFFFull) return false;
        }
        // VBA reads &H/&O texts as 16- or 32-bit two's complement values.
        int64_t r = static_cast<int64_t>(v);
        if (v <= 0xFFFF)
            r = static_cast<int16_t>(v);
        else
            r = static_cast<int32_t>(v);
        number = CAccValue::Int(r);
        return true;
    }
    size_t i = 0;
    std::string buf;
    if (s[i] == '+' || s[i] == '-') buf += s[i++];
    size_t digits = 0;
    bool fractional = false;
    while (i < s.size() && IsDigit(s[i])) buf += s[i++], ++digits;
    if (i < s.size() && s[i] == '.') {
        fractional = true;
        buf += s[i++];
        while (i < s.size() && IsDigit(s[i])) buf += s[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        fractional = true;
        buf += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf += s[i++];
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) buf += s[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    if (!fractional) {
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(buf.c_str(), &end, 10);
        if (errno == 0 && end && *end == 0) {
            number = CAccValue::Int(v);
            return true;
        }
    }
    char* end = nullptr;
    double d = std::strtod(buf.c_str(), &end);
    if (!std::isfinite(d)) return false;
    number = CAccValue::Dbl(d);
    return true;
}

bool IsIsoDateText(std::string_view t) {
    auto digits = [&](size_t from, size_t n) {
        if (t.size() < from + n) return false;
        for (size_t i = from; i < from + n; ++i)
            if (!IsDigit(t[i])) return false;
        return true;
    };
    // A time alone is stored as "HH:MM:SS", on day 0.
    if (t.size() == 8)
        return digits(0, 2) && t[2] == ':' && digits(3, 2) && t[5] == ':' && digits(6, 2);
    if (!(digits(0, 4) && t.size() >= 10 && t[4] == '-' && digits(5, 2) && t[7] == '-' &&
          digits(8, 2)))
        return false;
    if (t.size() == 10) return true;
    return t.size() == 19 && (t[10] == ' ' || t[10] == 'T') && digits(11, 2) && t[13] == ':' &&
           digits(14, 2) && t[16] == ':' && digits(17, 2);
}

bool ToNumber(const CAccValue& value, CAccValue& number) {
    switch (value.kind) {
        case CAccValue::Kind::Integer:
        case CAccValue::Kind::Real:
            number = value;
            return true;
        case CAccValue::Kind::Text: {
            if (ParseVbaNumber(value.text, number)) return true;
            CAccDate date;
            if (IsIsoDateText(value.text) && ParseDateText(value.text, date)) {
                double serial = DateToSerial(date);
                number = date.seconds == 0 ? CAccValue::Int(date.days) : CAccValue::Dbl(serial);
                return true;
            }
            return false;
        }
        case CAccValue::Kind::Null:
            return false;
    }
    return false;
}

bool ToDouble(const CAccValue& value, double& out) {
    CAccValue n;
    if (!ToNumber(value, n)) return false;
    out = n.AsDouble();
    return true;
}

std::string ToText(const CAccValue& value) {
    switch (value.kind) {
        case CAccValue::Kind::Integer:
            return std::to_string(value.integer);
        case CAccValue::Kind::Real:
            return JetNumberText(value.real);
        case CAccValue::Kind::Text:
            return value.text;
        case CAccValue::Kind::Null:
            return {};
    }
    return {};
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double floorValue = std::floor(value);
    double diff = value - floorValue;
    if (diff > 0.5) return floorValue + 1;
    if (diff < 0.5) return floorValue;
    return std::fmod(floorValue, 2.0) == 0 ? floorValue : floorValue + 1;
}

bool ToWhole(const CAccValue& value, int64_t minimum, int64_t maximum, int64_t& out,
             const char*& error) {
    CAccValue n;
    if (!ToNumber(value, n)) {
        error = kErrTypeMismatch;
        return false;
    }
    if (n.kind == CAccValue::Kind::Integer) {
        if (n.integer < minimum || n.integer > maximum) {
            error = kErrOverflow;
            return false;
        }
        out = n.integer;
        return true;
    }
    double r = RoundHalfEven(n.real);
    if (!std::isfinite(r) || r < static_cast<double>(minimum) || r > static_cast<double>(maximum)) {
        error = kErrOverflow;
        return false;
    }
    out = static_cast<int64_t>(r);
    return true;
}

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

size_t Utf8Offset(std::string_view text, size_t characters) {
    size_t pos = 0;
    while (pos < text.size() && characters > 0) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        --characters;
    }
    return pos;
}

uint32_t Utf8Decode(std::string_view text, size_t& pos) {
    unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra && pos < text.size(); ++i) {
        unsigned char t = static_cast<unsigned char>(text[pos]);
        if ((t & 0xC0) != 0x80) break;
        cp = (cp << 6) | (t & 0x3F);
        ++pos;
    }
    return cp;
}

void Utf8Append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool ValueToDate(const CAccValue& value, CAccDate& date) {
    if (value.kind == CAccValue::Kind::Text) {
        if (ParseDateText(value.text, date)) return true;
        CAccValue n;
        if (!ParseVbaNumber(value.text, n)) return false;
        return DateFromSerial(n.AsDouble(), date);
    }
    if (value.IsNumber()) return DateFromSerial(value.AsDouble(), date);
    return false;
}

}  // namespace kestova

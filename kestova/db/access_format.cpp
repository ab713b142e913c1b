// The Format interpreter: number, date/time, text and named formats.
#include "kestova/db/access_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/ascii_case.h"
#include "kestova/db/access_dates.h"
#include "kestova/db/value_text.h"

namespace kestova {

namespace {

using common::AsciiLower;
using common::EqualsNoCaseAscii;

bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view what) {
    return s.size() >= pos + what.size() && EqualsNoCaseAscii(s.substr(pos, what.size()), what);
}

// Splits a pattern into its ';' sections, leaving quoted texts and escapes whole.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"') {
            size_t close = format.find('"', i + 1);
            i = close == std::string_view::npos ? format.size() : close;
        } else if (c == '\\') {
            ++i;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

enum class PatternKind { Number, Date, Text, Literal };

// Decides what a pattern formats by its unquoted placeholder characters.
PatternKind ClassifyPattern(std::string_view format) {
    bool date = false, text = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"') {
            size_t close = format.find('"', i + 1);
            i = close == std::string_view::npos ? format.size() : close;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '0' || c == '#' || c == '%') return PatternKind::Number;
        char l = AsciiLower(c);
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's' || l == 'q' ||
            l == 'w' || l == 'c' || (l == 't' && StartsWithNoCase(format, i, "ttttt")) ||
            (l == 'a' &&
             (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
              StartsWithNoCase(format, i, "ampm") || StartsWithNoCase(format, i, "aaa"))) ||
            (l == 'o' && StartsWithNoCase(format, i, "oooo")))
            date = true;
        if (c == '@' || c == '&' || c == '<' || c == '>' || c == '!') text = true;
    }
    if (date) return PatternKind::Date;
    if (text) return PatternKind::Text;
    return PatternKind::Literal;
}

// ---- numbers ----------------------------------------------------------------

// Decimal digits of a non-negative number rounded half away from zero to
// `fraction` places, from its 15-significant-digit form as VB sees it.
void DecimalDigits(const CAccValue& number, double scale, int fraction, std::string& intPart,
                   std::string& fracPart) {
    std::string digits;
    long pointPos = 0;
    if (number.kind == CAccValue::Kind::Integer && scale == 1.0) {
        int64_t v = number.integer;
        uint64_t u = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
        digits = std::to_string(u);
        pointPos = static_cast<long>(digits.size());
    } else {
        double v = std::fabs(number.AsDouble()) * scale;
        if (v == 0) {
            digits = "0";
            pointPos = 1;
        } else {
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
            std::string s(buf, res.ptr);
            size_t e = s.find('e');
            int exponent = std::atoi(s.c_str() + e + 1);
            for (size_t i = 0; i < e; ++i)
                if (s[i] != '.') digits += s[i];
            pointPos = exponent + 1;
        }
    }
    if (pointPos <= 0) {
        digits.insert(0, static_cast<size_t>(-pointPos), '0');
        pointPos = 0;
    }
    if (static_cast<long>(digits.size()) < pointPos)
        digits.append(static_cast<size_t>(pointPos) - digits.size(), '0');
    long keep = pointPos + fraction;
    if (keep < static_cast<long>(digits.size())) {
        bool up = keep >= 0 && digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep < 0 ? 0 : keep));
        if (up) {
            long i = static_cast<long>(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(0, "1");
                ++pointPos;
            }
        }
    }
    if (static_cast<long>(digits.size()) < pointPos + fraction)
        digits.append(static_cast<size_t>(pointPos + fraction) - digits.size(), '0');
    intPart = digits.substr(0, static_cast<size_t>(pointPos));
    fracPart = digits.substr(static_cast<size_t>(pointPos));
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

struct CNumberItem {
    enum class Kind { Zero, Hash, Point, Literal, ExpMarker } kind;
    std::string text;  // literal text, or "E+" / "e-" for the exponent marker
};

struct CNumberPattern {
    std::vector<CNumberItem> integerItems, fractionItems, exponentItems;
    CNumberItem exponent{CNumberItem::Kind::Literal, ""};
    bool hasPoint = false, hasExponent = false, grouping = false;
    int percent = 0, thousandScale = 0;
};

CNumberPattern ParseNumberPattern(std::string_view s) {
    CNumberPattern p;
    std::vector<CNumberItem>* part = &p.integerItems;
    bool digitSeen = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos) close = s.size();
            part->push_back(
                {CNumberItem::Kind::Literal, std::string(s.substr(i + 1, close - i - 1))});
            i = close;
        } else if (c == '\\') {
            if (i + 1 < s.size())
                part->push_back({CNumberItem::Kind::Literal, std::string(1, s[++i])});
        } else if (c == '0' || c == '#') {
            part->push_back({c == '0' ? CNumberItem::Kind::Zero : CNumberItem::Kind::Hash, ""});
            digitSeen = true;
        } else if (c == '.' && !p.hasPoint && !p.hasExponent) {
            p.hasPoint = true;
            part = &p.fractionItems;
        } else if (c == ',' && part == &p.integerItems && digitSeen) {
            // A comma between digit placeholders groups thousands; commas that
            // end the whole part divide by a thousand each.
            size_t j = i + 1;
            while (j < s.size() && s[j] == ',') ++j;
            bool digitFollows = j < s.size() && (s[j] == '0' || s[j] == '#');
            if (digitFollows) {
                p.grouping = true;
            } else {
                p.thousandScale += static_cast<int>(j - i);
            }
            i = j - 1;
        } else if (c == '%') {
            ++p.percent;
            part->push_back({CNumberItem::Kind::Literal, "%"});
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() &&
                   (s[i + 1] == '+' || s[i + 1] == '-') && !p.hasExponent) {
            p.hasExponent = true;
            p.exponent = {CNumberItem::Kind::ExpMarker, std::string{c, s[i + 1]}};
            ++i;
            part = &p.exponentItems;
        } else {
            part->push_back({CNumberItem::Kind::Literal, std::string(1, c)});
        }
    }
    return p;
}

int CountDigits(const std::vector<CNumberItem>& items) {
    int n = 0;
    for (const auto& it : items)
        if (it.kind == CNumberItem::Kind::Zero || it.kind == CNumberItem::Kind::Hash) ++n;
    return n;
}

// Places digits right-aligned on the whole-part placeholders; '0' places
// from the leftmost one on always show, extra digits go to the leftmost.
std::string PlaceWholeDigits(const std::vector<CNumberItem>& items, std::string digits,
                             bool grouping, bool pointFollows) {
    int placeholders = CountDigits(items);
    int required = 0;
    {
        int index = 0;
        for (const auto& it : items) {
            if (it.kind == CNumberItem::Kind::Zero) {
                required = placeholders - index;
                break;
            }
            if (it.kind == CNumberItem::Kind::Hash) ++index;
        }
    }
    if (static_cast<int>(digits.size()) < required)
        digits.insert(0, static_cast<size_t>(required) - digits.size(), '0');
    std::string out;
    if (placeholders == 0) {
        for (const auto& it : items) out += it.text;
        return out + digits;
    }
    long next = static_cast<long>(digits.size()) - 1;  // next digit to place, from the right
    int placed = 0;
    int seen = 0;
    auto putDigit = [&](char d) {
        if (grouping && placed > 0 && placed % 3 == 0) out.insert(0, 1, ',');
        out.insert(0, 1, d);
        ++placed;
    };
    for (long i = static_cast<long>(items.size()) - 1; i >= 0; --i) {
        const auto& it = items[static_cast<size_t>(i)];
        if (it.kind == CNumberItem::Kind::Literal) {
            out.insert(0, it.text);
            continue;
        }
        ++seen;
        if (seen == placeholders) {
            while (next >= 0) putDigit(digits[static_cast<size_t>(next--)]);
        } else if (next >= 0) {
            putDigit(digits[static_cast<size_t>(next--)]);
        }
    }
    (void)pointFollows;
    return out;
}

std::string FormatNumberSection(const CAccValue& number, std::string_view section, bool minus) {
    CNumberPattern p = ParseNumberPattern(section);
    double scale = std::pow(100.0, p.percent) / std::pow(1000.0, p.thousandScale);
    int fractionCount = CountDigits(p.fractionItems);
    std::string intDigits, fracDigits;
    int exponentValue = 0;
    if (p.hasExponent) {
        double v = std::fabs(number.AsDouble()) * scale;
        int wholeCount = std::max(CountDigits(p.integerItems), 1);
        if (v != 0) {
            exponentValue = static_cast<int>(std::floor(std::log10(v))) - (wholeCount - 1);
            for (int attempt = 0; attempt < 2; ++attempt) {
                CAccValue m = CAccValue::Dbl(v / std::pow(10.0, exponentValue));
                DecimalDigits(m, 1.0, fractionCount, intDigits, fracDigits);
                if (static_cast<int>(intDigits.size()) > wholeCount) {
                    ++exponentValue;
                    continue;
                }
                break;
            }
        } else {
            DecimalDigits(CAccValue::Dbl(0), 1.0, fractionCount, intDigits, fracDigits);
        }
    } else {
        DecimalDigits(number, scale, fractionCount, intDigits, fracDigits);
    }
    std::string out = minus ? "-" : "";
    if (p.integerItems.empty() && !p.hasPoint && !p.hasExponent &&
        CountDigits(p.fractionItems) == 0) {
        // Only literals: the pattern is the output.
        return out;
    }
    out += PlaceWholeDigits(p.integerItems, intDigits, p.grouping, p.hasPoint);
    if (p.hasPoint) {
        int minFraction = 0;
        for (size_t i = 0, index = 0; i < p.fractionItems.size(); ++i) {
            auto k = p.fractionItems[i].kind;
            if (k == CNumberItem::Kind::Zero || k == CNumberItem::Kind::Hash) {
                ++index;
                if (k == CNumberItem::Kind::Zero) minFraction = static_cast<int>(index);
            }
        }
        while (static_cast<int>(fracDigits.size()) > minFraction && fracDigits.back() == '0')
            fracDigits.pop_back();
        out += '.';
        size_t next = 0;
        for (const auto& it : p.fractionItems) {
            if (it.kind == CNumberItem::Kind::Literal) {
                out += it.text;
            } else if (next < fracDigits.size()) {
                out += fracDigits[next++];
            }
        }
    }
    if (p.hasExponent) {
        out += p.exponent.text[0];
        if (exponentValue < 0)
            out += '-';
        else if (p.exponent.text[1] == '+')
            out += '+';
        std::string e = std::to_string(std::abs(exponentValue));
        out += PlaceWholeDigits(p.exponentItems, e == "0" ? std::string() : e, false, false);
    }
    return out;
}

// Literal-only sections (a Null section such as "Nil") print their text.
std::string LiteralSection(std::string_view section) {
    std::string out;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            size_t close = section.find('"', i + 1);
            if (close == std::string_view::npos) close = section.size();
            out += section.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '\\') {
            if (i + 1 < section.size()) out += section[++i];
        } else {
            out += c;
        }
    }
    return out;
}

bool FormatNumber(const CAccValue& value, std::string_view format, CAccValue& result,
                  const char*& error) {
    auto sections = SplitSections(format);
    if (value.IsNull()) {
        if (sections.size() >= 4) {
            result = CAccValue::Str(LiteralSection(sections[3]));
        } else {
            result = CAccValue::Null();
        }
        return true;
    }
    CAccValue number;
    if (!ToNumber(value, number)) {
        result = value;  // a text that is not a number is shown as it is
        return true;
    }
    double v = number.AsDouble();
    std::string_view section = sections[0];
    bool minus = false;
    if (v < 0) {
        if (sections.size() >= 2 && !sections[1].empty()) {
            section = sections[1];
        } else {
            minus = true;
        }
    } else if (v == 0 && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }
    if (ClassifyPattern(section) != PatternKind::Number) {
        result = CAccValue::Str((minus ? "-" : "") + LiteralSection(section));
        return true;
    }
    CNumberPattern pattern = ParseNumberPattern(section);
    double scaled = std::fabs(number.AsDouble()) * std::pow(100.0, pattern.percent);
    if (!std::isfinite(scaled)) {
        error = kErrOverflow;
        return false;
    }
    result = CAccValue::Str(FormatNumberSection(number, section, minus));
    return true;
}

// ---- dates -------------------------------------------------------------------

const char* const kMonthNames[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const kWeekdayDigits[] = {"日", "一", "二", "三", "四", "五", "六"};

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string LongDate(const CAccDate& date) {
    int y, m, d;
    CivilFromDays(date.days, y, m, d);
    return std::to_string(y) + "年" + std::to_string(m) + "月" + std::to_string(d) + "日";
}

std::string LongTime(const CAccDate& date) {
    return std::to_string(date.seconds / 3600) + ":" + TwoDigits(date.seconds / 60 % 60) + ":" +
           TwoDigits(date.seconds % 60);
}

// Writes a date through a user-defined pattern, one token at a time. "m"
// right after an hour token means minutes.
class CDatePatternWriter {
public:
    CDatePatternWriter(const CAccDate& date, std::string_view pattern, int firstDay, int firstWeek)
        : m_date(date), m_s(pattern), m_firstDay(firstDay), m_firstWeek(firstWeek) {
        CivilFromDays(date.days, m_year, m_month, m_day);
        m_hour = date.seconds / 3600;
        m_minute = date.seconds / 60 % 60;
        m_second = date.seconds % 60;
        bool twelveHour = false;
        for (size_t i = 0; i < m_s.size(); ++i)
            if (StartsWithNoCase(m_s, i, "am/pm") || StartsWithNoCase(m_s, i, "a/p") ||
                StartsWithNoCase(m_s, i, "ampm"))
                twelveHour = true;
        m_shownHour = twelveHour ? (m_hour % 12 == 0 ? 12 : m_hour % 12) : m_hour;
    }

    std::string Write() {
        while (m_i < m_s.size()) {
            char l = AsciiLower(m_s[m_i]);
            if (WriteLiteral() || WriteDateToken(l) || WriteTimeToken(l)) continue;
            m_out += m_s[m_i];
            ++m_i;
        }
        return m_out;
    }

private:
    size_t Run(char c) const {
        size_t n = 0;
        while (m_i + n < m_s.size() && AsciiLower(m_s[m_i + n]) == c) ++n;
        return n;
    }

    // Writes a token's text, moves past its n characters; true.
    bool Put(const std::string& text, size_t n) {
        m_out += text;
        m_i += n;
        return true;
    }

    // "quoted", \x, AM/PM, A/P and AMPM.
    bool WriteLiteral() {
        char c = m_s[m_i];
        if (c == '"') {
            size_t close = m_s.find('"', m_i + 1);
            if (close == std::string_view::npos) close = m_s.size();
            m_out += m_s.substr(m_i + 1, close - m_i - 1);
            m_i = close + 1;
            return true;
        }
        if (c == '\\') {
            if (m_i + 1 < m_s.size()) m_out += m_s[m_i + 1];
            m_i += 2;
            return true;
        }
        bool lower = c == 'a', am = m_hour < 12;
        if (StartsWithNoCase(m_s, m_i, "am/pm"))
            return Put(am ? (lower ? "am" : "AM") : (lower ? "pm" : "PM"), 5);
        if (StartsWithNoCase(m_s, m_i, "a/p"))
            return Put(am ? (lower ? "a" : "A") : (lower ? "p" : "P"), 3);
        if (StartsWithNoCase(m_s, m_i, "ampm")) return Put(am ? "上午" : "下午", 4);
        return false;
    }

    bool WriteDay(size_t n) {
        m_afterHour = false;
        int weekday = WeekdayOf(m_date.days, 1);
        if (n == 1) return Put(std::to_string(m_day), n);
        if (n == 2) return Put(TwoDigits(m_day), n);
        if (n == 3) return Put(WeekdayNameZh(weekday, true), n);
        if (n == 4) return Put(WeekdayNameZh(weekday, false), n);
        if (n == 5) return Put(DateText(CAccDate{m_date.days, 0}), n);
        return Put(LongDate(m_date), n);
    }

    bool WriteMonthOrMinute(size_t n) {
        if (m_afterHour && n <= 2) {
            m_afterHour = false;
            return Put(n == 1 ? std::to_string(m_minute) : TwoDigits(m_minute), n);
        }
        if (n == 1) return Put(std::to_string(m_month), n);
        if (n == 2) return Put(TwoDigits(m_month), n);
        return Put(MonthNameZh(m_month, n == 3), n);
    }

    bool WriteDateToken(char l) {
        size_t n = Run(l);
        switch (l) {
            case 'c':
                m_afterHour = false;
                return Put(DateText(m_date), 1);
            case 'd':
                return WriteDay(n);
            case 'a':
                return n >= 3 && Put(WeekdayNameZh(WeekdayOf(m_date.days, 1), n == 3), n);
            case 'o':
                return n >= 4 && Put(MonthNameZh(m_month, false), n);
            case 'w':
                m_afterHour = false;
                return Put(n == 1
                               ? std::to_string(WeekdayOf(m_date.days, m_firstDay))
                               : std::to_string(WeekOfYear(m_date.days, m_firstDay, m_firstWeek)),
                           n);
            case 'm':
                return WriteMonthOrMinute(n);
            case 'q':
                m_afterHour = false;
                return Put(std::to_string((m_month - 1) / 3 + 1), 1);
            case 'y':
                m_afterHour = false;
                if (n == 1) return Put(std::to_string(DayOfYear(m_date.days)), n);
                return Put(n <= 3 ? TwoDigits(m_year % 100) : std::to_string(m_year), n);
            default:
                return false;
        }
    }

    bool WriteTimeToken(char l) {
        size_t n = Run(l);
        auto number = [&](int v) { return n == 1 ? std::to_string(v) : TwoDigits(v); };
        switch (l) {
            case 'h':
                m_afterHour = true;
                return Put(number(m_shownHour), n);
            case 'n':
                m_afterHour = false;
                return Put(number(m_minute), n);
            case 's':
                m_afterHour = false;
                return Put(number(m_second), n);
            case 't':
                return n >= 5 && Put(LongTime(m_date), n);
            default:
                return false;
        }
    }

    const CAccDate& m_date;
    std::string_view m_s;
    int m_firstDay, m_firstWeek;
    int m_year = 0, m_month = 0, m_day = 0;
    int m_hour = 0, m_minute = 0, m_second = 0, m_shownHour = 0;
    std::string m_out;
    size_t m_i = 0;
    bool m_afterHour = false;
};

std::string FormatDatePattern(const CAccDate& date, std::string_view s, int firstDay,
                              int firstWeek) {
    return CDatePatternWriter(date, s, firstDay, firstWeek).Write();
}

bool FormatDate(const CAccValue& value, std::string_view format, int firstDay, int firstWeek,
                CAccValue& result) {
    if (value.IsNull()) {
        result = CAccValue::Null();
        return true;
    }
    CAccDate date;
    if (!ValueToDate(value, date)) {
        result = value.kind == CAccValue::Kind::Text ? value : CAccValue::Str(ToText(value));
        return true;
    }
    auto sections = SplitSections(format);
    result = CAccValue::Str(FormatDatePattern(date, sections[0], firstDay, firstWeek));
    return true;
}

// ---- texts -------------------------------------------------------------------

// A text pattern: @ (a character or a space), & (a character or nothing),
// literals, and the flags ! (fill from the left), < and > (letter case).
struct CTextPattern {
    struct CItem {
        char kind;  // '@', '&' or 'L' for a literal
        std::string text;
    };
    std::vector<CItem> items;
    bool leftToRight = false, upper = false, lower = false;
    int placeholders = 0;
};

CTextPattern ParseTextPattern(std::string_view section) {
    CTextPattern p;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            size_t close = section.find('"', i + 1);
            if (close == std::string_view::npos) close = section.size();
            p.items.push_back({'L', std::string(section.substr(i + 1, close - i - 1))});
            i = close;
        } else if (c == '\\') {
            if (i + 1 < section.size()) p.items.push_back({'L', std::string(1, section[++i])});
        } else if (c == '@' || c == '&') {
            p.items.push_back({c, ""});
            ++p.placeholders;
        } else if (c == '!') {
            p.leftToRight = true;
        } else if (c == '<') {
            p.lower = true;
        } else if (c == '>') {
            p.upper = true;
        } else {
            p.items.push_back({'L', std::string(1, c)});
        }
    }
    return p;
}

// The characters that each placeholder takes: from the right unless the
// pattern says !, the last placeholder to be filled taking all the rest.
std::vector<std::string> FillTextSlots(const CTextPattern& p,
                                       const std::vector<std::string>& chars) {
    const auto& items = p.items;
    std::vector<std::string> slot(items.size());
    if (p.leftToRight) {
        size_t next = 0;
        int seen = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind == 'L') continue;
            ++seen;
            if (next < chars.size()) {
                slot[i] = chars[next++];
                if (seen == p.placeholders)
                    while (next < chars.size()) slot[i] += chars[next++];
            } else if (items[i].kind == '@') {
                slot[i] = " ";
            }
        }
        return slot;
    }
    long next = static_cast<long>(chars.size()) - 1;
    int seen = 0;
    for (long i = static_cast<long>(items.size()) - 1; i >= 0; --i) {
        const auto& it = items[static_cast<size_t>(i)];
        if (it.kind == 'L') continue;
        ++seen;
        if (next >= 0) {
            slot[static_cast<size_t>(i)] = chars[static_cast<size_t>(next--)];
            if (seen == p.placeholders)
                while (next >= 0)
                    slot[static_cast<size_t>(i)].insert(0, chars[static_cast<size_t>(next--)]);
        } else if (it.kind == '@') {
            slot[static_cast<size_t>(i)] = " ";
        }
    }
    return slot;
}

bool FormatText(const CAccValue& value, std::string_view format, CAccValue& result) {
    auto sections = SplitSections(format);
    std::string text = ToText(value);
    std::string_view section = sections[0];
    if ((value.IsNull() || text.empty()) && sections.size() >= 2)
        section = sections[1];
    else if (value.IsNull()) {
        result = CAccValue::Null();
        return true;
    }
    CTextPattern pattern = ParseTextPattern(section);
    if (pattern.upper)
        text = common::AsciiUpperCopy(text);
    else if (pattern.lower)
        text = common::AsciiLowerCopy(text);
    std::string out;
    if (pattern.placeholders == 0) {
        for (const auto& it : pattern.items) out += it.text;
        result = CAccValue::Str(out + text);
        return true;
    }
    std::vector<std::string> chars;
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        Utf8Decode(text, pos);
        chars.push_back(text.substr(start, pos - start));
    }
    std::vector<std::string> slot = FillTextSlots(pattern, chars);
    for (size_t i = 0; i < pattern.items.size(); ++i)
        out += pattern.items[i].kind == 'L' ? pattern.items[i].text : slot[i];
    result = CAccValue::Str(out);
    return true;
}

// ---- named formats ---------------------------------------------------------

bool NamedFormat(const CAccValue& value, std::string_view name, int firstDay, int firstWeek,
                 CAccValue& result, bool& handled, const char*& error) {
    handled = true;
    struct Named {
        const char* name;
        const char* pattern;
        bool date;
    };
    static const Named kNamed[] = {
        {"currency", "¥#,##0.00;¥-#,##0.00", false},
        {"fixed", "0.00", false},
        {"standard", "#,##0.00", false},
        {"percent", "0.00%", false},
        {"scientific", "0.00E+00", false},
        {"long date", "dddddd", true},
        {"medium date", "dd-mmm-yy", true},
        {"short date", "ddddd", true},
        {"long time", "ttttt", true},
        {"medium time", "hh:nn ampm", true},
        {"short time", "hh:nn", true},
        {"general date", "c", true},
    };
    if (EqualsNoCaseAscii(name, "general number")) {
        if (value.IsNull()) {
            result = CAccValue::Null();
            return true;
        }
        CAccValue number;
        result = ToNumber(value, number) ? CAccValue::Str(ToText(number)) : value;
        return true;
    }
    const char* yes = nullptr;
    const char* no = nullptr;
    if (EqualsNoCaseAscii(name, "yes/no"))
        yes = "Yes", no = "No";
    else if (EqualsNoCaseAscii(name, "true/false"))
        yes = "True", no = "False";
    else if (EqualsNoCaseAscii(name, "on/off"))
        yes = "On", no = "Off";
    if (yes) {
        CAccValue number;
        if (value.IsNull())
            result = CAccValue::Null();
        else if (!ToNumber(value, number))
            result = value;
        else
            result = CAccValue::Str(number.AsDouble() != 0 ? yes : no);
        return true;
    }
    for (const auto& n : kNamed) {
        if (!EqualsNoCaseAscii(name, n.name)) continue;
        if (n.date) return FormatDate(value, n.pattern, firstDay, firstWeek, result);
        return FormatNumber(value, n.pattern, result, error);
    }
    handled = false;
    return true;
}

}  // namespace

std::string MonthNameZh(int month, bool abbreviated) {
    (void)abbreviated;  // zh-CN uses the same names for both lengths
    if (month < 1 || month > 12) return {};
    return kMonthNames[month - 1];
}

std::string WeekdayNameZh(int sundayBasedDay, bool abbreviated) {
    if (sundayBasedDay < 1 || sundayBasedDay > 7) return {};
    return std::string(abbreviated ? "周" : "星期") + kWeekdayDigits[sundayBasedDay - 1];
}

bool FormatAccessValue(const CAccValue& value, std::string_view format, int firstDay, int firstWeek,
                       CAccValue& result, const char*& error) {
    if (firstDay < 0 || firstDay > 7 || firstWeek < 0 || firstWeek > 3) {
        error = kErrInvalidCall;
        return false;
    }
    if (firstDay == 0) firstDay = 2;
    if (firstWeek == 0) firstWeek = 1;
    if (format.empty()) {
        result = value.IsNull() ? CAccValue::Null() : CAccValue::Str(ToText(value));
        return true;
    }
    bool handled = false;
    if (!NamedFormat(value, format, firstDay, firstWeek, result, handled, error)) return false;
    if (handled) return true;
    switch (ClassifyPattern(format)) {
        case PatternKind::Number:
            return FormatNumber(value, format, result, error);
        case PatternKind::Date:
            return FormatDate(value, format, firstDay, firstWeek, result);
        case PatternKind::Text:
            return FormatText(value, format, result);
        case PatternKind::Literal: {
            CAccValue number;
            if (!value.IsNull() && ToNumber(value, number))
                return FormatNumber(value, format, result, error);
            return FormatText(value, format, result);
        }
    }
    return true;
}

bool StrOfValue(const CAccValue& value, CAccValue& result, const char*& error) {
    if (value.IsNull()) {
        result = CAccValue::Null();
        return true;
    }
    CAccValue number;
    if (!ToNumber(value, number)) {
        error = kErrTypeMismatch;
        return false;
    }
    std::string text = ToText(number);
    // Str writes no zero before the point: " .5", "-.5".
    bool negative = !text.empty() && text[0] == '-';
    std::string body = negative ? text.substr(1) : text;
    if (body.size() > 1 && body[0] == '0' && body[1] == '.') body.erase(0, 1);
    result = CAccValue::Str((negative ? "-" : " ") + body);
    return true;
}

}  // namespace kestova

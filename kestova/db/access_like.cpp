// Like pattern compilation and matching (greedy with backtracking on runs).
#include "kestova/db/access_like.h"

#include "common/ascii_case.h"
#include "kestova/db/access_values.h"

namespace kestova {

namespace {

uint32_t Fold(uint32_t c) { return common::AsciiLower(char32_t{c}); }

}  // namespace

// Any earlier compile result is discarded first. The pattern is decoded code point by code point.
// On failure, error is set and the elements read so far remain.
bool CLikePattern::Compile(std::string_view pattern, std::string& error) {
    m_elements.clear();
    size_t pos = 0;
    while (pos < pattern.size()) {
        uint32_t c = Utf8Decode(pattern, pos);
        CElement e;
        e.kind = CElement::Kind::Char;
        // "**" and "*%" collapse into one AnyRun, so Match never has two adjacent backtrack points
        // for the same gap.
        if (c == '*' || c == '%') {
            // Consecutive runs match the same as one.
            if (!m_elements.empty() && m_elements.back().kind == CElement::Kind::AnyRun) continue;
            e.kind = CElement::Kind::AnyRun;
        } else if (c == '?' || c == '_') {
            e.kind = CElement::Kind::One;
        } else if (c == '#') {
            e.kind = CElement::Kind::Digit;
        } else if (c == '[') {
            // A '!' first in the set negates it. "x-y" is a range, and "[z-a]" is an error. In
            // "[a-]", the '-' before ']' is restored so the next pass reads it as a member.
            e.kind = CElement::Kind::Set;
            bool closed = false;
            bool first = true;
            while (pos < pattern.size()) {
                uint32_t m = Utf8Decode(pattern, pos);
                if (m == ']' && !first) {
                    closed = true;
                    break;
                }
                if (m == ']' && first) {
                    // "[]" is the empty text in Access; nothing to match.
                    closed = true;
                    break;
                }
                // Because first is cleared here, "[!]" closes with no ranges but negated, and it
                // is kept as an element that matches any one character.
                if (first && m == '!') {
                    e.negate = true;
                    first = false;
                    continue;
                }
                first = false;
                uint32_t hi = m;
                size_t save = pos;
                if (pos < pattern.size() && pattern[pos] == '-') {
                    ++pos;
                    if (pos < pattern.size() && pattern[pos] != ']') {
                        hi = Utf8Decode(pattern, pos);
                        if (hi < m) {
                            error = "Invalid pattern string";
                            return false;
                        }
                    } else {
                        pos = save;
                    }
                }
                e.ranges.emplace_back(m, hi);
            }
            if (!closed) {
                error = "Invalid pattern string";
                return false;
            }
            // An empty "[]" adds no element, so "a[]b" compiles the same as "ab".
            if (e.ranges.empty() && !e.negate)
                continue;  // "[]" matches nothing, i.e. the empty text
        } else {
            // The stored character is folded so MatchOne can compare it with the folded text
            // character.
            e.ch = Fold(c);
        }
        m_elements.push_back(std::move(e));
    }
    return true;
}

bool CLikePattern::MatchOne(const CElement& e, uint32_t c) const {
    switch (e.kind) {
        case CElement::Kind::One:
            return true;
        case CElement::Kind::Digit:
            return c >= '0' && c <= '9';
        case CElement::Kind::Char:
            return Fold(c) == e.ch;
        case CElement::Kind::Set: {
            bool in = false;
            // The raw, lowered and uppered forms are each tested against every range, so "[A-C]"
            // matches "b" and "[a-c]" matches "B".
            uint32_t lower = Fold(c);
            uint32_t upper = common::AsciiUpper(char32_t{c});
            for (const auto& r : e.ranges) {
                if ((c >= r.first && c <= r.second) || (lower >= r.first && lower <= r.second) ||
                    (upper >= r.first && upper <= r.second)) {
                    in = true;
                    break;
                }
            }
            return in != e.negate;
        }
        case CElement::Kind::AnyRun:
            return true;
    }
    return false;
}

// The text is decoded to code points first, so positions count characters, not bytes. Only the
// latest AnyRun is remembered, and on a mismatch it absorbs one more character. For "a*c" against
// "abc", 'c' fails at "b", the star takes "b" and 'c' then matches.
bool CLikePattern::Match(std::string_view text) const {
    std::vector<uint32_t> chars;
    chars.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) chars.push_back(Utf8Decode(text, pos));
    size_t t = 0, p = 0;
    size_t starP = std::string::npos, starT = 0;
    while (t < chars.size()) {
        if (p < m_elements.size() && m_elements[p].kind == CElement::Kind::AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < m_elements.size() && MatchOne(m_elements[p], chars[t])) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m_elements.size() && m_elements[p].kind == CElement::Kind::AnyRun) ++p;
    return p == m_elements.size();
}

}  // namespace kestova

// The Like operator's patterns: * and % any run, ? and _ one character,
// # one digit, [list] / [!list] with ranges; letters match in either case.
// Both wildcard sets are read, since players write either.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

class CLikePattern {
public:
    // False with an error text for an unclosed bracket.
    bool Compile(std::string_view pattern, std::string& error);
    bool Match(std::string_view text) const;  // UTF-8

private:
    struct CElement {
        enum class Kind { AnyRun, One, Digit, Set, Char } kind = Kind::Char;
        bool negate = false;
        uint32_t ch = 0;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    bool MatchOne(const CElement& e, uint32_t c) const;
    std::vector<CElement> m_elements;
};

}  // namespace kestova

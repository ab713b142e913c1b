// Line access to a CR LF text the way a multi-line edit control gives it: lines
// are separated by CR LF, a text ending in CR LF has an empty last line, and an
// empty text has one empty line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

class CTextLines {
public:
    CTextLines() : CTextLines(std::string_view()) {}
    explicit CTextLines(std::string_view text);

    int GetLineCount() const { return static_cast<int>(m_starts.size()); }
    // Line i without its CR LF, cut to maxChars bytes; empty past the last line.
    std::string GetLine(int i, size_t maxChars = 255) const;
    std::string_view LineView(int i) const;

private:
    std::string_view m_text;
    std::vector<size_t> m_starts;  // offset of each line
};

// Text written in C's text mode: every LF becomes CR LF.
std::string ToTextMode(std::string_view text);

}  // namespace common

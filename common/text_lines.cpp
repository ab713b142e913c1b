// Edit-control line model over a CR LF text.
#include "common/text_lines.h"

namespace common {

CTextLines::CTextLines(std::string_view text) : m_text(text) {
    m_starts.push_back(0);
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') m_starts.push_back(i + 2);
}

std::string_view CTextLines::LineView(int i) const {
    if (i < 0 || i >= GetLineCount()) return {};
    size_t begin = m_starts[static_cast<size_t>(i)];
    size_t end = (static_cast<size_t>(i) + 1 < m_starts.size())
                     ? m_starts[static_cast<size_t>(i) + 1] - 2
                     : m_text.size();
    return m_text.substr(begin, end - begin);
}

std::string CTextLines::GetLine(int i, size_t maxChars) const {
    std::string_view v = LineView(i);
    if (v.size() > maxChars) v = v.substr(0, maxChars);
    return std::string(v);
}

std::string ToTextMode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace common

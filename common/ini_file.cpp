// Private-profile INI reader and writer.
#include "common/ini_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace common {
namespace {

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// One physical line of the file: [begin, end) without its line break, and the
// offset just past the break.
struct Line {
    size_t begin, end, next;
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t next = (lf == std::string::npos) ? text.size() : lf + 1;
        size_t end = (lf == std::string::npos) ? text.size() : lf;
        if (end > pos && text[end - 1] == '\r') --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

// Section name of a line "[name]", or false when the line is no section header.
bool SectionName(std::string_view line, std::string_view& name) {
    std::string_view t = Trim(line);
    if (t.size() < 2 || t[0] != '[') return false;
    size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Key and value of a line "key=value"; false for lines without '=' or comments.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

bool Lookup(const std::string& path, const std::string& section, const std::string& key,
            std::string& value) {
    std::string text;
    if (!ReadFile(path, text)) return false;
    bool inSection = false;
    const std::string_view all(text);
    for (const Line& l : SplitLines(text)) {
        std::string_view line = all.substr(l.begin, l.end - l.begin), name, k, v;
        if (SectionName(line, name)) {
            inSection = EqualNoCase(name, section);
        } else if (inSection && KeyValue(line, k, v) && EqualNoCase(k, key)) {
            value = std::string(v);
            return true;
        }
    }
    return false;
}

}  // namespace

int LeadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        if (value > 0xFFFFFFFFLL) value &= 0xFFFFFFFFLL;  // wraps like a 32-bit int
    }
    if (negative) value = -value;
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFLL)));
}

std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& defaultValue,
                             size_t bufferSize) {
    std::string value;
    if (!Lookup(path, section, key, value)) value = defaultValue;
    if (bufferSize == 0) return {};
    if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
    return value;
}

int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int defaultValue) {
    std::string value;
    if (!Lookup(path, section, key, value)) return defaultValue;
    if (value.size() > 254) value.resize(254);
    return LeadingInt(value);
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    std::string text;
    ReadFile(path, text);
    // Keep the file's own line break style; new files get CR LF.
    std::string eol = "\r\n";
    if (size_t lf = text.find('\n'); lf != std::string::npos && (lf == 0 || text[lf - 1] != '\r'))
        eol = "\n";
    std::vector<Line> lines = SplitLines(text);
    bool inSection = false, sectionFound = false;
    size_t insertAt = std::string::npos;  // after the section's last key line
    for (const Line& l : lines) {
        const std::string line = text.substr(l.begin, l.end - l.begin);
        std::string_view name, k, v;
        if (SectionName(line, name)) {
            if (inSection) break;
            inSection = EqualNoCase(name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = l.next;
            }
            continue;
        }
        if (!inSection) continue;
        if (KeyValue(line, k, v) && EqualNoCase(k, key)) {
            text.replace(l.begin, l.end - l.begin, key + "=" + value);
            goto write;
        }
        if (!Trim(line).empty()) insertAt = l.next;
    }
    if (sectionFound) {
        std::string add = key + "=" + value + eol;
        if (insertAt > 0 && insertAt == text.size() && text.back() != '\n') add = eol + add;
        text.insert(insertAt, add);
    } else {
        if (!text.empty() && text.back() != '\n') text += eol;
        text += "[" + section + "]" + eol + key + "=" + value + eol;
    }
write:
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace common

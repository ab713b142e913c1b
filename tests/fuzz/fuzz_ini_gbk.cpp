// Fuzz target: the INI reader and writer and the GBK helpers. The input holds
// a settings file, a section, a key, a value and a second key, separated by
// the byte 0xFF (which GBK never uses). Holds for any input: a written value
// reads back as written, a second write of it changes no byte, other keys read
// as before; GBK text re-reads as itself after a round trip through UTF-8, and
// the searches match only whole characters.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/ini_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string& IniPath() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string folder = std::string(base) + "/kestova-fuzz-ini-XXXXXX";
        FUZZ_CHECK(mkdtemp(folder.data()) != nullptr, folder);
        return folder + "/Kestova.ini";
    }();
    return path;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool HasAny(const std::string& s, const char* bytes) {
    return s.find_first_of(bytes, 0, std::char_traits<char>::length(bytes) + 1) !=
           std::string::npos;  // the zero byte counts too
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// What reading back a written value gives: trimmed of blanks, one pair of
// matching quotes taken off.
std::string ReadBackOf(const std::string& value) {
    size_t b = 0, e = value.size();
    while (b < e && Blank(value[b])) ++b;
    while (e > b && Blank(value[e - 1])) --e;
    std::string v = value.substr(b, e - b);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Names and values that a settings file can hold as one line each.
bool CleanName(const std::string& s, const char* forbidden) {
    return !s.empty() && !Blank(s.front()) && !Blank(s.back()) && !HasAny(s, forbidden) &&
           s.front() != ';' && s.front() != '[';
}

void CheckIni(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, const std::string& otherKey) {
    const std::string& path = IniPath();
    fuzzsupport::WriteBytes(path, file);
    const size_t room = 1 << 20;
    const std::string missing = "\x01missing";
    const std::string otherBefore =
        common::GetProfileString(path, section, otherKey, missing, room);
    const std::string otherSection = section + "x";
    const std::string elsewhereBefore =
        common::GetProfileString(path, otherSection, key, missing, room);

    FUZZ_CHECK(common::WriteProfileString(path, section, key, value), "write");
    const std::string once = fuzzsupport::ReadBytes(path);
    const std::string what = "[" + section + "] " + key + "=" + value;
    FUZZ_CHECK(common::GetProfileString(path, section, key, missing, room) == ReadBackOf(value),
               what + " read " + common::GetProfileString(path, section, key, missing, room));
    // The default buffer keeps 254 bytes, as the window's reads do.
    FUZZ_CHECK(
        common::GetProfileString(path, section, key, missing) == ReadBackOf(value).substr(0, 254),
        what);
    if (Lower(otherKey) != Lower(key))
        FUZZ_CHECK(common::GetProfileString(path, section, otherKey, missing, room) == otherBefore,
                   what + " changed " + otherKey);
    if (Lower(otherSection) != Lower(section))
        FUZZ_CHECK(
            common::GetProfileString(path, otherSection, key, missing, room) == elsewhereBefore,
            what + " changed [" + otherSection + "]");

    FUZZ_CHECK(common::WriteProfileString(path, section, key, value), "write again");
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == once,
               what + ": the same write changed the file again");
}

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Which positions of the GBK text start a character (walking from its start).
std::vector<bool> Boundaries(const std::string& gbk) {
    std::vector<bool> at(gbk.size() + 1, false);
    size_t i = 0;
    while (i < gbk.size()) {
        at[i] = true;
        i += (common::IsGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size()) ? 2
                                                                                               : 1;
    }
    at[gbk.size()] = true;
    return at;
}

void CheckGbk(const std::string& bytes, const std::string& needle) {
    const std::string utf8 = common::GbkToUtf8(bytes);
    FUZZ_CHECK(ValidUtf8(utf8), "GbkToUtf8 gave broken UTF-8");
    const std::string gbk = common::Utf8ToGbk(utf8);
    FUZZ_CHECK(common::Utf8ToGbk(common::GbkToUtf8(gbk)) == gbk,
               "GBK text does not re-read as itself: " + utf8);
    // Any bytes, even broken UTF-8, convert to something.
    common::Utf8ToGbk(bytes);

    const std::vector<bool> boundary = Boundaries(bytes);
    const std::string upper = common::UpperAscii(bytes);
    FUZZ_CHECK(upper.size() == bytes.size(), "UpperAscii changed the length");
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (upper[i] == bytes[i]) continue;
        FUZZ_CHECK(
            bytes[i] >= 'a' && bytes[i] <= 'z' && upper[i] == bytes[i] - 'a' + 'A' && boundary[i],
            "UpperAscii changed byte " + std::to_string(i));
    }

    const size_t at = common::FindGbk(bytes, needle);
    if (at != std::string::npos) {
        FUZZ_CHECK(bytes.compare(at, needle.size(), needle) == 0 && boundary[at],
                   "FindGbk matched at " + std::to_string(at));
    } else if (!needle.empty()) {
        for (size_t p = bytes.find(needle); p != std::string::npos; p = bytes.find(needle, p + 1))
            FUZZ_CHECK(!boundary[p], "FindGbk missed a match at " + std::to_string(p));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::SplitInput(
        std::string_view(reinterpret_cast<const char*>(data), size), '\xff', 5);
    const std::string &file = parts[0], &section = parts[1], &key = parts[2], &value = parts[3],
                      &otherKey = parts[4];

    if (CleanName(section, "]\r\n") && CleanName(key, "=\r\n") && !HasAny(value, "\r\n") &&
        CleanName(otherKey, "=\r\n"))
        CheckIni(file, section, key, value, otherKey);

    CheckGbk(file, key);
    FUZZ_CHECK(common::LeadingInt(value) == common::LeadingInt(" \t" + value), value);
    return 0;
}

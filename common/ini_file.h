// INI settings files read and written with the Windows private-profile rules:
// section and key names compare without regard to ASCII case, values are
// trimmed and cut to the caller's buffer (254 bytes by default), integers are
// read from their leading digits, and a write keeps the rest of the file as it
// stood, byte for byte. A file is read and indexed once and kept while it stays
// unchanged on disk, so a series of lookups costs one read.
#pragma once

#include <string>

namespace common {

// Reads [section] key. Missing file, section or key gives defaultValue. The
// result holds at most bufferSize - 1 bytes, as a fixed buffer of that size would.
std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& defaultValue,
                             size_t bufferSize = 255);

// Reads [section] key as an integer: optional blanks and sign, then the leading
// decimal digits; a value without digits reads 0, a missing key defaultValue.
int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int defaultValue);

// Writes key=value into [section], creating the file, the section or the key as
// needed. Returns false, and leaves the file as it was, when the file cannot be
// written or when it exists but cannot be read to its end. The new text goes
// through a temporary file in the same folder that reaches the disk before it
// replaces the old one, with the old one's permissions.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// The leading integer of a text as C's atoi reads it (blanks, sign, digits; 0 if none).
int LeadingInt(const std::string& text);

}  // namespace common

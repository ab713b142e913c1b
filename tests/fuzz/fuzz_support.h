// Helpers shared by the fuzz targets: a check that stops the run with the
// broken invariant, reading checked-in files, and cutting one input into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// Prints what failed and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* file, int line, const char* condition,
                       const std::string& detail);

// The file's bytes; aborts when it cannot be read (the targets need it).
std::string ReadSourceFile(const std::string& relativePath);

// A scratch file written or read whole; aborts when that fails.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// The input split at every byte sep; there are always at least `parts` pieces
// (missing ones are empty), the last piece keeps the rest of the input.
std::vector<std::string> SplitInput(std::string_view input, char sep, size_t parts);

}  // namespace fuzzsupport

#define FUZZ_CHECK(condition, detail)                                                  \
    do {                                                                               \
        if (!(condition)) fuzzsupport::Fail(__FILE__, __LINE__, #condition, (detail)); \
    } while (0)

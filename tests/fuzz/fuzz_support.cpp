// Helpers shared by the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fuzzsupport {

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n%s\n", file, line, condition,
                 detail.c_str());
    std::abort();
}

std::string ReadSourceFile(const std::string& relativePath) {
    // The macro KESTOVA_SOURCE_DIR is fixed when this file is compiled, so relativePath is read
    // from that source tree, not from the working directory.
    const std::string path = std::string(KESTOVA_SOURCE_DIR) + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    // Fail never returns, so the stream is never read when opening fails.
    if (!in) Fail(__FILE__, __LINE__, "file readable", path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr, path);
    // A short write counts as failure, and fclose is checked too because buffered bytes reach the
    // file only when it closes.
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), path);
    FUZZ_CHECK(std::fclose(f) == 0, path);
}

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(f != nullptr, path);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

std::vector<std::string> SplitInput(std::string_view input, char sep, size_t parts) {
    std::vector<std::string> out;
    // The loop stops one piece early so the last piece keeps the rest, separators included: with
    // parts 3 and input "a|b|c|d" split at '|', the result is "a", "b", "c|d".
    while (out.size() + 1 < parts) {
        size_t at = input.find(sep);
        if (at == std::string_view::npos) break;
        out.emplace_back(input.substr(0, at));
        input.remove_prefix(at + 1);
    }
    out.emplace_back(input);
    while (out.size() < parts) out.emplace_back();
    return out;
}

}  // namespace fuzzsupport

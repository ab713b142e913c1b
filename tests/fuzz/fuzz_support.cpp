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
    const std::string path = std::string(KESTOVA_SOURCE_DIR) + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(__FILE__, __LINE__, "file readable", path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> SplitInput(std::string_view input, char sep, size_t parts) {
    std::vector<std::string> out;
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

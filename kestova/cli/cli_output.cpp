// Output rules and checked writes of kestova-cli.
#include "kestova/cli/cli_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "common/gbk.h"

namespace kestova::cli {
namespace {

bool g_raw = false;
// The first failed write's reason; later ones would only repeat it.
int g_writeErrno = 0;
std::string g_startFolder;

}  // namespace

void SetRawOutput(bool raw) { g_raw = raw; }
bool RawOutput() { return g_raw; }

std::string ResultsForStdout(std::string_view gbk) {
    if (g_raw) return std::string(gbk);
    const std::string utf8 = common::GbkToUtf8(gbk);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i)
        if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) out += utf8[i];
    return out;
}

bool WriteStdout(std::string_view bytes) {
    if (bytes.empty()) return !std::ferror(stdout);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
    if (g_writeErrno == 0) g_writeErrno = errno;
    return false;
}

int FinishStdout(int status) {
    // std::cout shares stdout's buffer: its flush is stdout's, and sets errno.
    errno = 0;
    std::cout.flush();
    bool ok = !std::ferror(stdout);
    if (!ok && g_writeErrno == 0) g_writeErrno = errno;
    if (std::fflush(stdout) != 0) {
        ok = false;
        if (g_writeErrno == 0) g_writeErrno = errno;
    }
    if (std::fclose(stdout) != 0) {
        if (ok && g_writeErrno == 0) g_writeErrno = errno;
        ok = false;
    }
    if (ok) return status;
    std::cerr << "kestova-cli: cannot write the output: "
              << (g_writeErrno ? std::strerror(g_writeErrno) : "write error") << "\n";
    return 1;
}

void RememberStartFolder() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) g_startFolder = buffer;
}

std::string ArgumentPath(const std::string& path) {
    if (path.empty() || path == "-" || path[0] == '/' || g_startFolder.empty()) return path;
    return g_startFolder + "/" + path;
}

}  // namespace kestova::cli

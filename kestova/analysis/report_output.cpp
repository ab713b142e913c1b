// Writing report files and handing them to the viewer.
#include "kestova/analysis/report_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/text_lines.h"

namespace kestova {

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* errorText) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (errorText) *errorText = "can't create file " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int writeErrno = errno;
    // A full disk often shows only when the buffered bytes are flushed.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok && errorText)
        *errorText = "can't write file " + path + ": " + std::strerror(writeErrno);
    return ok;
}

bool OpenReport(const std::string& text, const std::string& path, IReportViewer& viewer,
                std::string* errorText) {
    if (!WriteWholeFile(path, common::ToTextMode(text), errorText)) return false;
    viewer.Open(path);
    return true;
}

}  // namespace kestova

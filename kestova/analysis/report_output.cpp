// Writing report files and handing them to the viewer.
#include "kestova/analysis/report_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/safe_write.h"
#include "common/text_lines.h"

namespace kestova {

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* errorText) {
    // A fresh file renamed into place: a link planted under the report's name
    // is replaced, never written through, and a full disk leaves the earlier
    // report whole.
    auto fail = [&](const char* what, int number) {
        if (errorText) *errorText = what + path + ": " + std::strerror(number);
        return false;
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail("can't create file ", EISDIR);
    common::CAtomicFile file(path);
    if (!file.Open()) return fail("can't create file ", file.ErrorNumber());
    if (!file.Write(bytes) || !file.Commit()) return fail("can't write file ", file.ErrorNumber());
    return true;
}

bool OpenReport(const std::string& text, const std::string& path, IReportViewer& viewer,
                std::string* errorText) {
    if (!WriteWholeFile(path, common::ToTextMode(text), errorText)) return false;
    viewer.Open(path);
    return true;
}

}  // namespace kestova

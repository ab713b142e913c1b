// The version (set by the build) and the per-user working folder.
#include "common/program_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace common {

const char* ProgramVersion() { return KESTOVA_VERSION; }

std::string VersionLine(const std::string& program) { return program + " " + ProgramVersion(); }

std::string UserWorkingFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/kestova";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return home + "/.local/share/kestova";
}

}  // namespace common

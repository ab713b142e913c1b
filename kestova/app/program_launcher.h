// Starting another program as a process of its own, without a shell and
// without waiting for it; tests put a recorder in its place.
#pragma once

#include <string>

namespace kestova {

class IProgramLauncher {
public:
    virtual ~IProgramLauncher() = default;
    // Starts program (a path, run as it stands, no arguments). Returns whether
    // it started; callers may ignore the answer.
    virtual bool Start(const std::string& program) = 0;
};

class CProcessLauncher : public IProgramLauncher {
public:
    bool Start(const std::string& program) override;
};

}  // namespace kestova

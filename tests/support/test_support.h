// Helpers shared by the tests: a temporary working folder that becomes the
// current directory, file reading and writing, and a fresh draw database.
#pragma once

#include <string>

namespace testsupport {

// Creates a fresh folder under the system's temp folder and makes it the
// current directory; the destructor goes back and removes it.
class CTempWorkDir {
public:
    CTempWorkDir();
    ~CTempWorkDir();
    CTempWorkDir(const CTempWorkDir&) = delete;
    CTempWorkDir& operator=(const CTempWorkDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previous;
};

// A small tmpfs of its own: a full disk or a read-only folder for real. Needs
// the right to mount (root); without it Mounted() is false and the tests that
// need one skip.
class CSmallDisk {
public:
    explicit CSmallDisk(const char* size);
    ~CSmallDisk();
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }
    bool MakeReadOnly();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_mounted = false;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Creates an empty draw database at path from resources/schema.sql.
void CreateDrawDatabase(const std::string& path);
// The rows of a table of the working folder's DLT.db; -1 when it cannot be read.
int CountRows(const std::string& table);

// Runs a shell command and returns its exit status; stdout is stored in out.
int RunCommand(const std::string& command, std::string* out = nullptr);
// Runs a program of the build folder ("kestova-cli") with args, already
// quoted for the shell; its stdout is stored in out, its stderr in err.
int RunBuiltProgram(const std::string& program, const std::string& args, std::string* out = nullptr,
                    std::string* err = nullptr);

// Runs SQL on the SQLite file at path: "" when it succeeded, else SQLite's message.
std::string ExecSql(const std::string& path, const std::string& sql);

std::string SourceDir();
std::string BinaryDir();

}  // namespace testsupport

// Implementation of the shared test helpers.
#include "support/test_support.h"

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

CTempWorkDir::CTempWorkDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestova-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    m_path = made;
    m_previous = std::filesystem::current_path().string();
    std::filesystem::current_path(m_path);
}

CTempWorkDir::~CTempWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
    std::filesystem::remove_all(m_path, ec);
}

CSmallDisk::CSmallDisk(const char* size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestova-disk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_path = pattern;
    m_mounted =
        mount("tmpfs", m_path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

CSmallDisk::~CSmallDisk() {
    if (m_mounted) umount2(m_path.c_str(), MNT_DETACH);
    if (!m_path.empty()) rmdir(m_path.c_str());
}

bool CSmallDisk::MakeReadOnly() {
    return mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string SourceDir() { return KESTOVA_SOURCE_DIR; }
std::string BinaryDir() { return KESTOVA_BINARY_DIR; }

int CountRows(const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2("DLT.db", &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT count(*) FROM \"" + table + "\"";
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

void CreateDrawDatabase(const std::string& path) {
    std::string schema = ReadFileBytes(SourceDir() + "/resources/schema.sql");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create db");
    char* err = nullptr;
    if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "schema failed";
        sqlite3_free(err);
        sqlite3_close(db);
        throw std::runtime_error(msg);
    }
    sqlite3_close(db);
}

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) text.append(buf.data(), n);
    int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunBuiltProgram(const std::string& program, const std::string& args, std::string* out,
                    std::string* err) {
    // One file per process and call, so that tests running at once never share it.
    static std::atomic<int> calls{0};
    const std::string errFile =
        std::filesystem::temp_directory_path() /
        ("kestova-test-err-" + std::to_string(getpid()) + "-" + std::to_string(++calls));
    const int rc = RunCommand(BinaryDir() + "/" + program + " " + args + " 2>" + errFile, out);
    if (err) *err = ReadFileBytes(errFile);
    std::filesystem::remove(errFile);
    return rc;
}

std::string ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string message;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        message = db ? sqlite3_errmsg(db) : "cannot open " + path;
    } else {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            message = error ? error : "error";
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return message;
}

}  // namespace testsupport

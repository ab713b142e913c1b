// kestova-cli subcommands of the database: setup (a new working folder),
// query (RunQuery with the SQL box set to the statement) and import.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "common/gbk.h"
#include "common/ini_file.h"
#include "kestova/cli/commands.h"
#include "kestova/cli/console_host.h"
#include "kestova/cli/embedded_files.h"
#include "kestova/db/games.h"
#include "kestova/db/run_query.h"
#include "kestova/update/draw_import.h"

namespace kestova::cli {
namespace {

namespace fs = std::filesystem;

enum class WriteResult { Written, Kept, Failed };

// Writes a file that must not exist yet. The bytes go to a scratch name
// first and are linked into place, which fails rather than replace a file
// that appeared meanwhile; a half-written file never carries the real name.
WriteResult WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode = 0644) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return WriteResult::Kept;
    const std::string part = path + ".part";
    int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return WriteResult::Failed;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == bytes.size();
    ok = (fchmod(fd, mode) == 0) && ok;
    ok = (close(fd) == 0) && ok;
    WriteResult result = WriteResult::Failed;
    if (ok) {
        if (link(part.c_str(), path.c_str()) == 0)
            result = WriteResult::Written;
        else if (errno == EEXIST)
            result = WriteResult::Kept;
    }
    unlink(part.c_str());
    return result;
}

bool Report(WriteResult result, const std::string& what) {
    switch (result) {
        case WriteResult::Written:
            std::cerr << "  wrote " << what << "\n";
            return true;
        case WriteResult::Kept:
            std::cerr << "  kept   " << what << " (already there)\n";
            return true;
        case WriteResult::Failed:
            std::cerr << "kestova-cli: cannot write " << what << ": " << std::strerror(errno)
                      << "\n";
            return false;
    }
    return false;
}

// The empty draw database, built under a scratch name and linked into place.
WriteResult CreateDatabase(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return WriteResult::Kept;
    const std::string part = path + ".part";
    unlink(part.c_str());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(part.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    std::string schema(EmbeddedFile("schema.sql"));
    char* error = nullptr;
    if (ok && sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::cerr << "kestova-cli: the database schema failed: " << (error ? error : "?") << "\n";
        ok = false;
    }
    sqlite3_free(error);
    // Closing the only connection folds the write-ahead log into the file.
    ok = (sqlite3_close(db) == SQLITE_OK) && ok;
    WriteResult result = WriteResult::Failed;
    if (ok) {
        if (link(part.c_str(), path.c_str()) == 0)
            result = WriteResult::Written;
        else if (errno == EEXIST)
            result = WriteResult::Kept;
    }
    unlink(part.c_str());
    unlink((part + "-wal").c_str());
    unlink((part + "-shm").c_str());
    return result;
}

// A file:// address of a local folder: every byte but the unreserved ones and
// '/' percent-encoded, so the address is plain ASCII whatever the path holds.
std::string FileUrl(const std::string& folder) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : folder) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string ShippedDrawName(GameCode game) {
    return std::string("draws/") + Game(game).table + ".txt";
}

std::string OwnFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Imports every game's draw file of the working folder, in the update order.
bool ImportAll(CTrendState& state, CConsoleHost& host) {
    bool ok = true;
    for (GameCode game : ImportOrder()) {
        const std::string path = DrawFilePath(game);
        if (access(path.c_str(), R_OK) != 0) continue;
        const int messages = host.MessageCount();
        const int offered = ImportDrawFile(state, game);
        const int failed = host.MessageCount() - messages;
        std::cerr << "  imported " << path << ": " << offered << " new draws offered";
        if (failed > 0) std::cerr << ", " << failed << " statements failed";
        std::cerr << "\n";
        ok = ok && failed == 0;
    }
    return ok;
}

int RunSetup(const std::vector<std::string>& args) {
    std::string dir;
    bool import = false;
    for (const std::string& a : args) {
        if (a == "--import") {
            import = true;
        } else if (a.rfind("--", 0) == 0) {
            return UsageError("setup: unknown option '" + a + "'");
        } else if (dir.empty()) {
            dir = a;
        } else {
            return UsageError("setup: one folder only ('" + a + "')");
        }
    }
    if (dir.empty()) return UsageError("setup: which folder?");

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        std::cerr << "kestova-cli: cannot make folder '" << dir << "': " << ec.message() << "\n";
        return 1;
    }
    const std::string root = fs::canonical(dir, ec).string();
    if (ec || chdir(root.c_str()) != 0) {
        std::cerr << "kestova-cli: cannot enter folder '" << dir << "'\n";
        return 1;
    }
    std::cerr << "Working folder " << root << "\n";

    bool ok = Report(CreateDatabase("DLT.db"), "DLT.db");

    // The sample settings point the update buttons at the folder's own copy of the draw files.
    const std::string siteUrl = FileUrl(root + "/site/");
    {
        struct stat st {};
        if (lstat("Kestova.ini", &st) == 0) {
            ok = Report(WriteResult::Kept, "Kestova.ini") && ok;
        } else {
            const std::string scratch = "Kestova.ini.new";
            unlink(scratch.c_str());
            WriteResult r = WriteNewFile(scratch, EmbeddedFile("Kestova.ini"));
            if (r == WriteResult::Written &&
                !common::WriteProfileString(scratch, "Update", "BaseUrl", siteUrl))
                r = WriteResult::Failed;
            std::string settings;
            if (r == WriteResult::Written)
                r = ReadInput(scratch, settings) ? WriteNewFile("Kestova.ini", settings)
                                                 : WriteResult::Failed;
            unlink(scratch.c_str());
            ok = Report(r, "Kestova.ini (BaseUrl=" + siteUrl + ")") && ok;
            if (siteUrl.size() > 254)
                std::cerr << "kestova-cli: the folder's address is longer than a setting can hold "
                             "(254 bytes); "
                             "set [Update] BaseUrl by hand\n";
        }
    }

    for (const char* folder : {kDrawFolder, "site", "site/getData"}) {
        fs::create_directories(folder, ec);
        if (ec) {
            std::cerr << "kestova-cli: cannot make folder '" << folder << "': " << ec.message()
                      << "\n";
            ok = false;
        }
    }
    for (const GameInfo& g : Games()) {
        std::string_view bytes = EmbeddedFile(ShippedDrawName(g.game));
        if (bytes.empty()) continue;
        const std::string site = std::string("site/getData/") + g.fileName;
        ok = Report(WriteNewFile(site, bytes), site) && ok;
    }

    const std::string own = OwnFolder();
    std::string pellumo = own + "/pellumo";
    if (!IsExecutableFile(pellumo)) pellumo = own + "/Pellumo.dll";
    if (!own.empty() && IsExecutableFile(pellumo)) {
        std::string program;
        ok = (ReadInput(pellumo, program) &&
              Report(WriteNewFile("Pellumo.dll", program, 0755), "Pellumo.dll")) &&
             ok;
    } else {
        std::cerr << "  no Pellumo.dll: the pellumo program was not found next to kestova-cli\n";
    }

    if (import) {
        for (GameCode game : ImportOrder()) {
            std::string_view bytes = EmbeddedFile(ShippedDrawName(game));
            if (bytes.empty()) continue;
            ok = Report(WriteNewFile(DrawFilePath(game), bytes), DrawFilePath(game)) && ok;
        }
        CConsoleHost host;
        CTrendState state(host);
        host.Attach(state);
        if (!OpenWorkingDatabase(state)) return 1;
        ok = ImportAll(state, host) && ok;
    }
    return ok ? 0 : 1;
}

int RunQueryCommand(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError("query: no SQL given");
    std::string sql;
    if (args.size() == 1 && args[0] == "-") {
        if (!ReadInput("-", sql)) return 1;
    } else {
        for (const std::string& a : args) sql += (sql.empty() ? "" : " ") + a;
    }
    CConsoleHost host;
    CTrendState state(host);
    host.Attach(state);
    if (!OpenWorkingDatabase(state)) return 1;
    // The statement stands in the SQL box, as when the query button runs it.
    state.m_strSql = common::Utf8ToGbk(sql);
    const std::string results = common::GbkToUtf8(RunQuery(state, state.m_strSql));
    std::fwrite(results.data(), 1, results.size(), stdout);
    std::fflush(stdout);
    return host.MessageCount() > 0 ? 1 : 0;
}

int RunImport(const std::vector<std::string>& args) {
    if (args.empty())
        return UsageError("import: which game? (DLT, SSQ, 3D, P3, P5, T22X5, 7XC or 7LC)");
    if (args.size() > 2) return UsageError("import: too many arguments");
    std::optional<GameCode> game = ParseGameCode(args[0]);
    if (!game)
        return UsageError("import: unknown game '" + args[0] +
                          "' (DLT, SSQ, 3D, P3, P5, T22X5, 7XC or 7LC)");
    const std::string path = args.size() == 2 ? args[1] : DrawFilePath(*game);

    CConsoleHost host;
    CTrendState state(host);
    host.Attach(state);
    if (!OpenWorkingDatabase(state)) return 1;
    if (access(path.c_str(), R_OK) != 0) {
        std::cerr << "kestova-cli: cannot read draw file '" << path << "'\n";
        return 1;
    }
    host.SetEchoCaptions(true);
    const int offered = ImportDrawFile(state, *game, path);
    const int failed = host.MessageCount();
    std::cerr << Game(*game).table << ": " << offered << " new draws offered";
    if (failed > 0) std::cerr << ", " << failed << " statements failed";
    std::cerr << "\n";
    return failed > 0 ? 1 : 0;
}

CCommandRegistrar setupCommand(
    {"setup", "setup DIR [--import]",
     "make DIR a working folder: empty DLT.db, sample Kestova.ini, draws/, a local draw "
     "site, Pellumo.dll; --import also imports the shipped draw history. Keeps existing "
     "files",
     RunSetup});
CCommandRegistrar queryCommand(
    {"query", "query SQL|-",
     "run one Access SQL statement on ./DLT.db and print its rows as the results box "
     "shows them (reversed when the SQL says TOP); '-' reads the SQL from stdin",
     RunQueryCommand});
CCommandRegistrar importCommand(
    {"import", "import GAME [FILE]",
     "add the draws of FILE (default draws/<game>.txt) newer than the newest stored "
     "issue; progress on stderr",
     RunImport});

}  // namespace
}  // namespace kestova::cli

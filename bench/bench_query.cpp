// RunQuery over 1,000,000 draws of seven numbers, plain and with TOP (whose
// rows are reversed), against the sqlite3 shell printing the same rows to
// /dev/null. Prints both times and their ratio; goal: a ratio of at most 1.5.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kestova/app/run_query.h"

namespace {

constexpr int kRows = 1000000;
const char kShell[] = "/usr/bin/sqlite3";

class CNullHost : public kestova::ITrendHost, public kestova::IProgress {
public:
    void PullMembers() override {}
    void PushMembers() override {}
    void ShowMessage(const std::string& text) override { lastMessage = text; }
    std::string GetCaption() override { return {}; }
    void SetCaption(const std::string&) override {}
    std::string GetSqlBoxText() { return {}; }
    void SetResultsBoxText(const std::string&) {}
    std::string lastMessage;
};

// A draw database with the table "big": the columns of dlt and a million
// draws. Made once, removed at exit.
struct CBigDatabase {
    std::string dir;
    std::string path;
    std::string error;

    CBigDatabase() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestova-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "no temporary folder";
            return;
        }
        dir = pattern;
        path = dir + "/DLT.db";
        std::ifstream in(std::string(KESTOVA_SOURCE_DIR) + "/resources/schema.sql",
                         std::ios::binary);
        std::ostringstream schema;
        schema << in.rdbuf();
        const std::string fill =
            "CREATE TABLE big (QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, RQ TEXT COLLATE NOCASE,"
            " H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER, L1 INTEGER, L2 INTEGER,"
            " T TEXT COLLATE NOCASE) STRICT;"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kRows) +
            ") INSERT INTO big SELECT printf('%07d', i), date('2007-05-30', '+' || (i % 9000) || ' "
            "days'),"
            " 1 + abs(random()) % 35, 1 + abs(random()) % 35, 1 + abs(random()) % 35, 1 + "
            "abs(random()) % 35,"
            " 1 + abs(random()) % 35, 1 + abs(random()) % 12, 1 + abs(random()) % 12, '' FROM n;"
            "COMMIT;";
        sqlite3* db = nullptr;
        char* message = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, &message) != SQLITE_OK ||
            sqlite3_exec(db, fill.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : "cannot build the database";
        sqlite3_free(message);
        sqlite3_close(db);
    }
    ~CBigDatabase() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

const CBigDatabase& Big() {
    static CBigDatabase database;
    return database;
}

// Wall time of the shell printing the rows of sql to /dev/null.
double ShellSeconds(const std::string& path, const std::string& sql) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(kShell, "sqlite3", "-separator", " ", path.c_str(), sql.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RunQueryMillionRows(benchmark::State& state, const std::string& sql,
                            const std::string& shellSql) {
    const CBigDatabase& big = Big();
    if (!big.error.empty()) {
        state.SkipWithError(big.error.c_str());
        return;
    }
    if (access(kShell, X_OK) != 0) {
        state.SkipWithError("no sqlite3 shell at /usr/bin/sqlite3");
        return;
    }
    CNullHost host;
    kestova::CTrendState trend(host);
    if (!trend.m_database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + big.path)) {
        state.SkipWithError("open failed");
        return;
    }
    trend.m_strSql = sql;           // the SQL box: "TOP" in it reverses the rows
    kestova::RunQuery(trend, sql);  // warms the page cache for both sides
    if (trend.m_recordCount != kRows) {
        state.SkipWithError(("query failed: " + host.lastMessage).c_str());
        return;
    }
    double ours = 0, shell = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string results = kestova::RunQuery(trend, sql);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(results.data());
        state.SetIterationTime(seconds);
        ours += seconds;
        const double theirs = ShellSeconds(big.path, shellSql);
        if (theirs < 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
        shell += theirs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = trend.m_recordCount;
    state.counters["runquery_s"] = ours / n;
    state.counters["sqlite3_s"] = shell / n;
    state.counters["ratio"] = ours / shell;
    state.SetLabel(ours / shell <= 1.5 ? "goal ratio <= 1.5: met" : "goal ratio <= 1.5: MISSED");
}

BENCHMARK_CAPTURE(BM_RunQueryMillionRows, plain,
                  std::string("select h1,h2,h3,h4,h5,l1,l2 from big"),
                  std::string("select h1,h2,h3,h4,h5,l1,l2 from big"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_RunQueryMillionRows, top_reversed,
                  std::string("select top 1000000 h1,h2,h3,h4,h5,l1,l2 from big order by qs desc"),
                  std::string("select h1,h2,h3,h4,h5,l1,l2 from big order by qs desc"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

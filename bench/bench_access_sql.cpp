// Cost of the Access SQL layer on large reads: 1,000,000 Super Lotto draws
// read as field texts through the translated statement and through the same
// query written for SQLite by hand, without TOP, with TOP on the issue key
// (no ties possible) and with TOP on a number (ties kept), plus the
// translation of a summary statement. Compare each Translated/Direct pair.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "kestova/db/access_sql.h"
#include "kestova/db/value_text.h"

namespace {

constexpr int kDraws = 1000000;

// A database file of kDraws draws, made once per run and removed at exit.
sqlite3* Database() {
    static sqlite3* db = nullptr;
    static std::string folder;
    if (db) return db;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestova-bench-sql-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::atexit([] {
        sqlite3_close(db);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    std::string path = folder + "/DLT.db";
    sqlite3_open(path.c_str(), &db);
    std::ifstream in(std::string(KESTOVA_SOURCE_DIR) + "/resources/schema.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr);
    kestova::RegisterAccessFunctions(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO dlt VALUES (?,?,?,?,?,?,?,?,?,'')", -1, &insert, nullptr);
    std::mt19937 random(2024);
    for (int i = 0; i < kDraws; ++i) {
        char qs[16], rq[16];
        std::snprintf(qs, sizeof qs, "%07d", i + 1);
        std::snprintf(rq, sizeof rq, "%04d-%02d-%02d", 2000 + i / 336 % 100, 1 + i / 28 % 12,
                      1 + i % 28);
        sqlite3_bind_text(insert, 1, qs, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, rq, -1, SQLITE_TRANSIENT);
        for (int c = 0; c < 7; ++c)
            sqlite3_bind_int(insert, 3 + c, 1 + static_cast<int>(random() % (c < 5 ? 35 : 12)));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

// Reads every row as the database layer does: each field's text, joined.
size_t ReadAll(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::exit(1);
    }
    size_t bytes = 0;
    std::string row;
    int fields = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        row.clear();
        for (int c = 0; c < fields; ++c) {
            if (c) row += ' ';
            row += kestova::JetValueText(sqlite3_column_value(stmt, c));
        }
        bytes += row.size() + 2;
    }
    sqlite3_finalize(stmt);
    return bytes;
}

std::string Translate(const std::string& access) {
    std::string sql;
    int count = 0;
    kestova::SqlError error;
    if (!kestova::TranslateAccessSql(access, sql, count, error)) {
        std::fprintf(stderr, "%s\n", error.Text().c_str());
        std::exit(1);
    }
    return sql;
}

void Run(benchmark::State& state, const std::string& sql) {
    sqlite3* db = Database();
    size_t bytes = 0;
    for (auto _ : state) bytes = ReadAll(db, sql);
    state.counters["bytes"] = static_cast<double>(bytes);
}

const char* const kPlain = "select h1,h2,h3,h4,h5,l1,l2 from dlt";
const char* const kTopIssue = "select top 1000000 h1,h2,h3,h4,h5,l1,l2 from dlt order by qs desc";
const char* const kTopNumber = "select top 1000 h1,h2,h3,h4,h5,l1,l2 from dlt order by h1";

void BM_Plain_Translated(benchmark::State& s) { Run(s, Translate(kPlain)); }
void BM_Plain_Direct(benchmark::State& s) { Run(s, "SELECT h1,h2,h3,h4,h5,l1,l2 FROM dlt"); }
void BM_TopIssue_Translated(benchmark::State& s) { Run(s, Translate(kTopIssue)); }
void BM_TopIssue_Direct(benchmark::State& s) {
    Run(s, "SELECT h1,h2,h3,h4,h5,l1,l2 FROM dlt ORDER BY qs DESC LIMIT 1000000");
}
// Ties kept: every draw whose H1 equals the 1000th smallest (about 28,600 rows).
void BM_TopNumberWithTies_Translated(benchmark::State& s) { Run(s, Translate(kTopNumber)); }
// The same rows selected by hand with the tie value known.
void BM_TopNumberWithTies_Direct(benchmark::State& s) {
    Run(s,
        "SELECT h1,h2,h3,h4,h5,l1,l2 FROM dlt WHERE h1 <= (SELECT h1 FROM dlt ORDER BY h1 LIMIT 1 "
        "OFFSET 999) "
        "ORDER BY h1");
}

// Two keys: the ranking that keeps ties over the whole table.
void BM_TopTwoKeysWithTies_Translated(benchmark::State& s) {
    Run(s, Translate("select top 1000 h1,h2,h3,h4,h5,l1,l2 from dlt order by h1, h2"));
}
void BM_TopTwoKeys_DirectWithoutTies(benchmark::State& s) {
    Run(s, "SELECT h1,h2,h3,h4,h5,l1,l2 FROM dlt ORDER BY h1, h2 LIMIT 1000");
}

void BM_TranslateSummaryStatement(benchmark::State& state) {
    const std::string sql =
        "select top 1 ' '+format(rq,'mm.dd')+' "
        "'+right(qs,5)+'│'+format(h1,'0#'),format(h2,'0#'),format(h3,'0#'),"
        "format(h4,'0#'),format(h5,'0#')+' + '+format(l1,'0#')+' '+format(l2,'0#'),' │' from dlt "
        "order by qs desc";
    for (auto _ : state) benchmark::DoNotOptimize(Translate(sql));
}

BENCHMARK(BM_Plain_Translated)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Plain_Direct)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopIssue_Translated)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopIssue_Direct)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopNumberWithTies_Translated)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopNumberWithTies_Direct)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopTwoKeysWithTies_Translated)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TopTwoKeys_DirectWithoutTies)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TranslateSummaryStatement)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The import of the whole shipped draw history (seven draw files, 35,877
// draws) into an empty database, one committed insert per draw as the update
// buttons do it: total seconds and draws per second. Goal: under 3 s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kestova/db/games.h"
#include "kestova/update/draw_import.h"

namespace {

class CNullHost : public kestova::IMessageSink, public kestova::IProgress {
public:
    void ShowMessage(const std::string&) override { ++messages; }
    std::string GetCaption() override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    int messages = 0;
    std::string caption;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool CreateDatabase(const std::string& path, std::string& error) {
    const std::string schema = ReadAll(std::string(KESTOVA_SOURCE_DIR) + "/resources/schema.sql");
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    char* message = nullptr;
    if (ok && sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "schema failed";
        ok = false;
    }
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

void BM_ImportShippedHistory(benchmark::State& state) {
    const std::string draws = std::string(KESTOVA_SOURCE_DIR) + "/resources/draws/";
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestova-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = pattern;
    const std::string database = dir + "/DLT.db";
    double seconds = 0;
    int64_t rows = 0;
    int messages = 0;
    for (auto _ : state) {
        std::filesystem::remove(database);
        std::string error;
        if (!CreateDatabase(database, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        CNullHost host;
        kestova::CAdoDatabase db;
        const auto start = std::chrono::steady_clock::now();
        // Open and Close are timed too: closing folds the log into the file.
        if (!db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + database)) {
            state.SkipWithError("open failed");
            break;
        }
        for (kestova::GameCode game : kestova::ImportOrder()) {
            const std::string file = draws + kestova::Game(game).table + ".txt";
            if (std::filesystem::exists(file))
                rows += kestova::ImportDrawFile(db, game, file, host, host);
        }
        db.Close();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        messages += host.messages;
    }
    std::filesystem::remove_all(dir);
    if (state.iterations() == 0 || seconds <= 0) return;
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["draws"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    state.counters["draws_per_s"] = static_cast<double>(rows) / seconds;
    state.counters["seconds"] = perRun;
    state.counters["failed"] = messages;
    state.SetLabel(perRun < 3.0 ? "goal under 3 s: met" : "goal under 3 s: MISSED");
}

BENCHMARK(BM_ImportShippedHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

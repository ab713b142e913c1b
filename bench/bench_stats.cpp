// The statistics of the largest shipped history (3D, 7,726 draws): all figures
// and the picture once the rows are read (goal: under 20 ms), the reading of the
// rows out of the draw database for comparison, and synthetic histories up to
// 100,000 draws to show that the figures grow linearly with the draws.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#if __has_include(<QGuiApplication>)
#define KESTOVA_BENCH_HAS_QT 1
#include <QGuiApplication>
#include <QImage>

#include "kestova/render/stats_image.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "kestova/analysis/draw_stats.h"
#include "kestova/analysis/read_draws.h"
#include "kestova/charts/recording_canvas.h"
#include "kestova/charts/stats_picture.h"

namespace {

using kestova::DrawHistory;
using kestova::GameCode;

// The shipped 3D history as the database gives it: issue order, H1 to H3.
const DrawHistory& ShippedDigit3() {
    static const DrawHistory history = [] {
        DrawHistory h;
        h.width = 3;
        std::ifstream in(std::string(KESTOVA_SOURCE_DIR) + "/resources/draws/3d.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string issue, date;
            long a, b, c;
            if (!(fields >> issue >> date >> a >> b >> c)) continue;
            h.issues.push_back(issue);
            h.values.insert(h.values.end(), {a, b, c});
        }
        return h;
    }();
    return history;
}

DrawHistory Synthetic(GameCode game, size_t draws) {
    const kestova::StatsLayout& layout = kestova::StatsLayoutOf(game);
    DrawHistory h;
    h.width = static_cast<int>(layout.columns.size());
    std::mt19937 random(15);
    for (size_t i = 0; i < draws; ++i) {
        h.issues.push_back(std::to_string(1000000 + i));
        for (const kestova::StatsZone& zone : layout.zones)
            for (int s = 0; s < zone.slotCount; ++s)
                h.values.push_back(zone.low +
                                   static_cast<int64_t>(random() % (zone.high - zone.low + 1)));
    }
    return h;
}

void FiguresAndPicture(benchmark::State& state, const DrawHistory& history, GameCode game) {
    const kestova::StatsLayout& layout = kestova::StatsLayoutOf(game);
    for (auto _ : state) {
        const kestova::DrawStats stats = kestova::ComputeDrawStats(layout, history);
#ifdef KESTOVA_BENCH_HAS_QT
        const QImage image = kestova::RenderStatsImage(
            layout, stats, history, 100,
            QSize(kestova::kStatsPictureWidth, kestova::kStatsPictureHeight));
        benchmark::DoNotOptimize(image.constBits());
#else
        kestova::CRecordingCanvas canvas;
        kestova::DrawStatsPicture(layout, stats, history, 100,
                                  {0, 0, kestova::kStatsPictureWidth, kestova::kStatsPictureHeight},
                                  canvas);
        benchmark::DoNotOptimize(canvas.Operations().data());
#endif
    }
    state.counters["draws"] = static_cast<double>(history.Size());
}

void BM_Digit3FiguresAndPicture(benchmark::State& state) {
    FiguresAndPicture(state, ShippedDigit3(), GameCode::D3);
}
BENCHMARK(BM_Digit3FiguresAndPicture)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Digit3Figures(benchmark::State& state) {
    const DrawHistory& history = ShippedDigit3();
    const kestova::StatsLayout& layout = kestova::StatsLayoutOf(GameCode::D3);
    for (auto _ : state) benchmark::DoNotOptimize(kestova::ComputeDrawStats(layout, history));
    state.counters["draws"] = static_cast<double>(history.Size());
}
BENCHMARK(BM_Digit3Figures)->Unit(benchmark::kMillisecond);

void BM_Synthetic100kFiguresAndPicture(benchmark::State& state) {
    static const DrawHistory history = Synthetic(GameCode::X7C, 100000);
    FiguresAndPicture(state, history, GameCode::X7C);
}
BENCHMARK(BM_Synthetic100kFiguresAndPicture)->Unit(benchmark::kMillisecond);

// Seven-star draws (75 numbers, seven values a draw): time per draw stays flat.
void BM_SyntheticFigures(benchmark::State& state) {
    const DrawHistory history = Synthetic(GameCode::X7C, static_cast<size_t>(state.range(0)));
    const kestova::StatsLayout& layout = kestova::StatsLayoutOf(GameCode::X7C);
    for (auto _ : state) benchmark::DoNotOptimize(kestova::ComputeDrawStats(layout, history));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SyntheticFigures)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Reading the 3D rows out of a draw database: what comes before the figures.
void BM_Digit3ReadRows(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("kestova-bench-stats-" + std::to_string(getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/DLT.db";
    {
        std::ifstream schemaFile(std::string(KESTOVA_SOURCE_DIR) + "/resources/schema.sql");
        std::stringstream schema;
        schema << schemaFile.rdbuf();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO \"3d\" (QS, H1, H2, H3) VALUES (?, ?, ?, ?)", -1,
                           &insert, nullptr);
        const DrawHistory& h = ShippedDigit3();
        for (size_t i = 0; i < h.Size(); ++i) {
            sqlite3_bind_text(insert, 1, h.issues[i].c_str(), -1, SQLITE_TRANSIENT);
            for (int k = 0; k < 3; ++k) sqlite3_bind_int64(insert, k + 2, h.Draw(i)[k]);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    kestova::CAdoDatabase database;
    if (!database.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    const kestova::StatsLayout& layout = kestova::StatsLayoutOf(GameCode::D3);
    DrawHistory history;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadDrawHistory(database, layout, history, error));
    state.counters["draws"] = static_cast<double>(history.Size());
    database.Close();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Digit3ReadRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
#ifdef KESTOVA_BENCH_HAS_QT
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

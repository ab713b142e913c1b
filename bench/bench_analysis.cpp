// The four Super Lotto reports of the analysis button over the shipped draw
// history (2,913 draws) and over synthetic histories of 10,000 and 100,000
// draws, files included; per-draw time shows whether the run stays linear.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "kestova/analysis/analysis.h"

namespace {

class CNullViewer : public kestova::IReportViewer {
public:
    void Open(const std::string&) override {}
};

class CCountingSink : public kestova::IMessageSink {
public:
    void ShowMessage(const std::string&) override { ++m_messages; }
    int m_messages = 0;
};

// "HH HH HH HH HH HH HH" CR LF per draw of the shipped Super Lotto file
// (issue, date, then the seven numbers).
std::string ShippedHistory(int& draws) {
    std::ifstream in(std::string(KESTOVA_SOURCE_DIR) + "/resources/draws/dlt.txt");
    std::string line, results;
    draws = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string issue, date, number, row;
        fields >> issue >> date;
        while (fields >> number) row += (row.empty() ? "" : " ") + number;
        if (row.size() != 20) continue;
        results += row + "\r\n";
        ++draws;
    }
    return results;
}

std::string SyntheticHistory(int draws) {
    std::mt19937 random(2913);
    std::string results;
    results.reserve(static_cast<size_t>(draws) * 22);
    for (int d = 0; d < draws; ++d) {
        std::set<int> front, back;
        while (front.size() < 5) front.insert(1 + static_cast<int>(random() % 35));
        while (back.size() < 2) back.insert(1 + static_cast<int>(random() % 12));
        char row[32];
        auto f = front.begin();
        auto b = back.begin();
        int a1 = *f++, a2 = *f++, a3 = *f++, a4 = *f++, a5 = *f;
        int b1 = *b++, b2 = *b;
        std::snprintf(row, sizeof row, "%02d %02d %02d %02d %02d %02d %02d\r\n", a1, a2, a3, a4, a5,
                      b1, b2);
        results += row;
    }
    return results;
}

std::string History(int draws) {
    if (draws == 0) {
        int shipped = 0;
        return ShippedHistory(shipped);
    }
    return SyntheticHistory(draws);
}

// Arg 0 is the shipped history, any other the number of synthetic draws.
void BM_SuperLottoAnalyses(benchmark::State& state) {
    const std::string results = History(static_cast<int>(state.range(0)));
    int draws = 0;
    for (char c : results) draws += c == '\n';
    kestova::CAnalyseInput input{results, "select * from dlt", 2};
    CNullViewer viewer;
    CCountingSink sink;
    for (auto _ : state) {
        std::vector<std::string> written = kestova::RunAnalyses(input, viewer, sink);
        if (written.size() != 4 || sink.m_messages) state.SkipWithError("a report was not written");
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * draws);
    state.counters["draws"] = draws;
    // Seconds per draw, printed with an SI prefix (u for microseconds).
    state.counters["s_per_draw"] = benchmark::Counter(
        static_cast<double>(draws),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SuperLottoAnalyses)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each analysis alone on the text, without files, to see where the time goes.
void BM_GapReports(benchmark::State& state) {
    const std::string results = History(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kestova::AnalyseGaps(results, "DLT", 7));
}
BENCHMARK(BM_GapReports)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PositionReport(benchmark::State& state) {
    const std::string results = History(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kestova::AnalysePositionFollowers(results, "DLT", 3));
}
BENCHMARK(BM_PositionReport)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RecentFrequencyText(benchmark::State& state) {
    const std::string results = History(static_cast<int>(state.range(0)));
    std::string scratch;
    for (char c : results) {
        if (c == '\n') scratch += '\r';
        scratch += c;
    }
    for (auto _ : state) benchmark::DoNotOptimize(kestova::RecentFrequencyText(scratch));
}
BENCHMARK(BM_RecentFrequencyText)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// The reports are written into a temporary folder, removed at the end.
int main(int argc, char** argv) {
    char folder[] = "/tmp/bench_analysis_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name :
         {"Analyse_gap.txt", "Analyse_123.txt", "DLT_FX_QS.txt", "DLT_FX.txt", "dlt.txt"})
        unlink(name);
    if (chdir("/") == 0) rmdir(folder);
    return 0;
}

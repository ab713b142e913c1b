// One full redraw of a 50-line Super Lotto chart into a window-sized image
// through the QPainter canvas (goal: under 2 ms median), and the core's part
// of it on the recording canvas for comparison.
#include <benchmark/benchmark.h>

#if __has_include(<QGuiApplication>)
#define KESTOVA_BENCH_HAS_QT 1
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "kestova/render/qpainter_canvas.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kestova/charts/chart.h"
#include "kestova/charts/recording_canvas.h"

namespace {

// The last 50 Super Lotto draws of the shipped history, as the results box lists them.
std::vector<std::string> SuperLottoLines() {
    std::ifstream in(std::string(KESTOVA_SOURCE_DIR) + "/resources/draws/dlt.txt");
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string issue, date, number, row;
        fields >> issue >> date;
        while (fields >> number) row += (row.empty() ? "" : " ") + number;
        if (!row.empty()) all.push_back(row);
    }
    if (all.size() > 50) all.erase(all.begin(), all.end() - 50);
    return all;
}

#ifdef KESTOVA_BENCH_HAS_QT
void BM_SuperLottoRedrawQPainter(benchmark::State& state) {
    const std::vector<std::string> lines = SuperLottoLines();
    QImage image(1011, 541, QImage::Format_RGB32);
    const kestova::ChartRect client{0, 0, 1011, 541};
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        kestova::CQPainterCanvas canvas(painter);
        benchmark::DoNotOptimize(kestova::DrawChart("", lines, client, canvas));
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SuperLottoRedrawQPainter)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
#endif

void BM_SuperLottoRedrawRecording(benchmark::State& state) {
    const std::vector<std::string> lines = SuperLottoLines();
    const kestova::ChartRect client{0, 0, 1011, 541};
    for (auto _ : state) {
        kestova::CRecordingCanvas canvas;
        benchmark::DoNotOptimize(kestova::DrawChart("", lines, client, canvas));
    }
}
BENCHMARK(BM_SuperLottoRedrawRecording)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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

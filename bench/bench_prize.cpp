// The largest Super Lotto ticket (35 front drags, 12 back drags, 21,425,712
// bets): its totals without a listing, and the whole listing streamed to
// /dev/null. Peak memory is the process's ru_maxrss, in MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "pellumo/text_sink.h"
#include "pellumo/ticket_evaluation.h"

namespace {

pellumo::CTicketInput LargestTicket() {
    pellumo::CTicketInput in;
    in.win = "03 11 19 24 30 + 04 06";
    for (int v = 1; v <= 35; ++v) in.frontDrags += (v < 10 ? "0" : "") + std::to_string(v) + " ";
    in.backDrags = "01 02 03 04 05 06 07 08 09 10 11 12";
    return in;
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LargestTicketSummary(benchmark::State& state) {
    const pellumo::CTicketInput in = LargestTicket();
    for (auto _ : state) {
        pellumo::CTicketEvaluation evaluation(in);
        benchmark::DoNotOptimize(evaluation.SummaryLine());
    }
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_LargestTicketSummary)->Unit(benchmark::kMicrosecond);

void BM_LargestTicketListingToDevNull(benchmark::State& state) {
    const pellumo::CTicketInput in = LargestTicket();
    int fd = ::open("/dev/null", O_WRONLY);
    pellumo::CFdSink sink(fd);
    uint64_t bytes = 0;
    for (auto _ : state) {
        pellumo::CTicketEvaluation evaluation(in);
        if (!evaluation.WriteResult(sink)) state.SkipWithError("write failed");
        bytes += evaluation.ResultBytes();
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_LargestTicketListingToDevNull)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

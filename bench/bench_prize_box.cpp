// How long the calculator's output box takes to show N bet lines, which sets
// the number of bets shown before the listing is cut, and how long a query of
// the largest ticket keeps the window busy. Runs on the offscreen platform.
#if __has_include(<QApplication>)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "pellumo/prize_dlg.h"

namespace {

void BM_OutputBoxShowsLines(benchmark::State& state) {
    pellumo::CPrizeDlg dlg;
    dlg.show();
    auto* box = dlg.findChild<QPlainTextEdit*>(QStringLiteral("edit1004"));
    QString text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += QString::fromUtf8("01 02 03 04 06 + 06 07 4+2 4等 3000\n");
    for (auto _ : state) {
        box->setPlainText(text);
        QApplication::processEvents();
        state.PauseTiming();
        box->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OutputBoxShowsLines)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_QueryLargestTicket(benchmark::State& state) {
    pellumo::CPrizeDlg dlg;
    dlg.show();
    QString fronts;
    for (int v = 1; v <= 35; ++v) fronts += QString::asprintf("%02d ", v);
    dlg.findChild<QLineEdit*>(QStringLiteral("edit1000"))->setText("03 11 19 24 30 + 04 06");
    dlg.findChild<QLineEdit*>(QStringLiteral("edit1003"))->setText(fronts);
    dlg.findChild<QLineEdit*>(QStringLiteral("edit1006"))
        ->setText("01 02 03 04 05 06 07 08 09 10 11 12");
    for (auto _ : state) {
        dlg.OnQuery();
        QApplication::processEvents();
        state.PauseTiming();
        dlg.findChild<QPlainTextEdit*>(QStringLiteral("edit1004"))->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueryLargestTicket)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
#else
// Without Qt there is no output box to measure.
int main() { return 0; }
#endif
